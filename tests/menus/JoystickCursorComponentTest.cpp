// The joystick cursor moves the system cursor with the left stick while it is over the main
// window, and hands the screen a pointer event at the new place.

#include "ComponentTestSupport.h"

#include "menus/components/GUIJoystickCursorComponent.h"

namespace joystick_cursor_component_test {

using namespace component_test;

class JoystickCursorTest : public ComponentTest {
protected:
    void SetUp() override {
        ComponentTest::SetUp();
        gJoystickCursorReentry = false;
        // A button around (110, 79) that the synthetic pointer event hovers.
        mScreen = Build(
            ScreenAt("S", 0, 0, 1920, 1080,
                     ButtonAt("Target", 105, 74, 10, 10) + Component("GUIJoystickCursorComponent", "Stick")));
        mScreen->LoadResources();
    }
    int Stick(float x, float y) {
        SGUIEvent e{};
        e.mLeftStickX = x;
        e.mLeftStickY = y;
        return mScreen->HandleInput(&e);
    }
    std::unique_ptr<GUIComponentScreen> mScreen;
};

TEST_F(JoystickCursorTest, TheStickMovesTheCursorAndThePointerFollows) {
    EXPECT_EQ(Stick(0.5f, -1.0f), 2);
    ASSERT_EQ(gCursor.warps.size(), 1u);
    EXPECT_EQ(gCursor.warps[0], std::make_pair(110, 79));
    EXPECT_EQ(gCursor.cursorShown, 1);
    EXPECT_TRUE(ButtonOf(mScreen->GetChild(0))->IsHovered()) << "the screen saw a pointer at (110, 79)";
    EXPECT_FALSE(gJoystickCursorReentry);
}

TEST_F(JoystickCursorTest, OutsideTheWindowOrAtRestNothingMovesAndEdgesHold) {
    EXPECT_EQ(Stick(0.0f, 0.0f), 3) << "at rest the event goes on to the controls";
    gCursor.cursor[0] = 2000;
    EXPECT_EQ(Stick(1.0f, 0.0f), 3);
    EXPECT_TRUE(gCursor.warps.empty());
    gCursor.cursor[0] = 1920; // on the right edge
    gCursor.cursor[1] = 500;
    Stick(1.0f, 0.0f);
    ASSERT_EQ(gCursor.warps.size(), 1u);
    EXPECT_EQ(gCursor.warps[0], std::make_pair(1920, 500));
}

} // namespace joystick_cursor_component_test

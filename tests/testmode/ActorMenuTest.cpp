// The actor test menu over actors of the scene's actor manager.

#include "platform/ControllerState.h"
#include "scene/CActorManager.h"
#include "scene/CLightActor.h"
#include "scene/CStaticActor.h"
#include "testmode/ActorMenu.h"
#include "testmode/TestModeSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace actor_menu_test {

// Presses keys on the menu's lines through AdjustValue and checks both the text a line then shows
// and the actor it changed. The menu and the tests share the global ActorTestState, which holds
// the name list, the selected index and actor, and the axis or item that a line works on. Tests
// create their actors before the menu, whose construction also saves their positions, and select
// one only afterwards. Setup and teardown empty the actor manager and clear the controller, so
// neither actors nor a held button pass from one test to the next.
class ActorMenuTest : public TestModeTest {
protected:
    void SetUp() override {
        TestModeTest::SetUp();
        CActorManager::GetInstance()->Reset();
        gMergedController = ControllerState{};
        // Known starting choices, since this state is global: axis 2 is Z for rotation, 3 is all
        // axes for scale, item 0 is the U offset, and reset covers just the selected actor.
        ActorTestState.mRotateAxis = 2;
        ActorTestState.mScaleAxis = 3;
        ActorTestState.mTexCoordItem = 0;
        ActorTestState.mResetAll = 0;
    }
    void TearDown() override {
        gMergedController = ControllerState{};
        CActorManager::GetInstance()->Reset();
        TestModeTest::TearDown();
    }
    static CStaticActor* Static(const char* name) {
        CStaticActor* a = nullptr;
        // EXPECT and not ASSERT, because a fatal check cannot be used in a function that returns a
        // value. After a failure the caller may get a null pointer.
        EXPECT_EQ(CActorManager::GetInstance()->CreateStaticActor(&a, name), 1);
        return a;
    }
    static std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (const auto& n : *ActorTestState.mActorNames) out.emplace_back(n.c_str());
        return out;
    }
    // Selects the actor of that name as the Actor Name line would.
    static void Select(const char* name) {
        const std::vector<std::string> names = Names();
        const auto it = std::find(names.begin(), names.end(), name);
        // A fatal failure leaves only this helper; the calling test runs on with the earlier
        // selection.
        ASSERT_NE(it, names.end()) << name;
        // Index and actor must be set together, as both describe the one selection.
        ActorTestState.mSelectedIndex = int(it - names.begin());
        ActorTestState.mSelectedActor =
            CActorManager::GetInstance()->FindActorByString(CActorManager::String(name));
    }
};

TEST_F(ActorMenuTest, RotationWrapsAndScaleStepsPerAxis) {
    CStaticActor* a = Static("Bumper");
    ActorMenu menu;
    Select("Bumper");
    // Half a degree below the wrap, so one step of 1 crosses it: 360.5 becomes 0.5, and the step
    // back makes -0.5 into 359.5.
    a->SetRotation({0.0f, 0.0f, 359.5f});
    GUITestModeItem* rotation = menu.Line(3);
    rotation->AdjustValue(kTestRight);
    EXPECT_EQ(Text(rotation), "Rotation_Z: x = 0.00 y = 0.00 z = 0.50");
    rotation->AdjustValue(kTestLeft);
    EXPECT_EQ(Text(rotation), "Rotation_Z: x = 0.00 y = 0.00 z = 359.50");
    rotation->AdjustValue(kTestAccept); // mode 3: all three
    // Every axis takes the step by itself: x and y go from 0 to 359, z from 359.5 to 358.5.
    rotation->AdjustValue(kTestLeft);
    EXPECT_EQ(Text(rotation), "Rotation_ALL: x = 359.00 y = 359.00 z = 358.50");
    GUITestModeItem* scale = menu.Line(4);
    a->SetScale({1.0f, 1.0f, 1.0f});
    scale->AdjustValue(kTestRight);
    EXPECT_EQ(Text(scale), "Scale_ALL: x = 1.10 y = 1.10 z = 1.10");
}

TEST_F(ActorMenuTest, LinesRefuseActorsTheyDoNotFit) {
    CLightActor* light = nullptr;
    ASSERT_EQ(CActorManager::GetInstance()->CreateLightActor(&light, "Glow"), 1);
    ActorMenu menu;
    Select("Glow");
    GUITestModeItem* rotation = menu.Line(3);
    const std::string before = Text(rotation);
    // A refused key returns 0 and must leave the line's text as it was.
    EXPECT_EQ(rotation->AdjustValue(kTestRight), 0);
    EXPECT_EQ(Text(rotation), before);
}

TEST_F(ActorMenuTest, FlagsAlphaAndTextureCoordinates) {
    CStaticActor* a = Static("Ramp");
    ActorMenu menu;
    Select("Ramp");
    a->mFlags = 0;
    // The show key refreshes the text without changing a flag, while accept flips the line's bit.
    menu.Line(10)->AdjustValue(kTestShow);
    menu.Line(11)->AdjustValue(kTestShow);
    EXPECT_EQ(Text(menu.Line(10)), "Z_WRITE: TRUE"); // the depth bits switch depth off
    EXPECT_EQ(Text(menu.Line(11)), "Z_TEST: TRUE");
    menu.Line(10)->AdjustValue(kTestAccept);
    EXPECT_EQ(Text(menu.Line(10)), "Z_WRITE: FALSE");

    GUITestModeItem* alpha = menu.Line(13);
    a->SetAlphaTestLevel(255.0f);
    alpha->AdjustValue(kTestRight); // bit clear: the level stays
    EXPECT_EQ(Text(alpha), "ALPHA_TEST: FALSE");
    alpha->AdjustValue(kTestAccept);
    // 255 is the upper limit, so the level stays there even with the bit set; the next key left
    // takes off 1.
    alpha->AdjustValue(kTestRight);
    EXPECT_EQ(Text(alpha), "ALPHA_TEST Level: 255.00");
    alpha->AdjustValue(kTestLeft);
    EXPECT_EQ(Text(alpha), "ALPHA_TEST Level: 254.00");

    GUITestModeItem* tex = menu.Line(15);
    // Close enough to 1 that one step passes it. The offset then starts again at exactly -1, with
    // no remainder carried over.
    a->mUVOffsetU = 0.9995f;
    tex->AdjustValue(kTestRight);
    EXPECT_EQ(a->mUVOffsetU, -1.0f);
}

TEST_F(ActorMenuTest, TheNameLineStopsAtBothEnds) {
    Static("A");
    Static("B");
    ActorMenu menu;
    GUITestModeItem* name = menu.Line(0);
    name->AdjustValue(kTestLeft);
    EXPECT_EQ(ActorTestState.mSelectedIndex, 0);
    // More presses than the two actors need, so the index has to stop at the last name and not run
    // past the list or wrap to 0.
    for (int i = 0; i < 5; ++i) name->AdjustValue(kTestRight);
    EXPECT_EQ(ActorTestState.mSelectedIndex, int(ActorTestState.mActorNames->size()) - 1);
}

TEST_F(ActorMenuTest, CopiesTakeTheFirstFreeNumberAfterTheirBase) {
    Static("Bumper");
    Static("Bumper.1");
    Static("Lamp.A");
    ActorMenu menu;
    Select("Bumper");
    GUITestModeItem* copy = menu.Line(1);
    // The number is counted from the part before the dot: "Bumper.1" is taken, so the copy becomes
    // "Bumper.2".
    ASSERT_EQ(copy->AdjustValue(kTestAccept), 1);
    EXPECT_EQ(Text(copy), "Copy Actor: Bumper.2");
    const std::vector<std::string> names = Names();
    const size_t base = size_t(std::find(names.begin(), names.end(), "Bumper") - names.begin());
    ASSERT_LT(base + 2, names.size());
    // The copy goes in behind the base and its existing copy, at base + 2, and becomes the
    // selection.
    EXPECT_EQ(names[base + 2], "Bumper.2");
    EXPECT_EQ(ActorTestState.mSelectedIndex, int(base + 2));
    // The saved positions keep one entry per name, so a listed copy must add to both.
    EXPECT_EQ(ActorTestState.mSavedPositions->size(), names.size());

    // No actor "Lamp": the copy is selected but not listed.
    Select("Lamp.A");
    const size_t listed = Names().size();
    // The suffix "A" is dropped and the base is "Lamp". With no actor of that name there is no
    // place in the list to insert at, so the copy is reached through the manager.
    copy->AdjustValue(kTestAccept);
    EXPECT_EQ(Text(copy), "Copy Actor: Lamp.1");
    EXPECT_EQ(Names().size(), listed);
    EXPECT_EQ(ActorTestState.mSelectedActor,
              CActorManager::GetInstance()->FindActorByString(CActorManager::String("Lamp.1")));
}

TEST_F(ActorMenuTest, ResetPutsActorsBackWithBHeld) {
    CStaticActor* a = Static("Gate");
    // Must come before the menu is built, since this is the position that the reset restores.
    a->SetPosition({1.0f, 2.0f, 3.0f});
    ActorMenu menu;
    Select("Gate");
    a->SetPosition({9.0f, 9.0f, 9.0f});
    GUITestModeItem* reset = menu.Line(17);
    reset->AdjustValue(kTestAccept); // without B: nothing
    EXPECT_EQ(a->GetPosition().x, 9.0f);
    // The reset line reads the held button from the merged controller, so B is set there and not
    // passed as a key.
    gMergedController.mButtons = BUTTON_B;
    reset->AdjustValue(kTestAccept);
    EXPECT_EQ(a->GetPosition().x, 1.0f);
    // Right only switches the scope from the selected actor to all of them, as the text shows.
    reset->AdjustValue(kTestRight);
    EXPECT_EQ(Text(reset), "Reset ALL pos,rot,scale");
}

} // namespace actor_menu_test

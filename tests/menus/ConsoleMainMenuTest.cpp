// The console main menu's frame: the focus moves between the logo list and the lower row in a
// move of 25 frames, the arrows slide with it, the controller graphic follows and flashes on a
// press of the table button.

#include "ScreenTestSupport.h"

#include "gui/GUIButtonGeneric.h"
#include "gui/GUIGraphic.h"
#include "gui/GUILeftRightScroll.h"
#include "menus/screens/ConsoleMainMenu.h"

#include <cmath>

namespace console_main_menu_test {

using namespace menu_test;
using namespace screen_test;

// The picture archive starts at 8700 and holds two entries, so these are its first and second.
// Both entries use the same bitmap, so only the RSID tells the plain graphic from the flash.
constexpr RSID kGraphic = 8700, kFlash = 8701;

// Builds the description of one control, left-aligned and 100 by 60. The extra keys go in last,
// inside the element, so a caller can add a callback or a controller button.
std::string Part(const char* element, const char* name, int x, int y, const std::string& extra = "") {
    return "<" + std::string(element) + "><mName>" + name + "</mName><mAlignX>LEFT</mAlignX><mX>" + std::to_string(x) +
           "</mX><mY>" + std::to_string(y) + "</mY><mWidth>100</mWidth><mHeight>60</mHeight>" + extra + "</" +
           element + ">";
}

// The callback that counts here is a lambda without captures, so it cannot reach the fixture and
// needs a variable outside it. SetUp clears it, because it outlives each test.
int gLowerPresses = 0;

// The tests call the frame's HandleInput and Update themselves instead of running whole menu
// steps, so one Update is exactly one frame of the move or of the flash.
class ConsoleMainMenuTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        gLowerPresses = 0;
    }

    // The frame with its five parts; keys adds to the frame's own keys.
    void Describe(const std::string& keys) {
        const std::string logo = "<GUIGraphic><mRSID>" + std::to_string(kGraphic) +
                                 "</mRSID><mX>800</mX><mY>300</mY><mWidth>200</mWidth><mHeight>200</mHeight></GUIGraphic>";
        std::string lower;
        // The buttons Lower0, Lower1 and Lower2 stand at x 300, 600 and 900. They share one
        // callback, so the counter tells how many presses arrived but not which button was hit.
        for (int i = 0; i < 3; ++i)
            lower += Part("GUIButtonGeneric", ("Lower" + std::to_string(i)).c_str(), 300 + 300 * i, 800,
                          "<mReleaseCallback>LowerPressCB</mReleaseCallback>");
        mScreens[MenuScreenRsid(MENU_TYPE_MAIN_MENU_SCROLL, 1)] = Screen(
            "Console",
            "<GUIPinbalConsoleMainMenu><mName>PBConsoleMainMenu</mName><mX>0</mX><mY>0</mY><mWidth>1920</mWidth>"
            "<mHeight>1080</mHeight><mLowLeftArrowX>100</mLowLeftArrowX><mLowLeftArrowY>820</mLowLeftArrowY>"
            "<mLowRightArrowX>1700</mLowRightArrowX><mLowRightArrowY>820</mLowRightArrowY>"
            "<mControllerGraphicRSID>" +
                std::to_string(kGraphic) + "</mControllerGraphicRSID>" + keys +
                "<GUILeftRightScroll><mName>MainMenuScroll</mName><mX>700</mX><mY>300</mY><mWidth>400</mWidth>"
                "<mHeight>200</mHeight><mList>" +
                logo + logo + "</mList></GUILeftRightScroll>"
                "<GUIControllerSelectList><mName>LowerUI</mName><mX>200</mX><mY>780</mY><mWidth>1500</mWidth>"
                "<mHeight>120</mHeight><mList>" +
                lower + "</mList></GUIControllerSelectList>" +
                Part("GUIButtonGeneric", "TableButton", 850, 550, "<mControllerButton>A</mControllerButton>") +
                Part("GUIButtonGeneric", "LeftArrow", 400, 350) + Part("GUIButtonGeneric", "RightArrow", 1400, 350) +
                "</GUIPinbalConsoleMainMenu>");
        Open("pics.rez", "first 8700\nentry 141 0 pic.bmp\nentry 141 0 pic.bmp\n");
        mDir.Write("pic.bmp", BitmapBytes(8, 8));
    }

    // Opens the menu and returns its frame, or null if no frame of that name and type is found, so
    // callers assert on the result first. The bitmap is written before Describe opens the archive
    // that names it, and the callback is registered before the menu is entered.
    GUIPinbalConsoleMainMenu* OpenMenu(const std::string& keys = "") {
        mDir.Write("pic.bmp", BitmapBytes(8, 8));
        Describe(keys);
        Start();
        GUIManager::Instance()->RegisterPressCallback("LowerPressCB", nullptr, [](void*) { ++gLowerPresses; });
        Go(MENU_TYPE_MAIN_MENU_SCROLL);
        auto* menu = dynamic_cast<GUIPinbalConsoleMainMenu*>(Named("PBConsoleMainMenu"));
        if (menu) {
            EXPECT_TRUE(menu->HasAllParts());
        }
        return menu;
    }

    // Hands one event straight to the frame and returns its answer. Presses and releases are
    // separate masks, so a full click takes two calls. Only pointer 0 is filled in; the rest of
    // the event stays zero.
    static int Input(GUIPinbalConsoleMainMenu* menu, uint32_t pressed, uint32_t released, float px = 0, float py = 0,
                     uint8_t pointer = 0) {
        SGUIEvent e{};
        e.mPointerState[0] = pointer;
        e.mButtonsPressed = pressed;
        e.mButtonsReleased = released;
        e.mPointerPos[0] = CVector2{px, py};
        return menu->HandleInput(&e);
    }
    static CVector2 At(GUIControlBase* c) {
        CVector2 p{};
        c->GetPosition(&p);
        return p;
    }
    // The control passed in must be a button, since the cast is used without a null check.
    static CVector2 GraphicPlace(GUIControlBase* c) {
        CVector2 p{};
        dynamic_cast<GUIButtonBase*>(c)->GetControllerGraphicPosition(&p);
        return p;
    }
};

TEST_F(ConsoleMainMenuTest, TheFocusMovesDownInTwentyFiveFrames) {
    GUIPinbalConsoleMainMenu* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->mSelected, menu->mUpper);
    EXPECT_EQ(menu->mLower->mActive, 0);
    // These places are kept from before the move, both as the start of the slide and for the check
    // that the reset restores them.
    const CVector2 leftUp = At(menu->mLeftArrow), rightUp = At(menu->mRightArrow);

    EXPECT_EQ(Input(menu, 0, 0x2000), 3) << "up while the upper part has the focus";
    EXPECT_EQ(menu->mMoveState, 0);
    // HandleInput answers 3 whether or not a move begins, so mMoveState has to tell: 0 is at rest,
    // 2 is on the way down.
    EXPECT_EQ(Input(menu, 0, 0x4000), 3);
    EXPECT_EQ(menu->mMoveState, 2);
    for (int frame = 1; frame <= 13; ++frame) menu->Update();
    // 0.52 of the way: each arrow has covered the square root of it, in whole units.
    const float t = std::sqrt(13 * 0.04f);
    // With the left arrow starting at its described 400, 350, t is about 0.721: x changes by -300
    // * t, cut to -216, giving 184, and y by 470 * t, cut to 338, giving 688. The cast cuts
    // towards zero in both directions.
    EXPECT_FLOAT_EQ(At(menu->mLeftArrow).x, leftUp.x + float(int((100.0f - leftUp.x) * t)));
    EXPECT_FLOAT_EQ(At(menu->mLeftArrow).y, leftUp.y + float(int((820.0f - leftUp.y) * t)));
    // Input during the move is ignored, arrows included.
    EXPECT_EQ(Input(menu, 0x1000, 0x2000), 3);
    // The list holds two logos, so a step taken during the move would show as another index.
    EXPECT_EQ(menu->mUpper->mSelectedIndex, 0);
    // These eleven updates bring the count to 24, or 0.96 of the way, so the move must still be
    // running. The next update completes it.
    for (int frame = 14; frame < 25; ++frame) menu->Update();
    EXPECT_EQ(menu->mMoveState, 2);
    menu->Update();
    EXPECT_EQ(menu->mMoveState, 0);
    // When the move ends, the selection and both active flags must agree, with just one part
    // active.
    EXPECT_EQ(menu->mSelected, menu->mLower);
    EXPECT_EQ(menu->mLower->mActive, 1);
    EXPECT_EQ(menu->mUpper->mActive, 0);
    // At the end the arrows stand exactly on the low positions given in the frame's keys.
    EXPECT_FLOAT_EQ(At(menu->mLeftArrow).x, 100.0f);
    EXPECT_FLOAT_EQ(At(menu->mRightArrow).y, 820.0f);
    ASSERT_NE(menu->mControllerGraphic, nullptr);
    const CVector2 lowerPlace = GraphicPlace(menu->mLower->mItems[0]);
    EXPECT_FLOAT_EQ(At(menu->mControllerGraphic).x, lowerPlace.x);
    EXPECT_FLOAT_EQ(At(menu->mControllerGraphic).y, lowerPlace.y);

    // The way back to this menu resets it to the upper part at once.
    Input(menu, 0, 0x4000);
    EXPECT_EQ(menu->mMoveState, 0) << "down while the lower part has the focus";
    // The same menu pointer is used after the trip to the extras, so the test relies on the frame
    // object living on while another menu shows.
    Go(MENU_TYPE_EXTRAS);
    CMenuManager::Instance()->BackToPrevMenu();
    Step();
    ASSERT_EQ(Current(), MENU_TYPE_MAIN_MENU_SCROLL);
    EXPECT_EQ(menu->mSelected, menu->mUpper);
    // A single step after the return is enough, so the arrows jump back to their places instead of
    // sliding for 25 frames.
    EXPECT_FLOAT_EQ(At(menu->mLeftArrow).x, leftUp.x);
    EXPECT_FLOAT_EQ(At(menu->mRightArrow).x, rightUp.x);
}

TEST_F(ConsoleMainMenuTest, ThePressFlashLastsASecondAfterTheLastPress) {
    GUIPinbalConsoleMainMenu* menu = OpenMenu("<mControllerGraphicHltRSID>8701</mControllerGraphicHltRSID>");
    ASSERT_NE(menu, nullptr);
    const uint32_t a = 0x0004;
    // The button's mask is set to the very bits that Input sends, so the press matches whatever
    // the description's A key was turned into.
    menu->mTableButton->mControllerButtons = int16_t(a);
    Input(menu, a, 0);
    EXPECT_EQ(menu->mControllerGraphic->GetRSID(), kFlash);
    // With frames of 500 ms the flash has 500 ms left after one update. The second press puts it
    // back to 1000, the next update leaves 500, and the one after ends it. Without the renewal it
    // would already be over at the second update.
    gFrameTimeMs = 500;
    menu->Update();
    Input(menu, a, 0);
    menu->Update();
    EXPECT_EQ(menu->mControllerGraphic->GetRSID(), kFlash) << "the second press renewed the second";
    menu->Update();
    EXPECT_EQ(menu->mControllerGraphic->GetRSID(), kGraphic);
    // The frame time is a global, so it is put back for later tests. No ASSERT follows the change,
    // so a failed check cannot skip this line.
    gFrameTimeMs = 16;
}

TEST_F(ConsoleMainMenuTest, APointerClickReachesTheLowerRowFromAbove) {
    GUIPinbalConsoleMainMenu* menu = OpenMenu("<mIncButton>LEFT</mIncButton>");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->mIncButton, 0x4000) << "only one of the two buttons given: both keep their defaults";
    EXPECT_EQ(menu->mDecButton, 0x2000);
    // The row may have no selected item while it is inactive; its first button then serves as the
    // target.
    GUIControlBase* lower = menu->mLower->mSelected ? menu->mLower->mSelected : menu->mLower->mItems[0];
    const float x = lower->mLeft + 10, y = lower->mTop + 10;
    GUIManager::Instance()->mStacksChanged = 0; // as in the input pass of a frame
    // The button reports on release, so the click is a press with the pointer down and then a
    // release at the same spot, 10 units inside the button's corner. The pair must count once.
    Input(menu, 0x8000, 0, x, y, 1);
    Input(menu, 0, 0x8000, x, y, 0);
    EXPECT_EQ(gLowerPresses, 1);
    EXPECT_EQ(menu->mLower->mActive, 0) << "the lower part stays inactive";
    EXPECT_EQ(menu->mSelected, menu->mUpper);
}

// The screen is described by hand because OpenMenu expects all the parts. With only the table
// button present, input, update, reset and cloning must all cope with the absent lists and arrows.
TEST_F(ConsoleMainMenuTest, WithoutItsPartsTheFrameStaysInert) {
    mScreens[MenuScreenRsid(MENU_TYPE_MAIN_MENU_SCROLL, 1)] = Screen(
        "Console", "<GUIPinbalConsoleMainMenu><mName>PBConsoleMainMenu</mName>" +
                       Part("GUIButtonGeneric", "TableButton", 850, 550) + "</GUIPinbalConsoleMainMenu>");
    Start();
    Go(MENU_TYPE_MAIN_MENU_SCROLL);
    auto* menu = dynamic_cast<GUIPinbalConsoleMainMenu*>(Named("PBConsoleMainMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->HasAllParts());
    EXPECT_EQ(Input(menu, 0, 0x4000), 3);
    // The move is refused with 0, as there is no lower part to move to.
    EXPECT_EQ(menu->StartMoveDown(), 0);
    menu->Update();
    EXPECT_EQ(menu->ResetToUpper(), 1);
    // The caller owns the clone and deletes it.
    GUIControlBase* copy = menu->Clone();
    EXPECT_NE(copy, nullptr);
    delete copy;
}

} // namespace console_main_menu_test

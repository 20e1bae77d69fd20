// The heads-up display's buttons, and the callbacks every menu shares.

#include "MenuTestSupport.h"

#include "gui/GUIButtonGeneric.h"
#include "gui/GUIHeadsUpDisplay.h"
#include "menus/components/GUIComponentScreen.h"
#include "platform/CInputInterface.h"
#include "tables/common/FrontEndValues.h"
#include "platform/ControllerState.h"
#include "platform/KeyboardMouse.h"
#include "platform/ProgramEntry.h"

namespace hud_and_callbacks_test {

using namespace menu_test;

// The six buttons share one x and one size and differ only in name and height on the screen. The
// tests find them by these names, so a name changed here makes HudButton answer null there.
std::string HudButtons() {
    std::string xml = "<GUIHeadsUpDisplay><mName>CurrTableHUD</mName>";
    const struct {
        const char* name;
        int y;
    } kButtons[] = {{"CameraButton", 40}, {"PauseButton", 40}, {"LaunchButton", 900},
                    {"lMagna", 600},      {"rMagna", 600},      {"shifter", 760}};
    for (const auto& b : kButtons)
        xml += "<GUIButtonGeneric><mName>" + std::string(b.name) + "</mName><mAlignX>LEFT</mAlignX><mX>1700</mX><mY>" +
               std::to_string(b.y) + "</mY><mWidth>96</mWidth><mHeight>96</mHeight></GUIButtonGeneric>";
    return xml + "</GUIHeadsUpDisplay>";
}

class HudTest : public MenuTest {
protected:
    // The screen text must be in mScreens before a test calls BuildHUD, since that call makes the
    // buttons from it.
    void SetUp() override {
        MenuTest::SetUp();
        mScreens[kHudButtonsScreenRsid] = HudButtons();
    }
    // Reads mHUD without a check, so a test may call it only after BuildHUD has made the display.
    GUIControlBase* HudButton(const char* name) {
        return CMenuManager::Instance()->mHUD->FindControl(kGUIButton, name);
    }
    // A button counts as shown only when it is both visible and active. A missing button also
    // answers false, so a test that expects "hidden" must first make sure that the button exists.
    bool Shown(const char* name) {
        GUIControlBase* b = HudButton(name);
        return b && b->mVisible && b->mActive;
    }
};

TEST_F(HudTest, TheHudButtonsLoadHiddenAndShowForPlay) {
    CMenuManager* menus = Start();
    gCurrentTableId = 3;
    ASSERT_EQ(menus->BuildHUD(), 1);
    ASSERT_NE(menus->mHUD, nullptr);
    // Both sides are compared as GUIUserInterface pointers: the built display has to be the top
    // interface of the GUI manager and the menu manager's current one.
    EXPECT_EQ(GUIManager::Instance()->GetTopUI(), static_cast<GUIUserInterface*>(menus->mHUD));
    EXPECT_EQ(menus->mCurrentUI, static_cast<GUIUserInterface*>(menus->mHUD));
    EXPECT_STREQ(menus->mHUD->mName, "CurrTableHUD");
    // std::find compares whole strings, so the console line has to match in full, with its line
    // break.
    EXPECT_NE(std::find(gMenuRec.console.begin(), gMenuRec.console.end(), "MENU_TYPE_PLAY_TABLE: 129\n"),
              gMenuRec.console.end());
    for (const char* name : {"CameraButton", "PauseButton", "LaunchButton", "lMagna", "rMagna", "shifter"}) {
        // Existence is asserted first because Shown would also answer false for a button that
        // never loaded.
        ASSERT_NE(HudButton(name), nullptr) << name;
        EXPECT_FALSE(Shown(name)) << name;
    }
    // A second build keeps the display it has.
    GUIHeadsUpDisplay* hud = menus->mHUD;
    menus->BuildHUD();
    EXPECT_EQ(menus->mHUD, hud);

    // Table 3 has both magnets; the launch button stays hidden.
    menus->ShowHUDButtons();
    EXPECT_TRUE(Shown("CameraButton"));
    EXPECT_TRUE(Shown("PauseButton"));
    EXPECT_TRUE(Shown("lMagna"));
    EXPECT_TRUE(Shown("rMagna"));
    EXPECT_FALSE(Shown("LaunchButton"));
    EXPECT_FALSE(Shown("shifter"));
    // The left magnet is the one kept as magnet button A. The overlay flag stays 0 here because
    // the pointer, not the pad, is choosing buttons; the same call raises it further down.
    EXPECT_EQ(menus->mMagnetButtonA, HudButton("lMagna"));
    EXPECT_EQ(gHudOverlayFlag, 0);
    menus->HideHUDButtons();
    EXPECT_FALSE(Shown("lMagna"));
    EXPECT_FALSE(Shown("CameraButton"));

    // With the pad selecting buttons only the camera button shows.
    gControllerHighlightMode = 1;
    menus->ShowHUDButtons();
    EXPECT_TRUE(Shown("CameraButton"));
    EXPECT_FALSE(Shown("PauseButton"));
    EXPECT_EQ(gHudOverlayFlag, 1);
    EXPECT_EQ(gFrontEndValues.inPlayHud, 1) << "the tables draw their score pictures over the HUD";
    menus->HideHUDButtons();
    EXPECT_EQ(gFrontEndValues.inPlayHud, 0);
    // Shown buttons alone do not make the display count as visible: that is asked of
    // IsHUDDisplayVisible, which still answers 0 here.
    menus->ShowHUDButtons();
    EXPECT_EQ(menus->IsHUDDisplayVisible(), 0) << "no table, no display";
}

// LoadHUDButtons decides from the pair of current and next state. Both calls start from the pause
// menu and only mNextState differs: going to play leaves the shifter shown, going to the options
// hides it.
TEST_F(HudTest, PlayFromThePauseMenuKeepsTheButtons) {
    CMenuManager* menus = Start();
    gCurrentTableId = 40;
    menus->mCurrentState = MENU_TYPE_PAUSE;
    menus->mNextState = MENU_TYPE_PLAY_TABLE;
    menus->BuildHUD();
    menus->ShowHUDButtons();
    EXPECT_TRUE(Shown("shifter"));
    menus->LoadHUDButtons(menus->mHUD);
    EXPECT_TRUE(Shown("shifter")) << "entering play from pause keeps the buttons";
    menus->mNextState = MENU_TYPE_OPTIONS;
    menus->LoadHUDButtons(menus->mHUD);
    EXPECT_FALSE(Shown("shifter"));
}

// gSpecialButtonPosition runs from 0 to 1 and LayoutHUDButtons turns it into the launch button's
// top. The expected values use the button's own width and height, not the numbers of the screen
// text, so they follow whatever size the layout leaves it with.
TEST_F(HudTest, TheSpecialButtonPositionSpansTheLowAndHighBounds) {
    CMenuManager* menus = Start();
    gCurrentTableId = 12;
    menus->BuildHUD();
    GUIControlBase* launch = HudButton("LaunchButton");
    ASSERT_NE(launch, nullptr);
    // Landscape on 1920 x 1080 with the viewport the whole screen: low = width, high = 1080 - height.
    gSpecialButtonPosition = 0.0f;
    menus->LayoutHUDButtons();
    EXPECT_FLOAT_EQ(launch->mTop, launch->GetWidth());
    gSpecialButtonPosition = 1.0f;
    menus->LayoutHUDButtons();
    EXPECT_FLOAT_EQ(launch->mTop, 1080.0f - launch->GetHeight());
    gSpecialButtonPosition = 0.0f;

    // Table 80: the magnet sits over the launch button, centred on it.
    gCurrentTableId = 80;
    menus->LayoutHUDButtons();
    GUIControlBase* magnet = HudButton("rMagna");
    // The check is relative: the magnet's bottom plus a gap of 10 is the launch button's top,
    // wherever the position setting puts the pair.
    EXPECT_FLOAT_EQ(launch->mTop, magnet->mTop + magnet->GetHeight() + 10.0f);
    EXPECT_FLOAT_EQ(magnet->mLeft, launch->mLeft + 2.0f);
}

// Each call of FollowInputDevice compares the input with what the call before saw, so the steps
// below form one sequence: each starts from the cursor, window and mode that the last one left.
TEST_F(HudTest, DuringPlayThePauseButtonShowsForThePointerAndHidesForKeysAndPads) {
    CMenuManager* menus = Start();
    gCurrentTableId = 96;
    menus->BuildHUD();
    menus->mCurrentState = menus->mNextState = MENU_TYPE_PLAY_TABLE;
    gControllerHighlightMode = 1;
    menus->ShowHUDButtons();
    EXPECT_TRUE(Shown("CameraButton"));
    EXPECT_FALSE(Shown("PauseButton"));
    // The pointer on the desktop, as the window system reports it, and in the window's client area.
    static int32_t cursor[2] = {300, 200}, window[2] = {96, 54};
    InputHooks hooks{};
    hooks.desktopPointer = [](int32_t* x, int32_t* y) {
        *x = cursor[0], *y = cursor[1];
        return int32_t(1);
    };
    hooks.cursorPos = [](int32_t* x, int32_t* y) {
        *x = cursor[0] - window[0], *y = cursor[1] - window[1];
        return int32_t(1);
    };
    Input_SetHooks(&hooks);
    menus->FollowInputDevice(); // where the cursor is
    // The first call only gives FollowInputDevice a place to compare with and may change the mode,
    // so pad mode is set again and the buttons are hidden and shown to match it before the real
    // check.
    gControllerHighlightMode = 1;
    menus->HideHUDButtons();
    menus->ShowHUDButtons();
    menus->FollowInputDevice();
    EXPECT_EQ(gControllerHighlightMode, 1) << "a cursor that stays put is no pointer play";
    // A key or a pad button that stands for A also holds the pointer down, as the input poll does.
    // A window that moves or changes size (Alt+Enter) moves the pointer in it, or carries the
    // pointer along on the desktop (full screen without a window manager): no pointer play.
    struct Step {
        // "move" shifts the cursor on the desktop and "windowMove" the window, both in x; "mode"
        // is the highlight mode expected afterwards. Pointer play needs both positions to change.
        // With the window going from 96 to 0, the client position jumps from 230 to 326 while the
        // desktop one stays at 326; when both then move by 96, the desktop one becomes 422 and the
        // client one stays at 326. Neither counts, and nor does a move of 1.
        const char* what;
        int move, windowMove;
        bool click, key, pad, fromA;
        int mode;
    } const kSteps[] = {{"the pointer moves", 25, 0, false, false, false, false, 0},
                        {"a key goes down", 0, 0, false, true, false, false, 1},
                        {"nothing happens", 0, 0, false, false, false, false, 1},
                        {"the pointer trembles", 1, 0, false, false, false, false, 1},
                        {"the window moves under the pointer", 0, -96, false, false, false, false, 1},
                        {"the window carries the pointer along", 96, 96, false, false, false, false, 1},
                        {"a mouse button goes down", 0, 0, true, false, false, false, 0},
                        {"a key that stands for A goes down", 0, 0, false, true, false, true, 1},
                        {"the pointer moves again", -25, 0, false, false, false, false, 0},
                        {"a pad's A button goes down", 0, 0, false, false, true, true, 1}};
    CInputInterface* input = CInputInterface::GetInstance();
    for (const Step& step : kSteps) {
        cursor[0] += step.move;
        window[0] += step.windowMove;
        // With the earlier state cleared, a set pointer or key reads as going down in this very
        // step, not as being held from the step before.
        gPointerWasDown = 0;
        gPointerDown = step.click || step.fromA ? 1 : 0;
        // This flag is what tells a pointer press made by A from a real mouse click, as
        // gPointerDown is 1 for both.
        input->mPointerFromA = step.fromA ? 1 : 0;
        gKeyDown[0x20] = step.key ? 1 : 0;
        gKeyDownPrev[0x20] = 0;
        // Held and changed are set together, which makes the button a fresh press.
        gControllers[kSlotPad0].mButtons = gControllers[kSlotPad0].mChanged = step.pad ? BUTTON_A : 0;
        menus->FollowInputDevice();
        EXPECT_EQ(gControllerHighlightMode, step.mode) << step.what;
        EXPECT_EQ(Shown("PauseButton"), step.mode == 0) << step.what;
        EXPECT_TRUE(Shown("CameraButton")) << step.what;
    }
    // These are globals, so they are put back for the tests that run later.
    gKeyDown[0x20] = 0;
    gPointerDown = 0;
    input->mPointerFromA = 0;
    gControllers[kSlotPad0].mButtons = gControllers[kSlotPad0].mChanged = 0;
    // Outside play the buttons keep what they show.
    menus->mCurrentState = MENU_TYPE_PAUSE;
    // The last step left pad mode on. The move of 25 still switches the mode to 0, but with the
    // pause state current it must not bring the hidden pause button back.
    menus->HideHUDButtons();
    cursor[0] += 25;
    menus->FollowInputDevice();
    EXPECT_EQ(gControllerHighlightMode, 0);
    EXPECT_FALSE(Shown("PauseButton"));
    // The hooks read this test's own cursor, so they are taken out before it ends.
    Input_SetHooks(nullptr);
}

// No BuildHUD here, so mHUD is not made. HideHUDDisplay is the exception and answers 1.
TEST_F(HudTest, WithoutAHudTheOperationsAnswer0) {
    CMenuManager* menus = Start();
    EXPECT_EQ(menus->LoadHUDButtons(nullptr), 0);
    EXPECT_EQ(menus->ShowHUDButtons(), 0);
    EXPECT_EQ(menus->HideHUDButtons(), 0);
    EXPECT_EQ(menus->LayoutHUDButtons(), 0);
    EXPECT_EQ(menus->SetHUDButtonsVisible(1), 0);
    EXPECT_EQ(menus->HideHUDDisplay(), 1);
}

// ---- The shared callbacks ----

class CallbacksTest : public MenuTest {};

// IsSet only looks the name up and calls nothing, which is why even the exit callback can be in
// the list.
TEST_F(CallbacksTest, TheNavigationCallbacksAreRegisteredByName) {
    Start();
    GUIManager* gui = GUIManager::Instance();
    for (const char* name : {"BackToPrevMenu", "ListUpPress", "ListDownPress", "ListUp", "ListDown", "AltListUp",
                             "AltListDown", "SelectButtonCB", "SelectButtonCBEx", "TitleScreenCB",
                             "MMStartMyTableSelectCB", "MMGoBackToMainMenuCB", "MMExitGameButtonCB"})
        EXPECT_TRUE(gui->FindPressCallback(name).IsSet()) << name;
}

TEST_F(CallbacksTest, ListMovesGoToTheMenusListControl) {
    CMenuManager* menus = Start();
    ToMainMenu();
    Go(MENU_TYPE_EXTRAS);
    // No "ButtonList" on the screen: nothing happens.
    Press("ListDown");
    // The list is found by its name, so the same press that did nothing above reaches it once it
    // is named and added.
    auto* list = new ProbeControl(3);
    list->SetName("ButtonList");
    menus->mCurrentUI->AddChild(list);
    Press("ListDown");
    Press("ListUp");
    EXPECT_EQ(list->mInputs, 2);
    // The list receives a press as button bits, and the last one it saw is that of ListUp.
    EXPECT_EQ(list->mLastPressed, 0x2000u);
    // The alternative moves reach no list.
    Press("AltListDown");
    EXPECT_EQ(list->mInputs, 2);
}

// The leaderboards' list buttons held with the pointer: a move at the press, the next once 400 ms
// of the input's own times have passed, then every 144 ms; a call that comes late brings every
// move due.
TEST_F(CallbacksTest, HeldListMovesOnTheLeaderboardsRepeatAfterADelay) {
    CMenuManager* menus = Start();
    ToMainMenu();
    Go(MENU_TYPE_LEADERBOARDS);
    auto* list = new ProbeControl(3);
    list->SetName("LeaderboardsList");
    menus->mCurrentUI->AddChild(list);
    InputClock clock;
    clock.At(1000);
    Press("ListDownPress");
    EXPECT_EQ(list->mInputs, 1);
    // Calls from 1016 to 1384 ms, all less than 400 ms after the press at 1000, so none of them
    // moves the list.
    for (uint64_t ms = 1016; ms < 1400; ms += 16) clock.At(ms), Press("ListDown");
    EXPECT_EQ(list->mInputs, 1);
    clock.At(1400);
    Press("ListDown");
    EXPECT_EQ(list->mInputs, 2);
    // 543 ms after the press, one short of the next move at 400 + 144 = 544.
    clock.At(1543);
    Press("ListDown");
    EXPECT_EQ(list->mInputs, 2);
    // 900 ms after the press, three moves are overdue and the one at 976 is not: 2 + 3 = 5.
    clock.At(1900);
    Press("ListDown");
    EXPECT_EQ(list->mInputs, 5) << "544, 688 and 832 ms after the press";
}

TEST_F(CallbacksTest, SelectPressesTheNestedScreensSelectedButtonByItsAction) {
    CMenuManager* menus = Start();
    ToMainMenu();
    int presses = 0, releases = 0;
    // The lambdas capture nothing; each gets its counter through the pointer registered with its
    // name.
    GUIManager::Instance()->RegisterPressCallback("CountPress", &presses, [](void* n) { ++*static_cast<int*>(n); });
    GUIManager::Instance()->RegisterPressCallback("CountRelease", &releases, [](void* n) { ++*static_cast<int*>(n); });
    auto* nested = new GUIComponentScreen();
    menus->mCurrentUI->AddChild(nested);
    auto* label = new ProbeControl();
    nested->AddChild(label);
    auto* button = new GUIButtonGeneric(0, 0, 10, 10, 0, -1, "", 0, nullptr);
    button->SetPressCallback(GUIManager::Instance()->FindPressCallback("CountPress"));
    // The release callback is looked up among the press callbacks too, because both names were
    // registered there.
    button->SetReleaseCallback(GUIManager::Instance()->FindPressCallback("CountRelease"));
    nested->AddChild(button);

    // A selected control that is not a button: nothing is pressed.
    nested->mSelected = label;
    Press("SelectButtonCB");
    EXPECT_EQ(presses + releases, 0);
    nested->mSelected = button;
    const struct {
        // The counts are running totals over the cases: action 0 adds a press, action 1 adds a
        // release, and action 2 adds neither.
        int action, presses, releases;
    } kCases[] = {{0, 1, 0}, {1, 1, 1}, {2, 1, 1}};
    for (const auto& c : kCases) {
        nested->mControllerAction = c.action;
        Press("SelectButtonCB");
        EXPECT_EQ(presses, c.presses) << c.action;
        EXPECT_EQ(releases, c.releases) << c.action;
    }
}

} // namespace hud_and_callbacks_test

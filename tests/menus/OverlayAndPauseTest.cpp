// The generic message overlay and the pause menu over a table at play.

#include "MenuTestSupport.h"

#include "gui/GUIButtonGeneric.h"
#include "menus/screens/GenericOverlay.h"
#include "menus/screens/PauseMenu.h"
#include "platform/KeyValueFile.h"
#include "scene/HeadTrack.h"
#include "support/TestModeHooks.h"
#include "table/CPBPlayerInfo.h"
#include "table/TableLinks.h"

#include <functional>

namespace overlay_and_pause_test {

using namespace menu_test;

struct Calls {
    std::vector<std::string> order;
};
Calls gCalls;

void BackAction(void* object) {
    gCalls.order.push_back(std::string("back:") + static_cast<const char*>(object));
}
void ContinueAction(void* object) {
    gCalls.order.push_back(std::string("continue:") + static_cast<const char*>(object));
}
void CentreAction(void*) {
    gCalls.order.push_back("centre");
}
void FileAction(void*) {
    gCalls.order.push_back("file");
}

std::string OverlayScreen() {
    return Screen("GenericOverlay",
                  Label("TitleText") + Label("MainText") +
                      Button("ContinueButton", "<mReleaseCallback>OverlayFileCB</mReleaseCallback>") +
                      Button("BackButton") + Button("CenterButton") + Button("UButton") + Button("DButton"));
}

class OverlayTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        gCalls = Calls{};
        GenericOverlay_Reset();
        mScreens[kMenuScreenRsids[MENU_TYPE_GENERIC_OVERLAY]] = OverlayScreen();
    }
    void TearDown() override {
        GenericOverlay_Reset();
        MenuTest::TearDown();
    }
    CMenuManager* StartWithOverlayFileCallback() {
        CMenuManager* menus = Start();
        GUIManager::Instance()->RegisterPressCallback("OverlayFileCB", nullptr, FileAction);
        return menus;
    }
    GUIControlBase* Control(int type, const char* name) {
        return CMenuManager::Instance()->mCurrentUI->FindControl(type, name);
    }
    bool Shown(const char* name) {
        GUIControlBase* c = Control(kGUIButton, name);
        return c && c->mVisible && c->mActive;
    }
    void Release(const char* name) { static_cast<GUIButtonBase*>(Control(kGUIButton, name))->Release(); }
};

TEST_F(OverlayTest, TheButtonModesShowHideAndBindTheButtons) {
    static char kBack[] = "b", kCont[] = "c";
    const struct {
        int back, cont;
        bool backShown, contShown;
        const char* onBack;     // what the back button runs ("" nothing)
        const char* onContinue; // what the continue button runs
    } kCases[] = {
        {1, 3, true, true, "back:b", "continue:c"},
        {0, 3, false, true, "", "continue:c"},
        {1, 0, true, false, "back:b", ""},
        {1, 1, true, true, "back:b", "file"}, // continue 1 keeps the screen file's binding
        {2, 5, true, true, "back:b", "file"}, // continue 5 shows it with the file's binding
    };
    StartWithOverlayFileCallback();
    ToMainMenu();
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.back) + "/" + std::to_string(c.cont));
        GenericOverlay_SetMessage("Title", "Line one\nLine two", c.back, c.cont);
        GenericOverlay_SetCallbacks(kBack, BackAction, kCont, ContinueAction);
        Go(MENU_TYPE_GENERIC_OVERLAY);
        ASSERT_EQ(CMenuManager::Instance()->mCurrentState, MENU_TYPE_GENERIC_OVERLAY);
        EXPECT_STREQ(Control(kGUITextLabel, "TitleText")->GetText(), "Title");
        EXPECT_STREQ(Control(kGUITextLabel, "MainText")->GetText(), "Line one\nLine two");
        EXPECT_EQ(Shown("BackButton"), c.backShown);
        EXPECT_EQ(Shown("ContinueButton"), c.contShown);
        EXPECT_FALSE(Shown("UButton"));
        EXPECT_FALSE(Shown("DButton"));
        EXPECT_FALSE(Shown("CenterButton"));
        gCalls = Calls{};
        Release("BackButton");
        Release("ContinueButton");
        std::vector<std::string> expected;
        if (*c.onBack) expected.push_back(c.onBack);
        if (*c.onContinue) expected.push_back(c.onContinue);
        EXPECT_EQ(gCalls.order, expected);
        CMenuManager::Instance()->BackToPrevMenu();
        Step();
    }
}

TEST_F(OverlayTest, TheRegisteredCallbacksRunTheCallersActionsAndClearTheFont) {
    static char kBack[] = "b", kCont[] = "c";
    Start();
    GenericOverlay_SetMessage("", "Sure?", 1, 3);
    GenericOverlay_SetCallbacks(kBack, BackAction, kCont, ContinueAction);
    GenericOverlay_SetMainTextFont(79);
    Press("GenericOverlayContinueCB");
    EXPECT_EQ(gGenericOverlay.mainTextFontFlag, 0);
    EXPECT_EQ(gGenericOverlay.mainTextFont, 0);
    Press("GenericOverlayBackCB");
    Press("GenericOverlayCenterButtonCB"); // no centre function: nothing runs
    Press("GenericOverlayScrollUCB");
    Press("GenericOverlayScrollDCB");
    EXPECT_EQ(gCalls.order, (std::vector<std::string>{"continue:c", "back:b"}));
}

TEST_F(OverlayTest, ForceShowCentreButtonAndShowMessageKeepTheState) {
    static char kBack[] = "b", kCont[] = "c";
    Start();
    ToMainMenu();
    GenericOverlay_SetMessage("First", "Text", 0, 3);
    GenericOverlay_SetCallbacks(kBack, BackAction, kCont, ContinueAction);
    gGenericOverlay.backForceShow = 1;
    std::snprintf(gGenericOverlay.backLabel, sizeof gGenericOverlay.backLabel, "Later");
    GenericOverlay_SetCenterButton("Maybe", nullptr, CentreAction);
    Go(MENU_TYPE_GENERIC_OVERLAY);
    EXPECT_TRUE(Shown("BackButton")) << "the force-show flag wins over back mode 0";
    EXPECT_STREQ(Control(kGUIButton, "BackButton")->GetText(), "Later");
    EXPECT_TRUE(Shown("CenterButton"));
    EXPECT_STREQ(Control(kGUIButton, "CenterButton")->GetText(), "Maybe");

    // A new text on the open overlay: no title, Continue only, everything else stays.
    GenericOverlay_ShowMessage("Second");
    EXPECT_STREQ(Control(kGUITextLabel, "TitleText")->GetText(), "");
    EXPECT_STREQ(Control(kGUITextLabel, "MainText")->GetText(), "Second");
    EXPECT_TRUE(Shown("CenterButton"));
    EXPECT_TRUE(Shown("BackButton"));
    Release("CenterButton");
    EXPECT_EQ(gCalls.order, (std::vector<std::string>{"centre"}));

    // A null title keeps the stored one; SetMessage clears the centre button and force-show.
    GenericOverlay_SetMessage(nullptr, "Third", 0, 3);
    EXPECT_STREQ(gGenericOverlay.title, "");
    GenericOverlay_SetMessage("T", nullptr, 0, 3);
    GenericOverlay_SetMessage(nullptr, "Fourth", 0, 3);
    EXPECT_STREQ(gGenericOverlay.title, "T");
    GenericOverlay_Refresh();
    EXPECT_FALSE(Shown("CenterButton"));
    EXPECT_FALSE(Shown("BackButton"));

    // A centre callback is bound while the button stays hidden.
    gCalls = Calls{};
    gGenericOverlay.centre = GUICallback(nullptr, CentreAction);
    GenericOverlay_Refresh();
    EXPECT_FALSE(Shown("CenterButton"));
    auto* centre = static_cast<GUIButtonBase*>(Control(kGUIButton, "CenterButton"));
    centre->mReleaseCallback.CallPress();
    EXPECT_EQ(gCalls.order, (std::vector<std::string>{"centre"}));

    // After the overlay closed a refresh touches nothing.
    CMenuManager::Instance()->BackToPrevMenu();
    Step();
    GenericOverlay_ShowMessage("Closed");
    EXPECT_EQ(gGenericOverlay.screen, nullptr);
}

TEST_F(OverlayTest, LongTextsAreCutToTheirBuffers) {
    const std::string longText(3000, 'x');
    GenericOverlay_SetMessage(longText.c_str(), longText.c_str(), 0, 3);
    EXPECT_EQ(std::strlen(gGenericOverlay.title), 63u);
    EXPECT_EQ(std::strlen(gGenericOverlay.mainText), 1023u);
}

// ---- The pause menu ----

// A table of ours that records what the pause menu asks of it.
class PausedTable : public CPBTable {
public:
    PausedTable() : CPBTable(5) {}
    int SetSoundActive(int resume) override {
        sound.push_back(resume);
        return 1;
    }
    int RestartGame() override {
        ++restarts;
        return 1;
    }
    std::vector<int> sound;
    int restarts = 0;
};

std::string PauseScreen() {
    return Screen("PauseMenu", Button("CameraTypeButton") + Button("CameraNumButton") + Button("HUDButton") +
                                   Button("TableGoalsButton"));
}

class PauseTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        mScreens[kMenuScreenRsids[MENU_TYPE_PAUSE]] = PauseScreen();
        gGamePaused = 0;
        gHeadTrack.enabled = 0;
        CPBPlayerInfo::Instance()->ResetPlayer(0);
    }
    void TearDown() override {
        // A test that ends in the pause menu leaves it as the player does, and the resume
        // countdown runs out.
        if (CMenuManager::Instance()->mCurrentState == MENU_TYPE_PAUSE) {
            PauseMenu_Resume();
            PauseMenu_StepResume(PauseMenu_ResumeCountdown());
        }
        gGamePaused = 0;
        gGameMode = 0;
        MenuTest::TearDown();
    }
    // The main menu, a table at play and the pause menu over it.
    PausedTable* PauseATable(int cameraType = 1) {
        Start();
        ToMainMenu();
        auto* table = new PausedTable();
        table->mCameraMode = cameraType;
        gCurrentTable = table;
        gCurrentTableId = 5;
        CMenuManager* menus = CMenuManager::Instance();
        menus->mCurrentState = menus->mNextState = MENU_TYPE_PLAY_TABLE;
        Go(MENU_TYPE_PAUSE);
        EXPECT_EQ(menus->mCurrentState, MENU_TYPE_PAUSE);
        return table;
    }
    const char* Text(const char* name) {
        return CMenuManager::Instance()->mCurrentUI->FindControl(kGUIButton, name)->GetText();
    }
};

TEST_F(PauseTest, PauseStopsTheTableAndResumeBringsItBackAfterTheCountdown) {
    PausedTable* table = PauseATable();
    EXPECT_EQ(gGamePaused, 1);
    EXPECT_EQ(table->RunEmulatorFrame(), 0) << "a paused table does not step";
    EXPECT_EQ(table->sound, (std::vector<int>{0}));
    const int mode = CPBPlayerInfo::Instance()->GetCameraMode(0);
    EXPECT_STREQ(Text("CameraTypeButton"), mode == 1 ? "Cam Type: Locked" : "Cam Type: Scrolling");
    EXPECT_STREQ(Text("HUDButton"), "HUD: Off");
    EXPECT_STREQ(Text("TableGoalsButton"), "Standard Goals");

    Press("PMResumeCB");
    Step();
    EXPECT_EQ(CMenuManager::Instance()->mCurrentState, MENU_TYPE_PLAY_TABLE);
    EXPECT_EQ(gGamePaused, 1) << "the countdown runs first";
    EXPECT_EQ(PauseMenu_ResumeCountdown(), 3001 - 16);
    gFrameTimeMs = 1000;
    Step(2);
    EXPECT_EQ(gGamePaused, 1);
    Step();
    EXPECT_EQ(gGamePaused, 0);
    EXPECT_EQ(table->sound, (std::vector<int>{0, 1}));
    EXPECT_EQ(table->RunEmulatorFrame(), 1);
}

TEST_F(PauseTest, WithAPlungerCameraResumeIsImmediate) {
    PausedTable* table = PauseATable(3);
    Press("PMResumeCB");
    EXPECT_EQ(gGamePaused, 0);
    EXPECT_EQ(table->sound, (std::vector<int>{0, 1}));
}

TEST_F(PauseTest, TheCameraButtonsFollowTheCameraType) {
    PauseATable();
    CPBPlayerInfo* players = CPBPlayerInfo::Instance();
    const int mode = players->GetCameraMode(0);
    Press("PMCamTypeCB");
    EXPECT_NE(players->GetCameraMode(0), mode);
    EXPECT_STREQ(Text("CameraTypeButton"), players->GetCameraMode(0) == 1 ? "Cam Type: Locked" : "Cam Type: Scrolling");

    // Head tracking: nothing changes.
    gHeadTrack.enabled = 1;
    const int before = players->GetCameraMode(0);
    Press("PMCamTypeCB");
    EXPECT_EQ(players->GetCameraMode(0), before);
    gHeadTrack.enabled = 0;

    // The multiball camera: the lock stays.
    gCurrentTable->mCameraMode = 5;
    Press("PMCamTypeCB");
    EXPECT_EQ(players->GetCameraMode(0), before);
}

// The pause menu closed another way than its own buttons (every menu closed at once): the camera
// and HUD keys of the play after it change no label of a button that went with it (the sanitizer
// sees a write into a freed button).
TEST_F(PauseTest, TheCameraAndHudKeysAfterThePauseMenuClosedOtherwiseTouchNoButtonOfIt) {
    PauseATable();
    CMenuManager* menus = CMenuManager::Instance();
    menus->CloseAllMenus();
    Step();
    menus->mCurrentState = menus->mNextState = MENU_TYPE_PLAY_TABLE;
    PauseMenu_ToggleHUD();
    PauseMenu_ToggleHUD();
    PauseMenu_NextCameraAngle();
    PauseMenu_ToggleCameraLock();
    PauseMenu_UpdateCameraButton(0);
}

// A table without a display control of its own draws its own panels (a reel table's score reels and
// gauge) while the menus say its display shows: the pause menu's HUD switch says that they show,
// and switches them off and on again.
TEST_F(PauseTest, TheHudSwitchOfATableWithoutADisplayTellsAndSwitchesItsOwnPanels) {
    Start();
    ToMainMenu();
    MenuLayers_InstallTableLinks();
    gCurrentTable = new PausedTable();
    gCurrentTableId = 5;
    CMenuManager* menus = CMenuManager::Instance();
    menus->mCurrentState = menus->mNextState = MENU_TYPE_PLAY_TABLE;
    GUIManager::Instance()->mCurrentState = GUIManager::Instance()->mNextState = 0;
    ASSERT_EQ(menus->BuildHUD(), 1);
    EXPECT_EQ(TableMenu_HudDisplayVisible(), 1) << "the panels show from the game's start";
    Go(MENU_TYPE_PAUSE);
    EXPECT_STREQ(Text("HUDButton"), "HUD: On");
    Press("PM_HUD_OnOffCB");
    EXPECT_STREQ(Text("HUDButton"), "HUD: Off");
    EXPECT_EQ(TableMenu_HudDisplayVisible(), 0);
    Press("PM_HUD_OnOffCB");
    EXPECT_STREQ(Text("HUDButton"), "HUD: On");
    EXPECT_EQ(TableMenu_HudDisplayVisible(), 1);
    MenuLayers_RemoveTableLinks();
}

// The test mode (F10) halts the play while it shows and gives back what it was opened over, in
// each state of the play: a running game runs, a pause stays, the resume countdown and the stuck
// ball's notice go on from where they were, a screen at the game's end stays, and a screen the
// play asked for as the test mode opened comes once it closes. Seconds pass meanwhile.
TEST_F(PauseTest, TheTestModeHaltsThePlayAndGivesBackTheStateItWasOpenedOver) {
    struct Case {
        const char* name;
        std::function<void()> reach; // from the pause menu of a game at play
        int menuAfter;               // the menu on show once the test mode closed
    };
    CMenuManager* menus = CMenuManager::Instance();
    const auto runOutTheCountdown = [this] {
        Press("PMResumeCB");
        Step();
        PauseMenu_StepResume(PauseMenu_ResumeCountdown());
    };
    const Case cases[] = {
        {"the pause menu", [] {}, MENU_TYPE_PAUSE},
        {"a running game", runOutTheCountdown, MENU_TYPE_PLAY_TABLE},
        {"the resume countdown",
         [this] {
             Press("PMResumeCB");
             Step();
         },
         MENU_TYPE_PLAY_TABLE},
        {"the stuck ball's notice",
         [&] {
             runOutTheCountdown();
             CPBTable::CancelStuckBallRequest(nullptr);
         },
         MENU_TYPE_PLAY_TABLE},
        {"the next player's turn",
         [&] {
             runOutTheCountdown();
             gGamePaused = 1;
             Go(MENU_TYPE_PLAYER_TURN);
         },
         MENU_TYPE_PLAYER_TURN},
        {"the initials",
         [&] {
             runOutTheCountdown();
             Go(MENU_TYPE_ENTER_NAME);
         },
         MENU_TYPE_ENTER_NAME},
        {"the final score",
         [&] {
             runOutTheCountdown();
             Go(MENU_TYPE_GAME_OVER_SCORES);
         },
         MENU_TYPE_GAME_OVER_SCORES},
        {"a game over asked for as the test mode opens",
         [&] {
             runOutTheCountdown();
             menus->SetNextState(MENU_TYPE_GAME_OVER_SCORES);
         },
         MENU_TYPE_GAME_OVER_SCORES},
    };
    PausedTable* table = PauseATable();
    TestModeHooks_Install();
    MenuLayers_InstallTableLinks(); // the table at play asks the menus where they stand
    GUIManager* gui = GUIManager::Instance();
    gui->mCurrentState = gui->mNextState = 0; // a table is loaded
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menus->CloseAllMenus();
        menus->mCurrentState = menus->mNextState = MENU_TYPE_PLAY_TABLE;
        gGamePaused = 0;
        gStuckBallMessageTimer = 0;
        gFrameTimeMs = 16;
        Go(MENU_TYPE_PAUSE);
        ASSERT_EQ(menus->mCurrentState, MENU_TYPE_PAUSE);
        c.reach();
        const int menu = menus->mCurrentState, paused = gGamePaused;
        const int countdown = PauseMenu_ResumeCountdown(), notice = gStuckBallMessageTimer;
        // F10, ten seconds of frames (the heads-up display drawn in each), Backspace.
        gui->SetNextState(2);
        gFrameTimeMs = 1000;
        bool halted = true, kept = true;
        for (int second = 0; second < 10; ++second) {
            Step();
            table->DrawHud();
            ASSERT_NE(gui->mTestModeOverlay, nullptr);
            halted = halted && gGamePaused == 1;
            kept = kept && menus->mCurrentState == menu;
        }
        EXPECT_TRUE(halted) << "the play ran under the test mode";
        EXPECT_TRUE(kept) << "the screen changed under the test mode";
        gui->SendGUIEvent(GUIMessage{0, 4, 1}, nullptr);
        EXPECT_EQ(gui->mTestModeOverlay, nullptr);
        EXPECT_EQ(gGamePaused, paused);
        EXPECT_EQ(PauseMenu_ResumeCountdown(), countdown);
        EXPECT_EQ(gStuckBallMessageTimer, notice);
        gFrameTimeMs = 16;
        Step();
        EXPECT_EQ(menus->mCurrentState, c.menuAfter);
        // What was counting down goes on, and the game with it.
        if (countdown > 0 || notice > 0) {
            gFrameTimeMs = 1000;
            for (int second = 0; second < 4; ++second) {
                Step();
                table->DrawHud();
            }
            EXPECT_EQ(gGamePaused, 0) << "the game did not go on";
        }
    }
    MenuLayers_RemoveTableLinks();
    TestModeHooks_Remove();
}

TEST_F(PauseTest, ExitConfirmationQuitsToTheTableMenuOrCountsAHeadToHeadLoss) {
    PausedTable* table = PauseATable();
    Press("PMQuitToTableCB");
    Step();
    EXPECT_EQ(CMenuManager::Instance()->mCurrentState, MENU_TYPE_QUIT_CONFIRM);
    Press("PMExitConfirmCB");
    EXPECT_EQ(table->restarts, 1);
    EXPECT_EQ(CMenuManager::Instance()->mNextState, MENU_TYPE_TABLE_MENU);
    EXPECT_EQ(gGamePaused, 0);
    EXPECT_EQ(table->sound.back(), 1);

    // A head-to-head match quit adds a loss, whichever quit was chosen.
    gGameMode = 6;
    const int64_t losses = PlayerData_GetValue("LOSSES");
    Press("PMQuitToTableCB");
    Press("PMExitConfirmCB");
    EXPECT_EQ(PlayerData_GetValue("LOSSES"), losses + 1);
}

} // namespace overlay_and_pause_test

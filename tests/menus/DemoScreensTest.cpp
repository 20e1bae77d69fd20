// The UI files of the demo data (the menus' archive as the build packs it): the main menu's buttons
// open their screens, and a player goes from the table menu through game setup into play, and
// after game over through name entry, the high scores and the final scores back to the table
// menu and out to the main menu. Buttons are pressed as the player presses them, so that each
// file's callback names are checked too.

#include "ScreenTestSupport.h"

#include "menus/MenuSave.h"
#include "table/TableGlobals.h"
#include "platform/SGUIEvent.h"
#include "platform/ControllerButtonMask.h"
#include "menus/components/GUIComponentScreen.h"
#include "gui/GUIControllerInterface.h"
#include "gui/GUITextLabel.h"
#include "engine/Log.h"
#include "table/TableLinks.h"
#include "menus/screens/ConsoleMainMenu.h"
#include "table/HighScores.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace demo_screens_test {

using namespace menu_test;
using namespace screen_test;

constexpr int kTable = 11;

using DemoScreensTest = DemoScreenTest;

TEST_F(DemoScreensTest, TheMainMenuOpensTheConsoleMenuAndTheScreenSetUpAndOffersNoVideos) {
    Go(MENU_TYPE_MAIN_MENU);
    ASSERT_EQ(Current(), MENU_TYPE_MAIN_MENU);

    Click("ConsoleMenuButton");
    ASSERT_EQ(Current(), MENU_TYPE_MAIN_MENU_SCROLL);
    auto* console = dynamic_cast<GUIPinbalConsoleMainMenu*>(Named("PBConsoleMainMenu"));
    ASSERT_NE(console, nullptr);
    EXPECT_TRUE(console->HasAllParts());
    Click("ConsoleBackButton");
    ASSERT_EQ(Current(), MENU_TYPE_MAIN_MENU);
    Click("ConsoleMenuButton");
    PressKey(BUTTON_B);
    ASSERT_EQ(Current(), MENU_TYPE_MAIN_MENU) << "the back key leaves the console menu too";

    // The demo data holds no videos: neither menu offers them.
    EXPECT_EQ(Named("VideosButton"), nullptr);
    Click("ConsoleMenuButton");
    EXPECT_EQ(Named("ConsoleVideosButton"), nullptr);
    Go(MENU_TYPE_MAIN_MENU);

    Click("ScreenSetupButton");
    ASSERT_EQ(Current(), MENU_TYPE_SCREEN_SETUP);
    Click("VantorBGButton");
    EXPECT_EQ(gScreenSetupSelected, 1);
    Click("VantorSizeDButton");
    EXPECT_EQ(gServices.windowMoves, 1);
    Click("VantorUndoButton");
    EXPECT_EQ(gServices.windowMoves, 2);
    Click("BackButton");
    EXPECT_EQ(Current(), MENU_TYPE_MAIN_MENU);
}

TEST_F(DemoScreensTest, FromTheTableMenuIntoPlayAndBackAfterGameOver) {
    PlayTable* table = OpenTableMenu(kTable);
    ASSERT_EQ(Current(), MENU_TYPE_TABLE_MENU);

    // Game setup: four players at most, never fewer than one.
    Click("TableMenuGameSetupBtn");
    ASSERT_EQ(Current(), MENU_TYPE_GAME_SETUP);
    EXPECT_FALSE(Shown("NumBallsButton")) << "no balls choice on this table";
    EXPECT_FALSE(Shown("ExtraBallsButton"));
    for (int i = 0; i < 5; ++i) Click("IncPlayersButton");
    EXPECT_EQ(gNumPlayers, 4);
    Click("DecPlayersButton");
    EXPECT_EQ(gNumPlayers, 3);
    EXPECT_EQ(TextOf("NumPlayersButton"), "Players: 3");

    // Play starts once the table menu's hold on play has run out.
    Click("GameSetupPlayButton");
    Step(70);
    ASSERT_EQ(Current(), MENU_TYPE_PLAY_TABLE);
    EXPECT_EQ(table->starts, std::vector<int>{3});

    // Game over: the table core hands over the second player's score at rank 0 and asks for the
    // name entry, through its links to the menus.
    MenuLayers_InstallTableLinks();
    TableMenu_InsertHighScore(1, 0, 9999999);
    TableMenu_SetNextState(kMenuEnterInitials);
    Step();
    ASSERT_EQ(Current(), MENU_TYPE_ENTER_NAME);
    EXPECT_EQ(TextOf("playerNum"), "Player 2: 9,999,999");
    Click("ENMLeftButton"); // A -> Z: letters only, no blank
    Click("ENMSelectButton");
    Click("ENMRightButton"); // Z -> A
    Click("ENMSelectButton");
    Click("ENMSelectButton");
    ASSERT_EQ(Current(), MENU_TYPE_HIGH_SCORES);
    EXPECT_EQ(TextOf("HighScoreName1"), "ZAA");
    EXPECT_EQ(TextOf("HighScore1"), "9,999,999");
    EXPECT_FALSE(Shown("BackButton")) << "after the name entry the way is forward";
    EXPECT_EQ(std::string(Save_HighScores(kTable)[0].initials, 3), "ZAA");

    // The final scores, then the progress record is written and the table menu opens.
    EXPECT_EQ(SavedProgress(), "");
    Click("HighScoreContinue");
    ASSERT_EQ(Current(), MENU_TYPE_GAME_OVER_SCORES);
    Click("FinalScoreContinueButton");
    EXPECT_EQ(Current(), MENU_TYPE_TABLE_MENU);
    EXPECT_NE(SavedProgress().find("ZAA"), std::string::npos) << "the entry is in the saved progress";
    EXPECT_EQ(gNumPlayers, 1) << "the table menu starts with one player again";

    // Leaving the table: back to the menu the table was chosen from.
    Click("TableMenuLeaveBtn");
    Step();
    EXPECT_EQ(Current(), MENU_TYPE_MAIN_MENU);
    EXPECT_EQ(gCurrentTable, nullptr);
}

// The final scores' back key: opened from the high scores it goes back to them; at the end of a
// game without a high score, where the way back would lead into the play that ended (no ball, no
// menu), it goes on to the table menu as Continue does.
TEST_F(DemoScreensTest, TheFinalScoresBackKeyGoesBackToTheHighScoresButNeverIntoTheEndedPlay) {
    OpenTableMenu(kTable);
    MenuLayers_InstallTableLinks();
    auto play = [this] {
        Click("TableMenuPlayBtn");
        Step(70);
        ASSERT_EQ(Current(), MENU_TYPE_PLAY_TABLE);
    };
    play();
    TableMenu_SetNextState(kMenuGameOver);
    Step();
    ASSERT_EQ(Current(), MENU_TYPE_GAME_OVER_SCORES);
    PressKey(BUTTON_B);
    Step(3);
    EXPECT_EQ(Current(), MENU_TYPE_TABLE_MENU);

    play();
    TableMenu_InsertHighScore(0, 0, 9999999);
    TableMenu_SetNextState(kMenuEnterInitials);
    Step();
    ASSERT_EQ(Current(), MENU_TYPE_ENTER_NAME);
    for (int letter = 0; letter < 3; ++letter) Click("ENMSelectButton");
    ASSERT_EQ(Current(), MENU_TYPE_HIGH_SCORES);
    Click("HighScoreContinue");
    ASSERT_EQ(Current(), MENU_TYPE_GAME_OVER_SCORES);
    PressKey(BUTTON_B);
    Step(3);
    EXPECT_EQ(Current(), MENU_TYPE_HIGH_SCORES);
}

// The first launch button of the grid on show that a player can reach (active), or null.
GUIControlBase* GridButton(GUIControlBase* c) {
    if (!c) return nullptr;
    if (c->mType == kGUIButton && c->mActive && std::strcmp(c->mName, "TableButton") == 0) return c;
    auto* container = dynamic_cast<GUIContainer*>(c);
    for (int i = 0; container && i < container->GetChildCount(); ++i)
        if (GUIControlBase* found = GridButton(container->GetChild(i))) return found;
    return nullptr;
}

TEST_F(DemoScreensTest, ATableChosenInTheGridOpensItsOverlayAndFromThereItsTableMenu) {
    Go(MENU_TYPE_MAIN_MENU);
    Go(MENU_TYPE_TABLE_SELECT);
    Step(3); // the grid sorts itself into its categories
    ASSERT_EQ(Current(), MENU_TYPE_TABLE_SELECT);
    int table = -1;
    auto choose = [this, &table]() {
        auto* button = dynamic_cast<GUIButtonBase*>(GridButton(Menus()->mCurrentUI));
        ASSERT_NE(button, nullptr) << "the grid holds launch buttons";
        table = button->mIntData;
        button->ReleaseNow();
        Step();
    };
    choose();
    ASSERT_EQ(Current(), MENU_TYPE_TABLE_OVERLAY);
    EXPECT_EQ(gCurrentTableId, table);
    EXPECT_TRUE(Shown("TableOverlayPlayButton"));

    // Back to the grid, and once more into the overlay and on to the table menu.
    Click("backButton");
    Step(3);
    ASSERT_EQ(Current(), MENU_TYPE_TABLE_SELECT);
    choose();
    ASSERT_EQ(Current(), MENU_TYPE_TABLE_OVERLAY);
    Offer(table);
    LoadTable(table);
    Click("TableOverlayPlayButton");
    Step();
    EXPECT_EQ(Current(), MENU_TYPE_TABLE_MENU);
    EXPECT_EQ(gCurrentTableId, table);
}

// Every launch button of the grid on show that a player can reach, in the grid's order.
void GridButtons(GUIControlBase* c, std::vector<GUIControlBase*>* out) {
    if (!c) return;
    if (c->mType == kGUIButton && c->mActive && std::strcmp(c->mName, "TableButton") == 0) out->push_back(c);
    auto* container = dynamic_cast<GUIContainer*>(c);
    for (int i = 0; container && i < container->GetChildCount(); ++i)
        GridButtons(container->GetChild(i), out);
}

// A table chosen in the grid whose package goes before Play is pressed: Play is refused with the
// reason, and the grid the player goes back to opens on the table they chose, though it is no
// longer offered.
TEST_F(DemoScreensTest, AfterAFailedLoadTheGridOpensOnTheTableThatFailed) {
    Go(MENU_TYPE_MAIN_MENU);
    Go(MENU_TYPE_TABLE_SELECT);
    Step(3);
    ASSERT_EQ(Current(), MENU_TYPE_TABLE_SELECT);
    std::vector<GUIControlBase*> buttons;
    GridButtons(Menus()->mCurrentUI, &buttons);
    ASSERT_GE(buttons.size(), 2u);
    auto* button = dynamic_cast<GUIButtonBase*>(buttons.back());
    ASSERT_NE(button, nullptr);
    const int table = button->mIntData;
    ASSERT_NE(table, buttons.front()->mIntData);
    Offer(table);
    button->ReleaseNow();
    Step();
    ASSERT_EQ(Current(), MENU_TYPE_TABLE_OVERLAY);
    std::string file = std::string("PC11/") + GetTablePackageFile(table);
    std::replace(file.begin(), file.end(), '\\', '/');
    ASSERT_EQ(std::remove(mDir.File(file).c_str()), 0) << file;
    Click("TableOverlayPlayButton");
    Step(3);
    EXPECT_EQ(gCurrentTable, nullptr);
    // Back to the grid, built again: the table is no longer offered, and the grid opens on it.
    Go(MENU_TYPE_MAIN_MENU);
    gCurrentTableId = buttons.front()->mIntData; // as the main menu's own choice may set it
    Go(MENU_TYPE_TABLE_SELECT);
    Step(3);
    ASSERT_EQ(Current(), MENU_TYPE_TABLE_SELECT);
    EXPECT_EQ(IsTableAvailable(table), 0);
    EXPECT_EQ(gCurrentTableId, table) << "the grid opens on the table that failed";
}

TEST_F(DemoScreensTest, TheTableMenusScreensOpenWithTheirControls) {
    OpenTableMenu(kTable);
    ASSERT_EQ(Current(), MENU_TYPE_TABLE_MENU);
    EXPECT_TRUE(Shown("TableMenuExtrasBtn"));
    // The demo data offers one ball: no choice of ball, and no empty frame with arrows for it.
    for (const char* name : {"DecrementBallSelect", "IncrementBallSelect", "BallSelectionBackground"})
        EXPECT_FALSE(Shown(name)) << name;
    EXPECT_FALSE(Shown("PauseMenuButton_PlayASSAULT")) << "only tables 42 and 73 have a special game";

    struct Visit {
        const char* from;
        int menu;
        const char* control;
    };
    const Visit steps[] = {
        {"TableMenuHighScoresBtn", MENU_TYPE_HIGH_SCORES, "HighScoreName5"},
        {"TableMenuExtrasBtn", MENU_TYPE_EXTRAS, "CustomBallTexture"},
        {"TableMenuGoalsBtn", MENU_TYPE_TABLE_GOALS, "TableGoalsButtonsList"},
        {"TableMenuMoreBtn", MENU_TYPE_TABLE_SUB_MENU, "ButtonList"},
    };
    for (const Visit& s : steps) {
        Click(s.from);
        EXPECT_EQ(Current(), s.menu) << s.from;
        EXPECT_NE(Named(s.control), nullptr) << s.control;
        Menus()->BackToPrevMenu();
        Step();
        ASSERT_EQ(Current(), MENU_TYPE_TABLE_MENU) << "back from " << s.from;
    }

    // The extras lead to the flyer.
    Click("TableMenuExtrasBtn");
    Click("FlyerButton");
    ASSERT_EQ(Current(), MENU_TYPE_FLYER);
    EXPECT_NE(Named("flyerGraphic"), nullptr);
    Click("BackButton");
    EXPECT_EQ(Current(), MENU_TYPE_EXTRAS);

    // The coin door's request of the DIP-switch list, and the goals list.
    GUIManager::Instance()->FindPressCallback("PROCoinEnterDipMenuCB").CallPress();
    Step();
    ASSERT_EQ(Current(), MENU_TYPE_DIP_SWITCHES);
    EXPECT_NE(Named("DipList"), nullptr);
    Go(MENU_TYPE_GOALS_SELECT);
    EXPECT_NE(Named("GoalLabels"), nullptr);
}

// The goals list (the pause menu's goals) shows each goal's tick or empty box just left of the
// goal's text and level with it, so that a player sees which goal a tick belongs to.
TEST_F(DemoScreensTest, TheGoalsListShowsEachTickBesideItsGoal) {
    OpenTableMenu(kTable);
    Go(MENU_TYPE_GOALS_SELECT);
    auto* list = dynamic_cast<GUIContainer*>(Named("GoalLabels"));
    ASSERT_NE(list, nullptr);
    std::vector<const GUIControlBase*> marks; // in the goals' order
    for (GUIControlBase* c : list->mChildren)
        if (c->mType == kGUIGraphic) marks.push_back(c);
    ASSERT_EQ(marks.size(), 5u);
    for (int i = 1; i <= 5; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Goal%dButton", i);
        auto* label = dynamic_cast<GUITextLabel*>(Named(name));
        ASSERT_NE(label, nullptr) << name;
        const GUIControlBase* mark = marks[size_t(i - 1)];
        EXPECT_EQ(label->mAlignX, -1) << name << "'s text does not start at its left";
        // The tick's box (about 44 wide, a half of its picture) and a little space, then the text.
        const float from = label->mLeft - mark->mLeft;
        EXPECT_TRUE(from > 44.0f && from <= 80.0f) << name << " starts " << from << " right of its tick's left";
        EXPECT_TRUE(mark->mTop >= label->mTop && mark->mTop <= (label->mTop + label->mBottom) * 0.5f)
            << name << "'s tick is not level with it";
    }
}

// With the keyboard alone: the arrows move a visible focus over the main menu's buttons (wrapping
// at the ends), Enter chooses the focused one and none other, Backspace comes back, and the focus
// is still there and still moves when the menu shows again.
TEST_F(DemoScreensTest, TheArrowsMoveTheFocusAndEnterChoosesTheFocusedButton) {
    Go(MENU_TYPE_MAIN_MENU);
    Step();
    ASSERT_EQ(NameOf(Focused("MainMenuButtons")), "PlayTablesButton");
    auto* play = static_cast<GUIButtonBase*>(Focused("MainMenuButtons"));
    EXPECT_EQ(play->mState, GUIButtonBase::kHighlightedState) << "the focus shows";
    PressKey(BUTTON_DOWN);
    EXPECT_EQ(NameOf(Focused("MainMenuButtons")), "ConsoleMenuButton");
    EXPECT_EQ(play->mState, GUIButtonBase::kIdle);
    PressKey(BUTTON_UP);
    PressKey(BUTTON_UP);
    EXPECT_EQ(NameOf(Focused("MainMenuButtons")), "ExitButton") << "wraps from the first to the last";
    PressKey(BUTTON_UP);
    EXPECT_EQ(NameOf(Focused("MainMenuButtons")), "OptionsButton");
    PressKey(BUTTON_A);
    Step(6); // the button's release flash
    ASSERT_EQ(Current(), MENU_TYPE_OPTIONS) << "Enter chose the focused button";
    PressKey(BUTTON_B);
    ASSERT_EQ(Current(), MENU_TYPE_MAIN_MENU);
    Step();
    ASSERT_NE(Focused("MainMenuButtons"), nullptr) << "the focus came back with the menu";
    PressKey(BUTTON_DOWN);
    EXPECT_NE(Focused("MainMenuButtons"), nullptr);
}

// The online services' column beside the main menu's buttons: Right and Left move the focus between
// the columns (to the button level with it), Up and Down keep to a column, and Enter chooses.
TEST_F(DemoScreensTest, TheArrowsReachTheOnlineButtonsBesideTheMainMenu) {
    Go(MENU_TYPE_MAIN_MENU);
    Step();
    ASSERT_EQ(NameOf(Focused("MainMenuButtons")), "PlayTablesButton");
    const struct {
        uint32_t key;
        const char* focus;
    } moves[] = {
        {BUTTON_RIGHT, "loginButton"},       {BUTTON_DOWN, "FriendsButton"},
        {BUTTON_DOWN, "HeadToHeadButton"},   {BUTTON_DOWN, "TournamentsButton"},
        {BUTTON_DOWN, "LeaderboardsButton"}, {BUTTON_DOWN, "HallOfFameButton"},
        {BUTTON_DOWN, "loginButton"}, // wraps in its column
        {BUTTON_UP, "HallOfFameButton"},     {BUTTON_UP, "LeaderboardsButton"},
        {BUTTON_UP, "TournamentsButton"},    {BUTTON_UP, "HeadToHeadButton"},
        {BUTTON_LEFT, "ScreenSetupButton"},  {BUTTON_UP, "ConsoleMenuButton"},
        {BUTTON_UP, "PlayTablesButton"},     {BUTTON_UP, "ExitButton"}, // the main column wraps as before
        {BUTTON_RIGHT, "HallOfFameButton"},  {BUTTON_UP, "LeaderboardsButton"},
        {BUTTON_UP, "TournamentsButton"},    {BUTTON_UP, "HeadToHeadButton"},
        {BUTTON_UP, "FriendsButton"},        {BUTTON_UP, "loginButton"},
    };
    for (const auto& m : moves) {
        PressKey(m.key);
        ASSERT_EQ(NameOf(Focused("MainMenuButtons")), m.focus) << "after key " << std::hex << m.key;
    }
    auto* login = static_cast<GUIButtonBase*>(Focused("MainMenuButtons"));
    EXPECT_EQ(login->mState, GUIButtonBase::kHighlightedState) << "the focus shows";
    PressKey(BUTTON_A);
    Step(6);
    EXPECT_EQ(Current(), MENU_TYPE_LOGIN) << "Enter chose the login button";
}

// Esc in play opens the pause menu of the demo data, with its focus on Resume; Enter resumes.
// Quit to the main menu asks first, its focus on no, and then leaves the table.
TEST_F(DemoScreensTest, ThePauseMenuResumesOrQuitsAfterTheQuestion) {
    OpenTableMenu(kTable);
    Go(MENU_TYPE_PLAY_TABLE);
    Step(70); // the table menu's hold on play
    ASSERT_EQ(Current(), MENU_TYPE_PLAY_TABLE);
    Go(MENU_TYPE_PAUSE);
    Step();
    ASSERT_EQ(Current(), MENU_TYPE_PAUSE);
    EXPECT_EQ(NameOf(Focused("PauseMenu")), "ResumeButton");
    EXPECT_EQ(gGamePaused, 1);
    PressKey(BUTTON_A);
    Step(6); // the button's release flash
    EXPECT_EQ(Current(), MENU_TYPE_PLAY_TABLE);

    Go(MENU_TYPE_PAUSE);
    Step();
    Click("QuitButton");
    ASSERT_EQ(Current(), MENU_TYPE_QUIT_CONFIRM);
    EXPECT_EQ(NameOf(Focused("ExitConfirmMenu")), "ExitConfirmNoButton")
        << "it opens on the answer that keeps playing";
    PressKey(BUTTON_A);
    Step(6);
    EXPECT_EQ(Current(), MENU_TYPE_PAUSE) << "Enter on no: back to the pause menu";
    Click("QuitButton");
    Click("ExitConfirmYesButton");
    Step(3);
    EXPECT_NE(Current(), MENU_TYPE_PAUSE);
    EXPECT_NE(Current(), MENU_TYPE_PLAY_TABLE);
    EXPECT_EQ(gGamePaused, 0);
}

// Every screen of the demo data builds without a fault of its file (a key of the wrong type stops
// the player at the error screen), and the options show their values from the start; a display
// option changed is kept when the options are left.
TEST_F(DemoScreensTest, TheOptionScreensBuildCleanlyShowTheirValuesAndKeepTheirChanges) {
    ASSERT_EQ(OpenLogFile("Log.txt"), 1);
    Go(MENU_TYPE_MAIN_MENU);
    Click("OptionsButton");
    ASSERT_EQ(Current(), MENU_TYPE_OPTIONS);
    EXPECT_EQ(TextOf("DisplayModeButton"), "Display Mode: Windowed");
    EXPECT_EQ(TextOf("AntiAliasButton"), "Anti-Alias Mode: Off");
    EXPECT_EQ(TextOf("LockFPSButton"), "Lock To 30fps: Off");
    Click("SoundMenuButton");
    ASSERT_EQ(Current(), MENU_TYPE_SOUND);
    Click("BackButton");
    ASSERT_EQ(Current(), MENU_TYPE_OPTIONS);
    Click("LockFPSButton");
    EXPECT_EQ(TextOf("LockFPSButton"), "Lock To 30fps: On");
    Click("BackButton");
    EXPECT_EQ(Current(), MENU_TYPE_MAIN_MENU);
    EXPECT_FALSE(SavedProgress().empty()) << "the frame lock was saved on the way out";
    // Every screen of the menus' archive.
    for (int id = 0; id < kMenuTypeCount; ++id) {
        const RSID rsid = MenuScreenRsid(id, 1);
        if (rsid == 0) continue;
        auto* screen = new GUIComponentScreen();
        screen->BuildFromSpecification("", rsid);
        delete screen;
    }
    CloseLogFile();
    EXPECT_EQ(mDir.Read("Log.txt").find("Type incorrect"), std::string::npos) << mDir.Read("Log.txt");
}

} // namespace demo_screens_test

// The tournament screens of the demo data, without a service: the main menu's Tournaments button
// leads to them, hosting a tournament goes through its settings and tables, and the tournament
// list says that the service cannot be reached. Buttons are pressed as a player presses them, so
// each file's callback names are checked too.

#include "OnlineStandIn.h"
#include "menus/ScreenTestSupport.h"

#include "gui/GUIButtonGeneric.h"
#include "gui/GUILeftRightScroll.h"
#include "menus/MenuServices.h"
#include "menus/screens/GenericOverlay.h"
#include "online/FriendsList.h"
#include "online/KeptScores.h"
#include "online/OnlineRequests.h"
#include "online/OnlineServices.h"
#include "online/OnlineSession.h"
#include "online/Head2Head.h"
#include "online/Leaderboard.h"
#include "online/TextEntry.h"
#include "online/TournamentManager.h"
#include "gui/GUIManager.h"
#include "gui/GUITextField.h"
#include "gui/GuiPlatformServices.h"
#include "online/LoginScreens.h"
#include "online/OnlineMessages.h"
#include "online/RemoteSql.h"
#include "online/TournamentListScreen.h"
#include "online/TournamentSetupScreens.h"
#include "online/WebClient.h"
#include "platform/ControllerButtonMask.h"
#include "platform/ControllerState.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace tournament_demo_screens_test {

using namespace menu_test;
using namespace screen_test;

class TournamentDemoScreensTest : public DemoScreenTest {
protected:
    void SetUp() override {
        DemoScreenTest::SetUp();
        mSavedConfig = OnlineConfig_Get();
        OnlineConfig_Set(OnlineConfig{});
        Leaderboard_SetInstance(&mLeaderboard);
        MenuPlatformHooks online{};
        online.registerTournamentListCallbacks = [] { RegisterVeskTournamentCallbacks(); };
        online.tournamentListOpened = TournamentList_Open;
        MenuPlatform_SetHooks(&online);
        RegisterOnlineMenuCallbacks();
        gTournamentSetup = TournamentSetupSettings{};
        gTournamentList = TournamentListState{};
    }
    void TearDown() override {
        gTournamentSetup = TournamentSetupSettings{};
        gTournamentList = TournamentListState{};
        // No account a test logged in stays for the tests after it.
        Leaderboard_SetUserIdSource(nullptr);
        OnlineSession_Forget();
        Leaderboard_SetInstance(nullptr);
        OnlineConfig_Set(mSavedConfig);
        DemoScreenTest::TearDown();
    }
    // Frames until the requests on their way have answered.
    void Settle() {
        for (int i = 0; i < 100000 && OnlineJobs_Pending(); ++i) {
            OnlineJobs_Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Step();
    }
    // Selects an item of a scroll list of the screen on show.
    void Pick(const char* list, int item) {
        auto* scroll = dynamic_cast<GUILeftRightScroll*>(Named(list));
        ASSERT_NE(scroll, nullptr) << list;
        scroll->SetSelection(scroll->GetChild(item));
    }
    OnlineConfig mSavedConfig;
    CLumenorLeaderboardInterface mLeaderboard;
};

// The texts the screen on show draws, as the font is asked to draw them.
std::vector<std::string> gDrawn;
std::vector<std::string> DrawnTexts() {
    gDrawn.clear();
    GuiPlatformHooks h{};
    h.fontDrawString = [](int, int, const char* text, int, void*, GuiInlineCodeHook) {
        gDrawn.emplace_back(text ? text : "");
        return 1;
    };
    h.fontDrawText = [](int, int, const char* text) {
        gDrawn.emplace_back(text ? text : "");
        return 1;
    };
    GuiPlatform_SetHooks(&h);
    GUIManager::Instance()->Render();
    return gDrawn;
}
bool Drawn(const std::vector<std::string>& texts, const std::string& text) {
    for (const std::string& t : texts)
        if (t.find(text) != std::string::npos) return true;
    return false;
}

TEST_F(TournamentDemoScreensTest, HostingATournamentFromTheMainMenu) {
    Go(MENU_TYPE_MAIN_MENU);
    Click("TournamentsButton");
    ASSERT_EQ(Current(), MENU_TYPE_TOURNAMENTS);
    Click("HostTournamentButton");
    ASSERT_EQ(Current(), MENU_TYPE_HOST_TOURNAMENT);
    EXPECT_EQ(TextOf("NumTablesButton"), "Number of Tables: 4");
    Click("TournamentTypeButton");
    Click("TournamentTypeButton");
    EXPECT_EQ(TextOf("TournamentTypeButton"), "Tournament Type: Vor Ovaz");
    Click("NumTablesButton");
    Click("NumTablesButton");
    EXPECT_EQ(TextOf("NumTablesButton"), "Number of Tables: 9");
    Click("ContinueButton");
    ASSERT_EQ(Current(), MENU_TYPE_TOURNAMENT_CREATED);
    Click("BackButton");
    ASSERT_EQ(Current(), MENU_TYPE_HOST_TOURNAMENT);
    EXPECT_EQ(TextOf("TournamentTypeButton"), "Tournament Type: Best Score Select Tables")
        << "a reopened screen shows its file's texts until a button is pressed";
    Click("ContinueButton");
    Click("PickTablesButton");
    ASSERT_EQ(Current(), MENU_TYPE_TOURNAMENT_TABLES);
    for (int i = 0; i < 9; ++i) {
        Pick("TableAddScroll", i % 3);
        Click("AddTableButton");
    }
    EXPECT_EQ(gTournamentSetup.mAddedTableCount, 9);
    EXPECT_EQ(gTournamentSetup.mAddedTables[1], 61);
    EXPECT_EQ(gTournamentSetup.mAddedTables[3], 96);
    EXPECT_EQ(gTournamentSetup.mLobbyReady, 1);
    Click("QualifierButton");
    ASSERT_EQ(Current(), MENU_TYPE_TOURNAMENT_PLAY);
    Pick("TableSelectScroll", 1);
    Click("PlayRoundButton");
    EXPECT_EQ(gCurrentTableId, 95);
    EXPECT_EQ(gTournamentSetup.mPlayRequested, 1);
    Click("BackButton");
    ASSERT_EQ(Current(), MENU_TYPE_TOURNAMENT_TABLES);
    Click("BackButton");
    EXPECT_EQ(Current(), MENU_TYPE_MAIN_MENU);
}

// Without a service the list says in its box what to do, and no row stands there empty.
TEST_F(TournamentDemoScreensTest, WithoutTheServiceTheListSaysSoAndTheMenusGoOn) {
    Go(MENU_TYPE_MAIN_MENU);
    Click("TournamentsButton");
    Click("TournamentListButton");
    EXPECT_EQ(Current(), MENU_TYPE_TOURNAMENT_LIST);
    Step();
    EXPECT_EQ(Current(), MENU_TYPE_TOURNAMENT_LIST);
    EXPECT_EQ(TextOf("TournamentListStatus"), Online_FailureText(kOnlineOffline));
    EXPECT_TRUE(Drawn(DrawnTexts(), "online.cfg"));
    for (const char* row : {"Tournament_List_Off", "Tournament_List_Off_4", "VESK_button_red"})
        EXPECT_FALSE(Shown(row)) << row;
    Click("Show_Upcoming");
    EXPECT_EQ(Current(), MENU_TYPE_TOURNAMENT_LIST) << "no message over the list for a tab";
    // Back to the tournaments, and from there to the main menu.
    Click("BackButton");
    ASSERT_EQ(Current(), MENU_TYPE_TOURNAMENTS);
    Click("BackButton");
    EXPECT_EQ(Current(), MENU_TYPE_MAIN_MENU);
}

// Without a service set up, the main menu's online buttons say where it is set up (the settings
// file and the README's stand-in), logged in or not, and Continue goes back to the main menu.
TEST_F(TournamentDemoScreensTest, WithoutTheServiceTheOnlineButtonsSayWhereToSetItUp) {
    Head2HeadFSM::GetInstance()->RegisterCallbacks();
    MenuServiceHooks online{}; // as the online services install it
    online.showOnlineNotSetUp = ShowOnlineNotSetUp;
    MenuServices_SetHooks(&online);
    for (const int64_t account : {0, 4242}) {
        Leaderboard_SetUserIdSource(account ? +[]() -> int64_t { return 4242; } : +[]() -> int64_t { return 0; });
        for (const char* button : {"FriendsButton", "HeadToHeadButton", "LeaderboardsButton"}) {
            SCOPED_TRACE(std::string(button) + (account ? " logged in" : ""));
            Go(MENU_TYPE_MAIN_MENU);
            GenericOverlay_Reset();
            Click(button);
            Step();
            ASSERT_EQ(Current(), MENU_TYPE_GENERIC_OVERLAY);
            EXPECT_EQ(std::string(gGenericOverlay.mainText), Online_FailureText(kOnlineOffline));
            EXPECT_NE(Online_FailureText(kOnlineOffline).find("online.cfg"), std::string::npos);
            Click("ContinueButton");
            Step();
            EXPECT_EQ(Current(), MENU_TYPE_MAIN_MENU);
        }
    }
    Leaderboard_SetUserIdSource(nullptr);
}

TEST_F(TournamentDemoScreensTest, WithTheServiceTheListOpensOnTheActiveTournaments) {
    REQUIRE_STANDIN(service);
    mLeaderboard.InitBoardTable();
    RemoteSql_SetHeap(&mLeaderboard.mOnlineHeap);
    service->Sql("leaderboards", "DELETE FROM VESK_Tournaments.Tournament");
    service->Sql("leaderboards",
                 "INSERT INTO VESK_Tournaments.Tournament (id, tournamentTitle, tablesInTournament, "
                 "timeStart, timeEnd, active) VALUES (8, 'Spring Cup', '1,2,3,4,5,6', '2026-12-01', "
                 "'2026-12-22', '1')");
    Go(MENU_TYPE_MAIN_MENU);
    Click("TournamentsButton");
    Click("TournamentListButton");
    Step();
    ASSERT_EQ(Current(), MENU_TYPE_TOURNAMENT_LIST);
    EXPECT_EQ(TextOf("TournamentListStatus"), kOnlineConnecting);
    EXPECT_FALSE(Shown("Tournament_List_Off")) << "no row while the list is asked for";
    Settle();
    EXPECT_EQ(TextOf("Tournament_List_Off"), "Spring Cup");
    auto* row = dynamic_cast<GUIButtonGeneric*>(Named("Tournament_List_Off"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->mNumAttachedLabels, 2) << "the rows are laid out as the screen opens";
    EXPECT_EQ(row->mNumGraphics, 0) << "no picture the data does not hold";
    const std::vector<std::string> texts = DrawnTexts();
    EXPECT_TRUE(Drawn(texts, "START  Dec 1st      END  Dec 22nd"));
    EXPECT_TRUE(Drawn(texts, "Now Running!"));
    // One tournament, one row: the others stand nowhere.
    for (const char* other : {"Tournament_List_Off_2", "Tournament_List_Off_3", "Tournament_List_Off_4",
                              "VESK_button_red2"})
        EXPECT_FALSE(Shown(other)) << other;
    EXPECT_FALSE(Shown("TournamentListStatus"));
    service->Sql("leaderboards", "DELETE FROM VESK_Tournaments.Tournament");
}

constexpr int kTable = 11;

// With the keyboard alone on each screen that the online column, the options and the table menu
// lead to: the focus starts on the first button, the arrows move it, Enter chooses the focused
// button (here mostly Back, which leaves) and the back key leaves as well.
TEST_F(TournamentDemoScreensTest, EveryScreenAnswersTheArrowsEnterAndTheBackKey) {
    const struct Screen {
        int parent;                    // the menu the screen is opened from
        std::vector<const char*> path; // the buttons that lead there from it (none: the menu is requested)
        int menu;
        const char* buttons; // the screen's controller menu
        const char* first;
        std::vector<uint32_t> keys;
        const char* chosen; // the focus after the keys
    } screens[] = {
        // clang-format off
        {MENU_TYPE_MAIN_MENU, {}, MENU_TYPE_LOGIN, "LoginButtons", "LoginButton1",
         {BUTTON_DOWN, BUTTON_DOWN}, "LoginButton3"},
        {MENU_TYPE_MAIN_MENU, {"TournamentsButton", "HostTournamentButton"}, MENU_TYPE_HOST_TOURNAMENT,
         "HostTournamentButtons", "TournamentTypeButton", {BUTTON_DOWN, BUTTON_UP, BUTTON_RIGHT, BUTTON_UP},
         "BackButton"}, // up from the right column's top, round to the Back under it
        {MENU_TYPE_MAIN_MENU, {"TournamentsButton", "HostTournamentButton", "ContinueButton"},
         MENU_TYPE_TOURNAMENT_CREATED, "TournamentCreatedButtons", "PickTablesButton",
         {BUTTON_DOWN, BUTTON_RIGHT}, "BackButton"},
        {MENU_TYPE_MAIN_MENU, {"TournamentsButton", "HostTournamentButton", "ContinueButton", "PickTablesButton"},
         MENU_TYPE_TOURNAMENT_TABLES, "TournamentTablesButtons", "AddTableButton",
         {BUTTON_DOWN, BUTTON_DOWN, BUTTON_UP}, "QualifierButton"},
        {MENU_TYPE_MAIN_MENU, {}, MENU_TYPE_FRIENDS, "FriendsButtons", "AddFriendButton",
         {BUTTON_RIGHT, BUTTON_RIGHT}, "BackButton"},
        {MENU_TYPE_OPTIONS, {"SettingsButton"}, MENU_TYPE_SETTINGS, "SettingsButtons", "FlipperButton",
         {BUTTON_UP}, "BackButton"},
        {MENU_TYPE_OPTIONS, {"CameraSettingsButton"}, MENU_TYPE_CAMERA_SETTINGS, "CameraSettingsButtons",
         "MultiballCamButton", {BUTTON_DOWN, BUTTON_LEFT}, "BackButton"},
        {MENU_TYPE_OPTIONS, {"ControlsButton"}, MENU_TYPE_CONTROLS, "ControlsButtons", "ControllerButton",
         {BUTTON_LEFT}, "BackButton"},
        {MENU_TYPE_OPTIONS, {"ControlsButton", "KeyboardMouseButton"}, MENU_TYPE_KEY_BINDINGS, "KeyBindingsButtons",
         "CustomLeftFlipperButton", {BUTTON_RIGHT, BUTTON_LEFT, BUTTON_UP}, "BackButton"},
        {MENU_TYPE_OPTIONS, {"ControlsButton", "KeyboardMouseButton", "ResetControlsButton"}, MENU_TYPE_CUSTOM_CONTROLS,
         "ResetBindingsButtons", "CancelButton", {BUTTON_LEFT, BUTTON_RIGHT}, "CancelButton"}, // opens on its safe answer
        {MENU_TYPE_OPTIONS, {"UnlockablesButton"}, MENU_TYPE_UNLOCKABLES, "UnlockablesButtons", "TiltButton",
         {BUTTON_LEFT}, "BackButton"},
        {MENU_TYPE_MAIN_MENU, {"ScreenSetupButton"}, MENU_TYPE_SCREEN_SETUP, "ScreenSetupButtons", "VantorPFButton",
         {BUTTON_DOWN, BUTTON_UP, BUTTON_UP}, "BackButton"},
        // The challenges of absent tables are passed over; a step past the end of a column goes on
        // to the Back under it.
        {MENU_TYPE_MAIN_MENU, {"ChallengesButton"}, MENU_TYPE_CHALLENGE_LOAD, "ChallengeButtons", "Season1_Williams",
         {BUTTON_RIGHT, BUTTON_DOWN}, "BackButton"},
        {MENU_TYPE_TABLE_MENU, {"TableMenuMoreBtn"}, MENU_TYPE_TABLE_SUB_MENU, "ButtonList", "TableGoalsButton",
         {BUTTON_DOWN, BUTTON_LEFT}, "BackButton"},
        {MENU_TYPE_TABLE_MENU, {"TableMenuExtrasBtn"}, MENU_TYPE_EXTRAS, "ExtrasButtons", "FlyerButton",
         {BUTTON_DOWN, BUTTON_UP, BUTTON_UP}, "BackButton"},
        {MENU_TYPE_TABLE_MENU, {"TableMenuMoreBtn", "SubOptionsButton"}, MENU_TYPE_HELP_AND_OPTIONS,
         "TableOptionsButtons", "FlipperButton", {BUTTON_DOWN, BUTTON_RIGHT, BUTTON_UP, BUTTON_LEFT},
         "BackButton"}, // up from the right column's top, round to its end (Keep Brightness), beside the Back
        {MENU_TYPE_MAIN_MENU, {"TournamentsButton", "FindTournamentButton"}, MENU_TYPE_FIND_TOURNAMENT,
         "FindTournamentButtons", "JoinButton", {BUTTON_RIGHT}, "BackButton"},
        // clang-format on
    };
    const int32_t inputMode = gInputMode;
    gInputMode = 0; // keyboard and pad: the options' Controls chooses between their bindings
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.buttons);
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "Enter" : "back key");
            // Back to the main menu as a player goes, with the back key.
            for (int i = 0; i < 4 && Current() != MENU_TYPE_MAIN_MENU; ++i) {
                PressKey(BUTTON_B);
                Step(6);
            }
            if (Current() != MENU_TYPE_MAIN_MENU) Go(MENU_TYPE_MAIN_MENU);
            if (s.parent == MENU_TYPE_TABLE_MENU)
                OpenTableMenu(kTable);
            else if (s.parent != MENU_TYPE_MAIN_MENU)
                Go(s.parent);
            Step();
            for (const char* button : s.path) {
                const int from = Current();
                Click(button);
                for (int i = 0; i < 6 && Current() == from; ++i) Step(); // a highlight button's release flash
            }
            if (s.path.empty()) Go(s.menu);
            ASSERT_EQ(Current(), s.menu);
            // A screen opened again keeps the focus where it was left.
            if (pass == 0) { ASSERT_EQ(NameOf(Focused(s.buttons)), s.first); }
            ASSERT_NE(Focused(s.buttons), nullptr);
            if (pass == 1) {
                PressKey(BUTTON_B);
                Step(6);
                EXPECT_NE(Current(), s.menu) << "the back key leaves";
                continue;
            }
            for (uint32_t key : s.keys) PressKey(key);
            ASSERT_EQ(NameOf(Focused(s.buttons)), s.chosen);
            PressKey(BUTTON_A);
            Step(6); // the button's release flash
            EXPECT_NE(Current(), s.menu) << "Enter chose " << s.chosen;
        }
    }
    gInputMode = inputMode;
}

// Add Friend asks for the name on the friends screen itself, drawn by the game's GUI: the prompt,
// the typed text, OK and Cancel read back from the screen. Esc closes it, Return hands the text to
// the friends request; a pad picks the characters. The menus take no keys meanwhile.
TEST_F(TournamentDemoScreensTest, AddFriendAsksOnTheFriendsScreenAndReturnOrEscEndsIt) {
    Go(MENU_TYPE_MAIN_MENU);
    Go(MENU_TYPE_FRIENDS);
    ASSERT_EQ(Current(), MENU_TYPE_FRIENDS);
    EXPECT_FALSE(Shown("TextEntryTextBox")) << "hidden until asked";
    EXPECT_FALSE(Drawn(DrawnTexts(), "Enter Lumenor User Name/Email"));
    const int32_t inputMode = gInputMode;
    Press("AddFriendCB");
    ASSERT_TRUE(TextEntry_IsOpen());
    auto* field = dynamic_cast<GUITextField*>(Named("TextEntryTextBox"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(FocusedTextField, field);
    EXPECT_EQ(gInputMode, 3) << "the menus take no keys while the player types";
    for (const char* c = "Bo Lind"; *c; ++c) FocusedTextField->HandleChar(*c);
    FocusedTextField->HandleChar(8);
    const std::vector<std::string> texts = DrawnTexts();
    for (const char* shown : {"Enter Lumenor User Name/Email", "Bo Lin", "OK", "Cancel", "Esc: Cancel"})
        EXPECT_TRUE(Drawn(texts, shown)) << shown;

    // Esc: closed, nothing asked of the service, the keys back to the menus.
    FocusedTextField->HandleChar(27);
    TextEntry_Step();
    EXPECT_FALSE(TextEntry_IsOpen());
    EXPECT_FALSE(Shown("TextEntryTextBox"));
    EXPECT_EQ(gInputMode, inputMode);
    EXPECT_EQ(Current(), MENU_TYPE_FRIENDS);

    // Return: the text goes to the request (here refused: no account is logged in).
    Press("AddFriendCB");
    for (const char* c = "Bo"; *c; ++c) FocusedTextField->HandleChar(*c);
    FocusedTextField->HandleChar(13);
    EXPECT_FALSE(TextEntry_IsOpen());
    TextEntry_Step();
    EXPECT_STREQ(gGenericOverlay.mainText, kFriendErrorNotLoggedIn);
    Step();

    // A pad: up and down pick the last character, right adds one, left takes one away, B cancels.
    Go(MENU_TYPE_FRIENDS);
    Press("RmvFriendCB");
    ASSERT_TRUE(TextEntry_IsOpen());
    EXPECT_EQ(TextOf("TextEntryPrompt"), "Enter Remove Friends Name");
    const struct {
        unsigned button;
        const char* text;
    } picks[] = {{BUTTON_UP, "a"},    {BUTTON_UP, "b"},    {BUTTON_RIGHT, "bb"},
                 {BUTTON_DOWN, "ba"}, {BUTTON_DOWN, "b-"}, {BUTTON_LEFT, "b"}};
    field = dynamic_cast<GUITextField*>(Named("TextEntryTextBox"));
    ASSERT_NE(field, nullptr);
    for (const auto& p : picks) {
        TextEntry_PadPressed(p.button);
        EXPECT_STREQ(field->GetText(), p.text);
    }
    TextEntry_PadPressed(BUTTON_B);
    EXPECT_FALSE(TextEntry_IsOpen());
    TextEntry_Step();
}

// An empty tournament list says there are none, without empty rows' start, end and status marks;
// Play Tournament says there are none instead of reporting on a tournament that never was.
TEST_F(TournamentDemoScreensTest, AnEmptyTournamentListSaysThereAreNone) {
    REQUIRE_STANDIN(service);
    mLeaderboard.InitBoardTable();
    RemoteSql_SetHeap(&mLeaderboard.mOnlineHeap);
    service->Sql("leaderboards", "DELETE FROM VESK_Tournaments.Tournament");
    Go(MENU_TYPE_MAIN_MENU);
    Click("TournamentsButton");
    Click("TournamentListButton");
    Settle();
    ASSERT_EQ(Current(), MENU_TYPE_TOURNAMENT_LIST);
    const std::vector<std::string> texts = DrawnTexts();
    EXPECT_TRUE(Drawn(texts, "There are no Tournaments to show")) << TextOf("TournamentListStatus");
    for (const char* mark : {"Now Running!", "START"}) EXPECT_FALSE(Drawn(texts, mark)) << mark;
    EXPECT_FALSE(Shown("Tournament_List_Off"));
    EXPECT_FALSE(Shown("Tournament_List_Off_2"));
    Click("Show_Upcoming");
    Settle();
    EXPECT_TRUE(Drawn(DrawnTexts(), "No upcoming Tournaments"));

    // Play Tournament with none ever held, for an account logged in.
    service->Sql("Tournaments", "DELETE FROM Tournament");
    service->Sql("leaderboards", "DELETE FROM users");
    ASSERT_TRUE(service->AddAccount(3131, "Ivy", "ivy@x.org", "ivy's password"));
    ASSERT_TRUE(service->LogIn(3131));
    Leaderboard_SetUserIdSource([]() -> int64_t { return 3131; });
    TournamentManager::GetInstance()->Reset();
    GenericOverlay_Reset();
    TournamentManager::GetInstance()->InitTournament();
    EXPECT_STREQ(gGenericOverlay.mainText, kOnlineConnecting);
    Settle();
    EXPECT_EQ(std::string(gGenericOverlay.mainText).find("did not participate"), std::string::npos)
        << gGenericOverlay.mainText;
    EXPECT_STREQ(gGenericOverlay.mainText,
                 "There are currently no active Tournaments. Please check again soon.");
}

// Head to head offers only tables installed here: without one it says so and does not queue; its
// introduction names the button as it reads.
TEST_F(TournamentDemoScreensTest, HeadToHeadOffersOnlyInstalledTables) {
    int installed[8];
    EXPECT_EQ(Head2HeadFSM::InstalledTables(installed), 0) << "the demo data holds none of its tables";
    Offer(kHead2HeadTables[2]);
    ASSERT_EQ(Head2HeadFSM::InstalledTables(installed), 1);
    EXPECT_EQ(installed[0], kHead2HeadTables[2]);
    const std::string intro = Head2HeadFSM::Text(11);
    EXPECT_NE(intro.find("Press Enter Queue"), std::string::npos) << intro;
    EXPECT_STREQ(Head2HeadFSM::Text(12), "Enter Queue");
}

// Enter Queue of the head-to-head introduction, for a player not logged in, says so on the open
// overlay (it never leaves the introduction on show without a word).
TEST_F(TournamentDemoScreensTest, EnterQueueWithoutAnAccountSaysToLogIn) {
    Head2HeadFSM* h = Head2HeadFSM::GetInstance();
    h->RegisterCallbacks();
    Leaderboard_SetUserIdSource([]() -> int64_t { return 0; });
    Go(MENU_TYPE_MAIN_MENU);
    Press("LaunchStartH2HScreen");
    Step();
    ASSERT_EQ(Current(), MENU_TYPE_GENERIC_OVERLAY);
    EXPECT_EQ(TextOf("MainText"), Head2HeadFSM::Text(11));
    Click("ContinueButton"); // Enter Queue
    Step();
    EXPECT_EQ(Current(), MENU_TYPE_GENERIC_OVERLAY);
    EXPECT_EQ(TextOf("MainText"), "Please login to play online");
    EXPECT_EQ(TextOf("ContinueButton"), "Continue");
    EXPECT_FALSE(OnlineJobs_Pending()) << "nothing is asked of the service";
    Leaderboard_SetUserIdSource(nullptr);
}

// The game-over screens say what became of the score: on the leaderboards, or kept to be posted
// when the service answers again.
TEST_F(TournamentDemoScreensTest, TheGameOverScreensSayWhatBecameOfTheScore) {
    OpenTableMenu(kTable);
    for (const int menu : {MENU_TYPE_GAME_OVER_SCORES, MENU_TYPE_ENTER_NAME}) {
        SCOPED_TRACE(menu);
        Go(menu);
        ASSERT_EQ(Current(), menu);
        for (const int outcome : {kScorePostKept, kScorePostPosted}) {
            ScorePost_SetOutcome(outcome);
            Online_UpdateFrame();
            EXPECT_EQ(TextOf("ScorePostNotice"), ScorePost_Text(outcome));
            EXPECT_TRUE(Drawn(DrawnTexts(), ScorePost_Text(outcome)));
        }
    }
    ScorePost_SetOutcome(kScorePostNone);
}

} // namespace tournament_demo_screens_test

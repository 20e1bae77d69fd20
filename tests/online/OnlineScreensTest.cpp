/*
 * Drives the online menus, head-to-head messages and friend invites through the calls their
 * buttons make, then reads what those calls left behind: the menu manager's mNextState, the text
 * in gGenericOverlay, gOnlineGameOptions and the labels of buttons. Menu tests register the
 * callbacks, set a current menu and press a callback by name. Head-to-head tests build a Player,
 * which installs an account id and a leaderboard for its scope, and call the state machine
 * directly. Requests to the service are queued, so their answers are checked only after
 * OnlineJobs_Finish. Nearly all this state is global, which is why the helpers reset it on the way
 * in or out.
 */
#include "OnlineStandIn.h"

#include "gui/GUIButtonGeneric.h"
#include "gui/GUIManager.h"
#include "gui/GUIScreen.h"
#include "menus/CMenuManager.h"
#include "menus/MenuIds.h"
#include "menus/screens/GenericOverlay.h"
#include "online/Head2Head.h"
#include "online/Leaderboard.h"
#include "online/OnlineGameSetup.h"
#include "online/OnlineSession.h"
#include "table/TableGlobals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace online_screens_test {

// Written to mNextState before an action, so finding it there afterwards proves that no menu was
// requested. This holds only while no menu id has the same value.
constexpr int kNoRequest = -7;

CMenuManager* Menus() {
    return CMenuManager::Instance();
}

// The menu manager in a given menu with no request pending.
void InMenu(int menu) {
    Menus()->mCurrentState = menu;
    Menus()->mNextState = kNoRequest;
}

// An unset callback is a failure that returns from this function alone; the calling test goes on
// to its next check.
void Press(const char* name) {
    const GUICallback callback = GUIManager::Instance()->FindPressCallback(name);
    ASSERT_TRUE(callback.IsSet()) << name;
    callback.CallPress();
}

// A screen on the GUI manager's stack holding buttons by name.
struct Screen {
    // Declare a Screen after the test's Gui: locals are destroyed in reverse order, so the stack
    // is emptied while the manager still exists.
    explicit Screen(std::initializer_list<const char*> names) {
        screen = new GUIScreen();
        for (const char* name : names) {
            auto* button = new GUIButtonGeneric(screen);
            button->SetName(name);
            screen->AddChild(button);
        }
        GUIManager::Instance()->PushUI(screen);
    }
    // Goes through the manager and not the stored pointer, because a pressed button may already
    // have closed the screen, as Back from the online menu does.
    ~Screen() { GUIManager::Instance()->RemoveAllUIs(); }
    const char* Text(const char* name) {
        // The cast gives null for an absent control and for one that is no button; the placeholder
        // text then shows up in the failed comparison instead of a null pointer.
        auto* button = dynamic_cast<GUIButtonGeneric*>(GUIManager::Instance()->FindControl(19, name));
        return button ? button->GetText() : "(missing)";
    }
    GUIScreen* screen;
};

// The GUI manager of a test, with the callbacks it registered, goes at the test's end.
struct Gui {
    ~Gui() {
        GUIManager::Instance()->RemoveAllUIs();
        GUIManager::Shutdown();
    }
};

// The id that User() hands to the leaderboard code. The source is a plain function and can't
// capture anything, so the id lives in a global, which tests also change midway to act as another
// player. 0 means not logged in.
int64_t gUser = 0;
int64_t User() {
    return gUser;
}

// The head-to-head object with an account (or none), a leaderboard interface and an empty friends
// list (a login of an earlier test leaves its account's list in memory).
struct Player {
    explicit Player(int64_t user) : saved(OnlineConfig_Get()) {
        gUser = user;
        LeaderboardFriendCount = 0;
        Leaderboard_SetUserIdSource(User);
        lb.InitBoardTable();
        Leaderboard_SetInstance(&lb);
        // Text left by an earlier test could otherwise satisfy a check on the overlay.
        GenericOverlay_Reset();
    }
    ~Player() {
        // The instance points at this object's own lb. The destructor's body runs before the
        // members are destroyed, so the pointer is cleared while lb is still there.
        Leaderboard_SetInstance(nullptr);
        Leaderboard_SetUserIdSource(nullptr);
        OnlineConfig_Set(saved);
        LeaderboardFriendCount = 0;
        // LaunchPlayFriendScreen leaves 6 in this global.
        gGameMode = 0;
        InMenu(0);
    }
    // A copy taken before a test puts in an empty configuration, so that later tests which need
    // the service find its settings again.
    OnlineConfig saved;
    CLumenorLeaderboardInterface lb;
    Head2HeadFSM h;
};

void AddFriend(int64_t id, const char* name) {
    // Appends at the current count: with one friend present the new one goes to index 1 and the
    // count becomes 2. Player resets only the count, so the entry is cleared first to drop fields
    // of an earlier test's friend.
    LeaderboardFriendEntry& e = LeaderboardFriends[LeaderboardFriendCount++];
    e = {};
    e.userId = id;
    std::snprintf(e.name, sizeof e.name, "%s", name);
}

TEST(OnlineGameSetup, OptionsCycleOnTheirButtons) {
    Gui gui;
    Screen s({"NumPlayersButton", "GoalButton", "PenaltyButton", "NumFriendsButton", "TableSettingsButton",
              "TableSkillButton"});
    RegisterOnlineGameCallbacks();
    // The options stand in the order players, goal, penalty, friend slots, table settings, skill.
    // Rows cover both a plain step and the wrap at the top: players go from 4 to 1, while the
    // others return to 0, such as penalty from 5 and skill from 3.
    const struct {
        const char* callback;
        OnlineGameOptions before;
        const char* button;
        const char* text;
        OnlineGameOptions after;
    } cases[] = {
        {"OnlineNumPlayersCB", {4, 1, 1, 1, 1, 1}, "NumPlayersButton", "Players:  1", {1, 1, 1, 1, 1, 1}},
        {"OnlineNumPlayersCB", {1, 1, 1, 1, 1, 1}, "NumPlayersButton", "Players:  2", {2, 1, 1, 1, 1, 1}},
        // The goal callback cycles the penalty type, the penalty callback the goal type.
        {"OnlineGoalCB", {4, 1, 5, 1, 1, 1}, "PenaltyButton", "Penalty Type: None", {4, 1, 0, 1, 1, 1}},
        {"OnlineGoalCB", {4, 1, 2, 1, 1, 1}, "PenaltyButton", "Penalty Type: 25%", {4, 1, 3, 1, 1, 1}},
        {"OnlinePenaltyCB", {4, 4, 1, 1, 1, 1}, "GoalButton", "Goal Type: Any", {4, 0, 1, 1, 1, 1}},
        {"OnlinePenaltyCB", {4, 1, 1, 1, 1, 1}, "GoalButton", "Goal Type: 1 min.", {4, 2, 1, 1, 1, 1}},
        {"OnlineFriendSlotsCB",
         {4, 1, 1, 4, 1, 1},
         "NumFriendsButton",
         "Friend Slots: 0",
         {4, 1, 1, 0, 1, 1}},
        {"OnlineTableSettingsCB",
         {4, 1, 1, 1, 1, 1},
         "TableSettingsButton",
         "Table Settings: Tournament",
         {4, 1, 1, 1, 2, 1}},
        {"OnlineTableSettingsCB",
         {4, 1, 1, 1, 2, 1},
         "TableSettingsButton",
         "Table Settings: Any",
         {4, 1, 1, 1, 0, 1}},
        {"OnlineSkillCB", {4, 1, 1, 1, 1, 3}, "TableSkillButton", "Skill Level: Any", {4, 1, 1, 1, 1, 0}},
        {"OnlineSkillCB",
         {4, 1, 1, 1, 1, 1},
         "TableSkillButton",
         "Skill Level: Wanna Be",
         {4, 1, 1, 1, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.callback) + " -> " + c.text);
        gOnlineGameOptions = c.before;
        Press(c.callback);
        EXPECT_STREQ(s.Text(c.button), c.text);
        // Compares the whole struct, so a callback that also changed another option fails here
        // even when its button's text is right.
        EXPECT_EQ(std::memcmp(&gOnlineGameOptions, &c.after, sizeof c.after), 0);
    }
    // Six presses run the penalty type once round.
    gOnlineGameOptions.penalty = 0;
    for (int i = 0; i < 6; ++i) Press("OnlineGoalCB");
    EXPECT_EQ(gOnlineGameOptions.penalty, 0);
    EXPECT_STREQ(s.Text("PenaltyButton"), "Penalty Type: None");
    gOnlineGameOptions = {};
}

TEST(OnlineGameSetup, ButtonsMoveBetweenTheFiveMenus) {
    Gui gui;
    RegisterOnlineGameCallbacks();
    const struct {
        const char* callback;
        int menu;
        int next;
    } cases[] = {
        {"OnlineCustomGameCB", MENU_TYPE_ONLINE, MENU_TYPE_ONLINE_CUSTOM_GAME},
        {"OnlineCreateGameCB", MENU_TYPE_ONLINE, MENU_TYPE_ONLINE_CREATE_GAME},
        {"OnlineSearchCB", MENU_TYPE_ONLINE_CUSTOM_GAME, MENU_TYPE_ONLINE_SEARCH},
        {"OnlineJoinCB", MENU_TYPE_ONLINE_SEARCH, MENU_TYPE_ONLINE_LOBBY},
        {"OnlineHostGameCB", MENU_TYPE_ONLINE_CREATE_GAME, MENU_TYPE_ONLINE_LOBBY},
        {"OnlineReadyCB", MENU_TYPE_ONLINE_LOBBY, kNoRequest},
        {"OnlineRefreshCB", MENU_TYPE_ONLINE_SEARCH, kNoRequest},
        {"OnlineBackButtonCB", MENU_TYPE_ONLINE, MENU_TYPE_TABLE_MENU},
        {"OnlineBackButtonCB", MENU_TYPE_ONLINE_CUSTOM_GAME, MENU_TYPE_ONLINE},
        {"OnlineBackButtonCB", MENU_TYPE_ONLINE_SEARCH, MENU_TYPE_ONLINE_CUSTOM_GAME},
        {"OnlineBackButtonCB", MENU_TYPE_ONLINE_CREATE_GAME, MENU_TYPE_ONLINE},
        {"OnlineBackButtonCB", MENU_TYPE_ONLINE_LOBBY, MENU_TYPE_ONLINE},
        {"OnlineBackButtonCB", MENU_TYPE_OPTIONS, kNoRequest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.callback) + " in menu " + std::to_string(c.menu));
        // Pushed anew for each row, so the stack isn't empty before the press; without it the
        // check for a count of 0 would pass though nothing had been closed.
        Screen s({"SomeButton"});
        // Back chooses its target by the current menu, and the previous row's request must be
        // wiped before this press.
        InMenu(c.menu);
        Press(c.callback);
        EXPECT_EQ(Menus()->mNextState, c.next);
        // Back from the online game menu closes every menu on the way to the table's menu.
        if (c.next == MENU_TYPE_TABLE_MENU) { EXPECT_EQ(GUIManager::Instance()->mUICount, 0); }
    }
    // A quick game takes the plainest options to the lobby.
    gOnlineGameOptions = {3, 2, 2, 2, 2, 2};
    InMenu(MENU_TYPE_ONLINE);
    Press("OnlineQuickGameCB");
    EXPECT_EQ(Menus()->mNextState, MENU_TYPE_ONLINE_LOBBY);
    // The options set before the press differ from these in all six fields, so a field the quick
    // game failed to write would show.
    const OnlineGameOptions quick{1, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&gOnlineGameOptions, &quick, sizeof quick), 0);
    gOnlineGameOptions = {};
    InMenu(0);
}

TEST(OnlineGameSetup, WithoutTheServiceTheMenuSaysSo) {
    Gui gui;
    Player p(0);
    // A default configuration means no service. The press must then lead to the overlay with the
    // offline text and not to the online menu; Player restores the old settings.
    OnlineConfig_Set(OnlineConfig{});
    RegisterOnlineGameCallbacks();
    InMenu(MENU_TYPE_TABLE_SUB_MENU);
    Press("OnlineGameMenuCB");
    EXPECT_EQ(Menus()->mNextState, MENU_TYPE_GENERIC_OVERLAY);
    EXPECT_EQ(std::string(gGenericOverlay.mainText), Online_FailureText(kOnlineOffline));
}

// Each head-to-head message by what it shows: title, text, button modes and forced labels.
TEST(HeadToHeadScreens, MessagesPerState) {
    Player p(301);
    OnlineConfig_Set(OnlineConfig{}); // no service: the messages show whatever it answered
    Head2HeadFSM& h = p.h;
    h.mSocket = new UDPSocket(); // the head-to-head menu has started the network
    ASSERT_TRUE(h.mSocket->Bind(0));
    struct Case {
        const char* name;
        int64_t user;
        int state, matches;
        // The lambdas capture nothing, so they convert to plain function pointers and get the
        // state machine as their argument.
        void (*open)(Head2HeadFSM&);
        const char* title;
        std::string text;
        int backMode, continueMode;
        const char* backLabel;     // null: not forced
        const char* continueLabel; // null: not forced
    };
    const Case cases[] = {
        {"introduction", 301, 0, 0, [](Head2HeadFSM& f) { f.LaunchStartH2HScreen(); }, "Head To Head",
         Head2HeadFSM::Text(11), 1, 3, nullptr, "Enter Queue"},
        {"queue, not logged in", 0, 0, 0, [](Head2HeadFSM& f) { f.LaunchH2HSQueueInfoScreen(); }, "",
         "Please login to play online", 1, 3, nullptr, nullptr},
        {"queue, searching", 301, 1, 0, [](Head2HeadFSM& f) { f.LaunchH2HSQueueInfoScreen(); },
         "Play Random Match", "Searching for match...", 1, 0, "Leave Queue", nullptr},
        {"queue, match found", 301, 8, 1, [](Head2HeadFSM& f) { f.LaunchH2HSQueueInfoScreen(); },
         "Play Random Match", "Match Found!", 1, 3, "Leave Queue", "Accept"},
        {"queue, offline", 301, 0, 0, [](Head2HeadFSM& f) { f.LaunchH2HSQueueInfoScreen(); }, "",
         Online_FailureText(kOnlineOffline), 0, 3, nullptr, nullptr},
        // The statistics are asked on the online worker: the overlay connects, Back leaves it.
        {"statistics", 301, 0, 0, [](Head2HeadFSM& f) { f.ShowMyStats(); }, "MY STATS", kOnlineConnecting, 1, 0,
         "Back", nullptr},
        // Without a service, what happened is said.
        {"statistics answered", 301, 0, 0,
         [](Head2HeadFSM& f) {
             // The call alone leaves the connecting text that the row before expects. Finishing
             // the jobs brings the answer, which replaces it.
             f.ShowMyStats();
             OnlineJobs_Finish();
         },
         "", Online_FailureText(kOnlineOffline), 0, 3, nullptr, nullptr},
        {"invite sent", 301, 2, 0, [](Head2HeadFSM& f) { f.ShowInviteSent(); }, "Invite Sent",
         "Your invite has been sent. Waiting for a response...", 1, 0, "Leave Queue", nullptr},
        {"invite without friends", 301, 1, 0, [](Head2HeadFSM& f) { f.InviteFriend(); }, "",
         "No Friends Available.", 0, 3, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gUser = c.user;
        // The rows share one state machine, so both state fields and the match count are set
        // afresh; otherwise a row would depend on the one before it.
        h.mState = h.mStateAtLastStep = c.state;
        h.mMatchFoundCount = c.matches;
        GenericOverlay_Reset();
        InMenu(MENU_TYPE_HEAD_TO_HEAD);
        c.open(h);
        // This row is checked for its content only, not for a menu request. The row is recognised
        // by its name, so renaming it there means renaming it here.
        if (std::strcmp(c.name, "invite sent") != 0) {
            EXPECT_EQ(Menus()->mNextState, MENU_TYPE_GENERIC_OVERLAY);
        }
        EXPECT_STREQ(gGenericOverlay.title, c.title);
        EXPECT_EQ(std::string(gGenericOverlay.mainText), c.text);
        EXPECT_EQ(gGenericOverlay.backMode, c.backMode);
        EXPECT_EQ(gGenericOverlay.continueMode, c.continueMode);
        // A null label expects the flag to be 0 and leaves the label text unchecked; "Leave Queue"
        // expects 1 and that exact text.
        EXPECT_EQ(gGenericOverlay.backForceShow, c.backLabel ? 1 : 0);
        if (c.backLabel) { EXPECT_STREQ(gGenericOverlay.backLabel, c.backLabel); }
        EXPECT_EQ(gGenericOverlay.continueForceShow, c.continueLabel ? 1 : 0);
        if (c.continueLabel) { EXPECT_STREQ(gGenericOverlay.continueLabel, c.continueLabel); }
    }
    // A queue screen already open is refreshed in place, the state left as it was.
    h.mState = h.mStateAtLastStep = 1;
    h.mMatchFoundCount = 0;
    InMenu(MENU_TYPE_GENERIC_OVERLAY);
    h.LaunchH2HSQueueInfoScreen();
    EXPECT_EQ(Menus()->mNextState, kNoRequest);
    EXPECT_EQ(h.mStateAtLastStep, 1);
    EXPECT_STREQ(gGenericOverlay.mainText, "Searching for match...");
    // A match accepted on a table that is not installed here is left, and the player told why.
    gCurrentTableId = 12;
    h.mState = h.mStateAtLastStep = HEAD2HEAD_STATE_SEND_RECEIVE_SCORE;
    h.mMatchFoundCount = 1;
    h.acceptMatch();
    // Put back by hand, since the table id is global and Player doesn't restore it.
    gCurrentTableId = 0;
    EXPECT_EQ(h.mStateAtLastStep, 0);
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the message and leaves the rest free.
    EXPECT_EQ(std::string(gGenericOverlay.mainText).rfind("This table cannot be played here.", 0), 0u)
        << gGenericOverlay.mainText;
}

TEST(HeadToHeadScreens, ModeButtonAndCallbacksKeptOnEveryPass) {
    Gui guiManager;
    Player p(301);
    Screen s({"ModeButton"});
    Head2HeadFSM& h = p.h;
    // Mode 1 is "5 MINUTE", so four steps forward show the other three names first and end on mode
    // 1 again.
    h.mGameMode = 1;
    const char* expected[] = {"10 MINUTE", "ONE BALL", "HIGH SCORE", "5 MINUTE"};
    for (const char* name : expected) {
        h.NextMode();
        EXPECT_STREQ(s.Text("ModeButton"), name);
    }
    EXPECT_EQ(h.mGameMode, 1);
    // Backwards there is no wrap: from mode 0 the step stays at 0 and still writes that mode's
    // name on the button.
    h.mGameMode = 0;
    h.PrevMode();
    EXPECT_EQ(h.mGameMode, 0);
    EXPECT_STREQ(s.Text("ModeButton"), "HIGH SCORE");

    h.RegisterCallbacks();
    GUIManager* gui = GUIManager::Instance();
    // Registering a second time must leave the press bound to the same object and function as the
    // first.
    const GUICallback before = gui->FindPressCallback("LaunchStartH2HScreen");
    h.RegisterCallbacks();
    const GUICallback after = gui->FindPressCallback("LaunchStartH2HScreen");
    EXPECT_EQ(before.mObject, after.mObject);
    EXPECT_EQ(before.mFunction, after.mFunction);
    // The table arrows only raise their requests.
    gui->FindPressCallback("NextTable").CallPress();
    gui->FindPressCallback("PrevTable").CallPress();
    EXPECT_EQ(h.mNextTableRequest, 1);
    EXPECT_EQ(h.mPrevTableRequest, 1);
}

TEST(HeadToHeadScreens, PlayFriendListsTheFriendsAndAPickOutsideSaysSo) {
    Player p(1);
    OnlineConfig_Set(OnlineConfig{});
    // The player's own id is put in the list on purpose: both the text and mFriendIds must leave
    // it out.
    AddFriend(1, "Me");
    AddFriend(2, "Ann");
    AddFriend(3, "Bob");
    InMenu(MENU_TYPE_HEAD_TO_HEAD);
    p.h.LaunchPlayFriendScreen();
    EXPECT_STREQ(gGenericOverlay.title, "Play Against Friend");
    EXPECT_STREQ(gGenericOverlay.mainText, "Ann\nBob\n");
    EXPECT_EQ(gGenericOverlay.centreFlag, 1);
    EXPECT_STREQ(gGenericOverlay.centreLabel, "Invite Friend");
    EXPECT_NE(gGenericOverlay.mainTextLineBar, 0);
    // The ids run parallel to the lines of the text, so a picked line serves as an index: the
    // first line, Ann, is id 2.
    EXPECT_EQ(p.h.mFriendIds, (std::vector<int64_t>{2, 3}));
    EXPECT_EQ(p.h.mState, HEAD2HEAD_STATE_IN_QUEUE);
    EXPECT_EQ(gGameMode, 6);
    // The overlay is not open: the pick is the first line, and without a service no invite is made.
    EXPECT_EQ(p.h.InviteFriend(), 1) << "asked";
    // The 1 returned above means only that the invite was asked. The failure arrives with the
    // finished job, and the state stays in the queue.
    OnlineJobs_Finish();
    EXPECT_EQ(std::string(gGenericOverlay.mainText), Online_FailureText(kOnlineOffline));
    EXPECT_EQ(p.h.mState, HEAD2HEAD_STATE_IN_QUEUE);
}

TEST(HeadToHeadScreens, AnInviteTakesTheFriendOnceAndIsDeclined) {
    REQUIRE_STANDIN(service);
    // A row left by an earlier run could hold an invite and make Ann look taken.
    service->Sql("leaderboards", "DELETE FROM HeadToHead_SDM.SessionActivity");
    Player p(11);
    AddFriend(12, "Ann");
    InMenu(MENU_TYPE_HEAD_TO_HEAD);
    // Ann's game shows its play-friend screen: her row takes invites.
    gUser = 12;
    // gUser is the id the program goes by and the login gives the session the service goes by, so
    // each change of player changes both.
    ASSERT_TRUE(service->LogIn(12));
    p.h.LaunchPlayFriendScreen();
    OnlineJobs_Finish();
    EXPECT_EQ(
        service->Sql("leaderboards",
                     "SELECT CONCAT_WS('/',friendRequest,friendMode) FROM HeadToHead_SDM.SessionActivity "
                     "WHERE userId=12"),
        "0/1");
    gUser = 11;
    ASSERT_TRUE(service->LogIn(11));
    // The same state machine now acts for player 11. Launching again rebuilds the list for that
    // account, so 12, its own id a moment ago, now appears as a friend.
    p.h.LaunchPlayFriendScreen();
    OnlineJobs_Finish();
    ASSERT_EQ(p.h.mFriendIds, (std::vector<int64_t>{12}));
    EXPECT_EQ(p.h.InviteFriend(), 1);
    OnlineJobs_Finish();
    EXPECT_EQ(p.h.mState, HEAD2HEAD_STATE_INVITE_SENT);
    EXPECT_STREQ(gGenericOverlay.title, "Invite Sent");
    // The column holds the id of the player who invites, and 0 while the row is free.
    EXPECT_EQ(service->Sql("leaderboards",
                           "SELECT friendRequest FROM HeadToHead_SDM.SessionActivity WHERE userId=12"),
              "11");
    // A second player's invite does not replace the first.
    Head2HeadFSM other;
    gUser = 13;
    ASSERT_TRUE(service->LogIn(13));
    // Filled by hand because this state machine never opened the play-friend screen; the invite
    // then picks the only entry, 12.
    other.mFriendIds = {12};
    EXPECT_EQ(other.InviteFriend(), 1);
    OnlineJobs_Finish();
    EXPECT_STREQ(gGenericOverlay.mainText, "This friend has already been invited to another game.");
    // Ann declines: her row is free again and her game is back on the play-friend screen.
    gUser = 12;
    ASSERT_TRUE(service->LogIn(12));
    Head2HeadFSM ann;
    // This state machine has run no steps, so Ann's id, kept as text, and the state of a received
    // invite are set by hand before she declines.
    std::snprintf(ann.mOwnUserId, sizeof ann.mOwnUserId, "12");
    ann.mStateAtLastStep = HEAD2HEAD_STATE_INVITE_RECEIVED;
    ann.CancelInvite();
    OnlineJobs_Finish();
    EXPECT_EQ(service->Sql("leaderboards",
                           "SELECT friendRequest FROM HeadToHead_SDM.SessionActivity WHERE userId=12"),
              "0");
    EXPECT_EQ(ann.mState, HEAD2HEAD_STATE_IN_QUEUE);
    EXPECT_STREQ(gGenericOverlay.title, "Play Against Friend");
    // The session outlives Player, whose destructor doesn't end it, so it is dropped here before
    // the next test.
    OnlineSession_Forget();
}

} // namespace online_screens_test

#include "OnlineStandIn.h"

#include "gui/GUIButtonGeneric.h"
#include "gui/GUIGraphic.h"
#include "gui/GUIScreen.h"
#include "gui/GUISelectableList.h"
#include "gui/GUITextLabel.h"
#include "menus/TableTitleOrder.h"
#include "menus/screens/GenericOverlay.h"
#include "menus/screens/TableMenuState.h"
#include "online/Leaderboard.h"
#include "online/LeaderboardsMenu.h"
#include "online/TournamentManager.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace leaderboards_menu_test {

int64_t gUserId = 0;
int64_t UserId() {
    return gUserId;
}

constexpr float kRowHeight = 50.0f;
constexpr float kListTop = 100.0f, kListBottom = 600.0f; // ten rows in view

// The menu's screen as its UI file makes it: the four selectors, the list with its pattern row
// (the name, with the rank and the score as nested labels).
struct Screen {
    Screen() {
        for (const char* name : {"TableButton", "TableLeftButton", "TimeButton", "TypeButton"}) {
            auto* b = new GUIButtonGeneric(&screen);
            b->SetName(name);
            screen.AddChild(b);
        }
        list = new GUISelectableList(100.0f, kListTop, 800.0f, kListBottom - kListTop, 0);
        list->SetName("LeaderboardsList");
        list->SetParent(&screen);
        auto* row = new GUITextLabel("", 400.0f, kRowHeight, 0, list, 300.0f, kListTop);
        row->AttachLabel(new GUITextLabel("", 100.0f, kRowHeight, 0, nullptr, 100.0f, kListTop));
        row->AttachLabel(new GUITextLabel("", 200.0f, kRowHeight, 0, nullptr, 700.0f, kListTop));
        list->mItems.push_back(row);
        list->AddChild(row);
        screen.AddChild(list);
    }
    GUITextLabel* Row(size_t i) { return dynamic_cast<GUITextLabel*>(list->mItems.at(i)); }
    std::string Rank(size_t i) { return Row(i)->mAttachedLabels[0]->GetText(); }
    std::string Score(size_t i) { return Row(i)->mAttachedLabels[1]->GetText(); }
    GUIScreen screen;
    GUISelectableList* list = nullptr;
};

// The application's interface, the player and the menu's start.
struct Menu : InstalledLeaderboard {
    explicit Menu(int64_t user) : InstalledLeaderboard(UserId) {
        gUserId = user;
        SortTablesByTitle();
        gLeaderboardsMenu = LeaderboardsMenuState{};
        gGameMode = 0;
        gCurrentTableId = 11; // Stourvale
        gTableSpecialModes = {};
    }
    ~Menu() {
        Wait();
        gLeaderboardsMenu = LeaderboardsMenuState{};
        gCurrentTableId = 0;
        gTableSpecialModes = {};
    }
    // Frames until the reply is on show (the board's size is read afresh for each request).
    bool Wait() {
        for (int i = 0; i < 20000 && (gLeaderboardsMenu.loading || !lb.IsRequestDone()); ++i) {
            Leaderboard_UpdateFrame();
            LeaderboardsMenu_Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        lb.mLastRefreshTime = -900000;
        return !gLeaderboardsMenu.loading;
    }
    // A selector's request, answered.
    template <typename F> void Do(F action) {
        lb.mLastRefreshTime = -900000;
        action();
        ASSERT_TRUE(Wait());
    }
};

// Players 1 to n on a board of Stourvale, player i with the score 100 x (n + 1 - i), so that
// player i ranks i.
void FillBoard(OnlineStandIn* service, const char* span, int n) {
    std::string rows, users;
    for (int i = 1; i <= n; ++i) {
        char row[128];
        std::snprintf(row, sizeof row, "%s(%d,%d,'2022-01-01 00:00:00','pc',-1)", i == 1 ? "" : ",", i,
                      100 * (n + 1 - i));
        rows += row;
        std::snprintf(row, sizeof row, "%s(%d,'P%d')", i == 1 ? "" : ",", i, i);
        users += row;
    }
    service->Sql("leaderboards",
                 (std::string("INSERT INTO sdm_Stourvale_") + span + "_fwd VALUES " + rows).c_str());
    service->Sql("leaderboards", ("INSERT IGNORE INTO users (userid,name) VALUES " + users).c_str());
}

void OpenOverall(Menu& m, Screen& s) {
    ASSERT_EQ(LeaderboardsMenu_Setup(&s.screen, 0), 1);
    ASSERT_TRUE(m.Wait());
    m.Do(LeaderboardsMenu_ChangeType); // Friends -> Overall
    ASSERT_EQ(gLeaderboardsMenu.type, kLbmOverall);
}

TEST(LeaderboardsMenu, PagesOfAHundredThroughALongBoard) {
    REQUIRE_STANDIN(service);
    service->ClearStourvale();
    FillBoard(service, "all", 250);
    Menu m(7);
    Screen s;
    OpenOverall(m, s);
    EXPECT_STREQ(s.Row(0)->GetText(), "P1");
    EXPECT_EQ(s.Score(0), "25,000");

    const struct {
        int up;
        int answer;
        int firstRank;
        size_t rows;
        int selected; // row index
        bool lastRowAtBottom;
    } cases[] = {
        {0, 1, 101, 100, 0, false}, {0, 1, 201, 50, 0, false}, // 50 rows filled, the other 50 removed
        {0, 0, 201, 50, 0, false},                             // nothing past rank 250
        {1, 1, 101, 100, 99, true}, // back a page: the last row ends at the bottom, selected
        {1, 1, 1, 100, 99, true},   {1, 1, 1, 100, 99, true}, // on the first page nothing happens
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstRank);
        m.Do([&] { EXPECT_EQ(LeaderboardsMenu_ChangePage(c.up), c.answer); });
        EXPECT_EQ(gLeaderboardsMenu.firstRank, c.firstRank);
        ASSERT_EQ(s.list->mItems.size(), c.rows);
        EXPECT_EQ(s.Rank(0), std::to_string(c.firstRank));
        EXPECT_EQ(s.Rank(c.rows - 1), std::to_string(c.firstRank + int(c.rows) - 1));
        EXPECT_EQ(s.list->mSelected, s.list->mItems[size_t(c.selected)]);
        if (c.lastRowAtBottom) {
            EXPECT_FLOAT_EQ(s.list->mItems.back()->mBottom, kListBottom);
            EXPECT_EQ(s.list->mItems.back()->mVisible, 1);
            EXPECT_EQ(s.list->mItems.front()->mVisible, 0);
        }
    }
    // The list's end callback pages as the selection walks past the last row.
    s.list->mEndOfListCallback.CallScroll(0);
    ASSERT_TRUE(m.Wait());
    EXPECT_EQ(gLeaderboardsMenu.firstRank, 101);
}

TEST(LeaderboardsMenu, MyScoreShowsTheOverallPageAroundThePlayer) {
    REQUIRE_STANDIN(service);
    service->ClearStourvale();
    FillBoard(service, "all", 250);
    const struct {
        int64_t user;
        int firstRank;
        size_t rows;
        int selected;
        int pageUpFirst; // the first rank after paging up, and the row of the player then
        int pageUpSelected;
    } cases[] = {
        {3, 1, 100, 2, 1, 2},      // a page up from the first page changes nothing
        {56, 51, 100, 5, 1, 50},   // row 51 ends at the bottom, rank 51 selected
        {250, 245, 6, 5, 145, 99}, // the last page holds ranks 245 to 250
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        Menu m(c.user);
        Screen s;
        OpenOverall(m, s);
        m.Do(LeaderboardsMenu_ChangeType); // Overall -> My Score
        ASSERT_EQ(gLeaderboardsMenu.type, kLbmMyScore);
        EXPECT_EQ(gLeaderboardsMenu.firstRank, c.firstRank);
        ASSERT_EQ(s.list->mItems.size(), c.rows);
        EXPECT_EQ(s.list->mSelected, s.list->mItems[size_t(c.selected)]);
        EXPECT_EQ(s.Row(size_t(c.selected))->GetText(), "P" + std::to_string(c.user));
        m.Do([] { LeaderboardsMenu_ChangePage(1); });
        EXPECT_EQ(gLeaderboardsMenu.firstRank, c.pageUpFirst);
        EXPECT_EQ(s.list->mSelected, s.list->mItems[size_t(c.pageUpSelected)]);
        if (c.user == 56) {
            EXPECT_FLOAT_EQ(s.list->mItems[51]->mBottom, kListBottom);
        }
    }
    // A player with no score: "None", one hidden row, and no paging.
    Menu m(999);
    Screen s;
    OpenOverall(m, s);
    m.Do(LeaderboardsMenu_ChangeType);
    ASSERT_EQ(s.list->mItems.size(), 1u);
    EXPECT_EQ(s.list->mItems[0]->mVisible, 0);
    ASSERT_NE(gLeaderboardsMenu.status, nullptr);
    EXPECT_STREQ(gLeaderboardsMenu.status->GetText(), "None");
    EXPECT_EQ(gLeaderboardsMenu.status->mVisible, 1);
    EXPECT_EQ(LeaderboardsMenu_ChangePage(0), 0);
}

TEST(LeaderboardsMenu, SelectorsChooseTheBoard) {
    REQUIRE_STANDIN(service);
    service->ClearStourvale();
    FillBoard(service, "week", 3);
    Menu m(1);
    Screen s;
    ASSERT_EQ(LeaderboardsMenu_Setup(&s.screen, 0), 1);
    ASSERT_TRUE(m.Wait());
    EXPECT_EQ(LeaderboardsMenu_SelectorTableId(), 11);
    EXPECT_STREQ(gLeaderboardsMenu.typeButton->GetText(), "Friends");
    // Friends: the player's own entry only; no paging.
    EXPECT_EQ(LeaderboardsMenu_ChangePage(0), 0);
    m.Do(LeaderboardsMenu_ChangeType);
    m.Do(LeaderboardsMenu_ChangeTime);
    EXPECT_STREQ(m.lb.mBoardName, "sdm_Stourvale_week");
    ASSERT_EQ(s.list->mItems.size(), 3u);
    EXPECT_EQ(s.Score(0), "300");
    m.Do(LeaderboardsMenu_ChangeTime);
    EXPECT_STREQ(m.lb.mBoardName, "sdm_Stourvale_month");
    EXPECT_STREQ(gLeaderboardsMenu.status->GetText(), "None");

    // The table selector: the entries in title order, each variant board after its plain one,
    // wrapping at both ends.
    int before42 = 0;
    for (int i = 1; i <= 114; ++i)
        if (gSortedTableIds[i] == 42) before42 = i - 1;
    gLeaderboardsMenu.selectorIndex = before42;
    const struct {
        void (*step)();
        int tableId;
        int variant;
    } steps[] = {
        {LeaderboardsMenu_NextTable, 42, 0},
        {LeaderboardsMenu_NextTable, 42, 1},
        {LeaderboardsMenu_NextTable, gSortedTableIds[before42 + 2], 0},
        {LeaderboardsMenu_PrevTable, 42, 1},
        {LeaderboardsMenu_PrevTable, 42, 0},
        {LeaderboardsMenu_PrevTable, gSortedTableIds[before42], 0},
    };
    for (const auto& step : steps) {
        m.Do(step.step);
        EXPECT_EQ(LeaderboardsMenu_SelectorTableId(), step.tableId);
        EXPECT_EQ(gTableSpecialModes.table42[0], step.variant);
        EXPECT_EQ(std::string(m.lb.mBoardName).find("_Assault") != std::string::npos, step.variant == 1)
            << m.lb.mBoardName;
    }
    gLeaderboardsMenu.selectorIndex = 114;
    m.Do(LeaderboardsMenu_NextTable);
    EXPECT_EQ(gLeaderboardsMenu.selectorIndex, 0);
    EXPECT_STREQ(m.lb.mBoardName, "sdm_HOF_month");
    m.Do(LeaderboardsMenu_PrevTable);
    EXPECT_EQ(gLeaderboardsMenu.selectorIndex, 114);

    // In challenge mode the selector walks the 21 challenges; challenge 0 has group 1.
    gGameMode = 5;
    gLeaderboardsMenu.selectorIndex = 20;
    m.Do(LeaderboardsMenu_NextTable);
    EXPECT_EQ(gLeaderboardsMenu.selectorIndex, 0);
    EXPECT_EQ(m.lb.mBoardIndex, 1 * 3 + 2);
    m.Do(LeaderboardsMenu_PrevTable);
    EXPECT_EQ(gLeaderboardsMenu.selectorIndex, 20);
    gGameMode = 0;
}

TEST(LeaderboardsMenu, EntriesByHallOfFameReturningOrABusyInterface) {
    REQUIRE_STANDIN(service);
    service->ClearStourvale();
    FillBoard(service, "all", 2);
    {
        Menu m(1);
        Screen s;
        LeaderboardsMenu_SetHallOfFameStart(1);
        ASSERT_EQ(LeaderboardsMenu_Setup(&s.screen, 0), 1);
        EXPECT_EQ(gLeaderboardsMenu.selectorIndex, 0);
        EXPECT_EQ(gLeaderboardsMenu.hallOfFameStart, 0);
        EXPECT_EQ(gCurrentTableId, 11) << "the current table stays";
        ASSERT_TRUE(m.Wait());
        EXPECT_STREQ(m.lb.mBoardName, "sdm_HOF_all");
    }
    Menu m(1);
    {
        Screen s;
        OpenOverall(m, s);
        ASSERT_EQ(s.list->mItems.size(), 2u);
    }
    // Back into the menu: the board and the reply held are shown again, without a request.
    Screen again;
    ASSERT_EQ(LeaderboardsMenu_Setup(&again.screen, 1), 1);
    EXPECT_EQ(gLeaderboardsMenu.loading, 0);
    ASSERT_EQ(again.list->mItems.size(), 2u);
    EXPECT_STREQ(again.Row(1)->GetText(), "P2");

    // A new entry while the interface runs another request waits for it, loading, and then asks.
    static std::atomic<bool> hold;
    hold = true; // held afresh each time the test runs
    ASSERT_TRUE(m.lb.QueueTask([] {
        while (hold) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }));
    Screen busy;
    ASSERT_EQ(LeaderboardsMenu_Setup(&busy.screen, 0), 1);
    EXPECT_EQ(gLeaderboardsMenu.loading, 1);
    EXPECT_EQ(gLeaderboardsMenu.queued, 0);
    EXPECT_EQ(busy.list->mVisible, 0);
    LeaderboardsMenu_Update();
    EXPECT_EQ(gLeaderboardsMenu.queued, 0) << "still busy";
    hold = false;
    ASSERT_TRUE(m.Wait());
    EXPECT_EQ(busy.list->mVisible, 1);
    EXPECT_EQ(busy.list->mItems.size(), 1u) << "the friends list: the player's own entry";
}

TEST(LeaderboardsMenu, WithoutAServiceThePlayerIsTold) {
    const OnlineConfig saved = OnlineConfig_Get();
    OnlineConfig_Set(OnlineConfig{});
    for (const int64_t user : {1, 0}) {
        Menu m(user);
        Screen s;
        gGenericOverlay.mainText[0] = '\0';
        EXPECT_EQ(LeaderboardsMenu_Setup(&s.screen, 0), 0);
        EXPECT_EQ(std::string(gGenericOverlay.mainText), Online_FailureText(kOnlineOffline));
        EXPECT_EQ(gLeaderboardsMenu.loading, 0);
    }
    OnlineConfig_Set(saved);

    // A service that fails the request: the network error, not an empty board.
    REQUIRE_STANDIN(service);
    Menu m(1);
    Screen s;
    ASSERT_TRUE(service->SetFault("error"));
    gGenericOverlay.mainText[0] = '\0';
    ASSERT_EQ(LeaderboardsMenu_Setup(&s.screen, 0), 1);
    ASSERT_TRUE(m.Wait());
    service->SetFault("none");
    EXPECT_EQ(std::string(gGenericOverlay.mainText), Online_FailureText(kOnlineServiceFailed));
    EXPECT_EQ(s.list->mVisible, 0);
}

// A service that never answers: the menu shows it is loading, and after the time limit (and not
// much later) says the service did not answer; the request is abandoned.
TEST(LeaderboardsMenu, ASilentServiceIsToldAfterTheTimeLimit) {
    const OnlineConfig saved = OnlineConfig_Get();
    SilentService silent;
    OnlineConfig_Set(silent.Config(0.5));
    {
        Menu m(1);
        Screen s;
        gGenericOverlay.mainText[0] = '\0';
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(LeaderboardsMenu_Setup(&s.screen, 0), 1);
        EXPECT_EQ(gLeaderboardsMenu.loading, 1);
        while (gLeaderboardsMenu.loading && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
            Leaderboard_UpdateFrame();
            LeaderboardsMenu_Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const double after = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(gLeaderboardsMenu.loading, 0);
        EXPECT_LT(after, 1.5);
        EXPECT_EQ(std::string(gGenericOverlay.mainText), Online_FailureText(kOnlineNoAnswer));
        EXPECT_EQ(s.list->mVisible, 0);
    }
    OnlineConfig_Set(saved);
}

// The overall standings of a tournament: points as the service writes them, the promotion icon at
// the top tenth (and rank 1), the relegation icon at the bottom tenth (and the last but one).
TEST(LeaderboardsMenu, TournamentStandingsMarkPromotionAndRelegation) {
    REQUIRE_STANDIN(service);
    const struct {
        int entries;
        std::vector<int> promoted, relegated;
    } cases[] = {
        {20, {1, 2}, {18, 19, 20}},
        {3, {1}, {2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        service->Sql("Tournaments", "DELETE FROM TournamentOverallStandings");
        for (int i = 1; i <= c.entries; ++i) {
            char statement[256];
            std::snprintf(
                statement, sizeof statement,
                "INSERT INTO TournamentOverallStandings (tournamentId,userId,userName,totalPoints,rank) "
                "VALUES (77,%d,'T%d',%d.5,%d)",
                i, i, 1000 - i, i);
            service->Sql("Tournaments", statement);
        }
        Menu m(1);
        TournamentManager* t = TournamentManager::GetInstance();
        t->mInTournamentGame = 1;
        t->mStandingsView = 4;
        t->mTournamentId = 77;
        t->mTier = 2;
        t->mTopTier = 5;
        Screen s;
        ASSERT_EQ(LeaderboardsMenu_Setup(&s.screen, 0), 1);
        ASSERT_TRUE(m.Wait());
        EXPECT_EQ(gLeaderboardsMenu.type, kLbmOverall);
        EXPECT_EQ(gLeaderboardsMenu.typeButton->mVisible, 0);
        ASSERT_EQ(s.list->mItems.size(), size_t(c.entries));
        EXPECT_STREQ(s.Row(0)->GetText(), "T1");
        EXPECT_EQ(s.Score(0), "999.50");
        for (int r = 1; r <= c.entries; ++r) {
            SCOPED_TRACE(r);
            GUITextLabel* score = s.Row(size_t(r - 1))->mAttachedLabels[1];
            const bool promoted = std::count(c.promoted.begin(), c.promoted.end(), r) > 0;
            const bool relegated = std::count(c.relegated.begin(), c.relegated.end(), r) > 0;
            EXPECT_EQ(score->mShowGraphic, promoted || relegated ? 1 : 0);
            if (promoted || relegated) {
                EXPECT_EQ(score->mAttachedGraphic->GetRSID(), RSID(relegated ? 0x2102 : 0x2104));
            }
        }
        EXPECT_EQ(t->mDatabaseOpen, 0) << "the tournament database is let go after the fill";
        t->Reset();
    }
}

class PlayedTable : public CPBTable {
public:
    PlayedTable() : CPBTable(11) {}
};

// A finished game's score goes to the table's boards and is read back through the menu.
TEST(LeaderboardsMenu, AFinishedGameShowsOnTheTablesBoard) {
    REQUIRE_STANDIN(service);
    service->ClearStourvale();
    FillBoard(service, "all", 3);
    Menu m(1001);
    service->Sql("leaderboards", "INSERT INTO users (userid,name) VALUES (1001,'Pat')");
    ASSERT_TRUE(service->LogIn(1001));
    PlayedTable table;
    gCurrentTable = &table;
    gNumPlayers = 1;
    CPBPlayerInfo::Instance()->ResetPlayer(0);
    CPBPlayerInfo::Instance()->Record(0).score = 250;
    ASSERT_EQ(Leaderboard_PostTableScore(), 1);
    for (int frame = 0; frame < 20000 && LeaderboardPostState != 0; ++frame) {
        Leaderboard_UpdateFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    gCurrentTable = nullptr;
    CPBPlayerInfo::Instance()->ResetPlayer(0);
    Screen s;
    OpenOverall(m, s);
    ASSERT_EQ(s.list->mItems.size(), 4u);
    EXPECT_STREQ(s.Row(1)->GetText(), "Pat");
    EXPECT_EQ(s.Rank(1), "2");
    EXPECT_EQ(s.Score(1), "250");
}

} // namespace leaderboards_menu_test

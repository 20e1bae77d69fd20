#include "OnlineStandIn.h"

#include "gui/GUIManager.h"
#include "gui/GUIScreen.h"
#include "gui/GUITextLabel.h"
#include "online/KeptScores.h"
#include "online/OnlineServices.h"
#include "online/Leaderboard.h"
#include "online/OnlineSession.h"
#include "online/WebClient.h"
#include "platform/SaveFiles.h"
#include "online/RemoteSql.h"
#include "online/TournamentManager.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableIdRules.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <vector>
#include <string>
#include <thread>

namespace leaderboard_test {

int64_t gUserId = 1001;
int64_t TestUserId() {
    return gUserId;
}

// The application's interface as the program sets it up.
struct Board : InstalledLeaderboard {
    Board() : InstalledLeaderboard(TestUserId) { gUserId = 1001; }
    // Until the request is done and the worker takes the next one (it says done a moment before).
    bool Wait() {
        for (int i = 0; i < 20000 && !(lb.IsRequestDone() && lb.mWorkerState != IAsyncTask::kWorkerRunning);
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return lb.IsRequestDone();
    }
};

// Posts a score for the current user on table 11's boards through the interface.
void Post(Board& b, int64_t score) {
    const int board = CLumenorLeaderboardInterface::GetLeaderboardId(11, 0);
    b.lb.SetTableLeaderboards(board, board + 1, board + 2);
    const int64_t scores[8] = {score};
    b.lb.UpdateBestScores(scores);
    ASSERT_TRUE(b.lb.SubmitScore());
    ASSERT_TRUE(b.Wait());
}

class ScoredTable : public CPBTable {
public:
    ScoredTable() : CPBTable(11) {}
};

TEST(Leaderboard, BoardNumbersAndNames) {
    Board b;
    EXPECT_EQ(CLumenorLeaderboardInterface::GetLeaderboardId(11, 2), 68);
    EXPECT_EQ(CLumenorLeaderboardInterface::GetLeaderboardId(999, 2), 2);
    b.lb.SelectLeaderboard(0);
    EXPECT_STREQ(b.lb.mBoardName, "sdm_HOF_all");
    b.lb.SelectLeaderboard(365);
    EXPECT_STREQ(b.lb.mBoardName, "sdm_Kelvarn_month");
    b.lb.SelectLeaderboard(366); // out of range: unchanged
    EXPECT_EQ(b.lb.mBoardIndex, 365);
    const int velmour = CLumenorLeaderboardInterface::GetLeaderboardId(58, 0);
    gTable58GoldMode = 1;
    b.lb.SelectLeaderboard(velmour);
    EXPECT_STREQ(b.lb.mBoardName, "sdm_Velmour_Gold_all");
    gTable58GoldMode = 0;
    b.lb.SelectLeaderboard(velmour);
    EXPECT_STREQ(b.lb.mBoardName, "sdm_Velmour_all");
}

TEST(Leaderboard, BestScoresOnlyRiseAndStayOnTheirBoards) {
    Board b;
    b.lb.SetTableLeaderboards(66, 67, 68);
    const int64_t first[8] = {500, -7, 20};
    b.lb.UpdateBestScores(first);
    const int64_t lower[8] = {100};
    b.lb.UpdateBestScores(lower);
    EXPECT_EQ(b.lb.mBestScores[66], 500);
    EXPECT_EQ(b.lb.mBestScores[68], 500);
    EXPECT_EQ(b.lb.mBestScores[65], 0);
    EXPECT_EQ(b.lb.mBestScores[69], 0);
}

std::atomic<bool> gHold{false};
std::atomic<int> gHeldRuns{0};
void HeldTask() {
    ++gHeldRuns;
    while (gHold) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(Leaderboard, ARequestWhileOneRunsIsRefusedAndLeavesItAlone) {
    Board b;
    gHold = true;
    gHeldRuns = 0;
    ASSERT_TRUE(b.lb.QueueTask(HeldTask));
    EXPECT_FALSE(b.lb.RequestScorePage(1, 10, 0));
    EXPECT_FALSE(b.lb.QueueTask(HeldTask));
    EXPECT_EQ(b.lb.mRequest, kLbQueuedTask);
    gHold = false;
    ASSERT_TRUE(b.Wait());
    EXPECT_EQ(gHeldRuns, 1);
    // A page of 500 rows is asked as 150.
    for (int i = 0; i < 1000 && b.lb.mWorkerState != IAsyncTask::kWorkerWaiting; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(b.lb.RequestScorePage(1, 500, 0));
    EXPECT_EQ(b.lb.mArg1, 150);
    b.Wait();
}

TEST(Leaderboard, PostsKeepTheBestScoreAndRankTiesByTime) {
    REQUIRE_STANDIN(service);
    service->ClearStourvale();
    Board b;
    ASSERT_TRUE(service->LogIn(1001));
    Post(b, 5000);
    EXPECT_EQ(b.lb.mRequestFailed, 0);
    EXPECT_EQ(service->Sql("leaderboards", "SELECT hiscore FROM sdm_Stourvale_all_fwd WHERE userid=1001"),
              "5000");
    EXPECT_EQ(service->Sql("leaderboards", "SELECT count(*) FROM sdm_Stourvale_month_fwd"), "1");
    EXPECT_EQ(b.lb.mBestScores[66], 0) << "the posted scores stay waiting";

    // A lower score changes nothing: score, platform and time stay.
    service->Sql("leaderboards",
                 "UPDATE sdm_Stourvale_all_fwd SET platform='ps', time='2020-01-01 00:00:00'");
    b.lb.mPlatform = "pc";
    Post(b, 10);
    EXPECT_EQ(service->Sql("leaderboards",
                           "SELECT concat(hiscore,' ',platform,' ',time) FROM sdm_Stourvale_all_fwd"),
              "5000 ps 2020-01-01 00:00:00");

    // A second player with the same score, posted later, ranks second; alone, the first ranked 1.
    gUserId = 1002;
    ASSERT_TRUE(service->LogIn(1002));
    Post(b, 5000);
    service->Sql("leaderboards",
                 "UPDATE sdm_Stourvale_all_fwd SET time='2021-01-01 00:00:00' WHERE userid=1002");
    ASSERT_TRUE(b.lb.RequestScoresAroundPlayer(66));
    ASSERT_TRUE(b.Wait());
    EXPECT_EQ(b.lb.mPlayerRank, 2);
    EXPECT_EQ(b.lb.mBoardSize, 1);
    gUserId = 1001;
    LeaderboardFriendCount = 0;
    ASSERT_TRUE(b.lb.RequestScoresAroundPlayer(66));
    ASSERT_TRUE(b.Wait());
    EXPECT_EQ(b.lb.mPlayerRank, 1);

    // A player missing from the board: rank 0 and no entries.
    gUserId = 4242;
    LeaderboardFriendCount = 0;
    ASSERT_TRUE(b.lb.RequestScoresAroundPlayer(66));
    ASSERT_TRUE(b.Wait());
    EXPECT_EQ(b.lb.mPlayerRank, 0);
    EXPECT_EQ(b.lb.mBoardSize, 0);
}

TEST(Leaderboard, PagesComeInScoreOrderWithNames) {
    REQUIRE_STANDIN(service);
    service->ClearStourvale();
    for (int i = 1; i <= 12; ++i) {
        char statement[256];
        std::snprintf(statement, sizeof statement,
                      "INSERT INTO sdm_Stourvale_all_fwd VALUES (%d, %d, '2022-01-01 00:00:00', 'pc', -1)",
                      2000 + i, i * 100);
        service->Sql("leaderboards", statement);
        if (i != 12) {
            std::snprintf(statement, sizeof statement, "INSERT INTO users (userid, name) VALUES (%d, 'P%d')",
                          2000 + i, i);
            service->Sql("leaderboards", statement);
        }
    }
    service->Sql("leaderboards", "UPDATE users SET name='O''Brien, \"Jr\"' WHERE userid=2011");
    Board b;
    gUserId = 2005;
    ASSERT_TRUE(b.lb.RequestScorePage(1, 10, 66));
    ASSERT_TRUE(b.Wait());
    EXPECT_EQ(b.lb.mRequestFailed, 0);
    EXPECT_EQ(b.lb.mPageCount, 10);
    EXPECT_EQ(b.lb.mBoardSize, 12);
    EXPECT_EQ(b.lb.mPlayerRank, 8);
    const char* name = nullptr;
    const char* score = nullptr;
    const char* platform = nullptr;
    ASSERT_TRUE(b.lb.GetEntryText(0, &name, &score, &platform));
    EXPECT_STREQ(name, "---") << "user 2012 has no account row";
    EXPECT_STREQ(score, "1200");
    EXPECT_STREQ(platform, "pc");
    ASSERT_TRUE(b.lb.GetEntryText(1, &name, &score, &platform));
    EXPECT_STREQ(name, "O'Brien, \"Jr\"");
    EXPECT_FALSE(b.lb.GetEntryText(10, &name, &score, &platform));

    // The second page holds the last two.
    ASSERT_TRUE(b.lb.RequestScorePage(11, 20, 66));
    ASSERT_TRUE(b.Wait());
    EXPECT_EQ(b.lb.mPageCount, 2);
    int64_t value = 0;
    ASSERT_TRUE(b.lb.GetEntryEx(1, &name, &value, &platform));
    EXPECT_STREQ(name, "P1");
    EXPECT_EQ(value, 100);
}

TEST(Leaderboard, FriendScoresRankThePlayerAmongFriends) {
    REQUIRE_STANDIN(service);
    service->ClearStourvale();
    service->Sql("leaderboards", "INSERT INTO sdm_Stourvale_all_fwd VALUES (3001, 700, NOW(), 'pc', -1), "
                                 "(3002, 900, NOW(), 'pc', -1), (3003, 50, NOW(), 'pc', -1)");
    Board b;
    gUserId = 3001;
    LeaderboardFriends[0] = {3002, "Two", 0};
    LeaderboardFriends[1] = {3001, "Me", 0};
    LeaderboardFriends[2] = {3999, "Nobody", 0};
    LeaderboardFriendCount = 3;
    ASSERT_TRUE(b.lb.RequestFriendScores(66, 1));
    ASSERT_TRUE(b.Wait());
    EXPECT_EQ(b.lb.mBoardSize, 2);
    EXPECT_EQ(b.lb.mPlayerRank, 2);
    const char* name = nullptr;
    int64_t score = 0;
    ASSERT_TRUE(b.lb.GetEntry(0, &name, &score));
    EXPECT_STREQ(name, "Two");
    EXPECT_EQ(score, 900);
}

TEST(Leaderboard, AGameScoreIsPostedOverThreeFrames) {
    REQUIRE_STANDIN(service);
    service->ClearStourvale();
    Board b;
    ASSERT_TRUE(service->LogIn(1001));
    ScoredTable table;
    gCurrentTable = &table;
    gCurrentTableId = 11;
    gNumPlayers = 2;
    CPBPlayerInfo::Instance()->ResetPlayer(0);
    CPBPlayerInfo::Instance()->ResetPlayer(1);
    // All scores 0: nothing to post.
    EXPECT_EQ(Leaderboard_PostTableScore(), 0);
    EXPECT_EQ(LeaderboardPostState, 0);

    CPBPlayerInfo::Instance()->Record(1).score = 123456;
    EXPECT_EQ(Leaderboard_PostTableScore(), 1);
    EXPECT_EQ(LeaderboardPostState, 1);
    EXPECT_EQ(Leaderboard_UpdateFrame(), 1); // open
    EXPECT_EQ(LeaderboardPostState, 2);
    // A second game ending while the post runs starts it again with the raised best score.
    CPBPlayerInfo::Instance()->Record(0).score = 200000;
    EXPECT_EQ(Leaderboard_PostTableScore(), 1);
    EXPECT_EQ(LeaderboardPostState, 1);
    for (int frame = 0; frame < 20000 && LeaderboardPostState != 0; ++frame) {
        Leaderboard_UpdateFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(LeaderboardPostState, 0);
    EXPECT_EQ(service->Sql("leaderboards", "SELECT hiscore FROM sdm_Stourvale_week_fwd WHERE userid=1001"),
              "200000");

    // A page request through the menus' entry ends with the reply flag.
    EXPECT_EQ(LeaderboardRequestOpen(0, 11, 1, 10, 0, 0, 0), 1);
    for (int frame = 0; frame < 20000 && !LeaderboardReplyReady; ++frame) {
        Leaderboard_UpdateFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(LeaderboardReplyReady, 1);
    EXPECT_EQ(b.lb.mPageCount, 1);
    gCurrentTable = nullptr;
    gCurrentTableId = 0;
    gNumPlayers = 1;
    CPBPlayerInfo::Instance()->ResetPlayer(0);
    CPBPlayerInfo::Instance()->ResetPlayer(1);
}

TEST(Leaderboard, WithoutAServiceTheFrontEndHearsNoConnection) {
    OnlineConfig_Set(OnlineConfig{});
    Board b;
    EXPECT_EQ(b.lb.IsOnline(), 0);
    char out[64] = "x";
    EXPECT_EQ(b.lb.SelectFirstField("SELECT 1", out, sizeof out), IMenuLeaderboard::kNoConnection);
    EXPECT_STREQ(out, "");
    // The score post waits, offline, without a request.
    LeaderboardPostState = 1;
    EXPECT_EQ(Leaderboard_UpdateFrame(), 0);
    EXPECT_EQ(LeaderboardPostState, 1);
}

// A score the service does not take (it is away) is kept in the save folder, not dropped, and
// the game-over screens say so; once the service answers again the kept score is posted by the
// account that played it, and the file goes. Another account's kept score waits for its owner.
TEST(Leaderboard, AScoreTheServiceDidNotTakeIsKeptAndPostedLater) {
    REQUIRE_STANDIN(service);
    service->ClearStourvale();
    KeptScores_Write({});
    Board b;
    b.lb.mOnScoreKept = KeptScores_Keep;
    ASSERT_TRUE(service->AddAccount(1001, "Pat", "pat@x.org", "pat's password"));
    ASSERT_TRUE(service->LogIn(1001));
    OnlineConfig away = service->Config();
    away.serviceAddress = "https://127.0.0.1:1";
    OnlineConfig_Set(away);
    ScorePost_SetOutcome(kScorePostPending);
    Post(b, 4321);
    EXPECT_EQ(ScorePost_Outcome(), kScorePostKept);
    EXPECT_NE(std::string(ScorePost_Text(kScorePostKept)).find("kept"), std::string::npos);
    std::vector<KeptScore> kept = KeptScores_Read();
    ASSERT_EQ(kept.size(), 3u) << "the table's three boards";
    EXPECT_EQ(kept[0].userId, 1001);
    EXPECT_EQ(kept[0].board, "sdm_Stourvale_all");
    EXPECT_EQ(kept[0].score, 4321);
    EXPECT_TRUE(KeptScores_Any());
    // Another account's score, and a damaged line, in the same file.
    kept.push_back({2002, "sdm_Stourvale_all", 999});
    ASSERT_EQ(KeptScores_Write(kept), 1);
    {
        char folder[1024];
        std::FILE* f = std::fopen(
            (std::string(GetSaveDirectory(folder, sizeof folder)) + "OnlineScores.txt").c_str(), "ab");
        ASSERT_NE(f, nullptr);
        std::fputs("1001 sdm_x;DROP 5\n", f);
        std::fclose(f);
    }

    // The service answers again.
    OnlineConfig_Set(service->Config());
    {
        OnlineLock lock(Online_ServiceMutex());
        EXPECT_EQ(KeptScores_PostAll(b.lb), 3);
    }
    EXPECT_EQ(service->Sql("leaderboards", "SELECT hiscore FROM sdm_Stourvale_all_fwd WHERE userid=1001"),
              "4321");
    kept = KeptScores_Read();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].userId, 2002);
    // A score the service takes says so.
    ScorePost_SetOutcome(kScorePostPending);
    b.lb.mOnScorePosted = [] { ScorePost_SetOutcome(kScorePostPosted); };
    Post(b, 5000);
    EXPECT_EQ(ScorePost_Outcome(), kScorePostPosted);
    KeptScores_Write({});
    EXPECT_FALSE(KeptScores_Any());
    ScorePost_SetOutcome(kScorePostNone);
}

// The program ends a moment after a game ended (or while its score waits for initials): the best
// scores no post has taken are kept to be posted later, for the account that played them, as a
// post that failed keeps them; without an account nothing is kept, and a score a post took is not
// kept again.
TEST(Leaderboard, AScoreNoPostTookIsKeptWhenTheProgramEnds) {
    KeptScores_Write({});
    Board b;
    b.lb.mOnScoreKept = KeptScores_Keep;
    const int board = CLumenorLeaderboardInterface::GetLeaderboardId(11, 0);
    b.lb.SetTableLeaderboards(board, board + 1, board + 2);
    const int64_t scores[8] = {2468};
    gUserId = 0;
    b.lb.UpdateBestScores(scores);
    EXPECT_EQ(b.lb.KeepUnpostedScores(), 0) << "no account played it";
    gUserId = 1001;
    EXPECT_EQ(b.lb.KeepUnpostedScores(), 3);
    std::vector<KeptScore> kept = KeptScores_Read();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].userId, 1001);
    EXPECT_EQ(kept[0].board, "sdm_Stourvale_all");
    EXPECT_EQ(kept[0].score, 2468);
    EXPECT_EQ(b.lb.KeepUnpostedScores(), 0) << "kept twice";
    KeptScores_Write({});
    ScorePost_SetOutcome(kScorePostNone);
}

// The game-over screens speak of the game just played: while the next game is played its line is
// empty (never the last game's "on the leaderboards"), and once it ends with the service stopped
// its initials screen says the score is kept, and why. A post of an earlier game that ends late says
// nothing of the later one.
TEST(Leaderboard, EachGamesScreensSpeakOfItsOwnScore) {
    REQUIRE_STANDIN(service);
    service->ClearStourvale();
    KeptScores_Write({});
    Board b;
    b.lb.mOnScoreKept = KeptScores_Keep;
    b.lb.mOnScorePosted = [] { ScorePost_SetOutcome(kScorePostPosted); };
    ASSERT_TRUE(service->AddAccount(1001, "Pat", "pat@x.org", "pat's password"));
    ASSERT_TRUE(service->LogIn(1001));
    auto* screen = new GUIScreen();
    auto* line = new GUITextLabel();
    line->SetName("ScorePostNotice");
    screen->AddChild(line);
    GUIManager::Instance()->PushUI(screen);
    ScoredTable table;
    gCurrentTable = &table;
    gCurrentTableId = 11;
    gNumPlayers = 1;
    auto shown = [line] { return std::string(line->GetText()); };
    // A game's start, and its end as the table core reports it to the online services.
    auto start = [] {
        gGameStarted = 1;
        Online_UpdateFrame();
    };
    auto end = [&](int64_t score) {
        CPBPlayerInfo::Instance()->Record(0).score = uint64_t(score);
        gGameStarted = 0;
        const bool posting = Leaderboard_PostTableScore() && Leaderboard_UserId() != 0;
        ScorePost_SetOutcome(posting ? kScorePostPending : kScorePostNone);
        for (int frame = 0; frame < 20000 && (LeaderboardPostState != 0 || !b.lb.IsRequestDone()); ++frame) {
            Online_UpdateFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Online_UpdateFrame();
    };
    start();
    end(1000);
    EXPECT_EQ(shown(), ScorePost_Text(kScorePostPosted));

    // The service stops; the second game is played: its screens do not speak of the first's score.
    OnlineConfig away = service->Config();
    away.serviceAddress = "https://127.0.0.1:1";
    OnlineConfig_Set(away);
    start();
    EXPECT_EQ(shown(), "") << "the first game's outcome on the second game's screens";
    end(2000);
    EXPECT_EQ(shown(), ScorePost_Text(kScorePostKept, kOnlineConnectionRefused));

    // A game that ends without a post leaves no line of another game.
    start();
    CPBPlayerInfo::Instance()->Record(0).score = 0;
    gGameStarted = 0;
    ScorePost_SetOutcome(Leaderboard_PostTableScore() ? kScorePostPending : kScorePostNone);
    Online_UpdateFrame();
    EXPECT_EQ(shown(), "");

    // A post of an earlier game that answers after the next game began says nothing of it.
    const int earlier = ScorePost_BeginGame();
    ScorePost_SetOutcome(kScorePostPending);
    ScorePost_BeginGame();
    std::thread([earlier] {
        ScorePostingGame posting(earlier);
        ScorePost_SetOutcome(kScorePostPosted);
    }).join();
    EXPECT_EQ(ScorePost_Outcome(), kScorePostNone);

    OnlineConfig_Set(service->Config());
    KeptScores_Write({});
    ScorePost_SetOutcome(kScorePostNone);
    GUIManager::Instance()->RemoveAllUIs();
    GUIManager::Shutdown();
    gCurrentTable = nullptr;
    gCurrentTableId = 0;
    gNumPlayers = 1;
    CPBPlayerInfo::Instance()->ResetPlayer(0);
}

} // namespace leaderboard_test

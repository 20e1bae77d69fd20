#include "OnlineStandIn.h"

#include "menus/screens/GenericOverlay.h"
#include "objects/PBObjectGlobals.h"
#include "online/Head2Head.h"
#include "online/Leaderboard.h"
#include "table/TableGlobals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace head2head_test {

// Both players' games run in this process: the account id is whichever game acts.
std::atomic<int64_t> gUser{0};
int64_t User() {
    return gUser;
}
uint64_t gScoreA = 0, gScoreB = 0;

struct Players {
    Players() : saved(OnlineConfig_Get()) {
        Leaderboard_SetUserIdSource(User);
        lb.InitBoardTable();
        lb.mPlatform = "pc";
        lb.mGameKey = "sdm";
        Leaderboard_SetInstance(&lb);
        a.mOwnScoreSource = [] { return gScoreA; };
        b.mOwnScoreSource = [] { return gScoreB; };
        gCurrentTableId = 12;
    }
    ~Players() {
        a.JoinPost();
        b.JoinPost();
        Leaderboard_SetInstance(nullptr);
        Leaderboard_SetUserIdSource(nullptr);
        OnlineConfig_Set(saved);
        gCurrentTableId = 0;
        gPhysicsFreeze = 0;
    }
    static void Open(Head2HeadFSM& fsm) {
        fsm.mSocket = new UDPSocket();
        ASSERT_TRUE(fsm.mSocket->Bind(0));
    }
    OnlineConfig saved;
    CLumenorLeaderboardInterface lb;
    Head2HeadFSM a, b;
};

bool WaitFor(Head2HeadFSM& fsm, uint64_t score) {
    for (int i = 0; i < 2000 && fsm.mOpponentScore != score; ++i) {
        fsm.PollOpponent();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return fsm.mOpponentScore == score;
}

TEST(HeadToHead, TwoPlayersFromMatchToResultWithRatingsBesideABoardPost) {
    REQUIRE_STANDIN(service);
    OnlineConfig config = service->Config();
    config.headToHeadAddress = "127.0.0.1";
    OnlineConfig_Set(config);
    for (const char* table : {"SearchQueue", "users", "GameEntries"})
        service->Sql("leaderboards", (std::string("DELETE FROM HeadToHead_SDM.") + table).c_str());
    service->Sql("leaderboards", "DELETE FROM users");
    service->Sql("leaderboards", "DELETE FROM sdm_Stourvale_all_fwd");
    service->Sql("leaderboards", "INSERT INTO users (userid,name) VALUES (301,'Ann'),(302,'O''Neil')");

    Players p;
    Players::Open(p.a);
    Players::Open(p.b);
    gUser = 301;
    ASSERT_TRUE(p.a.EnterQueue());
    EXPECT_FALSE(p.a.PollMatch()); // alone in the queue
    gUser = 302;
    ASSERT_TRUE(p.b.EnterQueue());
    EXPECT_FALSE(p.b.PollMatch()); // the higher id waits to be claimed
    gUser = 301;
    ASSERT_TRUE(p.a.PollMatch());
    gUser = 302;
    ASSERT_TRUE(p.b.PollMatch());
    EXPECT_EQ(p.a.mRole, 1);
    EXPECT_EQ(p.b.mRole, 2);
    EXPECT_EQ(p.a.mOpponentUserId, 302);
    EXPECT_EQ(p.b.mOpponentUserId, 301);
    EXPECT_STREQ(p.a.mOpponentName, "O'Neil");
    EXPECT_STREQ(p.b.mOpponentName, "Ann");
    EXPECT_EQ(p.a.mStateAtLastStep, HEAD2HEAD_STATE_SEND_RECEIVE_SCORE);
    EXPECT_EQ(p.b.mSocket->Peer(), p.a.mSocket->mLocalAddress);

    // Scores cross over the sockets; a third sender's score is not taken.
    HostUdpSocket stranger;
    ASSERT_TRUE(stranger.Bind(0x7F000001u, 0));
    const char fake[] = "\0\x10"
                        "0,9,score,999999";
    ASSERT_TRUE(stranger.SendTo(p.b.mSocket->mLocalAddress, fake, sizeof fake - 1));
    gScoreA = 5000;
    gScoreB = 3000;
    ASSERT_TRUE(p.a.SendScore(gScoreA));
    ASSERT_TRUE(p.b.SendScore(gScoreB));
    ASSERT_TRUE(WaitFor(p.b, 5000));
    ASSERT_TRUE(WaitFor(p.a, 3000));

    // The first game ends while the leaderboard worker posts a score of its own.
    const int board = CLumenorLeaderboardInterface::GetLeaderboardId(11, 0);
    p.lb.SetTableLeaderboards(board, board + 1, board + 2);
    const int64_t best[8] = {777};
    p.lb.UpdateBestScores(best);
    gUser = 301;
    ASSERT_TRUE(p.lb.SubmitScore());
    p.a.LaunchEndOfH2HScreen(gScoreA);
    p.a.JoinPost();
    for (int i = 0; i < 20000 && !p.lb.IsRequestDone(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(p.lb.IsRequestDone());
    EXPECT_EQ(service->Sql("leaderboards", "SELECT hiscore FROM sdm_Stourvale_all_fwd WHERE userid=301"),
              "777");
    EXPECT_STREQ(gGenericOverlay.mainText,
                 "Your game has ended and your score is 5,000.  Your opponent's score is 3,000.");

    gUser = 302;
    for (int i = 0; i < 2000 && !p.b.mOpponentFinished; ++i) {
        p.b.PollOpponent();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(p.b.mOpponentFinished, 1);
    EXPECT_EQ(p.b.mOpponentScore, 5000u);
    p.b.LaunchEndOfH2HScreen(gScoreB);
    p.b.JoinPost();

    // Each game wrote its own player's record: the winner's tokens rose by twice table 12's stake.
    EXPECT_EQ(service->Sql("leaderboards",
                           "SELECT CONCAT_WS('/',wins,losses,numGames,tokens) FROM HeadToHead_SDM.users "
                           "WHERE userid=301"),
              "1/0/1/3000");
    EXPECT_EQ(service->Sql("leaderboards",
                           "SELECT CONCAT_WS('/',wins,losses,numGames,tokens) FROM HeadToHead_SDM.users "
                           "WHERE userid=302"),
              "0/1/1/1000");
    EXPECT_GT(
        std::stoi(service->Sql("leaderboards", "SELECT rating FROM HeadToHead_SDM.users WHERE userid=301")),
        1000);
    EXPECT_LT(
        std::stoi(service->Sql("leaderboards", "SELECT rating FROM HeadToHead_SDM.users WHERE userid=302")),
        1000);
    EXPECT_EQ(service->Sql("leaderboards",
                           "SELECT CONCAT_WS('/',userName1,score1,score2,userName2,status) FROM "
                           "HeadToHead_SDM.GameEntries"),
              "Ann/5000/3000/O'Neil/scoreUpdate");
    EXPECT_EQ(p.a.mResults.front(), "O'Neil,WON");
    EXPECT_EQ(p.b.mResults.front(), "Ann,LOST");
}

TEST(HeadToHead, OfflineEndsOfGamesKeepTenResultsAndDrawsCountAsWon) {
    Players p;
    OnlineConfig_Set(OnlineConfig{}); // no service: every post fails at once, the game goes on
    gUser = 301;
    std::snprintf(p.a.mOpponentName, sizeof p.a.mOpponentName, "Rival");
    for (int i = 0; i < 11; ++i) {
        gScoreA = uint64_t(i);
        p.a.mOpponentScore = 5;
        p.a.LaunchEndOfH2HScreen(gScoreA);
    }
    ASSERT_EQ(p.a.mResults.size(), 10u);
    EXPECT_EQ(p.a.mResults.front(), "Rival,WON"); // 10 against 5
    EXPECT_EQ(p.a.mResults[5], "Rival,WON");      // 5 against 5
    EXPECT_EQ(p.a.mResults.back(), "Rival,LOST"); // 1 against 5; 0 against 5 was dropped
    // A draw changes neither wins nor losses and posts no tokens.
    p.a.mOwn = {1000, 2, 3, 5, 1000};
    p.a.mOpponentScore = gScoreA = 40;
    EXPECT_EQ(p.a.UpdateTokens(), 0);
    p.a.UpdateWinLossRecord();
    EXPECT_EQ(p.a.mOwn.wins, 2);
    EXPECT_EQ(p.a.mOwn.losses, 3);
    EXPECT_EQ(p.a.mOwn.games, 6);
}

TEST(HeadToHead, AveragesOfPreviousOpponents) {
    Players p;
    Head2HeadFSM& f = p.a;
    f.mPrevOpponents = "1200,1100";
    f.mHasPrevOpponents = true;
    f.mOwn.games = 2;
    f.mOwn.rating = 1300;
    f.mOpponent.rating = 1000;
    EXPECT_EQ(f.GetPrevOpponentsAverage(), 1150);
    f.mOwn.games = 0;
    EXPECT_EQ(f.GetPrevOpponentsAverage(), 0);
    f.mOpponent.games = 1;
    EXPECT_EQ(f.GetOpponentPrevOpponentsAverage(), 1300);
    f.mPrevOpponents = "x";
    f.mOpponent.games = 3;
    EXPECT_EQ(f.GetOpponentPrevOpponentsAverage(), 0); // a value that cannot be read
    EXPECT_EQ(Head2HeadFSM::TableStake(12), 1000);
    EXPECT_EQ(Head2HeadFSM::TableStake(31), 300);
    EXPECT_EQ(Head2HeadFSM::TableStake(11), 0);
}

} // namespace head2head_test

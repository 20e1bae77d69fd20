#include "OnlineStandIn.h"

#include "menus/screens/GenericOverlay.h"
#include "objects/PBObjectGlobals.h"
#include "online/Head2Head.h"
#include "online/Leaderboard.h"
#include "online/OnlineRequests.h"
#include "online/OnlineSession.h"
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
        OnlineSession_Forget();
        a.JoinPost();
        b.JoinPost();
        OnlineJobs_Finish(); // their dones too: a later test finds no request of these pending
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

// The game of one of the two players acts: its account and its session.
void As(OnlineStandIn* service, int64_t user) {
    gUser = user;
    ASSERT_TRUE(service->LogIn(user));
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
    As(service, 301);
    ASSERT_TRUE(p.a.EnterQueue());
    EXPECT_FALSE(p.a.PollMatch()); // alone in the queue
    As(service, 302);
    ASSERT_TRUE(p.b.EnterQueue());
    EXPECT_FALSE(p.b.PollMatch()); // the higher id waits to be claimed
    As(service, 301);
    EXPECT_FALSE(p.a.PollMatch()); // the match is made once both have asked for it with their tables
    As(service, 302);
    ASSERT_TRUE(p.b.PollMatch());
    As(service, 301);
    ASSERT_TRUE(p.a.PollMatch());
    EXPECT_EQ(p.a.mRole, 1);
    EXPECT_EQ(p.b.mRole, 2);
    EXPECT_EQ(p.a.mOpponentUserId, 302);
    EXPECT_EQ(p.b.mOpponentUserId, 301);
    EXPECT_STREQ(p.a.mOpponentName, "O'Neil");
    EXPECT_STREQ(p.b.mOpponentName, "Ann");
    EXPECT_EQ(p.a.mStateAtLastStep, HEAD2HEAD_STATE_SEND_RECEIVE_SCORE);
    EXPECT_EQ(p.b.mSocket->Peer(), p.a.mSocket->mLocalAddress);

    // The match's key goes to its two players only.
    Head2HeadMatchKey key, none;
    ASSERT_TRUE(OnlineSession_MatchKey(302, &key));
    ASSERT_TRUE(service->LogIn(303));
    EXPECT_FALSE(OnlineSession_MatchKey(301, &none));
    EXPECT_FALSE(OnlineSession_MatchKey(302, &none));

    gScoreA = 5000;
    gScoreB = 3000;
    ASSERT_TRUE(p.a.SendScore(gScoreA));
    ASSERT_TRUE(p.b.SendScore(gScoreB));
    ASSERT_TRUE(WaitFor(p.b, 5000));
    ASSERT_TRUE(WaitFor(p.a, 3000));

    // What a stranger sends is dropped and counted: a datagram sealed with the match's own key
    // from another address (a forged source), one whose MAC fails, one of the opponent's own
    // sequence numbers sent again, and one of another match (each from A's address but the first).
    HostUdpSocket stranger;
    ASSERT_TRUE(stranger.Bind(0x7F000001u, 0));
    uint8_t datagram[UDPSocket::kDatagramMax];
    const UdpEndpoint to = p.b.mSocket->mLocalAddress;
    size_t n = Head2HeadDatagram_Seal(key, 301, 50, "0,9,score,987654321", datagram, sizeof datagram);
    ASSERT_TRUE(stranger.SendTo(to, datagram, n));
    datagram[n - 1] ^= 1;
    ASSERT_TRUE(p.a.mSocket->mSocket.SendTo(to, datagram, n));
    n = Head2HeadDatagram_Seal(key, 301, 1, "0,9,score,987654321", datagram, sizeof datagram);
    ASSERT_TRUE(p.a.mSocket->mSocket.SendTo(to, datagram, n));
    Head2HeadMatchKey other = key;
    other.matchId ^= 1;
    n = Head2HeadDatagram_Seal(other, 301, 60, "0,9,score,987654321", datagram, sizeof datagram);
    ASSERT_TRUE(p.a.mSocket->mSocket.SendTo(to, datagram, n));
    // A genuine one behind them arrives.
    gScoreA = 5000;
    ASSERT_TRUE(p.a.SendScore(gScoreA));
    p.b.mOpponentScore = 0;
    ASSERT_TRUE(WaitFor(p.b, 5000));
    EXPECT_EQ(p.b.mSocket->mDropped.source, 1u);
    EXPECT_EQ(p.b.mSocket->mDropped.mac, 2u);
    EXPECT_EQ(p.b.mSocket->mDropped.replay, 1u);

    // The first game ends while the leaderboard worker posts a score of its own.
    const int board = CLumenorLeaderboardInterface::GetLeaderboardId(11, 0);
    p.lb.SetTableLeaderboards(board, board + 1, board + 2);
    const int64_t best[8] = {777};
    p.lb.UpdateBestScores(best);
    As(service, 301);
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

    As(service, 302);
    for (int i = 0; i < 2000 && !p.b.mOpponentFinished; ++i) {
        p.b.PollOpponent();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(p.b.mOpponentFinished, 1);
    EXPECT_EQ(p.b.mOpponentScore, 5000u);
    p.b.LaunchEndOfH2HScreen(gScoreB);
    p.b.JoinPost();

    // Both games reported the match by its id, naming the same winner, so it is rated: the loser
    // paid table 12's stake and the winner gained what it paid.
    EXPECT_EQ(service->Sql("leaderboards",
                           "SELECT CONCAT_WS('/',wins,losses,numGames,tokens) FROM HeadToHead_SDM.users "
                           "WHERE userid=301"),
              "1/0/1/2000");
    EXPECT_EQ(service->Sql("leaderboards",
                           "SELECT CONCAT_WS('/',wins,losses,numGames,tokens) FROM HeadToHead_SDM.users "
                           "WHERE userid=302"),
              "0/1/1/0");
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
    p.a.JoinPost(); // the ends' statements on the online worker
    ASSERT_EQ(p.a.mResults.size(), 10u);
    EXPECT_EQ(p.a.mResults.front(), "Rival,WON"); // 10 against 5
    EXPECT_EQ(p.a.mResults[5], "Rival,WON");      // 5 against 5
    EXPECT_EQ(p.a.mResults.back(), "Rival,LOST"); // 1 against 5; 0 against 5 was dropped
    // A draw changes neither wins nor losses and posts no tokens (the game ended with 40).
    p.a.mOwn = {1000, 2, 3, 5, 1000};
    p.a.mOpponentScore = gScoreA = p.a.mEndScore = 40;
    EXPECT_EQ(p.a.UpdateTokens(), 0);
    p.a.UpdateWinLossRecord();
    EXPECT_EQ(p.a.mOwn.wins, 2);
    EXPECT_EQ(p.a.mOwn.losses, 3);
    EXPECT_EQ(p.a.mOwn.games, 6);
}

// A record whose numbers are out of range is refused whole (a game's win count or stake would
// overflow), as is a previous opponents' rating out of range.
TEST(HeadToHead, RecordsOutOfRangeAreRefused) {
    REQUIRE_STANDIN(service);
    service->Sql("leaderboards", "DELETE FROM HeadToHead_SDM.users");
    service->Sql("leaderboards",
                 "INSERT INTO HeadToHead_SDM.users (userid, rating, wins, losses, numGames, tokens) "
                 "VALUES (301, 1200, 2147483647, 0, 4, 1000)");
    Players p;
    As(service, 301);
    p.a.mOwn = {1, 2, 3, 4, 5};
    EXPECT_EQ(p.a.GetwinLossRecord(), 0);
    EXPECT_EQ(p.a.mOwn.wins, 2) << "nothing of the row is taken";
    service->Sql("leaderboards", "UPDATE HeadToHead_SDM.users SET wins=7 WHERE userid=301");
    EXPECT_EQ(p.a.GetwinLossRecord(), 1);
    EXPECT_EQ(p.a.mOwn.wins, 7);
    p.a.mPrevOpponents = "1200,99999999999";
    p.a.mHasPrevOpponents = true;
    p.a.mOwn.games = 2;
    EXPECT_EQ(p.a.GetPrevOpponentsAverage(), 0);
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

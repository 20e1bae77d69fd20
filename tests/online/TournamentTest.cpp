#include "OnlineStandIn.h"
#include "TournamentWorld.h"

#include "menus/CMenuManager.h"
#include "menus/MenuIds.h"
#include "menus/screens/GenericOverlay.h"
#include "online/Leaderboard.h"
#include "online/OnlineMessages.h"
#include "online/RemoteSql.h"
#include "online/TournamentManager.h"
#include "platform/FrameTiming.h"
#include "table/TableGlobals.h"

#include <gtest/gtest.h>

#include <string>

namespace tournament_test {

TEST(Tournament, JoinsEveryListedTableOnceAndKeepsTheBestScore) {
    REQUIRE_STANDIN(service);
    TournamentWorld w(service);
    // The blanks around 3 and 17 must not keep the list from splitting into 3, 17 and 42. Game
    // type 1 with a limit of 2 minutes gives the 2 * 60000 = 120000 ms checked below.
    w.Running("id, tournamentType, tablesInTournament, gameType, gameLimit", "77, 0, ' 3,17 , 42', 1, 2");
    ASSERT_TRUE(w.tm->LoadTournamentState());
    EXPECT_EQ(w.tm->mTournamentId, 77);
    EXPECT_EQ(w.tm->mCurrentTournament, 1);
    EXPECT_STREQ(w.tm->mUserName, "O'Brien");
    EXPECT_EQ(w.tm->mTableInTournament[3] + w.tm->mTableInTournament[17] + w.tm->mTableInTournament[42], 3);
    EXPECT_EQ(w.tm->mTableInTournament[4], 0);
    EXPECT_EQ(w.tm->mListedTableId, 42);
    EXPECT_EQ(w.tm->mTimeRemainingMs, 120000);

    // Each request runs on the online worker; its answer comes at a later step.
    w.tm->JoinTournament();
    OnlineJobs_Finish();
    w.tm->JoinTournament();
    OnlineJobs_Finish();
    EXPECT_EQ(w.tm->mInTournamentGame, 1);
    // Two joins of three tables would leave 6 rows if the second one inserted again.
    EXPECT_EQ(service->Sql("Tournaments", "SELECT count(*) FROM TournamentEntries WHERE tournamentId=77"), "3");
    EXPECT_EQ(service->Sql("Tournaments", "SELECT DISTINCT userName FROM TournamentEntries"), "O'Brien");

    // PostScore takes the table and score from these fields, so they are set before the call. The
    // later 100 is below 9000 and leaves the row alone, yet the player is still told the score was
    // posted.
    w.tm->mTableIdToPost = 17;
    w.tm->mScoreToPost = 9000;
    w.tm->PostScore();
    OnlineJobs_Finish();
    w.tm->mScoreToPost = 100;
    w.tm->PostScore();
    OnlineJobs_Finish();
    EXPECT_EQ(service->Sql("Tournaments", "SELECT score FROM TournamentEntries WHERE tableId=17"), "9000");
    EXPECT_STREQ(gGenericOverlay.mainText,
                 "Your score has been posted.  Tournament standings are updated every five minutes.");

    // A post the service fails is not reported as posted: the player is offered a retry.
    ASSERT_TRUE(service->SetFault("error"));
    // 12000 beats the stored 9000, so a row still at 9000 shows that nothing was written; a lower
    // score could not show that.
    w.tm->mScoreToPost = 12000;
    w.tm->PostScore();
    OnlineJobs_Finish();
    service->SetFault("none");
    EXPECT_EQ(service->Sql("Tournaments", "SELECT score FROM TournamentEntries WHERE tableId=17"), "9000");
    EXPECT_EQ(std::string(gGenericOverlay.mainText), Online_FailureText(kOnlineServiceFailed));
}

TEST(Tournament, StatusMessagesFollowTheRows) {
    REQUIRE_STANDIN(service);
    TournamentWorld w(service);
    w.Running("id, versionNumber", "80, 8");
    w.tm->InitTournament();
    OnlineJobs_Finish();
    EXPECT_STREQ(gGenericOverlay.mainText, "You must update Silverdrome in order to participate in tournaments.");

    // A server text is filled with values, never used as a format of its own.
    service->Sql("Tournaments", "DELETE FROM Tournament");
    // The start time fills %s, the only value there is. So %n and %d stay as written, and %%
    // becomes a single percent sign.
    service->Sql("leaderboards", "INSERT INTO messages VALUES (3, 'Starts %s %n %d%%', 'mobile', 0)");
    // Running always starts a row one day ago, so a tournament still to come is inserted by hand.
    service->Sql("Tournaments", "INSERT INTO Tournament (id, timeStart, timeEnd) VALUES (81, '2099-01-01 10:00:00', "
                                "'2099-01-02 10:00:00')");
    w.tm->Reset();
    w.tm->InitTournament();
    OnlineJobs_Finish();
    EXPECT_EQ(w.tm->mUpcoming, 1);
    EXPECT_STREQ(gGenericOverlay.mainText, "Starts 01/01/2099 at 10:00AM %n %d%");
}

TEST(Tournament, ATieredLookupMovesANewPlayerToTheFirstTier) {
    REQUIRE_STANDIN(service);
    TournamentWorld w(service);
    // The account starts at tier 0. Loading has to raise it to 1, both in the manager and in the
    // users row, and then find this tier 1 tournament.
    w.Running("id, tournamentType, tournamentTier", "90, 2, 1");
    ASSERT_TRUE(w.tm->LoadTournamentState());
    EXPECT_EQ(w.tm->mTier, 1);
    EXPECT_EQ(w.tm->mTournamentId, 90);
    EXPECT_EQ(service->Sql("leaderboards", "SELECT tournamentTier FROM users WHERE userid=5001"), "1");
}

// Numbers of a row that the program computes with are checked first: a game limit whose
// milliseconds do not fit the timer (35,792 minutes and more), a negative id or a tier
// outside 0 to 3 refuses the row, and the player is offered a retry.
TEST(Tournament, ARowWithNumbersOutOfRangeIsRefused) {
    REQUIRE_STANDIN(service);
    TournamentWorld w(service);
    // 35791 * 60000 = 2147460000 still fits a signed 32-bit integer, whose maximum is 2147483647;
    // 35792 * 60000 = 2147520000 does not. A userCount of 3000000000 is past the same maximum.
    const struct {
        const char* columns;
        const char* values;
        bool taken;
    } cases[] = {
        {"id, gameType, gameLimit", "91, 1, 35791", true}, {"id, gameType, gameLimit", "92, 1, 35792", false},
        {"id, gameType, gameLimit", "93, 1, -1", false},   {"id, gameType, gameLimit", "-5, 0, 5", false},
        {"id, userCount", "94, 3000000000", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values);
        service->Sql("Tournaments", "DELETE FROM Tournament");
        w.Running(c.columns, c.values);
        // Without this, the time left by the accepted first case could still stand when a refused
        // row is checked for 0.
        w.tm->Reset();
        EXPECT_EQ(w.tm->LoadTournamentState(), c.taken);
        if (c.taken) {
            EXPECT_EQ(w.tm->mTimeRemainingMs, 35791 * 60000);
            w.tm->StartGame();
            EXPECT_EQ(w.tm->mTimeRemainingMs, 35791 * 60000);
        } else {
            EXPECT_EQ(w.tm->mTimeRemainingMs, 0);
        }
    }
    service->Sql("Tournaments", "DELETE FROM Tournament");
    // Here the tournament row is good and the account's own tier, 7, is out of range; that alone
    // must refuse the load.
    service->Sql("leaderboards", "UPDATE users SET tournamentTier=7 WHERE userid=5001");
    w.Running("id", "95");
    w.tm->Reset();
    EXPECT_FALSE(w.tm->LoadTournamentState());
    w.tm->InitTournament();
    OnlineJobs_Finish();
    EXPECT_STREQ(gGenericOverlay.mainText,
                 "The tournament service's answer could not be used. Press Retry to ask it again.");
}

TEST(Tournament, TimedGameCountsDownAndWarnsOnce) {
    TournamentManager* tm = TournamentManager::GetInstance();
    tm->Reset();
    // The frame time is a global shared with other tests, so it is put back at the end.
    const int32_t frameTime = gFrameTimeMs;
    gFrameTimeMs = 16;
    tm->mGameType = 1;
    tm->mGameLimitMinutes = 2;
    tm->StartGame();
    EXPECT_EQ(tm->mTimeRemainingMs, 120000);
    int frames = 0;
    int warnedAt = -1;
    while (tm->UpdateGameTimer()) {
        // Keeps the time of the first frame that has the warning set. From 120000 in steps of 16
        // the count lands exactly on 30000, which is not yet below the limit, so the warning comes
        // at 29984. Without a warning, -1 fails the lower bound.
        if (tm->mWarningPlayed && warnedAt < 0) warnedAt = tm->mTimeRemainingMs;
        ++frames;
    }
    EXPECT_EQ(tm->mTimeRemainingMs, 0);
    EXPECT_EQ(frames, 120000 / 16 - 1); // the last step reaches 0 and ends the game
    EXPECT_LT(warnedAt, 30000);
    EXPECT_GE(warnedAt, 30000 - gFrameTimeMs);
    tm->EndTournamentGame();
    EXPECT_FALSE(tm->UpdateGameTimer()) << "a stopped timer does not count";
    tm->Reset();
    gFrameTimeMs = frameTime;
}

// Between third and last place the points fall evenly from 85 to 1. With 13 players that is 84 /
// 10 = 8.4 a place, so position 8, five places after third, gets 85 - 42 = 43.
TEST(Tournament, StandingsPointsOfAPosition) {
    EXPECT_FLOAT_EQ(TournamentPointsForPosition(2, 50), 90.0f);
    EXPECT_FLOAT_EQ(TournamentPointsForPosition(3, 50), 85.0f);
    EXPECT_FLOAT_EQ(TournamentPointsForPosition(13, 13), 1.0f);
    EXPECT_FLOAT_EQ(TournamentPointsForPosition(4, 3), 1.0f); // no division by zero
    EXPECT_FLOAT_EQ(TournamentPointsForPosition(8, 13), 85.0f - 8.4f * 5.0f);
}

TEST(OnlineMessages, MessagesKeepOrLeaveTheSelectedDatabase) {
    REQUIRE_STANDIN(service);
    TournamentWorld w(service);
    service->Sql("leaderboards", "INSERT INTO messages VALUES (6, 'Rules text', 'mobile', 0), (6, 'Regeln', 'mobile', 3)");
    // The test calls the connection functions itself, so it holds the service mutex. Declared
    // after the world, the lock is released before the world's destructor waits for jobs, which
    // could not end if they needed it.
    OnlineLock lock(Online_ServiceMutex());
    char text[64] = "unchanged";
    ASSERT_TRUE(mySQLConnect("Tournaments"));
    // With a last argument of 1 the selected database is kept, here 3 for Tournaments; with 0, as
    // below, none is left selected (-1).
    EXPECT_EQ(GetMySQLMessage(text, sizeof text, 6, 1), 1);
    EXPECT_STREQ(text, "Rules text");
    EXPECT_EQ(mySQLCurrentDb, 3) << "the kept database stays selected";
    mySQLCurrentDb = -1;
    EXPECT_EQ(GetMySQLMessage(text, 5, 6, 0), 1);
    EXPECT_STREQ(text, "Rule") << "cut to the destination";
    EXPECT_EQ(mySQLCurrentDb, -1);
    // Puts a known text back, so that the lookup of the missing id 99 can be seen to return 0
    // without touching the buffer.
    std::snprintf(text, sizeof text, "unchanged");
    EXPECT_EQ(GetMySQLMessage(text, sizeof text, 99, 0), 0);
    EXPECT_STREQ(text, "unchanged");
}

TEST(OnlineMessages, ServerTextsTakeValuesByTheirOwnType) {
    char out[128];
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"%s finished %i of %lld", "Gold finished 3 of 120"},
        {"%d%% %s", "Gold% 3"},           // values go in order, each written as its own type
        {"%n%p %x", "%n%p Gold"},         // %n and %p are never conversions here
        {"%s %s %s %s", "Gold 3 120 %s"}, // a conversion without a value stays
    };
    for (const auto& c : cases) {
        // Values are used up in order, whatever letter asks for them: in the second case %d takes
        // "Gold" and %s takes 3.
        FormatServerText(out, sizeof out, c.text, {"Gold", 3, int64_t(120)});
        EXPECT_STREQ(out, c.expected) << c.text;
    }
}

} // namespace tournament_test

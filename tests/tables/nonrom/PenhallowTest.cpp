// The Penhallow table on a fixture of its lamps, its nine drop tiles (B, D, F and H with the
// pre-drop solenoid of their own) and one ball: patterns, collects, tile values and a game.

#include "support/tables/ReelTableFixture.h"

#include "tables/nonrom/Penhallow.h"

namespace penhallow_test {

using namespace reel_table_test;

class PenhallowTest : public ReelTableTest<CPBTablePenhallow> {
protected:
    void SetUp() override {
        ReelTableTest::SetUp();
        MakeLamps(3, 21);
        for (int t = 0; t < penhallow::kTiles; ++t) {
            const bool preDrop = t % 2 == 1; // B, D, F, H
            tiles[t] = MakeTile(penhallow::kDropTiles[t], 11 + t, penhallow::kSolTileReset,
                                preDrop ? penhallow::kSolTilePreDrop : -1);
            ASSERT_NE(tiles[t], nullptr);
        }
        MakeBall();
        field->Finish();
        ASSERT_EQ(table->InitRules(), 1);
    }
    void Start(int ballsPerGame) { ReelTableTest::Start(ballsPerGame, 10); }
    // Tile t (0 = A) closes its switch.
    void KnockSwitch(int t) { Hit(11 + t); }

    CPBTile* tiles[penhallow::kTiles] = {};
};

TEST_F(PenhallowTest, TheFirstPatternScoresItsTilesAdvancesAndResetsTheTiles) {
    Start(5);
    ASSERT_TRUE(Lit(0, 0));
    KnockSwitch(3); // D
    EXPECT_EQ(Score(), 1000u);
    KnockSwitch(6); // G completes pattern 0
    EXPECT_EQ(Score(), 7000u);
    EXPECT_FALSE(Lit(0, 0));
    for (auto [group, lamp] : {std::pair{0, 1}, {1, 16}, {0, 5}, {0, 7}})
        EXPECT_TRUE(Lit(group, lamp)) << lamp;
    EXPECT_TRUE(HasGoal(95, 2));
    EXPECT_EQ(table->mResetTimer, 500);
    EXPECT_EQ(table->mPreDropTimer, 0);
    // Half a second later every tile rises and the flags clear.
    tiles[3]->mState = kPBTileDown;
    Frames(32);
    EXPECT_EQ(table->mTileDown[3], 0);
    EXPECT_EQ(tiles[3]->mState, kPBTileRising);
    EXPECT_EQ(Chimes((RSID(penhallow::kSoundPackage) << 16) | 6), 1);
}

TEST_F(PenhallowTest, TilesDroppedByTheTablesOwnSolenoidCountButScoreNothing) {
    Start(5);
    // Pattern 1 (B, E, H) in force.
    table->LampOff(0, 0);
    table->LampOn(0, 1);
    KnockSwitch(4); // E by a ball: 1,000
    ASSERT_EQ(Score(), 1000u);
    // The pre-drop fires solenoid 3: B, D, F and H fall through their own drop solenoid.
    table->mPreDropTimer = 10;
    Frames(1);
    for (int t : {1, 3, 5, 7}) {
        EXPECT_EQ(table->mTileDown[t], 1) << t;
        EXPECT_EQ(tiles[t]->mState, kPBTileDropping) << t;
    }
    // B and H completed the pattern: only its 5,000 were scored.
    EXPECT_EQ(Score(), 6000u);
    EXPECT_TRUE(Lit(0, 2));
}

TEST_F(PenhallowTest, CollectsRaiseTheTileValueAndTheFourthResetsTheRound) {
    Start(3);
    // On a 3-ball game switch 29 collects lamps 11 and 14 together.
    Hit(29);
    EXPECT_EQ(table->mCollectCount, 2);
    EXPECT_FALSE(Lit(0, 11));
    EXPECT_FALSE(Lit(0, 14));
    EXPECT_TRUE(Lit(0, 9));
    EXPECT_TRUE(Lit(0, 10));
    EXPECT_EQ(Score(), 5000u);
    KnockSwitch(0); // A: (2 + 1) x 1,000
    EXPECT_EQ(Score(), 8000u);
    Hit(30);
    EXPECT_EQ(table->mCollectCount, 3);
    EXPECT_TRUE(Lit(0, 6));
    Hit(31); // the fourth: lamps go out, collect lamps relight, count back to 0
    EXPECT_TRUE(HasGoal(95, 0));
    EXPECT_TRUE(HasGoal(95, 5));
    EXPECT_EQ(table->mCollectCount, 0);
    for (int lamp : {6, 8, 9, 10}) EXPECT_FALSE(Lit(0, lamp)) << lamp;
    for (int lamp = 11; lamp <= 14; ++lamp) EXPECT_TRUE(Lit(0, lamp)) << lamp;
    EXPECT_EQ(table->mResetTimer, 500);
    // An unlit collect switch on a 3-ball game pays 5,000, on a 5-ball game 500.
    table->LampOff(0, 12);
    const uint64_t before = Score();
    Hit(30);
    EXPECT_EQ(Score(), before + 5000);
}

TEST_F(PenhallowTest, AGameOfTwoPlayersKeepsEachPlayersTilesAndEndsAfterTheLastBall) {
    gNumPlayers = 2;
    Start(3);
    KnockSwitch(3); // player 1 knocks D down
    tiles[3]->mState = kPBTileDown;
    Drain();
    SettleReels();
    Frames(40);
    ASSERT_EQ(table->mCurrentPlayer, 1);
    EXPECT_EQ(table->mTileDown[3], 0);
    EXPECT_NE(tiles[3]->mState, kPBTileDown); // player 2's D raised
    Hit(25);                                  // lamp 7 lit on a 3-ball game: 1,000
    EXPECT_EQ(Score(1), 1000u);
    Drain();
    SettleReels();
    Frames(40);
    ASSERT_EQ(table->mCurrentPlayer, 0);
    EXPECT_EQ(table->mTileDown[3], 1);
    EXPECT_NE(tiles[3]->mState, kPBTileUp);
    for (int turn = 0; turn < 4; ++turn) {
        ASSERT_EQ(table->mGameState, kPBGameBallInPlay) << turn;
        Drain();
        SettleReels();
        Frames(40);
    }
    EXPECT_EQ(table->mGameState, kPBGameNone);
    EXPECT_EQ(playerChanges, 5);
}

TEST_F(PenhallowTest, BallLampsFollowTheBall) {
    Start(5);
    EXPECT_TRUE(Lit(2, 17));
    EXPECT_FALSE(Lit(2, 18));
    Drain();
    SettleReels();
    Frames(40);
    EXPECT_TRUE(Lit(2, 17));
    EXPECT_TRUE(Lit(2, 18));
    EXPECT_FALSE(Lit(2, 19));
}

} // namespace penhallow_test

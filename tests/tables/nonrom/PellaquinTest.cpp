// The Pellaquin table on a fixture of its lamp groups and one ball: the first ball waits for the
// reels, targets and the feature position, target sets and credits, a tilt that ends the game.

#include "support/tables/ReelTableFixture.h"

#include "tables/nonrom/Pellaquin.h"

namespace pellaquin_test {

using namespace reel_table_test;

RSID Chime(int item) {
    return (RSID(pellaquin::kSoundPackage) << 16) | RSID(item);
}

class PellaquinTest : public ReelTableTest<CPBTablePellaquin> {
protected:
    void SetUp() override {
        Pellaquin_ResetModule();
        ReelTableTest::SetUp();
        MakeLamps(6, 40);
        MakeBall();
        field->Finish();
        ASSERT_EQ(table->InitRules(), 1);
    }
    void Start(int ballsPerGame) { ReelTableTest::Start(ballsPerGame, 2); }
};

TEST_F(PellaquinTest, TheFirstBallWaitsUntilTheReelsShowZero) {
    table->mBallsPerGame = 3;
    for (int k = 0; k < kReelCount; ++k) { // the reels show 12,345 from the last game
        table->mReels.shown[k] = float(kReelRowsLow[k + 1]);
        table->mReels.position[k] = k + 2;
    }
    table->StartNewGame(1);
    Frames(30);
    EXPECT_EQ(table->mBalls[0]->mState, kPBBallNone);
    EXPECT_EQ(table->mGameState, kPBGameSetUp);
    SettleReels(2000);
    Frames(2);
    EXPECT_EQ(table->mBalls[0]->mState, kPBBallInPlay);
    EXPECT_EQ(table->mGameState, kPBGameBallInPlay);
    EXPECT_EQ(table->mReelReset, 0);
}

TEST_F(PellaquinTest, TargetsTheFeaturePositionAndTheTargetSets) {
    Start(3);
    ASSERT_EQ(gPellaquin.featurePosition, 1);
    for (int lamp : {1, 11, 16, 25}) EXPECT_TRUE(Lit(0, lamp)) << lamp;
    Hit(2); // the lit target of position 1
    EXPECT_EQ(Score(), 5000u);
    EXPECT_TRUE(HasGoal(69, 1));
    EXPECT_EQ(Chimes(Chime(2)), 1);
    EXPECT_FALSE(Lit(1, 27));
    Hit(3); // unlit: 500, the feature lamps go dark for half a second
    EXPECT_EQ(Score(), 5500u);
    EXPECT_EQ(Chimes(Chime(5)), 1);
    EXPECT_FALSE(Lit(0, 1));
    Frames(40);
    EXPECT_TRUE(Lit(0, 1));
    EXPECT_TRUE(Lit(1, 27));
    // On a 3-ball game group A alone makes the target sets: 5,000, the special lit, a credit.
    for (int w = 1; w <= 10; ++w)
        if (w != 2 && w != 3) Hit(w);
    EXPECT_TRUE(Lit(0, 26));
    EXPECT_EQ(table->mCredits, 1);
    EXPECT_TRUE(HasGoal(69, 2));
    EXPECT_EQ(table->mTargetDown[0], 0);
    EXPECT_EQ(table->mDelayed[pellaquin::kSolBankA], 1000);
    // Switches 29 and 37 turn the feature position; 27 scores 1,000 on a 3-ball game.
    Hit(29);
    EXPECT_EQ(gPellaquin.featurePosition, 2);
    const uint64_t before = Score();
    Hit(27);
    EXPECT_EQ(Score(), before + 1000);
    EXPECT_EQ(table->mDelayed[pellaquin::kSolKicker], 75);
}

TEST_F(PellaquinTest, CreditsStopAtNineAndReplaysFollowTheBallsPerGame) {
    Start(5);
    table->mCredits = 8;
    CPBPlayerInfo::Instance()->mPlayers[0].score = 64900;
    Hit(28); // 1,000 crosses 65,000
    EXPECT_EQ(table->mCredits, 9);
    CPBPlayerInfo::Instance()->mPlayers[0].score = 78500;
    Hit(28);
    EXPECT_EQ(table->mCredits, 9);
}

TEST_F(PellaquinTest, ATiltDarkensTheLampsAndEndsThePlayersGameWithTheBall) {
    Start(3);
    ASSERT_EQ(BallsLeft(), 3);
    gTilted = 1;
    gTiltWarnings = 3;
    Frames(1);
    EXPECT_EQ(table->mLightsOut, 1);
    EXPECT_FALSE(Lit(0, 25));
    EXPECT_FALSE(Lit(2, 28));
    EXPECT_EQ(table->GetLightLevel(1, 0), 0.0f);
    Hit(28);
    EXPECT_EQ(Score(), 0u);
    Drain();
    Frames(120);
    EXPECT_EQ(table->mGameState, kPBGameNone);
    // The feature position is kept for the next game.
    gPellaquin.featurePosition = 6;
    table->GameOver(1);
    EXPECT_EQ(table->mSavedPosition, 6);
}

} // namespace pellaquin_test

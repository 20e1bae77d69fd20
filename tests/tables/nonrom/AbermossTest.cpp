// The Abermoss table on a fixture of its lamps, its four flippers, two balls and the captive
// ball: the holes and the multiball, the zipper, the value chase and the ball change.

#include "support/tables/ReelTableFixture.h"

#include "objects/CPBFlipper.h"
#include "tables/nonrom/Abermoss.h"

namespace abermoss_test {

using namespace reel_table_test;

class AbermossTest : public ReelTableTest<CPBTableAbermoss> {
protected:
    void SetUp() override {
        Abermoss_ResetModule();
        ReelTableTest::SetUp();
        MakeLamps(3, 21);
        const float x[4] = {-300, 300, -250, 250};
        for (int i = 0; i < 4; ++i)
            ASSERT_NE(field->MakeFlipper(abermoss::kFlippers[i], {x[i], -1800, 0}, i % 2 ? 109.0f : -109.0f,
                                         46, 10, 5, i % 2 == 0, i),
                      nullptr);
        MakeBall();
        MakeBall();
        MakeBall();
        table->mBalls[2]->mState = kPBBallCaptive; // the captive ball is the last
        field->Finish();
        ASSERT_EQ(table->InitRules(), 1);
    }
    void Start() {
        table->StartNewGame(1);
        Frames(2);
    }
    CPBFlipper* Flipper(int i) { return table->mFlippers[i]; }
};

TEST_F(AbermossTest, TheClosedPairHidesAndTheZipperMovesTheActivePair) {
    EXPECT_EQ(Flipper(2)->mDisabled, 1);
    CVector3 p;
    Flipper(2)->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.z, -600.0f);
    Start();
    Hit(37);
    EXPECT_EQ(table->mZipper, abermoss::kZipperClosing);
    EXPECT_TRUE(HasGoal(78, 1));
    Frames(10);
    EXPECT_EQ(table->mZipper, abermoss::kZipperClosed);
    Flipper(0)->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.x, -250.0f);
    Hit(37); // closed already: nothing
    EXPECT_EQ(table->mZipper, abermoss::kZipperClosed);
    Hit(35); // opens again
    EXPECT_EQ(table->mZipper, abermoss::kZipperOpening);
    Frames(10);
    Flipper(0)->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.x, -300.0f);
}

TEST_F(AbermossTest, AHeldBallBringsANewOneAndItsReleaseMakesAMultiball) {
    Start();
    ASSERT_EQ(table->mBallsInPlay, 1);
    table->mBalls[0]->Deactivate(); // the ball sinks into the left hole
    Hit(40);
    EXPECT_EQ(table->mBallsInPlay, 0);
    Frames(32);
    EXPECT_EQ(table->mBallsInPlay, 1);
    EXPECT_EQ(table->mBalls[0]->mState, kPBBallInPlay); // the hole's ball is the fixture's spare
    Hit(35);
    EXPECT_EQ(table->mBallsInPlay, 2);
    EXPECT_EQ(table->mRelease[abermoss::kSolLeftHole], 100);
    EXPECT_TRUE(HasGoal(78, 2));
    // One drain of two leaves the ball in play.
    Drain();
    EXPECT_EQ(table->mGameState, kPBGameBallInPlay);
    EXPECT_EQ(table->mBallsInPlay, 1);
}

TEST_F(AbermossTest, TheRightHolePaysTheChaseLampOfTheMoment) {
    Start();
    ASSERT_TRUE(Lit(0, 3));
    Hit(39);
    Frames(19); // 300 ms: the chase moves from lamp 3 to lamp 2
    EXPECT_TRUE(Lit(0, 2));
    EXPECT_FALSE(Lit(0, 3));
    const uint64_t before = Score();
    Hit(36);
    EXPECT_EQ(Score(), before + 100 + 3000);
    EXPECT_EQ(table->mChaseTimer, 0);
    EXPECT_TRUE(Lit(0, 8));
}

TEST_F(AbermossTest, TiltedHolesKickAtOnceAndTheBallChangeWaitsForTheZipper) {
    Start();
    gTilted = 1;
    Hit(40);
    EXPECT_EQ(table->mBallsInPlay, 1);
    EXPECT_EQ(table->mRelease[abermoss::kSolLeftHole], 100);
    gTilted = 0;
    Hit(37);
    Drain();
    EXPECT_EQ(table->mGameState, kPBGameBallDrained);
    SettleReels();
    Frames(40);
    EXPECT_EQ(BallsLeft(), 2);
    EXPECT_EQ(table->mZipper, abermoss::kZipperOpen);
    EXPECT_EQ(table->mGameState, kPBGameBallInPlay);
}

} // namespace abermoss_test

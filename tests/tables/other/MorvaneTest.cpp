// Morvane (36, MPU-35): the upper ball queue and the launcher, the captive ball left out of the
// counts, the switch sequences, the bonus goals; the plate and the light sequence.

#include "OtherRig.h"

#include "emu/core/EmuSwitches.h"
#include "support/tables/ExtToyFixture.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/LampPictureToy.h"
#include "tables/other/Morvane.h"

namespace morvane_test {

class MorvaneTest : public other_rig::OtherRigTest<CPBTableMorvane> {
protected:
    void SetUp() override {
        other_rig::OtherRigTest<CPBTableMorvane>::SetUp();
        balls = 6;
    }
};

TEST_F(MorvaneTest, TheUpperQueueFeedsTheLauncherAndTheCaptiveBallNeverCounts) {
    Play();
    EXPECT_EQ(mTable->GetBallCount(), 5);
    EXPECT_EQ(mTable->mTrough.BallCount, 1);
    EXPECT_EQ(T()->mUpper.BallCount, 4);
    // With four balls above, the trough's eject launches.
    mTable->mTroughEjectHoldoff = 0;
    mTable->OnSolenoid(mTable->mTroughEjectSolenoid, 1);
    EXPECT_EQ(mTable->mTrough.BallCount, 0);
    EXPECT_EQ(mTable->CountActiveBalls(), 1);
    // Solenoid 15 takes the next ball of the upper queue for the launcher; the plate launches it.
    mTable->OnSolenoid(15, 1);
    EXPECT_EQ(T()->mUpper.BallCount, 3);
    ASSERT_NE(T()->mHeldBall, nullptr);
    mTable->OnSolenoid(15, 1);
    EXPECT_EQ(T()->mUpper.BallCount, 3) << "one ball held at a time";
    EXPECT_EQ(T()->LaunchHeldBall({0, 0, 0}, {0, 5, 0}), 1);
    EXPECT_EQ(Emu_GetSwitch(33), 1);
    EXPECT_EQ(T()->LaunchHeldBall({0, 0, 0}, {0, 5, 0}), 0);
    EXPECT_EQ(mTable->CountActiveBalls(), 2);
    // The captive ball (the last) in play is left out.
    mTable->mBalls[5]->mState = kPBBallInPlay;
    EXPECT_EQ(mTable->CountActiveBalls(), 2);
    EXPECT_EQ(mTable->CountBallsInPlay(), 2);
    BallsInPlay(5);
    Frames(1);
    EXPECT_TRUE(HasGoal(6)) << "five balls active";
}

TEST_F(MorvaneTest, SwitchSequencesInOrderCompleteGoalsOneSevenAndTwo) {
    Play();
    for (int s : {32, 31, 32, 30, 29}) mTable->SetSwitch(s, 1);
    EXPECT_TRUE(HasGoal(1));
    EXPECT_FALSE(HasGoal(7));
    ForgetGoals();
    SetLamp(52, true);
    for (int s : {29, 30, 31, 32}) mTable->SetSwitch(s, 1);
    EXPECT_FALSE(HasGoal(1)) << "the wrong order";
    EXPECT_TRUE(HasGoal(7));
    for (int s : {28, 27}) mTable->SetSwitch(s, 1);
    mTable->OnSolenoid(9, 1); // sequence B starts anew
    for (int s : {26, 25, 28, 27}) mTable->SetSwitch(s, 1);
    EXPECT_FALSE(HasGoal(2));
    for (int s : {28, 27, 26, 25}) mTable->SetSwitch(s, 1);
    EXPECT_TRUE(HasGoal(2));
    // Switch 20 half a second after switch 18 with lamp 15 dark: goal 5 only.
    ForgetGoals();
    mTable->SetSwitch(18, 1);
    Frames(31);
    mTable->SetSwitch(20, 1);
    EXPECT_EQ(GoalMask(), 1u << 5);
}

TEST_F(MorvaneTest, TheBonusOfTheLastBallCompletesGoalsFourAndNine) {
    Play();
    for (int lamp : {13, 39, 19}) SetLamp(lamp, true);
    BallsInPlay(0);
    mTable->OnBallDrained(nullptr);
    mTable->mGameState = kPBGameBallInPlay;
    Frames(1);
    EXPECT_TRUE(HasGoal(4)) << "(10,000 + 60,000) x 5";
    EXPECT_FALSE(HasGoal(9)) << "lamp 12 dark";
}

class MorvaneToysTest : public ext_toy_fixture::ExtToyTest<CPBTableMorvane> {};

TEST_F(MorvaneToysTest, ThePlateLaunchesTheHeldBallHalfASecondAfterItsLastFiring) {
    CPBUnique* plate = Toy("Plate", kCBMorvaneMetalPlate, {0, 7, 0, 200});
    CPBBall* ball = BallInPlay();
    ball->mState = kPBBallNone;
    table->mHeldBall = ball;
    plate->onSolenoid(plate, 1, 0);
    Updates(plate, 20);
    plate->onSolenoid(plate, 1, 0); // the delay restarts
    Updates(plate, 31);
    EXPECT_EQ(table->mHeldBall, ball);
    Updates(plate, 1);
    EXPECT_EQ(table->mHeldBall, nullptr);
    EXPECT_EQ(ball->mState, kPBBallInPlay);
}

TEST_F(MorvaneToysTest, TheLightSequenceShowsTheLampsCode) {
    CPBUnique* toy = Toy("Lights", kCBMorvaneLightSequence, {3});
    auto* s = PBUnique_State<LampPictureState>(toy);
    ASSERT_NE(s, nullptr);
    EMUIO.Lamps[8] = uint8_t(0x0E << 4); // lamps 69, 70, 71: c = 14
    Updates(toy, 1);
    EXPECT_EQ(s->index, 1);
    EMUIO.Lamps[8] = uint8_t(0x0C << 4); // c = 12: nothing changes
    Updates(toy, 1);
    EXPECT_EQ(s->index, 1);
    EMUIO.Lamps[8] = 0;
    Updates(toy, 1);
    EXPECT_EQ(s->index, 0);
}

} // namespace morvane_test

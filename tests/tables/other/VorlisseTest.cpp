// Vorlisse (108, MPU-35): the settings and the full light, the swallowed solenoid 7, the sounds of
// solenoids 1 and 4, the launch's tilt hold-off, the drop-target bank, the ten goals.

#include "OtherRig.h"

#include "boards/Mpu35Board.h"
#include "tables/other/Vorlisse.h"

namespace vorlisse_test {

class VorlisseTest : public other_rig::OtherRigTest<CPBTableVorlisse> {
protected:
    void Lamps(int first, int last, bool on) {
        for (int lamp = first; lamp <= last; ++lamp) SetLamp(lamp, on);
    }
};

TEST_F(VorlisseTest, LoadsWithItsSettingsDipsAndFullLight) {
    Play();
    EXPECT_EQ(gTiltThreshold, 3.5f);
    EXPECT_EQ(mTable->mScoreRollsAt10M, 1);
    EXPECT_EQ(mTable->mFreeCam.centre.z, 2850.0f);
    EXPECT_EQ(gCabinetPresses.delayFrames, 120);
    EXPECT_EQ(mTable->mAddPlayersTimer, 540);
    EXPECT_EQ(Emu_SoundEndWatch.Callback, &CPBTableVorlisse::OnSoundSampleEnd);
    EXPECT_EQ(Mpu35_DipBanks[0], 0x80);
    EXPECT_EQ(Mpu35_DipBanks[3], 0x34);
    for (int n : {8, 16, 27, 29, 30}) EXPECT_NE(mTable->GetDipSwitch(n), 0) << n;
    for (int n : {1, 7, 9, 28, 31, 32}) EXPECT_EQ(mTable->GetDipSwitch(n), 0) << n;
    EMUIO.GI[4] = 2;
    Frames(1);
    EXPECT_EQ(EMUIO.GI[4], 8);
}

TEST_F(VorlisseTest, SolenoidSevenIsSwallowedForSixtyUpdatesAndSoundsWaitFourSeconds) {
    Play();
    gTilted = 1;
    mTable->OnSolenoid(7, 1);
    EXPECT_EQ(gTilted, 0);
    EXPECT_EQ(T()->mSolenoid7Holdoff, 60);
    gTilted = 1;
    Frames(59);
    mTable->OnSolenoid(7, 1);
    EXPECT_EQ(gTilted, 1) << "the second firing within 60 updates does not reach the table";
    Frames(1);
    mTable->OnSolenoid(7, 1);
    EXPECT_EQ(gTilted, 0);

    mTable->OnSolenoid(1, 1);
    EXPECT_EQ(T()->mSoundHoldoff[0], 240);
    Frames(1);
    mTable->OnSolenoid(1, 1);
    EXPECT_EQ(T()->mSoundHoldoff[0], 239) << "no new sound while the hold-off runs";
    mTable->OnSolenoid(4, 1);
    EXPECT_EQ(T()->mSoundHoldoff[1], 240) << "solenoid 4 has a hold-off of its own";
}

TEST_F(VorlisseTest, TheTiltLampIsNotHeededForThreeSecondsAfterALaunch) {
    Play();
    mTable->LaunchBall(nullptr);
    timeline.Lamp(timeline.Frame(), 51, true);
    Frames(170);
    EXPECT_EQ(gTilted, 0);
    Frames(45); // 180 updates of hold-off, then more than 30 lit
    EXPECT_EQ(gTilted, 1);
}

TEST_F(VorlisseTest, TheDropTargetBankCompletesGoalThreeOnlyWithoutAResetBetween) {
    Play();
    for (int sw = 27; sw <= 32; ++sw) mTable->SetSwitch(sw, 1);
    EXPECT_FALSE(HasGoal(3));
    Frames(1);
    EXPECT_TRUE(HasGoal(3));
    ForgetGoals();
    for (int sw = 27; sw <= 31; ++sw) mTable->SetSwitch(sw, 1);
    mTable->OnSolenoid(2, 1);
    mTable->SetSwitch(32, 1);
    Frames(1);
    EXPECT_FALSE(HasGoal(3));
}

TEST_F(VorlisseTest, GoalsFromSwitchesLampsAndBalls) {
    Play();
    mTable->SetSwitch(5, 1);
    mTable->SetSwitch(4, 1);
    EXPECT_EQ(GoalMask(), 0x6u);

    // Switch 17 within 400 ms of lamp 55.
    struct Case {
        int darkFrames;
        bool goal;
    };
    for (const Case& c : {Case{18, true}, Case{32, false}}) {
        ForgetGoals();
        SetLamp(55, true);
        Frames(1);
        SetLamp(55, false);
        Frames(c.darkFrames);
        mTable->SetSwitch(17, 1);
        EXPECT_EQ(HasGoal(4), c.goal) << c.darkFrames;
    }
    // Goal 6 by the lamp of switch 22 or 23, unless switch 17 took the call.
    ForgetGoals();
    SetLamp(1, true);
    mTable->SetSwitch(22, 1);
    EXPECT_TRUE(HasGoal(6));

    // Triple-lamp hits: goal 0 at once, goal 7 with the fifth.
    ForgetGoals();
    SetLamp(37, true);
    SetLamp(38, true);
    for (int i = 1; i <= 5; ++i) {
        mTable->SetSwitch(12, 1);
        EXPECT_TRUE(HasGoal(0));
        Frames(1);
        EXPECT_EQ(HasGoal(7), i == 5) << i;
    }

    // Bank A with lamp 19 (goal 8); both banks and lamps 18 and 34 at a drain of the last ball.
    ForgetGoals();
    Lamps(4, 13, true);
    SetLamp(35, true);
    SetLamp(19, true);
    Frames(1);
    EXPECT_TRUE(HasGoal(8));
    Lamps(20, 29, true);
    SetLamp(18, true);
    SetLamp(34, true);
    BallsInPlay(2);
    mTable->OnBallDrained(nullptr);
    EXPECT_FALSE(HasGoal(9)) << "two balls active";
    BallsInPlay(1);
    mTable->OnBallDrained(nullptr);
    EXPECT_TRUE(HasGoal(9));
    BallsInPlay(3);
    Frames(1);
    EXPECT_TRUE(HasGoal(5));
}

} // namespace vorlisse_test

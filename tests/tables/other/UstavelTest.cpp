// Ustavel (3, System 7): the rest zones, the magnets on the port, the speech filter, the goals
// (with counters of its own for the held lamps).

#include "OtherRig.h"

#include "boards/Sys7Board.h"
#include "support/tables/ExtToyFixture.h"
#include "tables/other/Ustavel.h"

namespace ustavel_test {

class UstavelTest : public other_rig::OtherRigTest<CPBTableUstavel> {
protected:
    static void Ram(uint16_t address, uint8_t value) { Sys7_Board.Memory[0x1000 + address] = value; }
    static RSID Spoken() { return RomTable_SoundRow(0x14) ? RomTable_SoundRow(0x14)->Sample : 0; }
};

TEST_F(UstavelTest, SpeechBuildsTheNumberFromRamAndTheCommandsCycle) {
    Play();
    struct Case {
        uint8_t d, e, f;
        RSID sample; // 0: dropped
    };
    const Case cases[] = {{0x00, 0x00, 0x80, 0x080D005D},                // voice 0, 1
                          {0x12, 0x04, 0x00, 0x080D008E + 20 + 4 - 1},   // voice 1, 20 + 4
                          {0x88, 0x01, 0x00, 0x080D0121 + 40 + 2 - 1},   // voice 4, 40 + 2
                          {0x00, 0x00, 0x00, 0}};                        // no number: dropped
    for (const Case& c : cases) {
        gUstavelSpeech.Reset();
        Ram(0x17, c.d);
        Ram(0x16, c.e);
        Ram(0x15, c.f);
        const int answer = mTable->FilterSoundCommand(0x14);
        EXPECT_EQ(answer, c.sample ? 0x14 : -1) << int(c.d);
        if (c.sample) {
            EXPECT_EQ(Spoken(), c.sample) << int(c.d);
        }
    }
    // Locked for a second after a spoken number.
    gUstavelSpeech.Reset();
    Ram(0x15, 0x80);
    Ram(0x16, 0);
    Ram(0x17, 0);
    EXPECT_EQ(mTable->FilterSoundCommand(0x14), 0x14);
    EXPECT_EQ(mTable->FilterSoundCommand(0x14), -1);

    gUstavelSpeech.Reset();
    EXPECT_EQ(mTable->FilterSoundCommand(0x0D), 0x40) << "the first after a reset";
    EXPECT_EQ(mTable->FilterSoundCommand(0x0D), 0x41);
    EXPECT_EQ(mTable->FilterSoundCommand(0x0E), 0x50);
    for (int i = 0; i < 40; ++i) mTable->FilterSoundCommand(0x0E);
    EXPECT_EQ(mTable->FilterSoundCommand(0x0E), 0x6A) << "at most 0x6A";
    mTable->FilterSoundCommand(0x0C);
    EXPECT_EQ(mTable->FilterSoundCommand(0x0E), 0x50);
    const int pick = mTable->FilterSoundCommand(0x0B);
    EXPECT_TRUE(pick == 0x0A || (pick >= 0x20 && pick <= 0x26)) << pick;
    // While channel 2 speaks, only 0x0C passes.
    SetChannel(2, 0x14);
    EXPECT_EQ(mTable->FilterSoundCommand(0x30), -1);
    EXPECT_EQ(mTable->FilterSoundCommand(0x0C), 0x0C);
    SetChannel(2, 0);
}

TEST_F(UstavelTest, ThePortDrivesTheFlasherLineAndTheLampsTellTiltAndGameOver) {
    Play(2);
    ASSERT_NE(EmuHW.SolenoidBankHook[1], nullptr);
    EmuHW.SolenoidBankHook[1](0x07);
    EXPECT_EQ(T()->mPortFlag, 4);
    EmuHW.SolenoidBankHook[1](0x00);
    EXPECT_EQ(T()->mPortFlag, 0);
    EmuHW.MachineGameOver = 0;
    timeline.Lamp(timeline.Frame(), 0, true);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineGameOver, 0) << "lamp 0 is not this machine's game-over lamp";
    timeline.Lamp(timeline.Frame(), 3, true);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
}

TEST_F(UstavelTest, GoalsFromScoresBallsLampsAndSwitches) {
    Play();
    timeline.Score(timeline.Frame(), 0, 900000);
    Frames(1);
    timeline.Score(timeline.Frame(), 0, 2600000);
    Frames(1);
    EXPECT_TRUE(HasGoal(4));
    EXPECT_TRUE(HasGoal(9));
    BallsInPlay(2);
    Frames(1);
    EXPECT_TRUE(HasGoal(0));
    BallsInPlay(1);

    // Switch 13: ten hits near lamp 12 make 25,000 points.
    SetLamp(12, true);
    Frames(1);
    for (int i = 0; i < 9; ++i) mTable->SetSwitch(13, 1);
    EXPECT_FALSE(HasGoal(3));
    mTable->SetSwitch(13, 1);
    EXPECT_TRUE(HasGoal(3));
    SetLamp(13, true);
    Frames(1);
    SetLamp(13, false);
    Frames(20); // 320 ms after
    mTable->SetSwitch(14, 1);
    EXPECT_TRUE(HasGoal(1));

    // Lamps 47 to 59 held six updates, but not in a lamp test; goals 2 and 8 keep counters of
    // their own (a goal completed between does not restart them).
    // (The lamp test is checked by the checker alone: lamps 2 and 3 would end the game.)
    for (int lamp = 0; lamp <= 63; ++lamp) SetLamp(lamp, true);
    for (int i = 0; i < 10; ++i) T()->CheckForGoals(-1);
    EXPECT_EQ(T()->mHold8, 0);
    EXPECT_EQ(T()->mHold2, 0);
    for (int lamp = 0; lamp <= 39; ++lamp) SetLamp(lamp, false);
    Frames(3);
    mTable->SetSwitch(44, 1); // lamp 40 lit: goal 6 completes in the middle of the counts
    EXPECT_TRUE(HasGoal(6));
    Frames(2);
    EXPECT_FALSE(HasGoal(8));
    Frames(1);
    EXPECT_TRUE(HasGoal(8));
    EXPECT_TRUE(HasGoal(2));
}

class UstavelBallsTest : public ext_toy_fixture::ExtToyTest<CPBTableUstavel> {};

TEST_F(UstavelBallsTest, ABallRestingInAZoneIsWeightlessAndNotActive) {
    CPBBall* resting = BallInPlay();
    CPBBall* rolling = BallInPlay();
    resting->SetPosition(-779.5f, 2410.9f, 172.9f);
    rolling->SetPosition(0.0f, -900.0f, 30.0f);
    table->OnFrame();
    EXPECT_EQ(resting->mGravityOff, 1);
    EXPECT_EQ(rolling->mGravityOff, 0);
    EXPECT_EQ(table->CountActiveBalls(), 1);
    EXPECT_EQ(table->GetTrackedBall(), 1) << "the free ball is followed";
    rolling->mState = kPBBallNone;
    EXPECT_EQ(table->GetTrackedBall(), 0) << "one held ball and none free";
}

} // namespace ustavel_test

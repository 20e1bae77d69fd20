// Kingsvarrow (67, MPU-35): credits turned into points, the looping sound commands on channel 1,
// the two-place trough's sound rows, the goals.

#include "OtherRig.h"

#include "boards/Mpu35Board.h"
#include "emu/core/EmuHW.h"
#include "tables/other/Kingsvarrow.h"

namespace kingsvarrow_test {

// Drives the table class through the rig and reads back scores, goals, counts and filtered sound
// commands. Most tests begin with Play, then write inputs straight into shared globals such as
// Mpu35_Board, EMUIO and EmuHW. Credits, scores and some goals are settled in the update, so
// Frames must run before they are checked, while switch goals and filtered commands are checked
// right after the call.
class KingsvarrowTest : public other_rig::OtherRigTest<CPBTableKingsvarrow> {
protected:
    // Each digit sits in the high half of its byte, with the low half filled with ones. Credits(1,
    // 2) writes 0x1F and 0x2F, which reads as 21 credits.
    static void Credits(uint8_t units, uint8_t tens) {
        Mpu35_Board.Memory[685] = uint8_t(units << 4 | 0x0F);
        Mpu35_Board.Memory[686] = uint8_t(tens << 4 | 0x0F);
    }
};

TEST_F(KingsvarrowTest, CreditsAwardedInPlayBecomePointsOfTheMachinesPlayer) {
    Play(2);
    EmuHW.GetNumPlayers = [] { return 2; };
    BallsInPlay(1);
    EMUIO.CurrentPlayer = 2;
    EMUIO.PlayerScores[1].Set(100000);
    Credits(1, 2);
    Frames(60);
    EXPECT_EQ(EMUIO.PlayerScores[1].Value(), 100000u) << "no conversion in the first 60 updates";
    Frames(1);
    // Each credit is worth 50,000 points: 100,000 + 21 x 50,000 = 1,150,000.
    EXPECT_EQ(EMUIO.PlayerScores[1].Value(), 1150000u);
    EXPECT_EQ(T()->mCreditCounts[1], 21);
    EXPECT_TRUE(HasGoal(8));
    // 0xF stands for a blank digit. Blanking the display during the conversion keeps the next
    // update from paying the same credits again.
    EXPECT_EQ(Mpu35_Board.Memory[685] >> 4, 0xF) << "the credit digits are blank";
    Frames(1);
    EXPECT_EQ(EMUIO.PlayerScores[1].Value(), 1150000u) << "a blank display converts nothing";
    // Between games the machine has no current player: the credits stay.
    Credits(3, 0);
    EMUIO.CurrentPlayer = 0;
    Frames(1);
    EXPECT_EQ(Mpu35_Board.Memory[685] >> 4, 3);
    for (int count : T()->mCreditCounts) EXPECT_LE(count, 21);
    // EmuHW is global, so the hook would otherwise stay set after this test's body.
    EmuHW.GetNumPlayers = nullptr;
}

TEST_F(KingsvarrowTest, SoundCommandsLoopOnChannelOneAndTwoMakeGoals) {
    Play();
    SetChannel(1, 512);
    // With 512 on channel 1, command 400 is swallowed and the channel keeps its command, while 335
    // passes unchanged.
    EXPECT_EQ(mTable->FilterSoundCommand(400), 0);
    EXPECT_EQ(Emu_SoundChannels[1].Command, 512);
    EXPECT_EQ(mTable->FilterSoundCommand(335), 335);
    SetChannel(1, 0);
    EXPECT_EQ(mTable->FilterSoundCommand(32), 0);
    Frames(1);
    EXPECT_TRUE(HasGoal(1));
    EXPECT_EQ(T()->mSound513Counts[0], 1);
    // The channel is emptied again so that only the time since the first start, a single update,
    // can hold the count at 1.
    SetChannel(1, 0);
    mTable->FilterSoundCommand(32);
    Frames(1);
    EXPECT_EQ(T()->mSound513Counts[0], 1) << "within six seconds the start counts once";

    // Command 12 between 56 and 57 breaks the pair, so goal 2 needs the two directly after each
    // other.
    for (int c : {56, 12, 57}) mTable->OnSoundCommand(c);
    EXPECT_FALSE(HasGoal(2));
    for (int c : {56, 57}) mTable->OnSoundCommand(c);
    EXPECT_TRUE(HasGoal(2));
}

TEST_F(KingsvarrowTest, SwitchGoalsAndTheSoundRowsOfTheTwoPlaceTrough) {
    Play(2);
    mTable->mCurrentPlayer = 1;
    for (int i = 0; i < 5; ++i) mTable->SetSwitch(33, 1);
    EXPECT_TRUE(HasGoal(0)) << "five closings of switch 33 for one player";
    EXPECT_FALSE(HasGoal(7));
    SetLamp(20, true);
    mTable->SetSwitch(29, 1);
    EXPECT_TRUE(HasGoal(6));
    SetLamp(59, true);
    mTable->SetSwitch(21, 1);
    EXPECT_FALSE(HasGoal(3)) << "without its drop targets none is down";
    // The score arrives through the timeline, so the goal can only be seen after the next update.
    timeline.Score(timeline.Frame(), 0, 500000);
    Frames(1);
    EXPECT_TRUE(HasGoal(4));
    mTable->ResetObjects(1);
    // Commands 256 to 259 belong on channels 2 to 5, which leaves channel 1 to the looping sounds.
    for (int c = 256; c <= 259; ++c)
        if (const EmuSoundCommand* row = RomTable_SoundRow(c)) {
            EXPECT_EQ(row->Channel, c - 254);
        }
}

TEST_F(KingsvarrowTest, WithoutAnOutholeEveryBallWaitsInTheTrough) {
    ASSERT_EQ(LoadClass(), 1) << mTrace.Text();
    EXPECT_EQ(mTable->FillTrough(), 0);
    EXPECT_EQ(mTable->mTrough.BallCount, 3);
    EXPECT_EQ(mTable->ResetBalls(0), 0);
}

} // namespace kingsvarrow_test

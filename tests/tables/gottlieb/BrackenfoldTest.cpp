// Brackenfold: lamps copied to solenoids and lamps, the camera switches of the definition's
// objects, the three sound rows that continue another sound, the goals and the runway lamps.

#include "support/tables/RomTableRig.h"
#include "GottliebRig.h"

#include "emu/core/EmuSwitches.h"
#include "objects/PBObjects.h"
#include "objects/CPBLamp.h"
#include "objects/CPBUnique.h"
#include "table/CPBPlayerInfo.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/gottlieb/Brackenfold.h"

namespace brackenfold_test {

using gottlieb_rig::Lamp;

class BrackenfoldTest : public rom_table_rig::RomRigTest<CPBTableBrackenfold> {};

TEST_F(BrackenfoldTest, LampsDriveSolenoidsAndTheCameraSwitchesStayOffTheMachine) {
    Play();
    EXPECT_EQ(gCabinetPresses.perPressDelay[0], 270);
    EXPECT_EQ(mTable->mAddPlayersTimer, 510);
    EXPECT_EQ(gStartPressLength, 125);
    EXPECT_EQ(mTable->mScoreRollsAt100M, 1);
    // Lamp 2 drives solenoid 10 (bit 9), lamp 12 solenoid 12 (bit 11); lamp 13 copies lamp 40 to
    // lamp 51 and puts lamp 47 out.
    timeline.At(0, [] {
        for (int n : {2, 12, 13, 40, 47}) Lamp(n, true);
    });
    Frames(1);
    EXPECT_TRUE(CPBTable::IsSolenoidOn(9));
    EXPECT_TRUE(CPBTable::IsSolenoidOn(11));
    EXPECT_TRUE(CPBTable::IsLampOn(51));
    EXPECT_FALSE(CPBTable::IsLampOn(47));
    timeline.At(1, [] {
        Lamp(2, false);
        Lamp(13, false);
    });
    Frames(1);
    EXPECT_FALSE(CPBTable::IsSolenoidOn(9));
    EXPECT_FALSE(CPBTable::IsLampOn(51));

    // The camera switches: 1002 alone nothing; with two balls in play nothing; with one ball
    // 1001 then 1002.
    mTable->SelectDefaultCamera(0, 0);
    mTable->SetCameraMode(1);
    EXPECT_EQ(mTable->SetSwitch(1002, 1), 1);
    EXPECT_EQ(T()->mCameraSwitched, 0);
    mTable->mBalls[0]->mState = kPBBallInPlay;
    mTable->mBalls[1]->mState = kPBBallInPlay;
    mTable->SetSwitch(1001, 1);
    EXPECT_EQ(T()->mCameraSwitched, 0);
    mTable->mBalls[1]->mState = kPBBallNone;
    mTable->SetSwitch(1001, 0);
    EXPECT_EQ(T()->mCameraSwitched, 0) << "an opening switch does nothing";
    mTable->SetSwitch(1001, 1);
    EXPECT_EQ(T()->mCameraSwitched, 1);
    EXPECT_EQ(mTable->mCameraMode, 9);
    mTable->SetSwitch(1002, 1);
    EXPECT_EQ(T()->mCameraSwitched, 0);
    EXPECT_EQ(mTable->mCameraMode, CPBPlayerInfo::Instance()->GetCameraMode(0));
}

TEST_F(BrackenfoldTest, SoundCommandsEndTheGameAndAwardGoals0And2) {
    Play();
    // Command 13 opens a window of 60 frames for 275.
    struct Case {
        int after;
        bool goal;
    };
    for (const Case& c : {Case{59, true}, Case{60, false}}) {
        SCOPED_TRACE(c.after);
        ForgetGoals();
        const int at = timeline.Frame();
        timeline.Sound(at, 13);
        timeline.Sound(at + c.after, 275);
        Frames(c.after + 1);
        EXPECT_EQ(HasGoal(2), c.goal);
    }
    timeline.Sound(timeline.Frame(), 533);
    // The prefix scheme: 30 then 5 plays the machine's last byte + 512.
    timeline.At(timeline.Frame() + 1, [] { GSys80_Block.LastSoundCommand = 3; });
    timeline.Sound(timeline.Frame() + 1, 30);
    timeline.Sound(timeline.Frame() + 1, 5);
    timeline.Sound(timeline.Frame() + 2, 7);
    Frames(3);
    EXPECT_TRUE(HasGoal(0));
    EXPECT_EQ(Emu_SoundChannels[1].Command, 7);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_EQ(gGameStarted, 0) << "the game ended";
}

TEST_F(BrackenfoldTest, LampWatchesHoldsSwitchesAndScoreAwardTheirGoals) {
    Play();
    // Goal 5: lamp 34 lit for 2000 ms while lamps 31 to 33 stay dark; lamp 33 restarts it.
    Lamp(34, true);
    Frames(60);
    Lamp(33, true);
    Frames(1);
    Lamp(33, false);
    Frames(124);
    EXPECT_FALSE(HasGoal(5));
    Frames(2);
    EXPECT_TRUE(HasGoal(5));
    Lamp(34, false);
    // Goal 3: lamp 33 clears only lamp 32's hold; its timer goes on where it was.
    Lamp(32, true);
    Frames(100);
    Lamp(32, false);
    Lamp(33, true);
    Frames(20);
    Lamp(33, false);
    const int32_t kept = T()->mLamp32Timer;
    EXPECT_GT(kept, 0);
    Lamp(32, true);
    Frames(kept / 16 + 1);
    EXPECT_TRUE(HasGoal(3));
    Lamp(32, false);
    // Switch 72: lamps 36..38 lit, lamp 39 seen within 200 ms (goal 1) and lamp 43 (goal 7).
    for (int n : {36, 37, 38, 39, 43}) Lamp(n, true);
    Frames(1);
    Lamp(39, false);
    Lamp(43, false);
    Frames(15); // 250 ms after lamp 39
    mTable->SetSwitch(72, 1);
    EXPECT_FALSE(HasGoal(1));
    Lamp(39, true);
    Lamp(43, true);
    Frames(1);
    mTable->SetSwitch(72, 1);
    EXPECT_TRUE(HasGoal(1));
    EXPECT_TRUE(HasGoal(7));
    // Switches 45 (lamp 10) and 76 (lamp 9's hold).
    mTable->SetSwitch(45, 1);
    EXPECT_FALSE(HasGoal(8));
    Lamp(10, true);
    mTable->SetSwitch(45, 1);
    EXPECT_TRUE(HasGoal(8));
    Lamp(9, true);
    Frames(1);
    mTable->SetSwitch(76, 1);
    EXPECT_TRUE(HasGoal(6));
    // A score from below 10,000,000 past 30,000,000 in one frame: goals 4 and 9.
    timeline.Score(timeline.Frame(), 0, 31000000);
    Frames(1);
    EXPECT_TRUE(HasGoal(4));
    EXPECT_TRUE(HasGoal(9));
}

TEST_F(BrackenfoldTest, TheSoundRowsContinueRowsEightAndNineAfterEveryReset) {
    sounds.SetRow(8, 0x7F000008, 0x7F100008, 3, -1, 40);
    sounds.SetRow(9, 0x7F000009, 0, 4, 0, 20);
    Play();
    auto check = [] {
        const EmuSoundCommand* r10 = RomTable_SoundRow(10);
        const EmuSoundCommand* r11 = RomTable_SoundRow(11);
        const EmuSoundCommand* r12 = RomTable_SoundRow(12);
        ASSERT_TRUE(r10 && r11 && r12);
        EXPECT_EQ(r10->Sample, 0x7F100008u);
        EXPECT_EQ(r10->Channel, 3);
        EXPECT_EQ(r10->Loop, -1);
        EXPECT_FLOAT_EQ(r10->StartPosition, 80.933f);
        EXPECT_EQ(r11->NextSample, 0x7F000009u);
        EXPECT_EQ(r11->DuckPercent, 20);
        EXPECT_FLOAT_EQ(r11->LoopPosition, 43.661f);
        EXPECT_EQ(r12->NextSample, 0x7F100008u);
        EXPECT_EQ(r12->Channel, 3);
        EXPECT_FLOAT_EQ(r12->LoopPosition, 62.199f);
    };
    check();
    Emu_CopySoundCommandTable(); // the refill of a machine reset
    check();
}

class BrackenfoldToyTest : public rom_table_rig::RomRigTest<CPBTableBrackenfold> {};

TEST_F(BrackenfoldToyTest, TheRunwayChasesTwoLampsFromPositionFourDown) {
    gottlieb_rig::UsePlayfieldObjects();
    Play(1, gottlieb_rig::SmokeToy("Runway", kCBBrackenfoldRunwayLamps, {100}));
    auto* toy = dynamic_cast<CPBUnique*>(mTable->FindObject("Runway"));
    ASSERT_NE(toy, nullptr);
    auto* s = PBUnique_State<brackenfold::RunwayState>(toy);
    ASSERT_NE(s, nullptr);
    // Once a period (100 ms: seven frames of 16) the lit pair moves: (4, 9), (3, 8), (2, 7),
    // (1, 6), (0, 5), (4, 9).
    std::vector<int> steps;
    for (int f = 0; f < 45; ++f) {
        Frames(1);
        if (steps.empty() || steps.back() != s->step) steps.push_back(s->step);
    }
    EXPECT_EQ(steps, (std::vector<int>{0, 4, 3, 2, 1, 0, 4}));
    const int step = s->step;
    for (int i = 0; i < 10; ++i) {
        const bool lit = i == step || i == step + 5;
        EXPECT_EQ(s->a[i]->state, lit ? 1 : 0) << i;
        EXPECT_EQ(s->b[i]->state, 0) << i;
        EXPECT_EQ(mTable->mLighting.GetUniqueLight(i), lit ? 1 : 0) << i;
    }
    // Lamp 13 lit: the B row and its lights instead.
    timeline.Lamp(timeline.Frame(), 13, true);
    Frames(1);
    EXPECT_EQ(s->b[s->step]->state, 1);
    EXPECT_EQ(s->a[s->step]->state, 0);
    EXPECT_EQ(mTable->mLighting.GetUniqueLight(s->step + 10), 1);
    EXPECT_EQ(mTable->mLighting.GetUniqueLight(s->step), 0);
}

} // namespace brackenfold_test

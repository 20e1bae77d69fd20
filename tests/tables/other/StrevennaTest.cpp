// Strevenna (88, MPU-35): tilt and game over from lamps held a while, the solenoids renamed by the
// relay lamp, the sound variants and their turn, the DIP store, the lamp strip, the ten goals.

#include "OtherRig.h"

#include "boards/Mpu35Board.h"
#include "emu/core/SoundChannels.h"
#include "tables/common/HudLampStrip.h"
#include "tables/other/Strevenna.h"

namespace strevenna_test {

class StrevennaTest : public other_rig::OtherRigTest<CPBTableStrevenna> {};

TEST_F(StrevennaTest, LoadsWithItsSettingsAndKeepsTheGeneralIlluminationFull) {
    Play();
    EXPECT_EQ(gTiltThreshold, 3.5f);
    EXPECT_EQ(mTable->mScoreRollsAt10M, 1);
    EXPECT_EQ(mTable->mFreeCam.centre.z, 2850.0f);
    EXPECT_EQ(mTable->GetTrackedBall(), 0);
    EMUIO.GI[2] = 3;
    Frames(1);
    EXPECT_EQ(EMUIO.GI[2], 8);
    EXPECT_EQ(mTable->mGILevels[2], 1.0f);
    EXPECT_EQ(gCabinetPresses.perPressDelay[0], 180);
    EXPECT_EQ(gStartButtonHold, 150);
    EXPECT_EQ(Emu_SoundEndWatch.Callback, &CPBTableStrevenna::OnSoundSampleEnd);
}

TEST_F(StrevennaTest, TiltAndGameOverNeedTheirLampsLitForMoreThanThirtyUpdates) {
    Play();
    timeline.Lamp(0, 51, true);
    Frames(30);
    EXPECT_EQ(gTilted, 0);
    Frames(1);
    EXPECT_EQ(gTilted, 1);
    EmuHW.MachineGameOver = 0;
    timeline.Lamp(31, 50, true);
    timeline.Lamp(40, 50, false); // a break starts the count again
    timeline.Lamp(41, 50, true);
    Frames(40);
    EXPECT_EQ(EmuHW.MachineGameOver, 0);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
}

TEST_F(StrevennaTest, SoundCommandsTakeTheirVariantsInTurn) {
    Play();
    struct Case {
        int command, turn, played;
    };
    const Case cases[] = {{15, 0, 94},  {15, 3, 95},  {85, 1, 181}, {86, 2, 182}, {60, 2, 98},
                          {80, 3, 179}, {90, 7, 187}, {59, 1, 59},  {81, 1, 81},  {91, 5, 91}};
    for (const Case& c : cases) {
        gStrevennaSoundVariant = c.turn;
        EXPECT_EQ(mTable->FilterSoundCommand(c.command), c.played) << c.command << " turn " << c.turn;
    }
    // Every sample's end moves the turn on (past 255 to 0), and the music of channel 3 starts again
    // when another command's sample ended.
    gStrevennaSoundVariant = 255;
    Emu_SoundChannels[3].Command = 0;
    Emu_SoundChannels[3].Stopped = 1;
    CPBTableStrevenna::OnSoundSampleEnd(40);
    EXPECT_EQ(gStrevennaSoundVariant, 0);
    ASSERT_EQ(Emu_PlaySoundCmd(7, 3, 31), 1);
    CPBTableStrevenna::OnSoundSampleEnd(7);
    EXPECT_EQ(Emu_SoundChannels[3].Command, 7);
    Emu_StopSoundChannel(3);
    Emu_SoundChannels[3].Stopped = 0;
    Emu_SoundChannels[3].Command = 7;
    CPBTableStrevenna::OnSoundSampleEnd(12);
    EXPECT_EQ(Emu_SoundChannels[3].Stopped, 0);
    EXPECT_EQ(Emu_SoundHistory.Commands[Emu_SoundHistory.Count - 1], 7) << "channel 3 played its command again";
}

TEST_F(StrevennaTest, TheDipStoreIsTheMenusAndTheBoards) {
    ASSERT_EQ(LoadClass(), 1) << mTrace.Text();
    struct Case {
        int number, on;
    };
    // Factory: 0x20, 0xA0, 0x20, 0x37.
    for (const Case& c : {Case{6, 1}, Case{14, 1}, Case{16, 1}, Case{22, 1}, Case{25, 1}, Case{30, 1},
                          Case{1, 0}, Case{31, 0}, Case{40, 0}, Case{0, 0}, Case{41, 0}, Case{-3, 0}})
        EXPECT_EQ(mTable->GetDipSwitch(c.number) != 0, c.on == 1) << c.number;
    EXPECT_EQ(Mpu35_DipBanks[3], 0x37);
    mTable->SetDipSwitch(31, 1);
    mTable->SetDipSwitch(6, 0);
    mTable->SetDipSwitch(40, 1);
    mTable->SetDipSwitch(41, 1); // not written
    mTable->SetDipSwitch(0, 1);
    EXPECT_EQ(Mpu35_DipBanks[3], 0x77) << "the board reads the menu's change at once";
    EXPECT_EQ(Mpu35_DipBanks[0], 0x00);
    EXPECT_EQ(Mpu35_DipBanks[4], 0x80);
    EXPECT_EQ(Mpu35_DipReader(4), 0x77) << "a machine restart reads the table's store";
    // A plain restart keeps the switches; a factory reset puts the factory banks back.
    mTable->mRestartState = 1;
    mTable->mRestartFactory = 0;
    mTable->UpdateMachineRestart();
    EXPECT_EQ(mTable->GetDipSwitch(31) != 0, true);
    mTable->mRestartState = 1;
    mTable->mRestartFactory = 1;
    mTable->UpdateMachineRestart();
    EXPECT_EQ(mTable->GetDipSwitch(31), 0);
    EXPECT_EQ(Mpu35_DipBanks[0], 0x20);
    EXPECT_EQ(Mpu35_DipBanks[4], 0x80) << "the fifth byte has no factory setting";
}

TEST_F(StrevennaTest, TheRelayLampRenamesSolenoidsAndSolenoidSixCountsOnlyWithABallInPlay) {
    Play();
    timeline.Score(0, 0, 900000);
    Frames(1);
    // With the relay lamp lit, solenoid 9 is solenoid 17: the score is recorded for goal 9.
    SetLamp(15, true);
    mTable->OnSolenoid(9, 1);
    EXPECT_EQ(T()->mScoreAtSolenoid17, 900000u);
    SetLamp(15, false);
    EMUIO.PlayerScores[0].Set(950000);
    mTable->OnSolenoid(9, 1);
    EXPECT_EQ(T()->mScoreAtSolenoid17, 900000u);
    BallsInPlay(0);
    mTable->OnSolenoid(6, 1);
    EXPECT_EQ(GoalMask(), 0u);
    EXPECT_EQ(T()->mSolenoid6Counts[0], 0);
    BallsInPlay(1);
    for (int i = 0; i < 9; ++i) {
        mTable->OnSolenoid(6, 1);
        mTable->OnSolenoid(6, 0);
    }
    EXPECT_TRUE(HasGoal(4));
    EXPECT_FALSE(HasGoal(6));
    mTable->OnSolenoid(6, 1);
    EXPECT_TRUE(HasGoal(6));
}

TEST_F(StrevennaTest, GoalsFromSwitchesScoresAndFlashingLamps) {
    Play();
    // Switches count only with a ball in play.
    BallsInPlay(0);
    mTable->SetSwitch(34, 1);
    mTable->SetSwitch(5, 1);
    EXPECT_EQ(GoalMask(), 0u);
    BallsInPlay(1);
    mTable->SetSwitch(34, 1);
    mTable->SetSwitch(5, 1);
    EXPECT_EQ(GoalMask(), 0x6u);

    // The score crossing 5,000,000 (goal 8); 1,000,000 above the score at solenoid 17 (goal 9).
    struct Case {
        uint64_t at17, before, now;
        uint32_t goals;
    };
    const Case cases[] = {{4000000, 4000000, 4999999, 0},
                          {4000000, 4999999, 5000000, 1u << 8 | 1u << 9},
                          {4500000, 4999999, 5000000, 1u << 8},
                          {6000000, 6000000, 6999999, 0},
                          {6000000, 6999999, 7000000, 1u << 9},
                          {6000000, 6000000, 5900000, 0}};
    for (const Case& c : cases) {
        *CPBSaveData::Goals(88) = 0;
        mTable->RefreshGoalFlags();
        T()->mScoreAtSolenoid17 = c.at17;
        EMUIO.PlayerScores[0].Set(c.before);
        Frames(1);
        EMUIO.PlayerScores[0].Set(c.now);
        Frames(1);
        EXPECT_EQ(GoalMask() & 0x300u, c.goals) << c.before << " -> " << c.now;
    }

    // A lamp lit once has one change; lamps 80 to 82 flashing (more than six changes) are goal 5.
    ForgetGoals();
    SetLamp(52, true);
    Frames(1);
    SetLamp(52, false);
    Frames(1);
    EXPECT_EQ(T()->mChanges[0], 1);
    SetLamp(53, true);
    Frames(20);
    EXPECT_EQ(T()->mFlashing[1], 0) << "a steady lamp never flashes";
    for (int i = 0; i < 4; ++i) {
        for (int lamp : {80, 81, 82}) SetLamp(lamp, true);
        Frames(1);
        for (int lamp : {80, 81, 82}) SetLamp(lamp, i == 3);
        Frames(1);
    }
    EXPECT_FALSE(HasGoal(5)) << "six changes: the first switch-on after the reset is not counted";
    for (int lamp : {80, 81, 82}) SetLamp(lamp, false);
    Frames(1);
    EXPECT_TRUE(HasGoal(5));
    EXPECT_FALSE(HasGoal(0)) << "without its horseshoe targets the table never completes goal 0";
    ForgetGoals();
    EXPECT_EQ(T()->mFlashing[6], 1) << "flashing lamps stay flashing over a new game";

    // Lamp 42 lit for more than 180 updates is goal 3.
    SetLamp(42, true);
    Frames(180);
    EXPECT_FALSE(HasGoal(3));
    Frames(1);
    EXPECT_TRUE(HasGoal(3));
}

TEST(StrevennaStrip, TheLampStripSitsUnderItsControlAndShowsTheLitLamps) {
    static const HudStripLamp lamps[] = {{52, 42, 156, 71, 66}, {57, 401, 156, 70, 66}};
    const HudLampStrip strip = {0x13BE0001, 512, 148, 116, lamps, 2};
    std::memset(&EMUIO, 0, sizeof EMUIO);
    EMUIO.Lamps[57 / 8] = uint8_t(1 << (57 % 8));
    // Landscape 1920 x 1080: scale 0.8 both ways, the strip at the control's left edge.
    auto quads = HudLampStrip_Quads(strip, 100, 300, 600, 1920, 1080);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_FLOAT_EQ(quads[0].dstX, 100);
    EXPECT_FLOAT_EQ(quads[0].dstW, 512 * 0.8f);
    EXPECT_FLOAT_EQ(quads[0].dstH, 148 * 0.8f);
    EXPECT_FLOAT_EQ(quads[1].srcU, 401);
    EXPECT_FLOAT_EQ(quads[1].dstX, 100 + 401 * 0.8f);
    EXPECT_FLOAT_EQ(quads[1].dstY, 300 + 40 * 0.8f);
    // Portrait 1080 x 1920: scale 1920 / 1920 x 0.7 across, centred on the control.
    quads = HudLampStrip_Quads(strip, 100, 300, 600, 1080, 1920);
    EXPECT_FLOAT_EQ(quads[0].dstX, 100 + (600 - 512 * 0.7f) / 2);
    EXPECT_FLOAT_EQ(quads[0].dstH, 148 * 0.7f);
    std::memset(&EMUIO, 0, sizeof EMUIO);
}

} // namespace strevenna_test

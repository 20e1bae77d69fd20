// Arkenfell (65, System 11): the lamps followed for the icon strip, the switch sequence and the
// shot of switch 11, the shot window of switch 34, lamp 16, the music resumed by commands 4, 10 and
// 15, the reworked rows, the light and the backglass wheel on the solenoid port, the multiball flag
// and camera reset, the end of the initials; the spinning wheel and the ball re-launcher.

#include "OtherRig.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundCommands.h"
#include "objects/CPBTrap.h"
#include "support/tables/ExtToyFixture.h"
#include "support/tables/RomTableSmoke.h"
#include "table/CPBPlayerInfo.h"
#include "tables/TableClasses.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/other/Arkenfell.h"

#include <vector>

namespace arkenfell_test {

class ArkenfellTest : public other_rig::OtherRigTest<CPBTableArkenfell> {
protected:
    // Inverts the lamp and then runs the given number of updates, once per change. An odd number
    // of changes leaves the lamp inverted: five changes from dark end with it lit.
    void Blink(int lamp, int changes, int every) {
        for (int i = 0; i < changes; ++i) {
            SetLamp(lamp, !IsOn(lamp));
            Frames(every);
        }
    }
    // Lamps are packed eight to a byte, lowest bit first: lamp 58 is bit 2 of byte 7.
    static bool IsOn(int lamp) { return (EMUIO.Lamps[lamp / 8] >> (lamp % 8)) & 1; }
};

// The strip's index is counted in two ways. A blinking lamp gives its number minus 56, so lamp 58
// is 2, while a lamp found by the lit scan gives its number minus 57, so lamp 58 is 1 and lamp 64
// is 7. The same lamp therefore moves the highlight from 1 to 2 once its blinking counts.
TEST_F(ArkenfellTest, TheStripShowsTheLampBlinkedEightTimesOrTheLastLitUntilAllEightBlink) {
    Play();
    EXPECT_EQ(T()->mHighlight, -1);
    SetLamp(64, true);
    Frames(1);
    EXPECT_EQ(T()->mHighlight, 7) << "lamp 64 lit, none blinking";
    EXPECT_EQ(T()->mHighlightBlinks, 0);
    SetLamp(64, false);
    Blink(58, 5, 2);
    EXPECT_EQ(T()->mChangeCounts[2], 5) << "blinking from its fifth change";
    EXPECT_EQ(T()->mHighlight, 1) << "lit before it counted as blinking: the lit scan reads lamps 57 on";
    // Three more changes at the same pace bring the count from 5 to 8, the point where blinking
    // takes over from the lit scan.
    Blink(58, 3, 2);
    EXPECT_EQ(T()->mHighlight, 2) << "its eighth change";
    EXPECT_EQ(T()->mHighlightBlinks, 1);
    // With 61 updates after each change the count never builds up, however many changes follow.
    Blink(59, 8, 61);
    EXPECT_EQ(T()->mChangeCounts[3], 0) << "a quiet spell of 60 updates starts the count again";
    // All eight lamps change together, eight times over, so each reaches the blinking count and no
    // single one can be picked.
    for (int i = 0; i < 8; ++i) {
        for (int lamp = 56; lamp <= 63; ++lamp) SetLamp(lamp, !IsOn(lamp));
        Frames(2);
    }
    EXPECT_EQ(T()->mHighlight, -1) << "all eight blinking";
    gGamePaused = 1;
    Frames(1);
    gGamePaused = 0;
    EXPECT_EQ(T()->mHighlight, -1);
}

TEST_F(ArkenfellTest, SwitchGoalsTheShotOfSwitchElevenTheShotWindowAndLampSixteen) {
    Play();
    struct Sequence {
        std::vector<int> switches;
        bool goal0;
    };
    // Switch 25 must be followed by 28 with neither 11 nor 30 in between. The last case closes 28
    // alone after a broken sequence, which shows that nothing of the earlier 25 is left.
    for (const Sequence& c : {Sequence{{25, 28}, true}, Sequence{{25, 11, 28}, false},
                              Sequence{{25, 30, 28}, false}, Sequence{{28}, false}}) {
        ForgetGoals();
        for (int s : c.switches) mTable->SetSwitch(s, 1);
        EXPECT_EQ(HasGoal(0), c.goal0) << c.switches.size();
    }
    ForgetGoals();
    mTable->SetSwitch(25, 1);
    mTable->SetSwitch(28, 1);
    // A second closing of 28 does not take back the goal the first one recorded.
    mTable->SetSwitch(28, 1);
    EXPECT_TRUE(HasGoal(0));
    // Goal 1: the shot after switch 11, by solenoid 4 or command 161.
    ForgetGoals();
    // Solenoid 4 before switch 11 gives nothing, because no award is pending yet.
    mTable->OnSolenoid(4, 1);
    EXPECT_FALSE(HasGoal(1));
    mTable->SetSwitch(11, 1);
    EXPECT_EQ(T()->mAwardPending, 1);
    // The command passes through the filter unchanged, and on its way records the goal and uses up
    // the pending award.
    EXPECT_EQ(mTable->FilterSoundCommand(161), 161);
    EXPECT_TRUE(HasGoal(1));
    EXPECT_EQ(T()->mAwardPending, 0);
    // Goal 7 only within 60 updates of switch 34.
    const std::vector<uint16_t> g7 = {0x001E, 0x0877, 0x0039, 0x1470, 0x0873, 0x003F, 0x2201, 0,
                                      0,      0,      0x2A0F, 0x003F, 0x1136, 0x003E, 0x086D};
    // The count includes the update that reads the row: for 60, the switch closes, 59 updates pass
    // and the 60th sees the row; for 61 it comes one too late. The 0 case closes no switch, and by
    // then the window of the case before has run out.
    for (int after : {60, 61, 0}) {
        ForgetGoals();
        // Blanks the row first, so the codes of the previous case cannot complete the goal while
        // the updates are counted.
        Row({});
        if (after) mTable->SetSwitch(34, 1);
        Frames(std::max(after - 1, 0));
        Row(g7);
        Frames(1);
        EXPECT_EQ(HasGoal(7), after == 60) << after;
    }
    Row({});
    SetLamp(16, true);
    // Lamp 16 needs 121 lit updates; 120 are not enough.
    Frames(120);
    EXPECT_FALSE(HasGoal(4));
    Frames(1);
    EXPECT_TRUE(HasGoal(4));
}

TEST_F(ArkenfellTest, TheResumedCommandsCarryOnWithTheMusicAndTheRowsAreReworked) {
    Play();
    struct Case {
        int music;
        int remembered;
        int fromRow; // the resource row whose continuation or sample follows (0: none)
        bool sample; // that row's sample
        float loopAt;
    };
    // Music 2 goes on with row 2's own sample, music 9 with the sample of row 8, and music 16 with
    // its row's continuation instead of its sample. If music 10 itself is playing, the remembered
    // music 21 is used. With music 0 or 18 there is nothing to resume, and both the next sample
    // and the loop position are 0.
    const Case cases[] = {{2, 0, 2, true, 8.825f},   {9, 0, 8, true, 28.13f}, {16, 0, 16, false, 0.0f},
                          {10, 21, 21, true, 9.45f}, {0, 0, 0, false, 0.0f},  {18, 0, 0, false, 0.0f}};
    for (const Case& c : cases) {
        SetChannel(3, c.music);
        gArkenfell.rememberedMusic = c.remembered;
        EmuSoundCommand* row = RomTable_SoundRow(10);
        ASSERT_NE(row, nullptr);
        // A value other than 0, so the check below proves that the filter clears the follow-up
        // command.
        row->NextCommand = 7;
        EXPECT_EQ(mTable->FilterSoundCommand(10), 10);
        EmuSoundCommand from{};
        if (c.fromRow) { ASSERT_EQ(RomTable_LoadedSoundRow(c.fromRow, &from), 1); }
        EXPECT_EQ(row->NextSample, c.fromRow ? (c.sample ? from.Sample : from.NextSample) : 0u) << c.music;
        EXPECT_FLOAT_EQ(row->LoopPosition, c.loopAt) << c.music;
        EXPECT_EQ(row->NextCommand, 0);
        // The music playing is remembered even when it is 0 or 18; only music 10 leaves the
        // earlier value in place, since otherwise a repeated command 10 would lose the music to go
        // back to.
        EXPECT_EQ(gArkenfell.rememberedMusic, c.music == 10 ? c.remembered : c.music);
    }
    // The row changes are checked after a reset of the objects: row 3 plays row 2's sample from
    // 18.101 on.
    mTable->ResetObjects(0);
    EmuSoundCommand two{};
    ASSERT_EQ(RomTable_LoadedSoundRow(2, &two), 1);
    EXPECT_EQ(RomTable_SoundRow(3)->Sample, two.Sample);
    EXPECT_FLOAT_EQ(RomTable_SoundRow(3)->StartPosition, 18.101f);
    EXPECT_EQ(RomTable_SoundRow(5)->Channel, 4);
    EXPECT_EQ(RomTable_SoundRow(204)->DuckPercent, 100);
    EXPECT_EQ(RomTable_SoundRow(52)->Channel, 1);
    EXPECT_NE(TableClasses_Find("CPBTableArkenfell"), nullptr);
}

TEST_F(ArkenfellTest, ThePortDrivesTheLightAndTheBackglassWheel) {
    ASSERT_EQ(LoadWithRealBalls(3, rom_table_smoke::SmokeToy("BackglassWheel", kCBArkenfellBGWheel)), 1);
    UseTimeline();
    StartGame();
    EXPECT_EQ(EMUIO.GI[0], 8) << "a new game";
    EXPECT_FLOAT_EQ(T()->mLightLevel, 0.0f);
    Frames(3);
    // Three steps of 0.34 make 1.02, so the level is held at 1.
    EXPECT_FLOAT_EQ(T()->mLightLevel, 1.0f) << "0.34 an update";
    // Bit 0x02 of the port switches the light off, and the level falls by the same step: 1 - 0.34
    // = 0.66.
    ArkenfellSolenoidPortHook(0x02);
    EXPECT_EQ(EMUIO.GI[0], 0);
    Frames(1);
    EXPECT_NEAR(T()->mLightLevel, 0.66f, 1e-5);
    auto* wheel =
        PBUnique_State<ArkenfellBGWheelState>(dynamic_cast<CPBUnique*>(mTable->FindObject("BackglassWheel")));
    ASSERT_NE(wheel, nullptr);
    // Bits 0x10 and 0x20 step the motor. Only one of them changes between neighbouring entries,
    // also from the last back to the first, and the order gives the direction.
    static const int lines[4] = {0x00, 0x10, 0x30, 0x20};
    // Starts at 1 because the lines already rest at 0x00; the first write is then 0x10, a real
    // step. After 200 steps the position is back at 0.
    for (int i = 1; i <= 200; ++i) {
        ArkenfellSolenoidPortHook(lines[i % 4]);
        // Switch 41 is closed at position 100 and open at 101, and closed again at 0, where the
        // round ends.
        if (wheel->motor.position == 100) { EXPECT_EQ(Emu_GetSwitch(41), 1); }
        if (wheel->motor.position == 101) { EXPECT_EQ(Emu_GetSwitch(41), 0); }
    }
    EXPECT_EQ(wheel->motor.position, 0) << "round once";
    EXPECT_EQ(Emu_GetSwitch(41), 1);
}

TEST_F(ArkenfellTest, TheMultiballFlagAndTheCameraResetThatWaitsForTwoHeldBalls) {
    ASSERT_EQ(LoadWithRealBalls(3, rom_table_smoke::SmokeObject("Trap_Trough", "PB_OBJECTTYPE_TRAP") +
                                       rom_table_smoke::SmokeObject("Trap_Back", "PB_OBJECTTYPE_TRAP")),
              1)
        << mTrace.Text();
    UseTimeline();
    StartGame();
    BallsInPlay(2);
    Frames(1);
    EXPECT_EQ(T()->mMultiball, 1);
    mTable->mMultiballCameraDelay = 5;
    // During multiball the call still returns the full delay length but leaves the running delay
    // at 5.
    EXPECT_EQ(mTable->SetMultiballCameraDelay(1), mTable->mMultiballCameraDelayLength);
    EXPECT_EQ(mTable->mMultiballCameraDelay, 5) << "frozen";
    // The drain clears the flag although two balls still count as in play, and those two balls
    // then refuse the camera reset.
    mTable->OnBallDrained(nullptr);
    EXPECT_EQ(T()->mMultiball, 0);
    EXPECT_EQ(mTable->CanResetCamera(), 0) << "balls active";
    BallsInPlay(0);
    PBPlayerRecord& record = CPBPlayerInfo::Instance()->Record(0);
    // With the player's multiball camera off, no balls in play is enough for a reset; with it on,
    // two balls must also be held in traps.
    record.multiballCamera = 0;
    EXPECT_EQ(mTable->CanResetCamera(), 1);
    record.multiballCamera = 1;
    auto* trough = dynamic_cast<CPBTrap*>(mTable->FindObject("Trap_Trough"));
    auto* back = dynamic_cast<CPBTrap*>(mTable->FindObject("Trap_Back"));
    ASSERT_TRUE(trough && back);
    trough->TrapBall(dynamic_cast<CPBBall*>(mTable->mBalls[0]));
    EXPECT_EQ(mTable->CanResetCamera(), 0) << "one held";
    back->TrapBall(dynamic_cast<CPBBall*>(mTable->mBalls[1]));
    EXPECT_EQ(mTable->CanResetCamera(), 1);
    // A successful CanResetCamera is more than a query: it also clears the player's multiball
    // camera and the delay.
    EXPECT_EQ(record.multiballCamera, 0);
    EXPECT_EQ(mTable->mMultiballCameraDelay, 0);
}

TEST_F(ArkenfellTest, TheInitialsEndWithTheirOwnText) {
    Play();
    // This row starts the initials entry, so the 0 checked further down is a real change from 1.
    Row({0, 0x0079, 0x1136, 0x2201, 0x0079, 0x1873, 0, 0, 0, 0x2209, 0x1136, 0x2209, 0x2201, 0x2209, 0x0877,
         0x0038});
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    Row({0, 0, 0x0876, 0x2209, 0x083D, 0x0876, 0, 0, 0, 0x086D, 0x0039, 0x003F, 0x1873, 0x0079, 0, 0x1234});
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0) << "position 15 is not compared";
}

class ArkenfellToyTest : public ext_toy_fixture::ExtToyTest<CPBTableArkenfell> {};

TEST_F(ArkenfellToyTest, TheWheelSpinsWhileItsSolenoidHoldsAndAHundredUpdatesAfter) {
    CPBUnique* wheel = Toy("Wheel", kCBArkenfellWheel);
    auto* s = PBUnique_State<ArkenfellWheelState>(wheel);
    ASSERT_NE(s, nullptr);
    // While the solenoid holds, each update turns the wheel by 16 x 0.0654, about 1.05, so ten
    // updates make about 10.46.
    wheel->onSolenoid(wheel, 1, 0);
    Updates(wheel, 10);
    EXPECT_NEAR(Rotation(wheel).y, 10 * 16 * 0.0654f, 1e-3);
    wheel->onSolenoid(wheel, 0, 0);
    // The run-out is counted in updates from the release: after 99 the wheel still spins, and the
    // hundredth stops it.
    Updates(wheel, 99);
    EXPECT_EQ(s->spinning, 1);
    Updates(wheel, 1);
    EXPECT_EQ(s->spinning, 0);
    const float stopped = Rotation(wheel).y;
    Updates(wheel, 5);
    EXPECT_FLOAT_EQ(Rotation(wheel).y, stopped);
}

TEST_F(ArkenfellToyTest, TheReLauncherTakesAFastBallAndSendsItOnFromItsPlace) {
    // The first three numbers are the place the ball is put, the last three the velocity it leaves
    // with.
    CPBUnique* trap = Toy("Launcher", kCBArkenfellTrap, {10, 20, 30, 1, -2, 3});
    CPBBall* ball = BallInPlay();
    Touch(trap, ball, {0, 30, 0});
    Updates(trap, 1);
    EXPECT_FLOAT_EQ(ball->mVelocity.y, 30.0f) << "30 is not fast enough";
    // The speed must be above 30, so 31 is taken. The ball is moved and given its new velocity by
    // the toy's update after the touch, and its previous-frame velocity is overwritten as well.
    Touch(trap, ball, {0, 31, 0});
    Updates(trap, 1);
    EXPECT_FLOAT_EQ(ball->GetPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(ball->GetPosition().z, 30.0f);
    EXPECT_FLOAT_EQ(ball->mVelocity.y, -2.0f);
    EXPECT_FLOAT_EQ(ball->mPrevFrameVelocity.z, 3.0f);
}

} // namespace arkenfell_test

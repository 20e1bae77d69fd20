// Ivorstane: the plastics fade and the camera of the lower level, the ball's drawing by height,
// the lamp follower, the goals and the playfield display's value; its toys; and our own 6502
// program strobing sound commands through a System 80 board into the table's sound handler.

#include "GottliebRig.h"
#include "support/TestRomBuilder.h"
#include "support/tables/ExtToyFixture.h"
#include "support/tables/RomTableRig.h"

#include "boards/GSys80.h"
#include "boards/GSys80Adapters.h"
#include "objects/CPBBall.h"
#include "scene/CActor.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/DoorToys.h"
#include "tables/gottlieb/Ivorstane.h"

namespace ivorstane_test {

using gottlieb_rig::Lamp;
using reel_table_test::gChimes;

class IvorstaneTest : public rom_table_rig::RomRigTest<CPBTableIvorstane> {
protected:
    // The six-digit display at row 2, columns 8..13 (0 for a blank).
    static void Display(std::vector<uint16_t> patterns) {
        for (int i = 0; i < 6; ++i) EMUIO.AlphaSegments[8 + i][2] = patterns[size_t(i)];
    }
};

TEST_F(IvorstaneTest, ThePlasticsFadeWithTheLowerLevelAndTheBallIsDrawnByHeight) {
    gottlieb_rig::UsePlayfieldObjects();
    Play();
    Lamp(0, true); // the game runs (a dark lamp 0 ends it)
    EXPECT_EQ(gStartButtonHold, 150);
    EXPECT_EQ(mTable->mTiltDropsFlippers, 1);
    EXPECT_EQ(mTable->mScoreRollsAt1M, 1);
    mTable->SetSwitch(16, 1);
    EXPECT_EQ(mTable->mCameraMode, 9);
    Frames(1);
    EXPECT_NEAR(T()->mPlasticsLevel[0], 0.032f, 1e-6f);
    Frames(10);
    mTable->SetSwitch(26, 1);
    EXPECT_EQ(T()->mPlasticsFadeTime, 500 - 11 * 16) << "the same direction does not restart the fade";
    Frames(30);
    EXPECT_FLOAT_EQ(T()->mPlasticsLevel[0], 1.0f);
    EXPECT_FLOAT_EQ(mTable->GetLightLevel(kPBLightGI1, 0), 0.0f);
    mTable->SetSwitch(31, 1);
    Frames(1);
    EXPECT_NEAR(T()->mPlasticsLevel[1], 484.0f / 500.0f, 1e-6f);
    Frames(31);
    EXPECT_FLOAT_EQ(T()->mPlasticsLevel[1], 0.0f);

    auto* ball = dynamic_cast<CPBBall*>(mTable->mBalls[0]);
    ASSERT_NE(ball, nullptr);
    struct Case {
        float z;
        uint32_t second;
    };
    for (const Case& c : {Case{839.9f, 2452}, Case{840.0f, 2052}, Case{860.0f, 2052}, Case{860.1f, 2429}}) {
        ball->SetPosition(0.0f, 0.0f, c.z);
        Frames(1);
        EXPECT_EQ(ball->BallActor()->mDrawPriority, c.second) << c.z;
    }
}

TEST_F(IvorstaneTest, TheTiltAndTheGamesEndComeFromLampsHeldForMoreThanThirtyFrames) {
    Play();
    timeline.Lamp(0, 0, true);
    timeline.Lamp(0, 1, true);
    Frames(30);
    EXPECT_EQ(gTilted, 0);
    Frames(1);
    EXPECT_EQ(gTilted, 1);
    timeline.Lamp(timeline.Frame(), 0, false);
    Frames(30);
    EXPECT_EQ(EmuHW.MachineGameOver, 0);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_EQ(gGameStarted, 0);
}

TEST_F(IvorstaneTest, TheDisplayTimesTheMultiplierLampAwardsGoals3And8AtADrain) {
    Play();
    struct Case {
        std::vector<uint16_t> display;
        int lamp;
        uint32_t value;
        uint32_t goals;
    };
    const Case cases[] = {
        {{0x003F, 0x2200, 0x005B, 0x004F, 0x0066, 0x006D}, 36, 12345, 0},
        {{0x003F, 0x006D, 0x003F, 0x003F, 0x003F, 0x2200}, 37, 50001, 1u << 3},
        {{0x003F, 0x007C, 0x007C, 0x007C, 0x007C, 0x0007}, 39, 66667, 1u << 3 | 1u << 8},
        {{0x0000, 0x0000, 0x006D, 0x003F, 0x003F, 0x003F}, 39, 5000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ForgetGoals();
        std::memset(EMUIO.Lamps, 0, sizeof EMUIO.Lamps);
        Lamp(c.lamp, true);
        Display(c.display);
        EXPECT_EQ(ivorstane::DisplayValue(), c.value);
        mTable->OnBallDrained(nullptr);
        EXPECT_EQ(GoalMask(), c.goals);
    }
}

TEST_F(IvorstaneTest, LampsSwitchesAndTheScoreAwardTheOtherGoals) {
    Play();
    // A score from 499,990 to 1,200,000 in one frame: goals 4 and 9.
    timeline.Score(0, 0, 499990);
    timeline.Score(1, 0, 1200000);
    Frames(2);
    EXPECT_TRUE(HasGoal(4));
    EXPECT_TRUE(HasGoal(9));
    // Goal 7: lamps 18, 19 and 20 each lit within 400 ms while a ball is active.
    mTable->mBalls[0]->mState = kPBBallInPlay;
    timeline.Lamp(timeline.Frame(), 18, true);
    timeline.Lamp(timeline.Frame() + 1, 18, false);
    timeline.Lamp(timeline.Frame() + 10, 19, true);
    timeline.Lamp(timeline.Frame() + 11, 19, false);
    timeline.Lamp(timeline.Frame() + 26, 20, true);
    Frames(27);
    EXPECT_FALSE(HasGoal(7)) << "lamp 18 was lit 416 ms before lamp 20";
    timeline.Lamp(timeline.Frame(), 19, true);
    timeline.Lamp(timeline.Frame(), 18, true);
    Frames(1);
    EXPECT_TRUE(HasGoal(7));
    // Switches 41 (lamp 45) and 22 (lamp 44, no drop target raised).
    mTable->SetSwitch(41, 1);
    EXPECT_FALSE(HasGoal(6));
    Lamp(45, true);
    mTable->SetSwitch(41, 1);
    EXPECT_TRUE(HasGoal(6));
    Lamp(44, true);
    mTable->SetSwitch(22, 1);
    EXPECT_TRUE(HasGoal(5)) << "a table without drop targets has none raised";
    // Lamps 12..17 drive solenoids 12..17; sound 1 resets the channels.
    timeline.Lamp(timeline.Frame(), 14, true);
    Frames(1);
    EXPECT_TRUE(CPBTable::IsSolenoidOn(13));
    EXPECT_EQ(mTable->GetTrackedBall(), 0);
}

// Our 6502 program on the real System 80 board: a sound byte strobed on RIOT 2's port A reaches
// the board's sound handler of the table, which plays it on channel 1 after the table's filter.
TEST_F(IvorstaneTest, SoundBytesFromOurProgramReachTheTablesHandlerAndFilter) {
    ASSERT_EQ(LoadClass(), 1) << mTrace.Text();
    ASSERT_EQ(GSys80_SoundHandler, &Ivorstane_SoundHandler);
    static const TestRom rom = BuildTestRom(TestRomCpu::M6502, std::string(PB_SOURCE_DIR) + "/tests/fixtures/roms/gsys80.s",
                                            {{"LOW", 0x1000}, {"CODE", 0x2000}, {"VECTORS", 0x3FFA}, {"HIGH", 0x9000}});
    ASSERT_FALSE(rom.image.empty()) << rom.log;
    const std::vector<uint8_t> pieces[4] = {TestRomSlice(rom.image, 0x1000, 0x800), {},
                                            TestRomSlice(rom.image, 0x2000, 0x1000),
                                            TestRomSlice(rom.image, 0x3000, 0x1000)};
    for (int p : {0, 2, 3}) GSys80_RomPieces.Image[p] = {pieces[p].data(), uint32_t(pieces[p].size())};
    Emu_Reset();
    EmuHW.Step();
    // The monitor's poke of RIOT 2's port A: the complement of the sound strobe (bit 4) and nibble.
    auto strobe = [](int nibble) {
        uint8_t* entry = &GSys80_Memory[0x0140];
        entry[0] = 1; // poke
        entry[1] = 0x00;
        entry[2] = 0x03;
        entry[3] = uint8_t(~(0x10 | nibble));
        GSys80_Memory[0x80] = 1;
        for (int i = 0; i < 10 && GSys80_Memory[0x80] != 0; ++i) EmuHW.Step();
        EXPECT_EQ(GSys80_Memory[0x80], 0) << "the monitor did not finish";
    };
    strobe(3);
    EXPECT_EQ(GSys80_Block.LastSoundCommand, 3);
    EXPECT_EQ(Emu_SoundChannels[1].Command, 3);
    Emu_PlaySoundCmd(9, 5, 31);
    ASSERT_EQ(Emu_SoundChannels[5].Stopped, 0);
    strobe(1);
    EXPECT_EQ(Emu_SoundChannels[1].Command, 1);
    EXPECT_EQ(Emu_SoundChannels[5].Stopped, 1) << "command 1 reset every channel first";
}

// ---- The toys ----

class IvorstaneToysTest : public ext_toy_fixture::ExtToyTest<CPBTableIvorstane> {};

TEST_F(IvorstaneToysTest, TheTubeTakesRisingBallsAndTheDoorsSwing) {
    CPBBall* ball = Ball();
    ball->Activate();
    CPBUnique* tube = Toy("Tube", kCBIvorstaneTubeGravity);
    CPBUnique* door = Toy("TrapDoor", kCBIvorstaneTrapDoor, {10, 45});
    CPBUnique* target = Toy("Target", kCBIvorstaneTargetTrapDoor, {1, 80, 2});
    field->Finish();
    tube->mPhysics.gravity = {0, 0, 3};
    Touch(tube, ball, {0, 0, 10});
    EXPECT_EQ(ball->mGravityOverrideSet, 0) << "a ball rising at 10 is left alone";
    Touch(tube, ball, {0, 0, 10.5f});
    EXPECT_EQ(ball->mGravityOverrideSet, 1);
    EXPECT_FLOAT_EQ(ball->mGravityOverride.z, 3.0f);
    EXPECT_FLOAT_EQ(ball->mVelocity.z, 250.0f);

    // The trap door opens 10 degrees an update to 45 while on and closes when off.
    auto* d = PBUnique_State<TrapDoorState>(door);
    door->onSolenoid(door, 0, 4);
    EXPECT_EQ(d->state, kTrapDoorClosed);
    door->onSolenoid(door, 1, 4);
    Updates(door, 4);
    EXPECT_FLOAT_EQ(d->angle, 40.0f);
    EXPECT_EQ(gChimes.size(), 1u);
    door->onSolenoid(door, 1, 4);
    EXPECT_EQ(gChimes.size(), 2u) << "switched on again while opening: its sound again";
    EXPECT_EQ(gChimes.back(), 0x0EE50004u);
    Updates(door, 1);
    EXPECT_EQ(d->state, kTrapDoorOpen);
    EXPECT_NEAR(Rotation(door).x, d->rest.x - 45.0f, 1e-4f);
    door->onSolenoid(door, 0, 4);
    Updates(door, 5);
    EXPECT_EQ(d->state, kTrapDoorClosed);

    // The target: a kick of 30 at rest sets 30 at once; the next update 60 - decay; balls pass.
    auto* t = PBUnique_State<TargetTrapDoorState>(target);
    Touch(target, ball, {0, 30, 0});
    EXPECT_FLOAT_EQ(t->angle, 30.0f);
    Updates(target, 1);
    EXPECT_FLOAT_EQ(t->swing, 28.0f);
    EXPECT_FLOAT_EQ(t->angle, 58.0f);
    EXPECT_EQ(target->mAffectsPhysics, 0);
    Updates(target, 100);
    EXPECT_FLOAT_EQ(t->angle, 0.0f);
    EXPECT_EQ(target->mAffectsPhysics, 1);
}

TEST_F(IvorstaneToysTest, TheScoreDisplayToyDrawsChangedDigitsOnly) {
    CPBUnique* display = Toy("Display", kCBIvorstaneScoreDisplay);
    field->Finish();
    auto* s = PBUnique_State<ivorstane::ScoreDisplayState>(display);
    ASSERT_NE(s, nullptr);
    EMUIO.AlphaSegments[8][2] = 0x2200;
    EMUIO.AlphaSegments[13][2] = 0x1234;
    Updates(display, 1);
    EXPECT_EQ(s->shown[0], 0x2200);
    EXPECT_EQ(s->shown[5], 0x1234);
    EXPECT_EQ(s->shown[1], 0);
    EXPECT_EQ(ivorstane::DisplayDigit(0x1234), -1);
}

} // namespace ivorstane_test

// Samvrey: the game start's switches, the launch's tilt hold-off, the initials follower, the
// skill-shot window, the goals from texts, RAM and a sound, the command-243 series, the resting
// fourth ball and the drained count; the glove and the combo lamp.

#include "GottliebRig.h"
#include "support/tables/ExtToyFixture.h"
#include "support/tables/RomTableRig.h"

#include "boards/GSys3.h"
#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/CPBBallDrain.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/ExtBridge.h"
#include "tables/common/LampPictureToy.h"
#include "tables/gottlieb/Samvrey.h"

#include <cmath>
#include <cstring>

namespace samvrey_test {

// Checks Samvrey's rules by writing display text, RAM bytes, switches, coils and sound commands,
// running frames, and reading goals, flags and ball counts. Text stays in display memory until it
// is blanked, so a condition holds on each frame in between, and cases clear it before setting up
// their own. The toy tests drive the glove and the combo lamp one update at a time and compare
// each step with a worked value. Several tests point globals at local objects and put them back
// before returning.
class SamvreyTest : public rom_table_rig::RomRigTest<CPBTableSamvrey> {
protected:
    static void Text(uint32_t address, const char* text) {
        std::memcpy(&GSys3Dmd_Memory[address], text, std::strlen(text));
    }
    // Covers 0x250 to 0x32F, which takes in the three text positions used here. Text itself blanks
    // nothing, so two lines can stand together.
    static void Blank() { std::memset(&GSys3Dmd_Memory[0x250], ' ', 0xE0); }
    void Forget() {
        ForgetGoals();
        Blank();
        // A value of 43 or more left here would award goal 9 again on the next frame.
        GSys3_Memory[0x385] = 0;
    }
};

TEST_F(SamvreyTest, TheStartTheTiltHoldOffTheInitialsAndTheBallCounts) {
    gottlieb_rig::UsePlayfieldObjects();
    // Set before loading, so that the table has a fourth ball in slot 3 to put to rest.
    balls = 4;
    ASSERT_EQ(LoadClass(), 1) << mTrace.Text();
    UseTimeline();
    // Closed beforehand, so that the start can be seen to open them.
    for (int n : {6, 80, 81, 90, 91}) Emu_SetSwitch(n, 1);
    StartGame();
    EXPECT_EQ(gCabinetPresses.perPressDelay[0], 180);
    EXPECT_EQ(gStartButtonHold, 50);
    EXPECT_EQ(mTable->mAddPlayersTimer, 420);
    for (int n : {6, 80, 81, 90, 91}) EXPECT_EQ(Emu_GetSwitch(n), 0) << n;
    EXPECT_EQ(mTable->mLaunchSoundRsid, 0x13AD0005u);
    EXPECT_FLOAT_EQ(mTable->mBalls[3]->GetPosition().z, -50.0f);
    EXPECT_EQ(Emu_GetSwitch(24), 1);

    gGameRunning = 1;
    mTable->LaunchBall(nullptr);
    Blank();
    Text(0x2D0, "TILT");
    // The text, the coil and the running game are all in place from the first frame, so only the
    // hold-off begun by the launch delays the tilt, until update 300.
    Gottlieb_SetSolenoid(30, 1);
    Frames(299);
    EXPECT_EQ(gTilted, 0) << "held off for the first 299 updates";
    Frames(1);
    EXPECT_EQ(gTilted, 1);
    Gottlieb_SetSolenoid(30, 0);

    // Static because a lambda without captures can still reach it; set to 0 again because a static
    // keeps its value if the test is repeated in one process.
    static int backs = 0;
    backs = 0;
    gExtBridgeMenuBack = [] { ++backs; };
    gTableMenuStub.state = kMenuEnterInitials;
    // One ball must be in play for the initials screen to close when the text goes.
    for (int i = 0; i < 4; ++i) mTable->mBalls[i]->mState = i == 0 ? kPBBallInPlay : kPBBallNone;
    Blank();
    Text(0x2D0, "You beat high CATCHES");
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    EXPECT_EQ(backs, 0);
    Blank();
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0) << "it drops in the same update";
    EXPECT_EQ(backs, 1);

    // A ball in the outhole: no ball in play, the screen stays, the camera may reset.
    CPBBallDrainOld outhole;
    outhole.mHeld[0] = static_cast<CPBBall*>(mTable->mBalls[1]);
    outhole.mHeldCount = 1;
    T()->mBallDrain = &outhole;
    // Ball 0 still has the in-play state, so the 0 comes from the ball held in the drain.
    EXPECT_EQ(mTable->CountBallsInPlay(), 0);
    EXPECT_EQ(mTable->CanResetCamera(), 1);
    Frames(1);
    EXPECT_EQ(backs, 1);
    // The outhole is a local object, so the table must let go of its address before the test ends.
    T()->mBallDrain = nullptr;
    EXPECT_EQ(mTable->CanResetCamera(), 0);
    gTableMenuStub.state = kMenuInGame;
    gExtBridgeMenuBack = nullptr;
}

TEST_F(SamvreyTest, TheSkillShotTextsRamSoundAndTheRisingSeries) {
    // Gives command 200 a row of its own before the table starts; the rising series below is
    // restarted by it.
    sounds.SetRow(200, table_rig::RigSample(200), 0, 3);
    Play();
    // The skill shot: the text opens it, switch 17 awards goal 0; the coil closes it until a launch.
    Forget();
    Text(0x2D0, "SKILL SHOT");
    Frames(1);
    mTable->SetSwitch(17, 1);
    EXPECT_TRUE(HasGoal(0));
    // The award closes the window as well.
    EXPECT_EQ(mTable->mGoalProgress[0], 0);
    Forget();
    Text(0x2D0, "SKILL SHOT");
    mTable->OnSolenoid(7, 1);
    // The text is still showing on both frames, yet it can't reopen the window that the coil
    // closed.
    Frames(2);
    mTable->SetSwitch(17, 1);
    EXPECT_FALSE(HasGoal(0)) << "the coil fired";
    mTable->LaunchBall(nullptr);
    Frames(1);
    EXPECT_EQ(mTable->mGoalProgress[0], 1) << "a launch lets the text open it again";
    mTable->SetSwitch(27, 1);
    EXPECT_TRUE(HasGoal(0));
    // Opened by hand while goal 0 is already recorded, to separate closing the window from
    // awarding.
    mTable->mGoalProgress[0] = 1;
    mTable->SetSwitch(7, 1);
    EXPECT_EQ(mTable->mGoalProgress[0], 0) << "a recorded goal: closed without an award";

    struct TextCase {
        uint32_t at;
        const char* text;
        const char* bottom;
        // Bit n stands for goal n. The whole mask is compared, so a goal awarded by mistake fails
        // the case too.
        uint32_t goals;
    };
    // Some texts need more than their first line. "Combo Award" counts with 80,000,000 below it
    // but not with 90,000,000, and "GRAND SLAM" over "DERBY" counts at 0x250 but not at 0x2D0. An
    // empty bottom line writes nothing.
    for (const TextCase& c : {TextCase{0x2D0, "Trade all Cards for", "", 1u << 1}, TextCase{0x2D0, "7TH INNING", "", 1u << 2},
                              TextCase{0x2D0, "Combo Award", "90,000,000", 0}, TextCase{0x2D0, "Combo Award", "80,000,000", 1u << 6},
                              TextCase{0x2D0, "DOUBLE Super Jackpot", "", 1u << 7}, TextCase{0x2D0, "WORLD SERIES", "", 1u << 5},
                              TextCase{0x250, "GRAND SLAM", "DERBY", 1u << 3}, TextCase{0x2D0, "GRAND SLAM", "DERBY", 0},
                              TextCase{0x2D0, "ALL-STARS Award", "90,000,000", 1u << 8}}) {
        Forget();
        Text(c.at, c.text);
        Text(0x310, c.bottom);
        Frames(1);
        EXPECT_EQ(GoalMask(), c.goals) << c.text << " " << c.bottom;
    }
    // 42 and 43 sit on either side of the threshold; 255 shows that the byte is read as unsigned,
    // since as a signed value it would be -1.
    for (uint8_t value : {42, 43, 255}) {
        Forget();
        GSys3_Memory[0x385] = value;
        Frames(1);
        EXPECT_EQ(HasGoal(9), value >= 43) << int(value);
    }
    Forget();
    mTable->OnSoundCommand(106);
    mTable->OnSoundCommand(107);
    EXPECT_EQ(GoalMask(), 1u << 4);

    // Nine steps from 256 to 264, after which the last one repeats.
    for (int played : {256, 257, 258, 259, 260, 261, 262, 263, 264, 264}) EXPECT_EQ(mTable->FilterSoundCommand(243), played);
    EXPECT_EQ(mTable->FilterSoundCommand(200), 200);
    EXPECT_EQ(mTable->FilterSoundCommand(243), 256) << "a music command restarts the series";
    EXPECT_EQ(mTable->FilterSoundCommand(243), 257);
    Forget();
    // Without the reset this call would give 258.
    EXPECT_EQ(mTable->FilterSoundCommand(243), 256) << "and so does the goal reset";
}

// ---- The toys ----

class SamvreyToysTest : public ext_toy_fixture::ExtToyTest<CPBTableSamvrey> {};

TEST_F(SamvreyToysTest, TheGloveLiftsByTheBallsSpeedAndSwingsWhileItsCoilIsOn) {
    int32_t map[EMU_SWITCH_MAP_SIZE] = {};
    // Switches 1 to 96 map to themselves. 117 lies beyond them and is given place 90, so that the
    // glove's top switch can be set and read.
    for (int n = 1; n <= 96; ++n) map[n] = n;
    map[117] = 90;
    EmuHW.SwitchMap = map;
    // With the pivot at the origin and the glove 100 along x, the turned position is simply 100
    // times the cosine and sine of the swing.
    Toy("Pivot", nullptr, {}, nullptr, {0, 0, 0});
    Toy("Arm", nullptr, {}, nullptr, {0, 50, 0});
    // Amplitude 30, lift 20 at most, 90 degrees of swing a step, kick 10, slowing 1, full kick at 40.
    CPBUnique* glove = ToyWith("Glove", kCBSamvreyGlove, {30, 20, 90, 10, 1, 40}, {"Pivot", "Arm"}, {100, 0, 0});
    CPBBall* ball = BallInPlay();
    field->Finish();
    auto* s = PBUnique_State<samvrey::GloveState>(glove);
    ASSERT_NE(s, nullptr);

    struct Kick {
        float vy;
        float speed;
    };
    // Only upward speed kicks, in proportion up to 40: 20 / 40 x 10 = 5, while 80 is cut to the
    // full 10.
    for (const Kick& k : {Kick{0, 0}, Kick{-30, 0}, Kick{20, 5}, Kick{80, 10}}) {
        // Cleared so that each kick is measured alone. The last case leaves a speed of 10, which
        // the lift steps below start from.
        s->liftSpeed = 0;
        Touch(glove, ball, {0, k.vy, 0});
        EXPECT_FLOAT_EQ(s->liftSpeed, k.speed) << k.vy;
    }
    // Kicked at 10: 10, then 19 (within 2 of the top: switch 117), then clamped at 20 falling.
    Updates(glove, 1);
    EXPECT_FLOAT_EQ(s->lift, 10.0f);
    EXPECT_EQ(Emu_GetSwitch(23), 1);
    EXPECT_EQ(Emu_GetSwitch(117), 0);
    Updates(glove, 1);
    EXPECT_FLOAT_EQ(s->lift, 19.0f);
    EXPECT_EQ(Emu_GetSwitch(117), 1);
    // The speed is now 8, and 19 + 8 = 27 is cut to the top of 20. The speed becomes -0.01, so the
    // fall starts slowly.
    Updates(glove, 1);
    EXPECT_FLOAT_EQ(s->lift, 20.0f);
    EXPECT_FLOAT_EQ(s->liftSpeed, -0.01f);
    EXPECT_NEAR(Rotation(glove).x, 20.0f, 1e-4);
    Updates(glove, 1);
    EXPECT_LT(s->lift, 20.0f) << "it falls from the next update";
    // The fall gains 1 an update, which covers 20 in about seven updates; the rest show that the
    // lift stops at 0.
    Updates(glove, 20);
    EXPECT_FLOAT_EQ(s->lift, 0.0f);
    EXPECT_EQ(Emu_GetSwitch(23), 0);

    // The swing: a quarter phase a step, the glove and the arm turned about the pivot.
    glove->onSolenoid(glove, 1, 5);
    Updates(glove, 1);
    // The phase is 90 degrees, where the sine is 1, so the swing equals the full amplitude.
    EXPECT_FLOAT_EQ(s->swingAngle, 30.0f);
    EXPECT_NEAR(At(glove).x, 100.0f * std::cos(30.0 * 0.017453292), 1e-3);
    EXPECT_NEAR(At(glove).y, 100.0f * std::sin(30.0 * 0.017453292), 1e-3);
    ASSERT_NE(s->link2Actor, nullptr);
    EXPECT_NEAR(At(table->FindObject("Arm")).x, -50.0f * std::sin(30.0 * 0.017453292), 1e-3) << "the arm turns along";
    // Three more quarters bring the phase to 360, which wraps to 0.
    Updates(glove, 3);
    EXPECT_FLOAT_EQ(s->swing.angle, 0.0f) << "the phase stays below 360";
    glove->onSolenoid(glove, 0, 5);
    const float angle = s->swingAngle;
    Updates(glove, 2);
    EXPECT_FLOAT_EQ(s->swingAngle, angle) << "the coil off: the swing stops where it is";
    // The map is a local array, so the global must not keep pointing to it.
    EmuHW.SwitchMap = nullptr;
}

TEST_F(SamvreyToysTest, TheComboLampShowsWhichOfItsCoilsAreOn) {
    CPBUnique* lamp = Toy("Combo", kCBSamvreyComboLamp, {3, 5, 10});
    field->Finish();
    struct Case {
        bool a, b;
        int mode;
    };
    // The index is 1 for coil 3 plus 2 for coil 5. The lamp takes the coils' state when it
    // updates, so an update follows each change.
    for (const Case& c : {Case{false, false, 0}, Case{true, false, 1}, Case{false, true, 2}, Case{true, true, 3}}) {
        gottlieb_rig::Solenoid(3, c.a);
        gottlieb_rig::Solenoid(5, c.b);
        Updates(lamp, 1);
        EXPECT_EQ(PBUnique_State<LampPictureState>(lamp)->index, c.mode);
    }
}

} // namespace samvrey_test

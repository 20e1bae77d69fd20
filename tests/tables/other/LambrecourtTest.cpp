// Lambrecourt (9, System 9): the sound rotations, command 17's goals, the target set and its
// windows, the light dimmed by solenoid 10, the diverter gate turning the other way, the flashers.

#include "OtherRig.h"

#include "emu/core/EmuSwitches.h"
#include "objects/CPBLamp.h"
#include "support/tables/ExtToyFixture.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/other/Lambrecourt.h"

namespace lambrecourt_test {

// Checks how the table rewrites sound commands, counts them towards goals, times its target set
// and fades its light. The tests on this class feed commands, switches, lamps and solenoids to a
// running game. Rotations and counters keep their place between calls, so the order of the calls
// within a test is part of what is tested. A second fixture further down works on single toys and
// calls their callbacks without a full game.
class LambrecourtTest : public other_rig::OtherRigTest<CPBTableLambrecourt> {};

TEST_F(LambrecourtTest, SoundCommandsStepThroughTheirRanges) {
    Play();
    // The rotation has 32 places, 257 to 288, so the 33rd call is the first to come back to 257.
    for (int i = 0; i < 32; ++i) ASSERT_EQ(mTable->FilterSoundCommand(94), 257 + i);
    EXPECT_EQ(mTable->FilterSoundCommand(94), 257) << "wraps";
    EXPECT_EQ(mTable->FilterSoundCommand(94), 258);
    EXPECT_EQ(mTable->FilterSoundCommand(99), 72);
    // The last answer to 94 was 258, so without the restart caused by 99 this would be 259.
    EXPECT_EQ(mTable->FilterSoundCommand(94), 257) << "another command restarts every rotation";
    // Command 104 starts from its first place here, because the 94 before it restarted the
    // rotations. The 150th call reaches 661, and from there it holds instead of wrapping.
    for (int i = 0; i < 149; ++i) mTable->FilterSoundCommand(104);
    EXPECT_EQ(mTable->FilterSoundCommand(104), 661);
    EXPECT_EQ(mTable->FilterSoundCommand(104), 661) << "104 stays at its last";
    // Command 83 passes unchanged and leaves the rotations alone. Had it restarted them, the next
    // 104 would fall back to its first place.
    EXPECT_EQ(mTable->FilterSoundCommand(83), 83);
    EXPECT_EQ(mTable->FilterSoundCommand(104), 661) << "83 is exempt";
    EXPECT_EQ(mTable->FilterSoundCommand(113), 401);
    EXPECT_EQ(mTable->FilterSoundCommand(50), 50);
}

TEST_F(LambrecourtTest, CommandSeventeenCountsFromTheSecondOfAGame) {
    Play();
    EXPECT_EQ(mTable->FilterSoundCommand(17), 17);
    EXPECT_FALSE(HasGoal(0)) << "the first after a new game";
    for (int i = 1; i <= 5; ++i) {
        mTable->FilterSoundCommand(17);
        EXPECT_TRUE(HasGoal(0));
        // Goal 6 must come with the fifth counted command, the sixth in all, and not earlier.
        // Comparing with i == 5 checks both sides in each pass.
        EXPECT_EQ(HasGoal(6), i == 5) << i;
    }
    SetLamp(23, true);
    mTable->SetSwitch(24, 1);
    EXPECT_TRUE(HasGoal(7)) << "three or more commands 17 counted";
}

TEST_F(LambrecourtTest, TheTargetSetWithinItsWindowCompletesGoalOneAndArmsGoalFive) {
    Play();
    struct Case {
        int gap; // updates between the first target and the other two
        bool goal;
    };
    // The window closes somewhere between 400 and 421 updates. Goals are forgotten at the start of
    // each pass, or the goal won in the first would hide a failure in the second.
    for (const Case& c : {Case{400, true}, Case{421, false}}) {
        ForgetGoals();
        mTable->OnSolenoid(4, 1);
        mTable->SetSwitch(34, 1);
        Frames(c.gap);
        mTable->SetSwitch(35, 1);
        mTable->SetSwitch(36, 1);
        EXPECT_EQ(HasGoal(1), c.goal) << c.gap;
        // Goal 5 needs lamp 54 and an update, and is expected only where the set was completed in
        // time. The lamp goes out again so that the next pass starts with it dark.
        SetLamp(54, true);
        Frames(1);
        EXPECT_EQ(HasGoal(5), c.goal) << c.gap;
        SetLamp(54, false);
    }
}

TEST_F(LambrecourtTest, SolenoidTenDimsTheLightInThreeUpdates) {
    Play();
    Frames(3);
    EXPECT_FLOAT_EQ(T()->mGiLevel, 1.0f) << "a new game brightens in three updates";
    timeline.Solenoid(timeline.Frame(), 10, true);
    // The level falls by 0.34 an update: 1.0, 0.66, 0.32. The third step would reach -0.02 and is
    // held at 0.
    for (float level : {0.66f, 0.32f, 0.0f}) {
        Frames(1);
        EXPECT_NEAR(T()->mGiLevel, level, 1e-5);
    }
}

// Builds single toys with their callback sets, touches them with a ball and runs their updates by
// hand, so a toy is seen without a machine driving it.
class LambrecourtToysTest : public ext_toy_fixture::ExtToyTest<CPBTableLambrecourt> {};

TEST_F(LambrecourtToysTest, TheDiverterTurnsWhenPushedUpAndLetsItsBallPastTheFrontGate) {
    CPBUnique* front = Toy("GateFront", kCBLambrecourtGateFront);
    CPBUnique* gate = Toy("Diverter", kCBLambrecourtDiverterGate, {}, "GateFront");
    CPBBall* ball = BallInPlay();
    const float start = Rotation(gate).z;
    Touch(gate, ball, {0, 0, 0});
    Updates(gate, 1);
    EXPECT_FLOAT_EQ(Rotation(gate).z, start) << "a ball not moving up does not push it";
    for (int i = 1; i <= 3; ++i) {
        Touch(gate, ball, {0, 5, 0});
        Updates(gate, 1);
        // Each upward push turns the gate by 2 in the update that follows, giving 2, 4 and 6 after
        // the three passes. The front gate named as its partner must show the same angle.
        EXPECT_FLOAT_EQ(Rotation(gate).z - start, 2.0f * float(i));
        EXPECT_FLOAT_EQ(Rotation(front).z, Rotation(gate).z);
    }
    EXPECT_EQ(Emu_GetSwitch(40), 1);
    Touch(front, ball);
    // Once the diverter has turned, touching the front gate takes it out of the physics, which is
    // what lets the ball through.
    EXPECT_EQ(front->mAffectsPhysics, 0);

    // A diverter linked to an object without the front gate's set writes nothing into it.
    CPBUnique* plain = Toy("Plain", nullptr);
    CPBUnique* other = Toy("Diverter2", kCBLambrecourtDiverterGate, {}, "Plain");
    Touch(other, ball, {0, 5, 0});
    EXPECT_EQ(plain->state, nullptr);
}

TEST_F(LambrecourtToysTest, TheFlasherPairFollowsSolenoidsFourFiveAndTen) {
    CPBUnique* toy = Toy("Flashers", kCBLambrecourtFlasher1);
    auto* s = PBUnique_State<LambrecourtFlasherState>(toy);
    ASSERT_NE(s, nullptr);
    auto state = [&](int i) { return int(s->lamps[i]->state); };
    Updates(toy, 1);
    EXPECT_EQ(state(0), 1);
    EXPECT_EQ(state(1), 1);
    // Solenoid n is bit n % 8 of byte n / 8, so 4 is bit 4 of byte 0 and 10 is bit 2 of byte 1.
    EMUIO.Solenoids[0] = uint8_t(1 << 4);         // solenoid 4
    EMUIO.Solenoids[1] = uint8_t(1 << (10 - 8)); // solenoid 10
    Updates(toy, 1);
    EXPECT_EQ(state(0), 2) << "solenoid 4";
    EXPECT_EQ(state(1), 0) << "solenoid 10 on, 5 off";
    EMUIO.Solenoids[0] = EMUIO.Solenoids[1] = 0;
}

} // namespace lambrecourt_test

// The sound-trigger sets several tables register, and the toy mechanisms written once.

#include "RigTables.h"
#include "support/tables/ExtToyFixture.h"

#include "emu/core/EmuSwitches.h"
#include "tables/common/ToyMotion.h"

namespace common_toys_test {

using rig_tables::CPBTableRigWpc;

// Puts one trigger toy on the WPC rig table and counts the sounds it starts, so a test reads a
// touch's effect as a change in Sounds().
class SoundTriggerTest : public ext_toy_fixture::ExtToyTest<CPBTableRigWpc> {
protected:
    // A trigger of the set whose hit sound is table sound 5.
    CPBUnique* Trigger(const char* set) {
        CPBUnique* toy = Toy("Trigger", set);
        // The sound id must match the one Sounds() looks up, or the count stays 0 whatever the toy
        // does.
        toy->mSound = PBSoundDef{kPBSoundUnique, 0x00AB0005, 0x00AB0005, 1, 0};
        return toy;
    }
    static int Sounds() { return Chimes(0x00AB0005); }
};

TEST_F(SoundTriggerTest, AFallingBallSoundsOnceASecond) {
    CPBUnique* toy = Trigger("CPBRigSoundTriggerSetCB");
    ASSERT_NE(toy->onActorEvent, nullptr);
    EXPECT_EQ(toy->onSolenoid, nullptr);
    EXPECT_EQ(toy->onReset, nullptr);
    CPBBall* ball = Ball();
    CPBBall* other = Ball({100, -500, 30});
    // Rising, rolling level: nothing.
    Touch(toy, ball, {0, 50, 10});
    // Neither touch may start the hold-off, or the falling ball that follows would be silent.
    Touch(toy, ball, {50, 0, 0});
    EXPECT_EQ(Sounds(), 0);
    // Two falling balls in one frame: one sound.
    Touch(toy, ball, {0, 0, -30});
    // The hold-off is kept in the toy's state, not per ball, so a second ball is silenced as well.
    Touch(toy, other, {0, 0, -30});
    EXPECT_EQ(Sounds(), 1);
    // The hold-off lasts 1,000 ms of frames: 62 frames of 16 ms leave 8 ms.
    Updates(toy, 62);
    EXPECT_EQ(PBUnique_State<SoundTriggerState>(toy)->holdOff, 8);
    Touch(toy, ball, {0, 0, -30});
    EXPECT_EQ(Sounds(), 1);
    // 8 ms minus a 16 ms frame would be -8; the count stops at 0.
    Updates(toy, 1);
    EXPECT_EQ(PBUnique_State<SoundTriggerState>(toy)->holdOff, 0) << "not below 0";
    Touch(toy, ball, {0, 0, -30});
    EXPECT_EQ(Sounds(), 2);
}

TEST_F(SoundTriggerTest, TheImpactSetSoundsForAnyBall) {
    CPBUnique* toy = Trigger("CPBRigImpactSetCB");
    Touch(toy, Ball(), {0, 50, 10});
    EXPECT_EQ(Sounds(), 1);
    // No frame has run since the first touch, so the hold-off still silences this one.
    Touch(toy, Ball(), {0, 0, -50});
    EXPECT_EQ(Sounds(), 1);
}

TEST(ToyMotionTest, ATravelMovesWhileDrivenAndBackAndSaysWhereItArrived) {
    // Steps of 4 go 4, 8, then 10 instead of 12: the last step is cut at the end and reports 1.
    // The way back is 6, 2, 0.
    ToyTravel travel{0.0f, 0.0f, 10.0f, 4.0f};
    EXPECT_EQ(travel.Step(true), 0);
    EXPECT_EQ(travel.Step(true), 0);
    EXPECT_EQ(travel.Step(true), 1);
    EXPECT_TRUE(travel.AtEnd());
    EXPECT_EQ(travel.Step(true), 0) << "staying at the end";
    EXPECT_EQ(travel.Step(false), 0);
    EXPECT_EQ(travel.position, 6.0f);
    travel.Step(false);
    EXPECT_EQ(travel.Step(false), -1);
    EXPECT_TRUE(travel.AtStart());
    // A travel whose end lies below its start.
    ToyTravel down{90.0f, 90.0f, 45.0f, 30.0f};
    // 90 to 60, then 45 instead of 30: the step is cut at the lower end too.
    EXPECT_EQ(down.Step(true), 0);
    EXPECT_EQ(down.Step(true), 1);
    EXPECT_EQ(down.position, 45.0f);
}

TEST(ToyMotionTest, AStepperFollowsItsLinesOneStepAtATimeRoundItsCount) {
    // Forward through (0,0) (1,0) (1,1) (0,1): four steps a cycle, 200 steps round.
    ToyStepper motor{0, 0};
    const int lines[4][2] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
    for (int i = 0; i < 200; ++i) EXPECT_EQ(motor.Follow(lines[i % 4][0], lines[i % 4][1], 200), 1) << i;
    EXPECT_EQ(motor.position, 0) << "round once";
    EXPECT_EQ(motor.phase, 0);
    EXPECT_EQ(motor.Follow(0, 0, 200), 0) << "the same phase";
    EXPECT_EQ(motor.Follow(0, 1, 200), -1) << "0 to 3 is back";
    EXPECT_EQ(motor.position, 199);
    EXPECT_EQ(motor.Follow(0, 0, 200), 1) << "3 to 0 is forward";
    // The lines ask for phase 2 from phase 0, which has no direction; the motor takes one step
    // forward and stays at phase 1.
    EXPECT_EQ(motor.Follow(1, 1, 200), 1) << "a jump of two";
    EXPECT_EQ(motor.phase, 1);
    EXPECT_EQ(motor.position, 1);
}

class ToyMarkTest : public EmuTest {};

TEST_F(ToyMarkTest, AMarkTellsTheMachineWhenItsSwitchChanges) {
    // The last field, -1, means nothing reported yet, so the first Report differs from it.
    ToyMark home{0.0f, 5.0f, 23, 0, -1};
    ToyMark open{10.0f, 15.0f, 24, 1, -1}; // open in its range
    EXPECT_EQ(home.Report(0.0f), 1) << "the first report always tells";
    EXPECT_EQ(Emu_GetSwitch(23), 1);
    // The upper limit belongs to the range: 5.0 is still inside, 5.5 is not.
    EXPECT_EQ(home.Report(5.0f), 0);
    EXPECT_EQ(home.Report(5.5f), 1);
    EXPECT_EQ(Emu_GetSwitch(23), 0);
    EXPECT_EQ(open.Report(12.0f), 1);
    EXPECT_EQ(Emu_GetSwitch(24), 0);
    EXPECT_EQ(open.Report(16.0f), 1);
    EXPECT_EQ(Emu_GetSwitch(24), 1);
    open.Forget();
    EXPECT_EQ(open.Report(16.0f), 1) << "a reset tells again";
}

} // namespace common_toys_test

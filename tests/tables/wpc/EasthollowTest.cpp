// Easthollow: the goals from sound commands, display windows and a RAM byte, the tilt held back
// after a launch, the initials ended by two sound commands, the filter and the stop veto after
// command 58; its head and arm on a fixture playfield.

#include "support/tables/ExtToyFixture.h"
#include "support/tables/RomTableRig.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundCommands.h"
#include "objects/PBObjectKit.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/wpc/Easthollow.h"
#include "tables/wpc/EasthollowToys.h"

namespace easthollow_test {

// Checks the Easthollow table's rules and, on a separate playfield fixture, its two moving toys.
// The table tests feed display texts, a RAM byte and sound commands through the timeline, or call
// the sound handlers directly after setting the sound history. The toy tests drive the head
// through its motor hook and the arm through its coil, then step each toy with Updates and read
// its rotation, switches or state. Sound history, player count and motor byte lie outside the
// objects under test, so each test sets them before use.
class EasthollowTest : public rom_table_rig::RomRigTest<CPBTableEasthollow> {
protected:
    void Show(int frame, const std::string& text) { ShowAt(frame, 0x386, text); }
};

TEST_F(EasthollowTest, GoalsFromSoundCommandsWindowsAndRam) {
    struct Case {
        int command;
        const char* text;
        int shownAfter;
        // The value 3 records goal 4 without any sound command; 2 records nothing.
        uint8_t ram;
        // The full mask expected after the case, so 0 means that no goal at all may be recorded.
        uint32_t goals;
    };
    // The SKILL SHOT window lasts 240 updates: shown 239 after its call the text records goal 0,
    // at 240 it comes too late.
    const Case cases[] = {
        {316, "", 0, 0, 1u << 1},   {232, "", 0, 0, 1u << 3},
        {185, "", 0, 0, 1u << 6},   {281, "", 0, 0, 1u << 7},
        {303, "", 0, 0, 1u << 8},   {258, "SKILL SHOT", 239, 0, 1u << 0},
        {147, "SKILL SHOT", 240, 0, 0}, {155, "FIVE WAY COMBO", 20, 0, 1u << 5},
        {177, "VACATION JACKPOT", 20, 0, 1u << 9}, {0, "", 0, 3, 1u << 4},
        {0, "", 0, 2, 0},
    };
    Play();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ForgetGoals();
        Show(timeline.Frame(), "");
        timeline.Ram(timeline.Frame(), WpcAddressSpace, 0x0A31, {c.ram});
        const int call = timeline.Frame() + 1;
        if (c.command) timeline.Sound(call, c.command);
        Show(call + c.shownAfter, c.text);
        Frames(2 + c.shownAfter);
        EXPECT_EQ(GoalMask(), c.goals);
    }
    timeline.Ram(timeline.Frame(), WpcAddressSpace, 0x0A31, {0});
    Frames(1);
    // Goal 2 while 134 is among the last ten commands.
    ForgetGoals();
    // The history is given oldest first, so 134 is the tenth newest and a single further command
    // pushes it out.
    SetSoundHistory({134, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    T()->OnSoundCommand(180);
    EXPECT_TRUE(HasGoal(2));
    ForgetGoals();
    Emu_RecordSoundCmd(10); // 134 drops out
    T()->OnSoundCommand(180);
    EXPECT_FALSE(HasGoal(2));
}

TEST_F(EasthollowTest, TheTiltCountsOnlyAfterTheLaunchHoldOff) {
    Play();
    T()->LaunchBall(nullptr);
    Show(timeline.Frame(), "TILT");
    // TILT stays on the display throughout. It has no effect in the first 199 updates after the
    // launch and must have counted by the 201st.
    Frames(199);
    EXPECT_EQ(gTilted, 0);
    Frames(2);
    EXPECT_EQ(gTilted, 1);
}

TEST_F(EasthollowTest, TheInitialsEndAfterCommands379And260) {
    Play();
    EmuHW.MachineEnterInitials = 1;
    T()->OnSoundCommand(260);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1) << "without 379 first";
    T()->OnSoundCommand(379);
    EXPECT_EQ(T()->mInitialsSoundSeen, 1u);
    // Command 260 also clears the mark left by 379, so the pair has to come again for the next
    // initials.
    T()->OnSoundCommand(260);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    EXPECT_EQ(T()->mInitialsSoundSeen, 0u);
}

TEST_F(EasthollowTest, AfterCommand58TheStopAllIsVetoedAndCommandTwoDroppedInOnePlayerGames) {
    Play(3);
    ASSERT_EQ(T()->mAddPlayersActive, 2);
    // Unlike on Draxholt, the first start sound is already swallowed. Two added players use up 336
    // and 257, and 319 then passes.
    EXPECT_EQ(T()->FilterSoundCommand(336), 0);
    EXPECT_EQ(T()->FilterSoundCommand(5), 5);
    EXPECT_EQ(T()->FilterSoundCommand(257), 0);
    EXPECT_EQ(T()->FilterSoundCommand(319), 319) << "both added";
    SetSoundHistory({58});
    EXPECT_EQ(T()->FilterSoundCommand(2), 2) << "three players";
    gNumPlayers = 1;
    EXPECT_EQ(T()->FilterSoundCommand(2), 0);
    // -1 asks to stop all channels and is refused while 58 is the newest command; stopping channel
    // 3 alone stays allowed.
    EXPECT_EQ(SHWAllowChannelStop(-1), 0);
    EXPECT_EQ(SHWAllowChannelStop(3), 1);
    // With 7 recorded after it, 58 is no longer the newest command and both effects end, even with
    // one player.
    SetSoundHistory({58, 7});
    EXPECT_EQ(T()->FilterSoundCommand(2), 2);
    EXPECT_EQ(SHWAllowChannelStop(-1), 1);
    SetSoundHistory({});
    EXPECT_EQ(SHWAllowChannelStop(-1), 1);
}

class EasthollowToysTest : public ext_toy_fixture::ExtToyTest<CPBTableEasthollow> {
protected:
    // The motor byte is set through a hook that takes no toy, so it would outlive the playfield
    // and the next test's head would start with its motor running.
    void TearDown() override {
        SHWYetiMotorHook(0);
        ExtToyTest::TearDown();
    }
};

TEST_F(EasthollowToysTest, TheHeadTurnsWithItsMotorAndReportsWhereItFaces) {
    // The first value turns switch reporting on, the second is the degrees turned per update.
    CPBUnique* head = Toy("Head", kCBEasthollowYetiHead, {1, 50});
    CPBUnique* quiet = Toy("QuietHead", kCBEasthollowYetiHead, {0, 50});
    field->Finish();
    Updates(head, 3);
    EXPECT_FLOAT_EQ(Rotation(head).z, 0.0f) << "motor off";
    SHWYetiMotorHook(0x01);
    // Both switches start at 0, so the later 1s can only come from the head's own reports.
    Emu_SetSwitch(86, 0);
    Emu_SetSwitch(87, 0);
    Updates(head, 1); // 50: front and back
    EXPECT_EQ(Emu_GetSwitch(86), 0);
    EXPECT_EQ(Emu_GetSwitch(87), 0);
    Updates(head, 1); // 100: not the front
    EXPECT_EQ(Emu_GetSwitch(86), 1);
    Updates(head, 2); // 200: not the back
    EXPECT_EQ(Emu_GetSwitch(87), 1);
    Updates(head, 4); // 400 - 360
    EXPECT_FLOAT_EQ(Rotation(head).z, 40.0f);
    EXPECT_EQ(Emu_GetSwitch(86), 0);
    // Bit 0 runs the motor and bit 1 reverses it: 40 - 50 = -10, which is kept as 350.
    SHWYetiMotorHook(0x03); // back
    Updates(head, 1);
    EXPECT_FLOAT_EQ(Rotation(head).z, 350.0f);
    // Set to 1 beforehand so that a 0 written by the quiet head would show. The motor byte is
    // still 0x03 during its updates.
    Emu_SetSwitch(86, 1);
    Updates(quiet, 4);
    EXPECT_EQ(Emu_GetSwitch(86), 1) << "a head without its switch flag reports nothing";
    head->onReset(head, 2);
    EXPECT_FLOAT_EQ(Rotation(head).z, 0.0f);
}

// An update lasts 16 ms, so the 100 ms delay ends in the seventh update after release (112 ms).
// The arm affects physics from the halfway stage on its way out, and stops doing so at that same
// stage on its way back.
TEST_F(EasthollowToysTest, TheArmSwingsOutAndFallsBack100MsAfterItsCoilLetsGo) {
    CPBUnique* arm = Toy("Arm", kCBEasthollowYetiArm, {1, 2, 3, 1});
    field->Finish();
    auto* s = PBUnique_State<EasthollowArmState>(arm);
    EXPECT_EQ(arm->mAffectsPhysics, 0);
    arm->onSolenoid(arm, 1, 4);
    Updates(arm, 1);
    EXPECT_EQ(s->shown, 1) << "halfway for one update";
    EXPECT_EQ(arm->mAffectsPhysics, 1);
    Updates(arm, 1);
    EXPECT_EQ(s->shown, 2);
    arm->onSolenoid(arm, 0, 4);
    Updates(arm, 6); // 96 ms
    EXPECT_EQ(s->shown, 2);
    // The coil comes back 4 ms before the delay ends. Ten more updates, 160 ms, show that the
    // pending fall was cancelled and not just put off.
    arm->onSolenoid(arm, 1, 4); // energised again: no fall
    Updates(arm, 10);
    EXPECT_EQ(s->shown, 2);
    arm->onSolenoid(arm, 0, 4);
    Updates(arm, 7);
    EXPECT_EQ(s->shown, 1);
    EXPECT_EQ(arm->mAffectsPhysics, 0);
    Updates(arm, 1);
    EXPECT_EQ(s->shown, 0);
}

} // namespace easthollow_test

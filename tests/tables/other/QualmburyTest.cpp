// Qualmbury (60, System 11): the shaker motor of solenoid 22, command 64 by the music, the reworked
// rows, the goals of the switch-38 window, the goal-9 latch, switches, lamps and sound command
// 385, the initials on both rows, the strip of lamps 58 to 64; the fault and the vanishing ramp.

#include "OtherRig.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundCommands.h"
#include "objects/CPBGameCamera.h"
#include "support/tables/ExtToyFixture.h"
#include "table/TableGlobals.h"
#include "tables/TableClasses.h"
#include "tables/common/BallToys.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/other/Qualmbury.h"

#include <vector>

namespace qualmbury_test {

// Counts calls to the vibrate hook. It sits at namespace scope because the hook is a lambda
// without captures, which can reach only statics and globals.
int gVibrations = 0;

class QualmburyTest : public other_rig::OtherRigTest<CPBTableQualmbury> {
protected:
    // The base fixture goes first. The hook and the counter are globals that outlive a test, so
    // both are set again here to start each test from zero vibrations.
    void SetUp() override {
        other_rig::OtherRigTest<CPBTableQualmbury>::SetUp();
        gQualmbury = QualmburyModule{}; // the latch of goal 9 outlives the table
        gVibrations = 0;
        gPlayerVibrate = [](int, float, float) { return ++gVibrations; };
    }
    void TearDown() override {
        // The hook is unset before the base teardown, so neither that teardown nor a later suite
        // can still count vibrations here.
        gPlayerVibrate = nullptr;
        other_rig::OtherRigTest<CPBTableQualmbury>::TearDown();
    }
    // Puts the same codes on both rows; an empty list blanks them. The window test uses it because
    // it shows its text on row 0 and row 1 together.
    static void Rows(const std::vector<uint16_t>& codes) {
        Row(codes, 0, 20);
        Row(codes, 1, 20);
    }
};

TEST_F(QualmburyTest, SolenoidTwentyTwoRunsTheShakerWithOneVibrationUntilTwentyUpdatesAfterIt) {
    Play();
    gGameRunning = 1;
    // Each pulse is 3 updates on and 5 off. The gap of 5 is shorter than the run-on of 20, so the
    // second pulse joins the run already going and the vibration count stays at 1.
    for (int pulse = 0; pulse < 2; ++pulse) {
        mTable->OnSolenoid(22, 1);
        Frames(3);
        mTable->OnSolenoid(22, 0);
        Frames(5);
    }
    EXPECT_EQ(gVibrations, 1);
    EXPECT_EQ(T()->mShakerOn, 1);
    EXPECT_NE(gTableShake[0] + gTableShake[1], 0.0f) << "the view shakes";
    // The loop ended with 5 updates after the last release, so 14 more make 19 and the shaker
    // still runs. The single update after that is the twentieth.
    Frames(14);
    EXPECT_EQ(T()->mShakerOn, 1);
    Frames(1);
    EXPECT_EQ(T()->mShakerOn, 0) << "20 updates after the last release";
    Frames(120);
    EXPECT_EQ(gTableShake[0], 0.0f) << "the shake died away";
    // A new run vibrates again; the pause stops it through the menus' hook.
    mTable->OnSolenoid(22, 1);
    EXPECT_EQ(gVibrations, 2);
    T()->SetShaker(0);
    EXPECT_EQ(T()->mShakerOn, 0);
    // From here only the game flag differs from the earlier pulses that did start the shaker, so
    // the refusal can come from nothing else.
    gGameRunning = 0;
    mTable->OnSolenoid(22, 1);
    EXPECT_EQ(T()->mShakerOn, 0) << "no game";
}

TEST_F(QualmburyTest, CommandSixtyFourFollowsTheMusicAndTheRowsAreReworked) {
    Play();
    struct Case {
        int music, answer;
    };
    // Music 1 and 10 share answer 12, while 0 and 8 both answer 0. Music 30 comes back as its own
    // number, which shows what happens to a value without an entry of its own.
    for (const Case& c : {Case{0, 0}, Case{1, 12}, Case{10, 12}, Case{2, 13}, Case{3, 14}, Case{7, 15},
                          Case{8, 0}, Case{9, 16}, Case{30, 30}}) {
        SetChannel(3, c.music);
        EXPECT_EQ(mTable->FilterSoundCommand(64), c.answer) << c.music;
    }
    // Music 5 also answers 0, but unlike the cases above the test expects the filter to stop
    // channel 3 as a side effect.
    SetChannel(3, 5);
    EXPECT_EQ(mTable->FilterSoundCommand(64), 0);
    EXPECT_EQ(Emu_SoundChannels[3].Stopped, 1) << "the music stopped";
    // Command 385 passes through unchanged. Goal 3 is expected straight after the filter call,
    // with no OnSoundCommand in between.
    EXPECT_EQ(mTable->FilterSoundCommand(385), 385);
    EXPECT_TRUE(HasGoal(3));
    // The values are planted before ResetObjects because that call does the reworking. A duck of
    // 50 drops to 0 and one of 90 is left alone, so the value decides and not just the row.
    RomTable_SoundRow(100)->DuckPercent = 50;
    RomTable_SoundRow(101)->DuckPercent = 90;
    mTable->ResetObjects(0);
    EXPECT_EQ(RomTable_SoundRow(100)->DuckPercent, 0);
    EXPECT_EQ(RomTable_SoundRow(101)->DuckPercent, 90);
    EXPECT_EQ(RomTable_SoundRow(175)->Loop, -1);
    EXPECT_EQ(RomTable_SoundRow(390)->Channel, 1);
    EXPECT_EQ(RomTable_SoundRow(172)->Channel, 5);
    EXPECT_NE(TableClasses_Find("CPBTableQualmbury"), nullptr);
}

TEST_F(QualmburyTest, TheSwitchWindowTheNineLatchSwitchesAndLamps) {
    Play();
    const std::vector<uint16_t> g1 = {0, 0, 0, 0, 0x0536, 0x0877, 0x2201, 0x0039, 0x0876, 0, 0x003E, 0x0873};
    // The text goes up after one update less than the count and is judged on the next, so the
    // check falls exactly on update 600 or 601. Update 600 is still inside the window and 601 is
    // outside.
    for (int after : {600, 601}) {
        ForgetGoals();
        // Both rows are blanked first; otherwise the text left by the pass before would already be
        // showing when switch 38 opens the new window.
        Rows({});
        mTable->SetSwitch(38, 1);
        Frames(after - 1);
        Rows(g1);
        Frames(1);
        EXPECT_EQ(HasGoal(1), after == 600) << after;
    }
    Rows({});
    mTable->SetSwitch(45, 1);
    EXPECT_FALSE(HasGoal(9)) << "the latch is not set";
    Row({0, 0, 0, 0, 0x086F, 0x086F, 0, 0x0536, 0x2209, 0x0038, 0x0079, 0x086D}, 0, 20);
    // One update with this text on row 0 sets the latch. The row is then blanked for 5 updates, so
    // the next closing of switch 45 has to rely on the latch and not on the display.
    Frames(1);
    Row({}, 0, 20);
    Frames(5);
    mTable->SetSwitch(45, 1);
    EXPECT_TRUE(HasGoal(9));
    mTable->SetSwitch(37, 1);
    EXPECT_TRUE(HasGoal(3));
    SetLamp(13, true);
    // Lamp 13 has to stay lit for more than 180 updates: goal 5 is still missing after the 180th
    // and arrives with the 181st.
    Frames(180);
    EXPECT_FALSE(HasGoal(5));
    Frames(1);
    EXPECT_TRUE(HasGoal(5));
    // The initials need both rows; the strip highlights the last lit of lamps 57 to 63.
    Row({0, 0, 0, 0x0079, 0x1136, 0x2201, 0x0079, 0x1873, 0, 0x2500, 0x003F, 0x003E, 0x1873}, 0, 20);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    Row({0, 0, 0, 0, 0x2209, 0x1136, 0x2209, 0x2201, 0x2209, 0x0877, 0x0038, 0x086D}, 1, 20);
    SetLamp(60, true);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    // The highlight is an index counted from lamp 57, so lamp 60 gives 60 - 57 = 3.
    EXPECT_EQ(T()->mHighlight, 3);
}

class QualmburyToyTest : public ext_toy_fixture::ExtToyTest<CPBTableQualmbury> {};

TEST_F(QualmburyToyTest, TheFaultSlidesOutOnItsSolenoidAndSwapsItsTwoObjects) {
    CPBUnique* a = MakeToy("Closed", "");
    CPBUnique* b = MakeToy("Open", "");
    CPBUnique* fault =
        ToyWith("Fault", kCBQualmburyFault, {0, 100, 0, 0.25f}, {"Closed", "Open"}, {0, 0, 10});
    auto* s = PBUnique_State<QualmburyFaultState>(fault);
    ASSERT_NE(s, nullptr);
    // At rest the first named object is solid and the second is not. The pair swaps when the fault
    // is fully out, and a reset swaps it back.
    EXPECT_EQ(a->mAffectsPhysics, 1);
    EXPECT_EQ(b->mAffectsPhysics, 0);
    // An off signal at rest must leave the fault where it is; only the on signal below starts it.
    fault->onSolenoid(fault, 0, 0);
    EXPECT_EQ(s->motion, kQualmburyFaultRest);
    fault->onSolenoid(fault, 1, 0);
    // Each update covers 0.25 of the 100 in y, so three reach 75 with switch 42 still open. The
    // fourth completes the travel, and switch and objects change together there.
    Updates(fault, 3);
    EXPECT_FLOAT_EQ(At(fault).y, 75.0f);
    EXPECT_EQ(Emu_GetSwitch(42), 0);
    Updates(fault, 1);
    EXPECT_EQ(s->motion, kQualmburyFaultOut);
    EXPECT_EQ(Emu_GetSwitch(42), 1);
    EXPECT_EQ(a->mAffectsPhysics, 0);
    EXPECT_EQ(b->mAffectsPhysics, 1);
    // A second on signal while out sends the fault back. Two updates take 50 off the 100, which
    // leaves it halfway when the reset comes.
    fault->onSolenoid(fault, 1, 0);
    Updates(fault, 2);
    EXPECT_FLOAT_EQ(At(fault).y, 50.0f);
    // The reset arrives in mid-travel and must snap everything to rest at once: position, motion,
    // switch 42 and the solid object, without an update in between.
    fault->onReset(fault, 1);
    EXPECT_EQ(s->motion, kQualmburyFaultRest);
    EXPECT_FLOAT_EQ(At(fault).y, 0.0f);
    EXPECT_EQ(Emu_GetSwitch(42), 0);
    EXPECT_EQ(a->mAffectsPhysics, 1);
}

TEST_F(QualmburyToyTest, TheRampOpensForASlowOrWrongWayBallForItsOpenTime) {
    // Minimum speed 10, open 3 updates, wrong way: moving toward -y.
    CPBUnique* ramp = Toy("Ramp", kCBQualmburyVanishRamp, {10, 3, 1});
    CPBBall* ball = BallInPlay();
    struct Case {
        CVector3 velocity;
        bool opens;
    };
    // Speed 20 is over the minimum of 10 and the ramp stays solid, 5 is too slow, and -20 is fast
    // enough but in the wrong direction.
    for (const Case& c : {Case{{0, 20, 0}, false}, Case{{0, 5, 0}, true}, Case{{0, -20, 0}, true}}) {
        // The reset closes the ramp between cases, so an opening from one ball cannot pass for the
        // answer to the next.
        ramp->onReset(ramp, 1);
        Touch(ramp, ball, c.velocity);
        Updates(ramp, 1);
        EXPECT_EQ(ramp->mAffectsPhysics, c.opens ? 0 : 1) << c.velocity.y;
    }
    // The last case left the ramp open. A fast ball in the right direction would keep a closed
    // ramp solid, but it must not shut an open one; by the third update after this touch the ramp
    // is solid again.
    Touch(ramp, ball, {0, 20, 0});
    Updates(ramp, 1);
    EXPECT_EQ(ramp->mAffectsPhysics, 0) << "an open ramp keeps no ball";
    Updates(ramp, 2);
    EXPECT_EQ(ramp->mAffectsPhysics, 1);
}

} // namespace qualmbury_test

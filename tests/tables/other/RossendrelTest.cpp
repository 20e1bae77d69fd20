// Rossendrel (101, System 11): command 64 played as 576 and the reworked sound rows, the frozen
// multiball camera delay of sound command 5, the display window of switch 47, the held lamps, the
// game over ignored while a ball is in play, the initials' end, and the one-way gate's switches.

#include "OtherRig.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "support/tables/ExtToyFixture.h"
#include "tables/TableClasses.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/other/Rossendrel.h"

#include <vector>

namespace rossendrel_test {

// Codes for row 0, sixteen to a row. This row alone completes goal 3 once switch 47 has opened the
// window.
const std::vector<uint16_t> kGoal3 = {0x0038, 0x2209, 0x003F, 0x1136, 0x0536, 0x0877, 0x1136, 0,
                                      0,      0,      0,      0x2A0F, 0x003F, 0x1136, 0x003E, 0x086D};
// Belongs on row 1. Goal 8 is expected only with this row and the goal 3 text showing together,
// and then both goals are recorded.
const std::vector<uint16_t> kGoal8Row1 = {0, 0,      0,      0,      0,      0,      0,      0,
                                          0, 0x8006, 0x003F, 0x003F, 0x803F, 0x003F, 0x003F, 0x003F};
const std::vector<uint16_t> kGameOver = {0, 0x0071, 0x1873, 0x0079, 0x0079, 0,      0, 0,
                                         0, 0,      0x0873, 0x0038, 0x0877, 0x2500, 0, 0};
const std::vector<uint16_t> kInitials = {0, 0x0079, 0x1136, 0x2201, 0x0079, 0x1873, 0,      0,
                                         0, 0x2209, 0x1136, 0x2209, 0x2201, 0x2209, 0x0877, 0x0038};
// Takes the place of the initials text on row 0. Showing it clears the entry flag that the other
// text raised.
const std::vector<uint16_t> kInitialsEnd = {0x0876, 0x2209, 0x083D, 0x0876, 0x0079, 0x086D, 0x2201, 0,
                                            0,      0,      0x086D, 0x0039, 0x003F, 0x1873, 0x0079, 0};

class RossendrelTest : public other_rig::OtherRigTest<CPBTableRossendrel> {};

TEST_F(RossendrelTest, CommandSixtyFourPlaysAsAnotherAndTheSoundRowsAreReworked) {
    // The rows are planted before Play so that the table's rework finds them. Rows 10 and 300 both
    // duck by 45 but only row 10 falls to 0, and row 11 keeps its 90: row number and value both
    // decide.
    sounds.SetRow(10, table_rig::RigSample(10), 0, 1, 0, 45);
    sounds.SetRow(11, table_rig::RigSample(11), 0, 1, 0, 90);
    sounds.SetRow(300, table_rig::RigSample(300), 0, 1, 0, 45);
    Play();
    EXPECT_EQ(mTable->FilterSoundCommand(64), 576);
    EXPECT_EQ(mTable->FilterSoundCommand(65), 65);
    struct Case {
        int command, channel, loop, duck;
    };
    const Case cases[] = {{175, 1, -1, 0}, {390, 1, 0, 0}, {172, 5, 0, 0},
                          {10, 1, 0, 0},   {11, 1, 0, 90}, {300, 1, 0, 45}};
    for (const Case& c : cases) {
        const EmuSoundCommand* row = RomTable_SoundRow(c.command);
        // The row is read through the pointer just below, so a missing one must end the test here.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Channel, c.channel) << c.command;
        EXPECT_EQ(row->Loop, c.loop) << c.command;
        EXPECT_EQ(row->DuckPercent, c.duck) << c.command;
    }
    EXPECT_EQ(mTable->mLaunchSoundRsid, 0x153D0001u);
}

TEST_F(RossendrelTest, SoundFiveInsideItsWindowFreezesTheMulticameraDelayUntilADrainToTwoBalls) {
    Play();
    struct Case {
        int updates;
        bool recorded;
    };
    // Sound 402 opens the window: 74 updates later sound 5 still counts, and 75 is too late. The
    // late case has to run first, because the freeze stays on once set and would spoil its
    // expected 0.
    for (const Case& c : {Case{75, false}, Case{74, true}}) {
        ForgetGoals();
        mTable->OnSoundCommand(402);
        Frames(c.updates);
        mTable->OnSoundCommand(5);
        EXPECT_EQ(HasGoal(4), c.recorded) << c.updates;
        EXPECT_EQ(T()->mCameraDelayFrozen, c.recorded ? 1 : 0);
    }
    // 7 is just a marker. While frozen the call still returns the configured length, but the field
    // must keep the 7.
    mTable->mMultiballCameraDelay = 7;
    EXPECT_EQ(mTable->SetMultiballCameraDelay(1), mTable->mMultiballCameraDelayLength);
    EXPECT_EQ(mTable->mMultiballCameraDelay, 7);
    // A drain that leaves three balls keeps the freeze and one that leaves two lifts it. After
    // that the same call writes again, storing the length as a negative number.
    BallsInPlay(3);
    mTable->OnBallDrained(nullptr);
    EXPECT_EQ(T()->mCameraDelayFrozen, 1) << "three balls in play";
    BallsInPlay(2);
    mTable->OnBallDrained(nullptr);
    EXPECT_EQ(T()->mCameraDelayFrozen, 0);
    mTable->SetMultiballCameraDelay(1);
    EXPECT_EQ(mTable->mMultiballCameraDelay, -mTable->mMultiballCameraDelayLength);
}

TEST_F(RossendrelTest, SwitchFortySevenOpensTheDisplayWindowOnlySoonAfterLampThirtyNine) {
    Play();
    struct Case {
        int darkUpdates; // after lamp 39 went out
        bool row1;
        uint32_t goals;
    };
    // The first two cases differ only in row 1, which adds goal 8. The third shows both texts but
    // closes switch 47 after 30 dark updates, too late to open the window, so no goal comes.
    const Case cases[] = {{10, false, 1u << 3}, {10, true, 1u << 3 | 1u << 8}, {30, true, 0}};
    for (const Case& c : cases) {
        ForgetGoals();
        Row({});
        Row(c.row1 ? kGoal8Row1 : std::vector<uint16_t>{}, 1);
        SetLamp(39, true);
        // The lamp must be seen lit for one update before it goes out, since the time is counted
        // from the moment it goes dark.
        Frames(1);
        SetLamp(39, false);
        Frames(c.darkUpdates);
        mTable->SetSwitch(47, 1);
        // The text appears 100 updates after the switch, which shows that the window stays open
        // well beyond the closing itself.
        Frames(100);
        Row(kGoal3);
        Frames(1);
        EXPECT_EQ(GoalMask(), c.goals) << c.darkUpdates;
    }
    Row({});
    Row({}, 1);
    // Sound 128 within 60 updates of switches 15 to 22.
    ForgetGoals();
    // Switch 18 stands for the group 15 to 22. The sound follows 59 updates later, just inside the
    // limit of 60.
    mTable->SetSwitch(18, 1);
    Frames(59);
    mTable->OnSoundCommand(128);
    EXPECT_TRUE(HasGoal(0));
    // Lamps 0 to 4 held for 121 updates.
    for (int lamp = 0; lamp <= 4; ++lamp) SetLamp(lamp, true);
    Frames(120);
    EXPECT_FALSE(HasGoal(2));
    Frames(1);
    EXPECT_TRUE(HasGoal(2));
}

TEST_F(RossendrelTest, TheInitialsEndClearsTheEntryAndTheGameOverWaitsForNoBallInPlay) {
    Play();
    Row(kInitials);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    Row(kInitialsEnd);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    // The text stays on the row throughout. With a ball in play it is ignored, and the update
    // after the count falls to 0 accepts it without the text being shown anew.
    BallsInPlay(1);
    Row(kGameOver);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineGameOver, 0);
    BallsInPlay(0);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_NE(TableClasses_Find("CPBTableRossendrel"), nullptr);
}

class RossendrelGateTest : public ext_toy_fixture::ExtToyTest<CPBTableRossendrel> {};

TEST_F(RossendrelGateTest, TheBallsDirectionChoosesTheSwitchAndNumbersOutsideTheMatrixAreNone) {
    CPBUnique* gate = Toy("Gate", kCBRossendrelGate, {61, 62});
    // Neither 0 nor 500 is a usable switch number. Both are expected to be stored as 0, the value
    // for no switch.
    CPBUnique* wild = Toy("Wild", kCBRossendrelGate, {0, 500});
    CPBBall* ball = BallInPlay();
    struct Case {
        float vy;
        int closed;
    };
    // Only a negative y speed selects the first switch. A ball with a speed of exactly 0 counts
    // with the positive ones and closes 62.
    for (const Case& c : {Case{-3.0f, 61}, Case{0.0f, 62}, Case{2.0f, 62}}) {
        // The gate only closes a switch here, so both are opened by hand before each ball;
        // otherwise the result of the previous pass would remain.
        Emu_SetSwitch(61, 0);
        Emu_SetSwitch(62, 0);
        Touch(gate, ball, {0, c.vy, 0});
        EXPECT_EQ(Emu_GetSwitch(c.closed), 1) << c.vy;
        EXPECT_EQ(Emu_GetSwitch(c.closed == 61 ? 62 : 61), 0) << c.vy;
    }
    const auto* s = PBUnique_State<RossendrelGateState>(wild);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->switchA, 0);
    EXPECT_EQ(s->switchB, 0);
    Touch(wild, ball, {0, -1, 0}); // closes nothing
    // Goal 6: lamp 6 seen within 400 ms, the gate's lamp and lamp 5 lit.
    for (int lamp : {5, 6, 54}) EMUIO.Lamps[lamp / 8] = uint8_t(EMUIO.Lamps[lamp / 8] | (1u << (lamp % 8)));
    // The check comes before the touch so that lamp 6 has just been seen lit when the ball passes
    // the gate. In the other order there would be no sighting for the time limit to count from.
    table->CheckForGoals(-1);
    Touch(gate, ball, {0, -1, 0});
    EXPECT_TRUE(HasGoal(101, 6));
}

} // namespace rossendrel_test

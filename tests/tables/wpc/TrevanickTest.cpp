// Trevanick: the goal lines of the alphanumeric display in the windows of their sound commands
// (goal 3 in two stages, goals 1 and 8 closing each other), the held-back command 136 and the
// music that the volume commands start again, the display states in attract mode; its head and
// trap door on a fixture playfield.

#include "support/tables/ExtToyFixture.h"
#include "support/tables/RomTableRig.h"

#include "boards/WpcSound.h"
#include "emu/core/EmuHW.h"
#include "emu/core/SoundCommands.h"
#include "table/TableGlobals.h"
#include "tables/wpc/Trevanick.h"
#include "tables/wpc/TrevanickToys.h"

namespace trevanick_test {

using Row = std::vector<uint16_t>;

// Goal 0's line as the machine's font writes it: " ZEBO'S HIDEOUT " over "250,000".
const Row kHideout = {0,      0x4409, 0x0079, 0x2A0F, 0x003F, 0x0400, 0x086D, 0,
                      0x0876, 0x2209, 0x220F, 0x0079, 0x003F, 0x003E, 0x2201, 0};
const Row kQuarterMillion = {0, 0, 0, 0, 0, 0x085B, 0x086D, 0x80BF, 0x003F, 0x003F, 0x003F, 0, 0, 0, 0, 0};
// Round brackets give sixteen zero cells; braces would make a row of just two cells, 16 and 0.
const Row kBlank(16, 0);

// Builds a display row from plain text with the shared font helper. Leading and trailing blanks
// are part of the text and set the position in the row.
Row RowOf(const char* text) {
    Row row;
    WpcAlpha_AddRow(row, text);
    return row;
}

// Adds two ways to write the alphanumeric display: Line puts both rows on the timeline at the
// current frame, and LineAfter also runs the updates around them. The goal windows count in
// updates, so the tests depend on exactly how many each helper runs.
class TrevanickTest : public rom_table_rig::RomRigTest<CPBTableTrevanick> {
protected:
    void Line(const Row& upper, const Row& lower = kBlank) {
        // Both rows are written at the same frame. Because the lower one defaults to blank, a
        // score from an earlier line cannot stay beneath a new one.
        timeline.Alpha(timeline.Frame(), 0, upper);
        timeline.Alpha(timeline.Frame(), 1, lower);
    }
    // The line shows for one update after `wait` blank ones.
    void LineAfter(int wait, const Row& upper, const Row& lower = kBlank) {
        // With a wait of 0 this blank and the line fall on the same frame, and the line written
        // later replaces it.
        Line(kBlank);
        Frames(wait);
        Line(upper, lower);
        Frames(1);
        // Written for the following frame but not run here; it takes effect when the caller next
        // steps an update.
        Line(kBlank);
    }
};

TEST_F(TrevanickTest, SoundCommandsOpenWindowsForTheGoalLines) {
    struct Case {
        int command;
        Row upper, lower;
        int wait, goal;
        bool recorded;
    };
    const Row million = RowOf("     1,000,000");
    // With a wait of 119 the line shows in the 120th update after command 156 and still counts;
    // one update later it does not. The score row matters too, since the same upper line over a
    // blank row records nothing, and neither does the full line without a command.
    const Case cases[] = {
        {156, kHideout, kQuarterMillion, 119, 0, true},
        {156, kHideout, kQuarterMillion, 120, 0, false},
        {156, kHideout, kBlank, 0, 0, false},
        {0, kHideout, kQuarterMillion, 0, 0, false},
        {305, RowOf("    ZEBO GULP   "), kQuarterMillion, 29, 4, true},
        {268, RowOf("  SAUSAGE BONUS "), million, 10, 5, true},
        {346, RowOf("  MILLION PLUS  "), RowOf("     3,000,000"), 10, 6, true},
        {174, RowOf(" TRAP DOOR BONUS"), million, 59, 7, true},
        {173, RowOf("   4-WAY COMBO  "), million, 10, 9, true},
    };
    Play();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " goal " << c.goal);
        ForgetGoals();
        // Command 0 stands for no command, so the window stays closed.
        if (c.command) T()->OnSoundCommand(c.command);
        LineAfter(c.wait, c.upper, c.lower);
        EXPECT_EQ(HasGoal(c.goal), c.recorded);
    }
    // Command 313 opens goals 1 and 8; the first line to show closes the other window.
    ForgetGoals();
    T()->OnSoundCommand(313);
    LineAfter(5, RowOf("  SUPER FRENZY  "));
    // Compares the whole mask, which shows that goal 8 was recorded and no other.
    EXPECT_EQ(GoalMask(), 1u << 8);
    EXPECT_FALSE(T()->GoalWindowOpen(1));
    LineAfter(0, RowOf("TREVANICK FRENZY"));
    EXPECT_FALSE(HasGoal(1));
    // A goal already done is not armed again.
    T()->OnSoundCommand(313);
    EXPECT_TRUE(T()->GoalWindowOpen(1));
    EXPECT_FALSE(T()->GoalWindowOpen(8));
}

TEST_F(TrevanickTest, TheGangwayGoalTakesTwoStages) {
    const Row gangway = RowOf("  GANGWAY BONUS "), extraBall = RowOf(" EXTRA BALL LIT ");
    Play();
    T()->OnSoundCommand(160);
    EXPECT_FALSE(T()->GoalWindowOpen(3)) << "160 wants the first stage";
    T()->OnSoundCommand(195);
    LineAfter(0, extraBall);
    EXPECT_FALSE(HasGoal(3)) << "the second stage alone";
    // The same window from command 195 is still open, as the line before took one update and did
    // not close it. The first stage arms the goal and starts a fresh count of 120 updates.
    LineAfter(0, gangway, kQuarterMillion);
    EXPECT_EQ(T()->mGangwayArmed, 1);
    EXPECT_EQ(T()->mGoalProgress[3], 120);
    // The text shows in the 101st update, inside the 120, and recording the goal disarms it.
    LineAfter(100, extraBall);
    EXPECT_TRUE(HasGoal(3));
    EXPECT_EQ(T()->mGangwayArmed, 0);

    ForgetGoals();
    // Command 339 opens the first stage as 195 does.
    T()->OnSoundCommand(339);
    LineAfter(0, gangway, kQuarterMillion);
    T()->OnSoundCommand(160); // armed: 30 updates more
    // The 30 replaces what was left of the 120 and is not added to it, so the command shortens the
    // wait here.
    EXPECT_EQ(T()->mGoalProgress[3], 30);
    Frames(30);
    EXPECT_EQ(T()->mGangwayArmed, 0) << "the window ran out";
    LineAfter(0, extraBall);
    EXPECT_FALSE(HasGoal(3));
}

TEST_F(TrevanickTest, Command8After270AndTheCameraCues) {
    Play();
    struct Case {
        std::initializer_list<int> history;
        bool recorded;
    };
    // The history reads from oldest to newest: 270 has to be the last command before 8. With 5 in
    // between, or with no history, goal 2 is not recorded.
    for (const Case& c : {Case{{}, false}, Case{{270, 5}, false}, Case{{5, 270}, true}}) {
        ForgetGoals();
        SetSoundHistory(c.history);
        T()->OnSoundCommand(8);
        EXPECT_EQ(HasGoal(2), c.recorded);
    }
    T()->OnSoundCommand(274);
    EXPECT_EQ(mTable->mCameraMode, 5);
}

TEST_F(TrevanickTest, Command136WaitsFourUpdatesAndAVolumeCommandDropsIt) {
    Play();
    EXPECT_EQ(PreDcsVolumeCallback, &CPBTableTrevanick::RestartMusic);
    // The answer 0 holds the command back; the table sends it itself four updates later, when it
    // appears on channel 4.
    EXPECT_EQ(T()->FilterSoundCommand(136), 0);
    Frames(3);
    EXPECT_NE(CPBWpcTable::ChannelCommand(4), 136);
    Frames(1);
    EXPECT_EQ(CPBWpcTable::ChannelCommand(4), 136);

    // Held back, then a volume command: the music starts again and 136 never plays.
    SetChannel(3, 512);
    // Removes the 136 that the first half left on the channel, otherwise the check after the five
    // updates would find the old one.
    SetChannel(4, 0);
    T()->FilterSoundCommand(136);
    // The level already stands at its lower bound, so command 30 can show that the music restarts
    // even when the volume does not change.
    PreDcsVolumeLevel = 0;
    EXPECT_EQ(T()->FilterSoundCommand(30), 0);
    EXPECT_EQ(PreDcsVolumeLevel, 0) << "kept at its bound";
    EXPECT_EQ(T()->mDelayedSoundTimer, 0);
    EXPECT_EQ(RomTable_NewestCommand(), 512) << "the music asked for again";
    // Five updates go past the four that a held command waits, so a 136 that had not been dropped
    // would have played by now.
    Frames(5);
    EXPECT_NE(CPBWpcTable::ChannelCommand(4), 136);
    // Music 14 is followed by 513; music already on with nothing held changes nothing.
    SetChannel(3, 14);
    PreDcsVolumeLevel = 100;
    T()->FilterSoundCommand(31);
    EXPECT_EQ(PreDcsVolumeLevel, 100);
    EXPECT_EQ(RomTable_NewestCommand(), 513);
    // Empties the history, so the newest command reads 0 unless the next call asks for one.
    Emu_SoundHistory = {};
    // Differs from the 512 case above in that no 136 is held: music on the channel is asked for
    // again only when a held command was dropped.
    SetChannel(3, 513);
    T()->FilterSoundCommand(31);
    EXPECT_EQ(RomTable_NewestCommand(), 0) << "playing already, nothing held";
}

TEST_F(TrevanickTest, TiltGameOverAndInitialsAlsoInAttractMode) {
    Play();
    // Runs one update with the text showing, then clears gGameStarted and calls FollowGameState
    // directly. Nothing sets the flag again, so from the second text on the update too runs
    // without a started game.
    auto detect = [this](const char* text) {
        ShowAt(timeline.Frame(), 0x385, text);
        Frames(1);
        gGameStarted = 0;
        T()->FollowGameState();
    };
    gTilted = 0;
    detect("TILT");
    EXPECT_EQ(gTilted, 1);
    detect("ENTER INITIALS");
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    detect(" OVER");
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    // Game over also ends the entry of initials that the text before had begun.
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
}

// ---- Toys ----

class TrevanickToysTest : public ext_toy_fixture::ExtToyTest<CPBTableTrevanick> {};

TEST_F(TrevanickToysTest, TheEyesFollowTheirCoilsAndTheLidsTheirOwnOrder) {
    // The values are the lower and upper limits relative to the rest angle, the step per update,
    // and a last one that silences the sound when it is 1.
    CPBUnique* eyes = Toy("Eyes", "CPBTrevanickZeboEyesSetCB", {-10, 10, 4, 0});
    CPBUnique* quiet = Toy("Quiet", "CPBTrevanickZeboEyesSetCB", {-10, 10, 4, 1});
    CPBUnique* lids = Toy("Lids", "CPBTrevanickZeboEyelidsSetCB", {-6, 6, 3, 1});
    field->Finish();
    const float rest = Rotation(eyes).z;
    eyes->onSolenoid(eyes, 1, 25);
    eyes->onSolenoid(eyes, 1, 28);
    EXPECT_EQ(Chimes(0x0D6D0000), 2) << "every switch-on";
    // Steps of 4 are cut off at the limit: -4, -8, then -10 instead of -12.
    const float both[] = {-4, -8, -10, -10};
    for (float z : both) {
        Updates(eyes, 1);
        EXPECT_FLOAT_EQ(Rotation(eyes).z, rest + z) << "both on: toward min";
    }
    eyes->onSolenoid(eyes, 0, 28);
    // With coil 25 alone the eyes go the other way. From -10, five steps of 4 give -6, -2, 2, 6
    // and 10, exactly the upper limit.
    Updates(eyes, 5);
    EXPECT_FLOAT_EQ(Rotation(eyes).z, rest + 10);
    eyes->onSolenoid(eyes, 0, 25);
    Updates(eyes, 2);
    // With both coils off the eyes return to rest by the same step: 10, 6, 2.
    EXPECT_FLOAT_EQ(Rotation(eyes).z, rest + 2) << "back toward rest";
    quiet->onSolenoid(quiet, 1, 25);
    EXPECT_EQ(Chimes(0x0D6D0000), 2) << "silent";

    auto* s = PBUnique_State<TrevanickEyelidsState>(lids);
    struct Step {
        int state, solenoid, mode;
    };
    // Coil 27 leads to mode 2 and coil 26 to mode 1. Switching on the coil of the opposite mode
    // first stops at mode 0, and the next switch-on starts the new mode. Switching 27 off leaves
    // mode 2 as it is, while switching 26 off returns mode 1 to 0.
    const Step steps[] = {{1, 27, 2}, {0, 27, 2}, {1, 27, 2}, {1, 26, 0}, {1, 26, 1}, {1, 27, 0}, {1, 26, 1}, {0, 26, 0}};
    for (const Step& st : steps) {
        lids->onSolenoid(lids, st.state, st.solenoid);
        EXPECT_EQ(s->swing.mode, st.mode) << st.state << " " << st.solenoid;
    }
    // The counts match the changes of mode: mode 2 is entered once, in the first step, and mode 1
    // twice, in the fifth and seventh. Switching 27 on again while already in mode 2 adds no
    // sound.
    EXPECT_EQ(Chimes(0x0D6D0002), 1);
    EXPECT_EQ(Chimes(0x0D6D0001), 2);
}

TEST_F(TrevanickToysTest, TheChinFollowsTheMouthMotorOnly) {
    CPBUnique* chin = Toy("Chin", "CPBTrevanickZeboChinSetCB", {-9, 4}, nullptr, {0, 0, 100});
    field->Finish();
    // In this byte bit 0x10 is the motor and 0x20 the direction, set for open. The direction alone
    // moves nothing.
    Trevanick_OnSolenoids17To24(0x20); // motor off, no close request
    Updates(chin, 3);
    EXPECT_FLOAT_EQ(At(chin).z, 100.0f);
    Trevanick_OnSolenoids17To24(0x30); // motor on, open
    // From 100 in steps of 4 down to 100 - 9 = 91, where the last step is cut short and the chin
    // stays.
    const float opening[] = {96, 92, 91, 91};
    for (float z : opening) {
        Updates(chin, 1);
        EXPECT_FLOAT_EQ(At(chin).z, z);
    }
    Trevanick_OnSolenoids17To24(0x00);
    Updates(chin, 1);
    EXPECT_FLOAT_EQ(At(chin).z, 91.0f) << "motor off: it keeps its pose";
    Trevanick_OnSolenoids17To24(0x10); // motor on, close
    // Closing runs 95, 99, 100. The third step is cut off at rest, and the mode is then back at 0.
    Updates(chin, 3);
    EXPECT_FLOAT_EQ(At(chin).z, 100.0f);
    EXPECT_EQ(PBUnique_State<TrevanickChinState>(chin)->mode, 0);
}

TEST_F(TrevanickToysTest, TheTrapDoorSwingsDownAndBackAndItsSwitchReadsClosedOnlyShut) {
    // The values are the open angle relative to rest, the step per update and the switch number.
    CPBUnique* door = Toy("TrapDoor", "CPBTrevanickTrapDoorSetCB", {-30, -10, 44});
    field->Finish();
    const float rest = Rotation(door).x;
    Updates(door, 1);
    EXPECT_EQ(Emu_GetSwitch(44), 1);
    door->onSolenoid(door, 1, 5);
    Updates(door, 1);
    EXPECT_EQ(Emu_GetSwitch(44), 0) << "open from the first update";
    EXPECT_FLOAT_EQ(Rotation(door).x, rest - 10);
    // Two of these three steps finish the swing to -30; the third shows that it stops there.
    Updates(door, 3);
    EXPECT_FLOAT_EQ(Rotation(door).x, rest - 30);
    // Coil 5 is pulsed again with the door fully open, and the pulse of coil 6 right after it
    // still closes the door.
    door->onSolenoid(door, 1, 5);
    door->onSolenoid(door, 1, 6);
    Updates(door, 3);
    EXPECT_FLOAT_EQ(Rotation(door).x, rest);
    // The switch is read one update after the door has come to rest.
    Updates(door, 1);
    EXPECT_EQ(Emu_GetSwitch(44), 1);
    // A reset at a new game waits while the operator menu is open.
    door->onSolenoid(door, 1, 5);
    Updates(door, 1);
    // While the flag is set, the reset must leave the door at -10, where one update of opening had
    // brought it. Once the flag is cleared, the same call brings the door home without an update.
    gOperatorMode = 1;
    door->onReset(door, 0);
    EXPECT_FLOAT_EQ(Rotation(door).x, rest - 10);
    gOperatorMode = 0;
    door->onReset(door, 0);
    EXPECT_FLOAT_EQ(Rotation(door).x, rest);
}

} // namespace trevanick_test

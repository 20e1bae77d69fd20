// Draxholt: the ten goals from sound calls and display texts, the MATCH countdown and the game
// end with the attract music, the sound-command filter (start sounds of added players), the
// alien sound level and the strobe flasher's light row.

#include "support/tables/RomTableRig.h"

#include "emu/core/EmuHW.h"
#include "emu/core/SoundCommands.h"
#include "tables/wpc/Draxholt.h"

#include <cstring>

namespace draxholt_test {

// Plays the Draxholt table against scripted input. Tests put display texts, RAM bytes and sound
// commands on a timeline by frame number, and Frames then runs the updates in which the table sees
// them. Other tests skip the timeline and call FilterSoundCommand, ChangeAlienSoundLevel or
// ResetGoalState directly, then read the table's counters. The sound history, the channels and
// EmuHW are shared state that a test sets before the step that reads it, so the order of
// statements matters.
class DraxholtTest : public rom_table_rig::RomRigTest<CPBTableDraxholt> {
protected:
    // Only schedules the text: the table sees it once Frames runs over that frame.
    void Show(int frame, const std::string& text) { ShowAt(frame, 0x326, text); }
    // Shows the text and runs the one update that reads it. The text stays up until another Show
    // replaces it.
    void Step(const char* text) {
        Show(timeline.Frame(), text);
        Frames(1);
    }
};

TEST_F(DraxholtTest, GoalsFromSoundCallsAndTheirDisplayWindows) {
    struct Case {
        int command;     // 0: none
        uint8_t counter; // the byte at 0x88F
        const char* text;
        // Command 208 keeps its window open for 60 updates: the text 59 updates after the call
        // still records goal 2, at 60 it no longer does.
        int shownAfter; // updates after the call
        int goal;
        bool recorded;
    };
    const Case cases[] = {
        {0, 0, "SUPER SKILL SHOT", 0, 0, true},     {214, 0, "", 0, 1, true},
        {447, 0, "", 0, 1, true},                   {208, 0, "SAUCER DESTROYED", 59, 2, true},
        {208, 0, "SAUCER DESTROYED", 60, 2, false}, {0, 0, "SAUCER DESTROYED", 0, 2, false},
        {553, 0, "", 0, 3, true},                   {290, 0, "", 0, 4, true},
        {174, 25, "", 0, 5, true},                  {178, 24, "", 0, 5, false},
        {554, 0, "", 0, 6, true},                   {342, 0, "YOU HAVE WON", 10, 7, true},
        {342, 0, "THE WORLD IS SAFE", 10, 7, true}, {342, 0, "ALL SAUCERS BLASTED", 10, 7, true},
        {232, 0, "1,000,000,000", 30, 8, true},     {585, 0, "", 0, 9, true},
    };
    Play();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command ? c.command : c.goal);
        ForgetGoals();
        Show(timeline.Frame(), "");
        timeline.Ram(timeline.Frame(), WpcAddressSpace, 0x88F, {c.counter});
        // The call comes one frame after the blank text and the RAM byte, so both are in place
        // when the command arrives.
        const int call = timeline.Frame() + 1;
        if (c.command) timeline.Sound(call, c.command);
        Show(call + c.shownAfter, c.text);
        // Runs up to and including the frame of the text: one update before the call, the call's
        // own, then shownAfter more. With 59 that makes 61.
        Frames(2 + c.shownAfter);
        EXPECT_EQ(HasGoal(c.goal), c.recorded);
        // Compares the whole mask, so a case also fails when it records a goal other than its own.
        EXPECT_EQ(GoalMask(), c.recorded ? 1u << c.goal : 0u);
    }
}

TEST_F(DraxholtTest, AWindowIsArmedAgainByANewCallButNotForADoneGoal) {
    Play();
    timeline.Sound(timeline.Frame(), 208);
    Frames(40);
    timeline.Sound(timeline.Frame(), 208); // restarts at 60
    // The text comes 90 updates after the first call but 50 after the second, so only a restarted
    // window can still record the goal.
    Frames(50);
    Step("SAUCER DESTROYED");
    EXPECT_TRUE(HasGoal(2));
    Step("");
    timeline.Sound(timeline.Frame(), 342);
    Frames(1);
    // The call's own update already takes one off the 60.
    EXPECT_EQ(T()->mGoalProgress[7], 59);
    T()->mGoalCompleted[8] = 1; // done: its call arms nothing
    timeline.Sound(timeline.Frame(), 232);
    Frames(1);
    EXPECT_EQ(T()->mGoalProgress[8], 0);
}

TEST_F(DraxholtTest, AMatchEndsTheGameWhenTheAttractMusicPlays) {
    Play();
    Step("MATCH");
    Show(timeline.Frame(), "21");
    SetChannel(3, 8);
    // The update that showed MATCH counts too: 1 + 238 leaves the game running, and the next, the
    // 240th, ends it. Command 8 on channel 3 is the music that must be playing by then.
    Frames(238);
    EXPECT_EQ(EmuHW.MachineGameOver, 0);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineGameOver, 1) << "the countdown ran out";
    EXPECT_EQ(gGameStarted, 0);
    // With the music stopped or playing another command the countdown runs out without effect.
    for (int music : {0, 5}) {
        // The previous match ended the game, so each pass needs a started one.
        StartGame();
        EmuHW.MachineGameOver = 0;
        SetChannel(3, music);
        Step("MATCH");
        Show(timeline.Frame(), "");
        // More than the 240 updates of the countdown, so it has surely run out before the checks.
        Frames(260);
        EXPECT_EQ(EmuHW.MachineGameOver, 0) << music;
        EXPECT_EQ(T()->mMatchCountdown, 0);
    }
    SetChannel(3, 0);
}

TEST_F(DraxholtTest, TheFilterRenumbersEndsTheMatchAndSwallowsTheAddedPlayersStartSounds) {
    Play(3);
    EXPECT_EQ(T()->FilterSoundCommand(80), 3);
    EXPECT_EQ(T()->FilterSoundCommand(81), 4);
    // Command 2 after 322 ends the game only once a MATCH was seen.
    Emu_SoundHistory = {};
    // Commands are recorded oldest first, which leaves 322 third newest. Here it is the unset
    // mMatchSeen that keeps the game going.
    for (int command : {322, 40, 41}) Emu_RecordSoundCmd(command);
    EXPECT_EQ(T()->FilterSoundCommand(2), 2);
    EXPECT_EQ(EmuHW.MachineGameOver, 0);
    T()->mMatchSeen = 1;
    Emu_RecordSoundCmd(42); // 322 is now the fourth newest
    EXPECT_EQ(T()->FilterSoundCommand(2), 2);
    EXPECT_EQ(EmuHW.MachineGameOver, 0);
    Emu_SoundHistory = {};
    // Now 322 is second newest and mMatchSeen is still set, so command 2 ends the game. The filter
    // returns 2 all the same, so the command itself is not dropped.
    for (int command : {40, 322, 41}) Emu_RecordSoundCmd(command);
    EXPECT_EQ(T()->FilterSoundCommand(2), 2);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EmuHW.MachineGameOver = 0;
    // Two added players: the first start sound plays, the next two are swallowed.
    ASSERT_EQ(T()->mAddPlayersActive, 2);
    EXPECT_EQ(T()->FilterSoundCommand(352), 352);
    EXPECT_EQ(T()->FilterSoundCommand(956), 0);
    // A command that is no start sound passes in between and does not use up the count: 957 is
    // still swallowed after it.
    EXPECT_EQ(T()->FilterSoundCommand(100), 100);
    EXPECT_EQ(T()->FilterSoundCommand(957), 0);
    EXPECT_EQ(T()->mAddPlayersActive, 0);
    EXPECT_EQ(T()->FilterSoundCommand(353), 353);
}

TEST_F(DraxholtTest, TheAlienSoundLevelStaysInZeroToFourAndTheResetClearsIt) {
    Play();
    // Six steps where four reach the limit, so the last two prove that the level stops there.
    for (int i = 0; i < 6; ++i) T()->ChangeAlienSoundLevel(1);
    EXPECT_EQ(T()->mAlienSoundLevel, 4);
    for (int i = 0; i < 6; ++i) T()->ChangeAlienSoundLevel(0);
    EXPECT_EQ(T()->mAlienSoundLevel, 0);
    T()->ChangeAlienSoundLevel(1);
    T()->mMatchCountdown = 7;
    T()->mMatchSeen = 1;
    T()->ResetGoalState();
    EXPECT_EQ(T()->mAlienSoundLevel, 0);
    EXPECT_EQ(T()->mMatchCountdown, 0);
    EXPECT_EQ(T()->mMatchSeen, 0);
}

TEST_F(DraxholtTest, InitAddsTheStrobeFlasherRow) {
    Play();
    const CPBTableLighting& lighting = T()->mLighting;
    // The row is looked up as the last record, so it must be the last one added; the check also
    // keeps the index from becoming -1.
    ASSERT_GT(lighting.recordCount, 0);
    const PBLightRecord& row = lighting.records[lighting.recordCount - 1];
    EXPECT_STREQ(row.instanceName, "StrobeFlasher");
    EXPECT_EQ(row.index, 38);
    EXPECT_EQ(row.kind, kPBLightFlasher);
    EXPECT_FLOAT_EQ(row.scaledColour[0], 338.75f);
    EXPECT_FLOAT_EQ(row.position.y, 1714.52f);
    EXPECT_EQ(row.rangeValue, 128);
}

} // namespace draxholt_test

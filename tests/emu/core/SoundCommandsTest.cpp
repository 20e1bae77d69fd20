/*
 * Checks the tables around sound commands: the history of recent commands, the working copy of the
 * command table, the chains of duplicate commands and the index of reply scripts. The machine's
 * own table is the source, and a reset copies it over the working table, dropping any changes made
 * there. Lookups answer a fixed refusal value for numbers outside 0 to 4095.
 */
#include "EmuFixture.h"

using SoundCommandsTest = EmuTest;

TEST_F(SoundCommandsTest, HistoryKeepsTheLastTen) {
    for (int c = 1; c <= 11; ++c) Emu_RecordSoundCmd(c);
    EXPECT_EQ(Emu_SoundHistory.Count, 10);
    // Eleven commands go in and the oldest, 1, drops out, so entry 0 holds 2 and entry 9 holds 11.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Emu_SoundHistory.Commands[i], i + 2);
    Emu_ClearSoundHistory();
    EXPECT_EQ(Emu_SoundHistory.Count, 0);
    EXPECT_EQ(Emu_SoundHistory.Commands[9], 0);
}

TEST_F(SoundCommandsTest, ResetRefillsChangedRows) {
    sounds.SetRow(7, 0x1234, 0x99, 4, -1, 50, 3);
    StartMachine();
    EmuSoundCommand& row = Emu_SoundCommands[7];
    EXPECT_EQ(row.Sample, 0x1234u);
    EXPECT_EQ(row.NextSample, 0x99u);
    EXPECT_EQ(row.Channel, 4);
    EXPECT_EQ(row.Loop, -1);
    EXPECT_EQ(row.DuckPercent, 50);
    EXPECT_EQ(row.DuplicateOf, 3);
    // Changes a field that comes from the source table and two that do not; the reset must restore
    // the first and zero the others.
    row.Sample = 5;
    row.StartPosition = 2.5f;
    row.NextCommand = 0x55;
    Emu_Reset();
    // The row is looked up again after the reset instead of through the old reference, which would
    // dangle if the table had moved.
    EXPECT_EQ(Emu_SoundCommands[7].Sample, 0x1234u);
    EXPECT_EQ(Emu_SoundCommands[7].StartPosition, 0.0f);
    EXPECT_EQ(Emu_SoundCommands[7].NextCommand, 0);
    EXPECT_EQ(Emu_GetCommandChannel(7), 4);
    EXPECT_EQ(Emu_GetCommandChannel(4096), EMU_NO_COMMAND_TABLE);
    EXPECT_EQ(Emu_GetCommandChannel(-1), EMU_NO_COMMAND_TABLE);

    // Without a command table every row is empty.
    EmuHW.SoundCommandTable = nullptr;
    Emu_Reset();
    EXPECT_EQ(Emu_SoundCommands[7].Sample, 0u);
    // The answer depends on the machine's table: the working table still exists here, but its rows
    // are empty.
    EXPECT_EQ(Emu_GetCommandChannel(7), EMU_NO_COMMAND_TABLE);
    Emu_StopAllSounds();
    EXPECT_EQ(Emu_SoundCommands, nullptr);
    Emu_CopySoundCommandTable(); // no working table: nothing happens
}

TEST_F(SoundCommandsTest, RootCommandsFollowBoundedChains) {
    // Row 5 names 9 and row 9 names 12, whose last field is 0 and ends the chain, so 12 is the
    // root of all three.
    sounds.SetRow(5, 1, 0, 0, 0, 0, 9);
    sounds.SetRow(9, 1, 0, 0, 0, 0, 12);
    sounds.SetRow(12, 1);
    sounds.SetRow(20, 1, 0, 0, 0, 0, 21); // 20 -> 21 -> 20
    sounds.SetRow(21, 1, 0, 0, 0, 0, 20);
    sounds.SetRow(30, 1, 0, 0, 0, 0, 30);
    sounds.SetRow(31, 1, 0, 0, 0, 0, 5000);
    sounds.SetRow(32, 1, 0, 0, 0, 0, -4);
    StartMachine();
    EXPECT_EQ(Emu_GetRootCommand(12), 12);
    EXPECT_EQ(Emu_GetRootCommand(5), 12);
    EXPECT_EQ(Emu_GetRootCommand(9), 12);
    // Loops, a row naming itself and links that leave the table all answer -1, so the walk has to
    // be bounded.
    for (int c : {20, 21, 30, 31, 32, 4096, -1}) EXPECT_EQ(Emu_GetRootCommand(c), -1) << c;
    // A refused root is refused by the playback too.
    EXPECT_EQ(Emu_PlaySoundCmd(Emu_GetRootCommand(20), 0, 31), 0);
    Emu_StopAllSounds();
}

TEST_F(SoundCommandsTest, ReplyScriptIndexIsBuiltForEachTable) {
    // An entry with command 0 or below ends a list, and 4096 lies just past the index. The lists
    // are static because the index keeps pointers into them between calls.
    static const EmuSoundReplyScript listA[] = {{3, {1}}, {4095, {2}}, {4096, {3}}, {0, {}}};
    static const EmuSoundReplyScript listB[] = {{7, {4}}, {-1, {}}};
    static const EmuSoundReplyScript empty[] = {{0, {}}};
    EmuHW.SoundCommandTable = sounds.Data();
    EmuHW.SoundBoardFlag = 1;
    EmuHW.SoundReplyScripts = listA;
    EXPECT_EQ(Emu_InitSound(), 1);
    EXPECT_EQ(Emu_SoundReplyScriptIndex[3], listA[0].Script);
    EXPECT_EQ(Emu_SoundReplyScriptIndex[4095], listA[1].Script);

    // The next table with a list of its own does not inherit the entries of the last.
    EmuHW.SoundReplyScripts = listB;
    EXPECT_EQ(Emu_InitSound(), 1);
    EXPECT_EQ(Emu_SoundReplyScriptIndex[3], nullptr);
    EXPECT_EQ(Emu_SoundReplyScriptIndex[7], listB[0].Script);

    // Asking for reply scripts without a list takes the last list again.
    EmuHW.SoundReplyScripts = nullptr;
    EXPECT_EQ(Emu_InitSound(), 1);
    EXPECT_EQ(Emu_SoundReplyScriptIndex[7], listB[0].Script);

    // An empty list still counts as a list: it clears the index, where a null pointer brought the
    // last one back.
    EmuHW.SoundReplyScripts = empty;
    EXPECT_EQ(Emu_InitSound(), 1);
    EXPECT_EQ(Emu_SoundReplyScriptIndex[7], nullptr);

    // A table without reply scripts, or without a command table, has an empty index.
    EmuHW.SoundReplyScripts = listB;
    EmuHW.SoundBoardFlag = 0;
    EXPECT_EQ(Emu_InitSound(), 1);
    EXPECT_EQ(Emu_SoundReplyScriptIndex[7], nullptr);
    EmuHW.SoundCommandTable = nullptr;
    EXPECT_EQ(Emu_InitSound(), 0);
    // This test does not call Emu_StopAllSounds, so it gives the channels' voices back itself.
    for (int c = 0; c < EMU_SOUND_CHANNELS; ++c) voices.FreeVoice(&Emu_SoundChannels[c].Voice);
}

#pragma once

// The sound-command table. The sound boards are not emulated instruction by instruction: each
// command the ROM sends is answered from a per-table description of the board's repertoire, one
// row per command number (the "emuSamples" resource, 4,096 rows of 80 bytes, little-endian).
// The working table holds a copy of the rows, refilled at every machine reset, plus three fields
// that only the program sets.

#include <cstdint>

constexpr int EMU_SOUND_COMMANDS = 4096;
constexpr int EMU_SOUND_ROW_SIZE = 80;
constexpr int EMU_SOUND_HISTORY = 10;
constexpr int EMU_NO_COMMAND_TABLE = -999;

struct EmuSoundCommand {
    // The resource row.
    uint32_t Sample;     // RSID of the command's sample; 0 = none
    uint32_t NextSample; // RSID of a sample that follows on the same channel; 0 = none
    int32_t Channel;     // default channel 0..11 (-1 in some rows)
    int32_t Loop;        // -1: repeats for ever (music)
    int32_t DuckPercent; // 0 none; -1 stops the music; 1..100 lowers the music while playing
    int32_t DuplicateOf; // command whose sound this one repeats; 0 = none
    uint8_t Reserved[56];
    // Set only by the program (0 after every copy).
    float StartPosition; // seconds into Sample; 0 or less = the beginning
    float LoopPosition;  // seconds into NextSample; 0 or less = the beginning
    int32_t NextCommand; // played on the same channel at volume 31 after the sample; 0 = none
};
static_assert(sizeof(EmuSoundCommand) == 92, "a working row is the 80-byte row and three fields");

// The working table (4,096 rows), from Emu_Init until Emu_StopAllSounds; null otherwise.
extern EmuSoundCommand* Emu_SoundCommands;

// Script words of each command's reply-script record, or null.
extern const int32_t* Emu_SoundReplyScriptIndex[EMU_SOUND_COMMANDS];

// The last commands started, oldest first; a command asked for without a sample is stored as
// its negative. Table modules read it directly.
struct EmuSoundHistory {
    int32_t Count;
    int32_t Commands[EMU_SOUND_HISTORY];
};
extern EmuSoundHistory Emu_SoundHistory;

// Refills the working rows from the loaded table (at every machine reset), then runs the row
// patch of the loaded table module, so that what it rewrote survives the reset.
void Emu_CopySoundCommandTable();
// The loaded table module's rewrite of working rows (null: none). It runs after every refill;
// setting it does not run it.
using EmuSoundRowPatch = void (*)();
void Emu_SetSoundRowPatch(EmuSoundRowPatch patch);
EmuSoundRowPatch Emu_GetSoundRowPatch();
// The row's Channel; -999 without a command table or for a command outside 0..4095.
int32_t Emu_GetCommandChannel(int command);
// The command at the end of the DuplicateOf chain; -1 for a command outside 0..4095 or a chain
// that leaves the table or comes back on itself.
int32_t Emu_GetRootCommand(int command);
int Emu_InitSound();
void Emu_RecordSoundCmd(int32_t entry);
void Emu_ClearSoundHistory();
void Emu_DrawSoundHistory(float x, float y);

// Reads a resource row (80 bytes, little-endian) into the first fields of a working row.
void Emu_ReadSoundCommandRow(const uint8_t* row, EmuSoundCommand* out);

#pragma once

// Debug views of the emulated machine on the screen overlay (switch, lamp and solenoid bit
// blocks, GI levels, LEDs, the display, dot characters, the game status and the machine's
// status texts) and the text dump of EMUIO. The views scale by the display-size class s.

#include <cstdint>
#include <cstdio>

// Colours of dot intensities 0 to 3 of the dot characters (set by Emu_Init).
extern uint32_t Dmd_DebugColours[4];

// The last 10 distinct status texts of the machine, oldest first.
struct EmuInfoLineHistory {
    char Lines[10][31];
    int32_t Count;
};
extern EmuInfoLineHistory Emu_InfoLines;

// Running number of the I/O dump files (0 at start) and the dump file while it is written.
extern int Emu_DumpIndex;
extern FILE* Emu_DumpFile;

// The level array of the table module whose extra drawer is Emu_DebugDrawLampLevels (128
// values, 0 to 8); null draws nothing.
extern const uint8_t* Emu_DebugLampLevels;

void Emu_DebugFillRect(float x, float y, uint32_t colour, float w, float h);
void Emu_DebugDrawBits(float x, float y, const uint8_t* bytes, int count);
void Emu_DebugDrawGi(float x, float y);
void Emu_DrawDebugMatrices();
void Emu_DebugDrawDmd();
void Dmd_DebugDrawDotChar(float x, float y, int character);
void Dmd_DebugDrawDotChars();
void Emu_DebugDrawLampLevels();
void Emu_DrawInfoText(float x, float y);
void Emu_DrawGameStatus(float x, float y);

// Room Emu_FormatThousands needs (sign, 19 digits, 6 commas and the zero).
constexpr int EMU_THOUSANDS_TEXT_SIZE = 32;
// The signed 64-bit value high * 2^32 + low with a comma before every group of three digits.
void Emu_FormatThousands(char* text, uint32_t high, uint32_t low);

// Writes "<ShortName>.dumpio_<nnnn>.txt"; 0 when written, -1 when the file cannot be created.
int Emu_DumpIO();

#pragma once

// Display frame output and display matching. The dot-matrix planes of EMUIO.DmdShades become
// pixels of the heads-up display's texture, each dot a 2 x 2 block of differently shaded pixels
// (four colour sets); the matchers let table modules recognise what the machine shows.
//
// Reference frames: three planes of 512 bytes one after the other (128 x 32; 16 bytes a row,
// bit 0 of a byte the leftmost of its eight dots), compared by intensity (the number of set
// plane bits). Every matcher takes the reference's size in bytes and compares only the rows
// that lie wholly inside it.

#include <cstdint>

extern uint32_t Dmd_Palette4[4][4]; // [set][intensity 0..3]
extern uint32_t Dmd_Palette8[4][8]; // [set][intensity 0..7]

void Dmd_SetDefaultPalette();
void Dmd_SetAltPalette();
void Dmd_SetPalette8();
// The palette of one table module (its InitDisplayPalettes fills Dmd_Palette4 through this).
void Dmd_SetBluePalette();

// Draws EmuHW.DmdWidth x EmuHW.DmdHeight dots from shades (DmdShades layout) into 32-bit pixels
// whose rows are pitch bytes apart, top-left corner at pixel (x, y).
void Dmd_BuildFrame4(const uint8_t* shades, uint32_t* pixels, int x, int y, int pitch);
void Dmd_BuildFrame8(const uint8_t* shades, uint32_t* pixels, int x, int y, int pitch);

constexpr uint32_t DMD_REFERENCE_SIZE = 1536;

// frame: DmdShades (6,144 bytes) or data in its layout.
int Emu_DmdFrameMatches(const uint8_t* frame, const uint8_t* reference, uint32_t referenceSize);
// Rows first to last (inclusive); 1 when first > last.
int Emu_DmdRowsMatch(const uint8_t* frame, const uint8_t* reference, uint32_t referenceSize, int first,
                     int last);
// The left 64 columns of rows 0 to 32.
int Dmd_FramesMatchByShade(const uint8_t* frame, const uint8_t* reference, uint32_t referenceSize);
// Positions first .. first + count - 1 of the alphanumeric display against patterns[i]; position
// i is column i mod perRow of row i / perRow. 1 when count is 0.
int Emu_AlphaMatches(const uint16_t* patterns, int first, int count, int perRow);

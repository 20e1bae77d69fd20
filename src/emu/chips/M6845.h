#pragma once

// Register file of the 6845 CRT controller that the dot-matrix display boards use for the
// display start address. No raster timing. The board writes the address register itself
// (value AND 31), passes data accesses to M6845_WriteData / M6845_ReadData and reads the start
// address (R12, R13) straight from the record.

#include <cstdint>

constexpr int M6845_STATE_SIZE = 20;
constexpr int M6845_LEGACY_STATE_SIZE = 68; // state versions before 8

struct M6845State {
    uint8_t Address;  // the selected register number
    uint8_t R[18];    // R0 to R17
    uint8_t Reserved; // carried through saves and loads
};
static_assert(sizeof(M6845State) == M6845_STATE_SIZE, "the 6845 record is 20 bytes");

extern M6845State M6845;

void M6845_WriteData(uint8_t value);
uint8_t M6845_ReadData();

void M6845_SaveState(uint8_t* out);
// Clears the record and loads it from *cursor: 20 bytes from version 8 on, the 68-byte word
// layout before. Returns 0 (record cleared, cursor unchanged) when the image is short.
int M6845_LoadState(const uint8_t** cursor, const uint8_t* end, int version, bool byteSwapped);

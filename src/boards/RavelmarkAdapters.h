#pragma once

// The ROM adapter of the Ravelmark table (Lumbreck): besides reading and writing its scores it
// plays the table's sounds from what the ROM writes to RAM and to the sound-board port, as the
// board has no sound board of its own.

#include "boards/RavelmarkBoard.h"

#include <cstdint>

// Lumbreck's sound state; it lives as long as the program.
struct LumbreckSoundState {
    int32_t Speech;    // 0: tone sounds, 1: speech sounds
    int32_t Selector;  // the remembered selector byte of the sound-board port
    int32_t LastSound; // the last tone sound played
    int32_t Steps;     // different tone sounds in a row (0..5)
    int32_t Level;     // 0..40: raised every sixth different tone sound; sound 7083 plays it
    int32_t Count;     // plays of sound 7193
    int32_t Variant;   // -1 until first used; then 1 when bit 0 of DIP bank 3 is 0, else 0
};
extern LumbreckSoundState Lumbreck_Sound;
// Back to the start values (for a new program run).
void Lumbreck_ResetSound();

// The adapter's parts, placed by the Ravelmark set-up.
int Lumbreck_GameInit();
void Lumbreck_ReadGameStatus();
int Lumbreck_GetNumPlayers();
void Lumbreck_SetAdjustment(int value);
uint8_t Lumbreck_ReadDips(int bank);
void Lumbreck_RamWriteWatch(uint16_t address, uint8_t value);
uint8_t Lumbreck_SoundStatus();
void Lumbreck_SoundBoardPort(uint8_t ca2, uint8_t portA);
void Lumbreck_WriteC0(uint8_t value);

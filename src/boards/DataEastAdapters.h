#pragma once

// The ROM adapters of the Data East tables that other code reaches by name.

#include <cstdint>

// Salvington's three extra solenoids (EMUIO solenoid byte 4) from the board's auxiliary output:
// when the low byte of the output turns to 1, bits 16..25 (or 0 while bits 8..15 are 7) choose
// them.
struct DataEastAuxSolenoids {
    uint32_t LastValue = 0;
    uint32_t LastSolenoids = 0;
    void OnOutput(uint32_t value);
};
extern DataEastAuxSolenoids Salvington_AuxSolenoids;
void Salvington_OnAuxOutput(int value);

#pragma once

// The ROM adapters of the System 3 tables that other code reaches by name.

#include <cstdint>

// Samvrey's and Glimmerholt's four extra solenoids (EMUIO solenoid byte 4), driven from the
// board's auxiliary output: on the falling edge of bit 12 the bits 1..8 of the output become the
// solenoid byte when they changed.
struct GSys3AuxSolenoids {
    uint32_t LastValue = 0;
    uint8_t LastSolenoids = 0;
    void OnOutput(uint32_t value);
};
extern GSys3AuxSolenoids Samvrey_AuxSolenoids;
extern GSys3AuxSolenoids Glimmerholt_AuxSolenoids;
void Samvrey_OnAuxOutput(int value);
void Glimmerholt_OnAuxOutput(int value);

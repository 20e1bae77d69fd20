#pragma once

// Flipper buttons as the machine drives the flipper coils: for boards whose flipper buttons reach
// the machine through its own inputs, the table's flippers move with the coils the machine fires.

#include <cstdint>

// The two coils that the table definition's "FlipperSolenoids" row names for each flipper: left,
// right, second left, second right. A number of 0 or less means none. The table loader fills it.
extern int32_t Board_FlipperCoils[4][2];

// Each state becomes 1 while either coil of its flipper is on, else 0 (null states are skipped).
void Board_FlipperButtonsFromCoils(int* left, int* right, int* left2, int* right2);

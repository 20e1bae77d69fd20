#pragma once

#include <cstdint>

// The cabinet's buttons on the emulated machine: the coin-door buttons while the test option
// "Coin Door Controls" is on, the emulator-state save and load buttons, the start button held
// while the menus confirm initials, the automatic start presses that make the machine count the
// players of a new game, and the dot frames of tables driven by an outside library.

// Pad buttons of the merged controller.
enum : uint16_t {
    kCabinetSaveStateButton = 0x400,
    kCabinetLoadStateHeld1 = 0xA000,
    kCabinetLoadStateHeld2 = 0xB000,
};

// Once per frame from the table update on emulated tables.
void Cabinet_UpdateButtons();
// Arms count automatic start presses for a new game (emulated tables only).
void Cabinet_ArmCoinPulses(int count);
// Arms the presses still needed for the players chosen (emulated tables only).
void Cabinet_ArmPlayerStarts();
// Makes the next press when it is due.
void Cabinet_StepCoinPulses();
// The outside library's dot frame as 2 x 2 pixels per dot (32-bit, red in the lowest byte), the
// first dot's top-left pixel at byte y x pitch + 4 x x of out.
void Cabinet_ConvertDmdFrame(int x, int y, int pitch, uint8_t* out);

// The state of the presses (tests and table modules).
struct CabinetPresses {
    int32_t pressesLeft;
    int32_t delayFrames;
    int32_t pressIndex;
    int32_t perPressDelay[3]; // -1 when not set
    int32_t releaseMs;        // ms until the press is released; 0 idle
    int32_t menuStartHeld;    // the menu-start flag
    int32_t saveKeyPressed;
};
extern CabinetPresses gCabinetPresses;
void Cabinet_Reset();

/*
 * Derives flipper button states from the solenoids that are on, through the coil pairs in
 * Board_FlipperCoils; it keeps nothing between calls.
 */
#include "boards/BoardFlipperCoils.h"

#include "emu/core/EmuSwitches.h"

int32_t Board_FlipperCoils[4][2];

void Board_FlipperButtonsFromCoils(int* left, int* right, int* left2, int* right2) {
    int* states[4] = {left, right, left2, right2};
    for (int f = 0; f < 4; ++f) {
        if (!states[f]) continue;
        bool on = false;
        for (int32_t coil : Board_FlipperCoils[f])
            if (coil > 0 && Emu_GetSolenoid(coil)) on = true;
        *states[f] = on ? 1 : 0;
    }
}

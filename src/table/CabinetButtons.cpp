/*
 * Feeds cabinet buttons to the emulated machine and draws its dot display. Start presses are
 * queued in gCabinetPresses by the two Arm functions and given out one at a time by
 * Cabinet_StepCoinPulses, which Cabinet_UpdateButtons calls last, after the coin door and the
 * menu's start button. That shared record also remembers whether the menu holds start, so that a
 * timed release does not cut it short. Press lengths count in milliseconds, the gaps between
 * presses in calls.
 */
#include "table/CabinetButtons.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuHooks.h"
#include "emu/core/EmuStateFile.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/EmuDebug.h"
#include "platform/ControllerState.h"
#include "platform/FrameTiming.h"
#include "table/TableGlobals.h"
#include "table/TableIdRules.h"
#include "table/TableLinks.h"

#include <cstring>

// A first per-press delay of -1 means no delays of its own are set, and the standard gap applies.
CabinetPresses gCabinetPresses = {0, 0, 0, {-1, -1, -1}, 0, 0, 0};

void Cabinet_Reset() {
    gCabinetPresses = CabinetPresses{0, 0, 0, {-1, -1, -1}, 0, 0, 0};
}

namespace cabinet_buttons {

void PressStart(int mode, int ms) {
    if (EmuHW.PressStart) EmuHW.PressStart(mode, ms);
}

// The coin-door buttons and the state keys while the test option is on.
void CoinDoor() {
    const uint16_t h = gMergedController.mHeld;
    // Only buttons that went down with this change, not those already held.
    const uint16_t pressed = static_cast<uint16_t>(gMergedController.mHeldChanged & gMergedController.mHeld);
    // Most buttons are tested by bit, but the two == tests need exactly that combination, with no
    // other button held.
    if (EmuHW.SetServiceButtons)
        EmuHW.SetServiceButtons(h & 0x8000, h & 0x20, h & 1, h == 4 ? 1 : 0, h & 0x200, h & 2,
                                h == 0x14 ? 1 : 0);
    CabinetPresses& p = gCabinetPresses;
    if (pressed & kCabinetSaveStateButton) {
        // The press only arms the flag; the next call without a fresh press saves or dumps once
        // and clears it.
        p.saveKeyPressed = 1;
    } else if (p.saveKeyPressed) {
        if (Emu_DebugOptions.DumpIOData)
            Emu_DumpIO();
        else
            Emu_SaveState();
        p.saveKeyPressed = 0;
    }
    // Needs exactly one of these combinations and has no edge test, so it loads again on each call
    // while they are held.
    if (h == kCabinetLoadStateHeld1 || h == kCabinetLoadStateHeld2) Emu_LoadState();
}

} // namespace cabinet_buttons

void Cabinet_UpdateButtons() {
    using namespace cabinet_buttons;
    if (gCoinDoorControls) CoinDoor();
    CabinetPresses& p = gCabinetPresses;
    if (gEmulatedTable) {
        if (EmuHW.MachineEnterInitials) {
            if (TableMenu_StepStartPress()) {
                p.menuStartHeld = 1;
                PressStart(1, 0);
            } else {
                p.menuStartHeld = 0;
                PressStart(0, 0);
            }
        } else if (p.menuStartHeld) {
            p.menuStartHeld = 0;
            PressStart(0, 0);
        }
    }
    Cabinet_StepCoinPulses();
}

void Cabinet_ArmCoinPulses(int count) {
    if (!gEmulatedTable) return;
    CabinetPresses& p = gCabinetPresses;
    p.pressesLeft = count;
    p.pressIndex = 0;
    // Goes back to the standard gap, dropping delays left from an earlier round.
    for (int32_t& d : p.perPressDelay) d = -1;
    gStartButtonHold = 50;
    p.delayFrames = gGameMode == 5 ? 60 : 0;
}

void Cabinet_ArmPlayerStarts() {
    if (!gEmulatedTable) return;
    CabinetPresses& p = gCabinetPresses;
    const int inGame = EmuHW.GetNumPlayers ? EmuHW.GetNumPlayers() : 0;
    // Presses only for players still missing: with 4 wanted and 1 in the game, 3 are queued, the
    // first after 50 calls. Without the hook the machine counts as having none.
    p.pressesLeft = gNumPlayers - inGame;
    if (p.pressesLeft > 0) {
        p.delayFrames = 50;
    } else {
        p.pressesLeft = 0;
        p.delayFrames = 0;
    }
}

void Cabinet_StepCoinPulses() {
    using namespace cabinet_buttons;
    CabinetPresses& p = gCabinetPresses;
    // A press lasts gStartButtonHold ms of frame time; a board whose start button only closes
    // is opened again here (the menus' own hold is left alone).
    if (p.releaseMs > 0) {
        p.releaseMs -= gFrameTimeMs;
        if (p.releaseMs <= 0) {
            p.releaseMs = 0;
            if (!p.menuStartHeld && !TableRules_StartOnSwitch44(gCurrentTableId)) PressStart(0, 0);
        }
    }
    if (p.pressesLeft <= 0) return;
    if (p.delayFrames != 0) {
        --p.delayFrames;
        return;
    }
    if (TableRules_StartOnSwitch44(gCurrentTableId)) {
        Emu_SetSwitch(44, 1);
        int matrix = 44;
        // The board may number its switches differently, so the timer belongs to the mapped
        // number. It is counted from 1, hence the - 1, and a mapping outside the matrix sets no
        // timer.
        if (EmuHW.SwitchMap) matrix = EmuHW.SwitchMap[44];
        if (matrix >= 1 && matrix <= EMU_MATRIX_SWITCHES)
            EMUIO.SwitchOpenTimer[matrix - 1] = gStartButtonHold;
    } else if (EmuHW.PressStart) {
        PressStart(2, gStartButtonHold);
        // At least 1, because 0 would mean no release is pending and the button would stay down.
        p.releaseMs = gStartButtonHold > 0 ? gStartButtonHold : 1;
    }
    if (--p.pressesLeft <= 0) return;
    if (p.perPressDelay[0] == -1) {
        // The next 51 calls only count down; the press comes on the 52nd.
        p.delayFrames = 51;
    } else {
        // From the third gap on, the last delay is used again.
        const int index = p.pressIndex < 3 ? p.pressIndex : 2;
        p.delayFrames = p.perPressDelay[index];
        ++p.pressIndex;
    }
}

void Cabinet_ConvertDmdFrame(int x, int y, int pitch, uint8_t* out) {
    if (!out) return;
    uint8_t full[4][3];
    TableRules_DotFrameColours(gCurrentTableId, full);
    uint32_t tables[4][16];
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 16; ++i) {
            // Sixteen brightness steps for each colour: a full value of 255 gives 238 at step 14.
            // Red ends up in the lowest byte and full alpha in the highest.
            const uint32_t r = full[t][0] * uint32_t(i) / 15, g = full[t][1] * uint32_t(i) / 15,
                           b = full[t][2] * uint32_t(i) / 15;
            tables[t][i] = r | g << 8 | b << 16 | 0xFF000000u;
        }
    const uint8_t* front = gTableModuleLink.dotFrontFrame ? gTableModuleLink.dotFrontFrame() : nullptr;
    const uint8_t* back = gTableModuleLink.dotBackFrame ? gTableModuleLink.dotBackFrame() : nullptr;
    const int width = EmuHW.DmdWidth > 0 ? EmuHW.DmdWidth : 0;
    const int height = EmuHW.DmdHeight > 0 ? EmuHW.DmdHeight : 0;
    for (int row = 0; row < height; ++row) {
        // Each dot becomes 2 by 2 pixels of 4 bytes, so rows advance by two lines, and pitch is in
        // bytes.
        uint8_t* line = out + (y + 2 * row) * pitch + 4 * x;
        for (int column = 0; column < width; ++column) {
            uint8_t value = 0;
            if (front && back) {
                const uint8_t f = front[row * 128 + column];
                // A front dot with any high bit set lets the back frame show through. Both frames
                // have rows of 128 dots, whatever DmdWidth is.
                value = (f & 0xF0) ? back[row * 128 + column] : f;
            }
            // The low three bits pick even steps from 0 to 14, so value 7 gives 14 and step 15 is
            // not used.
            const int shade = (value & 7) * 2;
            uint8_t* top = line + 8 * column;
            uint8_t* bottom = top + pitch;
            // Tables 0 to 3 colour the upper left, upper right, lower left and lower right pixel,
            // so a dot can have shaded edges.
            std::memcpy(top, &tables[0][shade], 4);
            std::memcpy(top + 4, &tables[1][shade], 4);
            std::memcpy(bottom, &tables[2][shade], 4);
            std::memcpy(bottom + 4, &tables[3][shade], 4);
        }
    }
}

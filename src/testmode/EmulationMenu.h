#pragma once

#include "testmode/TestMenu.h"

#include <cstdint>

// The emulation test menu: seventeen switches of the developer aids of the emulated machine
// (debug displays, two sound-command testers, the I/O dump key, goal testing, the machine's
// sound, the coin-door controls and a reset of the machine that needs three presses of A), and
// the per-frame overlay that draws what the switches ask for.

// The switches that only the test mode keeps; the others live with the emulation core and the
// table core. All 0 at start and never saved.
extern int32_t EmuShowScoreData;
extern int32_t EmuShowStartEnabled;
extern int32_t EmuResetNow;
extern int32_t EmuSwitchTest;
// Presses of A still needed to confirm a reset (3 at start).
extern int32_t EmuResetPressesLeft;
// Whether the machine accepts the start button, for the overlay's status line; a table module
// that tracks it keeps it.
extern int32_t EmuStartEnabled;

class CEmulationMenu : public TestMenu {
public:
    static constexpr int kLines = 17;
    enum : int {
        kUseSoundCommander = 5,
        kUseSoundCommander2 = 6,
        kEmuSound = 10,
        kResetNow = 11,
    };

    CEmulationMenu();
    ~CEmulationMenu() override;
    int HandleInput(SGUIEvent* event) override;
    int Render() override;

    int32_t mSavedCameraFly;
};

// Draws what the switches ask for; the application's render calls it every frame. Returns 1.
int CoinDoor_DrawOverlay();

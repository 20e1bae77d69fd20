#pragma once

#include "testmode/TestMenu.h"

#include <cstdint>

// The cabinet's solenoid and lamp test menu: per table, which cabinet solenoids and lamps each of
// the machine's solenoids and three game events drive (with duration, power, colour and style),
// loaded from and saved to the table's map file, and the three cabinet screen rectangles with
// their own file.

// The menu's selections, kept for the run.
struct CabinetMenuState {
    int32_t tableSolenoid;   // 0..66 (64..66 the three events)
    int32_t cabinetSolenoid; // 0..9
    int32_t cabinetLamp;     // 0..9
    int32_t screen;          // 0 playfield, 1 backglass, 2 dot-matrix display
};
extern CabinetMenuState CabinetMenu;

class CVantorSolLampMenu : public TestMenu {
public:
    enum Row : int {
        kTableSolenoid,
        kSolenoids,
        kSolenoidToggle,
        kSolenoidDuration,
        kSolenoidPower,
        kLamps,
        kLampToggle,
        kLampDuration,
        kLampPower,
        kLampColour,
        kLampStyle,
        kLoadMap,
        kSaveMap,
        kScreen,
        kRectangle,
        kLoadWindows,
        kSaveWindows,
    };

    CVantorSolLampMenu();
    ~CVantorSolLampMenu() override;
    int OnSelectionChanged(int direction) override;
};

#pragma once

#include <cstdint>

// The 16-bit controller button mask shared by the pad records, the keyboard and mouse, the input
// messages, the GUI input event, the control bindings and the button names of the UI files.
using ControllerButtonMask = uint16_t;

enum : uint16_t {
    BUTTON_X = 0x0001,
    BUTTON_B = 0x0002,
    BUTTON_A = 0x0004,
    BUTTON_BACK = 0x0008,
    BUTTON_LB = 0x0010,
    BUTTON_RB = 0x0020,
    BUTTON_LT = 0x0040,
    BUTTON_RT = 0x0080,
    BUTTON_START = 0x0100,
    BUTTON_Y = 0x0200,
    BUTTON_LSTICK = 0x0400,
    BUTTON_LEFT = 0x0800,
    BUTTON_RIGHT = 0x1000,
    BUTTON_UP = 0x2000,
    BUTTON_DOWN = 0x4000,
    BUTTON_RSTICK = 0x8000, // in the GUI event also the pointer press and release bit
};

#pragma once

#include "engine/Vector.h"

#include <cstdint>

// The GUI input event: the one record through which the frame's input reaches the GUI. The
// input hub (CInputInterface) composes it once per update step from the active controller's buttons
// and sticks and from the pointer; the GUI manager pulls it. A plain value. The buttons pressed are
// the step's press or a held direction's repeat (see InputMoments): a menu steps once for each.
struct SGUIEvent {
    uint32_t mReserved0;       // left 0 by the hub
    uint32_t mButtonsHeld;     // ControllerButtonMask of the buttons down
    uint32_t mButtonsPressed;  // went down this frame; 0x8000 also a pointer press
    uint32_t mButtonsReleased; // went up this frame; 0x8000 also a pointer release
    float mLeftStickX;
    float mLeftStickY;
    float mRightStickX; // or the strength of a horizontal swipe
    float mRightStickY; // or the strength of a vertical swipe
    CVector2 mPointerPos[4];
    uint8_t mPointerState[4]; // tap count on a press, 1 while held, 0 on a release or a move
    uint8_t mSwipeDir;        // 0 none, 1 up, 2 down, 3 left, 4 right
    uint32_t mReserved1;      // only ever cleared by the hub
    float mScrollAmount;      // mouse-wheel notches this frame, positive toward the end of a list
    uint32_t mButtonsRepeated; // of mButtonsPressed, those a held direction presses again (a repeat)
};

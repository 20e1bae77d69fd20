#pragma once

#include "platform/ControllerButtonMask.h"

#include <cstdint>

// The keyboard and the mouse as controllers: the key provider that reads the player's key
// bindings, the pointer provider that reads the mouse through the letterboxed main window (its
// buttons standing for pad buttons while a table is played), the cursor callback of the cursor
// input mode, the free-camera control values and the parser of controller button names.

constexpr int kControlActions = 20;

// Pointer state, advanced once per poll.
extern int32_t gPointerDown;
extern int32_t gPointerWasDown;
extern int32_t gPointerPos[2]; // layout pixels
extern int32_t gPointerPrevPos[2];
extern int32_t gDragStartY;

// The pad button a mouse button stands for while a table is played: either the low byte or the
// 16-bit part holds the bit.
struct MouseButtonBinding {
    uint8_t low;
    uint16_t wide;
};
extern MouseButtonBinding gMouseButtonBindings[2]; // left, right

struct CameraControl {
    float x, y, z;
    float zoom;
};
extern CameraControl gCameraControl;

// The buttons of the bound keys down as the menus' input has them (InputHooks::menuKeyDown).
void KeyProvider_ReadBindings(ControllerButtonMask* mask);
// The buttons of the bound keys that `down` answers non-zero for.
ControllerButtonMask KeyProvider_ButtonsOfKeysWhere(int32_t (*down)(int32_t virtualKey));
// The buttons the key bindings give a key (0 for a key no menu action is bound to).
ControllerButtonMask KeyProvider_ButtonsOfKey(int32_t virtualKey);
// 1 when the player's key bindings give the key an action of play (a flipper, the plunger, a
// nudge, the camera, the HUD): such a key takes part in no key chord of the program.
int KeyProvider_BoundToPlay(int32_t virtualKey);
// 1 when Alt+Enter is the program's chord (between full screen and a window): neither Enter nor an
// Alt is bound to play.
int KeyProvider_AltEnterIsChord();
int Pointer_PollMouse(ControllerButtonMask* mask);
void Cursor_ReadScaled();
int Pointer_GetState(int32_t* pressed, int32_t* released, int32_t* held, int32_t* x, int32_t* y);
// The mouse wheel: the window procedure adds each turn (in wheel units of 120 per notch, positive
// away from the player); the pointer provider takes the notches gathered since the last poll,
// positive toward the end of a list.
void Pointer_AddWheel(int32_t units);
float Pointer_TakeWheel();
// How many times a turn of the wheel was taken so far.
int64_t Pointer_WheelsTaken();
int MouseButton_PickBinding(int32_t button);
void SetCameraControlAxes(float x, float y, float z, float zoom);
// Upper-cases the name in place and ORs the bit it names into the mask; 1 when it named one.
int PadButton_ParseName(char* name, ControllerButtonMask* mask);

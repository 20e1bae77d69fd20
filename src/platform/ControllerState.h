#pragma once

#include "platform/ControllerButtonMask.h"

#include <cstdint>

// The controller records: once per poll the game pad, the keyboard provider and the pointer
// provider are read into eight controller slots and merged into one merged record. Game code
// reads the records directly; the input hub turns them into messages. Pad rumble with its
// time-out lives here too.

struct HostWindow;

struct PadRumble {
    uint32_t mPadIndex;       // the pad slot of the host layer
    uint16_t mMotorSpeeds[2]; // left (low-frequency) and right (high-frequency) motor
    int32_t mRumbleTimeMs;    // time left; 0 = not rumbling
};

struct ControllerState {
    uint32_t mStatus; // 0 none, 1 keyboard slot, 2 pad present at start-up
    ControllerButtonMask mButtons;
    ControllerButtonMask mChanged; // buttons that changed at the last poll
    float mLeftStick[2];           // x, y in -1..1; y positive downwards
    float mRightStick[2];
    PadRumble* mRumble; // pads only
    uint32_t mFlags;    // kControllerRumble, kControllerMirrorDpad
    float mDeadZone[2]; // left, right stick
    uint8_t mDeadZoneMode[2];
    float mLeftTrigger; // 0..1 above the trigger threshold
    float mRightTrigger;
    // The buttons as play reads them (pads only): held at the time the update step stands for (the
    // timed input; Host_HeldAtStep), and those that changed since the step before. mButtons and
    // mChanged step through the menus' moments instead.
    ControllerButtonMask mHeld;
    ControllerButtonMask mHeldChanged;
};

enum : uint32_t {
    kControllerRumble = 1,     // rumble allowed
    kControllerMirrorDpad = 2, // the left stick and the d-pad mirror each other
};

// Dead-zone modes of Stick_ApplyDeadZone.
enum : int32_t {
    kDeadZonePerAxis = 1, // each axis rescaled outside the dead zone
    kDeadZoneSquare = 2,  // both axes zeroed while both are inside
};

constexpr int kControllerSlots = 8;
enum : int {
    kSlotPad0 = 0,
    kSlotTouch = 1, // no touch input on this platform: stays empty
    kSlotPad1 = 2,
    kSlotPad2 = 3,
    kSlotKeyboard = 4,
    kSlotSpare5 = 5,
    kSlotPointer = 6,
    kSlotSpare7 = 7,
};
constexpr int kPadCount = 4;

extern ControllerState gControllers[kControllerSlots];
extern ControllerState gMergedController;
extern PadRumble gPadRumble[kPadCount];

// 0 pad, keyboard and pointer; 1 pad only; 2 keyboard and pointer only; 3 cursor only.
extern int32_t gInputMode;

using KeyProvider = void (*)(ControllerButtonMask* mask);
using PointerProvider = int (*)(ControllerButtonMask* mask);
using CursorCallback = void (*)();
constexpr int kKeyProviderCount = 8;
extern KeyProvider gKeyProviders[kKeyProviderCount];
extern uint8_t gKeyProviderIndex; // the newest entry
extern PointerProvider gPointerProvider;
extern CursorCallback gCursorCallback;
extern void (*gPadDisconnectCallback)(int32_t pad);

int Input_Init();
int Pad_Init(uint32_t padIndex, ControllerState* record);
// The time (Host_GetTickCount64's clock) the coming update step stands for: its poll reads the keys
// and buttons that play holds as they were then. 0: every change gathered so far (a poll outside
// the run loop's update steps).
void Input_SetStepTime(uint64_t timeMs);
int Input_Poll();
int Pad_ReadXInput(ControllerState* record);
void Stick_ApplyDeadZone(int32_t mode, float* x, float* y, float deadZone);
void ControllerState_Merge(ControllerState* destination, const ControllerState* source);
int Input_PollKeyProvider(ControllerState* record);
int Input_PollPointerProvider(ControllerState* record);
// left 0..65535, right 0..255 (scaled to the motor's range).
int Input_SetRumble(ControllerState* record, uint32_t leftSpeed, uint32_t rightSpeed, int32_t durationMs);

// What the input code reads of the parts of the program that are not in this layer: the store
// overlay, the keyboard and mouse of the main window, the renderer's sizes, the loaded table and
// the player's control bindings. The application installs them; until then the defaults stand in:
// no overlay, the host window layer's keys and cursor (relative to the main window once one is
// given), the timed input's moments for the menus' keys, the current screen size for the render
// and client sizes, no table, no bindings. The
// activation flags, the frame time and the screen size come from the window procedure's and the
// frame timing's globals.
struct InputHooks {
    int32_t (*overlayShown)();              // the store overlay has paused input
    void (*overlaySeen)();                  // records that a poll was skipped for it
    int32_t (*keyDown)(int32_t virtualKey); // keys and mouse buttons, by virtual-key number
    HostWindow* (*mainWindow)();
    int32_t (*cursorPos)(int32_t* x, int32_t* y);      // in the main window's client coordinates
    int32_t (*desktopPointer)(int32_t* x, int32_t* y); // on the desktop, whatever the window does
    // The cursor on the desktop as our windows' motions put it (Host_GetCursorPos): the hover's
    // check that the mouse itself moved. 0 when it is not known.
    int32_t (*desktopCursorPos)(int32_t* x, int32_t* y);
    int32_t (*clientSize)(int32_t* width, int32_t* height);
    int32_t (*renderSize)(int32_t* width, int32_t* height);
    // 1 while a table is loaded, with its play-state byte and camera mode.
    int32_t (*tableState)(int32_t* playState, int32_t* cameraMode);
    const uint32_t* (*padBindings)(); // 20 entries each, or null
    const uint32_t* (*keyBindings)();
    // Keys and mouse buttons as the menus' input has them: down as the timed input's moments taken
    // so far show them (InputMoments_Down), while keyDown is the key table's state of the poll.
    int32_t (*menuKeyDown)(int32_t virtualKey);
};
// Null members keep their defaults; a null table restores every default.
void Input_SetHooks(const InputHooks* hooks);
const InputHooks& Input_GetHooks();

// Width and height of the current output (gScreenSize, through its pointer once it is set).
uint16_t Input_ScreenWidth();
uint16_t Input_ScreenHeight();

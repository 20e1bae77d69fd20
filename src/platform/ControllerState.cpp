/*
 * Gathers pads, keyboard and pointer into per-slot records once per update step and merges them
 * into one record for readers that do not care which device was used. Input_Poll drives it: it
 * advances the host's key states and the input moments, fills the key-down table, then polls and
 * merges the sources that gInputMode allows. Each record holds two views of the buttons, the
 * moment-based mButtons with mChanged and the step-based mHeld with mHeldChanged. Host access goes
 * partly through replaceable hooks, and Input_Init must run before the first poll to set dead
 * zones, rumble links and providers.
 */
#include "platform/ControllerState.h"

#include "host/Pads.h"
#include "host/Window.h"
#include "platform/CInputInterface.h"
#include "platform/FrameTiming.h"
#include "platform/InputMoments.h"
#include "platform/KeyboardMouse.h"
#include "platform/MainWindowProc.h"
#include "platform/ProgramEntry.h"

#include <cmath>
#include <cstring>

ControllerState gControllers[kControllerSlots];
ControllerState gMergedController;
PadRumble gPadRumble[kPadCount];
int32_t gInputMode = 0;
KeyProvider gKeyProviders[kKeyProviderCount];
uint8_t gKeyProviderIndex = 0;
PointerProvider gPointerProvider = nullptr;
CursorCallback gCursorCallback = nullptr;
void (*gPadDisconnectCallback)(int32_t pad) = nullptr;

namespace {

// Zero means that no step time was given; Input_Poll then asks the host for the key states up to
// the latest possible time.
uint64_t gStepTimeMs = 0;

constexpr float kDefaultDeadZone = 0.33333f;
constexpr int kTriggerThreshold = 30;

// The record of each pad: pad 0 is slot 0, pads 1 and 2 are slots 2 and 3, pad 3 the spare
// slot 5 (which the keyboard set-up then marks empty).
constexpr int kPadSlot[kPadCount] = {kSlotPad0, kSlotPad1, kSlotPad2, kSlotSpare5};

// ---- Default hooks ----

int32_t No() {
    return 0;
}
void NothingSeen() {}
int32_t HostKeyDown(int32_t virtualKey) {
    return Host_HeldAtStep(virtualKey);
}
// Rejects codes outside 1 to 255 before indexing. The table is the one Input_Poll refills each
// step, so callers see the keys of that step and not their live state.
int32_t KeyDownAtStep(int32_t virtualKey) {
    return virtualKey > 0 && virtualKey < 256 ? gKeyDown[virtualKey] : 0;
}
HostWindow* NoWindow() {
    return nullptr;
}
int32_t DefaultCursorPos(int32_t* x, int32_t* y) {
    int32_t cx = 0, cy = 0;
    Host_GetCursorPos(&cx, &cy);
    HostRect rect{};
    HostWindow* window = Input_GetHooks().mainWindow();
    // Makes the position relative to the window's top left corner. Without a window, or when its
    // rectangle cannot be had, the desktop position is returned as it is.
    if (window && Host_GetWindowRect(window, &rect)) {
        cx -= rect.left;
        cy -= rect.top;
    }
    *x = cx;
    *y = cy;
    return 1;
}
int32_t DefaultClientSize(int32_t* width, int32_t* height) {
    HostRect rect{};
    HostWindow* window = Input_GetHooks().mainWindow();
    // Falls back to the screen size when there is no window to measure, so callers get a size and
    // a result of 1 either way.
    if (window && Host_GetClientRect(window, &rect)) {
        *width = rect.right - rect.left;
        *height = rect.bottom - rect.top;
        return 1;
    }
    *width = Input_ScreenWidth();
    *height = Input_ScreenHeight();
    return 1;
}
int32_t DefaultRenderSize(int32_t* width, int32_t* height) {
    *width = Input_ScreenWidth();
    *height = Input_ScreenHeight();
    return 1;
}
int32_t NoTable(int32_t* playState, int32_t* cameraMode) {
    if (playState) *playState = 0;
    if (cameraMode) *cameraMode = 0;
    return 0;
}
const uint32_t* NoBindings() {
    return nullptr;
}

// The entries are matched to the members of InputHooks by position, so a new hook must be added at
// the same place in both. No entry may be null, because the hooks are called without a test.
const InputHooks kDefaultHooks = {No,
                                  NothingSeen,
                                  HostKeyDown,
                                  NoWindow,
                                  DefaultCursorPos,
                                  Host_GetPointerOnDesktop,
                                  Host_GetCursorPos,
                                  DefaultClientSize,
                                  DefaultRenderSize,
                                  NoTable,
                                  NoBindings,
                                  NoBindings,
                                  InputMoments_Down};
InputHooks gHooks = kDefaultHooks;

void EmptyKeyProvider(ControllerButtonMask*) {}

// Clears what a poll rebuilds. The trigger values go too: merging copies an analog value only
// into a zero, so a trigger left standing would hold its first value for ever.
void ClearButtonsAndSticks(ControllerState* r) {
    // Only input values are cleared. Status, flags, dead zones and the rumble link belong to the
    // set-up and must survive each poll.
    r->mButtons = 0;
    r->mChanged = 0;
    r->mHeld = r->mHeldChanged = 0;
    r->mLeftStick[0] = r->mLeftStick[1] = 0.0f;
    r->mRightStick[0] = r->mRightStick[1] = 0.0f;
    r->mLeftTrigger = r->mRightTrigger = 0.0f;
}

// Takes the threshold off so that the value rises from zero without a jump: 30 gives 0, 31 gives
// about 0.004 and 255 gives 225 / 225 = 1.
float TriggerValue(uint8_t b) {
    return b > kTriggerThreshold ? float(b - kTriggerThreshold) / 225.0f : 0.0f;
}

// Polls the keyboard and pointer slots and merges them into the merged record and slot 0.
void PollKeyboardAndPointer() {
    // Both slots are polled before either is merged. The merging here goes into gMergedController
    // alone; Input_Poll itself decides which of these slots also reach pad 0.
    Input_PollKeyProvider(&gControllers[kSlotKeyboard]);
    Input_PollPointerProvider(&gControllers[kSlotPointer]);
    ControllerState_Merge(&gMergedController, &gControllers[kSlotKeyboard]);
    ControllerState_Merge(&gMergedController, &gControllers[kSlotPointer]);
}

} // namespace

void Input_SetHooks(const InputHooks* hooks) {
    // Starting from the defaults drops whatever an earlier call installed. A member left null
    // keeps its default, so each hook can be called without a check, and passing null restores
    // them all.
    gHooks = kDefaultHooks;
    if (!hooks) return;
#define PB_TAKE(member)                                                                                      \
    if (hooks->member) gHooks.member = hooks->member
    PB_TAKE(overlayShown);
    PB_TAKE(overlaySeen);
    PB_TAKE(keyDown);
    PB_TAKE(mainWindow);
    PB_TAKE(cursorPos);
    PB_TAKE(desktopPointer);
    PB_TAKE(desktopCursorPos);
    PB_TAKE(clientSize);
    PB_TAKE(renderSize);
    PB_TAKE(tableState);
    PB_TAKE(padBindings);
    PB_TAKE(keyBindings);
    PB_TAKE(menuKeyDown);
#undef PB_TAKE
}

const InputHooks& Input_GetHooks() {
    return gHooks;
}

uint16_t Input_ScreenWidth() {
    // The pointer, when set, takes precedence over the stored size.
    return gScreenSizePtr ? gScreenSizePtr[0] : gScreenSize[0];
}

uint16_t Input_ScreenHeight() {
    return gScreenSizePtr ? gScreenSizePtr[1] : gScreenSize[1];
}

int Pad_Init(uint32_t padIndex, ControllerState* record) {
    if (!record || padIndex >= uint32_t(kPadCount)) return 0;
    // Wipes the whole record first, so any button state or status from before is lost and the
    // fields below must be set afterwards.
    std::memset(record, 0, sizeof *record);
    record->mFlags = kControllerRumble | kControllerMirrorDpad;
    record->mDeadZone[0] = record->mDeadZone[1] = kDefaultDeadZone;
    record->mDeadZoneMode[0] = record->mDeadZoneMode[1] = kDeadZonePerAxis;
    PadRumble* rumble = &gPadRumble[padIndex];
    std::memset(rumble, 0, sizeof *rumble);
    rumble->mPadIndex = padIndex;
    record->mRumble = rumble;
    // Status 2 means that the pad answered. Input_SetRumble drives the motors only for a record
    // with this status.
    record->mStatus = Host_PadGetCapabilities(padIndex, nullptr) ? 2 : 0;
    return 1;
}

int Input_Init() {
    Host_PadsInit();
    for (int pad = 0; pad < kPadCount; ++pad) Pad_Init(uint32_t(pad), &gControllers[kPadSlot[pad]]);
    // These two must follow the loop, because Pad_Init has just given slot 5 a pad's status.
    gControllers[kSlotKeyboard].mStatus = 1;
    gControllers[kSlotSpare5].mStatus = 0;
    for (KeyProvider& p : gKeyProviders) p = nullptr;
    // Index 0 gets a provider that leaves the mask at zero, so polling the keyboard before a real
    // one is installed reports no buttons.
    gKeyProviders[0] = EmptyKeyProvider;
    gKeyProviderIndex = 0;
    gPointerProvider = nullptr;
    gInputMode = 0;
    return 1;
}

void Stick_ApplyDeadZone(int32_t mode, float* x, float* y, float deadZone) {
    if (!x || !y) return;
    if (mode == kDeadZonePerAxis) {
        // Stretches what lies beyond the dead zone back to the full range, so deadZone must be
        // below 1. With 0.33333, an input of 0.6 becomes (0.6 - 0.33333) x 1.5, about 0.4.
        const float scale = 1.0f / (1.0f - deadZone);
        for (float* v : {x, y}) {
            const float magnitude = std::fabs(*v);
            if (magnitude < deadZone) {
                *v = 0.0f;
                continue;
            }
            const float sign = *v >= 0.0f ? 1.0f : -1.0f;
            *v = sign * (magnitude - deadZone) * scale;
            // The lowest pad reading, -32768, divides to slightly below -1, and rounding can also
            // overshoot; both are held at exactly 1 or -1.
            if (std::fabs(*v) > 1.0f) *v = sign;
        }
    } else if (mode == kDeadZoneSquare) {
        // Here the stick is zeroed only when both axes are inside the zone. Otherwise both keep
        // their raw values, with no rescaling, and any other mode changes nothing.
        if (std::fabs(*x) < deadZone && std::fabs(*y) < deadZone) *x = *y = 0.0f;
    }
}

// Reads pad 0 whichever record is passed. The steps build on each other: sticks and dead zones
// first, then the button mask from them, then the changes against the previous mask.
int Pad_ReadXInput(ControllerState* record) {
    if (!record) return 0;
    HostPadState pad{};
    if (!Host_PadGetState(0, &pad)) {
        record->mStatus = 0;
        ClearButtonsAndSticks(record);
        return 0;
    }
    float* left = record->mLeftStick;
    float* right = record->mRightStick;
    left[0] = float(pad.leftX) / 32767.0f;
    // The pad reports up as positive, but the records use negative for up, which is what the
    // BUTTON_UP test and the d-pad values below expect.
    left[1] = -float(pad.leftY) / 32767.0f;
    right[0] = float(pad.rightX) / 32767.0f;
    right[1] = -float(pad.rightY) / 32767.0f;
    Stick_ApplyDeadZone(record->mDeadZoneMode[0], &left[0], &left[1], record->mDeadZone[0]);
    Stick_ApplyDeadZone(record->mDeadZoneMode[1], &right[0], &right[1], record->mDeadZone[1]);

    const bool mirror = (record->mFlags & kControllerMirrorDpad) != 0;
    ControllerButtonMask mask = 0;
    if (mirror) {
        // The sticks have already been through the dead zone, so in per-axis mode this is a
        // second, stricter threshold. A raw 0.5 becomes about 0.25 and presses nothing, while a
        // raw 0.6 becomes about 0.4 and presses a direction.
        const float dz = record->mDeadZone[0];
        if (left[0] < -dz) mask |= BUTTON_LEFT;
        if (left[0] > dz) mask |= BUTTON_RIGHT;
        if (left[1] < -dz) mask |= BUTTON_UP;
        if (left[1] > dz) mask |= BUTTON_DOWN;
    }
    struct {
        uint16_t pad;
        ControllerButtonMask bit;
    } static constexpr kMap[] = {
        {kHostPadUp, BUTTON_UP},
        {kHostPadDown, BUTTON_DOWN},
        {kHostPadLeft, BUTTON_LEFT},
        {kHostPadRight, BUTTON_RIGHT},
        {kHostPadStart, BUTTON_START},
        {kHostPadBack, BUTTON_BACK},
        {kHostPadLeftThumb, BUTTON_LSTICK},
        {kHostPadRightThumb, BUTTON_RSTICK},
        {kHostPadLeftShoulder, BUTTON_LB},
        {kHostPadRightShoulder, BUTTON_RB},
        {kHostPadA, BUTTON_A},
        {kHostPadB, BUTTON_B},
        {kHostPadX, BUTTON_X},
        {kHostPadY, BUTTON_Y},
    };
    for (const auto& m : kMap)
        if (pad.buttons & m.pad) mask |= m.bit;
    // The button bit needs only a non-zero reading, whereas the analog value needs more than 30. A
    // reading of 10 therefore sets BUTTON_LT and leaves mLeftTrigger at 0.
    if (pad.leftTrigger) mask |= BUTTON_LT;
    if (pad.rightTrigger) mask |= BUTTON_RT;
    // The pad's events as the moments have taken them: a press shorter than a poll is down for
    // its step, and a release waits for its own.
    mask |= InputMoments_PadButtons(0, mirror);
    // What play reads as held: the pad's events as this update step took them.
    const ControllerButtonMask held = InputMoments_PadButtonsWhere(0, mirror, Host_HeldAtStep);
    // The difference must be taken before mHeld is overwritten, or it would come out as zero.
    record->mHeldChanged = record->mHeld ^ held;
    record->mHeld = held;
    // The d-pad overrides the stick with full deflection. This comes after the dead zone, so the
    // values are not rescaled, and after the stick test, so they do not feed back into the mask.
    // If opposite directions are both down, the later line wins.
    if (mirror) {
        if (pad.buttons & kHostPadUp) left[1] = -1.0f;
        if (pad.buttons & kHostPadDown) left[1] = 1.0f;
        if (pad.buttons & kHostPadLeft) left[0] = -1.0f;
        if (pad.buttons & kHostPadRight) left[0] = 1.0f;
    }
    // A held direction's repeat presses it again.
    record->mChanged = (record->mButtons ^ mask) | (mask & InputMoments_PadRepeats(0));
    // Replaced only after mChanged has used the old mask. With BUTTON_UP down in both polls the
    // XOR gives 0, but a repeat sets 0x2000 again, and a bit set in both mChanged and mButtons
    // reads as a new press.
    record->mButtons = mask;
    record->mLeftTrigger = TriggerValue(pad.leftTrigger);
    record->mRightTrigger = TriggerValue(pad.rightTrigger);

    PadRumble* rumble = record->mRumble;
    if (rumble && rumble->mRumbleTimeMs > 0) {
        const int32_t frame = gFrameTimeMs;
        // With 50 ms left and 16 ms frames the time goes 34, 18, 2, and the next poll stops the
        // motors.
        if (rumble->mRumbleTimeMs <= frame) {
            rumble->mMotorSpeeds[0] = rumble->mMotorSpeeds[1] = 0;
            // When the host refuses, the remaining time is kept above zero, so the stop is tried
            // again on a later poll.
            if (!Host_PadSetRumble(0, 0, 0)) return 0;
            rumble->mRumbleTimeMs = 0;
        } else {
            rumble->mRumbleTimeMs -= frame;
        }
    }
    return 1;
}

// Button bits are joined, but an analog value is taken only where the destination still has zero.
// The first source merged therefore wins: 0.4 from a pad is not replaced by a later -1. Status,
// flags, dead zones and rumble are not merged.
void ControllerState_Merge(ControllerState* destination, const ControllerState* source) {
    if (!destination || !source) return;
    destination->mChanged |= source->mChanged;
    destination->mButtons |= source->mButtons;
    destination->mHeldChanged |= source->mHeldChanged;
    destination->mHeld |= source->mHeld;
    auto take = [](float& d, float s) {
        if (d == 0.0f) d = s;
    };
    take(destination->mLeftStick[0], source->mLeftStick[0]);
    take(destination->mLeftStick[1], source->mLeftStick[1]);
    take(destination->mRightStick[0], source->mRightStick[0]);
    take(destination->mRightStick[1], source->mRightStick[1]);
    take(destination->mLeftTrigger, source->mLeftTrigger);
    take(destination->mRightTrigger, source->mRightTrigger);
}

void Input_SetStepTime(uint64_t timeMs) {
    gStepTimeMs = timeMs;
}

int Input_PollKeyProvider(ControllerState* record) {
    if (!record) return 0;
    const uint8_t index = gKeyProviderIndex;
    // An index outside the table leaves the record exactly as the last poll set it.
    if (index >= kKeyProviderCount) return 0;
    ControllerButtonMask mask = 0;
    if (gKeyProviders[index]) gKeyProviders[index](&mask);
    // A held direction key's repeat presses its direction again.
    record->mChanged = (record->mButtons ^ mask) | (mask & InputMoments_KeyRepeats());
    record->mButtons = mask;
    // What play reads as held: the bound keys as this update step took them (the key-down table).
    const ControllerButtonMask held = KeyProvider_ButtonsOfKeysWhere(KeyDownAtStep);
    // Compared with the old mHeld first, for the same reason as in the pad's poll.
    record->mHeldChanged = record->mHeld ^ held;
    record->mHeld = held;
    return 1;
}

int Input_PollPointerProvider(ControllerState* record) {
    if (!record) return 0;
    ControllerButtonMask mask = 0;
    if (gPointerProvider)
        gPointerProvider(&mask);
    else
        ClearButtonsAndSticks(record);
    // Turns the button bits into full stick deflection. Right wins over left and down over up when
    // both are set, and no bit gives the centre.
    record->mLeftStick[0] = (mask & BUTTON_RIGHT) ? 1.0f : (mask & BUTTON_LEFT) ? -1.0f : 0.0f;
    record->mLeftStick[1] = (mask & BUTTON_DOWN) ? 1.0f : (mask & BUTTON_UP) ? -1.0f : 0.0f;
    record->mLeftTrigger = (mask & BUTTON_LT) ? 1.0f : 0.0f;
    record->mRightTrigger = (mask & BUTTON_RT) ? 1.0f : 0.0f;
    // Without a provider the old buttons were cleared above, so this is 0 and no release is
    // reported. With one, a bit that went away shows up here as a change.
    record->mChanged = record->mButtons ^ mask;
    record->mButtons = mask;
    return 1;
}

int Input_Poll() {
    // While the program is inactive the pending moments are skipped and no device is read.
    if (!gAppActive) {
        InputMoments_Skip();
        return 1;
    }
    // Play's held keys and buttons as they were at the time this step stands for.
    Host_NextKeyStates(gStepTimeMs != 0 ? gStepTimeMs : UINT64_MAX);
    // The menus' moment of this step: the next press, release or repeat, by the events' own times.
    InputMoments_Step();
    // The table reads its keys (flippers, plunger, nudges, the machine's buttons) from the key-down
    // table.
    for (int vk = 1; vk < 256; ++vk) gKeyDown[vk] = gHooks.keyDown(vk) ? 1 : 0;
    // The order up to here matters: the default keyDown hook reads the state that
    // Host_NextKeyStates has just advanced, and the keyboard poll below reads the table filled
    // from it.
    ControllerState* pad0 = &gControllers[kSlotPad0];
    switch (gInputMode) {
    case 0:
    case 1: {
        if (!Pad_ReadXInput(pad0)) ClearButtonsAndSticks(pad0);
        // Cleared before the merge, so of slots 0 to 3 only pad 0 can contribute anything in these
        // modes.
        for (int slot = 1; slot <= 3; ++slot) ClearButtonsAndSticks(&gControllers[slot]);
        // The touch step: no touch input on this platform, so slot 1 stays empty.
        ClearButtonsAndSticks(&gMergedController);
        // Pads are merged before the keyboard and pointer, which gives their sticks and triggers
        // precedence.
        for (int slot = 0; slot <= 3; ++slot) ControllerState_Merge(&gMergedController, &gControllers[slot]);
        if (gInputMode == 1) break;
        // The pads' own A, before the keys join: a key bound to A (Enter) chooses what has the focus,
        // wherever the pointer stands.
        const bool padA = (gMergedController.mButtons & BUTTON_A) != 0;
        if (gWindowActive) {
            PollKeyboardAndPointer();
            // In this mode pad 0 receives the pointer but not the keyboard, whose buttons appear
            // only in the merged record. Mode 2 gives it both.
            ControllerState_Merge(pad0, &gControllers[kSlotPointer]);
        }
        // A pad's A presses at the pointer only while the pointer shows: a cursor hidden for lack of
        // mouse movement (the pad in use) clicks nothing under it.
        if (padA && gCursorVisible) {
            CInputInterface* hub = CInputInterface::GetInstance();
            // On the first poll with A down the flag is still 0, so gPointerWasDown is left alone
            // and the pointer can count as newly pressed. On later polls it is set to 1, which
            // marks the press as held.
            if (hub->mPointerFromA) gPointerWasDown = 1;
            hub->mPointerFromA = 1;
            gPointerDown = 1;
        } else {
            // Forgets the press once A is up or the cursor is hidden, so the next A starts a new
            // one.
            CInputInterface::GetInstance()->mPointerFromA = 0;
        }
        break;
    }
    case 2:
        // No pad is read in this mode. The slots are cleared first so that pad 0 ends up with the
        // keyboard and pointer alone.
        ClearButtonsAndSticks(&gMergedController);
        for (int slot = 0; slot <= 3; ++slot) ClearButtonsAndSticks(&gControllers[slot]);
        if (gWindowActive) {
            PollKeyboardAndPointer();
            ControllerState_Merge(pad0, &gControllers[kSlotKeyboard]);
            ControllerState_Merge(pad0, &gControllers[kSlotPointer]);
        }
        break;
    case 3:
        // Leaves every record polled here empty and only lets the cursor callback run.
        ClearButtonsAndSticks(&gMergedController);
        for (int slot = 0; slot <= 3; ++slot) ClearButtonsAndSticks(&gControllers[slot]);
        if (gCursorCallback) gCursorCallback();
        break;
    default:
        break;
    }
    return 1;
}

int Input_SetRumble(ControllerState* record, uint32_t leftSpeed, uint32_t rightSpeed, int32_t durationMs) {
    // A record that cannot rumble counts as success, so 0 is returned only when the host refuses
    // the speeds.
    if (!record || !(record->mFlags & kControllerRumble) || record->mStatus != 2 || !record->mRumble)
        return 1;
    PadRumble* rumble = record->mRumble;
    rumble->mMotorSpeeds[0] = uint16_t(leftSpeed);
    rumble->mMotorSpeeds[1] = uint16_t(rightSpeed * 257u);
    if (!Host_PadSetRumble(rumble->mPadIndex, rumble->mMotorSpeeds[0], rumble->mMotorSpeeds[1])) return 0;
    // Set only once the motors have accepted the speeds, and counted down by Pad_ReadXInput. A
    // duration of 0 or less is not timed, so the rumble then lasts until another call changes it.
    rumble->mRumbleTimeMs = durationMs;
    return 1;
}

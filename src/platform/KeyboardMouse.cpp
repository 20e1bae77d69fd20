/*
 * Turns keyboard, mouse and wheel input into pad button masks and a shared pointer state. Keys go
 * through the binding table of the input hooks; mouse buttons become pad buttons only while a
 * table is in play and otherwise act as a plain pointer click. Pointer_PollMouse and
 * Cursor_ReadScaled each move the current pointer state to the previous one before reading a new
 * one, so one of them should run once per step, followed by Pointer_GetState, which derives
 * presses and releases from the pair. Wheel units collect separately until taken, and button names
 * from text are parsed into the same masks.
 */
#include "platform/KeyboardMouse.h"

#include "engine/Str.h"
#include "host/Window.h"
#include "platform/ControllerState.h"
#include "platform/InputMoments.h"
#include "platform/RendererApi.h"

#include <algorithm>

int32_t gPointerDown = 0;
int32_t gPointerWasDown = 0;
int32_t gPointerPos[2] = {};
int32_t gPointerPrevPos[2] = {};
// The pointer's height at the press that began the current drag; it means something only while the
// button stays down.
int32_t gDragStartY = 0;
// Index 0 is the left button and 1 the right. Each holds a single pad bit, in either its low or
// its wide field.
MouseButtonBinding gMouseButtonBindings[2] = {};
CameraControl gCameraControl = {0.0f, 0.0f, 0.0f, 1.0f};

namespace {

// Game actions of the bindings that the keyboard reads, in the order they are tested.
struct KeyAction {
    int action;
    ControllerButtonMask bits;
};
// The numbers index the hooks' key binding table. The bits are combined with OR, so one key bound
// to several actions gives all their buttons, and action 14 gives two buttons by itself.
constexpr KeyAction kKeyActions[] = {
    {13, BUTTON_START}, {15, BUTTON_A},    {14, BUTTON_B | BUTTON_BACK},
    {17, BUTTON_RIGHT}, {16, BUTTON_LEFT}, {19, BUTTON_DOWN},
    {18, BUTTON_UP},    {0, BUTTON_LT},    {1, BUTTON_RT},
};

// The order in which a mouse button takes a bit of its pad binding.
constexpr ControllerButtonMask kMousePriority[] = {
    BUTTON_X,  BUTTON_B,      BUTTON_A,      BUTTON_Y,     BUTTON_BACK, BUTTON_LT,    BUTTON_RT, BUTTON_LB,
    BUTTON_RB, BUTTON_RSTICK, BUTTON_LSTICK, BUTTON_START, BUTTON_LEFT, BUTTON_RIGHT, BUTTON_UP, BUTTON_DOWN,
};

// MouseButton_PickBinding leaves at most one of the two fields non-zero, so the OR gives back the
// one bit it chose.
ControllerButtonMask MappedBit(int button) {
    return ControllerButtonMask(gMouseButtonBindings[button].low | gMouseButtonBindings[button].wide);
}

// Asks the same hook as the menu keys, so buttons and keys are seen at the same moment. Any index
// other than 0 reads the right button.
bool MouseDown(int button) {
    return Input_GetHooks().menuKeyDown(button == 0 ? kVkLButton : kVkRButton) != 0;
}

// The cursor in the main window's client coordinates (the hook's), at the event of the step's mouse
// button when it has one: a quick click counts where it was made, wherever the pointer is now.
void StepCursor(int32_t* x, int32_t* y) {
    Input_GetHooks().cursorPos(x, y);
    const InputMoment& m = InputMoments_Current();
    if (m.code != kVkLButton && m.code != kVkRButton && m.code != kVkMButton) return;
    int32_t nowX = 0, nowY = 0;
    // The event's position is in desktop coordinates and the hook's in client coordinates, so only
    // the distance moved since the event is applied. With the client cursor at 300, the desktop
    // cursor at 400 and the event at 380, x becomes 280. If the desktop position cannot be read,
    // the hook's position stands.
    if (!Host_GetCursorPos(&nowX, &nowY)) return;
    *x += m.x - nowX;
    *y += m.y - nowY;
}

bool TableState(int32_t* playState, int32_t* cameraMode) {
    *playState = 0;
    *cameraMode = 0;
    return Input_GetHooks().tableState(playState, cameraMode) != 0;
}

// Upper-cases letters in place. Unlike the engine's string upper-casing this never lengthens
// the text: the buffer belongs to the caller and has no room to grow.
void UpperInPlace(char* s) {
    for (; *s; ++s) {
        const unsigned char c = static_cast<unsigned char>(*s);
        // Besides a to z this covers the accented Latin-1 letters, whose capitals also lie 0x20
        // lower. 0xF7 is the division sign and has no capital, and 0xFF is left out because 0xDF
        // is a different letter.
        if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) *s = char(c - 0x20);
    }
}

// Expects upper-case text and decides on as few characters as it needs, so many spellings share a
// result: a plain name starting with A gives BUTTON_X, whatever follows. Names with a platform
// prefix are decided by the letters after it. An empty or unknown name gives 0.
ControllerButtonMask ParseName(const char* name) {
    const char* p = name;
    // Guarded so that an empty name is not read past its terminator.
    const char second = name[0] ? name[1] : 0;
    switch (name[0]) {
    case 'A':
        return BUTTON_X;
    case 'B':
        return BUTTON_B;
    case 'C':
        return ParseMatch(&p, "CIRCLE_BUTTON") ? BUTTON_B : BUTTON_A;
    case 'D':
        if (!ParseMatch(&p, "DS_")) return BUTTON_DOWN;
        switch (p[0]) {
        case 'A':
            return BUTTON_A;
        case 'B':
            return BUTTON_B;
        case 'L':
            return p[1] == '2' ? BUTTON_LSTICK : BUTTON_LT;
        case 'R':
            return p[1] == '2' ? BUTTON_RSTICK : BUTTON_RT;
        case 'S':
            return p[1] == 'T' ? BUTTON_START : BUTTON_Y;
        case 'T':
            return BUTTON_RSTICK;
        case 'X':
            return BUTTON_BACK;
        case 'Y':
            return BUTTON_LB;
        default:
            return 0;
        }
    case 'G':
        if (!ParseMatch(&p, "GAMECUBE_")) return 0;
        switch (p[0]) {
        case 'A':
            return BUTTON_A;
        case 'B':
            return BUTTON_BACK;
        case 'L':
            return BUTTON_LT;
        case 'R':
            return BUTTON_RT;
        case 'S':
            return BUTTON_START;
        case 'X':
            return BUTTON_X;
        case 'Y':
            return BUTTON_B;
        case 'Z':
            return BUTTON_RB;
        default:
            return 0;
        }
    case 'L':
        if (second == 'E') return BUTTON_LEFT;
        // The numbered triggers are tested before the fallback, which takes every other name that
        // starts with L.
        if (ParseMatch(&p, "L_TRIGGER3")) return BUTTON_LSTICK;
        if (ParseMatch(&p, "L_TRIGGER2")) return BUTTON_LB;
        return BUTTON_LT;
    case 'M':
        return second == 'O' ? BUTTON_LSTICK : BUTTON_Y;
    case 'P':
        if (!ParseMatch(&p, "PC_")) return 0;
        switch (p[0]) {
        case 'A':
            return BUTTON_A;
        case 'B':
            return p[1] == 'A' ? BUTTON_Y : BUTTON_B;
        case 'L':
            // p[1] is tested before p[2] is read, so a name that ends after its first letter is
            // not read past its terminator.
            return p[1] == 'B' || (p[1] && p[2] == 'T') ? BUTTON_LT : BUTTON_RSTICK;
        case 'R':
            return p[1] == 'B' || (p[1] && p[2] == 'T') ? BUTTON_RT : BUTTON_RSTICK;
        case 'S':
            return BUTTON_START;
        case 'X':
            return BUTTON_X;
        case 'Y':
            return BUTTON_BACK;
        default:
            return 0;
        }
    case 'R':
        if (second == 'I') return BUTTON_RIGHT;
        if (ParseMatch(&p, "R_TRIGGER3")) return BUTTON_RSTICK;
        if (ParseMatch(&p, "R_TRIGGER2")) return BUTTON_RB;
        return BUTTON_RT;
    case 'S':
        return second == 'Q' ? BUTTON_X : BUTTON_START;
    case 'T':
        return ParseMatch(&p, "TOUCH") ? BUTTON_RSTICK : BUTTON_BACK;
    case 'U':
        return BUTTON_UP;
    case 'W':
        if (!ParseMatch(&p, "WII_")) return 0;
        switch (p[0]) {
        case '1':
            return BUTTON_X;
        case '2':
            return BUTTON_B;
        case 'A':
            return BUTTON_A;
        case 'B':
        case 'R':
            return BUTTON_RT;
        case 'C':
            return BUTTON_LB;
        case 'H':
            return BUTTON_RB;
        case 'L':
        case 'Z':
            return BUTTON_LT;
        case 'M':
            return BUTTON_BACK;
        case 'P':
            return BUTTON_START;
        default:
            return 0;
        }
    case 'X':
        // The longer prefix has to be tried first: "XBOX360_A" also starts with "XBOX", and that
        // branch would then look at the 3 and answer 0.
        if (ParseMatch(&p, "XBOX360_")) {
            switch (p[0]) {
            case 'A':
                return BUTTON_A;
            case 'B':
                return p[1] == 'A' ? BUTTON_BACK : BUTTON_B;
            case 'L':
                return p[1] == 'T' ? BUTTON_LT : p[1] == 'B' ? BUTTON_LB : BUTTON_LSTICK;
            case 'R':
                return p[1] == 'T' ? BUTTON_RT : p[1] == 'B' ? BUTTON_RB : BUTTON_RSTICK;
            case 'S':
                return BUTTON_START;
            case 'X':
                return BUTTON_X;
            case 'Y':
                return BUTTON_Y;
            default:
                return 0;
            }
        }
        if (ParseMatch(&p, "XBOX")) {
            switch (p[0]) {
            case 'A':
                return BUTTON_A;
            case 'B':
                return p[1] == 'A' ? BUTTON_BACK : p[1] == 'L' ? BUTTON_RB : BUTTON_B;
            case 'W':
                return BUTTON_LB;
            case 'X':
                return BUTTON_X;
            case 'Y':
                return BUTTON_Y;
            default:
                return 0;
            }
        }
        return BUTTON_BACK;
    case 'Y':
        return BUTTON_LB;
    case 'Z':
        return BUTTON_RB;
    default:
        return 0;
    }
}

} // namespace

// The caller supplies the test for a held key, so the same bindings serve different sources of key
// state. Only the low byte of a binding is the virtual key. An entry with a low byte of 0 still
// asks down(0), so the callback has to answer 0 for that code.
ControllerButtonMask KeyProvider_ButtonsOfKeysWhere(int32_t (*down)(int32_t virtualKey)) {
    const uint32_t* keys = Input_GetHooks().keyBindings();
    if (!keys) return 0;
    ControllerButtonMask bits = 0;
    for (const KeyAction& a : kKeyActions)
        if (down(int32_t(keys[a.action] & 0xFF))) bits |= a.bits;
    return bits;
}

void KeyProvider_ReadBindings(ControllerButtonMask* mask) {
    // Adds to the mask and leaves the bits already in it, unlike Pointer_PollMouse, which
    // overwrites its mask.
    if (mask) *mask |= KeyProvider_ButtonsOfKeysWhere(Input_GetHooks().menuKeyDown);
}

ControllerButtonMask KeyProvider_ButtonsOfKey(int32_t virtualKey) {
    const uint32_t* keys = Input_GetHooks().keyBindings();
    // Code 0 is refused, otherwise it would match every action whose low byte is 0.
    if (!keys || virtualKey <= 0 || virtualKey > 0xFF) return 0;
    ControllerButtonMask bits = 0;
    for (const KeyAction& a : kKeyActions)
        if (int32_t(keys[a.action] & 0xFF) == virtualKey) bits |= a.bits;
    return bits;
}

// Looks only at actions 0 to 12. A key bound to nothing but menu actions, 13 and up, answers 0, as
// does a missing binding table.
int KeyProvider_BoundToPlay(int32_t virtualKey) {
    const uint32_t* keys = Input_GetHooks().keyBindings();
    if (!keys || virtualKey <= 0 || virtualKey > 0xFF) return 0;
    constexpr int kFirstMenuAction = 13; // pause, back, select and the four directions
    for (int action = 0; action < kFirstMenuAction; ++action)
        if (int32_t(keys[action] & 0xFF) == virtualKey) return 1;
    return 0;
}

// The chord gives way as soon as Enter or either Alt key is bound to play, so that a player
// holding both does not switch the window. Enter bound only to a menu action leaves the chord in
// force.
int KeyProvider_AltEnterIsChord() {
    return KeyProvider_BoundToPlay(kVkReturn) || KeyProvider_BoundToPlay(kVkLMenu) ||
                   KeyProvider_BoundToPlay(kVkRMenu)
               ? 0
               : 1;
}

// A pad binding can carry several bits, but a mouse button takes just the first of them in
// kMousePriority: BUTTON_A together with BUTTON_LT gives BUTTON_A. Without a binding table, or
// with no listed bit set, the earlier choice stays. The result is 1 on every path and does not
// tell whether anything was chosen.
int MouseButton_PickBinding(int32_t button) {
    if (button != 0 && button != 1) return 1;
    const uint32_t* pads = Input_GetHooks().padBindings();
    if (!pads) return 1;
    const uint32_t binding = pads[button];
    for (ControllerButtonMask bit : kMousePriority) {
        if (!(binding & bit)) continue;
        MouseButtonBinding& b = gMouseButtonBindings[button];
        // A bit that fits in a byte goes to low and a larger one to wide. The other field is
        // cleared, so an earlier choice cannot linger beside the new one.
        b.low = bit <= 0xFF ? uint8_t(bit) : 0;
        b.wide = bit > 0xFF ? bit : 0;
        break;
    }
    return 1;
}

int Pointer_PollMouse(ControllerButtonMask* mask) {
    const InputHooks& hooks = Input_GetHooks();
    int32_t cursorX = 0, cursorY = 0;
    StepCursor(&cursorX, &cursorY);

    // Letterbox: the render target is shown scaled into the window with bars top and bottom or
    // left and right; map the cursor back into render pixels.
    int32_t rw = 0, rh = 0, cw = 0, ch = 0;
    hooks.renderSize(&rw, &rh);
    hooks.clientSize(&cw, &ch);
    // In double precision, so that a window showing the target 1:1 maps every pixel onto itself.
    double x = cursorX, y = cursorY;
    // With any size missing the cursor is used unscaled, which also avoids dividing by zero.
    if (rw > 0 && rh > 0 && cw > 0 && ch > 0) {
        const double renderW = rw, renderH = rh, clientW = cw, clientH = ch;
        const double aspect = renderW / renderH;
        // The window is taller than the picture's shape, so the bars are at top and bottom. A
        // 1280x720 target in a 1280x800 window is shown 720 high with 40 above it, and cursor y
        // 400 maps to 360. A cursor at y 20, inside the bar, maps to -20; it is not clamped.
        if (clientH * aspect > clientW) {
            const double shownH = renderH / renderW * clientW;
            const double top = (clientH - shownH) / 2.0;
            x = cursorX / clientW * renderW;
            y = (cursorY - top) / shownH * renderH;
        } else {
            // Bars at left and right, or none: the same target in a 1600x720 window is shown 1280
            // wide with 160 on each side, so cursor x 800 maps to 640.
            const double shownW = aspect * clientH;
            const double left = (clientW - shownW) / 2.0;
            x = (cursorX - left) / shownW * renderW;
            y = cursorY / clientH * renderH;
        }
    }
    const int32_t mappedX = int32_t(x), mappedY = int32_t(y);

    float offsetX = 0.0f, offsetY = 0.0f;
    GetLayoutOffset(&offsetX, &offsetY);
    // The old state must be saved before the new one is written, since both the drag below and
    // Pointer_GetState compare the two.
    gPointerWasDown = gPointerDown;
    gPointerPrevPos[0] = gPointerPos[0];
    gPointerPrevPos[1] = gPointerPos[1];
    gPointerPos[0] = int32_t(double(mappedX) - offsetX);
    gPointerPos[1] = int32_t(double(mappedY) - offsetY);
    gPointerDown = 0;
    ControllerButtonMask bits = 0;

    int32_t playState = 0, cameraMode = 0;
    const bool table = TableState(&playState, &cameraMode);
    if (table && playState > 0) {
        // Chosen again on every poll during play, so a changed binding takes effect at once.
        MouseButton_PickBinding(0);
        MouseButton_PickBinding(1);
        // The left button gives BUTTON_LT whatever its own binding is; the right button gives only
        // its bound bit. A right button without one leaves bits at 0 and so does not count as the
        // pointer being down.
        if (MouseDown(0)) bits |= BUTTON_LT | MappedBit(0);
        if (MouseDown(1)) bits |= MappedBit(1);
        gPointerDown = bits != 0 ? 1 : 0;
    } else {
        gPointerDown = MouseDown(0) || MouseDown(1) ? 1 : 0;
    }

    if (table && (cameraMode == 3 || cameraMode == 4)) {
        // The press itself only records the starting height; the stick moves from the next poll
        // on, while the button is still held.
        if (!gPointerWasDown && gPointerDown) gDragStartY = gPointerPos[1];
        if (gPointerWasDown && gPointerDown) {
            const uint16_t screenH = Input_ScreenHeight();
            if (screenH > 0) {
                // A quarter of the screen height is full deflection: at 720 lines, dragging 90
                // down gives 0.5, and 180 or more gives 1. Dragging up gives negative values.
                const float drag = float(gPointerPos[1] - gDragStartY) / (float(screenH) * 0.25f);
                gControllers[kSlotPointer].mRightStick[1] = std::clamp(drag, -1.0f, 1.0f);
            }
        }
    }
    if (mask) *mask = bits;
    return gPointerDown;
}

// Stretches the whole client area onto the screen size, with no letterbox bars or layout offset,
// unlike Pointer_PollMouse. On a screen 1280 wide shown in a client area of 1920, cursor x 960
// becomes 640.
void Cursor_ReadScaled() {
    const InputHooks& hooks = Input_GetHooks();
    const uint16_t screenW = Input_ScreenWidth(), screenH = Input_ScreenHeight();
    int32_t cw = 0, ch = 0;
    hooks.clientSize(&cw, &ch);
    // A client size of 0 leaves that axis unscaled instead of dividing by zero.
    const float scaleX = cw > 0 ? float(screenW) / float(cw) : 1.0f;
    const float scaleY = ch > 0 ? float(screenH) / float(ch) : 1.0f;
    int32_t cursorX = 0, cursorY = 0;
    StepCursor(&cursorX, &cursorY);
    gPointerWasDown = gPointerDown;
    gPointerPrevPos[0] = gPointerPos[0];
    gPointerPrevPos[1] = gPointerPos[1];
    gPointerPos[0] = int32_t(float(cursorX) * scaleX);
    gPointerPos[1] = int32_t(float(cursorY) * scaleY);
    gPointerDown = MouseDown(0) || MouseDown(1) ? 1 : 0;
}

int Pointer_GetState(int32_t* pressed, int32_t* released, int32_t* held, int32_t* x, int32_t* y) {
    if (x) *x = gPointerPos[0];
    if (y) *y = gPointerPos[1];
    // Pressed and released compare the last two reads, so each holds until the next read. A second
    // read with the button unchanged would drop the edge.
    if (pressed) *pressed = gPointerDown && !gPointerWasDown ? 1 : 0;
    if (released) *released = gPointerWasDown && !gPointerDown ? 1 : 0;
    if (held) *held = gPointerDown ? 1 : 0;
    ControllerState& pointer = gControllers[kSlotPointer];
    // Clears the pointer's controller slot on every call, including the drag that
    // Pointer_PollMouse puts on the right stick, so a drag has to be used before this runs.
    pointer.mButtons = pointer.mChanged = 0;
    pointer.mLeftStick[0] = pointer.mLeftStick[1] = 0.0f;
    pointer.mRightStick[0] = pointer.mRightStick[1] = 0.0f;
    return 1;
}

namespace keyboard_mouse {
int32_t gWheelUnits = 0;
// Counts the takes that found some movement, not the notches.
int64_t gWheelsTaken = 0;
} // namespace keyboard_mouse

void Pointer_AddWheel(int32_t units) {
    keyboard_mouse::gWheelUnits += units;
}

// Empties the collected units and gives them in notches of 120 with the sign turned: 240 units
// give -2 and 30 give -0.25. Opposite turns between two takes cancel out, and a sum of 0 is not
// counted as taken.
float Pointer_TakeWheel() {
    const int32_t units = keyboard_mouse::gWheelUnits;
    keyboard_mouse::gWheelUnits = 0;
    if (units != 0) ++keyboard_mouse::gWheelsTaken;
    return -float(units) / 120.0f;
}

int64_t Pointer_WheelsTaken() {
    return keyboard_mouse::gWheelsTaken;
}

// Out-of-range values are cut to the nearest limit. The zoom runs from 0 to 1, while the three
// axes run from -1 to 1.
void SetCameraControlAxes(float x, float y, float z, float zoom) {
    gCameraControl.x = std::clamp(x, -1.0f, 1.0f);
    gCameraControl.y = std::clamp(y, -1.0f, 1.0f);
    gCameraControl.z = std::clamp(z, -1.0f, 1.0f);
    gCameraControl.zoom = std::clamp(zoom, 0.0f, 1.0f);
}

int PadButton_ParseName(char* name, ControllerButtonMask* mask) {
    if (!name || !mask) return 0;
    // Changes the caller's text, so name has to be writable; a string literal will not do.
    UpperInPlace(name);
    const ControllerButtonMask bit = ParseName(name);
    *mask |= bit;
    // The bit is added to the mask, so several names can be gathered into one. An unknown name
    // answers 0 and leaves the mask as it was.
    return bit != 0 ? 1 : 0;
}

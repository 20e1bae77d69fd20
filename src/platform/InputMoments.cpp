#include "platform/InputMoments.h"

#include "platform/KeyboardMouse.h"

#include <algorithm>

namespace input_moments {

constexpr ControllerButtonMask kDirections = BUTTON_UP | BUTTON_DOWN | BUTTON_LEFT | BUTTON_RIGHT;

struct State {
    InputMoment current;
    bool down[kHostInputCodes] = {};
    uint32_t presses[kHostInputCodes] = {}; // each code's presses (not a hold taken up again)
    int64_t taken = 0;
    uint64_t now = 0;
    bool chordEnter = false;     // the Enter of Alt+Enter is down
    bool chordEnterLast = false; // Enter's last release was the chord's
} gState;

bool IsMouse(int32_t code) {
    return code == kVkLButton || code == kVkRButton || code == kVkMButton;
}

bool IsPad(int32_t code) {
    return code >= kHostInputPad && code < kHostInputCodes;
}

// Whether the event means something to the menus (see the header).
bool Matters(const HostInputEvent& e) {
    if (IsMouse(e.code)) return e.kind != kHostInputRepeat;
    const ControllerButtonMask buttons =
        IsPad(e.code) ? InputMoments_PadInputButtons((e.code - kHostInputPad) % kHostInputPadCodes, true)
                      : KeyProvider_ButtonsOfKey(e.code);
    return e.kind == kHostInputRepeat ? (buttons & kDirections) != 0 : buttons != 0;
}

// Whether the event belongs to the program's chord Alt+Enter (KeyProvider_AltEnterIsChord): an
// Enter pressed while an Alt is held, its repeats and its release, even one after Alt was let go.
// The chord is the window procedure's (full screen or a window): taken whole, it never reaches a
// screen as Enter. The window switch can take the keyboard from the window for a moment, and the
// window system then lets the held keys go: an Enter still held when the window has the keyboard
// back takes its hold up again (HostInputEvent::resumed) and stays the chord's. Any other press of
// Enter is a new one.
bool OfTheChord(const HostInputEvent& e) {
    if (e.code != kVkReturn) return false;
    if (e.kind == kHostInputDown && !gState.chordEnter)
        gState.chordEnter = e.resumed
                                ? gState.chordEnterLast
                                : (gState.down[kVkLMenu] || gState.down[kVkRMenu] || gState.down[kVkMenu]) &&
                                      KeyProvider_AltEnterIsChord();
    const bool chord = gState.chordEnter;
    if (e.kind == kHostInputUp) {
        gState.chordEnter = false;
        gState.chordEnterLast = chord;
    }
    // Taken all the same (by the window switch): what was taken is what a frame says it drew.
    if (chord && e.kind != kHostInputRepeat) ++gState.taken;
    return chord;
}

void Apply(const HostInputEvent& e) {
    if (e.code <= 0 || e.code >= kHostInputCodes) return;
    if (e.kind == kHostInputRepeat) return;
    gState.down[e.code] = e.kind == kHostInputDown;
    if (e.kind == kHostInputDown && !e.resumed) ++gState.presses[e.code];
    ++gState.taken;
}

} // namespace input_moments

ControllerButtonMask InputMoments_PadInputButtons(int32_t index, bool stickMirrorsDirections) {
    // The pad record's button bits in the order of their indices (host/Pads.h), then the triggers
    // and the stick's directions.
    static constexpr ControllerButtonMask kButtons[] = {
        BUTTON_UP,     BUTTON_DOWN,   BUTTON_LEFT, BUTTON_RIGHT, BUTTON_START, BUTTON_BACK,
        BUTTON_LSTICK, BUTTON_RSTICK, BUTTON_LB,   BUTTON_RB,    BUTTON_A,     BUTTON_B,
        BUTTON_X,      BUTTON_Y,      BUTTON_LT,   BUTTON_RT};
    static_assert(sizeof kButtons / sizeof kButtons[0] == kHostPadInputStickUp);
    if (index >= 0 && index < kHostPadInputStickUp) return kButtons[index];
    if (!stickMirrorsDirections) return 0;
    switch (index) {
    case kHostPadInputStickUp:
        return BUTTON_UP;
    case kHostPadInputStickDown:
        return BUTTON_DOWN;
    case kHostPadInputStickLeft:
        return BUTTON_LEFT;
    case kHostPadInputStickRight:
        return BUTTON_RIGHT;
    default:
        return 0;
    }
}

void InputMoments_Step() {
    using namespace input_moments;
    gState.current = InputMoment{};
    HostInputEvent e{};
    while (Host_TakeInputEvent(&e)) {
        if (OfTheChord(e)) continue;
        Apply(e);
        if (!Matters(e)) continue;
        gState.current = InputMoment{e.code, e.kind, e.time, e.x, e.y};
        return;
    }
}

void InputMoments_Skip() {
    using namespace input_moments;
    gState.current = InputMoment{};
    HostInputEvent e{};
    while (Host_TakeInputEvent(&e))
        if (!OfTheChord(e)) Apply(e);
}

const InputMoment& InputMoments_Current() {
    return input_moments::gState.current;
}

int InputMoments_Down(int32_t code) {
    return code > 0 && code < kHostInputCodes && input_moments::gState.down[code] ? 1 : 0;
}

uint32_t InputMoments_Presses(int32_t code) {
    return code > 0 && code < kHostInputCodes ? input_moments::gState.presses[code] : 0;
}

ControllerButtonMask InputMoments_PadButtons(int32_t slot, bool stickMirrorsDirections) {
    return InputMoments_PadButtonsWhere(slot, stickMirrorsDirections, InputMoments_Down);
}

ControllerButtonMask InputMoments_PadButtonsWhere(int32_t slot, bool stickMirrorsDirections,
                                                  int (*down)(int32_t code)) {
    if (slot < 0 || slot >= kHostInputPadSlots) return 0;
    ControllerButtonMask buttons = 0;
    const int32_t first = kHostInputPad + slot * kHostInputPadCodes;
    for (int32_t index = 0; index < kHostInputPadCodes; ++index)
        if (down(first + index)) buttons |= InputMoments_PadInputButtons(index, stickMirrorsDirections);
    return buttons;
}

ControllerButtonMask InputMoments_KeyRepeats() {
    const InputMoment& m = input_moments::gState.current;
    if (m.kind != kHostInputRepeat || m.code <= 0 || m.code >= kHostInputPad) return 0;
    return KeyProvider_ButtonsOfKey(m.code) & input_moments::kDirections;
}

ControllerButtonMask InputMoments_PadRepeats(int32_t slot) {
    const InputMoment& m = input_moments::gState.current;
    const int32_t first = kHostInputPad + slot * kHostInputPadCodes;
    if (m.kind != kHostInputRepeat || m.code < first || m.code >= first + kHostInputPadCodes) return 0;
    return InputMoments_PadInputButtons(m.code - first, true) & input_moments::kDirections;
}

uint64_t InputMoments_Now() {
    using namespace input_moments;
    const InputMoment& m = gState.current;
    // Never back: an event gathered late in a gathering can be newer than the time the gathering
    // knows every event up to.
    gState.now = std::max(gState.now, m.code ? m.time : Host_InputKnownUntil());
    return gState.now;
}

int64_t InputMoments_Taken() {
    return input_moments::gState.taken;
}

void InputMoments_Reset() {
    input_moments::gState = input_moments::State{};
}

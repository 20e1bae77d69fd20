#pragma once

#include "host/Window.h"
#include "platform/ControllerButtonMask.h"

#include <cstdint>

// The menus' input, one moment at a time: the host's timed input events (a key, a mouse button or a
// pad button going down or up, a held key's repeat; see Host_TakeInputEvent) taken in the order and
// with the times they happened. Each update step takes at most one moment that means something to
// the menus, so that every press, every release and every repeat reaches them in its own step, with
// the GUI's update between them, however the program's passes fall (one every 16 ms, one a second,
// a burst of events gathered at once after a stall). A backlog is taken over the next steps; nothing
// is lost, doubled or decided by when a step runs.
//
// What means nothing to the menus is taken along without a step: a key no menu action is bound to,
// a repeat of anything but a direction. Mouse buttons always mean something (the pointer clicks).
// The program's chord Alt+Enter (full screen or a window) is taken whole and means nothing either:
// its Enter is never down for the menus.

struct InputMoment {
    int32_t code = 0; // 0: no moment this step
    uint8_t kind = 0; // kHostInputDown, kHostInputUp or kHostInputRepeat
    uint64_t time = 0;
    int32_t x = 0, y = 0; // a mouse button's desktop position at the event
};

// The step's moment: takes the next of the host's events (see above).
void InputMoments_Step();
// Takes every waiting event without a step (the program's window is not active: nothing of it
// reaches the menus later).
void InputMoments_Skip();
// The moment of the current step (code 0 without one).
const InputMoment& InputMoments_Current();
// Whether a code (a virtual key, a mouse button, a pad input; host/Window.h) is down as the moments
// taken so far show it.
int InputMoments_Down(int32_t code);
// How many times a code has gone down in the moments taken so far, whether its presses meant
// something to the menus or not (a hold taken up again is no press).
uint32_t InputMoments_Presses(int32_t code);
// The buttons of a pad's inputs down as the moments taken so far show them; the stick's directions
// when the pad mirrors the stick on its directions.
ControllerButtonMask InputMoments_PadButtons(int32_t slot, bool stickMirrorsDirections);
// The same of the pad's inputs that `down` answers non-zero for.
ControllerButtonMask InputMoments_PadButtonsWhere(int32_t slot, bool stickMirrorsDirections,
                                                  int (*down)(int32_t code));
// The directions the current moment repeats: of the key bindings (a key's repeat) or of a pad
// (slot 0 to 3; a pad button's or the stick's repeat).
ControllerButtonMask InputMoments_KeyRepeats();
ControllerButtonMask InputMoments_PadRepeats(int32_t slot);
// The time this step stands for: its moment's, else the time the host's events are known until.
uint64_t InputMoments_Now();
// The presses and releases taken so far (repeats not counted): what has reached the menus.
int64_t InputMoments_Taken();
// Forgets everything (tests; the host's events not yet taken stay).
void InputMoments_Reset();

// The buttons a pad input stands for (its index in the pad's codes; host/Window.h), the stick's
// directions only when they mirror the directions.
ControllerButtonMask InputMoments_PadInputButtons(int32_t index, bool stickMirrorsDirections);

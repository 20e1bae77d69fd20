#pragma once

#include "host/Window.h"

#include <cstdint>

// The repeat of an on-screen control held with the pointer, whose held callback runs at each input
// while it is held (a list's arrow): it acts at the press, again kHeldRepeatFirstMs after it and then
// once every interval of the menu's own, by the input's own times (InputMoments_Now), so that a stall
// brings every repeat that fell in it and the same hold gives the same steps however the program's
// passes fall. Keys and pad buttons need none of it: their repeats come with the input, as presses
// marked in SGUIEvent::mButtonsRepeated.
constexpr int32_t kHeldRepeatFirstMs = int32_t(kHostRepeatFirstMs);

class GUIHeldRepeat {
public:
    explicit GUIHeldRepeat(int32_t intervalMs) : mIntervalMs(intervalMs) {}

    // The bits held at this input and those among them newly pressed at it: how many times the
    // menu acts now (1 for a new press, the repeats due since the last input, or 0). No bits held
    // ends the hold.
    int Step(uint32_t held, uint32_t pressed = 0);
    // How long the current hold has lasted in milliseconds; 0 without one.
    int32_t HeldMs() const;
    // Forgets the hold: the bits next passed start a new one.
    void Reset();

    int32_t mIntervalMs; // between repeats after the first; 0 repeats at every input

private:
    uint32_t mBits = 0;
    uint64_t mStartMs = 0;
    uint64_t mNextMs = 0;
};

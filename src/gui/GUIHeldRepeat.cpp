#include "gui/GUIHeldRepeat.h"

#include "platform/InputMoments.h"

int GUIHeldRepeat::Step(uint32_t held, uint32_t pressed) {
    const uint64_t now = InputMoments_Now();
    if (held == 0) {
        mBits = 0;
        return 0;
    }
    if (held != mBits || (pressed & held) != 0) {
        mBits = held;
        mStartMs = now;
        mNextMs = now + uint64_t(kHeldRepeatFirstMs);
        return 1;
    }
    if (now < mNextMs) return 0;
    if (mIntervalMs <= 0) return 1;
    // Every repeat due by now, counted from when each was due: a late input brings them all.
    int due = 0;
    for (; mNextMs <= now; mNextMs += uint64_t(mIntervalMs)) ++due;
    return due;
}

int32_t GUIHeldRepeat::HeldMs() const {
    if (mBits == 0) return 0;
    return int32_t(InputMoments_Now() - mStartMs);
}

void GUIHeldRepeat::Reset() {
    mBits = 0;
}

#include "gui/GUIHeldRepeat.h"

#include "platform/FrameTiming.h"

namespace gui_held_repeat {
bool gHeldNowKnown = false;
uint32_t gHeldNow = 0;
} // namespace gui_held_repeat

void GUIHeldRepeat_SetHeldNow(uint32_t bits) {
    gui_held_repeat::gHeldNowKnown = true;
    gui_held_repeat::gHeldNow = bits;
}

void GUIHeldRepeat_ForgetHeldNow() {
    gui_held_repeat::gHeldNowKnown = false;
    gui_held_repeat::gHeldNow = 0;
}

int GUIHeldRepeat_HeldNow(uint32_t* bits) {
    if (!gui_held_repeat::gHeldNowKnown) return 0;
    if (bits) *bits = gui_held_repeat::gHeldNow;
    return 1;
}

GUIHeldRepeat::Kind GUIHeldRepeat::Follow(uint32_t held, uint32_t pressed) {
    const int64_t now = FrameTiming_NowUs();
    const bool unseen = mFrame >= 0 && gDrawnFrames > mFrame + 1;
    mFrame = gDrawnFrames;
    if (held == 0) {
        mBits = 0;
        return kNothing;
    }
    if (held != mBits || (pressed & held) != 0 || unseen) {
        mBits = held;
        mStartUs = now;
        mNextUs = now + int64_t(kHeldRepeatFirstMs) * 1000;
        return kNewHold;
    }
    if (now < mNextUs) return kHeld;
    // From now, not from when it was due: a frame that came late never brings a burst of steps.
    mNextUs = now + int64_t(mIntervalMs) * 1000;
    return kDue;
}

int GUIHeldRepeat::Step(uint32_t held, uint32_t pressed) {
    const Kind kind = Follow(held, pressed);
    return kind == kNewHold || kind == kDue ? 1 : 0;
}

int GUIHeldRepeat::RepeatDue(uint32_t held) {
    return Follow(held, 0) == kDue ? 1 : 0;
}

int32_t GUIHeldRepeat::HeldMs() const {
    if (mBits == 0) return 0;
    return int32_t((FrameTiming_NowUs() - mStartUs) / 1000);
}

void GUIHeldRepeat::Reset() {
    mBits = 0;
    mFrame = -1;
}

#include "gui/GUIHeldRepeat.h"

#include "platform/FrameTiming.h"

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

#pragma once

// A timing clock of the test's own: it stands still until the test moves it on, so that what a
// held key does (the held-key repeat measures wall time) is the same on any machine. Installed for
// the object's life; the real clock comes back when it goes.

#include "platform/FrameTiming.h"

#include <cstdint>

namespace fake_clock {

inline int64_t gNowUs = 0;

class FakeClock {
public:
    FakeClock() {
        gNowUs = 1000000;
        const TimingClock clock{[] { return gNowUs; }, [](int64_t us) { gNowUs += us; }, nullptr};
        FrameTiming_SetClock(&clock);
    }
    ~FakeClock() { FrameTiming_SetClock(nullptr); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void Advance(int ms) { gNowUs += int64_t(ms) * 1000; }
};

} // namespace fake_clock

#pragma once

// The online requests' clock driven by the test: it stands still until the test moves it on, one
// update of the game (16 ms) a frame, so that a request's time limit is counted in the program's
// own steps rather than in the time a busy machine takes. A step waits until the workers have
// looked at the clock since it moved (or have nothing to do): an exchange then sees each moment of
// its time limit, however slowly the machine runs it. Installed for the object's life; the
// system's clock comes back when it goes.

#include "online/OnlineRequests.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

namespace online_step_clock {

inline std::atomic<int64_t> gNowUs{0};
inline std::atomic<uint64_t> gWorkerLooks{0};
inline std::thread::id gTestThread;

inline OnlineTicket::Clock::time_point Now() {
    // Counted before the time is read: a look counted after a move saw the moved clock.
    if (std::this_thread::get_id() != gTestThread) gWorkerLooks.fetch_add(1);
    return OnlineTicket::Clock::time_point(std::chrono::microseconds(gNowUs.load()));
}

class OnlineStepClock {
public:
    static constexpr int kUpdateMs = 16;

    OnlineStepClock() {
        gTestThread = std::this_thread::get_id();
        gNowUs = std::chrono::duration_cast<std::chrono::microseconds>(
                     OnlineTicket::Clock::now().time_since_epoch())
                     .count();
        Online_SetClock(Now);
    }
    ~OnlineStepClock() { Online_SetClock(nullptr); }
    OnlineStepClock(const OnlineStepClock&) = delete;
    OnlineStepClock& operator=(const OnlineStepClock&) = delete;

    // One update on; then until a worker has looked at the clock since, or busy() says none has
    // anything to do. A worker that does not come back to the clock within a second (one that
    // waits for something else, or never looks) is waited for only briefly at the next steps, until
    // it looks again: its time goes on all the same.
    void Step(const std::function<bool()>& busy) {
        gNowUs += int64_t(kUpdateMs) * 1000;
        const uint64_t looks = gWorkerLooks.load();
        const auto until = std::chrono::steady_clock::now() +
                           (mWorkerAway ? std::chrono::milliseconds(50) : std::chrono::milliseconds(1000));
        bool waiting = true;
        while ((waiting = gWorkerLooks.load() == looks && busy()) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        mWorkerAway = waiting;
    }

    // The updates a time limit of the seconds takes: the step at which it has passed.
    static constexpr int UpdatesIn(double seconds) { return int(seconds * 1000.0 / kUpdateMs + 0.999); }

private:
    bool mWorkerAway = false;
};

} // namespace online_step_clock

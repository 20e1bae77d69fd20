// The worker's stop protocol under ThreadSanitizer: an object destroyed while its worker runs a
// request, right after a request was handed over, and while idle. Built and run on its own (the
// sanitizer cannot share a build with AddressSanitizer); the two engine functions the worker
// base calls are replaced here.

#include "online/AsyncTask.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

uint32_t MT_NextSequence() {
    static std::atomic<uint32_t> sequence{0};
    return sequence++;
}

int DebugTrace(const char*, ...) {
    return 1;
}

namespace {

class Busy final : public IAsyncTask {
public:
    explicit Busy(int workMicros) : mWorkMicros(workMicros) {}
    ~Busy() override {
        StopWorker();
        mFields = -1; // a Run still executing would race with this write
    }
    int Run() override {
        started = true;
        for (int i = 0; i < 50; ++i) {
            mFields = mFields + 1;
            std::this_thread::sleep_for(std::chrono::microseconds(mWorkMicros / 50 + 1));
        }
        return 1;
    }
    std::atomic<bool> started{false};

private:
    int mWorkMicros;
    int mFields = 0;
};

} // namespace

int main() {
    for (int round = 0; round < 40; ++round) {
        // While Run works: the destructor waits for it.
        auto* running = new Busy(2000 + round * 50);
        running->StartTask();
        while (!running->started) std::this_thread::yield();
        delete running;

        // Right after the hand-over, before the worker woke.
        auto* handed = new Busy(500);
        handed->StartTask();
        delete handed;

        // Never asked.
        delete new Busy(0);
    }
    // ThreadSanitizer ends the program with its own exit code when it found a race.
    std::printf("AsyncTask stop: ok\n");
    return 0;
}

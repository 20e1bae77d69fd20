#include "menus/MenuLeaderboard.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace menu_leaderboard {

IMenuLeaderboard* gInstalled = nullptr;

// A worker that runs queued functions one at a time; it has no SQL client.
class StandIn final : public IMenuLeaderboard {
public:
    // The thread may enter Run before this constructor returns, so it must find the mutex, the
    // condition variable and the flags already made.
    StandIn() : mThread([this] { Run(); }) {}
    ~StandIn() {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStopping = true;
        }
        mWake.notify_one();
        mThread.join();
    }

    int QueueTask(Task task) override {
        if (!task) return 0;
        std::lock_guard<std::mutex> lock(mMutex);
        if (mPending) return 0;
        mPending = task;
        mDone = false;
        mWake.notify_one();
        return 1;
    }

    int IsRequestDone() override {
        std::lock_guard<std::mutex> lock(mMutex);
        return mDone ? 1 : 0;
    }

    int SelectFirstField(const char*, char* out, int outSize) override {
        if (out && outSize > 0) out[0] = '\0';
        return kNoConnection;
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;) {
            // The predicate covers a task queued before the wait began and spurious wake-ups
            // alike.
            mWake.wait(lock, [this] { return mStopping || mPending; });
            // Stopping is tested first, so a task still waiting at the end is dropped, while one
            // already running is finished before join returns.
            if (mStopping) return;
            Task task = mPending;
            // The task runs unlocked, so the main thread can poll IsRequestDone meanwhile without
            // blocking.
            lock.unlock();
            task();
            lock.lock();
            // The slot stays filled while the task runs, which makes QueueTask answer 0 until now,
            // even when the task itself calls it.
            mPending = nullptr;
            mDone = true;
        }
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    Task mPending = nullptr;
    bool mDone = true;
    bool mStopping = false;
    std::thread mThread; // last: starts once the fields above are made
};

} // namespace menu_leaderboard

IMenuLeaderboard* MenuLeaderboard() {
    return menu_leaderboard::gInstalled;
}

void MenuLeaderboard_Set(IMenuLeaderboard* leaderboard) {
    menu_leaderboard::gInstalled = leaderboard;
}

IMenuLeaderboard* MenuLeaderboard_StandIn() {
    static menu_leaderboard::StandIn standIn;
    return &standIn;
}

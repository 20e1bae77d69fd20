/*
 * Tests a background task class and a small heap. The task tests start a worker with StartTask,
 * hold it inside Run through atomic flags, and meanwhile look at its state, request it again or
 * destroy it. Gate supplies those flags, while Plain and WithArg count calls made through the
 * task's function pointers. The heap test checks zero filling, reuse and refusal.
 */
#include "online/AsyncTask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <thread>

namespace {

// A task whose Run blocks until released, recording what it saw.
class Gate final : public IAsyncTask {
public:
    // Stops the worker while Gate's flags and its Run override still exist; by the time the base
    // destructor runs, both are gone.
    ~Gate() override { StopWorker(); }
    int Run() override {
        ++runs;
        entered = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 1;
    }
    std::atomic<int> runs{0};
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
};

// Gives up after 5000 sleeps of 1 ms and reports nothing, so callers check the flag themselves.
void WaitFor(const std::atomic<bool>& flag) {
    for (int i = 0; i < 5000 && !flag; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::atomic<int> gPlainRuns{0};
std::atomic<int> gArgRuns{0};
int Plain() {
    return ++gPlainRuns;
}
int WithArg(void* arg) {
    ++gArgRuns;
    return *static_cast<int*>(arg);
}

} // namespace

TEST(AsyncTask, DestroyingWhileRunWorksWaitsForRunThenEndsTheWorker) {
    auto* task = new Gate();
    task->StartTask();
    WaitFor(task->entered);
    ASSERT_TRUE(task->entered);
    EXPECT_EQ(task->mWorkerState, IAsyncTask::kWorkerRunning);
    std::atomic<bool> destroyed{false};
    std::thread killer([&] {
        delete task;
        destroyed = true;
    });
    // Gives the other thread time to enter the destructor. Run cannot return yet, because release
    // is still false.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(destroyed) << "the destructor returned while Run was still executing";
    task->release = true;
    killer.join();
    EXPECT_TRUE(destroyed);
}

TEST(AsyncTask, DestroyingWithoutARequestNeverRuns) {
    auto* task = new Gate();
    const std::atomic<int>& runs = task->runs;
    EXPECT_EQ(runs, 0);
    delete task; // joins without calling Run
    SUCCEED();
}

TEST(AsyncTask, StartWhileTakenOnlyStampsTheSequence) {
    Gate task;
    task.StartTask();
    WaitFor(task.entered);
    // Read only after Run was entered, so the first request is already taken and the next
    // StartTask meets a busy worker.
    const int64_t seq = task.mRequestSeq;
    EXPECT_EQ(task.mRequestState, IAsyncTask::kRequestTaken);
    task.StartTask();
    EXPECT_NE(task.mRequestSeq, seq);
    task.release = true;
    for (int i = 0; i < 5000 && task.mWorkerState != IAsyncTask::kWorkerWaiting; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(task.runs, 1) << "a start while the request was taken queued a second run";
}

TEST(AsyncTask, DefaultRunPrefersTheArgumentlessTask) {
    IAsyncTask task;
    EXPECT_EQ(task.Run(), 0); // neither set: traced, 0
    int value = 42;
    task.mTaskFuncWithArg = WithArg;
    task.mTaskArg = &value;
    EXPECT_EQ(task.Run(), 42);
    task.mTaskFunc = Plain;
    // The direct Run above raised this to 1; clearing it makes the final zero check cover the
    // worker's run alone.
    gArgRuns = 0;
    task.StartTask();
    for (int i = 0; i < 5000 && gPlainRuns == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(gPlainRuns, 1);
    EXPECT_EQ(gArgRuns, 0);
}

TEST(OnlineHeap, AllocatesZeroFilledBlocksAndRefusesWhatDoesNotFit) {
    IMemoryInterface heap;
    ASSERT_NE(heap.mData, nullptr);
    auto* small = static_cast<uint8_t*>(heap.Allocate(0));
    ASSERT_NE(small, nullptr);
    // The OR is 0 only if all four bytes are 0, so even a request for 0 bytes must give readable,
    // cleared memory.
    EXPECT_EQ(small[0] | small[1] | small[2] | small[3], 0);
    auto* block = static_cast<uint8_t*>(heap.Allocate(1000));
    ASSERT_NE(block, nullptr);
    // Dirties the block so that stale bytes would show if the next Allocate returns the same
    // memory.
    std::memset(block, 0xAB, 1000);
    heap.Release(block);
    block = static_cast<uint8_t*>(heap.Allocate(1000));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[999], 0) << "a reused block was not cleared";
    EXPECT_EQ(heap.Allocate(IMemoryInterface::kDataSize), nullptr);
    heap.Release(block);
    heap.Release(small);
}

#pragma once

#include "engine/MemManager.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

// The base of every object that owns one worker thread and hands it one request at a time. The
// owner writes the request into its own fields, then StartTask wakes the worker, which runs the
// virtual Run and returns to waiting. The owner polls mWorkerState (0: waiting for a request)
// and refuses a new request while it is not 0.
//
// The worker is stopped and joined before the object goes: a derived class whose Run uses its
// own fields calls StopWorker first thing in its destructor, so no Run can still be executing
// while those fields are destroyed. The base destructor stops it too (a no-op the second time).
class IAsyncTask {
public:
    using TaskFunc = int (*)();
    using TaskFuncWithArg = int (*)(void* arg);

    IAsyncTask();
    virtual ~IAsyncTask();
    IAsyncTask(const IAsyncTask&) = delete;
    IAsyncTask& operator=(const IAsyncTask&) = delete;

    // The request's work, on the worker thread. The default runs mTaskFunc, else
    // mTaskFuncWithArg with mTaskArg; with neither it traces and answers 0.
    virtual int Run();

    // Stamps a sequence number on the request and wakes the worker. While the worker has taken a
    // request and not yet finished its pass (mRequestState 1), only the sequence number changes.
    void StartTask();
    // Waits until a running request has returned, then ends the worker and joins it.
    void StopWorker();

    enum : int32_t { kWorkerWaiting = 0, kWorkerRunning = 1, kWorkerEnded = 2 };
    enum : int32_t { kRequestNone = 0, kRequestTaken = 1, kRequestStop = 2 };

    std::atomic<uint32_t> mThreadId{0};
    std::atomic<int32_t> mWorkerState{kWorkerWaiting};
    std::atomic<int32_t> mRequestState{kRequestNone};
    TaskFunc mTaskFunc = nullptr;
    TaskFuncWithArg mTaskFuncWithArg = nullptr;
    void* mTaskArg = nullptr;
    std::atomic<int64_t> mRequestSeq{0};

private:
    void WorkerLoop();

    // The wake-up event: manual reset, unsignalled at first.
    std::mutex mEventMutex;
    std::condition_variable mEventCond;
    bool mSignalled = false;
    std::condition_variable mStateCond; // the worker's state changed (waits of StopWorker)
    std::thread mThread;
};

// The private 32 MiB heap of the online services: the remote SQL client draws its field grid and
// string pool from it so results never touch the engine's general heaps. Every block is
// zero-filled. It has no lock: its one user, the SQL client, runs one query sequence at a time.
class IMemoryInterface {
public:
    static constexpr size_t kDataSize = 0x2000000;
    static constexpr uint32_t kDescriptors = 2048;
    static constexpr uint32_t kAlignment = 4;

    // Reserves the region (untouched pages cost nothing) and formats the heap over it; on failure
    // it logs and the heap stays empty, so every Allocate answers null.
    IMemoryInterface();
    ~IMemoryInterface();
    IMemoryInterface(const IMemoryInterface&) = delete;
    IMemoryInterface& operator=(const IMemoryInterface&) = delete;

    // A zero-filled block of at least 4 bytes; null (after a trace of the heap's state) when the
    // heap cannot serve it.
    void* Allocate(size_t size);
    void Release(void* block);

    MemHeap mHeap{};
    uint8_t* mData = nullptr;
};

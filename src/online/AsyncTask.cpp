/*
 * Runs one worker thread that sleeps on mEventCond until StartTask or StopWorker raises
 * mSignalled. Both sides change the signal under mEventMutex, and the worker reports its own state
 * through mStateCond, which StopWorker waits on before it asks for the end.
 */
#include "online/AsyncTask.h"

#include "engine/Log.h"
#include "engine/ResourceJobs.h"

#include <sys/syscall.h>
#include <unistd.h>

IAsyncTask::IAsyncTask() {
    mThread = std::thread([this] { WorkerLoop(); });
}

IAsyncTask::~IAsyncTask() {
    StopWorker();
}

int IAsyncTask::Run() {
    if (mTaskFunc) return mTaskFunc();
    if (mTaskFuncWithArg) return mTaskFuncWithArg(mTaskArg);
    DebugTrace("IAsyncTask: running default task.\n");
    return 0;
}

void IAsyncTask::StartTask() {
    mRequestSeq = int64_t(int32_t(MT_NextSequence()));
    if (mRequestState == kRequestTaken) return;
    std::lock_guard<std::mutex> lock(mEventMutex);
    // Set here and not left to the worker, so an owner that polls right after StartTask already
    // sees it busy.
    mWorkerState = kWorkerRunning;
    mSignalled = true;
    mEventCond.notify_one();
}

void IAsyncTask::StopWorker() {
    if (!mThread.joinable()) return;
    {
        // A request that runs is let finish; the worker then waits again (or has ended).
        std::unique_lock<std::mutex> lock(mEventMutex);
        // A request signalled but not yet taken also ends this wait; the worker then finds the
        // stop first and never runs it.
        mStateCond.wait(lock, [this] { return mWorkerState != kWorkerRunning || mSignalled; });
        mRequestState = kRequestStop;
        mWorkerState = kWorkerRunning;
        mSignalled = true;
        mEventCond.notify_one();
    }
    mThread.join();
}

void IAsyncTask::WorkerLoop() {
    mThreadId = uint32_t(syscall(SYS_gettid));
    std::unique_lock<std::mutex> lock(mEventMutex);
    while (mRequestState != kRequestStop) {
        if (!mSignalled) { // a request handed over before the first wait is run at once
            mWorkerState = kWorkerWaiting;
            mStateCond.notify_all();
        }
        mEventCond.wait(lock, [this] { return mSignalled; });
        mSignalled = false;
        if (mRequestState == kRequestStop) break;
        mRequestState = kRequestTaken;
        mWorkerState = kWorkerRunning;
        // Run works without the mutex, so StopWorker can wait meanwhile.
        lock.unlock();
        Run();
        lock.lock();
        if (mRequestState != kRequestStop) mRequestState = kRequestNone;
    }
    mWorkerState = kWorkerEnded;
    mStateCond.notify_all();
}

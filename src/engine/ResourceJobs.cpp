/*
 * Hands out finishing jobs from a fixed table, runs each inside the submit call, and forwards
 * resource memory requests to the memory manager. A loader acquires a job, submits it, and the
 * job's slot becomes usable again through ResourceJob_Release. The load error is one shared value
 * that stays set until it is overwritten.
 */
#include "engine/ResourceJobs.h"

#include "engine/MemManager.h"
#include "engine/ResourceArchive.h"

#include <thread>

namespace {

uint32_t gRequestSequence = 0;
ResourceJob gJobs[kResourceJobCount];
int gLoadError = 0;

} // namespace

uint32_t MT_NextSequence() {
    return gRequestSequence++;
}

int MT_GetWorkerIndex() {
    return 0;
}

int MTResourceHeap_Alloc(void** out, size_t size) {
    return MemManager_Alloc(out, size);
}

int MTResourceHeap_AllocLow(void** out, size_t size) {
    MemHeap* heap = MemManager_GetCurrentHeap();
    // Without a current heap there is no mode to switch, so the request goes through unchanged.
    if (!heap) return MemManager_Alloc(out, size);
    const uint32_t mode = heap->allocMode;
    heap->allocMode = kMemAllocLow;
    const int result = MemManager_Alloc(out, size);
    // Restored even when the allocation failed; otherwise later allocations from this heap would
    // stay in low-end mode.
    heap->allocMode = mode;
    return result;
}

int MTResourceHeap_Free(void* ptr) {
    return MemManager_Free(ptr, 0);
}

int MTResourceHeap_FreeRange(void* ptr, size_t size) {
    return MemManager_Free(ptr, size);
}

ResourceJob* ResourceJob_Acquire(int32_t rsid, ResourceRecord* record, void* data, void* stored,
                                 uint32_t storedSize) {
    for (;;) {
        for (int i = 0; i < kResourceJobCount; ++i) {
            ResourceJob& job = gJobs[i];
            if (job.busy[0] || job.busy[1]) continue;
            job.busy[0] = 1;
            job.busy[1] = 1;
            job.rsid = rsid;
            job.index = i;
            job.record = record;
            job.data = data;
            job.stored = stored;
            job.storedSize = storedSize;
            return &job;
        }
        std::this_thread::yield();
    }
}

void ResourceJob_Release(ResourceJob* job) {
    if (!job) return;
    // The pointers are dropped before the flags mark the slot free. What they pointed to is not
    // freed here.
    job->record = nullptr;
    job->data = nullptr;
    job->stored = nullptr;
    job->busy[0] = 0;
    job->busy[1] = 0;
}

void MT_SubmitResourceJob(ResourceJob* job) {
    if (job) ResourceJob_Run(job);
}

void MT_WaitForTasks() {}

void MT_WaitLoadQueueEmpty() {}

int ResourceLoad_GetError() {
    return gLoadError;
}

void ResourceLoad_SetError(int error) {
    gLoadError = error;
}

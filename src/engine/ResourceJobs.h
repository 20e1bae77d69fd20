#pragma once

#include <cstddef>
#include <cstdint>

// The layer between resource loading and memory: the resource heap, the resource jobs that
// finish a resource after its bytes were read (decompress, finalize, mark loaded), and the waits
// that loading code calls around a batch. Everything runs on the calling thread: a submitted
// job runs at once, the waits return at once, and the resource heap is the current heap
// (normally the RESOURCE heap).

struct ResourceRecord;

// One finishing job. A record with both busy flags clear is free.
struct ResourceJob {
    volatile uint8_t busy[2];
    int32_t rsid;
    int32_t index; // its own place in the job table
    ResourceRecord* record;
    void* data;   // the final allocation of an uncompressed resource
    void* stored; // the stored compressed bytes, or null
    uint32_t storedSize;
};

constexpr int kResourceJobCount = 5;

// The request sequence: returns the counter's value, then increases it by one.
uint32_t MT_NextSequence();
// The calling thread is never a resource worker: always 0.
int MT_GetWorkerIndex();

// The resource heap (the current heap).
int MTResourceHeap_Alloc(void** out, size_t size);
// The same with the current heap switched to low-end allocation for this one call.
int MTResourceHeap_AllocLow(void** out, size_t size);
// Frees the whole block at ptr.
int MTResourceHeap_Free(void* ptr);
// Frees [ptr, ptr + size) inside one block.
int MTResourceHeap_FreeRange(void* ptr, size_t size);

// Takes a free job record and fills it; yields and probes again while all five are busy.
ResourceJob* ResourceJob_Acquire(int32_t rsid, ResourceRecord* record, void* data, void* stored,
                                 uint32_t storedSize);
// Marks a job record free again (the job does this when it ends).
void ResourceJob_Release(ResourceJob* job);
// Runs the job at once on the calling thread (ResourceJob_Run); the job frees its record.
void MT_SubmitResourceJob(ResourceJob* job);
// Return at once: no job and no deferred loader work can still be running.
void MT_WaitForTasks();
void MT_WaitLoadQueueEmpty();

// The load error flag: set by a failing job, cleared by LoadResourceRange.
int ResourceLoad_GetError();
void ResourceLoad_SetError(int error);

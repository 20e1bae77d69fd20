/*
 * Gives the online code a heap of its own inside one anonymous memory mapping. The constructor
 * maps the region and sets up the heap on it, Allocate and Release work in it, and the destructor
 * undoes both. When set-up fails, allocations answer null instead of stopping the program.
 */
#include "online/AsyncTask.h"

#include "engine/Log.h"

#include <cstring>
#include <sys/mman.h>

IMemoryInterface::IMemoryInterface() {
    // With MAP_NORESERVE no swap space is set aside for the whole region up front; pages are
    // backed as they are first touched.
    void* region = mmap(nullptr, kDataSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                        -1, 0);
    if (region == MAP_FAILED) {
        DebugLog("IMemoryInterface - Allocate FAILED!");
        return;
    }
    mData = static_cast<uint8_t*>(region);
    if (!MemManager_InitHeap(&mHeap, mData, mData + kDataSize, kDescriptors, kAlignment)) {
        DebugLog("IMemoryInterface - InitHeap FAILED!");
        MemManager_ClearHeap(&mHeap);
    }
}

IMemoryInterface::~IMemoryInterface() {
    // The heap is cleared while its region is still mapped, and unmapping comes last.
    MemManager_ClearHeap(&mHeap);
    if (mData) munmap(mData, kDataSize);
}

void* IMemoryInterface::Allocate(size_t size) {
    // Requests below 4 bytes, zero included, are raised to 4.
    if (size < 4) size = 4;
    MemHeapStats stats{};
    MemManager_GetStats(&mHeap, &stats);
    void* block = nullptr;
    // The heap's own failure path asserts; a request that cannot fit is answered here.
    const uint64_t rounded = (uint64_t(size) + kAlignment - 1) / kAlignment * kAlignment;
    // The size is compared after rounding up to the alignment: with an alignment of 16, a request
    // of 20 needs a free run of 32. The sum is done in 64 bits so that a 32-bit size_t cannot
    // wrap.
    if (mHeap.descriptorBase && stats.largestFree >= rounded) MemManager_AllocFromHeap(size, &mHeap, &block);
    if (!block) {
        DebugTrace("out of memory: availableMem:%i availableAllocs:%i required:%i\n", int(stats.freeTotal),
                   int(stats.allocatedBlocks), int(size));
        return nullptr;
    }
    // Callers get zeroed memory even when the block was used before.
    std::memset(block, 0, size);
    return block;
}

void IMemoryInterface::Release(void* block) {
    if (block && mHeap.descriptorBase) MemManager_FreeFromHeap(block, 0, &mHeap);
}

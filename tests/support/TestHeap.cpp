/*
 * Gives a memory manager heap its own storage and pushes it, then unwinds the heap stack when
 * destroyed.
 */
#include "support/TestHeap.h"

TestHeap::TestHeap(size_t bytes, uint32_t descriptors, uint32_t alignment, bool zeroed)
    : mStorage(zeroed ? new uint64_t[bytes / 8]() : new uint64_t[bytes / 8]) {
    uint8_t* start = reinterpret_cast<uint8_t*>(mStorage.get());
    // Both are read before the push, because the destructor goes back to them.
    mDepth = MemManager_GetStackDepth();
    mPrevious = MemManager_GetCurrentHeap();
    mReady = MemManager_InitHeap(&mHeap, start, start + bytes, descriptors, alignment) &&
             MemManager_PushHeap(&mHeap);
}

TestHeap::~TestHeap() {
    // Heaps pushed on top of this one and left there go too.
    while (MemManager_GetStackDepth() > mDepth) MemManager_PopHeap();
    MemManager_ReplaceHeap(&mHeap, mPrevious);
}

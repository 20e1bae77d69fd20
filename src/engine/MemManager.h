#pragma once

#include <cstddef>
#include <cstdint>

// The engine's own allocator. A heap carves blocks out of one fixed region handed to it once;
// every free and every allocated block is kept in a descriptor taken from a fixed pool at the
// top of the region. Blocks are found first-fit from the low or the high end of the region.
// Which heap the plain calls use is chosen by the process-wide current heap, selected through
// a stack of at most 20 heaps (push, allocate or free, pop).
//
// Sizes are byte counts; results are 1 for success and 0 for failure unless said otherwise.

// One block descriptor: four 64-bit words.
struct MemChunk {
    uint8_t* address;
    uint64_t size;
    MemChunk* prev;
    MemChunk* next;
};
static_assert(sizeof(MemChunk) == 32, "a block descriptor takes 32 bytes of the descriptor area");

enum : uint32_t {
    kMemAllocLow = 1,  // search from the lowest free block, carve its first bytes
    kMemAllocHigh = 2, // search from the highest free block, carve its last bytes
};

struct MemHeap {
    MemChunk* descriptorBase; // first descriptor; also the end of the space that can be allocated
    MemChunk* spareChunks;    // pool of unused descriptors, linked through next
    MemChunk* freeHead;       // free blocks in ascending address order
    MemChunk* freeTail;
    MemChunk* allocHead;     // allocated blocks, most recent first
    uint32_t regionSupplied; // set by formatting: the region belongs to whoever supplied it
    uint16_t alignment;      // every size is rounded up to a multiple of it
    uint16_t check;          // the heap check of the sanitizer builds (0 elsewhere): see below
    uint32_t mergeBoundary;  // 0: free neighbours always merge
    uint32_t allocMode;      // kMemAllocLow or kMemAllocHigh; formatting sets kMemAllocHigh
    uint8_t* regionStart;
};

constexpr int kHeapStackSize = 20;

// Formats a heap over [start, end) with descriptorCount descriptors at the region's top.
int MemManager_InitHeap(MemHeap* heap, void* start, void* end, uint32_t descriptorCount, uint32_t alignment);
// Makes the heap describe nothing (its region is left with whoever supplied it).
int MemManager_ClearHeap(MemHeap* heap);

// Allocation and release on the current heap.
int MemManager_Alloc(void** out, size_t size);
int MemManager_Free(void* ptr, size_t size);
int MemManager_FreePtr(void** p);

// The same on an explicit heap, without touching the heap stack.
int MemManager_AllocFromHeap(size_t size, MemHeap* heap, void** out);
int MemManager_FreeFromHeap(void* ptr, size_t size, MemHeap* heap);

// Returns [address, address + size) to the heap's free list, merging with its neighbours.
int MemManager_AddFreeRange(MemHeap* heap, void* address, size_t size);

// The heap stack. Push refuses (0) when 20 heaps are saved already; pop at depth 0 does nothing.
int MemManager_PushHeap(MemHeap* heap);
void MemManager_PopHeap();
MemHeap* MemManager_GetCurrentHeap();
// A heap descriptor moved from one place to another: the current heap and the saved stack slots
// that name the old place name the new one.
void MemManager_ReplaceHeap(MemHeap* from, MemHeap* to);
int MemManager_GetStackDepth();

// Statistics of one heap (used by the heap manager's dump and by out-of-memory traces).
struct MemHeapStats {
    uint64_t freeTotal;
    uint64_t largestFree;
    uint32_t freeBlocks;
    uint32_t allocatedBlocks;
};
void MemManager_GetStats(const MemHeap* heap, MemHeapStats* out);

// Set while the heap manager is destroyed: frees on an explicit heap then do nothing and succeed,
// so that containers destroyed at process exit leave the released heaps alone.
extern int gHeapManagerDestroyed;

// The class-level allocation of the engine's heap-allocated classes: a zero-filled block on the
// OBJECT heap (null when the heap has no room), and its release. The current heap is the same
// after each call as before it.
void* ObjectHeap_New(size_t size);
void ObjectHeap_Delete(void* ptr);
inline void* ObjectHeap_AllocZeroed(size_t size) {
    return ObjectHeap_New(size);
}
inline void ObjectHeap_Free(void* ptr) {
    ObjectHeap_Delete(ptr);
}

// The heap check of the sanitizer builds. A heap formatted while it is on follows every block
// with a poisoned gap and keeps its free space poisoned, so that AddressSanitizer reports a use
// past a block or of free space; a heap also given a quarantine keeps each block it frees
// poisoned and out of reuse until a number of later frees or bytes have followed it, so that a
// use through a stale pointer is reported too instead of landing on the block's next owner. A
// heap that runs out of room takes its quarantine back first. The sanitizer build checks its
// heaps when the program starts with PB_HEAP_CHECK=1 in its environment (read when the first heap
// is formatted); the fuzz build always keeps the gaps and quarantines with PB_HEAP_CHECK=1. In
// other builds, and without the switch, heaps are as described above and these calls do nothing.
//
// Gives a heap formatted under the check a quarantine; whether it has one now. Clearing the heap
// gives its quarantine up (a heap formatted again is cleared first).
bool MemManager_QuarantineHeap(MemHeap* heap);

// Only for tests: forgets the current heap and empties the stack, as at program start.
void MemManager_ResetStackForTests();
// Only for tests: whether heaps formatted from now on are checked, in place of PB_HEAP_CHECK;
// false where the build cannot check its heaps.
bool MemManager_SetHeapCheckForTests(bool on);

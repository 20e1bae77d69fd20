#include "engine/MemManager.h"

#include "engine/CPCHeapManager.h"
#include "engine/Log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#if defined(__SANITIZE_ADDRESS__) || defined(PB_HEAP_GAPS)
#define PB_HEAP_CHECKABLE 1
#include <sanitizer/asan_interface.h>
#endif

int gHeapManagerDestroyed = 0;

namespace mem_manager {

// MemHeap::check: the low byte says whether the heap keeps gaps, the high byte is the number of
// its quarantine (0: none).
constexpr uint16_t kCheckGaps = 1;
constexpr int kRingShift = 8;

#if defined(PB_HEAP_CHECKABLE)
// Blocks sit next to each other, so a read past one block would land unseen in the next: in a
// checked heap every block is followed by a poisoned gap, and free space is poisoned until it is
// handed out.
constexpr uint64_t kGapBytes = 32;

bool gConfigured = false;
#if defined(PB_HEAP_GAPS)
bool gGaps = true; // the fuzz build keeps its gaps always
#else
bool gGaps = false;
#endif
bool gQuarantine = false;

// The switch is read once, before the first heap is formatted.
void Configure() {
    if (gConfigured) return;
    gConfigured = true;
    const char* v = std::getenv("PB_HEAP_CHECK");
    if (v && std::atoi(v) > 0) gGaps = gQuarantine = true;
}

bool Gapped(const MemHeap* heap) {
    return (heap->check & kCheckGaps) != 0;
}
void Poison(const MemHeap* heap, const void* p, uint64_t n) {
    if (Gapped(heap)) ASAN_POISON_MEMORY_REGION(p, n);
}
void Unpoison(const MemHeap* heap, const void* p, uint64_t n) {
    if (Gapped(heap)) ASAN_UNPOISON_MEMORY_REGION(p, n);
}
#else
constexpr uint64_t kGapBytes = 0;
bool Gapped(const MemHeap*) {
    return false;
}
void Poison(const MemHeap*, const void*, uint64_t) {}
void Unpoison(const MemHeap*, const void*, uint64_t) {}
#endif

} // namespace mem_manager

#if defined(PB_HEAP_CHECKABLE)
namespace {
// The quarantines: a ring of freed ranges for each heap given one. A range leaves the ring, to
// the heap's free list, once kMaxEntries later frees or the ring's byte limit have followed it;
// the limits keep a ring to a quarter of its heap's descriptors and of its space, so that a
// heap that serves now still serves with its quarantine full.
namespace quarantine {

struct Entry {
    uint8_t* address;
    uint64_t size;
};
constexpr int kRings = 8;
constexpr uint32_t kMaxEntries = 4096;
constexpr uint64_t kMaxBytes = uint64_t(16) << 20;

struct Ring {
    bool used = false;
    uint32_t head = 0, count = 0, maxEntries = 0;
    uint64_t bytes = 0, maxBytes = 0;
    Entry entries[kMaxEntries];
};
Ring gRings[kRings];

Ring* RingOf(const MemHeap* heap) {
    const int n = heap->check >> mem_manager::kRingShift;
    return n > 0 && n <= kRings ? &gRings[n - 1] : nullptr;
}

void ReleaseOldest(MemHeap* heap, Ring& r) {
    const Entry e = r.entries[r.head];
    r.head = (r.head + 1) % kMaxEntries;
    --r.count;
    r.bytes -= e.size;
    // With no descriptor to spare the range stays poisoned and unused: a heap that short of
    // descriptors refused such frees before it had a quarantine.
    MemManager_AddFreeRange(heap, e.address, e.size);
}

// Keeps the freed range poisoned in the heap's quarantine, or frees it at once without one.
int Free(MemHeap* heap, uint8_t* p, uint64_t n) {
    Ring* r = RingOf(heap);
    if (!r) return MemManager_AddFreeRange(heap, p, n);
    mem_manager::Poison(heap, p, n);
    r->entries[(r->head + r->count) % kMaxEntries] = {p, n};
    ++r->count;
    r->bytes += n;
    while (r->count > 0 && (r->count > r->maxEntries || r->bytes > r->maxBytes)) ReleaseOldest(heap, *r);
    return 1;
}

// Gives the heap its quarantined ranges back; whether there were any.
bool Flush(MemHeap* heap) {
    Ring* r = heap ? RingOf(heap) : nullptr;
    if (!r || r->count == 0) return false;
    while (r->count > 0) ReleaseOldest(heap, *r);
    return true;
}

void Empty(Ring& r, bool used) {
    r.used = used;
    r.head = r.count = 0;
    r.bytes = 0;
}

// The heap is formatted or cleared: its space is all free, or all its supplier's.
void Drop(MemHeap* heap) {
    if (Ring* r = RingOf(heap)) Empty(*r, false);
    heap->check &= uint16_t((1u << mem_manager::kRingShift) - 1);
}

} // namespace quarantine
} // namespace
#endif

namespace {

const char kSourceName[] = "..\\..\\..\\..\\Libraries\\Source\\Utility\\MemManager";

MemHeap* gCurrentHeap = nullptr;
MemHeap* gHeapStack[kHeapStackSize];
int gHeapDepth = 0;

int gOutOfMemorySwitch = 0;
int gOutOfMemoryFromHeapSwitch = 0;

// Sizes beyond this cannot be served by any heap and are refused before rounding.
constexpr uint64_t kMaxRequest = uint64_t(1) << 40;

uint64_t RoundSize(const MemHeap* heap, uint64_t n) {
    const uint64_t a = heap->alignment ? heap->alignment : 1;
    if (a == 1) return n;
    return (n + a - 1) / a * a;
}

// The bytes a block of `size` takes: the size rounded, plus the gap of a checked heap.
uint64_t BlockSize(const MemHeap* heap, uint64_t size) {
    if (!mem_manager::Gapped(heap)) return RoundSize(heap, size);
    return RoundSize(heap, (size + 7) / 8 * 8 + mem_manager::kGapBytes);
}

MemChunk* TakeSpare(MemHeap* heap) {
    MemChunk* c = heap->spareChunks;
    if (c) {
        heap->spareChunks = c->next;
        c->next = c->prev = nullptr;
    }
    return c;
}

void PutSpare(MemHeap* heap, MemChunk* c) {
    c->address = nullptr;
    c->size = 0;
    c->prev = nullptr;
    c->next = heap->spareChunks;
    heap->spareChunks = c;
}

void UnlinkFree(MemHeap* heap, MemChunk* c) {
    if (c->prev)
        c->prev->next = c->next;
    else
        heap->freeHead = c->next;
    if (c->next)
        c->next->prev = c->prev;
    else
        heap->freeTail = c->prev;
}

void UnlinkAllocated(MemHeap* heap, MemChunk* c) {
    if (c->prev)
        c->prev->next = c->next;
    else
        heap->allocHead = c->next;
    if (c->next) c->next->prev = c->prev;
}

// With a non-zero merge boundary, two ranges merge only inside one window of that many bytes.
bool MayMerge(const MemHeap* heap, const uint8_t* low, const uint8_t* highEnd) {
    const uint64_t b = heap->mergeBoundary;
    if (b == 0) return true;
    return reinterpret_cast<uintptr_t>(low) / b == (reinterpret_cast<uintptr_t>(highEnd) - 1) / b;
}

enum class AllocResult { kOk, kNoBlock, kNoChunk };

AllocResult AllocCore(MemHeap* heap, size_t size, void** out) {
    if (!heap || uint64_t(size) > kMaxRequest) return AllocResult::kNoBlock;
    const uint64_t n = BlockSize(heap, size);

    MemChunk* block = nullptr;
    if (heap->allocMode == kMemAllocLow) {
        for (MemChunk* c = heap->freeHead; c; c = c->next)
            if (c->size >= n) {
                block = c;
                break;
            }
    } else if (heap->allocMode == kMemAllocHigh) {
        for (MemChunk* c = heap->freeTail; c; c = c->prev)
            if (c->size >= n) {
                block = c;
                break;
            }
    }
    if (!block) return AllocResult::kNoBlock;

    // The allocated block needs a descriptor of its own; the free block's descriptor returns to
    // the pool when the block is used up, so only a partial carve can run short. Nothing is
    // changed when it does.
    if (block->size != n && !heap->spareChunks) return AllocResult::kNoChunk;

    uint8_t* address;
    if (heap->allocMode == kMemAllocLow) {
        address = block->address;
        block->address += n;
    } else {
        address = block->address + (block->size - n);
    }
    block->size -= n;
    if (block->size == 0) {
        UnlinkFree(heap, block);
        PutSpare(heap, block);
    }

    MemChunk* d = TakeSpare(heap);
    d->address = address;
    d->size = n;
    d->prev = nullptr;
    d->next = heap->allocHead;
    if (heap->allocHead) heap->allocHead->prev = d;
    heap->allocHead = d;
    mem_manager::Unpoison(heap, address, size);
    *out = address;
    return AllocResult::kOk;
}

// A freed range goes to the heap's quarantine where it has one, else to its free list.
int FreeRange(MemHeap* heap, uint8_t* p, uint64_t n) {
#if defined(PB_HEAP_CHECKABLE)
    return quarantine::Free(heap, p, n);
#else
    return MemManager_AddFreeRange(heap, p, n);
#endif
}

// A heap that runs out takes its quarantine back and tries once more.
AllocResult Allocate(MemHeap* heap, size_t size, void** out) {
    const AllocResult got = AllocCore(heap, size, out);
#if defined(PB_HEAP_CHECKABLE)
    if (got != AllocResult::kOk && quarantine::Flush(heap)) return AllocCore(heap, size, out);
#endif
    return got;
}

int FreeCore(MemHeap* heap, void* ptr, size_t size) {
    if (!heap) return 0;
    uint8_t* p = static_cast<uint8_t*>(ptr);
    if (size == 0) {
        MemChunk* c = heap->allocHead;
        while (c && c->address != p) c = c->next;
        if (!c) return 0;
        const uint64_t n = c->size;
        UnlinkAllocated(heap, c);
        PutSpare(heap, c);
        return FreeRange(heap, p, n);
    }

    if (uint64_t(size) > kMaxRequest) return 0;
    uint64_t n = RoundSize(heap, size);
    if (mem_manager::Gapped(heap)) {
        // A whole block freed by its size takes its gap along.
        for (MemChunk* w = heap->allocHead; w; w = w->next)
            if (w->address == p && w->size == BlockSize(heap, size)) {
                n = w->size;
                break;
            }
    }
    MemChunk* c = heap->allocHead;
    while (c && !(c->address <= p && uint64_t(p - c->address) + n <= c->size)) c = c->next;
    if (!c) return 0;

    uint8_t* end = c->address + c->size;
    if (p == c->address && n == c->size) {
        UnlinkAllocated(heap, c);
        PutSpare(heap, c);
    } else if (p == c->address) {
        c->address += n;
        c->size -= n;
    } else if (p + n == end) {
        c->size -= n;
    } else {
        MemChunk* tail = TakeSpare(heap);
        if (!tail) return 0;
        c->size = uint64_t(p - c->address);
        tail->address = p + n;
        tail->size = uint64_t(end - (p + n));
        tail->prev = c;
        tail->next = c->next;
        if (c->next) c->next->prev = tail;
        c->next = tail;
    }
    return FreeRange(heap, p, n);
}

} // namespace

int MemManager_InitHeap(MemHeap* heap, void* start, void* end, uint32_t descriptorCount, uint32_t alignment) {
    if (!heap || !start || !end || end <= start || alignment > 0xFFFF) return 0;
    uint8_t* s = static_cast<uint8_t*>(start);
    // Descriptors hold pointers: the area ends on an 8-byte boundary.
    uint8_t* e = reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(end) & ~uintptr_t(7));
    const uint64_t area = uint64_t(descriptorCount) * sizeof(MemChunk);
    if (e <= s || area > uint64_t(e - s)) return 0;

    MemChunk* base = reinterpret_cast<MemChunk*>(e - area);
    std::memset(heap, 0, sizeof *heap);
#if defined(PB_HEAP_CHECKABLE)
    mem_manager::Configure();
    if (mem_manager::gGaps) heap->check = mem_manager::kCheckGaps;
#endif
    heap->descriptorBase = base;
    heap->regionStart = s;
    heap->regionSupplied = 1;
    heap->alignment = uint16_t(alignment ? alignment : 1);
    heap->mergeBoundary = 0;
    heap->allocMode = kMemAllocHigh;

    uint32_t firstSpare = 0;
    const uint64_t space = uint64_t(reinterpret_cast<uint8_t*>(base) - s);
    if (descriptorCount > 0 && space > 0) {
        base[0].address = s;
        base[0].size = space;
        base[0].prev = base[0].next = nullptr;
        heap->freeHead = heap->freeTail = &base[0];
        firstSpare = 1;
    }
    for (uint32_t i = descriptorCount; i > firstSpare; --i) PutSpare(heap, &base[i - 1]);
    if (space > 0) mem_manager::Poison(heap, s, space);

    if (!gCurrentHeap) {
        gCurrentHeap = heap;
        for (MemHeap*& slot : gHeapStack) slot = nullptr;
        gHeapDepth = 0;
    }
    return 1;
}

int MemManager_ClearHeap(MemHeap* heap) {
    if (!heap) return 0;
    if (!heap->regionStart && !heap->descriptorBase) return 1;
#if defined(PB_HEAP_CHECKABLE)
    quarantine::Drop(heap);
#endif
    // The region goes back to its supplier as it was given.
    if (heap->regionStart && reinterpret_cast<uint8_t*>(heap->descriptorBase) > heap->regionStart)
        mem_manager::Unpoison(heap, heap->regionStart,
                              uint64_t(reinterpret_cast<uint8_t*>(heap->descriptorBase) - heap->regionStart));
    std::memset(heap, 0, sizeof *heap);
    return 1;
}

int MemManager_Alloc(void** out, size_t size) {
    if (!out) return 0;
    if (size == 0) {
        *out = nullptr;
        return 1;
    }
    switch (Allocate(gCurrentHeap, size, out)) {
    case AllocResult::kOk:
        return 1;
    case AllocResult::kNoChunk:
        DebugLog("MemManager - GetChunk FAILED!");
        return 0;
    case AllocResult::kNoBlock:
        break;
    }
    DebugLog("MemManager - Out of Memory!");
    AssertFailed(kSourceName, 827, &gOutOfMemorySwitch, "out of memory");
    return 0;
}

int MemManager_AllocFromHeap(size_t size, MemHeap* heap, void** out) {
    if (!out) return 0;
    if (size == 0) {
        *out = nullptr;
        return 1;
    }
    switch (Allocate(heap, size, out)) {
    case AllocResult::kOk:
        return 1;
    case AllocResult::kNoChunk:
        return 0;
    case AllocResult::kNoBlock:
        break;
    }
    AssertFailed(kSourceName, 957, &gOutOfMemoryFromHeapSwitch, "out of memory");
    return 0;
}

int MemManager_Free(void* ptr, size_t size) {
    return FreeCore(gCurrentHeap, ptr, size);
}

int MemManager_FreeFromHeap(void* ptr, size_t size, MemHeap* heap) {
    if (gHeapManagerDestroyed) return 1;
    return FreeCore(heap, ptr, size);
}

int MemManager_FreePtr(void** p) {
    if (!p) return 0;
    if (!*p) return 1;
    if (!MemManager_Free(*p, 0)) return 0;
    *p = nullptr;
    return 1;
}

int MemManager_AddFreeRange(MemHeap* heap, void* address, size_t size) {
    if (!heap) return 0;
    if (size == 0) return 1;
    uint8_t* a = static_cast<uint8_t*>(address);
    uint8_t* e = a + size;
    mem_manager::Poison(heap, a, size);

    // The successor is the first free block at or above a. Heaps grow from the top, so the walk
    // starts at the highest block; the block found is the same as from the head.
    MemChunk* succ = nullptr;
    for (MemChunk* c = heap->freeTail; c && c->address >= a; c = c->prev) succ = c;
    MemChunk* pred = succ ? succ->prev : heap->freeTail;

    if (succ && succ->address == e && MayMerge(heap, a, succ->address + succ->size)) {
        succ->address = a;
        succ->size += size;
        if (pred && pred->address + pred->size == succ->address &&
            MayMerge(heap, pred->address, succ->address + succ->size)) {
            pred->size += succ->size;
            UnlinkFree(heap, succ);
            PutSpare(heap, succ);
        }
        return 1;
    }
    if (pred && pred->address + pred->size == a && MayMerge(heap, pred->address, e)) {
        pred->size += size;
        return 1;
    }

    MemChunk* c = TakeSpare(heap);
    if (!c) return 0;
    c->address = a;
    c->size = size;
    c->prev = pred;
    c->next = succ;
    if (pred)
        pred->next = c;
    else
        heap->freeHead = c;
    if (succ)
        succ->prev = c;
    else
        heap->freeTail = c;
    return 1;
}

int MemManager_PushHeap(MemHeap* heap) {
    if (gHeapDepth >= kHeapStackSize) return 0;
    gHeapStack[gHeapDepth++] = gCurrentHeap;
    gCurrentHeap = heap;
    return 1;
}

void MemManager_PopHeap() {
    if (gHeapDepth <= 0) return;
    --gHeapDepth;
    gCurrentHeap = gHeapStack[gHeapDepth];
    gHeapStack[gHeapDepth] = nullptr;
}

MemHeap* MemManager_GetCurrentHeap() {
    return gCurrentHeap;
}

void MemManager_ReplaceHeap(MemHeap* from, MemHeap* to) {
    if (gCurrentHeap == from) gCurrentHeap = to;
    for (int i = 0; i < gHeapDepth; ++i)
        if (gHeapStack[i] == from) gHeapStack[i] = to;
}

int MemManager_GetStackDepth() {
    return gHeapDepth;
}

void MemManager_GetStats(const MemHeap* heap, MemHeapStats* out) {
    if (!out) return;
    *out = MemHeapStats{};
    if (!heap) return;
    for (const MemChunk* c = heap->freeHead; c; c = c->next) {
        out->freeTotal += c->size;
        if (c->size > out->largestFree) out->largestFree = c->size;
        ++out->freeBlocks;
    }
    for (const MemChunk* c = heap->allocHead; c; c = c->next) ++out->allocatedBlocks;
}

void* ObjectHeap_New(size_t size) {
    CPCHeapManager* manager = CPCHeapManager::GetInstance();
    // Pop only what was pushed, so a full stack never loses a caller's heap.
    const int pushed = manager->PushHeap(kHeapObject);
    void* p = nullptr;
    if (MemManager_Alloc(&p, size) && p) std::memset(p, 0, size);
    if (pushed) manager->PopHeap();
    return p;
}

void ObjectHeap_Delete(void* ptr) {
    CPCHeapManager* manager = CPCHeapManager::GetInstance();
    const int pushed = manager->PushHeap(kHeapObject);
    MemManager_Free(ptr, 0);
    if (pushed) manager->PopHeap();
}

bool MemManager_QuarantineHeap(MemHeap* heap) {
#if defined(PB_HEAP_CHECKABLE)
    if (!heap || !heap->descriptorBase || !mem_manager::gQuarantine || !mem_manager::Gapped(heap))
        return false;
    if (quarantine::RingOf(heap)) return true;
    for (int i = 0; i < quarantine::kRings; ++i) {
        quarantine::Ring& r = quarantine::gRings[i];
        if (r.used) continue;
        quarantine::Empty(r, true);
        uint64_t descriptors = 0;
        for (const MemChunk* list : {heap->spareChunks, heap->freeHead, heap->allocHead})
            for (const MemChunk* c = list; c; c = c->next) ++descriptors;
        const uint8_t* end = reinterpret_cast<const uint8_t*>(heap->descriptorBase);
        r.maxEntries = uint32_t(std::min<uint64_t>(quarantine::kMaxEntries - 1, descriptors / 4));
        r.maxBytes = std::min<uint64_t>(quarantine::kMaxBytes, uint64_t(end - heap->regionStart) / 4);
        heap->check = uint16_t(heap->check | ((i + 1) << mem_manager::kRingShift));
        return true;
    }
#endif
    (void)heap;
    return false;
}

bool MemManager_SetHeapCheckForTests(bool on) {
#if defined(PB_HEAP_CHECKABLE)
    mem_manager::gConfigured = true;
    mem_manager::gGaps = mem_manager::gQuarantine = on;
    return true;
#else
    (void)on;
    return false;
#endif
}

void MemManager_ResetStackForTests() {
    gCurrentHeap = nullptr;
    for (MemHeap*& slot : gHeapStack) slot = nullptr;
    gHeapDepth = 0;
}

#undef PB_HEAP_CHECKABLE

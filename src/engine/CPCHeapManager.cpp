#include "engine/CPCHeapManager.h"

#include "engine/Log.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <sys/mman.h>

namespace {

struct HeapLayout {
    const char* name;
    size_t regionSize;
    uint32_t descriptors;
    uint32_t alignment;      // at construction
    uint32_t resetAlignment; // after ResetHeap
};

const HeapLayout kLayout[kHeapCount] = {
    {"RESOURCE_HEAP", kResourceHeapSize, 4096, 16, 32},
    {"LUA_HEAP     ", kLuaHeapSize, 2048, 1024, 1024},
    // The original ran on a processor that tolerates unaligned objects and formatted these two
    // heaps with alignment 1; on x86-64 objects and containers need 16-byte aligned blocks.
    {"OBJECT_HEAP  ", kObjectHeapSize, 8192, 16, 16},
    {"STL_HEAP     ", kStlHeapSize, 8192, 16, 16},
};

// Base addresses of the four regions, kept so that the heaps can be formatted again.
uint8_t* gRegionBase[kHeapCount];

bool gInstanceBuilt = false;
alignas(CPCHeapManager) unsigned char gInstanceStorage[sizeof(CPCHeapManager)];

CPCHeapManager* Instance() {
    return std::launder(reinterpret_cast<CPCHeapManager*>(gInstanceStorage));
}

void DestroyInstance() {
    Instance()->~CPCHeapManager();
}

// Regions are reserved, not committed: untouched pages cost nothing.
uint8_t* ReserveRegion(size_t size) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
}

int HeapIndexOfType(HeapType type) {
    switch (type) {
    case 0:
    case 1:
    case 4:
        return kHeapIndexResource;
    case 2:
    case 3:
    case 5:
    case 7:
        return kHeapIndexObject;
    case 6:
        return kHeapIndexLua;
    default:
        return -1;
    }
}

} // namespace

CPCHeapManager* CPCHeapManager::GetInstance() {
    if (!gInstanceBuilt) {
        gInstanceBuilt = true;
        new (gInstanceStorage) CPCHeapManager();
        std::atexit(DestroyInstance);
    }
    return Instance();
}

CPCHeapManager::CPCHeapManager() {
    gHeapManagerDestroyed = 0;

    // OBJECT first: the table of the four heaps lives in it.
    uint8_t* base = ReserveRegion(kObjectHeapSize);
    if (!base) return;
    MemHeap objectHeap;
    if (!MemManager_InitHeap(&objectHeap, base, base + kObjectHeapSize, kLayout[kHeapIndexObject].descriptors,
                             kLayout[kHeapIndexObject].alignment))
        return;
    // Under the heap check of the sanitizer builds every heap keeps its freed blocks a while.
    MemManager_QuarantineHeap(&objectHeap);
    gRegionBase[kHeapIndexObject] = base;
    void* table = nullptr;
    if (!MemManager_AllocFromHeap(sizeof(MemHeap) * kHeapCount, &objectHeap, &table)) {
        MemManager_ReplaceHeap(&objectHeap, nullptr);
        return;
    }
    std::memset(table, 0, sizeof(MemHeap) * kHeapCount);
    mHeaps = static_cast<MemHeap*>(table);
    mHeaps[kHeapIndexObject] = objectHeap;
    // The descriptor moved into the table: the heap stack names the table's entry from now on.
    MemManager_ReplaceHeap(&objectHeap, &mHeaps[kHeapIndexObject]);

    for (int index : {kHeapIndexResource, kHeapIndexLua, kHeapIndexStl}) {
        const HeapLayout& l = kLayout[index];
        uint8_t* region = ReserveRegion(l.regionSize);
        if (!region) return;
        if (!MemManager_InitHeap(&mHeaps[index], region, region + l.regionSize, l.descriptors, l.alignment))
            return;
        MemManager_QuarantineHeap(&mHeaps[index]);
        gRegionBase[index] = region;
    }
}

CPCHeapManager::~CPCHeapManager() {
    if (mHeaps)
        for (int i = 0; i < kHeapCount; ++i) MemManager_ClearHeap(&mHeaps[i]);
    gHeapManagerDestroyed = 1;
}

MemHeap* CPCHeapManager::GetHeap(int index) {
    if (!mHeaps || index < 0 || index >= kHeapCount) return nullptr;
    return &mHeaps[index];
}

int CPCHeapManager::PushHeap(HeapType type) {
    const int index = HeapIndexOfType(type);
    if (index < 0 || !mHeaps) return 0;
    return MemManager_PushHeap(&mHeaps[index]);
}

void CPCHeapManager::PopHeap() {
    MemManager_PopHeap();
}

int CPCHeapManager::ResetHeap(HeapType type) {
    if (type >= 7 || !mHeaps) return 0;
    const int index = HeapIndexOfType(type);
    const HeapLayout& l = kLayout[index];
    MemHeap* heap = &mHeaps[index];
    MemManager_ClearHeap(heap);

    if (index == kHeapIndexLua) {
        // The LUA region moves into the current heap; a region that heap did not supply (the
        // reserved one of construction) is simply not freed.
        if (gRegionBase[index]) MemManager_Free(gRegionBase[index], 0);
        gRegionBase[index] = nullptr;
        void* region = nullptr;
        if (!MemManager_Alloc(&region, l.regionSize) || !region) return 0;
        gRegionBase[index] = static_cast<uint8_t*>(region);
    }
    uint8_t* base = gRegionBase[index];
    if (!base) return 0;
    if (index != kHeapIndexObject) {
        if (!MemManager_InitHeap(heap, base, base + l.regionSize, l.descriptors, l.resetAlignment)) return 0;
        MemManager_QuarantineHeap(heap);
        return 1;
    }

    // The heap table itself lives at the top of the OBJECT heap, where it was the first block ever
    // carved. Formatting the region makes the table free space (poisoned where the heaps keep gaps
    // between blocks), so the heap is formatted in a descriptor of its own, the same block taken
    // again so that later objects cannot overwrite the table, and only then moved into the table,
    // as at construction.
    MemHeap formatted;
    if (!MemManager_InitHeap(&formatted, base, base + l.regionSize, l.descriptors, l.resetAlignment))
        return 0;
    MemManager_QuarantineHeap(&formatted);
    void* table = nullptr;
    const bool kept =
        MemManager_AllocFromHeap(sizeof(MemHeap) * kHeapCount, &formatted, &table) && table == mHeaps;
    // Were the table not kept it would be free space: the heap then stays unformatted rather than
    // hand it out.
    if (!kept) MemManager_ClearHeap(&formatted);
    *heap = formatted;
    MemManager_ReplaceHeap(&formatted, heap);
    return kept ? 1 : 0;
}

void CPCHeapManager::DumpStats() {
    if (!mHeaps) return;
    for (int i = 0; i < kHeapCount; ++i) {
        MemHeapStats s;
        MemManager_GetStats(&mHeaps[i], &s);
        DebugLog("heap[%i - %s ] available(%i,%i) fragments(%i) allocations(%i)\n", i, kLayout[i].name,
                 int(s.freeTotal), int(s.largestFree), int(s.freeBlocks), int(s.allocatedBlocks));
    }
}

MemHeap* HeapManager_HeapOfType(HeapType type) {
    const int index = HeapIndexOfType(type);
    if (index < 0 || gHeapManagerDestroyed) return nullptr;
    return CPCHeapManager::GetInstance()->GetHeap(index);
}

MemHeap* HeapManager_StlHeap() {
    if (gHeapManagerDestroyed) return nullptr;
    return CPCHeapManager::GetInstance()->GetHeap(kHeapIndexStl);
}

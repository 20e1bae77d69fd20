/*
 * Checks how CPCHeapManager formats its four heaps, which heap each heap type selects, what a
 * reset does to a heap, and what destruction leaves behind. Most tests build their own manager on
 * the stack, change one heap through it or through the MemManager functions, and compare
 * MemHeapStats taken before and after. The heap stack, the debug output sink and
 * gHeapManagerDestroyed are process-wide, so the fixture restores them around each test. Expected
 * sizes are computed from the region constants, less the room for block descriptors.
 */
#include "engine/CPCHeapManager.h"
#include "engine/MemManager.h"
#include "host/DebugOutput.h"

#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace cpc_heap_manager_test {

// Collects debug output in mOutput for the length of a test. The sink holds a raw pointer to that
// member, so TearDown must detach it before the fixture is destroyed.
class CPCHeapManagerTest : public testing::Test {
protected:
    void SetUp() override {
        MemManager_ResetStackForTests();
        Host_SetDebugOutputSink([](const char* t, void* u) { *static_cast<std::string*>(u) += t; }, &mOutput);
    }
    void TearDown() override {
        Host_SetDebugOutputSink(nullptr, nullptr);
        MemManager_ResetStackForTests();
        // Destroying a manager sets this to 1. A manager local to a test body is already gone when
        // TearDown runs, so the reset here lets the next test start from 0.
        gHeapManagerDestroyed = 0;
    }

    // Bytes left for blocks once the descriptors are taken off the region, at 32 bytes each: 4096
    // descriptors cost 131072 bytes.
    static uint64_t Allocatable(size_t region, uint32_t descriptors) {
        return region - uint64_t(descriptors) * 32;
    }

    std::string mOutput;
};

TEST_F(CPCHeapManagerTest, ConstructionFormatsFourHeapsAndLeavesObjectCurrent) {
    CPCHeapManager manager;
    ASSERT_NE(manager.GetHeap(kHeapIndexObject), nullptr);
    EXPECT_EQ(MemManager_GetCurrentHeap(), manager.GetHeap(kHeapIndexObject));
    EXPECT_EQ(gHeapManagerDestroyed, 0);

    // Resource, Lua and STL heaps start with their full allocatable size. The object heap also
    // pays for the table of four MemHeap records, rounded up to its 16-byte alignment by adding 15
    // and masking off the low four bits.
    struct Expect {
        int index;
        uint64_t allocatable;
        uint16_t alignment;
    } expects[] = {
        {kHeapIndexResource, Allocatable(kResourceHeapSize, 4096), 16},
        {kHeapIndexLua, Allocatable(kLuaHeapSize, 2048), 1024},
        {kHeapIndexObject, Allocatable(kObjectHeapSize, 8192) - ((4 * sizeof(MemHeap) + 15) & ~size_t(15)),
         16},
        {kHeapIndexStl, Allocatable(kStlHeapSize, 8192), 16},
    };
    for (const Expect& e : expects) {
        MemHeap* heap = manager.GetHeap(e.index);
        MemHeapStats s;
        MemManager_GetStats(heap, &s);
        EXPECT_EQ(s.freeTotal, e.allocatable) << e.index;
        EXPECT_EQ(heap->alignment, e.alignment) << e.index;
        EXPECT_EQ(heap->allocMode, uint32_t(kMemAllocHigh)) << e.index;
    }
    // The table of heaps is the OBJECT heap's one allocation.
    MemHeapStats object;
    MemManager_GetStats(manager.GetHeap(kHeapIndexObject), &object);
    EXPECT_EQ(object.allocatedBlocks, 1u);
    // Blocks are taken from the high end, so the table sits directly above the one free block: its
    // address equals the free block's start plus the free size.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(manager.GetHeap(0)),
              manager.GetHeap(kHeapIndexObject)->freeHead->address + object.freeTotal);
}

TEST_F(CPCHeapManagerTest, HeapTypesMapOntoHeaps) {
    CPCHeapManager* manager = CPCHeapManager::GetInstance();
    // Indexed by heap type: 0, 1 and 4 select the resource heap, 2, 3, 5 and 7 the object heap,
    // and 6 the Lua heap. No type selects the STL heap, which is reached through
    // HeapManager_StlHeap instead.
    const int expected[] = {kHeapIndexResource, kHeapIndexResource, kHeapIndexObject, kHeapIndexObject,
                            kHeapIndexResource, kHeapIndexObject,   kHeapIndexLua,    kHeapIndexObject};
    for (HeapType type = 0; type < 8; ++type) {
        ASSERT_EQ(manager->PushHeap(type), 1) << type;
        EXPECT_EQ(MemManager_GetCurrentHeap(), manager->GetHeap(expected[type])) << type;
        EXPECT_EQ(HeapManager_HeapOfType(type), manager->GetHeap(expected[type])) << type;
        manager->PopHeap();
    }
    EXPECT_EQ(MemManager_GetStackDepth(), 0);

    // Above 7: nothing happens.
    manager->PushHeap(kHeapResource);
    EXPECT_EQ(manager->PushHeap(8), 0);
    EXPECT_EQ(MemManager_GetStackDepth(), 1);
    EXPECT_EQ(MemManager_GetCurrentHeap(), manager->GetHeap(kHeapIndexResource));
    EXPECT_EQ(HeapManager_HeapOfType(8), nullptr);
    manager->PopHeap();
}

// Type 7 is valid for PushHeap, where it selects the object heap, but ResetHeap refuses it. The
// extra block allocated here would vanish from the count if the reset went through.
TEST_F(CPCHeapManagerTest, ResetHeapOfTypeSevenOrAboveDoesNothing) {
    CPCHeapManager manager;
    void* p = nullptr;
    ASSERT_EQ(MemManager_AllocFromHeap(16, manager.GetHeap(kHeapIndexObject), &p), 1);
    MemHeapStats before, after;
    MemManager_GetStats(manager.GetHeap(kHeapIndexObject), &before);
    EXPECT_EQ(manager.ResetHeap(7), 0);
    EXPECT_EQ(manager.ResetHeap(8), 0);
    MemManager_GetStats(manager.GetHeap(kHeapIndexObject), &after);
    EXPECT_EQ(after.allocatedBlocks, before.allocatedBlocks);
}

TEST_F(CPCHeapManagerTest, ResetResourceHeapDropsBlocksAndAlignsTo32) {
    CPCHeapManager manager;
    MemHeap* resource = manager.GetHeap(kHeapIndexResource);
    void* p = nullptr;
    ASSERT_EQ(MemManager_AllocFromHeap(10, resource, &p), 1);
    MemHeapStats s;
    MemManager_GetStats(resource, &s);
    // A 10-byte request takes 16 bytes at the initial alignment. After the reset the same request
    // takes 32, which shows that the new alignment is really applied to blocks.
    EXPECT_EQ(s.freeTotal, Allocatable(kResourceHeapSize, 4096) - 16);

    ASSERT_EQ(manager.ResetHeap(kHeapResource), 1);
    MemManager_GetStats(resource, &s);
    EXPECT_EQ(s.allocatedBlocks, 0u);
    EXPECT_EQ(resource->alignment, 32);
    ASSERT_EQ(MemManager_AllocFromHeap(10, resource, &p), 1);
    MemManager_GetStats(resource, &s);
    EXPECT_EQ(s.freeTotal, Allocatable(kResourceHeapSize, 4096) - 32);
}

TEST_F(CPCHeapManagerTest, ResetObjectHeapKeepsTheHeapTable) {
    CPCHeapManager manager;
    MemHeap* object = manager.GetHeap(kHeapIndexObject);
    // MemManager_Alloc draws from the current heap, so the object heap has to be on top of the
    // stack for both allocations in this test.
    manager.PushHeap(kHeapObject);
    void* p = nullptr;
    ASSERT_EQ(MemManager_Alloc(&p, 1000), 1);
    ASSERT_EQ(manager.ResetHeap(kHeapObject), 1);
    MemHeapStats s;
    MemManager_GetStats(object, &s);
    // The 1000-byte block is gone; the one block left is the heap table, without which GetHeap
    // would point into free memory.
    EXPECT_EQ(s.allocatedBlocks, 1u);
    // A new object lands below the table, never on it.
    uint8_t* fresh = nullptr;
    ASSERT_EQ(MemManager_Alloc(reinterpret_cast<void**>(&fresh), 64), 1);
    EXPECT_LE(fresh + 64, reinterpret_cast<uint8_t*>(manager.GetHeap(0)));
    EXPECT_EQ(manager.GetHeap(kHeapIndexResource)->alignment, 16);
    manager.PopHeap();
}

TEST_F(CPCHeapManagerTest, ResetLuaHeapMovesItsRegionIntoTheCurrentHeap) {
    CPCHeapManager manager;
    MemHeap* resource = manager.GetHeap(kHeapIndexResource);
    MemHeap* lua = manager.GetHeap(kHeapIndexLua);
    // The Lua reset takes its new region from whichever heap is current, so this push decides
    // where the region goes.
    manager.PushHeap(kHeapResource);

    ASSERT_EQ(manager.ResetHeap(kHeapLua), 1);
    MemHeapStats s;
    MemManager_GetStats(resource, &s);
    EXPECT_EQ(s.allocatedBlocks, 1u);
    EXPECT_GE(lua->regionStart, resource->regionStart);
    // The region must start inside the block area of the resource heap, which ends where its
    // descriptors begin.
    EXPECT_LT(lua->regionStart, reinterpret_cast<uint8_t*>(resource->descriptorBase));
    EXPECT_EQ(lua->alignment, 1024);

    // Again: the old region goes back to the RESOURCE heap first.
    ASSERT_EQ(manager.ResetHeap(kHeapLua), 1);
    MemManager_GetStats(resource, &s);
    // Still one block: had the first region not been given back, the count would be 2.
    EXPECT_EQ(s.allocatedBlocks, 1u);
    void* p = nullptr;
    EXPECT_EQ(MemManager_AllocFromHeap(4096, lua, &p), 1);
    manager.PopHeap();
}

TEST_F(CPCHeapManagerTest, DumpStatsWritesOneLinePerHeap) {
    CPCHeapManager manager;
    mOutput.clear();
    manager.DumpStats();
    // No rounding is needed here: MemHeap holds pointers, so its size is a multiple of at least 4
    // and four records fill whole 16-byte units. With a single free fragment, both available
    // figures are the same number.
    const uint64_t objectFree = Allocatable(kObjectHeapSize, 8192) - 4 * sizeof(MemHeap);
    const std::string objectLine = "heap[2 - OBJECT_HEAP   ] available(" + std::to_string(objectFree) + "," +
                                   std::to_string(objectFree) + ") fragments(1) allocations(1)\n";
    EXPECT_NE(mOutput.find(objectLine), std::string::npos) << mOutput;
    EXPECT_NE(mOutput.find("heap[0 - RESOURCE_HEAP ] available("), std::string::npos);
    EXPECT_NE(mOutput.find("heap[1 - LUA_HEAP      ] available("), std::string::npos);
    EXPECT_NE(mOutput.find("heap[3 - STL_HEAP      ] available("), std::string::npos);
}

TEST_F(CPCHeapManagerTest, DestructionClearsHeapsAndLaterFreesSucceed) {
    auto manager = std::make_unique<CPCHeapManager>();
    MemHeap* stl = manager->GetHeap(kHeapIndexStl);
    void* p = nullptr;
    ASSERT_EQ(MemManager_AllocFromHeap(64, stl, &p), 1);
    manager.reset();
    EXPECT_EQ(gHeapManagerDestroyed, 1);
    // Code that outlives the manager may still free blocks, so a free into a cleared heap has to
    // report success. The comparison comes afterwards and so also shows that the late free wrote
    // nothing into the zeroed record.
    EXPECT_EQ(MemManager_FreeFromHeap(p, 64, stl), 1);
    const MemHeap zero{};
    EXPECT_EQ(std::memcmp(stl, &zero, sizeof zero), 0);
}

TEST_F(CPCHeapManagerTest, ContainersDrawFromTheStlHeap) {
    MemHeap* stl = HeapManager_StlHeap();
    ASSERT_NE(stl, nullptr);
    MemHeapStats before, during, after;
    MemManager_GetStats(stl, &before);
    {
        // The test pushes no heap, so the allocator has to find the STL heap by itself. Growing to
        // 1000 elements reallocates several times, and the inner scope destroys the vector before
        // the last statistics are read; equal totals then mean that each outgrown buffer was
        // returned too.
        std::vector<int, StlHeapAllocator<int>> v;
        for (int i = 0; i < 1000; ++i) v.push_back(i);
        MemManager_GetStats(stl, &during);
        EXPECT_GT(during.allocatedBlocks, before.allocatedBlocks);
        const auto* first = reinterpret_cast<const uint8_t*>(v.data());
        EXPECT_GE(first, stl->regionStart);
        EXPECT_EQ(v[999], 999);
    }
    MemManager_GetStats(stl, &after);
    EXPECT_EQ(after.allocatedBlocks, before.allocatedBlocks);
    EXPECT_EQ(after.freeTotal, before.freeTotal);
}

} // namespace cpc_heap_manager_test

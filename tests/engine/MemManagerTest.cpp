#include "engine/CPCHeapManager.h"
#include "engine/Log.h"
#include "engine/MemManager.h"
#include "host/DebugOutput.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A heap over a local, 8-byte aligned buffer, with the debugger output captured.
class MemManagerTest : public testing::Test {
protected:
    void SetUp() override {
        MemManager_ResetStackForTests();
        Host_SetDebugOutputSink([](const char* t, void* u) { *static_cast<std::string*>(u) += t; }, &mOutput);
    }
    void TearDown() override {
        Host_SetDebugOutputSink(nullptr, nullptr);
        MemManager_ResetStackForTests();
    }

    uint8_t* Region(size_t bytes) {
        mStorage.assign(bytes / 8 + 1, 0);
        return reinterpret_cast<uint8_t*>(mStorage.data());
    }

    void Format(size_t bytes, uint32_t descriptors, uint32_t alignment = 1) {
        mStart = Region(bytes);
        ASSERT_EQ(MemManager_InitHeap(&mHeap, mStart, mStart + bytes, descriptors, alignment), 1);
    }

    MemHeapStats Stats() const {
        MemHeapStats s;
        MemManager_GetStats(&mHeap, &s);
        return s;
    }

    uint8_t* Alloc(size_t n) {
        void* p = nullptr;
        EXPECT_EQ(MemManager_Alloc(&p, n), 1);
        return static_cast<uint8_t*>(p);
    }

    std::vector<uint64_t> mStorage;
    uint8_t* mStart = nullptr;
    MemHeap mHeap;
    std::string mOutput;
};

TEST_F(MemManagerTest, FormattingOffersRegionBelowDescriptorsAndBecomesCurrent) {
    Format(1024, 4);
    EXPECT_EQ(MemManager_GetCurrentHeap(), &mHeap);
    EXPECT_EQ(MemManager_GetStackDepth(), 0);
    EXPECT_EQ(mHeap.allocMode, uint32_t(kMemAllocHigh));
    EXPECT_EQ(reinterpret_cast<uint8_t*>(mHeap.descriptorBase), mStart + 896);
    const MemHeapStats s = Stats();
    EXPECT_EQ(s.freeTotal, 896u);
    EXPECT_EQ(s.freeBlocks, 1u);
    EXPECT_EQ(s.allocatedBlocks, 0u);

    // A second heap does not replace the current one.
    MemHeap other;
    std::vector<uint64_t> more(64);
    ASSERT_EQ(MemManager_InitHeap(&other, more.data(), more.data() + 64, 2, 1), 1);
    EXPECT_EQ(MemManager_GetCurrentHeap(), &mHeap);
}

TEST_F(MemManagerTest, DescriptorAreaLargerThanRegionIsRefused) {
    uint8_t* start = Region(256);
    EXPECT_EQ(MemManager_InitHeap(&mHeap, start, start + 256, 9, 1), 0);
    EXPECT_EQ(MemManager_GetCurrentHeap(), nullptr);
}

TEST_F(MemManagerTest, OutOfMemoryLogsAssertsAndLeavesOutUntouched) {
    Format(1024, 4);
    void* p = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(MemManager_Alloc(&p, 900), 0);
    EXPECT_EQ(p, reinterpret_cast<void*>(0x1234));
    EXPECT_NE(mOutput.find("MemManager - Out of Memory!"), std::string::npos);
    EXPECT_NE(
        mOutput.find("Error: out of memory, FILE - ..\\..\\..\\..\\Libraries\\Source\\Utility\\MemManager, "
                     "LINE - 827"),
        std::string::npos);
    EXPECT_EQ(Stats().freeTotal, 896u);

    // The whole space can be had.
    EXPECT_EQ(Alloc(896), mStart);
    EXPECT_EQ(Stats().freeBlocks, 0u);
}

TEST_F(MemManagerTest, AllocFromHeapFailsWithoutLogLineButAsserts) {
    Format(1024, 4);
    MemManager_ResetStackForTests();
    void* p = nullptr;
    EXPECT_EQ(MemManager_AllocFromHeap(900, &mHeap, &p), 0);
    EXPECT_EQ(mOutput.find("Out of Memory"), std::string::npos);
    EXPECT_NE(mOutput.find("LINE - 957"), std::string::npos);
    EXPECT_EQ(MemManager_AllocFromHeap(16, &mHeap, &p), 1);
    EXPECT_EQ(MemManager_GetCurrentHeap(), nullptr);
    EXPECT_EQ(MemManager_FreeFromHeap(p, 0, &mHeap), 1);
}

TEST_F(MemManagerTest, HighModeCarvesFromTheTopLowModeFromTheBottom) {
    Format(1024, 8);
    uint8_t* top = mStart + 1024 - 8 * 32;
    EXPECT_EQ(Alloc(16), top - 16);
    EXPECT_EQ(Alloc(16), top - 32);
    mHeap.allocMode = kMemAllocLow;
    EXPECT_EQ(Alloc(16), mStart);
    EXPECT_EQ(Alloc(16), mStart + 16);
    mHeap.allocMode = 3;
    void* p = nullptr;
    EXPECT_EQ(MemManager_Alloc(&p, 16), 0); // no other mode finds a block
}

TEST_F(MemManagerTest, SizesRoundUpToTheAlignment) {
    Format(1024, 4, 16);
    uint8_t* p = Alloc(10);
    EXPECT_EQ(Stats().freeTotal, 1024u - 128u - 16u);
    EXPECT_EQ(MemManager_Free(p, 0), 1);
    EXPECT_EQ(Stats().freeTotal, 896u);
    EXPECT_EQ(Stats().freeBlocks, 1u);
}

TEST_F(MemManagerTest, SizeZeroAllocStoresNullAndSucceeds) {
    Format(1024, 4);
    void* p = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(MemManager_Alloc(&p, 0), 1);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(Stats().allocatedBlocks, 0u);
}

TEST_F(MemManagerTest, FreeingTheMiddleSplitsTheBlockAndEverythingMergesBack) {
    Format(4096, 16);
    uint8_t* b = Alloc(48);
    ASSERT_EQ(MemManager_Free(b + 16, 16), 1);
    MemHeapStats s = Stats();
    EXPECT_EQ(s.allocatedBlocks, 2u);
    EXPECT_EQ(s.freeBlocks, 2u); // the range below the block and the freed middle
    EXPECT_EQ(MemManager_Free(b, 16), 1);
    EXPECT_EQ(MemManager_Free(b + 32, 16), 1);
    s = Stats();
    EXPECT_EQ(s.allocatedBlocks, 0u);
    EXPECT_EQ(s.freeBlocks, 1u);
    EXPECT_EQ(s.freeTotal, 4096u - 16 * 32);
}

TEST_F(MemManagerTest, PartialFreesAtEitherEndShrinkTheBlock) {
    Format(4096, 16);
    uint8_t* b = Alloc(64);
    EXPECT_EQ(MemManager_Free(b, 16), 1);      // first bytes
    EXPECT_EQ(MemManager_Free(b + 48, 16), 1); // last bytes
    EXPECT_EQ(Stats().allocatedBlocks, 1u);
    EXPECT_EQ(MemManager_Free(b + 16, 0), 1); // the block now begins there
    EXPECT_EQ(Stats().freeBlocks, 1u);
}

TEST_F(MemManagerTest, FreeOfUnknownAddressOrOutsideRangeChangesNothing) {
    Format(4096, 16);
    uint8_t* b = Alloc(32);
    const MemHeapStats before = Stats();
    int local = 0;
    EXPECT_EQ(MemManager_Free(&local, 0), 0);
    EXPECT_EQ(MemManager_Free(b + 1, 0), 0);   // not the start of a block
    EXPECT_EQ(MemManager_Free(b + 16, 32), 0); // runs past the block
    const MemHeapStats after = Stats();
    EXPECT_EQ(after.freeTotal, before.freeTotal);
    EXPECT_EQ(after.allocatedBlocks, before.allocatedBlocks);
}

TEST_F(MemManagerTest, FreeingThreeAdjacentBlocksInOrder132LeavesOneFreeBlock) {
    Format(1024, 8);
    const uint64_t space = 1024 - 8 * 32;
    uint8_t* a = Alloc(256);
    uint8_t* b = Alloc(256);
    uint8_t* c = Alloc(space - 512);
    EXPECT_EQ(Stats().freeBlocks, 0u);
    // Blocks 1, 2, 3 in address order.
    uint8_t* blocks[3] = {c, b, a};
    EXPECT_EQ(MemManager_Free(blocks[0], 0), 1);
    EXPECT_EQ(MemManager_Free(blocks[2], 0), 1);
    EXPECT_EQ(Stats().freeBlocks, 2u);
    EXPECT_EQ(MemManager_Free(blocks[1], 0), 1);
    const MemHeapStats s = Stats();
    EXPECT_EQ(s.freeBlocks, 1u);
    EXPECT_EQ(s.largestFree, space);
    EXPECT_EQ(mHeap.freeHead->address, mStart);
}

TEST_F(MemManagerTest, EmptyDescriptorPool) {
    // One descriptor: it describes the free space, none is left for an allocated block.
    Format(1024, 1);
    void* p = nullptr;
    EXPECT_EQ(MemManager_Alloc(&p, 16), 0);
    EXPECT_NE(mOutput.find("MemManager - GetChunk FAILED!"), std::string::npos);
    EXPECT_EQ(Stats().freeTotal, 1024u - 32u); // nothing was carved
    // Taking the whole space frees the free block's descriptor for the allocation.
    EXPECT_EQ(MemManager_Alloc(&p, 1024 - 32), 1);
    EXPECT_EQ(p, mStart);

    // Splitting needs a second descriptor: refused, nothing changes.
    EXPECT_EQ(MemManager_Free(mStart + 16, 16), 0);
    EXPECT_EQ(Stats().allocatedBlocks, 1u);
    EXPECT_EQ(MemManager_Free(mStart, 0), 1);
    EXPECT_EQ(Stats().freeTotal, 1024u - 32u);
}

TEST_F(MemManagerTest, MergeBoundaryKeepsNeighboursApartAcrossWindows) {
    Format(4096, 16);
    mHeap.allocMode = kMemAllocLow;
    // Align the test to a 64-byte window of absolute addresses.
    const uintptr_t skip = (64 - reinterpret_cast<uintptr_t>(mStart) % 64) % 64;
    if (skip) Alloc(skip);
    uint8_t* a = Alloc(32);
    uint8_t* b = Alloc(32);
    uint8_t* c = Alloc(32);
    Alloc(32); // keeps c apart from the free space above
    ASSERT_EQ(reinterpret_cast<uintptr_t>(a) % 64, 0u);
    mHeap.mergeBoundary = 64;
    const uint32_t before = Stats().freeBlocks;
    EXPECT_EQ(MemManager_Free(b, 0), 1);
    EXPECT_EQ(MemManager_Free(c, 0), 1); // c begins the next window: stays apart from b
    EXPECT_EQ(Stats().freeBlocks, before + 2);
    EXPECT_EQ(MemManager_Free(a, 0), 1); // a and b share a window
    EXPECT_EQ(Stats().freeBlocks, before + 2);
}

TEST_F(MemManagerTest, FreePtr) {
    Format(1024, 4);
    EXPECT_EQ(MemManager_FreePtr(nullptr), 0);
    void* p = nullptr;
    EXPECT_EQ(MemManager_FreePtr(&p), 1);
    p = Alloc(16);
    EXPECT_EQ(MemManager_FreePtr(&p), 1);
    EXPECT_EQ(p, nullptr);
    int local = 0;
    p = &local;
    EXPECT_EQ(MemManager_FreePtr(&p), 0);
    EXPECT_EQ(p, &local);
}

TEST_F(MemManagerTest, HeapStackHoldsTwentyAndPopsBackInOrder) {
    Format(1024, 4);
    MemHeap others[kHeapStackSize + 1] = {};
    for (int i = 0; i < kHeapStackSize; ++i) ASSERT_EQ(MemManager_PushHeap(&others[i]), 1);
    EXPECT_EQ(MemManager_PushHeap(&others[kHeapStackSize]), 0);
    EXPECT_EQ(MemManager_GetCurrentHeap(), &others[kHeapStackSize - 1]);
    for (int i = kHeapStackSize - 1; i >= 0; --i) {
        EXPECT_EQ(MemManager_GetCurrentHeap(), &others[i]);
        MemManager_PopHeap();
    }
    EXPECT_EQ(MemManager_GetCurrentHeap(), &mHeap);
    MemManager_PopHeap(); // at depth 0 nothing happens
    EXPECT_EQ(MemManager_GetCurrentHeap(), &mHeap);
    EXPECT_EQ(MemManager_GetStackDepth(), 0);
}

TEST_F(MemManagerTest, ClearHeapDescribesNothing) {
    Format(1024, 4);
    EXPECT_EQ(MemManager_ClearHeap(&mHeap), 1);
    EXPECT_EQ(mHeap.regionStart, nullptr);
    EXPECT_EQ(mHeap.freeHead, nullptr);
    void* p = nullptr;
    EXPECT_EQ(MemManager_Alloc(&p, 16), 0);
}

TEST_F(MemManagerTest, FreeFromHeapAfterManagerDestructionSucceedsAndTouchesNothing) {
    Format(1024, 4);
    uint8_t* p = Alloc(64);
    const MemHeapStats before = Stats();
    gHeapManagerDestroyed = 1;
    EXPECT_EQ(MemManager_FreeFromHeap(p, 0, &mHeap), 1);
    gHeapManagerDestroyed = 0;
    EXPECT_EQ(Stats().allocatedBlocks, before.allocatedBlocks);
    EXPECT_EQ(MemManager_FreeFromHeap(p, 0, &mHeap), 1);
    EXPECT_EQ(Stats().allocatedBlocks, 0u);
}

// The heap check of the sanitizer build: a freed block stays poisoned and out of reuse, so a
// write through a stale pointer is reported rather than landing on the block's next owner; a heap
// whose only room is in its quarantine takes it back and still serves.
TEST_F(MemManagerTest, CheckedHeapReportsAStaleWriteAndServesFromItsQuarantineWhenFull) {
    if (!MemManager_SetHeapCheckForTests(true)) GTEST_SKIP() << "this build cannot check its heaps";
    struct Restored {
        MemHeap* heap;
        ~Restored() {
            MemManager_SetHeapCheckForTests(false);
            MemManager_ClearHeap(heap); // unpoisons the region for the buffer's owner
        }
    } restored{&mHeap};
    Format(4096, 16, 16);
    ASSERT_TRUE(MemManager_QuarantineHeap(&mHeap));
    MemManager_SetHeapCheckForTests(false); // only this heap is checked

    uint8_t* stale = Alloc(16);
    ASSERT_EQ(MemManager_Free(stale, 0), 1);
    uint8_t* next = Alloc(16);
    EXPECT_NE(next, stale);
    EXPECT_DEATH(*reinterpret_cast<volatile uint32_t*>(stale) = 0, "use-after-poison");
    ASSERT_EQ(MemManager_Free(next, 0), 1);

    // All the free space taken, the two freed blocks quarantined: a request finds room only there.
    const MemHeapStats before = Stats();
    ASSERT_EQ(before.freeBlocks, 1u);
    uint8_t* rest = Alloc(before.largestFree - 32);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(Stats().freeTotal, 0u);
    uint8_t* again = Alloc(16);
    EXPECT_TRUE(again == stale || again == next);
    EXPECT_EQ(mOutput, "");
}

TEST_F(MemManagerTest, ObjectHeapNewIsZeroFilledAndKeepsTheCurrentHeap) {
    Format(1024, 4);
    MemHeap* object = CPCHeapManager::GetInstance()->GetHeap(kHeapIndexObject);
    ASSERT_NE(object, nullptr);
    const int depth = MemManager_GetStackDepth();

    auto* dirty = static_cast<uint8_t*>(ObjectHeap_New(100));
    ASSERT_NE(dirty, nullptr);
    std::memset(dirty, 0xAB, 100);
    ObjectHeap_Delete(dirty);
    auto* p = static_cast<uint8_t*>(ObjectHeap_New(100));
    ASSERT_EQ(p, dirty); // the same block again
    for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0) << i;
    EXPECT_GE(p, object->regionStart);
    EXPECT_LT(p, reinterpret_cast<uint8_t*>(object->descriptorBase));
    EXPECT_EQ(MemManager_GetCurrentHeap(), &mHeap);
    EXPECT_EQ(MemManager_GetStackDepth(), depth);
    EXPECT_EQ(Stats().allocatedBlocks, 0u);
    ObjectHeap_Delete(p);
}

TEST_F(MemManagerTest, ObjectHeapCallsOnAFullStackDoNotPopACallersHeap) {
    Format(1024, 4);
    CPCHeapManager::GetInstance();
    MemHeap others[kHeapStackSize] = {};
    for (MemHeap& h : others) ASSERT_EQ(MemManager_PushHeap(&h), 1);
    void* p = ObjectHeap_New(16); // the push is refused; the block comes from the current heap
    EXPECT_EQ(MemManager_GetCurrentHeap(), &others[kHeapStackSize - 1]);
    EXPECT_EQ(MemManager_GetStackDepth(), kHeapStackSize);
    EXPECT_EQ(p, nullptr); // that heap was never formatted
}

} // namespace

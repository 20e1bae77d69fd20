#pragma once

#include "engine/MemManager.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// A heap of the test's own, current for the life of the object. At its end the heap stack is put
// back as the object found it, and no slot is left on this heap: the tests of one program share a
// process, and a later test must never draw from freed storage.
class TestHeap {
public:
    // zeroed: the storage starts cleared, else it holds whatever the allocator gave it.
    explicit TestHeap(size_t bytes, uint32_t descriptors = 4096, uint32_t alignment = 16, bool zeroed = true);
    ~TestHeap();
    TestHeap(const TestHeap&) = delete;
    TestHeap& operator=(const TestHeap&) = delete;

    MemHeap* Heap() { return &mHeap; }
    uint8_t* Start() { return reinterpret_cast<uint8_t*>(mStorage.get()); }
    // Whether the heap was set up and made current.
    bool Ready() const { return mReady; }

private:
    MemHeap mHeap{};
    std::unique_ptr<uint64_t[]> mStorage;
    int mDepth = 0;
    MemHeap* mPrevious = nullptr;
    bool mReady = false;
};

#pragma once

#include "engine/MemManager.h"

#include <cstddef>
#include <cstdint>

// Heap types named by callers of PushHeap and ResetHeap.
//   0, 1, 4     RESOURCE heap
//   2, 3, 5, 7  OBJECT heap
//   6           LUA heap
//   above 7     none
using HeapType = uint32_t;
enum : uint32_t {
    kHeapResource = 0,
    kHeapObject = 2,
    kHeapLua = 6,
};

// Indexes of the four heaps in the manager's table.
enum : int {
    kHeapIndexResource = 0,
    kHeapIndexLua = 1,
    kHeapIndexObject = 2,
    kHeapIndexStl = 3,
    kHeapCount = 4,
};

class IHeapManager {
public:
    virtual ~IHeapManager() {}
    virtual int PushHeap(HeapType type) = 0;
    virtual int ResetHeap(HeapType type) = 0;
    virtual void PopHeap() = 0;
    virtual void DumpStats() {}
};

// The program's heap manager: reserves the four heap regions once, formats them and maps heap
// types onto pushes of those heaps. A process-wide singleton.
class CPCHeapManager : public IHeapManager {
public:
    static CPCHeapManager* GetInstance();

    CPCHeapManager();
    ~CPCHeapManager() override;

    int PushHeap(HeapType type) override;
    int ResetHeap(HeapType type) override;
    void PopHeap() override;
    void DumpStats() override;

    // The heap of a table index (0 to 3), or null when the table does not exist.
    MemHeap* GetHeap(int index);

private:
    MemHeap* mHeaps = nullptr; // table of four heaps, drawn from the OBJECT heap
};

// Region sizes, descriptor counts and alignments of the four heaps.
constexpr size_t kResourceHeapSize = 512u << 20;
constexpr size_t kLuaHeapSize = 4u << 20;
constexpr size_t kObjectHeapSize = 128u << 20;
constexpr size_t kStlHeapSize = 64u << 20;

// The heap of a heap type (null for types above 7), without pushing it.
MemHeap* HeapManager_HeapOfType(HeapType type);
// The STL heap of the manager, constructing the manager when needed.
MemHeap* HeapManager_StlHeap();

// The standard containers' allocator: draws directly from the STL heap. A failed allocation
// yields a null pointer.
template <class T> struct StlHeapAllocator {
    using value_type = T;
    StlHeapAllocator() noexcept = default;
    template <class U> StlHeapAllocator(const StlHeapAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        void* p = nullptr;
        if (!MemManager_AllocFromHeap(n * sizeof(T), HeapManager_StlHeap(), &p)) return nullptr;
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n) noexcept {
        if (!p) return;
        MemManager_FreeFromHeap(p, n * sizeof(T), HeapManager_StlHeap());
    }
    template <class U> bool operator==(const StlHeapAllocator<U>&) const noexcept { return true; }
    template <class U> bool operator!=(const StlHeapAllocator<U>&) const noexcept { return false; }
};

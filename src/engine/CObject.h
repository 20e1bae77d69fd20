#pragma once

#include <cstddef>

// Base of the engine's heap-allocated classes. The first three virtual operations are fixed: the
// (deleting) destructor, GetClassName and GetClassId. Objects created with new come from the
// OBJECT heap, zero-filled, and their deleting destructors free them there; an allocation that
// fails yields a null pointer (no exception is thrown and no constructor runs).
class CObject {
public:
    virtual ~CObject() = default;
    virtual const char* GetClassName() const = 0;
    virtual int GetClassId() const = 0;

    static void* operator new(std::size_t size) noexcept;
    static void* operator new[](std::size_t size) noexcept;
    static void operator delete(void* ptr) noexcept;
    static void operator delete[](void* ptr) noexcept;
    // Construction in storage the caller owns (embedded records, test buffers).
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}
};

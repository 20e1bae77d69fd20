#pragma once

#include <cstddef>

// The roots of the pinball object family. Every pinball object (playfield objects, balls, lamps,
// the table's lighting data) is a CPBObject; the table classes derive from CPBObjectNV. Both are
// allocated zero-filled on the OBJECT heap: a field that no constructor sets starts at 0. An
// allocation that fails yields a null pointer (no constructor runs, nothing is thrown).

class CPBObject {
public:
    CPBObject() = default;
    CPBObject(const CPBObject&) = default;
    CPBObject& operator=(const CPBObject&) = default;
    // The deleting destructor returns the block to the OBJECT heap.
    virtual ~CPBObject();
    virtual const char* GetClassName() const = 0;
    virtual int GetObjectType() const = 0;

    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* ptr) noexcept;
    // Construction in storage the caller owns (test buffers, embedded records).
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}
};

// The abstract base of the table classes: the class name and the object type, then the
// (deleting) destructor.
class CPBObjectNV {
public:
    CPBObjectNV() = default;
    CPBObjectNV(const CPBObjectNV&) = delete;
    CPBObjectNV& operator=(const CPBObjectNV&) = delete;
    virtual const char* GetClassName() const = 0;
    virtual int GetObjectType() const = 0;
    virtual ~CPBObjectNV();

    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* ptr) noexcept;
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}
};

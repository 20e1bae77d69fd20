/*
 * Sends creation and deletion of both object roots to the OBJECT heap, and stops a null pointer
 * before it reaches the heap's delete function.
 */
#include "table/CPBObject.h"

#include "engine/MemManager.h"

CPBObject::~CPBObject() = default;

void* CPBObject::operator new(std::size_t size) noexcept {
    return ObjectHeap_New(size);
}

void CPBObject::operator delete(void* ptr) noexcept {
    if (ptr) ObjectHeap_Delete(ptr);
}

CPBObjectNV::~CPBObjectNV() = default;

void* CPBObjectNV::operator new(std::size_t size) noexcept {
    return ObjectHeap_New(size);
}

void CPBObjectNV::operator delete(void* ptr) noexcept {
    if (ptr) ObjectHeap_Delete(ptr);
}

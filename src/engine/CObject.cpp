/*
 * Sends single and array new and delete to one object heap, so blocks return where they came from;
 * deleting null does nothing.
 */
#include "engine/CObject.h"

#include "engine/MemManager.h"

void* CObject::operator new(std::size_t size) noexcept {
    return ObjectHeap_New(size);
}

void* CObject::operator new[](std::size_t size) noexcept {
    return ObjectHeap_New(size);
}

void CObject::operator delete(void* ptr) noexcept {
    if (ptr != nullptr) ObjectHeap_Delete(ptr);
}

void CObject::operator delete[](void* ptr) noexcept {
    if (ptr != nullptr) ObjectHeap_Delete(ptr);
}

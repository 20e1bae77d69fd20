/*
 * Finds named objects and their instances directly in the bytes of a Dil resource. A lookup goes
 * from the header fields to the offset table, then to a record and its instance floats, with
 * bounds checked against size along the way. The search by name reuses the per-object reader.
 */
#include "table/PBDilData.h"

#include "engine/ResourceArchive.h"
#include "engine/Str.h"

#include <cstring>

namespace pb_dil_data {

// The record of object i: its offset, with the bounds of the object table and the record checked.
bool Record(const uint8_t* d, uint32_t size, uint64_t i, uint64_t* record) {
    if (!d || size < 296) return false;
    const uint64_t objects = ResourceField_Get(d, 288);
    const uint64_t table = ResourceField_Get(d, 292);
    // Dividing the room left, not multiplying the count, avoids overflow: with size 1000 and table
    // 900, at most 25 entries fit.
    if (table > size || objects > (size - table) / 4 || i >= objects) return false;
    *record = ResourceField_Get(d, uint32_t(table + 4 * i));
    return *record <= size && size - *record >= 44;
}

} // namespace pb_dil_data

int PBDil_ObjectCount(const void* dil, uint32_t size) {
    const uint8_t* d = static_cast<const uint8_t*>(dil);
    if (!d || size < 296) return 0;
    const uint64_t objects = ResourceField_Get(d, 288);
    const uint64_t table = ResourceField_Get(d, 292);
    if (table > size || objects > (size - table) / 4) return 0;
    return static_cast<int>(objects);
}

int PBDil_Object(const void* dil, uint32_t size, int index, char* name, int* instances) {
    const uint8_t* d = static_cast<const uint8_t*>(dil);
    uint64_t record = 0;
    if (index < 0 || !pb_dil_data::Record(d, size, uint64_t(index), &record)) return 0;
    const uint64_t count = ResourceField_Get(d, uint32_t(record + 32));
    const uint64_t first = ResourceField_Get(d, uint32_t(record + 40));
    if (first > size || count * kDilInstanceFloats * 4 > size - first) return 0;
    if (name) {
        std::memcpy(name, d + record, kDilNameSize);
        // The stored name may fill all 32 bytes without a terminator, so the caller's buffer needs
        // 33.
        name[kDilNameSize] = 0;
    }
    if (instances) *instances = static_cast<int>(count);
    return 1;
}

const float* PBDil_FindInstance(const void* dil, uint32_t size, const char* name, int instance, int* count) {
    if (count) *count = -1;
    if (!dil || !name) return nullptr;
    const uint8_t* d = static_cast<const uint8_t*>(dil);
    const int objects = PBDil_ObjectCount(dil, size);
    for (int i = 0; i < objects; ++i) {
        char objectName[kDilNameSize + 1];
        int instances = 0;
        // One damaged record ends the search, even if a later object would match; *count stays -1.
        if (!PBDil_Object(dil, size, i, objectName, &instances)) return nullptr;
        if (!StrEqualNoCase(objectName, name)) continue;
        uint64_t record = 0;
        pb_dil_data::Record(d, size, uint64_t(i), &record);
        const uint64_t first = ResourceField_Get(d, uint32_t(record + 40));
        if (count) *count = instances;
        if (instance < 0 || instance >= instances) return nullptr;
        // An instance takes 36 bytes, so instance 2 starts 72 bytes after first. The pointer
        // refers into the resource and is valid only while that memory lives.
        return reinterpret_cast<const float*>(d + first + uint64_t(instance) * kDilInstanceFloats * 4);
    }
    return nullptr;
}

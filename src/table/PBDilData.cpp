#include "table/PBDilData.h"

#include "engine/ResourceArchive.h"
#include "engine/Str.h"

#include <cstring>

const float* PBDil_FindInstance(const void* dil, uint32_t size, const char* name, int instance, int* count) {
    if (count) *count = -1;
    if (!dil || !name || size < 296) return nullptr;
    const uint8_t* d = static_cast<const uint8_t*>(dil);
    const uint64_t objects = ResourceField_Get(d, 288);
    const uint64_t table = ResourceField_Get(d, 292);
    if (table > size || objects > (size - table) / 4) return nullptr;
    for (uint64_t i = 0; i < objects; ++i) {
        const uint64_t record = ResourceField_Get(d, uint32_t(table + 4 * i));
        if (record > size || size - record < 44) return nullptr;
        char objectName[kDilNameSize + 1];
        std::memcpy(objectName, d + record, kDilNameSize);
        objectName[kDilNameSize] = 0;
        if (!StrEqualNoCase(objectName, name)) continue;
        const uint64_t instances = ResourceField_Get(d, uint32_t(record + 32));
        const uint64_t first = ResourceField_Get(d, uint32_t(record + 40));
        const uint64_t bytes = instances * kDilInstanceFloats * 4;
        if (first > size || bytes > size - first) return nullptr;
        if (count) *count = static_cast<int>(instances);
        if (instance < 0 || uint64_t(instance) >= instances) return nullptr;
        return reinterpret_cast<const float*>(d + first + uint64_t(instance) * kDilInstanceFloats * 4);
    }
    return nullptr;
}

/*
 * Keeps one fixed list of name and setter pairs. Registering replaces the whole list, and applying
 * a name runs the matching setters on an object. The functions share gEntries and gCount, which
 * have to change together.
 */
#include "objects/PBCallbackSets.h"

#include "engine/Log.h"

#include <cstring>

namespace pb_callback_sets {

PBCallbackSetEntry gEntries[kPBCallbackSetEntries] = {};
int32_t gCount = 0;

bool SameName(const char* a, const char* b) {
    if (!a || !b) return a == b;
    return std::strcmp(a, b) == 0;
}

} // namespace pb_callback_sets

int PBCallbackSet_Register(const PBCallbackSetEntry* entries, int count) {
    using namespace pb_callback_sets;
    // Runs before the new entries are read, so they must not lie in the registry itself.
    PBCallbackSet_Reset();
    if (count < 0 || (count > 0 && !entries)) return 0;
    if (count > kPBCallbackSetEntries) {
        DebugLog("Toy callback sets refused: %d sets, the registry holds %d", count, kPBCallbackSetEntries);
        return 0;
    }
    for (int i = 0; i < count; ++i) gEntries[i] = entries[i];
    gCount = count;
    return 1;
}

int PBCallbackSet_Apply(CPBUnique* object, const char* name) {
    using namespace pb_callback_sets;
    // The count is read again after every setter.
    for (int i = 0; i < gCount && i < kPBCallbackSetEntries; ++i) {
        // Copied first, so the name and setter stay as read even if a setter changes the registry.
        const PBCallbackSetEntry entry = gEntries[i];
        if (SameName(entry.name, name) && entry.setter) entry.setter(object);
    }
    return 1;
}

int PBCallbackSet_Count() {
    return pb_callback_sets::gCount;
}

const PBCallbackSetEntry* PBCallbackSet_Entry(int i) {
    if (i < 0 || i >= pb_callback_sets::gCount) return nullptr;
    return &pb_callback_sets::gEntries[i];
}

void PBCallbackSet_Reset() {
    for (PBCallbackSetEntry& entry : pb_callback_sets::gEntries) entry = {};
    pb_callback_sets::gCount = 0;
}

/*
 * Keeps object constructors and contact handlers by slot, next to one set of services, in globals
 * that start empty. Lookups tell a filled slot from an empty one by its constructor. The table
 * lighting fetches its loader from the services at the moment it loads, so the services must be
 * set before the first load that needs them.
 */
#include "table/PBObjectRegistry.h"

#include "table/CPBTableLighting.h"

namespace pb_object_registry {

PBObjectClassEntry gClasses[kPBClassSlots] = {};
PBObjectServices gServices = {};

} // namespace pb_object_registry

void PBObjects_RegisterClass(int slot, PBConstructFn construct, PBContactHandler contactHandler) {
    // A slot out of range is ignored silently; registering a slot twice keeps the later entry.
    if (slot < 0 || slot >= kPBClassSlots) return;
    pb_object_registry::gClasses[slot] = {construct, contactHandler};
}

const PBObjectClassEntry* PBObjects_GetClass(int slot) {
    if (slot < 0 || slot >= kPBClassSlots) return nullptr;
    const PBObjectClassEntry& entry = pb_object_registry::gClasses[slot];
    // A slot given only a contact handler still counts as unregistered.
    return entry.construct ? &entry : nullptr;
}

void PBObjects_SetServices(const PBObjectServices& services) {
    pb_object_registry::gServices = services;
}

const PBObjectServices& PBObjects_GetServices() {
    return pb_object_registry::gServices;
}

void PBObjects_ClearRegistry() {
    for (PBObjectClassEntry& entry : pb_object_registry::gClasses) entry = {};
    pb_object_registry::gServices = {};
}

// ---------------------------------------------------------------------------------------------
// CPBTableLighting
// ---------------------------------------------------------------------------------------------

CPBTableLighting::CPBTableLighting() : records(), uniqueRecords(), uniqueStates(), recordCount(0), dil(nullptr) {}

int CPBTableLighting::Load(CSettingsFile* file, int* status) {
    const PBObjectServices& services = PBObjects_GetServices();
    // With no loader installed the load reports success and leaves *status untouched.
    if (!services.loadLighting) return 1;
    return services.loadLighting(this, file, status);
}

int32_t CPBTableLighting::GetUniqueLight(int index) const {
    if (index < 0 || index >= kPBLightRecords) return 0;
    return uniqueStates[index];
}

void CPBTableLighting::ResetLoadedRecords() {
    // The count is capped so that a larger recordCount cannot run the loop past the array.
    const int count = recordCount < kPBLightRecords ? recordCount : kPBLightRecords;
    for (int i = 0; i < count; ++i) {
        PBLightRecord& r = records[i];
        if (r.handle != -1 || r.secondHandle != -1) {
            r.handle = -1;
            r.secondHandle = -1;
        }
    }
}

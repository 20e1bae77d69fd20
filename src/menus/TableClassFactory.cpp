/*
 * Finds, for a table id, the functions that create its table, say whether it is ready and list its
 * needs. The classes register by name into a fixed array, and a lookup goes from the id to the
 * catalogue's class name and from there to the entry, or to the fallback's entry when that class
 * is not registered. Creating, readiness and needs share this one lookup, so they speak of the
 * same class. RegisterTableClasses has to run before ids resolve.
 */
#include "menus/TableClassFactory.h"

#include "engine/Log.h"
#include "menus/TableCatalogue.h"
#include "table/CPBTable.h"
#include "table/CPBTableWPC.h"
#include "tables/TableClasses.h"

#include <cstring>

namespace table_class_factory {

// create is never null in a registered entry; ready and needs may be, and their callers test for
// it.
struct Entry {
    char name[64];
    TableCreateFn create;
    TableReadyFn ready;
    TableNeedsFn needs;
};

// Enough for every class of the catalogue and the fallback.
constexpr int kMaxClasses = 128;
Entry gEntries[kMaxClasses];
int gEntryCount = 0;

const Entry* FindByName(const char* name) {
    if (!name) return nullptr;
    for (int i = 0; i < gEntryCount; ++i)
        if (std::strcmp(gEntries[i].name, name) == 0) return &gEntries[i];
    return nullptr;
}

// The entry the factory uses for the id: the class of its own, else the fallback.
const Entry* EntryFor(int tableId) {
    const char* name = GetTableClassName(tableId);
    // An id the catalogue gives no class name gets no entry at all, not even the fallback.
    if (!name) return nullptr;
    if (const Entry* own = FindByName(name)) return own;
    return FindByName(kFallbackTableClass);
}

} // namespace table_class_factory

int TableFactory_RegisterClass(const char* className, TableCreateFn create, TableReadyFn ready,
                               TableNeedsFn needs) {
    using namespace table_class_factory;
    // A name of 63 characters still fits with its terminator; a longer one is refused, which keeps
    // the strcpy below within the array.
    if (!className || !create || std::strlen(className) >= sizeof gEntries[0].name) return 0;
    // A name registered again has its functions replaced in place and takes no new slot, so this
    // works even when the array is full.
    Entry* entry = const_cast<Entry*>(FindByName(className));
    if (!entry) {
        if (gEntryCount >= kMaxClasses) return 0;
        entry = &gEntries[gEntryCount++];
        std::strcpy(entry->name, className);
    }
    entry->create = create;
    entry->ready = ready;
    entry->needs = needs;
    return 1;
}

void TableFactory_ClearClasses() {
    table_class_factory::gEntryCount = 0;
}

int TableFactory_FindClass(int tableId, const char** className) {
    // The catalogue's own name for the id, null if it has none, even when the answer is 1 only
    // through the fallback.
    if (className) *className = GetTableClassName(tableId);
    return table_class_factory::EntryFor(tableId) ? 1 : 0;
}

int TableFactory_ClassReady(int tableId, char* reason, int reasonSize) {
    const table_class_factory::Entry* entry = table_class_factory::EntryFor(tableId);
    // Without an entry the answer is 0 and reason is left untouched; a class without a ready
    // function counts as ready.
    if (!entry) return 0;
    return entry->ready ? entry->ready(tableId, reason, reasonSize) : 1;
}

int TableFactory_ClassNeeds(int tableId, TableNeed* list, int count, int max) {
    const table_class_factory::Entry* entry = table_class_factory::EntryFor(tableId);
    // A class that lists no needs hands back count unchanged, so the caller's list stays as it
    // was.
    return entry && entry->needs ? entry->needs(tableId, list, count, max) : count;
}

CPBTable* TableFactory_Create(int tableId) {
    const table_class_factory::Entry* entry = table_class_factory::EntryFor(tableId);
    if (!entry) {
        DebugLog("Table %d: no table class %s is built", tableId,
                 GetTableClassName(tableId) ? GetTableClassName(tableId) : "(none)");
        return nullptr;
    }
    CPBTable* table = entry->create(tableId);
    if (!table) {
        DebugLog("Table %d: the %s object cannot be allocated", tableId, entry->name);
        return nullptr;
    }
    // Set here for every class, once its create function has returned.
    table->mTableId = tableId;
    return table;
}

void RegisterTableClasses() {
    // The data-driven WPC table is the fallback class; the table modules' classes come from
    // their one list.
    TableFactory_RegisterClass(kFallbackTableClass, CPBTableWPC_Create, CPBTableWPC_Ready);
    for (int i = 0; i < TableClasses_Count(); ++i) {
        const TableClassEntry* e = TableClasses_Entry(i);
        TableFactory_RegisterClass(e->className, e->create, e->ready, e->needs);
    }
}

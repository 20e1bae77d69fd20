/*
 * Builds the list of what a table needs from its package and puts the entries into words and ids.
 * TableNeeds_AddRoms and TableNeeds_AddObjects append through TableNeeds_Add to an array the
 * caller owns; each takes the count so far and returns the new one, so several calls can build one
 * list. The text functions write into the caller's buffer and do nothing when it is null or its
 * size is not positive.
 */
#include "table/TableNeeds.h"

#include "boards/AlvinG.h"
#include "boards/EmuTableSetup.h"
#include "engine/Str.h"
#include "table/TableRoms.h"

#include <cstring>

const char* TableNeed_What(TableNeedKind kind) {
    switch (kind) {
    case TableNeedKind::Definition:
        return "table definition";
    case TableNeedKind::CpuRom:
        return "CPU ROM image";
    case TableNeedKind::Cpu2Rom:
        return "second CPU ROM image";
    case TableNeedKind::DmdRom:
        return "display ROM image";
    case TableNeedKind::SoundTable:
        return "sound table";
    case TableNeedKind::AttractState:
        return "attract-mode state";
    case TableNeedKind::NvramDefaults:
        return "NVRAM defaults";
    case TableNeedKind::DisplayPicture:
        return "display picture";
    case TableNeedKind::ReferencePicture:
        return "reference picture";
    case TableNeedKind::DisplayPage:
        return "display page";
    case TableNeedKind::Object:
        return "object";
    case TableNeedKind::Other:
        break;
    }
    return "resource";
}

void TableNeed_Describe(const TableNeed& need, char* out, int size) {
    if (!out || size <= 0) return;
    const char* what = TableNeed_What(need.kind);
    // The order of the tests decides. A run gives its number ("3 display pictures"), a name of one
    // or two characters stands bare, a longer one goes in quotes (object "Trap_Teleport"), and the
    // piece number is used only when there is no name.
    if (need.count > 1)
        StrPrintf(out, size, "%d %ss", int(need.count), what);
    else if (need.name && std::strlen(need.name) <= 2)
        StrPrintf(out, size, "%s %s", what, need.name);
    else if (need.name)
        StrPrintf(out, size, "%s \"%s\"", what, need.name);
    else if (need.piece >= 0)
        StrPrintf(out, size, "%s piece %d", what, int(need.piece));
    else
        StrPrintf(out, size, "%s", what);
}

void TableNeed_FormatId(RSID rsid, char* out, int size) {
    if (!out || size <= 0) return;
    // The upper 16 bits of an id are the package and the lower 16 the item: 0x10BD0000 splits into
    // 4285 and 0.
    const uint32_t package = uint32_t(rsid) >> 16, item = uint32_t(rsid) & 0xFFFFu;
    if (package != 0)
        StrPrintf(out, size, "%d:%d", int(package), int(item));
    else
        StrPrintf(out, size, "%d", int(item));
}

void TableNeed_SayId(RSID rsid, char* out, int size) {
    if (!out || size <= 0) return;
    const uint32_t package = uint32_t(rsid) >> 16, item = uint32_t(rsid) & 0xFFFFu;
    if (package != 0)
        StrPrintf(out, size, "package %d, item %d", int(package), int(item));
    else
        StrPrintf(out, size, "resource %d", int(item));
}

void TableNeed_FormatIds(const TableNeed& need, char* out, int size) {
    if (!out || size <= 0) return;
    char first[24], last[24];
    TableNeed_FormatId(need.rsid, first, int(sizeof first));
    if (need.count <= 1) {
        StrPrintf(out, size, "%s", first);
        return;
    }
    // The last id is the first plus count - 1, so 133 items from 5120:0 end at 5120:132. The sum
    // is made on the whole id, so a run has to stay within the item's 16 bits.
    TableNeed_FormatId(need.rsid + RSID(need.count - 1), last, int(sizeof last));
    StrPrintf(out, size, "%s to %s", first, last);
}

int TableNeeds_Add(TableNeed* list, int count, int max, const TableNeed& need) {
    // A full list drops the need, and the unchanged count is the only sign of it. The entry is
    // copied with its pointers, so the name and note strings must outlive the list.
    if (!list || count < 0 || count >= max) return count;
    list[count] = need;
    return count + 1;
}

int TableNeeds_AddObjects(const TableObjectNeed* objects, int objectCount, TableNeed* list, int count,
                          int max) {
    for (int i = 0; objects && i < objectCount; ++i) {
        // A name the list gives twice is one need.
        bool listed = false;
        // The search covers the whole list, so objects from an earlier call count too, and the
        // note of the first one stays.
        for (int k = 0; k < count && !listed; ++k)
            listed = list[k].kind == TableNeedKind::Object && list[k].name &&
                     std::strcmp(list[k].name, objects[i].name) == 0;
        if (listed) continue;
        TableNeed need;
        need.kind = TableNeedKind::Object;
        need.name = objects[i].name;
        need.note = objects[i].what;
        count = TableNeeds_Add(list, count, max, need);
    }
    return count;
}

int TableNeeds_AddRoms(int tableId, RSID cpu, RSID cpu2, RSID dmd, TableNeed* list, int count, int max) {
    const RSID sources[3] = {cpu, cpu2, dmd};
    static constexpr TableNeedKind kKinds[3] = {TableNeedKind::CpuRom, TableNeedKind::Cpu2Rom,
                                                TableNeedKind::DmdRom};
    PBRomRoute routes[kPBRomRoutesMax];
    const int routeCount = TableRoms_Routes(tableId, routes, kPBRomRoutesMax);
    const int first = count;
    for (int i = 0; i < routeCount; ++i) {
        const PBRomRoute& route = routes[i];
        const RSID rsid = TableRoms_RouteRsid(route, sources[route.source]);
        if (rsid == 0) continue;
        // The size is looked up by the address of the slot the route fills. A required route with
        // size 0 stays in the list, as a need of any size.
        const uint32_t size = EmuSetup_RomSize(tableId, route.target.data);
        // A piece the board of this table does not take (an alphanumeric machine's display pieces).
        if (size == 0 && !route.required) continue;
        TableNeed need;
        need.rsid = rsid;
        need.kind = kKinds[route.source];
        // The display board's pieces that some machines keep in their CPU ROM's package.
        for (const BoardRomSlot& piece : AlvinG_DisplayPieces)
            if (route.target.data == &piece.Data) need.kind = TableNeedKind::DmdRom;
        need.piece = route.item;
        need.size = size;
        // This stays the resource the route reads from, even where the kind was changed to the
        // display's above.
        need.romSource = route.source;
        need.romSourceRsid = sources[route.source];
        count = TableNeeds_Add(list, count, max, need);
    }
    // The table loads each ROM resource it names whether or not a route of its board takes it
    // whole: it does not start without it.
    for (int s = 0; s < 3; ++s) {
        bool listed = sources[s] == 0;
        // Only entries added by this call are searched, by exact id: if the routes gave 4285:1 and
        // 4285:2 but not 4285:0, a CPU resource 4285:0 gets an entry of its own. Entries from this
        // loop count as well, so an id named for two sources is listed once.
        for (int i = first; i < count && !listed; ++i) listed = list[i].rsid == sources[s];
        if (listed) continue;
        TableNeed need;
        need.rsid = sources[s];
        need.kind = kKinds[s];
        need.romSource = int8_t(s);
        need.romSourceRsid = sources[s];
        count = TableNeeds_Add(list, count, max, need);
    }
    return count;
}

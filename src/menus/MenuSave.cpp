#include "menus/MenuSave.h"

#include "menus/TableCatalogue.h"
#include "platform/SaveFiles.h"

static_assert(kSaveRatings + 128 <= kSaveHistorySeen, "the rating bytes come before the history flags");
static_assert(kSaveHistorySeen + 128 <= kSaveLastPlayedTable, "the history flags come before the last table");
static_assert(kSaveMissionSeen < kSaveBlockSize, "the front end's fields lie inside the progress block");

int Save_GetLastPlayedTable() {
    const int id = SaveBlock_Data()[kSaveLastPlayedTable];
    return IsCatalogueId(id) ? id : 0;
}

int Save_SetLastPlayedTable(int tableId) {
    if (!IsCatalogueId(tableId)) return 0;
    SaveBlock_Data()[kSaveLastPlayedTable] = uint8_t(tableId);
    gSaveDirty = 1;
    return 1;
}

int Save_IsHistorySeen(int tableId) {
    if (!IsCatalogueId(tableId)) return 1;
    return SaveBlock_Data()[kSaveHistorySeen + uint32_t(tableId)] != 0;
}

int Save_SetHistorySeen(int tableId) {
    if (!IsCatalogueId(tableId)) return 0;
    SaveBlock_Data()[kSaveHistorySeen + uint32_t(tableId)] = 1;
    gSaveDirty = 1;
    return 1;
}

int Save_IsMissionSeen() {
    return SaveBlock_Data()[kSaveMissionSeen] != 0;
}

void Save_SetMissionSeen() {
    SaveBlock_Data()[kSaveMissionSeen] = 1;
    gSaveDirty = 1;
}

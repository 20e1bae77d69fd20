#include "menus/MenuSave.h"

#include "menus/TableCatalogue.h"
#include "platform/SaveFiles.h"
#include "table/CPBSaveData.h"
#include "table/HighScores.h"

#include <cstring>

int32_t gSavingDisabled = 0;

static_assert(kSaveRatings + 128 <= kSaveHistorySeen, "the rating bytes come before the history flags");
static_assert(kSaveHistorySeen + 128 <= kSaveLastPlayedTable, "the history flags come before the last table");
static_assert(kSaveMissionSeen < kSaveBlockSize, "the front end's fields lie inside the progress block");
static_assert(kSaveTableOptions + 5 * kSaveTables <= kSaveGoals, "the option records come before the goals");
static_assert(kSaveCameraOptions + 5 * kSaveTables <= kSaveSettingsIni, "the camera records end before the settings");

namespace menu_save {

constexpr uint8_t kCameraLocked = 1, kCameraFollowing = 9;

bool IsRecordIndex(int index) {
    return index >= 0 && index < kSaveTables;
}

} // namespace menu_save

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

uint8_t* Save_TableOptions(int tableId) {
    if (!menu_save::IsRecordIndex(tableId)) return nullptr;
    return SaveBlock_Data() + kSaveTableOptions + 5u * uint32_t(tableId);
}

uint32_t Save_GoalMask(int tableId) {
    if (!menu_save::IsRecordIndex(tableId)) return 0;
    const uint8_t* word = SaveBlock_Data() + kSaveGoals + 4u * uint32_t(tableId);
    return uint32_t(word[0]) | uint32_t(word[1]) << 8;
}

void Save_UpdateWizardFlag1(int tableId) {
    uint8_t* options = Save_TableOptions(tableId);
    if (!options) return;
    const uint8_t done = (Save_GoalMask(tableId) & 0x1Fu) == 0x1Fu ? 1 : 0;
    if (options[kTableOptionWizard1] != done) {
        options[kTableOptionWizard1] = done;
        gSaveDirty = 1;
    }
}

int Save_IsCameraLocked() {
    return SaveBlock_Data()[kSaveCameraOptions + 1] == menu_save::kCameraLocked ? 1 : 0;
}

int Save_ToggleCameraLock() {
    uint8_t& mode = SaveBlock_Data()[kSaveCameraOptions + 1];
    mode = mode == menu_save::kCameraLocked ? menu_save::kCameraFollowing : menu_save::kCameraLocked;
    gSaveDirty = 1;
    return Save_IsCameraLocked();
}

PBHighScoreEntry* Save_HighScores(int tableIndex) {
    if (!menu_save::IsRecordIndex(tableIndex)) return nullptr;
    PBHighScoreRecord* records = HighScores_Records();
    return records ? records[tableIndex].entries : nullptr;
}

void Save_BindHighScores() {
    CPBSaveData::Image();
}

int Save_ResetHighScores(int tableIndex) {
    PBHighScoreEntry* saved = Save_HighScores(tableIndex);
    if (!saved) return 0;
    PBHighScoreRecord defaults = {};
    if (!HighScores_ReadTableEntries(tableIndex, &defaults)) return 0;
    for (int i = 0; i < kHighScoreEntries; ++i) {
        saved[i].score = defaults.entries[i].score;
        std::memcpy(saved[i].initials, defaults.entries[i].initials, sizeof saved[i].initials);
    }
    gSaveDirty = 1;
    return 1;
}

int Save_WriteProgress() {
    if (gSavingDisabled) return 0;
    return SaveGame_Write();
}

/*
 * Gives the front end checked access to its bytes in the progress block, which SaveBlock_Data
 * returns as raw memory: an address is a fixed offset plus a table id, so an id is tested before
 * it is added. Setters change the block in memory and raise gSaveDirty; Save_WriteProgress leaves
 * the actual writing to the platform hook. High scores are reached as records through
 * HighScores_Records, which may answer null, and the table sorting word comes from a small file of
 * its own.
 */
#include "menus/MenuSave.h"

#include "menus/MenuPlatform.h"
#include "menus/TableCatalogue.h"
#include "platform/SaveFiles.h"
#include "table/CPBSaveData.h"
#include "table/HighScores.h"

#include "engine/FileIO.h"

#include <bit>
#include <cstdio>
#include <cstring>

int32_t gSavingDisabled = 0;

// 616960 + 128 is 617088, so the ratings end exactly where the history flags begin. An offset
// moved into its neighbour stops the build here instead of letting two fields share bytes.
static_assert(kSaveRatings + 128 <= kSaveHistorySeen, "the rating bytes come before the history flags");
static_assert(kSaveHistorySeen + 128 <= kSaveLastPlayedTable, "the history flags come before the last table");
static_assert(kSaveMissionSeen < kSaveBlockSize, "the front end's fields lie inside the progress block");
static_assert(kSaveTableOptions + 5 * kSaveTables <= kSaveGoals, "the option records come before the goals");
static_assert(kSaveCameraOptions + 5 * kSaveTables <= kSaveSettingsIni, "the camera records end before the settings");

namespace menu_save {

constexpr uint8_t kCameraLocked = 1, kCameraFollowing = 9;
constexpr uint32_t kGoalBits = 0x03FF; // the ten goals

// Looser than IsCatalogueId: ids 118 to 127 have room in the records without being catalogue ids.
bool IsRecordIndex(int index) {
    return index >= 0 && index < kSaveTables;
}

} // namespace menu_save

int Save_GetRating(int tableId) {
    if (!menu_save::IsRecordIndex(tableId)) return 0;
    return SaveBlock_Data()[kSaveRatings + uint32_t(tableId)];
}

int Save_SetRating(int tableId, int rating) {
    if (!menu_save::IsRecordIndex(tableId)) return 0;
    SaveBlock_Data()[kSaveRatings + uint32_t(tableId)] = uint8_t(rating);
    gSaveDirty = 1;
    return 1;
}

// The mask can carry bits 10 to 15, which are no goals and are dropped before counting: 0x041F
// gives 5.
int Save_CountGoals(int tableId) {
    return std::popcount(Save_GoalMask(tableId) & menu_save::kGoalBits);
}

int Save_GetCustomBall(int tableId) {
    const uint8_t* options = Save_TableOptions(tableId);
    return options ? options[kTableOptionCustomBall] : 0;
}

uint64_t Save_GetGrandChampionScore(int tableId) {
    if (tableId < kFirstMachineId || tableId > kLastMachineId) return 0;
    const PBHighScoreRecord* records = HighScores_Records();
    return records ? records[tableId].entries[0].score : 0;
}

int Save_LoadTableSorting(uint32_t* word) {
    if (!word) return 0;
    *word = 0x32323232u;
    char folder[1024];
    char path[1100];
    GetSaveDirectory(folder, int(sizeof folder));
    std::snprintf(path, sizeof path, "%sTableSorting.dat", folder);
    FILE* f = FileIO_OpenMapped(path, "rb");
    if (!f) return 0;
    // A short file leaves the preset in the bytes it lacks.
    uint8_t bytes[4] = {0x32, 0x32, 0x32, 0x32};
    // An empty or short file still ends in success: with the two bytes 01 02 the word becomes
    // 0x32320201.
    const size_t got = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    for (size_t i = got; i < sizeof bytes; ++i) bytes[i] = 0x32;
    *word =
        uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return 1;
}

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

// The pointer leads into the live block, so code that writes through it must raise gSaveDirty too,
// as Save_UpdateWizardFlag1 does.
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
    // All five low bits are needed: 0x1F gives 1, 0x1E gives 0. The flag is also taken back when a
    // goal is missing, and the block is marked dirty just when the byte changes.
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
    // A mode other than 1 counts as following, so a toggle from an unexpected value locks the
    // camera.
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
    // The defaults go into a local record first, so a failed read leaves the saved entries as they
    // were.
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
    return MenuPlatform().saveProgress();
}

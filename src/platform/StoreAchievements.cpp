/*
 * Connects table results and saved progress with the store's achievements. Rows and per-table maps
 * are built once, before main; an unlock finds its row through a map and reaches the store only
 * after the store has delivered the player's stats. That delivery arrives through a callback of
 * CSteamAchievements, which fills the rows and then unlocks whatever the progress block shows as
 * earned but the store does not hold. The code also takes the game language from the store and
 * pauses play when the overlay opens.
 */
#include "platform/StoreAchievements.h"

#include "engine/LocalisedStrings.h"
#include "engine/Log.h"
#include "engine/Str.h"
#include "host/Store.h"
#include "platform/CPCApp.h"
#include "platform/GameLayers.h"
#include "platform/SaveFiles.h"

#include <cstdio>
#include <cstring>
#include <new>

CSteamAchievements* gAchievements = nullptr;
// Row numbers by table id, -1 for a table without achievements; the next two maps work the same
// way.
int16_t gAchievementMapHighScore[kAchievementTableIds];
int16_t gAchievementMapGoals[kAchievementTableIds];
int16_t gAchievementMapWizard[kAchievementTableIds];
// Two letters and the terminator; empty until a language is matched.
char gLanguageCode[3] = "";
int32_t gOverlayPaused = 0;

namespace {

// Table ids without achievements; every other id from 1 to 114 is one of the 100 tables.
constexpr int kNoAchievements[] = {0,  10, 35, 43,  63,  71,  76,  81,  83, 84,
                                   91, 92, 93, 104, 105, 115, 116, 117, 118};
constexpr int kLastTableId = 114;

AchievementRow gRows[kAchievementCount];

// The range test already refuses 0 and the ids from 115 up; the list then takes 14 more out of 1
// to 114, which leaves 100.
bool HasAchievements(int tableId) {
    if (tableId < 1 || tableId > kLastTableId) return false;
    for (int id : kNoAchievements)
        if (id == tableId) return false;
    return true;
}

// Builds the maps and the rows once: the k-th table with achievements (in id order) owns rows
// 3k to 3k + 2. A table's short form in the API names is "T" and its id until the table list
// gives it its own.
struct TableBuilder {
    TableBuilder() {
        int k = 0;
        for (int id = 0; id < kAchievementTableIds; ++id) {
            // Set before the skip below, so that ids without achievements keep -1.
            gAchievementMapHighScore[id] = gAchievementMapGoals[id] = gAchievementMapWizard[id] = -1;
            // The bound on k keeps the writes inside gRows if the list of excluded ids ever gets
            // shorter.
            if (!HasAchievements(id) || k >= kAchievementCount / 3) continue;
            static const char* const kSuffix[3] = {"_HS", "_GOALS", "_WIZ"};
            for (int j = 0; j < 3; ++j) {
                AchievementRow& row = gRows[3 * k + j];
                row = AchievementRow{};
                row.id = 3 * k + j;
                // Ids 1 to 9 take k = 0 to 8 and 10 is skipped, so table 11 has k = 9 and rows 27
                // to 29, the first named "ACH_T11_HS".
                std::snprintf(row.apiName, sizeof row.apiName, "ACH_T%d%s", id, kSuffix[j]);
            }
            gAchievementMapHighScore[id] = int16_t(3 * k);
            gAchievementMapGoals[id] = int16_t(3 * k + 1);
            gAchievementMapWizard[id] = int16_t(3 * k + 2);
            ++k;
        }
    }
};

void EnsureTable() {
    // A function-local static is built at the first call only, so the tables are ready for
    // whichever caller comes first.
    static TableBuilder builder;
}

// The maps are read directly: they are filled before the program starts.
struct EarlyBuild {
    // Must stay below gRows: objects in one source file are initialised in order of definition,
    // and a later initialiser of gRows could wipe the rows.
    EarlyBuild() { EnsureTable(); }
} gEarlyBuild;

int16_t MapRow(const int16_t* map, int32_t tableId) {
    EnsureTable();
    if (tableId < 0 || tableId >= kAchievementTableIds) return -1;
    return map[tableId];
}

// False until OnUserStatsReceived has accepted a good result, and again once the object is
// destroyed.
bool Ready() {
    return gAchievements && gAchievements->mStatsReceived;
}

// A result of 1 means that the table has such a row, not that the store took the unlock. Before
// the stats arrive nothing is sent or queued here; Achievements_SyncFromSave later works from the
// progress block instead.
int Unlock(const int16_t* map, int32_t tableId) {
    const int16_t row = MapRow(map, tableId);
    if (row < 0) return 0;
    if (Ready()) {
        Store_SetAchievement(gRows[row].apiName);
        Store_StoreStats();
    }
    return 1;
}

// Unlocks a row that the store does not hold yet.
void UnlockIfMissing(int16_t row) {
    // Asks the store first, so that an achievement already held causes no further store write.
    if (row < 0 || !Ready()) return;
    int achieved = 0;
    Store_GetAchievement(gRows[row].apiName, &achieved);
    if (!achieved) {
        Store_SetAchievement(gRows[row].apiName);
        Store_StoreStats();
    }
}

// The store calls plain functions; context is the object that the constructor passed when
// registering.
void OnStatsReceived(void* context, const StoreCallbackData* data) {
    static_cast<CSteamAchievements*>(context)->OnUserStatsReceived(data->gameId, data->result);
}
void OnStatsStored(void* context, const StoreCallbackData* data) {
    static_cast<CSteamAchievements*>(context)->OnUserStatsStored(data->gameId, data->result);
}
void OnStored(void* context, const StoreCallbackData* data) {
    static_cast<CSteamAchievements*>(context)->OnAchievementStored(data->gameId);
}

// Put together byte by byte, low byte first, so neither alignment nor the machine's byte order
// matters: 0x34, 0x02 gives 0x0234.
uint16_t GoalMask(const uint8_t* block, int tableId) {
    const uint8_t* p = block + kSaveGoals + 4 * tableId;
    return uint16_t(p[0] | p[1] << 8);
}

uint64_t BestScore(const uint8_t* block, int tableId) {
    const uint8_t* p = block + kSaveBestScores + 8 * tableId;
    uint64_t v = 0;
    // Starts at the highest byte, since the value is stored low byte first.
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

} // namespace

AchievementRow* Achievements_Table() {
    EnsureTable();
    return gRows;
}

CSteamAchievements::CSteamAchievements() {
    EnsureTable();
    // The callbacks are registered before the stats are requested, so the answer finds its handler
    // in place.
    mCallbacks[0] = Store_RegisterCallback(kStoreCallbackUserStatsReceived, this, OnStatsReceived);
    mCallbacks[1] = Store_RegisterCallback(kStoreCallbackUserStatsStored, this, OnStatsStored);
    mCallbacks[2] = Store_RegisterCallback(kStoreCallbackAchievementStored, this, OnStored);
    mGameId = Store_GetAppId();
    mRows = gRows;
    mCount = kAchievementCount;
    if (Store_IsLoggedOn()) Store_RequestCurrentStats();
}

// The callbacks hold a pointer to this object, so they must be gone before it is. A handle of 0
// stands for no registration.
CSteamAchievements::~CSteamAchievements() {
    for (int& handle : mCallbacks) {
        if (handle) Store_UnregisterCallback(handle);
        handle = 0;
    }
}

void CSteamAchievements::OnUserStatsReceived(uint64_t gameId, int32_t result) {
    // Results for another game id are ignored, here and in the two handlers below.
    if (gameId != mGameId) return;
    if (result != kStoreResultOk) {
        DebugTrace("RequestStats - failed, %d\n", result);
        return;
    }
    DebugTrace("Received stats and achievements from Steam\n");
    // Set before the sync at the end, which unlocks nothing while Ready is false.
    mStatsReceived = 1;
    for (int i = 0; i < mCount; ++i) {
        AchievementRow& row = mRows[i];
        int achieved = 0;
        Store_GetAchievement(row.apiName, &achieved);
        row.achieved = achieved;
        // The store's text goes through "%s" so that a percent sign in it is not taken as a
        // format; longer text is cut to the field.
        std::snprintf(row.displayName, sizeof row.displayName, "%s",
                      Store_GetAchievementDisplayAttribute(row.apiName, "name"));
        std::snprintf(row.description, sizeof row.description, "%s",
                      Store_GetAchievementDisplayAttribute(row.apiName, "desc"));
    }
    Achievements_SyncFromSave();
}

void CSteamAchievements::OnUserStatsStored(uint64_t gameId, int32_t result) {
    if (gameId != mGameId) return;
    if (result == kStoreResultOk)
        DebugTrace("Stored stats for Steam\n");
    else
        DebugTrace("StatsStored - failed, %d\n", result);
}

void CSteamAchievements::OnAchievementStored(uint64_t gameId) {
    if (gameId == mGameId) DebugTrace("Stored Achievement for Steam\n");
}

// A second call keeps the existing object. If the allocation fails the pointer stays null, the
// result is still 1, and a later call tries again.
int Achievements_Create() {
    if (!gAchievements) gAchievements = new (std::nothrow) CSteamAchievements();
    return 1;
}

void Achievements_Destroy() {
    delete gAchievements;
    // Cleared so that Ready answers false and a new Achievements_Create can build another object.
    gAchievements = nullptr;
}

int Achievements_UnlockHighScore(int32_t tableId) {
    return Unlock(gAchievementMapHighScore, tableId);
}

int Achievements_UnlockGoals(int32_t tableId) {
    return Unlock(gAchievementMapGoals, tableId);
}

int Achievements_UnlockWizard(int32_t tableId) {
    return Unlock(gAchievementMapWizard, tableId);
}

void Achievements_SyncFromSave() {
    EnsureTable();
    const uint8_t* block = SaveBlock_Data();
    for (int id = 0; id <= 117; ++id) {
        int count = 0;
        const uint16_t mask = GoalMask(block, id);
        // Only the low ten bits count as goals: 0x001F gives 5 and unlocks the goals row, 0x03FF
        // gives 10 and unlocks the wizard row as well.
        for (int bit = 0; bit < 10; ++bit) count += (mask >> bit) & 1;
        if (count >= 5) UnlockIfMissing(gAchievementMapGoals[id]);
        if (count == 10) UnlockIfMissing(gAchievementMapWizard[id]);
        const int16_t hs = gAchievementMapHighScore[id];
        if (hs >= 0 && Ready()) {
            int achieved = 0;
            Store_GetAchievement(gRows[hs].apiName, &achieved);
            uint64_t first = 0, fifth = 0;
            // The order of the tests matters: the table definition is loaded only for a missing
            // achievement, and it must fill fifth before the comparison. A best score equal to the
            // fifth entry is not enough.
            if (!achieved && GameLayers()->HighScoresLoadTableDefinition(id, &first, &fifth) == 1 &&
                BestScore(block, id) > fifth) {
                Store_SetAchievement(gRows[hs].apiName);
                Store_StoreStats();
            }
        }
    }
}

int SelectLanguageFromStore() {
    static const struct {
        const char* name;
        int index;
        const char* code;
    } kLanguages[] = {
        {"english", 0, "EN"},   {"german", 3, "DE"},  {"french", 1, "FR"},    {"italian", 2, "IT"},
        {"koreana", 0, "KO"},   {"spanish", 4, "ES"}, {"schinese", 0, "ZH"},  {"tchinese", 0, "ZH"},
        {"russian", 0, "RU"},   {"thai", 0, "TH"},    {"japanese", 0, "JA"},  {"portuguese", 0, "PT"},
        {"polish", 0, "PL"},    {"danish", 0, "DA"},  {"dutch", 0, "NL"},     {"finnish", 0, "FI"},
        {"norwegian", 0, "NO"}, {"swedish", 0, "SV"}, {"hungarian", 0, "HU"}, {"czech", 0, "CS"},
        {"romanian", 0, "RO"},  {"turkish", 0, "TR"}, {"brazilian", 0, "BP"}, {"bulgarian", 0, "BG"},
    };
    const char* language = Store_GetCurrentGameLanguage();
    // An unknown or null language leaves index 0 and the code as it was. Many listed languages
    // also have index 0, so only the code tells them apart.
    gLanguageIndex = 0;
    for (const auto& l : kLanguages) {
        if (language && StrCompareNoCase(language, l.name) == 0) {
            gLanguageIndex = l.index;
            // Three bytes, so the terminator is copied too.
            std::memcpy(gLanguageCode, l.code, 3);
            break;
        }
    }
    return 1;
}

// Opening the overlay pauses the game; closing it only clears the flag and resumes nothing here.
void OnGameOverlayActivated(int32_t active) {
    gOverlayPaused = active ? 1 : 0;
    if (active && gApp) gApp->PauseIfPlaying();
}

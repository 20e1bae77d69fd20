/*
 * Reads default high scores from a settings resource, fills the empty slots of the saved records
 * with them, and derives best scores and a capped rating from the result. The readers share one
 * walk that loads the resource, hands each high-score block to a callback and unloads it again.
 * Records and best scores are reached through two pointers that start at arrays in this module and
 * can be rebound to a caller's store. Load the defaults before refreshing best scores, because the
 * refresh and the rating depend on challenge values that the loading call reads.
 */
#include "table/HighScores.h"

#include "engine/CResourceManager.h"
#include "engine/CSettingsFile.h"
#include "engine/Log.h"
#include "engine/Str.h"
#include "table/CPBTable.h"

#include <cstring>

int32_t gChallengeValues[kChallengeValues] = {};

namespace pb_high_scores {

PBHighScoreRecord gOwnRecords[kHighScoreTables] = {};
uint64_t gOwnBest[kHighScoreTables] = {};
PBHighScoreRecord* gRecords = gOwnRecords;
uint64_t* gBest = gOwnBest;

// One pair of a "HighScoreTable" row: the initials (first three characters, blanks for missing
// ones) and the score; hasScore false when the row gives no score.
struct Pair {
    char initials[3];
    uint64_t score;
    bool hasScore;
};

// Checks for a value before each read, so a row that ends early gives blank initials or no score
// instead of reading on. A field AB becomes A, B and a blank; ABCD is cut to ABC.
Pair ReadPair(CSettingsFile* file) {
    Pair p = {{' ', ' ', ' '}, 0, false};
    char text[17] = {};
    int error = 0;
    if (file->RowHasMoreValues()) file->ReadString(text, &error, sizeof text);
    for (int i = 0; i < 3 && text[i]; ++i) p.initials[i] = text[i];
    if (file->RowHasMoreValues()) {
        p.score = static_cast<uint64_t>(file->ReadInt64(&error));
        // An empty field gives no score either.
        p.hasScore = error != kSettingsNoValue;
    }
    return p;
}

// Opens the defaults, reads the challenge table (when asked) and calls visit with the file on
// each "HighScoreTable" block's first row, after its table number. Answers whether the resource
// was released cleanly (false when it could not be loaded).
template <class Visit> bool Walk(bool readChallenge, Visit visit) {
    CResourceManager* manager = CResourceManager::Instance();
    manager->SetCurrentGroup("highScoreDef");
    if (!manager->LoadResource(kHighScoreDefaultsRsid)) {
        DebugTrace("High scores: resource %d could not be loaded\n", kHighScoreDefaultsRsid);
        return false;
    }
    CSettingsFile* file = new CSettingsFile;
    if (file && file->Open("Dev\\HighScores.csv", kHighScoreDefaultsRsid)) {
        int error = 0;
        // The challenge block is finished before the high-score search begins, because
        // FindNextTableOfType takes no type and so relies on the search the file is currently in.
        if (readChallenge)
            if (const char* name = file->FindFirstTableOfType("ChallengeScoreTable", &error)) {
                char block[512];
                StrPrintf(block, sizeof block, "%s", name);
                HighScores_ReadChallengeTable(file, block);
            }
        const char* name = file->FindFirstTableOfType("HighScoreTable", &error);
        while (name) {
            char block[512];
            StrPrintf(block, sizeof block, "%s", name);
            if (file->OpenTable(block, &error)) visit(file);
            name = file->FindNextTableOfType(&error);
        }
    }
    delete file;
    return manager->UnloadResource(kHighScoreDefaultsRsid) != 0;
}

// Moves the file to the block's first row and reads its table number; -1 when the row does not
// start with "TableNum".
int ReadTableNumber(CSettingsFile* file, int* error) {
    *error = 0;
    if (!file->NextRow(error)) return -1;
    char key[512];
    file->ReadString(key, error, sizeof key);
    if (*error == 0 && key[0] == 0) *error = 2;
    if (*error != 0) return -1;
    if (!StrEqualNoCase(key, "TableNum")) {
        *error = 19;
        return -1;
    }
    // The number's own read error stays in e, so *error reports only on the row and its key.
    int e = 0;
    return file->ReadInt(&e);
}

} // namespace pb_high_scores

// Null for either array selects the module's own one, so the two pointers are never null. No
// scores are copied: the caller's arrays must outlive the binding, and defaults loaded earlier
// stay in the array that was bound then.
void HighScores_BindStore(PBHighScoreRecord* records, uint64_t* bestScores) {
    pb_high_scores::gRecords = records ? records : pb_high_scores::gOwnRecords;
    pb_high_scores::gBest = bestScores ? bestScores : pb_high_scores::gOwnBest;
}

PBHighScoreRecord* HighScores_Records() {
    return pb_high_scores::gRecords;
}

uint64_t* HighScores_BestScores() {
    return pb_high_scores::gBest;
}

bool HighScores_LoadDefaults(int clear) {
    // After clearing, no saved score holds back a default; without it, entries that have a score
    // survive and only the gaps are filled.
    if (clear) std::memset(pb_high_scores::gRecords, 0, sizeof(PBHighScoreRecord) * kHighScoreTables);
    return pb_high_scores::Walk(true, [](CSettingsFile* file) {
        int error = 0;
        HighScores_ReadTableRow(file, &error);
    });
}

void HighScores_ReadChallengeTable(CSettingsFile* file, const char* block) {
    // Old values go first, so a table without a row ends at 0, which switches off its best score
    // and rating. When a table number appears twice, the later row counts.
    std::memset(gChallengeValues, 0, sizeof gChallengeValues);
    int error = 0;
    if (!file->OpenTable(block, &error)) return;
    const int rows = file->GetTableRowCount(&error);
    for (int i = 0; i < rows; ++i) {
        if (!file->NextRow(&error)) break;
        const int table = file->ReadInt(&error);
        const int value = file->ReadInt(&error);
        // Done before the range test, so a refused row is passed over to its end as well.
        file->SkipToLineEnd();
        if (table < 0 || table >= kChallengeValues) {
            DebugTrace("High scores: challenge row for table %d refused (0 to %d)\n", table, kChallengeValues - 1);
            continue;
        }
        gChallengeValues[table] = value;
    }
}

bool HighScores_ReadTableRow(CSettingsFile* file, int* error) {
    const int table = pb_high_scores::ReadTableNumber(file, error);
    if (*error != 0) return false;
    if (table < 0 || table >= kHighScoreTables) {
        DebugTrace("High scores: row for table %d refused (0 to %d)\n", table, kHighScoreTables - 1);
        *error = 19;
        return false;
    }
    PBHighScoreRecord& record = pb_high_scores::gRecords[table];
    uint64_t previous = 0;
    for (int i = 0; i < kHighScoreEntries; ++i) {
        pb_high_scores::Pair pair = pb_high_scores::ReadPair(file);
        // A missing score repeats the one before it: scores 900, none, 500 give 900, 900, 500. The
        // carried value follows the file, even where the saved entry is kept.
        const uint64_t score = pair.hasScore ? pair.score : previous;
        previous = score;
        PBHighScoreEntry& entry = record.entries[i];
        // A saved score keeps its initials too. The pair has already been read by now, so the next
        // pass still starts at the right column.
        if (entry.score != 0) continue;
        entry.score = score;
        std::memcpy(entry.initials, pair.initials, 3);
    }
    file->SkipToLineEnd();
    return true;
}

namespace pb_high_scores {

// The five default entries of one table; false when the file has no row for it.
bool ReadEntries(int tableNum, PBHighScoreRecord* out, bool* present) {
    bool found = false;
    const bool released = Walk(false, [&](CSettingsFile* file) {
        int error = 0;
        // Once found is set, later blocks cannot overwrite the first match, though the walk still
        // runs to its end. The error test is needed because a failed row also yields -1, which
        // would match a tableNum of -1.
        if (found || ReadTableNumber(file, &error) != tableNum || error != 0) return;
        found = true;
        for (int i = 0; i < kHighScoreEntries; ++i) {
            const Pair pair = ReadPair(file);
            present[i] = pair.hasScore;
            if (pair.hasScore) out->entries[i].score = pair.score;
            std::memcpy(out->entries[i].initials, pair.initials, 3);
        }
    });
    return released && found;
}

} // namespace pb_high_scores

bool HighScores_LoadTableDefinition(int tableNum, uint64_t* grandChampion, uint64_t* lastHighScore) {
    if (!grandChampion || !lastHighScore) return true;
    PBHighScoreRecord record = {};
    bool present[kHighScoreEntries] = {};
    const bool ok = pb_high_scores::ReadEntries(tableNum, &record, present);
    // A score the row lacks leaves the caller's value as it was, even when the result is true.
    if (present[0]) *grandChampion = record.entries[0].score;
    if (present[4]) *lastHighScore = record.entries[4].score;
    return ok;
}

bool HighScores_LoadTableScores(int tableNum, uint64_t* scores) {
    if (!scores) return true;
    PBHighScoreRecord record = {};
    bool present[kHighScoreEntries] = {};
    const bool ok = pb_high_scores::ReadEntries(tableNum, &record, present);
    for (int i = 0; i < kHighScoreEntries; ++i)
        if (present[i]) scores[i] = record.entries[i].score;
    return ok;
}

bool HighScores_ReadTableEntries(int tableNum, PBHighScoreRecord* out) {
    if (!out) return true;
    bool present[kHighScoreEntries] = {};
    // Scores missing from the row keep what out already held, while the initials of all five
    // entries are overwritten once a row is found.
    return pb_high_scores::ReadEntries(tableNum, out, present);
}

void SaveData_RefreshBestScores() {
    static uint64_t defaults[kHighScoreTables][kHighScoreEntries];
    std::memset(defaults, 0, sizeof defaults);
    pb_high_scores::Walk(false, [](CSettingsFile* file) {
        int error = 0;
        const int table = pb_high_scores::ReadTableNumber(file, &error);
        if (error != 0 || table < 0 || table >= kHighScoreTables) return;
        uint64_t previous = 0;
        for (int i = 0; i < kHighScoreEntries; ++i) {
            const pb_high_scores::Pair pair = pb_high_scores::ReadPair(file);
            if (pair.hasScore) previous = pair.score;
            // Gaps are filled by the same carrying rule as in HighScores_ReadTableRow; otherwise a
            // default that was carried into a saved record would look like a player's score below.
            defaults[table][i] = pair.hasScore ? pair.score : previous;
        }
    });
    for (int id = 0; id < kHighScoreTables; ++id) {
        const PBHighScoreRecord& record = pb_high_scores::gRecords[id];
        for (int i = 0; i < kHighScoreEntries; ++i) {
            const uint64_t saved = record.entries[i].score;
            // Entries equal to their default are passed over, and the first different one decides.
            // With defaults 500, 400, 300 and saved scores 500, 450, 400, the 450 is the
            // candidate; it raises the best score only if it is higher and the table has a
            // challenge value.
            if (saved == defaults[id][i]) continue;
            if (saved != 0 && gChallengeValues[id] != 0 && saved > pb_high_scores::gBest[id])
                pb_high_scores::gBest[id] = saved;
            break;
        }
    }
}

int32_t HighScores_GetHallOfFameValue(int tableId) {
    if (tableId < 1 || tableId > 114 || gChallengeValues[tableId] == 0) return 0;
    // The zero test above guards this division. A best score of 2500 with a challenge value of 10
    // gives 250; limiting to 1000 before the cast keeps the result within int32_t.
    const uint64_t value = pb_high_scores::gBest[tableId] / static_cast<uint64_t>(gChallengeValues[tableId]);
    return value > 1000 ? 1000 : static_cast<int32_t>(value);
}

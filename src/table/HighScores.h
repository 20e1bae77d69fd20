#pragma once

#include <cstdint>

class CSettingsFile;

// Default high scores ("Dev\HighScores.csv", resource 1601) and best scores. The saved
// high-score records and best scores live in the save block; until the save block binds its
// arrays, an array of this module holds them.

constexpr int32_t kHighScoreDefaultsRsid = 1601;
constexpr int kHighScoreTables = 128;       // records indexed by table id
constexpr int kHighScoreEntries = 5;        // grand champion, then four high scores
constexpr int kChallengeValues = 255;       // indexed by table number

// One saved entry: a score of 0 marks an empty entry.
struct PBHighScoreEntry {
    uint64_t score;
    char initials[3];
    uint8_t reserved[5];
};
static_assert(sizeof(PBHighScoreEntry) == 16, "a high-score entry is 16 bytes");

struct PBHighScoreRecord {
    PBHighScoreEntry entries[kHighScoreEntries];
};
static_assert(sizeof(PBHighScoreRecord) == 80, "a high-score record is 80 bytes");
static_assert(sizeof(PBHighScoreRecord) * kHighScoreTables == 10240, "the 128 records are 10,240 bytes");

// Where the saved records (128) and best scores (128) live.
void HighScores_BindStore(PBHighScoreRecord* records, uint64_t* bestScores);
PBHighScoreRecord* HighScores_Records();
uint64_t* HighScores_BestScores();

// The challenge value of each table number (0 for tables without a row).
extern int32_t gChallengeValues[kChallengeValues];

// With clear, empties the 128 saved records first; then reads the challenge table and every
// "HighScoreTable" block into the empty entries. Answers whether resource 1601 was released
// cleanly (false when it could not be loaded).
bool HighScores_LoadDefaults(int clear);
void HighScores_ReadChallengeTable(CSettingsFile* file, const char* block);
// One "HighScoreTable" row into the saved record of its table number; error 2 for an empty key,
// 19 for a first value other than "TableNum" or a table number outside the records.
bool HighScores_ReadTableRow(CSettingsFile* file, int* error);
// The first and fifth default scores of one table; true without reading when either pointer is
// null.
bool HighScores_LoadTableDefinition(int tableNum, uint64_t* grandChampion, uint64_t* lastHighScore);
bool HighScores_LoadTableScores(int tableNum, uint64_t* scores);
bool HighScores_ReadTableEntries(int tableNum, PBHighScoreRecord* out);
// Raises the best scores from the saved high scores.
void SaveData_RefreshBestScores();
// Best score / challenge value (integer division) limited to 1000, for table ids 1 to 114 with a
// challenge value; 0 otherwise.
int32_t HighScores_GetHallOfFameValue(int tableId);

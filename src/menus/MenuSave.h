#pragma once

#include <cstdint>

// The fields of the progress block (platform/SaveFiles.h) that the front end keeps, and checked
// access to them. Table ids read from the block are checked before they index anything: a
// value outside 0 to 117 reads as "none".
enum : uint32_t {
    kSaveTableOptions = 10268,     // 5 bytes by table id 0 to 127: the table's option record
    kSaveRatings = 616960,         // 128 bytes by table id: the player's rating (0 = none)
    kSaveHistorySeen = 617088,     // 128 bytes by table id: 1 once the table history was shown
    kSaveLastPlayedTable = 617216, // the last played table id (one byte)
    kSaveMissionSeen = 617217,     // 1 once the mission screen was shown
};

// The last played table id; 0 when the byte holds no catalogue id.
int Save_GetLastPlayedTable();
// Stores the id when it is a catalogue id (0 to 117); 1 then, else 0 and nothing changes.
int Save_SetLastPlayedTable(int tableId);
int Save_IsHistorySeen(int tableId);
int Save_SetHistorySeen(int tableId);
int Save_IsMissionSeen();
void Save_SetMissionSeen();

// The player's rating of a table (0 = none). Ids outside 0 to 127 have no rating: they read 0
// and are never written (Save_SetRating answers 0 then).
int Save_GetRating(int tableId);
int Save_SetRating(int tableId, int rating);
// The number of the ten goals completed on the table (0 for ids outside 0 to 127).
int Save_CountGoals(int tableId);
// The custom ball number of the table's option record (0 for ids outside 0 to 127).
int Save_GetCustomBall(int tableId);
// The saved grand-champion score of a table id 1 to 114; 0 for other ids.
uint64_t Save_GetGrandChampionScore(int tableId);
// Writes the progress block at once (the platform's save with the option values).
int Save_WriteProgress();
// The initial sort of the table grid: the word is preset with every byte 0x32, then the first
// four bytes of "TableSorting.dat" in the save folder (little-endian) are read over it. 0 when
// the file cannot be opened (the word keeps its preset).
int Save_LoadTableSorting(uint32_t* word);

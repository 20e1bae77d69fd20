#pragma once

#include <cstdint>

struct PBHighScoreEntry;

// The fields of the progress block (platform/SaveFiles.h) that the front end keeps, and checked
// access to them. Table ids read from the block are checked before they index anything: a
// value outside 0 to 117 reads as "none".
enum : uint32_t {
    kSaveRatings = 616960,         // 128 bytes by table id: the player's rating (0 = none)
    kSaveHistorySeen = 617088,     // 128 bytes by table id: 1 once the table history was shown
    kSaveLastPlayedTable = 617216, // the last played table id (one byte)
    kSaveMissionSeen = 617217,    // 1 once the mission screen was shown
    kSaveTableOptions = 10268,    // 128 x 5 bytes by table id (PBTableOptionRecord)
    kSaveCameraOptions = 427896,  // 128 x 5 bytes; record 0 holds the player's camera choice
};

// The five option bytes of a table id.
enum : int {
    kTableOptionWizard1 = 0,    // goals 0 to 4 are all done
    kTableOptionWizard2 = 1,    // all ten goals are done
    kTableOptionMirror = 2,
    kTableOptionCustomBall = 3, // the ball texture chosen for the table
    kTableOptionTiltOff = 4,
};

// The last played table id; 0 when the byte holds no catalogue id.
int Save_GetLastPlayedTable();
// Stores the id when it is a catalogue id (0 to 117); 1 then, else 0 and nothing changes.
int Save_SetLastPlayedTable(int tableId);
int Save_IsHistorySeen(int tableId);
int Save_SetHistorySeen(int tableId);
int Save_IsMissionSeen();
void Save_SetMissionSeen();

// The table's five option bytes; null outside 0 to 127.
uint8_t* Save_TableOptions(int tableId);
// The table's goal mask (bit g: goal g done, goals 0 to 9); 0 outside 0 to 127.
uint32_t Save_GoalMask(int tableId);
// The first wizard flag follows goals 0 to 4 of the table's mask.
void Save_UpdateWizardFlag1(int tableId);
// Switches the player's camera between locked (fixed full view, mode 1) and following (mode 9);
// answers 1 when it is locked now.
int Save_ToggleCameraLock();
int Save_IsCameraLocked();
// The five saved high-score entries of a table index (0 a challenge's list, 1 to 117 table ids);
// null outside 0 to 127.
PBHighScoreEntry* Save_HighScores(int tableIndex);
// Makes the progress block's image hold the saved high scores and best scores (the table core
// keeps them in arrays of its own until then, which the progress record would never see).
void Save_BindHighScores();
// Replaces the table index's saved entries by the table's defaults; 1 when defaults were found.
int Save_ResetHighScores(int tableIndex);
// While set, the front end does not write the progress record after a reset of high scores or a
// change of ball texture.
extern int32_t gSavingDisabled;
// Writes the progress record unless saving is disabled; 1 when written.
int Save_WriteProgress();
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
// The initial sort of the table grid: the word is preset with every byte 0x32, then the first
// four bytes of "TableSorting.dat" in the save folder (little-endian) are read over it. 0 when
// the file cannot be opened (the word keeps its preset).
int Save_LoadTableSorting(uint32_t* word);

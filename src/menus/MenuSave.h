#pragma once

#include <cstdint>

// The fields of the progress block (platform/SaveFiles.h) that the front end keeps, and checked
// access to them. Table ids read from the block are checked before they index anything: a
// value outside 0 to 117 reads as "none".
enum : uint32_t {
    kSaveRatings = 616960,        // 128 bytes by table id: the player's rating (0 = none)
    kSaveHistorySeen = 617088,    // 128 bytes by table id: 1 once the table history was shown
    kSaveLastPlayedTable = 617216, // the last played table id (one byte)
    kSaveMissionSeen = 617217,    // 1 once the mission screen was shown
};

// The last played table id; 0 when the byte holds no catalogue id.
int Save_GetLastPlayedTable();
// Stores the id when it is a catalogue id (0 to 117); 1 then, else 0 and nothing changes.
int Save_SetLastPlayedTable(int tableId);
int Save_IsHistorySeen(int tableId);
int Save_SetHistorySeen(int tableId);
int Save_IsMissionSeen();
void Save_SetMissionSeen();

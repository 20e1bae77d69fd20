#pragma once

#include <cstdint>

// Front-end state of the table menu's family that other parts of the program read. The chosen
// number of players is the table core's gNumPlayers (1 to the table's maximum, back to 1 each time
// the table menu opens) and the tilt-meter flag its gTiltMeterDisplay (no goals are recorded while
// it is set).

// The instruction screens show the table's Pro tips instead of its instructions.
extern int32_t gProTipsFlag;
// The ball-control practice: read by the table core.
extern int32_t gBallControlFlag;

// The special game variants of tables 42 and 73: two flags each, read by those table modules and
// by the table logo (the variant's logo while they are set).
struct TableSpecialModes {
    int32_t table42[2];
    int32_t table73[2];
};
extern TableSpecialModes gTableSpecialModes;
// Sets (1) or clears (0) both flags of table 42 or 73; other ids change nothing.
void TableMenu_SetSpecialMode(int tableId, int on);
// The count of special games table 42's module has left (0 without its module).
int TableMenu_SpecialGamesLeft();

// Opens an address or a document with the desktop's opener; 1 when it was started.
int TableMenu_OpenExternal(const char* target);
// The manual address of a table id; null for a table without one.
const char* GetTableManualAddress(int tableId);

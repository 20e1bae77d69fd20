#pragma once

// The per-table set-up of each board family. Each takes the table id and answers 1 when the id
// is one of the family's tables, after filling EmuHW with the family's operations, the table's
// ROM-set values and its ROM adapter's hooks; 0, with EmuHW untouched, for any other id.
int Wpc_TableSetup(int tableId);
int Corvexa_TableSetup(int tableId);
int Ravelmark_TableSetup(int tableId);
int Sys6_TableSetup(int tableId);
int Sys7_TableSetup(int tableId);
int Sys9_TableSetup(int tableId);
int Sys11_TableSetup(int tableId);
int Mpu35_TableSetup(int tableId);
int GSys80_TableSetup(int tableId);
int GSys3_TableSetup(int tableId);
int DataEast_TableSetup(int tableId);
int AlvinG_TableSetup(int tableId);

// Where the family's ROM adapter reads the game of a table id (BoardGamePlaces): 1 with the
// places, 0 for an id that is not the family's.
struct BoardGamePlaces;
int Sys11_GamePlaces(int tableId, BoardGamePlaces* places);

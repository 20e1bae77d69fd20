#pragma once

#include <cstdint>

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

// The size the family's board wants in one of its ROM slots or pieces, named by the address of
// its data pointer, for a table id of the family: what the family's set-up gives that slot. 0 for
// a slot the table's board does not use, a slot of another family or a table of another family.
uint32_t Wpc_RomSize(int tableId, const uint8_t* const* slot);
uint32_t Corvexa_RomSize(int tableId, const uint8_t* const* slot);
uint32_t Ravelmark_RomSize(int tableId, const uint8_t* const* slot);
uint32_t Sys6_RomSize(int tableId, const uint8_t* const* slot);
uint32_t Sys7_RomSize(int tableId, const uint8_t* const* slot);
uint32_t Sys9_RomSize(int tableId, const uint8_t* const* slot);
uint32_t Sys11_RomSize(int tableId, const uint8_t* const* slot);
uint32_t Mpu35_RomSize(int tableId, const uint8_t* const* slot);
uint32_t GSys80_RomSize(int tableId, const uint8_t* const* slot);
uint32_t GSys3_RomSize(int tableId, const uint8_t* const* slot);
uint32_t DataEast_RomSize(int tableId, const uint8_t* const* slot);
uint32_t AlvinG_RomSize(int tableId, const uint8_t* const* slot);

// Where the family's ROM adapter reads the game of a table id (BoardGamePlaces): 1 with the
// places, 0 for an id that is not the family's.
struct BoardGamePlaces;
int Wpc_GamePlaces(int tableId, BoardGamePlaces* places);
int Ravelmark_GamePlaces(int tableId, BoardGamePlaces* places);
int Sys7_GamePlaces(int tableId, BoardGamePlaces* places);
int Sys9_GamePlaces(int tableId, BoardGamePlaces* places);
int Sys11_GamePlaces(int tableId, BoardGamePlaces* places);
int Mpu35_GamePlaces(int tableId, BoardGamePlaces* places);
int GSys80_GamePlaces(int tableId, BoardGamePlaces* places);
int GSys3_GamePlaces(int tableId, BoardGamePlaces* places);
int DataEast_GamePlaces(int tableId, BoardGamePlaces* places);
int AlvinG_GamePlaces(int tableId, BoardGamePlaces* places);
int Corvexa_GamePlaces(int tableId, BoardGamePlaces* places);

#pragma once

// The per-table machine set-up: turns the loaded table's id into a formed EmuHW and a started
// emulation core. The table's Init stores the table id and its "emuSamples" resource id here,
// loads its ROM images into the slots its board family names, and calls emu_table_setup.

#include <cstdint>

// The table id (1 to 114) and the sound-command resource id (0 = none) of the table being set
// up, written by the table's Init before it calls emu_table_setup.
extern int32_t EmuSetup_TableId;
extern int32_t EmuSetup_EmuSamplesRsid;

// 1 on success, 0 on failure. Clears EmuHW (from Initialized on), attaches the sound-command
// table, lets the family set-up of the table id fill EmuHW, installs the two sound forwarders of
// the table, starts the core (Emu_Init) and marks the table enabled. A failure leaves the table
// not enabled. Table ids whose machine runs in an outside per-table library answer 1 once the
// sound-command table is attached; ids that name no machine answer 0.
int emu_table_setup();
// Why the last emu_table_setup failed, in words for the player ("the WPC ROM image has 1000 bytes,
// the ROM set 262144"); empty when it did not fail or gave no reason. The set-up's own checks and
// the boards' ROM checks set it (the log has the same).
const char* EmuSetup_Failure();
void EmuSetup_SetFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The board family that emu_table_setup calls for a table id.
enum class EmuFamily : int {
    None,           // no machine of this program
    OutsideLibrary, // the machine runs in an outside per-table library
    Wpc,
    Corvexa,
    Ravelmark,
    Sys6,
    Sys7,
    Sys9,
    Sys11,
    Mpu35,
    GSys80,
    GSys3,
    DataEast,
    AlvinG,
};
EmuFamily EmuSetup_FamilyOf(int tableId);
// A short name of a board family ("WPC", "System 11", "outside library"; "none" for None).
const char* EmuSetup_FamilyName(EmuFamily family);

// The size in bytes the board of a table id wants in one of its ROM slots or pieces, named by the
// address of the slot's data pointer (what PBRomTarget::data holds): the size its family's set-up
// gives that slot, known before the set-up runs. 0 for a slot the table's board does not use and
// for a table without a board of this program.
uint32_t EmuSetup_RomSize(int tableId, const uint8_t* const* slot);

// The machine's power-on, before its family's set-up (emu_table_setup's first step for a board of
// this program): the records of the PIAs and the PPIs cleared, so nothing another table's machine
// left in them stays on their lines. A board's own reset keeps them.
void EmuSetup_PowerOnChips();

// The set-up of the table id's board family alone (EmuHW is not cleared, the core not started):
// 1 when the id is one of a family's tables and its set-up succeeded.
int EmuSetup_RunFamilySetup(int tableId);
// Where the table id's board family reads its game (BoardGamePlaces): 1 with the places; 0 for an
// id without a machine or a family that does not tell them.
struct BoardGamePlaces;
int EmuSetup_GamePlaces(int tableId, BoardGamePlaces* places);

// Formats at most 640 characters and draws them at (x, y) in the debug text style. Answers 1.
int Emu_DrawTextF(float x, float y, const char* format, ...) __attribute__((format(printf, 3, 4)));

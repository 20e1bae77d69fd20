#pragma once

// Our game programs of the board families, which the ROM table classes play on their real
// boards: the 6800 program of tests/fixtures/roms/game6800.inc and the 6502 program of
// game6502.inc, each with a board's own file (sys11_game.asm, dataeast_game.asm, gsys80_game.s,
// ...), assembled by the build (tests/CMakeLists.txt, PB_GAME_PROGRAMS), with the display programs
// of the dot-matrix boards that have a CPU of their own (dmd6809.asm, dmd68000.s,
// gsys3_dmd_game.s, alving_dmd_game.a51), and the WPC game ROM of WpcGameRom.h for the WPC tables
// loaded without a data file (wpc_data_game.asm is the WPC board's program that reads one). Each
// program takes the table's data file, made by tools/romgamedata from the loaded class and its
// definition; the table's ROM images are then cut from the program's image as the board's set-up
// wants them.
//
// A family with no entry here has no program yet: its classes play their smoke runs on the
// timeline and are listed as pending.

#include "boards/EmuTableSetup.h"
#include "table/CPBTable.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct GameProgram {
    EmuFamily family;
    const char* name; // the source tests/fixtures/roms/<name>.asm (or .s)
    // The bytes of a ROM route's target of the table, of the size the board wants there, from the
    // program's image with the table's data in place. false: no such ROM of the program.
    bool (*rom)(int tableId, const std::vector<uint8_t>& image, const PBRomTarget& target, uint32_t size,
                std::string* bytes);
    // A table loaded without a data file still plays a ROM of the program's (rom() with an empty
    // image): the WPC tables, which then play the WPC game ROM of WpcGameRom.h.
    bool playsWithoutDataFile = false;
};

// The family's program; null while the family has none.
const GameProgram* GameProgram_Of(EmuFamily family);

// The program's image as the build assembled it (from S-records a 64 KiB image of the CPU's
// address space, else the plain image), without a data file; empty (with the reason) when it is
// missing.
const std::vector<uint8_t>& GameProgram_Image(const GameProgram& program, std::string* error);
// The image of a program the build assembled by its name (a display program); empty when missing.
const std::vector<uint8_t>& GameProgram_ImageNamed(const std::string& name);

// The ROM resources a table of this id needs (from its class's CPU, second CPU and display ROM
// resources), each in the size its board's set-up wants there: from our game program of its board
// family when `program` is given (its image with the table's data file in place, for a program that
// takes one), else the WPC game ROM of ours for a WPC table and zeros elsewhere.
std::map<RSID, std::string> GameProgram_Roms(int tableId, RSID cpu, RSID cpu2, RSID dmd,
                                             const std::vector<uint8_t>* program = nullptr);

// The families of all our board families' tables, in the order of EmuFamily (Wpc to AlvinG), and
// a family's name in the pending notes ("System 11").
const std::vector<EmuFamily>& GameProgram_BoardFamilies();
const char* GameProgram_FamilyName(EmuFamily family);

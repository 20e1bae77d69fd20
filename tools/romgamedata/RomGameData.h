#pragma once

// The data file of a ROM table class for our game program of its board family
// (tests/fixtures/roms/): what one program needs to play any table of its family. It is made
// from the table's definition (its trough switches and eject solenoid, tilt switch, flipper
// buttons, balls per game), the class's profile and detector (RomStateShow: how the machine
// shows the tilt, the game over and the initials entry so that the class's follower sees them)
// and the board's set-up for the table id (where its ROM adapter reads the game, the switch
// matrix and its polarity, the start button, the switches the set-up closes, the display variant
// and the sound paths).
//
// Two steps: RomGameData_Gather reads the board-neutral facts (RomGameTable); the family's
// encoder (RomGameData_Encode) writes the bytes its program reads. A family without an encoder is
// refused with the reason; so is anything the family's board cannot do (a text its display
// cannot show, a solenoid the program cannot drive), naming it.
//
// The data block of the 6800 program (tests/fixtures/roms/game6800vars.inc holds the layout's
// offsets; all numbers big-endian):
//    0 "GD", version 3, flags (1 initials in the display's code, 2 the players byte holds the count
//      itself, 4 a grand champion slot, 8 free play), balls per game, trough switch count
//    6 switches as (column, mask): start, tilt, coin, six trough switches (column $FF: none)
//   24 8 bytes: switch bits that read 0 when closed; 8 bytes: switches that never score; 8 bytes:
//      lamps the program may light for its own show
//   48 the trough eject solenoid: bank (0 none) and mask
//   50 addresses: scores, player, ball, players, balls per game, high scores, their initials, the
//      grand champion and its initials (0: not kept, but the scores); then the score's bytes
//   69 eight sound commands (start, score, drain, bonus, tilt, game over, initials, high score) as
//      (path, byte), path $FF none
//   85 16 bytes: display position -> board column ($FF: not shown)
//  101 the offsets of the glyphs (blank, 0-9, A-Z, each a display cell; those of row 0, then those
//      of row 1) and of the scenes of the tilt, the game over and the initials (0: none). A
//      scene's steps: 1 row image, 2 path byte, 3 column mask, 4 frames, 5 address count bytes,
//      0 the end.
//  109 the forms of the players' scores and of the high scores (0 packed BCD, 1 a digit a byte in
//      the high nibble from the units, 2 a digit a byte in the low nibble to the units), the high
//      scores kept (1 to 4) and their bytes; the forms of the player, the ball and the players (1
//      the low nibble of the byte, 2 the high one, else the byte; the player's 4: its number 1 to
//      4, no game 0, not its index 0 to 3, no game $FF)
//  116 the address of a byte whose mask (the next byte) is set while no game runs (0: none)
//  119 kickers (0 to 4), then four of (switch column, mask, solenoid bank, mask): a ball resting on
//      the switch is kicked out by the solenoid
//  136 bytes from one player's score to the next, from one high score to the next and from one
//      high score's initials to the next; the fixed zeros the display shows after a score kept in
//      tens
//  140 8 bytes for the board's own file (the MPU-35's digits a display; the Data East display's
//      kind, the shooter lane's switch and the launch solenoid)
//  148 the glyphs and scenes
// On a board whose display has a CPU of its own (the dot-matrix boards of Data East and Corvexa)
// a display row holds its cells, then a memory write of that screen (address, count, bytes),
// which the display board's program makes while the screen is up: a show's write of the display
// board's memory becomes a row 0 of the state's words with the step's bytes.
//
// The data block of the 6502 program (System 80, System 3, Alvin G; tests/fixtures/roms/
// game6502.inc holds the layout's offsets; words lowest byte first; version 1): the same facts
// with twelve switch columns and sixteen lamp columns, the board's display bytes, the places of
// each player's score, the codes the places hold (the score forms of BoardGamePlaces but the
// digits in high nibbles, in the program's own codes; a tenth of the score), the high-score
// entries' count and step, the initials' code and the player byte's base and no-game value; a
// scene may also write the display board's memory (6) and hold a solenoid on (7); the program
// clears the memory of a scene's writes when the state ends, four writes at most. It empties no
// holes by their solenoids.

#include "boards/BoardCommon.h"
#include "boards/EmuTableSetup.h"
#include "tables/common/RomTable.h"

#include <cstdint>
#include <string>
#include <vector>

class CPBTable;

// The facts of one table for our game program.
// A hole where a ball rests on a switch until the machine kicks it out with a solenoid (table
// switch and solenoid numbers, or matrix numbers in RomGameTable).
struct RomKicker {
    int32_t switchNumber = 0;
    int32_t solenoid = 0;
};

struct RomGameTable {
    int tableId = 0;
    EmuFamily family = EmuFamily::None;
    const char* className = "";
    int ballsPerGame = 3;
    int startSwitch = 0; // matrix numbers (1..96), 0: none
    int tiltSwitch = 0;
    int coinSwitch = 0;
    std::vector<int> troughSwitches;
    int ejectSolenoid = 0; // matrix number (1..64)
    // Switches that never score: the start, tilt, coin, trough, kicker and flipper button switches
    // and those the board's set-up closes.
    std::vector<int> quietSwitches;
    std::vector<RomKicker> kickers;  // matrix numbers
    uint8_t switchPolarity[12] = {}; // bit m - 1: matrix switch m reads 0 when closed
    int flipperButtons[4] =
        {}; // the cabinet buttons of the left, right, second left and second right flipper
    bool freePlay = true;
    BoardGamePlaces places;
    // The class's shows of the tilt, the game over and the initials (kRomState*).
    bool shows[3] = {};
    RomStateShow show[3];
};

// The table's "PBTable" block read from a definition text (a resource, or a file when rsid is 0)
// into the table, as its load reads it; with `kickers`, also the definition's outholes (ball
// drains with a switch and a solenoid), as table switch and solenoid numbers. 1 when read.
int RomGameData_ReadDefinition(CPBTable& table, const char* path, uint32_t rsid,
                               std::vector<RomKicker>* kickers = nullptr);

// The facts of a loaded class (or one whose definition was read), with the kickers of its
// definition (ReadDefinition).
// Runs the family's set-up for the table id and leaves EmuHW cleared from Initialized on and EMUIO
// as it was. 1, or 0 with the reason.
int RomGameData_Gather(CPBRomTable& table, RomGameTable* out, std::string* error,
                       const std::vector<RomKicker>& kickers = {});

// The data file of the family's program. 1, or 0 with the reason (a family without a program of
// ours, or something the board cannot do).
int RomGameData_Encode(const RomGameTable& table, std::vector<uint8_t>* bytes, std::string* error);

// Both steps.
int RomGameData_Make(CPBRomTable& table, std::vector<uint8_t>* bytes, std::string* error,
                     const std::vector<RomKicker>& kickers = {});

// The families whose program reads these data files.
bool RomGameData_HasEncoder(EmuFamily family);

// Where a program keeps room for its data block: the mark "GAMEDATA" then the room's size (two
// bytes, big-endian), from the mark's address. Puts the data block there (over the mark): 1, or 0
// with the reason (no room, or the block does not fit).
int RomGameData_Place(std::vector<uint8_t>& image, const std::vector<uint8_t>& data, std::string* error);

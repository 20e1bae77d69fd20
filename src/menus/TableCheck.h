#pragma once

#include "table/TableNeeds.h"

#include <cstdint>
#include <string>

// The check of a table against the data folder (the working folder): its class, its package file
// and every resource its class needs from the package (TableNeeds.h: the class's profile), each
// found, missing or of the wrong size. The catalogue offers a table only when the check passes
// (IsTableAvailable), and the check command (--check-tables) prints it for every table.

enum class TableResourceState : uint8_t {
    Found,
    Missing,
    WrongSize,
    Damaged, // found, but its bytes do not read or unpack (only a deep check reads them)
};

struct TableCheckItem {
    TableNeed need;
    // Of a run of items, the state of the first that is not found in its size (Found: all are).
    TableResourceState state = TableResourceState::Missing;
    uint32_t foundSize = 0; // the size of that item (of the resource when all are found)
    int16_t badItem = -1;   // which item of the run that is (0 for a single resource); -1: none
};

struct TableCheck {
    int tableId = 0;
    const char* className = nullptr; // the catalogue's class of the id (null: none)
    bool classBuilt = false;
    char packagePath[256] = {}; // "PC11\Resource\T<Machine>.rez"; empty: no package of its own
    bool packageFound = false;
    char packageProblem[128] = {};              // why the file does not read as an archive; empty: it does
    int32_t packageFirst = 0, packageCount = 0; // the global indices the file holds
    int itemCount = 0;
    TableCheckItem items[kTableNeedsMax + 1]; // the definition first, then the class's needs
    // The archive the game also opens whose global indices the package's share (it then cannot
    // open the package); empty: none.
    char collision[512] = {};
    // The steps a load runs up to the machine's start, read from the files without drawing: the
    // definition's Resources row (the global indices the load reads; 0 and 0 without one), the
    // enum file that names them, and every resource of the definition's package and of the row
    // read and unpacked, every picture decoded.
    bool hasResourcesRow = false;
    char resourcesNames[2][64] = {}; // the row's two names
    bool resourcesResolved = false;  // both found in the enum file
    int32_t resourcesFirst = 0, resourcesLast = 0;
    char enumPath[160] = {}; // "PC11/Resource/Tables/T<Machine>_Enums.csv"; empty: none named
    bool enumFound = false;
    char loadProblem[512] = {}; // the first step that fails, with the resource's id and what to do
    // The machine's start could not be tried (a table is loaded): it is tried at the next check.
    bool machinePending = false;
    bool offered = false;
    char reason[640] = {}; // why it is not offered, for the player; empty when offered
    // The first required resource that was found but does not read (-1: none).
    int damagedItem = -1;
};

// Checks a table id: its package, what its class needs, the other archives the game opens (no two
// may share a global index) and the load's steps up to the machine's start (TableCheck::
// loadProblem). The catalogue and the check command run the same check; what it read from a
// package is kept until the package, its enum file or the resource folder changes.
void TableCheck_Run(int tableId, TableCheck* out);
// The last answer of TableCheck_Run for the table: 1 offered, 0 not, -1 not checked yet. The
// table select's tiles show it (a tile fades as soon as a check finds the table no longer offered).
int TableCheck_LastAnswer(int tableId);
// Forgets what the checks read (the next check reads the files again).
void TableCheck_Forget();
// The identity of a file as it is on disk now (device, inode, size, times of change), by which the
// check and the load tell that a package was replaced; empty when it is not there.
std::string TableCheck_FileStamp(const char* path);
// The check command: "--check-tables [ID or title ...]" run in the data folder. Prints every table
// (or those named) with its class, package, resources, load steps and whether it is offered;
// answers the exit code: 0 when every table whose package is present is offered, 1 otherwise, 2
// when the working folder is no data folder or a name matches no table.
int TableCheck_Main(int argc, char** argv);

// docs/tables.md: every table with its id, title, board, class and package file, and what its
// package must hold (resource ids, what each is, its size, needed or optional), from the same
// lists as the check. Every table class the program registers appears in it.
std::string TableCheck_Markdown();

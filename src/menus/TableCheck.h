#pragma once

#include "table/TableLoadReason.h"
#include "table/TableNeeds.h"

#include <cstdint>
#include <string>

// The check of a table against the data folder (the working folder): the table's load itself
// (TableLoad.h), run on a scratch table that is never drawn (no window, no sound: no renderer's
// device, voices that do not start, a machine that is stopped again), its class's start included,
// so that a table it offers starts and a table it refuses is refused in the load's words. The
// steps that read files alone (the class, the package, what the class needs) give the facts the
// check command prints. A whole load's answer is kept for the inputs it ran on (the package's bytes,
// its enum file, the game's own archives, the program: TableCheckCache.h), here and in the cache
// folder, so that unchanged packages are not loaded again. The catalogue offers a table only when
// the check passes (IsTableAvailable), and the check command (--check-tables) prints it for every
// table.

enum class TableResourceState : uint8_t {
    Found,
    Missing,
    WrongSize,
    Damaged,   // found, but its bytes do not read or unpack (the check command reads them)
    WrongType, // found, but packed as a type the load turns into something else (a picture, a model)
};

struct TableCheckItem {
    TableNeed need;
    // Of a run of items, the state of the first that is not found in its size (Found: all are).
    TableResourceState state = TableResourceState::Missing;
    uint32_t foundSize = 0;        // the size of that item (of the resource when all are found)
    int16_t badItem = -1;          // which item of the run that is (0 for a single resource); -1: none
    bool directoryDamaged = false; // Damaged: the directory of its package in the file does not read
    char directoryProblem[160] = {}; // directoryDamaged: what is wrong with that directory
    bool noPackage = false;          // Missing: its package's global index holds a single resource
    uint16_t foundType = 0;          // WrongType: the type it is packed as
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
    // The load's own answer once the steps from the files passed (TableLoad.h): the clause of the
    // step that stopped it; empty when it loaded.
    char loadProblem[kTableReasonMax] = {};
    // The load could not run (a table is loaded): the answer is the files' alone, and the load runs
    // at the next check once none is.
    bool machinePending = false;
    bool offered = false;
    char reason[kTableReasonMax] = {}; // why it is not offered, for the player; empty when offered
};

// Checks a table id: the load's steps from the files, then (when they pass) the whole load's
// answer: kept, or run on a scratch table when no table is loaded (machinePending when one is),
// once for every choice the load draws (TableChoices.h): offered only when each loads. The check
// command, the table select and Play's guards all ask through here, so they give one answer.
void TableCheck_Run(int tableId, TableCheck* out);
// The table select's question, answered at once: 1 offered, 0 not, -1 when its whole load is still
// to run. Such a table is queued, and TableCheck_Pump runs its loads, one a call, so that the
// table select opens at once and its tiles follow the checks (TableCheck_LastAnswer).
int TableCheck_Ask(int tableId);
// One whole load of the first table asked about (none while a table is loaded); the tables still
// waiting. The table select calls it once a frame.
int TableCheck_Pump();
// The last complete answer of a check of the table: 1 offered, 0 not, -1 not checked yet. The
// table select's tiles show it (a tile fades as soon as a check finds the table no longer offered).
int TableCheck_LastAnswer(int tableId);
// Logs a table's refusal ("Table 61: Belvardine cannot be played: ...") unless it is the one last
// logged for the table: whoever meets a refusal (the check, Play, the main menu) logs it this way,
// so that the log holds one line for it.
void TableCheck_LogRefusal(int tableId, const char* sentence);
// Forgets what the checks read and answered in this run (the next check reads the files again; the
// answers kept in the cache folder stay).
void TableCheck_Forget();
// What Play's load of a table (or another whole load) says of the table's check: a failure for a
// reason of the files, which the check's own loads did not meet, is kept as the table's answer (here
// and in the cache folder); a load that passed, or failed for a passing want (TableLoad_ReasonPasses:
// memory, the display) or without a reason, changes nothing.
void TableCheck_NoteLoad(int tableId, bool loaded, const char* reason);
// The overlap of the package's global indices with another archive the game opens (collision).
void TableCheck_FindCollision(TableCheck* c);
// The maker a table's own definition names (its "Maker" row), "" when it names none or the table's
// package is not there: a table of someone's own (the demo tables are the program's) in the
// catalogue's place of a machine, whose facts are then not that machine's.
const char* TableCheck_OwnMaker(int tableId);
// The identity of a file as it is on disk now (device, inode, size, times of change), by which the
// check and the load tell that a package was replaced; empty when it is not there.
std::string TableCheck_FileStamp(const char* path);
// The check command: "--check-tables [ID or title ...]" run in the data folder. Prints every table
// (or those named) with its class, package, resources, load steps and whether it is offered;
// answers the exit code: 0 when every table whose package is present is offered, 1 otherwise, 2
// when the working folder is no data folder or a name matches no table. TableCheck_Main sets up the
// engine a load needs in a process of its own (the game's start does not run: no window, no sound
// device, no log of the game's), then runs TableCheck_Command, which a running engine runs as it is.
int TableCheck_Main(int argc, char** argv);
int TableCheck_Command(int argc, char** argv);

// docs/tables.md: every table with its id, title, board, class and package file, and what its
// package must hold (resource ids, what each is, its size, needed or optional), from the same
// lists as the check. Every table class the program registers appears in it.
std::string TableCheck_Markdown();

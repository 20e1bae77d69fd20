#pragma once

// Starting a table's machine: its ROM images into the board's slots, the board's set-up for the
// table id, then its attract-mode state restored. A table's Init runs these steps on the
// resources its load read; the table check runs the same steps on a package's bytes in a scratch
// machine, so that a table it offers reaches its machine's start, and a table it refuses is
// refused in the words the load would use.
//
// A table whose package holds no bytes for its attract-mode state starts its machine from
// power-on: the machine boots as the real one does. Once it has run its boot time with no game
// going, the state it reached is kept, and a restart of the machine starts from that; the same
// state is written to the machine's state file in the data folder ("<short name>.emu"), which a
// package can take as its attract-mode state.

#include "engine/ResourceArchive.h"
#include "table/CPBTable.h"

#include <cstdint>
#include <vector>

// The bytes of a resource: data null when the resource is not there or has no bytes; found
// when it is there with bytes (data null then: they do not read).
struct TableMachineBytes {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    bool found = false;
};
using TableMachineSource = TableMachineBytes (*)(void* context, RSID rsid);

// The bytes of a loaded resource, as a table's Init reads them.
TableMachineBytes TableMachine_LoadedBytes(void* context, RSID rsid);

struct TableMachineRoms {
    int tableId = 0;
    RSID sources[3] = {};                  // CPU, second CPU and display ROM resources (0: none)
    const PBRomTarget* classSlots[3] = {}; // the slots the class names for them (null: none)
    RSID emuSamples = 0;                   // the sound table (0: none)
};

// The ROM images into their slots and the machine's set-up for the table id. 1 when it started;
// 0 with the reason, a clause for the player that says what to do ("its CPU ROM image (4285:0)
// cannot be loaded: ..."): no machine runs then. Nothing is logged: the caller says it once.
int TableMachine_Start(const TableMachineRoms& roms, TableMachineSource source, void* context, char* reason,
                       int reasonSize);
// Restores the attract-mode state rsid from its bytes. Without bytes the machine stays at
// power-on (1). 0 with the reason ("its attract-mode state (2009:6) is another machine's ...: put
// there ...") when the state is refused; the machine is then as it was before.
int TableMachine_RestoreState(RSID rsid, const TableMachineBytes& bytes, char* reason, int reasonSize);
// The NVRAM defaults rsid against the started machine's NVRAM: 1 when the package holds none
// (the machine sets its own) or exactly as many bytes as the machine's NVRAM (the file the game
// keeps after a game); 0 with the reason ("its NVRAM defaults (2009:7) have 8,000 bytes, not the
// 8,192 of this machine's NVRAM: ...") when not: a machine never reads an image of another size.
int TableMachine_CheckNvram(RSID rsid, const TableMachineBytes& bytes, char* reason, int reasonSize);
// Stops a started machine: the board's shutdown, the sound channels and its sound table.
void TableMachine_Stop();
// Whether a machine started through TableMachine_Start runs now (and has not been stopped).
bool TableMachine_Running();

// The machine started from power-on: it boots, and after its boot time with no game going the
// state it reached is kept and written (TableMachine_Stepped counts the steps).
void TableMachine_StartedFromPowerOn(int tableId);
void TableMachine_Stepped(bool gameGoing);
// The kept state, or null.
const std::vector<uint8_t>* TableMachine_KeptState();
// A restart of the machine outside operator mode: after the machine's reset, its attract-mode
// state when its package has one, else the state it reached after power-on when one is kept.
void TableMachine_RestartFromState(RSID attractState);

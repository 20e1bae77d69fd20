#pragma once

// What a table needs from its package: one entry per resource, with what it is, whether the table
// starts without it, and the size the table wants. A table class's profile gives the list
// (tables/common/RomTable.h), the table catalogue's check, the check command (--check-tables) and
// docs/tables.md read it, so the three say the same.

#include "engine/ResourceArchive.h"

#include <cstdint>

enum class TableNeedKind : uint8_t {
    Definition,       // the table definition
    CpuRom,           // a CPU ROM image (or a piece of one, from its package)
    Cpu2Rom,          // the second CPU ROM image
    DmdRom,           // the display board's ROM image
    SoundTable,       // the sound-command table ("emuSamples")
    AttractState,     // a machine state the table starts the attract mode from
    NvramDefaults,    // the NVRAM of a machine set to its factory defaults
    DisplayPicture,   // a picture the class compares with the display (its own set)
    ReferencePicture, // a reference picture of the display (the class draws its own without it)
    DisplayPage,      // a page the table shows on the display in place of one of the machine's
    Other,            // any other resource (the note says what)
    Object,           // an object of the definition that the class's start looks up by its name
};

struct TableNeed {
    RSID rsid = 0;
    TableNeedKind kind = TableNeedKind::Other;
    uint8_t required = 1;       // 0: the table starts without it (the note says what happens then)
    uint8_t atLeast = 0;        // 1: size is the least size, more is fine
    int16_t piece = -1;         // a ROM image's piece (an item of the ROM's package); -1 the whole image
    uint32_t size = 0;          // bytes; 0: any size
    uint16_t count = 1;         // a run of that many items from rsid on (rsid + 0, 1, ...), each alike
    const char* name = nullptr; // a picture's name ("A"), or null
    const char* note = nullptr; // what it shows, or what the table does without it; null: nothing
    // A ROM image's resource of the class that it is read from (TableNeeds_AddRoms): 0, 1 or 2
    // for the CPU, second CPU or display ROM resource; -1 for any other need.
    int8_t romSource = -1;
    RSID romSourceRsid = 0;
};

// An object a table class's start looks up by name in the definition and cannot start without: a
// PBObject block of that name (one the class draws, as a mirror's parts, needs its actor too: its
// start asks CPBTable::NeededObject). A class declares the list once; its start reads the same
// list, the load checks each is there before the start (the check with it); docs/tables.md too.
struct TableObjectNeed {
    const char* name;
    const char* what; // what it is on the table, for docs/tables.md
};

// Appends the objects as needs (kind Object) to a list of at most max; the new count.
int TableNeeds_AddObjects(const TableObjectNeed* objects, int objectCount, TableNeed* list, int count,
                          int max);

// Enough for the longest list of a class.
constexpr int kTableNeedsMax = 64;

// What the kind is, for a player: "CPU ROM image", "sound table", "reference picture".
const char* TableNeed_What(TableNeedKind kind);
// The need in words: its kind, its piece or name ("CPU ROM image piece 2", "reference picture A").
void TableNeed_Describe(const TableNeed& need, char* out, int size);
// The resource id as the manifests and the lists write it: "4285:0" for a package member, "4290"
// for a resource outside packages.
void TableNeed_FormatId(RSID rsid, char* out, int size);
// The resource id in words, for the player's lines: "package 4285, item 0", "resource 4290".
void TableNeed_SayId(RSID rsid, char* out, int size);
// The need's ids: its resource id, or a run "5120:0 to 5120:132".
void TableNeed_FormatIds(const TableNeed& need, char* out, int size);

// Appends a need to a list of at most max; the new count (the list stays as it is when full).
int TableNeeds_Add(TableNeed* list, int count, int max, const TableNeed& need);

// The ROM images the board of a table id takes from the table's three ROM resources (0: none):
// one need per ROM route of its family (TableRoms_Routes), with the size its board wants; a
// route the table's board does not use is left out. Appended to list (count entries so far);
// the new count.
int TableNeeds_AddRoms(int tableId, RSID cpu, RSID cpu2, RSID dmd, TableNeed* list, int count, int max);

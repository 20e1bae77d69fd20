#pragma once

#include "engine/ResourceArchive.h"
#include "table/CPBTable.h"

#include <cstdint>

// Where the table's ROM resources go on its board: every board family names its own ROM slots
// (a WPC CPU ROM, a 6800 board's pieces, a display board's ROM); the table's Init stores the
// loaded images into them through one list of routes per family.

enum : int8_t {
    kPBRomSourceCpu = 0,  // the table's CPU ROM resource
    kPBRomSourceCpu2 = 1, // its second CPU ROM resource
    kPBRomSourceDmd = 2,  // its display ROM resource
};

// One ROM image of a board: the resource it comes from (item -1: the source resource itself;
// item k: item k of the source's package), whether the table cannot run without it, and the
// board's slot.
struct PBRomRoute {
    int8_t source;
    int8_t item;
    uint8_t required;
    PBRomTarget target;
};

constexpr int kPBRomRoutesMax = 8;

// The routes of the board family of a table id (a few ids of a family take other items); the
// count written (0 for a table without a machine of its own).
int TableRoms_Routes(int tableId, PBRomRoute* out, int max);

// The resource a route reads, 0 when its source is 0.
RSID TableRoms_RouteRsid(const PBRomRoute& route, RSID source);

// Empties every family's ROM slots (the images of the table before are gone with it).
void TableRoms_ClearSlots();

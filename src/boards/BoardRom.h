#pragma once

// A ROM image that a table hands to its board: the data of a loaded ROM resource and its size.
// The table core stores into the slot that the board family names for each of its ROMs; the
// board checks the image before it runs it.

#include "emu/core/EmuPages.h"

#include <cstdint>

struct BoardRomSlot {
    const uint8_t* Data; // null while no image is given
    uint32_t Size;       // bytes at Data
};

// 1 when the slot holds an image of exactly expectedSize bytes. Otherwise a log line names the
// board's ROM (what) and the fault, and the answer is 0.
int Board_CheckRomImage(const BoardRomSlot* slot, uint32_t expectedSize, const char* what);

// Maps the pages of [first, first + size) of a CPU's page table for reading to the slot's image
// from offset on; where the image does not hold all of it (or there is none), back to the read
// handler, which answers such reads itself.
void Board_MapRomWindow(EmuPageMap* pages, uint32_t first, uint32_t size, const BoardRomSlot& rom,
                        uint32_t offset);

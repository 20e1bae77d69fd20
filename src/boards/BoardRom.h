#pragma once

// A ROM image that a table hands to its board: the data of a loaded ROM resource and its size.
// The table core stores into the slot that the board family names for each of its ROMs; the
// board checks the image before it runs it.

#include <cstdint>

struct BoardRomSlot {
    const uint8_t* Data; // null while no image is given
    uint32_t Size;       // bytes at Data
};

// 1 when the slot holds an image of exactly expectedSize bytes. Otherwise a log line names the
// board's ROM (what) and the fault, and the answer is 0.
int Board_CheckRomImage(const BoardRomSlot* slot, uint32_t expectedSize, const char* what);

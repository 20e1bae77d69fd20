#pragma once

// A display picture: a record of a frame of the machine's 128 x 32 dot display in the display's own
// shade layout (6,144 bytes) and the rectangle the table compares of it (four 32-bit numbers, least
// significant byte first, from byte 6,144: left, top, right, bottom; left and top the first dot
// compared, right and bottom one past the last). The one reader of such records: every class that
// compares them reads them here, in its load (and so in the table check, which runs the load).

#include "engine/ResourceArchive.h"

#include <cstdint>
#include <string>

constexpr uint32_t kDisplayPictureRectAt = 6144;
constexpr uint32_t kDisplayPictureBytes = kDisplayPictureRectAt + 16;
constexpr int kDisplayPictureWidth = 128, kDisplayPictureHeight = 32;

struct DisplayPictureRect {
    int32_t x0, y0, x1, y1;
};

// The record of the display picture rsid (size bytes at data; a record shorter than minBytes, the
// size its class wants, is refused): its rectangle, which must lie within the display with left <=
// right and top <= bottom. False with the reason, a clause for the player that names the item and
// says what to do ("its display picture (5559:4) compares the rectangle (0, 0, 200, 32), which
// leaves the 128 x 32 display: ..."); data null: it did not load.
bool DisplayPicture_Read(RSID rsid, const uint8_t* data, uint32_t size, uint32_t minBytes,
                         DisplayPictureRect* rect, std::string* reason);

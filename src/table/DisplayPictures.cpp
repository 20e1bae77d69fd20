/*
 * Turns the bytes of one display picture into a checked rectangle. The checks run in a fixed
 * order, missing data, then length, then bounds, so each may rely on those before it. A failure
 * writes its reason and leaves the caller's rectangle as it was; success writes the rectangle and
 * leaves the reason alone.
 */
#include "table/DisplayPictures.h"

#include "engine/RezFormat.h"
#include "table/TableNeeds.h"

#include <cstdio>

namespace display_pictures {

// Puts the number together byte by byte, so neither the alignment of p nor the byte order of the
// host matters.
int32_t ReadInt(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

} // namespace display_pictures

bool DisplayPicture_Read(RSID rsid, const uint8_t* data, uint32_t size, uint32_t minBytes,
                         DisplayPictureRect* rect, std::string* reason) {
    using display_pictures::ReadInt;
    char id[24], text[512];
    TableNeed_FormatId(rsid, id, int(sizeof id));
    // Whatever the caller asks for, at least 6,160 bytes are required, which keeps the sixteen
    // bytes read from 6,144 on inside the record.
    if (minBytes < kDisplayPictureBytes) minBytes = kDisplayPictureBytes;
    if (!data) {
        std::snprintf(
            text, sizeof text,
            "its display picture (%s) cannot be loaded: put it in its package, and the package's global "
            "index in its definition's Resources row (docs/tables.md, docs/definition.md)",
            id);
        *reason = text;
        return false;
    }
    if (size < minBytes) {
        std::snprintf(
            text, sizeof text,
            "its display picture (%s) has %s bytes, not at least %s: put there the picture's record, its "
            "frame and the rectangle it compares (docs/definition.md, \"Pictures of the display\")",
            id, RezThousands(size).c_str(), RezThousands(minBytes).c_str());
        *reason = text;
        return false;
    }
    const uint8_t* at = data + kDisplayPictureRectAt;
    const DisplayPictureRect r = {ReadInt(at), ReadInt(at + 4), ReadInt(at + 8), ReadInt(at + 12)};
    // Right and bottom may equal the display size: (0, 0, 128, 32) passes, and so does an empty
    // (5, 5, 5, 5).
    if (r.x0 < 0 || r.y0 < 0 || r.x1 > kDisplayPictureWidth || r.y1 > kDisplayPictureHeight || r.x0 > r.x1 ||
        r.y0 > r.y1) {
        std::snprintf(
            text, sizeof text,
            "its display picture (%s) compares the rectangle (%d, %d, %d, %d), which leaves the %d x %d "
            "display: put there a record whose rectangle (four 32-bit numbers from byte %u: left, top, "
            "right, bottom) lies within it (docs/definition.md, \"Pictures of the display\")",
            id, int(r.x0), int(r.y0), int(r.x1), int(r.y1), kDisplayPictureWidth, kDisplayPictureHeight,
            kDisplayPictureRectAt);
        *reason = text;
        return false;
    }
    *rect = r;
    return true;
}

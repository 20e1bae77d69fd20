// Display pictures: a record of a display frame and the rectangle a table compares of it, read as
// every class that compares them reads it (DisplayPicture_Read, in the load and so in the check).
// What it takes lies within the 128 x 32 display; what it refuses says why.
// Input: the record.

#include "FuzzSupport.h"

#include "table/DisplayPictures.h"

#include <cstdio>
#include <cstdlib>

void FuzzTarget_Init() {}

// A record whose rectangle is [x0, x1) x [y0, y1), size bytes long.
FuzzBytes Record(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t size = kDisplayPictureBytes) {
    FuzzBytes b(size, 0);
    const int32_t corners[4] = {x0, y0, x1, y1};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            b[kDisplayPictureRectAt + 4 * i + k] = uint8_t(uint32_t(corners[i]) >> (8 * k));
    return b;
}

void FuzzTarget_Seeds(FuzzSeeds* seeds) {
    // Records every class reads: the whole display, a part of it, its last dot alone, and a record
    // with the room one class keeps after it. A reader that refuses one of them refuses real tables.
    const struct {
        FuzzBytes record;
        uint32_t least;
    } good[] = {
        {Record(0, 0, 128, 32), kDisplayPictureBytes},
        {Record(10, 4, 100, 20), kDisplayPictureBytes},
        {Record(127, 31, 128, 32), kDisplayPictureBytes},
        {Record(0, 0, 128, 32, kDisplayPictureBytes + 24), kDisplayPictureBytes + 24},
    };
    for (const auto& g : good) {
        DisplayPictureRect r{};
        std::string reason;
        if (!DisplayPicture_Read(RSID(0x15B10004), g.record.data(), uint32_t(g.record.size()), g.least, &r,
                                 &reason)) {
            std::fprintf(stderr, "a good display picture is refused: %s\n", reason.c_str());
            std::abort();
        }
        seeds->push_back(g.record);
    }
    // And what none reads: past the display's edge, a rectangle turned over, one record cut short.
    seeds->push_back(Record(0, 0, 129, 32));
    seeds->push_back(Record(50, 0, 10, 32));
    seeds->push_back(FuzzBytes(kDisplayPictureBytes - 1, 0));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DisplayPictureRect r{};
    std::string reason;
    const uint32_t n = uint32_t(size > UINT32_MAX ? UINT32_MAX : size);
    for (uint32_t least : {kDisplayPictureBytes, kDisplayPictureBytes + 24}) {
        if (DisplayPicture_Read(RSID(0x15B10004), data, n, least, &r, &reason)) {
            if (r.x0 < 0 || r.y0 < 0 || r.x0 > r.x1 || r.y0 > r.y1 || r.x1 > kDisplayPictureWidth ||
                r.y1 > kDisplayPictureHeight || n < least)
                std::abort();
        } else if (reason.empty()) {
            std::abort();
        }
    }
    return 0;
}

// Display pictures: a record of a display frame and the rectangle a table compares of it, read as
// every class that compares them reads it (DisplayPicture_Read, in the load and so in the check).
// What it takes lies within the 128 x 32 display; what it refuses says why.
// Input: the record.

#include "FuzzSupport.h"

#include "table/DisplayPictures.h"

#include <algorithm>
#include <cstdlib>

void FuzzTarget_Init() {}

void FuzzTarget_Seeds(FuzzSeeds* seeds) {
    FuzzBytes whole(kDisplayPictureBytes, 0);
    const uint8_t rect[16] = {0, 0, 0, 0, 0, 0, 0, 0, 128, 0, 0, 0, 32, 0, 0, 0};
    std::copy(std::begin(rect), std::end(rect), whole.begin() + kDisplayPictureRectAt);
    seeds->push_back(whole);
    FuzzBytes longer = whole;
    longer.resize(kDisplayPictureBytes + 24, 0); // a record with the room one class keeps after it
    seeds->push_back(longer);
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

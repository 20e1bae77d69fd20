#pragma once

// Reference frames of ours for table 90's display clips: frame f's picture is a bar in row
// f mod 32, 8 x (f / 32 + 1) dots long, in plane 0, compared over the whole display unless told;
// and the package of all 133 records at the ids the table loads them from.

#include "engine/ResourceArchive.h"
#include "tables/common/RomTable.h"
#include "tables/wpc/HalvercrossClips.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace halvercross_frames {

inline std::vector<uint8_t> Record(int f, HalvercrossRect rect = {0, 0, 128, 32},
                                   size_t size = kHalvercrossFrameRecord) {
    std::vector<uint8_t> r(size, 0);
    const int y = f % 32, length = 8 * (f / 32 + 1);
    for (int x = 0; x < length && size >= 1536; ++x) r[size_t(16 * y + x / 8) * 3] |= uint8_t(1u << (x % 8));
    if (size >= 6160) std::memcpy(&r[6144], &rect, sizeof rect);
    return r;
}

// Frame f's picture as three 512-byte planes one after the other (the rig's display writer).
inline std::vector<uint8_t> Picture(int f) {
    const std::vector<uint8_t> r = Record(f);
    std::vector<uint8_t> planes(1536);
    for (int plane = 0; plane < 3; ++plane)
        for (int at = 0; at < 512; ++at) planes[size_t(plane * 512 + at)] = r[size_t(3 * at + plane)];
    return planes;
}

// The 133 records as package items (`missing`: one left out).
inline std::map<RSID, std::string> Resources(int missing = -1) {
    std::map<RSID, std::string> items;
    for (int f = 0; f < kHalvercrossClips; ++f) {
        if (f == missing) continue;
        const std::vector<uint8_t> r = Record(f);
        items[RomRsid(0x1400, uint32_t(f))] = std::string(r.begin(), r.end());
    }
    return items;
}

} // namespace halvercross_frames

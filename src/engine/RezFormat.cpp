/*
 * Converts archive records between raw little-endian bytes and structures, and judges whether what
 * they claim can be true. Checking runs from the outside in: the file size and header give the
 * layout, whose dataEnd then bounds each entry, and a package's directory is checked entry by
 * entry before its entries are compared with each other. The checks report through a returned
 * string, where empty means accepted. No state is kept between calls.
 */
#include "engine/RezFormat.h"

#include "engine/Lz.h"
#include "engine/Str.h"

#include <algorithm>
#include <cstring>

namespace {

uint16_t Get16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t RezGet32(const uint8_t* p) {
    // Each byte is widened to unsigned before shifting, because a top byte of 128 or more shifted
    // by 24 as an int would reach the sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t Get64(const uint8_t* p) {
    return uint64_t(RezGet32(p)) | uint64_t(RezGet32(p + 4)) << 32;
}

void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

void Put64(uint8_t* p, uint64_t v) {
    Put32(p, uint32_t(v));
    Put32(p + 4, uint32_t(v >> 32));
}

} // namespace

uint64_t RoundUpTo2048(uint64_t n) {
    // Adding 2047 and clearing the low 11 bits rounds up: 2,400 becomes 4,447, then 4,096, while
    // an exact 2,048 stays 2,048.
    return (n + 2047) & ~uint64_t(2047);
}

RezHeader RezHeader_Read(const uint8_t* b) {
    RezHeader h{};
    h.unused0 = RezGet32(b + 0);
    h.firstIndex = int32_t(RezGet32(b + 4));
    h.count = int32_t(RezGet32(b + 8));
    h.value0 = RezGet32(b + 12);
    h.value1 = Get64(b + 16);
    h.value2 = Get64(b + 24);
    h.unused1 = Get64(b + 32);
    return h;
}

// Writes 40 bytes at b; the rest of a trailer is left for the caller to fill.
void RezHeader_Write(const RezHeader& h, uint8_t* b) {
    Put32(b + 0, h.unused0);
    Put32(b + 4, uint32_t(h.firstIndex));
    Put32(b + 8, uint32_t(h.count));
    Put32(b + 12, h.value0);
    Put64(b + 16, h.value1);
    Put64(b + 24, h.value2);
    Put64(b + 32, h.unused1);
}

RezDirEntry RezDirEntry_Read(const uint8_t* b) {
    RezDirEntry e{};
    e.offset = RezGet32(b + 0);
    e.storedSize = RezGet32(b + 4);
    e.unpackedSize = RezGet32(b + 8);
    e.type = Get16(b + 12);
    e.flags = Get16(b + 14);
    // The unread bytes are carried along so that reading an entry and writing it back reproduces
    // all 24 bytes.
    std::memcpy(e.unused, b + 16, sizeof e.unused);
    return e;
}

void RezDirEntry_Write(const RezDirEntry& e, uint8_t* b) {
    Put32(b + 0, e.offset);
    Put32(b + 4, e.storedSize);
    Put32(b + 8, e.unpackedSize);
    Put16(b + 12, e.type);
    Put16(b + 14, e.flags);
    std::memcpy(b + 16, e.unused, sizeof e.unused);
}

RezPackageHeader RezPackageHeader_Read(const uint8_t* b) {
    RezPackageHeader h{};
    h.memberCount = RezGet32(b);
    std::memcpy(h.unused, b + 4, sizeof h.unused);
    return h;
}

void RezPackageHeader_Write(const RezPackageHeader& h, uint8_t* b) {
    Put32(b, h.memberCount);
    std::memcpy(b + 4, h.unused, sizeof h.unused);
}

std::string RezThousands(uint64_t n) {
    // The largest 64-bit value has 20 digits and 6 separators, 26 characters, so the buffer has
    // room to spare.
    char text[32];
    StrFormatThousands(text, int(sizeof text) - 1, n);
    return text;
}

std::string RezLayout_Read(uint64_t fileSize, const RezHeader& h, RezLayout* out) {
    *out = RezLayout{};
    if (fileSize < kRezTrailerSize) return "shorter than an archive's trailer";
    // Offsets are 32-bit, and this limit also lets dataEnd be narrowed to 32 bits below.
    if (fileSize > 0xFFFFFFFFu) return "larger than an archive can be (4 GiB)";
    // A file cut short ends in its data (zeros, a ROM image's bytes), not in a trailer: a header
    // of no archive, or one whose directory would not fit before it.
    const char* cutShort = "it ends without an archive's trailer (cut short?)";
    // An all-zero header would pass the range test below as an empty archive at index 0, so it has
    // to be caught separately.
    if (h.firstIndex == 0 && h.count == 0 && h.value0 == 0 && h.value1 == 0 && h.value2 == 0) return cutShort;
    // The sum is taken in 64 bits so two large values cannot overflow. First index 9,990 with 10
    // entries just fits the table; 11 entries do not.
    if (h.firstIndex < 0 || h.count < 0 || int64_t(h.firstIndex) + h.count > kResourceTableSize)
        return cutShort;
    const uint64_t dirBytes = RoundUpTo2048(uint64_t(kRezEntrySize) * uint64_t(h.count));
    if (dirBytes + kRezTrailerSize > fileSize) return cutShort;
    out->first = h.firstIndex;
    out->count = h.count;
    // The check above keeps this from going below zero. A 10,000-byte file with 100 entries has a
    // 4,096-byte padded directory, so its data ends at 10,000 - 2,048 - 4,096 = 3,856.
    out->dataEnd = uint32_t(fileSize - kRezTrailerSize - dirBytes);
    return std::string();
}

std::string RezEntry_Problem(const RezDirEntry& e, uint32_t dataEnd, bool member) {
    // Widened to 64 bits because offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 and pass.
    // Ending exactly at dataEnd is allowed.
    if (uint64_t(e.offset) + e.storedSize > dataEnd)
        return "its stored bytes run into the archive's directory";
    // Packages are settled first because their flags field holds a directory size, whose bit 0
    // must not be taken for the compressed flag.
    if (e.type == kRezTypePackage) {
        if (member) return "it is a package inside a package";
        if (e.flags < kRezPackageHeaderSize || e.flags > e.storedSize)
            return "it has a bad package directory size";
        return std::string(); // a package's unpacked size is not read
    }
    // A resource stored as it is unpacks to exactly what it stores: a longer or shorter claim is a
    // directory written over, and reading either length would hand the game the wrong bytes.
    if (!RezEntry_Compressed(e) && e.unpackedSize < e.storedSize)
        return "it stores " + RezThousands(e.storedSize) + " bytes but claims " +
               RezThousands(e.unpackedSize);
    // For an uncompressed entry the bound is the stored size itself, so together with the test
    // above only equality passes: with 500 bytes stored, 499 fails there and 501 fails here.
    const uint64_t bound = RezEntry_Compressed(e) ? LzUnpackedBound(e.storedSize) : e.storedSize;
    if (e.unpackedSize > bound)
        return "it claims " + RezThousands(e.unpackedSize) + " unpacked bytes, more than " +
               (RezEntry_Compressed(e)
                    ? "its " + RezThousands(e.storedSize) + " compressed bytes can unpack to"
                    : "the " + RezThousands(e.storedSize) + " bytes it stores");
    // An uncompressed entry that stores and claims 300 MiB passes the earlier tests and is stopped
    // by this fixed cap.
    if (e.unpackedSize > kRezResourceMax)
        return "it claims " + RezThousands(e.unpackedSize) +
               " unpacked bytes, more than any resource the game reads (" + RezThousands(kRezResourceMax) +
               ")";
    return std::string();
}

std::string RezPackage_ReadMembers(const uint8_t* dir, uint32_t dirSize, uint32_t dataEnd,
                                   std::vector<RezDirEntry>* members) {
    members->clear();
    if (!dir || dirSize < kRezPackageHeaderSize) return "its directory is shorter than a package's header";
    const RezPackageHeader ph = RezPackageHeader_Read(dir);
    // Compared in 64 bits before any memory is reserved, so a huge count cannot wrap or trigger a
    // huge allocation. A 64-byte directory holds at most (64 - 16) / 24 = 2 members; spare bytes
    // after the last one are accepted.
    if (kRezPackageHeaderSize + uint64_t(kRezEntrySize) * ph.memberCount > dirSize)
        return "its directory claims " + RezThousands(ph.memberCount) + " members, more than its " +
               RezThousands(dirSize) + " bytes hold";
    members->reserve(ph.memberCount);
    for (uint32_t k = 0; k < ph.memberCount; ++k) {
        const RezDirEntry e = RezDirEntry_Read(dir + kRezPackageHeaderSize + size_t(kRezEntrySize) * k);
        const std::string problem = RezEntry_Problem(e, dataEnd, true);
        if (!problem.empty()) {
            // The list is emptied on failure, so a caller does not see the members read before the
            // bad one.
            members->clear();
            return "its member " + std::to_string(k) + ": " + problem;
        }
        members->push_back(e);
    }
    const std::string shared = RezEntries_Problem(*members, "members", 0, kRezPackageMax);
    if (!shared.empty()) members->clear();
    return shared;
}

std::string RezEntries_Problem(const std::vector<RezDirEntry>& entries, const char* what, int64_t first,
                               uint64_t totalMax) {
    uint64_t total = 0;
    std::vector<size_t> order;
    for (size_t i = 0; i < entries.size(); ++i) {
        // A package's unpacked size is not checked elsewhere, so it must not count towards the
        // total.
        if (entries[i].type != kRezTypePackage) total += entries[i].unpackedSize;
        // Empty entries occupy no bytes; one whose offset lies inside another's data would
        // otherwise be reported as an overlap.
        if (entries[i].storedSize > 0) order.push_back(i);
    }
    // Positions are sorted instead of the entries, so the message can still name directory
    // numbers.
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return entries[a].offset < entries[b].offset; });
    for (size_t k = 1; k < order.size(); ++k) {
        const RezDirEntry& before = entries[order[k - 1]];
        // Comparing neighbours is enough: once sorted, if no entry passes the start of the next,
        // none reaches a later one. Bytes 100 to 149 may be followed by offset 150, but not 149.
        if (uint64_t(before.offset) + before.storedSize > entries[order[k]].offset)
            return std::string("its ") + what + " " + std::to_string(first + int64_t(order[k - 1])) +
                   " and " + std::to_string(first + int64_t(order[k])) + " claim the same stored bytes";
    }
    if (total > totalMax)
        return std::string("its members claim ") + RezThousands(total) +
               " unpacked bytes together, more than " + RezThousands(totalMax) +
               " (the memory resources are loaded into)";
    return std::string();
}

#pragma once

#include <cstdint>

// The stored layout of a .rez resource archive (all numbers little-endian, S the file size):
//
//   [0, S - 2048 - D)        the resources' stored bytes, at the offsets the entries give
//   [S - 2048 - D, S - 2048) the directory: N entries of 24 bytes, padded with unread bytes
//                            to D = N * 24 rounded up to a multiple of 2048
//   [S - 2048, S)            the trailer; only its first 40 bytes (the header) are read
//
// A package (type 19) keeps a directory of its own in the last P bytes of its stored bytes,
// P being the package entry's flags field: a 16-byte package header with the member count M,
// then M entries in the same 24-byte layout (offsets from the start of the archive file).
//
// These structures are the stored records; they are read and written field by field.

constexpr uint32_t kRezTrailerSize = 2048;
constexpr uint32_t kRezHeaderSize = 40;
constexpr uint32_t kRezEntrySize = 24;
constexpr uint32_t kRezPackageHeaderSize = 16;
constexpr uint16_t kRezTypePackage = 19;
constexpr uint16_t kRezFlagCompressed = 0x0001;
constexpr int32_t kResourceTableSize = 10000; // global indices 0 to 9,999

struct RezHeader {
    uint32_t unused0;   // +0, not read
    int32_t firstIndex; // +4, first global index F
    int32_t count;      // +8, resource count N
    uint32_t value0;    // +12 \ kept with the open archive,
    uint64_t value1;    // +16  | not interpreted
    uint64_t value2;    // +24 /
    uint64_t unused1;   // +32, not read
};
static_assert(sizeof(RezHeader) == kRezHeaderSize, "the archive header is 40 bytes");

struct RezTrailer {
    RezHeader header;
    uint8_t unused[kRezTrailerSize - kRezHeaderSize];
};
static_assert(sizeof(RezTrailer) == kRezTrailerSize, "the archive trailer is 2048 bytes");

struct RezDirEntry {
    uint32_t offset;       // +0, file offset of the stored bytes
    uint32_t storedSize;   // +4
    uint32_t unpackedSize; // +8
    uint16_t type;         // +12
    uint16_t flags;        // +14, bit 0 = stored compressed; a package's directory size P
    uint8_t unused[8];     // +16, not read
};
static_assert(sizeof(RezDirEntry) == kRezEntrySize, "a directory entry is 24 bytes");

struct RezPackageHeader {
    uint32_t memberCount; // +0, M
    uint8_t unused[12];   // +4, not read
};
static_assert(sizeof(RezPackageHeader) == kRezPackageHeaderSize, "a package header is 16 bytes");

// n rounded up to a multiple of 2,048 (0 stays 0).
uint64_t RoundUpTo2048(uint64_t n);

RezHeader RezHeader_Read(const uint8_t* bytes);
void RezHeader_Write(const RezHeader& header, uint8_t* bytes);
RezDirEntry RezDirEntry_Read(const uint8_t* bytes);
void RezDirEntry_Write(const RezDirEntry& entry, uint8_t* bytes);
RezPackageHeader RezPackageHeader_Read(const uint8_t* bytes);
void RezPackageHeader_Write(const RezPackageHeader& header, uint8_t* bytes);

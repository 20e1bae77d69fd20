#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// ---- Reading what an archive claims ----
// The one reader of an archive's trailer, directory and package directories: every size, count and
// offset they claim is bounded here by the file's own length and by what a resource can be before
// any memory is taken for it. The resource tables (OpenResourceArchive, LoadPackageDirectory and
// the reads of a resource's bytes), the table check's reader (RezIndex) and rezpack (its listing,
// and every archive it writes, read back before it is kept) all read through it.

// The most bytes one resource unpacks to: the resource heap holds 512 MiB, and no resource the
// game reads comes near this.
constexpr uint32_t kRezResourceMax = 256u << 20;

// Where an archive's parts lie, from its size and its header.
struct RezLayout {
    int32_t first = 0, count = 0;
    uint32_t dataEnd = 0; // the directory's start: every resource's stored bytes lie before it
};
// The layout of an archive of fileSize bytes whose trailer holds header: empty when it is one, else
// what is wrong ("it ends without an archive's trailer (cut short?)").
std::string RezLayout_Read(uint64_t fileSize, const RezHeader& header, RezLayout* out);
// What is wrong with what an entry claims ("claims 4,294,967,295 unpacked bytes ..."), empty when
// nothing: its stored bytes before the directory; a package's directory inside its stored bytes;
// an uncompressed resource unpacking to no more than it stores, a compressed one to no more than
// its stored bytes can give and no more than kRezResourceMax. member: an entry of a package's
// directory (packages do not nest).
std::string RezEntry_Problem(const RezDirEntry& entry, uint32_t dataEnd, bool member);
// The stored bytes of an entry's resource that memory is taken for when it is read: its stored
// size, and its unpacked size when it is stored compressed (an entry RezEntry_Problem passed).
inline bool RezEntry_Compressed(const RezDirEntry& entry) {
    return entry.type != kRezTypePackage && (entry.flags & kRezFlagCompressed) != 0;
}
// A package's own directory (the last entry.flags bytes of its stored bytes, dirSize of them at
// dir): its members, each through RezEntry_Problem, then together through RezEntries_Problem. Empty when it
// reads, else what is wrong ("its member 3 claims ...").
std::string RezPackage_ReadMembers(const uint8_t* dir, uint32_t dirSize, uint32_t dataEnd,
                                   std::vector<RezDirEntry>* members);
// The most bytes the resources of one package or one archive unpack to together: the resource heap.
constexpr uint64_t kRezPackageMax = uint64_t(512) << 20;
// What is wrong with a directory's entries taken together (each passed RezEntry_Problem): two whose
// stored bytes overlap ("its members 3 and 7 claim the same stored bytes", numbered from first), or
// an unpacked total past totalMax (of a package's members). Empty when nothing. what: "members" or
// "entries at global indices".
std::string RezEntries_Problem(const std::vector<RezDirEntry>& entries, const char* what, int64_t first,
                               uint64_t totalMax);
// A byte count as the reasons write it: "4,294,967,295".
std::string RezThousands(uint64_t n);

// A table's package as the table check reads it (RezIndex), without the resource tables: its
// trailer and directory, every global index and every member of its packages found, and the bytes
// of each read as the check reads them. What an archive claims (sizes, counts, offsets) is bounded
// by the file's own length before any memory is taken: an entry that claims 4 GiB (a seed) is
// refused when the file is opened, and no entry reads to more than its stored bytes can give.
// Input: the archive file.

#include "FuzzSupport.h"

#include "engine/Lz.h"
#include "engine/RezFormat.h"
#include "engine/RezIndex.h"
#include "engine/RezWriter.h"

#include <cstdlib>

namespace fuzz_rez_index {

FuzzBytes Image(const RezWriterArchive& archive) {
    std::vector<uint8_t> image;
    std::string why;
    if (!RezWriter_Image(archive, &image, &why)) std::abort();
    return image;
}

RezWriterEntry Entry(uint16_t type, const FuzzBytes& bytes, bool compress = false) {
    RezWriterEntry e;
    e.type = type;
    e.flags = compress ? 1 : 0;
    e.bytes = bytes;
    return e;
}

} // namespace fuzz_rez_index

void FuzzTarget_Init() {}

void FuzzTarget_Seeds(FuzzSeeds* seeds) {
    using namespace fuzz_rez_index;
    // A table's package as rezpack makes it: the table's own package (an empty flyer, the
    // definition), an unused index, a package of a ROM image (compressed) and an empty member,
    // and a plain resource.
    RezWriterArchive a;
    a.first = 5300;
    RezWriterEntry own;
    own.isPackage = true;
    own.members = {Entry(141, {}), Entry(1, Fuzz_Text("Table = PBTable:T\nTableEnd = PBTable:T\n"), true)};
    RezWriterEntry roms;
    roms.isPackage = true;
    roms.members = {Entry(1, FuzzBytes(4096, 0xFF), true), Entry(1, {})};
    a.entries = {own, Entry(0, {}), roms, Entry(1, FuzzBytes(300, 7))};
    const FuzzBytes image = Image(a);
    seeds->push_back(image);
    // The same with the ROM image's entry claiming 4 GiB.
    FuzzBytes claims = image;
    const RezHeader h = RezHeader_Read(claims.data() + claims.size() - kRezTrailerSize);
    const size_t dir =
        claims.size() - kRezTrailerSize - RoundUpTo2048(uint64_t(kRezEntrySize) * uint64_t(h.count));
    RezDirEntry last = RezDirEntry_Read(claims.data() + dir + 3 * kRezEntrySize);
    last.unpackedSize = 0xFFFFFFFFu;
    RezDirEntry_Write(last, claims.data() + dir + 3 * kRezEntrySize);
    seeds->push_back(claims);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    Fuzz_WriteFile("package.rez", data, size);
    RezIndex index;
    char reason[256];
    if (!index.Open("package.rez", reason, int(sizeof reason))) return 0;
    // Every index, and up to 64 members of each package, read as the check reads them.
    const int32_t last = index.First() + (index.Count() < 64 ? index.Count() : 64);
    uint64_t read = 0;
    for (int32_t g = index.First(); g < last; ++g) {
        const int members = index.MemberCount(g);
        Fuzz_Keep(uint64_t(members) + index.PackageProblem(g).size());
        // The index itself (k = -1: a plain resource, or a package's own bytes), then its members.
        for (int k = -1; k < (members < 0 ? 0 : members < 64 ? members : 64); ++k) {
            const RSID rsid = k < 0 ? RSID(g) : RSID((uint32_t(g) << 16) | uint32_t(k));
            const RezIndex::Entry entry = index.Find(rsid);
            if (!entry.found) continue;
            // What the directory's reader bounded when the file was opened: no entry found claims, or
            // reads to, more than its stored bytes give.
            const uint64_t bound =
                RezEntry_Compressed(entry.dir) ? LzUnpackedBound(entry.dir.storedSize) : entry.dir.storedSize;
            if (entry.dir.type != kRezTypePackage &&
                (entry.dir.unpackedSize > bound || entry.dir.unpackedSize > kRezResourceMax))
                std::abort();
            std::vector<uint8_t> bytes;
            if (!index.ReadBytes(entry, &bytes)) continue;
            if (bytes.size() > bound || bytes.size() > kRezResourceMax) std::abort();
            read += bytes.size();
        }
    }
    Fuzz_Keep(read);
    return 0;
}

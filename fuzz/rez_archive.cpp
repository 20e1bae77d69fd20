// Resource archives: a whole .rez file opened, every resource it places loaded (decompressed and
// finalized by type, bitmaps and meshes through the platform's hooks) and unloaded, packages
// through their own directories.
// Input: the archive file.

#include "FuzzSupport.h"

#include "engine/ResourceArchive.h"
#include "engine/RezFormat.h"
#include "platform/MeshModel.h"
#include "platform/TextureLoader.h"
#include "support/BitmapFixture.h"

#include <cstring>

namespace fuzz_rez_archive {

// The seeds are whole archives built in memory: two of plain resources and one holding a package,
// with some record fields patched in low byte first. Each run writes the input to a file, opens it
// between InitResourceTables and FreeResourceTables, and walks the index range the archive gives.
// What an index looks up to decides whether the package calls or the plain resource calls load and
// unload it.
void Put32(FuzzBytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// An archive whose resource at `first` + 1 is a package of the given members, after one plain
// resource; written with the archive's own record writers.
FuzzBytes ArchiveWithPackage(int32_t first, const FuzzBytes& plain,
                             const std::vector<FuzzRezEntry>& members) {
    // The file grows in order: plain bytes, members, the package's directory, the archive's
    // directory, then the trailer. Offsets are taken from file.size(), so each must be read before
    // its part is appended.
    FuzzBytes file = plain;
    std::vector<RezDirEntry> dir(2);
    dir[0] = RezDirEntry{0, uint32_t(plain.size()), uint32_t(plain.size()), 1, 0, {}};
    const uint32_t packageAt = uint32_t(file.size());
    std::vector<RezDirEntry> memberDir;
    for (const FuzzRezEntry& m : members) {
        // Member offsets count from the start of the file, not of the package: after 5 plain
        // bytes, a 10-byte first member sits at 5 and the next at 15.
        memberDir.push_back(RezDirEntry{
            uint32_t(file.size()), uint32_t(m.bytes.size()), uint32_t(m.bytes.size()), m.type, 0, {}});
        file.insert(file.end(), m.bytes.begin(), m.bytes.end());
    }
    const uint32_t dirSize = kRezPackageHeaderSize + kRezEntrySize * uint32_t(members.size());
    const size_t at = file.size();
    file.resize(at + dirSize, 0);
    RezPackageHeader ph{};
    ph.memberCount = uint32_t(members.size());
    RezPackageHeader_Write(ph, &file[at]);
    for (size_t i = 0; i < memberDir.size(); ++i)
        RezDirEntry_Write(memberDir[i], &file[at + kRezPackageHeaderSize + i * kRezEntrySize]);
    // The package's range covers its members and the directory behind them. The directory's size
    // is kept in 16 bits, so the member list must stay small enough for it to fit.
    dir[1] =
        RezDirEntry{packageAt, uint32_t(file.size() - packageAt), 0, kRezTypePackage, uint16_t(dirSize), {}};
    const size_t dirAt = file.size();
    // The archive's directory is padded with zeros to a multiple of 2048 bytes, and the header
    // record goes right after the padding.
    const size_t dirBytes = size_t(RoundUpTo2048(2 * kRezEntrySize));
    file.resize(dirAt + dirBytes + kRezTrailerSize, 0);
    for (size_t i = 0; i < dir.size(); ++i) RezDirEntry_Write(dir[i], &file[dirAt + i * kRezEntrySize]);
    RezHeader h{};
    h.firstIndex = first;
    h.count = 2;
    RezHeader_Write(h, &file[dirAt + dirBytes]);
    return file;
}

} // namespace fuzz_rez_archive

void FuzzTarget_Init() {
    Fuzz_NullRenderer();
    TextureLoader_InstallResourceHooks();
    MeshModel_InstallResourceHooks();
}

void FuzzTarget_Seeds(FuzzSeeds* seeds) {
    using fuzz_rez_archive::Put32;
    // Records of the types that finalizing lays out.
    FuzzBytes t7(40, 1), t24(32, 0), t42(296 + 4 + 44 + 36, 0), t44(48, 3), t86(24 + 40 + 4 + 24, 0);
    t24[0] = 2;
    Put32(t42, 288, 1);
    Put32(t42, 300 + 32, 1);
    Put32(t86, 4, 1);
    Put32(t86, 16, 1);
    FuzzBytes sound(2048 + 64, 0);
    // The 64 stored here equals the number of bytes that follow the first 2048.
    Put32(sound, 60, 64);
    BitmapHeader bh = MakeBitmapHeader(2, 2, kFormatUnsignedByte, kPixelFormatRgba);
    // Two pixels of four bytes make a row of 8, and two rows make the 16 bytes passed below.
    bh.pitch = 8;
    const FuzzBytes bitmap = BitmapRecord(bh, FuzzBytes(16, 0x33));
    seeds->push_back(Fuzz_MakeRez(5, {{1, false, Fuzz_Text("plain bytes")},
                                      {7, true, t7},
                                      {24, false, t24},
                                      {42, true, t42},
                                      {44, false, t44},
                                      {86, true, t86},
                                      {141, true, bitmap},
                                      {143, false, sound}}));
    seeds->push_back(Fuzz_MakeRez(9990, {{141, false, bitmap}, {1, true, FuzzBytes(3000, 7)}}));
    seeds->push_back(fuzz_rez_archive::ArchiveWithPackage(
        20, Fuzz_Text("first"),
        {{1, false, Fuzz_Text("member one")}, {141, false, bitmap}, {44, false, t44}}));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    Fuzz_WriteFile("archive.rez", data, size);
    InitResourceTables();
    if (RezArchive* a = OpenResourceArchive("archive.rez")) {
        const int32_t first = a->firstIndex;
        // The count comes from the input, so at most 64 indices are tried to keep a run short.
        const int32_t count = a->count < 64 ? a->count : 64;
        for (int32_t i = first; i < first + count; ++i) {
            ResourceRecord* r = nullptr;
            if (!LookupResource(i, &r) || !r) continue;
            if (r->type == kRezTypePackage) {
                if (LoadPackage(i)) GetPackageResourceCount(i);
                // Unloading follows even when the load failed, so that path is exercised too.
                UnloadPackage(i);
            } else {
                LoadResource(i);
                UnloadResource(i);
            }
        }
    }
    // This runs whether or not the archive opened, pairing with InitResourceTables so that the
    // next input starts with fresh tables.
    FreeResourceTables();
    Bitmap_SetLastDecoded(nullptr);
    Fuzz_ForgetGpuCalls();
    return 0;
}

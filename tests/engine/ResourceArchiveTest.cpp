/*
 * Packs small archives from text manifests in a temporary folder, opens them through the resource
 * tables and checks that loads give the packed bytes back. Most tests use one fixture: the heap
 * comes first, then the tables, then an archive is packed, sometimes patched byte by byte, and
 * opened before its resources are looked up or loaded. The patches count on the file layout:
 * resource bytes from offset 0, a directory of 24-byte entries and a 2048-byte trailer at the end.
 * Other tests pass entries or buffers straight to the checks. Refusals are judged by the return
 * value, the log text and the state left behind.
 */
#include "engine/Lz.h"
#include "engine/MemManager.h"
#include "engine/ResourceArchive.h"
#include "engine/ResourceJobs.h"
#include "engine/RezFixture.h"
#include "engine/RezFormat.h"
#include "engine/RezIndex.h"
#include "support/TestHeap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace resource_archive_test {

// Every seventh byte, from index 0 on, comes from a generator driven by the seed, and the rest
// cycle through "abcde". The text therefore compresses well but still differs between seeds. With
// seed 1 the first state is 214013 + 2531011 = 2745024, whose bits from 16 up give 41, so the
// string begins with ")bcdeab".
std::string Pattern(size_t n, uint32_t seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char(i % 7 == 0 ? (seed = seed * 214013 + 2531011) >> 16 : 'a' + i % 5);
    return s;
}

// Takes an explicit length, so zero bytes are kept and compared too. The caller must know that n
// bytes can be read at data.
std::string BytesOf(const void* data, size_t n) {
    return std::string(static_cast<const char*>(data), n);
}

// Overwrites bytes of a file in place.
void Patch(const std::string& path, long offset, const void* bytes, size_t n) {
    // Mode "r+b" needs an existing file and keeps its length, so the patch changes only the n
    // bytes written.
    FILE* f = std::fopen(path.c_str(), "r+b");
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but
    // carries on.
    ASSERT_NE(f, nullptr);
    // A negative offset counts back from the end, so the trailer can be reached without knowing
    // the file's size: -2048 + 8 is byte 8 of a 2048-byte trailer.
    std::fseek(f, offset, offset < 0 ? SEEK_END : SEEK_SET);
    std::fwrite(bytes, 1, n, f);
    std::fclose(f);
}

// Writes the value in little-endian order whatever the host: 500 becomes F4 01 00 00. The four
// bytes can also cover two 16-bit fields, the low half of v landing in the first.
void PatchU32(const std::string& path, long offset, uint32_t v) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    Patch(path, offset, b, 4);
}

// Each test runs on a heap of its own with fresh resource tables, in a temporary folder.
class ResourceArchiveTest : public testing::Test {
protected:
    // The order matters: the heap has to be ready before the resource tables are set up. A failed
    // ASSERT here makes the framework skip the test body.
    void SetUp() override {
        mDir.Enter();
        ASSERT_TRUE(mHeap.Ready());
        ASSERT_EQ(InitResourceTables(), 1);
    }
    // Runs before the fixture's members are destroyed, so the tables are released while the heap
    // still exists. The hooks are global and would otherwise reach into the next test.
    void TearDown() override {
        FreeResourceTables();
        Resource_SetTypeHooks(nullptr);
    }

    std::string Path(const std::string& name) const { return mDir.File(name); }

    RezArchive* Open(const std::string& name) { return OpenResourceArchive(Path(name).c_str()); }

    // An archive with first index F holding count small type-1 resources.
    bool PackPlain(const std::string& name, int first, int count) {
        // Entry i holds the text "resource " followed by its global index, so the bytes show which
        // slot was served: first 100 and count 50 make index 149 read "resource 149". The source
        // files carry the archive's name, as in "a.rez0.bin", which keeps archives packed in the
        // same folder from overwriting each other's input.
        std::string manifest = "first " + std::to_string(first) + "\n";
        for (int i = 0; i < count; ++i) {
            const std::string file = name + std::to_string(i) + ".bin";
            mDir.Write(file, "resource " + std::to_string(first + i));
            manifest += "entry 1 0 " + file + "\n";
        }
        return PackArchive(mDir, name, manifest);
    }

    // Members are destroyed in reverse order, so the heap goes before the folder.
    TempDir mDir;
    TestHeap mHeap{16u << 20};
};

TEST_F(ResourceArchiveTest, PackedArchiveOpensListsAndLoadsIdenticalBytes) {
    const std::string plain = Pattern(3000, 1), packed = Pattern(9000, 2), member0 = Pattern(500, 3),
                      member1 = Pattern(7000, 4);
    mDir.Write("plain.bin", plain);
    mDir.Write("packed.bin", packed);
    mDir.Write("m0.bin", member0);
    mDir.Write("m1.bin", member1);
    // Global indices follow the order of the manifest's top-level entries: 20 is plain, 21
    // compressed, 22 the package and 23 the entry without bytes. The members inside the package
    // take no global index of their own.
    ASSERT_TRUE(PackArchive(mDir, "a.rez",
                            "first 20\nvalues 7 8 9\n"
                            "entry 1 0 plain.bin\n"
                            "entry 12 0 packed.bin lz\n"
                            "package\n  entry 1 0 m0.bin\n  entry 13 0 m1.bin lz\nend\n"
                            "entry 1 0 -\n"));
    RezArchive* a = Open("a.rez");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->firstIndex, 20);
    EXPECT_EQ(a->count, 4);
    EXPECT_EQ(a->value0, 7u);
    EXPECT_EQ(a->value1, 8u);
    EXPECT_EQ(a->value2, 9u);
    EXPECT_EQ(GetOpenArchives(), a);

    ResourceRecord* r = nullptr;
    ASSERT_EQ(LookupResource(21, &r), 1);
    EXPECT_EQ(r->type, 12);
    EXPECT_EQ(r->flags & kRezFlagCompressed, 1);
    EXPECT_EQ(r->unpackedSize, packed.size());
    EXPECT_LT(r->storedSize, packed.size());
    EXPECT_EQ(r->archive, a);
    EXPECT_EQ(GetRawDirectoryEntry(21)->unpackedSize, packed.size());

    // The raw load hands out the stored bytes: the stream, led by its unpacked length.
    const uint8_t* raw = static_cast<const uint8_t*>(LoadResourceRaw(21));
    ASSERT_NE(raw, nullptr);
    // Only the low 16 bits of the length are read, which is enough here: 9000 is 0x2328, stored as
    // 28 23.
    EXPECT_EQ(raw[0] | raw[1] << 8, int(packed.size()));
    // The raw bytes are given back first, so that the ordinary load below has to produce the
    // unpacked data itself.
    EXPECT_EQ(UnloadResource(21), 1);

    void* d20 = LoadResource(20);
    void* d21 = LoadResource(21);
    ASSERT_NE(d20, nullptr);
    ASSERT_NE(d21, nullptr);
    EXPECT_EQ(BytesOf(d20, plain.size()), plain);
    EXPECT_EQ(BytesOf(d21, packed.size()), packed);
    EXPECT_EQ(IsResourceLoaded(21), 1);

    // Members are named only once the package's directory is loaded.
    EXPECT_EQ(LookupResource((22 << 16) | 1, nullptr), 0);
    // A count of -1 means that no directory is loaded for this index, which keeps it distinct from
    // a package with zero members.
    EXPECT_EQ(GetPackageResourceCount(22), -1);
    // The id of any member will do: the upper 16 bits choose the package, 22, and the lower 16 the
    // member.
    ASSERT_EQ(LoadPackageDirectory((22 << 16) | 1), 1);
    EXPECT_EQ(GetPackageResourceCount(22), 2);
    EXPECT_EQ(LookupResource((22 << 16) | 2, nullptr), 0);
    void* m1 = LoadResource((22 << 16) | 1);
    ASSERT_NE(m1, nullptr);
    EXPECT_EQ(BytesOf(m1, member1.size()), member1);
    // Loading member 1 brings in that member alone; member 0 has to wait for LoadPackage.
    EXPECT_EQ(IsResourceLoaded((22 << 16) | 0), 0);
    ASSERT_EQ(LoadPackage(22), 1);
    void* m0 = nullptr;
    ASSERT_EQ(GetResourceHandle(22 << 16, &m0), 1);
    EXPECT_EQ(BytesOf(m0, member0.size()), member0);

    // A second load hands out the same data without reading the file again.
    const char junk[8] = {'J', 'J', 'J', 'J', 'J', 'J', 'J', 'J'};
    // The first resource's bytes begin at offset 0, so a second read of resource 20 from the file
    // would now give J's.
    Patch(Path("a.rez"), 0, junk, sizeof junk);
    EXPECT_EQ(LoadResource(20), d20);
    EXPECT_EQ(BytesOf(d20, plain.size()), plain);

    // A resource without bytes is skipped by range loads.
    EXPECT_EQ(LoadResourceRange(20, 23), 1);
    EXPECT_EQ(IsResourceLoaded(23), 0);

    // Unloading the package drops its directory along with its members, so the member ids cannot
    // be looked up again until the directory is reloaded.
    EXPECT_EQ(UnloadPackage(22), 1);
    EXPECT_EQ(GetPackageResourceCount(22), -1);
    EXPECT_EQ(LookupResource(22 << 16, nullptr), 0);
    EXPECT_EQ(UnloadResource(21), 1);
    EXPECT_EQ(IsResourceLoaded(21), 0);
    // Unloading something that is not loaded still reports success.
    EXPECT_EQ(UnloadResource(21), 1);
}

TEST_F(ResourceArchiveTest, IndexRangesMayNotOverlapOrLeaveTheTable) {
    LogCapture log;
    ASSERT_TRUE(PackPlain("a.rez", 100, 50));
    ASSERT_TRUE(PackPlain("b.rez", 140, 5));
    // The last index of a.rez is 100 + 50 - 1 = 149, so a range beginning at 150 touches it
    // without overlapping.
    ASSERT_TRUE(PackPlain("c.rez", 150, 5));
    // Covers 90 to 90 + 11 - 1 = 100 and so shares exactly one index with a.rez, which tests the
    // lower edge of the overlap check.
    ASSERT_TRUE(PackPlain("d.rez", 90, 11));
    ASSERT_TRUE(PackPlain("e.rez", 9999, 1));
    ASSERT_TRUE(PackPlain("f.rez", 9999, 1));
    PatchU32(Path("f.rez"), -2048 + 8, 2); // count 2 from 9999 leaves the table
    ASSERT_TRUE(PackPlain("g.rez", 0, 1));
    PatchU32(Path("g.rez"), -2048 + 4, uint32_t(-1)); // negative first index

    ASSERT_NE(Open("a.rez"), nullptr);
    EXPECT_EQ(Open("b.rez"), nullptr);
    EXPECT_EQ(Open("d.rez"), nullptr);
    EXPECT_NE(Open("c.rez"), nullptr);
    EXPECT_EQ(Open("f.rez"), nullptr);
    EXPECT_EQ(Open("g.rez"), nullptr);
    // An overlap names the archive already open; a header whose indices leave the table reads as
    // a file that ends in its data.
    EXPECT_EQ(log.Text(), "Rez archive " + Path("b.rez") +
                              " is not opened: its global indices 140 to 144 overlap "
                              "those of " +
                              Path("a.rez") + " (100 to 149)Rez archive " + Path("d.rez") +
                              " is not opened: its global indices 90 to 100 overlap those of " +
                              Path("a.rez") + " (100 to 149)Rez archive " + Path("f.rez") +
                              " is damaged: it ends without an archive's trailer (cut short?)Rez archive " +
                              Path("g.rez") +
                              " is damaged: it ends without an archive's trailer (cut short?)");
    // Opened after f.rez, which also begins at 9999, so the refusal of f.rez cannot come from an
    // overlap. This one shows that the last slot, 9999, is usable.
    ASSERT_NE(Open("e.rez"), nullptr);

    EXPECT_EQ(LookupResource(10000, nullptr), 0);
    EXPECT_EQ(LookupResource(-1, nullptr), 0);
    ResourceRecord* r = nullptr;
    ASSERT_EQ(LookupResource(9999, &r), 1);
    ASSERT_NE(LoadResource(9999), nullptr);
    // Comparing unpackedSize bytes checks the recorded size as well as the text: a size other than
    // 13 would fail.
    EXPECT_EQ(BytesOf(r->data, r->unpackedSize), "resource 9999");
    ASSERT_NE(LoadResource(149), nullptr);
    EXPECT_EQ(BytesOf(LoadResource(149), 12), "resource 149");
}

TEST_F(ResourceArchiveTest, PackageRsidsNeedTheirDirectory) {
    std::string manifest = "first 5\npackage\n";
    for (int i = 0; i < 4; ++i) {
        mDir.Write("m" + std::to_string(i), "member " + std::to_string(i));
        manifest += "entry 1 0 m" + std::to_string(i) + "\n";
    }
    manifest += "end\n";
    ASSERT_TRUE(PackArchive(mDir, "p.rez", manifest));
    ASSERT_NE(Open("p.rez"), nullptr);

    const RSID member3 = (5 << 16) | 3;
    EXPECT_EQ(LookupResource(member3, nullptr), 0);
    EXPECT_EQ(LoadResource(member3), nullptr);
    ASSERT_EQ(LoadPackageDirectory(member3), 1);
    ResourceRecord* r = nullptr;
    ASSERT_EQ(LookupResource(member3, &r), 1);
    EXPECT_EQ(r->type, 1);
    // The package holds members 0 to 3, so 4 is the first number past its end.
    EXPECT_EQ(LookupResource((5 << 16) | 4, nullptr), 0);
    // The package half of an id has the same limit as a plain index: 10000 is one past the last
    // slot.
    EXPECT_EQ(LookupResource((10000 << 16) | 0, nullptr), 0);
    // As a signed number this id is negative, so its upper half must not be used as a table index.
    EXPECT_EQ(LookupResource(int32_t(0xFFFF0003u), nullptr), 0);
    EXPECT_EQ(LookupResource((6 << 16) | 0, nullptr), 0); // index 6 is no package
    void* data = LoadResource(member3);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(BytesOf(data, 8), "member 3");

    // A range over the package loads every member.
    ASSERT_EQ(LoadResourceRange(5, 5), 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(IsResourceLoaded((5 << 16) | i), 1) << i;
    EXPECT_EQ(UnloadResourceRange(5, 5), 1);
    EXPECT_EQ(IsResourceLoaded(5), 0);
}

TEST_F(ResourceArchiveTest, DamagedArchivesAreRefusedWithALogLine) {
    mDir.Write("x.bin", Pattern(5000, 9));
    const std::string good = "first 30\nentry 1 0 x.bin\npackage\n  entry 1 0 x.bin\nend\n";
    // The good archive has two entries, at global indices 30 and 31. Its directory begins 4096
    // bytes before the end of the file, so entry 30 is at -4096 and entry 31 at -4096 + 24. Within
    // an entry the offset is at byte 0, the stored size at 4, the unpacked size at 8, the type at
    // 12 and the flags at 14. The value 0xFFFF0013 therefore sets type 0x13 and flags 0xFFFF, the
    // flags being a package's directory size.
    struct Case {
        const char* what;
        long offset; // into the file; negative from its end
        uint32_t value;
        const char* expectedLog;
    } cases[] = {
        {"count past the file end", -2048 + 8, 3000, "cut short"},
        {"entry runs into the directory", -2048 - 2048 + 4, 20000, "run into the archive's directory"},
        {"an unpacked size past what the stored bytes give", -2048 - 2048 + 8, 0xFFFFFFFFu,
         "the entry at global index 30: it claims 4,294,967,295 unpacked bytes, more than the 5,000 bytes "
         "it stores"},
        {"package directory size beyond its bytes", -2048 - 2048 + 24 + 12, 0xFFFF0013u,
         "package directory size"},
        {"stored bytes longer than the unpacked size", -2048 - 2048 + 8, 4000,
         "the entry at global index 30: it stores 5,000 bytes but claims 4,000"},
        {"two entries on the same bytes", -2048 - 2048 + 24, 0,
         "its entries at global indices 30 and 31 claim the same stored bytes"},
    };
    for (const Case& c : cases) {
        // Packed afresh for each case, so that the patches do not add up and each refusal has a
        // single cause.
        ASSERT_TRUE(PackArchive(mDir, "bad.rez", good));
        PatchU32(Path("bad.rez"), c.offset, c.value);
        LogCapture log;
        EXPECT_EQ(Open("bad.rez"), nullptr) << c.what;
        EXPECT_NE(log.Text().find(c.expectedLog), std::string::npos) << c.what << ": " << log.Text();
        EXPECT_EQ(LookupResource(30, nullptr), 1); // the table is left as it was
        // The lookup above succeeds because slot 30 is within the table; the stored size of 0
        // shows that nothing from the refused directory was copied into it.
        EXPECT_EQ(GetRawDirectoryEntry(30)->storedSize, 0u) << c.what;
    }

    // Shorter than the trailer.
    mDir.Write("short.rez", std::string(2000, '\0'));
    {
        LogCapture log;
        EXPECT_EQ(Open("short.rez"), nullptr);
        EXPECT_NE(log.Text().find("shorter than an archive's trailer"), std::string::npos);
    }
    EXPECT_EQ(Open("missing.rez"), nullptr);
    EXPECT_EQ(GetOpenArchives(), nullptr);
}

TEST_F(ResourceArchiveTest, DamagedResourceDataFailsTheLoad) {
    mDir.Write("x.bin", Pattern(5000, 9));
    ASSERT_TRUE(PackArchive(mDir, "a.rez",
                            "first 40\nentry 12 0 x.bin lz\npackage\n  entry 1 0 x.bin\nend\n"
                            "package\n  entry 1 0 x.bin\nend\n"));
    // Resource 40's stream claims more bytes than its entry unpacks to; package 42's member
    // count runs past its directory.
    PatchU32(Path("a.rez"), 0, 6000);
    // Opening does not unpack streams, so the changed length at offset 0 goes unnoticed until
    // resource 40 is loaded.
    ASSERT_NE(Open("a.rez"), nullptr);
    ResourceRecord* pkg = nullptr;
    ASSERT_EQ(LookupResource(42, &pkg), 1);
    // A package keeps its directory at the end of its stored bytes, and the entry's flags hold the
    // directory's size. Offset + stored size - flags is thus where it begins, with the member
    // count as its first field. Its 40 bytes are a 16-byte header and one 24-byte member entry.
    PatchU32(Path("a.rez"), long(pkg->offset + pkg->storedSize - pkg->flags), 500);

    LogCapture log;
    EXPECT_EQ(LoadResource(40), nullptr);
    EXPECT_NE(log.Text().find("do not unpack"), std::string::npos) << log.Text();
    EXPECT_EQ(IsResourceLoaded(40), 0);
    EXPECT_EQ(LoadResourceRange(40, 40), 0);
    log.Clear();
    EXPECT_EQ(LoadPackageDirectory(42), 0);
    EXPECT_NE(log.Text().find("its directory claims 500 members, more than its 40 bytes hold"),
              std::string::npos)
        << log.Text();
    // One bad package makes the whole range report 0, but what loaded before it stays: member 0 of
    // package 41 is still there.
    EXPECT_EQ(LoadResourceRange(41, 42), 0);
    EXPECT_EQ(IsResourceLoaded(41 << 16), 1);
    // A failed load must put back the current heap, or later allocations would come from the wrong
    // one.
    EXPECT_EQ(MemManager_GetCurrentHeap(), mHeap.Heap());
}

TEST_F(ResourceArchiveTest, MembersSharingBytesAndShortStreamsAreRefused) {
    mDir.Write("x.bin", Pattern(5000, 9));
    ASSERT_TRUE(PackArchive(
        mDir, "a.rez", "first 50\nentry 1 0 x.bin lz\npackage\n  entry 1 0 x.bin\n  entry 1 0 x.bin\nend\n"));
    // Resource 50's stream says 100 bytes where its entry says 5,000: neither cut nor zero-filled.
    PatchU32(Path("a.rez"), 0, 100);
    ASSERT_NE(Open("a.rez"), nullptr);
    ResourceRecord* pkg = nullptr;
    ASSERT_EQ(LookupResource(51, &pkg), 1);
    // Member 1 pointed at member 0's bytes.
    const long dir = long(pkg->offset + pkg->storedSize - pkg->flags) + 16;
    std::ifstream in(Path("a.rez"), std::ios::binary);
    in.seekg(dir);
    uint8_t offset0[4] = {};
    in.read(reinterpret_cast<char*>(offset0), 4);
    in.close();
    // Member entries are 24 bytes each and begin 16 bytes into the package's directory, so dir +
    // 24 is the offset field of member 1. Writing member 0's offset there makes both claim the
    // same bytes.
    PatchU32(Path("a.rez"), dir + 24,
             uint32_t(offset0[0] | offset0[1] << 8 | offset0[2] << 16 | uint32_t(offset0[3]) << 24));

    LogCapture log;
    EXPECT_EQ(LoadResource(50), nullptr);
    EXPECT_EQ(IsResourceLoaded(50), 0);
    EXPECT_EQ(LoadPackageDirectory(51), 0);
    EXPECT_NE(log.Text().find("its members 0 and 1 claim the same stored bytes"), std::string::npos)
        << log.Text();
}

// The table check's reader (RezIndex) bounds what a directory claims as the load does: nothing
// past the directory's last index, no package inside a package, and a compressed resource only
// when its stream gives exactly the size its entry claims.
TEST_F(ResourceArchiveTest, TheChecksReaderBoundsWhatTheDirectoryClaims) {
    mDir.Write("x.bin", Pattern(5000, 9));
    const std::string manifest =
        "first 30\nentry 1 0 x.bin lz\npackage\n  entry 1 0 x.bin\n  entry 1 0 x.bin\nend\n";
    ASSERT_TRUE(PackArchive(mDir, "a.rez", manifest));
    char reason[256] = {};
    RezIndex index;
    ASSERT_EQ(index.Open(Path("a.rez").c_str(), reason, int(sizeof reason)), 1) << reason;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(index.ReadBytes(index.Find(30), &bytes));
    EXPECT_EQ(BytesOf(bytes.data(), bytes.size()), Pattern(5000, 9));
    EXPECT_EQ(index.MemberCount(31), 2);
    // The directory covers 30 and 31, so 32 is the first index past it. A member id is judged by
    // its package's index, which is why member 0 of 32 is outside the range too.
    const RezIndex::Entry past = index.Find(32), pastMember = index.Find((32 << 16) | 0);
    EXPECT_TRUE(past.outsideRange && pastMember.outsideRange);
    EXPECT_FALSE(past.found || pastMember.found);
    EXPECT_EQ(index.MemberCount(32), -1);
    // Copied before the index is opened again, because the patch below needs the package's place
    // in the file.
    const RezDirEntry package = index.Find(31).dir;

    // The entry of resource 30 claims 4,000 bytes; its stream unpacks to 5,000.
    PatchU32(Path("a.rez"), -2048 - 2048 + 8, 4000);
    ASSERT_EQ(index.Open(Path("a.rez").c_str(), reason, int(sizeof reason)), 1) << reason;
    const RezIndex::Entry shorter = index.Find(30);
    ASSERT_TRUE(shorter.found);
    // The entry is found, since the mismatch shows only when the stream is unpacked: 5,000 bytes
    // against the 4,000 claimed.
    EXPECT_FALSE(index.ReadBytes(shorter, &bytes)) << bytes.size() << " bytes read";

    // Member 1 of package 31 made a package with a directory of its own.
    ASSERT_EQ(package.type, kRezTypePackage);
    // Goes past the 16-byte directory header and the 24 bytes of member 0 to byte 12 of member 1's
    // entry. The 32-bit value covers both the type in the low half and the flags in the high half,
    // giving the member a directory size of one bare header.
    PatchU32(Path("a.rez"), long(package.offset + package.storedSize - package.flags) + 16 + 24 + 12,
             uint32_t(kRezPackageHeaderSize) << 16 | kRezTypePackage);
    ASSERT_EQ(index.Open(Path("a.rez").c_str(), reason, int(sizeof reason)), 1) << reason;
    const RezIndex::Entry nested = index.Find((31 << 16) | 1);
    EXPECT_TRUE(nested.damaged);
    EXPECT_EQ(nested.problem, "its member 1: it is a package inside a package");
    LogCapture log;
    // Both patches are still in the file. The archive opens nevertheless, and the nested package
    // is refused only when the directory holding it is loaded.
    ASSERT_NE(Open("a.rez"), nullptr);
    EXPECT_EQ(LoadPackageDirectory((31 << 16) | 1), 0);
    EXPECT_NE(log.Text().find("its member 1: it is a package inside a package"), std::string::npos)
        << log.Text();
}

// No resource unpacks to more than the cap, however many bytes it stores.
TEST(RezEntryProblem, NoResourceClaimsMoreThanTheCap) {
    const std::string cap = "more than any resource the game reads (268,435,456)";
    const struct {
        const char* what;
        RezDirEntry entry;
        bool refused;
    } cases[] = {
        {"compressed, past the cap", {0, 8u << 20, 300u << 20, 1, kRezFlagCompressed, {}}, true},
        {"stored as it is, past the cap", {0, 300u << 20, 300u << 20, 1, 0, {}}, true},
        {"compressed, at the cap", {0, 8u << 20, kRezResourceMax, 1, kRezFlagCompressed, {}}, false},
        {"stored as it is, at the cap", {0, kRezResourceMax, kRezResourceMax, 1, 0, {}}, false},
    };
    // The cap is 256 << 20 = 268,435,456 bytes and is itself allowed; 300 << 20 = 314,572,800 is
    // past it. A refusal must name the cap, not some other reason, and an accepted entry must give
    // an empty text.
    for (const auto& c : cases) {
        const std::string problem = RezEntry_Problem(c.entry, 300u << 20, false);
        EXPECT_EQ(problem.find(cap) != std::string::npos, c.refused) << c.what << ": " << problem;
        if (!c.refused) {
            EXPECT_EQ(problem, "") << c.what;
        }
    }
}

TEST_F(ResourceArchiveTest, ResourceThatFailsToFinalizeIsNeverHandedOut) {
    mDir.Write("img.bin", "not finalizable");
    // Entry type 3 is one that FinalizeResource refuses, so resource 60 is read but cannot be
    // finished. Resource 61 has the same bytes under type 1 and loads.
    ASSERT_TRUE(PackArchive(mDir, "a.rez", "first 60\nentry 3 0 img.bin\nentry 1 0 img.bin\n"));
    ASSERT_NE(Open("a.rez"), nullptr);
    MemHeapStats before;
    // Taken once the archive is open, so that memory used by opening it does not count as left
    // behind.
    MemManager_GetStats(mHeap.Heap(), &before);

    // The second attempt shows that the first left no half-loaded record for a later call to hand
    // out.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(LoadResource(60), nullptr) << attempt;
        EXPECT_EQ(IsResourceLoaded(60), 0);
        EXPECT_EQ(GetResourceHandle(60, nullptr), 0);
        ResourceRecord* r = nullptr;
        ASSERT_EQ(LookupResource(60, &r), 1);
        EXPECT_EQ(r->data, nullptr);
    }
    // One failing resource is enough for the range to report 0.
    EXPECT_EQ(LoadResourceRange(60, 61), 0);
    EXPECT_EQ(IsResourceLoaded(60), 0);
    EXPECT_EQ(LoadResourceRange(61, 61), 1);
    // Resource 61 has to be given back before the heap is measured, or its own block would look
    // like a leak.
    EXPECT_EQ(UnloadResource(61), 1);

    MemHeapStats after;
    MemManager_GetStats(mHeap.Heap(), &after);
    EXPECT_EQ(after.freeTotal, before.freeTotal); // nothing left behind
}

TEST_F(ResourceArchiveTest, ClosingAnArchiveUnloadsAndDetachesItsRecords) {
    ASSERT_TRUE(PackPlain("a.rez", 200, 3));
    RezArchive* a = Open("a.rez");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(LoadResource(201), nullptr);
    EXPECT_EQ(CloseResourceArchive(a), 1);
    EXPECT_EQ(IsResourceLoaded(201), 0);
    EXPECT_EQ(LoadResource(201), nullptr);
    // Slots without an archive make a range fail, unlike an entry without bytes in an open
    // archive, which is skipped.
    EXPECT_EQ(LoadResourceRange(200, 202), 0);
    // The range is free again for another archive.
    ASSERT_TRUE(PackPlain("b.rez", 201, 1));
    ASSERT_NE(Open("b.rez"), nullptr);
    EXPECT_EQ(BytesOf(LoadResource(201), 12), "resource 201");
}

TEST_F(ResourceArchiveTest, DuplicateGivesAPrivateFinalizedCopy) {
    std::string layout(64, '\0');
    layout[0] = 2; // type 24: two 8-byte records after the 16-byte head
    mDir.Write("t24.bin", layout);
    ASSERT_TRUE(PackArchive(mDir, "a.rez", "first 70\nentry 24 0 t24.bin lz\n"));
    ASSERT_NE(Open("a.rez"), nullptr);
    uint8_t* data = static_cast<uint8_t*>(LoadResource(70));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(ResourceField_Resolve(data, 8), data + 16);
    // Two records of 8 bytes after the 16-byte head end at 16 + 2 x 8 = 32, which is where the
    // second field leads.
    EXPECT_EQ(ResourceField_Resolve(data, 12), data + 32);

    void* copy = nullptr;
    ASSERT_EQ(DuplicateResource(70, &copy), 1);
    ASSERT_NE(copy, data);
    // The field holds an offset from the start of the data, so the copied value leads into the
    // copy and not back into the original. This is also why the two blocks can be equal byte for
    // byte below.
    EXPECT_EQ(ResourceField_Resolve(copy, 12), static_cast<uint8_t*>(copy) + 32);
    EXPECT_EQ(BytesOf(copy, 64), BytesOf(data, 64));
    ResourceRecord* r = nullptr;
    ASSERT_EQ(LookupResource(70, &r), 1);
    EXPECT_EQ(r->data, data);
    EXPECT_EQ(r->loaded, 1);
    // The copy belongs to the caller. The record still refers to the original, so unloading the
    // resource would not release the copy.
    MTResourceHeap_Free(copy);
    EXPECT_EQ(DuplicateResource(71, &copy), 0);
}

// Address fields hold offsets from the data start once finalized.
TEST(ResourceFinalize, AddressFieldsBecomeOffsetsAndDamagedLayoutsAreRefused) {
    LogCapture log;
    std::vector<uint8_t> d(4096, 0);
    auto at = [&](uint32_t byte) { return ResourceField_Get(d.data(), byte); };

    // The smallest size accepted for type 7: its field at 16 then points to the end of the data,
    // and 19 bytes are refused further down.
    EXPECT_EQ(FinalizeResource(d.data(), 20, 7, 0), 1);
    EXPECT_EQ(at(16), 20u);
    EXPECT_EQ(FinalizeResource(d.data(), 32, 44, 0), 1);
    EXPECT_EQ(at(20), 32u);
    // A sound: its header must name a format the game plays, its data within its bytes.
    EXPECT_EQ(FinalizeResource(d.data(), 2048, 143, 0), 0) << "a header of zeros is no sound";
    const uint8_t sound[20] = {0, 0, 0, 0, 1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0};
    std::copy(std::begin(sound), std::end(sound), d.begin());
    ResourceField_Set(d.data(), 56, 1000); // samples
    ResourceField_Set(d.data(), 60, 2000); // bytes of audio data
    // The audio data begins at 2048 and takes 2000 bytes, so 4048 is the smallest size that holds
    // it.
    EXPECT_EQ(FinalizeResource(d.data(), 4048, 143, 0), 1);
    EXPECT_EQ(at(68), 2048u);
    EXPECT_EQ(FinalizeResource(d.data(), 4000, 143, 0), 0) << "its data runs past its bytes";

    // Type 42: two records (k = 1 and k = 0) after a table of two offsets.
    std::fill(d.begin(), d.end(), 0);
    ResourceField_Set(d.data(), 288, 2);
    ResourceField_Set(d.data(), 304 + 32, 1);
    // A record takes 44 bytes plus 36 for each unit of its count k, found at byte 32. The first,
    // with k = 1, covers 304 to 384 and the second, with k = 0, covers 384 to 428, which is
    // exactly the size passed.
    ASSERT_EQ(FinalizeResource(d.data(), 304 + 80 + 44, 42, 0), 1);
    EXPECT_EQ(at(292), 296u);
    EXPECT_EQ(at(296), 304u);
    EXPECT_EQ(at(300), 384u);
    EXPECT_EQ(at(304 + 40), 348u);
    EXPECT_EQ(at(384 + 40), 428u);
    // One byte short of the second record's end, so the layout is refused.
    EXPECT_EQ(FinalizeResource(d.data(), 304 + 80 + 43, 42, 0), 0);

    // Type 86: a root with one item and two children; the first child has one child itself.
    std::fill(d.begin(), d.end(), 0);
    ResourceField_Set(d.data(), 4, 1);
    ResourceField_Set(d.data(), 16, 2);
    // root 0..24, item 24..64, table 64..72, child A 72 (no items, 1 child): table 96..100,
    // grandchild 100..124, child B 124..148.
    ResourceField_Set(d.data(), 72 + 16, 1);
    ASSERT_EQ(FinalizeResource(d.data(), 148, 86, 0), 1);
    // A node is 24 bytes with its item count at 4 and its child count at 16. Finalizing fills in
    // the offset of its items at 12 and of its child table at 20.
    EXPECT_EQ(at(12), 24u);
    EXPECT_EQ(at(20), 64u);
    EXPECT_EQ(at(64), 72u);
    EXPECT_EQ(at(68), 124u);
    EXPECT_EQ(at(72 + 20), 96u);
    EXPECT_EQ(at(96), 100u);
    // Child B has no items, so its item offset is simply the end of the node, here also the end of
    // the data.
    EXPECT_EQ(at(124 + 12), 148u);
    EXPECT_EQ(FinalizeResource(d.data(), 147, 86, 0), 0);
    // Four bytes for each of 0xFFFFFFF0 children, added to the table's start at 64, wrap round to
    // 0 in 32 bits. A size check done in 32 bits would let this count through.
    ResourceField_Set(d.data(), 16, 0xFFFFFFF0u);
    EXPECT_EQ(FinalizeResource(d.data(), 4096, 86, 0), 0);

    // The first four sizes are one byte below the fixed part of their type: 16, 32, 2048 and 20.
    // The other four types are refused even with 64 bytes.
    struct Case {
        int type;
        uint32_t size;
    } refused[] = {{24, 15}, {44, 31}, {143, 2047}, {7, 19}, {3, 64}, {19, 64}, {-5, 64}, {151, 64}};
    std::fill(d.begin(), d.end(), 0);
    // The records alone would need 16 + 200 x 8 = 1616 bytes.
    d[0] = 200; // type 24 with 200 records does not fit
    EXPECT_EQ(FinalizeResource(d.data(), 64, 24, 0), 0);
    for (const Case& c : refused) EXPECT_EQ(FinalizeResource(d.data(), c.size, c.type, 0), 0) << c.type;
    for (int type :
         {0, 1, 12, 17, 43, 45, 52, 58, 72, 77, 85, 87, 90, 94, 95, 100, 104, 108, 111, 119, 123, 124})
        EXPECT_EQ(FinalizeResource(d.data(), 1, type, 0), 1) << type;
    EXPECT_NE(log.Text().find("type 42"), std::string::npos);
}

TEST_F(ResourceArchiveTest, RendererHooksFinishBitmapsAndMeshes) {
    // The hooks are plain function pointers, so their lambdas cannot capture; a static list is
    // something they can reach without it. It outlives the test body, hence the clear for repeated
    // runs.
    static std::vector<std::string> calls;
    calls.clear();
    ResourceTypeHooks hooks = {};
    hooks.bitmapDecode = [](const ResourceRecord*, const void*, uint32_t, void* resident, uint32_t size) {
        calls.push_back("decode");
        std::memset(resident, 'B', size);
        return 1;
    };
    hooks.bitmapCreateTexture = [](void*, void*, uint32_t size) {
        return calls.push_back("texture " + std::to_string(size)), 1;
    };
    hooks.bitmapReleaseTexture = [](void*) { return calls.push_back("release bitmap"), 1; };
    hooks.fixupMesh = [](void*, uint32_t size) { return calls.push_back("mesh " + std::to_string(size)), 1; };
    hooks.releaseMesh = [](void*) { return calls.push_back("release mesh"), 1; };
    Resource_SetTypeHooks(&hooks);

    mDir.Write("x.bin", Pattern(100, 5));
    ASSERT_TRUE(PackArchive(mDir, "a.rez", "first 80\nentry 141 0 x.bin lz\nentry 142 0 x.bin\n"));
    ASSERT_NE(Open("a.rez"), nullptr);
    void* bitmap = LoadResource(80);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(BytesOf(bitmap, 3), "BBB");
    ASSERT_NE(LoadResource(81), nullptr);
    void* copy = nullptr;
    ASSERT_EQ(DuplicateResource(80, &copy), 1);
    MTResourceHeap_Free(copy);
    EXPECT_EQ(UnloadResourceRange(80, 81), 1);
    // The order shows which call runs which hook. Loading the compressed bitmap only decodes it,
    // and the texture hook runs for the duplicate. Freeing the copy straight to the heap calls no
    // release hook, so the bitmap's release appears once, from the range unload.
    EXPECT_EQ(calls, (std::vector<std::string>{"decode", "mesh 100", "texture 100", "release bitmap",
                                               "release mesh"}));

    // Without a decoder a compressed bitmap does not load.
    Resource_SetTypeHooks(nullptr);
    EXPECT_EQ(LoadResource(80), nullptr);
    // The mesh is stored uncompressed and loads even without its hook, unlike the compressed
    // bitmap.
    EXPECT_NE(LoadResource(81), nullptr);
}

TEST_F(ResourceArchiveTest, JobsRunAtOnceOnTheCallingThread) {
    const uint32_t n = MT_NextSequence();
    EXPECT_EQ(MT_NextSequence(), n + 1);
    EXPECT_EQ(MT_GetWorkerIndex(), 0);

    ASSERT_TRUE(PackPlain("a.rez", 300, 10));
    ASSERT_NE(Open("a.rez"), nullptr);
    ASSERT_EQ(LoadResourceRange(300, 309), 1);
    for (int i = 300; i < 310; ++i) EXPECT_EQ(IsResourceLoaded(i), 1) << i;
    // Every job released its record: five acquisitions in a row succeed without waiting.
    ResourceJob* jobs[kResourceJobCount];
    for (ResourceJob*& job : jobs) job = ResourceJob_Acquire(1, nullptr, nullptr, nullptr, 0);
    // With no job outstanding the records are handed out in index order, so a record still held by
    // the range load would show up here as a wrong index.
    for (int i = 0; i < kResourceJobCount; ++i) EXPECT_EQ(jobs[i]->index, i);
    for (ResourceJob* job : jobs) ResourceJob_Release(job);

    // The low-end allocation carves the lowest fitting block and leaves the heap's mode.
    void* high = nullptr;
    void* low = nullptr;
    ASSERT_EQ(MTResourceHeap_Alloc(&high, 64), 1);
    ASSERT_EQ(MTResourceHeap_AllocLow(&low, 64), 1);
    EXPECT_LT(low, high);
    // The default mode takes blocks from the top of the free space, so the bottom is still unused
    // and the low block lands on the heap's first byte.
    EXPECT_EQ(static_cast<uint8_t*>(low), mHeap.Start() + 0);
    EXPECT_EQ(mHeap.Heap()->allocMode, uint32_t(kMemAllocHigh));
    // Gives back the upper half of the 64-byte block. The lower half keeps its start address, so
    // the next call can still free it through the same pointer.
    EXPECT_EQ(MTResourceHeap_FreeRange(static_cast<uint8_t*>(high) + 32, 32), 1);
    EXPECT_EQ(MTResourceHeap_Free(high), 1);
    EXPECT_EQ(MTResourceHeap_Free(low), 1);
}

} // namespace resource_archive_test

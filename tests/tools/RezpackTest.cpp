/*
 * Tests of the rezpack tool run from outside: each test writes input files and a manifest into a
 * temporary folder, packs or lists them, then checks the exit status, the messages or the
 * archive's bytes. Archives are read from the end backwards: a trailer of 2,048 bytes holds the
 * header, before it comes the directory of 24-byte entries padded to 2,048-byte blocks, and the
 * entries' data starts at offset 0. Damaged archives are made by changing single bytes of a good
 * one.
 */
#include "engine/Lz.h"
#include "engine/RezFormat.h"
#include "engine/RezFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Nothing checks the offset, so a test must know that the string is long enough first. The pointer
// lasts only as long as the string does.
const uint8_t* At(const std::string& s, size_t offset) {
    return reinterpret_cast<const uint8_t*>(s.data()) + offset;
}

class RezpackTest : public testing::Test {
protected:
    // The tests pass bare names such as bad.txt to the tool, which works because the temporary
    // folder is the current one.
    void SetUp() override { mDir.Enter(); }
    TempDir mDir;
};

TEST_F(RezpackTest, UsageDescribesTheManifest) {
    std::string out;
    EXPECT_EQ(RunRezpack("", &out), 2);
    EXPECT_NE(out.find("first INDEX"), std::string::npos);
    EXPECT_NE(out.find("entry TYPE FLAGS FILE [lz]"), std::string::npos);
    EXPECT_NE(out.find("package"), std::string::npos);
    EXPECT_EQ(RunRezpack("--help", &out), 0);
    EXPECT_EQ(RunRezpack("pack only-one-argument", &out), 2);
}

TEST_F(RezpackTest, ArchiveLayoutMatchesTheFormat) {
    std::string text;
    // 400 lines of 7 bytes make 2,800 bytes that repeat every 70, so the compressed entry can be
    // held to under a quarter, 700 bytes.
    for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i % 10) + "\n";
    mDir.Write("d/text.txt", text);
    mDir.Write("d/raw.bin", std::string("\x01\x02\x03", 3));
    ASSERT_TRUE(PackArchive(mDir, "d/a.rez",
                            "# comment\n\nfirst 0x20\nvalues 1 0x100000000 3\n"
                            "entry 12 0x10 raw.bin\n"
                            "entry 13 0 text.txt lz\n"
                            "package\n  entry 14 0 raw.bin\n  entry 15 0 text.txt lz\nend\n"
                            "entry 16 0 -\n"));
    const std::string a = mDir.Read("d/a.rez");
    // One directory block and the trailer are the least this archive can have; the subtractions
    // below would wrap on a shorter string.
    ASSERT_GE(a.size(), 2048u * 2);
    const RezHeader h = RezHeader_Read(At(a, a.size() - 2048));
    EXPECT_EQ(h.firstIndex, 32);
    EXPECT_EQ(h.count, 4);
    EXPECT_EQ(h.value0, 1u);
    // 0x100000000 needs 33 bits, so a value cut to 32 would read as 0.
    EXPECT_EQ(h.value1, 0x100000000ull);
    EXPECT_EQ(h.value2, 3u);
    // Four entries take 96 bytes and so one block. This sum holds up to 85 entries (2,040 bytes).
    const size_t dir = a.size() - 2048 - 2048;

    RezDirEntry e[4];
    for (int i = 0; i < 4; ++i) e[i] = RezDirEntry_Read(At(a, dir + 24 * i));
    EXPECT_EQ(e[0].offset, 0u);
    EXPECT_EQ(e[0].storedSize, 3u);
    EXPECT_EQ(e[0].type, 12);
    EXPECT_EQ(e[0].flags, 0x10);
    EXPECT_EQ(a.substr(0, 3), std::string("\x01\x02\x03", 3));

    EXPECT_EQ(e[1].offset, 3u);
    EXPECT_EQ(e[1].flags, kRezFlagCompressed);
    EXPECT_EQ(e[1].unpackedSize, text.size());
    EXPECT_LT(e[1].storedSize, text.size() / 4);
    std::string unpacked(text.size(), '\0');
    ASSERT_EQ(RezDecompress(At(a, e[1].offset), e[1].storedSize, unpacked.data(), uint32_t(unpacked.size())),
              1);
    EXPECT_EQ(unpacked, text);

    // The package's stored bytes end with its own directory of two members.
    EXPECT_EQ(e[2].type, kRezTypePackage);
    // For a package the flags field holds the size of its own directory: a 16-byte header and two
    // 24-byte entries, 64 bytes.
    EXPECT_EQ(e[2].flags, 16 + 2 * 24);
    const size_t pdir = e[2].offset + e[2].storedSize - e[2].flags;
    EXPECT_EQ(RezPackageHeader_Read(At(a, pdir)).memberCount, 2u);
    const RezDirEntry m0 = RezDirEntry_Read(At(a, pdir + 16));
    const RezDirEntry m1 = RezDirEntry_Read(At(a, pdir + 40));
    // Member offsets count from the start of the archive, not of the package.
    EXPECT_EQ(m0.offset, e[2].offset);
    EXPECT_EQ(m0.type, 14);
    EXPECT_EQ(m1.type, 15);
    EXPECT_EQ(m1.flags, kRezFlagCompressed);
    EXPECT_EQ(m1.offset, m0.offset + m0.storedSize);

    EXPECT_EQ(e[3].storedSize, 0u);
    EXPECT_EQ(e[3].type, 16);
    EXPECT_EQ(size_t(e[3].offset), dir); // the data ends where the directory starts

    std::string listing;
    ASSERT_EQ(RunRezpack("list " + mDir.File("d/a.rez"), &listing), 0);
    EXPECT_NE(listing.find("first=32 count=4 values=1,4294967296,3"), std::string::npos) << listing;
    // The listing numbers entries globally: first index 32 plus position 1 gives 33. A package's
    // members add their own position, as in 34:1.
    EXPECT_NE(listing.find("33           offset=3 stored="), std::string::npos) << listing;
    EXPECT_NE(listing.find("  34:1       offset="), std::string::npos) << listing;
    EXPECT_NE(listing.find("type=15 flags=0x0001 lz"), std::string::npos) << listing;
}

TEST_F(RezpackTest, DirectoryIsPaddedToWholeBlocks) {
    // 100 entries from 9900 end exactly at 9999, the highest index the packer takes.
    std::string manifest = "first 9900\n";
    for (int i = 0; i < 100; ++i) manifest += "entry 1 0 -\n";
    ASSERT_TRUE(PackArchive(mDir, "big.rez", manifest));
    const std::string a = mDir.Read("big.rez");
    EXPECT_EQ(a.size(), 4096u + 2048u); // 2,400 directory bytes take two blocks
    EXPECT_EQ(RezHeader_Read(At(a, 4096)).count, 100);

    ASSERT_TRUE(PackArchive(mDir, "empty.rez", "first 5\n"));
    // Without entries there is no directory block at all, only the trailer.
    EXPECT_EQ(mDir.Read("empty.rez").size(), 2048u);
}

TEST_F(RezpackTest, BadManifestsAreRefusedWithTheirLine) {
    mDir.Write("x.bin", "x");
    struct Case {
        const char* manifest;
        const char* message;
    } cases[] = {
        {"entry 1 0 x.bin\n", "'first' must come before"},
        {"first 10000\n", "first INDEX"},
        {"first 9999\nentry 1 0 x.bin\nentry 1 0 x.bin\n", "past global index 9999"},
        {"first 1\nentry 19 0 x.bin\n", "type 19 is a package"},
        {"first 1\nentry 70000 0 x.bin\n", "bad type"},
        {"first 1\nentry 1 0 missing.bin\n", "cannot read"},
        {"first 1\nentry 1 0 x.bin zip\n", "unknown option"},
        {"first 1\npackage\nentry 1 0 x.bin\n", "package not ended"},
        {"first 1\npackage\npackage\n", "packages do not nest"},
        {"first 1\nend\n", "'end' without 'package'"},
        {"first 1\nfrobnicate\n", "unknown statement"},
        {"", "no 'first'"},
    };
    for (const Case& c : cases) {
        mDir.Write("bad.txt", c.manifest);
        std::string out;
        EXPECT_EQ(RunRezpack("pack bad.txt bad.rez", &out), 1) << c.manifest;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.manifest << " -> " << out;
        EXPECT_NE(out.find("bad.txt:"), std::string::npos) << out;
        // All cases share this output name and nothing deletes it between them, so one stray
        // archive would fail the later cases too.
        EXPECT_FALSE(std::filesystem::exists("bad.rez")) << c.manifest;
    }
}

TEST_F(RezpackTest, ListingRefusesDamagedArchives) {
    std::string out;
    mDir.Write("short.rez", std::string(100, '\0'));
    EXPECT_EQ(RunRezpack("list short.rez", &out), 1);
    EXPECT_NE(out.find("shorter than an archive's trailer"), std::string::npos) << out;

    mDir.Write("x.bin", std::string(300, 'x'));
    ASSERT_TRUE(PackArchive(mDir, "a.rez", "first 1\nentry 1 0 x.bin\n"));
    std::string a = mDir.Read("a.rez");
    // 100 entries would need two directory blocks and the trailer, 6,144 bytes, but the file has
    // 300 + 2,048 + 2,048 = 4,396.
    a[a.size() - 2048 + 8] = 100; // 100 entries do not fit
    mDir.Write("b.rez", a);
    EXPECT_EQ(RunRezpack("list b.rez", &out), 1);
    EXPECT_NE(out.find("it ends without an archive's trailer"), std::string::npos) << out;
    // The count must be right again, or the listing would stop at the trailer before it looks at
    // the entry.
    a[a.size() - 2048 + 8] = 1;
    // The directory starts at 300, right after the data. The stored size 0x012C becomes 0x102C,
    // 4,140 bytes.
    a[300 + 5] = 0x10; // stored size 4,096 + 300 runs into the directory
    mDir.Write("c.rez", a);
    EXPECT_EQ(RunRezpack("list c.rez", &out), 1);
    EXPECT_NE(out.find("run into the archive's directory"), std::string::npos) << out;
    EXPECT_EQ(RunRezpack("list missing.rez", &out), 1);
}

} // namespace

namespace {

TEST_F(RezpackTest, AbsolutePathsAndCommentsAfterAnEntryAreTaken) {
    mDir.Write("elsewhere/rom.bin", "ROM!");
    mDir.Write("pkg/here.bin", "here");
    const std::string rom = (std::filesystem::current_path() / "elsewhere/rom.bin").string();
    ASSERT_EQ(rom[0], '/');
    ASSERT_TRUE(PackArchive(mDir, "pkg/a.rez",
                            "first 7   # the first index\n"
                            "entry 1 0 " +
                                rom +
                                "   # the ROM image, from another folder\n"
                                "entry 1 0 here.bin lz # compressed\n"
                                "entry 0 0 - #nothing\n"));
    const std::string a = mDir.Read("pkg/a.rez");
    const RezHeader h = RezHeader_Read(At(a, a.size() - 2048));
    EXPECT_EQ(h.firstIndex, 7);
    EXPECT_EQ(h.count, 3);
    // Three entries fit one block, so the directory starts 4,096 bytes before the end.
    const RezDirEntry e0 = RezDirEntry_Read(At(a, a.size() - 4096));
    const RezDirEntry e1 = RezDirEntry_Read(At(a, a.size() - 4096 + 24));
    EXPECT_EQ(e0.unpackedSize, 4u);
    EXPECT_EQ(a.substr(e0.offset, 4), "ROM!");
    EXPECT_EQ(e1.unpackedSize, 4u);
    // The lz option marks even a four-byte file as compressed.
    EXPECT_EQ(e1.flags & kRezFlagCompressed, kRezFlagCompressed);
}

} // namespace

/*
 * Tests the opening of the game's resource archives and the table-screen geometry read from one of
 * them. The fixture enters a temporary directory and sets up a heap and the resource tables; each
 * test then packs small archives into PC11/Resource and opens them through the package functions.
 * The resource manager is a singleton that outlives each test, so the packed names are remembered
 * and closed again at the end.
 */
#include "engine/CPCHeapManager.h"
#include "engine/CResourceManager.h"
#include "engine/ResourceArchive.h"
#include "engine/RezFixture.h"
#include "platform/ResourcePackages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace package_list_test {

// The order matters: the missing-archive test expects Overlays.rez, listed before Sound.rez, to be
// open after a failed load, and Adverts.rez, listed after it, not to be.
const std::vector<std::string> kRequired = {
    "Debugging.rez",       "TestFX.rez",         "BallObject.rez",
    "CameraOverrides.rez", "GUI2_Vantor.rez",    "GUI2MenuDefinesVantor2.rez",
    "GUI2_SND.rez",        "Fonts_UTF8.rez",     "GUI_LCD.rez",
    "GenericEnv.rez",      "Objects.rez",        "Overlays.rez",
    "Sound.rez",           "GenTableSounds.rez", "Adverts.rez"};

int gTextStyleCalls = 0;
int gTextStyleResult = 1;
// Stands in for the text-style step that LoadResourcePackages calls back; it counts the calls and
// answers what the test has chosen.
int RegisterStyles() {
    ++gTextStyleCalls;
    return gTextStyleResult;
}

class PackageListTest : public testing::Test {
protected:
    // The archive paths are relative, so the directory is entered first. The heap is pushed before
    // the tables are set up on it.
    void SetUp() override {
        mDir.Enter();
        ASSERT_EQ(CPCHeapManager::GetInstance()->PushHeap(kHeapResource), 1);
        ASSERT_EQ(InitResourceTables(), 1);
        gTextStyleCalls = 0;
        gTextStyleResult = 1;
    }
    // Undoes the setup in reverse: archives, then tables, then heap. The list also holds names
    // that were never opened or are already closed, and a close is asked for these too.
    void TearDown() override {
        for (const std::string& name : mPacked)
            CResourceManager::Instance()->CloseRezFile(("PC11\\Resource\\" + name).c_str());
        FreeResourceTables();
        CPCHeapManager::GetInstance()->PopHeap();
    }

    // Packs PC11/Resource/<name> with one resource at its own index (and resource 241 when a
    // geometry text is given).
    void Pack(const std::string& name, int first, const std::string& geometry = "") {
        mDir.Write("src/" + name + ".txt", "contents of " + name);
        std::string manifest = "first " + std::to_string(first) + "\nentry 1 0 " + name + ".txt\n";
        if (!geometry.empty()) {
            // The geometry is the manifest's second entry and gets first + 1, so only a first
            // index of 240 puts it at 241, where it is looked for.
            ASSERT_EQ(first, 240);
            mDir.Write("src/" + name + ".geo", geometry);
            manifest += "entry 0 0 " + name + ".geo\n";
        }
        // Writing a small file creates the directory that the rename below needs.
        mDir.Write("PC11/Resource/.keep", "");
        ASSERT_TRUE(PackArchive(mDir, "src/" + name, manifest));
        ASSERT_EQ(std::rename(mDir.File("src/" + name).c_str(), mDir.File("PC11/Resource/" + name).c_str()),
                  0);
        mPacked.push_back(name);
    }

    // Every required archive: one packed archive, copied with its first index moved.
    void PackAll() {
        Pack("Template.rez", 999);
        const std::string bytes = mDir.Read("PC11/Resource/Template.rez");
        int first = 1000;
        for (const std::string& name : kRequired) {
            std::string copy = bytes;
            // The first index is a little-endian 32-bit number, 4 bytes into the last 2048 bytes
            // of the archive. For 1000 the bytes are E8 03 00 00. The fifteen copies get 1000 to
            // 1014, so no two share an index, and the template stays at 999.
            const size_t at = copy.size() - 2048 + 4;
            for (int i = 0; i < 4; ++i) copy[at + i] = char((first >> (8 * i)) & 0xFF);
            mDir.Write("PC11/Resource/" + name, copy);
            mPacked.push_back(name);
            ++first;
        }
    }

    TempDir mDir;
    std::vector<std::string> mPacked;
};

TEST_F(PackageListTest, EveryRequiredArchiveOpensInOrder) {
    PackAll();
    // 1100 lies clear of the indices given out by PackAll.
    Pack("GUI2_DLC.rez", 1100);
    EXPECT_EQ(LoadResourcePackages(&RegisterStyles), 1);
    EXPECT_EQ(gTextStyleCalls, 1);
    for (const std::string& name : kRequired)
        EXPECT_EQ(CResourceManager::Instance()->IsRezFileOpen(("PC11\\Resource\\" + name).c_str()), 1)
            << name;
    EXPECT_EQ(CResourceManager::Instance()->IsRezFileOpen("PC11\\Resource\\GUI2_DLC.rez"), 1);
    // Opening again finds every archive open already.
    EXPECT_EQ(OpenResourcePackage("Sound.rez"), 1);
    EXPECT_EQ(LoadResourcePackages(nullptr), 1);
}

TEST_F(PackageListTest, OptionalArchivesMayBeMissingRequiredOnesMayNot) {
    PackAll();
    EXPECT_EQ(LoadResourcePackages(&RegisterStyles), 1); // without GUI2_DLC.rez
    // Everything is closed first; an archive still open from the first load would hide that its
    // file is gone.
    for (const std::string& name : mPacked)
        CResourceManager::Instance()->CloseRezFile(("PC11\\Resource\\" + name).c_str());

    std::remove(mDir.File("PC11/Resource/Sound.rez").c_str());
    EXPECT_EQ(LoadResourcePackages(&RegisterStyles), 0);
    EXPECT_EQ(CResourceManager::Instance()->IsRezFileOpen("PC11\\Resource\\Overlays.rez"), 1);
    EXPECT_EQ(CResourceManager::Instance()->IsRezFileOpen("PC11\\Resource\\Adverts.rez"), 0);
    // The archive returns under a new index, 2000, so that the next failure comes from Adverts.rez
    // alone.
    Pack("Sound.rez", 2000);

    std::remove(mDir.File("PC11/Resource/Adverts.rez").c_str());
    EXPECT_EQ(LoadResourcePackages(&RegisterStyles), 0);

    gTextStyleResult = 0;
    EXPECT_EQ(LoadResourcePackages(&RegisterStyles), 0);
    EXPECT_EQ(OpenResourcePackage("Missing.rez"), 0);
}

TEST_F(PackageListTest, GeometryRowsAreReadFromResource241) {
    Pack("Geometry.rez", 240,
         "// key, then 26 numbers\n"
         "7 1.5 -2 3\n"
         "x 9 9 9\n"
         "\n"
         "8 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27\n"
         "9 5\n"
         "9 6\n");
    // The rows cover the edge cases: key 7 gives only 3 numbers, key 8 gives 27, one too many, and
    // key 9 appears twice. The comment, the row keyed x and the blank line must not keep the rows
    // around them from being read.
    ASSERT_EQ(OpenResourcePackage("Geometry.rez"), 1);
    EXPECT_EQ(LoadTableScreenGeometry(), 1);
    EXPECT_EQ(IsResourceLoaded(241), 0); // read and released again

    SetTableScreenGeometryKey(7);
    EXPECT_FLOAT_EQ(GetTableScreenGeometry(0), 1.5f);
    EXPECT_FLOAT_EQ(GetTableScreenGeometry(1), -2.0f);
    EXPECT_FLOAT_EQ(GetTableScreenGeometry(2), 3.0f);
    // Numbers a row leaves out read as 0.
    for (int i = 3; i < 26; ++i) EXPECT_EQ(GetTableScreenGeometry(i), 0.0f) << i;
    SetTableScreenGeometryKey(8);
    // Index 25 is the last one, so the 27th number is dropped; an index on either side of the
    // range reads 0.
    EXPECT_FLOAT_EQ(GetTableScreenGeometry(25), 26.0f);
    EXPECT_EQ(GetTableScreenGeometry(26), 0.0f);
    EXPECT_EQ(GetTableScreenGeometry(-1), 0.0f);
    SetTableScreenGeometryKey(9);
    // Of two rows with the same key, the later one counts.
    EXPECT_FLOAT_EQ(GetTableScreenGeometry(0), 6.0f);
    SetTableScreenGeometryKey(12345);
    for (int i = 0; i < 26; ++i) EXPECT_EQ(GetTableScreenGeometry(i), 0.0f) << i;
    // The selected key is global, so it is set back to 0 for later tests.
    SetTableScreenGeometryKey(0);
}

TEST_F(PackageListTest, DemoDataPacksAndReads) {
    mDir.Write("PC11/Resource/.keep", "");
    // Runs the packing tool on the manifest in the source tree, but writes the archive to the
    // temporary directory.
    ASSERT_EQ(RunRezpack(std::string("pack ") + PB_SOURCE_DIR + "/data/Resource/Debugging/manifest.txt " +
                         mDir.File("PC11/Resource/Debugging.rez")),
              0);
    mPacked.push_back("Debugging.rez");
    ASSERT_EQ(OpenResourcePackage("Debugging.rez"), 1);
    EXPECT_EQ(LoadTableScreenGeometry(), 1);
    // 240 << 16 is entry 0 of package 240. It is loaded under the group "Demo", so that one
    // UnloadGroup call releases it.
    ASSERT_EQ(CResourceManager::Instance()->LoadResource(240 << 16, "Demo"), 1);
    void* readme = nullptr;
    ASSERT_EQ(GetResourceHandle(240 << 16, &readme), 1);
    // Exactly 12 characters are compared, so the text needs no terminator in the archive.
    EXPECT_EQ(std::string(static_cast<const char*>(readme), 12), "Demo data of");
    EXPECT_EQ(CResourceManager::Instance()->UnloadGroup("Demo"), 1);
    // A count of -1, not 0, tells that the package is no longer loaded.
    EXPECT_EQ(GetPackageResourceCount(240), -1);
}

} // namespace package_list_test

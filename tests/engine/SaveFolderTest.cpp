/*
 * Checks how a logical save name becomes a file path, how save files are read, written and backed
 * up, and how the save folder is kept in the registry store. The fixture gives each test its own
 * folder, registry home and heap, because the path, the backup flag, the open key and the heap
 * stack are process-wide state. SetSavePath builds the path that the read and write calls then
 * use, so it has to come first. Tests with a fixed folder install TestSaveDirectory; the last one
 * leaves it out to exercise the registry default.
 */
#include "engine/MemManager.h"
#include "engine/SaveFolder.h"
#include "host/Registry.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace save_folder_test {

// Points at the running fixture's mFolder, since the directory hook is a plain function with no
// way to carry state. Null outside a test.
std::string* gFolder = nullptr;

char* TestSaveDirectory(char* buffer, int size) {
    std::snprintf(buffer, size_t(size), "%s", gFolder->c_str());
    return buffer;
}

// A temporary working folder that is also the home of the registry store, and a small heap.
class SaveFolderTest : public testing::Test {
protected:
    void SetUp() override {
        mDir.Enter();
        const char* xdg = std::getenv("XDG_CONFIG_HOME");
        // A std::string cannot be built from a null pointer, so an unset variable is stored as ""
        // and mHadXdg tells it from one that was set but empty.
        mOldXdg = xdg ? xdg : "";
        mHadXdg = xdg != nullptr;
        setenv("XDG_CONFIG_HOME", (mDir.Path() + "/config").c_str(), 1);
        MemManager_ResetStackForTests();
        // 8192 elements of 8 bytes give a 64 KiB region, aligned for 64-bit values.
        mRegion.assign(8192, 0);
        ASSERT_EQ(MemManager_InitHeap(&mHeap, mRegion.data(), mRegion.data() + mRegion.size(), 64, 1), 1);
        // The trailing slash is needed: the file name is appended directly to the folder.
        mFolder = mDir.Path() + "/saves/";
        gFolder = &mFolder;
    }
    // The hook is removed before SetSavePath(""), which asks for the folder again, and gFolder is
    // cleared last, because TestSaveDirectory dereferences it.
    void TearDown() override {
        Registry_CloseAppKey();
        SaveFolder_SetDirectoryFn(nullptr);
        SetSavePath("");
        gSaveBackupFlag = 0;
        if (mHadXdg)
            setenv("XDG_CONFIG_HOME", mOldXdg.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        MemManager_ResetStackForTests();
        gFolder = nullptr;
    }

    // Number of blocks in use on the fixture's heap; the registry tests use it to show that
    // nothing is left allocated.
    uint32_t Allocations() const {
        MemHeapStats s;
        MemManager_GetStats(&mHeap, &s);
        return s.allocatedBlocks;
    }

    TempDir mDir;
    std::string mOldXdg;
    bool mHadXdg = false;
    // Backing memory of mHeap; it must not be resized once the heap has been set up inside it.
    std::vector<uint64_t> mRegion;
    MemHeap mHeap;
    std::string mFolder;
};

TEST_F(SaveFolderTest, HexEncodedNames) {
    char out[520];
    EXPECT_STREQ(HexEncodeName("save.dat", out), "736176652E646174");
    // Bytes are taken as unsigned, so 0xff gives FF and not a sign-extended value. Digits are
    // upper case, unlike those of StrToHex.
    EXPECT_STREQ(HexEncodeName("\xff\x01", out), "FF01");
    EXPECT_STREQ(HexEncodeName("", out), "");
    // Only the first 255 bytes are encoded: 255 * 2 = 510 digits, plus the terminator, fit the
    // 520-byte buffer.
    EXPECT_EQ(std::strlen(HexEncodeName(std::string(300, 'a').c_str(), out)), 510u);
}

TEST_F(SaveFolderTest, SetSavePathBuildsFolderHexNameAndDat) {
    SaveFolder_SetDirectoryFn(TestSaveDirectory);
    EXPECT_EQ(SetSavePath("save.dat"), 1);
    EXPECT_EQ(std::string(GetSaveFilePath()), mFolder + "736176652E646174.dat");
    EXPECT_STREQ(GetSaveLogicalName(), "save.dat");

    SetSavePath("");
    EXPECT_EQ(std::string(GetSaveFilePath()), mFolder + ".dat");
    SetSavePath(nullptr);
    EXPECT_STREQ(GetSaveLogicalName(), "");

    const std::string longName(300, 'a');
    SetSavePath(longName.c_str());
    EXPECT_EQ(std::strlen(GetSaveLogicalName()), 255u);
    std::string hex;
    for (int i = 0; i < 255; ++i) hex += "61";
    EXPECT_EQ(std::string(GetSaveFilePath()), mFolder + hex + ".dat");

    // Restoring the current name through itself.
    SetSavePath("Table7");
    SetSavePath(GetSaveLogicalName());
    EXPECT_STREQ(GetSaveLogicalName(), "Table7");
}

TEST_F(SaveFolderTest, SaveFilePathIsCutTo1023Characters) {
    // Static so that the lambda can use it without a capture; a capturing lambda would not convert
    // to a function pointer.
    static std::string deep;
    deep = std::string(900, 'd') + "/";
    SaveFolder_SetDirectoryFn([](char* b, int size) {
        std::snprintf(b, size_t(size), "%s", deep.c_str());
        return b;
    });
    // 901 folder characters, 400 hex digits and ".dat" would make 1305, so the end of the name and
    // the extension are lost.
    SetSavePath(std::string(200, 'n').c_str());
    EXPECT_EQ(std::strlen(GetSaveFilePath()), 1023u);
}

TEST_F(SaveFolderTest, PathExtensionSwapsTheLastThreeCharacters) {
    char path[32] = "dir/4142.dat";
    SetPathExtension(path, "bac");
    EXPECT_STREQ(path, "dir/4142.bac");
    SetPathExtension(path, "dat");
    EXPECT_STREQ(path, "dir/4142.dat");
    // Shorter than an extension: swapping three characters would write before the start of the
    // array, so the path stays as it is.
    char tiny[3] = "ab";
    SetPathExtension(tiny, "bac");
    EXPECT_STREQ(tiny, "ab");
}

TEST_F(SaveFolderTest, SaveFilesReadAndWriteWhole) {
    SaveFolder_SetDirectoryFn(TestSaveDirectory);
    SetSavePath("save.dat");
    char buf[8] = "unread";
    EXPECT_EQ(ReadSaveFile(buf, sizeof buf), 0); // no folder yet
    WriteSaveFile("abc", 3);                     // skipped silently
    EXPECT_STREQ(buf, "unread");

    std::filesystem::create_directories(mFolder);
    mDir.Write("saves/736176652E646174.dat", "");
    // An empty file still counts as read, and the buffer keeps its old contents. The result 1
    // therefore does not promise that any bytes arrived.
    EXPECT_EQ(ReadSaveFile(buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "unread");

    WriteSaveFile("progress", 8);
    EXPECT_EQ(mDir.Read("saves/736176652E646174.dat"), "progress");
    WriteSaveFile("new", 3); // truncates
    EXPECT_EQ(mDir.Read("saves/736176652E646174.dat"), "new");
    // Zeroed because the file holds three bytes and no terminator.
    char back[8] = {};
    EXPECT_EQ(ReadSaveFileOrBackup(back, sizeof back), 1);
    EXPECT_STREQ(back, "new");

    // The backup variant, as the save writers use it.
    gSaveBackupFlag = 1;
    // This edits the stored path in place, so it has to be set back to "dat" afterwards or later
    // reads and writes would go to the backup.
    SetPathExtension(GetSaveFilePath(), "bac");
    WriteSaveFile("backup", 6);
    SetPathExtension(GetSaveFilePath(), "dat");
    EXPECT_EQ(mDir.Read("saves/736176652E646174.bac"), "backup");
    EXPECT_EQ(mDir.Read("saves/736176652E646174.dat"), "new");
    // No temporary file left behind: the two saves and the previous generation of the first.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(mFolder)) files += e.is_regular_file();
    EXPECT_EQ(files, 3);
    EXPECT_EQ(mDir.Read("saves/736176652E646174.dat.prev"), "progress");
}

TEST_F(SaveFolderTest, RegistryKeyIsCreatedOnceAndKeepsTheSavePath) {
    ASSERT_EQ(Registry_OpenAppKey(), 1);
    EXPECT_EQ(Registry_AppKeyWasCreated(), 1);
    char buf[64];
    EXPECT_EQ(Registry_ReadSavePath(buf, sizeof buf), nullptr); // no value yet
    EXPECT_EQ(Registry_WriteSavePath("/games/saves"), 1);
    Registry_CloseAppKey();

    ASSERT_EQ(Registry_OpenAppKey(), 1);
    EXPECT_EQ(Registry_AppKeyWasCreated(), 0);
    // Filled with a non-zero byte so that the check of the last element proves the whole buffer
    // was cleared, not just the part the text covers.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(Registry_ReadSavePath(buf, sizeof buf), buf);
    EXPECT_STREQ(buf, "/games/saves");
    EXPECT_EQ(buf[sizeof buf - 1], 0); // cleared before reading

    // Without a buffer, one of the value's size comes from the current heap.
    char* drawn = Registry_ReadSavePath(nullptr, 0);
    ASSERT_NE(drawn, nullptr);
    EXPECT_STREQ(drawn, "/games/saves");
    EXPECT_GE(reinterpret_cast<uint8_t*>(drawn), reinterpret_cast<uint8_t*>(mRegion.data()));
    EXPECT_EQ(Allocations(), 1u);
    // A buffer drawn from the heap belongs to the caller, who has to free it.
    MemManager_Free(drawn, 0);

    // Null is stored as an empty text. That differs from having no value: the read succeeds and
    // returns the buffer.
    EXPECT_EQ(Registry_WriteSavePath(nullptr), 1);
    EXPECT_EQ(Registry_ReadSavePath(buf, sizeof buf), buf);
    EXPECT_STREQ(buf, "");
}

TEST_F(SaveFolderTest, SavePathOfAnotherTypeIsRefusedWithoutLeaks) {
    ASSERT_EQ(Registry_OpenAppKey(), 1);
    const uint32_t number = 7;
    ASSERT_EQ(Host_RegSetValue(Registry_GetAppKey(), "SavePath", kRegDword, &number, 4), 1);
    char buf[16];
    EXPECT_EQ(Registry_ReadSavePath(buf, sizeof buf), nullptr);
    // In this form the read would draw its own buffer; the count below shows that a refusal leaves
    // no block behind.
    EXPECT_EQ(Registry_ReadSavePath(nullptr, 0), nullptr);
    EXPECT_EQ(Allocations(), 0u);
}

TEST_F(SaveFolderTest, DefaultFolderIsTheRegistrySavePathWithASeparator) {
    ASSERT_EQ(Registry_OpenAppKey(), 1);
    SetSavePath("save.dat");
    EXPECT_STREQ(GetSaveFilePath(), "736176652E646174.dat"); // the working folder

    // The folder must exist first, since writing into a missing one is skipped silently.
    std::filesystem::create_directories(mDir.Path() + "/My Games/Silverdrome");
    ASSERT_EQ(Registry_WriteSavePath((mDir.Path() + "\\My Games\\Silverdrome").c_str()), 1);
    SetSavePath("save.dat");
    // The stored text keeps its backslashes and gains one at the end, yet the write below lands in
    // the matching folder with forward slashes.
    EXPECT_EQ(std::string(GetSaveFilePath()), mDir.Path() + "\\My Games\\Silverdrome\\736176652E646174.dat");
    WriteSaveFile("x", 1);
    EXPECT_EQ(mDir.Read("My Games/Silverdrome/736176652E646174.dat"), "x");
}

} // namespace save_folder_test

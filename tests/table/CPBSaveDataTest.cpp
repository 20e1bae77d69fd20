// The progress block: its defaults, the file written and read back byte for byte, refused
// files, the upgrade from every earlier version, wizard flags, initials, the machine's high
// scores and the lighting file.

#include "PlayTable.h"
#include "TableFixture.h"

#include "emu/core/EmuHW.h"
#include "engine/FileIO.h"
#include "engine/SaveFolder.h"
#include "platform/GameLayers.h"
#include "platform/SaveFiles.h"
#include "table/TableLayers.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace cpb_save_data_test {

using namespace table_play;

// A save folder of the test's own (HOME and the registry's folder in the temporary folder).
class SaveDataTest : public testing::Test {
protected:
    // The temporary folder is entered before the save folder scope is built on it, and the table
    // state is reset only once that scope has opened.
    void SetUp() override {
        mDir.Enter();
        mSaveFolder = std::make_unique<table_test::SaveFolderScope>(mDir);
        ASSERT_TRUE(mSaveFolder->opened);
        ResetForTableTest();
    }
    // The table state is cleared while the save folder scope still exists; the scope goes last
    // here, before the temporary folder it was built on is destroyed with the fixture.
    void TearDown() override {
        ClearAfterTableTest();
        gCurrentTableId = 0;
        mSaveFolder.reset();
    }

    std::string SaveFolder() const { return mDir.Path() + "/data/Silverdrome/"; }
    static uint8_t* Block() { return SaveBlock_Data(); }

    TempDir mDir;
    LogCapture mTrace;
    std::unique_ptr<table_test::SaveFolderScope> mSaveFolder;
};

// Builds the word byte by byte, so any offset works without regard to alignment and the result
// does not depend on the host's byte order.
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

TEST_F(SaveDataTest, ResetGivesTheDefaults) {
    // The block is filled with 0xEE first, so a default that Reset fails to write shows up instead
    // of passing on an old value.
    std::memset(Block(), 0xEE, kSaveBlockSize);
    CPBSaveData::Reset();
    const uint8_t* b = Block();
    EXPECT_EQ(b[0], 18);
    EXPECT_EQ(b[10249], 50);
    EXPECT_EQ(b[10250], 50);
    EXPECT_EQ(b[10251], 50);
    EXPECT_EQ(b[10255], 11);
    EXPECT_EQ(Le32(b + 10260), 5u);
    EXPECT_EQ(Le32(b + 10264), 3u);
    EXPECT_EQ(Le32(b + 10908), 100000u);
    EXPECT_EQ(Le32(b + 10912), 500000u);
    // The 128 records of 5 bytes run from 427896 to 428535; a change of record size would move
    // everything stored after them.
    for (int i = 0; i < 128; ++i) {
        EXPECT_EQ(b[427896 + 5 * i], 1) << i;
        EXPECT_EQ(b[427896 + 5 * i + 1], 9) << i;
    }
    EXPECT_EQ(Le32(b + 428548), 0x1000040u); // left flipper: the left trigger
    EXPECT_EQ(Le32(b + 428628), 0x20000A0u); // ... and left Shift
    // The two binding arrays hold 20 words each, 80 bytes apart, so index 19 below checks the last
    // word of both.
    EXPECT_EQ(Le32(b + 428548 + 4 * 19), 0x1004000u);
    EXPECT_EQ(Le32(b + 428628 + 4 * 19), 0x2000028u);
    EXPECT_EQ(Le32(b + 428712), 0x3DCCCCCDu); // 0.1f
    EXPECT_EQ(b[617287], 0);
}

TEST_F(SaveDataTest, WrittenBlockReadsBackByteForByte) {
    // The fixed seed makes a failure repeatable, and random bytes reveal a shifted or dropped
    // range that a constant fill would hide.
    std::mt19937 random(7);
    for (uint32_t i = 0; i < kSaveBlockSize; ++i) Block()[i] = uint8_t(random());
    // Byte 0 is the version and must be one the reader accepts, so the random value there is
    // replaced by the current 18.
    Block()[0] = 18;
    PBSaveImage* s = CPBSaveData::Image();
    s->highScores[61].entries[1].score = 123456789012ull;
    s->goals[61] = 0x3FF;
    s->bestScores[61] = 987654321ull;
    const std::vector<uint8_t> written(Block(), Block() + kSaveBlockSize);
    ASSERT_EQ(SaveGame_Write(), 1);
    // Zeroing the block means that the comparison can succeed only with bytes that came from the
    // file.
    std::memset(Block(), 0, kSaveBlockSize);
    ASSERT_EQ(SaveGame_Read(), 1);
    EXPECT_EQ(std::memcmp(Block(), written.data(), kSaveBlockSize), 0);
    EXPECT_EQ(s->bestScores[61], 987654321ull);
    // Goals were set through the structure and are checked at a raw offset: entry 61 lies at 10920
    // + 4 * 61 = 11164, which ties the structure's layout to the file's.
    EXPECT_EQ(Le32(Block() + 10920 + 4 * 61), 0x3FFu);
}

// The table's test of an image read from the progress file, as the program installs it.
class TableSaveLayers : public IGameLayers {
public:
    int SaveImageAcceptable(const uint8_t* image) override { return TableLayer_SaveImageAcceptable(image); }
};

TEST_F(SaveDataTest, ShortOrForeignFilesAreRefusedAndKept) {
    TableSaveLayers layers;
    // Installed so that the reader can ask the table's own acceptance test about an image; the
    // object lives on this test's stack and has to be uninstalled before the test returns.
    GameLayers_Set(&layers);
    char path[1024];
    GetSaveGamePath(path, sizeof path);
    std::string file = path;
    // The game's path may hold backslashes, while the host file calls and the prefix removal below
    // need forward slashes.
    for (char& c : file)
        if (c == '\\') c = '/';
    const std::string kept = file + ".refused";
    // Read takes a path relative to the temporary folder, so the folder's path and the slash after
    // it are cut off.
    auto keptBytes = [&] { return mDir.Read(kept.substr(mDir.Path().size() + 1)); };
    ASSERT_EQ(SaveDirectory_Create(), 1);
    std::string good(kSaveBlockSize, '\x07');
    good[0] = 5;
    struct Case {
        std::string bytes;
        bool taken;
    };
    std::string version0 = good, version19 = good;
    version0[0] = 0;
    version19[0] = 19;
    // A file must have exactly the block's size and a version from 1 to 18: one byte too many,
    // version 0 and version 19 are each refused. The accepted image of version 5 comes last.
    const Case cases[] = {{good.substr(0, 1000), false},
                          {good + "x", false},
                          {version0, false},
                          {version19, false},
                          {good, true}};
    for (const Case& c : cases) {
        // The copy kept by the previous case is removed, so the bytes compared below must come
        // from this one.
        std::remove(kept.c_str());
        ASSERT_EQ(WriteFileReplacing(file.c_str(), c.bytes.data(), uint32_t(c.bytes.size())), 1);
        CPBSaveData::Reset();
        // The read returns 1 for refused files too; only the block's contents, the kept copy and
        // the trace tell a refusal.
        EXPECT_EQ(SaveGame_Read(), 1);
        if (c.taken) {
            // The version stays 5 after reading: the upgrade is a separate step that the read does
            // not take.
            EXPECT_EQ(Block()[0], 5) << c.bytes.size();
            continue;
        }
        EXPECT_EQ(Block()[0], 18) << "the block keeps its defaults: " << c.bytes.size();
        EXPECT_EQ(Block()[10249], 50);
        // The player's file is kept aside, whole, and the next save does not replace it.
        EXPECT_TRUE(keptBytes() == c.bytes) << c.bytes.size();
        EXPECT_NE(mTrace.Text().find("not read, kept as"), std::string::npos);
        ASSERT_EQ(SaveGame_Write(), 1);
        EXPECT_TRUE(keptBytes() == c.bytes) << c.bytes.size();
    }
    GameLayers_Set(nullptr);
}

// The upgrade of a block of each earlier version, against the block worked out by hand from the
// version steps.
TEST_F(SaveDataTest, UpgradesEveryEarlierVersion) {
    auto clear = [](std::vector<uint8_t>& b, size_t at, size_t n) { std::memset(&b[at], 0, n); };
    // Works on its own copy of the block. The conditions are cumulative: version 12 skips the
    // steps up to 10 and takes those for 13 to 17, in ascending order.
    auto expected = [&](std::vector<uint8_t> b, int v) {
        if (v >= 18) return b;
        // Versions 4, 8 and 9 take none of the steps; their contents stay as they are and only the
        // version byte changes.
        if (v != 4 && v != 8 && v != 9) {
            if (v <= 1) clear(b, 426864, 1032);
            if (v <= 2) {
                clear(b, 427896, 5);
                b[427897] = 9;
            }
            // Spreads record 0 over the other 127, so it must follow the step above: versions 1
            // and 2 spread 0, 9, 0, 0, 0, while version 3 spreads the record it was saved with.
            if (v <= 3) {
                for (int i = 1; i < 128; ++i) std::memcpy(&b[427896 + 5 * i], &b[427896], 5);
                clear(b, 428536, 6);
            }
            // Bytes 428710 and 428711, between the two cleared bytes and the float, keep their old
            // values.
            if (v <= 7) {
                clear(b, 428708, 2);
                const float threshold = 0.1f;
                std::memcpy(&b[428712], &threshold, 4);
                clear(b, 428716, 12);
            }
            // From here the cleared ranges adjoin: 428728 + 32 = 428760, + 80000 = 508760, + 5192
            // = 513952, + 128 = 514080, + 103200 = 617280, and the last 8 bytes end the block. A
            // wrong size in one step would show at the start of the next range.
            if (v <= 10) clear(b, 428728, 32);
            if (v <= 13) {
                clear(b, 426864, 1032);
                clear(b, 428760, 80000);
            }
            if (v <= 14) clear(b, 508760, 5192);
            if (v <= 15) clear(b, 513952, 128);
            if (v <= 16) clear(b, 514080, 103200);
            if (v <= 17) clear(b, 617280, 8);
        }
        b[0] = 18;
        return b;
    };
    // Version 18 is included to show that a current block passes through unchanged.
    for (int v = 1; v <= 18; ++v) {
        std::vector<uint8_t> image(kSaveBlockSize);
        std::mt19937 random{uint32_t(v)};
        for (uint8_t& byte : image) byte = uint8_t(random());
        // No saved high scores, so the best scores of version 14's step stay cleared.
        std::memset(&image[8], 0, 10240);
        // The version is set after the random fill, which would otherwise overwrite it.
        image[0] = uint8_t(v);
        const std::vector<uint8_t> want = expected(image, v);
        std::memcpy(Block(), image.data(), kSaveBlockSize);
        CPBSaveData::Upgrade();
        EXPECT_EQ(std::memcmp(Block(), want.data(), kSaveBlockSize), 0) << "version " << v;
    }
}

TEST_F(SaveDataTest, WizardFlagsFollowTheGoals) {
    struct Case {
        uint32_t goals;
        uint8_t flag1, flag2;
    };
    // The first flag needs goals 0 to 4 (0x1F), the second all ten (0x3FF). Further goals do not
    // make up for a missing one: 0x1E lacks bit 0 and 0x3EF lacks bit 4, so both flags are 0.
    const Case cases[] = {{0x1F, 1, 0}, {0x3F, 1, 0}, {0x1E, 0, 0}, {0x3FF, 1, 1}, {0x3EF, 0, 0}};
    for (const Case& c : cases) {
        *CPBSaveData::Goals(12) = c.goals;
        PBTableOptionRecord* options = CPBSaveData::TableOptions(12);
        // Each flag starts at the opposite of its expected value, so the update has to write it in
        // both directions, clearing as well as setting.
        options->wizard1 = options->wizard2 = 1 - c.flag1;
        CPBSaveData::UpdateWizardFlag1(12);
        options->wizard2 = 1 - c.flag2;
        CPBSaveData::UpdateWizardFlag2(12);
        EXPECT_EQ(options->wizard1, c.flag1) << std::hex << c.goals;
        EXPECT_EQ(options->wizard2, c.flag2) << std::hex << c.goals;
    }
    *CPBSaveData::Goals(12) = 0xFFFF;
    // Of the 16 bits set, only the ten that stand for goals are counted.
    EXPECT_EQ(CPBSaveData::CountGoals(12), 10);
    // Table ids run from 0 to 127, so 128 is the first without a record and callers get null.
    EXPECT_EQ(CPBSaveData::Goals(128), nullptr);
}

TEST_F(SaveDataTest, InitialsInTheMachinesCharacterSets) {
    struct Case {
        int table;
        const char* saved;
        const char* machine;
    };
    // Table 41 has its own codes for "-", "?", "+" and the space; tables 55 and 62 replace only
    // the space, by "["; table 5 shows a table without any conversion.
    const Case cases[] = {
        {41, "A-?", "A=;"}, {41, "+ B", "\xAA:B"}, {55, "A B", "A[B"}, {62, " Z ", "[Z["}, {5, "A-?", "A-?"}};
    for (const Case& c : cases) {
        char text[4] = {};
        std::memcpy(text, c.saved, 3);
        // Converts in place, and the result is then converted back from the same buffer.
        ToMachineInitials(text, c.table);
        EXPECT_EQ(std::string(text, 3), std::string(c.machine, 3)) << c.table;
        FromMachineInitials(text, c.table);
        // "+" has no way back.
        const std::string back = std::string(c.saved, 3) == "+ B" ? std::string("\xAA B") : std::string(c.saved, 3);
        EXPECT_EQ(std::string(text, 3), back) << c.table;
    }
}

class MachineScoresTable : public table_test::TestTable {
public:
    explicit MachineScoresTable(int id) : TestTable(id) { mEmulateHighScore = 1; }
};

TEST_F(SaveDataTest, MachineHighScoresMergeForThreeTables) {
    MachineScoresTable table(14);
    // Static because a lambda without captures cannot use an ordinary local variable; it is set to
    // 0 separately since a static keeps its value if the test runs again.
    static int writes;
    writes = 0;
    EmuHW.WriteGameStatus = [] { ++writes; };
    PBHighScoreRecord& saved = CPBSaveData::Image()->highScores[14];
    const uint64_t savedScores[5] = {1000, 900, 800, 700, 600};
    for (int i = 0; i < 5; ++i) {
        saved.entries[i].score = savedScores[i];
        std::memcpy(saved.entries[i].initials, "SAV", 3);
    }
    // The machine's champion differs from its first high score: nothing changes.
    EMUIO.ChampionScore.Set(100);
    EMUIO.HighScores[0].Set(90);
    // With 100 against 90 the merge does not start, so neither the scores nor the write count may
    // change.
    CPBSaveData::ReadMachineHighScoreTable();
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(EMUIO.HighScores[0].Value(), 90u);

    // A machine with its own champion as first high score takes the best of both tables.
    const uint64_t machine[4] = {5000, 850, 750, 100};
    EMUIO.ChampionScore.Set(5000);
    for (int i = 0; i < 4; ++i) {
        EMUIO.HighScores[i].Set(machine[i]);
        // Four bytes include the terminating zero, which the string comparison below needs; the
        // saved initials are three characters without one.
        std::memcpy(EMUIO.HighScoreInitials[i], "MAC", 4);
    }
    CPBSaveData::ReadMachineHighScoreTable();
    EXPECT_EQ(writes, 1);
    // The saved 900 enters in second place, the machine's 850 and 750 move down one and its 100
    // drops out. The saved 1000 and 800 do not enter.
    const uint64_t merged[4] = {5000, 900, 850, 750};
    const char* initials[4] = {"MAC", "SAV", "MAC", "MAC"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(EMUIO.HighScores[i].Value(), merged[i]) << i;
        EXPECT_STREQ(EMUIO.HighScoreInitials[i], initials[i]) << i;
    }

    // Storing reads the machine's table back into the save block, and the progress owes it: the
    // program's end writes it with nothing else changed. Stored again unchanged, nothing is owed.
    gSaveDirty = 0;
    CPBSaveData::StoreMachineHighScores(14);
    EXPECT_EQ(saved.entries[0].score, 5000u);
    // The champion takes entry 0 and the machine's scores follow one place lower, so its second
    // score, 900, is found in entry 2.
    EXPECT_EQ(saved.entries[2].score, 900u);
    EXPECT_EQ(std::string(saved.entries[2].initials, 3), "SAV");
    EXPECT_EQ(gSaveDirty, 1) << "a machine's new high score is not owed to the progress";
    GameLayers()->SaveWhatIsOwed();
    char path[kSavePathMax + 1], mapped[kSavePathMax + 1];
    GetSaveGamePath(path, sizeof path);
    // The game's path has to be mapped to a host path before a standard stream can open it.
    ASSERT_EQ(FileIO_MapPath(path, mapped, sizeof mapped), 1);
    std::ifstream in(mapped, std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The file is the block byte for byte, so the record's offset in memory is also its offset in
    // the file.
    const size_t at = size_t(reinterpret_cast<const uint8_t*>(&saved) - Block());
    ASSERT_EQ(file.size(), size_t(kSaveBlockSize)) << "the end wrote no progress";
    EXPECT_EQ(std::memcmp(file.data() + at, &saved, sizeof saved), 0)
        << "the saved high scores are not the machine's";
    // The save above cleared the flag, and storing equal scores must not raise it again.
    CPBSaveData::StoreMachineHighScores(14);
    EXPECT_EQ(gSaveDirty, 0) << "an unchanged table is owed";
}

TEST_F(SaveDataTest, LightingFileReadsAtMostItsBlock) {
    ASSERT_EQ(SaveDirectory_Create(), 1);
    // Missing: every byte 50.
    EXPECT_EQ(LoadLightingSettings(), 1);
    EXPECT_EQ(LightingBlock()[0], 50);
    EXPECT_EQ(LightingBlock()[kLightingBlockSize - 1], 50);
    // A file longer than the block fills the block and nothing after it.
    std::string bytes(2000, '\x09');
    // Table 61's first brightness is byte 61 and its second byte 256 + 61 = 317; 101 is the
    // smallest value above the limit of 100.
    bytes[61] = 80;
    bytes[256 + 61] = 101;
    ASSERT_EQ(
        WriteFileReplacing((SaveFolder() + "Lighting.dat").c_str(), bytes.data(), uint32_t(bytes.size())), 1);
    EXPECT_EQ(LoadLightingSettings(), 1);
    EXPECT_EQ(LightingBlock()[kLightingBlockSize - 1], 9);
    EXPECT_NE(mTrace.Text().find("longer than 1280 bytes"), std::string::npos);
    // The table's first brightness is taken; a second above 100 means "not set".
    gDisplayBrightnessSetting[0] = gDisplayBrightnessSetting[1] = 50;
    ApplyTableLighting(61);
    EXPECT_EQ(gDisplayBrightnessSetting[0], 80);
    // The 101 was not taken, so the second brightness keeps the 50 set before the call.
    EXPECT_EQ(gDisplayBrightnessSetting[1], 50);
    // The block is written whole.
    ASSERT_EQ(SaveLightingSettings(), 1);
    // The saved file shrinks from 2000 to 1280 bytes, and the 101 is written back as it was read.
    EXPECT_EQ(mDir.Read("data/Silverdrome/Lighting.dat"), bytes.substr(0, kLightingBlockSize));

    uint32_t word = 0;
    // Without a file the call returns false but still fills the word, each byte with 50 (0x32), so
    // a caller cannot count on its old value surviving.
    EXPECT_FALSE(LoadTableSorting(&word));
    EXPECT_EQ(word, 0x32323232u);
}

} // namespace cpb_save_data_test

namespace cpb_save_data_test {

TEST_F(SaveDataTest, TheCoinCollectionRoundTripsInTheLastTwoWords) {
    CPBSaveData::Reset();
    EXPECT_EQ(CPBSaveData::CoinKinds(), 0u);
    EXPECT_EQ(CPBSaveData::CoinTokens(), 0);
    CPBSaveData::SetCoinCollection(0xFFFFFFFFu, 1234);
    // The mask keeps the low 26 bits, one for each kind, so a full word is stored as 0x3FFFFFF.
    EXPECT_EQ(Le32(Block() + 617280), 0x3FFFFFFu) << "26 kinds at most";
    EXPECT_EQ(Le32(Block() + 617284), 1234u);
    ASSERT_EQ(SaveGame_Write(), 1);
    // Clears the collection in memory, so the values checked next can only have come from the
    // file.
    CPBSaveData::SetCoinCollection(0, 0);
    ASSERT_EQ(SaveGame_Read(), 1);
    EXPECT_EQ(CPBSaveData::CoinKinds(), 0x3FFFFFFu);
    EXPECT_EQ(CPBSaveData::CoinTokens(), 1234);
    CPBSaveData::SetCoinCollection(5, -3);
    EXPECT_EQ(CPBSaveData::CoinTokens(), 0) << "never below 0";
}

} // namespace cpb_save_data_test

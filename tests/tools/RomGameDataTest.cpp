// The data file of our game program for a ROM table class (tools/romgamedata): its layout for a
// System 11 table, what the board cannot do refused with its reason (System 11 and System 80),
// the program's room for it, and the command-line tool writing the same bytes as the library.

#include "RomGameData.h"

#include "support/ChildWait.h"
#include "support/TempDir.h"

#include "boards/EmuTableSetup.h"
#include "boards/Sys11Board.h"
#include "emu/core/EmuHW.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "tables/TableClasses.h"
#include "tables/common/OtherBoardTable.h"
#include "tables/common/WpcTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace rom_game_data_test {

// A trough of two switches (31, 32) with the eject on solenoid 1, tilt switch 14.
std::string Definition(int tableId, const std::string& balls = "Balls, 2, 3, 1, 0, 0, 0, 0, 0, 0, 4000, 1\n",
                       const std::string& trough = "BallTrough, 2, 31, 32\n") {
    return "Table = PBTable:Probe\nVersion, 2\nTableNum, " + std::to_string(tableId) + "\n" + balls +
           "Emulated\n" + trough + "TiltSwitch, 14\nTableEnd = PBTable:Probe\n";
}

// A class of table 101 (a System 11 machine of display variant 4: seven characters each side of
// a row) whose shows the test gives.
RomStateShow gShows[3];
bool gShown[3];

constexpr OtherBoardTableProfile kProbeProfile = {
    .rom = {.className = "CPBTableProbe", .tableId = 101},
    .detector = kDetectSegments,
};

// The same of table 37 (a System 80 machine of numeric displays).
constexpr OtherBoardTableProfile kProbe80Profile = {
    .rom = {.className = "CPBTableProbe", .tableId = 37},
    .detector = kDetectSegments,
};

class ProbeTable : public CPBOtherBoardTable {
public:
    explicit ProbeTable(const OtherBoardTableProfile& profile = kProbeProfile)
        : CPBOtherBoardTable(profile) {}
    int StateShow(int kind, RomStateShow* show) const override {
        if (kind < 0 || kind > 2 || !gShown[kind]) return 0;
        *show = gShows[kind];
        return 1;
    }
};

// The same on table 80, a Data East machine with the 128 x 32 dot-matrix board.
constexpr OtherBoardTableProfile kDotProbeProfile = {.rom = {.className = "CPBTableProbe", .tableId = 80}};

class DotProbeTable : public CPBOtherBoardTable {
public:
    DotProbeTable() : CPBOtherBoardTable(kDotProbeProfile) {}
    int StateShow(int kind, RomStateShow* show) const override {
        if (kind < 0 || kind > 2 || !gShown[kind]) return 0;
        *show = gShows[kind];
        return 1;
    }
};

constexpr uint16_t kTilt[4] = {0x2201, 0x2209, 0x0038, 0x2201};

class RomGameDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        mDir.Enter();
        for (int kind = 0; kind < 3; ++kind) {
            gShows[kind] = RomStateShow{};
            gShown[kind] = false;
        }
    }
    void TearDown() override {
        Drop();
        EmuHW_ClearFromInitialized();
    }
    // A class removes its hooks only while it is the current table.
    void Drop() {
        CPBTable* const current = gCurrentTable;
        gCurrentTable = mTable;
        delete mTable;
        gCurrentTable = current == mTable ? nullptr : current;
        mTable = nullptr;
    }

    // The data block of the probe (or of another class) on this definition; the reason in mError.
    // With `places`, the places the board's adapter tells are changed by it first.
    bool Make(const std::string& definition, CPBRomTable* table = nullptr,
              const std::vector<RomKicker>& kickers = {}, void (*places)(BoardGamePlaces*) = nullptr) {
        mTable = table ? table : new ProbeTable;
        mDir.Write("def.txt", definition);
        mError.clear();
        if (!RomGameData_ReadDefinition(*mTable, "def.txt", 0)) {
            mError = "the definition was not read";
            return false;
        }
        if (!places) return RomGameData_Make(*mTable, &mBytes, &mError, kickers) == 1;
        RomGameTable facts;
        if (!RomGameData_Gather(*mTable, &facts, &mError, kickers)) return false;
        places(&facts.places);
        return RomGameData_Encode(facts, &mBytes, &mError) == 1;
    }
    int Word(size_t at) const { return mBytes[at] << 8 | mBytes[at + 1]; }

    TempDir mDir;
    CPBRomTable* mTable = nullptr;
    std::vector<uint8_t> mBytes;
    std::string mError;
};

TEST_F(RomGameDataTest, TheBlockHoldsTheTablesSwitchesSolenoidPlacesDisplayAndShows) {
    gShown[kRomStateTilt] = true;
    gShows[kRomStateTilt].Row(0, kTilt, 4).Sound(300).Wait(3);
    gShown[kRomStateGameOver] = true;
    gShows[kRomStateGameOver].Lamp(13);
    // Whatever the switches hold, the block is the same.
    std::memset(EMUIO.Switches, 0x5A, sizeof EMUIO.Switches);
    ASSERT_TRUE(Make(Definition(101))) << mError;
    ASSERT_GE(mBytes.size(), 148u);
    EXPECT_EQ(std::string(mBytes.begin(), mBytes.begin() + 2), "GD");
    EXPECT_EQ(mBytes[2], 3);
    EXPECT_EQ(mBytes[3], 2 | 8) << "the players byte holds the count itself; free play";
    EXPECT_EQ(mBytes[4], 3) << "balls per game";
    EXPECT_EQ(mBytes[5], 2) << "trough switches";
    // Switches as (column, mask): start 3, tilt 14, no coin, the trough's 31 and 32.
    const std::vector<uint8_t> switches = {0, 0x04, 1, 0x20, 0xFF, 0, 3, 0x40, 3, 0x80, 0xFF, 0};
    EXPECT_EQ(std::vector<uint8_t>(mBytes.begin() + 6, mBytes.begin() + 18), switches);
    // Quiet: the start; 11, 12 and 13 (closed by the machine's set-up) and the tilt; the trough.
    EXPECT_EQ(mBytes[32], 0x04);
    EXPECT_EQ(mBytes[33], 0x3C);
    EXPECT_EQ(mBytes[35], 0xC0);
    // The lamps free for the program's own show: all but the game over's lamp 13.
    EXPECT_EQ(mBytes[41], 0xFF & ~0x20);
    EXPECT_EQ(mBytes[40], 0xFF);
    EXPECT_EQ(mBytes[48], 1) << "the eject solenoid's bank: the switched-solenoid latch";
    EXPECT_EQ(mBytes[49], 0x01);
    // Where the table's adapter reads the game.
    EXPECT_EQ(Word(50), SYS11_PLAYER_SCORES);
    EXPECT_EQ(Word(52), 0xA9);
    EXPECT_EQ(Word(54), 0x38);
    EXPECT_EQ(Word(56), 0x686);
    EXPECT_EQ(Word(58), 0x788);
    EXPECT_EQ(Word(60), 0x70F);
    EXPECT_EQ(Word(62), 0x71F);
    EXPECT_EQ(Word(64), 0) << "no grand champion";
    EXPECT_EQ(mBytes[68], 4) << "score bytes";
    // Positions 0 to 6 on strobe columns 1 to 7, 7 and 8 not shown, 9 to 15 on their own.
    const std::vector<uint8_t> columns = {1, 2, 3, 4, 5, 6, 7, 0xFF, 0xFF, 9, 10, 11, 12, 13, 14, 15};
    EXPECT_EQ(std::vector<uint8_t>(mBytes.begin() + 85, mBytes.begin() + 101), columns);

    // The glyphs: '1' of row 0 is the board's two latches of 0x0006.
    const size_t font = size_t(Word(101));
    EXPECT_EQ(mBytes[font + 2 * 2], 0x06);
    EXPECT_EQ(mBytes[font + 2 * 2 + 1], 0x00);
    // The tilt's scene: the row (its word on columns 1 to 4), the sound on the CPU board's latch,
    // the wait; the game over's: its lamp.
    const size_t tilt = size_t(Word(103));
    ASSERT_LT(tilt + 40, mBytes.size());
    EXPECT_EQ(mBytes[tilt], 1);
    EXPECT_EQ(mBytes[tilt + 1], 0);
    EXPECT_EQ(mBytes[tilt + 2 + 2], 0x01) << "T's low latch on column 1";
    EXPECT_EQ(mBytes[tilt + 2 + 3], 0x22) << "T's high latch";
    const std::vector<uint8_t> rest = {2, 1, 300 - 256, 4, 3, 0};
    EXPECT_EQ(std::vector<uint8_t>(mBytes.begin() + long(tilt + 34), mBytes.begin() + long(tilt + 40)), rest);
    const size_t over = size_t(Word(105));
    EXPECT_EQ(std::vector<uint8_t>(mBytes.begin() + long(over), mBytes.begin() + long(over + 4)),
              (std::vector<uint8_t>{3, 1, 0x20, 0}));
    EXPECT_EQ(Word(107), 0) << "no initials scene";
}

// A machine whose adapter reads no ball (Jesmondale's, table 42) still gets its block: the ball's
// place is 0, which the program leaves alone, the player's is where the adapter reads it.
TEST_F(RomGameDataTest, AMachineThatKeepsNoBallGetsItsBlockWithoutABallPlace) {
    CPBRomTable* jesmondale = nullptr;
    for (int i = 0; i < TableClasses_Count() && !jesmondale; ++i)
        if (std::strcmp(TableClasses_Entry(i)->className, "CPBTableJesmondale") == 0)
            jesmondale = dynamic_cast<CPBRomTable*>(TableClasses_Entry(i)->create(0));
    ASSERT_NE(jesmondale, nullptr);
    ASSERT_TRUE(Make(Definition(42), jesmondale)) << mError;
    BoardGamePlaces places;
    ASSERT_EQ(EmuSetup_GamePlaces(42, &places), 1);
    ASSERT_EQ(places.Ball, 0);
    EXPECT_EQ(Word(52), places.PlayerIndex);
    EXPECT_EQ(Word(54), 0) << "no ball place";
}

// A Data East table: the strides and numbering of its places, the board's bytes (its display's
// kind, the shooter lane's switch and launch solenoid) and a screen of the dot-matrix board.
TEST_F(RomGameDataTest, ADataEastBlockHoldsItsPlacesItsBoardAndTheScreensOfItsDisplayBoard) {
    static constexpr uint8_t kScreen[3] = {0x02, 0x9B, 225};
    gShown[kRomStateTilt] = true;
    gShows[kRomStateTilt].Memory(0x100, kScreen, 3, kShowDisplayCpu);
    // The definition names no trough eject: the board serves into the shooter lane itself.
    ASSERT_TRUE(Make(Definition(80, "Balls, 2, 3, 0, 0, 0, 0, 0, 0, 0, 4000, 1\n"), new DotProbeTable))
        << mError;
    EXPECT_EQ(mBytes[48], 1) << "solenoid 1 feeds the lane";
    EXPECT_EQ(mBytes[49], 0x01);
    EXPECT_EQ(Word(50), 0x16D6) << "the four low bytes of player 1's score";
    EXPECT_EQ(Word(52), 0x1AC);
    EXPECT_EQ(Word(60), 0x1680) << "high score 1 after the grand champion's entry";
    EXPECT_EQ(Word(62), 0x16BD);
    EXPECT_EQ(Word(64), 0) << "the grand champion is not the game's";
    EXPECT_EQ(mBytes[113], 4) << "the player as its number";
    EXPECT_EQ(std::vector<uint8_t>(mBytes.begin() + 136, mBytes.begin() + 140),
              (std::vector<uint8_t>{4, 4, 3, 0}));
    EXPECT_EQ(mBytes[33] & 0x40, 0x40) << "the lane's switch 15 never scores";
    EXPECT_EQ(std::vector<uint8_t>(mBytes.begin() + 140, mBytes.begin() + 148),
              (std::vector<uint8_t>{1, 1, 0x40, 1, 0x02, 0, 0, 0}))
        << "the 128 x 32 board; switch 15 and solenoid 2 launch";
    // The glyphs are the display program's own numbers.
    const size_t font = size_t(Word(101));
    EXPECT_EQ(mBytes[font + 2 * 11], 11) << "A";
    EXPECT_EQ(mBytes[font + 2 * 11 + 1], 0);
    // The tilt's screen: row 0 with the word in its middle and the bytes of the screen after its
    // 16 cells.
    const size_t tilt = size_t(Word(103));
    ASSERT_EQ(tilt + 51, mBytes.size()) << "the scene is the last of the block";
    EXPECT_EQ(mBytes[tilt], 1);
    EXPECT_EQ(mBytes[tilt + 1], 0);
    const std::vector<uint8_t> word = {'T' - 54, 0, 'I' - 54, 0, 'L' - 54, 0, 'T' - 54, 0};
    EXPECT_EQ(
        std::vector<uint8_t>(mBytes.begin() + long(tilt + 2 + 12), mBytes.begin() + long(tilt + 2 + 20)),
        word);
    const std::vector<uint8_t> write = {0x01, 0x00, 3, 0x02, 0x9B, 225, 0};
    EXPECT_EQ(
        std::vector<uint8_t>(mBytes.begin() + long(tilt + 2 + 32), mBytes.begin() + long(tilt + 2 + 39)),
        write);
    EXPECT_EQ(mBytes[tilt + 50], 0) << "the scene's end";

    // Cresswater's machine: scores in tens 32 bytes apart, high scores and initials 7 bytes apart.
    Drop();
    CPBTable* cresswater = nullptr;
    for (int i = 0; i < TableClasses_Count() && !cresswater; ++i)
        if (std::strcmp(TableClasses_Entry(i)->className, "CPBTableCresswater") == 0)
            cresswater = TableClasses_Entry(i)->create(0);
    ASSERT_NE(cresswater, nullptr);
    ASSERT_TRUE(Make(Definition(41), static_cast<CPBRomTable*>(cresswater))) << mError;
    EXPECT_EQ(mBytes[113], 4) << "the player as its number";
    EXPECT_EQ(std::vector<uint8_t>(mBytes.begin() + 136, mBytes.begin() + 140),
              (std::vector<uint8_t>{32, 7, 7, 1}));
    EXPECT_EQ(mBytes[140], 0) << "the alphanumeric board";
}

TEST_F(RomGameDataTest, WhatTheBoardCannotDoIsRefusedWithItsReason) {
    static constexpr uint16_t kAtSeven[8] = {0, 0, 0, 0, 0, 0, 0, 0x2201};
    static constexpr uint8_t kLong[256] = {};
    struct Refusal {
        const char* what;
        std::string definition;
        RomStateShow show;
        const char* reason;
        // The probe's table: 101 System 11 (the 6800 program), 37 System 80 (the 6502 one), 80
        // Data East with the dot-matrix board (the 6800 one).
        int table = 101;
        std::vector<RomKicker> kickers{}; // the definition's holes emptied by a solenoid
        // A change to the places the board's adapter tells (none: the adapter's own).
        void (*places)(BoardGamePlaces* places) = nullptr;
    };
    // (Holes on switches 33-37, each emptied by its solenoid.)
    std::vector<RomKicker> fiveHoles;
    for (int i = 0; i < 5; ++i) fiveHoles.push_back(RomKicker{33 + i, 1 + i});
    RomStateShow fiveWrites;
    for (int i = 0; i < 5; ++i) fiveWrites.Text(0x40 + 4 * uint32_t(i), "TILT");
    const Refusal refusals[] = {
        {"a code where the display shows nothing", Definition(101), RomStateShow{}.Row(0, kAtSeven, 8),
         "cannot show 0x2201 at position 7 of row 0"},
        {"a sound beyond both latches", Definition(101), RomStateShow{}.Sound(1000),
         "cannot send the sound command 1000"},
        {"an eject solenoid of the special lines",
         Definition(101, "Balls, 2, 3, 20, 0, 0, 0, 0, 0, 0, 4000, 1\n"), RomStateShow{},
         "cannot drive the trough eject solenoid (matrix 20)"},
        {"no trough", Definition(101, "Balls, 2, 3, 1, 0, 0, 0, 0, 0, 0, 4000, 1\n", ""), RomStateShow{},
         "trough of 1 to 6 switches"},
        {"a solenoid held on by the 6800 program", Definition(101), RomStateShow{}.Solenoid(29),
         "holds a solenoid on"},
        {"a display CPU's memory on a board without one", Definition(101),
         RomStateShow{}.Text(0x40, "TILT", kShowDisplayCpu), "has no display CPU"},
        // The places of the game the 6800 program must know, and the forms it writes.
        {"no player place for the 6800 program",
         Definition(101),
         RomStateShow{},
         "its board's adapter does not tell every place of the game",
         101,
         {},
         [](BoardGamePlaces* p) { p->PlayerIndex = 0; }},
        {"five high scores for the 6800 program",
         Definition(101),
         RomStateShow{},
         "its board's adapter does not tell every place of the game",
         101,
         {},
         [](BoardGamePlaces* p) { p->HighScoreCount = 5; }},
        {"scores as text for the 6800 program",
         Definition(101),
         RomStateShow{},
         "its board keeps its scores in a form the 6800 program does not write",
         101,
         {},
         [](BoardGamePlaces* p) { p->ScoreForm = kBoardScoreText; }},
        {"a grand champion's initials in ASCII beside high scores' in the display's code",
         Definition(101),
         RomStateShow{},
         "the grand champion's initials are kept in another code than the high scores'",
         101,
         {},
         [](BoardGamePlaces* p) {
             p->InitialsCode = 1;
             p->Champion = 0x59B;
             p->ChampionInitials = 0x59F;
             p->ChampionInitialsCode = 0;
         }},
        // System 80 (table 37): numeric displays, one solenoid of 1 to 9 at a time.
        {"segment rows on numeric displays", Definition(37), RomStateShow{}.Row(0, kTilt, 4),
         "shows no rows of segments", 37},
        {"a System 80 eject solenoid beyond the nine",
         Definition(37, "Balls, 2, 3, 12, 0, 0, 0, 0, 0, 0, 4000, 1\n"), RomStateShow{},
         "cannot drive the trough eject solenoid (matrix 12)", 37},
        {"a System 80 solenoid held on beyond the nine", Definition(37), RomStateShow{}.Solenoid(29),
         "its board cannot hold the solenoid 30 on", 37},
        {"an empty memory step for the 6502 program", Definition(37), RomStateShow{}.Text(0x40, ""),
         "a memory step of its show is empty or too long", 37},
        {"a memory step of 256 bytes for the 6502 program", Definition(37),
         RomStateShow{}.Memory(0x40, kLong, 256), "a memory step of its show is empty or too long", 37},
        {"five memory steps, one more than the 6502 program clears", Definition(37), fiveWrites,
         "its show writes memory in 5 steps, and the 6502 program clears 4 when the state ends", 37},
        {"no ball place for the 6502 program",
         Definition(37),
         RomStateShow{},
         "its board's adapter does not tell every place of the game",
         37,
         {},
         [](BoardGamePlaces* p) { p->Ball = 0; }},
        {"ten digits kept in tens, eleven shown, for the 6502 program",
         Definition(37),
         RomStateShow{},
         "its board's adapter does not tell every place of the game",
         37,
         {},
         [](BoardGamePlaces* p) {
             p->ScoreDigits = 10;
             p->ScoreInTens = 1;
         }},
        {"high scores of a digit a byte in the high nibble for the 6502 program",
         Definition(37),
         RomStateShow{},
         "its board keeps its scores in a form the 6502 program does not write",
         37,
         {},
         [](BoardGamePlaces* p) { p->HighScoreForm = kBoardScoreDigitsHigh; }},
        // A screen of the dot-matrix board carries 1 to 13 bytes.
        {"an empty screen write", Definition(80), RomStateShow{}.Memory(0x100, kLong, 0, kShowDisplayCpu),
         "a memory step of its show is empty or too long", 80},
        {"a screen write of 14 bytes", Definition(80),
         RomStateShow{}.Memory(0x100, kLong, 14, kShowDisplayCpu), "14 bytes, more than its screen can carry",
         80},
        // Holes the programs have no room for: four in the 6800 one, none in the 6502 one.
        {"a fifth hole for the 6800 program", Definition(101), RomStateShow{},
         "empties 4 holes by their solenoids, the table has 5", 101, fiveHoles},
        {"a hole for the 6502 program",
         Definition(37),
         RomStateShow{},
         "the 6502 program empties no holes by their solenoids, the table has 1",
         37,
         {{33, 1}}},
    };
    for (const Refusal& r : refusals) {
        gShown[kRomStateTilt] = true;
        gShows[kRomStateTilt] = r.show;
        Drop();
        CPBRomTable* const probe = r.table == 37   ? new ProbeTable(kProbe80Profile)
                                   : r.table == 80 ? static_cast<CPBRomTable*>(new DotProbeTable)
                                                   : new ProbeTable;
        EXPECT_FALSE(Make(r.definition, probe, r.kickers, r.places)) << r.what;
        EXPECT_NE(mError.find(r.reason), std::string::npos) << r.what << ": " << mError;
        EXPECT_NE(mError.find("CPBTableProbe (table "), std::string::npos) << mError;
    }
    // Each probe makes its block with the adapter's own places and a show its board can play
    // (so the refusals above are the rows' own).
    RomStateShow fourWrites;
    for (int i = 0; i < 4; ++i) fourWrites.Text(0x40 + 4 * uint32_t(i), "TILT");
    for (const int table : {101, 37, 80}) {
        gShows[kRomStateTilt] = table == 37 ? fourWrites : RomStateShow{}.Wait(2);
        Drop();
        CPBRomTable* const probe = table == 37   ? new ProbeTable(kProbe80Profile)
                                   : table == 80 ? static_cast<CPBRomTable*>(new DotProbeTable)
                                                 : new ProbeTable;
        EXPECT_TRUE(Make(Definition(table), probe)) << table << ": " << mError;
    }

    // A table on a board with no program that takes a data file (table 1: System 6).
    Drop();
    static constexpr OtherBoardTableProfile kSys6Profile = {
        .rom = {.className = "CPBTableProbe", .tableId = 1}};
    ASSERT_FALSE(RomGameData_HasEncoder(EmuSetup_FamilyOf(1)));
    EXPECT_FALSE(Make(Definition(1), new ProbeTable(kSys6Profile)));
    EXPECT_NE(mError.find("no game program of ours that reads a data file"), std::string::npos) << mError;
}

TEST_F(RomGameDataTest, TheBlockGoesIntoTheProgramsRoomOnlyWhenItFits) {
    std::vector<uint8_t> image(64, 0xFF);
    std::string error;
    EXPECT_EQ(RomGameData_Place(image, {1, 2, 3}, &error), 0);
    EXPECT_NE(error.find("no room"), std::string::npos) << error;

    const char kMark[] = "GAMEDATA";
    std::copy(kMark, kMark + 8, image.begin() + 20);
    image[28] = 0;
    image[29] = 4;
    EXPECT_EQ(RomGameData_Place(image, {1, 2, 3, 4, 5}, &error), 0);
    EXPECT_NE(error.find("5 bytes does not fit the program's room of 4"), std::string::npos) << error;
    EXPECT_EQ(image[20], 'G') << "nothing was written";
    ASSERT_EQ(RomGameData_Place(image, {1, 2, 3, 4}, &error), 1);
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 19, image.begin() + 25),
              (std::vector<uint8_t>{0xFF, 1, 2, 3, 4, 'D'}));
}

TEST_F(RomGameDataTest, TheToolWritesTheBlockOfAClassOnItsDefinition) {
    // The library's block of Rossendrel.
    CPBTable* made = nullptr;
    for (int i = 0; i < TableClasses_Count() && !made; ++i)
        if (std::strcmp(TableClasses_Entry(i)->className, "CPBTableRossendrel") == 0)
            made = TableClasses_Entry(i)->create(0);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(Make(Definition(101), static_cast<CPBRomTable*>(made))) << mError;

    const std::string tool = PB_BINARY_DIR "/romgamedata";
    ASSERT_EQ(child_wait::RunShell("\"" + tool + "\" CPBTableRossendrel def.txt out.bin >tool.log 2>&1", 120),
              0)
        << mDir.Read("tool.log");
    const std::string written = mDir.Read("out.bin");
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), mBytes);
    // A class without a ROM is refused with its reason and a failure status.
    EXPECT_NE(child_wait::RunShell("\"" + tool + "\" CPBTableEstrovel def.txt no.bin >tool.log 2>&1", 120),
              0);
    EXPECT_NE(mDir.Read("tool.log").find("CPBTableEstrovel is not the class of a machine's ROM"),
              std::string::npos);
    // An output it cannot write (its folder missing) likewise.
    EXPECT_NE(
        child_wait::RunShell("\"" + tool + "\" CPBTableRossendrel def.txt none/out.bin >tool.log 2>&1", 120),
        0);
    EXPECT_NE(mDir.Read("tool.log").find("none/out.bin could not be written"), std::string::npos)
        << mDir.Read("tool.log");
}

} // namespace rom_game_data_test

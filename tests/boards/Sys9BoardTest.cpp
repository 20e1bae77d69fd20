#include "boards/BoardTestSupport.h"

#include "boards/Sys9Board.h"
#include "emu/chips/M6821.h"

#include <cstring>

namespace sys9_board_test {

class Sys9Test : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        std::memset(&Sys9_Board, 0, sizeof(Sys9_Board));
        std::memset(&Sys9_Block, 0, sizeof(Sys9_Block));
        Sys9_RomPieces[0] = Sys9_RomPieces[1] = {};
    }

    // Our ROM in the layout of the table's variant: 16 KiB (variant 1) or 4 + 8 KiB (variant 0).
    void Boot(int tableId) {
        ASSERT_TRUE(TestBoard_PlaceRoms(TestBoard::Sys9, tableId));
        StartTable(Sys9_TableSetup, tableId);
    }
    uint16_t Irqs() const {
        return static_cast<uint16_t>((Sys9_Board.Memory[0x100] << 8) | Sys9_Board.Memory[0x101]);
    }
    uint8_t* Ram(uint16_t a) { return Sys9_Board.Memory + a; }
};

class Sys9Tables : public Sys9Test, public testing::WithParamInterface<int> {};

TEST_P(Sys9Tables, OurRomBootsAndDrivesTheMachine) {
    SoundRow(10, 1);
    Boot(GetParam());
    EMUIO.Switches[0] = 0x3C;

    Step();
    EXPECT_EQ(EMUIO.Solenoids[0], 0x21);
    EXPECT_EQ(EMUIO.Solenoids[1], 0x80);
    EXPECT_EQ(EMUIO.Lamps[1], 0x04);
    EXPECT_EQ(EMUIO.AlphaSegments[2][0], 0x5B);   // digit 2
    EXPECT_EQ(EMUIO.AlphaSegments[2][1], 0x07);   // digit 7
    EXPECT_EQ(EMUIO.AlphaSegments[3][0], 0x8080); // the comma after it
    EXPECT_EQ(EMUIO.AlphaSegments[15][2], 0x6D);  // status digit 5, written before column 15
    EXPECT_TRUE(Played(10));
    char name[32];
    EmuHW.FormatSampleName(10, name);
    EXPECT_STREQ(name, "S000A_C1");
    EXPECT_EQ(*Ram(0x102), 0x3C);

    const uint16_t before = Irqs();
    Step(2);
    EXPECT_EQ(Irqs() - before, 32);
    // Lamps decay every step, solenoids never.
    EXPECT_EQ(EMUIO.Lamps[1], 0);
    EXPECT_EQ(EMUIO.Solenoids[0], 0x21);
}

INSTANTIATE_TEST_SUITE_P(Tables, Sys9Tables, testing::Values(5, 9));

TEST_F(Sys9Test, SolenoidLatchReplacesItsByte) {
    Boot(5);
    Step();
    Sys9_WriteByte(0x2200, 0x00);
    EXPECT_EQ(EMUIO.Solenoids[0], 0x00);
    StdoutCapture out;
    EXPECT_EQ(Sys9_ReadByte(0x2200), 0xFF);
    EXPECT_NE(out.Text().find("Reading from ADDRESS SPACE @ 2200"), std::string::npos);
}

TEST_F(Sys9Test, CommasAfterTheLastColumnStayInsideTheLatches) {
    Boot(9);
    Step();
    Sys9_Block.DisplayStrobe = 15;
    Sys9_Block.StatusDigit = 0x11;
    Sys9_Block.BlankFlags[0] = 0x22;
    const Sys9_BoardBlock before = Sys9_Block;
    M6821Chips[2].CA2 = M6821Chips[2].CB2 = 0;
    Sys9_WriteByte(0x2801, 0x3C); // CA2 high: comma for latch B at column 16
    Sys9_WriteByte(0x2803, 0x3C); // CB2 high: comma for latch A at column 16
    EXPECT_EQ(std::memcmp(&Sys9_Block, &before, sizeof(before)), 0);

    Sys9_Block.DisplayStrobe = 4;
    Sys9_WriteByte(0x2801, 0x34);
    Sys9_WriteByte(0x2801, 0x3C);
    EXPECT_EQ(Sys9_Block.LatchB[5], 0x8080);
}

TEST_F(Sys9Test, ScoresWithBlankedLeadingZeros) {
    ASSERT_EQ(Sys9_TableSetup(5), 1);
    struct Case {
        uint32_t Value;
        uint8_t Bytes[4];
    };
    const Case cases[] = {
        {0, {0xFF, 0xFF, 0xFF, 0x00}},       {1234, {0xFF, 0xFF, 0x12, 0x34}},
        {5, {0xFF, 0xFF, 0xFF, 0xF5}},       {100, {0xFF, 0xFF, 0xF1, 0x00}},
        {5000000, {0x05, 0x00, 0x00, 0x00}}, {12345678, {0x12, 0x34, 0x56, 0x78}},
    };
    for (const Case& c : cases) {
        EmuScore score{0, c.Value};
        Sys9_WriteBcd(0x40, score);
        EXPECT_EQ(std::memcmp(Ram(0x40), c.Bytes, 4), 0) << c.Value;
        EmuScore back{1, 1};
        Sys9_ReadBcd(0x40, &back);
        EXPECT_EQ(back.Value(), c.Value);
    }
}

TEST_F(Sys9Test, GameStatusAndTheBlankPlayer) {
    ASSERT_EQ(Sys9_TableSetup(9), 1);
    const uint8_t p1[4] = {0xFF, 0xFF, 0x12, 0x30};
    const uint8_t p2[4] = {0xFF, 0xFF, 0xFF, 0xFF}; // a player not in the game
    std::memcpy(Ram(0x38), p1, 4);
    std::memcpy(Ram(0x3C), p2, 4);
    const uint8_t high[4] = {0x01, 0x00, 0x00, 0x00};
    std::memcpy(Ram(0x734), high, 4);
    *Ram(0xCE) = 0;
    *Ram(0x58) = 0x12;
    *Ram(0xCD) = 1;
    *Ram(0x78E) = 5;
    EmuHW.ReadGameStatus();
    EXPECT_EQ(EMUIO.PlayerScores[0].Value(), 1230u);
    EXPECT_EQ(EMUIO.PlayerScores[1].Value(), 0u);
    EXPECT_EQ(EMUIO.HighScores[0].Value(), 1000000u);
    EXPECT_EQ(EMUIO.CurrentPlayer, 1);
    EXPECT_EQ(EMUIO.PlayerBall[0], 2);
    EXPECT_EQ(EmuHW.GetNumPlayers(), 2);
    EXPECT_EQ(EmuHW.GetMaxBalls(), 5);

    EMUIO.PlayerScores[0].Set(1240);
    EmuHW.WriteGameStatus();
    const uint8_t p1after[4] = {0xFF, 0xFF, 0x12, 0x40};
    EXPECT_EQ(std::memcmp(Ram(0x38), p1after, 4), 0);
    EXPECT_EQ(std::memcmp(Ram(0x3C), p2, 4), 0); // stays blank, not "0"

    EmuHW.SetAdjustment(3);
    EXPECT_EQ(*Ram(0x5A), 3);
}

TEST_F(Sys9Test, LambrecourtSkipsTheWriteBackOfItsAttractScore) {
    ASSERT_EQ(Sys9_TableSetup(9), 1);
    EMUIO.PlayerScores[0].Set(53202);
    EMUIO.HighScores[0].Set(999);
    *Ram(0x3B) = 0xF2;
    EmuHW.WriteGameStatus();
    EXPECT_EQ(*Ram(0x737), 0x00);
    *Ram(0x3B) = 0x02;
    EmuHW.WriteGameStatus();
    EXPECT_EQ(*Ram(0x737), 0x99);
}

TEST_F(Sys9Test, FlipperButtonsDriveTheTablesSwitch) {
    struct Case {
        int TableId, Switch;
    };
    for (Case c : {Case{5, 41}, Case{9, 44}}) {
        EmuHW_ClearFromInitialized();
        std::memset(&EMUIO, 0, sizeof(EMUIO));
        ASSERT_EQ(Sys9_TableSetup(c.TableId), 1);
        Sys9_SetButtonSwitch(1, 1);
        EXPECT_EQ(Emu_GetSwitch(c.Switch), 1) << c.TableId;
        Sys9_SetButtonSwitch(2, 0);
        EXPECT_EQ(Emu_GetSwitch(c.Switch), 1);
        Sys9_SetButtonSwitch(3, 0);
        EXPECT_EQ(Emu_GetSwitch(c.Switch), 0);
    }
    Sys9_Block.FlipperEnable = 0;
    int l = 1, r = 1;
    Sys9_FilterFlipperButtons(&l, &r, nullptr, nullptr);
    EXPECT_EQ(l + r, 0);
}

TEST_F(Sys9Test, StateRoundTripsInBothByteOrders) {
    Boot(5);
    Step(2);
    Sys9_Block.LatchA[3] = 0x1234;
    Sys9_Block.LatchB[15] = 0x8080;
    Sys9_Block.Cleared = 0x01020304;
    const Sys9_BoardBlock block = Sys9_Block;
    for (bool swapped : {false, true}) {
        const std::vector<uint8_t> image = SaveSection(Sys9_SaveStateInOrder, swapped);
        ASSERT_EQ(image.size(), 65536u + 36 + 84 + 88);
        std::memset(&Sys9_Block, 0, sizeof(Sys9_Block));
        ASSERT_EQ(LoadSection(image, swapped), 1);
        EXPECT_EQ(std::memcmp(&Sys9_Block, &block, sizeof(block)), 0) << swapped;
    }
    std::vector<uint8_t> image = SaveSection(Sys9_SaveStateInOrder, false);
    image.pop_back();
    TraceCapture trace;
    EXPECT_EQ(LoadSection(image, false), 0);
    EXPECT_NE(trace.Text().find("System 9 state: the board block is short, 88 bytes expected"),
              std::string::npos);
}

TEST_F(Sys9Test, ResetKeepsTheFlipperSwitchAndLaysOutTheRomByVariant) {
    Boot(9);
    EXPECT_EQ(Sys9_Block.FlipperSwitch, 44);
    const RomImage& rom = AssembleRom("sys9.asm");
    EXPECT_EQ(std::memcmp(Sys9_Board.Memory + 0x5000, rom.At(0xD000), 0x1000), 0);
    EXPECT_EQ(std::memcmp(Sys9_Board.Memory + 0x6000, rom.At(0xE000), 0x2000), 0);
    Emu_Reset();
    EXPECT_EQ(Sys9_Block.FlipperSwitch, 44);

    Sys9_RomPieces[1].DataSize = 0x1000;
    TraceCapture trace;
    EXPECT_EQ(Sys9_Init(), 0);
    EXPECT_NE(trace.Text().find("System 9 ROM piece 2: 4096 bytes, expected 8192"), std::string::npos);
}

} // namespace sys9_board_test

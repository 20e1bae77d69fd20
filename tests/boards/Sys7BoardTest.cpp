#include "boards/BoardTestSupport.h"

#include "boards/Sys7Board.h"
#include "emu/chips/M6821.h"
#include "emu/cpu/CpuInstructions.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace sys7_board_test {

class Sys7Test : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        std::memset(&Sys7_Board, 0, sizeof(Sys7_Board));
        std::memset(&Sys7_Block, 0, sizeof(Sys7_Block));
        for (BoardRomPiece& p : Sys7_RomPieces) p = {};
    }
    void SetPieces() { ASSERT_TRUE(TestBoard_PlaceRoms(TestBoard::Sys7, 3)); }
    void Boot(int tableId) {
        SetPieces();
        StartTable(Sys7_TableSetup, tableId);
    }
    uint16_t Irqs() { return static_cast<uint16_t>((Sys7_ReadByte(0x200) << 8) | Sys7_ReadByte(0x201)); }
};

class Sys7Tables : public Sys7Test, public testing::WithParamInterface<int> {};

TEST_P(Sys7Tables, OurRomBootsAndDrivesTheMachine) {
    SoundRow(5, 1);
    Boot(GetParam());
    EMUIO.Switches[0] = 0x81;
    {
        StdoutCapture out; // the LED-enable and sound messages
        Step();
        EXPECT_NE(out.Text().find("Received Play Sample: Data: 05, Command: 05 on Channel: 01"),
                  std::string::npos);
    }
    EXPECT_EQ(EMUIO.Solenoids[0], 0x03);
    EXPECT_EQ(EMUIO.Solenoids[1], 0x40);
    EXPECT_EQ(EMUIO.Solenoids[2], 0x01); // special 17
    EXPECT_EQ(EMUIO.Lamps[0], 0x02);
    EXPECT_EQ(EMUIO.AlphaSegments[1][0], 0x4F);   // column 2, digit 3
    EXPECT_EQ(EMUIO.AlphaSegments[1][1], 0x66);   // digit 4
    EXPECT_EQ(EMUIO.AlphaSegments[2][0], 0x8080); // the comma of the next column
    EXPECT_TRUE(Played(5));
    EXPECT_EQ(Sys7_Board.Memory[0x150], 0xF2);  // 4-bit memory
    EXPECT_EQ(Sys7_Board.Memory[0x1010], 0x81); // RAM below 0x100 lies at 0x1000
    EXPECT_EQ(Sys7_ReadByte(0x10), 0x81);

    StdoutCapture quiet;
    const uint16_t before = Irqs();
    Step();
    EXPECT_EQ(Irqs() - before, 16);
}

INSTANTIATE_TEST_SUITE_P(Tables, Sys7Tables, testing::Values(3, 109));

TEST_F(Sys7Test, RomPiecesAreLaidOutOnlyForTheKnownSizes) {
    SetPieces();
    const RomImage& rom = AssembleRom("sys7.asm");
    ASSERT_EQ(Sys7_TableSetup(3), 1);
    Sys7_LoadRoms();
    EXPECT_EQ(std::memcmp(Sys7_Board.Memory + 0x5800, rom.At(0xD800), 2048), 0);
    EXPECT_EQ(std::memcmp(Sys7_Board.Memory + 0x7000, rom.At(0xF000), 4096), 0);
    EXPECT_EQ(std::memcmp(Sys7_Board.Memory + 0xF000, rom.At(0xF000), 4096), 0);

    std::memset(Sys7_Board.Memory + 0x5800, 0, 0xA800);
    Sys7_RomPieces[1].Size = Sys7_RomPieces[1].DataSize = 2048; // four pieces, other sizes
    Sys7_LoadRoms();
    EXPECT_EQ(Sys7_Board.Memory[0xFFFE], 0);
    Sys7_RomPieces[2].Size = 0; // three pieces: nothing, quietly
    StdoutCapture out;
    Sys7_LoadRoms();
    Sys7_RomPieces[0].Size = Sys7_RomPieces[1].Size = Sys7_RomPieces[3].Size = 0;
    Sys7_LoadRoms();
    EXPECT_EQ(out.Text(), "invalid # of roms detected\n");
}

TEST_F(Sys7Test, SpecialSolenoidsNeedTheEnable) {
    Boot(3);
    {
        StdoutCapture quiet;
        Step();
    }
    Sys7_WriteByte(0x2203, 0x34); // enable off
    Sys7_WriteByte(0x2401, 0x34);
    Sys7_WriteByte(0x2401, 0x3C); // special 18's line high
    EXPECT_EQ(EMUIO.Solenoids[2] & 0x02, 0);
    Sys7_WriteByte(0x2203, 0x3C);
    Sys7_WriteByte(0x2401, 0x34);
    Sys7_WriteByte(0x2401, 0x3C);
    EXPECT_EQ(EMUIO.Solenoids[2] & 0x02, 0x02);
}

TEST_F(Sys7Test, CommaAfterTheLastColumnIsNeverShown) {
    Boot(109);
    {
        StdoutCapture quiet;
        Step();
    }
    Sys7_Block.DisplayStrobe = 15;
    Sys7_WriteByte(0x2102, 0xC0);
    EXPECT_EQ(Sys7_Block.LatchA[16], 0x80);
    EXPECT_EQ(Sys7_Block.LatchB[16], 0x80);
    Sys7_DisplayUpdate();
    for (const auto& column : EMUIO.AlphaSegments)
        for (uint16_t word : column) EXPECT_EQ(word & 0x8080, 0);
}

TEST_F(Sys7Test, TicksAreLongerThanOnSystem11) {
    // A NOP sled in RAM with interrupts masked: one tick takes 539 NOPs (1,078 cycles).
    Boot(3);
    std::memset(Sys7_Board.Memory + 0x0200, 0x01, 0x1000);
    M6800Context& cpu = Sys7_Board.Cpu;
    cpu.PC = 0x0200;
    cpu.CCR = M6800_CC_I;
    cpu.CycleCount = 0;
    int ticks = 0;
    Board6800_Run(
        cpu, 1077, [](uint8_t) {}, [&] { return ++ticks == 1; });
    EXPECT_EQ(cpu.PC, 0x0200 + 539);
}

TEST_F(Sys7Test, AProgramOfJunkRunsAtTheMachinesClock) {
    // A wrong ROM of nothing but the CPU's undefined opcodes, its vectors too (so it runs on into
    // RAM, whose zeros are undefined as well): a second of the machine is 60 steps of 16 ticks of
    // 1,077 cycles, and no 6800 instruction takes fewer than 2 cycles or more than 12.
    static const uint8_t kUndefined[] = {
        0x00, 0x02, 0x03, 0x04, 0x05, 0x12, 0x13, 0x14, 0x15, 0x18, 0x1A, 0x1C, 0x1D, 0x1E, 0x1F,
        0x21, 0x38, 0x3A, 0x3C, 0x3D, 0x41, 0x42, 0x45, 0x4B, 0x4E, 0x51, 0x52, 0x55, 0x5B, 0x5E,
        0x61, 0x62, 0x65, 0x6B, 0x71, 0x72, 0x75, 0x7B, 0x83, 0x87, 0x8F, 0x93, 0x9D, 0xA3, 0xB3,
        0xC3, 0xC7, 0xCC, 0xCD, 0xCF, 0xD3, 0xDC, 0xDD, 0xE3, 0xEC, 0xED, 0xF3, 0xFC, 0xFD};
    std::vector<uint8_t> junk(0x10000);
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = kUndefined[i % sizeof(kUndefined)];
    const uint32_t at[4] = {0xE000, 0xF000, 0xE800, 0xD800}, size[4] = {2048, 4096, 2048, 2048};
    for (int i = 0; i < 4; ++i) Sys7_RomPieces[i] = BoardRomPiece{junk.data() + at[i], size[i], size[i]};
    StartTable(Sys7_TableSetup, 3);
    StdoutCapture quiet;
    const uint64_t before = EmuCpu_Instructions;
    Step(60);
    const uint64_t instructions = EmuCpu_Instructions - before;
    const uint64_t cycles = 60 * 16 * 1077;
    EXPECT_LE(instructions, cycles / 2);
    EXPECT_GE(instructions, cycles / 12);
}

TEST_F(Sys7Test, Adapters) {
    ASSERT_EQ(Sys7_TableSetup(3), 1); // Ustavel: game over on bit 3 of 0x10, busy on bit 5
    for (int p = 0; p < 4; p++)
        for (int k = 0; k < 4; k++) Sys7_WriteByte(static_cast<uint16_t>(0x38 + 4 * p + k), 0xFF);
    const uint8_t p1[4] = {0xFF, 0xF1, 0x23, 0x40}; // 12,340 with a lone digit
    for (int k = 0; k < 4; k++) Sys7_WriteByte(static_cast<uint16_t>(0x38 + k), p1[k]);
    const uint8_t p2[4] = {0x55, 0xFF, 0x00, 0x10}; // 0xFF ends the number
    for (int k = 0; k < 4; k++) Sys7_WriteByte(static_cast<uint16_t>(0x3C + k), p2[k]);
    for (int k = 0; k < 8; k++)
        Sys7_WriteByte(static_cast<uint16_t>(0x166 + k), static_cast<uint8_t>(k == 7 ? 5 : k == 6 ? 2 : 0));
    Sys7_Block.SpecialEnable = 1;
    Sys7_WriteByte(0x10, 0x00);
    Sys7_WriteByte(0xCD, 0x01);
    Sys7_WriteByte(0x58, 0x03);
    Sys7_WriteByte(0xCC, 0x01);
    EmuHW.ReadGameStatus();
    EXPECT_EQ(EMUIO.PlayerScores[0].Value(), 12340u);
    EXPECT_EQ(EMUIO.PlayerScores[1].Value(), 10u);
    EXPECT_EQ(EMUIO.HighScores[0].Value(), 25u);
    EXPECT_EQ(EMUIO.CurrentPlayer, 2);
    EXPECT_EQ(EMUIO.PlayerBall[1], 3);
    EXPECT_EQ(EmuHW.GetNumPlayers(), 2);
    // The balls per game: a digit of the 4-bit memory, whose high nibble reads back set.
    Sys7_WriteByte(0x194, 3);
    EXPECT_EQ(EmuHW.GetMaxBalls(), 3);

    // Busy: the scores keep their values; game over: no player, balls kept.
    Sys7_WriteByte(0x10, 0x28);
    EMUIO.PlayerScores[0].Set(7);
    EmuHW.ReadGameStatus();
    EXPECT_EQ(EMUIO.PlayerScores[0].Value(), 7u);
    EXPECT_EQ(EMUIO.CurrentPlayer, 0);
    EXPECT_EQ(EMUIO.PlayerBall[1], 3);

    EMUIO.HighScores[0].Set(1234);
    EmuHW.WriteGameStatus();
    EXPECT_EQ(Sys7_ReadByte(0x16D), 0xF4);
    EXPECT_EQ(Sys7_ReadByte(0x16A), 0xF1);
    EXPECT_EQ(Sys7_ReadByte(0x169), 0xF0);
    EMUIO.PlayerScores[0].Set(250004);
    Sys7_WriteByte(0x5A, 0xF4);
    EMUIO.HighScores[0].Set(9);
    EmuHW.WriteGameStatus(); // the attract-mode score: skipped
    EXPECT_EQ(Sys7_ReadByte(0x16D), 0xF4);

    EmuHW.SetAdjustment(0x35);
    EXPECT_EQ(Sys7_ReadByte(0x16E), 0xF3);
    EXPECT_EQ(Sys7_ReadByte(0x16F), 0xF5);
    EXPECT_EQ(Sys7_ReadByte(0x5A), 0x35);
}

TEST_F(Sys7Test, StateRoundTripsAndShortImagesAreRefused) {
    Boot(3);
    {
        StdoutCapture quiet;
        Step(2);
    }
    const Sys7_BoardBlock block = Sys7_Block;
    for (bool swapped : {false, true}) {
        const std::vector<uint8_t> image = SaveSection(Sys7_SaveStateInOrder, swapped);
        ASSERT_EQ(image.size(), 65536u + 36 + 84 + 175);
        std::memset(&Sys7_Block, 0, sizeof(Sys7_Block));
        ASSERT_EQ(LoadSection(image, swapped), 1);
        EXPECT_EQ(std::memcmp(&Sys7_Block, &block, sizeof(block)), 0);
    }
    std::vector<uint8_t> image = SaveSection(Sys7_SaveStateInOrder, false);
    image.resize(65536 + 36 + 50);
    TraceCapture trace;
    EXPECT_EQ(LoadSection(image, false), 0);
    EXPECT_NE(trace.Text().find("System 7 state: the PIA block is short, 84 bytes expected"),
              std::string::npos);
}

} // namespace sys7_board_test

// The Gottlieb System 3 board and its display board on our own 65C02 programs
// (tests/fixtures/roms/gsys3_main.s, gsys3_dmd.s), their table set-up and ROM adapters.
#include "MachineFixture.h"

#include "boards/FamilySetups.h"
#include "boards/GSys3.h"
#include "boards/GSys3Adapters.h"

#include "emu/chips/M6522.h"
#include "emu/chips/M6845.h"
#include "emu/core/EmuSwitches.h"

#include <cstring>

namespace gsys3_test {

constexpr uint16_t kCount = 0x80, kIrqs = 0x82, kNmis = 0x83, kTimerIrqs = 0x84, kCa1Irqs = 0x85;
constexpr uint16_t kDmdLatch = 0x84;
constexpr uint16_t kBuffer = 0x0200;
constexpr uint16_t kVia0 = 0x2000, kVia1 = 0x2010, kU9A = 0x2020, kU9B = 0x2030, kLampAux = 0x2040;

class GSys3Test : public MachineTest {
protected:
    void ResetBoard() override {
        GSys3_MainRom = {};
        GSys3_DmdRom = {};
        GSys3_DmdRatio = 0;
    }

    void Boot(int tableId) {
        ASSERT_EQ(SetUpMachine(GSys3_TableSetup, tableId,
                               [] { ASSERT_TRUE(TestBoard_PlaceRoms(TestBoard::GSys3, 0)); }),
                  1)
            << tableId;
        Steps(1);
    }

    std::vector<MonitorCommand> Main(std::vector<MonitorCommand> c) {
        return RunMonitor(GSys3_Memory, kCount, kBuffer, std::move(c));
    }
    std::vector<MonitorCommand> Dmd(std::vector<MonitorCommand> c) {
        return RunMonitor(GSys3Dmd_Memory, kCount, kBuffer, std::move(c));
    }
};

TEST_F(GSys3Test, BothVariantsBootWithTheirInterruptsPerStep) {
    // The alphanumeric board: 32 ticks per step, each a main NMI and a VIA 0 timer interrupt.
    Boot(47);
    EXPECT_EQ(EmuHW.BoardVariant, 21);
    EXPECT_EQ(EmuHW.Step, &GSys3_Step);
    uint8_t timers = GSys3_Memory[kTimerIrqs], nmis = GSys3_Memory[kNmis];
    Steps(1);
    EXPECT_EQ(static_cast<uint8_t>(GSys3_Memory[kTimerIrqs] - timers), 32);
    EXPECT_EQ(static_cast<uint8_t>(GSys3_Memory[kNmis] - nmis), 32);
    EXPECT_EQ(GSys3_Block.TickCounter % 32, 0);

    // The dot-matrix board: no main NMI; the display CPU runs and gets ten captures (each an
    // NMI) every two steps, at ticks 0, 7, ... 63.
    Restart();
    Boot(44);
    EXPECT_EQ(EmuHW.BoardVariant, 24);
    EXPECT_EQ(EmuHW.Step, &GSys3_StepWithDmd);
    timers = GSys3_Memory[kTimerIrqs];
    const uint8_t ring = GSys3Dmd_Block.RingIndex, dmdNmis = GSys3Dmd_Memory[kNmis];
    Steps(2);
    EXPECT_EQ(static_cast<uint8_t>(GSys3_Memory[kTimerIrqs] - timers), 64);
    EXPECT_EQ(GSys3_Memory[kNmis], 0);
    EXPECT_EQ((GSys3Dmd_Block.RingIndex + GSYS3_RING_FRAMES - ring) % GSYS3_RING_FRAMES, 10);
    EXPECT_EQ(static_cast<uint8_t>(GSys3Dmd_Memory[kNmis] - dmdNmis), 10);
}

TEST_F(GSys3Test, CapturesFollowTheTicksMultipleOfSeven) {
    // From the reset the first step runs ticks 1..32 (captures at 7, 14, 21, 28), the second
    // ticks 33..63 and 0 (35, 42, 49, 56, 63 and 0).
    ASSERT_EQ(
        SetUpMachine(GSys3_TableSetup, 44, [] { ASSERT_TRUE(TestBoard_PlaceRoms(TestBoard::GSys3, 0)); }), 1);
    EXPECT_EQ(GSys3Dmd_Block.RingIndex, 0);
    Steps(1);
    EXPECT_EQ(GSys3_Block.TickCounter, 32);
    EXPECT_EQ(GSys3Dmd_Block.RingIndex, 4);
    Steps(1);
    EXPECT_EQ(GSys3_Block.TickCounter, 0);
    EXPECT_EQ(GSys3Dmd_Block.RingIndex, 10);
}

TEST_F(GSys3Test, ShadesComeFromTheRingOfEighteenFrames) {
    Boot(44);
    // Dot k of the first row lit in the given number of ring frames.
    const int litIn[8] = {0, 1, 2, 5, 6, 14, 15, 18};
    const uint8_t intensity[8] = {0, 0, 1, 1, 2, 2, 3, 3};
    std::memset(GSys3Dmd_Block.Ring, 0, sizeof(GSys3Dmd_Block.Ring));
    for (int dot = 0; dot < 8; ++dot)
        for (int f = 0; f < litIn[dot]; ++f) GSys3Dmd_Block.Ring[f][0] |= static_cast<uint8_t>(0x80 >> dot);
    GSys3Dmd_Frame();
    for (int dot = 0; dot < 8; ++dot) {
        int level = 0;
        for (int plane = 0; plane < 3; ++plane) level += (EMUIO.DmdShades[plane] >> dot) & 1;
        EXPECT_EQ(level, intensity[dot]) << "lit in " << litIn[dot];
    }
}

TEST_F(GSys3Test, CaptureReadsTheFrameThe6845Selects) {
    Boot(44);
    // The display CPU draws two frames and selects the second (start address 0x800: 0x1200).
    std::vector<MonitorCommand> draw = {{kMonPoke, 0x1000, 0x11}, {kMonPoke, 0x1200, 0x22},
                                        {kMonPoke, 0x2800, 12},   {kMonPoke, 0x2801, 0x08},
                                        {kMonPoke, 0x2800, 13},   {kMonPoke, 0x2801, 0x00}};
    Dmd(draw);
    EXPECT_EQ(M6845.R[12], 0x08);
    const int index = GSys3Dmd_Block.RingIndex;
    GSys3Dmd_CaptureFrame();
    EXPECT_EQ(GSys3Dmd_Block.Ring[index][0], 0x22);
    EXPECT_EQ(GSys3Dmd_Cpu.NmiLine, 1);
}

TEST_F(GSys3Test, MainBoardTalksToTheDisplayBoard) {
    Boot(44);
    // A command through U9A register 0 interrupts the display CPU, which reads it at 0x3000.
    Main({{kMonPoke, kU9A, 0x42}});
    Steps(1);
    EXPECT_EQ(GSys3Dmd_Memory[kDmdLatch], 0x42);
    EXPECT_EQ(GSys3Dmd_Cpu.IrqLine, 0);
    // The display control at 0x3800: bits 5 and 6 back to the main board, bit 7 the LED, the bank.
    Dmd({{kMonPoke, 0x3800, 0xE5}});
    EXPECT_EQ(GSys3Dmd_Block.RomBank, 5);
    EXPECT_EQ(EMUIO.HealthLED & 2, 2);
    // Port A's bits 3, 4, 5 and 7 are inputs on the dot-matrix board.
    EXPECT_EQ(Main({{kMonPoke, kVia0 + 3, 0x47}, {kMonPeek, kVia0 + 1, 0}})[1].value & 0xA0, 0xA0);
    EXPECT_EQ(Dmd({{kMonPeek, 0x4000, 0}})[0].value, 5);
    // U9A register 1 resets the display board.
    GSys3Dmd_Memory[kDmdLatch] = 0x77;
    Main({{kMonPoke, kU9A + 1, 0}});
    EXPECT_EQ(GSys3Dmd_Block.RomBank, 0);
}

TEST_F(GSys3Test, LampStrobeSwitchesAndSolenoids) {
    Boot(44);
    // Lamp data 0x5A; a rising clock with bits 0 and 2 restarts the strobe and replaces lamp byte 0.
    EMUIO.Lamps[0] = 0x81;
    Main({{kMonPoke, kLampAux, 0x5A}, {kMonPoke, kVia0 + 1, 0x00}, {kMonPoke, kVia0 + 1, 0x07}});
    EXPECT_EQ(GSys3_Block.Strobe, 1);
    EXPECT_EQ(EMUIO.Lamps[0], 0x5A);
    // The same write again without the clock going low ORs the data in.
    EMUIO.Lamps[0] = 0x81;
    Main({{kMonPoke, kVia0 + 1, 0x07}});
    EXPECT_EQ(EMUIO.Lamps[0], 0xDB);
    // The next rising clock shifts the strobe to lamp byte 1 (and switch column 1).
    EMUIO.Switches[1] = 0x3C;
    const std::vector<MonitorCommand> r =
        Main({{kMonPoke, kVia0 + 1, 0x00}, {kMonPoke, kVia0 + 1, 0x02}, {kMonPeek, kVia0, 0}});
    EXPECT_EQ(GSys3_Block.Strobe, 2);
    EXPECT_EQ(EMUIO.Lamps[1], 0x5A);
    EXPECT_EQ(r[2].value, 0xC3); // the complement
    // A strobe beyond the 12 switch columns reads 0xFF.
    GSys3_Block.Strobe = 0x1000;
    EXPECT_EQ(Main({{kMonPeek, kVia0, 0}})[0].value, 0xFF);
    // U9B: registers 0..3 set solenoid bytes 0..3; 4..7 are no solenoids and are logged.
    StdoutCapture out;
    Main({{kMonPoke, kU9B + 2, 0x81}, {kMonPoke, kU9B + 6, 0xFF}});
    EXPECT_EQ(EMUIO.Solenoids[2], 0x81);
    EXPECT_EQ(EMUIO.Solenoids[0] | EMUIO.Solenoids[1] | EMUIO.Solenoids[3], 0);
    EXPECT_NE(out.Text().find("Writing to U9B SPACE @ 2036 = ff"), std::string::npos) << out.Text();
}

TEST_F(GSys3Test, SoundBytesAreComplementedCommands) {
    sounds.SetRow(0, 0x1000, 0, 2);
    sounds.SetRow(0x5A, 0x1001, 0, 3);
    Boot(44);
    // The program left the port at 0xFF: command 0 once since the reset.
    EXPECT_EQ(Emu_SoundHistory.Count, 1);
    EXPECT_EQ(Emu_SoundHistory.Commands[0], 0);
    Main({{kMonPoke, kVia1, 0xFF}});
    EXPECT_EQ(Emu_SoundHistory.Count, 1);
    Main({{kMonPoke, kVia1, 0xA5}});
    EXPECT_EQ(Emu_SoundChannels[3].Command, 0x5A);
    Main({{kMonPoke, kVia1, 0x00}});
    EXPECT_EQ(Emu_SoundChannels[3].Command, 0);
}

TEST_F(GSys3Test, AuxiliaryOutputsReachTheTableHook) {
    Boot(87); // Samvrey: solenoids 33-40 from the auxiliary output
    // Bit 12 is lamp-latch register 1 (A); bits 1..8 the VIA 1 port A byte.
    Main({{kMonPoke, kLampAux + 1, 1}, {kMonPoke, kVia1 + 1, 0x96}, {kMonPoke, kLampAux + 1, 0}});
    EXPECT_EQ(EMUIO.Solenoids[4], 0x96);
    // Without a falling bit 12 the solenoids stay.
    Main({{kMonPoke, kVia1 + 1, 0x11}});
    EXPECT_EQ(EMUIO.Solenoids[4], 0x96);
}

TEST_F(GSys3Test, AlphanumericDisplay) {
    Boot(47);
    // Display enable with column 0 (bits 7, 6, 5), then the four segment latches of column 0;
    // the next column write moves on to column 1.
    Main({{kMonPoke, kVia0 + 1, 0xE0},
          {kMonPoke, 0x2022, 0x76},
          {kMonPoke, 0x2023, 0x08},
          {kMonPoke, 0x2020, 0x3F},
          {kMonPoke, kVia0 + 1, 0xC0},
          {kMonPoke, 0x2022, 0x01}});
    EXPECT_EQ(EMUIO.AlphaSegments[0][0], 0x0876);
    EXPECT_EQ(EMUIO.AlphaSegments[0][1], 0x003F);
    EXPECT_EQ(EMUIO.AlphaSegments[1][0], 0x0001);
    Steps(1);
    EXPECT_EQ(EMUIO.AlphaSegments[0][0], 0);
}

TEST_F(GSys3Test, CabinetInputs) {
    Boot(44);
    // Flipper enable is logical solenoid 31 (bit 32 of the matrix): ten calls without it.
    int l = 1, r = 1, a = 1, b = 1;
    for (int i = 0; i < 9; ++i) GSys3_FilterFlipperButtons(&l, &r, &a, &b);
    EXPECT_EQ(l + r + a + b, 4);
    GSys3_FilterFlipperButtons(&l, &r, &a, &b);
    EXPECT_EQ(l + r + a + b, 0);
    EMUIO.Solenoids[3] = 0x80;
    l = 1;
    GSys3_FilterFlipperButtons(&l, &r, &a, &b);
    EXPECT_EQ(l, 1);

    // The dot-matrix board's start switch is 4; the coin door is switch 6 (closed while shut).
    GSys3_SetStartButton(1, 0);
    EXPECT_EQ(Emu_GetSwitch(4), 1);
    GSys3_SetCoinDoorOpen(0);
    EXPECT_EQ(Emu_GetSwitch(6), 1);
    GSys3_SetCoinDoorOpen(1);
    EXPECT_EQ(Emu_GetSwitch(6), 0);
    // Service buttons: the third inverts switch 5 on its release, the sixth is the self-test bit.
    GSys3_SetServiceButtons(0, 0, 1, 0, 0, 1, 0);
    EXPECT_EQ(Emu_GetSwitch(5), 0);
    EXPECT_EQ(EMUIO.SystemSwitches[0] & 1, 1);
    GSys3_SetServiceButtons(0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Emu_GetSwitch(5), 1);
    EXPECT_EQ(EMUIO.SystemSwitches[0] & 1, 0);
    // Flipper buttons go through the button switches: 81 and 82.
    GSys3_FlipperInput(1, 0);
    EXPECT_EQ(Emu_GetSwitch(81), 1);
    EXPECT_EQ(Emu_GetSwitch(82), 0);

    // The alphanumeric board closes switches 4 and 5 for 50 ms.
    Restart();
    Boot(47);
    GSys3_FlipperInput(0, 1);
    EXPECT_EQ(Emu_GetSwitch(5), 1);
    EXPECT_EQ(EMUIO.SwitchOpenTimer[5], 50);
}

TEST_F(GSys3Test, SystemSwitchesReachCa1OncePerStep) {
    Boot(47);
    Main({{kMonPoke, kVia0 + 12, 0x01}}); // CA1 on the rising edge
    const uint8_t before = GSys3_Memory[kCa1Irqs];
    EMUIO.SystemSwitches[0] |= 1; // copy 0 drives CA1 on the alphanumeric board
    Steps(2);
    EXPECT_EQ(static_cast<uint8_t>(GSys3_Memory[kCa1Irqs] - before), 1);
    EXPECT_EQ(GSys3_Block.SystemCopy[0], 1);
}

TEST_F(GSys3Test, StateSaveAndLoadGiveTheSameMachineInBothByteOrders) {
    Boot(44);
    Main({{kMonPoke, kVia0 + 1, 0x07}, {kMonPoke, kU9A, 0x33}});
    Steps(2);
    const std::vector<uint8_t> native = SaveBoard();
    ASSERT_EQ(native.size(), 2u * 65536 + 2 * 32 + 132 + 284 + 9223 + 20);
    std::vector<uint8_t> other = native;
    const size_t cpu = 65536, block = cpu + 32 + 132, dmdCpu = block + 284 + 65536;
    Reverse(other, cpu, 2);
    Reverse(other, cpu + 8, 4);
    Reverse(other, block, 4);
    Reverse(other, block + 4, 4);
    Reverse(other, block + 10, 2);
    Reverse(other, block + 280, 4);
    Reverse(other, dmdCpu, 2);
    Reverse(other, dmdCpu + 8, 4);
    Steps(2);
    ASSERT_EQ(LoadBoard(other, true), 1);
    EXPECT_EQ(SaveBoard(), native);
    Steps(1);
    ASSERT_EQ(LoadBoard(native, false), 1);
    EXPECT_EQ(SaveBoard(), native);
    // A short image or an out-of-range ring index is refused and changes nothing.
    std::vector<uint8_t> bad(native.begin(), native.end() - 1);
    EXPECT_EQ(LoadBoard(bad, false), 0);
    bad = native;
    bad[dmdCpu + 32 + offsetof(GSys3DmdBlock, RingIndex)] = 18;
    EXPECT_EQ(LoadBoard(bad, false), 0);
    EXPECT_EQ(SaveBoard(), native);
}

TEST_F(GSys3Test, BadRomImagesAreRefused) {
    TraceCapture trace;
    EXPECT_EQ(SetUpMachine(GSys3_TableSetup, 44,
                           [] {
                               ASSERT_TRUE(TestBoard_PlaceRoms(TestBoard::GSys3, 0));
                               GSys3_DmdRom.Size = 0x40000;
                           }),
              0);
    EXPECT_NE(trace.Text().find("System 3 display ROM image refused"), std::string::npos) << trace.Text();
    EXPECT_EQ(SetUpMachine(GSys3_TableSetup, 47, [] { GSys3_MainRom = {}; }), 0);
    EXPECT_NE(trace.Text().find("System 3 main ROM image refused"), std::string::npos) << trace.Text();
}

// ---- Adapters ----

TEST_F(GSys3Test, AdaptersReadAndWriteTheGameStatus) {
    Boot(44); // Ulverwick: BCD player scores at 0x01, 0x06, 0x0B, 0x10
    const uint8_t p2[5] = {0x00, 0x01, 0x23, 0x45, 0x60};
    std::memcpy(GSys3_Memory + 0x06, p2, 5);
    const uint8_t champion[5] = {0x00, 0x98, 0x76, 0x54, 0x30};
    std::memcpy(GSys3_Memory + 0xD25, champion, 5);
    std::memcpy(GSys3_Memory + 0xD0C, "ACE", 3);
    GSys3_Memory[0x200] = 1; // player 2
    GSys3_Memory[0x15] = 0xF2;
    EmuHW.ReadGameStatus();
    EXPECT_EQ(EMUIO.PlayerScores[1].Value(), 1234560u);
    EXPECT_EQ(EMUIO.ChampionScore.Value(), 98765430u);
    EXPECT_STREQ(EMUIO.ChampionInitials, "ACE");
    EXPECT_EQ(EMUIO.CurrentPlayer, 2);
    EXPECT_EQ(EMUIO.PlayerBall[1], 2);
    // No game: the player byte 0xFF.
    GSys3_Memory[0x200] = 0xFF;
    EmuHW.ReadGameStatus();
    EXPECT_EQ(EMUIO.CurrentPlayer, 0);
    EXPECT_EQ(EMUIO.PlayerBall[1], 0);

    // The write-back fills three copies and writes the player and ball back.
    EMUIO.HighScores[3].Set(4321000);
    std::memcpy(EMUIO.HighScoreInitials[3], "ZZZ", 4);
    EMUIO.CurrentPlayer = 3;
    EMUIO.PlayerBall[2] = 4;
    EmuHW.WriteGameStatus();
    for (uint16_t base : {0xD25, 0xE25, 0xF25}) EXPECT_EQ(GSys3_ReadBcd(base + 5 * 4), 4321000u) << base;
    EXPECT_EQ(std::memcmp(GSys3_Memory + 0xF0C + 5 * 4, "ZZZ", 3), 0);
    EXPECT_EQ(GSys3_Memory[0x200], 2);
    EXPECT_EQ(GSys3_Memory[0x15], 4);

    EmuHW.SetAdjustment(5);
    for (uint16_t at : {0x9E7, 0xBB6, 0xC9E}) EXPECT_EQ(GSys3_Memory[at], 5);
    GSys3_Memory[0xD5C] = 3;
    GSys3_Memory[0x201] = 2;
    EXPECT_EQ(EmuHW.GetMaxBalls(), 3);
    EXPECT_EQ(EmuHW.GetNumPlayers(), 2);
}

TEST_F(GSys3Test, AlphanumericTablesReadScoresFromDisplayText) {
    Boot(47); // Yarrowind: 4 score bytes, 8 text digits
    std::memcpy(GSys3_Memory + 0x01, " 1234 5 ", 8);
    EmuHW.ReadGameStatus();
    EXPECT_EQ(EMUIO.PlayerScores[0].Value(), 1234050u);
    // Its write-back holds only the high scores.
    EMUIO.PlayerScores[0].Set(99);
    EmuHW.WriteGameStatus();
    EXPECT_EQ(std::memcmp(GSys3_Memory + 0x01, " 1234 5 ", 8), 0);
    EXPECT_EQ(Emu_GetSwitch(44) + Emu_GetSwitch(54), 2);
}

TEST_F(GSys3Test, GlimmerholtStartingSwitches) {
    Boot(77);
    for (int b = 5; b <= 8; ++b) EXPECT_EQ(EmuHW.SwitchPolarity[b], 0x03) << b;
    for (int open : {80, 81, 90, 91, 100, 101, 110, 111}) EXPECT_EQ(Emu_GetSwitch(open), 0) << open;
    // An open inverted switch is stored as 1.
    EXPECT_EQ(EMUIO.Switches[8] & 0x03, 0x03);
    EXPECT_EQ(Emu_GetSwitch(33), 1);
    EXPECT_EQ(Emu_GetSwitch(23), 1);
}

// The table's switch, lamp and solenoid numbers mean the same from the set-up on (the table's data
// is made before the machine starts) as on the running board.
TEST_F(GSys3Test, TheSetUpNumbersTheMatrixAsTheRunningBoard) {
    for (int id : {44, 47}) {
        EmuHW_ClearFromInitialized();
        ASSERT_EQ(GSys3_TableSetup(id), 1);
        const std::vector<int> before = MatrixNumbers();
        Boot(id);
        EXPECT_EQ(MatrixNumbers(), before) << "table " << id;
    }
}

} // namespace gsys3_test

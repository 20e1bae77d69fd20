// The Data East main board and its 128x32 and 192x64 display boards on programs of our own
// (tests/fixtures/roms/dataeast.asm for the 6800, dataeast192.s for the 68000, a hand-encoded
// 6809 program below), their table set-ups and ROM adapters.
#include "MachineFixture.h"

#include "boards/DataEast.h"
#include "boards/DataEastAdapters.h"
#include "boards/DataEastDmd.h"
#include "boards/FamilySetups.h"
#include "boards/RomAdapters.h"

#include "emu/chips/M6821.h"
#include "emu/chips/M6845.h"
#include "emu/core/EmuSwitches.h"
#include "emu/cpu/M6800.h"
#include "emu/cpu/m68k/M68000.h"

#include <cstring>

namespace dataeast_test {

constexpr uint16_t kCount = 0x80, kIrqs = 0x85, kBuffer = 0x0100;
constexpr uint16_t kPia0 = 0x2100, kPia1 = 0x2400, kPia2 = 0x2800, kPia3 = 0x2C00, kPia4 = 0x3000,
                   kPia5 = 0x3400;
constexpr uint16_t kSolenoidLatch = 0x2200;

class DataEastTest : public MachineTest {
protected:
    void ResetBoard() override {
        DataEast_PieceA = DataEast_PieceB = DataEastDmd_Rom = {};
        std::memset(M6821Chips, 0, sizeof(M6821Chips));
    }

    static void Place(int tableId) { ASSERT_TRUE(TestBoard_PlaceRoms(TestBoard::DataEast, tableId)); }

    void Boot(int tableId) {
        ASSERT_EQ(SetUpMachine(DataEast_TableSetup, tableId, [tableId] { Place(tableId); }), 1) << tableId;
        Steps(1);
    }

    std::vector<MonitorCommand> Run(std::vector<MonitorCommand> c) {
        return RunMonitor(DataEast_Board.Memory, kCount, kBuffer, std::move(c), true);
    }
    uint8_t Peek(uint16_t address) { return Run({{kMonPeek, address, 0}})[0].value; }

    // The section after one save and load: the 68000 keeps its condition codes in a wide form
    // that a load normalises.
    static std::vector<uint8_t> Normalized() {
        const std::vector<uint8_t> first = SaveBoard();
        EXPECT_EQ(LoadBoard(first, false), 1);
        return SaveBoard();
    }
};

// Recorders of the solenoid-bank and auxiliary hooks.
std::vector<std::pair<int, int>> gBankCalls;
std::vector<int> gAuxCalls;
void Bank0(int v) {
    gBankCalls.emplace_back(0, v);
}
void Bank2(int v) {
    gBankCalls.emplace_back(2, v);
}
void Bank3(int v) {
    gBankCalls.emplace_back(3, v);
}
void Aux(int v) {
    gAuxCalls.push_back(v);
}

TEST_F(DataEastTest, EveryBoardKindBootsWithSixteenTicksPerStep) {
    struct Case {
        int table, variant;
        void (*step)();
    };
    const Case cases[] = {
        {41, 2, DataEast_StepAlpha}, {80, 8, DataEast_StepDmd128}, {64, 9, DataEast_StepDmd192}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        Restart();
        Boot(c.table);
        EXPECT_EQ(EmuHW.BoardVariant, c.variant);
        EXPECT_EQ(EmuHW.Step, c.step);
        EXPECT_EQ(EmuHW.MakerId, 5);
        const uint8_t irqs = DataEast_Board.Memory[kIrqs];
        Steps(2);
        EXPECT_EQ(static_cast<uint8_t>(DataEast_Board.Memory[kIrqs] - irqs), 32);
        EXPECT_EQ(DataEast_Block.TickCounter, 16u * 3 % 32);
        EXPECT_EQ(Peek(0xFFFE), 0x80); // the monitor answers
    }
    // The display CPUs run alongside.
    EXPECT_NE(M68K_GetReg(M68K, M68K_REG_PC), 0u);
    EXPECT_NE(DataEastDmd192_Ram[0x10] | DataEastDmd192_Ram[0x11] | DataEastDmd192_Ram[0x12] |
                  DataEastDmd192_Ram[0x13],
              0);
}

TEST_F(DataEastTest, SwitchedSolenoidsFollowTheAcSelect) {
    Boot(41);
    EmuHW.SolenoidBankHook[0] = Bank0;
    EmuHW.SolenoidBankHook[3] = Bank3;
    gBankCalls.clear();
    Run({{kMonPoke, kSolenoidLatch, 0x81}});
    EXPECT_EQ(EMUIO.Solenoids[0], 0x81);
    // A/C select (PIA 0 port B bit 1): solenoids 25-32 and the bank 3 hook, never bank 0.
    Run({{kMonPoke, kPia0 + 2, 0x02}, {kMonPoke, kSolenoidLatch, 0x24}});
    EXPECT_EQ(DataEast_Block.AcSelect, 1u);
    EXPECT_EQ(EMUIO.Solenoids[3], 0x24);
    EXPECT_EQ(EMUIO.Solenoids[1] & 0x02, 0x02);
    EXPECT_EQ(gBankCalls, (std::vector<std::pair<int, int>>{{0, 0x81}, {3, 0x24}}));
}

TEST_F(DataEastTest, SpecialSolenoidLinesReplaceTheirBit) {
    Boot(41);
    EmuHW.SolenoidBankHook[2] = Bank2;
    gBankCalls.clear();
    struct Case {
        uint16_t control;
        uint8_t bit;
    };
    const Case lines[] = {{kPia1 + 1, 0x04}, {kPia1 + 3, 0x10}, {kPia3 + 1, 0x20},
                          {kPia3 + 3, 0x02}, {kPia4 + 1, 0x08}, {kPia4 + 3, 0x01}};
    for (const Case& c : lines) {
        Run({{kMonPoke, c.control, 0x3C}}); // CA2 / CB2 high
        EXPECT_EQ(EMUIO.Solenoids[2] & c.bit, c.bit) << std::hex << c.control;
        Run({{kMonPoke, c.control, 0x34}}); // low
        EXPECT_EQ(EMUIO.Solenoids[2] & c.bit, 0) << std::hex << c.control;
    }
    ASSERT_FALSE(gBankCalls.empty());
    EXPECT_EQ(gBankCalls.back(), (std::pair<int, int>{2, 0}));
}

TEST_F(DataEastTest, LampsSwitchesAndTheFlipperEnable) {
    Boot(41);
    // Lamp rows are the complement of port A, ORed into each strobed column.
    Run({{kMonPoke, kPia1, 0xF0}, {kMonPoke, kPia1 + 2, 0x05}});
    EXPECT_EQ(EMUIO.Lamps[0], 0x0F);
    EXPECT_EQ(EMUIO.Lamps[2], 0x0F);
    EXPECT_EQ(EMUIO.Lamps[1], 0x00);
    EMUIO.Switches[3] = 0x5A;
    EXPECT_EQ(Run({{kMonPoke, kPia4 + 2, 0x08}, {kMonPeek, kPia4, 0}})[1].value, 0x5A);
    // PIA 0 CB2 low lets the flipper buttons through; high clears them.
    int l = 1, r = 1, a = 1, b = 1;
    DataEast_FilterFlipperButtons(&l, &r, &a, &b);
    EXPECT_EQ(l + r + a + b, 4);
    Run({{kMonPoke, kPia0 + 3, 0x3C}});
    DataEast_FilterFlipperButtons(&l, &r, &a, &b);
    EXPECT_EQ(l + r + a + b, 0);
    // Flipper buttons are switches 15 and 16 on the alphanumeric table.
    DataEast_SetButtonSwitch(3, 1);
    EXPECT_EQ(Emu_GetSwitch(16), 1);
}

TEST_F(DataEastTest, AlphanumericFramesExchangeBit7AndAreBuiltAtStrobe15) {
    Boot(41);
    // Column 2: L0 = 0x81, L1 = 0x22, L2 = 0x33, L3 = 0xC4; then strobe 15 builds the frame.
    Run({{kMonPoke, kPia2, 0x02},
         {kMonPoke, kPia3 + 2, 0x81},
         {kMonPoke, kPia3, 0x22},
         {kMonPoke, kPia2 + 2, 0x33},
         {kMonPoke, kPia5, 0xC4},
         {kMonPoke, kPia2, 0x0F}});
    EXPECT_EQ(EMUIO.AlphaSegments[2][0], 0xA201);
    EXPECT_EQ(EMUIO.AlphaSegments[2][1], 0x44B3);
    // A second strobe 15 finds the latches empty.
    Run({{kMonPoke, kPia2, 0x0F}});
    EXPECT_EQ(EMUIO.AlphaSegments[2][0], 0);
}

TEST_F(DataEastTest, MixedAlphanumericLayout) {
    Boot(41);
    uint8_t(&l)[4][64] = DataEast_Block.Latch;
    l[0][0] = 0x01; // s = 0: row 2 of column 3 (P01) and column 0 (P23)
    l[2][0] = 0x02;
    l[1][3] = 0x33;  // s = 3: column 2
    l[0][8] = 0x08;  // s = 8: row 2 of column 4
    l[3][12] = 0x12; // s = 12: column 12, row 1
    DataEast_AlphaFrameMixed();
    EXPECT_EQ(EMUIO.AlphaSegments[3][2], 0x0001);
    EXPECT_EQ(EMUIO.AlphaSegments[0][2], 0x0002);
    EXPECT_EQ(EMUIO.AlphaSegments[2][0], 0x3300);
    EXPECT_EQ(EMUIO.AlphaSegments[4][2], 0x0008);
    EXPECT_EQ(EMUIO.AlphaSegments[12][1], 0x1200);
    EXPECT_EQ(l[0][0] | l[1][3] | l[3][12], 0);
}

TEST_F(DataEastTest, SoundCommandsOnRisingStrobeEdges) {
    sounds.SetRow(0x44, 0x1000, 0, 5);
    sounds.SetRow(0x45, 0x1001, 0, -1);
    Boot(80);
    // Latch 0x44, CB2 low then high: one command on its row's channel.
    Run({{kMonPoke, kPia5 + 2, 0x44}, {kMonPoke, kPia5 + 3, 0x34}, {kMonPoke, kPia5 + 3, 0x3C}});
    EXPECT_EQ(Emu_SoundChannels[5].Command, 0x44);
    // Two rising edges without a falling one between them: one command.
    Emu_ResetSoundChannels();
    M6821HandlerBlocks[5].CB2Output(1);
    EXPECT_EQ(Emu_SoundChannels[5].Command, 0);
    // A level of 2 after 0 sends nothing but counts as high.
    M6821HandlerBlocks[5].CB2Output(0);
    M6821HandlerBlocks[5].CB2Output(2);
    M6821HandlerBlocks[5].CB2Output(1);
    EXPECT_EQ(Emu_SoundChannels[5].Command, 0);
    // A row without a channel plays on channel 2.
    DataEast_PlaySoundCommand(0x45);
    EXPECT_EQ(Emu_SoundChannels[2].Command, 0x45);
    // PIA 5 CA2 resets the sound board (variant 8).
    Run({{kMonPoke, kPia5 + 1, 0x3C}});
    EXPECT_EQ(Emu_SoundChannels[2].Command, 0);
    EXPECT_EQ(DataEast_Block.SoundLatch, 0);
}

TEST_F(DataEastTest, SoundReplyIsOneEdgeOnPia5Cb1) {
    Boot(41);
    for (uint8_t crb : {0x34, 0x36}) {                               // falling, then rising edges active
        Run({{kMonPoke, kPia5 + 3, crb}, {kMonPeek, kPia5 + 2, 0}}); // reading port B clears the flag
        ASSERT_EQ(M6821Chips[5].IrqB1Flag, 0);
        DataEast_SendSoundReply(0x7E);
        EXPECT_EQ(M6821Chips[5].IrqB1Flag, 1) << int(crb);
        EXPECT_EQ(DataEast_Block.SoundReply, 0x7E);
    }
}

TEST_F(DataEastTest, DiagnosticSwitchesPulsePia2OnEveryTick) {
    Boot(41);
    Run({{kMonPeek, kPia2, 0}});
    EMUIO.SystemSwitches[0] |= 0x80; // the advance button: CA1 high on the first pass
    Steps(1);
    EXPECT_EQ(M6821Chips[2].IrqA1Flag, 1);
}

TEST_F(DataEastTest, AuxiliaryOutputsOfTheDotMatrixKinds) {
    Boot(80);
    EmuHW.AuxOutputHook = Aux;
    gAuxCalls.clear();
    // A new strobe nibble calls the hook once; the same nibble again does not.
    Run({{kMonPoke, kPia2, 0x03},
         {kMonPoke, kPia2, 0x13},
         {kMonPoke, kPia2, 0x0A},
         {kMonPoke, kPia2 + 2, 0x55}});
    EXPECT_EQ(gAuxCalls, (std::vector<int>{0x03, 0x0200, 0x550200}));
    // Salvington: bits 16..25 choose solenoids 33-35 when the low byte turns to 1.
    Salvington_AuxSolenoids = DataEastAuxSolenoids{};
    Salvington_OnAuxOutput(0x050001);
    EXPECT_EQ(EMUIO.Solenoids[4], 0x05);
    Salvington_OnAuxOutput(0x070001);
    EXPECT_EQ(EMUIO.Solenoids[4], 0x05); // the low byte stayed 1
    Salvington_OnAuxOutput(0x070000);
    Salvington_OnAuxOutput(0x060701); // bits 8..15 are 7: none
    EXPECT_EQ(EMUIO.Solenoids[4], 0x00);
}

TEST_F(DataEastTest, Dmd128CommandsStatusAndFrames) {
    Boot(80);
    Steps(1);
    EXPECT_NE(DataEastDmd128_Memory[0x10], 0); // the 6809 runs
    // Make port B of PIA 3 the status input; a command interrupts the 6809, which answers it.
    Run({{kMonPoke, kPia3 + 3, 0x00},
         {kMonPoke, kPia3 + 2, 0x00},
         {kMonPoke, kPia3 + 3, 0x34},
         {kMonPoke, kPia3, 0x0B}});
    Steps(1);
    EXPECT_EQ(DataEastDmd128_Memory[0x11], 0x0B);
    EXPECT_EQ(DataEastDmd128_Latches.Busy, 0);
    EXPECT_EQ(Peek(kPia3 + 2), static_cast<uint8_t>(0x0B << 3));
    // While a command is unread the status is 0x80; a second command overwrites it with a line.
    TraceCapture trace;
    DataEastDmd128_Latches.Busy = 1;
    EXPECT_EQ(DataEastDmd128_ReadStatus(), 0x80);
    DataEastDmd128_SendCommand(0x22);
    EXPECT_NE(trace.Text().find("Uh-Oh - DMD was busy!"), std::string::npos);
    // Reading 0x3003 twice gives the same command; busy is clear after the first.
    EXPECT_EQ(DataEastDmd128_ReadByte(0x3003), 0x22);
    EXPECT_EQ(DataEastDmd128_ReadByte(0x3003), 0x22);
    EXPECT_EQ(DataEastDmd128_Latches.Busy, 0);
    // Banked ROM.
    DataEastDmd128_WriteByte(0x3002, 0x27);
    EXPECT_EQ(DataEastDmd128_ReadByte(0x4100), 7);

    // Frames: 0x80 at 0x2000 lights the first dot at 2; with start address bit 8 the frame is at 0x2400.
    std::memset(DataEastDmd128_Memory + 0x2000, 0, 0x800);
    DataEastDmd128_Memory[0x2000] = 0x80;
    DataEastDmd128_Memory[0x2600] = 0x80;
    M6845.R[12] = 0;
    M6845.R[13] = 0;
    DataEastDmd128_Frame();
    EXPECT_EQ(EMUIO.DmdShades[0] + EMUIO.DmdShades[1] + EMUIO.DmdShades[2], 2);
    M6845.R[12] = 1;
    DataEastDmd128_Frame();
    EXPECT_EQ(EMUIO.DmdShades[0], 0);
    EXPECT_EQ(EMUIO.DmdShades[2], 1);
}

TEST_F(DataEastTest, DisplayInterruptsComeAtTicks0_9_18And27) {
    Boot(80);
    std::vector<int> firqTicks;
    M6809Context& c = DataEastDmd128_Cpu;
    DataEast_Block.DmdTickCounter = 0;
    for (int i = 0; i < 32; ++i) {
        // The 6809 in its loop with both interrupts open, the counter past the threshold.
        M6809Context saved = c;
        saved.SetCCR(0);
        c = saved;
        c.CycleCount = DATAEAST_DMD128_TICK_CYCLES + 1;
        DataEastDmd128_Run();
        if (c.CCR() & M6809_CC_F) firqTicks.push_back(static_cast<int>(DataEast_Block.DmdTickCounter));
        c = saved;
    }
    EXPECT_EQ(firqTicks, (std::vector<int>{9, 18, 27, 0}));

    Restart();
    Boot(64);
    std::vector<int> level2Ticks;
    for (uint32_t i = 0; i < 32; ++i) {
        M68K_SetIrq(0);
        DataEast_Block.DmdTickCounter = i;
        for (int k = 0; k < 1000 && DataEast_Block.DmdTickCounter == i; ++k) DataEastDmd192_Run();
        // Taken at once (the mask rises to 2) or waiting for the mask.
        if (M68K.intMask == 0x200 || M68K.intLevel == 0x200)
            level2Ticks.push_back(static_cast<int>(DataEast_Block.DmdTickCounter));
    }
    EXPECT_EQ(level2Ticks, (std::vector<int>{9, 18, 27, 0}));
}

TEST_F(DataEastTest, Dmd192CommandsStatusResetAndFrames) {
    Boot(64);
    EXPECT_EQ(EmuHW.DmdWidth, 192);
    // PIA 5 port A is the status input; a control byte with bit 0 raises level 1.
    Run({{kMonPoke, kPia5 + 1, 0x00},
         {kMonPoke, kPia5, 0x00},
         {kMonPoke, kPia5 + 1, 0x34},
         {kMonPoke, kPia3, 0x5C},
         {kMonPoke, kPia3 + 2, 0x01}});
    Steps(1);
    EXPECT_EQ(DataEastDmd192_Ram[0x20], 0x5C);
    EXPECT_EQ(DataEastDmd192_Latches.CommandPending, 0);
    EXPECT_EQ(Peek(kPia5), 0x5C);
    // Control 2 then 0 resets the 68000 and clears its RAM; 1 then 0 does not.
    DataEastDmd192_Ram[0x100] = 0xAA;
    StdoutCapture out;
    DataEastDmd192_Control(1);
    DataEastDmd192_Control(0);
    EXPECT_EQ(DataEastDmd192_Ram[0x100], 0xAA);
    DataEastDmd192_Control(2);
    DataEastDmd192_Control(0);
    EXPECT_EQ(DataEastDmd192_Ram[0x100], 0);
    EXPECT_NE(out.Text().find("DMD 192x64: DMD Reset data = 0"), std::string::npos);
    // The RAM ends at 65,540 bytes: beyond it nothing is stored or read.
    M68KBus.Write8(0x810003, 0x11);
    M68KBus.Write8(0x810004, 0x22);
    M68KBus.Write8(0x8FFFFF, 0x33);
    EXPECT_EQ(DataEastDmd192_Ram[DATAEAST_DMD192_RAM_SIZE - 1], 0x11);
    EXPECT_EQ(M68KBus.Read8(0x810004), 0u);
    EXPECT_EQ(M68KBus.Read8(0x8FFFFF), 0u);
    // Frames: planes at RAM 0 and 0x800 (0x1000 and 0x1800 with start address bit 10).
    std::memset(DataEastDmd192_Ram, 0, 0x2000);
    DataEastDmd192_Ram[0x1000] = 0x01;
    DataEastDmd192_Ram[0x1800] = 0x01;
    M6845.R[12] = 0x04;
    M6845.R[13] = 0;
    DataEastDmd192_Frame();
    EXPECT_EQ(EMUIO.DmdShades[0] + EMUIO.DmdShades[1] + EMUIO.DmdShades[2], 0x80 * 3);
}

} // namespace dataeast_test

namespace dataeast_board {
bool Tick(); // the board's tick: true when it ends the step
} // namespace dataeast_board

namespace dataeast_test {

// The step of the Data East board as it ran before the 68000 ran its slices in batches: one slice
// after every main instruction.
void StepDmd192OneSliceAtATime() {
    Emu_PreStep();
    Board6800_Run(
        DataEast_Board.Cpu, DATAEAST_TICK_CYCLES,
        [](uint8_t cycles) {
            DataEast_Block.Scratch = 0;
            DataEast_Block.LastCycles = cycles;
            DataEastDmd192_Run();
        },
        dataeast_board::Tick);
    Emu_PostStep();
}

// The 68000 runs the slices it owes when the main CPU reaches the lines the boards share. After
// command 0xC0 our display program keeps putting its loop count in the status: the main CPU,
// reading the status again and again within a step, sees the counts it sees when every slice
// runs at its instruction, and the two machines stay the same, step after step, through the
// display ticks.
TEST_F(DataEastTest, Dmd192SlicesRunInBatchesAsOneByOne) {
    auto session = [this](bool batched) {
        Restart();
        Boot(64);
        if (!batched) EmuHW.Step = StepDmd192OneSliceAtATime;
        std::vector<std::vector<uint8_t>> seen;
        for (int round = 1; round <= 8; ++round) {
            std::vector<MonitorCommand> c = {{kMonPoke, kPia5 + 1, 0x00},
                                             {kMonPoke, kPia5, 0x00},
                                             {kMonPoke, kPia5 + 1, 0x34},
                                             {kMonPoke, kPia3, 0xC0},
                                             {kMonPoke, kPia3 + 2, 0x01}};
            for (int i = 0; i < 12; ++i) c.push_back({kMonPeek, kPia5, 0});
            c.push_back({kMonPoke, kPia3 + 2, 0x00});
            const std::vector<MonitorCommand> answers = Run(c);
            std::vector<uint8_t> reads;
            for (size_t i = 5; i < 17; ++i) reads.push_back(answers[i].value);
            seen.push_back(reads);
            Steps(round);
            seen.push_back(SaveBoard());
        }
        return seen;
    };
    const auto oneByOne = session(false);
    const auto batched = session(true);
    ASSERT_EQ(oneByOne.size(), batched.size());
    for (size_t i = 0; i < oneByOne.size(); ++i) EXPECT_TRUE(oneByOne[i] == batched[i]) << "at " << i;
    // The count moved between the reads of one step.
    for (size_t i = 0; i < batched.size(); i += 2)
        EXPECT_NE(batched[i].front(), batched[i].back()) << "round " << i / 2 + 1;
}

// A 192x64 machine set up after another starts as from power-on: the command the other one left
// latched, its pending level 1 and the cycles of an interrupt it took last do not carry over.
TEST_F(DataEastTest, Dmd192MachineStartsFreshAfterAnother) {
    Boot(64);
    const std::vector<uint8_t> fresh = SaveBoard();
    DataEastDmd192_Latches = {0x77, 1, 0x55, 1};
    M68K_SetSR(0x2700);
    M68K_SetIrq(1);   // held while the mask is up
    M68K_SetIrq(7);   // taken: its cycles charge the next slice
    M68K_SetIrq(1);
    ASSERT_NE(M68K.intCycles, 0u);
    Restart();
    Boot(64);
    EXPECT_EQ(M68K.intLevel, 0u);
    EXPECT_TRUE(SaveBoard() == fresh);
}

TEST_F(DataEastTest, BadRomPiecesAreRefused) {
    TraceCapture trace;
    // Piece A of the 192x64 table is 512 KiB: a shorter one is refused, not read past its end.
    EXPECT_EQ(SetUpMachine(DataEast_TableSetup, 64,
                           [] {
                               Place(64);
                               DataEast_PieceA.Size = 0x40000;
                           }),
              0);
    EXPECT_NE(trace.Text().find("Data East piece A"), std::string::npos) << trace.Text();
    EXPECT_EQ(SetUpMachine(DataEast_TableSetup, 80,
                           [] {
                               Place(80);
                               DataEastDmd_Rom = {};
                           }),
              0);
    EXPECT_NE(trace.Text().find("Data East display"), std::string::npos) << trace.Text();
    EXPECT_EQ(SetUpMachine(DataEast_TableSetup, 41, [] {}), 0);
    EXPECT_EQ(DataEast_TableSetup(44), 0);
}

// ---- State ----

// The section as a writer of the other byte order makes it.
std::vector<uint8_t> OtherOrder(std::vector<uint8_t> image, int kind) {
    auto reverse = [&image](size_t at, size_t n) {
        std::reverse(image.begin() + at, image.begin() + at + n);
    };
    const size_t cpu = 0x10000, block = cpu + 36 + 84;
    uint8_t swappedCpu[M6800_STATE_SIZE];
    M6800_SaveState(&DataEast_Board.Cpu, swappedCpu, true);
    std::copy(swappedCpu, swappedCpu + M6800_STATE_SIZE, image.begin() + cpu);
    for (size_t at = 0; at < 40; at += 4) reverse(block + at, 4);
    if (kind == DATAEAST_DMD_192X64) {
        const size_t image68 = block + 400 + DATAEAST_DMD192_RAM_SIZE + 20;
        for (size_t w = 0; w < 60; ++w) reverse(image68 + 4 * w, 4);
        reverse(image68 + 272, 2);
        reverse(image68 + 276, 4);
        reverse(image68 + 280, 4);
    }
    return image;
}

TEST_F(DataEastTest, StateSaveAndLoadGiveTheSameMachineInBothByteOrders) {
    for (int table : {41, 80, 64}) {
        SCOPED_TRACE(table);
        Restart();
        Boot(table);
        Run({{kMonPoke, kPia1 + 2, 0x03}, {kMonPoke, kSolenoidLatch, 0x10}});
        Steps(2);
        const std::vector<uint8_t> native = Normalized();
        EXPECT_EQ(native.size(), 0x10000u + 36 + 84 + 400 + DataEastDmd_StateSize(DataEast_Kind));
        const std::vector<uint8_t> other = OtherOrder(native, DataEast_Kind);
        Steps(2);
        ASSERT_EQ(LoadBoard(other, true), 1);
        EXPECT_EQ(SaveBoard(), native);
        Steps(1);
        ASSERT_EQ(LoadBoard(native, false), 1);
        EXPECT_EQ(SaveBoard(), native);
    }
}

TEST_F(DataEastTest, AFailedDisplaySectionFailsTheSaveAndTheLoad) {
    Boot(64);
    const std::vector<uint8_t> native = SaveBoard();
    // A file that takes the main board's part but not the display section.
    std::vector<char> room(0x10000 + 36 + 84 + 400 + 100);
    FILE* f = fmemopen(room.data(), room.size(), "w");
    setvbuf(f, nullptr, _IONBF, 0);
    EXPECT_EQ(DataEast_SaveState(f), 0);
    std::fclose(f);
    // A display section the 68000 refuses (its CPU type word) fails the load; the core puts the
    // machine back as it was.
    std::vector<uint8_t> bad = native;
    const size_t image68 = 0x10000 + 36 + 84 + 400 + DATAEAST_DMD192_RAM_SIZE + 20;
    bad[image68] = 0x77;
    EXPECT_EQ(LoadBoard(bad, false), 0);

    // Through the state file: the whole image refused, the machine unchanged.
    Steps(1);
    const std::vector<uint8_t> before = Normalized();
    std::vector<uint8_t> file;
    auto put = [&file](const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        file.insert(file.end(), b, b + n);
    };
    const uint16_t version = 10, machine = Emu_MachineId();
    put("EMUPIN", 6);
    put(&version, 2);
    put("CSID", 4);
    put(&machine, 2);
    put(&EMUIO, sizeof(EMUIO));
    put("\0", 1);
    put("HWID", 4);
    put(bad.data(), bad.size());
    put("ENDEMU", 6);
    EXPECT_EQ(Emu_LoadStateFromBuffer(file.data(), static_cast<uint32_t>(file.size())), 0);
    EXPECT_EQ(SaveBoard(), before);
}

// ---- Adapters ----

TEST_F(DataEastTest, CresswaterUsesTheBoardsScoreRoutines) {
    Boot(41);
    EXPECT_EQ(Emu_GetSwitch(53), 1);
    uint8_t* ram = DataEast_Board.Memory;
    const uint8_t score[4] = {0x01, 0x23, 0x45, 0x67};
    std::memcpy(ram + 0x5A0, score, 4);
    EXPECT_EQ(DataEast_ReadScore(0x5A0), 12345670u);
    std::memcpy(ram + 0x6A0 + 7, score, 4);
    std::memcpy(ram + 0x6A4 + 7, "JOE", 3);
    ram[0x649] = 2;
    ram[0xED] = 3;
    EmuHW.ReadGameStatus();
    EXPECT_EQ(EMUIO.PlayerScores[1].Value(), 12345670u);
    EXPECT_EQ(EMUIO.HighScores[1].Value(), 12345670u);
    EXPECT_STREQ(EMUIO.HighScoreInitials[1], "JOE");
    EXPECT_EQ(EMUIO.CurrentPlayer, 2);
    EXPECT_EQ(EMUIO.PlayerBall[1], 3);
    EMUIO.PlayerScores[3].Set(990);
    EMUIO.CurrentPlayer = 4;
    EMUIO.PlayerBall[3] = 1;
    EmuHW.WriteGameStatus();
    EXPECT_EQ(DataEast_ReadScore(0x5E0), 990u);
    EXPECT_EQ(ram[0x649], 4);
    EXPECT_EQ(ram[0xED], 1);
    EmuHW.SetAdjustment(5);
    EXPECT_EQ(ram[0xCD], 5);
}

TEST_F(DataEastTest, OwlsmereAndSalvingtonKeepFiveByteScores) {
    Boot(64);
    uint8_t* ram = DataEast_Board.Memory;
    std::memcpy(EMUIO.ChampionInitials, "ACE", 4);
    EMUIO.ChampionScore.Set(1234567890);
    for (int i = 0; i < 4; ++i) EMUIO.HighScores[i].Set(1000000u * (4 - i));
    EmuHW.WriteGameStatus();
    EXPECT_EQ(ram[0x1694], 0x12);
    EXPECT_EQ(ram[0x167C], 0x34);
    EXPECT_EQ(ram[0x167F], 0x90);
    EXPECT_EQ(std::memcmp(ram + 0x16BA, "ACE", 3), 0);
    // Entry 5: high score 4 minus 1.
    EXPECT_EQ(ram[0x1690], 0x00);
    EXPECT_EQ(ram[0x1693], 0x99);
    // Reading it back, with player 3 up at ball 2.
    EMUIO.ChampionScore.Set(0);
    ram[0x1BD] = 3;
    ram[0x1BE] = 2;
    const uint8_t p3[4] = {0x00, 0x05, 0x00, 0x00};
    std::memcpy(ram + 0x16D9 + 8, p3, 4);
    ram[0x16F1 + 2] = 0x01;
    EmuHW.ReadGameStatus();
    EXPECT_EQ(EMUIO.ChampionScore.Value(), 1234567890u);
    EXPECT_EQ(EMUIO.PlayerScores[2].Value(), 100050000u);
    EXPECT_EQ(EMUIO.CurrentPlayer, 3);
    EXPECT_EQ(EMUIO.PlayerBall[2], 2);
    // Owlsmere's balls per game go into its own RAM on this board, 8 bytes below its scores.
    EmuHW.SetAdjustment(3);
    EXPECT_EQ(ram[0x16D1], 3);

    // An empty grand champion is not written back, with the log line.
    TraceCapture trace;
    ram[0x1694] = 0x77;
    EMUIO.ChampionScore.Set(0);
    EmuHW.WriteGameStatus();
    EXPECT_EQ(ram[0x1694], 0x77);
    EXPECT_NE(trace.Text().find("Invalid hi-score data"), std::string::npos);

    // Salvington: entry 5 below a high score 4 of 1,000,000; the champion's fifth byte copied.
    Restart();
    Boot(80);
    ram = DataEast_Board.Memory;
    EMUIO.ChampionScore.Set(3000000000ull);
    for (int i = 0; i < 4; ++i) EMUIO.HighScores[i].Set(1000000);
    EmuHW.WriteGameStatus();
    EXPECT_EQ(ram[0x1E37], 0x30);
    EXPECT_EQ(ram[0x1E3D], 0);
    EXPECT_EQ(RomAdapter_ReadBcd(ram + 0x1690, 4) + 100000000ull * ram[0x1699], 999999u);
    EmuHW.SetAdjustment(4);
    EXPECT_EQ(ram[0x16CE], 4);
}

} // namespace dataeast_test

// The Alvin G board and its 8051 display board on programs of our own
// (tests/fixtures/roms/alving_main.s for the 65C02, alving_dmd.s for the 8051), their table
// set-up and ROM adapters.
#include "MachineFixture.h"

#include "boards/AlvinG.h"
#include "boards/BoardKit.h"
#include "boards/FamilySetups.h"

#include "emu/chips/M6522.h"
#include "emu/core/EmuSwitches.h"
#include "emu/cpu/I8051.h"

#include <cstring>

namespace alving_test {

constexpr uint16_t kCount = 0x80, kIrqs = 0x82, kNmis = 0x83, kBuffer = 0x0200;
constexpr uint16_t kPpi0 = 0x2000, kPpi1 = 0x2400, kPpi2 = 0x2800, kDisplay = 0x2C00, kVia1 = 0x3800,
                   kVia0 = 0x3C00;

class AlvinGTest : public MachineTest {
protected:
    void ResetBoard() override {
        AlvinG_MainRom = {};
        for (BoardRomSlot& piece : AlvinG_DisplayPieces) piece = {};
    }

    static void Place() { ASSERT_TRUE(TestBoard_PlaceRoms(TestBoard::AlvinG, 0)); }

    void Boot(int tableId) {
        ASSERT_EQ(SetUpMachine(AlvinG_TableSetup, tableId, [] { Place(); }), 1) << tableId;
        Steps(1);
    }

    std::vector<MonitorCommand> Run(std::vector<MonitorCommand> c) {
        return RunMonitor(AlvinG_Memory, kCount, kBuffer, std::move(c));
    }
};

TEST_F(AlvinGTest, BothTablesBootWithTheirClockedInterruptsAndTheDisplayBoard) {
    for (int table : {98, 113}) {
        SCOPED_TRACE(table);
        Restart();
        Boot(table);
        EXPECT_EQ(EmuHW.Step, &AlvinG_StepWithDmd);
        const uint64_t start = AlvinG_Block.CycleTime;
        const uint8_t nmis = AlvinG_Memory[kNmis], irqs = AlvinG_Memory[kIrqs];
        const uint8_t pulses = AlvinGDmd_Block.Ram[0x12], loops = AlvinGDmd_Block.Ram[0x10];
        Steps(1);
        // A step is 32 frame ticks of 1,041 cycles, each rescheduled from when it fired (so up to
        // an instruction late): about 20 NMIs (1,666) and 10 IRQs (3,333).
        EXPECT_GE(AlvinG_Block.CycleTime - start, 32u * 1041);
        EXPECT_LE(AlvinG_Block.CycleTime - start, 32u * (1041 + 7));
        EXPECT_NEAR(static_cast<uint8_t>(AlvinG_Memory[kNmis] - nmis), 20, 1);
        EXPECT_NEAR(static_cast<uint8_t>(AlvinG_Memory[kIrqs] - irqs), 10, 1);
        // The 8051 runs and takes the frame pulse once per step.
        EXPECT_NE(AlvinGDmd_Block.Ram[0x10], loops);
        EXPECT_EQ(static_cast<uint8_t>(AlvinGDmd_Block.Ram[0x12] - pulses), 1);
        EXPECT_EQ(Run({{kMonPeek, 0xFFFC, 0}})[0].value, AlvinG_Memory[0xFFFC]);
    }
}

TEST_F(AlvinGTest, SchedulerRecordsAndTimerPeriods) {
    struct Case {
        int count;
        uint32_t period;
    };
    const Case cases[] = {{7000, 7017}, {1000, 1000}, {65535, 66666}, {1, 1}, {0, 66666}};
    for (const Case& c : cases) EXPECT_EQ(AlvinG_ViaTimerPeriod(c.count), c.period) << c.count;

    // A repeating record that fires late is rescheduled from the moment it fired; a one-shot
    // record goes off; the next deadline is the earliest active one.
    AlvinGTimer timers[ALVING_TIMERS] = {};
    timers[0] = {100, 50, 0, 1, 1, 0, 1, 0};
    timers[1] = {120, 10, 1, 0, 1, 0, 1, 0};
    timers[2] = {500, 10, 2, 0, 1, 0, 1, 0};
    std::vector<int> fired;
    Board_RunScheduler(timers, 130, [&](int n) { fired.push_back(n); });
    EXPECT_EQ(fired, (std::vector<int>{0, 1}));
    EXPECT_EQ(timers[0].Deadline, 180u);
    EXPECT_EQ(timers[1].Active, 0);
    EXPECT_EQ(Board_NextDeadline(timers), 180u);

    // A VIA timer start arms its record; an NMI already pending is not raised twice.
    Boot(98);
    Run({{kMonPoke, kVia1 + 4, 0x58}, {kMonPoke, kVia1 + 5, 0x1B}}); // timer 1 of VIA 1: 7000
    EXPECT_EQ(AlvinG_Block.Timers[2].Period, 7017u);
    EXPECT_EQ(AlvinG_Block.Timers[2].Repeat, 0);
}

TEST_F(AlvinGTest, CommandsReachThe8051AndItsBankAndPorts) {
    Boot(98);
    Run({{kMonPoke, kDisplay, 0x05}});
    Steps(1);
    EXPECT_EQ(AlvinGDmd_Block.Ram[0x11], 0x05);
    EXPECT_EQ(AlvinGDmd_Block.RomBank, 5);
    EXPECT_EQ(I8051_ReadSfr(I8051_ADDR_TCON) & I8051_TCON_IE0, 0);
    // Bank 5 shows piece 2 or 3 from ((5 + 1) x 32 KiB + 0x8000) on.
    EXPECT_EQ(I8051Memory.ReadOpcode(0x8000), 0xB5);
    // Banks beyond the built image read 0.
    AlvinGDmd_Block.RomBank = 31;
    EXPECT_EQ(I8051Memory.ReadOpcode(0x8000), 0);
    // Control writes: 0xA000 the bank, 0xD000 a warning; a data read above 0x9000 writes 0.
    TraceCapture trace;
    I8051Memory.WriteMemory(0x10000 + 0xA123, 7);
    EXPECT_EQ(AlvinGDmd_Block.RomBank, 7);
    I8051Memory.WriteMemory(0x10000 + 0xD000, 1);
    EXPECT_NE(trace.Text().find("WARNING! DMD writing to Not Connected Address Space"), std::string::npos);
    EXPECT_EQ(I8051Memory.ReadMemory(0x10000 + 0xA000), 0);
    EXPECT_EQ(AlvinGDmd_Block.RomBank, 0);
    // Port 3: plane mode and the display LED (HealthLED bit 1); port 1 the frame page.
    I8051Memory.WritePort(3, 0x03);
    EXPECT_EQ(AlvinGDmd_Block.PlaneMode, 1);
    EXPECT_EQ(EMUIO.HealthLED & 2, 2);
    I8051Memory.WritePort(1, 0x13);
    EXPECT_EQ(AlvinGDmd_Block.FramePage, 3);
    EXPECT_EQ(I8051Memory.ReadPort(1), 0);
}

// The display core reads the ROM, the bank the board names and the RAM straight through its
// pages: the bytes the callbacks give, after a bank switch, for a bank beyond the built image
// (left to the callback) and after a state load.
TEST_F(AlvinGTest, TheDisplayCoreSeesTheRomBankAndRamThroughItsPages) {
    Boot(98);
    Run({{kMonPoke, kDisplay, 0x05}});
    Steps(1);
    ASSERT_EQ(AlvinGDmd_Block.RomBank, 5);
    auto codeMatches = [](int bank) {
        SCOPED_TRACE(testing::Message() << "bank " << bank);
        for (uint32_t a = 0x0011; a < 0x10000; a += 0x100) {
            uint8_t b = 0;
            if (I8051CodePages.TryRead(a, &b)) {
                EXPECT_EQ(b, I8051Memory.ReadOpcode(a)) << std::hex << a;
            }
        }
    };
    uint8_t b = 0;
    EXPECT_TRUE(I8051CodePages.TryRead(0x0000, &b));
    EXPECT_TRUE(I8051CodePages.TryRead(0x8000, &b));
    EXPECT_EQ(b, 0xB5);
    codeMatches(5);
    const std::vector<uint8_t> saved = SaveBoard();
    I8051Memory.WriteMemory(0x10000 + 0xA000, 31);
    EXPECT_FALSE(I8051CodePages.TryRead(0x8000, &b)) << "a bank beyond the image reads through the callback";
    I8051Memory.WriteMemory(0x10000 + 0xA000, 7);
    EXPECT_TRUE(I8051CodePages.TryRead(0x8000, &b));
    codeMatches(7);
    ASSERT_EQ(LoadBoard(saved, false), 1);
    codeMatches(5);
    I8051DataPages.Write[0x12][0x34] = 0x5A;
    EXPECT_EQ(AlvinGDmd_Block.Ram[0x1234], 0x5A);
    EXPECT_EQ(I8051Memory.ReadMemory(0x10000 + 0x1234), 0x5A);
    EXPECT_EQ(I8051DataPages.Read[0x80], nullptr) << "the command latch stays with the callback";
}

// The display 8051 sees the main board's commands and frame pulses at the same instruction of
// its program as when it ran after every instruction of the 65C02: commands one after the other
// and one every few steps, the whole board state after each step folded into a checksum recorded
// from the board as it ran the 8051 one call per 65C02 instruction.
TEST_F(AlvinGTest, CommandsAndFramePulsesReachTheDisplayCoreAtTheSameInstructions) {
    Boot(98);
    uint32_t hash = 2166136261u;
    for (int round = 0; round < 12; ++round) {
        const uint8_t bank = static_cast<uint8_t>(round & 7);
        if (round % 3 == 0)
            Run({{kMonPoke, kDisplay, bank}, {kMonPoke, kDisplay, static_cast<uint8_t>(bank ^ 1)}});
        else
            Steps(1);
        for (uint8_t b : SaveBoard()) hash = (hash ^ b) * 16777619u;
    }
    EXPECT_EQ(hash, 0x270785B9u) << std::hex << hash;
}

TEST_F(AlvinGTest, DisplayPlanesFromTheFramePage) {
    Boot(98);
    AlvinGDmd_Block.FramePage = 3;
    AlvinGDmd_Block.PlaneMode = 0;
    std::memset(AlvinGDmd_Block.Ram, 0, sizeof(AlvinGDmd_Block.Ram));
    AlvinGDmd_Block.Ram[0x1800] = 0x01;
    AlvinGDmd_Block.Ram[0x1800 + 512] = 0x02;
    AlvinGDmd_Block.Ram[0x1800 + 1024] = 0x04;
    AlvinGDmd_Frame();
    // Plane mode 0: the first sub-frame on all three planes (full intensity).
    EXPECT_EQ(EMUIO.DmdShades[0], 0x80);
    EXPECT_EQ(EMUIO.DmdShades[1], 0x80);
    EXPECT_EQ(EMUIO.DmdShades[2], 0x80);
    // Plane mode 1: three sub-frames.
    AlvinGDmd_Block.PlaneMode = 1;
    AlvinGDmd_Frame();
    EXPECT_EQ(EMUIO.DmdShades[0], 0x80);
    EXPECT_EQ(EMUIO.DmdShades[1], 0x40);
    EXPECT_EQ(EMUIO.DmdShades[2], 0x20);
}

TEST_F(AlvinGTest, SoundLatchPlaysOnceForEachRisingStrobe) {
    sounds.SetRow(0x21, 0x1000, 0, 4);
    sounds.SetRow(0x22, 0x1001, 0, -1);
    Boot(113);
    Run({{kMonPoke, kVia1, 0x21}, {kMonPoke, kVia1 + 1, 0x02}});
    EXPECT_EQ(Emu_SoundChannels[4].Command, 0x21);
    // Bit 1 stays high: the latch is not played again (the strobe byte is remembered).
    Emu_ResetSoundChannels();
    Run({{kMonPoke, kVia1 + 1, 0x03}});
    EXPECT_EQ(Emu_SoundChannels[4].Command, 0);
    // A row without a channel plays on channel 1; command 0 stops every channel.
    Run({{kMonPoke, kVia1, 0x22}, {kMonPoke, kVia1 + 1, 0x00}, {kMonPoke, kVia1 + 1, 0x02}});
    EXPECT_EQ(Emu_SoundChannels[1].Command, 0x22);
    Run({{kMonPoke, kVia1, 0x00}, {kMonPoke, kVia1 + 1, 0x00}, {kMonPoke, kVia1 + 1, 0x02}});
    EXPECT_EQ(Emu_SoundChannels[1].Command, 0);
}

TEST_F(AlvinGTest, PpiOutputsAndTheSwitchReturn) {
    Boot(98);
    Run({{kMonPoke, kPpi0, 0x11}, {kMonPoke, kPpi0 + 2, 0x33}, {kMonPoke, kPpi1, 0x44}});
    EXPECT_EQ(EMUIO.Solenoids[0], 0x11);
    EXPECT_EQ(EMUIO.Solenoids[2], 0x33);
    EXPECT_EQ(EMUIO.Solenoids[3], 0x44);
    // Lamp data, then strobe bit 9 (PPI 2 port B bit 2): lamp byte 9 takes the data.
    Run({{kMonPoke, kPpi2 + 2, 0x5A}, {kMonPoke, kPpi2, 0x00}, {kMonPoke, kPpi2 + 1, 0x04}});
    EXPECT_EQ(EMUIO.Lamps[9], 0x5A);
    // The switch strobe is the complement of PPI 1 port B (bits 0-7) and port C (bits 8-11).
    EMUIO.Switches[10] = 0x0F;
    const std::vector<MonitorCommand> r =
        Run({{kMonPoke, kPpi1 + 1, 0xFF}, {kMonPoke, kPpi1 + 2, 0xFB}, {kMonPeek, kVia0, 0}});
    EXPECT_EQ(AlvinG_Block.SwitchStrobe, 0x400);
    EXPECT_EQ(r[2].value, 0xF0);
}

TEST_F(AlvinGTest, RamFixUpOfOneTable) {
    for (int table : {98, 113}) {
        Restart();
        Boot(table);
        AlvinG_Cpu.PC = 0x4217;
        AlvinG_WriteByte(0x1D84, 3);
        EXPECT_EQ(AlvinG_Memory[0x1D84], table == 98 ? 0xFF : 3) << table;
        AlvinG_Cpu.PC = 0x4218;
        AlvinG_WriteByte(0x1D84, 3);
        EXPECT_EQ(AlvinG_Memory[0x1D84], 3) << table;
    }
}

TEST_F(AlvinGTest, CabinetInputs) {
    Boot(113);
    AlvinG_SetStartButton(2, 200);
    EXPECT_EQ(Emu_GetSwitch(9), 1);
    AlvinG_SetButtonSwitch(1, 1);
    EXPECT_EQ(Emu_GetSwitch(7), 1);
    // Service buttons: 1 -> switch 9, 2 and 3 -> system bit 1, 4 -> 16, 5 -> 15, 6 -> bit 0.
    AlvinG_SetServiceButtons(0, 0, 1, 1, 0, 1, 0);
    EXPECT_EQ(EMUIO.SystemSwitches[0] & 0x03, 0x03);
    EXPECT_EQ(Emu_GetSwitch(16), 1);
    AlvinG_SetServiceButtons(0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(EMUIO.SystemSwitches[0] & 0x03, 0);
    EXPECT_EQ(Emu_GetSwitch(16), 0);
    // The flipper enable is solenoid 27 (matrix index 26).
    int l = 1, r = 1, a = 1, b = 1;
    for (int i = 0; i < 10; ++i) AlvinG_FilterFlipperButtons(&l, &r, &a, &b);
    EXPECT_EQ(l + r + a + b, 0);
    EMUIO.Solenoids[3] = 0x04;
    l = 1;
    AlvinG_FilterFlipperButtons(&l, &r, &a, &b);
    EXPECT_EQ(l, 1);
}

// ---- State ----

TEST_F(AlvinGTest, StateSaveAndLoadInBothByteOrdersAndFromTheOlderBlock) {
    Boot(98);
    Run({{kMonPoke, kDisplay, 0x03}, {kMonPoke, kPpi0, 0x81}});
    Steps(2);
    const std::vector<uint8_t> native = SaveBoard();
    const size_t cpu = 65536, block = cpu + 32 + 132 + 48, display = block + 504;
    ASSERT_EQ(native.size(), display + 345 + 32775);

    std::vector<uint8_t> other = native;
    Reverse(other, cpu, 2);
    Reverse(other, cpu + 8, 4);
    Reverse(other, block, 2);
    Reverse(other, block + 2, 2);
    for (size_t at : {20, 24, 292}) Reverse(other, block + at, 4);
    for (size_t at : {296, 304}) Reverse(other, block + at, 8);
    for (size_t t = 0; t < 8; ++t) {
        Reverse(other, block + 312 + 24 * t, 8);
        Reverse(other, block + 312 + 24 * t + 8, 4);
        Reverse(other, block + 312 + 24 * t + 16, 4);
        Reverse(other, block + 312 + 24 * t + 20, 4);
    }
    for (size_t at : {0, 2, 4}) Reverse(other, display + at, 2);
    for (size_t at : {12, 16, 20, 28, 32}) Reverse(other, display + at, 4);
    Steps(1);
    ASSERT_EQ(LoadBoard(other, true), 1);
    EXPECT_EQ(SaveBoard(), native);
    Steps(1);

    // The same machine in the older layout (state versions up to 9).
    std::vector<uint8_t> legacy(native.begin(), native.begin() + block);
    const uint8_t* b = native.data() + block;
    std::vector<uint8_t> old(496, 0);
    std::copy(b, b + 2, old.begin());             // lamp strobe
    old[2] = b[4];                                // lamp data
    old[3] = b[2];                                // switch strobe, low byte
    old[4] = b[5];                                // last VIA 1 port A byte
    std::copy(b + 16, b + 20, old.begin() + 8);   // cycles
    std::copy(b + 20, b + 284, old.begin() + 12); // display column, register, latches
    std::copy(b + 284, b + 292, old.begin() + 276);
    std::copy(b + 292, b + 504, old.begin() + 284); // sound latch and the scheduler
    legacy.insert(legacy.end(), old.begin(), old.end());
    legacy.insert(legacy.end(), native.begin() + display, native.end());
    ASSERT_EQ(LoadBoard(legacy, false, 9), 1);
    // The switch strobe's high bits are not in the older block.
    std::vector<uint8_t> expected = native;
    expected[block + 3] = 0;
    EXPECT_EQ(SaveBoard(), expected);

    // Short images, and a state without its frame record, are refused.
    std::vector<uint8_t> bad(native.begin(), native.end() - 1);
    EXPECT_EQ(LoadBoard(bad, false), 0);
    bad = native;
    bad[block + 312 + 24 * 4 + 14] = 0;
    EXPECT_EQ(LoadBoard(bad, false), 0);
}

TEST_F(AlvinGTest, BadRomPiecesAreRefused) {
    TraceCapture trace;
    EXPECT_EQ(SetUpMachine(AlvinG_TableSetup, 113,
                           [] {
                               Place();
                               AlvinG_DisplayPieces[2].Size = 0x20000;
                           }),
              0);
    EXPECT_NE(trace.Text().find("Alvin G display piece 3"), std::string::npos) << trace.Text();
    EXPECT_EQ(AlvinG_TableSetup(41), 0);
}

// ---- Adapters ----

TEST_F(AlvinGTest, AdaptersReadTheGameStatusAndReportNoGameForAPlayerNibbleAbove4) {
    Boot(113); // Foxendale: high scores at 0x1E16, players at 0x1200, player 0x6D4, ball 0x6DC
    EXPECT_EQ(Emu_GetSwitch(17) + Emu_GetSwitch(18), 2);
    const uint8_t champion[5] = {0x00, 0x12, 0x34, 0x56, 0x78};
    std::memcpy(AlvinG_Memory + 0x1E16, champion, 5);
    std::memcpy(AlvinG_Memory + 0x1F00, "ACE", 3);
    const uint8_t p2[5] = {0x00, 0x00, 0x05, 0x00, 0x00};
    std::memcpy(AlvinG_Memory + 0x1200 + 5, p2, 5);
    struct Case {
        uint8_t player, ball;
        uint8_t current, currentBall;
    };
    const Case cases[] = {
        {0x02, 0x13, 2, 3}, {0x00, 0x03, 0, 0}, {0x05, 0x03, 0, 0}, {0xF4, 0x02, 4, 2}, {0x0C, 0x01, 0, 0}};
    for (const Case& c : cases) {
        std::memset(EMUIO.PlayerBall, 9, 4);
        AlvinG_Memory[0x6D4] = c.player;
        AlvinG_Memory[0x6DC] = c.ball;
        EmuHW.ReadGameStatus();
        EXPECT_EQ(EMUIO.CurrentPlayer, c.current) << int(c.player);
        if (c.current) {
            EXPECT_EQ(EMUIO.PlayerBall[c.current - 1], c.currentBall) << int(c.player);
        } else {
            const uint8_t none[4] = {0, 0, 0, 0};
            EXPECT_EQ(std::memcmp(EMUIO.PlayerBall, none, 4), 0) << int(c.player);
        }
    }
    EXPECT_EQ(EMUIO.ChampionScore.Value(), 12345678u);
    EXPECT_STREQ(EMUIO.ChampionInitials, "ACE");
    EXPECT_EQ(EMUIO.PlayerScores[1].Value(), 50000u);
    // The write-back puts them back.
    EMUIO.HighScores[3].Set(777);
    std::memcpy(EMUIO.HighScoreInitials[3], "ZED", 4);
    EMUIO.PlayerScores[0].Set(123456);
    EmuHW.WriteGameStatus();
    EXPECT_EQ(AlvinG_Memory[0x1E16 + 5 * 4 + 3], 0x07);
    EXPECT_EQ(AlvinG_Memory[0x1E16 + 5 * 4 + 4], 0x77);
    EXPECT_EQ(std::memcmp(AlvinG_Memory + 0x1F00 + 12, "ZED", 3), 0);
    EXPECT_EQ(AlvinG_Memory[0x1200 + 2], 0x12);
    EXPECT_EQ(EmuHW.GetMaxBalls(), 0);
    EXPECT_EQ(EmuHW.GetNumPlayers(), 0);
}

} // namespace alving_test

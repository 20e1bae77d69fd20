// The Corvexa board: both 6809s on hand-encoded programs of our own, the 6845 display frame, the
// two sound simulators, the auxiliary display, the table set-up and the ROM adapters.
#include "MachineFixture.h"

#include "boards/BoardFlipperCoils.h"
#include "boards/Corvexa.h"
#include "boards/FamilySetups.h"

#include "emu/chips/M6845.h"
#include "emu/core/EmuSwitches.h"

#include <cstring>

namespace corvexa_test {

// The main 6809 monitor: support/TestBoards.h (CorvexaMonitorRom).
constexpr uint16_t kCount = 0x80, kFirqs = 0x85, kBuffer = 0x0100;

class CorvexaTest : public MachineTest {
protected:
    void ResetBoard() override {
        Corvexa_MainRom = Corvexa_DmdRom = {};
        std::memset(Board_FlipperCoils, 0, sizeof(Board_FlipperCoils));
        Corvexa_TableHooks = {};
        // The board follows the cabinet's buttons across machine starts, as the cabinet keeps
        // them: every button a test pressed is released.
        Corvexa_SetButtonSwitch(5, 0);
        Corvexa_SetButtonSwitch(7, 0);
        Corvexa_SetServiceButtons(0, 0, 0, 0, 0, 0, 0);
    }

    void Boot(int tableId) {
        ASSERT_EQ(SetUpMachine(Corvexa_TableSetup, tableId,
                               [] { ASSERT_TRUE(TestBoard_PlaceRoms(TestBoard::Corvexa, 0)); }),
                  1)
            << tableId;
        Steps(1);
    }

    std::vector<MonitorCommand> Run(std::vector<MonitorCommand> c) {
        return RunMonitor(Corvexa_Memory, kCount, kBuffer, std::move(c), true);
    }
    uint8_t Peek(uint16_t address) { return Run({{kMonPeek, address, 0}})[0].value; }
};

std::vector<std::pair<int, int>> gBankHooks;
void RecordBank(int bank, int value) {
    gBankHooks.emplace_back(bank, value);
}
std::vector<int> gAuxControls;
void RecordAux(int value) {
    gAuxControls.push_back(value);
}

TEST_F(CorvexaTest, BothCpusBootAndTakeTheirFirqsOnTheTick) {
    for (int table : {15, 16}) {
        SCOPED_TRACE(table);
        Restart();
        Boot(table);
        EXPECT_EQ(EmuHW.BoardVariant, table == 15 ? 1 : 2);
        const uint8_t firqs = Corvexa_Memory[kFirqs], dmdFirqs = CorvexaDmd_Memory[0x13];
        const uint8_t dmdLoops = CorvexaDmd_Memory[0x10];
        Steps(2);
        // 32 ticks: a main FIRQ on each, a display FIRQ at ticks 0, 11 and 22.
        EXPECT_EQ(static_cast<uint8_t>(Corvexa_Memory[kFirqs] - firqs), 32);
        EXPECT_EQ(static_cast<uint8_t>(CorvexaDmd_Memory[0x13] - dmdFirqs), 3);
        EXPECT_NE(CorvexaDmd_Memory[0x10], dmdLoops);
        EXPECT_EQ(Corvexa_Block.Tick, 16);
        EXPECT_EQ(Peek(0xFFFE), 0x80);
        TraceCapture out;
        EXPECT_EQ(Corvexa_Get_Cpu_PC(2), 0);
        EXPECT_NE(out.Text().find("Illegal cpunumber: 2 for Get_Cpu_PC()"), std::string::npos);
    }
}

TEST_F(CorvexaTest, RomBanksAndTheDiagnosticLed) {
    Boot(15);
    for (int v = 0x18; v <= 0x1F; ++v)
        EXPECT_EQ(Run({{kMonPoke, 0x3200, static_cast<uint8_t>(v)}, {kMonPeek, 0x4100, 0}})[1].value,
                  0xB0 + v - 0x18)
            << v;
    // Other values reach the same banks through the 128 KiB wrap; bit 7 is the LED's complement.
    EXPECT_EQ(Run({{kMonPoke, 0x3200, 0x82}, {kMonPeek, 0x4100, 0}})[1].value, 0xB2);
    EXPECT_EQ(EMUIO.HealthLED & 1, 0);
    Run({{kMonPoke, 0x3200, 0x18}});
    EXPECT_EQ(EMUIO.HealthLED & 1, 1);
}

TEST_F(CorvexaTest, OutputRegistersSwitchesAndLamps) {
    Boot(62); // a solenoid-byte hook on byte 2
    Corvexa_TableHooks.SolenoidBank = RecordBank;
    gBankHooks.clear();
    Run({{kMonPoke, 0x2000, 0x01},
         {kMonPoke, 0x2001, 0x80},
         {kMonPoke, 0x2002, 0x24},
         {kMonPoke, 0x2003, 0x42}});
    EXPECT_EQ(EMUIO.Solenoids[1], 0x01);
    EXPECT_EQ(EMUIO.Solenoids[0], 0x80);
    EXPECT_EQ(EMUIO.Solenoids[2], 0x24);
    EXPECT_EQ(EMUIO.Solenoids[3], 0x42);
    EXPECT_EQ(gBankHooks, (std::vector<std::pair<int, int>>{{2, 0x24}}));
    // Lamps: columns 0 and 9, the row with its bit order reversed.
    Run({{kMonPoke, 0x200A, 0x03}, {kMonPoke, 0x2008, 0x01}, {kMonPoke, 0x2009, 0x02}});
    EXPECT_EQ(EMUIO.Lamps[0], 0xC0);
    EXPECT_EQ(EMUIO.Lamps[9], 0xC0);
    EXPECT_EQ(EMUIO.Lamps[1], 0x00);
    // GI follows bit 0 of register 0x0B.
    Run({{kMonPoke, 0x200B, 0x00}});
    EXPECT_EQ(EMUIO.GI[0], 8);
    Run({{kMonPoke, 0x200B, 0x01}});
    EXPECT_EQ(EMUIO.GI[0], 0);
    // Switches: the column is the lowest set bit; rows and system switches read inverted.
    EMUIO.Switches[3] = 0x0F;
    EMUIO.SystemSwitches[0] = 0x81;
    const std::vector<MonitorCommand> r =
        Run({{kMonPoke, 0x3300, 0x18}, {kMonPeek, 0x3400, 0}, {kMonPeek, 0x3000, 0}, {kMonPeek, 0x3100, 0}});
    EXPECT_EQ(r[1].value, 0xF0);
    EXPECT_EQ(r[2].value, 0x7E);
    EXPECT_EQ(r[3].value, 0xFF);
}

TEST_F(CorvexaTest, DisplayBoardCommandsStatusAndFrames) {
    Boot(15);
    // A command interrupts the display 6809, which answers it as its status.
    Run({{kMonPoke, 0x3600, 0x09}});
    Steps(1);
    EXPECT_EQ(CorvexaDmd_Memory[0x11], 0x09);
    EXPECT_EQ(Peek(0x3700), static_cast<uint8_t>(0x09 << 3));
    // An unread command reads 0x80; a second one replaces it with a line.
    TraceCapture trace;
    Corvexa_WriteByte(0x3600, 0x01);
    EXPECT_EQ(Corvexa_ReadByte(0x3700), 0x80);
    EXPECT_EQ(trace.Text().find("Uh-Oh"), std::string::npos);
    Corvexa_WriteByte(0x3600, 0x02);
    EXPECT_NE(trace.Text().find("Uh-Oh - DMD was busy!"), std::string::npos);
    EXPECT_EQ(CorvexaDmd_Block.Command, 0x02);
    // The display bank and the frame the 6845 selects (start address bit 0 of R12: 0x2400).
    CorvexaDmd_WriteByte(0x3002, 0x25);
    EXPECT_EQ(CorvexaDmd_ReadByte(0x4100), 5);
    std::memset(CorvexaDmd_Memory + 0x2000, 0, 0x800);
    CorvexaDmd_Memory[0x2400] = 0x80;
    CorvexaDmd_Memory[0x2600] = 0x01;
    CorvexaDmd_WriteByte(0x3000, 12);
    CorvexaDmd_WriteByte(0x3001, 0x01);
    CorvexaDmd_Update();
    EXPECT_EQ(EMUIO.DmdShades[0], 0x01);
    EXPECT_EQ(EMUIO.DmdShades[1], 0x01);
    EXPECT_EQ(EMUIO.DmdShades[2], 0x80);
}

struct SoundCase {
    const char* name;
    std::vector<int> bytes;
    int channel, command; // the channel that plays the command afterwards (-1: none)
    int level0;           // channel 0's volume afterwards (-1: not checked)
};

TEST_F(CorvexaTest, SoundSimulators) {
    for (int c = 1; c < 0x300; ++c) sounds.SetRow(c, 0x1000 + c, 0, 5);
    sounds.SetRow(0x020, 0x1020, 0, -1);
    const SoundCase cases[] = {
        {"0xFD 0x12 plays 0x012", {0xFD, 0x12}, 5, 0x012, -1},
        {"0xFE 0x32 plays 0x132", {0xFE, 0x32}, 5, 0x132, -1},
        {"0xFE 0x12 plays nothing", {0xFE, 0x12}, 5, 0, -1},
        {"a byte alone takes the last prefix", {0xFE, 0x32, 0x33}, 5, 0x133, -1},
        {"no prefix yet: all stop", {0x12}, 5, 0, -1},
        {"byte 0 stops all", {0xFD, 0x12, 0xFD, 0x00}, 5, 0, -1},
        {"a prefix in second place", {0xFD, 0xFE, 0x34}, 5, 0x134, -1},
        {"0xFE 0x05: channel 0 at level 31", {0xFE, 0x05}, 5, 0, 31},
        {"0xFE 0x0F: level 32 limited", {0xFE, 0x0F}, 5, 0, 31},
        {"0xFE 0x20 changes nothing", {0xFE, 0x20}, 5, 0, 0},
        {"a row without a channel plays on 7", {0xFD, 0x20}, 7, 0x020, -1},
        {"0xFC is no prefix on the first generation", {0xFC, 0x12}, 5, 0, -1},
    };
    for (const SoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Boot(15);
        Emu_ResetSoundChannels();
        Emu_SoundChannels[0].Volume = 0;
        for (int b : c.bytes) EmuHW.SoundLatchWrite(b);
        EXPECT_EQ(Emu_SoundChannels[c.channel].Command, c.command);
        if (c.level0 >= 0) {
            EXPECT_EQ(Emu_SoundChannels[0].Volume, c.level0);
        }
    }
    // The second generation knows the prefix 0xFC (page 2).
    Restart();
    Boot(16);
    Run({{kMonPoke, 0x3800, 0xFC}, {kMonPoke, 0x3800, 0x21}});
    EXPECT_EQ(Emu_SoundChannels[5].Command, 0x221);
    char name[32];
    CorvexaSnd_FormatSampleName(0x221, name);
    EXPECT_STREQ(name, "SFC21");
    CorvexaSnd_FormatSampleName(0x012, name);
    EXPECT_STREQ(name, "SFD12");
    CorvexaSnd_FormatSampleName(0x345, name);
    EXPECT_STREQ(name, "S0045");
}

TEST_F(CorvexaTest, CabinetInputsAndFlipperCoils) {
    Boot(55);
    Corvexa_SetStartButton(2, 0);
    EXPECT_EQ(Emu_GetSwitch(54), 1);
    Corvexa_SetStartButton(7, 0);
    EXPECT_EQ(Emu_GetSwitch(54), 1);
    Corvexa_SetStartButton(0, 0);
    EXPECT_EQ(Emu_GetSwitch(54), 0);
    // Buttons 5 and 7 share bit 4: releasing one while the other is held keeps it.
    Corvexa_SetButtonSwitch(5, 1);
    Corvexa_SetButtonSwitch(7, 1);
    Corvexa_SetButtonSwitch(5, 0);
    EXPECT_EQ(EMUIO.SystemSwitches[0] & 0x10, 0x10);
    Corvexa_SetButtonSwitch(7, 0);
    EXPECT_EQ(EMUIO.SystemSwitches[0] & 0x10, 0);
    Corvexa_SetButtonSwitch(3, 1);
    EXPECT_EQ(EMUIO.SystemSwitches[0] & 0x04, 0x04);
    // Service buttons: 1 on its changes -> switch 54, 2 -> switch 4, 4..6 -> bits 5..7.
    Corvexa_SetServiceButtons(1, 1, 0, 1, 0, 1, 0);
    EXPECT_EQ(Emu_GetSwitch(54), 1);
    EXPECT_EQ(Emu_GetSwitch(4), 1);
    EXPECT_EQ(EMUIO.SystemSwitches[0] & 0xE0, 0xA0);
    // Flipper buttons from the coils: the table's defaults, then the definition's row.
    int l = 0, r = 0, l2 = 0, r2 = 0;
    EMUIO.Solenoids[3] = 0x20; // coil 30: the left flipper's hold coil
    Corvexa_FlipperButtonsFromCoils(&l, &r, &l2, &r2);
    EXPECT_EQ(l, 1);
    EXPECT_EQ(r, 0);
    // (The row as the table loader writes it.)
    const int32_t row[4][2] = {{1, -1}, {0, 0}, {0, 0}, {30, 0}};
    std::memcpy(Board_FlipperCoils, row, sizeof(row));
    Corvexa_FlipperButtonsFromCoils(&l, &r, &l2, &r2);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r2, 1);
}

TEST_F(CorvexaTest, AuxiliaryDisplayOfTables16And55) {
    Boot(55);
    EXPECT_EQ(EmuHW.DotDisplayWrite, &Corvexa_OnAuxControl);
    // Four bytes through the latch, each taken on a rising bit 7 of the control register: a
    // header naming character k = 2 (bit 1), then three plane bytes.
    const uint8_t bytes[] = {0x02, 0x11, 0x22, 0x33};
    for (uint8_t b : bytes) Run({{kMonPoke, 0x2006, b}, {kMonPoke, 0x200B, 0x00}, {kMonPoke, 0x200B, 0x80}});
    const uint8_t* io = reinterpret_cast<const uint8_t*>(&EMUIO);
    EXPECT_EQ(io[0x1C18 + 8], 0x11);
    EXPECT_EQ(io[0x1C2C + 8], 0x22);
    EXPECT_EQ(io[0x1C40 + 8], 0x33);
    // A byte with bit 7 set draws nothing; a header of character 5 moves to the next column.
    std::memset(CorvexaDmd_Block.AuxRing, 0, sizeof(CorvexaDmd_Block.AuxRing));
    for (uint8_t b : {0x10, 0x01, 0x02, 0x83}) Corvexa_AuxDisplayReceive(b);
    EXPECT_EQ(io[0x1C18 + 20], 0x00);
    EXPECT_EQ(CorvexaDmd_Block.AuxColumn, 0);
    std::memset(CorvexaDmd_Block.AuxRing, 0, sizeof(CorvexaDmd_Block.AuxRing));
    for (uint8_t b : {0x10, 0x01, 0x02, 0x03}) Corvexa_AuxDisplayReceive(b);
    EXPECT_EQ(io[0x1C18 + 20], 0x01);
    EXPECT_EQ(io[0x1C40 + 20], 0x03);
    EXPECT_EQ(CorvexaDmd_Block.AuxColumn, 1);
}

TEST_F(CorvexaTest, StateSaveAndLoadInBothByteOrders) {
    Boot(16);
    Run({{kMonPoke, 0x3600, 0x04}, {kMonPoke, 0x2008, 0x81}, {kMonPoke, 0x3800, 0xFD}});
    Steps(2);
    const std::vector<uint8_t> native = SaveBoard();
    ASSERT_EQ(native.size(), 1u + 4 + 2 * 65536 + 2 * 124 + 12 + 13 + 20 + 4);
    std::vector<uint8_t> other = native;
    Reverse(other, 1, 4);
    uint8_t cpu[M6809_STATE_SIZE];
    M6809_SaveState(&Corvexa_Cpu, cpu, true);
    std::copy(cpu, cpu + M6809_STATE_SIZE, other.begin() + 5 + 65536);
    M6809_SaveState(&CorvexaDmd_Cpu, cpu, true);
    std::copy(cpu, cpu + M6809_STATE_SIZE, other.begin() + 5 + 2 * 65536 + 124);
    const size_t block = 5 + 2 * 65536 + 2 * 124;
    Reverse(other, block + 4, 2);
    Steps(1);
    ASSERT_EQ(LoadBoard(other, true), 1);
    EXPECT_EQ(SaveBoard(), native);
    Steps(1);
    ASSERT_EQ(LoadBoard(native, false), 1);
    EXPECT_EQ(SaveBoard(), native);
    std::vector<uint8_t> bad(native.begin(), native.end() - 1);
    EXPECT_EQ(LoadBoard(bad, false), 0);
    bad = native;
    bad[block] = 40; // a tick counter beyond its 32 ticks
    EXPECT_EQ(LoadBoard(bad, false), 0);
    EXPECT_EQ(SaveBoard(), native);
}

TEST_F(CorvexaTest, BadRomImagesAreRefused) {
    TraceCapture trace;
    EXPECT_EQ(SetUpMachine(Corvexa_TableSetup, 15,
                           [] {
                               ASSERT_TRUE(TestBoard_PlaceRoms(TestBoard::Corvexa, 0));
                               Corvexa_MainRom.Size = CORVEXA_MAIN_ROM_SIZE / 2;
                           }),
              0);
    EXPECT_NE(trace.Text().find("Corvexa main ROM image refused"), std::string::npos) << trace.Text();
    EXPECT_EQ(Corvexa_TableSetup(14), 0);
}

// ---- Adapters ----

TEST_F(CorvexaTest, AdaptersReadAndWriteScores) {
    Boot(62); // Quillmere: stride 4, N 0x14CE, S 0x1490, champion copy 0x1E1F
    EXPECT_EQ(Emu_GetSwitch(15), 1);
    const uint8_t p2[5] = {0x00, 0x00, 0x12, 0x34, 0x50};
    std::memcpy(Corvexa_Memory + 0x14EC + 5, p2, 5);
    Corvexa_Memory[0x1E7] = 2;
    Corvexa_Memory[0x1E8] = 3;
    std::memcpy(Corvexa_Memory + 0x14CE + 4 * 2, "BOB", 3);
    const uint8_t hs2[5] = {0x00, 0x01, 0x00, 0x00, 0x00};
    std::memcpy(Corvexa_Memory + 0x1490 + 5 * 2, hs2, 5);
    EmuHW.ReadGameStatus();
    EXPECT_EQ(EMUIO.PlayerScores[1].Value(), 123450u);
    EXPECT_EQ(EMUIO.CurrentPlayer, 2);
    EXPECT_EQ(EMUIO.PlayerBall[1], 3);
    EXPECT_STREQ(EMUIO.HighScoreInitials[1], "BOB");
    EXPECT_EQ(EMUIO.HighScores[1].Value(), 1000000u);

    // Quillmere's write-back: entry 5 holds high score 4 minus 1; the champion copied.
    EMUIO.ChampionScore.Set(9000000);
    EMUIO.HighScores[0].Set(5000000);
    EMUIO.HighScores[3].Set(2000000);
    EmuHW.WriteGameStatus();
    EXPECT_EQ(Corvexa_ReadBcdScore(0x14A9), 1999999u);
    EXPECT_EQ(Corvexa_ReadBcdScore(0x1E1F), 9000000u);
    // An empty grand champion is refused with the line.
    TraceCapture trace;
    EMUIO.ChampionScore.Set(0);
    Corvexa_Memory[0x1490 + 4] = 0x77;
    EmuHW.WriteGameStatus();
    EXPECT_EQ(Corvexa_Memory[0x1490 + 4], 0x77);
    EXPECT_NE(trace.Text().find("Invalid hi-score data"), std::string::npos);
    EmuHW.SetAdjustment(5);
    EXPECT_EQ(Corvexa_Memory[0x14E6], 5);

    // Gilmorrow fills five entries below high score 4; Hollistrand writes without the check.
    Restart();
    Boot(15);
    EMUIO.ChampionScore.Set(9000000);
    EMUIO.HighScores[0].Set(5000000);
    EMUIO.HighScores[3].Set(3000000);
    EmuHW.WriteGameStatus();
    for (uint16_t at : {0x14A9, 0x14AE, 0x14B3, 0x14B8, 0x14BD})
        EXPECT_EQ(Corvexa_ReadBcdScore(at), 2999999u) << at;
    Restart();
    Boot(16);
    EMUIO.HighScores[0].Set(1230);
    EmuHW.WriteGameStatus();
    EXPECT_EQ(Corvexa_ReadBcdScore(0x15DC + 5), 1230u);
}

} // namespace corvexa_test

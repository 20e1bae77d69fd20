#include "boards/WpcFixture.h"

namespace rom = wpc_test_rom;

namespace {

struct Generation {
    int tableId;
    const char* what;
};

// One table of each board generation: alphanumeric, dot matrix with the older sound board (with
// and without the flipper board) and dot matrix with the newer sound board.
const Generation kGenerations[] = {
    {14, "alphanumeric, variant 1"},
    {45, "dot matrix, variant 2"},
    {20, "dot matrix, flipper board, variant 3"},
    {32, "newer sound board, variant 4"},
    {18, "variant 5"},
    {11, "variant 6"},
};

} // namespace

class WpcBoardTest : public WpcTest {};

TEST_F(WpcBoardTest, OurRomRunsOnEveryGeneration) {
    for (const Generation& g : kGenerations) {
        SCOPED_TRACE(g.what);
        StartTable(g.tableId);
        const int variant = EmuHW.BoardVariant;
        Emu_SetSwitch(23, 1); // column 2, row 3
        Steps(2);
        const uint16_t irqs = Ram16(rom::kIrqCount);
        const uint16_t firqs = Ram16(rom::kFirqCount);
        Steps(1);
        EXPECT_EQ(Ram16(rom::kIrqCount) - irqs, 16);
        EXPECT_EQ(Ram16(rom::kFirqCount) - firqs, variant >= 2 ? 1 : 0); // the display interrupt
        EXPECT_GT(Ram16(rom::kLoopCount), 0);

        // Solenoids and lamps of the last frame, through EMUIO.
        EXPECT_EQ(EMUIO.Solenoids[0], 0x81);
        EXPECT_EQ(EMUIO.Solenoids[1], 0x42);
        EXPECT_EQ(EMUIO.Solenoids[2], 0x24);
        EXPECT_EQ(EMUIO.Solenoids[3] & 0x0F, 0x08);
        EXPECT_EQ(EMUIO.Solenoids[4] & 0xF0, 0x10);
        EXPECT_EQ(EMUIO.Lamps[0], 0x3C);
        EXPECT_EQ(EMUIO.Lamps[1], 0x00);
        EXPECT_EQ(EMUIO.Lamps[2], 0x3C);
        EXPECT_TRUE(Emu_GetLamp(13)); // column 1, row 3
        EXPECT_FALSE(Emu_GetLamp(23));

        // The switch matrix as the ROM scanned it: switch 23 and switch 24 (closed by reset).
        EXPECT_EQ(WpcAddressSpace[rom::kSwitchRows + 1] & 0x0C, 0x0C);

        // The banked ROM: bank 2 read and its code run.
        EXPECT_EQ(WpcAddressSpace[rom::kBankFirst], 2);
        EXPECT_EQ(WpcAddressSpace[rom::kBankLast], 0xFD);
        EXPECT_EQ(WpcAddressSpace[rom::kBankCode], 2);
        EXPECT_EQ(WpcAddressSpace[rom::kHour], 14);
        EXPECT_EQ(WpcAddressSpace[rom::kMinute], 37);

        if (variant <= 1) {
            // Position 3 of the alphanumeric display.
            EXPECT_EQ(EMUIO.AlphaSegments[3][0], 0x2211);
            EXPECT_EQ(EMUIO.AlphaSegments[3][1], 0x4433);
            EXPECT_EQ(EMUIO.DmdShades[0], 0);
        } else {
            // Page 5 shown for three frames: its bytes are all three shade planes.
            for (int i = 0; i < 16; ++i)
                for (int k = 0; k < 3; ++k) ASSERT_EQ(EMUIO.DmdShades[3 * i + k], 0xA5) << i << " " << k;
            EXPECT_EQ(EMUIO.DmdShades[3 * 16], 0);
            // The extension solenoids 42-49 take 0x3FEC's value once per change: not this frame.
            EXPECT_EQ(EMUIO.Solenoids[5], 0);
        }

        Emu_SetSwitch(23, 0);
        Steps(1);
        EXPECT_EQ(WpcAddressSpace[rom::kSwitchRows + 1] & 0x0C, 0x08);
    }
}

TEST_F(WpcBoardTest, RomBanksFollowTheRomSize) {
    struct BankCase {
        int tableId;
        uint8_t written;
        int bank; // the bank that 0x4000 then shows
    };
    const BankCase cases[] = {
        {14, 5, 5},   {14, 8, 0},  {14, 13, 5}, // 128 KiB: mask 7
        {4, 13, 13},  {4, 16, 0},               // 256 KiB: mask 15
        {11, 29, 29}, {11, 33, 1},              // 512 KiB: mask 31
        {19, 61, 61}, {19, 64, 0}, {19, 65, 1}, // 1 MiB: mask 63
    };
    for (const BankCase& k : cases) {
        SCOPED_TRACE(std::to_string(k.tableId) + " bank " + std::to_string(k.written));
        StartTable(k.tableId);
        EXPECT_EQ(Wpc_Board.Words[WPC_WORD_BANK_MASK], EmuHW.MainRomSize / 0x4000 - 1);
        Wpc_WriteByte(0x3FFC, k.written);
        EXPECT_EQ(Wpc_ReadByte(0x4000), k.bank);
        EXPECT_EQ(Wpc_ReadByte(0x7FFF), static_cast<uint8_t>(~k.bank));
        // ROM is not written.
        Wpc_WriteByte(0x4000, 0x77);
        Wpc_WriteByte(0x9000, 0x77);
        EXPECT_EQ(Wpc_ReadByte(0x4000), k.bank);
        EXPECT_EQ(Wpc_ReadByte(0x9000), rom[rom.size() - 0x8000 + 0x1000]);
    }
}

TEST_F(WpcBoardTest, RegistersOfTheBoard) {
    StartTable(11); // variant 6
    // The extension solenoids 42-49 take each change of 0x3FEC once.
    Wpc_WriteByte(0x3FEC, 0x01);
    EXPECT_EQ(EMUIO.Solenoids[5], 0x02);
    std::memset(EMUIO.Solenoids, 0, sizeof(EMUIO.Solenoids));
    Wpc_WriteByte(0x3FEC, 0x01);
    EXPECT_EQ(EMUIO.Solenoids[5], 0x00);
    Wpc_WriteByte(0x3FEC, 0x80);
    EXPECT_EQ(EMUIO.Solenoids[6], 0x01);
    // 0x3FEE on variant 6: solenoids 29-36.
    Wpc_WriteByte(0x3FEE, 0x21);
    EXPECT_EQ(EMUIO.Solenoids[3], 0x10);
    EXPECT_EQ(EMUIO.Solenoids[4], 0x02);

    // The zero-cross flag shows once in 0x3FFF.
    Wpc_Board.Words[WPC_WORD_ZERO_CROSS] = 1;
    EXPECT_EQ(Wpc_ReadByte(0x3FFF) & 0x80, 0x80);
    EXPECT_EQ(Wpc_ReadByte(0x3FFF) & 0x80, 0x00);
    // Watchdog writes with bit 7 raise the five counters.
    Wpc_WriteByte(0x3FFF, 0x80);
    Wpc_WriteByte(0x3FFF, 0x00);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Wpc_Board.Words[WPC_WORD_WATCHDOG + i], 1u);

    // Lamp matrix: column and row latch into each other.
    std::memset(EMUIO.Lamps, 0, sizeof(EMUIO.Lamps));
    Wpc_WriteByte(0x3FE4, 0x00);
    Wpc_WriteByte(0x3FE5, 0x81);
    Wpc_WriteByte(0x3FE4, 0x0F);
    EXPECT_EQ(EMUIO.Lamps[0], 0x0F);
    EXPECT_EQ(EMUIO.Lamps[7], 0x0F);
    EXPECT_EQ(EMUIO.Lamps[3], 0x00);

    // Display windows and pages.
    Wpc_WriteByte(0x3FB9, 0x13); // window 0x3000 shows page 3
    Wpc_WriteByte(0x3000, 0x5A);
    EXPECT_EQ(Wpc_Board.DisplayRam[3 * 512], 0x5A);
    Wpc_WriteByte(0x3FBC, 3); // window 0x3A00 as well
    EXPECT_EQ(Wpc_ReadByte(0x3A00), 0x5A);

    // Reads that answer the fixed helpers and nothing else.
    EXPECT_EQ(Wpc_ReadByte(0x3FBD), 0);
    EXPECT_EQ(Wpc_ReadByte(0x3FE7), 0);
    Wpc_WriteByte(0x3FF6, 5);
    EXPECT_EQ(Wpc_ReadByte(0x3FF6), 0x20);
    Wpc_WriteByte(0x3FFD, 0xB4);
    Wpc_WriteByte(0x3FFE, 0x21);
    EXPECT_EQ(Wpc_Board.ProtectLimit, (8 + 0x20 + 0x10) * 256);

    TraceCapture trace;
    EXPECT_EQ(Wpc_Get_Cpu_PC(1), 0);
    EXPECT_NE(trace.Text().find("Illegal cpunumber: 1 for Get_Cpu_PC()"), std::string::npos);
    EXPECT_EQ(Emu_GetCpuPC(0), Wpc_Cpu.PC());
}

TEST_F(WpcBoardTest, GeneralIlluminationDimsForOneHalfWave) {
    StartTable(20); // revision 3: five strings from the low bits
    Wpc_UpdateGi();
    Wpc_UpdateGi();
    // Three ticks into the half wave, strings 0 and 2 switch on.
    for (int i = 0; i < 4; ++i) Wpc_Tick();
    Wpc_WriteByte(0x3FE6, 0x05);
    Wpc_UpdateGi();
    EXPECT_EQ(EMUIO.GI[0], 7 - 3);
    EXPECT_EQ(EMUIO.GI[1], 0);
    EXPECT_EQ(EMUIO.GI[2], 7 - 3);
    Wpc_UpdateGi();
    EXPECT_EQ(EMUIO.GI[0], 8);
    EXPECT_EQ(EMUIO.GI[2], 8);
    // The same value again changes nothing.
    Wpc_Tick();
    Wpc_WriteByte(0x3FE6, 0x05);
    Wpc_UpdateGi();
    EXPECT_EQ(EMUIO.GI[0], 8);

    // Revision 6 boards drive strings 3 and 4 always and start them at full brightness.
    StartTable(11);
    EXPECT_EQ(EMUIO.GI[3], 8);
    Wpc_WriteByte(0x3FE6, 0x00);
    Wpc_UpdateGi();
    Wpc_UpdateGi();
    EXPECT_EQ(EMUIO.GI[3], 8);
    EXPECT_EQ(EMUIO.GI[0], 0);
}

TEST_F(WpcBoardTest, StatusTexts) {
    StartTable(14); // alphanumeric: always from 0x0385
    std::memcpy(WpcAddressSpace + 0x0385, "ALPHA TEXT", 10);
    std::memcpy(WpcAddressSpace + 0x0380, "WRONG", 5);
    char text[8];
    EmuHW.GetStatusText(text, sizeof(text));
    EXPECT_STREQ(text, "ALPHA T");
    StartTable(42); // its own address
    std::memcpy(WpcAddressSpace + 0x035C, "DOTS", 5);
    EmuHW.GetStatusText(text, sizeof(text));
    EXPECT_STREQ(text, "DOTS");
    EmuHW.StatusTextAddress = 0;
    std::strcpy(text, "keep");
    EmuHW.GetStatusText(text, sizeof(text));
    EXPECT_STREQ(text, "keep");
}

TEST_F(WpcBoardTest, InputsReachTheSwitches) {
    StartTable(45); // variant 2: flipper buttons in the matrix
    EmuHW.PressStart(1, 0);
    EXPECT_EQ(Emu_GetSwitch(13), 1);
    EmuHW.PressStart(3, 0); // no such state: unchanged
    EXPECT_EQ(Emu_GetSwitch(13), 1);
    EmuHW.PressStart(0, 0);
    EXPECT_EQ(Emu_GetSwitch(13), 0);
    EmuHW.SetButtonSwitch(1, 1);
    EmuHW.SetButtonSwitch(3, 1);
    EXPECT_EQ(Emu_GetSwitch(12), 1);
    EXPECT_EQ(Emu_GetSwitch(11), 1);
    EmuHW.SetButtonSwitch(3, 2);
    EXPECT_EQ(Emu_GetSwitch(11), 0);
    EmuHW.SetCoinDoorOpen(0);
    EXPECT_EQ(Emu_GetSwitch(22), 1);
    EmuHW.SetCoinDoorOpen(1);
    EXPECT_EQ(Emu_GetSwitch(22), 0);

    // Flipper buttons count only while the ROM enables the flippers (bit 7 of 0x3FE6).
    int b[4] = {1, 1, 1, 1};
    EmuHW.FilterFlipperButtons(&b[0], &b[1], &b[2], &b[3]);
    EXPECT_EQ(b[0] + b[1] + b[2] + b[3], 0);
    Wpc_WriteByte(0x3FE6, 0x80);
    int c[4] = {1, 0, 1, 0};
    EmuHW.FilterFlipperButtons(&c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0] + c[2], 2);

    // Service buttons: the first acts on its changes, the seventh toggles the coin door when
    // released, the others hold bits of the coin-door switch byte.
    EmuHW.SetServiceButtons(1, 1, 0, 1, 0, 1, 1);
    EXPECT_EQ(Emu_GetSwitch(13), 1);
    EXPECT_EQ(EMUIO.SystemSwitches[0], 0x01 | 0x20 | 0x80);
    EmuHW.PressStart(0, 0);
    EmuHW.SetServiceButtons(1, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Emu_GetSwitch(13), 0); // still held: not pressed again
    EXPECT_EQ(Emu_GetSwitch(22), 1); // the seventh was released
    EXPECT_EQ(EMUIO.SystemSwitches[0], 0);
    EmuHW.SetServiceButtons(0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Emu_GetSwitch(22), 1);

    // The flipper board (variants 3 and up): cabinet buttons are bits of system byte 1, read
    // inverted at 0x3FD4; the flippers follow the coils.
    StartTable(20);
    for (auto [button, bit] : {std::pair{1, 3}, std::pair{3, 1}, std::pair{5, 7}, std::pair{8, 4}}) {
        EmuHW.SetButtonSwitch(button, 1);
        EXPECT_EQ(EMUIO.SystemSwitches[1], 1 << bit) << button;
        EXPECT_EQ(Wpc_ReadByte(0x3FD4), static_cast<uint8_t>(~(1 << bit)));
        EmuHW.SetButtonSwitch(button, 0);
    }
    Board_FlipperCoils[0][1] = 2;
    Board_FlipperCoils[1][0] = 0;
    EMUIO.Solenoids[0] = 0x02;
    int d[4] = {0, 1, 1, 1};
    EmuHW.FilterFlipperButtons(&d[0], &d[1], &d[2], &d[3]);
    EXPECT_EQ(d[0], 1);
    EXPECT_EQ(d[1] + d[2] + d[3], 0);
    // 0x3FD4 writes drive solenoids 29-36, active low, on variants 3 to 5.
    std::memset(EMUIO.Solenoids, 0, sizeof(EMUIO.Solenoids));
    Wpc_WriteByte(0x3FD4, 0xFE);
    EXPECT_EQ(EMUIO.Solenoids[3], 0x10);
    EXPECT_EQ(EMUIO.Solenoids[4], 0x00);
}

TEST_F(WpcBoardTest, ARomOfUndefinedOpcodesStillEndsItsSteps) {
    LoadRom(11);
    // Page-2 prefixes without a defined opcode behind them take no cycles.
    std::memset(rom.data() + rom.size() - 0x8000, 0x10, 0x7FF0);
    EmuSetup_TableId = 11;
    ASSERT_EQ(emu_table_setup(), 1);
    Steps(2);
    EXPECT_EQ(Wpc_Board.Words[WPC_WORD_TICK_COUNTER], 0u); // two whole steps of 16 ticks
}

// Our ROM reads the clock registers in every pass of its main loop, a hundred times a step: the
// board takes the wall clock once, again after an emulated second, and again at the first read
// after the ROM sets the clock.
TEST_F(WpcBoardTest, TheClockIsTakenOncePerSecondAndAfterASet) {
    static int calls;
    calls = 0;
    EmuPlatformHooks hooks = {};
    hooks.localTime = [](std::tm* out) {
        ++calls;
        return FixedTime(out);
    };
    hooks.frameTimeMs = [] { return 16; };
    Emu_SetPlatformHooks(&hooks);
    StartTable(11);
    calls = 0;
    Steps(30); // 480 ms
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(WpcAddressSpace[0x2124], 14); // the hour the ROM read
    EXPECT_EQ(WpcAddressSpace[0x2125], 37);
    Steps(40); // past the second
    EXPECT_EQ(calls, 2);
    gHour = 15;
    Wpc_WriteByte(0x3FFA, 15); // the ROM sets its clock
    Steps(1);
    gHour = 14;
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(WpcAddressSpace[0x2124], 15);
}

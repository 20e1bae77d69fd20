// The Gottlieb System 80 board on our own 6502 program (tests/fixtures/roms/gsys80.s), its table
// set-up and its ROM adapters.
#include "MachineFixture.h"

#include "boards/FamilySetups.h"
#include "boards/GSys80.h"
#include "boards/GSys80Adapters.h"

#include "emu/chips/M6532.h"
#include "emu/core/EmuSwitches.h"

#include <cstring>

namespace gsys80_test {

// RAM of the test program.
constexpr uint16_t kCmdCount = 0x80, kIrqs = 0x82, kTimerIrqs = 0x84, kPa7Irqs = 0x85;
constexpr uint16_t kCmdBuf = 0x0140;
constexpr uint16_t kRiot0 = 0x0200, kRiot1 = 0x0280, kRiot2 = 0x0300;

using Command = MonitorCommand;
constexpr uint8_t kPoke = kMonPoke, kPeek = kMonPeek, kChar = kMonChar;

class GSys80Test : public MachineTest {
protected:
    void ResetBoard() override {
        GSys80_RomPieces = GSys80RomPieces{};
        GSys80_DipReader = nullptr;
        GSys80_SoundHandler = nullptr;
        GSys80_FlipperSwitches[0] = GSys80_FlipperSwitches[1] = 0;
    }

    // The table's pieces cut from the program's image as its ROM set lays them out.
    static void PlacePieces() { ASSERT_TRUE(TestBoard_PlaceRoms(TestBoard::GSys80, 0)); }

    void Boot(int tableId) {
        ASSERT_EQ(SetUpMachine(GSys80_TableSetup, tableId, [] { PlacePieces(); }), 1) << tableId;
        Steps(1); // the program sets itself up
    }

    std::vector<Command> Run(std::vector<Command> commands) {
        return RunMonitor(GSys80_Memory, kCmdCount, kCmdBuf, std::move(commands));
    }
    uint8_t Peek(uint16_t address) { return Run({{kPeek, address, 0}})[0].value; }
};

TEST_F(GSys80Test, OurProgramBootsOnEveryVariantAndItsTimerInterruptsEvery512Cycles) {
    struct Case {
        int table, variant, scoreBytes;
    };
    const Case cases[] = {{39, 4, 3}, {37, 5, 3}, {38, 10, 3}, {33, 14, 8}, {94, 16, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        Restart();
        Boot(c.table);
        EXPECT_EQ(EmuHW.BoardVariant, c.variant);
        EXPECT_EQ(EmuHW.ScoreBytes, c.scoreBytes);
        EXPECT_EQ(EmuHW.MakerId, 4);
        const uint8_t timerIrqs = GSys80_Memory[kTimerIrqs];
        Steps(1);
        // A step is 14,933 cycles; the timer runs out 512 cycles after the handler restarts it.
        const int perStep = static_cast<uint8_t>(GSys80_Memory[kTimerIrqs] - timerIrqs);
        EXPECT_GE(perStep, 24);
        EXPECT_LE(perStep, 29);
        EXPECT_EQ(GSys80_Memory[kIrqs], GSys80_Memory[kTimerIrqs]);
        // Two steps end at the second deadline of the end-of-step event, within one instruction.
        EXPECT_GE(GSys80_Block.Clock, 2u * GSYS80_STEP_CYCLES);
        EXPECT_LT(GSys80_Block.Clock, 2u * GSYS80_STEP_CYCLES + 8);
        EXPECT_EQ(table.steps, 2);
        // The program answers through its monitor.
        EXPECT_EQ(Peek(0x3FFD), GSys80_Memory[0x3FFD]);
    }
}

TEST_F(GSys80Test, RiotTimerPeriods) {
    struct Case {
        int count, prescale;
        uint32_t cycles;
    };
    const Case cases[] = {{8, 64, 512},  {255, 1024, 298666}, {1, 1, 1},
                          {100, 8, 800}, {0, 1024, 1},        {0, 1, 1}};
    for (const Case& c : cases) EXPECT_EQ(GSys80_RiotTimerPeriod(c.count, c.prescale), c.cycles) << c.count;
}

TEST_F(GSys80Test, AddressDecoding) {
    Boot(39);
    // 0x0480 is no RIOT (0x0480 & 0x380 = 0x080); 0x0600 is RIOT 0 (0x200).
    const uint8_t strobe = GSys80_Block.SwitchStrobe;
    Run({{kPoke, 0x0482, 0x40}});
    EXPECT_EQ(GSys80_Block.SwitchStrobe, strobe);
    Run({{kPoke, 0x0602, 0x40}});
    EXPECT_EQ(GSys80_Block.SwitchStrobe, 0x40);
    // The reset vector at 0xFFFC is the image's 0x3FFC; the CMOS repeats in 0x1800-0x1FFF.
    EXPECT_EQ(GSys80_ReadByte(0xFFFC), GSys80_Memory[0x3FFC]);
    Run({{kPoke, 0x1F42, 0x5A}});
    EXPECT_EQ(GSys80_Memory[GSYS80_CMOS + 0x42], 0x5A);
    EXPECT_EQ(Peek(0x5842), 0x5A);
    // ROM writes are refused with their message.
    StdoutCapture out;
    const uint8_t rom = GSys80_Memory[0x2000];
    Run({{kPoke, 0x6000, 0x00}});
    EXPECT_EQ(GSys80_Memory[0x2000], rom);
    EXPECT_NE(out.Text().find("Writing to ROM SPACE @ 2000 = 0"), std::string::npos) << out.Text();
}

TEST_F(GSys80Test, Variant16ReadsThe9000AreaUnreduced) {
    Boot(94);
    EXPECT_EQ(Peek(0x9000), 'H');
    EXPECT_EQ(Peek(0x1000), 'L');
    Restart();
    Boot(33);
    EXPECT_EQ(Peek(0x9000), 'L'); // 0x9000 & 0x3FFF = 0x1000
}

TEST_F(GSys80Test, SolenoidsAndSoundCommandsFromTheSolenoidPort) {
    sounds.SetRow(3, 0x1000, 0, 4);
    sounds.SetRow(19, 0x1001, 0, 5, 0, 0, 18); // a duplicate of 18
    sounds.SetRow(18, 0x1002, 0, 6);
    Boot(37); // no sound handler
    struct Case {
        uint8_t v; // the complement of the port byte
        uint8_t solenoids0, solenoids1;
    };
    const Case cases[] = {
        {0x21, 0x02, 0}, // bit 5: solenoid 1 + (v & 3)
        {0x44, 0x20, 0}, // bit 6: solenoid 5 + ((v >> 2) & 3)
        {0x6C, 0x80, 0}, // bits 6 and 5: bit 6 wins
        {0x80, 0x00, 1}, // solenoid 9
        {0x00, 0x00, 0},
    };
    for (const Case& c : cases) {
        Run({{kPoke, kRiot2, static_cast<uint8_t>(~c.v)}});
        EXPECT_EQ(EMUIO.Solenoids[0], c.solenoids0) << std::hex << int(c.v);
        EXPECT_EQ(EMUIO.Solenoids[1], c.solenoids1) << std::hex << int(c.v);
    }
    // The sound strobe (bit 4) plays the low nibble; a lit lamp (byte 1 bit 1 below variant 13)
    // adds 16; a duplicate plays its root on the root's channel.
    Run({{kPoke, kRiot2, static_cast<uint8_t>(~0x13)}});
    EXPECT_EQ(GSys80_Block.LastSoundCommand, 3);
    EXPECT_EQ(Emu_SoundChannels[4].Command, 3);
    EMUIO.Lamps[1] = 0x02;
    Run({{kPoke, kRiot2, static_cast<uint8_t>(~0x13)}});
    EXPECT_EQ(GSys80_Block.LastSoundCommand, 19);
    EXPECT_EQ(Emu_SoundChannels[6].Command, 18);
    // A sound handler that answers non-zero plays the command itself.
    static int handled = -1;
    GSys80_SoundHandler = [](int command) {
        handled = command;
        return 1;
    };
    EMUIO.Lamps[1] = 0;
    Emu_ResetSoundChannels();
    Run({{kPoke, kRiot2, static_cast<uint8_t>(~0x13)}});
    EXPECT_EQ(handled, 3);
    EXPECT_EQ(Emu_SoundChannels[4].Command, 0);
}

TEST_F(GSys80Test, LampsSwitchesAndDipSwitches) {
    Boot(37); // DIP banks 0x00, 0x00, 0x00, 0x47
    // Lamp strobe s replaces nibble s - 1 of the lamp matrix.
    Run({{kPoke, kRiot2 + 2, 0x35}, {kPoke, kRiot2 + 2, 0x4A}});
    EXPECT_EQ(EMUIO.Lamps[1], 0xA5);
    // The switch return of the strobed column; 0 without a strobe.
    EMUIO.Switches[2] = 0xC3;
    EXPECT_EQ(Run({{kPoke, kRiot0 + 2, 0x04}, {kPeek, kRiot0, 0}})[1].value, 0xC3);
    EXPECT_EQ(Run({{kPoke, kRiot0 + 2, 0x00}, {kPeek, kRiot0, 0}})[1].value, 0x00);
    // With the DIP select (RIOT 1 port B bit 7) the lamp strobe picks the bank, bits reversed.
    const std::vector<Command> dip = Run({{kPoke, kRiot1 + 2, 0x80},
                                          {kPoke, kRiot2 + 2, 0x30},
                                          {kPeek, kRiot0, 0},
                                          {kPoke, kRiot2 + 2, 0x40},
                                          {kPeek, kRiot0, 0},
                                          {kPoke, kRiot1 + 2, 0x00}});
    EXPECT_EQ(dip[2].value, 0xE2); // bank 4: 0x47 reversed
    EXPECT_EQ(dip[4].value, 0x00); // strobe 4: no bank
    EXPECT_EQ(GSys80_DipBanks[3], 0x47);
}

TEST_F(GSys80Test, NumericDisplays) {
    Boot(39); // variant 4: six-digit displays
    // Digit 2 at position 0 of all three latch groups (H latches off: port B bits 4-6 set).
    // The frame is built at the end of the step that ran the commands.
    Run({{kPoke, kRiot1 + 2, 0x72}, {kPoke, kRiot1, 0x00}, {kPoke, kRiot1, 0x70}});
    EXPECT_EQ(EMUIO.AlphaSegments[5][0], 0x005B);
    EXPECT_EQ(EMUIO.AlphaSegments[5][1], 0x005B);
    EXPECT_EQ(EMUIO.AlphaSegments[13][2], 0x005B);
    // The latches were taken: the next frame is empty there.
    Steps(1);
    EXPECT_EQ(EMUIO.AlphaSegments[5][0], 0);

    // Variant 5: digit 1 at position 2 (the H latches, a comma position) and position 12.
    Restart();
    Boot(37);
    Run({{kPoke, kRiot1 + 2, 0x61},
         {kPoke, kRiot1, 0x02},
         {kPoke, kRiot1, 0x12},
         {kPoke, kRiot1, 0x0C},
         {kPoke, kRiot1, 0x1C}});
    EXPECT_EQ(EMUIO.AlphaSegments[3][0], 0xA200); // H1 0x22 with the comma
    EXPECT_EQ(EMUIO.AlphaSegments[14][0], 0x2200);
}

TEST_F(GSys80Test, System80BCharacters) {
    Boot(33);
    // Code 1 restarts the row; the next character is dropped, the one after lands in column 0.
    Run({{kChar, 1, 0x01},
         {kChar, 1, 'X'},
         {kChar, 1, 'H'},
         {kChar, 1, 'I'},
         {kChar, 2, 0x01},
         {kChar, 2, 'X'},
         {kChar, 2, 0x80 | 'A'}});
    // The frame is built on every second step.
    Steps(1);
    if (GSys80_Block.FrameToggle == 0) Steps(1);
    EXPECT_EQ(EMUIO.AlphaSegments[0][0], 0x0876);
    EXPECT_EQ(EMUIO.AlphaSegments[1][0], 0x2209);
    EXPECT_EQ(EMUIO.AlphaSegments[0][1], 0x0877 | 0x8080);
    EXPECT_EQ(EMUIO.AlphaSegments[2][0], 0);
}

TEST_F(GSys80Test, SelfTestLineInterruptsThroughPa7) {
    Boot(39);
    Run({{kPoke, kRiot1 + 6, 0}}); // PA7 interrupt on, negative edge (the line is inverted)
    const uint8_t before = GSys80_Memory[kPa7Irqs];
    EMUIO.SystemSwitches[0] |= 1;
    Steps(2);
    EXPECT_EQ(static_cast<uint8_t>(GSys80_Memory[kPa7Irqs] - before), 1);
    EXPECT_EQ(GSys80_Block.SelfTestLevel, 1);
    // Variant 16 reads the level itself: a rising edge.
    Restart();
    Boot(94);
    Run({{kPoke, kRiot1 + 7, 0}});
    EMUIO.SystemSwitches[0] |= 1;
    Steps(2);
    EXPECT_EQ(GSys80_Memory[kPa7Irqs], 1);
}

TEST_F(GSys80Test, CabinetInputs) {
    Boot(33);
    GSys80_SetStartButton(2, 100);
    EXPECT_EQ(Emu_GetSwitch(47), 1);
    EXPECT_EQ(EMUIO.SwitchOpenTimer[8 * 4 + 7], 100);
    GSys80_SetStartButton(0, 0);
    EXPECT_EQ(Emu_GetSwitch(47), 0);

    // The flipper buttons of 80B: switches 6 and 16, closed for 50 ms.
    GSys80_FlipperInput(1, 1);
    EXPECT_EQ(Emu_GetSwitch(6), 1);
    EXPECT_EQ(Emu_GetSwitch(16), 1);
    EXPECT_EQ(EMUIO.SwitchOpenTimer[6], 50);
    GSys80_SetButtonSwitch(3, 0);
    EXPECT_EQ(Emu_GetSwitch(16), 0);

    // Service buttons of 80B: 1 -> 47, 2 -> 17 while held, 3 -> 6, 4 -> 7, 5 -> self-test, 6 -> 16.
    GSys80_SetServiceButtons(0, 1, 0, 1, 1, 1, 0);
    EXPECT_EQ(Emu_GetSwitch(17), 1);
    EXPECT_EQ(Emu_GetSwitch(7), 1);
    EXPECT_EQ(EMUIO.SystemSwitches[0] & 1, 1);
    EXPECT_EQ(Emu_GetSwitch(16), 1);
    GSys80_SetServiceButtons(0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Emu_GetSwitch(17), 0);
    EXPECT_EQ(Emu_GetSwitch(7), 0);
    EXPECT_EQ(EMUIO.SystemSwitches[0] & 1, 0);

    // The flipper filter: lamp 0 on lets the buttons pass; the fourth call without it clears them.
    int l = 1, r = 1, a = 1, b = 1;
    EMUIO.Lamps[0] = 0;
    for (int i = 0; i < 3; ++i) GSys80_FilterFlipperButtons(&l, &r, &a, &b);
    EXPECT_EQ(l + r + a + b, 4);
    GSys80_FilterFlipperButtons(&l, &r, &a, &b);
    EXPECT_EQ(l + r + a + b, 0);
    l = r = 1;
    EMUIO.Lamps[0] = 1;
    GSys80_FilterFlipperButtons(&l, &r, &a, &b);
    EXPECT_EQ(l + r, 2);
}

TEST_F(GSys80Test, StateSaveAndLoadGiveTheSameMachineInBothByteOrders) {
    Boot(94);
    Run({{kChar, 1, 'A'}, {kPoke, 0x1810, 0x77}});
    Steps(3);
    const std::vector<uint8_t> native = SaveBoard();
    ASSERT_EQ(native.size(), 65536u + 32 + 96 + 552);

    // The same section as a writer of the other byte order makes it.
    std::vector<uint8_t> other = native;
    const size_t cpu = 65536, riots = cpu + 32, block = riots + 96;
    Reverse(other, cpu + 0, 2);
    Reverse(other, cpu + 8, 4);
    for (int i = 0; i < 6; ++i) Reverse(other, riots + 16 * i + 4, 4);
    Reverse(other, block + 0, 4);
    Reverse(other, block + 4, 4);
    Reverse(other, block + 416, 8);
    Reverse(other, block + 424, 8);
    for (int i = 0; i < GSYS80_EVENTS; ++i) {
        Reverse(other, block + 432 + 24 * i + 4, 4);
        Reverse(other, block + 432 + 24 * i + 8, 8);
        Reverse(other, block + 432 + 24 * i + 20, 4);
    }
    Steps(2); // the machine moves on
    ASSERT_NE(SaveBoard(), native);
    ASSERT_EQ(LoadBoard(other, true), 1);
    EXPECT_EQ(SaveBoard(), native);
    Steps(2);
    ASSERT_EQ(LoadBoard(native, false), 1);
    EXPECT_EQ(SaveBoard(), native);
    // The loaded machine runs on: its end-of-step event is live.
    const uint64_t clock = GSys80_Block.Clock;
    Steps(1);
    EXPECT_GE(GSys80_Block.Clock, clock + GSYS80_STEP_CYCLES - 8);
}

TEST_F(GSys80Test, BadStateImagesAreRefusedAndChangeNothing) {
    Boot(39);
    Steps(2);
    const std::vector<uint8_t> good = SaveBoard();
    std::vector<uint8_t> shortImage(good.begin(), good.end() - 1);
    EXPECT_EQ(LoadBoard(shortImage, false), 0);
    EXPECT_EQ(SaveBoard(), good);
    // An image whose end-of-step event is off would never end a step.
    std::vector<uint8_t> stalled = good;
    stalled[65536 + 32 + 96 + 432 + 24 * 3 + 17] = 0;
    TraceCapture trace;
    EXPECT_EQ(LoadBoard(stalled, false), 0);
    EXPECT_NE(trace.Text().find("System 80 state refused"), std::string::npos);
    EXPECT_EQ(SaveBoard(), good);
}

TEST_F(GSys80Test, BadRomPiecesAreRefused) {
    TraceCapture trace;
    // A piece of the wrong size.
    ASSERT_EQ(SetUpMachine(GSys80_TableSetup, 37,
                           [] {
                               PlacePieces();
                               GSys80_RomPieces.Image[2].Size = 0x0FFF;
                           }),
              0);
    EXPECT_NE(trace.Text().find("System 80 piece 2"), std::string::npos) << trace.Text();
    // A missing piece.
    trace.Clear();
    ASSERT_EQ(SetUpMachine(GSys80_TableSetup, 33,
                           [] {
                               PlacePieces();
                               GSys80_RomPieces.Image[1] = {};
                           }),
              0);
    EXPECT_NE(trace.Text().find("System 80 piece 1"), std::string::npos) << trace.Text();
    // Ids of other families are not System 80's.
    EXPECT_EQ(GSys80_TableSetup(44), 0);
    EXPECT_EQ(GSys80_TableSetup(0), 0);
}

TEST_F(GSys80Test, NvramHoldsTheCmos) {
    Boot(37);
    uint8_t* nvram = nullptr;
    uint32_t size = 0;
    EmuHW.GetNvram(&nvram, &size);
    ASSERT_EQ(nvram, GSys80_Memory);
    EXPECT_GE(size, GSYS80_CMOS + 0x100);
    Run({{kPoke, 0x18FF, 0x42}});
    EXPECT_EQ(nvram[GSYS80_CMOS + 0xFF], 0x42);
}

// ---- Score helpers and adapters ----

TEST_F(GSys80Test, ScoreWriterBlanksLeadingZeros) {
    Boot(39); // variant 4: no factor 10, 3 score bytes
    struct Case {
        uint64_t score;
        uint8_t bytes[3];
    };
    const Case cases[] = {{0, {0xFF, 0xFF, 0xFF}},
                          {1234, {0x34, 0x12, 0xFF}},
                          {5, {0xF5, 0xFF, 0xFF}},
                          {123456, {0x56, 0x34, 0x12}},
                          {10203, {0x03, 0x02, 0xF1}}};
    for (const Case& c : cases) {
        GSys80_Memory[0xD2] = 0;
        GSys80_WriteScore(0xD2, c.score);
        EXPECT_EQ(GSys80_Memory[0xD2], c.bytes[0]) << c.score;
        EXPECT_EQ(GSys80_Memory[0xD3], c.bytes[1]) << c.score;
        EXPECT_EQ(GSys80_Memory[0xD4], c.bytes[2]) << c.score;
        EXPECT_EQ(GSys80_ReadScore(0xD2), c.score);
    }
    // A blank first byte keeps the score as it is.
    GSys80_Memory[0xD2] = 0xFF;
    GSys80_WriteScore(0xD2, 77);
    EXPECT_EQ(GSys80_Memory[0xD2], 0xFF);
}

TEST_F(GSys80Test, SharedAdapterReadsTopScorePlayersAndBall) {
    Boot(37); // variant 5: the factor 10
    // Top score 1,234,560 as digits (lowest first, blank 0xF) at 0x1848.
    const uint8_t digits[6] = {0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
    std::memcpy(GSys80_Memory + 0x1848, digits, 6);
    GSys80_Memory[0x19] = 2;    // two players
    GSys80_Memory[0x9A] = 0x01; // player 2 up
    GSys80_Memory[0xE4] = 0xF3; // ball 3
    const uint8_t p1[3] = {0x50, 0x12, 0xFF};
    const uint8_t p2[3] = {0x01, 0xFF, 0xFF};
    std::memcpy(GSys80_Memory + 0xD2, p1, 3);
    std::memcpy(GSys80_Memory + 0xD5, p2, 3);
    EMUIO.PlayerScores[3].Set(99);
    EmuHW.ReadGameStatus();
    EXPECT_EQ(EMUIO.ChampionScore.Value(), 1234560u);
    EXPECT_EQ(EMUIO.HighScores[2].Value(), 1234560u);
    EXPECT_EQ(EMUIO.PlayerScores[0].Value(), 12500u);
    EXPECT_EQ(EMUIO.PlayerScores[1].Value(), 10u);
    EXPECT_EQ(EMUIO.PlayerScores[3].Value(), 0u);
    EXPECT_EQ(EMUIO.CurrentPlayer, 2);
    EXPECT_EQ(EMUIO.PlayerBall[1], 3);
    // The write-back puts the champion into all three copies; the adjustment into four bytes.
    EMUIO.ChampionScore.Set(7654320);
    EmuHW.WriteGameStatus();
    for (uint16_t copy : {0x1848, 0x189D, 0x18F2}) EXPECT_EQ(GSys80_ReadDigitScore(copy), 7654320u) << copy;
    EmuHW.SetAdjustment(120);
    for (uint16_t at : {0x184E, 0x18A3, 0x18F8, 0x42}) EXPECT_EQ(GSys80_Memory[at], 99) << at;
    EXPECT_EQ(EmuHW.GetMaxBalls(), 3);
    EXPECT_EQ(EmuHW.GetNumPlayers(), 2);
}

TEST_F(GSys80Test, System80BAdaptersKeepCmosRecordsWithTheirCheckNibbles) {
    Boot(33);
    EXPECT_EQ(Emu_GetSwitch(56), 1); // GameInit closes 56 and 66
    EXPECT_EQ(Emu_GetSwitch(66), 1);
    std::memcpy(EMUIO.ChampionInitials, "ABC", 4);
    EMUIO.ChampionScore.Set(12345670);
    for (int i = 0; i < 4; ++i) {
        std::memcpy(EMUIO.HighScoreInitials[i], "XYZ", 4);
        EMUIO.HighScores[i].Set(1000000u * (4 - i));
    }
    EmuHW.WriteGameStatus();
    uint32_t sum = 0;
    for (int i = 0; i < 13; ++i) sum += GSys80_Memory[0x18B7 + i];
    EXPECT_EQ(GSys80_Memory[0x18F8], sum & 0x0F);
    EXPECT_EQ(GSys80_ReadCmosScore(0x182C), 12345670u);
    EXPECT_EQ(GSys80_Memory[0x1826], 'A' >> 4);
    EXPECT_EQ(GSys80_Memory[0x1827], 'A' & 0x0F);

    EmuScore cleared{};
    EMUIO.ChampionScore = cleared;
    std::memset(EMUIO.ChampionInitials, 0, 4);
    // Players from their display text, the ball digit and the player nibble.
    std::memcpy(GSys80_Memory + 0x00, "   1234560", 10);
    GSys80_Memory[0xC0] = 1;
    GSys80_Memory[0xC1] = 0;
    GSys80_Memory[0x0A] = '2';
    EmuHW.ReadGameStatus();
    EXPECT_STREQ(EMUIO.ChampionInitials, "ABC");
    EXPECT_EQ(EMUIO.ChampionScore.Value(), 12345670u);
    EXPECT_EQ(EMUIO.HighScores[3].Value(), 1000000u);
    EXPECT_EQ(EMUIO.PlayerScores[0].Value(), 12345u); // the first 8 text bytes
    EXPECT_EQ(EMUIO.CurrentPlayer, 1);
    EXPECT_EQ(EMUIO.PlayerBall[0], 2);
    // A player nibble of 4 or more stops the read after the high scores.
    GSys80_Memory[0xC1] = 5;
    EMUIO.CurrentPlayer = 9;
    EmuHW.ReadGameStatus();
    EXPECT_EQ(EMUIO.CurrentPlayer, 9);

    EmuHW.SetAdjustment(47);
    EXPECT_EQ(GSys80_Memory[0xBF], 47);
    for (uint16_t tens : {0x1839, 0x1876, 0x18B3}) EXPECT_EQ(GSys80_Memory[tens], 4);
    for (uint16_t ones : {0x183A, 0x1877, 0x18B4}) EXPECT_EQ(GSys80_Memory[ones], 7);
}

TEST_F(GSys80Test, IvorstaneHoldsACommandThatMayNotCutTheOnePlaying) {
    for (int c = 1; c < 40; ++c) sounds.SetRow(c, 0x2000 + c, 0, 1);
    Boot(39);
    ASSERT_EQ(GSys80_SoundHandler, &Ivorstane_SoundHandler);
    // 5 plays; 16 may not cut it (row 5 lists no 16): it waits, and a later 24 replaces it.
    Ivorstane_SoundHandler(5);
    EXPECT_EQ(Emu_SoundChannels[1].Command, 5);
    Ivorstane_SoundHandler(16);
    EXPECT_EQ(Emu_SoundChannels[1].Command, 5);
    EXPECT_EQ(Ivorstane_WaitingCommand(), 16);
    Ivorstane_SoundHandler(24);
    EXPECT_EQ(Ivorstane_WaitingCommand(), 24);
    EXPECT_EQ(Emu_SoundEndWatch.Command, 5);
    // When 5's sample ends the waiting command plays.
    ASSERT_NE(Emu_SoundEndWatch.Callback, nullptr);
    Emu_SoundEndWatch.Callback(5);
    EXPECT_EQ(Emu_SoundChannels[1].Command, 24);
    EXPECT_EQ(Ivorstane_WaitingCommand(), -1);
    // 3 may cut 24.
    Ivorstane_SoundHandler(3);
    EXPECT_EQ(Emu_SoundChannels[1].Command, 3);
    // Commands of 32 and more lie outside the matrix: they neither cut nor are cut.
    EXPECT_EQ(Ivorstane_InterruptionEntry(3, 33), 0u);
    EXPECT_EQ(Ivorstane_InterruptionEntry(33, 3), 0u);
    EXPECT_EQ(Ivorstane_InterruptionEntry(6, 13), 13u);
    EXPECT_EQ(Ivorstane_InterruptionEntry(0, 1), 0u);
    Ivorstane_SoundHandler(35);
    EXPECT_EQ(Emu_SoundChannels[1].Command, 3);
    EXPECT_EQ(Ivorstane_WaitingCommand(), 35);
}

// The table's switch, lamp and solenoid numbers mean the same from the set-up on (the table's data
// is made before the machine starts) as on the running board.
TEST_F(GSys80Test, TheSetUpNumbersTheMatrixAsTheRunningBoard) {
    for (int id : {37, 33}) {
        EmuHW_ClearFromInitialized();
        ASSERT_EQ(GSys80_TableSetup(id), 1);
        const std::vector<int> before = MatrixNumbers();
        Boot(id);
        EXPECT_EQ(MatrixNumbers(), before) << "table " << id;
    }
}

} // namespace gsys80_test

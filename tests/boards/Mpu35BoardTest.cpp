/*
 * Tests the 6800-based MPU35 board from boot to saved state, together with its per-table adapters
 * and sound handlers. Boot runs a table's set-up, places the test ROM and starts the core; the ROM
 * then drives lamps, solenoids, display and sound, and leaves counters in RAM that the tests read
 * straight from Mpu35_Board.Memory. The adapter tests run no ROM: they fill RAM themselves and
 * call the hooks the set-up left in EmuHW. Board memory and ROM pieces are globals, so the fixture
 * clears them before each test and resets the configuration on both sides of it.
 */
#include "boards/BoardTestSupport.h"

#include "boards/BoardTableLink.h"
#include "boards/Mpu35Adapters.h"
#include "boards/Mpu35Board.h"
#include "emu/chips/M6821.h"

#include <cstring>
#include <vector>

namespace mpu35_board_test {

// Global because the recorder is a plain function with nowhere else to keep its results; SetUp
// empties it, so a count covers one test.
std::vector<int> gSoundOut;
void RecordSound(uint8_t command) {
    gSoundOut.push_back(command);
}

class Mpu35Test : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        std::memset(&Mpu35_Board, 0, sizeof(Mpu35_Board));
        // Without this a piece placed by an earlier test would still point at that test's image.
        for (BoardRomPiece& p : Mpu35_RomPieces) p.Data = nullptr, p.DataSize = 0;
        Mpu35_ResetConfiguration();
        gSoundOut.clear();
    }
    void TearDown() override {
        Mpu35_ResetConfiguration();
        BoardTest::TearDown();
    }

    // Our ROM in the table's layout: its sizes come from the setup.
    void Boot(int tableId, bool recordSound = true) {
        EmuHW.SoundCommandTable = sounds.Data();
        // The set-up must come first: it decides the ROM sizes, and it installs the table's own
        // sound handler, which the recorder below then replaces.
        ASSERT_EQ(Mpu35_TableSetup(tableId), 1);
        ASSERT_TRUE(TestBoard_PlaceRoms(TestBoard::Mpu35, tableId)); // the sizes come from the set-up
        if (recordSound) Mpu35_SoundOutput = RecordSound;
        ASSERT_EQ(Emu_Init(), 1);
    }
    // Direct access to the board's memory, past Mpu35_WriteByte: nothing is masked to four bits,
    // refused or logged, so a test can also fill addresses the CPU may not write.
    uint8_t* Ram(uint16_t a) { return Mpu35_Board.Memory + a; }
};

struct TableCase {
    int TableId;
    int Digits;
    uint8_t Dip1;
};

class Mpu35Tables : public Mpu35Test, public testing::WithParamInterface<TableCase> {};

TEST_P(Mpu35Tables, OurRomBootsAndDrivesTheMachine) {
    const TableCase& t = GetParam();
    Boot(t.TableId);
    // Set before the step so that the ROM can read the switches and leave their byte at 0x12,
    // checked below.
    EMUIO.Switches[0] = 0x66;
    Step();
    EXPECT_EQ(EMUIO.Lamps[1], 0x01);     // lamp 9
    EXPECT_EQ(EMUIO.Solenoids[0], 0x08); // momentary solenoid 3
    EXPECT_EQ(EMUIO.Solenoids[2], 0x04); // continuous: solenoid 19, merged on the fifth tick
    // Display 1's digits sit in columns 8..15; a 7-digit machine has commas at 11.
    if (t.Digits == 6) {
        EXPECT_EQ(EMUIO.AlphaSegments[10][0], 0x6D);
        EXPECT_EQ(EMUIO.AlphaSegments[13][0], 0x6D);
    } else {
        // The comma adds the bits 0x8080 to the digit: 0x6D becomes 0x80ED.
        EXPECT_EQ(EMUIO.AlphaSegments[11][0], 0x80ED);
        EXPECT_EQ(EMUIO.AlphaSegments[14][0], 0x6D);
    }
    ASSERT_EQ(gSoundOut.size(), 1u);
    EXPECT_EQ(gSoundOut[0], 0x73);
    EXPECT_EQ(*Ram(0x12), 0x66);
    EXPECT_EQ(*Ram(0x13), t.Dip1);

    // Five ticks a step: four display interrupts each, zero crossings at counts 0, 3, 6, 9.
    const uint8_t zc = *Ram(0x10), display = *Ram(0x11);
    // Two steps are ten ticks, hence 2 * 4 display interrupts and one pass over the four
    // zero-crossing counts. The differences are taken as int, so they hold only while the byte
    // counters do not wrap.
    Step(2);
    EXPECT_EQ(*Ram(0x11) - display, 8);
    EXPECT_EQ(*Ram(0x10) - zc, 4);
    EXPECT_EQ(Mpu35_Block.TickCounter % 5, 0u);
}

INSTANTIATE_TEST_SUITE_P(Tables, Mpu35Tables,
                         testing::Values(TableCase{36, 7, 0x0B}, TableCase{67, 7, 0x20},
                                         TableCase{88, 7, 0x20}, TableCase{106, 6, 0xA2},
                                         TableCase{108, 7, 0x80}));

TEST_F(Mpu35Test, MemoryMapAndItsMessages) {
    Boot(36);
    *Ram(0x250) = 0xFF;
    Mpu35_WriteByte(0x0250, 0x5A); // 4-bit memory keeps the low nibble
    EXPECT_EQ(*Ram(0x250), 0x5F);
    // Capturing starts after the boot, so the text holds just the messages of the four accesses
    // below.
    StdoutCapture out;
    EXPECT_EQ(Mpu35_ReadByte(0x0400), 0x00);
    EXPECT_EQ(Mpu35_ReadByte(0x0100), 0xFF);
    Mpu35_WriteByte(0x0400, 0x12);
    Mpu35_WriteByte(0x1000, 0x34);
    const std::string text = out.Text();
    EXPECT_NE(text.find(": illegal read @ address: 0400\n"), std::string::npos);
    EXPECT_NE(text.find("Reading from ADDRESS SPACE @ 100 = ff"), std::string::npos);
    // The illegal write names the PC, the address and the byte.
    EXPECT_NE(text.find(": illegal write @ address: 0400 = 12\n"), std::string::npos);
    // A literal "04x" would mean that a format specifier was printed instead of being filled in.
    EXPECT_EQ(text.find("04x"), std::string::npos);
    EXPECT_NE(text.find("Writing to ROM SPACE @ 1000 = 34"), std::string::npos);
}

TEST_F(Mpu35Test, NvramCoversTheBatteryBackedRam) {
    ASSERT_EQ(Mpu35_TableSetup(88), 1);
    uint8_t* data = nullptr;
    uint32_t size = 0;
    EmuHW.GetNvram(&data, &size);
    EXPECT_EQ(data, Mpu35_Board.Memory);
    EXPECT_EQ(size, 0x300u);
}

TEST_F(Mpu35Test, TickTimingAndShortTicks) {
    Boot(88);
    M6800Context& cpu = Mpu35_Board.Cpu;
    // Filled through Ram, as the board treats writes from 0x1000 as writes to ROM. The 4,096 NOPs
    // are far more than one tick runs.
    std::memset(Ram(0x1000), 0x01, 0x1000); // a NOP sled, interrupts masked
    cpu.PC = 0x1000;
    cpu.CCR = M6800_CC_I;
    cpu.CycleCount = 0;
    int ticks = 0;
    // The callback answers true on its first call, which ends the run, so PC shows the length of
    // one tick. A NOP takes 2 cycles: 781 of them reach exactly 1,562, which is not yet past the
    // limit, so one more runs.
    Board6800_Run(
        cpu, Mpu35_CpuClock / 320, [](uint8_t) {}, [&] { return ++ticks == 1; });
    EXPECT_EQ(cpu.PC, 0x1000 + 782); // 1,564 cycles: more than 1,562

    // With short ticks a tick does only the first of its due actions.
    Mpu35_ShortTicks = 1;
    // Both flags start clear, so a set flag below can only come from the ticks under test.
    M6821Chips[0].IrqB1Flag = M6821Chips[1].IrqA1Flag = 0;
    Mpu35_Block.TickCounter = 4; // the next is 5: fifth only
    // True marks the fifth tick, the one that completes a step; the tick to count 3 below answers
    // false.
    EXPECT_TRUE(Mpu35_Tick());
    EXPECT_EQ(M6821Chips[1].IrqA1Flag, 0);
    Mpu35_Block.TickCounter = 2; // 3: zero cross, no display pulse
    EXPECT_FALSE(Mpu35_Tick());
    EXPECT_EQ(M6821Chips[0].IrqB1Flag, 1);
    EXPECT_EQ(M6821Chips[1].IrqA1Flag, 0);
    // With full ticks the same count 3 does both actions. Only the display flag tells the
    // difference here, as the zero-cross flag is still set from the short tick.
    Mpu35_ShortTicks = 0;
    Mpu35_Block.TickCounter = 2;
    Mpu35_Tick();
    EXPECT_EQ(M6821Chips[1].IrqA1Flag, 1);
}

TEST_F(Mpu35Test, ScoreDigits) {
    ASSERT_EQ(Mpu35_TableSetup(36), 1); // 7 score bytes
    // A score of 0 is stored as all blanks, not as a single zero digit.
    Mpu35_WriteDigits(0x21E, 0, 7);
    for (int k = 0; k < 7; k++) EXPECT_EQ(*Ram(static_cast<uint16_t>(0x21E + k)), 0xFF);
    // Digits lie lowest first, each in the high nibble with the low nibble all ones: 1203 gives 3,
    // 0, 2, 1 and then three blanks of 0xFF.
    Mpu35_WriteDigits(0x225, 1203, 7);
    const uint8_t digits[7] = {0x3F, 0x0F, 0x2F, 0x1F, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(Ram(0x225), digits, 7), 0);
    EmuScore score{0, 0};
    Mpu35_ReadScore(0x225, &score);
    EXPECT_EQ(score.Value(), 1203u);
    // A value other than 0 shows that reading blanks leaves the score alone rather than clearing
    // it.
    score.Set(77);
    Mpu35_ReadScore(0x21E, &score); // no digit: unchanged
    EXPECT_EQ(score.Value(), 77u);
}

class Mpu35AdapterTest : public Mpu35Test {
protected:
    void Setup(int tableId) {
        // Clearing EmuHW first keeps hooks of a table set up earlier in the same test from
        // surviving into the next one.
        EmuHW_ClearFromInitialized();
        ASSERT_EQ(Mpu35_TableSetup(tableId), 1);
        std::memset(Mpu35_Board.Memory, 0, 0x300);
    }
};

TEST_F(Mpu35AdapterTest, GameStatusFollowsTheFlipperRelay) {
    Setup(36); // Morvane: top score 0x2A6, player nibble 0x0C, ball high nibble of 0x0B
    Mpu35_WriteDigits(0x2A6, 4000, 7);
    Mpu35_WriteDigits(0x21E, 1500, 7);
    *Ram(0x0C) = 0x01;
    *Ram(0x0B) = 0x32;
    // A marker: it must survive the attract-mode read and be replaced by 1500 once the relay is
    // on.
    EMUIO.PlayerScores[0].Set(9);
    EmuHW.ReadGameStatus(); // attract mode: solenoid 19 off
    EXPECT_EQ(EMUIO.HighScores[3].Value(), 4000u);
    EXPECT_EQ(EMUIO.ChampionScore.Value(), 4000u);
    EXPECT_EQ(EMUIO.PlayerScores[0].Value(), 9u);
    EXPECT_EQ(EMUIO.CurrentPlayer, 0);

    // Solenoid 19 is bit (19 - 1) % 8 = 2 of byte 2, the sign that a game is running.
    EMUIO.Solenoids[2] = 0x04;
    EmuHW.ReadGameStatus();
    EXPECT_EQ(EMUIO.PlayerScores[0].Value(), 1500u);
    EXPECT_EQ(EMUIO.CurrentPlayer, 1);
    EXPECT_EQ(EMUIO.PlayerBall[0], 3);
    EXPECT_EQ(EmuHW.GetNumPlayers(), 2);

    // Reading fills the last high-score place, but writing takes the first one as the table's top
    // score.
    EMUIO.HighScores[0].Set(52000);
    EmuHW.WriteGameStatus();
    EmuScore top{0, 0};
    Mpu35_ReadScore(0x2A6, &top);
    EXPECT_EQ(top.Value(), 52000u);
}

TEST_F(Mpu35AdapterTest, AdjustmentsAndBallsPerGame) {
    Setup(106); // Abbotsreach: two adjustment places
    // Values are limited to 0..99 and stored in both places: 150 becomes 99 and -2 becomes 0.
    for (auto [value, stored] : {std::pair{150, 99}, std::pair{-2, 0}, std::pair{42, 42}}) {
        EmuHW.SetAdjustment(value);
        EmuScore a{0, 0}, b{0, 0};
        Mpu35_ReadScore(0x239, &a);
        Mpu35_ReadScore(0x2D5, &b);
        EXPECT_EQ(a.Value(), static_cast<uint64_t>(stored)) << value;
        EXPECT_EQ(b.Value(), static_cast<uint64_t>(stored));
    }
    EXPECT_EQ(EmuHW.GetMaxBalls(), 3); // no table
    // Static, so that the lambda can reach it without a capture.
    static uint8_t dips;
    gBoardTableLink.GetDipSwitch = [](int n) {
        return (n == 31 && (dips & 1)) || (n == 32 && (dips & 2)) ? 1 : 0;
    };
    // Indexed by the two switches, 31 as bit 0 and 32 as bit 1: switch 31 alone gives 5 balls, 32
    // alone gives 4, both give 2.
    const int balls[4] = {3, 5, 4, 2};
    for (dips = 0; dips < 4; dips++) EXPECT_EQ(EmuHW.GetMaxBalls(), balls[dips]) << int(dips);

    // Switching between tables in one test shows that hooks the new table does not use end up
    // null, including the sound handler that table 36 installs.
    Setup(36);
    EXPECT_EQ(EmuHW.GetMaxBalls, nullptr);
    EXPECT_NE(EmuHW.GameInit, nullptr);
    Setup(106);
    EXPECT_EQ(EmuHW.GameInit, nullptr);
    EXPECT_EQ(Mpu35_SoundOutput, nullptr);
}

TEST_F(Mpu35AdapterTest, GameInitSwitchesAndDipReaders) {
    Setup(67); // closes 2, 8, opens 28
    // Closed beforehand, so that the opening by GameInit can be seen.
    Emu_SetSwitch(28, 1);
    EmuHW.GameInit();
    EXPECT_EQ(Emu_GetSwitch(2) + Emu_GetSwitch(8), 2);
    EXPECT_EQ(Emu_GetSwitch(28), 0);
    EXPECT_EQ(Mpu35_DipReader(4), 0x3C);
    EXPECT_EQ(Mpu35_DipReader(5), 0);
}

class Mpu35SoundTest : public Mpu35Test {
protected:
    // Every command has a sample on channel 1 (3 for the tones 100..511).
    void Start(int tableId) {
        for (int c = 1; c < 600; c++) SoundRow(c, c >= 100 && c < 512 ? 3 : 1);
        // Commands 4 and 6 start the background tones, and the handlers look at channel 3 to see
        // whether one is playing.
        SoundRow(4, 3);
        SoundRow(6, 3);
        // No recorder here: the table's own handler stays in place, and its plays are read from
        // the sound history.
        Boot(tableId, false);
    }
    std::vector<int> History() const {
        return std::vector<int>(Emu_SoundHistory.Commands,
                                Emu_SoundHistory.Commands + Emu_SoundHistory.Count);
    }
};

TEST_F(Mpu35SoundTest, MorvaneWalksItsToneWhileChannel3Plays) {
    Start(36);
    Mpu35_SoundOutput(6); // the tone starts on channel 3, the counter at 0
    ASSERT_FALSE(Emu_SoundChannels[3].Stopped);
    std::vector<int> tones;
    // The first 50 calls climb from 112 to 161; after that the last ten tones repeat, so call 50
    // falls back to 152 and call 59 is at 161 again.
    for (int i = 0; i < 60; i++) {
        Emu_ClearSoundHistory();
        Mpu35_SoundOutput(20);
        tones.push_back(Emu_SoundHistory.Commands[0]);
    }
    EXPECT_EQ(tones.front(), 112);
    EXPECT_EQ(tones[49], 161);
    EXPECT_EQ(tones[50], 152);
    EXPECT_EQ(tones[59], 161);
    Mpu35_SoundOutput(5);
    EXPECT_TRUE(Emu_SoundChannels[3].Stopped);
}

TEST_F(Mpu35SoundTest, KingsvarrowStepsThroughItsVariants) {
    Start(67);
    // Five calls use up the variants 336..340; command 7 then plays itself and sends the next 18
    // back to 336.
    for (int i = 0; i < 5; i++) Mpu35_SoundOutput(18);
    Mpu35_SoundOutput(7);
    Mpu35_SoundOutput(18);
    const std::vector<int> expected = {336, 337, 338, 339, 340, 7, 336};
    // Only the last seven entries count, as the history was not cleared after the boot.
    std::vector<int> h = History();
    EXPECT_EQ(std::vector<int>(h.end() - 7, h.end()), expected);

    Emu_ClearSoundHistory();
    for (int i = 0; i < 5; i++) Mpu35_SoundOutput(24); // 256 + 0..3
    EXPECT_EQ(History(), (std::vector<int>{256, 257, 258, 259, 256}));

    // Command 31 plays 512 + the RAM byte (at least 6) unless it repeats over a playing one.
    Emu_ClearSoundHistory();
    *Ram(0x53) = 2;
    // The byte 2 is raised to 6, giving 518; 9 gives 521, and the third call adds nothing because
    // 521 is still playing.
    Mpu35_SoundOutput(31);
    *Ram(0x53) = 9;
    Mpu35_SoundOutput(31);
    Mpu35_SoundOutput(31);
    EXPECT_EQ(History(), (std::vector<int>{518, 521}));

    Mpu35_KingsvarrowSoundReset();
    EXPECT_EQ(Mpu35_SoundHandlers.PreviousCommand, 0);
    EXPECT_EQ(Mpu35_Block.SoundScratch, 0);
}

TEST_F(Mpu35SoundTest, VorlisseRemapsSolenoidsWithLamp59Lit) {
    Start(108);
    EXPECT_EQ(Mpu35_SolenoidRemap(0), 0);
    // Byte 59 / 8 = 7, bit 58 % 8 = 2. The plain 59 / 8 matches (59 - 1) / 8 only because 59 is
    // not a multiple of 8.
    EMUIO.Lamps[59 / 8] |= 1 << ((59 - 1) % 8); // lamp 59
    // The answer 16 means that no momentary solenoid fires; the remap itself has already switched
    // on the replacement, 32 for 0 and 36 for 13.
    EXPECT_EQ(Mpu35_SolenoidRemap(0), 16);
    EXPECT_NE(Emu_GetSolenoid(32), 0);
    EXPECT_EQ(Mpu35_SolenoidRemap(13), 16);
    EXPECT_NE(Emu_GetSolenoid(36), 0);
    EXPECT_EQ(Mpu35_SolenoidRemap(5), 5);
    // Through the board: momentary 16 fires nothing.
    std::memset(EMUIO.Solenoids, 0, 2);
    Mpu35_Block.SolenoidSelect = 0;
    // Bit 2 of the control register selects the port's data instead of its direction register, so
    // the write below reaches the solenoids.
    M6821Chips[1].CRB = 0x04;
    M6821Chips[1].DDRB = 0xFF;
    // The low nibble 1 names momentary solenoid 1, which would set 0x02 in the first byte; the
    // remap turns on 33 instead.
    Mpu35_WriteByte(0x92, 0xF1);
    EXPECT_EQ(EMUIO.Solenoids[0], 0);
    EXPECT_NE(Emu_GetSolenoid(33), 0);
}

TEST_F(Mpu35SoundTest, VorlisseAndStrevennaHandlers) {
    Start(108);
    Mpu35_SoundOutput(4); // tone 4 on channel 3, counter 0
    Emu_ClearSoundHistory();
    Mpu35_SoundOutput(5); // with 4 playing: counter 0x33, the tone 0x33 + 255, then command 0
    EXPECT_EQ(History(), (std::vector<int>{0x33 + 255}));
    Emu_ClearSoundHistory();
    Mpu35_SoundOutput(20); // outside 4..12: just played
    EXPECT_EQ(History(), std::vector<int>{20});
    Mpu35_SoundOutput(8);
    EXPECT_TRUE(Emu_SoundChannels[3].Stopped);

    // On this table command 5 stops the tone that 4 started, where table 108 moves on to another
    // tone.
    Start(88);
    Mpu35_SoundOutput(4);
    Mpu35_SoundOutput(5);
    EXPECT_TRUE(Emu_SoundChannels[3].Stopped);
}

TEST_F(Mpu35Test, StateRoundTripsInBothByteOrders) {
    Boot(67);
    Step(3);
    // Four different bytes, so that a missed or doubled byte swap cannot go unnoticed.
    Mpu35_Block.Cleared = 0xA1B2C3D4;
    const Mpu35_BoardBlock block = Mpu35_Block;
    for (bool swapped : {false, true}) {
        const std::vector<uint8_t> image = SaveSection(Mpu35_SaveStateInOrder, swapped);
        ASSERT_EQ(image.size(), 65536u + 36 + 84 + 88);
        // Zeroed, so that a match can only come from the load.
        std::memset(&Mpu35_Block, 0, sizeof(Mpu35_Block));
        ASSERT_EQ(LoadSection(image, swapped), 1);
        EXPECT_EQ(std::memcmp(&Mpu35_Block, &block, sizeof(block)), 0) << swapped;
    }
    // The machine must also run on from the loaded state: two more steps again bring four zero
    // crossings.
    const uint8_t zc = *Ram(0x10);
    Step(2);
    EXPECT_EQ(*Ram(0x10) - zc, 4);
}

TEST_F(Mpu35Test, MissingDipReaderAndWrongRomPiece) {
    Boot(88);
    // A missing DIP reader only brings a message on stderr and the start succeeds, whereas a ROM
    // piece of the wrong size makes it fail and is reported in the trace.
    Mpu35_DipReader = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Mpu35_Init(), 1);
    EXPECT_NE(
        testing::internal::GetCapturedStderr().find("Missing dip read handler in MPU35 emulation driver\n"),
        std::string::npos);
    Mpu35_RomPieces[3].DataSize = 2048;
    TraceCapture trace;
    EXPECT_EQ(Mpu35_Init(), 0);
    EXPECT_NE(trace.Text().find("MPU35 ROM piece 3: 2048 bytes, expected 4096"), std::string::npos);
}

} // namespace mpu35_board_test

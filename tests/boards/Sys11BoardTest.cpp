/*
 * Checks the System 11 board emulation across its variants, from a booted test ROM down to single
 * register writes. The first fixture clears the board and boots a chosen table; after that, tests
 * either step the CPU or write to I/O addresses and look at solenoids, display segments and sound
 * channels. The adapter fixture further down runs no ROM: it fills game RAM by hand and calls the
 * hooks that table setup installed in EmuHW. Board, sound and machine state are globals, so tests
 * clear the outputs they are about to check after the ROM has run.
 */
#include "boards/BoardTestSupport.h"

#include "boards/Sys11Adapters.h"
#include "boards/Sys11Board.h"
#include "emu/chips/M6821.h"

#include <cstring>

namespace sys11_board_test {

class Sys11Test : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        std::memset(&Sys11_Board, 0, sizeof(Sys11_Board));
        Sys11_RomPieces[0] = Sys11_RomPieces[1] = {};
    }

    // The table's machine running our ROM.
    void Boot(int tableId) {
        // The ROM pieces must be in place before StartTable, which sets the table up and starts
        // the machine on them.
        ASSERT_TRUE(TestBoard_PlaceRoms(TestBoard::Sys11, tableId));
        StartTable(Sys11_TableSetup, tableId);
    }
    // The test ROM counts its interrupts in RAM at 0x100, high byte first as the 6800 stores
    // words.
    uint16_t Irqs() const {
        return static_cast<uint16_t>((Sys11_Board.Memory[0x100] << 8) | Sys11_Board.Memory[0x101]);
    }
    // Solenoids count from 1, eight to a byte: number 22 is bit 5 of byte 2.
    bool SolenoidOn(int n) const { return (EMUIO.Solenoids[(n - 1) / 8] >> ((n - 1) % 8)) & 1; }
};

// One table of each board variant: the display builder differs by variant, latches are
// inverted from variant 5 on.
struct VariantCase {
    int TableId;
    int Variant;
    int Column; // where display column 1 lands
    uint16_t Row0, Row1, Row2;
};

// Runs the same boot test once for each table in the list below.
class Sys11Variants : public Sys11Test, public testing::WithParamInterface<VariantCase> {};

TEST_P(Sys11Variants, OurRomBootsAndDrivesTheMachine) {
    const VariantCase& v = GetParam();
    // Command 261 is 256 plus a latch value of 5, the range used by the CPU board's strobe. Rows
    // for both commands must exist before the boot, since the ROM sends them during the first
    // step.
    SoundRow(261, 1);
    SoundRow(68, 2);
    Boot(v.TableId);
    EMUIO.Switches[0] = 0x59; // switch 2 follows the A/C select from variant 5 on
    ASSERT_EQ(EmuHW.BoardVariant, v.Variant);

    Step();
    EXPECT_TRUE(SolenoidOn(1) && SolenoidOn(8) && SolenoidOn(10) && SolenoidOn(22));
    EXPECT_FALSE(SolenoidOn(2));
    EXPECT_EQ(EMUIO.Lamps[0], 0x01);
    EXPECT_EQ(EMUIO.AlphaSegments[v.Column][0], v.Row0);
    EXPECT_EQ(EMUIO.AlphaSegments[v.Column][1], v.Row1);
    EXPECT_EQ(EMUIO.AlphaSegments[v.Column][2], v.Row2);
    EXPECT_TRUE(Played(261)); // CPU-board strobe: 256 + latch
    EXPECT_TRUE(Played(68));  // audio-board strobe
    EXPECT_EQ(Sys11_Board.Memory[0x102], 0x59);
    // One step is 16 ticks, so the counter reads 16, then 0 after wrapping at 32, then 16 again,
    // while the interrupt count keeps rising.
    EXPECT_EQ(Sys11_Block.TickCounter, 16u);

    // Every tick raises the IRQ: 16 per step, while the tick counter wraps at 32.
    const uint16_t before = Irqs();
    Step();
    EXPECT_EQ(Irqs() - before, 16);
    EXPECT_EQ(Sys11_Block.TickCounter, 0u);
    Step();
    EXPECT_EQ(Irqs() - before, 32);
    EXPECT_EQ(Sys11_Block.TickCounter, 16u);
    // The decay of 1 clears what the ROM drove only once.
    EXPECT_EQ(EMUIO.Lamps[0], 0);
}

// The ROM writes the same bytes for all variants. From variant 5 on they are read inverted, so
// 0xA211 becomes 0x5DEE and 0x4433 becomes 0xBBCC, and they land in column 1. Variant 7 spreads
// the second pair over two rows: 0xCC is the low byte of row 1 and 0xBB the low byte of row 2.
INSTANTIATE_TEST_SUITE_P(
    Tables, Sys11Variants,
    testing::Values(VariantCase{54, 0, 0, 0xA211, 0x4433, 0}, VariantCase{2, 2, 0, 0xA211, 0x4433, 0},
                    VariantCase{65, 4, 0, 0xA211, 0x4433, 0}, VariantCase{29, 5, 1, 0x5DEE, 0xBBCC, 0},
                    VariantCase{51, 6, 1, 0x5DEE, 0xBBCC, 0}, VariantCase{6, 7, 1, 0x5DEE, 0x88CC, 0x80BB},
                    VariantCase{28, 10, 1, 0x5DEE, 0xBBCC, 0}, VariantCase{57, 11, 1, 0x5DEE, 0xBBCC, 0}));

TEST_F(Sys11Test, SetupAnswersOnlyForItsTables) {
    // An id that isn't one of its own must leave EmuHW untouched, so Init is still null
    // afterwards.
    EXPECT_EQ(Sys11_TableSetup(3), 0);
    EXPECT_EQ(EmuHW.Init, nullptr);
    ASSERT_EQ(Sys11_TableSetup(7), 1);
    EXPECT_STREQ(EmuHW.StateFileName, "dapplemere.emu");
    EXPECT_EQ(EmuHW.MakerId, 1);
    EXPECT_EQ(EmuHW.ScoreBytes, 4);
    EXPECT_EQ(EmuHW.NoDisplayStep, 1);
    EXPECT_EQ(Sys11_AudioOutputsLow, 1);
    ASSERT_EQ(Sys11_TableSetup(2), 1); // the flags start cleared for every table
    EXPECT_EQ(Sys11_AudioOutputsLow, 0);
}

TEST_F(Sys11Test, SolenoidLatchFollowsTheAcSelect) {
    Boot(2);
    Step();
    int bank0 = 0, bank3 = 0;
    // The hooks are lambdas without captures, so they reach the local counters through static
    // pointers, which are set again on each run.
    static int* b0;
    static int* b3;
    b0 = &bank0;
    b3 = &bank3;
    EmuHW.SolenoidBankHook[0] = [](int) { ++*b0; };
    EmuHW.SolenoidBankHook[3] = [](int) { ++*b3; };
    std::memset(EMUIO.Solenoids, 0, sizeof(EMUIO.Solenoids));

    // The select must be written before the latch. The same latch address then drives byte 3,
    // solenoids 25 to 32, in place of byte 0, and calls that bank's hook.
    Sys11_WriteByte(0x2102, 0x08); // A/C select on bit 3
    Sys11_WriteByte(0x2200, 0x03);
    EXPECT_EQ(EMUIO.Solenoids[3], 0x03);
    EXPECT_EQ(EMUIO.Solenoids[0], 0x00);
    EXPECT_EQ(bank3, 1);
    EXPECT_EQ(bank0, 0);

    Sys11_AcOnBit5 = 1; // bit 3 no longer selects
    Sys11_WriteByte(0x2102, 0x08);
    // The select byte is again 0x08, but with the flag set it leaves the select off, so the latch
    // drives byte 0.
    Sys11_WriteByte(0x2200, 0x04);
    EXPECT_EQ(EMUIO.Solenoids[0], 0x04);
    EXPECT_EQ(bank0, 1);
    Sys11_AcOnBit5 = 0;
}

TEST_F(Sys11Test, InvalidAccessesAreReportedAndChangeNothing) {
    Boot(54);
    // Kept to show that the write to ROM further down is reported but not stored.
    const uint8_t rom = Sys11_Board.Memory[0x8000];
    StdoutCapture out;
    EXPECT_EQ(Sys11_ReadByte(0x2200), 0xFF);
    Sys11_WriteByte(0x3800, 0x12);
    Sys11_WriteByte(0x8000, 0x34);
    const std::string text = out.Text();
    EXPECT_NE(text.find("Reading from ADDRESS SPACE @ 2200 = ff"), std::string::npos);
    EXPECT_NE(text.find("Writing to ADDRESS SPACE @ 3800 = 12"), std::string::npos);
    EXPECT_NE(text.find("Writing to ROM SPACE @ 8000 = 34"), std::string::npos);
    EXPECT_EQ(Sys11_Board.Memory[0x8000], rom);
    EXPECT_EQ(Sys11_Get_Cpu_PC(1), 0);
}

TEST_F(Sys11Test, ColumnDataWrittenAtStrobe15ShowInTheNextFrame) {
    Boot(29);
    Step();
    Sys11_WriteByte(0x2800, 0x0F); // already at 15: no frame
    Sys11_WriteByte(0x2C02, 0xFE); // L0 of column 15 (inverted: 0x01)
    // A frame is built when the strobe changes to 15, so it has to leave 15 first. Moving to 0
    // shows nothing yet.
    Sys11_WriteByte(0x2800, 0x00);
    EXPECT_EQ(EMUIO.AlphaSegments[15][0], 0);
    Sys11_WriteByte(0x2800, 0x0F);
    EXPECT_EQ(EMUIO.AlphaSegments[15][0], 0x0001);
    // Building the frame also empties the latches, so a column that isn't written again goes dark.
    EXPECT_EQ(Sys11_Block.Latch[0][15], 0);
}

TEST_F(Sys11Test, SoundCommands) {
    SoundRow(70, 3);
    // Has channel 6 of its own, but playing it uses the root's channel 3.
    SoundRow(80, 6, 70); // a duplicate of 70
    SoundRow(90, -1);
    sounds.SetRow(91, 0x2000, 0, 4, 0, 50); // ducks: channel 5
    SoundRow(92, 4);
    SoundRow(93, 5);
    Boot(54);
    Emu_MusicChannel = 11; // channel 3 takes the volumes it is given
    // Static so that the hook, a lambda without captures, can record the command it was given.
    static int filtered;
    EmuHW.FilterSoundCommand = [](int c) {
        filtered = c;
        return c == 150 ? 80 : c;
    };

    // The path is filter first, then duplicate link: 150 becomes 80, and 80 leads to 70.
    Sys11_SoundCommand(150); // filtered to 80, root 70 on its channel at 31
    EXPECT_TRUE(Played(70));
    EXPECT_EQ(Emu_SoundChannels[3].Command, 70);
    EXPECT_EQ(Emu_SoundChannels[3].Volume, 31);
    // Row 90 has channel -1 and falls back to channel 7. Row 91 names channel 4, but its ducking
    // value moves it to 5.
    EXPECT_EQ(Sys11_CommandChannel(90), 7);
    EXPECT_EQ(Sys11_CommandChannel(91), 5);

    for (int c : {111, 112, 113, 114}) {
        // Zeroed before each command, so the volume of 1 must come from that command and not from
        // the one before.
        Emu_SoundChannels[3].Volume = 0;
        Sys11_SoundCommand(c);
        EXPECT_EQ(Emu_SoundChannels[3].Volume, 1) << c;
    }
    Sys11_SoundCommand(40);
    EXPECT_EQ(Emu_SoundChannels[3].Volume, 15);

    Sys11_SoundCommand(92);
    Sys11_SoundCommand(93);
    Sys11_SoundCommand(127); // stops 4 and 5
    EXPECT_TRUE(Emu_SoundChannels[4].Stopped && Emu_SoundChannels[5].Stopped);

    // Starts channel 3 again so that command 0 has something to stop; resetting the recorded value
    // to -1 then proves that the filter was called with 0.
    Sys11_SoundCommand(70);
    filtered = -1;
    Sys11_SoundCommand(0); // stops 3..11, the filter still hears it
    EXPECT_TRUE(Emu_SoundChannels[3].Stopped);
    EXPECT_EQ(filtered, 0);
    char name[32];
    // The name holds the command as four hex digits and the channel it really plays on: 91 is
    // 0x5B, and its channel is 5, not the 4 in its row.
    Sys11_FormatSampleName(91, name);
    EXPECT_STREQ(name, "S005B_C5");
}

TEST_F(Sys11Test, AudioOutputsLowDriveSolenoids33To37) {
    SoundRow(60, 2);
    Boot(7); // Dapplemere
    Step();
    std::memset(EMUIO.Solenoids, 0, sizeof(EMUIO.Solenoids));
    // The count below must cover only the writes of this test, not the sounds from the boot step.
    Emu_ClearSoundHistory();
    Sys11_WriteByte(0x3402, 0x05);
    // On a 6821, 0x34 in control register B holds CB2 low and 0x3C holds it high, so the two
    // writes form one strobe pulse.
    Sys11_WriteByte(0x3403, 0x34); // strobe low, then high: ignored after a byte below 32
    Sys11_WriteByte(0x3403, 0x3C);
    // The low five bits drive solenoids 33 to 37 inverted: 0x05 is 00101, which becomes 11010, or
    // 0x1A.
    EXPECT_EQ(EMUIO.Solenoids[4], 0x1A);
    EXPECT_EQ(Emu_SoundHistory.Count, 0);
    // 92 is at least 32, so the strobe now plays 92 - 32 = 60.
    Sys11_WriteByte(0x3402, 32 + 60); // from 32 on: the command is the byte - 32
    Sys11_WriteByte(0x3403, 0x34);
    Sys11_WriteByte(0x3403, 0x3C);
    EXPECT_TRUE(Played(60));
}

TEST_F(Sys11Test, SoundReplyGivesAnEdgeEveryTime) {
    Boot(54);
    // Bit 1 of control register B chooses which CB1 edge sets the flag. Each setting gets two
    // replies in a row, because a line left at its active level after the first would give no edge
    // for the second.
    for (uint8_t cr : {0x00, 0x02}) { // falling edge, rising edge active
        M6821Chips[5].CRB = cr;
        for (int i = 0; i < 2; i++) {
            // The flag stays set once raised, so it is cleared before each reply to make the next
            // edge visible.
            M6821Chips[5].IrqB1Flag = 0;
            Sys11_SendSoundReply(static_cast<uint8_t>(0x40 + i));
            EXPECT_EQ(M6821Chips[5].IrqB1Flag, 1) << int(cr) << " reply " << i;
        }
    }
    EXPECT_EQ(Sys11_SoundReply, 0x41);
}

TEST_F(Sys11Test, ButtonsAndFlipperFilter) {
    Boot(54); // variant 0: the button number is the switch
    Sys11_SetButtonSwitch(12, 1);
    EXPECT_EQ(Emu_GetSwitch(12), 1);
    // Changes the variant on the running machine; only the mapping from button to switch is under
    // test from here on.
    ASSERT_EQ(Sys11_TableSetup(29), 1); // variant 5: buttons 1 and 3 are 58 and 57
    Sys11_SetButtonSwitch(1, 1);
    Sys11_SetButtonSwitch(3, 1);
    Sys11_SetButtonSwitch(2, 1);
    EXPECT_EQ(Emu_GetSwitch(58) + Emu_GetSwitch(57), 2);
    // Button 2 has no switch in this mapping, and its number must not be used as a switch number
    // either.
    EXPECT_EQ(Emu_GetSwitch(2), 0);

    // With the flipper enable off, all four buttons are forced to 0. With it on they pass
    // unchanged, and the extra pair may be null.
    Sys11_Block.FlipperEnable = 0;
    int l = 1, r = 1, e1 = 1, e2 = 1;
    Sys11_FilterFlipperButtons(&l, &r, &e1, &e2);
    EXPECT_EQ(l + r + e1 + e2, 0);
    Sys11_Block.FlipperEnable = 1;
    l = r = 1;
    Sys11_FilterFlipperButtons(&l, &r, nullptr, nullptr);
    EXPECT_EQ(l + r, 2);
}

TEST_F(Sys11Test, ServiceButtons) {
    Boot(54);
    EXPECT_EQ(EMUIO.SystemSwitches[0] & 0x40, 0x40); // set by the reset
    // In the system switch byte, 0x80 is advance and 0x40 is the up/down switch. Up/down keeps its
    // state while the button is held and flips on release, so it takes both calls to see the
    // change.
    Sys11_SetServiceButtons(1, 1, 0, 1, 0, 1, 0);
    EXPECT_EQ(Emu_GetSwitch(3), 1);
    EXPECT_EQ(Emu_GetSwitch(4), 1);
    EXPECT_EQ(EMUIO.SystemSwitches[0] & 0xC0, 0xC0); // advance held, up/down not yet toggled
    Sys11_SetServiceButtons(0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Emu_GetSwitch(3), 0);
    EXPECT_EQ(Emu_GetSwitch(4), 0);
    EXPECT_EQ(EMUIO.SystemSwitches[0] & 0xC0, 0x00); // released: toggled down, advance off
    EXPECT_EQ(EmuHW.IsCoinDoorOpen(), 0);
}

TEST_F(Sys11Test, StateRoundTripsInBothByteOrders) {
    SoundRow(261, 1);
    Boot(51);
    Step(3);
    // Nonzero values, with two different bytes in the command, so a lost field or a missed byte
    // swap would show in the comparison.
    Sys11_Sound.PendingCommand = 0x1234;
    Sys11_Block.AcSelect = 1;
    const Sys11_BoardBlock block = Sys11_Block;
    const Sys11_SoundBlock sound = Sys11_Sound;
    const M6800Context cpu = Sys11_Board.Cpu;
    std::vector<uint8_t> memory(Sys11_Board.Memory, Sys11_Board.Memory + 0x10000);

    for (bool swapped : {false, true}) {
        const std::vector<uint8_t> image = SaveSection(Sys11_SaveStateInOrder, swapped);
        ASSERT_EQ(image.size(), 65536u + 36 + 84 + 292 + 6);
        // Filled with a pattern rather than zeros, so that a field the load skips would differ
        // even if its saved value was 0.
        std::memset(&Sys11_Block, 0x5A, sizeof(Sys11_Block));
        std::memset(&Sys11_Sound, 0x5A, sizeof(Sys11_Sound));
        std::memset(Sys11_Board.Memory, 0, 0x10000);
        Sys11_Board.Cpu.PC = 0;
        ASSERT_EQ(LoadSection(image, swapped), 1) << swapped;
        EXPECT_EQ(std::memcmp(&Sys11_Block, &block, sizeof(block)), 0) << swapped;
        EXPECT_EQ(std::memcmp(&Sys11_Sound, &sound, sizeof(sound)), 0) << swapped;
        EXPECT_EQ(std::memcmp(Sys11_Board.Memory, memory.data(), 0x10000), 0);
        EXPECT_EQ(Sys11_Board.Cpu.PC, cpu.PC);
        EXPECT_EQ(Sys11_Board.Cpu.CycleCount, cpu.CycleCount);
        // The context also holds the pointer to the board's read function, which must still be
        // usable after a load.
        EXPECT_EQ(Sys11_Board.Cpu.Read8, Sys11_ReadByte);
    }
    // The machine runs on after a load.
    const uint16_t before = Irqs();
    Step();
    EXPECT_EQ(Irqs() - before, 16);
}

TEST_F(Sys11Test, ShortStateImageIsRefusedWithTheMissingPiece) {
    Boot(51);
    Step();
    std::vector<uint8_t> image = SaveSection(Sys11_SaveStateInOrder, false);
    const std::vector<uint8_t> memory(Sys11_Board.Memory, Sys11_Board.Memory + 0x10000);
    image.resize(image.size() - 3); // the sound block is short
    // Marks RAM after the image was saved. A load that copied the address space before finding the
    // short block would overwrite the marks.
    std::memset(Sys11_Board.Memory + 0x100, 0x77, 4);
    TraceCapture trace;
    EXPECT_EQ(LoadSection(image, false), 0);
    EXPECT_NE(trace.Text().find("System 11 state: the sound block is short, 6 bytes expected"),
              std::string::npos);
    EXPECT_EQ(Sys11_Board.Memory[0x100], 0x77); // nothing was taken

    // Now even the first piece is incomplete, so the error names the address space.
    image.resize(1000);
    trace.Clear();
    EXPECT_EQ(LoadSection(image, false), 0);
    EXPECT_NE(trace.Text().find("the address space image is short, 65536 bytes expected"), std::string::npos);
}

TEST_F(Sys11Test, RomPieceOfTheWrongSizeIsRefused) {
    const RomImage& rom = AssembleRom("sys11.asm");
    ASSERT_TRUE(rom.Ok);
    Sys11_RomPieces[0] = RomPiece(rom, 0x4000, 0x4000);
    Sys11_RomPieces[1] = RomPiece(rom, 0x8000, 0x8000);
    // Halves the second piece to 16384 bytes. The pieces are placed by hand because the size is
    // checked in Emu_Init, not in table setup, and the test needs to see that call fail.
    Sys11_RomPieces[1].DataSize = 0x4000;
    EmuHW.SoundCommandTable = sounds.Data();
    ASSERT_EQ(Sys11_TableSetup(2), 1);
    TraceCapture trace;
    EXPECT_EQ(Emu_Init(), 0);
    EXPECT_NE(trace.Text().find("System 11 ROM piece 1: 16384 bytes, expected 32768"), std::string::npos);
}

// ---- ROM adapters ----

class Sys11AdapterTest : public Sys11Test {
protected:
    // Clears EmuHW so that no hook from an earlier table remains, then zeroes the first 0x2000
    // bytes, where the tests place their game variables. No ROM is loaded and no CPU runs.
    void Setup(int tableId) {
        EmuHW_ClearFromInitialized();
        ASSERT_EQ(Sys11_TableSetup(tableId), 1);
        std::memset(Sys11_Board.Memory, 0, 0x2000);
    }
    uint8_t* Ram(uint16_t a) { return Sys11_Board.Memory + a; }
    void Put(uint16_t a, std::initializer_list<uint8_t> bytes) {
        std::memcpy(Ram(a), bytes.begin(), bytes.size());
    }
};

TEST_F(Sys11AdapterTest, ReadsScoresPlayersAndBalls) {
    Setup(2); // Dunmarrow: high scores 0x727 / 0x737, player 0xAD, ball 0x38
    // Scores are four bytes of packed BCD per player from 0x200, high digits first: 00 12 34 56 is
    // 123456. Player 4 is therefore at 0x20C.
    Put(0x200, {0x00, 0x12, 0x34, 0x56});
    Put(0x20C, {0x99, 0x99, 0x99, 0x99});
    Put(0x727, {0x01, 0x00, 0x00, 0x00});
    // Initials take three bytes per entry with no terminator, so the second entry starts at 'D'.
    Put(0x737, {'A', 'B', 'C', 'D', 0, 'F'});
    *Ram(0xAD) = 1;
    *Ram(0x38) = 0x23;
    *Ram(0xAC) = 2;
    *Ram(0x788) = 3;
    // The player byte counts from 0, so 1 means player 2, and the player count is likewise stored
    // as one less, 2 for three players. The ball is the low nibble of 0x23.
    EmuHW.ReadGameStatus();
    EXPECT_EQ(EMUIO.PlayerScores[0].Value(), 123456u);
    EXPECT_EQ(EMUIO.PlayerScores[3].Value(), 99999999u);
    EXPECT_EQ(EMUIO.HighScores[0].Value(), 1000000u);
    EXPECT_STREQ(EMUIO.HighScoreInitials[0], "ABC");
    EXPECT_STREQ(EMUIO.HighScoreInitials[1], "D"); // a zero byte ends the text
    EXPECT_EQ(EMUIO.CurrentPlayer, 2);
    EXPECT_EQ(EMUIO.PlayerBall[1], 3);
    EXPECT_EQ(EmuHW.GetNumPlayers(), 3);
    EXPECT_EQ(EmuHW.GetMaxBalls(), 3);

    *Ram(0xAD) = 0xFF; // no game
    EmuHW.ReadGameStatus();
    EXPECT_EQ(EMUIO.CurrentPlayer, 0);
    EXPECT_EQ(EMUIO.PlayerBall[1], 0);
}

TEST_F(Sys11AdapterTest, WritesScoresPlayerAndBall) {
    Setup(60); // Qualmbury: 0x6FB / 0x70B, player 0xB3
    EMUIO.PlayerScores[1].Set(4321);
    EMUIO.HighScores[2].Set(7654321);
    std::memcpy(EMUIO.HighScoreInitials[2], "XYZ", 4);
    EMUIO.CurrentPlayer = 2;
    EMUIO.PlayerBall[1] = 3;
    EmuHW.WriteGameStatus();
    EXPECT_EQ(std::memcmp(Ram(0x204), "\x00\x00\x43\x21", 4), 0);
    // Entries are four bytes for scores and three for initials, so high score 3 lies 8 bytes into
    // its table and its initials 6 bytes into theirs.
    EXPECT_EQ(std::memcmp(Ram(0x6FB + 8), "\x07\x65\x43\x21", 4), 0);
    EXPECT_EQ(std::memcmp(Ram(0x70B + 6), "XYZ", 3), 0);
    // Player 2 goes back as 1, the reverse of the read.
    EXPECT_EQ(*Ram(0xB3), 1);
    EXPECT_EQ(*Ram(0x38), 3);
    EmuHW.ReadGameStatus(); // and back
    EXPECT_EQ(EMUIO.HighScores[2].Value(), 7654321u);
}

TEST_F(Sys11AdapterTest, KelvarnReportsOnlyThePlayersInTheGame) {
    Setup(114);
    // All four players get 1000 in RAM, but the count byte of 1 means two players, so the scores
    // of players 3 and 4 must read as 0.
    for (int p = 0; p < 4; p++) Put(static_cast<uint16_t>(0x200 + 4 * p), {0, 0, 0x10, 0x00});
    *Ram(0xB2) = 1;
    EmuHW.ReadGameStatus();
    EXPECT_EQ(EMUIO.PlayerScores[1].Value(), 1000u);
    EXPECT_EQ(EMUIO.PlayerScores[2].Value(), 0u);
    EXPECT_EQ(EMUIO.PlayerScores[3].Value(), 0u);
    EXPECT_EQ(EmuHW.GetNumPlayers(), 2);
}

TEST_F(Sys11AdapterTest, DisplayCodeInitialsAndTheGrandChampionSlot) {
    Setup(28);                          // Kestrabel: grand champion 0x5D1 / 0x5D5
    // In this code 0 is a space, 1 to 10 are the digits 0 to 9, and 11 to 36 are A to Z.
    Put(0x71E, {11, 12, 1, 0, 36, 10}); // "AB0", " Z9"
    Put(0x5D1, {0x02, 0x00, 0x00, 0x00});
    Put(0x5D5, {13, 14, 15});
    EmuHW.ReadGameStatus();
    EXPECT_STREQ(EMUIO.HighScoreInitials[0], "AB0");
    EXPECT_STREQ(EMUIO.HighScoreInitials[1], " Z9");
    EXPECT_STREQ(EMUIO.ChampionInitials, "CDE");
    EXPECT_EQ(EMUIO.ChampionScore.Value(), 2000000u);

    // The write-back puts high score 1 into the grand champion slot.
    EMUIO.ChampionScore.Set(5);
    EMUIO.HighScores[0].Set(3000000);
    std::memcpy(EMUIO.HighScoreInitials[0], "Q1 ", 4);
    EmuHW.WriteGameStatus();
    EXPECT_EQ(std::memcmp(Ram(0x5D1), "\x03\x00\x00\x00", 4), 0);
    // Q is the 17th letter, so its code is 10 + 17 = 27; the digit 1 is 2 and the space is 0.
    const uint8_t code[3] = {27, 2, 0};
    EXPECT_EQ(std::memcmp(Ram(0x5D5), code, 3), 0);
    EXPECT_EQ(std::memcmp(Ram(0x71E), code, 3), 0);
}

TEST_F(Sys11AdapterTest, GameInitSetsTheTablesSwitches) {
    Setup(57); // Tessmoor closes 11, 12, 13 and opens 9
    // Closed beforehand so that its opening by GameInit can be seen. Switch 10 stays out of it and
    // shows that neighbours aren't touched.
    Emu_SetSwitch(9, 1);
    EmuHW.GameInit();
    EXPECT_EQ(Emu_GetSwitch(11) + Emu_GetSwitch(12) + Emu_GetSwitch(13), 3);
    EXPECT_EQ(Emu_GetSwitch(9), 0);
    EXPECT_EQ(Emu_GetSwitch(10), 0);
}

TEST_F(Sys11AdapterTest, SolenoidHooksOfTheTables) {
    static int port = -1, special = -1;
    // Recorders in place of the table hooks; they show which one a bank hook passes its byte to.
    Board6800_TableHooks.SolenoidPort = [](int b) { port = b; };
    Board6800_TableHooks.SpecialSolenoids = [](int b) { special = b; };

    Setup(7); // Dapplemere keeps bits 2 and 7 as its two hook bits
    // 0x84 has bits 2 and 7 set, so both flags go on. The next write, 0x04, lacks bit 7 and must
    // switch the second one off again.
    EmuHW.SolenoidBankHook[1](0x84);
    EXPECT_EQ(Sys11_PortHookBitA, 1);
    EXPECT_EQ(Sys11_PortHookBitB, 1);
    EmuHW.SolenoidBankHook[1](0x04);
    EXPECT_EQ(Sys11_PortHookBitB, 0);

    Setup(54);
    // Table 54 forwards bank 1 to the port hook, while table 101 below forwards bank 2 to the
    // special solenoids. Each leaves the other's bank without a hook, which also shows that Setup
    // removed the previous table's.
    EmuHW.SolenoidBankHook[1](0x04);
    EXPECT_EQ(port, 0x04);
    EXPECT_EQ(EmuHW.SolenoidBankHook[2], nullptr);

    Setup(101);
    EmuHW.SolenoidBankHook[2](0x05);
    EXPECT_EQ(special, 0x05);
    EXPECT_EQ(EmuHW.SolenoidBankHook[1], nullptr);
}

} // namespace sys11_board_test

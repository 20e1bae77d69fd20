/*
 * Runs one pinball board emulation through its public entry points and compares lamps, solenoids,
 * display segments, scores and RAM with exact values. Some tests boot a small test ROM through the
 * fixture and advance it with Step. Others set table 46 up without a ROM and call the display or
 * score routines directly. Most state lives in globals such as Ravelmark_Board, Ravelmark_Block
 * and EMUIO, so the fixture wipes the board and ROM pieces before each test, and tests overwrite
 * what the ROM left behind before checking a single path.
 */
#include "boards/BoardTestSupport.h"

#include "boards/RavelmarkBoard.h"
#include "emu/chips/M6821.h"

#include <cstring>
#include <vector>

namespace ravelmark_board_test {

// Gives each bank from 1 to 4 its own value, so a reading shows which bank was asked for: bank 3
// answers 0x30 and bank 4 answers 0x40. Other bank numbers answer 0.
uint8_t Dips(int bank) {
    return bank >= 1 && bank <= 4 ? static_cast<uint8_t>(0x10 * bank) : 0;
}
// At namespace scope because the lambda that fills it has no captures; SetUp empties it between
// tests.
std::vector<std::pair<uint8_t, uint8_t>> gPortWrites;

class RavelmarkTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        std::memset(&Ravelmark_Board, 0, sizeof(Ravelmark_Board));
        for (BoardRomPiece& p : Ravelmark_RomPieces) p = {};
        gPortWrites.clear();
    }
    // Prepares the machine in dependency order: the sound table, table setup and ROM pieces must
    // be in place before Emu_Init starts it. The DIP and sound port hooks are also installed
    // before the first step, so they see what the ROM does from its start.
    void Boot() {
        EmuHW.SoundCommandTable = sounds.Data();
        ASSERT_EQ(Ravelmark_TableSetup(46), 1);
        ASSERT_TRUE(TestBoard_PlaceRoms(TestBoard::Ravelmark, 46));
        Ravelmark_DipReader = Dips;
        Ravelmark_SoundBoardPort = [](uint8_t ca2, uint8_t a) { gPortWrites.emplace_back(ca2, a); };
        ASSERT_EQ(Emu_Init(), 1);
    }
    uint8_t* Ram(uint16_t a) { return Ravelmark_Board.Memory + a; }
    // Port writes as the CPU makes them, with the port's lines as outputs.
    void Pia0A(uint8_t v) {
        // Bit 2 of a 6821 control register selects the data register at the port's address. With
        // it clear, the write would land in the direction register instead.
        M6821Chips[0].CRA |= 0x04;
        M6821Chips[0].DDRA = 0xFF;
        Ravelmark_WriteByte(0x88, v);
    }
    void Pia1B(uint8_t v) {
        M6821Chips[1].CRB |= 0x04;
        M6821Chips[1].DDRB = 0xFF;
        Ravelmark_WriteByte(0x92, v);
    }
};

TEST_F(RavelmarkTest, OurRomBootsAndDrivesTheMachine) {
    Boot();
    EMUIO.Switches[0] = 0x5C;
    Step();
    EXPECT_EQ(*Ram(0x12), 0x5C);
    // Two nibbles share a lamp byte, odd ones in the high half: nibble 5 is the upper half of byte
    // 2, and its bit 1 is therefore 0x20.
    EXPECT_EQ(EMUIO.Lamps[2], 0x20);            // chain 1, nibble 5, bit 1
    EXPECT_EQ(EMUIO.Lamps[7] & 0xF0, 0xF0);     // chain 2 keeps selector 0: nibble 15
    // Momentary numbers count from 0 while solenoids count from 1, so number 2 is solenoid 3, bit
    // 2 of byte 0.
    EXPECT_EQ(EMUIO.Solenoids[0], 0x04);        // momentary 2, set once
    EXPECT_EQ(EMUIO.Solenoids[2], 0x04);        // continuous: solenoid 19
    EXPECT_EQ(EMUIO.AlphaSegments[2][0], 0x4F); // player 1, column 2: digit 3
    EXPECT_EQ(EMUIO.AlphaSegments[5][0], 0x4F); // the latch is committed again at columns 5 and 6
    EXPECT_EQ(EMUIO.AlphaSegments[6][0], 0x4F);
    EXPECT_EQ(EMUIO.AlphaSegments[5][2], 0x6F); // status display: digit 9
    EXPECT_EQ(EMUIO.HealthLED & 1, 1);
    ASSERT_FALSE(gPortWrites.empty());
    // DipBanks counts from 0, so entry 2 holds bank 3, for which Dips answers 0x30.
    EXPECT_EQ(Ravelmark_DipBanks[2], 0x30);

    // Five ticks of 3,126 cycles: PIA 1 CA1 four times a step, PIA 0 CB1 on even ticks.
    const uint8_t cb1 = *Ram(0x10), ca1 = *Ram(0x11);
    Step();
    EXPECT_EQ(*Ram(0x11) - ca1, 4);
    Step();
    EXPECT_EQ(*Ram(0x11) - ca1, 8);
    // The first step used ticks 1 to 5. The next two cover 6 to 10 and then 1 to 5 again, so they
    // bring three and two CB1 edges; a single step would not give a fixed count.
    EXPECT_EQ(*Ram(0x10) - cb1, 5); // ticks 6, 8, 10, 2, 4
}

TEST_F(RavelmarkTest, DigitsSwitchesAndDips) {
    Boot();
    Step();
    // Set by hand, with the latches zeroed, so the result doesn't depend on where the ROM stopped
    // in its display scan.
    Ravelmark_Block.LatchesOpen = 1;
    std::memset(Ravelmark_Block.DigitLatches, 0, 5);
    Pia0A(0x7F); // low nibble 0xF: no digit; bits 5-7 pick DIP bank 1
    EXPECT_EQ(std::memcmp(Ravelmark_Block.DigitLatches, "\0\0\0\0\0", 5), 0);
    EXPECT_EQ(Ravelmark_Block.InputSelect, 1);
    // The high nibble is the digit value and the low nibble picks the display by its clear bit.
    // 0x1B is value 1 with low nibble 1011, so latch 2 gets 0x06, the two right-hand segments.
    Pia0A(0x1B); // digit 1 for display 3 (lowest clear bit 2), switch matrix
    EXPECT_EQ(Ravelmark_Block.DigitLatches[2], 0x06);
    EXPECT_EQ(Ravelmark_Block.InputSelect, 0);
    Pia0A(0xBB); // values 10..15 are blank
    EXPECT_EQ(Ravelmark_Block.DigitLatches[2], 0x00);

    M6821Chips[0].CRA |= 0x04;
    // Turns port A's lines into inputs, so the reads below return what the board puts on the pins
    // and not the last byte written.
    M6821Chips[0].DDRA = 0x00;
    EMUIO.Switches[3] = 0x99;
    Ravelmark_Block.SwitchStrobe = 0;
    Ravelmark_Block.StrobeBit5 = 0;
    Ravelmark_Block.InputSelect = 0;
    EXPECT_EQ(Ravelmark_ReadByte(0x88), 0x00); // no strobe bit: 0
    // Bit 3 of the strobe selects switch byte 3, which holds 0x99.
    Ravelmark_Block.SwitchStrobe = 0x08;
    EXPECT_EQ(Ravelmark_ReadByte(0x88), 0x99);
    // The strobe is still on, yet the read gives bank 4's 0x40: a nonzero input select replaces
    // the switch matrix.
    Ravelmark_Block.InputSelect = 4;
    EXPECT_EQ(Ravelmark_ReadByte(0x188), 0x40); // PIA 0 repeats in every page of the I/O range
}

TEST_F(RavelmarkTest, MomentarySolenoidsAndTheFlipperFilter) {
    Boot();
    Step();
    std::memset(EMUIO.Solenoids, 0, 3);
    // The low nibble 9 is solenoid 10, which is bit 1 of byte 1.
    Pia1B(0xF9);
    EXPECT_EQ(EMUIO.Solenoids[1], 0x02); // solenoid 10
    EMUIO.Solenoids[1] = 0;
    Pia1B(0xF9); // the same number again: not set again
    EXPECT_EQ(EMUIO.Solenoids[1], 0x00);
    // Turns on a solenoid in byte 0, so the clear that follows has something to remove.
    Pia1B(0xF4);
    Pia1B(0xFF); // 15 clears solenoids 1-15
    EXPECT_EQ(EMUIO.Solenoids[0], 0x00);

    EMUIO.Solenoids[2] = 0x04; // solenoid 19: the buttons pass
    int l = 1, r = 1;
    Ravelmark_FilterFlipperButtons(&l, &r, nullptr, nullptr);
    EXPECT_EQ(l + r, 2);
    EMUIO.Solenoids[2] = 0;
    // With solenoid 19 off, the buttons still pass for three calls and are dropped on the fourth.
    // Both are set again in each round because the filter writes its answer through the pointers.
    for (int frame = 1; frame <= 4; frame++) {
        l = r = 1;
        Ravelmark_FilterFlipperButtons(&l, &r, nullptr, nullptr);
        EXPECT_EQ(l + r, frame < 4 ? 2 : 0) << frame;
    }
    EMUIO.Solenoids[2] = 0x04;
    l = r = 1;
    Ravelmark_FilterFlipperButtons(&l, &r, nullptr, nullptr);
    EXPECT_EQ(l + r, 2);
}

TEST_F(RavelmarkTest, FramesOnEverySecondScan) {
    // Needs no ROM: the rows are filled by hand and each DisplayUpdate call stands for one scan.
    ASSERT_EQ(Ravelmark_TableSetup(46), 1);
    Ravelmark_DisplayReset();
    Ravelmark_Block.Rows[0][1] = 0x06;
    Ravelmark_DisplayUpdate(); // first scan: built
    EXPECT_EQ(EMUIO.AlphaSegments[1][0], 0x06);
    Ravelmark_Block.Rows[1][0] = 0x3F; // player 2, first digit: position 8
    Ravelmark_DisplayUpdate();         // second: nothing
    EXPECT_EQ(EMUIO.AlphaSegments[8][0], 0);
    Ravelmark_Block.Rows[2][3] = 0x5B;
    Ravelmark_DisplayUpdate(); // holds what both scans drew; commas at 0, 3, 8, 11
    // A comma adds 0x8080 to the segments: 0x3F becomes 0x80BF here, and 0x5B becomes 0x80DB
    // below.
    EXPECT_EQ(EMUIO.AlphaSegments[8][0], 0x80BF);
    EXPECT_EQ(EMUIO.AlphaSegments[3][1], 0x80DB);
    // Building a frame empties the rows, so old digits don't carry over into the next one.
    EXPECT_EQ(Ravelmark_Block.Rows[1][0], 0);
}

TEST_F(RavelmarkTest, ScoresAndNvram) {
    ASSERT_EQ(Ravelmark_TableSetup(46), 1);
    // Scores are packed BCD, high digits first, with 0xF as a blank digit: FF 01 23 45 reads as
    // 12345.
    const uint8_t p2[4] = {0xFF, 0x01, 0x23, 0x45};
    std::memcpy(Ram(4), p2, 4);
    std::memset(Ram(0x2CA), 0xFF, 4);
    *Ram(0x38) = 2;
    *Ram(0x37) = 3;
    Ravelmark_ReadPlayerScores();
    Ravelmark_ReadPlayerAndBall();
    Ravelmark_ReadTopScore();
    EXPECT_EQ(EMUIO.PlayerScores[1].Value(), 12345u);
    EXPECT_EQ(EMUIO.CurrentPlayer, 2);
    EXPECT_EQ(EMUIO.PlayerBall[1], 3);
    EXPECT_EQ(EMUIO.ChampionScore.Value(), 0u); // all blank
    EMUIO.ChampionScore.Set(7654321);
    Ravelmark_WriteTopScore();
    // The write-back pads with a zero digit, not a blank, so seven digits start with 0x07.
    const uint8_t top[4] = {0x07, 0x65, 0x43, 0x21};
    EXPECT_EQ(std::memcmp(Ram(0x2CA), top, 4), 0);
    Ravelmark_ReadTopScore();
    EXPECT_EQ(EMUIO.HighScores[2].Value(), 7654321u);
    *Ram(0x38) = 5;
    Ravelmark_ReadPlayerAndBall();
    // Player number 5 counts as no current player, and the ball stored for player 2 above is
    // cleared with it.
    EXPECT_EQ(EMUIO.CurrentPlayer, 0);
    EXPECT_EQ(EMUIO.PlayerBall[1], 0);

    // The NVRAM covers the battery-backed RAM where the top score lives.
    uint8_t* data = nullptr;
    uint32_t size = 0;
    EmuHW.GetNvram(&data, &size);
    ASSERT_EQ(data, Ravelmark_Board.Memory);
    // The top score fills 0x2CA to 0x2CD, so the saved size must go beyond its last byte.
    EXPECT_GT(size, 0x2CDu);
}

TEST_F(RavelmarkTest, AddressMapHooksAndMessages) {
    Boot();
    static std::vector<std::pair<int, int>> watched;
    static int c0 = -1;
    watched.clear();
    Ravelmark_RamWriteWatch = [](uint16_t a, uint8_t v) { watched.emplace_back(a, v); };
    Ravelmark_WriteC0Hook = [](uint8_t v) { c0 = v; };
    Ravelmark_WriteByte(0x0075, 0x12);
    Ravelmark_WriteByte(0x00C0, 0x02);
    Ravelmark_WriteByte(0x0250, 0x34);
    // Only the write to 0x75 reaches the watch: 0xC0 goes to its own hook, and 0x250 is stored
    // without being reported.
    EXPECT_EQ(watched, (std::vector<std::pair<int, int>>{{0x75, 0x12}}));
    EXPECT_EQ(c0, 2);
    EXPECT_EQ(*Ram(0x250), 0x34);
    StdoutCapture out;
    EXPECT_EQ(Ravelmark_ReadByte(0x00C0), 0xFF);
    EXPECT_EQ(Ravelmark_ReadByte(0x0500), 0x00);
    Ravelmark_WriteByte(0x01A0, 1);
    Ravelmark_WriteByte(0x5000, 1);
    const std::string text = out.Text();
    EXPECT_NE(text.find("Reading from ADDRESS SPACE @ c0 = ff"), std::string::npos);
    EXPECT_NE(text.find("illegal read @ address: 0500"), std::string::npos);
    EXPECT_NE(text.find("Writing to ADDRESS SPACE @ 1a0 = 1"), std::string::npos);
    EXPECT_NE(text.find("Writing to ROM SPACE @ 5000 = 1"), std::string::npos);
}

TEST_F(RavelmarkTest, StateRoundTripsInBothByteOrders) {
    Boot();
    Step(3);
    // Four different bytes, so a load that missed the byte swap would show.
    Ravelmark_Block.SoundWord = 0x11223344;
    const Ravelmark_BoardBlock block = Ravelmark_Block;
    for (bool swapped : {false, true}) {
        const std::vector<uint8_t> image = SaveSection(Ravelmark_SaveStateInOrder, swapped);
        ASSERT_EQ(image.size(), 65536u + 36 + 84 + 88);
        std::memset(&Ravelmark_Block, 0, sizeof(Ravelmark_Block));
        ASSERT_EQ(LoadSection(image, swapped), 1);
        EXPECT_EQ(std::memcmp(&Ravelmark_Block, &block, sizeof(block)), 0) << swapped;
    }
    std::vector<uint8_t> image = SaveSection(Ravelmark_SaveStateInOrder, false);
    // Cuts the image 20 bytes into the 36-byte CPU context, so the address space is complete and
    // the error must name the context.
    image.resize(65536 + 20);
    TraceCapture trace;
    EXPECT_EQ(LoadSection(image, false), 0);
    EXPECT_NE(trace.Text().find("Ravelmark state: the CPU context is short, 36 bytes expected"),
              std::string::npos);

    // Halves one piece after a good boot; Init checks the sizes again and refuses.
    Ravelmark_RomPieces[2].DataSize = 1024;
    trace.Clear();
    EXPECT_EQ(Ravelmark_Init(), 0);
    EXPECT_NE(trace.Text().find("Ravelmark ROM piece 2: 1024 bytes, expected 2048"), std::string::npos);
}

} // namespace ravelmark_board_test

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
    {14, "alphanumeric, variant 1"},   {45, "dot matrix, variant 2"}, {20, "dot matrix, flipper board, variant 3"},
    {32, "newer sound board, variant 4"}, {18, "variant 5"},           {11, "variant 6"},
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

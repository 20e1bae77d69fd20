/*
 * Checks how dot-matrix frames become pixels and how live display data is compared with stored
 * references. A frame keeps the three plane bytes of each eight-dot group together, while a
 * reference stores three separate planes of 512 bytes, so each layout has its own helper to set a
 * dot. A drawn dot covers two by two pixels, each corner with its own palette row. Matching counts
 * the lit planes of a dot and ignores which ones they are.
 */
#include "EmuFixture.h"

#include "emu/core/EmuDisplay.h"

namespace {

// Sets dot (r, c) of a 128-wide frame in the DmdShades layout to the given plane bits.
void SetFrameDot(uint8_t* shades, int r, int c, int planes) {
    // Row 3, column 10 gives group 49 and bit 2, so plane p is in byte 147 + p. The lowest bit is
    // the leftmost dot.
    const int g = 16 * r + c / 8;
    for (int p = 0; p < 3; ++p)
        if (planes & (1 << p)) shades[3 * g + p] = static_cast<uint8_t>(shades[3 * g + p] | (1 << (c % 8)));
}
void SetReferenceDot(uint8_t* ref, int r, int c, int planes) {
    const int k = 16 * r + c / 8;
    for (int p = 0; p < 3; ++p)
        if (planes & (1 << p)) ref[512 * p + k] = static_cast<uint8_t>(ref[512 * p + k] | (1 << (c % 8)));
}

} // namespace

class EmuDisplayTest : public EmuTest {
protected:
    void SetUp() override {
        EmuTest::SetUp();
        EmuHW.DmdWidth = 128;
        EmuHW.DmdHeight = 32;
        // The buffer is larger than the 256 by 64 pixel picture and filled with a marker, so a
        // write outside the frame shows up.
        pixels.assign(static_cast<size_t>(kPitchPixels) * 80, 0x12345678u);
    }
    uint32_t Pixel(int x, int y) const { return pixels[static_cast<size_t>(y) * kPitchPixels + x]; }
    static constexpr int kPitchPixels = 300;
    std::vector<uint32_t> pixels;
    uint8_t shades[EMU_DMD_SHADE_BYTES] = {};
};

TEST_F(EmuDisplayTest, FramesAreBuiltFromShadePlanes) {
    Dmd_SetDefaultPalette();
    Dmd_SetPalette8();
    SetFrameDot(shades, 3, 10, 0b101); // planes 0 and 2
    // The pitch is given in bytes, four per pixel, while the position (4, 2) is in pixels.
    Dmd_BuildFrame4(shades, pixels.data(), 4, 2, kPitchPixels * 4);
    const int x = 4 + 2 * 10, y = 2 + 2 * 3;
    EXPECT_EQ(Pixel(x, y), Dmd_Palette4[0][2]);
    EXPECT_EQ(Pixel(x + 1, y), Dmd_Palette4[1][2]);
    EXPECT_EQ(Pixel(x, y + 1), Dmd_Palette4[2][2]);
    EXPECT_EQ(Pixel(x + 1, y + 1), Dmd_Palette4[3][2]);
    EXPECT_EQ(Pixel(x + 1, y + 1), 0xFF030F30u);
    // An unlit dot is four black pixels; nothing is drawn outside the frame.
    for (int dx = 0; dx < 2; ++dx)
        for (int dy = 0; dy < 2; ++dy) EXPECT_EQ(Pixel(4 + dx, 2 + dy), 0xFF000000u);
    EXPECT_EQ(Pixel(3, 2), 0x12345678u);
    EXPECT_EQ(Pixel(4 + 256, 2), 0x12345678u);
    EXPECT_EQ(Pixel(4, 2 + 64), 0x12345678u);

    Dmd_BuildFrame8(shades, pixels.data(), 4, 2, kPitchPixels * 4);
    // The eight-entry palette is indexed by the plane bits themselves, 0b101 = 5, where the
    // four-entry one used the count, 2.
    EXPECT_EQ(Pixel(x, y), Dmd_Palette8[0][5]);
    EXPECT_EQ(Pixel(x + 1, y + 1), 0xFF8C551Cu);

    Dmd_SetAltPalette();
    EXPECT_EQ(Dmd_Palette4[0][3], 0xFF1932FFu);
    Dmd_SetBluePalette();
    EXPECT_EQ(Dmd_Palette4[3][1], 0xFF020028u);
}

TEST_F(EmuDisplayTest, WideDisplaysStayInsideTheShadeData) {
    Dmd_SetDefaultPalette();
    EmuHW.DmdWidth = 192;
    EmuHW.DmdHeight = 128; // more dots than the planes hold
    std::vector<uint32_t> big(static_cast<size_t>(384) * 256, 0);
    std::memset(shades, 0xFF, sizeof(shades));
    Dmd_BuildFrame4(shades, big.data(), 0, 0, 384 * 4);
    EXPECT_EQ(big[0], Dmd_Palette4[0][3]);
    // 2,048 groups of 24 per row: rows 0..84 and part of row 85.
    EXPECT_EQ(big[static_cast<size_t>(2 * 85) * 384 + 2 * 63], Dmd_Palette4[0][3]);
    // 85 rows of 24 groups use 2,040 of the 2,048. The remaining 8 cover columns 0 to 63 of row
    // 85, so column 64 is left unwritten.
    EXPECT_EQ(big[static_cast<size_t>(2 * 85) * 384 + 2 * 64], 0u);
    EXPECT_EQ(big[static_cast<size_t>(2 * 100) * 384], 0u);
}

TEST_F(EmuDisplayTest, MatchingComparesIntensities) {
    std::vector<uint8_t> ref(DMD_REFERENCE_SIZE, 0);
    SetFrameDot(shades, 0, 0, 0b001);
    SetReferenceDot(ref.data(), 0, 0, 0b100); // same count of planes, other plane
    SetFrameDot(shades, 31, 127, 0b011);
    SetReferenceDot(ref.data(), 31, 127, 0b110);
    EXPECT_EQ(Emu_DmdFrameMatches(shades, ref.data(), DMD_REFERENCE_SIZE), 1);
    // This dot is lit in the frame but dark in the reference, so row 20 alone breaks the match and
    // rows 0 to 19 still agree.
    SetFrameDot(shades, 20, 64, 0b001);
    EXPECT_EQ(Emu_DmdFrameMatches(shades, ref.data(), DMD_REFERENCE_SIZE), 0);
    EXPECT_EQ(Emu_DmdRowsMatch(shades, ref.data(), DMD_REFERENCE_SIZE, 0, 19), 1);
    EXPECT_EQ(Emu_DmdRowsMatch(shades, ref.data(), DMD_REFERENCE_SIZE, 20, 20), 0);
    // A last row before the first is an empty range. It matches without reading the data, so null
    // pointers are fine here.
    EXPECT_EQ(Emu_DmdRowsMatch(nullptr, nullptr, 0, 5, 4), 1);
    EXPECT_EQ(Dmd_FramesMatchByShade(shades, ref.data(), DMD_REFERENCE_SIZE), 1); // column 64 is right of it
    SetFrameDot(shades, 5, 63, 0b001);
    EXPECT_EQ(Dmd_FramesMatchByShade(shades, ref.data(), DMD_REFERENCE_SIZE), 0);
}

TEST_F(EmuDisplayTest, RowsOutsideTheReferenceAreNotCompared) {
    // Row 32 of a reference lies past the planes: only references that hold it compare it.
    std::vector<uint8_t> ref(DMD_REFERENCE_SIZE, 0);
    SetFrameDot(shades, 32, 3, 0b001);
    EXPECT_EQ(Emu_DmdRowsMatch(shades, ref.data(), DMD_REFERENCE_SIZE, 0, 32), 1);
    EXPECT_EQ(Dmd_FramesMatchByShade(shades, ref.data(), DMD_REFERENCE_SIZE), 1);
    // Row 32 of the third plane is at 1024 + 512 = 1536, and its 16 bytes end at 1552. The shade
    // comparison looks at the left 64 columns, so 1544 bytes are enough for it.
    std::vector<uint8_t> longer(1552, 0);
    EXPECT_EQ(Emu_DmdRowsMatch(shades, longer.data(), 1552, 0, 32), 0);
    EXPECT_EQ(Dmd_FramesMatchByShade(shades, longer.data(), 1544), 0);
    // A short reference holds only its first rows.
    std::vector<uint8_t> shortRef(1024 + 16 * 4, 0);
    SetFrameDot(shades, 10, 0, 0b111);
    // The third plane has just 64 bytes here, rows 0 to 3. Row 10 is therefore skipped, while the
    // difference in row 3 below is found.
    EXPECT_EQ(Emu_DmdRowsMatch(shades, shortRef.data(), static_cast<uint32_t>(shortRef.size()), 0, 31), 1);
    SetFrameDot(shades, 3, 0, 0b111);
    EXPECT_EQ(Emu_DmdFrameMatches(shades, shortRef.data(), static_cast<uint32_t>(shortRef.size())), 0);
    // Rows far outside the display are cut to what exists, and the real differences in between
    // still count.
    EXPECT_EQ(Emu_DmdRowsMatch(shades, ref.data(), DMD_REFERENCE_SIZE, -100, 1000), 0);
}

TEST_F(EmuDisplayTest, AlphaPositionsCompareByRowAndColumn) {
    uint16_t patterns[60] = {};
    for (int i = 0; i < 60; ++i) {
        patterns[i] = static_cast<uint16_t>(0x100 + i);
        EMUIO.AlphaSegments[i % 20][i / 20] = patterns[i];
    }
    EXPECT_EQ(Emu_AlphaMatches(patterns, 20, 20, 20), 1);
    // Column 5 of row 1 is position 25. It lies in the range 20 to 39 but not in 0 to 19, so just
    // one of the next two checks fails to match.
    EMUIO.AlphaSegments[5][1] = 0;
    EXPECT_EQ(Emu_AlphaMatches(patterns, 20, 20, 20), 0);
    EXPECT_EQ(Emu_AlphaMatches(patterns, 0, 20, 20), 1);
    // A count of zero matches, but a row width of zero or a negative start does not.
    EXPECT_EQ(Emu_AlphaMatches(patterns, 7, 0, 20), 1);
    EXPECT_EQ(Emu_AlphaMatches(patterns, 0, 4, 0), 0);
    EXPECT_EQ(Emu_AlphaMatches(patterns, -1, 4, 20), 0);
    // 16 positions a row.
    uint16_t sixteen[32] = {};
    for (int i = 0; i < 32; ++i) {
        sixteen[i] = static_cast<uint16_t>(i + 1);
        EMUIO.AlphaSegments[i % 16][i / 16] = sixteen[i];
    }
    EXPECT_EQ(Emu_AlphaMatches(sixteen, 0, 32, 16), 1);
}

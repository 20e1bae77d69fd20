/*
 * Expands packed shade planes into 32-bit pixels and checks what the machine shows against stored
 * references. The palette setters copy a constant colour table into one of the two global
 * palettes, and the frame builders read those globals, so a palette has to be set before the first
 * frame or every pixel comes out as 0. Both builders run the same template and differ in how three
 * plane bits become a palette index. The dot matchers share RowsMatch and differ in the rows and
 * columns they pass, while the alphanumeric matcher reads EMUIO directly.
 */
#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"

#include <cstring>

uint32_t Dmd_Palette4[4][4];
uint32_t Dmd_Palette8[4][8];

namespace {

constexpr uint32_t kDefaultPalette[4][4] = {
    {0xFF000000, 0xFF1C3D9F, 0xFF2856DC, 0xFF3675FF},
    {0xFF000000, 0xFF001658, 0xFF02217A, 0xFF07318D},
    {0xFF000000, 0xFF111C43, 0xFF152657, 0xFF1A337C},
    {0xFF000000, 0xFF040B25, 0xFF030F30, 0xFF021545},
};
constexpr uint32_t kAltPalette[4][4] = {
    {0xFF000000, 0xFF0F1E64, 0xFF1428A0, 0xFF1932FF},
    {0xFF000000, 0xFF0A143C, 0xFF0F1E64, 0xFF14288C},
    {0xFF000000, 0xFF0A1428, 0xFF0C1850, 0xFF0F1E78},
    {0xFF000000, 0xFF020414, 0xFF040828, 0xFF060C3C},
};
constexpr uint32_t kBluePalette[4][4] = {
    {0xFF000000, 0xFF000078, 0xFF0000BE, 0xFF0000FF},
    {0xFF000000, 0xFF00005A, 0xFF000078, 0xFF00008C},
    {0xFF000000, 0xFF00003C, 0xFF00005A, 0xFF000078},
    {0xFF000000, 0xFF020028, 0xFF000032, 0xFF00003C},
};
constexpr uint32_t kPalette8[4][8] = {
    {0xFF000000, 0xFF2A231C, 0xFF544638, 0xFF7E6954, 0xFFA88C70, 0xFFD2AF8C, 0xFFFCD2A8, 0xFFFFF5C4},
    {0xFF000000, 0xFF2A1C0E, 0xFF54381C, 0xFF7E542A, 0xFFA87038, 0xFFD28C46, 0xFFFCA854, 0xFFFFC462},
    {0xFF000000, 0xFF231C12, 0xFF463824, 0xFF695436, 0xFF8C7048, 0xFFAF8C5A, 0xFFD2A86C, 0xFFF5C47E},
    {0xFF000000, 0xFF2A1915, 0xFF382815, 0xFF543715, 0xFF70461C, 0xFF8C551C, 0xFFA86423, 0xFFC47323},
};

// 2,048 groups of eight dots, which is 128 rows at a width of 128.
constexpr int kGroups = EMU_DMD_SHADE_BYTES / 3;
constexpr uint32_t kPlaneSize = 512;

// Number of set bits among the three plane bits of a dot.
int Intensity4(uint8_t p0, uint8_t p1, uint8_t p2, int bit) {
    return ((p0 >> bit) & 1) + ((p1 >> bit) & 1) + ((p2 >> bit) & 1);
}

// Reads the planes as a binary number with p0 lowest, so plane bits 1, 0, 1 give 5 where
// Intensity4 gives 2.
int Intensity8(uint8_t p0, uint8_t p1, uint8_t p2, int bit) {
    return ((p0 >> bit) & 1) | (((p1 >> bit) & 1) << 1) | (((p2 >> bit) & 1) << 2);
}

template <int Levels, class Level>
void BuildFrame(const uint8_t* shades, uint32_t* pixels, int x, int y, int pitch,
                const uint32_t (&palette)[4][Levels], Level level) {
    if (!shades || !pixels) return;
    const int width = EmuHW.DmdWidth > 0 ? EmuHW.DmdWidth : 0;
    const int height = EmuHW.DmdHeight > 0 ? EmuHW.DmdHeight : 0;
    // Rounds down, so a width that is not a multiple of 8 loses its last dots.
    const int groupsPerRow = width / 8;
    uint8_t* base = reinterpret_cast<uint8_t*>(pixels);
    for (int r = 0; r < height; ++r) {
        // The pitch counts bytes, hence the byte pointer; widening before the multiplication keeps
        // a large offset from overflowing int.
        uint32_t* top = reinterpret_cast<uint32_t*>(base + static_cast<ptrdiff_t>(y + 2 * r) * pitch);
        uint32_t* bottom = reinterpret_cast<uint32_t*>(base + static_cast<ptrdiff_t>(y + 2 * r + 1) * pitch);
        for (int c = 0; c < groupsPerRow * 8; ++c) {
            const int g = r * groupsPerRow + c / 8;
            if (g >= kGroups) return; // the shade data holds no more
            const int l = level(shades[3 * g], shades[3 * g + 1], shades[3 * g + 2], c % 8);
            // Nothing is clipped here: the caller provides room for twice the width and twice the
            // height in pixels from (x, y).
            const int px = x + 2 * c;
            // The palette set is the place within the 2 x 2 block: 0 and 1 on the upper line, 2
            // and 3 on the lower.
            top[px] = palette[0][l];
            top[px + 1] = palette[1][l];
            bottom[px] = palette[2][l];
            bottom[px + 1] = palette[3][l];
        }
    }
}

// Compares dot intensities of frame rows first..last, columns 0..columns-1, against a reference
// of referenceSize bytes; rows whose reference bytes do not all lie inside it are not compared.
int RowsMatch(const uint8_t* frame, const uint8_t* reference, uint32_t referenceSize, int first, int last,
              int columns) {
    // Tested before the pointers, so an empty range matches even without data.
    if (first > last) return 1;
    if (!frame || !reference) return 0;
    if (first < 0) first = 0;
    const int frameRows = EMU_DMD_SHADE_BYTES / 48; // 16 groups of 3 bytes a row
    if (last >= frameRows) last = frameRows - 1;
    const uint32_t rowBytes = static_cast<uint32_t>(columns / 8);
    int result = 1;
    for (int r = first; r <= last; ++r) {
        const uint32_t k0 = 16u * static_cast<uint32_t>(r);
        // The third plane ends last, so testing it covers the other two. With 1,536 bytes and 128
        // columns, row 31 needs 1024 + 496 + 16 = 1,536 and is compared. A skipped row leaves the
        // result alone, so a reference too short for every row gives 1.
        if (2 * kPlaneSize + k0 + rowBytes > referenceSize) continue;
        for (int c = 0; c < columns; ++c) {
            // The row stride is fixed at 16 groups whatever EmuHW.DmdWidth says, so the frame must
            // be 128 dots wide.
            const int g = 16 * r + c / 8;
            const int bit = c % 8;
            const uint32_t k = k0 + static_cast<uint32_t>(c / 8);
            // The frame interleaves its planes byte by byte, while the reference keeps them 512
            // bytes apart.
            const int a = Intensity4(frame[3 * g], frame[3 * g + 1], frame[3 * g + 2], bit);
            const int b =
                Intensity4(reference[k], reference[kPlaneSize + k], reference[2 * kPlaneSize + k], bit);
            if (a != b) result = 0;
        }
    }
    return result;
}

} // namespace

void Dmd_SetDefaultPalette() {
    std::memcpy(Dmd_Palette4, kDefaultPalette, sizeof(Dmd_Palette4));
}

void Dmd_SetAltPalette() {
    std::memcpy(Dmd_Palette4, kAltPalette, sizeof(Dmd_Palette4));
}

void Dmd_SetBluePalette() {
    std::memcpy(Dmd_Palette4, kBluePalette, sizeof(Dmd_Palette4));
}

void Dmd_SetPalette8() {
    // Fills the separate eight-level table, leaving the four-level colours as they are.
    std::memcpy(Dmd_Palette8, kPalette8, sizeof(Dmd_Palette8));
}

void Dmd_BuildFrame4(const uint8_t* shades, uint32_t* pixels, int x, int y, int pitch) {
    BuildFrame(shades, pixels, x, y, pitch, Dmd_Palette4, Intensity4);
}

void Dmd_BuildFrame8(const uint8_t* shades, uint32_t* pixels, int x, int y, int pitch) {
    BuildFrame(shades, pixels, x, y, pitch, Dmd_Palette8, Intensity8);
}

int Emu_DmdFrameMatches(const uint8_t* frame, const uint8_t* reference, uint32_t referenceSize) {
    return RowsMatch(frame, reference, referenceSize, 0, 31, 128);
}

int Emu_DmdRowsMatch(const uint8_t* frame, const uint8_t* reference, uint32_t referenceSize, int first,
                     int last) {
    return RowsMatch(frame, reference, referenceSize, first, last, 128);
}

int Dmd_FramesMatchByShade(const uint8_t* frame, const uint8_t* reference, uint32_t referenceSize) {
    // Row 32 needs 1024 + 512 + 8 = 1,544 bytes, so a reference of DMD_REFERENCE_SIZE is compared
    // up to row 31.
    return RowsMatch(frame, reference, referenceSize, 0, 32, 64);
}

int Emu_AlphaMatches(const uint16_t* patterns, int first, int count, int perRow) {
    if (count <= 0) return 1;
    if (!patterns || first < 0 || perRow < 1) return 0;
    // The 64-bit counter keeps first + count from overflowing. Patterns are indexed by absolute
    // position, so the array must reach first + count entries.
    for (int64_t i = first; i < static_cast<int64_t>(first) + count; ++i) {
        const int64_t row = i / perRow;
        const int64_t column = i % perRow;
        // With 20 per row, position 25 is column 5 of row 1. The remainders keep larger positions
        // inside the array by wrapping them round.
        if (EMUIO.AlphaSegments[column % EMU_ALPHA_POSITIONS][row % EMU_ALPHA_ROWS] != patterns[i]) return 0;
    }
    return 1;
}

#pragma once

// The reference pictures of a table's dot-matrix goals and display states: 128 x 32 dots as three
// 512-byte planes one after the other (32 rows of 16 bytes, the least significant bit of a byte
// its leftmost dot; a dot's shade is the number of planes that set it), the form that
// Emu_DmdFrameMatches, Emu_DmdRowsMatch and Dmd_FramesMatchByShade compare with the display.
// A table draws its pictures once, from words in the display's built-in small font (3 x 5 dots a
// letter, CPBDotController), blown up to the size the machine shows them in, and from frames and
// bars.

#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "engine/ResourceArchive.h"

#include <array>
#include <cstdint>
#include <vector>

using DotPicture = std::array<uint8_t, DMD_REFERENCE_SIZE>;
// A picture in the display's own shade layout (EMUIO.DmdShades: three bytes for each group of 8
// dots, one per plane), what a table copies over the display to show a picture of its own.
using DotShades = std::array<uint8_t, EMU_DMD_SHADE_BYTES>;

// A dot in shade 0 (dark) to 3; dots outside the picture are left out.
void DotPicture_Dot(DotPicture& picture, int x, int y, int shade);
// A filled box and a frame `thickness` dots wide (corners inclusive).
void DotPicture_Box(DotPicture& picture, int x0, int y0, int x1, int y1, int shade);
void DotPicture_Frame(DotPicture& picture, int x0, int y0, int x1, int y1, int thickness, int shade);
// Text in the small font, each font dot drawn as scale x scale dots, one font dot between letters,
// from its top-left corner; characters the font lacks leave a letter's gap. The width drawn.
int DotPicture_Text(DotPicture& picture, const char* text, int x, int y, int scale, int shade);
// The width the text takes at that scale.
int DotPicture_TextWidth(const char* text, int scale);
// The text centred across the picture's width.
void DotPicture_CentredText(DotPicture& picture, const char* text, int y, int scale, int shade);
// The picture in the shade layout; the bytes past its 1,536 stay dark.
DotShades DotPicture_Shades(const DotPicture& picture);
// The program's own promotion screen (four lines of text) in the shade layout, which tables show
// in place of attract-mode screens of their machines.
const DotShades& DotPictures_PromotionScreen();
// The shade of a dot (0 outside the picture).
int DotPicture_Shade(const DotPicture& picture, int x, int y);

// ---- The pictures of a table's profile ----

// The two layouts of a picture in a package: a reference picture (three 512-byte planes) and a
// display page (the display's own shade layout, all 6,144 bytes).
constexpr uint32_t kTablePictureBytes = DMD_REFERENCE_SIZE;
constexpr uint32_t kTablePageBytes = EMU_DMD_SHADE_BYTES;
constexpr int kTablePicturesMax = 12;
// Where the pictures lie: items of the table's own package (the catalogue's, which holds its
// flyer and definition in items 0 and 1) from item 16 on, in the profile's order.
constexpr uint32_t kTablePictureFirstItem = 16;

// Picture i of a profile in the table's own package (the catalogue's package number).
constexpr RSID TablePictureRsid(uint32_t ownPackage, int i) {
    return RSID((ownPackage << 16) | (kTablePictureFirstItem + uint32_t(i)));
}

// One picture a table class compares with its display or shows on it: the resource of the
// table's package that holds the machine's own frame, and our own drawing that stands in while
// the package does not hold it.
struct TablePictureSpec {
    const char* name = nullptr;  // "A", "REPLAY"
    const char* shows = nullptr; // what the machine's frame shows, for the table list
    RSID rsid = 0;
    uint32_t size = kTablePictureBytes; // kTablePictureBytes or kTablePageBytes
    // Our own drawing in the same layout (size bytes).
    const uint8_t* (*draw)() = nullptr;
};

// The pictures of a profile as a table uses them: from its package when the package holds them,
// else our own drawings.
class TablePictures {
public:
    // The profile's list (at most kTablePicturesMax); every picture is our drawing until Load.
    void Use(const TablePictureSpec* specs, int count);
    // Every picture of the list from the open packages: the package's own when it holds the
    // resource in the picture's size, else our drawing. One log line for each says which.
    void Load(const char* tableName);
    int Count() const { return mCount; }
    // Picture i (0 to Count() - 1, null outside): the package's bytes, or our drawing.
    const uint8_t* Data(int i) const;
    bool FromPackage(int i) const { return i >= 0 && i < mCount && !mOwn[i].empty(); }
    // The display's rows first..last (0..31: the whole frame) equal reference picture i.
    bool Shown(int i, int first = 0, int last = 31) const;

private:
    const TablePictureSpec* mSpecs = nullptr;
    int mCount = 0;
    std::vector<uint8_t> mOwn[kTablePicturesMax];
};

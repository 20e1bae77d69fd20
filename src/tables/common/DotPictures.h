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

#include <array>
#include <cstdint>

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

// A reference picture a table compares with the display, which may be missing (null): a missing
// one never matches, and says so in the log once.
struct DotPictureRef {
    const char* name;
    const uint8_t* picture; // DMD_REFERENCE_SIZE bytes, or null
    int32_t missingLogged;

    // The display's rows first..last (0..31: the whole frame) equal the picture's.
    bool Matches(int first = 0, int last = 31);
};

#pragma once

#include "table/DmdClip.h"

#include <cstdint>

struct BitmapHeader;

// Lets a table module draw on the machine's dot-matrix display itself: it plays display clips
// (handing one decoded frame in six updates to the HUD dot-matrix control, which shows it instead
// of the shade planes), fills EMUIO's shade planes with one shade while no clip plays, runs a wipe
// band over the large-font rows, and draws text into the shade planes with a built-in 3 x 5 font
// and a large digit font cut from a picture. The display is addressed as rows of 128 dots: dot
// (X, Y) is bit X mod 8 of plane byte X / 8 + 16 Y.
class CPBDotController {
public:
    struct SmallGlyph {
        uint32_t width;
        uint32_t height;
        uint8_t dots[28]; // 5 rows of 5 bytes, one byte a dot
    };
    struct LargeGlyph {
        uint32_t width;
        uint32_t height;
        uint8_t dots[280]; // up to 28 rows of 10 bytes
    };
    static constexpr int kSmallGlyphs = 36; // 0-9, A-Z
    static constexpr int kLargeGlyphs = 11; // 0-9, the comma
    static constexpr int kLargeMaxWidth = 10;
    static constexpr int kLargeMaxHeight = 28;
    static constexpr uint32_t kDigitFontPicture = 0x13FF0000;
    static constexpr int kFrameSkip = 6;

    CPBDotController();
    virtual ~CPBDotController() = default;

    // 0 (nothing changed) while the stored position has a negative coordinate; else stores it.
    virtual int MoveTo(int32_t x, int32_t y);
    virtual int ResetPosition();
    // Once per frame: the clip frame, then (while no clip plays) the fill and the wipe band.
    virtual int Update();

    // Starts the clip named by the path's file name (found through the table's enum file under
    // "RSID_THALVERCROSS_DMD"); 0 for the bare clip folder.
    int LoadClip(const char* path, int32_t clipId, uint32_t soundRsid);
    // 0 for a null text.
    int DrawText(const char* text, int32_t x, int32_t y);
    int32_t GetTextWidth(const char* text) const;
    int LoadDigitFont();
    int CutGlyph(LargeGlyph* glyph, int width, int height, const BitmapHeader* picture, int x, int y);

    SmallGlyph mSmallFont[kSmallGlyphs];
    LargeGlyph mLargeFont[kLargeGlyphs];
    int32_t mPosX = 0;
    int32_t mPosY = 0;
    int32_t mClipPlaying = 0;
    int32_t mLargeFontOn = 0;
    int32_t mClipId = -1;
    int32_t mFillShades = 0;
    int32_t mWipeTop = -1;
    int32_t mWipeBottom = -1;
    int32_t mWipeTimer = 100;
    DmdClipCursor mClipCursor = {};
    int32_t mFrameSkip = 0;
    int32_t mClipBitsPerPixel = 4;

private:
    void DrawGlyphDots(const uint8_t* dots, int width, int height, int stride, int gx, int gy) const;
};

// The display clip's tint: red 144/256, green 240/256, blue and alpha 256/256.
extern const int kDotControllerTint[4];

/*
 * Feeds the dot display from two sources, decoded clip frames and dots written straight into the
 * shade planes. LoadClip leaves a cursor that Update advances until the decoder ends it. While no
 * clip plays, each Update refills the planes, so text has to be drawn after it in the same frame
 * to be seen. Update also moves the wipe band, which DrawGlyphDots reads to leave out rows of
 * large text. The small font is ready after construction, but the large one stays blank until
 * LoadDigitFont has run.
 */
#include "table/CPBDotController.h"

#include "emu/core/EmuHW.h"
#include "engine/KeyedFile.h"
#include "engine/Log.h"
#include "engine/ResourceArchive.h"
#include "gui/GUIControlBase.h"
#include "platform/AudioVoices.h"
#include "platform/BitmapHeader.h"
#include "platform/FrameTiming.h"
#include "table/CPBTable.h"
#include "table/GUIDuzerizDotDisplay.h"
#include "table/TableGlobals.h"
#include "table/TableHudLink.h"
#include "table/TableSound.h"

#include <cstring>

const int kDotControllerTint[4] = {144, 240, 256, 256};

namespace dot_controller {

// The built-in small font: width and five rows ('#' a lit dot) of the digits and the letters.
struct SmallGlyphDef {
    int width;
    const char* rows[5];
};
// Indexed by GlyphOf. No glyph may be wider than 5, because the constructor unpacks each row into
// 5 bytes of the dots array.
constexpr SmallGlyphDef kSmallFont[CPBDotController::kSmallGlyphs] = {
    {3, {"###", "#.#", "#.#", "#.#", "###"}},           // 0
    {1, {"#", "#", "#", "#", "#"}},                     // 1
    {3, {"###", "..#", "###", "#..", "###"}},           // 2
    {3, {"###", "..#", ".##", "..#", "###"}},           // 3
    {3, {"#.#", "#.#", "###", "..#", "..#"}},           // 4
    {3, {"###", "#..", "###", "..#", "###"}},           // 5
    {3, {"#..", "#..", "###", "#.#", "###"}},           // 6
    {3, {"###", "..#", "..#", "..#", "..#"}},           // 7
    {3, {"###", "#.#", "###", "#.#", "###"}},           // 8
    {3, {"###", "#.#", "###", "..#", "..#"}},           // 9
    {3, {"###", "#.#", "###", "#.#", "#.#"}},           // A
    {3, {"###", "#.#", "##.", "#.#", "###"}},           // B
    {3, {"###", "#..", "#..", "#..", "###"}},           // C
    {3, {"##.", "#.#", "#.#", "#.#", "##."}},           // D
    {3, {"###", "#..", "##.", "#..", "###"}},           // E
    {3, {"###", "#..", "##.", "#..", "#.."}},           // F
    {3, {"###", "#..", "#..", "#.#", "###"}},           // G
    {3, {"#.#", "#.#", "###", "#.#", "#.#"}},           // H
    {1, {"#", "#", "#", "#", "#"}},                     // I
    {3, {"..#", "..#", "..#", "#.#", "###"}},           // J
    {3, {"#.#", "#.#", "##.", "#.#", "#.#"}},           // K
    {3, {"#..", "#..", "#..", "#..", "###"}},           // L
    {5, {"#####", "#.#.#", "#.#.#", "#.#.#", "#.#.#"}}, // M
    {3, {"###", "#.#", "#.#", "#.#", "#.#"}},           // N
    {3, {"###", "#.#", "#.#", "#.#", "###"}},           // O
    {3, {"###", "#.#", "###", "#..", "#.."}},           // P
    {4, {"###.", "#.#.", "#.#.", "#.#.", "####"}},      // Q
    {3, {"###", "#.#", "###", "##.", "#.#"}},           // R
    {3, {"###", "#..", "###", "..#", "###"}},           // S
    {3, {"###", ".#.", ".#.", ".#.", ".#."}},           // T
    {3, {"#.#", "#.#", "#.#", "#.#", "###"}},           // U
    {3, {"#.#", "#.#", "#.#", "#.#", ".#."}},           // V
    {5, {"#.#.#", "#.#.#", "#.#.#", "#.#.#", "#####"}}, // W
    {3, {"#.#", "###", ".#.", "###", "#.#"}},           // X
    {3, {"#.#", "#.#", "###", ".#.", ".#."}},           // Y
    {3, {"###", "..#", ".#.", "#..", "###"}},           // Z
};

// The large digit font's glyphs in the digit picture: width, height, x, y.
struct LargeGlyphDef {
    int width, height, x, y;
};
// Entries are in digit order with the comma last, which is not the picture's order: there the 0
// stands to the right of the 9, at x 116.
constexpr LargeGlyphDef kLargeFont[CPBDotController::kLargeGlyphs] = {
    {10, 26, 116, 2}, {7, 26, 2, 2},   {10, 26, 12, 2}, {10, 26, 25, 2},  {10, 26, 38, 2}, {10, 26, 51, 2},
    {10, 26, 64, 2},  {10, 26, 77, 2}, {10, 26, 90, 2}, {10, 26, 103, 2}, {3, 3, 75, 28},
};

constexpr int kDisplayBytes = 512; // 128 x 32 dots
constexpr int kRowBytes = 16;
// Each display byte position holds three consecutive bytes, one for each shade plane.
constexpr int kPositions = EMU_DMD_SHADE_BYTES / 3;
constexpr int kCommaGlyph = 10;
const char kClipFolder[] = "Dev\\GrvnhDMDs\\";
const char kClipKey[] = "RSID_THALVERCROSS_DMD";

// The glyph of a character: digits 0-9, letters 10-35; -1 for anything else.
int GlyphOf(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return 10 + (c - 'A');
    if (c >= 'a' && c <= 'z') return 10 + (c - 'a');
    return -1;
}

// The HUD's dot-matrix control, when the HUD holds one.
GUIDuzerizDotDisplay* HudDotDisplay() {
    // Looked up again on each call, so no pointer to a control is kept after the HUD changes. The
    // type is checked before the cast, since a control is found by its name alone.
    GUIControlBase* hud = PBHudLink().hudContainer();
    GUIControlBase* control = hud ? hud->FindControlByName("DOT MATRIX HUD") : nullptr;
    return control && control->mType == kGUIDotDisplay ? static_cast<GUIDuzerizDotDisplay*>(control)
                                                       : nullptr;
}

} // namespace dot_controller

CPBDotController::CPBDotController() {
    using namespace dot_controller;
    // Columns right of a narrow glyph stay 0, and large glyphs have width 0 until LoadDigitFont
    // fills them.
    std::memset(mSmallFont, 0, sizeof mSmallFont);
    std::memset(mLargeFont, 0, sizeof mLargeFont);
    for (int g = 0; g < kSmallGlyphs; ++g) {
        SmallGlyph& glyph = mSmallFont[g];
        glyph.width = static_cast<uint32_t>(kSmallFont[g].width);
        glyph.height = 5;
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < kSmallFont[g].width; ++c)
                glyph.dots[5 * r + c] = kSmallFont[g].rows[r][c] == '#';
    }
}

int CPBDotController::MoveTo(int32_t x, int32_t y) {
    // Tests the stored position, not the new one: MoveTo(-1, 5) is accepted from (0, 0), and after
    // that each move is refused until ResetPosition.
    if (mPosX < 0 || mPosY < 0) return 0;
    mPosX = x;
    mPosY = y;
    return 1;
}

int CPBDotController::ResetPosition() {
    mPosX = mPosY = 0;
    return 1;
}

int CPBDotController::Update() {
    using namespace dot_controller;
    // A frame is decoded only when the skip counter is 0. The counter runs 0 to 5, so a frame
    // stays up for six updates.
    if (mClipPlaying && mFrameSkip == 0 && mClipCursor.frame) {
        int w = 0, h = 0;
        uint8_t* picture = DmdClip_DecodeFrame(&mClipCursor, kDotControllerTint, mClipBitsPerPixel, &w, &h);
        if (!picture) {
            mClipPlaying = 0;
            mClipId = -1;
        }
        // The display gets the result even when decoding failed, so a null picture replaces the
        // last frame there.
        if (GUIDuzerizDotDisplay* display = HudDotDisplay()) {
            display->mClipPixels = picture;
            display->mClipWidth = w;
            display->mClipHeight = h;
        }
        // The decoder moves the cursor on, and a null frame pointer means the clip is used up.
        // Playing then stops within this same call, which goes on to the fill below.
        if (!mClipCursor.frame) {
            mClipPlaying = 0;
            mClipId = -1;
        }
    }
    // Counts on even when no clip plays. LoadClip sets it back to 0 so that a new clip's first
    // frame appears at the next update.
    if (++mFrameSkip >= kFrameSkip) mFrameSkip = 0;
    if (mClipPlaying) return 1;

    // Bit n of mFillShades fills plane n: the value 5 sets planes 0 and 2 to 0xFF and plane 1 to
    // 0. This overwrites text drawn earlier.
    for (int i = 0; i < kDisplayBytes; ++i)
        for (int plane = 0; plane < 3; ++plane)
            EMUIO.DmdShades[3 * i + plane] = (mFillShades >> plane) & 1 ? 0xFF : 0x00;
    // At most one step is taken per update, however long the frame took, as the timer restarts at
    // 10 and carries no remainder.
    mWipeTimer -= gFrameTimeMs;
    if (mWipeTimer > 0) return 1;
    mWipeTimer = 10;
    // The lower edge first runs from -1 to 33 in 34 steps, hiding rows from the top down. Then the
    // upper edge follows from -1 to 32 in 33 steps and uncovers them in the same order. After that
    // both edges return to -1, which covers no visible row, and the band rests for 2000 ms.
    if (mWipeBottom < 33) {
        ++mWipeBottom;
    } else if (++mWipeTop >= 32) {
        mWipeTop = mWipeBottom = -1;
        mWipeTimer = 2000;
    }
    return 1;
}

int CPBDotController::LoadClip(const char* path, int32_t clipId, uint32_t soundRsid) {
    using namespace dot_controller;
    if (!path) path = "";
    const char* name = path;
    // Keeps what follows the last slash of either kind, so "a\b/c" gives "c".
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    char clip[256];
    std::strncpy(clip, name, sizeof clip - 1);
    // strncpy writes no terminator when the name fills the buffer, so the last byte is set by
    // hand.
    clip[sizeof clip - 1] = '\0';

    int found = 0;
    CPBTable* table = gCurrentTable;
    if (KeyedFile* enums = table ? KeyedFile_GetRecord(table->mEnumFile) : nullptr) {
        int error = 0;
        const int rsid = KeyedFile_ReadOffsetSection(enums, kClipKey, clip, &error);
        if (error == 0) {
            found = 1;
            DebugTrace("Found DMD: %s.mp4.dmd\n", clip);
            ResourceRecord* record = nullptr;
            // The load gives only the bytes; the record is looked up for their size, which sets
            // the cursor's end. The cursor points into the resource's own data, so that data has
            // to stay loaded while the clip plays.
            const uint8_t* data = static_cast<const uint8_t*>(LoadResourceRaw(RSID(rsid)));
            if (data && LookupResource(RSID(rsid), &record) && record)
                mClipCursor = {data, data + record->unpackedSize};
            else
                mClipCursor = {};
            mFrameSkip = 0;
        }
    }
    if (!found) DebugTrace("Missed DMD: %s.mp4.dmd\n", clip);
    if (std::strcmp(path, kClipFolder) == 0) return 0;

    mClipId = clipId;
    if (mClipPlaying) Video_Close();
    mClipPlaying = 1;
    // A negative clip id or a zero sound id starts the clip silently.
    if (clipId >= 0 && soundRsid != 0)
        TableSound_PlayResource(RSID(soundRsid), static_cast<uint32_t>(TableSound_EffectsVolume()));
    // Takes the band off the rows and delays its next step by 100 ms.
    mWipeTop = mWipeBottom = -1;
    mWipeTimer = 100;
    return 1;
}

void CPBDotController::DrawGlyphDots(const uint8_t* dots, int width, int height, int stride, int gx,
                                     int gy) const {
    using namespace dot_controller;
    for (int j = 0; j < height; ++j) {
        const int y = gy + j;
        // Both edges are inclusive. Only large text is masked; small text is drawn through the
        // band.
        if (mLargeFontOn && y >= mWipeTop && y <= mWipeBottom) continue;
        for (int i = 0; i < width; ++i) {
            if (!dots[j * stride + i]) continue;
            const int x = gx + i;
            // Negative coordinates must go before the division: -3 / 8 is 0 in C++, which would
            // pick a byte on the display, and a shift by a negative count is undefined.
            if (x < 0 || y < 0) continue;
            // Dot (10, 2) is at position 1 + 16 * 2 = 33, bit 2, so 4 is OR-ed into bytes 99, 100
            // and 101. Setting all three planes gives the highest shade, and dots already lit stay
            // lit.
            const int position = x / 8 + kRowBytes * y;
            if (position >= kPositions) continue;
            const uint8_t bit = static_cast<uint8_t>(1u << (x % 8));
            for (int plane = 0; plane < 3; ++plane) EMUIO.DmdShades[3 * position + plane] |= bit;
        }
    }
}

int CPBDotController::DrawText(const char* text, int32_t x, int32_t y) {
    using namespace dot_controller;
    if (!text) return 0;
    for (const char* c = text; *c; ++c) {
        if (*c == ' ') {
            // A space has no glyph, so its advance is fixed for each font.
            x += mLargeFontOn ? 12 : 5;
            continue;
        }
        const int glyph = *c == ',' ? kCommaGlyph : GlyphOf(*c);
        // Characters without a glyph in the chosen font are dropped and take up no room.
        if (glyph < 0 || glyph >= (mLargeFontOn ? kLargeGlyphs : kSmallGlyphs)) continue;
        int width = 0;
        if (mLargeFontOn) {
            const LargeGlyph& g = mLargeFont[glyph];
            width = static_cast<int>(g.width);
            // The comma is 3 rows high and the digits 26, so lowering it by 23 puts its foot on
            // the digits' last row.
            DrawGlyphDots(g.dots, width, static_cast<int>(g.height), kLargeMaxWidth, x,
                          *c == ',' ? y + 23 : y);
        } else {
            const SmallGlyph& g = mSmallFont[glyph];
            width = static_cast<int>(g.width);
            DrawGlyphDots(g.dots, width, static_cast<int>(g.height), 5, x, *c == ',' ? y + 23 : y);
        }
        x += width + (*c == ',' ? 2 : 1);
    }
    return 1;
}

// Adds 1 after a digit or letter, the last one included: "10" in the large font is 7 + 1 + 10 + 1
// = 19.
int32_t CPBDotController::GetTextWidth(const char* text) const {
    using namespace dot_controller;
    if (!text) return 0;
    int32_t width = 0;
    for (const char* c = text; *c; ++c) {
        const int glyph = *c == ',' ? kCommaGlyph : GlyphOf(*c);
        if (glyph < 0 || glyph >= (mLargeFontOn ? kLargeGlyphs : kSmallGlyphs)) continue;
        const uint32_t w = mLargeFontOn ? mLargeFont[glyph].width : mSmallFont[glyph].width;
        width += static_cast<int32_t>(w) + (*c == ',' ? 0 : 1);
    }
    return width;
}

// Without the picture the glyphs are zeroed, so large digits draw nothing. The result is 1 either
// way.
int CPBDotController::LoadDigitFont() {
    using namespace dot_controller;
    const auto* picture = static_cast<const BitmapHeader*>(LoadResource(RSID(kDigitFontPicture)));
    for (int g = 0; g < kLargeGlyphs; ++g) {
        const LargeGlyphDef& d = kLargeFont[g];
        if (picture)
            CutGlyph(&mLargeFont[g], d.width, d.height, picture, d.x, d.y);
        else
            std::memset(&mLargeFont[g], 0, sizeof mLargeFont[g]);
    }
    return 1;
}

int CPBDotController::CutGlyph(LargeGlyph* glyph, int width, int height, const BitmapHeader* picture, int x,
                               int y) {
    if (!glyph) return 1;
    // The limits keep the copy inside the 280 dots, 28 rows of 10. The stride stays 10 for
    // narrower glyphs too, as DrawText passes that same stride.
    if (width > kLargeMaxWidth) width = kLargeMaxWidth;
    if (height > kLargeMaxHeight) height = kLargeMaxHeight;
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    glyph->width = static_cast<uint32_t>(width);
    glyph->height = static_cast<uint32_t>(height);
    // Clears first, so that dots of an earlier cut, or those outside the picture, do not remain
    // lit.
    std::memset(glyph->dots, 0, sizeof glyph->dots);
    const uint8_t* pixels = BitmapHeader_Pixels(picture);
    if (!pixels) return 1;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            const int px = x + i, py = y + j;
            if (px < 0 || py < 0 || px >= picture->width || py >= picture->height) continue;
            // Pixels take 4 bytes and only the first one decides: any nonzero value lights the
            // dot. The comma's first pixel, (75, 28), is at 28 * pitch + 300.
            const uint8_t first =
                pixels[static_cast<size_t>(py) * picture->pitch + 4 * static_cast<size_t>(px)];
            glyph->dots[kLargeMaxWidth * j + i] = first != 0;
        }
    return 1;
}

#pragma once

#include "platform/BitmapHeader.h"

#include <cstdarg>
#include <cstdint>
#include <map>

// Text rendering. Text is single-byte Windows-1252, but a well-formed UTF-8 sequence of two to
// four bytes stands for its one character (names and what a player types are UTF-8). A text
// style names a font resource (opened with FreeType), a pixel size, a tracking and fill and
// outline colours; glyphs are rasterised on demand, coloured and outlined once, packed into rows
// of the seven shared glyph-page bitmaps (dynamic RGBA bitmaps, resources 0x4A0000 to 0x4A0006 of
// package 74) and from then on drawn as bitmap regions (DrawBitmapRegionClipped). Main thread
// only; all state is process-wide.

// Fill and outline colours of a style: bytes 0 to 2 fill, 3 to 5 outline (in the order of the
// page texels' bytes 0, 1, 2), 6 and 7 spare, then the outline factor (outline radius = factor x
// size).
struct TextColours {
    uint8_t fill[3];
    uint8_t outline[3];
    uint8_t spare[2];
    float outlineFactor;
};
static_assert(sizeof(TextColours) == 12);

// One rendered code point of one style.
struct GlyphInfo {
    int32_t codePoint;
    float x, y;          // on the page, texels
    float width, height; // texels
    int32_t advance;     // the bitmap width, or FreeType's advance when the bitmap is 0 wide
    int32_t verticalAdvance;
    int32_t offsetX;   // always 0
    int32_t offsetTop; // pixels from the pen's y to the bitmap's top row
    BitmapHeader* page;
};

// The glyphs already rendered in a style, ordered by code point.
class GlyphMap {
public:
    GlyphInfo* Find(int32_t codePoint);
    GlyphInfo* Insert(const GlyphInfo& glyph);
    size_t Size() const { return mGlyphs.size(); }
    // Logs every entry ("key:%i", "info:(%i,%i,%i,%i):%i").
    void DebugPrint() const;

private:
    std::map<int32_t, GlyphInfo> mGlyphs;
};

struct FontEntry {
    int32_t rsid; // 0: free
    void* face;   // FT_Face
    int32_t refCount;
};

struct TextStyle {
    int32_t fontIndex; // -1: free slot
    float size;
    float tracking; // pixels subtracted from every advance
    int32_t firstPage, lastPage;
    GlyphMap* glyphs;
    int32_t currentPage; // counted from the first page
    float rowX, rowY;
    TextColours colours;
    int32_t full;
    int32_t sharedPages;
};

constexpr int kFontCount = 20;
constexpr int kTextStyleCount = 32; // the registered styles and the sizes scaled labels make of them
constexpr int kTextStyleRegistrySize = 40;
constexpr int kTextBufferSize = 641;
constexpr int32_t kGlyphPageFirst = 0x4A0000;
constexpr int32_t kGlyphPageLast = 0x4A0006;
constexpr int32_t kGlyphPagePackage = 74;
constexpr int kDirtyPageMax = 9;

struct TextStyleRegistration {
    int32_t styleId;
    int32_t slot;
};

// The inline-code hook: called with (user data, code value, &pen x, &pen y); may draw at the pen
// and move it.
using InlineCodeCallback = int (*)(void* user, int32_t value, int32_t* penX, int32_t* penY);

extern char* gTextBuffer;
extern int32_t gTextPenX, gTextPenY;
extern int32_t gTextAlign; // 0 left, 1 right (lines end at x), 2 centred on x
extern int32_t gTextStyleId, gTextStyleSlot;
extern TextStyleRegistration gTextStyleRegistry[kTextStyleRegistrySize];
extern int32_t gTextStyleRegistryCount;

// The Windows-1252 code page: byte to code point (0xFFFF for the five undefined bytes).
extern const uint16_t kCp1252ToUnicode[256];

int Font_InitBuffer();
int Font_Init();
int Font_ResetTables();
// A style slot, or -1 when the font cannot be opened or every slot is taken.
int32_t Font_CreateStyle(int32_t fontRsid, const TextColours* colours, float size, float tracking);
// Appends a (style id, slot) pair to the registry; 0 when it is full.
int Font_RegisterStyle(int32_t styleId, int32_t slot);
int Font_SetStyle(int32_t styleId);
int32_t Font_FindStyleSlot(int32_t fontRsid, float size);
// The slot of a style like the one in slot (its font, colours and tracking) at scale times its
// size, in whole pixels (at least one): the slot itself at its own size, a style of that size
// made once and kept from then on, or -1 when the slot is free or no slot is left for it.
int32_t Font_ScaledStyleSlot(int32_t slot, float scale);
// While on, every text is drawn with a dark halo around its glyphs (its size's fourteenth wide,
// a pixel at least), so that light text reads over any picture without a panel behind it;
// answers whether it was on.
int Font_SetHalo(int on);
int Font_Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
int Font_Printf(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));
int Font_PrintfRect(int x, int y, int width, int height, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
int Font_DrawBuffer();
// 0 after drawing, 1 when the style is full (nothing drawn), -1 when the slot is free.
int Font_DrawString(int32_t slot, int x, int y, const char* text, int32_t align, void* user,
                    InlineCodeCallback callback);
int Font_MeasureLine(int32_t slot, const char* text, void* user, InlineCodeCallback callback);
int Font_MeasureText(const char* text, InlineCodeCallback callback);
int Font_GetLineHeight();
int Font_FlushQueued();
// Parses "{digits}" at *position: the value, with *position moved past '}'; else -1.
int32_t Font_ParseInlineCode(const char** position);
// Renders a glyph of a style into the pages (null when FreeType cannot, or the pages are full).
GlyphInfo* Font_RenderGlyph(int32_t slot, int32_t codePoint);
// Takes a new glyph row for a style from the shared pages; 0 when the pages are used up.
int Font_NextRow(int32_t slot, int32_t rowHeight);

// Read access for tools and tests.
const TextStyle* Font_GetStyle(int32_t slot);
int Font_GetDirtyPages(BitmapHeader** out, int max);
// Closes every face and the FreeType library and forgets all text state (tests only: the
// system keeps fonts open for the life of the process).
void Font_ShutdownForTests();

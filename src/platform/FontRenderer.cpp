/*
 * Draws text from glyphs that FreeType renders once and that then stay in a set of shared page
 * bitmaps. Font_CreateStyle opens a face and claims a style slot; Font_RenderGlyph puts a missing
 * glyph into the style's current row and queues the page as dirty; Font_FlushQueued uploads the
 * queue; Font_DrawString then draws regions of the pages. The styles take their rows from one
 * global cursor, so when the pages run out they all become full together until Font_Init empties
 * the cache. Font_Init has to come before any style, and Font_InitBuffer before the printing
 * calls. Styles of one font share its face, so SetStyleSize must run before a style reads metrics
 * or loads glyphs.
 */
#include "platform/FontRenderer.h"

#include "engine/Log.h"
#include "engine/MemManager.h"
#include "engine/ResourceArchive.h"
#include "engine/SafeArea.h"
#include "engine/Str.h"
#include "platform/DrawRecord.h"
#include "platform/FrameTiming.h"
#include "platform/TextureLoader.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_MODULE_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// Holds the text last formatted; Font_DrawBuffer can draw it again. Null until Font_InitBuffer has
// run.
char* gTextBuffer = nullptr;
int32_t gTextPenX = 0, gTextPenY = 0;
// 1 ends each line at x, 2 centres it on x, any other value starts it at x.
int32_t gTextAlign = 0;
int32_t gTextStyleId = 0, gTextStyleSlot = 0;
// Pairs of style id and slot in order of registration. The first usable match wins.
TextStyleRegistration gTextStyleRegistry[kTextStyleRegistrySize];
int32_t gTextStyleRegistryCount = 0;

// Indexed by the byte. Only 0x80 to 0x9F differ from their index, such as 0x80, which gives
// 0x20AC; 0xFFFF marks the five bytes Windows-1252 leaves undefined.
const uint16_t kCp1252ToUnicode[256] = {
    0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, 0x0008, 0x0009, 0x000A, 0x000B, 0x000C,
    0x000D, 0x000E, 0x000F, 0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017, 0x0018, 0x0019,
    0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026,
    0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033,
    0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D,
    0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A,
    0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x007F, 0x20AC, 0xFFFF,
    0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFF, 0x017D,
    0xFFFF, 0xFFFF, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A,
    0x0153, 0xFFFF, 0x017E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8,
    0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5,
    0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0, 0x00C1, 0x00C2,
    0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC,
    0x00DD, 0x00DE, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9,
    0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6,
    0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

namespace {

// Null until Font_Init has succeeded; Font_CreateStyle refuses to work without it.
FT_Library gLibrary = nullptr;
// An rsid of 0 marks a free entry.
FontEntry gFonts[kFontCount];
// A fontIndex of -1 marks a free slot; 0 is a real font.
TextStyle gStyles[kTextStyleCount];
// Both ends belong to the range. Page indices elsewhere count from gFirstPage, not from resource
// id 0.
int32_t gFirstPage = kGlyphPageFirst;
int32_t gLastPage = kGlyphPageLast;
int32_t gPageIndex = 0; // the global row cursor: page (from the first) and next free row
int32_t gNextRowY = 0;
BitmapHeader* gDirtyPages[kDirtyPageMax];
int gDirtyCount = 0;
int gTextHalo = 0;                  // Font_SetHalo
constexpr float kHaloAlpha = 0.55f; // of each of the halo's eight copies

void* Font_FtAlloc(FT_Memory, long size) {
    return std::malloc(size_t(size));
}

void* Font_FtRealloc(FT_Memory, long, long newSize, void* block) {
    return std::realloc(block, size_t(newSize));
}

void Font_FtFree(FT_Memory, void* block) {
    std::free(block);
}

// FreeType keeps the pointer to this record for as long as the library lives, so it must have
// static storage.
FT_MemoryRec_ gFtMemory = {nullptr, Font_FtAlloc, Font_FtFree, Font_FtRealloc};

// Guards FaceOf, which indexes both tables without any check of its own.
bool SlotInUse(int32_t slot) {
    return slot >= 0 && slot < kTextStyleCount && gStyles[slot].fontIndex >= 0 &&
           gStyles[slot].fontIndex < kFontCount && gFonts[gStyles[slot].fontIndex].face;
}

FT_Face FaceOf(int32_t slot) {
    return static_cast<FT_Face>(gFonts[gStyles[slot].fontIndex].face);
}

// Cuts off the fraction (24.7 gives 24). Converting a float outside the integer's range is
// undefined, so sizes out of range, and not-a-number, give 0.
FT_UInt PixelSize(float size) {
    return size > 0.0f && size < 65535.0f ? FT_UInt(size) : 0;
}

// Sets the face to the style's pixel size (a face already at that size is left alone: setting a
// size runs the font's size program).
void SetStyleSize(int32_t slot) {
    FT_Face face = FaceOf(slot);
    const FT_UInt pixels = PixelSize(gStyles[slot].size);
    if (face->size && pixels != 0 && face->size->metrics.x_ppem == pixels &&
        face->size->metrics.y_ppem == pixels)
        return;
    // A width of 0 tells FreeType to use the height for both.
    FT_Set_Pixel_Sizes(face, 0, pixels);
}

// FreeType's metrics are in 1/64 pixel: 1856 >> 6 is 29. The value belongs to the size last set on
// the face, whichever style set it.
int32_t LineHeightOf(FT_Face face) {
    return face && face->size ? int32_t(face->size->metrics.height >> 6) : 0;
}

// Null once the global cursor has moved past the last page; callers take that as having no page.
BitmapHeader* PageBitmap(int32_t pageIndex) {
    if (pageIndex < 0 || pageIndex > gLastPage - gFirstPage) return nullptr;
    return static_cast<BitmapHeader*>(LoadResource(gFirstPage + pageIndex));
}

// A page is queued once however many glyphs were written to it, so a flush uploads it once.
void AddDirtyPage(BitmapHeader* page) {
    for (int i = 0; i < gDirtyCount; ++i)
        if (gDirtyPages[i] == page) return;
    if (gDirtyCount < kDirtyPageMax) gDirtyPages[gDirtyCount++] = page;
}

// The cursor never goes back during normal use, so once it has left the last page no sharing style
// can get another row.
void MarkAllSharedFull() {
    for (TextStyle& s : gStyles)
        if (s.fontIndex >= 0 && s.sharedPages) s.full = 1;
}

// The slot of a style of these font, size, tracking and colours; -1 when there is none.
int32_t SameStyle(int32_t fontIndex, float size, float tracking, const TextColours& colours) {
    for (int32_t slot = 0; slot < kTextStyleCount; ++slot) {
        const TextStyle& s = gStyles[slot];
        // Sizes and tracking must match exactly. A caller passes a valid font index, so free slots
        // with -1 do not match.
        if (s.fontIndex == fontIndex && s.size == size && s.tracking == tracking &&
            std::memcmp(&s.colours, &colours, sizeof colours) == 0)
            return slot;
    }
    return -1;
}

// Frees only the glyph map. The face stays with its font entry, and the rows used on the pages are
// not given back.
void FreeStyle(TextStyle& s) {
    delete s.glyphs;
    s = TextStyle{};
    s.fontIndex = -1;
}

// An RGBA image of a glyph.
struct GlyphImage {
    // Four bytes per texel, rows without padding: three of colour, then the coverage as alpha.
    int32_t width = 0, rows = 0;
    std::vector<uint8_t> texels;
};

// A monochrome bitmap packs eight pixels into a byte with the leftmost in the top bit: x = 10
// tests 0x20 in byte 1. The pitch is signed, so the product must be too.
uint8_t Coverage(const FT_Bitmap& bm, int32_t x, int32_t y) {
    const uint8_t* row = bm.buffer + int64_t(y) * bm.pitch;
    if (bm.pixel_mode == FT_PIXEL_MODE_MONO) return (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    return row[x];
}

// Refuses formats Coverage cannot read, such as colour bitmaps. An empty bitmap, as a space gives,
// passes without a buffer because no pixel of it is read.
bool UsableBitmap(const FT_Bitmap& bm) {
    return (bm.pixel_mode == FT_PIXEL_MODE_GRAY || bm.pixel_mode == FT_PIXEL_MODE_MONO) &&
           (bm.buffer || bm.rows == 0 || bm.width == 0);
}

// The border's coverage as texels of the outline colour.
void Font_ComposeOutline(const FT_Bitmap& border, const uint8_t outline[3], GlyphImage* image) {
    // The image takes the border's size, which leaves room around the fill for the outline.
    image->width = int32_t(border.width);
    image->rows = int32_t(border.rows);
    image->texels.assign(size_t(image->width) * image->rows * 4, 0);
    for (int32_t y = 0; y < image->rows; ++y)
        for (int32_t x = 0; x < image->width; ++x) {
            uint8_t* t = &image->texels[(size_t(y) * image->width + x) * 4];
            t[0] = outline[0];
            t[1] = outline[1];
            t[2] = outline[2];
            t[3] = Coverage(border, x, y);
        }
}

// Blends the fill colour into the middle of the outline image; returns the fill's vertical offset.
int32_t Font_BlendFill(const FT_Bitmap& fill, const uint8_t colour[3], GlyphImage* image) {
    // A border 20 wide around a fill 16 wide puts the fill at x = 2. Texels outside the image are
    // skipped below.
    const int32_t ox = (image->width - int32_t(fill.width)) / 2;
    const int32_t oy = (image->rows - int32_t(fill.rows)) / 2;
    for (int32_t y = 0; y < int32_t(fill.rows); ++y) {
        const int32_t ty = y + oy;
        if (ty < 0 || ty >= image->rows) continue;
        for (int32_t x = 0; x < int32_t(fill.width); ++x) {
            const int32_t tx = x + ox;
            if (tx < 0 || tx >= image->width) continue;
            const uint32_t a = Coverage(fill, x, y);
            uint8_t* c = &image->texels[(size_t(ty) * image->width + tx) * 4];
            // Alpha stays as it is, because the outer border's shape already covers the inside of
            // the glyph. With outline 0, fill 200 and coverage 128 the channel becomes 25600 / 255
            // = 100.
            for (int i = 0; i < 3; ++i) c[i] = uint8_t((c[i] * (255 - a) + colour[i] * a) / 255);
        }
    }
    return oy;
}

// Step 2 of rendering a glyph: the outlined image, when FreeType gives an outline.
bool ComposeOutlined(FT_Face face, const TextStyle& s, int32_t codePoint, GlyphImage* image,
                     int32_t* fillOffsetY) {
    // False means that the caller has to render the plain glyph instead; that is no error.
    FT_Stroker stroker = nullptr;
    if (FT_Stroker_New(gLibrary, &stroker) != 0) return false;
    // The stroker takes its radius in 1/64 pixel: a factor of 0.05 at size 40 is 2 pixels, so 128.
    FT_Stroker_Set(stroker, FT_Fixed(s.colours.outlineFactor * s.size * 64.0f), FT_STROKER_LINECAP_ROUND,
                   FT_STROKER_LINEJOIN_ROUND, 0);
    bool made = false;
    FT_Glyph glyph = nullptr;
    // Embedded bitmaps are ruled out because only an outline can be stroked.
    if (FT_Load_Char(face, FT_ULong(codePoint), FT_LOAD_NO_BITMAP) == 0 &&
        FT_Get_Glyph(face->glyph, &glyph) == 0 && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        // Stroking replaces the glyph it is given, so it works on a copy and the original is kept
        // for the fill.
        FT_Glyph border = nullptr;
        if (FT_Glyph_Copy(glyph, &border) == 0) {
            // The 0 picks the outer border. The 1 lets FreeType free the old glyph once the new
            // one has replaced it, so border holds one live glyph whether or not the calls
            // succeed.
            if (FT_Glyph_StrokeBorder(&border, stroker, 0, 1) == 0 &&
                FT_Glyph_To_Bitmap(&border, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
                const FT_Bitmap& bb = reinterpret_cast<FT_BitmapGlyph>(border)->bitmap;
                if (UsableBitmap(bb)) {
                    Font_ComposeOutline(bb, s.colours.outline, image);
                    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
                        const FT_Bitmap& fb = reinterpret_cast<FT_BitmapGlyph>(glyph)->bitmap;
                        if (UsableBitmap(fb)) *fillOffsetY = Font_BlendFill(fb, s.colours.fill, image);
                    }
                    // A fill that cannot be rendered still leaves the outline as a valid image,
                    // with a fill offset of 0.
                    made = true;
                }
            }
            FT_Done_Glyph(border);
        }
    }
    if (glyph) FT_Done_Glyph(glyph);
    FT_Stroker_Done(stroker);
    return made;
}

// The next character of a text, moving the cursor past it: a well-formed UTF-8 sequence (a name,
// what a player typed) is one character; any other byte is a Windows-1252 character.
int32_t NextCodePoint(const char** p) {
    // The bytes C3 A9 make one character, 0xE9; a lone E9 gives the same through the table. The
    // cursor always moves by at least one byte, so callers must test for the closing zero first.
    int length = 0;
    const uint32_t c = StrUtf8Next(*p, &length);
    if (length > 1) {
        *p += length;
        return int32_t(c);
    }
    return kCp1252ToUnicode[uint8_t(*(*p)++)];
}

// The glyph of the next character of a text in a style, moving the cursor past it and the pen by
// the kerning after the glyph before it (previous, 0 for none); index takes the glyph's index.
GlyphInfo* NextKernedGlyph(int32_t slot, FT_Face face, const char** p, FT_UInt previous, FT_UInt* index,
                           int32_t* penX, int32_t* penY) {
    // The glyph index is needed even for a cached glyph, because kerning works on pairs of indices
    // while the cache is keyed by code point.
    const int32_t cp = NextCodePoint(p);
    *index = FT_Get_Char_Index(face, FT_ULong(cp));
    if (previous != 0) {
        // The shift rounds down, so a kerning of -96 (-1.5 pixels) moves the pen by -2.
        FT_Vector k{};
        if (FT_Get_Kerning(face, previous, *index, FT_KERNING_DEFAULT, &k) == 0) {
            *penX += int32_t(k.x >> 6);
            *penY += int32_t(k.y >> 6);
        }
    }
    TextStyle& s = gStyles[slot];
    // Renders only what the cache lacks. The result is null when the style is full or FreeType
    // cannot load the character.
    GlyphInfo* g = s.glyphs ? s.glyphs->Find(cp) : nullptr;
    return g ? g : Font_RenderGlyph(slot, cp);
}

// Walks a text like drawing does (kerning, advances, inline codes) without drawing; stops at the
// end or at a line feed. Returns the pen x reached.
int32_t WalkLine(int32_t slot, const char* text, void* user, InlineCodeCallback callback) {
    // The steps here must stay in line with the drawing pass of Font_DrawString, or aligned lines
    // end up off their place.
    TextStyle& s = gStyles[slot];
    FT_Face face = FaceOf(slot);
    int32_t penX = 0, penY = 0;
    FT_UInt previous = 0;
    const char* p = text;
    while (*p && *p != '\n') {
        if (callback) {
            const char* at = p;
            const int32_t value = Font_ParseInlineCode(&at);
            if (value >= 0) {
                // The callback also draws, so it is given a pen 3000 pixels up and to the left,
                // away from the text. Adding the 3000 back leaves only the distance the callback
                // moved the pen.
                penX -= 3000;
                penY -= 3000;
                callback(user, value, &penX, &penY);
                // The callback may have measured or drawn in another size of the same face.
                SetStyleSize(slot);
                penX += 3000;
                penY += 3000;
                p = at;
                continue;
            }
        }
        FT_UInt index = 0;
        GlyphInfo* g = NextKernedGlyph(slot, face, &p, previous, &index, &penX, &penY);
        // A glyph without a page moves the pen by no advance and does not take part in the next
        // kerning.
        if (g && g->page) {
            // Positive tracking pulls the glyphs together: pen 100, advance 12 and tracking 1.5
            // give 110.5, cut to 110.
            penX = int32_t(float(penX) + float(g->advance) - s.tracking);
            penY += g->verticalAdvance;
            previous = index;
        }
    }
    return penX;
}

} // namespace

// ---- GlyphMap ----

GlyphInfo* GlyphMap::Find(int32_t codePoint) {
    auto it = mGlyphs.find(codePoint);
    return it == mGlyphs.end() ? nullptr : &it->second;
}

GlyphInfo* GlyphMap::Insert(const GlyphInfo& glyph) {
    // A second glyph of the same code point overwrites the first. The returned pointer leads into
    // the map and dies with it.
    GlyphInfo& g = mGlyphs[glyph.codePoint];
    g = glyph;
    return &g;
}

void GlyphMap::DebugPrint() const {
    for (const auto& [key, g] : mGlyphs) {
        DebugLog("key:%i", int(key));
        DebugLog("info:(%i,%i,%i,%i):%i", int(g.x), int(g.y), int(g.width), int(g.height), int(g.advance));
    }
}

// ---- Set-up ----

int Font_InitBuffer() {
    // A repeated call keeps the buffer and the text in it.
    if (gTextBuffer) return 1;
    void* p = nullptr;
    if (!MemManager_Alloc(&p, kTextBufferSize) || !p) return 0;
    gTextBuffer = static_cast<char*>(p);
    std::memset(gTextBuffer, 0, kTextBufferSize);
    return 1;
}

// Frees nothing, so it must run only while the tables own no faces and no glyph maps, as on the
// first start.
int Font_ResetTables() {
    for (FontEntry& f : gFonts) f = FontEntry{};
    for (TextStyle& s : gStyles) {
        s = TextStyle{};
        s.fontIndex = -1;
    }
    gFirstPage = kGlyphPageFirst;
    gLastPage = kGlyphPageLast;
    gPageIndex = 0;
    gNextRowY = 0;
    gDirtyCount = 0;
    LoadResourceRange(kGlyphPagePackage, kGlyphPagePackage);
    return 1;
}

int Font_Init() {
    if (!gLibrary) {
        if (FT_New_Library(&gFtMemory, &gLibrary) != 0) {
            gLibrary = nullptr;
            return 0;
        }
        // A library made with its own memory functions starts without modules; without this call
        // it could open no font format.
        FT_Add_Default_Modules(gLibrary);
        Font_ResetTables();
        return 1;
    }
    // Every later start empties the glyph cache.
    gPageIndex = 0;
    // The cursor returns to the top of the first page before the loop, since Font_NextRow then
    // gives each style in use a new row from there.
    gNextRowY = 0;
    for (int32_t slot = 0; slot < kTextStyleCount; ++slot) {
        TextStyle& s = gStyles[slot];
        if (!SlotInUse(slot)) continue;
        // Only the record of the glyphs is dropped. The old texels stay on the pages until new
        // glyphs are written over them.
        delete s.glyphs;
        s.glyphs = new GlyphMap;
        s.currentPage = 0;
        s.rowX = s.rowY = 0.0f;
        s.full = 0;
        SetStyleSize(slot);
        // The size was set just before, because the height of the row depends on it.
        if (!Font_NextRow(slot, LineHeightOf(FaceOf(slot)))) s.full = 1;
    }
    gDirtyCount = 0;
    // Queues the pages for the next flush, as far as the queue has room.
    for (int32_t page = 0; page <= gLastPage - gFirstPage && gDirtyCount < kDirtyPageMax; ++page)
        if (BitmapHeader* b = PageBitmap(page)) AddDirtyPage(b);
    return 1;
}

// Faces go before the library: FT_Done_Library destroys the faces still open, and releasing one
// after that would touch freed memory.
void Font_ShutdownForTests() {
    for (TextStyle& s : gStyles) FreeStyle(s);
    for (FontEntry& f : gFonts) {
        if (f.face) FT_Done_Face(static_cast<FT_Face>(f.face));
        f = FontEntry{};
    }
    if (gLibrary) FT_Done_Library(gLibrary);
    gLibrary = nullptr;
    gDirtyCount = 0;
    gPageIndex = gNextRowY = 0;
    gTextStyleRegistryCount = 0;
    gTextStyleId = gTextStyleSlot = 0;
    gTextAlign = 0;
    gTextPenX = gTextPenY = 0;
    if (gTextBuffer) {
        void* p = gTextBuffer;
        MemManager_FreePtr(&p);
        gTextBuffer = nullptr;
    }
}

// ---- Styles ----

int32_t Font_CreateStyle(int32_t fontRsid, const TextColours* colours, float size, float tracking) {
    // A resource id of 0 would look like a free entry of the font table.
    if (!gLibrary || fontRsid == 0) return -1;
    // Null colours stand for all zeros, outline factor included.
    TextColours c{};
    if (colours) c = *colours;

    int32_t fontIndex = -1;
    for (int i = 0; i < kFontCount; ++i)
        if (gFonts[i].rsid == fontRsid) fontIndex = i;
    if (fontIndex >= 0) {
        ++gFonts[fontIndex].refCount;
    } else {
        for (int i = 0; i < kFontCount && fontIndex < 0; ++i)
            if (gFonts[i].rsid == 0) fontIndex = i;
        if (fontIndex < 0) {
            DebugLog("Font %d: the font table is full", int(fontRsid));
            return -1;
        }
        // FreeType does not copy a memory font. It reads from this resource for as long as the
        // face is open, so the data must stay loaded.
        void* data = LoadResource(fontRsid);
        ResourceRecord* record = nullptr;
        const uint32_t bytes = data && LookupResource(fontRsid, &record) && record ? record->unpackedSize : 0;
        FT_Face face = nullptr;
        if (!data || bytes == 0 ||
            FT_New_Memory_Face(gLibrary, static_cast<const FT_Byte*>(data), FT_Long(bytes), 0, &face) != 0) {
            DebugLog("Font %d: cannot open a face on it", int(fontRsid));
            return -1;
        }
        // A font without a Unicode map is tried with its GB2312 map.
        if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) FT_Select_Charmap(face, FT_ENCODING_GB2312);
        gFonts[fontIndex].rsid = fontRsid;
        gFonts[fontIndex].face = face;
        gFonts[fontIndex].refCount = 1;
        LoadResourceRange(kGlyphPageFirst, kGlyphPageLast);
    }

    // Equal requests share one slot, so a caller must not take the slot for its own.
    if (const int32_t same = SameStyle(fontIndex, size, tracking, c); same >= 0) return same;
    int32_t slot = -1;
    for (int32_t i = 0; i < kTextStyleCount && slot < 0; ++i)
        if (gStyles[i].fontIndex < 0) slot = i;
    if (slot < 0) {
        DebugLog("Font %d: every text style slot is taken", int(fontRsid));
        return -1;
    }
    TextStyle& s = gStyles[slot];
    s = TextStyle{};
    s.fontIndex = fontIndex;
    s.size = size;
    s.tracking = tracking;
    s.firstPage = kGlyphPageFirst;
    s.lastPage = kGlyphPageLast;
    s.glyphs = new GlyphMap;
    s.colours = c;
    // Only styles that begin on the shared first page are marked by MarkAllSharedFull.
    s.sharedPages = s.firstPage == gFirstPage ? 1 : 0;
    if (s.sharedPages) s.lastPage = gLastPage;
    SetStyleSize(slot);
    // The slot is returned even when no row was left; the style then exists but renders nothing.
    if (!Font_NextRow(slot, LineHeightOf(FaceOf(slot)))) s.full = 1;
    return slot;
}

int Font_RegisterStyle(int32_t styleId, int32_t slot) {
    if (gTextStyleRegistryCount >= kTextStyleRegistrySize) return 0;
    gTextStyleRegistry[gTextStyleRegistryCount++] = {styleId, slot};
    return 1;
}

int Font_SetStyle(int32_t styleId) {
    gTextStyleId = styleId;
    for (int32_t i = 0; i < gTextStyleRegistryCount; ++i) {
        // Skips entries registered with -1, the value a failed Font_CreateStyle returns.
        if (gTextStyleRegistry[i].styleId == styleId && gTextStyleRegistry[i].slot >= 0) {
            gTextStyleSlot = gTextStyleRegistry[i].slot;
            return 1;
        }
    }
    // An id that was not registered is taken as a font's resource id at size 24.
    gTextStyleSlot = Font_FindStyleSlot(styleId, 24.0f);
    return 1;
}

// Answers 0 and not -1 when nothing matches, so the text falls back on the first slot.
int32_t Font_FindStyleSlot(int32_t fontRsid, float size) {
    for (int32_t slot = 0; slot < kTextStyleCount; ++slot) {
        const TextStyle& s = gStyles[slot];
        if (s.fontIndex >= 0 && gFonts[s.fontIndex].rsid == fontRsid && s.size == size) return slot;
    }
    return 0;
}

// Writing the test as !(scale > 0) also refuses not-a-number.
int32_t Font_ScaledStyleSlot(int32_t slot, float scale) {
    if (slot < 0 || slot >= kTextStyleCount || !SlotInUse(slot) || !(scale > 0.0f)) return -1;
    // A copy, so the colours passed on below do not point into the table that Font_CreateStyle
    // writes to.
    const TextStyle base = gStyles[slot];
    // Whole sizes let nearby scales share a slot: 24 x 1.3 and 24 x 1.32 both give 31.
    const float size = std::max(1.0f, std::floor(base.size * scale));
    if (!(size < 65535.0f)) return -1;
    if (size == base.size) return slot;
    // Looked up here first because Font_CreateStyle raises the font's reference count even when it
    // finds an equal style.
    if (const int32_t same = SameStyle(base.fontIndex, size, base.tracking, base.colours); same >= 0)
        return same;
    return Font_CreateStyle(gFonts[base.fontIndex].rsid, &base.colours, size, base.tracking);
}

const TextStyle* Font_GetStyle(int32_t slot) {
    return slot >= 0 && slot < kTextStyleCount ? &gStyles[slot] : nullptr;
}

// ---- Glyph pages ----

int Font_NextRow(int32_t slot, int32_t rowHeight) {
    // Gives the style a band of its own, rowHeight tall and as wide as the page. Other styles get
    // bands below it, so rows of different heights never mix.
    if (slot < 0 || slot >= kTextStyleCount) return 0;
    TextStyle& s = gStyles[slot];
    if (BitmapHeader* page = PageBitmap(gPageIndex)) {
        // A row that would end exactly at the bottom goes to the next page too: on a page 1024
        // high, a row of 40 at 984 is moved.
        if (gNextRowY + rowHeight >= int32_t(page->height)) {
            ++gPageIndex;
            gNextRowY = 0;
        }
    }
    s.currentPage = gPageIndex;
    s.rowX = 0.0f;
    s.rowY = float(gNextRowY);
    gNextRowY += rowHeight;
    // The style's row fields are set even when the cursor has left the last page; the answer 0
    // says that they cannot be used.
    if (gPageIndex <= gLastPage - gFirstPage) return 1;
    MarkAllSharedFull();
    return 0;
}

GlyphInfo* Font_RenderGlyph(int32_t slot, int32_t codePoint) {
    if (!SlotInUse(slot)) return nullptr;
    TextStyle& s = gStyles[slot];
    // Glyphs cached before the style became full can still be found in its map; only new ones are
    // refused here.
    if (s.full) return nullptr;
    FT_Face face = FaceOf(slot);
    SetStyleSize(slot); // styles of other sizes may share the face

    GlyphImage image;
    int32_t fillOffsetY = 0;
    const bool outlined = ComposeOutlined(face, s, codePoint, &image, &fillOffsetY);

    // The face has a single glyph slot that each load overwrites. This load comes after
    // ComposeOutlined so that the slot holds the metrics read below, and its bitmap serves when
    // there is no outline.
    if (FT_Load_Char(face, FT_ULong(codePoint), FT_LOAD_RENDER) != 0) return nullptr;
    const FT_GlyphSlot gs = face->glyph;
    if (!outlined) {
        const FT_Bitmap& bm = gs->bitmap;
        if (!UsableBitmap(bm)) return nullptr;
        image.width = int32_t(bm.width);
        image.rows = int32_t(bm.rows);
        image.texels.assign(size_t(image.width) * image.rows * 4, 0);
        for (int32_t y = 0; y < image.rows; ++y)
            for (int32_t x = 0; x < image.width; ++x) {
                uint8_t* t = &image.texels[(size_t(y) * image.width + x) * 4];
                t[0] = s.colours.fill[0];
                t[1] = s.colours.fill[1];
                t[2] = s.colours.fill[2];
                t[3] = Coverage(bm, x, y);
            }
    }

    const int32_t lineHeight = LineHeightOf(face);
    GlyphInfo g{};
    g.codePoint = codePoint;
    g.x = s.rowX;
    g.y = s.rowY;
    g.width = float(image.width);
    g.height = float(image.rows);
    // The pen moves by the image's width, outline included, and not by the font's own advance.
    // Only an empty image, such as a space, uses the latter.
    g.advance = image.width ? image.width : int32_t(gs->advance.x >> 6);
    g.verticalAdvance = int32_t(gs->advance.y >> 6);
    g.page = PageBitmap(s.currentPage);
    s.rowX += float(image.width);
    // On a page 1024 wide, a glyph of 30 at x = 1000 would reach 1030, so it goes to x = 0 of a
    // new row and the next glyph starts at 30.
    if (g.page && s.rowX >= float(g.page->width)) {
        if (!Font_NextRow(slot, lineHeight)) {
            s.full = 1;
            return nullptr;
        }
        g.x = s.rowX;
        g.y = s.rowY;
        s.rowX = float(image.width);
        g.page = PageBitmap(s.currentPage);
    }

    // Top offset: centre the line box, then place the bitmap by its bearing.
    const float ascender = float(face->size->metrics.ascender >> 6);
    const float descender = float(face->size->metrics.descender >> 6);
    // Splits what the line height leaves above and below the letters: height 29, ascender 22 and
    // descender -5 give (29 - 22 - 5) / 2 = 1.
    const int32_t centre = (lineHeight - int32_t(std::fabs(ascender)) - int32_t(std::fabs(descender))) / 2;
    // With centre 1, ascender 22 and a bearing of 17 the bitmap starts 6 pixels below the line's
    // top. The outline's width is added and the fill's offset inside the image taken off, so an
    // outlined glyph keeps nearly the same baseline.
    g.offsetTop = int32_t(float(centre) - float(gs->metrics.horiBearingY >> 6) + ascender +
                          s.colours.outlineFactor * s.size - float(fillOffsetY));
    g.offsetX = 0;

    // The entry is kept even without a page, so callers have to test page before they draw.
    GlyphInfo* stored = s.glyphs->Insert(g);

    if (g.page) {
        uint8_t* pixels = BitmapHeader_Pixels(g.page);
        const uint64_t pageRow = uint64_t(g.page->width) * 4;
        const uint64_t pageBytes = uint64_t(g.page->pitch) * g.page->height;
        const int32_t gx = int32_t(g.x), gy = int32_t(g.y);
        if (pixels && gx < int32_t(g.page->width)) {
            // A glyph wider than the rest of the row is cut at the page's right edge, so it cannot
            // run on into the next line of texels.
            const int32_t copyWidth =
                gx + image.width > int32_t(g.page->width) ? int32_t(g.page->width) - gx : image.width;
            for (int32_t r = 0; r < image.rows && copyWidth > 0; ++r) {
                const uint64_t at = uint64_t(gy + r) * pageRow + uint64_t(gx) * 4;
                // Rows that would lie below the page, or past its pixel memory, are left out.
                if (gy + r >= int32_t(g.page->height) || at + uint64_t(copyWidth) * 4 > pageBytes) break;
                std::memcpy(pixels + at, &image.texels[size_t(r) * image.width * 4], size_t(copyWidth) * 4);
            }
            AddDirtyPage(g.page);
        }
    }
    return stored;
}

// Returns the full count even when it is above max, so a caller can see that its array was too
// small.
int Font_GetDirtyPages(BitmapHeader** out, int max) {
    int n = 0;
    for (; n < gDirtyCount && n < max; ++n) out[n] = gDirtyPages[n];
    return gDirtyCount;
}

int Font_FlushQueued() {
    for (int i = 0; i < gDirtyCount; ++i) {
        BitmapHeader* page = gDirtyPages[i];
        // Only a dynamic bitmap that already has a texture is uploaded.
        if (page && (page->flags2 & kBitmapDynamic) && page->textureHandle >= 0) Bitmap_UpdateTexture(page);
    }
    gDirtyCount = 0;
    return 1;
}

// ---- Text ----

int32_t Font_ParseInlineCode(const char** position) {
    // "{12}" gives 12 and moves the position past the brace. Anything else gives -1 and leaves the
    // position alone, so the caller treats the brace as ordinary text.
    const char* p = *position;
    if (*p != '{') return -1;
    ++p;
    if (*p < '0' || *p > '9') return -1;
    int64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p - '0');
        // Clamping at each digit keeps a long number from overflowing and the result from turning
        // negative, which would read as no code.
        if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
        ++p;
    }
    if (*p != '}') return -1;
    *position = p + 1;
    return int32_t(value);
}

int Font_MeasureLine(int32_t slot, const char* text, void* user, InlineCodeCallback callback) {
    if (!text || !*text || !SlotInUse(slot) || gStyles[slot].full) return 0;
    SetStyleSize(slot);
    const int32_t penX = WalkLine(slot, text, user, callback);
    // Measuring renders missing glyphs and may use up the pages on the way. The width would then
    // cover only part of the line, so 0 is returned.
    if (gStyles[slot].full) return 0;
    const TextStyle& s = gStyles[slot];
    // The outline's width is added once for the whole line, since the glyph advances already
    // contain it.
    return int(s.colours.outlineFactor * s.size + float(penX));
}

int Font_MeasureText(const char* text, InlineCodeCallback callback) {
    return Font_MeasureLine(gTextStyleSlot, text, nullptr, callback);
}

int Font_GetLineHeight() {
    if (!SlotInUse(gTextStyleSlot)) return 0;
    SetStyleSize(gTextStyleSlot);
    return LineHeightOf(FaceOf(gTextStyleSlot));
}

// Answers -1 for a slot not in use, 1 for a full style and 0 otherwise, null text included.
int Font_DrawString(int32_t slot, int x, int y, const char* text, int32_t align, void* user,
                    InlineCodeCallback callback) {
    if (!SlotInUse(slot)) return -1;
    if (gStyles[slot].full) return 1;
    if (!text) return 0;
    TextStyle& s = gStyles[slot];
    FT_Face face = FaceOf(slot);
    SetStyleSize(slot);
    const int32_t lineHeight = LineHeightOf(face);

    auto lineX = [&](const char* rest) -> int32_t {
        if (align == 1) return x - Font_MeasureLine(slot, rest, user, callback);
        if (align == 2) return x - Font_MeasureLine(slot, rest, user, callback) / 2;
        return x;
    };
    // The glyphs this text needs are rendered and their pages sent to the GPU before the first is
    // drawn: a glyph drawn from a page not yet uploaded shows as nothing in the frame that first
    // uses it. Glyphs rendered earlier without a draw (a label measures its text to lay itself
    // out) may still wait for their upload too.
    for (const char* q = text; *q;) {
        if (*q == '\n') {
            ++q;
            continue;
        }
        const int32_t cp = NextCodePoint(&q);
        if (s.glyphs && !s.glyphs->Find(cp)) Font_RenderGlyph(slot, cp);
    }
    if (gDirtyCount > 0) Font_FlushQueued();
    // One pass over the text from (x + dx, y + dy). The halo's passes draw the glyphs in the
    // halo's shade and stop at the first inline code (what the callback draws has no halo).
    auto pass = [&](int32_t dx, int32_t dy, bool halo) {
        int32_t penX = lineX(text) + dx;
        // lineX may have run the callback, which can leave the shared face at another size.
        SetStyleSize(slot);
        int32_t penY = y + dy;
        FT_UInt previous = 0;
        const char* p = text;
        while (*p) {
            if (*p == '\n' && p != text) {
                ++p;
                penX = lineX(p) + dx;
                SetStyleSize(slot);
                penY += lineHeight;
                // Kerning must not reach from the end of one line to the start of the next.
                previous = 0;
                continue;
            }
            if (callback) {
                const char* at = p;
                const int32_t value = Font_ParseInlineCode(&at);
                if (value >= 0) {
                    if (halo) return;
                    // The callback gets the pen itself and moves it past whatever it draws.
                    callback(user, value, &penX, &penY);
                    SetStyleSize(slot); // the callback may draw in another style of this face
                    p = at;
                    continue;
                }
            }
            FT_UInt index = 0;
            GlyphInfo* g = NextKernedGlyph(slot, face, &p, previous, &index, &penX, &penY);
            if (g && g->page) {
                DrawBitmapRegionClipped(g->page, int(g->x), int(g->y), penX + g->offsetX, penY + g->offsetTop,
                                        int(g->width), int(g->height));
                // The same step as in WalkLine; change both together.
                penX = int32_t(float(penX) + float(g->advance) - s.tracking);
                penY += g->verticalAdvance;
                previous = index;
            }
        }
    };
    DrawRecord_BeginText(text, slot, s.size);
    if (gTextHalo) {
        // The halo: the glyphs in black around their place, under the text's own glyphs.
        const int32_t r = std::max(1, int32_t(std::lround(s.size / 14.0f)));
        const float saved[4] = {gDraw2D.colour[0], gDraw2D.colour[1], gDraw2D.colour[2], gDraw2D.colour[3]};
        gDraw2D.colour[0] = gDraw2D.colour[1] = gDraw2D.colour[2] = 0.0f;
        // Multiplied by the text's own alpha, so the halo fades together with the text.
        gDraw2D.colour[3] = saved[3] * kHaloAlpha;
        constexpr int32_t kAround[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
        for (const auto& d : kAround) pass(d[0] * r, d[1] * r, true);
        // Restored before the last pass, which would otherwise draw the text itself in the halo's
        // black.
        std::copy(saved, saved + 4, gDraw2D.colour);
    }
    pass(0, 0, false);
    DrawRecord_EndText();
    return 0;
}

// Returns the former setting so that a caller can put it back afterwards.
int Font_SetHalo(int on) {
    const int was = gTextHalo;
    gTextHalo = on ? 1 : 0;
    return was;
}

// Only fills the buffer. Font_DrawBuffer then draws it at the position of the last print call.
int Font_Format(const char* format, ...) {
    if (!gTextBuffer || !format) return 0;
    va_list args;
    va_start(args, format);
    StrPrintfV(gTextBuffer, kTextBufferSize - 1, format, args);
    va_end(args);
    return 1;
}

namespace {
int PrintV(int x, int y, const char* format, va_list args) {
    // Kept even when nothing is printed, so a later Font_DrawBuffer uses the newest position.
    gTextPenX = x;
    gTextPenY = y;
    if (!gTextBuffer || !format) return 0;
    StrPrintfV(gTextBuffer, kTextBufferSize - 1, format, args);
    // The drawing result is not passed on: 1 means that the text was formatted, even if the style
    // is full.
    Font_DrawString(gTextStyleSlot, x, y, gTextBuffer, gTextAlign, nullptr, nullptr);
    return 1;
}
} // namespace

int Font_Printf(int x, int y, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int r = PrintV(x, y, format, args);
    va_end(args);
    return r;
}

int Font_PrintfRect(int x, int y, int width, int height, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int r = PrintV(x, y, format, args);
    va_end(args);
    return r;
}

// Uses the style and alignment set now, not those in force when the text was formatted.
int Font_DrawBuffer() {
    if (!gTextBuffer) return 0;
    Font_DrawString(gTextStyleSlot, gTextPenX, gTextPenY, gTextBuffer, gTextAlign, nullptr, nullptr);
    return 1;
}

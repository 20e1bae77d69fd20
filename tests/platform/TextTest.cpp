#include "engine/ResourceArchive.h"
#include "engine/RezFixture.h"
#include "engine/SafeArea.h"
#include "platform/FrameTiming.h"
#include "platform/HeadlessRenderer.h"
#include "platform/FontRenderer.h"
#include "platform/TextureLoader.h"
#include "support/BitmapFixture.h"

#include <cstring>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace text_test {

using testing::HasSubstr;

const char kFontPath[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One draw of a glyph region.
struct Draw {
    BitmapHeader* page;
    int srcX, srcY, dstX, dstY, w, h;
    bool operator==(const Draw&) const = default;
};

// A small RGBA target the glyph regions are blended onto, as the quad drawing would.
struct Canvas {
    static constexpr int kW = 160, kH = 64;
    uint8_t px[kH][kW][4];
    std::vector<Draw> draws;
    std::vector<float> tints; // the draw colour's red and its alpha at each draw
    void Clear() {
        std::memset(px, 0, sizeof px);
        draws.clear();
        tints.clear();
    }
    const uint8_t* At(int x, int y) const { return px[y][x]; }
};
Canvas gCanvas;

int CanvasDraw(BitmapHeader* page, int srcX, int srcY, int dstX, int dstY, int w, int h) {
    gCanvas.draws.push_back({page, srcX, srcY, dstX, dstY, w, h});
    gCanvas.tints.insert(gCanvas.tints.end(), {gDraw2D.colour[0], gDraw2D.colour[3]});
    const uint8_t* texels = BitmapHeader_Pixels(page);
    if (!texels) return 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int cx = dstX + x, cy = dstY + y;
            if (cx < 0 || cy < 0 || cx >= Canvas::kW || cy >= Canvas::kH) continue;
            const uint8_t* s = texels + (size_t(srcY + y) * page->width + size_t(srcX + x)) * 4;
            uint8_t* d = gCanvas.px[cy][cx];
            const int a = s[3];
            for (int c = 0; c < 3; ++c) d[c] = uint8_t((s[c] * a + d[c] * (255 - a)) / 255);
            d[3] = uint8_t(std::max<int>(d[3], a));
        }
    return 1;
}

// Packs and opens an archive with fonts 72 (DejaVu Sans) and 73 (not a font), then package 74
// with seven dynamic glyph pages of pageW x pageH.
bool OpenFontArchive(const TempDir& dir, int pageW, int pageH) {
    const Bytes font = ReadFileBytes(kFontPath);
    if (font.empty()) {
        ADD_FAILURE() << "missing " << kFontPath;
        return false;
    }
    dir.Write("font.ttf", std::string(font.begin(), font.end()));
    dir.Write("notafont.bin", std::string(400, 'q'));
    std::string manifest = "first 72\nentry 1 0 font.ttf\nentry 1 0 notafont.bin\npackage\n";
    BitmapHeader page = MakeBitmapHeader(uint16_t(pageW), uint16_t(pageH), kFormatUnsignedByte,
                                         kPixelFormatRgba, 0, kBitmapDynamic);
    page.pitch = uint16_t(pageW * 4);
    const Bytes record = BitmapRecord(page, Bytes(size_t(pageW) * size_t(pageH) * 4, 0));
    dir.Write("page.bmp", std::string(record.begin(), record.end()));
    for (int i = 0; i < 7; ++i) manifest += "entry 141 0 page.bmp lz\n";
    manifest += "end\n";
    return PackArchive(dir, "Fonts.rez", manifest) && OpenResourceArchive(dir.File("Fonts.rez").c_str());
}

class TextTest : public testing::Test {
protected:
    void SetUp() override { Build(256, 128); }
    void TearDown() override {
        Font_ShutdownForTests();
        FreeResourceTables();
        Resource_SetTypeHooks(nullptr);
        Layout_SetHooks(nullptr);
    }

    void Build(int pageW, int pageH) {
        mDir.Enter();
        ASSERT_EQ(InitResourceTables(), 1);
        TextureLoader_InstallResourceHooks();
        ASSERT_TRUE(OpenFontArchive(mDir, pageW, pageH));

        LayoutHooks hooks{};
        hooks.drawBitmapRegion = CanvasDraw;
        Layout_SetHooks(&hooks);
        ResetClipRect();
        gCanvas.Clear();

        ASSERT_EQ(Font_InitBuffer(), 1);
        ASSERT_EQ(Font_Init(), 1);
    }

    static TextColours Colours(uint8_t r, uint8_t g, uint8_t b, uint8_t orr = 30, uint8_t og = 30,
                               uint8_t ob = 30, float factor = 0.0f) {
        TextColours c{};
        c.fill[0] = r, c.fill[1] = g, c.fill[2] = b;
        c.outline[0] = orr, c.outline[1] = og, c.outline[2] = ob;
        c.outlineFactor = factor;
        return c;
    }

    int32_t Style(float size = 20.0f, float tracking = 0.0f, TextColours c = Colours(255, 0, 0, 255, 0, 0)) {
        return Font_CreateStyle(72, &c, size, tracking);
    }

    // The horizontal extent of everything drawn on the canvas ([first, last] columns with alpha).
    std::pair<int, int> InkColumns() const {
        int first = Canvas::kW, last = -1;
        for (int y = 0; y < Canvas::kH; ++y)
            for (int x = 0; x < Canvas::kW; ++x)
                if (gCanvas.At(x, y)[3]) first = std::min(first, x), last = std::max(last, x);
        return {first, last};
    }

    ResourceHeapScope mHeap;
    SlotTableScope mSlots;
    LogCapture mLog;
    TempDir mDir;
};

TEST_F(TextTest, StylesAreSharedAndLookedUp) {
    const int32_t a = Style(20.0f);
    ASSERT_GE(a, 0);
    EXPECT_EQ(Style(20.0f), a);
    const int32_t b = Style(24.0f);
    EXPECT_NE(b, a);
    EXPECT_NE(Style(20.0f, -1.0f), a);
    EXPECT_NE(Style(20.0f, 0.0f, Colours(1, 2, 3)), a);
    EXPECT_EQ(Font_FindStyleSlot(72, 24.0f), b);
    EXPECT_EQ(Font_FindStyleSlot(99, 24.0f), 0);

    // Registered ids select their slot; others the font of that number at 24, or slot 0.
    ASSERT_EQ(Font_RegisterStyle(80, a), 1);
    EXPECT_EQ(Font_SetStyle(80), 1);
    EXPECT_EQ(gTextStyleSlot, a);
    EXPECT_EQ(gTextStyleId, 80);
    Font_SetStyle(72);
    EXPECT_EQ(gTextStyleSlot, b);
    Font_SetStyle(83);
    EXPECT_EQ(gTextStyleSlot, 0);

    // A resource that FreeType cannot open gives no style.
    const TextColours c = Colours(1, 1, 1);
    EXPECT_EQ(Font_CreateStyle(73, &c, 20.0f, 0.0f), -1);
    EXPECT_THAT(mLog.Text(), HasSubstr("cannot open a face"));
    EXPECT_EQ(Font_DrawString(19, 0, 0, "x", 0, nullptr, nullptr), -1);
    EXPECT_EQ(Font_MeasureLine(19, "x", nullptr, nullptr), 0);
}

// A style at a scale of its size: the font, colours and tracking of the style at whole pixels, made
// once and found again (a label draws with it every frame), the style itself at its own size.
TEST_F(TextTest, AScaledStyleIsMadeOnceAtWholePixels) {
    const TextColours gold = Colours(255, 198, 0);
    const int32_t base = Style(30.0f, -2.0f, gold);
    ASSERT_GE(base, 0);
    EXPECT_EQ(Font_ScaledStyleSlot(base, 1.0f), base);
    const int32_t small = Font_ScaledStyleSlot(base, 0.729f); // 21.87 px
    ASSERT_GE(small, 0);
    EXPECT_NE(small, base);
    const TextStyle* s = Font_GetStyle(small);
    EXPECT_EQ(s->size, 21.0f);
    EXPECT_EQ(s->tracking, -2.0f);
    EXPECT_EQ(std::memcmp(&s->colours, &gold, sizeof gold), 0);
    EXPECT_EQ(Font_ScaledStyleSlot(base, 0.729f), small);
    EXPECT_EQ(Font_ScaledStyleSlot(base, 0.72f), small) << "the same whole pixels";
    EXPECT_EQ(Style(21.0f, -2.0f, gold), small);
    EXPECT_LT(Font_MeasureLine(small, "Wide text", nullptr, nullptr),
              Font_MeasureLine(base, "Wide text", nullptr, nullptr));
    // Not below a pixel; nothing for a free slot or a scale that is no size.
    EXPECT_EQ(Font_GetStyle(Font_ScaledStyleSlot(base, 0.001f))->size, 1.0f);
    EXPECT_EQ(Font_ScaledStyleSlot(kTextStyleCount - 1, 0.5f), -1);
    EXPECT_EQ(Font_ScaledStyleSlot(-1, 0.5f), -1);
    EXPECT_EQ(Font_ScaledStyleSlot(base, 0.0f), -1);
}

TEST_F(TextTest, MeasuringAddsAdvancesKerningAndTracking) {
    const int32_t s = Style(20.0f);
    const int32_t tracked = Style(20.0f, -2.0f);
    EXPECT_EQ(Font_MeasureLine(s, "", nullptr, nullptr), 0);
    const int a = Font_MeasureLine(s, "A", nullptr, nullptr);
    const int v = Font_MeasureLine(s, "V", nullptr, nullptr);
    EXPECT_GT(a, 0);
    EXPECT_EQ(Font_MeasureLine(s, "AV", nullptr, nullptr), a + v - 1); // kerning pulls V in by a pixel
    EXPECT_EQ(Font_MeasureLine(s, "AV\nlonger text", nullptr, nullptr), a + v - 1);
    EXPECT_EQ(Font_MeasureLine(tracked, "AAA", nullptr, nullptr),
              Font_MeasureLine(s, "AAA", nullptr, nullptr) + 6);
    const GlyphInfo* g = Font_GetStyle(s)->glyphs->Find('A');
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->advance, a);
    Font_SetStyle(72); // no style of font 72 at 24: slot 0, which is s
    EXPECT_EQ(Font_MeasureText("AV", nullptr), a + v - 1);
}

TEST_F(TextTest, GlyphsAreColouredOnTheirPage) {
    const int32_t s = Style(20.0f, 0.0f, Colours(255, 0, 0, 255, 0, 0));
    GlyphInfo* g = Font_RenderGlyph(s, 'H');
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->page, nullptr);
    const uint8_t* texels = BitmapHeader_Pixels(g->page);
    ASSERT_NE(texels, nullptr);
    int solid = 0;
    for (int y = 0; y < int(g->height); ++y)
        for (int x = 0; x < int(g->width); ++x) {
            const uint8_t* t = texels + (size_t(g->y + y) * g->page->width + size_t(g->x + x)) * 4;
            if (t[3] == 0) continue;
            EXPECT_EQ(t[0], 255);
            EXPECT_EQ(t[1], 0);
            EXPECT_EQ(t[2], 0);
            solid += t[3] == 255;
        }
    EXPECT_GT(solid, 20); // the stems of an H are solid
    BitmapHeader* dirty[kDirtyPageMax];
    EXPECT_EQ(Font_GetDirtyPages(dirty, kDirtyPageMax), 1);
    EXPECT_EQ(dirty[0], g->page);

    // The page texture gets the new texels at the end of the frame.
    ASSERT_EQ(Font_FlushQueued(), 1);
    ASSERT_EQ(mSlots.table.pixelUpdates.size(), 1u);
    const auto& u = mSlots.table.pixelUpdates[0];
    EXPECT_EQ(u.handle, g->page->textureHandle);
    EXPECT_EQ(u.pitch, g->page->pitch);
    EXPECT_EQ(u.pixels.size(), size_t(g->page->pitch) * g->page->height);
    EXPECT_EQ(std::memcmp(u.pixels.data(), texels, u.pixels.size()), 0);
    EXPECT_EQ(Font_GetDirtyPages(dirty, kDirtyPageMax), 0);
}

TEST_F(TextTest, OutlinedGlyphsBlendTheFillIntoTheBorder) {
    const int32_t plain = Style(24.0f, 0.0f, Colours(255, 255, 255, 0, 0, 255, 0.0f));
    const int32_t outlined = Style(24.0f, 0.0f, Colours(255, 255, 255, 0, 0, 255, 0.1f));
    GlyphInfo* p = Font_RenderGlyph(plain, 'O');
    GlyphInfo* o = Font_RenderGlyph(outlined, 'O');
    ASSERT_NE(p, nullptr);
    ASSERT_NE(o, nullptr);
    EXPECT_GE(o->width, p->width + 4); // a border of 2.4 pixels on each side
    const uint8_t* texels = BitmapHeader_Pixels(o->page);
    auto at = [&](int x, int y) {
        return texels + (size_t(o->y + y) * o->page->width + size_t(o->x + x)) * 4;
    };
    // The middle row: blue border at the left edge, white fill further in.
    const int row = int(o->height) / 2;
    int firstInk = -1;
    for (int x = 0; x < int(o->width) && firstInk < 0; ++x)
        if (at(x, row)[3] >= 128) firstInk = x;
    ASSERT_GE(firstInk, 0);
    for (int x = 0; x < int(o->width); ++x)
        printf("(%d %d %d %d) ", at(x, row)[0], at(x, row)[1], at(x, row)[2], at(x, row)[3]);
    printf("\nplain %f outlined %f\n", p->width, o->width);
    EXPECT_EQ(at(firstInk, row)[0], 0);
    EXPECT_EQ(at(firstInk, row)[2], 255);
    bool white = false;
    for (int x = firstInk; x < int(o->width) / 2; ++x) white |= at(x, row)[0] == 255 && at(x, row)[1] == 255;
    EXPECT_TRUE(white);
    // Measuring adds the outline width.
    EXPECT_EQ(Font_MeasureLine(outlined, "O", nullptr, nullptr), int(o->width) + 2);
}

TEST_F(TextTest, DrawingPlacesGlyphsAtThePen) {
    const int32_t s = Style(20.0f);
    Font_SetStyle(72);
    ASSERT_EQ(gTextStyleSlot, s);
    gCanvas.Clear();
    ASSERT_EQ(Font_DrawString(s, 10, 20, "Hi", 0, nullptr, nullptr), 0);
    ASSERT_EQ(gCanvas.draws.size(), 2u);
    const GlyphInfo* h = Font_GetStyle(s)->glyphs->Find('H');
    const GlyphInfo* i = Font_GetStyle(s)->glyphs->Find('i');
    EXPECT_EQ(gCanvas.draws[0],
              (Draw{h->page, int(h->x), int(h->y), 10, 20 + h->offsetTop, int(h->width), int(h->height)}));
    EXPECT_EQ(gCanvas.draws[1].dstX, 10 + h->advance);
    EXPECT_EQ(gCanvas.draws[1].dstY, 20 + i->offsetTop);
    // Ink stays inside the line box and the measured width.
    const auto [first, last] = InkColumns();
    EXPECT_GE(first, 10);
    EXPECT_LT(last, 10 + Font_MeasureLine(s, "Hi", nullptr, nullptr));
    const int lh = Font_GetLineHeight();
    EXPECT_EQ(lh, 23);
    for (int y = 0; y < Canvas::kH; ++y)
        for (int x = 0; x < Canvas::kW; ++x) {
            if (gCanvas.At(x, y)[3]) {
                ASSERT_TRUE(y >= 20 && y < 20 + lh) << x << "," << y;
            }
        }
    // Fully covered pixels show the fill colour.
    int red = 0;
    for (int y = 0; y < Canvas::kH; ++y)
        for (int x = 0; x < Canvas::kW; ++x)
            if (gCanvas.At(x, y)[3] == 255) {
                ASSERT_EQ(gCanvas.At(x, y)[0], 255);
                ASSERT_EQ(gCanvas.At(x, y)[1], 0);
                ++red;
            }
    EXPECT_GT(red, 30);
    // The glyphs are cached: drawing again renders nothing new.
    const size_t glyphs = Font_GetStyle(s)->glyphs->Size();
    Font_DrawString(s, 10, 40, "Hi", 0, nullptr, nullptr);
    EXPECT_EQ(Font_GetStyle(s)->glyphs->Size(), glyphs);
    // The clip rectangle cuts glyphs: nothing right of it is drawn.
    gCanvas.Clear();
    gClipRect.right = 14;
    Font_DrawString(s, 10, 20, "Hi", 0, nullptr, nullptr);
    EXPECT_LE(InkColumns().second, 13);
    ResetClipRect();
}

// A glyph that a text needs for the first time is on the GPU before the text is drawn: no draw of
// a text meets a page that still waits for its upload (the first frame of a screen draws whole).
TEST_F(TextTest, NewGlyphsReachTheirPageTexturesBeforeTheyAreDrawn) {
    const int32_t s = Style(20.0f);
    Font_SetStyle(72);
    static int dirtyAtDraw = 0;
    LayoutHooks hooks{};
    hooks.drawBitmapRegion = [](BitmapHeader* page, int sx, int sy, int dx, int dy, int w, int h) {
        BitmapHeader* dirty[kDirtyPageMax];
        dirtyAtDraw += Font_GetDirtyPages(dirty, kDirtyPageMax);
        return CanvasDraw(page, sx, sy, dx, dy, w, h);
    };
    Layout_SetHooks(&hooks);
    gCanvas.Clear();
    ASSERT_EQ(Font_DrawString(s, 10, 20, "Choose a Table", 0, nullptr, nullptr), 0);
    const auto inked = std::count_if(gCanvas.draws.begin(), gCanvas.draws.end(),
                                     [](const Draw& d) { return d.w > 0 && d.h > 0; });
    EXPECT_EQ(inked, 12) << "one draw a letter (the spaces draw nothing)";
    EXPECT_EQ(dirtyAtDraw, 0);
    // A label measures its text to lay itself out before it draws it: the measure renders the new
    // glyphs (P, l, y, i, n), the draw still finds them waiting for their upload.
    EXPECT_GT(Font_MeasureLine(s, "Play Pinball", nullptr, nullptr), 0);
    ASSERT_EQ(Font_DrawString(s, 10, 60, "Play Pinball", 0, nullptr, nullptr), 0);
    EXPECT_EQ(dirtyAtDraw, 0);
}

TEST_F(TextTest, KerningMovesThePen) {
    const int32_t s = Style(20.0f);
    Font_DrawString(s, 0, 0, "T", 0, nullptr, nullptr);
    const int t = Font_GetStyle(s)->glyphs->Find('T')->advance;
    gCanvas.Clear();
    Font_DrawString(s, 0, 0, "To", 0, nullptr, nullptr);
    ASSERT_EQ(gCanvas.draws.size(), 2u);
    EXPECT_EQ(gCanvas.draws[1].dstX, t - 3);
}

struct CallbackLog {
    std::vector<std::pair<int32_t, int32_t>> calls; // value, pen x at the call
};

int Icon(void* user, int32_t value, int32_t* penX, int32_t* penY) {
    static_cast<CallbackLog*>(user)->calls.push_back({value, *penX});
    *penX += 30;
    return 1;
}

TEST_F(TextTest, InlineCodesGoToTheCallback) {
    const int32_t s = Style(20.0f);
    CallbackLog log;
    ASSERT_EQ(Font_DrawString(s, 5, 0, "A{12}B", 0, &log, Icon), 0);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].first, 12);
    const int a = Font_GetStyle(s)->glyphs->Find('A')->advance;
    EXPECT_EQ(log.calls[0].second, 5 + a);
    ASSERT_EQ(gCanvas.draws.size(), 2u);
    EXPECT_EQ(gCanvas.draws[1].dstX, 5 + a + 30);

    // Measuring calls it with the pen moved far off the screen and keeps its advance.
    log.calls.clear();
    EXPECT_EQ(Font_MeasureLine(s, "A{12}B", &log, Icon), Font_MeasureLine(s, "AB", nullptr, nullptr) + 30);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].second, a - 3000);

    // Without a callback, and for codes that do not parse, the braces are drawn.
    gCanvas.Clear();
    Font_DrawString(s, 0, 0, "A{12}B", 0, nullptr, nullptr);
    EXPECT_EQ(gCanvas.draws.size(), 6u);
    log.calls.clear();
    gCanvas.Clear();
    Font_DrawString(s, 0, 0, "{}{12", 0, &log, Icon);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(gCanvas.draws.size(), 5u);
}

// With the halo on, each glyph is drawn first in black, half see-through, at the eight places
// around its own (a fourteenth of the size away), and then in its own colour at its place; the
// draw colour is as it was afterwards. An inline icon takes no halo.
TEST_F(TextTest, TheHaloDrawsTheGlyphsInBlackAroundTheirPlaceUnderTheText) {
    struct OpaqueWhite { // the draw colour the text is drawn in, as another test may have left it
        float saved[4];
        OpaqueWhite() {
            std::copy(gDraw2D.colour, gDraw2D.colour + 4, saved);
            std::fill(gDraw2D.colour, gDraw2D.colour + 4, 1.0f);
        }
        ~OpaqueWhite() { std::copy(saved, saved + 4, gDraw2D.colour); }
    } white;
    const int32_t s = Style(28.0f);
    gCanvas.Clear();
    Font_DrawString(s, 10, 20, "Hi", 0, nullptr, nullptr);
    const std::vector<Draw> plain = gCanvas.draws;
    ASSERT_EQ(plain.size(), 2u);

    gCanvas.Clear();
    EXPECT_EQ(Font_SetHalo(1), 0);
    Font_DrawString(s, 10, 20, "Hi", 0, nullptr, nullptr);
    EXPECT_EQ(Font_SetHalo(0), 1);
    ASSERT_EQ(gCanvas.draws.size(), 18u);
    std::vector<std::pair<int, int>> around;
    for (size_t i = 0; i < 16; ++i) {
        const Draw& d = gCanvas.draws[i];
        const Draw& own = plain[i % 2];
        around.emplace_back(d.dstX - own.dstX, d.dstY - own.dstY);
        EXPECT_EQ(d.srcX, own.srcX) << i;
        EXPECT_EQ(gCanvas.tints[2 * i], 0.0f) << "halo draw " << i << " is not black";
        EXPECT_GT(gCanvas.tints[2 * i + 1], 0.3f);
        EXPECT_LT(gCanvas.tints[2 * i + 1], 0.8f);
    }
    std::sort(around.begin(), around.end());
    around.erase(std::unique(around.begin(), around.end()), around.end());
    EXPECT_EQ(around, (std::vector<std::pair<int, int>>{{-2, -2}, {-2, 0}, {-2, 2}, {0, -2}, {0, 2}, {2, -2}, {2, 0}, {2, 2}}));
    EXPECT_EQ(gCanvas.draws[16], plain[0]);
    EXPECT_EQ(gCanvas.draws[17], plain[1]);
    EXPECT_EQ(gCanvas.tints[32], 1.0f) << "the text itself is drawn in its own colour";
    EXPECT_EQ(gDraw2D.colour[0], 1.0f);
    EXPECT_EQ(gDraw2D.colour[3], 1.0f);

    CallbackLog log;
    gCanvas.Clear();
    Font_SetHalo(1);
    Font_DrawString(s, 5, 0, "{12}B", 0, &log, Icon);
    Font_SetHalo(0);
    EXPECT_EQ(log.calls.size(), 1u) << "the icon is drawn once";
    EXPECT_EQ(gCanvas.draws.size(), 1u) << "the halo went on at the icon";
}

TEST(InlineCode, Parses) {
    const struct {
        const char* text;
        int32_t value;
        size_t consumed;
    } cases[] = {{"{0}", 0, 3},   {"{123}x", 123, 5}, {"{}", -1, 0},   {"{12", -1, 0},
                 {"x{1}", -1, 0}, {"{1a}", -1, 0},    {"{-1}", -1, 0}, {"{99999999999}", 0x7FFFFFFF, 13}};
    for (const auto& c : cases) {
        const char* p = c.text;
        EXPECT_EQ(Font_ParseInlineCode(&p), c.value) << c.text;
        EXPECT_EQ(size_t(p - c.text), c.consumed) << c.text;
    }
}

TEST_F(TextTest, AlignmentPlacesEachLine) {
    const int32_t s = Style(20.0f);
    const char* text = "ab\nabcd";
    const int w1 = Font_MeasureLine(s, "ab", nullptr, nullptr);
    const int w2 = Font_MeasureLine(s, "abcd", nullptr, nullptr);
    Font_SetStyle(72);
    const int lh = Font_GetLineHeight();
    struct Case {
        int32_t align;
        int x1, x2;
    } cases[] = {{0, 100, 100}, {1, 100 - w1, 100 - w2}, {2, 100 - w1 / 2, 100 - w2 / 2}};
    for (const Case& c : cases) {
        gCanvas.Clear();
        ASSERT_EQ(Font_DrawString(s, 100, 10, text, c.align, nullptr, nullptr), 0);
        ASSERT_EQ(gCanvas.draws.size(), 6u);
        const GlyphInfo* a = Font_GetStyle(s)->glyphs->Find('a');
        EXPECT_EQ(gCanvas.draws[0].dstX, c.x1) << c.align;
        EXPECT_EQ(gCanvas.draws[2].dstX, c.x2) << c.align;
        EXPECT_EQ(gCanvas.draws[2].dstY, 10 + lh + a->offsetTop);
    }
}

TEST_F(TextTest, PrintfDrawsTheFormattedBufferWithTheCurrentStyle) {
    const int32_t s = Style(20.0f);
    Font_SetStyle(72);
    ASSERT_EQ(gTextStyleSlot, s);
    gTextAlign = 1;
    ASSERT_EQ(Font_Printf(150, 20, "%d:%s", 42, "ok"), 1);
    const std::vector<Draw> printf = gCanvas.draws;
    EXPECT_STREQ(gTextBuffer, "42:ok");
    EXPECT_EQ(gTextPenX, 150);
    EXPECT_EQ(gTextPenY, 20);
    gCanvas.Clear();
    ASSERT_EQ(Font_PrintfRect(150, 20, 100, 50, "%d:%s", 42, "ok"), 1);
    EXPECT_EQ(gCanvas.draws, printf);
    gCanvas.Clear();
    ASSERT_EQ(Font_DrawBuffer(), 1);
    EXPECT_EQ(gCanvas.draws, printf);
    gTextAlign = 0;

    std::string longText(700, 'x');
    ASSERT_EQ(Font_Format("%s", longText.c_str()), 1);
    EXPECT_EQ(std::strlen(gTextBuffer), 639u);
}

TEST_F(TextTest, BytesAreWindows1252) {
    EXPECT_EQ(kCp1252ToUnicode[0x41], 0x41);
    EXPECT_EQ(kCp1252ToUnicode[0x80], 0x20AC);
    EXPECT_EQ(kCp1252ToUnicode[0x9F], 0x0178);
    EXPECT_EQ(kCp1252ToUnicode[0xE9], 0xE9);
    for (uint8_t b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(kCp1252ToUnicode[b], 0xFFFF);
    const int32_t s = Style(20.0f);
    EXPECT_GT(Font_MeasureLine(s, "\x80", nullptr, nullptr), 0);
    EXPECT_NE(Font_GetStyle(s)->glyphs->Find(0x20AC), nullptr);
    Font_MeasureLine(s, "\x81", nullptr, nullptr);
    EXPECT_NE(Font_GetStyle(s)->glyphs->Find(0xFFFF), nullptr); // looked up like any other
}

// A name or typed text in UTF-8: a well-formed sequence is its one character (drawn with the font's
// glyph for it); a byte that starts none stays a Windows-1252 character.
TEST_F(TextTest, WellFormedUtf8IsOneCharacter) {
    const int32_t s = Style(20.0f);
    Font_MeasureLine(s, "J\xC3\xBCrgen \xCE\xA9 \xE3\x81\x95", nullptr, nullptr);
    GlyphMap* glyphs = Font_GetStyle(s)->glyphs;
    for (int32_t c : {0xFC, 0x3A9, 0x3055}) EXPECT_NE(glyphs->Find(c), nullptr) << c;
    EXPECT_EQ(glyphs->Find(0xC3), nullptr) << "no byte of a sequence drawn alone";
    EXPECT_EQ(glyphs->Find(0xCE), nullptr);
    // Bytes that form no sequence keep their old meaning.
    Font_MeasureLine(s, "caf\xE9!", nullptr, nullptr);
    EXPECT_NE(glyphs->Find(0xE9), nullptr);
}

// Pages of 32 x 48: two rows of 23 pixels each, seven pages.
class SmallPageTextTest : public TextTest {
protected:
    void SetUp() override { Build(32, 48); }
};

TEST_F(SmallPageTextTest, FullPagesStopDrawingUntilTheCacheIsEmptied) {
    const int32_t s = Style(20.0f);
    ASSERT_GE(s, 0);
    std::string all;
    for (int c = 'A'; c <= 'Z'; ++c) all += char(c);
    for (int c = 'a'; c <= 'z'; ++c) all += char(c);
    for (int c = '0'; c <= '9'; ++c) all += char(c);
    // Each row holds a handful of glyphs: the fourteen rows of the seven pages run out.
    int result = 0;
    for (char c : all) {
        result = Font_DrawString(s, 0, 0, std::string(1, c).c_str(), 0, nullptr, nullptr);
        if (result == 1) break;
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Font_GetStyle(s)->full, 1);
    EXPECT_EQ(Font_MeasureLine(s, "A", nullptr, nullptr), 0);
    gCanvas.Clear();
    EXPECT_EQ(Font_DrawString(s, 0, 0, "A", 0, nullptr, nullptr), 1);
    EXPECT_TRUE(gCanvas.draws.empty());
    // Every glyph page lies inside its page.
    for (int c = 0; c < 256; ++c) {
        if (const GlyphInfo* g = Font_GetStyle(s)->glyphs->Find(c)) {
            EXPECT_LE(g->x + g->width, float(g->page->width)) << char(c);
        }
    }

    ASSERT_EQ(Font_Init(), 1);
    EXPECT_EQ(Font_GetStyle(s)->full, 0);
    EXPECT_EQ(Font_GetStyle(s)->glyphs->Size(), 0u);
    BitmapHeader* dirty[kDirtyPageMax];
    EXPECT_EQ(Font_GetDirtyPages(dirty, kDirtyPageMax), 7);
    EXPECT_EQ(Font_DrawString(s, 0, 0, "A", 0, nullptr, nullptr), 0);
    EXPECT_EQ(gCanvas.draws.size(), 1u);
}

// Through the renderer on the software OpenGL device: glyph pages become textures, their texels
// are uploaded at the frame end and the glyph regions are drawn as quads of the quad ring.
TEST(TextGpuTest, GlyphsReachTheTarget) {
    ResourceHeapScope heap;
    HeadlessRenderer hr(kGpuBackendOpenGL);
    if (!hr.ok) GTEST_SKIP() << "no OpenGL 4.5 device";
    LogCapture log;
    TempDir dir;
    dir.Enter();
    ASSERT_EQ(InitResourceTables(), 1);
    TextureLoader_InstallResourceHooks();
    ASSERT_TRUE(OpenFontArchive(dir, 256, 128));
    FrameTiming_InstallLayoutHooks();
    constexpr int kW = 80, kH = 32;
    const int32_t target = hr.BindScreenTarget(kW, kH);
    ASSERT_EQ(Font_InitBuffer(), 1);
    ASSERT_EQ(Font_Init(), 1);
    TextColours c{};
    c.fill[0] = 255, c.fill[1] = 200, c.fill[2] = 0;
    std::memcpy(c.outline, c.fill, 3);
    const int32_t slot = Font_CreateStyle(72, &c, 20.0f, 0.0f);
    ASSERT_GE(slot, 0);
    const GlyphInfo* probe = Font_RenderGlyph(slot, 'H');
    ASSERT_NE(probe, nullptr);
    ASSERT_GE(probe->page->textureHandle, 0);

    // Frame 1 renders the glyphs into the pages; its end uploads them.
    Font_DrawString(slot, 6, 4, "Hi!", 0, nullptr, nullptr);
    ASSERT_EQ(Font_FlushQueued(), 1);
    // Frame 2 draws them from the page texture, alpha-blended as every frame begins.
    hr.renderer->ClearCurrentTarget();
    hr.renderer->SetBlendMode(0);
    ASSERT_EQ(Font_DrawString(slot, 6, 4, "Hi!", 0, nullptr, nullptr), 0);
    const std::vector<uint8_t> got = hr.Read(target);
    ASSERT_EQ(got.size(), size_t(kW) * kH * 4);

    // Where each glyph's region lands, and the ink the CPU blend of its texels gives there. The
    // software rasterizer filters the 1:1 regions slightly, so the checks allow a pixel of spread.
    struct Box {
        int x0, y0, x1, y1;
        double ink;
    };
    std::vector<Box> boxes;
    int penX = 6;
    for (char ch : std::string("Hi!")) {
        const GlyphInfo* g = Font_GetStyle(slot)->glyphs->Find(ch);
        ASSERT_NE(g, nullptr);
        const uint8_t* texels = BitmapHeader_Pixels(g->page);
        Box b{penX, 4 + g->offsetTop, penX + int(g->width), 4 + g->offsetTop + int(g->height), 0.0};
        for (int y = 0; y < int(g->height); ++y)
            for (int x = 0; x < int(g->width); ++x) {
                const uint8_t* t = texels + (size_t(g->y + y) * g->page->width + size_t(g->x + x)) * 4;
                b.ink += t[0] * t[3] / 255.0;
            }
        boxes.push_back(b);
        penX += g->advance; // "Hi!" has no kerning pairs
    }
    auto red = [&](int x, int y) { return int(got[(size_t(y) * kW + size_t(x)) * 4]); };
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint8_t* p = &got[(size_t(y) * kW + size_t(x)) * 4];
            bool inside = false;
            for (const Box& b : boxes) inside |= x >= b.x0 - 1 && x <= b.x1 && y >= b.y0 - 1 && y <= b.y1;
            if (!inside) {
                ASSERT_LE(int(p[0]), 2) << "ink outside the glyphs at " << x << "," << y;
                continue;
            }
            EXPECT_LE(int(p[2]), 2) << x << "," << y;
            if (p[0] > 64) {
                EXPECT_NEAR(double(p[1]) / p[0], 200.0 / 255.0, 0.05) << x << "," << y; // the fill colour
            }
        }
    // Every glyph shows, and the ink adds up to what the texels hold.
    double ink = 0, wantInk = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) ink += red(x, y);
    for (const Box& b : boxes) {
        wantInk += b.ink;
        int brightest = 0;
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x) brightest = std::max(brightest, red(x, y));
        EXPECT_GT(brightest, 150) << "glyph at " << b.x0;
    }
    EXPECT_NEAR(ink, wantInk, wantInk * 0.1);

    Font_ShutdownForTests();
    FreeResourceTables();
    Resource_SetTypeHooks(nullptr);
    Layout_SetHooks(nullptr);
}

} // namespace text_test

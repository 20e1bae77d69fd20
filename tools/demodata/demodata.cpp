// Writes the binary files of the built-in demo data into a folder: the glyph page the text
// renderer draws into, the pictures of the extra screens and the pictures of the front end (menu
// buttons and panels, the title, the menu background, the heads-up display's pictures, the table
// grid's frames, stars and badges, and the four pictures of every table picture index, the logo
// and the icon with the table's title), as bitmap records (a 76-byte header followed by the
// pixels). The data build packs them into the archives with rezpack.
//
// usage: demodata FOLDER [FONT]   FONT: the TrueType font of the texts (without it, none are drawn)

#include "menus/TableCatalogue.h"
#include "platform/BitmapHeader.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Table picture indexes 0 to 119 (the catalogue's indexes run to 119).
constexpr int kTablePictures = 120;

BitmapHeader Header(uint16_t width, uint16_t height, uint16_t flags2) {
    BitmapHeader h{};
    h.width = h.imageWidth = width;
    h.height = h.imageHeight = height;
    h.pitch = uint16_t(width * 4);
    h.formatCode = kFormatUnsignedByte;
    h.pixelFormat = kPixelFormatRgba;
    h.flags2 = flags2;
    h.texelFactorX = 1.0f / float(width);
    h.texelFactorY = 1.0f / float(height);
    h.textureHandle = -1;
    return h;
}

bool Write(const std::string& path, const BitmapHeader& header, const std::vector<uint8_t>& pixels) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(&header, sizeof header, 1, f) == 1;
    if (!pixels.empty()) ok = ok && std::fwrite(pixels.data(), 1, pixels.size(), f) == pixels.size();
    return std::fclose(f) == 0 && ok;
}

// A picture in one colour with a lighter frame, so that each screen shows which one it is.
std::vector<uint8_t> Picture(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool frame = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
            uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
            p[0] = frame ? 255 : r;
            p[1] = frame ? 255 : g;
            p[2] = frame ? 255 : b;
            p[3] = 255;
        }
    return pixels;
}

// A small RGBA canvas for the menu pictures.
struct Canvas {
    int w, h;
    std::vector<uint8_t> px;
    Canvas(int width, int height) : w(width), h(height), px(size_t(width) * size_t(height) * 4, 0) {}
    void Put(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = a;
    }
    // A vertical gradient from the top colour to the bottom colour.
    void Gradient(const uint8_t top[3], const uint8_t bottom[3], uint8_t a) {
        for (int y = 0; y < h; ++y) {
            const float t = h > 1 ? float(y) / float(h - 1) : 0.0f;
            const auto mix = [t](uint8_t u, uint8_t v) {
                return uint8_t(float(u) + (float(v) - float(u)) * t);
            };
            for (int x = 0; x < w; ++x)
                Put(x, y, mix(top[0], bottom[0]), mix(top[1], bottom[1]), mix(top[2], bottom[2]), a);
        }
    }
    void Frame(int thickness, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (x < thickness || y < thickness || x >= w - thickness || y >= h - thickness)
                    Put(x, y, r, g, b, a);
    }
    void Disc(float cx, float cy, float radius, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
                if (dx * dx + dy * dy <= radius * radius) Put(x, y, r, g, b, a);
            }
    }
    void Box(int x0, int y0, int x1, int y1, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) Put(x, y, r, g, b, a);
    }
    // A five-pointed star around (cx, cy), filled with the colour and alpha.
    void Star(float cx, float cy, float outer, const uint8_t colour[3], uint8_t a) {
        float sx[10], sy[10];
        for (int i = 0; i < 10; ++i) {
            const float angle = -1.5707963f + float(i) * 0.6283185f;
            const float radius = (i % 2) ? outer * 0.42f : outer;
            sx[i] = cx + radius * std::cos(angle);
            sy[i] = cy + radius * std::sin(angle);
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
                bool in = false;
                for (int i = 0, j = 9; i < 10; j = i++)
                    if ((sy[i] > fy) != (sy[j] > fy) &&
                        fx < (sx[j] - sx[i]) * (fy - sy[i]) / (sy[j] - sy[i]) + sx[i])
                        in = !in;
                if (in) Put(x, y, colour[0], colour[1], colour[2], a);
            }
    }
    // A thick line from (ax, ay) to (bx, by) with round ends (a capsule), radius r.
    void Capsule(float ax, float ay, float bx, float by, float r, const uint8_t colour[3], uint8_t a) {
        const float dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
        for (int y = std::max(0, int(std::min(ay, by) - r) - 1); y < std::min(h, int(std::max(ay, by) + r) + 2); ++y)
            for (int x = std::max(0, int(std::min(ax, bx) - r) - 1); x < std::min(w, int(std::max(ax, bx) + r) + 2);
                 ++x) {
                const float px = float(x) + 0.5f - ax, py = float(y) + 0.5f - ay;
                const float t = len2 > 0.0f ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
                const float ex = px - t * dx, ey = py - t * dy;
                if (ex * ex + ey * ey <= r * r) Put(x, y, colour[0], colour[1], colour[2], a);
            }
    }
    // A ring between the radii r0 and r1 around (cx, cy).
    void Ring(float cx, float cy, float r0, float r1, const uint8_t colour[3], uint8_t a) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy, d2 = dx * dx + dy * dy;
                if (d2 >= r0 * r0 && d2 <= r1 * r1) Put(x, y, colour[0], colour[1], colour[2], a);
            }
    }
    // A ball of polished steel: a disc shaded from a highlight at its top left.
    void Ball(float cx, float cy, float r) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
                if (dx * dx + dy * dy > r * r) continue;
                const float hx = dx + r * 0.35f, hy = dy + r * 0.35f;
                const float shade = std::clamp(1.0f - std::sqrt(hx * hx + hy * hy) / (1.6f * r), 0.0f, 1.0f);
                const auto v = uint8_t(70.0f + 185.0f * shade);
                Put(x, y, v, v, uint8_t(std::min(255, int(v) + 10)), 255);
            }
    }
    // Blends one pixel of text coverage over the canvas.
    void Blend(int x, int y, uint8_t coverage, const uint8_t colour[3]) {
        if (x < 0 || y < 0 || x >= w || y >= h || coverage == 0) return;
        uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
        const float a = float(coverage) / 255.0f;
        for (int i = 0; i < 3; ++i) p[i] = uint8_t(float(p[i]) * (1.0f - a) + float(colour[i]) * a);
        p[3] = std::max(p[3], coverage);
    }
};

// The texts on the pictures, drawn with FreeType from one font.
class TextPainter {
public:
    explicit TextPainter(const char* fontPath) {
        if (!fontPath || FT_Init_FreeType(&mLibrary) != 0) return;
        if (FT_New_Face(mLibrary, fontPath, 0, &mFace) != 0) mFace = nullptr;
    }
    ~TextPainter() {
        if (mFace) FT_Done_Face(mFace);
        if (mLibrary) FT_Done_FreeType(mLibrary);
    }
    bool Ready() const { return mFace != nullptr; }

    // The width of a text at a pixel size.
    int Width(const std::string& text, int size) {
        if (!mFace || FT_Set_Pixel_Sizes(mFace, 0, FT_UInt(size)) != 0) return 0;
        int width = 0;
        for (unsigned char c : text)
            if (FT_Load_Char(mFace, c, FT_LOAD_DEFAULT) == 0) width += int(mFace->glyph->advance.x >> 6);
        return width;
    }

    // Draws the text centred on (cx, baseline), shrinking the size until it fits maxWidth.
    void Centred(Canvas& c, const std::string& text, int size, int cx, int baseline, int maxWidth,
                 const uint8_t colour[3]) {
        if (!mFace) return;
        while (size > 8 && Width(text, size) > maxWidth) --size;
        int pen = cx - Width(text, size) / 2;
        FT_Set_Pixel_Sizes(mFace, 0, FT_UInt(size));
        for (unsigned char ch : text) {
            if (FT_Load_Char(mFace, ch, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot g = mFace->glyph;
            for (unsigned int y = 0; y < g->bitmap.rows; ++y)
                for (unsigned int x = 0; x < g->bitmap.width; ++x)
                    c.Blend(pen + g->bitmap_left + int(x), baseline - g->bitmap_top + int(y),
                            g->bitmap.buffer[y * unsigned(g->bitmap.pitch) + x], colour);
            pen += int(g->advance.x >> 6);
        }
    }

private:
    FT_Library mLibrary = nullptr;
    FT_Face mFace = nullptr;
};

// The title of the table with this picture index; "" when no table has it.
std::string TitleOfPicture(int index) {
    for (int id = 0; id < kCatalogueIds; ++id)
        if (GetTablePictureIndex(id) == index && *GetTableTitle(id)) return GetTableTitle(id);
    return "";
}

// Splits a title into at most two lines of about equal length at a blank.
std::vector<std::string> TwoLines(const std::string& title) {
    const size_t middle = title.size() / 2;
    size_t best = std::string::npos;
    for (size_t i = 0; i < title.size(); ++i)
        if (title[i] == ' ' &&
            (best == std::string::npos ||
             (i > middle ? i - middle : middle - i) < (best > middle ? best - middle : middle - best)))
            best = i;
    if (best == std::string::npos) return {title};
    return {title.substr(0, best), title.substr(best + 1)};
}

bool WriteCanvas(const std::string& path, const Canvas& c) {
    return Write(path, Header(uint16_t(c.w), uint16_t(c.h), 0), c.px);
}

// A colour of the table with this picture index (hues around the circle).
void IndexColour(int index, uint8_t out[3]) {
    const float hue = float((index * 37) % 360) / 60.0f;
    const int sector = int(hue) % 6;
    const float f = hue - float(int(hue));
    const uint8_t hi = 210, lo = 50;
    const auto up = uint8_t(float(lo) + (float(hi) - float(lo)) * f);
    const auto down = uint8_t(float(hi) - (float(hi) - float(lo)) * f);
    const uint8_t table[6][3] = {{hi, up, lo},   {down, hi, lo}, {lo, hi, up},
                                 {lo, down, hi}, {up, lo, hi},   {hi, lo, down}};
    for (int i = 0; i < 3; ++i) out[i] = table[sector][i];
}

// The pictures of the front end: menu buttons and panels, the title, the menu background, the
// heads-up display's pictures and buttons, and the four pictures of every table picture index.
bool WriteMenuPictures(const std::string& folder, TextPainter& text) {
    static const uint8_t kNavy[3] = {18, 24, 58}, kDeep[3] = {6, 8, 22}, kGold[3] = {255, 198, 0};
    bool ok = true;
    const struct {
        const char* name;
        uint8_t top[3], bottom[3], frame[3];
        int frameWidth;
    } kButtons[] = {{"gui_button", {40, 56, 120}, {20, 28, 70}, {kGold[0], kGold[1], kGold[2]}, 3},
                    {"gui_button_hover", {52, 66, 150}, {28, 38, 96}, {255, 236, 150}, 5},
                    {"gui_button_press", {150, 120, 20}, {90, 70, 10}, {kGold[0], kGold[1], kGold[2]}, 3}};
    // Opaque, and the focused one no lighter than its grey labels keep 4.5:1 against (the WCAG's
    // ratio for text) over any playfield: its wider, paler frame shows the focus.
    for (const auto& b : kButtons) {
        Canvas c(480, 80);
        c.Gradient(b.top, b.bottom, 255);
        c.Frame(b.frameWidth, b.frame[0], b.frame[1], b.frame[2], 255);
        ok = ok && WriteCanvas(folder + b.name + ".bmp", c);
    }
    {
        Canvas c(320, 320);
        c.Gradient(kNavy, kDeep, 200);
        c.Frame(3, kGold[0], kGold[1], kGold[2], 255);
        ok = ok && WriteCanvas(folder + "gui_panel.bmp", c);
    }
    {
        Canvas c(4, 4);
        c.Box(0, 0, 4, 4, 255, 255, 255, 255);
        ok = ok && WriteCanvas(folder + "gui_dot.bmp", c);
    }
    {
        Canvas c(32, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x <= y / 2 + y / 4 && x < 32; ++x) c.Put(x, y, 255, 255, 255, 255);
        ok = ok && WriteCanvas(folder + "gui_cursor.bmp", c);
    }
    // The title: a playfield seen from the player's end, with three pop bumpers, the two flippers
    // and a steel ball on its way up; the game's name stands above it (the title screen's label).
    for (int portrait = 0; portrait < 2; ++portrait) {
        Canvas c(portrait ? 540 : 960, portrait ? 960 : 540);
        c.Gradient(kNavy, kDeep, 255);
        const float W = float(c.w), H = float(c.h), u = std::min(W, H) / 540.0f;
        const float cx = W * 0.5f, top = H * (portrait ? 0.30f : 0.36f), bottom = H * 0.98f;
        const float topHalf = 150.0f * u, bottomHalf = (portrait ? 250.0f : 330.0f) * u;
        // The playfield: a trapezoid narrowing away from the player, in a gold rail.
        static const uint8_t kField[3] = {28, 44, 104}, kFieldFar[3] = {16, 22, 60};
        for (int y = int(top); y < int(bottom); ++y) {
            const float t = (float(y) - top) / (bottom - top), half = topHalf + (bottomHalf - topHalf) * t;
            for (int x = int(cx - half); x <= int(cx + half); ++x) {
                const bool rail = float(x) < cx - half + 5.0f * u || float(x) > cx + half - 5.0f * u;
                const auto mix = [t](uint8_t a, uint8_t b) { return uint8_t(float(a) + (float(b) - float(a)) * t); };
                if (rail)
                    c.Put(x, y, kGold[0], kGold[1], kGold[2], 255);
                else
                    c.Put(x, y, mix(kFieldFar[0], kField[0]), mix(kFieldFar[1], kField[1]), mix(kFieldFar[2], kField[2]),
                          255);
            }
        }
        // Lane guides above the flippers, the pop bumpers, the flippers and the ball.
        static const uint8_t kWhite[3] = {240, 240, 248}, kRed[3] = {210, 40, 40}, kCap[3] = {255, 214, 80};
        const float flipperY = bottom - 60.0f * u;
        c.Capsule(cx - bottomHalf + 30.0f * u, flipperY - 110.0f * u, cx - 120.0f * u, flipperY - 20.0f * u, 5.0f * u,
                  kWhite, 255);
        c.Capsule(cx + bottomHalf - 30.0f * u, flipperY - 110.0f * u, cx + 120.0f * u, flipperY - 20.0f * u, 5.0f * u,
                  kWhite, 255);
        const float bumperY = top + (bottom - top) * 0.28f;
        const float bumpers[3][2] = {{cx - 75.0f * u, bumperY}, {cx + 75.0f * u, bumperY}, {cx, bumperY + 80.0f * u}};
        for (const auto& b : bumpers) {
            c.Disc(b[0], b[1], 34.0f * u, kRed[0], kRed[1], kRed[2], 255);
            c.Ring(b[0], b[1], 26.0f * u, 31.0f * u, kWhite, 255);
            c.Disc(b[0], b[1], 16.0f * u, kCap[0], kCap[1], kCap[2], 255);
        }
        c.Capsule(cx - 110.0f * u, flipperY, cx - 22.0f * u, flipperY + 26.0f * u, 12.0f * u, kWhite, 255);
        c.Capsule(cx + 110.0f * u, flipperY, cx + 22.0f * u, flipperY + 26.0f * u, 12.0f * u, kWhite, 255);
        c.Ball(cx + 60.0f * u, flipperY - 120.0f * u, 20.0f * u);
        c.Frame(4, kGold[0], kGold[1], kGold[2], 255);
        ok = ok && WriteCanvas(folder + (portrait ? "gui_title_p.bmp" : "gui_title_l.bmp"), c);
    }
    // The check graphics of the option screens (48 x 48) and of the goals lists (96 x 96, shown at
    // half their size): an empty box, and the box with a tick (gold for a goal of the first five
    // and for a switch that is on, red for a goal of the further five).
    {
        static const uint8_t kEdge[3] = {205, 210, 228}, kTickRed[3] = {235, 70, 60};
        const struct {
            const char* name;
            const uint8_t* tick;
            int size;
        } kChecks[] = {{"check_off", nullptr, 48},   {"check_on", kGold, 48},         {"goal_box", nullptr, 96},
                       {"goal_done", kGold, 96},     {"goal_done_second", kTickRed, 96}};
        for (const auto& k : kChecks) {
            const int n = k.size, e = n / 16 + 1; // the side and the edge's thickness
            const float u = float(n) / 48.0f;
            Canvas c(n, n);
            c.Box(2, 2, n - 2, n - 2, 14, 20, 48, 230);
            c.Box(2, 2, n - 2, 2 + e, kEdge[0], kEdge[1], kEdge[2], 255);
            c.Box(2, n - 2 - e, n - 2, n - 2, kEdge[0], kEdge[1], kEdge[2], 255);
            c.Box(2, 2, 2 + e, n - 2, kEdge[0], kEdge[1], kEdge[2], 255);
            c.Box(n - 2 - e, 2, n - 2, n - 2, kEdge[0], kEdge[1], kEdge[2], 255);
            if (k.tick) {
                c.Capsule(12.0f * u, 25.0f * u, 21.0f * u, 35.0f * u, 4.0f * u, k.tick, 255);
                c.Capsule(21.0f * u, 35.0f * u, 37.0f * u, 13.0f * u, 4.0f * u, k.tick, 255);
            }
            ok = ok && WriteCanvas(folder + k.name + ".bmp", c);
        }
    }
    // The focus frame a controller menu draws over its focused button: the frame alone, so that
    // the button's label shows through it.
    {
        Canvas c(400, 80);
        c.Frame(5, 255, 236, 150, 255);
        ok = ok && WriteCanvas(folder + "gui_focus.bmp", c);
    }
    // The console menu's arrows: a button with its arrow drawn in, one picture that moves whole
    // when the arrows slide between the menu's rows.
    for (const bool left : {true, false}) {
        Canvas c(100, 80);
        c.Gradient(kButtons[0].top, kButtons[0].bottom, 255);
        c.Frame(3, kGold[0], kGold[1], kGold[2], 255);
        for (int y = 18; y < 62; ++y) {
            const int reach = 22 - std::abs(y - 40); // the triangle's width on this row
            for (int x = 0; x < reach * 30 / 22; ++x)
                c.Put(left ? 65 - x : 35 + x, y, 245, 245, 250, 255);
        }
        ok = ok && WriteCanvas(folder + (left ? "gui_arrow_left.bmp" : "gui_arrow_right.bmp"), c);
    }
    // The focus on the rating star: a pale ring drawn over the star, full or empty, at the
    // star's own size on the screen.
    {
        Canvas c(72, 72);
        static const uint8_t kPale[3] = {255, 236, 150};
        c.Ring(36.0f, 36.0f, 32.0f, 36.0f, kPale, 255);
        ok = ok && WriteCanvas(folder + "star_focus.bmp", c);
    }
    // A slider's knob: a gold disc with a light rim, standing out from the dark bar it moves on.
    {
        Canvas c(64, 64);
        static const uint8_t kRim[3] = {255, 240, 190};
        c.Disc(32.0f, 32.0f, 30.0f, kRim[0], kRim[1], kRim[2], 255);
        c.Disc(32.0f, 32.0f, 25.0f, kGold[0], kGold[1], kGold[2], 255);
        ok = ok && WriteCanvas(folder + "gui_knob.bmp", c);
    }
    // The menus' background, drawn over more than the whole screen (some nine times its size): a
    // gradient with a scatter of small faint dots, none of which grows into a shape of its own
    // behind a screen's panels.
    {
        Canvas c(512, 512);
        c.Gradient(kNavy, kDeep, 255);
        for (int i = 0; i < 48; ++i)
            c.Disc(float((i * 173) % 512), float((i * 307) % 512), 1.0f + float(i % 3) * 0.75f, 30, 38, 80,
                   255);
        ok = ok && WriteCanvas(folder + "gui_menubg.bmp", c);
    }
    // The heads-up display's pictures; a square one is a button with its word, the pause button
    // two bars.
    const struct {
        const char* name;
        int w, h;
        uint8_t colour[3];
        const char* word;
    } kHud[] = {{"hud_lcd", 256, 64, {30, 20, 10}, ""},
                {"hud_tilt", 256, 64, {160, 20, 20}, ""},
                {"hud_timesup", 256, 64, {160, 110, 20}, ""},
                {"hud_pause", 96, 96, {60, 60, 80}, ""},
                {"hud_launch", 96, 96, {160, 40, 40}, "LAUNCH"},
                {"hud_magnet_l", 96, 96, {40, 140, 60}, "MAGNET"},
                {"hud_magnet_r", 96, 96, {40, 140, 60}, "MAGNET"},
                {"hud_shifter", 96, 96, {120, 80, 160}, "SHIFT"}};
    static const uint8_t kLight[3] = {240, 240, 250};
    for (const auto& h : kHud) {
        Canvas c(h.w, h.h);
        c.Box(0, 0, h.w, h.h, h.colour[0], h.colour[1], h.colour[2], 220);
        if (h.w == h.h && *h.word) {
            text.Centred(c, h.word, h.h * 30 / 100, h.w / 2, h.h * 60 / 100, h.w - 14, kLight);
        } else if (h.w == h.h) {
            c.Box(h.w * 32 / 100, h.h * 26 / 100, h.w * 44 / 100, h.h * 74 / 100, kLight[0], kLight[1],
                  kLight[2], 255);
            c.Box(h.w * 56 / 100, h.h * 26 / 100, h.w * 68 / 100, h.h * 74 / 100, kLight[0], kLight[1],
                  kLight[2], 255);
        }
        c.Frame(3, 230, 230, 240, 255);
        ok = ok && WriteCanvas(folder + h.name + ".bmp", c);
    }
    // The camera views' pictures, one a view and kind: the camera button shows the view in use and
    // the same picture tells a new view for a moment at the top of the screen, so each is a small
    // plate with the view's number ("VIEW 2"); a locked view's plate is dark and carries a padlock.
    for (int view = 1; view <= 4; ++view)
        for (bool locked : {false, true}) {
            Canvas c(176, 56);
            // Opaque: the notice of a new view grows over the camera button's plate and hides it.
            if (locked)
                c.Box(0, 0, c.w, c.h, 24, 30, 56, 255);
            else
                c.Box(0, 0, c.w, c.h, 40, 90, 160, 255);
            const std::string word = "VIEW " + std::to_string(view);
            const int textCentre = locked ? 72 : c.w / 2;
            text.Centred(c, word, 30, textCentre, 40, locked ? 120 : c.w - 20, kLight);
            if (locked) {
                // The padlock: a shackle over a body with its keyhole.
                c.Box(140, 14, 144, 30, kLight[0], kLight[1], kLight[2], 255);
                c.Box(156, 14, 160, 30, kLight[0], kLight[1], kLight[2], 255);
                c.Box(140, 12, 160, 16, kLight[0], kLight[1], kLight[2], 255);
                c.Box(134, 28, 166, 46, kLight[0], kLight[1], kLight[2], 255);
                c.Box(148, 33, 152, 41, 24, 30, 56, 255);
            }
            c.Frame(3, 230, 230, 240, 255);
            const std::string name = view == 1 && !locked
                                         ? "hud_camera"
                                         : "hud_view" + std::to_string(view) + (locked ? "_locked" : "");
            ok = ok && WriteCanvas(folder + name + ".bmp", c);
        }
    // The dot-matrix display's frame picture (both pictures of package 8442): the display draws
    // its 128 x 32 dots, two texels each, from texel (126, 31) and shows the texels (116, 23) to
    // (394, 108); it changes every frame, so its texture is updated from its pixels.
    {
        Canvas c(512, 128);
        c.Box(0, 0, 512, 128, 8, 8, 10, 255);
        c.Box(112, 19, 400, 113, 70, 70, 78, 255);
        c.Box(118, 25, 392, 104, 0, 0, 0, 255);
        ok = ok && Write(folder + "hud_dmd.bmp", Header(512, 128, kBitmapDynamic), c.px);
    }
    // The table grid's highlight frames (normal, hover, selected), drawn around the logos.
    const struct {
        const char* name;
        uint8_t colour[3];
    } kFrames[] = {{"grid_frame", {40, 48, 80}},
                   {"grid_frame_hover", {235, 235, 250}},
                   {"grid_frame_press", {255, 198, 0}}};
    for (const auto& f : kFrames) {
        Canvas c(8, 8);
        c.Box(0, 0, 8, 8, f.colour[0], f.colour[1], f.colour[2], 255);
        ok = ok && WriteCanvas(folder + f.name + ".bmp", c);
    }
    // Stars: goals reached, goals to come, second-level goals; the rating's full and empty star.
    static const uint8_t kGrey[3] = {120, 124, 140}, kRed[3] = {230, 60, 50};
    const struct {
        const char* name;
        const uint8_t* colour;
        bool hollow;
    } kStars[] = {{"star_full", kGold, false}, {"star_empty", kGrey, true}, {"star_second", kRed, false}};
    for (const auto& st : kStars) {
        Canvas c(48, 48);
        c.Star(24.0f, 25.0f, 22.0f, st.colour, 255);
        if (st.hollow) c.Star(24.0f, 25.0f, 16.0f, st.colour, 0);
        ok = ok && WriteCanvas(folder + st.name + ".bmp", c);
    }
    // Badges: the Pro badge and the two corner badges, and the divider between categories.
    const struct {
        const char* name;
        const char* text;
        uint8_t colour[3];
        int w, h;
        bool corner;
    } kBadges[] = {{"badge_pro", "PRO", {30, 110, 200}, 96, 48, false},
                   {"badge_new", "NEW", {200, 40, 40}, 106, 110, true},
                   {"badge_special", "WTC", {40, 140, 60}, 106, 110, true}};
    for (const auto& b : kBadges) {
        Canvas c(b.w, b.h);
        if (b.corner) {
            // A corner ribbon: a small triangle in the top right corner, the rest of the picture
            // clear. The badge lies over the tile's top right corner at the picture's whole size:
            // a larger triangle covered the end of a long title on the logo below it.
            constexpr int kLeg = 48;
            for (int y = 0; y < kLeg; ++y)
                for (int x = b.w - kLeg + y; x < b.w; ++x)
                    c.Put(x, y, b.colour[0], b.colour[1], b.colour[2], 255);
            text.Centred(c, b.text, 13, b.w - 16, 19, 26, kGold);
        } else {
            c.Box(0, 0, b.w, b.h, b.colour[0], b.colour[1], b.colour[2], 255);
            c.Frame(3, kGold[0], kGold[1], kGold[2], 255);
            text.Centred(c, b.text, 30, b.w / 2, b.h / 2 + 11, b.w - 12, kGold);
        }
        ok = ok && WriteCanvas(folder + b.name + ".bmp", c);
    }
    {
        Canvas c(1100, 3);
        c.Box(0, 0, 1100, 3, kGold[0], kGold[1], kGold[2], 200);
        ok = ok && WriteCanvas(folder + "grid_divider.bmp", c);
    }
    for (int index = 0; index < kTablePictures; ++index) {
        uint8_t colour[3];
        IndexColour(index, colour);
        const uint8_t dark[3] = {uint8_t(colour[0] / 4), uint8_t(colour[1] / 4), uint8_t(colour[2] / 4)};
        const std::string n = std::to_string(index);
        Canvas icon(96, 96), logo(256, 96), render(96, 160), back(64, 64);
        icon.Gradient(colour, dark, 255);
        icon.Disc(48, 48, 20, 235, 235, 245, 255);
        icon.Frame(2, 255, 255, 255, 255);
        logo.Gradient(dark, colour, 255);
        logo.Frame(3, kGold[0], kGold[1], kGold[2], 255);
        const std::string title = TitleOfPicture(index);
        static const uint8_t kWhite[3] = {245, 245, 250};
        if (text.Ready() && !title.empty()) {
            text.Centred(logo, title, 34, 128, 60, 232, kWhite);
            const std::vector<std::string> lines = TwoLines(title);
            for (size_t l = 0; l < lines.size(); ++l)
                text.Centred(icon, lines[l], 17, 48, lines.size() == 1 ? 84 : 72 + 16 * int(l), 88, kWhite);
        } else {
            logo.Box(24, 36, 232, 60, 235, 235, 245, 255);
        }
        render.Gradient(colour, dark, 255);
        render.Disc(30, 120, 8, 235, 235, 245, 255);
        render.Disc(66, 120, 8, 235, 235, 245, 255);
        back.Gradient(dark, kDeep, 255);
        ok = ok && WriteCanvas(folder + "tbl_icon_" + n + ".bmp", icon) &&
             WriteCanvas(folder + "tbl_logo_" + n + ".bmp", logo) &&
             WriteCanvas(folder + "tbl_render_" + n + ".bmp", render) &&
             WriteCanvas(folder + "tbl_bg_" + n + ".bmp", back);
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: demodata FOLDER [FONT]\n");
        return 2;
    }
    TextPainter text(argc == 3 ? argv[2] : nullptr);
    if (argc == 3 && !text.Ready())
        std::fprintf(stderr, "demodata: cannot read the font %s; no texts\n", argv[2]);
    const std::string folder = std::string(argv[1]) + "/";
    constexpr uint16_t kPage = 512;
    bool ok = Write(folder + "glyphpage.bmp", Header(kPage, kPage, kBitmapDynamic),
                    std::vector<uint8_t>(size_t(kPage) * kPage * 4, 0));
    // The extra screens draw picture 1 from a 1920 x 1080 source rectangle and the others from
    // 1024 x 312: the texel factors stretch each small picture over its whole rectangle.
    static const uint8_t kColours[5][3] = {
        {40, 40, 90}, {90, 40, 40}, {40, 90, 40}, {90, 90, 40}, {40, 90, 90}};
    for (int i = 0; i < 5; ++i) {
        const int w = 128, h = 40;
        BitmapHeader header = Header(w, h, 0);
        header.texelFactorX = 1.0f / (i == 1 ? 1920.0f : 1024.0f);
        header.texelFactorY = 1.0f / (i == 1 ? 1080.0f : 312.0f);
        ok = ok && Write(folder + "extra" + std::to_string(i) + ".bmp", header,
                         Picture(w, h, kColours[i][0], kColours[i][1], kColours[i][2]));
    }
    ok = ok && WriteMenuPictures(folder, text);
    if (!ok) {
        std::fprintf(stderr, "demodata: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}

/*
 * Builds the binary resources of a table in memory: pictures, render meshes, collision meshes,
 * sounds and the manifest text that lists them. Drawing code paints RGBA pixels on a Canvas, and
 * BitmapRecord then puts a header in front of them. Geometry helpers hand the same faces to a
 * MeshBuilder and to a list of collision triangles, in opposite windings; Serialize and
 * CollisionMesh turn the two into bytes. Images and models supplied from outside go through
 * PictureFromPng and ModelFromObj, which have the game's own readers check the result before they
 * report success. The Put functions at the top fix the byte order of the header fields that are
 * written through them.
 */
#include "TableResources.h"

#include "engine/Random.h"
#include "platform/AudioVoices.h"
#include "platform/BitmapHeader.h"
#include "platform/TextureLoader.h"
#include "platform/MeshModel.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace table_resources {

namespace {

// Writes little-endian whatever the host's order, and grows the buffer with zeros when the field
// lies past its end: on an empty buffer, a write at 12 leaves 16 bytes. Bytes already there are
// overwritten in place, so fields can be set in any order.
void Put32(Bytes& b, size_t at, uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4, '\0');
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char(uint8_t(v >> (8 * i)));
}
void Put16(Bytes& b, size_t at, uint16_t v) {
    if (b.size() < at + 2) b.resize(at + 2, '\0');
    b[at] = char(uint8_t(v));
    b[at + 1] = char(uint8_t(v >> 8));
}
// The float's bits are copied as they are, not converted, and then take the same byte order as an
// integer field.
void PutFloat(Bytes& b, size_t at, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(b, at, v);
}
void PutVector(Bytes& b, size_t at, const CVector3& v) {
    PutFloat(b, at, v.x);
    PutFloat(b, at + 4, v.y);
    PutFloat(b, at + 8, v.z);
}

// The 5 x 7 glyphs: seven rows of five bits (bit 4 the left column).
struct Glyph {
    char c;
    uint8_t rows[7];
};
// Each number is one row of the glyph: 17 is 10001 in binary, the two outer columns, and 14 is
// 01110, the three between them. The blank has no entry, because Text moves on by a cell for any
// character it does not find here.
const Glyph kGlyphs[] = {
    {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}},
    {'C', {14, 17, 16, 16, 16, 17, 14}}, {'D', {30, 17, 17, 17, 17, 17, 30}},
    {'E', {31, 16, 16, 30, 16, 16, 31}}, {'F', {31, 16, 16, 30, 16, 16, 16}},
    {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}},
    {'I', {14, 4, 4, 4, 4, 4, 14}},      {'J', {7, 2, 2, 2, 2, 18, 12}},
    {'K', {17, 18, 20, 24, 20, 18, 17}}, {'L', {16, 16, 16, 16, 16, 16, 31}},
    {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}},
    {'O', {14, 17, 17, 17, 17, 17, 14}}, {'P', {30, 17, 17, 30, 16, 16, 16}},
    {'Q', {14, 17, 17, 17, 21, 18, 13}}, {'R', {30, 17, 17, 30, 20, 18, 17}},
    {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},
    {'U', {17, 17, 17, 17, 17, 17, 14}}, {'V', {17, 17, 17, 17, 17, 10, 4}},
    {'W', {17, 17, 17, 21, 21, 21, 10}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
    {'Y', {17, 17, 10, 4, 4, 4, 4}},     {'Z', {31, 1, 2, 4, 8, 16, 31}},
    {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},
    {'2', {14, 17, 1, 2, 4, 8, 31}},     {'3', {31, 2, 4, 2, 1, 17, 14}},
    {'4', {2, 6, 10, 18, 31, 2, 2}},     {'5', {31, 16, 30, 1, 1, 17, 14}},
    {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},
    {'8', {14, 17, 17, 14, 17, 17, 14}}, {'9', {14, 17, 17, 15, 1, 2, 12}},
    {',', {0, 0, 0, 0, 12, 4, 8}},       {'.', {0, 0, 0, 0, 0, 12, 12}},
    {'-', {0, 0, 0, 31, 0, 0, 0}},       {'!', {4, 4, 4, 4, 4, 0, 4}},
    {'\'', {4, 4, 8, 0, 0, 0, 0}},
};

// Small letters share the capitals' glyphs. Null means that there is nothing to draw, which Text
// treats as an empty cell and not as an error.
const Glyph* GlyphOf(char c) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return &g;
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------------------------

Canvas::Canvas(int width, int height) : w(width), h(height), px(size_t(width) * size_t(height) * 4, 0) {}

// Replaces the pixel, alpha included, without mixing; Blend is the one that mixes. Points outside
// the canvas are dropped here, so callers such as Disc may run over the edges.
void Canvas::Put(int x, int y, const uint8_t rgb[3], uint8_t a) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
    p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2], p[3] = a;
}

void Canvas::Fill(const uint8_t rgb[3], uint8_t a) {
    Box(0, 0, w, h, rgb, a);
}

// Dividing by h - 1 makes the first row exactly the top colour and the last row exactly the bottom
// one. A canvas one row high takes the top colour instead of dividing by zero.
void Canvas::Gradient(const uint8_t top[3], const uint8_t bottom[3]) {
    for (int y = 0; y < h; ++y) {
        const float t = h > 1 ? float(y) / float(h - 1) : 0.0f;
        uint8_t c[3];
        for (int i = 0; i < 3; ++i) c[i] = uint8_t(float(top[i]) + (float(bottom[i]) - float(top[i])) * t);
        for (int x = 0; x < w; ++x) Put(x, y, c);
    }
}

// x1 and y1 are exclusive, so boxes that share an edge coordinate neither overlap nor leave a gap,
// and a box whose end does not lie past its start paints nothing. Clipping the loops first keeps a
// box far larger than the canvas cheap.
void Canvas::Box(int x0, int y0, int x1, int y1, const uint8_t rgb[3], uint8_t a) {
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(w, x1); ++x) Put(x, y, rgb, a);
}

void Canvas::Frame(int t, const uint8_t rgb[3]) {
    Box(0, 0, w, t, rgb);
    Box(0, h - t, w, h, rgb);
    Box(0, 0, t, h, rgb);
    Box(w - t, 0, w, h, rgb);
}

// Hard-edged: a pixel is painted whole when its centre, half a pixel in from its corner, lies
// within the radius. The loops reach a pixel further on each side because int() cuts towards zero.
// Ring with an inner radius of 0 gives the smooth-edged counterpart.
void Canvas::Disc(float cx, float cy, float radius, const uint8_t rgb[3], uint8_t a) {
    for (int y = int(cy - radius) - 1; y <= int(cy + radius) + 1; ++y)
        for (int x = int(cx - radius) - 1; x <= int(cx + radius) + 1; ++x) {
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            if (dx * dx + dy * dy <= radius * radius) Put(x, y, rgb, a);
        }
}

// A character takes six columns, five of glyph and one of gap, and the gap after the last one is
// not counted. Three characters at scale 2 are 3 * 12 - 2 = 34 pixels wide.
int Canvas::TextWidth(const std::string& text, int scale) {
    return int(text.size()) * 6 * scale - (text.empty() ? 0 : scale);
}

// x and y are the top left corner of the first glyph. The text stays on one line; what runs past
// the canvas is clipped by Box.
void Canvas::Text(int x, int y, int scale, const std::string& text, const uint8_t rgb[3]) {
    for (char c : text) {
        if (const Glyph* g = GlyphOf(c))
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (g->rows[row] & (16 >> col))
                        Box(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale,
                            rgb);
        // The step is taken for characters without a glyph too, which keeps the drawn text in
        // agreement with TextWidth.
        x += 6 * scale;
    }
}

// Mixes a colour over the pixel with plain, not premultiplied, alpha. On an empty pixel (alpha 0),
// coverage 0.5 gives out = 0.5: the pixel takes the colour undimmed and alpha 128. Without the
// division by out, soft edges on a transparent canvas would turn dark.
void Canvas::Blend(int x, int y, const uint8_t rgb[3], float coverage) {
    if (x < 0 || y < 0 || x >= w || y >= h || coverage <= 0.0f) return;
    uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
    const float a = std::fmin(coverage, 1.0f);
    // Over what is there, in colour and in alpha.
    const float below = float(p[3]) / 255.0f, out = a + below * (1.0f - a);
    for (int i = 0; i < 3; ++i)
        p[i] = out > 0.0f ? uint8_t(std::lround((float(rgb[i]) * a + float(p[i]) * below * (1.0f - a)) / out))
                          : rgb[i];
    p[3] = uint8_t(std::lround(out * 255.0f));
}

// Fills by the even-odd rule, so where an outline crosses itself the doubly covered parts stay
// empty. xy holds x and y in turn; the last point joins the first by itself, and fewer than three
// points draw nothing.
void Canvas::Polygon(const std::vector<float>& xy, const uint8_t rgb[3], uint8_t a) {
    const size_t n = xy.size() / 2;
    if (n < 3) return;
    float x0 = xy[0], x1 = xy[0], y0 = xy[1], y1 = xy[1];
    for (size_t i = 1; i < n; ++i) {
        x0 = std::fmin(x0, xy[2 * i]), x1 = std::fmax(x1, xy[2 * i]);
        y0 = std::fmin(y0, xy[2 * i + 1]), y1 = std::fmax(y1, xy[2 * i + 1]);
    }
    // Counts the edges that a ray from the point towards +x crosses; an odd count is inside. The
    // test on yi and yj passes over level edges, so the division by yj - yi cannot be by zero. j
    // trails i by one and starts at the last point, which closes the outline.
    auto inside = [&](float fx, float fy) {
        bool in = false;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
            if ((yi > fy) != (yj > fy) && fx < (xj - xi) * (fy - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
    };
    for (int y = std::max(0, int(y0) - 1); y <= std::min(h - 1, int(y1) + 1); ++y)
        for (int x = std::max(0, int(x0) - 1); x <= std::min(w - 1, int(x1) + 1); ++x) {
            // Sixteen sample points per pixel give the edge its smoothness: 8 hits with a = 255
            // blend at coverage 0.5.
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    hits +=
                        inside(float(x) + (float(sx) + 0.5f) / 4.0f, float(y) + (float(sy) + 0.5f) / 4.0f);
            Blend(x, y, rgb, float(hits) / 16.0f * float(a) / 255.0f);
        }
}

// Draws the line as a rectangle whose ends are cut square at the two points. From (0,0) to (10,0)
// at width 4 the offset n is (0,2), and the corners are (0,2), (10,2), (10,-2) and (0,-2). A line
// without length has no direction and draws nothing.
void Canvas::Line(float x0, float y0, float x1, float y1, float width, const uint8_t rgb[3], uint8_t a) {
    float dx = x1 - x0, dy = y1 - y0;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0.0f) return;
    dx /= length, dy /= length;
    const float nx = -dy * width * 0.5f, ny = dx * width * 0.5f;
    Polygon({x0 + nx, y0 + ny, x1 + nx, y1 + ny, x1 - nx, y1 - ny, x0 - nx, y0 - ny}, rgb, a);
}

// Takes the same 4 x 4 samples per pixel as Polygon, but compares squared distances with both
// radii, which saves a square root per sample.
void Canvas::Ring(float cx, float cy, float inner, float outer, const uint8_t rgb[3], uint8_t a) {
    for (int y = std::max(0, int(cy - outer) - 1); y <= std::min(h - 1, int(cy + outer) + 1); ++y)
        for (int x = std::max(0, int(cx - outer) - 1); x <= std::min(w - 1, int(cx + outer) + 1); ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const float fx = float(x) + (float(sx) + 0.5f) / 4.0f - cx;
                    const float fy = float(y) + (float(sy) + 0.5f) / 4.0f - cy;
                    const float d2 = fx * fx + fy * fy;
                    hits += d2 <= outer * outer && d2 >= inner * inner;
                }
            Blend(x, y, rgb, float(hits) / 16.0f * float(a) / 255.0f);
        }
}

// Full strength out to the distance full, then a fall to nothing at radius. The fall is squared,
// so it fades softly: with full 10 and radius 20, a pixel at 15 has t = 0.5 and gets a quarter of
// the strength.
void Canvas::Glow(float cx, float cy, float full, float radius, const uint8_t rgb[3], uint8_t a) {
    for (int y = std::max(0, int(cy - radius) - 1); y <= std::min(h - 1, int(cy + radius) + 1); ++y)
        for (int x = std::max(0, int(cx - radius) - 1); x <= std::min(w - 1, int(cx + radius) + 1); ++x) {
            const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
            if (d >= radius) continue;
            // The lower bound on the divisor covers a full distance equal to the radius, where the
            // fall has no width.
            const float t = d <= full ? 1.0f : 1.0f - (d - full) / std::fmax(radius - full, 1e-3f);
            Blend(x, y, rgb, t * t * float(a) / 255.0f);
        }
}

// Each pixel is the mean of a 2 x 2 block, channel by channel, with + 2 rounding the division by 4
// to the nearest. An odd last row or column is left out: width 5 becomes 2, from columns 0 to 3.
// The clamps inside matter for a side of 1, which stays 1 and reads its single row or column
// twice.
Canvas Canvas::Half() const {
    Canvas c(std::max(1, w / 2), std::max(1, h / 2));
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            for (int i = 0; i < 4; ++i) {
                int sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += px[(size_t(std::min(h - 1, 2 * y + k / 2)) * size_t(w) +
                               size_t(std::min(w - 1, 2 * x + k % 2))) *
                                  4 +
                              size_t(i)];
                c.px[(size_t(y) * size_t(c.w) + size_t(x)) * 4 + size_t(i)] = uint8_t((sum + 2) / 4);
            }
    return c;
}

// A missing or unreadable font is no error here: without a face, Width and Centred return 0 and
// paint nothing. The library is kept even when the face fails to open, so that the destructor can
// release it.
TextPainter::TextPainter(const std::string& fontPath) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (fontPath.empty() || FT_Init_FreeType(&library) != 0) return;
    if (FT_New_Face(library, fontPath.c_str(), 0, &face) != 0) face = nullptr;
    mLibrary = library;
    mFace = face;
}

// The face has to go first: closing the library also frees the faces opened from it, and
// FT_Done_Face would then work on freed memory.
TextPainter::~TextPainter() {
    if (mFace) FT_Done_Face(static_cast<FT_Face>(mFace));
    if (mLibrary) FT_Done_FreeType(static_cast<FT_Library>(mLibrary));
}

// Sums the pen steps, which FreeType gives in 64ths of a pixel, hence the shift by 6. Each byte
// counts as a character code of its own, so UTF-8 text beyond ASCII would be measured as several
// characters. As a side effect the face is left set to this size.
int TextPainter::Width(const std::string& text, int size) {
    FT_Face face = static_cast<FT_Face>(mFace);
    if (!face || FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)) != 0) return 0;
    int width = 0;
    for (unsigned char c : text)
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0) width += int(face->glyph->advance.x >> 6);
    return width;
}

// Shrinks the text a pixel at a time until it fits maxWidth, but not below 6, where it may still
// be too wide. Returns the size it used, so that a caller can place what comes next, or 0 without
// a font.
int TextPainter::Centred(Canvas& c, const std::string& text, int size, int cx, int baseline, int maxWidth,
                         const uint8_t rgb[3], int outline, const uint8_t outlineRgb[3]) {
    FT_Face face = static_cast<FT_Face>(mFace);
    if (!face) return 0;
    while (size > 6 && Width(text, size) > maxWidth) --size;
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
    // The glyphs' coverage, painted once per offset of the outline and once in the colour.
    for (int pass = outline > 0 && outlineRgb ? 0 : 1; pass < 2; ++pass) {
        // Both passes start from the same pen position, so the colour lands inside its outline.
        // The whole outline is laid down before any colour; done glyph by glyph, the outline of
        // one letter would cover the edge of the letter before it.
        int pen = cx - Width(text, size) / 2;
        for (unsigned char ch : text) {
            if (FT_Load_Char(face, ch, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot g = face->glyph;
            for (unsigned int y = 0; y < g->bitmap.rows; ++y)
                for (unsigned int x = 0; x < g->bitmap.width; ++x) {
                    // The bitmap holds one coverage byte per pixel, and its rows lie pitch bytes
                    // apart, which may be more than its width.
                    const float cover = float(g->bitmap.buffer[y * unsigned(g->bitmap.pitch) + x]) / 255.0f;
                    // bitmap_top counts upwards from the baseline while the canvas counts y
                    // downwards, so it is subtracted.
                    const int px = pen + g->bitmap_left + int(x), py = baseline - g->bitmap_top + int(y);
                    if (pass == 1) {
                        c.Blend(px, py, rgb, cover);
                        continue;
                    }
                    // Stamps the glyph at every offset within a round of the outline's radius. For
                    // an outline of 2, (1,1) is taken, as 2 <= 4, and (2,1) is not, as 5 > 4,
                    // which rounds the corners.
                    for (int oy = -outline; oy <= outline; ++oy)
                        for (int ox = -outline; ox <= outline; ++ox)
                            if (ox * ox + oy * oy <= outline * outline)
                                c.Blend(px + ox, py + oy, outlineRgb, cover);
                }
            pen += int(g->advance.x >> 6);
        }
    }
    return size;
}

// The record is the header with the canvas's pixels straight after it, rows from the top and four
// bytes to a pixel. Sizes and pitch go into 16-bit fields, so a canvas has to stay under 16384
// pixels in width for w * 4 to fit.
Bytes BitmapRecord(const Canvas& c, uint16_t flags2) {
    BitmapHeader h{};
    h.flags2 = flags2;
    // The renderer builds the smaller levels of a flat texture (a negative level count).
    if (!(flags2 & kBitmapCubeMap)) h.levelCount = -16;
    h.width = h.imageWidth = uint16_t(c.w);
    h.height = h.imageHeight = uint16_t(c.h);
    h.pitch = uint16_t(c.w * 4);
    h.formatCode = kFormatUnsignedByte;
    h.pixelFormat = kPixelFormatRgba;
    // The size of one pixel in texture coordinates, where the whole picture spans 0 to 1.
    h.texelFactorX = 1.0f / float(c.w);
    h.texelFactorY = 1.0f / float(c.h);
    h.textureHandle = -1;
    Bytes b(reinterpret_cast<const char*>(&h), sizeof h);
    b.append(reinterpret_cast<const char*>(c.px.data()), c.px.size());
    return b;
}

// ---------------------------------------------------------------------------------------------
// Meshes
// ---------------------------------------------------------------------------------------------

void MeshBuilder::Material(uint32_t textureRsid) {
    // A texture already used selects its old sub-mesh again, so faces of one texture gather in one
    // index list, whatever order the textures are switched in.
    for (size_t i = 0; i < mSubs.size(); ++i)
        if (mMaterials[mSubs[i].material] == textureRsid) {
            mCurrent = int(i);
            return;
        }
    mMaterials.push_back(textureRsid);
    // Material and sub-mesh are added together; the index stored here is that of the texture id
    // pushed just before.
    mSubs.push_back({uint32_t(mMaterials.size() - 1), {}});
    mCurrent = int(mSubs.size() - 1);
}

// Takes effect for the vertices added from now on; those already added keep the colour written
// into them.
void MeshBuilder::Colour(const uint8_t rgb[3]) {
    std::memcpy(mColour, rgb, 3);
}

// Expects a normal of length 1. A face looking up gets exactly 1, one looking straight down 0.05,
// an upright one facing the player (-y) about 0.57 and one facing away about 0.29. A face turned
// right at the key light comes out a little above 1, which is why MeshBuilder::Triangle caps the
// result.
float FaceLight(CVector3 n) {
    // The table's lamps hang above it, a little toward the player and to the left: a key light
    // from there and an even fill from above, scaled so that the playfield itself gets 1.
    static const CVector3 kKey = [] {
        CVector3 k = {-0.35f, -0.6f, 1.0f};
        k.Normalize();
        return k;
    }();
    const float key = std::fmax(0.0f, n.Dot(kKey)), fill = 0.5f + 0.5f * n.z;
    const float top = kKey.z * 0.55f + 0.45f;
    return (0.55f * key + 0.45f * fill) / top * 0.95f + 0.05f;
}

// Writes one vertex in the layout that Serialize declares: eight floats and, for a mesh that is
// not reflective, four colour bytes. Reflectivity therefore has to be settled before the first
// vertex, since a change halfway would mix two vertex sizes in one buffer.
void MeshBuilder::Vertex(CVector3 p, CVector3 n, float light, const float* uv) {
    // Planar mapping: x and y on the floor and tops, x or y with z on the sides.
    float u, v;
    const CVector3 q = p - uvOrigin;
    // Above 0.7 the normal is within about 45 degrees of upright, and the face is mapped from
    // above. Other faces use the horizontal axis they run along most, so the texture is not
    // smeared along the side.
    if (std::fabs(n.z) > 0.7f)
        u = q.x, v = q.y;
    else if (std::fabs(n.x) > std::fabs(n.y))
        u = q.y, v = q.z;
    else
        u = q.x, v = q.z;
    u *= uvScale;
    // Negated because texture rows count downwards while y and z count upwards. A uvScaleV of zero
    // or less means that one scale serves both directions.
    v *= -(uvScaleV > 0.0f ? uvScaleV : uvScale);
    if (uv) u = uv[0], v = uv[1];
    const float values[8] = {p.x, p.y, p.z, n.x, n.y, n.z, u, v};
    mVertices.append(reinterpret_cast<const char*>(values), sizeof values);
    if (mReflection < 0.0f) {
        // The light is baked into the vertex colour. Triangle passes at most 1, so the product
        // still fits a byte.
        for (uint8_t c : mColour) mVertices.push_back(char(uint8_t(std::lround(float(c) * light))));
        mVertices.push_back(char(255));
    }
    ++mVertexCount;
}

void MeshBuilder::Triangle(CVector3 a, CVector3 b, CVector3 c) {
    Triangle(a, b, c, nullptr);
}

// Adds a triangle whose front is the side from which a, b, c run counter-clockwise, and by default
// its back as well, with corners of its own since the normal differs. uv gives the three corners'
// texture coordinates in the same order; null leaves them to Vertex's planar mapping.
void MeshBuilder::Triangle(CVector3 a, CVector3 b, CVector3 c, const float uv[3][2]) {
    // Faces added before any Material call go to a sub-mesh with texture id 0, so mCurrent is
    // valid below.
    if (mCurrent < 0) Material(0);
    CVector3 n = (b - a).Cross(c - a);
    // A triangle without area has no direction to normalise and is left out. ModelFromObj counts
    // on this to find a model whose faces are all empty.
    if (n.LengthSquared() <= 0.0f) return;
    n.Normalize();
    // Both sides take the light of the front: where the two meet at one depth, either may show.
    const float light = std::fmin(1.0f, FaceLight(n));
    for (int side = 0; side < (mFrontOnly ? 1 : 2); ++side) {
        const uint16_t base = uint16_t(VertexCount());
        // Indices are 16 bits wide, so a side that would take the mesh past 65535 vertices is not
        // added. Nothing reports this; ModelFromObj checks its count of triangles for that reason.
        if (VertexCount() + 3 > 65535) return;
        const float* ua = uv ? uv[0] : nullptr;
        const float* ub = uv ? uv[1] : nullptr;
        const float* uc = uv ? uv[2] : nullptr;
        if (side == 0) {
            Vertex(a, n, light, ua), Vertex(b, n, light, ub), Vertex(c, n, light, uc);
        } else {
            const CVector3 back = n * -1.0f;
            // The corners are taken as a, c, b to turn the winding round, and each texture
            // coordinate moves along with its corner.
            Vertex(a, back, light, ua), Vertex(c, back, light, uc), Vertex(b, back, light, ub);
        }
        for (uint16_t i = 0; i < 3; ++i) mSubs[size_t(mCurrent)].indices.push_back(uint16_t(base + i));
    }
}

// Corners go round counter-clockwise seen from the front. The split runs from p0 to p2, so the
// quad should be flat and convex.
void MeshBuilder::Quad(CVector3 p0, CVector3 p1, CVector3 p2, CVector3 p3) {
    Triangle(p0, p1, p2);
    Triangle(p0, p2, p3);
}

// Joins separate triangles into one strip. {0,1,2} and {3,4,5} become 0 1 2 2 3 3 3 4 5: the
// triangles made by the repeats have no area and are not drawn. Since a strip flips its winding at
// every step, a triangle must start at an even place, here 6. A list of t triangles gives 6t - 3
// indices, and an empty list gives an empty strip.
std::vector<uint16_t> StripOfTriangles(const std::vector<uint16_t>& list) {
    std::vector<uint16_t> strip;
    for (size_t t = 0; t + 2 < list.size(); t += 3) {
        if (!strip.empty()) {
            // Two repeated indices make empty triangles between this one and the last; a third
            // keeps it on an even place, so that it keeps its winding.
            strip.push_back(strip.back());
            strip.push_back(list[t]);
            if (strip.size() % 2 == 1) strip.push_back(list[t]);
        }
        strip.insert(strip.end(), {list[t], list[t + 1], list[t + 2]});
    }
    return strip;
}

// Lays out the header, the vertices, the indices of all sub-meshes in one run, a record per
// sub-mesh and a record per material, in that order. The counts in the header are what lets a
// reader find the later parts, so they have to match what is appended below.
Bytes MeshBuilder::Serialize() const {
    using namespace MeshLayout;
    Bytes b(kHeaderSize, '\0');
    std::vector<uint16_t> indices;
    std::vector<std::array<uint32_t, 3>> subs;
    for (const Sub& s : mSubs) {
        const std::vector<uint16_t> strip = StripOfTriangles(s.indices);
        subs.push_back({s.material, uint32_t(indices.size()), uint32_t(strip.size())});
        indices.insert(indices.end(), strip.begin(), strip.end());
    }
    Put32(b, kMaterialCount, uint32_t(mMaterials.size()));
    Put32(b, kVertexCount, uint32_t(VertexCount()));
    // Format 3 (position, normal, texture coordinates, colour) for a shaded mesh; format 1 with
    // a reflectivity for a reflective one.
    const bool reflective = mReflection >= 0.0f;
    b[kVertexFormat] = reflective ? 1 : 3;
    // The strides are the sizes Vertex writes: 32 bytes for eight floats, 36 with the four colour
    // bytes.
    b[kVertexStride] = reflective ? 32 : 36;
    // Stored in whole percent and capped at 100: a reflection of 0.25 becomes 25.
    b[kReflectivity] = char(reflective ? std::lround(std::fmin(mReflection, 1.0f) * 100.0f) : 0);
    b[kIsotropy] = 0;
    b[kReflectionFactor] = char(reflective ? 10 : 0);
    Put32(b, kSubMeshCount, uint32_t(subs.size()));
    Put32(b, kIndexCount, uint32_t(indices.size()));
    Put32(b, kChildCount, 0);
    Put32(b, kSkeleton, 0);
    b += mVertices;
    for (uint16_t i : indices) b.append(reinterpret_cast<const char*>(&i), 2);
    for (const auto& s : subs) {
        Bytes r(kSubMeshSize, '\0');
        Put16(r, 0, uint16_t(s[0]));
        Put16(r, 2, uint16_t(s[1]));
        Put32(r, 12, s[2]);
        b += r;
    }
    for (uint32_t rsid : mMaterials) {
        Bytes r(kMaterialSize, '\0');
        Put32(r, 0, rsid);
        b += r;
    }
    // Rounds the size up to a multiple of 16 with zeros: 100 bytes become 112, and 112 stay as
    // they are.
    b.resize((b.size() + 15) & ~size_t(15), '\0');
    return b;
}

// Derives the bounding sphere from the box around all corners. The 1 added under the root keeps
// the sphere a little larger than the corners need: a flat box of 6 by 8 has a half diagonal of 5
// and a squared radius of 26. With no faces the radius is 1.
Bytes CollisionMesh(const std::vector<CollisionTriangle>& faces) {
    CVector3 lo = faces.empty() ? CVector3{} : faces[0].a, hi = lo;
    for (const CollisionTriangle& t : faces)
        for (const CVector3& v : {t.a, t.b, t.c}) {
            lo = {std::fmin(lo.x, v.x), std::fmin(lo.y, v.y), std::fmin(lo.z, v.z)};
            hi = {std::fmax(hi.x, v.x), std::fmax(hi.y, v.y), std::fmax(hi.z, v.z)};
        }
    const CVector3 centre = (lo + hi) * 0.5f;
    return CollisionMesh(faces, centre, std::sqrt((hi - centre).LengthSquared() + 1.0f));
}

// Writes a 32-byte header with the sphere, then 148 bytes for each face. The radius is stored
// squared, ready for comparison with a squared distance. A caller that gives its own sphere has to
// make it enclose the faces, because this is not checked.
Bytes CollisionMesh(const std::vector<CollisionTriangle>& faces, CVector3 centre, float radius) {
    Bytes b(32 + 148 * faces.size(), '\0');
    PutVector(b, 0, centre);
    PutFloat(b, 12, radius * radius);
    Put32(b, 16, uint32_t(faces.size()));
    Put32(b, 20, 32);
    for (size_t i = 0; i < faces.size(); ++i) {
        const CollisionTriangle& t = faces[i];
        const size_t at = 32 + 148 * i;
        // The cross product is taken the other way round from MeshBuilder::Triangle, so a
        // collision face looks to the side from which a, b, c run clockwise. The corners need to
        // span an area for the normal to exist.
        CVector3 n = (t.c - t.a).Cross(t.b - t.a);
        n.Normalize();
        PutVector(b, at, (t.a + t.b + t.c) * (1.0f / 3.0f));
        PutVector(b, at + 16, n);
        // The plane's constant: n.Dot(p) plus this is 0 on the face and positive on the side it
        // looks to. An upward face at z = 5 stores -5.
        PutFloat(b, at + 28, -n.Dot(t.a));
        PutVector(b, at + 68, t.a);
        PutVector(b, at + 80, t.b);
        PutVector(b, at + 92, t.c);
    }
    return b;
}

namespace {

// A face p0 p1 p2 p3, counter-clockwise seen from the side it looks at.
void FaceQuad(CVector3 p0, CVector3 p1, CVector3 p2, CVector3 p3, MeshBuilder* mesh,
              std::vector<CollisionTriangle>* faces) {
    // Either target may be null, so one description of a shape can give a visible mesh, a
    // collision mesh or both.
    if (mesh) mesh->Quad(p0, p1, p2, p3);
    if (faces) {
        // Turned clockwise, as CollisionMesh wants them. These two share the edge p1 to p3 while
        // the drawn pair shares p0 to p2, which is the same surface as long as the quad is flat.
        faces->push_back({p0, p3, p1});
        faces->push_back({p1, p3, p2});
    }
}

void FaceTriangle(CVector3 a, CVector3 b, CVector3 c, MeshBuilder* mesh,
                  std::vector<CollisionTriangle>* faces) {
    if (mesh) mesh->Triangle(a, b, c);
    if (faces) faces->push_back({a, c, b});
}

} // namespace

// Raises the polygon from z0 to z1; the corners' own z is ignored. The corners have to run
// counter-clockwise seen from above, with z0 below z1, or the faces look inwards. Top and bottom
// are fans round the mean of the corners, which suits convex outlines. A square with its bottom
// makes 4 * (2 + 1 + 1) = 16 triangles.
void AddPrism(const std::vector<CVector3>& polygon, float z0, float z1, MeshBuilder* mesh,
              std::vector<CollisionTriangle>* faces, bool withBottom) {
    const size_t n = polygon.size();
    if (n < 3) return;
    CVector3 centre = {0.0f, 0.0f, 0.0f};
    for (const CVector3& p : polygon) centre = centre + p;
    centre = centre * (1.0f / float(n));
    for (size_t i = 0; i < n; ++i) {
        const CVector3 a = polygon[i], b = polygon[(i + 1) % n];
        const CVector3 a0 = {a.x, a.y, z0}, b0 = {b.x, b.y, z0}, a1 = {a.x, a.y, z1}, b1 = {b.x, b.y, z1};
        FaceQuad(a0, b0, b1, a1, mesh, faces);
        FaceTriangle({centre.x, centre.y, z1}, a1, b1, mesh, faces);
        // a0 and b0 change places compared with the top, which makes this face look down.
        if (withBottom) FaceTriangle({centre.x, centre.y, z0}, b0, a0, mesh, faces);
    }
}

// With x0 < x1 and y0 < y1 the corners a, b, c, d run counter-clockwise seen from above and the
// floor looks up; facingDown takes them the other way round. Swapping the bounds on one axis alone
// would flip the side as well.
void AddFloor(float x0, float y0, float x1, float y1, float z, MeshBuilder* mesh,
              std::vector<CollisionTriangle>* faces, bool facingDown) {
    const CVector3 a = {x0, y0, z}, b = {x1, y0, z}, c = {x1, y1, z}, d = {x0, y1, z};
    if (facingDown)
        FaceQuad(a, d, c, b, mesh, faces);
    else
        FaceQuad(a, b, c, d, mesh, faces);
}

// A rectangle round the line, counter-clockwise as AddPrism needs it. From (0,0) to (100,0) at
// thickness 40 it runs from (-20,-20) to (120,20): half the thickness is added at both ends, which
// closes the corner where two slabs meet. Two equal points give a square along the x axis.
std::vector<CVector3> SlabPolygon(CVector3 p0, CVector3 p1, float thickness) {
    CVector3 d = p1 - p0;
    d.z = 0.0f;
    if (d.LengthSquared() <= 0.0f) d = {1.0f, 0.0f, 0.0f};
    d.Normalize();
    const CVector3 n = CVector3{-d.y, d.x, 0.0f} * (thickness * 0.5f);
    const CVector3 e = d * (thickness * 0.5f); // the ends overlap the next slab
    return {p0 - e - n, p1 + e - n, p1 + e + n, p0 - e + n};
}

// Like SlabPolygon, but with half circles for ends. The result has 2 * (capCorners + 1) corners,
// and capCorners must be at least 1 because the angle is divided by it. Two equal points give a
// full circle.
std::vector<CVector3> RoundedSlabPolygon(CVector3 p0, CVector3 p1, float thickness, int capCorners) {
    CVector3 d = p1 - p0;
    d.z = 0.0f;
    if (d.LengthSquared() <= 0.0f) d = {1.0f, 0.0f, 0.0f};
    const float along = std::atan2(d.y, d.x), r = thickness * 0.5f;
    std::vector<CVector3> p;
    // Counter-clockwise: the cap round p1 from its right side to its left, then the cap round p0.
    for (int end = 0; end < 2; ++end) {
        const CVector3 c = end == 0 ? p1 : p0;
        // For a slab along +x the cap at p1 sweeps from -90 to 90 degrees and the one at p0 from
        // 90 to 270. The straight sides arise between the end of one cap and the start of the
        // other.
        const float from = along - 1.5707963f + 3.1415927f * float(end);
        for (int i = 0; i <= capCorners; ++i) {
            const float a = from + 3.1415927f * float(i) / float(capCorners);
            p.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a), 0.0f});
        }
    }
    return p;
}

// Corners lie on the circle, so the flat sides cut inside it: with 8 corners their middles are at
// 0.92 of the radius. They run counter-clockwise from +x, ready for AddPrism.
std::vector<CVector3> CirclePolygon(CVector3 centre, float radius, int corners) {
    std::vector<CVector3> p;
    for (int i = 0; i < corners; ++i) {
        const float a = 6.2831853f * float(i) / float(corners);
        p.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), 0.0f});
    }
    return p;
}

// Turning keeps the corners counter-clockwise. With half sizes 30 and 10 at 90 degrees, the corner
// (30,-10) moves to (10,30), so the width then lies along y.
std::vector<CVector3> BoxPolygon(CVector3 centre, float halfWidth, float halfDepth, float angleDegrees) {
    const float a = angleDegrees * 0.017453293f;
    const float c = std::cos(a), s = std::sin(a);
    // x across the face, y the depth; turned counter-clockwise by the angle.
    const float corners[4][2] = {
        {-halfWidth, -halfDepth}, {halfWidth, -halfDepth}, {halfWidth, halfDepth}, {-halfWidth, halfDepth}};
    std::vector<CVector3> p;
    for (const auto& k : corners)
        p.push_back({centre.x + k[0] * c - k[1] * s, centre.y + k[0] * s + k[1] * c, 0.0f});
    return p;
}

// ---------------------------------------------------------------------------------------------
// Sounds
// ---------------------------------------------------------------------------------------------

Bytes SoundResource(const std::vector<int16_t>& samples, bool loops) {
    // The same rate as in Synthesize; if the two differed, sounds would play at the wrong pitch
    // and length.
    constexpr uint32_t kRate = 22050;
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    Bytes s(kSoundDataOffset, '\0');
    Put32(s, 0, loops ? kSoundFlagLoops : 0);
    // The fields from here to byte 19 follow the order of a WAVEFORMATEX: PCM, one channel,
    // samples per second, bytes per second, bytes per sample frame, bits per sample. The rate is
    // doubled at 12 because a mono 16-bit sample takes two bytes.
    Put16(s, 4, 1);
    Put16(s, 6, 1);
    Put32(s, 8, kRate);
    Put32(s, 12, kRate * 2);
    Put16(s, 16, 2);
    Put16(s, 18, 16);
    // The length is stored twice, in samples and then in bytes; the samples follow the header
    // directly.
    Put32(s, 56, uint32_t(samples.size()));
    Put32(s, 60, dataBytes);
    s.append(reinterpret_cast<const char*>(samples.data()), dataBytes);
    return s;
}

// Makes mono samples at 22050 per second, so 300 ms are 6615 of them. The same arguments give the
// same sound, since the noise comes from the seed alone. A wave name that is not known falls
// through to noise.
std::vector<int16_t> Synthesize(const std::string& wave, float frequency, int milliseconds, uint32_t seed) {
    constexpr float kRate = 22050.0f;
    const size_t n = size_t(float(milliseconds) * kRate / 1000.0f);
    std::vector<int16_t> out(n);
    uint32_t noise = seed * 2654435761u + 1u;
    auto white = [&noise]() {
        noise = noise * 214013u + 2531011u;
        // The generator's 15 bits, 0 to 32767, are mapped onto -1 to 1.
        return float((noise >> 16) & 0x7FFF) / 16383.5f - 1.0f;
    };
    // The low-pass filter's memory, which has to live across the samples, so it stands outside the
    // loop.
    float low = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        const float t = float(i) / kRate;
        const float length = float(milliseconds) / 1000.0f;
        // A rise over the first 4 ms; starting at full strength would be heard as a click.
        const float attack = std::fmin(1.0f, t / 0.004f);
        float v = 0.0f;
        if (wave == "chime") {
            // The decay is measured against the sound's length: whatever that is, the tone has
            // sunk to e^-5, under 1 percent, at its end, and the cut is not heard.
            const float env = attack * std::exp(-t * 5.0f / length);
            v = env * (0.7f * std::sin(6.2831853f * frequency * t) +
                       0.3f * std::sin(6.2831853f * 2.0f * frequency * t));
        } else if (wave == "bell") {
            const float env = attack * std::exp(-t * 4.0f / length);
            v = env * (0.6f * std::sin(6.2831853f * frequency * t) +
                       0.4f * std::sin(6.2831853f * 2.76f * frequency * t));
        } else if (wave == "thump") {
            const float env = attack * std::exp(-t * 8.0f / length);
            // Starts at three times the given frequency and drops towards it within about a tenth
            // of a second.
            const float f = frequency * (1.0f + 2.0f * std::exp(-t * 30.0f));
            // Moves a small part of the way to each new noise value, which leaves the dull, low
            // part of the noise.
            low += (white() - low) * 0.08f;
            v = env * (0.8f * std::sin(6.2831853f * f * t) + 0.6f * low);
        } else if (wave == "buzz") {
            // A buzz does not decay, so its last 10 ms are faded to keep the end from clicking.
            const float env = attack * std::fmin(1.0f, (length - t) / 0.01f);
            v = 0.4f * env * (std::sin(6.2831853f * frequency * t) >= 0.0f ? 1.0f : -1.0f);
        } else if (wave == "click") {
            v = std::exp(-t * 400.0f) * white();
        } else { // noise
            const float env = attack * std::exp(-t * 6.0f / length);
            // The frequency sets how much noise gets through. From about 3509 Hz the factor
            // reaches its cap of 1 and the noise passes unfiltered; above 1 the filter would
            // overshoot.
            low += (white() - low) * std::fmin(1.0f, frequency / kRate * 6.2831853f);
            v = env * low * 2.0f;
        }
        // The parts of a wave can add up to more than 1. Clamping first keeps the conversion
        // within 16 bits, with a peak of 26000 out of 32767.
        v = std::fmax(-1.0f, std::fmin(1.0f, v));
        out[i] = int16_t(v * 26000.0f);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Archives
// ---------------------------------------------------------------------------------------------

void Manifest::Reach(int index) {
    while (mFirst + int(mGlobals.size()) < index) mGlobals.push_back(Global{false, {{0, "-", false}}});
}

// Calls to Single and Package have to come in rising order of index, because an entry goes to the
// end of the list. Reach fills a gap with placeholders first: with a first index of 1, Single(4,
// ...) on an empty manifest adds three placeholders, for 1 to 3, and then the entry.
void Manifest::Single(int index, Member m) {
    Reach(index);
    mGlobals.push_back(Global{false, {m}});
}

// The package takes one index, however many members it has; their order here is their order in the
// text.
void Manifest::Package(int index, const std::vector<Member>& members) {
    Reach(index);
    mGlobals.push_back(Global{true, members});
}

// Gives a comment line, the first index, then one line for each single entry and a block from
// package to end for each package. No indices are written, so an entry's place in the text is what
// numbers it. The comment must be a single line, because the # stands before its start only.
std::string Manifest::Text(const std::string& comment) const {
    std::string t = "# " + comment + "\nfirst " + std::to_string(mFirst) + "\n";
    auto entry = [](const Member& m) {
        return "entry " + std::to_string(m.type) + " 0 " + m.file + (m.lz ? " lz" : "") + "\n";
    };
    for (const Global& g : mGlobals) {
        if (!g.package) {
            t += entry(g.members[0]);
            continue;
        }
        t += "package\n";
        for (const Member& m : g.members) t += "  " + entry(m);
        t += "end\n";
    }
    return t;
}

// Replaces a file that exists. The close comes first in the last test so that it happens after a
// failed write too, and its result counts because buffered bytes may reach the disk only then.
// Empty content gives an empty file and success.
bool WriteFile(const std::string& path, const Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// ---------------------------------------------------------------------------------------------
// A table's own pictures and models
// ---------------------------------------------------------------------------------------------

bool PictureFromPng(const Bytes& png, Bytes* out, std::string* why) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // PNG numbers have their high byte first, the reverse of the fields written by Put32.
    auto be32 = [&](size_t at) {
        return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
               uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3]));
    };
    // 33 bytes are the 8 of the signature and the 25 of the IHDR chunk (length, type, 13 bytes of
    // data, checksum). Testing the size first keeps the reads below inside the data. Width and
    // height are the first two numbers of that chunk, at 16 and 20.
    if (png.size() < 33 || std::memcmp(png.data(), kSignature, 8) != 0 || png.compare(12, 4, "IHDR") != 0) {
        *why = "it is no PNG image";
        return false;
    }
    const uint32_t w = be32(16), h = be32(20);
    if (w == 0 || h == 0 || w > 0xFFFF || h > 0xFFFF) {
        *why = "its size (" + std::to_string(w) + " x " + std::to_string(h) + ") is no picture's";
        return false;
    }
    BitmapHeader header{};
    header.width = header.imageWidth = uint16_t(w);
    header.height = header.imageHeight = uint16_t(h);
    // The pitch field has 16 bits, so a picture of 16384 pixels or more in width stores 0 instead
    // of a number cut short.
    header.pitch = uint16_t(w * 4 > 0xFFFF ? 0 : w * 4);
    header.formatCode = kFormatPngRgba;
    header.pixelFormat = kPixelFormatRgba;
    header.dataSize = uint32_t(png.size());
    // The renderer builds the smaller levels from the decoded picture.
    int16_t levels = 1;
    // One level for the picture itself and one for each halving of its longer side down to 1: a
    // side of 256 gives 9.
    for (uint32_t side = std::max(w, h); side > 1; side /= 2) ++levels;
    header.levelCount = levels;
    header.texelFactorX = 1.0f / float(w);
    header.texelFactorY = 1.0f / float(h);
    header.textureHandle = -1;
    // The PNG goes in whole and still compressed; only the header is made here.
    out->assign(reinterpret_cast<const char*>(&header), sizeof header);
    *out += png;
    // The picture as the game reads it, by its own reader: what this makes, the check and the load take.
    char problem[256] = {};
    if (Bitmap_Verify(out->data(), uint32_t(out->size()), problem, int(sizeof problem))) return true;
    *why = problem;
    // A refused picture leaves no half-made record behind, and the reader's own words become the
    // message.
    out->clear();
    return false;
}

// Takes "PACKAGE:ITEM" or the whole id as one decimal number: "3:7" is 3 * 65536 + 7 = 196615, and
// so is "196615". In the first form the package runs from 1 to 32767 and the item from 0 to 65535.
// Signs, blanks and empty parts are refused.
bool ParseResourceId(const std::string& text, uint32_t* rsid) {
    const size_t colon = text.find(':');
    auto number = [](const std::string& digits, uint32_t limit, uint32_t* value) {
        // Ten digits are enough for 32 bits and few enough that stoull cannot go out of range and
        // throw.
        if (digits.empty() || digits.size() > 10 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const unsigned long long v = std::stoull(digits);
        *value = uint32_t(v);
        // The value is stored before the limit is tested, so after a false result *rsid may hold a
        // cut-off number and must not be used.
        return v <= limit;
    };
    uint32_t package = 0, item = 0;
    if (colon == std::string::npos) return number(text, 0xFFFFFFFFu, rsid);
    if (!number(text.substr(0, colon), 0x7FFF, &package) || !number(text.substr(colon + 1), 0xFFFF, &item) ||
        package == 0)
        return false;
    *rsid = package << 16 | item;
    return true;
}

// Reads an OBJ text line by line, adds each face to a MeshBuilder with one texture as it comes,
// and serialises at the end. A face can therefore name only vertices and coordinates from the
// lines above it. On failure *why gives the reason, with the line number where one line is to
// blame.
bool ModelFromObj(const std::string& obj, uint32_t texture, Bytes* out, std::string* why) {
    std::vector<CVector3> positions;
    std::vector<std::array<float, 2>> uvs;
    MeshBuilder mesh;
    mesh.Material(texture);
    std::istringstream lines(obj);
    std::string line;
    int lineNumber = 0, faces = 0;
    size_t triangles = 0; // each drawn from both sides: six corners
    while (std::getline(lines, line)) {
        ++lineNumber;
        std::istringstream words(line);
        std::string key;
        if (!(words >> key) || key[0] == '#') continue;
        if (key == "v") {
            CVector3 p{};
            if (!(words >> p.x >> p.y >> p.z)) {
                *why = "line " + std::to_string(lineNumber) + ": a vertex takes three numbers";
                return false;
            }
            positions.push_back(p);
        } else if (key == "vt") {
            std::array<float, 2> t{};
            if (!(words >> t[0] >> t[1])) {
                *why = "line " + std::to_string(lineNumber) + ": a texture coordinate takes two numbers";
                return false;
            }
            // OBJ counts v up from the picture's bottom; the game down from its top.
            uvs.push_back({t[0], 1.0f - t[1]});
        } else if (key == "f") {
            std::vector<int> corners, coords;
            for (std::string corner; words >> corner;) {
                // "v", "v/vt", "v/vt/vn" or "v//vn": 1-based, or negative from the last given.
                auto index = [](const std::string& text, size_t count) {
                    // -2 says that no index was given, -1 that it was wrong; the check below lets
                    // a texture coordinate be absent but not wrong. With 10 vertices, "3" gives 2
                    // and "-1" gives 10 - 1 = 9, the last one.
                    if (text.empty()) return -2;
                    const long n = std::strtol(text.c_str(), nullptr, 10);
                    const long i = n > 0 ? n - 1 : long(count) + n;
                    return n == 0 || i < 0 || i >= long(count) ? -1 : int(i);
                };
                const size_t slash = corner.find('/');
                const int v = index(corner.substr(0, slash), positions.size());
                const size_t next =
                    slash == std::string::npos ? std::string::npos : corner.find('/', slash + 1);
                // Without a second slash next is npos, and the huge count that results makes
                // substr run to the end of the word. For "v//vn" the piece between the slashes is
                // empty, which index reports as not given.
                const std::string t =
                    slash == std::string::npos ? std::string() : corner.substr(slash + 1, next - slash - 1);
                const int vt = index(t, uvs.size());
                // A vertex must be there, so both negative results are refused for it.
                if (v < 0 || vt == -1) {
                    *why = "line " + std::to_string(lineNumber) + ": the corner " + corner +
                           " names a vertex or texture coordinate the lines before it do not give";
                    return false;
                }
                corners.push_back(v);
                coords.push_back(vt);
            }
            if (corners.size() < 3) {
                *why = "line " + std::to_string(lineNumber) + ": a face takes three corners or more";
                return false;
            }
            // Cuts the face into a fan round its first corner: four corners give (0,1,2) and
            // (0,2,3). This suits flat, convex faces.
            for (size_t k = 1; k + 1 < corners.size(); ++k, ++triangles) {
                const size_t at[3] = {0, k, k + 1};
                // One corner without a coordinate is enough to give the whole triangle the planar
                // mapping, since a mix of the two would distort the texture.
                if (coords[0] < 0 || coords[k] < 0 || coords[k + 1] < 0) {
                    mesh.Triangle(positions[size_t(corners[0])], positions[size_t(corners[k])],
                                  positions[size_t(corners[k + 1])]);
                } else {
                    float uv[3][2];
                    for (int c = 0; c < 3; ++c) {
                        uv[c][0] = uvs[size_t(coords[at[c]])][0];
                        uv[c][1] = uvs[size_t(coords[at[c]])][1];
                    }
                    mesh.Triangle(positions[size_t(corners[0])], positions[size_t(corners[k])],
                                  positions[size_t(corners[k + 1])], uv);
                }
            }
            ++faces;
        }
        // Other lines (o, g, s, usemtl, mtllib, vn) change nothing: the model has one material and
        // takes its faces' own normals.
    }
    // Faces may have been read and still all be without area, which MeshBuilder::Triangle leaves
    // out, so the mesh is looked at as well as the count.
    if (faces == 0 || mesh.Empty()) {
        *why = "it holds no face of any size (\"f\" lines over three different vertices)";
        return false;
    }
    // Six corners to a triangle: 10922 make 65532 and fit, 10923 would make 65538. Without this
    // test the builder would leave the surplus out and the model would have holes.
    if (triangles * 6 > 65535) {
        *why = "it has " + std::to_string(triangles) + " triangles, more than the 10,922 a model holds";
        return false;
    }
    *out = mesh.Serialize();
    // The model as the game reads it (its textures are the package's: not looked up here).
    std::vector<uint32_t> named;
    // The list of textures is not used; the call serves to have the game's reader go through the
    // bytes.
    if (!MeshResource_NamedTextures(out->data(), uint32_t(out->size()), &named)) {
        std::string problem;
        MeshResource_Problem(out->data(), uint32_t(out->size()), &problem);
        *why = "the model it makes does not read as one (" + problem + ")";
        out->clear();
        return false;
    }
    return true;
}

} // namespace table_resources

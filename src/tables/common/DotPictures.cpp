/*
 * Draws small dot-matrix pictures as bit planes, rearranges them into the display's byte order,
 * and chooses for each picture of a table between bytes read from a package and a drawing made in
 * code. Boxes, frames and text all end in DotPicture_Dot, which clips, so coordinates may run past
 * the edges. TablePictures needs Use first, which sets the list and empties the stored bytes, then
 * Load, which fills in what the packages hold. Data makes the choice on each call, and Shown
 * compares its result with the live shades in EMUIO.
 */
#include "tables/common/DotPictures.h"

#include "emu/core/EmuHW.h"
#include "engine/Log.h"
#include "table/TableNeeds.h"
#include "table/CPBDotController.h"

namespace dot_pictures {

constexpr int kWidth = 128;
constexpr int kHeight = 32;
constexpr int kRowBytes = kWidth / 8;
constexpr int kPlaneBytes = kRowBytes * kHeight;

// The display's small font (digits, then letters); null for a character it lacks.
const CPBDotController::SmallGlyph* Glyph(char c) {
    // Built on the first call and kept until the program ends, so returned glyph pointers stay
    // valid.
    static const CPBDotController font;
    int g = -1;
    if (c >= '0' && c <= '9') g = c - '0';
    if (c >= 'A' && c <= 'Z') g = 10 + (c - 'A');
    if (c >= 'a' && c <= 'z') g = 10 + (c - 'a');
    return g >= 0 ? &font.mSmallFont[g] : nullptr;
}

constexpr int kGap = 3; // the width of a character the font lacks (a space)

} // namespace dot_pictures

void DotPicture_Dot(DotPicture& picture, int x, int y, int shade) {
    using namespace dot_pictures;
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
    // Dot (10, 2) lies in byte 2 * 16 + 1 = 33 of each plane, under mask 1 << 2 = 4.
    const int at = y * kRowBytes + x / 8;
    const uint8_t bit = uint8_t(1u << (x % 8));
    for (int plane = 0; plane < 3; ++plane) {
        uint8_t& byte = picture[size_t(plane * kPlaneBytes + at)];
        // Planes from `shade` upwards are cleared, so a new dot fully replaces an old one: shade 2
        // sets planes 0 and 1 and clears plane 2.
        byte = plane < shade ? uint8_t(byte | bit) : uint8_t(byte & ~bit);
    }
}

void DotPicture_Box(DotPicture& picture, int x0, int y0, int x1, int y1, int shade) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) DotPicture_Dot(picture, x, y, shade);
}

void DotPicture_Frame(DotPicture& picture, int x0, int y0, int x1, int y1, int thickness, int shade) {
    // Thickness 3 gives t = 2, so the top bar covers y0 to y0 + 2; zero or less still draws one
    // dot.
    const int t = thickness > 0 ? thickness - 1 : 0;
    DotPicture_Box(picture, x0, y0, x1, y0 + t, shade);
    DotPicture_Box(picture, x0, y1 - t, x1, y1, shade);
    DotPicture_Box(picture, x0, y0, x0 + t, y1, shade);
    DotPicture_Box(picture, x1 - t, y0, x1, y1, shade);
}

// Has to advance exactly as DotPicture_Text does, because DotPicture_CentredText places the text
// by this sum.
int DotPicture_TextWidth(const char* text, int scale) {
    using namespace dot_pictures;
    if (!text || scale < 1) return 0;
    int width = 0;
    for (const char* c = text; *c; ++c) {
        const CPBDotController::SmallGlyph* glyph = Glyph(*c);
        width += (glyph ? int(glyph->width) : kGap) * scale;
        if (c[1]) width += scale;
    }
    return width;
}

int DotPicture_Text(DotPicture& picture, const char* text, int x, int y, int scale, int shade) {
    using namespace dot_pictures;
    if (!text || scale < 1) return 0;
    int at = x;
    for (const char* c = text; *c; ++c) {
        const CPBDotController::SmallGlyph* glyph = Glyph(*c);
        const int width = glyph ? int(glyph->width) : kGap;
        // Glyph dots are stored five to a row whatever the glyph's width. Unset dots are not
        // drawn, so the background shows through.
        for (int r = 0; glyph && r < 5; ++r)
            for (int col = 0; col < width; ++col)
                if (glyph->dots[5 * r + col])
                    DotPicture_Box(picture, at + col * scale, y + r * scale, at + (col + 1) * scale - 1,
                                   y + (r + 1) * scale - 1, shade);
        at += width * scale + (c[1] ? scale : 0);
    }
    return at - x;
}

void DotPicture_CentredText(DotPicture& picture, const char* text, int y, int scale, int shade) {
    // A width of 100 starts at 14; text wider than 128 starts at a negative x and is clipped at
    // both ends.
    DotPicture_Text(picture, text, (dot_pictures::kWidth - DotPicture_TextWidth(text, scale)) / 2, y, scale,
                    shade);
}

int DotPicture_Shade(const DotPicture& picture, int x, int y) {
    using namespace dot_pictures;
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return 0;
    const int at = y * kRowBytes + x / 8;
    int shade = 0;
    for (int plane = 0; plane < 3; ++plane)
        shade += (picture[size_t(plane * kPlaneBytes + at)] >> (x % 8)) & 1;
    return shade;
}

DotShades DotPicture_Shades(const DotPicture& picture) {
    DotShades shades{};
    // Byte 5 of plane 2 goes to 3 * 5 + 2 = 17.
    for (int plane = 0; plane < 3; ++plane)
        for (int at = 0; at < 512; ++at) shades[size_t(3 * at + plane)] = picture[size_t(plane * 512 + at)];
    return shades;
}

const DotShades& DotPictures_PromotionScreen() {
    static const DotShades shades = [] {
        DotPicture p{};
        DotPicture_CentredText(p, "SILVERDROME", 1, 1, 3);
        DotPicture_CentredText(p, "EVERY TABLE", 9, 1, 2);
        DotPicture_CentredText(p, "ON YOUR PC", 17, 1, 2);
        DotPicture_CentredText(p, "AND CABINET", 25, 1, 3);
        return DotPicture_Shades(p);
    }();
    return shades;
}

void TablePictures::Use(const TablePictureSpec* specs, int count) {
    // Only the pointer is kept, so the list must outlive its use here.
    mSpecs = specs;
    // The cap keeps every index below mCount inside mOwn; a null list counts as empty.
    mCount = specs && count > 0 ? (count < kTablePicturesMax ? count : kTablePicturesMax) : 0;
    for (std::vector<uint8_t>& own : mOwn) own.clear();
}

void TablePictures::Load(const char* tableName) {
    for (int i = 0; i < mCount; ++i) {
        const TablePictureSpec& spec = mSpecs[i];
        mOwn[i].clear();
        char id[24];
        TableNeed_FormatId(spec.rsid, id, int(sizeof id));
        ResourceRecord* record = nullptr;
        if ((uint32_t(spec.rsid) >> 16) != 0) LoadPackageDirectory(spec.rsid);
        const bool present = spec.rsid != 0 && LookupResource(spec.rsid, &record) && record;
        const void* data = present ? LoadResource(spec.rsid) : nullptr;
        // A resource of another size is refused, because readers of Data expect exactly spec.size
        // bytes.
        if (data && record->unpackedSize == spec.size) {
            const auto* bytes = static_cast<const uint8_t*>(data);
            mOwn[i].assign(bytes, bytes + spec.size);
            DebugLog("%s: picture %s from the package (%s)", tableName, spec.name, id);
        } else if (data) {
            DebugLog("%s: picture %s in the package (%s) has %d bytes, not %d: our own drawing stands in",
                     tableName, spec.name, id, int(record->unpackedSize), int(spec.size));
        } else {
            DebugLog("%s: picture %s is not in the package (%s): our own drawing stands in", tableName,
                     spec.name, id);
        }
    }
}

const uint8_t* TablePictures::Data(int i) const {
    if (i < 0 || i >= mCount) return nullptr;
    // Empty stored bytes are the sign that the package had no usable picture.
    if (!mOwn[i].empty()) return mOwn[i].data();
    return mSpecs[i].draw ? mSpecs[i].draw() : nullptr;
}

bool TablePictures::Shown(int i, int first, int last) const {
    const uint8_t* picture = Data(i);
    if (!picture) return false;
    if (first <= 0 && last >= 31)
        return Emu_DmdFrameMatches(EMUIO.DmdShades, picture, DMD_REFERENCE_SIZE) != 0;
    return Emu_DmdRowsMatch(EMUIO.DmdShades, picture, DMD_REFERENCE_SIZE, first, last) != 0;
}

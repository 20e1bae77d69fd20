/*
 * Builds bitmap records, each a header joined to its payload, that together cover raw,
 * block-compressed, paletted, PNG, JPEG and EXR pixels. Payloads are patterns or the output of
 * small encoders, with no input from outside, so a run gives the same pixel data each time.
 * TextureSeedRecords makes the list, and TextureSeedsWithOption builds on it by putting an option
 * byte before each record. The sizes in a header and the length of its payload are worked out by
 * hand and have to be changed together.
 */
#include "TextureSeeds.h"

#include "support/BitmapFixture.h"

#include <png.h>

namespace texture_seeds {

// Level 1, x 2, y 3, channel 1 gives (16 + 12 + 2) * 0.25 + 1 = 8.5. Steps of a quarter at this
// size are exact in a half float, so storing them loses nothing.
float ExrValue(int level, int x, int y, int channel) {
    return float(level * 16 + y * 4 + x) * 0.25f + float(channel);
}

FuzzBytes Concat(FuzzBytes a, const FuzzBytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// With setSize the header's dataSize becomes the whole payload's length, including any palette or
// alpha put before the image. The encoded forms need this, as their length does not follow from
// width and height. The header is a copy, so the caller's stays as it was.
FuzzBytes Record(BitmapHeader h, const FuzzBytes& payload, bool setSize = false) {
    if (setSize) h.dataSize = uint32_t(payload.size());
    return BitmapRecord(h, payload);
}

} // namespace texture_seeds

FuzzSeeds TextureSeedRecords() {
    using texture_seeds::Concat;
    using texture_seeds::Record;
    FuzzSeeds s;
    const FuzzBytes rgba = PatternBytes(8 * 8 * 4, 1);

    // Raw levels: RGBA with three levels, 5-6-5, dynamic, point-sampled and clamped.
    BitmapHeader raw = MakeBitmapHeader(8, 8, kFormatUnsignedByte, kPixelFormatRgba, 2, kBitmapClampU);
    // A pitch is the bytes of one row: 8 pixels of 4 bytes here. The payload is 256 + 64 + 16
    // bytes for the levels of 8 x 8, 4 x 4 and 2 x 2; the 2 in the header counts the levels after
    // the first.
    raw.pitch = 32;
    s.push_back(Record(raw, PatternBytes(8 * 8 * 4 + 4 * 4 * 4 + 2 * 2 * 4, 2)));
    BitmapHeader r565 = MakeBitmapHeader(4, 4, kFormat565, kPixelFormatRgb, 0, kBitmapPointSample);
    r565.pitch = 8;
    s.push_back(Record(r565, PatternBytes(32, 3)));
    BitmapHeader dyn = MakeBitmapHeader(4, 2, kFormatUnsignedByte, kPixelFormatRgba, 0, kBitmapDynamic);
    dyn.pitch = 16;
    s.push_back(Record(dyn, PatternBytes(32, 4)));
    BitmapHeader packed = MakeBitmapHeader(4, 4, kFormatUnsignedByte, kPixelFormatRgba, 0, kBitmapPack16);
    // The record still holds 4 bytes a pixel despite the 16-bit flag: 4 rows of 16 bytes make the
    // 64.
    packed.pitch = 16;
    s.push_back(Record(packed, PatternBytes(64, 5)));
    BitmapHeader r11 = MakeBitmapHeader(2, 2, kFormatR11G11B10, kPixelFormatRgba, 1);
    s.push_back(Record(r11, PatternBytes(16 + 4, 6)));
    // A raw cube strip (six 2 x 2 faces).
    BitmapHeader strip = MakeBitmapHeader(2, 12, kFormatUnsignedByte, kPixelFormatRgba, 0, kBitmapCubeMap);
    // The faces lie one below the other, so the height is 6 * 2 = 12 and a row is that of a single
    // face.
    strip.pitch = 8;
    s.push_back(Record(strip, PatternBytes(2 * 12 * 4, 7)));
    // Block-compressed and paletted levels.
    s.push_back(
        Record(MakeBitmapHeader(8, 4, kFormatUnsignedByte, kPixelFormatBc1, 2), PatternBytes(16 + 8 + 8, 8)));
    s.push_back(
        Record(MakeBitmapHeader(4, 4, kFormatUnsignedByte, kPixelFormatPalette16, 0, 0, kBitmapPaletted),
               PatternBytes(64 + 16, 9)));
    // No pixels; an atlas entry with pixels of its own.
    s.push_back(Record(MakeBitmapHeader(4, 4, kFormatNoPixels, 0), {}));
    BitmapHeader atlas = MakeBitmapHeader(2, 2, kFormatUnsignedByte, kPixelFormatRgba, 0, 0,
                                          kBitmapAtlasEntry | kBitmapAtlasOwnSlot | kBitmapAtlasOwnPixels);
    s.push_back(Record(atlas, PatternBytes(16, 10)));

    // PNG forms: RGBA, palette with tRNS, 16-bit rows of 5-6-5 and 4-4-4-4, a palette plane.
    const FuzzBytes png = EncodePng(8, 8, PNG_COLOR_TYPE_RGBA, 8, rgba);
    s.push_back(Record(MakeBitmapHeader(8, 8, kFormatPngRgba, kPixelFormatRgba, 3), png, true));
    s.push_back(
        Record(MakeBitmapHeader(8, 8, kFormatPngRgba, kPixelFormatRgba, 0, kBitmapPack16 | kBitmapDynamic),
               png, true));
    // Each RGBA pixel of the PNG carries two 16-bit pixels in its four bytes, so the PNG is 2 wide
    // where the header says 4: 2 * 4 * 4 = 32 bytes, the same as 4 * 4 * 2.
    const FuzzBytes rows16 = PatternBytes(4 * 4 * 2, 11);
    s.push_back(Record(MakeBitmapHeader(4, 4, kFormatPng565, kPixelFormatRgb),
                       EncodePng(2, 4, PNG_COLOR_TYPE_RGBA, 8, rows16), true));
    s.push_back(Record(MakeBitmapHeader(4, 4, kFormatPng4444, kPixelFormatRgba),
                       EncodePng(2, 4, PNG_COLOR_TYPE_RGBA, 8, rows16), true));
    FuzzBytes palette(16 * 3), trns(16, 200);
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint8_t(i * 5);
    const FuzzBytes indices = PatternBytes(4 * 4, 12);
    FuzzBytes plane(indices.size());
    // Keeps each index below 16, the number of colours in the palette: 0x37 becomes 7.
    for (size_t i = 0; i < plane.size(); ++i) plane[i] = indices[i] & 15;
    s.push_back(Record(MakeBitmapHeader(4, 4, kFormatPngRgba, kPixelFormatRgba),
                       EncodePng(4, 4, PNG_COLOR_TYPE_PALETTE, 8, plane, true, palette, trns), true));
    const FuzzBytes gray = EncodePng(4, 4, PNG_COLOR_TYPE_GRAY, 8, plane);
    // The grey values of the PNG serve as the indices. The 1024 bytes before it are room for 256
    // colours of 4 bytes, and the pair below has twice that.
    s.push_back(Record(MakeBitmapHeader(4, 4, kFormatPalettePng, kPixelFormatRgba),
                       Concat(PatternBytes(1024, 13), gray), true));
    s.push_back(Record(MakeBitmapHeader(4, 4, kFormatPalettePair, kPixelFormatRgba),
                       Concat(PatternBytes(2048, 14), gray), true));

    // JPEG, JPEG with an alpha plane, JPEG with alpha levels.
    const FuzzBytes jpeg = EncodeJpeg(8, 8, rgba, 90, false);
    s.push_back(Record(MakeBitmapHeader(8, 8, kFormatJpeg, kPixelFormatRgba, 2), jpeg, true));
    s.push_back(Record(MakeBitmapHeader(8, 8, kFormatJpeg, kPixelFormatRgba, 0, kBitmapPack16), jpeg, true));
    // The alpha comes first, one byte a pixel: 8 * 8 = 64. The record after it has further planes
    // of 16 and 4 bytes, for 4 x 4 and 2 x 2.
    s.push_back(Record(MakeBitmapHeader(8, 8, kFormatJpegAlpha, kPixelFormatRgba),
                       Concat(PatternBytes(64, 15), jpeg), true));
    s.push_back(Record(MakeBitmapHeader(8, 8, kFormatJpegAlpha, kPixelFormatRgba, 3, 0, kBitmapAlphaLevels),
                       Concat(PatternBytes(64 + 16 + 4, 16), jpeg), true));

    // Half-float EXR: a mipmapped map with an environment block, and a cube strip.
    const FuzzBytes exr = EncodeTiledExr(8, 8, 4, texture_seeds::ExrValue, std::vector<float>(40, 0.5f));
    s.push_back(Record(MakeBitmapHeader(8, 8, kFormatExr, kPixelFormatRgba, 4), exr, true));
    // The empty list leaves out the environment block. This header has 1 where the map above has
    // 4, the number of sizes from 8 x 8 down to 1 x 1.
    const FuzzBytes cube = EncodeTiledExr(2, 12, 4, texture_seeds::ExrValue, {}, false);
    s.push_back(Record(MakeBitmapHeader(2, 12, kFormatExr, kPixelFormatRgba, 1), cube, true));
    return s;
}

FuzzSeeds TextureSeedsWithOption() {
    FuzzSeeds seeds;
    for (const FuzzBytes& record : TextureSeedRecords())
        for (uint8_t option : {0, 1}) {
            // The braces make a vector of one byte with the option's value; parentheses would take
            // it as a length, and option 0 would give no byte at all. The record that follows is
            // the same for both options and is not packed here.
            FuzzBytes seed{option};
            seed.insert(seed.end(), record.begin(), record.end());
            seeds.push_back(seed);
        }
    return seeds;
}

#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

// The record of a bitmap resource (type 141): the stored layout of the resource and, once loaded,
// its resident data. The stored pixel data (raw levels, palettes with indices, or an encoded
// PNG, JPEG or EXR stream) follows the 76-byte header.
//
// Address fields. The header keeps its stored layout with 32-bit fields where the data names
// other memory. `pixels` and `palette` hold, at run time, the offset of their target from the
// start of the record itself (0: none); BitmapHeader_Pixels and BitmapHeader_Palette resolve
// them. `pixels` (offset 8) and `linked` (offset 20) hold RSIDs in the stored form; `linked`
// keeps its RSID and BitmapHeader_Linked resolves it to the linked resource's data.

struct BitmapHeader {
    uint16_t width;  // level 0, texels
    uint16_t height; // level 0, texels
    uint16_t pitch;  // bytes per row of level 0
    uint16_t reserved6;
    uint32_t pixels;  // see above
    uint32_t palette; // see above
    uint32_t flags;
    uint32_t linked;   // RSID of a linked resource when flags has kBitmapLinked
    uint32_t dataSize; // bytes of the encoded stream, or pitch x height for raw pixels
    int16_t levelCount;
    uint8_t reserved30[10];
    uint16_t frameDurationMs; // animated textures: ms per frame (0: not animated)
    uint8_t animationMode;    // 2: ping-pong
    uint8_t reserved43;
    float texelFactorX; // texel-to-texture-coordinate factors of the 2D quad code
    float texelFactorY;
    uint8_t reserved52[8];
    uint16_t imageWidth; // the drawn size
    uint16_t imageHeight;
    uint16_t pixelFormat; // layout code (kPixelFormat*)
    uint16_t formatCode;  // pixel type (kFormat*)
    uint16_t reserved68;
    uint16_t flags2;
    int32_t textureHandle; // slot in the renderer's texture table
};

static_assert(std::endian::native == std::endian::little,
              "bitmap records are used in their stored byte order");
static_assert(sizeof(BitmapHeader) == 76, "a bitmap record's header takes 76 bytes");
static_assert(offsetof(BitmapHeader, pixels) == 8);
static_assert(offsetof(BitmapHeader, palette) == 12);
static_assert(offsetof(BitmapHeader, flags) == 16);
static_assert(offsetof(BitmapHeader, linked) == 20);
static_assert(offsetof(BitmapHeader, dataSize) == 24);
static_assert(offsetof(BitmapHeader, levelCount) == 28);
static_assert(offsetof(BitmapHeader, frameDurationMs) == 40);
static_assert(offsetof(BitmapHeader, animationMode) == 42);
static_assert(offsetof(BitmapHeader, texelFactorX) == 44);
static_assert(offsetof(BitmapHeader, texelFactorY) == 48);
static_assert(offsetof(BitmapHeader, imageWidth) == 60);
static_assert(offsetof(BitmapHeader, imageHeight) == 62);
static_assert(offsetof(BitmapHeader, pixelFormat) == 64);
static_assert(offsetof(BitmapHeader, formatCode) == 66);
static_assert(offsetof(BitmapHeader, flags2) == 70);
static_assert(offsetof(BitmapHeader, textureHandle) == 72);

constexpr uint32_t kBitmapHeaderSize = 76;

// flags (offset 16)
enum : uint32_t {
    kBitmapPaletted = 0x1,
    kBitmapPixelsElsewhere = 0x2, // the pixels live in the resource whose RSID is at offset 8
    kBitmapLinked = 0x4,          // offset 20 names a linked resource
    kBitmapAtlasEntry = 0x200,    // a region of the parent bitmap named at offset 8
    kBitmapAtlasOwnSlot = 0x400,
    kBitmapAtlasOwnPixels = 0x800,
    kBitmapAlphaLevels = 0x1000, // format 0x9035: the alpha data holds levels 1 and up
};

// flags2 (offset 70)
enum : uint16_t {
    kBitmapClampU = 0x1,
    kBitmapClampV = 0x2,
    kBitmapMinFilter4 = 0x20,
    kBitmapPack16 = 0x80,
    kBitmapDynamic = 0x1000,
    kBitmapPointSample = 0x2000,
    kBitmapCubeMap = 0x4000,
};

// Pixel format (layout) codes.
enum : uint16_t {
    kPixelFormatRgb = 0x1907,
    kPixelFormatRgba = 0x1908,
    kPixelFormatPalette16 = 0x8B91,
    kPixelFormatBc1 = 0x84F0,
    kPixelFormatBc3 = 0x84F3,
};

// Format codes: pixel types and the engine's stored-data codes.
enum : uint16_t {
    kFormatUnsignedByte = 0x1401,
    kFormat565 = 0x8363,
    kFormat4444 = 0x8033,
    kFormat5551 = 0x8034,
    kFormatNoPixels = 0x902E,
    kFormatPalettePair = 0x902F,
    kFormatPalettePng = 0x9030,
    kFormatPng565 = 0x9031,
    kFormatPng4444 = 0x9032,
    kFormatPngRgba = 0x9033,
    kFormatJpeg = 0x9034,
    kFormatJpegAlpha = 0x9035,
    kFormatExr = 0x9036,
    kFormatR11G11B10 = 0x9037,
};

// The record's own pixels (level 0), or null when the field is 0.
inline uint8_t* BitmapHeader_Pixels(BitmapHeader* b) {
    return b && b->pixels ? reinterpret_cast<uint8_t*>(b) + b->pixels : nullptr;
}
inline const uint8_t* BitmapHeader_Pixels(const BitmapHeader* b) {
    return b && b->pixels ? reinterpret_cast<const uint8_t*>(b) + b->pixels : nullptr;
}
// The palette (or, for mesh textures, the lamp colour bytes), or null when the field is 0.
inline uint8_t* BitmapHeader_Palette(BitmapHeader* b) {
    return b && b->palette ? reinterpret_cast<uint8_t*>(b) + b->palette : nullptr;
}
inline const uint8_t* BitmapHeader_Palette(const BitmapHeader* b) {
    return b && b->palette ? reinterpret_cast<const uint8_t*>(b) + b->palette : nullptr;
}
// The data of the linked resource (flags 0x4), or null when there is none or it is not loaded.
void* BitmapHeader_Linked(const BitmapHeader* b);

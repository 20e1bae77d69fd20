/*
 * Works out how many bytes a GPU surface takes and how a texture's levels and faces lie one behind
 * another in its data. TextureDataLayout_Compute turns a slot's format code into a GPU format,
 * checks the sides, the cube shape and the level count, then asks SurfaceSize for the size of each
 * level and adds up the offsets. SurfaceSize falls back on BitsPerPixel for formats without blocks
 * or pixel pairs. No state is kept between calls.
 */
#include "platform/TextureLayout.h"

#include "platform/TextureLoader.h"

#include <cstdint>

namespace texture_layout {

constexpr int32_t kFlagCube = 0x4000;

bool BlockCompressed(int32_t f) {
    return (f >= 70 && f <= 84) || (f >= 94 && f <= 99);
}

int32_t Saturate(uint64_t v) {
    return v > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(v);
}

} // namespace texture_layout

int32_t BitsPerPixel(int32_t f) {
    if (f >= 1 && f <= 4) return 128;
    if (f >= 5 && f <= 8) return 96;
    if (f >= 9 && f <= 22) return 64;
    if ((f >= 23 && f <= 47) || (f >= 67 && f <= 69) || (f >= 87 && f <= 93)) return 32;
    // 115: B4G4R4A4, the format of 4-4-4-4 bitmaps.
    if ((f >= 48 && f <= 59) || f == 85 || f == 86 || f == 115) return 16;
    if ((f >= 60 && f <= 65) || (f >= 73 && f <= 78) || (f >= 82 && f <= 84) || (f >= 94 && f <= 99))
        return 8;
    if ((f >= 70 && f <= 72) || (f >= 79 && f <= 81)) return 4;
    if (f == 66) return 1;
    return 0;
}

void SurfaceSize(uint32_t width, uint32_t height, int32_t format, uint64_t* totalBytes, uint64_t* rowBytes,
                 uint64_t* rows) {
    uint64_t row = 0, count = 0;
    if (texture_layout::BlockCompressed(format)) {
        // A block covers 4x4 pixels, and a partly covered one counts whole: format 71 at 10 x 10
        // has 3 x 3 blocks of 8 bytes, so 3 rows of 24 bytes.
        const uint64_t block = ((format >= 70 && format <= 72) || (format >= 79 && format <= 81)) ? 8 : 16;
        const uint64_t across = width > 0 ? (uint64_t(width) + 3) / 4 : 0;
        const uint64_t down = height > 0 ? (uint64_t(height) + 3) / 4 : 0;
        row = across * block;
        count = down;
    } else if (format == 68 || format == 69) {
        // Two pixels share 4 bytes here, so an odd width rounds up: 5 pixels take 3 pairs, 12
        // bytes.
        row = (uint64_t(width) + 1) / 2 * 4;
        count = height;
    } else {
        row = (uint64_t(width) * uint64_t(BitsPerPixel(format)) + 7) / 8;
        count = height;
    }
    if (totalBytes) *totalBytes = row * count;
    if (rowBytes) *rowBytes = row;
    if (rows) *rows = count;
}

void GetSurfaceInfo(int32_t width, int32_t height, int32_t format, int32_t* totalBytes, int32_t* rowBytes,
                    int32_t* rows) {
    uint64_t total = 0, row = 0, count = 0;
    SurfaceSize(width > 0 ? uint32_t(width) : 0, height > 0 ? uint32_t(height) : 0, format, &total, &row,
                &count);
    if (totalBytes) *totalBytes = texture_layout::Saturate(total);
    if (rowBytes) *rowBytes = texture_layout::Saturate(row);
    if (rows) *rows = texture_layout::Saturate(count);
}

int32_t TextureChainLength(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return 0;
    int32_t n = 1;
    // The longer side decides: 256 x 64 halves eight times to reach 1, which makes 9 levels.
    for (uint32_t m = width > height ? width : height; m > 1; m >>= 1) ++n;
    return n;
}

int TextureDataLayout_Compute(int32_t formatCode, int32_t width, int32_t height, int32_t levelCount,
                              int32_t flags, int32_t pitch, TextureDataLayout* out, const char** why) {
    const char* reason = nullptr;
    TextureDataLayout l{};
    l.format = TextureFormatToDxgi(formatCode);
    const bool cube = (flags & texture_layout::kFlagCube) != 0;
    l.faces = cube ? 6 : 1;
    l.width = width;
    l.height = cube ? width : height;
    const int32_t registered = levelCount < 1 ? 1 : levelCount;
    if (BitsPerPixel(l.format) == 0) {
        reason = "its format has no size";
    } else if (width <= 0 || height <= 0 || width > kTextureMaxSide || height > kTextureMaxSide) {
        reason = "a side is empty or too large";
    } else if (cube && int64_t(height) != int64_t(width) * 6) {
        reason = "it is flagged as a cube map but is no strip of six square faces";
    } else if (registered > TextureChainLength(uint32_t(l.width), uint32_t(l.height))) {
        reason = "its level count runs past the 1x1 level";
    }
    if (!reason) {
        // The cap comes after the chain check, so 1024 x 1024 with 11 levels is accepted and 9 of
        // them are read.
        l.levels = registered > kTextureMaxLevels ? kTextureMaxLevels : registered;
        for (int32_t i = 0; i < l.levels; ++i) {
            const uint32_t w = uint32_t(l.width) >> i, h = uint32_t(l.height) >> i;
            uint64_t total = 0, row = 0;
            SurfaceSize(w ? w : 1, h ? h : 1, l.format, &total, &row, nullptr);
            if (total > UINT32_MAX) {
                reason = "a level is too large";
                break;
            }
            // The faces of a level come before the next level: with six 4 x 4 faces at 4 bytes a
            // pixel, level 1 starts at 6 * 64 = 384.
            l.levelOffset[i] = l.totalBytes;
            l.levelRowBytes[i] = uint32_t(row);
            l.levelBytes[i] = uint32_t(total);
            l.totalBytes += total * uint64_t(l.faces);
        }
    }
    if (!reason) {
        uint64_t rows = 0;
        SurfaceSize(uint32_t(l.width), uint32_t(l.height), l.format, nullptr, nullptr, &rows);
        const uint64_t rowBytes = l.levelRowBytes[0];
        // The last row needs no padding behind it: 3 rows of 40 bytes at a pitch of 64 read 64 * 2
        // + 40 = 168 bytes.
        if (pitch < 0 || (pitch > 0 && uint64_t(pitch) < rowBytes))
            reason = "its pitch is shorter than a row";
        else
            l.updateBytes = (pitch > 0 ? uint64_t(pitch) : rowBytes) * (rows - 1) + rowBytes;
    }
    if (why) *why = reason;
    if (reason) return 0;
    // Written on success alone; a refused call leaves *out as it was.
    if (out) *out = l;
    return 1;
}

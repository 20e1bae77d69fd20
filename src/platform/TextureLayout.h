#pragma once

#include <cstdint>

// How the renderer reads the pixel data of a texture slot: which GPU format, how many faces and
// levels, where each level starts and how many bytes it takes. Texture creation and the updates
// of dynamic textures read exactly what this says, and the texture loader checks a bitmap's bytes
// against it before it registers them, so the two can never disagree on a size.

constexpr int32_t kTextureMaxLevels = 9;   // levels the renderer creates at most
constexpr int32_t kTextureMaxSide = 16384; // the widest and tallest texture the renderer makes

// Bits per pixel of a GPU format number (0 for formats without a size).
int32_t BitsPerPixel(int32_t format);
// Row and surface sizes of one level; the sizes are computed in 64 bits (SurfaceSize) and come
// out of GetSurfaceInfo saturated at INT32_MAX. Each output is optional.
void SurfaceSize(uint32_t width, uint32_t height, int32_t format, uint64_t* totalBytes, uint64_t* rowBytes,
                 uint64_t* rows);
void GetSurfaceInfo(int32_t width, int32_t height, int32_t format, int32_t* totalBytes, int32_t* rowBytes,
                    int32_t* rows);
// Levels from width x height down to 1 x 1 (1 for a 1 x 1 texture; 0 when a side is 0).
int32_t TextureChainLength(uint32_t width, uint32_t height);

struct TextureDataLayout {
    int32_t format; // GPU format
    int32_t width;  // of the texture; a cube's faces are width x width
    int32_t height;
    int32_t faces;  // 6 for a cube, else 1
    int32_t levels; // levels read from the data, 1 to kTextureMaxLevels
    // Per level: offset of its first face from the level-0 data, its row size and the size of
    // one face. A level's faces follow one another; a side that halves to 0 counts as 1.
    uint64_t levelOffset[kTextureMaxLevels];
    uint32_t levelRowBytes[kTextureMaxLevels];
    uint32_t levelBytes[kTextureMaxLevels];
    uint64_t totalBytes;  // what texture creation reads from the level-0 data
    uint64_t updateBytes; // what an update of level 0 reads from pixels rows `pitch` apart
};

// The layout of a slot's data. formatCode: the slot's format code; width, height: its level-0
// size (a cube: a strip of six faces, height six times width); levelCount: the registered levels
// (below 1: one); flags: the slot flags (0x4000 cube map); pitch: bytes from one row of level 0
// to the next in a dynamic texture's pixels (0: the row size). Answers 1, or 0 with a reason in
// *why when the renderer refuses such data: a format without a size, a side of 0 or above
// kTextureMaxSide, a cube that is not a strip of six square faces, a pitch shorter than a row, or
// more levels than the chain down to 1 x 1 holds.
int TextureDataLayout_Compute(int32_t formatCode, int32_t width, int32_t height, int32_t levelCount,
                              int32_t flags, int32_t pitch, TextureDataLayout* out, const char** why);

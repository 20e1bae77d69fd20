#pragma once

#include <cstdint>

struct BitmapHeader;

// A clipped 1:1 blit of a bitmap region, described by a small caller-owned descriptor.
struct BlitDesc {
    BitmapHeader* bitmap;
    int32_t unused;
    int32_t srcX, srcY; // texels
    int32_t srcW, srcH; // texels; -1: the whole bitmap
    int32_t dstX, dstY; // pixels
};

// Zeroes bitmap and source position, sets the source size to -1 and the destination to (0, 0).
// 0 for a null descriptor, else 1.
int Blit2D_InitDesc(BlitDesc* desc);
// 0 for a null descriptor, no bitmap, no current 2D target or a source region wholly outside
// the bitmap; 1 when the clip rectangle leaves nothing or the 2D target is not the screen;
// otherwise whether the region was drawn.
int Blit2D_Draw(BlitDesc* desc);

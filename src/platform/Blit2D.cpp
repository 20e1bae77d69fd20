/*
 * Trims the requested region first to the bitmap and then to gClipRect, working on local copies so
 * the caller's descriptor stays unchanged and reusable.
 */
#include "platform/Blit2D.h"

#include "engine/SafeArea.h"
#include "platform/BitmapHeader.h"
#include "platform/FrameTiming.h"

#include <algorithm>

int Blit2D_InitDesc(BlitDesc* desc) {
    if (!desc) return 0;
    desc->bitmap = nullptr;
    desc->unused = 0;
    desc->srcX = 0;
    desc->srcY = 0;
    desc->srcW = -1;
    desc->srcH = -1;
    desc->dstX = 0;
    desc->dstY = 0;
    return 1;
}

int Blit2D_Draw(BlitDesc* desc) {
    if (!desc || !desc->bitmap || !gScreenSizePtr) return 0;
    BitmapHeader* b = desc->bitmap;
    // 64-bit values keep sums such as srcX + srcW from overflowing at extreme 32-bit inputs.
    const int64_t bw = b->width, bh = b->height;
    int64_t w = desc->srcW < 0 ? bw : desc->srcW;
    int64_t h = desc->srcH < 0 ? bh : desc->srcH;
    int64_t sx = desc->srcX, sy = desc->srcY;
    // A region that only touches an edge passes here, ends with zero size and returns 1.
    if (sx + w < 0 || sx > bw || sy + h < 0 || sy > bh) return 0;
    if (sx < 0) {
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        h += sy;
        sy = 0;
    }
    // With width 256, srcX 100 and srcW -1, w drops from 256 to 156.
    w = std::min(w, bw - sx);
    h = std::min(h, bh - sy);

    int64_t dx = desc->dstX, dy = desc->dstY;
    // The source start moves with the destination to keep texels aligned: dstX 10, left 30 and w
    // 100 give sx + 20, w 80.
    if (dx < gClipRect.left) {
        const int64_t d = gClipRect.left - dx;
        sx += d;
        w -= d;
        dx = gClipRect.left;
    }
    if (dy < gClipRect.top) {
        const int64_t d = gClipRect.top - dy;
        sy += d;
        h -= d;
        dy = gClipRect.top;
    }
    // Right and bottom are exclusive; a start beyond them makes the size negative.
    w = std::min(w, int64_t(gClipRect.right) - dx);
    h = std::min(h, int64_t(gClipRect.bottom) - dy);
    if (w < 1 || h < 1) return 1;
    // Only the screen is drawn to; another 2D target takes nothing.
    if (gScreenSizePtr != gScreenSize) return 1;
    return DrawBitmapRegion(b, static_cast<int>(sx), static_cast<int>(sy), static_cast<int>(dx),
                            static_cast<int>(dy), static_cast<int>(w), static_cast<int>(h))
               ? 1
               : 0;
}

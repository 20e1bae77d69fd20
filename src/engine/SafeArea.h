#pragma once

#include <cstdint>

// The safe area (95 % of the screen, where menus and the heads-up display place their content)
// and the current 2D clip rectangle that clipped bitmap drawing respects. Both are in layout
// pixels: the pixels of the target being drawn, shifted by the layout offset.

struct BitmapHeader;

struct SafeAreaScale {
    float x, y;
};

struct SafeAreaRect {
    int32_t left, top, right, bottom;
    int32_t centreX, centreY;
    int32_t width, height;
};

struct ClipRect {
    int32_t left, top, right, bottom; // right and bottom exclusive
    const uint16_t* screenSize;       // the screen-size record it was last reset from, or null
};

extern SafeAreaScale gSafeAreaScale;
extern SafeAreaRect gSafeArea;
extern ClipRect gClipRect;

// What the layout needs of the platform's renderer. Until they are installed there is no
// screen-size record, the layout offset is (0, 0) and bitmap regions cannot be drawn (0).
struct LayoutHooks {
    // The screen-size record (width, height of the current output), or null while none exists.
    const uint16_t* (*screenSize)();
    // The layout offset; a null pointer skips that coordinate.
    void (*layoutOffset)(float* x, float* y);
    // Copies a w x h region 1:1; 1 when drawn, 0 when not.
    int (*drawBitmapRegion)(BitmapHeader* bitmap, int srcX, int srcY, int dstX, int dstY, int w, int h);
};
// Installs hooks; null members keep their defaults. A null table restores every default.
void Layout_SetHooks(const LayoutHooks* hooks);

// Computes the safe area from the screen size, then resets the clip rectangle and sets it to the
// screen. Returns 1.
int Layout_ComputeSafeArea();
// Clip rectangle (0, 0) to the screen size, or to 4096 x 4096 without a screen-size record.
int ResetClipRect();
// Clip rectangle to exactly the visible screen in layout coordinates.
int SetClipRectToScreenInLayout();
// Draws the part of a bitmap region that lies inside the clip rectangle. 1 when nothing was
// visible or the draw succeeded, 0 when the draw failed.
int DrawBitmapRegionClipped(BitmapHeader* bitmap, int srcX, int srcY, int dstX, int dstY, int width,
                            int height);

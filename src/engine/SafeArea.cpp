/*
 * Works out the centred safe area and the clip rectangle in layout coordinates, and trims bitmap
 * draws to that rectangle. Screen size, layout offset and drawing come through replaceable hooks,
 * whose defaults report no screen, a zero offset and nothing drawn. Both rectangles are shared
 * globals that do not follow the hooks by themselves, so Layout_ComputeSafeArea must run again
 * after a change.
 */
#include "engine/SafeArea.h"

SafeAreaScale gSafeAreaScale = {0.95f, 0.95f};
SafeAreaRect gSafeArea = {};
ClipRect gClipRect = {0, 0, 4096, 4096, nullptr};

namespace {

const uint16_t* NoScreenSize() {
    return nullptr;
}
void ZeroLayoutOffset(float* x, float* y) {
    if (x) *x = 0.0f;
    if (y) *y = 0.0f;
}
int NoDrawBitmapRegion(BitmapHeader*, int, int, int, int, int, int) {
    return 0;
}

LayoutHooks gLayoutHooks = {NoScreenSize, ZeroLayoutOffset, NoDrawBitmapRegion};

void LayoutOffset(int* ox, int* oy) {
    float fx = 0.0f, fy = 0.0f;
    gLayoutHooks.layoutOffset(&fx, &fy);
    *ox = static_cast<int>(fx);
    *oy = static_cast<int>(fy);
}

} // namespace

void Layout_SetHooks(const LayoutHooks* hooks) {
    // Null restores all the defaults, while a null member in a given table keeps the hook already
    // set.
    if (!hooks) {
        gLayoutHooks = {NoScreenSize, ZeroLayoutOffset, NoDrawBitmapRegion};
        return;
    }
    if (hooks->screenSize) gLayoutHooks.screenSize = hooks->screenSize;
    if (hooks->layoutOffset) gLayoutHooks.layoutOffset = hooks->layoutOffset;
    if (hooks->drawBitmapRegion) gLayoutHooks.drawBitmapRegion = hooks->drawBitmapRegion;
}

int Layout_ComputeSafeArea() {
    const uint16_t* screen = gLayoutHooks.screenSize();
    int w = screen ? screen[0] : 0;
    int h = screen ? screen[1] : 0;
    int ox, oy;
    LayoutOffset(&ox, &oy);
    gSafeAreaScale.x = 0.95f;
    gSafeAreaScale.y = 0.95f;
    // A 1280 by 720 screen gives 1216 by 684. With no offset, left is 32, top 18, right 1248 and
    // bottom 702; a horizontal offset of 10 moves left to 22.
    int width = static_cast<int>(static_cast<float>(w) * gSafeAreaScale.x);
    int height = static_cast<int>(static_cast<float>(h) * gSafeAreaScale.y);
    gSafeArea.width = width;
    gSafeArea.height = height;
    gSafeArea.left = ((w - width) >> 1) - ox;
    gSafeArea.top = ((h - height) >> 1) - oy;
    gSafeArea.right = gSafeArea.left + width;
    gSafeArea.bottom = gSafeArea.top + height;
    gSafeArea.centreX = (width + 2 * gSafeArea.left) >> 1;
    gSafeArea.centreY = (height + 2 * gSafeArea.top) >> 1;
    // The reset must come first: without a screen size the next call leaves right and bottom
    // alone, and they need the 4096 set here.
    ResetClipRect();
    SetClipRectToScreenInLayout();
    return 1;
}

int ResetClipRect() {
    const uint16_t* screen = gLayoutHooks.screenSize();
    gClipRect.screenSize = screen;
    gClipRect.left = 0;
    gClipRect.top = 0;
    gClipRect.right = screen ? screen[0] : 4096;
    gClipRect.bottom = screen ? screen[1] : 4096;
    return 1;
}

int SetClipRectToScreenInLayout() {
    int ox, oy;
    LayoutOffset(&ox, &oy);
    const uint16_t* screen = gLayoutHooks.screenSize();
    gClipRect.left = -ox;
    gClipRect.top = -oy;
    if (screen) {
        gClipRect.right = screen[0] - ox;
        gClipRect.bottom = screen[1] - oy;
    }
    return 1;
}

int DrawBitmapRegionClipped(BitmapHeader* bitmap, int srcX, int srcY, int x, int y, int width, int height) {
    const ClipRect& c = gClipRect;
    if (x >= c.right || y >= c.bottom || x + width <= c.left || y + height <= c.top) return 1;
    // Source and target move together: x -20 and width 100 against left 0 become x 0, width 80 and
    // srcX 20 higher.
    if (x < c.left) {
        int cut = c.left - x;
        width -= cut;
        srcX += cut;
        x = c.left;
    }
    if (x + width > c.right) width = c.right - x;
    if (y < c.top) {
        int cut = c.top - y;
        height -= cut;
        srcY += cut;
        y = c.top;
    }
    if (y + height > c.bottom) height = c.bottom - y;
    return gLayoutHooks.drawBitmapRegion(bitmap, srcX, srcY, x, y, width, height) ? 1 : 0;
}

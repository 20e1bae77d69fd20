#pragma once

#include "engine/ResourceArchive.h"

#include <cstdint>

struct BitmapHeader;

// Pictures of the heads-up display's display controls: their packages and the bitmaps in them.
// Every CPU-side picture holds 4-byte texels in one byte order, red first (red, green, blue,
// alpha), which is the order of the renderer's 8-bit RGBA textures; as a 32-bit word a texel is
// 0xAABBGGRR.

// The resource exists and is a package.
bool HudPictures_IsPackage(RSID rsid);
// The data of a bitmap resource (loaded when needed); null when it is no bitmap or cannot load.
BitmapHeader* HudPictures_Bitmap(RSID rsid);
// Loads a package unless it is loaded, under the group named by the format with the RSID; sets
// *loadedHere when this call loaded it. 0 when the load failed.
int HudPictures_LoadPackage(RSID package, const char* groupFormat, int32_t* loadedHere);
// The picture holds 4-byte texels and a block of w x h texels at (x, y) lies inside it.
bool HudPictures_Fits(const BitmapHeader* picture, int x, int y, int w, int h);
// The texel (x, y) of a picture that holds it.
inline uint8_t* HudPictures_Texel(uint8_t* pixels, int pitch, int x, int y) {
    return pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch) + 4 * static_cast<size_t>(x);
}

// Draws the region (sx, sy, sw, sh) of a bitmap resource into the screen rectangle (x, y, w, h)
// at an alpha (255 opaque); 0 when the bitmap cannot be had.
int HudPictures_Draw(RSID rsid, float sx, float sy, float sw, float sh, float x, float y, float w, float h,
                     int alpha = 255);
// The whole bitmap at (x, y) in the size (w, h); 0 when it cannot be had.
int HudPictures_DrawWhole(RSID rsid, float x, float y, float w, float h);
// The whole bitmap at its own size, centred on the screen.
int HudPictures_DrawCentred(RSID rsid);
// The heads-up display's pictures are made for a 1920 x 1080 screen (1080 x 1920 standing): the
// factor that keeps their share of a screen of the current size.
float HudPictures_ScreenScale();

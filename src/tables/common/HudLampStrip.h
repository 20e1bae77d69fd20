#pragma once

// A strip of backbox lamps that a table draws on its heads-up display under a display control:
// the strip's picture (the top rows of one bitmap) and, for each lamp that is lit, the lamp's own
// picture (a rectangle of the same bitmap, below the strip) over it. The strip is scaled with the
// screen: the larger side over 1920 and the smaller over 1080, times 0.8 in landscape layout and
// 0.7 in portrait; in portrait it is centred under the control, in landscape it starts at the
// control's left edge.

#include "engine/ResourceArchive.h"
#include "platform/FrameTiming.h"

#include <cstdint>
#include <vector>

struct HudStripLamp {
    int32_t lamp;         // the machine's lamp (0 to 191)
    float x, y, w, h;     // its picture in the bitmap
};

struct HudLampStrip {
    RSID bitmap;
    float width, height;  // the strip: source (0, 0, width, height)
    // A lamp's picture is drawn (y - lampShift) below the strip's top, in source texels.
    float lampShift;
    const HudStripLamp* lamps;
    int32_t lampCount;
};

// The quads of the strip (its bitmap left null) under a control whose left edge is x, whose
// bottom is y and whose width is w, on a screen of that size: the strip, then each lit lamp.
std::vector<BitmapQuad> HudLampStrip_Quads(const HudLampStrip& strip, float x, float y, float w, float screenW,
                                           float screenH);
// Draws the strip under the named control of the current heads-up display while the display
// controls show or the table is enabled; nothing without the control or the bitmap. 1.
int HudLampStrip_Draw(const HudLampStrip& strip, const char* controlName, int tableEnabled);

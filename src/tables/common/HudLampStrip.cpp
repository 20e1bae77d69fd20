/*
 * Lays out a lamp strip as textured quads from the current lamp states, then gives each quad the
 * loaded bitmap and draws it. Layout is kept apart from drawing, so it needs no control or bitmap.
 */
#include "tables/common/HudLampStrip.h"

#include "gui/GUIControlBase.h"
#include "platform/RendererApi.h"
#include "table/CPBTable.h"
#include "table/TableHudLink.h"
#include "table/TableLinks.h"

#include <algorithm>

std::vector<BitmapQuad> HudLampStrip_Quads(const HudLampStrip& strip, float x, float y, float w, float screenW,
                                           float screenH) {
    const bool landscape = screenW >= screenH;
    const float shrink = landscape ? 0.8f : 0.7f;
    // Larger and smaller side, not width and height, so a turned screen keeps its scale apart from
    // the shrink: 1920 x 1080 gives 0.8 for both factors, 1080 x 1920 gives 0.7.
    const float sx = std::max(screenW, screenH) / 1920.0f * shrink;
    const float sy = std::min(screenW, screenH) / 1080.0f * shrink;
    const float left = landscape ? x : x + (w - strip.width * sx) / 2.0f;
    std::vector<BitmapQuad> quads;
    // The strip goes in first because the quads are drawn in order and the lit lamps must cover
    // it.
    quads.push_back({nullptr, 0, 0, strip.width, strip.height, left, y, strip.width * sx, strip.height * sy, 0});
    for (int i = 0; strip.lamps && i < strip.lampCount; ++i) {
        const HudStripLamp& lamp = strip.lamps[i];
        if (!CPBTable::IsLampOn(lamp.lamp)) continue;
        // Only y is shifted: with a lampShift of 100, a picture at y 130 lands 30 texels, scaled,
        // below the strip's top.
        quads.push_back({nullptr, lamp.x, lamp.y, lamp.w, lamp.h, left + lamp.x * sx,
                         y + (lamp.y - strip.lampShift) * sy, lamp.w * sx, lamp.h * sy, 0});
    }
    return quads;
}

int HudLampStrip_Draw(const HudLampStrip& strip, const char* controlName, int tableEnabled) {
    if (!TableMenu_HudDisplayVisible() && !tableEnabled) return 1;
    GUIControlBase* hud = PBHudLink().hudContainer ? PBHudLink().hudContainer() : nullptr;
    GUIControlBase* control = hud ? hud->FindControlByName(controlName) : nullptr;
    auto* bitmap = static_cast<BitmapHeader*>(LoadResource(strip.bitmap));
    if (!control || !bitmap) return 1;
    for (BitmapQuad quad : HudLampStrip_Quads(strip, control->mLeft, control->mBottom,
                                              control->mRight - control->mLeft,
                                              float(Renderer_GetTargetWidth()), float(Renderer_GetTargetHeight()))) {
        quad.bitmap = bitmap;
        DrawBitmapQuad(&quad);
    }
    return 1;
}

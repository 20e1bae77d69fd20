/*
 * Keeps the table through which the scene reaches the renderer, 2D drawing, text and keyboard.
 * ScenePlatform_SetHooks lays a caller's non-null entries over it or puts the defaults back, and
 * ScenePlatform returns a reference to the live table. No slot becomes null, so calls through it
 * need no test.
 */
#include "scene/ScenePlatformHooks.h"

#include "host/Window.h"

namespace {

void NoMatrix(const float*) {}
// Either pointer may be null when the caller wants one dimension.
void DefaultTargetSize(uint16_t* width, uint16_t* height) {
    if (width) *width = 1920;
    if (height) *height = 1080;
}
int32_t DefaultFrameTimeMs() {
    return 16;
}
void NoBlendMode(int32_t) {}
void NoTransition(int32_t, RSID, float) {}
// Kept outside the table, so restoring the defaults does not reset the mode.
int32_t g2DMode = 0;
int32_t Default2DMode() {
    return g2DMode;
}
// A mode outside 0 to 2 is ignored and the last accepted one stays.
void DefaultSet2DMode(int32_t mode) {
    if (mode >= 0 && mode <= 2) g2DMode = mode;
}
int DefaultSetStyle(int32_t) {
    return 1;
}
void NoTextAlign(int32_t) {}
int DefaultDrawText(int, int, const char*) {
    return 1;
}
int DefaultMeasureLine(const char*) {
    return 0;
}
int DefaultLineHeight() {
    return 0;
}
void NoRect(float, float, float, float) {}
void NoByteColour(uint8_t, uint8_t, uint8_t) {}
void NoFloatColour(float, float, float) {}
int32_t DefaultOverlayStyle() {
    return 79;
}
int32_t DefaultTextStyle() {
    return 0;
}

// Filled by position, so the order must follow the struct. Neighbours of one signature, such as
// the two matrix setters, could be swapped without a compile error. The keyboard entry is a host
// function, not a stub.
const ScenePlatformHooks kDefaults = {
    NoMatrix,          NoMatrix,
    DefaultTargetSize, DefaultFrameTimeMs,
    NoBlendMode,       NoTransition,
    Default2DMode,     DefaultSet2DMode,
    DefaultSetStyle,   NoTextAlign,
    DefaultDrawText,   DefaultMeasureLine,
    DefaultLineHeight, NoRect,
    NoByteColour,      NoByteColour,
    NoFloatColour,     DefaultOverlayStyle,
    DefaultTextStyle,  Host_GetAsyncKeyState,
};

ScenePlatformHooks gHooks = kDefaults;

template <class F> void Take(F& slot, F value) {
    if (value) slot = value;
}

} // namespace

void ScenePlatform_SetHooks(const ScenePlatformHooks* hooks) {
    if (!hooks) {
        gHooks = kDefaults;
        return;
    }
    Take(gHooks.setViewMatrix, hooks->setViewMatrix);
    Take(gHooks.setProjectionMatrix, hooks->setProjectionMatrix);
    Take(gHooks.targetSize, hooks->targetSize);
    Take(gHooks.frameTimeMs, hooks->frameTimeMs);
    Take(gHooks.setBlendMode, hooks->setBlendMode);
    Take(gHooks.screenTransition, hooks->screenTransition);
    Take(gHooks.get2DScreenMode, hooks->get2DScreenMode);
    Take(gHooks.set2DScreenMode, hooks->set2DScreenMode);
    Take(gHooks.fontSetStyle, hooks->fontSetStyle);
    Take(gHooks.setTextAlign, hooks->setTextAlign);
    Take(gHooks.fontDrawText, hooks->fontDrawText);
    Take(gHooks.fontMeasureLine, hooks->fontMeasureLine);
    Take(gHooks.fontLineHeight, hooks->fontLineHeight);
    Take(gHooks.drawScreenRect, hooks->drawScreenRect);
    Take(gHooks.setFillColour, hooks->setFillColour);
    Take(gHooks.setDrawColour, hooks->setDrawColour);
    Take(gHooks.setRendererColour, hooks->setRendererColour);
    Take(gHooks.overlayTextStyle, hooks->overlayTextStyle);
    Take(gHooks.defaultTextStyle, hooks->defaultTextStyle);
    Take(gHooks.keyState, hooks->keyState);
}

const ScenePlatformHooks& ScenePlatform() {
    return gHooks;
}

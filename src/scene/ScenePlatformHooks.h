#pragma once

#include "engine/ResourceArchive.h"

#include <cstdint>

// What the cameras, the particle systems and the head tracking reach of the renderer, the 2D
// drawing, the text printer and the keyboard. The application installs the platform's
// implementations with ScenePlatform_SetHooks; until then every service has a default that draws
// nothing (answering success), a 1920 x 1080 target, a 16 ms frame and an keyboard of the host layer, so
// the scene runs headless. Tests install recording implementations.
struct ScenePlatformHooks {
    // The renderer's view and projection matrices, column-vector form (the transpose of a
    // row-vector CMatrix4).
    void (*setViewMatrix)(const float m[16]);
    void (*setProjectionMatrix)(const float m[16]);
    // The render state's target size in pixels.
    void (*targetSize)(uint16_t* width, uint16_t* height);
    // The frame time in milliseconds.
    int32_t (*frameTimeMs)();
    // Binds one of the renderer's blend states 0 to 4.
    void (*setBlendMode)(int32_t mode);
    // Draws full-screen transition effect 1 to 12 (fade white, fade black, wipes from left,
    // right, bottom and top, zoom, split, vertical and horizontal blinds, columns, melt) from a
    // bitmap resource (0: a plain rectangle) at progress 0 to 1.
    void (*screenTransition)(int32_t effect, RSID bitmap, float progress);
    // The 2D drawing mode (0, 1 or 2); mode 0 takes the render target's size as the 2D screen.
    int32_t (*get2DScreenMode)();
    void (*set2DScreenMode)(int32_t mode);
    // The text printer: style, alignment (0 left, 1 right, 2 centred), a finished text drawn at
    // (x, y), the width of a text's first line and the line height, in pixels.
    int (*fontSetStyle)(int32_t styleId);
    void (*setTextAlign)(int32_t mode);
    int (*fontDrawText)(int x, int y, const char* text);
    int (*fontMeasureLine)(const char* text);
    int (*fontLineHeight)();
    // A flat screen rectangle in the renderer's current colour.
    void (*drawScreenRect)(float x, float y, float w, float h);
    // The three colour states of the overlays: the render state's fill colour (bytes), the 2D
    // draw colour (bytes, 128 meaning 1.0) and the renderer's current colour (floats 0 to 1).
    void (*setFillColour)(uint8_t r, uint8_t g, uint8_t b);
    void (*setDrawColour)(uint8_t r, uint8_t g, uint8_t b);
    void (*setRendererColour)(float r, float g, float b);
    // The text style the application chose for the head-tracking overlay, and the default style.
    int32_t (*overlayTextStyle)();
    int32_t (*defaultTextStyle)();
    // Current state of a key by virtual-key number: non-zero while it is down.
    int16_t (*keyState)(int32_t virtualKey);
};

// Installs hooks; null members keep their defaults. A null table restores every default.
void ScenePlatform_SetHooks(const ScenePlatformHooks* hooks);
const ScenePlatformHooks& ScenePlatform();

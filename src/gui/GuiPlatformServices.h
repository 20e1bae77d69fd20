#pragma once

#include "engine/ResourceArchive.h"
#include "platform/BitmapHeader.h"
#include "platform/FrameTiming.h"

#include <cstdint>

// What the GUI uses of the platform layer: bitmaps and 2D quads, the fill colour, the screen
// size and orientation, the layout offset, the depth test, text, sounds, controller button names
// and the input hub's frame reset. The application installs the renderer's, the text
// renderer's and the sound manager's implementations with GuiPlatform_SetHooks once they exist;
// until then those services default to drawing nothing (answering success), a 1920 x 1080
// landscape screen, a (0, 0) layout offset and silence, so the GUI runs headless. Bitmaps load
// through the engine, button names and the input reset go to the input layer. Tests install
// recording implementations.

namespace GuiPlatform {

// Text alignment modes of the text renderer.
enum : int {
    kTextAlignLeft = 0,
    kTextAlignRight = 1,
    kTextAlignCentre = 2,
};

} // namespace GuiPlatform

// The text renderer's inline-code hook: called for every inline code "{n}" of a text with
// (user datum, n, pen x, pen y); it may draw at the pen and advances the pen x past the code.
using GuiInlineCodeHook = int (*)(void* user, int code, int* penX, int* penY);

struct GuiPlatformHooks {
    // The loaded bitmap of an image resource, loading it when needed; null when it cannot be
    // loaded. Default: the engine's LoadResource.
    BitmapHeader* (*loadBitmap)(RSID rsid);
    // Texture width and height (the record's first two fields), and the image's own size.
    void (*bitmapSize)(const BitmapHeader* bitmap, float* width, float* height);
    void (*bitmapImageSize)(const BitmapHeader* bitmap, float* width, float* height);
    // Draw with the current 2D colour and alpha; 1 when drawn, 0 when nothing was drawn.
    int (*drawBitmapQuad)(BitmapQuad* quad);
    int (*drawBitmapQuadRotated)(BitmapQuad* quad, float angleDegrees);
    // The 2D fill colour; its alpha is the current draw alpha.
    void (*setFillColour)(uint8_t red, uint8_t green, uint8_t blue);
    // The screen the GUI draws to, in pixels.
    void (*screenSize)(uint16_t* width, uint16_t* height);
    // 1 for a landscape screen (fixed at start-up), 0 for portrait. Default: width >= height.
    int (*screenIsLandscape)();
    void (*layoutOffset)(float* x, float* y);
    int (*depthTestEnabled)();
    void (*applyDepthTest)(int on);
    // Font_SetStyle; 1 when selected.
    int (*fontSetStyle)(int styleId);
    void (*setTextAlign)(int mode);
    // Draws a finished text at (x, y) in the current style and alignment; 1 on success.
    int (*fontDrawText)(int x, int y, const char* text);
    // The text style controls use when given none.
    int (*defaultTextStyle)();
    // The game option that shows debug texts.
    int (*debugTextOption)();
    // Plays a sound resource once; 0 on failure.
    int (*playSoundResource)(RSID rsid, int volume);
    // The sound-effect volume.
    int (*effectVolume)();
    // ORs the bit of a controller button name into the mask (the name may be upper-cased in
    // place). Default: the input layer's parser.
    void (*padButtonParseName)(char* name, uint16_t* mask);
    // Clears the input hub's event and pending records (a flushing GUI pass). Default: the hub's.
    void (*clearInputFrameState)();

    // Text measuring and drawing in the current style. Line height in whole pixels; the width of
    // a text up to its end or first line feed (inline codes measured through the hook when one is
    // given, else as plain characters); draws a text from the pen (x, y) with an alignment mode,
    // a line feed starting a new line one line height lower. Defaults: 0, 0 and nothing drawn.
    int (*fontLineHeight)();
    // The fill colour of the current text style. Default: white.
    void (*textFillColour)(uint8_t rgb[3]);
    // Texts drawn from now on have a dark halo around their glyphs (on) or none (off). Default:
    // nothing.
    void (*textHalo)(int on);
    int (*fontMeasureLine)(const char* text, void* user, GuiInlineCodeHook hook);
    int (*fontDrawString)(int x, int y, const char* text, int align, void* user, GuiInlineCodeHook hook);
    // The id of the current text style. Default: the last id given to Font_SetStyle.
    int (*currentTextStyle)();
    // The text origin that callers add to their pen position. Default: (0, 0).
    void (*textOrigin)(int* x, int* y);
    // The duration of the last pass of the run loop in whole milliseconds. Default: the frame
    // timing's value.
    int (*frameTimeMs)();
    // The current 2D draw alpha (0 to 255). Default: nothing.
    void (*setDrawAlpha)(uint8_t alpha);
    // A flat rectangle in the current fill colour and alpha; 1. Default: nothing drawn.
    int (*drawScreenRect)(float x, float y, float width, float height);
    // Draws the head-to-head match time when a head-to-head match is exchanging its scores in a
    // selected game mode. Default: nothing.
    void (*drawMatchTime)();

    // The last frame's duration x 0.03 (0.5 before the first measured frame). Default: the frame
    // timing's value.
    float (*frameTimeFactor)();
    // The current 2D draw alpha (0 to 255). Default: the last alpha given to SetDrawAlpha (255
    // until one is given).
    int (*drawAlpha)();
    // The width in pixels of what is drawn to, as the frame start records it. Default: the screen
    // width.
    int (*renderTargetWidth)();
    // The right and bottom edges of the frame's centred viewport. Default: the screen size.
    void (*viewportEdges)(int* right, int* bottom);
    // Selects the text style id at scale times its size (a style of that size, made once and kept):
    // what is measured and drawn from then on is the text at that size. 1 when selected; 0 when the
    // renderer has no such style, the style id being current at its own size then. Default: 0.
    int (*fontSetScaledStyle)(int styleId, float scale);
};

// Installs hooks; null members keep their defaults. A null table restores every default.
void GuiPlatform_SetHooks(const GuiPlatformHooks* hooks);

namespace GuiPlatform {

BitmapHeader* LoadBitmap(RSID rsid);
void BitmapSize(const BitmapHeader* bitmap, float* width, float* height);
void BitmapImageSize(const BitmapHeader* bitmap, float* width, float* height);
int DrawBitmapQuad(BitmapQuad* quad);
int DrawBitmapQuadRotated(BitmapQuad* quad, float angleDegrees);
void SetFillColour(uint8_t red, uint8_t green, uint8_t blue);
void ScreenSize(uint16_t* width, uint16_t* height);
int ScreenIsLandscape();
void GetLayoutOffset(float* x, float* y);
int DepthTestEnabled();
void ApplyDepthState(int on);
int Font_SetStyle(int styleId);
// The style id at scale times its size (see the hook); 0 when only its own size was selected.
int Font_SetScaledStyle(int styleId, float scale);
void SetTextAlign(int mode);
// Formats with the engine's formatter into 640 bytes and draws the text.
int Font_Printf(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));
int DefaultTextStyle();
int DebugTextOption();
int PlaySoundResource(RSID rsid, int volume);
int EffectVolume();
// The controller button name parser of the input layer (or its replacement).
void ParseButtonName(char* name, uint16_t* mask);
void ClearInputFrameState();

int Font_GetLineHeight();
void TextFillColour(uint8_t rgb[3]);
void SetTextHalo(int on);
int Font_MeasureLine(const char* text, void* user, GuiInlineCodeHook hook);
int Font_DrawString(int x, int y, const char* text, int align, void* user, GuiInlineCodeHook hook);
int CurrentTextStyle();
void GetTextOrigin(int* x, int* y);
int FrameTimeMs();
void SetDrawAlpha(uint8_t alpha);
int DrawScreenRect(float x, float y, float width, float height);
void DrawMatchTime();

float FrameTimeFactor();
int DrawAlpha();
int RenderTargetWidth();
void GetViewportEdges(int* right, int* bottom);

} // namespace GuiPlatform

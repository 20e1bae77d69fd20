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

} // namespace GuiPlatform

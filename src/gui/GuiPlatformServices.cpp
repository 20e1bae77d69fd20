/*
 * Sends the GuiPlatform calls through one table of function pointers, gHooks, which starts as a
 * copy of kDefaults so that calls work before anything is installed. GuiPlatform_SetHooks
 * overwrites the slots for which it is given a function. Some wrappers do more than forward: they
 * record the last text style and draw alpha for the defaults that report them, or handle null
 * arguments. Defaults that need the screen size ask through GuiPlatform::ScreenSize, so they
 * follow an installed screenSize hook. The table and the recorded values are plain globals without
 * locking.
 */
#include "gui/GuiPlatformServices.h"

#include "engine/Log.h"
#include "engine/Str.h"
#include "platform/CInputInterface.h"
#include "platform/KeyboardMouse.h"

#include <cstdarg>
#include <cstring>

namespace {

BitmapHeader* DefaultLoadBitmap(RSID rsid) {
    void* data = LoadResource(rsid);
    ResourceRecord* record = nullptr;
    if (!data || !LookupResource(rsid, &record) || !record) return nullptr;
    // The larger of the two sizes decides, so a record with 20 stored and 4096 unpacked bytes is
    // judged by 4096.
    const uint32_t size =
        record->storedSize > record->unpackedSize ? record->storedSize : record->unpackedSize;
    if (size < kBitmapHeaderSize) {
        DebugLog("Bitmap %d: %d bytes are too short for a bitmap", rsid, int(size));
        return nullptr;
    }
    return static_cast<BitmapHeader*>(data);
}

void DefaultBitmapSize(const BitmapHeader* bitmap, float* width, float* height) {
    *width = bitmap ? bitmap->width : 0.0f;
    *height = bitmap ? bitmap->height : 0.0f;
}

void DefaultBitmapImageSize(const BitmapHeader* bitmap, float* width, float* height) {
    *width = bitmap ? bitmap->imageWidth : 0.0f;
    *height = bitmap ? bitmap->imageHeight : 0.0f;
}

int DefaultDrawBitmapQuad(BitmapQuad*) {
    return 1;
}
int DefaultDrawBitmapQuadRotated(BitmapQuad*, float) {
    return 1;
}
void DefaultSetFillColour(uint8_t, uint8_t, uint8_t) {}
void DefaultScreenSize(uint16_t* width, uint16_t* height) {
    *width = 1920;
    *height = 1080;
}
// Asks through the public call instead of using the default constants, so replacing only
// screenSize changes the orientation as well. A square screen counts as landscape.
int DefaultScreenIsLandscape() {
    uint16_t w = 0, h = 0;
    GuiPlatform::ScreenSize(&w, &h);
    return w >= h;
}
void DefaultLayoutOffset(float* x, float* y) {
    *x = 0.0f;
    *y = 0.0f;
}
// Shared by the next two defaults: what ApplyDepthState stores, DepthTestEnabled returns.
// Replacing only one of the two hooks breaks that link.
int gDefaultDepthTest = 1;
int DefaultDepthTestEnabled() {
    return gDefaultDepthTest;
}
void DefaultApplyDepthTest(int on) {
    gDefaultDepthTest = on;
}
int DefaultFontSetStyle(int) {
    return 1;
}
void DefaultSetTextAlign(int) {}
int DefaultFontDrawText(int, int, const char*) {
    return 1;
}
int DefaultTextStyleId() {
    return 76;
}
int DefaultDebugTextOption() {
    return 0;
}
int DefaultPlaySoundResource(RSID, int) {
    return 1;
}
int DefaultEffectVolume() {
    return 255;
}
void DefaultPadButtonParseName(char* name, uint16_t* mask) {
    PadButton_ParseName(name, mask);
}
void DefaultClearInputFrameState() {
    CInputInterface::GetInstance()->ClearFrameState();
}
void DefaultTextFillColour(uint8_t rgb[3]) {
    rgb[0] = rgb[1] = rgb[2] = 255;
}
void DefaultTextHalo(int) {}
int DefaultFontLineHeight() {
    return 0;
}
int DefaultFontMeasureLine(const char*, void*, GuiInlineCodeHook) {
    return 0;
}
int DefaultFontDrawString(int, int, const char*, int, void*, GuiInlineCodeHook) {
    return 1;
}
int gLastTextStyle = 0; // the last id given to GuiPlatform::Font_SetStyle
int DefaultCurrentTextStyle() {
    return gLastTextStyle;
}
void DefaultTextOrigin(int* x, int* y) {
    *x = 0;
    *y = 0;
}
int DefaultFrameTimeMs() {
    return gFrameTimeMs;
}
void DefaultSetDrawAlpha(uint8_t) {}
int DefaultDrawScreenRect(float, float, float, float) {
    return 1;
}
void DefaultDrawMatchTime() {}
float DefaultFrameTimeFactor() {
    return gFrameScale;
}
int gLastDrawAlpha = 255; // the last alpha given to GuiPlatform::SetDrawAlpha
int DefaultDrawAlpha() {
    return gLastDrawAlpha;
}
int DefaultRenderTargetWidth() {
    uint16_t w = 0, h = 0;
    GuiPlatform::ScreenSize(&w, &h);
    return w;
}
// The edges equal the screen's width and height, which places the viewport's origin at (0, 0): a
// 1920 x 1080 screen gives right 1920 and bottom 1080.
void DefaultViewportEdges(int* right, int* bottom) {
    uint16_t w = 0, h = 0;
    GuiPlatform::ScreenSize(&w, &h);
    *right = w;
    *bottom = h;
}

// Answers 0 because only the plain size is available; Font_SetScaledStyle has already selected
// that one.
int DefaultFontSetScaledStyle(int, float) {
    return 0;
}

// The entries are positional and must follow the member order of GuiPlatformHooks. Neighbours with
// the same signature, such as the two bitmap size functions, could be swapped without a type
// error.
const GuiPlatformHooks kDefaults = {
    DefaultLoadBitmap,
    DefaultBitmapSize,
    DefaultBitmapImageSize,
    DefaultDrawBitmapQuad,
    DefaultDrawBitmapQuadRotated,
    DefaultSetFillColour,
    DefaultScreenSize,
    DefaultScreenIsLandscape,
    DefaultLayoutOffset,
    DefaultDepthTestEnabled,
    DefaultApplyDepthTest,
    DefaultFontSetStyle,
    DefaultSetTextAlign,
    DefaultFontDrawText,
    DefaultTextStyleId,
    DefaultDebugTextOption,
    DefaultPlaySoundResource,
    DefaultEffectVolume,
    DefaultPadButtonParseName,
    DefaultClearInputFrameState,
    DefaultFontLineHeight,
    DefaultTextFillColour,
    DefaultTextHalo,
    DefaultFontMeasureLine,
    DefaultFontDrawString,
    DefaultCurrentTextStyle,
    DefaultTextOrigin,
    DefaultFrameTimeMs,
    DefaultSetDrawAlpha,
    DefaultDrawScreenRect,
    DefaultDrawMatchTime,
    DefaultFrameTimeFactor,
    DefaultDrawAlpha,
    DefaultRenderTargetWidth,
    DefaultViewportEdges,
    DefaultFontSetScaledStyle,
};

// A writable copy, so that kDefaults stays intact for a later restore.
GuiPlatformHooks gHooks = kDefaults;

// A null value keeps the function now in the slot, whether default or installed. Successive calls
// therefore add up: one can install drawing and a later one sound.
template <class F> void Take(F& slot, F value) {
    if (value) slot = value;
}

} // namespace

void GuiPlatform_SetHooks(const GuiPlatformHooks* hooks) {
    if (!hooks) {
        // Only the functions go back; gLastTextStyle, gLastDrawAlpha and gDefaultDepthTest keep
        // their values.
        gHooks = kDefaults;
        return;
    }
    // Each member is copied by its own line, so a member added to the struct needs one here too,
    // or a function installed for it would be ignored.
    Take(gHooks.loadBitmap, hooks->loadBitmap);
    Take(gHooks.bitmapSize, hooks->bitmapSize);
    Take(gHooks.bitmapImageSize, hooks->bitmapImageSize);
    Take(gHooks.drawBitmapQuad, hooks->drawBitmapQuad);
    Take(gHooks.drawBitmapQuadRotated, hooks->drawBitmapQuadRotated);
    Take(gHooks.setFillColour, hooks->setFillColour);
    Take(gHooks.screenSize, hooks->screenSize);
    Take(gHooks.screenIsLandscape, hooks->screenIsLandscape);
    Take(gHooks.layoutOffset, hooks->layoutOffset);
    Take(gHooks.depthTestEnabled, hooks->depthTestEnabled);
    Take(gHooks.applyDepthTest, hooks->applyDepthTest);
    Take(gHooks.fontSetStyle, hooks->fontSetStyle);
    Take(gHooks.setTextAlign, hooks->setTextAlign);
    Take(gHooks.fontDrawText, hooks->fontDrawText);
    Take(gHooks.defaultTextStyle, hooks->defaultTextStyle);
    Take(gHooks.debugTextOption, hooks->debugTextOption);
    Take(gHooks.playSoundResource, hooks->playSoundResource);
    Take(gHooks.effectVolume, hooks->effectVolume);
    Take(gHooks.padButtonParseName, hooks->padButtonParseName);
    Take(gHooks.clearInputFrameState, hooks->clearInputFrameState);
    Take(gHooks.fontLineHeight, hooks->fontLineHeight);
    Take(gHooks.textFillColour, hooks->textFillColour);
    Take(gHooks.textHalo, hooks->textHalo);
    Take(gHooks.fontMeasureLine, hooks->fontMeasureLine);
    Take(gHooks.fontDrawString, hooks->fontDrawString);
    Take(gHooks.currentTextStyle, hooks->currentTextStyle);
    Take(gHooks.textOrigin, hooks->textOrigin);
    Take(gHooks.frameTimeMs, hooks->frameTimeMs);
    Take(gHooks.setDrawAlpha, hooks->setDrawAlpha);
    Take(gHooks.drawScreenRect, hooks->drawScreenRect);
    Take(gHooks.drawMatchTime, hooks->drawMatchTime);
    Take(gHooks.frameTimeFactor, hooks->frameTimeFactor);
    Take(gHooks.drawAlpha, hooks->drawAlpha);
    Take(gHooks.renderTargetWidth, hooks->renderTargetWidth);
    Take(gHooks.viewportEdges, hooks->viewportEdges);
    Take(gHooks.fontSetScaledStyle, hooks->fontSetScaledStyle);
}

namespace GuiPlatform {

BitmapHeader* LoadBitmap(RSID rsid) {
    return gHooks.loadBitmap(rsid);
}

void BitmapSize(const BitmapHeader* bitmap, float* width, float* height) {
    gHooks.bitmapSize(bitmap, width, height);
}

void BitmapImageSize(const BitmapHeader* bitmap, float* width, float* height) {
    gHooks.bitmapImageSize(bitmap, width, height);
}

int DrawBitmapQuad(BitmapQuad* quad) {
    return gHooks.drawBitmapQuad(quad);
}

int DrawBitmapQuadRotated(BitmapQuad* quad, float angleDegrees) {
    return gHooks.drawBitmapQuadRotated(quad, angleDegrees);
}

void SetFillColour(uint8_t red, uint8_t green, uint8_t blue) {
    gHooks.setFillColour(red, green, blue);
}

// The pointers go to the hook as they are and the default writes through both, so neither may be
// null.
void ScreenSize(uint16_t* width, uint16_t* height) {
    gHooks.screenSize(width, height);
}

int ScreenIsLandscape() {
    return gHooks.screenIsLandscape();
}

void GetLayoutOffset(float* x, float* y) {
    gHooks.layoutOffset(x, y);
}

int DepthTestEnabled() {
    return gHooks.depthTestEnabled();
}

void ApplyDepthState(int on) {
    gHooks.applyDepthTest(on);
}

int Font_SetStyle(int styleId) {
    // Recorded before the hook runs, so the default CurrentTextStyle reports this id even when the
    // hook answers 0.
    gLastTextStyle = styleId;
    return gHooks.fontSetStyle(styleId);
}

int Font_SetScaledStyle(int styleId, float scale) {
    // The plain style is selected first: it records the id and is what remains current when the
    // scaled hook answers 0. In the reverse order it would replace the scaled style.
    Font_SetStyle(styleId);
    return gHooks.fontSetScaledStyle(styleId, scale);
}

void SetTextAlign(int mode) {
    gHooks.setTextAlign(mode);
}

int Font_Printf(int x, int y, const char* format, ...) {
    char text[640];
    va_list args;
    va_start(args, format);
    StrPrintfV(text, sizeof text, format, args);
    va_end(args);
    // The hook gets finished text in a buffer that ends with this call, so an implementation that
    // needs the text later must copy it.
    return gHooks.fontDrawText(x, y, text);
}

int DefaultTextStyle() {
    return gHooks.defaultTextStyle();
}

int DebugTextOption() {
    return gHooks.debugTextOption();
}

int PlaySoundResource(RSID rsid, int volume) {
    return gHooks.playSoundResource(rsid, volume);
}

int EffectVolume() {
    return gHooks.effectVolume();
}

void ParseButtonName(char* name, uint16_t* mask) {
    // With either pointer null nothing is parsed and a given mask keeps its bits.
    if (name && mask) gHooks.padButtonParseName(name, mask);
}

void ClearInputFrameState() {
    gHooks.clearInputFrameState();
}

int Font_GetLineHeight() {
    return gHooks.fontLineHeight();
}

void TextFillColour(uint8_t rgb[3]) {
    gHooks.textFillColour(rgb);
}

void SetTextHalo(int on) {
    gHooks.textHalo(on);
}

int Font_MeasureLine(const char* text, void* user, GuiInlineCodeHook hook) {
    // Null text has width 0 and does not reach the hook, so implementations get a real string from
    // here.
    if (!text) return 0;
    return gHooks.fontMeasureLine(text, user, hook);
}

int Font_DrawString(int x, int y, const char* text, int align, void* user, GuiInlineCodeHook hook) {
    if (!text) return 0;
    return gHooks.fontDrawString(x, y, text, align, user, hook);
}

int CurrentTextStyle() {
    return gHooks.currentTextStyle();
}

void GetTextOrigin(int* x, int* y) {
    // The hook writes to locals, so it gets two valid pointers even when the caller wants just one
    // coordinate, and a hook that writes nothing yields (0, 0).
    int ox = 0, oy = 0;
    gHooks.textOrigin(&ox, &oy);
    if (x) *x = ox;
    if (y) *y = oy;
}

int FrameTimeMs() {
    return gHooks.frameTimeMs();
}

void SetDrawAlpha(uint8_t alpha) {
    // Remembered even with a hook installed, so the default DrawAlpha stays right beside a
    // renderer that replaces only setDrawAlpha.
    gLastDrawAlpha = alpha;
    gHooks.setDrawAlpha(alpha);
}

int DrawScreenRect(float x, float y, float width, float height) {
    return gHooks.drawScreenRect(x, y, width, height);
}

void DrawMatchTime() {
    gHooks.drawMatchTime();
}

float FrameTimeFactor() {
    return gHooks.frameTimeFactor();
}

int DrawAlpha() {
    return gHooks.drawAlpha();
}

int RenderTargetWidth() {
    return gHooks.renderTargetWidth();
}

void GetViewportEdges(int* right, int* bottom) {
    // As in GetTextOrigin, locals let the caller pass null for an edge it does not need.
    int r = 0, b = 0;
    gHooks.viewportEdges(&r, &b);
    if (right) *right = r;
    if (bottom) *bottom = b;
}

} // namespace GuiPlatform

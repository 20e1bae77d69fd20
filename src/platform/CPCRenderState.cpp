/*
 * Translates render state calls into writes to shared state: gDraw2D for colours, alpha and
 * borders, the LumenorRenderer instance for depth and blending, and gTargetBitmap for the bitmap
 * to draw. Since that state is global, two CPCRenderState objects would affect each other; just
 * the HDR flag is set on the object itself. Float inputs pass through ByteOf before they become
 * colour or alpha bytes.
 */
#include "platform/CPCRenderState.h"

#include "engine/ResourceArchive.h"
#include "platform/BitmapHeader.h"
#include "platform/FrameTiming.h"
#include "platform/LumenorRenderer.h"
#include "platform/MeshModel.h"
#include "platform/RendererApi.h"

#include <cmath>

// Borrowed, not owned: nothing here frees it, so the bitmap has to outlive its use as target.
BitmapHeader* gTargetBitmap = nullptr;

namespace {

// The integer part of a value, held to a byte.
uint8_t ByteOf(float value) {
    // Written as a negated test so that NaN gives 0 too. Both range checks must precede the cast,
    // which is undefined for values a byte cannot hold.
    if (!(value > 0.0f)) return 0;
    if (value >= 255.0f) return 255;
    return static_cast<uint8_t>(value);
}

// The pointer to member lets the four depth calls share one compare-and-apply step.
int32_t SetDepthFlag(uint8_t LumenorRenderer::*flag, uint8_t value) {
    LumenorRenderer* r = LumenorRenderer::Instance();
    if (r->*flag != value) {
        r->*flag = value;
        r->ApplyDepthState();
    }
    return 1;
}

} // namespace

CPCRenderState::CPCRenderState() {
    mHdrEnabled = 1;
}

int32_t CPCRenderState::Init() {
    InitScreenSize();
    InitPerformanceCounter();
    return 1;
}

int32_t CPCRenderState::SetTargetBitmapByRsid(int32_t rsid) {
    if (rsid == 0) {
        gTargetBitmap = nullptr;
        return 1;
    }
    ResourceRecord* record = nullptr;
    if (!LookupResource(rsid, &record) || !record || !record->loaded || !record->data) return 0;
    // Points straight at the resource's data, so the resource has to stay loaded while it is the
    // target.
    gTargetBitmap = static_cast<BitmapHeader*>(record->data);
    return 1;
}

int32_t CPCRenderState::SetTargetBitmap(BitmapHeader* bitmap) {
    gTargetBitmap = bitmap;
    return 1;
}

int32_t CPCRenderState::HasTargetBitmap() {
    return gTargetBitmap ? 1 : 0;
}

int32_t CPCRenderState::DrawTargetBitmap() {
    if (!gTargetBitmap) return 0;
    return DrawBitmapRegion(gTargetBitmap, 0, 0, 0, 0, gTargetBitmap->width, gTargetBitmap->height);
}

// Bytes are stored blue first: (255, 128, 0) becomes 0, 128, 255, followed by the current alpha.
// GetFillColour reverses this order.
int32_t CPCRenderState::SetFillColour(uint8_t r, uint8_t g, uint8_t b) {
    gDraw2D.fillColour[0] = b;
    gDraw2D.fillColour[1] = g;
    gDraw2D.fillColour[2] = r;
    gDraw2D.fillColour[3] = gDraw2D.alpha;
    return 1;
}

int32_t CPCRenderState::GetFillColour(int32_t* r, int32_t* g, int32_t* b) {
    if (r) *r = gDraw2D.fillColour[2];
    if (g) *g = gDraw2D.fillColour[1];
    if (b) *b = gDraw2D.fillColour[0];
    return 1;
}

int32_t CPCRenderState::SetBorderSize(int32_t x, int32_t y) {
    gDraw2D.borderX = x;
    gDraw2D.borderY = y;
    return 1;
}

int32_t CPCRenderState::SetAlpha(uint8_t alpha) {
    return SetDrawAlpha(alpha);
}

int32_t CPCRenderState::SetAlphaFloat(float alpha) {
    // The fraction is dropped, not rounded: 0.5 gives 127.5 and so 127.
    return SetAlpha(ByteOf(alpha * 255.0f));
}

// Uses another scale than SetAlphaFloat, so the result cannot be handed back to it: 127 would be
// held to 255.
int32_t CPCRenderState::GetAlpha(float* alpha) {
    if (alpha) *alpha = static_cast<float>(gDraw2D.alpha);
    return 1;
}

// Alpha is kept in four places, and all are written so that bytes and float agree. The factor is
// 1/255, so 255 becomes 1.0. previousAlpha itself is left as it is, so a repeated call gives the
// same result.
int32_t CPCRenderState::RestoreAlpha() {
    const uint8_t a = gDraw2D.previousAlpha;
    gDraw2D.alpha = a;
    gDraw2D.colourBytes[3] = a;
    gDraw2D.fillColour[3] = a;
    gDraw2D.colour[3] = static_cast<float>(a) * 0.003921569f;
    return 1;
}

// Components are on the 0 to 255 scale; 0.5 would become 0.
int32_t CPCRenderState::SetColour(float r, float g, float b) {
    return SetDrawColour(ByteOf(r), ByteOf(g), ByteOf(b));
}

int32_t CPCRenderState::DrawRect(float x, float y, float w, float h) {
    return DrawScreenRect(x, y, w, h);
}

int32_t CPCRenderState::DrawRectOutline(float x, float y, float w, float h) {
    return DrawScreenRectOutline(x, y, w, h);
}

int32_t CPCRenderState::EnableDepthWrite() {
    return SetDepthFlag(&LumenorRenderer::mDepthWrite, 1);
}

int32_t CPCRenderState::DisableDepthWrite() {
    return SetDepthFlag(&LumenorRenderer::mDepthWrite, 0);
}

int32_t CPCRenderState::DisableDepthTest() {
    return SetDepthFlag(&LumenorRenderer::mDepthTest, 0);
}

int32_t CPCRenderState::EnableDepthTest() {
    return SetDepthFlag(&LumenorRenderer::mDepthTest, 1);
}

int32_t CPCRenderState::SetScissorRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Renderer_SetScissorRect(left, top, right, bottom);
    return 1;
}

int32_t CPCRenderState::SetWorldMatrix(const CMatrix4* matrix) {
    return ::SetWorldMatrix(matrix);
}

int32_t CPCRenderState::SetCullNone() {
    Renderer_SetCullNone();
    return 1;
}

int32_t CPCRenderState::SetCullBack() {
    Renderer_SetCullBack();
    return 1;
}

int32_t CPCRenderState::SetBlendMode(int32_t mode) {
    LumenorRenderer::Instance()->SetBlendMode(mode);
    return 1;
}

// The matrix is ignored and 1 is answered.
int32_t CPCRenderState::SetAuxMatrix(const CMatrix4*) {
    return 1;
}

int32_t CPCRenderState::ResetUVOffset() {
    return ::ResetUVOffset();
}

int32_t CPCRenderState::SetUVOffset(float u, float v) {
    return ::SetUVOffset(u, v);
}

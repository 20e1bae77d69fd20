/*
 * Forwards free-function calls to the single renderer instance, fetched again on each call, so
 * callers hold no renderer pointer. Some calls write renderer fields and others go to its graphics
 * context, which may be null; the functions here that use the context directly test it first. The
 * scissor and culling calls share one flag, mScissorOn, and one rasterizer state, so their order
 * matters. The reflection setters depend in the same way on the capture flag having been set
 * before them.
 */
#include "platform/RendererApi.h"

#include "platform/LumenorRenderer.h"
#include "platform/RenderQuality.h"

namespace {

LumenorRenderer* R() {
    return LumenorRenderer::Instance();
}

// The marker interface of the context it was asked of (asked again only when the renderer's
// context changed, after a lost device).
GpuAnnotation* gAnnotation = nullptr;
const GpuContext* gAnnotationContext = nullptr;

} // namespace

int32_t Renderer_GetTargetWidth() {
    LumenorRenderer* r = R();
    // The bound colour handle indexes the slots, so it is range-checked first. A layoutWidth of
    // zero means the slot has no separate layout, and its own width is the answer.
    if (r->mBoundView >= 0 && r->mBoundColour >= 0 && r->mBoundColour < r->SlotCount()) {
        const TextureSlot& slot = r->mSlots[static_cast<size_t>(r->mBoundColour)];
        return slot.layoutWidth ? slot.layoutWidth : slot.width;
    }
    return r->RenderWidth();
}

int32_t Renderer_GetTargetHeight() {
    LumenorRenderer* r = R();
    if (r->mBoundView >= 0 && r->mBoundColour >= 0 && r->mBoundColour < r->SlotCount()) {
        const TextureSlot& slot = r->mSlots[static_cast<size_t>(r->mBoundColour)];
        return slot.layoutHeight ? slot.layoutHeight : slot.height;
    }
    return r->RenderHeight();
}

void Renderer_GetBackBufferSize(int32_t* w, int32_t* h) {
    if (w) *w = R()->RenderWidth();
    if (h) *h = R()->RenderHeight();
}

HostWindow* Renderer_GetMainWindow() {
    return R()->MainWindow();
}

int32_t Renderer_WindowToScreen(int32_t* x, int32_t* y) {
    R()->WindowToRender(x, y);
    return 1;
}

void GetLayoutOffset(float* x, float* y) {
    if (x) *x = 0.0f;
    if (y) *y = 0.0f;
}

int32_t Renderer_EndFrameSecond() {
    return R()->EndFrame(0, 2);
}

int32_t Renderer_EndFrameThird() {
    return R()->EndFrame(0, 3);
}

void SetRenderTargets(int32_t colour, int32_t depth, int32_t flags) {
    LumenorRenderer* r = R();
    // The pair of -1 values selects the scene targets and drops the caller's flags. A single -1 is
    // passed through unchanged.
    if (colour == -1 && depth == -1)
        r->SetRenderTargets(r->mSceneColour, r->mSceneDepth, 0);
    else
        r->SetRenderTargets(colour, depth, flags);
}

void Renderer_ClearDepth() {
    LumenorRenderer* r = R();
    GpuContext* c = r->Context();
    if (!c) return;
    // An index outside mDepthViews, such as a negative one, selects the main depth view instead.
    GpuDepthStencilView* v =
        r->mBoundDepthView >= 0 && r->mBoundDepthView < static_cast<int32_t>(r->mDepthViews.size())
            ? r->mDepthViews[static_cast<size_t>(r->mBoundDepthView)].Get()
            : r->MainDepthView();
    // Depth is cleared to 0.0 and not to the customary 1.0, so a strict less-than depth test would
    // let nothing through afterwards. The stencil part is not asked for.
    if (v) c->ClearDepthStencilView(v, kGpuClearDepth, 0.0f, 0);
}

void Renderer_SetViewport512() {
    // The side follows the quality in use, so the light profile gets 128 x 128 despite the
    // function's name.
    const float size = static_cast<float>(gRenderQuality.envMapSize);
    R()->SetViewport(size, size);
}

void Renderer_GenerateMips(int32_t handle) {
    LumenorRenderer* r = R();
    if (!r->Context() || handle < 0 || handle >= r->SlotCount()) return;
    // mViews is indexed by the same handle as the slots, so it has to keep an entry for each slot;
    // an empty entry is skipped.
    if (GpuShaderResourceView* v = r->mViews[static_cast<size_t>(handle)].Get())
        r->Context()->GenerateMips(v);
}

int32_t Renderer_ClearCurrentTarget() {
    R()->ClearCurrentTarget();
    return 1;
}

int32_t MoveGameWindows(int32_t x1, int32_t y1, int32_t w1, int32_t h1, int32_t x2, int32_t y2, int32_t w2,
                        int32_t h2, int32_t x3, int32_t y3, int32_t w3, int32_t h3) {
    return R()->MoveWindows(x1, y1, w1, h1, x2, y2, w2, h2, x3, y3, w3, h3);
}

void Renderer_SetViewMatrix(const float m[16]) {
    R()->SetViewMatrix(m);
}

void Renderer_SetProjectionMatrix(const float m[16]) {
    R()->SetProjectionMatrix(m);
}

void Renderer_SetModelMatrix(const float m[16]) {
    R()->SetModelMatrix(m);
}

void Renderer_BindGeometry(int32_t meshId) {
    R()->BindGeometry(meshId, 0);
}

void Renderer_DrawIndexed(int32_t startIndex, int32_t indexCount) {
    if (GpuContext* c = R()->Context())
        c->DrawIndexed(static_cast<uint32_t>(indexCount), static_cast<uint32_t>(startIndex), 0);
}

void Renderer_ReleaseMesh(int32_t meshId) {
    R()->ReleaseMesh(meshId);
}

void Renderer_SetStageTexture(int32_t stage, int32_t handle, int32_t flags) {
    R()->SetStageTexture(stage, handle, flags);
}

void Renderer_SetEnvCapture(int32_t flag) {
    R()->mEnvCapture = flag;
}

void Renderer_SetEnvBoxMatrix(const float m[16]) {
    if (!m) return;
    float* out = R()->mBoxInv;
    // Stores the transpose, as the shaders' vector-times-matrix products expect: m[4] lands in
    // out[1].
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[i * 4 + j] = m[j * 4 + i];
}

void Renderer_SetEnvBoxEye(const float v[3]) {
    if (!v) return;
    float* e = R()->mBoxEye;
    e[0] = v[0];
    e[1] = v[1];
    e[2] = v[2];
    // With w at 1 the eye counts as a point, so a 4 x 4 matrix would apply its translation to it.
    e[3] = 1.0f;
}

void Renderer_SetReflectivity(float value) {
    LumenorRenderer* r = R();
    // During a capture zero is stored and the caller's value is lost, so it has to be set again
    // once the flag is cleared. Changing the flag does not alter a value already stored.
    r->mReflectivity = r->mEnvCapture ? 0.0f : value;
}

void Renderer_SetIsotropy(float value) {
    LumenorRenderer* r = R();
    r->mIsotropy = r->mEnvCapture ? 0.0f : value;
}

void Renderer_SetReflectionFactor(float value) {
    R()->mReflectionFactor = value;
}

void Renderer_SetCullBack() {
    LumenorRenderer* r = R();
    // Culling and scissoring live in one state object, so each cull mode keeps a pair. Index 1 is
    // taken while the scissor is on; taking 0 then would end the clipping.
    if (GpuContext* c = r->Context()) c->RSSetState(r->mCullBack[r->mScissorOn == 1 ? 1 : 0].Get());
}

void Renderer_SetCullNone() {
    LumenorRenderer* r = R();
    if (GpuContext* c = r->Context()) c->RSSetState(r->mCullNone[r->mScissorOn == 1 ? 1 : 0].Get());
}

void Renderer_SetScissorRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    LumenorRenderer* r = R();
    GpuContext* c = r->Context();
    if (r->mScissorOn != 1) {
        r->mScissorOn = 1;
        // Switching the scissor on also switches culling off, so Renderer_SetCullBack has to come
        // after this call. A second rectangle while it is on leaves the cull mode alone.
        if (c) c->RSSetState(r->mCullNone[1].Get());
    }
    // The layout values are kept before LayoutToPixels overwrites the four locals in place.
    r->mScissorLayout[0] = left, r->mScissorLayout[1] = top, r->mScissorLayout[2] = right;
    r->mScissorLayout[3] = bottom;
    // Given in the layout of the target, set in its pixels.
    r->LayoutToPixels(&left, &top, &right, &bottom);
    if (c) c->RSSetScissorRect({left, top, right, bottom});
}

void Renderer_ClearScissorRect() {
    LumenorRenderer* r = R();
    // Without this return, clearing a scissor that is already off would replace the current cull
    // mode with no culling.
    if (r->mScissorOn != 1) return;
    r->mScissorOn = 0;
    if (GpuContext* c = r->Context()) c->RSSetState(r->mCullNone[0].Get());
}

void Renderer_UsePbrDetailShader() {
    R()->BindPixelShader(14);
}

void Renderer_SelectPbrShader(int32_t flags) {
    R()->SelectPbrPixelShader(flags);
}

int32_t Renderer_GetEnvironmentCube() {
    return R()->mEnvCubeHandle;
}

void Renderer_UseLampShader() {
    R()->BindPixelShader(17);
}

void Renderer_SetLampColour(const int8_t rgba[4]) {
    R()->SetLampColour(rgba);
}

void Renderer_UseLampLightShader() {
    R()->BindPixelShader(18);
}

void Renderer_SetLampColours(const int8_t rgba[16]) {
    R()->SetLampColours(rgba);
}

const void* Renderer_GetDiffuseLighting(int32_t key) {
    return R()->GetDiffuseLighting(key);
}

int32_t Renderer_SetColourRGB(float r, float g, float b) {
    // Three components are written; whatever follows them in mCurrentColour stays as it was.
    float* c = R()->mCurrentColour;
    c[0] = r;
    c[1] = g;
    c[2] = b;
    return 1;
}

void Renderer_BeginGpuEvent(const wchar_t* name) {
    GpuContext* c = R()->Context();
    if (!c) return;
    if (c != gAnnotationContext) {
        gAnnotation = c->QueryAnnotation();
        gAnnotationContext = c;
    }
    if (gAnnotation) gAnnotation->BeginEvent(name);
}

void Renderer_EndGpuEvent() {
    // If the context has changed since the event began, the end is dropped, because the interface
    // held here belongs to the earlier context.
    if (gAnnotation && gAnnotationContext == R()->Context()) gAnnotation->EndEvent();
}

void Renderer_SetToneParam(float value) {
    R()->mToneParam = value;
}

float Renderer_GetToneParam() {
    return R()->mToneParam;
}

void Renderer_SetScaleSelection(int32_t a, int32_t b) {
    LumenorRenderer* r = R();
    // Each index is checked alone, so passing -1 for one changes just the other.
    if (a >= 0 && a <= 3) r->mScaleA = a;
    if (b >= 0 && b <= 3) r->mScaleB = b;
}

void Renderer_GetScaleSelection(int32_t* a, int32_t* b, float* s) {
    R()->GetScaleSelection(a, b, s);
}

/*
 * Lights the finished scene by drawing one scaled sphere per light into a separate colour target,
 * then blurs that light and merges it with the scene. BeginDynamicLights sets up targets, textures
 * and states once, each DrawDynamicLight call draws with them, and FinishDynamicLights ends the
 * pass, so the calls must come in that order. mBloomStage links them: it is raised at the
 * beginning, and FinishDynamicLights skips the bloom while it is 0. mLightAdjust picks one of two
 * bloom chains, which share the blur and the final block.
 */
#include "platform/DynamicLights.h"

#include "engine/Vector.h"
#include "platform/LumenorRenderer.h"
#include "platform/PostFx.h"
#include "platform/RendererApi.h"

#include <algorithm>
#include <cstring>

float gPostFxBlendTime = 0.0f;

namespace {

void NoOrthoExtents(float* width, float* height) {
    *width = 0.0f;
    *height = 0.0f;
}

int NoHeadTracking(float (*)[3]) {
    return 0;
}

const DynamicLightHooks kDefaultLightHooks = {NoOrthoExtents, NoHeadTracking};
DynamicLightHooks gLightHooks = kDefaultLightHooks;

// The scene colour as the light and composite passes read it: resolved when multisampled.
int32_t SceneColourAsRead(LumenorRenderer* r) {
    return r->SampleCount() > 1 ? r->mResolveTarget : r->mSceneColour;
}

void Set4(float* out, float a, float b, float c, float d) {
    out[0] = a;
    out[1] = b;
    out[2] = c;
    out[3] = d;
}

// Register 0 back to the default texture, and the blend mode back to the remembered one.
void ResetRegister0(LumenorRenderer* r) {
    r->BindTextureAt(0, 0);
    r->SetBlendMode(-1);
}

void ResetRegisters(LumenorRenderer* r) {
    for (int stage = 0; stage < 3; ++stage) r->BindTextureAt(stage, 0);
    r->SetBlendMode(-1);
}

// The two blur passes: A into B, then B into A, with the Gaussian block.
void Blur(LumenorRenderer* r) {
    r->SetRenderTargets(r->mHdrEighthB, -1, 0);
    UploadGaussBlock(r->Context(), r->mGaussBuffer.Get(), r->mGaussBlock);
    r->DrawTargetQuad(r->mHdrEighthA, 6);
    // mHdrEighthA was just read and is written next, so it has to leave register 0 first: Direct3D
    // does not let a texture be input and target at once.
    ResetRegister0(r);
    r->SetRenderTargets(r->mHdrEighthA, -1, 0);
    r->DrawTargetQuad(r->mHdrEighthB, 6);
    ResetRegister0(r);
}

// The final block: the seven colour vectors of the adjustable set, then the four warp corners.
// crossed selects the corner order of the standard chain under head tracking.
void FillFinalBlock(LumenorRenderer* r, bool crossed) {
    std::memcpy(r->mFinalBlock, &gPostFx, sizeof gPostFx);
    // The seven vectors of four floats fill the first 28, so the corners start at 28. Without
    // tracking they are the unit square's, in order around it.
    float* p = r->mFinalBlock + 28;
    float c[4][3] = {};
    if (!gLightHooks.headTrackCorners(c)) {
        Set4(p + 0, 0, 0, 0, 0);
        Set4(p + 4, 1, 0, 0, 0);
        Set4(p + 8, 1, 1, 0, 0);
        Set4(p + 12, 0, 1, 0, 0);
        return;
    }
    if (crossed) {
        // Here x and y come from corners 2, 3, 1, 0 while the third value comes from 0, 1, 2, 3;
        // the other chain keeps the order and sends 0 as the third.
        Set4(p + 0, c[2][0], c[2][1], c[0][2], 0);
        Set4(p + 4, c[3][0], c[3][1], c[1][2], 0);
        Set4(p + 8, c[1][0], c[1][1], c[2][2], 0);
        Set4(p + 12, c[0][0], c[0][1], c[3][2], 0);
    } else {
        for (int i = 0; i < 4; ++i) Set4(p + 4 * i, c[i][0], c[i][1], 0, 0);
    }
}

void BindComposite(LumenorRenderer* r) {
    r->SetRenderTargets(r->mBloomResult, r->mPlainDepth, 0);
    r->BindTextureAt(1, r->mHdrTarget);
    r->BindTextureAt(2, r->mHdrEighthA);
}

} // namespace

void DynamicLights_SetHooks(const DynamicLightHooks* hooks) {
    if (!hooks) {
        gLightHooks = kDefaultLightHooks;
        return;
    }
    // A null member leaves the hook that is set now, not the default one.
    if (hooks->orthoExtents) gLightHooks.orthoExtents = hooks->orthoExtents;
    if (hooks->headTrackCorners) gLightHooks.headTrackCorners = hooks->headTrackCorners;
}

float DynamicLightScale(float radius) {
    // A radius of 0.5 gives 512 - 1 = 511; from about 0.752 on the cap of 769 holds, so 1 gives
    // 769 rather than 1023.
    return std::min(radius * 16.0f * 64.0f - 1.0f, 769.0f);
}

void BeginDynamicLights() {
    LumenorRenderer* r = LumenorRenderer::Instance();
    float w = 0.0f, h = 0.0f;
    gLightHooks.orthoExtents(&w, &h);
    r->mOrthographic = (w > 0.0f && h > 0.0f) ? 1 : 0;

    r->BindBlendStateDirect(0);
    r->mDepthTest = 0;
    r->ApplyDepthState();
    r->mDepthWrite = 0;
    r->ApplyDepthState();
    r->ApplyDepthState();

    r->mBloomStage += 1;
    const bool multisampled = r->SampleCount() > 1;
    if (multisampled) r->ResolveTarget(r->mResolveTarget, r->mSceneColour);
    r->SetRenderTargets(r->mHdrTarget, -1, 0);

    r->BindGeometry(r->mSphereMesh, 0);
    if (GpuContext* c = r->Context()) c->IASetPrimitiveTopology(kGpuTopologyTriangleList);
    r->BindPixelShader(r->mOrthographic ? (multisampled ? 21 : 22) : (multisampled ? 2 : 3));
    r->BindTextureAt(0, SceneColourAsRead(r));
    r->SetBlendMode(-1);
    r->BindTextureAt(1, r->mSceneDepth);

    for (float& c : r->mCurrentColour) c = 1.0f;
    r->BindBlendStateDirect(1);
    Renderer_SetCullNone();
}

void BuildLightConstants(LumenorRenderer* r, const DynamicLight* light, int32_t kind, const float limits[3],
                         LightConstants* out) {
    std::memset(out, 0, sizeof *out);
    CMatrix4 view, inverse;
    std::memcpy(view.m, r->mBlock3D.view, sizeof view.m);
    Matrix4Inverse(&view, &inverse);
    std::memcpy(out->invView, inverse.m, sizeof out->invView);

    Set4(out->position, light->x, light->y, light->z, 0.0f);
    Set4(out->colour, light->r, light->g, light->b, 1.0f);
    // The shader turns its pixel position into the target's coordinates.
    int32_t pw = 0, ph = 0;
    r->BoundTargetPixels(&pw, &ph);
    const float tw = static_cast<float>(pw), th = static_cast<float>(ph);
    Set4(out->size2i, light->radius * 512.0f - 1.0f, light->radius * 8000.0f, tw > 0 ? 1.0f / tw : 0.0f,
         th > 0 ? 1.0f / th : 0.0f);

    const float* P = r->mBlock3D.projection;
    auto p = [P](int i, int j) { return P[i * 4 + j]; };
    const bool ortho = p(3, 3) == 1.0f;
    float corners[4][3];
    const bool tracked = gLightHooks.headTrackCorners(corners) != 0;
    const float e = tracked ? p(2, 3) : p(3, 2);
    // Near and far are worked back out of the projection. For a perspective one with near 1 and
    // far 101, p(2, 2) is 1.01 and e is -1.01, so n = 1.01 / 1.01 = 1 and f = 1.01 / 0.01 = 101.
    const float n = -e / p(2, 2);
    const float f = ortho ? (1.0f - e) / p(2, 2) : -e / (p(2, 2) - 1.0f);
    // The four numbers a, b, c, d are such that (a * z + b) / (c * z + d) turns a stored depth z
    // into a distance. With the same near and far, z = 0 gives -1.01 / -1.01 = 1 and z = 1 gives
    // -1.01 / -0.01 = 101.
    if (ortho)
        Set4(out->depthTransform, 1.0f, -e, 0.0f, p(2, 2));
    else
        Set4(out->depthTransform, 0.0f, -f * n / (f - n), 1.0f, -f / (f - n));
    Set4(out->vx, 1.0f, 0.0f, 0.0f, 1.0f / p(0, 0));
    Set4(out->vy, 0.0f, 1.0f, 0.0f, -1.0f / p(1, 1));
    Set4(out->vc, -p(0, 2) / p(0, 0), -p(1, 2) / p(1, 1), 1.0f, ortho ? 1.0f : 0.0f);
    Set4(out->vp, 0.0f, 0.0f, 0.0f, ortho ? 0.0f : 1.0f);
    Set4(out->shadowMapInfo, kind < 0 ? 0.0f : 1.0f, f, n, 1.0f);

    const float l0 = limits ? limits[0] : 0.0f, l1 = limits ? limits[1] : 0.0f,
                l2 = limits ? limits[2] : 0.0f;
    const float s = DynamicLightScale(light->radius);
    // The last value undoes the sphere's scale. At a scale of 1 or less it is 1, which keeps a
    // tiny radius from dividing by zero or a negative number.
    Set4(out->limit, std::min(l0 * 8000.0f, 1.0f), std::min(l1 * 8000.0f, 1.0f), std::min(l2 * 8000.0f, 1.0f),
         s > 1.0f ? 1.0f / s : 1.0f);
}

void DrawDynamicLight(const DynamicLight* light, int32_t kind, int32_t, int32_t, int32_t,
                      const float limits[3]) {
    if (!light) return;
    LumenorRenderer* r = LumenorRenderer::Instance();
    const float s = DynamicLightScale(light->radius);
    const float model[16] = {s, 0, 0, light->x, 0, s, 0, light->y, 0, 0, s, light->z, 0, 0, 0, 1};
    r->SetModelMatrix(model);
    r->UploadObjectConstants();

    LightConstants block;
    BuildLightConstants(r, light, kind, limits, &block);
    UploadConstantBlock(r->Context(), r->mLightBuffer.Get(), &block, sizeof block, 1, 0);

    const int32_t mesh = r->mSphereMesh;
    if (mesh < 0 || mesh >= static_cast<int32_t>(r->mMeshIndexCounts.size())) return;
    Renderer_DrawIndexed(0, r->mMeshIndexCounts[static_cast<size_t>(mesh)]);
}

// Shrinks the light target into the small one, blurs it there, then merges it with the scene in
// mBloomResult. The order matters, since each pass reads what the one before wrote.
void RunBloom() {
    LumenorRenderer* r = LumenorRenderer::Instance();
    r->SetRenderTargets(r->mHdrEighthA, -1, 0);
    UploadDownsampleBlock(r->Context(), r->mDownsampleBuffer.Get(), r->mDownsampleBlock);
    r->DrawTargetQuad(r->mHdrTarget, 5);
    ResetRegister0(r);
    Blur(r);
    BindComposite(r);
    FillFinalBlock(r, true);
    UploadFinalBlock(r->Context(), r->mFinalBuffer.Get(), r->mFinalBlock);
    r->DrawTargetQuad(SceneColourAsRead(r), 4);
    ResetRegisters(r);
}

void RunLightAdjustBloom() {
    LumenorRenderer* r = LumenorRenderer::Instance();
    // This overwrites the shared gPostFx, and FillFinalBlock below copies it, so the values have
    // to be set first. The fourth component of these four vectors and of grey0c is left as it was.
    for (float* v : {gPostFx.source0c, gPostFx.bright0c, gPostFx.bright3c, gPostFx.threshold})
        v[0] = v[1] = v[2] = 1.0f;
    gPostFx.grey0c[0] = gPostFx.grey0c[1] = gPostFx.grey0c[2] = 0.0f;
    Set4(gPostFx.tint, 1.0f, 1.0f, 1.0f, 1.0f);

    r->BindBlendStateDirect(0);
    Set4(r->mDownsampleBlock, 1.0f, 1.0f, 1.0f, 0.0f);
    r->SetRenderTargets(r->mHdrEighthA, -1, 0);
    r->BindTextureAt(1, r->mHdrTarget);
    UploadDownsampleBlock(r->Context(), r->mDownsampleBuffer.Get(), r->mDownsampleBlock);
    r->DrawTargetQuad(SceneColourAsRead(r), 15);
    ResetRegister0(r);
    Blur(r);
    BindComposite(r);
    FillFinalBlock(r, false);
    UploadFinalBlock(r->Context(), r->mFinalBuffer.Get(), r->mFinalBlock);
    r->DrawTargetQuad(SceneColourAsRead(r), 16);
    ResetRegisters(r);
    // FinishDynamicLights adds one more, so this chain ends at 3, whereas a single
    // BeginDynamicLights from 0 followed by RunBloom ends at 2.
    r->mBloomStage = 2;
}

void FinishDynamicLights() {
    LumenorRenderer* r = LumenorRenderer::Instance();
    Renderer_SetCullNone();
    if (r->mBloomStage == 0) return;
    r->BindBlendStateDirect(0);
    if (r->mLightAdjust > 0.0f)
        RunLightAdjustBloom();
    else
        RunBloom();
    r->mBloomStage += 1;
}

// Changes only the shared values; they reach the shader when FillFinalBlock next copies them.
void PostFx_ResetColourParams() {
    Set4(gPostFx.source0c, 1, 1, 1, 1);
    Set4(gPostFx.grey0c, 0, 0, 0, 1);
    Set4(gPostFx.bright0c, 0, 0, 0, 1);
    Set4(gPostFx.bright3c, 0, 0, 0, 1);
    Set4(gPostFx.threshold, 0, 0, 0, 1);
    Set4(gPostFx.tint, 1, 1, 1, 1);
    Set4(gPostFx.base, 0, 0, 0, 1);
}

void PostFx_ApplyTableSettings() {
    gPostFxBlendTime = 0.0f;
    PostFx_ApplyLightAdjust();
}

/*
 * Runs the dynamic light pass on a headless renderer and reads back what it leaves: the uploaded
 * constants, the log of GPU calls, the renderer's fields and, on OpenGL, pixels.
 * BeginDynamicLights opens the pass at bloom stage 1, DrawDynamicLight adds a light, and
 * FinishDynamicLights runs the bloom and moves the stage on to 2 or 3. The hooks and
 * post-processing parameters are global, so tests put them back.
 */
#include "platform/DynamicLights.h"
#include "platform/HeadlessRenderer.h"
#include "platform/PostFx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// With no buffer, or one too short, a zeroed block comes back, so the callers' non-zero checks
// fail instead of the copy reading past the end.
LightConstants UploadedLightBlock(LumenorRenderer* r) {
    LightConstants block{};
    const std::vector<uint8_t>* bytes = GpuNull_BufferData(r->mLightBuffer.Get());
    EXPECT_NE(bytes, nullptr);
    if (bytes && bytes->size() >= sizeof block) std::memcpy(&block, bytes->data(), sizeof block);
    return block;
}

// Matches a whole log line, arguments included. Clear the log first, or a call from earlier work
// satisfies it.
bool Called(const std::string& line) {
    for (const std::string& c : GpuNull_Calls())
        if (c == line) return true;
    return false;
}

std::string PixelShaderCall(LumenorRenderer* r, int slot) {
    return "PSSetShader " + GpuNull_Name(r->mPixelShaders[slot].Get());
}

// Having this hook is what makes the camera orthographic; the two extents are not checked.
void OrthoCamera(float* w, float* h) {
    *w = 10.0f;
    *h = 20.0f;
}

int TrackedCorners(float c[4][3]) {
    const float corners[4][3] = {
        {0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}, {0.7f, 0.8f, 0.9f}, {1.0f, 1.1f, 1.2f}};
    std::memcpy(c, corners, sizeof corners);
    return 1;
}

// A failed ASSERT leaves the test at once; the destructor still takes the hooks out, so they do
// not reach the next test.
struct HookReset {
    ~HookReset() { DynamicLights_SetHooks(nullptr); }
};

} // namespace

TEST(DynamicLightsTest, LightBlockFollowsTheLightAndTheProjection) {
    HeadlessRenderer hr(kGpuBackendNull);
    ASSERT_TRUE(hr.ok);
    LumenorRenderer* r = hr.renderer.get();

    EXPECT_FLOAT_EQ(DynamicLightScale(1.0f), 769.0f);
    EXPECT_FLOAT_EQ(DynamicLightScale(0.5f), 511.0f);

    // A perspective projection with P22 = 2 and P32 = -4: n = 2, f = 4.
    float p[16] = {};
    // Depth d maps back to z as -4 / (d - 2): d = 0 gives 2 and d = 1 gives 4. The same -4 and -2
    // are expected in depthTransform, and 4 and 2 in shadowMapInfo.
    p[0] = 2.0f, p[5] = 4.0f, p[2] = 1.0f, p[6] = 2.0f, p[10] = 2.0f, p[14] = -4.0f;
    r->SetProjectionMatrix(p);
    BeginDynamicLights();
    EXPECT_EQ(r->mBloomStage, 1);
    const DynamicLight light{1.0f, 2.0f, 3.0f, 1.0f, 0.5f, 0.25f, 0.125f};
    const float limits[3] = {0.0001f, 1.0f, 0.0f};
    GpuNull_ClearCalls();
    DrawDynamicLight(&light, 0, 7, 8, 9, limits);
    EXPECT_TRUE(Called("DrawIndexed 96 0 0"));
    EXPECT_FLOAT_EQ(r->mBlock3D.model[0], 769.0f);
    EXPECT_FLOAT_EQ(r->mBlock3D.model[3], 1.0f);
    EXPECT_FLOAT_EQ(r->mBlock3D.model[11], 3.0f);

    const LightConstants b = UploadedLightBlock(r);
    EXPECT_FLOAT_EQ(b.position[1], 2.0f);
    EXPECT_FLOAT_EQ(b.colour[2], 0.125f);
    EXPECT_FLOAT_EQ(b.colour[3], 1.0f);
    EXPECT_FLOAT_EQ(b.size2i[0], 511.0f);
    EXPECT_FLOAT_EQ(b.size2i[1], 8000.0f);
    EXPECT_FLOAT_EQ(b.size2i[2], 1.0f / 640.0f);
    EXPECT_FLOAT_EQ(b.size2i[3], 1.0f / 600.0f);
    EXPECT_FLOAT_EQ(b.depthTransform[1], -4.0f);
    EXPECT_FLOAT_EQ(b.depthTransform[3], -2.0f);
    // These terms undo the projection: 1 / p[0] = 1 / 2, -1 / p[5] = -1 / 4, then -p[2] / p[0] =
    // -1 / 2 and -p[6] / p[5] = -2 / 4.
    EXPECT_FLOAT_EQ(b.vx[3], 0.5f);
    EXPECT_FLOAT_EQ(b.vy[3], -0.25f);
    EXPECT_FLOAT_EQ(b.vc[0], -0.5f);
    EXPECT_FLOAT_EQ(b.vc[1], -0.5f);
    EXPECT_EQ(b.vc[3], 0.0f);
    EXPECT_EQ(b.vp[3], 1.0f);
    EXPECT_FLOAT_EQ(b.shadowMapInfo[1], 4.0f);
    EXPECT_FLOAT_EQ(b.shadowMapInfo[2], 2.0f);
    // The first limit, 0.0001, comes out 8000 times larger, while the other two pass unchanged.
    EXPECT_FLOAT_EQ(b.limit[0], 0.8f);
    EXPECT_FLOAT_EQ(b.limit[1], 1.0f);
    EXPECT_EQ(b.limit[2], 0.0f);
    EXPECT_FLOAT_EQ(b.limit[3], 1.0f / 769.0f);
    // The view is the identity: so is its inverse.
    EXPECT_FLOAT_EQ(b.invView[0], 1.0f);
    EXPECT_FLOAT_EQ(b.invView[5], 1.0f);

    // Orthographic (P33 = 1, P22 = 0.5, P32 = 0.25), without shadow information.
    p[15] = 1.0f, p[14] = 0.25f, p[10] = 0.5f;
    r->SetProjectionMatrix(p);
    // No hook is set, so the block takes the kind of projection from the matrix. Now z = (d -
    // 0.25) / 0.5 runs from -0.5 to 1.5, the near and far values expected below.
    DrawDynamicLight(&light, -1, 0, 0, 0, limits);
    const LightConstants o = UploadedLightBlock(r);
    EXPECT_EQ(o.depthTransform[0], 1.0f);
    EXPECT_FLOAT_EQ(o.depthTransform[1], -0.25f);
    EXPECT_FLOAT_EQ(o.depthTransform[3], 0.5f);
    EXPECT_EQ(o.vc[3], 1.0f);
    EXPECT_EQ(o.vp[3], 0.0f);
    EXPECT_EQ(o.shadowMapInfo[0], 0.0f);
    EXPECT_FLOAT_EQ(o.shadowMapInfo[1], 1.5f);
    EXPECT_FLOAT_EQ(o.shadowMapInfo[2], -0.5f);
}

TEST(DynamicLightsTest, ShaderSlotFollowsCameraAndSampling) {
    HookReset reset;
    struct Case {
        int samples;
        bool ortho;
        int slot;
    };
    for (const Case c : {Case{1, false, 3}, Case{1, true, 22}, Case{4, false, 2}, Case{4, true, 21}}) {
        HeadlessRenderer hr(kGpuBackendNull, c.samples);
        ASSERT_TRUE(hr.ok);
        LumenorRenderer* r = hr.renderer.get();
        DynamicLightHooks hooks{};
        hooks.orthoExtents = OrthoCamera;
        DynamicLights_SetHooks(c.ortho ? &hooks : nullptr);
        GpuNull_ClearCalls();
        BeginDynamicLights();
        EXPECT_EQ(r->mOrthographic, c.ortho ? 1 : 0);
        EXPECT_TRUE(Called(PixelShaderCall(r, c.slot))) << c.samples << " " << c.ortho;
        bool resolved = false;
        // Compares only the start of each line, whatever the arguments. With one sample no resolve
        // may appear.
        for (const std::string& call : GpuNull_Calls()) resolved |= call.rfind("ResolveSubresource", 0) == 0;
        EXPECT_EQ(resolved, c.samples > 1);
        EXPECT_EQ(r->mBoundColour, r->mHdrTarget);
        EXPECT_EQ(r->mDepthTest, 0);
        EXPECT_EQ(r->mDepthWrite, 0);
        DynamicLights_SetHooks(nullptr);
    }
}

TEST(DynamicLightsTest, BloomChainsFillTheFinalBlock) {
    HookReset reset;
    HeadlessRenderer hr(kGpuBackendNull);
    ASSERT_TRUE(hr.ok);
    LumenorRenderer* r = hr.renderer.get();
    PostFx_ResetParams();

    // No light at all: the chain still runs on a black light buffer.
    BeginDynamicLights();
    FinishDynamicLights();
    EXPECT_EQ(r->mBloomStage, 2);
    EXPECT_EQ(r->mBoundColour, r->mBloomResult);
    EXPECT_EQ(r->mBoundDepth, r->mPlainDepth);
    const float* f = r->mFinalBlock;
    EXPECT_FLOAT_EQ(f[8], 0.05f);  // bright0c
    EXPECT_FLOAT_EQ(f[16], 0.31f); // threshold
    const float flat[16] = {0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(f[28 + i], flat[i]) << i;

    // Head tracking crosses the corners.
    DynamicLightHooks hooks{};
    hooks.headTrackCorners = TrackedCorners;
    DynamicLights_SetHooks(&hooks);
    RunBloom();
    // x and y come from the tracked corners in the order 2, 3, 1, 0, while z keeps the order 0, 1,
    // 2, 3. The first entry is thus 0.7, 0.8 from corner 2 and 0.3 from corner 0.
    const float crossed[16] = {0.7f, 0.8f, 0.3f, 0, 1.0f, 1.1f, 0.6f, 0,
                               0.4f, 0.5f, 0.9f, 0, 0.1f, 0.2f, 1.2f, 0};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(f[28 + i], crossed[i]) << i;

    // The light-adjust chain sets the colour vectors and the threshold, and its own corners.
    r->mLightAdjust = 1.0f;
    // Back to the stage BeginDynamicLights leaves, so that the chain can be finished again without
    // a new pass.
    r->mBloomStage = 1;
    FinishDynamicLights();
    EXPECT_EQ(r->mBloomStage, 3);
    EXPECT_EQ(gPostFx.bright0c[0], 1.0f);
    EXPECT_EQ(gPostFx.bright0c[3], 1.0f);
    EXPECT_EQ(gPostFx.grey0c[1], 0.0f);
    EXPECT_EQ(r->mDownsampleBlock[0], 1.0f);
    EXPECT_EQ(r->mDownsampleBlock[3], 0.0f);
    // The hook is still set, but this chain takes its corners uncrossed and with z at 0: f[28] is
    // corner 0's x, f[40] corner 3's.
    EXPECT_FLOAT_EQ(f[28], 0.1f);
    EXPECT_FLOAT_EQ(f[29], 0.2f);
    EXPECT_EQ(f[30], 0.0f);
    EXPECT_FLOAT_EQ(f[40], 1.0f);

    PostFx_ResetColourParams();
    EXPECT_EQ(gPostFx.grey0c[3], 1.0f);
    EXPECT_EQ(gPostFx.bright0c[0], 0.0f);
    EXPECT_EQ(gPostFx.tint[2], 1.0f);
    PostFx_ResetParams();
}

// On the software OpenGL device: a frame with the light pass presents a composite of the render
// size built from a bloom at one eighth of it.
TEST(DynamicLightsTest, CompositeHasTheRenderSize) {
    HeadlessRenderer hr(kGpuBackendOpenGL);
    if (!hr.ok) GTEST_SKIP() << "no OpenGL 4.5 device";
    LumenorRenderer* r = hr.renderer.get();
    PostFx_ResetParams();
    ASSERT_EQ(r->BeginFrame(1), 1);
    // The scene: white on the left half, black on the right.
    r->SetBlendMode(0);
    for (float& c : r->mCurrentColour) c = 1.0f;
    r->DrawQuad(0, 0, 320, 600);

    BeginDynamicLights();
    const DynamicLight light{0.0f, 0.0f, -10.0f, 0.004f, 1.0f, 1.0f, 1.0f};
    const float limits[3] = {1.0f, 1.0f, 1.0f};
    DrawDynamicLight(&light, 0, 0, 0, 0, limits);
    FinishDynamicLights();
    ASSERT_EQ(r->mBloomStage, 2);

    const TextureSlot& composite = r->mSlots[size_t(r->mBloomResult)];
    EXPECT_EQ(composite.width, 640);
    EXPECT_EQ(composite.height, 600);
    EXPECT_EQ(r->mSlots[size_t(r->mHdrEighthA)].width, 80);
    EXPECT_EQ(r->mSlots[size_t(r->mHdrEighthA)].height, 75);
    const std::vector<uint8_t> px = hr.Read(r->mBloomResult);
    // An ASSERT, because at() indexes without a check. Channel 3 of (540, 300) is byte (300 * 640
    // + 540) * 4 + 3 = 770163 of 1536000.
    ASSERT_EQ(px.size(), size_t(640) * 600 * 4);
    auto at = [&](int x, int y, int c) { return int(px[(size_t(y) * 640 + size_t(x)) * 4 + size_t(c)]); };
    // Both columns lie 220 pixels from the edge at x = 320, well away from it; the bounds leave a
    // little room for blur and rounding.
    EXPECT_GE(at(100, 300, 0), 250);
    EXPECT_LE(at(540, 300, 0), 5);
    EXPECT_EQ(at(540, 300, 3), 255);
    EXPECT_EQ(r->EndFrame(0, 1), 1);
}

#include "RendererTestSupport.h"
#include "platform/RenderQuality.h"
#include "platform/RendererApi.h"
#include "platform/SaveFiles.h"
#include "platform/RendererShaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace render_quality_test {

using renderer_test::RendererFixture;

TEST(RenderQualityTest, SoftwareRenderersAreKnownByName) {
    EXPECT_TRUE(IsSoftwareRenderer("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(IsSoftwareRenderer("softpipe"));
    EXPECT_FALSE(IsSoftwareRenderer("AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)"));
    EXPECT_FALSE(IsSoftwareRenderer("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
    EXPECT_FALSE(IsSoftwareRenderer(""));
    EXPECT_FALSE(IsSoftwareRenderer(nullptr));
}

TEST(RenderQualityTest, TheProfileFillsWhatThePlayerLeftOpen) {
    const struct {
        const char* what;
        std::vector<std::pair<const char*, int64_t>> settings;
        bool software;
        RenderQuality expected; // low, samples, anisotropy, scale, env size, env every frame
    } cases[] = {
        {"a GPU: the full profile", {}, false, {0, 4, 16, 100, 512, 1}},
        {"a software renderer: the light profile", {}, true, {1, 1, 1, 50, 128, 0}},
        {"high detail chosen on a software renderer", {{"Detail", 1}}, true, {0, 4, 16, 100, 512, 1}},
        {"low detail chosen on a GPU", {{"Detail", 2}}, false, {1, 1, 1, 50, 128, 0}},
        {"the player's own samples, anisotropy and size",
         {{"MSAAS", 8}, {"ANISO", 4}, {"RenderScale", 75}},
         true,
         {1, 8, 4, 75, 128, 0}},
        {"values out of range",
         {{"MSAAS", 3}, {"ANISO", 32}, {"RenderScale", 10}},
         true,
         {1, 4, 16, 25, 128, 0}},
        {"a render size above the whole", {{"RenderScale", 150}}, false, {0, 4, 16, 100, 512, 1}},
    };
    for (const auto& c : cases) {
        KeyValueFile store("dx11_settings.dat");
        for (const auto& [k, v] : c.settings) store[k] = v;
        const RenderQuality q = ChooseRenderQuality(store, c.software);
        EXPECT_EQ(std::memcmp(&q, &c.expected, sizeof q), 0)
            << c.what << ": " << q.lowDetail << " " << q.samples << " " << q.anisotropy << " "
            << q.scalePercent << " " << q.envMapSize << " " << q.envMapEveryFrame;
    }
    int32_t w = 1920, h = 1080;
    ScaleRenderSize(50, &w, &h);
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 540);
    w = h = 100;
    ScaleRenderSize(25, &w, &h);
    EXPECT_EQ(w, 64); // never below 64 x 64
}

TEST(RenderQualityTest, TheDisplayOptionsShowTheQualityDrawn) {
    std::vector<uint8_t> block(kSaveBlockSize, 0xEE);
    RenderQuality_StoreOptions(block.data(), ProfileQuality(true));
    EXPECT_EQ(block[kSaveSettingsIni + 1], 0); // anti-aliasing off
    EXPECT_EQ(block[kSaveSettingsIni + 2], 1); // low detail
    EXPECT_EQ(block[kSaveSettingsIni + 3], 0xEE);
    RenderQuality_StoreOptions(block.data(), ProfileQuality(false));
    EXPECT_EQ(block[kSaveSettingsIni + 1], 2); // 4x
    EXPECT_EQ(block[kSaveSettingsIni + 2], 0);
    EXPECT_EQ(AntiAliasLevelOfSamples(8), 4);
    RenderQuality_StoreOptions(nullptr, ProfileQuality(false));
}

class RenderQualityRendererTest : public RendererFixture {};

TEST_F(RenderQualityRendererTest, LowDetailDrawsASmallerSceneWithCheaperSamplers) {
    Start(kGpuBackendOpenGL,
          {{"BackBufferW", 1280}, {"BackBufferH", 720}, {"MultiScreen", 1}, {"Detail", 2}});
    ASSERT_EQ(mResult, kResultOk);
    EXPECT_EQ(gRenderQuality.lowDetail, 1);
    // The scene is laid out at the render size and drawn at half its pixels each way.
    EXPECT_EQ(mRenderer->RenderWidth(), 1280);
    EXPECT_EQ(mRenderer->RenderHeight(), 720);
    EXPECT_EQ(mRenderer->PixelWidth(), 640);
    EXPECT_EQ(mRenderer->PixelHeight(), 360);
    mRenderer->SetRenderTargets(mRenderer->mSceneColour, mRenderer->mSceneDepth, 0);
    EXPECT_EQ(Renderer_GetTargetWidth(), 1280);
    EXPECT_EQ(Renderer_GetTargetHeight(), 720);
    int32_t l = 100, t = 50, r = 1280, b = 720;
    mRenderer->LayoutToPixels(&l, &t, &r, &b);
    EXPECT_EQ(l, 50);
    EXPECT_EQ(t, 25);
    EXPECT_EQ(r, 640);
    EXPECT_EQ(b, 360);
    EXPECT_EQ(mRenderer->SampleCount(), 1);
    EXPECT_EQ(mRenderer->Anisotropy(), 1);
    // The shaders of the environment cube's reflections have low-detail forms, which compile.
    for (int32_t slot : {8, 10, 11, 12, 13, 14}) {
        EXPECT_STRNE(PixelShaderSource(slot, 1), PixelShaderSource(slot, 0)) << slot;
        EXPECT_TRUE(mRenderer->mPixelShaders[slot]) << slot;
    }
    gRenderQuality = ProfileQuality(false);
}

} // namespace render_quality_test

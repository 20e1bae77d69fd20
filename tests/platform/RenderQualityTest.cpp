/*
 * Checks how drawing quality is chosen from the player's settings and the kind of GL renderer, and
 * what follows from that choice. The table-driven tests call the functions directly with plain
 * numbers and need no renderer: settings become a RenderQuality, and sizes are worked out for the
 * scene and for the window's buffer. The last two tests start a real renderer on the OpenGL
 * backend through RendererFixture, which writes the settings to disk first. Those two leave their
 * quality in the global gRenderQuality, so each puts the full profile back at its end.
 */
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

// The match has to be on the driver's own name: the Radeon's string also contains "LLVM" and the
// Intel one "Mesa", yet both are GPUs. A null name is accepted and counts as not software.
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
        // Holds just the settings the player made; a missing key leaves that value to the profile.
        // Detail switches the whole profile, environment map included, while MSAAS, ANISO and
        // RenderScale each replace a single value. Out of range, 3 samples become 4, anisotropy 32
        // becomes 16, and scales of 10 and 150 become 25 and 100.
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
        // A new store for each case, so that one case's settings do not carry over into the next.
        KeyValueFile store("dx11_settings.dat");
        for (const auto& [k, v] : c.settings) store[k] = v;
        const RenderQuality q = ChooseRenderQuality(store, c.software);
        // Compares all the fields in one go, which works only while RenderQuality has no padding
        // bytes; the message prints the fields because memcmp does not tell which one differs.
        EXPECT_EQ(std::memcmp(&q, &c.expected, sizeof q), 0)
            << c.what << ": " << q.lowDetail << " " << q.samples << " " << q.anisotropy << " "
            << q.scalePercent << " " << q.envMapSize << " " << q.envMapEveryFrame;
    }
    // The size is scaled in place, each side by the percentage: half of 1920 x 1080 is 960 x 540,
    // a quarter of the pixels.
    int32_t w = 1920, h = 1080;
    ScaleRenderSize(50, &w, &h);
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 540);
    // A quarter of 100 would be 25, so the lower limit decides here.
    w = h = 100;
    ScaleRenderSize(25, &w, &h);
    EXPECT_EQ(w, 64); // never below 64 x 64
}

// The render size: the settings' own when given; left unset, landscape 1920 x 1080 unless the
// main window stands taller than wide.
TEST(RenderQualityTest, TheRenderSizeLeftUnsetTakesTheWindowsOrientation) {
    const struct {
        const char* what;
        int64_t backW, backH;
        int32_t windowW, windowH, percent;
        int32_t w, h;
    } cases[] = {
        {"unset, landscape window", 0, 0, 1280, 720, 100, 1920, 1080},
        {"unset, window not known", 0, 0, 0, 0, 100, 1920, 1080},
        {"unset, square window", 0, 0, 900, 900, 100, 1920, 1080},
        {"unset, portrait window", 0, 0, 720, 1280, 100, 1080, 1920},
        {"unset, portrait window, half the pixels", 0, 0, 720, 1280, 50, 540, 960},
        {"set landscape in a portrait window", 1280, 720, 720, 1280, 100, 1280, 720},
        {"set portrait", 720, 1280, 1920, 1080, 100, 720, 1280},
    };
    for (const auto& c : cases) {
        KeyValueFile store("dx11_settings.dat");
        // Zero in the table stands for a key that is not in the store at all, not for a stored
        // zero.
        if (c.backW) store["BackBufferW"] = c.backW;
        if (c.backH) store["BackBufferH"] = c.backH;
        int32_t w = 0, h = 0;
        // The percentage applies after the orientation is chosen: the portrait window at 50 gives
        // 1080 x 1920 first, then 540 x 960.
        RenderSizeOf(store, c.percent, &w, &h, c.windowW, c.windowH);
        EXPECT_EQ(w, c.w) << c.what;
        EXPECT_EQ(h, c.h) << c.what;
    }
}

TEST(RenderQualityTest, TheDisplayOptionsShowTheQualityDrawn) {
    // The filler byte shows which bytes the call writes: the one after the two options must still
    // be 0xEE.
    std::vector<uint8_t> block(kSaveBlockSize, 0xEE);
    RenderQuality_StoreOptions(block.data(), ProfileQuality(true));
    EXPECT_EQ(block[kSaveSettingsIni + 1], 0); // anti-aliasing off
    EXPECT_EQ(block[kSaveSettingsIni + 2], 1); // low detail
    EXPECT_EQ(block[kSaveSettingsIni + 3], 0xEE);
    // Stored over the same block, so both options must be overwritten in either direction, the 1
    // for low detail going back to 0.
    RenderQuality_StoreOptions(block.data(), ProfileQuality(false));
    EXPECT_EQ(block[kSaveSettingsIni + 1], 2); // 4x
    EXPECT_EQ(block[kSaveSettingsIni + 2], 0);
    // The stored level is not the sample count: 1 sample gives 0, 4 give 2 and 8 give 4.
    EXPECT_EQ(AntiAliasLevelOfSamples(8), 4);
    // A null block must be tolerated; the test passes if the call returns.
    RenderQuality_StoreOptions(nullptr, ProfileQuality(false));
}

// The buffer shrinks with the window's shape kept, until the picture fitted into it has the
// scene's pixels, and it is never larger than the window. In the 1728 x 1200 window the 16:9
// picture is 1728 x 972; bringing that to 960 x 540 takes a factor of 960 / 1728, and 1200 times
// that is 667 rounded. A scene drawn at its full render size leaves the buffer at the window's
// size, even where the window is larger.
TEST(RenderQualityTest, TheMainBufferHoldsTheScenesPixelsNotTheWindows) {
    const struct {
        const char* what;
        int32_t window[2], render[2], pixels[2], buffer[2];
    } cases[] = {
        {"drawn whole: the window's size", {2560, 1440}, {1920, 1080}, {1920, 1080}, {2560, 1440}},
        {"half drawn, a full-HD window", {1920, 1080}, {1920, 1080}, {960, 540}, {960, 540}},
        {"half drawn, a window showing it at its pixels", {960, 600}, {1920, 1080}, {960, 540}, {960, 600}},
        {"half drawn, a smaller window", {640, 400}, {1920, 1080}, {960, 540}, {640, 400}},
        {"half drawn, a wide window: the height sets the picture",
         {2400, 1080},
         {1920, 1080},
         {960, 540},
         {1200, 540}},
        {"a tall window: the width sets it", {1728, 1200}, {1920, 1080}, {960, 540}, {960, 667}},
        {"three quarters, a 1728 x 972 window", {1728, 972}, {1920, 1080}, {1440, 810}, {1440, 810}},
        {"no window yet", {0, 0}, {1920, 1080}, {960, 540}, {0, 0}},
    };
    for (const auto& c : cases) {
        // Starts at -1 so that the case without a window proves that zeros are written.
        int32_t w = -1, h = -1;
        MainBufferSize(c.window[0], c.window[1], c.render[0], c.render[1], c.pixels[0], c.pixels[1], &w, &h);
        EXPECT_EQ(w, c.buffer[0]) << c.what;
        EXPECT_EQ(h, c.buffer[1]) << c.what;
    }
}

// A suite name of its own, since GoogleTest does not allow TEST and TEST_F in the same suite.
class RenderQualityRendererTest : public RendererFixture {};

TEST_F(RenderQualityRendererTest, LowDetailDrawsASmallerSceneWithCheaperSamplers) {
    // This list replaces the fixture's default settings entirely. MSAAS and the render scale stay
    // unset, so the low-detail profile decides them.
    Start(kGpuBackendOpenGL,
          {{"BackBufferW", 1280}, {"BackBufferH", 720}, {"MultiScreen", 1}, {"Detail", 2}});
    ASSERT_EQ(mResult, kResultOk);
    EXPECT_EQ(gRenderQuality.lowDetail, 1);
    // The scene is laid out at the render size and drawn at half its pixels each way.
    EXPECT_EQ(mRenderer->RenderWidth(), 1280);
    EXPECT_EQ(mRenderer->RenderHeight(), 720);
    EXPECT_EQ(mRenderer->PixelWidth(), 640);
    EXPECT_EQ(mRenderer->PixelHeight(), 360);
    // With the scene's targets bound, the reported target size stays that of the layout, 1280 x
    // 720, although the texture has 640 x 360 pixels.
    mRenderer->SetRenderTargets(mRenderer->mSceneColour, mRenderer->mSceneDepth, 0);
    EXPECT_EQ(Renderer_GetTargetWidth(), 1280);
    EXPECT_EQ(Renderer_GetTargetHeight(), 720);
    // Layout coordinates are halved on the way to pixels, and the layout's far corner lands
    // exactly on the target's edge.
    int32_t l = 100, t = 50, r = 1280, b = 720;
    mRenderer->LayoutToPixels(&l, &t, &r, &b);
    EXPECT_EQ(l, 50);
    EXPECT_EQ(t, 25);
    EXPECT_EQ(r, 640);
    EXPECT_EQ(b, 360);
    EXPECT_EQ(mRenderer->SampleCount(), 1);
    EXPECT_EQ(mRenderer->Anisotropy(), 1);
    // A window of twice the scene's pixels: its back buffer holds the scene's, the picture fills it,
    // and the pointer still maps from the window's own pixels to the layout.
    mRenderer->UpdateForWindowSizeChange(mRenderer->MainWindow(), 1280, 720);
    EXPECT_EQ(mRenderer->SwapChainWidth(), 640);
    EXPECT_EQ(mRenderer->SwapChainHeight(), 360);
    float x, y, w, h;
    mRenderer->BufferPictureRect(&x, &y, &w, &h);
    EXPECT_FLOAT_EQ(w, 640.0f);
    EXPECT_FLOAT_EQ(h, 360.0f);
    // The window now has the layout's size, so a point maps to itself; taken from the 640 x 360
    // buffer instead, it would come out at 1280 x 720.
    int32_t px = 640, py = 360;
    mRenderer->WindowToRender(&px, &py);
    EXPECT_EQ(px, 640);
    EXPECT_EQ(py, 360);
    // The shaders of the environment cube's reflections have low-detail forms.
    for (int32_t slot : {8, 10, 11, 12, 13, 14})
        EXPECT_STRNE(PixelShaderSource(slot, 1), PixelShaderSource(slot, 0)) << slot;
    // Start changed this global and the fixture's TearDown does not restore it, so later tests
    // would otherwise inherit low detail.
    gRenderQuality = ProfileQuality(false);
}

// The GL device compiles a shader when it is first bound, so a source that does not compile would
// show only when a table draws with it: each of the renderer's shaders compiles here, at the high
// (1) and the low (2) detail level.
class RendererShadersTest : public RendererFixture, public testing::WithParamInterface<int> {};

TEST_P(RendererShadersTest, EveryShaderCompiles) {
    const int detail = GetParam();
    Start(kGpuBackendOpenGL, {{"BackBufferW", 320}, {"BackBufferH", 200}, {"MultiScreen", 1}, {"Detail", detail}});
    ASSERT_EQ(mResult, kResultOk);
    EXPECT_EQ(gRenderQuality.lowDetail, detail == 2 ? 1 : 0);
    // A vertex format may have no shader, and its slot is skipped; every pixel shader slot must
    // hold one. The pointer is tested before Compile, and EXPECT rather than ASSERT lets one run
    // report all the shaders that fail.
    for (int32_t slot = 0; slot < kVertexFormatCount; ++slot)
        if (VertexShaderSource(slot)) {
            EXPECT_TRUE(mRenderer->mVertexShaders[slot] && mRenderer->mVertexShaders[slot]->Compile())
                << "vertex shader " << slot;
        }
    for (int32_t slot = 0; slot < kPixelShaderCount; ++slot)
        EXPECT_TRUE(mRenderer->mPixelShaders[slot] && mRenderer->mPixelShaders[slot]->Compile())
            << "pixel shader " << slot;
    gRenderQuality = ProfileQuality(false);
}

// The values are passed on as the Detail setting, so both levels are covered whichever GL renderer
// runs the tests.
INSTANTIATE_TEST_SUITE_P(HighAndLowDetail, RendererShadersTest, testing::Values(1, 2));

} // namespace render_quality_test

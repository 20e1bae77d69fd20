// The renderer on the OpenGL backend (software rasteriser, offscreen video driver).

#include "RendererTestSupport.h"
#include "platform/RendererApi.h"
#include "support/ChildWait.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <cstring>

namespace lumenor_renderer_test {

using renderer_test::DebugText;
using renderer_test::RendererFixture;

class LumenorRendererGlTest : public RendererFixture {
protected:
    void SetUp() override {
        Start(kGpuBackendOpenGL);
        ASSERT_EQ(mResult, kResultOk) << DebugText();
        ASSERT_EQ(mRenderer->IsDeviceReady(), 1) << DebugText();
    }

    // A format-2 mesh (position, texture coordinates) covering x0..x1 of clip space at depth z,
    // drawn as a strip.
    int32_t QuadMesh(float x0, float x1, float z) {
        const float v[4][5] = {{x0, 1, z, 0, 0}, {x1, 1, z, 1, 0}, {x0, -1, z, 0, 1}, {x1, -1, z, 1, 1}};
        const uint16_t idx[4] = {0, 1, 2, 3};
        return mRenderer->CreateMesh(2, v, 4, idx, 4, 0);
    }
    void IdentityMatrices() {
        const float id[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        mRenderer->SetViewMatrix(id);
        mRenderer->SetProjectionMatrix(id);
        mRenderer->SetModelMatrix(id);
    }
    void DrawMesh(int32_t mesh) {
        mRenderer->BindGeometry(mesh, 0);
        mRenderer->Context()->DrawIndexed(4, 0, 0);
    }
    static const uint8_t* At(const std::vector<uint8_t>& px, int w, int x, int y) {
        return &px[(y * w + x) * 4];
    }
};

TEST_F(LumenorRendererGlTest, TheDefaultCheckerboardDrawnThroughTheQuadRingReadsBack) {
    EXPECT_EQ(mRenderer->FeatureLevel(), kGpuFeatureLevel11_0);
    ASSERT_EQ(mRenderer->BeginFrame(1), 1);
    const int32_t target = mRenderer->CreateColourTarget(64, 64, 0, 1);
    mRenderer->SetRenderTargets(target, -1, 0);
    EXPECT_EQ(Renderer_GetTargetWidth(), 64);
    // A quarter of the 256 x 256 texture drawn 1:1: eight squares of 8 x 8 pixels each way.
    mRenderer->DrawTexturedRect({0, 0, 0, 64, 64, 0, 0, 0.25f, 0.25f});
    auto px = ReadTarget(target);
    int wrong = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint8_t want = ((x / 8 + y / 8) % 2 == 0) ? 255 : 0;
            const uint8_t* p = At(px, 64, x, y);
            if (p[0] != want || p[1] != want || p[2] != want || p[3] != 255) ++wrong;
        }
    EXPECT_EQ(wrong, 0);

    // A flat quad shows the current colour (the white texel of the checkerboard times it).
    Renderer_SetColourRGB(1, 0, 0);
    mRenderer->DrawQuad(10, 20, 30, 40);
    px = ReadTarget(target);
    EXPECT_EQ(At(px, 64, 12, 22)[0], 255);
    EXPECT_EQ(At(px, 64, 12, 22)[1], 0);
    EXPECT_EQ(At(px, 64, 39, 59)[1], 0);
    EXPECT_EQ(At(px, 64, 9, 22)[1], ((9 / 8 + 22 / 8) % 2 == 0) ? 255 : 0);
    EXPECT_EQ(mRenderer->mRingIndexCount, 12);
    mRenderer->EndFrame(1, 1);
}

TEST_F(LumenorRendererGlTest, ReversedDepthKeepsTheNearerOfTwoQuads) {
    const int32_t colour = mRenderer->CreateColourTarget(64, 64, 0, 1);
    const int32_t depth = mRenderer->CreateDepthTarget(64, 64, 0, 1);
    const int32_t red = SolidTexture(1, 1, 255, 0, 0, 255);
    const int32_t green = SolidTexture(1, 1, 0, 255, 0, 255);
    mRenderer->SetRenderTargets(colour, depth, 0);
    Renderer_ClearDepth();
    mRenderer->mDepthTest = mRenderer->mDepthWrite = 1;
    mRenderer->ApplyDepthState();
    Renderer_SetCullNone();
    IdentityMatrices();
    // The near quad (larger depth) first, the far one after it: the far one loses.
    const int32_t nearQuad = QuadMesh(-1, 1, 0.8f), farQuad = QuadMesh(-1, 1, 0.3f);
    mRenderer->SetStageTexture(0, red, 0);
    DrawMesh(nearQuad);
    mRenderer->SetStageTexture(0, green, 0);
    DrawMesh(farQuad);
    auto px = ReadTarget(colour);
    EXPECT_EQ(At(px, 64, 32, 32)[0], 255);
    EXPECT_EQ(At(px, 64, 32, 32)[1], 0);
    std::vector<float> d(64 * 64);
    ASSERT_EQ(mRenderer->Context()->ReadTexture(mRenderer->mTextures[static_cast<size_t>(depth)].Get(), 0,
                                                d.data(), 64 * 4),
              kGpuOk);
    EXPECT_NEAR(d[32 * 64 + 32], 0.8f, 1e-5);
}

TEST_F(LumenorRendererGlTest, BlendMode5LastsOneDraw) {
    const int32_t colour = mRenderer->CreateColourTarget(64, 64, 0, 1);
    const int32_t halfRed = SolidTexture(1, 1, 255, 0, 0, 128);
    mRenderer->SetRenderTargets(colour, -1, 0);
    mRenderer->SetBlendMode(0); // alpha blending, as a frame begins
    Renderer_SetColourRGB(0, 1, 0);
    mRenderer->DrawQuad(0, 0, 64, 64);
    IdentityMatrices();
    const int32_t left = QuadMesh(-1, 0, 0.5f), right = QuadMesh(0, 1, 0.5f);
    mRenderer->SetStageTexture(0, halfRed, 4); // opaque for this draw
    EXPECT_EQ(mRenderer->mBlendMode, 5);
    DrawMesh(left);
    mRenderer->SetStageTexture(0, halfRed, 0); // back to the mode before it
    EXPECT_EQ(mRenderer->mBlendMode, 0);
    DrawMesh(right);
    auto px = ReadTarget(colour);
    const uint8_t* l = At(px, 64, 16, 32);
    const uint8_t* r = At(px, 64, 48, 32);
    EXPECT_EQ(l[0], 255);
    EXPECT_EQ(l[1], 0);
    EXPECT_NEAR(r[0], 128, 2);
    EXPECT_NEAR(r[1], 127, 2);
}

TEST_F(LumenorRendererGlTest, AFrameReachesTheMainWindowLetterboxed) {
    // Render size 600 x 600 in a 64 x 64 window: the picture fills it.
    ASSERT_EQ(mRenderer->BeginFrame(1), 1);
    Renderer_SetColourRGB(0, 0, 1);
    mRenderer->DrawQuad(0, 0, 600, 600);
    mRenderer->EndFrame(0, 1);
    GpuRef<GpuTexture2D> back;
    ASSERT_EQ(mRenderer->MainSwapChain()->GetBuffer(0, back.Put()), kGpuOk);
    std::vector<uint8_t> px(64 * 64 * 4);
    ASSERT_EQ(mRenderer->Context()->ReadTexture(back.Get(), 0, px.data(), 64 * 4), kGpuOk);
    // The window's buffers hold B, G, R, A.
    EXPECT_EQ(At(px, 64, 32, 32)[0], 255);
    EXPECT_EQ(At(px, 64, 32, 32)[2], 0);
}

// Alt+Enter's switch, there and back twice: the full screen is drawn at its mode's size from the
// first frame after the switch, and back in a window the window takes exactly its place and size
// again (not the mode's, nor a size that grows at each round).
TEST_F(LumenorRendererGlTest, TheWindowSwitchComesBackToTheWindowsPlaceAndSize) {
    HostWindow* main = mRenderer->MainWindow();
    mRenderer->SetFullscreenModeSize(128, 96);
    ASSERT_EQ(Host_MoveWindowClient(main, 40, 30, 80, 48), 1);
    for (int round = 0; round < 2; ++round) {
        mRenderer->SetFullscreen(1);
        EXPECT_EQ(mRenderer->WindowWidth(), 128) << "round " << round;
        EXPECT_EQ(mRenderer->WindowHeight(), 96) << "round " << round;
        mRenderer->SetFullscreen(0);
        HostRect client{};
        int32_t x = 0, y = 0;
        ASSERT_EQ(Host_GetClientRect(main, &client), 1);
        ASSERT_EQ(Host_ClientToScreen(main, &x, &y), 1);
        EXPECT_EQ(x, 40) << "round " << round;
        EXPECT_EQ(y, 30) << "round " << round;
        EXPECT_EQ(client.right, 80) << "round " << round;
        EXPECT_EQ(client.bottom, 48) << "round " << round;
        EXPECT_EQ(mRenderer->WindowWidth(), 80) << "round " << round;
    }
}

// A context the backend refuses as unusable: creation fails with its result, nothing crashes and
// frames report failure.
TEST(LumenorRendererNoGl, AnUnusableContextFailsRendererCreation) {
    class Fixture : public RendererFixture {
    public:
        void TestBody() override {}
        void Run() {
            GpuGl_SetRequiredVersion(99);
            Start(kGpuBackendOpenGL);
            EXPECT_EQ(mResult, kGpuErrUnsupported);
            EXPECT_NE(DebugText().find("error\n"), std::string::npos);
            EXPECT_EQ(mRenderer->IsReady(), 1);
            EXPECT_EQ(mRenderer->IsDeviceReady(), 0);
            EXPECT_EQ(mRenderer->Device(), nullptr);
            EXPECT_EQ(mRenderer->BeginFrame(1), 0);
            EXPECT_EQ(mRenderer->EndFrame(1, 1), 1);
            mRenderer->DrawQuad(0, 0, 10, 10);
            mRenderer->UpdateForWindowSizeChange(mRenderer->MainWindow(), 100, 100);
            TearDown();
        }
    } f;
    f.Run();
}

// No GL at all (a video driver without it): the windows cannot carry a context and creation
// fails with its result, in a process of its own started afresh.
TEST(LumenorRendererNoGl, NoGlVideoDriverFailsRendererCreation) {
    if (std::getenv("PB_NO_GL_CHILD")) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        class Fixture : public RendererFixture {
        public:
            void TestBody() override {}
            HResult Run() {
                Start(kGpuBackendOpenGL);
                const HResult r = mResult;
                TearDown();
                return r;
            }
        } f;
        const HResult r = f.Run();
        std::fprintf(stderr, "Failed to Init Renderer.  Result = %d\n", r);
        std::exit(r < 0 ? 3 : 4);
    }
    TempDir dir;
    EXPECT_EQ(child_wait::RunTestAfresh("LumenorRendererNoGl.NoGlVideoDriverFailsRendererCreation",
                                        "PB_NO_GL_CHILD", 120, dir.File("stderr.txt")),
              3);
    EXPECT_NE(dir.Read("stderr.txt").find("Failed to Init Renderer.  Result = -"), std::string::npos)
        << dir.Read("stderr.txt");
}

} // namespace lumenor_renderer_test

#include "RendererTestSupport.h"
#include "engine/SafeArea.h"
#include "platform/BitmapHeader.h"
#include "platform/RendererApi.h"
#include "platform/FrameTiming.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace frame_timing_test {

using renderer_test::RendererFixture;

int Ok() {
    return 1;
}
int Fail() {
    return 0;
}
int SetStyle(int32_t) {
    return 1;
}
int gFpsX = -1, gFpsY = -1;
int PrintFps(int x, int y, double) {
    gFpsX = x, gFpsY = y;
    return 1;
}

class FrameTimingTest : public RendererFixture {
protected:
    void SetUp() override {
        Start(kGpuBackendNull);
        const FrameHooks hooks{Ok, SetStyle, PrintFps, Ok, Ok, Ok, nullptr, nullptr};
        FrameTiming_SetHooks(&hooks);
        InitScreenSize();
        gLastPerfCount = 0;
        gLastTickCount = 0;
        gFps = 0;
        gShowFps = 0;
        gDraw2D.clipMode = 0;
    }
    void TearDown() override {
        gShowFps = 0; // a test that shows the frame rate leaves it off for the tests after it
        FrameTiming_SetHooks(nullptr);
        Layout_SetHooks(nullptr);
        RendererFixture::TearDown();
    }
    const RingVertex* Ring() {
        return reinterpret_cast<const RingVertex*>(
            GpuNull_BufferData(mRenderer->mRingBuffers[mRenderer->mRingIndex].Get())->data());
    }
};

TEST_F(FrameTimingTest, TheCounterAdvancesAFixedSixteenMilliseconds) {
    InitPerformanceCounter();
    ASSERT_EQ(gHasPerfCounter, 1);
    UpdateFrameTiming();
    EXPECT_EQ(gFrameTimeMs, 16);
    EXPECT_FLOAT_EQ(gFrameScale, 0.5f);
    EXPECT_EQ(gFrameClockMs, 16);
    // The step stays 16 ms however long the frames take (the texture clock follows the wall
    // clock: RunLoopTest).
    for (int i = 0; i < 50; ++i) UpdateFrameTiming();
    EXPECT_EQ(gFrameTimeMs, 16);
    EXPECT_GE(gFrameClockMs, 16);
    // Time steps are not frames: the waits step the clock without drawing.
    EXPECT_EQ(gFps, 0.0);

    // Without a counter: the measured milliseconds; two steps in one millisecond count as 1.
    gHasPerfCounter = 0;
    UpdateFrameTiming();
    EXPECT_EQ(gFrameTimeMs, 0);
    EXPECT_EQ(gFrameScale, 0.0f);
    EXPECT_EQ(gFrameClockMs, 0);
    gLastTickCount = Host_GetTickCount64();
    UpdateFrameTiming();
    EXPECT_GE(gFrameTimeMs, 1);
    InitPerformanceCounter();
}

// The frame counter counts drawn frames by the wall clock, however many time steps the waits
// take between them.
TEST_F(FrameTimingTest, TheFrameRateIsThatOfDrawnFrames) {
    InitPerformanceCounter();
    CountDrawnFrame();
    gFps = 0;
    for (int frame = 0; frame < 4; ++frame) {
        for (int i = 0; i < 100; ++i) UpdateFrameTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        CountDrawnFrame();
    }
    EXPECT_GT(gFps, 2.0);
    EXPECT_LE(gFps, 20.0) << "four frames 50 ms apart are at most 20 a second";
}

TEST_F(FrameTimingTest, FramesResetTheDrawStateAndTheSafeArea) {
    SetDrawAlpha(10);
    EXPECT_EQ(BeginFrame(5), 1); // the main screen
    EXPECT_EQ(gDraw2D.alpha, 255);
    EXPECT_EQ(gDraw2D.previousAlpha, 10);
    EXPECT_EQ(mRenderer->mBlendMode, 0);
    EXPECT_EQ(mRenderer->mDepthTest, 1);
    EXPECT_EQ(gScreenSize[0], 600);
    EXPECT_EQ(gSafeArea.width, 570);
    EXPECT_EQ(gSafeArea.left, 15);
    gShowFps = 1;
    EXPECT_EQ(EndFrame(), 1);
    EXPECT_EQ(gFpsX, gSafeArea.left);
    EXPECT_EQ(gFpsY, gSafeArea.bottom - 22);
    // A failing service ends the frame with 0 before the present.
    const FrameHooks failing{nullptr, nullptr, nullptr, nullptr, Fail, nullptr, nullptr, nullptr};
    FrameTiming_SetHooks(&failing);
    BeginFrame(1);
    GpuNull_ClearCalls();
    EXPECT_EQ(EndFrame(), 0);
    EXPECT_TRUE(GpuNull_Calls().empty());
}

TEST_F(FrameTimingTest, DrawColourAndAlpha) {
    SetDrawColour(128, 128, 128);
    EXPECT_FLOAT_EQ(gDraw2D.colour[0], 1.0f);
    EXPECT_EQ(gDraw2D.colourBytes[2], 255);
    SetDrawColour(64, 0, 255);
    EXPECT_FLOAT_EQ(gDraw2D.colour[0], 0.5f);
    EXPECT_FLOAT_EQ(gDraw2D.colour[1], 0.0f);
    EXPECT_FLOAT_EQ(gDraw2D.colour[2], 1.9921875f);
    EXPECT_EQ(gDraw2D.colourBytes[2], 128); // R
    EXPECT_EQ(gDraw2D.colourBytes[1], 0);
    EXPECT_EQ(gDraw2D.colourBytes[0], 255); // B
    SetDrawAlpha(51);
    EXPECT_NEAR(gDraw2D.colour[3], 0.2f, 1e-6);
    EXPECT_EQ(gDraw2D.fillColour[3], 51);
    SetQuadClipMode(3);
    EXPECT_EQ(gDraw2D.clipMode, 0);
}

TEST_F(FrameTimingTest, FlatRectanglesInAColourOfTheirOwnKeepTheRendererColour) {
    // The renderer's current colour is what DrawScreenRect draws in; the debug blocks and the GUI's
    // rectangles bring their own colour (they were drawn white).
    Renderer_SetColourRGB(1.0f, 1.0f, 1.0f);
    SetDrawAlpha(255);
    const struct {
        const char* name;
        bool fill;
        uint8_t r, g, b, alpha;
        float expected[4];
    } cases[] = {
        {"lit bit", false, 0xFF, 0x80, 0x00, 255, {1.0f, 0x80 / 255.0f, 0.0f, 1.0f}},
        {"block background", false, 0, 0, 0, 255, {0, 0, 0, 1.0f}},
        {"fill at half alpha", true, 0, 255, 0, 128, {0, 1.0f, 0, 128 / 255.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetDrawAlpha(c.alpha);
        mRenderer->mRingVertexCount = 0;
        if (c.fill) {
            gDraw2D.fillColour[0] = c.b; // B, G, R
            gDraw2D.fillColour[1] = c.g;
            gDraw2D.fillColour[2] = c.r;
            EXPECT_EQ(DrawFillRect(10, 20, 30, 40), 1);
        } else {
            EXPECT_EQ(DrawColouredRect(10, 20, 30, 40, c.r, c.g, c.b), 1);
        }
        for (int v = 0; v < 4; ++v) {
            EXPECT_FLOAT_EQ(Ring()[v].r, c.expected[0]);
            EXPECT_FLOAT_EQ(Ring()[v].g, c.expected[1]);
            EXPECT_FLOAT_EQ(Ring()[v].b, c.expected[2]);
            EXPECT_FLOAT_EQ(Ring()[v].a, c.expected[3]);
        }
        EXPECT_FLOAT_EQ(Ring()[3].x, 10 + 30 - 0.5f);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(mRenderer->mCurrentColour[i], 1.0f);
    }
    for (uint8_t& c : gDraw2D.fillColour) c = 255;
    SetDrawAlpha(255);
}

TEST_F(FrameTimingTest, BitmapQuadsAndTheirFlags) {
    BitmapHeader b{};
    b.texelFactorX = 1.0f / 64;
    b.texelFactorY = 1.0f / 32;
    b.textureHandle = 0;
    BitmapQuad q{&b, 0, 0, 64, 32, 10, 20, 64, 32, 0};
    BeginFrame(1);
    ASSERT_EQ(DrawBitmapQuad(&q), 1);
    const RingVertex* v = Ring();
    EXPECT_EQ(v[0].x, 10);
    EXPECT_EQ(v[0].u, 0);
    EXPECT_EQ(v[0].v, 0);
    EXPECT_EQ(v[3].u, 1);
    EXPECT_EQ(v[3].v, 1);
    q.flags = 3; // both mirrors: a half turn
    DrawBitmapQuad(&q);
    EXPECT_EQ(v[4].u, 1);
    EXPECT_EQ(v[4].v, 1);
    EXPECT_EQ(v[7].u, 0);
    EXPECT_EQ(v[7].v, 0);
    q.flags = 4; // quarter turn: each corner takes the next clockwise corner's coordinates
    DrawBitmapQuad(&q);
    EXPECT_EQ(v[8].u, 1); // top-left takes top-right's (1, 0)
    EXPECT_EQ(v[8].v, 0);
    EXPECT_EQ(v[10].u, 0); // bottom-left takes top-left's (0, 0)
    EXPECT_EQ(v[10].v, 0);

    // Clip mode 2 trims to the target and moves the texture coordinates with the edge.
    SetQuadClipMode(2);
    q.flags = 0;
    q.dstX = -32;
    DrawBitmapQuad(&q);
    EXPECT_EQ(v[12].x, 0);
    EXPECT_FLOAT_EQ(v[12].u, 0.5f);
    q.dstX = -100;
    EXPECT_EQ(DrawBitmapQuad(&q), 0);
    SetQuadClipMode(0);
    EXPECT_EQ(gClipRect.right, 600);

    BitmapQuad r{&b, 0, 0, 64, 32, 100, 100, 20, 10, 0};
    EXPECT_EQ(DrawBitmapQuadRotated(&r, 90.0f), 1);
    const RingVertex* w = Ring() + 16;
    EXPECT_NEAR(w[0].x, 99.5f + 5.0f, 1e-4);
    EXPECT_NEAR(w[0].y, 99.5f - 10.0f, 1e-4);
    EXPECT_EQ(DrawBitmapRegion(&b, 32, 0, 5, 6, 16, 8), 1);
    EXPECT_FLOAT_EQ(Ring()[20].u, 0.5f);
    EXPECT_EQ(Ring()[21].x, 21);
}

TEST(QuaternionSlerpTest, ShorterArcAndEnds) {
    const CQuaternion a{0, 0, 0, 1};
    CQuaternion b{0, 0, -0.70710678f, -0.70710678f};
    CQuaternion out{};
    QuaternionSlerp(&a, &b, &out, 0.5f);
    EXPECT_FLOAT_EQ(b.w, 0.70710678f); // negated for the shorter way
    EXPECT_NEAR(out.z, 0.38268343f, 1e-5);
    EXPECT_NEAR(out.w, 0.92387953f, 1e-5);
    CQuaternion same = a;
    QuaternionSlerp(&a, &same, &out, 0.25f);
    EXPECT_FLOAT_EQ(out.w, 1.0f);
}

} // namespace frame_timing_test

#include "engine/SafeArea.h"
#include "platform/BitmapHeader.h"
#include "platform/Blit2D.h"
#include "platform/FrameTiming.h"
#include "platform/HeadlessRenderer.h"
#include "platform/ScreenTransition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A bitmap record over the renderer's default texture: 256 x 256, 8 x 8 squares, white where
// (x / 8 + y / 8) is even.
BitmapHeader Checkerboard(uint16_t width = 256, uint16_t height = 256) {
    BitmapHeader b{};
    b.width = width;
    b.height = height;
    b.imageWidth = width;
    b.imageHeight = height;
    b.texelFactorX = 1.0f / 256.0f;
    b.texelFactorY = 1.0f / 256.0f;
    b.textureHandle = 0;
    return b;
}

// The quads the ring received since the last clear (null backend): four vertices each.
struct Quad {
    RingVertex v[4];
    float X0() const { return v[0].x; }
    float X1() const { return v[3].x; }
    float Y0() const { return v[0].y; }
    float Y1() const { return v[3].y; }
};

class Recorder {
public:
    explicit Recorder(LumenorRenderer* r) : mR(r) { Mark(); }
    void Mark() {
        mStart = mR->mRingVertexCount;
        mRing = mR->mRingIndex;
    }
    std::vector<Quad> Quads() const {
        std::vector<Quad> out;
        const std::vector<uint8_t>* bytes = GpuNull_BufferData(mR->mRingBuffers[mRing].Get());
        if (!bytes) return out;
        for (int32_t v = mStart; v + 4 <= mR->mRingVertexCount; v += 4) {
            Quad q;
            std::memcpy(q.v, bytes->data() + size_t(v) * sizeof(RingVertex), sizeof q.v);
            out.push_back(q);
        }
        return out;
    }

private:
    LumenorRenderer* mR;
    int32_t mStart = 0;
    int32_t mRing = 0;
};

// The 2D state as a frame begins it.
void FreshDrawState() {
    gDraw2D.alpha = gDraw2D.previousAlpha = 255;
    for (int i = 0; i < 4; ++i) {
        gDraw2D.colourBytes[i] = gDraw2D.fillColour[i] = 255;
        gDraw2D.colour[i] = 1.0f;
    }
    gDraw2D.clipMode = 0;
}

} // namespace

TEST(ScreenTransitionTest, FadesDrawTheirColourAndRestoreTheAlpha) {
    HeadlessRenderer hr(kGpuBackendNull);
    ASSERT_TRUE(hr.ok);
    hr.BindScreenTarget(64, 48);
    FreshDrawState();
    SetDrawAlpha(200);
    Recorder rec(hr.renderer.get());

    ASSERT_EQ(ScreenTransition_FadeBlack(nullptr, 0.5f), 1);
    std::vector<Quad> q = rec.Quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_FLOAT_EQ(q[0].X0(), -0.5f);
    EXPECT_FLOAT_EQ(q[0].X1(), 63.5f);
    EXPECT_FLOAT_EQ(q[0].Y1(), 47.5f);
    EXPECT_EQ(q[0].v[0].r, 0.0f);
    EXPECT_FLOAT_EQ(q[0].v[0].a, 127.0f / 255.0f);
    EXPECT_EQ(gDraw2D.alpha, 200);
    EXPECT_EQ(gDraw2D.fillColour[3], 200);
    // The renderer's own colour is left as it was.
    EXPECT_EQ(hr.renderer->mCurrentColour[0], 1.0f);

    rec.Mark();
    ASSERT_EQ(ScreenTransition_FadeWhiteRsid(0, 1.0f), 1);
    q = rec.Quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_FLOAT_EQ(q[0].v[0].g, 250.0f / 255.0f);
    EXPECT_FLOAT_EQ(q[0].v[0].a, 1.0f);
    EXPECT_EQ(gDraw2D.alpha, 200);

    // With an image the fade is a quad of the whole bitmap over the screen.
    const BitmapHeader board = Checkerboard();
    rec.Mark();
    ASSERT_EQ(ScreenTransition_FadeWhite(&board, 0.25f), 1);
    q = rec.Quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_FLOAT_EQ(q[0].X1(), 64.0f);
    EXPECT_FLOAT_EQ(q[0].v[3].u, 1.0f);
    EXPECT_FLOAT_EQ(q[0].v[0].a, 63.0f / 255.0f);
}

TEST(ScreenTransitionTest, WipesZoomSplitAndBlinds) {
    HeadlessRenderer hr(kGpuBackendNull);
    ASSERT_TRUE(hr.ok);
    hr.BindScreenTarget(64, 64);
    FreshDrawState();
    Recorder rec(hr.renderer.get());
    const BitmapHeader wide = Checkerboard(64, 64);

    // The soft-edge wipe with t 1 on a bitmap as wide as the screen: one solid quad, then 63
    // one-texel strips fading out, the last ending at the right edge; alpha 255 after.
    SetDrawAlpha(90);
    ASSERT_EQ(ScreenTransition_WipeFromLeft(&wide, 1.0f), 1);
    std::vector<Quad> q = rec.Quads();
    ASSERT_EQ(q.size(), 64u);
    EXPECT_FLOAT_EQ(q[0].X1(), 1.0f);
    EXPECT_FLOAT_EQ(q[0].v[0].a, 90.0f / 255.0f);
    EXPECT_FLOAT_EQ(q[1].v[0].a, 251.0f / 255.0f);
    EXPECT_FLOAT_EQ(q[63].X0(), 63.0f);
    EXPECT_FLOAT_EQ(q[63].X1(), 64.0f);
    EXPECT_FLOAT_EQ(q[63].v[0].a, 3.0f / 255.0f);
    EXPECT_EQ(gDraw2D.alpha, 255);

    // From the right: strips at rising alpha from the covered part's left edge, then the rest.
    rec.Mark();
    ASSERT_EQ(ScreenTransition_WipeFromRight(&wide, 0.5f), 1);
    q = rec.Quads();
    ASSERT_EQ(q.size(), 32u);
    EXPECT_FLOAT_EQ(q[0].X0(), 32.0f);
    EXPECT_EQ(q[0].v[0].a, 0.0f);
    EXPECT_FLOAT_EQ(q[31].X1(), 64.0f);

    // The resource form and the rectangle without an image.
    rec.Mark();
    ASSERT_EQ(ScreenTransition_WipeFromBottomRsid(0, 0.25f), 1);
    q = rec.Quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_FLOAT_EQ(q[0].Y0(), 47.5f);
    EXPECT_FLOAT_EQ(q[0].Y1(), 63.5f);
    EXPECT_EQ(q[0].v[0].r, 0.0f);

    rec.Mark();
    ASSERT_EQ(ScreenTransition_Zoom(&wide, 0.5f), 1);
    q = rec.Quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_FLOAT_EQ(q[0].X0(), 16.0f);
    EXPECT_FLOAT_EQ(q[0].Y1(), 48.0f);

    rec.Mark();
    ASSERT_EQ(ScreenTransition_Split(&wide, 0.5f), 1);
    q = rec.Quads();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_FLOAT_EQ(q[0].X1(), 16.0f);
    EXPECT_FLOAT_EQ(q[0].v[0].u, 16.0f / 256.0f);
    EXPECT_FLOAT_EQ(q[1].X0(), 48.0f);
    EXPECT_EQ(ScreenTransition_Split(nullptr, 0.5f), 0);
    rec.Mark();
    EXPECT_EQ(ScreenTransition_SplitRsid(0, 0.5f), 1);
    EXPECT_EQ(rec.Quads().size(), 2u);

    rec.Mark();
    ASSERT_EQ(ScreenTransition_BlindsVertical(&wide, 0.5f), 1);
    q = rec.Quads();
    ASSERT_EQ(q.size(), 9u);
    EXPECT_FLOAT_EQ(q[8].X0(), 64.0f);
    EXPECT_FLOAT_EQ(q[1].X1() - q[1].X0(), 4.0f);
    EXPECT_EQ(ScreenTransition_BlindsHorizontal(nullptr, 0.5f), 0);
}

TEST(ScreenTransitionTest, ColumnsAndMelt) {
    HeadlessRenderer hr(kGpuBackendNull);
    ASSERT_TRUE(hr.ok);
    hr.BindScreenTarget(80, 40);
    FreshDrawState();
    Recorder rec(hr.renderer.get());
    const BitmapHeader board = Checkerboard(160, 80);

    EXPECT_EQ(ScreenTransition_Columns(&board, 0.02f), 1);
    EXPECT_TRUE(rec.Quads().empty());
    EXPECT_EQ(ScreenTransition_Columns(nullptr, 0.5f), 0);
    ASSERT_EQ(ScreenTransition_Columns(&board, 1.0f), 1);
    std::vector<Quad> q = rec.Quads();
    ASSERT_EQ(q.size(), 22u);
    EXPECT_FLOAT_EQ(q[0].X1(), 80.0f);
    for (size_t i = 1; i < q.size(); ++i) EXPECT_GE(q[i].X0(), 80.0f) << i;

    // t 0 starts a melt downwards: every column starts empty and then grows past t.
    rec.Mark();
    ASSERT_EQ(ScreenTransition_Melt(&board, 0.0f), 1);
    q = rec.Quads();
    ASSERT_EQ(q.size(), 30u);
    for (const Quad& c : q) EXPECT_FLOAT_EQ(c.Y1(), 0.0f);
    rec.Mark();
    ASSERT_EQ(ScreenTransition_Melt(&board, 0.5f), 1);
    q = rec.Quads();
    float grown = 0.0f;
    for (const Quad& c : q) {
        EXPECT_GE(c.Y1(), 20.0f);
        EXPECT_LE(c.Y1(), 40.0f);
        grown += c.Y1() - 20.0f;
    }
    EXPECT_GT(grown, 0.0f);
    // t 1 starts one upwards.
    ASSERT_EQ(ScreenTransition_Melt(&board, 1.0f), 1);
    rec.Mark();
    ASSERT_EQ(ScreenTransition_Melt(&board, 0.5f), 1);
    for (const Quad& c : rec.Quads()) EXPECT_LE(c.Y1(), 20.0f);
    EXPECT_EQ(ScreenTransition_MeltRsid(0, 0.5f), 0);

    EXPECT_EQ(ScreenTransition_ResourceId((5 << 16) + 0x123), (5 << 16) + 0x23);
    EXPECT_EQ(ScreenTransition_ResourceId(0x123), 0x123);
}

// On the software OpenGL device: the blit copies texels 1:1 inside the clip rectangle.
TEST(Blit2DTest, CopiesARegionOneToOne) {
    HeadlessRenderer hr(kGpuBackendOpenGL);
    if (!hr.ok) GTEST_SKIP() << "no OpenGL 4.5 device";
    const int32_t target = hr.BindScreenTarget(64, 64);
    FreshDrawState();
    hr.renderer->SetBlendMode(0);
    BitmapHeader board = Checkerboard();

    BlitDesc d;
    std::memset(&d, 0x55, sizeof d);
    ASSERT_EQ(Blit2D_InitDesc(&d), 1);
    EXPECT_EQ(d.bitmap, nullptr);
    EXPECT_EQ(d.srcW, -1);
    EXPECT_EQ(d.dstY, 0);
    EXPECT_EQ(Blit2D_InitDesc(nullptr), 0);
    EXPECT_EQ(Blit2D_Draw(&d), 0);

    // Source x -10, width 50: 40 columns from column 0, at the destination's left edge.
    d.bitmap = &board;
    d.srcX = -10;
    d.srcW = 50;
    d.srcH = 16;
    ASSERT_EQ(Blit2D_Draw(&d), 1);
    std::vector<uint8_t> px = hr.Read(target);
    auto red = [&](int x, int y) { return int(px[(size_t(y) * 64 + size_t(x)) * 4]); };
    EXPECT_EQ(red(0, 0), 255);
    EXPECT_EQ(red(8, 0), 0);
    EXPECT_EQ(red(8, 8), 255);
    EXPECT_EQ(red(39, 15), 0);
    EXPECT_EQ(red(32, 0), 255);
    EXPECT_EQ(red(48, 0), 0); // a white texel, not drawn: the target's clear colour
    EXPECT_EQ(red(0, 16), 0);

    // The whole bitmap with the default sizes, clipped to the screen; a second copy shifted left
    // by 4 shows the shifted pattern.
    hr.renderer->ClearCurrentTarget();
    ASSERT_EQ(Blit2D_InitDesc(&d), 1);
    d.bitmap = &board;
    d.dstX = -4;
    ASSERT_EQ(Blit2D_Draw(&d), 1);
    px = hr.Read(target);
    EXPECT_EQ(red(3, 0), 255);
    EXPECT_EQ(red(4, 0), 0);
    EXPECT_EQ(red(63, 48), 255);
    EXPECT_EQ(red(63, 56), 0);

    d.srcX = 300; // wholly outside the bitmap
    EXPECT_EQ(Blit2D_Draw(&d), 0);
    d.srcX = 0;
    d.dstX = 64; // clipped away
    EXPECT_EQ(Blit2D_Draw(&d), 1);
}

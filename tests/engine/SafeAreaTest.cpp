/*
 * Checks how the engine derives a safe area, a scale and a clip rectangle from the screen size,
 * and how bitmap drawing is cut to that rectangle. Three hooks replace the host: one gives the
 * screen size, one a layout offset, and one records draw calls instead of drawing. They work on
 * globals that SetUp resets, so a test changes a global, calls the engine, then reads the engine's
 * globals or the recorded calls.
 */
#include "engine/SafeArea.h"

#include <gtest/gtest.h>

#include <vector>

namespace safe_area_test {

uint16_t gTestScreen[2];
float gTestOffset[2];

struct DrawCall {
    int srcX, srcY, dstX, dstY, w, h;
};
std::vector<DrawCall> gDraws;
int gDrawResult = 1;

const uint16_t* TestScreenSize() {
    return gTestScreen;
}
// Either pointer may be null, for a caller that wants one axis only.
void TestLayoutOffset(float* x, float* y) {
    if (x) *x = gTestOffset[0];
    if (y) *y = gTestOffset[1];
}
int TestDrawRegion(BitmapHeader*, int sx, int sy, int dx, int dy, int w, int h) {
    gDraws.push_back({sx, sy, dx, dy, w, h});
    return gDrawResult;
}

class SafeAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        gTestScreen[0] = 1920;
        gTestScreen[1] = 1080;
        gTestOffset[0] = gTestOffset[1] = 0.0f;
        gDraws.clear();
        gDrawResult = 1;
        LayoutHooks hooks = {TestScreenSize, TestLayoutOffset, TestDrawRegion};
        Layout_SetHooks(&hooks);
    }
    void TearDown() override { Layout_SetHooks(nullptr); }
};

TEST_F(SafeAreaTest, FullHdScreen) {
    EXPECT_EQ(Layout_ComputeSafeArea(), 1);
    // The area is 95% of the screen, centred: 1920 * 0.95 = 1824, and the remaining 96 is split
    // into 48 on each side.
    EXPECT_EQ(gSafeArea.width, 1824);
    EXPECT_EQ(gSafeArea.height, 1026);
    EXPECT_EQ(gSafeArea.left, 48);
    EXPECT_EQ(gSafeArea.top, 27);
    EXPECT_EQ(gSafeArea.right, 1872);
    EXPECT_EQ(gSafeArea.bottom, 1053);
    EXPECT_EQ(gSafeArea.centreX, 960);
    EXPECT_EQ(gSafeArea.centreY, 540);
    EXPECT_FLOAT_EQ(gSafeAreaScale.x, 0.95f);
    EXPECT_EQ(gClipRect.left, 0);
    EXPECT_EQ(gClipRect.right, 1920);
    EXPECT_EQ(gClipRect.bottom, 1080);
    EXPECT_EQ(gClipRect.screenSize, gTestScreen);
}

TEST_F(SafeAreaTest, LayoutOffsetShiftsSafeAreaAndClipRect) {
    gTestOffset[0] = 10.7f; // truncated to 10
    gTestOffset[1] = -5.0f;
    Layout_ComputeSafeArea();
    // The offset is subtracted: 48 - 10 = 38 across, 27 + 5 = 32 down.
    EXPECT_EQ(gSafeArea.left, 38);
    EXPECT_EQ(gSafeArea.top, 32);
    EXPECT_EQ(gSafeArea.centreX, 950);
    EXPECT_EQ(gClipRect.left, -10);
    EXPECT_EQ(gClipRect.top, 5);
    EXPECT_EQ(gClipRect.right, 1910);
    EXPECT_EQ(gClipRect.bottom, 1085);
}

TEST_F(SafeAreaTest, ClipRectWithoutScreenRecord) {
    Layout_SetHooks(nullptr);
    EXPECT_EQ(ResetClipRect(), 1);
    EXPECT_EQ(gClipRect.screenSize, nullptr);
    EXPECT_EQ(gClipRect.right, 4096);
    EXPECT_EQ(gClipRect.bottom, 4096);
    EXPECT_EQ(SetClipRectToScreenInLayout(), 1);
    EXPECT_EQ(gClipRect.right, 4096);
}

TEST_F(SafeAreaTest, DrawBitmapRegionClipped) {
    Layout_ComputeSafeArea();
    // Set after Layout_ComputeSafeArea, which writes gClipRect itself and would undo these values.
    gClipRect = {100, 50, 300, 200, gTestScreen};
    // A glyph 10 wide drawn at left - 4 is drawn 6 wide from source x + 4.
    EXPECT_EQ(DrawBitmapRegionClipped(nullptr, 20, 30, 96, 60, 10, 12), 1);
    ASSERT_EQ(gDraws.size(), 1u);
    EXPECT_EQ(gDraws[0].srcX, 24);
    EXPECT_EQ(gDraws[0].dstX, 100);
    EXPECT_EQ(gDraws[0].w, 6);
    EXPECT_EQ(gDraws[0].h, 12);

    // Cut on the right and on both vertical sides.
    gDraws.clear();
    // Rows 45 to 205 against 50 to 200 lose 5 at the top and 5 at the bottom, so 160 becomes 150;
    // across, 300 - 295 = 5 remain.
    DrawBitmapRegionClipped(nullptr, 0, 0, 295, 45, 10, 160);
    ASSERT_EQ(gDraws.size(), 1u);
    EXPECT_EQ(gDraws[0].w, 5);
    EXPECT_EQ(gDraws[0].srcY, 5);
    EXPECT_EQ(gDraws[0].dstY, 50);
    EXPECT_EQ(gDraws[0].h, 150);

    // Wholly outside: nothing drawn, answer 1; a right edge on the clip's left is outside.
    gDraws.clear();
    EXPECT_EQ(DrawBitmapRegionClipped(nullptr, 0, 0, 90, 60, 10, 10), 1);
    EXPECT_EQ(DrawBitmapRegionClipped(nullptr, 0, 0, 300, 60, 10, 10), 1);
    EXPECT_EQ(DrawBitmapRegionClipped(nullptr, 0, 0, 150, 200, 10, 10), 1);
    EXPECT_EQ(DrawBitmapRegionClipped(nullptr, 0, 0, 150, 40, 10, 10), 1);
    EXPECT_TRUE(gDraws.empty());

    // The hook's answer is passed on when something is drawn, so 0 tells a failed draw from a
    // clipped one, which answers 1.
    gDrawResult = 0;
    EXPECT_EQ(DrawBitmapRegionClipped(nullptr, 0, 0, 150, 60, 10, 10), 0);
}

} // namespace safe_area_test

#include "gui/GUIUserControlledGraphic.h"

#include "gui/GUIUserGraphicSpecification.h"

#include "GUITextLabelTestSupport.h"

#include <memory>

namespace gui_user_controlled_graphic_test {

class GUIUserControlledGraphicTest : public GuiTextTest {
protected:
    // A 100 x 50 graphic at (50, 40) that may move between 0 and 200 on both axes in steps of 10
    // and zoom between 50 and 150 wide (20 to 100 high) in steps of 20 (10).
    std::unique_ptr<GUIUserControlledGraphic> Make() {
        auto g = std::make_unique<GUIUserControlledGraphic>(0, 100, 50, nullptr, 50, 40);
        g->mMinX = 0;
        g->mMaxX = 200;
        g->mDeltaX = 10;
        g->mMinY = 0;
        g->mMaxY = 200;
        g->mDeltaY = 10;
        g->mMinWidth = 50;
        g->mMaxWidth = 150;
        g->mDeltaWidth = 20;
        g->mMinHeight = 20;
        g->mMaxHeight = 100;
        g->mDeltaHeight = 10;
        return g;
    }

    int Hold(GUIUserControlledGraphic& g, uint32_t buttons) {
        SGUIEvent e = ButtonEvent(buttons, 0, 0);
        return g.HandleInput(&e);
    }
};

TEST_F(GUIUserControlledGraphicTest, HeldButtonsMoveWithinTheLimits) {
    auto g = Make();
    EXPECT_EQ(Hold(*g, 0x1000), 3);
    EXPECT_FLOAT_EQ(g->mLeft, 40);
    g->SetX(3);
    Hold(*g, 0x1000);
    EXPECT_FLOAT_EQ(g->mLeft, 0); // pulled to the limit
    Hold(*g, 0x1000);
    EXPECT_FLOAT_EQ(g->mLeft, 0);
    Hold(*g, 0x1000 | 0x0800); // both: the first wins
    EXPECT_FLOAT_EQ(g->mLeft, 0);
    Hold(*g, 0x0800);
    EXPECT_FLOAT_EQ(g->mLeft, 10);
    Hold(*g, 0x4000);
    EXPECT_FLOAT_EQ(g->mTop, 30);
    Hold(*g, 0x2000);
    EXPECT_FLOAT_EQ(g->mTop, 40);
    EXPECT_FLOAT_EQ(g->mPoly.mQuad.dstX, 10); // the quad moves along

    // Without limits (a UI file that gives none) the first key pulls the graphic to 0.
    GUIUserControlledGraphic bare(0, 100, 50, nullptr, 50, 40);
    Hold(bare, 0x0800);
    EXPECT_FLOAT_EQ(bare.mLeft, 0);
    Hold(bare, 0x1000);
    Hold(bare, 0x0800);
    EXPECT_FLOAT_EQ(bare.mLeft, 0);
}

TEST_F(GUIUserControlledGraphicTest, Zooming) {
    auto g = Make();
    Hold(*g, 0x0080);
    EXPECT_FLOAT_EQ(g->GetWidth(), 120);
    EXPECT_FLOAT_EQ(g->GetHeight(), 60);
    EXPECT_FLOAT_EQ(g->mLeft, 50);
    EXPECT_FLOAT_EQ(g->mMinX, -20); // it may move further left by what it grew
    EXPECT_FLOAT_EQ(g->mPoly.mDrawWidth, 120);
    Hold(*g, 0x0040 | 0x0080); // both: shrinks
    EXPECT_FLOAT_EQ(g->GetWidth(), 100);
    EXPECT_FLOAT_EQ(g->mMinX, 0);

    g->SetWidth(150);
    const float minX = g->mMinX;
    EXPECT_EQ(g->ResizeWidth(20), 0); // at its maximum: nothing changes
    EXPECT_FLOAT_EQ(g->mMinX, minX);
    EXPECT_EQ(g->ResizeWidth(-200), 1);
    EXPECT_FLOAT_EQ(g->GetWidth(), 50);
}

TEST_F(GUIUserControlledGraphicTest, DraggingFollowsThePointer) {
    auto g = Make();
    SGUIEvent e = PointerEvent(100, 60, 1);
    EXPECT_EQ(g->HandleInput(&e), 3);
    EXPECT_FLOAT_EQ(g->mLeft, 50); // the first event only records
    e = PointerEvent(120, 70, 1);
    g->HandleInput(&e);
    EXPECT_FLOAT_EQ(g->mLeft, 70);
    EXPECT_FLOAT_EQ(g->mTop, 50);
    e = PointerEvent(130, 70, 0); // lifted
    g->HandleInput(&e);
    e = PointerEvent(160, 80, 1); // pressed again elsewhere: no jump
    g->HandleInput(&e);
    EXPECT_FLOAT_EQ(g->mLeft, 70);
    e = PointerEvent(150, 80, 1);
    g->HandleInput(&e);
    EXPECT_FLOAT_EQ(g->mLeft, 60);

    // A press that starts outside begins its drag at the first event inside.
    auto h = Make();
    e = PointerEvent(10, 10, 1);
    h->HandleInput(&e);
    e = PointerEvent(60, 50, 1);
    h->HandleInput(&e);
    EXPECT_FLOAT_EQ(h->mLeft, 50);
    e = PointerEvent(70, 50, 1);
    h->HandleInput(&e);
    EXPECT_FLOAT_EQ(h->mLeft, 60);

    // Its clone is a plain graphic.
    std::unique_ptr<GUIControlBase> clone(g->Clone());
    EXPECT_EQ(dynamic_cast<GUIUserControlledGraphic*>(clone.get()), nullptr);
    EXPECT_EQ(clone->mType, 28);
}

TEST_F(GUIUserControlledGraphicTest, FromTheUIFile) {
    SetScreen(3840, 2160);
    TempDir dir;
    dir.Enter();
    WriteEnumTables(dir);
    ASSERT_EQ(GUIEnums_Open(), 1);
    dir.Write("ui.xml",
              "<GUIScreen><GUIUserControlledGraphic><mX>10</mX><mY>20</mY><mWidth>100</mWidth>"
              "<mHeight>50</mHeight><mMaxX>300</mMaxX><mDeltaX>5</mDeltaX><mMaxWidth>400</mMaxWidth>"
              "<mDeltaHeight>8</mDeltaHeight></GUIUserControlledGraphic></GUIScreen>");
    TestUISpecification spec("ui.xml", 0);
    ASSERT_EQ(spec.mCreatedControls.size(), 1u);
    auto* g = dynamic_cast<GUIUserControlledGraphic*>(spec.mCreatedControls[0]);
    ASSERT_NE(g, nullptr);
    EXPECT_FLOAT_EQ(g->mLeft, 20);
    EXPECT_FLOAT_EQ(g->GetWidth(), 200);
    EXPECT_FLOAT_EQ(g->mMaxX, 600); // limits scale like positions and sizes
    EXPECT_FLOAT_EQ(g->mDeltaX, 10);
    EXPECT_FLOAT_EQ(g->mMaxWidth, 800);
    EXPECT_FLOAT_EQ(g->mDeltaHeight, 16);
    EXPECT_EQ(g->mDragStart, 1);
}

} // namespace gui_user_controlled_graphic_test

/*
 * Checks the picture control and the screen quad beneath it: placing, sizing, tinting, bitmap
 * ownership, alignment, animation, dumping and the icons drawn inside text. Most tests build a
 * graphic directly or through FromXml, render it, and compare the quad recorded in gRec.quads with
 * sizes worked out from the small test bitmaps. Ownership is read from the shared resource manager
 * through Held, so what one graphic loads or releases can be seen by the others.
 */
#include "gui/GUIGraphic.h"
#include "gui/GUIGraphicSpecification.h"

#include "GuiTestSupport.h"

#include <cstdio>

namespace gui_graphic_test {

constexpr RSID kBig = 100;              // 64 x 32
constexpr RSID kSmall = 101;            // 16 x 8
constexpr RSID kText = 102;             // no image
// Package 103 in the upper 16 bits, member 0 in the lower: the same picture that
// InitFromGroup(103, 0, ...) asks for.
constexpr RSID kTall = (103 << 16) | 0; // 10 x 20, in a package

class GUIGraphicTest : public GuiArchiveTest {
protected:
    // Tells whether the manager lists this RSID among its single resources, whoever loaded it.
    bool Held(RSID rsid) {
        for (const auto& e : CResourceManager::Instance()->Singles())
            if (e.rsid == rsid) return true;
        return false;
    }

    // The graphic that a GUIGraphic element with these settings builds.
    GUIGraphic* FromXml(const std::string& body) {
        mDir.Write("g.xml", "<GUIScreen><GUIGraphic>" + body + "</GUIGraphic></GUIScreen>");
        // Each call replaces the specification, so use a returned graphic only until the next
        // call.
        mSpec = std::make_unique<TestUISpecification>("g.xml", 0);
        if (mSpec->mCreatedControls.size() != 1) return nullptr;
        return static_cast<GUIGraphic*>(mSpec->mCreatedControls[0]);
    }

    std::unique_ptr<TestUISpecification> mSpec;
};

TEST_F(GUIGraphicTest, ScreenPolyPlacesAndDrawsItsQuad) {
    CScreenPoly poly;
    EXPECT_STREQ(poly.GetClassName(), "ScreenPoly");
    EXPECT_EQ(poly.GetClassId(), 53);
    // Draw answers 1 when nothing was drawn and 0 when the quad went out, the reverse of what Init
    // answers for success.
    EXPECT_EQ(poly.Draw(), 1); // no bitmap: nothing drawn
    EXPECT_TRUE(gRec.quads.empty());

    ASSERT_EQ(poly.InitSized(kBig, 100, 40, 1, 2, 200, 300), 1);
    // The anchors 1 and 2 take off half and all of the size: 200 - 100 / 2 = 150 and 300 - 40 =
    // 260.
    EXPECT_FLOAT_EQ(poly.mQuad.dstX, 150);
    EXPECT_FLOAT_EQ(poly.mQuad.dstY, 260);
    // The source stays the bitmap's own 64 wide, whatever size it is drawn at.
    EXPECT_FLOAT_EQ(poly.mFullSource[2], 64);
    EXPECT_EQ(poly.Draw(), 0);
    ASSERT_EQ(gRec.quads.size(), 1u);
    gRec.drawResult = 0;
    EXPECT_EQ(poly.Draw(), 1);

    CScreenPoly copy;
    // Assignment takes over the quad but neither the angle nor the full source, so the 5 must
    // survive it.
    copy.mAngle = 5;
    copy = poly;
    EXPECT_FLOAT_EQ(copy.mQuad.dstX, 150);
    EXPECT_FLOAT_EQ(copy.mAngle, 5);
    EXPECT_FLOAT_EQ(copy.mFullSource[2], 0);

    // A failed Init drops the bitmap but leaves the position from before.
    EXPECT_EQ(poly.Init(0x7FFF0000, 0, 0, 0, 0), 0); // a bitmap that does not exist
    EXPECT_EQ(poly.mQuad.bitmap, nullptr);
    EXPECT_FLOAT_EQ(poly.mQuad.dstX, 150);
    // InitFromGroup does not load a package itself; the same call works once LoadResource has.
    EXPECT_EQ(poly.InitFromGroup(103, 0, 1, 2), 0); // its package is not loaded yet
    ASSERT_TRUE(CResourceManager::Instance()->LoadResource(kTall));
    EXPECT_EQ(poly.InitFromGroup(103, 0, 1, 2), 1);
    EXPECT_FLOAT_EQ(poly.mQuad.dstH, 20);
}

TEST_F(GUIGraphicTest, WithoutBitmapItIsARectangleThatDrawsNothing) {
    GUIGraphic g(0, 50, 40, nullptr, 10, 20);
    EXPECT_FLOAT_EQ(g.mLeft, 10);
    EXPECT_FLOAT_EQ(g.mBottom, 60);
    EXPECT_EQ(g.mAlignX, -1);
    EXPECT_EQ(g.mAnchorX, 0);
    EXPECT_EQ(g.Render(), 1);
    EXPECT_TRUE(gRec.quads.empty());

    SGUIEvent e{};
    e.mPointerPos[0] = {30, 30};
    e.mPointerState[0] = 1;
    EXPECT_EQ(g.HandleInput(&e), 3);
    EXPECT_EQ(g.mPointerOver, 1);
    EXPECT_EQ(g.mPointerDown, 1);
    // The pointer is still over the graphic, but letting go ends the press.
    e.mPointerState[0] = 0;
    g.HandleInput(&e);
    EXPECT_EQ(g.mPointerDown, 0);
    e.mPointerPos[0] = {10, 30}; // on the edge is outside
    g.HandleInput(&e);
    EXPECT_EQ(g.mPointerOver, 0);
}

TEST_F(GUIGraphicTest, SizesFromTheUIFile) {
    // A size key sets only its own side, and the other keeps the bitmap's size. In the third row
    // mScale wins over both keys: 64 x 32 doubled is 128 x 64, not 128 x 50.
    struct Case {
        const char* body;
        float w, h;
    } cases[] = {
        {"<mRSID>100</mRSID><mX>5</mX><mY>6</mY>", 64, 32},
        {"<mRSID>100</mRSID><mWidth>128</mWidth>", 128, 32},
        {"<mRSID>100</mRSID><mWidth>128</mWidth><mHeight>50</mHeight><mScale>2.0</mScale>", 128, 64},
        {"<mRSID>101</mRSID><mHeight>30</mHeight>", 16, 30},
    };
    for (const Case& c : cases) {
        GUIGraphic* g = FromXml(c.body);
        ASSERT_NE(g, nullptr) << c.body;
        // Quads pile up over the loop, and the count of one below needs a fresh start.
        gRec.quads.clear();
        EXPECT_EQ(g->Render(), 1) << c.body;
        ASSERT_EQ(gRec.quads.size(), 1u);
        const BitmapQuad& q = gRec.quads[0].quad;
        EXPECT_FLOAT_EQ(q.dstW, c.w) << c.body;
        EXPECT_FLOAT_EQ(q.dstH, c.h) << c.body;
        EXPECT_FLOAT_EQ(q.dstX, g->mLeft);
        EXPECT_FLOAT_EQ(q.dstY, g->mTop);
        EXPECT_FLOAT_EQ(g->GetWidth(), c.w);
    }
    // Positions scale with the screen like the size keys.
    SetScreen(3840, 2160);
    GUIGraphic* g = FromXml("<mRSID>100</mRSID><mX>5</mX><mY>6</mY><mWidth>64</mWidth><mHeight>32</mHeight>");
    ASSERT_NE(g, nullptr);
    EXPECT_FLOAT_EQ(g->mLeft, 10);
    EXPECT_FLOAT_EQ(g->mTop, 12);
    EXPECT_FLOAT_EQ(g->GetWidth(), 128);
}

TEST_F(GUIGraphicTest, RenderTintsAndRotates) {
    GUIGraphic* g = FromXml("<mRSID>100</mRSID><mRotation>30.0</mRotation>");
    ASSERT_NE(g, nullptr);
    g->mTint = 100;
    EXPECT_EQ(g->Render(), 1);
    ASSERT_EQ(gRec.quads.size(), 1u);
    // The tint is the fill during the draw only; it must be white again afterwards, or the next
    // control would be drawn tinted.
    EXPECT_EQ(gRec.quads[0].fill, 100);
    EXPECT_FLOAT_EQ(gRec.quads[0].angle, 30.0f);
    EXPECT_EQ(gRec.fill[0], 255); // back to white

    gRec.drawResult = 0; // the renderer drew nothing
    // A failed draw answers 0 and still puts the fill back, while a hidden graphic answers 1
    // because there was nothing to do.
    EXPECT_EQ(g->Render(), 0);
    EXPECT_EQ(gRec.fill[0], 255);
    g->SetVisible(0);
    EXPECT_EQ(g->Render(), 1);
}

TEST_F(GUIGraphicTest, OnlyTheGraphicThatLoadedABitmapReleasesIt) {
    // On the heap, so that the test decides when the destructor releases the bitmap.
    auto* a = new GUIGraphic(kBig, nullptr, 0, 0);
    EXPECT_EQ(a->mOwnsBitmap, 1);
    EXPECT_TRUE(Held(kBig));
    EXPECT_EQ(std::string(CResourceManager::Instance()->Singles().back().group), "GUIGraphic RSID:100");

    auto* clone = static_cast<GUIGraphic*>(a->Clone());
    // A clone shows the bitmap without owning it, so deleting the clone must leave it loaded.
    EXPECT_EQ(clone->mOwnsBitmap, 0);
    delete clone;
    EXPECT_TRUE(Held(kBig));

    // A bitmap held by someone else is shown and never released.
    ASSERT_TRUE(CResourceManager::Instance()->LoadResource(kSmall, "Menu"));
    auto* b = new GUIGraphic(kSmall, nullptr, 0, 0);
    EXPECT_EQ(b->mOwnsBitmap, 0);

    // Assigning makes a show b's bitmap: a releases its own and owns nothing.
    *a = *b;
    EXPECT_FALSE(Held(kBig));
    EXPECT_EQ(a->mOwnsBitmap, 0);
    delete a;
    delete b;
    EXPECT_TRUE(Held(kSmall));

    auto* c = new GUIGraphic(kBig, nullptr, 0, 0);
    // kBig is already held by c, so this one does not own it, and its own end releases nothing.
    GUIGraphic same(kBig, nullptr, 5, 5);
    *c = same; // the same bitmap it loaded: it stays the owner
    EXPECT_EQ(c->mOwnsBitmap, 1);
    delete c;
    EXPECT_FALSE(Held(kBig));
}

// Screens share pictures: the one that loaded a picture may unload it while another still shows
// it. That one draws the picture as it is loaded when it draws, never the memory it once took.
TEST_F(GUIGraphicTest, APictureUnloadedUnderAScreenIsDrawnAsLoadedAgain) {
    ASSERT_TRUE(CResourceManager::Instance()->LoadResource(kBig, "the screen that goes"));
    CScreenPoly poly;
    ASSERT_EQ(poly.InitSized(kBig, 100, 40, 0, 0, 0, 0), 1);
    CResourceManager::Instance()->UnloadResource(kBig);
    // Draw has to bring the bitmap back by its RSID, as the unload left the poly with an outdated
    // address.
    ASSERT_EQ(poly.Draw(), 0);
    ResourceRecord* record = nullptr;
    ASSERT_TRUE(LookupResource(kBig, &record) && record->loaded)
        << "drawn from memory that no longer holds it";
    EXPECT_EQ(static_cast<const void*>(gRec.quads.back().quad.bitmap), record->data);
}

TEST_F(GUIGraphicTest, ChangingTheBitmap) {
    // A height of 0 stands for the bitmap's own, here 32.
    GUIGraphic g(kBig, 128, 0, nullptr, 10, 10);
    EXPECT_EQ(g.SetRSID(kBig), 1);
    // An RSID without an image is refused, and the graphic keeps the one it has.
    EXPECT_EQ(g.SetRSID(kText), 0);
    EXPECT_EQ(g.mRSID, kBig);

    // The new bitmap takes the old displayed size; the old one is released.
    EXPECT_EQ(g.SetRSID(kSmall), 1);
    EXPECT_FALSE(Held(kBig));
    EXPECT_TRUE(Held(kSmall));
    g.Render();
    ASSERT_EQ(gRec.quads.size(), 1u);
    EXPECT_FLOAT_EQ(gRec.quads[0].quad.dstW, 128);
    EXPECT_FLOAT_EQ(gRec.quads[0].quad.dstH, 32);
    // Only the drawn size is carried over; the source is the new bitmap's own 16.
    EXPECT_FLOAT_EQ(gRec.quads[0].quad.srcW, 16);

    // A package member loads its package first.
    EXPECT_EQ(g.SetRSID(kTall), 1);
    EXPECT_TRUE(Held(kTall));
    // RSID 0 takes the bitmap away and releases it, after which Render succeeds without drawing.
    EXPECT_EQ(g.SetRSID(0), 1);
    EXPECT_FALSE(Held(kTall));
    gRec.quads.clear();
    EXPECT_EQ(g.Render(), 1);
    EXPECT_TRUE(gRec.quads.empty());
}

TEST_F(GUIGraphicTest, AlignmentMovesTheGraphic) {
    // The graphic is anchored at x = 200: centred it starts at 200 - 50 = 150, right-aligned at
    // 200 - 100 = 100. Setting the same alignment twice must not move it twice, and a value out of
    // range changes nothing.
    GUIGraphic g(0, 100, 20, nullptr, 200, 0);
    g.SetAlignX(0);
    EXPECT_FLOAT_EQ(g.mLeft, 150);
    EXPECT_EQ(g.mAnchorX, 1);
    g.SetAlignX(0);
    EXPECT_FLOAT_EQ(g.mLeft, 150);
    g.SetAlignX(1);
    EXPECT_FLOAT_EQ(g.mLeft, 100);
    g.SetAlignX(5);
    EXPECT_EQ(g.mAlignX, 1);
    g.SetAlignY(1);
    EXPECT_FLOAT_EQ(g.mTop, -20);
    // Puts the middle at 0, so the left edge is at -100 / 2.
    g.SetCentreX(0);
    EXPECT_FLOAT_EQ(g.mLeft, -50);
}

TEST_F(GUIGraphicTest, ShrinkAndDarken) {
    GUIGraphic g(kBig, 200, 100, nullptr, 0, 0);
    // At t the size is 1 - 0.1 * t of the full one, kept centred: at 0.5 the width is 190 and x is
    // (200 - 190) / 2 = 5. The tint runs from 255 down to 160, with 207.5 rounded to 208. The last
    // row goes back to 0 and must restore everything, the active flag included.
    struct Step {
        float t, x, y, w, h;
        int tint, active;
    } steps[] = {
        {0.5f, 5, 2.5f, 190, 95, 208, 1},
        {1.0f, 10, 5, 180, 90, 160, 0},
        {0.0f, 0, 0, 200, 100, 255, 1},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(g.AnimateScaleFade(s.t), 1);
        gRec.quads.clear();
        g.Render();
        ASSERT_EQ(gRec.quads.size(), 1u);
        const BitmapQuad& q = gRec.quads[0].quad;
        EXPECT_NEAR(q.dstX, s.x, 1e-3) << s.t;
        EXPECT_NEAR(q.dstY, s.y, 1e-3) << s.t;
        EXPECT_NEAR(q.dstW, s.w, 1e-3) << s.t;
        EXPECT_NEAR(q.dstH, s.h, 1e-3) << s.t;
        EXPECT_EQ(g.mTint, s.tint);
        EXPECT_EQ(g.mActive, s.active);
        EXPECT_FLOAT_EQ(g.GetWidth(), 200); // the rectangle never changes
    }
}

TEST_F(GUIGraphicTest, XmlDumpNeedsANamedBitmap) {
    GUIGraphic g(kBig, nullptr, 0, 0);
    // Dumps at depth 1 and hands back both the text and WriteXML's answer.
    auto dump = [&](int* answer) {
        FILE* f = std::tmpfile();
        *answer = g.WriteXML(f, 1);
        std::string out;
        // The stream has to be repositioned between writing and reading.
        std::rewind(f);
        char buf[1024];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
        return out;
    };
    int answer = -1;
    std::string text = dump(&answer);
    // No table names the bitmap yet, so the dump stops with 0 before the closing tag, though the
    // size has already been written.
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(text.substr(0, 14), "\n\t<GUIGraphic>");
    EXPECT_EQ(text.find("</GUIGraphic>"), std::string::npos);
    EXPECT_NE(text.find("<mHeight>32.00</mHeight>"), std::string::npos);

    WriteEnumTables(mDir, "BIG_BITMAP, 100\n");
    ASSERT_EQ(GUIEnums_Open(), 1);
    text = dump(&answer);
    EXPECT_EQ(answer, 1);
    EXPECT_NE(text.find("\n\t\t<mRSID>BIG_BITMAP</mRSID>\n\t</GUIGraphic>"), std::string::npos) << text;
}

TEST_F(GUIGraphicTest, InlineIcons) {
    int penX = 40, penY = 7;
    // An index past the table or below 0 is answered with 1 as well, and the pen stays where it
    // is.
    EXPECT_EQ(InlineIconCallback(nullptr, 25, &penX, &penY), 1);
    EXPECT_EQ(InlineIconCallback(nullptr, -1, &penX, &penY), 1);
    EXPECT_EQ(penX, 40);
    EXPECT_EQ(InlineIconCallback(nullptr, 0, &penX, &penY), 1); // an empty icon
    EXPECT_EQ(penX, 40);
    EXPECT_TRUE(gRec.quads.empty());

    InlineIconTable[1].SetupBitmap(kSmall, 0, 0, 2, 3);
    EXPECT_EQ(InlineIconCallback(nullptr, 1, &penX, &penY), 1);
    // The pen moves on by the icon's width of 16 and its x offset of 2.
    EXPECT_EQ(penX, 40 + 16 + 2);
    ASSERT_EQ(gRec.quads.size(), 1u);
    // The icon is drawn at the pen plus its own offset: 40 + 2 and 7 + 3.
    EXPECT_FLOAT_EQ(gRec.quads[0].quad.dstX, 42);
    EXPECT_FLOAT_EQ(gRec.quads[0].quad.dstY, 10);
    EXPECT_FLOAT_EQ(InlineIconTable[1].mLeft, 2); // put back
    // The table outlives the test, so the entry is emptied again, which also releases the bitmap
    // it had loaded.
    InlineIconTable[1] = GUIGraphic();
    EXPECT_FALSE(Held(kSmall));
}

} // namespace gui_graphic_test

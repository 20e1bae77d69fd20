#include "gui/GUICheckBox.h"

#include "gui/GUITextLabel.h"

#include "GUITextLabelTestSupport.h"

#include <memory>

namespace {

constexpr RSID kBox = 100;  // 64 x 32
constexpr RSID kMark = 101; // 16 x 8
constexpr RSID kNoImage = 102;

class GUICheckBoxTest : public GuiTextArchiveTest {
protected:
    void TearDown() override {
        mSpec.reset();
        GuiTextArchiveTest::TearDown();
    }

    bool Held(RSID rsid) {
        for (const auto& e : CResourceManager::Instance()->Singles())
            if (e.rsid == rsid) return true;
        return false;
    }

    // A 32 x 32 box at (100, 200) with a one-word label.
    std::unique_ptr<GUICheckBox> Make(RSID mark = kMark) {
        return std::make_unique<GUICheckBox>(100, "Sound", 0, 200, 32, 32, kBox, mark, nullptr);
    }

    std::unique_ptr<TestUISpecification> mSpec;
};

TEST_F(GUICheckBoxTest, LayoutOfBoxMarkAndLabel) {
    auto c = Make();
    EXPECT_EQ(c->mType, 27);
    EXPECT_FLOAT_EQ(c->mBoxPoly.mDrawWidth, 32);
    EXPECT_FLOAT_EQ(c->mCheckPoly.mDrawWidth, 32);
    EXPECT_FLOAT_EQ(c->mCheckPoly.mPosX, 100);
    // The label a quarter box right of the box, centred on its middle.
    EXPECT_FLOAT_EQ(c->mLabel->mLeft, 140);
    EXPECT_FLOAT_EQ(c->mLabel->mTop, 206);
    EXPECT_FLOAT_EQ(c->mRight, 190);
    EXPECT_FLOAT_EQ(c->mBottom, 232);
    auto big = std::make_unique<GUICheckBox>(100, "Sound", 5, 200, 32, 32, kBox, kMark, nullptr);
    EXPECT_FLOAT_EQ(big->mBottom, 240); // the taller line decides

    // The box at its bitmap's size when none is given.
    GUICheckBox natural(0, "x", 0, 0, kBox, 0, nullptr);
    EXPECT_FLOAT_EQ(natural.mBoxPoly.mDrawWidth, 64);
    EXPECT_TRUE(Held(kBox));

    c->SetX(300);
    EXPECT_FLOAT_EQ(c->mLabel->mLeft, 340);
    EXPECT_FLOAT_EQ(c->mBoxPoly.mQuad.dstX, 300);
    EXPECT_FLOAT_EQ(c->mRight, 390);
    c->SetWidth(c->GetWidth() * 2); // the box doubles, the label moves but keeps its width
    EXPECT_FLOAT_EQ(c->mBoxPoly.mDrawWidth, 64);
    EXPECT_FLOAT_EQ(c->mCheckPoly.mDrawWidth, 64);
    EXPECT_FLOAT_EQ(c->mLabel->mLeft, 380);
    EXPECT_FLOAT_EQ(c->mLabel->GetWidth(), 50);
}

TEST_F(GUICheckBoxTest, APressTogglesOnce) {
    auto c = Make();
    SGUIEvent press = PointerEvent(110, 210, 1, 0x8000);
    SGUIEvent held = PointerEvent(110, 210, 1);
    SGUIEvent lifted = PointerEvent(110, 210, 0, 0, 0x8000);
    EXPECT_EQ(c->HandleInput(&press), 2);
    EXPECT_EQ(c->mChecked, 1);
    for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(c->HandleInput(&held), 3);
    EXPECT_EQ(c->mChecked, 1);
    EXPECT_EQ(c->HandleInput(&lifted), 3);
    // A press that arrives without the press bit still counts once.
    EXPECT_EQ(c->HandleInput(&held), 2);
    EXPECT_EQ(c->HandleInput(&held), 3);
    EXPECT_EQ(c->mChecked, 0);

    // The box's edge and the label do not toggle; a pressed button with the pointer in the box does.
    c->HandleInput(&lifted);
    SGUIEvent edge = PointerEvent(100, 210, 1, 0x8000);
    EXPECT_EQ(c->HandleInput(&edge), 3);
    SGUIEvent label = PointerEvent(150, 210, 1, 0x8000);
    EXPECT_EQ(c->HandleInput(&label), 3);
    SGUIEvent pad = PointerEvent(110, 210, 0, 0x0004);
    EXPECT_EQ(c->HandleInput(&pad), 2);
    EXPECT_EQ(c->mChecked, 1);

    // Hidden: answers 1 and never toggles; inactive but visible: toggles.
    c->OnHide();
    EXPECT_EQ(c->HandleInput(&press), 1);
    c->OnShow();
    c->SetActive(0);
    EXPECT_EQ(c->HandleInput(&press), 2);
    EXPECT_EQ(c->mChecked, 0);
}

TEST_F(GUICheckBoxTest, Drawing) {
    auto c = Make();
    c->Render();
    ASSERT_EQ(gRec.quads.size(), 1u); // the box only
    c->mChecked = 1;
    gRec.quads.clear();
    c->Render();
    ASSERT_EQ(gRec.quads.size(), 2u);
    EXPECT_EQ(gRec.quads[1].quad.bitmap, c->mCheckPoly.mBitmap);

    // Without a mark image a centred X in the label's font.
    auto plain = Make(0);
    plain->mChecked = 1;
    gRec.texts.clear();
    EXPECT_EQ(plain->Render(), 1);
    ASSERT_EQ(gRec.texts.size(), 1u);
    EXPECT_EQ(gRec.texts[0], "116,206:X");
    EXPECT_EQ(DrawnTexts().back(), "Sound");

    gRec.drawResult = 0;
    EXPECT_EQ(c->Render(), 0);
}

TEST_F(GUICheckBoxTest, ImagesAndCopies) {
    auto c = Make();
    EXPECT_EQ(c->SetRSID(kNoImage), 0);
    EXPECT_EQ(c->GetRSID(), kBox);
    EXPECT_EQ(c->SetRSID(kMark), 1);
    EXPECT_EQ(c->GetRSID(), kMark);
    EXPECT_FLOAT_EQ(c->mBoxPoly.mDrawWidth, 32); // at its drawn size
    EXPECT_FALSE(Held(kBox));                    // the box this check box loaded is released

    std::unique_ptr<GUICheckBox> copy(static_cast<GUICheckBox*>(c->Clone()));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->mLabel, c->mLabel);
    EXPECT_EQ(copy->mLabel->mParent, copy.get());
    copy.reset(); // a copy unloads nothing
    EXPECT_TRUE(Held(kMark));
    c.reset();
    EXPECT_FALSE(Held(kMark));
}

TEST_F(GUICheckBoxTest, DumpedCheckBoxesReadBackIdentically) {
    WriteEnumTables(mDir, "BOX, 100\nMARK, 101\n", "", "", "FONT_BIG, 5\nFONT_SMALL, 76\n");
    ASSERT_EQ(GUIEnums_Open(), 1);
    const std::string element = "\n\t<GUICheckBox>"
                                "\n\t\t<mX>123.75</mX>"
                                "\n\t\t<mY>200.00</mY>"
                                "\n\t\t<mWidth>48.00</mWidth>"
                                "\n\t\t<mHeight>48.00</mHeight>"
                                "\n\t\t<mRSID>BOX</mRSID>"
                                "\n\t\t<mCheckRSID>MARK</mCheckRSID>"
                                "\n\t\t<mFont>FONT_BIG</mFont>"
                                "\n\t\t<mText>Music</mText>"
                                "\n\t</GUICheckBox>";
    const struct { uint16_t w, h; } screens[] = {{1920, 1080}, {3840, 2160}, {1280, 720}, {1080, 1920}};
    for (const auto& s : screens) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        SetScreen(s.w, s.h);
        mDir.Write("ui.xml", "<GUIScreen>" + element + "</GUIScreen>");
        mSpec.reset();
        mSpec = std::make_unique<TestUISpecification>("ui.xml", 0);
        ASSERT_EQ(mSpec->mCreatedControls.size(), 1u);
        auto* c = dynamic_cast<GUICheckBox*>(mSpec->mCreatedControls[0]);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->mBoxRSID, kBox);
        FILE* f = std::fopen(mDir.File("dump.xml").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(c->WriteXML(f, 1), 1);
        std::fclose(f);
        EXPECT_EQ(ReadWholeFile(mDir.File("dump.xml")), element);
    }
    // A mark without a name cannot be dumped whole.
    auto unnamed = std::make_unique<GUICheckBox>(0, "x", 0, 0, kBox, kNoImage, nullptr);
    FILE* f = std::fopen(mDir.File("dump.xml").c_str(), "wb");
    EXPECT_EQ(unnamed->WriteXML(f, 0), 0);
    std::fclose(f);
}

} // namespace

#include "gui/GUITextLabel.h"

#include "gui/GUIGraphic.h"
#include "gui/GUIManager.h"

#include "GUITextLabelTestSupport.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace gui_text_label_test {

using Lines = std::vector<std::string>;

class GUITextLabelTest : public GuiTextTest {
protected:
    // Draws the label once and answers the lines drawn.
    Lines Draw(GUITextLabel& label) {
        gText.strings.clear();
        EXPECT_EQ(label.Render(), 1);
        return DrawnTexts();
    }
};

// One layout case: a label of this text and size, drawn once.
struct LayoutCase {
    const char* name;
    const char* text;
    float width, height;
    int alignX, alignY;
    float lineSpacing;
    Lines lines;        // drawn, in order
    int firstX, firstY; // the first line's pen
    int mode;           // the text renderer's alignment mode
};

TEST_F(GUITextLabelTest, LayoutCases) {
    const LayoutCase cases[] = {
        {"CR LF and LF both end a line", "A\r\nB", 100, 100, -1, -1, 0, {"A", "B"}, 10, 20, 0},
        {"LF alone", "A\nB", 100, 100, -1, -1, 0, {"A", "B"}, 10, 20, 0},
        {"further LFs are empty lines", "A\n\nB", 100, 100, -1, -1, 0, {"A", "", "B"}, 10, 20, 0},
        {"one line of room shows the last source line",
         "First\nSecond",
         100,
         20,
         -1,
         -1,
         0,
         {"Second"},
         10,
         20,
         0},
        {"one line of room shows a wide line whole",
         "A line wider than the label",
         50,
         20,
         -1,
         -1,
         0,
         {"A line wider than the label"},
         10,
         20,
         0},
        {"wrapped at blanks, the next line starts with its word",
         "Hello   world",
         55,
         100,
         -1,
         -1,
         0,
         {"Hello", "world"},
         10,
         20,
         0},
        {"a first word wider than the label stands alone",
         "Extraordinary is",
         50,
         100,
         -1,
         -1,
         0,
         {"Extraordinary", "is"},
         10,
         20,
         0},
        {"centred vertically at 0.4 line heights", "A\nB", 100, 100, -1, 0, 0, {"A", "B"}, 10, 20 + 34, 0},
        {"centred vertically with a line spacing", "A\nB", 100, 100, -1, 0, 20, {"A", "B"}, 10, 20 + 30, 0},
        {"bottom aligned", "A\nB", 100, 100, -1, 1, 0, {"A", "B"}, 10, 20 + 60, 0},
        {"centred horizontally", "A", 100, 100, 0, -1, 0, {"A"}, 60, 20, 2},
        {"right aligned", "A", 100, 100, 1, -1, 0, {"A"}, 110, 20, 1},
        {"blank and empty texts draw nothing", "", 100, 100, -1, -1, 0, {}, 0, 0, 0},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        GUITextLabel label(c.text, c.width, c.height, 0, nullptr, 10, 20);
        label.mAlignX = c.alignX;
        label.mAlignY = c.alignY;
        label.mLineSpacing = c.lineSpacing;
        EXPECT_EQ(Draw(label), c.lines);
        if (c.lines.empty()) continue;
        EXPECT_EQ(gText.strings[0].x, c.firstX);
        EXPECT_EQ(gText.strings[0].y, c.firstY);
        EXPECT_EQ(gText.strings[0].align, c.mode);
        EXPECT_TRUE(gText.strings[0].withHook); // inline icons are always drawn
        if (c.lines.size() > 1) {
            EXPECT_EQ(gText.strings[1].y - gText.strings[0].y, c.lineSpacing != 0 ? int(c.lineSpacing) : 20);
        }
    }
}

TEST_F(GUITextLabelTest, InlineIconsCountAsTheirWidthWhenWrapping) {
    // "{12}" is four characters of text, but as an icon it is as wide as icon 12.
    GUITextLabel label("{12}ab cd", 60, 100, 0, nullptr, 0, 0);
    EXPECT_EQ(Draw(label), (Lines{"{12}ab cd"}));
    InlineIconTable[12].SetWidth(30);
    EXPECT_EQ(Draw(label), (Lines{"{12}ab", "cd"}));
    // Sizing a new label measures the codes as plain text.
    GUITextLabel sized("{12}ab", 0, nullptr, 0, 0);
    EXPECT_FLOAT_EQ(sized.GetWidth(), 60);
    // An index outside the table is no icon and leaves the pen.
    GUITextLabel outside("{99}ab cd", 60, 100, 0, nullptr, 0, 0);
    EXPECT_EQ(Draw(outside), (Lines{"{99}ab cd"}));
}

TEST_F(GUITextLabelTest, PagedTextShowsAWindowOfLines) {
    const char source[] = "L1\nL2\nL3\nL4\nL5";
    GUITextLabel label("", 100, 200, 0, nullptr, 0, 0);
    label.mPagedText = 1;
    label.mPagedTextSource = source;
    label.mFirstLine = 1;
    label.mPagedLineCount = 2;
    EXPECT_EQ(Draw(label), (Lines{"L2", "L3"}));
    EXPECT_EQ(label.CountLines(), 6);

    label.mFirstLine = 4;
    EXPECT_EQ(Draw(label), (Lines{"L5"}));
    label.mFirstLine = 9; // past the end: nothing
    EXPECT_EQ(Draw(label), Lines{});
    label.mFirstLine = -3; // bounded to the first line
    EXPECT_EQ(Draw(label), (Lines{"L1", "L2"}));

    // Paged wrapping cuts inside a word so that each piece fits.
    label.mPagedTextSource = "abcdefgh";
    label.mFirstLine = 0;
    label.mPagedLineCount = 5;
    label.SetWidth(35);
    EXPECT_EQ(Draw(label), (Lines{"abc", "def", "gh"}));
    EXPECT_EQ(label.CountLines(), 4);
}

TEST_F(GUITextLabelTest, PagedTextStopsAtTheBottomEdge) {
    const char source[] = "L1\nL2\nL3\nL4";
    GUITextLabel label("", 100, 30, 0, nullptr, 0, 0);
    label.mPagedText = 1;
    label.mPagedTextSource = source;
    label.mPagedLineCount = 4;
    EXPECT_EQ(Draw(label), (Lines{"L1"})); // a second line would end below the label
}

TEST_F(GUITextLabelTest, BlinkingShowsTheTextForHalfThePeriodAndOneFrame) {
    GUITextLabel label("Blink", 0, nullptr, 0, 0);
    label.mBlinkInterval = 3;
    int drawn = 0;
    for (int frame = 0; frame < 60; ++frame) drawn += Draw(label).empty() ? 0 : 1;
    EXPECT_EQ(drawn, 40); // 4 of every 6 frames

    label.mBlinkInterval = 1;
    drawn = 0;
    for (int frame = 0; frame < 10; ++frame) drawn += Draw(label).empty() ? 0 : 1;
    EXPECT_EQ(drawn, 10);

    // A hidden label neither draws nor counts.
    label.mBlinkInterval = 3;
    label.mBlinkCounter = 0;
    label.SetVisible(0);
    for (int frame = 0; frame < 5; ++frame) EXPECT_TRUE(Draw(label).empty());
    EXPECT_EQ(label.mBlinkCounter, 0);
}

TEST_F(GUITextLabelTest, NestedLabelsFollowTheirLabel) {
    auto label = std::make_unique<GUITextLabel>("Top", 0, nullptr, 100, 100);
    auto* nested = new GUITextLabel("Sub", 0, nullptr, 100, 130);
    ASSERT_EQ(label->AttachLabel(nested), 1);
    EXPECT_EQ(nested->mParent, label.get());
    EXPECT_EQ(Draw(*label), (Lines{"Top", "Sub"}));

    label->SetX(150);
    label->SetY(120);
    EXPECT_FLOAT_EQ(nested->mLeft, 150);
    EXPECT_FLOAT_EQ(nested->mTop, 150);
    label->SetPosition(CVector2{0, 0}); // SetPosition moves the label alone
    EXPECT_FLOAT_EQ(nested->mLeft, 150);
    label->MoveWithSubLabels(CVector2{10, 10});
    EXPECT_FLOAT_EQ(nested->mLeft, 160);
    EXPECT_FLOAT_EQ(nested->mTop, 160);

    label->SetHighlighted(1);
    EXPECT_EQ(nested->mHighlighted, 1);
    label->SetUseSelectedFont(0);
    EXPECT_EQ(nested->mUseSelectedFont, 0);

    // A copy has copies of its own; the source can go first.
    std::unique_ptr<GUITextLabel> copy(static_cast<GUITextLabel*>(label->Clone()));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->mAttachedLabels[0], nullptr);
    EXPECT_NE(copy->mAttachedLabels[0], nested);
    EXPECT_EQ(copy->mAttachedLabels[0]->mParent, copy.get());
    EXPECT_EQ(copy->mHighlighted, 0);
    label.reset();
    EXPECT_EQ(Draw(*copy), (Lines{"Top", "Sub"}));

    // A hidden or blinked-out label draws no nested label either.
    copy->SetVisible(0);
    EXPECT_TRUE(Draw(*copy).empty());

    // A fourth nested label is refused.
    GUITextLabel full("x", 0, nullptr, 0, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(full.AttachLabel(new GUITextLabel("n", 0, nullptr, 0, 0)), 1);
    auto* fourth = new GUITextLabel("n", 0, nullptr, 0, 0);
    EXPECT_EQ(full.AttachLabel(fourth), 0);
    delete fourth;
}

// A long text fitted to its label's height is drawn whole, in smaller type; at the smallest scale
// allowed the rest is cut as before.
TEST_F(GUITextLabelTest, ATextFittedToTheHeightIsDrawnWhole) {
    std::string text;
    for (int i = 0; i < 20; ++i) text += (i ? " w" : "w") + std::to_string(i % 10);
    auto words = [](const Lines& lines) {
        int n = 0;
        for (const std::string& line : lines)
            for (size_t at = 0; (at = line.find('w', at)) != std::string::npos; ++at) ++n;
        return n;
    };
    GUITextLabel label(text.c_str(), 100, 60, 0, nullptr, 0, 0);
    EXPECT_LT(words(Draw(label)), 20) << "three lines of room cut the text";
    label.FitTextToHeight(1.0f, 0.2f);
    EXPECT_LT(label.mTextScale, 1.0f);
    EXPECT_EQ(words(Draw(label)), 20);
    label.FitTextToHeight(1.0f, 0.9f);
    EXPECT_GE(label.mTextScale, 0.8f) << "no smaller than it may be";
    label.SetText("fits");
    label.FitTextToHeight(1.0f, 0.2f);
    EXPECT_FLOAT_EQ(label.mTextScale, 1.0f) << "a text that fits keeps its size";
}

// Where the renderer makes a style of the scaled size, a scaled label's text is measured, wrapped
// and spaced in the style it is drawn in: no drawn line is wider than the label, each stands a
// whole line of that style below the one before, and the text is there whole.
namespace scaled_style {
float gScale = 1.0f; // the size the current style draws at, of its own
int CharWidth() {
    return std::max(1, int(10.0f * gScale));
}
} // namespace scaled_style

TEST_F(GUITextLabelTest, AScaledLabelIsMeasuredInTheStyleItIsDrawnIn) {
    using scaled_style::CharWidth;
    using scaled_style::gScale;
    GuiPlatformHooks h{};
    h.fontSetStyle = [](int style) {
        gRec.styleSelected = style;
        gScale = 1.0f;
        return 1;
    };
    h.fontSetScaledStyle = [](int, float scale) {
        gScale = scale;
        return 1;
    };
    h.fontLineHeight = [] { return std::max(1, int(20.0f * gScale)); };
    h.fontMeasureLine = [](const char* text, void*, GuiInlineCodeHook) {
        int n = 0;
        while (text[n] && text[n] != '\n') ++n;
        return n * CharWidth();
    };
    struct Drawn {
        int y, width;
        std::string text;
    };
    static std::vector<Drawn> drawn;
    h.fontDrawString = [](int, int y, const char* text, int, void*, GuiInlineCodeHook) {
        drawn.push_back({y, int(std::strlen(text)) * CharWidth(), text});
        return 1;
    };
    GuiPlatform_SetHooks(&h);

    std::string text;
    for (int i = 0; i < 20; ++i) text += (i ? " w" : "w") + std::to_string(i % 10);
    GUITextLabel label(text.c_str(), 100, 60, 0, nullptr, 0, 0);
    label.FitTextToHeight(1.0f, 0.2f);
    ASSERT_LT(label.mTextScale, 1.0f);
    drawn.clear();
    label.Render();
    const int lineHeight = std::max(1, int(20.0f * gScale));
    EXPECT_LT(gScale, 1.0f) << "drawn at the style's own size";
    std::string words;
    for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_LE(drawn[i].width, 100) << "\"" << drawn[i].text << "\" is wider than the label";
        if (i > 0) EXPECT_GE(drawn[i].y - drawn[i - 1].y, lineHeight) << "\"" << drawn[i].text << "\"";
        words += (i ? " " : "") + drawn[i].text;
    }
    EXPECT_EQ(words, text);
    EXPECT_LE(int(drawn.size()) * lineHeight, 60) << "more lines than the label holds";
    // A label of its style's own size asks for no scaled style.
    GUITextLabel plain("fits", 100, 60, 0, nullptr, 0, 0);
    plain.Render();
    EXPECT_EQ(gScale, 1.0f);
}

TEST_F(GUITextLabelTest, SizingAndCounting) {
    // Sized to the text: the widest trimmed line, one line height per non-empty line.
    GUITextLabel sized("  ab\n\nabcd  \n", 0, nullptr, 5, 6);
    EXPECT_FLOAT_EQ(sized.GetWidth(), 60);
    EXPECT_FLOAT_EQ(sized.GetHeight(), 40);
    EXPECT_FLOAT_EQ(sized.mLeft, 5);
    EXPECT_EQ(sized.mAlignX, -1);

    // A width without height: one line of room more than the wrapped text.
    GUITextLabel fitted("Hello world again", 55, 0, 0, nullptr, 0, 0);
    EXPECT_FLOAT_EQ(fitted.GetHeight(), 80);
    GUITextLabel oneLine("fits", 100, 0, 0, nullptr, 0, 0);
    EXPECT_FLOAT_EQ(oneLine.GetHeight(), 40);
    EXPECT_EQ(oneLine.CountLines(), 2);
    EXPECT_EQ(oneLine.FitHeightToWidth(), 40);

    // Measuring with the label's scale.
    GUITextLabel scaled("abc\nabcdef", 10, 10, 0, nullptr, 0, 0);
    scaled.mTextScale = 2.0f;
    scaled.MeasureText();
    EXPECT_FLOAT_EQ(scaled.GetWidth(), 120);
    EXPECT_FLOAT_EQ(scaled.GetHeight(), 80);

    // Bad texts are refused and leave the label as it was.
    std::string tooLong(1280, 'x');
    EXPECT_EQ(sized.InitText(tooLong.c_str(), 0, 0, 0, 50, 50), 0);
    EXPECT_EQ(sized.InitText(nullptr, 0, 0, 0, 50, 50), 0);
    EXPECT_FLOAT_EQ(sized.mLeft, 5);
    EXPECT_STREQ(sized.GetText(), "  ab\n\nabcd  \n");
    GUITextLabel refused(tooLong.c_str(), 0, nullptr, 0, 0);
    EXPECT_STREQ(refused.GetText(), "");
    EXPECT_FLOAT_EQ(refused.GetWidth(), 0);

    // SetText cuts at 1279 characters; null is the empty text.
    refused.SetText(tooLong.c_str());
    EXPECT_EQ(std::strlen(refused.GetText()), 1279u);
    refused.SetText(nullptr);
    EXPECT_STREQ(refused.GetText(), "");
}

TEST_F(GUITextLabelTest, GrowingOnSetTextOnlyInTheTestMode) {
    GUITextLabel label("one", 50, 20, 0, nullptr, 0, 0);
    label.SetText("one\ntwo\nthree");
    EXPECT_FLOAT_EQ(label.GetHeight(), 20);

    TestUI overlay;
    GUIManager::Instance()->mTestModeOverlay = &overlay;
    label.SetText("one\ntwo\nthree");
    GUIManager::Instance()->mTestModeOverlay = nullptr;
    // "three" is 50 wide, which fits: three lines of 20.
    EXPECT_FLOAT_EQ(label.GetHeight(), 60);
}

TEST_F(GUITextLabelTest, GrowingOnSetFont) {
    GUITextLabel label("abcd\nef", 60, 20, 0, nullptr, 0, 0);
    label.SetFont(label.GetFont()); // the same style changes nothing
    EXPECT_FLOAT_EQ(label.GetHeight(), 20);
    label.SetFont(5); // 20 wide, 40 high: "abcd" is 80 wide, one wrap
    EXPECT_EQ(label.GetFont(), 5);
    EXPECT_FLOAT_EQ(label.GetWidth(), 60);
    EXPECT_FLOAT_EQ(label.GetHeight(), 120);
}

TEST_F(GUITextLabelTest, ZeroSizesNeverDivideByZero) {
    // A label without width: every word on a line of its own; SetFont counts lines only.
    GUITextLabel narrow("ab cd ef", 0, 0, 0, nullptr, 0, 0);
    narrow.SetWidth(0);
    narrow.SetHeight(100);
    EXPECT_EQ(Draw(narrow), (Lines{"ab", "cd", "ef"}));
    narrow.SetFont(5);
    EXPECT_FLOAT_EQ(narrow.GetHeight(), 100);
    narrow.SetHeight(10);
    narrow.SetFont(7);
    EXPECT_FLOAT_EQ(narrow.GetHeight(), 20);

    // A style without line height: one line of room, no selection arithmetic.
    GuiPlatformHooks flat{};
    flat.fontLineHeight = [] { return 0; };
    GuiPlatform_SetHooks(&flat);
    GUITextLabel label("a\nb", 100, 100, 0, nullptr, 0, 0);
    EXPECT_EQ(Draw(label), (Lines{"b"}));
    label.mLineBarRSID = 77;
    SGUIEvent e = PointerEvent(50, 50, 1);
    EXPECT_EQ(label.HandleInput(&e), 3);
    EXPECT_EQ(label.GetLineTopAt(5), 5);
}

TEST_F(GUITextLabelTest, PointerAndLineSelection) {
    GUITextLabel label("L0\nL1\nL2\nL3", 100, 80, 0, nullptr, 10, 100);
    SGUIEvent e = PointerEvent(10, 130, 1); // on the left edge: outside
    EXPECT_EQ(label.HandleInput(&e), 3);
    EXPECT_EQ(label.mPointerOver, 0);
    e = PointerEvent(20, 130, 0);
    label.HandleInput(&e);
    EXPECT_EQ(label.mPointerOver, 1);
    EXPECT_EQ(label.mPointerDown, 0);

    // Without a line bar the selection stays; with one the line under the pointer is selected.
    e = PointerEvent(20, 145, 1);
    label.HandleInput(&e);
    EXPECT_EQ(label.mPointerDown, 1);
    EXPECT_EQ(label.mSelectedLine, 0);
    label.mLineBarRSID = 77;
    gRec.styleSelected = 3;
    label.HandleInput(&e);
    EXPECT_EQ(label.mSelectedLine, 2);
    EXPECT_EQ(gRec.styleSelected, 3); // the caller's style is current again
    e = PointerEvent(20, 179, 1);
    label.HandleInput(&e);
    EXPECT_EQ(label.mSelectedLine, 3);

    // Line edges at a height.
    EXPECT_EQ(label.GetLineTopAt(125), 120);
    EXPECT_EQ(label.GetLineBottomAt(125), 140);
    EXPECT_EQ(label.GetLineTopAt(500), 500);
    label.mAlignY = 0;
    EXPECT_EQ(label.GetLineTopAt(101), 100);
}

TEST_F(GUITextLabelTest, AlignmentKeepsTheNamedPoint) {
    GUITextLabel label("abcd", 0, nullptr, 100, 50); // 40 x 20
    label.SetAlignX(0);
    EXPECT_FLOAT_EQ(label.mLeft, 80);
    label.SetAlignX(1);
    EXPECT_FLOAT_EQ(label.mLeft, 60);
    label.SetAlignX(-1);
    EXPECT_FLOAT_EQ(label.mLeft, 100);
    label.SetAlignX(7); // not an alignment: stored, nothing moves
    EXPECT_FLOAT_EQ(label.mLeft, 100);
    EXPECT_EQ(label.mAlignX, 7);
    label.SetAlignX(1);
    EXPECT_FLOAT_EQ(label.mLeft, 100);
    label.SetAlignY(1);
    EXPECT_FLOAT_EQ(label.mTop, 30);
}

TEST_F(GUITextLabelTest, AttachedGraphicIsDrawnAtTheRightEdge) {
    GUITextLabel label("abc", 0, nullptr, 100, 50);
    label.AttachGraphic(0, 8, 8);
    GUIGraphic* graphic = label.mAttachedGraphic;
    ASSERT_NE(graphic, nullptr);
    label.AttachGraphic(0, 12, 12); // re-targets the same graphic
    EXPECT_EQ(label.mAttachedGraphic, graphic);
    EXPECT_FLOAT_EQ(graphic->GetWidth(), 12);
    label.Render();
    EXPECT_FLOAT_EQ(graphic->mLeft, 125);
    EXPECT_FLOAT_EQ(graphic->mTop, 50);
    // A new text forgets the graphic (and releases it).
    label.InitText("new", 0, 0, 0, 0, 0);
    EXPECT_EQ(label.mAttachedGraphic, nullptr);
    EXPECT_EQ(label.mShowGraphic, 0);
}

// ---------------------------------------------------------------------------------------------
// From UI files and back
// ---------------------------------------------------------------------------------------------

class GUITextLabelFileTest : public GUITextLabelTest {
protected:
    void SetUp() override {
        GUITextLabelTest::SetUp();
        mDir.Enter();
        WriteEnumTables(mDir, "", "", "", "FONT_BIG, 5\nFONT_SMALL, 7\n");
        ASSERT_EQ(GUIEnums_Open(), 1);
    }

    GUITextLabel* Load(const std::string& body) {
        mDir.Write("ui.xml", "<GUIScreen>" + body + "</GUIScreen>");
        mSpec = std::make_unique<TestUISpecification>("ui.xml", 0);
        if (mSpec->mCreatedControls.size() != 1) return nullptr;
        return dynamic_cast<GUITextLabel*>(mSpec->mCreatedControls[0]);
    }

    std::string Dump(GUIControlBase* control) {
        FILE* f = std::fopen(mDir.File("dump.xml").c_str(), "wb");
        EXPECT_NE(f, nullptr);
        EXPECT_EQ(control->WriteXML(f, 1), 1);
        std::fclose(f);
        return ReadWholeFile(mDir.File("dump.xml"));
    }

    TempDir mDir;
    std::unique_ptr<TestUISpecification> mSpec;
};

TEST_F(GUITextLabelFileTest, ElementKeysAndNestedLabels) {
    GUITextLabel* label =
        Load("<GUITextLabel><mName>Title</mName><mX>300</mX><mY>100</mY>"
             "<mAlignX>CENTER</mAlignX><mAlignY>BOTTOM</mAlignY><mFont>FONT_BIG</mFont>"
             "<mSelectedFontRSID>FONT_SMALL</mSelectedFontRSID><mBlinkInterval>4</mBlinkInterval>"
             "<mTextScale>1.5</mTextScale><mText>Hi 100%</mText>"
             "<GUITextLabel><mText>a</mText></GUITextLabel>"
             "<GUITextLabel><mText>b</mText></GUITextLabel>"
             "<GUITextLabel><mText>c</mText></GUITextLabel>"
             "<GUITextLabel><mText>d</mText></GUITextLabel>"
             "</GUITextLabel>");
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->mName, "Title");
    EXPECT_STREQ(label->GetText(), "Hi 100%");
    EXPECT_EQ(label->GetFont(), 5);
    EXPECT_EQ(label->mSelectedFontRSID, 7);
    EXPECT_EQ(label->mBlinkInterval, 4);
    EXPECT_FLOAT_EQ(label->mTextScale, 1.5f);
    // Sized to its text in style 5 (140 x 40), anchored at its centre and bottom.
    EXPECT_FLOAT_EQ(label->GetWidth(), 140);
    EXPECT_FLOAT_EQ(label->mLeft, 230);
    EXPECT_FLOAT_EQ(label->mBottom, 100);
    ASSERT_EQ(label->mNumAttachedLabels, 3);
    EXPECT_STREQ(label->mAttachedLabels[2]->GetText(), "c");
    EXPECT_EQ(label->mAttachedLabels[0]->mParent, label);
}

TEST_F(GUITextLabelFileTest, DumpedLabelsReadBackIdentically) {
    const std::string element = "\n\t<GUITextLabel>"
                                "\n\t\t<mName>Score</mName>"
                                "\n\t\t<mX>960.00</mX>"
                                "\n\t\t<mY>540.00</mY>"
                                "\n\t\t<mWidth>400.00</mWidth>"
                                "\n\t\t<mHeight>60.00</mHeight>"
                                "\n\t\t<mAlignX>CENTER</mAlignX>"
                                "\n\t\t<mAlignY>BOTTOM</mAlignY>"
                                "\n\t\t<mFont>FONT_BIG</mFont>"
                                "\n\t\t<mTextScale>1.2500</mTextScale>"
                                "\n\t\t<mText>Ball 1 of 3</mText>"
                                "\n\t</GUITextLabel>";
    const struct { uint16_t w, h; } screens[] = {{1920, 1080}, {3840, 2160}, {1280, 720}, {1080, 1920}};
    for (const auto& s : screens) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        SetScreen(s.w, s.h);
        GUITextLabel* label = Load(element);
        ASSERT_NE(label, nullptr);
        const float x0 = label->mLeft, y0 = label->mTop;
        EXPECT_EQ(Dump(label), element);
        EXPECT_FLOAT_EQ(label->mLeft, x0); // the dump leaves the label where it was
        EXPECT_FLOAT_EQ(label->mTop, y0);
    }

    // A localised text is written as its array and index.
    SetScreen(1920, 1080);
    GUITextLabel* label = Load(element);
    ASSERT_NE(label, nullptr);
    label->mTextArrayId = 1;
    label->mTextIndex = 4;
    EXPECT_NE(Dump(label).find("<mText arrayName=\"MenuStrings\">1,4</mText>"), std::string::npos);

    FILE* f = std::fopen(mDir.File("deep.xml").c_str(), "wb");
    EXPECT_EQ(label->WriteXML(f, 21), 0);
    std::fclose(f);
    EXPECT_EQ(ReadWholeFile(mDir.File("deep.xml")), "");
}

} // namespace gui_text_label_test

#include "gui/GUIBubble.h"
#include "gui/GUIHorizontalTicker.h"

#include "engine/SafeArea.h"

#include "GuiTestSupport.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace gui_horizontal_ticker_test {

constexpr RSID kPanel = 9; // 64 x 32
BitmapHeader gPanel{};
float gFactor = 10.0f;
int gStrings = 0;
// Copied at each string draw, because Render may have put another rectangle in place by the time
// it returns.
std::vector<ClipRect> gClipsWhileDrawing;

const std::string kText300(30, 'x'); // 300 pixels wide

class GUIHorizontalTickerTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        mDir.Enter();
        gFactor = 10.0f;
        gStrings = 0;
        gClipsWhileDrawing.clear();
        gPanel.width = gPanel.imageWidth = 64;
        gPanel.height = gPanel.imageHeight = 32;
        GuiPlatformHooks h{};
        // The lambdas capture nothing, so the values they hand out live in the globals. An id
        // other than kPanel has no bitmap.
        h.loadBitmap = [](RSID rsid) { return rsid == kPanel ? &gPanel : nullptr; };
        h.frameTimeFactor = [] { return gFactor; };
        h.fontLineHeight = [] { return 20; };
        // Ten pixels for each character up to a newline or the terminator: "news" measures 40.
        h.fontMeasureLine = [](const char* text, void*, GuiInlineCodeHook) {
            int n = 0;
            while (text[n] && text[n] != '\n') ++n;
            return n * 10;
        };
        h.fontDrawString = [](int, int, const char*, int, void*, GuiInlineCodeHook) {
            ++gStrings;
            gClipsWhileDrawing.push_back(gClipRect);
            return 1;
        };
        GuiPlatform_SetHooks(&h);
    }

    // A ticker whose text area runs from x 100 to 500, y 0 to 40.
    static std::unique_ptr<GUIHorizontalTicker> Make(const std::string& text = kText300) {
        return std::make_unique<GUIHorizontalTicker>(0, 0.0f, 0.0f, text.c_str(), 1, 100.0f, 0.0f, 400.0f,
                                                     40.0f, nullptr, 0.0f, 0.0f);
    }

    TempDir mDir;
};

TEST_F(GUIHorizontalTickerTest, TheTextRunsThroughTheAreaAndStartsAgainAtItsRightEdge) {
    auto ticker = Make();
    EXPECT_EQ(ticker->mType, kGUIHorizontalTicker);
    EXPECT_FLOAT_EQ(ticker->mMoveRate, 1.0f);
    EXPECT_FLOAT_EQ(ticker->mLabel.mLeft, 500);
    EXPECT_FLOAT_EQ(ticker->mLabel.GetWidth(), 300);
    EXPECT_FLOAT_EQ(ticker->mLabel.mTop, 10); // centred in the area
    struct Step {
        int updates;
        // Each update moves 10 pixels, rate 1 times gFactor. After 70 updates the text is at 500 -
        // 700 = -200, so its right end touches the area's left edge at 100. It stays there until
        // the next update, which puts it back at 500 without also moving it.
        float x;
    } steps[] = {{1, 490}, {69, -200}, {1, 500}, {1, 490}};
    for (const Step& s : steps) {
        for (int i = 0; i < s.updates; ++i) EXPECT_EQ(ticker->Update(), 1);
        EXPECT_FLOAT_EQ(ticker->mLabel.mLeft, s.x);
    }

    // A negative rate runs to the right, starting just left of the area.
    ticker->mMoveRate = -1.0f;
    // Setting the text again makes the next update place it instead of moving it: 100 - 300 =
    // -200. The update after that moves it by 10.
    ticker->SetText(kText300.c_str());
    ticker->Update();
    EXPECT_FLOAT_EQ(ticker->mLabel.mLeft, -200);
    ticker->Update();
    EXPECT_FLOAT_EQ(ticker->mLabel.mLeft, -190);

    ticker->mMoveRate = 0.0f;
    ticker->SetText("new");
    ticker->Update();
    EXPECT_FLOAT_EQ(ticker->mLabel.mLeft, 500);
    EXPECT_FLOAT_EQ(ticker->mLabel.GetWidth(), 30);

    // A new area restarts the text without measuring it again.
    ticker->SetTextArea(0, 100, 200, 20);
    // 0 + 200 is the right edge of the new area. The area is as high as the line, so centring adds
    // nothing to the top of 100.
    EXPECT_FLOAT_EQ(ticker->mLabel.mLeft, 200);
    EXPECT_FLOAT_EQ(ticker->mLabel.mTop, 100);
    float x, y, w, h;
    ticker->GetTextArea(&x, &y, &w, &h);
    EXPECT_FLOAT_EQ(w, 200);
    EXPECT_FLOAT_EQ(h, 20);
}

// The distance is rate times frame factor, applied one time: 0.48 for the element without
// mMoveRate and 2 x 0.48 for the other. Scaling the rate by the factor while reading it as well
// would give 0.2304 and 0.4608.
TEST_F(GUIHorizontalTickerTest, TheSpeedFollowsTheFrameTimeOnce) {
    mDir.Write("ticker.xml",
               "<TestUI>"
               "<GUIHorizontalTicker><mText>news</mText><mTextX>0</mTextX><mTextWidth>400</mTextWidth>"
               "<mTextHeight>40</mTextHeight></GUIHorizontalTicker>"
               "<GUIHorizontalTicker><mText>news</mText><mTextWidth>400</mTextWidth>"
               "<mTextHeight>40</mTextHeight><mMoveRate>2.0</mMoveRate></GUIHorizontalTicker>"
               "</TestUI>");
    WriteEnumTables(mDir);
    gFactor = 0.48f; // a 16 ms frame
    TestUI ui;
    ASSERT_EQ(ui.BuildFromSpecification("ticker.xml", 0), 1);
    ASSERT_EQ(ui.GetChildCount(), 2);
    const float expected[] = {0.48f, 0.96f};
    for (int i = 0; i < 2; ++i) {
        auto* ticker = static_cast<GUIHorizontalTicker*>(ui.GetChild(i));
        const float before = ticker->mLabel.mLeft;
        ticker->Update();
        EXPECT_NEAR(before - ticker->mLabel.mLeft, expected[i], 1e-4) << i;
    }
}

TEST_F(GUIHorizontalTickerTest, MovingCarriesAreaTextAndBitmapAndTheTextIsClippedToTheArea) {
    auto ticker = std::make_unique<GUIHorizontalTicker>(kPanel, 0.0f, 0.0f, "abc", 1, 100.0f, 0.0f, 400.0f,
                                                        40.0f, nullptr, 50.0f, 0.0f);
    // The control starts at x 50, so this is a move by 10.7. The label takes all of it, 500 to
    // 510.7, while the edges of the area move by whole pixels, 100 to 110 and 500 to 510.
    ticker->SetX(60.7f);
    EXPECT_FLOAT_EQ(ticker->mLeft, 60.7f);
    EXPECT_FLOAT_EQ(ticker->mLabel.mLeft, 510.7f);
    EXPECT_FLOAT_EQ(ticker->mTextLeft, 110);
    EXPECT_FLOAT_EQ(ticker->mTextRight, 510);

    // Recognisable starting values tell a clip edge that Render leaves alone from one it sets. The
    // area below spans x -20 to 380 and y 5 to 45.
    gClipRect = ClipRect{7, 8, 1900, 1000, nullptr};
    ticker->SetTextArea(-20, 5, 400, 40); // partly off the screen
    gRec.quads.clear();
    EXPECT_EQ(ticker->Render(), 1);
    EXPECT_EQ(gRec.quads.size(), 1u);
    ASSERT_EQ(gClipsWhileDrawing.size(), 1u);
    EXPECT_EQ(gClipsWhileDrawing[0].left, 7); // a negative edge keeps the previous one
    EXPECT_EQ(gClipsWhileDrawing[0].top, 5);
    EXPECT_EQ(gClipsWhileDrawing[0].right, 380);
    EXPECT_EQ(gClipsWhileDrawing[0].bottom, 45);

    std::unique_ptr<GUIHorizontalTicker> clone(static_cast<GUIHorizontalTicker*>(ticker->Clone()));
    EXPECT_EQ(clone->mType, kGUIHorizontalTicker);
    EXPECT_FLOAT_EQ(clone->mTextLeft, -20);
    EXPECT_STREQ(clone->GetText(), "abc");
}

// The area is dumped as position and size, although the ticker holds left and right edges. The
// rate is written as a whole number, so 0.48 comes out as 0.
TEST_F(GUIHorizontalTickerTest, TheDumpWritesTheAreaAsItWasRead) {
    auto ticker = Make();
    ticker->mMoveRate = 0.48f;
    FILE* f = std::fopen("dump.txt", "wb");
    EXPECT_EQ(ticker->WriteXML(f, 0), 1);
    std::fclose(f);
    const std::string text = mDir.Read("dump.txt");
    EXPECT_NE(
        text.find("\t<mTextX>100.00</mTextX>\n\t<mTextY>0.00</mTextY>\n\t<mTextWidth>400.00</mTextWidth>"
                  "\n\t<mTextHeight>40.00</mTextHeight>\n\t<mMoveRate>0</mMoveRate>"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("\t<mText>" + kText300 + "</mText>\n</GUIHorizontalTicker>"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Bubble
// ---------------------------------------------------------------------------------------------

TEST_F(GUIHorizontalTickerTest, ABubbleFromItsElementPlacesItsTextArea) {
    // The first element's text starts at mX and is mWidth wide, 100 to 400, but is centred on mY
    // vertically. The second has neither height nor text, and its label stays at x 0 with no
    // width.
    mDir.Write("bubble.xml", "<TestUI>"
                             "<GUIBubble><mX>100</mX><mY>50</mY><mWidth>300</mWidth><mHeight>80</mHeight>"
                             "<mText>Hi</mText></GUIBubble>"
                             "<GUIBubble><mX>100</mX><mY>50</mY><mWidth>300</mWidth></GUIBubble>"
                             "</TestUI>");
    WriteEnumTables(mDir);
    TestUI ui;
    ASSERT_EQ(ui.BuildFromSpecification("bubble.xml", 0), 1);
    ASSERT_EQ(ui.GetChildCount(), 2);
    auto* bubble = static_cast<GUIBubble*>(ui.GetChild(0));
    EXPECT_EQ(bubble->mType, kGUIBubble);
    EXPECT_FLOAT_EQ(bubble->mLabel.mLeft, 100);
    EXPECT_FLOAT_EQ(bubble->mLabel.mRight, 400);
    EXPECT_FLOAT_EQ(bubble->mLabel.mTop + bubble->mLabel.GetHeight() * 0.5f, 50);
    auto* empty = static_cast<GUIBubble*>(ui.GetChild(1));
    EXPECT_FLOAT_EQ(empty->mLabel.mLeft, 0);
    EXPECT_FLOAT_EQ(empty->mLabel.GetWidth(), 0);

    bubble->SetX(110);
    EXPECT_FLOAT_EQ(bubble->mLabel.mLeft, 110);
    bubble->SetPosition(CVector2{0, 0});
    EXPECT_FLOAT_EQ(bubble->mLabel.mLeft, 110);
    bubble->SetTextArea(10, 20, 200, 40);
    float x, y, w, h;
    bubble->GetTextArea(&x, &y, &w, &h);
    EXPECT_FLOAT_EQ(x, 10);
    EXPECT_FLOAT_EQ(y, 20);
    EXPECT_FLOAT_EQ(w, 200);
    EXPECT_FLOAT_EQ(h, 40);
}

TEST_F(GUIHorizontalTickerTest, ABubbleDrawsItsTextOnlyAfterItsBitmap) {
    // The last four numbers are the edges of the text area, not a position and a size: the label's
    // bottom is 40, not 10 + 40.
    GUIBubble withBitmap(kPanel, "text", 0, 100, 0, 50, 10, 90, 10, 40);
    GUIBubble plain(0, "text", 0, 100, 0, 50, 10, 90, 10, 40);
    EXPECT_FLOAT_EQ(withBitmap.mLabel.mLeft, 10);
    EXPECT_FLOAT_EQ(withBitmap.mLabel.mBottom, 40);
    EXPECT_EQ(plain.Render(), 1);
    EXPECT_EQ(gStrings, 1); // without a bitmap the text stands alone
    gRec.drawResult = 0;
    // A bitmap that fails to draw ends Render before the text, so the count stays at 1.
    EXPECT_NE(withBitmap.Render(), 1);
    EXPECT_EQ(gStrings, 1);
    gRec.drawResult = 1;
    EXPECT_EQ(withBitmap.Render(), 1);
    EXPECT_EQ(gStrings, 2);
    std::unique_ptr<GUIBubble> clone(static_cast<GUIBubble*>(withBitmap.Clone()));
    EXPECT_STREQ(clone->GetText(), "text");
}

} // namespace gui_horizontal_ticker_test

/*
 * Checks how a slider turns pointer and button events into a percentage, and what that does to its
 * marker, label text and change callback. Make builds a horizontal slider 300 long, Drag focuses
 * it and then sends a held pointer, and gChanges counts the callbacks so that a test can tell a
 * new value from a repeated one. Values are read right after HandleInput, marker positions after a
 * call to Update. The last test reads a slider from XML and compares the text it writes back.
 */
#include "gui/GUISlider.h"

#include "gui/GUIManager.h"
#include "gui/GUITextLabel.h"

#include "GUITextLabelTestSupport.h"

#include <memory>

namespace gui_slider_test {

constexpr RSID kBar = 100;    // 64 x 32
constexpr RSID kMarker = 101; // 16 x 8

// Kept outside the fixture because OnChange is a plain function registered with a null argument,
// so it has no way to reach the test object. SetUp puts it back to 0.
int gChanges = 0;
void OnChange(void*) {
    ++gChanges;
}

class GUISliderTest : public GuiTextArchiveTest {
protected:
    void SetUp() override {
        GuiTextArchiveTest::SetUp();
        gChanges = 0;
    }
    void TearDown() override {
        // Must go before the base teardown. Left to the member's destructor, the controls read
        // from the UI file would outlive what the base fixture tears down.
        mSpec.reset();
        GuiTextArchiveTest::TearDown();
    }

    // A horizontal slider from x 100 to 400 at y 50 (32 high, the bar's height).
    std::unique_ptr<GUISlider> Make() {
        auto s = std::make_unique<GUISlider>(kBar, kMarker, 100, 400, 1, 50, nullptr);
        s->SetChangeCallback(GUICallback(nullptr, OnChange));
        s->SetLabel(new GUITextLabel("", 0, nullptr, 0, 0));
        return s;
    }

    // Focuses the slider and presses the pointer at x.
    void Drag(GUISlider& s, float x) {
        // The press that focuses the slider returns 2 and leaves the value alone, so a second
        // event without the press bit has to follow to move it; that one returns 3. A slider that
        // already has the focus needs just the second event.
        if (!s.mHighlighted) {
            SGUIEvent focus = PointerEvent(x, 60, 1, 0x8000);
            EXPECT_EQ(s.HandleInput(&focus), 2);
        }
        SGUIEvent held = PointerEvent(x, 60, 1);
        EXPECT_EQ(s.HandleInput(&held), 3);
    }

    std::unique_ptr<TestUISpecification> mSpec;
};

TEST_F(GUISliderTest, ANewSliderStandsAtTheMiddle) {
    auto s = Make();
    EXPECT_FLOAT_EQ(s->mValue, 50);
    EXPECT_STREQ(s->mLabel->GetText(), "50%");
    EXPECT_FLOAT_EQ(s->mLeft, 100);
    EXPECT_FLOAT_EQ(s->mRight, 400);
    EXPECT_FLOAT_EQ(s->GetHeight(), 32);
    EXPECT_EQ(s->Update(), 1);
    // The marker is a square of the bar's height centred on the value's position.
    EXPECT_FLOAT_EQ(s->mMarkerPos, 250);
    EXPECT_FLOAT_EQ(s->mMarkerQuad.dstW, 32);
    // 234 is the marker position 250 less half the marker's width of 32.
    EXPECT_FLOAT_EQ(s->mMarkerQuad.dstX, 234);
    EXPECT_FLOAT_EQ(s->mBarQuad.dstW, 300);
    EXPECT_EQ(s->Render(), 1);
    // Stops here if a quad is missing, since the next line indexes the list. The bar comes first,
    // so the marker is drawn over it.
    ASSERT_EQ(gRec.quads.size(), 2u);
    EXPECT_EQ(gRec.quads[0].quad.bitmap, s->mBarQuad.bitmap);
}

TEST_F(GUISliderTest, ValuesFromThePointer) {
    auto s = Make();
    // An unfocused slider takes the focus first and follows only once focused.
    SGUIEvent press = PointerEvent(250, 60, 1, 0x8000);
    EXPECT_EQ(s->HandleInput(&press), 2);
    EXPECT_EQ(s->mHighlighted, 1);
    EXPECT_FLOAT_EQ(s->mValue, 50);
    Drag(*s, 250); // 50 % snaps to 14 x 3.5
    EXPECT_FLOAT_EQ(s->mValue, 49);
    EXPECT_STREQ(s->mLabel->GetText(), "49%");
    EXPECT_EQ(gChanges, 1);
    // 151 of 300 is 50.33 %, or 14.38 steps of 3.5. That rounds to 14 again, so the value stays
    // 49.
    Drag(*s, 251); // the same grid point: no call
    EXPECT_EQ(gChanges, 1);

    // A press outside drops the focus; the slider no longer follows.
    SGUIEvent outside = PointerEvent(600, 60, 1);
    s->HandleInput(&outside);
    EXPECT_EQ(s->mHighlighted, 0);
}

TEST_F(GUISliderTest, TheEndZoneCallsBackOncePerChange) {
    auto s = Make();
    // 299.5 of 300 is 28.52 steps of 3.5, which rounds up to 29 and gives 101.5.
    Drag(*s, 399.5f); // 99.83 %: the grid point 101.5 stands for 100
    EXPECT_FLOAT_EQ(s->mValue, 100);
    EXPECT_EQ(gChanges, 1);
    // The limited value 100 has to be what is compared with the old one. Comparing the raw 101.5
    // would find a difference on every event and call back each time.
    for (int i = 0; i < 5; ++i) Drag(*s, 399.5f);
    EXPECT_EQ(gChanges, 1);
    Drag(*s, 100.5f);
    EXPECT_FLOAT_EQ(s->mValue, 0);
    EXPECT_EQ(gChanges, 2);
    Drag(*s, 50); // left of the slider is outside it: the focus goes
    EXPECT_FLOAT_EQ(s->mValue, 0);
}

TEST_F(GUISliderTest, FittedMarkerStaysOnTheBar) {
    auto s = std::make_unique<GUISlider>(kBar, kMarker, 100, 320, 1, 50, nullptr);
    s->SetHeight(20); // a marker of 20 on a bar of 220
    s->SetFitMarker(1);
    // Steps of one percent, so that rounding to the grid hides little of the position being
    // tested.
    s->mChangeRate = 1;
    Drag(*s, 110.5f);
    EXPECT_FLOAT_EQ(s->mValue, 0);
    // A fitted marker's centre travels from 110 to 310, half a marker in from both ends. 199.5 of
    // those 200 is 99.75 %, which rounds to 100.
    Drag(*s, 309.5f);
    EXPECT_FLOAT_EQ(s->mValue, 100);
    // Still on the bar but beyond the centre's travel: 209.5 of 200 is 104.75 %, which is limited
    // to 100.
    Drag(*s, 319.5f);
    EXPECT_FLOAT_EQ(s->mValue, 100);
    s->Update();
    EXPECT_FLOAT_EQ(s->mMarkerPos, 310); // never past the bar's end
}

TEST_F(GUISliderTest, ValuesFromTheController) {
    auto s = Make();
    // With 0 as the second argument the value changes without a callback, so the counts below come
    // from the buttons alone.
    s->SetValue(98.5f, 0);
    EXPECT_EQ(gChanges, 0);
    SGUIEvent right = ButtonEvent(0x1000, 0x1000, 0);
    EXPECT_EQ(s->HandleInput(&right), 2);
    // One step of 3.5 from 98.5 would be 102, so the limit applies.
    EXPECT_FLOAT_EQ(s->mValue, 100);
    EXPECT_EQ(s->HandleInput(&right), 2);
    EXPECT_FLOAT_EQ(s->mValue, 100);
    EXPECT_EQ(gChanges, 2); // called at the limit too
    SGUIEvent left = ButtonEvent(0x800, 0x800, 0);
    s->HandleInput(&left);
    EXPECT_FLOAT_EQ(s->mValue, 96.5f);
    EXPECT_STREQ(s->mLabel->GetText(), "96%");
    SGUIEvent down = ButtonEvent(0x4000, 0x4000, 0); // a vertical slider's button
    EXPECT_EQ(s->HandleInput(&down), 3);

    s->SetActive(0);
    // An inactive slider still answers 2 for its own button, but the value does not move.
    EXPECT_EQ(s->HandleInput(&right), 2);
    EXPECT_FLOAT_EQ(s->mValue, 96.5f);

    s->SetValue(-5, 1);
    EXPECT_FLOAT_EQ(s->mValue, 0);
    s->SetValue(250, 1);
    EXPECT_FLOAT_EQ(s->mValue, 100);
}

TEST_F(GUISliderTest, SizeZeroAndTurning) {
    auto flat = std::make_unique<GUISlider>(kBar, kMarker, 100, 100, 1, 50, nullptr);
    flat->mPointerX = 150; // no length: nothing to divide by
    flat->SetValueFromPointer();
    EXPECT_FLOAT_EQ(flat->mValue, 0);
    // Now the step is zero as well as the length, so rounding to the grid must not divide either.
    flat->mChangeRate = 0;
    flat->SetValueFromPointer();
    EXPECT_FLOAT_EQ(flat->mValue, 0);

    auto vertical = std::make_unique<GUISlider>(kBar, kMarker, 0, 200, 0, 10, nullptr);
    vertical->SetWidth(20);
    EXPECT_FLOAT_EQ(vertical->GetHeight(), 200);
    // Turning swaps the two sizes: the length of 200 becomes the width and the thickness of 20 the
    // height.
    vertical->SetHorizontal(1);
    EXPECT_FLOAT_EQ(vertical->GetWidth(), 200);
    EXPECT_FLOAT_EQ(vertical->GetHeight(), 20);

    // A copy shares the bitmaps without unloading them.
    std::unique_ptr<GUISlider> copy(static_cast<GUISlider*>(vertical->Clone()));
    EXPECT_EQ(copy->mBarLoaded, 0);
    EXPECT_EQ(copy->mLabel, nullptr);
    // A failed change of bitmap must leave the old one in place, which the next line checks.
    EXPECT_EQ(copy->SetRSID(102), 0); // no image
    EXPECT_EQ(copy->GetRSID(), kBar);
}

TEST_F(GUISliderTest, FromTheUIFile) {
    WriteEnumTables(mDir, "BAR, 100\nMARK, 101\n");
    ASSERT_EQ(GUIEnums_Open(), 1);
    // Registered before the file is read, because the file refers to the callback by name. The
    // count of 1 after the button event shows that the name was resolved.
    GUIManager::Instance()->RegisterPressCallback("Volume", nullptr, OnChange);
    mDir.Write("ui.xml", "<GUIScreen><GUISlider><mName>Vol</mName><mBarRSID>BAR</mBarRSID>"
                         "<mMarkerRSID>MARK</mMarkerRSID><mHorizontal>TRUE</mHorizontal><mX>100</mX>"
                         "<mY>50</mY><mWidth>300</mWidth><mChangeRate>10.0</mChangeRate>"
                         "<mChangeCallback>Volume</mChangeCallback>"
                         "<GUITextLabel><mText>first</mText></GUITextLabel>"
                         "<GUITextLabel><mText>second</mText></GUITextLabel>"
                         "</GUISlider></GUIScreen>");
    mSpec = std::make_unique<TestUISpecification>("ui.xml", 0);
    ASSERT_EQ(mSpec->mCreatedControls.size(), 1u);
    auto* s = dynamic_cast<GUISlider*>(mSpec->mCreatedControls[0]);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->mName, "Vol");
    EXPECT_FLOAT_EQ(s->mStart, 100);
    // The end is not in the file; it is mX 100 plus mWidth 300.
    EXPECT_FLOAT_EQ(s->mEnd, 400);
    EXPECT_FLOAT_EQ(s->mTop, 50);
    EXPECT_FLOAT_EQ(s->mChangeRate, 10);
    EXPECT_EQ(s->mFitMarker, 1);
    ASSERT_NE(s->mLabel, nullptr);
    EXPECT_STREQ(s->mLabel->GetText(), "50%"); // the second label shows the value
    SGUIEvent right = ButtonEvent(0x1000, 0x1000, 0);
    s->HandleInput(&right);
    EXPECT_EQ(gChanges, 1);

    FILE* f = std::fopen(mDir.File("dump.xml").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(s->WriteXML(f, 0), 1);
    // Closed before the comparison, so that buffered output has reached the file when it is read
    // back.
    std::fclose(f);
    // The height of 32 comes from the bar bitmap, as the file gave none. The change rate, the
    // callback and the labels are read from a file but do not appear in the dump.
    EXPECT_EQ(
        ReadWholeFile(mDir.File("dump.xml")),
        "\n<GUISlider>\n\t<mName>Vol</mName>\n\t<mX>100.00</mX>\n\t<mY>50.00</mY>\n\t<mWidth>300.00</mWidth>"
        "\n\t<mHeight>32.00</mHeight>\n\t<mHorizontal>TRUE</mHorizontal>\n\t<mBarRSID>BAR</mBarRSID>"
        "\n\t<mMarkerRSID>MARK</mMarkerRSID>\n</GUISlider>");
}

} // namespace gui_slider_test

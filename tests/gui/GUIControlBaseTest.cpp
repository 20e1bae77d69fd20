/*
 * Checks what controls share through their base class: defaults, parent offsets, copying, names,
 * panning, the XML dump, texts from string arrays, and the bitmap quad helpers. Most tests use a
 * ProbeControl; PlainControl stands in where the base's own Render must run, since that is what
 * moves a panning control, and TextProbe where a text must be kept. Dump turns what WriteXML puts
 * in a file into a string for comparison. Rectangles are given as left, right, top, bottom.
 */
#include "engine/LocalisedStrings.h"
#include "gui/GUIControlBase.h"
#include "platform/FrameTiming.h"
#include "support/TempDir.h"

#include "GuiTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace gui_control_base_test {

// A control with the base class's own render.
class PlainControl : public GUIControlBase {
public:
    PlainControl() : GUIControlBase(nullptr, kGUITextLabel) {}
    GUIControlBase* Clone() override { return new PlainControl(*this); }
};

// A control with a text, as text controls keep one.
class TextProbe : public ProbeControl {
public:
    const char* GetText() override { return mText; }
    // Keeps the pointer and makes no copy, so the text must outlive the probe, and a test can
    // compare addresses.
    void SetText(const char* text) override { mText = text; }
    const char* mText = nullptr;
};

// Returns what WriteXML wrote, and passes its result out through answer, so that a refused dump
// can be told from an empty one.
std::string Dump(GUIControlBase& c, int indent, int* answer) {
    FILE* f = std::tmpfile();
    *answer = c.WriteXML(f, indent);
    std::string out;
    // Goes back to the start; a stream just written to also needs this repositioning before it may
    // be read.
    std::rewind(f);
    char buf[1024];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

using GUIControlBaseTest = GuiTest;

TEST_F(GUIControlBaseTest, NewControlDefaults) {
    ProbeControl c;
    // -1 stands for no text taken from a string array.
    EXPECT_EQ(c.mTextIndex, -1);
    EXPECT_EQ(c.mAlignX, 0);
    EXPECT_EQ(c.mAlignY, 0);
    EXPECT_EQ(c.mAnchorX, 1);
    EXPECT_EQ(c.mAnchorY, 1);
    EXPECT_FLOAT_EQ(c.mPanRadius, 1.0f);
    EXPECT_EQ(c.mVisible, 1);
    EXPECT_EQ(c.mActive, 1);
    EXPECT_EQ(c.mHighlighted, 0);
    EXPECT_EQ(c.mAlwaysVisible, 0);
    EXPECT_EQ(c.mFlags, 0u);
    EXPECT_EQ(c.GetRSID(), 0);
    EXPECT_EQ(c.GetText(), nullptr);
    EXPECT_EQ(c.HandleGUIEvent(nullptr, nullptr), 3);
}

TEST_F(GUIControlBaseTest, ControlsLiveZeroFilledOnTheObjectHeap) {
    ProbeControl* c = new ProbeControl();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->mIntData, 0);
    delete c;
}

TEST_F(GUIControlBaseTest, OffsetsFollowTheSettersThatKeepThem) {
    ProbeControl parent, child;
    parent.SetRect({100, 300, 50, 250});
    child.SetRect({110, 150, 60, 80});
    // Called after both rectangles are set, because the offsets come from where the two controls
    // stand now: 110 - 100 = 10 and 60 - 50 = 10.
    child.SetParent(&parent);
    EXPECT_FLOAT_EQ(child.mOffsetX, 10);
    EXPECT_FLOAT_EQ(child.mOffsetY, 10);

    child.SetPosition({200, 200}); // size kept, offsets not
    EXPECT_FLOAT_EQ(child.GetWidth(), 40);
    EXPECT_FLOAT_EQ(child.GetHeight(), 20);
    EXPECT_FLOAT_EQ(child.mOffsetX, 10);
    // Unlike SetPosition, these setters renew the offsets: 130 - 100 = 30 and 90 - 50 = 40. The
    // width of 40 is kept, so the right edge lands on 170.
    child.SetX(130);
    child.SetY(90);
    EXPECT_FLOAT_EQ(child.mOffsetX, 30);
    EXPECT_FLOAT_EQ(child.mOffsetY, 40);
    EXPECT_FLOAT_EQ(child.mRight, 170);
    child.SetOffsetFromParent(5, 6);
    EXPECT_FLOAT_EQ(child.mLeft, 105);
    EXPECT_FLOAT_EQ(child.mTop, 56);
    EXPECT_FLOAT_EQ(child.GetWidth(), 40);

    ProbeControl orphan;
    orphan.SetRect({1, 2, 3, 4});
    // With no parent there is nothing to measure from, so the call changes neither the place nor
    // the offsets.
    orphan.SetOffsetFromParent(50, 50);
    EXPECT_FLOAT_EQ(orphan.mLeft, 1);
    EXPECT_FLOAT_EQ(orphan.mOffsetX, 0);
    orphan.SetParent(nullptr);
    EXPECT_EQ(orphan.mParent, nullptr);
}

TEST_F(GUIControlBaseTest, CopiesAndAssignmentsKeepWhatTheyMust) {
    ProbeControl a;
    a.SetName("source");
    a.mHighlighted = 1;
    a.mFlags = 0x12;
    a.mIntData = 7;
    a.mTextIndex = 4;
    a.SetRect({1, 2, 3, 4});
    // Copy construction and assignment treat the fields differently. A new copy takes the name,
    // text index and rectangle but starts with highlight, flags and mIntData at 0.
    ProbeControl copy(a);
    EXPECT_STREQ(copy.mName, "source");
    EXPECT_EQ(copy.mHighlighted, 0);
    EXPECT_EQ(copy.mFlags, 0u);
    EXPECT_EQ(copy.mIntData, 0);
    EXPECT_EQ(copy.mTextIndex, 4);
    EXPECT_FLOAT_EQ(copy.mRight, 2);

    ProbeControl b;
    b.SetName("target");
    b.mIntData = 3;
    // The cast picks the base class's assignment. It takes over highlight and flags, while the
    // target's name and mIntData stay, and its text index remains -1 although the source has 4.
    static_cast<GUIControlBase&>(b) = a;
    EXPECT_STREQ(b.mName, "target");
    EXPECT_EQ(b.mIntData, 3);
    EXPECT_EQ(b.mTextIndex, -1);
    EXPECT_EQ(b.mHighlighted, 1);
    EXPECT_EQ(b.mFlags, 0x12u);
}

TEST_F(GUIControlBaseTest, NamesAreCutToTheirBuffer) {
    ProbeControl c;
    const std::string longName(100, 'n');
    c.SetName(longName.c_str());
    // The 100 characters are cut to 63. Later lookups must use the cut name, as the searches below
    // do.
    EXPECT_EQ(std::string(c.mName), longName.substr(0, 63));
    // A null name is ignored and the old one stays.
    c.SetName(nullptr);
    EXPECT_EQ(std::strlen(c.mName), 63u);
    EXPECT_EQ(c.FindControlByName(longName.substr(0, 63).c_str()), &c);
    EXPECT_EQ(c.FindControl(kGUITextLabel, c.mName), &c);
    EXPECT_EQ(c.FindControl(kGUIGraphic, c.mName), nullptr);
}

TEST_F(GUIControlBaseTest, PanningCirclesAndCoversItsLimits) {
    PlainControl c;
    c.SetRect({100, 200, 50, 150});
    c.SetPanning(1, 0, 0);
    c.mPanRadius = 10;
    EXPECT_EQ(c.Render(), 1);
    // A square 1.4 times the longer screen side; with no drift the motion sits at angle 0.
    EXPECT_FLOAT_EQ(c.GetWidth(), 1.4f * 1920);
    EXPECT_FLOAT_EQ(c.GetHeight(), 1.4f * 1920);
    // The left edge stays at 100, and the top lies 20 below its start of 50, twice the radius of
    // 10.
    EXPECT_FLOAT_EQ(c.mLeft, 100);
    EXPECT_FLOAT_EQ(c.mTop, 70);

    // Limits beyond the square's reach pull it right and down.
    c.SetPanning(1, 3000, 2900);
    c.Render();
    EXPECT_FLOAT_EQ(c.mRight, 3000);
    EXPECT_FLOAT_EQ(c.mBottom, 2900);
    // Negative limits leave the earlier ones in force.
    c.SetPanning(1, -1, -1);
    EXPECT_FLOAT_EQ(c.mPanWidth, 3000);

    // Drifting angles wrap within one turn.
    c.mPanDrift0 = 200;
    for (int i = 0; i < 5; ++i) c.Render();
    EXPECT_LE(std::fabs(c.mPanAngle0), 6.284f);

    c.SetPanning(0, -1, -1); // back to where panning started
    EXPECT_FLOAT_EQ(c.mLeft, c.mPanBaseX);
}

// The drift follows wall time, not the frames drawn: a control drawn every 60th of a second and
// one drawn a fifth of a second apart stand at the same place, and the move a step would make is known
// before it is drawn (what a frame left undrawn waits on).
int64_t gPanClockUs = 0;

TEST_F(GUIControlBaseTest, PanningDriftsWithWallTimeHoweverOftenItIsDrawn) {
    const TimingClock clock{[] { return gPanClockUs; }, nullptr, nullptr};
    FrameTiming_SetClock(&clock);
    gPanClockUs = 1000000;
    PlainControl often, seldom;
    // Both controls get the same start, radius and drifts and a first render at the same instant,
    // so only the number of later renders differs.
    for (PlainControl* c : {&often, &seldom}) {
        c->SetRect({0, 0, 50, 150});
        c->SetPanning(1, 0, 0);
        c->mPanRadius = 40;
        c->mPanDrift0 = 0.8f;
        c->mPanDrift1 = 0.3f;
        c->Render();
    }
    const float beforeX = seldom.mLeft, beforeY = seldom.mTop;
    EXPECT_FLOAT_EQ(seldom.PanMoveAt(gPanClockUs), 0.0f) << "no time has passed";
    for (int i = 1; i <= 12; ++i) {
        // Multiplying before dividing keeps rounding from adding up over the steps: the twelfth
        // lands exactly 200000 microseconds after the start, where twelve steps of 16666 would
        // give 199992.
        gPanClockUs = 1000000 + int64_t(i) * 1000000 / 60;
        often.Render();
    }
    // Must be asked before the render, which moves the control and so uses up the step being
    // predicted.
    const float predicted = seldom.PanMoveAt(gPanClockUs);
    seldom.Render();
    EXPECT_NEAR(seldom.mPanAngle0, often.mPanAngle0, 1e-4f);
    EXPECT_NEAR(seldom.mLeft, often.mLeft, 0.01f);
    EXPECT_NEAR(seldom.mTop, often.mTop, 0.01f);
    // Makes sure there was a real move to predict; two values near zero would agree below without
    // proving much.
    EXPECT_GT(predicted, 5.0f);
    // The predicted move is the larger of the horizontal and vertical shifts, not the
    // straight-line distance.
    EXPECT_NEAR(predicted, std::max(std::fabs(seldom.mLeft - beforeX), std::fabs(seldom.mTop - beforeY)), 0.01f);
    // Later tests would otherwise go on reading a clock that stands still. A failed EXPECT does
    // not leave the test, so this line is still reached.
    FrameTiming_SetClock(nullptr);
}

TEST_F(GUIControlBaseTest, XmlDumpWritesReferenceLayoutValues) {
    ProbeControl c;
    int answer = -1;
    // An indent of 21 is refused: nothing is written and the answer is 0.
    EXPECT_EQ(Dump(c, 21, &answer), "");
    EXPECT_EQ(answer, 0);

    c.SetRect({0, 192, 0, 108});
    EXPECT_EQ(Dump(c, 0, &answer),
              "\n<mX>0.00</mX>\n<mY>0.00</mY>\n<mWidth>192.00</mWidth>\n<mHeight>108.00</mHeight>");
    EXPECT_EQ(answer, 1);

    // On a double-size screen the dump halves every value; the name comes first.
    SetScreen(3840, 2160);
    c.SetName("panel");
    // The size is 2304 - 1920 = 384 by 1296 - 1080 = 216, written as 192 by 108. The position
    // (1920, 1080) is written as (480, 270).
    c.SetRect({1920, 2304, 1080, 1296});
    EXPECT_EQ(Dump(c, 2, &answer), "\n\t\t<mName>panel</mName>\n\t\t<mX>480.00</mX>\n\t\t<mY>270.00</mY>"
                                   "\n\t\t<mWidth>192.00</mWidth>\n\t\t<mHeight>108.00</mHeight>");
}

TEST_F(GUIControlBaseTest, TextFromArray) {
    TextProbe c;
    const int size = GetStringArraySize(1);
    // Ends the test here if the array is too short, since index 2 is read below.
    ASSERT_GT(size, 2);
    // Valid indexes end at size - 1. A refused index returns nullptr and leaves the text and its
    // index as they were.
    EXPECT_EQ(c.SetTextFromArray(1, size), nullptr);
    EXPECT_EQ(c.mText, nullptr);
    EXPECT_EQ(c.mTextIndex, -1);
    EXPECT_EQ(c.SetTextFromArray(1, -1), nullptr);
    const char* t = c.SetTextFromArray(1, 2);
    EXPECT_EQ(t, GetStringArray(1, 2));
    EXPECT_EQ(c.mText, t);
    EXPECT_EQ(c.mTextArrayId, 1u);
    EXPECT_EQ(c.mTextIndex, 2);

    ProbeControl textless; // no text: the source is not kept
    textless.SetTextFromArray(1, 2);
    EXPECT_EQ(textless.mTextIndex, -1);
}

TEST_F(GUIControlBaseTest, BitmapQuadHelpersReportMissingQuadsAndBitmaps) {
    LogCapture log;
    BitmapQuad q{};
    // A leftover value, so that the reset by the next call can be seen.
    q.dstW = 5;
    // Resource 0 counts as success and leaves the quad cleared.
    EXPECT_EQ(BitmapQuad_InitFromRSID(&q, 0), 1);
    EXPECT_EQ(q.dstW, 0);
    EXPECT_EQ(BitmapQuad_InitFromRSID(nullptr, 5), 0);
    EXPECT_NE(log.Text().find("Assert(poly != NULL) failed"), std::string::npos) << log.Text();
    // The quad exists but was left without a bitmap above, so the call fails and logs the assert;
    // execution carries on after it.
    EXPECT_EQ(BitmapQuad_SetDestination(&q, 1, 2, 3, 4), 0);
    EXPECT_NE(log.Text().find("Assert(poly != NULL && poly->bitmap != NULL) failed"), std::string::npos);
}

} // namespace gui_control_base_test

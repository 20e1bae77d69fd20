// The in-order list and selection components move a highlight through the children in child
// order, wrapping at both ends; the selection component presses and releases with select,
// follows the pointer, scrolls its column and stacks buttons.

#include "ComponentTestSupport.h"

#include "menus/components/GUIInOrderComponents.h"

namespace in_order_components_test {

using namespace component_test;
using menu_test::Label;

// File-scope counters, because the callbacks are plain functions that reach no fixture. They
// outlive each test, so SetUp zeroes them.
int gPresses = 0, gReleases = 0;
void CountPress(void*) {
    ++gPresses;
}
void CountRelease(void*) {
    ++gReleases;
}

class InOrderTest : public ComponentTest {
protected:
    void SetUp() override {
        ComponentTest::SetUp();
        gPresses = gReleases = 0;
        // Registered under the names that button markup uses in mPressCallback and
        // mReleaseCallback, before a test builds its screen.
        GUIManager::Instance()->RegisterPressCallback("TestPress", nullptr, CountPress);
        GUIManager::Instance()->RegisterPressCallback("TestRelease", nullptr, CountRelease);
    }
    // One drawn frame of one update step.
    int Frame(SGUIEvent e = SGUIEvent{}) {
        // Input goes in before the update, and the screen's answer to it is handed back: the tests
        // expect 2 when the event was used and 3 when it was not.
        ++gDrawnFrames;
        const int answer = mScreen->HandleInput(&e);
        mScreen->Update();
        return answer;
    }
    // A null control reads as "-", so a lost highlight fails a comparison instead of crashing the
    // test.
    std::string Name(GUIControlBase* c) const { return c ? c->mName : "-"; }

    // Null until the test builds its screen, which must happen before the first Frame call.
    std::unique_ptr<GUIComponentScreen> mScreen;
};

TEST_F(InOrderTest, TheListWrapsAtBothEndsAndMovesAtEachPressAndRepeat) {
    mScreen =
        Build(ScreenAt("S", 0, 0, 800, 600,
                       Label("A") + Label("B") + Label("C") + Component("GUIInOrderListComponent", "List")));
    mScreen->LoadResources();
    auto* list = static_cast<GUIInOrderListComponent*>(mScreen->mComponents[0]);
    // With A current, the previous one is already C: the links wrap before any input arrives.
    EXPECT_EQ(Name(list->mCurrent) + Name(list->mNext) + Name(list->mPrevious), "ABC");
    std::string seen;
    for (uint32_t bits : {kListDownBit, kListDownBit, kListDownBit, kListUpBit}) {
        EXPECT_EQ(Frame(Pressed(bits)), 2);
        EXPECT_EQ(Frame(Held(bits)), 2) << "a held direction is the list's";
        // An empty frame lets the direction go before the next press.
        Frame();
        seen += Name(list->mCurrent);
    }
    // Down from A gives B, then C, then wraps to A; up from A wraps back to C.
    EXPECT_EQ(seen, "BCAC");
    EXPECT_EQ(list->mCurrent->mHighlighted, 1);
    EXPECT_EQ(mScreen->GetChild(0)->mHighlighted, 0);
    // Held: a step at each repeat the input brings, none between them.
    SGUIEvent repeat = Pressed(kListDownBit);
    repeat.mButtonsRepeated = kListDownBit;
    // Sixteen held frames move nothing; only the two repeat events do, from C to A and from A to
    // B.
    for (int r = 0; r < 2; ++r) {
        for (int frame = 0; frame < 8; ++frame) Frame(Held(kListDownBit));
        Frame(repeat);
    }
    EXPECT_EQ(Name(list->mCurrent), "B") << "C, then A and B at the two repeats";
}

TEST_F(InOrderTest, SelectPressesAndReleasesAndADirectionMovesAtItsPress) {
    // Only A carries the callbacks, so the counts also show that A is current at the start.
    const std::string callbacks =
        "<mPressCallback>TestPress</mPressCallback><mReleaseCallback>TestRelease</mReleaseCallback>";
    mScreen = Build(ScreenAt("S", 0, 0, 800, 600,
                             ButtonAt("A", 0, 0, 200, 50, callbacks) + ButtonAt("B", 0, 60, 200, 50) +
                                 ButtonAt("C", 0, 120, 200, 50) +
                                 Component("GUIInOrderSelectionComponent", "Sel")));
    mScreen->LoadResources();
    auto* sel = static_cast<GUIInOrderSelectionComponent*>(mScreen->mComponents[0]);
    EXPECT_EQ(Frame(Held(kListSelectBit)), 2);
    EXPECT_EQ(gPresses, 1);
    EXPECT_EQ(Frame(Held(kListSelectBit)), 2);
    EXPECT_EQ(gPresses, 1) << "a held select presses once";
    // The frame that lets select go still answers 2, because it makes the release; the next idle
    // frame answers 3.
    EXPECT_EQ(Frame(), 2);
    EXPECT_EQ(gReleases, 1);
    EXPECT_EQ(Frame(), 3);
    std::string seen;
    // This press moves A to B, and the twenty held frames after it must stay there.
    Frame(Pressed(kListDownBit));
    for (int i = 0; i < 20; ++i) {
        Frame(Held(kListDownBit));
        seen += Name(sel->mCurrent);
    }
    EXPECT_EQ(seen, std::string(20, 'B')) << "a held direction steps only at its press and its repeats";
    Frame();
    // The first up goes from B to A, the second from A round to C.
    Frame(Pressed(kListUpBit));
    Frame();
    Frame(Pressed(kListUpBit));
    EXPECT_EQ(Name(sel->mCurrent), "C") << "up from the first wraps to the last";
    EXPECT_EQ(sel->mCurrent->mHighlighted, 1);

    // The pointer takes the highlight to the button it hovers.
    Frame(PointerAt(50, 80));
    // The point 50, 80 lies in B, which spans 0 to 200 across and 60 to 110 down.
    EXPECT_EQ(Name(sel->mCurrent), "B");
}

TEST_F(InOrderTest, ALongColumnScrollsSoThatTheNextButtonStaysInside) {
    std::string buttons;
    // Tops run 10, 70, 130, 190, 250, 310. In a screen 180 high, B2 is the last that fits, its
    // bottom at exactly 180.
    for (int i = 0; i < 6; ++i) buttons += ButtonAt("B" + std::to_string(i), 0, 10.0f + 60.0f * i, 200, 50);
    mScreen = Build(
        ScreenAt("S", 0, 0, 800, 180,
                 buttons + Component("GUIInOrderSelectionComponent", "Sel", {{"mHeightOffset", "10"}})));
    mScreen->LoadResources();
    auto* sel = static_cast<GUIInOrderSelectionComponent*>(mScreen->mComponents[0]);
    for (int i = 0; i < 2; ++i) {
        Frame(Pressed(kListDownBit));
        Frame();
    }
    // B2 is current; B3 (the next) started at 190, below 180: the column moved up a row.
    EXPECT_EQ(Name(sel->mCurrent), "B2");
    // One row is 50 of button plus the offset of 10, so B3 goes from 190 to 130 and B0 from 10 to
    // -50.
    EXPECT_FLOAT_EQ(mScreen->GetChild(3)->mTop, 130.0f);
    // Touching the edge counts as inside: B3 now ends at exactly 180.
    EXPECT_LE(sel->mNext->mBottom, 180.0f);
    // The list callbacks scroll by rows within the content.
    sel->ScrollUp(mScreen.get());
    // Scrolling up one row of 60 brings B0 back from -50 to 10.
    EXPECT_FLOAT_EQ(mScreen->GetChild(0)->mTop, 10.0f);
    sel->ScrollUp(mScreen.get());
    EXPECT_FLOAT_EQ(mScreen->GetChild(0)->mTop, 10.0f) << "the first row is already inside";
}

TEST_F(InOrderTest, StackingNumbersTheButtonsUnderTheFirst) {
    std::string buttons;
    for (int i = 0; i < 5; ++i)
        buttons += ButtonAt("B" + std::to_string(i), 300.0f + 7 * i, 40.0f * i, 200, 50);
    mScreen =
        Build(ScreenAt("S", 0, 0, 800, 600,
                       buttons + Component("GUIInOrderSelectionComponent", "Sel", {{"mHeightOffset", "5"}})));
    mScreen->LoadResources();
    auto* sel = static_cast<GUIInOrderSelectionComponent*>(mScreen->mComponents[0]);
    // The buttons start staggered by 7 across and overlapping, 40 apart at 50 high, so stacking
    // has to change both left and top.
    sel->StackButtons(mScreen.get());
    std::vector<int> values;
    std::vector<float> tops;
    for (GUIControlBase* c : mScreen->mChildren) {
        values.push_back(c->mIntData);
        tops.push_back(c->mTop);
        EXPECT_FLOAT_EQ(c->mLeft, 300.0f);
    }
    // Numbering starts at the second button, so B0 and B1 both hold 0 and B4 holds 3.
    EXPECT_EQ(values, (std::vector<int>{0, 0, 1, 2, 3}));
    // Each top is the one before plus the height of 50 and the offset of 5. Whole numbers this
    // small are exact in a float, so plain equality works.
    EXPECT_EQ(tops, (std::vector<float>{0, 55, 110, 165, 220}));
    EXPECT_EQ(Name(sel->mCurrent), "B0");
}

TEST_F(InOrderTest, LeftRightUsesTheSideDirectionsAndNeedsButtonsOnly) {
    mScreen = Build(ScreenAt("S", 0, 0, 800, 600,
                             ButtonAt("A", 0, 0, 100, 50) + ButtonAt("B", 110, 0, 100, 50) +
                                 Component("GUIInOrderSelectionComponent", "Sel", {{"Left-Right", "TRUE"}})));
    mScreen->LoadResources();
    auto* sel = static_cast<GUIInOrderSelectionComponent*>(mScreen->mComponents[0]);
    EXPECT_EQ(Frame(Pressed(kListDownBit)), 3) << "up and down are not handled";
    Frame(Pressed(kListRightBit));
    // With two buttons, a step wrongly taken by the down press would make right wrap back to A, so
    // this also shows that down moved nothing.
    EXPECT_EQ(Name(sel->mCurrent), "B");
    auto mixed = Build(ScreenAt("S", 0, 0, 800, 600,
                                ButtonAt("A", 0, 0, 100, 50) + Label("L") +
                                    Component("GUIInOrderSelectionComponent", "Sel")));
    mixed->LoadResources();
    auto* none = static_cast<GUIInOrderSelectionComponent*>(mixed->mComponents[0]);
    // One label among the buttons leaves the component with no current control at all, not just
    // without the label.
    EXPECT_EQ(none->mCurrent, nullptr);
    SGUIEvent e = Held(kListSelectBit);
    // The event goes straight to the component, which must pass select on as unused when it has no
    // button to press.
    EXPECT_EQ(none->HandleInput(&e), 3);
}

} // namespace in_order_components_test

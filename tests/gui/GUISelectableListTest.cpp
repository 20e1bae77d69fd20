/*
 * Checks a vertical list that scrolls its items by buttons, swipes and dragging, and the test-mode
 * menu built on it. The fixture fixes frame time, line height and viewport, so that item positions
 * can be calculated. Input handling sets the selection, speed or drag state, and Update then moves
 * the content. Static drag and hold state is shared between lists, so SetUp resets it before each
 * test. The menu tests also cover repeated adjustment of a held button and closing a menu while
 * its input is being handled.
 */
#include "gui/GUISelectableList.h"
#include "gui/GUITextLabel.h"

#include "engine/SafeArea.h"

#include "GuiTestSupport.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace gui_selectable_list_test {

int gFrameMs = 16;
// The list's two callbacks append the index they receive, so both the order and the number of
// calls can be checked.
std::vector<int> gScrolls, gEnds;

ProbeControl* Item(float height = 40) {
    auto* p = new ProbeControl();
    // The rectangle is given as left, right, top, bottom: an item 100 wide and by default 40 high.
    p->SetRect(GUIRect{0, 100, 0, height});
    return p;
}

class GUISelectableListTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        gFrameMs = 16;
        gScrolls.clear();
        gEnds.clear();
        // These three are static and outlive a list. Left over from an earlier test, they would
        // change when a drag starts or how long a button counts as held.
        GUISelectableList::sDragCountdown = 10;
        GUISelectableList::sLastClampEdge = 9999.0f;
        GUITestModeList::sHold.Reset();
        GuiPlatformHooks h{};
        h.frameTimeMs = [] { return gFrameMs; };
        h.fontLineHeight = [] { return 20; };
        h.viewportEdges = [](int* r, int* b) {
            *r = 1280;
            *b = 720;
        };
        GuiPlatform_SetHooks(&h);
    }

    // A list (0, 100)-(200, 200) of n items 40 high.
    static std::unique_ptr<GUISelectableList> Make(int n, float height = 100) {
        auto list = std::make_unique<GUISelectableList>();
        GUILeftRightScroll::ItemList items;
        for (int i = 0; i < n; ++i) items.push_back(Item());
        list->SetupList(0, 100, 200, height, items, 0, 0, 0);
        // The callbacks are set after SetupList, so only what later input causes is recorded.
        list->mScrollCallback = GUICallback(nullptr, [](void*, int i) { gScrolls.push_back(i); });
        list->mEndOfListCallback = GUICallback(nullptr, [](void*, int i) { gEnds.push_back(i); });
        return list;
    }
    // Fills the first pointer only; a state of 1 is a press and 0 a release.
    static SGUIEvent Pointer(float x, float y, uint8_t state) {
        SGUIEvent e{};
        e.mPointerPos[0] = {x, y};
        e.mPointerState[0] = state;
        return e;
    }
};

TEST_F(GUISelectableListTest, ContentThatFitsIsCentredAndNeverScrolls) {
    auto list = Make(2);
    EXPECT_EQ(list->mType, kGUISelectableList);
    EXPECT_FLOAT_EQ(list->mContentHeight, 80);
    // Two items take 80 of the 100, which leaves 10 above them: tops at 110 and 150. Across, (200
    // - 100) / 2 gives a left edge of 50.
    EXPECT_FLOAT_EQ(list->mItems[0]->mTop, 110);
    EXPECT_FLOAT_EQ(list->mItems[1]->mTop, 150);
    EXPECT_FLOAT_EQ(list->mItems[0]->mLeft, 50);
    // The answer is 1 although nothing moves, so the return value does not tell whether the
    // content scrolled.
    EXPECT_EQ(list->ScrollBy(-30), 1);
    EXPECT_FLOAT_EQ(list->mItems[0]->mTop, 110);

    SGUIEvent swipe{};
    swipe.mSwipeDir = 1;
    swipe.mRightStickY = 0.5f;
    EXPECT_EQ(list->HandleInput(&swipe), 2);
    EXPECT_EQ(list->mScrollingDown, 1);
    // Twice the stick's 0.5 plus the default move rate of 2 gives 3.
    EXPECT_FLOAT_EQ(list->mScrollSpeed, 3.0f); // twice the strength plus the move rate
    while (list->mScrollingDown) list->Update();
    EXPECT_FLOAT_EQ(list->mItems[0]->mTop, 110);

    auto one = Make(1);
    // A single item answers 0, unlike the empty list below, which answers 1.
    EXPECT_EQ(one->ScrollBy(10), 0);
    auto none = Make(0);
    EXPECT_EQ(none->ScrollBy(10), 1);
}

TEST_F(GUISelectableListTest, ScrollingStopsWithTheContentOnTheListsEdges) {
    auto list = Make(5); // 200 of content in a list 100 high
    EXPECT_FLOAT_EQ(list->mItems[0]->mTop, 100);
    // The second item spans 140 to 180 and fits; the third spans 180 to 220 and crosses the list's
    // bottom at 200.
    EXPECT_EQ(list->mItems[1]->mVisible, 1);
    EXPECT_EQ(list->mItems[2]->mVisible, 0); // crosses the bottom: hidden without clipping

    // Set by hand to show that reaching the edge also ends the scrolling.
    list->mScrollingDown = 1;
    // Only 100 of the 500 can be used: the last item then ends at 200 and the first one starts at
    // 0.
    EXPECT_EQ(list->ScrollBy(-500), 1);
    EXPECT_FLOAT_EQ(list->mItems[4]->mBottom, 200);
    EXPECT_EQ(list->mScrollingDown, 0);
    EXPECT_EQ(list->mItems[4]->mVisible, 1);
    EXPECT_EQ(list->mItems[1]->mVisible, 0); // its top lies above the list

    list->mScrollingUp = 1;
    EXPECT_EQ(list->ScrollBy(500), 1);
    EXPECT_FLOAT_EQ(list->mItems[0]->mTop, 100);
    EXPECT_EQ(list->mScrollingUp, 0);

    // Walking down scrolls the selection into view.
    SGUIEvent down{};
    down.mButtonsPressed = 0x4000;
    for (int i = 0; i < 3; ++i) list->HandleInput(&down);
    EXPECT_EQ(list->mSelected, list->mItems[3]);
    // The fourth item began at 220 to 260, so the list has moved up by 60, just enough to end it
    // at 200.
    EXPECT_FLOAT_EQ(list->mItems[3]->mBottom, 200);
    EXPECT_EQ(gScrolls, (std::vector<int>{1, 2, 3}));

    // Without item-by-item scrolling every press speeds the list up.
    list->mIncrementalScrolling = 0;
    list->HandleInput(&down);
    list->HandleInput(&down);
    // Two presses add the move rate twice, while the selection stays where it was.
    EXPECT_FLOAT_EQ(list->mScrollSpeed, 2 * list->mMoveRate);
    EXPECT_EQ(list->mSelected, list->mItems[3]);
}

TEST_F(GUISelectableListTest, WithClippingEveryItemIsShownAndPartlyVisibleLinesAreCut) {
    GUISelectableList list;
    // Each label has three lines of 20, so its height of 60 covers whole lines.
    list.mUseScreenClipping = 1;
    GUILeftRightScroll::ItemList items;
    auto* top = new GUITextLabel("a\nb\nc", 100, 60, 1, nullptr, 0, 0);
    auto* bottom = new GUITextLabel("d\ne\nf", 100, 60, 1, nullptr, 0, 0);
    items.push_back(top);
    items.push_back(bottom);
    list.SetupList(0, 100, 200, 100, items, 0, 0, 0);
    top->SetY(90);     // lines 90-110, 110-130, 130-150
    bottom->SetY(190); // lines 190-210, ...
    list.UpdateClipRect();
    // The line from 90 to 110 crosses the list's top at 100 and is cut as a whole, so the clip
    // starts at 110. The line from 190 to 210 crosses the bottom at 200, so the clip ends at 190.
    EXPECT_FLOAT_EQ(list.mClipRect[1], 110);
    EXPECT_FLOAT_EQ(list.mClipRect[3], 190);

    list.mScrollingDown = 1;
    list.ScrollBy(-5);
    // Without clipping, an item reaching over an edge like this would be hidden.
    EXPECT_EQ(top->mVisible, 1);
    EXPECT_EQ(bottom->mVisible, 1);

    // The clip rectangle holds while the list draws and is restored afterwards.
    gClipRect = ClipRect{0, 0, 1920, 1080, nullptr};
    list.UpdateClipRect();
    list.Render();
    // 0 is the value set before the call, not a top taken from the list.
    EXPECT_EQ(gClipRect.top, 0);
}

TEST_F(GUISelectableListTest, APressSelectsTheItemUnderItAndAHeldPressBecomesADrag) {
    auto list = Make(5);
    auto* third = static_cast<ProbeControl*>(list->mItems[2]);
    // The third item covers 180 to 220 down and 50 to 150 across, so the press hits it even though
    // the list has hidden it.
    SGUIEvent press = Pointer(100, 190, 1);
    list->HandleInput(&press);
    EXPECT_EQ(list->mSelected, third);
    EXPECT_EQ(gScrolls, std::vector<int>{2});
    EXPECT_EQ(third->mInputs, 1);

    // Ten further inputs of the press still reach the item; the eleventh starts the drag.
    for (int i = 0; i < 10; ++i) list->HandleInput(&press);
    // The ten inputs use up the sDragCountdown of 10 from SetUp. Together with the first press the
    // item has seen eleven.
    EXPECT_EQ(list->mDragging, 0);
    EXPECT_EQ(third->mInputs, 11);
    SGUIEvent moved = Pointer(100, 170, 1);
    list->HandleInput(&moved);
    EXPECT_EQ(list->mDragging, 1);
    // 170 - 190 gives -20. Update then takes the first item from 100 to 80.
    EXPECT_FLOAT_EQ(list->mDragDelta, -20);
    // The count stays at 11: once the drag begins, the item no longer gets the input.
    EXPECT_EQ(third->mInputs, 11);
    list->Update();
    EXPECT_FLOAT_EQ(list->mItems[0]->mTop, 80); // the content follows the drag
    SGUIEvent release = Pointer(100, 170, 0);
    EXPECT_EQ(list->HandleInput(&release), 2);
    EXPECT_EQ(list->mDragging, 0);
    EXPECT_EQ(list->mPointerIdle, 1);

    // A press inside the list but beside the items selects nothing new.
    gScrolls.clear();
    // The items end at x = 150, and that edge already counts as outside.
    SGUIEvent outside = Pointer(150, 150, 1);
    list->HandleInput(&outside);
    EXPECT_EQ(list->mSelected, third);
    EXPECT_TRUE(gScrolls.empty());
}

TEST_F(GUISelectableListTest, DraggingPastTheStartWithoutWrapCallsTheEndOfList) {
    auto list = Make(5);
    SGUIEvent press = Pointer(100, 150, 1);
    list->HandleInput(&press);
    // The first ten events use up the drag countdown and the eleventh starts the drag, which ends
    // at once because the content cannot follow it downwards.
    for (int i = 0; i < 11; ++i) {
        SGUIEvent e = Pointer(100, 151 + float(i), 1); // dragging down while the top is at the list's top
        list->HandleInput(&e);
    }
    EXPECT_EQ(gEnds, std::vector<int>{1});
    EXPECT_EQ(list->mDragging, 0);
    EXPECT_EQ(list->mPointerIdle, 1);
}

TEST_F(GUISelectableListTest, TheDumpWritesItemsThenTheOtherChildren) {
    TempDir dir;
    dir.Enter();
    auto read = [](const char* path) {
        std::string text;
        if (FILE* in = std::fopen(path, "rb")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) text.append(buf, n);
            std::fclose(in);
        }
        return text;
    };
    auto empty = Make(0);
    // Added as a plain child and not as an item, so the dump writes it directly after the list's
    // own fields and leaves out mList.
    empty->AddChild(Item());
    FILE* f = std::fopen("a.txt", "wb");
    EXPECT_EQ(empty->WriteXML(f, 0), 1);
    std::fclose(f);
    std::string text = read("a.txt");
    EXPECT_EQ(text.find("mList"), std::string::npos);
    EXPECT_NE(text.find("<mMoveRate>2.00</mMoveRate>\n\t<mX>"), std::string::npos) << text;

    auto list = Make(1);
    f = std::fopen("b.txt", "wb");
    // A depth of 21 is refused; the same list is then written at depth 0 into the same file.
    EXPECT_EQ(list->WriteXML(f, 21), 0);
    EXPECT_EQ(list->WriteXML(f, 0), 1);
    std::fclose(f);
    text = read("b.txt");
    // Items are nested inside mList and so indented by two tabs, where a plain child has one.
    EXPECT_NE(text.find("\n\t<mList>\n\t\t<mX>"), std::string::npos) << text;
}

// ---------------------------------------------------------------------------------------------
// Test-mode lists
// ---------------------------------------------------------------------------------------------

// A line whose value counts the actions applied to it.
class CountingLine : public ProbeControl {
public:
    // The action is used as an index without a check, so it has to be from 0 to 4. The answer can
    // be set to let a test play a line that refuses.
    int AdjustValue(int action) override {
        ++mActions[action];
        return mAnswer;
    }
    int mActions[5] = {};
    int mAnswer = 1;
};

class TestMenu : public GUITestModeList {
public:
    // Each line goes into mItems for the layout and into the children as well. ArrangeItems runs
    // once all of them are there, since it places the whole set.
    explicit TestMenu(int lines) : GUITestModeList(20, 30) {
        mWrapControls = 1;
        for (int i = 0; i < lines; ++i) {
            auto* line = new CountingLine();
            line->SetRect(GUIRect{0, 100, 0, 20});
            line->SetParent(this);
            mItems.push_back(line);
            AddChild(line);
        }
        ArrangeItems();
    }
    ~TestMenu() override {
        // Counts destructions through a pointer, because the menu itself can no longer be asked
        // once it is gone.
        if (mDeletedCounter) ++*mDeletedCounter;
    }
    CountingLine* Line(int i) { return static_cast<CountingLine*>(mChildren[size_t(i)]); }
    int* mDeletedCounter = nullptr;
};

TEST_F(GUISelectableListTest, ATestMenuStandsItsSelectedLineOutAndWrapsTheSelection) {
    TestMenu menu(3);
    EXPECT_EQ(menu.mType, kGUISelectableList);
    EXPECT_EQ(menu.mSelected, menu.Line(0));
    // The selected line takes the constructor's first indent, 20, and the others the second, 30.
    EXPECT_FLOAT_EQ(menu.Line(0)->mLeft, 20);
    EXPECT_FLOAT_EQ(menu.Line(1)->mLeft, 30);
    EXPECT_FLOAT_EQ(menu.Line(2)->mTop, 80);
    // The menu fills the viewport that the hook reports, 1280 x 720.
    EXPECT_FLOAT_EQ(menu.mRight, 1280);
    EXPECT_FLOAT_EQ(menu.mBottom, 720);

    SGUIEvent up{};
    up.mButtonsPressed = 0x2000;
    EXPECT_EQ(menu.HandleInput(&up), 2); // wraps to the last line
    EXPECT_EQ(menu.mSelected, menu.Line(2));
    EXPECT_FLOAT_EQ(menu.Line(2)->mLeft, 20);
    EXPECT_FLOAT_EQ(menu.Line(0)->mLeft, 30);
    SGUIEvent down{};
    down.mButtonsPressed = 0x4000;
    menu.HandleInput(&down); // back to the first, re-indenting the last
    EXPECT_FLOAT_EQ(menu.Line(2)->mLeft, 30);
    EXPECT_FLOAT_EQ(menu.Line(0)->mLeft, 20);
    EXPECT_EQ(menu.Line(0)->mInputs, 0); // the lines never see the input

    GUITestModeList none(0, 0);
    EXPECT_EQ(none.ArrangeItems(), 0);
}

// An adjust button acts once at its press and at each repeat the input brings, more the longer the
// hold has lasted (by the input's own times): once more for every 480 ms of it. Select acts at its
// press only.
TEST_F(GUISelectableListTest, EachRepeatOfAHeldAdjustButtonActsMoreTheLongerTheHold) {
    InputClock clock;
    TestMenu menu(2);
    SGUIEvent press{};
    press.mButtonsPressed = press.mButtonsHeld = 0x1000;
    SGUIEvent held{};
    held.mButtonsHeld = 0x1000;
    // Copied from the press, a repeat carries the pressed and held bits too; only mButtonsRepeated
    // sets it apart.
    SGUIEvent repeat = press;
    repeat.mButtonsRepeated = 0x1000;
    std::vector<int> counts;
    // The event is passed by value, so each call starts from an unchanged copy. counts collects
    // the running total of action 2, the one this button triggers.
    auto input = [&](uint64_t ms, SGUIEvent e) {
        clock.At(ms);
        EXPECT_EQ(menu.HandleInput(&e), 2);
        counts.push_back(menu.Line(0)->mActions[2]);
    };
    input(1000, press);
    input(1200, held);
    input(1400, repeat); // held 400 ms: once
    input(1544, repeat); // 544: once
    input(1990, held);
    input(2000, repeat); // 1000: twice
    input(2500, repeat); // 1500: three times
    // The repeats add 1, 1, 2 and 3: the held time divided by 480 in whole numbers, but at least
    // 1. So 544 ms gives 1, 1000 gives 2 and 1500 gives 3. The inputs at 1200 and 1990 bring no
    // repeat and add nothing.
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 2, 3, 3, 5, 8}));

    // The menu passes on the line's answer, so a line that answers 0 makes HandleInput answer 0.
    menu.Line(0)->mAnswer = 0;
    SGUIEvent select{};
    select.mButtonsPressed = select.mButtonsHeld = 0x0004;
    EXPECT_EQ(menu.HandleInput(&select), 0);
    EXPECT_EQ(menu.Line(0)->mActions[4], 1);
    menu.Line(0)->mAnswer = 1;
    SGUIEvent selectHeld{};
    selectHeld.mButtonsHeld = 0x0004;
    for (int i = 0; i < 40; ++i) menu.HandleInput(&selectHeld);
    EXPECT_EQ(menu.Line(0)->mActions[4], 1) << "select held acts once";
}

TEST_F(GUISelectableListTest, BackClosesTheMenuAndNothingRunsOnItAfterwards) {
    int closed = 0;
    GUIManagerHooks hooks{};
    GUIManager_SetHooks(&hooks);
    auto* base = new TestUI();
    auto* menu = new TestMenu(2);
    // The counter is a local of the test and outlives the menu, so the destructor can still write
    // to it.
    menu->mDeletedCounter = &closed;
    ASSERT_EQ(GUIManager::Instance()->PushUI(base), 1);
    ASSERT_EQ(GUIManager::Instance()->PushUI(menu), 1);
    SGUIEvent back{};
    // Back removes the menu during its own input. If the direction were still handled afterwards,
    // it would move the selection of a deleted menu.
    back.mButtonsPressed = 0x0008 | 0x4000; // Back with a direction in the same input
    // The event is only queued here; Update delivers it and closes the menu.
    GUIManager::Instance()->QueueEvent(&back);
    EXPECT_EQ(GUIManager::Instance()->Update(), 1);
    EXPECT_EQ(GUIManager::Instance()->mUICount, 1);
    EXPECT_EQ(GUIManager::Instance()->GetTopUI(), base);
    EXPECT_EQ(closed, 1);
}

} // namespace gui_selectable_list_test

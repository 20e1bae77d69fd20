/*
 * Checks three list controls that slide their items sideways: one that shows a single resting
 * item, one with three slots, and one that is flung or dragged. The fixture starts each test with
 * 16 ms frames and a 1920 pixel target, so a slide can be followed pixel by pixel. Tests build a
 * list, mostly from probe items, change the selection by a call or an input event, then run Update
 * until the row rests. The callbacks write their argument into two vectors, and a test that
 * prepares a selection by hand empties them again before the step it measures.
 */
#include "gui/GUIButtonGeneric.h"
#include "gui/GUILeftRightScroll.h"
#include "gui/GUILeftRightScrollTriple.h"
#include "gui/GUILeftRightSwipe.h"
#include "gui/GUIScrollListSpec.h"

#include "GuiTestSupport.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace gui_left_right_scroll_test {

constexpr RSID kBig = 100; // 64 x 32

int gFrameMs = 16;
int gTargetWidth = 1920;
std::vector<int> gScrolls, gEnds;

void OnScroll(void*, int index) {
    gScrolls.push_back(index);
}
// A list passes 0 when the walk stops at its end and 1 when it stops at its start.
void OnEnd(void*, int which) {
    gEnds.push_back(which);
}

// An item of a given width at (0, 0), 40 high.
ProbeControl* Item(float width = 100, int answer = 3) {
    // The tests never delete an item themselves; each one is handed to a list through its setup
    // call or AddChild. The second argument is what the probe answers to input.
    auto* p = new ProbeControl(answer);
    p->SetRect(GUIRect{0, width, 0, 40});
    return p;
}

GUILeftRightScroll::ItemList Items(int n, float width = 100) {
    GUILeftRightScroll::ItemList items;
    for (int i = 0; i < n; ++i) items.push_back(Item(width));
    return items;
}

class GUILeftRightScrollTest : public GuiArchiveTest {
protected:
    void SetUp() override {
        GuiArchiveTest::SetUp();
        WriteEnumTables(mDir, "BIG_BITMAP, 100\n");
        gFrameMs = 16;
        gTargetWidth = 1920;
        gScrolls.clear();
        gEnds.clear();
        // The cooldown is static and outlives a list, so a value left by an earlier test could
        // swallow the first swipe sound of the next.
        GUILeftRightSwipe::sSwipeSoundCooldown = 0;
        GuiPlatformHooks h{};
        h.frameTimeMs = [] { return gFrameMs; };
        h.renderTargetWidth = [] { return gTargetWidth; };
        GuiPlatform_SetHooks(&h);
        // The names let a specification refer to the callbacks and let a dump write them.
        // OtherScroll leads to OnEnd, so a call that went to the wrong name would land in gEnds
        // instead of gScrolls.
        GUIManager::Instance()->RegisterScrollCallback("ListScroll", nullptr, OnScroll);
        GUIManager::Instance()->RegisterScrollCallback("OtherScroll", nullptr, OnEnd);
    }

    // A list 400 wide at (0, 0) with n items of width 100, the callbacks recorded.
    template <class List> std::unique_ptr<List> Make(int n, int wrap) {
        auto list = std::make_unique<List>();
        // Setup comes before the callbacks are attached, so the selection it makes is not
        // recorded.
        list->SetupList(0, 0, 400, 50, Items(n), 0, 0, 0);
        list->mWrapControls = wrap;
        list->mScrollCallback = GUICallback(nullptr, OnScroll);
        list->mEndOfListCallback = GUICallback(nullptr, OnEnd);
        return list;
    }

    template <class F> std::string Dump(F write, int* answer) {
        const std::string path = mDir.File("dump.txt");
        FILE* f = std::fopen(path.c_str(), "wb");
        *answer = write(f);
        // Closing flushes the output; the file has to be complete before it is opened again for
        // reading. Binary mode on both sides keeps the newlines as written.
        std::fclose(f);
        std::string text;
        if (FILE* in = std::fopen(path.c_str(), "rb")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) text.append(buf, n);
            std::fclose(in);
        }
        return text;
    }
};

TEST_F(GUILeftRightScrollTest, SelectingWalksTheItemsWithWrapAndCallbacks) {
    // Indices are positions in a list of three. In the third case the walk starts at 0, passes the
    // inactive 1 and reports 2. In the last one the walk finds nothing beyond 1 that it can
    // select, and neither callback runs.
    struct Case {
        int wrap;
        int inactive; // -1: none
        int start;
        bool next;
        int selected;
        std::vector<int> scrolls, ends;
    } cases[] = {
        {0, -1, 2, true, 2, {}, {0}},  // at the end without wrap: the end-of-list callback
        {1, -1, 2, true, 0, {0}, {}},  // wraps to the first
        {1, 1, 0, true, 2, {2}, {}},   // skips an inactive item
        {0, -1, 0, false, 0, {}, {1}}, // at the start without wrap
        {1, -1, 0, false, 2, {2}, {}}, {0, 2, 1, true, 1, {}, {}}, // the inactive last item ends the walk
    };
    for (const Case& c : cases) {
        auto list = Make<GUILeftRightScroll>(3, c.wrap);
        if (c.inactive >= 0) list->mItems[size_t(c.inactive)]->SetActive(0);
        // SetSelection is followed by the index, set by hand so that both agree, and the vectors
        // are emptied afterwards so that only the step below is measured.
        list->SetSelection(list->mItems[size_t(c.start)]);
        list->mSelectedIndex = c.start;
        gScrolls.clear();
        gEnds.clear();
        if (c.next)
            list->SelectNext();
        else
            list->SelectPrevious();
        EXPECT_EQ(list->mSelected, list->mItems[size_t(c.selected)])
            << c.start << (c.next ? " next" : " prev");
        EXPECT_EQ(gScrolls, c.scrolls);
        EXPECT_EQ(gEnds, c.ends);
    }

    auto list = Make<GUILeftRightScroll>(3, 1);
    EXPECT_EQ(list->mSelected, list->mItems[0]);
    EXPECT_EQ(list->mSelectedIndex, 0);
    // Selecting the index that is already selected answers 0 and calls nothing.
    EXPECT_EQ(list->SetSelectedIndex(0), 0);
    EXPECT_TRUE(gScrolls.empty());

    // Wrapping from the last item slides the first in from the right edge.
    list->SetSelection(list->mItems[2]);
    list->SelectNext();
    // 400 is the width of the list, so the incoming item starts just outside it. During the slide
    // only the incoming and the outgoing item are visible.
    EXPECT_FLOAT_EQ(list->mItems[0]->mLeft, 400);
    EXPECT_EQ(list->mItems[0]->mVisible, 1);
    EXPECT_EQ(list->mItems[2]->mVisible, 1); // the outgoing item
    EXPECT_EQ(list->mItems[1]->mVisible, 0);
    EXPECT_TRUE(list->IsMoving());

    auto empty = Make<GUILeftRightScroll>(0, 1);
    EXPECT_EQ(empty->mSelected, nullptr);
    // Without items there is nothing to walk to, even with wrapping on, and the selection stays
    // null.
    empty->SelectNext();
    EXPECT_EQ(empty->mSelected, nullptr);
}

TEST_F(GUILeftRightScrollTest, TheNewItemSlidesToItsRestingPlace) {
    auto list = Make<GUILeftRightScroll>(3, 0);
    GUIControlBase* a = list->mItems[0];
    GUIControlBase* b = list->mItems[1];
    list->SelectNext();
    EXPECT_FLOAT_EQ(b->mLeft, 400);
    EXPECT_EQ(list->Update(), 1);
    EXPECT_FLOAT_EQ(b->mLeft, 368); // 2 pixels per millisecond
    int updates = 1;
    while (list->IsMoving() && updates < 50) {
        list->Update();
        ++updates;
    }
    // The way is 400 - 150 = 250 pixels at 32 per update. Seven updates reach 176, and the eighth
    // would reach 144 but stops at the resting place.
    EXPECT_EQ(updates, 8);
    // (400 - 100) / 2 = 150. The outgoing item is hidden once the slide is over.
    EXPECT_FLOAT_EQ(b->mLeft, 150); // centred: its alignment is 0
    EXPECT_EQ(a->mVisible, 0);

    // An extra speed makes the step once and decays below the move rate at once.
    list->mScrollSpeed = 1.0f;
    list->SelectNext();
    const float before = list->mItems[2]->mLeft;
    list->Update();
    // The extra speed replaces the move rate for this step: 1 x 16 ms gives 16 pixels, not 32.
    // After decaying it lies under the rate of 2 and is set to 0, so later steps use the move rate
    // again.
    EXPECT_FLOAT_EQ(list->mItems[2]->mLeft, before - 16);
    EXPECT_FLOAT_EQ(list->mScrollSpeed, 0);
}

// Button bit 0x1000 asks for the next item, which slides the row left, and 0x0800 for the previous
// one, which slides it right. The answer is 2 when the list takes the event and 3 when it does
// not.
TEST_F(GUILeftRightScrollTest, InputMovesTheSelectionUnlessItRunsAgainstTheSlide) {
    auto list = Make<GUILeftRightScroll>(3, 1);
    auto* selected = static_cast<ProbeControl*>(list->mItems[0]);
    SGUIEvent right{};
    right.mButtonsPressed = 0x1000;
    SGUIEvent left{};
    left.mButtonsPressed = 0x0800;
    // From item 0 the previous item is 2, because the list wraps.
    EXPECT_EQ(list->HandleInput(&left), 2);
    EXPECT_TRUE(list->mMovingRight);
    EXPECT_EQ(list->mSelected, list->mItems[2]);
    // A press that would slide the same way as the running slide is not taken...
    EXPECT_EQ(list->HandleInput(&left), 3);
    EXPECT_EQ(list->mSelected, list->mItems[2]);
    // ...the other direction is.
    EXPECT_EQ(list->HandleInput(&right), 2);
    EXPECT_EQ(list->mSelected, list->mItems[0]);
    EXPECT_TRUE(list->mMovingLeft);

    SGUIEvent swipe{};
    swipe.mSwipeDir = 4;
    // Swipe direction 4 also means the previous item. It is taken although a slide is running,
    // because that slide goes the other way.
    EXPECT_EQ(list->HandleInput(&swipe), 2);
    EXPECT_EQ(list->mSelected, list->mItems[2]);

    list->SetHighlighted(0);
    SGUIEvent plain{};
    const int inputs = selected->mInputs;
    // A list that is not highlighted answers 1 to an event without any input in it.
    EXPECT_EQ(list->HandleInput(&plain), 1);
    EXPECT_EQ(selected->mInputs, inputs);
}

TEST_F(GUILeftRightScrollTest, AListWithoutSelectionKeepsTheManagerRunning) {
    auto* list = new GUILeftRightScroll();
    GUILeftRightScroll::ItemList items;
    items.push_back(new GUIButtonGeneric(0, 0, 100, 40, 0, -1, "", 0, nullptr));
    auto* probe = Item();
    items.push_back(probe);
    list->SetupList(0, 0, 400, 50, items, 0, 0, 0);
    // The first item decides: with a plain button there the list starts without a selection, and
    // code that follows mSelected must expect null.
    EXPECT_EQ(list->mSelected, nullptr); // a plain button first: nothing selected
    EXPECT_EQ(list->mSelectedIndex, -1);
    ASSERT_EQ(GUIManager::Instance()->PushUI(list), 1);
    // The manager's answer must stay 1 on each pass, and the items must still be updated: four
    // passes give the probe four updates.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(GUIManager::Instance()->Update(), 1);
    EXPECT_EQ(probe->mUpdates, 4);
}

TEST_F(GUILeftRightScrollTest, ABackgroundGivesTheListItsSize) {
    GUILeftRightScroll list;
    // Width and height are passed as 0, so the size can only come from the 64 x 32 bitmap. The
    // probe items add no quads, which leaves the background as the single one recorded.
    list.SetupList(10, 20, 0, 0, Items(2), 0, 0, kBig);
    EXPECT_FLOAT_EQ(list.GetWidth(), 64);
    EXPECT_FLOAT_EQ(list.GetHeight(), 32);
    EXPECT_EQ(list.mBackgroundLoaded, 1);
    gRec.quads.clear();
    EXPECT_EQ(list.Render(), 1);
    ASSERT_EQ(gRec.quads.size(), 1u);
    EXPECT_FLOAT_EQ(gRec.quads[0].quad.dstX, 10);
}

TEST_F(GUILeftRightScrollTest, TheDumpWritesItemsAndTheNamedCallback) {
    GUILeftRightScroll bare(0, 0, 400, 50, 0);
    int answer = -1;
    // With 21 as the second argument WriteXML answers 0 and leaves the file empty; with 0 it
    // writes the element. A list without items or a scroll callback leaves both of those tags out.
    EXPECT_EQ(Dump([&](FILE* f) { return bare.WriteXML(f, 21); }, &answer), "");
    EXPECT_EQ(answer, 0);
    std::string text = Dump([&](FILE* f) { return bare.WriteXML(f, 0); }, &answer);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(text, "\n<GUILeftRightScroll>\n\t<mX>0.00</mX>\n\t<mY>0.00</mY>\n\t<mWidth>400.00</mWidth>"
                    "\n\t<mHeight>50.00</mHeight>\n\t<mWrapControls>FALSE</mWrapControls>"
                    "\n\t<mMoveRate>2.00</mMoveRate>\n</GUILeftRightScroll>");

    auto list = Make<GUILeftRightScroll>(1, 1);
    list->AddChild(Item());
    text = Dump([&](FILE* f) { return list->WriteXML(f, 0); }, &answer);
    EXPECT_NE(text.find("\n\t<mList>\n\t\t<mX>"), std::string::npos) << text;
    // The list was given only the function, not a name. The dump finds the name through the
    // registration made in SetUp.
    EXPECT_NE(text.find("\n\t<mScrollCallback>ListScroll</mScrollCallback>"), std::string::npos);
    EXPECT_NE(text.find("</mList>"), std::string::npos);
}

TEST_F(GUILeftRightScrollTest, AClonedListOwnsItsItems) {
    auto list = Make<GUILeftRightScroll>(3, 1);
    // A child that is not an item. The clone's items must still be its first three children, in
    // the same order.
    list->AddChild(Item());
    list->SelectNext();
    std::unique_ptr<GUILeftRightScroll> clone(static_cast<GUILeftRightScroll*>(list->Clone()));
    EXPECT_EQ(clone->mType, kGUILeftRightScroll);
    ASSERT_EQ(clone->mItems.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(clone->mItems[i], clone->mChildren[i]);
        EXPECT_NE(clone->mItems[i], list->mItems[i]);
    }
    // The selection has to point at the clone's own item 1, not at the item of the source list.
    EXPECT_EQ(clone->mSelected, clone->mItems[1]);
    EXPECT_EQ(clone->mSelectedIndex, 1);
    // With the source gone, a pointer still shared with it would dangle in the calls below.
    list.reset();
    clone->SelectNext();
    EXPECT_EQ(clone->mSelected, clone->mItems[2]);
    EXPECT_EQ(clone->Update(), 1);
}

// ---------------------------------------------------------------------------------------------
// The specification
// ---------------------------------------------------------------------------------------------

TEST_F(GUILeftRightScrollTest, TheSpecificationReadsItemsChildrenAndSettings) {
    // The frame inside mList is neither an item nor a child: two labels and the button make three
    // children. An element without settings wraps and moves at rate 1, and a rate of 0.0 turns
    // into 2. Both mList and mListOfItems hold items, and an unknown callback name leaves the
    // callback unset.
    struct Case {
        const char* body;
        size_t items, children;
        int wrap;
        float moveRate;
        bool callback;
    } cases[] = {
        {"<mList><GUITextLabel><mText>A</mText></GUITextLabel><GUIFrame><mX>1</mX></GUIFrame>"
         "<GUITextLabel><mText>B</mText></GUITextLabel></mList>"
         "<GUIButtonGeneric><mX>5</mX></GUIButtonGeneric>",
         2, 3, 1, 1.0f, false},
        {"<mWrapControls>FALSE</mWrapControls><mMoveRate>0.0</mMoveRate><mX>3</mX>", 0, 0, 0, 2.0f, false},
        {"<mListOfItems><GUITextLabel><mText>A</mText></GUITextLabel></mListOfItems>"
         "<mScrollCallback>OtherScroll</mScrollCallback><mScrollCallback>ListScroll</mScrollCallback>",
         1, 1, 1, 1.0f, true},
        {"<mScrollCallback>NoSuchName</mScrollCallback><mY>2</mY>", 0, 0, 1, 1.0f, false},
    };
    for (const Case& c : cases) {
        mDir.Write("list.xml",
                   std::string("<TestUI><GUILeftRightScroll>") + c.body + "</GUILeftRightScroll></TestUI>");
        TestUI ui;
        ASSERT_EQ(ui.BuildFromSpecification("list.xml", 0), 1);
        ASSERT_EQ(ui.GetChildCount(), 1) << c.body;
        auto* list = static_cast<GUILeftRightScroll*>(ui.GetChild(0));
        EXPECT_EQ(list->mType, kGUILeftRightScroll);
        EXPECT_EQ(list->mItems.size(), c.items) << c.body;
        EXPECT_EQ(list->mChildren.size(), c.children) << c.body;
        EXPECT_EQ(list->mWrapControls, c.wrap) << c.body;
        EXPECT_FLOAT_EQ(list->mMoveRate, c.moveRate) << c.body;
        EXPECT_EQ(list->mScrollCallback.IsSet(), c.callback) << c.body;
        if (c.callback) {
            gScrolls.clear();
            list->mScrollCallback.CallScroll(7);
            EXPECT_EQ(gScrolls, std::vector<int>{7}); // the last name wins
        }
        if (c.items == 2) {
            EXPECT_STREQ(list->mItems[1]->GetText(), "B");
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Triple list
// ---------------------------------------------------------------------------------------------

TEST_F(GUILeftRightScrollTest, TheTripleListSlidesItsWindowOnlyForItemsOutsideIt) {
    GUILeftRightScrollTriple list;
    // The three slots are 200 apart around the centre: (800 - 100) / 2 = 350, with 150 and 550
    // beside it. The left slot takes the last item, so the row is already circular before wrapping
    // is switched on.
    list.SetupTriple(0, 0, 800, 50, Items(6), 0);
    list.mWrapControls = 1;
    std::vector<GUIControlBase*> it(list.mItems.begin(), list.mItems.end()); // A to F
    EXPECT_EQ(list.mLeftItem, it[5]);
    EXPECT_EQ(list.mCenterItem, it[0]);
    EXPECT_EQ(list.mRightItem, it[1]);
    EXPECT_EQ(list.mSelected, it[0]);
    EXPECT_FLOAT_EQ(it[5]->mLeft, 150);
    EXPECT_FLOAT_EQ(it[0]->mLeft, 350);
    EXPECT_FLOAT_EQ(it[1]->mLeft, 550);
    EXPECT_EQ(it[2]->mVisible, 0);

    // Runs the slide to its end. The cap of 100 keeps a slide that does not finish from hanging
    // the test; the slot checks would then fail.
    auto settle = [&] {
        int n = 0;
        while (list.IsMoving() && n < 100) {
            EXPECT_EQ(list.Update(), 1);
            ++n;
        }
        return n;
    };
    // The last three numbers are the items in the left, centre and right slots after the step. A
    // selection inside the window changes only mSelected and leaves the slots as they are.
    struct Step {
        bool next;
        int selected;
        bool moves;
        int left, center, right;
    } steps[] = {
        {true, 1, false, 5, 0, 1},  // B: inside the window
        {true, 2, true, 0, 1, 2},   // C enters on the right, F leaves
        {false, 1, false, 0, 1, 2}, // back inside
        {false, 0, false, 0, 1, 2},
        {false, 5, true, 5, 0, 1}, // wraps to F, which enters on the left; C leaves
    };
    for (const Step& s : steps) {
        if (s.next)
            list.SelectNext();
        else
            list.SelectPrevious();
        EXPECT_EQ(list.mSelected, it[size_t(s.selected)]);
        EXPECT_EQ(list.IsMoving(), s.moves);
        if (s.moves) {
            // The incoming item starts one slot outside the window: 550 + 200 = 750 on the right,
            // 150 - 200 = -50 on the left.
            EXPECT_FLOAT_EQ(it[size_t(s.selected)]->mLeft, s.next ? 750 : -50);
            EXPECT_GT(settle(), 0);
        }
        EXPECT_EQ(list.mLeftItem, it[size_t(s.left)]);
        EXPECT_EQ(list.mCenterItem, it[size_t(s.center)]);
        EXPECT_EQ(list.mRightItem, it[size_t(s.right)]);
        EXPECT_FLOAT_EQ(list.mLeftItem->mLeft, 150);
    }
    // Leaving the window also deactivates an item, so one that is out of sight is not left active.
    EXPECT_EQ(it[2]->mVisible, 0); // C left the window
    EXPECT_EQ(it[2]->mActive, 0);

    list.SetHighlighted(0);
    // Losing the highlight drops the selection, F at this point. Getting it back selects the
    // centre item, A, and does not restore F.
    EXPECT_EQ(list.mSelected, nullptr);
    list.SetHighlighted(1);
    EXPECT_EQ(list.mSelected, list.mCenterItem);
}

TEST_F(GUILeftRightScrollTest, ATripleListRoutesPointerInputToEveryChild) {
    GUILeftRightScrollTriple list;
    list.SetupTriple(0, 0, 800, 50, Items(4), 0);
    SGUIEvent at0{};
    list.HandleInput(&at0);
    int offered = 0;
    for (GUIControlBase* c : list.mItems) offered += static_cast<ProbeControl*>(c)->mInputs;
    EXPECT_EQ(offered, 1); // the selected item only
    SGUIEvent at10{};
    at10.mPointerPos[0] = {10, 0};
    list.HandleInput(&at10);
    offered = 0;
    for (GUIControlBase* c : list.mItems) offered += static_cast<ProbeControl*>(c)->mInputs;
    // With the pointer away from (0, 0) each of the four items is offered the event, the selected
    // one a single time. The 1 is left over from the first event.
    EXPECT_EQ(offered, 1 + 4);

    GUILeftRightScrollTriple small;
    small.SetupTriple(0, 0, 800, 50, Items(3), 0);
    // Three items fill the slots and leave none to bring in, so a selection change answers 0 and
    // Update goes on answering 1.
    EXPECT_EQ(small.OnSelectionChanged(1), 0);
    EXPECT_EQ(small.Update(), 1);
}

TEST_F(GUILeftRightScrollTest, ATripleListFromAFileFillsItsSlots) {
    mDir.Write("triple.xml",
               "<TestUI><GUILeftRightScrollTriple><mWidth>800</mWidth><mHeight>50</mHeight><mList>"
               "<GUITextLabel><mText>A</mText></GUITextLabel><GUITextLabel><mText>B</mText></GUITextLabel>"
               "<GUITextLabel><mText>C</mText></GUITextLabel><GUITextLabel><mText>D</mText></GUITextLabel>"
               "</mList></GUILeftRightScrollTriple></TestUI>");
    TestUI* ui = new TestUI();
    ASSERT_EQ(ui->BuildFromSpecification("triple.xml", 0), 1);
    auto* list = static_cast<GUILeftRightScrollTriple*>(ui->GetChild(0));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->mWrapControls, 1);
    EXPECT_STREQ(list->mCenterItem->GetText(), "A");
    EXPECT_STREQ(list->mLeftItem->GetText(), "D");
    ASSERT_EQ(GUIManager::Instance()->PushUI(ui), 1);
    EXPECT_EQ(GUIManager::Instance()->Update(), 1);
    EXPECT_EQ(ui->mUpdates, 1);
    // The first step selects B, which is already in the right slot, so nothing slides yet.
    list->SelectNext();
    list->SelectNext(); // C lies outside the window: it slides in
    EXPECT_TRUE(list->IsMoving());
    for (int i = 0; i < 20; ++i) GUIManager::Instance()->Update();
    // One update before the slide and 20 after it began. The screen counts them all, so the list's
    // Update must not answer in a way that makes the manager drop a pass.
    EXPECT_EQ(ui->mUpdates, 21); // no pass was thrown away
    EXPECT_FALSE(list->IsMoving());
    EXPECT_STREQ(list->mRightItem->GetText(), "C");
}

// ---------------------------------------------------------------------------------------------
// Swipe list
// ---------------------------------------------------------------------------------------------

TEST_F(GUILeftRightScrollTest, AFlingDecaysAndTheRowSettlesOnTheCentre) {
    // The starting speed is scaled by the target width: 1280 / 1920 = 0.6667.
    struct Case {
        int target;
        float speed;
        int pxStep;
    } cases[] = {{1920, 1.0f, 16}, {1280, 0.6667f, 10}};
    for (const Case& c : cases) {
        gTargetWidth = c.target;
        auto list = Make<GUILeftRightSwipe>(3, 1);
        list->mMoveRate = 1.0f;
        list->LayoutItems();
        SGUIEvent right{};
        right.mButtonsPressed = 0x1000;
        EXPECT_EQ(list->HandleInput(&right), 2);
        EXPECT_NEAR(list->mScrollSpeed, c.speed, 1e-3);
        // Read after the press, so it is the item selected once the fling has begun.
        GUIControlBase* first = list->mSelected;
        const float before = first->mLeft;
        list->Update();
        // An update moves the row by speed times 16 ms with the fraction cut off, 16 or 10 pixels,
        // and then keeps nine tenths of the speed.
        EXPECT_FLOAT_EQ(first->mLeft, before - float(int(c.speed * 16)));
        EXPECT_NEAR(list->mScrollSpeed, c.speed * 0.9f, 1e-3);
        int frames = 1;
        while (list->mScrollSpeed != 0.0f && frames < 100) {
            list->Update();
            ++frames;
        }
        // Shrinking by 0.9 brings a speed of 1 under 0.1 after 22 updates, and 0.6667 after 18 or
        // 19.
        EXPECT_NEAR(frames, c.target == 1920 ? 22 : 18, 1);
        // When the fling speed is used up, the row goes on moving until the selected item is
        // centred. The frame count runs on from the loop above, so 200 limits both phases
        // together.
        while (list->IsMoving() && frames < 200) {
            list->Update();
            ++frames;
        }
        EXPECT_LT(frames, 200);
        // Settled: the selected item is centred with its neighbours on the edges.
        EXPECT_FLOAT_EQ(list->mSelected->mLeft, 150);
        // The neighbours are centred on the list's edges at 0 and 400, so half of each 100 pixel
        // item shows.
        EXPECT_FLOAT_EQ(list->mPrevItem->mLeft, -50);
        EXPECT_FLOAT_EQ(list->mNextItem->mLeft, 350);
    }
}

TEST_F(GUILeftRightScrollTest, ASwipeAddsSpeedAndSoundsOncePerTenUpdates) {
    auto list = Make<GUILeftRightSwipe>(3, 1);
    list->mMoveRate = 1.0f;
    list->mFocusChangeSoundRSID = 77;
    SGUIEvent swipe{};
    swipe.mSwipeDir = 3;
    // The stick value becomes the scroll speed directly, and direction 3 moves the row to the
    // left.
    swipe.mRightStickX = 2.0f;
    EXPECT_EQ(list->HandleInput(&swipe), 2);
    EXPECT_FLOAT_EQ(list->mScrollSpeed, 2.0f);
    EXPECT_TRUE(list->mMovingLeft);
    EXPECT_EQ(gRec.sounds, std::vector<int>{77});
    // The pause between sounds is counted in updates: the swipe after five is silent, the one
    // after ten sounds again.
    for (int i = 0; i < 5; ++i) list->Update();
    list->HandleInput(&swipe);
    EXPECT_EQ(gRec.sounds.size(), 1u);
    for (int i = 0; i < 5; ++i) list->Update();
    list->HandleInput(&swipe);
    EXPECT_EQ(gRec.sounds.size(), 2u);
}

TEST_F(GUILeftRightScrollTest, ATapReachesTheItemWhileAHeldPressBecomesADrag) {
    auto list = Make<GUILeftRightSwipe>(3, 1);
    list->LayoutItems();
    // The first child is centred, the third on the left edge, the second on the right edge.
    EXPECT_FLOAT_EQ(list->mItems[0]->mLeft, 150);
    EXPECT_FLOAT_EQ(list->mItems[2]->mLeft, -50);
    EXPECT_FLOAT_EQ(list->mItems[1]->mLeft, 350);
    auto* selected = static_cast<ProbeControl*>(list->mSelected);

    SGUIEvent press{};
    press.mPointerPos[0] = {200, 20};
    press.mPointerState[0] = 1;
    SGUIEvent release{};
    // The press and ten more inputs at the same place all reach the item, because the list cannot
    // yet tell a tap from a drag.
    for (int i = 0; i < 11; ++i) EXPECT_NE(list->HandleInput(&press), 2);
    EXPECT_EQ(selected->mInputs, 11);
    EXPECT_EQ(list->mDragging, 0);
    EXPECT_NE(list->HandleInput(&press), 2); // the eleventh further input: now a drag
    EXPECT_EQ(list->mDragging, 1);
    EXPECT_EQ(selected->mInputs, 11);
    // The release that ends a drag is taken by the list. If it reached the item, the drag would
    // end as a click there.
    EXPECT_EQ(list->HandleInput(&release), 2);
    EXPECT_EQ(selected->mInputs, 11);

    // A short press and release go to the item.
    list->Update();
    list->HandleInput(&press);
    list->HandleInput(&release);
    // 11 from before plus the short press and its release.
    EXPECT_EQ(selected->mInputs, 13);
}

TEST_F(GUILeftRightScrollTest, ADragMovesTheRowOnceAndHandsTheSelectionOver) {
    auto list = Make<GUILeftRightSwipe>(3, 1);
    list->LayoutItems();
    GUIControlBase* second = list->mItems[1];
    SGUIEvent e{};
    e.mPointerState[0] = 1;
    e.mPointerPos[0] = {300, 20};
    list->HandleInput(&e);
    e.mPointerPos[0] = {270, 20};
    list->HandleInput(&e);
    // 270 - 300: the delta is the way the pointer went since the last input. It waits in the list
    // until Update moves the row, which takes the first item from 150 to 120.
    ASSERT_EQ(list->mDragDelta, -30);
    list->Update();
    EXPECT_FLOAT_EQ(list->mItems[0]->mLeft, 120);
    // Update uses the delta up, so a pointer that rests does not keep the row moving.
    list->Update(); // the same input is not applied again
    EXPECT_FLOAT_EQ(list->mItems[0]->mLeft, 120);

    // Dragging on until the next item reaches the centre line hands it the selection.
    gScrolls.clear();
    // A further 150 to the left takes the second item from 320 to 170. It then covers 170 to 270,
    // which includes the centre line at 200, so it becomes the selection and the scroll callback
    // gets its index, 1.
    e.mPointerPos[0] = {120, 20};
    list->HandleInput(&e);
    list->Update();
    EXPECT_EQ(list->mSelected, second);
    EXPECT_EQ(gScrolls, std::vector<int>{1});
}

} // namespace gui_left_right_scroll_test

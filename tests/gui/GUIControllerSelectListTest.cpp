/*
 * Checks a selection list that is driven by button events: how items are stacked, selected,
 * scrolled, highlighted, cloned and dumped as text. SetUp installs a frame-time hook that reads
 * gFrameMs, so each Update scrolls by a known distance. Lists built by Make get events through
 * HandleInput, and the tests then read the list's public fields. HandleInput only starts a scroll;
 * Update has to be called to carry it on and finish it.
 */
#include "gui/GUIControllerSelectList.h"
#include "gui/GUIGraphic.h"

#include "GuiTestSupport.h"

#include <cstdio>
#include <memory>
#include <string>

namespace gui_controller_select_list_test {

// At namespace scope because the hook lambda captures nothing; with a move rate of 1.0, 16 ms
// gives 16 pixels per update.
int gFrameMs = 16;

// GUIRect takes left, right, top, bottom, so the item is 60 wide and starts at 0, 0.
ProbeControl* Item(float height, int type = kGUITextLabel) {
    auto* p = new ProbeControl(3, type);
    p->SetRect(GUIRect{0, 60, 0, height});
    return p;
}

class GUIControllerSelectListTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        gFrameMs = 16;
        GuiPlatformHooks h{};
        h.frameTimeMs = [] { return gFrameMs; };
        GuiPlatform_SetHooks(&h);
    }

    // A list (0, 0)-(200, height) of n items of the given height, 10 pixels apart.
    static std::unique_ptr<GUIControllerSelectList> Make(int n, float itemHeight, float height) {
        auto list = std::make_unique<GUIControllerSelectList>();
        // Set before SetupList, because the tops expected after it already include this gap.
        list->mVerticleButtonSeperation = 10;
        GUILeftRightScroll::ItemList items;
        for (int i = 0; i < n; ++i) items.push_back(Item(itemHeight));
        list->SetupList(0, 0, 200, height, items, 0, 0, 0);
        list->mMoveRate = 1.0f;
        return list;
    }
    // Marks the bits as both pressed and held, as a key that has just gone down is.
    static SGUIEvent Pressed(uint32_t bits) {
        SGUIEvent e{};
        e.mButtonsPressed = e.mButtonsHeld = bits;
        return e;
    }
};

TEST_F(GUIControllerSelectListTest, ItemsAreStackedAndTheColumnScrollsToTheSelection) {
    auto list = Make(3, 40, 100);
    EXPECT_EQ(list->mType, kGUIControllerSelectList);
    // Each top is i * (40 + 10).
    const float tops[] = {0, 50, 100};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(list->mItems[size_t(i)]->mTop, tops[i]);
        EXPECT_FLOAT_EQ(list->mItems[size_t(i)]->mLeft, 70); // centred on the column
    }
    // The third item starts at 100, the list's very bottom, so none of it can show.
    EXPECT_EQ(list->mItems[2]->mVisible, 0);
    // 3 * (40 + 10): the gap after the last item counts too.
    EXPECT_FLOAT_EQ(list->mContentHeight, 150);

    SGUIEvent down = Pressed(0x4000);
    // The second item spans 50 to 90 and fits into 100, so the selection moves without a scroll.
    EXPECT_EQ(list->HandleInput(&down), 2);
    EXPECT_EQ(list->mSelected, list->mItems[1]);
    EXPECT_EQ(list->mScrollingDown, 0);
    // The third item would end at 140, so selecting it starts the scroll.
    EXPECT_EQ(list->HandleInput(&down), 2);
    EXPECT_EQ(list->mSelected, list->mItems[2]);
    EXPECT_EQ(list->mScrollingDown, 1);
    EXPECT_FALSE(list->IsMoving());

    // A press in the running direction is refused.
    EXPECT_EQ(list->HandleInput(&down), 3);
    EXPECT_EQ(list->mSelected, list->mItems[2]);

    for (int i = 0; i < 2; ++i) list->Update();
    EXPECT_FLOAT_EQ(list->mItems[2]->mTop, 68); // 16 pixels per update
    // A third full step would give 52, past the resting place of 100 - 40 = 60, so the scroll ends
    // there.
    list->Update();
    EXPECT_EQ(list->mScrollingDown, 0);
    // Re-stacked without gaps around the selected item resting on the bottom.
    EXPECT_FLOAT_EQ(list->mItems[2]->mTop, 60);
    EXPECT_FLOAT_EQ(list->mItems[1]->mTop, 20);
    EXPECT_FLOAT_EQ(list->mItems[0]->mTop, -20);
    EXPECT_EQ(list->mItems[0]->mVisible, 0);
    EXPECT_EQ(list->mItems[2]->mVisible, 1);

    // Items that all fit never move.
    auto fits = Make(2, 40, 200);
    fits->HandleInput(&down);
    // Sets the flag by hand, so that Update itself must hold still when the content is shorter
    // than the list.
    fits->mScrollingDown = 1;
    fits->Update();
    EXPECT_FLOAT_EQ(fits->mItems[1]->mTop, 50);
}

// Down and up move one item at each press and at each repeat the input brings (a held key's, by
// the events' times); a direction held between them moves nothing by itself.
TEST_F(GUIControllerSelectListTest, EachPressAndEachRepeatOfTheInputMovesOneItem) {
    // 40 * (10 + 10) = 800 fits into 1000, so no running scroll can refuse a press here.
    auto list = Make(40, 10, 1000);
    SGUIEvent press = Pressed(0x4000);
    SGUIEvent held{};
    held.mButtonsHeld = 0x4000;
    SGUIEvent repeat = Pressed(0x4000);
    // A repeat carries the pressed bit as well, while a merely held key has neither of the two.
    repeat.mButtonsRepeated = 0x4000;
    list->HandleInput(&press);
    EXPECT_EQ(list->mSelectedIndex, 1);
    for (int input = 1; input <= 40; ++input) list->HandleInput(&held);
    EXPECT_EQ(list->mSelectedIndex, 1) << "a held key repeats by the input's repeats alone";
    list->HandleInput(&repeat);
    list->HandleInput(&held);
    list->HandleInput(&repeat);
    EXPECT_EQ(list->mSelectedIndex, 3);
    SGUIEvent up = Pressed(0x2000);
    list->HandleInput(&up);
    EXPECT_EQ(list->mSelectedIndex, 2);
}

TEST_F(GUIControllerSelectListTest, TheHighlightGraphicMarksTheSelectedLabel) {
    GUIControllerSelectList list;
    list.mTextHltOffsetX = -20;
    list.mCenterListX = 0;
    GUILeftRightScroll::ItemList items;
    auto* label = Item(40);
    label->SetRect(GUIRect{100, 300, 200, 240});
    items.push_back(label);
    items.push_back(Item(40, kGUIGraphic));
    list.SetupList(0, 0, 1000, 1000, items, 1, 0, 0); // freeform: the items keep their places
    list.SetHighlightGraphic(5);
    ASSERT_NE(list.mHighlightGraphic, nullptr);
    // The label's middle is (200, 220); the offset of -20 applies to x only.
    EXPECT_FLOAT_EQ(list.mHighlightGraphic->mLeft, 180);
    EXPECT_FLOAT_EQ(list.mHighlightGraphic->mTop, 220);
    list.SetSelection(list.mItems[1]);
    // A selected graphic gets no highlight: it is parked at -1000, with the same x offset still
    // added.
    EXPECT_FLOAT_EQ(list.mHighlightGraphic->mLeft, -1020);
    EXPECT_FLOAT_EQ(list.mHighlightGraphic->mTop, -1000);

    std::unique_ptr<GUIControllerSelectList> clone(static_cast<GUIControllerSelectList*>(list.Clone()));
    EXPECT_EQ(clone->mType, kGUIControllerSelectList);
    ASSERT_NE(clone->mHighlightGraphic, nullptr);
    EXPECT_NE(clone->mHighlightGraphic, list.mHighlightGraphic);
    EXPECT_EQ(clone->mItems.size(), 2u);
}

TEST_F(GUIControllerSelectListTest, TheDumpClosesItsElementWithoutABackground) {
    TempDir dir;
    dir.Enter();
    auto list = Make(1, 40, 100);
    FILE* f = std::fopen("dump.txt", "wb");
    EXPECT_EQ(list->WriteXML(f, 0), 1);
    // Closed before reading, so that buffered text has reached the file.
    std::fclose(f);
    std::string text;
    if (FILE* in = std::fopen("dump.txt", "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) text.append(buf, n);
        std::fclose(in);
    }
    EXPECT_EQ(text.find("mBackroundRSID"), std::string::npos);
    EXPECT_NE(text.find("\t<mList>"), std::string::npos);
    // 27 is the length of the newline and the closing tag, so nothing may follow them.
    EXPECT_EQ(text.substr(text.size() - 27), "\n</GUIControllerSelectList>");
}

} // namespace gui_controller_select_list_test

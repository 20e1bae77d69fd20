// The selection component over the table grid: the pad and the keys move the highlight by row and
// column (no wrap at the ends of a row) at each press and repeat, the content pages when the
// highlight leaves the screen, the system cursor snaps to it; the mouse takes the highlight with
// it and clicks go through the buttons' own callback; choosing a table changes the current table.

#include "ComponentTestSupport.h"

#include "menus/components/ComponentSupport.h"
#include "menus/components/GUISideScrollComponent.h"
#include "platform/ControllerButtonMask.h"
#include "table/TableGlobals.h"

namespace selection_component_test {

using namespace component_test;

std::vector<int> gPicked;
void Pick(void*, GUIControlBase* c) {
    gPicked.push_back(c ? c->mIntData : -1);
}

class SelectionTest : public ComponentTest {
protected:
    void SetUp() override {
        ComponentTest::SetUp();
        gPicked.clear();
        OpenPictures();
    }

    // The table grid: three columns of table buttons 200 x 100 on a screen 660 x 400 at (0, 0),
    // the highlight with pictures, a side scroll of speed 10.
    GUIComponentScreen* TableGrid(const std::string& templateExtra = "",
                                  const std::string& selectionKeys = "") {
        const std::string xml =
            ScreenAt("Grid", 0, 0, 660, 400,
                     "<GUILoadTableButtons><mRSID>" + std::to_string(kTestLogoBase) + "</mRSID>" +
                         ButtonAt("Template", 0, 0, 200, 100, templateExtra) + "</GUILoadTableButtons>" +
                         Component("GUIGridComponent", "G", {{"mSpacingW", "10"}, {"mSpacingH", "10"}}) +
                         Component("GUISelectionComponent", "TableSelect_SelectionIcon",
                                   {{"mRSID", std::to_string(kLookNormal)},
                                    {"mHoverRSID", std::to_string(kLookHover)},
                                    {"mPressRSID", std::to_string(kLookPress)}},
                                   selectionKeys) +
                         Component("GUISideScrollComponent", "Scroll", {{"mScrollSpeed", "10"}}));
        mScreen = Push(xml);
        mSelection = static_cast<GUISelectionComponent*>(mScreen->FindComponent("TableSelect_SelectionIcon"));
        mScreen->Activate();
        return mScreen;
    }

    // One update step: the event through the screen, then its update.
    void Step(SGUIEvent e) {
        mScreen->HandleInput(&e);
        mScreen->Update();
    }
    // One drawn frame of one update step.
    void Frame(SGUIEvent e) {
        ++gDrawnFrames;
        Step(e);
    }
    int Index(GUIControlBase* c) const {
        for (size_t i = 0; i < mScreen->mChildren.size(); ++i)
            if (mScreen->mChildren[i] == c) return int(i);
        return -1;
    }
    int Current() const { return Index(mSelection->mCurrent); }

protected:
    GUIComponentScreen* mScreen = nullptr;
    GUISelectionComponent* mSelection = nullptr;
};

TEST_F(SelectionTest, DirectionsMoveByRowAndColumnAndStopAtTheEnds) {
    TableGrid();
    Frame(SGUIEvent{});
    EXPECT_EQ(Current(), 0);
    EXPECT_EQ(mSelection->mSelected, mScreen->mChildren[0]) << "the first button starts selected";
    EXPECT_EQ(mSelection->mSelected->GetRSID(), kLookPress);
    const struct {
        uint32_t bits;
        int index;
    } kMoves[] = {{kListRightBit, 1}, {kListRightBit, 2}, {kListRightBit, 2}, {kListDownBit, 5},
                  {kListLeftBit, 4},  {kListUpBit, 1},    {kListUpBit, 1}};
    for (const auto& m : kMoves) {
        Frame(Pressed(m.bits));
        Frame(SGUIEvent{}); // released
        EXPECT_EQ(Current(), m.index) << m.bits;
    }
    // The table information follows the highlight before a table is chosen.
    EXPECT_EQ(gHighlightedTableId, mSelection->mCurrent->mIntData);
    EXPECT_GT(gHighlightedTableId, 0);
    // The highlight shows the hover picture; the selected button keeps its own.
    EXPECT_EQ(mSelection->mCurrent->GetRSID(), kLookHover);
    EXPECT_EQ(mScreen->mChildren[0]->GetRSID(), kLookPress);
    EXPECT_EQ(mScreen->mChildren[4]->GetRSID(), kLookNormal);
}

TEST_F(SelectionTest, TheSnappedCursorReadBackAPixelOffIsNoMotionAndAPressMovesOnce) {
    // The window scales the layout, so the cursor snapped to the highlight comes back rounded a
    // pixel or two off its point while the key is still held: taken for mouse motion, each such
    // reading made the held key count as pressed again (one short press moved two or three rows).
    TableGrid();
    Frame(SGUIEvent{});
    const int start = Current();
    Frame(Pressed(kListDownBit));
    ASSERT_EQ(Current(), start + 3);
    for (float off : {-1.0f, 2.0f, -1.0f}) {
        SGUIEvent e = Held(kListDownBit);
        e.mPointerPos[0] = CVector2{mSelection->mLastPointerX + off, mSelection->mLastPointerY + off};
        Frame(e);
    }
    EXPECT_EQ(Current(), start + 3) << "one press, one row";
    EXPECT_EQ(mSelection->mControllerMode, 1);
}

TEST_F(SelectionTest, ThePointerStillReadBeforeTheSnapIsNoMotionAndTheFirstPressMovesOnce) {
    // The grid has just opened with the mouse resting beside the buttons. The first press moves
    // the highlight and snaps the cursor onto it, but the window system reports the jump a little
    // later: for a poll or two the pointer still reads where it rested. Taken for a motion, that
    // reading made the held key count as pressed again, and the first press moved two rows.
    TableGrid();
    SGUIEvent rest{};
    rest.mPointerPos[0] = CVector2{650.0f, 390.0f}; // beside the buttons
    Frame(rest);
    const int start = Current();
    SGUIEvent stale = Pressed(kListDownBit);
    stale.mPointerPos[0] = rest.mPointerPos[0];
    Frame(stale);
    ASSERT_EQ(Current(), start + 3);
    stale.mButtonsPressed = 0;
    Frame(stale); // the snap not yet read back
    SGUIEvent snapped = Held(kListDownBit);
    snapped.mPointerPos[0] = CVector2{mSelection->mLastPointerX, mSelection->mLastPointerY};
    Frame(snapped);
    snapped.mButtonsHeld = 0;
    Frame(snapped);
    EXPECT_EQ(Current(), start + 3) << "one press, one row";
    EXPECT_EQ(mSelection->mControllerMode, 1);
    // A real motion afterwards is the mouse's again.
    SGUIEvent moved{};
    moved.mPointerPos[0] = CVector2{100.0f, 50.0f};
    Frame(moved);
    EXPECT_EQ(mSelection->mControllerMode, 0);
}

TEST_F(SelectionTest, TheGridOpensOnTheCurrentTableScrolledIntoView) {
    // The table on the fifth row, below the screen's bottom (400), is the current one.
    TableGrid();
    gCurrentTableId = mScreen->mChildren[13]->mIntData;
    TableGrid();
    GUIControlBase* wanted = mScreen->mChildren[13];
    for (int frame = 0; frame < 60; ++frame) Frame(SGUIEvent{});
    EXPECT_EQ(mSelection->mCurrent, wanted) << "the pointer resting on the grid took the highlight";
    EXPECT_EQ(mSelection->mSelected, wanted);
    EXPECT_LE(wanted->mBottom, mScreen->mBottom) << "scrolled into view";
    EXPECT_GE(wanted->mTop, mScreen->mTop);
    EXPECT_TRUE(gCursor.warps.empty()) << "the mouse stays where it is";
    // The keys go on from there.
    const int at = Current();
    Frame(Pressed(kListRightBit));
    Frame(SGUIEvent{});
    EXPECT_EQ(Current(), at + 1);
}

TEST_F(SelectionTest, OneSelectOnTheGridJustOpenedPlaysItsTableAndAKeyStillHeldDoesNot) {
    GUIManager::Instance()->RegisterCallbackWithPtr("TestPick", nullptr, Pick);
    const std::string pick = "<mReleasedCallbackWithPtr>TestPick</mReleasedCallbackWithPtr>";
    TableGrid(pick);
    gCurrentTableId = mScreen->mChildren[4]->mIntData;
    // The program hands the screens no event while nothing is held or moved: frames of updates
    // alone, then the first press of select.
    TableGrid(pick);
    for (int frame = 0; frame < 10; ++frame) ++gDrawnFrames, mScreen->Update();
    Frame(Pressed(kListSelectBit));
    EXPECT_EQ(gPicked, std::vector<int>{gCurrentTableId}) << "the first press was lost";
    // Select still held from the screen before is no press; once let go, the next one is.
    gPicked.clear();
    TableGrid(pick);
    for (int frame = 0; frame < 3; ++frame) Frame(Held(kListSelectBit));
    EXPECT_TRUE(gPicked.empty());
    Frame(SGUIEvent{});
    Frame(Pressed(kListSelectBit));
    EXPECT_EQ(gPicked, std::vector<int>{gCurrentTableId});
}

TEST_F(SelectionTest, LeavingTheScreenPagesTheContentAndTheCursorSnapsToTheHighlight) {
    // The window shows the back buffer at half size, 100 and 50 pixels from the desktop's corner.
    gCursor.window[0] = 100;
    gCursor.window[1] = 50;
    gCursor.client[0] = 960;
    gCursor.client[1] = 540;
    TableGrid();
    Frame(SGUIEvent{});
    for (int i = 0; i < 3; ++i) {
        Frame(Pressed(kListDownBit));
        Frame(SGUIEvent{});
    }
    // Row 4 starts at 340 and reaches below 400: the content steps and glides until it fits.
    GUIControlBase* current = mSelection->mCurrent;
    EXPECT_EQ(Current(), 9);
    for (int i = 0; i < 40; ++i) Frame(SGUIEvent{});
    EXPECT_LE(current->mBottom, 400.0f);
    EXPECT_GE(current->mTop, 0.0f);
    EXPECT_EQ(current->mActive, 1);
    EXPECT_EQ(mScreen->mChildren[0]->mActive, 0) << "the rows scrolled out take no input";
    // The cursor sits on the highlight's centre, in desktop pixels.
    ASSERT_FALSE(gCursor.warps.empty());
    const CVector2 centre{(current->mLeft + current->mRight) / 2, (current->mTop + current->mBottom) / 2};
    EXPECT_EQ(gCursor.warps.back(), std::make_pair(100 + int32_t(int32_t(centre.x) * 0.5f),
                                                   50 + int32_t(int32_t(centre.y) * 0.5f)));
}

TEST_F(SelectionTest, TheMouseTakesTheHighlightAndSelectWaitsForADirection) {
    TableGrid();
    Frame(SGUIEvent{});
    Frame(Pressed(kListRightBit));
    Frame(SGUIEvent{});
    ASSERT_EQ(mSelection->mControllerMode, 1);
    // The cursor snapped to the highlight; a motion along one axis alone is no pointer motion.
    Frame(PointerAt(mSelection->mLastPointerX + 50, mSelection->mLastPointerY));
    EXPECT_EQ(mSelection->mControllerMode, 1);
    EXPECT_EQ(Current(), 1);
    GUIControlBase* target = mScreen->mChildren[4]; // row 2, column 2
    const CVector2 c{(target->mLeft + target->mRight) / 2, (target->mTop + target->mBottom) / 2};
    Frame(PointerAt(c.x + 1, c.y));
    EXPECT_EQ(Current(), 4);
    EXPECT_EQ(target->GetRSID(), kLookHover);
    // Select after pointer motion does nothing; after a direction it chooses the table.
    const int before = gCurrentTableId;
    Frame(Held(kListSelectBit));
    EXPECT_EQ(gCurrentTableId, before);
    Frame(SGUIEvent{});
    Frame(Pressed(kListRightBit));
    Frame(SGUIEvent{});
    EXPECT_EQ(Current(), 5);
    Frame(Held(kListSelectBit));
    EXPECT_EQ(gCurrentTableId, mScreen->mChildren[5]->mIntData);
    EXPECT_EQ(CMenuManager::Instance()->mMusicTable, gCurrentTableId);
    EXPECT_EQ(mSelection->mSelected, mScreen->mChildren[5]);
    EXPECT_EQ(mScreen->mChildren[5]->GetRSID(), kLookPress);
}

TEST_F(SelectionTest, TheTableNamedAfterTheGridOpenedTakesTheHighlightAndTheFirstArrowMovesFromIt) {
    // The grid opens before its sort names the table it opens on (the first that can be played):
    // the choice and the highlight both go there, unless the keys took the highlight elsewhere.
    TableGrid();
    Frame(SGUIEvent{});
    ASSERT_EQ(Current(), 0);
    gCurrentTableId = mScreen->mChildren[4]->mIntData;
    Frame(SGUIEvent{});
    EXPECT_EQ(mSelection->mSelected, mScreen->mChildren[4]);
    EXPECT_EQ(Current(), 4);
    Frame(Pressed(kListLeftBit));
    EXPECT_EQ(Current(), 3);
    Frame(SGUIEvent{});
    // Moved by the keys, the highlight stays where they left it when the choice changes.
    gCurrentTableId = mScreen->mChildren[1]->mIntData;
    Frame(SGUIEvent{});
    EXPECT_EQ(mSelection->mSelected, mScreen->mChildren[1]);
    EXPECT_EQ(Current(), 3);
}

TEST_F(SelectionTest, ATileMovedOutOfReachWithItsHoverIsNotTakenAtThePointersNextMotion) {
    TableGrid();
    Frame(SGUIEvent{});
    const int opened = Current();
    // The pointer rests where the grid opens (the click that opened it): the tile under it takes
    // the hover, the highlight stays where the grid opened.
    GUIButtonGeneric* tile = Component_AsButton(mScreen->mChildren[4]);
    ASSERT_NE(tile, nullptr);
    Frame(PointerAt((tile->mLeft + tile->mRight) / 2, (tile->mTop + tile->mBottom) / 2));
    ASSERT_EQ(Current(), opened);
    // The grid's order changes (the sort as it opens): the tile goes below the screen, out of
    // input's reach, still marked hovered.
    tile->MoveTo(CVector2{0.0f, 900.0f});
    tile->SetActive(0);
    ASSERT_TRUE(tile->IsHovered());
    // The pointer moves on beside the tiles (the system cursor with it, the window at (100, 50)
    // at half the layout's size): the highlight stays; a first arrow moves from it.
    gCursor.cursor[0] = 100 + 325;
    gCursor.cursor[1] = 50 + 195;
    Frame(PointerAt(650.0f, 390.0f));
    EXPECT_EQ(Current(), opened);
    Frame(Pressed(kListRightBit));
    EXPECT_EQ(Current(), opened + 1);
}

TEST_F(SelectionTest, ClicksGoThroughTheButtonsCallbackWithTheClickedButton) {
    GUIManager::Instance()->RegisterCallbackWithPtr("TestPick", nullptr, Pick);
    TableGrid("<mReleasedCallbackWithPtr>TestPick</mReleasedCallbackWithPtr>");
    Frame(SGUIEvent{});
    GUIControlBase* b = mScreen->mChildren[2];
    SGUIEvent press = PointerAt(b->mLeft + 20, b->mTop + 20);
    press.mPointerState[0] = 1;
    press.mButtonsPressed = 0x8000; // the input hub's bit of a pointer's press and release
    Frame(press);
    SGUIEvent release = PointerAt(b->mLeft + 20, b->mTop + 20);
    release.mButtonsReleased = 0x8000;
    Frame(release);
    EXPECT_EQ(gPicked, std::vector<int>{b->mIntData});
    // With the pad, select calls it with the highlighted button.
    gPicked.clear();
    Frame(Pressed(kListDownBit));
    Frame(Held(kListSelectBit));
    ASSERT_EQ(gPicked.size(), 1u);
    EXPECT_EQ(gPicked[0], mSelection->mCurrent->mIntData);
}

// A button with an action of its own whose click the highlight also took over: select does its
// action and the click's once each (its release comes back to the highlight, which must not press
// it again).
int gOwnActions = 0;
void OwnAction(void*) {
    ++gOwnActions;
}
TEST_F(SelectionTest, AButtonWithItsOwnActionAndATakenOverClickActsOnce) {
    GUIManager::Instance()->RegisterCallbackWithPtr("TestPick", nullptr, Pick);
    GUIManager::Instance()->RegisterPressCallback("TestOwn", nullptr, OwnAction);
    gOwnActions = 0;
    TableGrid("<mReleasedCallbackWithPtr>TestPick</mReleasedCallbackWithPtr><mReleaseCallback>TestOwn"
              "</mReleaseCallback>");
    Frame(SGUIEvent{});
    Frame(Pressed(kListDownBit));
    Frame(Held(kListSelectBit));
    EXPECT_EQ(gOwnActions, 1);
    ASSERT_EQ(gPicked.size(), 1u);
    EXPECT_EQ(gPicked[0], mSelection->mCurrent->mIntData);
}

TEST_F(SelectionTest, HoverOnlyPressesAtEveryEventAndKeepsNoSelection) {
    GUIManager::Instance()->RegisterCallbackWithPtr("TestPick", nullptr, Pick);
    TableGrid("<mReleasedCallbackWithPtr>TestPick</mReleasedCallbackWithPtr>", "<mHoverOnly>1</mHoverOnly>");
    Frame(SGUIEvent{});
    EXPECT_EQ(mSelection->mSelected, nullptr);
    Frame(Pressed(kListRightBit));
    for (int i = 0; i < 3; ++i) Frame(Held(kListSelectBit));
    EXPECT_EQ(gPicked.size(), 3u);
    EXPECT_EQ(mSelection->mSelected, nullptr);
}

// A key that comes in the screen's first pass (one frame of a busy machine holds the screen's
// opening and the key) presses its button before the highlight has set up the screen's looks: the
// press stands and its release acts. Backspace on a grid just opened went back nowhere.
int gBacks = 0;
void Back(void*) {
    ++gBacks;
}
TEST_F(SelectionTest, AButtonPressedInTheScreensFirstPassActsAtItsRelease) {
    GUIManager::Instance()->RegisterPressCallback("TestBack", nullptr, Back);
    gBacks = 0;
    mScreen = Push(ScreenAt("S", 0, 0, 1000, 1000,
                            ButtonAt("Play", 100, 100, 200, 80) +
                                ButtonAt("Back", 100, 300, 200, 80,
                                         "<mControllerButton>B</mControllerButton><mReleaseCallback>TestBack"
                                         "</mReleaseCallback>") +
                                Component("GUISelectionComponent", "Sel", {{"mHoverOnly", "1"}, {"mActive", "0"}})));
    ASSERT_NE(mScreen, nullptr);
    Step(Pressed(BUTTON_B));
    SGUIEvent released{};
    released.mButtonsReleased = BUTTON_B;
    Step(released);
    EXPECT_EQ(gBacks, 1) << "the press in the first pass was undone";
}

TEST_F(SelectionTest, NeighboursShareARowOrAColumnAndTiesKeepTheEarlierChild) {
    auto s = Build(ScreenAt("S", 0, 0, 1000, 1000,
                            ButtonAt("A", 100, 100, 50, 50) + ButtonAt("R1", 300, 100, 50, 50) +
                                ButtonAt("R2", 300, 100, 50, 50) + ButtonAt("Far", 500, 100, 50, 50) +
                                ButtonAt("Off", 200, 400, 50, 50) + ButtonAt("D", 100, 300, 50, 50) +
                                Component("GUISelectionComponent", "Sel", {{"mHoverOnly", "1"}})));
    s->LoadResources();
    auto* sel = static_cast<GUISelectionComponent*>(s->mSelectionComponent);
    s->Update();
    ASSERT_STREQ(sel->mCurrent->mName, "A");
    EXPECT_STREQ(sel->mRight->mName, "R1");
    EXPECT_STREQ(sel->mDown->mName, "D");
    EXPECT_EQ(sel->mLeft, nullptr);
    EXPECT_EQ(sel->mUp, nullptr) << "Off is neither in the row nor in the column";
}

// The looks are often the pictures of the buttons of the screens below (a table menu under the
// chapter list): those stay as those screens have them, neither reloaded nor unloaded with this one.
TEST_F(SelectionTest, TheLooksItLoadedGoWithItAndAClonesNever) {
    CResourceManager* rm = CResourceManager::Instance();
    auto data = [](RSID rsid) {
        ResourceRecord* r = nullptr;
        return LookupResource(rsid, &r) && r->loaded ? r->data : nullptr;
    };
    ASSERT_TRUE(rm->LoadResource(kLookNormal, "the screen below"));
    void* below = data(kLookNormal);
    TableGrid();
    ASSERT_TRUE(rm->IsLoaded(kLookHover));
    EXPECT_EQ(data(kLookNormal), below) << "a picture the screen below draws was loaded afresh";
    IGUIComponent* copy = mSelection->Clone();
    EXPECT_STREQ(copy->GetName(), "TableSelect_SelectionIcon_copy");
    delete copy;
    EXPECT_TRUE(rm->IsLoaded(kLookHover));
    GUIManager::Instance()->RemoveAllUIs();
    EXPECT_FALSE(rm->IsLoaded(kLookHover)) << "the original unloads the looks it loaded";
    EXPECT_EQ(data(kLookNormal), below) << "the screen below lost the picture it draws";
}

} // namespace selection_component_test

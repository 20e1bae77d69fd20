/*
 * Checks how a container hands input, update and render calls to its children, and how it owns,
 * moves, selects and copies them. The tests fill a TestUI with ProbeControls, which return preset
 * answers and count their calls, and then read the outcome from those probes. Besides a child's
 * answer, the stack flag in GUIManager can end a pass. Added children belong to the container and
 * are deleted with it, so a probe pointer is good only as long as its container keeps the child.
 */
#include "gui/GUIContainer.h"
#include "gui/GUIUserInterface.h"

#include "GuiTestSupport.h"

namespace gui_container_test {

using GUIContainerTest = GuiTest;

TEST_F(GUIContainerTest, EmptyContainerAnswers) {
    TestUI ui;
    SGUIEvent e{};
    EXPECT_EQ(ui.HandleInput(&e), 3);
    EXPECT_EQ(ui.RenderChildren(), 1);
    EXPECT_EQ(ui.UpdateChildren(), 1);
    EXPECT_EQ(ui.GetChild(0), nullptr);
    EXPECT_EQ(ui.AddChild(nullptr), nullptr);
}

// Only the answer 2 ends the pass early. After 0, 1 or 3 the next child is asked, and the last
// answer is returned: {3, 0, 1} gives 1 after three children, while {3, 2, 3} gives 2 and the
// third child sees nothing.
TEST_F(GUIContainerTest, InputGoesToChildrenUntilOneConsumesIt) {
    struct Case {
        std::vector<int> answers;
        int expected;
        int offered; // children that saw the input
    } cases[] = {
        {{3, 0, 1}, 1, 3},
        {{1, 3}, 3, 2},
        {{3, 2, 3}, 2, 2},
        {{2}, 2, 1},
    };
    for (const Case& c : cases) {
        TestUI ui;
        std::vector<ProbeControl*> probes;
        for (int a : c.answers)
            probes.push_back(static_cast<ProbeControl*>(ui.AddChild(new ProbeControl(a))));
        SGUIEvent e{};
        EXPECT_EQ(ui.HandleInput(&e), c.expected);
        int offered = 0;
        for (ProbeControl* p : probes) offered += p->mInputs;
        EXPECT_EQ(offered, c.offered);
    }
}

TEST_F(GUIContainerTest, HiddenOrInactiveContainerOffersNothing) {
    TestUI ui;
    auto* p = static_cast<ProbeControl*>(ui.AddChild(new ProbeControl(2)));
    // Even an always visible child gets no input here, because the container's own state decides
    // before its children are asked.
    p->SetAlwaysVisible(1);
    SGUIEvent e{};
    ui.SetVisible(0);
    EXPECT_EQ(ui.HandleInput(&e), 1);
    ui.SetVisible(1);
    ui.SetActive(0);
    EXPECT_EQ(ui.HandleInput(&e), 1);
    EXPECT_EQ(p->mInputs, 0);
}

TEST_F(GUIContainerTest, PassesStopWhenTheStackChanged) {
    TestUI ui;
    auto* first = static_cast<ProbeControl*>(ui.AddChild(new ProbeControl(3)));
    auto* second = static_cast<ProbeControl*>(ui.AddChild(new ProbeControl(3)));
    // The child's answer of 3 would let the pass go on. The flag raised during its call turns the
    // result into 2 and keeps the event from the second child.
    first->mOnInput = [](ProbeControl*) { GUIManager::Instance()->mStacksChanged = 1; };
    SGUIEvent e{};
    EXPECT_EQ(ui.HandleInput(&e), 2);
    EXPECT_EQ(second->mInputs, 0);
    // The flag is still up from the input pass, so this one ends with 2 before even the first
    // child is updated.
    EXPECT_EQ(ui.UpdateChildren(), 2);
    EXPECT_EQ(first->mUpdates, 0);

    // Lowered by hand, or the next update would stop at the flag again and not reach the
    // children's answers.
    GUIManager::Instance()->mStacksChanged = 0;
    second->mUpdateAnswer = 2;
    first->mRenderAnswer = 0;
    EXPECT_EQ(ui.UpdateChildren(), 2);
    EXPECT_EQ(ui.RenderChildren(), 1); // the last answer counts
    second->mRenderAnswer = 2;
    EXPECT_EQ(ui.RenderChildren(), 2);
}

TEST_F(GUIContainerTest, RemovingChildren) {
    TestUI ui;
    int deleted = 0;
    auto* a = static_cast<ProbeControl*>(ui.AddChild(new ProbeControl()));
    auto* b = static_cast<ProbeControl*>(ui.AddChild(new ProbeControl()));
    auto* c = static_cast<ProbeControl*>(ui.AddChild(new ProbeControl()));
    a->mDeleted = b->mDeleted = c->mDeleted = &deleted;

    ProbeControl stranger;
    // A control that is not a child is handed back and stays the caller's; nullptr means the child
    // was found and deleted.
    EXPECT_EQ(ui.RemoveChild(&stranger), &stranger);
    EXPECT_EQ(deleted, 0);

    // Selecting b first makes its removal clear the selection as well; mSelected would otherwise
    // point to a deleted control.
    ui.SetSelection(b);
    EXPECT_EQ(ui.RemoveChild(b), nullptr);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(ui.mSelected, nullptr);
    EXPECT_EQ(ui.mHasSelection, 0);
    ASSERT_EQ(ui.GetChildCount(), 2);
    EXPECT_EQ(ui.GetChild(0), a);
    EXPECT_EQ(ui.GetChild(1), c);

    ui.DeleteAllChildren();
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(ui.GetChildCount(), 0);
}

TEST_F(GUIContainerTest, MovingAContainerMovesItsSubtree) {
    TestUI ui;
    ui.SetRect({100, 500, 100, 400});
    auto* inner = static_cast<TestUI*>(ui.AddChild(new TestUI()));
    inner->SetRect({120, 220, 130, 230});
    auto* leaf = static_cast<ProbeControl*>(inner->AddChild(new ProbeControl()));
    leaf->SetRect({150, 160, 140, 150});
    inner->SetParent(&ui);

    // The shift is 200 - 100 = 100 across and 50 - 100 = -50 down, and it reaches both levels: the
    // leaf goes from (150, 140) to (250, 90), while its offset is still 250 - 220 = 30.
    ui.SetX(200);
    ui.SetY(50);
    EXPECT_FLOAT_EQ(inner->mLeft, 220);
    EXPECT_FLOAT_EQ(inner->mTop, 80);
    EXPECT_FLOAT_EQ(leaf->mLeft, 250);
    EXPECT_FLOAT_EQ(leaf->mTop, 90);
    EXPECT_FLOAT_EQ(leaf->mOffsetX, 30);

    ui.SetPosition({0, 0}); // only the container itself
    EXPECT_FLOAT_EQ(leaf->mLeft, 250);

    // The names are all empty, so here the type picks the leaf. A search by name alone matches the
    // container itself before its children.
    EXPECT_EQ(ui.FindControl(kGUITextLabel, ""), leaf);
    EXPECT_EQ(ui.FindControlByName(""), &ui);
}

TEST_F(GUIContainerTest, SelectionHighlightsAndSoundsOnce) {
    TestUI ui;
    ui.mFocusChangeSoundRSID = 77;
    GUIControlBase* a = ui.AddChild(new ProbeControl());
    GUIControlBase* b = ui.AddChild(new ProbeControl());
    ui.SetSelection(a);
    ui.SetSelection(a);
    EXPECT_EQ(gRec.sounds, std::vector<int>{77});
    ui.SetSelection(b);
    EXPECT_EQ(a->mHighlighted, 0);
    EXPECT_EQ(b->mHighlighted, 1);
    EXPECT_EQ(gRec.sounds.size(), 2u);

    ProbeControl stranger;
    ui.SetSelection(&stranger); // clears the old selection, selects nothing
    EXPECT_EQ(b->mHighlighted, 0);
    EXPECT_EQ(ui.mSelected, nullptr);
    EXPECT_EQ(stranger.mHighlighted, 0);
}

TEST_F(GUIContainerTest, ACopyOwnsCopiesOfTheChildren) {
    int deleted = 0;
    TestUI* ui = new TestUI();
    // Differs from the type expected of the copy, which shows that Clone does not carry the
    // source's type over.
    ui->mType = kGUIScreen;
    auto* a = static_cast<ProbeControl*>(ui->AddChild(new ProbeControl()));
    auto* b = static_cast<ProbeControl*>(ui->AddChild(new ProbeControl()));
    // The cloned probes carry this pointer along, so four probes count into one variable: 2 after
    // the first delete, 4 after the second.
    a->mDeleted = b->mDeleted = &deleted;
    ui->SetSelection(b);

    TestUI* copy = static_cast<TestUI*>(ui->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mType, kGUIUserInterface);
    ASSERT_EQ(copy->GetChildCount(), 2);
    EXPECT_NE(copy->GetChild(0), a);
    EXPECT_EQ(copy->GetChild(0)->mParent, copy);
    // The selection is carried over by position: b was child 1, so the copy selects its own child
    // 1 and not b, which dies with the original.
    EXPECT_EQ(copy->mSelected, copy->GetChild(1));

    delete ui;
    EXPECT_EQ(deleted, 2);
    delete copy; // its own children: nothing is deleted twice
    EXPECT_EQ(deleted, 4);
}

} // namespace gui_container_test

// The open-close component slides its screen's controls open and closed over another screen,
// catches clicks beside it to close it and keeps the covered controls from taking input.

#include "ComponentTestSupport.h"

#include "menus/components/GUIOpenCloseComponent.h"

namespace open_close_component_test {

using namespace component_test;

// Builds two overlapping screens, one holding the toggle button and the other a sliding panel, and
// drives the panel's open-close component through clicks and counted updates. Make lays out both
// screens and keeps a pointer to the component. Click then starts or reverses a motion, and Frames
// advances it, so each test can check state, position and active flags after an exact number of
// steps. Make has to run first, because the other helpers rely on the screens it pushes.
class OpenCloseTest : public ComponentTest {
protected:
    // The other screen 0..1000 x 0..800 with the toggle button and a button under the panel; the
    // panel 200..600 x 100..500 with one button that slides 300 to the right when opening.
    void Make(float openSpeed, float closeSpeed, float panelLeft = 200) {
        mOther = Push(ScreenAt("Other", 0, 0, 1000, 800,
                               ButtonAt("Toggle", 700, 700, 100, 50) + ButtonAt("Under", 300, 300, 100, 50)));
        // The toggle button belongs to the other screen, so the component is given both the
        // button's name and that screen's name.
        mPanel = Push(ScreenAt("Panel", panelLeft, 100, 400, 400,
                               ButtonAt("Inside", panelLeft, 150, 100, 50) +
                                   Component("GUIOpenCloseComponent", "Drawer",
                                             {{"mButtonName", "Toggle"},
                                              {"mScreenName", "Other"},
                                              {"mOpenPosX", "300"},
                                              {"mClosePosX", "0"},
                                              {"mOpenSpeed", std::to_string(openSpeed)},
                                              {"mCloseSpeed", std::to_string(closeSpeed)}})));
        // The cast is unchecked and relies on the drawer being the only component declared in the
        // panel.
        mDrawer = static_cast<GUIOpenCloseComponent*>(mPanel->mComponents[0]);
    }
    void Frames(int n) {
        // Only the panel is updated, so one call is one step of the slide.
        for (int i = 0; i < n; ++i) mPanel->Update();
    }
    void Click(GUIButtonGeneric* b) {
        b->PressNow();
        b->ReleaseNow();
    }
    // The search is by name across the GUI manager, so button names must differ between the two
    // screens.
    GUIButtonGeneric* Named(const char* name) {
        return ButtonOf(GUIManager::Instance()->FindControlByName(name));
    }

    GUIComponentScreen* mOther = nullptr;
    GUIComponentScreen* mPanel = nullptr;
    GUIOpenCloseComponent* mDrawer = nullptr;
};

TEST_F(OpenCloseTest, APanelInsideTheOtherScreenGetsFourCatchersAndNoneWhereItSharesAnEdge) {
    Make(0.25f, 0.25f);
    // Asserted rather than expected, since the lines below dereference the catchers.
    for (GUIButtonGeneric* c : mDrawer->mCatchers) ASSERT_NE(c, nullptr);
    auto* left = mDrawer->mCatchers[GUIOpenCloseComponent::kLeft];
    EXPECT_FLOAT_EQ(left->mLeft, 0.0f);
    EXPECT_FLOAT_EQ(left->GetWidth(), 200.0f);
    EXPECT_FLOAT_EQ(left->mTop, 100.0f);
    EXPECT_FLOAT_EQ(left->GetHeight(), 400.0f);
    // The side catcher spans only the panel's height, 100 to 500, while the bottom one takes the
    // other screen's full width.
    auto* bottom = mDrawer->mCatchers[GUIOpenCloseComponent::kBottom];
    EXPECT_FLOAT_EQ(bottom->mTop, 500.0f);
    EXPECT_FLOAT_EQ(bottom->GetWidth(), 1000.0f);
    EXPECT_EQ(left->mActive, 0) << "catchers wait for the panel to open";
    EXPECT_EQ(Named("Inside")->mActive, 0) << "the panel starts closed";
    // The first pair of screens must go before Make pushes another pair with the same names.
    GUIManager::Shutdown();
    InstallCursorHooks();
    Make(0.25f, 0.25f, 0);
    EXPECT_EQ(mDrawer->mCatchers[GUIOpenCloseComponent::kLeft], nullptr);
}

TEST_F(OpenCloseTest, OpeningSlidesTheControlsAndCoversTheOtherScreenUntilAClickBesideCloses) {
    Make(0.25f, 0.25f);
    Click(Named("Toggle"));
    EXPECT_EQ(mDrawer->mState, GUIOpenCloseComponent::kOpening);
    Frames(3);
    // Three steps of 0.25 cover three quarters of the 300 travel: 200 + 225 = 425.
    EXPECT_FLOAT_EQ(Named("Inside")->mLeft, 425.0f);
    Frames(1);
    EXPECT_EQ(mDrawer->mState, GUIOpenCloseComponent::kOpen);
    EXPECT_FLOAT_EQ(Named("Inside")->mLeft, 500.0f);
    EXPECT_EQ(Named("Inside")->mActive, 1);
    // Under starts at 300, 300, within the panel's 200..600 x 100..500; Toggle at 700, 700 lies
    // outside and stays usable.
    EXPECT_EQ(Named("Under")->mActive, 0) << "covered by the open panel";
    EXPECT_EQ(Named("Toggle")->mActive, 1);
    // A click on the other screen beside the panel closes it.
    auto* right = mDrawer->mCatchers[GUIOpenCloseComponent::kRight];
    EXPECT_EQ(right->mActive, 1);
    Click(right);
    EXPECT_EQ(mDrawer->mState, GUIOpenCloseComponent::kClosing);
    Frames(4);
    EXPECT_EQ(mDrawer->mState, GUIOpenCloseComponent::kClosed);
    EXPECT_FLOAT_EQ(Named("Inside")->mLeft, 200.0f);
    EXPECT_EQ(Named("Inside")->mActive, 0);
    EXPECT_EQ(Named("Under")->mActive, 1);
    EXPECT_EQ(right->mActive, 0);
}

TEST_F(OpenCloseTest, TheButtonReversesAMotionAndTheSpeedsBoundIt) {
    Make(0.25f, 0.25f);
    Click(Named("Toggle"));
    Frames(2);
    Click(Named("Toggle"));
    EXPECT_EQ(mDrawer->mState, GUIOpenCloseComponent::kClosing);
    // Two opening steps of 0.25 reach half the travel, so two closing steps suffice; restarting
    // from fully open would take four.
    Frames(2);
    EXPECT_EQ(mDrawer->mState, GUIOpenCloseComponent::kClosed);
    EXPECT_FLOAT_EQ(Named("Inside")->mLeft, 200.0f) << "back from where it was";
    GUIManager::Shutdown();
    InstallCursorHooks();
    Make(1.5f, 0.0f);
    Click(Named("Toggle"));
    Frames(1);
    EXPECT_EQ(mDrawer->mState, GUIOpenCloseComponent::kOpen) << "a speed of 1 or more opens in one frame";
    Click(Named("Toggle"));
    Frames(50);
    EXPECT_EQ(mDrawer->mState, GUIOpenCloseComponent::kClosing) << "a speed of 0 never closes";
}

} // namespace open_close_component_test

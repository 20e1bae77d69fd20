// The mouse snap component puts the cursor on its button when the screen starts, or on the
// screen's back button when its own cannot be used.

#include "ComponentTestSupport.h"

#include "menus/components/GUIMouseSnapComponent.h"

namespace mouse_snap_component_test {

using namespace component_test;

class MouseSnapTest : public ComponentTest {
protected:
    void Make(const std::string& reactivate) {
        mScreen = Build(
            ScreenAt("S", 0, 0, 1920, 1080,
                     ButtonAt("PlayButton", 100, 100, 200, 100, "<mVisible>FALSE</mVisible>") +
                         ButtonAt("BackButton", 1001, 801, 200, 100) +
                         Component("GUIMouseSnapComponent", "Snap",
                                   {{"mButtonName", "PlayButton"}, {"mMoveOnReactivate", reactivate}})));
        mScreen->LoadResources();
        mSnap = static_cast<GUIMouseSnapComponent*>(mScreen->mComponents[0]);
    }
    std::unique_ptr<GUIComponentScreen> mScreen;
    GUIMouseSnapComponent* mSnap = nullptr;
};

TEST_F(MouseSnapTest, AHiddenButtonGivesWayToTheBackButtonForGood) {
    gCursor.window[0] = 10;
    gCursor.window[1] = 20;
    Make("1");
    mScreen->Update();
    ASSERT_EQ(gCursor.warps.size(), 1u);
    EXPECT_EQ(gCursor.warps[0], std::make_pair(10 + 1101, 20 + 851));
    EXPECT_STREQ(mSnap->mButtonName, "BackButton");
    mScreen->Update();
    EXPECT_EQ(gCursor.warps.size(), 1u) << "one snap per start";
    mScreen->FindControlByName("PlayButton")->SetVisible(1);
    mScreen->Activate();
    mScreen->Update();
    ASSERT_EQ(gCursor.warps.size(), 2u);
    EXPECT_EQ(gCursor.warps[1], gCursor.warps[0]);
}

TEST_F(MouseSnapTest, WithoutMoveOnReactivateReturningLeavesTheCursor) {
    Make("0");
    mScreen->Update();
    mScreen->Activate();
    mScreen->Update();
    EXPECT_EQ(gCursor.warps.size(), 1u);
    // The letterbox: a window twice as wide as the back buffer's shape centres it.
    gCursor.client[0] = 3840;
    gCursor.client[1] = 1080;
    mSnap->mPending = 1;
    mScreen->Update();
    EXPECT_EQ(gCursor.warps.back(), std::make_pair(960 + 1101, 851));
}

} // namespace mouse_snap_component_test

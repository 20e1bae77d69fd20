// The side scroll steps the content of its screen with the wheel, its arrows and the requests of
// the other components, glides until a row lines up with the top, and lets only the controls in
// the visible band take input.

#include "ComponentTestSupport.h"

#include "menus/components/GUISideScrollComponent.h"

namespace side_scroll_component_test {

using namespace component_test;

class SideScrollTest : public ComponentTest {
protected:
    // n buttons 50 high, 60 apart from 10 on a screen 200 high; scroll speed 10.
    void Make(int n,
              const std::vector<std::pair<std::string, std::string>>& keys = {{"mScrollSpeed", "10"}}) {
        std::string buttons;
        for (int i = 0; i < n; ++i)
            buttons += ButtonAt("B" + std::to_string(i), 0, 10.0f + 60.0f * i, 200, 50);
        mScreen = Build(
            ScreenAt("S", 0, 0, 400, 200, buttons + Component("GUISideScrollComponent", "Scroll", keys)));
        mScreen->LoadResources();
        mScroll = static_cast<GUISideScrollComponent*>(mScreen->mComponents[0]);
    }
    SGUIEvent Wheel(float amount) {
        SGUIEvent e{};
        e.mScrollAmount = amount;
        return e;
    }
    float Top(int i) const { return mScreen->GetChild(i)->mTop; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) mScreen->Update();
    }

    std::unique_ptr<GUIComponentScreen> mScreen;
    GUISideScrollComponent* mScroll = nullptr;
};

TEST_F(SideScrollTest, AWheelStepMovesByItsAmountThenGlidesToLineUpARow) {
    Make(10);
    SGUIEvent e = Wheel(3.0f);
    EXPECT_EQ(mScreen->HandleInput(&e), 3);
    mScreen->Update();
    EXPECT_FLOAT_EQ(Top(0), -20.0f) << "three times the speed";
    Frames(20);
    // The row that the step left at the top (B1, now at 40) glides up to 10 below the top.
    EXPECT_FLOAT_EQ(Top(1), 10.0f);
    EXPECT_EQ(mScroll->mState, GUISideScrollComponent::kIdle);
    // Buttons out of the band take no input until they come back.
    EXPECT_EQ(mScreen->GetChild(0)->mActive, 0);
    EXPECT_EQ(mScreen->GetChild(3)->mActive, 1);
    EXPECT_EQ(mScreen->GetChild(4)->mActive, 0) << "B4 reaches below the screen";
    e = Wheel(-1.0f);
    mScreen->HandleInput(&e);
    Frames(20);
    EXPECT_FLOAT_EQ(Top(0), 10.0f);
    EXPECT_EQ(mScreen->GetChild(0)->mActive, 1);
}

TEST_F(SideScrollTest, ContentShorterThanTheScreenStaysAndUpDownRequestsWait) {
    Make(3); // ends at 180, inside the screen
    mScroll->OnNavigate(3);
    Frames(5);
    EXPECT_FLOAT_EQ(Top(0), 10.0f);
    Make(10);
    for (int direction : {0, 1}) {
        mScroll->OnNavigate(direction);
        Frames(3);
        EXPECT_FLOAT_EQ(Top(0), 10.0f) << direction;
    }
    mScroll->OnNavigate(3);
    mScreen->Update();
    EXPECT_FLOAT_EQ(Top(0), 0.0f);
}

TEST_F(SideScrollTest, TheArrowsStepAndArePlacedInTheLayout) {
    SetScreen(960, 540);
    Make(10, {{"mScrollSpeed", "10"},
              {"mRSID", "8430"},
              {"mLeftButtonPosX", "1800"},
              {"mLeftButtonPosY", "100"},
              {"mRightButtonPosX", "1800"},
              {"mRightButtonPosY", "900"},
              {"mWidth", "80"},
              {"mHeight", "80"}});
    ASSERT_NE(mScroll->mRightArrow, nullptr);
    EXPECT_FLOAT_EQ(mScroll->mLeftArrow->mLeft, 900.0f);
    EXPECT_FLOAT_EQ(mScroll->mRightArrow->mTop, 450.0f);
    EXPECT_FLOAT_EQ(mScroll->mRightArrow->GetWidth(), 40.0f) << "sizes are layout values too";
    mScroll->mRightArrow->PressNow();
    SGUIEvent none{};
    EXPECT_EQ(mScroll->HandleInput(&none), 2);
    EXPECT_EQ(mScroll->mState, GUISideScrollComponent::kStepToEnd);
}

} // namespace side_scroll_component_test

// The text list scrolls a column of labels line by line with new presses of up and down or its
// arrows, while there is more text above or below the screen.

#include "ComponentTestSupport.h"

#include "menus/components/GUITextListComponent.h"

namespace text_list_component_test {

using namespace component_test;

class TextListTest : public ComponentTest {
protected:
    // n labels 30 high stacked from the top of a screen 100 high.
    void Make(int n) {
        std::string labels;
        for (int i = 0; i < n; ++i)
            labels += "<GUITextLabel><mName>L" + std::to_string(i) +
                      "</mName><mText>line</mText><mX>0</mX><mY>" + std::to_string(30 * i) +
                      "</mY><mWidth>300</mWidth><mHeight>30</mHeight></GUITextLabel>";
        mScreen = Build(ScreenAt("S", 0, 0, 400, 100,
                                 labels + Component("GUITextListComponent", "List", {},
                                                    ButtonAt("UpArrow", 350, 0, 40, 40) +
                                                        ButtonAt("DownArrow", 350, 60, 40, 40))));
        mScreen->LoadResources();
        mList = static_cast<GUITextListComponent*>(mScreen->mComponents[0]);
    }
    void Frame(SGUIEvent e = SGUIEvent{}) {
        mScreen->HandleInput(&e);
        mScreen->Update();
    }
    std::string Visible() const {
        return std::string(mList->mFirstVisible->mName) + "-" + mList->mLastVisible->mName;
    }

    std::unique_ptr<GUIComponentScreen> mScreen;
    GUITextListComponent* mList = nullptr;
};

TEST_F(TextListTest, OneLinePerNewPressWhileTextLiesBeyondTheScreen) {
    Make(10);
    ASSERT_NE(mList, nullptr);
    EXPECT_EQ(Visible(), "L0-L2") << "the fourth label reaches below the screen";
    Frame(Pressed(kListDownBit));
    EXPECT_EQ(Visible(), "L1-L3");
    EXPECT_FLOAT_EQ(mScreen->GetChild(0)->mTop, -30.0f);
    EXPECT_FLOAT_EQ(mScreen->GetChild(3)->mTop, 60.0f);
    // Holding down is no new press.
    SGUIEvent held = Held(kListDownBit);
    for (int i = 0; i < 5; ++i) Frame(held);
    EXPECT_EQ(Visible(), "L1-L3");
    // Up while the first label shows does nothing and ignores a down in the same event.
    Frame(Pressed(kListUpBit));
    EXPECT_EQ(Visible(), "L0-L2");
    Frame();
    Frame(Pressed(kListUpBit | kListDownBit));
    EXPECT_EQ(Visible(), "L0-L2");
    EXPECT_FLOAT_EQ(mScreen->GetChild(0)->mTop, 0.0f);
    // The down arrow steps as a press does.
    mList->mDownArrow->PressNow();
    mList->mDownArrow->ReleaseNow();
    Frame();
    EXPECT_EQ(Visible(), "L1-L3");
}

TEST_F(TextListTest, TextThatFitsDoesNotScroll) {
    Make(3);
    Frame(Pressed(kListDownBit));
    EXPECT_EQ(Visible(), "L0-L2");
    EXPECT_FLOAT_EQ(mScreen->GetChild(0)->mTop, 0.0f);
}

TEST_F(TextListTest, WithoutBothArrowsThereIsNoComponent) {
    EXPECT_TRUE(
        MakesNoComponent(Component("GUITextListComponent", "List", {}, ButtonAt("UpArrow", 0, 0, 10, 10))));
}

} // namespace text_list_component_test

// The ball select component shows the current table's custom ball and its two neighbours
// (wrapping) in the screen's three ball pictures and hands its two buttons to the screen.

#include "ComponentTestSupport.h"

#include "menus/MenuSave.h"
#include "menus/components/GUIBallSelectComponent.h"
#include "platform/SaveFiles.h"
#include "table/TableGlobals.h"

namespace ball_select_component_test {

using namespace component_test;

class BallSelectTest : public ComponentTest {
protected:
    // Package 252 with six entries (the balls' textures in play) and the strip's pictures of the
    // custom balls (package 258).
    void OpenBalls(int customBalls = 6) {
        mDir.Write("ball.bmp", BitmapBytes(16, 16));
        std::string manifest = "first 252\npackage\n";
        for (int i = 0; i < 6; ++i) manifest += " entry 1 0 -\n";
        manifest += "end\n";
        for (int i = 253; i < 258; ++i) manifest += "entry 1 0 -\n";
        manifest += "package\n";
        for (int i = 0; i < customBalls; ++i) manifest += " entry 141 0 ball.bmp\n";
        Open("balls.rez", manifest + "end\n");
    }
    static void SetBall(int table, int ball) {
        SaveBlock_Data()[kSaveTableOptions + 5 * table + 3] = uint8_t(ball);
    }
    static std::string Graphic(const std::string& name, float x) {
        return "<GUIGraphic><mName>" + name + "</mName><mRSID>0</mRSID><mX>" + std::to_string(x) +
               "</mX><mY>0</mY><mWidth>16</mWidth><mHeight>16</mHeight></GUIGraphic>";
    }
};

TEST_F(BallSelectTest, NeighboursWrapAtBothEnds) {
    const struct { int ball, previous, next; } kCases[] = {{0, 5, 1}, {5, 4, 0}, {2, 1, 3}};
    for (const auto& c : kCases) {
        int previous = -1, next = -1;
        GUIBallSelectComponent::Neighbours(c.ball, 6, &previous, &next);
        EXPECT_EQ(previous, c.previous) << c.ball;
        EXPECT_EQ(next, c.next) << c.ball;
    }
}

TEST_F(BallSelectTest, TheThreePicturesShowTheCustomBallAndItsNeighbours) {
    OpenBalls();
    EXPECT_EQ(GUIBallSelectComponent::BallCount(), 6);
    gCurrentTableId = 20;
    SetBall(20, 5);
    Push(ScreenAt("Balls", 0, 0, 400, 100,
                  Graphic("CustomBallTextureLeft", 0) + Graphic("CustomBallTexture", 100) +
                      Graphic("CustomBallTextureRight", 200)));
    GUIComponentScreen* s =
        Push(ScreenAt("Buttons", 0, 200, 400, 100,
                      Component("GUIBallSelectComponent", "Select", {},
                                ButtonAt("Left", 0, 200, 50, 50) + ButtonAt("Right", 300, 200, 50, 50))));
    GUIManager* gui = GUIManager::Instance();
    EXPECT_EQ(gui->FindControl(kGUIGraphic, "CustomBallTexture")->GetRSID(), kBallTextureBase + 5);
    EXPECT_EQ(gui->FindControl(kGUIGraphic, "CustomBallTextureLeft")->GetRSID(), kBallTextureBase + 4);
    EXPECT_EQ(gui->FindControl(kGUIGraphic, "CustomBallTextureRight")->GetRSID(), kBallTextureBase + 0);
    // Both side textures are loaded under "LeftBallRender".
    std::vector<std::string> groups;
    for (const auto& e : CResourceManager::Instance()->Singles())
        if (e.rsid == kBallTextureBase + 4 || e.rsid == kBallTextureBase)
            groups.emplace_back(e.group.c_str());
    EXPECT_EQ(groups, (std::vector<std::string>{"LeftBallRender", "LeftBallRender"}));
    ASSERT_EQ(s->GetChildCount(), 2);
    EXPECT_STREQ(s->GetChild(1)->mName, "Right");
    SetBall(20, 0);
}

TEST_F(BallSelectTest, WithoutTheBallPackageNothingIsShownAndTwoControlsAreNeeded) {
    EXPECT_EQ(GUIBallSelectComponent::BallCount(), 0);
    auto s = Build(ScreenAt("S", 0, 0, 400, 100,
                            Component("GUIBallSelectComponent", "Select", {},
                                      ButtonAt("Left", 0, 0, 50, 50) + ButtonAt("Right", 300, 0, 50, 50))));
    s->LoadResources();
    EXPECT_EQ(s->GetChildCount(), 2);
    EXPECT_TRUE(
        MakesNoComponent(Component("GUIBallSelectComponent", "Select", {}, ButtonAt("Left", 0, 0, 50, 50))));
}

// The balls' textures in play are no custom balls: with none in the strip's package (the demo
// data's case) the component counts none and shows nothing, as every screen that asks does.
TEST_F(BallSelectTest, TheBallsOfPlayAloneAreNoCustomBalls) {
    OpenBalls(0);
    EXPECT_EQ(GUIBallSelectComponent::BallCount(), 0);
    EXPECT_FALSE(CustomBall_Offered());
    gCurrentTableId = 20;
    Push(ScreenAt("Balls", 0, 0, 400, 100, Graphic("CustomBallTexture", 100)));
    Push(ScreenAt("Buttons", 0, 200, 400, 100,
                  Component("GUIBallSelectComponent", "Select", {},
                            ButtonAt("Left", 0, 200, 50, 50) + ButtonAt("Right", 300, 200, 50, 50))));
    EXPECT_EQ(GUIManager::Instance()->FindControl(kGUIGraphic, "CustomBallTexture")->GetRSID(), 0);
}

} // namespace ball_select_component_test

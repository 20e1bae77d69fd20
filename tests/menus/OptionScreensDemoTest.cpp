// The option screens of the demo data: the main menu's options lead to every settings screen, the
// table's sub menu to the in-table options, and each file's buttons reach their callbacks (they
// are pressed as a player presses them).

#include "ScreenTestSupport.h"

#include "gui/GUIButtonGeneric.h"
#include "gui/GUITextLabel.h"
#include "menus/screens/KeyBindings.h"
#include "menus/screens/OptionsMenu.h"
#include "platform/ControllerState.h"
#include "table/CPBSaveData.h"

namespace option_screens_demo_test {

using namespace menu_test;
using namespace screen_test;

class OptionScreensDemoTest : public DemoScreenTest {
protected:
    void SetUp() override {
        DemoScreenTest::SetUp();
        CPBSaveData::Reset();
        gOptionsChangedFlag = gTableOptionsChangedFlag = gGraphicsChangedFlag = 0;
    }
    void TearDown() override {
        gInputMode = 0;
        KeyBinding_SetReaders(nullptr, nullptr);
        DemoScreenTest::TearDown();
    }
};

int HeldKeyP(int vk) {
    return vk == 0x50 ? 1 : 0;
}

TEST_F(OptionScreensDemoTest, TheMainMenusOptionsReachEverySettingsScreen) {
    Open("balls.rez", "first 258\n" + PicturePackage(mDir, 6)); // custom balls to offer
    Go(MENU_TYPE_MAIN_MENU);
    Click("OptionsButton");
    ASSERT_EQ(Current(), MENU_TYPE_OPTIONS);
    // The level of detail reads as the README names it, from the list's opening on.
    EXPECT_EQ(TextOf("LODButton"), "Level Of Detail: High");

    Click("SettingsButton");
    ASSERT_EQ(Current(), MENU_TYPE_SETTINGS);
    // No pad here: the keyboard's keys.
    EXPECT_EQ(TextOf("FlipperButton"), "Flipper Control: Left Shift/Right Shift");
    EXPECT_EQ(TextOf("PlungerButton"), "Plunger Control: Space");
    Click("FlipperButton");
    EXPECT_EQ(CPBSaveData::Image()->optionBytes[0], 1);
    // The locked custom ball stands in its own place, its text inside its button.
    GUIControlBase* flippers = GUIManager::Instance()->FindControl(kGUIButton, "FlipperButton");
    auto* ball = static_cast<GUIButtonGeneric*>(GUIManager::Instance()->FindControl(kGUIButton, "CustomBallButton"));
    ASSERT_TRUE(flippers && ball && ball->mLabel);
    EXPECT_EQ(TextOf("CustomBallButton"), "Custom Ball: LOCKED");
    EXPECT_TRUE(ball->mLeft >= flippers->mRight || ball->mTop >= flippers->mBottom) << "the buttons overlap";
    EXPECT_GT(ball->mLabel->mLeft, ball->mLeft + 10.0f) << "the text starts on the button's frame";
    Click("BackButton");
    ASSERT_EQ(Current(), MENU_TYPE_OPTIONS);
    EXPECT_FALSE(SavedProgress().empty()) << "the change was stored on the way out";

    Click("CameraSettingsButton");
    ASSERT_EQ(Current(), MENU_TYPE_CAMERA_SETTINGS);
    Click("MultiballCamButton");
    EXPECT_EQ(CPBSaveData::Image()->cameras[0].optionFlag, 0);
    Click("BackButton");

    Click("AntiAliasButton");
    EXPECT_EQ(TextOf("AntiAliasButton"), "Anti-Alias Mode: 4x");

    // Pad and keyboard: the choice of set, then the keyboard's bindings.
    gInputMode = 0;
    Click("ControlsButton");
    ASSERT_EQ(Current(), MENU_TYPE_CONTROLS);
    Click("KeyboardMouseButton");
    ASSERT_EQ(Current(), MENU_TYPE_KEY_BINDINGS);
    CPBSaveData::ResetBindings();
    KeyBinding_SetReaders(HeldKeyP, nullptr);
    Click("CustomPauseButton");
    EXPECT_EQ(CPBSaveData::Image()->keyBindings[13], 0x2000050u);
    GUIControlBase* pause = GUIManager::Instance()->FindControl(kGUITextLabel, "CustomPause");
    ASSERT_NE(pause, nullptr);
    EXPECT_STREQ(pause->GetText(), "Pause:  P");
    KeyBinding_SetReaders(nullptr, nullptr);
    // The question opens on the answer that keeps the bindings: Enter on it changes nothing.
    Click("ResetControlsButton");
    ASSERT_EQ(Current(), MENU_TYPE_CUSTOM_CONTROLS);
    EXPECT_EQ(NameOf(Focused("ResetBindingsButtons")), "CancelButton");
    PressKey(BUTTON_A);
    Step(6); // the button's release flash
    ASSERT_EQ(Current(), MENU_TYPE_KEY_BINDINGS);
    EXPECT_EQ(CPBSaveData::Image()->keyBindings[13], 0x2000050u) << "Enter on Cancel kept P";
    Click("ResetControlsButton");
    ASSERT_EQ(Current(), MENU_TYPE_CUSTOM_CONTROLS);
    Click("ConfirmButton");
    ASSERT_EQ(Current(), MENU_TYPE_KEY_BINDINGS);
    EXPECT_EQ(CPBSaveData::Image()->keyBindings[13], 0x200001Bu) << "Escape again";
    Click("BackButton");
    ASSERT_EQ(Current(), MENU_TYPE_CONTROLS);
    Click("BackButton");

    Click("SoundMenuButton");
    ASSERT_EQ(Current(), MENU_TYPE_SOUND);
    EXPECT_EQ(TextOf("TableMusicButton"), "Table Music");
    Click("CancelButton");
    ASSERT_EQ(Current(), MENU_TYPE_OPTIONS);

    Click("UnlockablesButton");
    ASSERT_EQ(Current(), MENU_TYPE_UNLOCKABLES);
    Click("MirrorButton");
    EXPECT_EQ(TextOf("MirrorButton"), "Mirror Mode: On");
    Click("BackButton");
    ASSERT_EQ(Current(), MENU_TYPE_OPTIONS);
    Click("BackButton");
    EXPECT_EQ(Current(), MENU_TYPE_MAIN_MENU);
    EXPECT_EQ(CMenuManager::Instance()->mDisplayNoticeRequest, 0);
}

TEST_F(OptionScreensDemoTest, TheTablesSubMenuOpensTheInTableOptions) {
    Open("balls.rez", "first 258\n" + PicturePackage(mDir, 6)); // custom balls to offer
    OpenTableMenu(42);
    ASSERT_EQ(Current(), MENU_TYPE_TABLE_MENU);
    Click("TableMenuMoreBtn");
    ASSERT_EQ(Current(), MENU_TYPE_TABLE_SUB_MENU);
    Click("SubOptionsButton");
    ASSERT_EQ(Current(), MENU_TYPE_HELP_AND_OPTIONS);
    EXPECT_TRUE(Shown("coinsButton"));
    EXPECT_FALSE(Shown("goldButton"));
    EXPECT_EQ(TextOf("CustomBallButton"), "Custom Ball: LOCKED");
    Click("NudgeButton");
    EXPECT_EQ(CPBSaveData::Image()->optionBytes[2], 1);
    Click("BackButton");
    EXPECT_EQ(Current(), MENU_TYPE_TABLE_SUB_MENU);
    EXPECT_FALSE(SavedProgress().empty());

    // With all ten goals done the custom ball opens the unlockables over the in-table options:
    // its buttons, named as the ones below, show their own values.
    *CPBSaveData::Goals(42) = 0x3FF;
    Click("SubOptionsButton");
    EXPECT_EQ(TextOf("MirrorButton"), "Mirror Mode: Off");
    Click("CustomBallButton");
    ASSERT_EQ(Current(), MENU_TYPE_UNLOCKABLES);
    Click("MirrorButton");
    EXPECT_EQ(TextOf("MirrorButton"), "Mirror Mode: On");
    EXPECT_EQ(CPBSaveData::TableOptions(42)->mirror, 1);
}

// Every screen that offers the custom ball asks whether the data holds one (the demo data holds
// none): the control settings, the camera settings, the unlockables, the table menu's and the
// extras' strip and the in-table options show it, its number or its arrows only with custom balls
// in the data, locked or unlocked; the other options of each screen stay as they were.
TEST_F(OptionScreensDemoTest, EveryScreenLeavesTheCustomBallOutWhenTheDataHasNone) {
    constexpr int kTable = 42;
    for (const int balls : {0, 2}) {
        if (balls) Open("balls.rez", "first 258\n" + PicturePackage(mDir, balls));
        for (const bool unlocked : {false, true}) {
            SCOPED_TRACE(std::to_string(balls) + " custom balls, " + (unlocked ? "unlocked" : "locked"));
            *CPBSaveData::Goals(kTable) = unlocked ? 0x3FF : 0;
            const bool offered = balls > 0;
            auto expectBall = [&](std::initializer_list<const char*> names, const char* screen) {
                for (const char* name : names) EXPECT_EQ(Shown(name), offered) << name << " on " << screen;
            };
            const std::string ballText = unlocked ? "Custom Ball: 0" : "Custom Ball: LOCKED";
            const std::string mirrorText = unlocked ? "Mirror Mode: Off" : "Mirror Mode: LOCKED";

            OpenTableMenu(kTable);
            expectBall({"BallSelectionBackground", "CustomBallTexture", "DecrementBallSelect",
                        "IncrementBallSelect"},
                       "the table menu");
            Click("TableMenuExtrasBtn");
            ASSERT_EQ(Current(), MENU_TYPE_EXTRAS);
            expectBall(
                {"CustomBallTexture", "CustomBallLeftButton", "CustomBallRightButton", "CustomBallLabel"},
                "the extras");
            Click("BackButton");
            Click("TableMenuMoreBtn");
            Click("SubOptionsButton");
            ASSERT_EQ(Current(), MENU_TYPE_HELP_AND_OPTIONS);
            expectBall({"CustomBallButton"}, "the in-table options");
            if (offered) {
                EXPECT_EQ(TextOf("CustomBallButton"), ballText);
            }
            EXPECT_EQ(TextOf("MirrorButton"), mirrorText);

            Go(MENU_TYPE_MAIN_MENU);
            Click("OptionsButton");
            for (const char* settings : {"SettingsButton", "CameraSettingsButton"}) {
                Click(settings);
                ASSERT_NE(Current(), MENU_TYPE_OPTIONS) << settings;
                expectBall({"CustomBallButton"}, settings);
                if (offered) {
                    EXPECT_EQ(TextOf("CustomBallButton"), ballText) << settings;
                }
                EXPECT_EQ(TextOf("MirrorButton"), mirrorText) << settings;
                Click("BackButton");
                ASSERT_EQ(Current(), MENU_TYPE_OPTIONS);
            }
            Click("UnlockablesButton");
            ASSERT_EQ(Current(), MENU_TYPE_UNLOCKABLES);
            expectBall({"CustomBallButton"}, "the unlockables");
            // Its arrows, attached to it.
            auto* ball = dynamic_cast<GUIButtonGeneric*>(Named("CustomBallButton"));
            ASSERT_TRUE(ball && ball->mNumAttachedButtons == 2);
            for (GUIButtonGeneric* arrow : ball->mAttachedButtons)
                EXPECT_EQ(arrow && arrow->mVisible && arrow->mActive, offered)
                    << "an arrow of the custom ball";
            if (offered) {
                EXPECT_EQ(TextOf("CustomBallButton"), "Custom Ball: 0");
            }
            EXPECT_EQ(TextOf("MirrorButton"), "Mirror Mode: Off");
            Click("BackButton");
            Click("BackButton");
            EXPECT_EQ(Current(), MENU_TYPE_MAIN_MENU);
        }
    }
    *CPBSaveData::Goals(kTable) = 0;
}

} // namespace option_screens_demo_test

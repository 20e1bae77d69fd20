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

} // namespace option_screens_demo_test

// The emulation test menu's switches, its reset countdown and sound-command testers, and the
// overlay that draws what the switches ask for.

#include "boards/WpcSound.h"
#include "emu/core/EmuHooks.h"
#include "gui/GUIManager.h"
#include "table/TableGlobals.h"
#include "testmode/EmulationMenu.h"
#include "testmode/TestModeSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace emulation_menu_test {

std::vector<std::string>* gDrawn = nullptr;

class EmulationMenuTest : public TestModeTest {
protected:
    void SetUp() override {
        TestModeTest::SetUp();
        Emu_DebugOptions = EmuDebugOptions{};
        Emu_DebugOptions.EmuSound = 1;
        EmuShowScoreData = EmuShowStartEnabled = EmuResetNow = EmuSwitchTest = 0;
        EmuResetPressesLeft = 3;
        gTestGoals = gTestSwitchDisplay = gCoinDoorControls = 0;
        SoundCommander = SoundCommanderState{};
        gDrawn = &mDrawn;
        EmuPlatformHooks hooks{};
        hooks.drawText = [](float, float, const char* text) { gDrawn->push_back(text); };
        Emu_SetPlatformHooks(&hooks);
    }
    void TearDown() override {
        Emu_SetPlatformHooks(nullptr);
        gDrawn = nullptr;
        Emu_DebugOptions = EmuDebugOptions{};
        Emu_DebugOptions.EmuSound = 1;
        gCoinDoorControls = 0;
        TestModeTest::TearDown();
    }
    std::vector<std::string> mDrawn;
};

TEST_F(EmulationMenuTest, OpensWithEverySwitchOffButTheSound) {
    CEmulationMenu menu;
    ASSERT_EQ(int(menu.mChildren.size()), CEmulationMenu::kLines);
    EXPECT_EQ(Text(menu.Line(0)), "Show Matrixes: Off");
    EXPECT_EQ(Text(menu.Line(9)), "Show Start Button Enabled Status: Off");
    EXPECT_EQ(Text(menu.Line(10)), "Emu Sound: On");
    EXPECT_EQ(Text(menu.Line(16)), "Coin Door Controls: Off");

    // Right switches on, left off, accept changes nothing; a flag changed elsewhere shows at the
    // next update.
    menu.Line(10)->AdjustValue(kTestLeft);
    EXPECT_EQ(Text(menu.Line(10)), "Emu Sound: Off");
    EXPECT_EQ(Emu_DebugOptions.EmuSound, 0);
    menu.Line(10)->AdjustValue(kTestAccept);
    EXPECT_EQ(Emu_DebugOptions.EmuSound, 0);
    menu.Line(10)->AdjustValue(kTestRight);
    EXPECT_EQ(Emu_DebugOptions.EmuSound, 1);
    gCoinDoorControls = 1;
    menu.Update();
    EXPECT_EQ(Text(menu.Line(16)), "Coin Door Controls: On");
}

TEST_F(EmulationMenuTest, ThreePressesOfAResetTheMachine) {
    CEmulationMenu menu;
    Emu_DebugOptions.PauseForTestMenu = 1;
    menu.Line(CEmulationMenu::kResetNow)->AdjustValue(kTestRight);
    ASSERT_EQ(EmuResetNow, 1);
    Press(&menu, kPadAccept);
    Press(&menu, kPadAccept);
    EXPECT_EQ(EmuResetPressesLeft, 1);
    mDrawn.clear();
    GUIManager::Instance()->mTestModeOverlay = &menu; // the test mode is open
    CoinDoor_DrawOverlay();
    GUIManager::Instance()->mTestModeOverlay = nullptr;
    EXPECT_EQ(mDrawn,
              (std::vector<std::string>{"** RESET EMU NOW? **", "Press A Button 1 more times to reset"}));
    Press(&menu, kPadAccept);
    EXPECT_EQ(EmuResetNow, 0);
    EXPECT_EQ(EmuResetPressesLeft, 3);
    EXPECT_EQ(Emu_DebugOptions.PauseForTestMenu, 0);

    // Withdrawn after one press and asked again: three presses again.
    menu.Line(CEmulationMenu::kResetNow)->AdjustValue(kTestRight);
    Press(&menu, kPadAccept);
    menu.Line(CEmulationMenu::kResetNow)->AdjustValue(kTestLeft);
    EXPECT_EQ(EmuResetPressesLeft, 3);
}

TEST_F(EmulationMenuTest, ATesterTakesTheButtonsAndClosingTurnsItOff) {
    auto* menu = new CEmulationMenu();
    menu->Line(CEmulationMenu::kUseSoundCommander)->AdjustValue(kTestRight);
    EmuResetNow = 1;
    SoundCommander.SingleStep = 1;
    Press(menu, kPadAccept);
    EXPECT_EQ(EmuResetPressesLeft, 3); // A plays the tester's command instead
    Press(menu, 0x8000);               // the right stick: back to stepping every frame
    EXPECT_EQ(SoundCommander.SingleStep, 0);
    Emu_DebugOptions.PauseForTestMenu = 0;
    delete menu;
    EXPECT_EQ(Emu_DebugOptions.UseSoundCommander, 0);
    EXPECT_EQ(EmuResetNow, 0);
    EXPECT_EQ(Emu_DebugOptions.PauseForTestMenu, 1);
}

// The readouts a developer turns on for play draw once the test mode is closed; the coin door's
// label only while it is open (it stayed over play, the pause menu and the front end's screens).
TEST_F(EmulationMenuTest, SomeOverlaysDrawOnlyOnceTheTestModeIsClosed) {
    EmuShowStartEnabled = 1;
    gCoinDoorControls = 1;
    EmuShowScoreData = 1;
    CoinDoor_DrawOverlay();
    const size_t closed = mDrawn.size();
    ASSERT_GE(closed, 2u);
    EXPECT_EQ(mDrawn[0], "Start Enabled: No");
    EXPECT_EQ(std::count(mDrawn.begin(), mDrawn.end(), "Coin Door Controls On"), 0);

    mDrawn.clear();
    CEmulationMenu menu;
    GUIManager::Instance()->mTestModeOverlay = &menu;
    CoinDoor_DrawOverlay();
    GUIManager::Instance()->mTestModeOverlay = nullptr;
    EXPECT_EQ(mDrawn, (std::vector<std::string>{"Start Enabled: No", "Coin Door Controls On"}));
}

} // namespace emulation_menu_test

// The cabinet output menu, the ball information menu and the camera trigger menu.

#include "platform/CabinetSettings.h"
#include "platform/RunLoop.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "table/TableGlobals.h"
#include "testmode/BallInfoMenu.h"
#include "testmode/CabinetMenu.h"
#include "testmode/CameraTriggerMenu.h"
#include "testmode/TestModeState.h"
#include "testmode/TestModeSupport.h"

#include <sys/stat.h>

namespace cabinet_ball_menus_test {

// Exercises three test-mode menus by sending actions to their lines or pad presses to the menu,
// then comparing line texts and the globals behind them. The cabinet tests work on entries of the
// CabinetSettings singleton, with the selection kept in CabinetMenu, and save and load them as a
// file named after gTableId. The ball and camera trigger tests run without a table. A changed
// selection reaches the dependent lines only through the menu's Update, so some checks call it
// first. Which line is selected also decides whether the sticks still fly the camera.
class CabinetMenuTest : public TestModeTest {
protected:
    void SetUp() override {
        TestModeTest::SetUp();
        // Entered before anything is saved, because the save test uses relative paths such as
        // Dev/VantorTable5.dat.
        mDir.Enter();
        *CabinetSettings::Instance() = CabinetSettings();
        CabinetMenu = {};
    }
    // The settings, the menu state and the table id are globals that outlive a test, so each goes
    // back to its starting value for the next one.
    void TearDown() override {
        *CabinetSettings::Instance() = CabinetSettings();
        CabinetMenu = {};
        gTableId = 0;
        TestModeTest::TearDown();
    }
    TempDir mDir;
};

TEST_F(CabinetMenuTest, TheSolenoidLineWalksTheSolenoidsAndEvents) {
    CVantorSolLampMenu menu;
    GUITestModeItem* line = menu.Line(CVantorSolLampMenu::kTableSolenoid);
    EXPECT_EQ(Text(line), "Table Solenoid Number 1");
    // The index counts from 0 while the text counts from 1, so 63 is solenoid number 64. One step
    // right goes past it to the first event.
    CabinetMenu.tableSolenoid = 63;
    line->AdjustValue(kTestRight);
    EXPECT_EQ(Text(line), "Event Free Ball");
    line->AdjustValue(kTestRight);
    line->AdjustValue(kTestRight);
    EXPECT_EQ(Text(line), "Event Free Game");
    // Bits 0 and 9 are set. In the row of ten places they show as 1 in the first and 0 in the
    // last, with dashes for the eight clear bits between.
    CabinetSettings::Instance()->mSolenoids[0].mask = 0x201;
    // Free Game is index 66, the last entry, so this step wraps to index 0.
    line->AdjustValue(kTestRight);
    EXPECT_EQ(Text(line), "Table Solenoid Number 1");
    menu.Update(); // the refresh shows the new solenoid's values
    EXPECT_EQ(Text(menu.Line(CVantorSolLampMenu::kSolenoids)), " Solenoids 1 - - - - - - - - 0");
}

TEST_F(CabinetMenuTest, ValuesStopAtTheirLimitsAndTogglesFlipTheSelectedOutput) {
    CVantorSolLampMenu menu;
    // Entry 0 is the selected one because SetUp cleared CabinetMenu. The reference points into the
    // live settings, so the menu's lines see the value written here.
    SolenoidMapEntry& s = CabinetSettings::Instance()->mSolenoids[0];
    s.power = 0.95f;
    GUITestModeItem* power = menu.Line(CVantorSolLampMenu::kSolenoidPower);
    // The first step already reaches 1.00 from 0.95, and the second shows that the value stays
    // there.
    power->AdjustValue(kTestRight);
    power->AdjustValue(kTestRight);
    EXPECT_EQ(Text(power), " Power 1.00");
    GUITestModeItem* duration = menu.Line(CVantorSolLampMenu::kSolenoidDuration);
    duration->AdjustValue(kTestLeft);
    EXPECT_EQ(Text(duration), " Duration 0 ms");
    GUITestModeItem* toggle = menu.Line(CVantorSolLampMenu::kLampToggle);
    // Twelve steps are more than the ten outputs, so the line has to stop at 10 and not wrap to 1.
    for (int i = 0; i < 12; ++i) toggle->AdjustValue(kTestRight);
    EXPECT_EQ(Text(toggle), "  Lamp Toggle 10");
    toggle->AdjustValue(kTestAccept);
    // Toggle 10 is bit 9, so accept turns a mask of 0 into 0x200.
    EXPECT_EQ(CabinetSettings::Instance()->mLamps[0].mask, 0x200u);
    menu.Update();
    EXPECT_EQ(Text(menu.Line(CVantorSolLampMenu::kLamps)), " Lamps - - - - - - - - - 0");
    GUITestModeItem* style = menu.Line(CVantorSolLampMenu::kLampStyle);
    for (int i = 0; i < 7; ++i) style->AdjustValue(kTestRight);
    EXPECT_EQ(Text(style), " Style Random");
}

TEST_F(CabinetMenuTest, AFailedSaveShowsOnItsLineAndKeepsTheOldFile) {
    // The save goes into Dev, so the directory is made before the first accept.
    ASSERT_EQ(mkdir("Dev", 0755), 0);
    gTableId = 5;
    CVantorSolLampMenu menu;
    GUITestModeItem* save = menu.Line(CVantorSolLampMenu::kSaveMap);
    save->AdjustValue(kTestAccept);
    EXPECT_EQ(Text(save), " Save");
    const std::string saved = mDir.Read("Dev/VantorTable5.dat");
    ASSERT_EQ(saved.size(), 2144u);
    // Makes the settings differ from the file, so that a partial write or a later load can be told
    // from no change at all.
    CabinetSettings::Instance()->mLamps[66].colour = 9;
    {
        // 1000 bytes is less than the 2144 the map needs, so the save cannot complete. The inner
        // block ends the limit before the file is loaded again.
        FileSizeLimit limit(1000);
        save->AdjustValue(kTestAccept);
    }
    EXPECT_EQ(Text(save), " Save: FAILED, old file kept");
    EXPECT_EQ(mDir.Read("Dev/VantorTable5.dat"), saved);
    // Loading takes the file back.
    menu.Line(CVantorSolLampMenu::kLoadMap)->AdjustValue(kTestAccept);
    // The file was written before the colour became 9, so loading restores 0.
    EXPECT_EQ(CabinetSettings::Instance()->mLamps[66].colour, 0u);
}

TEST_F(CabinetMenuTest, TheRectangleLineTakesTheSticksFromTheCamera) {
    CVantorSolLampMenu menu;
    // Each press moves one line down from the first, so kRectangle presses end on the rectangle
    // line, where the fly flag drops to 0.
    for (int i = 0; i < CVantorSolLampMenu::kRectangle; ++i) Press(&menu, kPadDown);
    EXPECT_EQ(gTestCameraFlyEnabled, 0);
    Press(&menu, kPadDown);
    EXPECT_EQ(gTestCameraFlyEnabled, 1);
}

class BallInfoMenuTest : public TestModeTest {
protected:
    void SetUp() override {
        TestModeTest::SetUp();
        // A known speed fixes the first text of the speed line.
        BallMoveSpeed = 1.0f;
        gTestShowBallInfo = 0;
    }
    void TearDown() override {
        gTestShowBallInfo = 0;
        TestModeTest::TearDown();
    }
};

TEST_F(BallInfoMenuTest, WithoutBallsFourLinesAndTheCameraAlwaysFlies) {
    CBallInfoMenu menu;
    ASSERT_EQ(int(menu.mChildren.size()), 4);
    EXPECT_EQ(Text(menu.Line(2)), "ShowBallInfo: Off");
    // The line reads 0.01 above the stored speed, so 1.0 shows as 1.01.
    EXPECT_EQ(Text(menu.Line(3)), "Location MoveSpeed: 1.01");
    // Accept does not switch this line. Left does, as the next step shows.
    menu.Line(2)->AdjustValue(kTestAccept);
    EXPECT_EQ(gTestShowBallInfo, 0);
    menu.Line(2)->AdjustValue(kTestLeft);
    EXPECT_EQ(Text(menu.Line(2)), "ShowBallInfo: On");
    for (int i = 0; i < 4; ++i) {
        Press(&menu, kPadDown);
        EXPECT_EQ(gTestCameraFlyEnabled, 1);
    }
}

TEST_F(BallInfoMenuTest, TheMoveSpeedStepsByHundredthsBelowATenth) {
    CBallInfoMenu menu;
    GUITestModeItem* speed = menu.Line(3);
    // One step of the speed line: the speed before it, the action, and the text expected
    // afterwards.
    struct Case {
        float start;
        int action;
        const char* shown;
    };
    // The texts include the extra 0.01. From 0.1 a step right adds a tenth and reads 0.21, while a
    // step left takes a hundredth and reads 0.10. The speed stays within 0.01 and 100, a step left
    // from 0.15 lands on 0.1 and not on 0.05, and accept returns to 1.0.
    const Case cases[] = {
        {0.1f, kTestRight, "Location MoveSpeed: 0.21"}, {0.1f, kTestLeft, "Location MoveSpeed: 0.10"},
        {0.01f, kTestLeft, "Location MoveSpeed: 0.02"}, {100.0f, kTestRight, "Location MoveSpeed: 100.01"},
        {0.15f, kTestLeft, "Location MoveSpeed: 0.11"}, {7.0f, kTestAccept, "Location MoveSpeed: 1.01"},
    };
    for (const Case& c : cases) {
        BallMoveSpeed = c.start;
        speed->AdjustValue(c.action);
        EXPECT_EQ(Text(speed), c.shown) << c.start << " action " << c.action;
    }
}

TEST_F(BallInfoMenuTest, CameraTriggerLinesWaitForTheirObjects) {
    CameraTriggerMenu menu;
    ASSERT_EQ(int(menu.mChildren.size()), 5);
    menu.Update(); // no table: nothing is found
    // The two lines answer differently without objects: the move line returns 0 for all three
    // actions and the exit line returns 1. Neither changes its text or selects a trigger.
    for (int action : {kTestRight, kTestLeft, kTestAccept}) {
        EXPECT_EQ(menu.Line(CameraTriggerMenu::kMoveCamera)->AdjustValue(action), 0);
        EXPECT_EQ(menu.Line(CameraTriggerMenu::kCameraExit)->AdjustValue(action), 1);
    }
    EXPECT_EQ(Text(menu.Line(CameraTriggerMenu::kMoveCamera)), "Move Camera");
    EXPECT_EQ(Text(menu.Line(CameraTriggerMenu::kCameraExit)), "Camera Exit:");
    EXPECT_EQ(CameraTriggers.current, nullptr);
    // Moving down takes the sticks from the camera, and moving back up returns them.
    Press(&menu, kPadDown);
    EXPECT_EQ(gTestCameraFlyEnabled, 0);
    Press(&menu, kPadUp);
    EXPECT_EQ(gTestCameraFlyEnabled, 1);
}

} // namespace cabinet_ball_menus_test

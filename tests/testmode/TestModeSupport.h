#pragma once

// The fixture of the test-mode tests: the GUI tests' recording platform, the test mode's hooks
// in the GUI manager and the save files started, plus button presses as the pad sends them.

#include "engine/FileIO.h"
#include "engine/SafeArea.h"
#include "gui/GuiTestSupport.h"
#include "support/TestModeHooks.h"
#include "testmode/TestLines.h"
#include "testmode/TestMenu.h"

#include <string>

class TestModeTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // A 1920 x 1080 screen: the safe area starts at (48, 27).
        TestModeHooks_Install();
        SysFile_SetStarted(1);
        GUITestModeList::sHold.Reset();
    }
    void TearDown() override {
        GuiTest::TearDown();
        TestModeHooks_Remove();
    }

    // One input with the buttons newly pressed (and held).
    static int Press(GUIUserInterface* ui, uint32_t buttons) {
        SGUIEvent e{};
        e.mButtonsHeld = e.mButtonsPressed = buttons;
        return ui->HandleInput(&e);
    }
    static std::string Text(GUIControlBase* line) { return line ? line->GetText() : "(no line)"; }
};

constexpr uint32_t kPadAccept = 0x0004, kPadBack = 0x0008, kPadLeft = 0x0800, kPadRight = 0x1000,
                   kPadUp = 0x2000, kPadDown = 0x4000;

#pragma once

// The test mode's hooks as the program installs them, over a 1920 x 1080 screen (its safe area
// starts at (48, 27)), and their removal: for the tests that open the test mode.

#include "engine/SafeArea.h"
#include "testmode/TestMenu.h"

inline void TestModeHooks_Install() {
    LayoutHooks layout{};
    layout.screenSize = [] {
        static const uint16_t kScreen[2] = {1920, 1080};
        return kScreen;
    };
    Layout_SetHooks(&layout);
    TestMode_Install();
}

inline void TestModeHooks_Remove() {
    Layout_SetHooks(nullptr);
    for (int id = 1; id < kTestMenuIds; ++id) TestMode_RegisterMenu(id, nullptr);
    TestMode_SetOverlayFactory(nullptr);
}

// Wires the test mode into the GUI manager: which menu each test-menu event opens, and the root
// list the test mode opens with.

#include "gui/GUIManager.h"
#include "testmode/TestMenu.h"
#include "testmode/ToolMenus.h"

void TestMode_Install() {
    // ---- The root list, its camera and its editors ----

    // ---- Cabinet outputs, lights, actors, balls, camera paths and triggers, emulation,
    //      post-processing, GPU effects and the path editor ----
    TestMode_RegisterToolMenus();

    GUIManagerHooks hooks{};
    hooks.createTestModeOverlay = TestMode_CreateOverlay;
    hooks.createTestMenu = TestMode_CreateMenu;
    GUIManager_SetHooks(&hooks);
}

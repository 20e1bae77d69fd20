// Registers the test menus of the cabinet outputs, dynamic lights, balls, camera paths and triggers,
// emulation, the renderer's tuning and the path editor with the test mode's menu events.

#include "testmode/ToolMenus.h"

#include "testmode/ActorMenu.h"
#include "testmode/BallInfoMenu.h"
#include "testmode/CabinetMenu.h"
#include "testmode/CameraTriggerMenu.h"
#include "testmode/DynamicLightsMenu.h"
#include "testmode/EmulationMenu.h"
#include "testmode/GpuFxMenu.h"
#include "testmode/PathMenu.h"
#include "testmode/PostProcessingMenu.h"
#include "testmode/CameraMenu.h"

namespace tool_menus {

template <class Menu> GUIUserInterface* Make(int) {
    return new Menu();
}

} // namespace tool_menus

void TestMode_RegisterToolMenus() {
    using namespace tool_menus;
    TestMode_RegisterMenu(13, Make<DynamicLightsMenu>);
    TestMode_RegisterMenu(15, Make<PathMenu>);
    TestMode_RegisterMenu(16, Make<CameraTriggerMenu>);
    TestMode_RegisterMenu(17, Make<CameraMenu>);
    TestMode_RegisterMenu(18, Make<PostProcessingMenu>);
    TestMode_RegisterMenu(19, Make<ActorMenu>);
    TestMode_RegisterMenu(22, Make<CBallInfoMenu>);
    TestMode_RegisterMenu(24, Make<CEmulationMenu>);
    TestMode_RegisterMenu(32, Make<CGPUFxMenu>);
    TestMode_RegisterMenu(34, Make<CVantorSolLampMenu>);
}

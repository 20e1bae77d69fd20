// Wires the test mode into the GUI manager: which menu each test-menu event opens, and the root
// list the test mode opens with.

#include "gui/GUIManager.h"
#include "scene/CCameraController.h"
#include "testmode/GUITestModeOverlay.h"
#include "testmode/LightsMenu.h"
#include "testmode/ParticleEditor.h"
#include "testmode/TestMenu.h"
#include "testmode/ToolMenus.h"
#include "testmode/UIEditors.h"

namespace test_mode_install {

constexpr int kStateTable = 0, kStateMenus = 1, kStateTestMode = 2;
int gOpenKeyWasDown = 0;

} // namespace test_mode_install

void TestMode_Install() {
    // ---- The root list, its camera and its editors ----
    TestMode_SetOverlayFactory(GUITestModeOverlay_Create);
    TestMode_RegisterMenu(12, LightsMenu_Create);
    TestMode_RegisterParticleMenus();

    // ---- Cabinet outputs, lights, actors, balls, camera paths and triggers, emulation,
    //      post-processing, GPU effects and the path editor ----
    TestMode_RegisterToolMenus();

    // ---- The GUI editors: the UI editors and the control editor ----
    TestMode_RegisterGUIEditors();

    GUIManagerHooks hooks{};
    hooks.createTestModeOverlay = TestMode_CreateOverlay;
    hooks.createTestMenu = TestMode_CreateMenu;
    hooks.particleDomainType = ParticleEditor_DomainType;
    // Opening the test mode over a table stops the play camera so the flown view stays.
    hooks.suspendPlayCamera = [] { GetCameraControllers()[0].Suspend(); };
    GUIManager_SetHooks(&hooks);
}

void TestMode_PollOpenKey(int down) {
    using namespace test_mode_install;
    if (down && !gOpenKeyWasDown) {
        GUIManager* gui = GUIManager::Instance();
        if (gui->mCurrentState == kStateTable || gui->mCurrentState == kStateMenus)
            gui->SetNextState(kStateTestMode);
    }
    gOpenKeyWasDown = down ? 1 : 0;
}

/*
 * Builds the first list of the test mode and drives it while it is open. The constructor resets
 * the shared camera, test and particle state, fills the list according to the menu on screen,
 * disables the current table and takes two flags from each controller slot; the destructor enables
 * the table and hands the flags back. Input events go to the camera before the list, so flying
 * works whether or not the list is visible. Drawing depends on that visibility, while Update has
 * work only on the instructions screen.
 */
#include "testmode/GUITestModeOverlay.h"

#include "menus/CMenuManager.h"
#include "menus/MenuIds.h"

#include "platform/ControllerState.h"
#include "platform/SGUIEvent.h"
#include "scene/ParticleSystemDefinition.h"
#include "scene/ParticleSystemManager.h"
#include "scene/SceneCamera.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "testmode/EditorPath.h"
#include "testmode/TestCamera.h"
#include "testmode/TestDebugViews.h"
#include "testmode/TestInstructionEditor.h"
#include "testmode/TestLines.h"

namespace test_mode_overlay {

// The controller flags the test mode takes away: the left stick pressing the direction buttons.
constexpr uint32_t kStickFlags = 0x2 | 0x4;
// Filled by the constructor and read by the destructor. There is one set of saved flags for the
// whole program, so it serves one overlay at a time.
uint32_t gSavedFlags[kControllerSlots] = {};

constexpr uint32_t kLeftStickPress = 0x0400;

bool OnInstructionsScreen() {
    return CMenuManager::Instance()->mCurrentState == MENU_TYPE_INSTRUCTIONS;
}

// The lambdas keep the raw pointers, so rate and follower must outlive the line; the callers pass
// globals. With a null follower only rate is written.
TestFloatLine::Spec RateLine(const char* format, float* rate, float max, float* follower) {
    TestFloatLine::Spec spec{format,
                             [rate] { return *rate; },
                             [rate, follower](float v) {
                                 *rate = v;
                                 if (follower) *follower = v;
                             },
                             0.0f,
                             0.01f,
                             max};
    spec.resettable = true;
    spec.reset = 0.5f;
    spec.stepper = [max](float v, int direction) { return TestCamera_StepRate(v, direction, max); };
    // The line reads a hundredth above the rate (the start rates 1.0 and 10.0 read 1.01 and
    // 10.01), as the ball menu's move speed does; the rate itself steps as above.
    spec.shown = [](float v) { return v + 0.01f; };
    return spec;
}

} // namespace test_mode_overlay

GUITestModeOverlay::GUITestModeOverlay() : TestMenu(15.0f) {
    using namespace test_mode_overlay;
    gViewCamera.distance = 0.0f;
    gTestCameraFlyEnabled = 1;
    gTestCameraPanLocked = 0;
    gTestModeState = {};
    gParticleDefinition = {};
    gParticleBitmapOffset = 0;
    // The editor path's waypoints start afresh with the test mode.
    EditorPath_ClearEditState();

    if (OnInstructionsScreen())
        TestInstructionEditor_Open(*this);
    else
        AddGameLines();
    // There may be no table, for example over a front-end menu, hence the test here and in the
    // destructor.
    if (gCurrentTable) gCurrentTable->Disable();
    Finish();

    // In the test mode the left stick flies the camera without moving the selection; the flags
    // come back when the test mode ends.
    for (int i = 0; i < kControllerSlots; ++i) {
        // Only bits that were set are saved, so a slot holding 0x2 without 0x4 gets back 0x2
        // alone. The save has to come before the clear, or it would record zeros.
        gSavedFlags[i] = gControllers[i].mFlags & kStickFlags;
        gControllers[i].mFlags &= ~kStickFlags;
    }
}

GUITestModeOverlay::~GUITestModeOverlay() {
    using namespace test_mode_overlay;
    ParticleSystemManager::Instance()->RemoveTestSystems();
    if (gCurrentTable) gCurrentTable->Enable();
    gOverlayArrowActor = nullptr;
    // The OR restores just the saved bits and leaves other flags as they are now.
    for (int i = 0; i < kControllerSlots; ++i) gControllers[i].mFlags |= gSavedFlags[i];
}

void GUITestModeOverlay::AddGameLines() {
    using namespace test_mode_overlay;
    Add<TestFloatLine>(
        RateLine("Camera Rotate Rate: %.2f", &gTestCameraRotateRate, 10.0f, &gTestCameraPitchRate));
    Add<TestFloatLine>(RateLine("Camera Move Rate: %.2f", &gTestCameraMoveRate, 100.0f, nullptr));
    TestToggleLine::Spec ignore{"Ignore Update Camera: %s", [] { return gIgnoreUpdateCamera; },
                                [](int v) { gIgnoreUpdateCamera = v; }};
    ignore.acceptSwitches = false;
    Add<TestToggleLine>(ignore);
    // The number is the id of the menu to open. PARTICLES uses 1, the id that
    // TestMode_RegisterParticleMenus binds to ParticlesMenu.
    Add<TestSubMenuLine>("LIGHTS", 12);
    Add<TestSubMenuLine>("DYNAMIC LIGHTS", 13);
    Add<TestSubMenuLine>("ANIMATIONS", 14);
    Add<TestSubMenuLine>("PATH", 15);
    Add<TestSubMenuLine>("Cam Triggers", 16);
    Add<TestSubMenuLine>("POST PROCESSING", 18);
    Add<TestSubMenuLine>("ACTOR MENU", 19);
    Add<TestSubMenuLine>("PHYSICS MENU", 20);
    Add<TestSubMenuLine>("GUI MENU", 21);
    Add<TestSubMenuLine>("DEBUG LAMPS MENU", 23);
    Add<TestSubMenuLine>("EMULATION MENU", 24);
    TestDebugViews_AddLines(*this);
    Add<TestSubMenuLine>("Vantor Sol/Lamps", 34);
    Add<TestSubMenuLine>("GPU FX", 32);
    Add<TestSubMenuLine>("PARTICLES", 1);
}

int GUITestModeOverlay::HandleInput(SGUIEvent* event) {
    if (!event) return 1;
    // The switch is made before the answer is chosen: the press that shows the list also reaches
    // it, while the press that hides it already answers 3 and is kept from the lines.
    if (event->mButtonsPressed & test_mode_overlay::kLeftStickPress) mVisible = mVisible ? 0 : 1;
    TestCamera_Fly(*event);
    return mVisible ? GUITestModeList::HandleInput(event) : 3;
}

int GUITestModeOverlay::Render() {
    if (!mVisible) return 1;
    TestCamera_DrawReadout();
    GUISelectableList::Render();
    return 1;
}

int GUITestModeOverlay::Update() {
    if (!test_mode_overlay::OnInstructionsScreen()) return 1;
    TestInstructionEditor_Update(*this);
    return TestMenu::Update();
}

GUIUserInterface* GUITestModeOverlay_Create() {
    return new GUITestModeOverlay();
}

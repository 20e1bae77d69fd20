/*
 * Moves and resizes the trigger spheres of a table's plunger exit and camera trigger while the
 * table is loaded. Update finds the two table objects, CameraTrigger_Sphere turns a row into the
 * matching sphere, and a sphere's line edits it with the sticks. The line also makes its sphere
 * the current one, which a separate actor draws. The pointers are dropped when the menu closes, so
 * the next one searches again.
 */
#include "testmode/CameraTriggerMenu.h"

#include "objects/CPBPlunger.h"
#include "objects/CPBScenery.h"
#include "platform/ControllerState.h"
#include "scene/CActorManager.h"
#include "scene/CBoundingSphere.h"
#include "scene/SceneCamera.h"
#include "table/CPBTable.h"
#include "table/PBObjectDef.h"
#include "table/TableGlobals.h"
#include "testmode/StickEdit.h"
#include "testmode/TestModeState.h"

#include <cmath>

CameraTriggerState CameraTriggers = {};

namespace camera_trigger_menu {

// Indexed by the row number; row 0 is the camera line, which brings its own text.
const char* const kNames[5] = {nullptr, "Plunger Return", "Plunger Exit", "Camera Return", "Camera Exit"};

// The volume's type is tested before the cast, so an actor with another kind of volume, or none,
// gives null.
CBoundingSphere* SphereOf(CActor* actor) {
    if (!actor || !actor->mBoundingVolume || actor->mBoundingVolume->mType != kVolumeSphere) return nullptr;
    return static_cast<CBoundingSphere*>(actor->mBoundingVolume);
}

// The last object of the type in the current table's list; null when none.
CPBTableObject* LastOfType(int type) {
    CPBTableObject* found = nullptr;
    if (!gCurrentTable) return nullptr;
    for (int32_t i = 0; i < gCurrentTable->mObjectCount && i < kPBTableObjects; ++i) {
        CPBTableObject* o = gCurrentTable->mObjects[i];
        if (o && o->GetObjectType() == type) found = o;
    }
    return found;
}

class SphereLine : public GUITestModeItem {
public:
    SphereLine(GUIControlBase* menu, int kind) : GUITestModeItem(menu, ""), mKind(kind) {
        Printf("%s:", kNames[kind]);
    }
    int AdjustValue(int action) override {
        CBoundingSphere* sphere = CameraTrigger_Sphere(mKind);
        // Without a sphere the line keeps its bare name and still counts the key as handled.
        if (!sphere) return 1;
        CameraTriggers.current = sphere;
        if (action == kTestAccept) {
            // One factor scales both the movement and the change of radius, which follows the
            // right stick's first axis.
            const float f = StickEdit_Factor(BUTTON_LB, 5.0f, BUTTON_RB);
            const CVector3 c = StickEdit_Move(sphere->mCenter, f);
            const float r = sphere->mRadius + gMergedController.mRightStick[0] * f;
            // World and local copies are written together, so that the two agree.
            sphere->mCenter = sphere->mLocalCenter = c;
            sphere->mRadius = sphere->mLocalRadius = r;
        }
        Printf("%s: x = %0.2f y = %0.2f z = %0.2f   rad = %0.2f", kNames[mKind], sphere->mCenter.x,
               sphere->mCenter.y, sphere->mCenter.z, sphere->mRadius);
        return 1;
    }
    int mKind;
};

// "Move Camera" hands the sticks to the camera and declines every button.
class MoveCameraLine : public GUITestModeItem {
public:
    explicit MoveCameraLine(GUIControlBase* menu) : GUITestModeItem(menu, "Move Camera") {}
    int AdjustValue(int) override { return 0; }
};

} // namespace camera_trigger_menu

// The two objects are laid out in opposite ways: the plunger exit's own actor is the exit and
// mStartActor the return, while the camera trigger's own actor is the return and mExitActor the
// exit. The casts rely on LastOfType having chosen the objects by type.
CBoundingSphere* CameraTrigger_Sphere(int kind) {
    using namespace camera_trigger_menu;
    switch (kind) {
    case CameraTriggerMenu::kPlungerReturn:
        return CameraTriggers.plungerExit
                   ? SphereOf(static_cast<CPBPlungerExit*>(CameraTriggers.plungerExit)->mStartActor)
                   : nullptr;
    case CameraTriggerMenu::kPlungerExit:
        return CameraTriggers.plungerExit ? SphereOf(CameraTriggers.plungerExit->GetActor()) : nullptr;
    case CameraTriggerMenu::kCameraReturn:
        return CameraTriggers.cameraTrigger ? SphereOf(CameraTriggers.cameraTrigger->GetActor()) : nullptr;
    case CameraTriggerMenu::kCameraExit:
        return CameraTriggers.cameraTrigger
                   ? SphereOf(static_cast<CPBCameraTrigger*>(CameraTriggers.cameraTrigger)->mExitActor)
                   : nullptr;
    default:
        return nullptr;
    }
}

int CameraTriggerActor::Render() {
    // Nothing is drawn until a sphere's line has been used.
    if (CameraTriggers.current) CameraTriggers.current->DebugDraw();
    return 1;
}

CameraTriggerMenu::CameraTriggerMenu() {
    using namespace camera_trigger_menu;
    // The drawing actor is made once and then only shown or hidden, so its name is registered a
    // single time.
    if (!CameraTriggers.actor) {
        CameraTriggers.actor = new CameraTriggerActor();
        CActorManager::GetInstance()->AddActor(CameraTriggers.actor, "TestCamTriggerActor");
    }
    CameraTriggers.actor->SetVisible(1);
    Add<MoveCameraLine>();
    for (int kind = kPlungerReturn; kind <= kCameraExit; ++kind) Add<SphereLine>(kind);
    Finish();
}

CameraTriggerMenu::~CameraTriggerMenu() {
    if (CameraTriggers.actor) CameraTriggers.actor->SetVisible(0);
    CameraTriggers.plungerExit = nullptr;
    CameraTriggers.cameraTrigger = nullptr;
    CameraTriggers.current = nullptr;
    gTestCameraFlyEnabled = 1;
}

int CameraTriggerMenu::Update() {
    using namespace camera_trigger_menu;
    // Tried again on each update while nothing is found, so a table that arrives after the menu
    // opened is still picked up.
    if (!CameraTriggers.plungerExit) CameraTriggers.plungerExit = LastOfType(PB_OBJECTTYPE_PLUNGER_EXIT);
    if (!CameraTriggers.cameraTrigger)
        CameraTriggers.cameraTrigger = LastOfType(PB_OBJECTTYPE_CAMERA_TRIGGER);
    return TestMenu::Update();
}

int CameraTriggerMenu::OnSelectionChanged(int direction) {
    // The sticks serve either the camera or a sphere, so flying is allowed on the camera row only.
    gTestCameraFlyEnabled = mSelectedIndex == kMoveCamera ? 1 : 0;
    return TestMenu::OnSelectionChanged(direction);
}

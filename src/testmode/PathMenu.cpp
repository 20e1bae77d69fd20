/*
 * Edits a path of waypoints for the test camera and draws it in the world. The menu lines change
 * the shared EditorPath; its spline is rebuilt from the waypoints at once or, when a line sets the
 * refresh flag, at the start of the next Update. The path actor draws arrows along that spline and
 * a marker at each waypoint, and a second actor serves as the target the camera looks at. Both
 * actors are made when the first menu opens, then hidden and shown again by later ones. Closing
 * the menu clears the spline.
 */
#include "testmode/PathMenu.h"

#include "engine/ResourceArchive.h"
#include "engine/Spline.h"
#include "scene/CActorManager.h"
#include "scene/CCameraController.h"
#include "scene/RenderServices.h"
#include "testmode/EditorPath.h"
#include "testmode/StickEdit.h"
#include "testmode/TestModeState.h"
#include "testmode/TestLines.h"

#include <cmath>

// Runs between 0 and 0.75 and enlarges the marker of the current waypoint.
float PathMarkerPulse = 0.0f;
// The sign is the direction of the pulse; PathActor::Render flips it at both ends.
float PathMarkerPulseRate = 0.05f;

namespace path_menu {

// Entries 0, 1 and 3 of the path editor's model package.
constexpr RSID kMarkerModel = 0xCA0000;
constexpr RSID kArrowModel = 0xCA0001;
constexpr RSID kPointerModel = 0xCA0003;

// Null until the first PathMenu is built, which is also the test for whether the models and both
// actors still have to be made.
PathActor* gPathActor = nullptr;
CStaticActor* gLookAtActor = nullptr;
MeshHeader* gMarker = nullptr;
MeshHeader* gArrow = nullptr;
MeshHeader* gPointer = nullptr;
// The answers of the last load and save: -1 none yet.
int gLoadResult = -1;
// Held outside the menu, so the result of the last save is still known after the menu has been
// closed and opened again.
int gSaveResult = -1;

// Uniform scale s, then a turn about z (rotZ) or x (rotX) by phi radians, then the translation.
CMatrix4 Transform(float s, float phi, bool aboutX, const CVector3& at) {
    const float c = std::cos(phi), n = std::sin(phi);
    // Starts from all zeros, so only the nonzero entries are written. Vectors are rows: the
    // translation sits in row 3, and with rotZ at 90 degrees and s = 0.75 the model's x axis
    // becomes (0, 0.75, 0).
    CMatrix4 m = {};
    if (aboutX) {
        m(0, 0) = s;
        m(1, 1) = s * c, m(1, 2) = s * n;
        m(2, 1) = -s * n, m(2, 2) = s * c;
    } else {
        m(0, 0) = s * c, m(0, 1) = s * n;
        m(1, 0) = -s * n, m(1, 1) = s * c;
        m(2, 2) = s;
    }
    m(3, 0) = at.x, m(3, 1) = at.y, m(3, 2) = at.z, m(3, 3) = 1.0f;
    return m;
}

// One model drawn with a world matrix; false when a render-state setter fails.
bool Draw(PathActor* actor, MeshHeader* model, const CMatrix4& world) {
    const SceneServices& services = Scene_Services();
    // Without a render state nothing can be drawn, but that counts as success so that the caller
    // goes on and the pulse still advances.
    if (!services.renderState) return true;
    // The matrix is copied into the actor because the setter takes an address, and the caller's
    // matrix is a temporary. Both matrices are set before the mesh is drawn.
    actor->mWorldMatrix = world;
    if (!services.renderState->SetWorldMatrix(&actor->mWorldMatrix)) return false;
    if (!services.renderState->SetAuxMatrix(&actor->mThirdMatrix)) return false;
    if (model && services.renderInterface) services.renderInterface->DrawMeshHierarchy(model);
    return true;
}

// Moves the current waypoint (or the look-at actor) with the sticks; the line's text follows.
class MoveLine : public GUITestModeItem {
public:
    MoveLine(GUIControlBase* menu, const char* text, bool actor)
        : GUITestModeItem(menu, text), mActor(actor) {}

    int AdjustValue(int action) override {
        // The actor variant moves only on accept and only if the actor exists. Other actions just
        // print its position, or zeros without an actor.
        if (mActor) {
            CStaticActor* target = gLookAtActor;
            CVector3 p = target ? target->GetPosition() : CVector3{0.0f, 0.0f, 0.0f};
            if (action == kTestAccept && target) {
                p = StickEdit_Move(p, StickEdit_Factor(BUTTON_LB, 5.0f, BUTTON_RB));
                target->SetPosition(p);
            }
            Printf("Move Actor: x = %0.2f y = %0.2f z = %0.2f", p.x, p.y, p.z);
            return 1;
        }
        if (action == kTestRight) {
            // Moves on to the next waypoint and asks for a refresh, as the other lines show the
            // current one too.
            EditorPath_Advance();
            RequestRefresh();
        } else if (action == kTestAccept) {
            CVector3& w = EditorPath.waypoints[EditorPath.current];
            w = StickEdit_Move(w, StickEdit_Factor(BUTTON_LT, 10.0f, BUTTON_RT));
            // Accept without stick input leaves the waypoint where it is, so the spline is rebuilt
            // only when there was input.
            if (StickEdit_AnyInput()) EditorPath_RebuildSpline();
        }
        // Looked up again because the advance above may have changed the current waypoint.
        const CVector3& w = EditorPath.waypoints[EditorPath.current];
        Printf("Move Waypoint: x = %0.2f y = %0.2f z = %0.2f", w.x, w.y, w.z);
        return 1;
    }

    bool mActor;
};

// The text of a file line: its label, and after a failure that the old file was kept.
void ShowResult(GUITestModeItem& line, const char* label, int result, const char* failure) {
    // Only 0 is a failure; -1 (nothing tried yet) and success both show the bare label.
    if (result == 0)
        line.Printf("%s: %s", label, failure);
    else
        line.Printf("%s", label);
}

} // namespace path_menu

PathActor* PathMenu_PathActor() {
    return path_menu::gPathActor;
}

CStaticActor* PathMenu_LookAtActor() {
    return path_menu::gLookAtActor;
}

int PathActor::Render() {
    using namespace path_menu;
    if (!mVisible || !EditorPath.showPath) return 1;
    CCardinalSpline& spline = EditorPath_Spline();
    // Arrows are drawn only from four waypoints on; the markers below appear with fewer as well.
    if (EditorPath.count >= 4) {
        // One arrow for each full 40 units, none at the start: a length of 130 gives n = 3, at 40,
        // 80 and 120.
        const int n = int(spline.GetTotalLength() / 40.0f);
        for (int i = 1; i <= n; ++i) {
            CVector3 point, direction;
            if (!spline.GetPointAndDirectionAtDistance(&point, &direction, 40.0f * float(i))) continue;
            // Turns the direction in the xy plane into a clockwise heading from +y in degrees: +x
            // gives about 90, +y about 0, and -x gives -89.999, which becomes 270.001. The negated
            // heading then turns the model's y axis onto the path. The z part of the direction is
            // not used.
            float heading = 90.001f - std::atan2(direction.y, direction.x) * 57.29578f;
            if (heading < 0.0f) heading += 360.0f;
            if (!Draw(this, gArrow, Transform(0.75f, -heading * 0.017453292f, false, point))) return 0;
        }
    }
    // Limits the loop to the size of the waypoint table, whatever the count says.
    const int32_t count =
        EditorPath.count < kEditorPathMaxWaypoints ? EditorPath.count : kEditorPathMaxWaypoints;
    for (int32_t i = 0; i < count; ++i) {
        const CVector3& at = EditorPath.waypoints[i];
        const bool current = i == EditorPath.current;
        // The current marker swells from 3.75 to 5.25 (3.75 + 2 * 0.75); the others keep 3.75.
        const float s = current ? 3.75f + 2.0f * PathMarkerPulse : 3.75f;
        if (!Draw(this, gMarker, Transform(s, 0.0f, false, at))) return 0;
        // The pointer is turned about x by 4.712389, which is 270 degrees, so that the model's z
        // axis ends up along +y.
        if (current && !Draw(this, gPointer, Transform(0.225f, 4.712389f, true, at))) return 0;
    }
    // Advances 0.0375 per call, so one sweep takes about 20 calls. The value is set to the bound
    // before the rate flips; otherwise it could still lie outside on the next call and flip again.
    PathMarkerPulse += PathMarkerPulseRate * 0.75f;
    if (PathMarkerPulse > 0.75f) {
        PathMarkerPulse = 0.75f;
        PathMarkerPulseRate = -PathMarkerPulseRate;
    } else if (PathMarkerPulse < 0.0f) {
        PathMarkerPulse = 0.0f;
        PathMarkerPulseRate = -PathMarkerPulseRate;
    }
    return 1;
}

PathMenu::PathMenu() {
    using namespace path_menu;
    // Done once for the whole run: the models and actors are kept when the menu closes, so a
    // second menu must not load or add them again.
    if (!gPathActor) {
        gMarker = static_cast<MeshHeader*>(LoadResource(kMarkerModel));
        gArrow = static_cast<MeshHeader*>(LoadResource(kArrowModel));
        gPointer = static_cast<MeshHeader*>(LoadResource(kPointerModel));
        gPathActor = new PathActor();
        gLookAtActor = new CStaticActor();
        CActorManager* actors = CActorManager::GetInstance();
        actors->AddActor(gPathActor, "TestPathActor");
        actors->AddActor(gLookAtActor, "TestLookAtActor");
        if (gMarker) gLookAtActor->SetModel(gMarker);
        gLookAtActor->SetScale({5.0f, 5.0f, 5.0f});
        gLookAtActor->SetPosition({0.0f, 900.0f, 0.0f});
    }
    gPathActor->SetVisible(1);
    gLookAtActor->SetVisible(1);
    EditorPath.count = 1;
    EditorPath.current = 0;
    EditorPath.showPath = 1;

    TestIntLine::Spec waypoint;
    waypoint.format = "Waypoint: %d";
    waypoint.get = [] { return EditorPath.current; };
    waypoint.set = [this](int32_t v) {
        EditorPath.current = v;
        mRefresh = 1;
    };
    waypoint.min = 0;
    waypoint.max = kEditorPathMaxWaypoints - 1;
    // Up to one past the last waypoint, never beyond the table's last entry.
    waypoint.stepper = [](int32_t v, int direction) {
        // With 3 waypoints a step up from 2 gives 3, one past the last, and a further step stays
        // at 3. A step down stops at 0.
        if (direction > 0) return v <= EditorPath.count - 1 && v < kEditorPathMaxWaypoints - 1 ? v + 1 : v;
        return v >= 1 ? v - 1 : v;
    };
    Add<TestIntLine>(waypoint);
    Add<MoveLine>("Move Waypoint:", false);
    Add<TestActionLine>(TestActionLine::Spec{"Set Waypoint",
                                             [] {
                                                 EditorPath_SetFromCamera();
                                                 return 1;
                                             },
                                             nullptr, true});
    Add<TestActionLine>(TestActionLine::Spec{"Delete Waypoint",
                                             [] {
                                                 EditorPath_DeleteCurrent();
                                                 return 1;
                                             },
                                             nullptr, true});
    Add<TestActionLine>(TestActionLine::Spec{"Clear Path",
                                             [] {
                                                 EditorPath_Reset();
                                                 return 1;
                                             },
                                             nullptr, true});
    Add<TestActionLine>(TestActionLine::Spec{
        "Load Path",
        [] {
            gLoadResult = EditorPath_Load();
            // Rebuilt whatever the load gave.
            EditorPath_RebuildSpline();
            return 1;
        },
        [](GUITestModeItem& line) { ShowResult(line, "Load Path", gLoadResult, "FAILED, path unchanged"); },
        true});
    Add<TestActionLine>(TestActionLine::Spec{
        "Save Path",
        [] {
            gSaveResult = EditorPath_Save();
            return 1;
        },
        [](GUITestModeItem& line) { ShowResult(line, "Save Path", gSaveResult, "FAILED, old files kept"); }});
    TestToggleLine::Spec looping;
    looping.format = "Looping %s";
    looping.get = [] { return EditorPath.loop; };
    looping.set = [this](int on) {
        // The spline depends on the edited state, so the flag has it rebuilt in the next Update.
        EditorPath.loop = on;
        mRefresh = 1;
    };
    looping.keys = TestToggleLine::kEitherSwitches;
    Add<TestToggleLine>(looping);
    Add<TestActionLine>(TestActionLine::Spec{"Start Camera Path", [] {
                                                 // The actor is read when the line is used, so the
                                                 // camera gets the look-at target where it has been
                                                 // moved to by then.
                                                 GetCameraControllers()[0].PlayEditorSpline(0, 0,
                                                                                            gLookAtActor);
                                                 return 1;
                                             }});
    Add<MoveLine>("Move Actor:", true);
    Add<TestSubMenuLine>("CUSTOM CAMERA MENU", 17);
    Finish();

    PathMarkerPulse = 0.0f;
    // An earlier menu may have closed while the pulse was shrinking, with the rate negative.
    PathMarkerPulseRate = 0.05f;
    EditorPath.loop = 1;
    EditorPath_Reset();
    // Makes the first Update build the spline from the freshly reset path.
    mRefresh = 1;
}

PathMenu::~PathMenu() {
    using namespace path_menu;
    // The menu may close while a move line is selected, when flying is switched off; without this
    // it would stay off.
    gTestCameraFlyEnabled = 1;
    if (gPathActor) gPathActor->SetVisible(0);
    if (gLookAtActor) gLookAtActor->SetVisible(0);
    CCardinalSpline& spline = EditorPath_Spline();
    // The spline is shared and outlives the menu, so its tension and points are put back here.
    spline.mTension = 0.0f;
    spline.Clear();
}

int PathMenu::Update() {
    // Runs before the base update, so the spline already matches the waypoints when the lines are
    // handled.
    if (mRefresh) EditorPath_RebuildSpline();
    return TestMenu::Update();
}

int PathMenu::Render() {
    // The path is drawn first and the menu after it.
    if (path_menu::gPathActor) path_menu::gPathActor->Render();
    return TestMenu::Render();
}

int PathMenu::OnSelectionChanged(int direction) {
    const int line = mSelectedIndex;
    // The move lines use the sticks, so the flying camera is switched off while one of them is
    // selected. The two constants are positions in the menu and must follow the order in which the
    // constructor adds its lines.
    gTestCameraFlyEnabled = line == kMoveWaypoint || line == kMoveActor ? 0 : 1;
    return TestMenu::OnSelectionChanged(direction);
}

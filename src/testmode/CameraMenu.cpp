/*
 * Edits the waypoints of a camera path from a test menu and plays the result. A waypoint's data
 * sits under one index in three places: its position in EditorPath.waypoints, its settings in
 * CameraMenuEdit.records, and the camera waypoint built from both in the editor's slots. Lines
 * change a position or record, then push the record into the slot with CameraMenu_ApplyRecord or
 * write the slot field directly. Changes to the path set pathChanged, and the next Update rebuilds
 * the paths once for them. The marker actors draw themselves at the look-at targets, and the
 * selected row decides whether the camera may fly.
 */
#include "testmode/CameraMenu.h"

#include "engine/ResourceArchive.h"
#include "engine/Spline.h"
#include "engine/Str.h"
#include "scene/CCameraController.h"
#include "scene/RenderServices.h"
#include "scene/SceneCamera.h"
#include "testmode/EditorPath.h"
#include "testmode/StickEdit.h"
#include "testmode/TestModeState.h"
#include "testmode/TestLines.h"

#include <cmath>
#include <cstring>

CameraMenuState CameraMenuEdit = {};
// The pulse runs between 0 and 1 and the step changes sign at either end. Each highlighted marker
// advances it when drawn, so two highlighted markers make it run twice as fast.
float WayPointPulse = 0.0f;
float WayPointPulseStep = 0.1f;

namespace camera_menu {

constexpr RSID kMarkerBody = 0xCA0000;
constexpr RSID kMarkerArrow = 0xCA0003;
// Curve numbers are indices into kCurveNames, so these two must stay in step with "LINEAR" and
// "CUT" there.
constexpr int32_t kLinear = 2;
constexpr int32_t kCut = 1;
MeshHeader* gBody = nullptr;
MeshHeader* gArrow = nullptr;

CameraPathEditor& Editor() {
    return *CameraPath_Editor();
}

int32_t Current() {
    return EditorPath.current;
}

WayPointEditRecord& Record() {
    return CameraMenuEdit.records[Current()];
}

// The marker of a waypoint; none outside the editor's points.
WayPointActor* Marker(int w) {
    return w >= 0 && w < kCameraPathEditorMaxPoints ? CameraMenuEdit.markers[w] : nullptr;
}

CVector3 CameraAngles() {
    return {gViewCamera.angleX, gViewCamera.angleY, gViewCamera.angleZ};
}

// A record with the given speeds, facing the camera's way, linear curves and no cut.
void Fresh(WayPointEditRecord& r, float speed) {
    // Zoom is left untouched, so the caller decides whether to keep it, zero it or take the
    // camera's distance.
    r.Direction = CameraAngles();
    r.Start_Speed = r.End_Speed = speed;
    r.Look_At_Actor = nullptr;
    r.Speed_Transition = r.Direction_Transition = r.Zoom_Transition = kLinear;
    r.Cut_Transition = 0;
}

// Slot w from record w: applied in place, or built afresh when w is the spline's next point.
void BuildOrApply(int w) {
    // A spline of 3 vertices holds points 0 to 2, so w = 3 is a new one and its slot is reset
    // first, leaving nothing from an earlier use. The record must be filled in before this call.
    if (w == EditorPath_Spline().GetVertexCount()) Editor().waypoints[w] = CCameraWayPoint();
    CameraMenu_ApplyRecord(w);
}

// Called directly where the result is needed at once; elsewhere pathChanged is set and
// CameraMenu::Update makes the call.
void RebuildPaths() {
    EditorPath_RebuildSpline();
    CameraPath_RebuildTestPath();
}

// The text belongs to the list entry, so it must not be kept past the next refill of the list. A
// missing list or a bad index gives an empty text.
const char* LookAtName(int index) {
    CActorManager::StringList* names = CameraMenuEdit.lookAtNames;
    if (!names || index < 0 || index >= int(names->size())) return "";
    return (*names)[size_t(index)].c_str();
}

// The actor is looked up by name at each call, since the list holds names and no pointers.
CActor* LookAtActor(int index) {
    CActorManager::StringList* names = CameraMenuEdit.lookAtNames;
    if (!names || index < 0 || index >= int(names->size())) return nullptr;
    return CActorManager::GetInstance()->FindActorByString((*names)[size_t(index)]);
}

// The look-at index follows the current waypoint's actor when it is listed.
void FindLookAtIndex() {
    // The index stays as it was when the waypoint has no actor or its name is not listed. With
    // equal names the first one wins.
    CActor* actor = Record().Look_At_Actor;
    CActorManager::StringList* names = CameraMenuEdit.lookAtNames;
    if (!actor || !names) return;
    CActorManager::String name;
    CActorManager::GetInstance()->GetActorName(&name, actor);
    for (size_t i = 0; i < names->size(); ++i)
        if ((*names)[i] == name) {
            CameraMenuEdit.lookAtIndex = int32_t(i);
            return;
        }
}

void SetHighlight(int w, int on) {
    if (w >= 0 && w < kCameraPathEditorMaxPoints && CameraMenuEdit.markers[w])
        CameraMenuEdit.markers[w]->mHighlight = on;
}

// Left and right of the first two lines: the previous or next waypoint.
void StepWaypoint(int action) {
    // w is a reference, so stepping it moves the editor's current waypoint, and Record() below
    // already reads the new one.
    int32_t& w = EditorPath.current;
    int other = w;
    if (action == kTestRight) {
        // Right may go one past the last point, to the place where a new one can be set, but not
        // past the last array index. With 3 points w goes from 2 to 3 and then stays at 3.
        if (w <= EditorPath.count - 1 && w < kCameraPathEditorMaxPoints - 1) ++w;
        other = w - 1;
    } else if (action == kTestLeft) {
        if (w > 0) --w;
        other = w + 1;
    }
    if (action == kTestRight || action == kTestLeft) {
        // The highlight moves along with the selection, but only waypoints that look at an actor
        // have a marker to show, so the others are left alone.
        if (Record().Look_At_Actor) SetHighlight(w, 1);
        if (other >= 0 && other < kCameraPathEditorMaxPoints && CameraMenuEdit.records[other].Look_At_Actor)
            SetHighlight(other, 0);
        CameraMenuEdit.pathChanged = 1;
    }
    // Runs for other actions too, so the index fits the current waypoint before the look-at line
    // steps from it.
    FindLookAtIndex();
}

// Result of the last save: -1 before the first one, 0 when a part of it failed, nonzero when both
// parts succeeded. It outlives the menu, so a failure still shows when the menu is opened again.
int gSaved = -1;

void DeleteWaypoint() {
    // The path keeps at least one point.
    if (EditorPath.count < 2) return;
    // The three arrays are shifted together, or settings would end up on another point's position.
    // With 4 points and current at 1, points 2 and 3 move to 1 and 2 and place 3 is emptied. When
    // current stands one past the end, nothing is shifted and the last point goes.
    for (int i = EditorPath.current; i + 1 < EditorPath.count; ++i) {
        EditorPath.waypoints[i] = EditorPath.waypoints[i + 1];
        CameraMenuEdit.records[i] = CameraMenuEdit.records[i + 1];
        Editor().waypoints[i] = Editor().waypoints[i + 1];
    }
    const int last = EditorPath.count - 1;
    EditorPath.waypoints[last] = {};
    CameraMenuEdit.records[last] = {};
    Editor().waypoints[last] = CCameraWayPoint();
    --EditorPath.count;
    // Deleting the last of 4 points leaves current at 3 with a count of 3, so it steps back to 2.
    if (EditorPath.current >= EditorPath.count) --EditorPath.current;
    CameraMenuEdit.pathChanged = 1;
}

void ClearPath() {
    for (int i = 0; i < kCameraPathEditorMaxPoints; ++i) {
        EditorPath.waypoints[i] = {};
        CameraMenuEdit.records[i] = {};
        Editor().waypoints[i] = CCameraWayPoint();
    }
    EditorPath.waypoints[0] = {gViewCamera.x, gViewCamera.y, 0.0f};
    EditorPath.count = 1;
    EditorPath.current = 0;
    // The records were zeroed above, so the zoom of the first point stays 0. The record has to be
    // filled before it is applied to the slot, and the slot before the paths are rebuilt.
    Fresh(CameraMenuEdit.records[0], 5.0f);
    CameraMenu_ApplyRecord(0);
    RebuildPaths();
    CameraMenuEdit.pathChanged = 1;
}

// Takes the test camera path file into the editor; a path that does not fit the editor's
// thirty places is refused.
void LoadPath() {
    // Set before the checks, so a load that fails still leads to a rebuild from the editor's
    // points on the next Update.
    CameraMenuEdit.pathChanged = 1;
    if (!CameraPath_ReadText()) return;
    CCameraPath* path = CameraPath_TestPath();
    const int n = path->GetWaypointCount();
    // Checked before anything is copied: a refused path leaves the editor's points, records and
    // slots as they were.
    if (n < 1 || n > kCameraPathEditorMaxPoints || !path->mSpline) return;
    EditorPath.loop = path->mSpline->mLoop ? 1 : 0;
    EditorPath.count = n;
    for (int i = 0; i < n; ++i) {
        // The position comes from the spline and the settings from the waypoint. The position must
        // be read first because GetDirection below takes it as its argument.
        path->mSpline->GetVertex(i, &EditorPath.waypoints[i]);
        CCameraWayPoint& slot = path->mWaypoints[i];
        Editor().waypoints[i] = slot;
        WayPointEditRecord& r = CameraMenuEdit.records[i];
        r.Look_At_Actor = slot.mLookAtActor;
        r.Start_Speed = slot.mStartSpeed;
        r.End_Speed = slot.mEndSpeed;
        r.Zoom = slot.mZoom;
        r.Speed_Transition = slot.mSpeedTransition;
        r.Direction_Transition = slot.mDirectionTransition;
        r.Zoom_Transition = slot.mZoomTransition;
        r.Cut_Transition = slot.mCutTransition;
        r.Direction = slot.GetDirection(EditorPath.waypoints[i]);
    }
    // Equal to the count is allowed, as that is the place for a new point. After loading 5 points
    // a current of 12 becomes 5.
    if (EditorPath.current > EditorPath.count) EditorPath.current = EditorPath.count;
    FindLookAtIndex();
}

// Indexed by the curve value kept in the records; Curve lets the user choose 1 to 8.
const char* const kCurveNames[9] = {"None", "CUT", "LINEAR", "SIN", "COS", "TAN", "SQRT", "SIN_WAVE", "TEST"};

// The lines whose work depends on the shared records, the markers and the camera.
class Label : public GUITestModeItem {
public:
    Label(GUIControlBase* menu, const char* text, int kind) : GUITestModeItem(menu, text), mKind(kind) {}

    // Left, right and accept change something; the lines with a value print it for any action, so
    // a call with another action only refreshes the text. Cases that step the waypoint must ask
    // for Current() again afterwards, because w and r still mean the old one.
    int AdjustValue(int action) override {
        const int w = Current();
        WayPointEditRecord& r = Record();
        switch (mKind) {
        case CameraMenu::kWaypoint:
            StepWaypoint(action);
            Printf("Waypoint: %d", Current());
            return 1;
        case CameraMenu::kMoveWaypoint: {
            if (action == kTestAccept) {
                CVector3& p = EditorPath.waypoints[w];
                p = StickEdit_Move(p, StickEdit_Factor(BUTTON_LT, 5.0f, BUTTON_RT));
                // The spline is built from the positions, so it must follow the moved point; with
                // the sticks at rest the rebuild is spared.
                if (StickEdit_AnyInput()) RebuildPaths();
            } else {
                StepWaypoint(action);
            }
            const CVector3& p = EditorPath.waypoints[Current()];
            Printf("Move WP: x = %0.2f y = %0.2f z = %0.2f", p.x, p.y, p.z);
            return 1;
        }
        case CameraMenu::kSetWaypoint:
            if (action == kTestAccept) SetWaypoint();
            return 1;
        case CameraMenu::kLookAt:
            LookAt(action);
            return 1;
        case CameraMenu::kDirectionTransition:
            Curve(action, &WayPointEditRecord::Direction_Transition, &CCameraWayPoint::mDirectionTransition,
                  "WP Direction Transition: %s");
            return 1;
        case CameraMenu::kZoomTransition:
            Curve(action, &WayPointEditRecord::Zoom_Transition, &CCameraWayPoint::mZoomTransition,
                  "WP Zoom Transition: %s");
            return 1;
        case CameraMenu::kSpeedTransition:
            Curve(action, &WayPointEditRecord::Speed_Transition, &CCameraWayPoint::mSpeedTransition,
                  "WP Speed Transition: %s");
            return 1;
        case CameraMenu::kZoom:
            // Steps of 0.1 held within 0 to 400: from 399.95 a step right gives 400, and from 0.05
            // a step left gives 0.
            if (action == kTestRight) r.Zoom = r.Zoom + 0.1f > 400.0f ? 400.0f : r.Zoom + 0.1f;
            if (action == kTestLeft) r.Zoom = r.Zoom - 0.1f < 0.0f ? 0.0f : r.Zoom - 0.1f;
            // Left and right show the new zoom on the camera at once, while accept goes the other
            // way and takes the camera's distance into the record.
            if (action == kTestRight || action == kTestLeft) gViewCamera.distance = r.Zoom;
            if (action == kTestAccept) r.Zoom = gViewCamera.distance;
            if (action == kTestRight || action == kTestLeft || action == kTestAccept)
                Editor().waypoints[w].mZoom = r.Zoom;
            Printf("WP ZOOM: %.2f", r.Zoom);
            return 1;
        case CameraMenu::kCutTransition:
            // A cut only applies while all three curves are CUT; otherwise the keys do nothing and
            // the stored value is just shown. The value stays within 0 to 12.
            if (r.Speed_Transition == kCut && r.Direction_Transition == kCut && r.Zoom_Transition == kCut) {
                if (action == kTestRight && r.Cut_Transition < 12) ++r.Cut_Transition;
                if (action == kTestLeft && r.Cut_Transition > 0) --r.Cut_Transition;
                if (action == kTestRight || action == kTestLeft)
                    Editor().waypoints[w].SetCutTransition(r.Cut_Transition);
            }
            Printf("WP Cut Transition: %s", CutTransitionName(r.Cut_Transition));
            return 1;
        case CameraMenu::kStartCameraPath:
            if (action == kTestRight) EditorPath.showPath = !EditorPath.showPath;
            if (action == kTestAccept) {
                CameraMenuEdit.pathStopped = 0;
                // Rebuilt before playing, so edits made since the last Update are in the path that
                // is played.
                RebuildPaths();
                GetCameraControllers()[0].PlayTestPath();
            }
            return 1;
        case CameraMenu::kStopCameraPath:
            // Accept alternates between suspending and resuming the controller. The text names
            // what the next accept will do, so it is printed after the flag has changed.
            if (action == kTestAccept) {
                if (!CameraMenuEdit.pathStopped) {
                    GetCameraControllers()[0].Suspend();
                    CameraMenuEdit.pathStopped = 1;
                } else {
                    GetCameraControllers()[0].Resume();
                    CameraMenuEdit.pathStopped = 0;
                }
            }
            Printf("%s", CameraMenuEdit.pathStopped ? "Restart Path" : "Stop Path");
            return 1;
        default:
            return 0;
        }
    }

    // Puts the current waypoint where the camera is and moves on to the next. Setting an existing
    // point again drops its look-at actor and returns its curves and speeds to the fresh values,
    // because Fresh rewrites the record.
    void SetWaypoint() {
        const int w = Current();
        EditorPath.waypoints[w] = {gViewCamera.x, gViewCamera.y, gViewCamera.z};
        WayPointEditRecord& r = CameraMenuEdit.records[w];
        Fresh(r, 40.0f);
        r.Zoom = gViewCamera.distance;
        BuildOrApply(w);
        // The next place is one the path already has, or is appended as a copy of this point. With
        // 1 point and current at 0, point 1 copies point 0, the count becomes 2 and current 1.
        // Setting the place after 3 points, w = 3, fills 3 and 4 and gives a count of 5. The bound
        // keeps w + 1 inside the arrays.
        if (w < kCameraPathEditorMaxPoints - 2) {
            EditorPath.current = w + 1;
            if (w + 1 >= EditorPath.count) {
                EditorPath.waypoints[w + 1] = EditorPath.waypoints[w];
                CameraMenuEdit.records[w + 1] = r;
                Editor().waypoints[w + 1] = Editor().waypoints[w];
                EditorPath.count = w + 2;
                RebuildPaths();
            }
        }
        CameraMenuEdit.pathChanged = 1;
    }

    // Left and right walk the list of actor names, with "no actor" standing before the first
    // entry. Accept brings the camera to the waypoint or, when it is already there and no actor is
    // set, takes the camera's angles as the direction.
    void LookAt(int action) {
        const int w = Current();
        WayPointEditRecord& r = Record();
        CActorManager::StringList* names = CameraMenuEdit.lookAtNames;
        const int listed = names ? int(names->size()) : 0;
        if (action == kTestRight && listed > 0) {
            // The first step right shows the marker and starts at entry 0; later steps stop at the
            // last entry without wrapping.
            if (!r.Look_At_Actor) {
                SetHighlight(w, 1);
                CameraMenuEdit.lookAtIndex = 0;
                if (WayPointActor* m = Marker(w)) m->SetVisible(1);
            } else if (CameraMenuEdit.lookAtIndex < listed - 1) {
                ++CameraMenuEdit.lookAtIndex;
            }
            r.Look_At_Actor = LookAtActor(CameraMenuEdit.lookAtIndex);
            // An actor that can no longer be found by its name gives null, and then the marker
            // stays where it was.
            if (WayPointActor* m = Marker(w); m && r.Look_At_Actor)
                m->SetPosition(r.Look_At_Actor->GetPosition());
            CameraMenu_ApplyRecord(w);
        } else if (action == kTestLeft && r.Look_At_Actor) {
            if (CameraMenuEdit.lookAtIndex <= 0) {
                // Stepping left from the first entry returns to the fixed direction, which the
                // record has kept all along. The camera flags get the values OnSelectionChanged
                // gives this row for a waypoint without an actor.
                r.Look_At_Actor = nullptr;
                SetHighlight(w, 0);
                if (WayPointActor* m = Marker(w)) m->SetVisible(0);
                gTestCameraFlyEnabled = 1;
                gTestCameraPanLocked = 1;
            } else {
                --CameraMenuEdit.lookAtIndex;
                r.Look_At_Actor = LookAtActor(CameraMenuEdit.lookAtIndex);
                if (WayPointActor* m = Marker(w); m && r.Look_At_Actor)
                    m->SetPosition(r.Look_At_Actor->GetPosition());
            }
            CameraMenu_ApplyRecord(w);
        } else if (action == kTestAccept) {
            const CVector3& p = EditorPath.waypoints[w];
            // An exact comparison works here because the camera's position is copied from these
            // same floats. So the first accept moves the camera, and a second one without moving
            // it in between finds it there.
            const bool there = gViewCamera.x == p.x && gViewCamera.y == p.y && gViewCamera.z == p.z;
            if (r.Look_At_Actor) {
                if (!there) {
                    gViewCamera.x = p.x, gViewCamera.y = p.y, gViewCamera.z = p.z;
                    const CVector3 a = r.Look_At_Actor->GetPosition();
                    CVector3 d = {a.x - p.x, a.y - p.y, a.z - p.z};
                    const float L = d.Length();
                    // A camera standing on the actor keeps its angles.
                    if (L > 0.0f) {
                        // Tilt in degrees, with 57.29578 being 180 / pi. An actor level with the
                        // camera gives acos(0) = 90 and an angle of 90; one straight below gives
                        // acos(1) = 0 and 180; one straight above gives 0.
                        gViewCamera.angleX = 180.0f - std::acos((p.z - a.z) / L) * 57.29578f;
                        gViewCamera.angleY = 0.0f;
                        // Turns the counter-clockwise angle from the x axis into a heading from
                        // the y axis, wrapped to stay positive. An actor along +y gives 0.001,
                        // along +x 90.001, and along -x 90.001 - 180 = -89.999, which becomes
                        // 270.001.
                        float heading = 90.001f - std::atan2(d.y / L, d.x / L) * 57.29578f;
                        if (heading < 0.0f) heading += 360.0f;
                        gViewCamera.angleZ = heading;
                    }
                }
            } else if (!there) {
                gViewCamera.x = p.x, gViewCamera.y = p.y, gViewCamera.z = p.z;
                gViewCamera.angleX = r.Direction.x, gViewCamera.angleY = r.Direction.y,
                gViewCamera.angleZ = r.Direction.z;
            } else {
                r.Direction = CameraAngles();
                CameraMenu_ApplyRecord(w);
            }
        }
        if (r.Look_At_Actor) {
            const CVector3 a = r.Look_At_Actor->GetPosition();
            Printf("WP Actor: %s: x = %0.2f y = %0.2f z = %0.2f", LookAtName(CameraMenuEdit.lookAtIndex), a.x,
                   a.y, a.z);
        } else {
            Printf("WP Direction: x = %0.2f y = %0.2f z = %0.2f", r.Direction.x, r.Direction.y,
                   r.Direction.z);
        }
    }

    // A CUT on any curve makes all three CUT; leaving CUT makes all three LINEAR; "None" cannot
    // be chosen.
    void Curve(int action, int32_t WayPointEditRecord::*field, int32_t CCameraWayPoint::*slotField,
               const char* format) {
        const int w = Current();
        WayPointEditRecord& r = Record();
        int32_t& x = r.*field;
        if (action == kTestRight || action == kTestLeft) {
            if (action == kTestRight) {
                // The value stops at 8 and at CUT instead of wrapping.
                x = x + 1 > 8 ? 8 : x + 1;
            } else {
                x = x - 1 < kCut ? kCut : x - 1;
            }
            // Only the steps across the border between CUT and LINEAR are linked. Right from CUT
            // to LINEAR and left from LINEAR to CUT change all three curves, but left from SIN to
            // LINEAR changes this curve alone.
            const bool linked = (action == kTestRight && x == kLinear) || (action == kTestLeft && x == kCut);
            if (linked) {
                r.Speed_Transition = r.Direction_Transition = r.Zoom_Transition = x;
                CameraMenu_ApplyRecord(w);
                Editor().waypoints[w].mTextureRsid = 0;
                CameraMenuEdit.pathChanged = 1;
            }
            CCameraWayPoint& slot = Editor().waypoints[w];
            if (x == kCut)
                slot.mSpeedTransition = slot.mDirectionTransition = slot.mZoomTransition = kCut;
            else
                slot.*slotField = x;
        }
        // The value may come from a loaded path, so it is checked before it is used as an index.
        Printf(format, x >= 0 && x < 9 ? kCurveNames[x] : "Unknown");
    }

    int mKind;
};

// A waypoint speed from 0.001 to 100 in tenths; the record is applied after every step.
TestFloatLine::Spec SpeedSpec(const char* format, float WayPointEditRecord::*field) {
    TestFloatLine::Spec spec;
    spec.format = format;
    // The member pointer is captured and not the record, so one line serves whichever waypoint is
    // current when it is read or set.
    spec.get = [field] { return Record().*field; };
    spec.set = [field](float v) {
        Record().*field = v;
        CameraMenu_ApplyRecord(Current());
    };
    spec.step = 0.1f;
    // The lower limit keeps the speed above zero; at that limit the line shows 0.0 because it
    // prints one decimal.
    spec.min = 0.001f;
    spec.max = 100.0f;
    return spec;
}

} // namespace camera_menu

void WayPointActor_LoadModels() {
    // Either pointer may be null afterwards; Render and the constructor test them before use.
    camera_menu::gBody = static_cast<MeshHeader*>(LoadResource(camera_menu::kMarkerBody));
    camera_menu::gArrow = static_cast<MeshHeader*>(LoadResource(camera_menu::kMarkerArrow));
}

int WayPointActor::Render() {
    using namespace camera_menu;
    const SceneServices& services = Scene_Services();
    float size = mScale.x * 5.0f;
    // The arrow depends only on the highlight, so it is drawn even for a marker whose body is
    // hidden.
    if (mHighlight) {
        if (gArrow && services.renderState && services.renderInterface) {
            // 4.712389 is 270 degrees in radians, so c is about 0 and n about -1. The matrix
            // shrinks the arrow to a fifth and turns it about the x axis, taking its y axis to -z
            // and its z axis to +y.
            const float c = std::cos(4.712389f), n = std::sin(4.712389f);
            CMatrix4 m = {};
            m(0, 0) = 0.2f;
            m(1, 1) = 0.2f * c, m(1, 2) = 0.2f * n;
            m(2, 1) = -0.2f * n, m(2, 2) = 0.2f * c;
            m(3, 0) = mPosition.x, m(3, 1) = mPosition.y, m(3, 2) = mPosition.z, m(3, 3) = 1.0f;
            services.renderState->SetWorldMatrix(&m);
            services.renderInterface->DrawMeshHierarchy(gArrow);
        }
        // A pulse of 0 to 1 gives a size of 5 to 7 times the scale. At scale 1 a sweep from one
        // end to the other takes about ten draws.
        size = mScale.x * (5.0f + 2.0f * WayPointPulse);
        WayPointPulse += mScale.x * WayPointPulseStep;
        if (WayPointPulse > 1.0f || WayPointPulse < 0.0f) {
            // The value is put back on the limit before the direction turns; left outside, the
            // next draw could find it still outside and turn it again. From 1.05 it goes to 1 and
            // then to 0.9.
            WayPointPulse = WayPointPulse > 1.0f ? 1.0f : 0.0f;
            WayPointPulseStep = -WayPointPulseStep;
        }
    }
    if (mVisible && services.renderState && services.renderInterface) {
        CMatrix4 m = {};
        m(0, 0) = m(1, 1) = m(2, 2) = size;
        m(3, 0) = mPosition.x, m(3, 1) = mPosition.y, m(3, 2) = mPosition.z, m(3, 3) = 1.0f;
        mWorldMatrix = m;
        services.renderState->SetWorldMatrix(&mWorldMatrix);
        // Every marker shows the marker body, whatever model its visible part was given.
        if (gBody) services.renderInterface->DrawMeshHierarchy(gBody);
    }
    return 1;
}

void CameraMenu_ApplyRecord(int w) {
    if (w < 0 || w >= kCameraPathEditorMaxPoints) return;
    // A look-at actor takes precedence over the fixed direction, which stays in the record for
    // when the actor is removed. The position is not part of this; it lives in EditorPath. An
    // index outside the arrays is ignored.
    const WayPointEditRecord& r = CameraMenuEdit.records[w];
    CCameraWayPoint& slot = CameraPath_Editor()->waypoints[w];
    if (!r.Look_At_Actor)
        slot.SetDirection(r.Direction.x, r.Direction.y, r.Direction.z, r.Zoom, r.Speed_Transition,
                          r.Direction_Transition, r.Zoom_Transition, r.Cut_Transition, r.Start_Speed,
                          r.End_Speed);
    else
        slot.SetLookAtActor(r.Look_At_Actor, r.Zoom, r.Speed_Transition, r.Direction_Transition,
                            r.Zoom_Transition, r.Cut_Transition, r.Start_Speed, r.End_Speed);
}

CameraMenu::CameraMenu() {
    using namespace camera_menu;
    // Must come before the markers are made, because they are given gBody as their model.
    WayPointActor_LoadModels();
    for (int i = 0; i < EditorPath.count && i < kCameraPathEditorMaxPoints; ++i) {
        WayPointEditRecord& r = CameraMenuEdit.records[i];
        // Of a point's earlier settings only the zoom survives the opening of the menu; direction,
        // speeds, curves and look-at actor start afresh.
        const float zoom = r.Zoom;
        Fresh(r, 10.0f);
        r.Zoom = zoom;
        BuildOrApply(i);
    }
    CameraMenuEdit.lookAtIndex = 0;
    // The list is allocated once and kept for the run, but refilled at each opening so that it
    // names the actors present now.
    if (!CameraMenuEdit.lookAtNames) CameraMenuEdit.lookAtNames = new CActorManager::StringList();
    CameraMenuEdit.lookAtNames->clear();
    CActorManager::GetInstance()->GetActorNames(CameraMenuEdit.lookAtNames);
    // The first marker stands for all of them: they are made together once, handed to the actor
    // manager, and used again by later menus.
    if (!CameraMenuEdit.markers[0]) {
        for (int i = 0; i < kCameraPathEditorMaxPoints; ++i) {
            WayPointActor* marker = new WayPointActor();
            char name[32];
            StrPrintf(name, sizeof name, "%s%d", "PathLookAtActor", i);
            CActorManager::GetInstance()->AddActor(marker, name);
            if (gBody) marker->SetModel(gBody);
            marker->SetPosition({0.0f, 0.0f, 0.0f});
            CameraMenuEdit.markers[i] = marker;
        }
    }
    for (int i = 1; i < kCameraPathEditorMaxPoints; ++i) CameraMenuEdit.markers[i]->mHighlight = 0;

    const char* const texts[] = {"Waypoint:",          "Move Waypoint:",           "Set Waypoint",
                                 "Move WayPoint:",     "WP Direction Transition:", "WP Zoom:",
                                 "WP Zoom Transition:"};
    // Lines must be added in the order of the Row enum, since OnSelectionChanged compares the
    // selected index with its values. The texts above are indexed by the same values.
    for (int kind = kWaypoint; kind <= kZoomTransition; ++kind) Add<Label>(texts[kind], kind);
    Add<TestFloatLine>(SpeedSpec("WP Start Speed: %.1f", &WayPointEditRecord::Start_Speed));
    Add<TestFloatLine>(SpeedSpec("WP End Speed: %.1f", &WayPointEditRecord::End_Speed));
    Add<Label>("WP Speed Transition:", kSpeedTransition);
    Add<Label>("WP Cut Transition:", kCutTransition);
    TestToggleLine::Spec looping;
    looping.format = "Looping %s";
    looping.get = [] { return EditorPath.loop; };
    looping.set = [](int on) {
        EditorPath.loop = on;
        CameraMenuEdit.pathChanged = 1;
    };
    looping.keys = TestToggleLine::kEitherSwitches;
    Add<TestToggleLine>(looping);
    Add<TestActionLine>(TestActionLine::Spec{"Delete Waypoint", [] {
                                                 DeleteWaypoint();
                                                 return 1;
                                             }});
    Add<TestActionLine>(TestActionLine::Spec{"Clear Path", [] {
                                                 ClearPath();
                                                 return 1;
                                             }});
    Add<TestActionLine>(TestActionLine::Spec{"Load Path", [] {
                                                 LoadPath();
                                                 return 1;
                                             }});
    Add<TestActionLine>(TestActionLine::Spec{"Save Path",
                                             [] {
                                                 gSaved = EditorPath_Save();
                                                 RebuildPaths();
                                                 // The write stands on the left of && so that it runs
                                                 // even when the first save failed; the result is
                                                 // nonzero only if both succeeded. The rebuild comes
                                                 // first so that the test path matches the points
                                                 // just saved.
                                                 gSaved = CameraPath_WriteTestFiles() && gSaved;
                                                 return 1;
                                             },
                                             [](GUITestModeItem& line) {
                                                 if (gSaved == 0)
                                                     line.Printf("Save Path: FAILED, old files kept");
                                                 else
                                                     line.Printf("Save Path");
                                             }});
    Add<Label>("Start Camera Path", kStartCameraPath);
    Add<Label>("Stop Camera Path", kStopCameraPath);
    Finish();
}

// Gives the camera back in its normal state, whichever row was selected last. The markers, the
// name list and the records remain for the next opening.
CameraMenu::~CameraMenu() {
    gTestCameraFlyEnabled = 1;
    gTestCameraPanLocked = 0;
}

int CameraMenu::Update() {
    // Several edits since the last call cost one rebuild. It runs before the base update, so the
    // lines work on paths that match the points, and pathStopped is cleared so the stop line
    // offers "Stop Path" again.
    if (CameraMenuEdit.pathChanged) {
        CameraMenuEdit.pathStopped = 0;
        mRefresh = 1;
        camera_menu::RebuildPaths();
        CameraMenuEdit.pathChanged = 0;
    }
    return TestMenu::Update();
}

int CameraMenu::OnSelectionChanged(int direction) {
    switch (mSelectedIndex) {
    case kMoveWaypoint:
        // Here the sticks move the waypoint, so the camera must not fly along with them.
        gTestCameraFlyEnabled = 0;
        break;
    case kLookAt: {
        // Without an actor the camera may fly so that a direction can be chosen; with one the view
        // follows from the actor and flying is off.
        const bool free = !CameraMenuEdit.records[EditorPath.current].Look_At_Actor;
        gTestCameraFlyEnabled = free ? 1 : 0;
        gTestCameraPanLocked = free ? 1 : 0;
        break;
    }
    default:
        gTestCameraFlyEnabled = 1;
        gTestCameraPanLocked = 0;
        break;
    }
    return TestMenu::OnSelectionChanged(direction);
}

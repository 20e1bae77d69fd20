#pragma once

#include "scene/CActorManager.h"
#include "scene/CCameraPath.h"
#include "scene/CStaticActor.h"
#include "testmode/TestMenu.h"

#include <cstdint>

// The custom camera menu: gives each waypoint of the editor path the settings of a camera
// waypoint (speeds, zoom, a fixed direction or an actor to look at, the transition curves and a
// cut), loads and saves the test camera path, and plays or stops it on the first camera
// controller. Look-at actors are shown by markers of its own.

// A marker actor: drawn five times its scale, and while highlighted pulsing with the selection
// arrow over it.
class WayPointActor : public CStaticActor {
public:
    int Render() override;
    int32_t mHighlight = 0;
};
// The marker models (body and selection arrow) the markers draw; loaded by the menus that use
// markers.
void WayPointActor_LoadModels();

// What the menu sets for one waypoint.
struct WayPointEditRecord {
    float Start_Speed;
    float End_Speed;
    float Zoom;
    CVector3 Direction;
    CActor* Look_At_Actor;
    int32_t Speed_Transition;
    int32_t Direction_Transition;
    int32_t Zoom_Transition;
    int32_t Cut_Transition;
};

struct CameraMenuState {
    WayPointEditRecord records[kCameraPathEditorMaxPoints];
    WayPointActor* markers[kCameraPathEditorMaxPoints]; // "PathLookAtActor0" to 29
    CActorManager::StringList* lookAtNames;
    int32_t lookAtIndex;
    int32_t pathChanged;
    int32_t pathStopped;
};
extern CameraMenuState CameraMenuEdit;
// The shared pulse of the highlighted markers and its step.
extern float WayPointPulse;
extern float WayPointPulseStep;

class CameraMenu : public TestMenu {
public:
    enum Row : int {
        kWaypoint,
        kMoveWaypoint,
        kSetWaypoint,
        kLookAt,
        kDirectionTransition,
        kZoom,
        kZoomTransition,
        kStartSpeed,
        kEndSpeed,
        kSpeedTransition,
        kCutTransition,
        kLooping,
        kDeleteWaypoint,
        kClearPath,
        kLoadPath,
        kSavePath,
        kStartCameraPath,
        kStopCameraPath,
    };

    CameraMenu();
    ~CameraMenu() override;
    int Update() override;
    int OnSelectionChanged(int direction) override;
};

// Applies record w to waypoint slot w of the editor.
void CameraMenu_ApplyRecord(int w);

#pragma once

#include "scene/CStaticActor.h"
#include "testmode/TestMenu.h"

// The path editor: lays out the editor path while the test camera flies over the table. It
// stores the camera position as waypoints, moves the current waypoint and the look-at target with
// the sticks, loads and saves the path, switches looping, previews the camera flight along the
// path and opens the custom camera menu. While open it draws the path: arrows along the curve, a
// marker on every waypoint and a pointer over the current one.

// Draws the editor path; no model of its own.
class PathActor : public CStaticActor {
public:
    int Render() override;
};

// The pulse of the current waypoint's marker (0 to 0.75) and its signed step.
extern float PathMarkerPulse;
extern float PathMarkerPulseRate;

class PathMenu : public TestMenu {
public:
    enum Row : int {
        kWaypoint,
        kMoveWaypoint,
        kSetWaypoint,
        kDeleteWaypoint,
        kClearPath,
        kLoadPath,
        kSavePath,
        kLooping,
        kStartCameraPath,
        kMoveActor,
        kCustomCameraMenu,
    };

    PathMenu();
    ~PathMenu() override;
    int Update() override;
    int Render() override;
    int OnSelectionChanged(int direction) override;
};

// The actors the menu creates on its first opening and keeps for the run; null before.
PathActor* PathMenu_PathActor();
CStaticActor* PathMenu_LookAtActor();

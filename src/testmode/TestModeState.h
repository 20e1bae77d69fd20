#pragma once

// State of the test mode that outlives its menus.

#include <cstdint>

// Cleared each time the root list is built.
struct TestModeStateBlock {
    int32_t flipperInfoOn; // the flipper collision read-out is drawn
};
extern TestModeStateBlock gTestModeState;

// The camera fly of the root list: off while a menu needs the sticks for its own edits; with the
// panning locked the left stick leaves the camera's ground position alone.
extern int32_t gTestCameraFlyEnabled;
extern int32_t gTestCameraPanLocked;

#pragma once

// State of the test mode that outlives its menus.

#include <cstdint>

// Cleared each time the root list is built.
struct TestModeStateBlock {
    int32_t flipperInfoOn; // the flipper collision read-out is drawn
    // The particle editor's choices.
    int32_t testSystemNumber;    // the test system file that loading and saving use, 0 to 3
    int32_t particleBitmapCount; // entries of the particle bitmap package; -1 while it is not loaded
    int32_t editedDomain;        // the coordinates menu edits 0 the generator, else the container
    int32_t currentControlPoint; // the control point shown, 0 to 9
};
extern TestModeStateBlock gTestModeState;

// The camera fly of the root list: off while a menu needs the sticks for its own edits; with the
// panning locked the left stick leaves the camera's ground position alone.
extern int32_t gTestCameraFlyEnabled;
extern int32_t gTestCameraPanLocked;

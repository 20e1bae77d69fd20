/*
 * Holds the test mode's shared state, starting with flying on, panning unlocked.
 */
#include "testmode/TestModeState.h"

TestModeStateBlock gTestModeState = {};
int32_t gTestCameraFlyEnabled = 1;
int32_t gTestCameraPanLocked = 0;

#pragma once

// The test mode flies the global view camera with the pad: the left stick moves it over the
// ground along its heading, the right stick turns and tilts it, the triggers raise and lower it
// (with X held: its distance, with B held: its zoom).

#include "testmode/TestModeState.h"

struct SGUIEvent;

// Kept for the whole run.
extern float gTestCameraMoveRate;   // distance per frame at full stick; the step of Z, ZM and VD
extern float gTestCameraRotateRate; // degrees per frame at full stick
extern float gTestCameraPitchRate;  // follows the rotate rate whenever its line changes it

// One step of the fly by an input (does nothing while the fly is off).
void TestCamera_Fly(const SGUIEvent& event);
// The tilt stays in 20 to 180 degrees, the distance in 0 to 7500.
int TestCamera_PitchUp(float amount);
int TestCamera_PitchDown(float amount);
int TestCamera_ZoomIn();
int TestCamera_ZoomOut();
// An angle in [0, 360).
float TestCamera_WrapAngle(float degrees);
// One step of a rate line: 0.01 below 0.1, else 0.1, between 0.01 and max.
float TestCamera_StepRate(float rate, int direction, float max);
// The eight camera values in the top right corner of the safe area.
void TestCamera_DrawReadout();

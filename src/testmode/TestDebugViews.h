#pragma once

// The debug views of the root list: bounding volumes, a face-grid cell, one playfield object
// shown alone, an object-order counter, a lamp test, the flipper collision read-out and a
// mipmap bias. The selections live in globals and keep their values between openings of the
// test mode (the flipper read-out switch is part of the test-mode state).

#include <cstdint>

class TestMenu;
struct CollisionDebug;

extern float gTestMipmapBias;
extern int32_t gDebugVolumesOn;
extern int32_t gDebugVolumeIndex; // -1 all volumes
extern int32_t gFaceGridOn;
extern int32_t gFaceGridCell;    // -1 the ball
extern int32_t gTestObjectIndex; // -1 all objects
extern int32_t gTestObjectOrder; // -1 all
extern int32_t gTestLightIndex;  // -1 all lamps
extern int32_t gTestAllLightsOn;

// The seven debug-view lines, in the root list's order.
void TestDebugViews_AddLines(TestMenu& menu);
// Every object of the current table visible when the index is -1, else only the selected one.
void TestDebugViews_ShowSelectedObject();
// The flipper collision read-out while its line is on: 1 and the values, else 0.
int TestDebugViews_FlipperReadout(CollisionDebug* out);

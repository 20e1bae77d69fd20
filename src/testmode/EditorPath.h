#pragma once

#include "engine/Vector.h"

#include <cstdint>

class CCardinalSpline;

// The one editable camera path of the test mode: up to 30 waypoints in world coordinates, the
// waypoint being edited, a loop flag, a show-path flag and the smooth curve through the
// waypoints (the camera-path editor's spline of the scene, which the camera controller plays).
// The path menu and the custom camera menu both edit it. Saved as "Path.bin" (368 bytes: the
// loop flag and the count as little-endian 32-bit values, then all 30 waypoints as three floats
// each) with a readable listing "Path.txt" beside it; both live in the working folder.

constexpr int32_t kEditorPathMaxWaypoints = 30;
constexpr uint32_t kEditorPathFileSize = 8 + kEditorPathMaxWaypoints * 12;
static_assert(kEditorPathFileSize == 368);
constexpr const char* kEditorPathBinFile = "Path.bin";
constexpr const char* kEditorPathTextFile = "Path.txt";

struct EditorPathState {
    CVector3 waypoints[kEditorPathMaxWaypoints]; // entries at and after the count are kept and saved
    int32_t count;                               // waypoints in use; editing holds it within 1..29
    int32_t current;                             // 0..count (one past the last is allowed), never above 29
    int32_t showPath;                            // 0 hides the drawn path
    int32_t loop; // 1 closes the curve from the last waypoint back to the first
};
extern EditorPathState EditorPath;

// The curve through the waypoints, always of tension 0.
CCardinalSpline& EditorPath_Spline();

// Opening the test mode starts the waypoints, count, current index and show-path flag afresh
// (all 0); the loop flag and the curve keep their values.
void EditorPath_ClearEditState();
// Tension 0, cleared, then the first count waypoints with the loop flag when the count is above 0.
void EditorPath_RebuildSpline();
// One waypoint under the view camera at height 0, current 0, curve rebuilt.
void EditorPath_Reset();
// Moves the current index on by one; at the end of the path the waypoint before it is copied
// into the new place and the path grows (never beyond index 28).
void EditorPath_Advance();
// The current waypoint becomes the view camera's position, then EditorPath_Advance.
void EditorPath_SetFromCamera();
// Removes the current waypoint (nothing with fewer than two); the curve is left to the caller.
void EditorPath_DeleteCurrent();
// Writes "Path.bin", then "Path.txt", each replacing its old file only when written whole.
// 1 when both were written; 0 at the first failure, the old file of that step kept.
int EditorPath_Save();
// Reads "Path.bin" into the loop flag, the count and the waypoints; the current index stays.
// 1 when read; 0 (with a log line, nothing changed) for a missing file, a file of another size or
// a stored count outside 0..30.
int EditorPath_Load();

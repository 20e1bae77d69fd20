/*
 * Holds one editable camera path in the global EditorPath, turns it into a curve and stores it on
 * disk. The editing functions work on the waypoint at the current index and share one spline,
 * which belongs to the scene's camera-path editor. Only EditorPath_Reset and a growing
 * EditorPath_Advance rebuild that curve themselves; after a deletion, a load or an overwritten
 * earlier waypoint it stays as it was until EditorPath_RebuildSpline runs. Saving and loading go
 * through a fixed little-endian layout, built byte by byte.
 */
#include "testmode/EditorPath.h"

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/Spline.h"
#include "engine/Str.h"
#include "scene/CCameraPath.h"
#include "scene/SceneCamera.h"

#include <cstdarg>
#include <cstring>
#include <string>

EditorPathState EditorPath = {};

namespace editor_path {

// Shifting the value out byte by byte keeps the file layout the same whatever the host's byte
// order: 368 (0x170) is stored as 70 01 00 00.
void PutWord(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
}

uint32_t GetWord(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The float travels as its bit pattern; memcpy gets at the bits without breaking the aliasing
// rules, and GetFloat turns them back unchanged.
void PutFloat(uint8_t* p, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    PutWord(p, bits);
}

float GetFloat(const uint8_t* p) {
    const uint32_t bits = GetWord(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

} // namespace editor_path

CCardinalSpline& EditorPath_Spline() {
    return CameraPath_Editor()->spline;
}

void EditorPath_ClearEditState() {
    std::memset(EditorPath.waypoints, 0, sizeof EditorPath.waypoints);
    EditorPath.count = 0;
    EditorPath.current = 0;
    EditorPath.showPath = 0;
}

void EditorPath_RebuildSpline() {
    CCardinalSpline& spline = EditorPath_Spline();
    spline.mTension = 0.0f;
    spline.Clear();
    // A count above the 30 places would make SetVertices read past the array, so it is cut here.
    // With a count of 0 the spline stays cleared.
    const int32_t n = EditorPath.count < kEditorPathMaxWaypoints ? EditorPath.count : kEditorPathMaxWaypoints;
    if (n > 0) spline.SetVertices(n, EditorPath.waypoints, EditorPath.loop ? 1u : 0u, 0.0f);
}

void EditorPath_Reset() {
    EditorPath.waypoints[0] = {gViewCamera.x, gViewCamera.y, 0.0f};
    EditorPath.count = 1;
    EditorPath.current = 0;
    EditorPath_RebuildSpline();
}

void EditorPath_Advance() {
    // 28, not 29: through editing the path holds at most 29 waypoints.
    if (EditorPath.current >= kEditorPathMaxWaypoints - 2) return;
    // Inside the path this only moves the index and leaves the curve alone. At the end it grows:
    // current 2 of count 3 becomes 3, waypoint 3 starts as a copy of waypoint 2, and the count
    // becomes 4.
    ++EditorPath.current;
    if (EditorPath.current < EditorPath.count) return;
    EditorPath.waypoints[EditorPath.current] = EditorPath.waypoints[EditorPath.current - 1];
    EditorPath.count = EditorPath.current + 1;
    EditorPath_RebuildSpline();
}

void EditorPath_SetFromCamera() {
    EditorPath.waypoints[EditorPath.current] = {gViewCamera.x, gViewCamera.y, gViewCamera.z};
    EditorPath_Advance();
}

void EditorPath_DeleteCurrent() {
    if (EditorPath.count < 2) return;
    // Closes the gap: with four waypoints and current 1, waypoints 2 and 3 move to 1 and 2 and the
    // count becomes 3. Deleting the last one instead steps the index back.
    for (int32_t i = EditorPath.current; i + 1 < EditorPath.count; ++i)
        EditorPath.waypoints[i] = EditorPath.waypoints[i + 1];
    --EditorPath.count;
    if (EditorPath.current >= EditorPath.count) --EditorPath.current;
}

int EditorPath_Save() {
    using namespace editor_path;
    uint8_t bytes[kEditorPathFileSize];
    PutWord(bytes, uint32_t(EditorPath.loop));
    PutWord(bytes + 4, uint32_t(EditorPath.count));
    // All 30 places are written whatever the count, which keeps the file size fixed. Waypoint 2
    // takes bytes 32 to 43.
    for (int32_t i = 0; i < kEditorPathMaxWaypoints; ++i) {
        const CVector3& w = EditorPath.waypoints[i];
        PutFloat(bytes + 8 + 12 * i, w.x);
        PutFloat(bytes + 12 + 12 * i, w.y);
        PutFloat(bytes + 16 + 12 * i, w.z);
    }
    if (!SysFile_WriteWhole(kEditorPathBinFile, bytes, sizeof bytes)) return 0;

    std::string text;
    StrAppendFormat(text, "Looping = %d\n", EditorPath.loop);
    StrAppendFormat(text, "Number of Waypoints = %d\n", EditorPath.count);
    for (int32_t i = 0; i < EditorPath.count && i < kEditorPathMaxWaypoints; ++i) {
        const CVector3& w = EditorPath.waypoints[i];
        StrAppendFormat(text, "%d\n", i);
        StrAppendFormat(text, "    %0.2f\n", w.x);
        StrAppendFormat(text, "    %0.2f\n", w.y);
        StrAppendFormat(text, "    %0.2f\n\n", w.z);
    }
    return SysFile_WriteWhole(kEditorPathTextFile, text.data(), uint32_t(text.size()));
}

int EditorPath_Load() {
    using namespace editor_path;
    uint32_t id = 0;
    if (!SysFile_Open(kEditorPathBinFile, 0, &id)) {
        DebugLog("Path.bin: cannot be opened, the path is unchanged\n");
        return 0;
    }
    // One byte more than the file holds, to tell a longer file.
    uint8_t bytes[kEditorPathFileSize + 1];
    uint32_t total = 0, got = 0;
    // Short reads are added up until the buffer is full or a read fails. A longer file stops at
    // 369 bytes and so fails the size check.
    while (total < sizeof bytes && SysFile_Read(id, bytes + total, uint32_t(sizeof bytes - total), &got))
        total += got;
    SysFile_Close(id);
    if (total != kEditorPathFileSize) {
        DebugLog("Path.bin: %d bytes instead of %d, the path is unchanged\n", int(total),
                 int(kEditorPathFileSize));
        return 0;
    }
    // The count is checked before EditorPath is touched, so a rejected file leaves the old path
    // whole.
    const int32_t count = int32_t(GetWord(bytes + 4));
    if (count < 0 || count > kEditorPathMaxWaypoints) {
        DebugLog("Path.bin: %d waypoints do not fit the %d places, the path is unchanged\n", count,
                 kEditorPathMaxWaypoints);
        return 0;
    }
    EditorPath.loop = int32_t(GetWord(bytes));
    EditorPath.count = count;
    for (int32_t i = 0; i < kEditorPathMaxWaypoints; ++i)
        EditorPath.waypoints[i] = {GetFloat(bytes + 8 + 12 * i), GetFloat(bytes + 12 + 12 * i),
                                   GetFloat(bytes + 16 + 12 * i)};
    return 1;
}

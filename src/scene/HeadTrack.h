#pragma once

#include "engine/Vector.h"

#include <cstdint>

// Head tracking: an outside face-tracking library reports the player's head, which becomes an
// eye position in front of the physical display; while the head-tracked view is active the
// renderer's view and projection are replaced by an off-axis view through the display, so the
// display behaves like a window. Coordinates of the eye, the presets and the display geometry are
// in the display's physical units; head positions from the library in the library's units.
// Main thread only.

struct DynLib;

// ---- Face-tracker library ----

// The library, opened from the program's folder (lib<name>.so).
constexpr const char* kFaceTrackerLibrary = "LumenorFaceTrackerKV2";
// Failed loads after which no further load is tried (four tries in all).
constexpr int32_t kFaceTrackerMaxAttempts = 4;

struct FaceTrackerLibrary {
    DynLib* handle;       // null until loaded
    int32_t loadAttempts; // failed loads, at most kFaceTrackerMaxAttempts
    int32_t (*init)();
    int32_t (*term)();
    int32_t (*step)();                                   // 0: no body tracked
    int32_t (*getHeadPos)(float pos[3], float argument); // non-zero: pos holds a head
    int32_t trackerStatus;                               // result of the last step call
};
extern FaceTrackerLibrary gFaceTracker;

// ---- Head-tracking state ----

struct HeadTrackPreset {
    float x, y, z; // eye position of the preset
    float rotYByZ; // view tilt in degrees that the preset contributes when presets are blended
};

constexpr int kHeadTrackPresetCount = 3;

struct HeadTrackState {
    int32_t enabled;     // the player's switch ("kinect_enabled.dat")
    int32_t suppressed;  // the current table camera has no head-tracked camera
    int32_t mode;        // 0 off, 1 head-tracked view
    int32_t fixedCamera; // use the current preset's eye instead of the tracked head
    int32_t presetIndex; // -1 before the first preset is chosen
    HeadTrackPreset presets[kHeadTrackPresetCount];
    CVector3 fallbackHead; // used when no valid head position is available
    CVector3 validMin, validMax;
    float smoothing; // 0.5 (on) or 0.0 (off)
    CVector3 smoothedHead;
    int32_t calibrationStep; // step of the 4-corner calibration, 0 when idle
};
extern HeadTrackState gHeadTrack;

// Loads the library and resolves its entry points; nothing once it is loaded or every try failed.
void LoadFaceTracker();
// The head position (smoothed when smoothingMode > 0; -2.0 or less: the last smoothed position
// without asking the library). Answers the library's validity result, or 1 when it was not asked.
int32_t HeadTrack_GetHeadPosition(CVector3* out, float smoothingMode);
// The per-frame step: loads the library and its files while it is missing, sets the mode and
// polls the smoothing key (F1).
void HeadTrack_Update(int32_t mode);
// Chooses the head-tracked camera of the table's camera view 0 to 2; -1 for a view without one.
// Any other index is refused and changes nothing.
void HeadTrack_SelectTableCamera(int32_t index);
// The presets' view tilt blended for an eye position.
float HeadTrack_BlendPresetValue(const CVector3* eye);
// The head-tracked view step of Camera_UpdateMatrices.
void HeadTrack_ApplyView();
// The head-tracked camera matrix of the last head-tracked view.
void HeadTrack_GetCameraMatrix(CMatrix4* out);

// ---- Display geometry, calibration and files ----

struct DisplayGeometry {
    float x, y, z;          // centre of the display rectangle's edge from S0 to S1
    float size;             // half the display width
    float aspectN, aspectD; // width : height
    float angle;            // tilt of the display rectangle, degrees
    float sclZBase, sclZGrad;
    float skewXbyZ, skewYbyZ;
    float rotYByZ;          // fixed view tilt, degrees
    float borderT, borderS; // borders the application masks over the picture
    float elevation;        // sensor elevation, degrees
    float tableAngle;       // angle of the table display, degrees
    CVector3 S[4];          // display rectangle
    CVector3 R[4];          // table rectangle
    CVector3 C[4];          // calibration targets
};
extern DisplayGeometry gDisplayGeometry;
// The geometry before any table record or file sets it (derived points not yet computed).
extern const DisplayGeometry kDefaultDisplayGeometry;

struct HeadTrackCalibration {
    CVector3 vertices[4]; // head positions that correspond to the targets C0 to C3
    CMatrix4 matrix;      // [head, 1] x matrix = eye (first three columns)
    int32_t valid;
    CVector3 captures[6]; // entries 2 to 5 hold the captured corners
    int32_t savedFixedCamera;
};
extern HeadTrackCalibration gHeadTrackCalibration;

// The built-in calibration vertices (preset 0 and 1).
extern const CVector3 kHeadTrackBuiltInCalibration[2][4];

// Logical names of the three files of the save layer.
constexpr const char* kHeadTrackElevationFile = "kinect_elevation.dat";
constexpr const char* kHeadTrackEnabledFile = "kinect_enabled.dat";
constexpr const char* kHeadTrackCalibrationFile = "kinect_calibration.dat";

void HeadTrack_SetScreenGeometry(float x, float y, float z, float size, float aspectN, float aspectD,
                                 float angle, float sclZBase, float sclZGrad, float skewXbyZ, float skewYbyZ,
                                 float rotYByZ);
void HeadTrack_ComputeCalibration();
// One press of the calibration's run button: the first starts, the next four capture the
// corners C0 to C3 and the last of them finishes.
void HeadTrack_CalibrateStep();
// Abandons a running calibration: step 0 and the fixed-camera flag as it was before.
void HeadTrack_CalibrateCancel();
void HeadTrack_SetDefaultCalibration(int32_t preset);
void HeadTrack_LoadElevation();
void HeadTrack_SaveElevation();
void HeadTrack_LoadEnabled();
void HeadTrack_SaveEnabled();
void HeadTrack_LoadCalibration();
void HeadTrack_SaveCalibration();
int32_t HeadTrack_CalibrationFileValid();
// Open the file in the user's editor (a program started with the file's path as its only
// argument); 1 when the editor was started, else 0. They do not wait for the editor.
int32_t HeadTrack_EditElevationFile();
int32_t HeadTrack_EditCalibrationFile();

// ---- Off-axis view ----

// The view and projection (written transposed, for the renderer) that look from the eye through
// the display, tilted by tilt degrees; ZS is the distance of the virtual viewpoints. Returns 1.
int HeadTrack_BuildOffAxisView(const CVector3* eye, CMatrix4* viewOut, CMatrix4* projectionOut, float tilt,
                               float ZS);
extern CMatrix4 gHeadTrackCameraMatrix;

// ---- Debug overlay ----

constexpr int kTrackerHistorySize = 60;
struct TrackerHistory {
    int32_t status[kTrackerHistorySize];
    int32_t writeIndex;
};
extern TrackerHistory gTrackerHistory;

// Draws what the player needs during the 4-corner calibration.
void HeadTrack_DrawDebugText();

// Puts every head-tracking value back as at program start and closes the library (tests).
void HeadTrack_ResetForTests();

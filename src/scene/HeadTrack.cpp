/*
 * Turns a tracked or preset head position into the view and projection matrices of the scene.
 * HeadTrack_Update loads the tracker library, sets up the presets and stores the mode, and
 * HeadTrack_ApplyView then steps the tracker, reads the head position, moves it through the
 * calibration matrix and builds the off-axis view. HeadTrack_SelectTableCamera decides between a
 * fixed preset eye and the live head. All of them share gHeadTrack, and as long as no library is
 * loaded each update goes back to the preset eye.
 */
#include "scene/HeadTrack.h"

#include "engine/Log.h"
#include "host/DynLib.h"
#include "platform/LumenorRenderer.h"
#include "scene/ScenePlatformHooks.h"

#include <cmath>
#include <cstring>

namespace {

constexpr HeadTrackState kInitialState = {
    0, 0, 0, 0, -1, {}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.5f, {0.0f, 0.0f, 0.0f},
    0,
};

// The preset eye used until the application supplies the table's presets, and the box of
// acceptable head positions.
constexpr CVector3 kStartPresetEye = {0.0363525786f, -1.49435592f, 0.104027838f};
// A tracked position outside this box is replaced by the fallback head. The limits apply after the
// axis change in HeadTrack_GetHeadPosition.
constexpr CVector3 kValidMin = {-1.06495726f, -2.59566593f, -0.997282028f};
constexpr CVector3 kValidMax = {1.13766253f, -0.393046021f, 1.20533776f};

// Virtual-key number of the smoothing key (F1).
constexpr int32_t kSmoothingKey = 0x70;

// Remembers the key state of the previous update, so that holding the key toggles smoothing once
// and not on every frame.
int32_t gSmoothingKeyWasDown = 0;
// The three files are read once while the library is missing, not again on every frame.
int32_t gFilesRead = 0;
int32_t gRendererHookInstalled = 0;

CVector3 PresetEye(int index) {
    const HeadTrackPreset& p = gHeadTrack.presets[index];
    return {p.x, p.y, p.z};
}

float Distance(const CVector3& a, const CVector3& b) {
    return (a - b).Length();
}

// What the renderer's eye-position query asks: non-zero while head tracking is on.
int RendererHeadTrack(float matrix[16]) {
    // With tracking off the caller's matrix is left untouched.
    if (gHeadTrack.mode == 0) return 0;
    CMatrix4 m;
    HeadTrack_GetCameraMatrix(&m);
    std::memcpy(matrix, m.m, sizeof m.m);
    return 1;
}

void ReadFilesAndCalibrate() {
    HeadTrack_LoadElevation();
    HeadTrack_LoadCalibration();
    HeadTrack_ComputeCalibration();
    HeadTrack_LoadEnabled();
}

} // namespace

FaceTrackerLibrary gFaceTracker = {};
HeadTrackState gHeadTrack = kInitialState;

void LoadFaceTracker() {
    // A failed open is counted and tried again on a later call until the limit is reached, while a
    // loaded library is never opened twice.
    if (gFaceTracker.handle || gFaceTracker.loadAttempts >= kFaceTrackerMaxAttempts) return;
    DynLib* lib = DynLib_Open(kFaceTrackerLibrary);
    if (!lib) {
        ++gFaceTracker.loadAttempts;
        return;
    }
    gFaceTracker.handle = lib;
    // A symbol may be absent from the library, so each of these pointers has to be tested before
    // it is called.
    gFaceTracker.init = reinterpret_cast<int32_t (*)()>(DynLib_Symbol(lib, "lmft_init"));
    gFaceTracker.term = reinterpret_cast<int32_t (*)()>(DynLib_Symbol(lib, "lmft_term"));
    gFaceTracker.step = reinterpret_cast<int32_t (*)()>(DynLib_Symbol(lib, "lmft_step"));
    gFaceTracker.getHeadPos =
        reinterpret_cast<int32_t (*)(float*, float)>(DynLib_Symbol(lib, "lmft_get_head_pos"));
    if (gFaceTracker.init) gFaceTracker.init();
}

// The smoothing argument selects the source: -2 or less returns the last smoothed head without
// asking the tracker, above 0 blends the new position into it, and values between return the new
// position as it is. With neither a fixed camera nor a tracker function, the caller's value in out
// serves as the new position, so it must be initialised.
int32_t HeadTrack_GetHeadPosition(CVector3* out, float smoothingMode) {
    HeadTrackState& s = gHeadTrack;
    int32_t result = 1;
    if (s.fixedCamera && smoothingMode > -2.0f) {
        *out = s.fallbackHead;
    } else if (smoothingMode <= -2.0f) {
        *out = s.smoothedHead;
        return 1;
    } else if (gFaceTracker.getHeadPos) {
        float pos[3] = {0.0f, 0.0f, 0.0f};
        // The axes are rearranged on the way out: tracker x, y, z of 1, 2, 3 becomes 1, -3, 2.
        result = gFaceTracker.getHeadPos(pos, -1.0f);
        *out = {pos[0], -pos[2], pos[1]};
        const bool outside = out->x < s.validMin.x || out->y < s.validMin.y || out->z < s.validMin.z ||
                             out->x > s.validMax.x || out->y > s.validMax.y || out->z > s.validMax.z;
        // Only the position is replaced here. The return value stays the tracker's own, so a head
        // outside the box can still report non-zero.
        if (result == 0 || outside) *out = s.fallbackHead;
    }
    if (smoothingMode > 0.0f) {
        // Each call moves 15 percent of the way to the new position: from 1.0 towards 2.0 it gives
        // 1.15. The size of smoothingMode plays no part, only its sign.
        s.smoothedHead.x = out->x * 0.14999998f + s.smoothedHead.x * 0.85f;
        s.smoothedHead.y = out->y * 0.14999998f + s.smoothedHead.y * 0.85f;
        s.smoothedHead.z = out->z * 0.14999998f + s.smoothedHead.z * 0.85f;
        *out = s.smoothedHead;
    }
    return result;
}

void HeadTrack_Update(int32_t mode) {
    HeadTrackState& s = gHeadTrack;
    if (!gRendererHookInstalled) {
        Renderer_SetHeadTrackFn(RendererHeadTrack);
        gRendererHookInstalled = 1;
    }
    // This block still runs to its end on the call that loads the library, so tracking starts from
    // the fixed preset eye. Later calls skip it and keep whatever camera was selected.
    if (!gFaceTracker.handle) {
        LoadFaceTracker();
        if (!gFilesRead) {
            ReadFilesAndCalibrate();
            gFilesRead = 1;
        }
        // A negative index means that no preset has been chosen yet, so every preset gets the same
        // start eye.
        if (s.presetIndex < 0) {
            for (HeadTrackPreset& p : s.presets)
                p.x = kStartPresetEye.x, p.y = kStartPresetEye.y, p.z = kStartPresetEye.z;
            s.presetIndex = 0;
        }
        s.fixedCamera = 1;
        s.fallbackHead = PresetEye(s.presetIndex);
        s.validMin = kValidMin;
        s.validMax = kValidMax;
    }
    s.mode = mode;
    const int32_t down = ScenePlatform().keyState(kSmoothingKey) != 0 ? 1 : 0;
    // Acts on the press alone and switches between 0.5 and 0, the value HeadTrack_ApplyView passes
    // on as the smoothing mode.
    if (down && !gSmoothingKeyWasDown) s.smoothing = s.smoothing == 0.0f ? 0.5f : 0.0f;
    gSmoothingKeyWasDown = down;
}

void HeadTrack_SelectTableCamera(int32_t index) {
    HeadTrackState& s = gHeadTrack;
    // The enabled setting wins over any index and uses the live head. Otherwise -1 also uses the
    // live head but marks tracking as suppressed, and a valid index fixes the camera at that
    // preset.
    if (s.enabled) {
        s.fixedCamera = 0;
        s.suppressed = 0;
        return;
    }
    // Before the first update has set up the presets there is nothing to select.
    if (s.presetIndex < 0) return;
    if (index == -1) {
        s.fixedCamera = 0;
        s.suppressed = 1;
        return;
    }
    if (index < 0 || index >= kHeadTrackPresetCount) {
        DebugTrace("HeadTrack: no head-tracked camera %d\n", static_cast<int>(index));
        return;
    }
    s.presetIndex = index;
    s.fixedCamera = 1;
    s.fallbackHead = PresetEye(index);
    s.suppressed = 0;
}

float HeadTrack_BlendPresetValue(const CVector3* eye) {
    float d[kHeadTrackPresetCount];
    for (int i = 0; i < kHeadTrackPresetCount; ++i) d[i] = Distance(*eye, PresetEye(i));
    int nearest = 0, farthest = 0;
    for (int i = 1; i < kHeadTrackPresetCount; ++i) {
        if (d[i] < d[nearest]) nearest = i;
        if (d[i] > d[farthest]) farthest = i;
    }
    int middle = 0;
    if (nearest != farthest) {
        // The indexes 0, 1 and 2 add up to 3, so subtracting two of them leaves the third: nearest
        // 2 and farthest 0 give 1. This holds for exactly three presets.
        middle = 3 - nearest - farthest;
    } else {
        // Nearest and farthest coincide when all distances are equal, and any other preset can
        // then act as the middle one.
        middle = nearest == 0 ? 1 : 0;
    }
    const HeadTrackPreset* p = gHeadTrack.presets;
    // Blends only when the eye is closer to the middle preset than the nearest preset is.
    // Distances of 1 and 3 give t = 0.25, so the nearest counts for three quarters. Presets at the
    // same place fail the test, which keeps the divisor above zero.
    if (d[middle] < Distance(PresetEye(nearest), PresetEye(middle))) {
        const float t = d[nearest] / (d[middle] + d[nearest]);
        return (1.0f - t) * p[nearest].rotYByZ + t * p[middle].rotYByZ;
    }
    return p[nearest].rotYByZ;
}

void HeadTrack_ApplyView() {
    // The tracker has to step before its position is read, or the view would use the previous
    // frame's head.
    if (gFaceTracker.step) gFaceTracker.trackerStatus = gFaceTracker.step();
    CVector3 head = {0.0f, 0.0f, 0.0f};
    HeadTrack_GetHeadPosition(&head, gHeadTrack.smoothing);

    const CMatrix4& c = gHeadTrackCalibration.matrix;
    CVector3 eye;
    // The head is multiplied as a row vector, with the translation in elements 12 to 14.
    eye.x = head.x * c.m[0] + head.y * c.m[4] + head.z * c.m[8] + c.m[12];
    eye.y = head.x * c.m[1] + head.y * c.m[5] + head.z * c.m[9] + c.m[13];
    eye.z = head.x * c.m[2] + head.y * c.m[6] + head.z * c.m[10] + c.m[14];

    // A fixed camera takes the tilt of the display geometry, while a live head gets one blended
    // from the presets near the eye.
    const float tilt = gHeadTrack.fixedCamera ? gDisplayGeometry.rotYByZ : HeadTrack_BlendPresetValue(&eye);
    CMatrix4 view, projection;
    HeadTrack_BuildOffAxisView(&eye, &view, &projection, tilt, 15000.0f);
    ScenePlatform().setViewMatrix(view.m);
    ScenePlatform().setProjectionMatrix(projection.m);
}

void HeadTrack_GetCameraMatrix(CMatrix4* out) {
    *out = gHeadTrackCameraMatrix;
}

void HeadTrack_ResetForTests() {
    // The library is closed before its handle is cleared. gRendererHookInstalled keeps its value,
    // because nothing here takes the function back from the renderer.
    if (gFaceTracker.handle) DynLib_Close(gFaceTracker.handle);
    gFaceTracker = {};
    gHeadTrack = kInitialState;
    gSmoothingKeyWasDown = 0;
    gFilesRead = 0;
    gDisplayGeometry = kDefaultDisplayGeometry;
    gHeadTrackCalibration = {};
    for (int i = 0; i < 4; ++i) gHeadTrackCalibration.vertices[i] = kHeadTrackBuiltInCalibration[0][i];
    gHeadTrackCameraMatrix = {};
    gTrackerHistory = {};
}

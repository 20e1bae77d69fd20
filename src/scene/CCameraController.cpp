/*
 * Drives the global view camera frame by frame. A start method sets the mode, the end camera and a
 * starting progress; Update then advances the progress, works out mCurrent for the active mode and
 * copies it to gViewCamera. At progress 1 the camera lands on mTarget and either repeats or turns
 * idle. While idle the flow is reversed: mCurrent is taken from gViewCamera, so a later transition
 * starts from the view on screen.
 */
#include "scene/CCameraController.h"

#include "engine/Spline.h"
#include "scene/CActor.h"
#include "scene/CCameraPath.h"
#include "scene/RenderServices.h"
#include "scene/SceneCamera.h"

#include <cmath>

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kDegreesPerRadian = 57.29578f;
// Progress per frame at time scale 1. A transition takes 34 updates, because 33 steps only reach
// 0.99.
constexpr float kTransitionSpeed = 0.03f;
constexpr float kPreviewSpeed = 0.005f;

// One added turn is enough: the callers pass 90.001 minus an atan2 result, which is never below
// about -90.
float Positive(float degrees) {
    return degrees < 0.0f ? degrees + 360.0f : degrees;
}

// Heading of a direction in the x-y plane and its pitch in the y-z plane, in degrees.
float Heading(const CVector3& v) {
    // The +y direction gives 0.001 and +x gives 90.001. The extra 0.001 keeps a heading along +y
    // just above 0, where rounding could otherwise flip it to nearly 360.
    return Positive(90.001f - std::atan2(v.y, v.x) * kDegreesPerRadian);
}
float Pitch(const CVector3& v) {
    return Positive(90.001f - std::atan2(v.z, v.y) * kDegreesPerRadian);
}

// The angles (angleX, angleZ) that face target from eye.
void FaceTowards(const CVector3& eye, const CVector3& target, float* angleX, float* angleZ) {
    CVector3 d = target - eye;
    const float length = d.Length();
    // An eye standing on its target leaves d at zero, and normalising that would divide by zero.
    if (d.LengthSquared() != 0.0f) d.Normalize();
    *angleZ = Heading(d);
    // c is the cosine of the angle from straight down. A target directly below gives 1 and angleX
    // 180, a level one gives 0 and 90, one directly above gives -1 and 0.
    float c = length != 0.0f ? (eye.z - target.z) / length : 0.0f;
    // Rounding can push the quotient slightly past 1, and acos would then return NaN.
    c = c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c);
    *angleX = 180.0f - std::acos(c) * kDegreesPerRadian;
}

// Brings an angle into -180 to 180, so 350 becomes -10. NaN and infinity pass through unchanged.
float WrapStart(float a) {
    if (!std::isfinite(a)) return a;
    if (a > 180.0f || a < -180.0f) a = std::fmod(a, 360.0f);
    if (a > 180.0f) a -= 360.0f;
    if (a < -180.0f) a += 360.0f;
    return a;
}

// Moves target by whole turns to within 180 degrees of start.
float NearStart(float target, float start) {
    // With start 170 and target -170 the difference is -340, which rounds to -1 turn. The target
    // becomes 190, and a linear blend then covers 20 degrees instead of 340.
    const float d = target - start;
    if (!std::isfinite(d) || std::fabs(d) <= 180.0f) return target;
    target -= 360.0f * std::round(d / 360.0f);
    // These two tests only catch what rounding leaves just outside the half turn.
    if (target - start > 180.0f) target -= 360.0f;
    if (target - start < -180.0f) target += 360.0f;
    return target;
}

// The path's zoom goes into the distance field, while the zoom field keeps the value of the global
// view camera. The direction holds angles in degrees, not a unit vector.
SCameraParams FromPathPoint(const CVector3& position, const CVector3& direction, float zoom) {
    return {position.x,  position.y,  position.z, direction.x,
            direction.y, direction.z, zoom,       gViewCamera.zoom};
}

} // namespace

// Only mPath belongs to the controller. The actors and the editor spline are borrowed pointers
// that must outlive their use here.
CCameraController::CCameraController()
    : mCurrent{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}, mStart{}, mTarget{}, mMode(kModeIdle),
      mSpeed(0.0f), mProgress(0.0f), mSavedMode(0), mSavedProgress(0.0f), mSavedRepeat(0), mRandomCut(1),
      mLookAtActor(nullptr), mAttachActor(nullptr), mEditorSpline(nullptr), mPath(new CCameraPath()),
      mRepeat(0) {}

CCameraController::~CCameraController() {
    delete mPath;
}

// The mode is left alone, so a movement in progress overwrites this camera at the next Update.
void CCameraController::SetCamera(const SCameraParams& camera) {
    mCurrent = camera;
    gViewCamera = mCurrent;
}

// The start angles must be wrapped first, because each target angle is placed relative to its
// wrapped start.
void CCameraController::NormaliseAngles() {
    mStart.angleX = WrapStart(mStart.angleX);
    mStart.angleY = WrapStart(mStart.angleY);
    mStart.angleZ = WrapStart(mStart.angleZ);
    mTarget.angleX = NearStart(mTarget.angleX, mStart.angleX);
    mTarget.angleY = NearStart(mTarget.angleY, mStart.angleY);
    mTarget.angleZ = NearStart(mTarget.angleZ, mStart.angleZ);
}

// May interrupt any running movement, since the start is wherever mCurrent stands now.
void CCameraController::StartTransition(const SCameraParams& target, int32_t) {
    mStart = mCurrent;
    mTarget = target;
    mMode = kModeTransition;
    mSpeed = kTransitionSpeed;
    mProgress = 0.0f;
    mRepeat = 0;
    NormaliseAngles();
}

// Must follow mPath->Reset(): GetStartPoint may begin a cut, and a later Reset would cancel it.
int CCameraController::TakePathEnds() {
    CVector3 position = {0.0f, 0.0f, 0.0f}, direction = {0.0f, 0.0f, 0.0f};
    float zoom = 0.0f;
    mPath->GetStartPoint(&position, &direction, &zoom);
    mCurrent = FromPathPoint(position, direction, zoom);
    gViewCamera = mCurrent;
    // When the path has no usable end point, the variables still hold the start values and the
    // target equals the start.
    const int result = mPath->GetEndPoint(&position, &direction, &zoom);
    mTarget = FromPathPoint(position, direction, zoom);
    return result;
}

int CCameraController::PlayPath(RSID rsid, int32_t) {
    if (!mPath) return 0;
    mPath->LoadFromResource(rsid);
    // A resource that did not load leaves the previous waypoints; with none there is nothing to
    // play.
    if (mPath->GetWaypointCount() <= 0) return 0;
    mRepeat = 1;
    mMode = kModePath;
    mProgress = 0.0f;
    mPath->Reset();
    return TakePathEnds();
}

// Works on a copy, so rebuilding the test path does not disturb the flight. If the copy fails for
// lack of memory, the waypoint count is 0 and nothing starts.
int CCameraController::PlayTestPath(int32_t, int32_t) {
    if (!mPath) return 0;
    mPath->CopyFrom(*CameraPath_TestPath());
    if (mPath->GetWaypointCount() <= 0) return 0;
    mRepeat = 0;
    mMode = kModePath;
    mProgress = 0.0f;
    mPath->Reset();
    TakePathEnds();
    return 1;
}

void CCameraController::PlayEditorSpline(int32_t, int32_t, CActor* lookAtActor) {
    CSpline* spline = &CameraPath_Editor()->spline;
    if (spline->mVertexCount <= 3) return;
    const float L = spline->mTotalLength;
    mEditorSpline = spline;
    mSpeed = kPreviewSpeed;
    mStart = mCurrent;
    // The flight starts at the same 0.5 percent of the length where the first camera is sampled
    // below. For a length of 1000, B lies at 5 and A, the end camera, at 995.
    mProgress = kPreviewSpeed;
    mMode = kModeEditorSpline;
    mRepeat = 0;

    CVector3 A = {0.0f, 0.0f, 0.0f}, dA = {0.0f, 0.0f, 0.0f}, B = {0.0f, 0.0f, 0.0f}, dB = {0.0f, 0.0f, 0.0f};
    spline->GetPointAndDirectionAtDistance(&A, &dA, L - 0.005f * L);
    spline->GetPointAndDirectionAtDistance(&B, &dB, 0.005f * L);
    CVector3 u, w;
    if (lookAtActor) {
        // The actor stays set after the flight, so the idle camera goes on facing it.
        mLookAtActor = lookAtActor;
        const CVector3 P = lookAtActor->GetPosition();
        u = P - A;
        w = P - B;
        if (u.LengthSquared() != 0.0f) u.Normalize();
        if (w.LengthSquared() != 0.0f) w.Normalize();
    } else {
        mLookAtActor = nullptr;
        u = dA;
        w = dB;
    }
    mTarget = {A.x, A.y, A.z, Pitch(u), 0.0f, Heading(u), 0.0f, 1.0f};
    mCurrent = {B.x, B.y, B.z, Pitch(w), 0.0f, Heading(w), 0.0f, 1.0f};
    gViewCamera = mCurrent;
    NormaliseAngles();
}

// Sets position and angles only; distance and zoom keep the values given by PlayEditorSpline.
void CCameraController::EditorSplineStep() {
    if (!mEditorSpline) return;
    CVector3 P = {0.0f, 0.0f, 0.0f}, D = {0.0f, 0.0f, 0.0f};
    mEditorSpline->GetPointAndDirectionAtDistance(&P, &D, mEditorSpline->mTotalLength * mProgress);
    float angleX, angleZ;
    if (mLookAtActor) {
        FaceTowards(P, mLookAtActor->GetPosition(), &angleX, &angleZ);
    } else {
        angleZ = Heading(D);
        angleX = Pitch(D);
        if (mProgress >= 0.48f) angleX = 360.0f - Pitch(D);
    }
    mCurrent.x = P.x, mCurrent.y = P.y, mCurrent.z = P.z;
    mCurrent.angleX = angleX, mCurrent.angleY = 0.0f, mCurrent.angleZ = angleZ;
    NormaliseAngles();
}

// Saves only mode, progress and repeat flag. The start, target and speed stay in place, so no
// other movement may be started before Resume. A second Suspend in between would save the idle
// state over the real one.
void CCameraController::Suspend() {
    mSavedMode = mMode;
    mSavedProgress = mProgress;
    mSavedRepeat = mRepeat;
    mMode = kModeIdle;
    mProgress = 0.0f;
    mRepeat = 0;
}

void CCameraController::Resume() {
    mMode = mSavedMode;
    mProgress = mSavedProgress;
    mRepeat = mSavedRepeat;
    mSavedMode = 0;
    mSavedProgress = 0.0f;
    mSavedRepeat = 0;
}

int CCameraController::Update() {
    if (mMode == kModeIdle) {
        if (!mLookAtActor) {
            if (mAttachActor) {
                const CVector3 a = mAttachActor->GetPosition();
                gViewCamera.x = a.x, gViewCamera.y = a.y, gViewCamera.z = a.z;
            }
            mCurrent = gViewCamera;
        } else {
            float angleX, angleZ;
            FaceTowards({mCurrent.x, mCurrent.y, mCurrent.z}, mLookAtActor->GetPosition(), &angleX, &angleZ);
            mCurrent.angleX = gViewCamera.angleX = angleX;
            mCurrent.angleY = gViewCamera.angleY = 0.0f;
            mCurrent.angleZ = gViewCamera.angleZ = angleZ;
            mCurrent.x = gViewCamera.x, mCurrent.y = gViewCamera.y, mCurrent.z = gViewCamera.z;
            mCurrent.distance = gViewCamera.distance;
            mCurrent.zoom = gViewCamera.zoom;
        }
        return 1;
    }

    if (mMode == kModePath) {
        // The path moves by its own speeds and reports its end by setting the progress to 1.
        mPath->Update(&mProgress);
    } else {
        mProgress += mSpeed * Scene_FrameTimeScale();
    }

    if (mProgress < 1.0f) {
        if (mMode == kModeEditorSpline) {
            EditorSplineStep();
        } else if (mMode == kModePath) {
            CVector3 position, direction;
            mPath->GetPosition(&position, &direction);
            mCurrent.x = position.x, mCurrent.y = position.y, mCurrent.z = position.z;
            mCurrent.angleX = direction.x, mCurrent.angleY = direction.y, mCurrent.angleZ = direction.z;
            mCurrent.distance = mPath->mZoom;
            NormaliseAngles();
        } else if (mMode == kModeTransition) {
            // Eases out: at half progress e is already 0.707, and the rest is covered ever more
            // slowly.
            const float e = std::sin(mProgress * kPi * 0.5f);
            // Walks SCameraParams as an array of floats from x to zoom, so the struct must stay
            // eight adjacent floats in matching order.
            const float* s = &mStart.x;
            const float* t = &mTarget.x;
            float* c = &mCurrent.x;
            for (int k = 0; k < 8; ++k) c[k] = s[k] + (t[k] - s[k]) * e;
        }
    } else {
        // Landing on the target itself removes any overshoot of the last step.
        mCurrent = mTarget;
        if (mRepeat) {
            mProgress = 0.0f;
            mPath->Reset();
        } else {
            mStart = mCurrent;
            mMode = kModeIdle;
        }
    }

    // While moving, the actor's position is an offset added to the camera; while idle it replaces
    // the camera position. The movement branches set the position anew each frame, so the offset
    // does not pile up.
    if (mAttachActor) {
        const CVector3 a = mAttachActor->GetPosition();
        mCurrent.x += a.x, mCurrent.y += a.y, mCurrent.z += a.z;
    }
    gViewCamera = mCurrent;
    return 1;
}

// DrawCut also advances the cut's timing, and the path's Update waits for it. Without this call a
// path would stand still at its first cut.
int CCameraController::UpdateCutTransition() {
    if (mMode == kModePath && mPath) mPath->DrawCut();
    return 1;
}

// Paths read the random-cut flag from the first controller, whichever one plays them.
CCameraController* GetCameraControllers() {
    static CCameraController sControllers[kCameraControllerCount];
    return sControllers;
}

// Compares exactly, without a tolerance; a NaN field counts as different even from itself.
bool SCameraParams_NotEqual(const SCameraParams& a, const SCameraParams& b) {
    return a.x != b.x || a.y != b.y || a.z != b.z || a.angleX != b.angleX || a.angleY != b.angleY ||
           a.angleZ != b.angleZ || a.distance != b.distance || a.zoom != b.zoom;
}

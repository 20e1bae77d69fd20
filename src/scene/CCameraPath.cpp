/*
 * Carries a camera point along a cardinal spline, blending speed, facing angles and zoom between
 * consecutive waypoints. Update moves the distance and computes the view; at a waypoint marked as
 * a cut it hands over to CutStep, which takes turns with DrawCut in the render pass through the
 * shared cut state. Paths come from binary records, from another path, from the editor or from a
 * text file, and each needs Reset before it is played. The test path can be written out in both
 * the binary and the text form.
 */
#include "scene/CCameraPath.h"

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/MemManager.h"
#include "engine/Random.h"
#include "engine/Str.h"
#include "scene/CActor.h"
#include "scene/CActorManager.h"
#include "scene/CCameraController.h"
#include "scene/RenderServices.h"
#include "scene/ScenePlatformHooks.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr float kPathPi = 3.1415927f;
constexpr float kPathDegreesPerRadian = 57.29578f;

// Indexed by the curve numbers that ApplyTransitionCurve switches on, so the order must not
// change. In the text file the names appear only as trailing comments, and the reader skips them.
const char* const kCurveNames[kTransitionCurveCount] = {"None", "CUT",  "LINEAR",   "SIN", "COS",
                                                        "TAN",  "SQRT", "SIN_WAVE", "TEST"};
// Indexed by a waypoint's cut number. Number 0 draws nothing, and DrawCut passes 1 to 12 on to the
// platform.
const char* const kCutNames[kCutTransitionCount] = {
    "None",      "Fade White",  "Fade Black", "Wipe Right",      "Wipe Left",         "Wipe Up",
    "Wipe Down", "Grow Center", "Doors",      "Verticle Blinds", "Horizontal Blinds", "Shuffle Blinds",
    "Matrix"};

// The cut step's frame counter, shared by every path.
int32_t gCutCounter = 0;

// e is not clamped, so a curve that leaves 0 to 1 would carry the result past a or b.
float Lerp(float a, float b, float e) {
    return a + (b - a) * e;
}

// Into [0, 1]; a fraction that cannot be formed (0 / 0) counts as 0.
float ClampPathFraction(float t) {
    // NaN fails the test t > 0 and so ends at 0; a test for t < 0 would let it through.
    return t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
}

// The cast turns negative numbers into very large ones, so one comparison rejects both ends of the
// range.
bool ValidTransitions(int32_t speed, int32_t direction, int32_t zoom, int32_t cut) {
    return static_cast<uint32_t>(speed) < kTransitionCurveCount &&
           static_cast<uint32_t>(direction) < kTransitionCurveCount &&
           static_cast<uint32_t>(zoom) < kTransitionCurveCount &&
           static_cast<uint32_t>(cut) < kCutTransitionCount;
}

// Turns from a to b the short way, by the eased fraction e.
float BlendAngle(float a, float b, float e) {
    // From 350 to 10 the delta is -340, corrected to 20, so half way gives 360. The result may
    // leave 0 to 360, which is the same angle. One correction suffices while a and b lie within
    // one turn of each other.
    float delta = b - a;
    if (std::fabs(delta) > 180.0f) delta += delta >= 0.0f ? -360.0f : 360.0f;
    return a + delta * e;
}

// Angles facing a target point from an eye: angleX, 0, angleZ.
CVector3 FacingAngles(const CVector3& eye, const CVector3& target) {
    CVector3 d = target - eye;
    const float length = d.Length();
    if (d.LengthSquared() != 0.0f) d.Normalize();
    // A target along +y gives 0.001 and one along +x gives 90.001. The lowest possible value is
    // about -90, so one added turn makes it positive.
    float angleZ = 90.001f - std::atan2(d.y, d.x) * kPathDegreesPerRadian;
    if (angleZ < 0.0f) angleZ += 360.0f;
    // The eye on the target gives a level view; rounding may push the cosine past 1.
    float c = length != 0.0f ? (eye.z - target.z) / length : 0.0f;
    c = c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c);
    // Straight down gives 180, level 90 and straight up 0.
    const float angleX = 180.0f - std::acos(c) * kPathDegreesPerRadian;
    return {angleX, 0.0f, angleZ};
}

// An empty name, "." and "0" all stand for no actor. ActorName writes ".", so a waypoint without
// an actor survives saving and loading.
CActor* FindActor(const char* name) {
    if (name[0] == 0 || std::strcmp(name, ".") == 0 || std::strcmp(name, "0") == 0) return nullptr;
    return CActorManager::GetInstance()->FindActorByString(CActorManager::String(name));
}

// The actor's registered name, "." for none.
void ActorName(const CActor* actor, char* buffer, int size) {
    CActorManager::String name;
    if (actor) CActorManager::GetInstance()->GetActorName(&name, actor);
    if (name.empty()) {
        StrPrintf(buffer, size, ".");
    } else {
        StrPrintf(buffer, size, "%s", name.c_str());
    }
}

// Builds the value byte by byte, lowest first, so the file format does not depend on the machine's
// byte order or on alignment. Widening before the shift keeps the top byte out of a signed int's
// sign bit.
uint32_t GetU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
int32_t GetI32(const uint8_t* p) {
    return static_cast<int32_t>(GetU32(p));
}
float GetF32(const uint8_t* p) {
    // Copying the bits with memcpy avoids reading an integer through a float pointer, which the
    // language leaves undefined.
    const uint32_t u = GetU32(p);
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}
void PutU32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
}
void PutF32(uint8_t* p, float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    PutU32(p, u);
}

// A zero-filled block of the OBJECT heap, freed when the holder goes.
class ObjectBlock {
public:
    // A size of 0 or a failed allocation leaves the pointer null, so users test As() before
    // writing. The destructor frees the block on every early return.
    explicit ObjectBlock(size_t size) : mPtr(size ? ObjectHeap_New(size) : nullptr) {}
    ~ObjectBlock() {
        if (mPtr) ObjectHeap_Delete(mPtr);
    }
    // A copy would free the same block twice.
    ObjectBlock(const ObjectBlock&) = delete;
    ObjectBlock& operator=(const ObjectBlock&) = delete;
    template <class T> T* As() const { return static_cast<T*>(mPtr); }

private:
    void* mPtr;
};

// A number at the cursor: false when no digit stands there.
bool ReadNumber(const char** cursor, float* out) {
    // Looks ahead on a copy, so a failed check leaves the caller's cursor in place for the error
    // report.
    const char* p = *cursor;
    while (*p == ' ' || *p == '\t') ++p;
    const char* q = p;
    if (*q == '+' || *q == '-') ++q;
    // Accepts "3", "-3" and "+.5" but refuses "-", "." and words, so a missing number is reported
    // instead of being left to ParseReadFloat.
    if (!((*q >= '0' && *q <= '9') || (*q == '.' && q[1] >= '0' && q[1] <= '9'))) return false;
    return ParseReadFloat(cursor, out);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Curves and names
// ---------------------------------------------------------------------------------------------

float ApplyTransitionCurve(int32_t curve, float t) {
    // Maps the fraction t of a stretch to an eased fraction. Update passes t clamped to 0 to 1,
    // which also keeps the square root defined.
    switch (curve) {
    // Starts fast and slows down: t 0.5 gives 0.707.
    case 3:
        return std::sin(t * kPathPi * 0.5f);
    // Slow at both ends: t 0.25 gives 0.146, and 0.5 gives 0.5.
    case 4:
        return (std::cos((1.0f - t) * kPathPi) + 1.0f) * 0.5f;
    // The tangent of an eighth turn, reaching 1 at the end. It starts slowly: t 0.5 gives 0.414.
    case 5:
        return std::sin(t * kPathPi * 0.25f) / std::cos(t * kPathPi * 0.25f);
    // Very fast at first: t 0.25 already gives 0.5.
    case 6:
        return std::sqrt(t);
    // Runs ahead and then falls back: t 0.25 gives 0.5, t 0.75 gives 0, and t 1 gives 1.
    case 7:
        return t + t * std::sin(t * 2.0f * kPathPi);
    // A cubic that is flat in the middle. u runs from -1 to 1.4422, whose cube is almost 3, so the
    // result runs from 0 to almost 1.
    case 8: {
        const float u = t * 2.4422f - 1.0f;
        return (u * u * u + 1.0f) * 0.25f;
    }
    // None, CUT and LINEAR land here, as does a number without a curve, so such a value moves
    // linearly.
    default:
        return t;
    }
}

const char* TransitionCurveName(int32_t curve) {
    return static_cast<uint32_t>(curve) < kTransitionCurveCount ? kCurveNames[curve] : "Unknown";
}

const char* CutTransitionName(int32_t cut) {
    return static_cast<uint32_t>(cut) < kCutTransitionCount ? kCutNames[cut] : "Unknown";
}

// ---------------------------------------------------------------------------------------------
// CCameraWayPoint
// ---------------------------------------------------------------------------------------------

CCameraWayPoint::CCameraWayPoint()
    : mStartSpeed(5.0f), mEndSpeed(5.0f), mCurrentSpeed(5.0f), mZoom(0.0f), mSpeedTransition(2),
      mDirectionTransition(2), mCutTransition(0), mZoomTransition(2), mTextureRsid(0),
      mLookAtActor(nullptr), mDirection{0.0f, 0.0f, 0.0f} {}

// Copies field by field, so a new field must be added here too or CopyFrom and
// CameraPath_RebuildTestPath will lose it. The actor pointer is shared, not the actor.
CCameraWayPoint& CCameraWayPoint::operator=(const CCameraWayPoint& o) {
    mStartSpeed = o.mStartSpeed;
    mEndSpeed = o.mEndSpeed;
    mCurrentSpeed = o.mCurrentSpeed;
    mZoom = o.mZoom;
    mSpeedTransition = o.mSpeedTransition;
    mDirectionTransition = o.mDirectionTransition;
    mCutTransition = o.mCutTransition;
    mZoomTransition = o.mZoomTransition;
    mTextureRsid = o.mTextureRsid;
    mLookAtActor = o.mLookAtActor;
    mDirection = o.mDirection;
    return *this;
}

// Differs from the constructor, which sets speeds of 5 and linear curves. After Clear the speeds
// are 0, and a waypoint left that way does not advance the camera.
void CCameraWayPoint::Clear() {
    mStartSpeed = mEndSpeed = mCurrentSpeed = mZoom = 0.0f;
    mSpeedTransition = mDirectionTransition = mCutTransition = mZoomTransition = 0;
    mTextureRsid = 0;
    mLookAtActor = nullptr;
    mDirection = {0.0f, 0.0f, 0.0f};
}

int CCameraWayPoint::SetDirection(float x, float y, float z, float zoom, int32_t speedTransition,
                                  int32_t directionTransition, int32_t zoomTransition, int32_t cutTransition,
                                  float startSpeed, float endSpeed) {
    // A rejected call leaves the waypoint as it was.
    if (!ValidTransitions(speedTransition, directionTransition, zoomTransition, cutTransition)) return 0;
    // One cut makes all three channels a cut. Update tests only the direction transition, so a cut
    // set on speed or zoom alone would otherwise go unnoticed.
    if (speedTransition == kTransitionCut || directionTransition == kTransitionCut ||
        zoomTransition == kTransitionCut)
        speedTransition = directionTransition = zoomTransition = kTransitionCut;
    mDirection = {x, y, z};
    mZoom = zoom;
    mSpeedTransition = speedTransition;
    mDirectionTransition = directionTransition;
    mZoomTransition = zoomTransition;
    mCutTransition = cutTransition;
    mStartSpeed = startSpeed;
    mEndSpeed = endSpeed;
    // GetDirection prefers an actor over the stored angles, so the actor must go for this
    // direction to count.
    mLookAtActor = nullptr;
    mCurrentSpeed = startSpeed;
    return 1;
}

// Needs an actor; null is refused without changes. The facing angles are not computed here but on
// each GetDirection call, so they follow a moving actor.
int CCameraWayPoint::SetLookAtActor(CActor* actor, float zoom, int32_t speedTransition,
                                    int32_t directionTransition, int32_t zoomTransition,
                                    int32_t cutTransition, float startSpeed, float endSpeed) {
    if (!actor || !ValidTransitions(speedTransition, directionTransition, zoomTransition, cutTransition))
        return 0;
    if (speedTransition == kTransitionCut || directionTransition == kTransitionCut ||
        zoomTransition == kTransitionCut)
        speedTransition = directionTransition = zoomTransition = kTransitionCut;
    mLookAtActor = actor;
    mZoom = zoom;
    mSpeedTransition = speedTransition;
    mDirectionTransition = directionTransition;
    mZoomTransition = zoomTransition;
    mCutTransition = cutTransition;
    mStartSpeed = startSpeed;
    mEndSpeed = endSpeed;
    mCurrentSpeed = startSpeed;
    return 1;
}

// With an actor set, the angles depend on the eye passed in and are also stored in mDirection. The
// file writers therefore save the angles last computed, not necessarily those set.
CVector3 CCameraWayPoint::GetDirection(const CVector3& eye) {
    if (!mLookAtActor) return mDirection;
    mDirection = FacingAngles(eye, mLookAtActor->GetPosition());
    return mDirection;
}

// ---------------------------------------------------------------------------------------------
// CCameraPath
// ---------------------------------------------------------------------------------------------

CCameraPath::CCameraPath()
    : mDistance(0.0f), mCurrentIndex(0), mPosition{0.0f, 0.0f, 0.0f}, mDirection{0.0f, 0.0f, 0.0f},
      mZoom(0.0f), mCutState(0), mCutDirection(0), mCutActive(0), mCutProgress(0.0f), mWaypoints(nullptr),
      mSpline(nullptr), mWaypointsAllocated(0) {}

CCameraPath::~CCameraPath() {
    delete mSpline;
    FreeWaypoints();
}

// The waypoints are built by placement new inside a heap block, so their destructors are run by
// hand before the block is returned. Pointer and count are cleared together, which makes a second
// call harmless.
void CCameraPath::FreeWaypoints() {
    if (mWaypoints) {
        for (int32_t i = 0; i < mWaypointsAllocated; ++i) mWaypoints[i].~CCameraWayPoint();
        ObjectHeap_Delete(mWaypoints);
    }
    mWaypoints = nullptr;
    mWaypointsAllocated = 0;
}

// A negative count changes nothing, and 0 empties the path and succeeds. In other cases the old
// waypoints are gone even when the allocation fails, and the path then counts as empty.
int CCameraPath::AllocWaypoints(int32_t count) {
    if (count < 0) return 0;
    FreeWaypoints();
    if (count == 0) return 1;
    void* block = ObjectHeap_New(static_cast<size_t>(count) * sizeof(CCameraWayPoint));
    if (!block) return 0;
    mWaypoints = static_cast<CCameraWayPoint*>(block);
    for (int32_t i = 0; i < count; ++i) {
        new (&mWaypoints[i]) CCameraWayPoint();
        // Replaces the constructor's defaults with zeros, so a key absent from a text file reads
        // as 0.
        mWaypoints[i].Clear();
    }
    mWaypointsAllocated = count;
    return 1;
}

// Takes the smaller of the two counts. Waypoints and spline points are replaced one after the
// other, and an index below this count is valid in both.
int32_t CCameraPath::GetWaypointCount() const {
    if (!mSpline || !mWaypoints) return 0;
    return mSpline->mVertexCount < mWaypointsAllocated ? mSpline->mVertexCount : mWaypointsAllocated;
}

// Needs a spline; callers check GetWaypointCount first, which is 0 without one.
CVector3 CCameraPath::Vertex(int index) const {
    CVector3 v = {0.0f, 0.0f, 0.0f};
    mSpline->GetVertex(index, &v);
    return v;
}

// The callers read this as the distance at which the stretch leaving waypoint index ends, not as
// the distance of the waypoint itself.
float CCameraPath::Cum(int index) const {
    return mSpline->GetDistanceAtVertex(index);
}

void CCameraPath::SetSplinePoints(int32_t count, const CVector3* points, uint32_t loop) {
    if (!mSpline) mSpline = new CCardinalSpline();
    if (!mSpline) return;
    mSpline->Clear();
    // Naming CSpline calls the base class's SetVertices directly, even if CCardinalSpline has its
    // own.
    mSpline->CSpline::SetVertices(count, points, loop ? 1u : 0u);
}

// Needs waypoints and spline points in place, because it sets the first view from them.
void CCameraPath::Reset() {
    const int32_t n = GetWaypointCount();
    mDistance = 0.0f;
    // The first and last points of an open path only shape the curve. With 6 waypoints the camera
    // travels from index 1 to index 4, while a loop starts at 0.
    mCurrentIndex = (mSpline && !mSpline->mLoop && n > 1) ? 1 : 0;
    mCutState = mCutDirection = mCutActive = 0;
    mCutProgress = 0.0f;
    if (n <= mCurrentIndex) return;
    CCameraWayPoint& w = mWaypoints[mCurrentIndex];
    mPosition = Vertex(mCurrentIndex);
    mDirection = w.GetDirection(mPosition);
    w.mCurrentSpeed = w.mStartSpeed;
}

void CCameraPath::BeginCut(CCameraWayPoint& w) {
    // For a non-negative random number this gives 2 to 12, so None and Fade White are not drawn.
    // The choice replaces the waypoint's stored cut.
    if (GetCameraControllers()[0].mRandomCut) w.mCutTransition = RandomNext() % 11 + 2;
    // Progress 1 with direction 0 lets the first DrawCut report full progress at once.
    mCutProgress = 1.0f;
    mCutActive = 1;
    mCutDirection = 0;
    mCutState = 0;
}

// One step of the cut, driven by the state DrawCut sets: 1 means full progress, where the camera
// may jump; 2 means the cut has run out; 0 means wait.
void CCameraPath::CutStep(float* progress) {
    if (!mCutActive) return;
    const int32_t n = GetWaypointCount();
    const int32_t last = n - 1;
    const bool loop = mSpline->mLoop != 0;
    int32_t& i = mCurrentIndex;
    if (mCutState == 1) {
        // The old counter value is compared, so three updates pass at full progress and the jump
        // happens on the fourth.
        if (gCutCounter++ > 2) {
            // On a loop the last waypoint cuts to the first, and the distance becomes the whole
            // length.
            if (i == last && loop) {
                mPosition = Vertex(0);
                mDirection = mWaypoints[0].GetDirection(mPosition);
                mZoom = mWaypoints[0].mZoom;
                mDistance = mSpline->mTotalLength;
            } else if (i >= last) {
                *progress = 1.0f;
                return;
            } else {
                // The view jumps to the next waypoint, but i stays until state 2, because DrawCut
                // still reads the cut type and texture from the waypoint being left.
                mPosition = Vertex(i + 1);
                mDirection = mWaypoints[i + 1].GetDirection(mPosition);
                mZoom = mWaypoints[i + 1].mZoom;
                mDistance = Cum(i);
            }
            // From here DrawCut counts back down to 0.
            mCutDirection = 1;
            mCutState = 0;
        }
    } else if (mCutState == 2) {
        i = i + 1;
        mCutActive = 0;
        mCutState = 0;
        // Checked before i is used as an index again. An open path ends at the last waypoint but
        // one, and a loop ends after its last.
        if ((!loop && i == last - 1) || i > last) {
            *progress = 1.0f;
            return;
        }
        mWaypoints[i].mCurrentSpeed = mWaypoints[i].mStartSpeed;
        *progress = mDistance / mSpline->mTotalLength;
        // The waypoint just reached may be a cut itself, so cuts can follow one another.
        if (mWaypoints[i].mDirectionTransition == kTransitionCut) BeginCut(mWaypoints[i]);
    } else {
        // Clearing the counter while waiting makes the next hold start from zero.
        gCutCounter = 0;
    }
}

// Moves the distance by the current speed, finds the fraction t of the stretch covered, and feeds
// t to the speed, direction and zoom curves of the waypoint being left. Setting the progress to 1
// tells the controller that the path is over; the view is then left as it was.
void CCameraPath::Update(float* progress) {
    const int32_t n = GetWaypointCount();
    int32_t& i = mCurrentIndex;
    // An empty path is over at once, which also protects the indexing below.
    if (n <= 0 || i < 0 || i >= n) {
        *progress = 1.0f;
        return;
    }
    const int32_t last = n - 1;
    const bool loop = mSpline->mLoop != 0;
    const float L = mSpline->mTotalLength;
    const float fts = Scene_FrameTimeScale();

    // The distance stands still during a cut; only CutStep moves the camera on.
    if (mWaypoints[i].mDirectionTransition == kTransitionCut) {
        CutStep(progress);
        return;
    }

    float dEnd;
    // The closing stretch of a loop, from the last waypoint back to the first, ends at the total
    // length.
    if (i == last && loop) {
        dEnd = L;
    } else if (i >= last) {
        *progress = 1.0f;
        return;
    } else {
        dEnd = Cum(i);
    }
    // An open path starts at waypoint 1, so the stretch leaving it begins at distance 0, as does
    // the one leaving waypoint 0 of a loop.
    const float dStart = (i == 0 || (i == 1 && !loop)) ? 0.0f : Cum(i - 1);
    const float next = mWaypoints[i].mCurrentSpeed * fts + mDistance;

    float t;
    if (next < dEnd) {
        mDistance = next;
        t = ClampPathFraction((next - dStart) / (dEnd - dStart));
        CCameraWayPoint& w = mWaypoints[i];
        // Sets the speed for the next frame. With speeds 2 and 6 on a linear curve, half way gives
        // 4.
        w.mCurrentSpeed = Lerp(w.mStartSpeed, w.mEndSpeed, ApplyTransitionCurve(w.mSpeedTransition, t));
    } else {
        // The end of the path is tested before stepping on. With 6 waypoints an open path ends
        // when the stretch leaving index 3 is done.
        if ((!loop && i + 1 >= last - 1) || i + 1 > last) {
            *progress = 1.0f;
            return;
        }
        *progress = mDistance / L;
        const float step = mWaypoints[i].mCurrentSpeed * fts;
        // The share of this frame's step needed to reach the end of the stretch: at 8, with the
        // end at 10 and a step of 4, it is 0.5. A zero step counts as used up, which avoids
        // dividing by zero.
        const float f = step != 0.0f ? (dEnd - mDistance) / step : 1.0f;
        mDistance = dEnd + (1.0f - f) * mWaypoints[i + 1].mStartSpeed;
        i = i + 1;
        // A stretch shorter than what is left of the step is passed over, at most one per frame.
        // The test against last comes before the index is used again.
        if (mDistance > Cum(i)) {
            i = i + 1;
            if (mDistance >= L || i > last) {
                *progress = 1.0f;
                return;
            }
        }
        const float segmentEnd = (i == last && loop) ? L : Cum(i);
        t = ClampPathFraction((mDistance - dEnd) / (segmentEnd - dEnd));
        CCameraWayPoint& w = mWaypoints[i];
        w.mCurrentSpeed = Lerp(w.mStartSpeed, w.mEndSpeed, ApplyTransitionCurve(w.mSpeedTransition, t));
        // Starts the cut on arrival; the next Update then goes to CutStep.
        if (w.mDirectionTransition == kTransitionCut) BeginCut(w);
    }
    if (!loop && i + 1 > last) {
        *progress = 1.0f;
        return;
    }
    // A loop blends from its last waypoint back to the first.
    const int32_t ahead = (i == last && loop) ? 0 : i + 1;
    CCameraWayPoint& w = mWaypoints[i];
    CCameraWayPoint& wn = mWaypoints[ahead];

    mSpline->GetPointAtDistance(&mPosition, mDistance);

    const float e = ApplyTransitionCurve(w.mDirectionTransition, t);
    CVector3 a, b;
    // When both waypoints watch the same actor, both angles are taken from the moving camera, so
    // they agree and the actor stays in the centre. Otherwise each is taken at its own waypoint
    // and the view swings between them.
    if (w.mLookAtActor && wn.mLookAtActor == w.mLookAtActor) {
        a = w.GetDirection(mPosition);
        b = wn.GetDirection(mPosition);
    } else {
        a = w.GetDirection(Vertex(i));
        b = wn.GetDirection(Vertex(ahead));
    }
    mDirection.z = BlendAngle(a.z, b.z, e);
    mDirection.x = BlendAngle(a.x, b.x, e);
    mDirection.y = 0.0f;
    // From zoom 10 to 20 with the SIN curve, half way gives 17.07.
    mZoom = Lerp(w.mZoom, wn.mZoom, ApplyTransitionCurve(w.mZoomTransition, t));
}

// Hands out what the last Update, Reset or CutStep computed. The direction is a set of angles in
// degrees.
void CCameraPath::GetPosition(CVector3* position, CVector3* direction) const {
    *position = mPosition;
    *direction = mDirection;
}

// Answers 1 even when the path is too short, and then leaves the outputs untouched, so the caller
// must initialise them.
int CCameraPath::GetStartPoint(CVector3* position, CVector3* direction, float* zoom) {
    const int32_t n = GetWaypointCount();
    const int32_t k = (mSpline && mSpline->mLoop) ? 0 : 1;
    if (n <= k) return 1;
    *position = Vertex(k);
    *direction = mWaypoints[k].GetDirection(*position);
    *zoom = mWaypoints[k].mZoom;
    // Update begins a cut only on arriving at a waypoint, so a cut on the first one has to begin
    // here.
    if (mWaypoints[k].mDirectionTransition == kTransitionCut) BeginCut(mWaypoints[k]);
    return 1;
}

// A loop ends where it starts; an open path with 6 waypoints ends at index 4. Without such a
// waypoint the outputs stay untouched and the answer is still 1.
int CCameraPath::GetEndPoint(CVector3* position, CVector3* direction, float* zoom) {
    const int32_t n = GetWaypointCount();
    const int32_t k = (mSpline && mSpline->mLoop) ? 0 : n - 2;
    if (k < 0 || k >= n) return 1;
    *position = Vertex(k);
    *direction = mWaypoints[k].GetDirection(*position);
    *zoom = mWaypoints[k].mZoom;
    return 1;
}

// Advances the cut as well as drawing it, so it should run once per frame. It only sets the state;
// moving the camera is left to CutStep.
int CCameraPath::DrawCut() {
    if (!mCutActive) return 1;
    const int32_t n = GetWaypointCount();
    if (mCurrentIndex < 0 || mCurrentIndex >= n) return 1;
    const CCameraWayPoint& w = mWaypoints[mCurrentIndex];
    // At time scale 1 a full sweep between 0 and 1 takes about 25 frames.
    const float step = Scene_FrameTimeScale() * 0.04f;
    if (mCutDirection == 0) {
        mCutProgress += step;
        if (mCutProgress >= 1.0f) {
            mCutProgress = 1.0f;
            mCutState = 1;
        }
    } else {
        mCutProgress -= step;
        if (mCutProgress <= 0.0f) {
            mCutProgress = 0.0f;
            mCutState = 2;
        }
    }
    // Cut 0 draws nothing, but its timing runs all the same and the jump still happens.
    if (w.mCutTransition >= 1 && w.mCutTransition <= 12) {
        // Cut 12 is given exactly 0 once no more than one step remains; the others get the
        // remainder.
        const float shown = (w.mCutTransition == 12 && mCutProgress <= step) ? 0.0f : mCutProgress;
        ScenePlatform().screenTransition(w.mCutTransition, w.mTextureRsid, shown);
    }
    return 1;
}

// Checks the header and the size before touching the path, so rejected data leaves the previous
// path playable. The offsets must match those in CameraPath_WriteTestFiles.
int CCameraPath::LoadFromRecords(const void* data, size_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (!bytes || size < kCameraPathHeaderSize) {
        DebugLog("Camera path: record data too short");
        return 0;
    }
    const uint32_t loop = GetU32(bytes);
    const uint32_t count = GetU32(bytes + 4);
    // Bounding the count first keeps the size product below small and the later casts to int32_t
    // lossless.
    if (count < 1 || count > static_cast<uint32_t>(kCameraPathMaxWaypoints)) {
        DebugLog("Camera path: bad waypoint count %d", static_cast<int>(count));
        return 0;
    }
    if (size < kCameraPathHeaderSize + kCameraPathRecordSize * count) {
        DebugLog("Camera path: %d waypoints do not fit the data", static_cast<int>(count));
        return 0;
    }
    ObjectBlock points(count * sizeof(CVector3));
    if (!points.As<CVector3>() || !AllocWaypoints(static_cast<int32_t>(count))) return 0;
    for (uint32_t k = 0; k < count; ++k) {
        const uint8_t* r = bytes + kCameraPathHeaderSize + kCameraPathRecordSize * k;
        CCameraWayPoint& w = mWaypoints[k];
        points.As<CVector3>()[k] = {GetF32(r), GetF32(r + 4), GetF32(r + 8)};
        w.mDirection = {GetF32(r + 12), GetF32(r + 16), GetF32(r + 20)};
        w.mDirectionTransition = GetI32(r + 24);
        char name[kCameraPathNameSize];
        std::memcpy(name, r + 28, sizeof name);
        // A name that fills its field has no terminator of its own, so the last byte is forced to
        // 0.
        name[sizeof name - 1] = 0;
        // The name is resolved once, at load time, so the actor must be registered by then.
        w.mLookAtActor = FindActor(name);
        w.mStartSpeed = GetF32(r + 284);
        w.mEndSpeed = GetF32(r + 288);
        w.mSpeedTransition = GetI32(r + 292);
        w.mZoom = GetF32(r + 296);
        w.mZoomTransition = GetI32(r + 300);
        w.mCutTransition = GetI32(r + 304);
        w.mTextureRsid = GetI32(r + 308);
    }
    SetSplinePoints(static_cast<int32_t>(count), points.As<CVector3>(), loop);
    // Comes last because it reads both the new waypoints and the new spline.
    Reset();
    return 1;
}

// The resource record is looked up only for its unpacked size, which LoadFromRecords needs for its
// bounds check.
int CCameraPath::LoadFromResource(RSID rsid) {
    if (rsid == 0) return 0;
    void* data = LoadResource(rsid);
    ResourceRecord* record = nullptr;
    if (!data || !LookupResource(rsid, &record) || !record) return 0;
    return LoadFromRecords(data, record->unpackedSize);
}

// The source must be another path, because AllocWaypoints discards this path's waypoints before
// the copy. The playing position is not reset; the caller does that.
int CCameraPath::CopyFrom(const CCameraPath& other) {
    const int32_t n = other.GetWaypointCount();
    if (!AllocWaypoints(n)) return 0;
    for (int32_t k = 0; k < n; ++k) mWaypoints[k] = other.mWaypoints[k];
    if (n > 0) {
        SetSplinePoints(n, other.mSpline->mVertices, other.mSpline->mLoop);
    } else if (mSpline) {
        // An empty source must also empty the spline, or old points would remain without
        // waypoints.
        mSpline->Clear();
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// The test path and its files
// ---------------------------------------------------------------------------------------------

CCameraPath* CameraPath_TestPath() {
    // Created on first use and not deleted, so the pointer stays valid until the program ends.
    static CCameraPath* sPath = new CCameraPath();
    return sPath;
}

CameraPathEditor* CameraPath_Editor() {
    static CameraPathEditor* sEditor = new CameraPathEditor();
    return sEditor;
}

int CameraPath_RebuildTestPath() {
    CameraPathEditor* editor = CameraPath_Editor();
    const int32_t n = editor->spline.mVertexCount;
    // The limit keeps the copy below within the number of points the editor allows.
    if (n < 1 || n > kCameraPathEditorMaxPoints) return 0;
    CCameraPath* path = CameraPath_TestPath();
    if (!path->AllocWaypoints(n)) return 0;
    for (int32_t k = 0; k < n; ++k) path->mWaypoints[k] = editor->waypoints[k];
    if (!path->mSpline) path->mSpline = new CCardinalSpline();
    if (!path->mSpline) return 0;
    path->mSpline->Clear();
    path->mSpline->CSpline::SetVertices(n, editor->spline.mVertices, editor->spline.mLoop);
    path->Reset();
    return 1;
}

// Writes the binary file first; if that fails, the text file is not attempted.
int CameraPath_WriteTestFiles() {
    CCameraPath* path = CameraPath_TestPath();
    const int32_t n = path->GetWaypointCount();
    const uint32_t loop = (path->mSpline && path->mSpline->mLoop) ? 1u : 0u;

    // Starts zero-filled, so record bytes that are not set below are written as 0.
    std::vector<uint8_t> records(kCameraPathHeaderSize + kCameraPathRecordSize * size_t(n), 0);
    PutU32(records.data(), loop);
    PutU32(records.data() + 4, static_cast<uint32_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        const CCameraWayPoint& w = path->mWaypoints[k];
        uint8_t* r = records.data() + kCameraPathHeaderSize + kCameraPathRecordSize * size_t(k);
        CVector3 v = {0.0f, 0.0f, 0.0f};
        path->mSpline->GetVertex(k, &v);
        PutF32(r, v.x), PutF32(r + 4, v.y), PutF32(r + 8, v.z);
        PutF32(r + 12, w.mDirection.x), PutF32(r + 16, w.mDirection.y), PutF32(r + 20, w.mDirection.z);
        PutU32(r + 24, static_cast<uint32_t>(w.mDirectionTransition));
        // Prints straight into the record's name field, limited to the field's size.
        ActorName(w.mLookAtActor, reinterpret_cast<char*>(r + 28), static_cast<int>(kCameraPathNameSize));
        PutF32(r + 284, w.mStartSpeed);
        PutF32(r + 288, w.mEndSpeed);
        PutU32(r + 292, static_cast<uint32_t>(w.mSpeedTransition));
        PutF32(r + 296, w.mZoom);
        PutU32(r + 300, static_cast<uint32_t>(w.mZoomTransition));
        PutU32(r + 304, static_cast<uint32_t>(w.mCutTransition));
        PutU32(r + 308, static_cast<uint32_t>(w.mTextureRsid));
    }
    char name[300];
    StrPrintf(name, sizeof name, "%s.bin", kTestCameraPathBase);
    if (!SysFile_WriteWhole(name, records.data(), static_cast<uint32_t>(records.size()))) return 0;

    std::string text;
    StrAppendFormat(text, "Looping = %d\n", static_cast<int>(loop));
    StrAppendFormat(text, "Number_of_Waypoints = %d\n", static_cast<int>(n));
    for (int32_t k = 0; k < n; ++k) {
        const CCameraWayPoint& w = path->mWaypoints[k];
        CVector3 v = {0.0f, 0.0f, 0.0f};
        path->mSpline->GetVertex(k, &v);
        char actor[kCameraPathNameSize];
        ActorName(w.mLookAtActor, actor, sizeof actor);
        StrAppendFormat(text, "WP: %d\n", static_cast<int>(k));
        // Two decimals round the value, so 1.234 comes back as 1.23. Only the binary file keeps
        // full precision.
        StrAppendFormat(text, "\tPosition = {%0.2f, %0.2f, %0.2f}\n", v.x, v.y, v.z);
        StrAppendFormat(text, "\tDirection = {%0.2f, %0.2f, %0.2f}\n", w.mDirection.x, w.mDirection.y,
                       w.mDirection.z);
        StrAppendFormat(text, "\tDirection_Transition = %d //%s\n", static_cast<int>(w.mDirectionTransition),
                       TransitionCurveName(w.mDirectionTransition));
        StrAppendFormat(text, "\tLook_At_Actor = %s\n", actor);
        StrAppendFormat(text, "\tStart_Speed = %0.2f\n", w.mStartSpeed);
        StrAppendFormat(text, "\tEnd_Speed = %0.2f\n", w.mEndSpeed);
        StrAppendFormat(text, "\tSpeed_Transition = %d //%s\n", static_cast<int>(w.mSpeedTransition),
                       TransitionCurveName(w.mSpeedTransition));
        StrAppendFormat(text, "\tZoom = %0.2f\n", w.mZoom);
        StrAppendFormat(text, "\tZoom_Transition = %d //%s\n", static_cast<int>(w.mZoomTransition),
                       TransitionCurveName(w.mZoomTransition));
        StrAppendFormat(text, "\tCut_Transition = %d //%s\n", static_cast<int>(w.mCutTransition),
                       CutTransitionName(w.mCutTransition));
        StrAppendFormat(text, "\tTexture_RSID = %d\n", static_cast<int>(w.mTextureRsid));
    }
    StrPrintf(name, sizeof name, "%s.txt", kTestCameraPathBase);
    return SysFile_WriteWhole(name, text.data(), static_cast<uint32_t>(text.size()));
}

namespace {

// Reads the value of one key line into value; false (after a report) when it cannot be read.
bool ReadKeyValue(const char** p, const char* key, char* value, int size) {
    // An actor name may contain spaces, so the whole line is taken instead of one word.
    if (std::strcmp(key, "Look_At_Actor") == 0) {
        while (**p == ' ' || **p == '\t') ++*p;
        if (!ParseReadLine(p, value, size)) {
            ReportParseError(*p, "Look At Actor");
            return false;
        }
        // Trailing comment and blanks.
        if (char* comment = std::strstr(value, "//")) *comment = 0;
        // Trims from the end, so "Left Ramp  // note" yields "Left Ramp" and the lookup can match.
        for (int n = static_cast<int>(std::strlen(value));
             n > 0 && (value[n - 1] == ' ' || value[n - 1] == '\t');)
            value[--n] = 0;
        return true;
    }
    // A braced list such as a direction is read as one value; ApplyKey then parses the numbers
    // inside it.
    const bool ok = ParsePeek(p, "{") ? ParseReadBraced(p, value, size) : ParseReadName(p, value, size);
    if (!ok) {
        ReportParseError(*p, "Can't read variable value");
        return false;
    }
    while (**p == ' ' || **p == '\t') ++*p;
    // Skips the curve or cut name that the writer puts after the number.
    if ((*p)[0] == '/' && (*p)[1] == '/') ParseSkipLine(p);
    return true;
}

// Parses a copy of the value, while at points to the key's place in the file for the report.
bool ReadIntValue(const char* at, const char* value, int32_t* out, const char* message) {
    const char* v = value;
    int i = 0;
    if (!ParseReadInt(&v, &i)) {
        ReportParseError(at, "%s", message);
        return false;
    }
    *out = i;
    return true;
}

bool ReadFloatValue(const char* at, const char* value, float* out, const char* message) {
    const char* v = value;
    if (!ReadNumber(&v, out)) {
        ReportParseError(at, "%s", message);
        return false;
    }
    return true;
}

// Applies one key to the waypoint; false (after a report) for a bad value or an unknown key.
bool ApplyKey(const char* at, const char* key, const char* value, CCameraWayPoint& w) {
    if (std::strcmp(key, "Direction") == 0) {
        const char* v = value;
        float* parts[3] = {&w.mDirection.x, &w.mDirection.y, &w.mDirection.z};
        const char* messages[3] = {"Direction.x", "Direction.y", "Direction.z"};
        for (int k = 0; k < 3; ++k) {
            // The second and third numbers each need a comma before them.
            if ((k > 0 && !ParseMatch(&v, ",")) || !ReadNumber(&v, parts[k])) {
                ReportParseError(at, "%s", messages[k]);
                return false;
            }
        }
        return true;
    }
    if (std::strcmp(key, "Direction_Transition") == 0)
        return ReadIntValue(at, value, &w.mDirectionTransition, "Expected Direction Transition");
    if (std::strcmp(key, "Look_At_Actor") == 0) {
        w.mLookAtActor = FindActor(value);
        return true;
    }
    if (std::strcmp(key, "Start_Speed") == 0) return ReadFloatValue(at, value, &w.mStartSpeed, "Start Speed");
    if (std::strcmp(key, "End_Speed") == 0) return ReadFloatValue(at, value, &w.mEndSpeed, "End Speed");
    if (std::strcmp(key, "Speed_Transition") == 0)
        return ReadIntValue(at, value, &w.mSpeedTransition, "Expected Speed Transition");
    if (std::strcmp(key, "Zoom") == 0) return ReadFloatValue(at, value, &w.mZoom, "Zoom");
    if (std::strcmp(key, "Zoom_Transition") == 0)
        return ReadIntValue(at, value, &w.mZoomTransition, "Expected Zoom Transition");
    if (std::strcmp(key, "Cut_Transition") == 0)
        return ReadIntValue(at, value, &w.mCutTransition, "Expected Cut Transition");
    if (std::strcmp(key, "Texture_RSID") == 0)
        return ReadIntValue(at, value, &w.mTextureRsid, "Expected Texture RSID");
    // An unknown key stops the reading, so a key added to the writer must be added here as well.
    ReportParseError(at, "%s", "");
    return false;
}

// "<word> =" at the cursor.
bool MatchKey(const char** p, const char* word) {
    // Works on a copy: when the word or the "=" is missing, the cursor stays at the word for the
    // report.
    const char* q = *p;
    if (!ParseMatch(&q, word) || !ParseMatch(&q, "=")) return false;
    *p = q;
    return true;
}

// Expects the loop flag, the count and then that many waypoints. Each begins with its position,
// after which the other keys may come in any order or be left out.
bool ReadTestPath(const char* text) {
    const char* p = text;
    int loop = 0, count = 0;
    if (!MatchKey(&p, "Looping")) return ReportParseError(p, "Expected Looping"), false;
    if (!ParseReadInt(&p, &loop)) return ReportParseError(p, "Looping"), false;
    if (!MatchKey(&p, "Number_of_Waypoints"))
        return ReportParseError(p, "Expected Number of Waypoints"), false;
    if (!ParseReadInt(&p, &count) || count < 1 || count > kCameraPathMaxWaypoints)
        return ReportParseError(p, "Number of Waypoints"), false;

    CCameraPath* path = CameraPath_TestPath();
    ObjectBlock points(static_cast<size_t>(count) * sizeof(CVector3));
    // Errors in the two header lines leave the test path as it was; from here on its old waypoints
    // are gone.
    if (!points.As<CVector3>() || !path->AllocWaypoints(count)) return false;
    CVector3* pts = points.As<CVector3>();

    for (int k = 0; k < count; ++k) {
        if (ParseAtEnd(&p)) return false;
        int number = 0;
        if (!ParseMatch(&p, "WP:")) return ReportParseError(p, "Expected WP:"), false;
        // The number is read only to step past it; the order in the file decides the index.
        if (!ParseReadInt(&p, &number)) return ReportParseError(p, "WaypointNumber"), false;
        // The position comes first and is kept apart, because it belongs to the spline and not to
        // the waypoint.
        if (!MatchKey(&p, "Position") || !ParseMatch(&p, "{"))
            return ReportParseError(p, "Expected Position"), false;
        if (!ReadNumber(&p, &pts[k].x)) return ReportParseError(p, "Position.x"), false;
        if (!ParseMatch(&p, ",") || !ReadNumber(&p, &pts[k].y))
            return ReportParseError(p, "Position.y"), false;
        if (!ParseMatch(&p, ",") || !ReadNumber(&p, &pts[k].z) || !ParseMatch(&p, "}"))
            return ReportParseError(p, "Position.z"), false;

        CCameraWayPoint& w = path->mWaypoints[k];
        while (!ParseAtEnd(&p) && !ParseIsWaypointLine(&p)) {
            ParseSkipBlanks(&p);
            if (p[0] == '/' && p[1] == '/') {
                ParseSkipLine(&p);
                continue;
            }
            // Remembers where the key starts, so a bad value is reported at its own line.
            const char* at = p;
            char key[128];
            if (!ParseReadIdentifier(&p, key, sizeof key) || key[0] == 0)
                return ReportParseError(at, "Can't read variable name"), false;
            if (!ParseMatch(&p, "=")) return ReportParseError(p, "Expected \"=\" after variable name"), false;
            char value[kCameraPathNameSize];
            if (!ReadKeyValue(&p, key, value, sizeof value)) return false;
            if (!ApplyKey(at, key, value, w)) return false;
        }
    }

    // The spline is filled only once every waypoint has been read.
    if (!path->mSpline) path->mSpline = new CCardinalSpline();
    if (!path->mSpline) return false;
    path->mSpline->Clear();
    path->mSpline->CSpline::SetVertices(count, pts, loop ? 1u : 0u);
    path->Reset();
    return true;
}

} // namespace

int CameraPath_ReadText() {
    char* text = nullptr;
    if (!LoadTextFile(kTestCameraPathText, &text) || !text) return 0;
    const bool ok = ReadTestPath(text);
    FreeTextFile(&text);
    return ok ? 1 : 0;
}

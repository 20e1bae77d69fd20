#pragma once

#include "engine/CObject.h"
#include "engine/ResourceArchive.h"
#include "engine/Spline.h"
#include "engine/Vector.h"

#include <cstddef>
#include <cstdint>

class CActor;

// Camera paths: a closed or open cardinal spline through waypoints along which a camera flies.
// Each waypoint sets the speed on the segment that starts there, where the camera looks (a stored
// direction or an actor), the eye's distance (zoom), the easing curves of speed, direction and
// zoom, and whether the segment is replaced by a cut (a full-screen effect covers the screen,
// the camera jumps to the next waypoint and the effect uncovers the new view).

// Easing curves 0 to 8 ("None", "CUT", "LINEAR", "SIN", "COS", "TAN", "SQRT", "SIN_WAVE", "TEST"):
// the eased fraction of a segment fraction t in [0, 1]. Any other curve gives t.
constexpr int32_t kTransitionCurveCount = 9;
constexpr int32_t kTransitionCut = 1;
float ApplyTransitionCurve(int32_t curve, float t);
// The names of the text files; "Unknown" for a value outside the table.
const char* TransitionCurveName(int32_t curve);

// Cut effects 0 to 12 ("None", "Fade White", ... "Matrix"); effects 1 to 12 are the screen
// transitions of the renderer.
constexpr int32_t kCutTransitionCount = 13;
const char* CutTransitionName(int32_t cut);

class CCameraWayPoint : public CObject {
public:
    CCameraWayPoint();
    CCameraWayPoint(const CCameraWayPoint& other) : CObject() { *this = other; }
    CCameraWayPoint& operator=(const CCameraWayPoint& other);

    const char* GetClassName() const override { return "CCameraWayPoint"; }
    int GetClassId() const override { return -1; }

    // 1, or 0 with nothing changed when a transition lies outside 0..8 or the cut outside 0..12.
    // A "CUT" speed, direction or zoom transition makes all three "CUT".
    int SetDirection(float x, float y, float z, float zoom, int32_t speedTransition,
                     int32_t directionTransition, int32_t zoomTransition, int32_t cutTransition,
                     float startSpeed, float endSpeed);
    // As SetDirection, keeping the stored direction; 0 also for a null actor.
    int SetLookAtActor(CActor* actor, float zoom, int32_t speedTransition, int32_t directionTransition,
                       int32_t zoomTransition, int32_t cutTransition, float startSpeed, float endSpeed);
    void SetCutTransition(int32_t value) { mCutTransition = value; }
    // The camera angles (angleX, angleY = 0, angleZ) at this waypoint for an eye position: the
    // stored ones, or the ones facing the look-at actor (which are then stored).
    CVector3 GetDirection(const CVector3& eye);
    // Every field 0 and no actor, as a record of a freshly allocated path.
    void Clear();

    float mStartSpeed;
    float mEndSpeed;
    float mCurrentSpeed;
    float mZoom;
    int32_t mSpeedTransition;
    int32_t mDirectionTransition;
    int32_t mCutTransition;
    int32_t mZoomTransition;
    RSID mTextureRsid;
    CActor* mLookAtActor;
    CVector3 mDirection;
};

// The largest waypoint count a path takes from a file or a resource.
constexpr int32_t kCameraPathMaxWaypoints = 1024;
// Bytes of the record format: the header and one waypoint record.
constexpr size_t kCameraPathHeaderSize = 8;
constexpr size_t kCameraPathRecordSize = 312;
constexpr size_t kCameraPathNameSize = 256;

class CCameraPath : public CObject {
public:
    CCameraPath();
    ~CCameraPath() override;
    CCameraPath(const CCameraPath&) = delete;
    CCameraPath& operator=(const CCameraPath&) = delete;

    const char* GetClassName() const override { return "CCameraPath"; }
    int GetClassId() const override { return -1; }

    void Reset();
    // One frame: writes 1.0 to progress when the path has ended, the travelled fraction when a
    // new segment begins, and leaves it otherwise.
    void Update(float* progress);
    void GetPosition(CVector3* position, CVector3* direction) const;
    int GetStartPoint(CVector3* position, CVector3* direction, float* zoom);
    int GetEndPoint(CVector3* position, CVector3* direction, float* zoom);
    // Render pass: advances and draws an active cut. Returns 1.
    int DrawCut();
    // count zero-filled waypoints in place of the old ones. 1, or 0 for a negative count or no room.
    int AllocWaypoints(int32_t count);
    // Builds the path from a camera-path resource. 0 (path unchanged) for rsid 0, a missing
    // resource or records that do not hold together.
    int LoadFromResource(RSID rsid);
    // Builds the path from data in the record format. 0 (path unchanged) when the data is short
    // or the count lies outside 1..kCameraPathMaxWaypoints.
    int LoadFromRecords(const void* data, size_t size);
    // Takes a copy of another path's looping flag, waypoints and spline.
    int CopyFrom(const CCameraPath& other);

    // Waypoints the path travels: those that have both a record and a spline vertex.
    int32_t GetWaypointCount() const;

    float mDistance;
    int32_t mCurrentIndex;
    CVector3 mPosition;
    CVector3 mDirection;
    float mZoom;
    int32_t mCutState;     // 0 running, 1 covered, 2 uncovered again
    int32_t mCutDirection; // 0 covering, 1 uncovering
    int32_t mCutActive;
    float mCutProgress;
    CCameraWayPoint* mWaypoints;
    CCardinalSpline* mSpline;
    int32_t mWaypointsAllocated;

private:
    void BeginCut(CCameraWayPoint& waypoint);
    void CutStep(float* progress);
    CVector3 Vertex(int index) const;
    float Cum(int index) const;
    void FreeWaypoints();
    void SetSplinePoints(int32_t count, const CVector3* points, uint32_t loop);
};

// The test camera path of the camera-path editor, and the editor's own spline and waypoints.
constexpr int32_t kCameraPathEditorMaxPoints = 30;
struct CameraPathEditor {
    CCardinalSpline spline;
    CCameraWayPoint waypoints[kCameraPathEditorMaxPoints];
};
CCameraPath* CameraPath_TestPath();
CameraPathEditor* CameraPath_Editor();

// The test files.
constexpr const char* kTestCameraPathBase = "Dev\\Camera\\TestCameraPath";
constexpr const char* kTestCameraPathText = "Dev\\Camera\\TestCameraPath.txt";

// Reads the text file into the test camera path: 1, or 0 (with a parse-error report for a bad
// line) when it cannot be read.
int CameraPath_ReadText();
// Writes the test path as "<base>.bin" (records) and then "<base>.txt" (text); 0 at the first
// failed open or write.
int CameraPath_WriteTestFiles();
// Copies the editor's spline and waypoints into the test path and resets it: 1, or 0 when the
// editor holds fewer than 1 or more than 30 points.
int CameraPath_RebuildTestPath();

#pragma once

#include "engine/ResourceArchive.h"
#include "scene/ViewFrustum.h"

#include <cstdint>

class CActor;
class CCameraPath;
class CSpline;

// Moves the global view camera over time: an eased transition to a target camera, the playing of
// a camera path (once or repeating) and a preview flight along the camera-path editor's spline.
// While idle it follows the global view camera that others write, optionally turned towards a
// look-at actor or moved with an attach actor. Every user works with the first controller.
class CCameraController {
public:
    enum : int32_t {
        kModeIdle = 0,
        kModeTransition = 2,
        kModeEditorSpline = 5,
        kModePath = 6,
    };

    CCameraController();
    ~CCameraController();
    CCameraController(const CCameraController&) = delete;
    CCameraController& operator=(const CCameraController&) = delete;

    // The current camera and the global view camera become the argument.
    void SetCamera(const SCameraParams& camera);
    // An eased transition from the current camera to the target (the second argument is not used).
    void StartTransition(const SCameraParams& target, int32_t unused = 0);
    // Loads a camera-path resource and plays it, repeating. Answers the end-point query (1), or 0
    // without starting when the path has no waypoints.
    int PlayPath(RSID rsid, int32_t unused = 0);
    // Plays a copy of the test camera path once.
    int PlayTestPath(int32_t unused0 = 0, int32_t unused1 = 0);
    // Previews the editor's spline (more than 3 points), facing the actor when one is given.
    void PlayEditorSpline(int32_t unused0, int32_t unused1, CActor* lookAtActor);
    void Suspend();
    void Resume();
    // One frame. Returns 1.
    int Update();
    // Render pass: draws the cut of a playing path. Returns 1.
    int UpdateCutTransition();

    SCameraParams mCurrent;
    SCameraParams mStart;
    SCameraParams mTarget;
    int32_t mMode;
    float mSpeed;
    float mProgress;
    int32_t mSavedMode;
    float mSavedProgress;
    int32_t mSavedRepeat;
    int32_t mRandomCut; // every cut of a path picks a random effect
    CActor* mLookAtActor;
    CActor* mAttachActor;
    CSpline* mEditorSpline;
    CCameraPath* mPath;
    int32_t mRepeat;

private:
    void NormaliseAngles();
    void EditorSplineStep();
    // Current camera and global view camera from the path's start point, target from its end.
    int TakePathEnds();
};

constexpr int kCameraControllerCount = 4;
// The four controllers, constructed on first use.
CCameraController* GetCameraControllers();

// True when any of the eight fields differ.
bool SCameraParams_NotEqual(const SCameraParams& a, const SCameraParams& b);

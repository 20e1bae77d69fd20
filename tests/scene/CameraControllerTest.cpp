/*
 * Drives the first global camera controller frame by frame and checks what reaches gViewCamera.
 * The fixture installs recording platform hooks and puts that controller into a known idle state.
 * A test then starts a transition, a path or an editor preview, calls Update until the mode falls
 * back to idle, and compares the view with the expected end. The controller, gViewCamera, the test
 * path and the editor spline are globals that outlive a test, so each user has to leave them
 * usable for the next.
 */
#include "scene/CActor.h"
#include "scene/CCameraController.h"
#include "scene/CCameraPath.h"
#include "scene/CMultiViewCamera.h"
#include "scene/SceneCamera.h"
#include "ScenePlatformRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace camera_controller_test {

namespace rec = platform_recorder;

// Minimal actor whose position is a plain field, so a test can move it between updates. The other
// overrides only satisfy the abstract base.
class FixedActor : public CActor {
public:
    CVector3 at = {0.0f, 0.0f, 0.0f};
    int GetActorType() const override { return kActorStatic; }
    CVector3 GetPosition() const override { return at; }
    void UpdateBounds() override {}
    int Render() override { return 1; }
    CSimObject* GetTransform() override { return nullptr; }
    CVisibleModelObject* GetVisible() override { return nullptr; }
};

// Puts the first controller back to an idle state without actors.
void ResetController(CCameraController& c) {
    // Resume can bring a suspended path back, as the suspend test shows, so the fields are
    // overwritten only after this pair. Clearing the actor pointers matters too, because tests
    // point them at local actors that are gone once the test returns.
    c.Suspend();
    c.Resume();
    c.mMode = CCameraController::kModeIdle;
    c.mProgress = 0.0f;
    c.mRepeat = 0;
    c.mLookAtActor = nullptr;
    c.mAttachActor = nullptr;
    c.mRandomCut = 0;
}

// The test path: points along x, 100 apart, open, 10 units per frame.
void BuildTestPath(int n) {
    CCameraPath* path = CameraPath_TestPath();
    // ASSERT_EQ leaves the function with a plain return, so this helper has to be void.
    ASSERT_EQ(path->AllocWaypoints(n), 1);
    std::vector<CVector3> points;
    for (int k = 0; k < n; ++k) {
        points.push_back({100.0f * k, 0.0f, 0.0f});
        // Heading and zoom differ per waypoint, so a reader can tell which one is in use: waypoint
        // 1 has heading 10 and zoom 51.
        path->mWaypoints[k].SetDirection(90.0f, 0.0f, 10.0f * k, 50.0f + k, 2, 2, 2, 0, 20.0f, 20.0f);
    }
    if (!path->mSpline) path->mSpline = new CCardinalSpline();
    path->mSpline->CSpline::SetVertices(n, points.data(), 0);
    // Comes last because the starting position depends on the waypoints and vertices set above.
    path->Reset();
}

class CameraControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        rec::Install();
        Camera_InitDefaults();
        Camera_SetScreenProjection(1.0f, 1.0f, 1.0f, 50000.0f);
        ResetController(C());
    }
    void TearDown() override {
        ResetController(C());
        // Must follow ResetController, which sets the flag to 0; the next user of the controller
        // gets random cuts enabled again.
        C().mRandomCut = 1;
        ScenePlatform_SetHooks(nullptr);
    }
    static CCameraController& C() { return GetCameraControllers()[0]; }
};

TEST_F(CameraControllerTest, TransitionLastsSixtySevenFramesAndEndsOnTheTarget) {
    C().SetCamera({0, 0, 0, 10, 0, 0, 100, 1});
    const SCameraParams target = {10, 20, 30, 40, 0, 60, 200, 2};
    C().StartTransition(target, 123);
    EXPECT_EQ(C().mMode, CCameraController::kModeTransition);
    int frames = 0;
    // The cap of 200 turns a transition that never finishes into a failed count instead of a hang.
    while (C().mMode != CCameraController::kModeIdle && frames < 200) {
        C().Update();
        ++frames;
        // Arriving early counts as an error: until the mode turns idle the view must still differ
        // from the target.
        if (C().mMode != CCameraController::kModeIdle) {
            EXPECT_TRUE(SCameraParams_NotEqual(gViewCamera, target));
        }
    }
    EXPECT_EQ(frames, 67);
    EXPECT_FALSE(SCameraParams_NotEqual(gViewCamera, target));
    // A finished transition also makes the target the new start.
    EXPECT_FALSE(SCameraParams_NotEqual(C().mStart, target));
}

TEST_F(CameraControllerTest, TransitionTurnsTheShortWay) {
    C().SetCamera({0, 0, 0, 0, 0, 170, 100, 1});
    C().StartTransition({0, 0, 0, 0, 0, -170, 100, 1});
    // From 170 to -170 the direct difference is -340, so the target gains 360 and becomes 190,
    // leaving a turn of 20 degrees.
    EXPECT_FLOAT_EQ(C().mTarget.angleZ, 190.0f);
    // 66 updates stay one short of the 67 a transition takes, so each checked angle belongs to the
    // turn itself.
    for (int k = 0; k < 66; ++k) {
        C().Update();
        EXPECT_GE(gViewCamera.angleZ, 170.0f);
        EXPECT_LE(gViewCamera.angleZ, 190.0f);
    }
    // The start is brought into -180..180 first.
    C().SetCamera({0, 0, 0, 0, 0, 350, 100, 1});
    C().StartTransition({0, 0, 0, 0, 0, 10, 100, 1});
    // 350 becomes -10, and the target 10 is then only 20 degrees away without any shift.
    EXPECT_FLOAT_EQ(C().mStart.angleZ, -10.0f);
    EXPECT_FLOAT_EQ(C().mTarget.angleZ, 10.0f);
}

TEST_F(CameraControllerTest, IdleControllerMirrorsTheGlobalCamera) {
    gViewCamera = {1, 2, 3, 4, 5, 6, 7, 8};
    C().Update();
    EXPECT_FALSE(SCameraParams_NotEqual(C().mCurrent, gViewCamera));
    EXPECT_FLOAT_EQ(gViewCamera.angleZ, 6.0f); // others' writes survive

    FixedActor attach;
    attach.at = {100, 200, 300};
    C().mAttachActor = &attach;
    C().Update();
    EXPECT_FLOAT_EQ(gViewCamera.x, 100.0f);
    EXPECT_FLOAT_EQ(C().mCurrent.z, 300.0f);
    // Detaching leaves the view where the actor put it, at 100, 200, 300, and the look-at check
    // below counts on that eye position.
    C().mAttachActor = nullptr;

    FixedActor look;
    look.at = {200, 200, 300};
    C().mLookAtActor = &look;
    C().Update();
    EXPECT_FLOAT_EQ(gViewCamera.angleY, 0.0f);
    // The actor is offset by (100, 0, 0), so atan2 gives 0 and the heading is 90.001 - 0.
    EXPECT_NEAR(gViewCamera.angleZ, 90.001f, 1e-3f); // the actor lies along +x
    EXPECT_NEAR(gViewCamera.angleX, 90.0f, 1e-3f);   // at the camera's height
    EXPECT_FLOAT_EQ(gViewCamera.distance, 7.0f);
}

TEST_F(CameraControllerTest, TestPathPlaysOnceFromItsStartToItsEnd) {
    BuildTestPath(6);
    ASSERT_EQ(C().PlayTestPath(), 1);
    EXPECT_EQ(C().mMode, CCameraController::kModePath);
    // An open path starts at vertex 1 and ends at the last but one, here vertex 4: x runs from 100
    // to 400 and the first distance is 50 + 1.
    EXPECT_NEAR(gViewCamera.x, 100.0f, 1e-3f);
    EXPECT_FLOAT_EQ(gViewCamera.distance, 51.0f);
    EXPECT_NEAR(C().mTarget.x, 400.0f, 1e-3f);
    int frames = 0;
    while (C().mMode == CCameraController::kModePath && frames < 500) {
        C().Update();
        ++frames;
    }
    EXPECT_EQ(C().mMode, CCameraController::kModeIdle);
    EXPECT_NEAR(gViewCamera.x, 400.0f, 1e-3f);
    // 300 units at 10 per frame make 30 steps; the margin covers the curve's measured length and
    // the closing update.
    EXPECT_NEAR(frames, 31, 3);
}

TEST_F(CameraControllerTest, RepeatingPathShowsItsEndForOneFrameThenRestarts) {
    BuildTestPath(6);
    ASSERT_EQ(C().PlayTestPath(), 1);
    C().mRepeat = 1;
    bool sawEnd = false;
    // 100 updates are about three times the length of one run, so the end must show up within the
    // loop.
    for (int k = 0; k < 100; ++k) {
        C().Update();
        // Progress already back at 0 while the view still stands at x = 400 marks the single frame
        // between two runs.
        if (C().mProgress == 0.0f && std::fabs(gViewCamera.x - 400.0f) < 1e-3f) {
            sawEnd = true;
            break;
        }
    }
    ASSERT_TRUE(sawEnd);
    EXPECT_EQ(C().mMode, CCameraController::kModePath);
    C().Update();
    EXPECT_LT(gViewCamera.x, 150.0f); // travelling again from the start
}

TEST_F(CameraControllerTest, SuspendAndResumeContinueThePath) {
    BuildTestPath(6);
    ASSERT_EQ(C().PlayTestPath(), 1);
    for (int k = 0; k < 12; ++k) C().Update();
    // Twelve steps of 10 units put the camera near x = 220, well inside the path, so a restart
    // would be noticed.
    const float distance = C().mPath->mDistance;
    const float x = gViewCamera.x;
    C().Suspend();
    EXPECT_EQ(C().mMode, CCameraController::kModeIdle);
    gViewCamera.x = -999.0f; // a menu takes over the view
    C().Update();
    EXPECT_FLOAT_EQ(gViewCamera.x, -999.0f);
    C().Resume();
    // Compared exactly, since resuming must keep the travelled distance rather than work it out
    // again.
    EXPECT_EQ(C().mPath->mDistance, distance);
    C().Update();
    EXPECT_GT(gViewCamera.x, x);
    // One step is 10 units; a larger jump would mean that the suspended frame had been counted as
    // travel.
    EXPECT_LT(gViewCamera.x, x + 11.0f);
}

TEST_F(CameraControllerTest, EditorPreviewEndsOnItsThreeHundredNinetyNinthUpdate) {
    CameraPathEditor* editor = CameraPath_Editor();
    const CVector3 points[5] = {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {300, 0, 0}, {400, 0, 0}};
    editor->spline.CSpline::SetVertices(3, points, 0);
    C().PlayEditorSpline(0, 0, nullptr);
    EXPECT_EQ(C().mMode, CCameraController::kModeIdle); // three points are not enough

    editor->spline.CSpline::SetVertices(5, points, 0);
    C().PlayEditorSpline(0, 0, nullptr);
    ASSERT_EQ(C().mMode, CCameraController::kModeEditorSpline);
    EXPECT_NEAR(gViewCamera.angleZ, 90.001f, 1e-2f); // flying along +x
    int updates = 0;
    while (C().mMode == CCameraController::kModeEditorSpline && updates < 1000) {
        C().Update();
        ++updates;
    }
    EXPECT_EQ(updates, 399);
    EXPECT_FALSE(SCameraParams_NotEqual(gViewCamera, C().mTarget));
    // The editor is shared, and CameraPath_RebuildTestPath takes its points from this same spline.
    editor->spline.Clear();
}

TEST_F(CameraControllerTest, PlayPathWithoutAResourceStartsNothing) {
    CCameraController fresh;
    // With no path loaded the call reports 0 and the mode stays idle; both update calls below must
    // still cope and return 1.
    EXPECT_EQ(fresh.PlayPath(0), 0);
    EXPECT_EQ(fresh.mMode, CCameraController::kModeIdle);
    EXPECT_EQ(fresh.UpdateCutTransition(), 1);
    EXPECT_EQ(fresh.Update(), 1);
}

TEST_F(CameraControllerTest, MultiViewCameraDrivesTheFirstControllerAndTheFrustum) {
    CMultiViewCamera* camera = CMultiViewCamera::GetInstance();
    EXPECT_EQ(camera->GetClassId(), 28);
    EXPECT_EQ(Scene_GetViewFrustum(), &camera->mFrustum);
    C().SetCamera({0, 0, 0, 0, 0, 0, 100, 1});
    C().StartTransition({10, 0, 0, 0, 0, 0, 100, 1});
    Camera_UpdateMatrices();
    camera->Update();
    // Strictly between start and target, which shows that the camera's Update advanced the
    // controller without finishing the transition.
    EXPECT_GT(gViewCamera.x, 0.0f);
    EXPECT_LT(gViewCamera.x, 10.0f);
    EXPECT_FLOAT_EQ(camera->mFrustum.eye[3], 1.0f);
    EXPECT_EQ(camera->IsCulled(nullptr), 0);
}

TEST(CameraParamsTest, NotEqualComparesEveryField) {
    const SCameraParams a = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(SCameraParams_NotEqual(a, a));
    // Shifts one of the eight floats per round, so a comparison that forgot a field fails and
    // prints its index.
    for (int k = 0; k < 8; ++k) {
        SCameraParams b = a;
        (&b.x)[k] += 0.5f;
        EXPECT_TRUE(SCameraParams_NotEqual(a, b)) << k;
    }
}

} // namespace camera_controller_test

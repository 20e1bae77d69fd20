/*
 * Checks how a camera path travels its spline, blends waypoint values, performs cuts, and is
 * stored and loaded. Build fills waypoints and vertices and resets the path; a test then calls
 * Update with a progress variable until it reaches 1, looking at position, direction and zoom on
 * the way. Cuts need Update and DrawCut in turn, because drawing reports the covered state that
 * Update waits for. The storage tests write the shared test path into a temporary directory and
 * read it back as binary records and as text. The controller's random cut flag, the test path, the
 * editor and the actor manager are shared, so changes to them can reach later tests.
 */
#include "engine/FileIO.h"
#include "engine/Random.h"
#include "scene/CActor.h"
#include "scene/CActorManager.h"
#include "scene/CCameraController.h"
#include "scene/CCameraPath.h"
#include "ScenePlatformRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace camera_path_test {

namespace rec = platform_recorder;

// An actor that stands where the test puts it.
class PointActor : public CActor {
public:
    CVector3 at = {0.0f, 0.0f, 0.0f};
    int GetActorType() const override { return kActorStatic; }
    CVector3 GetPosition() const override { return at; }
    void UpdateBounds() override {}
    int Render() override { return 1; }
    CSimObject* GetTransform() override { return nullptr; }
    CVisibleModelObject* GetVisible() override { return nullptr; }
};

// Points along the x axis, 100 apart.
std::vector<CVector3> Line(int n) {
    std::vector<CVector3> points;
    for (int k = 0; k < n; ++k) points.push_back({100.0f * k, 0.0f, 0.0f});
    return points;
}

// Every waypoint: linear curves, no cut, the given speed, zoom 10 + k.
void Build(CCameraPath& path, const std::vector<CVector3>& points, uint32_t loop, float speed) {
    const int n = static_cast<int>(points.size());
    ASSERT_EQ(path.AllocWaypoints(n), 1);
    for (int k = 0; k < n; ++k)
        ASSERT_EQ(path.mWaypoints[k].SetDirection(90.0f, 0.0f, 0.0f, 10.0f + k, 2, 2, 2, 0, speed, speed), 1);
    if (!path.mSpline) path.mSpline = new CCardinalSpline();
    path.mSpline->CSpline::SetVertices(n, points.data(), loop);
    // Has to follow the waypoints and vertices: afterwards an open path stands on vertex 1 and a
    // looping one on vertex 0.
    path.Reset();
}

class CameraPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        rec::Install();
        // Otherwise a waypoint that cuts with kind 0 would have a random kind written into it.
        GetCameraControllers()[0].mRandomCut = 0;
    }
    void TearDown() override {
        GetCameraControllers()[0].mRandomCut = 1;
        ScenePlatform_SetHooks(nullptr);
    }
};

TEST_F(CameraPathTest, TransitionCurves) {
    struct Case {
        int32_t curve;
        float t, e;
    };
    // The unknown curves 42 and -1 fall back to linear. Curve 8 ends at 0.99992 rather than 1,
    // which the tolerance of 2e-5 is tight enough to notice.
    const Case cases[] = {
        {0, 0.3f, 0.3f},     {1, 0.3f, 0.3f},  {2, 0.3f, 0.3f},  {3, 1.0f, 1.0f},
        {4, 0.5f, 0.5f},     {5, 1.0f, 1.0f},  {6, 0.25f, 0.5f}, {7, 0.25f, 0.5f},
        {8, 1.0f, 0.99992f}, {42, 0.7f, 0.7f}, {-1, 0.7f, 0.7f},
    };
    for (const Case& c : cases) EXPECT_NEAR(ApplyTransitionCurve(c.curve, c.t), c.e, 2e-5f) << c.curve;
    for (int32_t curve = 0; curve <= 9; ++curve)
        EXPECT_NEAR(ApplyTransitionCurve(curve, 0.0f), 0.0f, 1e-6f) << curve;
    EXPECT_STREQ(TransitionCurveName(7), "SIN_WAVE");
    // The spelling is part of the expected table text; number 13 lies just past the last name.
    EXPECT_STREQ(CutTransitionName(9), "Verticle Blinds");
    EXPECT_STREQ(CutTransitionName(13), "Unknown");
}

TEST_F(CameraPathTest, WaypointSettersRefuseOutOfRangeTransitions) {
    CCameraWayPoint w;
    EXPECT_FLOAT_EQ(w.mStartSpeed, 5.0f);
    EXPECT_EQ(w.mSpeedTransition, 2);
    // Each of these three calls has one bad value: 9 and -1 as a curve, 13 as a cut kind, where 12
    // is still accepted.
    EXPECT_EQ(w.SetDirection(1, 2, 3, 4, 9, 2, 2, 0, 1, 1), 0);
    EXPECT_EQ(w.SetDirection(1, 2, 3, 4, 2, -1, 2, 0, 1, 1), 0);
    EXPECT_EQ(w.SetDirection(1, 2, 3, 4, 2, 2, 2, 13, 1, 1), 0);
    // A refused call must leave the waypoint as it was, so x has not become 1.
    EXPECT_EQ(w.mDirection.x, 0.0f);

    // One "CUT" makes all three transitions cuts.
    ASSERT_EQ(w.SetDirection(1, 2, 3, 4, 2, 2, 1, 12, 7, 8), 1);
    EXPECT_EQ(w.mSpeedTransition, 1);
    EXPECT_EQ(w.mDirectionTransition, 1);
    // The current speed starts at the start speed, 7, not at the end speed, 8.
    EXPECT_EQ(w.mCurrentSpeed, 7.0f);

    PointActor actor;
    EXPECT_EQ(w.SetLookAtActor(nullptr, 1, 2, 2, 2, 0, 1, 1), 0);
    ASSERT_EQ(w.SetLookAtActor(&actor, 3, 2, 2, 2, 0, 1, 1), 1);
    EXPECT_EQ(w.mDirection.y, 2.0f); // the stored direction stays

    // Facing an actor straight ahead along +y at the eye's height: heading 0, level pitch.
    actor.at = {0.0f, 50.0f, 0.0f};
    CVector3 d = w.GetDirection({0.0f, 0.0f, 0.0f});
    // The offset (0, 50, 0) gives atan2 = 90 degrees, and 90.001 - 90 leaves 0.001.
    EXPECT_NEAR(d.z, 0.001f, 1e-3f);
    EXPECT_NEAR(d.x, 90.0f, 1e-3f);
    EXPECT_EQ(d.y, 0.0f);
    // Along +x the heading is 90; looking down from above, pitch 0... 180 - acos(1).
    actor.at = {50.0f, 0.0f, 0.0f};
    EXPECT_NEAR(w.GetDirection({0.0f, 0.0f, 0.0f}).z, 90.001f - 0.0f, 1e-3f);
    actor.at = {0.0f, 0.0f, -50.0f};
    // An actor 50 below the eye means looking straight down, which is pitch 180, while 90 is
    // level.
    EXPECT_NEAR(w.GetDirection({0.0f, 0.0f, 0.0f}).x, 180.0f, 1e-3f);
    // The eye on the actor gives a level view instead of an undefined one.
    EXPECT_TRUE(std::isfinite(w.GetDirection(actor.at).x));
}

TEST_F(CameraPathTest, OpenPathTravelsFromTheSecondToTheLastButOneVertex) {
    CCameraPath path;
    Build(path, Line(6), 0, 20.0f); // 10 units per frame at FTS 0.5
    EXPECT_EQ(path.mCurrentIndex, 1);
    EXPECT_NEAR(path.mPosition.x, 100.0f, 1e-3f);

    float progress = 0.0f, lastX = 100.0f;
    int frames = 0;
    while (progress < 1.0f && frames < 1000) {
        path.Update(&progress);
        ++frames;
        // The final update is left out, so lastX keeps the last position before the end was
        // reported.
        if (progress < 1.0f) {
            EXPECT_GE(path.mPosition.x, lastX - 1e-3f);
            lastX = path.mPosition.x;
        }
    }
    EXPECT_EQ(progress, 1.0f);
    // The last travelled segment runs from vertex 3 to vertex 4, and the index names its start.
    EXPECT_EQ(path.mCurrentIndex, 3);
    // The last position before the end may lie up to one 10 unit step short of x = 400.
    EXPECT_NEAR(lastX, 400.0f, 10.5f);
    // From x = 100 to 400 at 10 units per frame takes about 30 frames.
    EXPECT_NEAR(frames, 30, 3);

    // Fewer than four waypoints: nothing to travel.
    for (int n : {1, 2, 3}) {
        CCameraPath shortPath;
        Build(shortPath, Line(n), 0, 20.0f);
        float p = 0.0f;
        shortPath.Update(&p);
        // The first Update already reports the end, so a caller waiting for progress 1 does not
        // hang on a short path.
        EXPECT_EQ(p, 1.0f) << n;
    }
}

TEST_F(CameraPathTest, LoopingPathTravelsEverySegmentIncludingTheWayBack) {
    const std::vector<CVector3> square = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
    CCameraPath path;
    Build(path, square, 1, 20.0f);
    EXPECT_EQ(path.mCurrentIndex, 0);
    std::vector<int> visited = {0};
    std::vector<float> progressWhenEntering;
    float progress = 0.0f;
    int frames = 0;
    while (progress < 1.0f && frames < 1000) {
        path.Update(&progress);
        ++frames;
        // Notes progress only when a new segment begins, and ignores the update that ends the
        // path.
        if (path.mCurrentIndex != visited.back() && progress < 1.0f) {
            visited.push_back(path.mCurrentIndex);
            progressWhenEntering.push_back(progress);
        }
    }
    // A loop has as many segments as vertices: index 3 is the way from the fourth corner back to
    // the first.
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(progress, 1.0f);
    // The travelled fraction grows as segments begin.
    for (size_t k = 1; k < progressWhenEntering.size(); ++k)
        EXPECT_GT(progressWhenEntering[k], progressWhenEntering[k - 1]);
    // The last segment's zoom runs from waypoint 3 back to waypoint 0's.
    EXPECT_LT(path.mZoom, 13.0f);
}

TEST_F(CameraPathTest, AStepLongerThanASegmentSkipsIt) {
    const std::vector<CVector3> points = {{0, 0, 0},   {100, 0, 0}, {101, 0, 0}, {102, 0, 0},
                                          {200, 0, 0}, {300, 0, 0}, {400, 0, 0}};
    CCameraPath path;
    Build(path, points, 0, 10.0f);
    // Guards the setup: speed 10 means 5 units per frame, which only passes both 1 unit segments
    // if they end before that distance. Argument 2 gives the distance at the end of the segment
    // from vertex 2 to vertex 3.
    ASSERT_LT(path.mSpline->GetDistanceAtVertex(2), 4.0f);
    float progress = 0.0f;
    path.Update(&progress);
    EXPECT_EQ(path.mCurrentIndex, 3);
    EXPECT_EQ(progress, 0.0f); // the distance before this frame's step
    EXPECT_GT(path.mDistance, path.mSpline->GetDistanceAtVertex(2));
}

TEST_F(CameraPathTest, HeadingTurnsThroughZero) {
    CCameraPath path;
    Build(path, Line(4), 0, 20.0f);
    // Set after Build, which gives all waypoints heading 0. Four points leave one travelled
    // segment, from waypoint 1 to waypoint 2.
    path.mWaypoints[1].mDirection = {90.0f, 0.0f, 350.0f};
    path.mWaypoints[2].mDirection = {90.0f, 0.0f, 10.0f};
    float progress = 0.0f;
    bool sawMiddle = false;
    for (int k = 0; k < 20 && progress < 1.0f; ++k) {
        path.Update(&progress);
        if (progress >= 1.0f) break;
        // The heading runs up from 350 to 370 and is not brought back below 360; the long way
        // round would drop under 350.
        EXPECT_GE(path.mDirection.z, 350.0f);
        EXPECT_LE(path.mDirection.z, 370.0f);
        // 20 degrees over about ten frames is 2 degrees per frame, so some frame should come this
        // close to 360.
        if (std::fabs(path.mDirection.z - 360.0f) < 2.0f) sawMiddle = true;
    }
    EXPECT_TRUE(sawMiddle);
}

TEST_F(CameraPathTest, LookAtActorOnTwoWaypointsKeepsFacingIt) {
    PointActor actor;
    actor.at = {250.0f, 100.0f, 0.0f};
    CCameraPath path;
    Build(path, Line(6), 0, 20.0f);
    // Both ends of the first travelled segment name the same actor, so the heading must follow it
    // instead of blending between two stored directions.
    path.mWaypoints[1].SetLookAtActor(&actor, 10, 2, 2, 2, 0, 20, 20);
    path.mWaypoints[2].SetLookAtActor(&actor, 10, 2, 2, 2, 0, 20, 20);
    float progress = 0.0f;
    // Eight steps of 10 units stay inside the 100 units between waypoints 1 and 2.
    for (int k = 0; k < 8; ++k) {
        path.Update(&progress);
        const CVector3 d = actor.at - path.mPosition;
        // Works out the expected heading independently: with the eye at x = 150 the offset is
        // (100, 100), atan2 gives 45 degrees and the heading is 45.001.
        float heading = 90.001f - std::atan2(d.y, d.x) * 57.29578f;
        if (heading < 0.0f) heading += 360.0f;
        EXPECT_NEAR(path.mDirection.z, heading, 0.05f) << k;
    }
}

TEST_F(CameraPathTest, CutCoversJumpsAndUncovers) {
    CCameraPath path;
    Build(path, Line(6), 0, 20.0f);
    ASSERT_EQ(path.mWaypoints[1].SetDirection(90, 0, 0, 11, 1, 1, 1, 12, 20, 20), 1);
    path.mWaypoints[1].mTextureRsid = 77;
    CVector3 position, direction;
    float zoom = 0.0f;
    // Asking for the start point also begins the cut when the first travelled waypoint has one, at
    // full cut progress.
    ASSERT_EQ(path.GetStartPoint(&position, &direction, &zoom), 1);
    EXPECT_EQ(path.mCutActive, 1);
    EXPECT_EQ(path.mCutProgress, 1.0f);
    EXPECT_NEAR(position.x, 100.0f, 1e-3f);

    float progress = 0.0f;
    path.Update(&progress); // not yet covered: the shared counter starts over
    path.DrawCut();
    // State 1 means the picture is covered. DrawCut sets it, so Update cannot jump before
    // something has been drawn.
    EXPECT_EQ(path.mCutState, 1);
    EXPECT_EQ(rec::Take().back(), "transition 12 77 1.0000");
    // Three covered updates only wait. The uncovered update above restarted the count, so an
    // earlier cut cannot shorten the wait.
    for (int k = 0; k < 3; ++k) {
        path.Update(&progress);
        EXPECT_EQ(path.mCutDirection, 0) << k;
    }
    path.Update(&progress); // the fourth covered step jumps
    EXPECT_EQ(path.mCutDirection, 1);
    EXPECT_EQ(path.mCutState, 0);
    // The jump lands on vertex 2 with that waypoint's zoom, 10 + 2, and moves the distance to the
    // end of the skipped segment.
    EXPECT_NEAR(path.mPosition.x, 200.0f, 1e-3f);
    EXPECT_EQ(path.mZoom, 12.0f);
    EXPECT_FLOAT_EQ(path.mDistance, path.mSpline->GetDistanceAtVertex(1));

    // Uncovering takes 51 draws: after 50 the state is still 0 and the progress above zero, and
    // the one below finishes it.
    for (int k = 0; k < 50; ++k) path.DrawCut();
    EXPECT_EQ(path.mCutState, 0);
    EXPECT_GT(path.mCutProgress, 0.0f);
    EXPECT_EQ(rec::Take().back(), "transition 12 77 0.0000"); // the melt draws new columns
    path.DrawCut();
    EXPECT_EQ(path.mCutState, 2);

    // Cleared so that the last check can only pass if this Update writes the progress itself.
    progress = 0.0f;
    path.Update(&progress);
    EXPECT_EQ(path.mCutActive, 0);
    EXPECT_EQ(path.mCurrentIndex, 2);
    EXPECT_FLOAT_EQ(progress, path.mDistance / path.mSpline->mTotalLength);
}

TEST_F(CameraPathTest, RandomCutsNeverUseNoneOrFadeWhite) {
    GetCameraControllers()[0].mRandomCut = 1;
    CCameraPath path;
    Build(path, Line(6), 0, 20.0f);
    for (uint32_t seed = 1; seed < 40; ++seed) {
        // Put back to kind 0 for each seed, because GetStartPoint stores the drawn kind in the
        // waypoint.
        path.mWaypoints[1].SetDirection(90, 0, 0, 11, 1, 1, 1, 0, 20, 20);
        RandomSeed(seed);
        // The remainder is 0 to 10, so the kind is 2 to 12; kinds 0 and 1 cannot come up.
        const int expected = RandomNext() % 11 + 2;
        // Seeding again rewinds the generator, so GetStartPoint must get the same first number as
        // the line above.
        RandomSeed(seed);
        CVector3 p, d;
        float z;
        path.GetStartPoint(&p, &d, &z);
        EXPECT_EQ(path.mWaypoints[1].mCutTransition, expected);
        EXPECT_GE(expected, 2);
        EXPECT_LE(expected, 12);
    }
}

TEST_F(CameraPathTest, RecordsAndTextRoundTrip) {
    TempDir dir;
    dir.Enter();
    SysFile_SetStarted(1);
    ASSERT_EQ(mkdir("Dev", 0755), 0);
    ASSERT_EQ(mkdir("Dev/Camera", 0755), 0);

    PointActor* actor = new PointActor();
    actor->at = {5.0f, 6.0f, 7.0f};
    CActorManager* actors = CActorManager::GetInstance();
    // Files hold the actor's name, not its address, so it must be registered for loading to find
    // it again.
    ASSERT_EQ(actors->AddActor(actor, "Bumper1"), 1);

    CCameraPath* test = CameraPath_TestPath();
    const std::vector<CVector3> points = {
        {1.25f, 2.5f, 3.75f}, {10, 20, 30}, {-4, 5.5f, 0}, {7, 8, 9}, {0, 0, 1}};
    Build(*test, points, 1, 3.5f);
    // Three different curves and unlike start and end speeds, so that fields swapped on writing or
    // reading would show.
    test->mWaypoints[2].SetDirection(45.5f, 0.0f, 270.25f, 80.0f, 3, 4, 5, 9, 1.5f, 2.25f);
    test->mWaypoints[2].mTextureRsid = 0x210005;
    test->mWaypoints[3].SetLookAtActor(actor, 12.0f, 1, 1, 1, 11, 4.0f, 6.0f);
    test->mWaypoints[3].mDirection = {1.0f, 0.0f, 2.0f};

    // Copied now because CameraPath_ReadText fills the same shared test path that is being written
    // here.
    std::vector<CCameraWayPoint> expected(test->mWaypoints, test->mWaypoints + 5);
    ASSERT_EQ(CameraPath_WriteTestFiles(), 1);

    std::ifstream bin("Dev/Camera/TestCameraPath.bin", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(bin)), std::istreambuf_iterator<char>());
    // An 8 byte header with loop and count, then 312 bytes per waypoint: 8 + 1560 = 1568.
    ASSERT_EQ(bytes.size(), 8u + 312u * 5u);
    // The name starts 28 bytes into a record, so waypoint 3 has it at 8 + 936 + 28 = 972. The
    // explicit length keeps the terminator in the comparison.
    EXPECT_EQ(bytes.substr(8 + 312 * 3 + 28, 8), std::string("Bumper1\0", 8));
    // A waypoint without an actor stores a single dot as its name.
    EXPECT_EQ(bytes.substr(8 + 312 * 0 + 28, 2), std::string(".\0", 2));

    CCameraPath fromRecords;
    ASSERT_EQ(fromRecords.LoadFromRecords(bytes.data(), bytes.size()), 1);
    ASSERT_EQ(fromRecords.GetWaypointCount(), 5);
    EXPECT_EQ(fromRecords.mSpline->mLoop, 1u);

    ASSERT_EQ(CameraPath_ReadText(), 1);
    const CCameraPath* fromText = CameraPath_TestPath();
    ASSERT_EQ(fromText->GetWaypointCount(), 5);
    for (const CCameraPath* path : {static_cast<const CCameraPath*>(&fromRecords), fromText}) {
        const bool exact = path == &fromRecords;
        // Records must return the floats exactly; the text gets slightly more than the 0.005 that
        // rounding to two decimals can cost.
        const float eps = exact ? 0.0f : 0.006f;
        for (int k = 0; k < 5; ++k) {
            const CCameraWayPoint& a = path->mWaypoints[k];
            const CCameraWayPoint& e = expected[k];
            EXPECT_NEAR(path->mSpline->mVertices[k].x, points[k].x, eps) << k;
            EXPECT_NEAR(path->mSpline->mVertices[k].z, points[k].z, eps) << k;
            EXPECT_NEAR(a.mStartSpeed, e.mStartSpeed, eps) << k;
            EXPECT_NEAR(a.mEndSpeed, e.mEndSpeed, eps) << k;
            EXPECT_NEAR(a.mZoom, e.mZoom, eps) << k;
            EXPECT_NEAR(a.mDirection.z, e.mDirection.z, eps) << k;
            EXPECT_EQ(a.mSpeedTransition, e.mSpeedTransition) << k;
            EXPECT_EQ(a.mDirectionTransition, e.mDirectionTransition) << k;
            EXPECT_EQ(a.mZoomTransition, e.mZoomTransition) << k;
            EXPECT_EQ(a.mCutTransition, e.mCutTransition) << k;
            EXPECT_EQ(a.mTextureRsid, e.mTextureRsid) << k;
            // Same pointer, not just same name: both loaders have to find the registered actor.
            EXPECT_EQ(a.mLookAtActor, e.mLookAtActor) << k;
        }
    }
    EXPECT_EQ(fromText->mSpline->mLoop, 1u);

    // The manager drops its entry before the actor goes; the test owns the object and deletes it
    // itself.
    actors->Reset();
    delete actor;
}

TEST_F(CameraPathTest, RecordCountsAndNamesAreBounded) {
    CCameraPath path;
    Build(path, Line(4), 0, 1.0f);
    // Builds a zeroed block with loop and count as little-endian 32-bit values: count 5000 is
    // 0x1388, so byte 4 is 0x88 and byte 5 is 0x13.
    auto records = [](uint32_t loop, uint32_t count, size_t size) {
        std::string data(size, '\0');
        for (int k = 0; k < 4; ++k)
            data[k] = static_cast<char>(loop >> (8 * k)), data[4 + k] = static_cast<char>(count >> (8 * k));
        return data;
    };
    // In order: no waypoints, a count of 3 with data for 2, a count whose byte size overflows 32
    // bits, a count over the limit although its data is complete, and a block shorter than the
    // header.
    for (const std::string& bad :
         {records(0, 0, 8), records(0, 3, 8 + 312 * 2), records(1, 0x7FFFFFFF, 8 + 312),
          records(0, 5000, 8 + 312 * 5000), std::string("\1\0\0", 3)}) {
        EXPECT_EQ(path.LoadFromRecords(bad.data(), bad.size()), 0);
        EXPECT_EQ(path.GetWaypointCount(), 4); // unchanged
    }
    EXPECT_EQ(path.LoadFromResource(0), 0);

    // A name without its terminator is cut at the field's end.
    std::string one = records(0, 1, 8 + 312);
    std::memset(&one[8 + 28], 'A', 256);
    ASSERT_EQ(path.LoadFromRecords(one.data(), one.size()), 1);
    // No actor has such a name, so the waypoint simply gets none and the load still succeeds.
    EXPECT_EQ(path.mWaypoints[0].mLookAtActor, nullptr);
}

TEST_F(CameraPathTest, TextReaderRefusesBadFiles) {
    TempDir dir;
    dir.Enter();
    ASSERT_EQ(mkdir("Dev", 0755), 0);
    ASSERT_EQ(mkdir("Dev/Camera", 0755), 0);
    EXPECT_EQ(CameraPath_ReadText(), 0); // missing

    // Also covers what the reader must skip or accept: a comment line, a comment after a value,
    // and a dot for no actor.
    const std::string good = "Looping = 0\nNumber_of_Waypoints = 1\nWP: 0\n\tPosition = {1.00, 2.00, 3.00}\n"
                             "\t// a comment line\n\tZoom = 4.50 // trailing\n\tLook_At_Actor = .\n";
    // In order: count too large, negative and zero, no Looping line, fewer waypoints than
    // announced, an unknown key, a value that is no number, and Position and Direction one
    // component short.
    const std::string cases[] = {
        "Looping = 0\nNumber_of_Waypoints = 5000\n",
        "Looping = 0\nNumber_of_Waypoints = -3\n",
        "Looping = 0\nNumber_of_Waypoints = 0\n",
        "Number_of_Waypoints = 1\n",
        "Looping = 0\nNumber_of_Waypoints = 2\nWP: 0\n\tPosition = {1, 2, 3}\n",
        "Looping = 0\nNumber_of_Waypoints = 1\nWP: 0\n\tPosition = {1, 2, 3}\n\tBogus = 1\n",
        "Looping = 0\nNumber_of_Waypoints = 1\nWP: 0\n\tPosition = {1, 2, 3}\n\tZoom_Transition = x\n",
        "Looping = 0\nNumber_of_Waypoints = 1\nWP: 0\n\tPosition = {1, 2}\n",
        "Looping = 0\nNumber_of_Waypoints = 1\nWP: 0\n\tPosition = {1, 2, 3}\n\tDirection = {1, 2}\n",
    };
    for (const std::string& text : cases) {
        dir.Write("Dev/Camera/TestCameraPath.txt", text);
        EXPECT_EQ(CameraPath_ReadText(), 0) << text;
    }
    // Read last, which shows that a refused file does not keep the next good one from loading.
    dir.Write("Dev/Camera/TestCameraPath.txt", good);
    ASSERT_EQ(CameraPath_ReadText(), 1);
    const CCameraPath* path = CameraPath_TestPath();
    ASSERT_EQ(path->GetWaypointCount(), 1);
    EXPECT_FLOAT_EQ(path->mWaypoints[0].mZoom, 4.5f);
    EXPECT_FLOAT_EQ(path->mSpline->mVertices[0].y, 2.0f);
}

TEST_F(CameraPathTest, RebuildTakesOneToThirtyEditorPoints) {
    CameraPathEditor* editor = CameraPath_Editor();
    editor->spline.Clear();
    EXPECT_EQ(CameraPath_RebuildTestPath(), 0);
    const std::vector<CVector3> many = Line(31);
    // One point over the limit of 30; the empty spline above is the other refused end.
    editor->spline.CSpline::SetVertices(31, many.data(), 0);
    EXPECT_EQ(CameraPath_RebuildTestPath(), 0);
    editor->spline.CSpline::SetVertices(5, many.data(), 0);
    // Set in the editor only, so finding 33 in the test path shows that the rebuild takes over
    // waypoint values as well as points.
    editor->waypoints[3].mZoom = 33.0f;
    ASSERT_EQ(CameraPath_RebuildTestPath(), 1);
    EXPECT_EQ(CameraPath_TestPath()->GetWaypointCount(), 5);
    EXPECT_EQ(CameraPath_TestPath()->mWaypoints[3].mZoom, 33.0f);
    EXPECT_EQ(CameraPath_TestPath()->mCurrentIndex, 1);
    editor->spline.Clear();
}

} // namespace camera_path_test

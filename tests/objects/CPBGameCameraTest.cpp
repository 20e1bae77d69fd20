/*
 * Writes small camera files, has the game camera read them, and checks which cameras are kept,
 * which one is chosen and where it carries the view. Load writes the rows to a temporary file and
 * reads them back through CSettingsFile. SetCameraType, SelectVariant or SwitchToCamera then picks
 * a camera, and each ApplyToView call moves it by one frame and, unless a menu state or head
 * tracking prevents it, copies the result to gViewCamera. The current table, orientation, hooks
 * and control axes are globals, so the fixture sets or restores them around each test.
 */
#include "ObjectsFixture.h"

#include "engine/CSettingsFile.h"
#include "engine/RezFixture.h"
#include "objects/CPBGameCamera.h"
#include "platform/CPCApp.h"
#include "platform/KeyboardMouse.h"
#include "scene/SceneCamera.h"

#include <gmock/gmock.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

namespace game_camera_test {

using namespace objects_test;
using testing::HasSubstr;

// A "Camera" row: type, aspect and the nineteen values.
std::string Camera(const char* type, const char* aspect, std::initializer_list<float> values) {
    // Fixed notation writes large values, such as the 1e12 angle of the spring test, as plain
    // digits instead of with an exponent.
    std::ostringstream row;
    row << std::fixed << "Camera, " << type << ", " << aspect;
    for (float v : values) row << ", " << v;
    return row.str() + "\n";
}

// A following camera: x, y and z ranges, angle-1 range, angles 2 and 3, distance, zoom, the
// ball offsets, the spring and the dead zone.
std::string Follow(const char* type, const char* aspect, float x0, float x1, float y0, float y1,
                   float deadZone = 0.0f, float angle3 = 0.0f) {
    // Ranges are given as low and high pairs: x, y, z 0 to 500, first angle 40 to 60. The ball
    // offsets 10 and 20 are added to y and z, so a ball at y 200, z 72 is followed at 210 and 92.
    // Stiffness is 50 and damping 0.5.
    return Camera(type, aspect,
                  {x0, x1, y0, y1, 0, 500, 40, 60, 5, angle3, 0, 0, -2000, 1.5f, 10, 20, 50, 0.5f, deadZone});
}

// An interpolation camera's values: x, y, z, angles, distance, zoom; the pan of an upper camera.
std::string Interp(const char* type, float x, float y, float z, float a3, float pan0 = 0.0f,
                   float pan1 = 0.0f, float deadZone = 0.0f) {
    // Uses the same nineteen columns as a following camera, but each position value is followed by
    // an unused 0 where that camera has the high end of a range. The pan pair takes columns eleven
    // and twelve.
    return Camera(type, "L9:16",
                  {x, 0, y, 0, z, 0, 30, 0, 4, a3, pan0, pan1, -1500, 1.2f, 0, 0, 50, 0.5f, deadZone});
}

// Owns the camera under test; the ball belongs to the field and is held here by a bare pointer.
class CPBGameCameraTest : public ObjectsTest {
protected:
    // The base SetUp runs first because the table and the field used below come from it. The
    // current table has to be set before a camera steps: without one ApplyToView returns 0 and
    // does nothing useful. The view and orientation are put to known values so that the first step
    // starts from the same state in each test.
    void SetUp() override {
        ObjectsTest::SetUp();
        dir.Enter();
        gCurrentTable = table;
        camera.reset(static_cast<CPBGameCamera*>(PBObjects_CreateGameCamera()));
        camera->Reset();
        gViewCamera = kDefaultViewCamera;
        gPortrait = 0;
        ball = field->AddBall({0.0f, 0.0f, 72.0f});
    }
    // The camera goes before the base fixture takes the table and field down. The hooks, the
    // orientation and the control axes are globals, so they are put back to keep one test's menu
    // state or portrait mode out of the next.
    void TearDown() override {
        camera.reset();
        gPortrait = 0;
        PBGameCamera_SetHooks({});
        SetCameraControlAxes(0.0f, 0.0f, 0.0f, 1.0f);
        ObjectsTest::TearDown();
    }

    // A table load's reading of its camera file.
    int Load(const std::string& cameras, const std::string& flyBy = "") {
        // Resetting first lets a test load several files in turn without keeping cameras from the
        // one before. The fly-by section is written only when rows are given for it, after the
        // camera section.
        camera->Reset();
        std::string text = "Table = PBCameras:TestCams\n" + cameras + "TableEnd = PBCameras:TestCams\n";
        if (!flyBy.empty())
            text += "Table = PBFlyByCamera:TestFly\n" + flyBy + "TableEnd = PBFlyByCamera:TestFly\n";
        dir.Write("cams.txt", text);
        CSettingsFile file;
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot
        // be used in a function that returns int.
        EXPECT_TRUE(file.Open(dir.File("cams.txt").c_str(), 0));
        return camera->ReadCameraFile(&file);
    }
    // Steps until the spring has settled.
    void Settle(int frames = 120) {
        // One ApplyToView is one frame, so the count is the number of spring steps. With stiffness
        // 50 and damping 0.5 the default 120 bring the output within the 0.01 tolerances used
        // below.
        for (int i = 0; i < frames; ++i) camera->ApplyToView(ball);
    }

    TempDir dir;
    LogCapture log;
    std::unique_ptr<CPBGameCamera> camera;
    CPBBall* ball = nullptr;
};

// Reads a file that mixes matching, foreign and unknown rows and checks what remains of it.
TEST_F(CPBGameCameraTest, TheFileKeepsTheCamerasOfTheScreensAspectPair) {
    // Aspect number 12 goes with the pair L9:16 in landscape and P16:9 in portrait, so rows with
    // either one are kept.
    gScreenAspectNumber = 12;
    // The last two transition values are equal, which leaves an empty range and brings the divide
    // warning expected below. The "Bogus" key comes before a valid CLOSE row to show that reading
    // of the section ends there.
    Load(Follow("FULL", "L9:16", 0, 0, 0, 0) + Follow("full", "P16:9", 0, 0, 0, 0) +
             Follow("CLOSE", "L3:4", 0, 0, 0, 0) + Follow("whatever", "L9:16", 0, 0, 0, 0) +
             Follow("SPECIAL3", "L9:16", 0, 0, 0, 0) + "transition_values, 0, 100, 300, 300\n" +
             "Bogus, 1\n" + Follow("CLOSE", "L9:16", 0, 0, 0, 0),
         "CameraPathFile, fly.path, FlyPath\nStart, 1, 2, 3, 4, 5, 6, 7\nWaypoint, 8, 9, 10, 11, 12, 13, "
         "14\n");
    // Kept are the two FULL rows, the one of unknown type and SPECIAL3. The L3:4 row and the CLOSE
    // row after "Bogus" are gone. Type names match in either case, as "full" shows, and an unknown
    // name becomes a generic camera instead of being dropped.
    ASSERT_EQ(camera->mCameraCount, 4);
    EXPECT_EQ(camera->mCameras[0].record.type, kPBCameraFull);
    EXPECT_EQ(camera->mCameras[1].record.portrait, 1);
    EXPECT_EQ(camera->mCameras[2].record.type, kPBCameraGeneric);
    EXPECT_EQ(camera->mCameras[3].record.type, kPBCameraSpecial + 2);
    EXPECT_EQ(camera->CountOfType(kPBCameraFull), 1) << "portrait cameras are not counted";
    EXPECT_EQ(camera->CountOfType(kPBCameraClose), 0)
        << "other pairs and rows after an unknown key are dropped";
    // Index 12 is the thirteenth value of a row, the distance that Follow sets to -2000.
    EXPECT_FLOAT_EQ(camera->mCameras[0].record.f[12], -2000.0f);
    EXPECT_STREQ(camera->mSectionName, "TestCams");
    EXPECT_THAT(log.Text(), HasSubstr("Warning: Divide by 0 eminent!!!"));
    EXPECT_STREQ(camera->mPathFileName, "fly.path");
    EXPECT_EQ(camera->mFlyByPath, -6) << "the table has no package to name the path";
    // The Start row counts as the first waypoint, so one Start and one Waypoint give two. The
    // speed is the last of the seven values.
    ASSERT_EQ(camera->mWaypointCount, 2);
    EXPECT_FLOAT_EQ(camera->mWaypoints[1].speed, 14.0f);
    // The match is not plain equality: 15 is accepted on a screen of 14, while 17 is refused on
    // one of 16.
    EXPECT_EQ(CameraAspectMatchesScreen(16, 16), 1);
    EXPECT_EQ(CameraAspectMatchesScreen(17, 16), 0);
    EXPECT_EQ(CameraAspectMatchesScreen(15, 14), 1);
}

// With no row for L9:16, the first landscape pair in the file, L3:4, and its portrait partner P4:3
// are used. The L5:8 row belongs to neither and is dropped, which leaves two cameras.
TEST_F(CPBGameCameraTest, AFileForOtherScreensFallsBackToItsFirstPair) {
    gScreenAspectNumber = 12;
    Load(Follow("FULL", "L3:4", 1, 1, 2, 2) + Follow("FULL", "P4:3", 3, 3, 4, 4) +
         Follow("CLOSE", "L5:8", 5, 5, 6, 6));
    EXPECT_THAT(log.Text(),
                HasSubstr("no camera for the screen's aspect L9:16; the cameras of L3:4 are used"));
    ASSERT_EQ(camera->mCameraCount, 2);
    EXPECT_EQ(camera->SetCameraType(kPBCameraFull), 1);
    // The x range of the first row is 1 to 1, so a 1 here shows that the landscape row was picked
    // and not the portrait one, whose range starts at 3.
    EXPECT_FLOAT_EQ(camera->mActive.f[0], 1.0f);
}

TEST_F(CPBGameCameraTest, TheFollowingCameraSpringsAfterTheBallWithinItsRanges) {
    Load(Follow("FULL", "L9:16", -100, 100, -1000, 1000, 0.0f, 350.0f));
    ASSERT_EQ(camera->SetCameraType(kPBCameraFull), 1);
    ball->SetPosition(50.0f, 200.0f, 72.0f);
    // One step from rest: velocity = difference x 0.01 x stiffness x (1 - damping).
    camera->ApplyToView(ball);
    // Stiffness 50 and damping 0.5 give 50 x 0.01 x 0.5 = 0.25 of the distance in the first step,
    // so x goes from 0 to 12.5. The y and z targets carry the ball offsets: 200 + 10 and 72 + 20.
    EXPECT_FLOAT_EQ(camera->mOutput.x, 50.0f * 0.25f);
    EXPECT_FLOAT_EQ(camera->mOutput.y, 210.0f * 0.25f);
    EXPECT_FLOAT_EQ(camera->mOutput.z, 92.0f * 0.25f);
    // The target here is 50, the middle of the first angle's range of 40 to 60.
    EXPECT_FLOAT_EQ(camera->mOutput.angleX, 50.0f * 0.25f);
    EXPECT_FLOAT_EQ(camera->mOutput.angleZ, -10.0f * 0.25f) << "350 degrees away is 10 the other way";
    EXPECT_FLOAT_EQ(gViewCamera.x, camera->mOutput.x);
    Settle();
    EXPECT_NEAR(camera->mOutput.x, 50.0f, 1e-2f);
    EXPECT_NEAR(camera->mOutput.distance, -2000.0f, 1e-1f);
    // The ranges hold the target: a ball far out leaves the camera at the edge.
    ball->SetPosition(5000.0f, -9000.0f, 72.0f);
    Settle();
    // The ball at 5000 is held at the x range's high end, 100, and the one at -9000 at the y
    // range's low end, -1000.
    EXPECT_NEAR(camera->mOutput.x, 100.0f, 1e-2f);
    EXPECT_NEAR(camera->mOutput.y, -1000.0f, 1e-2f);
    // The table's shake rides on top of the output.
    gTableShake[0] = 3.0f;
    // After settling at 100, a shake of 3 gives 103. The shake is a global, so it is cleared again
    // once the check is done.
    camera->ApplyToView(ball);
    EXPECT_NEAR(camera->mOutput.x, 103.0f, 1e-2f);
    gTableShake[0] = 0.0f;
}

// A spring that would throw the view further each frame (the damping -1 of a damaged file
// doubles the velocity) is brought to values that settle when the file is read; an angle far out
// of range is folded in one step.
TEST_F(CPBGameCameraTest, SpringsThatCannotSettleAreTamedWhenRead) {
    // By the first step rule, stiffness 2000 without damping would move twenty times the distance
    // in one frame, so it must be tamed. Stiffness 500 at damping 0.5 moves 2.5 times the distance
    // and passes without a message. The huge angle is not a spring fault and is expected to log
    // nothing either.
    const struct {
        float stiffness, damping, angle3;
        bool logged;
    } cases[] = {
        {50, -1, 0, true},  {50, 2.5f, 0, true},      {-10, 0.5f, 0, true},  {100000, 0.5f, 0, true},
        {2000, 0, 0, true}, {50, 0.5f, 1e12f, false}, {500, 0.5f, 0, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.stiffness << " " << k.damping << " " << k.angle3);
        // Cleared for each case, so that a message from an earlier spring cannot satisfy this one.
        log.Clear();
        Load(Camera("FULL", "L9:16",
                    {-100, 100, -100, 100, 0, 500, 40, 60, 5, k.angle3, 0, 0, -2000, 1.5f, 10, 20,
                     k.stiffness, k.damping, 0}));
        EXPECT_EQ(log.Text().find("cannot settle") != std::string::npos, k.logged) << log.Text();
        ASSERT_EQ(camera->SetCameraType(kPBCameraFull), 1);
        ball->SetPosition(80.0f, -80.0f, 72.0f);
        // 600 frames give a spring that still grows time to run far away or to overflow, which the
        // finite and range checks below would catch.
        Settle(600);
        const SCameraParams& out = camera->mOutput;
        for (float v : {out.x, out.y, out.z, out.angleX, out.angleY, out.angleZ, out.distance, out.zoom})
            EXPECT_TRUE(std::isfinite(v));
        // The x and y ranges end at 100, and 1 is left for what remains of the swing.
        EXPECT_LE(std::fabs(out.x), 100.0f + 1.0f);
        EXPECT_LE(std::fabs(out.y), 100.0f + 1.0f);
    }
}

TEST_F(CPBGameCameraTest, PointRangesAndTheDeadZoneHoldTheCameraStill) {
    // The first camera's ranges are single points, so x 20 and y 30 hold wherever the ball goes.
    // The second has wide ranges, and what keeps it still is its dead zone of 100.
    Load(Follow("FULL", "L9:16", 20, 20, 30, 30) + Follow("FULL", "L9:16", -500, 500, -500, 500, 100.0f));
    ASSERT_EQ(camera->SetCameraType(kPBCameraFull), 1);
    for (float x : {-400.0f, 0.0f, 400.0f}) {
        ball->SetPosition(x, x, 72.0f);
        Settle();
        EXPECT_NEAR(camera->mOutput.x, 20.0f, 1e-2f);
        EXPECT_NEAR(camera->mOutput.y, 30.0f, 1e-2f);
    }
    // The second camera's dead zone: a ball moving less than 100 does not move it.
    ASSERT_EQ(camera->SelectVariant(1), 1);
    EXPECT_EQ(camera->GetVariantIndex(), 1);
    // With the y offset of 10 this puts the target at 0, 0, and the camera settles there before
    // its position is noted.
    ball->SetPosition(0.0f, -10.0f, 72.0f);
    Settle();
    const CVector3 at = {camera->mOutput.x, camera->mOutput.y, camera->mOutput.z};
    // The move is 30 in x and 30 in y, about 42 units together, well inside the dead zone of 100.
    ball->SetPosition(30.0f, 20.0f, 72.0f);
    Settle(30);
    EXPECT_NEAR(camera->mOutput.x, at.x, 1e-3f);
    EXPECT_NEAR(camera->mOutput.y, at.y, 1e-3f);
}

TEST_F(CPBGameCameraTest, TheInterpolatedCameraBlendsInTheTransitionRange) {
    Load(Interp("INTERP_LOWER", 0, -1000, 500, 0) + Interp("INTERP_UPPER", 100, 1000, 900, 20, 0, 40) +
         "transition_values, -200, 200, 0, 1000\n");
    ASSERT_EQ(camera->SetCameraType(kPBCameraInterpLower), 1);
    struct Case {
        CVector3 ball;
        CVector3 position;
        float angle3;
    };
    // The weight is the ball's y within 0 to 1000, so y 250 gives 0.25: x 0.25 x 100 = 25, y -1000
    // + 0.25 x 2000 = -500, z 500 + 0.25 x 400 = 600, angle 0.25 x 20 = 5. The pan adds nothing at
    // that point. At the upper end it runs over x -200 to 200, so x 0 is halfway and adds 20 of
    // its 40.
    const Case cases[] = {
        {{0, -300, 72}, {0, -1000, 500}, 0.0f},     // below the range: the lower camera
        {{0, 250, 72}, {25, -500, 600}, 5.0f},      // a quarter of the way
        {{0, 1500, 72}, {100, 1000, 900}, 40.0f},   // at the upper end, panned by x: 20 + 0 + 40 x 1/2
        {{200, 1500, 72}, {100, 1000, 900}, 60.0f}, // x at the pan's end
        {{900, 1500, 72}, {100, 1000, 900}, 60.0f}, // x beyond it is held there
    };
    // All cases use the same camera, so each one settles from where the last one ended.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ball.y);
        ball->SetPosition(c.ball.x, c.ball.y, c.ball.z);
        Settle();
        EXPECT_NEAR(camera->mOutput.x, c.position.x, 1e-2f);
        EXPECT_NEAR(camera->mOutput.y, c.position.y, 1e-2f);
        EXPECT_NEAR(camera->mOutput.z, c.position.z, 1e-2f);
        EXPECT_NEAR(camera->mOutput.angleZ, c.angle3, 1e-2f);
    }
    // A z band outside which the lower camera holds.
    Load(Interp("INTERP_LOWER", 0, -1000, 500, 0) + Interp("INTERP_UPPER", 100, 1000, 900, 20) +
         "transition_values_z, 0, 0, 0, 1000, 50, 100\n");
    ASSERT_EQ(camera->SetCameraType(kPBCameraInterpLower), 1);
    // At y 500 the blend would be halfway and put the camera at y 0, but z 200 lies outside the
    // band of 50 to 100, so the lower camera's -1000 is expected.
    ball->SetPosition(0.0f, 500.0f, 200.0f);
    Settle();
    EXPECT_NEAR(camera->mOutput.y, -1000.0f, 1e-2f);
}

// The third to sixth values are the left start, right start, left end and right end. The sign of
// the ball's x picks the side, so the left range is 0 to 1000 and the right one 500 to 600.
TEST_F(CPBGameCameraTest, TheLeftAndRightRangesAndAnUnsetRange) {
    Load(Interp("INTERP_LOWER", 0, 0, 0, 0) + Interp("INTERP_UPPER", 0, 1000, 0, 0) +
         "transition_values_lr, 0, 0, 0, 500, 1000, 600, 0\n");
    ASSERT_EQ(camera->SetCameraType(kPBCameraInterpLower), 1);
    ball->SetPosition(-10.0f, 500.0f, 72.0f); // left: 0 to 1000, halfway
    Settle();
    EXPECT_NEAR(camera->mOutput.y, 500.0f, 1e-2f);
    // On the right side (550 - 500) / 100 is one half, so the camera ends at the same y 500 as for
    // the ball on the left.
    ball->SetPosition(10.0f, 550.0f, 72.0f); // right: 500 to 600, halfway
    Settle();
    EXPECT_NEAR(camera->mOutput.y, 500.0f, 1e-2f);

    // The log is emptied so that the message found below comes from this load or its first step.
    // Start and end are both 400, so there is no range to divide by.
    log.Clear();
    Load(Interp("INTERP_LOWER", 0, 0, 0, 0) + Interp("INTERP_UPPER", 0, 1000, 0, 0) +
         "transition_values, 0, 0, 400, 400\n");
    ASSERT_EQ(camera->SetCameraType(kPBCameraInterpLower), 1);
    camera->ApplyToView(ball);
    EXPECT_THAT(log.Text(), HasSubstr("About to divide by zero."));
    Settle();
    EXPECT_NEAR(camera->mOutput.y, 0.0f, 1e-2f) << "without a range the lower camera holds";
}

// The rows get these indexes: 0 FULL landscape, 1 FULL portrait, 2 FULL landscape, 3 and 4 CLOSE,
// 5 MULTIBALL. The checks on mCurrent and mChosen below refer to them.
TEST_F(CPBGameCameraTest, ChoicesFollowTypeOrientationAndTheHoldState) {
    Load(Follow("FULL", "L9:16", 1, 1, 0, 0) + Follow("FULL", "P16:9", 2, 2, 0, 0) +
         Follow("FULL", "L9:16", 3, 3, 0, 0) + Follow("CLOSE", "L9:16", 4, 4, 0, 0) +
         Follow("CLOSE", "L9:16", 5, 5, 0, 0) + Follow("MULTIBALL", "L9:16", 6, 6, 0, 0));
    // Asking for a type the table lacks returns 0 and leaves no camera chosen.
    EXPECT_EQ(camera->SetCameraType(kPBCameraPlunger), 0) << "the table has no plunger camera";
    EXPECT_EQ(camera->CurrentCameraType(), 0);
    ASSERT_EQ(camera->SetCameraType(kPBCameraFull), 1);
    EXPECT_EQ(camera->mCurrent, 0);
    camera->SelectVariant(1);
    EXPECT_EQ(camera->mCurrent, 2) << "the portrait camera is not a landscape variant";
    // The smart modes pair the n-th FULL with the n-th CLOSE camera (counting all orientations).
    camera->mPlayerMode[0] = kPBCameraSmartFull;
    // Camera 0 is the first FULL and is paired with the first CLOSE, index 3. Camera 2 is the
    // third FULL because the portrait one counts too, and with two CLOSE cameras it gets -1.
    camera->SwitchToCamera(0);
    EXPECT_EQ(camera->mChosen[0][kPBCameraSmartFull], 0);
    EXPECT_EQ(camera->mChosen[0][kPBCameraSmartClose], 3);
    camera->SwitchToCamera(2);
    EXPECT_EQ(camera->mChosen[0][kPBCameraSmartClose], -1) << "the third FULL camera has no CLOSE partner";
    camera->mChosen[0][kPBCameraSmartFull] = 0;
    // In portrait the choice turns to the portrait counterpart.
    gPortrait = 1;
    // The stored choice is camera 0, a landscape camera; its portrait counterpart is camera 1.
    EXPECT_EQ(camera->SetCameraType(kPBCameraSmartFull), 1);
    EXPECT_EQ(camera->mCurrent, 1);
    gPortrait = 0;

    // A camera hold of 3 keeps the view, except for the multiball and special cameras; 1 only
    // with the override option.
    static int hold, overrideOption;
    // The two variables are static so that the lambdas below can read them without a capture, and
    // the test can change the answers after the hooks are installed.
    hold = 3, overrideOption = 0;
    PBGameCameraHooks hooks = {};
    hooks.playerCameraHold = [] { return hold; };
    hooks.cameraOverrideOption = [] { return overrideOption; };
    PBGameCamera_SetHooks(hooks);
    camera->SwitchToCamera(0);
    // A held request still returns 1, so the return value does not tell whether the view changed;
    // mCurrent does.
    EXPECT_EQ(camera->SetCameraType(kPBCameraClose), 1);
    EXPECT_EQ(camera->mCurrent, 0);
    EXPECT_EQ(camera->SetCameraType(kPBCameraMultiball), 1);
    EXPECT_EQ(camera->mCurrent, 5);
    hold = 1;
    // With hold 1 the CLOSE request leaves the multiball camera in place while the option is 0,
    // and goes through once the option is 1.
    EXPECT_EQ(camera->SetCameraType(kPBCameraClose), 1);
    EXPECT_EQ(camera->mCurrent, 5);
    overrideOption = 1;
    EXPECT_EQ(camera->SetCameraType(kPBCameraClose), 1);
    EXPECT_EQ(camera->CurrentCameraType(), kPBCameraClose);
}

// The path has two points 1000 units apart in x, with speed 1 from the first and speed 2 from the
// second.
TEST_F(CPBGameCameraTest, TheFlyByFliesItsWaypointsInALoop) {
    Load(Follow("FULL", "L9:16", 0, 0, 0, 0),
         "Start, 0, 0, 0, 0, 0, 0, 1\nWaypoint, 1000, 0, 0, 0, 0, 90, 2\n");
    ASSERT_EQ(camera->SetCameraType(kPBCameraFlyBy), 1);
    EXPECT_EQ(camera->IsActive(), 1);
    EXPECT_FLOAT_EQ(gViewCamera.x, 0.0f);
    EXPECT_FLOAT_EQ(gViewCamera.zoom, 1.0f);
    camera->ApplyToView(nullptr);
    // The frame step is 0.5, so 1 x 28.5 x 0.5 = 14.25 units a frame.
    EXPECT_FLOAT_EQ(camera->mOutput.x, 14.25f) << "speed 1 x 28.5 x the frame step";
    EXPECT_FLOAT_EQ(camera->mOutput.angleZ, 0.0f);
    camera->ApplyToView(nullptr);
    EXPECT_FLOAT_EQ(camera->mOutput.x, 28.5f);
    // The angle is taken from the position before the step: 14.25 of 1000 units is 0.01425 of the
    // way to 90 degrees. This is why it was still 0 after the first step.
    EXPECT_NEAR(camera->mOutput.angleZ, 90.0f * 0.01425f, 1e-4f);
    EXPECT_FLOAT_EQ(gViewCamera.x, 28.5f);
    // Past the second waypoint the camera turns back at that waypoint's speed.
    int frames = 0;
    while (camera->mCurrentWaypoint == 0 && frames++ < 200) camera->ApplyToView(nullptr);
    // At 14.25 units a frame the first stretch takes about 71 frames, so the cap of 200 just keeps
    // a camera that does not arrive from looping forever.
    EXPECT_EQ(camera->mCurrentWaypoint, 1);
    EXPECT_GT(camera->mOutput.angleZ, 85.0f);
    const float x = camera->mOutput.x;
    camera->ApplyToView(nullptr);
    // The way back to the start runs at speed 2, which gives 2 x 14.25 = 28.5 units a frame in the
    // negative direction.
    EXPECT_NEAR(camera->mOutput.x, x - 28.5f, 1e-3f);
    // Another camera type ends it.
    camera->SetCameraType(kPBCameraFull);
    EXPECT_EQ(camera->IsActive(), 0);

    // One waypoint: it is both the current and the next.
    Load(Follow("FULL", "L9:16", 0, 0, 0, 0), "Start, 5, 6, 7, 0, 0, 0, 1\n");
    // The stretch from the waypoint to itself has length 0, so the steps must neither move the
    // camera nor advance the index.
    camera->SetCameraType(kPBCameraFlyBy);
    for (int i = 0; i < 5; ++i) camera->ApplyToView(nullptr);
    EXPECT_EQ(camera->mCurrentWaypoint, 0);
    EXPECT_FLOAT_EQ(camera->mOutput.x, 5.0f);

    // A fly-by path is the camera controller's to play: the camera leaves the view alone.
    EXPECT_EQ(camera->Deactivate(), 1);
    // The path id is set by hand, as no package is loaded for it. The second Activate returns 0
    // because the camera is already active.
    camera->mFlyByPath = 5;
    EXPECT_EQ(camera->Activate(), 1);
    EXPECT_EQ(camera->Activate(), 0);
    // A value no camera here would produce, so that any write to the view would show.
    gViewCamera.x = -77.0f;
    camera->ApplyToView(nullptr);
    EXPECT_FLOAT_EQ(gViewCamera.x, -77.0f);
}

// Steps and view writes are separate decisions: a menu can stop both, or let the camera go on
// moving while the view stays as it is.
TEST_F(CPBGameCameraTest, MenusAndHeadTrackingDecideWhoWritesTheView) {
    Load(Follow("FULL", "L9:16", 10, 10, 20, 20) + Interp("INTERP_LOWER", 0, 0, 0, 0) +
         Interp("INTERP_UPPER", 0, 1000, 0, 0) + "transition_values, 0, 0, 0, 1000\n");
    camera->SetCameraType(kPBCameraFull);
    static int menu, holds, tracking;
    menu = 21, holds = 0, tracking = 0;
    PBGameCameraHooks hooks = {};
    hooks.menuState = [] { return menu; };
    hooks.menuHoldsGame = [] { return holds; };
    hooks.headTrackingView = [] { return tracking; };
    PBGameCamera_SetHooks(hooks);
    // Marks the view, so that an unchanged -1 proves that it was not written.
    gViewCamera.x = -1.0f;
    camera->ApplyToView(ball);
    EXPECT_FLOAT_EQ(camera->mOutput.x, 0.0f) << "state 21: no step";
    EXPECT_FLOAT_EQ(gViewCamera.x, -1.0f) << "and no view write";
    menu = 0x81;
    // With the menu holding the game, the spring steps on and mOutput moves, but the view keeps
    // its mark. Head tracking has the same effect on the view, and once both are off the next step
    // writes it.
    holds = 1;
    camera->ApplyToView(ball);
    EXPECT_GT(camera->mOutput.x, 0.0f);
    EXPECT_FLOAT_EQ(gViewCamera.x, -1.0f);
    holds = 0;
    tracking = 1;
    camera->ApplyToView(ball);
    EXPECT_FLOAT_EQ(gViewCamera.x, -1.0f);
    tracking = 0;
    camera->ApplyToView(ball);
    EXPECT_FLOAT_EQ(gViewCamera.x, camera->mOutput.x);

    // The free camera of the menus: the table's mapping, or the interpolated camera's range.
    menu = 66;
    // Each position is offset + range x axis: 10 + 100 x 0.5 = 60, 20 + 200 x -1 = -180, 30 + 300
    // x 1 = 330. The angle is 40 + 50 x 0.5 = 65.
    table->mFreeCam = {{100.0f, 200.0f, 300.0f}, {10.0f, 20.0f, 30.0f}, 40.0f, 50.0f};
    SetCameraControlAxes(0.5f, -1.0f, 1.0f, 0.5f);
    camera->ApplyToView(ball);
    EXPECT_FLOAT_EQ(gViewCamera.x, 60.0f);
    EXPECT_FLOAT_EQ(gViewCamera.y, -180.0f);
    EXPECT_FLOAT_EQ(gViewCamera.z, 330.0f);
    EXPECT_FLOAT_EQ(gViewCamera.angleX, 65.0f);
    EXPECT_FLOAT_EQ(gViewCamera.zoom, 1.0f);
    // An all-zero mapping means the table has none, so the free camera falls to the interpolated
    // camera, here index 1, the INTERP_LOWER row.
    table->mFreeCam = {};
    camera->SwitchToCamera(1);
    SetCameraControlAxes(0.25f, 1.0f, -1.0f, 0.0f);
    Settle(200);
    EXPECT_FLOAT_EQ(camera->mOutput.x, 250.0f);
    EXPECT_FLOAT_EQ(camera->mOutput.distance, 0.0f);
    EXPECT_NEAR(camera->mSmoothed.y, 1000.0f * 2.0f, 1e-1f) << "the override's high end";
    // Without a current table the call gives up and returns 0. The pointer is put back before the
    // fixture is taken down.
    gCurrentTable = nullptr;
    EXPECT_EQ(camera->ApplyToView(ball), 0);
    gCurrentTable = table;
}

} // namespace game_camera_test

// The custom camera menu over the editor path and the scene's camera waypoints.

#include "scene/CCameraPath.h"
#include "scene/SceneCamera.h"
#include "support/TempDir.h"
#include "testmode/CameraMenu.h"
#include "testmode/EditorPath.h"
#include "testmode/TestModeState.h"
#include "testmode/TestModeSupport.h"

#include <sys/stat.h>

namespace camera_menu_test {

// Runs the custom camera menu against the state it edits: the view camera, the waypoints of
// EditorPath and the per-waypoint records in CameraMenuEdit. Setting a waypoint copies the camera
// into the path and record, and the path from CameraPath_Editor then carries the same values. The
// other tests step curves, speeds and zoom, write and reload the path files, and follow which
// lines hold the sticks. All this state is global, so the fixture fills it before a menu is built
// and clears it afterwards.
class CameraMenuTest : public TestModeTest {
protected:
    void SetUp() override {
        TestModeTest::SetUp();
        mDir.Enter();
        gViewCamera = {};
        // The values are all different, so a captured number shows which camera field it came
        // from.
        gViewCamera.x = 1.0f, gViewCamera.y = 2.0f, gViewCamera.z = 3.0f;
        gViewCamera.angleX = 10.0f, gViewCamera.angleZ = 45.0f, gViewCamera.distance = 50.0f;
        EditorPath = {};
        // The path starts with one waypoint, which makes an appended one index 1.
        EditorPath.count = 1;
        for (WayPointEditRecord& r : CameraMenuEdit.records) r = {};
    }
    void TearDown() override {
        EditorPath = {};
        // Called after the path is emptied, so the spline is rebuilt from the cleared state and
        // keeps nothing of the test's waypoints.
        EditorPath_RebuildSpline();
        TestModeTest::TearDown();
    }
    TempDir mDir;
};

TEST_F(CameraMenuTest, SetWaypointCapturesTheCameraAndAppendsACopy) {
    CameraMenu menu;
    EXPECT_EQ(CameraMenuEdit.records[0].Start_Speed, 10.0f); // every opening starts the speeds at 10
    menu.Line(CameraMenu::kSetWaypoint)->AdjustValue(kTestAccept);
    EXPECT_EQ(EditorPath.count, 2);
    // The selection moves on to the appended waypoint, so later edits go to that one.
    EXPECT_EQ(EditorPath.current, 1);
    EXPECT_EQ(EditorPath.waypoints[1].z, 3.0f);
    // The new record starts at 40, not at the 10 that opening the menu gave record 0.
    EXPECT_EQ(CameraMenuEdit.records[1].Start_Speed, 40.0f);
    // The zoom is the camera's distance at the moment of capture.
    EXPECT_EQ(CameraMenuEdit.records[1].Zoom, 50.0f);
    // Read from the camera path and not from the edit record, which shows that the new speed was
    // passed on.
    EXPECT_EQ(CameraPath_Editor()->waypoints[1].mStartSpeed, 40.0f);
    menu.Update();
    EXPECT_EQ(Text(menu.Line(CameraMenu::kWaypoint)), "Waypoint: 1");
    // The x and z values are the camera's angleX and angleZ. SetUp leaves the y angle at 0.
    EXPECT_EQ(Text(menu.Line(CameraMenu::kLookAt)), "WP Direction: x = 10.00 y = 0.00 z = 45.00");
}

TEST_F(CameraMenuTest, CurvesMoveTogetherThroughCutAndLinear) {
    CameraMenu menu;
    GUITestModeItem* direction = menu.Line(CameraMenu::kDirectionTransition);
    GUITestModeItem* cut = menu.Line(CameraMenu::kCutTransition);
    EXPECT_EQ(Text(direction), "WP Direction Transition: LINEAR");
    cut->AdjustValue(kTestRight); // not all CUT: the cut does not change
    EXPECT_EQ(Text(cut), "WP Cut Transition: None");
    // Away from CUT the curves are independent: direction goes to SIN while speed stays at 2,
    // which is LINEAR.
    direction->AdjustValue(kTestRight);
    EXPECT_EQ(Text(direction), "WP Direction Transition: SIN");
    EXPECT_EQ(CameraMenuEdit.records[0].Speed_Transition, 2);
    // The three steps left go from SIN to LINEAR, then to CUT, and the third stays there. Reaching
    // CUT pulls speed and zoom to 1 as well.
    direction->AdjustValue(kTestLeft);
    direction->AdjustValue(kTestLeft);
    direction->AdjustValue(kTestLeft); // never "None"
    EXPECT_EQ(Text(direction), "WP Direction Transition: CUT");
    const WayPointEditRecord& r = CameraMenuEdit.records[0];
    EXPECT_EQ(r.Speed_Transition, 1);
    EXPECT_EQ(r.Zoom_Transition, 1);
    // All three curves are CUT now, so the same step that was refused above moves the cut on from
    // None.
    cut->AdjustValue(kTestRight);
    EXPECT_EQ(Text(cut), "WP Cut Transition: Fade White");
    menu.Line(CameraMenu::kZoomTransition)->AdjustValue(kTestRight);
    EXPECT_EQ(r.Direction_Transition, 2); // leaving CUT makes all three LINEAR
}

TEST_F(CameraMenuTest, SpeedsZoomAndTheStopLine) {
    CameraMenu menu;
    GUITestModeItem* start = menu.Line(CameraMenu::kStartSpeed);
    CameraMenuEdit.records[0].Start_Speed = 0.05f;
    start->AdjustValue(kTestLeft);
    // The lower stop is 0.001, not 0. With one decimal it still reads 0.0.
    EXPECT_FLOAT_EQ(CameraMenuEdit.records[0].Start_Speed, 0.001f);
    EXPECT_EQ(Text(start), "WP Start Speed: 0.0");
    CameraMenuEdit.records[0].Start_Speed = 99.95f;
    start->AdjustValue(kTestRight);
    // From 99.95 a step would pass the upper stop, so the speed ends at exactly 100.
    EXPECT_FLOAT_EQ(CameraMenuEdit.records[0].Start_Speed, 100.0f);
    GUITestModeItem* zoom = menu.Line(CameraMenu::kZoom);
    // The step starts from the record's zoom, which SetUp cleared to 0, so the camera's distance
    // goes from 50 to 0.1 and not to 50.1.
    zoom->AdjustValue(kTestRight);
    EXPECT_FLOAT_EQ(gViewCamera.distance, 0.1f); // the zoom drives the camera's distance
    GUITestModeItem* stop = menu.Line(CameraMenu::kStopCameraPath);
    EXPECT_EQ(Text(stop), "Stop Path");
    // Accept switches the line between its two texts, so a second accept brings back the first.
    stop->AdjustValue(kTestAccept);
    EXPECT_EQ(Text(stop), "Restart Path");
    stop->AdjustValue(kTestAccept);
    EXPECT_EQ(Text(stop), "Stop Path");
}

TEST_F(CameraMenuTest, SaveWritesThePathAndTheTestCameraPath) {
    ASSERT_EQ(mkdir("Dev", 0755), 0);
    // The second file goes into Dev/Camera, so both levels are made before saving.
    ASSERT_EQ(mkdir("Dev/Camera", 0755), 0);
    CameraMenu menu;
    // Adds the second waypoint, so the files hold two.
    menu.Line(CameraMenu::kSetWaypoint)->AdjustValue(kTestAccept);
    GUITestModeItem* save = menu.Line(CameraMenu::kSavePath);
    save->AdjustValue(kTestAccept);
    EXPECT_EQ(Text(save), "Save Path");
    EXPECT_EQ(mDir.Read("Path.bin").size(), 368u);
    // An 8-byte head and 312 bytes for each waypoint: two waypoints make 632 bytes.
    EXPECT_EQ(mDir.Read("Dev/Camera/TestCameraPath.bin").size(), 8u + 312u * 2u);
    // Loading it back gives the same two waypoints.
    EditorPath.count = 1;
    menu.Line(CameraMenu::kLoadPath)->AdjustValue(kTestAccept);
    // The count was put back to 1 before loading, so the 2 comes from the file.
    EXPECT_EQ(EditorPath.count, 2);
    EXPECT_EQ(EditorPath.waypoints[1].z, 3.0f);
    EXPECT_FLOAT_EQ(CameraMenuEdit.records[1].Start_Speed, 40.0f);
}

TEST_F(CameraMenuTest, TheMoveLineTakesTheSticksAndClosingGivesThemBack) {
    // Created with new because destroying the menu is one of the steps under test.
    auto* menu = new CameraMenu();
    Press(menu, kPadDown);
    EXPECT_EQ(gTestCameraFlyEnabled, 0);
    Press(menu, kPadDown);
    Press(menu, kPadDown); // the look-at line without an actor: turning only
    EXPECT_EQ(gTestCameraFlyEnabled, 1);
    // Here the camera has the sticks but its panning is locked, so two flags describe the state.
    // Closing the menu must clear the lock and leave flying on.
    EXPECT_EQ(gTestCameraPanLocked, 1);
    delete menu;
    EXPECT_EQ(gTestCameraFlyEnabled, 1);
    EXPECT_EQ(gTestCameraPanLocked, 0);
}

} // namespace camera_menu_test

// The path editor menu over the editor path.

#include "engine/Spline.h"
#include "platform/ControllerState.h"
#include "scene/SceneCamera.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "testmode/EditorPath.h"
#include "testmode/PathMenu.h"
#include "testmode/TestModeState.h"
#include "testmode/TestModeSupport.h"

namespace path_menu_test {

// The menu works on globals: the view camera, the merged controller and the editor path. Each test
// starts from known values in all three and puts the path and controller back afterwards.
class PathMenuTest : public TestModeTest {
protected:
    void SetUp() override {
        TestModeTest::SetUp();
        mDir.Enter();
        gViewCamera = {};
        // A new waypoint takes x and y from here. The height of 300 is far from the 0 expected for
        // its z, so copying the camera's z would be noticed.
        gViewCamera.x = 12.5f, gViewCamera.y = -4.0f, gViewCamera.z = 300.0f;
        gMergedController = ControllerState{};
        EditorPath = {};
        // The look-at actor lives for the run: every test starts it where the first opening puts it.
        if (CStaticActor* actor = PathMenu_LookAtActor()) actor->SetPosition({0.0f, 900.0f, 0.0f});
    }
    void TearDown() override {
        gMergedController = ControllerState{};
        EditorPath = {};
        // The curve is kept apart from the path, so it is rebuilt after the path is cleared. The
        // other way round it would keep this test's points.
        EditorPath_RebuildSpline();
        TestModeTest::TearDown();
    }
    TempDir mDir;
};

TEST_F(PathMenuTest, OpensOnAFreshPathUnderTheCamera) {
    PathMenu menu;
    menu.Update();
    EXPECT_EQ(Text(menu.Line(PathMenu::kWaypoint)), "Waypoint: 0");
    EXPECT_EQ(Text(menu.Line(PathMenu::kMoveWaypoint)), "Move Waypoint: x = 12.50 y = -4.00 z = 0.00");
    EXPECT_EQ(Text(menu.Line(PathMenu::kLooping)), "Looping On");
    EXPECT_EQ(Text(menu.Line(PathMenu::kMoveActor)), "Move Actor: x = 0.00 y = 900.00 z = 0.00");
    // The path was empty before the menu opened, so this waypoint was made by opening it.
    EXPECT_EQ(EditorPath.count, 1);
    EXPECT_EQ(EditorPath.showPath, 1);
    EXPECT_EQ(EditorPath_Spline().GetVertexCount(), 1);
}

TEST_F(PathMenuTest, TheWaypointIndexReachesOnePastTheLast) {
    PathMenu menu;
    GUITestModeItem* index = menu.Line(PathMenu::kWaypoint);
    // Each press on the last waypoint adds one more: 1 + 2 = 3 waypoints, with indices 0 to 2.
    menu.Line(PathMenu::kSetWaypoint)->AdjustValue(kTestAccept);
    menu.Line(PathMenu::kSetWaypoint)->AdjustValue(kTestAccept);
    ASSERT_EQ(EditorPath.count, 3);
    EditorPath.current = 0;
    // Five steps from 0 would reach 5, but the index stops at 3, equal to the count and one past
    // the last waypoint.
    for (int i = 0; i < 5; ++i) index->AdjustValue(kTestRight);
    EXPECT_EQ(Text(index), "Waypoint: 3");
    // Set there adds two waypoints, both where the camera is.
    menu.Line(PathMenu::kSetWaypoint)->AdjustValue(kTestAccept);
    // Setting at the free index 3 fills it and adds index 4 after it, so 3 becomes 5 and the
    // current index becomes 4.
    EXPECT_EQ(EditorPath.count, 5);
    menu.Update();
    EXPECT_EQ(EditorPath_Spline().GetVertexCount(), 5);
    EXPECT_EQ(Text(index), "Waypoint: 4");
}

TEST_F(PathMenuTest, SticksMoveTheWaypointAndTheActor) {
    PathMenu menu;
    GUITestModeItem* move = menu.Line(PathMenu::kMoveWaypoint);
    // At rest nothing moves and the curve is not rebuilt.
    EditorPath_Spline().Clear();
    move->AdjustValue(kTestAccept);
    EXPECT_EQ(EditorPath_Spline().GetVertexCount(), 0);
    EXPECT_EQ(EditorPath.waypoints[0].z, 0.0f);

    // The action passed to the line stays the same throughout. The movement comes from the
    // controller state read on each call.
    gMergedController.mRightStick[1] = -1.0f; // pushed up: raises z
    move->AdjustValue(kTestAccept);
    EXPECT_FLOAT_EQ(EditorPath.waypoints[0].z, 1.0f);
    EXPECT_EQ(EditorPath_Spline().GetVertexCount(), 1);
    // With this button one full push moves 10 instead of 1, so z goes from 1 to 11.
    gMergedController.mButtons = BUTTON_LT;
    move->AdjustValue(kTestAccept);
    EXPECT_FLOAT_EQ(EditorPath.waypoints[0].z, 11.0f);
    // Both buttons together give a step of 0.1, which takes z from 11 to 11.1.
    gMergedController.mButtons = BUTTON_LT | BUTTON_RT;
    move->AdjustValue(kTestAccept);
    EXPECT_FLOAT_EQ(EditorPath.waypoints[0].z, 11.1f);

    // The left stick pushed up moves along the heading (here +y).
    gMergedController = ControllerState{};
    gMergedController.mLeftStick[1] = -1.0f;
    // With this button held one full push moves the actor 5, from y = 900 to 905.
    gMergedController.mButtons = BUTTON_LB;
    GUITestModeItem* actor = menu.Line(PathMenu::kMoveActor);
    actor->AdjustValue(kTestAccept);
    EXPECT_EQ(Text(actor), "Move Actor: x = 0.00 y = 905.00 z = 0.00");
}

TEST_F(PathMenuTest, SelectingAMoveLineStopsTheCameraFly) {
    PathMenu menu;
    // The first press down lands on a move line, which needs the sticks for itself. The second
    // leaves it, and the camera fly must come back on.
    Press(&menu, kPadDown);
    EXPECT_EQ(gTestCameraFlyEnabled, 0);
    Press(&menu, kPadDown);
    EXPECT_EQ(gTestCameraFlyEnabled, 1);
}

TEST_F(PathMenuTest, SaveAndLoadShowAFailureOnTheirLines) {
    PathMenu menu;
    GUITestModeItem* save = menu.Line(PathMenu::kSavePath);
    save->AdjustValue(kTestAccept);
    EXPECT_EQ(Text(save), "Save Path");
    const std::string saved = mDir.Read("Path.bin");
    // An ASSERT, because the patched byte further down relies on this file layout.
    ASSERT_EQ(saved.size(), 368u);
    // A second waypoint makes the path differ from the saved file, so the later load has something
    // to undo.
    menu.Line(PathMenu::kSetWaypoint)->AdjustValue(kTestAccept);
    {
        // 100 bytes are fewer than the 368 of a whole file, so the write fails part way.
        FileSizeLimit limit(100);
        save->AdjustValue(kTestAccept);
    }
    EXPECT_EQ(Text(save), "Save Path: FAILED, old files kept");
    EXPECT_EQ(mDir.Read("Path.bin"), saved);

    // Loading the saved path brings back one waypoint and rebuilds the curve.
    GUITestModeItem* load = menu.Line(PathMenu::kLoadPath);
    load->AdjustValue(kTestAccept);
    EXPECT_EQ(Text(load), "Load Path");
    EXPECT_EQ(EditorPath.count, 1);
    EXPECT_EQ(EditorPath_Spline().GetVertexCount(), 1);
    std::string tooMany = saved;
    // Only this one byte differs from a file that loaded a moment ago, so the refusal is due to it
    // alone.
    tooMany[4] = 31;
    mDir.Write("Path.bin", tooMany);
    load->AdjustValue(kTestAccept);
    EXPECT_EQ(Text(load), "Load Path: FAILED, path unchanged");
    EXPECT_EQ(EditorPath.count, 1);
}

TEST_F(PathMenuTest, TheCurrentMarkerPulsesBetweenItsLimits) {
    PathMenu menu;
    PathActor* actor = PathMenu_PathActor();
    ASSERT_NE(actor, nullptr);
    // The pulse advances once for each Render call, so the number of calls fixes the two values
    // checked next.
    for (int i = 0; i < 20; ++i) actor->Render();
    EXPECT_FLOAT_EQ(PathMarkerPulse, 0.75f);
    EXPECT_FLOAT_EQ(PathMarkerPulseRate, -0.05f);
    // Hidden paths draw nothing and do not pulse.
    EditorPath.showPath = 0;
    actor->Render();
    // With the rate at -0.05, one more pulse step would have moved the value off 0.75.
    EXPECT_FLOAT_EQ(PathMarkerPulse, 0.75f);
}

} // namespace path_menu_test

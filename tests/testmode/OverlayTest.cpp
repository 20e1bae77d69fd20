// The root list of the test mode: opening and leaving it, its camera fly and its read-out.

#include "testmode/TestModeSupport.h"

#include "platform/ControllerState.h"
#include "scene/SceneCamera.h"
#include "table/TableGlobals.h"
#include "testmode/GUITestModeOverlay.h"
#include "testmode/TestCamera.h"

#include <cmath>

namespace overlay_test {

// Tests the root list over a table: how the GUI manager opens and closes it, how the camera flies,
// how the rate lines step and how the list is hidden. The fixture sets the view camera, the fly's
// rates and switches and the controller flags, all of them globals. Open then takes the manager
// through its states as in play. The fly is tested first on TestCamera_Fly alone, one event at a
// time, and later through HandleInput, which flies the camera as well as working the list.
class OverlayTest : public TestModeTest {
protected:
    void SetUp() override {
        TestModeTest::SetUp();
        gViewCamera = SCameraParams{0, 0, 0, 90, 0, 90, 100, 1};
        // With these rates a full stick moves 10 units and turns 1 degree, which is what the
        // expected values below are counted in.
        gTestCameraMoveRate = 10.0f;
        gTestCameraRotateRate = gTestCameraPitchRate = 1.0f;
        gTestCameraFlyEnabled = 1;
        gTestCameraPanLocked = 0;
        gIgnoreUpdateCamera = 0;
        // Opening lowers the flags to 1 and leaving has to bring back 3, so every controller
        // starts at 3.
        for (ControllerState& c : gControllers) c.mFlags = 3;
    }

    // Opens the test mode as the GUI manager does when its state changes to 2 over a table.
    GUITestModeOverlay* Open() {
        GUIManager* gui = GUIManager::Instance();
        // This update has to come before the change to 2, so that the manager goes from a played
        // table into the test mode.
        gui->Update(); // the manager's first state: a table is played
        gui->SetNextState(2);
        gui->Update();
        // Null if the manager did not open the overlay, so the tests assert the result before
        // using it.
        return static_cast<GUITestModeOverlay*>(gui->mTestModeOverlay);
    }
};

// One event and the camera before and after it. The camera's values are x, y, z, the three angles,
// distance and zoom, in that order.
struct FlyCase {
    const char* name;
    uint32_t held;
    float lx, ly, rx, ry;
    SCameraParams before, after;
};

TEST_F(OverlayTest, TheSticksAndTriggersFlyTheViewCameraWithinItsLimits) {
    const SCameraParams start{0, 0, 0, 90, 0, 90, 100, 1};
    // At heading 90, stick up (ly = -1) adds 10 to x and stick right takes 10 from y. The heading
    // wraps, 0.5 - 1 giving 359.5, while the pitch stops at 20 and 180. In the held bits 0x1 is X,
    // 0x2 is B, 0x40 the left and 0x80 the right trigger. X turns the triggers to distance, kept
    // within 0 and 7500, and B to zoom; with both held the distance changes, 100 to 110.
    const FlyCase cases[] = {
        {"stick up moves along the heading", 0, 0, -1, 0, 0, start, {10, 0, 0, 90, 0, 90, 100, 1}},
        {"stick right moves to the right", 0, 1, 0, 0, 0, start, {0, -10, 0, 90, 0, 90, 100, 1}},
        {"right stick turns the heading", 0, 0, 0, -5, 0, start, {0, 0, 0, 90, 0, 85, 100, 1}},
        {"with B the second angle", 0x2, 0, 0, 1, 0, start, {0, 0, 0, 90, 1, 90, 100, 1}},
        {"the heading wraps",
         0,
         0,
         0,
         -1,
         0,
         {0, 0, 0, 90, 0, 0.5f, 100, 1},
         {0, 0, 0, 90, 0, 359.5f, 100, 1}},
        {"pitch up stops at 180",
         0,
         0,
         0,
         0,
         -10,
         {0, 0, 0, 175, 0, 90, 100, 1},
         {0, 0, 0, 180, 0, 90, 100, 1}},
        {"pitch down stops at 20",
         0,
         0,
         0,
         0,
         10,
         {0, 0, 0, 25, 0, 90, 100, 1},
         {0, 0, 0, 20, 0, 90, 100, 1}},
        {"triggers raise and lower", 0x80, 0, 0, 0, 0, start, {0, 0, 10, 90, 0, 90, 100, 1}},
        {"X and the left trigger near",
         0x1 | 0x40,
         0,
         0,
         0,
         0,
         {0, 0, 0, 90, 0, 90, 5, 1},
         {0, 0, 0, 90, 0, 90, 0, 1}},
        {"X and the right trigger far",
         0x1 | 0x80,
         0,
         0,
         0,
         0,
         {0, 0, 0, 90, 0, 90, 7495, 1},
         {0, 0, 0, 90, 0, 90, 7500, 1}},
        {"B zooms, never below 0.1",
         0x2 | 0x40,
         0,
         0,
         0,
         0,
         {0, 0, 0, 90, 0, 90, 100, 0.15f},
         {0, 0, 0, 90, 0, 90, 100, 0.1f}},
        {"B and the right trigger",
         0x2 | 0x80,
         0,
         0,
         0,
         0,
         {0, 0, 0, 90, 0, 90, 100, 2},
         {0, 0, 0, 90, 0, 90, 100, 2.1f}},
        {"X and B: distance, and the second angle",
         0x3 | 0x80,
         0,
         0,
         2,
         0,
         start,
         {0, 0, 0, 90, 2, 90, 110, 1}},
    };
    for (const FlyCase& c : cases) {
        gViewCamera = c.before;
        SGUIEvent e{};
        e.mButtonsHeld = c.held;
        e.mLeftStickX = c.lx;
        e.mLeftStickY = c.ly;
        e.mRightStickX = c.rx;
        e.mRightStickY = c.ry;
        TestCamera_Fly(e);
        const float got[8] = {gViewCamera.x,        gViewCamera.y,      gViewCamera.z,
                              gViewCamera.angleX,   gViewCamera.angleY, gViewCamera.angleZ,
                              gViewCamera.distance, gViewCamera.zoom};
        // Both arrays keep the same order, so the number k in a failure message names the value
        // that differs.
        const float want[8] = {c.after.x,      c.after.y,      c.after.z,        c.after.angleX,
                               c.after.angleY, c.after.angleZ, c.after.distance, c.after.zoom};
        for (int k = 0; k < 8; ++k) EXPECT_NEAR(got[k], want[k], 1e-3) << c.name << ", value " << k;
    }

    // A locked pan keeps the ground position but still turns; a switched-off fly does nothing.
    SGUIEvent both{};
    both.mLeftStickY = -1;
    both.mRightStickX = 1;
    gViewCamera = start;
    gTestCameraPanLocked = 1;
    // The same event pushes and turns: x stays 0 under the lock, and the heading still goes from
    // 90 to 91.
    TestCamera_Fly(both);
    EXPECT_EQ(gViewCamera.x, 0.0f);
    EXPECT_EQ(gViewCamera.angleZ, 91.0f);
    gTestCameraFlyEnabled = 0;
    // The heading stays at 91, where a second turn would have made it 92.
    TestCamera_Fly(both);
    EXPECT_EQ(gViewCamera.angleZ, 91.0f);
}

TEST_F(OverlayTest, OpeningOverATableBuildsTheRootListAndBackReturnsToTheGame) {
    GUITestModeOverlay* overlay = Open();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(GUIManager::Instance()->GetTopUI(), overlay);
    // SetUp left the distance at 100; opening the test mode brings it to 0.
    EXPECT_EQ(gViewCamera.distance, 0.0f);
    EXPECT_EQ(gControllers[0].mFlags, 1u); // the left stick no longer moves the selection
    // The two rate lines show 0.01 more than the rate they hold: 1.0 reads 1.01 and 10.0 reads
    // 10.01.
    EXPECT_EQ(Text(overlay->Line(0)), "Camera Rotate Rate: 1.01");
    EXPECT_EQ(Text(overlay->Line(1)), "Camera Move Rate: 10.01");
    EXPECT_EQ(Text(overlay->Line(2)), "Ignore Update Camera: Off");
    EXPECT_EQ(Text(overlay->Line(3)), "LIGHTS");
    EXPECT_EQ(overlay->GetChildCount(), 24);
    EXPECT_EQ(Text(overlay->Line(13)), "EMULATION MENU");
    EXPECT_EQ(Text(overlay->Line(21)), "Vantor Sol/Lamps");
    EXPECT_EQ(Text(overlay->Line(22)), "GPU FX");
    EXPECT_EQ(Text(overlay->Line(23)), "PARTICLES");

    // The overlay pointer must not be used after this press, since the manager lets go of the
    // overlay; the checks below go through the manager.
    EXPECT_EQ(Press(overlay, kPadBack), 2);
    GUIManager* gui = GUIManager::Instance();
    EXPECT_EQ(gui->mTestModeOverlay, nullptr);
    EXPECT_EQ(gui->mUICount, 0);
    EXPECT_EQ(gui->mCurrentState, 0);
    EXPECT_EQ(gControllers[0].mFlags, 3u); // and the front end gets the left stick back
}

TEST_F(OverlayTest, TheRateAndIgnoreLinesStepAsTheCameraNeeds) {
    GUITestModeOverlay* overlay = Open();
    ASSERT_NE(overlay, nullptr);
    GUITestModeItem* rotate = overlay->Line(0);
    GUITestModeItem* move = overlay->Line(1);
    GUITestModeItem* ignore = overlay->Line(2);

    // Down from 0.1 the step is 0.01, and up from 0.2 it is 0.1, so a slow camera can still be set
    // finely.
    gTestCameraMoveRate = 0.1f;
    move->AdjustValue(kTestLeft);
    EXPECT_NEAR(gTestCameraMoveRate, 0.09f, 1e-6);
    // Twenty steps of 0.01 from 0.09 would pass zero; the rate has to hold at 0.01, or the camera
    // would stop or fly backwards.
    for (int k = 0; k < 20; ++k) move->AdjustValue(kTestLeft);
    EXPECT_NEAR(gTestCameraMoveRate, 0.01f, 1e-6);
    EXPECT_EQ(Text(move), "Camera Move Rate: 0.02");
    move->AdjustValue(kTestRight);
    EXPECT_NEAR(gTestCameraMoveRate, 0.02f, 1e-6);
    gTestCameraMoveRate = 0.2f;
    move->AdjustValue(kTestRight);
    EXPECT_NEAR(gTestCameraMoveRate, 0.3f, 1e-6);
    // From 0.3 about a thousand steps of 0.1 reach 100, and the rest press against the limit. The
    // limit is stored as it is, so the exact comparison holds.
    for (int k = 0; k < 1100; ++k) move->AdjustValue(kTestRight);
    EXPECT_EQ(gTestCameraMoveRate, 100.0f);
    // Accept drops the rate from 100 to a small fixed value, shown as 0.51.
    move->AdjustValue(kTestAccept);
    EXPECT_EQ(Text(move), "Camera Move Rate: 0.51");

    for (int k = 0; k < 200; ++k) rotate->AdjustValue(kTestRight);
    EXPECT_EQ(gTestCameraRotateRate, 10.0f);
    EXPECT_EQ(gTestCameraPitchRate, 10.0f); // the pitch follows the rotate rate

    ignore->AdjustValue(kTestRight);
    EXPECT_EQ(gIgnoreUpdateCamera, 1);
    // Accept leaves this switch as it was, so it still reads On.
    ignore->AdjustValue(kTestAccept);
    EXPECT_EQ(Text(ignore), "Ignore Update Camera: On");
    ignore->AdjustValue(kTestLeft);
    EXPECT_EQ(gIgnoreUpdateCamera, 0);
}

TEST_F(OverlayTest, TheLeftStickHidesTheRootListWhileTheCameraStillFlies) {
    GUITestModeOverlay* overlay = Open();
    ASSERT_NE(overlay, nullptr);
    // Emptied before each Render, so the list holds only what that one call drew.
    gRec.texts.clear();
    overlay->Render();
    ASSERT_FALSE(gRec.texts.empty());
    EXPECT_NE(gRec.texts[0].find("X:0.0"), std::string::npos); // the read-out first

    SGUIEvent e{};
    // 0x0400 is the left stick's button: its press flips the visibility and answers 3, and the
    // stick pushed up in the same event still flies the camera.
    e.mButtonsPressed = e.mButtonsHeld = 0x0400;
    e.mLeftStickY = -1.0f;
    EXPECT_EQ(overlay->HandleInput(&e), 3);
    EXPECT_EQ(overlay->mVisible, 0);
    gRec.texts.clear();
    overlay->Render();
    // Hidden means nothing is drawn at all, neither the lines nor the camera read-out.
    EXPECT_TRUE(gRec.texts.empty());
    e.mButtonsPressed = e.mButtonsHeld = 0;
    overlay->HandleInput(&e);
    // Two inputs at 10 units each give 20, so the input that hid the list flew the camera too.
    EXPECT_NEAR(gViewCamera.x, 20.0f, 1e-4); // flown on both inputs

    // Entries that open nothing leave the root list as it is.
    e.mButtonsPressed = e.mButtonsHeld = 0x0400;
    // A second press of the stick shows the list again, which the entry test below needs.
    overlay->HandleInput(&e);
    for (int k = 0; k < 5; ++k) Press(overlay, kPadDown); // "ANIMATIONS"
    EXPECT_EQ(Text(overlay->mSelected), "ANIMATIONS");
    EXPECT_EQ(Press(overlay, kPadAccept), 2);
    // The entry pushed no menu, so the root list is still on top and still visible.
    EXPECT_EQ(GUIManager::Instance()->GetTopUI(), overlay);
    EXPECT_EQ(overlay->mVisible, 1);
}

} // namespace overlay_test

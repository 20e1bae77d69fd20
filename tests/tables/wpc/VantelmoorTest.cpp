// Vantelmoor: Outrell's goals read from the display text, its display-state texts and the tilt
// hold after a launch, the turret and video-mode cameras, the launch of a ball a trap holds; its
// turret and ball cradle on a fixture playfield.

#include "support/tables/ExtToyFixture.h"
#include "support/tables/RomTableRig.h"

#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/PBObjectKit.h"
#include "table/CPBPlayerInfo.h"
#include "tables/wpc/Vantelmoor.h"
#include "tables/wpc/VantelmoorToys.h"

#include <cmath>

namespace vantelmoor_test {

// Exercises the table in two ways. The first fixture runs whole frames: display texts and sounds
// are put on a timeline, Frames plays them, and the tests read the goals, tilt, launch and camera
// fields that result. The second builds the turret and cradle on a small playfield and steps them
// with Updates, with a ball and a TableVoices of its own. The two meet in table fields such as
// mBallInTurret and mCradleFrames, which the toys write and the camera tests set by hand.
class VantelmoorTest : public rom_table_rig::RomRigTest<CPBTableVantelmoor> {
protected:
    // This schedules the text for the given frame; the table sees it once Frames has run that
    // frame.
    void Show(int frame, const std::string& text) { ShowAt(frame, 0x386, text); }
};

TEST_F(VantelmoorTest, GoalsReadTheDisplayTextInTheirSoundsWindows) {
    struct Case {
        int command;
        std::string text;
        int goal;
        bool recorded;
    };
    // The explicit length in the first 189 row keeps the embedded zero, which a plain literal
    // would lose. With the terminator added below, the display holds 5 followed by two zeros,
    // while 5,000,000 starts with the same digit and must not count.
    const Case cases[] = {{178, "POSSIBLE SELECTIONS:", 0, true},
                          {189, std::string("5\0", 2), 8, true},
                          {189, "5,000,000", 8, false},
                          {165, "10", 4, true},
                          {6, "", 1, true},
                          {166, "", 9, true}};
    Play();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ForgetGoals();
        // Blanking the display keeps the previous case's text from being read in this case's
        // window.
        Show(timeline.Frame(), "");
        timeline.Sound(timeline.Frame() + 1, c.command);
        // The text comes four frames after the sound, so the goal's window must still be open
        // then. Frames(6) runs offsets 0 to 5 and so includes this write. The terminator is
        // appended here because the text may contain zeros itself.
        timeline.Text(timeline.Frame() + 5, WpcAddressSpace, 0x386, c.text + std::string(1, '\0'));
        Frames(6);
        EXPECT_EQ(HasGoal(c.goal), c.recorded);
    }
    ForgetGoals();
    Show(timeline.Frame(), "");
    // Command 300 is played one frame ahead of 137, so it is already in the history when 137 looks
    // for it.
    timeline.Sound(timeline.Frame(), 300);
    timeline.Sound(timeline.Frame() + 1, 137);
    Frames(2);
    EXPECT_TRUE(HasGoal(7)) << "command 300 among the last ten";
}

TEST_F(VantelmoorTest, TheDisplayStatesAndTheTiltHoldAfterALaunch) {
    Play();
    T()->LaunchBall(nullptr);
    ASSERT_EQ(T()->mLaunchTimer, 300);
    Show(timeline.Frame(), "TILT");
    // The launch count of 300 still stands at 1 after 299 updates, so the tilt text is held back.
    // The next two updates take it to zero and one past it.
    Frames(299);
    EXPECT_EQ(gTilted, 0);
    Frames(2);
    EXPECT_EQ(gTilted, 1);
    Show(timeline.Frame(), "GRAND CHAMPION");
    Frames(1);
    Emu_SetSwitch(16, 0);
    EXPECT_EQ(T()->ShowsState(kRomStateInitials), 0) << "without switches 15 to 17";
    for (int sw : {15, 16, 17}) Emu_SetSwitch(sw, 1);
    EXPECT_EQ(T()->ShowsState(kRomStateInitials), 1);
    // The switches stay closed from the check before, so this tests a second title text for the
    // same state.
    Show(timeline.Frame(), "TOP MARKSMEN");
    Frames(1);
    EXPECT_EQ(T()->ShowsState(kRomStateInitials), 1);
}

TEST_F(VantelmoorTest, ALaunchTakesABallATrapHoldsAndLeavesTheLaunchFlag) {
    Play();
    // With every ball in play and then one marked as trapping, no idle ball is left, so the launch
    // has to take the one the trap holds.
    for (int i = 0; i < T()->mBallCount; ++i) T()->mBalls[i]->mState = kPBBallInPlay;
    T()->mBalls[1]->mState = kPBBallTrapping;
    // The flag is cleared beforehand so that a launch which set it would be noticed.
    T()->mLaunchCameraFlag = 0;
    T()->LaunchBall(nullptr);
    EXPECT_EQ(T()->mLaunchState, 1);
    EXPECT_EQ(T()->mLaunchCameraFlag, 0);
    EXPECT_EQ(T()->mLaunchTimer, 300);
}

TEST_F(VantelmoorTest, TheTurretCameraHandsBackAfterACradleTouchInAMultiball) {
    Play();
    T()->mCameraMode = 1;
    T()->mBalls[0]->mState = kPBBallInPlay;
    T()->mBalls[1]->mState = kPBBallInPlay;
    T()->SetSwitch(31, 1);
    EXPECT_EQ(T()->mTurretCameraOn, 0) << "a multiball without a cradle touch";
    // Five is the count a cradle touch sets, as the turret's catch test shows. Four updates leave
    // 1, and the fifth ends it and gives the camera back.
    T()->mCradleFrames = 5;
    T()->SetSwitch(31, 1);
    EXPECT_EQ(T()->mTurretCameraOn, 1);
    EXPECT_EQ(T()->mCradleInMultiball, 1);
    Frames(4);
    EXPECT_EQ(T()->mTurretCameraOn, 1);
    Frames(1);
    EXPECT_EQ(T()->mTurretCameraOn, 0) << "handed back in the update in which the cradle's count ends";
    EXPECT_EQ(T()->mCradleInMultiball, 0);
    EXPECT_EQ(T()->mCameraHoldMs, 250);
    // A turret holding a ball leaves the camera alone.
    T()->mBalls[1]->mState = kPBBallNone;
    // These frames let the camera hold run out: at 16 ms each they last 256 ms, just over the 250
    // set by the hand-back.
    Frames(16);
    T()->mBallInTurret = 1;
    T()->SetSwitch(31, 1);
    EXPECT_EQ(T()->mTurretCameraOn, 0);
}

TEST_F(VantelmoorTest, TheVideoModeTakesTheCameraUntilItsSolenoid) {
    Play();
    for (int i = 0; i < T()->mBallCount; ++i) T()->mBalls[i]->mState = kPBBallNone;
    T()->mCameraMode = 1;
    // The cue is a pair of texts in consecutive frames. Both are scheduled before Frames runs; the
    // second half of the test keeps the first text and changes the second, and the camera stays
    // put.
    Show(timeline.Frame(), "VIDEO MODE");
    Show(timeline.Frame() + 1, "TO MOVE SIGHT");
    Frames(2);
    EXPECT_EQ(T()->mVideoCamOn, 1);
    EXPECT_EQ(T()->mCameraMode, 9);
    T()->OnSolenoid(20, 1);
    EXPECT_EQ(T()->mVideoCamOn, 0);
    // The camera returns to the player's stored setting, not to the mode 1 written above.
    EXPECT_EQ(T()->mCameraMode, CPBPlayerInfo::Instance()->GetCameraMode(0));
    Show(timeline.Frame(), "VIDEO MODE");
    Show(timeline.Frame() + 1, "SHOOT");
    Frames(2);
    EXPECT_EQ(T()->mVideoCamOn, 0) << "another text after it";
}

class VantelmoorTurretTest : public ext_toy_fixture::ExtToyTest<CPBTableVantelmoor> {
protected:
    // The base fixture comes first because the ball needs its playfield. TearDown goes in the
    // reverse order, releasing the voices while the fixture still exists.
    void SetUp() override {
        ExtToyTest::SetUp();
        ball = BallInPlay();
        voices = std::make_unique<table_voices::TableVoices>();
    }
    void TearDown() override {
        voices.reset();
        ExtToyTest::TearDown();
    }
    // Top 40, speed 2, home at 1, mark at 20, switches 71 and 72, 2 degrees a unit, shots 100 to
    // 100, the wall for 50 ms.
    CPBUnique* Turret() {
        CPBUnique* turret = ToyWith("Turret", "VNTTurretSetCB", {40, 2, 1, 20, 71, 72, 2, 100, 100, 0, 50},
                                    {}, {0, 0, 0}, 73);
        return turret;
    }
    VantelmoorTurretState* S(CPBUnique* t) { return PBUnique_State<VantelmoorTurretState>(t); }
    CPBBall* ball = nullptr;
    std::unique_ptr<table_voices::TableVoices> voices;
};

TEST_F(VantelmoorTurretTest, TheSwingSlowsAtBothEnds) {
    // The factor is 1 in the middle and falls toward each end: 3 units from home it is 3/6, and 3
    // units from the top it is 3/5.5. It stays above zero at the ends themselves, since a zero
    // factor would leave the turret unable to move off.
    const std::pair<float, float> cases[] = {{0, 0.05f}, {3, 0.5f}, {20, 1}, {37, 0.54545456f}, {40, 0.18f}};
    for (const auto& [angle, factor] : cases)
        EXPECT_FLOAT_EQ(VantelmoorTurret_SpeedFactor(angle, 40), factor) << angle;
}

TEST_F(VantelmoorTurretTest, TheMotorSwingsItAndTheSwitchesReadItsAngle) {
    CPBUnique* t = Turret();
    field->Finish();
    EXPECT_EQ(Emu_GetSwitch(71), 1);
    t->onSolenoid(t, 1, 9);
    Updates(t, 1);
    // The start pause of 1 ms is counted out before the step of the same update.
    EXPECT_FLOAT_EQ(S(t)->angle, 2.0f * 0.05f);
    EXPECT_EQ(voices->effectVoice.mRepeatCount, -1);
    Updates(t, 2);
    EXPECT_GT(S(t)->angle, 0.0f);
    int markOpened = 0;
    // The loop stops at the first update in which the mark switch reads open, and its limit makes
    // a stuck turret fail instead of hang. With a speed of 2 and a factor of at most 1, the angle
    // then lies only slightly past 20.
    for (int i = 0; i < 200 && !markOpened; ++i) {
        Updates(t, 1);
        if (Emu_GetSwitch(72) == 0) markOpened = 1;
    }
    EXPECT_EQ(markOpened, 1);
    EXPECT_GE(S(t)->angle, 20.0f);
    EXPECT_LE(S(t)->angle, 25.0f);
    EXPECT_EQ(Emu_GetSwitch(71), 0) << "away from home";
    EXPECT_FLOAT_EQ(Rotation(t).z, S(t)->angle * 2.0f);
    t->onSolenoid(t, 0, 9);
    // The motor gets three updates to stop before the angle is recorded; the exact comparison
    // after three more shows that no drift remains.
    Updates(t, 3);
    EXPECT_EQ(S(t)->motorOn, 0);
    const float stopped = S(t)->angle;
    Updates(t, 3);
    EXPECT_EQ(S(t)->angle, stopped);
}

TEST_F(VantelmoorTurretTest, ItCatchesABallAndFiresItAlongItsAim) {
    CPBUnique* t = Turret();
    CPBUnique* cradle = Toy("Cradle", "VNTBallCradleSetCB");
    field->Finish();
    ball->SetPosition(0, 50, 0);
    Touch(t, ball);
    EXPECT_EQ(ball->mState, kPBBallCaptive);
    EXPECT_EQ(table->mBallInTurret, 1);
    S(t)->angle = 45.0f; // turned 90 degrees
    // The captive ball is carried round with the turret: 45 units at 2 degrees each make a quarter
    // turn, which takes (0, 50) to (-50, 0).
    Updates(t, 1);
    const CVector3 at = PBActor_Position(ball->BallActor());
    EXPECT_NEAR(at.x, -50.0f, 1e-3f);
    EXPECT_NEAR(at.y, 0.0f, 1e-3f);
    // The third argument selects the action: 9 ran the motor, 1 fires. Both shot limits are 100,
    // so the speed is exact and the quarter turn sends the ball along negative x.
    t->onSolenoid(t, 1, 1);
    EXPECT_EQ(ball->mState, kPBBallInPlay);
    EXPECT_EQ(table->mBallInTurret, 0);
    EXPECT_NEAR(ball->mVelocity.x, -100.0f, 1e-3f);
    EXPECT_NEAR(ball->mVelocity.y, 0.0f, 1e-3f);
    Touch(t, ball);
    EXPECT_EQ(ball->mState, kPBBallInPlay) << "no catch within 100 ms of a shot";
    // Seven updates of 16 ms make 112 ms, enough to pass the 100 ms block; six would give only 96.
    Updates(t, 7);
    Touch(t, ball);
    EXPECT_EQ(ball->mState, kPBBallCaptive);
    Touch(cradle, ball);
    EXPECT_EQ(table->mCradleFrames, 5);
}

} // namespace vantelmoor_test

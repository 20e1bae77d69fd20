// The captive ball and the bumper that passes hits to it.

#include "ObjectKitFixture.h"

#include "objects/CPBTrappedBall.h"

#include <algorithm>

namespace trapped_ball_test {

using namespace object_kit_test;

// A trapped-ball actor that remembers where it was put.
class RecordingBallActor : public CPBTrappedBallActor {
public:
    // Returns the new count, which is above zero and so also reads as success.
    int Create() override { return ++created; }
    int Refresh() override { return ++refreshes; }
    // The comma expression stores the slot and then returns 1; the other arguments are not
    // recorded.
    int BindEnvMap(int slot, float, float, float, float) override { return envSlot = slot, 1; }
    void SetPosition(float x, float y, float z) override { position = {x, y, z}; }
    void AttachTo(CActor*) override {}
    int created = 0, refreshes = 0, envSlot = -1;
    CVector3 position = {};
};

CPBTrappedBallActor* MakeRecordingActor(int) {
    return new RecordingBallActor();
}

// A hit goes from the bumper's contact callback to the linked captive ball, whose updates then
// move its actor along the lane. The tests read the ball's place from that actor and the switches
// from gEvents.
class TrappedBallTest : public ObjectKitTest {
protected:
    void SetUp() override {
        ObjectKitTest::SetUp();
        // The maker has to be in place before a ball is made, because Actor() casts without a
        // check and relies on getting the recording kind.
        PBTrappedBallActor_SetMaker(MakeRecordingActor);
    }
    void TearDown() override {
        // The maker outlives the fixture object, so it is cleared here to keep the recording actor
        // out of later tests.
        PBTrappedBallActor_SetMaker(nullptr);
        ObjectKitTest::TearDown();
    }
    // A lane from (0, 0, 0) 101 long toward +y: max hit speed 50, switch distance 40, 10 bounce
    // frames, rest switch 9; deceleration and roll factor for roll mode.
    CPBTrappedBall* MakeBall(float deceleration = 0, float rollFactor = 0) {
        PBObjectDef d =
            Describe(PB_OBJECTTYPE_TRAPPED_BALL, "Captive", {50, 40, 10, 9, deceleration, rollFactor});
        d.vertCount = 1;
        d.verts[0] = {0, 101, 0};
        d.envMapIndex = 12;
        return Make<CPBTrappedBall>(d);
    }
    CPBTrappedBumper* MakeBumper(float hideBall = 0) {
        PBObjectDef d = Describe(PB_OBJECTTYPE_TRAPPED_BUMPER, "CaptiveFront", {hideBall}, 8);
        // The bumper finds its ball by this name, so it must match the one given in MakeBall. The
        // first test checks the link after field->Finish().
        std::strcpy(d.links[0], "Captive");
        d.linkCount = 1;
        return Make<CPBTrappedBumper>(d);
    }
    static RecordingBallActor* Actor(CPBTrappedBall* ball) {
        return static_cast<RecordingBallActor*>(ball->mBallActor);
    }
    static void Hit(CPBTrappedBumper* bumper, CPBBall* ball) {
        Touch(CPBTrappedBumper::ContactCallback, bumper, ball);
    }
};

TEST_F(TrappedBallTest, ABounceGoesOutToAReachThatGrowsWithTheHitAndBack) {
    CPBTrappedBall* captive = MakeBall();
    CPBTrappedBumper* bumper = MakeBumper();
    field->Finish();
    ASSERT_NE(captive, nullptr);
    ASSERT_EQ(bumper->mLinked, captive);
    EXPECT_NEAR(captive->mPathLength, 101.0f, 1e-3f);
    EXPECT_EQ(Actor(captive)->created, 1);
    EXPECT_EQ(Actor(captive)->envSlot, 12);
    EXPECT_EQ(gEvents, std::vector<std::string>{"switch 9 1"}); // resting at creation

    gEvents.clear();
    Hit(bumper, BallAt({0, -80, 72}, {0, 25, 0}));
    EXPECT_EQ(gEvents, std::vector<std::string>{"switch 9 0"});
    // The reach is hit speed over maximum speed times the lane less one: 25 / 50 * 100 = 50.
    // Spread over 10 bounce frames, that makes a step of 5.
    EXPECT_FLOAT_EQ(captive->mStep, 5.0f);
    // The ball is at 50 after update 10 and at 50 - 8 * 5 = 10 after update 18. Update 19 then
    // puts it straight to rest, so a bounce takes 19 updates and not 20.
    for (int update = 1; update <= 19; ++update) {
        captive->Update();
        if (update == 10) {
            EXPECT_NEAR(Actor(captive)->position.y, 50.0f, 1e-3f);
            EXPECT_EQ(gEvents.back(), "switch 7 1"); // the peak passes the switch distance
        }
        if (update == 18) {
            EXPECT_NEAR(Actor(captive)->position.y, 10.0f, 1e-3f);
        }
    }
    EXPECT_TRUE(Near(Actor(captive)->position, {0, 0, 0}, 0));
    EXPECT_EQ(gEvents.back(), "switch 9 1");
    EXPECT_EQ(captive->mFrameCounter, 0);

    // A harder hit than the maximum reaches one short of the lane's end; a weak one does not
    // reach the switch distance.
    struct Case {
        float speed, peak;
        bool switches;
    };
    // 80 is cut to the maximum of 50 and reaches 100. 15 reaches 15 / 50 * 100 = 30, short of the
    // switch distance of 40.
    for (const Case& c : {Case{80, 100, true}, Case{15, 30, false}}) {
        gEvents.clear();
        captive->Hit(c.speed);
        for (int i = 0; i < 10; ++i) captive->Update();
        EXPECT_NEAR(Actor(captive)->position.y, c.peak, 1e-3f) << c.speed;
        EXPECT_EQ(std::count(gEvents.begin(), gEvents.end(), "switch 7 1"), c.switches ? 1 : 0) << c.speed;
        // Brings the ball back to rest, so that the next hit starts a new bounce.
        for (int i = 0; i < 10; ++i) captive->Update();
    }
}

TEST_F(TrappedBallTest, AnEmulatedTablePulsesTheLaneSwitchAtThePeak) {
    table->mEmulated = 1;
    CPBTrappedBall* captive = MakeBall();
    captive->Hit(50.0f);
    for (int i = 0; i < 10; ++i) captive->Update();
    // With emulation the lane switch is pulsed, where the test above sees a plain closing event.
    EXPECT_TRUE(Pulsed(7, 100));
}

TEST_F(TrappedBallTest, ARollingBallSlowsBouncesOffTheEndAndRollsBack) {
    table->mEmulated = 1;
    // A deceleration above zero is what sets this ball apart from the bouncing ones above, which
    // are made with 0 for both values.
    CPBTrappedBall* captive = MakeBall(1.0f, 1.0f);
    captive->Hit(30.0f);
    float furthest = 0.0f;
    int frames = 0;
    // Hit itself must already lift the distance above zero, or this loop would not start. The
    // limit of 200 keeps a ball that never returns from hanging the test.
    while (captive->mDistance > 0.0f && frames < 200) {
        captive->Update();
        furthest = std::max(furthest, captive->mDistance);
        ++frames;
        if (frames == 3) {
            captive->Hit(30.0f); // a hit while it rolls only opens the rest switch again
            // The step loses 1 an update, so 30 has become 27 after three. The second hit must
            // leave it there and not set it back to 30.
            EXPECT_FLOAT_EQ(captive->mStep, 27.0f);
        }
    }
    // The exact match shows that the ball is stopped at the lane's end and does not overshoot it
    // by part of a step.
    EXPECT_FLOAT_EQ(furthest, captive->mPathLength);
    EXPECT_TRUE(Pulsed(7, 100));
    EXPECT_EQ(captive->mDistance, 0.0f);
    EXPECT_LT(frames, 200);
}

TEST_F(TrappedBallTest, ABallComingDownTheTableMovesNothingButStillClosesTheBumperSwitch) {
    CPBTrappedBall* captive = MakeBall();
    CPBTrappedBumper* bumper = MakeBumper();
    field->Finish();
    Hit(bumper, BallAt({0, 80, 72}, {0, -25, 0}));
    EXPECT_EQ(captive->mFrameCounter, 0);
    // The bumper reports its own switch 8 from its update, apart from whether the captive ball was
    // moved.
    bumper->Update();
    EXPECT_EQ(gEvents.back(), "switch 8 1");
    EXPECT_NE(bumper->mBallActor, nullptr);
    EXPECT_EQ(MakeBumper(1)->mBallActor, nullptr); // "Vars" 0 hides its ball
}

} // namespace trapped_ball_test

// Stand-up targets and their poppers, optos and proximity switches.

#include "ObjectKitFixture.h"

#include "objects/CPBOpto.h"
#include "objects/CPBTarget.h"

namespace target_test {

using namespace object_kit_test;

class TargetTest : public ObjectKitTest {
protected:
    void SetUp() override {
        ObjectKitTest::SetUp();
        table->mEmulated = 1;
    }
    // Mode, pulse, hit angle 10, maximum 30, return rate -5, hit rate 10, minimum speed.
    CPBTarget* MakeTarget(int mode = 0, int pulse = 0, float minimumSpeed = 0, const char* name = "Target") {
        return Make<CPBTarget>(
            Describe(PB_OBJECTTYPE_TARGET, name, {float(mode), float(pulse), 10, 30, -5, 10, minimumSpeed}));
    }
};

TEST_F(TargetTest, AHitPulsesTheSwitchForItsPulseTime) {
    struct Case {
        int mode, pulse;
        float minimumSpeed;
        CVector3 velocity;
        int pulsed; // ms, or 0 for no reaction
    };
    const Case cases[] = {
        {0, 0, 0, {0, -5, 0}, 100}, // a pulse time of 0 stands for 100 ms
        {0, 250, 0, {0, 5, 0}, 250},
        {1, 50, 0, {0, -5, 0}, 0}, // mode 1 takes balls moving toward +y only
        {1, 50, 0, {0, 5, 0}, 50},
        {0, 50, 10, {0, 6, 7.9f}, 0}, // below the minimum speed (all three axes count)
        {0, 50, 10, {0, 6, 8}, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mode << " " << c.pulse << " " << c.velocity.y);
        Reload();
        table->mEmulated = 1;
        CPBTarget* target = MakeTarget(c.mode, c.pulse, c.minimumSpeed);
        target->mMechSounds[0] = {kPBSoundGeneric, 20, 20, 1, 0};
        Touch(CPBTarget::ContactCallback, target, BallAt({0, -100, 72}, c.velocity));
        EXPECT_EQ(target->mContact, c.pulsed ? 1 : 0);
        EXPECT_EQ(c.pulsed ? Pulsed(7, c.pulsed) : Emu_GetSwitch(7) == 0, true);
        EXPECT_EQ(CountSound(TableSoundId(20)), c.pulsed ? 1 : 0);
    }
}

TEST_F(TargetTest, APushingTargetSwingsOutToItsMaximumAndBack) {
    CPBTarget* target = MakeTarget();
    target->mPhysics.maxTransferVel = 8.0f;
    Touch(CPBTarget::ContactCallback, target, BallAt({0, -100, 72}, {0, 20, 0}), {0.6f, -0.8f, 0});
    EXPECT_TRUE(Near(target->mPushVector, {4.8f, -6.4f, 0}, 1e-5f));
    EXPECT_FLOAT_EQ(Rotation(target).x, 10.0f);
    std::vector<float> angles;
    for (int i = 0; i < 10 && (angles.empty() || angles.back() != 0.0f); ++i) {
        target->Update();
        angles.push_back(Rotation(target).x);
    }
    // Out at the hit rate, clamped at the maximum, back at the return rate until below 0.
    EXPECT_EQ(angles, (std::vector<float>{20, 30, 30, 25, 20, 15, 10, 5, 0}));
}

TEST_F(TargetTest, APopperJumpsWithTheSpeedOfTheBallThatHitsItsTarget) {
    struct Case {
        float speed, maximumFactor, popVelocity;
    };
    // Minimum speed 10 gives 1, the table's maximum speed 110 the maximum factor; a pop of 0 or
    // less does nothing.
    const Case cases[] = {{10, 3, 1}, {60, 3, 2}, {110, 3, 3}, {5, 3, 0.9f}, {0, 21, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        Reload();
        table->mBallSpeedLimit = 110.0f;
        CPBTarget* target = MakeTarget();
        PBObjectDef d = Describe(PB_OBJECTTYPE_TARGET_POPPER, "Popper", {0.25f, c.maximumFactor, 10});
        d.linkCount = 1;
        std::strcpy(d.links[0], "Target");
        CPBTargetPopper* popper = Make<CPBTargetPopper>(d);
        field->Finish();
        ASSERT_EQ(target->mPopper, popper);
        Touch(CPBTarget::ContactCallback, target, BallAt({0, -100, 72}, {0, c.speed, 0}));
        EXPECT_NEAR(popper->mPopVelocity, c.popVelocity, 1e-5f);
        EXPECT_EQ(popper->mPopping, c.popVelocity > 0 ? 1 : 0);
    }
    // Up by 1, 0.75, 0.5, 0.25, 0, -0.25 ...: back at rest after 9 frames.
    CPBTargetPopper* popper = static_cast<CPBTargetPopper*>(table->FindObject("Popper"));
    popper->mPopVelocity = 1.0f;
    popper->mPopping = 1;
    int frames = 0;
    while (popper->mPopping && frames < 20) {
        popper->Update();
        ++frames;
        if (frames == 4) {
            EXPECT_FLOAT_EQ(Position(popper).z, 2.5f);
        }
    }
    EXPECT_EQ(frames, 9);
    EXPECT_FLOAT_EQ(Position(popper).z, 0.0f);
}

TEST_F(TargetTest, AnOptoReportsNothingWhileItsBeamIsOff) {
    CPBOpto* opto = Make<CPBOpto>(Describe(PB_OBJECTTYPE_OPTO, "Opto", {}, 7, 12));
    ASSERT_NE(opto, nullptr);
    EXPECT_EQ(opto->mAffectsPhysics, 0);
    CPBBall* ball = BallAt({0, 0, 72}, {0, 10, 0});
    opto->OnSolenoid(0, 12);
    for (int i = 0; i < 5; ++i) {
        Touch(CPBOpto::ContactCallback, opto, ball);
        opto->Update();
    }
    EXPECT_EQ(Emu_GetSwitch(7), 0);
    EXPECT_TRUE(gEvents.empty());
    opto->OnSolenoid(1, 12);
    Touch(CPBOpto::ContactCallback, opto, ball);
    EXPECT_TRUE(Pulsed(7, 100));
    opto->Update();
    opto->Update();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"switch 7 1", "switch 7 0"}));
}

TEST_F(TargetTest, AProximitySwitchSoundsOncePerRunOfContacts) {
    PBObjectDef d = Describe(PB_OBJECTTYPE_PROXIMITY, "Proximity", {});
    d.sound = {kPBSoundGeneric, 22, 22, 1, 0};
    CPBProximity* proximity = Make<CPBProximity>(d);
    CPBBall* ball = BallAt({0, 0, 72}, {0, 10, 0});
    // A frame: the objects' update, then the ball's contacts.
    auto frames = [&](int n, bool touched) {
        for (int i = 0; i < n; ++i) {
            proximity->Update();
            if (touched) Touch(CPBProximity::ContactCallback, proximity, ball);
        }
    };
    frames(10, true);
    EXPECT_EQ(CountSound(TableSoundId(22)), 1);
    // The sound waits five updates after the last contact: the fifth comes in the frame of the
    // next contact.
    frames(3, false);
    frames(1, true);
    EXPECT_EQ(CountSound(TableSoundId(22)), 1);
    frames(4, false);
    frames(1, true);
    EXPECT_EQ(CountSound(TableSoundId(22)), 2);

    // A ball with a custom texture is not sensed.
    std::memset(&EMUIO, 0, sizeof EMUIO);
    proximity->mContact = 0;
    ball->mPowerBall = 1;
    Touch(CPBProximity::ContactCallback, proximity, ball);
    EXPECT_EQ(proximity->mContact, 0);
    EXPECT_EQ(Emu_GetSwitch(7), 0);
}

} // namespace target_test

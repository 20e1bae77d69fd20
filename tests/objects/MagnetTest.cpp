// The magnet.

#include "ObjectKitFixture.h"

#include "objects/CPBMagnet.h"

namespace magnet_test {

using namespace object_kit_test;

class MagnetTest : public ObjectKitTest {
protected:
    // On solenoid 22 at the origin: maximum speed 100, strength 100; the rest as given.
    CPBMagnet* MakeMagnet(float damped = 0, float minimum = 0, float damping = 0, float stop = 0,
                          float delay = 0, float holdOff = 0) {
        PBObjectDef d = Describe(PB_OBJECTTYPE_MAGNET, "Magnet",
                                 {damped, minimum, 100, damping, 100, stop, delay, holdOff}, kPBNoSwitch, 22);
        d.solenoidSound = {kPBSoundGeneric, 24, 24, 1, 0};
        return Make<CPBMagnet>(d);
    }
    // A frame as the table runs it: the magnet's update, then the ball's contact.
    void Frame(CPBMagnet* magnet, CPBBall* ball) {
        magnet->Update();
        if (ball) Touch(CPBMagnet::ContactCallback, magnet, ball);
    }
};

TEST_F(MagnetTest, ASwitchedOnMagnetPullsTheTouchingBallTowardsItsCentre) {
    struct Case {
        float damped, minimum, damping;
        float vx; // after one pull of a ball at rest 10 to the side
    };
    // Plain: -10 x (1 - 10/100); damped: -10 x (1 - max(5, 0)/100) x 0.5.
    const Case cases[] = {{0, 0, 0, -9.0f}, {1, 5, 0.5f, -4.75f}};
    for (const Case& c : cases) {
        Reload();
        CPBMagnet* magnet = MakeMagnet(c.damped, c.minimum, c.damping);
        CPBBall* ball = BallAt({10, 0, 0});
        Touch(CPBMagnet::ContactCallback, magnet, ball);
        magnet->Update(); // off: nothing
        EXPECT_TRUE(Near(ball->mVelocity, {}, 0));
        table->OnSolenoid(22, 1);
        Touch(CPBMagnet::ContactCallback, magnet, ball);
        magnet->Update();
        EXPECT_EQ(magnet->mPulling, 1);
        EXPECT_TRUE(Near(ball->mVelocity, {c.vx, 0, 0}, 1e-5f)) << c.damped;
        magnet->Update(); // no contact since: nothing pulled
        EXPECT_EQ(magnet->mPulling, 0);
        EXPECT_TRUE(Near(ball->mVelocity, {c.vx, 0, 0}, 1e-5f));
    }
}

TEST_F(MagnetTest, APowerBallOrTheSatelliteBallOfTable58IsNotPulled) {
    struct Case {
        int power, satellite, tableId;
        bool pulled;
    };
    const Case cases[] = {{1, 0, 0, false}, {0, 1, 58, false}, {0, 1, 12, true}, {0, 0, 58, true}};
    for (const Case& c : cases) {
        Reload();
        gCurrentTableId = c.tableId;
        CPBMagnet* magnet = MakeMagnet();
        CPBBall* ball = BallAt({10, 0, 0});
        ball->mPowerBall = c.power;
        ball->mSatellite = c.satellite;
        table->OnSolenoid(22, 1);
        Touch(CPBMagnet::ContactCallback, magnet, ball);
        EXPECT_EQ(magnet->mContact, c.pulled ? 1 : 0);
        magnet->Update();
        EXPECT_EQ(ball->mVelocity.x != 0.0f, c.pulled) << c.power << c.satellite << c.tableId;
    }
}

TEST_F(MagnetTest, TheSolenoidSoundPlaysOncePer100ms) {
    CPBMagnet* magnet = MakeMagnet();
    table->OnSolenoid(22, 1);
    table->OnSolenoid(22, 0);
    for (int i = 0; i < 3; ++i) magnet->Update();
    table->OnSolenoid(22, 1); // 48 ms later
    EXPECT_EQ(CountSound(TableSoundId(24)), 1);
    for (int i = 0; i < 7; ++i) magnet->Update();
    table->OnSolenoid(22, 1); // 112 ms after the last firing
    EXPECT_EQ(CountSound(TableSoundId(24)), 2);
}

TEST_F(MagnetTest, ADelayedReleaseStopsTheBallAndHoldsTheMagnetOff) {
    CPBMagnet* magnet = MakeMagnet(0, 0, 0, 1, 100, 200);
    EXPECT_EQ(magnet->mMagnetFlag, 1);
    CPBBall* ball = BallAt({10, 0, 0});
    table->OnSolenoid(22, 1);
    table->OnSolenoid(22, 0);
    int pulled = 0;
    for (int frame = 0; frame < 7; ++frame) {
        ball->SetVelocity(0, 0, 0);
        Frame(magnet, ball);
        pulled += magnet->mPulling;
    }
    // Pulling until the delay runs out (the first frame had no contact yet); the seventh update
    // (112 ms) pulls once more, then releases and stops the ball.
    EXPECT_EQ(pulled, 6);
    EXPECT_EQ(magnet->mState, 0);
    EXPECT_TRUE(Near(ball->mVelocity, {}, 0));
    EXPECT_EQ(magnet->mHoldOffTimer, 200 - 16);
    table->OnSolenoid(22, 1); // held off
    EXPECT_EQ(magnet->mState, 0);
    for (int i = 0; i < 12; ++i) magnet->Update();
    table->OnSolenoid(22, 1);
    EXPECT_EQ(magnet->mState, 1);
}

} // namespace magnet_test

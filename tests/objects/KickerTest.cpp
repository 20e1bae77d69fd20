// Kickers and the kickback.

#include "ObjectKitFixture.h"

#include "objects/CPBKicker.h"

namespace kicker_test {

using namespace object_kit_test;

// Checks kickers and kickbacks by feeding them contacts by hand and pulsing their solenoids
// through the table, with no physics frames in between. A contact makes the device take or list a
// ball, the solenoid going on throws the listed balls and shifts the moving part, and the solenoid
// going off brings the part back. The emulated flag is set after the base set-up, and a test that
// calls Reload sets it again.
class KickerTest : public ObjectKitTest {
protected:
    void SetUp() override {
        ObjectKitTest::SetUp();
        table->mEmulated = 1;
    }
    // A kicker at (0, 500, 0) on solenoid 18: eject box (-5, 30, 0) to (5, 40, 10), kick offset
    // (0, 0, 15), capture threshold 25 (speed 5), contacts needed, restitution 0.2, free flight
    // 150 ms.
    CPBKicker* MakeKicker(int contactsNeeded = 0, int soundByLoad = 0, int positions = 0) {
        // The kick box is split in the parameter list: its low corner is values 0 to 2 and its
        // high corner values 7 to 9, with the part's offset (3 to 5) and the capture threshold (6)
        // between them. Keep that order when adding a value.
        PBObjectDef d = Describe(
            PB_OBJECTTYPE_KICKER, "Kicker",
            {-5, 30, 0, 0, 0, 15, 25, 5, 40, 10, float(contactsNeeded), 0.2f, 150, 0, float(soundByLoad)}, 7,
            18);
        d.position = {0, 500, 0};
        // With positions at 0 the ball stack has no switches and the kicker reports through switch
        // 7; with 2 it gets switches 51 and 52, one for each place in the queue.
        d.ballStack.switchCount = positions;
        for (int i = 0; i < positions; ++i) d.ballStack.switches[i] = 51 + i;
        d.ballStack.mode = 1;
        return Make<CPBKicker>(WithMesh(d, Box({-40, -40, 0}, {40, 40, 30})));
    }
    // Fires the collision actor's callback directly, so one call is exactly one contact and a test
    // can count them.
    static void Contact(CPBKicker* kicker, CPBBall* ball) {
        ContactRecord contact =
            Contact_Make(ball->GetPosition(), {0, -1, 0}, ball->BallActor(), kicker->mCollisionActor);
        kicker->mCollisionActor->FireCallback(&contact);
    }
};

// The threshold is compared with the squared speed: the slow ball at (1, 1, 1) gives 3, under 25,
// while the fast one at 10 gives 100 and is not caught. With three contacts needed, the fourth one
// catches.
TEST_F(KickerTest, AKickerCatchesOnTheContactAfterTheNeededOnes) {
    CPBKicker* kicker = MakeKicker(3);
    ASSERT_NE(kicker, nullptr);
    EXPECT_STREQ(kicker->mCollisionActor->mName, "PBKickerCol0");
    ASSERT_NE(kicker->mCollisionActor->mBoundingVolume, nullptr);
    CPBBall* ball = BallAt({0, 500, 72}, {1, 1, 1});
    CPBBall* fast = BallAt({100, 500, 72}, {10, 0, 0});
    for (int i = 0; i < 3; ++i) {
        Contact(kicker, ball);
        Contact(kicker, fast); // fast contacts neither count nor reset the count
    }
    kicker->Reset(0); // nor does a reset
    EXPECT_EQ(kicker->mHeldCount, 0);
    EXPECT_EQ(ball->mState, kPBBallInPlay);
    Contact(kicker, ball);
    EXPECT_EQ(kicker->mHeldCount, 1);
    EXPECT_EQ(ball->mState, kPBBallCaptive);
    EXPECT_EQ(ball->mSphere->mEnabled, 1); // stopped, still solid for other balls
    EXPECT_FLOAT_EQ(ball->mFixedPartnerRestitution, 0.2f);
    EXPECT_EQ(gEvents, std::vector<std::string>{"switch 7 1"});
}

// The expected velocities are drawn first and the generator is then seeded again, so the pulse
// must use up random numbers in the same order: one for the sound, then a vector for each held
// ball in the order of capture. The comparison has no tolerance, so an extra draw anywhere in the
// kick breaks this test.
TEST_F(KickerTest, OnePulseKicksEveryHeldBallWithItsOwnVelocity) {
    CPBKicker* kicker = MakeKicker();
    kicker->mSolenoidSound = {kPBSoundGeneric, 23, 23, 1, 0};
    CPBBall* balls[2] = {BallAt({0, 500, 72}, {1, 0, 0}), BallAt({40, 500, 72}, {0, 1, 0})};
    for (CPBBall* ball : balls) Contact(kicker, ball);
    ASSERT_EQ(kicker->mHeldCount, 2);
    RandomSeed(99);
    RandomNext(); // the solenoid sound's pick within its range comes first
    const CVector3 first = PBRandomVector({-5, 30, 0}, {5, 40, 10});
    const CVector3 second = PBRandomVector({-5, 30, 0}, {5, 40, 10});
    RandomSeed(99);
    // Drops the switch closings logged at capture, leaving just what the kick itself logs.
    gEvents.clear();
    table->OnSolenoid(18, 1);
    EXPECT_TRUE(Near(balls[0]->mVelocity, first, 0));
    EXPECT_TRUE(Near(balls[1]->mVelocity, second, 0));
    for (CPBBall* ball : balls) {
        EXPECT_EQ(ball->mState, kPBBallInPlay);
        EXPECT_FLOAT_EQ(ball->mFreeFlightMs, 150.0f);
        EXPECT_FLOAT_EQ(ball->mFixedPartnerRestitution, 0.5f);
    }
    EXPECT_TRUE(Near(balls[1]->GetPosition(), {40, 500, 72}, 0)); // they leave from where they lie
    EXPECT_EQ(gEvents, (std::vector<std::string>{"switch 7 0", "switch 7 0"}));
    EXPECT_EQ(CountSound(TableSoundId(23)), 1);
    EXPECT_EQ(kicker->mHeldCount, 0);
    EXPECT_FLOAT_EQ(Position(kicker).z, 15.0f); // the kicker part moved
    table->OnSolenoid(18, 0);
    EXPECT_FLOAT_EQ(Position(kicker).z, 0.0f);
}

// Sound and vibration are both set up here, so the silence comes from the kicker being empty and
// not from missing settings.
TEST_F(KickerTest, AnEmptyKickerMovesItsPartSilently) {
    CPBKicker* kicker = MakeKicker();
    kicker->mSolenoidSound = {kPBSoundGeneric, 23, 23, 1, 0};
    kicker->mSolenoidVibration = {0.5f, 0.5f, 100};
    table->OnSolenoid(18, 1);
    EXPECT_FLOAT_EQ(Position(kicker).z, 15.0f);
    EXPECT_TRUE(gSounds.empty());
    EXPECT_TRUE(gEvents.empty()); // neither sound nor vibration
}

TEST_F(KickerTest, TheSoundByLoadPicksTheSecondSoundForSeveralBalls) {
    for (int count : {1, 2}) {
        Reload();
        table->mEmulated = 1;
        CPBKicker* kicker = MakeKicker(0, 1);
        // For this kind of sound the two ids are the choices for one ball and for several, not the
        // ends of a random range.
        kicker->mSolenoidSound = {kPBSoundUnique, int32_t(TableSoundId(60)), int32_t(TableSoundId(61)), 0, 0};
        for (int i = 0; i < count; ++i) Contact(kicker, BallAt({float(i) * 40, 500, 72}, {1, 0, 0}));
        table->OnSolenoid(18, 1);
        EXPECT_EQ(CountSound(TableSoundId(count == 1 ? 60 : 61)), 1) << count;
    }
}

// The held count and the occupied positions are separate: the third ball finds both places full,
// yet it is still listed and gets kicked with the others.
TEST_F(KickerTest, AQueueKickerTakesBallsIntoItsPositions) {
    CPBKicker* kicker = MakeKicker(0, 0, 2);
    CPBBall* balls[3];
    for (int i = 0; i < 3; ++i) {
        balls[i] = BallAt({float(i) * 40, 500, 72}, {1, 1, 0});
        Contact(kicker, balls[i]);
    }
    EXPECT_EQ(kicker->mHeldCount, 3);
    EXPECT_EQ(Emu_GetSwitch(51) + Emu_GetSwitch(52), 2);
    EXPECT_EQ(balls[2]->mState, kPBBallInPlay); // no room: listed, but rolling on
    EXPECT_TRUE(Near(balls[0]->mVelocity, {}, 0));
    table->OnSolenoid(18, 1);
    EXPECT_EQ(Emu_GetSwitch(51) + Emu_GetSwitch(52), 0);
    // The kick box spans 30 to 40 in y, so a y velocity above 29 can only come from the kick; the
    // balls arrived with 1.
    for (CPBBall* ball : balls) EXPECT_GT(ball->mVelocity.y, 29.0f);
}

// The parameters give a kick of 50 to 60 in y with x and z fixed at 0, and a part offset of 20 in
// y. The rest is counted in updates of 16 ms: twelve make 192 ms, still inside the 200, and the
// thirteenth makes 208.
TEST_F(KickerTest, AKickbackKicksItsLastBallThenRests200ms) {
    PBObjectDef d = Describe(PB_OBJECTTYPE_KICKBACK, "KickBack", {0, 50, 0, 0, 60, 0, 0, 20, 0}, 7, 19);
    CPBKickBack* kickBack = Make<CPBKickBack>(d);
    ASSERT_NE(kickBack, nullptr);
    EXPECT_EQ(kickBack->mAffectsPhysics, 0);
    CPBBall* ball = BallAt({0, 0, 72}, {0, -10, 0});
    Touch(CPBKickBack::ContactCallback, kickBack, ball);
    EXPECT_TRUE(Pulsed(7, 100));
    ball->SetPosition(0, -300, 72); // it is kicked wherever it went
    table->OnSolenoid(19, 1);
    EXPECT_FLOAT_EQ(ball->mVelocity.x, 0.0f);
    EXPECT_TRUE(ball->mVelocity.y >= 50 && ball->mVelocity.y <= 60);
    EXPECT_FLOAT_EQ(Position(kickBack).y, 20.0f);
    table->OnSolenoid(19, 0);
    EXPECT_FLOAT_EQ(Position(kickBack).y, 0.0f);

    // Contacts inside the cooldown are not taken; the part still moves on a pulse.
    for (int i = 0; i < 12; ++i) kickBack->Update();
    // Gives the ball a known velocity again, so that a kick during the rest would show.
    ball->SetVelocity(0, -10, 0);
    Touch(CPBKickBack::ContactCallback, kickBack, ball);
    table->OnSolenoid(19, 1);
    EXPECT_FLOAT_EQ(ball->mVelocity.y, -10.0f);
    EXPECT_FLOAT_EQ(Position(kickBack).y, 20.0f);
    // The pulse during the rest moved the part without starting a new rest, so this single update
    // is enough for the next contact to count.
    kickBack->Update();
    Touch(CPBKickBack::ContactCallback, kickBack, ball); // 208 ms after the kick
    table->OnSolenoid(19, 1);
    EXPECT_GE(ball->mVelocity.y, 50.0f);
}

} // namespace kicker_test

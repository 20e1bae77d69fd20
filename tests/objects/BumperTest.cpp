// Bumpers, pop bumpers and slingshots.

#include "ObjectKitFixture.h"

#include "objects/CPBBumper.h"
#include "objects/CPBLamp.h"

namespace bumper_test {

using namespace object_kit_test;

// Builds a pop bumper or a slingshot on a table marked as emulated. Both helpers pass 7 to
// Describe(), the number Pulsed(7, 100) looks for after a kick, and their default solenoid of -1
// leaves the object driven by contacts.
class BumperTest : public ObjectKitTest {
protected:
    void SetUp() override {
        ObjectKitTest::SetUp();
        table->mEmulated = 1;
    }
    // Ring travel 20 at 5 a frame, minimum impact, push strength 30; "Vars" 3 makes it
    // contact-driven even with a solenoid.
    CPBPopBumper* MakePopBumper(float minimumImpact = 5, int solenoid = -1, float contactDriven = 0) {
        PBObjectDef d =
            Describe(PB_OBJECTTYPE_POPBUMPER, "Pop", {20, 5, minimumImpact, contactDriven}, 7, solenoid);
        d.physics.maxTransferVel = 30.0f;
        d.mechSounds[0] = {kPBSoundGeneric, 21, 21, 1, 0};
        return Make<CPBPopBumper>(d);
    }
    // A slingshot over the box (-100, 0, 0)..(100, 20, 60), push strength 40.
    CPBSlingshot* MakeSlingshot(float minimumImpact = 1, int solenoid = -1) {
        PBObjectDef d = Describe(PB_OBJECTTYPE_SLINGSHOT, "Sling", {minimumImpact}, 7, solenoid);
        d.physics.maxTransferVel = 40.0f;
        CPBSlingshot* sling = Make<CPBSlingshot>(WithMesh(d, Box({-100, 0, 0}, {100, 20, 60})));
        field->Finish();
        return sling;
    }
};

TEST_F(BumperTest, APopBumperKicksRadiallyWithTheSeededRandomPart) {
    CPBPopBumper* pop = MakePopBumper();
    ASSERT_NE(pop, nullptr);
    EXPECT_STREQ(pop->GetActor()->mName, "PBPopBumper0");
    EXPECT_STREQ(pop->mCapActor->mName, "PBPopBumperShell0");
    CPBBall* ball = BallAt({100, 0, 72}, {-20, 0, 0});
    // Each draw becomes draw * 20 / 32767 - 10, so 175 gives 0.1068 - 10 and 400 gives 0.2441 -
    // 10. Without the fixed seed the push could not be compared exactly.
    RandomSeed(42); // draws 175 and 400: -9.8932 and -9.7559
    Touch(CPBPopBumper::ContactCallback, pop, ball);
    // The ball lies on the +x side, so the strength of 30 points along x; the first draw is added
    // to x, the second to y.
    EXPECT_TRUE(Near(pop->mPushVector, {30.0f - 9.893185f, -9.755852f, 0}, 1e-4f));
    EXPECT_EQ(pop->mContact, 1);
    EXPECT_TRUE(Pulsed(7, 100));
    EXPECT_EQ(CountSound(TableSoundId(21)), 1);
    EXPECT_EQ(pop->mRingState, kPBRingDown);

    // A ball at the very centre has no impact: it kicks only below a negative minimum.
    for (float minimum : {0.0f, -1.0f}) {
        pop->mMinimumImpact = minimum;
        ball->SetPosition(0, 0, 72);
        // Seeding again repeats the same two draws. The centre has no outward direction, so a kick
        // there is the random part alone. The minimum of 0 runs first and shows that a touch
        // without a kick leaves the push at zero.
        RandomSeed(42);
        Touch(CPBPopBumper::ContactCallback, pop, ball);
        EXPECT_EQ(pop->mContact, minimum < 0 ? 1 : 0) << minimum;
        EXPECT_TRUE(
            Near(pop->mPushVector, minimum < 0 ? CVector3{-9.893185f, -9.755852f, 0} : CVector3{}, 1e-4f));
    }
}

TEST_F(BumperTest, AContactDrivenRingGoesDownAndUpAndRestartsOnASecondKick) {
    CPBPopBumper* pop = MakePopBumper();
    CPBBall* ball = BallAt({100, 0, 72}, {-20, 0, 0});
    Touch(CPBPopBumper::ContactCallback, pop, ball);
    pop->Update();
    pop->Update();
    EXPECT_FLOAT_EQ(Position(pop).z, -10.0f);
    Touch(CPBPopBumper::ContactCallback, pop, ball); // the next frame: down again from here
    EXPECT_EQ(CountSound(TableSoundId(21)), 2);
    std::vector<float> depths;
    for (int i = 0; i < 6; ++i) {
        pop->Update();
        depths.push_back(pop->mRingDepth);
    }
    // The second kick carries on from depth 10 and does not start over at 0. Two steps of 5 reach
    // the travel of 20, and four more bring the ring back to rest.
    EXPECT_EQ(depths, (std::vector<float>{15, 20, 15, 10, 5, 0}));
    EXPECT_EQ(pop->mRingState, kPBRingRest);
}

TEST_F(BumperTest, ASolenoidDrivenRingFollowsItsSolenoid) {
    CPBPopBumper* pop = MakePopBumper(5, 14);
    ASSERT_EQ(pop->mSolenoidDriven, 1);
    EXPECT_EQ(MakePopBumper(5, 14, 1)->mSolenoidDriven, 0);
    Touch(CPBPopBumper::ContactCallback, pop, BallAt({100, 0, 72}, {-20, 0, 0}));
    EXPECT_EQ(pop->mRingState, kPBRingRest); // contacts only kick and pulse
    EXPECT_TRUE(gSounds.empty());
    table->OnSolenoid(14, 1);
    // Four updates of 5 reach the travel of 20; the other two show that the ring stays down while
    // the solenoid is on.
    for (int i = 0; i < 6; ++i) pop->Update();
    EXPECT_EQ(pop->mRingState, kPBRingHeld);
    EXPECT_EQ(CountSound(TableSoundId(21)), 1);
    table->OnSolenoid(14, 0);
    for (int i = 0; i < 4; ++i) pop->Update();
    EXPECT_EQ(pop->mRingState, kPBRingRest);
}

TEST_F(BumperTest, TiltKickOffAndTheGameOverPairSwitchKicksOff) {
    struct Case {
        int tilt, kickOff, gameOver;
        bool bumper, pop, sling;
    };
    // Tilt and the kick-off flag stop the pop bumper and the slingshot but not the plain bumper.
    // The game-over pair stops both bumpers and leaves the slingshot working.
    const Case cases[] = {
        {0, 0, 0, true, true, true},
        {1, 0, 0, true, false, false},
        {0, 1, 0, true, false, false},
        {0, 0, 1, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.tilt << c.kickOff << c.gameOver);
        Reload();
        table->mEmulated = 1;
        PBObjectDef d = Describe(PB_OBJECTTYPE_BUMPER, "Bumper", {1});
        d.physics.maxTransferVel = 25.0f;
        CPBBumper* bumper = Make<CPBBumper>(d);
        CPBPopBumper* pop = MakePopBumper();
        CPBSlingshot* sling = MakeSlingshot();
        gTilted = c.tilt;
        gKickOffFlag = c.kickOff;
        gGameOverDisable = c.gameOver;
        // Set in all four cases, so the first three also show that this flag stops nothing unless
        // gGameOverDisable is set with it.
        EmuHW.MachineGameOver = 1;
        CPBBall* ball = BallAt({0, -80, 72}, {0, 20, 0});
        Touch(CPBBumper::ContactCallback, bumper, ball);
        // The ball is 90 from the centre of the slingshot's sphere, whose radius is about 104.9,
        // so the push has a weight of 1 - 8100 / 11001, about 0.26. Beyond the radius it would be
        // zero and fail the length check.
        Touch(CPBSlingshot::ContactCallback, sling, ball);
        ball->SetPosition(0, -100, 72);
        Touch(CPBPopBumper::ContactCallback, pop, ball);
        EXPECT_EQ(bumper->mContact, c.bumper ? 1 : 0);
        EXPECT_EQ(pop->mContact, c.pop ? 1 : 0);
        EXPECT_EQ(sling->mContact, c.sling ? 1 : 0);
        EXPECT_TRUE(Near(bumper->mPushVector, c.bumper ? CVector3{0, -25, 0} : CVector3{}, 1e-5f));
        EXPECT_EQ(pop->mPushVector.LengthSquared() > 0.0f, c.pop);
        EXPECT_EQ(sling->mPushVector.LengthSquared() > 0.0f, c.sling);
    }
}

TEST_F(BumperTest, ASlingshotKicksHardestAtTheMiddleOfItsVolume) {
    struct Case {
        float x;
        float weight;
    };
    // The mesh's enclosing sphere: centre (0, 10), radius squared 100^2 + 10^2 + 30^2 + 1.
    const Case cases[] = {{0, 1.0f}, {50, 1.0f - 2500.0f / 11001.0f}, {110, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Reload();
        table->mEmulated = 1;
        CPBSlingshot* sling = MakeSlingshot();
        // With y at the centre's 10, only the x offset counts as distance; the height plays no
        // part.
        CPBBall* ball = BallAt({c.x, 10, 72}, {0, 20, 0});
        Touch(CPBSlingshot::ContactCallback, sling, ball);
        EXPECT_EQ(sling->mContact, 1);
        EXPECT_TRUE(Pulsed(7, 100));
        EXPECT_EQ(CountSound(TableSoundId(15)), 1);
        // The weight falls with the squared distance and is held at 0 outside the radius. At x =
        // 50 the push is about 30.9; at x = 110, 12100 exceeds 11001 and the push is zero, yet
        // contact, pulse and sound still happen.
        EXPECT_TRUE(Near(sling->mPushVector, {0, -40.0f * c.weight, 0}, 1e-3f));
        EXPECT_EQ(sling->mShowingFired, 1);
        for (int i = 0; i < 3; ++i) sling->Update();
        EXPECT_EQ(sling->mShowingFired, 0); // three frames
    }
}

TEST_F(BumperTest, ASlingshotSendsARollingBallBackFasterThanItCame) {
    PBObjectDef d = Describe(PB_OBJECTTYPE_SLINGSHOT, "Sling", {1});
    d.physics.maxTransferVel = 40.0f;
    CPBBall* ball = RollInto(d, 10.0f);
    // The cap of 60 frames makes a missed contact end in the failed check below and not in an
    // endless loop.
    for (int frame = 0; frame < 60 && ball->mVelocity.y > 0.0f; ++frame) field->Frame();
    EXPECT_LT(ball->mVelocity.y, -20.0f); // the bounce alone gives -5
    EXPECT_TRUE(Pulsed(7, 100));
}

TEST_F(BumperTest, ASlingshotNeedsMoreThanItsMinimumImpact) {
    struct Case {
        float minimum, speed;
        bool kicks;
    };
    // The comparison is strict: an impact equal to the minimum does not kick, as 5 against 5
    // shows.
    const Case cases[] = {{0, 20, false}, {0, 20.5f, true}, {5, 5, false}, {5, 6, true}}; // 0 stands for 20
    for (const Case& c : cases) {
        Reload();
        CPBSlingshot* sling = MakeSlingshot(c.minimum);
        Touch(CPBSlingshot::ContactCallback, sling, BallAt({0, 10, 72}, {0, c.speed, 0}));
        EXPECT_EQ(sling->mContact, c.kicks ? 1 : 0) << c.minimum << " " << c.speed;
    }
}

TEST_F(BumperTest, ASolenoidDrivenSlingshotSoundsOncePer100ms) {
    CPBSlingshot* sling = MakeSlingshot(1, 9);
    ASSERT_EQ(sling->mSolenoidDriven, 1);
    Touch(CPBSlingshot::ContactCallback, sling, BallAt({0, 10, 72}, {0, 20, 0}));
    EXPECT_TRUE(gSounds.empty());
    EXPECT_EQ(sling->mShowingFired, 0);
    for (int pulse = 0; pulse < 2; ++pulse) {
        // The second pulse comes two updates after the first, within the 100 ms, so it shows the
        // fired state but stays silent.
        table->OnSolenoid(9, 1);
        EXPECT_EQ(sling->mShowingFired, 1);
        sling->Update();
        table->OnSolenoid(9, 0);
        EXPECT_EQ(sling->mShowingFired, 0);
        sling->Update();
    }
    EXPECT_EQ(CountSound(TableSoundId(15)), 1);
    // Nine updates now lie between the first sound and the next pulse, enough for it to sound
    // again.
    for (int i = 0; i < 5; ++i) sling->Update();
    table->OnSolenoid(9, 1);
    EXPECT_EQ(CountSound(TableSoundId(15)), 2);
}

TEST_F(BumperTest, APopBumperLampFollowsItsLampOrGiString) {
    PBObjectDef d = Describe(PB_OBJECTTYPE_POPBUMPER, "Pop", {20, 5, 5});
    d.bumperLamp = 12;
    d.bumperGI = 2;
    CPBPopBumper* pop = Make<CPBPopBumper>(d);
    ASSERT_NE(pop->mLamp, nullptr);
    EXPECT_EQ(pop->mLamp->source, kPBLampEmuGI); // the GI entry replaces the lamp
    EXPECT_EQ(pop->mLampNumber, 2);
    EMUIO.GI[2] = 1;
    pop->Update();
    EXPECT_EQ(pop->mLamp->state, kPBLampOn);
    // GI[2] stays at 1 from here on, so the lamp going off at the end proves that the GI string no
    // longer counts.
    pop->SetLamp(12, -1, -1, 0);
    // Lamp 12 is byte 12 / 8 = 1 and bit 12 % 8 = 4, hence 0x10.
    EMUIO.Lamps[1] = 0x10; // lamp 12
    pop->Update();
    EXPECT_EQ(pop->mLamp->state, kPBLampOn);
    EMUIO.Lamps[1] = 0;
    pop->Update();
    EXPECT_EQ(pop->mLamp->state, kPBLampOff);
}

} // namespace bumper_test

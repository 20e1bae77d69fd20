// The flipper: its motion and coil, and the ball-versus-flipper collision with its response
// kinds.

#include "ObjectsFixture.h"

#include "objects/PBContact.h"
#include "scene/CActor.h"
#include "scene/CBoundingMesh.h"
#include "scene/CBoundingSphere.h"
#include "scene/CSimObject.h"

#include <cmath>
#include <vector>

namespace flipper_test {

using namespace objects_test;

class FlipperTest : public ObjectsTest {
protected:
    // A left flipper hinged at the origin, pointing along +x at rest and rising 45 degrees
    // towards +y at 20 degrees per step (10 per frame); falling at 10 per step.
    CPBFlipper* LeftFlipper() {
        CPBFlipper* f = field->MakeFlipper("Left", {0.0f, 0.0f, 0.0f}, -90.0f, 45.0f, 20.0f, 10.0f, true, 0);
        EXPECT_NE(f, nullptr);
        return f;
    }
    // Runs frames until the flipper reaches a state or the count runs out; answers the frames.
    int FramesUntil(CPBFlipper* f, int state, int limit = 100) {
        for (int frame = 1; frame <= limit; ++frame) {
            f->Update();
            if (f->mState == state) return frame;
        }
        return -1;
    }
};

// The collision turns the ball about the hinge instead of the meshes: the turn must match the
// actors' own rotation.
TEST_F(FlipperTest, TheHingeTurnMatchesTheActorRotation) {
    CPBFlipper* f = LeftFlipper();
    CSimObject* top = f->mFlipperActors[0]->GetTransform();
    for (float angle : {-90.0f, -60.0f, -45.0f, 30.0f}) {
        f->ApplyAngle(angle);
        CMatrix4 world;
        top->GetWorldMatrix(&world);
        const CVector3 tip = TransformPoint({0.0f, 400.0f, 0.0f}, world);
        CVector3 turned = {0.0f, 400.0f, 0.0f};
        Vec3RotateByAxisAngle(&turned, {0.0f, 0.0f, 1.0f}, angle);
        EXPECT_TRUE(Near(tip, turned, 1e-2f)) << angle;
    }
    f->ApplyAngle(-90.0f);
    // At rest the model's length lies along +x, the meshes hold that pose.
    EXPECT_TRUE(Near(f->mPivot, {0.0f, 0.0f, 0.0f}, 0.0f));
}

TEST_F(FlipperTest, TheCoilRaisesHoldsAndDropsTheFlipper) {
    CPBFlipper* f = LeftFlipper();
    f->mEosSwitch = 7;
    EXPECT_EQ(f->OnSolenoid(1, 3), 1);
    EXPECT_EQ(f->mState, kPBFlipperRising);
    EXPECT_EQ(FramesUntil(f, kPBFlipperHeld), 5); // 45 degrees at 10 a frame
    EXPECT_FLOAT_EQ(f->mAngle, -45.0f);
    EXPECT_FLOAT_EQ(f->mRaiseFraction, 1.0f);
    gEvents.clear();
    f->Update();
    f->Update();
    EXPECT_EQ(Count("cabinet 7 1"), 2); // reported every frame while held

    // Released from the end stop: falls 5 a frame, then bounces off the rest stop once.
    f->OnSolenoid(0, 3);
    EXPECT_EQ(FramesUntil(f, kPBFlipperAtRest), 9);
    f->Update();
    EXPECT_FLOAT_EQ(f->mAngle, -90.0f + 10.0f * 0.3f * 0.5f);
    EXPECT_EQ(f->mState, kPBFlipperFalling);
    EXPECT_EQ(FramesUntil(f, kPBFlipperAtRest), 1);
    f->Update();
    f->Update();
    EXPECT_FLOAT_EQ(f->mAngle, -90.0f);
    EXPECT_EQ(Count("cabinet 7 0"), int(gEvents.size()) - Count("cabinet 7 1"));

    // Dropped before the end stop: no bounce.
    f->OnSolenoid(1, 3);
    f->Update();
    f->Update();
    f->OnSolenoid(0, 3);
    EXPECT_EQ(FramesUntil(f, kPBFlipperAtRest), 4);
    for (int i = 0; i < 3; ++i) f->Update();
    EXPECT_FLOAT_EQ(f->mAngle, -90.0f);
    EXPECT_EQ(f->mState, kPBFlipperAtRest);
}

TEST_F(FlipperTest, DownAccelerationGrowsTheFallingSpeedEachFrame) {
    CPBFlipper* f = LeftFlipper();
    f->mFeatureMask = kPBFlipperDownAccel;
    f->mFlipperPhysics.downAccel[0] = 0.5f;
    f->mFlipperPhysics.downAccel[1] = 4.0f; // at or above half the travel
    f->mFlipperPhysics.downAccel[2] = 2.0f;
    f->OnSolenoid(1, -1);
    FramesUntil(f, kPBFlipperHeld);
    f->OnSolenoid(0, -1);
    // +4 a frame while at least half raised, +2 below: steps of 2, 4, 6, 8, 10, then 11.
    const float expected[] = {-47.0f, -51.0f, -57.0f, -65.0f, -75.0f, -86.0f};
    for (float angle : expected) {
        f->Update();
        EXPECT_FLOAT_EQ(f->mAngle, angle);
    }
}

TEST_F(FlipperTest, AnglePercentHoldsTheFlipperUntilTheCoilLiftsIt) {
    CPBFlipper* f = LeftFlipper();
    f->OnSolenoid(1, -1);
    FramesUntil(f, kPBFlipperHeld);
    f->OnSolenoid(0, -1);
    f->Update();
    f->SetAnglePercent(0.5f);
    EXPECT_FLOAT_EQ(f->mAngle, -67.5f);
    f->Update();
    f->OnSolenoid(0, -1);
    f->Update();
    EXPECT_FLOAT_EQ(f->mAngle, -67.5f);
    EXPECT_EQ(f->mState, kPBFlipperPercentHeld);
    f->OnSolenoid(1, -1);
    f->Update();
    EXPECT_FLOAT_EQ(f->mAngle, -57.5f);
}

TEST_F(FlipperTest, CoilSoundsPlayOnlyOnAChangeOfDirection) {
    CPBFlipper* f = LeftFlipper();
    auto upOrDown = [](int first) {
        int n = 0;
        for (int i = 0; i < 3; ++i) n += CountSound(TableSoundId(first + i));
        return n;
    };
    f->OnSolenoid(0, -1); // at rest: nothing
    EXPECT_EQ(upOrDown(11), 0);
    f->OnSolenoid(1, -1);
    f->OnSolenoid(1, -1); // already rising
    EXPECT_EQ(upOrDown(8), 1);
    FramesUntil(f, kPBFlipperHeld);
    f->OnSolenoid(1, -1); // held: no up sound
    EXPECT_EQ(upOrDown(8), 1);
    f->OnSolenoid(0, -1);
    f->OnSolenoid(0, -1);
    EXPECT_EQ(upOrDown(11), 1);
}

TEST_F(FlipperTest, ADisabledFlipperIsFrozenAndOutOfReach) {
    CPBFlipper* f = LeftFlipper();
    CPBBall* ball = field->AddBall({200.0f, 97.0f, 72.0f});
    EXPECT_TRUE(f->IsBallInReach(ball));
    f->mDisabled = 1;
    EXPECT_EQ(f->OnSolenoid(1, -1), 0);
    EXPECT_EQ(f->Update(), 0);
    EXPECT_EQ(f->mState, kPBFlipperAtRest);
    EXPECT_FALSE(f->IsBallInReach(ball));
    EXPECT_EQ(f->ResolveBallContact(ball, 1.0f, -90.0f, -90.0f), 0);
    EXPECT_EQ(gSounds.size(), 0u);
}

// The responses by kind, each from a contact half-way along the flipper (transfer points at 0.1
// and 0.9: angle 30, speed 40, kick 50, end boost 7.5 there; bounce 0.5, held bounce 0.3). The
// flipper rests at -90 degrees and stops at -45.
TEST_F(FlipperTest, EachResponseKindFromACaseTable) {
    const float i = 0.55f; // incidence of a hard glancing hit, radians
    struct Case {
        const char* what;
        float angle, step;
        bool top, liveCatch, tilted;
        CVector3 v, expected;
        int kind;
    };
    const Case cases[] = {
        {"elastic", -90.0f, 0.0f, true, false, false, {0, -60, 0}, {0, 30, 0}, kPBFlipperHitElastic},
        {"rolling",
         -70.0f,
         5.0f,
         true,
         false,
         false,
         {0, 0, 0},
         {20.0f, 34.641016f, 0},
         kPBFlipperHitRolling},
        {"deflection",
         -70.0f,
         5.0f,
         true,
         false,
         false,
         CVector3{std::cos(i), -std::sin(i), 0} * 100.0f,
         {100.0f * std::cos(i) * 0.7f, 100.0f * std::sin(i) * 0.5f + 50.0f, 0},
         kPBFlipperHitDeflection},
        {"bottom", -70.0f, -5.0f, false, false, false, {0, 10, 0}, {0, -55, 0}, kPBFlipperHitBottom},
        {"end-stop boost", -45.0f, 5.0f, true, false, false, {-10, -60, 0}, {-3.5f, 26.25f, 0}, 0},
        {"held at its end stop",
         -45.0f,
         0.0f,
         true,
         false,
         false,
         {0, -60, 0},
         {0, 18, 0},
         kPBFlipperHitElastic},
        // Steep and slow (incidence 1.52): the shaping leaves no launch, and never a backward one.
        {"steep slow hit", -70.0f, 5.0f, true, false, false, {1, -20, 0}, {1, 10, 0}, kPBFlipperHitRolling},
        {"live catch", -70.0f, 5.0f, true, true, false, {0, -30, 0}, {0, 0, 0}, 0},
        {"tilted strikes like a still flipper",
         -70.0f,
         5.0f,
         true,
         false,
         true,
         {0, -60, 0},
         {0, 30, 0},
         kPBFlipperHitElastic},
    };
    CPBFlipper* f = LeftFlipper();
    f->mFlipperPhysics.liveCatch[0] = 20.0f;
    f->mFlipperPhysics.liveCatch[1] = 0.5f;
    f->mFlipperPhysics.liveCatch[2] = 0.1f;
    CPBBall* ball = field->AddBall({0.0f, 0.0f, 500.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CVector3 normal = {0.0f, c.top ? 1.0f : -1.0f, 0.0f};
        const CVector3 point = {200.0f, c.top ? 25.0f : -25.0f, 60.0f};
        f->mAngle = c.angle;
        f->mAngleStep = c.step;
        f->mAtRest = c.angle == -90.0f ? 1 : 0;
        f->mRaiseFraction = 0.5f;
        f->mContactThisFrame = 0;
        f->mFeatureMask = c.liveCatch ? kPBFlipperLiveCatch : 0;
        gTilted = c.tilted ? 1 : 0;
        ball->mFlipperGuards[0] = 0;
        const CVector3 centre = point + normal * 72.0f;
        ball->SetPosition(centre.x, centre.y, centre.z);
        ball->SetVelocity(c.v);
        gPBLastFlipperHit = {};
        gEvents.clear();
        ContactRecord contact =
            Contact_Make(point, normal, ball->BallActor(), f->mFlipperActors[c.top ? 0 : 1]);
        f->RespondToContact(&contact);
        EXPECT_TRUE(Near(ball->mVelocity, c.expected, 1e-3f));
        EXPECT_EQ(gPBLastFlipperHit.kind, c.kind);
        EXPECT_NEAR(gPBLastFlipperHit.percent, 0.5f, 1e-6f);
        if (c.tilted) {
            EXPECT_TRUE(gEvents.empty()) << "no vibration while tilted";
        }
    }
    gTilted = 0;
}

TEST_F(FlipperTest, ACaughtBallMakesEveryFurtherContactOfTheFrameACatch) {
    CPBFlipper* f = LeftFlipper();
    f->mFeatureMask = kPBFlipperLiveCatch;
    f->mFlipperPhysics.liveCatch[0] = 20.0f;
    f->mFlipperPhysics.liveCatch[1] = 0.5f;
    f->mFlipperPhysics.liveCatch[2] = 0.1f;
    f->mAngle = -70.0f;
    f->mRaiseFraction = 0.5f;
    CPBBall* ball = field->AddBall({200.0f, 97.0f, 60.0f});
    ContactRecord contact =
        Contact_Make({200.0f, 25.0f, 60.0f}, {0.0f, 1.0f, 0.0f}, ball->BallActor(), f->mFlipperActors[0]);
    ball->SetVelocity(0.0f, -30.0f, 0.0f);
    f->RespondToContact(&contact);
    EXPECT_TRUE(Near(ball->mVelocity, {0, 0, 0}, 0.0f));
    ball->SetVelocity(5.0f, 80.0f, 0.0f); // far too fast and leaving: caught all the same
    f->RespondToContact(&contact);
    EXPECT_TRUE(Near(ball->mVelocity, {0, 0, 0}, 0.0f));
    f->Update(); // a new frame: a ball leaving the surface keeps its velocity
    ball->SetVelocity(5.0f, 80.0f, 0.0f);
    f->RespondToContact(&contact);
    EXPECT_TRUE(Near(ball->mVelocity, {5.0f, 80.0f, 0.0f}, 0.0f));
}

TEST_F(FlipperTest, ARollingLaunchGuardsTheBallFromThatFlipper) {
    CPBFlipper* f = LeftFlipper();
    f->mAngle = -70.0f;
    f->mAngleStep = 5.0f;
    f->mAtRest = 0;
    CPBBall* ball = field->AddBall({200.0f, 97.0f, 60.0f});
    ContactRecord contact =
        Contact_Make({200.0f, 25.0f, 60.0f}, {0.0f, 1.0f, 0.0f}, ball->BallActor(), f->mFlipperActors[0]);
    ball->SetVelocity(0.0f, 0.0f, 0.0f);
    f->RespondToContact(&contact);
    EXPECT_EQ(ball->mFlipperGuards[0], 8);
    ball->SetVelocity(1.0f, 2.0f, 3.0f);
    f->RespondToContact(&contact);
    EXPECT_TRUE(Near(ball->mVelocity, {1.0f, 2.0f, 3.0f}, 0.0f));
}

// A cradled ball on the flipper's top side and the coil: the first contact launches it along
// the transfer points, lerped at the contact position.
TEST_F(FlipperTest, ACradledBallGetsTheRollingLaunch) {
    field->gravity = {0.0f, 0.0f, -2.0f};
    field->MakeWithMesh(PB_OBJECTTYPE_FLOOR, "Floor", Floor(-2000, -2000, 2000, 2000, 0.0f));
    CPBFlipper* f = LeftFlipper();
    field->Finish();
    CPBBall* ball = field->AddBall({200.0f, 25.0f + 72.0f, 72.0f});
    for (int frame = 0; frame < 10; ++frame) field->Frame();
    ASSERT_LT(std::hypot(ball->mVelocity.x, ball->mVelocity.y), 0.01f) << "the ball rests in the cradle";
    f->OnSolenoid(1, -1);
    gPBLastFlipperHit = {};
    for (int frame = 0; frame < 10 && gPBLastFlipperHit.kind == 0; ++frame) field->Frame();
    ASSERT_EQ(gPBLastFlipperHit.kind, kPBFlipperHitRolling);
    const float u = (gPBLastFlipperHit.percent - 0.1f) / 0.8f;
    const float angle = 20.0f + 20.0f * u, speed = 30.0f + 20.0f * u;
    EXPECT_NEAR(gPBLastFlipperHit.transferAngle, angle, 1e-3f);
    EXPECT_NEAR(gPBLastFlipperHit.transferSpeed, speed, 1e-3f);
    EXPECT_NEAR(ball->mVelocity.x, std::sin(angle * kDegToRad) * speed, 1e-2f);
    EXPECT_NEAR(ball->mVelocity.y, std::cos(angle * kDegToRad) * speed, 1e-2f);
    EXPECT_EQ(ball->mFlipperGuards[0], 8);
}

// The same side word twice: the later flipper holds the slot and is the only one that collides.
TEST_F(FlipperTest, TheLaterFlipperOfASideTakesTheSlot) {
    CPBFlipper* first = LeftFlipper();
    CPBFlipper* second =
        field->MakeFlipper("Left2", {0.0f, -600.0f, 0.0f}, -90.0f, 45.0f, 20.0f, 10.0f, true, 0);
    EXPECT_EQ(table->mFlippers[0], second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->mFlipperNumber, 0);
    EXPECT_EQ(second->mFlipperNumber, 1);
    EXPECT_STREQ(second->mFlipperActors[1]->mName, "PBFlipperBottom1");
}

TEST_F(FlipperTest, SubStepsInterpolateTheAngleOfAFlipperThatMoved) {
    CPBFlipper* f = LeftFlipper();
    CPBBall* ball = field->AddBall({0.0f, 3000.0f, 72.0f}); // out of touch
    struct Case {
        float a0, a1, t, expected;
    };
    const Case cases[] = {
        {-90.0f, -80.0f, 0.5f, -85.0f}, {-90.0f, -80.0f, 1.0f, -80.0f}, {-90.0f, -89.5f, 0.5f, -89.5f}};
    for (const Case& c : cases) {
        f->ResolveBallContact(ball, c.t, c.a0, c.a1);
        EXPECT_FLOAT_EQ(f->mAngle, c.expected) << c.a1 << " " << c.t;
    }
}

TEST_F(FlipperTest, TheExclusionTestsOfAFlipper) {
    CPBFlipper* f = LeftFlipper();
    struct Case {
        int32_t xTest, yTest, combine;
        CVector3 p;
        bool excluded;
    };
    const Case cases[] = {
        {0, 0, 0, {0, 0, 0}, false},  {1, 0, 0, {-1, 0, 0}, true},   {1, 0, 0, {1, 0, 0}, false},
        {2, 1, 0, {-1, -1, 0}, true}, {2, 1, 1, {-1, -1, 0}, false}, {2, 1, 1, {1, -1, 0}, true},
        {0, 0, 1, {0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        f->mExclusion.xTest = c.xTest;
        f->mExclusion.yTest = c.yTest;
        f->mExclusion.xValue = f->mExclusion.yValue = 0.0f;
        f->mExclusion.combine = c.combine;
        EXPECT_EQ(f->Excludes(c.p), c.excluded) << c.xTest << c.yTest << c.combine;
    }
}

// A ball fast enough to cross the flipper's whole reach in one frame meets the flipper all the
// same: the reach is tested along the frame's move, not only where the move ends.
TEST_F(FlipperTest, ABallCrossingTheWholeReachInOneFrameMeetsTheFlipper) {
    field->gravity = {0.0f, 0.0f, 0.0f};
    table->mBallSpeedLimit = 2048.0f;
    CPBFlipper* f = LeftFlipper();
    field->Finish();
    for (float x : {100.0f, 200.0f, 350.0f}) {
        CPBBall* ball = field->AddBall({x, 400.0f, 60.0f}, {0.0f, -1600.0f, 0.0f}); // 800 a frame
        ASSERT_FALSE(f->IsBallInReach(ball));
        field->Frame();
        EXPECT_GT(ball->GetPosition().y, 25.0f + 72.0f - 0.5f) << x;
        EXPECT_GT(ball->mVelocity.y, 0.0f) << x;
        ball->Deactivate();
    }
}

// A raised flipper is only where it is: its meshes, which hold the rest pose, take no part in the
// contact search, and a ball rolls through the place it left as over open floor.
TEST_F(FlipperTest, ARaisedFlippersRestPlaceIsClear) {
    field->gravity = {0.0f, 0.0f, 0.0f};
    CPBFlipper* f = LeftFlipper();
    field->Finish();
    f->OnSolenoid(1, -1);
    FramesUntil(f, kPBFlipperHeld);
    CPBBall* ball = field->AddBall({450.0f, 0.0f, 60.0f}, {-40.0f, 0.0f, 0.0f});
    for (int frame = 1; frame <= 14; ++frame) {
        field->Frame();
        ASSERT_TRUE(Near(ball->GetPosition(), {450.0f - 20.0f * float(frame), 0.0f, 60.0f}, 1e-2f)) << frame;
    }
}

// A ball driven into a flipper wider than its top is high (its centre 59 inside a side and 48
// below the top): the side pushes it out across the playfield; the top never lifts it over the
// flipper towards the glass.
TEST_F(FlipperTest, ABallInsideTheFlipperIsPushedOutSidewaysNotOverTheTop) {
    CPBFlipper* f =
        field->MakeFlipper("Wide", {0.0f, 0.0f, 0.0f}, -90.0f, 45.0f, 20.0f, 10.0f, true, 0, 60.0f);
    ASSERT_NE(f, nullptr);
    CPBBall* ball = field->AddBall({200.0f, 1.0f, 72.0f});
    f->ResolveBallContact(ball, 1.0f, -90.0f, -90.0f);
    EXPECT_NEAR(ball->GetPosition().z, 72.0f, 1e-3f);
    EXPECT_GT(ball->GetPosition().y, 60.0f);
}

// How deep a ball lies in the flipper's box (400 along its line, 25 either side) at the angle
// the frame ended with: its radius less its centre's distance from the box.
float DepthInFlipper(const CPBFlipper* f, const CPBBall* ball) {
    const float a = f->mFrameEndAngle * kDegToRad;
    const CVector3 p = ball->GetPosition() - f->mPivot;
    const float along = -p.x * std::sin(a) + p.y * std::cos(a),
                across = std::fabs(p.x * std::cos(a) + p.y * std::sin(a));
    const float outAcross = across - 25.0f, outAlong = std::fmax(-along, along - 400.0f);
    if (outAcross <= 0.0f && outAlong <= 0.0f) return 72.0f - std::fmax(outAcross, outAlong);
    return 72.0f - std::hypot(std::fmax(outAcross, 0.0f), std::fmax(outAlong, 0.0f));
}

// A flipper fired under a ball with another lying on that ball: the flipper drives the first into
// the second, which keeps its place in the first one's step. At the end of every frame neither
// lies in the flipper or in the other: the second has moved out of the first within the frame.
// The first was once left in the second, or pushed back into the flipper, as the frame ended.
TEST_F(FlipperTest, ABallTheFlipperDrivesIntoAnotherLiesInNeitherAtTheFramesEnd) {
    field->gravity = {0.0f, 0.0f, 0.0f};
    table->mBallSpeedLimit = 2048.0f;
    CPBFlipper* f = LeftFlipper();
    field->Finish();
    for (float x : {150.0f, 250.0f, 350.0f}) {
        SCOPED_TRACE(testing::Message() << "at " << x << " along the flipper");
        CPBBall* driven = field->AddBall({x, 25.0f + 72.0f + 0.5f, 72.0f});
        CPBBall* above = field->AddBall({x, 25.0f + 72.0f + 0.5f + 144.5f, 72.0f});
        f->OnSolenoid(1, -1);
        for (int frame = 0; frame < 6; ++frame) {
            field->Frame();
            EXPECT_LE(DepthInFlipper(f, driven), 1.0f) << "frame " << frame;
            EXPECT_LE(DepthInFlipper(f, above), 1.0f) << "frame " << frame;
            EXPECT_GE((driven->GetPosition() - above->GetPosition()).Length(), 144.0f - 1.0f)
                << "frame " << frame;
        }
        f->OnSolenoid(0, -1);
        FramesUntil(f, kPBFlipperAtRest);
        driven->Deactivate();
        above->Deactivate();
    }
}

// A fired flipper meets a ball mid-stroke (a ball lying near its tip, or falling onto it): whatever
// met it during a frame, the flipper reaches the angle its frame's time gives, frame after frame, as
// a stroke that meets nothing does. It once stayed at the angle of the frame's last contact, and the
// next frame went on from there: the stroke lost up to a frame each time a ball met it.
TEST_F(FlipperTest, AContactMidStrokeLeavesTheFlipperAtTheAngleOfItsFrame) {
    field->gravity = {0.0f, 0.0f, 0.0f};
    table->mBallSpeedLimit = 2048.0f;
    CPBFlipper* f = LeftFlipper();
    field->Finish();
    CPBBall* ball = field->AddBall({0.0f, 3000.0f, 72.0f}); // out of reach until placed
    auto stroke = [&] {
        std::vector<float> angles;
        f->OnSolenoid(1, -1);
        for (int frame = 0; frame < 6; ++frame) {
            field->Frame();
            angles.push_back(f->mAngle);
            // The travel that a falling flipper's pace depends on is the frame's too.
            EXPECT_FLOAT_EQ(f->mRaiseFraction, f->TravelFraction(f->mAngle)) << "frame " << frame;
        }
        f->OnSolenoid(0, -1);
        FramesUntil(f, kPBFlipperAtRest);
        ball->SetPosition(0.0f, 3000.0f, 72.0f);
        ball->SetVelocity(0.0f, 0.0f, 0.0f);
        ball->mSphere->Update();
        for (int frame = 0; frame < 3; ++frame) field->Frame();
        return angles;
    };
    // The stroke alone: 10 degrees a frame from -90 to the end stop at -45.
    const std::vector<float> alone = stroke();
    ASSERT_EQ(alone, (std::vector<float>{-80.0f, -70.0f, -60.0f, -50.0f, -45.0f, -45.0f}));
    const struct {
        float x, y, vy; // the ball's place and its speed towards the flipper
    } kBalls[] = {{350.0f, 98.0f, 0.0f},    {390.0f, 120.0f, 0.0f},     {150.0f, 200.0f, -400.0f},
                  {350.0f, 98.0f, -400.0f}, {250.0f, 300.0f, -1600.0f}, {420.0f, 98.0f, -1600.0f}};
    for (const auto& b : kBalls) {
        SCOPED_TRACE(testing::Message() << "a ball at (" << b.x << ", " << b.y << ") at " << b.vy);
        ball->SetPosition(b.x, b.y, 72.0f);
        ball->SetVelocity(0.0f, b.vy, 0.0f);
        ball->mSphere->Update();
        EXPECT_EQ(stroke(), alone);
    }
}

// Transfer points the array cannot hold, or too few of them: the flipper only bounces the ball.
TEST_F(FlipperTest, UnusableTransferPointsLeaveAPlainBounce) {
    CPBFlipper* f = LeftFlipper();
    CPBBall* ball = field->AddBall({200.0f, 97.0f, 60.0f});
    ContactRecord contact =
        Contact_Make({200.0f, 25.0f, 60.0f}, {0.0f, 1.0f, 0.0f}, ball->BallActor(), f->mFlipperActors[0]);
    for (int32_t count : {0, 1, kPBFlipperPoints + 8}) {
        f->mFlipperPhysics.pointCount = count;
        f->LinkObjects();
        f->mAngle = -70.0f;
        f->mAngleStep = 5.0f;
        f->mAtRest = 0;
        ball->mFlipperGuards[0] = 0;
        ball->SetVelocity(0.0f, 0.0f, 0.0f);
        f->RespondToContact(&contact);
        EXPECT_TRUE(Near(ball->mVelocity, {0.0f, 0.0f, 0.0f}, 0.0f)) << count;
    }
}

} // namespace flipper_test

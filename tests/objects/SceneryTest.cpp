// Collision shapes, camera and sound triggers, the process-wide name counters, the rope.

#include "ObjectsFixture.h"

#include "objects/CPBScenery.h"
#include "objects/CRopeSimulation.h"
#include "objects/PBContact.h"

namespace scenery_test {

using namespace objects_test;

class SceneryTest : public ObjectsTest {
protected:
    CPBCollision* MakeShape(int affectsPhysics, int switchNumber) {
        PBObjectDef d = Def(PB_OBJECTTYPE_COLLISION, "Shape");
        d.collision.given = 1;
        d.collision.shape = kVolumeSphere;
        d.collision.manual[9] = 50.0f;
        d.affectPhysicsGiven = 1;
        d.affectPhysics = affectsPhysics;
        d.switchNumber = switchNumber;
        d.sound = {kPBSoundGeneric, 26, 26, 1, 0};
        return dynamic_cast<CPBCollision*>(field->Make(d));
    }
    ContactRecord Touch(CPBBall* ball, CActor* actor) {
        return Contact_Make(ball->GetPosition(), {0, 0, 1}, ball->BallActor(), actor);
    }
};

TEST_F(SceneryTest, ANonDeflectingShapeSoundsOncePerContactRunAndIsASwitch) {
    // This shape does not deflect, so its own contact handler has to play the sound.
    CPBCollision* shape = MakeShape(0, 9);
    ASSERT_NE(shape, nullptr);
    CPBBall* ball = field->AddBall({0.0f, 0.0f, 72.0f});
    ContactRecord contact = Touch(ball, shape->GetActor());
    // The contact comes before the Update, which then reports the switch: ten frames give ten
    // closed reports but one sound.
    for (int frame = 0; frame < 10; ++frame) {
        CPBCollision::OnBallContact(static_cast<CPBTableObject*>(shape), &contact);
        shape->Update();
    }
    EXPECT_EQ(CountSound(TableSoundId(26)), 1);
    EXPECT_EQ(Count("switch 9 1"), 10) << "closed in every frame after a contact frame";
    shape->Update();
    EXPECT_EQ(Count("switch 9 0"), 1);
    // With the Update above these make seven quiet frames. At 16 ms each, as in the sound trigger
    // test where 62 make 992, that is 112 ms; six would be only 96.
    for (int frame = 0; frame < 6; ++frame) shape->Update(); // more than 100 ms without contact
    CPBCollision::OnBallContact(static_cast<CPBTableObject*>(shape), &contact);
    EXPECT_EQ(CountSound(TableSoundId(26)), 2);

    CPBCollision* solid = MakeShape(1, kPBNoSwitch);
    CPBCollision::OnBallContact(static_cast<CPBTableObject*>(solid), &contact);
    EXPECT_EQ(CountSound(TableSoundId(26)), 2) << "a deflecting shape sounds through the ball's response";
}

TEST_F(SceneryTest, CameraTriggersChooseTheCameraUnlessTheMultiballCameraRules) {
    PBObjectDef d = Def(PB_OBJECTTYPE_CAMERA_TRIGGER, "Cam");
    const float vars[] = {0, 0, 0, 40, 0, 500, 0, 40};
    std::memcpy(d.params, vars, sizeof vars);
    CPBCameraTrigger* trigger = dynamic_cast<CPBCameraTrigger*>(field->Make(d));
    ASSERT_NE(trigger, nullptr);
    ASSERT_NE(trigger->mExitActor, nullptr);
    // The name counters run across table loads, so the 0 holds only if no camera trigger was made
    // since the last process reset.
    EXPECT_STREQ(trigger->mExitActor->mName, "CPBCameraTriggerExit0");
    CPBBall* ball = field->AddBall({0.0f, 0.0f, 72.0f});
    ContactRecord contact = Touch(ball, trigger->GetActor());
    PBObjectHooks hooks = {};
    // Leaving the trigger goes back to the mode this hook answers, hence "camera mode 1" below.
    hooks.playerCameraMode = [] { return 1; };
    PBObjects_SetHooks(hooks);

    trigger->OnEnter(&contact);
    trigger->OnExit(&contact);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"camera 12", "camera mode 1"}));
    gEvents.clear();
    table->multiballCamera = 1;
    // Cleared by hand so that the second entry counts as a new one, and the 1 checked at the end
    // is set by it: the contact is noted even when no camera is chosen.
    trigger->mContact = 0;
    trigger->OnEnter(&contact);
    EXPECT_TRUE(gEvents.empty());
    EXPECT_EQ(trigger->mContact, 1);
}

TEST_F(SceneryTest, ASoundTriggerListensInOneDirectionAndRestsASecond) {
    PBObjectDef d = Def(PB_OBJECTTYPE_SOUND_TRIGGER, "Sound");
    d.params[0] = 2; // rising balls only
    d.sound = {kPBSoundGeneric, 26, 26, 1, 0};
    d.collision.given = 1;
    d.collision.shape = kVolumeSphere;
    d.collision.manual[9] = 30.0f;
    CPBSoundTrigger* trigger = dynamic_cast<CPBSoundTrigger*>(field->Make(d));
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->mAffectsPhysics, 0);
    // An assertion, because every crossing below reaches the trigger through this callback.
    ASSERT_EQ(trigger->GetActor()->mCallback, CPBSoundTrigger::ContactCallback);
    CPBBall* ball = field->AddBall({0.0f, 0.0f, 72.0f});
    ContactRecord contact = Touch(ball, trigger->GetActor());
    auto cross = [&](float vz) {
        ball->SetVelocity(0.0f, 0.0f, vz);
        trigger->GetActor()->FireCallback(&contact);
    };
    cross(-3.0f);
    // A ball without vertical speed does not count as rising.
    cross(0.0f);
    EXPECT_EQ(CountSound(TableSoundId(26)), 0);
    cross(3.0f);
    EXPECT_EQ(CountSound(TableSoundId(26)), 1);
    for (int frame = 0; frame < 62; ++frame) trigger->Update(); // 992 ms
    cross(3.0f);
    EXPECT_EQ(CountSound(TableSoundId(26)), 1);
    // The 63rd update brings the rest to 1008 ms, past the second. The refused crossing just
    // before must not have started the rest again, or this one would stay silent too.
    trigger->Update();
    cross(3.0f);
    EXPECT_EQ(CountSound(TableSoundId(26)), 2);
}

// The actor-name counters run across table loads (only the flippers' starts again per load);
// the process reset starts them all over.
TEST_F(SceneryTest, NameCountersRunOnUntilTheProcessReset) {
    PBObjectDef d = Def(PB_OBJECTTYPE_VISUAL, "Visual");
    EXPECT_STREQ(field->Make(d)->GetActor()->mName, "PBVisual0");
    EXPECT_STREQ(field->Make(d)->GetActor()->mName, "PBVisual1");
    // Only the flippers' counter goes back to 0, so the visuals carry on with 2.
    gPBFlipperCounter = 0; // a new table load
    EXPECT_STREQ(field->Make(d)->GetActor()->mName, "PBVisual2");
    PBObjects_ResetProcessState();
    EXPECT_STREQ(field->Make(d)->GetActor()->mName, "PBVisual0");
}

TEST(RopeTest, ARopeAtRestLengthWithoutForcesStaysStill) {
    // The masses hang 10 apart, which is the rest length, and the planes at -1000 and 1000 are out
    // of reach, so no force acts at all.
    CRopeSimulation rope(1.0f, 50.0f, 10.0f, 0.5f, {0.0f, 0.0f, 0.0f}, 0.0f, 100.0f, 0.2f, 2.0f, -1000.0f,
                         1000.0f);
    for (int i = 0; i < 100; ++i) rope.Step(0.01f);
    for (int i = 0; i < kRopeMasses; ++i) {
        EXPECT_FLOAT_EQ(rope.mMassList[i]->position.x, 0.0f);
        EXPECT_FLOAT_EQ(rope.mMassList[i]->position.y, -10.0f * float(i));
    }
}

TEST(RopeTest, TheAnchorHoldsTheFirstMassAndGravityPullsTheRest) {
    CRopeSimulation rope(1.0f, 50.0f, 10.0f, 0.5f, {0.0f, -9.8f, 0.0f}, 0.1f, 100.0f, 0.2f, 2.0f, -1000.0f,
                         1000.0f);
    rope.mAnchorPosition = {5.0f, 1.0f, 0.0f};
    rope.mAnchorVelocity = {1.0f, 0.0f, 0.0f};
    rope.Step(0.01f);
    // The anchor's position is taken as it stands: its speed is handed to the mass but not added
    // to the place, or x would be 5.01.
    EXPECT_FLOAT_EQ(rope.mMassList[0]->position.x, 5.0f);
    EXPECT_FLOAT_EQ(rope.mMassList[0]->velocity.x, 1.0f);
    // The last mass: gravity only in its first step (its spring is at rest length).
    EXPECT_FLOAT_EQ(rope.mMassList[6]->velocity.y, -9.8f * 0.01f);
    // The step moves the mass with the speed it has just gained, -0.098 x 0.01; with the old speed
    // of 0 it would still be at -60.
    EXPECT_FLOAT_EQ(rope.mMassList[6]->position.y, -60.0f - 9.8f * 0.01f * 0.01f);
}

TEST(RopeTest, TwoMassesAtOnePointFeelOnlyTheDamping) {
    CRopeSimulation rope(2.0f, 50.0f, 10.0f, 0.5f, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.0f, 0.0f, -1000.0f,
                         1000.0f);
    // With no distance between two masses a spring has no direction, and dividing by that length
    // would give NaN.
    for (RopeMass* m : rope.mMassList) m->position = {};
    rope.mMassList[1]->velocity = {0.0f, 4.0f, 0.0f};
    rope.ClearForces();
    // Called without Step, so that the forces can be read before they move anything.
    rope.AccumulateForces();
    // Each spring gives -4 x 0.5 = -2, so -4 in all. The last factor counts the springs and is not
    // the mass of 2 passed above.
    EXPECT_FLOAT_EQ(rope.mMassList[1]->force.y, -4.0f * 0.5f * 2.0f); // both of its springs
    EXPECT_FALSE(std::isnan(rope.mMassList[0]->force.x));
}

TEST(RopeTest, ThePlanesPushBackAndAbsorbOnlyDownwardSpeed) {
    // Spring stiffness and damping are 0, so moving one mass about leaves only the forces of the
    // low plane at height 0.
    CRopeSimulation rope(1.0f, 0.0f, 10.0f, 0.0f, {0.0f, 0.0f, 0.0f}, 0.0f, 100.0f, 0.5f, 3.0f, 0.0f,
                         1000.0f);
    RopeMass& m = *rope.mMassList[3];
    struct Case {
        float y, vy, expected;
    };
    // At 2 below the plane the push is 100 x 2 = 200. Sinking at 4 adds 4 x 3 = 12, which makes
    // 212; rising at 4 adds nothing.
    const Case cases[] = {{-2.0f, -4.0f, 100.0f * 2.0f + 4.0f * 3.0f}, {-2.0f, 4.0f, 100.0f * 2.0f}};
    for (const Case& c : cases) {
        m.position = {0.0f, c.y, 0.0f};
        m.velocity = {2.0f, c.vy, 0.0f};
        rope.ClearForces();
        rope.AccumulateForces();
        EXPECT_FLOAT_EQ(m.force.y, c.expected);
        // The sideways friction is the same in both cases, as it does not depend on the vertical
        // direction.
        EXPECT_FLOAT_EQ(m.force.x, -2.0f * 0.5f);
    }
}

} // namespace scenery_test

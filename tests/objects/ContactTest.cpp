// The contact responses: ball against object (by material), ball against ball, and the contact
// record's mapping onto the scene's contact fields.

#include "ObjectsFixture.h"

#include "objects/PBContact.h"
#include "scene/CActor.h"
#include "scene/CBoundingSphere.h"
#include "scene/CCollisionModel.h"

namespace contact_test {

using namespace objects_test;

class ContactTest : public ObjectsTest {
protected:
    // A contact of the ball with the object at the ball's place, normal n.
    static ContactRecord Touch(CPBBall* ball, CPBTableObject* object, CVector3 n) {
        return Contact_Make(ball->GetPosition(), n, ball->BallActor(), object->GetActor());
    }
};

TEST_F(ContactTest, TheResponseFollowsTheMaterial) {
    struct Case {
        const char* what;
        int type;
        float elasticity, rollNormal, rollTransfer, trueElasticity;
        CVector3 damping, push, v, expected;
    };
    const CVector3 one = {1.0f, 1.0f, 1.0f};
    const Case cases[] = {
        {"bounce", PB_OBJECTTYPE_FLOOR, 0.5f, 1.0f, 0.0f, 0.0f, {1, 1, 0.9f}, {}, {0, 0, -10}, {0, 0, 4.5f}},
        {"too slow to bounce: rolls on, not pressed into the face",
         PB_OBJECTTYPE_FLOOR,
         0.5f,
         1.0f,
         0.0f,
         0.0f,
         {1, 1, 0.9f},
         {},
         {2, 0, -1.5f},
         {2, 0, 0}},
        {"true elasticity reflects all",
         PB_OBJECTTYPE_FLOOR,
         0.5f,
         1.0f,
         0.0f,
         0.9f,
         one,
         {},
         {3, 0, -10},
         {2.7f, 0, 9}},
        {"glancing hit transfers roll",
         PB_OBJECTTYPE_COLLISION,
         0.5f,
         1.0f,
         50.0f,
         -1.0f,
         one,
         {},
         {10, 0, -5.773503f},
         {10.773503f, 0, -1}},
        {"45 degrees bounces",
         PB_OBJECTTYPE_COLLISION,
         0.5f,
         1.0f,
         50.0f,
         -1.0f,
         one,
         {},
         {10, 0, -10},
         {10, 0, 5}},
        {"straight down never transfers",
         PB_OBJECTTYPE_COLLISION,
         0.5f,
         1.0f,
         50.0f,
         -1.0f,
         one,
         {},
         {0, 0, -10},
         {0, 0, 5}},
        {"push added",
         PB_OBJECTTYPE_COLLISION,
         0.5f,
         1.0f,
         0.0f,
         -1.0f,
         one,
         {0, 30, 0},
         {0, 0, -10},
         {0, 30, 5}},
        {"already leaving",
         PB_OBJECTTYPE_COLLISION,
         0.5f,
         1.0f,
         0.0f,
         -1.0f,
         {0.5f, 0.5f, 0.5f},
         {0, 30, 0},
         {1, 0, 3},
         {1, 0, 3}},
    };
    CPBBall* ball = field->AddBall({0.0f, 0.0f, 500.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PBObjectDef d = Def(c.type, c.what);
        d.physics.elasticity = c.elasticity;
        d.physics.rollNormal = c.rollNormal;
        d.physics.rollTransferAmt = c.rollTransfer;
        d.physics.trueElasticity = c.trueElasticity;
        d.physics.dampening = c.damping;
        d.collision.given = 1;
        d.collision.shape = kVolumeMesh;
        d.collision.models[0] = field->Mesh(Floor(-100, -100, 100, 100, 0.0f));
        d.collision.modelCount = 1;
        CPBTableObject* object = field->Make(d);
        ASSERT_NE(object, nullptr);
        object->mPushVector = c.push;
        ball->SetVelocity(c.v);
        ContactRecord contact = Touch(ball, object, {0.0f, 0.0f, 1.0f});
        BallObject_Collide(&contact);
        EXPECT_TRUE(Near(ball->mVelocity, c.expected, 1e-4f));
    }
}

TEST_F(ContactTest, AFloorLandingSoundsOnceAndSetsTheGravityOverride) {
    PBObjectDef d = Def(PB_OBJECTTYPE_FLOOR, "Floor");
    d.physics.gravity = {0.0f, -1.0f, -3.0f};
    d.physics.gravitySet = 1;
    CPBTableObject* floor = field->Make(d);
    ASSERT_NE(floor, nullptr);
    CPBBall* ball = field->AddBall({0.0f, 0.0f, 72.0f});
    ball->SetVelocity(0.0f, 0.0f, -60.0f);
    ContactRecord contact = Touch(ball, floor, {0.0f, 0.0f, 1.0f});
    BallObject_Collide(&contact);
    EXPECT_EQ(CountSound(TableSoundId(37)), 1);
    EXPECT_EQ(ball->mFloorTouch, 1);
    EXPECT_EQ(ball->mGravityOverrideSet, 1);
    EXPECT_TRUE(Near(ball->EffectiveGravity(), {0.0f, -1.0f, -3.0f}, 0.0f));
    ball->mGravityOff = 1; // a table's weightless ball feels neither
    EXPECT_TRUE(Near(ball->EffectiveGravity(), {0.0f, 0.0f, 0.0f}, 0.0f));
    ball->mGravityOff = 0;
    // Rolling on: the floor was touched in the previous frame.
    ball->FrameUpdate();
    ball->SetVelocity(0.0f, 0.0f, -60.0f);
    BallObject_Collide(&contact);
    EXPECT_EQ(CountSound(TableSoundId(37)), 1);
}

// A touched object that does not affect physics is told of the contact, and the ball keeps its
// velocity and remembers no normal; a flipper's mesh is left to the flipper.
TEST_F(ContactTest, OnlyObjectsThatAffectPhysicsChangeTheBall) {
    CPBBall* ball = field->AddBall({0.0f, 0.0f, 500.0f});
    for (int type : {PB_OBJECTTYPE_COLLISION, PB_OBJECTTYPE_FLIPPER}) {
        CPBTableObject* object =
            type == PB_OBJECTTYPE_FLIPPER
                ? field->MakeFlipper("Flipper", {0, 0, 0}, -90.0f, 45.0f, 20.0f, 10.0f, true, 0)
                : field->MakeWithMesh(type, "Ghost", Floor(-100, -100, 100, 100, 0.0f));
        ASSERT_NE(object, nullptr);
        object->mAffectsPhysics = type == PB_OBJECTTYPE_FLIPPER ? 1 : 0;
        ball->mNormalCount = 0;
        ball->SetVelocity(0.0f, 0.0f, -10.0f);
        ContactRecord contact = Touch(ball, object, {0.0f, 0.0f, 1.0f});
        ball->OnContact(&contact);
        EXPECT_TRUE(Near(ball->mVelocity, {0.0f, 0.0f, -10.0f}, 0.0f)) << type;
        EXPECT_EQ(ball->mNormalCount, type == PB_OBJECTTYPE_FLIPPER ? 1 : 0) << type;
    }
}

// Resting hits on sphere and box volumes carry a surface point or an offset where the corrected
// centre belongs; the ball is put outside along the normal by the depth instead.
TEST_F(ContactTest, ABallHittingAPostOrABoxIsPutOutsideIt) {
    field->gravity = {0.0f, 0.0f, 0.0f};
    struct Case {
        const char* what;
        int shape;
        float manual[10];
        float limit; // where the ball's centre touches the volume
    };
    const Case cases[] = {
        {"sphere post", kVolumeSphere, {0, 0, 0, 0, 0, 0, 200, 0, 0, 50}, 200.0f - 50.0f - 72.0f},
        {"box", kVolumeAABB, {150, -50, -50, 250, 50, 50, 0, 0, 0, 0}, 150.0f - 72.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PBObjectDef d = Def(PB_OBJECTTYPE_COLLISION, c.what);
        d.collision.given = 1;
        d.collision.shape = c.shape;
        std::memcpy(d.collision.manual, c.manual, sizeof c.manual);
        CPBTableObject* post = field->Make(d);
        ASSERT_NE(post, nullptr);
        ASSERT_NE(post->GetActor()->mBoundingVolume, nullptr);
        field->Finish();
        // 10 units a frame: the volume is found one move late, the ball is then put back at the
        // touching place and bounces.
        CPBBall* ball = field->AddBall({0.0f, 0.0f, 0.0f}, {20.0f, 0.0f, 0.0f});
        int frame = 0;
        while (ball->mVelocity.x > 0.0f && frame++ < 20) {
            field->Frame();
            ASSERT_LT(ball->GetPosition().x, c.limit + 10.0f + 1e-3f);
        }
        EXPECT_LT(ball->mVelocity.x, 0.0f);
        EXPECT_NEAR(ball->GetPosition().x, c.limit, 1e-3f);
        EXPECT_NEAR(ball->GetPosition().y, 0.0f, 1e-3f);
        ball->Deactivate();
        post->GetActor()->mBoundingVolume->mEnabled = 0;
    }
}

TEST_F(ContactTest, EqualBallsMeetingHeadOnSwapHalfTheirSpeeds) {
    field->gravity = {0.0f, 0.0f, 0.0f};
    CPBBall* a = field->AddBall({-100.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f});
    CPBBall* b = field->AddBall({60.0f, 0.0f, 0.0f}, {-10.0f, 0.0f, 0.0f});
    ContactRecord contact = Contact_Make({}, {-1.0f, 0.0f, 0.0f}, a->BallActor(), b->BallActor());
    contact.depth = 4.0f;
    BallBall_Collide(&contact);
    EXPECT_TRUE(Near(a->mVelocity, {-5.0f, 0.0f, 0.0f}, 1e-4f));
    EXPECT_TRUE(Near(b->mVelocity, {5.0f, 0.0f, 0.0f}, 1e-4f));
    // The stepping ball is put back by the depth; the other keeps its place, where the walls were
    // tested for it (it moves in its own step).
    EXPECT_TRUE(Near(a->GetPosition(), {-104.0f, 0.0f, 0.0f}, 1e-4f));
    EXPECT_TRUE(Near(b->GetPosition(), {60.0f, 0.0f, 0.0f}, 1e-4f));
    EXPECT_EQ(a->mRestingAgainst, b);
    EXPECT_EQ(b->mRestingAgainst, a);
    // Balls that lie deep in each other (one let go over the other) part a third of a radius a
    // sub-step at most: farther at once, the stepping ball could be put past a wall's middle.
    contact.depth = 100.0f;
    BallBall_Collide(&contact);
    EXPECT_TRUE(Near(a->GetPosition(), {-128.0f, 0.0f, 0.0f}, 1e-4f));
    EXPECT_TRUE(Near(b->GetPosition(), {60.0f, 0.0f, 0.0f}, 1e-4f));
}

// Balls that already part are only separated: an impulse would pull them back together.
TEST_F(ContactTest, PartingBallsGetNoImpulse) {
    field->gravity = {0.0f, 0.0f, 0.0f};
    CPBBall* a = field->AddBall({-100.0f, 0.0f, 0.0f}, {-3.0f, 0.0f, 0.0f});
    CPBBall* b = field->AddBall({40.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f});
    ContactRecord contact = Contact_Make({}, {-1.0f, 0.0f, 0.0f}, a->BallActor(), b->BallActor());
    contact.depth = 4.0f;
    BallBall_Collide(&contact);
    EXPECT_TRUE(Near(a->mVelocity, {-3.0f, 0.0f, 0.0f}, 0.0f));
    EXPECT_TRUE(Near(b->mVelocity, {2.0f, 0.0f, 0.0f}, 0.0f));
    EXPECT_TRUE(Near(a->GetPosition(), {-104.0f, 0.0f, 0.0f}, 1e-4f));
}

TEST_F(ContactTest, AStoppedCaptiveBallIsAFixedPartnerAndAHeldOneIsPassedThrough) {
    field->gravity = {0.0f, 0.0f, 0.0f};
    CPBBall* captive = field->AddBall({0.0f, 0.0f, 0.0f});
    captive->SetStopped(1);
    CPBBall* ball = field->AddBall({-300.0f, 0.0f, 0.0f}, {30.0f, 0.0f, 0.0f});
    for (int frame = 0; frame < 30; ++frame) field->Frame();
    EXPECT_NEAR(ball->mVelocity.x, -15.0f, 1e-3f); // restitution 0.5 of the fixed partner
    EXPECT_TRUE(Near(captive->GetPosition(), {0.0f, 0.0f, 0.0f}, 0.0f));

    captive->SetHeld(1);
    ball->SetPosition(-300.0f, 0.0f, 0.0f);
    ball->SetVelocity(30.0f, 0.0f, 0.0f);
    for (int frame = 0; frame < 30; ++frame) field->Frame();
    EXPECT_GT(ball->GetPosition().x, 100.0f);
}

TEST_F(ContactTest, TwoBallsCollideAndPart) {
    field->gravity = {0.0f, 0.0f, 0.0f};
    CPBBall* a = field->AddBall({-400.0f, 10.0f, 0.0f}, {20.0f, 0.0f, 0.0f});
    CPBBall* b = field->AddBall({400.0f, -10.0f, 0.0f}, {-20.0f, 0.0f, 0.0f});
    float closest = 1e9f;
    for (int frame = 0; frame < 120; ++frame) {
        field->Frame();
        closest = std::fmin(closest, (a->GetPosition() - b->GetPosition()).Length());
    }
    EXPECT_GT(closest, 144.0f - 25.0f);
    EXPECT_LT(a->mVelocity.x, 0.0f);
    EXPECT_GT(b->mVelocity.x, 0.0f);
    EXPECT_GT((a->GetPosition() - b->GetPosition()).Length(), 600.0f);
}

TEST_F(ContactTest, BallHitSoundsKeepACooldownAndNeedSomeSpeed) {
    field->gravity = {0.0f, 0.0f, 0.0f};
    CPBBall* a = field->AddBall({-100.0f, 0.0f, 0.0f});
    CPBBall* b = field->AddBall({40.0f, 0.0f, 0.0f});
    auto hit = [&](float speed) {
        a->SetVelocity(speed, 0.0f, 0.0f);
        b->SetVelocity(0.0f, 0.0f, 0.0f);
        ContactRecord contact = Contact_Make({}, {-1.0f, 0.0f, 0.0f}, a->BallActor(), b->BallActor());
        BallBall_Collide(&contact);
    };
    hit(1.5f); // factor 0.05: silent
    EXPECT_EQ(CountSound(TableSoundId(39)), 0);
    hit(15.0f);
    hit(15.0f); // within 200 ms
    EXPECT_EQ(CountSound(TableSoundId(39)), 1);
    for (int i = 0; i < 13; ++i) a->FrameUpdate(), b->FrameUpdate();
    hit(15.0f);
    EXPECT_EQ(CountSound(TableSoundId(39)), 2);
    ASSERT_FALSE(gSounds.empty());
    EXPECT_EQ(gSounds.back().percent, 50u); // 100 % effects volume x 15 / 30
}

TEST_F(ContactTest, AFlatFaceGetsTheSphereOfItsLongestEdge) {
    CColFace face;
    face.vertices[0] = {0.0f, 0.0f, 0.0f};
    face.vertices[1] = {10.0f, 0.0f, 0.0f};
    face.vertices[2] = {4.0f, 0.0f, 0.0f};
    ColFace_ComputeBoundingSphere(&face);
    EXPECT_TRUE(Near(face.centre, {5.0f, 0.0f, 0.0f}, 1e-5f));
    EXPECT_NEAR(face.radiusSq, 5.001f * 5.001f, 1e-3f);
    // An obtuse-free triangle whose third vertex lies outside the edge sphere: the circumsphere.
    face.vertices[2] = {5.0f, 8.0f, 0.0f};
    ColFace_ComputeBoundingSphere(&face);
    EXPECT_NEAR((face.centre - face.vertices[0]).Length(), (face.centre - face.vertices[2]).Length(), 1e-3f);
    EXPECT_NEAR(std::sqrt(face.radiusSq), (face.centre - face.vertices[0]).Length() + 0.001f, 1e-3f);
}

// An object's exclusion and its affects-physics flag reach the scene's contact search: the
// object is skipped where a test holds, and only objects that affect physics end the sub-steps.
TEST_F(ContactTest, ExclusionAndAffectsPhysicsReachTheContactSearch) {
    PBObjectDef d = Def(PB_OBJECTTYPE_COLLISION, "Gate");
    d.collision.given = 1;
    d.collision.shape = kVolumeSphere;
    d.collision.manual[9] = 200.0f;
    d.exclusion.xTest = 1; // "<X": skipped below x = 0
    d.exclusion.xValue = 0.0f;
    CPBTableObject* gate = field->Make(d);
    ASSERT_NE(gate, nullptr);
    field->Finish();
    CPBBall* ball = field->AddBall({0.0f, 0.0f, 0.0f});
    CBoundingVolumeManager* manager = CBoundingVolumeManager::GetInstance();
    struct Case {
        float x;
        int affects;
        int candidates, hit;
    };
    const Case cases[] = {{-100.0f, 1, 0, -1}, {100.0f, 1, 1, PB_OBJECTTYPE_COLLISION}, {100.0f, 0, 1, -1}};
    for (const Case& c : cases) {
        gate->mAffectsPhysics = c.affects;
        ball->SetPosition(c.x, 0.0f, 0.0f);
        ball->SetVelocity(0.0f, 0.0f, 0.0f);
        ball->mSphere->Update();
        manager->GatherCandidates(ball->mSphere);
        EXPECT_EQ(manager->mCandidateCount, c.candidates) << c.x;
        EXPECT_EQ(manager->TestContacts(ball->mSphere, 0), c.hit) << c.x << " " << c.affects;
    }
}

} // namespace contact_test

// The ball's physics step: gravity and its blend, damping, the limits, sub-steps against walls,
// resting on a floor and rolling down a slope.

#include "ObjectsFixture.h"

#include "scene/CBoundingSphere.h"

#include <cmath>
#include <set>
#include <utility>

namespace ball_step_test {

using namespace objects_test;

using BallStepTest = ObjectsTest;

// One step of a ball that touches nothing: v = (v0 + g dt) with the upward cut, then damped by
// the table's "Friction".
TEST_F(BallStepTest, AFreeBallFollowsGravityItsBlendAndTheLimits) {
    struct Case {
        const char* what;
        CVector3 v0;
        CVector3 g1, g2;
        float blendRange, speed;
        float friction;
        float freeFlightMs;
        CVector3 expected;
    };
    const float dt = 0.5f;
    const CVector3 g1 = {1.0f, -2.0f, -4.0f}, g2 = {3.0f, 0.0f, -8.0f};
    const Case cases[] = {
        {"at rest", {0, 0, 0}, g1, g2, 0.0f, 0.0f, 0.02f, 0.0f, g1 * dt * (1.0f - 0.02f * dt)},
        {"halfway through the blend", {0, 0, 0}, g1, g2, 10.0f, 5.0f, 0.0f, 0.0f, (g1 + g2) * 0.5f * dt},
        {"beyond the blend range", {0, 0, 0}, g1, g2, 10.0f, 12.0f, 0.0f, 0.0f, g2 * dt},
        {"upward speed cut to 5",
         {0, 0, 12},
         g1,
         g2,
         0.0f,
         0.0f,
         0.1f,
         0.0f,
         CVector3{0.5f, -1.0f, 5.0f} * (1.0f - 0.1f * dt)},
        {"upward speed kept in free flight",
         {0, 0, 12},
         g1,
         g2,
         0.0f,
         0.0f,
         0.0f,
         100.0f,
         {0.5f, -1.0f, 10.0f}},
        {"falling speed limited to -60", {0, 0, -70}, g1, g2, 0.0f, 0.0f, 0.0f, 0.0f, {0.5f, -1.0f, -60.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        table->mBallFriction = c.friction;
        CPBBall* ball = field->AddBall({0.0f, 0.0f, 5000.0f});
        ball->SetGravity(c.g1, c.g2, c.blendRange, 0.0f);
        ball->mSpeed = c.speed;
        ball->mFreeFlightMs = c.freeFlightMs;
        ball->SetVelocity(c.v0);
        ball->Step();
        EXPECT_TRUE(Near(ball->mVelocity, c.expected, 1e-4f));
        ball->Deactivate();
    }
}

TEST_F(BallStepTest, TheSlopeTurnsGravityAboutTheXAxis) {
    CPBBall* ball = field->AddBall({0.0f, 0.0f, 5000.0f});
    ball->SetGravity({0.0f, 0.0f, -10.0f}, {0.0f, 0.0f, -10.0f}, 0.0f, 30.0f);
    EXPECT_TRUE(Near(ball->mGravity1, {0.0f, 5.0f, -8.660254f}, 1e-4f));
}

TEST_F(BallStepTest, ABallDroppedOnAFloorComesToRest) {
    table->mBallFriction = 0.02f;
    field->MakeWithMesh(PB_OBJECTTYPE_FLOOR, "Floor", Floor(-2000, -2000, 2000, 2000, 0.0f));
    field->Finish();
    CPBBall* ball = field->AddBall({100.0f, 50.0f, 600.0f}, {3.0f, 0.0f, 0.0f});
    float lowest = 1e9f;
    for (int frame = 0; frame < 600; ++frame) {
        field->Frame();
        lowest = std::fmin(lowest, ball->GetPosition().z);
    }
    EXPECT_GT(lowest, 72.0f - 2.0f) << "the ball sank into the floor";
    const CVector3 rest = ball->GetPosition();
    for (int frame = 0; frame < 60; ++frame) field->Frame();
    EXPECT_TRUE(Near(ball->GetPosition(), rest, 0.5f));
    EXPECT_NEAR(rest.z, 72.0f, 1.0f);
    // At rest: not pressed into the floor (the damping slows what is left of the roll).
    EXPECT_EQ(ball->mVelocity.z, 0.0f);
    EXPECT_LT(std::hypot(ball->mVelocity.x, ball->mVelocity.y), 0.01f);
    EXPECT_EQ(ball->mState, kPBBallInPlay);
}

// A slow ball that touches the lower side of a box (a face that looks down the slope) rolls away
// from it, on a gentle slope too: the slow contact does not press it into the face.
TEST_F(BallStepTest, ASlowBallUnderAFaceRollsAwayDownTheSlope) {
    field->gravity = {0.0f, -1.0f, -4.0f};
    field->MakeWithMesh(PB_OBJECTTYPE_FLOOR, "Floor", Floor(-2000, -2000, 2000, 2000, 0.0f));
    field->MakeWithMesh(PB_OBJECTTYPE_COLLISION, "Block", Box({-100, 0, 0}, {100, 40, 150}));
    field->Finish();
    CPBBall* ball = field->AddBall({0.0f, -71.7f, 72.0f}, {0.0f, 2.0f, 0.0f}); // touching it
    for (int frame = 0; frame < 60; ++frame) field->Frame();
    EXPECT_LT(ball->GetPosition().y, -72.0f - 150.0f);
}

// On a slope the ball keeps contact every frame; gravity then runs along the surface only, so
// the speed along the slope grows as v' = (v + g_t dt)(1 - F dt).
TEST_F(BallStepTest, ABallOnASlopeAcceleratesAsGravityAndDampingGive) {
    const float slope = 10.0f * kDegToRad;
    const float friction = 0.05f, dt = 0.5f;
    table->mBallFriction = friction;
    field->gravity = {0.0f, 0.0f, -2.0f};
    // A plane through the origin rising towards +y.
    const CVector3 up = {0.0f, -std::sin(slope), std::cos(slope)};
    const CVector3 along = {0.0f, std::cos(slope), std::sin(slope)};
    std::vector<Tri> plane;
    const CVector3 a = along * -4000.0f, b = along * 4000.0f, side = {2000.0f, 0.0f, 0.0f};
    Quad(plane, a - side, a + side, b + side, b - side);
    field->MakeWithMesh(PB_OBJECTTYPE_FLOOR, "Slope", plane);
    field->Finish();
    CPBBall* ball = field->AddBall(up * 72.0f);
    // Settle the first contact, then measure.
    field->Frame();
    field->Frame();
    float expected = ball->mVelocity.Dot(along);
    const float gAlong = field->gravity.Dot(along);
    for (int frame = 0; frame < 40; ++frame) {
        field->Frame();
        expected = (expected + gAlong * dt) * (1.0f - friction * dt);
        ASSERT_NEAR(ball->mVelocity.Dot(along), expected, 1e-3f * std::fabs(expected) + 1e-4f)
            << "frame " << frame;
    }
    EXPECT_LT(expected, -4.0f);
    EXPECT_NEAR((ball->GetPosition()).Dot(up), 72.0f, 1.0f);
}

// A wall one unit thick: the sub-steps keep every move below the radius, so no speed up to the
// cap carries the ball through.
TEST_F(BallStepTest, AWallStopsTheBallAtEverySpeedUpToTheCap) {
    field->gravity = {0.0f, 0.0f, 0.0f};
    table->mBallSpeedLimit = 200.0f;
    static const float kHard[4] = {0.8f, 0.0f, 0.0f, 0.0f};
    field->MakeWithMesh(PB_OBJECTTYPE_COLLISION, "Wall",
                        Box({0.0f, -1000.0f, -1000.0f}, {1.0f, 1000.0f, 1000.0f}), kHard);
    field->Finish();
    CPBBall* ball = field->AddBall({-200.0f, 0.0f, 0.0f});
    for (float speed = 2.0f; speed <= 200.0f; speed += 2.0f) {
        ball->SetPosition(-200.0f, 0.0f, 0.0f);
        ball->mSphere->Update();
        ball->SetVelocity(speed, 0.0f, 0.0f);
        float furthest = -1e9f;
        for (int frame = 0; frame < 200 && ball->mVelocity.x > 0.0f; ++frame) {
            field->Frame();
            furthest = std::fmax(furthest, ball->GetPosition().x);
        }
        ASSERT_LE(furthest, -72.0f + 0.01f) << "speed " << speed;
        // Hits too slow for the material's "RollNormal" press the ball against the wall instead.
        if (0.8f * speed > 2.0f) {
            ASSERT_LT(ball->mVelocity.x, 0.0f) << "speed " << speed;
        }
    }
}

// A ball at up to 12 m/s between two walls a ball and a half apart, from head-on to a graze:
// after a hit the rest of the frame is sub-stepped like its start, so the ball never leaves the
// channel through the other wall.
TEST_F(BallStepTest, AFastBallStaysBetweenTwoCloseWalls) {
    field->gravity = {0.0f, 0.0f, 0.0f};
    table->mBallSpeedLimit = 2048.0f;
    field->MakeWithMesh(PB_OBJECTTYPE_COLLISION, "Left",
                        Box({-140.0f, -5000.0f, 0.0f}, {-110.0f, 5000.0f, 150.0f}));
    field->MakeWithMesh(PB_OBJECTTYPE_COLLISION, "Right",
                        Box({110.0f, -5000.0f, 0.0f}, {140.0f, 5000.0f, 150.0f}));
    field->Finish();
    CPBBall* ball = field->AddBall({0.0f, 0.0f, 72.0f});
    for (float speed : {300.0f, 1000.0f, 1707.0f, 2048.0f}) {
        for (float angle : {0.0f, 30.0f, 60.0f, 80.0f}) {
            const float a = angle * kDegToRad;
            ball->SetPosition(0.0f, 0.0f, 72.0f);
            ball->mSphere->Update();
            ball->SetVelocity(speed * std::cos(a), speed * std::sin(a), 0.0f);
            for (int frame = 0; frame < 3; ++frame) {
                field->Frame();
                ASSERT_LT(std::fabs(ball->GetPosition().x), 110.0f - 72.0f + 0.6f)
                    << speed << " at " << angle << " degrees, frame " << frame;
            }
        }
    }
}

// A fast ball that grazes a thin round post is deflected by it: the sub-steps are short enough
// (a third of the radius) that a graze of 4 units (0.75 mm) is met before its deepest place.
TEST_F(BallStepTest, AFastBallGrazingAThinPostIsDeflected) {
    field->gravity = {0.0f, 0.0f, 0.0f};
    table->mBallSpeedLimit = 2048.0f;
    std::vector<Tri> post;
    const int sides = 24;
    for (int i = 0; i < sides; ++i) {
        const float a0 = 6.2831853f * float(i) / float(sides), a1 = 6.2831853f * float(i + 1) / float(sides);
        const CVector3 p0 = {24.0f * std::cos(a0), 24.0f * std::sin(a0), 0.0f};
        const CVector3 p1 = {24.0f * std::cos(a1), 24.0f * std::sin(a1), 0.0f};
        Quad(post, p0, p1, p1 + CVector3{0, 0, 150}, p0 + CVector3{0, 0, 150});
    }
    field->MakeWithMesh(PB_OBJECTTYPE_COLLISION, "Post", post);
    field->Finish();
    CPBBall* ball = field->AddBall({0.0f, -1000.0f, 72.0f});
    for (float depth : {4.0f, 8.0f, 16.0f, 32.0f}) {
        for (float phase = 0.0f; phase < 1.0f; phase += 0.125f) {
            // Passing the post with its rim this far into the ball; the frame's end lands at any
            // place of the pass.
            const float offset = 24.0f + 72.0f - depth;
            ball->SetPosition(offset, -600.0f - 100.0f * phase, 72.0f);
            ball->mSphere->Update();
            ball->SetVelocity(0.0f, 1707.0f, 0.0f);
            field->Frame();
            field->Frame();
            ASSERT_GT(ball->mVelocity.x, 1.0f) << "a graze " << depth << " deep, phase " << phase;
        }
    }
}

// A ball lying against a wall, with another lying in it from the side away from the wall, 30
// degrees off the wall's normal (as a blow in the frame's last sub-step leaves them): the ball is
// put out of the other and in front of the wall again within the frame, sliding along the wall;
// neither lies in the wall or in the other at the frame's end. It was once put out of the other
// ball into the wall as the frame ended, by up to a third of its radius.
TEST_F(BallStepTest, ABallPutOutOfAnotherIntoAWallIsInFrontOfItAtTheFramesEnd) {
    field->gravity = {0.0f, 0.0f, 0.0f};
    field->MakeWithMesh(PB_OBJECTTYPE_COLLISION, "Wall",
                        Box({0.0f, -1000.0f, 0.0f}, {40.0f, 1000.0f, 150.0f}));
    field->Finish();
    const CVector3 against = {-72.0f, 0.0f, 72.0f};
    const CVector3 away = {-std::cos(30.0f * kDegToRad), std::sin(30.0f * kDegToRad), 0.0f};
    CPBBall* lying = field->AddBall(against);
    CPBBall* other = field->AddBall(against + away * 144.0f);
    for (float overlap : {10.0f, 21.0f, 40.0f, 70.0f}) {
        SCOPED_TRACE(testing::Message() << overlap << " deep in the other");
        for (auto [ball, p] :
             {std::pair{lying, against}, std::pair{other, against + away * (144.0f - overlap)}}) {
            ball->SetPosition(p.x, p.y, p.z);
            ball->SetVelocity(0.0f, 0.0f, 0.0f);
            ball->mSphere->Update();
        }
        field->Frame();
        const CVector3 a = lying->GetPosition(), b = other->GetPosition();
        EXPECT_LE(a.x, -72.0f + 1.0f) << "in the wall";
        EXPECT_LE(b.x, -72.0f + 1.0f) << "the other in the wall";
        EXPECT_GE((a - b).Length(), 144.0f - 1.0f) << "in the other ball";
    }
}

// Two balls at 10 m/s off the floor, meeting head-on and passing near or apart: the ball-ball
// response runs only while they touch, never for a meeting still ahead.
int (*gBallBallResponse)(SContactInfo*) = nullptr;
float gFarthestMeeting = 0.0f;
int WatchBallBall(SContactInfo* contact) {
    if (contact && contact->ownerA && contact->ownerB)
        gFarthestMeeting = std::fmax(
            gFarthestMeeting, (contact->ownerA->GetPosition() - contact->ownerB->GetPosition()).Length());
    return gBallBallResponse ? gBallBallResponse(contact) : 1;
}

TEST_F(BallStepTest, FastBallsMeetOnlyWhileTheyTouch) {
    field->gravity = {0.0f, 0.0f, 0.0f};
    table->mBallSpeedLimit = 2048.0f;
    field->Finish();
    CPBBall* a = field->AddBall({-700.0f, 0.0f, 200.0f});
    CPBBall* b = field->AddBall({700.0f, 0.0f, 200.0f});
    SceneGameHooks hooks = Scene_Game();
    gBallBallResponse = hooks.ballBallCollide;
    gFarthestMeeting = 0.0f;
    hooks.ballBallCollide = WatchBallBall;
    Scene_SetGameHooks(&hooks);
    for (float gap : {0.0f, 100.0f, 300.0f, 600.0f}) {
        a->SetPosition(-700.0f, 0.0f, 200.0f);
        b->SetPosition(700.0f, gap, 200.0f);
        a->SetVelocity(1707.0f, 0.0f, 0.0f);
        b->SetVelocity(-1707.0f, 0.0f, 0.0f);
        a->mSphere->Update();
        b->mSphere->Update();
        field->Frame();
        field->Frame();
    }
    hooks.ballBallCollide = gBallBallResponse;
    Scene_SetGameHooks(&hooks);
    EXPECT_GT(gFarthestMeeting, 0.0f) << "the balls on one line meet";
    EXPECT_LE(gFarthestMeeting, 144.0f + 1.0f);
}

TEST_F(BallStepTest, ALostBallReturnsToItsStartInPlay) {
    CPBBall* ball = field->AddBall({10.0f, 20.0f, 300.0f}, {1.0f, 0.0f, 0.0f});
    ball->SetPosition(0.0f, 0.0f, -1001.0f);
    ball->SetVelocity(0.0f, 0.0f, -5.0f);
    ball->mState = kPBBallTrapping;
    ball->Step();
    EXPECT_TRUE(Near(ball->GetPosition(), {10.0f, 20.0f, 300.0f}, 1e-4f));
    EXPECT_TRUE(Near(ball->mVelocity, {1.0f, 0.0f, 0.0f}, 1e-4f)); // Activate's start velocity
    EXPECT_EQ(ball->mState, kPBBallInPlay);
    EXPECT_EQ(ball->mSphere->mEnabled, 1);
}

TEST_F(BallStepTest, AFrozenStepMovesNothing) {
    CPBBall* ball = field->AddBall({0.0f, 0.0f, 300.0f}, {4.0f, 0.0f, 0.0f});
    gPhysicsFreeze = 1;
    field->Frame();
    EXPECT_TRUE(Near(ball->GetPosition(), {0.0f, 0.0f, 300.0f}, 0.0f));
    EXPECT_TRUE(Near(ball->mVelocity, {4.0f, 0.0f, 0.0f}, 0.0f));
}

// Only a face the ball can roll on is remembered: not one that looks down, nor a wall's.
TEST_F(BallStepTest, OnlySurfacesToRollOnAreRemembered) {
    CPBBall* ball = field->AddBall({0.0f, 0.0f, 300.0f});
    ball->RecordSurfaceNormal({0.0f, 0.0f, -1.0f});
    EXPECT_EQ(ball->mNormalCount, 0);
    ball->RecordSurfaceNormal({0.0f, -1.0f, 0.0f});
    EXPECT_EQ(ball->mNormalCount, 0);
    ball->RecordSurfaceNormal({0.0f, 0.6f, 0.8f});
    EXPECT_EQ(ball->mNormalCount, 1);
    ball->AgeSurfaceNormals();
    EXPECT_EQ(ball->mNormalCount, 0);
}

TEST_F(BallStepTest, FrameUpdateCountsDownTrappingAndGuards) {
    CPBBall* ball = field->AddBall({0.0f, 0.0f, 300.0f});
    ball->mState = kPBBallTrapping;
    ball->mTrappingFrames = 2;
    ball->mFlipperGuards[3] = 1;
    ball->mFloorTouch = 1;
    ball->FrameUpdate();
    EXPECT_EQ(ball->mState, kPBBallTrapping);
    EXPECT_EQ(ball->mFlipperGuards[3], 0);
    EXPECT_EQ(ball->mFloorTouchLastFrame, 1);
    EXPECT_EQ(ball->mFloorTouch, 0);
    ball->FrameUpdate();
    EXPECT_EQ(ball->mState, kPBBallInPlay);
    EXPECT_EQ(ball->mFloorTouchLastFrame, 0);
}

// A seeded run of small clusters of two to four balls packed into one another in a corner of two
// walls, one after the other (as nudges and flippers pack balls in a lane's corner), the same on
// every run. After the frame's steps the balls move out of one another over the settle's rounds,
// each moving only itself and meeting the walls after every move. Some clusters need more rounds
// after a round whose last ball did not move (317 and 755 of the run); packed ones need six to eight
// rounds (287, 389, 755): by the frame's end no ball of these lies in another or in a wall. With
// half the rounds, or a round counted as moving only when its last ball moved, balls were left in
// one another.
TEST_F(BallStepTest, PackedClustersInACornerMoveOutOfOneAnotherWithinTheFrame) {
    field->gravity = {0.0f, 0.0f, 0.0f};
    field->MakeWithMesh(PB_OBJECTTYPE_COLLISION, "WallLeft",
                        Box({-1100.0f, -1000.0f, 0.0f}, {-1000.0f, 1000.0f, 150.0f}));
    field->MakeWithMesh(PB_OBJECTTYPE_COLLISION, "WallBottom",
                        Box({-1000.0f, -1100.0f, 0.0f}, {1000.0f, -1000.0f, 150.0f}));
    field->Finish();
    CPBBall* balls[4];
    for (int i = 0; i < 4; ++i) balls[i] = field->AddBall({3000.0f + 300.0f * float(i), 0.0f, 72.0f});
    uint32_t seed = 3;
    auto random = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return float((seed >> 8) % 10000) / 10000.0f;
    };
    const std::set<int> kWatched = {287, 317, 389, 755};
    for (int cluster = 0; cluster <= 755; ++cluster) {
        const int n = 2 + cluster % 3;
        const float spread = 100.0f + 60.0f * random();
        // Every other cluster in the corner, the others against the left wall's foot of the floor.
        const bool corner = (cluster / 3) % 2;
        const float ox = corner ? -1000.0f + 60.0f : 0.0f, oy = corner ? -1000.0f + 60.0f : 0.0f;
        for (int i = 0; i < 4; ++i) {
            float x = 3000.0f + 300.0f * float(i), y = 0.0f;
            if (i < n) x = ox + random() * spread, y = oy + random() * spread;
            const float vx = (random() - 0.5f) * 400.0f, vy = (random() - 0.5f) * 400.0f;
            balls[i]->SetPosition(x, y, 72.0f);
            balls[i]->SetVelocity(vx, vy, 0.0f);
            balls[i]->mSphere->Update();
        }
        field->Frame();
        if (!kWatched.count(cluster)) continue;
        SCOPED_TRACE(testing::Message() << "cluster " << cluster << " of the run");
        for (int i = 0; i < n; ++i) {
            const CVector3 p = balls[i]->GetPosition();
            EXPECT_GE(p.x, -1000.0f + 72.0f - 1.0f) << "ball " << i << " in the left wall";
            EXPECT_GE(p.y, -1000.0f + 72.0f - 1.0f) << "ball " << i << " in the bottom wall";
            for (int j = i + 1; j < n; ++j)
                EXPECT_GE((p - balls[j]->GetPosition()).Length(), 144.0f - 1.0f)
                    << "balls " << i << " and " << j;
        }
    }
}

} // namespace ball_step_test

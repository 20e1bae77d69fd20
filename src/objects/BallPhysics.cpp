#include "objects/BallPhysics.h"

#include "objects/CPBBall.h"
#include "objects/PBObjectGlobals.h"
#include "scene/CBoundingSphere.h"
#include "scene/CCollisionModel.h"
#include "scene/CMovingActor.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"

#include <cmath>

namespace ball_physics {

constexpr float kRollTransferAngle = 0.75f; // radians: below it a hit is glancing
constexpr float kGroundHitSpeed = 50.0f;
constexpr int kGroundHitSound = 37;
constexpr int kBallHitSound = 39;
constexpr int32_t kBallSoundCooldownMs = 200;

// The angle between two vectors in radians; false when either has no length.
bool AngleBetween(const CVector3& a, const CVector3& b, float* radians) {
    const float la = a.Length(), lb = b.Length();
    if (la == 0.0f || lb == 0.0f) return false;
    float c = a.Dot(b) / (la * lb);
    if (c > 1.0f) c = 1.0f;
    if (c < -1.0f) c = -1.0f;
    *radians = std::acos(c);
    return true;
}

// The edge-midpoint sphere: edges a-b, a-c, b-c in order, a later edge only with a strictly
// larger radius. Answers the index of the vertex opposite the chosen edge.
int EdgeSphere(const CVector3 v[3], CVector3* centre, float* radius) {
    static const int kEdges[3][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}};
    int opposite = 2;
    *radius = -1.0f;
    for (const auto& e : kEdges) {
        const float r = (v[e[1]] - v[e[0]]).Length() * 0.5f + 0.001f;
        if (r > *radius) {
            *radius = r;
            *centre = (v[e[0]] + v[e[1]]) * 0.5f;
            opposite = e[2];
        }
    }
    return opposite;
}

// Rounds of balls moving out of one another at the end of a frame.
constexpr int kSettleRounds = 8;
// Balls that lie less deep in one another than this are left as they are.
constexpr float kOverlapSlack = 1.0f;

void PlaceActor(CPBBall* ball) {
    if (CMovingActor* actor = ball->BallActor()) {
        actor->UpdateWorldMatrix();
        actor->UpdateBounds();
    }
}

// Whether a ball lies in another that it meets (a sphere in the world, not one that balls pass
// through).
bool OverlapsAnother(const CPBTable* table, const CPBBall* ball) {
    if (!ball->mSphere || !ball->mSphere->mEnabled) return false;
    const CVector3 p = ball->mSphere->mCenter;
    for (int j = 0; j < table->mBallCount && j < kPBTableBalls; ++j) {
        const CPBBall* other = dynamic_cast<const CPBBall*>(table->mBalls[j]);
        if (!other || other == ball || !other->mSphere || !other->mSphere->mEnabled ||
            other->mCollision.skipAsPartner)
            continue;
        const float reach = ball->mSphere->mRadius + other->mSphere->mRadius - kOverlapSlack;
        if ((other->mSphere->mCenter - p).LengthSquared() < reach * reach) return true;
    }
    return false;
}

} // namespace ball_physics

// ---------------------------------------------------------------------------------------------
// The per-frame ball loop
// ---------------------------------------------------------------------------------------------

int StepAllBalls() {
    using namespace ball_physics;
    CPBTable* table = gCurrentTable;
    if (!table) return 1;
    int count = table->mBallCount;
    if (count > kPBTableBalls) count = kPBTableBalls;
    CPBBall* stepped[kPBTableBalls] = {};
    for (int i = 0; i < count; ++i) {
        CPBBall* ball = dynamic_cast<CPBBall*>(table->mBalls[i]);
        if (!ball || !ball->mSphere) continue;
        if (ball->mState != kPBBallInPlay && ball->mState != kPBBallTrapping) continue;
        ball->Step();
        PlaceActor(ball);
        stepped[i] = ball;
    }
    // A ball that met another may have had a wall or a flipper behind it, so that it could not
    // move out of the other, which keeps its place in that ball's step: the other moves out of it
    // now, each ball still moving only itself and meeting the walls after every move.
    for (int round = 0; round < kSettleRounds; ++round) {
        bool moved = false;
        for (int i = 0; i < count; ++i) {
            CPBBall* ball = stepped[i];
            if (!ball || ball->mImmovable || !OverlapsAnother(table, ball)) continue;
            if (ball->Settle()) moved = true;
            PlaceActor(ball);
        }
        if (!moved) break;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Ball against object
// ---------------------------------------------------------------------------------------------

int BallObject_Collide(ContactRecord* contact) {
    using namespace ball_physics;
    if (!contact) return 1;
    CPBBall* ball = PBBallOfActor(Contact_FirstActor(*contact));
    CPBTableObject* object = PBObjectOfActor(Contact_SecondActor(*contact));
    if (!ball || !object || !ball->mSphere) return 1;

    const int type = object->GetObjectType();
    const CVector3 push = object->mPushVector;
    const CVector3 damping = object->mPhysics.dampening;
    const PBPhysicsMaterial& m = ball->mPowerBall ? object->mPowerBallPhysics : object->mPhysics;
    ball->mRadius = ball->mSphere->mRadius;

    if (m.gravitySet == 1) {
        ball->mGravityOverride = m.gravity;
        ball->mGravityOverrideSet = 1;
    } else if (type == PB_OBJECTTYPE_FLOOR) {
        ball->mGravityOverride = m.gravity;
        ball->mGravityOverrideSet = 0;
    }

    const CVector3 centre = Contact_CorrectedCentre(*contact, ball->mSphere->mCenter);
    ball->SetPosition(centre.x, centre.y, centre.z);
    ball->mSphere->Update();

    // The table's shake does not count against the surface.
    const CVector3 v = ball->mVelocity;
    const CVector3 n = Contact_Normal(*contact);
    float shakeX = 0.0f, shakeY = 0.0f;
    if (gCurrentTable && !ball->mNudgeImmune) {
        shakeX = gCurrentTable->mShakeVelocity[0];
        shakeY = gCurrentTable->mShakeVelocity[1];
    }
    const float k = shakeX * n.x + shakeY * n.y;
    const CVector3 vc = {v.x - n.x * k, v.y - n.y * k, v.z};
    const float vn = vc.Dot(n);
    const CVector3 normalPart = n * vn;
    const CVector3 tangential = vc - normalPart;

    if (type == PB_OBJECTTYPE_FLOOR) {
        ball->mFloorTouch = 1;
        if (gBallBuiltInFloor) {
            if (centre.y < gBallFloorLocations[0])
                gBallFloorLocations[0] = centre.y, gBallFloorLocations[2] = centre.z;
            if (centre.y > gBallFloorLocations[1])
                gBallFloorLocations[1] = centre.y, gBallFloorLocations[3] = centre.z;
        }
        if (object->mSound.kind != kPBSoundIgnore && !ball->mFloorTouchLastFrame && !ball->mYUp &&
            std::fabs(v.z) > kGroundHitSpeed)
            TableSound_PlayScaled(kGroundHitSound, 1.0f);
    }

    CVector3 result = vc;
    if (vn <= 0.0f) {
        CVector3 r;
        float angle = 0.0f;
        const bool glancing =
            m.rollTransferAmt > 0.0f && AngleBetween(vc, tangential, &angle) && angle < kRollTransferAngle;
        if (glancing) {
            const float lc = vc.Length(), lt = tangential.Length();
            r = tangential * (((lc - lt) * m.rollTransferAmt * 0.01f + lt) / lt) - n;
        } else if (std::fabs(m.elasticity * vn) > m.rollNormal) {
            if (m.trueElasticity > 0.0f)
                r = (vc - n * (2.0f * vn)) * m.trueElasticity;
            else
                r = tangential - normalPart * m.elasticity;
        } else {
            // Too slow to bounce: the ball goes on along the face. It is not pressed into the
            // face: the slope's pull alone keeps it there or takes it away.
            r = tangential;
        }
        result = {push.x + damping.x * r.x, push.y + damping.y * r.y, push.z + damping.z * r.z};
    }

    const float speed = std::fabs(vn);
    if (type != PB_OBJECTTYPE_FLOOR) TableSound_PlayImpact(&object->mSound, speed);
    if (speed > 0.02f && object->mCollisionVibration.durationMs != 0)
        PBVibrate(object->mCollisionVibration.durationMs, object->mCollisionVibration.left * speed,
                  object->mCollisionVibration.right * speed);

    ball->SetVelocity(result);
    ball->mSpeed = ball->mYUp ? std::sqrt(result.x * result.x + result.z * result.z)
                              : std::sqrt(result.x * result.x + result.y * result.y);
    ball->mPostContactVelocity = result * Contact_PostFactor(*contact);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Ball against ball
// ---------------------------------------------------------------------------------------------

void BallBall_CollidePair(CPBBall* a, float restitution, CPBBall* b, float massB, const CVector3& normal,
                          const CVector3&, float depth, float massA) {
    // Only the stepping ball is put back, by no more than a sub-step's move at once, so that the
    // walls' test of its next sub-step still finds it in front of them. The partner keeps its
    // place: pushed along, it would go where no wall is tested until its own step, once for every
    // sub-step of the stepping ball that meets it again, and a ball struck against a wall would be
    // shoved through the wall and off the playfield.
    const float limit = a->mRadius > 0.0f ? a->mRadius / 3.0f : kPBBallRadius / 3.0f;
    const CVector3 pa = a->GetPosition() + normal * (depth < limit ? depth : limit);
    CVector3 va = a->mVelocity, vb = b->mVelocity;
    const CVector3 vr = va - vb;
    const float approach = vr.Dot(normal);
    const float K = normal.LengthSquared() * (1.0f / massB + 1.0f / massA);
    // The impulse only while the balls approach: applied to balls that already part, it would
    // pull them back together.
    if (K != 0.0f && approach < 0.0f) {
        const float j = -(1.0f + restitution) * approach / K;
        va += normal * (j / massA);
        vb -= normal * (j / massB);
    }
    a->SetPosition(pa.x, pa.y, pa.z);
    a->SetVelocity(va);
    b->SetVelocity(vb);
}

void BallBall_CollideFixed(CPBBall* a, float restitution, const CVector3& normal, const CVector3&,
                           float depth, float mass) {
    const CVector3 p = a->GetPosition() + normal * depth;
    CVector3 v = a->mVelocity;
    const float vn = v.Dot(normal);
    const float nn = normal.LengthSquared();
    if (vn < 0.0f && mass != 0.0f && nn / mass != 0.0f) v = v - normal * ((1.0f + restitution) * vn / nn);
    a->SetPosition(p.x, p.y, p.z);
    a->SetVelocity(v);
}

int BallBall_Collide(ContactRecord* contact) {
    using namespace ball_physics;
    if (!contact || !Contact_FirstActor(*contact)) return 0;
    CPBBall* a = PBBallOfActor(Contact_FirstActor(*contact));
    CPBBall* b = PBBallOfActor(Contact_SecondActor(*contact));
    if (!a || !b || a == b) return 1;
    a->mRestingAgainst = b;
    b->mRestingAgainst = a;
    const CVector3 va = a->mVelocity, vb = b->mVelocity;
    const CVector3 n = Contact_Normal(*contact);
    const float depth = Contact_Depth(*contact);
    // While the contact tests run, the stepping ball's actor carries the move they test; the
    // response gives the ball a new velocity, not a new move for its tests against further balls.
    CMovingActor* actor = a->BallActor();
    const CVector3 move = actor ? *actor->GetVelocity() : CVector3{};
    if (b->mState != kPBBallCaptive && !b->mImmovable)
        BallBall_CollidePair(a, 0.5f, b, b->mMass, n, contact->point, depth, a->mMass);
    else
        BallBall_CollideFixed(a, b->mFixedPartnerRestitution, n, contact->point, depth, a->mMass);
    if (actor) actor->SetVelocity(move);

    if (a->mBallSoundCooldownMs > 0 && b->mBallSoundCooldownMs > 0) return 1;
    const float rel = std::fabs(va.Dot(n) - vb.Dot(n));
    const float factor = rel / 30.0f < 1.0f ? rel / 30.0f : 1.0f;
    if (factor <= 0.05f) return 1;
    a->mBallSoundCooldownMs = b->mBallSoundCooldownMs = kBallSoundCooldownMs;
    if (!a->mBallHitSound && !b->mBallHitSound) {
        TableSound_PlayScaled(kBallHitSound, factor);
    } else {
        const RSID sound = a->mBallHitSound ? a->mBallHitSound : b->mBallHitSound;
        const float level = rel / 150.0f < 1.0f ? rel / 150.0f : 1.0f;
        TableSound_PlayResource(sound, uint32_t(float(TableSound_EffectsVolume()) * level));
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Geometry helpers
// ---------------------------------------------------------------------------------------------

void Triangle_Circumsphere(const CVector3& a, const CVector3& b, const CVector3& c, CVector3* centre,
                           float* radiusSq) {
    const CVector3 u = b - a, w = c - a;
    const CVector3 m = w.Cross(u);
    const float mm = m.LengthSquared();
    if (2.0f * mm < 0.001f) {
        const CVector3 v[3] = {a, b, c};
        float r = 0.0f;
        ball_physics::EdgeSphere(v, centre, &r);
        *radiusSq = r * r;
        return;
    }
    *centre = a + (m.Cross(w) * u.LengthSquared() + u.Cross(m) * w.LengthSquared()) * (1.0f / (2.0f * mm));
    const float r = (*centre - a).Length() + 0.001f;
    *radiusSq = r * r;
}

void ColFace_ComputeBoundingSphere(CColFace* face) {
    if (!face) return;
    CVector3 centre;
    float r = 0.0f;
    const int opposite = ball_physics::EdgeSphere(face->vertices, &centre, &r);
    face->centre = centre;
    face->radiusSq = r * r;
    if ((face->vertices[opposite] - centre).Length() > r)
        Triangle_Circumsphere(face->vertices[0], face->vertices[1], face->vertices[2], &face->centre,
                              &face->radiusSq);
}

int Vec3RotateByAxisAngle(CVector3* v, const CVector3& axis, float degrees) {
    if (!v) return 1;
    CVector3 a = axis;
    a.Normalize();
    const float half = degrees * 0.017453292f * 0.5f;
    const float s = std::sin(half);
    const CQuaternion q = {a.x * s, a.y * s, a.z * s, std::cos(half)};
    CMatrix4 m;
    Matrix4FromQuat(&m, &q);
    const CVector3 in = *v;
    v->x = in.x * m.m[0] + in.y * m.m[4] + in.z * m.m[8];
    v->y = in.x * m.m[1] + in.y * m.m[5] + in.z * m.m[9];
    v->z = in.x * m.m[2] + in.y * m.m[6] + in.z * m.m[10];
    return 1;
}

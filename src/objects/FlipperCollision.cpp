// The ball-against-flipper collision: the flipper's meshes stay in the rest pose, the ball is
// turned into that pose, the nearest face or edge is found, and the hit is classified from the
// flipper's motion and the ball's approach.

#include "engine/Random.h"
#include "objects/BallPhysics.h"
#include "objects/CPBBall.h"
#include "objects/CPBFlipper.h"
#include "objects/PBObjectGlobals.h"
#include "scene/CActor.h"
#include "scene/CBoundingMesh.h"
#include "scene/CBoundingSphere.h"
#include "scene/CMovingActor.h"
#include "scene/CSimObject.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"

#include <cmath>
#include <cstdlib>

namespace flipper_collision {

constexpr float kRadToDegExact = 57.29578f;
constexpr float kDefaultLength = 400.0f;
constexpr int kGuardFrames = 8;
constexpr int kHitSound = 20;       // generic table sounds 20 and 21
constexpr float kAtEndStop = 0.01f; // degrees
constexpr float kUpwardFace = 0.5f; // the least upward part of a top face's normal

enum class MeshMode { Single, TwoPass, Radial };

// The nearest face or edge of a mesh that a sphere at p (rest pose) touches.
struct MeshHit {
    bool found = false;
    float best = 0.0f;
    CVector3 centre = {}; // where the ball goes
    CVector3 normal = {};
    CVector3 point = {}; // the contact point
};

// Tests the faces in turn and keeps the nearest touch. hit->best is both input and result: the
// caller sets it to the distance a touch has to beat, and only a strictly nearer face or edge
// replaces it.
void FindNearest(const CBoundingMesh& mesh, const CVector3& p, float radius, MeshHit* hit) {
    const CCollisionModel& model = mesh.mModel;
    for (int i = 0; i < model.faceCount; ++i) {
        const CColFace& face = model.faces[i];
        if ((p - face.centre).LengthSquared() > face.radiusSq) continue;
        const float dist = face.normal.Dot(p) - face.planeD;
        if (!(std::fabs(dist) < radius)) continue;
        // A face that looks up with the ball's centre below it is the flipper's top, reached
        // through the flipper's side: the side answers, the ball must not be lifted over the top.
        if (dist < 0.0f && face.normal.z > kUpwardFace) continue;
        const CVector3 q = p - face.normal * dist;
        if (std::fabs(dist) < hit->best &&
            Vec3PointInTriangle(&q, &face.vertices[0], &face.vertices[1], &face.vertices[2])) {
            hit->best = std::fabs(dist);
            hit->found = true;
            // With a radius of 10, a centre 4 in front of the plane moves 6 and ends 10 away. A
            // centre 4 behind it moves 10 and ends 6 in front; the push-out in RespondToContact
            // then adds the missing 4.
            if (dist > 0.0f)
                hit->centre = p + face.normal * (radius - dist);
            else if (dist < 0.0f)
                hit->centre = p + face.normal * radius;
            else
                hit->centre = p - face.normal * radius;
            hit->normal = Normalized(hit->centre - q);
            hit->point = q;
            continue;
        }
        CVector3 edge;
        float edgeSq = 0.0f;
        // Reached when the flat of the face gave no nearer touch. best is a distance while the
        // edge test gives a square, so best is squared for the comparison.
        if (Vec3SphereTouchesTriangleEdge(&p, face.vertices, radius, &edge, &edgeSq) &&
            edgeSq < hit->best * hit->best) {
            hit->found = true;
            hit->normal = Normalized(p - edge);
            const float e = std::sqrt(edgeSq);
            hit->best = e;
            hit->centre = e > 0.0f ? p + hit->normal * (radius - e) : p - hit->normal * radius;
            hit->point = edge;
        }
    }
}

float Component(const CVector3& v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

float& Component(CVector3& v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

} // namespace flipper_collision

// Sets the flipper to its angle at the contact, tests the ball against it and hands a hit to
// RespondToContact. t is the share of the turn from a0 to a1, in degrees. Answers 0 only for a
// disabled flipper; a miss and a hit both give 1.
int CPBFlipper::ResolveBallContact(CPBBall* ball, float t, float a0, float a1) {
    using namespace flipper_collision;
    if (mDisabled) return 0;
    if (!ball || !ball->BallActor()) return 1;
    // Turning from 10 to 14 degrees with t 0.5 gives 12. A turn of one degree or less is taken as
    // finished, at a1.
    mAngle = std::fabs(a1 - a0) > 1.0f ? a0 + (a1 - a0) * t : a1;

    const CVector3 P = ball->GetPosition();
    CActor* top = mFlipperActors[0];
    const CVector3 rotation = top && top->GetTransform() ? *top->GetTransform()->GetRotation() : CVector3{};
    // axis is what the flipper turns about, tilted with the top actor's rotation. side is a unit
    // vector whose dot product with the ball's offset from the pivot picks the mesh by its sign.
    // Without mUseXAxis, a left flipper resting at 0 degrees has b at 90 degrees and side (-1, 0,
    // 0).
    CVector3 axis, side;
    const float b = (mIsLeft ? mRestAngle + 90.0f : mRestAngle - 90.0f) * kDegToRad;
    if (!mUseXAxis) {
        const float a = rotation.x * kDegToRad;
        axis = {0.0f, -std::sin(a), std::cos(a)};
        side = {-std::sin(b), std::cos(b), 0.0f};
    } else {
        float a = rotation.z * kDegToRad;
        if (!mIsLeft) a = -a;
        axis = {std::cos(a), std::sin(a), 0.0f};
        side = {0.0f, std::cos(b), mIsLeft ? std::sin(b) : -std::sin(b)};
    }
    // Has to be current before RespondToContact runs, because the live catch window reads it.
    mRaiseFraction = TravelFraction(mAngle);

    MeshMode mode = MeshMode::Single;
    if (gCurrentTableId == 67 || gCurrentTableId == 70 || mFlipperPhysics.lowerFlipper)
        mode = MeshMode::TwoPass;
    else if (gCurrentTableId == 114 && mUseXAxis)
        mode = MeshMode::Radial;

    const float radius = ball->mSphere ? ball->mSphere->mRadius : ball->mRadius;
    const float turn = mAngle - mRestAngle;
    MeshHit hit;
    hit.best = radius;
    const int passes = mode == MeshMode::TwoPass ? 2 : 1;
    for (int pass = 0; pass < passes && !hit.found; ++pass) {
        // Turning the ball by -turn about the pivot stands in for turning the mesh by turn. P can
        // be used again in a second pass, since that runs only if the first found nothing and so
        // did not move the ball.
        CVector3 rest = P - mPivot;
        Vec3RotateByAxisAngle(&rest, axis, -turn);
        rest += mPivot;
        CVector3 d = rest - mPivot;
        if (!mUseXAxis) d.z = 0.0f;
        const float s = d.Dot(side);
        CBoundingMesh* mesh = nullptr;
        if (mode == MeshMode::Single) {
            mesh = s >= 0.0f ? mTopMesh : mBottomMesh;
        } else if (mode == MeshMode::TwoPass) {
            const bool topFirst = s >= 0.0f;
            mesh = (pass == 0) == topFirst ? mTopMesh : mBottomMesh;
        } else {
            const float length = mFlipperPhysics.length > 0.0f ? mFlipperPhysics.length : kDefaultLength;
            const float r = std::sqrt(d.x * d.x + d.z * d.z) / length;
            if (r > 0.99f)
                mesh = s < 0.0f ? mTopMesh : mBottomMesh;
            else
                mesh = s >= 0.0f ? mTopMesh : mBottomMesh;
        }
        if (!mesh) continue;
        FindNearest(*mesh, rest, radius, &hit);
        if (!hit.found) continue;

        // Back into the world.
        CVector3 normal = hit.normal;
        Vec3RotateByAxisAngle(&normal, axis, turn);
        CVector3 centre = hit.centre - mPivot;
        Vec3RotateByAxisAngle(&centre, axis, turn);
        centre += mPivot;
        CVector3 point = hit.point - mPivot;
        Vec3RotateByAxisAngle(&point, axis, turn);
        point += mPivot;
        ball->SetPosition(centre.x, centre.y, centre.z);
        if (ball->mSphere) ball->mSphere->Update();
        // depth and param are 0 in this record, so Contact_PostFactor gives 1 and the post-contact
        // velocity equals the new velocity. RespondToContact compares mesh->mOwner with the first
        // flipper actor to tell a top hit from an underside hit.
        ContactRecord contact = Contact_Make(point, normal, ball->BallActor(), mesh->mOwner);
        // A flipper striking a ball marked by the stuck-ball request cancels the request.
        if (gStuckBallCountdown > 0 && ball->mStuckMark) CPBTable::CancelStuckBallRequest(ball);
        RespondToContact(&contact);
    }
    if (t >= 1.0f) mAngle = a1;
    return 1;
}

// Turns one contact into the ball's new velocity: it places the hit along the flipper, classifies
// it, picks a kick, reflects the normal speed and adds the two. The ball has to be the contact's
// first actor, otherwise nothing changes. Every path answers 1.
int CPBFlipper::RespondToContact(ContactRecord* contact) {
    using namespace flipper_collision;
    if (!contact) return 1;
    CPBBall* ball = PBBallOfActor(Contact_FirstActor(*contact));
    if (!ball) return 1;
    const PBFlipperPhysics& f = mFlipperPhysics;
    const CVector3 C = Contact_Point(*contact);
    const CVector3 N = Contact_Normal(*contact);
    CVector3 P = {};
    GetPosition(&P);
    const int second = ball->mYUp ? 2 : 1;    // the ball's second in-plane axis
    const int kickSecond = mUseXAxis ? 2 : 1; // the kick's second axis
    const int vertical = mUseXAxis ? 1 : 2;   // the flipper's vertical axis
    const float length = f.length > 0.0f ? f.length : kDefaultLength;
    const bool power = ball->mPowerBall != 0;
    const bool valid = PointsValid();
    const int count = valid ? f.pointCount : 0;

    // 1. Contact position along the flipper.
    float dist;
    if (f.accurateLength) {
        const float dx = C.x - P.x, ds = Component(C, second) - Component(P, second);
        dist = std::sqrt(dx * dx + ds * ds);
    } else {
        // A left flipper at x 100 with length 400, hit at x 300, gives 200 and so a fraction of
        // 0.5. The right flipper is mirrored, so its distance grows towards smaller x.
        dist = mIsLeft ? C.x - P.x : P.x - C.x;
    }
    float frac = dist / length;
    const float firstPos = valid ? f.points[0][kPBPointPosition] : 0.0f;
    const float lastPos = valid ? f.points[count - 1][kPBPointPosition] : 0.0f;
    if (valid) {
        if (frac < firstPos) frac = firstPos;
        if (frac > lastPos) frac = lastPos;
    }

    // 2. The transfer-point segment.
    int segment = 0, segPoint = 0, nextPoint = 0;
    float u = 0.0f;
    if (valid) {
        if (frac >= lastPos) {
            // At the last point, u of 1 on the last segment gives that point's own values.
            // nextPoint 0 then has no weight in the underside kick.
            segment = count - 2;
            u = 1.0f;
            segPoint = count - 1;
            nextPoint = 0;
        } else {
            for (int i = 1; i < count; ++i) {
                if (f.points[i][kPBPointPosition] > frac) {
                    segment = i - 1;
                    const float p0 = f.points[i - 1][kPBPointPosition], p1 = f.points[i][kPBPointPosition];
                    // For points at 0.2 and 0.6, a fraction of 0.3 gives 0.25. p1 is above frac
                    // and p0 is not, so the divisor cannot be 0.
                    u = (frac - p0) / (p1 - p0);
                    segPoint = i - 1;
                    nextPoint = i;
                    break;
                }
            }
        }
    }
    auto lerp = [&](int value) {
        if (!valid) return 0.0f;
        const float a = f.points[segment][value], b2 = f.points[segment + 1][value];
        return a + (b2 - a) * u;
    };

    // 3. Whether the flipper is within its stroke.
    const float reach =
        (valid ? std::fabs((lastPos - frac) / (lastPos - firstPos) * mEndAngle * 0.66f) : 0.0f) +
        std::fabs(mStroke);
    // With points from 0 to 1, a hit at 0.5, an end angle of 60 and a stroke of 5, reach is 0.5 *
    // 60 * 0.66 + 5 = 24.8 degrees. Hits nearer the last point get less.
    const bool withinStroke = reach >= std::fabs(mRestAngle - mAngle);

    // 4. Push-out to one radius from the contact point.
    const float radius = ball->mSphere ? ball->mSphere->mRadius : ball->mRadius;
    const CVector3 BP = ball->GetPosition();
    const CVector3 out = BP - C;
    const float outLength = out.Length();
    const CVector3 pushed =
        outLength > 0.0f ? BP + out * ((radius - outLength) / outLength) : BP - out * radius;
    ball->SetPosition(pushed.x, pushed.y, pushed.z);

    // 5. Velocities relative to the nudge.
    float gx = 0.0f, gy = 0.0f;
    if (gCurrentTable && !ball->mNudgeImmune)
        gx = gCurrentTable->mNudgeVelocity[0], gy = gCurrentTable->mNudgeVelocity[1];
    const float g = gx * N.x + gy * N.y;
    const CVector3 gn = ball->mYUp ? CVector3{g * N.x, 0.0f, g * N.z} : CVector3{g * N.x, g * N.y, 0.0f};
    const CVector3 vrel = ball->mVelocity - gn;
    float vn = vrel.Dot(N);
    CVector3 VN = N * vn;
    CVector3 VT = vrel - VN;
    const float speed = vrel.Length();
    const CVector3 dir = speed > 0.0f ? vrel * (1.0f / speed) : CVector3{};

    // 6. Incidence and softness.
    float incidence = 0.0f;
    const float lt = VT.Length();
    if (lt > 0.0f && speed > 0.0f) {
        // incidence is the angle between the ball's path and the surface, near 0 when grazing: a
        // speed of 60 along the surface and 80 along the normal make c 0.6 and 0.93 radians, about
        // 53 degrees. Rounding could carry c past 1, where acos has no value, hence the clamp.
        float c = VT.Dot(dir) / lt;
        c = c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c);
        incidence = std::acos(c);
    }
    const bool soft = withinStroke && (std::fabs(vn) < 40.0f || incidence * kRadToDegExact < 30.0f);

    // 7. A tilted table's flipper moves without effect.
    const float step = gTilted ? 0.0f : mAngleStep;

    // 8. Orientation.
    const bool positive = mStroke > 0.0f;
    const bool launchFlag = (mIsLeft && mStroke <= 0.0f) || (!mIsLeft && mStroke > 0.0f);
    const bool window = f.liveCatch[2] < mRaiseFraction && mRaiseFraction < 1.0f;
    // At the end stop: the angle itself (rest and end angles are both angles of the actors).
    const bool heldAtEnd = step == 0.0f && std::fabs(mEndAngle - mAngle) < kAtEndStop;
    const bool onTop = Contact_SecondActor(*contact) == mFlipperActors[0];

    // 9. Classification.
    const bool liveCatch = (mFeatureMask & kPBFlipperLiveCatch) != 0;
    const bool catchWindow = liveCatch && onTop && dir.y < 0.0f && window && speed >= f.liveCatch[0] &&
                             frac >= 0.3f && frac <= 0.85f;
    bool caught = false, transfer = false, bottom = false, fallingAway = false, nearEnd = false;
    // The first matching case wins. Once a ball is caught, further contacts are caught too until
    // mContactThisFrame is cleared. A step in the stroke's direction with the ball on top is a
    // transfer. A step against it is an underside hit or, on top, a face falling away if the ball
    // is closing in.
    if (mContactThisFrame) {
        caught = true;
    } else if (positive && catchWindow && dir.x >= -0.1f && dir.x <= f.liveCatch[1]) {
        caught = true;
    } else if (!positive && catchWindow && dir.x <= 0.1f && dir.x >= f.liveCatch[1]) {
        caught = true;
        transfer = true;
    } else if ((positive ? step > 0.0f : step < 0.0f) && onTop) {
        transfer = true;
        nearEnd = std::fabs(mEndAngle - mAngle) < 1.0f;
    } else if (positive ? step < 0.0f : step > 0.0f) {
        if (!onTop)
            bottom = true;
        else
            fallingAway = vn < 0.0f;
    }
    if (caught) mContactThisFrame = 1;
    const bool plain = !caught && !transfer && !bottom;
    bool reflect;
    // The normal speed is turned round unless the ball already moves with the struck face: along
    // +y on a top that swings up, or along -y on an underside that swings down. Left and right
    // flippers swing up with opposite signs of step.
    if (mIsLeft)
        reflect = !((step > 0.0f && onTop && vrel.y > 0.0f) || (step < 0.0f && !onTop && vrel.y < 0.0f));
    else
        reflect = !((step < 0.0f && onTop && vrel.y > 0.0f) || (step > 0.0f && !onTop && vrel.y < 0.0f));
    if (fallingAway) reflect = false;

    // 10. A ball just launched by this flipper is left alone.
    const bool guarded = mFlipperNumber >= 0 && mFlipperNumber < kPBBallFlipperGuards;
    // The ball keeps its velocity here, but the push-out in step 4 has already moved it.
    if (guarded && ball->mFlipperGuards[mFlipperNumber] > 0) return 1;

    // 11. The kick.
    CVector3 K = {};
    int kind = ball->mPowerBall ? 1 : 0;
    bool separating = false;
    PBFlipperHitRecord record = {};
    if (transfer && soft) {
        kind = kPBFlipperHitRolling;
        const float launchSpeed = lerp(power ? kPBPointPowerLaunchSpeed : kPBPointLaunchSpeed);
        const float launchAngle = lerp(kPBPointLaunchAngle);
        const float a = launchAngle * kDegToRad;
        // The launch angle is measured from the second axis. At 30 degrees and speed 100, a left
        // flipper with a positive stroke kicks 50 in x and 86.6 along the second axis.
        K.x = std::sin(a) * launchSpeed * (mIsLeft ? 1.0f : -1.0f);
        Component(K, kickSecond) = std::cos(a) * launchSpeed * (launchFlag ? -1.0f : 1.0f);
        if (guarded) ball->mFlipperGuards[mFlipperNumber] = kGuardFrames;
        record.transferAngle = launchAngle;
        record.transferSpeed = launchSpeed;
    } else if (transfer && nearEnd) {
        // The boost is added before the reflection: vn -100 with a boost of 40 becomes -60, and VN
        // is scaled by 0.6 to match. With vn 0 there is nothing to scale, so N gives the
        // direction.
        const float boosted = lerp(kPBPointEndBoost) + vn;
        VN = vn != 0.0f ? VN * (boosted / vn) : N * boosted;
        vn = boosted;
        VT = VT * 0.5f;
    } else if (transfer) {
        kind = kPBFlipperHitDeflection;
        float s = lerp(power ? kPBPointPowerKick : kPBPointKick);
        if (mFeatureMask & kPBFlipperDeflectionMod) {
            auto clampIndex = [](int i) {
                return i < 0 ? 0 : (i > kPBDeflectionMods - 1 ? kPBDeflectionMods - 1 : i);
            };
            // Each entry stands for a tenth of a radian: 0.475 gives i 4 and part 0.7, so the
            // factor lies 70 percent of the way from entry 4 to entry 5. Beyond the table the last
            // entry holds.
            const int i = int(incidence * 10.0f);
            const float part = float(int(incidence * 100.0f) % 10) * 0.1f;
            const float m0 = f.deflectionMods[clampIndex(i)], m1 = f.deflectionMods[clampIndex(i + 1)];
            s *= m0 + (m1 - m0) * part;
        }
        K.x = s * N.x;
        Component(K, second) = s * Component(N, second);
        gPBLastFlipperHit.deflectionAngle = std::atan2(Component(N, second), N.x) * kRadToDegExact;
        gPBLastFlipperHit.deflectionStrength = s;
    } else if (bottom) {
        kind = kPBFlipperHitBottom;
        const int kick = power ? kPBPointPowerKick : kPBPointKick;
        const float s =
            valid ? (f.points[nextPoint][kick] + (f.points[segPoint][kick] - f.points[nextPoint][kick]) * u) *
                        f.undersideKick
                  : 0.0f;
        K.x = s * N.x;
        Component(K, kickSecond) = s * Component(N, kickSecond);
    } else if (plain && fallingAway) {
        VN = {};
        vn = 0.0f;
    } else if (plain) {
        kind = kPBFlipperHitElastic;
        // Taken before the reflection changes the sign of vn. A ball that is already leaving keeps
        // vrel and gets no bounce, vibration or sound.
        separating = vn > 0.0f;
        gPBLastFlipperHit.deflectionAngle = 0.0f;
        gPBLastFlipperHit.deflectionStrength = 0.0f;
    }

    // 12. Reflection.
    if (reflect) {
        VN = -VN;
        vn = -vn;
    }

    // 13 to 15. The bounce and the final velocity.
    CVector3 final;
    if (separating) {
        final = vrel;
    } else {
        const float r = heldAtEnd ? f.heldBounce : f.bounce;
        if (vn >= 50.0f) VT = VT * 0.7f;
        CVector3 V;
        // The ball bounces above a normal speed of about 8.33. Below that, VN * (1 / vn) is N
        // itself, a push of speed 1; vn cannot be 0 there, since VN would then be zero too.
        if (std::fabs(vn) * 0.6f > 5.0f)
            V = VN * r + VT;
        else if (Component(VN, vertical) < 0.0f)
            V = VN * (1.0f / vn) + VT;
        else
            V = VT;
        if (transfer && !mAtRest && (!(mFeatureMask & kPBFlipperDeflectionMod) || soft) &&
            (frac > (gCurrentTable ? gCurrentTable->GetFlipperCradlePercent() : 0.0f) || speed > 10.0f) &&
            incidence >= 0.6f) {
            // The kick fades as the hit steepens, down to none: it never turns against the ball.
            const float share = ((1.0f - incidence) / 0.1f) * 0.05f + 0.05f;
            K = K * (share > 0.0f ? share : 0.0f);
        }
        // The kick lies in x and one second axis; the remaining axis is the bounce's.
        final = V + K;

        // 16. Pad vibration.
        const float kickSize = K.Length();
        if (!gTilted) {
            float level = speed * 1.5f + 0.5f * kickSize;
            if (level > 255.0f) level = 255.0f;
            const PBObjectHooks& hooks = PBObjects_Hooks();
            if (int(level) > 50 && !(hooks.autoStartGameOver && hooks.autoStartGameOver()))
                PBVibrate(120, level / 255.0f, level / 255.0f);
        }

        // 17. Hit sound.
        float h = soft ? std::fabs(vn) : std::fabs(K.x) + std::fabs(K.y) + std::fabs(K.z) + std::fabs(vn);
        // Strengths from 50 to 100 map to levels from 0 to 1, so 75 plays at 0.5 and anything up
        // to 50 stays silent.
        h = h < 50.0f ? 50.0f : (h > 100.0f ? 100.0f : h);
        const float level = (h - 50.0f) / 50.0f < 1.0f ? (h - 50.0f) / 50.0f : 1.0f;
        if (level > 0.01f) TableSound_PlayScaled(kHitSound + (std::abs(RandomNext()) & 1), level);
    }

    // 18. The debug record of the last hit.
    record.kind = kind;
    record.percent = frac;
    record.distance = dist;
    record.kick[0] = K.x;
    record.kick[1] = K.y + K.z;
    record.finalVelocity[0] = final.x;
    record.finalVelocity[1] = Component(final, second);
    record.deflectionAngle = gPBLastFlipperHit.deflectionAngle;
    record.deflectionStrength = gPBLastFlipperHit.deflectionStrength;
    // Stored before a catch zeroes the velocity, so the record of a caught ball shows the velocity
    // computed for the hit.
    gPBLastFlipperHit = record;

    // 19 and 20.
    if (caught) final = {};
    ball->SetVelocity(final);
    ball->mPostContactVelocity = final * Contact_PostFactor(*contact);
    return 1;
}

/*
 * Swings a flipper between its rest and end angles and hands balls within its reach to the contact
 * code. Solenoid events change the state and play a sound; Update turns that state into an angle
 * and leaves the start and end angles of the frame behind. CollideBallWithFlippers then uses those
 * two angles for the ball's sub-steps, so Update has to run first in a frame. Create must have
 * made the two actors before SetCollisionModels can give them meshes.
 */
#include "objects/CPBFlipper.h"

#include "engine/Log.h"
#include "objects/BallPhysics.h"
#include "objects/CPBBall.h"
#include "objects/PBObjectActors.h"
#include "objects/PBObjectGlobals.h"
#include "platform/FrameTiming.h"
#include "scene/CActor.h"
#include "scene/CBoundingMesh.h"
#include "scene/CBoundingSphere.h"
#include "scene/CSimObject.h"
#include "scene/CVisibleObject.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"

#include <cmath>

namespace pb_flipper {

// Applied to the squared radius, so the reach itself grows by about 1.49.
constexpr float kReachScale = 2.2127807f;
constexpr int kUpSounds = 8;    // generic table sounds 8 to 10
constexpr int kDownSounds = 11; // 11 to 13

void SetRotationAngle(CActor* actor, CVector3 rotation) {
    if (actor && actor->GetTransform()) actor->GetTransform()->SetRotation(rotation);
}

} // namespace pb_flipper

CPBFlipper::CPBFlipper() {
    mAtRest = 1;
}

// ---------------------------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------------------------

int CPBFlipper::Create(void* m0, void* m1, PBPlacement placement, float stroke, float upSpeed,
                       int flipperSteps, int leftSide, int switchEOS, int specialRotation, int useXAxis) {
    mFlipperNumber = gPBFlipperCounter;
    if (mFlipperNumber < 0 || mFlipperNumber >= kPBFlipperSlots)
        DebugLog("Flipper '%s' is flipper %d: a table has at most %d flippers", mName, mFlipperNumber,
                 kPBFlipperSlots);
    if (!PBObject_MakeActor(this, "PBFlipper%d", mFlipperNumber, m0, placement)) return 0;
    // Counted once the top actor exists, so a flipper that fails before this leaves its number to
    // the next one.
    ++gPBFlipperCounter;
    mFlipperActors[0] = mActor;
    mFlipperActors[1] = PBObject_MakeSecondActor(this, "PBFlipperBottom%d", mFlipperNumber, m1, placement);
    if (specialRotation) {
        for (CActor* actor : mFlipperActors)
            if (actor) actor->mQuatRotation = 0;
    }
    mRestAngle = mAngle = useXAxis ? placement.rotation.x : placement.rotation.z;
    // The stroke is signed: rest 120 and stroke -50 end at 70. upSpeed needs the same sign,
    // because Update tells from it which side of a limit the flipper is on.
    mEndAngle = mRestAngle + stroke;
    mUpSpeed = upSpeed;
    mStroke = stroke;
    mFlipperSteps = flipperSteps;
    mIsLeft = leftSide ? 1 : 0;
    mEosSwitch = switchEOS;
    mUseXAxis = useXAxis ? 1 : 0;
    mState = kPBFlipperAtRest;
    mWasHeld = 0;
    mFallRate = 0.0f;
    mDisabled = 0;
    // Equal angles mean no motion, should a ball be tested before the first Update.
    mStartAngle = mFrameEndAngle = mAngle;
    return mFlipperActors[1] ? 1 : 0;
}

int CPBFlipper::SetCollisionModels(RSID model0, RSID model1) {
    const RSID models[2] = {model0, model1};
    CBoundingMesh** meshes[2] = {&mTopMesh, &mBottomMesh};
    for (int i = 0; i < 2; ++i) {
        CActor* actor = mFlipperActors[i];
        if (!actor || !actor->CreateBoundingMesh(models[i])) continue;
        CBoundingVolume* volume = actor->mBoundingVolume;
        if (!volume || volume->mType != kVolumeMesh) continue;
        CBoundingMesh* mesh = static_cast<CBoundingMesh*>(volume);
        PBActor_SetContactHandler(actor, this, PBObject_IgnoreContact);
        // The meshes hold the rest pose: the sphere tests of the contact search must not move
        // their faces with the turning actors.
        mesh->mModel.isStatic = 1;
        // Cleared before Refresh so that the mesh is placed again from the actor's present pose,
        // which must still be the rest pose here. SetPosition repeats these steps after a move.
        mesh->mModel.transformedOnce = 0;
        mesh->Refresh();
        *meshes[i] = mesh;
    }
    if (mFlipperActors[0]) mPivot = mFlipperActors[0]->GetPosition();
    return 1;
}

bool CPBFlipper::PointsValid() const {
    const PBFlipperPhysics& f = mFlipperPhysics;
    if (f.pointCount < 2 || f.pointCount > kPBFlipperPoints) return false;
    // Just the first and last positions are compared; points between them may coincide.
    return f.points[0][kPBPointPosition] != f.points[f.pointCount - 1][kPBPointPosition];
}

void CPBFlipper::LinkObjects() {
    if (!PointsValid())
        DebugLog("Flipper '%s': %d transfer points; two or more with distinct ends are needed, the flipper "
                 "only bounces the ball",
                 mName, mFlipperPhysics.pointCount);
}

// ---------------------------------------------------------------------------------------------
// Actor slots
// ---------------------------------------------------------------------------------------------

void CPBFlipper::SetDrawPriority(int priority) {
    for (CActor* actor : mFlipperActors)
        if (actor) actor->mDrawPriority = uint32_t(priority);
}

CVector3* CPBFlipper::GetPosition(CVector3* out) const {
    if (!out) return out;
    *out = mFlipperActors[0] ? mFlipperActors[0]->GetPosition() : mPosition;
    return out;
}

void CPBFlipper::SetActorFloat(float value, int which) {
    // The base method works on mActor, so each actor is put there in turn and the original
    // restored; without that mActor would end as the bottom actor.
    CActor* saved = mActor;
    for (CActor* actor : mFlipperActors) {
        mActor = actor;
        CPBTableObject::SetActorFloat(value, which);
    }
    mActor = saved;
}

void CPBFlipper::SetActorVector(int32_t primary, int32_t blend, int32_t blend2) {
    CActor* saved = mActor;
    for (CActor* actor : mFlipperActors) {
        mActor = actor;
        CPBTableObject::SetActorVector(primary, blend, blend2);
    }
    mActor = saved;
}

void CPBFlipper::SetVisible(int visible) {
    for (CActor* actor : mFlipperActors)
        if (actor && actor->GetVisible()) actor->GetVisible()->SetVisible(visible);
}

void CPBFlipper::ApplyAngle(float angle) {
    CActor* top = mFlipperActors[0];
    if (!top || !top->GetTransform()) return;
    // The other two axes are read from the top actor and written to both, so the bottom actor
    // follows the top one in all three.
    CVector3 rotation = *top->GetTransform()->GetRotation();
    (mUseXAxis ? rotation.x : rotation.z) = angle;
    for (CActor* actor : mFlipperActors) pb_flipper::SetRotationAngle(actor, rotation);
}

void CPBFlipper::SetPosition(float x, float y, float z) {
    // The order matters: the meshes are refreshed while the actors stand at the rest angle, and
    // the current angle is put back afterwards. Refreshing at mAngle would store a turned mesh as
    // the rest pose.
    ApplyAngle(mRestAngle);
    for (CActor* actor : mFlipperActors)
        if (actor) actor->SetPosition({x, y, z});
    for (CBoundingMesh* mesh : {mTopMesh, mBottomMesh}) {
        if (!mesh) continue;
        mesh->mModel.transformedOnce = 0;
        mesh->Refresh();
    }
    ApplyAngle(mAngle);
    if (mFlipperActors[0]) mPivot = mFlipperActors[0]->GetPosition();
    mPosition = {x, y, z};
}

// ---------------------------------------------------------------------------------------------
// Motion
// ---------------------------------------------------------------------------------------------

float CPBFlipper::TravelFraction(float angle) const {
    // Absolute values let mirrored flippers share the formula: rest 120, end 70 and angle 95 give
    // 25 / 50 = 0.5, and so do -120, -70 and -95. Ends of equal size give 0 instead of a division
    // by zero.
    const float span = std::fabs(mRestAngle) - std::fabs(mEndAngle);
    if (span == 0.0f) return 0.0f;
    return (std::fabs(mRestAngle) - std::fabs(angle)) / span;
}

int CPBFlipper::Update() {
    if (mDisabled) return 0;
    mAngleStep = 0.0f;
    mContactThisFrame = 0;
    // Taken before the motion, so that start and end angle enclose this frame's swing.
    mStartAngle = mAngle;
    // This reports the state the last frame left, so a flipper that reaches its end now closes the
    // switch on the next Update.
    if (mEosSwitch > 0 && gCurrentTable)
        gCurrentTable->SetCabinetButton(mEosSwitch, mState == kPBFlipperHeld ? 1 : 0);

    const float k = gFrameScale;
    bool moved = false;
    switch (mState) {
    case kPBFlipperAtRest:
        // First frame at rest after a hold: the flipper bounces once. With scale 1 and a fall rate
        // of 10, a flipper landing at 20 is lifted to 23 and falls again. Clearing mWasHeld keeps
        // it from bouncing a second time.
        if (mWasHeld) {
            mAngle += mFallRate * 0.3f * k;
            mWasHeld = 0;
            mState = kPBFlipperFalling;
            moved = true;
        } else {
            mFallRate = 0.0f;
        }
        mAtRest = 1;
        break;
    case kPBFlipperHeld:
        mFallRate = 0.0f;
        mWasHeld = 1;
        mAtRest = 0;
        if ((mUpSpeed > 0.0f && mAngle < mEndAngle) || (mUpSpeed < 0.0f && mAngle > mEndAngle)) {
            mAngle = mEndAngle;
            moved = true;
        }
        break;
    case kPBFlipperFalling:
        if (mFeatureMask & kPBFlipperDownAccel) {
            const float* accel = mFlipperPhysics.downAccel;
            // accel[0] is the travel fraction at which the acceleration changes: at or above it
            // accel[1] is added, below it accel[2]. mRaiseFraction is still the value of the last
            // frame.
            mFallRate += mRaiseFraction >= accel[0] ? accel[1] : accel[2];
        } else {
            mFallRate = mFlipperPhysics.fallingSpeed;
        }
        // The rate is subtracted, so falling speed and accelerations must carry the sign of
        // mUpSpeed to lead back to rest.
        mAngleStep = -mFallRate * k;
        mAngle += mAngleStep;
        moved = true;
        if ((mUpSpeed > 0.0f && mAngle <= mRestAngle) || (mUpSpeed < 0.0f && mAngle >= mRestAngle)) {
            mAngle = mRestAngle;
            mState = kPBFlipperAtRest;
        }
        break;
    case kPBFlipperRising:
        mAngleStep = mUpSpeed * k;
        mAngle += mAngleStep;
        moved = true;
        // From rest 120 to end 70 at speed -20 and scale 1 the angle runs 100, 80, then 60 is cut
        // to 70 and the flipper is held. mAngleStep keeps the full -20 of that last frame.
        if ((mUpSpeed > 0.0f && mAngle >= mEndAngle) || (mUpSpeed < 0.0f && mAngle <= mEndAngle)) {
            mAngle = mEndAngle;
            mState = kPBFlipperHeld;
        }
        break;
    default:
        break;
    }
    mRaiseFraction = TravelFraction(mAngle);
    if (moved) ApplyAngle(mAngle);
    mFrameEndAngle = mAngle;
    return 1;
}

int CPBFlipper::OnSolenoid(int state, int solenoid) {
    if (mDisabled) return 0;
    if (state == 1) CPBTableObject::OnSolenoid(state, solenoid);
    // Switching off leaves a flipper placed by SetAnglePercent where it is; switching on takes it
    // out of that state.
    if (state == 0 && mState != kPBFlipperAtRest && mState != kPBFlipperPercentHeld) {
        if (mState != kPBFlipperFalling) {
            if (mMechSounds[1].kind != kPBSoundNone)
                TableSound_PlayImpact(&mMechSounds[1], 100.0f);
            else
                TableSound_PlayScaled(pb_flipper::kDownSounds + RandomRange(0, 2), 1.0f);
        }
        mState = kPBFlipperFalling;
    } else if (state == 1 && mState != kPBFlipperHeld) {
        // The sound plays when the direction changes, so a repeated solenoid event during the same
        // swing stays silent.
        if (mState != kPBFlipperRising) {
            if (mMechSounds[0].kind != kPBSoundNone)
                TableSound_PlayImpact(&mMechSounds[0], 100.0f);
            else
                TableSound_PlayScaled(pb_flipper::kUpSounds + RandomRange(0, 2), 1.0f);
        }
        mState = kPBFlipperRising;
    }
    return 1;
}

int CPBFlipper::SetAnglePercent(float fraction) {
    mRaiseFraction = fraction;
    // Update has no case for this state, so the angle stays until something sets another state.
    mState = kPBFlipperPercentHeld;
    float travel = (std::fabs(mRestAngle) - std::fabs(mEndAngle)) * fraction;
    if (mRestAngle > mEndAngle) travel = -travel;
    mAngle = mRestAngle + travel;
    ApplyAngle(mAngle);
    return 1;
}

void CPBFlipper::SetAngles(float rest, float end) {
    mRestAngle = rest;
    mEndAngle = end;
    // The sign of the speed tells which angle is the upper limit: with a positive speed rest lies
    // below end, otherwise above it.
    if (mUpSpeed > 0.0f) {
        if (mAngle > mEndAngle) mAngle = mEndAngle;
        if (mAngle < mRestAngle) mAngle = mRestAngle;
    } else {
        if (mAngle > mRestAngle) mAngle = mRestAngle;
        if (mAngle < mEndAngle) mAngle = mEndAngle;
    }
    if (mState == kPBFlipperAtRest) mAngle = mRestAngle;
    if (mState == kPBFlipperHeld) mAngle = mEndAngle;
    ApplyAngle(mRestAngle);
}

// Needs mTopMesh; both reach tests check it before they get here. A radius of 10 gives 100 while
// falling and about 221 in the other states.
float CPBFlipper::ReachSquared() const {
    const CBoundingSphere& bound = mTopMesh->mBoundSphere;
    const float r2 = bound.mRadius * bound.mRadius;
    return mState != kPBFlipperFalling ? r2 * pb_flipper::kReachScale : r2;
}

bool CPBFlipper::IsBallInReach(const CPBBall* ball) const {
    if (mDisabled || !mTopMesh) return false;
    // Without a ball this asks just whether the flipper is able to take part at all.
    if (!ball) return true;
    const CVector3 p = ball->GetPosition();
    return IsPathInReach(p, p);
}

bool CPBFlipper::IsPathInReach(const CVector3& from, const CVector3& to) const {
    if (mDisabled || !mTopMesh) return false;
    // The point of the move nearest the centre of the reach, across the playfield (x, y).
    const CVector3& c = mTopMesh->mBoundSphere.mCenter;
    const float mx = to.x - from.x, my = to.y - from.y;
    const float length2 = mx * mx + my * my;
    // Projects the centre onto the move and keeps the result on the segment. From (0, 0) to (10,
    // 0) with the centre at (14, 3), u is 1.4, cut to 1, and the squared distance is 16 + 9 = 25.
    // A move of no length tests its start point.
    float u = length2 > 0.0f ? ((c.x - from.x) * mx + (c.y - from.y) * my) / length2 : 0.0f;
    u = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
    const float dx = from.x + mx * u - c.x, dy = from.y + my * u - c.y;
    return dx * dx + dy * dy <= ReachSquared();
}

bool CPBFlipper::Excludes(const CVector3& p) const {
    const PBExclusionDef& e = mExclusion;
    const int32_t tests[3] = {e.xTest, e.yTest, e.zTest};
    const float limits[3] = {e.xValue, e.yValue, e.zValue};
    const float coords[3] = {p.x, p.y, p.z};
    int given = 0, held = 0;
    for (int axis = 0; axis < 3; ++axis) {
        // Test 1 holds below the limit and 2 above it; another value leaves the axis out.
        if (tests[axis] != 1 && tests[axis] != 2) continue;
        ++given;
        if ((tests[axis] == 1 && coords[axis] < limits[axis]) ||
            (tests[axis] == 2 && coords[axis] > limits[axis]))
            ++held;
    }
    // For x below 10 and y above 50, the point (5, 40, 0) holds one test of two: it is excluded
    // without combine and kept with it.
    return e.combine ? held == given : held > 0;
}

int CPBFlipper::DebugDrawTransferPoints(int index, float scale, CVector3* out) {
    const PBFlipperPhysics& f = mFlipperPhysics;
    if (index < 0 || index + 1 >= f.pointCount || index + 1 >= kPBFlipperPoints || !mFlipperActors[0])
        return 0;
    // A direction at angle a is (-sin a, cos a): the model's length lies along +y at angle 0.
    auto direction = [](float degrees) {
        const float a = degrees * kDegToRad;
        return CVector3{-std::sin(a), std::cos(a), 0.0f};
    };
    const CVector3 origin = mFlipperActors[0]->GetPosition();
    for (int i = 0; i < 2; ++i) {
        const float* point = f.points[index + i];
        // The base lies on the flipper in its rest pose, at the point's share of the length from
        // the hinge.
        const CVector3 base = origin + direction(mRestAngle) * (f.length * point[kPBPointPosition]);
        // Launch angles are mirrored for a left flipper, so both sides can use the same table of
        // points.
        const float launch = mIsLeft ? -point[kPBPointLaunchAngle] : point[kPBPointLaunchAngle];
        const CVector3 tip = base + direction(launch) * (scale * point[kPBPointLaunchSpeed]);
        // A given out must have room for four vectors, as the second pass writes elements 2 and 3.
        if (out) out[2 * i] = base, out[2 * i + 1] = tip;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// The flipper pass of a ball sub-step
// ---------------------------------------------------------------------------------------------

int CollideBallWithFlippers(CPBBall* ball, float t) {
    CPBTable* table = gCurrentTable;
    if (!table || !ball) return 1;
    for (CPBFlipperBase* slot : table->mFlippers) {
        // The cast also passes over empty slots and slots that hold another class.
        CPBFlipper* flipper = dynamic_cast<CPBFlipper*>(slot);
        if (!flipper || flipper->mDisabled) continue;
        if (!flipper->IsBallInReach(ball)) continue;
        if (flipper->Excludes(ball->GetPosition())) continue;
        flipper->ResolveBallContact(ball, t, flipper->mStartAngle, flipper->mFrameEndAngle);
        // The contact stood the flipper at the sub-step's angle; it goes on from its frame's end
        // angle whatever met it on the way, so a contact mid-stroke never holds the stroke back.
        flipper->mAngle = flipper->mFrameEndAngle;
        // The fraction must match the restored angle, because the falling case of the next Update
        // chooses its acceleration by it.
        flipper->mRaiseFraction = flipper->TravelFraction(flipper->mAngle);
    }
    return 1;
}

/*
 * Turns a visible wheel and works out the push on a touching ball. OnSolenoid sets the speed or
 * starts the coast timer; Update counts the timer down, applies the slow-down and rotates the
 * second actor, while the contact callback reads the same speed. Speed is in degrees per Update
 * call and is not scaled by frame time, unlike the timer.
 */
#include "objects/CPBWheel.h"

#include "objects/CPBBall.h"
#include "objects/PBObjectActors.h"
#include "objects/PBObjectGlobals.h"
#include "platform/FrameTiming.h"
#include "scene/CActor.h"
#include "scene/CSimObject.h"

#include <cmath>

int CPBWheel::Create(void* m0, PBPlacement placement, float pushFactor, float spinSpeed, int reverseSolenoid,
                     int coastMs, float slowDown) {
    if (!PBObject_MakeActor(this, "PBWheelCollision%d", gPBObjectCounters.wheel++, nullptr, placement))
        return 0;
    // The counter advances twice per wheel, so from 0 the names are PBWheelCollision0 and
    // PBWheelVisible1.
    mSecondActor = PBObject_MakeSecondActor(this, "PBWheelVisible%d", gPBObjectCounters.wheel++, m0,
                                            placement, 20, true);
    mModel = m0;
    mPushFactor = pushFactor;
    mSpinSpeed = spinSpeed;
    mReverseSolenoid = reverseSolenoid;
    mCoastTime = coastMs;
    mSlowDown = slowDown;
    mSpeed = 0.0f;
    mCoastTimer = 0;
    mSpeedChange = 0.0f;
    mAttachOffset = placement.position;
    return mSecondActor ? 1 : 0;
}

int CPBWheel::OnBallContact(void* object, void* contact) {
    if (!object || !contact) return 1;
    // The cast goes through the base type first, so the pointer passed in must have been a
    // CPBTableObject pointer.
    CPBWheel* wheel = static_cast<CPBWheel*>(static_cast<CPBTableObject*>(object));
    const ContactRecord& record = *static_cast<const ContactRecord*>(contact);
    CPBBall* ball = Contact_Ball(record);
    if (ball && wheel->mActor) {
        const CVector3 r = ball->GetPosition() - wheel->mActor->GetPosition();
        // Normal cross radius gives the direction of turning: normal (0, 0, 1) and r (2, 0, 0)
        // give (0, 2, 0), and speed 3 with factor 0.5 makes that (0, 3, 0).
        const CVector3 drag = Contact_Normal(record).Cross(r) * (wheel->mSpeed * wheel->mPushFactor);
        wheel->mPushVector = {drag.x, drag.y, 0.0f};
    }
    wheel->mContact = 1;
    return 1;
}

void CPBWheel::SetDrawPriority(int priority) {
    if (mActor) mActor->mDrawPriority = uint32_t(priority);
    if (mSecondActor) mSecondActor->mDrawPriority = uint32_t(priority);
}

void CPBWheel::SetLightSets(int32_t primary, int32_t blend) {
    for (CActor* actor : {mActor, mSecondActor}) {
        if (!actor) continue;
        actor->mLightSet = primary;
        actor->mBlendLightSetA = blend;
    }
}

int CPBWheel::Update() {
    CPBTableObject::Update();
    if (mParentActor && mSecondActor) mSecondActor->SetPosition(mAttachOffset + mParentActor->GetPosition());
    if (mCoastTimer > 0) {
        mCoastTimer -= gFrameTimeMs;
        if (mCoastTimer < 1) {
            mCoastTimer = 0;
            // Without a slow-down the wheel stops at once; otherwise speed 6 and slow-down 0.5
            // reach zero after 12 updates.
            if (mSlowDown == 0.0f)
                mSpeed = 0.0f;
            else
                mSpeedChange = mSpeed > 0.0f ? -mSlowDown : mSlowDown;
        }
    }
    if (mSpeedChange != 0.0f) {
        const float before = mSpeed;
        mSpeed += mSpeedChange;
        // Catches a step past zero: 0.3 with a change of -0.5 gives -0.2, so both values are
        // cleared.
        if (mSpeed == 0.0f || (before > 0.0f) != (mSpeed > 0.0f)) mSpeed = mSpeedChange = 0.0f;
    }
    if (mSpeed == 0.0f) {
        mAffectsPhysics = 0;
        return 1;
    }
    if (mSecondActor && mSecondActor->GetTransform()) {
        CSimObject* sim = mSecondActor->GetTransform();
        // A quaternion takes half the angle, here about the z axis.
        const float half = mSpeed * kDegToRad * 0.5f;
        const CQuaternion turn = {0.0f, 0.0f, std::sin(half), std::cos(half)};
        CQuaternion orientation = *sim->GetOrientation();
        QuatMultiply(&turn, &orientation, &orientation);
        sim->SetOrientation(orientation);
    }
    mAffectsPhysics = 1;
    return 1;
}

int CPBWheel::OnSolenoid(int state, int solenoid) {
    if (state == 1) CPBTableObject::OnSolenoid(state, solenoid);
    if (state == 0) {
        // With a coast time the speed is kept until the timer runs out.
        if (mCoastTime == 0)
            mSpeed = 0.0f;
        else
            mCoastTimer = mCoastTime;
    } else if (state == 1) {
        mSpeed = solenoid == mReverseSolenoid ? -mSpinSpeed : mSpinSpeed;
        // Energising again cancels a coast or slow-down still under way.
        mCoastTimer = 0;
        mSpeedChange = 0.0f;
    }
    return 1;
}

int CPBWheel::Reset(int kind) {
    mSpeed = 0.0f;
    mCoastTimer = 0;
    return 1;
}

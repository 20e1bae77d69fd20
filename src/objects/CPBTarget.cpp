/*
 * Turns ball hits into switch pulses, sounds, a push on the ball and a short animation. CPBTarget
 * filters the contact, then passes it to its bank and to the popper that registered itself through
 * LinkObjects, and Update plays the swing. CPBTargetPopper turns the ball's speed into a starting
 * velocity, and its Update runs the jump until the part lands. Both animations advance by fixed
 * amounts per Update and set the actor from its stored rest pose, so errors do not build up.
 */
#include "objects/CPBTarget.h"

#include "engine/Log.h"
#include "objects/CPBBall.h"
#include "objects/CPBObjectBank.h"
#include "objects/CPBPlunger.h"
#include "objects/PBObjectActors.h"
#include "objects/PBObjectGlobals.h"
#include "objects/PBObjectKit.h"
#include "table/CPBTable.h"
#include "table/TableSound.h"

// ---------------------------------------------------------------------------------------------
// CPBTarget
// ---------------------------------------------------------------------------------------------

int CPBTarget::Create(void* m0, PBPlacement placement, int mode, int pulseMs, float hitAngle,
                      float maximumAngle, float returnRate, float hitRate, float minimumSpeed) {
    mMode = mode;
    mPulseMs = pulseMs < 1 ? 100 : pulseMs;
    mHitAngle = hitAngle;
    mMaximumAngle = maximumAngle;
    mReturnRate = returnRate;
    mHitRate = hitRate;
    // Kept squared so a hit can be compared with LengthSquared, without a square root.
    mMinimumSpeedSq = minimumSpeed * minimumSpeed;
    mRestRotation = placement.rotation;
    mActive = 1;
    return PBObject_MakeActor(this, "PBTarget%d", gPBObjectCounters.target++, m0, placement);
}

int CPBTarget::ContactCallback(void* object, void* contact) {
    return PBContact_Forward<CPBTarget>(object, contact);
}

void CPBTarget::ShowSwing() {
    PBActor_TurnTo(mActor, {mRestRotation.x + mSwingAngle, mRestRotation.y, mRestRotation.z});
}

int CPBTarget::OnBallContact(const ContactRecord* contact) {
    // Done before any test, so a contact that is ignored below does not keep the push of an
    // earlier hit.
    PBObject_ClearPush(*this);
    const CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    if (!mActive || !ball) return 1;
    const CVector3& v = ball->mVelocity;
    // Only movement toward -y is refused; a ball with no y speed still counts.
    if (mMode == 1 && v.y < 0.0f) return 1;
    // A minimum of 5 is stored as 25: a velocity of (3, 3, 0) gives 18 and is ignored, (3, 4, 0)
    // gives 25 and counts. A minimum of 0 turns the test off.
    if (mMinimumSpeedSq > 0.0f && v.LengthSquared() < mMinimumSpeedSq) return 1;
    mContact = 1;
    if (mSwitch != kPBNoSwitch) PBTable_PulseSwitch(mSwitch, mPulseMs);
    PBObject_PlayMech(*this, 0, 150.0f);
    if (mBank) mBank->OnTargetHit(contact);
    if (mPopper) mPopper->OnTargetHit(contact);
    // Without a push strength the hit still reports and sounds, but the target does not swing.
    if (mPhysics.maxTransferVel > 0.0f) {
        PBObject_PushAlong(*this, Contact_Normal(*contact));
        mSwingRate = mHitRate;
        mSwingAngle = mHitAngle;
        ShowSwing();
        TableSound_PlayImpact(&mSolenoidSound, 150.0f);
    }
    return 1;
}

int CPBTarget::Update() {
    CPBTableObject::Update();
    // An angle of exactly 0 means at rest, so a swing needs a hit angle other than 0 to start.
    if (mSwingAngle == 0.0f) return 1;
    mSwingAngle += mSwingRate;
    // The return rate must be negative for the target to come back. With hit angle 2, hit rate 3,
    // maximum 10 and return rate -4 the angle runs 2, 5, 8, 10, 6, 2, 0.
    if (mSwingAngle > mMaximumAngle) {
        mSwingAngle = mMaximumAngle;
        mSwingRate = mReturnRate;
    }
    if (mSwingAngle < 0.0f && mSwingRate < 0.0f) mSwingAngle = 0.0f;
    ShowSwing();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// CPBTargetPopper
// ---------------------------------------------------------------------------------------------

int CPBTargetPopper::Create(void* m0, PBPlacement placement, float gravity, float maximumFactor,
                            float minimumSpeed, int) {
    mGravity = gravity;
    mMaximumFactor = maximumFactor;
    mMinimumSpeed = minimumSpeed;
    mRestPosition = placement.position;
    const int made =
        PBObject_MakeActor(this, "PBTargetPopper%d", gPBObjectCounters.targetPopper++, m0, placement);
    Reset(0);
    return made;
}

void CPBTargetPopper::LinkObjects() {
    const CPBTable* table = PBTable();
    CPBTableObject* object = table ? table->FindObject(mLinkedName) : nullptr;
    // The cast rejects an object of another class that happens to have the linked name. The target
    // must already be on the table when this runs.
    if (CPBTarget* target = dynamic_cast<CPBTarget*>(object))
        target->mPopper = this;
    else if (mLinkedName[0])
        DebugTrace("Target popper '%s': no target '%s'\n", mName, mLinkedName);
}

int CPBTargetPopper::OnTargetHit(const ContactRecord* contact) {
    const CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    // A hit during a jump is ignored, so the jump in progress is not restarted.
    if (mPopping || !ball) return 1;
    const float speed = ball->mVelocity.Length();
    const CPBTable* table = PBTable();
    const float span = (table ? table->mBallSpeedLimit : 0.0f) - mMinimumSpeed;
    // A table whose maximum speed is the popper's minimum gives the pop of the minimum speed.
    const float fraction = span != 0.0f ? (speed - mMinimumSpeed) / span : 0.0f;
    // Linear in the speed: with minimum 10, limit 50 and factor 5, a speed of 30 gives 0.5 * 4 + 1
    // = 3. Slower balls than the minimum fall below 1, and at speed 0 this example gives 0, which
    // starts no jump.
    mPopVelocity = fraction * (mMaximumFactor - 1.0f) + 1.0f;
    if (mPopVelocity > 0.0f) mPopping = 1;
    return 1;
}

int CPBTargetPopper::Update() {
    CPBTableObject::Update();
    if (!mPopping) return 1;
    // The height moves before gravity acts. Velocity 3 and gravity 1 give heights 3, 5, 6, 6, 5,
    // 3, 0, and the part lands in the seventh Update.
    mHeight += mPopVelocity;
    mPopVelocity -= mGravity;
    if (mHeight <= 0.0f) mHeight = mPopVelocity = 0.0f, mPopping = 0;
    PBActor_MoveTo(mActor, {mRestPosition.x, mRestPosition.y, mRestPosition.z + mHeight});
    return 1;
}

int CPBTargetPopper::Reset(int) {
    mPopVelocity = mHeight = 0.0f;
    mPopping = 0;
    return 1;
}

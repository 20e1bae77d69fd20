/*
 * Pulls a touching ball towards a solenoid-driven magnet by rewriting the ball's velocity once per
 * frame. A contact stores the ball, the next Update pulls it while the magnet is on and then
 * forgets it, so the pull lasts only while contacts keep arriving. OnSolenoid switches on at once,
 * unless a hold-off is running; switching off either releases directly or starts a timer that
 * Update runs down.
 */
#include "objects/CPBMagnet.h"

#include "objects/CPBBall.h"
#include "objects/PBObjectActors.h"
#include "objects/PBObjectGlobals.h"
#include "objects/PBObjectKit.h"
#include "platform/FrameTiming.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"

#include <algorithm>
#include <cmath>

namespace pb_magnet {

constexpr int32_t kSoundGuardMs = 100;
// The table whose magnet lets a ball showing the satellite attachment pass.
constexpr int kSatelliteTable = 58;

} // namespace pb_magnet

CPBMagnet::CPBMagnet() {
    mAffectsPhysics = 0;
}

int CPBMagnet::Create(void* m0, PBPlacement placement, float damped, float minimumSpeed, float maximumSpeed,
                      float damping, float strength, int releaseDelayMs, int holdOffMs) {
    const int made = PBObject_MakeActor(this, "PBMagnet%d", gPBObjectCounters.magnet++, m0, placement);
    mDamped = damped != 0.0f ? 1 : 0;
    mMinimumSpeed = minimumSpeed;
    mMaximumSpeed = maximumSpeed;
    mDamping = damping;
    mStrength = strength;
    mReleaseDelay = releaseDelayMs;
    mHoldOff = holdOffMs;
    // mMagnetFlag is cleared here too, so it has to be set after Create.
    mState = mSoundGuard = mMagnetFlag = mReleaseTimer = mHoldOffTimer = mPulling = 0;
    return made;
}

int CPBMagnet::ContactCallback(void* object, void* contact) {
    return PBContact_Forward<CPBMagnet>(object, contact);
}

int CPBMagnet::OnBallContact(const ContactRecord* contact) {
    CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    if (ball && !ball->mPowerBall && (gCurrentTableId != pb_magnet::kSatelliteTable || !ball->mSatellite)) {
        mContact = 1;
        mBall = ball;
    } else {
        mContact = 0;
        mBall = nullptr;
    }
    return 1;
}

void CPBMagnet::Release() {
    if (mBall && mMagnetFlag) mBall->SetVelocity(0.0f, 0.0f, 0.0f);
    mState = 0;
}

int CPBMagnet::Update() {
    mPulling = 0;
    if (mBall && mState == 1) {
        mPulling = 1;
        const CVector3 v = mBall->mVelocity;
        const CVector3 d = PBActor_Position(mActor) - mBall->GetPosition();
        float length = d.Length();
        // At the exact centre d is zero, so this only keeps the division finite; the pull itself
        // stays zero.
        if (length == 0.0f) length = 1e-5f;
        const CVector3 a = d * (mStrength / (length * length));
        CVector3 next;
        // Undamped, each axis is braked by its own speed: with a maximum of 10, a component of 4
        // becomes 4 * (1 - 0.4) = 2.4 and one of 10 becomes 0.
        if (!mDamped) {
            const CVector3 w = v + a;
            next = {w.x * (1.0f - std::fabs(w.x) / mMaximumSpeed),
                    w.y * (1.0f - std::fabs(w.y) / mMaximumSpeed),
                    w.z * (1.0f - std::fabs(w.z) / mMaximumSpeed)};
        } else {
            // The brake uses the speed before the pull, raised to at least the minimum.
            const float s = std::max(mMinimumSpeed, v.Length());
            next = (v + a) * ((1.0f - s / mMaximumSpeed) * mDamping);
        }
        mBall->SetVelocity(next);
    }
    PBCountDown(&mSoundGuard);
    if (mReleaseTimer > 0) {
        mReleaseTimer -= gFrameTimeMs;
        if (mReleaseTimer <= 0) {
            mReleaseTimer = 0;
            // Release may stop mBall, so it has to run before the ball is forgotten below.
            Release();
            if (mHoldOff > 0) mHoldOffTimer = mHoldOff;
        }
    }
    PBCountDown(&mHoldOffTimer);
    mBall = nullptr;
    return CPBTableObject::Update();
}

int CPBMagnet::OnSolenoid(int state, int) {
    if (state == 1) {
        if (mHoldOffTimer > 0) return 1;
        mState = 1;
        if (mSoundGuard == 0) {
            TableSound_PlayImpact(&mSolenoidSound, 150.0f);
            PBObject_VibrateSolenoid(*this);
        }
        // Re-armed by each accepted on call, so rapid pulsing does not repeat the sound.
        mSoundGuard = pb_magnet::kSoundGuardMs;
        return 1;
    }
    if (mReleaseDelay > 0)
        mReleaseTimer = mReleaseDelay;
    else
        Release();
    return 1;
}

int CPBMagnet::Reset(int) {
    mState = 0;
    mSoundGuard = 0;
    mBall = nullptr;
    return 1;
}

/*
 * Catches balls and throws them out again when a solenoid switches on. CPBKicker collects slow
 * balls in mHeld through its contact handler and ejects them together; CPBKickBack just remembers
 * the last ball that touched it. In both, solenoid state 1 kicks and shifts the visible part by
 * the kick offset, and state 0 moves it back. CPBKicker::Create must run before SetCollisionModel,
 * which needs the collision actor made there.
 */
#include "objects/CPBKicker.h"

#include "objects/CPBBall.h"
#include "objects/CPBPlunger.h"
#include "objects/PBObjectActors.h"
#include "objects/PBObjectGlobals.h"
#include "objects/PBObjectKit.h"
#include "scene/CActor.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"

namespace pb_kicker {

constexpr float kReleasedRestitution = 0.5f;
constexpr int32_t kKickBackCooldownMs = 200;
constexpr int kOriginCollisionTable = 16;

} // namespace pb_kicker

// ---------------------------------------------------------------------------------------------
// CPBKicker
// ---------------------------------------------------------------------------------------------

int CPBKicker::Create(void* m0, PBPlacement placement, CVector3 ejectMin, CVector3 ejectMax,
                      CVector3 kickOffset, float captureThreshold, int contactsNeeded, float heldRestitution,
                      float freeFlightMs, const PBBallStackDef& ballStack, int passToLinked,
                      int soundByLoad) {
    mEjectMin = ejectMin;
    mEjectMax = ejectMax;
    PBSortBox(&mEjectMin, &mEjectMax);
    mKickOffset = kickOffset;
    mCaptureThreshold = captureThreshold;
    mContactsNeeded = contactsNeeded;
    mHeldRestitution = heldRestitution;
    mFreeFlightMs = freeFlightMs;
    mPassToLinked = passToLinked;
    mSoundByLoad = soundByLoad;
    mRestPosition = placement.position;
    mHeldCount = mPreviousCount = mSlowContacts = 0;
    const int number = gPBObjectCounters.kicker++;
    const int made = PBObject_MakeActor(this, "PBKicker%d", number, m0, placement);
    PBPlacement collision = placement;
    // On this one table the collision actor sits at the origin without rotation; elsewhere it
    // shares the kicker's placement.
    if (gCurrentTableId == pb_kicker::kOriginCollisionTable) collision.position = collision.rotation = {};
    mCollisionActor = PBObject_MakeSecondActor(this, "PBKickerCol%d", number, nullptr, collision);
    mQueue.Build(ballStack);
    return made;
}

int CPBKicker::SetCollisionModel(RSID model) {
    if (!mCollisionActor || !mCollisionActor->CreateBoundingMesh(model)) return 0;
    PBActor_SetContactHandler(mCollisionActor, static_cast<CPBTableObject*>(this), ContactCallback);
    return 1;
}

int CPBKicker::ContactCallback(void* object, void* contact) {
    return PBContact_Forward<CPBKicker>(object, contact);
}

bool CPBKicker::Holds(const CPBBall* ball) const {
    for (int i = 0; i < mHeldCount; ++i)
        if (mHeld[i] == ball) return true;
    return false;
}

// The threshold is compared with the squared speed, so a threshold of 16 admits balls slower than
// 4. Slow contacts are counted for the kicker as a whole, not per ball, and faster ones leave the
// count as it is.
int CPBKicker::OnBallContact(const ContactRecord* contact) {
    CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    if (!ball || ball->mVelocity.LengthSquared() >= mCaptureThreshold) return 1;
    // With mContactsNeeded at 2 the third slow contact makes the catch; with 0 the first one does.
    if (++mSlowContacts <= mContactsNeeded) return 1;
    mSlowContacts = 0;
    // One entry per ball: a ball that keeps rolling in a full queue is not caught twice.
    if (Holds(ball) || mHeldCount >= kPBTableBalls) return 1;
    mHeld[mHeldCount++] = ball;
    // Without a queue the ball stops where it is and the switch closes here. With one, the ball
    // stops if the queue has room; otherwise it keeps moving but is still listed for the next
    // kick.
    if (!mQueue.hasQueue) {
        ball->SetStopped(1);
        PBObject_ReportSwitch(*this, mSwitch, 1);
    } else if (mQueue.HasRoom(true)) {
        mQueue.Add(ball, true);
        ball->SetStopped(1);
        ball->SetVelocity(0.0f, 0.0f, 0.0f);
    }
    // Stays in force until OnSolenoid sets the released value.
    ball->mFixedPartnerRestitution = mHeldRestitution;
    return 1;
}

int CPBKicker::Update() {
    BallQueue_Update(&mQueue.queue);
    mContact = 0;
    mPreviousCount = mHeldCount;
    PBCountDown(&mSolenoidSoundGuard);
    return 1;
}

int CPBKicker::OnSolenoid(int state, int) {
    if (state == 1 && mHeldCount > 0) {
        // The sound is chosen before the balls are released, because the choice reads mHeldCount
        // and mHeld[0], which the loop below clears. The guard, counted down in Update, blocks a
        // replay while it runs.
        if (mSolenoidSoundGuard == 0) {
            mSolenoidSoundGuard = mSolenoidSound.value;
            if (mSoundByLoad) {
                const bool loaded = mHeldCount > 1 || (mHeld[0] && mHeld[0]->mRestingAgainst);
                const int32_t rsid = loaded ? mSolenoidSound.second : mSolenoidSound.first;
                TableSound_PlayResource(RSID(rsid), uint32_t(TableSound_EffectsVolume()));
            } else {
                TableSound_PlayImpact(&mSolenoidSound, 150.0f);
            }
        }
        PBObject_VibrateSolenoid(*this);
    }
    if (state == 0) PBActor_MoveTo(mActor, mRestPosition);
    if (state != 1) return 1;
    for (int i = 0; i < mHeldCount; ++i) {
        CPBBall* ball = mHeld[i];
        if (!ball) continue;
        ball->mFixedPartnerRestitution = pb_kicker::kReleasedRestitution;
        if (mQueue.hasQueue) mQueue.Eject();
        PBBall_MakeInPlay(ball);
        // Drawn anew for each ball; with mPassToLinked the same vector also goes to the ball's
        // chain.
        const CVector3 v = PBRandomVector(mEjectMin, mEjectMax);
        ball->SetVelocity(v);
        if (mPassToLinked) ball->PushChainVelocity(v);
        ball->mFreeFlightMs = mFreeFlightMs;
        mHeld[i] = nullptr;
        PBObject_ReportSwitch(*this, mSwitch, 0);
    }
    mHeldCount = 0;
    // Computed from the stored rest position, so repeated on states do not add up the offset. The
    // part moves even when no ball is held.
    PBActor_MoveTo(mActor, mRestPosition + mKickOffset);
    return 1;
}

// For reset kinds outside the Kicking rule the held balls stay listed and can still be kicked.
int CPBKicker::Reset(int kind) {
    if (!PBReset_Acts(kind, PBResetRule::Kicking)) return 1;
    mHeldCount = 0;
    for (CPBBall*& ball : mHeld) ball = nullptr;
    if (mQueue.hasQueue) mQueue.Clear();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// CPBKickBack
// ---------------------------------------------------------------------------------------------

CPBKickBack::CPBKickBack() {
    mAffectsPhysics = 0;
}

int CPBKickBack::Create(void* m0, PBPlacement placement, CVector3 ejectMin, CVector3 ejectMax,
                        CVector3 kickOffset) {
    mEjectMin = ejectMin;
    mEjectMax = ejectMax;
    mKickOffset = kickOffset;
    mRestPosition = placement.position;
    return PBObject_MakeActor(this, "PBKickBack%d", gPBObjectCounters.kickBack++, m0, placement);
}

int CPBKickBack::ContactCallback(void* object, void* contact) {
    return PBContact_Forward<CPBKickBack>(object, contact);
}

// Contacts during the cooldown are ignored, so a ball just kicked is not noted again while it
// leaves. A later contact replaces the remembered ball, so one ball at most is kicked.
int CPBKickBack::OnBallContact(const ContactRecord* contact) {
    if (mCooldown > 0) return 1;
    CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    if (!ball) return 1;
    mLastBall = ball;
    mContact = 1;
    if (mSwitch != kPBNoSwitch) PBTable_PulseSwitch(mSwitch, 100);
    return 1;
}

int CPBKickBack::Update() {
    PBCountDown(&mCooldown);
    CPBTableObject::Update();
    mContact = 0;
    return 1;
}

int CPBKickBack::OnSolenoid(int state, int solenoid) {
    CPBTableObject::OnSolenoid(state, solenoid);
    if (state == 0) PBActor_MoveTo(mActor, mRestPosition);
    if (state != 1) return 1;
    if (mLastBall) {
        mLastBall->SetVelocity(PBRandomVector(mEjectMin, mEjectMax));
        // Forgetting the ball means that another on state cannot kick it again until it has made a
        // new contact.
        mLastBall = nullptr;
        mCooldown = pb_kicker::kKickBackCooldownMs;
    }
    PBActor_MoveTo(mActor, mRestPosition + mKickOffset);
    return 1;
}

// Drops the remembered ball and the cooldown, so the next contact counts at once.
int CPBKickBack::Reset(int kind) {
    if (!PBReset_Acts(kind, PBResetRule::Kicking)) return 1;
    mCooldown = 0;
    mLastBall = nullptr;
    PBActor_MoveTo(mActor, mRestPosition);
    return 1;
}

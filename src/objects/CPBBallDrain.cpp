/*
 * Takes a touching ball out of play, either at once or by way of a queue. The immediate drain does
 * all its work inside the contact callback. The outhole spreads it over three calls: a contact
 * puts the ball in the queue, a solenoid pulse hands the oldest one to the table, and the frame
 * update closes the switch again if balls remain. Those calls share the queue, its count and the
 * reclose timer.
 */
#include "objects/CPBBallDrain.h"

#include "objects/CPBBall.h"
#include "objects/PBObjectActors.h"
#include "objects/PBObjectGlobals.h"
#include "platform/FrameTiming.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"

namespace pb_drain {

constexpr int kDrainSound = 38;
constexpr int32_t kRecloseMs = 250;

void VibrateOnContact(const CPBTableObject& drain) {
    if (drain.mCollisionVibration.durationMs != 0)
        PBVibrate(drain.mCollisionVibration.durationMs, drain.mCollisionVibration.left,
                  drain.mCollisionVibration.right);
}

void SetSwitch(const CPBTableObject& drain, int state) {
    if (gCurrentTable) gCurrentTable->SetAnySwitch(drain.mSwitch, state);
}

} // namespace pb_drain

void PBDrain_PlaySound(const CPBTableObject& drain, bool scaled) {
    if (drain.mMechSounds[0].kind != kPBSoundNone)
        TableSound_PlayImpact(&drain.mMechSounds[0], 100.0f);
    else if (scaled)
        TableSound_PlayScaled(pb_drain::kDrainSound, 1.0f);
    else
        TableSound_PlayResource(kTableSoundBase + pb_drain::kDrainSound,
                                uint32_t(TableSound_EffectsVolume()));
}

// ---------------------------------------------------------------------------------------------
// Immediate drain
// ---------------------------------------------------------------------------------------------

int CPBBallDrain::Create(void* m0, PBPlacement placement, int reportFirst) {
    mReportFirst = reportFirst;
    return PBObject_MakeActor(this, "PBBallDrain%d", gPBObjectCounters.drain++, m0, placement);
}

int CPBBallDrain::OnBallContact(void* object, void* contact) {
    if (!object || !contact) return 1;
    // The callback receives its object as an untyped pointer, so the cast goes back through
    // CPBTableObject before it goes down to the drain class.
    CPBBallDrain* drain = static_cast<CPBBallDrain*>(static_cast<CPBTableObject*>(object));
    CPBBall* ball = Contact_Ball(*static_cast<const ContactRecord*>(contact));
    CPBTable* table = gCurrentTable;
    drain->mContact = 1;
    if (ball && table) {
        if (table->mEmulated || drain->mReportFirst) {
            // A ball already in state kPBBallNone is passed over: no report and no sound. The
            // report comes before Deactivate here, so the table still sees the ball as it was in
            // play.
            if (ball->mState != kPBBallNone) {
                table->OnBallDrained(ball);
                ball->Deactivate();
                PBDrain_PlaySound(*drain, !table->mEmulated);
            }
        } else {
            ball->Deactivate();
            table->OnBallDrained(ball);
            PBDrain_PlaySound(*drain, false);
        }
    }
    pb_drain::VibrateOnContact(*drain);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Outhole
// ---------------------------------------------------------------------------------------------

int CPBBallDrainOld::Create(void* m0, PBPlacement placement) {
    return PBObject_MakeActor(this, "PBBallDrain%d", gPBObjectCounters.drainOld++, m0, placement);
}

// False means that nothing changed: the ball is already queued or the queue is full. A resting
// ball can touch again and again, and this answer keeps OnBallContact from repeating the sound.
bool CPBBallDrainOld::Hold(CPBBall* ball) {
    for (int i = 0; i < mHeldCount; ++i)
        if (mHeld[i] == ball) return false;
    if (mHeldCount >= kPBTableBalls) return false;
    ball->SetHeld(1);
    mHeld[mHeldCount++] = ball;
    if (mHeldCount == 1) pb_drain::SetSwitch(*this, 1);
    return true;
}

int CPBBallDrainOld::AddBall(CPBBall* ball) {
    if (ball) Hold(ball);
    return 1;
}

int CPBBallDrainOld::OnBallContact(void* object, void* contact) {
    if (!object || !contact) return 1;
    CPBBallDrainOld* drain = static_cast<CPBBallDrainOld*>(static_cast<CPBTableObject*>(object));
    CPBBall* ball = Contact_Ball(*static_cast<const ContactRecord*>(contact));
    drain->mContact = 1;
    if (ball && ball->mState == kPBBallInPlay && drain->Hold(ball)) PBDrain_PlaySound(*drain, false);
    pb_drain::VibrateOnContact(*drain);
    return 1;
}

int CPBBallDrainOld::OnSolenoid(int state, int solenoid) {
    CPBTableObject::OnSolenoid(state, solenoid);
    // Pulses during the reclose time are ignored, so one ball leaves per 250 ms at the fastest.
    if (state != 1 || mRecloseTimer != 0 || mHeldCount == 0) return 1;
    mRecloseTimer = pb_drain::kRecloseMs;
    CPBBall* ball = mHeld[0];
    // Closes the gap to keep the oldest ball first: A, B, C becomes B, C, and the freed last entry
    // is cleared.
    for (int i = 1; i < mHeldCount; ++i) mHeld[i - 1] = mHeld[i];
    mHeld[--mHeldCount] = nullptr;
    if (gCurrentTable) gCurrentTable->OnBallDrained(ball);
    ball->Deactivate();
    // Opens even with balls left, so the table sees a separate switch change for the next ball
    // once Update closes it.
    pb_drain::SetSwitch(*this, 0);
    return 1;
}

int CPBBallDrainOld::Update() {
    mContact = 0;
    if (mRecloseTimer > 0) {
        mRecloseTimer -= gFrameTimeMs;
        if (mRecloseTimer <= 0) {
            // Must end at exactly 0: at 16 ms a frame, 250 runs down to -6, and OnSolenoid would
            // take any nonzero value for a running timer.
            mRecloseTimer = 0;
            if (mHeldCount > 0) pb_drain::SetSwitch(*this, 1);
        }
    }
    return 1;
}

int CPBBallDrainOld::Reset(int kind) {
    // Kinds 1, 2 and 5 empty the outhole in any mode, 0 and 4 only outside operator mode; other
    // kinds leave the queue and timer alone.
    const bool always = kind == 1 || kind == 2 || kind == 5;
    const bool unlessOperator = (kind == 0 || kind == 4) && !gOperatorMode;
    if (!always && !unlessOperator) return 1;
    for (CPBBall*& ball : mHeld) ball = nullptr;
    mHeldCount = 0;
    mRecloseTimer = 0;
    pb_drain::SetSwitch(*this, 0);
    return 1;
}

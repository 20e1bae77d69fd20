/*
 * Swings a ramp about its x axis between a down and an up angle. OnSolenoid only picks the
 * direction or starts the drop timer; Update then moves the ramp step by step and, on arrival,
 * sets the end switches and the resting state. Reset puts it down at once, and SetRaise places it
 * directly without changing that state.
 */
#include "objects/CPBRamp.h"

#include "emu/core/EmuSwitches.h"
#include "objects/PBObjectActors.h"
#include "objects/PBObjectGlobals.h"
#include "platform/FrameTiming.h"
#include "scene/CActor.h"
#include "scene/CBoundingVolume.h"
#include "scene/CSimObject.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"

namespace pb_ramp {

void PlayIfGame(int32_t rsid) {
    if (rsid != 0 && gCurrentTable && gCurrentTable->mGameState != kPBGameNone)
        TableSound_PlayResource(RSID(rsid), uint32_t(TableSound_EffectsVolume()));
}

void SetSwitch(int32_t number, int state) {
    if (number > 0) Emu_SetSwitch(number, state);
}

} // namespace pb_ramp

CPBRamp::CPBRamp() {
    mAffectsPhysics = 1;
}

// The speed needs the sign of travel. With a down angle of 10, travel -20 and speed -2 the ramp
// rises to -10; with speed 2 the first step would already pass the end test and jump there.
int CPBRamp::Create(void* m0, PBPlacement placement, int solenoid, float travel, float speed, int upSwitch,
                    int downSwitch, int physicsMode, int dropDelay) {
    mDownAngle = placement.rotation.x;
    mUpAngle = mDownAngle + travel;
    mSpeed = speed;
    mUpSwitch = upSwitch;
    mDownSwitch = downSwitch;
    mRaiseSolenoid = solenoid;
    mPhysicsMode = physicsMode;
    mDropDelay = dropDelay;
    return PBObject_MakeActor(this, "PBRamp%d", gPBObjectCounters.ramp++, m0, placement);
}

float CPBRamp::CurrentAngle() const {
    if (!mActor || !mActor->GetTransform()) return mDownAngle;
    return mActor->GetTransform()->GetRotation()->x;
}

void CPBRamp::TurnTo(float angle, bool refresh) {
    if (!mActor || !mActor->GetTransform()) return;
    CVector3 rotation = *mActor->GetTransform()->GetRotation();
    rotation.x = angle;
    mActor->GetTransform()->SetRotation(rotation);
    if (refresh && mActor->mBoundingVolume) mActor->mBoundingVolume->Refresh();
}

void CPBRamp::SetEndSwitches(bool up) {
    pb_ramp::SetSwitch(mUpSwitch, up ? 1 : 0);
    pb_ramp::SetSwitch(mDownSwitch, up ? 0 : 1);
}

int CPBRamp::SetRaise(float fraction) {
    // A fraction of 0 is ignored unless the ramp is down, so it cannot pull down a ramp that a
    // solenoid has raised.
    if (fraction < 0.0f || (fraction == 0.0f && mRampState != kPBRampDown)) return 1;
    TurnTo(mDownAngle + (mUpAngle - mDownAngle) * fraction, false);
    SetEndSwitches(fraction > 0.0f);
    return 1;
}

int CPBRamp::Update() {
    if (mDropTimer > 0) {
        mDropTimer -= gFrameTimeMs;
        if (mDropTimer < 1) {
            mDropTimer = 0;
            if (mRampState != kPBRampDown) {
                mRampState = kPBRampLowering;
                pb_ramp::PlayIfGame(mSolenoidSound.first);
            }
        }
    }
    const float k = gFrameScale;
    if (mRampState == kPBRampRaising) {
        const float angle = CurrentAngle() + mSpeed * k;
        // The sign of the speed decides which side counts as past the end. A step from -9 to -11
        // with the end at -10 is cut back to -10.
        if ((mSpeed < 0.0f && angle <= mUpAngle) || (mSpeed > 0.0f && angle >= mUpAngle)) {
            SetEndSwitches(true);
            TurnTo(mUpAngle, true);
            mRampState = kPBRampUp;
        } else {
            TurnTo(angle, false);
        }
    } else if (mRampState == kPBRampLowering) {
        const float angle = CurrentAngle() - mSpeed * k;
        if ((mSpeed > 0.0f && angle <= mDownAngle) || (mSpeed < 0.0f && angle >= mDownAngle)) {
            SetEndSwitches(false);
            TurnTo(mDownAngle, true);
            mRampState = kPBRampDown;
        } else {
            TurnTo(angle, false);
        }
    }
    // Mode 1 affects physics whenever the ramp is off its down position, moving included; mode 2
    // only when it is down. Other modes keep the constructor's 1.
    if (mPhysicsMode == 1) mAffectsPhysics = mRampState != kPBRampDown ? 1 : 0;
    if (mPhysicsMode == 2) mAffectsPhysics = mRampState == kPBRampDown ? 1 : 0;
    mContact = 0;
    return 1;
}

int CPBRamp::OnSolenoid(int state, int solenoid) {
    if (state == 1 && mSolenoidVibration.durationMs != 0)
        PBVibrate(mSolenoidVibration.durationMs, mSolenoidVibration.left, mSolenoidVibration.right);
    if (state == 0) {
        // Any solenoid switching off starts the delay. A delay of 0 leaves the timer idle, so the
        // ramp stays up until a solenoid other than the raising one switches on.
        mDropTimer = mDropDelay;
    } else if (state == 1 && solenoid == mRaiseSolenoid) {
        if (mRampState != kPBRampUp) {
            mRampState = kPBRampRaising;
            pb_ramp::PlayIfGame(mSolenoidSound.second);
        }
        if (mDropDelay != 0) mDropTimer = 0;
    } else if (state == 1 && mRampState != kPBRampDown) {
        mRampState = kPBRampLowering;
        pb_ramp::PlayIfGame(mSolenoidSound.first);
    }
    return 1;
}

int CPBRamp::Reset(int kind) {
    const bool always = kind == 0 || kind == 1 || kind == 2 || kind == 5;
    // Kind 4 resets only outside operator mode. A drop timer still running then expires without
    // effect, since Update skips a ramp that is down.
    if (!always && !(kind == 4 && !gOperatorMode)) return 1;
    SetEndSwitches(false);
    if (kind == 0 && mRampState != kPBRampDown && mSolenoidSound.first != 0)
        TableSound_PlayResource(RSID(mSolenoidSound.first), uint32_t(TableSound_EffectsVolume()));
    mRampState = kPBRampDown;
    TurnTo(mDownAngle, true);
    return 1;
}

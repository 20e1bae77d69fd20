/*
 * Moves a bank of targets between up (depth 0) and down (depth mTravel) and reports both ends
 * through two switches. A solenoid pulse only picks the direction and clears the switches; Update
 * then changes the depth step by step, sets the switch of the end it nears and places the bank and
 * its targets from their rest heights. Contacts feed a short memory of the ball touching the bank,
 * which OnTargetHit uses to push that ball.
 */
#include "objects/CPBObjectBank.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "engine/Log.h"
#include "objects/CPBBall.h"
#include "objects/CPBTarget.h"
#include "objects/PBObjectActors.h"
#include "objects/PBObjectGlobals.h"
#include "objects/PBObjectKit.h"
#include "scene/CActor.h"
#include "table/CPBTable.h"
#include "table/TableSound.h"

namespace pb_bank {

constexpr int kDedicatedSwitches = EMU_SYSTEM_SWITCHES; // -1 .. -32
constexpr int kHighSwitch = 1000;

} // namespace pb_bank

void PBBank_SetSwitch(int number, int state, bool skipHigh) {
    if (number < 0) {
        const int n = -number;
        // The dedicated switches are packed eight to a byte from the lowest bit: -1 is byte 0 bit
        // 0, -9 is byte 1 bit 0 and -32 is byte 3 bit 7.
        if (n < 1 || n > pb_bank::kDedicatedSwitches) return;
        const uint8_t mask = uint8_t(1u << ((n - 1) % 8));
        uint8_t& byte = EMUIO.SystemSwitches[(n - 1) / 8];
        byte = state ? uint8_t(byte | mask) : uint8_t(byte & ~mask);
        return;
    }
    if (skipHigh && number >= pb_bank::kHighSwitch) return;
    Emu_SetSwitch(number, state);
}

int CPBObjectBank::Create(void* m0, PBPlacement placement, int downSwitch, int upSwitch, float speed,
                          float travel, int startsDown, float liftFactor, float switchMargin) {
    const int made =
        PBObject_MakeActor(this, "PBObjectBank%d", gPBObjectCounters.objectBank++, m0, placement);
    mDownSwitch = downSwitch;
    mUpSwitch = upSwitch;
    mSpeed = speed;
    mTravel = travel;
    mStartsDown = startsDown;
    mLiftFactor = liftFactor;
    mSwitchMargin = switchMargin;
    mRestHeight = placement.position.z;
    mTouchingBall = nullptr;
    mTouchCountdown = 0;
    // Has to come last, because the reset places the bank from the travel, rest height and start
    // position stored above.
    Reset(2);
    return made;
}

int CPBObjectBank::AddTarget(const char* name) {
    const CPBTable* table = PBTable();
    CPBTableObject* object = table ? table->FindObject(name) : nullptr;
    if (!object) return 0;
    if (mTargetCount >= kPBBankTargets) {
        DebugTrace("Bank '%s': more than %d targets\n", mName, kPBBankTargets);
        return 0;
    }
    mTargets[mTargetCount] = object;
    // The height at the moment of joining becomes the reference for each later placement, so a
    // target has to join while it stands at its raised height.
    mTargetRestHeights[mTargetCount] = PBActor_Position(object->GetActor()).z;
    if (CPBTarget* target = dynamic_cast<CPBTarget*>(object)) target->SetBank(this);
    ++mTargetCount;
    return 1;
}

void CPBObjectBank::SetSwitches(int up, int down, bool skipHigh) const {
    PBBank_SetSwitch(mUpSwitch, up, skipHigh);
    PBBank_SetSwitch(mDownSwitch, down, skipHigh);
}

// The guard is re-armed even when play is false, so a silent call also holds back the next sound.
void CPBObjectBank::PlaySound(int32_t rsid, bool play) {
    if (mSolenoidSoundGuard != 0) return;
    mSolenoidSoundGuard = mSolenoidSound.value;
    if (play) TableSound_PlayResource(RSID(rsid), uint32_t(TableSound_EffectsVolume()));
}

int CPBObjectBank::ContactCallback(void* object, void* contact) {
    return PBContact_Forward<CPBObjectBank>(object, contact);
}

int CPBObjectBank::OnBallContact(const ContactRecord* contact) {
    CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    if (!mTouchingBall && ball) {
        mTouchingBall = ball;
        // Two calls of Update forget the ball again (2, 1, 0). Contacts in between do not extend
        // this, but a ball still touching afterwards is simply stored anew.
        mTouchCountdown = 2;
    }
    return 1;
}

int CPBObjectBank::OnTargetHit(const ContactRecord* contact) {
    const CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    if (mTouchingBall && ball && ball->mVelocity.y >= 0.0f)
        mTouchingBall->SetVelocity(0.0f, mLiftFactor * ball->mVelocity.y, 0.0f);
    return 1;
}

int CPBObjectBank::OnBankSolenoid() {
    if (mState == kPBBankUp) return 0;
    SetSwitches(0, 0, true);
    mState = kPBBankRising;
    // The bank's own volume is solid during the whole rise, while the targets' volumes stay off
    // until Update reaches the top.
    PBActor_SetVolumeEnabled(mActor, 1);
    PlaySound(mSolenoidSound.first, mSolenoidSound.first != 0);
    return 1;
}

// Lowers the bank, despite its name. The targets stop colliding at once; the bank's own volume
// stays on until it is fully down.
int CPBObjectBank::RaiseTargets() {
    if (mState == kPBBankDown) return 0;
    SetSwitches(0, 0, true);
    mState = kPBBankLowering;
    SetTargetsFlag(0);
    PlaySound(mSolenoidSound.second, mSolenoidSound.first > 0);
    return 1;
}

int CPBObjectBank::SetTargetsFlag(int value) {
    for (int i = 0; i < mTargetCount; ++i)
        if (mTargets[i]) PBActor_SetVolumeEnabled(mTargets[i]->GetActor(), value);
    return 1;
}

void CPBObjectBank::PlaceActors() {
    PBActor_PlaceZ(mActor, mRestHeight - mDepth);
    for (int i = 0; i < mTargetCount; ++i)
        if (mTargets[i]) PBActor_PlaceZ(mTargets[i]->GetActor(), mTargetRestHeights[i] - mDepth);
}

int CPBObjectBank::Update() {
    CPBTableObject::Update();
    if (mState == kPBBankLowering) {
        mDepth += mSpeed;
        // Tested before the depth is clamped, so a large step cannot jump past the switch. With
        // travel 60, margin 5 and speed 2 the down switch is set from depth 56 on, and the bank
        // stops at 60.
        if (mDepth >= mTravel - mSwitchMargin) SetSwitches(0, 1, false);
        if (mDepth >= mTravel) {
            mDepth = mTravel;
            mState = kPBBankDown;
            PBActor_SetVolumeEnabled(mActor, 0);
        }
        PlaceActors();
    } else if (mState == kPBBankRising) {
        mDepth -= mSpeed;
        if (mDepth <= mSwitchMargin) SetSwitches(1, 0, false);
        if (mDepth <= 0.0f) {
            mDepth = 0.0f;
            mState = kPBBankUp;
            SetTargetsFlag(1);
        }
        PlaceActors();
    }
    if (mTouchingBall && --mTouchCountdown < 1) {
        mTouchCountdown = 0;
        mTouchingBall = nullptr;
    }
    return 1;
}

// Only a bank at rest reacts; a pulse during a move is ignored.
int CPBObjectBank::OnSolenoid(int state, int) {
    if (state != 1) return 1;
    if (mState == kPBBankDown)
        OnBankSolenoid();
    else if (mState == kPBBankUp)
        RaiseTargets();
    return 1;
}

int CPBObjectBank::Reset(int kind) {
    // Other kinds of reset leave the bank where it is and only forget the touching ball. When this
    // acts, it jumps straight to the start position, even out of a move.
    if (PBReset_Acts(kind, PBResetRule::Usual)) {
        const bool down = mStartsDown != 0;
        mDepth = down ? mTravel : 0.0f;
        mState = down ? kPBBankDown : kPBBankUp;
        SetSwitches(down ? 0 : 1, down ? 1 : 0, false);
        PBActor_SetVolumeEnabled(mActor, down ? 0 : 1);
        SetTargetsFlag(down ? 0 : 1);
        PlaceActors();
    }
    mTouchingBall = nullptr;
    mTouchCountdown = 0;
    return 1;
}

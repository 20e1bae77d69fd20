/*
 * Handles the plunger lane: a spring rod and a solenoid-fired button launch the ball, and two
 * triggers report it leaving the lane or coming back. Contact handlers record the ball, and a
 * later Update or OnSolenoid launches and forgets it. On the rod, player input sets mTargetPull,
 * letting go turns it into mPull through Release, and a later Update launches with mPull if the
 * ball still touches. The button only pulses its switch, so its ball leaves when OnSolenoid is
 * called. Both launchers then ignore contacts for kPBLaunchCooldownMs.
 */
#include "objects/CPBPlunger.h"

#include "emu/core/EmuSwitches.h"
#include "engine/Log.h"
#include "gui/GUIButtonBase.h"
#include "objects/CPBBall.h"
#include "objects/PBObjectActors.h"
#include "objects/PBObjectGlobals.h"
#include "platform/FrameTiming.h"
#include "scene/CActor.h"
#include "scene/CBoundingSphere.h"
#include "scene/CBoundingVolumeManager.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"

namespace pb_plunger {

// A distance in the units of mMaxPull, not a fraction: a release from 5 or less moves the rod but
// launches nothing.
constexpr float kLaunchPull = 5.0f;
constexpr int32_t kReleaseMs = 500;
constexpr int kLaunchSound = 7;
constexpr int kReleaseSoft = 34, kReleaseMid = 35, kReleaseFull = 36;

bool Idle() {
    return gPhysicsFreeze || !gGameStarted;
}

void PlayResourceOrTableSound(RSID rsid, int tableSound) {
    const uint32_t volume = uint32_t(TableSound_EffectsVolume());
    TableSound_PlayResource(rsid ? rsid : kTableSoundBase + RSID(tableSound), volume);
}

// The result tells how to read amount: nonzero means a position to take as it is, zero a digital
// input that the callers convert themselves. Without a hook the position is 0.
int PlungerInput(float* amount) {
    *amount = 0.0f;
    const PBObjectHooks& hooks = PBObjects_Hooks();
    return hooks.plungerInput ? hooks.plungerInput(amount) : 1;
}

bool LaunchKeyHeld() {
    const PBObjectHooks& hooks = PBObjects_Hooks();
    return hooks.launchKeyHeld && hooks.launchKeyHeld();
}

} // namespace pb_plunger

void PBBall_MakeInPlay(CPBBall* ball) {
    if (!ball || ball->mState == kPBBallInPlay) return;
    if (ball->mSphere) ball->mSphere->mEnabled = 1;
    ball->mState = kPBBallInPlay;
}

void PBTable_PulseSwitch(int switchNumber, int ms) {
    CPBTable* table = gCurrentTable;
    if (!table || !table->mEmulated || switchNumber >= 1000) return;
    if (switchNumber == 0 && table->mSwitchZeroWarning) {
        DebugTrace("Warning: Attemping to set switch #0");
        return;
    }
    Emu_PulseSwitch(switchNumber, ms);
}

GUIButtonBase* PBFindLaunchControl() {
    const PBObjectHooks& hooks = PBObjects_Hooks();
    return hooks.findScreenButton ? hooks.findScreenButton("LaunchButton") : nullptr;
}

// ---------------------------------------------------------------------------------------------
// CPBPlunger
// ---------------------------------------------------------------------------------------------

CPBPlunger::CPBPlunger() {
    mHeldBall = nullptr;
    mReleaseTimer = 0;
}

int CPBPlunger::Create(void* m0, PBPlacement placement, CVector3, CVector3 minimum, CVector3 maximum,
                       CVector3 autoLaunch, float maxPull, float zTravel) {
    mMinLaunchVelocity = minimum;
    mMaxLaunchVelocity = maximum.x == 0.0f && maximum.y == 0.0f && maximum.z == 0.0f ? minimum : maximum;
    mAutoLaunchVelocity = autoLaunch.Length() == 0.0f ? minimum : autoLaunch;
    mMaxPull = maxPull;
    mZTravel = zTravel;
    // PlaceRod works out y and z from these rest values each time, so rounding errors do not add
    // up in the rod's position.
    mRestY = placement.position.y;
    mRestZ = placement.position.z;
    mTargetPull = 0.0f;
    mPull = 0.0f;
    mPullDelay = 3;
    if (maxPull <= 0.0f) DebugLog("Plunger '%s': pull distance %g must be positive", mName, double(maxPull));
    return PBObject_MakeActor(this, "PBPlunger%d", gPBObjectCounters.plunger++, m0, placement);
}

int CPBPlunger::CaptureBall(const ContactRecord* contact) {
    // During the cooldown neither the ball nor the flag is recorded, so a ball just launched and
    // still touching the rod is not taken again.
    if (!contact || mLaunchCooldown != 0) return 1;
    mHeldBall = Contact_Ball(*contact);
    mContact = 1;
    return 1;
}

int CPBPlunger::ContactCallback(void* plunger, void* contact) {
    if (!plunger) return 1;
    return static_cast<CPBPlunger*>(static_cast<CPBTableObject*>(plunger))
        ->CaptureBall(static_cast<const ContactRecord*>(contact));
}

// Needs a held ball, which Update checks before the call. The released pull scales vibration and
// velocity alike: with mMaxPull 60, a pull of 30 gives f = 0.5 and half the drawn velocity.
void CPBPlunger::Launch() {
    float f = mMaxPull > 0.0f ? mPull / mMaxPull : 1.0f;
    if (f > 1.0f) f = 1.0f;
    mLastLaunchFraction = f;
    if (mSolenoidVibration.durationMs != 0)
        PBVibrate(mSolenoidVibration.durationMs, mSolenoidVibration.left * f, mSolenoidVibration.right * f);
    if (mSound.first != 0)
        TableSound_PlayResource(RSID(mSound.first), uint32_t(TableSound_EffectsVolume()));
    else
        TableSound_PlayScaled(pb_plunger::kLaunchSound, 1.0f);
    if (gCurrentTable) gCurrentTable->OnPlungerRelease(mHeldBall);
    PBBall_MakeInPlay(mHeldBall);
    const CVector3 v = PBRandomVector(mMinLaunchVelocity, mMaxLaunchVelocity) * f;
    mHeldBall->SetVelocity(v);
    mHeldBall->PushChainVelocity(v);
    mHeldBall = nullptr;
    mPull = 0.0f;
    mLaunchCooldown = kPBLaunchCooldownMs;
    mAffectsPhysics = 1;
}

// Turns the pull into a spring stroke. A pull of 40 starts with velocity -20 and damping 2;
// PlaceRod's first step makes that -22 and moves the rod to 18, the second makes it -24 and
// reaches the stop. The target is cleared so that Update calls this once per pull.
void CPBPlunger::Release() {
    // With mMaxPull 60, a target of 12 gives 0.2 and the soft sound, 30 gives 0.5 and the middle
    // one, 45 gives 0.75 and the full one.
    float g = mMaxPull > 0.0f ? mTargetPull / mMaxPull : 1.0f;
    int sound = pb_plunger::kReleaseFull;
    if (g > 1.0f)
        g = 1.0f;
    else if (g < 0.25f)
        sound = pb_plunger::kReleaseSoft;
    else if (g < 0.75f)
        sound = pb_plunger::kReleaseMid;
    TableSound_PlayScaled(sound, 1.0f);
    mDebugPercent = g;
    mSpringPosition = mPull = mTargetPull;
    mSpringVelocity = -0.5f * mTargetPull;
    mSpringDamping = 0.05f * mSpringPosition;
    mTargetPull = 0.0f;
    mReleaseTimer = pb_plunger::kReleaseMs;
}

void CPBPlunger::PlaceRod() {
    if (!mActor) return;
    const CVector3 p = mActor->GetPosition();
    float d;
    if (mReleaseTimer == 0) {
        d = mTargetPull;
    } else {
        mReleaseTimer -= gFrameTimeMs;
        if (mReleaseTimer < 0) {
            mReleaseTimer = 0;
            mTargetPull = 0.0f;
            d = 0.0f;
        } else {
            mSpringVelocity -= mSpringDamping;
            mSpringPosition += mSpringVelocity;
            // At the stop the rod rebounds with a quarter of its speed, so -24 becomes 6, and the
            // halved damping term slows its return.
            if (mSpringPosition <= 0.0f) {
                mSpringVelocity *= -0.25f;
                mSpringPosition = 0.0f;
                mSpringDamping *= 0.5f;
            }
            d = mSpringPosition;
        }
    }
    const float z = mMaxPull > 0.0f ? d / mMaxPull * mZTravel : 0.0f;
    // Pulling lowers y and shifts z in proportion: with mMaxPull 60 and mZTravel 10, d = 30 gives
    // mRestY - 30 and mRestZ + 5.
    mActor->SetPosition({p.x, mRestY - d, mRestZ + z});
    if (mActor->mBoundingVolume) mActor->mBoundingVolume->Update();
}

int CPBPlunger::Update() {
    using namespace pb_plunger;
    if (Idle()) return 1;
    mLaunchCooldown -= gFrameTimeMs;
    if (mLaunchCooldown < 0) mLaunchCooldown = 0;

    // Release set mPull in an earlier step, so the launch comes at least one Update after the
    // player lets go, and needs a contact recorded since the last one.
    if (mHeldBall && mContact && mPull > kLaunchPull) {
        Launch();
    } else if (mPull > kLaunchPull && mSpringPosition == 0.0f && !mContact) {
        // The stroke met no ball: with the spring at the stop the pull is dropped, so a ball
        // arriving later is not launched by it.
        mAffectsPhysics = 1;
        mPull = 0.0f;
    }
    // Checked after the launch, because Launch can still put a held ball into play that is not yet
    // in that state.
    if (mHeldBall && mHeldBall->mState != kPBBallInPlay) mHeldBall = nullptr;

    float amount = 0.0f;
    // A digital input adds its amount at each step up to 1, so 0.1 gives 0.1, 0.2, 0.3, and drops
    // to 0 at once when it stops.
    if (PlungerInput(&amount))
        mPullInput = amount;
    else
        mPullInput = amount == 0.0f ? 0.0f : (mPullInput + amount < 1.0f ? mPullInput + amount : 1.0f);

    GUIButtonBase* launch = PBFindLaunchControl();
    const bool launchKey = LaunchKeyHeld();

    // Button and key ask for a full pull while held; letting go reaches the last branch, which
    // releases it. The button needs a held ball, the key does not.
    if (launch && launch->CheckPressed()) {
        if (mHeldBall) mTargetPull = mMaxPull;
    } else if (launchKey) {
        mTargetPull = mMaxPull;
    } else if (mPullInput > 0.0f) {
        mReleaseTimer = 0;
        // The target follows the input only on every third step that has input.
        if (--mPullDelay <= 0) {
            mPullDelay = 3;
            bool follow = true;
            if (gCurrentTable && gCurrentTable->mPlungeOnlyOnBall && !mHeldBall) follow = false;
            // With two plungers created, only a rod holding a ball on its own side of x = 0
            // follows: one at -20 ignores a ball at 20.
            if (gPBObjectCounters.plunger == 2) {
                if (!mHeldBall || !mActor || !mHeldBall->BallActor()) {
                    follow = false;
                } else {
                    const float px = mActor->GetPosition().x, bx = mHeldBall->GetPosition().x;
                    if ((px < 0.0f && bx > 0.0f) || (px > 0.0f && bx < 0.0f)) follow = false;
                }
            }
            if (follow) mTargetPull = mMaxPull * mPullInput;
        }
    } else if (mTargetPull != 0.0f) {
        Release();
    }

    if (mPull > kLaunchPull) mAffectsPhysics = 0;
    PlaceRod();
    // The contact has to be reported again before the next Update, so a ball that has rolled off
    // is not launched.
    mContact = 0;
    return 1;
}

int CPBPlunger::OnSolenoid(int state, int solenoid) {
    CPBTableObject::OnSolenoid(state, solenoid);
    if (state != 1 || !mHeldBall) return 1;
    pb_plunger::PlayResourceOrTableSound(RSID(mSound.second), pb_plunger::kLaunchSound);
    PBBall_MakeInPlay(mHeldBall);
    mHeldBall->SetVelocity(mAutoLaunchVelocity);
    mHeldBall->PushChainVelocity(mAutoLaunchVelocity);
    mHeldBall = nullptr;
    mLaunchCooldown = kPBLaunchCooldownMs;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// CPBPlungerButton
// ---------------------------------------------------------------------------------------------

CPBPlungerButton::CPBPlungerButton() {
    mWaitingBall = nullptr;
    mControlPressed = 0;
    mLaunchCooldown = 0;
    mLaunchScale = 1.0f;
    mIgnorePlunger = 0;
}

int CPBPlungerButton::Create(void* m0, PBPlacement placement, CVector3, CVector3 minimum, CVector3 maximum,
                             float digitalValue, int ignorePlunger) {
    mMinLaunchVelocity = minimum;
    mMaxLaunchVelocity = maximum;
    mDigitalPlungerValue = digitalValue;
    mIgnorePlunger = ignorePlunger;
    return PBObject_MakeActor(this, "PBPlungerButton%d", gPBObjectCounters.plungerButton++, m0, placement);
}

int CPBPlungerButton::OnBallContact(void* button, void* contact) {
    if (!button || !contact) return 1;
    CPBPlungerButton* self = static_cast<CPBPlungerButton*>(static_cast<CPBTableObject*>(button));
    if (self->mLaunchCooldown < 1)
        self->mWaitingBall = Contact_Ball(*static_cast<const ContactRecord*>(contact));
    return 1;
}

int CPBPlungerButton::Update() {
    using namespace pb_plunger;
    if (Idle()) return 1;
    mLaunchCooldown -= gFrameTimeMs;
    if (mLaunchCooldown < 0) mLaunchCooldown = 0;
    const PBObjectHooks& hooks = PBObjects_Hooks();
    // A held key pulses the switch on every step, not just at the first press; running auto credit
    // blocks the key but not the other inputs.
    if (LaunchKeyHeld() && !(hooks.autoCreditRunning && hooks.autoCreditRunning()) && HasSwitch())
        PBTable_PulseSwitch(mSwitch, 100);
    GUIButtonBase* launch = PBFindLaunchControl();
    if (launch && !mControlPressed && launch->CheckPressed() && HasSwitch())
        PBTable_PulseSwitch(mSwitch, 100);
    // The plunger input pulses the switch once, on letting go: mPlungerHeld keeps the last input
    // above 0 and is cleared after the pulse.
    if (!mIgnorePlunger) {
        float amount = 0.0f;
        if (PlungerInput(&amount))
            mPlungerInput = amount;
        else
            mPlungerInput = amount != 0.0f ? mDigitalPlungerValue : 0.0f;
        if (mPlungerInput > 0.0f) {
            mPlungerHeld = mPlungerInput;
        } else if (mPlungerHeld != 0.0f) {
            if (HasSwitch()) PBTable_PulseSwitch(mSwitch, 100);
            mPlungerHeld = 0.0f;
        }
    }
    mContact = 0;
    // Stored after the test above, so a held screen button gives one pulse per press.
    if (launch) mControlPressed = launch->CheckPressed() ? 1 : 0;
    return 1;
}

int CPBPlungerButton::OnSolenoid(int state, int solenoid) {
    CPBTableObject::OnSolenoid(state, solenoid);
    if (state != 1 || !mWaitingBall) return 1;
    if (mSolenoidSound.first == 0)
        TableSound_PlayResource(kTableSoundBase + pb_plunger::kLaunchSound,
                                uint32_t(TableSound_EffectsVolume()));
    PBBall_MakeInPlay(mWaitingBall);
    const CVector3 v = PBRandomVector(mMinLaunchVelocity, mMaxLaunchVelocity) * mLaunchScale;
    mWaitingBall->SetVelocity(v);
    mWaitingBall->PushChainVelocity(v);
    mWaitingBall = nullptr;
    mLaunchCooldown = kPBLaunchCooldownMs;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// CPBPlungerExit
// ---------------------------------------------------------------------------------------------

namespace pb_plunger {

int ExitContact(void* exit, void* contact) {
    if (!exit || !contact) return 1;
    return static_cast<CPBPlungerExit*>(static_cast<CPBTableObject*>(exit))
        ->OnExitContact(static_cast<const ContactRecord*>(contact));
}

int StartContact(void* exit, void* contact) {
    if (!exit || !contact) return 1;
    return static_cast<CPBPlungerExit*>(static_cast<CPBTableObject*>(exit))
        ->OnStartContact(static_cast<const ContactRecord*>(contact));
}

} // namespace pb_plunger

int CPBPlungerExit::Create(void* m0, PBPlacement placement, int directionCheck) {
    mDirectionCheck = directionCheck;
    const int number = gPBObjectCounters.plungerExit++;
    if (!PBObject_MakeActor(this, "CPBPlungerExit%d", number, m0, placement)) return 0;
    mStartActor = PBObject_MakeSecondActor(this, "CPBPlungerStart%d", number, m0, placement);
    return mStartActor ? 1 : 0;
}

int CPBPlungerExit::CreateTriggerVolume(const float* params) {
    if (!PBActor_AddTriggerSpheres(mActor, mStartActor, params)) return 0;
    mStartCameraOffset = int32_t(params[8]);
    return 1;
}

int CPBPlungerExit::HookActorCallbacks() {
    PBActor_SetContactHandler(mActor, static_cast<CPBTableObject*>(this), pb_plunger::ExitContact);
    PBActor_SetContactHandler(mStartActor, static_cast<CPBTableObject*>(this), pb_plunger::StartContact);
    return 1;
}

int CPBPlungerExit::OnExitContact(const ContactRecord* contact) {
    CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    // With the check on, leaving means a y velocity above 0; a ball at 0 or an absent ball counts
    // as backwards.
    const bool backwards = mDirectionCheck && (!ball || ball->mVelocity.y <= 0.0f);
    if (!backwards) {
        if (CPBTable* table = gCurrentTable) {
            const PBObjectHooks& hooks = PBObjects_Hooks();
            table->SelectDefaultCamera(hooks.playerCameraMode ? hooks.playerCameraMode() : 9, 0);
            table->OnPlungerExit();
        }
        mContact = 1;
    }
    // The switch is reported for either direction, even when the camera and the table were not
    // told.
    if (mSwitchCallback && mSwitch != 0) mSwitchCallback(mSwitchContext, mSwitch, mSwitchState);
    return 1;
}

int CPBPlungerExit::OnStartContact(const ContactRecord* contact) {
    const PBObjectHooks& hooks = PBObjects_Hooks();
    if (hooks.laneCameraHeld && hooks.laneCameraHeld()) return 1;
    CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    // The reverse of the exit test: only a y velocity below 0 counts, so a ball at exactly 0
    // passes neither while the check is on.
    if (mDirectionCheck && (!ball || ball->mVelocity.y >= 0.0f)) return 1;
    if (gCurrentTable) gCurrentTable->SelectDefaultCamera(mStartCameraOffset + 3, 0);
    mContact = 1;
    return 1;
}

/*
 * Turns ball contacts into kicks for passive bumpers, pop bumpers and slingshots. Each
 * ContactCallback forwards to its class's OnBallContact, which clears the old push, measures the
 * impact and, above the minimum, sets mContact and a new push. Pop bumpers and slingshots also
 * pulse their switch. Without a solenoid the hit itself starts their animation and sound; when
 * solenoid driven, those wait for OnSolenoid, though the push is still set on contact. Update then
 * advances the ring or counts down the fired model.
 */
#include "objects/CPBBumper.h"

#include "engine/Random.h"
#include "objects/CPBBall.h"
#include "objects/CPBLamp.h"
#include "objects/CPBPlunger.h"
#include "objects/PBObjectActors.h"
#include "objects/PBObjectGlobals.h"
#include "objects/PBObjectKit.h"
#include "scene/CActor.h"
#include "scene/CVisibleObject.h"
#include "table/TableGlobals.h"

#include <cmath>

namespace pb_bumper {

constexpr int kPopBumperSound = 16;
constexpr int kSlingshotSound = 15;
constexpr int kPulseMs = 100;
// Counted in calls of Update, not in milliseconds.
constexpr int kSlingshotFiredFrames = 3;
constexpr int32_t kSlingshotSoundLockoutMs = 100;
constexpr float kDefaultSlingshotImpact = 20.0f;
// Tables whose own sounds stand in for the pop bumper's and the solenoid slingshot's.
constexpr int kQuietPopBumperTable = 71;
constexpr int kQuietSlingshotTable = 69;

// The ±10 random part of a pop bumper's kick.
float RandomKick() {
    // Maps the generator's 0 to 32767 onto the range: 0 gives -10 and 32767 gives +10.
    return float(RandomNext()) * 20.0f / 32767.0f - 10.0f;
}

// Only the speed along the direction counts, whichever way it points. A velocity of (30, 40, 0)
// against (0, 1, 0) gives 40, so a glancing ball scores low.
float Impact(const CPBBall& ball, const CVector3& direction) {
    return std::fabs(ball.mVelocity.Dot(direction));
}

} // namespace pb_bumper

// ---------------------------------------------------------------------------------------------
// CPBBumper
// ---------------------------------------------------------------------------------------------

int CPBBumper::Create(void* m0, PBPlacement placement, float minimumImpact) {
    mMinimumImpact = minimumImpact;
    return PBObject_MakeActor(this, "PBBumper%d", gPBObjectCounters.bumper++, m0, placement);
}

int CPBBumper::ContactCallback(void* object, void* contact) {
    return PBContact_Forward<CPBBumper>(object, contact);
}

int CPBBumper::OnBallContact(const ContactRecord* contact) {
    const CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    // Cleared before anything can return, so a push from an earlier contact is not left standing.
    PBObject_ClearPush(*this);
    if (!ball) return 1;
    const CVector3& n = Contact_Normal(*contact);
    // With PBGameOverPair set the impact counts as 0, which stops the kick for any minimum of zero
    // or more.
    const float impact = PBGameOverPair() ? 0.0f : pb_bumper::Impact(*ball, n);
    mContact = impact > mMinimumImpact ? 1 : 0;
    if (mContact) PBObject_PushAlong(*this, n);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// CPBPopBumper
// ---------------------------------------------------------------------------------------------

CPBPopBumper::~CPBPopBumper() {
    delete mLamp;
    mLamp = nullptr;
}

int CPBPopBumper::Create(void* shell, void* ring, PBPlacement placement, float travel, float speed,
                         float minimumImpact) {
    const int number = gPBObjectCounters.popBumper++;
    const int made = PBObject_MakeActor(this, "PBPopBumper%d", number, ring, placement, 22);
    mCapActor = PBObject_MakeSecondActor(this, "PBPopBumperShell%d", number, shell, placement, 22);
    mRingTravel = travel;
    mRingSpeed = speed;
    mMinimumImpact = minimumImpact;
    // Serves both as the centre that kicks are measured from and as the height the ring returns
    // to.
    mRestPosition = placement.position;
    return made;
}

int CPBPopBumper::SetLamp(int number, RSID onTexture, RSID offTexture, int gi) {
    if (!mActor) return 0;
    // The actor test comes first, so a call without a ring leaves an existing lamp in place.
    delete mLamp;
    mLamp = new CPBLamp();
    mLamp->Init(number, mModel, 0, onTexture, offTexture, gi ? kPBLampEmuGI : kPBLampEmuLamp);
    mLampNumber = number;
    return 1;
}

void CPBPopBumper::SetDrawPriority(int priority) {
    CPBTableObject::SetDrawPriority(priority);
    if (mCapActor) mCapActor->mDrawPriority = uint32_t(priority);
}

void CPBPopBumper::SetPosition(float x, float y, float z) {
    // The next contact uses the new centre at once, but the ring takes the new height only when
    // Update next moves it.
    mRestPosition = {x, y, z};
}

void CPBPopBumper::SetVisible(int visible) {
    CPBTableObject::SetVisible(visible);
    if (mCapActor && mCapActor->GetVisible()) mCapActor->GetVisible()->SetVisible(visible);
}

int CPBPopBumper::ContactCallback(void* object, void* contact) {
    return PBContact_Forward<CPBPopBumper>(object, contact);
}

int CPBPopBumper::OnBallContact(const ContactRecord* contact) {
    PBObject_ClearPush(*this);
    const CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    if (PBKicksOff() || !ball) return 1;
    const CVector3 at = ball->GetPosition();
    // The direction runs from the bumper's centre to the ball rather than along the contact
    // normal, and its zero z keeps the kick level.
    CVector3 d = {at.x - mRestPosition.x, at.y - mRestPosition.y, 0.0f};
    // Normalizing a zero vector would divide by zero.
    if (d.LengthSquared() != 0.0f) d.Normalize();
    // A ball at the very centre has no impact: it kicks only below a negative minimum.
    const bool kick = !PBGameOverPair() && pb_bumper::Impact(*ball, d) > mMinimumImpact;
    if (!mKickEnabled || !kick) {
        mContact = 0;
        return 1;
    }
    mContact = 1;
    const float strength = mPhysics.maxTransferVel;
    const float r1 = pb_bumper::RandomKick();
    const float r2 = pb_bumper::RandomKick();
    // The random parts are added per axis, so they change the direction as well as the strength.
    // With strength 100 and d = (0.6, 0.8) the push is 60 and 80, each give or take 10.
    mPushVector = {strength * d.x + r1, strength * d.y + r2, 0.0f};
    // A hit while the ring is rising sends it down again from its current depth.
    if (!mSolenoidDriven && mRingState != kPBRingHeld) {
        mRingState = kPBRingDown;
        if (gCurrentTableId != pb_bumper::kQuietPopBumperTable)
            PBObject_PlayMechOr(*this, 0, 100.0f, pb_bumper::kPopBumperSound);
        PBObject_VibrateSolenoid(*this);
    }
    if (mSwitch != kPBNoSwitch) PBTable_PulseSwitch(mSwitch, pb_bumper::kPulseMs);
    return 1;
}

int CPBPopBumper::Update() {
    bool moved = false;
    if (mRingState == kPBRingDown) {
        // mRingSpeed is a distance per call. With travel 10 and speed 4 the depth goes 4, 8, 10
        // and then back 6, 2, 0, clamped at both ends.
        mRingDepth += mRingSpeed;
        if (mRingDepth >= mRingTravel) {
            mRingDepth = mRingTravel;
            // A solenoid-driven ring stays at the bottom until OnSolenoid reports state 0.
            mRingState = mSolenoidDriven ? kPBRingHeld : kPBRingUp;
        }
        moved = true;
    } else if (mRingState == kPBRingUp) {
        mRingDepth -= mRingSpeed;
        if (mRingDepth <= 0.0f) {
            mRingDepth = 0.0f;
            mRingState = kPBRingRest;
        }
        moved = true;
    }
    if (moved) PBActor_PlaceZ(mActor, mRestPosition.z - mRingDepth);
    CPBTableObject::Update();
    if (mLamp) mLamp->Update();
    return 1;
}

int CPBPopBumper::OnSolenoid(int state, int solenoid) {
    if (state == 1) CPBTableObject::OnSolenoid(state, solenoid);
    if (!mSolenoidDriven) return 1;
    if (state == 0) {
        // This also turns back a ring that is still on its way down, so a short pulse may not
        // reach the full travel.
        if (mRingState != kPBRingRest) mRingState = kPBRingUp;
    } else if (state == 1 && mRingState != kPBRingHeld) {
        mRingState = kPBRingDown;
        PBObject_PlayMechOr(*this, 0, 100.0f, pb_bumper::kPopBumperSound);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// CPBSlingshot
// ---------------------------------------------------------------------------------------------

int CPBSlingshot::Create(void* rest, void* fired, PBPlacement placement, float minimumImpact) {
    mRestModel = rest;
    // Without a fired model both pointers are equal, and ShowFired then leaves the actor's model
    // alone.
    mFiredModel = fired ? fired : rest;
    // Zero stands for the default of 20, so a slingshot meant to react to the lightest touch needs
    // a tiny non-zero minimum.
    mMinimumImpact = minimumImpact == 0.0f ? pb_bumper::kDefaultSlingshotImpact : minimumImpact;
    mShowingFired = 0;
    return PBObject_MakeActor(this, "PBSlingshot%d", gPBObjectCounters.slingshot++, rest, placement);
}

void CPBSlingshot::ShowFired(bool fired) {
    if (mShowingFired == (fired ? 1 : 0)) return;
    mShowingFired = fired ? 1 : 0;
    if (mActor && mActor->GetVisible() && mFiredModel != mRestModel)
        mActor->GetVisible()->SetModel(static_cast<MeshHeader*>(fired ? mFiredModel : mRestModel));
}

int CPBSlingshot::ContactCallback(void* object, void* contact) {
    return PBContact_Forward<CPBSlingshot>(object, contact);
}

int CPBSlingshot::OnBallContact(const ContactRecord* contact) {
    PBObject_ClearPush(*this);
    const CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    if (PBKicksOff() || !ball) return 1;
    const CVector3& n = Contact_Normal(*contact);
    // An impact exactly at the minimum does not kick.
    if (pb_bumper::Impact(*ball, n) <= mMinimumImpact) {
        mContact = 0;
        return 1;
    }
    // The kick is strongest at the centre of the volume and nothing at its rim.
    float weight = 0.0f;
    CVector3 centre = {};
    float radius = 0.0f;
    // If no enclosing sphere is found the weight stays 0; the contact still counts and the switch
    // still pulses.
    if (PBVolume_EnclosingSphere(mActor ? mActor->mBoundingVolume : nullptr, &centre, &radius) &&
        radius > 0.0f) {
        const CVector3 at = ball->GetPosition();
        const float dx = at.x - centre.x, dy = at.y - centre.y;
        // The weight falls with the square of the level distance: 30 from the centre of a radius
        // of 50 gives 1 - 900 / 2500 = 0.64. Beyond the rim it would turn negative and reverse the
        // push, hence the clamp.
        weight = 1.0f - (dx * dx + dy * dy) / (radius * radius);
        if (weight < 0.0f) weight = 0.0f;
    }
    mContact = 1;
    PBObject_PushAlong(*this, n, weight);
    if (mSwitch != kPBNoSwitch) PBTable_PulseSwitch(mSwitch, pb_bumper::kPulseMs);
    // Another hit during the count starts it afresh, which keeps the fired model up longer.
    mFiredFrames = pb_bumper::kSlingshotFiredFrames;
    if (!mSolenoidDriven) {
        PBObject_PlayMechOr(*this, 0, 100.0f, pb_bumper::kSlingshotSound);
        ShowFired(true);
        PBObject_VibrateSolenoid(*this);
    }
    return 1;
}

int CPBSlingshot::Update() {
    // After a hit sets 3, the third call brings the count to 0 and restores the rest model. The
    // test for a positive count keeps an idle slingshot from counting below zero.
    if (!mSolenoidDriven && mFiredFrames > 0 && --mFiredFrames == 0) ShowFired(false);
    if (mSolenoidDriven) PBCountDown(&mSoundLockout);
    return CPBTableObject::Update();
}

int CPBSlingshot::OnSolenoid(int state, int solenoid) {
    if (state == 1) CPBTableObject::OnSolenoid(state, solenoid);
    if (!mSolenoidDriven) return 1;
    if (state == 1) {
        // The lockout holds back the sound alone: a second state 1 before it runs out still shows
        // the fired model. Update counts it down.
        if (mSoundLockout == 0) {
            if (gCurrentTableId != pb_bumper::kQuietSlingshotTable)
                PBObject_PlayMechOr(*this, 0, 100.0f, pb_bumper::kSlingshotSound);
            mSoundLockout = pb_bumper::kSlingshotSoundLockoutMs;
        }
        ShowFired(true);
    } else {
        ShowFired(false);
    }
    return 1;
}

/*
 * Lowers a wire when a ball touches it and raises it again some time after the last touch.
 * OnBallContact pulses the switch, passes the contact on to the linked plunger and launch button,
 * moves the actor down and loads two counters. Update runs both counters down and moves the actor
 * back when the press time ends.
 */
#include "objects/CPBWire.h"

#include "objects/CPBPlunger.h"
#include "objects/PBObjectActors.h"
#include "objects/PBObjectGlobals.h"
#include "platform/FrameTiming.h"
#include "scene/CActor.h"
#include "scene/CBoundingSphere.h"
#include "table/TableSound.h"

namespace pb_wire {

constexpr int32_t kPressMs = 50;
constexpr int32_t kSoundCooldownFrames = 5;

} // namespace pb_wire

CPBWire::CPBWire() {
    mAffectsPhysics = 0;
    mPulseTime = 100;
}

int CPBWire::Create(void* m0, PBPlacement placement, float dipZ, float dipX, int pulseMs) {
    mRestPosition = placement.position;
    mPressedPosition = {placement.position.x - dipX, placement.position.y, placement.position.z - dipZ};
    mWireDisabled = 0;
    mPressTimer = 0;
    if (pulseMs > 0) mPulseTime = pulseMs;
    return PBObject_MakeActor(this, "PBWire%d", gPBObjectCounters.wire++, m0, placement);
}

int CPBWire::OnBallContact(void* object, void* contact) {
    if (!object || !contact) return 1;
    // The pointer has to arrive as a CPBTableObject*, because the cast back from void goes through
    // that base.
    CPBWire* wire = static_cast<CPBWire*>(static_cast<CPBTableObject*>(object));
    const ContactRecord* record = static_cast<const ContactRecord*>(contact);
    wire->mContact = 1;
    if (!wire->mWireDisabled && wire->mSwitch != kPBNoSwitch)
        PBTable_PulseSwitch(wire->mSwitch, wire->mPulseTime);
    if (wire->mSoundCooldown == 0) TableSound_PlayImpact(&wire->mSound, 100.0f);
    if (CPBPlunger* plunger = dynamic_cast<CPBPlunger*>(wire->mPlunger)) plunger->CaptureBall(record);
    if (CPBPlungerButton* button = dynamic_cast<CPBPlungerButton*>(wire->mLaunchButton))
        if (button->mLaunchCooldown < 1)
            CPBPlungerButton::OnBallContact(static_cast<CPBTableObject*>(button), contact);
    if (CActor* actor = wire->mActor) {
        if (actor->mBoundingVolume && actor->mBoundingVolume->mType == kVolumeSphere)
            static_cast<CBoundingSphere*>(actor->mBoundingVolume)->mFixed = 1;
        actor->SetPosition(wire->mPressedPosition);
    }
    // Each contact reloads both counters. A ball resting on the wire therefore keeps it down, and
    // the impact sounds again only once five updates have passed without a contact.
    wire->mPressTimer = pb_wire::kPressMs;
    wire->mSoundCooldown = pb_wire::kSoundCooldownFrames;
    return 1;
}

int CPBWire::Update() {
    if (mPressTimer > 0) {
        mPressTimer -= gFrameTimeMs;
        if (mPressTimer < 1) {
            mPressTimer = 0;
            if (mActor) mActor->SetPosition(mRestPosition);
        }
    }
    if (mSoundCooldown > 0) --mSoundCooldown;
    if (!mWireDisabled) return CPBTableObject::Update();
    // A disabled wire skips the base update, so the contact flag is cleared here.
    mContact = 0;
    return 1;
}

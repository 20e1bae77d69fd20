/*
 * Turns ball contacts into timed switch pulses for two kinds of sensor. The opto can be cut off by
 * its solenoid, which also swaps the texture on its model; the proximity sensor has a disabled
 * flag and a contact sound with a cooldown. In both, Update clears the contact flag and skips the
 * base step while the sensor is off.
 */
#include "objects/CPBOpto.h"

#include "objects/CPBBall.h"
#include "objects/CPBPlunger.h"
#include "objects/PBObjectActors.h"
#include "objects/PBObjectGlobals.h"
#include "platform/MeshModel.h"
#include "table/TableSound.h"

namespace pb_opto {

constexpr int kPulseMs = 100;
constexpr int32_t kProximitySoundFrames = 5;

void Show(void* slot, void* texture) {
    MeshMaterial_SetTexture(slot, 0, static_cast<BitmapHeader*>(texture));
}

void* Texture(RSID rsid) {
    return rsid > 0 ? LoadResource(rsid) : nullptr;
}

} // namespace pb_opto

// ---------------------------------------------------------------------------------------------
// CPBOpto
// ---------------------------------------------------------------------------------------------

int CPBOpto::Create(void* m0, RSID onTexture, RSID offTexture, PBPlacement placement) {
    const int made = PBObject_MakeActor(this, "PBOpto%d", gPBObjectCounters.opto++, m0, placement);
    mHasTextures = m0 ? 1 : 0;
    // Without a model there is no material to change, and mHasTextures keeps SetBeam from touching
    // the slot.
    mTextureSlot = m0 ? MeshHeader_MaterialRecord(static_cast<const MeshHeader*>(m0), 0) : nullptr;
    mOnTexture = pb_opto::Texture(onTexture);
    mOffTexture = pb_opto::Texture(offTexture);
    pb_opto::Show(mTextureSlot, mOffTexture);
    mBlocked = 0;
    return made;
}

int CPBOpto::ContactCallback(void* object, void* contact) {
    return PBContact_Forward<CPBOpto>(object, contact);
}

int CPBOpto::OnBallContact(const ContactRecord*) {
    mContact = 1;
    // A contact is flagged even with the beam off, but then it sends no pulse, and the next Update
    // drops the flag.
    if (!mBlocked && mSwitch != kPBNoSwitch) PBTable_PulseSwitch(mSwitch, pb_opto::kPulseMs);
    return 1;
}

int CPBOpto::Update() {
    if (mBlocked) {
        mContact = 0;
        return 1;
    }
    return CPBTableObject::Update();
}

int CPBOpto::OnSolenoid(int state, int solenoid) {
    // The base handler runs only for switching on; states other than 0 and 1 leave the beam as it
    // was.
    if (state == 1) CPBTableObject::OnSolenoid(state, solenoid);
    if (state == 0 || state == 1) SetBeam(state);
    return 1;
}

void CPBOpto::SetBeam(int powered) {
    if (mHasTextures) pb_opto::Show(mTextureSlot, powered ? mOnTexture : mOffTexture);
    mBlocked = powered ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------
// CPBProximity
// ---------------------------------------------------------------------------------------------

int CPBProximity::Create(void* m0, PBPlacement placement) {
    mDisabled = 0;
    return PBObject_MakeActor(this, "PBProximity%d", gPBObjectCounters.proximity++, m0, placement);
}

int CPBProximity::ContactCallback(void* object, void* contact) {
    return PBContact_Forward<CPBProximity>(object, contact);
}

int CPBProximity::OnBallContact(const ContactRecord* contact) {
    const CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    if (!ball || ball->mPowerBall) return 1;
    mContact = 1;
    if (!mDisabled && mSwitch != kPBNoSwitch) PBTable_PulseSwitch(mSwitch, pb_opto::kPulseMs);
    // The sound does not depend on mDisabled, which only stops the pulse.
    if (mSoundCooldown == 0) TableSound_PlayImpact(&mSound, 100.0f);
    // Set again by each sensed contact, so a ball that stays in the volume keeps the sound quiet.
    // After the last contact five updates take it from 5 to 0, and the next contact is heard.
    mSoundCooldown = pb_opto::kProximitySoundFrames;
    return 1;
}

int CPBProximity::Update() {
    // Counted before the disabled test, so the cooldown also runs out while the sensor is off.
    if (mSoundCooldown > 0) --mSoundCooldown;
    if (mDisabled) {
        mContact = 0;
        return 1;
    }
    return CPBTableObject::Update();
}

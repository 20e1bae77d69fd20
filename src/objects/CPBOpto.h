#pragma once

#include "objects/PBContact.h"
#include "table/PBObjectClasses.h"

#include <cstdint>

// A light-beam switch the ball passes through: each contact pulses its switch for 100 ms while
// its beam is powered. Its solenoid is the beam's power; the model's first material shows the
// on or off texture with it.
class CPBOpto : public CPBOptoBase {
public:
    const char* GetClassName() const override { return "CPBOpto"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_OPTO; }
    int Reset(int kind) override { return 1; }
    int Update() override;
    int OnSolenoid(int state, int solenoid) override;
    int Create(void* m0, RSID onTexture, RSID offTexture, PBPlacement placement) override;

    int OnBallContact(const ContactRecord* contact);
    static int ContactCallback(void* opto, void* contact);
    // The beam powered (the on texture, hits reported) or not (the off texture, no hits), as its
    // solenoid sets it, without the solenoid's sound.
    void SetBeam(int powered);

    void* mTextureSlot = nullptr;
    void* mOnTexture = nullptr;
    void* mOffTexture = nullptr;
    int32_t mBlocked = 0;
    int32_t mHasTextures = 0;
};

// A proximity sensor the ball passes through: pulses its switch for 100 ms on each contact and
// plays its contact sound at most once per run of contacts (five contact-free frames apart). A
// ball with a custom texture is not sensed.
class CPBProximity : public CPBProximityBase {
public:
    const char* GetClassName() const override { return "CPBProximity"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_PROXIMITY; }
    int Reset(int kind) override { return 1; }
    int Update() override;
    int Create(void* m0, PBPlacement placement) override;

    int OnBallContact(const ContactRecord* contact);
    static int ContactCallback(void* proximity, void* contact);

    int32_t mDisabled = 0;
    int32_t mSoundCooldown = 0;
};

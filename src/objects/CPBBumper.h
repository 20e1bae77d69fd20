#pragma once

#include "objects/PBContact.h"
#include "table/PBObjectClasses.h"

#include <cstdint>

class CPBLamp;

// A passive rubber: a contact above the minimum impact kicks the ball back along the contact
// normal with the push strength ("MaxTransferVel").
class CPBBumper : public CPBBumperBase {
public:
    const char* GetClassName() const override { return "CPBBumper"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_BUMPER; }
    int Reset(int kind) override { return 1; }
    // minimumImpact "Vars" 0.
    int Create(void* m0, PBPlacement placement, float minimumImpact) override;

    int OnBallContact(const ContactRecord* contact);
    static int ContactCallback(void* bumper, void* contact);

    float mMinimumImpact = 0.0f;
};

// Pop-bumper ring states.
enum : int32_t {
    kPBRingHeld = 0,
    kPBRingRest = 1,
    kPBRingDown = 2,
    kPBRingUp = 3,
};

// A pop bumper: kicks the ball radially away from its centre with the push strength plus a
// random part of up to 10 each way (the engine's 15-bit generator), pulses its switch and drives
// its ring down and up (following its solenoid when solenoid driven). It may own a lamp on the
// ring's model. The main actor is the ring, the second one the shell.
class CPBPopBumper : public CPBPopBumperBase {
public:
    CPBPopBumper() = default;
    ~CPBPopBumper() override;

    const char* GetClassName() const override { return "CPBPopBumper"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_POPBUMPER; }
    int Reset(int kind) override { return 1; }
    void SetDrawPriority(int priority) override;
    // Only the rest position changes; the actors stay.
    void SetPosition(float x, float y, float z) override;
    void SetActorFloat(float value, int which) override {}
    void SetVisible(int visible) override;
    int Update() override;
    int OnSolenoid(int state, int solenoid) override;
    // shell: the first model when two are given (else none), ring: the other. travel "Vars" 0,
    // speed 1, minimumImpact 2.
    int Create(void* shell, void* ring, PBPlacement placement, float travel, float speed,
               float minimumImpact) override;
    // The ring's lamp (gi 0) or GI lamp (gi 1) on material 0 of the ring's model, replacing one
    // made before; nothing without a ring actor.
    int SetLamp(int number, RSID onTexture, RSID offTexture, int gi) override;

    int OnBallContact(const ContactRecord* contact);
    static int ContactCallback(void* bumper, void* contact);

    int32_t mRingState = kPBRingRest;
    float mRingDepth = 0.0f;
    float mRingTravel = 0.0f;
    float mRingSpeed = 0.0f;
    float mMinimumImpact = 0.0f;
    CVector3 mRestPosition = {};
    CPBLamp* mLamp = nullptr;
    int32_t mLampNumber = -1;
    int32_t mKickEnabled = 1;
};

// A slingshot: kicks the ball along the contact normal, strongest near the middle of its
// collision volume, pulses its switch and shows its fired model (three frames, or while its
// solenoid is on when solenoid driven).
class CPBSlingshot : public CPBSlingshotBase {
public:
    const char* GetClassName() const override { return "CPBSlingshot"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_SLINGSHOT; }
    int Reset(int kind) override { return 1; }
    int Update() override;
    int OnSolenoid(int state, int solenoid) override;
    // rest: the first model, fired: the second (or the first); minimumImpact "Vars" 0 (0: 20).
    int Create(void* rest, void* fired, PBPlacement placement, float minimumImpact) override;

    int OnBallContact(const ContactRecord* contact);
    static int ContactCallback(void* slingshot, void* contact);

    void* mRestModel = nullptr;
    void* mFiredModel = nullptr;
    int32_t mFiredFrames = 0;
    int32_t mSoundLockout = 0;
    float mMinimumImpact = 20.0f;
    int32_t mShowingFired = 0;

private:
    void ShowFired(bool fired);
};

#pragma once

#include "objects/PBContact.h"
#include "table/PBObjectClasses.h"

#include <cstdint>

class CPBObjectBank;
class CPBTargetPopper;

// A stand-up target (also the member of a drop-target bank): a qualifying hit pulses its switch,
// tells its bank and popper, and with a push strength kicks the ball and swings the target about
// its x axis out to a maximum angle and back.
class CPBTarget : public CPBTargetBase {
public:
    const char* GetClassName() const override { return "CPBTarget"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_TARGET; }
    int Reset(int kind) override { return 1; }
    int Update() override;
    // mode "Vars" 0 (1: only balls moving toward +y), pulseMs 1 (below 1: 100), hitAngle 2,
    // maximumAngle 3, returnRate 4, hitRate 5, minimumSpeed 6.
    int Create(void* m0, PBPlacement placement, int mode, int pulseMs, float hitAngle, float maximumAngle,
               float returnRate, float hitRate, float minimumSpeed) override;
    // The bank that carries this target.
    void SetBank(CPBObjectBank* bank) { mBank = bank; }

    int OnBallContact(const ContactRecord* contact);
    static int ContactCallback(void* target, void* contact);

    int32_t mMode = 0;
    CPBObjectBank* mBank = nullptr;
    CPBTargetPopper* mPopper = nullptr;
    int32_t mPulseMs = 100;
    float mSwingAngle = 0.0f;
    float mSwingRate = 0.0f;
    CVector3 mRestRotation = {};
    float mHitAngle = 0.0f;
    float mMaximumAngle = 0.0f;
    float mHitRate = 0.0f;
    float mReturnRate = 0.0f;
    float mMinimumSpeedSq = 0.0f;
    int32_t mActive = 1;

private:
    void ShowSwing();
};

// A part that jumps up when its linked target (the first "Link" name) is hit, higher for faster
// balls, and falls back under its gravity.
class CPBTargetPopper : public CPBTargetPopperBase {
public:
    const char* GetClassName() const override { return "CPBTargetPopper"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_TARGET_POPPER; }
    int Reset(int kind) override;
    void LinkObjects() override;
    int Update() override;
    // gravity "Vars" 0, maximumFactor 1 (pop at the table's maximum ball speed), minimumSpeed 2
    // (the ball speed that gives a pop of 1).
    int Create(void* m0, PBPlacement placement, float gravity, float maximumFactor, float minimumSpeed,
               int unused) override;
    // Called by the linked target's contact reaction.
    int OnTargetHit(const ContactRecord* contact);

    int32_t mPopping = 0;
    float mPopVelocity = 0.0f;
    float mGravity = 0.0f;
    float mHeight = 0.0f;
    float mMinimumSpeed = 0.0f;
    float mMaximumFactor = 0.0f;
    CVector3 mRestPosition = {};
};

#pragma once

#include "objects/PBContact.h"
#include "table/PBObjectClasses.h"

#include <cstdint>

// A motor-driven turntable: it spins while its solenoid is energised and drags the touching ball
// with it. The base's mActor is the collision actor, mSecondActor the visible (moving) one and
// mParentActor the actor the visible wheel follows (set by table code).
class CPBWheel : public CPBWheelBase {
public:
    const char* GetClassName() const override { return "CPBWheel"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_WHEEL; }
    int Reset(int kind) override;
    void SetDrawPriority(int priority) override;
    int Update() override;
    int OnSolenoid(int state, int solenoid) override;
    // push factor "Vars" 0, spin speed 1, reverse solenoid 2, coast time 3, slow-down 4.
    int Create(void* m0, PBPlacement placement, float pushFactor, float spinSpeed, int reverseSolenoid,
               int coastMs, float slowDown) override;
    // The first two light-set values of both actors.
    virtual void SetLightSets(int32_t primary, int32_t blend);
    static int OnBallContact(void* wheel, void* contact);

    float mPushFactor = 0.0f;
    float mSpinSpeed = 0.0f;
    int32_t mReverseSolenoid = 0;
    float mSpeed = 0.0f;
    int32_t mCoastTimer = 0;
    int32_t mCoastTime = 0;
    float mSlowDown = 0.0f;
    float mSpeedChange = 0.0f;
    CVector3 mAttachOffset = {};
};

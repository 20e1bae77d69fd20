#pragma once

#include "objects/PBContact.h"
#include "table/PBObjectClasses.h"

#include <cstdint>

// A wire switch that dips when the ball rolls over it; in the plunger lane it tells the linked
// plunger and launch button (mPlunger, mLaunchButton of the base) that a ball waits.
class CPBWire : public CPBWireBase {
public:
    CPBWire();

    const char* GetClassName() const override { return "CPBWire"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_WIRE; }
    int Reset(int kind) override { return 1; }
    int Update() override;
    // dipZ "Vars" 0, dipX "Vars" 1, pulse time "Vars" 2 (100 ms when not positive).
    int Create(void* m0, PBPlacement placement, float dipZ, float dipX, int pulseMs) override;
    static int OnBallContact(void* wire, void* contact);

    int32_t mWireDisabled = 0;
    int32_t mSoundCooldown = 0; // frames
    CVector3 mRestPosition = {};
    CVector3 mPressedPosition = {};
    int32_t mPressTimer = 0;
    int32_t mPulseTime = 100;
};

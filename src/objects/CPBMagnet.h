#pragma once

#include "objects/PBContact.h"
#include "table/PBObjectClasses.h"

#include <cstdint>

class CPBBall;

// While its solenoid is on, pulls the ball that touches its volume towards its centre (the pull
// grows as 1 / distance). Optionally it stays on for a release delay after the solenoid goes
// off, stops the ball on release and refuses to switch on again for a hold-off.
class CPBMagnet : public CPBMagnetBase {
public:
    CPBMagnet();

    const char* GetClassName() const override { return "CPBMagnet"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_MAGNET; }
    int Reset(int kind) override;
    int Update() override;
    int OnSolenoid(int state, int solenoid) override;
    // damped "Vars" 0, minimumSpeed 1, maximumSpeed 2, damping 3, strength 4, releaseDelay 6,
    // holdOff 7 (ms). The factory sets mMagnetFlag (stop ball on release) from "Vars" 5.
    int Create(void* m0, PBPlacement placement, float damped, float minimumSpeed, float maximumSpeed,
               float damping, float strength, int releaseDelayMs, int holdOffMs) override;

    int OnBallContact(const ContactRecord* contact);
    static int ContactCallback(void* magnet, void* contact);

    int32_t mState = 0;
    CPBBall* mBall = nullptr;
    int32_t mDamped = 0;
    float mMinimumSpeed = 0.0f;
    float mMaximumSpeed = 0.0f;
    float mDamping = 0.0f;
    float mStrength = 0.0f;
    int32_t mSoundGuard = 0;
    int32_t mReleaseDelay = 0;
    int32_t mReleaseTimer = 0;
    int32_t mHoldOff = 0;
    int32_t mHoldOffTimer = 0;
    int32_t mPulling = 0;

private:
    void Release();
};

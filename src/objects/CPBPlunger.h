#pragma once

#include "objects/PBContact.h"
#include "table/PBObjectClasses.h"

#include <cstdint>

class CPBBall;
class GUIButtonBase;

constexpr int32_t kPBLaunchCooldownMs = 100;

// The spring plunger: pulled by the player's plunger input (or fully by the launch key or the
// touch "LaunchButton"), it launches the ball resting on it when it springs back; a solenoid
// launches the ball at a fixed velocity.
class CPBPlunger : public CPBPlungerBase {
public:
    CPBPlunger();

    const char* GetClassName() const override { return "CPBPlunger"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_PLUNGER; }
    int Reset(int kind) override { return 1; }
    int Update() override;
    int OnSolenoid(int state, int solenoid) override;
    // minimum: "Vars" 3-5; maximum: "Vars" 11-13 (3-5 when all three are 0); autoLaunch: "Vars"
    // 8-10 (3-5 when it has no length); maxPull "Vars" 6; zTravel "Vars" 7. unused: "Vars" 0-2.
    int Create(void* m0, PBPlacement placement, CVector3 unused, CVector3 minimum, CVector3 maximum,
               CVector3 autoLaunch, float maxPull, float zTravel) override;

    // The ball on the rod (contact reaction, plunger-lane wire): recorded unless the launch
    // cooldown runs; sets the contact flag. Answers 1.
    int CaptureBall(const ContactRecord* contact);
    static int ContactCallback(void* plunger, void* contact);

    CPBBall* mHeldBall = nullptr;
    float mPullInput = 0.0f;
    CVector3 mMaxLaunchVelocity = {};
    CVector3 mMinLaunchVelocity = {};
    CVector3 mAutoLaunchVelocity = {};
    float mRestY = 0.0f;
    float mRestZ = 0.0f;
    float mZTravel = 0.0f;
    float mMaxPull = 0.0f;
    float mTargetPull = 0.0f;
    int32_t mLaunchCooldown = 0;
    int32_t mPullDelay = 3;
    float mSpringVelocity = 0.0f;
    float mSpringPosition = 0.0f;
    float mSpringDamping = 0.0f;
    int32_t mReleaseTimer = 0;
    float mPull = 0.0f;
    float mLastLaunchFraction = 0.0f;
    float mDebugPercent = 0.0f; // "Plunger Percent: %.3f" of the last release

private:
    void Launch();
    void Release();
    void PlaceRod();
};

// The launch button of machines with an automatic ball launch: the player's inputs pulse its
// switch, the machine fires the launch solenoid, and OnSolenoid launches the waiting ball.
class CPBPlungerButton : public CPBPlungerButtonBase {
public:
    CPBPlungerButton();

    const char* GetClassName() const override { return "CPBPlungerButton"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_PLUNGERBUTTON; }
    int Reset(int kind) override { return 1; }
    int Update() override;
    int OnSolenoid(int state, int solenoid) override;
    // minimum "Vars" 3-5, maximum "Vars" 8-10, digital plunger value "Vars" 6, ignore-plunger
    // "Vars" 14; unused "Vars" 0-2.
    int Create(void* m0, PBPlacement placement, CVector3 unused, CVector3 minimum, CVector3 maximum,
               float digitalValue, int ignorePlunger) override;

    // The contact reaction (also the plunger-lane wire's): the waiting ball unless the launch
    // cooldown runs. Answers 1.
    static int OnBallContact(void* button, void* contact);
    bool HasSwitch() const { return mSwitch != kPBNoSwitch; }

    CPBBall* mWaitingBall = nullptr;
    CVector3 mMaxLaunchVelocity = {};
    CVector3 mMinLaunchVelocity = {};
    float mDigitalPlungerValue = 0.0f;
    float mPlungerHeld = 0.0f;
    float mPlungerInput = 0.0f;
    float mLaunchScale = 1.0f;
    int32_t mIgnorePlunger = 0;
    int32_t mControlPressed = 0;
    int32_t mLaunchCooldown = 0;
};

// Two invisible sphere triggers in the plunger lane: the exit trigger tells the table that the
// ball has left the lane, the start trigger asks for the lane camera when a ball comes back.
class CPBPlungerExit : public CPBPlungerExitBase {
public:
    const char* GetClassName() const override { return "CPBPlungerExit"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_PLUNGER_EXIT; }
    int Reset(int kind) override { return 1; }
    int Create(void* m0, PBPlacement placement, int directionCheck) override;
    // The spheres: exit centre "Vars" 0-2 radius 3, start centre 4-6 radius 7; the start camera
    // offset "Vars" 8. params holds the 24 "Vars".
    int CreateTriggerVolume(const float* params) override;
    int HookActorCallbacks() override;

    int OnExitContact(const ContactRecord* contact);
    int OnStartContact(const ContactRecord* contact);

    CActor* mStartActor = nullptr;
    int32_t mStartCameraOffset = 0;
    int32_t mDirectionCheck = 0;
};

// Makes a ball launched from the lane "InPlay" (its sphere enabled) when it is not.
void PBBall_MakeInPlay(CPBBall* ball);
// Closes an emulated matrix switch now and opens it after ms (nothing on tables without
// emulation or for numbers of 1000 and more; switch 0 warns while warnings are on).
void PBTable_PulseSwitch(int switchNumber, int ms);
// The touch "LaunchButton" of the screen on show, looked up at each step: the heads-up display
// it stands on is made anew for each game and each return to the table menu, while the table and
// its plungers stay.
GUIButtonBase* PBFindLaunchControl();

#pragma once

#include "table/PBObjectClasses.h"

#include <cstdint>

// Stopper and ramp-lift states.
enum : int32_t {
    kPBStopperDown = 0,
    kPBStopperUp = 1,
    kPBStopperLowering = 2,
    kPBStopperRaising = 3,
};
enum : int8_t {
    kPBLiftDown = 0,
    kPBLiftRising = 1,
    kPBLiftLowering = 2,
    kPBLiftUp = 3,
};

// A post that rises out of the playfield and is solid only while raised. Four modes: normal
// (rises while its solenoid is on, sinks hold frames after it goes off), inverted ("Vars" 0 and
// 1 both negative: rests raised, sinks while on), two solenoids ("Vars" 3: the down solenoid),
// and toggle ("UseXAxis": each firing alternates raising and lowering along y, with a position
// switch).
class CPBStopper : public CPBStopperBase {
public:
    CPBStopper();

    const char* GetClassName() const override { return "CPBStopper"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_STOPPER; }
    int Reset(int kind) override;
    int Update() override;
    int OnSolenoid(int state, int solenoid) override;
    // travel "Vars" 0, speed 1, holdFrames 2, downSolenoid 3, offset 4 (added to z, or y with
    // useXAxis), toggleSwitch 5.
    int Create(void* m0, PBPlacement placement, float travel, float speed, float holdFrames, int downSolenoid,
               float offset, int useXAxis, int toggleSwitch) override;

    int32_t mState = kPBStopperDown;
    int32_t mDownSolenoid = 0;
    int32_t mInverted = 0;
    float mOffset = 0.0f;
    float mTravel = 0.0f;
    float mSpeed = 0.0f;
    CVector3 mRestPosition = {};
    int8_t mHoldFrames = 1;
    int8_t mHoldCounter = 0;
    int32_t mUseXAxis = 0;
    int32_t mToggle = 0;
    int32_t mToggleSwitch = 0;

private:
    void Raise();
    void Lower();
    // The actor at the rest position displaced by the offset, the volume refreshed.
    void Place();
};

// A ramp section that rises while its solenoid is on and sinks when it goes off. Its volume
// jumps to the end position when a movement ends; resets do not move it.
class CPBRampLift : public CPBRampLiftBase {
public:
    const char* GetClassName() const override { return "CPBRampLift"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_RAMP_LIFT; }
    int Reset(int kind) override { return 1; }
    int Update() override;
    int OnSolenoid(int state, int solenoid) override;
    // rise "Vars" 0 (height above the creation position), speed 1 (height per frame step).
    int Create(void* m0, PBPlacement placement, float rise, float speed) override;

    int8_t mState = kPBLiftDown;
    float mLowHeight = 0.0f;
    float mHighHeight = 0.0f;
    float mSpeed = 0.0f;
};

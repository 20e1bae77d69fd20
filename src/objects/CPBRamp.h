#pragma once

#include "objects/PBContact.h"
#include "table/PBObjectClasses.h"

#include <cstdint>

// Ramp states.
enum : uint8_t {
    kPBRampDown = 0,
    kPBRampRaising = 1,
    kPBRampLowering = 2,
    kPBRampUp = 3,
};

// A movable ramp that a solenoid raises and lowers by turning it about its x axis, reporting its
// end positions on two switches.
class CPBRamp : public CPBRampBase {
public:
    CPBRamp();

    const char* GetClassName() const override { return "CPBRamp"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_RAMP; }
    int Reset(int kind) override;
    int Update() override;
    int OnSolenoid(int state, int solenoid) override;
    // travel "Vars" 0, speed "Vars" 1, up switch "Vars" 2, down switch "Vars" 3, physics mode
    // "Vars" 4; dropDelay 100 with a single solenoid, else 0.
    int Create(void* m0, PBPlacement placement, int solenoid, float travel, float speed, int upSwitch,
               int downSwitch, int physicsMode, int dropDelay) override;
    // Table modules that move a ramp themselves. Answers 1.
    int SetRaise(float fraction);

    float CurrentAngle() const;
    void TurnTo(float angle, bool refresh);
    void SetEndSwitches(bool up);

    uint8_t mRampState = kPBRampDown;
    float mDownAngle = 0.0f;
    float mUpAngle = 0.0f;
    float mSpeed = 0.0f;
    int32_t mUpSwitch = 0;
    int32_t mDownSwitch = 0;
    int32_t mRaiseSolenoid = 0;
    int32_t mPhysicsMode = 0;
    int32_t mDropTimer = 0;
    int32_t mDropDelay = 0;
};

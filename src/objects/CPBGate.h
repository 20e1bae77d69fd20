#pragma once

#include "objects/PBContact.h"
#include "table/PBObjectClasses.h"

#include <cstdint>

class CBoundingMesh;

// The flap motion of gates and spinners: a contact sets an angular velocity (degrees per frame)
// from the ball's speed; each frame the flap turns by it, is pulled back to its rest angle by
// the spring, slowed by the damping and snaps to rest when slow and within 5 degrees of it.
struct PBFlap {
    float angularVelocity = 0.0f;
    float restAngle = 0.0f;
    float swingLimit = 0.0f;
    float switchAngle = 0.0f;
    float spring = 0.0f;
    float damping = 0.0f;
};

// The angular velocity a passing ball gives a flap: |v| x the frame step, negative unless the
// ball moves toward +y.
float PBFlap_KickFromBall(const CVector3& velocity);

// A wire gate that the ball passes both ways; its switch closes when the flap's angle passes its
// switch angle and opens when the flap comes to rest.
class CPBGate : public CPBGateBase {
public:
    CPBGate();

    const char* GetClassName() const override { return "CPBGate"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_GATE; }
    int Reset(int kind) override { return 1; }
    int Update() override;
    // swingLimit "Vars" 0, spring 1, damping 2, switchAngle 3.
    int Create(void* m0, PBPlacement placement, float swingLimit, float spring, float damping,
               float switchAngle) override;

    int OnBallContact(const ContactRecord* contact);
    static int ContactCallback(void* gate, void* contact);

    PBFlap mFlap;
};

// A gate that lets the ball through from its front and blocks it from its back (an invisible
// second actor carries the back mesh); its solenoid holds it open both ways.
class CPBGateOneway : public CPBGateOnewayBase {
public:
    CPBGateOneway();

    const char* GetClassName() const override { return "CPBGateOneway"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_GATE_ONEWAY; }
    int Reset(int kind) override { return 1; }
    int Update() override;
    int OnSolenoid(int state, int solenoid) override;
    // swingLimit "Vars" 0, spring 1, damping 2, switchAngle 3, oneWay 4 (0: both ways),
    // noSwingWhenBlocked 5 (1.0), relockFrames 6 (0: 1), backTest 8 (0 against the back normal,
    // 1 only balls with velocity y <= 0, other no test).
    int Create(void* m0, PBPlacement placement, float swingLimit, float spring, float damping,
               float switchAngle, float oneWay, float noSwingWhenBlocked, float relockFrames,
               uint8_t backTest) override;
    // The front and back meshes (only one: it is the back mesh), built in the order given (0: the
    // back first), with the contact reactions; then the first faces' normals.
    int SetCollisionModels(RSID front, RSID back, int order) override;

    int OnFrontContact(const ContactRecord* contact);
    int OnBackContact(const ContactRecord* contact);

    CActor* mBackActor = nullptr;
    CBoundingMesh* mBackVolume = nullptr;
    PBFlap mFlap;
    int32_t mOneWay = 1;
    int32_t mNoSwingWhenBlocked = 0;
    uint8_t mRelockDelay = 1;
    uint8_t mRelockCountdown = 0;
    int8_t mBackHitCountdown = 0;
    CVector3 mFrontNormal = {};
    CVector3 mBackNormal = {};
    int32_t mFrontHitCountdown = 0;
    uint8_t mBackTest = 0;
};

// A flap that can spin full turns; its switch is held closed for hold frames each time the flap
// passes its switch angle. The base's switch state field keeps that countdown.
class CPBSpinner : public CPBSpinnerBase {
public:
    CPBSpinner();

    const char* GetClassName() const override { return "CPBSpinner"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_SPINNER; }
    int Reset(int kind) override { return 1; }
    int Update() override;
    // spring "Vars" 0, damping 1, switchOffset 2 (from the rest angle), holdFrames 3 (at least 1).
    int Create(void* m0, PBPlacement placement, float spring, float damping, float switchOffset,
               int holdFrames) override;

    int OnBallContact(const ContactRecord* contact);
    static int ContactCallback(void* spinner, void* contact);

    float mAngularVelocity = 0.0f;
    float mRestAngle = 0.0f;
    float mSwitchAngle = 0.0f;
    float mSpring = 0.0f;
    float mDamping = 0.0f;
    int32_t mHoldFrames = 1;
};

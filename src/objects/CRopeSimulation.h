#pragma once

#include "engine/Vector.h"

#include <cstdint>

// A hanging rope: seven point masses joined by six damped springs, pulled by gravity, slowed by
// air drag and kept between two horizontal planes (y is up). Mass 0 is the driven end: the user
// sets its anchor position and velocity between steps.

struct RopeMass {
    float mass;
    CVector3 position;
    CVector3 velocity;
    CVector3 force;
};

struct RopeSpring {
    RopeMass* first;
    RopeMass* second;
    float stiffness;
    float restLength;
    float damping;
};

constexpr int kRopeMasses = 7;
constexpr int kRopeSprings = kRopeMasses - 1;

class CSimulation {
public:
    explicit CSimulation(float mass);
    virtual ~CSimulation();
    CSimulation(const CSimulation&) = delete;
    CSimulation& operator=(const CSimulation&) = delete;

    virtual void Release();
    virtual void ClearForces();
    virtual void AccumulateForces() {}
    // Semi-implicit Euler: velocity += force / mass x dt, then position += velocity x dt.
    virtual void Integrate(float dt);
    virtual void Step(float dt);

    int32_t mMassCount = kRopeMasses;
    RopeMass* mMassList[kRopeMasses] = {};
};

class CRopeSimulation : public CSimulation {
public:
    CRopeSimulation(float mass, float stiffness, float restLength, float damping, CVector3 gravity,
                    float airDrag, float planeStiffness, float planeFriction, float planeAbsorption,
                    float lowerPlane, float upperPlane);
    ~CRopeSimulation() override;

    void Release() override;
    void AccumulateForces() override;
    // Integrates every mass, then holds mass 0 at the anchor.
    void Integrate(float dt) override;

    RopeSpring* mSpringList[kRopeSprings] = {};
    CVector3 mGravity = {};
    CVector3 mAnchorPosition = {};
    CVector3 mAnchorVelocity = {};
    float mPlaneStiffness = 0.0f;
    float mPlaneFriction = 0.0f;
    float mPlaneAbsorption = 0.0f;
    float mLowerPlane = 0.0f;
    float mUpperPlane = 0.0f;
    float mAirDrag = 0.0f;

private:
    void PlaneForces(RopeMass& m, float plane) const;
};

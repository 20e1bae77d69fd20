/*
 * Steps a chain of masses and springs over time. Step clears the forces, gathers them and
 * integrates, in that order, since forces are summed with += and would otherwise pile up from step
 * to step. CRopeSimulation supplies the gathering and afterwards overrides the first mass with the
 * anchor. The springs only point at the masses, which the base class owns and deletes.
 */
#include "objects/CRopeSimulation.h"

CSimulation::CSimulation(float mass) {
    for (RopeMass*& m : mMassList) m = new RopeMass{mass, {}, {}, {}};
}

CSimulation::~CSimulation() {
    CSimulation::Release();
}

void CSimulation::Release() {
    for (RopeMass*& m : mMassList) {
        delete m;
        m = nullptr;
    }
}

void CSimulation::ClearForces() {
    for (RopeMass* m : mMassList)
        if (m) m->force = {};
}

void CSimulation::Integrate(float dt) {
    for (RopeMass* m : mMassList) {
        if (!m) continue;
        // The mass is a divisor here, so it must not be 0.
        const CVector3 a = {m->force.x / m->mass, m->force.y / m->mass, m->force.z / m->mass};
        m->velocity += a * dt;
        m->position += m->velocity * dt;
    }
}

void CSimulation::Step(float dt) {
    ClearForces();
    AccumulateForces();
    Integrate(dt);
}

CRopeSimulation::CRopeSimulation(float mass, float stiffness, float restLength, float damping,
                                 CVector3 gravity, float airDrag, float planeStiffness, float planeFriction,
                                 float planeAbsorption, float lowerPlane, float upperPlane)
    : CSimulation(mass), mGravity(gravity), mPlaneStiffness(planeStiffness), mPlaneFriction(planeFriction),
      mPlaneAbsorption(planeAbsorption), mLowerPlane(lowerPlane), mUpperPlane(upperPlane), mAirDrag(airDrag) {
    // Neighbours start one rest length apart, so the springs begin without tension: with
    // restLength 2, mass 3 starts at y -6.
    for (int i = 0; i < kRopeMasses; ++i)
        if (mMassList[i]) mMassList[i]->position = {0.0f, -float(i) * restLength, 0.0f};
    for (int i = 0; i < kRopeSprings; ++i)
        mSpringList[i] = new RopeSpring{mMassList[i], mMassList[i + 1], stiffness, restLength, damping};
}

CRopeSimulation::~CRopeSimulation() {
    CRopeSimulation::Release();
}

void CRopeSimulation::Release() {
    CSimulation::Release();
    for (RopeSpring*& s : mSpringList) {
        delete s;
        s = nullptr;
    }
}

void CRopeSimulation::PlaneForces(RopeMass& m, float plane) const {
    m.force.x += -m.velocity.x * mPlaneFriction;
    m.force.z += -m.velocity.z * mPlaneFriction;
    if (m.velocity.y < 0.0f) m.force.y += -m.velocity.y * mPlaneAbsorption;
    // This term pulls towards the plane from either side, so it serves both the lower and the
    // upper limit.
    m.force.y += mPlaneStiffness * (plane - m.position.y);
}

void CRopeSimulation::AccumulateForces() {
    for (RopeSpring* s : mSpringList) {
        if (!s || !s->first || !s->second) continue;
        const CVector3 d = s->first->position - s->second->position;
        const float r = d.Length();
        CVector3 f = {};
        // Stretched to 3 with rest length 2 and stiffness 10, first is pulled towards second with
        // force 10. At length 0 there is no direction, so only damping acts.
        if (r != 0.0f) f = -CVector3{d.x / r, d.y / r, d.z / r} * (r - s->restLength) * s->stiffness;
        f += -(s->first->velocity - s->second->velocity) * s->damping;
        s->first->force += f;
        s->second->force -= f;
    }
    for (RopeMass* m : mMassList) {
        if (!m) continue;
        m->force += mGravity * m->mass;
        m->force += -m->velocity * mAirDrag;
        if (m->position.y < mLowerPlane) PlaneForces(*m, mLowerPlane);
        if (m->position.y > mUpperPlane) PlaneForces(*m, mUpperPlane);
    }
}

void CRopeSimulation::Integrate(float dt) {
    CSimulation::Integrate(dt);
    // Done after the integration, so forces cannot move mass 0. Its velocity still feeds the first
    // spring's damping in the next step.
    if (mMassList[0]) {
        mMassList[0]->position = mAnchorPosition;
        mMassList[0]->velocity = mAnchorVelocity;
    }
}

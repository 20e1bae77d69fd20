/*
 * Advances simple moving parts by one update per call, with the state kept in the struct the
 * caller owns. A driven position or angle is stepped first, and the switch report or the lift is
 * then worked out from the new value. ToyShake::Step writes the global gTableShake and
 * ToySwing::Step reads it, so a shaker motor also sets sprung parts swinging. The free functions
 * at the end hold no state: they do vector and quaternion arithmetic and drive a toy's lamp.
 */
#include "tables/common/ToyMotion.h"

#include "emu/core/EmuSwitches.h"
#include "engine/Random.h"
#include "objects/CPBGameCamera.h"
#include "objects/CPBLamp.h"
#include "platform/FrameTiming.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

int ToyTravel::Step(bool driven) {
    const float target = driven ? end : start;
    // Resting at the target answers 0, so an arrival is reported in one update and not repeated.
    if (position == target) return 0;
    // A speed of zero or less gives a step of 0: the part stays where it is instead of running
    // away from its target.
    const float step = speed > 0.0f ? speed : 0.0f;
    if (target > position)
        position = position + step >= target ? target : position + step;
    else
        position = position - step <= target ? target : position - step;
    if (position != target) return 0;
    return driven ? 1 : -1;
}

bool ToyMark::Closed(float position) const {
    const bool inside = position >= from && position <= to;
    return inverted ? !inside : inside;
}

int ToyMark::Report(float position) {
    const int state = Closed(position) ? 1 : 0;
    if (state == reported) return 0;
    reported = state;
    // With -1000 no switch is set, but the new state is still stored and the answer is still 1.
    if (switchNumber != -1000) Emu_SetSwitch(switchNumber, state);
    return 1;
}

void ToyCam::Turn(float step, bool forward, bool wrapToZero) {
    angle = forward ? angle + step : angle - step;
    // From 350 a step of 15 makes 365, which becomes 5, or 0 with wrapToZero. One turn at most is
    // corrected, so a step must stay below 360.
    if (angle >= 360.0f) angle = wrapToZero ? 0.0f : angle - 360.0f;
    if (angle < 0.0f) angle += 360.0f;
}

float ToyCam::Lift(float travel) const {
    constexpr float kRadians = 0.017453292f;
    return (1.0f - std::cos(angle * kRadians)) * 0.5f * travel;
}

int ToyStepper::PhaseOf(int a, int b) {
    if (a) return b ? 2 : 1;
    return b ? 3 : 0;
}

int ToyStepper::Follow(int a, int b, int steps) {
    const int next = PhaseOf(a, b);
    int moved = 0;
    // The wrap pair 0 and 3 is tested apart because a plain comparison would read it backwards.
    // From phase 0 with lines at 2, the first call moves to 1 and the second to 2.
    if ((phase == 3 && next == 0) || (phase < next && !(phase == 0 && next == 3))) moved = 1;
    else if ((phase == 0 && next == 3) || next < phase) moved = -1;
    if (!moved || steps <= 0) return 0;
    phase = (phase + moved) & 3;
    // The remainder of a negative number is negative in C++, hence the added steps: position 0
    // stepped back with 48 steps gives -1, then 47.
    position = ((position + moved) % steps + steps) % steps;
    return moved;
}

CQuaternion ToySwing::Step() {
    velocity.x += gTableShake[1] * 0.00004f;
    velocity.y += gTableShake[0] * 0.00004f;
    Spring();
    return Orientation();
}

void ToySwing::Spring() {
    velocity = velocity - offset * spring;
    velocity = velocity * damping;
    offset = offset + velocity;
}

CQuaternion ToySwing::Orientation() const {
    CQuaternion q = rest;
    q.x += offset.x;
    q.y += offset.y;
    return q;
}

void ToySwing::ScaleVelocity(float length) {
    const float lengthSq = velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z;
    if (lengthSq != 0.0f) velocity = velocity * (1.0f / std::sqrt(lengthSq));
    velocity = velocity * length;
}

CQuaternion ToyQuat_Product(const CQuaternion& p, const CQuaternion& q) {
    return {p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y, p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,
            p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w, p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z};
}

CVector3 ToyQuat_Rotate(const CQuaternion& q, const CVector3& v) {
    // The vector travels as a quaternion with w 0 between q and its conjugate. The length is kept
    // only when q has length 1.
    const CQuaternion turned =
        ToyQuat_Product(ToyQuat_Product(q, {v.x, v.y, v.z, 0.0f}), {-q.x, -q.y, -q.z, q.w});
    return {turned.x, turned.y, turned.z};
}

CVector3 ToyTurnZ(const CVector3& v, double degrees) {
    const double a = degrees * 0.017453292;
    const float c = float(std::cos(a)), n = float(std::sin(a));
    return {v.x * c - v.y * n, v.x * n + v.y * c, v.z};
}

CVector3 ToySpinPush(const CVector3& n, const CVector3& d, float spin) {
    return {spin * (n.y * d.z - n.z * d.y), spin * (n.z * d.x - n.x * d.z), 0.0f};
}

CPBLampBase* ToyLamp_Make(int number, void* materials, int material, RSID on, RSID off) {
    auto* lamp = new CPBLamp();
    lamp->Init(number, materials, material, on, off, kPBLampScripted);
    return lamp;
}

void ToyLamp_Show(CPBLampBase* lamp, int on) {
    if (!lamp) return;
    lamp->state = uint8_t(on ? kPBLampOn : kPBLampOff);
    lamp->value = on;
    lamp->ApplyState();
    lamp->Update();
}

void ToyShake::Step(bool shaking, float gain) {
    if (!shaking) {
        // A timer of 0 makes the first update of the next shake kick at once.
        kickTimer = 0;
        for (float& shake : gTableShake) shake = std::fabs(shake) <= 0.1f ? 0.0f : shake * 0.9f;
        return;
    }
    float kick[2] = {0.0f, 0.0f};
    kickTimer -= gFrameTimeMs;
    if (kickTimer < 1) {
        kickTimer = 50 + std::abs(RandomNext()) % 151;
        for (float& k : kick) k = float(RandomNext()) * 0.28f / 32767.0f - 0.14f;
    }
    // The kick is nonzero only in an update where the timer ran out; in the others the spring and
    // the 0.8 damping work alone.
    for (int axis = 0; axis < 2; ++axis) {
        velocity[axis] = (kick[axis] * gain - 0.03f * offset[axis]) * gain * 0.8f + 0.8f * velocity[axis];
        offset[axis] = std::clamp(offset[axis] + velocity[axis], -100.0f, 100.0f);
        gTableShake[axis] = -(offset[axis] * gFrameScale);
    }
}

#pragma once

// The mechanisms that toys of several tables repeat, written once. A toy keeps them in its typed
// state block (PBUnique_MakeState<T>) and steps them in its update:
//   ToyTravel   a coil-driven part: toward its end while its solenoid is on, back while it is off;
//   ToyMark     a position switch: closed while the position lies in a range, reported to the
//               machine when it changes (home, middle and end marks of a motor-driven part);
//   ToyCam      a motor's cam: the angle a running motor turns and the half-cosine lift it gives
//               a part (out and back once a turn);
//   ToySwing    a part that hangs on a spring: the table's shake and coil kicks set it swinging,
//               the spring pulls it back and the damping calms it.
// A toy that keeps balls or positions takes its resets by ReelToys_ResetKind (ReelToys.h).

#include "engine/Vector.h"

#include <cstdint>

struct ToyTravel {
    float position; // from start to end
    float start;
    float end;
    float speed; // per update, > 0

    // One update: toward the end while driven, else back toward the start, never beyond them.
    // Answers 1 in the update in which the end is reached, -1 when the start is, else 0.
    int Step(bool driven);
    bool AtEnd() const { return position == end; }
    bool AtStart() const { return position == start; }
};

struct ToyMark {
    float from; // the range in which the switch reads closed (inclusive)
    float to;
    int32_t switchNumber; // a matrix switch; -1000 for none
    int32_t inverted;     // closed outside the range instead
    int32_t reported;     // the state last told the machine; -1 none yet

    bool Closed(float position) const;
    // Tells the machine (Emu_SetSwitch) the switch's state when it differs from the last one told
    // (always the first time). 1 when it told.
    int Report(float position);
    // The next Report tells the state again (a reset).
    void Forget() { reported = -1; }
};

struct ToyCam {
    float angle; // degrees, in [0, 360)

    // One step of the motor: forward adds `step`, back takes it off. A turn that reaches 360
    // starts again at 0 with wrapToZero (the rest of the step is lost), else 360 is taken off; a
    // turn below 0 gains 360.
    void Turn(float step, bool forward = true, bool wrapToZero = false);
    // The lift at the angle: (1 - cos angle) / 2 of the travel (0 at 0, all of it at 180).
    float Lift(float travel) const;
};

struct ToySwing {
    CQuaternion rest;  // the orientation at rest
    CVector3 offset;   // x and y are added to the rest orientation's x and y
    CVector3 velocity; // change of the offset per update
    float damping;     // factor on the velocity every update
    float spring;      // pull of the offset back to rest

    // One update: the table's shake (gTableShake) pushes (its y on x, its x on y, 0.00004 each),
    // then velocity -= spring x offset, velocity *= damping, offset += velocity. Answers the
    // orientation.
    CQuaternion Step();
    CQuaternion Orientation() const;
    // The velocity scaled to the length; a zero velocity stays zero.
    void ScaleVelocity(float length);
};

// A vector turned by `degrees` about the vertical (z) axis: the offset of a part that swings with
// its pivot.
CVector3 ToyTurnZ(const CVector3& v, double degrees);

// Quaternions of toys that turn parts: the Hamilton product p q (q turned first) and a vector
// turned by q (q v q*).
CQuaternion ToyQuat_Product(const CQuaternion& p, const CQuaternion& q);
CVector3 ToyQuat_Rotate(const CQuaternion& q, const CVector3& v);

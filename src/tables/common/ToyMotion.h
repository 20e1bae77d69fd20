#pragma once

// The mechanisms that toys of several tables repeat, written once. A toy keeps them in its typed
// state block (PBUnique_MakeState<T>) and steps them in its update:
//   ToyTravel   a coil-driven part: toward its end while its solenoid is on, back while it is off;
//   ToyMark     a position switch: closed while the position lies in a range, reported to the
//               machine when it changes (home, middle and end marks of a motor-driven part);
//   ToyCam      a motor's cam: the angle a running motor turns and the half-cosine lift it gives
//               a part (out and back once a turn);
//   ToySwing    a part that hangs on a spring: the table's shake and coil kicks set it swinging,
//               the spring pulls it back and the damping calms it;
//   ToyStepper  a stepper motor that the ROM turns through the four phases of its two drive
//               lines: a step forward or back per change of phase, the position kept in a turn;
//   ToyShake    a shaker motor's shake of the play camera: a damped spring kicked at random.
// A toy that keeps balls or positions takes its resets by ReelToys_ResetKind (ReelToys.h).

#include "engine/ResourceArchive.h"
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
    // The spring's part of an update alone (a toy that takes the shake its own way first):
    // velocity -= spring x offset, velocity *= damping, offset += velocity.
    void Spring();
    CQuaternion Orientation() const;
    // The velocity scaled to the length; a zero velocity stays zero.
    void ScaleVelocity(float length);
};

struct ToyStepper {
    int32_t position; // steps, 0 .. steps - 1
    int32_t phase;    // the last phase followed, 0 .. 3

    // The phase of the lines (A, B): (0, 0) 0, (1, 0) 1, (1, 1) 2, (0, 1) 3.
    static int PhaseOf(int a, int b);
    // Follows the lines by at most one step: toward a later phase forward (3 to 0 counts as
    // later), toward an earlier one back (0 to 3 as earlier); the phase moves one on, so a line
    // pattern two phases away is reached in two writes. The position wraps within `steps`
    // (nothing moves for steps 0 or less); the same phase moves nothing. Answers +1, -1 or 0.
    int Follow(int a, int b, int steps);
};

// A toy's own lamp on a material of a model (a table object's mModel), scripted by the toy; and
// the lamp shown on or off (nothing for a null lamp).
class CPBLampBase;
CPBLampBase* ToyLamp_Make(int number, void* materials, int material, RSID on, RSID off);
void ToyLamp_Show(CPBLampBase* lamp, int on);

struct ToyShake {
    float velocity[2]; // x, y
    float offset[2];   // kept within -100 .. 100
    int32_t kickTimer; // ms to the next kick

    // One update. While shaking: the kick timer runs down by the frame time and, once out, starts
    // again at 50 to 200 ms with a random kick of -0.14 .. 0.14 on each axis; each axis then
    // springs (velocity = (gain x kick - 0.03 x offset) x gain x 0.8 + 0.8 x velocity, offset +=
    // velocity) and the camera's shake (gTableShake) is -(offset x frame factor). Not shaking: the
    // kick timer is 0 and the camera's shake dies away (x 0.9 an update, 0 once within 0.1); the
    // spring keeps its values.
    void Step(bool shaking, float gain);
    void Reset() { *this = ToyShake{}; }
};

// A vector turned by `degrees` about the vertical (z) axis: the offset of a part that swings with
// its pivot.
CVector3 ToyTurnZ(const CVector3& v, double degrees);

// The push a spinning part gives a ball that touches it: the contact normal crossed with the
// ball's offset from the part's centre, times the spin (z left 0).
CVector3 ToySpinPush(const CVector3& normal, const CVector3& offset, float spin);

// Quaternions of toys that turn parts: the Hamilton product p q (q turned first) and a vector
// turned by q (q v q*).
CQuaternion ToyQuat_Product(const CQuaternion& p, const CQuaternion& q);
CVector3 ToyQuat_Rotate(const CQuaternion& q, const CVector3& v);

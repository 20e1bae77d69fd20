#pragma once

// The toys of table 27 (Rothwyn) and the hook that drives them: the jump rope that the machine's
// motor turns, with its weightless patch, its trap and its magnet; and the boxer figure: body,
// head and punching bag that tilt back when hit, two arms and two fists on their coils, two jab
// scoops, and the base that turns the whole figure. RTWGeneralPortHook takes every byte of the
// register of solenoids 25 to 28: it clocks the chain of four 4094 registers that lights lamps 64
// to 95 and counts the rope's and the base's motor pulses, which the toys take once an update.

#include "engine/Vector.h"

#include <cstdint>

class CActor;
class CPBBall;
class CPBTableObject;
class CPBUnique;

extern int32_t RTWJumpRopePulses;
extern uint32_t RTWFighterTurnReverse;
extern int32_t RTWFighterTurnPulses;

// Bit 4 clocks the four registers (with the STROBE and DATA of the previous write), bit 5 is
// their STROBE, bits 6 and 7 the DATA of registers 0 and 1; bit 0 counts a rope pulse, bit 1 is
// the base's direction and bit 2 counts a base pulse.
void RTWGeneralPortHook(int value);

struct RTWJumpRopeState {
    float angle; // degrees, in [0, 360)
    CVector3 rest;
    float step;
    int32_t lastPulses;
    int32_t tier; // 0 stopped, 1 slow, 2 medium, 3 fast
    float speed;
    float contactScale;
};

struct RTWJumpRopeMagnetState {
    CPBBall* ball; // touched it since the last update
    uint32_t on;
    CVector3 at;
    CVector3 pull;
};

struct RTWJumpRopeTrapState {
    CPBBall* ball;
    CVector3 eject;
    int32_t clampHold; // ms
};

struct RTWFistState {
    int32_t phase; // 0 rest, 3 out, 2 held out, 1 back
    CVector3 rest;
    float push, offset, reach, step;
};

struct RTWJabScoopState {
    CVector3 rest;
    float offset, speed;
    int32_t phase; // 0 down, 3 rising, 2 up, 1 falling
    float fall;
    int32_t solenoid;
    int32_t dropMs;
    float kick, dropAngle, bounce;
    int32_t switchNumber;
};

// The body, the head and the punching bag.
struct RTWFighterState {
    float sign; // the tilt leans the body back (+1), the head and the bag (-1)
    CVector3 rest;
    float tilt, yaw;
    uint32_t replace;
    float recover, hitScale, tiltScale, threshold;
};

struct RTWFighterArmState {
    CVector3 rest;
    float angle, yaw;
    uint32_t replace;
    float fallSpeed, fall, raise;
    uint32_t raising;
    float top;
};

struct RTWFighterBaseState {
    CActor* body;
    CActor* bag;
    CActor* leftArm;
    CActor* rightArm;
    CActor* head;
    CVector3 headOffset, leftOffset, rightOffset;
    CVector3 at;
    CPBUnique* parts[5]; // head, body, bag, left arm, right arm
    float step, yaw;
    CVector3 rest;
    int32_t lastPulses;
};

int RTWJumpRopeGravitySet(CPBUnique* toy);
int RTWJumpRopeSet(CPBUnique* toy);
int RTWJumpRopeTrapSet(CPBUnique* toy);
int RTWJumpRopeMagnetSet(CPBUnique* toy);
int RTWFistsSet(CPBUnique* toy);
int RTWJabScoopSet(CPBUnique* toy);
int RTWFighterSet(CPBUnique* toy);
int RTWFighterHeadSet(CPBUnique* toy);
int RTWFighterArmSet(CPBUnique* toy);
int RTWPunchingBagSet(CPBUnique* toy);
int RTWFighterBaseSet(CPBUnique* toy);

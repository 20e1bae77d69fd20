#pragma once

// The toys of table 13 (Zephrymoor): the wheel that follows the position the ROM keeps at RAM 0xEF
// by driving its linked wheel object, the pop-up figures that rise and fall on solenoids and lift
// their linked ramp, the main ball trap (a trap the toy owns, kicked out by solenoid 24 to a place
// of its own), and the ramp shadow that follows its linked ramp's lift.

#include "engine/Vector.h"

#include <cstdint>
#include <memory>

class CActor;
class CPBBall;
class CPBRamp;
class CPBTableObject;
class CPBTrap;
class CPBUnique;

struct ZephrymoorWheelState {
    CPBTableObject* target; // the linked wheel; may be missing
    int32_t position;       // 0..15
    int32_t lastValue;
    int32_t stepCounter; // updates of the step at hand: above 0 forward, below 0 backward
    int32_t direction;   // 0 forward, 1 backward
};

struct ZephrymoorMolkinState {
    CVector3 rest;
    float offset;
    float speed;
    float low;
    float high;
    int32_t upSolenoid;
    int32_t switchNumber;
    CPBRamp* ramp; // may be missing
    int32_t mode;  // 0 down, 1 rising, 2 falling to low, 3 going down, 4 held low, 5 held up
    float rampRaise;
};

struct ZephrymoorMainTrapState {
    std::unique_ptr<CPBTrap> trap;
    CVector3 kickPlace;
    CPBBall* heldBall;
    ~ZephrymoorMainTrapState();
};

struct ZephrymoorRampShadowState {
    CVector3 restPlace;
    CVector3 restScale;
    CActor* actor;
    CPBRamp* ramp; // may be missing
    float placeGain;
    float alphaGain;
    float base;  // the ramp's down angle
    float range; // from its down to its up angle; 0 leaves the shadow at rest
};

int ZephrymoorWheelSet(CPBUnique* toy);
int ZephrymoorMolkinSet(CPBUnique* toy);
int ZephrymoorMainTrapSet(CPBUnique* toy);
int ZephrymoorRampShadowSet(CPBUnique* toy);

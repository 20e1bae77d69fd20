#pragma once

// The toys of table 31 (Kettlewick): a coffin lid that a solenoid swings open and that closes
// after a delay, the coffin's gate that opens after a delay and falls shut, the crate's hinged
// gate (solid while locked, swinging on a spring when a ball pushes it) and its eight lights, a
// frog that jumps when the ball or its target is hit, a trap that sets a ball down at a fixed
// point, and the spider wheel that the ROM turns with a stepper motor (KTWSpiderWheelHook).

#include "engine/Vector.h"
#include "tables/common/ToyMotion.h"

#include <array>
#include <cstdint>

class CActor;
class CPBBall;
class CPBLamp;
class CPBUnique;

struct KettlewickCoffinState {
    float speed; // degrees an update
    float angle; // how far the lid is open
    float openAngle;
    float restAngle;
    int32_t phase; // 0 closed, 3 opening, 2 open, 1 closing
    int32_t closeCountdown;
    int32_t closeDelay; // updates
};

struct KettlewickCoffinGateState {
    int32_t phase; // 0 closed, 1 waiting to open, 2 held open, 3 closing
    float openSpeed;
    float closeSpeed;
    float closeAcceleration;
    float openAngle;
    float angle;
    CVector3 rest;
    int32_t countdown;
    int32_t openDelay;
    int32_t holdTime;
};

struct KettlewickCrateGateState {
    int32_t locked;
    int32_t relockMs;
    float swing; // degrees an update
    float restAngle;
    float limit;
    float spring;
    float damping;
    int32_t hit;
    CActor* actor;
};

struct KettlewickFrogState {
    int32_t jumping;
    float rise; // units an update
    float gravity;
    float height;
    float minBallSpeed;
    float topJumpSpeed;
    CVector3 rest;
    float spin; // degrees an update
    float spinRange;
};

struct KettlewickDiverterTrapState {
    CVector3 target;
    CPBBall* ball;
};

struct KettlewickSpiderWheelState {
    CVector3 rest;
    ToyStepper stepper;
};

struct KettlewickCrateLampsState {
    ~KettlewickCrateLampsState();
    std::array<CPBLamp*, 8> lamps;
};

// The spider wheel's stepper: 200 steps a turn; switch 12 closed at positions 0 to 100.
inline constexpr int kKettlewickWheelSteps = 200;
inline constexpr int kKettlewickWheelSwitch = 12;

// The table's hook on the solenoid 25 to 28 register: bits 6 and 7 are the wheel's drive lines
// A and B; each write moves the wheel ("SpiderWheel") at most one step.
void KTWSpiderWheelHook(int value);

int KettlewickCoffinSet(CPBUnique* toy);
int KettlewickCoffinGateSet(CPBUnique* toy);
int KettlewickCrateGateSet(CPBUnique* toy);
int KettlewickFrogSet(CPBUnique* toy);
int KettlewickFrogTargetSet(CPBUnique* toy);
int KettlewickDiverterTrapSet(CPBUnique* toy);
int KettlewickSpiderWheelSet(CPBUnique* toy);
int KettlewickCrateLampsSet(CPBUnique* toy);

#pragma once

// The toys of table 25 (Lindqvor): a base that swings out and back when its coil fires and
// carries the cowboy and his hat; the cowboy, who leans back when a ball hits him; his hat, which
// jumps when its coil fires and falls back; a mine that rocks while the machine drives it
// (LQVMineHook), with a sign, looping sounds, two switches and a lamp; and a train that runs
// between two marker points as the machine's motor bits say (LQVTrainHook), its sound following
// the motor's pulse rate.

#include "engine/Vector.h"

#include <cstdint>

class CActor;
class CPBLampBase;
class CPBTableObject;
class CPBUnique;

enum : int32_t { kLindqvorAtRest = 0, kLindqvorOut = 1, kLindqvorAtEnd = 2, kLindqvorBack = 3 };

struct LindqvorBaseState {
    int32_t motion;
    CVector3 restRotation;
    float angle, endAngle, speed;
    CVector3 position;
    CVector3 cowboyOffset;
    CPBUnique* cowboy;
};

struct LindqvorCowboyState {
    int32_t motion;
    float leanSpeed, returnSpeed, fullLean;
    float lean, turn;
    CVector3 restRotation;
    CVector3 hatOffset;
    CPBUnique* hat;
};

struct LindqvorHatState {
    int32_t motion;
    float riseSpeed, fallSpeed, gravity, jumpHeight, lift;
    CVector3 rest;
};

struct LindqvorMineState {
    ~LindqvorMineState();
    float amplitude, tilt;
    CVector3 restRotation, signOffset, position;
    int32_t switchA, switchB;
    CActor* sign;
    CPBLampBase* lamp;
    int32_t active, soundStarted;
    float phase;
    int32_t steps;
};

struct LindqvorTrainState {
    CVector3 start, end, direction;
    int32_t forward, reverse;
    float step, travel;
    int32_t homeSwitch, wheelSwitch;
    int32_t steps, pulses, frames;
    int32_t sound; // 0 none, 1 slow, 2 fast
};

int LindqvorCowboySet(CPBUnique* toy);
int LindqvorCowboyBaseSet(CPBUnique* toy);
int LindqvorCowboyHatSet(CPBUnique* toy);
int LindqvorMineSet(CPBUnique* toy);
int LindqvorTrainSet(CPBUnique* toy);

// The board's hooks: solenoids 17 to 24 (bit 0 drives the mine) and 25 to 28 (bit 5 runs the
// train forward, bit 4 back; either counts a motor pulse). Nothing without the toy.
void LQVMineHook(int value);
void LQVTrainHook(int value);
LindqvorMineState* LQVMineState();
LindqvorTrainState* LQVTrainState();

#pragma once

// The toys of table 59 (Ilvesmark): a travelling magnet that a motor (solenoid 28) drives to and
// fro between two marker objects and whose coil (solenoid 27) pulls the balls that touch it, the
// strip of thirteen lamps that lights up around it, a gate that a solenoid swings open, a sensor
// on the wire ramp that reports its balls to the table, a speed limit for the balls that touch it
// (also Colvenhurst's) and an opto switch at the magnet that a ball closes for two updates.

#include "engine/Vector.h"

#include <array>
#include <cstdint>

class CActor;
class CPBBall;
class CPBMultiLamp;
class CPBUnique;

struct IlvesmarkMagnetLampsState {
    ~IlvesmarkMagnetLampsState();
    std::array<CPBMultiLamp*, 13> lamps;
    CVector3 magnet;
    int32_t active;
};

struct IlvesmarkMagnetState {
    CVector3 home;
    CVector3 farEnd;
    CVector3 rate; // per millisecond, home - far end over the travel time
    CVector3 position;
    float farLimit;
    float homeLimit;
    int32_t direction; // 0 towards the far end, 1 towards home
    CActor* actor;
    std::array<CPBBall*, 4> balls;
    int32_t ballCount;
    float reach;
    float strength;
    int32_t level; // 3 while the coil is on, then 2 and 1
    int32_t fading;
    int32_t soundOn;
    int32_t running;
    IlvesmarkMagnetLampsState* lamps;
};

struct IlvesmarkGateState {
    int32_t motion; // 0 closed, 1 opening, 2 open, 3 closing
    float angle;
    float speed;
    float maximum;
    CVector3 rest;
    CActor* actor;
};

struct IlvesmarkSpeedLimitState {
    std::array<CPBBall*, 4> balls;
    int32_t count;
    float maxSpeed;
    float maxSpeedSq;
};

struct IlvesmarkOptoState {
    int32_t pulse;
    int32_t armed;
    int32_t idle;
};

// Solenoid 28 (bit 3 of the solenoid 25 to 28 register) runs the magnet's motor.
void IlvesmarkMagnetMotorHook(int value);

int IlvesmarkMagnetLampsSet(CPBUnique* toy);
int IlvesmarkMagnetSet(CPBUnique* toy);
int IlvesmarkGateSet(CPBUnique* toy);
int IlvesmarkHabitCollisionSet(CPBUnique* toy);
int IlvesmarkBallSpeedChangeSet(CPBUnique* toy);
int IlvesmarkMagnetOptoSet(CPBUnique* toy);

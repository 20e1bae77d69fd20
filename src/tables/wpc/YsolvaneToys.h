#pragma once

// The toys of table 72 (Ysolvane): a jaw that a coil swings open (with the toy's hit sound) and
// that closes when the coil lets go; magnets whose strength is the share of the machine's
// solenoid writes in this frame's step that had their coil on (43 writes count as full
// strength), one kind pulling the ball in and the others kicking it; and a sensor that turns the
// pulling magnets into kicking ones. YsolvaneMagnetPulseHook counts the writes.

#include "engine/Vector.h"
#include "tables/common/ToyMotion.h"

#include <cstdint>

class CActor;
class CPBBall;
class CPBUnique;

struct YsolvaneJawState {
    ToyTravel travel; // the opening angle, 0 .. the maximum (value 1) at value 0 a step
    uint32_t coilOn;
    CActor* actor;
    CVector3 restRot;
};

enum : int32_t { kYsolvanePull = 1 }; // the magnet mode that pulls while the boost is off

struct YsolvaneMagnetState {
    CPBBall* ball;        // the ball that touched the magnet since the last update
    int32_t dampingKind;  // 1 when value 1 is not 0
    float speedFloor;     // value 2
    float speedScale;     // value 3; 0 leaves out the damping by speed
    float dampingFactor;  // value 4
    float pull;           // value 5
    CVector3 position;    // the magnet actor's place at creation
    int32_t mode;         // value 0, whole: 0, 1 or 2 (others never act)
    CVector3 kick;        // values 6 to 8
    float kickScale;      // value 9
    int32_t kickHoldOff;  // updates
    int32_t soundHoldOff; // ms
};

int YsolvaneJawSet(CPBUnique* toy);
int YsolvaneMagnetSet(CPBUnique* toy);
int YsolvaneMagnetBoostSet(CPBUnique* toy);

// The machine's write of the register of solenoids 1 to 8: a write with bit 5 (solenoid 6), bit 4
// (solenoid 5) or bit 2 (solenoid 3) set counts for magnet mode 0, 1 or 2 on the current table.
void YsolvaneMagnetPulseHook(int value);
// The shared boost flag: pulling magnets kick while it is set.
int32_t& YsolvaneMagnetBoost();
// One update of a magnet with the count of its mode (the magnet's OnUpdate reads the table's).
void YsolvaneMagnet_Step(CPBUnique* toy, int count);

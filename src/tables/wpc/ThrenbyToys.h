#pragma once

// The toys of table 50 (Threnby): the cannon that a motor swings between two limits and that aims
// the trap firing balls out of it, the flap at its mouth that a coil kicks up, the trench brake
// (BallToys.h) and the vanishing ramp that lets a slow ball through.

#include "engine/Vector.h"
#include "tables/common/BallToys.h"

#include <cstdint>

class CActor;
class CPBLampBase;
class CPBTableObject;
class CPBTrap;
class CPBUnique;

struct ThrenbyDoorState {
    CVector3 rest; // the door actor's rotation at creation
    CActor* actor;
    float yaw;             // the cannon's turn, added to the rest z rotation
    float angle;           // 0 to 15: the door's whole x rotation
    float speed;           // change of the angle an update
    float kickSpeed;       // the toy's first value
    int32_t kickCountdown; // updates before the door falls back
    CPBLampBase* lamp;     // on material 0, following solenoid 26
    ~ThrenbyDoorState();
};

struct ThrenbyCannonState {
    int32_t runCountdown; // updates the motor still runs
    CActor* actor;
    CVector3 rest;
    float yaw;            // -limit .. limit
    float direction;      // +1 or -1
    float limit;          // the toy's second value
    float speed;          // the first: the swing an update away from the ends
    CPBTableObject* door; // "CannonDoor"
    CVector3 position;
    CVector3 doorOffset;   // the door's position from the cannon's
    CVector3 muzzleOffset; // "FrontCannonPos" from the cannon's
    CVector3 shot;         // values 2 to 4: a fired ball's velocity at yaw 0
    CPBTrap* trap;         // "TrenchBallDrain"
    CPBLampBase* lamp;
    ~ThrenbyCannonState();
};

int ThrenbyCannonDoorSet(CPBUnique* toy);
int ThrenbyCannonSet(CPBUnique* toy);
int ThrenbyVanishRampSet(CPBUnique* toy);

// The cannon turns the door with it: its yaw and its place (the door's own code does not).
void ThrenbyCannonDoor_Follow(CPBUnique* door, float yaw, const CVector3& position);

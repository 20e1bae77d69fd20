#pragma once

// The toys of table 82 (Gravenholt): the tower that a motor lifts and lowers through a cam, so that
// another floor of targets, walls and scoops is in play at each height (its motor flags come from
// the machine's solenoid register through GRVSkyrnellMotorHook), the flap targets that ride on it
// and swing back when hit, and the trap door that a coil opens.

#include "engine/Vector.h"
#include "tables/common/ToyMotion.h"

#include <cstdint>

class CActor;
class CPBBall;
class CPBTableObject;
class CPBTrap;
class CPBUnique;

struct GravenholtTowerState {
    CActor* actor;
    CPBBall* carriedBall[2]; // the balls of "TrapA" and "TrapB", riding with the tower
    CVector3 basePos;
    CVector3 carriedPos[2]; // each carried ball's place when it was taken over
    float height;           // lift above basePos, 0 .. maxHeight
    float speed;            // the cam's step an update while the motor runs (value 0)
    float maxHeight;        // the lift at cam angle 180 (value 1)
    uint32_t motorOn;       // written by the motor hook
    uint32_t motorForward;
    ToyCam cam;
    uint32_t motorSoundOn;
    CVector3 cutoutsPos;
    CPBTableObject* flapTarget[3];
    CPBTableObject* orbTarget[5];
    CPBTableObject* roundTarget;
    CPBTrap* trap[2];
    CPBTableObject* collision[8];
    CPBTableObject* cutouts;
    CPBTableObject* visual;
    CPBTableObject* lamps;
    CVector3 lampsPos;
    int32_t floorLevel; // 0 before the first choice, then 1 to 3
};

struct GravenholtFlapState {
    CActor* actor;
    CVector3 pos; // at creation; the tower lifts the target from there
    CVector3 restRot;
    float decay; // value 2: taken off the swing speed every update
    float swingSpeed;
    float hitFactor; // value 0: swing speed per unit of the ball's y velocity
    float maxAngle;  // value 1: the angle at which the target stays
    float angle;
    uint32_t latched;
};

struct GravenholtTrapDoorState {
    float speed;       // value 0, degrees an update
    float openAngle;   // value 1
    float angle;       // 0 closed .. openAngle open
    CVector3 baseRot;  // the closed pose (the rotation at creation is the open one)
    int32_t doorState; // 0 closed, 1 opening, 2 open, 3 closing
    CActor* actor;
    int32_t switchNumber; // value 2: closed while the door is fully open
    int32_t closeDelay;   // updates before a released door starts closing
};
enum : int32_t { kGrvDoorClosed = 0, kGrvDoorOpening = 1, kGrvDoorOpen = 2, kGrvDoorClosing = 3 };

int GravenholtSkyrnellSet(CPBUnique* toy);
int GravenholtFlapTargetSet(CPBUnique* toy);
int GravenholtTrapDoorSet(CPBUnique* toy);

// The machine's write of the register of solenoids 25 to 28: bit 3 runs the tower's motor, bit 2
// turns it forward. Nothing without a tower.
void GRVSkyrnellMotorHook(int value);
// The tower the hook drives (null without one).
CPBUnique* GRVSkyrnell_Object();
// Cam switch 32 for the cam angle, then the floor by the height.
void GRVSkyrnell_UpdateCamSwitch(GravenholtTowerState& s);
// The floor's collisions and targets; 0 when it is the floor already.
int GRVSkyrnell_SetFloorLevel(GravenholtTowerState& s, int level);

#pragma once

// The toys of table 86 (Norrvasset): the turbo wheel with four ball pockets that the machine spins
// by pulsing solenoid 17 (the pulses of an update are sixteenths of its top speed; a ball enters
// the pocket facing the entry, rides round and is thrown out of the exit pocket at 80 degrees an
// update or more, or drains after a game over), the race car that spins while its coil is on and
// coasts down after, the collision object at the wheel's entry, and a hole that swirls a caught
// ball (HoleSwirl.h) in single-ball play.

#include "engine/Vector.h"

#include <cstdint>

class CActor;
class CPBBall;
class CPBUnique;

struct NorrvassetWheelState {
    int32_t drive; // solenoid writes since the last update
    float angle;
    float speed;
    float maxSpeed;
    CActor* actor;
    CVector3 restRot;
    float optoWindow;
    float pocketTolerance;
    CPBBall* ball[4];
    float prevAngle;
    CVector3 ejectDir;
    CVector3 centre;
    CVector3 pocketOffset[4];
    float catchAngle[4];
    int32_t entryPocket;
    int32_t exitPocket;
    int32_t soundLevel;
    uint32_t drainOnExit;
};

struct NorrvassetCarState {
    float angle;
    float speed;
    float driveSpeed;
    float decay;
    CVector3 restRot;
    CActor* actor;
    uint32_t soundOn;
    uint32_t motorOn;
};

// The wheel toy (null before it is made or after it went).
extern CPBUnique* gNorrvassetWheel;
// The wheel's switch states for its angle since the last report: opto 66 and pocket 63.
void NorrvassetWheel_UpdateSwitches(NorrvassetWheelState* s);
// The machine wrote the byte of solenoids 17 to 24.
void NorrvassetWheelDriveHook(int value);

int NorrvassetTurboWheelSet(CPBUnique* toy);
int NorrvassetRaceCarSet(CPBUnique* toy);
int NorrvassetTurboWheelColSet(CPBUnique* toy);
int NorrvassetHoleSet(CPBUnique* toy);

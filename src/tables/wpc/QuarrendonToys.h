#pragma once

// The toys of table 73 (Quarrendon): the Morlith, a planet that turns for 5 updates at each
// switch-on of its motor and carries three ball locks; a lock, which catches a ball rolling into
// it and carries it with the planet; the crane, which swings while its motor runs and lifts the
// ball of the lock standing under it on its magnet; and a combination lamp showing which of four
// machine lamps is lit. The captive ball and bumper are the shared ones (CaptiveBallToys.h).

#include "engine/Vector.h"

#include <cstdint>

class CActor;
class CPBBall;
class CPBLampBase;
class CPBTableObject;
class CPBUnique;

struct QuarrendonPlanetState {
    CQuaternion baseRot;
    float speed; // value 0, degrees an update
    float angle; // 0 <= angle < 360
    int32_t turnCount;
    CPBUnique* locks[3]; // links 2 to 4 (lockA, lockB, lockC)
    CActor* actor;
    CQuaternion base2Rot;
    CActor* actor2; // the inner part: link 1's actor
    CVector3 basePos;
    CVector3 base2Pos;
    CPBLampBase* lamp;    // owned
    int32_t turning;      // the motor sound plays
    CPBTableObject* gate; // link 5
    ~QuarrendonPlanetState();
};

struct QuarrendonLockState {
    CVector3 basePos;
    CQuaternion baseRot;
    CActor* actor;
    CVector3 offset; // the held ball from basePos at its capture
    CPBBall* ball;
    float angle;
    CQuaternion captureRot;
    CVector3 lastPos; // the ball at the previous contact
};

struct QuarrendonCraneState {
    float maxAngle;    // value 0
    float speed;       // value 1
    float switchAngle; // value 2
    float scale;       // value 4
    float dir;
    float angle;
    int32_t switchNo; // value 3
    int32_t atHome;
    int32_t running;
    int32_t stopCount;
    CPBBall* ball;
    CVector3 offset;
    CVector3 basePos;
    CVector3 baseRot;
    CActor* actor;
    int32_t releaseCount;
    int32_t holdOffMs;
    CVector3 pickupPos; // link 2's actor
    CPBUnique* planet;  // link 1
    int32_t soundOn;
};

int QuarrendonPlanetSet(CPBUnique* toy);
int QuarrendonLockSet(CPBUnique* toy);
int QuarrendonCraneSet(CPBUnique* toy);
int QuarrendonComboLampSet(CPBUnique* toy);

// The ball standing under the crane and its lock's index (0 lockA, 1 lockB, 2 lockC): lockB's
// at planet angles 28 to 36, lockA's at 148 to 156, lockC's at 268 to 276; none elsewhere, with
// an empty lock or without the planet.
CPBBall* QuarrendonPlanet_BallAtCrane(CPBUnique* planet, int* lockIndex);
// The lock turned with the planet by r (at that angle), its held ball carried along.
void QuarrendonLock_Follow(CPBUnique* lock, const CQuaternion& r, float angle);
// The turn by `degrees` about z.
CQuaternion QuarrendonTurnZ(float degrees);

#pragma once

// The toys of table 45 (Vantelmoor): the turret, whose motor swings it between 0 and its top
// angle (a home and a mark switch read its angle), which catches a ball touching it and fires it
// along its aim at a random speed when its fire solenoid pulses (a wall closes behind the shot for
// a while); and the ball cradle, whose touch tells the table.

#include "engine/Vector.h"

#include <cstdint>

class CActor;
class CPBBall;
class CPBLampBase;
class CPBTableObject;
class CPBUnique;

struct VantelmoorTurretState {
    ~VantelmoorTurretState();
    float maxAngle, speed, homeAngle, markAngle;
    int32_t homeSwitch, markSwitch;
    float angleScale;
    float shotSpeedMin, shotSpeedMax;
    int32_t wallMs;
    float angle, direction;
    int32_t motorOn, motorStopFrames;
    int32_t startPauseMs;
    int32_t homeState, markState;
    CPBBall* heldBall;
    CVector3 ballOffset;
    CVector3 basePos, baseRot;
    CActor* actor;
    CPBLampBase* lamp;
    CPBTableObject* wall;
    int32_t wallMsLeft;
    int32_t motorSoundOn, motorSoundStopFrames;
    int32_t shotHoldMs;
};

// The speed factor of the swing at an angle (slower near both ends).
float VantelmoorTurret_SpeedFactor(float angle, float maxAngle);

int VantelmoorTurretSet(CPBUnique* toy);
int VantelmoorBallCradleSet(CPBUnique* toy);

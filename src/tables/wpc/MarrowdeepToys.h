#pragma once

// The toys of table 75 (Marrowdeep): the wheel on the playfield that a motor turns and that steers
// the balls rolling on it (its own gravity vector), the backglass wheel that each coil pulse spins
// up and that coasts down, and a sound trigger with a long hold-off.

#include "engine/Vector.h"

#include <cstdint>

class CActor;
class CPBBall;
class CPBUnique;

struct MarrowdeepWheelState {
    CActor* actor;
    CVector3 position; // at creation
    int32_t running;
    int32_t wasRunning;
    int32_t offFrames; // updates it still turns after its solenoid went off
    CPBBall* ball;     // touched it in this update
    CVector3 vectorLow;
    CVector3 vectorHigh; // vectorLow times value 2
    int32_t restoreFrames;
    int32_t steer;  // value 1
    int32_t silent; // value 0
};

struct MarrowdeepBackglassWheelState {
    CVector3 baseRot;
    float angle;
    int32_t driven;
    int32_t offFrames;
    CActor* actor;
    float speed;
    float startSpeed; // value 0
    int32_t soundOn;
    int32_t coasting;
};

// The steering gravity: 55 long, tilted toward -y.
inline constexpr CVector3 kMarrowdeepWheelGravity = {0.0f, -4.410941f, -54.822842f};

int MarrowdeepWheelSet(CPBUnique* toy);
int MarrowdeepBGWheelSet(CPBUnique* toy);
int MarrowdeepSoundTriggerSet(CPBUnique* toy);

#pragma once

// The toys of table 107 (Ironvale): the goalie that a motor swings side to side (two switches mark
// its ends, a hit dips it and pulses switch 48), the spinning soccer ball that the machine drives
// both ways and that kicks the balls touching it while driven, and the soccer ball's collision
// proxy. The machine drives both through the byte of solenoids 17 to 24 (IronvaleSolenoidHook).

#include "engine/Vector.h"

#include <cstdint>

class CActor;
class CPBUnique;

struct IronvaleGoalieState {
    CVector3 baseRot;
    CActor* actor;
    int32_t motorOn;
    float phase; // degrees
    float offset;
    float phaseStep, offsetMin, offsetMax, lowLimit, highLimit;
    int32_t soundOn;
    float dip;
};

struct IronvaleSoccerBallState {
    CActor* actor;
    CVector3 baseRot;
    CVector3 position;
    float driveStep, decay, kick;
    int32_t drive; // -1, 0 or +1
    float spin;
    float speed;
    int32_t soundOn;
    int32_t stepCount;
};

// The toys (null before they are made or after they went).
extern CPBUnique* gIronvaleGoalie;
extern CPBUnique* gIronvaleSoccerBall;
void IronvaleSolenoidHook(int value);

int IronvaleGoalieSet(CPBUnique* toy);
int IronvaleSoccerBallSet(CPBUnique* toy);
int IronvaleSoccerBallColSet(CPBUnique* toy);

#pragma once

// The toys of table 11 (Stourvale): the lamp that spins when a ball rubs it and reports its turns
// on switches 56 and 57 (sixty rubs of one player are goal 6); the figure that tilts back when
// hit and lights from flasher 27; the drop magnet that takes itself and "MagnetA" out of the
// playfield while its coil is on; magnet A, which pulls a touching ball while energised; magnet
// C, which catches a ball and holds it at its centre while energised; a ring magnet without
// behaviour; and the vanishing ramp of slow balls (BallToys.h).

#include "engine/ResourceArchive.h"
#include "engine/Vector.h"

#include <array>
#include <cstdint>

class CActor;
class CPBBall;
class CPBTableObject;
class CPBUnique;

struct StourvaleLampState {
    float spin; // degrees an update; positive turns the angle down
};

struct StourvaleFigureState {
    float tilt;     // the first rotation component while tilted; 0 not tilted
    float restTilt; // the first rotation component at creation
    int32_t flasher; // the flasher state last shown; -1 none yet
    RSID lit, unlit;
};

struct StourvaleDropMagnetState {
    CPBTableObject* partner; // "MagnetA"; may be missing
    float restHeight, partnerRestHeight;
};

struct StourvaleMagnetAState {
    int32_t mode;
    float minSpeed, maxSpeed, damping, pull;
    CPBBall* ball;
    int32_t on, releaseTimer, jitter;
};

struct StourvaleMagnetCState {
    CPBBall* ball;
    int32_t timer; // ms a touching ball stays a candidate
    int32_t on, holding;
};

// The rub pulses of each machine player (1 to 4; 0 outside a game).
struct StourvaleRubs {
    std::array<int32_t, 5> count;
};
extern StourvaleRubs gStourvaleRubs;
// A new game: every player's rubs back to 0.
void StourvaleToys_ClearRubs();
// One rub of the lamp on a side (0: switch 56, 1: switch 57): the switch pulsed, the rub sound,
// and the current machine player's count (60: goal 6).
void StourvaleLamp_Rub(int side);
// One update of the spinning lamp's angle (degrees) and spin; the rubs it makes.
float StourvaleLamp_Turn(float angle, float* spin);

int StourvaleLampSet(CPBUnique* toy);
int StourvaleZalemburgSet(CPBUnique* toy);
int StourvaleDropMagnetSet(CPBUnique* toy);
int StourvaleMagnetASet(CPBUnique* toy);
int StourvaleRingMagnetSet(CPBUnique* toy);
int StourvaleMagnetCSet(CPBUnique* toy);

#pragma once

// The toys of table 53 (Rilmoore): five cars that tip when the wrecking ball hits them, the crane
// arm that lifts and lowers the chain, the wrecking ball hanging on its chain (a rope of seven
// masses), the dog that jumps out, and a sound on the ramp. The ball toy makes the rope and
// hands it to the crane's record ("Crane" must be made first).

#include "engine/Vector.h"

#include <cstdint>

class CActor;
class CPBTableObject;
class CPBTrappedBallActor;
class CPBUnique;
class CRopeSimulation;

enum : int32_t { kRilmooreAtRest = 0, kRilmooreGoing = 1, kRilmooreOut = 2, kRilmooreBack = 3 };

struct RilmooreCarState {
    int32_t state; // kRilmoore*: tipping out to 5 degrees and back
    CVector3 baseRot;
    float offset; // degrees
    CActor* actor;
};

struct RilmooreCraneState {
    CRopeSimulation* rope; // the ball toy's, whose top the arm moves
    int32_t state;         // 0 down, 1 lifting, 2 up, 3 lowering
    int32_t step;          // 0 .. 10
    int32_t prevStep;
    CActor* actor;
    CVector3 baseRot;
    float stepAngle; // value 0, degrees a step
};

struct RilmooreBallState {
    CPBTrappedBallActor* ballActor; // owned
    CPBTableObject* chain[6];
    CVector3 anchor;       // ChainA's place at creation
    CVector3 offset;       // the ball below ChainF
    CRopeSimulation* rope; // owned
    CVector3 carPoint[5];
    CPBUnique* car[5];
    float hitRadiusSq;
    float ballMass;  // value 14: a playfield ball's mass against the wrecking ball
    float wreckMass; // value 15
    float restitution;
    float frameDt; // value 17: simulated seconds an update
};

struct RilmooreDogState {
    int32_t state; // kRilmoore*
    CActor* actor;
    CVector3 baseRot;
    CVector3 basePos;
    float angle;
    float angleStep; // value 0
    float maxAngle;  // value 1
    float drop;
    float dropStep; // value 2
};

int RilmooreCarSet(CPBUnique* toy);
int RilmooreCraneSet(CPBUnique* toy);
int RilmooreBallSet(CPBUnique* toy);
int RilmooreDogSet(CPBUnique* toy);
int RilmooreRampSoundSet(CPBUnique* toy);

// The sub-steps of the rope in one update for that simulated time (1 + frameDt / 0.002, 1 for a
// time that is not above 0, at most 1000).
int RilmooreRope_SubSteps(float frameDt);
// A rope position (or velocity) in the table's axes: rope y is the table's z and rope z its y.
CVector3 RilmooreRope_ToWorld(const CVector3& rope);
CVector3 RilmooreRope_FromWorld(const CVector3& world);

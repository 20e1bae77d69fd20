#pragma once

// The gate pair of the System 7 and 9 tables (Hobbrenna, Lambrecourt): a diverter gate that turns
// while a ball pushes it (up to 15 degrees, 2 a push, back at 0.1, 0.2, ... up to 2 an update),
// closes switch 40 for 100 ms once turned 6 or more and turns its front gate with it; the ball
// that pushed it passes the front gate for 5 updates. What differs per table is the form: which
// way along y a pushing ball moves, which way the gate turns and what a deep turn also does.

#include "objects/CPBUnique.h"

#include <cstdint>

class CActor;
class CPBBall;
class CPBTableObject;

struct FrontGateState {
    CPBBall* passingBall;
    int32_t countdown; // updates
};

struct SinkingGateForm {
    bool pushedMovingUp; // a push is a ball moving along +y (else one not moving along +y)
    float turnSign;      // +1: the rotation about z falls as the gate turns; -1: it rises
    void (*turnedDeep)(CPBUnique* toy); // each update the gate stands 6 or more (null: nothing)
};

struct SinkingGateState {
    const SinkingGateForm* form;
    CActor* actor;
    CVector3 startRotation;
    CPBTableObject* frontGate; // the first linked object
    CActor* frontGateActor;
    int32_t hit;
    float depth; // 0 at rest to 15
    float speed;
};

// The front gate's callbacks (its set's setter).
int GateToys_FrontGateSet(CPBUnique* toy);
// The diverter's create with the table's form, and its update and contact.
int GateToys_SinkingGateCreate(CPBUnique* toy, const SinkingGateForm* form);
int GateToys_SinkingGateUpdate(CPBUnique* toy);
int GateToys_SinkingGateContact(CPBUnique* toy, ContactRecord* contact);

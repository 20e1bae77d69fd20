#pragma once

// The flipper catch that several Gottlieb tables share: a ball that touches the toy while its
// flipper stands more than half raised is caught; when the flipper then falls back to half travel
// it is held there and the ball leaves with the toy's catch velocity (its first three values). A
// table's set names its flipper: FlipperCatchSet<kName>.

#include "engine/Vector.h"
#include "objects/CPBUnique.h"

class CPBBall;
class CPBFlipper;

struct FlipperCatchState {
    CPBBall* caughtBall;
    CPBFlipper* flipper; // null when the table has no such flipper
    CVector3 catchVelocity;
};

int FlipperCatch_Create(CPBUnique* toy, const char* flipperName);
int FlipperCatch_OnUpdate(CPBUnique* toy);
int FlipperCatch_OnActorEvent(CPBUnique* toy, ContactRecord* contact);
int FlipperCatch_OnReset(CPBUnique* toy, int kind);
int FlipperCatch_Install(CPBUnique* toy, int (*create)(CPBUnique*));

template <const char* FlipperName> int FlipperCatch_OnCreateWith(CPBUnique* toy) {
    return FlipperCatch_Create(toy, FlipperName);
}
template <const char* FlipperName> int FlipperCatchSet(CPBUnique* toy) {
    return FlipperCatch_Install(toy, FlipperCatch_OnCreateWith<FlipperName>);
}

#pragma once

// The flipper catch that several Gottlieb tables share: a ball that touches the toy while its
// flipper stands more than half raised is caught; when the flipper then falls back to half travel
// it is held there and the ball leaves with the toy's catch velocity (its first three values). A
// table's set names its flipper: FlipperCatchSet<kName>.
//
// The holding catch (FlipperHoldSet<kHold>): a ball that touches the toy while its flipper stands
// beyond the catch's travel is noted, and the flipper's coil stops it where it is; when the
// flipper falls back to that travel it stays there with the ball placed and stopped at the
// catch's place until the flipper rises again, which lets the ball fall free. A ball the coil
// stopped that the catch did not take goes back to play.

#include "engine/Vector.h"
#include "objects/CPBUnique.h"

#include <cstdint>

class CPBBall;
class CPBFlipper;

struct FlipperCatchState {
    CPBBall* caughtBall;
    CPBFlipper* flipper; // null when the table has no such flipper
    CVector3 catchVelocity;
    // A catch that holds its ball at half travel (Inglevarre): 1 while it holds it, and 1 while a
    // noted ball is stopped by the flipper's coil before the catch took it.
    int32_t held;
    int32_t stopped;
    // The holding catch's travel (0: half) and place.
    float travel;
    CVector3 place;
};

struct FlipperHoldSpec {
    const char* flipper;
    float travel;
    CVector3 place;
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

int FlipperHold_Create(CPBUnique* toy, const FlipperHoldSpec& spec);
int FlipperHold_OnSolenoid(CPBUnique* toy, int state, int solenoid);
int FlipperHold_OnUpdate(CPBUnique* toy);
int FlipperHold_Install(CPBUnique* toy, int (*create)(CPBUnique*));

template <const FlipperHoldSpec& Spec> int FlipperHold_OnCreateWith(CPBUnique* toy) {
    return FlipperHold_Create(toy, Spec);
}
template <const FlipperHoldSpec& Spec> int FlipperHoldSet(CPBUnique* toy) {
    return FlipperHold_Install(toy, FlipperHold_OnCreateWith<Spec>);
}

#pragma once

// Mechanism toys that several Gottlieb tables share:
//   the tube       a ball that enters it rising faster than 10 is taken up: the toy's own
//                  gravity vector (its physics "Gravity") becomes the ball's, and the ball moves
//                  straight up at 250 (TubeGravitySet);
//   the trap door  turns open about x while its solenoid is on and closed when it goes off, its
//                  opening sound once a time (TrapDoorSet<sound>; values: speed, full angle);
//   the target trap door  a target that swings away about y when a ball strikes it hard enough,
//                  letting balls through while it stands open beyond 20 degrees, and swings back
//                  (TargetTrapDoorSet; values: push factor, full angle, decay).
// The doors take the machine's resets (ReelToys_ResetKind); the target trap door every reset.

#include "engine/ResourceArchive.h"
#include "engine/Vector.h"
#include "objects/CPBUnique.h"

#include <cstdint>

class CActor;
class CPBBall;

// Trap door states.
enum : int32_t { kTrapDoorClosed = 0, kTrapDoorOpening = 1, kTrapDoorOpen = 2, kTrapDoorClosing = 3 };

struct TrapDoorState {
    float speed;    // degrees an update
    float maxAngle; // degrees
    float angle;
    CVector3 rest; // the actor's rotation at creation
    int32_t state;
    CActor* actor;
    RSID openSound;
};

struct TargetTrapDoorState {
    float decay;
    float swing; // degrees an update
    float push;
    float maxAngle;
    float angle;
    CVector3 rest;
    CActor* actor;
    CPBBall* lastBall;
};

int TubeGravitySet(CPBUnique* toy);
int TubeGravity_OnActorEvent(CPBUnique* toy, ContactRecord* contact);

int TrapDoor_Create(CPBUnique* toy, RSID openSound);
int TrapDoor_OnUpdate(CPBUnique* toy);
int TrapDoor_OnSolenoid(CPBUnique* toy, int state, int solenoid);
int TrapDoor_OnReset(CPBUnique* toy, int kind);
int TargetTrapDoorSet(CPBUnique* toy);
int TargetTrapDoor_OnCreate(CPBUnique* toy);
int TargetTrapDoor_OnUpdate(CPBUnique* toy);
int TargetTrapDoor_OnActorEvent(CPBUnique* toy, ContactRecord* contact);
int TargetTrapDoor_OnReset(CPBUnique* toy, int kind);

// The trap door's callbacks with the create callback given.
int TrapDoor_Install(CPBUnique* toy, int (*create)(CPBUnique*));
template <RSID OpenSound> int TrapDoor_OnCreateWith(CPBUnique* toy) {
    return TrapDoor_Create(toy, OpenSound);
}
// The trap door whose opening plays the sound (package << 16 | item).
template <RSID OpenSound> int TrapDoorSet(CPBUnique* toy) {
    return TrapDoor_Install(toy, TrapDoor_OnCreateWith<OpenSound>);
}

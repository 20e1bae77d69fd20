#pragma once

// The toys of table 58 (Velmour): the bookcase that a motor turns about its vertical axis, with
// its four targets and its pins, reporting its position on switches 81 and 82; and the hand in a
// box that a motor swings up while the lid opens, whose magnet takes the ball out of the trap
// "TrapA", carries it and drops it (switches 84 and 85; solenoid 25 its motor, any other of its
// solenoids its magnet). Both turn by a motor's cam: out and back once a turn.

#include "engine/Vector.h"
#include "tables/common/ToyMotion.h"

#include <cstdint>

class CActor;
class CPBBall;
class CPBTrap;
class CPBUnique;

struct VelmourBookcaseState {
    ToyCam cam;      // the motor's angle
    float step;      // value 1: the angle an update while the motor runs
    float swing;     // the turn away from the rest rotation
    float amplitude; // value 0: the largest swing
    CVector3 rest;
    CActor* actor;
    int32_t running;
    float openThreshold;   // value 2: switch 81 closed above it
    float closedThreshold; // value 3: switch 82 closed below it
    int32_t stopCountdown;
    CActor* targets[4];   // "Bookcase_TargetA" to "D"
    int32_t targetsKnown; // their volumes are refreshed from the first update on
    CActor* pins;         // "VisibleBookcasePins"
};

struct VelmourHandState {
    ToyCam cam;
    float step;      // value 1
    float lift;      // the hand's swing away from its rest rotation
    float amplitude; // value 0
    CVector3 rest;
    CActor* actor;
    int32_t running;
    float upThreshold;   // value 2: switch 85 closed above it
    float downThreshold; // value 3: switch 84 closed below it
    int32_t stopCountdown;
    CVector3 lidRest;
    CActor* lid; // "VisiblePinkBoxTop"
    float lidOpening;
    CPBTrap* trap; // "TrapA"
    int32_t armed; // the magnet is on
    int32_t releaseCountdown;
    float grabLift; // value 4
    float lowLift;  // value 5: a ball dropped below it goes to the drop point
    CPBBall* heldBall;
    CVector3 dropPoint;    // values 6 to 8
    CVector3 magnetOffset; // "SkitterMagnetLoc" from the hand, in the hand's unturned frame
    CVector3 pivot;        // the hand's position at creation
    float lidMaximum;      // value 9
    float lidKnee;         // value 10: where on the lid's curve it is fully open
};

int VelmourBookShelfSet(CPBUnique* toy);
int VelmourSkitterSet(CPBUnique* toy);

// 1 while the hand's motor runs and "TrapA" holds a ball (the hand is "VisibleSkitter").
int VLMSkitterHasTrapBall();

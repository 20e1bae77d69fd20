#pragma once

// Toys that act on a passing ball, shared by several tables:
//   the vanishing ramp  a ramp that stops colliding so that a ball falls through it: its contact
//                       keeps the touching ball for the table's own update, which decides
//                       (VanishRamp_*; the state is VanishRampState);
//   the ball brake      a ball that touches it loses four fifths of its speed, at most once a
//                       second (BallBrakeSet).
// and, for a table's own update, a ball resting in a zone of the table (BallToys_RestInZone).
// Their resets act on the machine's resets only (kinds 1, 2 and 5).

#include "objects/CPBUnique.h"

#include <cstdint>

class CPBBall;

struct VanishRampState {
    int32_t hideCountdown; // updates (or ms, by the table's own update) the ramp still lets balls through
    CPBBall* ball;         // the ball that touched it in this update; null none
    float slowSpeed;       // the toy's first value
    int32_t hideTime;      // the second, whole: the length of one hiding
    int32_t direction;     // the third, whole, for a table whose update tests the ball's way (0 else)
};

// The state (nothing kept), the ramp colliding. 1.
int VanishRamp_OnCreate(CPBUnique* toy);
// A touching ball is kept while the ramp is not hidden. 1.
int VanishRamp_OnActorEvent(CPBUnique* toy, ContactRecord* contact);
// Machine resets: colliding again, nothing kept. 1.
int VanishRamp_OnReset(CPBUnique* toy, int kind);

// The hold-off of a toy whose state is a SoundTriggerState (a millisecond count first) back to 0
// on the machine's resets. 1.
int HoldOffTimer_Reset(CPBUnique* toy, int kind);

// The ball brake's callbacks: create, the hold-off's count-down, the brake on contact, the
// hold-off's reset. 1.
int BallBrakeSet(CPBUnique* toy);
int BallBrake_OnActorEvent(CPBUnique* toy, ContactRecord* contact);

// A ball in play inside a table's rest zone (inside) is weightless, left alone by the ball-control
// steering and by the attendant's ball rescue, meets other balls softly (restitution 0.001) and
// makes no ball-to-ball click for 2 s; outside, the flags clear and the restitution is 0.5 again
// (the quiet time runs out by itself).
void BallToys_RestInZone(CPBBall* ball, bool inside);

#pragma once

// A hole that swirls a caught ball in a shrinking circle before it drops it: the ball is held
// (stopped, its rolling sound silent), spirals in from the start radius at 30 degrees an update,
// speeding up by 1 an update to 75, and drops at the centre in play when its hold time is out; the
// ball that dropped or was refused is ignored for a second. A table's contact callback decides
// whether to catch (HoleSwirl_TryCatch) and adds its own sounds or conditions.

#include "engine/Vector.h"
#include "objects/CPBUnique.h"

#include <cstdint>

class CPBBall;

struct HoleSwirlState {
    int32_t holdMs;
    int32_t ignoreMs;
    CPBBall* heldBall;
    CPBBall* lastBall;
    CVector3 centre;
    CVector3 offset;
    float radius;
    int32_t angle;       // degrees
    float speed;         // degrees a frame
    int32_t catchChance; // in 101: a draw of 0 to 100 below it catches
    float startRadius;
    float radiusStep;
    float holdTimeMs;
};

constexpr int32_t kHoleSwirlIgnoreMs = 1000;

// Whether the hole may take this ball (none held, not the ball it ignores).
bool HoleSwirl_Free(const HoleSwirlState& s, const CPBBall* ball);
// The draw for a free hole: the ball caught and held, or refused and ignored for a second. True
// when caught.
bool HoleSwirl_TryCatch(HoleSwirlState& s, CPBBall* ball);
// The swirl of the held ball, its drop, and the ignore time. 1.
int HoleSwirl_OnUpdate(CPBUnique* toy);
// No ball held or ignored; the hole's settings kept. 1.
int HoleSwirl_OnReset(CPBUnique* toy, int kind);

// The hole that takes half the balls while one ball alone is active: centred on the toy's first
// three values, a ball held 900 ms from a radius of 6 shrinking by 0.05 an update.
int HoleSwirl_OnCreateHalf(CPBUnique* toy);
// Its contact's draw: 1 caught, 0 refused, -1 no draw (not a free ball, or not one ball active);
// the table plays its own sound for each outcome.
int HoleSwirl_ContactHalf(CPBUnique* toy, ContactRecord* contact);

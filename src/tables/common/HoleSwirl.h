#pragma once

// A hole that swirls a caught ball in a shrinking circle before it drops it: the ball is held
// (stopped, its rolling sound silent), spirals in from the start radius at 30 degrees an update,
// speeding up by 1 an update to 75, and drops at the centre in play when its hold time is out; the
// ball that dropped or was refused is ignored for a second. A table's contact callback decides
// whether to catch (HoleSwirl_TryCatch) and adds its own sounds or conditions.

#include "engine/Vector.h"

#include <cstdint>

class CPBBall;
class CPBUnique;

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

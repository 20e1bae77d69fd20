/*
 * Holds a ball caught by a random draw and moves it by hand around a centre until a timer drops
 * it. A contact callback asks HoleSwirl_Free, then HoleSwirl_TryCatch, which fills the state that
 * HoleSwirl_OnUpdate works from. The hold and ignore countdowns are separate, so one ball can be
 * held while another is still ignored.
 */
#include "tables/common/HoleSwirl.h"

#include "engine/Random.h"
#include "objects/CPBBall.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "platform/FrameTiming.h"

#include <cmath>

bool HoleSwirl_Free(const HoleSwirlState& s, const CPBBall* ball) {
    return ball && !s.heldBall && ball != s.lastBall;
}

bool HoleSwirl_TryCatch(HoleSwirlState& s, CPBBall* ball) {
    // With a chance of 50 the draws 0 to 49 catch. A refused ball is remembered, or its next
    // contact would draw again.
    if (RandomNext() % 101 >= s.catchChance) {
        s.lastBall = ball;
        s.ignoreMs = kHoleSwirlIgnoreMs;
        return false;
    }
    // Must come out at 1 or more: HoleSwirl_OnUpdate moves and releases the ball only from a
    // positive holdMs.
    s.holdMs = int32_t(s.holdTimeMs);
    s.heldBall = ball;
    s.radius = s.startRadius;
    s.speed = 30.0f;
    ball->SetStopped(1); // held, its rolling sound silent
    return true;
}

int HoleSwirl_OnUpdate(CPBUnique* toy) {
    HoleSwirlState* s = PBUnique_State<HoleSwirlState>(toy);
    if (!s) return 1;
    if (s->holdMs > 0) {
        s->holdMs -= gFrameTimeMs;
        if (s->holdMs < 1) {
            if (s->heldBall) {
                s->heldBall->SetStopped(0);
                s->heldBall->SetPosition(s->centre.x, s->centre.y, s->centre.z);
            }
            s->holdMs = 0;
            s->lastBall = s->heldBall;
            // The block below already takes this update's time off, so at 16 ms a frame 984 are
            // left.
            s->ignoreMs = kHoleSwirlIgnoreMs;
            s->heldBall = nullptr;
        } else if (s->heldBall) {
            s->angle += int32_t(s->speed);
            if (s->angle > 360) s->angle -= 360;
            const double a = double(360 - s->angle) * 0.017453292;
            const float r = s->radius;
            // Turns the vector (r, r), so the ball circles at r times the square root of 2: a
            // radius of 6 puts it about 8.5 from the centre.
            s->offset.x = float(r * std::cos(a) - r * std::sin(a));
            s->offset.y = float(r * std::sin(a) + r * std::cos(a));
            s->radius -= s->radiusStep;
            if (s->radius < 0.5f) s->radius = 0.5f;
            s->speed += 1.0f;
            if (s->speed > 75.0f) s->speed = 75.0f;
            s->heldBall->SetPosition(s->centre.x + s->offset.x, s->centre.y + s->offset.y, s->centre.z);
            s->heldBall->SetVelocity(0.0f, 0.0f, 0.0f);
        }
    }
    if (s->ignoreMs > 0) {
        s->ignoreMs -= gFrameTimeMs;
        if (s->ignoreMs < 1) {
            s->ignoreMs = 0;
            s->lastBall = nullptr;
        }
    }
    return 1;
}

int HoleSwirl_OnReset(CPBUnique* toy, int) {
    if (HoleSwirlState* s = PBUnique_State<HoleSwirlState>(toy)) {
        // Copied out first because the assignment clears the whole block, angle and timers
        // included.
        const HoleSwirlState kept = *s;
        *s = HoleSwirlState{};
        s->centre = kept.centre;
        s->catchChance = kept.catchChance;
        s->startRadius = kept.startRadius;
        s->radiusStep = kept.radiusStep;
        s->holdTimeMs = kept.holdTimeMs;
    }
    return 1;
}

int HoleSwirl_OnCreateHalf(CPBUnique* toy) {
    HoleSwirlState* s = PBUnique_MakeState<HoleSwirlState>(toy);
    if (!s) return 0;
    s->centre = {toy->params[0], toy->params[1], toy->params[2]};
    s->catchChance = 50;
    s->startRadius = 6.0f;
    s->radiusStep = 0.05f;
    s->holdTimeMs = 900.0f;
    return 1;
}

int HoleSwirl_ContactHalf(CPBUnique* toy, ContactRecord* contact) {
    HoleSwirlState* s = PBUnique_State<HoleSwirlState>(toy);
    CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    CPBTable* table = toy && toy->mTable ? toy->mTable : gCurrentTable;
    // HoleSwirl_Free also turns down a null ball, which HoleSwirl_TryCatch would use unchecked.
    if (!s || !table || !HoleSwirl_Free(*s, ball) || table->CountActiveBalls() != 1) return -1;
    return HoleSwirl_TryCatch(*s, ball) ? 1 : 0;
}

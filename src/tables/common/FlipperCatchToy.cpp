/*
 * Notes a ball on contact and acts on it in the next update, for a catch that throws the ball and
 * one that keeps it. The create must run first, since it makes the state that the contact,
 * solenoid, update and reset callbacks share. The contact and reset callbacks serve both forms. In
 * the throwing form the noted ball lasts until the end of one update; in the holding form it lasts
 * longer only while the ball is held.
 */
#include "tables/common/FlipperCatchToy.h"

#include "objects/CPBBall.h"
#include "objects/CPBFlipper.h"
#include "objects/PBObjectKit.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "tables/common/CaptiveBallToys.h"
#include "tables/common/ReelToys.h"

namespace flipper_catch {
constexpr float kHalfTravel = 0.5f;
} // namespace flipper_catch

// A name that finds nothing, or an object that is not a flipper, leaves a null flipper and still
// answers 1; the toy then does nothing.
int FlipperCatch_Create(CPBUnique* toy, const char* flipperName) {
    FlipperCatchState* s = PBUnique_MakeState<FlipperCatchState>(toy);
    if (!s) return 0;
    s->flipper = gCurrentTable ? dynamic_cast<CPBFlipper*>(gCurrentTable->FindObject(flipperName)) : nullptr;
    s->catchVelocity = {toy->params[0], toy->params[1], toy->params[2]};
    return 1;
}

int FlipperCatch_OnActorEvent(CPBUnique* toy, ContactRecord* contact) {
    FlipperCatchState* s = PBUnique_State<FlipperCatchState>(toy);
    // A travel of 0 falls back to half: a flipper at 0.5 catches nothing, one at 0.51 does.
    const float travel = s && s->travel > 0.0f ? s->travel : flipper_catch::kHalfTravel;
    if (s && s->flipper && !s->caughtBall && s->flipper->mRaiseFraction > travel)
        s->caughtBall = CaptiveBall_ContactBall(contact);
    return 1;
}

int FlipperCatch_OnUpdate(CPBUnique* toy) {
    FlipperCatchState* s = PBUnique_State<FlipperCatchState>(toy);
    if (!s || !s->flipper) return 1;
    CPBFlipper& flipper = *s->flipper;
    if (!s->caughtBall) {
        // With no ball noted since the last update, a flipper standing at a set percentage is let
        // fall again.
        if (flipper.mState == kPBFlipperPercentHeld) flipper.mState = kPBFlipperFalling;
    } else if (flipper.mState == kPBFlipperFalling && flipper.mRaiseFraction <= flipper_catch::kHalfTravel) {
        flipper.SetAnglePercent(flipper_catch::kHalfTravel);
        PBBall_SetAllVelocities(s->caughtBall, s->catchVelocity);
    }
    s->caughtBall = nullptr;
    return 1;
}

int FlipperCatch_OnReset(CPBUnique* toy, int) {
    if (FlipperCatchState* s = PBUnique_State<FlipperCatchState>(toy)) {
        s->caughtBall = nullptr;
        s->held = s->stopped = 0;
    }
    return 1;
}

int FlipperCatch_Install(CPBUnique* toy, int (*create)(CPBUnique*)) {
    ReelToys_Install(toy, {.create = create, .update = FlipperCatch_OnUpdate, .contact = FlipperCatch_OnActorEvent,
                           .reset = FlipperCatch_OnReset});
    // Set after the install, which is given no solenoid callback: a coil event is answered and
    // changes nothing.
    toy->onSolenoid = [](CPBUnique*, int, int) { return 1; };
    return 1;
}

int FlipperHold_Create(CPBUnique* toy, const FlipperHoldSpec& spec) {
    if (!FlipperCatch_Create(toy, spec.flipper)) return 0;
    FlipperCatchState* s = PBUnique_State<FlipperCatchState>(toy);
    s->travel = spec.travel;
    s->place = spec.place;
    return 1;
}

int FlipperHold_OnSolenoid(CPBUnique* toy, int state, int) {
    FlipperCatchState* s = PBUnique_State<FlipperCatchState>(toy);
    // A ball already held is left alone, so that stopped marks only a ball that the update may
    // have to release.
    if (s && state == 1 && s->caughtBall && !s->held) {
        s->caughtBall->SetStopped(1);
        s->stopped = 1;
    }
    return 1;
}

int FlipperHold_OnUpdate(CPBUnique* toy) {
    FlipperCatchState* s = PBUnique_State<FlipperCatchState>(toy);
    if (!s || !s->flipper) return 1;
    CPBFlipper& flipper = *s->flipper;
    if (CPBBall* ball = s->caughtBall) {
        if (flipper.mState == kPBFlipperFalling && flipper.mRaiseFraction <= s->travel) {
            flipper.SetAnglePercent(s->travel);
            // The ball is placed once, as the hold begins; a flipper that falls again during the
            // hold only has its angle set back.
            if (!s->held) {
                ball->SetPosition(s->place.x, s->place.y, s->place.z);
                ball->SetStopped(1);
            }
            s->held = 1;
            // The hold owns the stop from here, so the release at the end of the update must not
            // undo it.
            s->stopped = 0;
        }
        if (s->held && (flipper.mState == kPBFlipperRising || flipper.mState == kPBFlipperHeld)) {
            s->held = 0;
            ball->SetStopped(0);
            // Clearing the velocities makes the ball leave from rest.
            PBBall_SetAllVelocities(ball, {});
        }
    }
    if (!s->held) {
        // The stop must be lifted before the pointer is dropped, or nothing would remember which
        // ball to release.
        if (s->caughtBall && s->stopped) s->caughtBall->SetStopped(0);
        s->stopped = 0;
        s->caughtBall = nullptr;
    }
    return 1;
}

int FlipperHold_Install(CPBUnique* toy, int (*create)(CPBUnique*)) {
    return ReelToys_Install(toy, {.create = create,
                                  .update = FlipperHold_OnUpdate,
                                  .contact = FlipperCatch_OnActorEvent,
                                  .solenoid = FlipperHold_OnSolenoid,
                                  .reset = FlipperCatch_OnReset});
}

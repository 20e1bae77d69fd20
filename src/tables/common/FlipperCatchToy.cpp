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

int FlipperCatch_Create(CPBUnique* toy, const char* flipperName) {
    FlipperCatchState* s = PBUnique_MakeState<FlipperCatchState>(toy);
    if (!s) return 0;
    s->flipper = gCurrentTable ? dynamic_cast<CPBFlipper*>(gCurrentTable->FindObject(flipperName)) : nullptr;
    s->catchVelocity = {toy->params[0], toy->params[1], toy->params[2]};
    return 1;
}

int FlipperCatch_OnActorEvent(CPBUnique* toy, ContactRecord* contact) {
    FlipperCatchState* s = PBUnique_State<FlipperCatchState>(toy);
    if (s && s->flipper && !s->caughtBall && s->flipper->mRaiseFraction > flipper_catch::kHalfTravel)
        s->caughtBall = CaptiveBall_ContactBall(contact);
    return 1;
}

int FlipperCatch_OnUpdate(CPBUnique* toy) {
    FlipperCatchState* s = PBUnique_State<FlipperCatchState>(toy);
    if (!s || !s->flipper) return 1;
    CPBFlipper& flipper = *s->flipper;
    if (!s->caughtBall) {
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
    toy->onSolenoid = [](CPBUnique*, int, int) { return 1; };
    return 1;
}

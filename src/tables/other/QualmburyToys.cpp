/*
 * Moves a sliding toy between two ends and takes a ramp out of the physics for a while after an
 * unsuitable ball. For the fault, a solenoid pulse only chooses the motion, FaultUpdate carries it
 * out step by step, and Settle brings the switch and linked objects into line at either end. For
 * the ramp, RampUpdate judges the ball noted in the shared ramp state and counts down to the
 * ramp's return. The two Set functions at the end install these callbacks.
 */
#include "emu/core/EmuSwitches.h"
#include "objects/BallActors.h"
#include "objects/CPBBall.h"
#include "objects/CPBUnique.h"
#include "scene/CActor.h"
#include "scene/CSimObject.h"
#include "tables/common/BallToys.h"
#include "tables/common/ReelToys.h"
#include "tables/other/Qualmbury.h"

namespace qualmbury_toys {

constexpr int kFaultSwitch = 42;

void SetActive(CPBTableObject* object, int active) {
    if (object) object->mAffectsPhysics = active;
}

// ---- Fault ----

void Place(const QualmburyFaultState* s) {
    // Progress scales the whole travel: rest 10, travel 4 and progress 0.5 give 12.
    PBActor_SetPosition(s->actor, s->rest + s->travel * s->progress);
}

// At rest (out false) or out: the switch, and which of the two linked objects balls meet.
void Settle(QualmburyFaultState* s, bool out) {
    s->motion = out ? kQualmburyFaultOut : kQualmburyFaultRest;
    // Progress is set to the exact end, which removes any overshoot: steps of 0.3 reach 1.2 and
    // become 1.
    s->progress = out ? 1.0f : 0.0f;
    Emu_SetSwitch(kFaultSwitch, out ? 1 : 0);
    SetActive(s->second, out ? 1 : 0);
    SetActive(s->first, out ? 0 : 1);
}

int FaultCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<QualmburyFaultState>(toy);
    if (!s) return 0;
    *s = {};
    s->first = toy->LinkedObject(0);
    s->second = toy->LinkedObject(1);
    s->actor = toy->GetActor();
    // Without an actor or transform, rest keeps the zero given by the clearing above.
    if (CSimObject* sim = s->actor ? s->actor->GetTransform() : nullptr) s->rest = sim->GetPosition();
    s->travel = {toy->params[0], toy->params[1], toy->params[2]};
    s->step = toy->params[3];
    Settle(s, false);
    Place(s);
    return 1;
}

int FaultSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<QualmburyFaultState>(toy);
    if (!s || state != 1) return 1;
    // A pulse during a move matches neither case and is dropped, so the fault cannot turn round
    // halfway.
    if (s->motion == kQualmburyFaultRest)
        s->motion = kQualmburyFaultMovingOut;
    else if (s->motion == kQualmburyFaultOut)
        s->motion = kQualmburyFaultBack;
    return 1;
}

int FaultUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<QualmburyFaultState>(toy);
    if (!s) return 1;
    // Until Settle runs, the switch and both linked objects keep the state of the end just left.
    // The step must be positive, or the end is never reached.
    if (s->motion == kQualmburyFaultMovingOut) {
        s->progress += s->step;
        if (s->progress >= 1.0f) Settle(s, true);
    } else if (s->motion == kQualmburyFaultBack) {
        s->progress -= s->step;
        if (s->progress <= 0.0f) Settle(s, false);
    } else {
        return 1;
    }
    Place(s);
    return 1;
}

int FaultReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<QualmburyFaultState>(toy);
    if (!s || ReelToys_ResetKind(kind) != 2) return 1;
    Settle(s, false);
    Place(s);
    return 1;
}

// ---- Vanishing ramp ----

int RampCreate(CPBUnique* toy) {
    if (!VanishRamp_OnCreate(toy)) return 0;
    auto* s = PBUnique_State<VanishRampState>(toy);
    // The range is tested before the cast: 2.9 gives 2, but -0.5 gives -1 where plain truncation
    // would give 0.
    const float mode = toy->params[2];
    s->direction = mode >= 0.0f && mode < 3.0f ? int32_t(mode) : -1; // any other: no wrong way
    return 1;
}

// The comparisons are strict, so a ball with no speed along the axis is not going the wrong way.
bool WrongWay(int direction, const CVector3& v) {
    switch (direction) {
    case 0:
        return v.x < 0.0f;
    case 1:
        return v.y < 0.0f;
    case 2:
        return v.x > 0.0f;
    default:
        return false;
    }
}

// A ball too slow or going the wrong way opens the ramp for its open time.
int RampUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<VanishRampState>(toy);
    if (!s) return 1;
    if (s->ball) {
        const CVector3 v = s->ball->mVelocity;
        if (v.Length() < s->slowSpeed || WrongWay(s->direction, v)) {
            s->hideCountdown = s->hideTime;
            toy->mAffectsPhysics = 0;
        }
        // Clearing the ball makes each noted contact count once. An update that handles a ball
        // does not count down, and another failing ball starts the full time again.
        s->ball = nullptr;
    } else if (s->hideCountdown > 0 && --s->hideCountdown == 0) {
        toy->mAffectsPhysics = 1;
    }
    return 1;
}

} // namespace qualmbury_toys

int QualmburyFaultSet(CPBUnique* toy) {
    using namespace qualmbury_toys;
    return ReelToys_Install(
        toy, {.create = FaultCreate, .update = FaultUpdate, .solenoid = FaultSolenoid, .reset = FaultReset});
}

int QualmburyVanishRampSet(CPBUnique* toy) {
    using namespace qualmbury_toys;
    return ReelToys_Install(toy, {.create = RampCreate,
                                  .update = RampUpdate,
                                  .contact = VanishRamp_OnActorEvent,
                                  .reset = VanishRamp_OnReset});
}

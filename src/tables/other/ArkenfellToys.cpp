/*
 * Moves three toys: a wheel that spins under a solenoid, a trap that throws a fast ball back out
 * from a fixed place, and a backglass wheel turned by a stepper motor. Each toy keeps its own
 * state, made by its create callback and fetched again by the others. The spinning wheel and the
 * trap do their work in update, after a solenoid or contact callback has left a note in the state.
 * The backglass wheel has no update; ArkenfellBGWheel_Drive moves it whenever the motor lines are
 * written.
 */
#include "emu/core/EmuSwitches.h"
#include "objects/BallActors.h"
#include "objects/CPBBall.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "platform/FrameTiming.h"
#include "scene/CActor.h"
#include "scene/CSimObject.h"
#include "tables/common/ReelToys.h"
#include "tables/other/Arkenfell.h"

namespace arkenfell_toys {

constexpr float kWheelDegreesPerMs = 0.0654f;
constexpr int32_t kWheelRunOn = 100;
constexpr float kCaptureSpeed = 30.0f;
constexpr int kWheelSteps = 200;
constexpr int kWheelSwitch = 41;
constexpr float kWheelBackDegrees = 15.0f;

CVector3 RotationOf(CActor* actor) {
    CSimObject* sim = actor ? actor->GetTransform() : nullptr;
    return sim ? *sim->GetRotation() : CVector3{};
}

// ---- Spinning wheel ----

int WheelCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<ArkenfellWheelState>(toy);
    if (!s) return 0;
    *s = {toy->GetActor(), 0, 0};
    return 1;
}

int WheelSolenoid(CPBUnique* toy, int state, int) {
    if (auto* s = PBUnique_State<ArkenfellWheelState>(toy)) {
        if (state == 1) s->spinning = 1;
        if (state == 0) s->runOn = kWheelRunOn;
    }
    return 1;
}

int WheelUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<ArkenfellWheelState>(toy);
    if (!s) return 1;
    if (s->spinning && s->actor) {
        CVector3 r = RotationOf(s->actor);
        // Scaled by elapsed time, so the speed does not depend on the frame rate: a 16 ms frame
        // turns the wheel 16 * 0.0654 = 1.05 degrees.
        r.y += float(gFrameTimeMs) * kWheelDegreesPerMs;
        if (r.y > 360.0f) r.y -= 360.0f;
        PBActor_SetRotation(s->actor, r);
    }
    // Counted down after the turn above, so a run-on of 100 gives 100 more updates of movement
    // before spinning is cleared.
    if (s->runOn > 0 && --s->runOn == 0) s->spinning = 0;
    return 1;
}

int WheelReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<ArkenfellWheelState>(toy);
    if (s && ReelToys_ResetKind(kind) == 2) s->spinning = s->runOn = 0;
    return 1;
}

int Nothing(CPBUnique*, ContactRecord*) {
    return 1;
}

// ---- Ball re-launcher ----

int TrapCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<ArkenfellTrapState>(toy);
    if (!s) return 0;
    *s = {nullptr,
          {toy->params[0], toy->params[1], toy->params[2]},
          {toy->params[3], toy->params[4], toy->params[5]}};
    return 1;
}

int TrapContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<ArkenfellTrapState>(toy);
    CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    // Just remembers the ball; TrapUpdate moves it. A ball with y velocity of 30 or less is left
    // alone.
    if (s && ball && ball->mVelocity.y > kCaptureSpeed) s->captured = ball;
    return 1;
}

int TrapUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<ArkenfellTrapState>(toy);
    if (!s || !s->captured) return 1;
    s->captured->SetPosition(s->position.x, s->position.y, s->position.z);
    s->captured->SetVelocity(s->velocity);
    // The previous-frame velocity is overwritten too, so that no trace of the arrival speed
    // remains there.
    s->captured->mPrevFrameVelocity = s->velocity;
    s->captured = nullptr;
    return 1;
}

int TrapReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<ArkenfellTrapState>(toy);
    if (s && ReelToys_ResetKind(kind) == 2) s->captured = nullptr;
    return 1;
}

// ---- Backglass wheel ----

int BGWheelCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<ArkenfellBGWheelState>(toy);
    if (!s) return 0;
    *s = {};
    s->actor = toy->GetActor();
    s->base = RotationOf(s->actor);
    // The offset becomes part of the stored base, so every later turn is measured from the
    // set-back angle.
    s->base.y -= kWheelBackDegrees;
    PBActor_SetRotation(s->actor, s->base);
    return 1;
}

int Solenoid(CPBUnique*, int, int) {
    return 1;
}

} // namespace arkenfell_toys

void ArkenfellBGWheel_Drive(ArkenfellBGWheelState* s, int a, int b) {
    using namespace arkenfell_toys;
    if (!s || s->motor.Follow(a, b, kWheelSteps) == 0) return;
    Emu_SetSwitch(kWheelSwitch, s->motor.position <= 100 ? 1 : 0);
    // One step is 360 / 200 = 1.8 degrees, so position 50 gives 90. The angle is worked out from
    // base and position each time, so rounding does not build up. The switch is closed up to
    // position 100, half a turn.
    const float turn = float(s->motor.position) * 360.0f / float(kWheelSteps);
    PBActor_SetRotation(s->actor, {s->base.x, s->base.y + turn, s->base.z});
}

int ArkenfellWheelSet(CPBUnique* toy) {
    using namespace arkenfell_toys;
    return ReelToys_Install(toy, {.create = WheelCreate,
                                  .update = WheelUpdate,
                                  .contact = Nothing,
                                  .solenoid = WheelSolenoid,
                                  .reset = WheelReset});
}

int ArkenfellTrapSet(CPBUnique* toy) {
    using namespace arkenfell_toys;
    return ReelToys_Install(
        toy, {.create = TrapCreate, .update = TrapUpdate, .contact = TrapContact, .reset = TrapReset});
}

int ArkenfellBGWheelSet(CPBUnique* toy) {
    using namespace arkenfell_toys;
    return ReelToys_Install(toy, {.create = BGWheelCreate, .solenoid = Solenoid});
}

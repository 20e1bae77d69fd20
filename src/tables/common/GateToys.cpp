/*
 * Turns a gate by a depth that grows while contacts push it and shrinks otherwise, and turns a
 * linked front gate by the same amount. A contact only records the push and names the ball to the
 * front gate; the next update moves both actors and clears the push. The front gate uses that name
 * to let the ball through, and forgets it when its countdown ends.
 */
#include "tables/common/GateToys.h"

#include "objects/CPBBall.h"
#include "objects/PBContact.h"
#include "objects/PBObjectKit.h"
#include "table/CPBTable.h"
#include "table/CPBTableObject.h"
#include "tables/common/ReelToys.h"

namespace gate_toys {

constexpr int32_t kPassUpdates = 5;
constexpr float kRiseStep = 0.1f, kFastestRise = -2.0f, kDeepest = 15.0f;
constexpr float kHitSpeed = 2.0f, kTurningBackHitSpeed = 0.1f;
constexpr float kSwitchDepth = 6.0f;
constexpr int kDepthSwitch = 40, kDepthSwitchMs = 100;

int FrontCreate(CPBUnique* toy) {
    return PBUnique_MakeState<FrontGateState>(toy) ? 1 : 0;
}

int FrontUpdate(CPBUnique* toy) {
    // Switched back on each update, because the contact callback turns it off for the passing ball
    // and other balls must still meet the gate.
    toy->mAffectsPhysics = 1;
    FrontGateState* s = PBUnique_State<FrontGateState>(toy);
    if (!s) return 1;
    if (s->countdown > 0) --s->countdown;
    if (s->countdown == 0) s->passingBall = nullptr;
    return 1;
}

int FrontContact(CPBUnique* toy, ContactRecord* contact) {
    FrontGateState* s = PBUnique_State<FrontGateState>(toy);
    // Any ball but the named one gets the ordinary answer 1, as does every contact once the
    // countdown has cleared the name.
    if (!s || !contact || !s->passingBall || Contact_Ball(*contact) != s->passingBall) return 1;
    toy->mAffectsPhysics = 0;
    return 0;
}

int FrontReset(CPBUnique* toy, int kind) {
    FrontGateState* s = PBUnique_State<FrontGateState>(toy);
    if (s && ReelToys_ResetKind(kind)) *s = {};
    return 1;
}

void Turn(CActor* actor, const CVector3& rotation) {
    if (!actor) return;
    PBActor_TurnTo(actor, rotation);
    PBActor_RefreshVolume(actor);
}

} // namespace gate_toys

int GateToys_FrontGateSet(CPBUnique* toy) {
    using namespace gate_toys;
    return ReelToys_Install(toy, {.create = FrontCreate, .update = FrontUpdate, .contact = FrontContact, .reset = FrontReset});
}

int GateToys_SinkingGateCreate(CPBUnique* toy, const SinkingGateForm* form) {
    SinkingGateState* s = PBUnique_MakeState<SinkingGateState>(toy);
    if (!s) return 0;
    s->form = form;
    s->actor = toy->GetActor();
    // Later turns are measured from this rotation and not added up, so rounding cannot make the
    // gate drift.
    s->startRotation = PBActor_Rotation(s->actor);
    s->frontGate = toy->LinkedObject(0);
    s->frontGateActor = s->frontGate ? s->frontGate->GetActor() : nullptr;
    toy->mAffectsPhysics = 0;
    return 1;
}

int GateToys_SinkingGateUpdate(CPBUnique* toy) {
    using namespace gate_toys;
    SinkingGateState* s = PBUnique_State<SinkingGateState>(toy);
    if (!s) return 1;
    if (!s->hit && s->depth == 0.0f) {
        s->speed = 0.0f;
        return 1;
    }
    if (s->hit) {
        // A push against a returning gate first only halts it: at speed -0.5 the push gives 0.1,
        // and a push in the next update gives 2.
        s->speed = s->speed >= 0.0f ? kHitSpeed : kTurningBackHitSpeed;
    } else {
        // The return starts from zero speed, so from 15 the steps 0.1, 0.2, ... reach 0 in the
        // 17th update.
        if (s->speed > 0.0f) s->speed = 0.0f;
        s->speed -= kRiseStep;
        if (s->speed < kFastestRise) s->speed = kFastestRise;
    }
    s->depth += s->speed;
    if (s->depth > kDeepest) {
        s->depth = kDeepest;
        s->speed = 0.0f;
    }
    if (s->depth < 0.0f) s->depth = 0.0f;
    // From rest, pushes in successive updates give 2, 4 and 6, so the third is the first to pulse
    // the switch; it is pulsed again in each update the gate stays this deep.
    if (s->depth >= kSwitchDepth) {
        CPBTable::PulseSwitch(kDepthSwitch, kDepthSwitchMs);
        if (s->form && s->form->turnedDeep) s->form->turnedDeep(toy);
    }
    const float sign = s->form ? s->form->turnSign : 1.0f;
    // At depth 6 a start of 30 becomes 24 with sign +1 and 36 with sign -1.
    const CVector3 turned = {s->startRotation.x, s->startRotation.y, s->startRotation.z - sign * s->depth};
    Turn(s->actor, turned);
    Turn(s->frontGateActor, turned);
    s->hit = 0;
    return 1;
}

int GateToys_SinkingGateContact(CPBUnique* toy, ContactRecord* contact) {
    SinkingGateState* s = PBUnique_State<SinkingGateState>(toy);
    CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    if (!s || !ball) return 0;
    const bool movingUp = ball->mVelocity.y > 0.0f;
    // A ball with no speed along y counts as not moving up; without a form, that is the pushing
    // direction.
    if (movingUp != (s->form && s->form->pushedMovingUp)) return 0;
    s->hit = 1;
    // The front gate's state is written only when the linked object carries the front gate's set.
    auto* front = dynamic_cast<CPBUnique*>(s->frontGate);
    if (FrontGateState* gate = PBUnique_State<FrontGateState>(front)) {
        gate->passingBall = ball;
        gate->countdown = gate_toys::kPassUpdates;
    }
    return 1;
}

#include "objects/CPBBall.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "objects/PBObjectKit.h"
#include "table/CPBTableObject.h"
#include "tables/common/ReelToys.h"
#include "tables/other/Hobbrenna.h"

namespace hobbrenna_toys {

constexpr int32_t kPassUpdates = 5;
constexpr float kRiseStep = 0.1f, kFastestRise = -2.0f, kDeepest = 15.0f;
constexpr float kHitSpeed = 2.0f, kTurningBackHitSpeed = 0.1f;
constexpr float kSwitchDepth = 6.0f;
constexpr int kDepthSwitch = 40, kDepthSwitchMs = 100;
constexpr int32_t kGoalWindow = 60;

// ---- Front gate ----

int FrontCreate(CPBUnique* toy) {
    return PBUnique_MakeState<HobbrennaFrontGateState>(toy) ? 1 : 0;
}

int FrontUpdate(CPBUnique* toy) {
    toy->mAffectsPhysics = 1;
    HobbrennaFrontGateState* s = PBUnique_State<HobbrennaFrontGateState>(toy);
    if (!s) return 1;
    if (s->countdown > 0) --s->countdown;
    if (s->countdown == 0) s->passingBall = nullptr;
    return 1;
}

int FrontContact(CPBUnique* toy, ContactRecord* contact) {
    HobbrennaFrontGateState* s = PBUnique_State<HobbrennaFrontGateState>(toy);
    if (!s || !contact || !s->passingBall || Contact_Ball(*contact) != s->passingBall) return 1;
    toy->mAffectsPhysics = 0;
    return 0;
}

int FrontReset(CPBUnique* toy, int kind) {
    HobbrennaFrontGateState* s = PBUnique_State<HobbrennaFrontGateState>(toy);
    if (s && ReelToys_ResetKind(kind)) *s = {};
    return 1;
}

// ---- Diverter gate ----

int DiverterCreate(CPBUnique* toy) {
    HobbrennaDiverterState* s = PBUnique_MakeState<HobbrennaDiverterState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->startRotation = PBActor_Rotation(s->actor);
    s->frontGate = toy->LinkedObject(0);
    s->frontGateActor = s->frontGate ? s->frontGate->GetActor() : nullptr;
    toy->mAffectsPhysics = 0;
    return 1;
}

void Turn(CActor* actor, const CVector3& rotation) {
    if (!actor) return;
    PBActor_TurnTo(actor, rotation);
    PBActor_RefreshVolume(actor);
}

int DiverterUpdate(CPBUnique* toy) {
    using namespace hobbrenna_toys;
    HobbrennaDiverterState* s = PBUnique_State<HobbrennaDiverterState>(toy);
    if (!s) return 1;
    if (!s->hit && s->depth == 0.0f) {
        s->speed = 0.0f;
        return 1;
    }
    if (s->hit) {
        s->speed = s->speed >= 0.0f ? kHitSpeed : kTurningBackHitSpeed;
    } else {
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
    if (s->depth >= kSwitchDepth) {
        CPBTable::PulseSwitch(kDepthSwitch, kDepthSwitchMs);
        if (auto* table = dynamic_cast<CPBTableHobbrenna*>(toy->mTable)) table->ArmGoalWindow(0, kGoalWindow);
    }
    const CVector3 turned = {s->startRotation.x, s->startRotation.y, s->startRotation.z - s->depth};
    Turn(s->actor, turned);
    Turn(s->frontGateActor, turned);
    s->hit = 0;
    return 1;
}

int DiverterContact(CPBUnique* toy, ContactRecord* contact) {
    HobbrennaDiverterState* s = PBUnique_State<HobbrennaDiverterState>(toy);
    CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    if (!s || !ball || ball->mVelocity.y > 0.0f) return 0;
    s->hit = 1;
    auto* front = dynamic_cast<CPBUnique*>(s->frontGate);
    if (HobbrennaFrontGateState* gate = PBUnique_State<HobbrennaFrontGateState>(front)) {
        gate->passingBall = ball;
        gate->countdown = kPassUpdates;
    }
    return 1;
}

} // namespace hobbrenna_toys

int HobbrennaFrontGateSet(CPBUnique* toy) {
    using namespace hobbrenna_toys;
    return ReelToys_Install(toy, {.create = FrontCreate,
                                  .update = FrontUpdate,
                                  .contact = FrontContact,
                                  .reset = FrontReset});
}

int HobbrennaDiverterGateSet(CPBUnique* toy) {
    using namespace hobbrenna_toys;
    return ReelToys_Install(toy, {.create = DiverterCreate, .update = DiverterUpdate, .contact = DiverterContact});
}

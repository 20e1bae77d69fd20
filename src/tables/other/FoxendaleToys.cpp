/*
 * Supplies the callbacks for the table's two gates, which ReelToys_Install binds to the toy. The
 * front gate keeps its swing in a state record made at creation: a contact loads the countdown,
 * and the update callback then turns the linked actor until both phases have run. The diverter
 * needs no motion after its creation, so its later callbacks just answer 1.
 */
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "table/CPBTableObject.h"
#include "tables/common/ReelToys.h"
#include "tables/other/Foxendale.h"

namespace foxendale_toys {

constexpr int32_t kPhaseUpdates = 5;
constexpr float kSwingStep = 5.0f, kOpenAngle = 30.0f, kDiverterTurn = 34.4f;

void SetCollision(CPBTableObject* object, int on) {
    if (object) object->mAffectsPhysics = on;
}

// ---- Front gate: a hit swings the linked flap up for five updates, then down for five ----

int GateCreate(CPBUnique* toy) {
    FoxendaleGateFrontState* s = PBUnique_MakeState<FoxendaleGateFrontState>(toy);
    if (!s) return 0;
    s->linked = toy->LinkedObject(0);
    s->linkedActor = s->linked ? s->linked->GetActor() : nullptr;
    s->closedRotation = PBActor_Rotation(s->linkedActor);
    s->openRotation = {s->closedRotation.x + kOpenAngle, s->closedRotation.y, s->closedRotation.z};
    return 1;
}

int GateContact(CPBUnique* toy, ContactRecord*) {
    FoxendaleGateFrontState* s = PBUnique_State<FoxendaleGateFrontState>(toy);
    if (!s) return 1;
    // A hit during a swing restarts the opening phase from the flap's present angle. The toy
    // itself stops colliding until that phase ends.
    s->countdown = kPhaseUpdates;
    s->opening = 1;
    SetCollision(toy, 0);
    SetCollision(s->linked, 0);
    return 1;
}

int GateUpdate(CPBUnique* toy) {
    FoxendaleGateFrontState* s = PBUnique_State<FoxendaleGateFrontState>(toy);
    if (!s || s->countdown <= 0) return 1;
    --s->countdown;
    CVector3 rotation = PBActor_Rotation(s->linkedActor);
    // Five steps of 5 lift a closed flap by 25, short of the limit of 30. After a hit partway
    // down, at 15 above closed, three steps reach the limit and the other two do nothing.
    if (s->opening && rotation.x < s->openRotation.x) rotation.x += kSwingStep;
    if (!s->opening && rotation.x > s->closedRotation.x) rotation.x -= kSwingStep;
    if (s->linkedActor) PBActor_TurnTo(s->linkedActor, rotation);
    if (s->countdown > 0) return 1;
    // When the closing phase ends, the flap is set to the stored rotation, because five steps down
    // from 30 still leave it 5 open.
    if (s->opening)
        s->countdown = kPhaseUpdates; // the closing phase follows
    else if (s->linkedActor)
        PBActor_TurnTo(s->linkedActor, s->closedRotation);
    s->opening = 0;
    SetCollision(toy, 1);
    return 1;
}

int GateReset(CPBUnique* toy, int kind) {
    FoxendaleGateFrontState* s = PBUnique_State<FoxendaleGateFrontState>(toy);
    if (s && ReelToys_ResetKind(kind)) s->countdown = 0;
    return 1;
}

// ---- Diverter gate: turned once at creation ----

int DiverterCreate(CPBUnique* toy) {
    FoxendaleDiverterGateState* s = PBUnique_MakeState<FoxendaleDiverterGateState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->rotation = PBActor_Rotation(s->actor);
    s->rotation.z += kDiverterTurn;
    if (s->actor) PBActor_TurnTo(s->actor, s->rotation);
    return 1;
}

int Answer(CPBUnique*, ContactRecord*) {
    return 1;
}

int Still(CPBUnique*) {
    return 1;
}

} // namespace foxendale_toys

int FoxendaleGateFrontSet(CPBUnique* toy) {
    using namespace foxendale_toys;
    return ReelToys_Install(
        toy, {.create = GateCreate, .update = GateUpdate, .contact = GateContact, .reset = GateReset});
}

int FoxendaleDiverterGateSet(CPBUnique* toy) {
    using namespace foxendale_toys;
    return ReelToys_Install(toy, {.create = DiverterCreate, .update = Still, .contact = Answer});
}

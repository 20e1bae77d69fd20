/*
 * Turns a visor with the target bank in every update and accepted reset, working from the rotation
 * stored at creation so that no error adds up.
 */
#include "tables/common/VisorToy.h"

#include "objects/CPBObjectBank.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "tables/common/ReelToys.h"

namespace visor_toy {

float BankPart(const CPBObjectBank* bank) {
    // The test also keeps the division from a travel of 0. A depth of 10 in a travel of 40 gives
    // 0.25, which takes 5 degrees off x when the visor's travel is 20.
    if (!bank || !(bank->mTravel > 0.0f)) return 0.0f;
    return bank->mDepth / bank->mTravel;
}

void Place(VisorState* s) {
    if (s && s->actor) PBActor_TurnTo(s->actor, Visor_Rotation(*s, BankPart(s->bank)));
}

int Create(CPBUnique* toy) {
    VisorState* s = PBUnique_MakeState<VisorState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    // Must be read before Place first turns the actor, or the rest rotation would already contain
    // the bank's part.
    s->baseRot = s->actor ? PBActor_Rotation(s->actor) : CVector3{};
    s->travel = toy->params[0];
    const CPBTable* table = toy->mTable ? toy->mTable : gCurrentTable;
    s->bank = table ? dynamic_cast<CPBObjectBank*>(table->FindObject("TargetBank")) : nullptr;
    Place(s);
    return 1;
}

int Update(CPBUnique* toy) {
    Place(PBUnique_State<VisorState>(toy));
    return 1;
}

int Reset(CPBUnique* toy, int kind) {
    if (ReelToys_ResetKind(kind)) Place(PBUnique_State<VisorState>(toy));
    return 1;
}

} // namespace visor_toy

CVector3 Visor_Rotation(const VisorState& state, float part) {
    return {state.baseRot.x - part * state.travel, state.baseRot.y, state.baseRot.z};
}

int VisorToySet(CPBUnique* toy) {
    using namespace visor_toy;
    return ReelToys_Install(toy, {.create = Create, .update = Update, .reset = Reset});
}

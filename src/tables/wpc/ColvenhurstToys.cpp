/*
 * Turns three reel models a step at a time as the ROM writes their motor phases. A hook splits the
 * register value into phase pairs, finds the reel by name in the current table and calls
 * ColvenhurstReel_Step, which moves the model, sets the index switch and marks the reel as moved
 * for the table's sound. The toy callbacks create the state, keep the lamp in step with the
 * machine and return the reel to its start angle.
 */
#include "tables/wpc/ColvenhurstToys.h"

#include "emu/core/EmuSwitches.h"
#include "objects/CPBLamp.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"
#include "tables/wpc/Colvenhurst.h"

namespace colvenhurst_toys {

constexpr float kStartAngle = 76.19573f;
constexpr float kBaseTurn = 92.0f;
constexpr uint32_t kReelTextures = 0xFA3;
constexpr float kSwitchAbove = 4.0f;

void Turn(ColvenhurstReelState* s) {
    if (s->actor) PBActor_TurnTo(s->actor, {s->baseRot.x + s->angle, s->baseRot.y, s->baseRot.z});
}

void Start(ColvenhurstReelState* s) {
    s->angle = kStartAngle;
    Turn(s);
    Emu_SetSwitch(s->switchNo, 0);
}

int ReelCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<ColvenhurstReelState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->baseRot = s->actor ? PBActor_Rotation(s->actor) : CVector3{};
    s->baseRot.x += kBaseTurn;
    if (s->actor) PBActor_TurnTo(s->actor, s->baseRot);
    s->stepAngle = toy->params[0];
    s->switchNo = int32_t(toy->params[1]);
    s->reelIndex = int32_t(toy->params[2]);
    s->lampNo = int32_t(toy->params[6]);
    s->lamp = new CPBLamp();
    s->lamp->Init(s->lampNo, toy->mModel, 0, RomRsid(kReelTextures, uint32_t(toy->params[5])),
                  RomRsid(kReelTextures, uint32_t(toy->params[4])), 0);
    // Comes last, since it needs the base rotation and the switch number set above.
    Start(s);
    return 1;
}

int ReelUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<ColvenhurstReelState>(toy);
    if (!s || !s->lamp) return 1;
    s->lamp->state = CPBTable::IsLampOn(s->lampNo) ? 1 : 0; // lamps past the matrix read as off
    s->lamp->ApplyState();
    s->lamp->Update();
    return 1;
}

int ReelReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<ColvenhurstReelState>(toy);
    if (s && ReelToys_ResetKind(kind) == 2) Start(s);
    return 1;
}

CPBUnique* Reel(const char* name) {
    return gCurrentTable ? dynamic_cast<CPBUnique*>(gCurrentTable->FindObject(name)) : nullptr;
}

} // namespace colvenhurst_toys

ColvenhurstReelState::~ColvenhurstReelState() {
    delete lamp;
}

void ColvenhurstReel_Step(CPBUnique* reel, int phaseA, int phaseB) {
    auto* s = PBUnique_State<ColvenhurstReelState>(reel);
    if (!s) return;
    s->phaseA = phaseA;
    s->phaseB = phaseB;
    // Phases (0,0) (1,0) (1,1) (0,1) are positions 0 to 3.
    const int target = phaseA ? (phaseB ? 2 : 1) : (phaseB ? 3 : 0);
    bool moved = false;
    // A reel moves at most one position a call. Going from 3 to 0 is the forward wrap and must be
    // tested here, or the next branch would see 0 as less than 3 and turn the reel back.
    if (s->position < target || (s->position == 3 && target == 0)) {
        s->position = (s->position + 1) % 4;
        s->angle += s->stepAngle;
        moved = true;
    } else if (target < s->position) {
        s->position -= 1;
        s->angle -= s->stepAngle;
        moved = true;
    }
    if (!moved) return;
    // One correction is enough while a step is less than a full turn. With a step of 7.5, an angle
    // of 355 becomes 362.5 and then 2.5, which is not above 4, so the switch is set to 0.
    if (s->angle >= 360.0f) s->angle -= 360.0f;
    if (s->angle < 0.0f) s->angle += 360.0f;
    colvenhurst_toys::Turn(s);
    Emu_SetSwitch(s->switchNo, s->angle > colvenhurst_toys::kSwitchAbove ? 1 : 0);
    // The reel index comes from a toy parameter, so its range is checked before it marks one of
    // the three flags that the table's Update reads.
    if (auto* table = dynamic_cast<CPBTableColvenhurst*>(gCurrentTable))
        if (s->reelIndex >= 0 && s->reelIndex < 3) table->mReelMoved[size_t(s->reelIndex)] = 1;
}

void ColvenhurstReelHookA(int value) {
    ColvenhurstReel_Step(colvenhurst_toys::Reel("SlotReelA"), (value >> 6) & 1, (value >> 7) & 1);
}

void ColvenhurstReelHookBC(int value) {
    // A value of 0x06 gives reel B the phases 0 and 1 (target 3) and reel C the phases 1 and 0
    // (target 1).
    ColvenhurstReel_Step(colvenhurst_toys::Reel("SlotReelB"), value & 1, (value >> 1) & 1);
    ColvenhurstReel_Step(colvenhurst_toys::Reel("SlotReelC"), (value >> 2) & 1, (value >> 3) & 1);
}

int ColvenhurstReelSet(CPBUnique* toy) {
    using namespace colvenhurst_toys;
    return ReelToys_Install(toy, {.create = ReelCreate, .update = ReelUpdate, .reset = ReelReset});
}

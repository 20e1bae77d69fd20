// Yarrowind's toys: the teeth, a jaw that stands open and closes while its coil is on, and the
// heart, which beats through three models while its coil is on. Each lights lamps of its own.

#include "tables/gottlieb/Yarrowind.h"

#include "engine/ResourceArchive.h"
#include "objects/CPBLamp.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "platform/FrameTiming.h"
#include "scene/CActor.h"
#include "scene/CVisibleObject.h"
#include "tables/common/ReelToys.h"

namespace yarrowind {

constexpr RSID kTeethOn = 0x0EF40005, kTeethOff = 0x0EF40004;
constexpr RSID kHeartOn = 0x0EF400CD, kHeartOff = 0x0EF400CC;
constexpr RSID kHeartModels[3] = {0x0EF60033, 0x0EF60034, 0x0EF60035};
constexpr int kTeethLampBit = 2;   // matrix lamp 3
constexpr int kHeartSolenoidBit = 24;

TeethState::~TeethState() {
    delete lamp;
}

HeartState::~HeartState() {
    for (CPBLampBase* l : lamps) delete l;
}

void ShowLamp(CPBLampBase* lamp, bool on) {
    if (!lamp) return;
    // The state has to be stored first, since ApplyState takes no argument and works from the lamp
    // itself.
    lamp->state = on ? kPBLampOn : kPBLampOff;
    lamp->ApplyState();
    lamp->Update();
}

// ---- The teeth ----

void TeethTurn(TeethState* s) {
    // The angle is added to the rotation read at creation, not to the current one, so repeated
    // turns can't add up to a drift.
    PBActor_TurnTo(s->actor, {s->baseRotation.x, s->baseRotation.y + s->angle, s->baseRotation.z});
}

// Jumps to the open position without passing through the opening motion; creation and reset both
// use it.
void TeethOpen(TeethState* s) {
    s->angle = s->openAngle;
    s->mode = 2;
    TeethTurn(s);
}

int TeethCreate(CPBUnique* toy) {
    TeethState* s = PBUnique_MakeState<TeethState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    // The speed is an angle per update and is not scaled by the frame time. The open angle has to
    // be positive, as closing ends at 0.
    s->speed = toy->params[0];
    s->openAngle = toy->params[1];
    s->baseRotation = PBActor_Rotation(s->actor);
    auto* lamp = new CPBLamp();
    lamp->Init(0, toy->mModel, 0, kTeethOn, kTeethOff, 0);
    s->lamp = lamp;
    // This comes last because it needs the actor, the open angle and the base rotation.
    TeethOpen(s);
    return 1;
}

int TeethSolenoid(CPBUnique* toy, int state, int) {
    TeethState* s = PBUnique_State<TeethState>(toy);
    if (!s) return 1;
    // A change in mid-motion only turns the direction round; the angle is kept, so a half-closed
    // jaw opens again from where it is.
    if (state == 0 && s->mode != 2) s->mode = 1;
    if (state == 1 && s->mode != 0) s->mode = 3;
    return 1;
}

int TeethUpdate(CPBUnique* toy) {
    TeethState* s = PBUnique_State<TeethState>(toy);
    if (!s) return 1;
    ShowLamp(s->lamp, CPBTable::IsLampOn(kTeethLampBit));
    // The last step is clamped: with an open angle of 30 and a speed of 4, 28 goes to 32 and is
    // set back to 30 before the mode becomes open.
    if (s->mode == 1) {
        s->angle += s->speed;
        if (s->angle >= s->openAngle) {
            s->angle = s->openAngle;
            s->mode = 2;
        }
    } else if (s->mode == 3) {
        s->angle -= s->speed;
        if (s->angle <= 0.0f) {
            s->angle = 0.0f;
            s->mode = 0;
        }
    } else {
        // In either end position there is nothing to turn; the lamp has already been refreshed
        // above.
        return 1;
    }
    TeethTurn(s);
    return 1;
}

int TeethReset(CPBUnique* toy, int kind) {
    TeethState* s = PBUnique_State<TeethState>(toy);
    if (s && ReelToys_ResetKind(kind)) TeethOpen(s);
    return 1;
}

// ---- The heart ----

void HeartShow(HeartState* s) {
    CVisibleModelObject* visible = s->actor ? s->actor->GetVisible() : nullptr;
    if (visible && s->models[s->step]) visible->SetModel(s->models[s->step]);
}

// At rest: the first model, and the next beat steps at once.
void HeartRest(HeartState* s) {
    s->mode = 0;
    s->step = 0;
    s->frameTimer = 0.0f;
    HeartShow(s);
}

int HeartCreate(CPBUnique* toy) {
    HeartState* s = PBUnique_MakeState<HeartState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->frameTime = toy->params[0];
    for (int k = 0; k < 3; ++k) {
        // Each model serves twice, as a step of the beat and as the model of its own lamp.
        s->models[k] = static_cast<MeshHeader*>(LoadResource(kHeartModels[k]));
        auto* lamp = new CPBLamp();
        lamp->Init(0, s->models[k], 0, kHeartOn, kHeartOff, 0);
        s->lamps[k] = lamp;
    }
    HeartRest(s);
    return 1;
}

int HeartSolenoid(CPBUnique* toy, int state, int) {
    HeartState* s = PBUnique_State<HeartState>(toy);
    if (!s) return 1;
    // A release during the rise turns the beat back at once, from the step it has reached.
    if (state == 0 && s->mode != 0) s->mode = 3;
    if (state == 1 && s->mode != 2) s->mode = 1;
    return 1;
}

int HeartUpdate(CPBUnique* toy) {
    HeartState* s = PBUnique_State<HeartState>(toy);
    if (!s) return 1;
    const bool lit = CPBTable::IsSolenoidOn(kHeartSolenoidBit);
    // All three lamps follow the coil, whichever model is shown, so a model change never shows a
    // stale lamp.
    for (CPBLampBase* lamp : s->lamps) ShowLamp(lamp, lit);
    if (s->mode != 1 && s->mode != 3) return 1;
    s->frameTimer -= float(gFrameTimeMs);
    if (s->frameTimer > 0.0f) return 1;
    // The timer runs only while the heart moves. After a full beat it still holds a whole step, so
    // the first step back waits that long, unlike the first step after HeartRest.
    s->frameTimer = s->frameTime;
    // The rise goes 0, 1, 2 and ends at 2; the fall goes 2, 1, 0 and ends at 0. The assignments
    // also catch a fall that starts at step 0, where the decrement would give -1 as an index into
    // the models.
    if (s->mode == 1 && ++s->step >= 2) {
        s->step = 2;
        s->mode = 2;
    } else if (s->mode == 3 && --s->step < 1) {
        s->step = 0;
        s->mode = 0;
    }
    HeartShow(s);
    return 1;
}

int HeartReset(CPBUnique* toy, int kind) {
    HeartState* s = PBUnique_State<HeartState>(toy);
    if (s && ReelToys_ResetKind(kind)) HeartRest(s);
    return 1;
}

int TeethSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.create = TeethCreate, .update = TeethUpdate, .solenoid = TeethSolenoid, .reset = TeethReset});
}
int HeartSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.create = HeartCreate, .update = HeartUpdate, .solenoid = HeartSolenoid, .reset = HeartReset});
}

} // namespace yarrowind

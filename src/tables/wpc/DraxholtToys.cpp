/*
 * Animates alien figures that pop up on a coil and dance, and a saucer that swings and carries
 * lamps. An alien's solenoid sets its motion; its update moves it, picks models from the phase's
 * sequence and lets two echo actors trail behind. Reaching the top or the bottom restarts the
 * liveliest phase, which then winds down step by step. The saucer's lamp bits come from the board
 * through DRXSaucerLampsHook, which finds the state in gSaucer; the saucer's update shows them,
 * steps the swing and moves the table's light records along.
 */
#include "tables/wpc/DraxholtToys.h"

#include "engine/Random.h"
#include "engine/ResourceArchive.h"
#include "objects/CPBLamp.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "scene/CActor.h"
#include "scene/CSimObject.h"
#include "scene/CVisibleObject.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"
#include "tables/wpc/Draxholt.h"

namespace draxholt_toys {

constexpr RSID kAlienModels = RomRsid(2980, 41);
constexpr RSID kSaucerLampOff = RomRsid(2978, 150); // + 2k; on one item higher
constexpr RSID kFlasherOff = RomRsid(2978, 140), kFlasherOn = RomRsid(2978, 141);
constexpr int kFlasherSolenoidBit = 22; // solenoid 23
constexpr int kDropDelay = 4, kSoundHoldOff = 10;
constexpr uint8_t kEchoAlphaA = 160, kEchoAlphaB = 96;
enum : int32_t { kDown = 0, kRising = 1, kUp = 2, kFalling = 3 };

// The animation phases: sequences of model numbers, and the positions advanced per advance.
constexpr int32_t kStill[] = {3};
constexpr int32_t kSway[] = {7, 3, 8, 3};
constexpr int32_t kNod[] = {2, 3, 4, 3};
constexpr int32_t kDance[] = {1, 2, 3, 4, 5, 5, 4, 3, 2, 1};
struct Phase {
    const int32_t* sequence;
    int32_t length, step;
};
// Indexed by phase, which runs down from 3 to 0. With its step of 2, kDance started at place 0
// shows places 0, 2, 4, 6 and 8, which are models 1, 3, 5, 4 and 2, before a pass is counted.
constexpr Phase kPhases[4] = {{kStill, 1, 0}, {kSway, 4, 1}, {kNod, 4, 1}, {kDance, 10, 2}};

// The board's hook receives a bare value and no toy, so the saucer's state is kept here for it;
// the last saucer created holds the place.
DraxholtSaucerState* gSaucer = nullptr;

CPBTable* TableOf(const CPBUnique* toy) {
    return toy && toy->mTable ? toy->mTable : gCurrentTable;
}

CActor* LinkedActor(const CPBUnique* toy, int i) {
    CPBTableObject* object = toy->LinkedObject(i);
    return object ? object->GetActor() : nullptr;
}

void SetModel(CActor* actor, void* model) {
    CVisibleModelObject* visible = actor ? actor->GetVisible() : nullptr;
    if (visible && model) visible->SetModel(static_cast<MeshHeader*>(model));
}

void Show(CActor* actor, int visible) {
    if (CVisibleModelObject* v = actor ? actor->GetVisible() : nullptr) v->SetVisible(visible);
}

void ChangeSoundLevel(const CPBUnique* toy, int raise) {
    if (auto* table = dynamic_cast<CPBTableDraxholt*>(TableOf(toy))) table->ChangeAlienSoundLevel(raise);
}

// ---- The alien figures ----

void ApplyPhase(DraxholtAlienState* s) {
    const Phase& phase = kPhases[s->phase & 3];
    s->sequence = phase.sequence;
    s->length = phase.length;
    s->step = phase.step;
    Show(s->echoA, s->phase != 0);
    Show(s->echoB, s->phase != 0);
}

// The figure has just reached its top or its bottom: the lively phase starts again, at the place
// of its sequence that matches the pose it had.
void OnTurn(DraxholtAlienState* s) {
    // The sums may pass the end of kDance's ten places: a turn in phase 2 at position 3 gives 12,
    // which stands for place 2.
    switch (s->phase) {
    case 0:
        s->position += 3;
        break;
    case 1:
        s->position += s->position < 2 ? 3 : 10;
        break;
    case 2:
        s->position += s->position < 3 ? 2 : 9;
        break;
    default:
        s->position += s->position < 5 ? 1 : 8;
        break;
    }
    s->phase = 3;
    ApplyPhase(s);
}

int AlienCreate(CPBUnique* toy) {
    DraxholtAlienState* s = PBUnique_MakeState<DraxholtAlienState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->rest = PBActor_Position(s->actor);
    for (int i = 0; i < kDraxholtAlienModels; ++i) s->models[i] = LoadResource(kAlienModels + RSID(i));
    const float* p = toy->params;
    s->travel = p[0];
    s->speed = p[1];
    // Indexed by phase: the passes to make before the figure drops to the next calmer phase.
    // Phases 0 and 1 share a parameter.
    const int32_t limits[4] = {int32_t(p[5]), int32_t(p[5]), int32_t(p[4]), int32_t(p[3])};
    std::copy(limits, limits + 4, s->loopLimit);
    s->echoA = LinkedActor(toy, 0);
    s->echoB = LinkedActor(toy, 1);
    if (CVisibleModelObject* v = s->echoA ? s->echoA->GetVisible() : nullptr) v->SetAlpha(kEchoAlphaA);
    if (CVisibleModelObject* v = s->echoB ? s->echoB->GetVisible() : nullptr) v->SetAlpha(kEchoAlphaB);
    PBActor_MoveTo(s->actor, s->rest);
    ApplyPhase(s);
    return 1;
}

int AlienUpdate(CPBUnique* toy) {
    DraxholtAlienState* s = PBUnique_State<DraxholtAlienState>(toy);
    if (!s) return 1;
    // Kept from before the switch: in the update where the figure arrives, s->motion has already
    // become kUp or kDown, and without the old value the last move to the exact end height would
    // be skipped.
    const int32_t motion = s->motion;
    switch (motion) {
    case kDown:
        // Counts only at the bottom, so the level this figure raised goes down again once ten
        // updates have been spent there.
        if (s->soundHoldOff > 0 && --s->soundHoldOff == 0) ChangeSoundLevel(toy, 0);
        break;
    case kRising:
        s->height += s->speed;
        if (s->height >= s->travel) {
            OnTurn(s);
            s->motion = kUp;
            s->height = s->travel;
        }
        break;
    case kFalling:
        s->height -= s->speed;
        if (s->height <= 0.0f) {
            OnTurn(s);
            s->motion = kDown;
            s->height = 0.0f;
        }
        break;
    default:
        break;
    }
    if (motion == kRising || motion == kFalling) {
        const CVector3 at = {s->rest.x, s->rest.y, s->rest.z + s->height};
        for (CActor* actor : {s->actor, s->echoA, s->echoB}) PBActor_MoveTo(actor, at);
    }
    // Comes after the move, so the fall begins with the next update. A figure still on its way up
    // turns round where it is.
    if (s->dropCountdown > 0 && --s->dropCountdown == 0) s->motion = kFalling;
    // The delay is tested after the decrement, so 0 and 1 both advance at every update. In phase 1
    // that covers loops 0 to 3; at 4 the delay is 2 and the figure advances every second update,
    // at 6 every third.
    if (--s->frameDelay <= 0) {
        // Phase 1 slows down with every pass.
        s->frameDelay = s->phase == 1 ? s->loops / 2 : 0;
        s->position += s->step;
        if (s->position >= s->length) {
            s->position -= s->length;
            ++s->loops;
        }
    }
    // Just after a turn the position may stand past the sequence: it is read modulo its length.
    const int32_t n = s->length;
    if (s->phase == 0) {
        s->position = 0;
        SetModel(s->echoA, s->models[0]);
        SetModel(s->echoB, s->models[0]);
    } else {
        const int32_t at = s->position % n;
        // The echoes show the places one and two before the figure's own; adding n keeps the index
        // from going negative. In kNod at place 0 the figure shows model 2, echoA place 3 (model
        // 3) and echoB place 2 (model 4).
        SetModel(s->echoA, s->models[s->sequence[(at + n - 1) % n]]);
        SetModel(s->echoB, s->models[s->sequence[(at + n - 2) % n]]);
    }
    SetModel(s->actor, s->models[s->sequence[s->position % n]]);
    if (s->loops >= s->loopLimit[s->phase]) {
        s->loops = 0;
        if (s->phase > 0) {
            --s->phase;
            s->position = 0;
            ApplyPhase(s);
        }
    }
    return 1;
}

int AlienSolenoid(CPBUnique* toy, int state, int) {
    DraxholtAlienState* s = PBUnique_State<DraxholtAlienState>(toy);
    if (!s) return 1;
    if (state == 1) {
        if (s->motion != kUp) s->motion = kRising;
        const CPBTable* table = TableOf(toy);
        // The hold-off also marks that this figure has raised the level: until it is back at 0,
        // further pulses add nothing. Outside a game the level is not raised.
        if (s->soundHoldOff == 0 && table && table->mGameState != kPBGameNone) {
            s->soundHoldOff = kSoundHoldOff;
            ChangeSoundLevel(toy, 1);
        }
    } else if (s->motion != kDown) {
        s->dropCountdown = kDropDelay;
    }
    return 1;
}

int AlienReset(CPBUnique* toy, int kind) {
    DraxholtAlienState* s = PBUnique_State<DraxholtAlienState>(toy);
    if (!s) return 1;
    if (ReelToys_ResetKind(kind)) {
        s->dropCountdown = 0;
        s->height = 0.0f;
        s->motion = kDown;
        ApplyPhase(s);
    }
    s->soundHoldOff = 0;
    return 1;
}

// ---- The main saucer ----

constexpr auto MakeLamp = ToyLamp_Make;
constexpr auto ShowLamp = ToyLamp_Show;

void SetUniqueLight(const CPBUnique* toy, int index, int on) {
    if (CPBTable* table = TableOf(toy)) table->mLighting.uniqueStates[index] = on;
}

int SaucerCreate(CPBUnique* toy) {
    DraxholtSaucerState* s = PBUnique_MakeState<DraxholtSaucerState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->swing.rest = PBActor_Orientation(s->actor);
    s->swing.damping = toy->params[0];
    s->swing.spring = toy->params[1];
    s->kick = toy->params[2];
    s->spread = toy->params[3];
    CPBTableObject* second = toy->LinkedObject(0);
    s->linked = second ? second->GetActor() : nullptr;
    // The sixteen lamps sit on the second part's model; without it the saucer has none.
    if (second)
        for (int k = 0; k < kDraxholtSaucerLamps; ++k)
            s->lamps[k] = MakeLamp(k + 1, second->mModel, k + 1, kSaucerLampOff + RSID(2 * k + 1),
                                   kSaucerLampOff + RSID(2 * k));
    s->flasher = MakeLamp(0, toy->mModel, 0, kFlasherOn, kFlasherOff);
    gSaucer = s;
    // Must happen before the first SaucerUpdate, which overwrites these rows with offset plus
    // saucer position; reading them later would add the position twice.
    if (const CPBTable* table = TableOf(toy))
        for (int i = 0; i < kDraxholtSaucerLights; ++i)
            if (const PBLightRecord* row = table->mLighting.uniqueRecords[i]) s->lightOffset[i] = row->position;
    return 1;
}

int SaucerUpdate(CPBUnique* toy) {
    DraxholtSaucerState* s = PBUnique_State<DraxholtSaucerState>(toy);
    if (!s) return 1;
    const CVector3 at = PBActor_Position(s->actor);
    for (int k = 0; k < kDraxholtSaucerLamps; ++k) {
        // The first of sixteen bits shifted in ends up highest, so bit 15 belongs to lamp 0 and
        // bit 0 to lamp 15.
        const int on = (s->latched >> (15 - k)) & 1;
        ShowLamp(s->lamps[k], on);
        SetUniqueLight(toy, k, on);
    }
    const int flash = CPBTable::IsSolenoidOn(kFlasherSolenoidBit) ? 1 : 0;
    ShowLamp(s->flasher, flash);
    SetUniqueLight(toy, kDraxholtSaucerLamps, flash);
    const CQuaternion q = s->swing.Step();
    for (CActor* actor : {s->actor, s->linked})
        if (CSimObject* sim = actor ? actor->GetTransform() : nullptr) {
            sim->SetOrientation(q);
            sim->SetPosition(at);
        }
    if (CPBTable* table = TableOf(toy))
        for (int i = 0; i < kDraxholtSaucerLights; ++i)
            if (PBLightRecord* row = table->mLighting.uniqueRecords[i]) row->position = s->lightOffset[i] + at;
    return 1;
}

int SaucerSolenoid(CPBUnique* toy, int state, int) {
    DraxholtSaucerState* s = PBUnique_State<DraxholtSaucerState>(toy);
    if (!s || state != 1) return 1;
    // A draw of 0 gives -spread and one of 32767 gives +spread; a negative spread turns the
    // randomness off.
    const float r =
        s->spread < 0.0f ? 0.0f : -s->spread + float(RandomNext()) * (2.0f * s->spread) / 32767.0f;
    s->swing.velocity.y += r;
    // The x speed is set afresh while the y speed adds up over pulses; the kick comes last so that
    // it scales both.
    s->swing.velocity.x = 1.0f;
    s->swing.ScaleVelocity(s->kick);
    return 1;
}

int SaucerReset(CPBUnique* toy, int) {
    if (DraxholtSaucerState* s = PBUnique_State<DraxholtSaucerState>(toy)) {
        for (CPBLampBase* lamp : s->lamps) ShowLamp(lamp, 0);
        ShowLamp(s->flasher, 0);
    }
    return 1;
}

int SaucerDestroy(CPBUnique* toy) {
    // The comparison keeps the removal of an older saucer from cutting the hook off from a newer
    // one. The pointer is cleared before the state is freed, or the hook would write to freed
    // memory.
    if (PBUnique_State<DraxholtSaucerState>(toy) == gSaucer) gSaucer = nullptr;
    return FreeUniqueState(toy);
}

} // namespace draxholt_toys

DraxholtSaucerState::~DraxholtSaucerState() {
    for (CPBLampBase* lamp : lamps) delete lamp;
    delete flasher;
}

DraxholtSaucerState* DRXSaucerState() {
    return draxholt_toys::gSaucer;
}

void DRXSaucerLampsHook(int value) {
    DraxholtSaucerState* s = draxholt_toys::gSaucer;
    if (!s) return;
    const int clock = (value >> 4) & 1, data = (value >> 5) & 1;
    // A falling clock shifts one data bit in at the low end, and a further write with the clock
    // still low copies the register to the lamps. So 0x30 then 0x20 adds a 1, and another 0x20
    // latches it. Until then the lamps keep their old picture while bits move through.
    if (s->clock == 1 && clock == 0) s->shift = uint16_t((s->shift << 1) | data);
    if (s->clock == 0 && clock == 0) s->latched = s->shift;
    s->clock = clock;
}

int DraxholtAlienSet(CPBUnique* toy) {
    using namespace draxholt_toys;
    return ReelToys_Install(toy, {.create = AlienCreate,
                                  .update = AlienUpdate,
                                  .solenoid = AlienSolenoid,
                                  .reset = AlienReset});
}

int DraxholtSaucerSet(CPBUnique* toy) {
    using namespace draxholt_toys;
    return ReelToys_Install(toy, {.create = SaucerCreate,
                                  .update = SaucerUpdate,
                                  .solenoid = SaucerSolenoid,
                                  .reset = SaucerReset,
                                  .destroy = SaucerDestroy});
}

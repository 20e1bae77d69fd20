/*
 * Moves two heads' eyes, eyelids and chins, rocks a dozer, blinks four model lamps and sets up a
 * flipper catch. InglevarreMotorHook splits a register value into the flags of gInglevarreMotors,
 * which the chin and dozer updates read; the eyes and eyelids get their solenoids through their
 * own callbacks. A create callback makes the toy's state and keeps the rest pose or lamp objects,
 * and the later callbacks do nothing when that state is missing. The moving toys step an offset
 * and then write rest pose plus offset, so rounding does not pile up in the actor. The Set
 * functions at the end bind the callbacks to a toy.
 */
#include "tables/wpc/InglevarreToys.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/CPBFlipper.h"
#include "objects/CPBLamp.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "platform/FrameTiming.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/FlipperCatchToy.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"
#include "tables/wpc/Inglevarre.h"

// Shared by both chins and the dozer, with the head number as the index of the chin flags.
// ChinReset clears only its own head's pair; DozerReset leaves dozerOn alone, so a dozer whose
// motor flag is still set rocks again from the next update.
InglevarreMotors gInglevarreMotors = {};

namespace inglevarre_toys {

constexpr uint32_t kHeadSounds = 4437;
constexpr FlipperHoldSpec kCatch = {"FlipperUpperLeft", 0.5f, {-988.71814f, 49.089481f, -286.8327f}};
// The slack at both ends of the dozer's travel, in the unit of its offset. With a maxOffset of 30
// the end switch is closed from 29 up and the home switch from 1 down.
constexpr float kSwitchMargin = 1.0f;

// Head sound i of head k (nothing for a head other than 0 or 1).
void HeadSound(int32_t head, int i) {
    if (head < 0 || head > 1) return;
    // Each head has a block of seven sound numbers: sound 5 of head 1 is number 7 * 1 + 5 = 12.
    TableSound_PlayResource(RomRsid(kHeadSounds, uint32_t(7 * head + i)), uint32_t(TableSound_EffectsVolume()));
}

// The three laws of motion toward a target.
void BackToRest(float& offset, float speed) {
    // The clamp at 0 keeps the offset from swinging around rest: 0.5 with a speed of 2 would
    // become -1.5 and is set to 0.
    if (offset > 0.0f) {
        offset -= speed;
        if (offset < 0.0f) offset = 0.0f;
    } else if (offset < 0.0f) {
        offset += speed;
        if (offset > 0.0f) offset = 0.0f;
    }
}
void DownTo(float& offset, float target, float speed) {
    // Moves only downward, so an offset already at or below the target stays. From 3 to a target
    // of -10 at speed 4 it goes -1, -5, -9, -10.
    if (offset > target) {
        offset -= speed;
        if (offset < target) offset = target;
    }
}
void UpTo(float& offset, float target, float speed) {
    if (offset < target) {
        offset += speed;
        if (offset > target) offset = target;
    }
}

CVector3 Rotation(CPBUnique* toy) {
    return PBActor_Rotation(toy->GetActor());
}

// The values the eyes and the eyelids share: head, offsets, speed and solenoid A (the fifth is
// not read).
template <class State> void ReadHeadValues(State* s, const CPBUnique* toy) {
    s->head = int32_t(toy->params[0]);
    s->minOffset = toy->params[1];
    s->maxOffset = toy->params[2];
    s->speed = toy->params[3];
    s->solenoidA = int32_t(toy->params[5]);
}

// ---- Eyes ----

int EyesCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<InglevarreEyesState>(toy);
    if (!s) return 0;
    // Only z is kept as the rest angle. EyesUpdate reads x and y afresh, so a turn made elsewhere
    // on those axes survives.
    s->baseZ = Rotation(toy).z;
    ReadHeadValues(s, toy);
    return 1;
}

int EyesSolenoid(CPBUnique* toy, int state, int solenoid) {
    auto* s = PBUnique_State<InglevarreEyesState>(toy);
    // A state other than 0 or 1 is dropped. Whichever bound solenoid is not solenoidA counts as
    // the second one, so its number needs no parameter.
    if (!s || (state != 0 && state != 1)) return 1;
    (solenoid == s->solenoidA ? s->solA : s->solB) = state;
    return 1;
}

int EyesUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<InglevarreEyesState>(toy);
    if (!s) return 1;
    // The first solenoid wins while both are on.
    const int32_t mode = s->solA ? 1 : s->solB ? 2 : 0;
    if (mode != s->mode) {
        // The sound goes with the direction of travel and plays once per change of mode. Sound 3
        // is for a falling offset (to mode 1, or from 2 back to 0), sound 4 for a rising one (to
        // mode 2, or from 1 back to 0).
        HeadSound(s->head, mode == 1 || (mode == 0 && s->mode == 2) ? 3 : 4);
        s->mode = mode;
    }
    if (mode == 0) BackToRest(s->offset, s->speed);
    else if (mode == 1) DownTo(s->offset, s->minOffset, s->speed);
    else UpTo(s->offset, s->maxOffset, s->speed);
    const CVector3 r = Rotation(toy);
    PBActor_TurnTo(toy->GetActor(), {r.x, r.y, s->baseZ + s->offset});
    return 1;
}

// ---- Eyelids ----

int EyelidsCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<InglevarreEyelidsState>(toy);
    if (!s) return 0;
    s->baseX = Rotation(toy).x;
    ReadHeadValues(s, toy);
    return 1;
}

int EyelidsSolenoid(CPBUnique* toy, int state, int solenoid) {
    auto* s = PBUnique_State<InglevarreEyelidsState>(toy);
    if (!s) return 1;
    if (state == 0) {
        // Switching off releases only state 1. Lids in state 2 stay there until solenoidA comes
        // on.
        if (s->state == 1) s->state = 0;
    } else if (state == 1) {
        static constexpr int kSound[3] = {0, 2, 1};
        // Chosen by the state before the change, so this must run ahead of the assignment below.
        if (s->state >= 0 && s->state <= 2) HeadSound(s->head, kSound[s->state]);
        static constexpr int32_t kByA[3] = {1, 1, 0}, kByOther[3] = {2, 0, 2};
        // The tables are indexed by the current state. SolenoidA takes 0 to 1 and 2 back to 0; the
        // other solenoid takes 0 to 2 and 1 back to 0. So from state 2 the lids need solenoidA
        // twice to reach state 1: 2, 0, 1.
        if (s->state >= 0 && s->state <= 2) s->state = solenoid == s->solenoidA ? kByA[s->state] : kByOther[s->state];
    }
    return 1;
}

int EyelidsUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<InglevarreEyelidsState>(toy);
    if (!s) return 1;
    if (s->state == 0) BackToRest(s->offset, s->speed);
    else if (s->state == 1) UpTo(s->offset, s->maxOffset, s->speed);
    else DownTo(s->offset, s->minOffset, s->speed);
    const CVector3 r = Rotation(toy);
    PBActor_TurnTo(toy->GetActor(), {s->baseX + s->offset, r.y, r.z});
    return 1;
}

// ---- Chin ----

bool HeadOfTwo(int32_t head) {
    // Guards the two-entry arrays of gInglevarreMotors against a head number from the toy's
    // parameters.
    return head == 0 || head == 1;
}

int ChinCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<InglevarreChinState>(toy);
    if (!s) return 0;
    s->baseZ = PBActor_Position(toy->GetActor()).z;
    s->head = int32_t(toy->params[0]);
    s->minOffset = toy->params[1];
    s->speed = toy->params[2];
    return 1;
}

int ChinUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<InglevarreChinState>(toy);
    // With its motor off the chin halts where it is and keeps its state, so it can go on from
    // there later.
    if (!s || !HeadOfTwo(s->head) || !gInglevarreMotors.chinOn[s->head]) return 1;
    // The direction flag may flip in mid-travel: a chin going down turns to state 3 from its
    // present offset, and one going up turns back to state 1.
    if (gInglevarreMotors.chinUp[s->head]) {
        if (s->state != 0) {
            s->state = 3;
            HeadSound(s->head, 5);
        }
    } else if (s->state != 2) {
        s->state = 1;
        HeadSound(s->head, 6);
    }
    if (s->state == 1) {
        s->offset -= s->speed;
        // With a minOffset of -10 and a speed of 4 the offset runs -4, -8, then -12 cut to -10,
        // and the chin is down.
        if (s->offset <= s->minOffset) {
            s->offset = s->minOffset;
            s->state = 2;
        }
    } else if (s->state == 3) {
        s->offset += s->speed;
        if (s->offset >= 0.0f) {
            s->offset = 0.0f;
            s->state = 0;
        }
    } else {
        // States 0 and 2 are the two ends of the travel; the actor already stands right.
        return 1;
    }
    const CVector3 at = PBActor_Position(toy->GetActor());
    PBActor_MoveTo(toy->GetActor(), {at.x, at.y, s->baseZ + s->offset});
    return 1;
}

int ChinReset(CPBUnique* toy, int) {
    auto* s = PBUnique_State<InglevarreChinState>(toy);
    if (!s) return 1;
    s->offset = 0.0f;
    if (HeadOfTwo(s->head)) gInglevarreMotors.chinOn[s->head] = gInglevarreMotors.chinUp[s->head] = 0;
    return 1;
}

// ---- Dozer ----

void DozerPlace(InglevarreDozerState* s) {
    if (!s->actor) return;
    // The offset is taken from x, so a growing offset turns the dozer toward smaller x angles.
    PBActor_TurnTo(s->actor, {s->baseRot.x - s->offset, s->baseRot.y, s->baseRot.z});
    PBActor_RefreshVolume(s->actor);
}

void DozerStart(InglevarreDozerState* s) {
    s->dir = 1;
    s->offset = 0.0f;
    // Both switches are set here, so the machine sees the dozer at home before the first update
    // has run.
    Emu_SetSwitch(int(s->endSwitch), 0);
    Emu_SetSwitch(int(s->homeSwitch), 1);
    DozerPlace(s);
}

int DozerCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<InglevarreDozerState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->baseRot = s->actor ? PBActor_Rotation(s->actor) : CVector3{};
    s->maxOffset = toy->params[0];
    s->speed = toy->params[1];
    s->homeSwitch = toy->params[2];
    s->endSwitch = toy->params[3];
    // Must come last: it uses the switch numbers, the actor and the rest angles read above.
    DozerStart(s);
    return 1;
}

int DozerUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<InglevarreDozerState>(toy);
    if (!s) return 1;
    if (gInglevarreMotors.dozerOn) {
        if (s->dir == 1) {
            s->offset += s->speed;
            // At maxOffset 30 and speed 4, an offset of 28 becomes 32, is cut to 30 and turns
            // round, so the next update gives 26.
            if (s->offset >= s->maxOffset) {
                s->offset = s->maxOffset;
                s->dir = 0;
            }
        } else {
            s->offset -= s->speed;
            if (s->offset <= 0.0f) {
                s->offset = 0.0f;
                s->dir = 1;
            }
        }
        DozerPlace(s);
    }
    // Written on every update, also with the motor off, so the switches keep matching a dozer that
    // stopped halfway.
    Emu_SetSwitch(int(s->endSwitch), s->offset >= s->maxOffset - kSwitchMargin ? 1 : 0);
    Emu_SetSwitch(int(s->homeSwitch), s->offset <= kSwitchMargin ? 1 : 0);
    return 1;
}

int DozerReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<InglevarreDozerState>(toy);
    if (s && ReelToys_ResetKind(kind) != 0) DozerStart(s);
    return 1;
}

// ---- Lamps ----

struct LampRow {
    int number, material;
    uint32_t on, off;
};
constexpr uint32_t kLampTextures = 4428;
// The row order must match states[] in LampsUpdate: the first two rows blink for machine lamp 59,
// the last two for lamp 61.
constexpr LampRow kLamps[4] = {{0, 0, 119, 118}, {2, 2, 165, 164}, {1, 1, 123, 122}, {3, 3, 167, 166}};

int LampsCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<InglevarreLampsState>(toy);
    if (!s) return 0;
    s->period = int32_t(toy->params[0]);
    for (size_t i = 0; i < s->lamps.size(); ++i) {
        const LampRow& row = kLamps[i];
        // The state owns these lamps; its destructor deletes them.
        s->lamps[i] = new CPBLamp();
        s->lamps[i]->Init(row.number, toy->mModel, row.material, RomRsid(kLampTextures, row.on),
                          RomRsid(kLampTextures, row.off), 0);
    }
    return 1;
}

int LampsUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<InglevarreLampsState>(toy);
    if (!s) return 1;
    const bool lit59 = CPBTable::IsLampOn(59) != 0, lit61 = CPBTable::IsLampOn(61) != 0;
    const int32_t half = s->period / 2;
    // The timer counts down, so a value above half is the first part of the blink. This phase is
    // taken before the timer steps and serves lamp 59's pair and the table's mLampPhase.
    const int32_t firstHalf = s->timer > half ? 1 : 0;
    if (auto* table = dynamic_cast<CPBTableInglevarre*>(toy->mTable ? toy->mTable : gCurrentTable))
        table->mLampPhase = firstHalf;
    if (lit59 || lit61) {
        // The blink stands still while both machine lamps are off. At a period of 400 and 16 ms a
        // frame, 8 becomes -8 and the timer starts again at 400.
        s->timer -= gFrameTimeMs;
        if (s->timer < 1) s->timer = s->period;
    }
    // Lamp 61's pair is judged after the step, so it can change one update before lamp 59's.
    const bool secondFirst = s->timer > half;
    const uint8_t states[4] = {uint8_t(lit59 && firstHalf), uint8_t(lit59 && !firstHalf),
                               uint8_t(lit61 && secondFirst), uint8_t(lit61 && !secondFirst)};
    for (size_t i = 0; i < s->lamps.size(); ++i) {
        if (!s->lamps[i]) continue;
        s->lamps[i]->state = states[i];
        s->lamps[i]->ApplyState();
    }
    for (CPBLamp* lamp : s->lamps)
        if (lamp) lamp->Update();
    return 1;
}

} // namespace inglevarre_toys

InglevarreLampsState::~InglevarreLampsState() {
    for (CPBLamp*& lamp : lamps) {
        delete lamp;
        lamp = nullptr;
    }
}

void InglevarreMotorHook(int value) {
    InglevarreMotors& m = gInglevarreMotors;
    m.chinOn[0] = value & 1;
    m.chinUp[0] = (value >> 1) & 1;
    m.chinOn[1] = (value >> 3) & 1;
    // Head 1's direction bit is inverted. For 0x4B both chins are on and going up (bit 1 set, bit
    // 2 clear) and the dozer runs; for 0, chinUp[1] is 1 but has no effect because chinOn[1] is 0.
    m.chinUp[1] = ((value >> 2) & 1) ^ 1;
    m.dozerOn = (value >> 6) & 1;
}

int InglevarreEyes_OnReset(CPBUnique* toy, int) {
    if (auto* s = PBUnique_State<InglevarreEyesState>(toy)) {
        // The actor itself is turned by the next EyesUpdate, which writes the pose even when
        // nothing moved.
        s->offset = 0.0f;
        s->mode = s->solA = s->solB = 0;
    }
    return 1;
}

int InglevarreEyelids_OnReset(CPBUnique* toy, int) {
    if (auto* s = PBUnique_State<InglevarreEyelidsState>(toy)) {
        s->offset = 0.0f;
        s->state = 0;
    }
    return 1;
}

int InglevarreEyesSet(CPBUnique* toy) {
    using namespace inglevarre_toys;
    return ReelToys_Install(toy, {.create = EyesCreate, .update = EyesUpdate, .solenoid = EyesSolenoid,
                                  .reset = InglevarreEyes_OnReset});
}

int InglevarreEyelidsSet(CPBUnique* toy) {
    using namespace inglevarre_toys;
    return ReelToys_Install(toy, {.create = EyelidsCreate, .update = EyelidsUpdate, .solenoid = EyelidsSolenoid,
                                  .reset = InglevarreEyelids_OnReset});
}

int InglevarreChinSet(CPBUnique* toy) {
    using namespace inglevarre_toys;
    // There is no solenoid callback here or for the dozer, as their motors arrive through
    // InglevarreMotorHook.
    return ReelToys_Install(toy, {.create = ChinCreate, .update = ChinUpdate, .reset = ChinReset});
}

int InglevarreDozerSet(CPBUnique* toy) {
    using namespace inglevarre_toys;
    return ReelToys_Install(toy, {.create = DozerCreate, .update = DozerUpdate, .reset = DozerReset});
}

int InglevarreFlipperCatchSet(CPBUnique* toy) {
    return FlipperHoldSet<inglevarre_toys::kCatch>(toy);
}

int InglevarreLampsSet(CPBUnique* toy) {
    using namespace inglevarre_toys;
    return ReelToys_Install(toy, {.create = LampsCreate, .update = LampsUpdate});
}

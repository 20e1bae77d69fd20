/*
 * Animates a motor-driven head, a mouth that tilts, a seven-part swinging figure and a picture
 * chosen by two lamps. The set functions at the end install the callbacks: create builds a toy's
 * state, update moves it one step, and reset puts the head, mouth or figure back to rest. Solenoid
 * calls only change phases and counters, which the next update acts on. The mouth and the figure
 * share one rise mechanism. The head works in a loop with the machine: a hook sets its motor bits,
 * and its angle goes back as switches 51 to 53.
 */
#include "tables/wpc/BelvardineToys.h"

#include "emu/core/EmuSwitches.h"
#include "engine/Random.h"
#include "engine/ResourceArchive.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "scene/CActor.h"
#include "scene/CVisibleObject.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "tables/common/LampPictureToy.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"

#include <algorithm>
#include <cmath>

namespace belvardine_toys {

constexpr float kHeadStop = 135.0f;
// Just above 0, so that at rest switch 51 reads 1; an angle of exactly 0 would read 0.
constexpr float kHeadStart = 1.0f;
constexpr RSID kHeadModels = RomRsid(0x10B8, 0x21);
constexpr uint32_t kComboPictures = 0x10B6;
constexpr int kRiseHold = 3;
constexpr float kRadians = 0.017453292f;
// The order must match the enum below and the limits table in DummyCreate, since all three use the
// same index.
constexpr const char* kPartNames[kBlvParts] = {"DummyBody", "DummyLArm", "DummyRArm", "DummyLLeg",
                                               "DummyRLeg", "DummyLFoot", "DummyRFoot"};
enum { kBody = 0, kLArm, kRArm, kLLeg, kRLeg, kLFoot, kRFoot };

// Looks in the toy's own table first, then in the current one; the answer is null when there is
// neither.
CPBTableObject* Find(const CPBUnique* toy, const char* name) {
    CPBTable* table = toy && toy->mTable ? toy->mTable : gCurrentTable;
    return table ? table->FindObject(name) : nullptr;
}

// ---- Head ----

void ShowHeadModel(BelvardineHeadState& s) {
    CVisibleModelObject* visible = s.actor ? s.actor->GetVisible() : nullptr;
    void* model = s.models[std::clamp(s.modelIndex, 0, 4)];
    // A model that did not load is skipped, and the one shown before stays.
    if (visible && model) visible->SetModel(static_cast<MeshHeader*>(model));
}

void HeadRest(BelvardineHeadState& s) {
    s.motorOn = s.reverse = 0;
    s.angle = kHeadStart;
    BLVHead_ReportAngle(s.angle);
    PBActor_TurnTo(s.actor, s.baseRot); // the start angle is not shown
    s.modelIndex = s.modelPhase = 0;
    ShowHeadModel(s);
}

int HeadCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<BelvardineHeadState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    // The rotation must be read before HeadRest, which turns the actor back to it and also needs
    // the models.
    s->baseRot = PBActor_Rotation(s->actor);
    s->speed = toy->params[0];
    for (int i = 0; i < 5; ++i) s->models[i] = LoadResource(kHeadModels + RSID(i));
    HeadRest(*s);
    return 1;
}

int HeadUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<BelvardineHeadState>(toy);
    if (!s) return 1;
    if (s->motorOn) {
        // At a stop the motor may keep running, but the angle stays at 135 or -135.
        s->angle = std::clamp(s->reverse ? s->angle - s->speed : s->angle + s->speed, -kHeadStop, kHeadStop);
        PBActor_TurnTo(s->actor, {s->baseRot.x, s->baseRot.y, s->baseRot.z + s->angle});
        // Reported only while the motor runs, as the angle cannot change otherwise outside
        // HeadRest.
        BLVHead_ReportAngle(s->angle);
    }
    if (s->modelPhase == 3) {
        // Steps of two show models 2 and 4 in two updates; the third goes past the end, stays at 4
        // and sets phase 2.
        s->modelIndex += 2;
        if (s->modelIndex > 4) {
            s->modelIndex = 4;
            s->modelPhase = 2;
        }
    } else if (s->modelPhase == 1) {
        // The way back from model 4 takes two updates: 2, then 0, where the phase returns to 0.
        s->modelIndex -= 2;
        if (s->modelIndex <= 0) {
            s->modelIndex = 0;
            s->modelPhase = 0;
        }
    }
    ShowHeadModel(*s);
    return 1;
}

int HeadSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<BelvardineHeadState>(toy);
    if (!s) return 1;
    if (state == 1) {
        // Phase 3 steps up, 2 is held at the last model, 1 steps down and 0 is rest. A call in
        // mid-movement changes direction from the model then showing.
        if (s->modelPhase != 2) s->modelPhase = 3;
    } else if (s->modelPhase != 0) {
        s->modelPhase = 1;
    }
    return 1;
}

int HeadReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<BelvardineHeadState>(toy);
    if (s && ReelToys_ResetKind(kind)) HeadRest(*s);
    return 1;
}

// ---- Rise (mouth and figure) ----

// One step of the rise; the phase at its start is answered.
int RiseStep(BelvardineRise& r, bool* topKick, bool* bottomKick) {
    // Kept before the step so that callers can still draw the step that reaches an end. With speed
    // 10 and limit 25 the value goes 10, 20, 25, and the third step sets kBlvUp and the top kick.
    // Falling then gives 15, 5, 0, with the bottom kick on the last step.
    const int start = r.phase;
    if (r.phase == kBlvRising) {
        r.value += r.speed;
        if (r.value >= r.limit) {
            r.value = r.limit;
            r.phase = kBlvUp;
            *topKick = true;
        }
    } else if (r.phase == kBlvFalling) {
        r.value -= r.speed;
        if (r.value < 0.0f) {
            r.value = 0.0f;
            r.phase = kBlvDown;
            *bottomKick = true;
        }
    }
    return start;
}

void RiseHold(BelvardineRise& r) {
    if (r.hold <= 0) return;
    // When the count runs out the toy starts to fall, even if it has not reached its limit.
    if (--r.hold == 0 && r.phase != kBlvDown) r.phase = kBlvFalling;
}

// The mouth's state is a bare rise and the figure's contains one. This relies on PBUnique_State
// answering null for a toy that holds the other type.
BelvardineRise* RiseOf(CPBUnique* toy) {
    if (auto* mouth = PBUnique_State<BelvardineRise>(toy)) return mouth;
    auto* dummy = PBUnique_State<BelvardineDummyState>(toy);
    return dummy ? &dummy->rise : nullptr;
}

int RiseSolenoid(CPBUnique* toy, int state, int) {
    BelvardineRise* r = RiseOf(toy);
    // Switching the solenoid off does nothing, since the hold count ends the rise. A pulse during
    // the fall turns it upward from the present value, and one at the top is ignored.
    if (r && state == 1 && r->phase != kBlvUp) {
        r->hold = kRiseHold;
        r->phase = kBlvRising;
    }
    return 1;
}

void MouthRest(BelvardineRise& r) {
    r.value = 0.0f;
    PBActor_TurnTo(r.actor, r.base);
    r.phase = kBlvDown;
    r.hold = 0;
}

int MouthCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<BelvardineRise>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    // The base rotation has to be stored before MouthRest, which turns the actor to it.
    s->base = PBActor_Rotation(s->actor);
    s->speed = toy->params[0];
    s->limit = toy->params[1];
    MouthRest(*s);
    return 1;
}

int MouthUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<BelvardineRise>(toy);
    if (!s) return 1;
    bool top = false, bottom = false;
    const int start = RiseStep(*s, &top, &bottom);
    // Tests the phase from before the step, so the last step onto the limit or onto 0 is drawn as
    // well.
    if (start == kBlvFalling || start == kBlvRising)
        PBActor_TurnTo(s->actor, {s->base.x + s->value, s->base.y, s->base.z});
    RiseHold(*s);
    return 1;
}

int MouthReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<BelvardineRise>(toy);
    if (s && ReelToys_ResetKind(kind)) MouthRest(*s);
    return 1;
}

// ---- Figure ----

CVector3 RotX(const CVector3& v, float a) {
    const float c = std::cos(a), n = std::sin(a);
    return {v.x, v.y * c - v.z * n, v.y * n + v.z * c};
}

CVector3 RotZ(const CVector3& v, float a) {
    const float c = std::cos(a), n = std::sin(a);
    return {v.x * c - v.y * n, v.x * n + v.y * c, v.z};
}

// The offset turned by the part's hinge (x) and its turn about the vertical (z).
CVector3 Turned(const CVector3& offset, const BelvardinePart& hinge) {
    // Angles are in degrees and are converted here. The swing is applied before the turn about z,
    // so the part swings in its own plane and that plane is then turned.
    return RotZ(RotX(offset, (hinge.baseRot.x + hinge.swing) * kRadians), hinge.baseRot.z * kRadians);
}

CVector3 Swung(const BelvardinePart& p) {
    return {p.baseRot.x + p.swing, p.baseRot.y, p.baseRot.z};
}

void Put(const BelvardinePart& p, const CVector3& at) {
    PBActor_MoveTo(p.actor, at);
    PBActor_TurnTo(p.actor, Swung(p));
}

// Places the parts from parent to child: the body first, then arms and legs from the body, and
// each foot from its leg. A swing of the body therefore carries the whole figure along.
void PlaceFigure(BelvardineDummyState& s) {
    BelvardinePart* p = s.parts;
    PBActor_MoveTo(s.rise.actor, s.rise.base + CVector3{0, 0, s.rise.value});
    // The body's offset is its full position, while the other parts store offsets from their
    // parent.
    const CVector3 body = p[kBody].offset + CVector3{0, 0, s.rise.value};
    Put(p[kBody], body);
    for (int arm : {kLArm, kRArm}) Put(p[arm], body + Turned(p[arm].offset, p[kBody]));
    const CVector3 left = body + Turned(p[kLLeg].offset, p[kBody]);
    const CVector3 right = body + Turned(p[kRLeg].offset, p[kBody]);
    Put(p[kLLeg], left);
    Put(p[kLFoot], left + Turned(p[kLFoot].offset, p[kLLeg]));
    Put(p[kRLeg], right);
    Put(p[kRFoot], right + Turned(p[kRFoot].offset, p[kRLeg]));
}

// Every part's swing speed kicked by its kick times a random 0.9 .. 1.1, away from rest at the
// top and toward it at the bottom.
void Kick(BelvardineDummyState& s, bool top) {
    for (BelvardinePart& p : s.parts) {
        const float f = float(RandomNext()) * 0.20000005f / 32767.0f + 0.9f;
        const float d = p.kick * f;
        const bool positive = p.swing > 0.0f;
        // A swing of exactly 0 counts as not positive. With a kick of 5 and a factor of 1, a part
        // at rest gets -5 at the top and +5 at the bottom.
        p.swingSpeed += (top == positive) ? d : -d;
    }
}

void DummyRest(BelvardineDummyState& s) {
    s.rise.value = 0.0f;
    PBActor_MoveTo(s.rise.actor, s.rise.base);
    s.rise.phase = kBlvDown;
    s.rise.hold = 0;
    for (BelvardinePart& p : s.parts) p.swing = p.swingSpeed = 0.0f;
}

int DummyCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<BelvardineDummyState>(toy);
    if (!s) return 0;
    s->rise.actor = toy->GetActor();
    s->rise.base = PBActor_Position(s->rise.actor);
    s->rise.speed = toy->params[0];
    s->rise.limit = toy->params[1];
    // Runs before the parts are looked up, which works because it moves only the rise actor and
    // clears numbers.
    DummyRest(*s);
    CVector3 at[kBlvParts];
    for (int i = 0; i < kBlvParts; ++i) {
        CPBTableObject* object = Find(toy, kPartNames[i]);
        BelvardinePart& p = s->parts[i];
        p.actor = object ? object->GetActor() : nullptr;
        at[i] = PBActor_Position(p.actor);
        p.baseRot = PBActor_Rotation(p.actor);
        p.topSpeed = toy->params[7];
    }
    const float yaw = s->parts[kBody].baseRot.z * kRadians;
    // Undoes the body's turn about z so that Turned can apply it again later. With a yaw of 90
    // degrees, a part 10 away along y is stored as 10 along x, and Turned brings it back to y when
    // the parent has no x rotation.
    auto local = [&](int part, int parent) { return RotZ(at[part] - at[parent], -yaw); };
    s->parts[kBody].offset = at[kBody];
    for (int part : {kLArm, kRArm, kLLeg, kRLeg}) s->parts[part].offset = local(part, kBody);
    s->parts[kLFoot].offset = local(kLFoot, kLLeg);
    s->parts[kRFoot].offset = local(kRFoot, kRLeg);
    struct Limits {
        int param;
        float low, high;
    };
    // One row for each part, giving the value that holds its kick, then its low and high stop in
    // degrees. Equal stops, as for the arms, mean no stops at all.
    const Limits limits[kBlvParts] = {{2, -30, 0}, {3, 0, 0},   {3, 0, 0},  {4, -80, 80},
                                      {4, -80, 80}, {5, -80, 80}, {5, -80, 80}};
    for (int i = 0; i < kBlvParts; ++i) {
        s->parts[i].kick = toy->params[limits[i].param];
        s->parts[i].lowStop = limits[i].low;
        s->parts[i].highStop = limits[i].high;
    }
    return 1;
}

int DummyUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<BelvardineDummyState>(toy);
    if (!s) return 1;
    bool top = false, bottom = false;
    const int start = RiseStep(s->rise, &top, &bottom);
    if (top) Kick(*s, true);
    if (bottom) Kick(*s, false);
    bool moved = start == kBlvFalling || start == kBlvRising;
    // The swing call must stand before the or: the other way round, the first moved part would
    // keep the rest from swinging.
    for (BelvardinePart& p : s->parts) moved = BLVPart_Swing(p) || moved;
    if (moved) PlaceFigure(*s);
    RiseHold(s->rise);
    return 1;
}

int DummyReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<BelvardineDummyState>(toy);
    if (s && ReelToys_ResetKind(kind)) DummyRest(*s);
    return 1;
}

// ---- Combo lamp ----

// Values: lamp A, lamp B, the first of the four pictures in the package.
int ComboCreate(CPBUnique* toy) {
    return LampPicture_Create(toy, RomRsid(kComboPictures, uint32_t(int32_t(toy->params[2]))), 4);
}

int ComboUpdate(CPBUnique* toy) {
    const int a = int32_t(toy->params[0]), b = int32_t(toy->params[1]);
    // The sum is the picture number: 0 for both lamps dark, 1 for A alone, 2 for B alone and 3 for
    // both.
    return LampPicture_Show(toy, (CPBTable::IsLampOn(a) ? 1 : 0) + (CPBTable::IsLampOn(b) ? 2 : 0));
}

} // namespace belvardine_toys

// Turns the angle into switch 51 for the positive side, 52 from 90 degrees outward and 53 from 45
// up to 133. An angle of 60 gives 1, 0, 1 and -100 gives 0, 1, 1. At the stop of 135 the result is
// 1, 1, 0, so the end can be told from 53 going off.
void BLVHead_ReportAngle(float a) {
    int side = 0, far = 0, mid = 0;
    if (a > 0.0f) {
        side = 1;
        far = a >= 90.0f ? 1 : 0;
        mid = a >= 45.0f && a < 133.0f ? 1 : 0;
    } else {
        far = a <= -90.0f ? 1 : 0;
        mid = a <= -45.0f && a > -133.0f ? 1 : 0;
    }
    Emu_SetSwitch(51, side);
    Emu_SetSwitch(52, far);
    Emu_SetSwitch(53, mid);
}

// Moves one part by its speed and answers whether it was in motion, which tells DummyUpdate to
// place the figure.
bool BLVPart_Swing(BelvardinePart& p) {
    if (p.swing == 0.0f && p.swingSpeed == 0.0f) return false;
    p.swingSpeed = std::clamp(p.swingSpeed, -p.topSpeed, p.topSpeed);
    p.swing += p.swingSpeed;
    if (p.swing > 360.0f) p.swing -= 360.0f;
    if (p.swing < -360.0f) p.swing = -360.0f;
    if (p.lowStop != p.highStop) {
        if (p.swing > p.highStop) {
            p.swing = p.highStop;
            // Bounces back with 80 percent of the speed, 10 becoming -8; a part already moving
            // inward keeps its speed.
            if (p.swingSpeed > 0.0f) p.swingSpeed *= -0.8f;
        } else if (p.swing < p.lowStop) {
            p.swing = p.lowStop;
            if (p.swingSpeed < 0.0f) p.swingSpeed *= -0.8f;
        }
    }
    // Only movement back toward 0 is slowed, by 5 percent in each update.
    if ((p.swing > 0.0f && p.swingSpeed < 0.0f) || (p.swing < 0.0f && p.swingSpeed > 0.0f)) p.swingSpeed *= 0.95f;
    // Both speed and swing must be small before the part is set to rest; a fast pass through 0
    // goes on. True is still answered, so the rest position is drawn.
    if (p.swingSpeed > -1.0f && p.swingSpeed < 1.0f && p.swing > -2.5f && p.swing < 2.5f) p.swing = p.swingSpeed = 0.0f;
    return true;
}

void BLVHeadMotorHook(int value) {
    CPBTable* table = gCurrentTable;
    auto* s = PBUnique_State<BelvardineHeadState>(table ? dynamic_cast<CPBUnique*>(table->FindObject("DJHead")) : nullptr);
    if (!s) return;
    // Bit 6 runs the motor and bit 7 reverses it: 0x40 raises the angle, 0xC0 lowers it, and 0x80
    // alone moves nothing.
    s->motorOn = (value >> 6) & 1;
    s->reverse = (value >> 7) & 1;
}

int BelvardineHeadSet(CPBUnique* toy) {
    using namespace belvardine_toys;
    return ReelToys_Install(toy, {HeadCreate, HeadUpdate, nullptr, HeadSolenoid, HeadReset});
}

int BelvardineComicMouthSet(CPBUnique* toy) {
    using namespace belvardine_toys;
    return ReelToys_Install(toy, {MouthCreate, MouthUpdate, nullptr, RiseSolenoid, MouthReset});
}

int BelvardineDummySet(CPBUnique* toy) {
    using namespace belvardine_toys;
    return ReelToys_Install(toy, {DummyCreate, DummyUpdate, nullptr, RiseSolenoid, DummyReset});
}

int BelvardineComboLampSet(CPBUnique* toy) {
    using namespace belvardine_toys;
    // Needs no solenoid or reset callback, since each update reads the lamps afresh.
    return ReelToys_Install(toy, {ComboCreate, ComboUpdate});
}

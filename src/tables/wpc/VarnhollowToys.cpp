/*
 * Runs four moving toys of a table from solenoid changes, updates, ball hits and resets, and
 * reports their positions to the emulated machine as switches. Each Set function at the end
 * installs handlers on a CPBUnique; the create handler reads the toy's params into a state struct
 * that the other handlers fetch again. Solenoid handlers mostly change a mode, and the update
 * handler then moves one step and poses the actors. The rotating toy instead moves inside
 * Varnhollow_OnGeneralSolenoids, which finds it through gRotator.
 */
#include "tables/wpc/VarnhollowToys.h"

#include "boards/Wpc.h"
#include "emu/core/EmuSwitches.h"
#include "engine/Log.h"
#include "objects/CPBBall.h"
#include "objects/CPBLamp.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "objects/PBObjectKit.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"
#include "tables/common/ToyMotion.h"

#include <algorithm>
#include <cmath>

namespace varnhollow_toys {

// Set by RotatorCreate and cleared by the state's destructor. Creating a second rotating toy takes
// the hook over from the first.
VarnhollowRotatorState* gRotator = nullptr;

constexpr int kHitPulseMs = 100;
// In CPU cycles. A gap above 50000 ends the run at the next switch-on and discards the
// measurement; one above 20600 zeroes the speed but leaves the motor running, so measuring goes
// on.
constexpr int64_t kStopOffTime = 50000, kSlowOffTime = 20600;
// Off times below each bound measure levels 5, 4, 3 and 2; longer ones level 1.
constexpr int64_t kLevelBounds[4] = {5000, 7000, 8500, 10300};
constexpr int kLiftSolenoid = 2, kCoffinLampSolenoid = 22;
constexpr RSID kCoffinLamps[3][2] = {{0x0CCE0093, 0x0CCE0092}, {0x0CCE0095, 0x0CCE0094}, {0x0CCE0099, 0x0CCE0098}};

CPBTable* TableOf(const CPBUnique* toy) {
    return toy->mTable ? toy->mTable : gCurrentTable;
}

CPBTableObject* Find(const CPBUnique* toy, const char* name) {
    const CPBTable* table = TableOf(toy);
    CPBTableObject* object = table ? table->FindObject(name) : nullptr;
    if (!object) DebugLog("%s: no object \"%s\" on the table\n", toy->GetName(), name);
    return object;
}

// ---- Rotating toy ----

void SetStopSwitches(VarnhollowRotatorState* s) {
    for (size_t i = 0; i < s->stops.size(); ++i) {
        // Both ends of the band count: a stop at 90 with tolerance 2 closes its switch from 88 to
        // 92. Writing all five also opens the one just left.
        const bool closed = s->offset >= s->stops[i] - s->tolerance && s->offset <= s->stops[i] + s->tolerance;
        Emu_SetSwitch(s->stopSwitches[i], closed ? 1 : 0);
    }
}

// One motor step at the current speed (0 steps as 1), never beyond 0 or the last stop.
void Step(VarnhollowRotatorState* s) {
    s->speed = std::clamp(s->speed, 1, 5);
    const float step = kVarnhollowSpeedSteps[s->speed];
    if (s->direction == 1) s->offset = std::min(s->offset + step, s->stops[4]);
    else s->offset = std::max(s->offset - step, 0.0f);
    CVector3 rotation = PBActor_Rotation(s->actor);
    rotation.z = s->restAngle + s->offset;
    PBActor_TurnTo(s->actor, rotation);
    PBActor_RefreshVolume(s->actor);
    SetStopSwitches(s);
}

// Params 1 to 5 are the stop angles, 6 to 10 their switches. Speed, direction and offset are not
// set here, so the first Step counts on the state starting zeroed.
int RotatorCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<VarnhollowRotatorState>(toy);
    if (!s) return 0;
    const float* p = toy->params;
    for (size_t i = 0; i < 5; ++i) {
        s->stops[i] = p[1 + i];
        s->stopSwitches[i] = int32_t(p[6 + i]);
    }
    s->hitSwitch = int32_t(p[11]);
    s->tolerance = p[12];
    s->actor = toy->GetActor();
    s->restAngle = PBActor_Rotation(s->actor).z;
    gRotator = s;
    Step(s);
    return 1;
}

int RotatorContact(CPBUnique* toy, ContactRecord*) {
    if (auto* s = PBUnique_State<VarnhollowRotatorState>(toy)) CPBTable::PulseSwitch(s->hitSwitch, kHitPulseMs);
    return 1;
}

int RotatorReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<VarnhollowRotatorState>(toy);
    if (!s) return 1;
    if (ReelToys_ResetKind(kind)) {
        s->prevBit4 = s->prevBit5 = s->speed = s->lastSpeed = s->running = 0;
        s->offTime = 0;
    }
    s->offset = 0.0f;
    // Direction 0 makes Step move toward 0, where the offset already is, so the toy is posed at
    // rest.
    s->direction = 0;
    Step(s);
    return 1;
}

// Shorter gaps mean a faster motor. 6000 cycles fail the bound 5000 and meet 7000, giving 5 - 1 =
// 4; 10300 or more falls through to 1.
int MeasuredLevel(int64_t offTime) {
    for (int i = 0; i < 4; ++i)
        if (offTime < kLevelBounds[i]) return 5 - i;
    return 1;
}

// ---- Bracket ----

// A vector turned about the first axis by a degrees, then about the third by b degrees.
CVector3 TurnXThenZ(const CVector3& v, float a, float b) {
    const double r = double(a) * 0.017453292;
    const float c = float(std::cos(r)), n = float(std::sin(r));
    return ToyTurnZ({v.x, v.y * c - v.z * n, v.y * n + v.z * c}, double(b));
}

// Callers write these on reaching an end or resting, so during a swing the switch of the end just
// left stays closed.
void BracketSwitches(const VarnhollowBracketState* s, int up) {
    Emu_SetSwitch(s->switchUp, up);
    Emu_SetSwitch(s->switchDown, up ? 0 : 1);
}

void BracketRest(CPBUnique* toy, VarnhollowBracketState* s) {
    s->angle = s->armsAngle = s->armsExtra = 0.0f;
    s->mode = 0;
    BracketSwitches(s, 0);
    Emu_SetSwitch(s->switchArms, 1);
    toy->mSwitchState = 0;
}

int BracketCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<VarnhollowBracketState>(toy);
    if (!s) return 0;
    const float* p = toy->params;
    s->switchUp = int32_t(p[0]);
    s->switchDown = int32_t(p[1]);
    s->switchArms = int32_t(p[2]);
    s->maxAngle = p[3];
    s->speed = p[4];
    s->armsFactor = p[5];
    s->armsThreshold = p[6];
    s->armsMax = p[7];
    s->armsStep = p[8];
    s->hitScale = p[9];
    // The negated comparison also catches a NaN, which a plain test for zero or less would let
    // through.
    if (!(s->hitScale > 0.0f))
        DebugLog("%s: hit scale %g is not above 0; every hit knocks the arms fully in\n", toy->GetName(),
                 double(s->hitScale));
    CPBTableObject* bracket = Find(toy, "Owlsmere_Bracket");
    CPBTableObject* arms = Find(toy, "Owlsmere_Arms");
    s->bracket = bracket ? bracket->GetActor() : nullptr;
    s->arms = arms ? arms->GetActor() : nullptr;
    s->body = toy->GetActor();
    const CVector3 bracketRot = PBActor_Rotation(s->bracket);
    s->bracketRest = bracketRot.x;
    s->bracketPos = PBActor_Position(s->bracket);
    s->bodyRest = PBActor_Rotation(s->body).x;
    s->armsRest = PBActor_Rotation(s->arms).x;
    const CVector3 body = PBActor_Position(s->body), arm = PBActor_Position(s->arms);
    const CVector3& b = s->bracketPos;
    // Stored with the bracket's z turn taken out, because TurnXThenZ tilts about x first and then
    // turns about z. World offsets would get the z turn twice in BracketUpdate.
    s->bodyOffset = ToyTurnZ({body.x - b.x, body.y - b.y, body.z - b.z}, -double(bracketRot.z));
    s->armsOffset = ToyTurnZ({arm.x - body.x, arm.y - body.y, arm.z - body.z}, -double(bracketRot.z));
    BracketRest(toy, s);
    return 1;
}

// A switch-on toggles the bracket between rising and lowering. Pulses during a swing are ignored,
// so a swing is completed before the next one can start.
int BracketSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<VarnhollowBracketState>(toy);
    if (!s || state != 1) return 1;
    if (s->mode == 0) s->mode = 3;
    else if (s->mode == 2) s->mode = 1;
    return 1;
}

// Poses bracket, body and arms in that order, because each part's place is computed from the new
// position and angle of the one that carries it.
int BracketUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<VarnhollowBracketState>(toy);
    if (!s) return 1;
    bool moved = false;
    if (s->mode == 1) {
        moved = true;
        s->angle -= s->speed;
        if (s->angle <= 0.0f) {
            s->angle = 0.0f;
            s->mode = 0;
            BracketSwitches(s, 0);
            toy->mSwitchState = 0;
        }
    } else if (s->mode == 3) {
        moved = true;
        s->angle += s->speed;
        if (s->angle >= s->maxAngle) {
            s->angle = s->maxAngle;
            s->mode = 2;
            BracketSwitches(s, 1);
            toy->mSwitchState = 1;
        }
    }
    // The arms follow the height, not the direction of travel: they swing out above the threshold
    // and fold back at or below it. After a ball hit these steps bring them back gradually.
    if (s->angle > s->armsThreshold && s->armsAngle < s->armsMax) {
        s->armsAngle = std::min(s->armsAngle + s->armsStep, s->armsMax);
        moved = true;
    } else if (s->angle <= s->armsThreshold && s->armsAngle > 0.0f) {
        s->armsAngle = std::max(s->armsAngle - s->armsStep, 0.0f);
        moved = true;
    }
    // Stands before the early return so that a change made by a ball hit reaches the machine too.
    // With armsMax 40 the switch opens at 20.
    Emu_SetSwitch(s->switchArms, s->armsAngle < 0.5f * s->armsMax ? 1 : 0);
    s->armsExtra = s->armsFactor * s->armsAngle;
    if (!moved) return 1;
    CVector3 bracketRot = PBActor_Rotation(s->bracket);
    bracketRot.x = s->bracketRest + s->angle;
    PBActor_TurnTo(s->bracket, bracketRot);
    const CVector3 carried = TurnXThenZ(s->bodyOffset, bracketRot.x, bracketRot.z);
    const CVector3 body = {s->bracketPos.x + carried.x, s->bracketPos.y + carried.y, s->bracketPos.z + carried.z};
    PBActor_MoveTo(s->body, body);
    CVector3 bodyRot = PBActor_Rotation(s->body);
    bodyRot.x = s->bodyRest + s->angle + s->armsAngle;
    PBActor_TurnTo(s->body, bodyRot);
    const CVector3 arm = TurnXThenZ(s->armsOffset, bodyRot.x, bodyRot.z);
    PBActor_MoveTo(s->arms, {body.x + arm.x, body.y + arm.y, body.z + arm.z});
    CVector3 armsRot = PBActor_Rotation(s->arms);
    armsRot.x = s->armsRest + s->angle + s->armsExtra;
    PBActor_TurnTo(s->arms, armsRot);
    PBActor_RefreshVolume(s->body);
    return 1;
}

// A harder hit knocks the arms further in. With hitScale 10 and a y velocity of -4, r is 0.4 and
// the arms go to 60 percent of armsMax; from 10 up they go to 0.
int BracketContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<VarnhollowBracketState>(toy);
    const CPBBall* ball = s && contact ? Contact_Ball(*contact) : nullptr;
    if (!ball) return 1;
    const float r = s->hitScale > 0.0f ? std::clamp(std::fabs(ball->GetVelocity().y) / s->hitScale, 0.0f, 1.0f) : 1.0f;
    s->armsAngle = s->armsMax - s->armsMax * r;
    return 1;
}

int BracketReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<VarnhollowBracketState>(toy);
    if (s && ReelToys_ResetKind(kind)) BracketRest(toy, s);
    return 1;
}

// ---- Lift ----

int LiftCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<VarnhollowLiftState>(toy);
    if (!s) return 0;
    const float* p = toy->params;
    s->speed = p[0];
    s->max = p[1];
    s->glowRise = p[2];
    s->glowFall = p[3];
    s->restHeight = PBActor_Position(toy->GetActor()).z;
    // Has to be set explicitly, since 0 means up here, unlike the bracket and the coffin, which
    // rest at 0.
    s->mode = 2;
    s->scientist = Find(toy, "VisibleScientist");
    s->palsenor = Find(toy, "VisiblePalsenor");
    return 1;
}

// Solenoid 2 works as a level, so releasing it halfway turns the lift round. Any other solenoid
// routed here drives the glow, and states other than 0 and 1 are ignored.
int LiftSolenoid(CPBUnique* toy, int state, int solenoid) {
    auto* s = PBUnique_State<VarnhollowLiftState>(toy);
    if (!s) return 1;
    if (solenoid == kLiftSolenoid) {
        if (state == 1 && s->mode != 0) s->mode = 1;
        else if (state == 0 && s->mode != 2) s->mode = 3;
    } else if (state == 0 || state == 1) {
        s->glowOn = state;
    }
    return 1;
}

int LiftUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<VarnhollowLiftState>(toy);
    if (!s) return 1;
    if (s->mode == 1 || s->mode == 3) {
        if (s->mode == 1) {
            s->offset += s->speed;
            if (s->offset > s->max) {
                s->mode = 0;
                s->offset = s->max;
            }
        } else {
            s->offset -= s->speed;
            if (s->offset < 0.0f) {
                s->mode = 2;
                s->offset = 0.0f;
            }
        }
        PBActor_PlaceZ(toy->GetActor(), s->restHeight + s->offset);
    }
    // The glow ramps whether or not the lift moves; with glowRise 0.25 it takes four updates from
    // dark to full.
    s->glow = std::clamp(s->glowOn ? s->glow + s->glowRise : s->glow - s->glowFall, 0.0f, 1.0f);
    toy->SetActorFloat(s->glow, 1);
    if (s->scientist) s->scientist->SetActorFloat(s->glow, 1);
    if (s->palsenor) s->palsenor->SetActorFloat(s->glow, 1);
    return 1;
}

int LiftReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<VarnhollowLiftState>(toy);
    if (s && ReelToys_ResetKind(kind)) {
        s->offset = 0.0f;
        s->mode = 2;
    }
    return 1;
}

// ---- Coffin ----

int CoffinCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<VarnhollowCoffinState>(toy);
    if (!s) return 0;
    const float* p = toy->params;
    s->speed = p[0];
    s->max = p[1];
    s->closeDelay = int32_t(p[2]);
    s->restAngle = PBActor_Rotation(toy->GetActor()).y;
    CPBTableObject* orvik = Find(toy, "VisibleOrvik");
    void* orvikModel = orvik ? orvik->mModel : nullptr;
    void* models[3] = {orvikModel, orvikModel, toy->mModel};
    const int materials[3] = {0, 1, 0};
    for (int i = 0; i < 3; ++i)
        if (models[i])
            s->lamps[size_t(i)] = ToyLamp_Make(i, models[i], materials[i], kCoffinLamps[i][0], kCoffinLamps[i][1]);
    return 1;
}

// Any solenoid but 22 counts as the lid's coil. Its release starts a countdown, and closeDelay has
// to be above 0, because CoffinUpdate starts closing only when the countdown steps from 1 to 0.
int CoffinSolenoid(CPBUnique* toy, int state, int solenoid) {
    auto* s = PBUnique_State<VarnhollowCoffinState>(toy);
    if (!s) return 1;
    if (solenoid == kCoffinLampSolenoid) s->lampsOn = state;
    else if (state == 0) s->closeCountdown = s->closeDelay;
    else if (state == 1 && s->mode != 2) s->mode = 3;
    return 1;
}

int CoffinUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<VarnhollowCoffinState>(toy);
    if (!s) return 1;
    // With a closeDelay of 3 the lid starts to close in the third update after the release.
    if (s->closeCountdown > 0 && --s->closeCountdown == 0 && s->mode != 0) s->mode = 1;
    if (s->mode == 1 || s->mode == 3) {
        if (s->mode == 1) {
            s->offset -= s->speed;
            if (s->offset < 0.0f) {
                s->mode = 0;
                s->offset = 0.0f;
            }
        } else {
            s->offset += s->speed;
            if (s->offset > s->max) {
                s->mode = 2;
                s->offset = s->max;
            }
        }
        CVector3 rotation = PBActor_Rotation(toy->GetActor());
        rotation.y = s->restAngle + s->offset;
        PBActor_TurnTo(toy->GetActor(), rotation);
    }
    const int on = s->lampsOn ? 1 : 0;
    ToyLamp_Show(s->lamps[0], on);
    ToyLamp_Show(s->lamps[1], on);
    // This lamp needs a fully closed lid, so it goes out once opening starts.
    ToyLamp_Show(s->lamps[2], on && s->mode == 0);
    return 1;
}

int CoffinReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<VarnhollowCoffinState>(toy);
    if (s && ReelToys_ResetKind(kind)) {
        s->offset = 0.0f;
        s->closeCountdown = s->mode = s->lampsOn = 0;
    }
    return 1;
}

} // namespace varnhollow_toys

// A newer rotating toy may have taken over gRotator and must not lose the hook when an older one
// is destroyed.
VarnhollowRotatorState::~VarnhollowRotatorState() {
    if (varnhollow_toys::gRotator == this) varnhollow_toys::gRotator = nullptr;
}

// The state owns its lamps; a null slot is skipped by delete.
VarnhollowCoffinState::~VarnhollowCoffinState() {
    for (CPBLampBase* lamp : lamps) delete lamp;
}

VarnhollowRotatorState* VarnhollowRotator() {
    return varnhollow_toys::gRotator;
}

void Varnhollow_OnGeneralSolenoids(int value) {
    using namespace varnhollow_toys;
    VarnhollowRotatorState* s = gRotator;
    if (!s) return;
    const int b4 = (value >> 4) & 1, b5 = (value >> 5) & 1;
    // The motor is on when exactly one bit is set; both set counts as off. Bit 4 drives toward the
    // last stop, bit 5 toward 0.
    const bool on = (b4 ^ b5) != 0;
    const int64_t c = int64_t(Wpc_TickCycles());
    const bool wasOff = s->prevBit4 == s->prevBit5;
    if (wasOff && on) {
        int want = b4 ? 1 : 2;
        // A running motor keeps its direction.
        if (s->speed >= 1 && s->direction != want) want = s->direction;
        s->offTime += c;
        s->running = 1;
        int measured = 0;
        // A gap that long leaves measured at 0, which clears lastSpeed, so two fresh gaps of one
        // level are needed next: 6000 and then 6500 cycles both measure 4, and the second sets
        // speed 4.
        if (s->offTime > kStopOffTime) s->running = 0;
        else measured = MeasuredLevel(s->offTime);
        s->direction = want;
        // A level is taken only when two switch-ons in a row measure it.
        if (s->lastSpeed >= 1 && measured == s->lastSpeed) s->speed = measured;
        s->lastSpeed = measured;
    } else if (wasOff) {
        if (s->running) s->offTime += c;
    } else if (!on) {
        s->offTime = -c;
        if (s->running) s->offTime += c;
    }
    if (!s->running) {
        s->speed = 0;
        s->offTime = 0;
    }
    // Comes after a level may have been taken, so a gap between 20600 and 50000, though measured
    // as level 1, stops the toy.
    if (s->offTime > kSlowOffTime) s->speed = 0;
    s->prevBit4 = b4;
    s->prevBit5 = b5;
    // One step per write while on, so the real pace depends on how often the ROM writes the latch
    // too.
    if (on && s->speed >= 1) Step(s);
}

int VarnhollowIlvesmarkSet(CPBUnique* toy) {
    using namespace varnhollow_toys;
    return ReelToys_Install(toy, {.create = RotatorCreate, .contact = RotatorContact, .reset = RotatorReset});
}

int VarnhollowOwlsmereSet(CPBUnique* toy) {
    using namespace varnhollow_toys;
    return ReelToys_Install(toy, {.create = BracketCreate,
                                  .update = BracketUpdate,
                                  .contact = BracketContact,
                                  .solenoid = BracketSolenoid,
                                  .reset = BracketReset});
}

int VarnhollowPalsenorSet(CPBUnique* toy) {
    using namespace varnhollow_toys;
    return ReelToys_Install(toy, {.create = LiftCreate, .update = LiftUpdate, .solenoid = LiftSolenoid, .reset = LiftReset});
}

int VarnhollowCoffinSet(CPBUnique* toy) {
    using namespace varnhollow_toys;
    return ReelToys_Install(toy, {.create = CoffinCreate, .update = CoffinUpdate, .solenoid = CoffinSolenoid, .reset = CoffinReset});
}

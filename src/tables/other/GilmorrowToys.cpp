// The toys of Gilmorrow: the bike, which slides out of its rest place and back while its solenoid
// is on (a switch at each end, its brace carried along, its front solid only on the way back) and
// wobbles on a spring when a ball strikes it or the table is shaken; and the trap, a four-ball
// lock that holds slow balls on four switches and fires them out in a row.

#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/CPBGameCamera.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "objects/PBObjectKit.h"
#include "table/CPBTable.h"
#include "table/CPBTableObject.h"
#include "table/PBObjectDef.h"
#include "table/TableGlobals.h"
#include "tables/common/ReelToys.h"
#include "tables/common/TableForms.h"
#include "tables/other/Gilmorrow.h"

#include <algorithm>
#include <cmath>

namespace gilmorrow_toys {

// A switch number from a parameter: SetAnySwitch's numbers (negative for a dedicated switch),
// kPBNoSwitch for a value that is none of them.
int32_t SwitchParam(float value) {
    return std::isfinite(value) && value > -1000.5f && value < 1000.0f ? int32_t(value) : kPBNoSwitch;
}

CPBTableObject* Find(const char* name) {
    return gCurrentTable ? gCurrentTable->FindObject(name) : nullptr;
}

// ---- The bike ----

constexpr int32_t kWaitUpdates = 20; // it leaves an end on the update after
constexpr float kStrikeSpeed = 60.0f;
constexpr float kStrikeScale = 400.0f;
constexpr float kShakeGain = 0.04f;

void SetBikeSwitches(GilmorrowBikeState* s, int phase) {
    if (CPBTable* table = gCurrentTable) {
        table->SetAnySwitch(s->farSwitch, phase == 3 ? 1 : 0);
        table->SetAnySwitch(s->restSwitch, phase == 0 ? 1 : 0);
    }
    if (phase == 1) TableForm_SetWallSolid(s->front, 1);
    if (phase == 3) TableForm_SetWallSolid(s->front, 0);
}

void Enter(GilmorrowBikeState* s, int phase) {
    s->phase = phase;
    SetBikeSwitches(s, phase);
}

void PlaceBike(CPBUnique* toy, GilmorrowBikeState* s, const CVector3& at) {
    PBActor_MoveTo(toy->GetActor(), at);
    PBActor_RefreshVolume(toy->GetActor());
    if (s->brace) {
        PBActor_MoveTo(s->brace->GetActor(), at);
        PBActor_RefreshVolume(s->brace->GetActor());
    }
}

int BikeCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<GilmorrowBikeState>(toy);
    if (!s) return 0;
    const float* p = toy->params;
    s->saved = PBActor_Position(toy->GetActor());
    s->restX = s->saved.x;
    s->speed = p[0];
    s->farLimit = p[1];
    s->farSwitch = SwitchParam(p[3]);
    s->restSwitch = SwitchParam(p[4]);
    s->springFactor = p[5];
    s->kick = p[7];
    s->brace = Find("UniqueGilmorrowBrace");
    s->front = Find("BigBikeFront_Col");
    Enter(s, 0);
    PlaceBike(toy, s, s->saved);
    return 1;
}

int BikeSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<GilmorrowBikeState>(toy);
    if (s && (state == 0 || state == 1)) s->parked = state == 0 ? 1 : 0;
    return 1;
}

int BikeContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<GilmorrowBikeState>(toy);
    const CPBBall* ball = contact ? PBBallOfActor(Contact_FirstActor(*contact)) : nullptr;
    if (!s || !ball || s->phase != 0) return 1;
    if (ball->mVelocity.y > kStrikeSpeed) s->springVelocity = ball->mVelocity.y / kStrikeScale * s->kick;
    return 1;
}

// One step of the slide; the bike's x after it.
float Slide(GilmorrowBikeState* s, float x) {
    switch (s->phase) {
    case 0:
    case 3:
        if (++s->wait <= kWaitUpdates) break;
        s->wait = 0;
        if (s->phase == 0) {
            Enter(s, 2);
            s->springVelocity = s->kick;
        } else {
            Enter(s, 1);
        }
        break;
    case 2:
        x -= s->speed;
        if (x <= -s->farLimit) {
            x = -s->farLimit;
            Enter(s, 3);
        }
        break;
    case 1:
        x += s->speed;
        if (x >= s->restX) {
            x = s->restX;
            Enter(s, 0);
        }
        break;
    default:
        break;
    }
    return x;
}

int BikeUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<GilmorrowBikeState>(toy);
    if (!s) return 1;
    PBActor_MoveTo(toy->GetActor(), s->saved);
    if (!s->parked) {
        const int phase = s->phase;
        const float x = Slide(s, s->saved.x);
        if (phase == 1 || phase == 2) {
            s->saved.x = x;
            PlaceBike(toy, s, s->saved);
        }
    }
    const float k = s->springFactor;
    s->springVelocity = (s->springVelocity + kShakeGain * gTableShake[1] - s->springOffset * k) * k;
    s->springOffset += s->springVelocity;
    // The spring sways the bike sideways about its place (the brace stays put).
    PBActor_MoveTo(toy->GetActor(), {s->saved.x, s->saved.y + s->springOffset, s->saved.z});
    return 1;
}

int BikeReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<GilmorrowBikeState>(toy);
    if (!s || !ReelToys_ResetKind(kind)) return 1;
    Enter(s, 0);
    s->parked = 1;
    s->wait = 0;
    // The bike stands at rest where its phase says it is.
    s->saved.x = s->restX;
    const CVector3 at = PBActor_Position(toy->GetActor());
    PlaceBike(toy, s, {s->restX, at.y, at.z});
    return 1;
}

// ---- The trap ----

constexpr int kTrapPositions = 4;
constexpr float kHeldRestitution = 0.01f;
constexpr float kFreeRestitution = 0.5f;
constexpr int32_t kEjectHoldOff = 10;

int TrapCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<GilmorrowTrapState>(toy);
    if (!s) return 0;
    const float* p = toy->params;
    BallQueue_Init(&s->queue, kTrapPositions, kTrapPositions);
    for (int i = 0; i < kTrapPositions; ++i) {
        const int32_t sw = SwitchParam(p[i]);
        s->queue.PositionSwitch[i] = sw >= 0 ? sw : -1;
    }
    BallQueue_ApplySwitches(&s->queue);
    s->speedLimit = p[4];
    s->spacing = {p[5], p[6], p[7]};
    s->direction = {-p[5], -p[6], -p[7]};
    s->firstEject = {p[8] - 4.0f * p[5], p[9] - 4.0f * p[6], p[10] - 4.0f * p[7]};
    for (int i = 0; i < GilmorrowTrapState::kFactors; ++i) s->factors[i] = p[11 + i];
    return 1;
}

int TrapUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<GilmorrowTrapState>(toy);
    if (s && s->holdOff > 0) --s->holdOff;
    return 1;
}

bool Listed(const GilmorrowTrapState* s, const CPBBall* ball) {
    return std::find(s->listed, s->listed + s->listedCount, ball) != s->listed + s->listedCount;
}

int TrapContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<GilmorrowTrapState>(toy);
    CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    if (!s || !ball || s->holdOff > 0) return 1;
    const CVector3 v = ball->mVelocity;
    if (v.x * v.x + v.y * v.y >= s->speedLimit) return 1;
    // A ball resting against a full trap touches it every update: it is listed once, and the list
    // never holds more than its entries.
    if (!Listed(s, ball) && s->listedCount < GilmorrowTrapState::kListSize)
        s->listed[s->listedCount++] = ball;
    BallQueue& q = s->queue;
    if (q.BallCount + 1 <= q.Capacity) {
        q.Occupied[q.BallCount] = 1;
        q.Tag[q.BallCount] = s->listedCount;
        ++q.BallCount;
        BallQueue_ApplySwitches(&q);
        ball->SetHeld(1);
        PBBall_SetAllVelocities(ball, {0, 0, 0});
    }
    ball->mFixedPartnerRestitution = kHeldRestitution;
    return 1;
}

int TrapSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<GilmorrowTrapState>(toy);
    if (!s || state != 1) return 1;
    CVector3 at = s->firstEject;
    for (int i = 0; i < s->listedCount; ++i) {
        CPBBall* ball = s->listed[i];
        if (i > 0) at = at + s->spacing;
        if (!ball) continue;
        ball->SetPosition(at.x, at.y, at.z);
        ball->mFixedPartnerRestitution = kFreeRestitution;
        BallQueue_Eject(&s->queue);
        ball->SetHeld(0);
        // Balls past the fourth leave at the last speed.
        const float factor = s->factors[std::min(i, GilmorrowTrapState::kFactors - 1)];
        PBBall_SetAllVelocities(ball, s->direction * factor);
        s->listed[i] = nullptr;
    }
    s->holdOff = kEjectHoldOff;
    s->listedCount = 0;
    return 1;
}

int TrapReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<GilmorrowTrapState>(toy);
    if (!s || kind == 2 || !ReelToys_ResetKind(kind)) return 1;
    std::fill(std::begin(s->listed), std::end(s->listed), nullptr);
    s->listedCount = 0;
    std::fill(std::begin(s->queue.Occupied), std::end(s->queue.Occupied), 0);
    s->queue.BallCount = 0;
    BallQueue_ApplySwitches(&s->queue);
    return 1;
}

} // namespace gilmorrow_toys

int GilmorrowBikeSet(CPBUnique* toy) {
    using namespace gilmorrow_toys;
    return ReelToys_Install(toy, {.create = BikeCreate,
                                  .update = BikeUpdate,
                                  .contact = BikeContact,
                                  .solenoid = BikeSolenoid,
                                  .reset = BikeReset});
}

int GilmorrowTrapSet(CPBUnique* toy) {
    using namespace gilmorrow_toys;
    return ReelToys_Install(toy, {.create = TrapCreate,
                                  .update = TrapUpdate,
                                  .contact = TrapContact,
                                  .solenoid = TrapSolenoid,
                                  .reset = TrapReset});
}

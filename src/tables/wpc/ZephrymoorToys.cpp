/*
 * Runs four toys as sets of callbacks on a CPBUnique, sharing the state that each toy's create
 * callback makes. Solenoids and ball contacts change that state at once, while the update
 * callbacks carry the motion on step by step and pass it to a linked wheel or ramp. For the wheel,
 * the figures and the trap, a reset kind that ReelToys_ResetKind maps to 0 changes nothing. The
 * functions at the end install each set.
 */
#include "tables/wpc/ZephrymoorToys.h"

#include "boards/Wpc.h"
#include "emu/core/EmuSwitches.h"
#include "engine/Log.h"
#include "objects/CPBBall.h"
#include "objects/CPBRamp.h"
#include "objects/CPBTrap.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "scene/CActor.h"
#include "scene/CVisibleObject.h"
#include "table/CPBTable.h"
#include "table/CPBTableObject.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/CaptiveBallToys.h"
#include "tables/common/ReelToys.h"

#include <cmath>

// Defined here, where CPBTrap is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete the trap.
ZephrymoorMainTrapState::~ZephrymoorMainTrapState() = default;

namespace zephrymoor_toys {

constexpr uint16_t kWheelAddress = 0xEF;
constexpr int kWheelStepUpdates = 3;
constexpr int kWheelForward = 29, kWheelBackward = 30;
constexpr RSID kMolkinUp = 0x0E670002, kMolkinDown = 0x0E670001;
constexpr int kKickSolenoid = 24;

void Play(RSID rsid) {
    TableSound_PlayResource(rsid, uint32_t(TableSound_EffectsVolume()));
}

int ReturnOne(CPBUnique*, int, int) {
    return 1;
}
int ReturnOne(CPBUnique*, int) {
    return 1;
}

// ---- Wheel ----

int WheelCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<ZephrymoorWheelState>(toy);
    if (!s) return 0;
    s->target = toy->LinkedObject(0);
    if (s->target) s->target->Reset(2);
    return 1;
}

// The position changes only when the counter reaches 0, on the last driven update of a step.
// Adding 15 steps back without a negative remainder: from 0, (0 + 15) % 16 is 15.
void WheelStep(ZephrymoorWheelState* s) {
    if (s->stepCounter > 0) {
        if (--s->stepCounter == 0) s->position = (s->position + 1) % 16;
        if (s->target) s->target->OnSolenoid(1, kWheelForward);
    } else if (s->stepCounter < 0) {
        if (++s->stepCounter == 0) s->position = (s->position + 15) % 16;
        if (s->target) s->target->OnSolenoid(1, kWheelBackward);
    } else if (s->target) {
        s->target->OnSolenoid(0, kWheelBackward);
    }
}

// Walks the position toward the RAM value one place at a time. If the value goes from 3 to 5,
// direction becomes 0 and the counter 3; the third update brings position 4. The fourth starts
// another step in the kept direction, as the value no longer changes, and the sixth brings
// position 5.
int WheelUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<ZephrymoorWheelState>(toy);
    if (!s) return 1;
    const int v = WpcAddressSpace[kWheelAddress] & 0x0F;
    // From 15 to 0 neither test below holds, so a wheel going forward steps straight to 0 instead
    // of running back through 14.
    if (s->position != v && s->stepCounter == 0) {
        // A change across the 15/0 boundary keeps the last direction.
        if (v > s->lastValue && v < 15) s->direction = 0;
        if (v < s->lastValue && v > 0) s->direction = 1;
        s->stepCounter = s->direction == 0 ? kWheelStepUpdates : -kWheelStepUpdates;
    }
    s->lastValue = v;
    WheelStep(s);
    return 1;
}

int WheelReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<ZephrymoorWheelState>(toy);
    if (!s || ReelToys_ResetKind(kind) == 0) return 1;
    // With lastValue at 0 too, a RAM value of 5 after the reset reads as a rise and is reached in
    // five forward steps.
    s->position = s->lastValue = s->stepCounter = s->direction = 0;
    if (s->target) s->target->Reset(kind);
    return 1;
}

// ---- Pop-up figures ----

void PlaceMolkin(CPBUnique* toy, const ZephrymoorMolkinState* s) {
    PBActor_PlaceZ(toy->GetActor(), s->rest.z + s->offset);
}

void Lift(ZephrymoorMolkinState* s, float fraction) {
    if (s->ramp) s->ramp->SetRaise(fraction);
}

// params gives the up solenoid, the switch, the low and high offsets from rest, the speed per
// update and the ramp's raise in mode 5. The cast leaves ramp null when the linked object is no
// CPBRamp.
int MolkinCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<ZephrymoorMolkinState>(toy);
    if (!s) return 0;
    const float* p = toy->params;
    s->rest = PBActor_Position(toy->GetActor());
    s->upSolenoid = int32_t(p[0]);
    s->switchNumber = int32_t(p[1]);
    s->low = p[2];
    s->high = p[3];
    s->speed = p[4];
    s->rampRaise = p[5];
    s->ramp = dynamic_cast<CPBRamp*>(toy->LinkedObject(0));
    Emu_SetSwitch(s->switchNumber, 1);
    PlaceMolkin(toy, s);
    return 1;
}

// The up solenoid starts a rise from any mode but 5 and clears the switch, which is set again when
// the figure is fully down or reset. Any other solenoid turned on means down. Turning the up
// solenoid off counts only in mode 5, where it starts the fall to low.
int MolkinSolenoid(CPBUnique* toy, int state, int solenoid) {
    auto* s = PBUnique_State<ZephrymoorMolkinState>(toy);
    if (!s) return 1;
    if (state == 1 && solenoid == s->upSolenoid) {
        if (s->mode != 5) {
            Emu_SetSwitch(s->switchNumber, 0);
            s->mode = 1;
            Play(kMolkinUp);
        }
    } else if (state == 1) {
        if (s->mode != 0) {
            s->mode = 3;
            Play(kMolkinDown);
        }
    } else if (state == 0 && solenoid == s->upSolenoid && s->mode == 5) {
        s->mode = 2;
    }
    return 1;
}

// Moves end by clamping: with high 50 and speed 20, a rise from 0 goes 20, 40, 50 and then mode 5
// holds. The ramp is not touched on the way; modes 4 and 5 set its raise on each update, and mode
// 3 lowers it once the figure is down.
int MolkinUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<ZephrymoorMolkinState>(toy);
    if (!s) return 1;
    switch (s->mode) {
    case 1:
        s->offset += s->speed;
        if (s->offset >= s->high) {
            s->offset = s->high;
            s->mode = 5;
        }
        PlaceMolkin(toy, s);
        break;
    case 2:
        s->offset -= s->speed;
        if (s->offset <= s->low) {
            s->offset = s->low;
            s->mode = 4;
        }
        PlaceMolkin(toy, s);
        break;
    case 3:
        s->offset -= s->speed;
        if (s->offset <= 0.0f) {
            Lift(s, 0.0f);
            Emu_SetSwitch(s->switchNumber, 1);
            s->offset = 0.0f;
            s->mode = 0;
        }
        PlaceMolkin(toy, s);
        break;
    case 4: Lift(s, 1.0f); break;
    case 5: Lift(s, s->rampRaise); break;
    default: break;
    }
    return 1;
}

int MolkinReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<ZephrymoorMolkinState>(toy);
    if (!s || ReelToys_ResetKind(kind) == 0) return 1;
    s->offset = 0.0f;
    s->mode = 0;
    Emu_SetSwitch(s->switchNumber, 1);
    PlaceMolkin(toy, s);
    return 1;
}

// ---- Main trap ----

int TrapCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<ZephrymoorMainTrapState>(toy);
    if (!s) return 0;
    // The state owns the trap, built from params 0 to 9. The kick place in 10 to 12 is separate
    // from the eject point in 3 to 5, which goes to the trap.
    const float* p = toy->params;
    const CVector3 eject = {p[3], p[4], p[5]};
    auto trap = std::make_unique<CPBTrap>();
    trap->Create(nullptr, PBPlacement{{0, 0, 0}, {1, 1, 1}, {0, 0, 0}}, {p[0], p[1], p[2]}, eject, p[6], p[7],
                 int(p[8]), PBBallStackDef{}, int(p[9]), {0, 0, 0}, 0, eject, 0, 0);
    trap->mTable = gCurrentTable;
    trap->mSwitch = toy->mSwitch;
    trap->mSwitchContext = gCurrentTable;
    trap->mSwitchCallback = RouteObjectSwitch;
    trap->Reset(2);
    s->trap = std::move(trap);
    s->kickPlace = {p[10], p[11], p[12]};
    Emu_SetSwitch(toy->mSwitch, 0);
    return 1;
}

int TrapUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<ZephrymoorMainTrapState>(toy);
    if (s && s->trap) s->trap->Update();
    return 1;
}

// While heldBall is set, contact from another ball is dropped before it reaches the trap; further
// contact from the held ball still passes.
int TrapContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<ZephrymoorMainTrapState>(toy);
    CPBBall* ball = CaptiveBall_ContactBall(contact);
    if (!s || !s->trap || !ball || (s->heldBall && s->heldBall != ball)) return 1;
    s->heldBall = ball;
    s->trap->OnBallContact(contact);
    return 1;
}

// Solenoid 24 moves and frees the ball here, without the trap's OnSolenoid, so the trap is reset
// afterwards. Other solenoids go to the trap, and turning one on clears heldBall so that a new
// ball can be taken.
int TrapSolenoid(CPBUnique* toy, int state, int solenoid) {
    auto* s = PBUnique_State<ZephrymoorMainTrapState>(toy);
    if (!s || !s->trap) return 1;
    if (solenoid == kKickSolenoid) {
        CPBBall* ball = s->heldBall;
        if (state != 1 || !ball) return 1;
        Emu_SetSwitch(toy->mSwitch, 0);
        ball->SetPosition(s->kickPlace.x, s->kickPlace.y, s->kickPlace.z);
        ball->SetHeld(0);
        s->heldBall = nullptr;
        s->trap->Reset(1);
        return 1;
    }
    s->trap->OnSolenoid(state, solenoid);
    if (state == 1) s->heldBall = nullptr;
    return 1;
}

int TrapReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<ZephrymoorMainTrapState>(toy);
    if (!s || !s->trap || ReelToys_ResetKind(kind) == 0) return 1;
    s->trap->Reset(kind);
    // A pointer left here would make TrapContact turn away other balls.
    s->heldBall = nullptr;
    Emu_SetSwitch(toy->mSwitch, 0);
    return 1;
}

// ---- Ramp shadow ----

int ShadowCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<ZephrymoorRampShadowState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->restPlace = PBActor_Position(s->actor);
    const CVisibleModelObject* visible = s->actor ? s->actor->GetVisible() : nullptr;
    s->restScale = visible && visible->GetScale() ? *visible->GetScale() : CVector3{1, 1, 1};
    s->ramp = dynamic_cast<CPBRamp*>(toy->LinkedObject(0));
    s->placeGain = toy->params[0];
    s->alphaGain = toy->params[1];
    // ShadowUpdate divides by range, so it returns early when this is 0.
    if (s->ramp) {
        s->base = s->ramp->mDownAngle;
        s->range = s->ramp->mUpAngle - s->ramp->mDownAngle;
        if (s->range == 0.0f) DebugLog("Zephrymoor: the ramp shadow's ramp has no travel: it stays at rest\n");
    }
    return 1;
}

// With a down angle of 0, an up angle of -20 and a current angle of 350, the remainder is -10 and
// f is 0.5. Half of placeGain is added to y, 0.5 to the y scale, and an alphaGain of 200 gives
// alpha 155. Place and scale start from the rest values, so nothing adds up over updates.
int ShadowUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<ZephrymoorRampShadowState>(toy);
    if (!s || !s->ramp || s->range == 0.0f || !s->actor) return 1;
    // How far the ramp is lifted: its turn about x from its down angle toward its up angle (an
    // angle read back in 0..360 taken the short way).
    const float f = std::remainder(s->ramp->CurrentAngle() - s->base, 360.0f) / s->range;
    PBActor_MoveTo(s->actor, {s->restPlace.x, s->restPlace.y + s->placeGain * f, s->restPlace.z});
    if (CVisibleModelObject* visible = s->actor->GetVisible()) {
        visible->SetScale({s->restScale.x, s->restScale.y + std::fabs(f), s->restScale.z});
        visible->SetAlpha(uint8_t(255 - int(s->alphaGain * f)));
    }
    return 1;
}

} // namespace zephrymoor_toys

int ZephrymoorWheelSet(CPBUnique* toy) {
    using namespace zephrymoor_toys;
    return ReelToys_Install(toy, {.create = WheelCreate, .update = WheelUpdate, .solenoid = ReturnOne, .reset = WheelReset});
}

int ZephrymoorMolkinSet(CPBUnique* toy) {
    using namespace zephrymoor_toys;
    return ReelToys_Install(toy,
                            {.create = MolkinCreate, .update = MolkinUpdate, .solenoid = MolkinSolenoid, .reset = MolkinReset});
}

int ZephrymoorMainTrapSet(CPBUnique* toy) {
    using namespace zephrymoor_toys;
    return ReelToys_Install(toy, {.create = TrapCreate,
                                  .update = TrapUpdate,
                                  .contact = TrapContact,
                                  .solenoid = TrapSolenoid,
                                  .reset = TrapReset});
}

int ZephrymoorRampShadowSet(CPBUnique* toy) {
    using namespace zephrymoor_toys;
    // Reset needs no work: the next update derives the shadow from the ramp's angle again.
    return ReelToys_Install(toy, {.create = ShadowCreate, .update = ShadowUpdate, .reset = ReturnOne});
}

/*
 * Runs six moving or glowing table toys as free callbacks over small state structs, which the Set
 * functions at the end hand to ReelToys_Install. A create callback fills the state from the toy's
 * params and notes the rest pose where one is needed; the solenoid callbacks mostly choose a mode
 * or target and start sounds. The update callbacks do the moving, placing the actor at its rest
 * pose plus the current offset. Everything after create looks the state up again and leaves the
 * toy alone if there is none.
 */
#include "tables/wpc/UmberlynToys.h"

#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/CPBLamp.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "platform/FrameTiming.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/CaptiveBallToys.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"
#include "tables/common/ToyMotion.h"

#include <cmath>

// Defined here and not in the header, because the lamps are held by unique_ptr and deleting them
// needs the complete lamp type, which the header only declares.
UmberlynDragonFlasherState::~UmberlynDragonFlasherState() = default;

namespace umberlyn_toys {

constexpr RSID kTrollRise = 0x07F50019, kTrollLower = 0x07F50018;
constexpr RSID kGateRise = 0x07F50017, kGateLower = 0x07F50016;
constexpr RSID kBridgeSound = 0x07F5000A, kTowerSound = 0x07F50008;
constexpr RSID kDragonOn = 0x07ED0093, kDragonOff = 0x07ED0092;
constexpr int kBridgeDown = 56, kBridgeUp = 57;
constexpr int kTrollPulseMs = 100, kGatePulseMs = 150;
constexpr int32_t kBridgeVibrationMs = 50;
// The rest speed is a share of the tower's full swing per update; a rebound slower than this ends
// the motion.
constexpr float kBridgeTravel = 90.0f, kTowerRestSpeed = 0.01f;

void Play(RSID rsid) {
    TableSound_PlayResource(rsid, uint32_t(TableSound_EffectsVolume()));
}

// Contact callback for toys that do nothing of their own when a ball touches them.
int ReturnOne(CPBUnique*, ContactRecord*) {
    return 1;
}

bool Resets(int kind) {
    return ReelToys_ResetKind(kind) != 0;
}

void PlaceZ(CPBUnique* toy, float z) {
    PBActor_PlaceZ(toy->GetActor(), z);
    PBActor_RefreshVolume(toy->GetActor());
}

// Reads the whole rotation first and replaces only x, so the actor keeps its y and z angles.
void TurnX(CPBUnique* toy, float x) {
    CVector3 r = PBActor_Rotation(toy->GetActor());
    r.x = x;
    PBActor_TurnTo(toy->GetActor(), r);
    PBActor_RefreshVolume(toy->GetActor());
}

// ---- Trolls ----

int TrollCreate(CPBUnique* toy) {
    // Mode and offset are not written here, so a new state has to start zeroed for the troll to
    // begin down.
    auto* s = PBUnique_MakeState<UmberlynTrollState>(toy);
    if (!s) return 0;
    s->switchNumber = int32_t(toy->params[1]);
    s->speed = toy->params[2];
    s->height = toy->params[3];
    s->minHitSpeedSq = toy->params[4];
    s->restZ = PBActor_Position(toy->GetActor()).z;
    return 1;
}

// The offset is left alone on a change of direction, so a troll called back halfway turns round
// where it stands. A repeated call for the direction it already moves in is dropped and plays no
// second sound.
int TrollSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<UmberlynTrollState>(toy);
    if (!s) return 1;
    if (state == 1 && (s->mode == 0 || s->mode == 3)) {
        s->mode = 1;
        Play(kTrollRise);
    } else if (state == 0 && (s->mode == 1 || s->mode == 2)) {
        s->mode = 3;
        Play(kTrollLower);
    }
    return 1;
}

int TrollUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<UmberlynTrollState>(toy);
    if (!s) return 1;
    // The step follows the frame time, unlike the other toys here, which move a fixed amount per
    // update: at 16 ms and a speed of 0.1 the troll moves 1.6 units.
    const float step = float(gFrameTimeMs) * s->speed;
    // Closed only while fully up: it opens as soon as the troll starts to lower.
    Emu_SetSwitch(s->switchNumber, s->mode == 2 ? 1 : 0);
    // The switch above was written from the mode before this step, so the update that reaches full
    // height still leaves it open and the next one closes it.
    switch (s->mode) {
    case 1:
        s->offset += step;
        if (s->offset > s->height) {
            s->offset = s->height;
            s->mode = 2;
        }
        break;
    case 3:
        s->offset -= step;
        if (s->offset < 0.0f) {
            s->offset = 0.0f;
            s->mode = 0;
        }
        break;
    // Modes 0 and 2 stand still, so the actor is not placed again.
    default: return 1;
    }
    PlaceZ(toy, s->restZ + s->offset);
    return 1;
}

int TrollContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<UmberlynTrollState>(toy);
    const CPBBall* ball = CaptiveBall_ContactBall(contact);
    // The threshold is compared with the squared length, so the param must hold a squared speed:
    // 100 for a least speed of 10. A troll that is fully down ignores hits; one that is rising, up
    // or lowering takes them.
    if (s && ball && s->mode != 0 && ball->mVelocity.LengthSquared() >= s->minHitSpeedSq) toy->SetSwitch(kTrollPulseMs);
    return 1;
}

int TrollReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<UmberlynTrollState>(toy);
    // Other kinds of reset leave the troll and its switch as they are.
    if (!s || !Resets(kind)) return 1;
    s->mode = 0;
    s->offset = 0.0f;
    PlaceZ(toy, s->restZ);
    // Opened at once instead of waiting for the next update to write it.
    Emu_SetSwitch(s->switchNumber, 0);
    return 1;
}

// ---- Castle gate ----

int GateCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<UmberlynCastleGateState>(toy);
    if (!s) return 0;
    s->speed = toy->params[0];
    s->height = toy->params[1];
    s->restZ = PBActor_Position(toy->GetActor()).z;
    PBActor_RefreshVolume(toy->GetActor());
    return 1;
}

int GateSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<UmberlynCastleGateState>(toy);
    if (!s) return 1;
    // Only the end position refuses the call, so another on call during the rise is accepted again
    // and replays the sound; lowering works the same way.
    if (state == 1 && s->mode != 2) {
        s->mode = 1;
        Play(kGateRise);
    } else if (state == 0 && s->mode != 0) {
        s->mode = 3;
        Play(kGateLower);
    }
    return 1;
}

int GateUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<UmberlynCastleGateState>(toy);
    if (!s) return 1;
    if (s->mode == 1) {
        s->offset += s->speed;
        if (s->offset >= s->height) {
            s->offset = s->height;
            s->mode = 2;
        }
    } else if (s->mode == 3) {
        s->offset -= s->speed;
        // Sets mode to 0 and then offset to 0, so the gate stops exactly at its rest height.
        if (s->offset <= 0.0f) s->offset = s->mode = 0;
    } else {
        return 1;
    }
    PlaceZ(toy, s->restZ + s->offset);
    return 1;
}

// Any touch pulses the switch for 150 ms, with no test of speed, mode or what touched it.
int GateContact(CPBUnique* toy, ContactRecord*) {
    toy->SetSwitch(kGatePulseMs);
    return 1;
}

int GateReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<UmberlynCastleGateState>(toy);
    if (!s || !Resets(kind)) return 1;
    s->offset = 0.0f;
    s->mode = 0;
    PlaceZ(toy, s->restZ);
    return 1;
}

// ---- Drawbridge ----

void BridgeSwitches(bool down) {
    Emu_SetSwitch(kBridgeUp, down ? 0 : 1);
    Emu_SetSwitch(kBridgeDown, down ? 1 : 0);
}

// The single way into the down state, shared by create, reset and the end of lowering, so that
// offset, mode, vibration, rotation and switches agree. It needs restX and hitVibration to be set
// already.
void BridgeDown(CPBUnique* toy, UmberlynDrawbridgeState* s) {
    s->offset = -kBridgeTravel;
    s->mode = 2;
    toy->mCollisionVibration.durationMs = s->hitVibration;
    TurnX(toy, s->restX - kBridgeTravel);
    BridgeSwitches(true);
}

int BridgeCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<UmberlynDrawbridgeState>(toy);
    if (!s) return 0;
    s->speed = toy->params[0];
    s->restX = PBActor_Rotation(toy->GetActor()).x;
    s->hitVibration = kBridgeVibrationMs;
    // The table starts with the bridge down, so the rotation found on the actor is the raised one
    // and the bridge is turned 90 degrees from it.
    BridgeDown(toy, s);
    return 1;
}

int BridgeSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<UmberlynDrawbridgeState>(toy);
    // Only an on pulse counts, and only at rest. Each accepted pulse sends the bridge to its other
    // end; one that arrives during the travel is dropped.
    if (!s || state != 1 || (s->mode != 0 && s->mode != 2)) return 1;
    Emu_SetSwitch(kBridgeUp, 0);
    Emu_SetSwitch(kBridgeDown, 0);
    s->mode = s->mode == 0 ? 1 : 3;
    Play(kBridgeSound);
    return 1;
}

int BridgeUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<UmberlynDrawbridgeState>(toy);
    if (!s) return 1;
    if (s->mode == 1) {
        s->offset -= s->speed;
        // Overshoot is snapped to the end. At a speed of 4 the 22nd update reaches -88, and the
        // 23rd passes -90, where BridgeDown places the actor itself.
        if (s->offset <= -kBridgeTravel) {
            BridgeDown(toy, s);
            return 1;
        }
    } else if (s->mode == 3) {
        s->offset += s->speed;
        if (s->offset >= 0.0f) {
            BridgeSwitches(false);
            // The vibration stays on through the whole raising and ends only here; while lowering
            // it stays off until the bridge is down.
            toy->mCollisionVibration.durationMs = 0;
            s->mode = 0;
            s->offset = 0.0f;
        }
    } else {
        return 1;
    }
    TurnX(toy, s->restX + s->offset);
    return 1;
}

int BridgeReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<UmberlynDrawbridgeState>(toy);
    if (s && Resets(kind)) BridgeDown(toy, s);
    return 1;
}

// ---- Moat flasher ----

int MoatCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<UmberlynMoatFlasherState>(toy);
    if (!s) return 0;
    s->fadeSpeed = toy->params[0];
    return 1;
}

int MoatSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<UmberlynMoatFlasherState>(toy);
    // Only the target is stored; MoatUpdate does the fading.
    if (s && (state == 0 || state == 1)) s->on = state;
    return 1;
}

int MoatUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<UmberlynMoatFlasherState>(toy);
    if (!s) return 1;
    // The old level is kept so that the table's group 0 is written only when the level changes.
    // With a fade speed of 0.25 the light needs four updates from dark to full.
    const float before = s->level;
    if (s->on && s->level < 1.0f) s->level = std::fmin(s->level + s->fadeSpeed, 1.0f);
    else if (!s->on && s->level > 0.0f) s->level = std::fmax(s->level - s->fadeSpeed, 0.0f);
    if (s->level != before && gCurrentTable) gCurrentTable->SetObjectGroupParam(0, s->level);
    return 1;
}

// ---- Dragon flasher ----

int DragonCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<UmberlynDragonFlasherState>(toy);
    if (!s) return 0;
    // Each lamp takes the next pair of resources: the on ids are 0x07ED0093, 95 and 97, the off
    // ids 92, 94 and 96.
    for (int i = 0; i < 3; ++i)
        s->lamps[i].reset(ToyLamp_Make(i, toy->mModel, i, kDragonOn + 2 * i, kDragonOff + 2 * i));
    return 1;
}

int DragonSolenoid(CPBUnique* toy, int state, int) {
    // One solenoid call sets all three lamps, and any state other than 0 counts as on.
    if (auto* s = PBUnique_State<UmberlynDragonFlasherState>(toy))
        for (auto& lamp : s->lamps) ToyLamp_Show(lamp.get(), state ? 1 : 0);
    return 1;
}

int DragonUpdate(CPBUnique* toy) {
    if (auto* s = PBUnique_State<UmberlynDragonFlasherState>(toy))
        for (auto& lamp : s->lamps)
            if (lamp) lamp->Update();
    return 1;
}

// ---- Castle tower ----

int TowerCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<UmberlynCastleTowerState>(toy);
    if (!s) return 0;
    const float* p = toy->params;
    s->rest = PBActor_Rotation(toy->GetActor());
    // The axis is the full turn from rest, scaled by pos, so pos 1 means rest plus the whole axis
    // and 0.5 half of it.
    s->axis = {p[0], p[1], p[2]};
    s->maxUp = p[3];
    s->accelUp = p[4];
    s->bounceUp = p[5];
    s->maxDown = p[6];
    s->accelDown = p[7];
    s->bounceDown = p[8];
    return 1;
}

int TowerSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<UmberlynCastleTowerState>(toy);
    if (!s || (state != 0 && state != 1)) return 1;
    Play(kTowerSound);
    // Velocity and pos are kept, so a tower called back in mid-swing first slows down and then
    // turns round.
    s->mode = state == 1 ? 1 : 2;
    return 1;
}

int TowerUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<UmberlynCastleTowerState>(toy);
    if (!s || s->mode == 0) return 1;
    // Speeds up to maxUp and rebounds at pos 1. With a bounceUp of 0.3, hitting the end at 0.2
    // gives -0.06, which accelUp turns outward again; hitting it at 0.03 gives -0.009, below the
    // rest speed, so the tower stops there.
    if (s->mode == 1) {
        s->velocity = std::fmin(s->velocity + s->accelUp, s->maxUp);
        s->pos += s->velocity;
        if (s->pos > 1.0f) {
            s->pos = 1.0f;
            s->velocity = -(s->bounceUp * s->velocity);
            if (std::fabs(s->velocity) < kTowerRestSpeed) {
                s->velocity = 0.0f;
                s->mode = 0;
            }
        }
    } else {
        // The mirror of the outward swing: velocity is negative here, so the limit is a lower
        // bound and the rebound at pos 0 comes out positive.
        s->velocity = std::fmax(s->velocity - s->accelDown, -s->maxDown);
        s->pos += s->velocity;
        if (s->pos < 0.0f) {
            s->pos = 0.0f;
            s->velocity = -(s->bounceDown * s->velocity);
            if (std::fabs(s->velocity) < kTowerRestSpeed) {
                s->velocity = 0.0f;
                s->mode = 0;
            }
        }
    }
    PBActor_TurnTo(toy->GetActor(), s->rest + s->axis * s->pos);
    return 1;
}

int TowerReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<UmberlynCastleTowerState>(toy);
    if (!s || !Resets(kind)) return 1;
    s->velocity = s->pos = 0.0f;
    s->mode = 0;
    PBActor_TurnTo(toy->GetActor(), s->rest);
    return 1;
}

} // namespace umberlyn_toys

int UmberlynTrollSet(CPBUnique* toy) {
    using namespace umberlyn_toys;
    return ReelToys_Install(toy, {.create = TrollCreate,
                                  .update = TrollUpdate,
                                  .contact = TrollContact,
                                  .solenoid = TrollSolenoid,
                                  .reset = TrollReset});
}

int UmberlynCastleGateSet(CPBUnique* toy) {
    using namespace umberlyn_toys;
    return ReelToys_Install(toy, {.create = GateCreate,
                                  .update = GateUpdate,
                                  .contact = GateContact,
                                  .solenoid = GateSolenoid,
                                  .reset = GateReset});
}

int UmberlynDrawbridgeSet(CPBUnique* toy) {
    using namespace umberlyn_toys;
    return ReelToys_Install(toy, {.create = BridgeCreate,
                                  .update = BridgeUpdate,
                                  .contact = ReturnOne,
                                  .solenoid = BridgeSolenoid,
                                  .reset = BridgeReset});
}

int UmberlynMoatFlasherSet(CPBUnique* toy) {
    using namespace umberlyn_toys;
    // No reset callback is given, so the level and target carry over a reset until the solenoid
    // changes them.
    return ReelToys_Install(toy, {.create = MoatCreate, .update = MoatUpdate, .contact = ReturnOne, .solenoid = MoatSolenoid});
}

int UmberlynDragonFlasherSet(CPBUnique* toy) {
    using namespace umberlyn_toys;
    return ReelToys_Install(toy, {.create = DragonCreate, .update = DragonUpdate, .contact = ReturnOne, .solenoid = DragonSolenoid});
}

int UmberlynCastleTowerSet(CPBUnique* toy) {
    using namespace umberlyn_toys;
    return ReelToys_Install(toy, {.create = TowerCreate,
                                  .update = TowerUpdate,
                                  .contact = ReturnOne,
                                  .solenoid = TowerSolenoid,
                                  .reset = TowerReset});
}

/*
 * These callbacks move the arms, diverter gates, launch lever and head, and decide when the sound
 * triggers play. Solenoids, ball contacts or the table's launch input set a motion number or a
 * timer in a toy's state, and the update callback then steps the angle and applies it to the
 * actor. Turns are added to the rotation stored at creation, so that rotation must be read before
 * the first turn. The sound triggers of kinds 1 and 2 read a gate's state, and the table asks
 * through OwlsmereArmBall which ball an arm carries.
 */
#include "objects/CPBBall.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "objects/PBObjectKit.h"
#include "platform/FrameTiming.h"
#include "table/CPBTable.h"
#include "table/CPBTableObject.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/SoundTriggers.h"
#include "tables/common/ReelToys.h"
#include "tables/other/Owlsmere.h"

#include <cmath>

namespace owlsmere_toys {

constexpr RSID kArmSound = RomRsid(0x10F1, 5);
// Degrees to radians, pi / 180.
constexpr float kRadians = 0.017453292f;

// The head's keys: times (ms) and turns (degrees); after the first pass it loops through keys 2
// to 19.
constexpr int kHeadKeys = 20, kHeadLoopFrom = 2;
// The times must rise strictly, because OwlsmereHeadTurn divides by the gap between neighbours.
constexpr float kHeadTime[kHeadKeys] = {0,       737.5f,  2312.5f, 2662.4f, 3562.5f, 4062.5f, 4587.5f,
                                        4887.5f, 5062.5f, 5437.5f, 5712.5f, 6712.5f, 7762.5f, 8262.5f,
                                        8587.4f, 8837.4f, 9162.5f, 9562.5f, 9862.4f, 10837.4f};
// Keys 2 and 19 share the turn -30, so the jump back at the loop's end does not show.
constexpr float kHeadValue[kHeadKeys] = {0,  -30, -30, 0, 0,  15, 15, 30,  0,   0,
                                         30, 35,  35,  0, -8, -8, -8, -20, -20, -30};
// 10837.4 - 2312.5 = 8524.9 ms, the length of one pass through the loop.
constexpr float kHeadLoop = kHeadTime[kHeadKeys - 1] - kHeadTime[kHeadLoopFrom];

// Resets of the machine (kinds 1, 2 and 5) only.
bool MachineReset(int kind) {
    return ReelToys_ResetKind(kind) == 2;
}

void TurnBy(CActor* actor, const CVector3& base, const CVector3& by) {
    // The turn is absolute, base plus offset, so repeated calls do not add up rounding errors.
    if (actor) PBActor_TurnTo(actor, {base.x + by.x, base.y + by.y, base.z + by.z});
}

void SetCollision(CPBTableObject* object, int on) {
    if (object) object->mAffectsPhysics = on;
}

// ---- Arms ----

void Still(CPBBall* ball, const CVector3& v) {
    // The previous frame's velocity is set as well, so that no trace of the old motion remains
    // there.
    PBBall_SetAllVelocities(ball, v);
    ball->mPrevFrameVelocity = v;
}

int ArmCreate(CPBUnique* toy) {
    OwlsmereArmState* s = PBUnique_MakeState<OwlsmereArmState>(toy);
    if (!s) return 0;
    const float* p = toy->params;
    s->topAngle = p[0];
    s->speed = p[1];
    s->releaseVelocity = {p[2], p[3], p[4]};
    s->actor = toy->GetActor();
    s->pivot = PBActor_Position(s->actor);
    s->baseRotation = PBActor_Rotation(s->actor);
    // Params 5 to 7 give the hold point in table coordinates. Storing it relative to the pivot
    // lets ArmUpdate rotate it: a pivot y of 10 and a param of 14 leave an offset of 4.
    s->holdOffset = {p[5] - s->pivot.x, p[6] - s->pivot.y, p[7] - s->pivot.z};
    TurnBy(s->actor, s->baseRotation, {});
    return 1;
}

int ArmContact(CPBUnique* toy, ContactRecord* contact) {
    OwlsmereArmState* s = PBUnique_State<OwlsmereArmState>(toy);
    CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    // An arm carries one ball, so contacts are ignored until that one is released.
    if (!s || !ball || s->ball) return 1;
    s->ball = ball;
    Still(ball, {});
    ball->mState = kPBBallCaptive;
    ball->SilenceRollSound();
    // This is the hold point for an angle of 0; the next ArmUpdate corrects it if the arm is
    // already turned.
    const CVector3 at = {s->pivot.x + s->holdOffset.x, s->pivot.y + s->holdOffset.y,
                         s->pivot.z + s->holdOffset.z};
    ball->SetPosition(at.x, at.y, at.z);
    return 1;
}

int ArmSolenoid(CPBUnique* toy, int state, int) {
    OwlsmereArmState* s = PBUnique_State<OwlsmereArmState>(toy);
    // Only an arm fully down starts to rise, so a pulse in mid-swing neither restarts it nor
    // repeats the sound.
    if (s && state == 1 && s->motion == 0) {
        s->motion = 1;
        TableSound_PlayResource(kArmSound, uint32_t(TableSound_EffectsVolume()));
    }
    return 1;
}

int ArmUpdate(CPBUnique* toy) {
    OwlsmereArmState* s = PBUnique_State<OwlsmereArmState>(toy);
    if (!s) return 1;
    bool turned = false;
    switch (s->motion) {
    case 1:
        // The speed is in degrees per update, not per millisecond. With a top of 50 and a speed of
        // 20 the angle goes 20, 40, then 60 cut to 50, and the ball leaves in that third update.
        s->angle += s->speed;
        turned = true;
        if (s->angle >= s->topAngle) {
            s->angle = s->topAngle;
            s->motion = 2;
            if (s->ball) {
                Still(s->ball, s->releaseVelocity);
                if (s->ball->mState != kPBBallInPlay) s->ball->mState = kPBBallInPlay;
                // The pointer must be cleared here, or the carrying step below would pull the ball
                // back to the arm and wipe out its release velocity.
                s->ball = nullptr;
            }
        }
        break;
    case 2:
        s->motion = 3; // one update at the top
        break;
    case 3:
        s->angle -= s->speed;
        turned = true;
        if (s->angle <= 0.0f) {
            s->angle = 0.0f;
            s->motion = 0;
        }
        break;
    default:
        break;
    }
    if (s->ball) {
        // The hold offset is turned around the x axis by the arm's angle, which keeps the ball on
        // the arm. At 90 degrees an offset of y 0, z -10 becomes y 10, z 0.
        const float a = s->angle * kRadians, c = std::cos(a), n = std::sin(a);
        const CVector3& o = s->holdOffset;
        s->ball->SetPosition(s->pivot.x + o.x, s->pivot.y + c * o.y - n * o.z,
                             s->pivot.z + n * o.y + c * o.z);
        // The velocity is zeroed on each update, so the ball moves only with the arm.
        Still(s->ball, {});
    }
    if (turned) TurnBy(s->actor, s->baseRotation, {s->angle, 0, 0});
    return 1;
}

int ArmReset(CPBUnique* toy, int kind) {
    OwlsmereArmState* s = PBUnique_State<OwlsmereArmState>(toy);
    if (!s || !MachineReset(kind)) return 1;
    s->angle = 0.0f;
    s->motion = 0;
    // The arm only forgets the ball; its state and velocity are not touched here.
    s->ball = nullptr;
    TurnBy(s->actor, s->baseRotation, {});
    return 1;
}

// ---- Diverter gates ----

void CloseGate(CPBUnique* toy, OwlsmereGateState& s) {
    // Gate and partner take turns at being solid: closed, the gate collides and the partner does
    // not. GateUpdate reverses this once the gate is fully open, so during a swing the collision
    // of the last end position still holds.
    s.motion = 2;
    SetCollision(toy, 1);
    SetCollision(s.partner, 0);
}

void GateHome(CPBUnique* toy, OwlsmereGateState& s) {
    // Angle 0 is the closed position, which is also where the gate starts and where a machine
    // reset puts it.
    s.angle = 0.0f;
    TurnBy(s.actor, s.baseRotation, {});
    CloseGate(toy, s);
}

int GateCreate(CPBUnique* toy) {
    OwlsmereGateState* s = PBUnique_MakeState<OwlsmereGateState>(toy);
    if (!s) return 0;
    s->speed = toy->params[0];
    s->openAngle = toy->params[1];
    s->closeDelay = int32_t(toy->params[2]);
    s->actor = toy->GetActor();
    s->baseRotation = PBActor_Rotation(s->actor);
    s->partner = toy->LinkedObject(0);
    GateHome(toy, *s);
    return 1;
}

int GateSolenoid(CPBUnique* toy, int state, int) {
    OwlsmereGateState* s = PBUnique_State<OwlsmereGateState>(toy);
    if (!s) return 1;
    // Switching on opens the gate from any state but open, even in the middle of closing.
    if (state == 1 && s->motion != 0) s->motion = 3;
    // Switching off does not close the gate at once but starts a countdown in updates. closeDelay
    // must be above 0, since GateUpdate acts only on a running countdown.
    if (state == 0 && s->motion != 2) s->delay = s->closeDelay;
    return 1;
}

int GateUpdate(CPBUnique* toy) {
    OwlsmereGateState* s = PBUnique_State<OwlsmereGateState>(toy);
    if (!s) return 1;
    // With a delay of 3 the count goes 2, 1, 0, and the third update both starts the closing and
    // takes its first step.
    if (s->delay > 0 && --s->delay == 0) s->motion = 1;
    // Noted before the steps below can end the motion, so the final, clamped angle still reaches
    // the actor.
    const bool moving = s->motion == 1 || s->motion == 3;
    if (s->motion == 1) {
        s->angle -= s->speed;
        if (s->angle <= 0.0f) {
            s->angle = 0.0f;
            CloseGate(toy, *s);
        }
    } else if (s->motion == 3) {
        s->angle += s->speed;
        if (s->angle >= s->openAngle) {
            s->angle = s->openAngle;
            s->motion = 0;
            SetCollision(toy, 0);
            SetCollision(s->partner, 1);
        }
    }
    // Opening turns the actor towards negative y, while the stored angle stays between 0 and
    // openAngle.
    if (moving) TurnBy(s->actor, s->baseRotation, {0, -s->angle, 0});
    return 1;
}

int GateReset(CPBUnique* toy, int kind) {
    OwlsmereGateState* s = PBUnique_State<OwlsmereGateState>(toy);
    if (s && MachineReset(kind)) GateHome(toy, *s);
    return 1;
}

// Accepts the contact without doing anything.
int AnswerContact(CPBUnique*, ContactRecord*) {
    return 1;
}

// ---- Sound triggers ----

int TriggerCreate(CPBUnique* toy) {
    OwlsmereSoundTriggerState* s = PBUnique_MakeState<OwlsmereSoundTriggerState>(toy);
    if (!s) return 0;
    s->kind = int32_t(toy->params[0]);
    // Only kinds 1 and 2 depend on a gate. If it is not found the pointer stays unset and the
    // trigger remains silent.
    const char* gate = s->kind == 1 ? "DiverterGateA" : s->kind == 2 ? "DiverterGateB" : nullptr;
    const CPBTable* table = toy->mTable ? toy->mTable : gCurrentTable;
    if (gate && table) s->gate = dynamic_cast<CPBUnique*>(table->FindObject(gate));
    return 1;
}

int TriggerContact(CPBUnique* toy, ContactRecord* contact) {
    OwlsmereSoundTriggerState* s = PBUnique_State<OwlsmereSoundTriggerState>(toy);
    CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    // No new sound while the hold-off runs, so a ball resting on the trigger does not repeat it.
    if (!s || !ball || s->holdOff != 0) return 1;
    bool plays = false;
    switch (s->kind) {
    case 0:
        // The ball's direction decides: only movement towards negative z sounds, and for kind 3
        // towards negative y.
        plays = ball->mVelocity.z < 0.0f;
        break;
    case 1:
    case 2: {
        const OwlsmereGateState* gate = PBUnique_State<OwlsmereGateState>(s->gate);
        // Motion 0 means fully open; a gate still swinging does not count.
        plays = gate && gate->motion == 0;
        break;
    }
    case 3:
        plays = ball->mVelocity.y < 0.0f;
        break;
    default:
        break;
    }
    if (!plays) return 1;
    TableSound_PlayImpact(&toy->mSound, 100.0f);
    // The hold-off begins only after a sound, so a ball passing the wrong way does not block the
    // next one.
    s->holdOff = kSoundTriggerHoldOffMs;
    return 1;
}

// ---- Launch lever ----

int LeverCreate(CPBUnique* toy) {
    OwlsmereLeverState* s = PBUnique_MakeState<OwlsmereLeverState>(toy);
    if (!s) return 0;
    s->swing = toy->params[0];
    s->speed = toy->params[1];
    s->actor = toy->GetActor();
    s->baseRotation = PBActor_Rotation(s->actor);
    // The lever rests at one end of its range, -swing, and not in the middle.
    s->angle = -s->swing;
    TurnBy(s->actor, s->baseRotation, {0, s->angle, 0});
    return 1;
}

int LeverUpdate(CPBUnique* toy) {
    OwlsmereLeverState* s = PBUnique_State<OwlsmereLeverState>(toy);
    // FollowLaunchInput sets motion 1 or 3; in the two end positions there is nothing to turn.
    if (!s || (s->motion != 1 && s->motion != 3)) return 1;
    if (s->motion == 1) {
        // Stepped per update and clamped at the end: with a swing of 10 and a speed of 8 the angle
        // runs -10, -2, 6, 10. Reaching the end sets motion 2, from which the next press swings it
        // back.
        s->angle += s->speed;
        if (s->angle >= s->swing) {
            s->angle = s->swing;
            s->motion = 2;
        }
    } else {
        s->angle -= s->speed;
        if (s->angle <= -s->swing) {
            s->angle = -s->swing;
            s->motion = 0;
        }
    }
    TurnBy(s->actor, s->baseRotation, {0, s->angle, 0});
    return 1;
}

// ---- Head ----

int HeadCreate(CPBUnique* toy) {
    OwlsmereHeadState* s = PBUnique_MakeState<OwlsmereHeadState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->baseRotation = PBActor_Rotation(s->actor);
    return 1;
}

int HeadUpdate(CPBUnique* toy) {
    OwlsmereHeadState* s = PBUnique_State<OwlsmereHeadState>(toy);
    if (!s) return 1;
    s->clock += float(gFrameTimeMs);
    // Brings a segment outside the key table back to the start before it is used as an index.
    if (s->segment < 0 || s->segment >= kHeadKeys - 1) s->segment = 0;
    // At most one key is passed per update. Passing the last key goes on from key 2 and subtracts
    // only the loop's length, so the overshoot is kept: a clock of 10840 becomes 2315.1.
    if (s->clock >= kHeadTime[s->segment + 1] && ++s->segment >= kHeadKeys - 1) {
        s->segment = kHeadLoopFrom;
        s->clock -= kHeadLoop;
    }
    TurnBy(s->actor, s->baseRotation, {0, 0, OwlsmereHeadTurn(s->clock, s->segment)});
    return 1;
}

int HeadReset(CPBUnique* toy, int kind) {
    OwlsmereHeadState* s = PBUnique_State<OwlsmereHeadState>(toy);
    if (!s || !MachineReset(kind)) return 1;
    s->clock = 0.0f;
    s->segment = 0;
    TurnBy(s->actor, s->baseRotation, {});
    return 1;
}

} // namespace owlsmere_toys

float OwlsmereHeadTurn(float clock, int segment) {
    using namespace owlsmere_toys;
    // The last key has no successor, so segment 19 and anything beyond give 0.
    if (segment < 0 || segment >= kHeadKeys - 1) return 0.0f;
    const float t0 = kHeadTime[segment], t1 = kHeadTime[segment + 1];
    const float v0 = kHeadValue[segment], v1 = kHeadValue[segment + 1];
    // Linear between two keys: segment 0 at 368.75 ms is halfway to 737.5, so the turn is -15
    // degrees.
    return v0 + (clock - t0) / (t1 - t0) * (v1 - v0);
}

CPBBall* OwlsmereArmBall(const CPBTableObject* arm) {
    const OwlsmereArmState* s = PBUnique_State<OwlsmereArmState>(dynamic_cast<const CPBUnique*>(arm));
    // The arm keeps owning the carried ball's movement; callers only learn which ball it is.
    return s ? s->ball : nullptr;
}

int OwlsmereArmsSet(CPBUnique* toy) {
    using namespace owlsmere_toys;
    return ReelToys_Install(toy, {.create = ArmCreate,
                                  .update = ArmUpdate,
                                  .contact = ArmContact,
                                  .solenoid = ArmSolenoid,
                                  .reset = ArmReset});
}

int OwlsmereDiverterGateSet(CPBUnique* toy) {
    using namespace owlsmere_toys;
    return ReelToys_Install(toy, {.create = GateCreate,
                                  .update = GateUpdate,
                                  .contact = AnswerContact,
                                  .solenoid = GateSolenoid,
                                  .reset = GateReset});
}

int OwlsmereSoundTriggerSet(CPBUnique* toy) {
    using namespace owlsmere_toys;
    // The update callback is the shared countdown for this state type, which TriggerContact relies
    // on to bring holdOff back to 0.
    return ReelToys_Install(toy, {.create = TriggerCreate,
                                  .update = SoundTrigger_CountDown<OwlsmereSoundTriggerState>,
                                  .contact = TriggerContact});
}

int OwlsmereLeverSet(CPBUnique* toy) {
    using namespace owlsmere_toys;
    // Without a reset callback here, the lever's own code keeps its position through a machine
    // reset.
    return ReelToys_Install(toy, {.create = LeverCreate, .update = LeverUpdate});
}

int OwlsmereHeadSet(CPBUnique* toy) {
    using namespace owlsmere_toys;
    return ReelToys_Install(toy, {.create = HeadCreate, .update = HeadUpdate, .reset = HeadReset});
}

/*
 * Moves the mechanical toys of one table, each with its own state struct that its create callback
 * makes and fills from the toy's params. Solenoid and contact callbacks mostly just record what
 * happened, as a phase, a countdown or a speed, and the update callback then moves the actor one
 * step. The spider wheel differs: it turns inside the solenoid hook, as the machine writes. The
 * frog target has no state and hands its contact to the frog. The functions at the end give each
 * toy its callbacks.
 */
#include "tables/wpc/KettlewickToys.h"

#include "emu/core/EmuSwitches.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "objects/CPBBall.h"
#include "objects/CPBLamp.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "objects/PBObjectKit.h"
#include "scene/CActor.h"
#include "scene/CSimObject.h"
#include "scene/RenderServices.h"
#include "platform/FrameTiming.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"

#include <cmath>

namespace kettlewick_toys {

constexpr RSID kLidCloseSound = RomRsid(3137, 0), kLidOpenSound = RomRsid(3137, 1);
constexpr int kLidHoldSolenoid = 22;
constexpr int32_t kRelockMs = 100;
constexpr float kLockedRattle = 2.0f;
constexpr int kFrogTargetPulseMs = 100;
constexpr RSID kCrateLampTextures = RomRsid(3128, 186); // off 186 + 2i, on one higher
// Each machine lamp from 16 up drives two lamps of the crate.
constexpr int kCrateFirstLamp = 16;

void PlaySound(RSID rsid) {
    TableSound_PlayResource(rsid, uint32_t(TableSound_EffectsVolume()));
}

CVector3 RotationOf(const CPBUnique* toy) {
    return PBActor_Rotation(toy->GetActor());
}

void Turn(const CPBUnique* toy, const CVector3& rotation) {
    PBActor_TurnTo(toy->GetActor(), rotation);
}

// Falls back to the current table for a toy that has none of its own.
CPBTable* TableOf(const CPBUnique* toy) {
    return toy && toy->mTable ? toy->mTable : gCurrentTable;
}

// Three overloads share this name so that it fits an update, a contact or a solenoid field; the
// type of the field picks the right one.
int ReturnOne(CPBUnique*) {
    return 1;
}
int ReturnOne(CPBUnique*, ContactRecord*) {
    return 1;
}
int ReturnOne(CPBUnique*, int, int) {
    return 1;
}

// ---- Coffin lid ----

int CoffinCreate(CPBUnique* toy) {
    // The speed is in degrees per update and the delay in updates. Only the x angle is kept as
    // rest, because the lid turns about x alone.
    auto* s = PBUnique_MakeState<KettlewickCoffinState>(toy);
    if (!s) return 0;
    s->speed = toy->params[0];
    s->openAngle = toy->params[1];
    s->closeDelay = int32_t(toy->params[2]);
    s->restAngle = RotationOf(toy).x;
    return 1;
}

// Phases: 0 closed, 1 closing, 2 open, 3 opening. Switching on opens the lid from any phase but 2,
// so a closing lid turns back from the angle it has reached. Solenoid 22 switching on opens
// nothing, but switching off any solenoid of this toy starts the close delay.
int CoffinSolenoid(CPBUnique* toy, int state, int solenoid) {
    auto* s = PBUnique_State<KettlewickCoffinState>(toy);
    if (!s) return 1;
    if (state == 0) {
        s->closeCountdown = s->closeDelay;
    } else if (state == 1 && solenoid != kLidHoldSolenoid && s->phase != 2) {
        s->phase = 3;
        PlaySound(kLidOpenSound);
    }
    return 1;
}

int CoffinUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<KettlewickCoffinState>(toy);
    if (!s) return 1;
    // With a delay of 3, the third update starts the close and already moves the lid. A lid still
    // opening is turned round too; a closed one stays quiet. The test for a positive countdown
    // makes the close start once, and a delay of 0 starts none.
    if (s->closeCountdown > 0 && --s->closeCountdown <= 0 && s->phase != 0) {
        PlaySound(kLidCloseSound);
        s->phase = 1;
    }
    if (s->phase == 1) {
        s->angle -= s->speed;
        // Stops the lid only once it has passed 0: from 10 at speed 5 it goes 5, 0, and the third
        // step is cut back to 0 and ends the phase.
        if (s->angle < 0.0f) s->angle = s->phase = 0;
    } else if (s->phase == 3) {
        s->angle += s->speed;
        if (s->angle > s->openAngle) {
            s->angle = s->openAngle;
            s->phase = 2;
        }
    } else {
        // A lid at rest, open or closed, is not turned.
        return 1;
    }
    // y and z are read back and passed on unchanged. The lid opens towards smaller x angles.
    const CVector3 now = RotationOf(toy);
    Turn(toy, {s->restAngle - s->angle, now.y, now.z});
    return 1;
}

int CoffinReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<KettlewickCoffinState>(toy);
    if (!s || !PBReset_Acts(kind, PBResetRule::Holding)) return 1;
    s->angle = 0.0f;
    s->closeCountdown = s->phase = 0;
    return 1;
}

// ---- Coffin gate ----

void PlaceGate(const CPBUnique* toy, const KettlewickCoffinGateState* s) {
    // Placing from the stored rest rotation keeps rounding from building up over many cycles.
    Turn(toy, {s->rest.x + s->angle, s->rest.y, s->rest.z});
}

int CoffinGateCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<KettlewickCoffinGateState>(toy);
    if (!s) return 0;
    // Both times are in updates, openSpeed in degrees per update; closeAcceleration is added to
    // the closing speed on each update.
    s->openDelay = int32_t(toy->params[0]);
    s->holdTime = int32_t(toy->params[1]);
    s->openSpeed = toy->params[2];
    s->openAngle = toy->params[3];
    s->closeAcceleration = toy->params[4];
    s->rest = RotationOf(toy);
    PlaceGate(toy, s);
    return 1;
}

int CoffinGateSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<KettlewickCoffinGateState>(toy);
    // Only a closed gate starts a cycle. Pulses during it are ignored, and so is switching off:
    // the gate closes by its own hold time.
    if (s && state == 1 && s->phase == 0) {
        s->phase = 1;
        s->countdown = s->openDelay;
    }
    return 1;
}

int CoffinGateUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<KettlewickCoffinGateState>(toy);
    if (!s) return 1;
    switch (s->phase) {
    case 1:
        // The delay holds back only the first step. With openDelay 3 two updates pass and the
        // third moves the gate; after that the countdown is set to 0 each time, so every later
        // update gets through.
        if (--s->countdown > 0) return 1;
        s->countdown = 0;
        s->angle += s->openSpeed;
        if (s->angle >= s->openAngle) {
            s->angle = s->openAngle;
            s->countdown = s->holdTime;
            s->phase = 2;
        }
        break;
    case 2:
        if (--s->countdown > 0) return 1;
        s->countdown = 0;
        // The closing speed has to start from 0 in every cycle, or the gate would begin with the
        // speed of its last fall.
        s->closeSpeed = 0.0f;
        s->phase = 3;
        return 1;
    case 3:
        // The gate speeds up as it closes: an acceleration of 0.5 takes off 0.5, then 1.0, then
        // 1.5 degrees.
        s->closeSpeed += s->closeAcceleration;
        s->angle -= s->closeSpeed;
        if (s->angle <= 0.0f) {
            s->angle = 0.0f;
            s->phase = 0;
        }
        break;
    default:
        return 1;
    }
    PlaceGate(toy, s);
    return 1;
}

int CoffinGateReset(CPBUnique* toy, int) {
    auto* s = PBUnique_State<KettlewickCoffinGateState>(toy);
    if (!s) return 1;
    s->angle = 0.0f;
    s->countdown = s->phase = 0;
    // The gate must be put back here, since Update leaves it alone in phase 0.
    PlaceGate(toy, s);
    return 1;
}

// ---- Crate gate ----

float Wrap360(float a) {
    while (a >= 360.0f) a -= 360.0f;
    while (a < 0.0f) a += 360.0f;
    // The result lies from 0 to below 360, so -10 becomes 350 and 360 becomes 0.
    return a;
}

// The flag and the actor's volume change together here; setting only one would make the contact
// code and the actor disagree.
void Lock(KettlewickCrateGateState* s, int locked) {
    s->locked = locked;
    PBActor_SetVolumeEnabled(s->actor, locked);
}

int CrateGateCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<KettlewickCrateGateState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->restAngle = RotationOf(toy).x;
    s->limit = toy->params[0];
    s->spring = toy->params[1];
    s->damping = toy->params[2];
    Lock(s, 1);
    return 1;
}

int CrateGateSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<KettlewickCrateGateState>(toy);
    if (!s) return 1;
    // Unlocking acts at once, while locking waits 100 ms in CrateGateUpdate.
    if (state == 1) Lock(s, 0);
    else s->relockMs = kRelockMs;
    return 1;
}

// The contact's moving actor: the first when it is one, else the second.
CActor* MovingActor(const ContactRecord& c) {
    CActor* first = Contact_FirstActor(c);
    return first && first->GetActorType() == 2 ? first : Contact_SecondActor(c);
}

int CrateGateContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<KettlewickCrateGateState>(toy);
    if (!s || !contact) return 1;
    if (s->locked) {
        // A locked gate only rattles. The fixed push is given while it hangs still, so repeated
        // contacts do not add up.
        if (s->swing == 0.0f) s->swing = kLockedRattle;
        return 1;
    }
    CActor* ball = MovingActor(*contact);
    const CVector3* v = ball && ball->GetTransform() ? ball->GetTransform()->GetVelocity() : nullptr;
    if (!v) return 1;
    // The frame time scale turns the ball's speed into a swing per update. The sign of its y
    // velocity picks the direction, and the new swing replaces the old one.
    const float speed = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z) * Scene_FrameTimeScale();
    s->swing = v->y > 0.0f ? speed : -speed;
    s->hit = 1;
    return 1;
}

int CrateGateUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<KettlewickCrateGateState>(toy);
    if (!s) return 1;
    if (s->relockMs > 0) {
        // This timer runs on frame time in milliseconds, unlike the coffin's countdowns, which
        // count updates.
        s->relockMs -= gFrameTimeMs;
        if (s->relockMs <= 0) {
            s->relockMs = 0;
            Lock(s, 1);
        }
    }
    if (s->swing != 0.0f) {
        // The gate stops at its limits; the point opposite the rest angle decides at which.
        const float upper = Wrap360(s->restAngle + s->limit);
        const float lower = Wrap360(s->restAngle - s->limit);
        const float mid = upper + (360.0f - 2.0f * s->limit) * 0.5f;
        const CVector3 now = RotationOf(toy);
        float angle = Wrap360(s->swing + now.x);
        if (upper < angle && angle < mid) angle = upper;
        else if (mid < angle && angle < lower) angle = lower;
        // The angle above used the old swing; damping and spring shape the one for the next
        // update. As d is the angle less the rest angle, the spring param has to be negative to
        // pull the gate back.
        s->swing *= s->damping;
        float d = angle - s->restAngle;
        // Takes the short way round: an angle of 350 with rest 0 gives -10, not 350.
        if (std::fabs(d) > 180.0f) d = d >= 0.0f ? d - 360.0f : d + 360.0f;
        s->swing += s->spring * d;
        // A slow gate close to rest is snapped onto it, and the zero swing ends the work. The hit
        // flag stops this in the update right after a push, which might otherwise be lost.
        if (std::fabs(s->swing) <= 0.1f && !s->hit && std::fabs(d) < 5.0f) {
            s->swing = 0.0f;
            angle = s->restAngle;
            PBActor_RefreshVolume(s->actor);
        }
        Turn(toy, {angle, now.y, now.z});
    }
    s->hit = 0;
    return 1;
}

int CrateGateReset(CPBUnique* toy, int) {
    auto* s = PBUnique_State<KettlewickCrateGateState>(toy);
    if (!s) return 1;
    // A swing still under way is left to die down by itself.
    Lock(s, 1);
    s->relockMs = 0;
    return 1;
}

// ---- Frog ----

int FrogCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<KettlewickFrogState>(toy);
    if (!s) return 0;
    s->gravity = toy->params[0];
    s->topJumpSpeed = toy->params[1];
    s->minBallSpeed = toy->params[2];
    s->spinRange = toy->params[3];
    // Heights are added to this position, so the frog comes down exactly where it stood.
    s->rest = PBActor_Position(toy->GetActor());
    return 1;
}

int FrogContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<KettlewickFrogState>(toy);
    CPBBall* ball = contact ? PBBallOfActor(Contact_FirstActor(*contact)) : nullptr;
    const CPBTable* table = TableOf(toy);
    // A frog in the air ignores further contacts, so a jump cannot be restarted halfway.
    if (!s || s->jumping || !ball || !table) return 1;
    // A table whose speed limit equals the frog's least ball speed gives no jump.
    const float range = table->mBallSpeedLimit - s->minBallSpeed;
    if (range == 0.0f) return 1;
    const CVector3& v = ball->mVelocity;
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Maps the ball's speed on a straight line: minBallSpeed gives a rise of 1, the table's limit
    // gives topJumpSpeed. With 10, 110 and a top of 21, a ball at 60 gives 50 * 20 / 100 + 1 = 11.
    // Slower balls give less than 1, and at 5 the rise is 0 and there is no jump.
    s->rise = (speed - s->minBallSpeed) * (s->topJumpSpeed - 1.0f) / range + 1.0f;
    if (!(s->rise > 0.0f)) return 1;
    s->jumping = 1;
    // A random value of 0 gives -spinRange and 32767 gives +spinRange; a negative range turns the
    // spin off.
    s->spin = s->spinRange < 0.0f ? 0.0f : float(RandomNext()) * (2.0f * s->spinRange) / 32767.0f - s->spinRange;
    return 1;
}

int FrogUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<KettlewickFrogState>(toy);
    if (!s || !s->jumping) return 1;
    // With rise 3 and gravity 1 the heights are 3, 5, 6, 6, 5, 3, 0, so the frog lands on the
    // seventh update. It needs a positive gravity to come down.
    s->height += s->rise;
    s->rise -= s->gravity;
    if (s->height <= 0.0f) {
        s->height = s->rise = 0.0f;
        s->jumping = 0;
    }
    PBActor_MoveTo(toy->GetActor(), {s->rest.x, s->rest.y, s->rest.z + s->height});
    const CVector3 now = RotationOf(toy);
    // The spin adds to the current rotation on each update, so the frog keeps the direction it
    // lands in.
    Turn(toy, {now.x, now.y, now.z + s->spin});
    return 1;
}

int FrogReset(CPBUnique* toy, int) {
    if (auto* s = PBUnique_State<KettlewickFrogState>(toy)) {
        s->rise = s->height = 0.0f;
        s->jumping = 0;
    }
    return 1;
}

// ---- Frog target ----

int FrogTargetContact(CPBUnique* toy, ContactRecord* contact) {
    // The switch is pulsed for each contact, even when the frog is in the air or cannot jump.
    toy->SetSwitch(kFrogTargetPulseMs);
    // The frog its first link names; a missing or other object makes nothing jump.
    auto* frog = dynamic_cast<CPBUnique*>(toy->LinkedObject(0));
    // The frog gets the target's contact, so the speed of the ball that hit the target sets the
    // jump.
    if (PBUnique_State<KettlewickFrogState>(frog)) FrogContact(frog, contact);
    return 1;
}

// ---- Diverter trap ----

int DiverterTrapCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<KettlewickDiverterTrapState>(toy);
    if (!s) return 0;
    s->target = {toy->params[0], toy->params[1], toy->params[2]};
    return 1;
}

int DiverterTrapContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<KettlewickDiverterTrapState>(toy);
    // Only noted here; the update moves the ball. There is room for one ball, so the latest
    // contact before the update counts.
    if (s && contact) s->ball = PBBallOfActor(Contact_FirstActor(*contact));
    return 1;
}

int DiverterTrapUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<KettlewickDiverterTrapState>(toy);
    if (!s || !s->ball) return 1;
    s->ball->SetPosition(s->target.x, s->target.y, s->target.z);
    // Without this the ball would leave the target point with the speed it came in with.
    PBBall_SetAllVelocities(s->ball, {});
    // Forgetting the ball makes each contact move it once; otherwise it would be pinned to the
    // target.
    s->ball = nullptr;
    return 1;
}

int DiverterTrapReset(CPBUnique* toy, int) {
    // Keeps the next update from moving a ball noted before the reset.
    if (auto* s = PBUnique_State<KettlewickDiverterTrapState>(toy)) s->ball = nullptr;
    return 1;
}

// ---- Spider wheel ----

int SpiderWheelCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<KettlewickSpiderWheelState>(toy);
    if (!s) return 0;
    s->rest = RotationOf(toy);
    return 1;
}

void SpiderWheelStep(CPBUnique* toy, KettlewickSpiderWheelState* s, int a, int b) {
    // Follow takes the two phase bits and keeps the position; when it reports no step, switch and
    // actor stay as they are.
    if (!s->stepper.Follow(a, b, kKettlewickWheelSteps)) return;
    const int position = s->stepper.position;
    // The switch reads 1 from position 0 up to half of the steps and 0 beyond.
    Emu_SetSwitch(kKettlewickWheelSwitch, position <= kKettlewickWheelSteps / 2 ? 1 : 0);
    const float degrees = float(position * 360) / float(kKettlewickWheelSteps);
    // Position 0 stands 180 degrees from the created rotation, and half the steps bring the wheel
    // back to it.
    Turn(toy, {s->rest.x - degrees + 180.0f, s->rest.y, s->rest.z});
}

// ---- Crate lamps ----

int CrateLampsCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<KettlewickCrateLampsState>(toy);
    if (!s) return 0;
    for (size_t i = 0; i < s->lamps.size(); ++i) {
        auto* lamp = new CPBLamp();
        // Lamp 3, for example, takes texture 192 when off and 193 when on.
        const RSID off = kCrateLampTextures + RSID(2 * i);
        lamp->Init(int(i), toy->mModel, int(i), off + 1, off, kPBLampScripted);
        s->lamps[i] = lamp;
    }
    return 1;
}

int CrateLampsUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<KettlewickCrateLampsState>(toy);
    if (!s) return 1;
    for (size_t i = 0; i < s->lamps.size(); ++i) {
        CPBLamp* lamp = s->lamps[i];
        if (!lamp) continue;
        // Two neighbours share a machine lamp: 0 and 1 follow lamp 16, 4 and 5 follow lamp 18.
        const int on = CPBTable::IsLampOn(kCrateFirstLamp + int(i / 2));
        lamp->state = uint8_t(on ? kPBLampOn : kPBLampOff);
        // The state has to be written first, since this call is what puts it into effect.
        lamp->ApplyState();
    }
    return 1;
}

} // namespace kettlewick_toys

// The state owns the lamps its create callback made with new; deleting a null entry does nothing.
KettlewickCrateLampsState::~KettlewickCrateLampsState() {
    for (CPBLamp* lamp : lamps) delete lamp;
}

// The hook gets only the written value, so it finds the wheel by name in the current table. Bits 6
// and 7 are the motor phases: 64 gives 1 and 0, 192 gives 1 and 1. Stepping on each write keeps
// phase changes that fall between two updates.
void KTWSpiderWheelHook(int value) {
    CPBTable* table = gCurrentTable;
    auto* wheel = table ? dynamic_cast<CPBUnique*>(table->FindObject("SpiderWheel")) : nullptr;
    if (auto* s = PBUnique_State<KettlewickSpiderWheelState>(wheel))
        kettlewick_toys::SpiderWheelStep(wheel, s, (value >> 6) & 1, (value >> 7) & 1);
}

int KettlewickCoffinSet(CPBUnique* toy) {
    using namespace kettlewick_toys;
    // Designated initializers have to keep the order in which the fields are declared.
    return ReelToys_Install(toy, {.create = CoffinCreate,
                                  .update = CoffinUpdate,
                                  .solenoid = CoffinSolenoid,
                                  .reset = CoffinReset});
}

int KettlewickCoffinGateSet(CPBUnique* toy) {
    using namespace kettlewick_toys;
    return ReelToys_Install(toy, {.create = CoffinGateCreate,
                                  .update = CoffinGateUpdate,
                                  .contact = ReturnOne,
                                  .solenoid = CoffinGateSolenoid,
                                  .reset = CoffinGateReset});
}

int KettlewickCrateGateSet(CPBUnique* toy) {
    using namespace kettlewick_toys;
    return ReelToys_Install(toy, {.create = CrateGateCreate,
                                  .update = CrateGateUpdate,
                                  .contact = CrateGateContact,
                                  .solenoid = CrateGateSolenoid,
                                  .reset = CrateGateReset});
}

int KettlewickFrogSet(CPBUnique* toy) {
    using namespace kettlewick_toys;
    return ReelToys_Install(toy, {.create = FrogCreate, .update = FrogUpdate, .contact = FrogContact, .reset = FrogReset});
}

int KettlewickFrogTargetSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.contact = kettlewick_toys::FrogTargetContact});
}

int KettlewickDiverterTrapSet(CPBUnique* toy) {
    using namespace kettlewick_toys;
    return ReelToys_Install(toy, {.create = DiverterTrapCreate,
                                  .update = DiverterTrapUpdate,
                                  .contact = DiverterTrapContact,
                                  .reset = DiverterTrapReset});
}

int KettlewickSpiderWheelSet(CPBUnique* toy) {
    using namespace kettlewick_toys;
    // The update does nothing because KTWSpiderWheelHook has already turned the wheel.
    return ReelToys_Install(toy, {.create = SpiderWheelCreate,
                                  .update = ReturnOne,
                                  .contact = ReturnOne,
                                  .solenoid = ReturnOne});
}

int KettlewickCrateLampsSet(CPBUnique* toy) {
    using namespace kettlewick_toys;
    return ReelToys_Install(toy, {.create = CrateLampsCreate, .update = CrateLampsUpdate});
}

/*
 * Moves the cannon and its door and hides a ramp from slow balls. Solenoid events only set speeds
 * and countdowns; the update handlers do the moving, so motion advances once an update. The cannon
 * leads: each change of its yaw goes through Place, which carries the door along and aims the trap
 * that shoots the ball. The door adds its own opening angle to the yaw it is given. Each toy keeps
 * its values in a state object made by its create handler, and the other handlers do nothing
 * without one.
 */
#include "tables/wpc/ThrenbyToys.h"

#include "objects/CPBBall.h"
#include "objects/CPBLamp.h"
#include "objects/CPBTrap.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "platform/CSoundManager.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"

#include <cmath>

namespace threnby_toys {

constexpr RSID kLampOn = RomRsid(3928, 139);
constexpr RSID kLampOff = RomRsid(3928, 138);
constexpr RSID kMotorSound = RomRsid(3938, 6);
constexpr int kLampSolenoidBit = 25; // solenoid 26
constexpr float kDoorTop = 15.0f;
constexpr int kKickUpdates = 3;
constexpr int kMotorUpdates = 5;
// In degrees from either limit. The factor 0.25 in CannonUpdate is 1 divided by this zone, so both
// must change together or the speed jumps at the zone's edge.
constexpr float kSlowZone = 4.0f;
// Without a smallest step the cannon would creep ever slower and not reach its limit, and once
// there its step would be 0 and it could not leave.
constexpr float kSlowest = 0.02f;
constexpr float kRadians = 0.017453292f;

// The caller owns the lamp; the destructors of the two states delete it.
CPBLampBase* MakeLamp(CPBUnique* toy) {
    CPBLamp* lamp = new CPBLamp();
    lamp->Init(0, toy->mModel, 0, kLampOn, kLampOff, kPBLampScripted);
    return lamp;
}

// The lamp lit while solenoid 26 is.
void FollowSolenoid(CPBLampBase* lamp) {
    if (!lamp) return;
    const int on = CPBTable::IsSolenoidOn(kLampSolenoidBit);
    lamp->state = uint8_t(on ? kPBLampOn : kPBLampOff);
    lamp->value = on;
    lamp->ApplyState();
    lamp->Update();
}

// Turns about the z axis and leaves z alone: (1, 0, 0) by 90 degrees gives (0, 1, 0).
CVector3 Turned(const CVector3& v, float degrees) {
    const float a = degrees * kRadians, c = std::cos(a), s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

CVector3 Plus(const CVector3& a, const CVector3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

CVector3 Minus(const CVector3& a, const CVector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

void StopMotorSound() {
    if (CSoundManager* sounds = TableSound_GetManager()) sounds->StopEffectVoice();
}

// ---- Cannon door ----

int DoorCreate(CPBUnique* toy) {
    ThrenbyDoorState* s = PBUnique_MakeState<ThrenbyDoorState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    // The base for DoorPose, which adds the yaw to the third component but replaces the first with
    // the opening angle.
    s->rest = PBActor_Rotation(s->actor);
    s->kickSpeed = toy->params[0];
    s->lamp = MakeLamp(toy);
    return 1;
}

void DoorPose(const ThrenbyDoorState& s) {
    PBActor_TurnTo(s.actor, {s.angle, s.rest.y, s.rest.z + s.yaw});
    // Follows the turn so that the volume is refreshed from the new pose.
    PBActor_RefreshVolume(s.actor);
}

int DoorUpdate(CPBUnique* toy) {
    ThrenbyDoorState* s = PBUnique_State<ThrenbyDoorState>(toy);
    if (!s) return 1;
    FollowSolenoid(s->lamp);
    if (s->speed != 0.0f) {
        s->angle += s->speed;
        // The speed is kept at the top; the door waits there until the kick countdown reverses it.
        if (s->angle > kDoorTop) s->angle = kDoorTop;
        if (s->angle < 0.0f) {
            s->angle = 0.0f;
            s->speed = 0.0f;
        }
        DoorPose(*s);
    }
    // Counted after the move, so the door opens for three updates. With a kick speed of 6 the
    // angle runs 6, 12, 15, 9, 3, 0: 18 is cut to 15 and -3 to 0, where it stops.
    if (s->kickCountdown > 0 && --s->kickCountdown == 0) s->speed = -s->kickSpeed;
    return 1;
}

int DoorSolenoid(CPBUnique* toy, int state, int) {
    ThrenbyDoorState* s = PBUnique_State<ThrenbyDoorState>(toy);
    // Switching off does nothing. A new pulse during the motion opens the door again from its
    // present angle and restarts the three updates.
    if (s && state) {
        s->speed = s->kickSpeed;
        s->kickCountdown = kKickUpdates;
    }
    return 1;
}

int DoorReset(CPBUnique* toy, int kind) {
    ThrenbyDoorState* s = PBUnique_State<ThrenbyDoorState>(toy);
    if (!s) return 1;
    // The same kinds send the cannon home in CannonReset. For other kinds the cannon keeps its
    // yaw, so the door must keep it too.
    if (kind == 1 || kind == 2 || kind == 5) s->yaw = 0.0f;
    s->angle = 0.0f;
    s->speed = 0.0f;
    s->kickCountdown = 0;
    return 1;
}

int AnswerContact(CPBUnique*, ContactRecord*) {
    return 1;
}

// ---- Cannon ----

CPBTable* TableOf(const CPBUnique* toy) {
    return toy->mTable ? toy->mTable : gCurrentTable;
}

// The door that the cannon carries, once it exists (the definition may make it after the cannon).
void FindDoor(ThrenbyCannonState& s, const CPBTable* table) {
    if (s.door || !table) return;
    s.door = table->FindObject("CannonDoor");
    // Measured before the cannon has moved the door, so it is the offset at yaw 0. The cannon's
    // position must already be stored.
    if (s.door) s.doorOffset = Minus(PBActor_Position(s.door->GetActor()), s.position);
}

// The cannon, the door and the trap's aim at the yaw.
void Place(ThrenbyCannonState& s) {
    FindDoor(s, gCurrentTable);
    PBActor_TurnTo(s.actor, {s.rest.x, s.rest.y, s.rest.z + s.yaw});
    PBActor_RefreshVolume(s.actor);
    ThrenbyCannonDoor_Follow(dynamic_cast<CPBUnique*>(s.door), s.yaw,
                             Plus(s.position, Turned(s.doorOffset, s.yaw)));
    if (s.trap) {
        // The ball leaves from the muzzle (the trap's hold point) along the aim.
        const CVector3 muzzle = Plus(s.position, Turned(s.muzzleOffset, s.yaw));
        // The trap wants the offset from its own actor. With the cannon at (100, 0, 0), a muzzle
        // offset of (10, 0, 0), yaw 90 and the trap at (90, 0, 0), the muzzle is at (100, 10, 0)
        // and the offset is (10, 10, 0).
        s.trap->mHoldOffset = Minus(muzzle, PBActor_Position(s.trap->GetActor()));
        // Equal bounds leave no spread: the shot is the one for yaw 0, turned with the cannon.
        s.trap->mEjectMin = s.trap->mEjectMax = Turned(s.shot, s.yaw);
    }
}

// The first run after this goes towards positive yaw. Place comes last because it reads the yaw.
void Home(ThrenbyCannonState& s) {
    s.runCountdown = 0;
    s.yaw = 0.0f;
    s.direction = 1.0f;
    Place(s);
}

int CannonCreate(CPBUnique* toy) {
    ThrenbyCannonState* s = PBUnique_MakeState<ThrenbyCannonState>(toy);
    if (!s) return 0;
    const CPBTable* table = TableOf(toy);
    s->actor = toy->GetActor();
    s->rest = PBActor_Rotation(s->actor);
    s->position = PBActor_Position(s->actor);
    s->speed = toy->params[0];
    s->limit = toy->params[1];
    s->shot = {toy->params[2], toy->params[3], toy->params[4]};
    FindDoor(*s, table);
    const CPBTableObject* muzzle = table ? table->FindObject("FrontCannonPos") : nullptr;
    // Without the muzzle object the ball leaves from the cannon's own position.
    s->muzzleOffset = muzzle ? Minus(PBActor_Position(muzzle->GetActor()), s->position) : CVector3{};
    s->trap = table ? dynamic_cast<CPBTrap*>(table->FindObject("TrenchBallDrain")) : nullptr;
    s->lamp = MakeLamp(toy);
    // Last, since Place needs the position, offsets, shot and trap gathered above.
    Home(*s);
    return 1;
}

int CannonUpdate(CPBUnique* toy) {
    ThrenbyCannonState* s = PBUnique_State<ThrenbyCannonState>(toy);
    if (!s) return 1;
    FollowSolenoid(s->lamp);
    if (s->runCountdown <= 0) return 1;
    // The update that ends the run still moves the cannon, so one pulse gives five steps.
    if (--s->runCountdown == 0) StopMotorSound();
    const float L = s->limit, V = s->speed, y = s->yaw;
    float step = V;
    // With limit 40 and speed 0.5, a yaw of 38 gives a step of 0.25 and -39 gives 0.125. The
    // distance alone counts, so the cannon also starts slowly when it leaves a limit.
    if (y >= L - kSlowZone)
        step = V * (L - y) * 0.25f;
    else if (y <= -(L - kSlowZone))
        step = (L - std::fabs(y)) * 0.25f * V;
    if (step != V) step = std::fmin(std::fmax(step, kSlowest), V);
    s->yaw = y + s->direction * step;
    if (s->yaw >= L || s->yaw <= -L) {
        // Overshoot is cut to the limit before the direction turns; the sign of the direction is
        // still that of the limit just reached.
        s->yaw = s->direction * L;
        s->direction = -s->direction;
    }
    Place(*s);
    return 1;
}

int CannonSolenoid(CPBUnique* toy, int state, int) {
    ThrenbyCannonState* s = PBUnique_State<ThrenbyCannonState>(toy);
    if (!s || !state) return 1;
    const CPBTable* table = TableOf(toy);
    // Tested before the countdown is refilled, so pulses that arrive during a run prolong it
    // without starting the sound again. Outside a game the cannon moves silently.
    if (s->runCountdown == 0 && table && table->mGameState != kPBGameNone)
        if (CSoundManager* sounds = TableSound_GetManager())
            sounds->PlayEffectVoice(kMotorSound, -1, nullptr);
    s->runCountdown = kMotorUpdates;
    return 1;
}

int CannonReset(CPBUnique* toy, int kind) {
    ThrenbyCannonState* s = PBUnique_State<ThrenbyCannonState>(toy);
    if (!s) return 1;
    // Other kinds leave the cannon where it stands; the motor sound stops for all of them.
    if (kind == 1 || kind == 2 || kind == 5) Home(*s);
    StopMotorSound();
    return 1;
}

// ---- Vanishing ramp ----

int RampUpdate(CPBUnique* toy) {
    VanishRampState* s = PBUnique_State<VanishRampState>(toy);
    if (!s) return 1;
    if (s->ball) {
        const CVector3 v = s->ball->mVelocity;
        const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // A ball moving towards positive x counts as slow up to twice the speed. With a slow speed
        // of 2, a ball at speed 3 hides the ramp in that direction but not in the other.
        const float threshold = v.x > 0.0f ? s->slowSpeed * 2.0f : s->slowSpeed;
        if (speed < threshold) {
            s->hideCountdown = s->hideTime;
            toy->mAffectsPhysics = 0;
        }
    } else if (s->hideCountdown < 1) {
        // Reached only without a ball. After a hide time of 3, three such updates count down and
        // the fourth makes the ramp solid again; a touching ball holds the count.
        toy->mAffectsPhysics = 1;
    } else {
        --s->hideCountdown;
    }
    // A contact lasts for one update and must be reported again to count in the next.
    s->ball = nullptr;
    return 1;
}

} // namespace threnby_toys

// Only the lamp belongs to the state; the actor is the toy's.
ThrenbyDoorState::~ThrenbyDoorState() {
    delete lamp;
}

ThrenbyCannonState::~ThrenbyCannonState() {
    delete lamp;
}

// Called by Place. The opening angle is left alone, so a kick in progress goes on while the cannon
// turns.
void ThrenbyCannonDoor_Follow(CPBUnique* door, float yaw, const CVector3& position) {
    ThrenbyDoorState* s = PBUnique_State<ThrenbyDoorState>(door);
    if (!s) return;
    s->yaw = yaw;
    PBActor_MoveTo(s->actor, position);
    threnby_toys::DoorPose(*s);
}

int ThrenbyCannonDoorSet(CPBUnique* toy) {
    using namespace threnby_toys;
    return ReelToys_Install(toy, {DoorCreate, DoorUpdate, AnswerContact, DoorSolenoid, DoorReset});
}

int ThrenbyCannonSet(CPBUnique* toy) {
    using namespace threnby_toys;
    return ReelToys_Install(toy, {CannonCreate, CannonUpdate, AnswerContact, CannonSolenoid, CannonReset});
}

int ThrenbyVanishRampSet(CPBUnique* toy) {
    // The null is the solenoid handler: this ramp reacts only to balls and resets.
    return ReelToys_Install(toy, {VanishRamp_OnCreate, threnby_toys::RampUpdate, VanishRamp_OnActorEvent,
                                  nullptr, VanishRamp_OnReset});
}

/*
 * Moves three mechanisms: a tube that lifts balls, a solenoid-driven trap door and a target that
 * swings when struck. For the doors, events only change the state or the swing, and the update
 * callback carries the motion on and turns the actor. Each turn is worked out from the rotation
 * stored at creation, so rounding does not build up over many updates. The target also switches
 * its own collision off and on as it swings.
 */
#include "tables/common/DoorToys.h"

#include "objects/CPBBall.h"
#include "objects/PBObjectKit.h"
#include "scene/CActor.h"
#include "table/TableSound.h"
#include "tables/common/CaptiveBallToys.h"
#include "tables/common/ReelToys.h"

namespace door_toys {

constexpr float kTubeEntrySpeed = 10.0f;
constexpr float kTubeLiftSpeed = 250.0f;
constexpr float kTargetOpenAngle = 20.0f;

void TurnTrapDoor(const TrapDoorState& s) {
    PBActor_TurnTo(s.actor, {s.rest.x - s.angle, s.rest.y, s.rest.z});
    // The collision volume is refreshed after the turn so that it follows the actor's new
    // rotation.
    PBActor_RefreshVolume(s.actor);
}

void TurnTarget(const TargetTrapDoorState& s) {
    PBActor_TurnTo(s.actor, {s.rest.x, s.rest.y - s.angle, s.rest.z});
    PBActor_RefreshVolume(s.actor);
}

} // namespace door_toys

// ---- The tube ----

int TubeGravity_OnActorEvent(CPBUnique* toy, ContactRecord* contact) {
    CPBBall* ball = CaptiveBall_ContactBall(contact);
    // Only a ball rising faster than 10 is taken. Its sideways speed is then dropped, so it leaves
    // straight up along z.
    if (!toy || !ball || ball->mVelocity.z <= door_toys::kTubeEntrySpeed) return 1;
    ball->mGravityOverride = toy->mPhysics.gravity;
    ball->mGravityOverrideSet = 1;
    ball->SetVelocity(0.0f, 0.0f, door_toys::kTubeLiftSpeed);
    return 1;
}

int TubeGravitySet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.contact = TubeGravity_OnActorEvent});
}

// ---- The trap door ----

int TrapDoor_Create(CPBUnique* toy, RSID openSound) {
    TrapDoorState* s = PBUnique_MakeState<TrapDoorState>(toy);
    if (!s) return 0;
    s->speed = toy->params[0];
    s->maxAngle = toy->params[1];
    s->actor = toy->GetActor();
    s->rest = PBActor_Rotation(s->actor);
    s->openSound = openSound;
    door_toys::TurnTrapDoor(*s);
    return 1;
}

int TrapDoor_OnSolenoid(CPBUnique* toy, int state, int) {
    TrapDoorState* s = PBUnique_State<TrapDoorState>(toy);
    if (!s) return 1;
    if (!state) {
        // Only the state changes here, so a door switched off halfway open closes from its present
        // angle; one already closed is left alone.
        if (s->state != kTrapDoorClosed) s->state = kTrapDoorClosing;
    } else if (s->state != kTrapDoorOpen) {
        s->state = kTrapDoorOpening;
        TableSound_PlayResource(s->openSound, uint32_t(TableSound_EffectsVolume()));
    }
    return 1;
}

int TrapDoor_OnUpdate(CPBUnique* toy) {
    TrapDoorState* s = PBUnique_State<TrapDoorState>(toy);
    if (!s) return 1;
    if (s->state == kTrapDoorOpening) {
        s->angle += s->speed;
        // With a speed of 4 and a full angle of 30, a door at 28 would reach 32; it is cut to 30
        // and counts as open.
        if (s->angle >= s->maxAngle) {
            s->angle = s->maxAngle;
            s->state = kTrapDoorOpen;
        }
    } else if (s->state == kTrapDoorClosing) {
        s->angle -= s->speed;
        if (s->angle <= 0.0f) {
            s->angle = 0.0f;
            s->state = kTrapDoorClosed;
        }
    }
    door_toys::TurnTrapDoor(*s);
    return 1;
}

int TrapDoor_OnReset(CPBUnique* toy, int kind) {
    TrapDoorState* s = PBUnique_State<TrapDoorState>(toy);
    if (!s || !ReelToys_ResetKind(kind)) return 1;
    s->state = kTrapDoorClosed;
    s->angle = 0.0f;
    door_toys::TurnTrapDoor(*s);
    return 1;
}

int TrapDoor_Install(CPBUnique* toy, int (*create)(CPBUnique*)) {
    return ReelToys_Install(toy, {.create = create, .update = TrapDoor_OnUpdate, .solenoid = TrapDoor_OnSolenoid,
                                  .reset = TrapDoor_OnReset});
}

// ---- The target trap door ----

int TargetTrapDoor_OnCreate(CPBUnique* toy) {
    TargetTrapDoorState* s = PBUnique_MakeState<TargetTrapDoorState>(toy);
    if (!s) return 0;
    s->push = toy->params[0];
    s->maxAngle = toy->params[1];
    s->decay = toy->params[2];
    s->actor = toy->GetActor();
    s->rest = PBActor_Rotation(s->actor);
    door_toys::TurnTarget(*s);
    toy->mAffectsPhysics = 1;
    return 1;
}

int TargetTrapDoor_OnActorEvent(CPBUnique* toy, ContactRecord* contact) {
    TargetTrapDoorState* s = PBUnique_State<TargetTrapDoorState>(toy);
    CPBBall* ball = CaptiveBall_ContactBall(contact);
    if (!s || !ball) return 1;
    s->lastBall = ball;
    const float kick = s->push * ball->mVelocity.y;
    // A kick counts only when it beats the present swing, so a weaker touch cannot slow a target
    // already swinging away. With a push of 0.02, a y speed of 200 gives a kick of 4. Adding it to
    // the angle at once matters, because the update does nothing while the angle is 0.
    if (kick > s->swing) {
        s->swing = kick;
        s->angle += kick;
    }
    return 1;
}

int TargetTrapDoor_OnUpdate(CPBUnique* toy) {
    TargetTrapDoorState* s = PBUnique_State<TargetTrapDoorState>(toy);
    if (!s || s->angle == 0.0f) return 1;
    // The decay turns the swing negative and so brings the target back. From a kick of 4 with a
    // decay of 1.5 the angle runs 4, 6.5, 7.5, 7, 5, 1.5, and the next step falls below 0 and
    // closes it.
    s->swing -= s->decay;
    s->angle += s->swing;
    // This tests the angle before it is limited, so a full angle of 20 can still let balls through
    // when a step overshoots it. Coming back under 20 does not make the target solid again; that
    // waits until the angle drops below 0.
    if (s->angle > door_toys::kTargetOpenAngle) toy->mAffectsPhysics = 0;
    if (s->angle > s->maxAngle) s->angle = s->maxAngle;
    if (s->angle < 0.0f) {
        s->angle = 0.0f;
        s->swing = 0.0f;
        toy->mAffectsPhysics = 1;
    }
    door_toys::TurnTarget(*s);
    return 1;
}

int TargetTrapDoor_OnReset(CPBUnique* toy, int) {
    TargetTrapDoorState* s = PBUnique_State<TargetTrapDoorState>(toy);
    if (!s) return 1;
    s->angle = 0.0f;
    s->swing = 0.0f;
    s->lastBall = nullptr;
    // A reset may come while the target stands open, so its collision is switched on again along
    // with the closed angle.
    toy->mAffectsPhysics = 1;
    door_toys::TurnTarget(*s);
    return 1;
}

int TargetTrapDoorSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.create = TargetTrapDoor_OnCreate, .update = TargetTrapDoor_OnUpdate,
                                  .contact = TargetTrapDoor_OnActorEvent, .reset = TargetTrapDoor_OnReset});
}

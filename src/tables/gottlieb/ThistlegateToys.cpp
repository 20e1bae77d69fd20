// Thistlegate's toys: the playfield piece that a coil pulse turns half a revolution (the two
// linked pieces take turns being active), the trap plate that stops a ball and throws it off at a
// random velocity, and the gun that swings out while its coil is on.

#include "tables/gottlieb/Thistlegate.h"

#include "engine/Random.h"
#include "objects/CPBBall.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "tables/common/CaptiveBallToys.h"
#include "tables/common/ReelToys.h"

#include <algorithm>

namespace thistlegate {

// In updates. It keeps the plate from catching the ball again while the throw carries it clear.
constexpr int kThrowCooldown = 10;

// ---- The rotating playfield ----

void ShowFace(RotatingPlayfieldState* s) {
    // With both pieces linked exactly one is enabled: B on face 0, A on face 1. Either link may be
    // missing.
    if (s->pieceA) s->pieceA->SetEnabled(s->face == 1 ? 1 : 0);
    if (s->pieceB) s->pieceB->SetEnabled(s->face == 1 ? 0 : 1);
}

void RotatingRest(RotatingPlayfieldState* s) {
    s->face = 0;
    ShowFace(s);
    s->angle = 0.0f;
    PBActor_TurnTo(s->actor, s->baseRotation);
}

// The actor and its base rotation have to be stored before RotatingRest, which turns the actor to
// them.
int RotatingCreate(CPBUnique* toy) {
    RotatingPlayfieldState* s = PBUnique_MakeState<RotatingPlayfieldState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->baseRotation = PBActor_Rotation(s->actor);
    s->speed = toy->params[0];
    s->pieceA = toy->LinkedObject(0);
    s->pieceB = toy->LinkedObject(1);
    RotatingRest(s);
    return 1;
}

int RotatingSolenoid(CPBUnique* toy, int state, int) {
    RotatingPlayfieldState* s = PBUnique_State<RotatingPlayfieldState>(toy);
    // A pulse during a turn is dropped, so a started turn runs its full 180 degrees unless a reset
    // ends it. The coil going off does nothing.
    if (s && state == 1 && s->angle == 0.0f) s->angle = 180.0f;
    return 1;
}

// angle counts down what is left of the turn, so speed must be above 0 or the turn never ends.
// From face 0 with a speed of 50, angle goes 130, 80, 30 and y turns by 50, 100, 150; the next
// step passes 0, is held there, and face 1 rests at 180.
int RotatingUpdate(CPBUnique* toy) {
    RotatingPlayfieldState* s = PBUnique_State<RotatingPlayfieldState>(toy);
    if (!s || s->angle == 0.0f) return 1;
    s->angle -= s->speed;
    if (s->angle <= 0.0f) {
        s->angle = 0.0f;
        // The face flips before the pose is worked out, so the last step already lands on the new
        // face's rest, and the pieces swap only when the turn is complete.
        s->face = 1 - s->face;
        ShowFace(s);
    }
    CVector3 r = s->baseRotation;
    if (s->face == 1) r.y += 180.0f;
    if (s->angle > 0.0f) r.y += 180.0f - s->angle;
    PBActor_TurnTo(s->actor, r);
    return 1;
}

int RotatingReset(CPBUnique* toy, int kind) {
    RotatingPlayfieldState* s = PBUnique_State<RotatingPlayfieldState>(toy);
    // A turn under way is abandoned and the piece goes back to face 0.
    if (s && ReelToys_ResetKind(kind)) RotatingRest(s);
    return 1;
}

// ---- The trap plate ----

int TrapCreate(CPBUnique* toy) {
    TrapPlateState* s = PBUnique_MakeState<TrapPlateState>(toy);
    if (!s) return 0;
    const float* p = toy->params;
    // The two corners may come in any order; each axis is sorted by itself, because RandomBetween
    // returns 0 for a reversed range. Values 300 and -100 become -100..300.
    s->minVelocity = {std::min(p[0], p[3]), std::min(p[1], p[4]), std::min(p[2], p[5])};
    s->maxVelocity = {std::max(p[0], p[3]), std::max(p[1], p[4]), std::max(p[2], p[5])};
    s->launchTime = int32_t(p[6]);
    return 1;
}

// Only a ball is stopped: a touch of two other actors changes nothing.
int TrapContact(CPBUnique* toy, ContactRecord* contact) {
    TrapPlateState* s = PBUnique_State<TrapPlateState>(toy);
    // Touches during the cooldown are ignored. Otherwise the ball is stopped here and kept for
    // TrapUpdate, which throws it.
    if (!s || s->cooldown != 0) return 1;
    CPBBall* ball = CaptiveBall_ContactBall(contact);
    if (!ball) return 1;
    s->ball = ball;
    PBBall_SetAllVelocities(ball, {0, 0, 0});
    return 1;
}

float RandomBetween(float low, float high) {
    if (low > high) return 0.0f;
    // Scales the random number to the range: for -100..300, a draw halfway to RANDOM_MAX gives
    // 100.
    return float(RandomNext()) * (high - low) / float(RANDOM_MAX) + low;
}

int TrapUpdate(CPBUnique* toy) {
    TrapPlateState* s = PBUnique_State<TrapPlateState>(toy);
    if (!s) return 1;
    // After a throw the next ten updates end here, taking the cooldown from 10 to 0; then a touch
    // counts again.
    if (s->cooldown >= 1) {
        --s->cooldown;
        s->ball = nullptr;
        return 1;
    }
    if (!s->ball) return 1;
    // Each axis is drawn separately, so the throw can take any direction within the box of the two
    // corners.
    const float x = RandomBetween(s->minVelocity.x, s->maxVelocity.x);
    const float y = RandomBetween(s->minVelocity.y, s->maxVelocity.y);
    const float z = RandomBetween(s->minVelocity.z, s->maxVelocity.z);
    PBBall_SetAllVelocities(s->ball, {x, y, z});
    s->ball->mFreeFlightMs = float(s->launchTime);
    s->cooldown = kThrowCooldown;
    s->ball = nullptr;
    return 1;
}

int TrapReset(CPBUnique* toy, int) {
    // Acts on every kind of reset, unlike the other two toys. Forgetting the ball keeps a later
    // update from throwing one held before the reset.
    if (TrapPlateState* s = PBUnique_State<TrapPlateState>(toy)) {
        s->ball = nullptr;
        s->cooldown = 0;
    }
    return 1;
}

// ---- The gun ----

void GunRest(GunState* s) {
    s->angle = 0.0f;
    PBActor_TurnTo(s->actor, s->baseRotation);
    s->mode = 0;
}

int GunCreate(CPBUnique* toy) {
    GunState* s = PBUnique_MakeState<GunState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->baseRotation = PBActor_Rotation(s->actor);
    s->speed = toy->params[0];
    s->maxAngle = toy->params[1];
    s->factor = toy->params[2];
    GunRest(s);
    return 1;
}

// Off sends a gun that is out or moving back, and on sends it out unless it is already fully out.
// On during the return reverses it from its present angle, without a jump.
int GunSolenoid(CPBUnique* toy, int state, int) {
    GunState* s = PBUnique_State<GunState>(toy);
    if (!s) return 1;
    if (state == 0 && s->mode != 0) s->mode = 3;
    if (state == 1 && s->mode != 2) s->mode = 1;
    return 1;
}

// With a speed of 5 and a limit of 12 the angle goes 5, 10, 12 and the gun is out. A gun at rest
// or fully out returns before the actor is turned; the step that reaches either end still turns
// it.
int GunUpdate(CPBUnique* toy) {
    GunState* s = PBUnique_State<GunState>(toy);
    if (!s) return 1;
    if (s->mode == 1) {
        s->angle += s->speed;
        if (s->angle >= s->maxAngle) {
            s->angle = s->maxAngle;
            s->mode = 2;
        }
    } else if (s->mode == 3) {
        s->angle -= s->speed;
        if (s->angle <= 0.0f) {
            s->angle = 0.0f;
            s->mode = 0;
        }
    } else {
        return 1;
    }
    // angle itself stays positive; the sign of factor chooses the side and its size scales the
    // swing.
    PBActor_TurnTo(s->actor, {s->baseRotation.x, s->baseRotation.y - s->factor * s->angle, s->baseRotation.z});
    return 1;
}

int GunReset(CPBUnique* toy, int kind) {
    GunState* s = PBUnique_State<GunState>(toy);
    if (s && ReelToys_ResetKind(kind)) GunRest(s);
    return 1;
}

// A touch changes nothing in the rotating piece's state.
int ReturnOneContact(CPBUnique*, ContactRecord*) {
    return 1;
}

int RotatingPlayfieldSet(CPBUnique* toy) {
    // Designated initializers must keep the order in which the members are declared, so a new
    // handler cannot simply go at the end.
    return ReelToys_Install(toy, {.create = RotatingCreate,
                                  .update = RotatingUpdate,
                                  .contact = ReturnOneContact,
                                  .solenoid = RotatingSolenoid,
                                  .reset = RotatingReset});
}
int TrapPlateSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.create = TrapCreate, .update = TrapUpdate, .contact = TrapContact, .reset = TrapReset});
}
int GunSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.create = GunCreate, .update = GunUpdate, .solenoid = GunSolenoid, .reset = GunReset});
}

} // namespace thistlegate

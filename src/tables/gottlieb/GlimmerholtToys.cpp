// Glimmerholt's toys: the lane of three captive balls and their bumper, and the rescue ride (the
// post that lifts a caught ball, the arm that swings the helicopter, its rotor).

#include "tables/gottlieb/Glimmerholt.h"

#include "emu/core/EmuSwitches.h"
#include "engine/ResourceArchive.h"
#include "objects/CPBBall.h"
#include "objects/CPBGameCamera.h"
#include "objects/CPBTrap.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "platform/CSoundManager.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/CaptiveBallToys.h"
#include "tables/common/ReelToys.h"
#include "tables/common/ToyMotion.h"

#include <cmath>

namespace glimmerholt {

constexpr double kRadians = 0.017453292;
constexpr float kTouchSq = 20736.0f; // two captive balls 144 apart or closer
constexpr RSID kStrikeSound = 0x12680001;
constexpr RSID kArmSound = 0x12680008;
constexpr RSID kPostSound = 0x12680000;
constexpr int kFarEndSwitch = 96;
constexpr int kPostDownSwitch = 34, kPostTopSwitch = 24, kPostEmptySwitch = 80;

// The lock: a sphere of radius 182 (squared 33124) in the upper playfield.
bool InLockSphere(const CVector3& at) {
    const CVector3 d = at - CVector3{1027.7f, 1583.3f, 274.2f};
    return d.x * d.x + d.y * d.y + d.z * d.z < 33124.0f;
}

CSoundManager* Sounds() {
    return TableSound_GetManager();
}

// Touching answers false for a null state, so a pair with a ball missing is skipped by the chain
// functions.
CaptiveBallState* Captive(CPBTableObject* object) {
    return PBUnique_State<CaptiveBallState>(dynamic_cast<CPBUnique*>(object));
}

// ---- The captive balls ----

int CaptiveCreate(CPBUnique* toy) {
    CaptiveBallState* s = PBUnique_MakeState<CaptiveBallState>(toy);
    if (!s) return 0;
    const float* p = toy->params;
    s->radius = p[0];
    s->actor = toy->GetActor();
    // The offset is measured from where the model stands at creation, and the limits in params 7
    // to 10 bound that offset, not a table position.
    s->rest = PBActor_Position(s->actor);
    s->drift = p[1];
    s->restitution = p[2];
    s->quickRestitution = p[3];
    // Degrees turned per unit rolled, 360 over the circumference: radius 72 gives 360 / 452.4,
    // about 0.8. A zero radius gives 0, so nothing is divided by zero and the ball slides without
    // turning.
    s->degreesPerUnit = p[0] != 0.0f ? float(360.0 / (2.0 * 3.14159265358979 * p[0])) : 0.0f;
    s->nudgeFactor = p[4];
    s->strikeFactor = p[5];
    s->recoilFactor = p[6];
    s->minX = p[7];
    s->minY = p[8];
    s->maxX = p[9];
    s->maxY = p[10];
    s->positionSlot = int32_t(p[11]);
    s->kind = int32_t(p[13]);
    s->mass = p[14];
    return 1;
}

// Moves one captive ball by one step: shake and drift change the velocity, the velocity changes
// the offset, the offset is held inside its box, and the actor is placed and rolled to match. No
// frame time enters, so velocities are in units per update.
int CaptiveUpdate(CPBUnique* toy) {
    CaptiveBallState* s = PBUnique_State<CaptiveBallState>(toy);
    if (!s) return 1;
    int32_t& clock = gModule.bounceClock;
    ++clock;
    s->velocity.x -= s->nudgeFactor * gTableShake[0];
    s->velocity.y = s->velocity.y - s->nudgeFactor * gTableShake[1] + s->drift;
    s->offset.x += s->velocity.x;
    s->offset.y += s->velocity.y;
    CVector3 normal = {};
    bool bounce = false;
    if (s->offset.x < s->minX || s->offset.x > s->maxX) {
        s->offset.x = s->offset.x < s->minX ? s->minX : s->maxX;
        normal.x = -s->velocity.x;
        bounce = true;
    }
    if (s->offset.y < s->minY) {
        s->offset.y = s->minY;
        normal.y = -s->velocity.y;
        bounce = true;
    } else if (s->offset.y > s->maxY) {
        if (s->kind == 2 && gCurrentTable && gCurrentTable->mEmulationRunning)
            Emu_PulseSwitch(kFarEndSwitch, 100);
        s->offset.y = s->maxY;
        normal.y = -s->velocity.y;
        bounce = true;
    }
    // The normal points against the velocity on the axis that left the box, so the reflection
    // turns that axis round. At maxY with velocity (0, 4) it is (0, -1), d is -4, and the new y
    // velocity is (4 - 8) * e = -4e.
    if (bounce) {
        const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y);
        if (length != 0.0f) normal = normal * (1.0f / length);
        const float d = normal.x * s->velocity.x + normal.y * s->velocity.y;
        // The clock is shared: each captive ball's update adds one and a bounce sets it to 0. A
        // bounce within two updates of the last one, whichever ball made it, therefore takes
        // quickRestitution.
        const float e = clock <= 2 ? s->quickRestitution : s->restitution;
        clock = 0;
        s->velocity.x = (s->velocity.x - 2.0f * d * normal.x) * e;
        s->velocity.y = (s->velocity.y - 2.0f * d * normal.y) * e;
    }
    // The old position is read before the move because the roll comes from the distance really
    // covered; a ball pinned at a limit does not spin. Movement in y turns it about the x axis,
    // movement in x about the y axis.
    const CVector3 old = PBActor_Position(s->actor);
    const CVector3 now = {s->rest.x + s->offset.x, s->rest.y + s->offset.y, s->rest.z};
    PBActor_MoveTo(s->actor, now);
    const double a1 = double(s->degreesPerUnit) * (old.y - now.y) * kRadians;
    const double a2 = double(s->degreesPerUnit) * (now.x - old.x) * kRadians;
    const CQuaternion rx = {float(std::sin(a1 / 2)), 0, 0, float(std::cos(a1 / 2))};
    const CQuaternion ry = {0, float(std::sin(a2 / 2)), 0, float(std::cos(a2 / 2))};
    CQuaternion q = PBActor_Orientation(s->actor);
    QuatMultiply(&q, &rx, &q); // Rx q
    QuatMultiply(&q, &ry, &q); // Ry Rx q
    if (s->actor && s->actor->GetTransform()) s->actor->GetTransform()->SetOrientation(q);
    return 1;
}

// The ball's whole speed, whatever its direction, times strikeFactor is added to the captive
// ball's y velocity, and recoilFactor times that push is taken from the ball's own. With speed 20,
// strikeFactor 0.5 and recoilFactor 0.4 the captive ball gains 10 and the ball's y velocity drops
// by 4.
int Strike(CPBUnique* toy, ContactRecord* contact) {
    CaptiveBallState* s = PBUnique_State<CaptiveBallState>(toy);
    CPBBall* ball = CaptiveBall_ContactBall(contact);
    if (!s || !ball) return 1;
    CVector3 v = ball->GetVelocity();
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    s->velocity.y += speed * s->strikeFactor;
    v.y -= speed * s->strikeFactor * s->recoilFactor;
    PBBall_SetAllVelocities(ball, v);
    TableSound_PlayResource(kStrikeSound, uint32_t(TableSound_EffectsVolume()));
    // This comes after the velocity change above, since PushChain reads the struck ball's new
    // velocity.
    if (auto* table = dynamic_cast<CPBTableGlimmerholt*>(gCurrentTable))
        CaptiveBall_PushChain(table->mCaptiveBalls[0], table->mCaptiveBalls[1], table->mCaptiveBalls[2]);
    return 1;
}

bool Touching(const CaptiveBallState* a, const CaptiveBallState* b) {
    if (!a || !b) return false;
    const CVector3 d = PBActor_Position(a->actor) - PBActor_Position(b->actor);
    return d.x * d.x + d.y * d.y + d.z * d.z <= kTouchSq;
}

// Impulse along the line of centres, n pointing from b to a; both states must be non-null. The
// factor 1.5 turns half the closing speed into parting speed: with masses 1, n = (0, 1), a at -2
// and b at 0, j is 3, d is 2 and the new velocities are -0.5 and -1.5.
void CaptiveBall_Collide(CaptiveBallState* a, CaptiveBallState* b) {
    CVector3 n = PBActor_Position(a->actor) - PBActor_Position(b->actor);
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length != 0.0f) n = n * (1.0f / length);
    const float j = -1.5f * ((a->velocity.x - b->velocity.x) * n.x + (a->velocity.y - b->velocity.y) * n.y);
    const float d = (n.x * n.x + n.y * n.y + n.z * n.z) *
                    ((b->mass != 0.0f ? 1.0f / b->mass : 0.0f) + (a->mass != 0.0f ? 1.0f / a->mass : 0.0f));
    // j is positive while the balls approach, so a pair already parting is left alone. Coinciding
    // centres leave d at zero, and a pair with a massless ball gets no impulse.
    if (d != 0.0f && j > 0.0f && a->mass != 0.0f && b->mass != 0.0f) {
        a->velocity.x += j / d / a->mass * n.x;
        a->velocity.y += j / d / a->mass * n.y;
        b->velocity.x -= j / d / b->mass * n.x;
        b->velocity.y -= j / d / b->mass * n.y;
    }
    // Keeps b at least as far along y from its rest place as a is from its own. The actor follows
    // at b's next update.
    if (a->offset.y > b->offset.y) b->offset.y = a->offset.y;
}

void CaptiveBall_CollideChain(CPBTableObject* a, CPBTableObject* b, CPBTableObject* c) {
    CaptiveBallState *sa = Captive(a), *sb = Captive(b), *sc = Captive(c);
    if (Touching(sa, sb)) CaptiveBall_Collide(sa, sb);
    if (Touching(sb, sc)) CaptiveBall_Collide(sb, sc);
}

// Hands velocity down the lane in one call, and a keeps its own. The order matters: with a at 10,
// the others at rest and all three touching, b becomes 10 first and c then receives b's 10.
void CaptiveBall_PushChain(CPBTableObject* a, CPBTableObject* b, CPBTableObject* c) {
    CaptiveBallState *sa = Captive(a), *sb = Captive(b), *sc = Captive(c);
    if (Touching(sa, sb)) sb->velocity = sb->velocity + sa->velocity;
    if (Touching(sb, sc)) sc->velocity = sc->velocity + sb->velocity;
}

// A hit on the bumper counts as a hit on the captive ball linked to it; a target without
// captive-ball state is ignored.
int BumperContact(CPBUnique* toy, ContactRecord* contact) {
    CPBUnique* captive = LinkedToy_Target(toy);
    return PBUnique_State<CaptiveBallState>(captive) ? Strike(captive, contact) : 1;
}

// ---- The rotor ----

int RotorCreate(CPBUnique* toy) {
    RotorState* s = PBUnique_MakeState<RotorState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->restRotation = PBActor_Rotation(s->actor);
    s->speed = toy->params[0];
    return 1;
}

int RotorUpdate(CPBUnique* toy) {
    RotorState* s = PBUnique_State<RotorState>(toy);
    if (!s || !s->running) return 1;
    s->angle += s->speed;
    // One subtraction is enough while speed stays below 360. The angle survives a stop or reset,
    // so the rotor starts again from where it stood.
    if (s->angle >= 360.0f) s->angle -= 360.0f;
    PBActor_TurnTo(s->actor, {s->restRotation.x, s->restRotation.y, s->restRotation.z - s->angle});
    return 1;
}

int RotorSolenoid(CPBUnique* toy, int state, int) {
    if (RotorState* s = PBUnique_State<RotorState>(toy))
        s->running = state == 1 ? 1 : (state == 0 ? 0 : s->running);
    return 1;
}

int RotorReset(CPBUnique* toy, int kind) {
    RotorState* s = PBUnique_State<RotorState>(toy);
    if (s && ReelToys_ResetKind(kind)) s->running = 0;
    return 1;
}

// ---- The helicopter ----

int HelicopterCreate(CPBUnique* toy) {
    HelicopterState* s = PBUnique_MakeState<HelicopterState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->restRotation = PBActor_Rotation(s->actor);
    const CVector3 at = PBActor_Position(s->actor);
    s->linkObject = toy->LinkedObject(0);
    if (s->linkObject) s->linkOffset = PBActor_Position(s->linkObject->GetActor()) - at;
    if (CPBTableObject* seat = toy->LinkedObject(1)) {
        s->seat = PBActor_Position(seat->GetActor());
        s->seatOffset = s->seat - at;
    }
    return 1;
}

// The same -yaw turns the body and the offsets measured at creation, so the parts stay aligned.
// The seat has to be worked out before the carried ball is set on it.
void HelicopterPlace(HelicopterState* s, const CVector3& at, float yaw) {
    PBActor_MoveTo(s->actor, at);
    PBActor_TurnTo(s->actor, {s->restRotation.x, s->restRotation.y, s->restRotation.z - yaw});
    if (s->linkObject) PBActor_MoveTo(s->linkObject->GetActor(), at + ToyTurnZ(s->linkOffset, -yaw));
    s->seat = at + ToyTurnZ(s->seatOffset, -yaw);
    if (s->carriedBall) s->carriedBall->SetPosition(s->seat.x, s->seat.y, s->seat.z);
}

// The ball must be non-null and already given up by the post, or PostUpdate would go on placing it
// too.
void HelicopterTake(HelicopterState* s, CPBBall* ball) {
    s->carriedBall = ball;
    ball->SetHeld(1);
    ball->SetPosition(s->seat.x, s->seat.y, s->seat.z);
    PBBall_SetAllVelocities(ball, {0, 0, 0});
}

// The carried ball back in play (also when a reset takes the ball from the helicopter: a ball is
// never left held in the air).
void HelicopterRelease(HelicopterState* s) {
    // The state test leaves alone a ball that has already left the captive state; the pointer is
    // cleared in either case.
    if (s->carriedBall && s->carriedBall->mState == kPBBallCaptive) s->carriedBall->SetHeld(0);
    s->carriedBall = nullptr;
}

int HelicopterReset(CPBUnique* toy, int kind) {
    HelicopterState* s = PBUnique_State<HelicopterState>(toy);
    if (s && ReelToys_ResetKind(kind)) HelicopterRelease(s);
    return 1;
}

int ReturnOne(CPBUnique*) {
    return 1;
}
int ReturnOneContact(CPBUnique*, ContactRecord*) {
    return 1;
}
int ReturnOneSolenoid(CPBUnique*, int, int) {
    return 1;
}

// ---- The post ----

void PostAtBottom() {
    Emu_SetSwitch(kPostDownSwitch, 1);
}

// A ball the post holds goes back into play (a reset never leaves it stuck on the post).
void PostRelease(HeliPostState* s) {
    if (s->carriedBall && s->carriedBall->mState == kPBBallCaptive) s->carriedBall->SetHeld(0);
    s->carriedBall = nullptr;
}

// Phase and lift go to zero together because the lift is computed from the phase. The down switch
// is closed here without waiting for the next update.
void PostRest(HeliPostState* s) {
    PostRelease(s);
    s->running = 0;
    s->lift = 0.0f;
    PBActor_MoveTo(s->actor, s->rest);
    s->phase = 0.0f;
    s->soundOn = 0;
    if (CSoundManager* sounds = Sounds()) sounds->StopAmbient();
    PostAtBottom();
}

int PostCreate(CPBUnique* toy) {
    HeliPostState* s = PBUnique_MakeState<HeliPostState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->releaseVelocity = {toy->params[0], toy->params[1], toy->params[2]};
    s->rest = PBActor_Position(s->actor);
    s->phaseStep = toy->params[3];
    s->amplitude = toy->params[4];
    s->trap = toy->LinkedObject(0);
    PostRest(s);
    return 1;
}

int PostReset(CPBUnique* toy, int kind) {
    HeliPostState* s = PBUnique_State<HeliPostState>(toy);
    if (s && ReelToys_ResetKind(kind)) PostRest(s);
    return 1;
}

// Catches a ball slower than about 31.6 (squared speed below 1000) while the post holds none. The
// seat is the ball's own position at the catch, to which PostUpdate adds the lift.
int PostContact(CPBUnique* toy, ContactRecord* contact) {
    HeliPostState* s = PBUnique_State<HeliPostState>(toy);
    CPBBall* ball = CaptiveBall_ContactBall(contact);
    if (!s || !ball || s->carriedBall) return 1;
    const CVector3 v = ball->GetVelocity();
    if (v.x * v.x + v.y * v.y + v.z * v.z >= 1000.0f) return 1;
    s->carriedBall = ball;
    s->seat = ball->GetPosition();
    ball->SetStopped(1);
    return 1;
}

// Solenoid 8 lets the ball go; another solenoid starts or stops the lift. Clearing carriedBall
// frees the post for the next catch and makes PostUpdate report it empty.
int PostSolenoid(CPBUnique* toy, int state, int solenoid) {
    HeliPostState* s = PBUnique_State<HeliPostState>(toy);
    if (!s) return 1;
    if (solenoid == 8) {
        if (state == 1 && s->carriedBall) {
            if (s->carriedBall->mState != kPBBallInPlay) s->carriedBall->mState = kPBBallInPlay;
            PBBall_SetAllVelocities(s->carriedBall, s->releaseVelocity);
            s->carriedBall = nullptr;
        }
        return 1;
    }
    if (state == 1) s->running = 1;
    if (state == 0) s->running = 0;
    return 0;
}

int PostUpdate(CPBUnique* toy) {
    HeliPostState* s = PBUnique_State<HeliPostState>(toy);
    if (!s) return 1;
    if (!s->running) {
        if (s->soundOn) {
            s->soundOn = 0;
            if (CSoundManager* sounds = Sounds()) sounds->StopAmbient();
        }
    } else {
        s->phase += s->phaseStep;
        if (s->phase >= 360.0f) s->phase -= 360.0f;
        // Phase 0 gives no lift, 90 half the amplitude, 180 all of it, and 360 is the bottom
        // again, so one turn of the phase is one ride up and down with no jump at the wrap.
        s->lift = float(0.5 - 0.5 * std::cos(double(s->phase) * kRadians)) * s->amplitude;
        PBActor_MoveTo(s->actor, {s->rest.x, s->rest.y, s->rest.z + s->lift});
        if (s->carriedBall) s->carriedBall->SetPosition(s->seat.x, s->seat.y, s->seat.z + s->lift);
        if (!s->soundOn) {
            s->soundOn = 1;
            if (CSoundManager* sounds = Sounds()) sounds->PlayAmbient(kPostSound, 0, nullptr);
        }
    }
    int busy = 0;
    // The down switch closes within 2 degrees of phase 0, on both sides of the wrap, and the top
    // switch within 4 degrees of 180. A phaseStep wider than such a window could step over it.
    // Both are refreshed while the post stands still as well.
    if (s->phase > 358.0f || s->phase < 2.0f) {
        PostAtBottom();
    } else {
        Emu_SetSwitch(kPostDownSwitch, 0);
        busy = 1;
    }
    Emu_SetSwitch(kPostTopSwitch, s->phase > 176.0f && s->phase < 184.0f ? 1 : 0);
    Emu_SetSwitch(kPostEmptySwitch, s->carriedBall ? 0 : 1);
    if (s->carriedBall) busy = 1;
    // The trap gets 1 while the post is off the bottom or holds a ball, otherwise 0.
    if (s->trap) s->trap->SetEnabled(busy);
    return 1;
}

// ---- The arm ----

void ArmMoveHelicopter(ArmState* s) {
    HelicopterState* h = PBUnique_State<HelicopterState>(s->helicopter);
    if (!h) return;
    // The helicopter's position swings with the arm's angle, while its heading is the separate
    // yaw.
    HelicopterPlace(h, PBActor_Position(s->actor) + ToyTurnZ(s->helicopterOffset, -s->angle), s->yaw);
}

void ArmSwitches(const ArmState* s) {
    Emu_SetSwitch(s->lowSwitch, s->angle <= s->lowSwitchAngle ? 1 : 0);
    Emu_SetSwitch(s->highSwitch, s->angle >= s->highSwitchAngle ? 1 : 0);
}

void ArmRest(ArmState* s) {
    s->yaw = 0.0f;
    // The +6 below matches this angle, as the actor is turned by minus the angle. Angle and yaw
    // are set before ArmMoveHelicopter and ArmSwitches, which read them.
    s->angle = -6.0f;
    PBActor_TurnTo(s->actor, {s->restRotation.x, s->restRotation.y, s->restRotation.z + 6.0f});
    ArmMoveHelicopter(s);
    ArmSwitches(s);
    s->running = 0;
    s->lowering = 0;
    // A pending ball has left the post but not reached the helicopter, so neither of their resets
    // would free it.
    if (s->pendingBall && s->pendingBall->mState == kPBBallCaptive) s->pendingBall->SetHeld(0);
    s->pendingBall = nullptr;
    s->soundOn = 0;
    if (CSoundManager* sounds = Sounds()) sounds->StopEffectVoice();
    s->stopCountdown = 0;
}

int ArmCreate(CPBUnique* toy) {
    ArmState* s = PBUnique_MakeState<ArmState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->restRotation = PBActor_Rotation(s->actor);
    s->helicopter = dynamic_cast<CPBUnique*>(toy->LinkedObject(0));
    s->post = dynamic_cast<CPBUnique*>(toy->LinkedObject(1));
    s->speed = toy->params[0];
    s->lowSwitchAngle = toy->params[1];
    s->highSwitchAngle = toy->params[2];
    s->lowSwitch = int32_t(toy->params[3]);
    s->highSwitch = int32_t(toy->params[4]);
    s->yawStep = toy->params[5];
    // The offset has to be read before ArmRest, which can move the helicopter.
    if (s->helicopter)
        s->helicopterOffset = PBActor_Position(s->helicopter->GetActor()) - PBActor_Position(s->actor);
    ArmRest(s);
    return 1;
}

int ArmReset(CPBUnique* toy, int kind) {
    ArmState* s = PBUnique_State<ArmState>(toy);
    if (s && ReelToys_ResetKind(kind)) ArmRest(s);
    return 1;
}

// Solenoid 24 sets the direction, 23 runs the arm, and another one takes the ball from the post or
// drops it from the helicopter.
int ArmSolenoid(CPBUnique* toy, int state, int solenoid) {
    ArmState* s = PBUnique_State<ArmState>(toy);
    if (!s || (state != 0 && state != 1)) return 1;
    if (solenoid == 24) {
        s->lowering = state;
    } else if (solenoid == 23) {
        if (state == 1) {
            s->running = 1;
            s->stopCountdown = 0;
        } else {
            // The arm runs on for five updates: the one that counts down to 0 still moves it.
            // Switching on again cancels the count.
            s->stopCountdown = 5;
        }
    } else if (state == 1) {
        if (s->angle > 175.0f) {
            HeliPostState* post = PBUnique_State<HeliPostState>(s->post);
            s->pendingBall = nullptr;
            // The post must be near its top: a lift above 0.9 of the amplitude means a phase
            // between about 143 and 217 degrees. Its pointer is then cleared so that two toys
            // never place the same ball, and ArmUpdate passes the ball on.
            if (post && post->carriedBall && post->lift > 0.9f * post->amplitude) {
                s->pendingBall = post->carriedBall;
                post->carriedBall = nullptr;
            }
        }
    } else if (HelicopterState* h = PBUnique_State<HelicopterState>(s->helicopter)) {
        HelicopterRelease(h);
    }
    return 1;
}

int ArmUpdate(CPBUnique* toy) {
    ArmState* s = PBUnique_State<ArmState>(toy);
    if (!s) return 1;
    // Done before the running test, so the helicopter gets its ball even when the arm stands
    // still.
    if (s->pendingBall) {
        if (HelicopterState* h = PBUnique_State<HelicopterState>(s->helicopter))
            HelicopterTake(h, s->pendingBall);
        s->pendingBall = nullptr;
    }
    if (!s->running) {
        if (s->soundOn) {
            s->soundOn = 0;
            if (CSoundManager* sounds = Sounds()) sounds->StopEffectVoice();
        }
        return 1;
    }
    if (s->stopCountdown > 0 && --s->stopCountdown <= 0) {
        s->running = 0;
        s->stopCountdown = 0;
    }
    if (!s->lowering && s->angle < 180.0f) {
        s->angle += s->speed;
        // Yaw has its own step but may not pass angle + 180 going up, nor fall below the angle
        // coming down. With speed 1 and yawStep 3, both starting at 0, the limit is met after 90
        // updates at angle 90 and yaw 270; from there yaw follows the arm.
        s->yaw = std::fmin(s->yaw + s->yawStep, s->angle + 180.0f);
    } else if (s->lowering && s->angle > -10.0f) {
        s->angle -= s->speed;
        s->yaw = std::fmax(s->yaw - s->yawStep, s->angle);
    }
    // The last step may overshoot, hence the clamp. The lower end of -10 lies below the rest angle
    // of -6, so the arm can be driven under its rest position.
    s->angle = s->angle < -10.0f ? -10.0f : (s->angle > 180.0f ? 180.0f : s->angle);
    PBActor_TurnTo(s->actor, {s->restRotation.x, s->restRotation.y, s->restRotation.z - s->angle});
    ArmMoveHelicopter(s);
    ArmSwitches(s);
    if (!s->soundOn) {
        s->soundOn = 1;
        if (CSoundManager* sounds = Sounds()) sounds->PlayEffectVoice(kArmSound, -1, nullptr);
    }
    return 1;
}

// ---- The sound trigger's set-up: a state that no code of the table reads ----

struct SoundTriggerInitState {
    int32_t unused;
    int32_t value;
};

int SoundTriggerInitSet(CPBUnique* toy) {
    SoundTriggerInitState* s = PBUnique_MakeState<SoundTriggerInitState>(toy);
    if (s) s->value = int32_t(toy->params[0]);
    return 1;
}

int CaptiveBallSet(CPBUnique* toy) {
    return ReelToys_Install(
        toy,
        {.create = CaptiveCreate, .update = CaptiveUpdate, .contact = Strike, .solenoid = ReturnOneSolenoid});
}
int CaptiveBumperSet(CPBUnique* toy) {
    return ReelToys_Install(toy,
                            {.create = LinkedToy_OnCreate, .update = ReturnOne, .contact = BumperContact});
}
int RotorSet(CPBUnique* toy) {
    return ReelToys_Install(
        toy, {.create = RotorCreate, .update = RotorUpdate, .solenoid = RotorSolenoid, .reset = RotorReset});
}
int HelicopterSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.create = HelicopterCreate,
                                  .update = ReturnOne,
                                  .contact = ReturnOneContact,
                                  .solenoid = ReturnOneSolenoid,
                                  .reset = HelicopterReset});
}
int ArmSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.create = ArmCreate,
                                  .update = ArmUpdate,
                                  .contact = ReturnOneContact,
                                  .solenoid = ArmSolenoid,
                                  .reset = ArmReset});
}
int HeliPostSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.create = PostCreate,
                                  .update = PostUpdate,
                                  .contact = PostContact,
                                  .solenoid = PostSolenoid,
                                  .reset = PostReset});
}

} // namespace glimmerholt

// Kelvarn's toys: the carrier that its motor (solenoid 15) runs up and down, lifting the ball that
// solenoid 13 takes from its trap at the foot and tilting to hand it over at the top; the captive
// ball and the bumper that kicks it (by the striking ball's y or z speed); and the lower drain
// that holds the table's sixth ball and shoots it at a random speed when its solenoid fires.

#include "tables/other/Kelvarn.h"

#include "emu/core/EmuSwitches.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "objects/BallActors.h"
#include "objects/CPBBall.h"
#include "objects/CPBTrap.h"
#include "objects/CPBUnique.h"
#include "objects/PBObjectKit.h"
#include "platform/AudioVoices.h"
#include "platform/CSoundManager.h"
#include "platform/FrameTiming.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/CaptiveBallToys.h"
#include "tables/common/ReelToys.h"
#include "tables/common/ToyMotion.h"

#include <cmath>

namespace kelvarn {

constexpr RSID kMotorSound = 0x161D0006;
constexpr RSID kShotSound = 0x161D000A;
constexpr float kTopTravel = 2045.0f;
constexpr float kRise = 700.0f;
constexpr float kTakeTravel = 50.0f;
constexpr float kLift = 150.0f;
constexpr float kHandOverPush = 15.0f;
// The minus sign reverses the tilt about z, and the half is there because a quaternion is built
// from the sine and cosine of half the angle. A tilt of 30 degrees gives h = -0.262 and the turn
// {0, 0, -0.259, 0.966}.
constexpr float kDegreesToHalfRadians = -0.017453292f * 0.5f;
constexpr int kTopSwitch = 34, kFootSwitch = 51, kHeadSwitch = 63;
constexpr int kMotorSolenoid = 15, kTakeSolenoid = 13, kDefaultSolenoid = 8;
constexpr int kStopUpdates = 5;
constexpr int kDrainSlot = 5;
constexpr int kShotCooldown = 10;

// ---- The carrier ----

// How far along a range the travel lies (0 for a range without length).
float Fraction(float travel, const float range[2]) {
    return range[1] > range[0] ? (travel - range[0]) / (range[1] - range[0]) : 0.0f;
}

// The rise is in proportion to the travel: with a length of 2000, a travel of 500 lifts the
// carrier by 175 of the 700. A length of 0 or less gives no rise and avoids the division.
float RiseAt(const KelvarnCarrierState* s, float travel) {
    return s->length > 0.0f ? travel / s->length * kRise : 0.0f;
}

void StopSound(KelvarnCarrierState* s) {
    s->sound = 0;
    if (CSoundManager* sounds = TableSound_GetManager()) sounds->StopAmbient();
}

// At the top: no ball, not running, the top switch closed.
void PlaceAtTop(KelvarnCarrierState* s) {
    // The start is the fixed kTopTravel and not the length parameter. With direction at -1 the
    // first run of the motor goes down towards the ball.
    s->travel = kTopTravel;
    s->direction = -1.0f;
    s->ball = nullptr;
    s->running = 0;
    PBActor_MoveTo(s->actor, {s->start.x, s->start.y + RiseAt(s, kTopTravel), s->start.z + kTopTravel});
    StopSound(s);
    Emu_SetSwitch(kTopSwitch, 1);
    s->stopCountdown = 0;
    s->inRange = 0;
}

int CarrierCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<KelvarnCarrierState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->start = PBActor_Position(s->actor);
    s->facing = PBActor_Orientation(s->actor);
    s->speed = toy->params[0];
    s->length = toy->params[1];
    s->range1[0] = toy->params[2];
    s->range1[1] = toy->params[3];
    s->range2[0] = toy->params[4];
    s->range2[1] = toy->params[5];
    s->tiltAngle = toy->params[6];
    s->trap = dynamic_cast<CPBTrap*>(toy->LinkedObject(0));
    if (s->length <= 0.0f) DebugLog("Kelvarn: the carrier's travel length %f is not above 0; it stays at its start", double(s->length));
    // Must come last: it places the actor from the start position and the length read above.
    PlaceAtTop(s);
    return 1;
}

// The switch of a range: closed on the update the carrier enters it, open on the later ones.
void RangeSwitch(KelvarnCarrierState* s, int number) {
    // inRange is shared by both ranges and is cleared only outside them or by PlaceAtTop. The two
    // ranges therefore need a gap in which at least one update falls, or the second switch gets no
    // closing pulse.
    Emu_SetSwitch(number, s->inRange ? 0 : 1);
    s->inRange = 1;
}

int CarrierUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<KelvarnCarrierState>(toy);
    if (!s) return 1;
    if (!s->running) {
        // Every running update sets the sound flag again, so the first update after the stop
        // silences the motor and the later ones do nothing.
        if (s->sound) StopSound(s);
        return 1;
    }
    // After the motor goes off the carrier coasts: the countdown of 5 takes five updates to reach
    // 0, and the sixth clears running but still moves. A value of -1, set while the motor is on,
    // matches neither branch and keeps it running.
    if (s->stopCountdown > 0)
        --s->stopCountdown;
    else if (s->stopCountdown == 0)
        s->running = 0;
    s->travel += s->speed * s->direction;
    // The carrier turns round by itself at both ends, so a motor that stays on drives it up and
    // down without a break.
    if (s->travel >= s->length) {
        s->travel = s->length;
        s->direction = -1.0f;
    } else if (s->travel <= 0.0f) {
        s->travel = 0.0f;
        s->direction = 1.0f;
    }
    float angle = 0.0f;
    // Tilt and ballLift depend on the travel alone, so the way down mirrors the way up. With a
    // range of 100 to 300, a travel of 200 gives f = 0.5: half the tilt angle and a ballLift of
    // 75.
    if (s->travel >= s->range1[0] && s->travel <= s->range1[1]) {
        RangeSwitch(s, kFootSwitch);
        const float f = Fraction(s->travel, s->range1);
        angle = s->tiltAngle * f;
        s->ballLift = kLift * f;
    } else if (s->travel >= s->range2[0] && s->travel <= s->range2[1]) {
        // Here the fraction is reversed, so the tilt falls from full at the start of the range to
        // none at its end.
        RangeSwitch(s, kHeadSwitch);
        const float f = Fraction(s->travel, s->range2);
        angle = s->tiltAngle * (1.0f - f);
        s->ballLift = kLift * (1.0f - f);
    } else {
        s->inRange = 0;
        // Between the ranges the tilt stays full, and ballLift keeps the value that the last
        // update inside a range gave it.
        if (s->travel > s->range1[1] && s->travel < s->range2[0]) {
            angle = s->tiltAngle;
        } else if (s->travel >= s->range2[1] && s->ball) {
            // Handed over at the top: the ball rolls off into play.
            s->ball->SetHeld(0);
            // A travel equal to range2[1] still belongs to the range above, so the hand-over needs
            // a travel beyond it. As travel is cut to length, range2 must end below length.
            const CVector3 v = s->ball->GetVelocity();
            s->ball->SetVelocity(v.x + kHandOverPush, v.y, v.z);
            // Letting go of the pointer keeps the SetPosition below from pulling the freed ball
            // back to the carrier.
            s->ball = nullptr;
        }
        Emu_SetSwitch(kHeadSwitch, 0);
        Emu_SetSwitch(kFootSwitch, 0);
    }
    const float h = angle * kDegreesToHalfRadians;
    PBActor_SetOrientation(s->actor, ToyQuat_Product(s->facing, {0.0f, 0.0f, std::sin(h), std::cos(h)}));
    const CVector3 at = {s->start.x, s->start.y + RiseAt(s, s->travel), s->start.z + s->travel};
    PBActor_MoveTo(s->actor, at);
    // The carried ball is placed anew on each running update from the carrier's position and the
    // offset stored when it was taken. ballLift shifts it towards lower x.
    if (s->ball)
        s->ball->SetPosition(s->start.x + s->ballOffset.x - s->ballLift, at.y + s->ballOffset.y, at.z + s->ballOffset.z);
    s->sound = 1;
    return 1;
}

int CarrierContact(CPBUnique*, ContactRecord*) {
    return 1;
}

// Solenoids 13 and 15 return 0 as dealt with here; of all the others only kDefaultSolenoid returns
// 1, also when the toy has no state.
int CarrierSolenoid(CPBUnique* toy, int state, int solenoid) {
    auto* s = PBUnique_State<KelvarnCarrierState>(toy);
    if (!s) return solenoid == kDefaultSolenoid ? 1 : 0;
    if (solenoid == kMotorSolenoid && state == 0) {
        s->stopCountdown = kStopUpdates;
        return 0;
    }
    if (solenoid == kTakeSolenoid && state != 0) {
        // A ball is taken only while the carrier is within 50 of the foot and empty. A pulse that
        // comes at any other time is dropped, not remembered.
        if (s->travel <= kTakeTravel && !s->ball && s->trap) {
            if (CPBBall* ball = s->trap->GetTrappedBall()) {
                const CVector3 at = PBActor_Position(s->actor);
                const CVector3 b = ball->GetPosition();
                // Measured before the trap lets go, so that the ball keeps its place relative to
                // the carrier, moved on by 100 in z.
                s->ballOffset = {b.x - at.x, b.y - at.y, b.z - at.z + 100.0f};
                s->trap->ReleaseBall();
                s->ball = ball;
            }
        }
        return 0;
    }
    if (solenoid == kMotorSolenoid && state != 0) {
        // If the motor comes back on while the carrier is still coasting, running is still 1 and
        // the sound is not started a second time.
        if (!s->running) PlaySoundResource(kMotorSound, uint32_t(TableSound_EffectsVolume()));
        s->running = 1;
        s->stopCountdown = -1;
        return 0;
    }
    return solenoid == kDefaultSolenoid ? 1 : 0;
}

int CarrierReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<KelvarnCarrierState>(toy);
    if (s && ReelToys_ResetKind(kind)) PlaceAtTop(s);
    return 1;
}

// ---- The captive ball and its bumper ----

int CaptiveCreate(CPBUnique* toy) {
    // The shared create goes first, because the state it leaves behind is what zSpeed is written
    // to. Any params[5] other than 0 selects the z speed.
    if (!CaptiveBall_OnCreate(toy)) return 0;
    if (CaptiveBallState* s = PBUnique_State<CaptiveBallState>(toy)) s->zSpeed = toy->params[5] != 0.0f;
    return 1;
}

// ---- The lower drain ----

void DrainHome(KelvarnDrainState* s) {
    if (s->ball) s->ball->SetPosition(s->home.x, s->home.y, s->home.z);
}

int DrainCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<KelvarnDrainState>(toy);
    if (!s) return 0;
    // The nine parameters are three vectors in a row: the lowest shot speed, the home position and
    // the highest shot speed.
    s->minimum = {toy->params[0], toy->params[1], toy->params[2]};
    s->home = {toy->params[3], toy->params[4], toy->params[5]};
    s->maximum = {toy->params[6], toy->params[7], toy->params[8]};
    s->takeDelayMs = kCaptiveBallTakeMs;
    return 1;
}

int DrainUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<KelvarnDrainState>(toy);
    if (!s) return 1;
    if (s->ball) {
        // The cooldown counts updates, not milliseconds, and runs only once the drain has its
        // ball.
        if (s->kickCooldown > 0) --s->kickCooldown;
        if (s->ball->GetPosition().z < kCaptiveBallLostZ) DrainHome(s);
    }
    // Looking after the ball has to come before this return, since the delay stays at 0 once the
    // ball has been taken.
    if (s->takeDelayMs <= 0) return 1;
    s->takeDelayMs -= gFrameTimeMs;
    if (s->takeDelayMs > 0) return 1;
    // Zeroing the delay makes this a single attempt: if no sixth ball is found, nothing more is
    // tried until a reset of kind 2 starts the delay again.
    s->takeDelayMs = 0;
    // Only a table of six balls or more has the drain's ball.
    CPBTable* table = gCurrentTable;
    CPBBall* ball = table && table->mBallCount > kDrainSlot ? dynamic_cast<CPBBall*>(table->mBalls[kDrainSlot]) : nullptr;
    if (!ball) return 1;
    CaptiveBall_Take(ball, s->home, 1);
    ball->SetHeld(1);
    s->ball = ball;
    return 1;
}

int DrainContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<KelvarnDrainState>(toy);
    // During the cooldown a contact is ignored; otherwise the ball would be caught and stopped
    // again as it leaves. Contacts of other balls are ignored as well.
    if (!s || s->kickCooldown >= 1 || !s->ball || CaptiveBall_ContactBall(contact) != s->ball) return 1;
    s->ball->SetHeld(1);
    s->ball->SetVelocity(0.0f, 0.0f, 0.0f);
    return 1;
}

// A speed between the axis's minimum and maximum; 0 when the minimum lies above the maximum.
float ShotSpeed(float minimum, float maximum) {
    if (minimum > maximum) return 0.0f;
    // With a minimum of 100 and a maximum of 300, a random value of half RANDOM_MAX gives 200. For
    // a shot towards negative values the minimum must hold the more negative number.
    return minimum + float(RandomNext()) * (maximum - minimum) / float(RANDOM_MAX);
}

int DrainSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<KelvarnDrainState>(toy);
    if (!s || state == 0 || !s->ball) return 1;
    s->kickCooldown = kShotCooldown;
    // Below a frame scale of 0.4 the shot is 10 percent faster, so a drawn speed of 200 becomes
    // 220.
    const float scale = gFrameScale < 0.4f ? 1.1f : 1.0f;
    s->ball->SetHeld(0);
    // Each shot starts from the home position, wherever the ball was resting, so that only the
    // speed varies.
    DrainHome(s);
    const CVector3 v = {ShotSpeed(s->minimum.x, s->maximum.x) * scale, ShotSpeed(s->minimum.y, s->maximum.y) * scale,
                        ShotSpeed(s->minimum.z, s->maximum.z) * scale};
    s->ball->SetVelocity(v);
    // The previous frame's velocity is overwritten too, so no value from before the shot is left
    // in it.
    s->ball->mPrevFrameVelocity = v;
    PlaySoundResource(kShotSound, uint32_t(TableSound_EffectsVolume()));
    return 1;
}

int DrainReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<KelvarnDrainState>(toy);
    const int reset = ReelToys_ResetKind(kind);
    if (!s || !reset) return 1;
    DrainHome(s);
    // Other resets move the ball home but leave a delay that is already running as it is.
    if (reset == 2) s->takeDelayMs = kCaptiveBallTakeMs;
    return 1;
}

} // namespace kelvarn

int KelvarnMagnetSet(CPBUnique* toy) {
    using namespace kelvarn;
    return ReelToys_Install(toy, {.create = CarrierCreate,
                                  .update = CarrierUpdate,
                                  .contact = CarrierContact,
                                  .solenoid = CarrierSolenoid,
                                  .reset = CarrierReset});
}

// Only the create hook is the table's own, for the choice of speed axis; the rest is the shared
// captive ball.
int KelvarnCaptiveBallSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.create = kelvarn::CaptiveCreate,
                                  .update = CaptiveBall_OnUpdate,
                                  .contact = CaptiveBall_OnActorEvent,
                                  .reset = CaptiveBall_OnReset});
}

int KelvarnCaptiveBumperSet(CPBUnique* toy) {
    return CaptiveBumper_Set(toy);
}

int KelvarnLowerDrainSet(CPBUnique* toy) {
    using namespace kelvarn;
    return ReelToys_Install(toy, {.create = DrainCreate,
                                  .update = DrainUpdate,
                                  .contact = DrainContact,
                                  .solenoid = DrainSolenoid,
                                  .reset = DrainReset});
}

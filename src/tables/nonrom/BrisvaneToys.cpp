/*
 * Implements eight table toys as sets of plain callbacks around a per-toy state block. A create
 * callback reads the toy's params and its pose at load into that block. Solenoid and touch
 * callbacks mostly change phases, velocities or countdowns there, and update turns these into
 * motion, switch reports and sounds frame by frame. Angles are kept relative to the pose at load,
 * so a return home is a matter of setting the angle to zero. The BrisvaneToys_ functions at the
 * end hand the callbacks to ReelToys_Install, and kBrisvaneToys pairs them with their registered
 * names.
 */
#include "tables/nonrom/BrisvaneToys.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "engine/Random.h"
#include "objects/CPBBall.h"
#include "objects/CPBLamp.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "objects/PBObjectKit.h"
#include "platform/CSoundManager.h"
#include "platform/FrameTiming.h"
#include "scene/CActor.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/CaptiveBallToys.h"
#include "tables/common/ExtDll.h"
#include "tables/common/LampPictureToy.h"
#include "tables/common/ReelToys.h"

#include <cmath>

namespace brisvane_toys {

constexpr float kDegToRad = 0.017453292f;

// One buffer for the whole module, refilled by BellUpdate: 0 where the bell's angle closes the
// switch, 1 where it does not.
uint8_t gBellSamples[kBrisvaneBellSamples] = {};

// With no current table the id falls back to 79, for which BrisvaneToys_Package gives its default
// pair of packages.
int CreatedFor() {
    return gCurrentTable ? gCurrentTable->mTableId : 79;
}

// The package goes in the high 16 bits and the entry in the low 16: sound entry 0x05 on table 92
// is 0x145C0005.
RSID Resource(int sounds, int entry) {
    return (RSID(BrisvaneToys_Package(CreatedFor(), sounds)) << 16) | RSID(entry);
}

void PlayOnce(RSID rsid) {
    TableSound_PlayResource(rsid, uint32_t(TableSound_EffectsVolume()));
}

void LoopEffect(RSID rsid) {
    if (CSoundManager* sounds = TableSound_GetManager()) sounds->PlayEffectVoice(rsid, -1, nullptr);
}

// The stop names no sound, so it ends whatever the effect voice is playing.
void StopEffect() {
    if (CSoundManager* sounds = TableSound_GetManager()) sounds->StopEffectVoice();
}

// A null object gives the origin rather than an error.
CVector3 ObjectPosition(const CPBTableObject* object) {
    CVector3 at = {};
    if (object) object->GetPosition(&at);
    return at;
}

void ReportSwitch(int number, int state) {
    if (gCurrentTable) gCurrentTable->SetAnySwitch(number, state);
}

// Lamps are packed eight to a byte, lowest bit first: lamp 58 is bit 2 of byte 7.
int LampBit(int lamp) {
    return (EMUIO.Lamps[lamp / 8] >> (lamp % 8)) & 1;
}

// ---- Dancer and DancerLeg ----

enum Phase : int32_t { kDown = 0, kFalling = 1, kUp = 2, kRising = 3 };

// Shared by Dancer and DancerLeg, which use the same update and reset. The angle runs from 0 to
// maximum in degrees, and speed is degrees per update, not per second. linked, offset and own
// matter to the Dancer alone; the leg leaves linked unset and so counts on a zeroed block.
struct DancerState {
    CActor* actor;
    CVector3 rest;
    float angle;
    float speed;
    int32_t phase;
    float maximum;
    int32_t direction;
    CPBTableObject* linked;
    CVector3 offset;
    CVector3 own;
};

// Poses from the stored rest values instead of adding to the current pose, so rounding does not
// build up over many swings.
void DancerPose(CPBUnique* toy, DancerState* s) {
    const float y = s->direction ? s->rest.y + s->angle : s->rest.y - s->angle;
    PBActor_TurnTo(s->actor, {s->rest.x, y, s->rest.z});
    if (!s->linked) return;
    // The linked part circles the toy's own position in the y-z plane, by +angle whatever the
    // direction flag says. An offset of (0, 10, 0) at 90 degrees becomes (0, 0, 10). Its position
    // changes but not its rotation.
    const float a = s->angle * kDegToRad, c = std::cos(a), n = std::sin(a);
    const CVector3& o = s->offset;
    PBActor_MoveTo(s->linked->GetActor(), {s->own.x + o.x, s->own.y + o.y * c - o.z * n, s->own.z + o.y * n + o.z * c});
    (void)toy;
}

void DancerHome(CPBUnique* toy, DancerState* s) {
    s->phase = kDown;
    s->angle = 0.0f;
    DancerPose(toy, s);
}

// The state block of a dancer or its leg, turning at Vars[0] up to Vars[1] degrees.
DancerState* DancerMake(CPBUnique* toy, int direction) {
    DancerState* s = PBUnique_MakeState<DancerState>(toy);
    if (!s) return nullptr;
    s->actor = toy->GetActor();
    s->rest = PBActor_Rotation(s->actor);
    s->speed = toy->params[0];
    s->maximum = toy->params[1];
    s->direction = direction;
    return s;
}

int DancerCreate(CPBUnique* toy) {
    DancerState* s = DancerMake(toy, int32_t(toy->params[2]));
    if (!s) return 0;
    s->own = ObjectPosition(toy);
    if (toy->LinkName(0)[0] && gCurrentTable) {
        s->linked = gCurrentTable->FindObject(toy->LinkName(0));
        // The offset has to be measured while both objects stand where they loaded, before
        // DancerHome first moves the linked part.
        if (s->linked) s->offset = ObjectPosition(s->linked) - s->own;
    }
    DancerHome(toy, s);
    return 1;
}

int DancerLegCreate(CPBUnique* toy) {
    DancerState* s = DancerMake(toy, 1); // the leg always turns by +angle about y
    if (!s) return 0;
    DancerHome(toy, s);
    return 1;
}

// Turning the coil on at the top or off at the bottom changes nothing. A change in mid-swing keeps
// the angle, so the part reverses from where it is.
void DancerSwitchPhase(DancerState* s, int on) {
    if (on) {
        if (s->phase != kUp) s->phase = kRising;
    } else if (s->phase != kDown) {
        s->phase = kFalling;
    }
}

int DancerSolenoid(CPBUnique* toy, int on, int) {
    if (DancerState* s = PBUnique_State<DancerState>(toy)) DancerSwitchPhase(s, on);
    return 1;
}

int DancerLegSolenoid(CPBUnique* toy, int on, int) {
    DancerState* s = PBUnique_State<DancerState>(toy);
    if (!s) return 1;
    // Plays on every solenoid call, even when the phase stays as it was.
    PlayOnce(Resource(1, on ? 0x14 : 0x15));
    DancerSwitchPhase(s, on);
    return 1;
}

int DancerUpdate(CPBUnique* toy) {
    DancerState* s = PBUnique_State<DancerState>(toy);
    if (!s) return 1;
    if (s->phase == kFalling) {
        s->angle -= s->speed;
        if (s->angle <= 0.0f) s->angle = 0.0f, s->phase = kDown;
    } else if (s->phase == kRising) {
        s->angle += s->speed;
        // The test is strict, so landing exactly on the maximum takes one more update to finish.
        // With speed 2 and maximum 10, the fifth update reaches 10 and the sixth gets 12, is cut
        // back to 10 and sets kUp.
        if (s->angle > s->maximum) s->angle = s->maximum, s->phase = kUp;
    } else {
        return 1;
    }
    DancerPose(toy, s);
    return 1;
}

int DancerReset(CPBUnique* toy, int kind) {
    DancerState* s = PBUnique_State<DancerState>(toy);
    // Of the reset kinds, 2 alone sends the figure home; otherwise it keeps its angle and phase.
    if (s && ReelToys_ResetKind(kind) == 2) DancerHome(toy, s);
    return 1;
}

// ---- Bell ----

struct BellState {
    CVector3 rest;
    CActor* actor;
    float angle;
    float velocity;
    float damping;
    float spring;
    float speedScale;
    float gain;
    float kickLow;
    float kickHigh;
    float kickHoldOff; // ms
    float kickStrength;
    float minimumFactor;
};

// Three separate windows in degrees, with the ends included. An angle of 24 or 28 closes the
// switch, but 26 falls in the gap between the upper two and leaves it open.
bool BellSwitchClosed(float a) {
    return (a >= -22.0f && a <= -18.0f) || (a >= 23.0f && a <= 25.5f) || (a >= 27.5f && a <= 30.0f);
}

int BellCreate(CPBUnique* toy) {
    BellState* s = PBUnique_MakeState<BellState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->rest = PBActor_Rotation(s->actor);
    s->damping = toy->params[0];
    s->spring = toy->params[1];
    s->gain = toy->params[2];
    s->speedScale = toy->params[3];
    s->kickLow = toy->params[4];
    s->kickHigh = toy->params[5];
    s->kickStrength = toy->params[6];
    // A missing or negative factor becomes 1, which makes the limit in BellTouch equal to the
    // impulse itself.
    s->minimumFactor = toy->params[7] > 0.0f ? toy->params[7] : 1.0f;
    return 1;
}

int BellUpdate(CPBUnique* toy) {
    BellState* s = PBUnique_State<BellState>(toy);
    if (!s) return 1;
    if (s->kickHoldOff > 0.0f) {
        s->kickHoldOff -= float(gFrameTimeMs);
        if (s->kickHoldOff < 0.0f) s->kickHoldOff = 0.0f;
    }
    const float a0 = s->angle;
    // The velocity is updated before the angle uses it. From angle 10 at rest, with spring 0.1 and
    // damping 0.9, the velocity becomes -0.9 and the angle 9.1. Both steps are per update and do
    // not scale with frame time.
    s->velocity = (s->velocity - s->angle * s->spring) * s->damping;
    s->angle += s->velocity;
    PBActor_TurnTo(s->actor, {s->rest.x + s->angle, s->rest.y, s->rest.z});
    for (int i = 0; i < kBrisvaneBellSamples; ++i) {
        // The samples run evenly from the old angle up to, but not including, the new one, which
        // becomes sample 0 of the next frame. A swing from 17 to 30.2 moves 0.2 per sample: sample
        // 33 is 23.6 (closed) and sample 45 is 26 (open), so a fast swing still shows windows that
        // one reading per frame could skip.
        const float a = a0 + float(i) * (s->angle - a0) / float(kBrisvaneBellSamples);
        gBellSamples[i] = BellSwitchClosed(a) ? 0 : 1;
    }
    // The entry point is optional, so it is tested before the call.
    if (gExtDll.halvard_set_hp_switch_entry) gExtDll.halvard_set_hp_switch_entry(0, 1, 14, 2, gBellSamples);
    return 1;
}

int BellTouch(CPBUnique* toy, ContactRecord* contact) {
    BellState* s = PBUnique_State<BellState>(toy);
    const CPBBall* ball = CaptiveBall_ContactBall(contact);
    // A speedScale of 0 would divide by zero below, so such a bell ignores balls.
    if (!s || !ball || s->speedScale == 0.0f) return 1;
    const float vy = ball->mVelocity.y;
    // The ball's y speed is taken as a share of speedScale and held to -1..1, so a hit adds at
    // most gain. With speedScale 20 and gain 3, a y speed of -10 gives -0.5 and an impulse of
    // -1.5.
    float r = vy / s->speedScale;
    if (r < -1.0f) r = -1.0f;
    if (r >= 1.0f) r = 1.0f;
    const float impulse = s->gain * r;
    s->velocity += impulse;
    // Limits how fast a hit toward -y can leave the bell swinging that way. With factor 1, a
    // velocity of -5 and an impulse of -1.5 give -6.5, which is raised to -1.5.
    if (vy < 0.0f && s->velocity < s->minimumFactor * impulse) s->velocity = s->minimumFactor * impulse;
    return 1;
}

int BellSolenoid(CPBUnique* toy, int on, int) {
    BellState* s = PBUnique_State<BellState>(toy);
    if (!s || !on || s->kickHoldOff > 0.0f) return 1;
    // A bell whose two kick angles are equal has no kick range: the coil adds nothing.
    const float span = s->kickHigh - s->kickLow;
    // The kick grows with the angle's place between kickLow and kickHigh: for -10 to 30 and
    // strength 8, angle 10 is halfway and adds 4. The share is not clamped, so an angle beyond the
    // range gives more than the full strength or reverses the sign; the velocity limits below
    // bound the result.
    if (span != 0.0f) s->velocity += ((s->angle - s->kickLow) / span) * s->kickStrength;
    if (s->velocity > 30.0f) s->velocity = 30.0f;
    if (s->velocity < -30.0f) s->velocity = -30.0f;
    // Further coil pulses are ignored for a second; BellUpdate counts this down in milliseconds.
    s->kickHoldOff = 1000.0f;
    return 1;
}

// ---- Cannon ----

constexpr int kCannonMotorSolenoid = 32;

// p is the place along the travel, from 0 at home to travel at the far end, and p times
// degreesPerUnit is the turn in degrees. homeState and farState hold the levels last reported, so
// they must change together with the reports. ball is null while nothing is held.
struct CannonState {
    float travel;     // R
    float speed;
    float homeLevel;  // TA
    float farLevel;   // TB
    float degreesPerUnit;
    float direction;
    float p;
    int32_t homeSwitch;
    int32_t farSwitch;
    int32_t homeState;
    int32_t farState;
    int32_t motorRunning;
    int32_t stopCountdown; // frames
    float launchMin;
    float launchMax;
    CPBBall* ball;
    CVector3 ballOffset;
    CVector3 own;
    CVector3 rest;
    CActor* actor;
    int32_t soundPlaying;
    int32_t soundStopCountdown; // frames
    int32_t captureHoldOff;     // ms
};

// Sets the stored switch states and reports them together, so CannonSwitches starts from matching
// levels. The switch numbers and rest must already be filled in, which is why CannonCreate calls
// this last.
void CannonHome(CannonState* s) {
    s->p = 0.0f;
    s->direction = 1.0f;
    s->motorRunning = 0;
    s->stopCountdown = 0;
    s->homeState = 1;
    s->farState = 0;
    ReportSwitch(s->homeSwitch, 1);
    ReportSwitch(s->farSwitch, 0);
    PBActor_TurnTo(s->actor, s->rest);
    s->ball = nullptr;
    s->soundPlaying = 0;
    s->soundStopCountdown = 0;
    s->captureHoldOff = 0;
    StopEffect();
}

// The held ball at the cannon's turn, at rest.
void CannonCarry(CannonState* s) {
    if (!s->ball) return;
    // Turns the stored offset about z by the cannon's angle from home. At 90 degrees an offset of
    // (0, 10, 0) becomes (-10, 0, 0).
    const float b = s->degreesPerUnit * s->p * kDegToRad, c = std::cos(b), n = std::sin(b);
    const CVector3& o = s->ballOffset;
    s->ball->SetPosition(s->own.x + o.x * c - o.y * n, s->own.y + o.x * n + o.y * c, s->own.z + o.z);
    PBBall_SetAllVelocities(s->ball, {0.0f, 0.0f, 0.0f});
}

int CannonCreate(CPBUnique* toy) {
    CannonState* s = PBUnique_MakeState<CannonState>(toy);
    if (!s) return 0;
    s->travel = toy->params[0];
    s->speed = toy->params[1];
    s->homeLevel = toy->params[2];
    s->farLevel = toy->params[3];
    s->homeSwitch = int32_t(toy->params[4]);
    s->farSwitch = int32_t(toy->params[5]);
    s->degreesPerUnit = toy->params[6];
    s->launchMin = toy->params[7];
    s->launchMax = toy->params[8];
    s->own = ObjectPosition(toy);
    s->actor = toy->GetActor();
    s->rest = PBActor_Rotation(s->actor);
    CannonHome(s);
    return 1;
}

// The caller must have checked that a ball is held. The shot follows the actor's current z
// rotation: 0 fires along +y and 90 along -x, the same sense in which CannonCarry turns the ball.
void CannonFire(CPBUnique* toy, CannonState* s) {
    const float a = -PBActor_Rotation(s->actor).z * kDegToRad;
    // Picks a random speed between the limits: 40 and 60 with a draw of half RANDOM_MAX give 50.
    // Limits in the wrong order give a speed of 0.
    const float u = s->launchMin > s->launchMax
                        ? 0.0f
                        : s->launchMin + float(RandomNext()) * (s->launchMax - s->launchMin) / float(RANDOM_MAX);
    if (s->ball->mState != kPBBallInPlay) s->ball->mState = kPBBallInPlay;
    PBBall_SetAllVelocities(s->ball, {std::sin(a) * u, std::cos(a) * u, 0.0f});
    ReportSwitch(toy->mSwitch, 0);
    s->ball = nullptr;
    // Keeps CannonTouch from catching the ball again while it is still leaving the cannon.
    s->captureHoldOff = 100;
    PlayOnce(Resource(1, 0x05));
}

int CannonSolenoid(CPBUnique* toy, int on, int solenoid) {
    CannonState* s = PBUnique_State<CannonState>(toy);
    if (!s) return 1;
    // Solenoid 32 drives the motor; any other solenoid wired to this toy fires the held ball when
    // it turns on.
    if (solenoid == kCannonMotorSolenoid) {
        if (on) {
            // Cancels a pending stop, so a coil that is pulsed keeps the motor turning without a
            // break.
            s->stopCountdown = 0;
            s->motorRunning = 1;
            if (!s->soundPlaying) {
                s->soundPlaying = 1;
                LoopEffect(Resource(1, 0x04));
            }
            s->soundStopCountdown = 0;
        } else if (s->motorRunning) {
            // The motor stops on the third update after the coil goes off, unless the coil comes
            // back on first.
            s->stopCountdown = 3;
        }
    } else if (on && s->ball) {
        CannonFire(toy, s);
    }
    return 1;
}

// Reports a switch only when p crosses its level, not on every update. Home stays closed up to and
// including homeLevel; far closes at farLevel and opens again below it.
void CannonSwitches(CannonState* s) {
    if (s->homeState == 1 ? s->p > s->homeLevel : s->p <= s->homeLevel) {
        s->homeState ^= 1;
        ReportSwitch(s->homeSwitch, s->homeState);
    }
    if (s->farState == 0 ? s->p >= s->farLevel : s->p < s->farLevel) {
        s->farState ^= 1;
        ReportSwitch(s->farSwitch, s->farState);
    }
}

int CannonUpdate(CPBUnique* toy) {
    CannonState* s = PBUnique_State<CannonState>(toy);
    if (!s) return 1;
    PBCountDown(&s->captureHoldOff);
    if (s->stopCountdown > 0 && --s->stopCountdown == 0) {
        s->motorRunning = 0;
        // The next test already counts this down in the same update, to 4, so the loop ends four
        // updates after the motor.
        if (s->soundPlaying) s->soundStopCountdown = 5;
    }
    if (s->soundStopCountdown > 0 && --s->soundStopCountdown == 0) {
        s->soundPlaying = 0;
        StopEffect();
    }
    // The countdowns above come before this return because they have to go on running while the
    // motor is off.
    if (!s->motorRunning) return 1;
    // Slows the cannon near both ends. With travel 90, p 87.25 gives 2.75 / 5.5 = 0.5, and p 3
    // gives 0.5 as well. The lower limits 0.18 and 0.05 keep it moving: without them the factor
    // would be 0 at either end and the cannon would stick there.
    float f = 1.0f;
    if (s->p >= s->travel - 5.5f) {
        f = (s->travel - s->p) / 5.5f;
        f = f > 1.0f ? 1.0f : (f < 0.18f ? 0.18f : f);
    } else if (s->p <= 6.0f) {
        f = s->p / 6.0f;
        if (f < 0.05f) f = 0.05f;
    }
    s->p += s->direction * s->speed * f;
    // Turns round at either end and pulls p back into range before the switches, the actor and the
    // ball use it.
    if (s->p >= s->travel || s->p <= 0.0f) {
        s->direction = -s->direction;
        s->p = s->p > s->travel ? s->travel : (s->p < 0.0f ? 0.0f : s->p);
    }
    CannonSwitches(s);
    PBActor_TurnTo(s->actor, {s->rest.x, s->rest.y, s->rest.z + s->degreesPerUnit * s->p});
    CannonCarry(s);
    return 1;
}

int CannonTouch(CPBUnique* toy, ContactRecord* contact) {
    CannonState* s = PBUnique_State<CannonState>(toy);
    if (!s || s->captureHoldOff > 0) return 1;
    ReportSwitch(toy->mSwitch, 1);
    if (s->ball) return 1;
    CPBBall* ball = contact ? PBBallOfActor(Contact_FirstActor(*contact)) : nullptr;
    if (!ball) return 1;
    // Measured before CannonCarry moves the ball, since that places it from this offset.
    s->ballOffset = ball->GetPosition() - s->own;
    s->ball = ball;
    ball->SetStopped(1);
    CannonCarry(s);
    return 1;
}

int CannonReset(CPBUnique* toy, int kind) {
    CannonState* s = PBUnique_State<CannonState>(toy);
    // Any reset that ReelToys_ResetKind does not map to 0 homes the cannon, unlike the dancer and
    // the diverter, which wait for kind 2.
    if (s && ReelToys_ResetKind(kind)) CannonHome(s);
    return 1;
}

// ---- Diverter ----

enum DiverterPhase : int32_t { kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3 };

struct DiverterState {
    int32_t phase;
    CVector3 rest;
    CActor* actor;
    float angle;
    float openAngle;
    float speed;
    int32_t holdFrames;
    int32_t holdCountdown;
    CPBTableObject* linked; // none when Links[0] names no object: only the flap's own flag changes
};

// Makes either the flap or the linked object solid, never both. The swap happens at the ends of
// the movement, so the flap still blocks while it opens and the linked object still counts while
// it closes.
void DiverterCollision(CPBUnique* toy, DiverterState* s, int own) {
    toy->mAffectsPhysics = own;
    if (s->linked) s->linked->mAffectsPhysics = own ? 0 : 1;
}

void DiverterClose(CPBUnique* toy, DiverterState* s) {
    s->angle = 0.0f;
    PBActor_TurnTo(s->actor, s->rest);
    s->phase = kClosed;
    DiverterCollision(toy, s, 1);
}

int DiverterCreate(CPBUnique* toy) {
    DiverterState* s = PBUnique_MakeState<DiverterState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    s->rest = PBActor_Rotation(s->actor);
    s->speed = toy->params[0];
    s->openAngle = toy->params[1];
    s->holdFrames = int32_t(toy->params[2]);
    s->linked = gCurrentTable ? gCurrentTable->FindObject(toy->LinkName(0)) : nullptr;
    // Needs linked to be set already, because closing also turns off the linked object's
    // collision.
    DiverterClose(toy, s);
    return 1;
}

int DiverterSolenoid(CPBUnique* toy, int on, int) {
    DiverterState* s = PBUnique_State<DiverterState>(toy);
    if (!s) return 1;
    if (on) {
        if (s->phase != kOpen) s->phase = kOpening;
    } else if (s->phase != kClosed) {
        // Switching off does not close the flap at once but starts the hold. The count must not be
        // 0, which DiverterUpdate reads as no hold running.
        s->holdCountdown = s->holdFrames;
    }
    return 1;
}

int DiverterUpdate(CPBUnique* toy) {
    DiverterState* s = PBUnique_State<DiverterState>(toy);
    if (!s) return 1;
    // With a hold of 3, the third update sets kClosing and takes the first step back in the same
    // call.
    if (s->holdCountdown != 0 && --s->holdCountdown < 1) {
        s->holdCountdown = 0;
        s->phase = kClosing;
    }
    if (s->phase == kOpening) {
        s->angle += s->speed;
        if (s->angle >= s->openAngle) {
            s->angle = s->openAngle;
            s->phase = kOpen;
            DiverterCollision(toy, s, 0);
        }
    } else if (s->phase == kClosing) {
        s->angle -= s->speed;
        if (s->angle <= 0.0f) {
            s->angle = 0.0f;
            s->phase = kClosed;
            DiverterCollision(toy, s, 1);
        }
    } else {
        return 1;
    }
    PBActor_TurnTo(s->actor, {s->rest.x - s->angle, s->rest.y, s->rest.z});
    return 1;
}

int DiverterReset(CPBUnique* toy, int kind) {
    DiverterState* s = PBUnique_State<DiverterState>(toy);
    if (s && ReelToys_ResetKind(kind) == 2) DiverterClose(toy, s);
    return 1;
}

// ---- LowerDrain ----

constexpr int kLowerDrainSwitch = 49;
constexpr int kLowerDrainSlot = 4; // the fifth ball

// ball stays null until the take timer has run out and the fifth ball was found, so the callbacks
// test it before use. hold is where the ball waits and kick is its launch velocity.
struct LowerDrainState {
    CPBBall* ball;
    CVector3 hold;
    int32_t takeTimer; // ms
    CVector3 kick;
};

// Moves the ball but leaves its velocity alone; callers that want a launch set that afterwards.
void LowerDrainHome(LowerDrainState* s) {
    if (s->ball) s->ball->SetPosition(s->hold.x, s->hold.y, s->hold.z);
}

int LowerDrainCreate(CPBUnique* toy) {
    LowerDrainState* s = PBUnique_MakeState<LowerDrainState>(toy);
    if (!s) return 0;
    s->kick = {toy->params[0], toy->params[1], toy->params[2]};
    s->hold = {toy->params[3], toy->params[4], toy->params[5]};
    s->takeTimer = kCaptiveBallTakeMs;
    return 1;
}

int LowerDrainUpdate(CPBUnique* toy) {
    LowerDrainState* s = PBUnique_State<LowerDrainState>(toy);
    if (!s) return 1;
    // A ball that has dropped below the lost height is put back at its hold position, before the
    // timer check so that it works after the take as well.
    if (s->ball && PBActor_Position(s->ball->BallActor()).z < kCaptiveBallLostZ) LowerDrainHome(s);
    // The take happens once per countdown: the timer is left at 0, and a reset of kind 2 starts it
    // again.
    if (s->takeTimer <= 0) return 1;
    s->takeTimer -= gFrameTimeMs;
    if (s->takeTimer >= 1) return 1;
    s->takeTimer = 0;
    CPBTable* table = gCurrentTable;
    // Slot 4 exists only when the table has at least five balls; with fewer, the toy stays without
    // a ball.
    if (!table || table->mBallCount <= kLowerDrainSlot) return 1;
    CPBBall* ball = dynamic_cast<CPBBall*>(table->mBalls[kLowerDrainSlot]);
    if (!ball) return 1;
    ball->mBallSoundCooldownMs = 2000;
    ball->Activate();
    ball->mControlLock = 1;
    ball->mCollision.skipAsPartner = 1;
    ball->mNotWatchable = 1;
    ball->SetPosition(s->hold.x, s->hold.y, s->hold.z);
    ball->SetVelocity(0.0f, 0.0f, 0.0f);
    ball->SetHeld(1);
    // The drain switch follows the hold: closed when the ball is held here or in LowerDrainTouch,
    // opened when the solenoid releases it.
    Emu_SetSwitch(kLowerDrainSwitch, 1);
    s->ball = ball;
    return 1;
}

int LowerDrainTouch(CPBUnique* toy, ContactRecord* contact) {
    LowerDrainState* s = PBUnique_State<LowerDrainState>(toy);
    // Contacts with any ball but the drain's own are ignored, so they cannot close the switch.
    if (!s || !s->ball || CaptiveBall_ContactBall(contact) != s->ball) return 1;
    s->ball->SetHeld(1);
    Emu_SetSwitch(kLowerDrainSwitch, 1);
    return 1;
}

int LowerDrainSolenoid(CPBUnique* toy, int on, int) {
    LowerDrainState* s = PBUnique_State<LowerDrainState>(toy);
    if (!s || !on || !s->ball) return 1;
    const float factor = gFrameScale < 0.4f ? 1.1f : 1.0f;
    // Released first, then put at the hold position, then launched, so every kick starts from the
    // same point. Below a frame scale of 0.4 the kick is a tenth stronger: (0, 20, 5) becomes (0,
    // 22, 5.5).
    s->ball->SetHeld(0);
    LowerDrainHome(s);
    PBBall_SetAllVelocities(s->ball, s->kick * factor);
    Emu_SetSwitch(kLowerDrainSwitch, 0);
    return 1;
}

int LowerDrainReset(CPBUnique* toy, int kind) {
    LowerDrainState* s = PBUnique_State<LowerDrainState>(toy);
    const int reset = ReelToys_ResetKind(kind);
    if (!s || !reset) return 1;
    LowerDrainHome(s);
    // Kind 2 also repeats the timed take, which looks the fifth ball up in the table again.
    if (reset == 2) s->takeTimer = kCaptiveBallTakeMs;
    return 1;
}

// ---- FireButton and Horns ----

int FireButtonCreate(CPBUnique* toy) {
    return LampPicture_Create(toy, Resource(0, 0xD0), 8);
}
int HornsCreate(CPBUnique* toy) {
    return LampPicture_Create(toy, Resource(0, 0x68), 4);
}
int FireButtonUpdate(CPBUnique* toy) {
    // Three lamps form a binary number from 0 to 7, one for each of the eight pictures: 58 and 60
    // lit with 59 dark gives 1 + 4 = 5.
    return LampPicture_Show(toy, LampBit(58) + 2 * LampBit(59) + 4 * LampBit(60));
}
int HornsUpdate(CPBUnique* toy) {
    // Two lamps choose among four pictures: 53 alone gives 2.
    return LampPicture_Show(toy, LampBit(52) + 2 * LampBit(53));
}

} // namespace brisvane_toys

// Tables 92 and 93 have packages of their own; every other id gets the default pair.
uint16_t BrisvaneToys_Package(int tableId, int sounds) {
    if (tableId == 92) return sounds ? 0x145C : 0x1453;
    if (tableId == 93) return sounds ? 0x148E : 0x1485;
    return sounds ? 0x129A : 0x1291;
}

// Points at the live buffer, so its contents change with the next bell update.
const uint8_t* BrisvaneToys_BellSamples() {
    return brisvane_toys::gBellSamples;
}

int BrisvaneToys_PictureIndex(const CPBUnique* toy) {
    const auto* s = PBUnique_State<LampPictureState>(toy);
    return s ? s->index : -1;
}

int BrisvaneToys_Dancer(CPBUnique* toy) {
    using namespace brisvane_toys;
    return ReelToys_Install(toy, {DancerCreate, DancerUpdate, nullptr, DancerSolenoid, DancerReset});
}

int BrisvaneToys_DancerLeg(CPBUnique* toy) {
    using namespace brisvane_toys;
    // Sharing DancerUpdate and DancerReset works because both creates make the same DancerState.
    return ReelToys_Install(toy, {DancerLegCreate, DancerUpdate, nullptr, DancerLegSolenoid, DancerReset});
}

int BrisvaneToys_Bell(CPBUnique* toy) {
    using namespace brisvane_toys;
    // No reset callback is given, so a reset does not stop a swinging bell through this set.
    return ReelToys_Install(toy, {BellCreate, BellUpdate, BellTouch, BellSolenoid});
}

int BrisvaneToys_Cannon(CPBUnique* toy) {
    using namespace brisvane_toys;
    return ReelToys_Install(toy, {CannonCreate, CannonUpdate, CannonTouch, CannonSolenoid, CannonReset});
}

int BrisvaneToys_Diverter(CPBUnique* toy) {
    using namespace brisvane_toys;
    return ReelToys_Install(toy, {DiverterCreate, DiverterUpdate, nullptr, DiverterSolenoid, DiverterReset});
}

int BrisvaneToys_LowerDrain(CPBUnique* toy) {
    using namespace brisvane_toys;
    return ReelToys_Install(
        toy, {LowerDrainCreate, LowerDrainUpdate, LowerDrainTouch, LowerDrainSolenoid, LowerDrainReset});
}

int BrisvaneToys_FireButton(CPBUnique* toy) {
    using namespace brisvane_toys;
    return ReelToys_Install(toy, {FireButtonCreate, FireButtonUpdate});
}

int BrisvaneToys_Horns(CPBUnique* toy) {
    using namespace brisvane_toys;
    return ReelToys_Install(toy, {HornsCreate, HornsUpdate});
}

// The header declares this array with eight entries, so a new toy means changing the size there
// too.
const PBCallbackSetEntry kBrisvaneToys[8] = {
    {kCBBrisvaneDancer, BrisvaneToys_Dancer},         {kCBBrisvaneDancerLeg, BrisvaneToys_DancerLeg},
    {kCBBrisvaneBell, BrisvaneToys_Bell},             {kCBBrisvaneCannon, BrisvaneToys_Cannon},
    {kCBBrisvaneDiverter, BrisvaneToys_Diverter},     {kCBBrisvaneLowerDrain, BrisvaneToys_LowerDrain},
    {kCBBrisvaneFireButton, BrisvaneToys_FireButton}, {kCBBrisvaneHorns, BrisvaneToys_Horns},
};

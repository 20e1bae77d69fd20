/*
 * Moves a jump rope with its trap and magnet, two kinds of punching toy and a turning boxer
 * figure, and reports their positions and hits through switches. The port hook at the end counts
 * the ROM's motor pulses into globals, and the updates of the rope and of the figure's base take
 * those counts and clear them. The base does not turn its parts directly: it writes its yaw into
 * their records and sets a flag, and each part then combines that yaw with its own tilt or swing
 * in its own update.
 */
#include "tables/wpc/RothwynToys.h"

#include "emu/chips/HC4094.h"
#include "emu/core/EmuSwitches.h"
#include "engine/Log.h"
#include "objects/CPBBall.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "objects/PBObjectKit.h"
#include "platform/CSoundManager.h"
#include "platform/FrameTiming.h"
#include "scene/CActor.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"
#include "tables/common/ToyMotion.h"

#include <cmath>

// Port writes with the pulse bit set: RTWGeneralPortHook adds to the count, and RopeUpdate takes
// it and sets it to 0. The fighter's count works the same way with BaseUpdate.
int32_t RTWJumpRopePulses = 0;
uint32_t RTWFighterTurnReverse = 0;
int32_t RTWFighterTurnPulses = 0;

namespace rothwyn_toys {

constexpr uint32_t kSounds = 3063;
constexpr int kRopeSwitch = 64;
constexpr float kRopeStart = 45.0f;
constexpr float kRadians = 0.017453292f;
constexpr CVector3 kTrapPress = {0.0f, 3.0f, -50.0f};
constexpr float kMagnetReach = 400.0f;
constexpr int32_t kScoopDropMs = 250;
constexpr int kPulseMs = 100;
constexpr float kYaw = 180.0f;

CPBTable* TableOf(const CPBUnique* toy) {
    return toy && toy->mTable ? toy->mTable : gCurrentTable;
}

void PlaySound(uint32_t item) {
    TableSound_PlayResource(RomRsid(kSounds, item), uint32_t(TableSound_EffectsVolume()));
}

void Turn(CActor* actor, const CVector3& rotation, bool refresh = true) {
    PBActor_TurnTo(actor, rotation);
    if (refresh) PBActor_RefreshVolume(actor);
}

int ReturnOne(CPBUnique*, ContactRecord*) {
    return 1;
}

// ---- Jump rope ----

void PlaceRope(CPBUnique* toy, const RTWJumpRopeState* s) {
    Turn(toy->GetActor(), {s->rest.x, s->rest.y + s->angle, s->rest.z});
}

int RopeCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<RTWJumpRopeState>(toy);
    if (!s) return 0;
    // Value 0 serves twice: as degrees an update at speed 1 and as the strength of the push on a
    // ball.
    s->step = s->contactScale = toy->params[0];
    s->rest = PBActor_Rotation(toy->GetActor());
    RTWJumpRopePulses = 0;
    s->angle = kRopeStart;
    Emu_SetSwitch(kRopeSwitch, 1);
    PlaceRope(toy, s);
    return 1;
}

void PlayLoop(uint32_t item) {
    if (CSoundManager* sounds = TableSound_GetManager()) sounds->PlayEffectVoice(RomRsid(kSounds, item), -1, nullptr);
}

int RopeUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<RTWJumpRopeState>(toy);
    const int n = RTWJumpRopePulses;
    RTWJumpRopePulses = 0;
    if (!s) return 1;
    if (n == 0) {
        if (s->tier != 0) {
            s->tier = 0;
            if (CSoundManager* sounds = TableSound_GetManager()) sounds->StopEffectVoice();
        }
        return 1;
    }
    // A speed is taken up only when a count equals the one before it, so a single odd count does
    // not change it. Counts of 14 to 16 give 1.5, 19 and more give 2, the others 1: after 15 and
    // 15, a step of 4 turns the rope 6 degrees an update.
    if (n == s->lastPulses) {
        int tier = 1;
        float speed = 1.0f;
        uint32_t sound = 10;
        if (n >= 14 && n <= 16) tier = 2, speed = 1.5f, sound = 20;
        if (n >= 19) tier = 3, speed = 2.0f, sound = 21;
        s->speed = speed;
        if (tier != s->tier) {
            s->tier = tier;
            PlayLoop(sound);
        }
    }
    s->lastPulses = n;
    s->angle += s->speed * s->step;
    if (s->angle >= 360.0f) s->angle -= 360.0f;
    PlaceRope(toy, s);
    // The switch is 1 from 45 up to 60 degrees and 0 from there on. Below 45 it is left alone,
    // still 0 from the turn before. A move of more than 15 degrees an update could jump over the
    // window.
    if (s->angle >= 60.0f)
        Emu_SetSwitch(kRopeSwitch, 0);
    else if (s->angle >= 45.0f)
        Emu_SetSwitch(kRopeSwitch, 1);
    return 1;
}

int RopeContact(CPBUnique* toy, ContactRecord*) {
    auto* s = PBUnique_State<RTWJumpRopeState>(toy);
    if (!s) return 1;
    if (s->tier == 0) {
        toy->mPushVector = {};
        return 1;
    }
    // The push turns with the rope and grows with its speed: towards -x at 0 degrees, towards +z
    // at 90.
    const float a = (s->rest.y + s->angle) * kRadians, k = s->contactScale * s->speed;
    toy->mPushVector = {-std::cos(a) * k, 0.0f, std::sin(a) * k};
    return 1;
}

int RopeReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<RTWJumpRopeState>(toy);
    if (!s || !ReelToys_ResetKind(kind)) return 1;
    // The tier is left as it is, so that RopeUpdate still knows a sound is running and stops it at
    // the next update without pulses.
    s->angle = kRopeStart;
    s->speed = 0.0f;
    RTWJumpRopePulses = 0;
    Emu_SetSwitch(kRopeSwitch, 1);
    PlaceRope(toy, s);
    return 1;
}

int GravityContact(CPBUnique*, ContactRecord* contact) {
    if (CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr) {
        ball->mGravityOverride = {0.0f, 0.0f, 0.0f};
        ball->mGravityOverrideSet = 1;
    }
    return 1;
}

// ---- Trap ----

int TrapCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<RTWJumpRopeTrapState>(toy);
    if (!s) return 0;
    s->eject = {toy->params[0], toy->params[1], toy->params[2]};
    s->clampHold = int32_t(toy->params[3]);
    return 1;
}

// Also the trap's update: a ball is remembered only until the next update unless it touches again,
// so the solenoid does not throw one that has left.
int TrapForget(CPBUnique* toy) {
    if (auto* s = PBUnique_State<RTWJumpRopeTrapState>(toy)) s->ball = nullptr;
    return 1;
}

int TrapReset(CPBUnique* toy, int) {
    return TrapForget(toy);
}

int TrapContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<RTWJumpRopeTrapState>(toy);
    CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    if (!s || !ball) return 1;
    s->ball = ball;
    // Each contact replaces the ball's velocity, which presses it down into the trap until the
    // solenoid throws it.
    ball->SetVelocity(kTrapPress);
    return 1;
}

int TrapSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<RTWJumpRopeTrapState>(toy);
    if (!s || state != 1 || !s->ball) return 1;
    s->ball->SetVelocity(s->eject);
    s->ball->mFreeFlightMs = float(s->clampHold);
    s->ball = nullptr;
    return 1;
}

// ---- Magnet ----

int MagnetCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<RTWJumpRopeMagnetState>(toy);
    if (!s) return 0;
    s->at = PBActor_Position(toy->GetActor());
    return 1;
}

int MagnetContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<RTWJumpRopeMagnetState>(toy);
    if (s && contact) s->ball = Contact_Ball(*contact);
    return 1;
}

int MagnetUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<RTWJumpRopeMagnetState>(toy);
    if (!s) return 1;
    if (!s->ball) {
        s->pull = {};
    } else if (s->on) {
        // The velocity is replaced, not added to, and its size is the distance squared over 400:
        // 200 units away gives 100, 40 gives 4. It fades to nothing at the centre, so the ball
        // settles there.
        const CVector3 d = s->at - s->ball->GetPosition();
        s->pull = d * (d.Length() / kMagnetReach);
        s->ball->SetVelocity(s->pull);
    }
    s->ball = nullptr;
    return 1;
}

int MagnetSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<RTWJumpRopeMagnetState>(toy);
    if (s && (state == 0 || state == 1)) s->on = uint32_t(state);
    return 1;
}

int MagnetReset(CPBUnique* toy, int) {
    if (auto* s = PBUnique_State<RTWJumpRopeMagnetState>(toy)) s->ball = nullptr, s->on = 0, s->pull = {};
    return 1;
}

// ---- Fists ----

void PlaceFist(CPBUnique* toy, const RTWFistState* s) {
    PBActor_MoveTo(toy->GetActor(), {s->rest.x, s->rest.y + s->offset, s->rest.z});
    PBActor_RefreshVolume(toy->GetActor());
}

int FistCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<RTWFistState>(toy);
    if (!s) return 0;
    s->rest = PBActor_Position(toy->GetActor());
    s->push = toy->params[2];
    s->reach = toy->params[0];
    s->step = toy->params[1];
    PlaceFist(toy, s);
    return 1;
}

int FistSolenoid(CPBUnique* toy, int state, int solenoid) {
    auto* s = PBUnique_State<RTWFistState>(toy);
    // Phase 0 is rest, 3 going out, 2 full reach, 1 coming back. A pulse during the return sends
    // the fist out again from where it is; at full reach it is ignored.
    if (!s || state != 1 || s->phase == 2) return 1;
    s->phase = 3;
    PlaySound(solenoid == 35 ? 13 : 17);
    return 1;
}

// With a reach of 50 and a step of 20 the offset goes 20, 40, 50, stays there for one update, then
// goes 30, 10, 0.
int FistUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<RTWFistState>(toy);
    if (!s) return 1;
    switch (s->phase) {
    case 3:
        s->offset += s->step;
        if (s->offset >= s->reach) s->offset = s->reach, s->phase = 2;
        PlaceFist(toy, s);
        break;
    case 2: s->phase = 1; break;
    case 1:
        s->offset -= s->step;
        if (s->offset <= 0.0f) s->offset = 0.0f, s->phase = 0;
        PlaceFist(toy, s);
        break;
    default: break;
    }
    return 1;
}

int FistContact(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<RTWFistState>(toy);
    const CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    if (!s) return 1;
    // Cleared first, so that a fist at rest or drawing back keeps no push from an earlier contact.
    toy->mPushVector = {};
    if ((s->phase != 3 && s->phase != 2) || !ball) return 1;
    const CVector3 fist = PBActor_Position(toy->GetActor()), at = ball->GetPosition();
    // The push goes from fist to ball in the table's plane, at full strength whatever the
    // distance: 30 across and 40 up give (0.6, 0.8), so a push of 10 becomes (6, 8). A ball
    // exactly at the fist's place gets none.
    CVector3 d = {at.x - fist.x, at.y - fist.y, 0.0f};
    const float length = d.Length();
    if (length != 0.0f) d = d * (1.0f / length);
    toy->mPushVector = {s->push * d.x, s->push * d.y, 0.0f};
    return 1;
}

int FistReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<RTWFistState>(toy);
    if (!s || !ReelToys_ResetKind(kind)) return 1;
    s->phase = 0;
    s->offset = 0.0f;
    PlaceFist(toy, s);
    return 1;
}

// ---- Jab scoops ----

void PlaceScoop(CPBUnique* toy, const RTWJabScoopState* s) {
    Turn(toy->GetActor(), {s->rest.x + s->offset, s->rest.y, s->rest.z});
}

// The offset runs from -dropAngle, down, to 0, up; at rest the scoop is down and its switch reads
// 1.
void RestScoop(CPBUnique* toy, RTWJabScoopState* s) {
    s->phase = 0;
    s->dropMs = 0;
    s->offset = -s->dropAngle;
    PlaceScoop(toy, s);
    Emu_SetSwitch(s->switchNumber, 1);
}

int ScoopCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<RTWJabScoopState>(toy);
    if (!s) return 0;
    const float* p = toy->params;
    s->rest = PBActor_Rotation(toy->GetActor());
    s->fall = p[1];
    s->solenoid = int32_t(p[0]);
    s->kick = p[2];
    s->dropAngle = p[3];
    s->bounce = p[4];
    s->switchNumber = int32_t(p[5]);
    RestScoop(toy, s);
    return 1;
}

int ScoopSolenoid(CPBUnique* toy, int state, int solenoid) {
    auto* s = PBUnique_State<RTWJabScoopState>(toy);
    if (!s) return 1;
    // The scoop's own solenoid kicks it up; any other one that reaches this toy starts, on
    // release, the 250 ms delay before the fall. A scoop already up ignores another kick.
    if (solenoid == s->solenoid) {
        if (state != 1 || s->phase == 2) return 1;
        Emu_SetSwitch(s->switchNumber, 0);
        s->speed = s->kick;
        s->phase = 3;
        PlaySound(solenoid == 3 ? 12 : 16);
    } else if (state == 0) {
        s->dropMs = kScoopDropMs;
    }
    return 1;
}

int ScoopUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<RTWJabScoopState>(toy);
    if (!s) return 1;
    if (s->phase == 3) {
        s->offset += s->speed;
        if (s->offset > 0.0f) s->offset = 0.0f, s->phase = 2;
        PlaceScoop(toy, s);
    } else if (s->phase == 1) {
        // The fall gains speed each update. At the bottom the speed is reversed and scaled by
        // bounce, and a negative speed raises the scoop. With fall 2, bounce 0.3 and a landing
        // speed of 10 it rebounds at -3, lands again at 3, and the next -0.9 is below 1, so it
        // rests. Settling needs a bounce below 1.
        s->speed += s->fall;
        s->offset -= s->speed;
        if (s->offset < -s->dropAngle) {
            s->offset = -s->dropAngle;
            s->speed = -(s->bounce * s->speed);
            if (std::fabs(s->speed) < 1.0f) {
                s->phase = 0;
                Emu_SetSwitch(s->switchNumber, 1);
            }
        }
        PlaceScoop(toy, s);
    }
    // Runs after the motion, so the fall begins in the next update. A scoop at rest is left there;
    // one still rising is turned back, and one already falling starts again from speed 0.
    if (s->dropMs > 0) {
        s->dropMs -= gFrameTimeMs;
        if (s->dropMs <= 0) {
            s->dropMs = 0;
            if (s->phase != 0) {
                s->phase = 1;
                s->speed = 0.0f;
                PlaySound(8);
            }
        }
    }
    return 1;
}

int ScoopReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<RTWJabScoopState>(toy);
    if (s && ReelToys_ResetKind(kind)) RestScoop(toy, s);
    return 1;
}

// ---- Body, head and punching bag ----

void PlaceFighter(CPBUnique* toy, const RTWFighterState* s, bool refresh) {
    Turn(toy->GetActor(), {s->rest.x + s->sign * s->tilt, s->rest.y, s->rest.z + s->yaw}, refresh);
}

int FighterCreateWith(CPBUnique* toy, float sign) {
    auto* s = PBUnique_MakeState<RTWFighterState>(toy);
    if (!s) return 0;
    const float* p = toy->params;
    s->sign = sign;
    s->rest = PBActor_Rotation(toy->GetActor());
    s->yaw = kYaw;
    s->recover = p[0], s->hitScale = p[1], s->tiltScale = p[2], s->threshold = p[3];
    PlaceFighter(toy, s, false);
    return 1;
}

int BodyCreate(CPBUnique* toy) {
    return FighterCreateWith(toy, 1.0f);
}

int HeadCreate(CPBUnique* toy) {
    return FighterCreateWith(toy, -1.0f);
}

int FighterUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<RTWFighterState>(toy);
    if (!s) return 1;
    // The tilt shrinks by a fixed amount an update and stops at 0. Layout sets the replace flag
    // too, so an upright part is still placed again when the figure turns.
    if (s->tilt > 0.0f) {
        s->tilt = s->tilt - s->recover < 0.0f ? 0.0f : s->tilt - s->recover;
        s->replace = 1;
    }
    if (s->replace) {
        s->replace = 0;
        PlaceFighter(toy, s, true);
    }
    return 1;
}

// A hit knocks the part back by its share of the ball's speed along y and, hard enough, pulses its
// switches.
void Hit(CPBUnique* toy, ContactRecord* contact, std::initializer_list<int> switches) {
    auto* s = PBUnique_State<RTWFighterState>(toy);
    const CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    if (!s || !ball || s->hitScale <= 0.0f) return;
    // With a hitScale of 200, a tiltScale of 10 and a ball at y -150, f is 0.75 and the tilt 7.5;
    // from 200 up the tilt stays 10. A threshold of 0.5 lets this hit pulse the switches. The pose
    // changes only in FighterUpdate, which first takes recover off.
    float f = std::fabs(ball->mVelocity.y) / s->hitScale;
    f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    s->tilt = s->tiltScale * f;
    if (f > s->threshold)
        for (int n : switches) Emu_PulseSwitch(n, kPulseMs);
}

int BodyContact(CPBUnique* toy, ContactRecord* contact) {
    Hit(toy, contact, {66, 67});
    return 1;
}

int HeadContact(CPBUnique* toy, ContactRecord* contact) {
    Hit(toy, contact, {68});
    return 1;
}

int BagContact(CPBUnique* toy, ContactRecord* contact) {
    Hit(toy, contact, {12});
    return 1;
}

int FighterReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<RTWFighterState>(toy);
    if (!s || !ReelToys_ResetKind(kind)) return 1;
    s->yaw = kYaw;
    s->tilt = 0.0f;
    PlaceFighter(toy, s, false);
    return 1;
}

// ---- Arms ----

int ArmCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<RTWFighterArmState>(toy);
    if (!s) return 0;
    const float* p = toy->params;
    s->rest = PBActor_Rotation(toy->GetActor());
    s->yaw = kYaw;
    s->fall = p[2], s->raise = p[0], s->top = p[1];
    Turn(toy->GetActor(), {s->rest.x, s->rest.y, s->rest.z + s->yaw}, false);
    return 1;
}

int ArmSolenoid(CPBUnique* toy, int state, int solenoid) {
    auto* s = PBUnique_State<RTWFighterArmState>(toy);
    if (!s || state != 1) return 1;
    s->raising = 1;
    PlaySound(solenoid == 13 ? 0 : 1);
    return 1;
}

int ArmUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<RTWFighterArmState>(toy);
    if (!s) return 1;
    // Up at a steady rate, down at a growing one: from a top of 10 with a fall of 1 the angle goes
    // 9, 7, 4, 0. The fall speed is cleared at the top, so each fall from there starts slowly.
    if (s->raising) {
        s->angle += s->raise;
        if (s->angle > s->top) s->angle = s->top, s->fallSpeed = 0.0f, s->raising = 0;
        s->replace = 1;
    } else if (s->angle > 0.0f) {
        s->fallSpeed += s->fall;
        s->angle = s->angle - s->fallSpeed < 0.0f ? 0.0f : s->angle - s->fallSpeed;
        s->replace = 1;
    }
    if (s->replace) {
        s->replace = 0;
        Turn(toy->GetActor(), {s->rest.x - s->angle, s->rest.y, s->rest.z + s->yaw});
    }
    return 1;
}

int ArmReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<RTWFighterArmState>(toy);
    if (!s || !ReelToys_ResetKind(kind)) return 1;
    s->yaw = kYaw;
    s->angle = s->fallSpeed = 0.0f;
    s->raising = 0;
    Turn(toy->GetActor(), {s->rest.x, s->rest.y, s->rest.z + kYaw}, false);
    return 1;
}

// ---- Turning base ----

constexpr const char* kParts[5] = {"FighterHead", "Fighter", "PunchingBag", "FighterLeftArm", "FighterRightArm"};

CActor* ActorOf(const CPBUnique* part) {
    return part ? part->GetActor() : nullptr;
}

// Carries the base's yaw to the parts. Body and punching bag turn in place and get only the yaw;
// head and arms stand off the axis and are also moved round it. The indices here and in BaseCreate
// follow the order of kParts, so a change there must be made in both.
void Layout(CPBUnique* toy, RTWFighterBaseState* s) {
    Turn(toy->GetActor(), {s->rest.x, s->rest.y, s->rest.z + s->yaw}, false);
    for (int i : {1, 2})
        if (auto* part = PBUnique_State<RTWFighterState>(s->parts[i])) part->yaw = s->yaw, part->replace = 1;
    const double a = double(s->yaw) * kRadians;
    const float c = float(std::cos(a)), n = float(std::sin(a));
    const CVector3* offsets[3] = {&s->headOffset, &s->leftOffset, &s->rightOffset};
    const int slots[3] = {0, 3, 4};
    for (int k = 0; k < 3; ++k) {
        CPBUnique* part = s->parts[slots[k]];
        if (!part) continue;
        const CVector3& o = *offsets[k];
        // The offsets belong to yaw 0: an offset of (0, 30) lands at (-30, 0) for 90 degrees and
        // at (0, -30) for the resting 180.
        PBActor_MoveTo(part->GetActor(), {s->at.x + o.x * c - o.y * n, s->at.y + o.x * n + o.y * c, s->at.z + o.z});
        if (auto* head = PBUnique_State<RTWFighterState>(part)) head->yaw = s->yaw, head->replace = 1;
        if (auto* arm = PBUnique_State<RTWFighterArmState>(part)) arm->yaw = s->yaw, arm->replace = 1;
    }
    PBActor_RefreshVolume(toy->GetActor());
}

int BaseCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<RTWFighterBaseState>(toy);
    if (!s) return 0;
    s->rest = PBActor_Rotation(toy->GetActor());
    s->at = PBActor_Position(toy->GetActor());
    const CPBTable* table = TableOf(toy);
    for (int i = 0; i < 5; ++i) {
        s->parts[i] = table ? dynamic_cast<CPBUnique*>(table->FindObject(kParts[i])) : nullptr;
        // Without a part the figure turns without it.
        if (!s->parts[i]) DebugLog("CPBRTWFighterBaseSetCB: the figure has no \"%s\"\n", kParts[i]);
    }
    s->head = ActorOf(s->parts[0]);
    s->body = ActorOf(s->parts[1]);
    s->bag = ActorOf(s->parts[2]);
    s->leftArm = ActorOf(s->parts[3]);
    s->rightArm = ActorOf(s->parts[4]);
    // Measured before the Layout call below moves the parts; taken afterwards, the offsets would
    // already hold the turn.
    if (s->head) s->headOffset = PBActor_Position(s->head) - s->at;
    if (s->leftArm) s->leftOffset = PBActor_Position(s->leftArm) - s->at;
    if (s->rightArm) s->rightOffset = PBActor_Position(s->rightArm) - s->at;
    s->step = toy->params[0];
    s->yaw = kYaw;
    Layout(toy, s);
    return 1;
}

int BaseUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<RTWFighterBaseState>(toy);
    const int n = RTWFighterTurnPulses;
    RTWFighterTurnPulses = 0;
    if (!s) return 1;
    // The count matters only as none or some: the base turns by its own step in each update that
    // had a pulse, and a turn's sound plays once, at its first such update.
    if (n == 0) {
        s->lastPulses = 0;
        return 1;
    }
    if (s->lastPulses == 0) PlaySound(s->yaw > 175.0f ? 2 : (RTWFighterTurnReverse ? 4 : 3));
    ToyCam cam = {s->yaw};
    cam.Turn(s->step, RTWFighterTurnReverse == 0);
    s->yaw = cam.angle;
    const float y = s->yaw;
    // Each switch reads 0 within 2 degrees of its place and 1 elsewhere: 46 at 180, 41 at 0, 48 at
    // 340, 47 at 20. At 341 only 48 reads 0. The tests take a yaw of 0 to 360, and a step above 4
    // degrees could pass a place unseen.
    Emu_SetSwitch(46, y >= 178.0f && y <= 182.0f ? 0 : 1);
    Emu_SetSwitch(41, y >= 358.0f || y <= 2.0f ? 0 : 1);
    Emu_SetSwitch(48, y >= 338.0f && y <= 342.0f ? 0 : 1);
    Emu_SetSwitch(47, y >= 18.0f && y <= 22.0f ? 0 : 1);
    Layout(toy, s);
    s->lastPulses = n;
    return 1;
}

int BaseReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<RTWFighterBaseState>(toy);
    if (!s || !ReelToys_ResetKind(kind)) return 1;
    s->yaw = kYaw;
    Layout(toy, s);
    return 1;
}

} // namespace rothwyn_toys

// Bits 4 and 5 are clock and strobe for all four chips, 6 and 7 the data of chips 0 and 1, 0 and 2
// the rope and turn pulses, 1 the turn's direction. So 0x55 raises the clock and chip 0's data and
// counts one pulse of each kind. The clock is applied before the data bits are stored, so an edge
// works on the data of an earlier write.
void RTWGeneralPortHook(int value) {
    for (int chip = 0; chip < 4; ++chip) HC4094_SetClock(chip, (value >> 4) & 1);
    for (int chip = 0; chip < 4; ++chip) HC4094Chips[chip].Strobe = uint8_t((value >> 5) & 1);
    HC4094Chips[0].Data = uint8_t((value >> 6) & 1);
    HC4094Chips[1].Data = uint8_t((value >> 7) & 1);
    if (value & 1) ++RTWJumpRopePulses;
    RTWFighterTurnReverse = uint32_t((value >> 1) & 1);
    if (value & 4) ++RTWFighterTurnPulses;
}

int RTWJumpRopeGravitySet(CPBUnique* toy) {
    using namespace rothwyn_toys;
    return ReelToys_Install(toy, {.contact = GravityContact});
}

int RTWJumpRopeSet(CPBUnique* toy) {
    using namespace rothwyn_toys;
    return ReelToys_Install(toy, {.create = RopeCreate, .update = RopeUpdate, .contact = RopeContact, .reset = RopeReset});
}

int RTWJumpRopeTrapSet(CPBUnique* toy) {
    using namespace rothwyn_toys;
    return ReelToys_Install(
        toy, {.create = TrapCreate, .update = TrapForget, .contact = TrapContact, .solenoid = TrapSolenoid, .reset = TrapReset});
}

int RTWJumpRopeMagnetSet(CPBUnique* toy) {
    using namespace rothwyn_toys;
    return ReelToys_Install(toy, {.create = MagnetCreate,
                                  .update = MagnetUpdate,
                                  .contact = MagnetContact,
                                  .solenoid = MagnetSolenoid,
                                  .reset = MagnetReset});
}

int RTWFistsSet(CPBUnique* toy) {
    using namespace rothwyn_toys;
    return ReelToys_Install(
        toy, {.create = FistCreate, .update = FistUpdate, .contact = FistContact, .solenoid = FistSolenoid, .reset = FistReset});
}

int RTWJabScoopSet(CPBUnique* toy) {
    using namespace rothwyn_toys;
    return ReelToys_Install(
        toy, {.create = ScoopCreate, .update = ScoopUpdate, .contact = ReturnOne, .solenoid = ScoopSolenoid, .reset = ScoopReset});
}

int RTWFighterSet(CPBUnique* toy) {
    using namespace rothwyn_toys;
    return ReelToys_Install(toy, {.create = BodyCreate, .update = FighterUpdate, .contact = BodyContact, .reset = FighterReset});
}

int RTWFighterHeadSet(CPBUnique* toy) {
    using namespace rothwyn_toys;
    return ReelToys_Install(toy, {.create = HeadCreate, .update = FighterUpdate, .contact = HeadContact, .reset = FighterReset});
}

int RTWFighterArmSet(CPBUnique* toy) {
    using namespace rothwyn_toys;
    return ReelToys_Install(
        toy, {.create = ArmCreate, .update = ArmUpdate, .contact = ReturnOne, .solenoid = ArmSolenoid, .reset = ArmReset});
}

int RTWPunchingBagSet(CPBUnique* toy) {
    using namespace rothwyn_toys;
    // Created like the head, so it tilts with the same sign, opposite to the body's; only the
    // switch a hit pulses differs.
    return ReelToys_Install(toy, {.create = HeadCreate, .update = FighterUpdate, .contact = BagContact, .reset = FighterReset});
}

int RTWFighterBaseSet(CPBUnique* toy) {
    using namespace rothwyn_toys;
    return ReelToys_Install(toy, {.create = BaseCreate, .update = BaseUpdate, .contact = ReturnOne, .reset = BaseReset});
}

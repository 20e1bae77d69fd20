/*
 * Runs the moving and lit parts of one pinball table; the Set functions at the end bind handlers
 * to a CPBUnique through ReelToys_Install. The hammer, trap, lock drop and coin copy their numbers
 * from toy->params into a state object at creation, and later handlers fetch that state and do
 * nothing without it. Solenoid and contact handlers mostly record a change, such as a phase, a
 * speed or a number of bounces, which the update handler then plays out step by step. The hammer's
 * handlers meet in Jesmondale_SetHammerLevel, and a coin that ends its roll is reported to
 * CPBTableJesmondale.
 */
#include "tables/wpc/JesmondaleToys.h"

#include "emu/core/EmuSwitches.h"
#include "engine/Log.h"
#include "objects/CPBBall.h"
#include "objects/CPBLamp.h"
#include "objects/CPBTrap.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "objects/PBObjectKit.h"
#include "platform/FrameTiming.h"
#include "scene/CActor.h"
#include "scene/CSimObject.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/LampPictureToy.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"
#include "tables/wpc/Jesmondale.h"

#include <algorithm>
#include <cmath>

namespace jesmondale_toys {

constexpr int kHammerSwitches[3] = {56, 57, 58};
// The switches 56, 57 and 58 of each level (a Gray code).
constexpr uint8_t kHammerCode[7][3] = {{1, 1, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 0, 0}, {0, 1, 0}, {0, 1, 1}};
constexpr int kTopLevel = 6;
// HammerHit loads this count and HammerUpdate takes one off per update, so a ball that stays in
// contact over several updates is counted once.
constexpr uint8_t kHitCooldown = 5;
constexpr int kBounces = 3;

constexpr RSID kPostLampOn = RomRsid(0x117F, 0x46);
constexpr RSID kPostLampOff = RomRsid(0x117F, 0x45);
// IsSolenoidOn is asked with a number that starts at 0, one below the solenoid's own number.
constexpr int kPostLampSolenoidBit = 20; // solenoid 21
constexpr int kPostSwitch = 85, kPostSwitchInverse = 86;
constexpr float kSpinTake = 0.125f;
constexpr float kSpinKeep = 0.99f;
constexpr float kSpinFriction = 0.2f;

constexpr int kTrapSwitch = 68;
constexpr int kTrapSolenoidA = 6;
constexpr RSID kTrapSound = RomRsid(0x1187, 0x03);
constexpr RSID kLockShutSound = RomRsid(0x1187, 0x08);
constexpr RSID kLockOpenSound = RomRsid(0x1187, 0x09);

constexpr RSID kCoinSound = RomRsid(0x1187, 0x0F);
constexpr int kCoinSwitch = 43;
constexpr int kCoinSwitchMs = 150;
constexpr int kCoinSwitchDelay = 10;
constexpr float kCoinSpin = 0.7957747f;
constexpr float kRadians = 0.017453292f;

constexpr RSID kRopeLightBase = RomRsid(0x117F, 0x47);
constexpr int kRopeLightPictures = 4;
constexpr int kRopeSolenoidA = 22, kRopeSolenoidB = 23; // solenoids 23 and 24 (bits)

void PlaySound(RSID rsid) {
    TableSound_PlayResource(rsid, uint32_t(TableSound_EffectsVolume()));
}

// A missing object is logged and gives null, so the caller has to cope with a null actor.
CActor* NamedActor(const char* name) {
    CPBTableObject* object = gCurrentTable ? gCurrentTable->FindObject(name) : nullptr;
    if (!object) DebugLog("Jesmondale: the toy's object \"%s\" is missing", name);
    return object ? object->GetActor() : nullptr;
}

void Place(CActor* actor, const CVector3& at) {
    PBActor_MoveTo(actor, at);
    PBActor_RefreshVolume(actor);
}

// ---- Hammer ----

int HammerCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<JesmondaleHammerState>(toy);
    if (!s) return 0;
    const float* v = toy->params;
    // Level positions are worked out from this place, so it has to be read before
    // Jesmondale_SetHammerLevel below moves the actor.
    s->basePos = PBActor_Position(toy->GetActor());
    for (int i = 0; i < 6; ++i) s->thresholds[i] = v[i];
    s->stepX = v[6];
    s->stepY = v[7];
    s->elasticityLow = v[8];
    s->elasticityTop = v[9];
    s->fallStartSpeed = v[10];
    s->fallAccel = v[11];
    s->firstBounceHeight = v[12];
    // HammerUpdate uses the slope to find x from y during the fall. With no y step the slope is 0,
    // which avoids a division by zero and leaves x at its base.
    s->slope = s->stepY != 0.0f ? s->stepX / s->stepY : 0.0f;
    Jesmondale_SetHammerLevel(toy, 0);
    return 1;
}

int HammerHit(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<JesmondaleHammerState>(toy);
    const CPBBall* ball = s && contact ? Contact_Ball(*contact) : nullptr;
    if (!ball) return 1;
    const float v = ball->mVelocity.y;
    // Only a ball moving toward +y pushes the weight, and the cooldown must have run out.
    if (v <= 0.0f || s->hitCooldown != 0) return 1;
    // The cooldown starts even when the ball turns out to be too slow to move the weight.
    s->hitCooldown = kHitCooldown;
    int steps = 0;
    // The first threshold the speed stays below gives the number of steps. With thresholds 10, 20,
    // 30, 40, 50 and 60, a speed of 35 gives 3 steps, exactly 10 gives none, and 60 or more gives
    // 6. The search relies on the thresholds rising.
    if (v > s->thresholds[0]) {
        steps = 6;
        for (int i = 1; i < 6; ++i)
            if (v < s->thresholds[i]) {
                steps = i;
                break;
            }
    }
    const int level = std::min(s->level + steps, kTopLevel);
    if (level != s->level) Jesmondale_SetHammerLevel(toy, level);
    return 1;
}

// Starts the fall from wherever the weight is; HammerUpdate does the moving. The level and its
// switches stay as they are until the last bounce.
int HammerDrop(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<JesmondaleHammerState>(toy);
    if (!s || state != 1) return 1;
    s->bounceHeight = s->firstBounceHeight;
    s->bouncesLeft = kBounces;
    s->fallSpeed = s->fallStartSpeed;
    return 1;
}

int HammerUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<JesmondaleHammerState>(toy);
    if (!s) return 1;
    if (s->hitCooldown > 0) --s->hitCooldown;
    if (s->bouncesLeft == 0) return 1;
    const CVector3 at = PBActor_Position(toy->GetActor());
    float y = at.y - s->fallSpeed;
    s->fallSpeed += s->fallAccel;
    // Reaching the base uses up one of the three bounces and puts the weight straight at the
    // bounce height, which then halves. With a first height of 8, the first contact lifts it to 8,
    // the second to 4, and the third ends the fall.
    if (y <= s->basePos.y) {
        --s->bouncesLeft;
        y = s->basePos.y + s->bounceHeight;
        s->fallSpeed = s->fallStartSpeed;
        s->bounceHeight *= 0.5f;
        if (s->bouncesLeft == 0) {
            // Only now do the switches and the elasticity go back to level 0. y is set to the base
            // as well, so that the Place below does not lift the weight again.
            Jesmondale_SetHammerLevel(toy, 0);
            y = s->basePos.y;
        }
    }
    Place(toy->GetActor(), {(y - s->basePos.y) * s->slope + s->basePos.x, y, at.z});
    return 1;
}

int HammerReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<JesmondaleHammerState>(toy);
    if (!s || !ReelToys_ResetKind(kind)) return 1;
    Place(toy->GetActor(), s->basePos);
    s->hitCooldown = 0;
    Jesmondale_SetHammerLevel(toy, 0);
    // With no bounces left, HammerUpdate stops moving the weight, which ends a fall cut short by
    // the reset.
    s->bouncesLeft = 0;
    return 1;
}

// ---- Post ----

int PostCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<JesmondalePostState>(toy);
    if (!s) return 0;
    s->actor = toy->GetActor();
    CPBTableObject* base = gCurrentTable ? gCurrentTable->FindObject("SpinnerBase") : nullptr;
    if (!base) DebugLog("Jesmondale: the toy's object \"SpinnerBase\" is missing");
    // Without the base object the post still spins; PostUpdate then skips turning the base.
    s->baseActor = base ? base->GetActor() : nullptr;
    auto lamp = std::make_unique<CPBLamp>();
    lamp->Init(0, base ? base->mModel : nullptr, 0, kPostLampOn, kPostLampOff, kPBLampScripted);
    s->lamp = std::move(lamp);
    return 1;
}

// Turns a ball's hit into spin. Only the part of the velocity along the contact normal counts, and
// its cross product with the unit arm from the centre to the contact point gives the strength,
// signed by z. With the arm (1, 0, 0) and a push of (0, 8, 0), m is 8 and spinSpeed falls by 1, so
// the post's angle grows by 1 degree in the next update.
int PostSpin(CPBUnique* toy, ContactRecord* contact) {
    auto* s = PBUnique_State<JesmondalePostState>(toy);
    const CPBBall* ball = s && contact ? Contact_Ball(*contact) : nullptr;
    if (!ball) return 1;
    const CVector3 centre = PBActor_Position(Contact_SecondActor(*contact));
    const CVector3& n = Contact_Normal(*contact);
    const CVector3 along = n * ball->mVelocity.Dot(n);
    CVector3 r = Contact_Point(*contact) - centre;
    const float length = r.Length();
    // A contact point exactly at the centre leaves the arm at zero, so the hit adds no spin.
    if (length > 0.0f) r = r * (1.0f / length);
    const CVector3 c = r.Cross(along);
    const float m = c.z < 0.0f ? -c.Length() : c.Length();
    s->spinSpeed -= kSpinTake * m;
    return 1;
}

int PostUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<JesmondalePostState>(toy);
    if (!s) return 1;
    if (s->spinSpeed != 0.0f) {
        const CVector3 rot = PBActor_Rotation(s->actor);
        const float a = rot.z - s->spinSpeed;
        // fmod keeps the sign of its input, so a negative angle is moved up by 360. For a tiny
        // negative angle that sum can round to exactly 360, which the last check brings back to 0.
        float wrapped = std::fmod(a, 360.0f);
        if (wrapped < 0.0f) wrapped += 360.0f;
        if (wrapped >= 360.0f) wrapped -= 360.0f;
        PBActor_TurnTo(s->actor, {rot.x, rot.y, wrapped});
        if (s->baseActor) PBActor_TurnTo(s->baseActor, {rot.x, rot.y, wrapped});
        s->spinSpeed *= kSpinKeep;
        // Friction takes a fixed amount after the 1 percent loss and is held at 0, so the post
        // comes to rest instead of swinging between small speeds of opposite sign. At a frame
        // scale of 1, a speed of 10 becomes 9.9 and then 9.7.
        const float friction = kSpinFriction * gFrameScale;
        if (s->spinSpeed > 0.0f)
            s->spinSpeed = std::max(0.0f, s->spinSpeed - friction);
        else if (s->spinSpeed < 0.0f)
            s->spinSpeed = std::min(0.0f, s->spinSpeed + friction);
        // Written before the new pulse is worked out, so this switch gets the inverse of the pulse
        // from the previous moving update.
        Emu_SetSwitch(kPostSwitchInverse, s->pulse == 0 ? 1 : 0);
        // The pulse of the angle before it was brought into range: a negative one reads 0.
        const double tenths = std::trunc(double(a) * 10.0);
        // One pulse spans 15 degrees, the first half low and the second high, which makes 24
        // pulses a turn. An angle of 20 degrees is 200 tenths, phase 50, and reads 0; 22.6 degrees
        // is phase 76 and reads 1.
        const double phase = tenths < 0.0 || !std::isfinite(tenths) ? 0.0 : std::fmod(tenths, 150.0);
        s->pulse = phase < 75.0 ? 0 : 1;
        Emu_SetSwitch(kPostSwitch, s->pulse);
    }
    // This stands outside the spin block so that the lamp follows its solenoid while the post is
    // still.
    if (CPBLampBase* lamp = s->lamp.get()) {
        const int on = CPBTable::IsSolenoidOn(kPostLampSolenoidBit);
        lamp->state = uint8_t(on ? kPBLampOn : kPBLampOff);
        lamp->value = on;
        lamp->ApplyState();
        lamp->Update();
    }
    return 1;
}

// The kind is not looked at: any reset stops the spin, while the angle stays where it is.
int PostReset(CPBUnique* toy, int) {
    if (auto* s = PBUnique_State<JesmondalePostState>(toy)) {
        s->spinSpeed = 0.0f;
        s->pulse = 0;
    }
    return 1;
}

// ---- Trap ----

int TrapCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<JesmondaleTrapState>(toy);
    if (!s) return 0;
    const float* v = toy->params;
    s->holdOffset = {v[0], v[1], v[2]};
    s->ejectA = {v[3], v[4], v[5]};
    s->ejectB = {v[6], v[7], v[8]};
    s->clampHoldA = v[9];
    s->captureSpeed = v[10];
    auto trap = std::make_unique<CPBTrap>();
    trap->Create(nullptr, PBPlacement{{0, 0, 0}, {1, 1, 1}, {0, 0, 0}}, s->holdOffset, s->ejectA, s->captureSpeed,
                 0.0f, 0, PBBallStackDef{}, 1, s->ejectA, 0, s->ejectA, 0, 1);
    trap->mTable = gCurrentTable;
    trap->mSwitch = kTrapSwitch;
    trap->mSwitchContext = gCurrentTable;
    trap->mSwitchCallback = RouteObjectSwitch;
    trap->Reset(2);
    s->trap = std::move(trap);
    return 1;
}

CPBTrap* Trap(CPBUnique* toy) {
    auto* s = PBUnique_State<JesmondaleTrapState>(toy);
    return s ? s->trap.get() : nullptr;
}

int TrapUpdate(CPBUnique* toy) {
    if (CPBTrap* trap = Trap(toy)) trap->Update();
    return 1;
}

int TrapContact(CPBUnique* toy, ContactRecord* contact) {
    if (CPBTrap* trap = Trap(toy)) trap->OnBallContact(contact);
    return 1;
}

int TrapSolenoid(CPBUnique* toy, int state, int solenoid) {
    auto* s = PBUnique_State<JesmondaleTrapState>(toy);
    CPBTrap* trap = s ? s->trap.get() : nullptr;
    if (!trap) return 1;
    // The two coils share one trap, so the hold offset, sound, eject velocity and clamp time are
    // loaded for the calling solenoid first; OnSolenoid has to come last to work with them. Equal
    // minimum and maximum leave no spread in the eject.
    trap->mHoldOffset = s->holdOffset;
    const bool a = solenoid == kTrapSolenoidA;
    trap->mSolenoidSound = {uint8_t(a ? 2 : 0), int32_t(kTrapSound), int32_t(kTrapSound), 0, 0};
    trap->mEjectMin = trap->mEjectMax = a ? s->ejectA : s->ejectB;
    trap->mFreeFlightMs = a ? s->clampHoldA : 0.0f;
    trap->OnSolenoid(state, -1);
    return 1;
}

int TrapReset(CPBUnique* toy, int kind) {
    CPBTrap* trap = Trap(toy);
    if (trap && ReelToys_ResetKind(kind)) trap->Reset(kind);
    return 1;
}

// ---- Lock ----

struct LockState {
    uint8_t unused;
};

int LockCreate(CPBUnique* toy) {
    if (!PBUnique_MakeState<LockState>(toy)) return 0;
    toy->mAffectsPhysics = 1;
    return 1;
}

// The gate has no motion to play out: the solenoid switches its physics at once. States other than
// 0 and 1 change nothing.
int LockSolenoid(CPBUnique* toy, int state, int) {
    if (state == 0) {
        PlaySound(kLockShutSound);
        toy->mAffectsPhysics = 1;
    } else if (state == 1) {
        PlaySound(kLockOpenSound);
        toy->mAffectsPhysics = 0;
    }
    return 1;
}

int LockReset(CPBUnique* toy, int kind) {
    // Shuts the gate without the sound that the solenoid plays.
    if (ReelToys_ResetKind(kind)) toy->mAffectsPhysics = 1;
    return 1;
}

// ---- Lock drop ----

void DropPose(const JesmondaleLockDropState& s) {
    PBActor_MoveTo(s.actor, s.basePos);
    PBActor_TurnTo(s.actor, {s.baseRot.x, s.baseRot.y - s.tilt, s.baseRot.z});
    if (s.postActor) PBActor_MoveTo(s.postActor, {s.postBasePos.x, s.postBasePos.y + s.lift, s.postBasePos.z});
}

void DropRest(JesmondaleLockDropState& s) {
    s.phase = kJesmondaleLockUp;
    s.progress = s.lift = s.tilt = 0.0f;
    DropPose(s);
}

int DropCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<JesmondaleLockDropState>(toy);
    if (!s) return 0;
    s->speed = toy->params[0];
    s->liftMax = toy->params[1];
    s->tiltMax = toy->params[2];
    s->actor = toy->GetActor();
    s->postActor = NamedActor("RampLockPost");
    s->baseRot = PBActor_Rotation(s->actor);
    s->basePos = PBActor_Position(s->actor);
    s->postBasePos = PBActor_Position(s->postActor);
    // The rest poses above must be stored first, since DropRest places both parts from them.
    DropRest(*s);
    return 1;
}

// Changes only the phase and leaves progress alone, so a coil that switches in mid-move turns the
// part round from where it is. At a speed of 0.25 a full drop takes four updates; switched off
// after two, it is back up in two more.
int DropSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<JesmondaleLockDropState>(toy);
    if (!s) return 1;
    if (state == 0 && s->phase != kJesmondaleLockUp) s->phase = kJesmondaleLockRising;
    if (state == 1 && s->phase != kJesmondaleLockDown) s->phase = kJesmondaleLockDropping;
    return 1;
}

int DropUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<JesmondaleLockDropState>(toy);
    if (!s) return 1;
    if (s->phase == kJesmondaleLockRising) {
        s->progress -= s->speed;
        if (s->progress <= 0.0f) {
            s->progress = 0.0f;
            s->phase = kJesmondaleLockUp;
        }
    } else if (s->phase == kJesmondaleLockDropping) {
        s->progress += s->speed;
        if (s->progress >= 1.0f) {
            s->progress = 1.0f;
            s->phase = kJesmondaleLockDown;
        }
    } else {
        return 1;
    }
    // The update that reaches an end gets here with progress held at 0 or 1, so the final pose is
    // exact. Later updates return above without touching the actors.
    s->lift = s->liftMax * s->progress;
    s->tilt = s->tiltMax * s->progress;
    DropPose(*s);
    return 1;
}

int DropReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<JesmondaleLockDropState>(toy);
    if (s && ReelToys_ResetKind(kind)) DropRest(*s);
    return 1;
}

// ---- Coin ----

void CoinStop(CPBUnique* toy, JesmondaleCoinState& s) {
    s.active = 0;
    s.travel = s.speed = s.drop = 0.0f;
    toy->SetVisible(0);
}

int CoinCreate(CPBUnique* toy) {
    auto* s = PBUnique_MakeState<JesmondaleCoinState>(toy);
    if (!s) return 0;
    const float* v = toy->params;
    s->startSpeed = v[0];
    s->accel = v[1];
    s->maxSpeed = v[2];
    s->dropAccel = v[3];
    s->maxDrop = v[4];
    s->actor = toy->GetActor();
    s->basePos = PBActor_Position(s->actor);
    CActor* start = NamedActor("CoinStart");
    CActor* end = NamedActor("CoinEnd");
    s->hasPath = start && end ? 1 : 0;
    s->startPos = PBActor_Position(start);
    s->endPos = PBActor_Position(end);
    s->span = s->startPos - s->endPos;
    // Describes the path as z = lineSlope * y + lineBase. From y 10, z 4 to y 0, z -1 the slope is
    // 0.5 and the base -1. A path without any change in y becomes level at the start's z.
    s->lineSlope = s->span.y != 0.0f ? s->span.z / s->span.y : 0.0f;
    s->lineBase = s->startPos.z - s->startPos.y * s->lineSlope;
    s->spinFactor = kCoinSpin;
    CoinStop(toy, *s);
    s->switchDelay = 0;
    return 1;
}

int CoinSolenoid(CPBUnique* toy, int state, int) {
    auto* s = PBUnique_State<JesmondaleCoinState>(toy);
    // A coin already rolling is not restarted, and without both path objects none starts.
    if (!s || state != 1 || s->active || !s->hasPath) return 1;
    // CoinUpdate reads the actor's current z to work out the fall, so the coin must be back at its
    // base before the roll begins.
    PBActor_MoveTo(s->actor, s->basePos);
    s->active = 1;
    s->travel = 0.0f;
    s->speed = s->startSpeed;
    s->drop = 0.0f;
    s->switchDelay = kCoinSwitchDelay;
    toy->SetVisible(1);
    PlaySound(kCoinSound);
    return 1;
}

int CoinUpdate(CPBUnique* toy) {
    auto* s = PBUnique_State<JesmondaleCoinState>(toy);
    if (!s || !s->active) return 1;
    // With a delay of 10 the switch is pulsed in the tenth update of the roll. The count then
    // rests at 0 until the next start, so each roll pulses it at most once.
    if (s->switchDelay > 0 && --s->switchDelay <= 0) {
        s->switchDelay = 0;
        Emu_PulseSwitch(kCoinSwitch, kCoinSwitchMs);
    }
    const CVector3 at = PBActor_Position(s->actor);
    s->drop = std::min(s->drop + s->dropAccel, s->maxDrop);
    s->speed = std::min(s->speed + s->accel, s->maxSpeed);
    const float y = s->basePos.y - (s->travel + s->speed);
    s->travel += s->speed;
    float z = s->lineSlope * y + s->lineBase;
    // The coin falls faster and faster but not below the path. From z 5 with the path at 3, a drop
    // of 0.5 gives 4.5, while a drop of 3 would give 2 and the path's 3 is taken.
    if (at.z - s->drop > z) z = at.z - s->drop;
    PBActor_MoveTo(s->actor, {s->basePos.x, y, z});
    const CQuaternion q = PBActor_Orientation(s->actor);
    // A quaternion takes half the angle, hence the 0.5. A speed of 10 at a frame scale of 1 turns
    // the coin about 7.96 degrees around the x axis.
    const float h = s->spinFactor * s->speed * gFrameScale * kRadians * 0.5f;
    const float c = std::cos(h), sn = std::sin(h);
    if (CSimObject* sim = s->actor ? s->actor->GetTransform() : nullptr)
        sim->SetOrientation(
            CQuaternion{q.x * c + q.w * sn, q.y * c - q.z * sn, q.z * c + q.y * sn, q.w * c - q.x * sn});
    if (s->endPos.y > y) {
        // The coin is stopped before the table is told. CoinReset stops it without that call, so a
        // roll cut off by a reset is not counted.
        CoinStop(toy, *s);
        CPBTableJesmondale::OnCoinCollected();
    }
    return 1;
}

int CoinReset(CPBUnique* toy, int kind) {
    auto* s = PBUnique_State<JesmondaleCoinState>(toy);
    if (!s || !ReelToys_ResetKind(kind)) return 1;
    CoinStop(toy, *s);
    s->switchDelay = 0;
    return 1;
}

// ---- Rope light ----

int RopeLightCreate(CPBUnique* toy) {
    return LampPicture_Create(toy, kRopeLightBase, kRopeLightPictures);
}

int RopeLightUpdate(CPBUnique* toy) {
    const bool a = CPBTable::IsSolenoidOn(kRopeSolenoidA), b = CPBTable::IsSolenoidOn(kRopeSolenoidB);
    // Neither solenoid shows picture 0, both show 1, the first alone 2 and the second alone 3.
    int picture = a ? 2 : 0;
    if (b) picture = a ? 1 : 3;
    return LampPicture_Show(toy, picture);
}

} // namespace jesmondale_toys

// The destructors are defined here because the header only declares CPBLampBase and CPBTrap, and
// unique_ptr needs the complete types to delete them.
JesmondalePostState::~JesmondalePostState() = default;
JesmondaleTrapState::~JesmondaleTrapState() = default;

int Jesmondale_SetHammerLevel(CPBUnique* toy, int level) {
    using namespace jesmondale_toys;
    auto* s = PBUnique_State<JesmondaleHammerState>(toy);
    if (!s) return 1;
    // The level picks a row of kHammerCode, so it has to be in range before it is used.
    level = std::clamp(level, 0, kTopLevel);
    s->level = level;
    // Neighbouring levels differ in one switch only. Level 2, for example, sets 56 to 1, 57 to 0
    // and 58 to 1.
    for (int i = 0; i < 3; ++i) PBTable_SetSwitch(kHammerSwitches[i], kHammerCode[level][i]);
    toy->mPhysics.elasticity = level == kTopLevel ? s->elasticityTop : s->elasticityLow;
    Place(toy->GetActor(),
          {s->basePos.x + s->stepX * float(level), s->basePos.y + s->stepY * float(level), s->basePos.z});
    return 1;
}

int JesmondaleHammerSet(CPBUnique* toy) {
    using namespace jesmondale_toys;
    // The handlers go in the order create, update, contact, solenoid, reset, with nullptr for an
    // event a toy does not handle.
    return ReelToys_Install(toy, {HammerCreate, HammerUpdate, HammerHit, HammerDrop, HammerReset});
}

int JesmondalePostSet(CPBUnique* toy) {
    using namespace jesmondale_toys;
    return ReelToys_Install(toy, {PostCreate, PostUpdate, PostSpin, nullptr, PostReset});
}

int JesmondaleTrapSet(CPBUnique* toy) {
    using namespace jesmondale_toys;
    return ReelToys_Install(toy, {TrapCreate, TrapUpdate, TrapContact, TrapSolenoid, TrapReset});
}

int JesmondaleLockSet(CPBUnique* toy) {
    using namespace jesmondale_toys;
    return ReelToys_Install(toy, {LockCreate, nullptr, nullptr, LockSolenoid, LockReset});
}

int JesmondaleLockDropSet(CPBUnique* toy) {
    using namespace jesmondale_toys;
    return ReelToys_Install(toy, {DropCreate, DropUpdate, nullptr, DropSolenoid, DropReset});
}

int JesmondaleCoinSet(CPBUnique* toy) {
    using namespace jesmondale_toys;
    return ReelToys_Install(toy, {CoinCreate, CoinUpdate, nullptr, CoinSolenoid, CoinReset});
}

int JesmondaleRopeLightSet(CPBUnique* toy) {
    using namespace jesmondale_toys;
    return ReelToys_Install(toy, {RopeLightCreate, RopeLightUpdate});
}

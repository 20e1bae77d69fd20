/*
 * Runs the turret, which swings on a motor, catches a ball and fires it, and the cradle, which
 * only notes a touch. Solenoid starts and stops the motor and fires, Contact catches, and Update
 * moves the angle, reports the two angle switches, carries the held ball and runs the timers. Some
 * timers count milliseconds and others count updates. The table object is told about catches,
 * shots and cradle touches through its own fields.
 */
#include "tables/wpc/VantelmoorToys.h"

#include "engine/Random.h"
#include "objects/CPBBall.h"
#include "objects/CPBLamp.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "objects/PBObjectKit.h"
#include "platform/CSoundManager.h"
#include "platform/FrameTiming.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"
#include "tables/wpc/Vantelmoor.h"

#include <algorithm>
#include <cmath>

namespace vantelmoor_toys {

constexpr RSID kLampOn = RomRsid(0xE90, 0x9B), kLampOff = RomRsid(0xE90, 0x9A);
constexpr RSID kMotorSound = RomRsid(0xE9A, 1), kShotSound = RomRsid(0xE9A, 5);
constexpr int kLampSolenoidBit = 20; // solenoid 21
constexpr int32_t kShotHoldMs = 100;
constexpr int kMotorStopFrames = 3, kSoundStopFrames = 5;
constexpr float kRadians = 0.017453292f;

CPBTable* TableOf(const CPBUnique* toy) {
    return toy->mTable ? toy->mTable : gCurrentTable;
}

// Gives null when the toy stands on a table of another class, so callers test the result.
CPBTableVantelmoor* Vantelmoor(const CPBUnique* toy) {
    return dynamic_cast<CPBTableVantelmoor*>(TableOf(toy));
}

void Report(const CPBUnique* toy, int switchNumber, int closed) {
    if (CPBTable* table = TableOf(toy)) table->SetAnySwitch(switchNumber, closed);
}

void StopSound() {
    if (CSoundManager* sounds = TableSound_GetManager()) sounds->StopEffectVoice();
}

void SetWall(VantelmoorTurretState* s, int on) {
    if (s->wall) s->wall->mAffectsPhysics = on;
}

// Turns a vector about z and keeps its height: (10, 0) turned by 90 degrees becomes (0, 10).
CVector3 Turned(const CVector3& v, float degrees) {
    const float a = degrees * kRadians, c = std::cos(a), n = std::sin(a);
    return {v.x * c - v.y * n, v.x * n + v.y * c, v.z};
}

// The angle that the limits and switches use is in motor units; only this product is in degrees.
float TurnDegrees(const VantelmoorTurretState* s) {
    return s->angle * s->angleScale;
}

// Puts the ball at its stored offset, turned with the turret about basePos, and clears its
// velocities so that it does not drift off between updates.
void Hold(VantelmoorTurretState* s) {
    if (!s->heldBall) return;
    const CVector3 off = Turned(s->ballOffset, TurnDegrees(s));
    s->heldBall->SetPosition(s->basePos.x + off.x, s->basePos.y + off.y, s->basePos.z + off.z);
    PBBall_SetAllVelocities(s->heldBall, {});
    s->heldBall->mPrevFrameVelocity = {};
}

void Home(CPBUnique* toy, VantelmoorTurretState* s) {
    s->angle = 0.0f;
    s->direction = 1.0f;
    s->motorOn = s->motorStopFrames = s->startPauseMs = 0;
    s->homeState = 1;
    s->markState = 0;
    Report(toy, s->homeSwitch, 1);
    // The mark switch works the other way round from the home switch: it is closed away from the
    // mark, so at rest both are reported closed.
    Report(toy, s->markSwitch, 1);
    if (s->actor) PBActor_TurnTo(s->actor, s->baseRot);
    StopSound();
    SetWall(s, 0);
}

int Create(CPBUnique* toy) {
    VantelmoorTurretState* s = PBUnique_MakeState<VantelmoorTurretState>(toy);
    if (!s) return 0;
    const float* p = toy->params;
    s->maxAngle = p[0];
    s->speed = p[1];
    s->homeAngle = p[2];
    s->markAngle = p[3];
    s->homeSwitch = int32_t(p[4]);
    s->markSwitch = int32_t(p[5]);
    s->angleScale = p[6];
    s->shotSpeedMin = p[7];
    s->shotSpeedMax = p[8];
    s->wallMs = int32_t(p[10]);
    s->actor = toy->GetActor();
    s->basePos = PBActor_Position(s->actor);
    s->baseRot = PBActor_Rotation(s->actor);
    auto* lamp = new CPBLamp();
    lamp->Init(0, toy->mModel, 0, kLampOn, kLampOff, kPBLampScripted);
    s->lamp = lamp;
    const CPBTable* table = TableOf(toy);
    s->wall = table ? table->FindObject("TrapTurretWall") : nullptr;
    // Comes last because it uses the switch numbers, actor, base rotation and wall found above.
    Home(toy, s);
    return 1;
}

void CountDown(int32_t& ms) {
    ms = std::max(0, ms - gFrameTimeMs);
}

int Update(CPBUnique* toy) {
    VantelmoorTurretState* s = PBUnique_State<VantelmoorTurretState>(toy);
    if (!s) return 1;
    CountDown(s->shotHoldMs);
    // The motor runs on until the third update after the off call, and a new on call cancels the
    // stop, so short gaps between pulses do not halt the swing. The sound count starts in that
    // same update, so the sound ends four updates later.
    if (s->motorStopFrames > 0 && --s->motorStopFrames == 0) {
        s->motorOn = 0;
        if (s->motorSoundOn) s->motorSoundStopFrames = kSoundStopFrames;
    }
    if (s->motorSoundStopFrames > 0 && --s->motorSoundStopFrames == 0) {
        s->motorSoundOn = 0;
        StopSound();
    }
    if (s->wallMsLeft > 0) {
        s->wallMsLeft -= gFrameTimeMs;
        if (s->wallMsLeft < 1) {
            s->wallMsLeft = 0;
            SetWall(s, 0);
        }
    }
    CountDown(s->startPauseMs);
    if (s->motorOn) {
        if (s->startPauseMs == 0)
            s->angle += s->direction * s->speed * VantelmoorTurret_SpeedFactor(s->angle, s->maxAngle);
        // At either end the swing turns round, and the angle is pulled back into range so that an
        // overshoot is not carried along.
        if (s->angle >= s->maxAngle || s->angle <= 0.0f) {
            s->direction = -s->direction;
            s->angle = std::clamp(s->angle, 0.0f, std::max(0.0f, s->maxAngle));
        }
    }
    // Both angle switches are reported only when they change, with homeState and markState holding
    // the last report.
    if (!s->homeState && s->angle <= s->homeAngle) {
        s->homeState = 1;
        Report(toy, s->homeSwitch, 1);
    } else if (s->homeState && s->angle > s->homeAngle) {
        s->homeState = 0;
        Report(toy, s->homeSwitch, 0);
    }
    // The mark is a window of 5 units: with a markAngle of 60 the switch is open from 60 to 65 and
    // closed elsewhere.
    const bool onMark = s->angle >= s->markAngle && s->angle <= s->markAngle + 5.0f;
    if (!s->markState && onMark) {
        s->markState = 1;
        Report(toy, s->markSwitch, 0);
    } else if (s->markState && !onMark) {
        s->markState = 0;
        Report(toy, s->markSwitch, 1);
    }
    if (s->actor) PBActor_TurnTo(s->actor, {s->baseRot.x, s->baseRot.y, TurnDegrees(s) + s->baseRot.z});
    // Follows the turn, so the ball sits at this update's angle and not the last one's.
    Hold(s);
    if (s->lamp) {
        const int on = CPBTable::IsSolenoidOn(kLampSolenoidBit);
        s->lamp->state = uint8_t(on ? kPBLampOn : kPBLampOff);
        s->lamp->value = on;
        s->lamp->ApplyState();
        s->lamp->Update();
    }
    return 1;
}

int Contact(CPBUnique* toy, ContactRecord* contact) {
    VantelmoorTurretState* s = PBUnique_State<VantelmoorTurretState>(toy);
    // For 100 ms after a shot touches are ignored, or the ball on its way out would be caught
    // again.
    if (!s || !contact || s->shotHoldMs > 0) return 1;
    Report(toy, toy->mSwitch, 1);
    CPBBall* ball = Contact_Ball(*contact);
    // The switch is already reported by now; a second ball touches the turret but is not caught.
    if (s->heldBall || !ball) return 1;
    if (CPBTableVantelmoor* table = Vantelmoor(toy)) table->mBallInTurret = 1;
    s->heldBall = ball;
    const CVector3 at = PBActor_Position(ball->BallActor());
    s->ballOffset = {at.x - s->basePos.x, at.y - s->basePos.y, at.z - s->basePos.z};
    ball->mState = kPBBallCaptive;
    ball->SilenceRollSound();
    Hold(s);
    return 1;
}

int Solenoid(CPBUnique* toy, int state, int solenoid) {
    VantelmoorTurretState* s = PBUnique_State<VantelmoorTurretState>(toy);
    if (!s) return 1;
    // Solenoids above 2 drive the motor; the others fire the held ball.
    const bool motor = solenoid > 2;
    if (motor && state == 0 && s->motorOn) s->motorStopFrames = kMotorStopFrames;
    if (motor && state == 1) {
        if (s->angle == 0.0f && s->startPauseMs == 0 && s->direction > 0.0f) s->startPauseMs = 1;
        s->motorStopFrames = 0;
        s->motorOn = 1;
        if (!s->motorSoundOn) {
            s->motorSoundOn = 1;
            if (CSoundManager* sounds = TableSound_GetManager())
                sounds->PlayEffectVoice(kMotorSound, -1, nullptr);
        }
        s->motorSoundStopFrames = 0;
    }
    if (!motor && state == 1 && s->heldBall) {
        // The aim is the turret's full turn, negated for the sine and cosine below: at 0 degrees
        // the shot goes along +y, at 90 degrees along -x.
        const float a = -(TurnDegrees(s) + s->baseRot.z) * kRadians;
        // A draw of 0 gives the lowest speed and 32767 the highest; if the limits are the wrong
        // way round the speed is 0.
        const float v =
            s->shotSpeedMin > s->shotSpeedMax
                ? 0.0f
                : s->shotSpeedMin + float(RandomNext()) * (s->shotSpeedMax - s->shotSpeedMin) / 32767.0f;
        CPBBall* ball = s->heldBall;
        ball->mState = kPBBallInPlay;
        const CVector3 velocity = {std::sin(a) * v, std::cos(a) * v, 0.0f};
        ball->SetVelocity(velocity);
        ball->mPrevFrameVelocity = velocity;
        Report(toy, toy->mSwitch, 0);
        s->heldBall = nullptr;
        s->shotHoldMs = kShotHoldMs;
        TableSound_PlayResource(kShotSound, uint32_t(TableSound_EffectsVolume()));
        if (CPBTableVantelmoor* table = Vantelmoor(toy)) table->mBallInTurret = 0;
        // The wall becomes solid for wallMs, and Update opens it again.
        if (s->wall) {
            SetWall(s, 1);
            s->wallMsLeft = s->wallMs;
        }
    }
    return 1;
}

int Reset(CPBUnique* toy, int kind) {
    VantelmoorTurretState* s = PBUnique_State<VantelmoorTurretState>(toy);
    if (!s || !ReelToys_ResetKind(kind)) return 1;
    Home(toy, s);
    s->heldBall = nullptr;
    // Home has already stopped the sound; clearing the flag lets the next motor pulse start it
    // again.
    s->motorSoundOn = s->motorSoundStopFrames = 0;
    s->shotHoldMs = s->wallMsLeft = 0;
    return 1;
}

int CradleContact(CPBUnique* toy, ContactRecord*) {
    // The table counts this down once per frame and uses it to allow the turret camera in a
    // multiball.
    if (CPBTableVantelmoor* table = Vantelmoor(toy)) table->mCradleFrames = 5;
    return 1;
}

} // namespace vantelmoor_toys

// The lamp belongs to the state; the actor, wall and held ball are only pointed at.
VantelmoorTurretState::~VantelmoorTurretState() {
    delete lamp;
}

// With a maxAngle of 90 the factor is 0.5 both at 87.25 and at 3. The floors of 0.18 and 0.05 keep
// the turret creeping, since a factor of 0 at an end would leave it stuck there.
float VantelmoorTurret_SpeedFactor(float angle, float maxAngle) {
    if (angle >= maxAngle - 5.5f) return std::clamp((maxAngle - angle) / 5.5f, 0.18f, 1.0f);
    if (angle <= 6.0f) return std::clamp(angle / 6.0f, 0.05f, 1.0f);
    return 1.0f;
}

int VantelmoorTurretSet(CPBUnique* toy) {
    using namespace vantelmoor_toys;
    return ReelToys_Install(
        toy, {.create = Create, .update = Update, .contact = Contact, .solenoid = Solenoid, .reset = Reset});
}

int VantelmoorBallCradleSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.contact = vantelmoor_toys::CradleContact});
}

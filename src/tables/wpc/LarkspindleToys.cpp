/*
 * Gives the toys of table 40 their behaviour through callbacks that the functions at the end
 * install. Create callbacks fill a toy's state from its params, touch callbacks note a ball, start
 * a timer or work a sound, and update callbacks carry on from there. The vanish trigger and the
 * toggle ramp switch other objects, found by name, in and out of the physics. The lever is driven
 * from the table code through LarkspindleLeverKick, and its update does the moving.
 */
#include "tables/wpc/LarkspindleToys.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "objects/PBObjectKit.h"
#include "platform/CSoundManager.h"
#include "platform/FrameTiming.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/BallToys.h"
#include "tables/common/ReelToys.h"
#include "tables/common/RomTable.h"
#include "tables/common/SoundTriggers.h"

#include <algorithm>
#include <cmath>

// Shared by the loop triggers: while it is set, further touches of a start trigger do not start
// the sound over.
int32_t gLarkLoopSoundOn = 0;

namespace larkspindle_toys {

// The direction has length 1 (0.907 + 0.081 + 0.012 = 1), so the toy's strength is the speed that
// a kick adds.
constexpr CVector3 kKick = {0.952601f, 0.28379f, 0.109608f};
constexpr float kStillSpeed = -10.0f;
constexpr float kKickLimitX = 480.0f;
constexpr int kMagnetOffFrames = 5;
constexpr int kForwardSwitch = 33, kBackSwitch = 34, kLeverPulseMs = 100;
constexpr RSID kLoopSound = RomRsid(0x10A6, 6);
constexpr int32_t kAnyHoldMs = 250, kFallingHoldMs = 1000;
constexpr float kImpactSpeed = 100.0f;

float Length(const CVector3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

CPBTableObject* Find(const CPBUnique* toy, const char* name) {
    const CPBTable* table = toy && toy->mTable ? toy->mTable : gCurrentTable;
    return table ? table->FindObject(name) : nullptr;
}

void SetActive(CPBTableObject* object, int active) {
    if (object) object->mAffectsPhysics = active;
}

int AnswerContact(CPBUnique*, ContactRecord*) {
    return 1;
}

// ---- Magnet ----

int MagnetCreate(CPBUnique* toy) {
    LarkspindleMagnetState* s = PBUnique_MakeState<LarkspindleMagnetState>(toy);
    if (!s) return 0;
    s->strength = toy->params[0];
    s->intervalMs = int32_t(toy->params[1]);
    return 1;
}

// Switching off only starts a count: magnetOn stays set until MagnetUpdate has counted 5 frames,
// so a touch just after a short pulse can still be kicked.
int MagnetSolenoid(CPBUnique* toy, int state, int) {
    LarkspindleMagnetState* s = PBUnique_State<LarkspindleMagnetState>(toy);
    if (!s) return 1;
    if (state == 1)
        s->magnetOn = 1;
    else
        s->offFrames = kMagnetOffFrames;
    return 1;
}

int MagnetTouch(CPBUnique* toy, ContactRecord* contact) {
    LarkspindleMagnetState* s = PBUnique_State<LarkspindleMagnetState>(toy);
    if (s && contact)
        if (CPBBall* ball = Contact_Ball(*contact)) s->ball = ball;
    return 1;
}

int MagnetUpdate(CPBUnique* toy) {
    LarkspindleMagnetState* s = PBUnique_State<LarkspindleMagnetState>(toy);
    if (!s) return 1;
    if (s->offFrames > 0 && --s->offFrames == 0) s->magnetOn = 0;
    // The magnet rests for intervalMs after a kick, and a ball noted meanwhile is dropped when the
    // hold runs below zero. A hold of 100 with 16 ms frames ends on the seventh update, at -12.
    if (s->holdMs >= 1) {
        s->holdMs -= gFrameTimeMs;
        if (s->holdMs < 0) {
            s->holdMs = 0;
            s->ball = nullptr;
        }
        return 1;
    }
    if (s->ball && s->magnetOn) {
        CVector3 v = s->ball->mVelocity;
        // A ball coming in against the kick loses its whole velocity first; otherwise part of the
        // kick would go into braking it.
        if (v.x < kStillSpeed) v = {};
        v = {v.x + s->strength * kKick.x, v.y + s->strength * kKick.y, v.z + s->strength * kKick.z};
        const float length = Length(v), most = s->ball->mMaxSpeed;
        // Scales the result down to the ball's limit, then caps x. From rest with strength 1000
        // and limit 800, (952.6, 283.8, 109.6) becomes (762.1, 227.0, 87.7), and x is then cut to
        // 480. A kick within the limit gets neither step.
        if (length > most && length > 0.0f) {
            const float f = most / length;
            v = {v.x * f, v.y * f, v.z * f};
            v.x = std::min(v.x, kKickLimitX);
        }
        PBBall_SetAllVelocities(s->ball, v);
        s->holdMs = s->intervalMs;
    }
    s->ball = nullptr;
    return 1;
}

int MagnetReset(CPBUnique* toy, int kind) {
    LarkspindleMagnetState* s = PBUnique_State<LarkspindleMagnetState>(toy);
    // The values go by position and must follow the order of the struct's fields. The strength and
    // the interval are carried over because they were read from the params at creation.
    if (s && ReelToys_ResetKind(kind)) *s = {0, nullptr, s->strength, 0, s->intervalMs, 0};
    return 1;
}

// ---- Plunger lever ----

int LeverCreate(CPBUnique* toy) {
    LarkspindleLeverState* s = PBUnique_MakeState<LarkspindleLeverState>(toy);
    if (!s) return 0;
    s->holdTime = int32_t(toy->params[0]);
    s->limit = toy->params[1];
    s->speed = toy->params[2];
    s->actor = toy->GetActor();
    const CVector3 rest = PBActor_Rotation(s->actor);
    s->baseRot[0] = rest.x;
    s->baseRot[1] = rest.y;
    s->baseRot[2] = rest.z;
    return 1;
}

// Runs the lever out to plus or minus limit, holds it for holdTime milliseconds and brings it
// back, moving by speed on each update. With limit 10 and speed 3 the offset goes 3, 6, 9, 10, and
// after the hold 7, 4, 1, 0.
int LeverUpdate(CPBUnique* toy) {
    LarkspindleLeverState* s = PBUnique_State<LarkspindleLeverState>(toy);
    if (!s) return 1;
    switch (s->state) {
    case kLeverPulling:
        s->offset += s->speed;
        if (s->offset >= s->limit) {
            s->state = kLeverPulled;
            s->offset = s->limit;
            s->holdMs = s->holdTime;
        }
        break;
    case kLeverPushing:
        s->offset -= s->speed;
        if (s->offset <= -s->limit) {
            s->state = kLeverPushed;
            s->offset = -s->limit;
            s->holdMs = s->holdTime;
        }
        break;
    case kLeverPulled:
    case kLeverPushed:
        if (s->holdMs >= 1) s->holdMs -= gFrameTimeMs;
        if (s->holdMs <= 0) {
            s->holdMs = 0;
            s->state = kLeverReturning;
        }
        return 1;
    case kLeverReturning:
        // Within one step of rest the offset snaps to 0, since another full step could carry it
        // past and leave the lever swinging.
        if (std::fabs(s->offset) <= s->speed) {
            s->offset = 0.0f;
            s->state = kLeverRest;
        } else {
            s->offset += s->offset > 0.0f ? -s->speed : s->speed;
        }
        break;
    default:
        return 1;
    }
    PBActor_TurnTo(s->actor, {s->baseRot[0], s->baseRot[1] + s->offset, s->baseRot[2]});
    PBActor_RefreshVolume(s->actor);
    return 1;
}

int LeverReset(CPBUnique* toy, int kind) {
    LarkspindleLeverState* s = PBUnique_State<LarkspindleLeverState>(toy);
    if (s && ReelToys_ResetKind(kind)) {
        s->state = kLeverRest;
        s->offset = 0.0f;
    }
    return 1;
}

// ---- Vanishing ramp and its trigger ----

int RampUpdate(CPBUnique* toy) {
    VanishRampState* s = PBUnique_State<VanishRampState>(toy);
    if (!s) return 1;
    // A touching ball that moves towards negative y takes the ramp out of the physics. This update
    // does not put it back.
    if (s->ball && s->ball->mVelocity.y < 0.0f) toy->mAffectsPhysics = 0;
    s->ball = nullptr;
    return 1;
}

int TriggerCreate(CPBUnique* toy) {
    LarkspindleTriggerState* s = PBUnique_MakeState<LarkspindleTriggerState>(toy);
    if (!s) return 0;
    s->minSpeed = toy->params[0];
    s->time = int32_t(toy->params[1]);
    SetActive(Find(toy, "VanishRampA"), 0);
    return 1;
}

int TriggerTouch(CPBUnique* toy, ContactRecord* contact) {
    LarkspindleTriggerState* s = PBUnique_State<LarkspindleTriggerState>(toy);
    const CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    // A ball must move towards positive y and faster than minSpeed to bring the ramp in; each such
    // touch restarts the full time. That time must be above 0, because TriggerUpdate skips a timer
    // at 0 and would not take the ramp out.
    if (!s || !ball || ball->mVelocity.y <= 0.0f || Length(ball->mVelocity) <= s->minSpeed) return 1;
    s->timerMs = s->time;
    SetActive(Find(toy, "VanishRampA"), 1);
    return 1;
}

int TriggerUpdate(CPBUnique* toy) {
    LarkspindleTriggerState* s = PBUnique_State<LarkspindleTriggerState>(toy);
    if (!s || s->timerMs <= 0) return 1;
    s->timerMs -= gFrameTimeMs;
    if (s->timerMs < 1) {
        s->timerMs = 0;
        SetActive(Find(toy, "VanishRampA"), 0);
    }
    return 1;
}

int TriggerReset(CPBUnique* toy, int) {
    if (LarkspindleTriggerState* s = PBUnique_State<LarkspindleTriggerState>(toy)) s->timerMs = 0;
    SetActive(Find(toy, "VanishRampA"), 0);
    return 1;
}

// ---- Toggle ramp: the metal ramp, or the hole under it ----

void ShowRamp(const CPBUnique* toy, bool ramp) {
    SetActive(Find(toy, "ColMetalRamp"), ramp ? 1 : 0);
    SetActive(Find(toy, "ColMetalRampHole"), ramp ? 0 : 1);
}

int ToggleCreate(CPBUnique* toy) {
    VanishRampState* s = PBUnique_MakeState<VanishRampState>(toy);
    if (!s) return 0;
    s->slowSpeed = toy->params[0];
    s->hideTime = int32_t(toy->params[1]);
    ShowRamp(toy, true);
    return 1;
}

// A ball that is slow or moves towards positive x opens the hole and starts hideCountdown, which
// counts updates, not milliseconds. With hideTime 3, the next three updates without a touch count
// down to 0 and the fourth brings the ramp back.
int ToggleUpdate(CPBUnique* toy) {
    VanishRampState* s = PBUnique_State<VanishRampState>(toy);
    if (!s) return 1;
    if (s->ball) {
        if (Length(s->ball->mVelocity) < s->slowSpeed || s->ball->mVelocity.x > 0.0f) {
            s->hideCountdown = s->hideTime;
            ShowRamp(toy, false);
        }
        s->ball = nullptr;
    } else if (s->hideCountdown > 0) {
        --s->hideCountdown;
    } else {
        ShowRamp(toy, true);
    }
    return 1;
}

int ToggleReset(CPBUnique* toy, int kind) {
    VanishRampState* s = PBUnique_State<VanishRampState>(toy);
    // Resets that ReelToys_ResetKind does not rate as 2 leave the hole and its countdown as they
    // are.
    if (!s || ReelToys_ResetKind(kind) != 2) return 1;
    s->hideCountdown = 0;
    s->ball = nullptr;
    ShowRamp(toy, true);
    return 1;
}

// ---- Sound trigger ----

int SoundTouch(CPBUnique* toy, ContactRecord* contact) {
    DirectionalSoundTriggerState* s = PBUnique_State<DirectionalSoundTriggerState>(toy);
    // Touches are ignored while holdOff runs, so a ball lying on the trigger does not repeat the
    // sound at each contact. The wait is 250 ms when any contact counts and 1000 ms when the ball
    // must be moving towards negative y.
    if (!s || s->holdOff != 0) return 1;
    if (s->direction == 0) {
        TableSound_PlayImpact(&toy->mSound, kImpactSpeed);
        s->holdOff = kAnyHoldMs;
        return 1;
    }
    const CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    if (!ball || !(ball->mVelocity.y < 0.0f)) return 1;
    TableSound_PlayImpact(&toy->mSound, kImpactSpeed);
    s->holdOff = kFallingHoldMs;
    return 1;
}

// ---- Loop triggers ----

void StopLoopSound() {
    gLarkLoopSoundOn = 0;
    if (CSoundManager* sounds = TableSound_GetManager()) sounds->StopEffectVoice();
}

int LoopCreate(CPBUnique* toy) {
    LarkspindleLoopState* s = PBUnique_MakeState<LarkspindleLoopState>(toy);
    if (s) s->isStart = int32_t(toy->params[0]);
    return s ? 1 : 0;
}

int LoopTouch(CPBUnique* toy, ContactRecord*) {
    const LarkspindleLoopState* s = PBUnique_State<LarkspindleLoopState>(toy);
    if (!s) return 1;
    if (!s->isStart) {
        StopLoopSound();
        return 1;
    }
    if (gLarkLoopSoundOn) return 1;
    if (CSoundManager* sounds = TableSound_GetManager()) sounds->PlayEffectVoice(kLoopSound, 1, nullptr);
    gLarkLoopSoundOn = 1;
    return 1;
}

int LoopReset(CPBUnique*, int) {
    StopLoopSound();
    return 1;
}

} // namespace larkspindle_toys

// The switch is pulsed whatever the lever is doing, even without a lever state. The lever turns
// round from its present offset if it was moving the other way, but one already held at the wanted
// end is left alone and its hold is not renewed.
void LarkspindleLeverKick(CPBTableObject* lever, int direction) {
    using namespace larkspindle_toys;
    LarkspindleLeverState* s = PBUnique_State<LarkspindleLeverState>(dynamic_cast<CPBUnique*>(lever));
    if (direction == 0) {
        Emu_PulseSwitch(kForwardSwitch, kLeverPulseMs);
        if (s && s->state != kLeverPushed) s->state = kLeverPushing;
    } else {
        Emu_PulseSwitch(kBackSwitch, kLeverPulseMs);
        if (s && s->state != kLeverPulled) s->state = kLeverPulling;
    }
}

int LarkspindleMagnetSet(CPBUnique* toy) {
    using namespace larkspindle_toys;
    // The callbacks go by position: create, update, touch, solenoid, reset.
    return ReelToys_Install(toy, {MagnetCreate, MagnetUpdate, MagnetTouch, MagnetSolenoid, MagnetReset});
}

int LarkspindlePlungerLeverSet(CPBUnique* toy) {
    using namespace larkspindle_toys;
    return ReelToys_Install(toy, {LeverCreate, LeverUpdate, nullptr, nullptr, LeverReset});
}

int LarkspindleVanishRampSet(CPBUnique* toy) {
    return ReelToys_Install(toy, {VanishRamp_OnCreate, larkspindle_toys::RampUpdate, VanishRamp_OnActorEvent,
                                  nullptr, VanishRamp_OnReset});
}

int LarkspindleVanishTriggerSet(CPBUnique* toy) {
    using namespace larkspindle_toys;
    return ReelToys_Install(toy, {TriggerCreate, TriggerUpdate, TriggerTouch, nullptr, TriggerReset});
}

int LarkspindleToggleRampSet(CPBUnique* toy) {
    using namespace larkspindle_toys;
    // The state type and the touch callback are shared with the vanishing ramp, so changing either
    // affects both toys.
    return ReelToys_Install(toy, {ToggleCreate, ToggleUpdate, VanishRamp_OnActorEvent, nullptr, ToggleReset});
}

int LarkspindleSoundTriggerSet(CPBUnique* toy) {
    ReelToys_Install(toy,
                     {DirectionalSoundTrigger_OnCreate, SoundTrigger_CountDown<DirectionalSoundTriggerState>,
                      larkspindle_toys::SoundTouch});
    // This has to follow the install, so that a reset callback set there does not remain.
    toy->onReset = nullptr;
    return 1;
}

int LarkspindleLoopTriggerSet(CPBUnique* toy) {
    using namespace larkspindle_toys;
    return ReelToys_Install(toy, {LoopCreate, nullptr, LoopTouch, nullptr, LoopReset});
}

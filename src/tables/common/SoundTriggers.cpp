/*
 * Makes toys that play their own sound when touched, then stay silent for a hold-off. Each setter
 * installs a create, an update and a contact handler; these meet only in the toy's state, where
 * the contact handler starts the hold-off and the update runs it down. Two kinds share one contact
 * routine, while the directional kind also tests the ball's velocity.
 */
#include "tables/common/SoundTriggers.h"

#include "objects/CPBBall.h"
#include "objects/CPBUnique.h"
#include "platform/FrameTiming.h"
#include "table/TableSound.h"
#include "tables/common/ReelToys.h"

namespace sound_triggers {

// A fixed speed is passed for every hit, so the ball's real speed plays no part.
constexpr float kImpactSpeed = 100.0f;

// Plays the toy's hit sound when its hold-off is over and the ball (when asked for) is falling.
int Sound(CPBUnique* toy, const ContactRecord* contact, bool fallingOnly) {
    SoundTriggerState* state = PBUnique_State<SoundTriggerState>(toy);
    if (!state || state->holdOff != 0) return 1;
    if (fallingOnly) {
        const CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
        if (!ball || !(ball->mVelocity.z < 0.0f)) return 1;
    }
    TableSound_PlayImpact(&toy->mSound, kImpactSpeed);
    // Set only after a sound has been played, so a rejected contact doesn't lengthen the silence.
    state->holdOff = kSoundTriggerHoldOffMs;
    return 1;
}

} // namespace sound_triggers

// Must end at exactly 0, since the contact handlers test for non-zero: 10 ms left and a 16 ms
// frame would give -6, which the early return would then never change, muting the toy for good.
void SoundTrigger_CountDownMs(int32_t& holdOff) {
    if (holdOff <= 0) return;
    holdOff -= gFrameTimeMs;
    if (holdOff < 0) holdOff = 0;
}

int SoundTrigger_OnCreate(CPBUnique* toy) {
    if (SoundTriggerState* state = PBUnique_MakeState<SoundTriggerState>(toy)) state->holdOff = 0;
    return 1;
}

int SoundTrigger_OnUpdate(CPBUnique* toy) {
    return SoundTrigger_CountDown<SoundTriggerState>(toy);
}

int DirectionalSoundTrigger_OnCreate(CPBUnique* toy) {
    // The direction is read once, here, with any fraction dropped; later changes to the parameter
    // have no effect.
    if (DirectionalSoundTriggerState* state = PBUnique_MakeState<DirectionalSoundTriggerState>(toy))
        state->direction = int32_t(toy->params[0]);
    return 1;
}

int DirectionalSoundTrigger_OnActorEvent(CPBUnique* toy, ContactRecord* contact) {
    DirectionalSoundTriggerState* s = PBUnique_State<DirectionalSoundTriggerState>(toy);
    const CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    // A ball is required even for direction 0, which accepts any velocity.
    if (!s || s->holdOff != 0 || !ball) return 1;
    if (!SoundTrigger_DirectionMatches(s->direction, ball->mVelocity)) return 1;
    TableSound_PlayImpact(&toy->mSound, sound_triggers::kImpactSpeed);
    s->holdOff = kSoundTriggerHoldOffMs;
    return 1;
}

int DirectionalSoundTriggerSet(CPBUnique* toy) {
    ReelToys_Install(toy,
                     {DirectionalSoundTrigger_OnCreate, SoundTrigger_CountDown<DirectionalSoundTriggerState>,
                      DirectionalSoundTrigger_OnActorEvent});
    toy->onReset = nullptr;
    return 1;
}

int FallSoundTrigger_OnActorEvent(CPBUnique* toy, ContactRecord* contact) {
    return sound_triggers::Sound(toy, contact, true);
}

// Without the falling test the contact isn't examined, so one with no ball sounds too.
int ImpactSoundTrigger_OnActorEvent(CPBUnique* toy, ContactRecord* contact) {
    return sound_triggers::Sound(toy, contact, false);
}

int FallSoundTriggerSet(CPBUnique* toy) {
    ReelToys_Install(toy, {SoundTrigger_OnCreate, SoundTrigger_OnUpdate, FallSoundTrigger_OnActorEvent});
    toy->onReset = nullptr;
    return 1;
}

int ImpactSoundTriggerSet(CPBUnique* toy) {
    ReelToys_Install(toy, {SoundTrigger_OnCreate, SoundTrigger_OnUpdate, ImpactSoundTrigger_OnActorEvent});
    toy->onReset = nullptr;
    return 1;
}

// The comparisons are strict, so a ball with no speed along the chosen axis doesn't match; a
// direction outside 0 to 6 never matches.
bool SoundTrigger_DirectionMatches(int direction, const CVector3& v) {
    switch (direction) {
    case 0:
        return true;
    case 1:
        return v.z < 0.0f;
    case 2:
        return v.z > 0.0f;
    case 3:
        return v.y < 0.0f;
    case 4:
        return v.y > 0.0f;
    case 5:
        return v.x < 0.0f;
    case 6:
        return v.x > 0.0f;
    default:
        return false;
    }
}

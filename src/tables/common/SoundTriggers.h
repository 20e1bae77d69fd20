#pragma once

// The sound-trigger toys several tables register under their own set names: a toy whose only job
// is the toy object's own hit sound (TableSound_PlayImpact at speed 100), at most once a second.
//   FallSoundTriggerSet   sounds when a falling ball (vertical velocity below 0) touches it;
//   ImpactSoundTriggerSet sounds for any touching ball.
// Their create and update callbacks are shared with the trigger-like toys of other tables, which
// give them a contact callback of their own; a toy with a state of its own counts its hold-off
// with SoundTrigger_CountDown<TheirState> (a field `holdOff` in ms).

#include "engine/Vector.h"
#include "objects/CPBUnique.h"

#include <cstdint>

struct SoundTriggerState {
    int32_t holdOff; // ms; 0: a sound may play
};

constexpr int32_t kSoundTriggerHoldOffMs = 1000;

// The state with its hold-off at 0. 1.
int SoundTrigger_OnCreate(CPBUnique* toy);
// The hold-off counted down by the frame time, never below 0. 1.
int SoundTrigger_OnUpdate(CPBUnique* toy);
int FallSoundTrigger_OnActorEvent(CPBUnique* toy, ContactRecord* contact);
int ImpactSoundTrigger_OnActorEvent(CPBUnique* toy, ContactRecord* contact);

// The setters: create and update above, the contact of the set, no solenoid and no reset
// callbacks, the state freed with the toy. 1.
int FallSoundTriggerSet(CPBUnique* toy);
int ImpactSoundTriggerSet(CPBUnique* toy);

// The state of a sound trigger that sounds for balls moving one way: its hold-off and the
// direction (the toy's first value, whole: 0 any, 1 falling, 2 rising, 3 toward -y, 4 toward +y,
// 5 toward -x, 6 toward +x). Its create callback makes it with the hold-off at 0.
struct DirectionalSoundTriggerState {
    int32_t holdOff;
    int32_t direction;
};
int DirectionalSoundTrigger_OnCreate(CPBUnique* toy);
// A ball's velocity goes the direction's way (the numbers above; any other never matches).
bool SoundTrigger_DirectionMatches(int direction, const CVector3& velocity);
// Sounds for a ball moving its way (any other direction value: never), once a second.
int DirectionalSoundTrigger_OnActorEvent(CPBUnique* toy, ContactRecord* contact);
// The setter: the create above, the hold-off counted down, that contact; no reset. 1.
int DirectionalSoundTriggerSet(CPBUnique* toy);

// The update of a toy whose state block of type T keeps a millisecond hold-off `holdOff`.
void SoundTrigger_CountDownMs(int32_t& holdOff);
template <class T> int SoundTrigger_CountDown(CPBUnique* toy);

template <class T> int SoundTrigger_CountDown(CPBUnique* toy) {
    if (T* state = PBUnique_State<T>(toy)) SoundTrigger_CountDownMs(state->holdOff);
    return 1;
}

/*
 * Plays timed lists of sound events, one running list per channel slot. Start finds the key's
 * first step through the index, stores its value as pending and arms a time. When that time
 * arrives, Advance sends the pending value to the action callback, loads the next step and arms
 * again, until the list ends. BuildIndex must have run before Start can find a step. With
 * SoundEventScript_BindChannel as the arm function, the channel's position watch calls back
 * through the one shared bound pointer into Advance.
 */
#include "boards/SoundEventScript.h"

#include "emu/core/SoundChannels.h"

namespace sound_event_script {

// The script that channel callbacks reach: the last one that bound a channel.
CSoundEventScript* gBound = nullptr;

bool IsControl(int32_t value) {
    return value == 0x100 || value == 0x101;
}
bool IsMarker(int32_t value) {
    return value == 0x200 || value == 0x201;
}

} // namespace sound_event_script

CSoundEventScript::CSoundEventScript(const SoundEventStep* steps, int32_t stepCount, int32_t keyLimit,
                                     SoundEventAction action, SoundEventArm arm, SoundEventStop stop,
                                     SoundEventChannelOf channelOf)
    : mSteps(steps), mStepCount(steps && stepCount > 0 ? stepCount : 0),
      mKeyLimit(keyLimit > 0 ? keyLimit : 0), mAction(action), mArm(arm), mStop(stop), mChannelOf(channelOf),
      mIndex(nullptr), mSlots{} {
    for (int i = 0; i < SOUND_EVENT_SLOTS; i++) mSlots[i].SlotNumber = static_cast<uint32_t>(i);
}

CSoundEventScript::~CSoundEventScript() {
    // Reset calls the stop callback for each slot while the object still exists; clearing the
    // bound pointer then makes later channel callbacks answer 0.
    Reset();
    if (sound_event_script::gBound == this) sound_event_script::gBound = nullptr;
}

int CSoundEventScript::BuildIndex() {
    if (!mIndex) return 0;
    for (int32_t k = 0; k < mKeyLimit; k++) mIndex[k] = -1;
    // A key below 1 ends the table, so key 0 is not indexed and a cleared slot, whose Key is 0,
    // finds no step. When a key occurs again later, its first place is kept.
    for (int32_t i = 0; i < mStepCount && mSteps[i].Key >= 1; i++) {
        const int32_t key = mSteps[i].Key;
        if (key < mKeyLimit && mIndex[key] == -1) mIndex[key] = i;
    }
    return 1;
}

const SoundEventStep* CSoundEventScript::FindStep(int key, int position) const {
    if (!mIndex || key < 0 || key >= mKeyLimit || position < 0) return nullptr;
    const int32_t first = mIndex[key];
    // Comparing with the remaining count avoids adding first and position before the sum is known
    // to fit.
    if (first < 0 || position >= mStepCount - first) return nullptr;
    const SoundEventStep* step = &mSteps[first + position];
    // A key's steps must stand next to each other: the first step with another key ends the list.
    return step->Key == key ? step : nullptr;
}

// StartPosition and the substitution fields are left alone; Start relies on this, as it reads
// StartPosition after stopping the slot.
void CSoundEventScript::StopSlot(int slot) {
    if (slot < 0 || slot >= SOUND_EVENT_SLOTS) return;
    SoundEventSlot& s = mSlots[slot];
    if (mStop) mStop(static_cast<int>(s.SlotNumber));
    s.Value = 0;
    s.Key = 0;
    s.Position = 0;
    s.TimeBase = 0.0f;
    s.LoopMark = 0;
}

int CSoundEventScript::Reset() {
    for (int i = 0; i < SOUND_EVENT_SLOTS; i++) {
        SoundEventSlot& s = mSlots[i];
        s.SlotNumber = static_cast<uint32_t>(i);
        if (mStop) mStop(i);
        s.Value = 0;
        s.Key = 0;
        s.Position = 0;
        s.To = 0;
        s.StartPosition = 0;
    }
    return 1;
}

int CSoundEventScript::Start(int key) {
    if (key < 0 || key >= mKeyLimit || !mChannelOf) return 1;
    const int channel = mChannelOf(key);
    const bool hasSlot = channel >= 0 && channel < SOUND_EVENT_SLOTS;
    const SoundEventStep* first = FindStep(key, 0);
    if (!first) {
        // A key without steps acts as a stop for its channel. Position is at least 1 while a list
        // runs, so an idle slot is not stopped again.
        if (hasSlot && mSlots[channel].Position > 0) StopSlot(channel);
        return 1;
    }
    // A first step with no positive time is sent at once and uses no slot, so a list already
    // running on that channel goes on.
    if (first->Time <= 0.0f) {
        if (first->Value >= 0 && first->Value < 0x100 && mAction) mAction(static_cast<uint8_t>(first->Value));
        return 1;
    }
    if (!hasSlot) return 1;
    StopSlot(channel);
    SoundEventSlot& s = mSlots[channel];
    s.Key = key;
    s.Value = static_cast<uint32_t>(first->Value);
    s.Position = 1;
    // StartPosition works once: the first step's value stays pending, and the list then continues
    // from that position instead of step 1.
    if (s.StartPosition > 0) {
        s.Position = s.StartPosition;
        s.StartPosition = 0;
    }
    if (mArm) mArm(channel, first->Time, this);
    return 1;
}

int CSoundEventScript::Advance(int slot) {
    if (slot < 0 || slot >= SOUND_EVENT_SLOTS) return 0;
    SoundEventSlot& s = mSlots[slot];
    const uint32_t prev = s.Value;
    // Value is the step armed last time, due now. The unsigned comparison keeps controls, markers
    // and negative values away from the action callback.
    if (prev < 0x100) {
        uint8_t value = static_cast<uint8_t>(prev & 0xFF);
        if (s.Substitute && value == s.From) value = s.To;
        if (mAction) mAction(value);
    }

    const SoundEventStep* step = FindStep(s.Key, s.Position);
    if (!step) {
        // The slot is cleared before EndHook runs, so the hook finds it idle.
        if (mStop) mStop(slot);
        s.Value = 0;
        s.Key = 0;
        s.Position = 0;
        s.TimeBase = 0.0f;
        s.LoopMark = 0;
        if (s.EndHook) s.EndHook();
        return 0;
    }
    s.Value = static_cast<uint32_t>(step->Value);

    int result = 1;
    if (!sound_event_script::IsControl(step->Value)) {
        if (step->Time <= 0.0f) {
            StopSlot(slot);
            if (s.EndHook) s.EndHook();
            return 0;
        }
        s.Position++;
    } else {
        int position = 0;
        if (step->Value == 0x100) {
            // A jump back by more steps than a list can hold finds nothing.
            const float back = step->Time;
            // Position still indexes the control step here: at 5, a Time of -3 goes to step 2. A
            // Time of zero or more restarts the list at step 0.
            position = back < 0.0f ? (back > -1.0e6f ? s.Position + static_cast<int>(back) : -1) : 0;
        } else {
            position = s.LoopMark;
        }
        step = FindStep(s.Key, position);
        if (!step) {
            StopSlot(slot);
            return 0;
        }
        s.Value = static_cast<uint32_t>(step->Value);
        // Position must point past the step just loaded, as on the plain path, or the next call
        // would load the same step again.
        s.Position = position + 1;
        result = sound_event_script::IsMarker(static_cast<int32_t>(prev)) ? 1 : -1;
    }

    // Computed before a 0x201 marker moves TimeBase, so the marker itself is still timed from the
    // old base.
    const float time = step->Time - s.TimeBase;
    if (sound_event_script::IsMarker(step->Value)) {
        result = -1;
        if (step->Value == 0x201 && s.Position > 1) {
            // Position is already past the marker, so Position - 2 is the step before it and
            // LoopMark the step after it. If the step before has time 4.0, a following step at 6.0
            // is armed with 2.0.
            if (const SoundEventStep* back = FindStep(s.Key, s.Position - 2)) s.TimeBase = back->Time;
            s.LoopMark = s.Position;
        }
    }
    if (mArm) mArm(slot, time, this);
    return result;
}

void SoundEventScript_BindChannel(int channel, float time, CSoundEventScript* script) {
    // The pointer is set even when the channel is out of range and no watch is armed.
    sound_event_script::gBound = script;
    if (channel >= 0 && channel < SOUND_EVENT_SLOTS)
        Emu_ArmPositionWatch(channel, time, SoundEventScript_OnChannelEnd);
}

int SoundEventScript_OnChannelEnd(int channel) {
    return sound_event_script::gBound ? SoundEventScript_Advance(channel) : 0;
}

int SoundEventScript_Advance(int slot) {
    CSoundEventScript* script = sound_event_script::gBound;
    return script ? script->Advance(slot) : 0;
}

void SoundEventScript_UnbindChannel(int channel) {
    // Removes the watch only; the bound script stays and still serves the other channels.
    Emu_ClearPositionWatch(channel);
}

CSoundEventScript* SoundEventScript_Bound() {
    return sound_event_script::gBound;
}

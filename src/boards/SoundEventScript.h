#pragma once

// Timed replies of a sound board that is not emulated: per sound command (its key) a list of
// steps, each a byte handed to an action callback once the sound channel playing the command has
// played the step's time. A table module owns one script, starts it with every sound command it
// passes on and resets it when the machine's sounds stop. The channel voices call back from the
// main thread's audio update.

#include <cstdint>

struct SoundEventStep {
    int32_t Key;   // sound command; a key below 1 ends the list
    int32_t Value; // 0x00-0xFF a byte for the action; 0x100, 0x101, 0x200, 0x201 control values
    float Time;    // seconds of playback from the start of the sound; for 0x100 a step count
};
static_assert(sizeof(SoundEventStep) == 12, "a step is 12 bytes");

class CSoundEventScript;

using SoundEventAction = void (*)(uint8_t value);
using SoundEventArm = void (*)(int slot, float time, CSoundEventScript* script);
using SoundEventStop = void (*)(int slot);
using SoundEventChannelOf = int (*)(int key);

constexpr int SOUND_EVENT_SLOTS = 12;

struct SoundEventSlot {
    uint32_t Value;      // value of the step that is due next
    uint32_t SlotNumber; // its channel, 0..11
    int32_t Key;         // the script being played (0 idle)
    int32_t Position;    // index, within the key's steps, of the step after the due one
    uint32_t Substitute; // nonzero: an action byte equal to From is sent as To
    uint8_t From;
    uint8_t To;
    int32_t StartPosition; // above 0 at the next start: the script begins there (then 0)
    void (*EndHook)();     // called when the slot's script ends
    float TimeBase;        // subtracted from step times (set by 0x201 markers)
    int32_t LoopMark;      // position remembered by a 0x201 marker
};

class CSoundEventScript {
public:
    CSoundEventScript(const SoundEventStep* steps, int32_t stepCount, int32_t keyLimit,
                      SoundEventAction action, SoundEventArm arm, SoundEventStop stop,
                      SoundEventChannelOf channelOf);
    // Stops the slots and forgets the channel binding when it names this script.
    ~CSoundEventScript();
    CSoundEventScript(const CSoundEventScript&) = delete;
    CSoundEventScript& operator=(const CSoundEventScript&) = delete;

    // 0 without an index array; else fills it with each key's first step position (-1 none).
    int BuildIndex();
    const SoundEventStep* FindStep(int key, int position) const;
    void StopSlot(int slot);
    int Reset();
    int Start(int key);
    // The slot's next step: 1 armed, 0 ended, -1 armed with no further call until armed again.
    int Advance(int slot);

    const SoundEventStep* mSteps;
    int32_t mStepCount;
    int32_t mKeyLimit;
    SoundEventAction mAction;
    SoundEventArm mArm;
    SoundEventStop mStop;
    SoundEventChannelOf mChannelOf;
    int32_t* mIndex; // key limit entries, allocated by the owner
    SoundEventSlot mSlots[SOUND_EVENT_SLOTS];
};

// Remembers the script and arms the voice of a channel below 12 to call
// SoundEventScript_OnChannelEnd(channel) once time seconds of its sound have played.
void SoundEventScript_BindChannel(int channel, float time, CSoundEventScript* script);
// The channel voice's callback: the remembered script's Advance, or 0 without one.
int SoundEventScript_OnChannelEnd(int channel);
// Advance of the remembered script; 0 without one or for a slot outside 0..11.
int SoundEventScript_Advance(int slot);
// Clears the position watch of a channel's voice (the stop callback of the scripts).
void SoundEventScript_UnbindChannel(int channel);
// The script that channel callbacks reach (null when none).
CSoundEventScript* SoundEventScript_Bound();

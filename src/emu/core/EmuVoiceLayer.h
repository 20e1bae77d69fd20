#pragma once

// The platform's sound voices as the emulated sound board uses them. The channels hold the
// platform's voice records (VoiceRecord, opaque here) and reach them only through this
// interface, whose calls are the platform's voice operations and the few record fields the
// sound layer reads or writes. The platform installs its implementation with Emu_SetVoiceLayer;
// without one, every channel stays without a voice and plays nothing.

#include <cstdint>

struct VoiceRecord;

// End, progress and position callbacks of a voice: called with one argument (0 for the end and
// progress callbacks, the watch's argument for the position watch).
using EmuVoiceCallback = int (*)(int argument);

class IEmuVoiceLayer {
public:
    virtual ~IEmuVoiceLayer() = default;

    // ---- Operations ----
    // Audio_AllocVoice: a cleared record (gains 1.0, RepeatCount 1, in use); 0 when none is free.
    virtual int AllocVoice(VoiceRecord** out) = 0;
    // Audio_FreeVoice: clears the auto-free flag, destroys the source voice, marks the record
    // free and clears the handle; 0 when destroying failed.
    virtual int FreeVoice(VoiceRecord** handle) = 0;
    // Audio_DestroyVoice: stops (0 when the stop fails) and destroys the source voice; frees an
    // auto-free record. The end callback is not called.
    virtual int DestroyVoice(VoiceRecord* voice) = 0;
    // Audio_PlayOnVoice, Audio_PlayOnVoiceFrom: start a sound resource on the voice (from a
    // position in seconds, rounded down to a multiple of 128 samples); 0 when it cannot start.
    virtual int PlayOnVoice(VoiceRecord* voice, uint32_t rsid) = 0;
    virtual int PlayOnVoiceFrom(VoiceRecord* voice, uint32_t rsid, float seconds) = 0;
    // Audio_FadeVolume: a linear fade of the voice's gain to percent x 0.01 over durationMs.
    virtual int FadeVolume(VoiceRecord* voice, int percent, int durationMs) = 0;
    // The current gain, both channel gains and the fade target become gain (ending any fade);
    // on a playing voice the channel gains reach the source voice at once (SetChannelVolumes).
    virtual void SetVolumes(VoiceRecord* voice, float gain) = 0;

    // ---- Record fields ----
    virtual int IsInUse(VoiceRecord* voice) = 0;
    virtual int IsPlaying(VoiceRecord* voice) = 0;
    virtual int IsAutoFree(VoiceRecord* voice) = 0;
    virtual float CurrentVolume(VoiceRecord* voice) = 0;
    virtual float TargetVolume(VoiceRecord* voice) = 0;
    virtual void SetRepeatCount(VoiceRecord* voice, int count) = 0; // 1 once, 0 for ever
    virtual void SetEndCallback(VoiceRecord* voice, EmuVoiceCallback callback) = 0;
    virtual void SetProgress(VoiceRecord* voice, float fraction, EmuVoiceCallback callback) = 0;
    // Clears every position-watch field and sets the watch's argument.
    virtual void ClearPositionWatch(VoiceRecord* voice, int argument) = 0;
    // Clears the position watch as above, then arms it: once seconds of the voice's sound have
    // played, callback(argument) runs (on the main thread's audio update), and again on later
    // updates until it answers a negative value. A layer without position watches ignores it.
    virtual void ArmPositionWatch(VoiceRecord* voice, float seconds, EmuVoiceCallback callback,
                                  int argument) {
        (void)voice;
        (void)seconds;
        (void)callback;
        (void)argument;
    }
    virtual uint32_t SamplesPlayed(VoiceRecord* voice) = 0; // since the source voice last started
    virtual uint32_t SampleRate(VoiceRecord* voice) = 0;    // of the sound it plays; 0 without one
    virtual uint32_t SoundRsid(VoiceRecord* voice) = 0;     // the sound last started
};

void Emu_SetVoiceLayer(IEmuVoiceLayer* layer);
IEmuVoiceLayer* Emu_GetVoiceLayer();

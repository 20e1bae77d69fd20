/*
 * Lets the emulated sound channels play through the platform's audio voices by way of one shared
 * adapter object. Allocation, playback and fades are passed on to the Audio functions, while
 * volumes, callbacks and position data are read or written straight in the VoiceRecord. The
 * adapter has no data of its own, so what must last between calls lives in the voice.
 * Emu_UsePlatformVoices makes it the active layer through Emu_SetVoiceLayer.
 */
#include "emu/core/EmuPlatformVoices.h"

#include "emu/core/EmuVoiceLayer.h"
#include "platform/AudioVoices.h"

namespace {

class PlatformVoiceLayer final : public IEmuVoiceLayer {
public:
    int AllocVoice(VoiceRecord** out) override { return Audio_AllocVoice(out); }
    int FreeVoice(VoiceRecord** handle) override { return Audio_FreeVoice(handle); }
    int DestroyVoice(VoiceRecord* voice) override { return Audio_DestroyVoice(voice); }
    int PlayOnVoice(VoiceRecord* voice, uint32_t rsid) override { return Audio_PlayOnVoice(voice, rsid); }
    int PlayOnVoiceFrom(VoiceRecord* voice, uint32_t rsid, float seconds) override {
        return Audio_PlayOnVoiceFrom(voice, rsid, seconds);
    }
    int FadeVolume(VoiceRecord* voice, int percent, int durationMs) override {
        // A null voice would fade every voice; the channels never mean that.
        if (!voice) return 0;
        return Audio_FadeVolume(voice, percent, durationMs);
    }
    // Also ends a fade in progress: current and target volume become equal and the step zero, so
    // nothing is left to ramp.
    void SetVolumes(VoiceRecord* voice, float gain) override {
        if (!voice) return;
        voice->mVolume = gain;
        voice->mChannelVolumes[0] = gain;
        voice->mChannelVolumes[1] = gain;
        voice->mTargetVolume = gain;
        voice->mFadeStep = 0.0f;
        // A voice that isn't playing, or has no source voice yet, only has its record changed;
        // otherwise the new levels go to the host at once.
        if (voice->mPlaying && voice->mSourceVoice)
            Host_AudioVoiceSetVolumes(voice->mSourceVoice, 2, voice->mChannelVolumes);
    }

    int IsInUse(VoiceRecord* voice) override { return voice && voice->mInUse ? 1 : 0; }
    int IsPlaying(VoiceRecord* voice) override { return voice && voice->mPlaying ? 1 : 0; }
    int IsAutoFree(VoiceRecord* voice) override { return voice && voice->mAutoFree ? 1 : 0; }
    float CurrentVolume(VoiceRecord* voice) override { return voice ? voice->mVolume : 0.0f; }
    float TargetVolume(VoiceRecord* voice) override { return voice ? voice->mTargetVolume : 0.0f; }
    void SetRepeatCount(VoiceRecord* voice, int count) override {
        if (voice) voice->mRepeatCount = count;
    }
    void SetEndCallback(VoiceRecord* voice, EmuVoiceCallback callback) override {
        if (voice) voice->mOnFinished = callback;
    }
    void SetProgress(VoiceRecord* voice, float fraction, EmuVoiceCallback callback) override {
        if (!voice) return;
        voice->mPositionMark = fraction;
        voice->mOnPosition = callback;
    }
    void ClearPositionWatch(VoiceRecord* voice, int argument) override {
        if (!voice) return;
        voice->mEventPosition = 0;
        voice->mOnEvent = nullptr;
        voice->mEventLastSeen = 0;
        voice->mEventCounted = 0;
        voice->mEventTime = 0.0f;
        voice->mEventPositionKnown = 0;
        voice->mEventDone = 0;
        voice->mEventArgument = argument;
    }
    void ArmPositionWatch(VoiceRecord* voice, float seconds, EmuVoiceCallback callback,
                          int argument) override {
        if (!voice) return;
        // Must come before the two assignments below, because it wipes the callback and the time;
        // done last, it would leave the watch disarmed.
        ClearPositionWatch(voice, argument);
        voice->mOnEvent = callback;
        voice->mEventTime = seconds;
    }
    uint32_t SamplesPlayed(VoiceRecord* voice) override { return voice ? voice->mSamplesPlayed : 0; }
    uint32_t SampleRate(VoiceRecord* voice) override {
        // Zero stands for no voice or no sound on it, so check the rate before dividing by it.
        return voice && voice->mSound ? voice->mSound->sampleRate : 0;
    }
    uint32_t SoundRsid(VoiceRecord* voice) override { return voice ? voice->mRsid : 0; }
};

PlatformVoiceLayer gPlatformVoices;

} // namespace

IEmuVoiceLayer* Emu_PlatformVoiceLayer() {
    return &gPlatformVoices;
}

void Emu_UsePlatformVoices() {
    Emu_SetVoiceLayer(&gPlatformVoices);
}

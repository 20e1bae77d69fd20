/*
 * Plays ambient sound, music and effects on voice and stream records, with volumes kept per slot
 * in mVolumes. Start creates the records and loads the volumes; the play calls copy the slot's
 * volume into a record before starting it, and ApplyVolume changes what is already sounding.
 * Update has to run once per frame, because it counts down the delayed music stop. Stopping keeps
 * the records for the next play, while Release also frees the voices.
 */
#include "platform/CSoundManager.h"

#include "engine/CSettingsFile.h"
#include "platform/FrameTiming.h"

namespace {

constexpr const char kSetupFile[] = "PC11\\setup.txt";
constexpr uint32_t kDefaultVolume = 50;
constexpr int32_t kVolumeFadeMs = 500;
constexpr int32_t kMusicFadeInMs = 100;

// Indices into mVolumes and mFileVolumes. They differ from the public category numbers, so a
// category has to go through SlotOf first.
enum : int { kAmbient = 0, kEffects = 1, kMusic = 2 };

int SlotOf(int32_t category) {
    switch (category) {
    case kSoundCategoryEffects:
        return kEffects;
    case kSoundCategoryAmbient:
        return kAmbient;
    case kSoundCategoryMusic:
        return kMusic;
    default:
        // Marks an unknown category; callers must test for it before indexing.
        return -1;
    }
}

float Gain(uint32_t percent) {
    return float(percent) * 0.01f;
}

// Gains of a record, applied at once when it plays.
void SetGains(VoiceRecord* voice, uint32_t percent) {
    const float gain = Gain(percent);
    // Current and target volume are set alike, so no difference is left to fade. A voice that is
    // not playing just keeps the gains in its record.
    voice->mVolume = voice->mTargetVolume = gain;
    voice->mChannelVolumes[0] = voice->mChannelVolumes[1] = gain;
    if (voice->mPlaying && voice->mSourceVoice)
        Host_AudioVoiceSetVolumes(voice->mSourceVoice, voice->mSound ? voice->mSound->channels : 2,
                                  voice->mChannelVolumes);
}

// Clearing the flags makes ApplyVolume and the playing queries treat the stream as stopped. The
// stream record stays for the next play.
void StopStream(StreamRecord* stream) {
    if (!stream) return;
    Audio_DestroyVoice(stream->mVoice);
    stream->mActive = stream->mActive2 = 0;
}

} // namespace

CSoundManager::CSoundManager() {
    mMusicRsid = -1;
    mAmbientRsid = -1;
    mMusicStream = mAmbientStream = nullptr;
    mAmbientVoice = mEffectVoice = nullptr;
    for (int i = 0; i < 3; ++i) mVolumes[i] = mFileVolumes[i] = kDefaultVolume;
    mStarted = 0;
    mAmbientOnStream = 1;
    mMusicStopDelay.pending = 0;
    mMusicStopDelay.delayMs = 0;
    mAmbientPlaying = mMusicPlaying = 0;
}

CSoundManager::~CSoundManager() {
    Release();
}

int CSoundManager::Start(int32_t ambientOnStream) {
    // Once started, later calls answer 1 and ignore the argument until Release clears mStarted.
    if (mStarted) return 1;
    mStarted = 1;
    mAmbientOnStream = uint32_t(ambientOnStream);
    mMusicStopDelay.pending = 0;
    mMusicStopDelay.delayMs = 0;
    mAmbientPlaying = mMusicPlaying = 0;

    int ok = 1;
    // The ambient sound uses either a stream or a voice, and just the chosen one is created here.
    // Release does not free streams, so after a restart an existing one is reused.
    if (mAmbientOnStream) {
        if (!mAmbientStream && !Audio_CreateStream(&mAmbientStream)) ok = 0;
    } else {
        if (!mAmbientVoice && !Audio_AllocVoice(&mAmbientVoice)) ok = 0;
    }
    if (!mMusicStream && !Audio_CreateStream(&mMusicStream)) ok = 0;
    if (!mEffectVoice && !Audio_AllocVoice(&mEffectVoice)) ok = 0;
    if (!SoundManager_LoadVolumes(this)) ok = 0;
    return ok;
}

int SoundManager_LoadVolumes(CSoundManager* manager) {
    if (!manager) return 0;
    CSettingsFile file;
    // A failed open leaves the volumes as they were, which after construction means 50 each.
    if (!file.Open(kSetupFile, 0)) return 0;
    // In slot order, since the loop index selects both the key and the volume.
    static const char* const kKeys[3] = {"Volume_Ambient", "Volume_SoundFx", "Volume_Music"};
    for (int i = 0; i < 3; ++i) {
        int error = 0;
        const int value = file.GetInt(kKeys[i], &error);
        // A value that cannot be read becomes 50; others keep their low byte, so 300 would become
        // 44.
        const uint32_t volume = error ? kDefaultVolume : uint32_t(value) & 0xFF;
        manager->mVolumes[i] = manager->mFileVolumes[i] = volume;
    }
    return 1;
}

// The stop comes when the remaining time drops below zero, not at zero. With a delay of 100 ms and
// frames of 16 ms, 4 ms remain after six updates and the seventh stops the music.
int CSoundManager::Update() {
    if (mMusicStopDelay.pending) {
        mMusicStopDelay.delayMs -= gFrameTimeMs;
        if (mMusicStopDelay.delayMs < 0) {
            // Cleared here because StopMusic does not reset the timer; otherwise it would be
            // called again on each update.
            mMusicStopDelay.pending = 0;
            mMusicStopDelay.delayMs = 0;
            StopMusic();
        }
    }
    return 1;
}

// A second call replaces the running delay rather than adding to it.
void CSoundManager::StopMusicAfter(int32_t delayMs) {
    mMusicStopDelay.pending = 1;
    mMusicStopDelay.delayMs = delayMs;
}

// Without apply the value is just stored and is heard the next time something plays in that
// category.
void CSoundManager::SetVolume(int32_t category, int32_t value, int32_t apply) {
    const int slot = SlotOf(category);
    if (slot >= 0) mVolumes[slot] = uint32_t(value) & 0xFF;
    if (apply) ApplyVolume(category, value);
}

// The effect voice and an ambient voice change at once, while active streams fade over 500 ms. An
// idle stream is skipped, as the next play call takes the stored volume anyway.
void CSoundManager::ApplyVolume(int32_t category, int32_t value) {
    const int slot = SlotOf(category);
    if (slot < 0) return;
    mVolumes[slot] = uint32_t(value) & 0xFF;
    const int32_t percent = int32_t(mVolumes[slot]);
    switch (slot) {
    case kEffects:
        if (mEffectVoice) Audio_SetVoiceVolume(mEffectVoice, percent);
        break;
    case kAmbient:
        if (!mAmbientOnStream) {
            if (mAmbientVoice) Audio_SetVoiceVolume(mAmbientVoice, percent);
        } else if (mAmbientStream && mAmbientStream->mActive) {
            Audio_FadeVolume(mAmbientStream->mVoice, percent, kVolumeFadeMs);
        }
        break;
    case kMusic:
        if (mMusicStream && mMusicStream->mActive)
            Audio_FadeVolume(mMusicStream->mVoice, percent, kVolumeFadeMs);
        break;
    }
}

int CSoundManager::PlaySound(RSID rsid, float scale) {
    const float volume = float(mVolumes[kEffects]) * scale;
    // The range test keeps the cast defined; NaN fails it and gives 0. A volume of 50 with scale
    // 0.5 gives 25.
    const int32_t percent = volume > 0.0f && volume < 2147483648.0f ? int32_t(volume) : 0;
    return PlaySoundResource(rsid, uint32_t(percent) & 0xFF);
}

// On a stream repeatCount and finished are not used: the loop count is set to its maximum and no
// callback is stored. The voice path uses both.
int CSoundManager::PlayAmbient(RSID rsid, int32_t repeatCount, AudioCallback finished) {
    mAmbientPlaying = 1;
    int ok;
    if (mAmbientOnStream) {
        if (!mAmbientStream) return 0;
        SetGains(mAmbientStream->mVoice, mVolumes[kAmbient]);
        mAmbientStream->mLoopCount = 0xFFFFFFFFu;
        ok = Audio_PlayStream(mAmbientStream, rsid);
    } else {
        if (!mAmbientVoice) return 0;
        mAmbientVoice->mRepeatCount = repeatCount;
        mAmbientVoice->mOnFinished = finished;
        SetGains(mAmbientVoice, mVolumes[kAmbient]);
        ok = Audio_PlayOnVoice(mAmbientVoice, rsid);
    }
    if (!ok) return 0;
    mAmbientRsid = rsid;
    return 1;
}

// Cancels a pending delayed stop first, so a delay set for the previous track cannot cut off the
// new one. mMusicRsid and mMusicPlaying change only on success.
int CSoundManager::PlayMusic(RSID rsid) {
    mMusicStopDelay.pending = 0;
    mMusicStopDelay.delayMs = 0;
    if (!mMusicStream) return 0;
    SetGains(mMusicStream->mVoice, mVolumes[kMusic]);
    const int ok = Audio_PlayStream(mMusicStream, rsid);
    mMusicStream->mLoopCount = 1;
    Audio_FadeVolume(mMusicStream->mVoice, int32_t(mVolumes[kMusic]), kMusicFadeInMs);
    if (!ok) return 0;
    mMusicRsid = rsid;
    mMusicPlaying = 1;
    return 1;
}

int CSoundManager::PlayEffectVoice(RSID rsid, int32_t repeatCount, AudioCallback finished) {
    if (!mEffectVoice) return 0;
    // Repeat count, gains and callback are put in the record before playback starts, so the new
    // sound does not begin with those of the last one.
    mEffectVoice->mRepeatCount = repeatCount;
    SetGains(mEffectVoice, mVolumes[kEffects]);
    mEffectVoice->mOnFinished = finished;
    return Audio_PlayOnVoice(mEffectVoice, rsid);
}

// Answers 1 even if nothing was playing, and leaves mAmbientRsid at the last sound.
int CSoundManager::StopAmbient() {
    if (mAmbientOnStream)
        StopStream(mAmbientStream);
    else if (mAmbientVoice)
        Audio_DestroyVoice(mAmbientVoice);
    mAmbientPlaying = 0;
    return 1;
}

int CSoundManager::StopMusic() {
    StopStream(mMusicStream);
    mMusicPlaying = 0;
    return 1;
}

int CSoundManager::StopEffectVoice() {
    if (mEffectVoice) Audio_DestroyVoice(mEffectVoice);
    return 1;
}

int CSoundManager::StopAll() {
    StopAmbient();
    StopMusic();
    mMusicPlaying = 0;
    if (mEffectVoice) Audio_DestroyVoice(mEffectVoice);
    return 1;
}

// The flag alone is not enough: PlayAmbient sets it before playback has succeeded, and a sound can
// end by itself. The record is therefore asked too. Volume 0 counts as not playing, as it does for
// music.
bool CSoundManager::IsAmbientPlaying() const {
    if (!mAmbientPlaying || mVolumes[kAmbient] == 0) return false;
    if (mAmbientOnStream) return mAmbientStream && mAmbientStream->mActive;
    return mAmbientVoice && mAmbientVoice->mPlaying;
}

bool CSoundManager::IsMusicPlaying() const {
    return mMusicPlaying && mMusicStream && mMusicStream->mActive && mVolumes[kMusic] != 0;
}

// Sounds are stopped before their voices are freed. Clearing mStarted keeps a second call, such as
// the destructor's after an explicit Release, from freeing the voices twice, and lets Start run
// again.
void CSoundManager::Release() {
    StopAmbient();
    StopMusic();
    mMusicPlaying = 0;
    if (mStarted) {
        if (!mAmbientOnStream) Audio_FreeVoice(&mAmbientVoice);
        Audio_FreeVoice(&mEffectVoice);
        mStarted = 0;
    }
}

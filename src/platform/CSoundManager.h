#pragma once

#include "engine/CObject.h"
#include "engine/ResourceArchive.h"
#include "platform/AudioVoices.h"

#include <cstdint>

// The application's sound service: one ambient sound (streamed or on a voice), one music track
// (streamed), one dedicated sound-effect voice and fire-and-forget effects, each category with
// its own volume in percent (read from "PC11\setup.txt").

// Volume categories of SetVolume and ApplyVolume.
enum : int32_t {
    kSoundCategoryEffects = 1,
    kSoundCategoryAmbient = 2,
    kSoundCategoryMusic = 3,
};

class CSoundManager : public CObject {
public:
    CSoundManager();
    ~CSoundManager() override;
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    const char* GetClassName() const override { return "CSoundManagerVolleyball"; }
    int GetClassId() const override { return 5; }
    virtual int Reserved3(int32_t argument) = 0;
    // Creates the voices and streams once and loads the volumes. 1 when all of them were
    // available and the setup file opened; the steps run regardless.
    virtual int Start(int32_t ambientOnStream);
    virtual int Update();
    virtual int Reserved6() { return 0; }
    virtual int Reserved7() { return 0; }

    void SetVolume(int32_t category, int32_t value, int32_t apply);
    void ApplyVolume(int32_t category, int32_t value);
    int PlaySound(RSID rsid, float scale);
    int PlayAmbient(RSID rsid, int32_t repeatCount, AudioCallback finished);
    int PlayMusic(RSID rsid);
    int PlayEffectVoice(RSID rsid, int32_t repeatCount, AudioCallback finished);
    int StopAll();
    int StopAmbient();
    int StopEffectVoice();
    int StopMusic();
    bool IsAmbientPlaying() const;
    bool IsMusicPlaying() const;
    // Stops the ambient sound and the music and, once started, frees the voices.
    void Release();

    // Stops the music after the given time (the delayed music stop; Start and PlayMusic cancel
    // it).
    void StopMusicAfter(int32_t delayMs);

    int32_t mMusicRsid;
    int32_t mAmbientRsid;
    StreamRecord* mMusicStream;
    StreamRecord* mAmbientStream;
    VoiceRecord* mAmbientVoice;
    VoiceRecord* mEffectVoice;
    uint32_t mVolumes[3];     // ambient, sound effects, music
    uint32_t mFileVolumes[3]; // the same, as last read from the setup file
    uint32_t mStarted;
    uint32_t mAmbientOnStream;
    struct {
        uint32_t pending;
        int32_t delayMs;
    } mMusicStopDelay;
    uint32_t mAmbientPlaying;
    uint32_t mMusicPlaying;
};

class CSoundManagerVolleyball : public CSoundManager {
public:
    int Reserved3(int32_t argument) override { return 0; }
    int Start(int32_t ambientOnStream) override { return CSoundManager::Start(ambientOnStream); }
    int Update() override { return CSoundManager::Update(); }
};

// Loads the three volumes from "PC11\setup.txt" into the manager; 1 when the file opened.
int SoundManager_LoadVolumes(CSoundManager* manager);

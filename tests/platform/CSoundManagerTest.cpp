/*
 * Drives a sound manager through starting, volumes, ambient, music and effects, and checks the
 * results in its fields and in mixed samples. A test usually packs its sounds, gets the manager
 * from the fixture, calls Start and then plays. Volumes are whole percentages at index 0 for
 * ambient, 1 for effects and 2 for music, and reach a voice as a gain of volume / 100. Streamed
 * sound needs ServiceFrame to get going, so the streaming tests alternate it with mixing or call
 * it before they look at the playing state.
 */
#include "platform/CSoundManager.h"

#include "SoundFixture.h"

namespace c_sound_manager_test {

class CSoundManagerTest : public SoundFixture {
protected:
    void TearDown() override {
        delete mManager; // before the voices go
        mManager = nullptr;
        SoundFixture::TearDown();
    }

    void WriteSetup(const std::string& text) { mDir.Write("PC11/setup.txt", text); }

    // Builds the manager on the first call and hands back the same one afterwards, so a test can
    // write its setup file and pack sounds beforehand. The fixture owns it: TearDown deletes it.
    CSoundManager* Manager() {
        if (!mManager) mManager = new CSoundManagerVolleyball();
        return mManager;
    }

    // Finds the voice PlaySound took, since that call answers only 1. It returns the first record
    // that is both in use and marked to free itself, or null when there is none.
    VoiceRecord* AutoFreeVoice() {
        for (int i = 0; i < kVoiceCount; ++i)
            if (Audio_GetVoiceTable()[i].mInUse && Audio_GetVoiceTable()[i].mAutoFree)
                return &Audio_GetVoiceTable()[i];
        return nullptr;
    }

    CSoundManager* mManager = nullptr;
};

TEST_F(CSoundManagerTest, ConstructedWithItsDefaults) {
    CSoundManager* m = Manager();
    EXPECT_STREQ(m->GetClassName(), "CSoundManagerVolleyball");
    EXPECT_EQ(m->GetClassId(), 5);
    EXPECT_EQ(m->Reserved3(7), 0);
    EXPECT_EQ(m->mMusicRsid, -1);
    EXPECT_EQ(m->mAmbientRsid, -1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m->mVolumes[i], 50u);
    EXPECT_EQ(m->mAmbientOnStream, 1u);
    EXPECT_EQ(m->mStarted, 0u);
}

TEST_F(CSoundManagerTest, StartReadsTheVolumesOfTheSetupFile) {
    // The effects line is left out on purpose of the check at index 1, which must come out as 50.
    WriteSetup("Volume_Ambient = 20\nVolume_Music = 80\n// no sound effects line\n");
    CSoundManager* m = Manager();
    EXPECT_EQ(m->Start(0), 1);
    EXPECT_EQ(m->mVolumes[0], 20u);
    EXPECT_EQ(m->mVolumes[1], 50u) << "a missing key gives 50";
    EXPECT_EQ(m->mVolumes[2], 80u);
    EXPECT_EQ(m->mFileVolumes[2], 80u);
    // Start(0) gives ambient a voice and no stream. Start(1) makes the stream, as the fading test
    // below shows.
    EXPECT_NE(m->mAmbientVoice, nullptr);
    EXPECT_EQ(m->mAmbientStream, nullptr);
    EXPECT_NE(m->mMusicStream, nullptr);
    EXPECT_NE(m->mEffectVoice, nullptr);

    // Music plays at gain 0.8 on the stream's voice.
    SoundSpec music;
    music.samples = SoundRamp(5000);
    // Sounds meant for a stream are packed with false here, those for a plain voice with the
    // default.
    PackSounds({music}, false);
    ASSERT_EQ(m->PlayMusic(kFirst), 1);
    EXPECT_EQ(m->mMusicRsid, kFirst);
    EXPECT_FLOAT_EQ(m->mMusicStream->mVoice->mVolume, 0.8f);
    EXPECT_FALSE(m->IsMusicPlaying()) << "not until the stream has started";
    // The service call is what gets the stream going: before it the manager has the music's id but
    // does not report it as playing.
    ASSERT_TRUE(ServiceFrame());
    EXPECT_TRUE(m->IsMusicPlaying());
    const std::vector<float> out = MixLeft(10);
    for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(out[i], SampleValue(music.samples[i]) * 0.8f);

    // The constructor sets mAmbientOnStream to 1 and Start(0) made it 0. It is still 0 after
    // Start(1), so the second argument was ignored.
    EXPECT_EQ(m->Start(1), 1) << "a second start does nothing";
    EXPECT_EQ(m->mAmbientOnStream, 0u);
}

TEST_F(CSoundManagerTest, WithoutTheSetupFileStartAnswers0AndTheVolumesStay) {
    CSoundManager* m = Manager();
    // 70 differs from the default 50, so a failed Start that reset the volumes would show.
    m->SetVolume(kSoundCategoryMusic, 70, 0);
    EXPECT_EQ(m->Start(0), 0);
    EXPECT_EQ(m->mVolumes[2], 70u);
    EXPECT_NE(m->mEffectVoice, nullptr) << "the voices are usable all the same";
}

TEST_F(CSoundManagerTest, VolumesKeepTheirLowByteAndApplyToThePlayingVoice) {
    WriteSetup("Volume_Ambient = 50\n");
    SoundSpec loop;
    // A constant level makes the mix independent of the play position: 16384 / 32768 = 0.5, times
    // the gain 50 / 100 gives 0.25.
    loop.samples = std::vector<int16_t>(4000, 16384);
    loop.loops = true;
    PackSounds({loop});
    CSoundManager* m = Manager();
    m->Start(0);
    ASSERT_EQ(m->PlayAmbient(kFirst, 0, nullptr), 1);
    EXPECT_EQ(m->mAmbientRsid, kFirst);
    EXPECT_TRUE(m->IsAmbientPlaying());
    EXPECT_FLOAT_EQ(MixLeft(1)[0], 0.5f * 0.5f);

    // Only the low byte is kept: 300 - 256 = 44, so the gain is 0.44. With 1 as the last argument
    // the playing voice takes it at once.
    m->SetVolume(kSoundCategoryAmbient, 300, 1);
    EXPECT_EQ(m->mVolumes[0], 44u);
    EXPECT_FLOAT_EQ(m->mAmbientVoice->mVolume, 0.44f);
    EXPECT_FLOAT_EQ(MixLeft(1)[0], 0.5f * 0.44f);

    m->SetVolume(kSoundCategoryAmbient, 0, 1);
    // The answer depends on the volume as well as the voice, which is still running at gain 0.
    EXPECT_FALSE(m->IsAmbientPlaying()) << "silent ambient does not count as playing";
    EXPECT_EQ(m->mAmbientVoice->mPlaying, 1u);

    m->StopAmbient();
    EXPECT_EQ(m->mAmbientVoice->mPlaying, 0u);
    EXPECT_EQ(m->mAmbientVoice->mInUse, 1u) << "the record stays the manager's";
}

TEST_F(CSoundManagerTest, EffectsPlayAtTheirVolumeTimesTheScale) {
    SoundSpec click;
    click.samples = SoundRamp(100);
    PackSounds({click});
    CSoundManager* m = Manager();
    m->Start(0);
    // No setup file exists, so effects stay at 50 and the scale gives 0.5 * 1.5 = 0.75.
    ASSERT_EQ(m->PlaySound(kFirst, 1.5f), 1);
    VoiceRecord* v = AutoFreeVoice();
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v->mVolume, 0.75f);

    ASSERT_EQ(m->PlayEffectVoice(kFirst, 1, nullptr), 1);
    // The effect voice takes the plain volume, 50 / 100, as this call has no scale.
    EXPECT_FLOAT_EQ(m->mEffectVoice->mVolume, 0.5f);
    m->ApplyVolume(kSoundCategoryEffects, 20);
    EXPECT_FLOAT_EQ(m->mEffectVoice->mVolume, 0.2f);
    EXPECT_EQ(m->StopEffectVoice(), 1);
    EXPECT_EQ(m->mEffectVoice->mSourceVoice, nullptr);
}

TEST_F(CSoundManagerTest, AmbientOnAStreamLoopsAndFadesToANewVolume) {
    SoundSpec wind;
    wind.samples = std::vector<int16_t>(3000, 16384);
    PackSounds({wind}, false);
    CSoundManager* m = Manager();
    m->Start(1);
    ASSERT_NE(m->mAmbientStream, nullptr);
    ASSERT_EQ(m->PlayAmbient(kFirst, 1, nullptr), 1);
    EXPECT_EQ(m->mAmbientStream->mLoopCount, 0xFFFFFFFFu);
    ASSERT_TRUE(ServiceFrame());
    EXPECT_TRUE(m->IsAmbientPlaying());
    // 3,000 samples a pass: after three passes it still plays.
    for (int frame = 0; frame < 6; ++frame) {
        // Six frames of 1,500 samples make 9,000, three passes of the sound. The stream is
        // serviced after each half pass.
        MixLeft(1500);
        ASSERT_TRUE(ServiceFrame());
    }
    EXPECT_TRUE(m->IsAmbientPlaying());
    EXPECT_FLOAT_EQ(MixLeft(1)[0], 0.25f);

    m->ApplyVolume(kSoundCategoryAmbient, 100);
    // The target jumps to the new gain at once, while mVolume climbs from 0.5 over the serviced
    // frames.
    EXPECT_FLOAT_EQ(m->mAmbientStream->mVoice->mTargetVolume, 1.0f);
    for (int frame = 0; frame < 30; ++frame) {
        MixLeft(100);
        ASSERT_TRUE(ServiceFrame());
    }
    EXPECT_FLOAT_EQ(m->mAmbientStream->mVoice->mVolume, 1.0f) << "500 ms: 15 steps, 30 frames";
    m->StopAll();
    EXPECT_FALSE(m->IsAmbientPlaying());
    EXPECT_EQ(m->mAmbientStream->mActive, 0u);
}

TEST_F(CSoundManagerTest, DelayedMusicStopCountsDownTheFrameTime) {
    SoundSpec music;
    music.samples = SoundRamp(50000);
    PackSounds({music}, false);
    CSoundManager* m = Manager();
    m->Start(0);
    ASSERT_EQ(m->PlayMusic(kFirst), 1);
    ASSERT_TRUE(ServiceFrame());
    // Update takes this frame time off the delay: 250, 150, 50, then -50. The music therefore
    // survives two updates and stops in the third.
    gFrameTimeMs = 100;
    m->StopMusicAfter(250);
    for (int frame = 0; frame < 2; ++frame) m->Update();
    EXPECT_TRUE(m->IsMusicPlaying());
    m->Update(); // 250 - 300 < 0
    EXPECT_FALSE(m->IsMusicPlaying());
    EXPECT_EQ(m->mMusicStopDelay.pending, 0u);
}

} // namespace c_sound_manager_test

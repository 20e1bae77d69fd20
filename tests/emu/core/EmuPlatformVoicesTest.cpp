#include "emu/core/EmuPlatformVoices.h"
#include "emu/core/EmuVoiceLayer.h"
#include "platform/SoundFixture.h"

class EmuPlatformVoicesTest : public SoundFixture {};

// The channels' view of a platform voice: a sound started through the layer plays at the gain
// the layer set, and the record fields read back through it.
TEST_F(EmuPlatformVoicesTest, ChannelsPlayThroughThePlatformVoices) {
    SoundSpec spec;
    spec.samples = SoundRamp(300);
    PackSounds({spec});

    Emu_UsePlatformVoices();
    IEmuVoiceLayer* layer = Emu_GetVoiceLayer();
    ASSERT_EQ(layer, Emu_PlatformVoiceLayer());

    VoiceRecord* voice = nullptr;
    ASSERT_EQ(layer->AllocVoice(&voice), 1);
    EXPECT_EQ(layer->IsInUse(voice), 1);
    layer->SetVolumes(voice, 0.25f);
    ASSERT_EQ(layer->PlayOnVoice(voice, kFirst), 1);
    EXPECT_EQ(layer->IsPlaying(voice), 1);
    EXPECT_EQ(layer->SampleRate(voice), spec.rate);
    EXPECT_EQ(layer->SoundRsid(voice), kFirst);
    EXPECT_FLOAT_EQ(layer->CurrentVolume(voice), 0.25f);

    const std::vector<float> out = MixLeft(100);
    for (int i = 0; i < 100; ++i) ASSERT_FLOAT_EQ(out[i], SampleValue(spec.samples[i]) * 0.25f) << i;

    // Setting the volumes ends a fade at once.
    ASSERT_EQ(layer->FadeVolume(voice, 100, 1000), 1);
    EXPECT_FLOAT_EQ(layer->TargetVolume(voice), 1.0f);
    layer->SetVolumes(voice, 0.5f);
    EXPECT_FLOAT_EQ(layer->TargetVolume(voice), 0.5f);
    EXPECT_FLOAT_EQ(layer->CurrentVolume(voice), 0.5f);

    layer->ClearPositionWatch(voice, 7);
    EXPECT_EQ(voice->mEventArgument, 7);
    EXPECT_EQ(voice->mOnEvent, nullptr);

    EXPECT_EQ(layer->FreeVoice(&voice), 1);
    EXPECT_EQ(voice, nullptr);
    Emu_SetVoiceLayer(nullptr);
}

// A null voice never turns into the fade of every voice.
TEST_F(EmuPlatformVoicesTest, FadeOfNoVoiceFadesNothing) {
    SoundSpec spec;
    spec.samples = SoundRamp(100);
    PackSounds({spec});
    VoiceRecord* other = nullptr;
    ASSERT_EQ(Audio_AllocVoice(&other), 1);
    ASSERT_EQ(Audio_PlayOnVoice(other, kFirst), 1);
    EXPECT_EQ(Emu_PlatformVoiceLayer()->FadeVolume(nullptr, 0, 100), 0);
    EXPECT_FLOAT_EQ(other->mTargetVolume, other->mVolume);
}

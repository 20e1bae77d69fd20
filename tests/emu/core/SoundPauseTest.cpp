#include "EmuFixture.h"

class SoundPauseTest : public EmuTest {
protected:
    void SetUp() override {
        EmuTest::SetUp();
        sounds.SetRow(1, 101);
        sounds.SetRow(2, 102, 0, 0, -1);
        StartMachine();
        Emu_ClearPausedSounds();
    }
    void TearDown() override {
        Emu_StopAllSounds();
        EmuTest::TearDown();
    }
};

TEST_F(SoundPauseTest, PauseSilencesPlayingChannelsAndResumeRestartsThem) {
    ASSERT_EQ(Emu_PlaySoundCmd(1, 2, 31), 1);
    ASSERT_EQ(Emu_PlaySoundCmd(2, 3, 31), 1);
    VoiceOf(2).samplesPlayed = 3 * 44100;
    VoiceOf(3).samplesPlayed = 22050;
    const int endsBefore = Emu_SoundHistory.Count;
    Emu_PauseSounds();
    EXPECT_FALSE(VoiceOf(2).playing);
    EXPECT_FALSE(VoiceOf(3).playing);
    EXPECT_EQ(Emu_PausedSounds.Marked[2], 1);
    EXPECT_EQ(Emu_PausedSounds.Marked[3], 1);
    EXPECT_EQ(Emu_PausedSounds.Marked[5], 0);
    EXPECT_FLOAT_EQ(Emu_PausedSounds.Seconds[2], 3.0f);
    EXPECT_EQ(Emu_PausedSounds.Sample[3], 102u);
    // The channels still read as playing.
    EXPECT_EQ(Emu_IsChannelBusy(2), 1);
    EXPECT_EQ(Emu_SoundChannels[3].Command, 2);
    EXPECT_EQ(Emu_SoundHistory.Count, endsBefore);

    Emu_ResumeSounds();
    EXPECT_TRUE(VoiceOf(2).playing);
    EXPECT_EQ(VoiceOf(2).startSample, 132224u); // 132,300 rounded down to a multiple of 128
    EXPECT_TRUE(VoiceOf(3).playing);
    EXPECT_EQ(VoiceOf(3).repeatCount, 0); // a looping sample loops again
    EXPECT_FALSE(VoiceOf(5).playing);
    EXPECT_EQ(Emu_PausedSounds.Marked[2], 1); // marks stay
}

TEST_F(SoundPauseTest, ClearedPausesRestartNothing) {
    ASSERT_EQ(Emu_PlaySoundCmd(1, 2, 31), 1);
    Emu_PauseSounds();
    Emu_ClearPausedSounds();
    EXPECT_EQ(Emu_PausedSounds.Seconds[2], -1.0f);
    Emu_ResumeSounds();
    EXPECT_FALSE(VoiceOf(2).playing);
}

TEST_F(SoundPauseTest, EndedSampleIsNotRestartedByLaterResumes) {
    ASSERT_EQ(Emu_PlaySoundCmd(1, 2, 31), 1);
    Emu_PauseSounds();
    Emu_ResumeSounds();
    ASSERT_TRUE(VoiceOf(2).playing);
    voices.EndSound(Emu_SoundChannels[2].Voice); // the sample ends after the resume
    ASSERT_EQ(Emu_IsChannelBusy(2), 0);
    const int starts = VoiceOf(2).starts;
    for (int i = 0; i < 3; ++i) {
        Emu_PauseSounds();
        Emu_ResumeSounds();
    }
    EXPECT_FALSE(VoiceOf(2).playing);
    EXPECT_EQ(VoiceOf(2).starts, starts);
    // The mark stays: the saved values are the pause's, not a table module's own.
    EXPECT_EQ(Emu_PausedSounds.Marked[2], 1);

    // A new command on the channel is paused and resumed as usual.
    ASSERT_EQ(Emu_PlaySoundCmd(1, 2, 31), 1);
    Emu_PauseSounds();
    Emu_ResumeSounds();
    EXPECT_TRUE(VoiceOf(2).playing);
}

TEST_F(SoundPauseTest, UnmarkedEntriesAreLeftToTheirOwner) {
    // A table module keeps channel 1's music aside itself: saved values with no mark.
    ASSERT_EQ(Emu_PlaySoundCmd(2, 1, 31), 1);
    Emu_PausedSounds.Seconds[1] = 2.0f;
    Emu_PausedSounds.Sample[1] = 102;
    Emu_PausedSounds.Marked[1] = 0;
    voices.DestroyVoice(Emu_SoundChannels[1].Voice);
    Emu_PauseSounds();
    EXPECT_EQ(Emu_PausedSounds.Marked[1], 0);
    EXPECT_FLOAT_EQ(Emu_PausedSounds.Seconds[1], 2.0f);
    Emu_ResumeSounds();
    EXPECT_FALSE(VoiceOf(1).playing);
}

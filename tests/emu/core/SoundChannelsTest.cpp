/*
 * Drives the sound channels through a fake voice platform and checks what a command does to its
 * channel, its voice, the music level and the history. A play request picks a row of the working
 * command table, starts its sample on the channel's voice and may duck the music; ending the voice
 * by hand then sets off the follow-up, which gives the duck back, calls the end watch and starts a
 * next sample or command. Callbacks write to one shared event list, so tests can compare their
 * order as well as their number. Channel volumes run from 0 to 31 and become a gain through the
 * volume settings.
 */
#include "EmuFixture.h"

namespace {
int gSfxVolume = 100, gMusicVolume = 100, gPaused = 0;
int Sfx() {
    return gSfxVolume;
}
int Music() {
    return gMusicVolume;
}
int Paused() {
    return gPaused;
}
std::vector<std::string> gEvents;
void EndWatch(int command) {
    gEvents.push_back("end " + std::to_string(command));
}
void VolumeWatch(int channel, int volume) {
    gEvents.push_back("volume " + std::to_string(channel) + " " + std::to_string(volume));
}
void OnSoundCommand(int command) {
    gEvents.push_back("command " + std::to_string(command));
}
// Adding 1 makes the filter's work visible and can push the last valid command, 4095, out of
// range.
int Filter(int command) {
    return command + 1;
}
} // namespace

class SoundChannelsTest : public EmuTest {
protected:
    // The rows are set before StartMachine, because the machine plays from a working copy,
    // Emu_SoundCommands. Tests that change a row later write to that copy. The globals are reset
    // here since they outlive each test.
    void SetUp() override {
        EmuTest::SetUp();
        gSfxVolume = gMusicVolume = 100;
        gPaused = 0;
        gEvents.clear();
        EmuPlatformHooks h{};
        h.soundEffectsVolume = Sfx;
        h.musicVolume = Music;
        h.gamePaused = Paused;
        Emu_SetPlatformHooks(&h);
        // The arguments after the command are sample, next sample, channel, loop, duck percent and
        // the command it duplicates. A loop of -1 marks a looping row.
        sounds.SetRow(1, 101);
        sounds.SetRow(2, 102, 0, 0, -1);    // music row
        sounds.SetRow(3, 103, 0, 0, 0, 50); // ducks by half
        sounds.SetRow(4, 104, 0, 0, 0, 10);
        sounds.SetRow(5, 105, 0, 0, 0, 20);
        sounds.SetRow(6, 106, 0, 0, 0, -1); // stops the music
        sounds.SetRow(7, 107, 207, 0, -1);  // intro then a looping second sample
        sounds.SetRow(8, 108);              // a NextCommand is set by the test
        sounds.SetRow(0x55, 155);
        sounds.SetRow(0x56, 156);
        StartMachine();
    }
    void TearDown() override {
        Emu_StopAllSounds();
        EmuTest::TearDown();
    }
    // Stands in for the platform reporting that a sample has finished, which is what starts the
    // channel's end handling.
    void End(int channel) { voices.EndSound(Emu_SoundChannels[channel].Voice); }
};

TEST_F(SoundChannelsTest, PlayingAndRefusing) {
    EmuHW.OnSoundCommand = OnSoundCommand;
    ASSERT_EQ(Emu_PlaySoundCmd(1, 4, 20), 1);
    const EmuSoundChannel& ch = Emu_SoundChannels[4];
    EXPECT_EQ(ch.Command, 1);
    EXPECT_EQ(ch.State, 1);
    EXPECT_EQ(ch.Stopped, 0);
    EXPECT_EQ(ch.Volume, 20);
    EXPECT_TRUE(VoiceOf(4).playing);
    EXPECT_EQ(VoiceOf(4).rsid, 101u);
    EXPECT_EQ(VoiceOf(4).repeatCount, 1);
    // The level becomes a whole percentage first: 20 * 100 / 31 = 64, so the gain is 0.64 and not
    // 0.645.
    EXPECT_FLOAT_EQ(VoiceOf(4).volume, (20 * 100 / 31) * 0.01f);
    EXPECT_EQ(gEvents, std::vector<std::string>{"command 1"});
    EXPECT_EQ(Emu_SoundHistory.Count, 1);
    EXPECT_EQ(Emu_IsChannelBusy(4), 1);
    gEvents.clear();

    ASSERT_EQ(Emu_PlaySoundCmd(1, 3, 20), 1);
    // A channel argument of -100 - n asks for a stop of channel n, so -103 means channel 3 and the
    // command is not looked at.
    EXPECT_EQ(Emu_PlaySoundCmd(4096, -103, 5), 1); // stops channel 3 whatever the command
    EXPECT_EQ(Emu_IsChannelBusy(3), 0);
    EXPECT_FALSE(VoiceOf(3).playing);
    EXPECT_EQ(Emu_PlaySoundCmd(4096, 0, 31), 0);
    EXPECT_EQ(Emu_PlaySoundCmd(-1, 0, 31), 0);
    EXPECT_EQ(Emu_PlaySoundCmd(1, 12, 31), 0);
    EXPECT_EQ(Emu_PlaySoundCmd(1, -3, 31), 0);
    EXPECT_EQ(Emu_PlaySoundCmd(1, -112, 31), 1); // stop of a channel that does not exist
    EXPECT_EQ(Emu_PlaySoundCmd(0, 0, 31), 0);    // row 0 has no sample: no history entry
    // Only the two plays that started are counted; stops, numbers out of range and the empty row 0
    // leave no entry.
    EXPECT_EQ(Emu_SoundHistory.Count, 2);
    EXPECT_EQ(Emu_PlaySoundCmd(9, 0, 31), 0); // no sample: recorded as its negative
    EXPECT_EQ(Emu_SoundHistory.Commands[2], -9);
    EXPECT_EQ(Emu_IsChannelBusy(12), 0);
    EXPECT_EQ(Emu_IsChannelBusy(-1), 0);

    // Row 0 was refused for its missing sample, not for its number: with a sample it plays.
    Emu_SoundCommands[0].Sample = 100;
    EXPECT_EQ(Emu_PlaySoundCmd(0, 0, 31), 1);

    // -2: channel 10, or 11 for a music row.
    EXPECT_EQ(Emu_PlaySoundCmd(1, -2, 31), 1);
    EXPECT_EQ(Emu_SoundChannels[10].Command, 1);
    EXPECT_EQ(Emu_PlaySoundCmd(2, -2, 31), 1);
    EXPECT_EQ(Emu_SoundChannels[11].Command, 2);

    // With the sound commander on, a command still plays but is no longer recorded.
    Emu_DebugOptions.UseSoundCommander = 1;
    const int count = Emu_SoundHistory.Count;
    EXPECT_EQ(Emu_PlaySoundCmd(1, 1, 31), 1);
    EXPECT_EQ(Emu_SoundHistory.Count, count);
}

TEST_F(SoundChannelsTest, SampleThatCannotStartLeavesTheChannelStopped) {
    voices.missingSounds.insert(101);
    EXPECT_EQ(Emu_PlaySoundCmd(1, 2, 31), 0);
    EXPECT_EQ(Emu_SoundChannels[2].Stopped, 1);
    // The failed start must not leave the command on the channel, or the channel would read as
    // busy with no sample to end it.
    EXPECT_EQ(Emu_SoundChannels[2].Command, 0);
    EXPECT_EQ(Emu_SoundHistory.Count, 1); // it was asked for and recorded

    // A channel without a voice plays nothing.
    voices.FreeVoice(&Emu_SoundChannels[5].Voice);
    voices.missingSounds.clear();
    EXPECT_EQ(Emu_PlaySoundCmd(1, 5, 31), 0);
    EXPECT_EQ(Emu_IsChannelBusy(5), 0);
    EXPECT_EQ(Emu_SetChannelVolume(5, 10), 1);
    // The level is stored even though there is no voice to apply it to.
    EXPECT_EQ(Emu_SoundChannels[5].Volume, 10);
    Emu_StopSoundChannel(5);
    Emu_SetDuckRestorePoint(5, 0.5f);
    Emu_FadeChannelVolume(5); // must not fade every voice of the platform
    for (int c = 0; c < EMU_SOUND_CHANNELS; ++c)
        if (c != 5) {
            EXPECT_EQ(VoiceOf(c).fadePercent, -1);
        }
}

TEST_F(SoundChannelsTest, MusicIsDuckedAndGivenBack) {
    Emu_MusicChannel = 3;
    ASSERT_EQ(Emu_PlaySoundCmd(2, 3, 31), 1);
    EXPECT_EQ(Emu_MusicVolume, 31);
    EXPECT_EQ(Emu_SoundChannels[3].Volume, 31);

    ASSERT_EQ(Emu_PlaySoundCmd(3, 6, 31), 1); // 50 %: 15 steps
    EXPECT_EQ(Emu_MusicDuckOffset, -15);
    // The channel remembers the steps it took, 31 * 50 / 100 = 15, so that its end gives back
    // exactly that amount. The music then plays at 31 - 15 = 16.
    EXPECT_EQ(Emu_SoundChannels[6].DuckAmount, 15);
    EXPECT_EQ(Emu_SoundChannels[3].Volume, 16);

    Emu_SoundFadeTime = 1;
    End(6);
    EXPECT_EQ(Emu_MusicDuckOffset, 0);
    EXPECT_EQ(Emu_SoundChannels[6].DuckAmount, 0);
    EXPECT_EQ(Emu_SoundChannels[3].Volume, 31);
    // The music returns by a fade to its full level over Emu_SoundFadeTime milliseconds, not by a
    // jump.
    EXPECT_EQ(VoiceOf(3).fadePercent, 100);
    EXPECT_EQ(VoiceOf(3).fadeMs, 1);

    // Ducks add up: 10 % takes 3 steps and 20 % takes 6, so the offset is -9. Stopping channel 8
    // returns its 6, and the end of channel 7 returns the other 3, so a stop counts like an end.
    ASSERT_EQ(Emu_PlaySoundCmd(4, 7, 31), 1);
    ASSERT_EQ(Emu_PlaySoundCmd(5, 8, 31), 1);
    EXPECT_EQ(Emu_MusicDuckOffset, -9);
    Emu_StopSoundChannel(8);
    EXPECT_EQ(Emu_MusicDuckOffset, -3);
    End(7);
    EXPECT_EQ(Emu_MusicDuckOffset, 0);

    // The offset never rises above 31.
    Emu_MusicDuckOffset = 25;
    Emu_SoundChannels[9].DuckAmount = 20;
    Emu_RestoreDuckedVolume(9);
    EXPECT_EQ(Emu_MusicDuckOffset, 31);
    Emu_MusicDuckOffset = 0;

    // A restore point gives the duck back before the sample ends.
    ASSERT_EQ(Emu_PlaySoundCmd(3, 6, 31), 1);
    Emu_SetDuckRestorePoint(6, 0.75f);
    EXPECT_FLOAT_EQ(VoiceOf(6).progressFraction, 0.75f);
    ASSERT_NE(VoiceOf(6).onProgress, nullptr);
    VoiceOf(6).onProgress(0);
    EXPECT_EQ(Emu_MusicDuckOffset, 0);
    // The first call cleared the channel's DuckAmount, so a second one finds nothing to give back;
    // otherwise the music would rise above its level.
    VoiceOf(6).onProgress(0);
    EXPECT_EQ(Emu_MusicDuckOffset, 0);
    Emu_ClearDuckRestorePoints();
    EXPECT_EQ(VoiceOf(6).onProgress, nullptr);

    // -1 stops the music channel when it is busy.
    ASSERT_EQ(Emu_PlaySoundCmd(6, 1, 31), 1);
    EXPECT_EQ(Emu_IsChannelBusy(3), 0);
    EXPECT_FALSE(VoiceOf(3).playing);
    // With the music already stopped there is nothing more to stop, and the row's own sample still
    // plays on channel 1.
    ASSERT_EQ(Emu_PlaySoundCmd(6, 1, 31), 1);
    EXPECT_EQ(Emu_IsChannelBusy(1), 1);
}

TEST_F(SoundChannelsTest, FirstLoopingRowBecomesTheMusic) {
    // Channel 0 stands for "no music channel", which is why the next looping row can claim the
    // role for channel 5.
    ASSERT_EQ(Emu_MusicChannel, 0);
    ASSERT_EQ(Emu_PlaySoundCmd(2, 5, 20), 1);
    EXPECT_EQ(Emu_MusicChannel, 5);
    EXPECT_EQ(VoiceOf(5).repeatCount, 0);
    EXPECT_EQ(Emu_SoundChannels[5].Volume, 0); // the stored music level, not the volume asked for
    ASSERT_EQ(Emu_PlaySoundCmd(1, 5, 20), 1);
    EXPECT_EQ(Emu_SoundChannels[5].Volume, 20);

    // The music channel's volume is its level whatever is asked for.
    Emu_MusicChannel = 3;
    Emu_MusicVolume = 31;
    Emu_MusicDuckOffset = -15;
    EXPECT_EQ(Emu_SetChannelVolume(3, 10), 1);
    EXPECT_EQ(Emu_SoundChannels[3].Volume, 16);
    EXPECT_EQ(Emu_SetChannelVolume(12, 10), 0);

    // Channel 0 cannot be the music channel.
    Emu_MusicChannel = 0;
    ASSERT_EQ(Emu_PlaySoundCmd(2, 0, 20), 1);
    EXPECT_EQ(Emu_MusicChannel, 0);
    Emu_MusicChannel = 40; // counts as none
    Emu_SoundChannels[2].DuckAmount = 4;
    Emu_RestoreDuckedVolume(2);
    // Without a valid music channel the restore does nothing, and the amount stays on the channel.
    EXPECT_EQ(Emu_SoundChannels[2].DuckAmount, 4);
}

TEST_F(SoundChannelsTest, VolumesScaleByTheSettings) {
    gSfxVolume = 50;
    gMusicVolume = 80;
    EXPECT_EQ(Emu_ScaleChannelVolume(0, 31), 50);
    // Channel 3 follows the music setting and channel 0 the effects setting.
    EXPECT_EQ(Emu_ScaleChannelVolume(3, 31), 80);
    EXPECT_EQ(Emu_ScaleChannelVolume(0, 10), 32 * 50 / 100);
    // A paused game alone does not silence the channels. That also takes PauseForTestMenu, and
    // UseSoundCommander2 lifts the silence again.
    gPaused = 1;
    EXPECT_EQ(Emu_ScaleChannelVolume(0, 31), 50);
    Emu_DebugOptions.PauseForTestMenu = 1;
    EXPECT_EQ(Emu_ScaleChannelVolume(0, 31), 0);
    Emu_DebugOptions.UseSoundCommander2 = 1;
    EXPECT_EQ(Emu_ScaleChannelVolume(0, 31), 50);
    gPaused = 0;

    // Emu Sound off: every gain is 0 while everything else behaves as usual.
    Emu_DebugOptions.EmuSound = 0;
    EmuHW.OnSoundCommand = OnSoundCommand;
    ASSERT_EQ(Emu_PlaySoundCmd(1, 4, 31), 1);
    EXPECT_EQ(VoiceOf(4).volume, 0.0f);
    EXPECT_EQ(Emu_SoundChannels[4].Volume, 31);
    EXPECT_EQ(gEvents, std::vector<std::string>{"command 1"});
    EXPECT_EQ(Emu_SoundHistory.Count, 1);

    // The refresh applies each channel's row trim (rows 0..11).
    Emu_DebugOptions.EmuSound = 1;
    // The trim comes from the row whose number equals the channel, so row 4 acts on channel 4
    // although that channel plays command 1.
    Emu_SoundCommands[4].DuckPercent = 50;
    Emu_RefreshSoundVolumes();
    EXPECT_EQ(Emu_SoundChannels[4].Volume, 16);
    // Worked through in whole numbers: 16 * 100 / 31 = 51, then 51 * 50 / 100 = 25 for the effects
    // setting, so the gain is 0.25.
    EXPECT_FLOAT_EQ(VoiceOf(4).volume, (16 * 100 / 31) * 50 / 100 * 0.01f);
}

TEST_F(SoundChannelsTest, NextSampleLoopsFromItsPosition) {
    Emu_SoundCommands[7].LoopPosition = 16.811f;
    ASSERT_EQ(Emu_PlaySoundCmd(7, 2, 31), 1);
    // Row 7 is a looping row, but the loop belongs to its second sample; a looping intro would
    // never reach it.
    EXPECT_EQ(VoiceOf(2).repeatCount, 1); // the intro plays once
    End(2);
    EXPECT_EQ(Emu_SoundChannels[2].State, 2);
    EXPECT_EQ(Emu_SoundChannels[2].Stopped, 0);
    EXPECT_EQ(VoiceOf(2).rsid, 207u);
    EXPECT_EQ(VoiceOf(2).repeatCount, 0);
    // The position in seconds becomes a sample number at 44100 Hz, 741365, rounded down to a
    // multiple of 128: 741248.
    EXPECT_EQ(VoiceOf(2).startSample, static_cast<uint32_t>(44100 * 16.811f) / 128 * 128);
    EXPECT_EQ(Emu_MusicChannel, 2);
    End(2); // the second sample's end leaves the channel idle
    EXPECT_EQ(Emu_SoundChannels[2].Stopped, 1);
    EXPECT_EQ(Emu_SoundChannels[2].Command, 0);

    // If the second sample cannot start, the channel must become idle instead of staying in its
    // intro state.
    voices.missingSounds.insert(207);
    ASSERT_EQ(Emu_PlaySoundCmd(7, 2, 31), 1);
    End(2);
    EXPECT_EQ(Emu_SoundChannels[2].Stopped, 1);
}

TEST_F(SoundChannelsTest, NextCommandFollowsAfterTheEndWatch) {
    Emu_SoundCommands[8].NextCommand = 0x55;
    // The fields are the command to watch, a one-shot flag and the callback.
    Emu_SoundEndWatch = EmuSoundEndWatch{8, 1, EndWatch};
    EmuHW.OnSoundCommand = OnSoundCommand;
    ASSERT_EQ(Emu_PlaySoundCmd(8, 6, 12), 1);
    End(6);
    // The order matters: the watch hears of the end of command 8 before command 85 (0x55) starts.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"command 8", "end 8", "command 85"}));
    EXPECT_EQ(Emu_SoundChannels[6].Command, 0x55);
    // The next command starts at full volume; the 12 given to command 8 is not passed on.
    EXPECT_EQ(Emu_SoundChannels[6].Volume, 31);
    EXPECT_EQ(Emu_SoundEndWatch.Callback, nullptr); // a watch of one shot clears itself

    // The filter may turn the next command into another, or into one out of range.
    EmuHW.FilterSoundCommand = Filter;
    Emu_SoundCommands[0x55].NextCommand = 0x55;
    End(6);
    EXPECT_EQ(Emu_SoundChannels[6].Command, 0x56);
    // The filter turns 4095 into 4096, which is outside the table, so nothing follows and the
    // channel goes idle.
    Emu_SoundCommands[0x56].NextCommand = 4095;
    End(6);
    EXPECT_EQ(Emu_IsChannelBusy(6), 0);

    // Any-command watch keeps firing.
    gEvents.clear();
    Emu_SoundEndWatch = EmuSoundEndWatch{-1, 0, EndWatch};
    // The filter is still installed, yet command 1 plays as 1: it acts on next commands, not on
    // direct plays.
    ASSERT_EQ(Emu_PlaySoundCmd(1, 6, 31), 1);
    End(6);
    ASSERT_EQ(Emu_PlaySoundCmd(1, 6, 31), 1);
    End(6);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"command 1", "end 1", "command 1", "end 1"}));
}

TEST_F(SoundChannelsTest, FadeHoldLetsATableFadeOverANewSample) {
    ASSERT_EQ(Emu_PlaySoundCmd(1, 3, 20), 1);
    Emu_SoundChannels[3].FadeHold = 1;
    voices.FadeVolume(Emu_SoundChannels[3].Voice, 0, 1000); // the table's fade; still audible
    const float audible = VoiceOf(3).volume;
    ASSERT_GT(audible, 0.0f);
    // While the hold is on and the voice is still audible, a new sample takes over the current
    // gain, so the table's fade is not broken by a jump to full volume. Only the stored level
    // changes to 31.
    ASSERT_EQ(Emu_PlaySoundCmd(0x55, 3, 31), 1);
    EXPECT_EQ(VoiceOf(3).rsid, 155u);
    EXPECT_EQ(VoiceOf(3).volume, audible);
    EXPECT_EQ(Emu_SoundChannels[3].FadeHold, 1);
    EXPECT_EQ(Emu_SoundChannels[3].Volume, 31);

    // Once the fade has reached 0 the hold ends.
    voices.SetVolumes(Emu_SoundChannels[3].Voice, 0.0f);
    ASSERT_EQ(Emu_PlaySoundCmd(1, 3, 31), 1);
    EXPECT_EQ(Emu_SoundChannels[3].FadeHold, 0);
    EXPECT_FLOAT_EQ(VoiceOf(3).volume, 1.0f);
}

TEST_F(SoundChannelsTest, VolumeWatch) {
    // The fields are channel, volume, a one-shot flag and the callback; a volume of -1 matches any
    // level.
    Emu_SoundVolumeWatch = EmuSoundVolumeWatch{0, -1, 0, VolumeWatch};
    Emu_SetChannelVolume(0, 5);
    EXPECT_TRUE(gEvents.empty()); // channel 0 is never watched
    Emu_SoundVolumeWatch = EmuSoundVolumeWatch{4, 12, 1, VolumeWatch};
    Emu_SetChannelVolume(4, 11);
    Emu_SetChannelVolume(4, 12);
    Emu_SetChannelVolume(4, 12);
    // Volume 11 does not match, the first 12 fires, and the second 12 finds the watch cleared, its
    // Channel back at 0.
    EXPECT_EQ(gEvents, std::vector<std::string>{"volume 4 12"});
    EXPECT_EQ(Emu_SoundVolumeWatch.Channel, 0);
    Emu_SoundVolumeWatch = EmuSoundVolumeWatch{4, -1, 0, VolumeWatch};
    Emu_SetChannelVolume(4, 40); // clamped to 31: not the volume asked for
    Emu_SetChannelVolume(4, 7);
    EXPECT_EQ(gEvents.back(), "volume 4 7");
    EXPECT_EQ(gEvents.size(), 2u);
}

TEST_F(SoundChannelsTest, ResetKeepsVoicesAndStopFreesThem) {
    ASSERT_EQ(Emu_PlaySoundCmd(1, 2, 31), 1);
    Emu_ClearAllPositionWatches();
    // Each voice's watch carries its channel number as the argument, so one callback can serve all
    // channels.
    EXPECT_EQ(VoiceOf(11).watchArgument, 11);
    const int inUse = voices.InUseCount();
    EXPECT_EQ(inUse, 12);
    Emu_ResetSoundChannels();
    EXPECT_EQ(voices.InUseCount(), 12);
    EXPECT_FALSE(VoiceOf(2).playing);
    EXPECT_EQ(Emu_SoundChannels[2].Stopped, 1);

    // A voice the platform refuses to stop is left alone.
    ASSERT_EQ(Emu_PlaySoundCmd(1, 2, 31), 1);
    // The reset has to cope with a refused stop; the flag is cleared again before
    // Emu_StopAllSounds, which must free every voice.
    voices.refuseStop = true;
    Emu_ResetSoundChannels();
    EXPECT_TRUE(VoiceOf(2).playing);
    voices.refuseStop = false;

    // A reset keeps the voices and the table, while this call gives up both. TearDown calls it
    // again, so it must also work when nothing is left.
    Emu_StopAllSounds();
    EXPECT_EQ(voices.InUseCount(), 0);
    EXPECT_EQ(Emu_SoundCommands, nullptr);
    for (const EmuSoundChannel& ch : Emu_SoundChannels) EXPECT_EQ(ch.Voice, nullptr);
    EXPECT_EQ(Emu_PlaySoundCmd(1, 2, 31), 0); // no working table
}

TEST_F(SoundChannelsTest, ChannelLines) {
    std::vector<std::string> texts;
    // The lambda becomes a plain function pointer and so cannot capture; a static pointer can be
    // used inside it without a capture.
    static std::vector<std::string>* sink;
    sink = &texts;
    EmuPlatformHooks h{};
    h.drawText = [](float, float, const char* t) { sink->push_back(t); };
    Emu_SetPlatformHooks(&h);
    ASSERT_EQ(Emu_PlaySoundCmd(0x55, 1, 16), 1);
    Emu_DrawSoundChannels(0, 0);
    ASSERT_EQ(texts.size(), 12u);
    EXPECT_EQ(texts[0], "SC#00: 000 vol:00(1.0)");
    // The command is printed in hex, 055 and not 085, and the gain of 16 * 100 / 31 = 51 % to one
    // decimal.
    EXPECT_EQ(texts[1], "SC#01: 055 vol:16(0.5)");
}

#pragma once

// The emulated sound board's twelve channels (0 to 11). Each channel owns one platform voice
// while a table is loaded and plays one command at a time: the command's sample, then the row's
// NextSample or its NextCommand. One channel can be the music channel; rows with a DuckPercent
// lower the music while they play. Volumes are 0 to 31 and are scaled by the player's sound
// settings before they reach a voice. Everything runs on the main thread; the voice callbacks
// come from the platform's per-frame audio update.

#include "emu/core/EmuVoiceLayer.h"

#include <cstdint>

constexpr int EMU_SOUND_CHANNELS = 12;
constexpr int EMU_MAX_VOLUME = 31;

struct EmuSoundChannel {
    VoiceRecord* Voice; // null when the channel has none
    int32_t Command;    // the command last started; 0 when idle
    int32_t Volume;     // 0..31 once applied
    int32_t State;      // 0 idle, 1 first sample, 2 NextSample playing
    int32_t Stopped;    // 1 when the channel plays nothing
    int32_t DuckAmount; // volume steps by which this channel lowers the music
    int32_t FadeHold;   // set by a table module that fades the channel out
};
extern EmuSoundChannel Emu_SoundChannels[EMU_SOUND_CHANNELS];

// Music state: the music channel (1..11; anything else = none), the duck offset added to the
// music volume (never above 31) and the volume last asked for on the music channel.
extern int32_t Emu_MusicChannel;
extern int32_t Emu_MusicDuckOffset;
extern int32_t Emu_MusicVolume;
// Duration of the layer's fades in ms; below 1 = at once.
extern int32_t Emu_SoundFadeTime;

struct EmuSoundEndWatch {
    int32_t Command; // > 0 that command; -1 any command; anything else: off
    int32_t Once;
    void (*Callback)(int command);
};
extern EmuSoundEndWatch Emu_SoundEndWatch;

struct EmuSoundVolumeWatch {
    int32_t Channel; // off below 1
    int32_t Level;   // -1: the volume asked for in the call
    int32_t Once;
    void (*Callback)(int channel, int volume);
};
extern EmuSoundVolumeWatch Emu_SoundVolumeWatch;

// channel: 0..11; -2 (channel 10, or 11 for a music row); -100 - n stops channel n.
int Emu_PlaySoundCmd(int command, int channel, int volume);
void Emu_StopSoundChannel(int channel);
int Emu_MarkChannelStopped(int channel);
int Emu_IsChannelBusy(int channel);
int Emu_SetChannelVolume(int channel, int volume);
int Emu_FadeChannelVolume(int channel);
int32_t Emu_ScaleChannelVolume(int channel, int volume);
void Emu_RestoreDuckedVolume(int channel);
void Emu_SetDuckRestorePoint(int channel, float fraction);
void Emu_ClearDuckRestorePoints();
void Emu_OnChannelEnd(int channel);
int Emu_InitSoundChannels();
void Emu_ResetSoundChannels();
void Emu_StopAllSounds();
void Emu_RefreshSoundVolumes();
void Emu_ClearPositionWatch(int channel);
// Arms the position watch of a channel's voice (IEmuVoiceLayer::ArmPositionWatch) with the
// channel as the callback's argument; 0 when the channel has no voice.
int Emu_ArmPositionWatch(int channel, float seconds, EmuVoiceCallback callback);
void Emu_ClearAllPositionWatches();
void Emu_DrawSoundChannels(float x, float y);
// Into the I/O dump file that Emu_DumpIO has open.
void Emu_DumpSoundChannels();
// Clears the end watch (all three fields).
void Emu_ClearSoundEndWatch();

// Callback families: member n is installed on channel n's voice.
int Emu_OnChannelEnd0(int);
int Emu_OnChannelEnd1(int);
int Emu_OnChannelEnd2(int);
int Emu_OnChannelEnd3(int);
int Emu_OnChannelEnd4(int);
int Emu_OnChannelEnd5(int);
int Emu_OnChannelEnd6(int);
int Emu_OnChannelEnd7(int);
int Emu_OnChannelEnd8(int);
int Emu_OnChannelEnd9(int);
int Emu_OnChannelEnd10(int);
int Emu_OnChannelEnd11(int);
int Emu_RestoreDuck0(int);
int Emu_RestoreDuck1(int);
int Emu_RestoreDuck2(int);
int Emu_RestoreDuck3(int);
int Emu_RestoreDuck4(int);
int Emu_RestoreDuck5(int);
int Emu_RestoreDuck6(int);
int Emu_RestoreDuck7(int);
int Emu_RestoreDuck8(int);
int Emu_RestoreDuck9(int);
int Emu_RestoreDuck10(int);
int Emu_RestoreDuck11(int);
extern const EmuVoiceCallback Emu_OnChannelEndCallbacks[EMU_SOUND_CHANNELS];
extern const EmuVoiceCallback Emu_RestoreDuckCallbacks[EMU_SOUND_CHANNELS];

// ---- Pause and resume ----
// Per channel: the sample its voice was playing at the pause, whether a resume restarts it and
// the position in seconds (-1.0 = none).
struct EmuPausedSounds {
    uint32_t Sample[EMU_SOUND_CHANNELS];
    int32_t Marked[EMU_SOUND_CHANNELS];
    float Seconds[EMU_SOUND_CHANNELS];
};
extern EmuPausedSounds Emu_PausedSounds;

void Emu_PauseSounds();
void Emu_ResumeSounds();
void Emu_ClearPausedSounds();

/*
 * Plays the sound commands of the emulated board on a fixed set of channels, each backed by a
 * voice of the voice layer. Emu_InitSoundChannels fetches the voices and hooks up their end
 * callbacks; Emu_PlaySoundCmd then starts a command row's sample, and Emu_OnChannelEnd carries on
 * with the row's next sample or next command. The music channel's level is Emu_MusicVolume plus
 * the shared Emu_MusicDuckOffset. Other channels lower that offset while they play and remember
 * their share in DuckAmount, so that it can be given back once.
 */
#include "emu/core/SoundChannels.h"
#include "emu/core/EmuDebug.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuHooks.h"
#include "emu/core/SoundCommands.h"

#include "engine/Log.h"
#include "engine/MemManager.h"
#include "engine/Str.h"

#include <cstring>

EmuSoundChannel Emu_SoundChannels[EMU_SOUND_CHANNELS];
int32_t Emu_MusicChannel = 0;
// The sum of all ducks in force, so normally 0 or negative.
int32_t Emu_MusicDuckOffset = 0;
int32_t Emu_MusicVolume = 0;
// In milliseconds; below 1, Emu_FadeChannelVolume sets the level at once.
int32_t Emu_SoundFadeTime = 1000;
EmuSoundEndWatch Emu_SoundEndWatch;
EmuSoundVolumeWatch Emu_SoundVolumeWatch;

namespace {

IEmuVoiceLayer* Voices() {
    return Emu_GetVoiceLayer();
}

bool ValidChannel(int channel) {
    return channel >= 0 && channel < EMU_SOUND_CHANNELS;
}

// The music channel, or 0 when none is set (values outside 1..11 count as none).
int MusicChannel() {
    return (Emu_MusicChannel >= 1 && Emu_MusicChannel < EMU_SOUND_CHANNELS) ? Emu_MusicChannel : 0;
}

int ClampVolume(int v) {
    return v < 0 ? 0 : (v > EMU_MAX_VOLUME ? EMU_MAX_VOLUME : v);
}

int MusicLevel() {
    // The sum can drop below 0 when several channels duck together, hence the clamp here.
    return ClampVolume(Emu_MusicDuckOffset + Emu_MusicVolume);
}

void AddToDuckOffset(int amount) {
    const int v = Emu_MusicDuckOffset + amount;
    // Only the top is capped. Ducks must add up below zero so that each restore takes back just
    // its own part: two ducks of 10 give -20, and one restore leaves -10.
    Emu_MusicDuckOffset = v > EMU_MAX_VOLUME ? EMU_MAX_VOLUME : v;
}

// The voice of a channel together with the layer that serves it, or null.
VoiceRecord* VoiceOf(int channel) {
    // Null without a layer even if a handle is stored, so a caller that got a voice may use
    // Voices() without testing it.
    return Voices() ? Emu_SoundChannels[channel].Voice : nullptr;
}

// Starts a sample on a channel's voice from a position in seconds (the beginning when 0 or less).
int StartSample(int channel, uint32_t rsid, float seconds) {
    VoiceRecord* v = VoiceOf(channel);
    if (!v) return 0;
    return seconds > 0.0f ? Voices()->PlayOnVoiceFrom(v, rsid, seconds) : Voices()->PlayOnVoice(v, rsid);
}

void ChannelLine(char* text, int size, int c, const char* format) {
    // The format must take three ints and a double, in this order: channel, command, stored volume
    // and the voice's fade target.
    const EmuSoundChannel& ch = Emu_SoundChannels[c];
    VoiceRecord* v = VoiceOf(c);
    const double target = v ? static_cast<double>(Voices()->TargetVolume(v)) : 0.0;
    StrPrintf(text, size, format, c, static_cast<int>(ch.Command), static_cast<int>(ch.Volume), target);
}

} // namespace

// ---- Callback families ----
#define EMU_CHANNEL_CALLBACKS(n)                                                                             \
    int Emu_OnChannelEnd##n(int) {                                                                           \
        Emu_OnChannelEnd(n);                                                                                 \
        return 1;                                                                                            \
    }                                                                                                        \
    int Emu_RestoreDuck##n(int) {                                                                            \
        Emu_RestoreDuckedVolume(n);                                                                          \
        return 1;                                                                                            \
    }
// A voice's end callback is passed 0, not its channel, so every channel needs its own pair of
// functions with the number built in. The tables below must keep entry c for channel c.
EMU_CHANNEL_CALLBACKS(0)
EMU_CHANNEL_CALLBACKS(1)
EMU_CHANNEL_CALLBACKS(2)
EMU_CHANNEL_CALLBACKS(3)
EMU_CHANNEL_CALLBACKS(4)
EMU_CHANNEL_CALLBACKS(5)
EMU_CHANNEL_CALLBACKS(6)
EMU_CHANNEL_CALLBACKS(7)
EMU_CHANNEL_CALLBACKS(8)
EMU_CHANNEL_CALLBACKS(9)
EMU_CHANNEL_CALLBACKS(10)
EMU_CHANNEL_CALLBACKS(11)
#undef EMU_CHANNEL_CALLBACKS

const EmuVoiceCallback Emu_OnChannelEndCallbacks[EMU_SOUND_CHANNELS] = {
    Emu_OnChannelEnd0, Emu_OnChannelEnd1, Emu_OnChannelEnd2,  Emu_OnChannelEnd3,
    Emu_OnChannelEnd4, Emu_OnChannelEnd5, Emu_OnChannelEnd6,  Emu_OnChannelEnd7,
    Emu_OnChannelEnd8, Emu_OnChannelEnd9, Emu_OnChannelEnd10, Emu_OnChannelEnd11,
};
const EmuVoiceCallback Emu_RestoreDuckCallbacks[EMU_SOUND_CHANNELS] = {
    Emu_RestoreDuck0, Emu_RestoreDuck1, Emu_RestoreDuck2,  Emu_RestoreDuck3,
    Emu_RestoreDuck4, Emu_RestoreDuck5, Emu_RestoreDuck6,  Emu_RestoreDuck7,
    Emu_RestoreDuck8, Emu_RestoreDuck9, Emu_RestoreDuck10, Emu_RestoreDuck11,
};

// ---- Volumes ----

int32_t Emu_ScaleChannelVolume(int channel, int volume) {
    const EmuPlatformHooks& p = Emu_Platform();
    const EmuDebugOptions& o = Emu_DebugOptions;
    // Only the gain falls to 0 here; the channel's stored Volume keeps its level.
    if (!o.EmuSound) return 0;
    if (p.gamePaused() && o.PauseForTestMenu && !o.UseSoundCommander && !o.UseSoundCommander2) return 0;
    // The result is a percentage, rounded down at each step: half of EMU_MAX_VOLUME gives 50, and
    // a category setting of 80 makes that 40.
    const int percent = volume * 100 / EMU_MAX_VOLUME;
    // Channel 3 follows the player's music setting whatever Emu_MusicChannel holds.
    const int category = channel == 3 ? p.musicVolume() : p.soundEffectsVolume();
    return percent * category / 100;
}

int Emu_SetChannelVolume(int channel, int volume) {
    if (!ValidChannel(channel)) return 0;
    EmuSoundChannel& ch = Emu_SoundChannels[channel];
    int v = volume;
    // The music channel ignores the volume passed in; its level comes from the music volume and
    // the ducking, so callers change those first and then call this.
    if (channel == MusicChannel()) v = Emu_MusicDuckOffset + Emu_MusicVolume;
    v = ClampVolume(v);
    ch.Volume = v;
    if (VoiceRecord* voice = VoiceOf(channel))
        Voices()->SetVolumes(voice, static_cast<float>(Emu_ScaleChannelVolume(channel, v)) * 0.01f);

    EmuSoundVolumeWatch& w = Emu_SoundVolumeWatch;
    // Channel 0 means no watch, which is also what the clearing below leaves behind.
    if (w.Channel >= 1 && w.Channel == channel && w.Callback) {
        // A Level of -1 matches when the volume asked for is the one that was set, so not when
        // clamping or the music level changed it.
        const int level = w.Level == -1 ? volume : w.Level;
        if (v == level) {
            w.Callback(channel, v);
            if (w.Once) std::memset(&w, 0, sizeof(w));
        }
    }
    return 1;
}

int Emu_FadeChannelVolume(int channel) {
    if (!ValidChannel(channel)) return 0;
    // The music channel fades to its current ducked level, every other channel to silence.
    const int target = channel == MusicChannel() ? MusicLevel() : 0;
    // Volume holds the target from the start of the fade, not the level being heard.
    Emu_SoundChannels[channel].Volume = target;
    if (Emu_SoundFadeTime < 1) {
        Emu_SetChannelVolume(channel, target);
    } else if (VoiceRecord* voice = VoiceOf(channel)) {
        Voices()->FadeVolume(voice, Emu_ScaleChannelVolume(channel, target), Emu_SoundFadeTime);
    }
    return 1;
}

void Emu_RestoreDuckedVolume(int channel) {
    if (!ValidChannel(channel)) return;
    EmuSoundChannel& ch = Emu_SoundChannels[channel];
    const int music = MusicChannel();
    // DuckAmount is the guard against giving a duck back twice: a restore point may run this in
    // mid-sample, and the end of the sample then finds 0 and does nothing.
    if (ch.DuckAmount <= 0 || !music) return;
    AddToDuckOffset(ch.DuckAmount);
    Emu_FadeChannelVolume(music);
    ch.DuckAmount = 0;
}

void Emu_RefreshSoundVolumes() {
    if (!EmuHW.SoundCommandTable) return;
    for (int c = 0; c < EMU_SOUND_CHANNELS; ++c) {
        if (!VoiceOf(c)) continue;
        // Rows 0 to 11 act as per-channel trims.
        int32_t percent;
        // Uses the unpacked table when there is one, otherwise unpacks the single row from the
        // board's raw table.
        if (Emu_SoundCommands) {
            percent = Emu_SoundCommands[c].DuckPercent;
        } else {
            EmuSoundCommand row;
            Emu_ReadSoundCommandRow(
                static_cast<const uint8_t*>(EmuHW.SoundCommandTable) + c * EMU_SOUND_ROW_SIZE, &row);
            percent = row.DuckPercent;
        }
        const int64_t volume = Emu_SoundChannels[c].Volume;
        // A volume of 20 with a trim of 25 becomes 20 - 5 = 15. The 64-bit type keeps the product
        // from overflowing.
        Emu_SetChannelVolume(c, static_cast<int>(volume - volume * percent / 100));
    }
}

// ---- Channel state ----

void Emu_StopSoundChannel(int channel) {
    if (!ValidChannel(channel)) return;
    EmuSoundChannel& ch = Emu_SoundChannels[channel];
    // Must come before DuckAmount is cleared below, or the music would stay lowered.
    Emu_RestoreDuckedVolume(channel);
    ch.Stopped = 1;
    ch.Command = 0;
    ch.State = 0;
    ch.DuckAmount = 0;
    ch.FadeHold = 0;
    // Destroying a voice does not call its end callback, so the fields are reset here and the
    // row's next command does not follow.
    if (VoiceRecord* voice = VoiceOf(channel)) Voices()->DestroyVoice(voice);
}

// The bookkeeping half of Emu_StopSoundChannel, for a sample that has ended or failed to start:
// the voice and FadeHold are left alone.
int Emu_MarkChannelStopped(int channel) {
    if (!ValidChannel(channel)) return 0;
    EmuSoundChannel& ch = Emu_SoundChannels[channel];
    Emu_RestoreDuckedVolume(channel);
    ch.Stopped = 1;
    ch.Command = 0;
    ch.State = 0;
    ch.DuckAmount = 0;
    return 1;
}

int Emu_IsChannelBusy(int channel) {
    return ValidChannel(channel) && !Emu_SoundChannels[channel].Stopped ? 1 : 0;
}

int Emu_PlaySoundCmd(int command, int channel, int volume) {
    // Channels from -100 down are stop requests and the command is ignored: -103 stops channel 3.
    // The answer is 1 even when there is no such channel.
    if (channel <= -100) {
        Emu_StopSoundChannel(-100 - channel);
        return 1;
    }
    if (!Emu_SoundCommands || command < 0 || command >= EMU_SOUND_COMMANDS) return 0;
    const EmuSoundCommand& row = Emu_SoundCommands[command];
    // Channel -2 lets the row choose: 11 for a looping sound, 10 for any other.
    if (channel == -2) channel = row.Loop == -1 ? 11 : 10;
    if (!ValidChannel(channel)) return 0;
    EmuSoundChannel& ch = Emu_SoundChannels[channel];

    // A row without a sample leaves the channel's current sound running and is recorded under its
    // negative number.
    if (row.Sample == 0) {
        if (command > 0) Emu_RecordSoundCmd(-command);
        return 0;
    }

    // A fade that a table module started on the channel goes on over the new sample.
    bool hold = false;
    if (ch.FadeHold) {
        VoiceRecord* voice = VoiceOf(channel);
        if (voice && Voices()->CurrentVolume(voice) != 0.0f)
            hold = true;
        else
            ch.FadeHold = 0;
    }
    // Stopping would clear FadeHold and the running fade with it; for the same reason a held
    // channel skips the volume call at the end.
    if (!hold) Emu_StopSoundChannel(channel);

    ch.Command = command;
    // Stays 1 until the sample has really started, so the channel does not count as busy during
    // the hook below. State 1 is the row's first sample, 2 its follow-up.
    ch.Stopped = 1;
    ch.State = 1;
    ch.Volume = volume;
    ch.DuckAmount = 0;
    // Needed before the volume call at the end, which takes the music channel's level from here
    // and not from its argument.
    if (channel == MusicChannel()) Emu_MusicVolume = volume;

    // The first sample repeats only if no other follows it. With a NextSample it plays once as a
    // lead-in, and Emu_OnChannelEnd sets up the loop.
    const bool forever = row.NextSample == 0 && row.Loop == -1;
    if (forever && !MusicChannel()) Emu_MusicChannel = channel;

    if (EmuHW.OnSoundCommand) EmuHW.OnSoundCommand(command);
    if (!Emu_DebugOptions.UseSoundCommander) Emu_RecordSoundCmd(command);

    VoiceRecord* voice = VoiceOf(channel);
    if (voice) Voices()->SetRepeatCount(voice, forever ? 0 : 1);
    if (!StartSample(channel, row.Sample, row.StartPosition)) {
        Emu_MarkChannelStopped(channel);
        return 0;
    }
    ch.Stopped = 0;

    const int music = MusicChannel();
    if (row.DuckPercent != 0 && music) {
        // A DuckPercent of -1 stops the music outright. Any other value lowers it by that share of
        // EMU_MAX_VOLUME, so 50 takes off half the range.
        if (row.DuckPercent == -1) {
            if (Emu_IsChannelBusy(music)) Emu_StopSoundChannel(music);
        } else {
            const int d = row.DuckPercent * EMU_MAX_VOLUME / 100;
            AddToDuckOffset(-d);
            ch.DuckAmount = d;
            // The -1 is a placeholder, as the music channel computes its own level. It cannot set
            // off a volume watch with Level -1 either, because the clamped level is at least 0.
            Emu_SetChannelVolume(music, -1);
        }
    }
    if (!hold) Emu_SetChannelVolume(channel, volume);
    return 1;
}

void Emu_OnChannelEnd(int channel) {
    if (!ValidChannel(channel)) return;
    EmuSoundChannel& ch = Emu_SoundChannels[channel];

    EmuSoundEndWatch& w = Emu_SoundEndWatch;
    // Runs before the channel's state changes, so the watcher is given the command that just
    // ended. A watch on -1 takes every command.
    if (w.Callback && ((w.Command > 0 && w.Command == ch.Command) || w.Command == -1)) {
        w.Callback(ch.Command);
        if (w.Once) Emu_ClearSoundEndWatch();
    }

    // State 2 means the follow-up sample has ended too, so the row is finished and NextCommand is
    // not played.
    if (ch.Stopped || ch.State >= 2 || !Emu_SoundCommands || ch.Command < 0 ||
        ch.Command >= EMU_SOUND_COMMANDS) {
        Emu_MarkChannelStopped(channel);
        return;
    }
    const EmuSoundCommand& row = Emu_SoundCommands[ch.Command];
    if (row.Loop == -1 && !MusicChannel()) Emu_MusicChannel = channel;
    ch.State = 2;

    if (row.NextSample != 0) {
        // With Loop -1 the follow-up repeats until something stops the channel; otherwise its end
        // comes back here in State 2.
        if (VoiceRecord* voice = VoiceOf(channel)) Voices()->SetRepeatCount(voice, row.Loop == -1 ? 0 : 1);
        if (!StartSample(channel, row.NextSample, row.LoopPosition)) {
            Emu_MarkChannelStopped(channel);
            return;
        }
        // A held fade keeps control of the gain across the change of sample.
        if (!ch.FadeHold) Emu_SetChannelVolume(channel, ch.Volume);
        return;
    }

    const int32_t next = row.NextCommand;
    Emu_MarkChannelStopped(channel);
    if (next > 0) {
        // The channel has been released and its duck given back by now, so the next command starts
        // afresh on the same channel at full volume. The board's filter may replace its number.
        const int command = EmuHW.FilterSoundCommand ? EmuHW.FilterSoundCommand(next) : next;
        Emu_PlaySoundCmd(command, channel, EMU_MAX_VOLUME);
    }
}

// ---- Duck-restore points and position watches ----

void Emu_SetDuckRestorePoint(int channel, float fraction) {
    if (!ValidChannel(channel)) return;
    // Lets the music come back up before the sample is over, once this fraction of it has played.
    if (VoiceRecord* voice = VoiceOf(channel))
        Voices()->SetProgress(voice, fraction, Emu_RestoreDuckCallbacks[channel]);
}

void Emu_ClearDuckRestorePoints() {
    for (int c = 0; c < EMU_SOUND_CHANNELS; ++c)
        if (VoiceRecord* voice = VoiceOf(c)) Voices()->SetProgress(voice, 0.0f, nullptr);
}

void Emu_ClearPositionWatch(int channel) {
    if (!ValidChannel(channel)) return;
    // The watch's argument is the channel number, so one callback can serve several channels.
    if (VoiceRecord* voice = VoiceOf(channel)) Voices()->ClearPositionWatch(voice, channel);
}

int Emu_ArmPositionWatch(int channel, float seconds, EmuVoiceCallback callback) {
    if (!ValidChannel(channel)) return 0;
    VoiceRecord* voice = VoiceOf(channel);
    if (!voice) return 0;
    Voices()->ArmPositionWatch(voice, seconds, callback, channel);
    return 1;
}

void Emu_ClearAllPositionWatches() {
    for (int c = 0; c < EMU_SOUND_CHANNELS; ++c) Emu_ClearPositionWatch(c);
}

// ---- Lifecycle ----

int Emu_InitSoundChannels() {
    IEmuVoiceLayer* layer = Voices();
    for (int c = 0; c < EMU_SOUND_CHANNELS; ++c) {
        EmuSoundChannel& ch = Emu_SoundChannels[c];
        if (!layer) {
            ch.Voice = nullptr;
            continue;
        }
        // A voice left from an earlier set-up goes back first, so no record is lost.
        if (ch.Voice) layer->FreeVoice(&ch.Voice);
        VoiceRecord* voice = nullptr;
        // A channel that gets no voice stays silent, and the set-up still answers 1.
        ch.Voice = layer->AllocVoice(&voice) ? voice : nullptr;
        if (ch.Voice) layer->SetEndCallback(ch.Voice, Emu_OnChannelEndCallbacks[c]);
    }
    Emu_ClearDuckRestorePoints();
    Emu_ClearAllPositionWatches();
    return 1;
}

void Emu_ResetSoundChannels() {
    for (int c = 0; c < EMU_SOUND_CHANNELS; ++c) {
        EmuSoundChannel& ch = Emu_SoundChannels[c];
        Emu_RestoreDuckedVolume(c);
        ch.Stopped = 1;
        ch.Command = 0;
        ch.State = 0;
        ch.DuckAmount = 0;
        ch.FadeHold = 0;
        if (VoiceRecord* voice = VoiceOf(c)) {
            // Read before DestroyVoice, which frees such a record; after that the flag could not
            // be relied on.
            const bool autoFree = Voices()->IsAutoFree(voice) != 0;
            // A record that frees itself is no longer the channel's.
            if (Voices()->DestroyVoice(voice) && autoFree) ch.Voice = nullptr;
        }
    }
}

void Emu_StopAllSounds() {
    for (int c = 0; c < EMU_SOUND_CHANNELS; ++c) {
        EmuSoundChannel& ch = Emu_SoundChannels[c];
        VoiceRecord* voice = VoiceOf(c);
        if (!voice || !Voices()->IsInUse(voice)) continue;
        // FreeVoice clears the handle through this pointer, so the channel needs
        // Emu_InitSoundChannels before it can sound again.
        Voices()->FreeVoice(&ch.Voice);
    }
    if (Emu_SoundCommands) {
        MemManager_Free(Emu_SoundCommands, 0);
        // Emu_PlaySoundCmd and Emu_OnChannelEnd test this pointer, so from here on they start
        // nothing until a table is loaded again.
        Emu_SoundCommands = nullptr;
    }
}

void Emu_ClearSoundEndWatch() {
    // All zero means no callback, which is how Emu_OnChannelEnd knows that nothing is watching.
    std::memset(&Emu_SoundEndWatch, 0, sizeof(Emu_SoundEndWatch));
}

// ---- Debug views ----

void Emu_DrawSoundChannels(float x, float y) {
    const EmuPlatformHooks& p = Emu_Platform();
    p.selectDebugTextStyle();
    p.setTextFlags(0);
    const float h = p.lineHeight();
    char text[96];
    for (int c = 0; c < EMU_SOUND_CHANNELS; ++c) {
        ChannelLine(text, sizeof(text), c, "SC#%02d: %03x vol:%02d(%.1f)");
        // Grey marks a stopped channel, white one that is playing.
        if (Emu_SoundChannels[c].Stopped)
            p.setTextColour(128, 128, 128);
        else
            p.setTextColour(255, 255, 255);
        p.drawText(x, y + static_cast<float>(c) * h, text);
    }
    p.setTextColour(255, 255, 255);
}

void Emu_DumpSoundChannels() {
    // Does nothing unless a dump file is open.
    if (!Emu_DumpFile) return;
    char text[96];
    for (int c = 0; c < EMU_SOUND_CHANNELS; ++c) {
        ChannelLine(text, sizeof(text), c, "SC#%02d: %03x vol:%02d(%.1f) \n");
        FilePrintf(Emu_DumpFile, "%s", text);
    }
    FilePrintf(Emu_DumpFile, "\n");
}

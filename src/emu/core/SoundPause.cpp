/*
 * Saves what each playing voice was doing, silences it, and later restarts it from the same
 * position. Resuming leaves the marks set, so the saved state lasts until it is cleared or
 * overwritten by another pause.
 */
#include "emu/core/SoundChannels.h"

EmuPausedSounds Emu_PausedSounds;

void Emu_PauseSounds() {
    IEmuVoiceLayer* layer = Emu_GetVoiceLayer();
    if (!layer) return;
    for (int c = 0; c < EMU_SOUND_CHANNELS; ++c) {
        VoiceRecord* voice = Emu_SoundChannels[c].Voice;
        if (!voice || !layer->IsPlaying(voice)) continue;
        const uint32_t rate = layer->SampleRate(voice);
        // 44,100 samples played at a rate of 22,050 give 2.0 seconds; a zero rate falls back to
        // the beginning instead of dividing by zero.
        Emu_PausedSounds.Seconds[c] =
            rate ? static_cast<float>(layer->SamplesPlayed(voice)) / static_cast<float>(rate) : 0.0f;
        // Position and sample must be read before the voice is destroyed.
        Emu_PausedSounds.Sample[c] = layer->SoundRsid(voice);
        layer->DestroyVoice(voice);
        Emu_PausedSounds.Marked[c] = 1;
    }
}

void Emu_ResumeSounds() {
    IEmuVoiceLayer* layer = Emu_GetVoiceLayer();
    if (!layer) return;
    for (int c = 0; c < EMU_SOUND_CHANNELS; ++c) {
        VoiceRecord* voice = Emu_SoundChannels[c].Voice;
        if (Emu_PausedSounds.Seconds[c] < 0.0f || Emu_PausedSounds.Sample[c] == 0 || !voice ||
            Emu_PausedSounds.Marked[c] != 1)
            continue;
        // A channel whose command has ended since (or was stopped) has nothing left to resume;
        // its mark stays, so the saved values still belong to the pause.
        if (!Emu_IsChannelBusy(c)) continue;
        layer->PlayOnVoiceFrom(voice, Emu_PausedSounds.Sample[c], Emu_PausedSounds.Seconds[c]);
    }
}

void Emu_ClearPausedSounds() {
    for (int c = 0; c < EMU_SOUND_CHANNELS; ++c) {
        Emu_PausedSounds.Marked[c] = 0;
        Emu_PausedSounds.Sample[c] = 0;
        // Zero is a valid position, so -1 stands for none.
        Emu_PausedSounds.Seconds[c] = -1.0f;
    }
}

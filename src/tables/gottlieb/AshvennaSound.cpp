// Ashvenna's sound: the System 80 prefixes, speech that silences the channel-2 sounds it must not
// overlap, rotated and randomised commands, and the two-track background music: each of the
// machine's two tunes plays on the music channel 3 beside a companion track on channel 5, one of
// the two heard at a time. Channel-2 sounds switch to the companion, the end of a sample back; the
// second tune starts at one of sixteen points.

#include "tables/gottlieb/Ashvenna.h"

#include "boards/GSys80.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"
#include "engine/Log.h"
#include "engine/Random.h"

#include <initializer_list>

namespace ashvenna {

SoundState gSound;

const float kMusicStartPoints[kMusicStarts] = {0.0f,    5.673f,   22.609f,  24.125f,  47.82f,   72.01f,
                                               78.539f, 120.487f, 144.401f, 169.101f, 174.741f, 186.941f,
                                               199.436f, 247.867f, 253.501f, 285.081f};

// The machine's command 9 is played as 1033, so channel 3 reports 1033 for the second tune but
// plain 8 for the first. 1032 and 1034 are their companions on channel 5.
constexpr int kMusicChannel = 3, kSideChannel = 5, kSpeechChannel = 2;
constexpr int kTuneA = 8, kTuneB = 9, kTuneBPlayed = 1033, kSideA = 1032, kSideB = 1034;
// Eight commands, one for each value 0 to 7 of cmd26Step.
constexpr int kRotatedFirst = 794, kRotatedLast = 801;

// The command a channel plays; 0 when it is stopped.
int Playing(int channel) {
    const EmuSoundChannel& c = Emu_SoundChannels[channel];
    return c.Stopped ? 0 : c.Command;
}
bool AnyChannelPlays(int command) {
    // A stopped channel reads as 0, so command 0 is refused; otherwise each silent channel would
    // match it.
    for (int c = 0; c < EMU_SOUND_CHANNELS; ++c)
        if (Playing(c) == command && command != 0) return true;
    return false;
}
bool Between(int v, int first, int last) {
    return v >= first && v <= last;
}
// While channel 2 plays one of these, commands 21, 24 and 25 of channel 2 are dropped.
bool SetA(int m) {
    for (int n : {18, 19, 20, 22, 23, 26, 27, 28, 274, 279, 281, 283, 524, 525, 527, 529, 530})
        if (m == n) return true;
    return Between(m, 533, 539) || Between(m, 544, 553) || Between(m, 560, 563) || Between(m, 576, 578) ||
           Between(m, 592, 598) || Between(m, kRotatedFirst, kRotatedLast);
}
// While channel 2 plays one of these, every channel-2 command is dropped.
bool SetB(int m) {
    return Between(m, 520, 523) || m == 531 || m == 532 || m == 540;
}

// A track's volume. The board keeps channel 3 as its music channel, whose volume follows the
// volume last asked for on it: that is the one set here.
void SetTrackVolume(int channel, int volume) {
    if (channel == Emu_MusicChannel) Emu_MusicVolume = volume;
    Emu_SetChannelVolume(channel, volume);
}

int RowChannel(int command) {
    const EmuSoundCommand* row = RomTable_SoundRow(command);
    // No row gives -1, which equals no channel, so FilterSoundCommand treats such a command as
    // neither music nor speech.
    return row ? row->Channel : -1;
}

} // namespace ashvenna

void CPBTableAshvenna::ApplyMusicBalance() {
    using namespace ashvenna;
    // Changes volumes only: neither track is started or stopped, so the balance can be switched
    // while both run.
    const bool machine = gSound.machineMusicAudible != 0;
    SetTrackVolume(machine ? kMusicChannel : kSideChannel, EMU_MAX_VOLUME);
    SetTrackVolume(machine ? kSideChannel : kMusicChannel, 0);
}

void CPBTableAshvenna::StopSideMusic() {
    using namespace ashvenna;
    // With the companion stopped, the machine's channel has to be the audible one, or the next
    // ApplyMusicBalance would mute it.
    gSound.machineMusicAudible = 1;
    Emu_StopSoundChannel(kSideChannel);
    SetTrackVolume(kMusicChannel, EMU_MAX_VOLUME);
}

void CPBTableAshvenna::EndSideSounds() {
    using namespace ashvenna;
    const int channel = RowChannel(kRotatedFirst);
    const bool rotatedPlays = channel >= 0 && channel < EMU_SOUND_CHANNELS &&
                              Between(Playing(channel), kRotatedFirst, kRotatedLast);
    for (int c = 0; c < EMU_SOUND_CHANNELS; ++c)
        if (Playing(c) == 7) {
            Emu_StopSoundChannel(c);
            break;
        }
    if (rotatedPlays) Emu_StopSoundChannel(channel);
    StopSideMusic();
    // The next command 26 starts again at 794.
    gSound.cmd26Step = 0;
}

void CPBTableAshvenna::PickMusicStart() {
    using namespace ashvenna;
    bool any = false;
    for (int32_t played : gSound.musicStartPlayed) any = any || !played;
    if (!any) {
        for (int32_t& played : gSound.musicStartPlayed) played = 0;
        DebugTrace("All starting points played, resetting");
    }
    // Draws at most sixteen times, then steps forward to an unused point. That last loop ends
    // because the reset above leaves at least one point unused.
    int i = RandomNext() % kMusicStarts;
    for (int tries = 1; gSound.musicStartPlayed[i] && tries < kMusicStarts; ++tries) i = RandomNext() % kMusicStarts;
    // A draw that keeps hitting used points takes the next unused one.
    while (gSound.musicStartPlayed[i]) i = (i + 1) % kMusicStarts;
    const float t = kMusicStartPoints[i];
    gSound.musicStartPlayed[i] = 1;
    DebugTrace("Starting Point: #%d, Time: %f", i, double(t));
    // Both tracks of the second tune get the same start, so they stay in step when the audible one
    // changes. This has to happen before either is played.
    for (int command : {kTuneBPlayed, kSideB}) {
        EmuSoundCommand* row = RomTable_SoundRow(command);
        EmuSoundCommand loaded;
        if (!row || !RomTable_LoadedSoundRow(command, &loaded)) continue;
        if (t >= 0.0f) row->StartPosition = t;
        row->Channel = loaded.Channel;
        row->Loop = loaded.Loop;
        row->DuckPercent = loaded.DuckPercent;
    }
}

int CPBTableAshvenna::RandomInRange(int base, int count) {
    if (count < 1) return base;
    // RandomInRange(544, 10) gives 544 to 553; a count below 1 gives the base itself.
    return base + RandomNext() % count;
}

// Returns the command to play, -1 for a prefix or a reset (31), and 0 for a dropped command. The
// steps run in order: prefix, channel rules, replacement, tunes. The channel rules see the number
// before it is replaced.
int CPBTableAshvenna::FilterSoundCommand(int c) {
    using namespace ashvenna;
    const bool busy265 = AnyChannelPlays(265);
    if (c == 31) {
        Emu_ResetSoundChannels();
        mSoundPrefix = 0;
        gSound.machineMusicAudible = 0;
        gSound.cmd26Step = 0;
        ApplyMusicBalance();
        return -1;
    }
    if (mSoundPrefix) {
        // Prefix 30 adds 512 and 29 adds 256 to the board's last command: 30 then 12 gives 524, 29
        // then 9 gives 265. The prefix serves one command and is then cleared.
        c = GSys80_Block.LastSoundCommand + (mSoundPrefix == 30 ? 512 : 256);
        mSoundPrefix = 0;
    } else if (c == 29 || c == 30) {
        mSoundPrefix = c;
        ApplyMusicBalance();
        return -1;
    }
    bool rewrite = true; // step 5 (else straight to the tunes of step 6)
    if (c >= 1 && Emu_SoundCommands) {
        const int channel = RowChannel(c);
        if (channel == kMusicChannel) {
            // Anything but the two tunes on the music channel ends the companion and makes channel
            // 3 audible.
            if (c != kTuneA && c != kTuneB) StopSideMusic();
            if (c == 12) {
                if (busy265) Emu_StopSoundChannel(kSpeechChannel);
                rewrite = false;
            }
        } else if (channel == kSpeechChannel) {
            const int m = Playing(kSpeechChannel);
            // Done before the drop tests, so even a dropped channel-2 command switches to the
            // companion.
            gSound.machineMusicAudible = 0;
            ApplyMusicBalance();
            if (SetB(m)) return 0;
            if (SetA(m) && (c == 21 || c == 24 || c == 25)) return 0;
            if (busy265) return 0;
        }
    }
    bool tunes = !rewrite;
    if (rewrite) {
        if (c == 26) {
            // Step 3 gives 797; step 7 gives 801 and the following command 26 is back at 794.
            c = kRotatedFirst + gSound.cmd26Step;
            gSound.cmd26Step = gSound.cmd26Step >= 7 ? 0 : gSound.cmd26Step + 1;
        } else if (c == 524) {
            // The four random groups, 544 to 553, 560 to 563, 576 to 578 and 592 to 598, all lie
            // in SetA, so their sounds too hold back commands 21, 24 and 25.
            c = RandomInRange(544, 10);
        } else if (c == 529) {
            c = RandomInRange(560, 4);
        } else if (c == 530) {
            c = RandomInRange(576, 3);
        } else if (c == 534) {
            c = RandomInRange(592, 7);
        } else if (c < 26) {
            tunes = true;
        }
    }
    if (tunes) {
        switch (c) {
        case 7:
            // Both tracks stop but musicState is kept: OnSampleEnd needs it to bring the tune back
            // when 7 has finished.
            Emu_StopSoundChannel(kMusicChannel);
            StopSideMusic();
            break;
        case kTuneA:
            // Starts only the companion; the machine's own tune starts from the command returned
            // below. The full volume here is provisional, as ApplyMusicBalance then mutes one of
            // the two.
            Emu_PlaySoundCmd(kSideA, kSideChannel, EMU_MAX_VOLUME);
            gSound.musicState = kTuneA;
            break;
        case kTuneB:
            c = kTuneBPlayed;
            // Comes before the companion is played, because the start point is read from the rows
            // it writes.
            PickMusicStart();
            Emu_PlaySoundCmd(kSideB, kSideChannel, EMU_MAX_VOLUME);
            gSound.musicState = kTuneB;
            break;
        case 11:
        case 12:
            EndSideSounds();
            break;
        default:
            break;
        }
    }
    // Runs after the tunes have been started, so the balance overrides the volumes they were
    // started with.
    ApplyMusicBalance();
    return RomTable_BoundCommand(c);
}

void CPBTableAshvenna::OnSampleEnd(int finished) {
    using namespace ashvenna;
    const int tune = Playing(kMusicChannel);
    // Gives the sound back to channel 3 only if a tune is really playing there; otherwise the
    // companion stays audible.
    if (!gSound.machineMusicAudible && (tune == kTuneBPlayed || tune == kTuneA)) {
        gSound.machineMusicAudible = 1;
        ApplyMusicBalance();
    }
    if (finished != 7 && finished != 10) return;
    // After 7 or 10 the remembered tune is started again. The first tune restarts both tracks with
    // the companion muted; the second restarts channel 3 alone, with the start point its row
    // already holds. With musicState 0 nothing is started.
    if (gSound.musicState == kTuneA) {
        Emu_PlaySoundCmd(kSideA, kSideChannel, 0);
        gSound.machineMusicAudible = 1;
        Emu_PlaySoundCmd(kTuneA, kMusicChannel, EMU_MAX_VOLUME);
    } else if (gSound.musicState == kTuneB) {
        Emu_PlaySoundCmd(kTuneBPlayed, kMusicChannel, EMU_MAX_VOLUME);
    }
}

void CPBTableAshvenna::PatchSoundRows() {
    // Cleared before the loop below, which skips rows without ducking, so 18 and 6 keep their
    // channels.
    for (int command : {18, 6})
        if (EmuSoundCommand* row = RomTable_SoundRow(command)) row->DuckPercent = 0;
    if (EmuSoundCommand* row = RomTable_SoundRow(265)) row->Channel = 3;
    for (int command = 0; command < 4095; ++command) {
        EmuSoundCommand* row = RomTable_SoundRow(command);
        if (!row || row->DuckPercent <= 0) continue;
        // Has to read the ducking before it is cleared: a row at 50 moves to channel 2, a row at
        // 100 keeps its channel, and both end at 0.
        if (row->DuckPercent < 100) row->Channel = 2;
        row->DuckPercent = 0;
    }
}

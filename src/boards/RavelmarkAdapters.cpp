// The ROM adapter of Lumbreck, the Ravelmark table.
#include "boards/RavelmarkAdapters.h"

#include "boards/RomAdapters.h"

#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"

#include <algorithm>

// The -1 marks the variant as not yet decided; Variant() settles it on first use.
LumbreckSoundState Lumbreck_Sound = {0, 0, 0, 0, 0, 0, -1};

namespace ravelmark_adapters {

// The sound word is stored high byte first.
constexpr uint16_t kSoundWordHigh = 0x74, kSoundWordLow = 0x75;
constexpr uint16_t kPlayer = 0x38, kPlayers = 0xEE, kAdjustment = 0x2CE;
constexpr int kToneSoundsPc = 0x57E5;

uint8_t* Ram() {
    return Ravelmark_Board.Memory;
}

void Play(int command, int channel = 0, int volume = 31) {
    Emu_PlaySoundCmd(command, channel, volume);
}

// A channel's current command, 0 while it is stopped.
int CurrentCommand(int channel) {
    const EmuSoundChannel& ch = Emu_SoundChannels[channel];
    return ch.Stopped ? 0 : ch.Command;
}

bool Variant() {
    LumbreckSoundState& s = Lumbreck_Sound;
    // Decided once and then kept, so the DIP banks must be filled before the first tone. Bank 3 is
    // 0x9D in Lumbreck_ReadDips; its bit 0 is set, which gives 0.
    if (s.Variant < 0) s.Variant = (Ravelmark_DipBanks[2] & 1) == 0 ? 1 : 0;
    return s.Variant == 1;
}

// The tones: the word names the sound; the level rises with every sixth different sound.
void ToneSound(int v) {
    LumbreckSoundState& s = Lumbreck_Sound;
    if (v < 4096) return;
    // Repeats of the same sound do not count. Five different sounds take Steps to 5, and the sixth
    // resets it and raises Level, up to 40.
    if (v != s.LastSound) {
        if (s.Steps >= 5) {
            s.Steps = 0;
            if (s.Level < 40) ++s.Level;
        } else {
            ++s.Steps;
        }
    }
    int channel = 0;
    if (v == 7193) ++s.Count;
    // After more than 100 plays of 7193, sound 7222 is replaced by its successor.
    if (v == 7222 && s.Count > 100) v = 7223;
    if (v == 6867) channel = 1;
    // These two sounds start the progress over; LastSound is set again at the end.
    if (v == 22504 || v == 7177) s.Count = s.LastSound = s.Steps = s.Level = 0;
    if (Variant()) {
        static const int kNext[] = {6911, 7209, 6541, 6552, 6561, 6570, 6619,
                                    6626, 6671, 6677, 6683, 6689, 6695, 6763};
        if (std::find(std::begin(kNext), std::end(kNext), v) != std::end(kNext))
            ++v;
        else if (v == 6655)
            v = 22504;
    }
    // Only the low 12 bits name the sample: 7193 is 0x1C19 and becomes 0xC19.
    Play(Emu_GetRootCommand(v & 0xFFF), channel);
    s.LastSound = v;
}

void SpeechSound(int v, int pc) {
    // Set even when no word matches below, because it also switches Lumbreck_SoundStatus and
    // Lumbreck_SoundBoardPort to speech.
    Lumbreck_Sound.Speech = 1;
    if (pc == 7370 && v == 23553) {
        Play(288);
        return;
    }
    if (pc != 23193) return;
    static const int kWords[] = {23577, 23614, 23620, 23626, 23634};
    // The position in the list gives the command: 23620 is entry 2 and plays 291.
    for (int i = 0; i < 5; ++i)
        if (v == kWords[i]) Play(289 + i);
}

} // namespace ravelmark_adapters

void Lumbreck_ResetSound() {
    Lumbreck_Sound = {0, 0, 0, 0, 0, 0, -1};
}

int Lumbreck_GameInit() {
    for (int n : {33, 34, 35}) RomAdapter_SetSwitch(n, 1);
    return 1;
}

// Player data is read only while solenoid 19 is on, a player is set and lamp 49 is dark; the top
// score is read regardless.
void Lumbreck_ReadGameStatus() {
    using namespace ravelmark_adapters;
    Ravelmark_ReadTopScore();
    if (!Emu_GetSolenoid(19) || Ram()[kPlayer] == 0) return;
    if (Emu_GetLamp(49)) return;
    Ravelmark_ReadPlayerScores();
    Ravelmark_ReadPlayerAndBall();
}

int Lumbreck_GetNumPlayers() {
    return ravelmark_adapters::Ram()[ravelmark_adapters::kPlayers];
}

void Lumbreck_SetAdjustment(int value) {
    // Stored as a plain binary byte, not as BCD: 25 becomes 0x19.
    ravelmark_adapters::Ram()[ravelmark_adapters::kAdjustment] =
        static_cast<uint8_t>(std::clamp(value, 0, 99));
}

uint8_t Lumbreck_ReadDips(int bank) {
    static const uint8_t kBanks[4] = {0x10, 0x30, 0x9D, 0x90};
    return bank >= 1 && bank <= 4 ? kBanks[bank - 1] : 0;
}

// Runs after each RAM write the board reports and picks the sound by the word and the program
// counter. It acts on the low byte only, so the high byte must already be in memory.
void Lumbreck_RamWriteWatch(uint16_t address, uint8_t) {
    using namespace ravelmark_adapters;
    if (address != kSoundWordLow) return;
    const int v = Ram()[kSoundWordHigh] * 256 + Ram()[kSoundWordLow];
    LumbreckSoundState& s = Lumbreck_Sound;
    // Each new word ends speech mode, even a word of 0; SpeechSound turns it on again.
    s.Speech = 0;
    if (v == 0) return;
    const int pc = Ravelmark_Get_Cpu_PC(0);
    if (pc == kToneSoundsPc) {
        ToneSound(v);
    } else if (v == 6882) {
        // Each play of this word moves on through commands 1, 2, 3 and 4.
        const int current = CurrentCommand(0);
        // After command 4, or when channel 0 is stopped or plays something else, the cycle starts
        // again at 1.
        Play(current >= 1 && current <= 3 ? current + 1 : 1);
    } else if (v == 7083) {
        Play(s.Level + 32);
    } else if ((v >> 8) == 0x5C) {
        SpeechSound(v, pc);
    }
}

// Returns 1 while a sound started by Lumbreck_SoundBoardPort is playing: 256..276 on channel 2 for
// tones, 294..300 on channel 0 for speech. The board then holds CB1 of PIA 1 low.
uint8_t Lumbreck_SoundStatus() {
    using namespace ravelmark_adapters;
    if (!Lumbreck_Sound.Speech) {
        const int c = CurrentCommand(2);
        return c >= 256 && c <= 276 ? 1 : 0;
    }
    const int c = CurrentCommand(0);
    return c >= 294 && c <= 300 ? 1 : 0;
}

void Lumbreck_SoundBoardPort(uint8_t ca2, uint8_t d) {
    using namespace ravelmark_adapters;
    if (ca2 == 0) return;
    LumbreckSoundState& s = Lumbreck_Sound;
    // Selector bytes only get remembered; the sound starts with a later data byte.
    if ((d >= 128 && d <= 139) || d == 146 || d == 162 || d == 186) {
        s.Selector = d;
        return;
    }
    if (!(d == 64 || d == 65 || (d >= 67 && d <= 84))) return;
    if (!s.Speech) {
        // Data bytes 64..84 become commands 256..276.
        Play(d + 192, 2, 0);
        return;
    }
    // Speech: the selector and the byte name one of seven phrases.
    static const struct {
        int Selector, Byte, Command;
    } kPhrases[] = {{128, 64, 294}, {129, 65, 295}, {132, 67, 296},
                    {138, 68, 297}, {146, 69, 298}, {162, 70, 299}};
    // With this selector any accepted data byte plays the same phrase; the others need the exact
    // pair, such as 138 with 68 for command 297.
    if (s.Selector == 186) {
        Play(300);
        return;
    }
    for (const auto& p : kPhrases)
        if (p.Selector == s.Selector && p.Byte == d) Play(p.Command);
}

void Lumbreck_WriteC0(uint8_t value) {
    if (value == 2 && Ravelmark_Get_Cpu_PC(0) == 0x1F8E) ravelmark_adapters::Play(0);
}

// Filled by position, so the order must match the members of RavelmarkAdapter.
const RavelmarkAdapter Ravelmark_LumbreckAdapter = {
    Lumbreck_GameInit,      Lumbreck_ReadGameStatus, Ravelmark_WriteTopScore, Adapter_ReturnThree,
    Lumbreck_GetNumPlayers, Lumbreck_SetAdjustment,  Lumbreck_ReadDips,       Lumbreck_RamWriteWatch,
    Lumbreck_SoundStatus,   Lumbreck_SoundBoardPort, Lumbreck_WriteC0,
};

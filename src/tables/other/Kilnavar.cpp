/*
 * Runs a table whose state is read back from the emulated machine: segment rows, lamps, a GI
 * string and sound commands. The port hook writes EMUIO.GI[0], and OnFrame moves the light level
 * after it. FilterSoundCommand keeps the last music command in gKilnavarMusic; an interrupting
 * command stops channel 1 with its place saved, and ResumeMusic picks it up from the end watch or
 * on command 510. CheckForGoals takes switch numbers as arguments of 0 or more and does its
 * display, lamp and window work when the argument is negative.
 */
#include "tables/other/Kilnavar.h"

#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuVoiceLayer.h"
#include "emu/core/SoundChannels.h"
#include "table/TableGlobals.h"
#include "tables/common/TableForms.h"

#include <algorithm>

KilnavarMusic gKilnavarMusic = {0, 0, -1, 0, -1.0f};

namespace kilnavar {

constexpr RSID kPackage = 0x0FC3;
// PatchRows and IsMusic share this list, so a command in it goes to channel 1 and does not count
// as an interruption. Music left out would stop the piece that plays.
constexpr int kMusicCommands[] = {276, 284, 446, 447, 448, 449, 450, 451, 452, 453, 454, 458, 509};
constexpr int kMusicChannel = 1;

// The music commands play on channel 1.
void PatchRows() {
    for (int command : kMusicCommands)
        if (EmuSoundCommand* row = RomTable_SoundRow(command)) row->Channel = kMusicChannel;
}

constexpr BoardModuleHooks kHooks = {
    {nullptr, KilnavarGiHook, nullptr, nullptr}, nullptr, nullptr, nullptr, nullptr};

constexpr uint16_t kGameOver[16] = {0x0000, 0x0000, 0x083D, 0x0877, 0x0536, 0x0079, 0x0000, 0x0000,
                                    0x0000, 0x0000, 0x003F, 0x4430, 0x0079, 0x1873, 0x0000, 0x0000};
constexpr uint16_t kInitials[16] = {0x0000, 0x0079, 0x1136, 0x2201, 0x0079, 0x1873, 0x0000, 0x0000,
                                    0x0000, 0x2209, 0x1136, 0x2209, 0x2201, 0x2209, 0x0877, 0x0038};
constexpr uint16_t kTiltWord[4] = {0x2201, 0x2209, 0x0038, 0x2201};
constexpr uint16_t kGoal6[16] = {0x0000, 0x0000, 0x2500, 0x003F, 0x003E, 0x0000, 0x0000, 0x0000,
                                 0x0000, 0x0079, 0x086D, 0x0039, 0x0877, 0x0873, 0x0079, 0x220F};
constexpr uint16_t kGoal8[16] = {0x2500, 0x003F, 0x003E, 0x0000, 0x5036, 0x2209, 0x1136, 0x0000,
                                 0x0000, 0x001E, 0x0877, 0x0039, 0x1470, 0x0873, 0x003F, 0x2201};
constexpr uint16_t kGoal7Row0[16] = {0x0000, 0x0000, 0x1873, 0x0877, 0x0536, 0x0873, 0x0000, 0x0000,
                                     0x0000, 0x0000, 0x2A0F, 0x003F, 0x1136, 0x003E, 0x086D, 0x0000};
constexpr uint16_t kGoal7Row1[16] = {0x0000, 0x085B, 0x086D, 0x80BF, 0x003F, 0x003F, 0x003F, 0x0000,
                                     0x0000, 0x0000, 0x085B, 0x086D, 0x80BF, 0x003F, 0x003F, 0x003F};
constexpr uint16_t kBonusCount[16] = {0x0000, 0x2A0F, 0x003F, 0x1136, 0x003E, 0x086D, 0x0000, 0x0000,
                                      0x0000, 0x0000, 0x0039, 0x003F, 0x003E, 0x1136, 0x2201, 0x0840};

constexpr OtherBoardTableProfile kProfile = {
    .rom = {.className = "CPBTableKilnavar",
            .tableId = 54,
            .cpuRom = RomRsid(kPackage, 0),
            .cpu2Rom = RomRsid(kPackage, 1),
            .attractState = RomRsid(kPackage, 2),
            .emuSamples = 4040,
            .defaultNvram = RomRsid(kPackage, 3),
            .freeCam = &kFreeCamA,
            .rollovers = kRollover10M,
            .boardHooks = &kHooks,
            .patchSoundRows = PatchRows,
            .switchGoals = 1,
            .addPlayers = 1},
    .detector = kDetectSegments,
    .segments = {.gameOver = kGameOver, .initials = kInitials, .positions = 16},
    .forms = kOtherEffectFade,
};

constexpr RSID kDisplayTexture = RomRsid(0x0FBD, 0x31);
constexpr int kBonusWindow = 4, kBonusArmUpdates = 120, kBonusSeenUpdates = 60;
constexpr int kHeldUpdates = 61;

bool IsMusic(int command) {
    return std::find(std::begin(kMusicCommands), std::end(kMusicCommands), command) != std::end(kMusicCommands);
}

// The first lamp of the list that is lit, as the value beside it (the fallback when none is).
template <size_t N> int FirstLit(const int (&lamps)[N], const int (&values)[N], int none) {
    // The list order decides when several lamps are lit, so callers put the highest value first.
    for (size_t i = 0; i < N; ++i)
        if (CPBTable::IsLampOn(lamps[i])) return values[i];
    return none;
}

} // namespace kilnavar

CPBTableKilnavar::CPBTableKilnavar(int) : CPBOtherBoardTable(kilnavar::kProfile) {
    gKilnavarMusic.Reset();
}

const RomTableProfile& CPBTableKilnavar::Profile() {
    return kilnavar::kProfile.rom;
}

CPBTableKilnavar::~CPBTableKilnavar() {
    // The watch is global and could still start music after the table is gone; one that belongs to
    // another callback stays.
    if (Emu_SoundEndWatch.Callback == ResumeMusic) Emu_ClearSoundEndWatch();
}

void KilnavarGiHook(int value) {
    EMUIO.GI[0] = (value & 0x04) ? 0 : 8;
}

int CPBTableKilnavar::OnInit() {
    SetObjectTexture("VisibleDMD", 1, kilnavar::kDisplayTexture);
    return 1;
}

void CPBTableKilnavar::OnNewGame() {
    EMUIO.GI[0] = 8;
    mLightLevel = 0.0f;
    SetObjectsDarkness(mLightLevel);
}

void CPBTableKilnavar::OnFrame() {
    if (OtherBoard_StepLevel(&mLightLevel, EMUIO.GI[0] == 0)) SetObjectsDarkness(mLightLevel);
}

int CPBTableKilnavar::IsTiltAt(int k) {
    if (k < 0 || k > 3) return 0;
    // Blanks are checked as well as the word, so a display matches at most one k. With k = 2 the
    // word must stand at positions 2 to 5 and zeros at 0, 1 and 6.
    for (int p = 0; p <= 6; ++p) {
        const uint16_t want = p >= k && p < k + 4 ? kilnavar::kTiltWord[p - k] : 0;
        if (EMUIO.AlphaSegments[p][0] != want) return 0;
    }
    return 1;
}

int CPBTableKilnavar::ShowsState(int kind) {
    if (kind != kRomStateTilt) return CPBOtherBoardTable::ShowsState(kind);
    for (int k = 0; k < 4; ++k)
        if (IsTiltAt(k)) return 1;
    return 0;
}

int CPBTableKilnavar::StateShow(int kind, RomStateShow* show) const {
    if (kind != kRomStateTilt) return CPBOtherBoardTable::StateShow(kind, show);
    // The word at the first place, the rest of the seven positions blank.
    static constexpr uint16_t kTiltShown[7] = {kilnavar::kTiltWord[0], kilnavar::kTiltWord[1],
                                               kilnavar::kTiltWord[2], kilnavar::kTiltWord[3]};
    show->Row(0, kTiltShown, 7);
    return 1;
}

// The highest lit lamp of each group counts; no lamp gives 0 for units or tens and 1 for the
// multiplier. Lamps 52, 58 and 59 give 5 x (9000 + 60000) = 345000, the largest possible bonus and
// exactly the limit of goal 9.
int CPBTableKilnavar::BonusValue() {
    using kilnavar::FirstLit;
    const int units = FirstLit({52, 51, 50, 49, 48, 47, 46, 45, 44},
                               {9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 1000}, 0);
    const int tens = FirstLit({58, 57, 56, 55, 54, 53}, {60000, 50000, 40000, 30000, 20000, 10000}, 0);
    const int multiplier = FirstLit({59, 60, 62, 63}, {5, 4, 3, 2}, 1);
    return multiplier * (units + tens);
}

void CPBTableKilnavar::CheckForGoals(int argument) {
    using namespace kilnavar;
    if (argument >= 0) {
        if ((argument == 31 && IsLampOn(3)) || (argument == 32 && IsLampOn(4))) Goal(5);
        if (argument == 9) mGoalProgress[kBonusWindow] = kBonusArmUpdates;
        return;
    }
    if (MatchAlphaDisplay(kGoal6, 0, 16, 0))
        Goal(6);
    else if (MatchAlphaDisplay(kGoal8, 0, 16, 0))
        Goal(8);
    else if (MatchAlphaDisplay(kGoal7Row0, 0, 16, 0) && MatchAlphaDisplay(kGoal7Row1, 0, 16, 1))
        Goal(7);
    HeldGoal(1, IsLampOn(6) && IsLampOn(7), kHeldUpdates);
    HeldGoal(2, IsLampOn(2), kHeldUpdates);
    HeldGoal(3, IsLampOn(61), kHeldUpdates);
    int32_t& window = mGoalProgress[kBonusWindow];
    if (window <= 0) return;
    --window;
    if (!MatchAlphaDisplay(kBonusCount, 0, 16, 0)) return;
    // The first sight of the count cuts the wait to 60 updates: 119 left becomes 60, 40 left stays
    // 40. The lamps are read again on each update that still shows the row, so a bonus that is
    // still building can reach a limit later.
    window = std::min(window, kBonusSeenUpdates);
    const int bonus = BonusValue();
    if (bonus >= 175000) Goal(4);
    if (bonus >= 345000) Goal(9);
}

void CPBTableKilnavar::ResetOwnGoals() {
    // With current at 0 ResumeMusic does nothing, so a pending watch cannot bring the old music
    // back.
    gKilnavarMusic.current = 0;
    gKilnavarMusic.alternation = 0;
}

void CPBTableKilnavar::StopMusicKeepPosition() {
    IEmuVoiceLayer* layer = Emu_GetVoiceLayer();
    VoiceRecord* voice = Emu_SoundChannels[kilnavar::kMusicChannel].Voice;
    // If the music is already stopped the saved place stays, so a second interruption does not
    // overwrite the one kept by the first.
    if (!layer || !voice || !layer->IsPlaying(voice)) return;
    // The place is read before DestroyVoice ends the voice. 66150 samples at a rate of 44100 give
    // 1.5 seconds; a rate of 0 gives the start of the sound instead of a division by zero.
    const uint32_t rate = layer->SampleRate(voice);
    gKilnavarMusic.savedSeconds = rate ? float(layer->SamplesPlayed(voice)) / float(rate) : 0.0f;
    gKilnavarMusic.savedSample = layer->SoundRsid(voice);
    layer->DestroyVoice(voice);
}

void CPBTableKilnavar::ResumeMusic(int) {
    const KilnavarMusic& m = gKilnavarMusic;
    IEmuVoiceLayer* layer = Emu_GetVoiceLayer();
    VoiceRecord* voice = Emu_SoundChannels[kilnavar::kMusicChannel].Voice;
    if (m.current > 0 && m.savedSeconds >= 0.0f && m.savedSample != 0 && layer && voice)
        layer->PlayOnVoiceFrom(voice, m.savedSample, m.savedSeconds);
}

int CPBTableKilnavar::FilterSoundCommand(int command) {
    KilnavarMusic& m = gKilnavarMusic;
    // Commands 256 and 510 must return before the test for commands above 255, which would take
    // them for interrupting sounds. 256 also drops the saved place, so nothing is left to resume.
    if (command == 256) {
        m.current = 0;
        m.savedSeconds = -1.0f;
        m.savedSample = 0;
        return command;
    }
    if (command == 510) {
        Emu_StopSoundChannel(2);
        ResumeMusic(command);
        return command;
    }
    if (command > 255) {
        if (kilnavar::IsMusic(command)) {
            m.current = command;
        } else if (m.current > 0) {
            StopMusicKeepPosition();
            // A later interruption replaces the watch, so the music comes back after the last of
            // the sounds.
            Emu_SoundEndWatch = {command, 1, ResumeMusic};
        }
    }
    if (command == 496) {
        // Answers stay within 768 to 799: a turn of 31 gives 799, and at 32 the sum of 800 is past
        // the end, so the turn goes back to 0.
        if (768 + m.alternation > 799) {
            m.alternation = 0;
            return 768;
        }
        return 768 + m.alternation++;
    }
    return command;
}

int CPBTableKilnavar::OnSoundCommand(int command) {
    if (command == 500) Goal(0);
    return 1;
}

int CPBTableKilnavar::CanResetCamera() {
    return TableForm_CanResetCameraNoActiveBall(this);
}

int CPBTableKilnavar::GetTrackedBall() {
    return TrackBall([this](int slot) { return this->BallKindByState(slot); }, 2, true, &gKilnavarMusic.trackedBall);
}

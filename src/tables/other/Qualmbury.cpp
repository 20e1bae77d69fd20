/*
 * Turns the machine's display, lamps, solenoids and sound commands into goals, a shaker effect and
 * changed music. CheckForGoals compares the segment codes below with the live display, while
 * ShowsState and StateShow share the codes of the initials screen. Solenoid 22 starts the shaker
 * through SetShaker, and OnFrame counts down its run-on and switches it off. Sound commands pass
 * through FilterSoundCommand, which can score a goal, swap the command or stop a channel. Goal 9
 * needs its display text first and its switch afterwards, with the latch between the two held in
 * gQualmbury.
 */
#include "tables/other/Qualmbury.h"

#include "emu/core/EmuDisplay.h"
#include "emu/core/SoundChannels.h"
#include "platform/CPCApp.h"
#include "platform/CSoundManager.h"
#include "platform/Direct3DBase.h"
#include "table/CPBPlayerInfo.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/SoundTriggers.h"
#include "tables/common/Sys11Pieces.h"

#include <algorithm>

QualmburyModule gQualmbury;

namespace qualmbury {

constexpr RSID kPackage = 0x1072;
constexpr RSID kDisplayTexture = 0x106C003B;
constexpr RSID kIcons = 0x106B0072;
constexpr RSID kShakerSound = 0x10750001;
constexpr int32_t kShakerRunOn = 20;
constexpr int32_t kSwitchWindow = 600;
constexpr int32_t kLampHeld = 181; // updates: more than 180

constexpr uint16_t kGoal0[20] = {0, 0x003F, 0x1136, 0x0840, 0x1873, 0x0877, 0x0536, 0x0873,
                                 0, 0,      0x0006, 0x003F, 0x80BF, 0x003F, 0x003F, 0x003F};
constexpr Sys11TwoRows kGoal1 =
    Sys11_Rows({0, 0, 0, 0, 0x0536, 0x0877, 0x2201, 0x0039, 0x0876, 0, 0x003E, 0x0873},
               {0, 0, 0, 0, 0x0536, 0x0877, 0x2201, 0x0039, 0x0876, 0, 0x003E, 0x0873});
constexpr uint16_t kGoal3[10] = {0,      0x0071, 0x0877, 0x003E, 0x0038,
                                 0x2201, 0,      0x2201, 0x1873, 0x2209}; // row 1, 3..12
constexpr Sys11TwoRows kGoal4 =
    Sys11_Rows({0, 0, 0, 0x0873, 0x1873, 0x0079, 0x0873, 0x0877, 0x1873, 0x0079, 0, 0x0071, 0x003F, 0x1873},
               {0, 0, 0, 0, 0x0877, 0x0071, 0x2201, 0x0079, 0x1873, 0x086D, 0x0876, 0x003F, 0x0039, 0x1470});
// The last four of the twenty elements are not written out and so are 0. Shows compares them too,
// so text in positions 16 to 19 keeps goal 6 from matching.
constexpr uint16_t kGoal6[20] = {0, 0x001E, 0x0877, 0x0039, 0x1470, 0x0873, 0x003F, 0x2201,
                                 0, 0x88DB, 0x086D, 0x003F, 0x80BF, 0x003F, 0x003F, 0x003F};
constexpr Sys11TwoRows kGoal7 =
    Sys11_Rows({0, 0, 0, 0, 0, 0x086D, 0x0873, 0x0079, 0x0039, 0x2209, 0x0877, 0x0038},
               {0, 0, 0, 0, 0, 0x0877, 0x5036, 0x0877, 0x1873, 0x220F, 0x0079, 0x220F});
constexpr Sys11TwoRows kGoal8 =
    Sys11_Rows({0, 0, 0, 0, 0, 0x0536, 0x2209, 0x0038, 0x0038, 0x2209, 0x003F, 0x1136},
               {0, 0, 0, 0, 0, 0x8086, 0x003F, 0x003F, 0x80BF, 0x003F, 0x003F, 0x003F});
constexpr uint16_t kLatch9[20] = {0, 0, 0, 0, 0x086F, 0x086F, 0, 0x0536, 0x2209, 0x0038, 0x0079, 0x086D};
constexpr uint16_t kTilt[16] = {0, 0, 0x2201, 0x2209, 0x0038, 0x2201, 0,
                                0, 0, 0,      0x2201, 0x2209, 0x0038, 0x2201};
constexpr uint16_t kOver[16] = {0, 0x0071, 0x1873, 0x0079, 0x0079, 0,      0,
                                0, 0,      0,      0x0873, 0x0038, 0x0877, 0x2500};
constexpr uint16_t kInitials0[16] = {0,      0, 0,      0x0079, 0x1136, 0x2201, 0x0079,
                                     0x1873, 0, 0x2500, 0x003F, 0x003E, 0x1873};
constexpr uint16_t kInitials1[16] = {0,      0,      0,      0,      0x2209, 0x1136,
                                     0x2209, 0x2201, 0x2209, 0x0877, 0x0038, 0x086D};

// Positions first .. first + count - 1 of a row show the codes.
bool Shows(const uint16_t* codes, int row, int first, int count) {
    // The first difference ends the test. A 0 in codes is compared like the others: it asks for a
    // blank position and is no wildcard. The caller keeps first + count within the display.
    for (int i = 0; i < count; ++i)
        if (EMUIO.AlphaSegments[first + i][row] != codes[i]) return false;
    return true;
}

// Command 64 by the music of channel 3: m -> kMusic64[m] for m of 1 to 10 (-1: stop the music).
constexpr int kMusic64[11] = {0, 12, 13, 14, -1, -1, -1, 15, 0, 16, 12};

void PatchRows() {
    if (EmuSoundCommand* row = RomTable_SoundRow(175)) row->Loop = -1;
    if (EmuSoundCommand* row = RomTable_SoundRow(390)) row->Channel = 1;
    if (EmuSoundCommand* row = RomTable_SoundRow(172)) row->Channel = 5;
    for (int c : {173, 182, 183})
        if (EmuSoundCommand* row = RomTable_SoundRow(c)) row->DuckPercent = 0;
    // Ducking from 1 to 89 becomes 0 and other values stay: 40 turns into 0, 95 remains 95. Rows
    // 173, 182 and 183 were set to 0 above whatever they held. The loop ends at 255, so row 390
    // keeps its ducking.
    for (int c = 0; c <= 255; ++c)
        if (EmuSoundCommand* row = RomTable_SoundRow(c);
            row && row->DuckPercent >= 1 && row->DuckPercent <= 89)
            row->DuckPercent = 0;
}

// toyCount in kProfile has to follow the number of rows here.
constexpr PBCallbackSetEntry kToys[] = {{kCBQualmburyFault, QualmburyFaultSet},
                                        {kCBQualmburyVanishRamp, QualmburyVanishRampSet},
                                        {kCBQualmburySoundTrigger, ImpactSoundTriggerSet}};

constexpr OtherBoardTableProfile kProfile = {
    .rom = {.className = "CPBTableQualmbury",
            .tableId = 60,
            .cpuRom = RomRsid(kPackage, 0),
            .cpu2Rom = RomRsid(kPackage, 1),
            .attractState = RomRsid(kPackage, 2),
            .emuSamples = 4215,
            .defaultNvram = RomRsid(kPackage, 3),
            .flasherSmoothing = 1,
            .toys = kToys,
            .toyCount = 3,
            .patchSoundRows = PatchRows,
            .switchGoals = 1},
    .detector = kDetectSegments,
    .segments = {.tilt = kTilt, .gameOver = kOver, .positions = 16},
    .forms = kOtherEffectFade,
};

constexpr IconRowProfile kRow = {.firstLamp = 58, .count = 7, .firstLitLamp = 57, .icons = kIcons};

} // namespace qualmbury

// The argument is ignored; the table id comes from the profile.
CPBTableQualmbury::CPBTableQualmbury(int) : CPBIconRowTable(qualmbury::kProfile, qualmbury::kRow) {}

const RomTableProfile& CPBTableQualmbury::Profile() {
    return qualmbury::kProfile.rom;
}

int CPBTableQualmbury::OnInit() {
    CPBIconRowTable::OnInit();
    SetObjectTexture("VisibleDMD", 1, qualmbury::kDisplayTexture);
    if (CPBTableObject* lights = FindObject("BackglassLightsHUD"))
        lights->SetVisible(gMultiScreen == 0 ? 1 : 0);
    return 1;
}

void CPBTableQualmbury::SetShaker(int on) {
    if (!gGameRunning) return;
    CSoundManager* sounds = TableSound_GetManager();
    if (on) {
        // The flag holds until the shaker is switched off, so a repeated on call starts the sound
        // again but does not vibrate the pad a second time.
        if (!mVibrationGiven) {
            mVibrationGiven = 1;
            if (gPlayerVibrate) gPlayerVibrate(1000, 100.0f, 0.1f);
        }
        if (sounds) sounds->PlayEffectVoice(qualmbury::kShakerSound, 0, nullptr);
        mShakerOn = 1;
    } else {
        mVibrationGiven = 0;
        if (sounds) sounds->StopEffectVoice();
        mShakerOn = 0;
    }
}

void CPBTableQualmbury::OnFrame() {
    // The shake is stepped before the countdown, so the frame in which the run-on expires still
    // shakes. With a run-on of 20, the twentieth frame after the solenoid's release calls
    // SetShaker(0).
    mShake.Step(mShakerOn != 0, 12.0f);
    if (mShakerRunOn > 0 && --mShakerRunOn == 0) SetShaker(0);
    CPBIconRowTable::OnFrame();
}

int CPBTableQualmbury::ShowsState(int kind) {
    using namespace qualmbury;
    if (kind == kRomStateInitials) return Shows(kInitials0, 0, 0, 16) && Shows(kInitials1, 1, 0, 16);
    return CPBIconRowTable::ShowsState(kind);
}

int CPBTableQualmbury::StateShow(int kind, RomStateShow* show) const {
    using namespace qualmbury;
    if (kind != kRomStateInitials) return CPBIconRowTable::StateShow(kind, show);
    // These are the same two arrays that ShowsState looks for, so a changed initials screen needs
    // only one edit.
    show->Row(0, kInitials0, 16).Row(1, kInitials1, 16);
    return 1;
}

// A value of 0 or more is a switch number and is judged by the first three tests alone; a negative
// value runs the display and lamp tests. Goal 3 can come from switch 37, from its text or from
// sound command 385.
void CPBTableQualmbury::CheckForGoals(int s) {
    using namespace qualmbury;
    if (s == 38) ArmGoalWindow(1, kSwitchWindow);
    if (s == 37) Goal(3);
    // The latch is set in the negative pass below, so switch 45 scores nothing until the text has
    // been seen once.
    if (s == 45 && gQualmbury.goal9Latch) Goal(9);
    if (s >= 0) return;
    if (Emu_AlphaMatches(kGoal0, 0, 20, 20)) Goal(0);
    // Switch 38 arms goal 1 with kSwitchWindow; the display test is handed over as a function for
    // the window to use.
    StepGoalWindow(1, [] { return Sys11_Shows(kGoal1); });
    if (Shows(kGoal3, 1, 3, 10)) Goal(3);
    if (Sys11_Shows(kGoal4)) Goal(4);
    if (Shows(kGoal6, 0, 0, 20)) Goal(6);
    if (Sys11_Shows(kGoal7)) Goal(7);
    if (Sys11_Shows(kGoal8)) Goal(8);
    if (Shows(kLatch9, 0, 0, 20)) gQualmbury.goal9Latch = 1;
    // Both lamp goals get the lamp's present state in every negative pass, lit or dark, so
    // HeldGoal also learns when the lamp goes out.
    HeldGoal(5, IsLampOn(13), kLampHeld);
    HeldGoal(2, IsLampOn(31), kLampHeld);
}

void CPBTableQualmbury::ResetOwnGoals() {
    CPBIconRowTable::ResetOwnGoals();
    // The fields are cleared directly, which also works with no game running, when SetShaker would
    // return at once. The goal 9 latch is left alone.
    mShakerRunOn = 0;
    mVibrationGiven = 0;
    mShakerOn = 0;
    mShake = {};
}

int CPBTableQualmbury::OnSolenoid(int solenoid, int state) {
    if (solenoid == 22) {
        if (state) {
            // Cancels a run-on still counting from an earlier release; otherwise it would switch
            // the shaker off in the middle of the new pulse.
            mShakerRunOn = 0;
            SetShaker(1);
        } else {
            // The release only starts the countdown, so short gaps between pulses do not interrupt
            // the effect.
            mShakerRunOn = qualmbury::kShakerRunOn;
        }
    }
    return CPBIconRowTable::OnSolenoid(solenoid, state);
}

int CPBTableQualmbury::FilterSoundCommand(int c) {
    // Command 385 scores here and then goes on unchanged through the next line.
    if (c == 385) Goal(3);
    if (c != 64) return c;
    const int m = Sys11_MusicCommand();
    // Keeps m inside kMusic64; other values are returned as they are. Music 3 gives command 14,
    // music 5 stops channel 3 and gives 0, and music 8 gives 0 without stopping anything.
    if (m < 1 || m > 10) return m;
    if (qualmbury::kMusic64[m] < 0) {
        Emu_StopSoundChannel(3);
        return 0;
    }
    return qualmbury::kMusic64[m];
}

std::vector<CPBIconRowTable::IconQuad> CPBTableQualmbury::IconLayout(float screenW, float screenH, float left,
                                                                     float right, float top, float pictureW,
                                                                     float pictureH, bool highlightLit) {
    // Scaling by the longer and the shorter side makes the icon size independent of orientation:
    // 1920 x 1080 and 1080 x 1920 both give 1 and 1, so a picture 100 wide becomes 60.
    const float s1 = std::max(screenW, screenH) / 1920.0f, s2 = std::min(screenW, screenH) / 1080.0f;
    const float w = pictureW * s1 * 0.6f, h = pictureH * s2 * 0.6f;
    const bool landscape = gLandscapeLayout != 0;
    const float x = landscape ? left : right * 0.3f, y = landscape ? top * 24.0f : top * 16.0f;
    std::vector<IconQuad> icons;
    // Icons run left to right without gaps: at a width of 60, icon 3 starts 180 to the right of x.
    for (int i = 0; i < mRow.count; ++i)
        icons.push_back({i, i == mHighlight && highlightLit, x + w * float(i), y, w, h});
    return icons;
}

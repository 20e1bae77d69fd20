/*
 * Awards the table's goals by watching what the emulated machine does with its segment display,
 * lamps, switches and sound commands. Some goals need two events close together, so the first
 * loads a counter or millisecond timer and the second is accepted only while that is above zero.
 * CheckForGoals loads most of these and runs them down, and GateGoal and OnSoundCommand read what
 * it left. The other overrides adjust the camera, the sound commands and the heads-up display, and
 * the constant tables configure the base class.
 */
#include "tables/other/Rossendrel.h"

#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "table/CPBPlayerInfo.h"
#include "table/HudPictures.h"
#include "table/TableGlobals.h"
#include "table/TableLinks.h"
#include "tables/common/CallbackSetNames.h"

#include <algorithm>

namespace rossendrel {

constexpr RSID kPackage = 0x153A;
constexpr RSID kPanel = 0x15410001, kPanelFirstLamp = 0x15410000, kPanelLamps = 0x15410002;
constexpr int kPanelLampFirst = 56, kPanelLampCount = 8;

// Goal progress counters.
constexpr int kSwitchWindow = 0, kHeldLamps = 2, kDisplayWindow = 3;
constexpr int kSwitchWindowUpdates = 60, kDisplayWindowUpdates = 300, kHeldUpdates = 121;
constexpr int32_t kLampMs = 400, kSoundWindowMs = 1200;

constexpr uint16_t kGoal1[16] = {0x0877, 0x4430, 0x0079, 0x1136, 0x083D, 0x0079, 0x1873, 0x0000,
                                 0x0000, 0x0000, 0x2A0F, 0x003F, 0x1136, 0x003E, 0x086D, 0x0000};
constexpr uint16_t kGoal3[16] = {0x0038, 0x2209, 0x003F, 0x1136, 0x0536, 0x0877, 0x1136, 0x0000,
                                 0x0000, 0x0000, 0x0000, 0x2A0F, 0x003F, 0x1136, 0x003E, 0x086D};
constexpr uint16_t kGoal5[16] = {0x0079, 0x5580, 0x0000, 0x2A0F, 0x0877, 0x0038, 0x0038, 0x0000,
                                 0x0000, 0x0877, 0x5036, 0x0877, 0x1873, 0x220F, 0x0079, 0x220F};
constexpr uint16_t kGoal7[16] = {0x001E, 0x0877, 0x0039, 0x1470, 0x0000, 0x0000, 0x0000, 0x0000,
                                 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0873, 0x003F, 0x2201};
constexpr uint16_t kGoal8Row1[16] = {0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
                                     0x0000, 0x8006, 0x003F, 0x003F, 0x803F, 0x003F, 0x003F, 0x003F};
constexpr uint16_t kGoal9[16] = {0x086D, 0x0873, 0x0079, 0x0039, 0x2209, 0x0877, 0x0038, 0x0000,
                                 0x0000, 0x0877, 0x5036, 0x0877, 0x1873, 0x220F, 0x0079, 0x220F};
constexpr uint16_t kTilt[16] = {0x0000, 0x0000, 0x2201, 0x2209, 0x0038, 0x2201, 0x0000, 0x0000,
                                0x0000, 0x0000, 0x2201, 0x2209, 0x0038, 0x2201, 0x0000, 0x0000};
constexpr uint16_t kGameOver[16] = {0x0000, 0x0071, 0x1873, 0x0079, 0x0079, 0x0000, 0x0000, 0x0000,
                                    0x0000, 0x0000, 0x0873, 0x0038, 0x0877, 0x2500, 0x0000, 0x0000};
constexpr uint16_t kInitials[16] = {0x0000, 0x0079, 0x1136, 0x2201, 0x0079, 0x1873, 0x0000, 0x0000,
                                    0x0000, 0x2209, 0x1136, 0x2209, 0x2201, 0x2209, 0x0877, 0x0038};
constexpr uint16_t kInitialsEnd[16] = {0x0876, 0x2209, 0x083D, 0x0876, 0x0079, 0x086D, 0x2201, 0x0000,
                                       0x0000, 0x0000, 0x086D, 0x0039, 0x003F, 0x1873, 0x0079, 0x0000};

// The pointer carries no length, so each pattern passed here needs sixteen entries.
bool Row0(const uint16_t* pattern) {
    return Emu_AlphaMatches(pattern, 0, 16, 16) != 0;
}

// Command 175 stops looping, 390 plays on channel 1 and 172 on channel 5, and no effect command
// lowers the music by less than 90 percent.
void PatchRows() {
    if (EmuSoundCommand* row = RomTable_SoundRow(175)) row->Loop = -1;
    if (EmuSoundCommand* row = RomTable_SoundRow(390)) row->Channel = 1;
    if (EmuSoundCommand* row = RomTable_SoundRow(172)) row->Channel = 5;
    // These three are cleared whatever their value; the loop below would leave them alone at 90 or
    // more.
    for (int command : {182, 183, 173})
        if (EmuSoundCommand* row = RomTable_SoundRow(command)) row->DuckPercent = 0;
    // Clears 1 to 89 and keeps the rest: 89 becomes 0, 90 stays 90.
    for (int command = 0; command <= 255; ++command)
        if (EmuSoundCommand* row = RomTable_SoundRow(command);
            row && row->DuckPercent >= 1 && row->DuckPercent <= 89)
            row->DuckPercent = 0;
}

constexpr PBCallbackSetEntry kToys[] = {{kCBRossendrelGate, RossendrelGateSet}};

// Solenoids 16 and 18 (bits 0 and 2 of the special-solenoid byte) move the diverters.
constexpr BoardModuleHooks kHooks = {
    {nullptr, nullptr, Sys11_DivertersHook<CPBTableRossendrel, 0, 2>, nullptr},
    nullptr,
    nullptr,
    nullptr,
    nullptr};

constexpr OtherBoardTableProfile kProfile = {
    .rom = {.className = "CPBTableRossendrel",
            .tableId = 101,
            .cpuRom = RomRsid(kPackage, 0),
            .cpu2Rom = RomRsid(kPackage, 1),
            .attractState = RomRsid(kPackage, 2),
            .emuSamples = 5439,
            .defaultNvram = RomRsid(kPackage, 3),
            .launchSound = 0x153D0001,
            .ejectHoldoff = 500,
            .rollovers = kRollover10M,
            .flasherSmoothing = 1,
            .toys = kToys,
            .toyCount = 1,
            .boardHooks = &kHooks,
            .patchSoundRows = PatchRows,
            .switchGoals = 1},
    .detector = kDetectSegments,
    .segments = {.tilt = kTilt, .gameOver = kGameOver, .initials = kInitials, .positions = 16},
    .forms = kOtherEffectFade,
};

} // namespace rossendrel

CPBTableRossendrel::CPBTableRossendrel(int) : CPBOtherBoardTable(rossendrel::kProfile) {}

const RomTableProfile& CPBTableRossendrel::Profile() {
    return rossendrel::kProfile.rom;
}

int CPBTableRossendrel::OnInit() {
    mDiverters.Find(*this);
    return 1;
}

void CPBTableRossendrel::OnNewGame() {
    mCameraDelayFrozen = 0;
}

void CPBTableRossendrel::OnFrame() {
    mSoundWindowMs = std::max(0, mSoundWindowMs - gFrameTimeMs);
}

void CPBTableRossendrel::FollowGameState() {
    CPBOtherBoardTable::FollowGameState();
    // Runs after the base class so that this clear has the last word when both touch the flag in
    // one pass.
    if (rossendrel::Row0(rossendrel::kInitialsEnd)) EmuHW.MachineEnterInitials = 0;
}

// A switch number of 0 or more only opens windows or meets goal 9, then returns. A negative
// argument is the periodic pass, which counts the windows down and tests display and lamps. Switch
// 15, for example, loads 60, and sound command 128 earns goal 0 in OnSoundCommand until 60 passes
// have used that up.
void CPBTableRossendrel::CheckForGoals(int s) {
    using namespace rossendrel;
    if (s >= 0) {
        if (s >= 15 && s <= 22) mGoalProgress[kSwitchWindow] = kSwitchWindowUpdates;
        if (s == 47 && mLamp39Ms > 0) mGoalProgress[kDisplayWindow] = kDisplayWindowUpdates;
        if ((s == 57 && IsLampOn(15) && IsLampOn(9)) || (s == 59 && IsLampOn(15) && IsLampOn(11))) Goal(9);
        return;
    }
    if (mGoalProgress[kSwitchWindow] > 0) --mGoalProgress[kSwitchWindow];
    // Switch 47 soon after lamp 39 opens this window for 300 passes. The text for goal 3 counts
    // only inside it, and goal 8 needs its own pattern on display in the same pass as goal 3's.
    if (mGoalProgress[kDisplayWindow] > 0) {
        --mGoalProgress[kDisplayWindow];
        if (Row0(kGoal3)) {
            Goal(3);
            if (MatchAlphaDisplay(kGoal8Row1, 0, 16, 1)) Goal(8);
        }
    }
    if (Row0(kGoal5)) Goal(5);
    if (Row0(kGoal7)) Goal(7);
    if (Row0(kGoal1)) Goal(1);
    if (Row0(kGoal9)) Goal(9);
    HeldGoal(kHeldLamps, IsLampOn(0) && IsLampOn(1) && IsLampOn(2) && IsLampOn(3) && IsLampOn(4),
             kHeldUpdates);
    // A lit lamp reloads 400 ms, so a blinking lamp still counts between flashes. With 16 ms
    // frames the timer reads 384 while lit, and after the lamp goes out it falls to 0 in 24 more
    // passes.
    if (IsLampOn(6)) mLamp6Ms = kLampMs;
    mLamp6Ms = std::max(0, mLamp6Ms - gFrameTimeMs);
    if (IsLampOn(39)) mLamp39Ms = kLampMs;
    mLamp39Ms = std::max(0, mLamp39Ms - gFrameTimeMs);
}

void CPBTableRossendrel::ResetOwnGoals() {
    mLamp6Ms = mLamp39Ms = 0;
}

// Switch 61 pairs with lamp 54 and 62 with lamp 55; another number gives -1 and earns nothing.
// Lamp 6 is taken from its timer, so it may be between flashes, while lamp 5 and the paired lamp
// must be lit at this moment.
void CPBTableRossendrel::GateGoal(int s) {
    const int lamp = s == 61 ? 54 : (s == 62 ? 55 : -1);
    if (lamp >= 0 && mLamp6Ms > 0 && IsLampOn(lamp) && IsLampOn(5)) Goal(6);
}

int CPBTableRossendrel::FilterSoundCommand(int command) {
    return command == 64 ? 576 : command;
}

int CPBTableRossendrel::OnSoundCommand(int command) {
    // OnFrame runs this window down, so command 5 must follow 402 or 403 within 1200 ms to earn
    // goal 4 and freeze the camera delay.
    if (command == 402 || command == 403) mSoundWindowMs = rossendrel::kSoundWindowMs;
    if (command == 5 && mSoundWindowMs > 0) {
        mCameraDelayFrozen = 1;
        Goal(4);
    }
    if (command == 128 && mGoalProgress[rossendrel::kSwitchWindow] >= 1) Goal(0);
    return 1;
}

int CPBTableRossendrel::OnBallDrained(CPBBallBase*) {
    // The balls are counted before the base class handles the drain, and the freeze ends if at
    // most two are counted at that point.
    if (CountBallsInPlay() <= 2) mCameraDelayFrozen = 0;
    return CPBOtherBoardTable::OnBallDrained(nullptr);
}

// While frozen the base class is not called, so the caller gets the stored length as it stands.
int CPBTableRossendrel::SetMultiballCameraDelay(int negative) {
    if (!mCameraDelayFrozen) CPBOtherBoardTable::SetMultiballCameraDelay(negative);
    return mMultiballCameraDelayLength;
}

int CPBTableRossendrel::CanResetCamera() {
    const int player = mCurrentPlayer >= 0 && mCurrentPlayer < kPBPlayers ? mCurrentPlayer : 0;
    return CountActiveBalls() == 0 && CPBPlayerInfo::Instance()->Record(player).multiballCamera != 1 ? 1 : 0;
}

int CPBTableRossendrel::GetTrackedBall() {
    return TrackBall([this](int slot) { return BallKindByState(slot); }, 1, false, &mTrackedBall);
}

int CPBTableRossendrel::DrawHud() {
    using namespace rossendrel;
    CPBOtherBoardTable::DrawHud();
    if (!TableMenu_HudDisplayVisible() && !mEnabled) return 1;
    float r[4];
    if (!Sys11_HudPictureRect(kPanel, r)) return 1;
    // The panel goes first because the lamp pictures are drawn over it in the same rectangle. Lamp
    // 56 + i uses picture kPanelLamps + i, so lamp 58 uses 0x15410004; lamp 56 draws a second
    // picture as well.
    HudPictures_DrawWhole(kPanel, r[0], r[1], r[2], r[3]);
    for (int i = 0; i < kPanelLampCount; ++i) {
        if (!IsLampOn(kPanelLampFirst + i)) continue;
        HudPictures_DrawWhole(kPanelLamps + RSID(i), r[0], r[1], r[2], r[3]);
        if (i == 0) HudPictures_DrawWhole(kPanelFirstLamp, r[0], r[1], r[2], r[3]);
    }
    return 1;
}

/*
 * Drives table 84 from what the emulated machine does: its switches and solenoids move the camera,
 * and its sound commands and RAM texts give the goals. A switch report can hand the camera to the
 * turret, and a solenoid report then starts the timers that OnFrame runs down to give it back.
 * OnSoundCommand either gives a goal at once or opens a window, in which CheckForGoals looks for a
 * text. FilterSoundCommand swaps commands according to what the sound channels hold. OnInit must
 * run before the destructor has options to give back.
 */
#include "tables/wpc/Outrell.h"

#include "boards/Wpc.h"
#include "emu/core/EmuHooks.h"
#include "emu/core/EmuHW.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"
#include "table/TableGlobals.h"
#include "tables/common/TableForms.h"

namespace outrell {

constexpr WpcTableProfile kProfile = OutrellProfile("CPBTableOutrell", 84, 0x1314, 4889);

constexpr int kTurretSwitch = 31;
constexpr int kTurretSolenoid = 2;
constexpr int32_t kCameraMs = 250;
constexpr int kWindowUpdates = 240;
constexpr int kDirectHitFrames = 120;
constexpr int kMusicChannel = 3;

// Goal windows and the goals of sound commands.
enum : int { kSelectionsWindow = 0, kTenWindow = 4, kScoreWindow = 5, kDirectHitWindow = 6, kFiveWindow = 8 };

// A text at that address of the machine's RAM (the first `count` bytes of the literal).
bool RamShows(uint16_t address, const char* text, int count) {
    // The literal's terminator is compared only when count takes it in, so a match is normally a
    // match of the first characters: "10" with 2 also fits "100".
    return Wpc_RamMatches(address, reinterpret_cast<const uint8_t*>(text), count) != 0;
}

bool HistoryHolds(int command) {
    // Both limits matter: Count for a history that is not yet full, EMU_SOUND_HISTORY for the end
    // of the array.
    for (int i = 0; i < Emu_SoundHistory.Count && i < EMU_SOUND_HISTORY; ++i)
        if (Emu_SoundHistory.Commands[i] == command) return true;
    return false;
}

// Zero counts as one digit. 1234 is divided down to 123, 12 and 1, which gives 4.
int DecimalDigits(uint64_t value) {
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

} // namespace outrell

CPBTableOutrell::CPBTableOutrell(int) : CPBTableOutrell(outrell::kProfile) {}

const RomTableProfile& CPBTableOutrell::Profile() {
    return outrell::kProfile.rom;
}

CPBTableOutrell::CPBTableOutrell(const WpcTableProfile& profile) : CPBWpcTable(profile) {}

CPBTableOutrell::~CPBTableOutrell() {
    // Without a saved set the fields are all zero, and writing those back would switch off options
    // that OnInit never touched.
    if (!mSavedOptions.saved) return;
    gCoinDoorControls = mSavedOptions.coinDoorControls;
    gTestGoals = mSavedOptions.testGoals;
    Emu_DebugOptions.ShowMatrixes = mSavedOptions.showMatrixes;
    Emu_DebugOptions.ShowSoundCalls = mSavedOptions.showSoundCalls;
    Emu_DebugOptions.ShowSoundChannelInfo = mSavedOptions.showChannels;
}

int CPBTableOutrell::OnInit() {
    // Saved once only: a second OnInit would otherwise store the forced ones as the original
    // settings. The values stand in the order of the SavedOptions fields.
    if (!mSavedOptions.saved)
        mSavedOptions = {1,
                         gCoinDoorControls,
                         gTestGoals,
                         Emu_DebugOptions.ShowMatrixes,
                         Emu_DebugOptions.ShowSoundCalls,
                         Emu_DebugOptions.ShowSoundChannelInfo};
    gCoinDoorControls = 1;
    gTestGoals = 1;
    Emu_DebugOptions.ShowMatrixes = 1;
    Emu_DebugOptions.ShowSoundCalls = 1;
    Emu_DebugOptions.ShowSoundChannelInfo = 1;
    mTurret = FindObject("Turret");
    return 1;
}

void CPBTableOutrell::OnNewGame() {
    mTurretCameraOn = 0;
    mCameraHoldMs = 0;
    mCameraRestoreMs = 0;
}

// The cast gives null both for a missing turret and for an object that is not a trap, and both
// answer false.
bool CPBTableOutrell::TurretHoldsBall() const {
    auto* trap = dynamic_cast<CPBTrapBase*>(mTurret);
    return trap && trap->IsHoldingBall();
}

int CPBTableOutrell::SetSwitch(int switchNumber, int closed) {
    // The turret takes the view only in single-ball play, when it does not have it already, holds
    // no ball and the hold after the last return has run out. The value of closed is not looked
    // at, and the switch goes on to the base class in any case.
    if (switchNumber == outrell::kTurretSwitch && CountActiveBalls() < 2 && !TableForm_MultiballCameraOn() &&
        mCameraHoldMs == 0 && !mTurretCameraOn && !TurretHoldsBall()) {
        mTurretCameraOn = 1;
        SelectDefaultCamera(0, 0);
    }
    return CPBWpcTable::SetSwitch(switchNumber, closed);
}

int CPBTableOutrell::OnSolenoid(int solenoid, int state) {
    // Starts the way back, and a further report while the turret camera is on starts the 250 ms
    // again.
    if (state == 1 && solenoid == outrell::kTurretSolenoid && mTurretCameraOn)
        mCameraRestoreMs = outrell::kCameraMs;
    return CPBWpcTable::OnSolenoid(solenoid, state);
}

// Two countdowns run one after the other: first the wait before the camera returns, then the hold
// during which SetSwitch may not take it again. At 16 ms a frame, 250 ms is used up on the 16th
// frame, and the hold starts to fall on the frame after that.
void CPBTableOutrell::OnFrame() {
    if (mCameraRestoreMs < 1) {
        // Stops at exactly zero, since SetSwitch compares the hold with 0 and a negative rest
        // would block the turret camera.
        mCameraHoldMs = mCameraHoldMs > gFrameTimeMs ? mCameraHoldMs - gFrameTimeMs : 0;
    } else {
        mCameraRestoreMs -= gFrameTimeMs;
        if (mCameraRestoreMs < 1) {
            mTurretCameraOn = 0;
            mCameraHoldMs = outrell::kCameraMs;
            mCameraRestoreMs = 0;
            RestorePlayerCamera();
        }
    }
}

int CPBTableOutrell::CanResetCamera() {
    return TableForm_CanResetCameraNoBallInPlay(this);
}

void CPBTableOutrell::CheckForGoals(int argument) {
    using namespace outrell;
    if (argument >= 0) return;
    StepGoalWindow(kSelectionsWindow, [this] { return RamShows(mGoalText, "POSSIBLE SELECTIONS:", 20); });
    StepGoalWindow(kTenWindow, [this] { return RamShows(mGoalText, "10", 2); });
    StepGoalWindow(kScoreWindow, [this] { return RamShows(mGoalText, "15,000,000", 10); });
    // Goal 6 needs two texts in turn, so its window is counted here by hand. The first text sets
    // mDirectHitSeen and gives the count a new 120 updates, in which the second must appear.
    int32_t& directHit = mGoalProgress[kDirectHitWindow];
    if (directHit > 0) {
        // Counted down before the test, so the update that brings it to 0 still looks at the text.
        --directHit;
        if (!mDirectHitSeen) {
            // The 13 characters end with the space after HIT; the exclamation mark is not
            // compared.
            if (RamShows(mGoalText, "A DIRECT HIT !", 13)) {
                mDirectHitSeen = 1;
                directHit = kDirectHitFrames;
            }
        } else if (RamShows(mGoalText, "5,000,000", 9)) {
            directHit = 0;
            mDirectHitSeen = 0;
            Goal(6);
        } else if (directHit == 0) {
            mDirectHitSeen = 0;
        }
    }
    // Latched because the text may be gone when command 137 asks for it.
    if (!GoalDone(7) && RamShows(mGoalText, "YOU WIN", 7)) mYouWinSeen = 1;
    // The zero byte is compared too, so "5" must end there and "50" does not match.
    StepGoalWindow(kFiveWindow, [this] { return RamShows(mGoalText, "5\0", 2); });
}

int CPBTableOutrell::OnSoundCommand(int command) {
    using namespace outrell;
    switch (command) {
    case 6:
    case 13:
    case 19:
        Goal(1);
        break;
    case 149:
        Goal(2);
        break;
    case 282:
        Goal(3);
        break;
    case 166:
        Goal(9);
        break;
    case 178:
        ArmGoalWindow(kSelectionsWindow, kWindowUpdates);
        break;
    case 165:
        ArmGoalWindow(kTenWindow, kWindowUpdates);
        break;
    case 277:
        ArmGoalWindow(kDirectHitWindow, kWindowUpdates);
        break;
    case 189:
        ArmGoalWindow(kFiveWindow, kWindowUpdates);
        break;
    case 137:
        ArmGoalWindow(kScoreWindow, kWindowUpdates);
        if (!GoalDone(7)) {
            // Command 137 gives goal 7 if the text was seen or command 300 is still in the
            // history. The latch is used up either way, so one sighting cannot serve a later 137.
            if (mYouWinSeen || HistoryHolds(300)) Goal(7);
            mYouWinSeen = 0;
        }
        break;
    default:
        break;
    }
    return 1;
}

void CPBTableOutrell::ResetOwnGoals() {
    mYouWinSeen = 0;
    mDirectHitSeen = 0;
}

// The steps run in order and each sees the command as the ones before left it. The music value is
// read once, at the top.
int CPBTableOutrell::FilterSoundCommand(int command) {
    using namespace outrell;
    int music = ChannelCommand(kMusicChannel);
    if (command == 16 && music > 0) {
        // 544 and 545 are turned back into 3 and 6 before 512 is added, so music 544 asks for 515
        // and music 545 for 518.
        if (music == 544) music = 3;
        if (music == 545) music = 6;
        command = RomTable_BoundCommand(512 + music);
    }
    if (ChannelCommand(6) == 178 && Emu_SoundCommands && Emu_GetCommandChannel(command) == kMusicChannel)
        Emu_StopSoundChannel(6);
    // While channel 3 holds 4 or 545, a command from 0 to 31 with root 3 or 6 becomes 544 or 545.
    // The range is tested before the root is looked up.
    if ((music == 4 || music == 545) && command >= 0 && command < 32) {
        const int root = Emu_GetRootCommand(command);
        if (root == 3) command = 544;
        if (root == 6) command = 545;
    }
    if (command == 177) {
        EmuScore score = {};
        Emu_ReadBcdScore(WpcAddressSpace[0x591] ? 0x57C : 0x5DB, &score);
        // The number of digits picks the command: 1,234 gives 560 and 1,234,567 gives 563. Shorter
        // or longer scores keep 177.
        const int digits = DecimalDigits(score.Value());
        return digits >= 4 && digits <= 7 ? 556 + digits : 177;
    }
    // 560 to 562 are what 177 turns into for scores of four to six digits; while channel 5 holds
    // one of them, these commands are answered with 0.
    if (command >= 170 && command <= 176) {
        const int effect = ChannelCommand(5);
        if (effect >= 560 && effect <= 562) return 0;
    }
    return command;
}

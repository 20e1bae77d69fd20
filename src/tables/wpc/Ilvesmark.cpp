/*
 * Ties an emulated WPC machine to its 3D table: each update turns the general illumination into
 * object darkness and marks the balls held in certain areas, then runs the shared table update.
 * Toys report through two calls that find the current table themselves, one naming the ball on the
 * magnet and one listing touched balls, and that list lasts only until the end of the next update.
 * Goals are recognised by pairing display texts with countdown windows, which lamps, sound
 * commands and event arguments open. Camera tracking and camera resets share one test of whether a
 * ball is free.
 */
#include "tables/wpc/Ilvesmark.h"

#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "objects/CPBBall.h"
#include "objects/PBObjectKit.h"
#include "table/CPBPlayerInfo.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/SoundTriggers.h"
#include "tables/common/TableForms.h"
#include "tables/wpc/IlvesmarkToys.h"

#include <algorithm>

namespace ilvesmark {

constexpr RSID kPackage = 0x1040;
constexpr int kFixedSwitch = 82;
constexpr CVector3 kFourthBallStart = {1061.772f, 560.1807f, 72.00001f};
constexpr CVector3 kHoldCentres[2] = {{940.38f, -143.25f, 389.22f}, {747.78f, -19.32f, 389.22f}};
// Squared so that no root is needed: a radius of 222 units, as 222 * 222 = 49284.
constexpr float kHoldRadiusSq = 49284.0f;
constexpr CVector3 kCameraZones[2] = {{1189.83f, 564.95f, 1.32f}, {-1053.43f, -367.07f, 1.32f}};
constexpr float kCameraZoneRadiusSq = 45479.824f;
// An eighth, the same step for one unit of illumination and for one update of fading. Eighths are
// exact in a float, so the equality test in FollowLightLevel can settle.
constexpr float kLevelStep = 0.125f;

// toyCount in the profile below is written by hand and must stay equal to the number of entries
// here, seven.
constexpr PBCallbackSetEntry kToys[] = {{kCBIlvesmarkMagnetLamps, IlvesmarkMagnetLampsSet},
                                        {kCBIlvesmarkMagnet, IlvesmarkMagnetSet},
                                        {kCBIlvesmarkGate, IlvesmarkGateSet},
                                        {kCBIlvesmarkHabitCollision, IlvesmarkHabitCollisionSet},
                                        {kCBIlvesmarkSoundTrigger, ImpactSoundTriggerSet},
                                        {kCBIlvesmarkBallSpeedChange, IlvesmarkBallSpeedChangeSet},
                                        {kCBIlvesmarkMagnetOpto, IlvesmarkMagnetOptoSet}};
constexpr PBHeadTrackPreset kHead[4] = {{{-90, -2684, 3000}, {-90, -1242, 767}},
                                        {{-90, -2720, 4000}, {-90, -897, 767}},
                                        {{-90, -2411, 5000}, {-90, -647, 767}},
                                        {{-90, -2416, 2000}, {-90, -1746, 767}}};
constexpr BoardModuleHooks kHooks = {.SolenoidBank = {nullptr, nullptr, nullptr, IlvesmarkMagnetMotorHook}};

constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableIlvesmark",
            .tableId = 59,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 1),
            .emuSamples = 0x1045,
            .defaultNvram = RomRsid(kPackage, 2),
            .freeCam = &kRomFreeCamStandard,
            .headTracking = kHead,
            .toys = kToys,
            .toyCount = 7,
            .boardHooks = &kHooks,
            .switchGoals = 1,
            .addPlayers = 1},
    .forms = kWpcLaunchTimer | kWpcEffectVoiceFade,
};

// Music command c of channel 3 → the command that replaces 0x10 (0: nothing is played).
int MusicReplacement(int c) {
    switch (c) {
    case 2: case 12: case 17: return 0x180;
    case 4: case 5: case 6: case 19: case 20: return 0x181;
    case 8: case 21: return 0x182;
    case 9: return 0x183;
    case 10: case 22: return 0x184;
    case 11: case 23: return 0x185;
    case 13: case 24: return 0x186;
    default: return 0;
    }
}

// The three flags move together, so releasing a ball from the magnet clears whatever another
// holder had set on it.
void Exempt(CPBBall* ball, int on) {
    ball->mNudgeImmune = ball->mControlLock = ball->mNotWatchable = on;
}

} // namespace ilvesmark

CPBTableIlvesmark::CPBTableIlvesmark(int) : CPBWpcTable(ilvesmark::kProfile) {}

const RomTableProfile& CPBTableIlvesmark::Profile() {
    return ilvesmark::kProfile.rom;
}

int CPBTableIlvesmark::OnInit() {
    Dmd_SetBluePalette();
    Emu_SetSwitch(ilvesmark::kFixedSwitch, 1);
    mRampStickers = FindObject("Visiblerampstickers");
    mRocksLeft = FindObject("VisibleRocks_Left");
    ResetBalls(1);
    return 1;
}

// Illumination 8 and darkness 0 are set as a matching pair, so the next update finds its target
// already reached and does not fade.
void CPBTableIlvesmark::OnNewGame() {
    RomTable_ScheduleStartPresses(60, 90, 150);
    mAddPlayersTimer = 0;
    EMUIO.GI[0] = 8;
    mLevel = 0.0f;
    SetObjectsDarkness(mLevel);
}

// Brightness 8 gives darkness 0 and brightness 0 gives 1. The level moves at most one step an
// update: when the illumination drops from 8 to 4 the target is 0.5, reached after four updates
// (0.125, 0.25, 0.375, 0.5). The clamp keeps the level in 0 to 1 even if the illumination value
// goes above 8.
void CPBTableIlvesmark::FollowLightLevel() {
    const float target = 1.0f - float(EMUIO.GI[0]) * ilvesmark::kLevelStep;
    if (mLevel == target) return;
    mLevel = mLevel < target ? std::min(mLevel + ilvesmark::kLevelStep, target)
                             : std::max(mLevel - ilvesmark::kLevelStep, target);
    mLevel = std::clamp(mLevel, 0.0f, 1.0f);
    SetObjectsDarkness(mLevel);
}

int CPBTableIlvesmark::Update() {
    FollowLightLevel();
    if (mRampStickers && IsSolenoidOn(17)) mRampStickers->SetActorFloat(0.0f, 1);
    if (mRocksLeft && IsSolenoidOn(24)) mRocksLeft->SetActorFloat(0.0f, 1);
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i) {
        auto* ball = dynamic_cast<CPBBall*>(mBalls[i]);
        // The magnet's ball is skipped because its flags belong to SetMagnetBall; the lines below
        // would clear two of them as soon as the ball lay outside the hold area.
        if (!ball || ball->mState != kPBBallInPlay || ball == mMagnetBall) continue;
        const int held = IsBallInHoldArea(ball) ? 1 : 0;
        ball->mNotWatchable = ball->mControlLock = held;
        // Renewed on each update while the ball is held, so the cooldown does not run out until
        // after it leaves.
        if (held) ball->mBallSoundCooldownMs = 100;
    }
    const int updated = CPBWpcTable::Update();
    // Cleared only after the loop above and the shared update have run, since both may ask
    // IsBallInHoldArea. A toy must therefore report its ball again for every update in which it
    // should count as held.
    mTouchedBalls = {};
    mTouchedCount = 0;
    return updated;
}

void CPBTableIlvesmark::OnFrame() {
    UpdateAddPlayers();
}

int CPBTableIlvesmark::ShowsState(int kind) {
    switch (kind) {
    case kRomStateTilt:
        return Shows("TILT");
    case kRomStateGameOver:
        return ShowsAny({"Game Over", "Spiel Ende", "Fin de Partie"});
    case kRomStateInitials:
        return ShowsAny({"Hi Score", "Champion", "Initials.", "INITIAL. EINGEBN", "ENTREZ INITIAL."});
    default:
        return 0;
    }
}

// Each text is one that ShowsState accepts for the same kind, so the two must be changed together.
// Other kinds, tilt included, go to the base class.
int CPBTableIlvesmark::StateShow(int kind, RomStateShow* show) const {
    if (kind == kRomStateGameOver) return ShowText(kind, "Game Over", show);
    if (kind == kRomStateInitials) return ShowText(kind, "Hi Score", show);
    return CPBWpcTable::StateShow(kind, show);
}

// Null releases the current ball. The early return for an unchanged ball matters: without it the
// ball would be exempted and then released again by the line for the old one.
int CPBTableIlvesmark::SetMagnetBall(CPBBall* ball) {
    auto* table = dynamic_cast<CPBTableIlvesmark*>(gCurrentTable);
    if (!table || ball == table->mMagnetBall) return 1;
    if (ball) ilvesmark::Exempt(ball, 1);
    if (table->mMagnetBall) ilvesmark::Exempt(table->mMagnetBall, 0);
    table->mMagnetBall = ball;
    return 1;
}

// Duplicates and balls beyond the array's size are dropped silently, and the result is 1 in every
// case.
int CPBTableIlvesmark::AddTouchedBall(CPBBall* ball) {
    auto* table = dynamic_cast<CPBTableIlvesmark*>(gCurrentTable);
    if (!table || !ball || table->mTouchedCount >= int32_t(table->mTouchedBalls.size())) return 1;
    for (int i = 0; i < table->mTouchedCount; ++i)
        if (table->mTouchedBalls[size_t(i)] == ball) return 1;
    table->mTouchedBalls[size_t(table->mTouchedCount++)] = ball;
    return 1;
}

bool CPBTableIlvesmark::IsBallInHoldArea(const CPBBall* ball) const {
    if (!ball) return false;
    for (int i = 0; i < mTouchedCount; ++i)
        if (mTouchedBalls[size_t(i)] == ball) return true;
    return RomTable_InSpheres(ball->GetPosition(), ilvesmark::kHoldCentres, 2, ilvesmark::kHoldRadiusSq);
}

bool CPBTableIlvesmark::IsBallFree(const CPBBall* ball) const {
    return ball && ball->mState == kPBBallInPlay &&
           !RomTable_InSpheres(ball->GetPosition(), ilvesmark::kCameraZones, 2, ilvesmark::kCameraZoneRadiusSq) &&
           !IsBallInHoldArea(ball);
}

// The argument -1 is the regular pass that counts windows down and reads the display; 48 and 38
// only open windows. After 48, goals 1 and 2 each have 240 passes for their text to appear.
void CPBTableIlvesmark::CheckForGoals(int argument) {
    if (argument == 48) {
        mGoalProgress[1] = mGoalProgress[2] = 240;
    } else if (argument == 38 && IsLampOn(25)) {
        mGoalProgress[8] = 60;
    }
    if (argument != -1) return;
    // A window counted down, then its text closes it and records the goal.
    auto window = [this](int goal, const char* text) {
        // The count drops before the text is tested, so a window of 60 gives exactly 60 looks, the
        // last one as it reaches 0.
        int32_t& counter = mGoalProgress[goal];
        if (counter <= 0) return;
        --counter;
        if (Shows(text)) {
            counter = 0;
            Goal(goal);
        }
    };
    window(0, "1,000,000");
    window(1, "Vorn Bonus");
    window(2, "Quon Bonus");
    window(8, "Special");
    HeldGoal(3, IsLampOn(35) != 0, 120);
    if (Shows("Tolv Multiball")) Goal(4);
    if (Shows("DOUBLE JACKPOT")) Goal(5);
    // Refilled on every pass that shows the text, so the 120 passes effectively run from its last
    // appearance.
    if (Shows("JACKPOT")) mGoalProgress[9] = 120;
    window(9, "300,000,000");
    // The amount is looked for only on the first pass after the bonus text has gone; the flag is
    // then cleared whether or not it was found.
    if (Shows("Gastrune Bonus")) {
        gGastruneSeen = 1;
    } else if (gGastruneSeen) {
        if (Shows("15,000,000")) Goal(6);
        gGastruneSeen = 0;
    }
}

void CPBTableIlvesmark::ResetOwnGoals() {
    mMagnetBall = nullptr;
    mTouchedBalls = {};
    mTouchedCount = 0;
}

int CPBTableIlvesmark::OnSolenoid(int solenoid, int state) {
    if (solenoid == 1 && state == 1 && mCameraMode == 3)
        SelectDefaultCamera(CPBPlayerInfo::Instance()->GetCameraMode(mCurrentPlayer), 0);
    return CPBWpcTable::OnSolenoid(solenoid, state);
}

int CPBTableIlvesmark::FillTrough() {
    TableForm_FillTroughTagged(this, 4, 3);
    // The fourth ball exists at index 3 only when the table has more than three; it is placed at
    // its own start point and put at rest.
    if (mBallCount > 3) {
        if (auto* ball = dynamic_cast<CPBBall*>(mBalls[3])) {
            ball->mBallSoundCooldownMs = 2000;
            ball->Activate();
            const CVector3& at = ilvesmark::kFourthBallStart;
            ball->SetPosition(at.x, at.y, at.z);
            PBBall_SetAllVelocities(ball, {});
        }
    }
    Emu_SetSwitch(ilvesmark::kFixedSwitch, 1);
    return 1;
}

// Zero leaves the balls alone but still reports 1.
int CPBTableIlvesmark::ResetBalls(int value) {
    if (value != 0) CPBWpcTable::ResetBalls(value);
    return 1;
}

int CPBTableIlvesmark::GetTrackedBall() {
    return TrackBall(
        [this](int i) {
            const auto* ball = dynamic_cast<const CPBBall*>(mBalls[i]);
            // A ball in play but inside a hold area or camera zone is neither free nor held here,
            // so it counts as out.
            if (IsBallFree(ball)) return kRomBallFree;
            const int state = mBalls[i]->mState;
            return state == kPBBallTrapping || state == kPBBallCaptive ? kRomBallHeld : kRomBallOut;
        },
        2, true, &mTrackedBall);
}

// Allowed only when no ball is free and the multiball camera is off.
int CPBTableIlvesmark::CanResetCamera() {
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i)
        if (IsBallFree(dynamic_cast<const CPBBall*>(mBalls[i]))) return 0;
    return TableForm_MultiballCameraOn() ? 0 : 1;
}

// Returns the command to play, or 0 for none. The first three commands are dropped while channel 2
// is still playing the same one. Command 0x10 depends on the running music: with command 4 on
// channel 3 it becomes 0x181, with command 3 it is dropped, and with no music it passes unchanged.
int CPBTableIlvesmark::FilterSoundCommand(int command) {
    if (command == 0x13E || command == 0x147 || command == 0x149)
        return Emu_SoundChannels[2].Stopped == 0 && Emu_SoundChannels[2].Command == command ? 0 : command;
    if (command == 0x10) {
        const EmuSoundChannel& music = Emu_SoundChannels[3];
        if (!music.Stopped && music.Command > 0) return ilvesmark::MusicReplacement(music.Command);
    }
    return command;
}

int CPBTableIlvesmark::OnSoundCommand(int command) {
    // Opens the window of goal 0, which CheckForGoals closes when the score text shows within 60
    // passes.
    if (command == 0x9D) mGoalProgress[0] = 60;
    if (command == 0x157) Goal(7);
    return 1;
}

/*
 * Describes one WPC table to the common table class and adds its goals, shaker and lamp levels.
 * Display texts, reference pictures, sound commands and a switch lead to the goals, some through
 * progress counters or flags that last between calls. The shaker runs from OnSolenoid through a
 * countdown in OnFrame to SetShaker, which switches sound, vibration and shake together. The sound
 * script is created in OnInit, filters the sound commands, restarts with the goals and is
 * destroyed in Shutdown.
 */
#include "tables/wpc/Inglevarre.h"

#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "engine/Random.h"
#include "objects/CPBGameCamera.h"
#include "platform/CSoundManager.h"
#include "platform/FrameTiming.h"
#include "table/TableGlobals.h"
#include "table/TableLinks.h"
#include "table/TableSound.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/SoundTriggers.h"
#include "tables/wpc/InglevarreToys.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace inglevarre {

constexpr RSID kPackage = 0x1152;
constexpr RSID kDisplayTexture = RomRsid(0x114D, 0x50);
constexpr RSID kShakerSound = RomRsid(0x1155, 0x0F);
constexpr int kShakerSolenoid = 28;
constexpr int32_t kShakerRunOn = 20; // updates after the solenoid goes off
constexpr int32_t kGameStartMs = 5000;
constexpr int kWindowSwitch = 28;
constexpr int32_t kWindowFrames = 240;

constexpr PBCallbackSetEntry kToys[] = {{kCBInglevarreEyes, InglevarreEyesSet},
                                        {kCBInglevarreEyelids, InglevarreEyelidsSet},
                                        {kCBInglevarreChin, InglevarreChinSet},
                                        {kCBInglevarreDozer, InglevarreDozerSet},
                                        {kCBInglevarreFlipperCatch, InglevarreFlipperCatchSet},
                                        {kCBInglevarreLamps, InglevarreLampsSet},
                                        {kCBInglevarreSoundTrigger, FallSoundTriggerSet}};
constexpr PBHeadTrackPreset kHead[4] = {{{15, -3191, 3000}, {15, -2044, 767}},
                                        {{15, -3136, 4000}, {15, -1638, 767}},
                                        {{15, -2785, 5000}, {15, -1306, 767}},
                                        {{15, -3013, 2000}, {15, -2608, 767}}};
constexpr BoardModuleHooks kHooks = {.SolenoidBank = {nullptr, nullptr, InglevarreMotorHook, nullptr},
                                     .AuxOutput = WpcAux_AddSolenoids};

// Reference pictures A, B and C: frames of the machine's display in the table's own package, or
// ours (in that order).
constexpr TablePictureSpec kPictures[] = {
    {"A", "one of the machine's own full-screen frames (goal 4)", TablePictureRsid(4425, 0),
     kTablePictureBytes, [] { return CPBTableInglevarre::Picture('A').data(); }},
    {"B", "another of the machine's own full-screen frames (goal 6)", TablePictureRsid(4425, 1),
     kTablePictureBytes, [] { return CPBTableInglevarre::Picture('B').data(); }},
    {"C", "the word JACKPOT in dark letters on a field of the second shade (goal 8)",
     TablePictureRsid(4425, 2), kTablePictureBytes, [] { return CPBTableInglevarre::Picture('C').data(); }},
};

// The toy and picture counts are written by hand and must match kToys and kPictures. The order of
// kPictures matters too, as CheckForGoals asks for pictures by index.
constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableInglevarre",
            .tableId = 68,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 1),
            .emuSamples = 4439,
            .defaultNvram = RomRsid(kPackage, 2),
            .freeCam = &kRomFreeCamStandard,
            .headTracking = kHead,
            .toys = kToys,
            .toyCount = 7,
            .boardHooks = &kHooks,
            .switchGoals = 1,
            .addPlayers = 1,
            .pictures = kPictures,
            .pictureCount = 3},
    .forms = kWpcEffectVoiceFade,
};

// Three texts in turn (the counter holds 0, 1 or 2): the first, the second (while the first may
// stay), then the third answers true (the second may stay); any other text starts again.
bool ThreeInTurn(const CPBWpcTable& table, int32_t& state, const char* first, const char* second,
                 const char* third) {
    // Each call moves at most one step, so the third text directly after the first does not count.
    // On success the counter stays at 2, so the answer remains true on every call while the third
    // text shows. From 2, a return to the first text gives 0, and only the next call makes it 1.
    switch (state) {
    case 0:
        state = table.Shows(first) ? 1 : 0;
        return false;
    case 1:
        state = table.Shows(second) ? 2 : table.Shows(first) ? 1 : 0;
        return false;
    default:
        if (table.Shows(third)) {
            state = 2;
            return true;
        }
        state = table.Shows(second) ? 2 : 0;
        return false;
    }
}

float RiseOrFall(float level, bool lit, const float* rate) {
    // rate[0] is the step up and rate[1] the step down for one call. From 0.9 with a rise of 0.25
    // the level stops at 1.
    return lit ? std::min(level + rate[0], 1.0f) : std::max(level - rate[1], 0.0f);
}

} // namespace inglevarre

CPBTableInglevarre::CPBTableInglevarre(int) : CPBWpcTable(inglevarre::kProfile) {
    // The motor state lives outside the table object, so it is cleared for each new table. The
    // constructor's argument is ignored; the table id comes from the profile.
    gInglevarreMotors.Reset();
}

const RomTableProfile& CPBTableInglevarre::Profile() {
    return inglevarre::kProfile.rom;
}

const DotPicture& CPBTableInglevarre::Picture(char which) {
    // Each picture is drawn once, on the first call, and then returned by reference. Any letter
    // other than A and B gives C.
    static const DotPicture a = [] { // the rock field: boulders under a framed title
        DotPicture p{};
        DotPicture_Frame(p, 0, 0, 127, 31, 1, 3);
        DotPicture_CentredText(p, "ROCKS", 3, 2, 3);
        for (int x = 8; x < 120; x += 22) DotPicture_Box(p, x, 22, x + 12, 28, 2);
        return p;
    }();
    static const DotPicture b = [] { // the building site: a crane over three floors
        DotPicture p{};
        DotPicture_Box(p, 0, 29, 127, 31, 1);
        DotPicture_Box(p, 20, 2, 22, 28, 3);
        DotPicture_Box(p, 20, 2, 90, 4, 3);
        // The floors cover rows 20 to 28, 12 to 20 and 4 to 12, so neighbours share an edge row.
        for (int floor = 0; floor < 3; ++floor) DotPicture_Frame(p, 60, 20 - 8 * floor, 100, 28 - 8 * floor, 1, 2);
        return p;
    }();
    static const DotPicture c = [] { // JACKPOT dark on a field of the second shade
        DotPicture p{};
        DotPicture_Box(p, 0, 0, 127, 31, 2);
        DotPicture_CentredText(p, "JACKPOT", 9, 2, 0);
        return p;
    }();
    return which == 'A' ? a : which == 'B' ? b : c;
}

int CPBTableInglevarre::StateShow(int kind, RomStateShow* show) const {
    // (The game over waits out the hold after a new game.)
    if (kind == kRomStateGameOver) return ShowText(kind, "GAME OVER", show, inglevarre::kGameStartMs / 16);
    return CPBWpcTable::StateShow(kind, show);
}

int CPBTableInglevarre::OnInit() {
    mSoundScript.Create(kWpcShakerBoardReplies, kWpcShakerBoardReplySteps);
    SetObjectTexture("VisibleDMD", 1, inglevarre::kDisplayTexture);
    return 1;
}

int CPBTableInglevarre::Shutdown() {
    mSoundScript.Destroy();
    return 1;
}

void CPBTableInglevarre::OnNewGame() {
    mGameStartTimer = inglevarre::kGameStartMs;
}

void CPBTableInglevarre::OnFrame() {
    mGameStartTimer = std::max(mGameStartTimer - gFrameTimeMs, 0);
    mShake.Step(mShaking != 0, 12.0f);
    // The first test keeps an idle timer at 0 from counting below it. Set to 20, the timer calls
    // SetShaker(0) once, on the twentieth frame.
    if (mShakerStopTimer > 0 && --mShakerStopTimer == 0) SetShaker(0);
}

int CPBTableInglevarre::SetShaker(int on) {
    // Without a menu hook the shaker counts as enabled.
    if (gTableMenuLink.shakerEnabled && !gTableMenuLink.shakerEnabled()) return 1;
    CSoundManager* sounds = TableSound_GetManager();
    if (on) {
        // The vibration starts only on the change from off to on, while the sound is started again
        // by each call with on.
        if (!mShakerVibrating) {
            mShakerVibrating = 1;
            if (gPlayerVibrate) gPlayerVibrate(1000, 100.0f, 0.1f);
        }
        if (sounds) sounds->PlayEffectVoice(inglevarre::kShakerSound, 0, nullptr);
        mShaking = 1;
    } else {
        mShakerVibrating = 0;
        if (sounds) sounds->StopEffectVoice();
        mShaking = 0;
    }
    return 1;
}

int CPBTableInglevarre::OnSolenoid(int solenoid, int state) {
    if (solenoid == inglevarre::kShakerSolenoid) {
        if (state == 1) {
            // Cancels a pending stop, so short gaps between solenoid pulses do not interrupt the
            // shaking.
            mShakerStopTimer = 0;
            SetShaker(1);
        } else if (state == 0) {
            mShakerStopTimer = inglevarre::kShakerRunOn;
        }
    }
    return CPBWpcTable::OnSolenoid(solenoid, state);
}

void CPBTableInglevarre::CheckForGoals(int argument) {
    // Stands before the early return because the window is armed by a call carrying the switch
    // number, while the display checks below run only for -1.
    if (argument == inglevarre::kWindowSwitch) ArmGoalWindow(5, inglevarre::kWindowFrames);
    if (argument != -1) return;
    if (Shows("SKILL SHOT")) Goal(0);
    if (Shows("BIG MILLIONS")) Goal(2);
    // The text sequences need a counter of their own for each goal, kept in mGoalProgress between
    // calls.
    if (inglevarre::ThreeInTurn(*this, mGoalProgress[3], "FLYING ROCKS", "SHOOT BALL USING", "LEFT PLUNGER"))
        Goal(3);
    if (Shows("CONSTRUCTION MANIA")) Goal(7);
    if (inglevarre::ThreeInTurn(*this, mGoalProgress[9], "SHOOT RAMPS FOR", "PAYDAY BONUS", "SUPER PAYDAY"))
        Goal(9);
    StepGoalWindow(5, [this] { return ShowsAny({"5X AWARD", "BIG BLAST"}) != 0; });
    // The text and the picture need not show together, so the text is remembered. The ball count
    // is checked after it: with fewer than two balls in play the flag is cleared again in the same
    // call, and goal 8 cannot follow.
    if (Shows("JACKPOT=125,000,000")) mJackpotSeen = 1;
    if (CountBallsInPlay() < 2) mJackpotSeen = 0;
    if (mJackpotSeen && PictureShown(2)) Goal(8);
    // Index 1 is picture B and index 0 picture A, in the order of kPictures.
    if (PictureShown(1)) Goal(6);
    if (PictureShown(0)) Goal(4);
}

void CPBTableInglevarre::ResetOwnGoals() {
    mShakerStopTimer = mShakerVibrating = mShaking = 0;
    mShake.Reset();
    mJackpotSeen = 0;
    mSoundScript.Reset();
}

int CPBTableInglevarre::GetTrackedBall() {
    return TrackBall([this](int i) { return BallKindByState(i); }, 1, false, &mTrackedBall);
}

int CPBTableInglevarre::FilterSoundCommand(int command) {
    return mSoundScript.Filter(command);
}

int CPBTableInglevarre::OnSoundCommand(int command) {
    if (command == 0x812) Goal(1);
    // Goal 4 has two ways in: this command or picture A in CheckForGoals.
    if (command == 0x8D0) Goal(4);
    return 1;
}

int CPBTableInglevarre::UpdateLightLevels() {
    // The machine's first 64 lamps follow it; the slots above keep their levels but for 80 to 83,
    // which show lamps 59 and 61 on 81 and 83 and fade out on 80 and 82.
    constexpr int kFollowed = 64;
    // The base class call may write the whole array, so the upper slots are saved first and put
    // back after it. Slots 80 to 83 therefore step on from their own last levels below.
    std::array<float, kPBLightLamps - kFollowed> kept;
    std::copy(mLampLevels + kFollowed, mLampLevels + kPBLightLamps, kept.begin());
    CPBWpcTable::UpdateLightLevels();
    std::copy(kept.begin(), kept.end(), mLampLevels + kFollowed);
    using inglevarre::RiseOrFall;
    // The constant false means this slot can only fall, down to 0; the same holds for 82.
    mLampLevels[80] = RiseOrFall(mLampLevels[80], false, mLightFadeRates);
    mLampLevels[81] = RiseOrFall(mLampLevels[81], IsLampOn(59) != 0, mLightFadeRates);
    mLampLevels[82] = RiseOrFall(mLampLevels[82], false, mLightFadeRates);
    mLampLevels[83] = RiseOrFall(mLampLevels[83], IsLampOn(61) != 0, mLightFadeRates);
    return 1;
}

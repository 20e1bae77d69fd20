/*
 * Ties an emulated Gottlieb ROM to the scene by reading its lamps and segment words and turning
 * them into textures, fades, cameras and goals. Each frame Update steps the fade, runs the base
 * table, then renews the lamp holds and lamp frame counters before it polls the goals, so the
 * goals see this frame's values. Switches take a second path: SetSwitch tests the goals tied to a
 * switch, moves the view between levels, then hands the switch to the base. The display toy and
 * the drain goals decode the same segment words through DisplayDigit.
 */
#include "tables/gottlieb/Ivorstane.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "engine/ResourceArchive.h"
#include "objects/CPBBall.h"
#include "objects/CPBFlipper.h"
#include "objects/CPBTile.h"
#include "objects/CPBUnique.h"
#include "platform/FrameTiming.h"
#include "platform/MeshModel.h"
#include "scene/CActor.h"
#include "table/CPBPlayerInfo.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/DoorToys.h"
#include "tables/common/ReelToys.h"
#include "tables/common/SoundTriggers.h"
#include "tables/common/TableForms.h"

namespace ivorstane {

constexpr RSID kPackage = 0x0EE2;
constexpr int kFadeMs = 500;
constexpr int kHoldMs = 400;
constexpr int kLampFrames = 30;
constexpr int kDisplayRow = 2, kDisplayFirstColumn = 8;

constexpr PBHeadTrackPreset kHead[4] = {{{7, -3218, 4000}, {7, -1069, 767}},
                                        {{7, -3214, 5000}, {7, -907, 767}},
                                        {{7, -2960, 6000}, {7, -883, 929}},
                                        {{7, -3013, 3000}, {7, -1305, 767}}};
// The profile's toyCount is written by hand as 5, so it must change together with this list.
constexpr PBCallbackSetEntry kToys[] = {{kCBIvorstaneTubeGravity, TubeGravitySet},
                                        {kCBIvorstaneTrapDoor, TrapDoorSet<0x0EE50004>},
                                        {kCBIvorstaneTargetTrapDoor, TargetTrapDoorSet},
                                        {kCBIvorstaneScoreDisplay, ScoreDisplaySet},
                                        {kCBIvorstaneSoundTrigger, FallSoundTriggerSet}};

constexpr GottliebTableProfile kProfile = {
    .rom = {.className = "CPBTableIvorstane",
            .tableId = 39,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 3),
            .emuSamples = 3815,
            .defaultNvram = RomRsid(kPackage, 4),
            .freeCam = &kRomFreeCamStandard,
            .headTracking = kHead,
            .rollovers = kRollover1M,
            .tiltDropsFlippers = 1,
            .toys = kToys,
            .toyCount = 5,
            .addPlayers = 1},
    .board = kGottliebSys80,
    .schedule = {.length = 150},
    .camera = kGtbCameraNoBallInPlay,
};

constexpr GottliebLampCopy kLampCopies[] = {{12, 12}, {13, 13}, {14, 14}, {15, 15}, {16, 16}, {17, 17}};

// The index is the digit. DisplayDigit compares the whole word, so 0x005B gives 2, but the same
// pattern with one more segment bit gives -1.
constexpr uint16_t kDigitPatterns[10] = {0x003F, 0x2200, 0x005B, 0x004F, 0x0066,
                                         0x006D, 0x007C, 0x0007, 0x007F, 0x0067};

// ---- The playfield score display ----

constexpr RSID kDisplayBlank = 0x0EDB006C;
// Material record for each position, the most significant first: position 0 uses record 6,
// positions 1 to 5 use records 0 to 4.
constexpr uint32_t kDisplayMaterials[kDisplayDigits] = {6, 0, 1, 2, 3, 4};

int ScoreDisplayCreate(CPBUnique* toy) {
    ScoreDisplayState* s = PBUnique_MakeState<ScoreDisplayState>(toy);
    if (!s) return 0;
    const auto* model = static_cast<const MeshHeader*>(toy->mModel);
    for (int i = 0; i < kDisplayDigits; ++i) {
        // Without a model the material stays null, and ScoreDisplayUpdate then skips the texture
        // for that position.
        s->materials[i] = model ? MeshHeader_MaterialRecord(model, kDisplayMaterials[i]) : nullptr;
        // A 16-bit pattern can never equal -1, so the first update handles each position even when
        // its pattern is 0.
        s->shown[i] = -1;
    }
    // The digit bitmaps follow the blank one in order: digit 0 is 0x0EDB006D and digit 9 is
    // 0x0EDB0076.
    for (int d = 0; d < 10; ++d) s->digits[d] = static_cast<BitmapHeader*>(LoadResource(kDisplayBlank + 1 + RSID(d)));
    s->blank = static_cast<BitmapHeader*>(LoadResource(kDisplayBlank));
    return 1;
}

int ScoreDisplayUpdate(CPBUnique* toy) {
    ScoreDisplayState* s = PBUnique_State<ScoreDisplayState>(toy);
    if (!s) return 1;
    for (int i = 0; i < kDisplayDigits; ++i) {
        const uint16_t pattern = EMUIO.AlphaSegments[kDisplayFirstColumn + i][kDisplayRow];
        // Textures are set only when a position's pattern changes, not on each frame.
        if (s->shown[i] == pattern) continue;
        s->shown[i] = pattern;
        const int digit = DisplayDigit(pattern);
        // A pattern that is no digit shows the blank bitmap, so a half-formed segment word never
        // leaves an old digit standing.
        BitmapHeader* texture = digit >= 0 ? s->digits[digit] : s->blank;
        if (s->materials[i] && texture) MeshMaterial_SetTexture(s->materials[i], 0, texture);
    }
    return 1;
}

int ScoreDisplaySet(CPBUnique* toy) {
    return ReelToys_Install(toy, {.create = ScoreDisplayCreate, .update = ScoreDisplayUpdate});
}

int DisplayDigit(uint16_t pattern) {
    for (int d = 0; d < 10; ++d)
        if (kDigitPatterns[d] == pattern) return d;
    return -1;
}

// Builds the number from the left, one decimal place per position. A blank keeps its place: blank,
// 1, 2, blank, 5, 0 reads as 12050. The largest result, 999999, fits easily in 32 bits.
uint32_t DisplayValue() {
    uint32_t value = 0;
    for (int i = 0; i < kDisplayDigits; ++i) {
        const int digit = DisplayDigit(EMUIO.AlphaSegments[kDisplayFirstColumn + i][kDisplayRow]);
        value = value * 10 + uint32_t(digit < 0 ? 0 : digit);
    }
    return value;
}

} // namespace ivorstane

CPBTableIvorstane::CPBTableIvorstane(int) : CPBGottliebTable(ivorstane::kProfile) {
    // The tilt and game-over lamps are watched whether or not a game runs.
    mRom.followGate = 0;
}

const RomTableProfile& CPBTableIvorstane::Profile() {
    return ivorstane::kProfile.rom;
}

int CPBTableIvorstane::OnInit() {
    // The lower level's flippers: slot 6 turns as a right flipper, slot 7 as a left one.
    for (int slot : {6, 7})
        if (auto* flipper = dynamic_cast<CPBFlipper*>(mFlippers[slot])) flipper->mIsLeft = slot == 7 ? 1 : 0;
    static const char* const kTargets[4] = {"DropTargetA", "DropTargetB", "DropTargetC", "DropTargetD"};
    for (int i = 0; i < 4; ++i) mDropTargets[i] = FindObject(kTargets[i]);
    // 2598 is also the priority OrderBallDrawing gives a ball in its middle height band, so the
    // two numbers belong together.
    if (CPBTableObject* web = FindObject("Visiblespiderweb"); web && web->GetActor()) web->SetDrawPriority(2598);
    SetObjectTexture("VisibleDMD", 1, 0x0EDC0034);
    return 1;
}

// Puts the fade, counters and holds back to their start. The group parameters are written here
// directly, because StepPlasticsFade does nothing once no time is left. Clearing mLastScore lets
// the score goals be crossed again.
void CPBTableIvorstane::ResetOwnGoals() {
    mPlasticsFadeTime = mPlasticsFadeDir = 0;
    mPlasticsLevel[0] = mPlasticsLevel[1] = 0.0f;
    mTiltLampFrames = mGameLampDarkFrames = 0;
    mLastScore = 0;
    SetObjectGroupParam(0, 0.0f);
    SetObjectGroupParam(1, mPlasticsLevel[1]);
    for (int32_t& hold : mLampHold) hold = 0;
}

// The test is strictly greater, so a state needs 31 frames in a row. Update clears a counter on
// the first frame that breaks the run, which keeps a blinking lamp from counting.
int CPBTableIvorstane::ShowsState(int kind) {
    if (kind == kRomStateTilt) return mTiltLampFrames > ivorstane::kLampFrames;
    if (kind == kRomStateGameOver) return mGameLampDarkFrames > ivorstane::kLampFrames;
    return 0;
}

// The tilt lamp lit, and the game lamp dark, for longer than the follower's frames.
int CPBTableIvorstane::StateShow(int kind, RomStateShow* show) const {
    if (kind == kRomStateTilt) show->Lamp(1);
    if (kind != kRomStateTilt && kind != kRomStateGameOver) return 0;
    // 32 frames, one more than the 31 that ShowsState needs.
    show->Wait(ivorstane::kLampFrames + 2);
    return 1;
}

// The time counts down and the level follows from it. With 200 ms left, fading in gives (500 -
// 200) / 500 = 0.6 and fading out gives 200 / 500 = 0.4.
void CPBTableIvorstane::StepPlasticsFade() {
    if (mPlasticsFadeTime <= 0) return;
    mPlasticsFadeTime -= gFrameTimeMs;
    float t = mPlasticsFadeDir == 1 ? float(ivorstane::kFadeMs - mPlasticsFadeTime) / ivorstane::kFadeMs
                                    : float(mPlasticsFadeTime) / ivorstane::kFadeMs;
    // The last frame usually overshoots zero, so the level is set to its exact end here.
    if (mPlasticsFadeTime <= 0) {
        mPlasticsFadeTime = 0;
        t = mPlasticsFadeDir == 1 ? 1.0f : 0.0f;
    }
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    mPlasticsLevel[0] = mPlasticsLevel[1] = t;
    SetObjectGroupParam(0, mPlasticsLevel[0]);
    SetObjectGroupParam(1, mPlasticsLevel[1]);
}

void CPBTableIvorstane::StartPlasticsFade(int direction) {
    // A repeated request must not restart the fade, since several switches ask for the same
    // direction.
    if (mPlasticsFadeDir == direction) return;
    mPlasticsFadeDir = direction;
    mPlasticsFadeTime = ivorstane::kFadeMs;
}

void CPBTableIvorstane::ShowPlastics(int visible) {
    if (CPBTableObject* plastics = FindObject("VisibleTransparentPlastics")) plastics->SetVisible(visible);
}

void CPBTableIvorstane::OrderBallDrawing() {
    auto* ball = mBallCount > 0 ? dynamic_cast<CPBBall*>(mBalls[0]) : nullptr;
    if (!ball) return;
    const float z = ball->GetPosition().z;
    // Three height bands, with 840 and 860 both in the middle one: z 850 gives 2598 for the ball
    // and 2052 for its actor.
    const int priority = z < 840.0f ? 2690 : (z <= 860.0f ? 2598 : 2430);
    const int second = z < 840.0f ? 2452 : (z <= 860.0f ? 2052 : 2429);
    ball->SetDrawPriority(priority);
    if (CActor* actor = ball->BallActor()) actor->mDrawPriority = uint32_t(second);
}

int CPBTableIvorstane::Update() {
    StepPlasticsFade();
    // When the base stops the frame, the holds, counters and goals stand still, but the fade above
    // has already moved on.
    if (!CPBTable::Update()) return 0;
    OrderBallDrawing();
    for (int i = 0; i < 3; ++i) {
        // A lit lamp refills its hold, which then runs down for about 400 ms after the lamp goes
        // out. Lamps that flash in turn can so count as lit together for goal 7.
        if (IsLampOn(18 + i)) mLampHold[i] = ivorstane::kHoldMs;
        if (mLampHold[i] > 0) {
            mLampHold[i] -= gFrameTimeMs;
            if (mLampHold[i] < 0) mLampHold[i] = 0;
        }
    }
    mTiltLampFrames = IsLampOn(1) ? mTiltLampFrames + 1 : 0;
    mGameLampDarkFrames = IsLampOn(0) ? 0 : mGameLampDarkFrames + 1;
    FollowGameState();
    CheckForGoals(-1);
    return 1;
}

int CPBTableIvorstane::SetSwitch(int switchNumber, int closed) {
    if (closed) {
        // Tested before the base gets the switch, so the goals see the lamps as they stood when it
        // closed.
        CheckForGoals(switchNumber);
        if (switchNumber == 31) {
            // A player number out of range falls back to player 0.
            const int player = mCurrentPlayer >= 0 && mCurrentPlayer < kPBPlayers ? mCurrentPlayer : 0;
            SetCameraMode(CPBPlayerInfo::Instance()->GetCameraMode(player));
            StartPlasticsFade(0);
            ShowPlastics(1);
        } else if (switchNumber == 6 || switchNumber == 16 || switchNumber == 26 || switchNumber == 36) {
            SelectDefaultCamera(12, 0);
            StartPlasticsFade(1);
            ShowPlastics(0);
        }
    }
    return CPBTable::SetSwitch(switchNumber, closed);
}

int CPBTableIvorstane::EndGame(int quiet) {
    // Brings the plastics back in case the game ends with the ball still below.
    ShowPlastics(1);
    StartPlasticsFade(0);
    return CPBGottliebTable::EndGame(quiet);
}

int CPBTableIvorstane::OnBallDrained(CPBBallBase* ball) {
    // The highest lit lamp wins. A display of 45000 with lamp 38 gives 180000 and goal 3 alone;
    // with lamp 39 it gives 225000 and goals 3 and 8. Exactly 100000 earns nothing.
    const uint64_t multiplier =
        IsLampOn(39) ? 5 : (IsLampOn(38) ? 4 : (IsLampOn(37) ? 3 : (IsLampOn(36) ? 2 : 1)));
    const uint64_t value = uint64_t(ivorstane::DisplayValue()) * multiplier;
    if (value > 100000) Goal(3);
    if (value > 200000) Goal(8);
    return CPBTable::OnBallDrained(ball);
}

int CPBTableIvorstane::GetTrackedBall() {
    if (mForcedTrackedBall >= 0 && mForcedTrackedBall < mBallCount) return mForcedTrackedBall;
    // Ball 0 is followed while at most one ball is in play; with more the result is -1, no single
    // ball.
    return CountBallsInPlay() <= 1 ? 0 : -1;
}

float CPBTableIvorstane::GetLightLevel(int kind, int index) {
    return TableForm_PlasticsLightLevel(this, kind, index, mPlasticsLevel);
}

int CPBTableIvorstane::OnEmulatorStep() {
    Gottlieb_CopyLampsToSolenoids(ivorstane::kLampCopies, int(std::size(ivorstane::kLampCopies)));
    return 1;
}

int CPBTableIvorstane::FilterSoundCommand(int command) {
    if (command == 1) Emu_ResetSoundChannels();
    return command;
}

// The argument is -1 for the poll once a frame, otherwise the number of the switch that closed.
void CPBTableIvorstane::CheckForGoals(int argument) {
    if (argument == -1) {
        const int player = mCurrentPlayer >= 0 && mCurrentPlayer < kPBPlayers ? mCurrentPlayer : 0;
        const uint64_t score = GetPlayerScore(player);
        // Fires on the frame that crosses the limit: 498000 then 503000 earns goal 4, and later
        // frames do not repeat it. One large jump can earn both goals.
        if (score >= 500000 && mLastScore < 500000) Goal(4);
        if (score >= 1000000 && mLastScore < 1000000) Goal(9);
        mLastScore = score;
        if (IsLampOn(39)) Goal(1);
        // Lamps 18 to 20 and 22 count only while a ball is active.
        if (CountActiveBalls() >= 1) {
            if (IsLampOn(22)) Goal(2);
            if (mLampHold[0] > 0 && mLampHold[1] > 0 && mLampHold[2] > 0) Goal(7);
        }
        if (IsLampOn(3)) Goal(0);
        return;
    }
    if (argument == 41 && IsLampOn(45)) Goal(6);
    if ((argument == 2 || argument == 12 || argument == 22 || argument == 32) && IsLampOn(44)) {
        for (const CPBTableObject* target : mDropTargets) {
            const auto* tile = dynamic_cast<const CPBTile*>(target);
            // One target still up ends the check. An entry that is missing or is no tile does not
            // hold the goal back.
            if (tile && tile->mState == kPBTileUp) return;
        }
        Goal(5);
    }
}

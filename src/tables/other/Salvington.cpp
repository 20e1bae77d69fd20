/*
 * Follows the emulated machine through a few bytes in its display memory that tell which screen is
 * up. Update uses them to switch an overlay, to set the initials, tilt and game-over flags, and to
 * award goals. Solenoid events come in separately: they feed the ball shooter and start the
 * shaker, whose stop Update then counts down. Sound commands pass through a music filter that
 * keeps its state in gSalvington, as do the last screen seen and the tracked ball; the constructor
 * resets these globals.
 */
#include "tables/other/Salvington.h"

#include "boards/DataEastDmd.h"
#include "emu/core/EmuHW.h"
#include "objects/CPBBall.h"
#include "table/TableGlobals.h"
#include "table/TableLinks.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/CaptiveBallToys.h"
#include "tables/common/SoundTriggers.h"
#include "tables/common/TableForms.h"

#include <cstddef>
#include <cstring>
#include <utility>

DataEastGlobals gSalvington;

namespace salvington {

constexpr RSID kPackage = 0x12B0;
constexpr PBCallbackSetEntry kToys[] = {{kCBSalvingtonCrane, SalvingtonCraneSet},
                                        {kCBSalvingtonCaptiveBall, CaptiveBall_Set},
                                        {kCBSalvingtonCaptiveBumper, CaptiveBumper_Set},
                                        {kCBSalvingtonSoundTrigger, DirectionalSoundTriggerSet}};

// Rows 28 and 30 play what rows 245 and 246 play; the channels of nine rows moved.
void PatchRows() {
    // Only the fields before Reserved are copied; row 28 takes them from 245 and keeps its own
    // remainder.
    constexpr size_t kRowHead = offsetof(EmuSoundCommand, Reserved); // sample .. duplicate-of
    for (const auto& [to, from] : {std::pair{28, 245}, std::pair{30, 246}}) {
        EmuSoundCommand* row = RomTable_SoundRow(to);
        const EmuSoundCommand* source = RomTable_SoundRow(from);
        if (row && source) std::memcpy(row, source, kRowHead);
    }
    const auto channel = [](int command, int32_t value) {
        if (EmuSoundCommand* row = RomTable_SoundRow(command)) row->Channel = value;
    };
    channel(102, 6);
    channel(89, -2);
    for (int command : {130, 131, 137, 141, 147, 179, 180, 181}) channel(command, 2);
}

constexpr OtherBoardTableProfile kProfile = {
    .rom = {.className = "CPBTableSalvington",
            .tableId = 80,
            .cpu2Rom = RomRsid(kPackage, 1),
            .dmdRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 2),
            .emuSamples = 4789,
            .defaultNvram = RomRsid(kPackage, 3),
            .freeCam = &kFreeCamA,
            .launchSound = RomRsid(0x12B3, 4),
            .startPressMs = 125,
            .toys = kToys,
            .toyCount = 4,
            .patchSoundRows = PatchRows,
            .addPlayers = 1},
    .presses = {.firstDelay = 1, .gaps = {30, 30, 30}, .length = 150},
};

constexpr RSID kOverlay = RomRsid(kPackage, 4);
constexpr int kSlots = 6; // the balls the table looks at
constexpr int kFlashSolenoid = 10;
constexpr int kShakerSolenoid = 16;
constexpr int32_t kShakerRunOn = 20;   // updates after the solenoid drops
constexpr int32_t kOverlayUpdates = 30;
constexpr float kShakeGain = 6.0f;
constexpr uint8_t kShown = 0x9B;
constexpr CVector3 kZoneCentre = {-1236.9f, 594.3f, 1445.7f};
// Compared with a squared distance, so the radius is 232 (232 * 232 = 53824) and no square root is
// needed.
constexpr float kZoneRadiusSq = 53824.0f;
constexpr int32_t kZoneQuietMs = 100;

// The mode music: background 1, 2, 4 to 10, 12, 13, 14, 16, 17; modes start on 18, 20, 22, 26,
// 28, 30 and the even 48 to 62, and end on the next odd command (24 ends whatever is on top);
// 32 to 47 and 255 are silenced.
constexpr ModeMusicRules kMusic = {.silenced = [](int c) { return (c >= 32 && c <= 47) || c == 255; },
                                   .background =
                                       [](int c) {
                                           return c == 1 || c == 2 || (c >= 4 && c <= 10) || c == 12 ||
                                                  c == 13 || c == 14 || c == 16 || c == 17;
                                       },
                                   .modeStart =
                                       [](int c) {
                                           return c == 18 || c == 20 || c == 22 || c == 26 || c == 28 ||
                                                  c == 30 || (c >= 48 && c <= 62 && c % 2 == 0);
                                       },
                                   .modeEnd =
                                       [](int c) {
                                           return c == 19 || c == 21 || c == 23 || c == 24 || c == 27 ||
                                                  c == 29 || c == 31 || (c >= 49 && c <= 63 && c % 2 == 1);
                                       },
                                   .popsAny = 24,
                                   .neverPlayed = 0};

// Goals of the display's bytes E0 E1 E2.
struct GoalScreen {
    int goal;
    uint8_t bytes[3];
};
// Goals 6 and 9 have no row here: CheckGoals judges 6 over several screens, and OnSoundCommand
// awards 9.
constexpr GoalScreen kGoals[] = {{0, {0x02, kShown, 0x28}}, {1, {0x07, kShown, 0xAA}},
                                 {2, {0x03, kShown, 0x81}}, {3, {0x07, kShown, 0x13}},
                                 {4, {0x02, kShown, 0x4B}}, {5, {0x07, kShown, 0xC8}},
                                 {8, {0x07, kShown, 0x61}}, {7, {0x02, kShown, 0x7E}}};
constexpr int kJudgedGoal = 6;
constexpr int kSoundGoal = 9, kSoundGoalCommand = 102;
// Kept in the progress counter of goal 6. kIdle is 0, so a cleared counter means no drain is
// waiting for judgement.
enum Judgement : int32_t { kIdle = 0, kArmed = 1, kPassed = 2, kFailed = 3 };

// Points into the live display memory, not at a copy, so a pointer held across a call shows
// whatever was written meanwhile.
const uint8_t* E() {
    return DataEastDmd128_Memory + kSalvingtonScreenBytes;
}

bool Shows(const uint8_t (&bytes)[3]) {
    return std::memcmp(E(), bytes, 3) == 0;
}

bool RumbleOn() {
    // Without a hook from the menu the shaker counts as enabled.
    return !gTableMenuLink.shakerEnabled || gTableMenuLink.shakerEnabled();
}

} // namespace salvington

CPBTableSalvington::CPBTableSalvington(int) : CPBOtherBoardTable(salvington::kProfile) {
    gSalvington.Reset();
}

const RomTableProfile& CPBTableSalvington::Profile() {
    return salvington::kProfile.rom;
}

int CPBTableSalvington::Init() {
    std::memset(mLastScreen, 0, sizeof mLastScreen);
    return CPBOtherBoardTable::Init();
}

int CPBTableSalvington::OnInit() {
    mShooter.ball = nullptr;
    mShooter.held = 0;
    mOverlay = DataEast_LoadOverlay(salvington::kOverlay, "Salvington");
    return 1;
}

bool CPBTableSalvington::InBallZone(const CPBBallBase* ball) {
    if (!ball) return false;
    const CVector3 p = ball->GetPosition();
    const CVector3& c = salvington::kZoneCentre;
    const float dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
    return dx * dx + dy * dy + dz * dz < salvington::kZoneRadiusSq;
}

int CPBTableSalvington::Update() {
    using namespace salvington;
    // The screen watch: the overlay's two screens; (2, 0x82, 1) keeps what was.
    const uint8_t* e = E();
    // Acts only when the bytes change. Screen (2, 0x9B, 13) turns the overlay on, a following (2,
    // 0x82, 1) leaves it on, and a screen such as (7, 0x9B, 13) turns it off.
    if (std::memcmp(e, mLastScreen, 3) != 0) {
        if (e[0] == 2 && e[1] == kShown && (e[2] == 13 || e[2] == 7)) {
            mOverlayOn = 1;
            mOverlayCountdown = kOverlayUpdates;
        } else if (!(e[0] == 2 && e[1] == 0x82 && e[2] == 1)) {
            mOverlayOn = 0;
        }
    }
    // Saved before the table runs, so a screen that changes during the update is noticed at the
    // start of the next one.
    std::memcpy(mLastScreen, e, 3);
    const int running = CPBTable::Update();
    DataEast_StepOverlay(mOverlay, mOverlayOn, mOverlayCountdown);
    if (!running) return 0;
    mShake.Step(mShaking != 0, kShakeGain);
    // The shaker runs on for 20 updates after its solenoid drops. If the solenoid returns in that
    // time OnSolenoid zeroes the countdown, so the shaking goes on without a break.
    if (mShakerStopCountdown > 0 && --mShakerStopCountdown == 0 && RumbleOn())
        mVibrationStarted = mShaking = 0;
    if (OtherBoard_StepLevel(&mFlashLevel, IsSolenoidOn(kFlashSolenoid))) SetObjectsDarkness(mFlashLevel);
    for (int i = 0; i < kSlots && i < mBallCount && i < kPBTableBalls; ++i) {
        auto* ball = dynamic_cast<CPBBall*>(mBalls[i]);
        if (!ball || ball->mState != kPBBallInPlay) continue;
        // Both flags are rewritten each update and so clear once the ball is found outside the
        // zone, while the cooldown is only renewed inside it and not cleared on leaving.
        const int inside = InBallZone(ball) ? 1 : 0;
        ball->mControlLock = ball->mNotWatchable = inside;
        if (inside) ball->mBallSoundCooldownMs = kZoneQuietMs;
    }
    UpdateAddPlayers();
    if (e[1] == kShown) DetectScreen();
    CheckGoals();
    return 1;
}

void CPBTableSalvington::DetectScreen() {
    const uint8_t* e = salvington::E();
    const int id = e[2];
    // An id is handled once while it stays up, however many updates see it.
    if (id == gSalvington.lastScreenId) return;
    // Some ids count only with first byte 2, while 249 and the four that end the initials entry
    // count whatever the first byte is.
    const bool pattern = e[0] == 0x02 && e[1] == salvington::kShown;
    if (id == 221 && pattern) EmuHW.MachineEnterInitials = 1;
    if (id == 225 && pattern) gTilted = 1;
    if (id == 226 || id == 227 || id == 230 || id == 231) EmuHW.MachineEnterInitials = 0;
    if ((id == 248 && pattern) || id == 249) EmuHW.MachineGameOver = 1;
    gSalvington.lastScreenId = id;
    FollowMachineGameOver();
}

int CPBTableSalvington::StateShow(int kind, RomStateShow* show) const {
    return DataEastScreenStateShow(kind, kSalvingtonScreenBytes, show);
}

void CPBTableSalvington::CheckGoals() {
    using namespace salvington;
    const uint8_t* e = E();
    if (e[1] != kShown) return;
    // A screen can stay up over many updates and SetSwitch can check as well, so GoalDone keeps a
    // goal from being awarded again.
    for (const GoalScreen& g : kGoals)
        if (Shows(g.bytes) && !GoalDone(g.goal)) Goal(g.goal);
    int32_t& judgement = mGoalProgress[kJudgedGoal];
    if (judgement == kIdle) return;
    // A drain arms the judgement, but a ball still in play cancels it, so with several balls only
    // the last drain counts.
    if (CountActiveBalls() != 0) {
        judgement = kIdle;
    } else if ((e[0] == 0x06 || e[0] == 0x07) && e[2] == 0x9A) {
        // While the screen is up the verdict follows its latest bytes: e[3] of 0 with e[4] of 50
        // passes, with 49 it fails, and e[3] above 0 passes whatever e[4] holds. The goal is
        // awarded only when another screen with kShown replaces it.
        judgement = e[3] > 0 || e[4] >= 50 ? kPassed : kFailed;
    } else if (judgement == kPassed) {
        judgement = kIdle;
        Goal(kJudgedGoal);
    } else if (judgement == kFailed) {
        judgement = kIdle;
    }
}

int CPBTableSalvington::SetSwitch(int switchNumber, int closed) {
    if (switchNumber == -1 && closed) CheckGoals();
    return CPBOtherBoardTable::SetSwitch(switchNumber, closed);
}

int CPBTableSalvington::OnSoundCommand(int command) {
    if (command == salvington::kSoundGoalCommand) Goal(salvington::kSoundGoal);
    return 1;
}

int CPBTableSalvington::FilterSoundCommand(int command) {
    return gSalvington.music.Filter(salvington::kMusic, command);
}

int CPBTableSalvington::OnSolenoid(int solenoid, int state) {
    using namespace salvington;
    mShooter.OnSolenoid(*this, solenoid, state);
    if (solenoid == kShakerSolenoid && state) {
        mShakerStopCountdown = 0;
        if (RumbleOn()) {
            // mVibrationStarted keeps a repeated solenoid event, or one during the run-on, from
            // starting the vibration twice.
            if (!mVibrationStarted && gPlayerVibrate) gPlayerVibrate(1000, 100.0f, 0.1f);
            mVibrationStarted = 1;
            mShaking = 1;
        }
    } else if (solenoid == kShakerSolenoid) {
        mShakerStopCountdown = kShakerRunOn;
    }
    return CPBOtherBoardTable::OnSolenoid(solenoid, state);
}

void CPBTableSalvington::StopShaker() {
    // A countdown still running only clears the same two flags again.
    mVibrationStarted = mShaking = 0;
}

int CPBTableSalvington::FillTrough() {
    return mShooter.FillTrough(*this);
}

int CPBTableSalvington::LaunchBall(CPBBallBase* ball) {
    // Looks for a ball only when none was given, and takes the first that is neither in play nor
    // captive. If there is none, 1 is returned and nothing is launched.
    for (int i = 0; !ball && i < mBallCount && i < kPBTableBalls; ++i)
        if (mBalls[i] && mBalls[i]->mState != kPBBallInPlay && mBalls[i]->mState != kPBBallCaptive)
            ball = mBalls[i];
    return ball ? CPBOtherBoardTable::LaunchBall(ball) : 1;
}

// Counts each ball in the first six slots with a state other than kPBBallNone, so trapping and
// captive balls are included; CountActiveBalls counts only those in state kPBBallInPlay.
int CPBTableSalvington::CountBallsInPlay() {
    int n = 0;
    for (int i = 0; i < salvington::kSlots && i < mBallCount && i < kPBTableBalls; ++i)
        n += mBalls[i] && mBalls[i]->mState != kPBBallNone;
    return n;
}

int CPBTableSalvington::CountActiveBalls() {
    int n = 0;
    for (int i = 0; i < salvington::kSlots && i < mBallCount && i < kPBTableBalls; ++i)
        n += mBalls[i] && mBalls[i]->mState == kPBBallInPlay;
    return n;
}

int CPBTableSalvington::ResetBalls(int) {
    for (int i = 0; i < salvington::kSlots && i < mBallCount && i < kPBTableBalls; ++i) {
        if (!mBalls[i]) continue;
        // The balls are cleared before FillTrough runs, so that it finds none of the six still in
        // a state from before.
        mBalls[i]->Deactivate();
        mBalls[i]->mState = kPBBallNone;
    }
    return FillTrough();
}

int CPBTableSalvington::GetTrackedBall() {
    return TrackBall(
        [this](int slot) {
            const CPBBallBase* ball = mBalls[slot];
            if (slot >= salvington::kSlots) return kRomBallOut;
            if (ball->mState == kPBBallTrapping || ball->mState == kPBBallCaptive) return kRomBallHeld;
            if (ball->mState != kPBBallInPlay) return kRomBallOut;
            // A ball inside the zone is reported as held although it is in play, like one being
            // trapped.
            return InBallZone(ball) ? kRomBallHeld : kRomBallFree;
        },
        2, true, &gSalvington.trackedBall);
}

int CPBTableSalvington::CanResetCamera() {
    return CountBallsInPlay() == 0 && !TableForm_MultiballCameraOn() ? 1 : 0;
}

int CPBTableSalvington::PulseTiltSwitch() {
    return CountActiveBalls() == 0 ? 0 : CPBOtherBoardTable::PulseTiltSwitch();
}

int CPBTableSalvington::OnBallDrained(CPBBallBase* ball) {
    EmuHW.MachineEnterInitials = 0;
    mPrevInitialsEntry = 0;
    mGoalProgress[salvington::kJudgedGoal] = salvington::kArmed;
    return CPBOtherBoardTable::OnBallDrained(ball);
}

void CPBTableSalvington::OnNewGame() {
    mFlashLevel = 0.0f;
    // Update sets the darkness only when the flash level steps, so the new level has to be applied
    // here.
    SetObjectsDarkness(mFlashLevel);
    gSalvington.music.stack.clear();
}

void CPBTableSalvington::ResetOwnGoals() {
    // 0 makes DetectScreen handle the next nonzero id even if that screen was already up.
    gSalvington.lastScreenId = 0;
    gSalvington.music.background = 0;
    mVibrationStarted = mShaking = 0;
    mShake.Reset();
    mOverlayOn = mOverlayCountdown = 0;
}

int CPBTableSalvington::EndGame(int quiet) {
    if (quiet) mShooter.Release();
    return CPBOtherBoardTable::EndGame(quiet);
}

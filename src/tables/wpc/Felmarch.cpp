/*
 * Runs table 19 by watching what the machine shows and plays. OnFrame switches cameras for the
 * cannon and for multiball, FollowGameState turns display texts into the tilt, initials and game
 * over flags, and OnSoundCommand opens goal windows that CheckForGoals then steps. The multiball
 * camera state is shared: OnFrame sets and clears it, while ball tracking, camera resets and the
 * delay setter change their answers as long as it is on. Several latches remember that a first
 * text was seen, and ResetOwnGoals clears them.
 */
#include "tables/wpc/Felmarch.h"

#include "emu/core/EmuHW.h"
#include "emu/core/SoundChannels.h"
#include "objects/CPBBall.h"
#include "platform/CSoundManager.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBSaveData.h"
#include "table/CabinetButtons.h"
#include "table/TableGlobals.h"
#include "table/TableLinks.h"
#include "table/TableSound.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/wpc/FelmarchToys.h"

#include <iterator>

namespace felmarch {

constexpr RSID kPackage = 3234;
constexpr RSID kBackglassTexture = RomRsid(3229, 74);
constexpr RSID kAttractAmbient = RomRsid(3236, 0);
constexpr CVector3 kGoalPoint = {100, -1470, -516};
constexpr float kNearSq = 141376.0f; // 376 units
constexpr int kMusicChannel = 3;
constexpr int kFlasherRow = 36;

struct Colour {
    float r, g, b;
};
constexpr Colour kVariationColours[] = {{0.85f, 0.1f, 0.1f}, {0.07f, 0.6f, 0.6f}, {0.15f, 0.158f, 1.0f},
                                        {0.1f, 1.0f, 0.1f},  {0.7f, 0.4f, 0.1f},  {0.7f, 0.17f, 0.4f},
                                        {0.8f, 0.8f, 0.1f}};

constexpr PBCallbackSetEntry kToys[] = {{kCBFelmarchRingMaster, FelmarchRingMasterSet},
                                        {kCBFelmarchPopBumper, FelmarchPopBumperSet},
                                        {kCBFelmarchTrappedBall, FelmarchTrappedBallSet},
                                        {kCBFelmarchNeonLight, FelmarchNeonLightSet},
                                        {kCBFelmarchBackglassBall, FelmarchBackglassBallSet},
                                        {kCBFelmarchRingmasterCamTrigger, FelmarchRingmasterCamTriggerSet},
                                        {kCBFelmarchHighWire, FelmarchHighWireSet}};
constexpr BoardModuleHooks kHooks = {
    {nullptr, nullptr, FelmarchRingMasterMotorHook, FelmarchRingMasterDriveHook}, nullptr, nullptr, nullptr, nullptr};
constexpr PBHeadTrackPreset kHead[4] = {{{-140, -2868, 3000}, {-140, 252, -767}},
                                        {{-140, -2827, 3854}, {-140, 2874, -3378}},
                                        {{-140, -2487, 5000}, {-140, 2274, -3500}},
                                        {{-140, -2615, 2000}, {-140, 297, -767}}};
constexpr PBFreeCam kFreeCam = RomFreeCam({0, -500, 3100}, {1500, 2500, 1300}, 90, 90);
// toyCount is written by hand and has to match the seven entries of kToys.
constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableFelmarch",
            .tableId = 19,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 1),
            .emuSamples = 3239,
            .freeCam = &kFreeCam,
            .headTracking = kHead,
            .multiballCameraDelay = 3000,
            .toys = kToys,
            .toyCount = 7,
            .boardHooks = &kHooks,
            .addPlayers = 1},
    .forms = kWpcUntaggedDrain,
};

bool AddedPlayerStart(int command) {
    return command == 25 || command == 1682 || command == 1685 || command == 1688;
}

// An object that is missing or is not a trap counts as not holding a ball, so callers need no
// check of their own.
bool TrapHolds(const CPBTable& table, const char* name) {
    auto* trap = dynamic_cast<CPBTrapBase*>(table.FindObject(name));
    return trap && trap->IsHoldingBall();
}

void SetPlayerMultiballCamera(int player, int on) {
    // A player number outside 0 to 3 falls back to the first record instead of indexing past the
    // four.
    if (player < 0 || player > 3) player = 0;
    CPBPlayerInfo::Instance()->Record(player).multiballCamera = on;
}

} // namespace felmarch

CPBTableFelmarch::CPBTableFelmarch(int) : CPBWpcTable(felmarch::kProfile) {}

const RomTableProfile& CPBTableFelmarch::Profile() {
    return felmarch::kProfile.rom;
}

int CPBTableFelmarch::Update() {
    if (!mInitDone) return 1; // nothing steps before the load's Init
    return CPBWpcTable::Update();
}

int CPBTableFelmarch::OnInit() {
    using namespace felmarch;
    mInitDone = 1;
    // Looked up once here, because OnFrame passes it on whenever it counts the balls held on the
    // high wire.
    mHighWireTrap = FindObject("HighWireTrap");
    // A variation beyond the seven colours keeps the flasher's own colour.
    if (mVariation >= 0 && mVariation < int(std::size(kVariationColours))) {
        const Colour c = kVariationColours[mVariation];
        // Bounded by both the record count and the size of the array; every flasher record with
        // the matching index takes the colour.
        for (int i = 0; i < mLighting.recordCount && i < kPBLightRecords; ++i) {
            PBLightRecord& row = mLighting.records[i];
            if (row.kind == kPBLightFlasher && row.index == kFlasherRow) row.colour = {c.r, c.g, c.b};
        }
    }
    SetObjectTexture("VisibleBackglass", 0, kBackglassTexture);
    return 1;
}

void CPBTableFelmarch::OnNewGame() {
    mCannonCamOn = mMultiballCamOn = 0;
    RomTable_ScheduleStartPresses(gGameMode == 5 ? 60 : 0, 50, 50);
    // Written after the schedule call, so that this value stands whatever the call put there.
    gCabinetPresses.perPressDelay[0] = 100;
}

// The multiball camera passes through three stages: a cue text opens a short time window,
// MULTIBALL inside that window switches the camera on, and a countdown switches it off once too
// few balls remain. The cannon camera runs beside it with a flag of its own.
void CPBTableFelmarch::OnFrame() {
    using namespace felmarch;
    if (Shows("FIRE THE CANNON") && !mCannonCamOn) {
        // The flag makes the switch happen once, although the text may stay up for many frames.
        mCannonCamOn = 1;
        SelectDefaultCamera(12, 1);
    }
    if (!mMultiballCamOn) {
        // MULTIBALL counts only while cue time is left, so the word on its own does not switch the
        // camera.
        if (mMultiballCueMs != 0 && Shows("MULTIBALL")) {
            mMultiballCamOn = 1;
            SetPlayerMultiballCamera(mCurrentPlayer, 1);
            // The saved setting stops only the switch of view; the player's record and the camera
            // button change either way.
            if (!CPBSaveData::Image()->multiballCameraOff) SelectDefaultCamera(12, 1);
            TableMenu_UpdateCameraButton(1);
            mMultiballCueMs = 0;
            mMultiballCameraDelay = mMultiballCameraDelayLength;
        } else if (Shows("JUGGLER")) {
            // A cue text restarts the time on every frame it shows, so the window is measured from
            // its last appearance.
            mMultiballCueMs = kCueMs;
            // The baseline is the number of balls to leave out when OnFrame later decides whether
            // multiball goes on. With three balls held, one of them in LeftTrap, none in RightTrap
            // and fewer than two on the high wire, it is 3 - 1 - 0 = 2.
            mHeldBaseline = FelmarchHighWire_HeldCount(mHighWireTrap) == 2
                                ? 0
                                : CountHeldBalls() - int(TrapHolds(*this, "LeftTrap")) - int(TrapHolds(*this, "RightTrap"));
        } else if (Shows("HIGHWIRE")) {
            mMultiballCueMs = kCueMs;
            // Balls on the high wire are taken off the baseline, so they still count towards this
            // multiball.
            mHeldBaseline = CountHeldBalls() - FelmarchHighWire_HeldCount(mHighWireTrap);
        } else if (Shows("PARTY")) {
            mMultiballCueMs = kCueMs;
            mPartyCue = 1;
            mHeldBaseline = 0;
        } else if (mMultiballCueMs != 0) {
            // Without a cue text the time runs down and stops at 0 instead of going negative.
            mMultiballCueMs = mMultiballCueMs > gFrameTimeMs ? mMultiballCueMs - gFrameTimeMs : 0;
        }
    } else if (mPartyCue) {
        // Until this text shows, neither the ball count nor the countdown is looked at, so a party
        // multiball cannot end during its introduction.
        if (Shows("PARTY MULTIBALL")) {
            mPartyCue = 0;
            mMultiballCameraDelay = mMultiballCameraDelayLength;
        }
    } else if (CountBallsInPlay() - mHeldBaseline >= 2) {
        // Refills the whole delay while two balls beyond the baseline are in play. With a baseline
        // of 1, three balls keep the camera on, and two let the countdown start.
        mMultiballCameraDelay = mMultiballCameraDelayLength;
    } else {
        // A short drop in the count does no harm: the camera ends only after the delay has run out
        // without a refill.
        mMultiballCameraDelay -= gFrameTimeMs;
        if (mMultiballCameraDelay <= 0) {
            mMultiballCameraDelay = 0;
            SetPlayerMultiballCamera(mCurrentPlayer, 0);
            SelectDefaultCamera(12, 1);
            TableMenu_UpdateCameraButton(0);
            mMultiballCamOn = 0;
        }
    }
    if (mCannonCamOn) {
        // The view follows ball 0 until a ball becomes active; then the player's own camera
        // returns.
        if (mGameCamera) mGameCamera->ApplyToView(mBalls[0]);
        if (CountActiveBalls() != 0) {
            mCannonCamOn = 0;
            RestorePlayerCamera();
        }
    }
}

int CPBTableFelmarch::StateShow(int kind, RomStateShow* show) const {
    // The profile has no texts, so the game over text is given here, in the mixed case that
    // FollowGameState also looks for.
    if (kind == kRomStateGameOver) return ShowText(kind, "Game Over", show);
    return CPBWpcTable::StateShow(kind, show);
}

void CPBTableFelmarch::FollowGameState() {
    // Acts only on the call that first sees the tilt. Start presses still waiting at that moment
    // are replaced by a direct call to add the players.
    if (!gTilted && Shows("TILT")) {
        gTilted = 1;
        if (mAddPlayersRequest && gCabinetPresses.pressesLeft > 0) AddMissingPlayers();
    }
    // FREE GAME counts only once MATCH FOR has been seen. With both latched, gTilted is forced to
    // 0 on every call, even if the test above has just set it, until ResetOwnGoals clears the
    // latches.
    if (!mMatchForSeen && Shows("MATCH FOR")) mMatchForSeen = 1;
    if (mMatchForSeen) {
        if (!mFreeGameSeen && Shows("FREE GAME")) mFreeGameSeen = 1;
        if (mFreeGameSeen) gTilted = 0;
    }
    if (!EmuHW.MachineGameOver && Shows("Game Over")) {
        EmuHW.MachineGameOver = 1;
        EmuHW.MachineEnterInitials = 0;
        gTilted = 0;
    }
    // Comes after the game over step, which clears the initials flag, so the initials win when
    // both texts are up.
    if (Shows("ENTER INITIALS")) {
        EmuHW.MachineEnterInitials = 1;
        gTilted = 0;
    }
    // Runs last, when the flags above are up to date.
    FollowMachineGameOver();
}

void CPBTableFelmarch::CheckForGoals(int argument) {
    if (argument >= 0) return;
    StepGoalWindow(0, [this] { return Shows("SKILL SHOT"); });
    // Two texts in turn inside the goal's window; the window running out forgets the first.
    auto inTurn = [this](int goal, int32_t& latch, const char* first, const char* second) {
        // The second text is looked for only on a later call than the first, so both appearing at
        // once need one more call. A goal sets the progress to 0, which clears the latch below as
        // well.
        if (mGoalProgress[goal] < 1) return;
        --mGoalProgress[goal];
        if (!latch && Shows(first)) latch = 1;
        else if (latch && Shows(second)) {
            mGoalProgress[goal] = 0;
            Goal(goal);
        }
        if (mGoalProgress[goal] == 0) latch = 0;
    };
    inTurn(2, mRingmasterLatch, "RINGMASTER", "DEFEATED");
    // Here the first text opens the window itself, with no sound command involved. The call that
    // sees it already uses one of the 30 steps and looks for the second text. Without the GoalDone
    // test the text would open a new window after the goal was won.
    if (!GoalDone(5)) {
        if (!mRingmastersLatch && Shows("RINGMASTER'S")) {
            mRingmastersLatch = 1;
            mGoalProgress[5] = 30;
            mGoalWindowUnit[5] = kWindowFrames;
        }
        if (mRingmastersLatch && mGoalProgress[5] >= 1) {
            --mGoalProgress[5];
            if (Shows("HIDEOUT!")) {
                mGoalProgress[5] = 0;
                Goal(5);
            }
        }
        // Once the window has closed, the first text may open another.
        if (mGoalProgress[5] == 0) mRingmastersLatch = 0;
    }
    StepGoalWindow(4, [this] { return Shows("EXTRA BALL"); });
    inTurn(3, mMarvelLatch, "FELMARCH MARVEL!", "ACROBATS!");
    StepGoalWindow(8, [this] { return Shows("ORVANDEL'S"); });
}

// Clearing the match latches also ends their hold on gTilted. The empty watch replaces the one
// that command 4 may have set, so its callback is dropped.
void CPBTableFelmarch::ResetOwnGoals() {
    mMatchForSeen = mFreeGameSeen = 0;
    mRingmasterLatch = mRingmastersLatch = mMarvelLatch = 0;
    Emu_SoundVolumeWatch = {};
}

int CPBTableFelmarch::GetTrackedBall() {
    // A valid forced ball skips this case. Otherwise, one free ball with at least one held returns
    // -1, so no single ball is followed: one free and two held give -1, but two free and one held
    // go on to TrackBall.
    if (mMultiballCamOn && !(mForcedTrackedBall >= 0 && mForcedTrackedBall < mBallCount)) {
        int free = 0, held = 0;
        for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i) {
            const int kind = mBalls[i] ? BallKindByState(i) : kRomBallOut;
            free += kind == kRomBallFree;
            held += kind == kRomBallHeld;
        }
        if (free == 1 && held > 0) return -1;
    }
    return TrackBall([this](int i) { return BallKindByState(i); }, 1, false, &mTrackedBall);
}

int CPBTableFelmarch::SetMultiballCameraDelay(int negative) {
    // While the multiball camera is on, the base call is skipped, so the countdown in OnFrame is
    // not disturbed.
    if (mMultiballCamOn) return mMultiballCameraDelayLength;
    CPBWpcTable::SetMultiballCameraDelay(negative);
    return mMultiballCameraDelayLength;
}

int CPBTableFelmarch::FilterSoundCommand(int command) {
    // Command 990 marks the end of the initials state and opens the window of goal 4, but is still
    // played.
    if (command == 990) {
        EmuHW.MachineEnterInitials = 0;
        ArmGoalWindow(4, 120);
        return command;
    }
    if (mAddPlayersActive > 0 && felmarch::AddedPlayerStart(command)) {
        // One swallowed start sound uses up one pending player; at 0 these sounds are heard
        // normally.
        --mAddPlayersActive;
        return 0;
    }
    return command;
}

int CPBTableFelmarch::OnSoundCommand(int command) {
    switch (command) {
    case 4:
        // Outside game over, command 4 sets no watch and the ambient sound stays off.
        if (EmuHW.MachineGameOver) Emu_SoundVolumeWatch = {felmarch::kMusicChannel, 0, 1, PlayAttractAmbient};
        break;
    case 22:
        // Goal 7 needs 22 together with 1295 or 1296 in either order, so both cases look back for
        // the other. Command 1243 counts only when it comes before 22.
        if (RomTable_RecentCommand(1295) || RomTable_RecentCommand(1296) || RomTable_RecentCommand(1243)) Goal(7);
        break;
    case 30: ArmGoalWindow(3, 120); break;
    case 39:
    case 1528: ArmGoalWindow(0, 30); break;
    case 46:
    case 1638: ArmGoalWindow(8, 120); break;
    case 120:
    case 121:
    case 1269:
        ArmGoalWindow(2, 240);
        ArmGoalWindow(4, 120);
        break;
    case 1118:
        // The command just before must be 265 or 221; an older one among the recent commands does
        // not count.
        if (RomTable_NewestCommand() == 265 || RomTable_NewestCommand() == 221) Goal(6);
        break;
    case 1150:
        // The sound alone does not decide; a ball must also be near the goal point.
        if (IsBallNear(felmarch::kGoalPoint)) Goal(1);
        break;
    case 1295:
    case 1296:
        if (RomTable_RecentCommand(22)) Goal(7);
        break;
    case 1531: ArmGoalWindow(4, 120); break;
    case 1534: Goal(9); break;
    // Awards goal 0 directly, without the display text that commands 39 and 1528 wait for.
    case 1670: Goal(0); break;
    default: break;
    }
    return 1;
}

int CPBTableFelmarch::CanResetCamera() {
    // Refuses a reset while the head holds a ball or the multiball camera is on; otherwise the
    // base class decides.
    if (felmarch::TrapHolds(*this, "HeadTrap") || mMultiballCamOn) return 0;
    return CPBTable::CanResetCamera();
}

bool CPBTableFelmarch::IsBallNear(const CVector3& point) const {
    // Looks at no more than the first four balls and skips empty slots and balls in no state. The
    // limit is a squared distance, so 376 units are passed as 376 * 376 = 141376.
    for (int i = 0; i < mBallCount && i < 4; ++i) {
        const CPBBallBase* ball = mBalls[i];
        if (ball && ball->mState != kPBBallNone && RomTable_InSpheres(ball->GetPosition(), &point, 1, felmarch::kNearSq))
            return true;
    }
    return false;
}

// Takes two numbers it does not use, to fit the callback of the sound volume watch. Without a
// sound manager nothing plays.
void CPBTableFelmarch::PlayAttractAmbient(int, int) {
    if (CSoundManager* sounds = TableSound_GetManager()) sounds->PlayAmbient(felmarch::kAttractAmbient, -1, nullptr);
}

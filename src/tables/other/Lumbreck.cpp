/*
 * Adapts the shared board table to a machine where balls can sit parked on the playfield, and
 * awards its goals. The parked test feeds CountActiveBalls, which in turn decides when the camera
 * may reset and when the end-of-ball bonus is worked out. Drains and switches leave marks
 * (mDrained, mSoundGoalMs) that the periodic pass of CheckForGoals or a later sound command uses
 * up.
 */
#include "tables/other/Lumbreck.h"

#include "boards/RavelmarkBoard.h"
#include "emu/core/EmuHW.h"
#include "platform/FrameTiming.h"
#include "table/HighScores.h"
#include "table/TableGlobals.h"
#include "tables/common/TableForms.h"

#include <algorithm>

namespace lumbreck {

constexpr RSID kPackage = 0x0D07;
constexpr uint8_t kDipFactory[4] = {0x10, 0x30, 0x9D, 0x90};
constexpr OtherBoardTableProfile kProfile = {
    .rom = {.className = "CPBTableLumbreck",
            .tableId = 46,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 4),
            .emuSamples = 3340,
            .defaultNvram = RomRsid(kPackage, 5),
            .freeCam = &kFreeCamG,
            .switchGoals = 1},
    .detector = kDetectLamps,
    .lamps = {.tilt = 51, .gameOver = 50, .heldUpdates = 30},
    .forms = kOtherPlayersHook | kOtherTroughStep,
    .presses = {.length = 150},
    .dipFactory = kDipFactory,
};

constexpr int32_t kSoundGoalMs = 1200;

} // namespace lumbreck

CPBTableLumbreck::CPBTableLumbreck(int) : CPBOtherBoardTable(lumbreck::kProfile) {}

const RomTableProfile& CPBTableLumbreck::Profile() {
    return lumbreck::kProfile.rom;
}

bool CPBTableLumbreck::Parked(const CPBBallBase* ball) {
    if (!ball) return false;
    const CVector3 p = ball->GetPosition();
    // Position alone decides, with the bounds themselves excluded: a ball rolling through this
    // area counts as parked while it is inside.
    return p.x > -908.0f && p.x < -883.0f && p.y > 1373.0f && p.y < 2400.0f;
}

int CPBTableLumbreck::CountActiveBalls() {
    int n = 0;
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i)
        if (mBalls[i] && mBalls[i]->mState == kPBBallInPlay && !Parked(mBalls[i])) ++n;
    return n;
}

int CPBTableLumbreck::GetTrackedBall() {
    return TrackBall(
        [this](int slot) {
            const CPBBallBase* ball = mBalls[slot];
            // A parked ball is still in the in-play state, so it has to be reported as out here to
            // keep it from being tracked like a free one.
            if (ball->mState == kPBBallInPlay) return Parked(ball) ? kRomBallOut : kRomBallFree;
            return ball->mState == kPBBallTrapping || ball->mState == kPBBallCaptive ? kRomBallHeld : kRomBallOut;
        },
        2, false, &mTrackedBall);
}

int CPBTableLumbreck::CanResetCamera() {
    return CountActiveBalls() == 0 && !TableForm_MultiballCameraOn();
}

int CPBTableLumbreck::FillTrough() {
    CPBOtherBoardTable::FillTrough();
    return 1;
}

int CPBTableLumbreck::ResetObjects(int kind) {
    CPBOtherBoardTable::ResetObjects(kind);
    if (kind == 1 || kind == 2) {
        // The saved top score (its low word) into the machine.
        const PBHighScoreRecord* records = HighScores_Records();
        // Without records the machine is given 0. The score fields are filled before the write
        // call, which takes no argument.
        const uint64_t top = records ? records[mTableId].entries[0].score : 0;
        EMUIO.ChampionScore.High = 0;
        EMUIO.ChampionScore.Low = uint32_t(top);
        Ravelmark_WriteTopScore();
    }
    return 1;
}

int CPBTableLumbreck::OnBallDrained(CPBBallBase* ball) {
    mDrained = 1;
    return CPBOtherBoardTable::OnBallDrained(ball);
}

int CPBTableLumbreck::OnSolenoid(int solenoid, int state) {
    // A trough eject during a game, with the hold-off over, clears the tilt before the base class
    // handles the solenoid, so that it does not carry over to the next ball.
    if (solenoid == mTroughEjectSolenoid && state && mTroughEjectHoldoff == 0 && mGameState != kPBGameNone) {
        gTilted = 0;
        mTiltLampCount = 0;
    }
    return CPBOtherBoardTable::OnSolenoid(solenoid, state);
}

int CPBTableLumbreck::OnSoundCommand(int command) {
    // The window opened by switch 25 closes with the first such command, so a repeat gives no
    // second goal.
    if (command == 0xB03 && mSoundGoalMs > 0) {
        mSoundGoalMs = 0;
        Goal(0);
    } else if (command == 0xC29) {
        Goal(3);
    }
    return 1;
}

void CPBTableLumbreck::CheckForGoals(int argument) {
    if (argument >= 0) {
        if (argument == 25 && IsLampOn(32)) mSoundGoalMs = lumbreck::kSoundGoalMs;
        if (argument == 38 && IsLampOn(49)) Goal(8);
        if ((argument == 36 && IsLampOn(57)) || (argument == 37 && IsLampOn(56))) Goal(6);
        return;
    }
    const int n = CountActiveBalls();
    // The mark is cleared even when other balls are still active, so a drain during multiball
    // gives no bonus check; the drain that leaves none active does.
    if (mDrained) {
        mDrained = 0;
        if (!gTilted && n == 0) {
            // The highest lit lamp of 0 to 9 sets the step, while the multiplier lamps add up.
            // Lamp 9 with lamps 13 and 15 gives 10000 * (3 + 5) = 80000, enough for goal 2. Goal 7
            // needs lamp 9 and lamps 11 to 15 together: 10000 * 15 = 150000.
            int step = 0;
            for (int lamp = 0; lamp <= 9; ++lamp)
                if (IsLampOn(lamp)) step = 1000 * (lamp + 1);
            int multiplier = 0;
            for (int lamp = 11; lamp <= 15; ++lamp)
                if (IsLampOn(lamp)) multiplier += lamp - 10;
            const int bonus = multiplier * step;
            if (bonus >= 75000) Goal(2);
            if (bonus >= 150000) Goal(7);
        }
    }
    const bool four = IsLampOn(41) && IsLampOn(42) && IsLampOn(43) && IsLampOn(44);
    // Counts passes, not milliseconds. Testing for exactly 60 gives the goal once per unbroken
    // run, however long the lamps stay lit.
    mLamps41To44Count = four ? mLamps41To44Count + 1 : 0;
    if (mLamps41To44Count == 60) Goal(5);
    bool lane = true;
    for (int lamp = 24; lamp <= 31; ++lamp) lane = lane && IsLampOn(lamp);
    if (lane) Goal(1);
    const int player = mCurrentPlayer >= 0 && mCurrentPlayer < 4 ? mCurrentPlayer : 0;
    const uint64_t score = GetPlayerScore(player);
    // The goal falls on the pass where the score crosses the mark: 740000 followed by 760000 gives
    // goal 4, and later passes above it do not.
    if (score >= 750000 && mPreviousScore < 750000) Goal(4);
    if (score >= 2000000 && mPreviousScore < 2000000) Goal(9);
    mPreviousScore = score;
    mSoundGoalMs = std::max(0, mSoundGoalMs - gFrameTimeMs);
}

void CPBTableLumbreck::ResetOwnGoals() {
    mTiltLampCount = mGameOverLampCount = 0;
    mDrained = mLamps41To44Count = mSoundGoalMs = 0;
    mPreviousScore = 0;
}

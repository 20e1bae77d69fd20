// Mirendal's game flow: the game states (4 a ball to start, 1 in play, 3 bonus count), the players'
// saved lamps, the start and end of each ball with its light show and bonus count, and the balls
// through the four traps: the Trap1 lock, the sink hole down to the lower playfield, the lower
// lock and the lower playfield's exit, with the two-ball and three-ball multiball and their
// lighting and cameras.

#include "tables/gottlieb/Mirendal.h"

#include "objects/CPBBall.h"
#include "objects/CPBTrap.h"
#include "platform/AudioVoices.h"
#include "platform/CPCApp.h"
#include "platform/FrameTiming.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBSaveData.h"
#include "table/TableGlobals.h"
#include "table/TableLinks.h"
#include "table/TableSound.h"

namespace mirendal {

constexpr int kLightShowMs = 3000;
constexpr int kHiddenPriority = 2698, kShownPriority = 2598;
constexpr RSID kAmbientUpper = 2166, kAmbientLower = 2167;
constexpr RSID kBankResetSound = 2171;

// Counts a timer down by the frame time; true in the frame in which it reaches 0 or less.
bool RunsOut(int32_t& timer) {
    // A timer at 0 is idle, so it never reports. One that runs out is set back to exactly 0, so
    // its event comes once. With 16 ms frames a timer of 1001 reports in its 63rd frame.
    if (timer == 0) return false;
    timer -= gFrameTimeMs;
    if (timer > 0) return false;
    timer = 0;
    return true;
}

CPBTableMirendal* Current() {
    // Gives null when the current table is not a Mirendal, so callers test the result before using
    // it.
    return dynamic_cast<CPBTableMirendal*>(gCurrentTable);
}

CPBPlayerInfo* Players() {
    return CPBPlayerInfo::Instance();
}

void ShowBall(CPBBallBase* ball, int visible, int priority) {
    // A null ball, or one that is not a CPBBall, is ignored here. Callers can therefore pass the
    // result of TrappedBall straight in without testing it.
    auto* physical = dynamic_cast<CPBBall*>(ball);
    if (!physical) return;
    physical->SetVisible(visible);
    physical->SetDrawPriority(priority);
}

} // namespace mirendal

// ---------------------------------------------------------------------------------------------
// Pieces
// ---------------------------------------------------------------------------------------------

CPBTrap* CPBTableMirendal::Trap(int n) const {
    // Trap 2 is looked up by name on each call, while the others come from stored pointers. The
    // result is null for a number outside 1 to 4 or a piece of another type, so test it.
    switch (n) {
    case 1:
        return dynamic_cast<CPBTrap*>(mTrap1);
    case 2:
        return dynamic_cast<CPBTrap*>(FindObject("Trap2"));
    case 3:
        return dynamic_cast<CPBTrap*>(mTrap3);
    case 4:
        return dynamic_cast<CPBTrap*>(mTrap4);
    default:
        return nullptr;
    }
}

CPBBallBase* CPBTableMirendal::TrappedBall(int n) const {
    const CPBTrap* trap = Trap(n);
    return trap ? trap->GetTrappedBall() : nullptr;
}

bool CPBTableMirendal::TrapHolds(int n) const {
    CPBTrap* trap = Trap(n);
    return trap && trap->IsHoldingBall();
}

CPBBallBase* CPBTableMirendal::CurrentBall() const {
    // The table's current ball: the one ball in play (else the first ball).
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i)
        if (mBalls[i] && mBalls[i]->mState == kPBBallInPlay) return mBalls[i];
    return mBallCount > 0 ? mBalls[0] : nullptr;
}

void CPBTableMirendal::FireTrap1Kicker() {
    if (CPBTableMirendal* table = mirendal::Current()) table->FireSolenoid(3);
}

void CPBTableMirendal::FireEjectKicker() {
    if (CPBTableMirendal* table = mirendal::Current()) table->FireSolenoid(5);
    // While this runs, OnLowerLock answers switch 42 by kicking again instead of locking, so a
    // ball on its way out is not taken back. StepGame counts it down.
    mirendal::gModule.ejectHoldOff = 500;
}

void CPBTableMirendal::LaunchNextBall() {
    // Passed to PlayCallout as a plain function, it has no table object of its own and finds the
    // table through Current.
    if (CPBTableMirendal* table = mirendal::Current()) table->LaunchBall(nullptr);
}

void CPBTableMirendal::MultiballCameraOn() {
    // This flag also serves as the sign that multiball is running, for the drain, the locks and
    // the lower exit. It is therefore set even when the saved option leaves the camera where it
    // is.
    mirendal::Players()->Record(mCurrentPlayer).multiballCamera = 1;
    if (!CPBSaveData::Image()->multiballCameraOff) SelectDefaultCamera(5, 0);
    mMultiballCameraDelay = 0;
    TableMenu_UpdateCameraButton(1);
}

void CPBTableMirendal::CameraBack() {
    if (CPBSaveData::Image()->multiballCameraOff)
        SetCameraMode(mirendal::Players()->GetCameraMode(mCurrentPlayer));
    else
        SetCameraMode(5);
}

void CPBTableMirendal::ResetPlayfieldLamps() {
    ResetLampGroup0();
    mMultiballActive = 0;
    // Lit lanes 7 to 10 and dark 32 to 35 mean that no lane has been made. OnLane moves a lane
    // from the first group to the second.
    for (int n = 7; n <= 10; ++n) LightLamp(n);
    for (int n = 32; n <= 35; ++n) PutOutLamp(n);
    for (int n = 27; n <= 29; ++n) LightLamp(n);
    // Lamps 14 and 19 are the first steps of the two target sequences. OnBankTarget advances a
    // sequence only from a blinking lamp, so without these neither could begin.
    BlinkLamp(14);
    BlinkLamp(19);
    for (int n = 38; n <= 43; ++n) BlinkLamp(n);
    // Each player gets this starting set as saved lamps, so that a later restore does not bring
    // back those of an earlier game.
    for (int p = 0; p < gNumPlayers && p < kPBPlayers; ++p) SavePlayerLamps(p);
}

// ---------------------------------------------------------------------------------------------
// Game, ball and bonus
// ---------------------------------------------------------------------------------------------

int CPBTableMirendal::StartNewGame(int) {
    PutOutLamp(50);
    CPBTable::StartNewGame(1);
    ResetLighting();
    mExtraBallLit = 0;
    mAmbientRsid = 0;
    mTrap1KickTimer = mBonus = mSinkHoleTimer = mMultiballReady = mMultiballStage = mReleaseTimer = mLowerBalls = 0;
    for (auto& bank : mBankDown)
        for (int32_t& down : bank) down = 0;
    for (int32_t& timer : mBankResetTimer) timer = 0;
    mSw24BlockTimer = 0;
    mBonusAdvance = 1;
    ResetPlayfieldLamps();
    // Solenoids 8 to 11 reset the target banks, matching the down flags cleared above.
    for (int solenoid = 8; solenoid <= 11; ++solenoid) FireSolenoid(solenoid);
    SelectDefaultCamera(0, 0);
    PlayCallout(2158);
    // The ball is not started here: the set-up state makes StepGame call BeginBall.
    mGameState = kPBGameSetUp;
    mScoreHud.mVisible = 1;
    mScoreHud.mResetFlag = 0;
    SetLampModeByte(30, 1);
    return 1;
}

int CPBTableMirendal::BeginBall(int) {
    mirendal::gModule.ballStartDelay = mirendal::kLightShowMs;
    mExtraBallLit = 0;
    mMultiballActive = 0;
    // The lamps must be saved before the light show sets 0 to 43 blinking, because StepGame
    // restores them from this copy when the show's delay ends. Saved later, the copy would hold
    // the show itself.
    SavePlayerLamps(mCurrentPlayer);
    SelectDefaultCamera(0, 0);
    for (int n = 0; n <= 43; ++n) BlinkLamp(n, 150, 150);
    PlayCallout(2110);
    mBonus = 0;
    mBonusAdvance = 1;
    mSinkHoleTimer = mMultiballReady = mMultiballStage = mReleaseTimer = 0;
    for (int32_t& timer : mBankResetTimer) timer = 0;
    FireSolenoid(7);
    LaunchBall(nullptr);
    mGameState = kPBGameBallInPlay;
    mFlippersBlocked = 0;
    CPBTable::BeginBall(1);
    return 1;
}

int CPBTableMirendal::StepGame() {
    using namespace mirendal;
    // This timer stands ahead of the light show's early return, so a ball waiting in Trap1 is
    // kicked out even during the show.
    if (RunsOut(mTrap1KickTimer)) FireTrap1Kicker();
    int32_t& delay = gModule.ballStartDelay;
    if (delay > 0) {
        delay -= gFrameTimeMs;
        // Until the show is over the rest of the step is skipped: lighting, game states and the
        // other timers all wait.
        if (delay > 0) return 0;
        delay = 0;
        RestorePlayerLamps(mCurrentPlayer);
        FireSolenoid(8);
        FireSolenoid(9);
        mForcedTrackedBall = -1;
        // This follows the restore because the lock's lamps depend on where the balls are now, not
        // on what was saved. With a ball in Trap 3 they go out, and OnLowerLock, which needs lamp
        // 38 blinking, takes no second one.
        for (int n = 38; n <= 40; ++n) TrapHolds(3) ? PutOutLamp(n) : BlinkLamp(n);
    }
    StepLighting();
    if (mGameState == kPBGameNone) return 1;
    if (mGameState == kPBGameBallDrained) {
        // OnBallLost returns 0 for as long as the bonus is being counted, so the state stays here
        // for many frames. A game that ended meanwhile keeps its state of none and gets no new
        // ball.
        if (OnBallLost(1) && mGameState != kPBGameNone) mGameState = kPBGameSetUp;
    } else if (mGameState == kPBGameSetUp) {
        if (!BeginBall(1)) return 1;
    }
    if (RunsOut(mSinkHoleTimer)) {
        // The same choice of ball as in OnSinkHole, which hid it about half a second earlier. It
        // is shown again just before the kicker fires.
        CPBBallBase* ball = TrappedBall(2);
        if (!ball) ball = CurrentBall();
        ShowBall(ball, 1, kHiddenPriority);
        FireSolenoid(4);
    }
    // The timer has two stretches. OnLowerExit sets 6000 for the second multiball ball: on
    // crossing 3000 the held ball is let go, and at 0 the ball in Trap 4 follows. An ordinary exit
    // sets 2000 and uses only the second stretch. Each release takes one ball off mLowerBalls.
    if (mReleaseTimer > 3000) {
        mReleaseTimer -= gFrameTimeMs;
        if (mReleaseTimer <= 3000) {
            if (auto* held = dynamic_cast<CPBBall*>(mHeldBall)) {
                held->SetHeld(0);
                held->SetVisible(1);
                const CPBTrap* trap3 = Trap(3);
                // The held ball is sent off with Trap 3's eject velocity instead of by a solenoid.
                if (trap3) held->SetVelocity(trap3->mEjectMin);
                held->SetDrawPriority(kShownPriority);
            }
            mHeldBall = nullptr;
            --mLowerBalls;
        }
    } else if (mReleaseTimer > 0) {
        if (RunsOut(mReleaseTimer)) {
            ShowBall(TrappedBall(4), 1, kShownPriority);
            FireSolenoid(6);
            --mLowerBalls;
        }
    }
    // As long as a ball is held, a running camera delay is put back to its full length each frame.
    // A delay of 0 is left alone.
    if (mHeldBall && mMultiballCameraDelay != 0) mMultiballCameraDelay = mMultiballCameraDelayLength;
    for (int bank = 0; bank < kBanks; ++bank) {
        if (!RunsOut(mBankResetTimer[bank])) continue;
        PlaySoundResource(kBankResetSound, uint32_t(TableSound_EffectsVolume()));
        // The down flags are cleared only now, with the solenoid, so a finished bank still counts
        // as complete for the second or so before its reset.
        FireSolenoid(8 + bank);
        for (int32_t& down : mBankDown[bank]) down = 0;
    }
    // Only the countdown matters for these two. Other methods read the timers, so the results are
    // dropped.
    RunsOut(mSw24BlockTimer);
    RunsOut(gModule.ejectHoldOff);
    return 1;
}

int CPBTableMirendal::OnBallDrained(CPBBallBase*) {
    PBPlayerRecord& player = mirendal::Players()->Record(mCurrentPlayer);
    const int inPlay = CountBallsInPlay();
    // Every ball still in play is on the lower playfield and none waits at its exit, so the
    // lighting and camera go there.
    if (inPlay == mLowerBalls && player.multiballCamera == 1 && !TrapHolds(4)) {
        SetLightingMode(1);
        SelectDefaultCamera(0, 0);
    }
    if (inPlay == 1 && player.multiballCamera == 1) {
        // The multiball ends.
        PutOutLamp(2);
        for (int n = 38; n <= 40; ++n) BlinkLamp(n);
        for (int n = 7; n <= 10; ++n) LightLamp(n);
        for (int n = 32; n <= 35; ++n) PutOutLamp(n);
        mGameState = kPBGameBallInPlay;
        mAmbientRsid = mirendal::kAmbientUpper;
        player.multiballCamera = 0;
        SelectDefaultCamera(0, 0);
        mMultiballCameraDelay = 0;
        TableMenu_UpdateCameraButton(0);
        // The ball resting in Trap 3 counts in mLowerBalls but needs no lower lighting.
        if (mLowerBalls <= 0 || (mLowerBalls == 1 && TrapHolds(3))) SetLightingMode(0);
        if (mLowerBalls == 0) {
            mMultiballActive = 0;
            SelectDefaultCamera(0, 0);
        }
    } else if (CountActiveBalls() == 0) {
        // The early return leaves the game state in play. The bonus count is put off until the
        // released ball drains too, and the flippers stay blocked until BeginBall clears them.
        if (TrapHolds(1)) {
            // The locked ball plays on with dead flippers.
            FireSolenoid(3);
            mFlippersBlocked = 1;
            ReleaseFlippers();
            return 1;
        }
        // Lamp 0 carries the extra ball. It is put out as the ball is added, so one award gives
        // one ball.
        if (Lit(0) && LampMode(0) != -1) {
            PutOutLamp(0);
            PBPlayerRecord& record = mirendal::Players()->Record(mCurrentPlayer);
            ++record.ballsLeft;
        }
        PutOutLamp(1);
        if (Steady(2)) BlinkLamp(2);
        // Lamps 36 and 37 together mean both sequences are finished, so they start over. The loop
        // also clears 19, so the two blinking lamps must be set after it.
        if (LampMode(36) > 0 && LampMode(37) > 0) {
            PutOutLamp(36);
            PutOutLamp(37);
            mBonusAdvance = 1;
            for (int n = 15; n <= 22; ++n) LampOff(n, 1);
            BlinkLamp(14);
            BlinkLamp(19);
        }
        for (int n : {31, 24, 25, 26}) PutOutLamp(n);
        if (mBonus > 0 && !gTilted) PlayCallout(2164);
        // The lanes are relit only when none is left, and 32 to 35 are cleared only when all four
        // are steady. A half-finished set is carried to the player's next ball.
        if (!Steady(7) && !Steady(8) && !Steady(9) && !Steady(10))
            for (int n = 7; n <= 10; ++n) LightLamp(n);
        if (Steady(32) && Steady(33) && Steady(34) && Steady(35))
            for (int n = 32; n <= 35; ++n) PutOutLamp(n);
        PutOutLamp(11);
        // From the next frame StepGame calls OnBallLost in this state until the bonus is counted.
        mGameState = kPBGameBallDrained;
        SetLightingMode(0);
    }
    if (CountActiveBalls() == 1 && mLowerBalls == 0) mMultiballActive = 0;
    return 1;
}

int CPBTableMirendal::OnBallLost(int) {
    using mirendal::gModule;
    // StepGame calls this once a frame, and 0 means not finished. The holdoff puts a pause before
    // the count.
    if (gBallLostHoldoff > 0) {
        gBallLostHoldoff -= gFrameTimeMs;
        return 0;
    }
    // Also the way out on a tilt, where the bonus is dropped without scoring. The multiplier goes
    // back to 1 here because the first pass sets it only when one of lamps 3 to 6 is steady.
    auto finish = [this] {
        mBonus = 0;
        ShowBonus();
        gModule.bonusCountActive = 0;
        gModule.bonusMultiplier = 1;
        for (int n = 3; n <= 6; ++n) PutOutLamp(n);
        CPBTable::OnBallLost(1);
        return 1;
    };
    if (gTilted) return finish();
    if (!gModule.bonusCountActive) {
        gModule.bonusCountActive = 1;
        for (int n = 3; n <= 6; ++n)
            if (Steady(n)) {
                // Lamps 3 to 6 stand for 2 to 5 times, so lamp 5 gives 4.
                gModule.bonusMultiplier = n - 1;
                break;
            }
        // The goals are judged on the whole bonus before counting eats it up. A bonus of 60000 at
        // 5 times makes 300000 and gives goal 4 but not goal 9.
        const int64_t total = int64_t(mBonus) * gModule.bonusMultiplier;
        if (total >= 500000) Goal(9);
        if (total >= 250000) Goal(4);
        return 0;
    }
    if (mBonus < 1) return finish();
    // Large bonuses fall in larger steps so the count stays short. From 12000 one step of 2500
    // leaves 9500, then steps of 125 lead to 1000 and steps of 25 to 0. At 3 times that first step
    // scores 7500. The last step is cut to what remains, so mBonus never goes below 0.
    const int32_t step = mBonus > 100000 ? 25000 : (mBonus > 10000 ? 2500 : (mBonus > 1000 ? 125 : 25));
    const int32_t taken = step < mBonus ? step : mBonus;
    mBonus -= taken;
    mScoreHud.AddScore(uint64_t(gModule.bonusMultiplier) * uint64_t(taken));
    ShowBonus();
    return 0;
}

int CPBTableMirendal::GameOver(int value) {
    LightLamp(50);
    ResetLighting();
    gGameStarted = 0;
    EndGame(0);
    // With no game StepGame goes no further than the lighting.
    mGameState = kPBGameNone;
    return 1;
}

int CPBTableMirendal::RestartGame() {
    ResetLighting();
    CPBTable::RestartGame();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// The ball-handling switches
// ---------------------------------------------------------------------------------------------

void CPBTableMirendal::OnTrap1Hole() {
    // A tilted ball is sent back at once, without score or lock.
    if (gTilted) {
        FireTrap1Kicker();
        return;
    }
    const CPBLampBase* lock = Lamp(2);
    const bool multiballCamera = mirendal::Players()->Record(mCurrentPlayer).multiballCamera == 1;
    // The ball is locked only outside multiball and with lamp 2 on. Otherwise it is kicked out
    // after a second, and the 5000 is paid only if the callout was accepted.
    if (multiballCamera || LampMode(2) == 0 || !lock || lock->onTime < 1) {
        mTrap1KickTimer = 1000;
        if (PlayCallout(2147)) Score(5000);
    } else if (PlayCallout(2170, LaunchNextBall)) {
        Goal(1);
        Score(5000);
        LightLamp(2);
    } else {
        // A locked callout refused the lock's: the ball stays locked, so the next one comes now
        // (else the game would wait with no ball in play).
        LaunchNextBall();
    }
    // Lamp 1 is lit by OnBankCTarget, which gives the same award itself when a ball is already
    // waiting here.
    if (Lit(1) && LampMode(1) != -1) {
        Goal(7);
        LightExtraBall();
    }
}

void CPBTableMirendal::OnSinkHole() {
    using namespace mirendal;
    // The ball disappears for about half a second while it drops. StepGame then shows it and fires
    // its kicker.
    mSinkHoleTimer = 501;
    CPBBallBase* ball = TrappedBall(2);
    if (!ball) ball = CurrentBall();
    ShowBall(ball, 0, kHiddenPriority);
    // Counted up here, and down again only when StepGame releases a ball from the lower exit.
    ++mLowerBalls;
    const int inPlay = CountBallsInPlay();
    // Chooses the lighting from where the balls are. A lone ball, with all counts at 1 and Trap 4
    // empty, falls through to the last branch and gets mode 1 and camera 0. Mode 2 is for the
    // cases where balls are on both levels.
    if (mLowerBalls < CountActiveBalls() + 1 && inPlay >= 2) {
        SetLightingMode(2);
    } else if (mLowerBalls >= 2 && mReleaseTimer > 0 && LampMode(12) > 0) {
        SetLightingMode(2);
    } else {
        if (Players()->Record(mCurrentPlayer).multiballCamera != 1) mAmbientRsid = kAmbientLower;
        if (inPlay < 2 && (mLowerBalls != inPlay || TrapHolds(4))) {
            SetLightingMode(2);
        } else {
            SetLightingMode(1);
            SelectDefaultCamera(0, 0);
        }
    }
    // Switch 33 sets this flag when Trap1 and Trap 3 both hold a ball.
    if (!mMultiballReady || gTilted) return;
    // The multiball starts: the ball locked below is kicked out.
    gModule.ejectHoldOff = 500;
    FireSolenoid(5);
    for (int n = 38; n <= 40; ++n) BlinkLamp(n);
    MultiballCameraOn();
    mMultiballReady = 0;
    // Two balls must now pass the lower exit. OnLowerExit counts this down, holding the first and
    // starting the three-ball part at the second.
    mMultiballStage = 2;
    mAmbientRsid = kAmbientLower;
    mMultiballActive = 1;
}

void CPBTableMirendal::OnLowerLock() {
    if (gTilted || mirendal::gModule.ejectHoldOff != 0) {
        FireEjectKicker();
        return;
    }
    // A lock needs lamp 38 blinking and fewer than three balls in play. Any other ball is kicked
    // out for bonus alone, for example 6000 at an advance of 2.
    if (CountBallsInPlay() == 3 || !Blinking(38)) {
        FireEjectKicker();
        if (PlayCallout(2147)) AddBonus(3000 * mBonusAdvance);
    } else if (PlayCallout(2146, LaunchNextBall)) {
        AddBonus(3000 * mBonusAdvance);
        mAmbientRsid = mirendal::kAmbientUpper;
        // Steady lamps mark the lock as taken, since the test above looks for blinking.
        for (int n = 38; n <= 40; ++n) LightLamp(n);
    } else {
        LaunchNextBall(); // as at the lock of switch 5
    }
}

void CPBTableMirendal::OnLowerExit() {
    using namespace mirendal;
    mReleaseTimer = 2000;
    if (mMultiballStage > 0) {
        const int stage = --mMultiballStage;
        if (stage == 1) {
            mReleaseTimer = 0;
            // The ball is noted before the solenoid fires, while the trap still has it. With the
            // timer at 0 StepGame leaves this ball alone until the second one arrives.
            mHeldBall = TrappedBall(4);
            FireSolenoid(6);
            if (auto* held = dynamic_cast<CPBBall*>(mHeldBall)) {
                held->SetHeld(1);
                held->SetVisible(0);
            }
        } else if (stage == 0) {
            mAmbientRsid = kAmbientUpper;
            // Long enough for both stretches in StepGame: the held ball first, then this one.
            // Solenoid 3 meanwhile frees the ball in Trap1, which makes three.
            mReleaseTimer = 6000;
            SetLightingMode(0);
            CameraBack();
            MultiballCameraOn();
            FireSolenoid(3);
            PutOutLamp(2);
            if (LampMode(12) > 0) Goal(5);
        } else {
            mMultiballStage = 0;
        }
    } else if (Players()->Record(mCurrentPlayer).multiballCamera == 1 && !gTilted) {
        mAmbientRsid = kAmbientUpper;
        // This ball is still in mLowerBalls until its release, so a count above 1 means another
        // remains below.
        SetLightingMode(mLowerBalls > 1 ? 2 : 0);
        CameraBack();
    } else {
        CPBTrap* trap4 = Trap(4);
        auto* ball = dynamic_cast<CPBBall*>(TrappedBall(4));
        if (trap4 && ball) {
            // The ball waits hidden at the trap's hold point until StepGame shows it and fires
            // solenoid 6 two seconds later.
            const CVector3 at = trap4->HoldPoint();
            ball->SetPosition(at.x, at.y, at.z);
        }
        SelectDefaultCamera(0, 0);
        ShowBall(ball, 0, kShownPriority);
        SetLightingMode(0);
        SetCameraMode(Players()->GetCameraMode(mCurrentPlayer));
        mAmbientRsid = kAmbientUpper;
    }
    if (gTilted) return;
    // Lamp 12 is lit while the gate is open, so goal 0 needs an exit through the lower playfield
    // with the gate open.
    if (LampMode(12) > 0) {
        Goal(0);
        PlayCallout(2150);
    } else {
        PlayCallout(2151);
    }
}

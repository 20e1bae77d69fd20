/*
 * Runs the frame, the game and the players' turns of a table with three ball traps, six targets
 * and a bonus count at the end of the ball. Update drives it: it counts down millisecond timers
 * whose ends start steps such as BonusStep or TrapRelease, and moves mGameState from set-up
 * through BeginBall to play, then from a drained ball through OnBallLost back to set-up. A
 * player's progress is copied to and from words in the player record, while the balls held in the
 * traps are shared by the players. Speech calls first look at mSpeechLocked, and the ordinary ones
 * at mSpeechPriority too.
 */
#include "tables/nonrom/Grisselby.h"

#include "engine/Random.h"
#include "objects/PBCallbackSets.h"
#include "platform/FrameTiming.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBTableObject.h"
#include "table/CabinetButtons.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/TableForms.h"

#include <cstring>

namespace grisselby {

// The core's head-tracking presets: the first and second vector of camera types 0 to 3.
const PBHeadTrackPreset kHeadTracking[kPBHeadTrackPresets] = {
    {{19.0f, -2518.0f, 3500.0f}, {19.0f, -7809.0f, 767.0f}},
    {{19.0f, -2625.0f, 4500.0f}, {19.0f, -8143.0f, 767.0f}},
    {{19.0f, -2466.0f, 5500.0f}, {19.0f, -7901.0f, 767.0f}},
    {{19.0f, -2146.0f, 2500.0f}, {19.0f, -6916.0f, 767.0f}},
};

// Milliseconds between bonus payments, indexed by multiplier; readers clamp the multiplier to at
// least 1, so entry 0 is a filler. Higher multipliers pay faster to keep the count short: a bonus
// of 10 takes 10 steps of 172 ms at 1X, about 1.7 s, and 50 steps of 72 ms at 5X, 3.6 s.
constexpr int32_t kBonusStepMs[kMultiplierMax + 1] = {0, 172, 110, 89, 78, 72};

// The per-player store: 32-bit words of the player record's table-state area.
enum : int {
    // The offsets chain to 21 words: targets 0 to 5, flickers 6 to 8, lamp modes 9 to 18, then
    // multiball 19 and award level 20. A longer block must move those after it, and the whole has
    // to fit in kPBPlayerStateBytes.
    kStoreTargets = 0,                    // 6 words
    kStoreFlickers = kStoreTargets + 6,   // left, right, top
    kStoreLampModes = kStoreFlickers + 3, // the lamps of kStoredLamps
    kStoreMultiballPlayed = kStoreLampModes + 10,
    kStoreAwardLevel = kStoreMultiballPlayed + 1,
};
// Group-0 lamps whose modes the store keeps: the lock lamps of the left, right and top trap, the
// top lanes and the three targets.
constexpr int kStoredLamps[10] = {35, 45, 44, 28, 29, 30, 31, 24, 23, 22};

const char* const kFlickers[kTraps] = {"Flicker Left Trap", "Flicker Right Trap", "Flicker Top Trap"};
// Trap order is left, right, top here, in kFlickers and in the first three entries of
// kStoredLamps. RestorePlayerState reads the stored modes by trap number, so the orders must stay
// equal.
constexpr int kLockLamps[kTraps] = {35, 45, 44};

// Counts a timer down by the frame time; true in the frame in which it runs out.
bool RunsOut(int32_t& timer) {
    // Zero means idle, so a stopped timer does not report again. With 16 ms frames a timer of 100
    // reports in the seventh frame. It is back at 0 before the caller acts, which lets a step such
    // as BonusStep set its own timer anew.
    if (timer <= 0) return false;
    timer -= gFrameTimeMs;
    if (timer >= 1) return false;
    timer = 0;
    return true;
}

void PutStoreWord(int player, int word, int32_t value) {
    // A word outside the record's area is dropped without a sign, and StoreWord reads such a word
    // as 0.
    if (player < 0 || player >= kPBPlayers || word < 0 || (word + 1) * 4 > kPBPlayerStateBytes) return;
    std::memcpy(CPBPlayerInfo::Instance()->mPlayers[player].tableState + 4 * word, &value, 4);
}

int32_t StoreWord(int player, int word) {
    if (player < 0 || player >= kPBPlayers || word < 0 || (word + 1) * 4 > kPBPlayerStateBytes) return 0;
    int32_t value = 0;
    std::memcpy(&value, CPBPlayerInfo::Instance()->mPlayers[player].tableState + 4 * word, 4);
    return value;
}

int AnswerOne(void*, int) {
    return 1;
}

} // namespace grisselby

CPBTableGrisselby::CPBTableGrisselby(int tableId) : CPBTable(tableId) {
    using namespace grisselby;
    PBCallbackSet_Register(nullptr, 0);
    mEmulationRunning = 0;
    mGameRunning = 0;
    mTableId = kTableId;
    gCurrentTableId = kTableId;
    for (int t = 0; t < kPBHeadTrackPresets; ++t) mHeadTracking[t] = kHeadTracking[t];
}

CPBTableGrisselby::~CPBTableGrisselby() {
    // Shutdown does the same two releases, so both can run twice for a table that was shut down
    // before it is destroyed.
    ReleaseScoreDisplay();
    // A call still spoken must not report its end to a table that is gone.
    TableSound_SetPendingDone(nullptr, nullptr);
    CPBTable::Shutdown();
}

// ---------------------------------------------------------------------------------------------
// Lamps and scripts
// ---------------------------------------------------------------------------------------------

void CPBTableGrisselby::LampOn(int group, int lamp) {
    TableForm_SetLampState(TableForm_LampAt(*this, group, lamp), kPBLampOn);
}

void CPBTableGrisselby::LampOff(int group, int lamp) {
    TableForm_SetLampState(TableForm_LampAt(*this, group, lamp), kPBLampOff);
}

void CPBTableGrisselby::Blink(int group, int lamp, int onMs, int offMs) {
    TableForm_BlinkLamp(TableForm_LampAt(*this, group, lamp), onMs, offMs);
}

// The hold is what keeps a hit target's lamp lit while the target light sequence runs; it must be
// taken off before the lamp goes back to the sequence.
void CPBTableGrisselby::SetLampHold(int group, int lamp, int hold) {
    if (CPBLampBase* l = TableForm_LampAt(*this, group, lamp)) l->disabled = hold;
}

void CPBTableGrisselby::BallLampsOff() {
    for (int lamp = 1; lamp <= 20; ++lamp) LampOff(0, lamp);
    LampOff(0, 42);
    LampOff(0, 43);
    // Lamps 46 to 49 belong to group 1, unlike the others here; GetLightLevel makes the same
    // split.
    for (int lamp = 46; lamp <= 49; ++lamp) LampOff(1, lamp);
}

// Lamps 9 to 17 show the units, 18 the ten and 19 the twenty. A bonus of 29 lights 9 to 17 and 19,
// while 10 lights 18 alone. The scheme has no lamp for 30 or more.
void CPBTableGrisselby::RefreshBonusLamps() {
    for (int lamp = 9; lamp <= 19; ++lamp) LampOff(0, lamp);
    const int v = mBonusShown > 9 ? mBonusShown % 10 : mBonusShown;
    for (int lamp = 9; lamp <= 8 + v; ++lamp) LampOn(0, lamp);
    if (mBonusShown >= 20)
        LampOn(0, 19);
    else if (mBonusShown >= 10)
        LampOn(0, 18);
}

void CPBTableGrisselby::ShowAwardLamps() {
    // The lamps add up with the level. A level outside 1 to 3 leaves them as they were.
    switch (mAwardLevel) {
    case 1:
        LampOn(0, 25);
        LampOff(0, 26);
        LampOff(0, 27);
        break;
    case 2:
        LampOn(0, 25);
        LampOn(0, 26);
        LampOff(0, 27);
        break;
    case 3:
        LampOn(0, 25);
        LampOn(0, 26);
        LampOn(0, 27);
        break;
    default:
        break;
    }
}

int CPBTableGrisselby::ResetLampGroup0() {
    BallLampsOff();
    // Lamp 9 is a bonus of 1, the value ClearPerBall gives, so BeginBall calls that first.
    LampOn(0, 9);
    if (mExtraBallsPending >= 1)
        LampOn(0, 0);
    else
        LampOff(0, 0);
    return 1;
}

void CPBTableGrisselby::StartScript(const char* name, int passes) {
    // A name the table has no script for is passed over, so a misspelt name shows up as a missing
    // effect and not as an error.
    const int script = mScripts.FindScript(name);
    if (script >= 0) mScripts.Start(script, passes, 1, nullptr, nullptr, 0);
}

void CPBTableGrisselby::StopScript(const char* name) {
    mScripts.StopByName(name);
}

bool CPBTableGrisselby::ScriptRuns(const char* name) const {
    return mScripts.IsRunning(name);
}

void CPBTableGrisselby::PulseSolenoid(int n) {
    OnSolenoid(n, 1);
    // Update switches the coil off when these 100 ms have run out. A number outside the range gets
    // no timer and stays on until other code switches it off.
    if (n >= 1 && n <= grisselby::kSolenoids) mSolenoidTimers[n - 1] = 100;
}

// ---------------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------------

int CPBTableGrisselby::Update() {
    using namespace grisselby;
    // The display and the status lamps come before the base update, so they stay current even in
    // frames where that returns 0 and the rules below are skipped.
    RefreshScoreDisplay();
    if (gTilted)
        LampOn(2, 63);
    else
        LampOff(2, 63);
    if (mExtraBallsPending >= 1)
        LampOn(2, 62);
    else
        LampOff(2, 62);
    for (int lamp = 50; lamp <= 57; ++lamp) LampOff(2, lamp);
    if (mGameRunning) {
        const int player = mCurrentPlayer >= 0 && mCurrentPlayer < kPBPlayers ? mCurrentPlayer : 0;
        LampOn(2, 54 + player);
        // An extra ball added at the drain raises the balls left above the balls per game until
        // the ball change takes it: the first ball's lamp stays lit meanwhile.
        int n = mBallsPerGame - CPBPlayerInfo::Instance()->GetBallsLeft(player);
        // There are four ball lamps, 50 to 53. With five balls a game and one left, n is 4 and is
        // cut to 3; uncut it would light 54, the lamp of the first player.
        n = n < 0 ? 0 : (n > 3 ? 3 : n);
        LampOn(2, 50 + n);
    }

    if (!CPBTable::Update()) return 0;

    if (gTilted && !mTiltHandled) TiltStep();
    // RunsOut stands first in the condition so that the timer keeps counting while speech is busy.
    // If speech is still busy when the time is up, the music call is dropped, not postponed.
    if (RunsOut(mStartSpeechTimer) && !mSpeechLocked && !mSpeechPriority) DirectCall(mMusicBase);
    if (RunsOut(mNewBallTimer)) LaunchBall(nullptr);
    if (RunsOut(mOutlaneFlickerTimer)) {
        StopScript("Flicker Left Out");
        StopScript("Flicker Right Out");
        LampOff(0, 3);
        LampOff(0, 6);
    }
    if (RunsOut(mCountUpTimer)) CountUpStep();
    // Slot n - 1 belongs to coil n; these are the timers PulseSolenoid sets.
    for (int n = 1; n <= kSolenoids; ++n)
        if (RunsOut(mSolenoidTimers[n - 1])) OnSolenoid(n, 0);
    for (int trap = 0; trap < kTraps; ++trap)
        if (RunsOut(TrapTimer(trap))) TrapRelease(trap);
    if (RunsOut(mBonusStepTimer)) BonusStep();

    // Comparing with the last frame gives one lane rotation for a press, however long the button
    // is held.
    const int rightHeld = IsRightFlipperHeld(nullptr) ? 1 : 0;
    if (rightHeld && !mRightFlipperWasHeld) RotateTopLanes();
    mRightFlipperWasHeld = rightHeld;

    // The game moves on only when no bonus payment is waiting. OnBallLost is called again frame
    // after frame until it returns 1; set-up then lasts until the next frame's BeginBall. With
    // mGameOver set the state stays at drained, which keeps GameOver being asked until its speech
    // has ended.
    if (mBonusStepTimer == 0 && mGameState != kPBGameNone) {
        if (mGameState == kPBGameBallDrained) {
            if (OnBallLost(1) && !mGameOver) {
                mGameState = kPBGameSetUp;
                return 1;
            }
        } else if (mGameState == kPBGameSetUp) {
            BeginBall(1);
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Loading and shutting down
// ---------------------------------------------------------------------------------------------

int CPBTableGrisselby::Init() {
    if (!CPBTable::Init()) return 0;
    return InitRules();
}

int CPBTableGrisselby::InitRules() {
    using namespace grisselby;
    mScoreHud.Init();
    TableForm_ClearScores();
    mSoundMuted = 1;
    mLeftTrapWall = FindObject("LeftTrapWall");
    mRightTrapWall = FindObject("RightTrapWall");
    mTopTrapWall = FindObject("TopTrapWall");
    // The table stays disabled until StartNewGame enables it.
    Disable();
    if (ScriptRuns("Autostart")) StopScript("Autostart");
    mScripts.mCallback = AnswerOne;
    mScripts.mCallbackContext = this;
    SetObjectTexture("VisibleBackglass", 1, kBackglassArt);
    for (int lamp = 50; lamp <= 58; ++lamp) LampOff(2, lamp);
    for (int lamp = 60; lamp <= 63; ++lamp) LampOff(2, lamp);
    // Lamp 59 is lit between games and 58 during one; StartNewGame and GameOver swap them.
    LampOn(2, 59);
    CreateScoreDisplay();
    return 1;
}

int CPBTableGrisselby::Shutdown() {
    ReleaseScoreDisplay();
    CPBTable::Shutdown();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// The game
// ---------------------------------------------------------------------------------------------

void CPBTableGrisselby::ClearPerBall() {
    mNewBallTimer = 0;
    mLeftTrapTimer = mRightTrapTimer = mTopTrapTimer = 0;
    mBonusStepTimer = 0;
    mOutlaneFlickerTimer = 0;
    for (int32_t& timer : mSolenoidTimers) timer = 0;
    mCountUpTimer = 0;
    // The bonus starts at 1, so an untilted ball pays at least 1,000.
    mBonus = mBonusShown = mBonusMultiplier = 1;
    mBonusCounted = mBonusTotal = 0;
    mMusicTrack = 0;
    // The count of extra balls earned restarts with the ball, but mExtraBallsPending is left alone
    // because OnBallDrained has yet to spend it. The trap and target states are not per-ball
    // either.
    mExtraBallsEarned = 0;
    mLeftBankHits = mRightBankHits = 0;
    mSpinnerCount = mSpinnerThousands = 0;
    mCountUpPending = 0;
    mBonusCounting = 0;
    mExtraBallLampLit = 0;
    mOutlaneLampsLit = 0;
    mTiltHandled = 0;
}

int CPBTableGrisselby::StartNewGame(int start) {
    using namespace grisselby;
    CPBTable::StartNewGame(start);
    Cabinet_ArmCoinPulses(gNumPlayers);
    // (Finished script instances leave the list when they end.)

    ClearPerBall();
    mStartSpeechTimer = 0;
    mNextMusicTrack = 0;
    mExtraBallsPending = 0;
    mAwardLevel = 1;
    mGameOverSpeech = mGameOver = mGameOverSpeechDone = 0;
    mSpeechPriority = mSpeechLocked = 0;
    for (int32_t& held : mTrapHeld) held = 0;
    mMultiball = 0;
    for (int32_t& down : mTargetDown) down = 0;
    mMultiballPlayed = 0;
    for (int m = 1; m <= kMultiplierMax; ++m) mBonusStepMs[m] = kBonusStepMs[m];
    mMusicBase = kCallMusic;

    // The target lamps are released before the light sequence starts, or targets hit in the last
    // game would stay out of it.
    for (int lamp = 36; lamp <= 41; ++lamp) SetLampHold(0, lamp, 0);
    for (int trap = 0; trap < kTraps; ++trap) RaiseWall(trap, 0);
    StartScript("Drop Target Light Sequence", 0);
    // Lamp 9 shows the starting bonus of 1 and lamp 25 the award level of 1.
    for (int lamp : {9, 25, 21, 32}) LampOn(0, lamp);
    LampOn(2, 58);
    for (int lamp : {26, 27, 35, 45, 44, 28, 29, 30, 31, 24, 23, 22, 33, 34}) LampOff(0, lamp);
    LampOff(2, 59);

    // Every player's first turn starts from this game's start, not from what an earlier game
    // left in the player records.
    for (int p = 0; p < kPBPlayers; ++p) WritePlayerStore(p);

    Enable();
    mGameState = kPBGameSetUp;
    if (!mSpeechLocked && !mSpeechPriority) DirectCall(kCallGameStart);
    // Update follows the game-start call with the music call four seconds later.
    mStartSpeechTimer = 4000;
    mGameRunning = 1;
    return 1;
}

int CPBTableGrisselby::BeginBall(int) {
    // This also stops mNewBallTimer, so an old timer cannot launch a second ball beside the one
    // launched below.
    ClearPerBall();
    gTiltSuppressed = 0;
    ResetLampGroup0();
    StartScript("Drop Target Light Sequence", 0);
    LampOn(0, 21);
    LampOn(0, 32);
    LaunchBall(nullptr);
    mGameState = kPBGameBallInPlay;
    return 1;
}

int CPBTableGrisselby::OnBallDrained(CPBBallBase*) {
    using namespace grisselby;
    if (mMultiball) {
        // During multiball the turn goes on while a ball is active or a trap timer still has a
        // ball to let go. The last drain ends multiball and falls through to the normal end of the
        // ball.
        const bool releasing = mLeftTrapTimer > 0 || mRightTrapTimer > 0 || mTopTrapTimer > 0;
        if (CountActiveBalls() != 0 || releasing) {
            mGameState = kPBGameBallInPlay;
            return CPBTable::OnBallDrained(nullptr);
        }
        mMultiball = 0;
    }
    if (mExtraBallsPending > 0) {
        CPBPlayerInfo* players = CPBPlayerInfo::Instance();
        // The extra ball is one more in the count of balls left, which the coming ball change
        // takes off again, so the same player shoots once more.
        players->SetBallsLeft(mCurrentPlayer, players->GetBallsLeft(mCurrentPlayer) + 1);
        --mExtraBallsPending;
    }
    if (!gTilted) {
        const int m = mBonusMultiplier >= 1 && mBonusMultiplier <= kMultiplierMax ? mBonusMultiplier : 1;
        mBonusStepTimer = mBonusStepMs[m];
        mBonusCounting = 1;
        gTiltSuppressed = 1;
        // A bonus of 12 at 3X makes 36,000, paid in 36 steps 89 ms apart. mBonusCounting holds
        // back OnBallLost meanwhile, and gTiltSuppressed stays raised until the count is over.
        mBonusTotal = mBonus * mBonusMultiplier * 1000;
        mBonusShown = mBonus;
        if (!mSpeechPriority && !mSpeechLocked) DirectCall(kCallBonus);
    } else {
        // A tilt forfeits the bonus. The step timer stays at 0, so Update can go straight on to
        // the ball change.
        mBonus = 0;
        mBonusMultiplier = 1;
        BallLampsOff();
    }
    mGameState = kPBGameBallDrained;
    return CPBTable::OnBallDrained(nullptr);
}

// Pays 1,000 a call and runs the lamps down once for each multiple. A bonus of 2 at 2X shows 2, 1,
// 0, is reloaded at 2,000 and runs down again; at 4,000 mBonus becomes 0.
void CPBTableGrisselby::BonusStep() {
    using namespace grisselby;
    const int m = mBonusMultiplier >= 1 && mBonusMultiplier <= kMultiplierMax ? mBonusMultiplier : 1;
    if (mBonus > 0) {
        AddPoints(1000);
        mBonusCounted += 1000;
        // The largest bonus (29 at 5X) pays exactly 145,000: the goal is reached there.
        if (mBonusCounted >= 145000) Goal(8);
        if (--mBonusShown <= 0) {
            if (mBonusCounted >= mBonusTotal)
                mBonus = 0;
            else
                mBonusShown = mBonus;
        }
        RefreshBonusLamps();
        // The timer is set even after the last payment, so the closing part below runs one step
        // later and the dark lamps are seen first.
        mBonusStepTimer = mBonusStepMs[m];
        return;
    }
    mMusicTrack = 0;
    if (!mSpeechPriority && !mSpeechLocked) BackgroundAfterBonus();
    mBonusCounting = 0;
    gTiltSuppressed = 0;
}

int CPBTableGrisselby::OnBallLost(int) {
    if (gBallLostHoldoff > 0) {
        gBallLostHoldoff -= gFrameTimeMs;
        return 0;
    }
    // Update already waits for the step timer; this keeps other callers from changing the ball
    // before the count is closed.
    if (mBonusCounting) return 0;
    CPBTable::OnBallLost(1);
    return 1;
}

int CPBTableGrisselby::GameOver(int value) {
    static const RSID kBefore[5] = {0x0E4C000E, 0x0E4C0014, 0x0E4C000C, 0x0E4C0054, 0x0E4C0084};
    static const RSID kAfter[5] = {0x0E4C0086, 0x0E4C0088, 0x0E4C008A, 0x0E4C008A, 0x0E4C008B};
    mGameRunning = 0;
    LampOff(2, 58);
    LampOn(2, 59);
    mGameOver = 1;
    // The call is made once although this method is entered repeatedly. Its wording depends on
    // whether multiball was played, and StartNewGame clears the flag.
    if (!mGameOverSpeech) {
        const int r = RandomNext() % 5;
        if (!mSpeechLocked) ForcedCall(mMultiballPlayed ? kAfter[r] : kBefore[r]);
        mGameOverSpeech = 1;
    }
    // The game ends once the call has been spoken; until then the ball-lost step comes back here.
    if (!mGameOverSpeechDone) return 0;
    return TableForm_GameOverRules(this, value);
}

void CPBTableGrisselby::TiltStep() {
    // The tilt call goes ahead of priority speech; just the lock holds it back.
    if (!mSpeechLocked) ForcedCall(grisselby::kCallTilt);
    StopScript("Drop Target Light Sequence");
    // The player loses the targets already hit. The lock lamps 35, 44 and 45 and the award lamps
    // 25 to 27 are not touched, so that progress outlives a tilt.
    for (int i = 0; i < grisselby::kTargets; ++i) {
        SetLampHold(0, 36 + i, 0);
        LampOff(0, 36 + i);
        mTargetDown[i] = 0;
    }
    BallLampsOff();
    for (int lamp : {28, 29, 30, 31, 24, 23, 22, 33, 34, 21, 32}) LampOff(0, lamp);
    mTiltHandled = 1;
}

int CPBTableGrisselby::ResetGoalState() {
    CPBTable::ResetGoalState();
    mRightFlipperWasHeld = 0;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// The players' turns
// ---------------------------------------------------------------------------------------------

void CPBTableGrisselby::WritePlayerStore(int player) {
    using namespace grisselby;
    // The balls in the traps are left out on purpose of the layout: mTrapHeld describes the table,
    // not the player, and RestorePlayerState has to fit the stored locks to it.
    if (player < 0 || player >= kPBPlayers) return;
    for (int i = 0; i < kTargets; ++i) PutStoreWord(player, kStoreTargets + i, mTargetDown[i]);
    for (int t = 0; t < kTraps; ++t) PutStoreWord(player, kStoreFlickers + t, ScriptRuns(kFlickers[t]) ? 1 : 0);
    for (int i = 0; i < 10; ++i) PutStoreWord(player, kStoreLampModes + i, LampMode(0, kStoredLamps[i]));
    PutStoreWord(player, kStoreMultiballPlayed, mMultiballPlayed);
    PutStoreWord(player, kStoreAwardLevel, mAwardLevel);
}

int CPBTableGrisselby::SavePlayerState(int player) {
    WritePlayerStore(player);
    return 1;
}

int CPBTableGrisselby::RestorePlayerState(int player) {
    using namespace grisselby;
    if (player < 0 || player >= kPBPlayers) return 1;
    for (int i = 0; i < kTargets; ++i) {
        mTargetDown[i] = StoreWord(player, kStoreTargets + i);
        // The player's hit targets show lit and held; the others go back to the light sequence.
        SetLampHold(0, 36 + i, 0);
        if (mTargetDown[i]) {
            LampOn(0, 36 + i);
            SetLampHold(0, 36 + i, 1);
        } else {
            LampOff(0, 36 + i);
        }
    }
    for (int lamp : kLockLamps) LampOff(0, lamp);

    // The lock lighting is rebuilt for this player from a clean start.
    int flicker[kTraps] = {}, lock[kTraps] = {};
    // H counts traps holding a ball now, F the player's stored flickers and L the stored lit
    // locks. H can differ from what the player left, since others may have filled or emptied traps
    // in between.
    int H = 0, F = 0, L = 0;
    for (int t = 0; t < kTraps; ++t) {
        StopScript(kFlickers[t]);
        flicker[t] = StoreWord(player, kStoreFlickers + t) ? 1 : 0;
        lock[t] = StoreWord(player, kStoreLampModes + t) == 1 ? 1 : 0;
        H += mTrapHeld[t] ? 1 : 0;
        F += flicker[t];
        L += lock[t];
    }
    // Gives the lowest trap number in the wanted state, or -1 when there is none, which the
    // callers check before using it as an index.
    auto firstWhere = [this](bool held) {
        for (int t = 0; t < kTraps; ++t)
            if ((mTrapHeld[t] != 0) == held) return t;
        return -1;
    };
    // With no ball held, the player's locks cannot be shown as filled, so both former locks and
    // flickering traps flicker again.
    if (H == 0) {
        for (int t = 0; t < kTraps; ++t)
            if (flicker[t] || lock[t]) StartFlicker(t);
    } else if (L == 1) {
        // The lock moves to a trap that really holds a ball. If the player left the left lock lit
        // and the right flickering, but the ball is now in the top trap, lamp 44 is lit and the
        // left trap flickers.
        const int held = firstWhere(true);
        if (held >= 0) LampOn(0, kLockLamps[held]);
        if (F == 1) {
            const int free = firstWhere(false);
            if (free >= 0) StartFlicker(free);
        } else if (F == 2) {
            // The lock lamp lit just above is passed over, so the flicker goes to the traps still
            // dark.
            for (int t = 0; t < kTraps; ++t)
                if (LampMode(0, kLockLamps[t]) != 1) StartFlicker(t);
        }
    } else if (L == 2) {
        // Two locks are shown by lighting whichever traps are full now, and a remaining flicker
        // goes to those that are empty.
        for (int t = 0; t < kTraps; ++t)
            if (mTrapHeld[t]) LampOn(0, kLockLamps[t]);
        if (F == 1)
            for (int t = 0; t < kTraps; ++t)
                if (!mTrapHeld[t]) StartFlicker(t);
    } else if (F == 2) {
        const int free = firstWhere(false), held = firstWhere(true);
        if (free >= 0) StartFlicker(free);
        if (held >= 0) StartFlicker(held);
    } else if (F == 3) {
        for (int t = 0; t < kTraps; ++t) StartFlicker(t);
    }

    // The first three stored lamps are the lock lamps settled above; copying them back as they
    // were would undo that fitting.
    for (int i = 3; i < 10; ++i) {
        if (StoreWord(player, kStoreLampModes + i) == 1)
            LampOn(0, kStoredLamps[i]);
        else
            LampOff(0, kStoredLamps[i]);
    }
    mMultiballPlayed = StoreWord(player, kStoreMultiballPlayed);
    mAwardLevel = StoreWord(player, kStoreAwardLevel);
    ShowAwardLamps();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Light levels
// ---------------------------------------------------------------------------------------------

float CPBTableGrisselby::GetLightLevel(int kind, int index) {
    switch (kind) {
    case 0: {
        const CPBLampBase* lamp = TableForm_LampAt(*this, index >= 46 && index <= 49 ? 1 : 0, index);
        if (!lamp) return 0.0f;
        // A lamp counts as dark when it is off and no script is lighting it, so a lamp that is off
        // but lit by a script still gives 1. Kind 1 below goes by the lamp's own state alone.
        const bool dark =
            lamp->state == kPBLampOff && (lamp->override == kPBLampScriptNone || lamp->override == kPBLampScriptOff);
        return dark ? 0.0f : 1.0f;
    }
    case 1: {
        const CPBLampBase* lamp = TableForm_LampAt(*this, 1, index);
        return lamp && lamp->state != kPBLampOff ? 1.0f : 0.0f;
    }
    default:
        return TableForm_LightLevelFixed(this, kind, index, true);
    }
}

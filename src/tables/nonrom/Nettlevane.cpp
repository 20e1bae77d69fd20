/*
 * Steps a row of score reels towards the player's score, with carries from place to place, and
 * builds the rules and panel of one table on top of that frame. Switch closings add points and
 * light lamps, and the spot and target lamps are copied into per-player records from which they
 * are restored at each ball. The reels are not told about points: each Update compares them with
 * the stored score and turns those that differ. Update also runs down the coil, reel and
 * ball-count timers that the switch and game-start code sets. The panel is returned as a list of
 * quads, which DrawHud draws in order.
 */
#include "tables/nonrom/Nettlevane.h"

#include "platform/AudioVoices.h"
#include "platform/FrameTiming.h"
#include "table/CPBPlayerInfo.h"
#include "table/CabinetButtons.h"
#include "table/TableGlobals.h"
#include "tables/common/TableForms.h"

// ---------------------------------------------------------------------------------------------
// The carry-reel frame
// ---------------------------------------------------------------------------------------------

CPBCarryReelTable::CPBCarryReelTable(int tableId, const ReelTableProfile& profile,
                                     const CarryReelProfile& reels)
    : CPBReelTable(tableId, profile), mReelProfile(reels) {
    // The count is held between 1 and kCarryReelsMost because the reel loops use it to index the
    // per-reel arrays.
    if (mReelProfile.reelCount < 1) mReelProfile.reelCount = 1;
    if (mReelProfile.reelCount > kCarryReelsMost) mReelProfile.reelCount = kCarryReelsMost;
}

int CPBCarryReelTable::GameOver(int value) {
    return TableForm_GameOverRules(this, value);
}

int CPBCarryReelTable::OnBallDrained(CPBBallBase* ball) {
    mGameState = kPBGameBallDrained;
    return CPBTable::OnBallDrained(ball);
}

int CPBCarryReelTable::CanResetCamera() {
    return TableForm_CanResetCameraNoBallInPlay(this);
}

int CPBCarryReelTable::StartFlipperHoldSound() {
    // The voice is started once and kept, so a repeated call succeeds without taking a second one.
    // It returns 0 only when no voice can be had.
    if (mFlipperHoldVoice) return 1;
    VoiceRecord* voice = nullptr;
    if (!Audio_AllocVoice(&voice) || !voice) return 0;
    mFlipperHoldVoice = voice;
    voice->mRepeatCount = 0;
    Audio_PlayOnVoice(voice, mReelProfile.holdSound);
    // The sound is left running at zero volume, so it is not heard from here.
    voice->mChannelVolumes[0] = 0.0f;
    voice->mChannelVolumes[1] = 0.0f;
    Audio_SetVoiceVolume(voice, 0);
    return 1;
}

// Works from the lowest place, the last reel, to the highest. With a score of 4370 the divisor 10
// gives digit 7 for the tens reel. Places above the reel count are not shown.
void CPBCarryReelTable::StepCarryReels() {
    const int n = mReelProfile.reelCount;
    const uint64_t score = CPBPlayerInfo::Instance()->GetScore(Player());
    const int32_t fullTurn = kReelRowsLow[kReelRows - 1];
    bool allDone = true, carried = false;
    uint64_t divisor = 1;
    for (int i = n - 1; i >= 0; --i, divisor *= 10) {
        const int digit = int((score / divisor) % 10);
        // An exact float comparison works because the positions set here come from the same
        // whole-number row table, or are 0 after a full turn.
        if (mReelPos[i] == float(kReelRowsLow[digit])) continue;
        allDone = false;
        if (mReelTimer[i] > 0) continue;
        // The step is the index of the row to show next, not of the row now showing.
        int32_t& step = mReelStep[i];
        if (step < 0 || step >= kReelRows) step = 0;
        const int32_t row = kReelRowsLow[step];
        mReelPos[i] = float(row);
        if (row < fullTurn) {
            ++step;
        } else {
            // A full turn: back to 0, and the next place steps in this same pass.
            mReelPos[i] = 0.0f;
            step = 0;
            if (i >= 1) {
                // The next place loses its wait so that it can step later in this loop. The
                // carried flag must be set too, or the branch below would give every reel a fresh
                // wait and undo this.
                mReelTimer[i - 1] = 0;
                carried = true;
            }
        }
        // In a reset each reel keeps its own wait, so they turn together, and without chimes. In
        // normal scoring one step makes all reels wait, so places turn one after another except on
        // a carry.
        if (mReelReset || carried)
            mReelTimer[i] = kCarryReelStepMs;
        else
            for (int k = 0; k < n; ++k) mReelTimer[k] = kCarryReelStepMs;
        if (!mReelReset && mReelProfile.stepSounds[i]) PlayChime(mReelProfile.stepSounds[i]);
    }
    // The reset lasts until one pass finds every reel already at its digit.
    if (allDone) mReelReset = 0;
}

void CPBCarryReelTable::CountDownReelTimers() {
    // A timer may end below zero; StepCarryReels tests only for a value above zero.
    for (int i = 0; i < mReelProfile.reelCount; ++i)
        if (mReelTimer[i] > 0) mReelTimer[i] -= gFrameTimeMs;
}

void CPBCarryReelTable::StepShownBalls() {
    if (mShownBallTimer <= 0) return;
    // This timer counts calls, not milliseconds. From 1 shown ball with a limit of 3, the tenth
    // call shows 2 and the twentieth 3. The thirtieth leaves the timer at 0, which stops the
    // count.
    if (--mShownBallTimer == 0 && mShownBalls < mShownBallLimit) {
        ++mShownBalls;
        mShownBallTimer = 10;
    }
}

int32_t CPBCarryReelTable::ShownBallNumber() {
    int32_t n = CurrentBallsLeft();
    // The result is used as a row index, so it is kept within 1 and kReelRows - 1 even when no
    // balls are left.
    if (n > mShownBalls) n = mShownBalls;
    if (n < 1) n = 1;
    if (n > kReelRows - 1) n = kReelRows - 1;
    return n;
}

void CPBCarryReelTable::StartReelReset() {
    // Positions are not touched here. After the wait the reels turn by themselves to whatever the
    // score then is.
    mReelReset = 1;
    for (int i = 0; i < mReelProfile.reelCount; ++i) mReelTimer[i] = kCarryReelResetWaitMs;
}

// Returns false while the delay runs. The call in which it expires reloads the delay for the next
// ball, sets delayEnded and returns true. A delay that is already 0 returns true with delayEnded
// false.
bool CPBCarryReelTable::BallLostWaitOver(bool* delayEnded) {
    if (delayEnded) *delayEnded = false;
    if (mBallLostDelay > 0) {
        mBallLostDelay -= gFrameTimeMs;
        if (mBallLostDelay > 0) return false;
        mBallLostDelay = kCarryBallLostDelayMs;
        if (delayEnded) *delayEnded = true;
    }
    return true;
}

void CPBCarryReelTable::AddPointsWith(int32_t points, int64_t goal4, int64_t goal9, int64_t ballGoal) {
    // The sums are made in 64 bits so that adding points cannot overflow. The goals are tested
    // before HudAddScore, so the new points are added by hand in each test, and a goal is raised
    // again on every later score beyond its limit.
    const int64_t s = int64_t(int32_t(uint32_t(GetPlayerScore(Player()))));
    if (s + points > goal4) Goal(4);
    if (s + points > goal9) Goal(9);
    mBallPoints += points;
    if (mBallPoints >= ballGoal) Goal(8);
    HudAddScore(points);
}

int CPBCarryReelTable::DrawHud() {
    CPBTable::DrawHud();
    ReelHudFrame f;
    if (!HudFrameNow(&f)) return 1;
    BitmapQuad quads[kCarryPanelQuadsMost];
    // PanelQuads must keep within kCarryPanelQuadsMost itself, since the bound in the loop limits
    // only what is drawn.
    const int n = PanelQuads(f, quads);
    for (int i = 0; i < n && i < kCarryPanelQuadsMost; ++i) {
        const BitmapQuad& q = quads[i];
        Quad(q.bitmap, q.srcU, q.srcV, q.srcW, q.srcH, q.dstX, q.dstY, q.dstW, q.dstH);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Nettlevane
// ---------------------------------------------------------------------------------------------

namespace nettlevane {

const ReelTableProfile kProfile = {
    kTableId, "CPBTableNettlevane", kReelRowsLow, 0, 0, nullptr, nullptr, 0,
};

// Step sounds run from the highest place down: thousands have their own, hundreds and tens share
// one, and the 0 entries leave the ten-thousands and units reels silent.
const CarryReelProfile kReels = {5, {0, kThousandsStep, kLowStep, kLowStep, 0, 0}, kFlipperHold};

} // namespace nettlevane

CPBTableNettlevane::CPBTableNettlevane(int tableId)
    : CPBCarryReelTable(tableId, nettlevane::kProfile, nettlevane::kReels) {}

void CPBTableNettlevane::AddPoints(int32_t points) {
    // The first two limits must be passed, the ball goal only reached. A score of exactly 80000
    // does not raise goal 4, but 80010 does, while 60000 points on one ball raise goal 8.
    AddPointsWith(points, 80000, 199990, 60000);
}

int CPBTableNettlevane::Init() {
    if (!CPBTable::Init()) return 0;
    return InitRules();
}

int CPBTableNettlevane::InitRules() {
    using namespace nettlevane;
    mHudTextures[0] = Bitmap(kFrameTexture);
    mHudTextures[1] = Bitmap(kReelStripTexture);
    mHudTextures[2] = Bitmap(kMarkerTexture);
    StartFlipperHoldSound();
    mShownBallTimer = 0;
    mShownBallLimit = CurrentBallsLeft();
    mStartSoundArmed = 0;
    return 1;
}

int CPBTableNettlevane::StartNewGame(int start) {
    using namespace nettlevane;
    CPBTable::StartNewGame(start);
    Cabinet_ArmCoinPulses(gNumPlayers);
    mGameState = kPBGameSetUp;
    StopAllSounds();
    StartReelReset();
    mShownBalls = 1;
    mShownBallTimer = 10;
    // The first game after InitRules starts without the chime and only arms it for the games that
    // follow.
    if (mStartSoundArmed)
        PlayChime(kNewGame);
    else
        mStartSoundArmed = 1;
    RestorePlayerLamps();
    for (auto& record : mSpotRecord)
        for (int32_t& v : record) v = 0;
    for (auto& record : mTargetRecord)
        for (int32_t& v : record) v = 0;
    mBallLostDelay = kCarryBallLostDelayMs;
    return 1;
}

int CPBTableNettlevane::BeginBall(int) {
    mGameState = kPBGameBallInPlay;
    LaunchBall(nullptr);
    RestorePlayerLamps();
    // The ball goal in AddPointsWith counts from here, so points of earlier balls do not help.
    mBallPoints = 0;
    return 1;
}

int CPBTableNettlevane::OnBallLost(int) {
    // Two waits run one after the other, the global hold-off and then the ball-lost delay. Until
    // both are over this returns 0 and the base class is not told.
    if (gBallLostHoldoff > 0) {
        gBallLostHoldoff -= gFrameTimeMs;
        return 0;
    }
    if (!BallLostWaitOver(nullptr)) return 0;
    CPBTable::OnBallLost(1);
    return 1;
}

int CPBTableNettlevane::ResetGoalState() {
    CPBTable::ResetGoalState();
    RestorePlayerLamps();
    return 1;
}

int CPBTableNettlevane::Update() {
    // The reels step before the base update, so they keep turning even when that returns 0 and the
    // rest is skipped.
    StepCarryReels();
    if (!CPBTable::Update()) return 0;
    // After a tilt a ball in the hole is kicked out at once instead of waiting for its timer.
    if (gTilted && mKickoutPending) {
        OnSolenoid(5, 1);
        mKickoutPending = 0;
    }
    StepShownBalls();
    CountDownReelTimers();
    // For coils 1 to 4 the timer is the time the coil stays on, started by Bumper, so its end
    // switches the coil off. For coil 5 it is a delay before firing.
    for (int n = 1; n <= 5; ++n) {
        if (mSolenoidTimer[n] <= 0) continue;
        mSolenoidTimer[n] -= gFrameTimeMs;
        if (mSolenoidTimer[n] > 0) continue;
        mSolenoidTimer[n] = 0;
        if (n == 5) {
            // The kick-out fires a second after the ball entered the hole.
            OnSolenoid(5, 1);
            mKickoutPending = 0;
        } else {
            OnSolenoid(n, 0);
        }
    }
    StepGameState();
    return 1;
}

// ---- Lamps ----

void CPBTableNettlevane::RestorePlayerLamps() {
    const int p = Player();
    for (int lamp = 0; lamp <= 32; ++lamp) LampOff(0, lamp);
    for (int lamp : {29, 30, 32}) LampOff(1, lamp);
    LampOn(1, 31);
    for (int lamp : {25, 0, 27, 28}) LampOn(2, lamp);
    const int32_t* spots = mSpotRecord[p];
    // Each spot has a second lamp that mirrors it, in the same pairs as in SetSwitch: spots 0 to 3
    // go with lamps 13 to 16, and spots 4 and 5 with lamps 1 and 2.
    ApplyStored(0, 1, spots[4]);
    ApplyStored(0, 2, spots[5]);
    for (int j = 0; j < 4; ++j) ApplyStored(0, 13 + j, spots[j]);
    for (int j = 0; j < nettlevane::kSpots; ++j) ApplyStored(0, 3 + j, spots[j]);
    for (int j = 0; j < nettlevane::kTargets; ++j) ApplyStored(0, 18 + j, mTargetRecord[p][j]);
}

void CPBTableNettlevane::CheckSpotLamps() {
    const int p = Player();
    bool all = true;
    for (int j = 0; j < nettlevane::kSpots; ++j) {
        // The lamps are the source and the record is the copy. The loop does not stop at a dark
        // lamp, because every spot must be recorded for RestorePlayerLamps.
        mSpotRecord[p][j] = Lit(0, 3 + j) ? 1 : 0;
        all = all && mSpotRecord[p][j];
    }
    if (!all) return;
    for (int lamp : {9, 10, 24, 23}) LampOn(0, lamp);
    Goal(3);
}

void CPBTableNettlevane::CheckTargetBank() {
    const int p = Player();
    bool all = true;
    for (int j = 0; j < nettlevane::kTargets; ++j) {
        mTargetRecord[p][j] = Lit(0, 18 + j) ? 1 : 0;
        all = all && mTargetRecord[p][j];
    }
    if (!all) return;
    // The switch has already paid 1000, so the target that completes the bank brings 11000 in all.
    // The bank is then cleared in both lamps and record and can be made again.
    AddPoints(10000);
    Goal(2);
    for (int j = 0; j < nettlevane::kTargets; ++j) {
        LampOff(0, 18 + j);
        mTargetRecord[p][j] = 0;
    }
}

void CPBTableNettlevane::ClearSpotLamps() {
    const int p = Player();
    for (int j = 0; j < nettlevane::kSpots; ++j) {
        LampOff(0, 3 + j);
        // The record is cleared with the lamps, or the next RestorePlayerLamps would light them
        // again. Lamps 9, 10, 23 and 24 stay as they are.
        mSpotRecord[p][j] = 0;
    }
    for (int lamp : {1, 2, 13, 14, 15, 16}) LampOff(0, lamp);
}

// ---- Switches ----

void CPBTableNettlevane::SpotSwitch(int spotLamp, int otherLamp, bool otherAfter) {
    AddPoints(1000);
    // The spot lamp must be lit before CheckSpotLamps, which reads the lamps to decide whether the
    // set is complete.
    LampOn(0, spotLamp);
    if (!otherAfter) LampOn(0, otherLamp);
    CheckSpotLamps();
    if (otherAfter) LampOn(0, otherLamp);
}

void CPBTableNettlevane::Bumper(int litLamp, int coil) {
    // A negative lamp means the bumper pays 100 every time; the others pay 100 when their lamp is
    // lit and 10 when it is dark.
    AddPoints(litLamp < 0 || Lit(1, litLamp) ? 100 : 10);
    OnSolenoid(coil, 1);
    mSolenoidTimer[coil] = 75;
}

int CPBTableNettlevane::SetSwitch(int switchNumber, int closed) {
    if (closed != 1) return CPBTable::SetSwitch(switchNumber, closed);
    if (gTilted) {
        // A tilted table scores nothing, but the hole is still noted so that Update can free the
        // ball.
        if (switchNumber == 17) mKickoutPending = 1;
        return CPBTable::SetSwitch(switchNumber, closed);
    }
    switch (switchNumber) {
    case 1:
    case 25:
        if (Lit(0, switchNumber == 1 ? 23 : 24)) {
            AddPoints(5000);
            Goal(6);
            ClearSpotLamps();
        } else {
            AddPoints(1000);
        }
        break;
    case 2:
        SpotSwitch(7, 1, false);
        break;
    case 3:
        SpotSwitch(8, 2, false);
        break;
    case 4:
        SpotSwitch(3, 13, false);
        break;
    case 5:
        SpotSwitch(4, 14, false);
        break;
    case 6:
        SpotSwitch(6, 16, false);
        break;
    case 7:
        SpotSwitch(5, 15, true);
        break;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
        AddPoints(1000);
        // Switches 8 to 12 map to lamps 18 to 22.
        LampOn(0, 18 + switchNumber - 8);
        CheckTargetBank();
        break;
    case 13:
        Bumper(29, 1);
        break;
    case 14:
        Bumper(-1, 2);
        break;
    case 15:
        Bumper(29, 3);
        break;
    case 16:
        Bumper(32, 4);
        break;
    case 17: {
        // The pending flag lets a tilt during the one-second delay release the ball early.
        mKickoutPending = 1;
        mSolenoidTimer[5] = 1000;
        int lit = 0;
        for (int j = 0; j < nettlevane::kSpots; ++j) lit += Lit(0, 3 + j) ? 1 : 0;
        if (lit >= 5) Goal(7);
        // Three lit spots pay 3000 and none pays 500.
        AddPoints(lit ? lit * 1000 : 500);
        break;
    }
    case 19:
    case 20:
    case 21:
    case 22:
        AddPoints(10);
        break;
    case 23:
        AddPoints(5000);
        // Lamp 9 stands for the whole group of four, which is switched on and off together. When
        // it is lit the switch pays 15000 in all and the spots start again.
        if (Lit(0, 9)) {
            AddPoints(10000);
            for (int lamp : {9, 10, 24, 23}) LampOff(0, lamp);
            ClearSpotLamps();
            Goal(5);
        } else {
            Goal(1);
        }
        break;
    case 24:
        Goal(0);
        LampOn(2, 26);
        // With these lit, the bumpers on switches 13, 15 and 16 pay 100 instead of 10 until
        // RestorePlayerLamps puts them out.
        for (int lamp : {29, 30, 32}) LampOn(1, lamp);
        break;
    default:
        break;
    }
    return CPBTable::SetSwitch(switchNumber, closed);
}

// ---- The reel panel ----

int CPBTableNettlevane::PanelQuads(const ReelHudFrame& f, BitmapQuad* out) {
    const float x0 = f.centredLeft, y0 = f.top;
    const float cx = f.landscape ? f.left + f.F(256) : float(f.width / 2);
    BitmapHeader* strip = mHudTextures[1];
    int n = 0;
    for (int i = 0; i < 5; ++i)
        out[n++] = {strip, 4, mReelPos[i], 60, 60, x0 + f.F(43 + 95 * i), y0 + f.F(115), f.F(60), f.F(60), 0};
    // The ball number comes from another column of the reel strip and uses the same row table as
    // the score digits.
    out[n++] = {
        strip,   86, float(kReelRowsLow[ShownBallNumber()]), 68, 48, cx + f.F(120), y0 + f.F(40), f.F(68),
        f.F(54), 0};
    // The frame follows the reels and ball number in the list, so it is drawn over them.
    out[n++] = {mHudTextures[0], 0, 0, 512, 192, x0, y0, f.F(512), f.F(192), 0};
    // The 100,000 marker over the reels, which show only five places.
    if (int32_t(uint32_t(GetPlayerScore(Player()))) >= 100000)
        out[n++] = {mHudTextures[2], 0,       0,       96, 25, f.left + f.F(140) + f.F(128),
                    f.top + f.F(22), f.F(96), f.F(25), 0};
    // At most eight quads: five reels, the ball number, the frame and the marker.
    return n;
}

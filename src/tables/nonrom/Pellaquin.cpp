/*
 * Runs the rules, timing, lamps, saved player state and score display of a reel table with fifteen
 * drop targets. A closing switch goes through SetSwitch to OnSwitchClosed, which scores, changes
 * lamps and target flags, and leaves timed work to counters that Update steps. The feature
 * position in gPellaquin picks the lit targets; switch rules darken its lamps and Update lights
 * them again. Update launches a new game's first ball once the reels show zero, and BeginBall
 * launches later ones. A tilt sets mLightsOut, which blacks out the lamps and costs the player the
 * remaining balls.
 */
#include "tables/nonrom/Pellaquin.h"

#include "table/CPBPlayerInfo.h"
#include "table/CabinetButtons.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/ReelToys.h"

PellaquinModule gPellaquin = {};

void Pellaquin_ResetModule() {
    gPellaquin = {};
}

namespace pellaquin {

RSID Hud(int item) {
    return (RSID(kHudPackage) << 16) | RSID(item);
}
RSID Sound(int item) {
    return (RSID(kSoundPackage) << 16) | RSID(item);
}

// The lamp of the feature position among targets 11..15.
int SecondLamp(int p) {
    // Two positions share each lamp: position 3 gives 3 + 10 = 13 and position 8 gives 8 + 5 = 13.
    return p < 5 ? p + 10 : p + 5;
}

const PBCallbackSetEntry kToys[] = {{kCBPellaquinScoreWheel, ReelToys_ScoreWheelPellaquin}};

const CVector3 kHeadTracking[2][4] = {
    {{3.0f, -2650.0f, 4000.0f},
     {3.0f, -2615.0f, 5000.0f},
     {3.0f, -2307.0f, 6000.0f},
     {3.0f, -2427.0f, 3000.0f}},
    {{3.0f, -431.0f, 767.0f}, {3.0f, -338.0f, 767.0f}, {3.0f, -260.0f, 767.0f}, {3.0f, -581.0f, 767.0f}}};

const ReelTableProfile kProfile = {
    kTableId, "CPBTablePellaquin", kReelRowsLow, 0, 0, kHeadTracking, kToys, 1,
};

// True only for the step that reaches the level: 64500 to 65000 crosses 65000, while 65000 to
// 65500 doesn't, so climbing on earns nothing twice.
bool Crossing(uint64_t before, uint64_t after, uint64_t level) {
    return before < level && after >= level;
}

} // namespace pellaquin

CPBTablePellaquin::CPBTablePellaquin(int tableId) : CPBReelTable(tableId, pellaquin::kProfile) {
    mScoreRollsAt10M = 1;
    mFreeCam.centre = {0.0f, -700.0f, 3100.0f};
    mFreeCam.halfSize = {1500.0f, 2700.0f, 1300.0f};
    mFreeCam.rangeStart = 90.0f;
    mFreeCam.rangeSpan = 90.0f;
}

// ---------------------------------------------------------------------------------------------
// Scoring, credits, lamps
// ---------------------------------------------------------------------------------------------

void CPBTablePellaquin::AddScore(int32_t points) {
    using pellaquin::Crossing;
    // The score is read before HudAddScore so that both ends of the step are known. mBallPoints
    // restarts at zero in BeginBall, so goals 3 and 8 depend on one ball's points, goals 4 and 9
    // on the whole score.
    const uint64_t before = CurrentScore();
    const uint64_t after = before + uint64_t(int64_t(points));
    const uint64_t ballBefore = uint64_t(int64_t(mBallPoints));
    const uint64_t ballAfter = ballBefore + uint64_t(int64_t(points));
    if (Crossing(ballBefore, ballAfter, 20000)) Goal(3);
    if (Crossing(ballBefore, ballAfter, 80000)) Goal(8);
    mBallPoints += points;
    if (Crossing(before, after, 180000))
        Goal(9);
    else if (Crossing(before, after, 80000))
        Goal(4);
    static const uint64_t kReplays5[3] = {65000, 79000, 87000};
    static const uint64_t kReplays3[3] = {54000, 68000, 76000};
    for (uint64_t level : BallsPerGame() == 5 ? kReplays5 : kReplays3)
        if (Crossing(before, after, level)) AddCredit();
    CheckCountGoals();
    HudAddScore(points);
}

void CPBTablePellaquin::AddCredit() {
    // A credit earned at nine is dropped, which keeps the count a single digit for DrawHud's
    // lookup in the reel rows.
    if (mCredits < pellaquin::kMaxCredits) ++mCredits;
}

void CPBTablePellaquin::CheckCountGoals() {
    // These test for equality on each AddScore, so Goal is called again for as long as a count
    // stays on its value.
    if (mSpecials == 3) Goal(6);
    if (mCredits == 5) Goal(7);
}

void CPBTablePellaquin::AllLampsOff() {
    for (int lamp = 0; lamp <= 26; ++lamp) LampOff(0, lamp);
    LampOff(1, 27);
}

void CPBTablePellaquin::BackglassLampsOn() {
    for (int lamp = 28; lamp <= 31; ++lamp) LampOn(2, lamp);
    LampOn(3, 32);
    LampOn(3, 33);
    LampOn(4, 40);
}

void CPBTablePellaquin::BackglassLampsOff() {
    for (int lamp = 28; lamp <= 31; ++lamp) LampOff(2, lamp);
    LampOff(3, 32);
    LampOff(3, 33);
    LampOff(4, 40);
}

// Works on the position held at the time of the call, so lamps must go off before the position
// changes or the old ones stay lit. Position 3 covers lamps 3, 13, 18 and 25; as switch w reads
// lamp w - 1, that lights targets 4 and 14 and switch 19.
void CPBTablePellaquin::FeatureLamps(int on) {
    const int p = gPellaquin.featurePosition;
    for (int lamp : {p, pellaquin::SecondLamp(p), p + 15, 25}) {
        if (on)
            LampOn(0, lamp);
        else
            LampOff(0, lamp);
    }
}

void CPBTablePellaquin::UnlitTargetHit() {
    PlayChime(pellaquin::Sound(gPellaquin.chimeFlag ? 5 : 6));
    gPellaquin.chimeFlag = !gPellaquin.chimeFlag;
    // With these lamps dark, further target hits count as unlit until mRelightDelay has run down
    // in Update.
    FeatureLamps(0);
    mRelightDelay = 500;
    AddScore(500);
}

void CPBTablePellaquin::LitTargetHit(int goal) {
    PlayChime(pellaquin::Sound(2));
    AddScore(5000);
    Goal(goal);
}

void CPBTablePellaquin::AwardTargetSets() {
    for (int32_t& down : mTargetDown) down = 0;
    AddScore(5000);
    PlayChime(pellaquin::Sound(0));
    mDelayed[pellaquin::kSolBankA] = mDelayed[pellaquin::kSolBankB] = 1000;
    // Lamp 26 records that the sets were made once: the first time earns a credit, later ones only
    // score. While it is lit, a lit target from 1 to 10 gives an extra credit.
    if (!LampLit(0, 26)) {
        AddCredit();
        CheckCountGoals();
        LampOn(0, 26);
        Goal(2);
    }
}

bool CPBTablePellaquin::AllDown(int first, int last) const {
    for (int t = first; t <= last; ++t)
        if (!mTargetDown[t - 1]) return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Switches
// ---------------------------------------------------------------------------------------------

int CPBTablePellaquin::SetSwitch(int switchNumber, int closed) {
    // Rules run only when a switch closes. mRestoring blocks them because the solenoids fired by
    // RestorePlayerState can close target switches that must not score. The base class is told in
    // every case.
    if (closed == 1 && !gTilted && !mRestoring) OnSwitchClosed(switchNumber);
    return CPBTable::SetSwitch(switchNumber, closed);
}

void CPBTablePellaquin::OnSwitchClosed(int w) {
    using namespace pellaquin;
    const bool three = ThreeBallGame();
    if (w >= 1 && w <= 10) {
        if (LampLit(0, w - 1)) {
            LitTargetHit(1);
            // Tested before AwardTargetSets can light lamp 26 below, so the hit that first
            // completes the sets doesn't earn this credit too.
            if (LampLit(0, 26)) {
                ++mSpecials;
                AddCredit();
                CheckCountGoals();
            }
        } else {
            UnlitTargetHit();
        }
        mTargetDown[w - 1] = 1;
        // Lamp 27 blinks off on a target hit; Update lights it again as soon as no relight delay
        // is running.
        LampOff(1, 27);
        if (three ? AllDown(1, 10) : AllDown(1, 15)) AwardTargetSets();
        return;
    }
    if (w >= 11 && w <= 15) {
        mTargetDown[w - 1] = 1;
        if (LampLit(0, w - 1))
            LitTargetHit(1);
        else
            UnlitTargetHit();
        LampOff(1, 27);
        if (AllDown(1, 15)) AwardTargetSets();
        return;
    }
    if (w >= 16 && w <= 25) {
        if (LampLit(0, w - 1))
            LitTargetHit(5);
        else
            UnlitTargetHit();
        LampOff(1, 27);
        return;
    }
    switch (w) {
    case 26:
        PlayChime(Sound(8));
        AddScore(10);
        break;
    case 27:
        AddScore(three ? 1000 : 100);
        OnSolenoid(kSolKicker, 1);
        mDelayed[kSolKicker] = 75;
        PlayChime(Sound(4));
        break;
    case 28:
        PlayChime(Sound(7));
        AddScore(1000);
        Goal(0);
        break;
    case 29:
    case 37:
        PlayChime(Sound(3));
        AddScore(three ? 100 : 1000);
        // The old position's lamps go off before it moves, and Update lights the new ones. The
        // remainder wraps 9 to 0.
        FeatureLamps(0);
        gPellaquin.featurePosition = (gPellaquin.featurePosition + 1) % 10;
        break;
    default:
        if (w >= 30 && w <= 36) {
            AddScore(10);
            PlayChime(Sound(3));
        }
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// The frame and the game
// ---------------------------------------------------------------------------------------------

int CPBTablePellaquin::Update() {
    StepScoreReels();
    // The first ball waits until every reel row shown is exactly zero; mBallLaunched then lets
    // BeginBall go ahead.
    if (mReelReset && !mBallLaunched) {
        bool zero = true;
        for (float row : mReels.shown) zero = zero && row == 0.0f;
        if (zero) {
            LaunchBall(nullptr);
            mBallLaunched = 1;
        }
    }
    ShowBallLamps(5, 35);
    if (!CPBTable::Update()) return 0;
    if (gTilted && !mLightsOut) {
        mLightsOut = 1;
        AllLampsOff();
        BackglassLampsOff();
    }
    CountDown(mReels.stepTimer);
    // The index is the solenoid number. The kicker was switched on when its timer was set, so the
    // timer's end releases it, while a bank solenoid is switched on at that point.
    for (int i = 0; i < 11; ++i) {
        if (!CountDown(mDelayed[i])) continue;
        OnSolenoid(i, i == pellaquin::kSolKicker ? 0 : 1);
    }
    if (!mLightsOut) {
        if (mRelightDelay > 0) {
            CountDown(mRelightDelay);
        } else {
            const int p = gPellaquin.featurePosition;
            if (!LampLit(0, p) && !LampLit(0, p + 15) && (!LampLit(0, p + 10) || !LampLit(0, p + 5)))
                FeatureLamps(1);
            if (!LampLit(1, 27)) LampOn(1, 27);
        }
    }
    StepGameState();
    return 1;
}

int CPBTablePellaquin::Init() {
    if (!CPBTable::Init()) return 0;
    return InitRules();
}

int CPBTablePellaquin::InitRules() {
    using namespace pellaquin;
    mBackglass = Bitmap(Hud(0));
    mReelStrip = Bitmap(Hud(1));
    mLowerPicture = Bitmap(Hud(2));
    mCreditPicture = Bitmap(Hud(3));
    BackglassLampsOn();
    SetObjectTexture(kDisplay, kDisplayTexture);
    return 1;
}

int CPBTablePellaquin::StartNewGame(int start) {
    CPBTable::StartNewGame(start);
    AllLampsOff();
    BackglassLampsOn();
    Cabinet_ArmCoinPulses(gNumPlayers);
    mGameState = kPBGameSetUp;
    StopAllSounds();
    mBallChangeTimer = 1000;
    mReels.stepTimer = 600;
    mRelightDelay = 0;
    // Carries the position over from the end of the last game. Zero counts as nothing saved, and
    // the module's current position then stays.
    if (mSavedPosition != 0)
        gPellaquin.featurePosition = mSavedPosition;
    else
        mSavedPosition = 1;
    FeatureLamps(1);
    for (int32_t& down : mTargetDown) down = 0;
    LampOn(1, 27);
    LampOff(0, 26);
    mCredits = mSpecials = mLightsOut = 0;
    mReelReset = 1;
    mBallLaunched = 0;
    SaveAllPlayers();
    mRestoring = 0;
    return 1;
}

int CPBTablePellaquin::BeginBall(int) {
    mBallPoints = 0;
    BackglassLampsOn();
    // Later balls are launched here. For the first one the answer is 0 until Update has launched
    // it; clearing mReelReset then sends the next call down this direct path.
    if (!mReelReset) {
        mGameState = kPBGameBallInPlay;
        LaunchBall(nullptr);
        return 1;
    }
    if (!mBallLaunched) return 0;
    mReelReset = 0;
    mGameState = kPBGameBallInPlay;
    return 1;
}

int CPBTablePellaquin::BallChangeReady() {
    // Not ready until the timer ends, which also reloads it for the next change. After a tilt the
    // balls left become zero, so the whole game is lost and not just one ball.
    if (mBallChangeTimer > 0 && !CountDown(mBallChangeTimer)) return 0;
    mBallChangeTimer = 1000;
    if (mLightsOut) CPBPlayerInfo::Instance()->SetBallsLeft(mCurrentPlayer, 0);
    return 1;
}

int CPBTablePellaquin::GameOver(int value) {
    mSavedPosition = gPellaquin.featurePosition;
    return CommonGameOver(value);
}

int CPBTablePellaquin::EndGame(int quiet) {
    mSavedPosition = gPellaquin.featurePosition;
    return CPBTable::EndGame(quiet);
}

int CPBTablePellaquin::ResetGoalState() {
    CPBTable::ResetGoalState();
    gPellaquin.featurePosition = 1;
    gPellaquin.chimeFlag = 1;
    return 1;
}

int CPBTablePellaquin::CanResetCamera() {
    return CountBallsInPlay() == 0 && CPBPlayerInfo::Instance()->GetMultiballCamera(mCurrentPlayer) != 1 ? 1
                                                                                                         : 0;
}

float CPBTablePellaquin::GetLightLevel(int kind, int index) {
    return mLightsOut ? 0.0f : CPBReelTable::GetLightLevel(kind, index);
}

// ---------------------------------------------------------------------------------------------
// Players
// ---------------------------------------------------------------------------------------------

int CPBTablePellaquin::SavePlayerState(int player) {
    // RestorePlayerState reads the same layout: words 0 to 3 are lamp 26, credits, lights-out and
    // position, and 4 to 18 the target flags.
    if (player < 0 || player >= kPBPlayers) return 1;
    PutWord(player, 0, LampWord(0, 26));
    PutWord(player, 1, mCredits);
    PutWord(player, 2, mLightsOut);
    PutWord(player, 3, gPellaquin.featurePosition);
    for (int t = 0; t < pellaquin::kTargets; ++t) PutWord(player, 4 + t, mTargetDown[t]);
    return 1;
}

int CPBTablePellaquin::RestorePlayerState(int player) {
    using namespace pellaquin;
    if (player < 0 || player >= kPBPlayers) return 1;
    mCredits = GetWord(player, 1);
    mLightsOut = GetWord(player, 2);
    const int32_t p = GetWord(player, 3);
    gPellaquin.featurePosition = p >= 0 && p <= 9 ? p : 0;
    AllLampsOff();
    RestoreLamp(0, 26, GetWord(player, 0));
    LampOn(0, 25);
    LampOn(1, 27);
    FeatureLamps(1);
    for (int t = 0; t < kTargets; ++t) mTargetDown[t] = GetWord(player, 4 + t);
    // Both banks rise first, then the targets saved as down are knocked down; the other order
    // would raise them again. Target 4 has index 3 and so uses solenoid 13. mRestoring keeps
    // switches closed by these calls from scoring.
    mRestoring = 1;
    OnSolenoid(kSolBankA, 1);
    OnSolenoid(kSolBankB, 1);
    for (int i = 0; i < kTargets; ++i)
        if (mTargetDown[i]) OnSolenoid(kSolFirstTarget + i, 1);
    mRestoring = 0;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Heads-up display
// ---------------------------------------------------------------------------------------------

int CPBTablePellaquin::DrawHud() {
    CPBTable::DrawHud();
    ReelHudFrame f;
    if (!HudFrameNow(&f)) return 1;
    const float X0 = f.centredLeft, T = f.top, Lx = f.left;
    const int32_t* rows = mProfile.reelRows;
    // Drawn ahead of the backglass picture, which goes on top. Reel 4 starts at 34 + 4 * 97 = 422.
    for (int k = 0; k < kReelCount; ++k)
        Quad(mReelStrip, 12, mReels.shown[k], 58, 56, X0 + f.F(34 + 97 * k), T + f.F(38), f.F(58), f.F(54));
    const int32_t most = BallsPerGame() == 5 ? 5 : 3;
    // Turns balls left into the ball in play: of five, 5 left gives 1 and 1 left gives 5. None
    // left gives 6, so the limits hold it at 5 and keep the index into rows valid.
    int32_t b = (BallsPerGame() == 5 ? 6 : 4) - CurrentBallsLeft();
    if (b > most) b = most;
    if (b < 0) b = 0;
    const int32_t credits = mCredits >= 0 && mCredits <= 9 ? mCredits : 0;
    Quad(mReelStrip, 96, float(rows[b]), 68, 54, Lx + f.F(176), T + f.F(128) + f.F(38), f.F(68), f.F(54));
    Quad(mReelStrip, 96, float(rows[credits]), 68, 54, Lx + f.F(38), T + f.F(256) + f.F(38), f.F(68),
         f.F(54));
    Quad(mBackglass, 0, 0, 512, 128, X0, T, f.F(512), f.F(128));
    Quad(mLowerPicture, 0, 0, 266, 128, Lx, T + f.F(128), f.F(266), f.F(128));
    Quad(mCreditPicture, 0, 0, 130, 125, Lx, T + f.F(256), f.F(130), f.F(125));
    return 1;
}

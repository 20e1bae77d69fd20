/*
 * Runs the rules of a reel-scoring table: switch closures become points, lamps, coils and sounds,
 * and the rollovers made on a ball are paid as a bonus when it ends. SetSwitch hands a closure to
 * OnSwitchClosed, which scores through AddPoints and keeps its progress in lamp group 0, where
 * later switches read it. Update steps the reels, then the base, the timers and the game state. A
 * ball goes from BeginBall to OnBallDrained and on to OnBallLost, which pays the bonus once and
 * holds the game until a pause is over and mReelsAtRest is set.
 */
#include "tables/nonrom/Ferrowick.h"

#include "engine/Random.h"
#include "platform/FrameTiming.h"
#include "table/CPBPlayerInfo.h"
#include "table/CabinetButtons.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/ReelToys.h"
#include "tables/common/TableForms.h"

namespace ferrowick {

const CVector3 kHeadTracking[2][4] = {{{10.0f, -2612.0f, 4000.0f},
                                       {10.0f, -2569.0f, 5000.0f},
                                       {10.0f, -2283.0f, 6000.0f},
                                       {10.0f, -2381.0f, 3000.0f}},
                                      {{10.0f, -469.0f, 767.0f},
                                       {10.0f, -374.0f, 767.0f},
                                       {10.0f, -311.0f, 767.0f},
                                       {10.0f, -590.0f, 767.0f}}};

const PBCallbackSetEntry kToys[] = {
    {kCBFerrowickScoreWheel, ReelToys_ScoreWheelFerrowick},
};

const ReelTableProfile kProfile = {
    kTableId, "CPBTableFerrowick", kReelRowsLow, 0, 0, kHeadTracking, kToys, 1,
};

// The sound choice: 0 to 100.
int Roll() {
    // The modulus gives 101 outcomes, 0 to 100, so a threshold of 20 is met by 20 of them (0 to
    // 19), a little under one in five.
    return RandomNext() % 101;
}

} // namespace ferrowick

CPBTableFerrowick::CPBTableFerrowick(int tableId) : CPBReelTable(tableId, ferrowick::kProfile) {}

// ---------------------------------------------------------------------------------------------
// Lamps, coils, sounds
// ---------------------------------------------------------------------------------------------

int CPBTableFerrowick::ResetLampGroup0() {
    // Lamps 0 to 2 hold the rollover value that CollectBonus reads back: one ball left lights lamp
    // 2 (3000), two light lamp 1 (2000), any other number lamp 0 (1000). Lamp 19 is the starting
    // half of the 18 and 19 pair, so SwapLampPairs has a light to move.
    for (int lamp = 0; lamp <= 28; ++lamp) LampOff(0, lamp);
    const int32_t left = CurrentBallsLeft();
    LampOn(0, left == 1 ? 2 : (left == 2 ? 1 : 0));
    LampOn(0, 19);
    return 1;
}

bool CPBTableFerrowick::AllLit(int first, int last) {
    for (int lamp = first; lamp <= last; ++lamp)
        if (!LampLit(0, lamp)) return false;
    return true;
}

void CPBTableFerrowick::SwapLampPairs() {
    // The pairs are 18 with 19 and 20 with 21. Both modes are read before either is written, or
    // the second lamp would get its own mode back. After a reset switch 10 pays 1000 and switch 9
    // pays 500; one swap turns that round.
    for (int pair = 0; pair < 2; ++pair) {
        CPBLampBase* a = TableForm_LampAt(*this, 0, 18 + 2 * pair);
        CPBLampBase* b = TableForm_LampAt(*this, 0, 19 + 2 * pair);
        if (!a || !b) continue;
        const uint8_t modeA = a->state, modeB = b->state;
        auto take = [](CPBLampBase* lamp, uint8_t mode) {
            if (mode < 12) TableForm_SetLampState(lamp, mode);
        };
        take(a, modeB);
        take(b, modeA);
    }
}

void CPBTableFerrowick::EngageHoldCoil() {
    OnSolenoid(ferrowick::kSolHold, 1);
    Goal(2);
    mHoldCoilEngaged = 1;
}

void CPBTableFerrowick::ReleaseHoldCoil() {
    OnSolenoid(ferrowick::kSolHold, 0);
    mHoldCoilEngaged = 0;
}

void CPBTableFerrowick::PlayOneOfTwo(int a, int p, int b) {
    PlayItem(ferrowick::Roll() < p ? a : b);
}

// A single roll decides: a below p, b for the next 25 values, c for the rest. With p = 25 that is
// 25, 25 and 51 of the 101 outcomes; with p = 50 it is 50, 25 and 26.
void CPBTableFerrowick::PlayOneOfThree(int a, int p, int b, int c) {
    const int r = ferrowick::Roll();
    PlayItem(r < p ? a : (r < p + 25 ? b : c));
}

void CPBTableFerrowick::PlayOneOfFour() {
    const int r = ferrowick::Roll();
    PlayItem(r < 25 ? 15 : (r < 50 ? 16 : (r < 75 ? 17 : 18)));
}

// ---------------------------------------------------------------------------------------------
// Scoring, the special and the bonus
// ---------------------------------------------------------------------------------------------

void CPBTableFerrowick::AddPoints(int32_t points) {
    // The goals follow the score the player has after the points (none are added while tilted).
    const uint64_t before = CurrentScore();
    HudAddScore(points);
    const uint64_t after = CurrentScore();
    if (before < 50000 && after >= 50000) Goal(4);
    if (before < 250000 && after >= 250000) Goal(9);
}

void CPBTableFerrowick::CheckSpecialLit() {
    // The special needs lamp 10 and one full row. It is lit at 21, but the slingshots move it to
    // 20 and back, so both are tested; testing 21 alone could light a second one.
    if (LampLit(0, 20) || LampLit(0, 21) || !LampLit(0, 10)) return;
    if (RowLit(3) || RowLit(11)) LampOn(0, 21);
}

void CPBTableFerrowick::CheckRowGoals() {
    const bool a = RowLit(3), b = RowLit(11);
    if (a) Goal(1);
    if (b) Goal(0);
    if (a && b) Goal(5);
}

void CPBTableFerrowick::CollectBonus() {
    PlayItem(ferrowick::kSoundBonus);
    int n = 0;
    // Marks are cleared as they are counted, so the same rollovers are not paid again when a
    // special is followed by the end of the ball.
    for (int32_t& hit : mRolloverHit) {
        n += hit ? 1 : 0;
        hit = 0;
    }
    int32_t value = 1000;
    if (LampLit(0, 1))
        value = 2000;
    else if (LampLit(0, 2))
        value = 3000;
    const int32_t bonus = value * n;
    // Goal 3 takes 14 rollovers at 1000, 7 at 2000 or 5 at 3000 (15000). Goal 8 needs the full set
    // at 3000, a bonus of 42000.
    if (bonus >= 14000) Goal(3);
    if (n == ferrowick::kRollovers && value == 3000) Goal(8);
    AddPoints(bonus);
}

void CPBTableFerrowick::AwardSpecial() {
    mExtraBallPending = 1;
    Goal(7);
    CollectBonus();
    // Lamps 3 to 17 go out together with the marks CollectBonus has just cleared, so the next
    // special has to be earned again with lamp 10 and a row.
    for (int lamp = 3; lamp <= 17; ++lamp) LampOff(0, lamp);
    LampOff(0, 20);
    LampOff(0, 21);
    PulseSolenoid(ferrowick::kSolReset1);
    PulseSolenoid(ferrowick::kSolReset2);
}

// ---------------------------------------------------------------------------------------------
// Switches
// ---------------------------------------------------------------------------------------------

int CPBTableFerrowick::SetSwitch(int switchNumber, int closed) {
    if (closed == 1) OnSwitchClosed(switchNumber);
    return CPBTable::SetSwitch(switchNumber, closed);
}

void CPBTableFerrowick::OnSwitchClosed(int w) {
    using namespace ferrowick;
    switch (w) {
    case 1:
        AddPoints(BallsPerGame() == 5 ? 100 : 1000);
        PulseSolenoid(kSolSwitch1);
        PlayOneOfTwo(6, 20, 7);
        break;
    case 2:
        AddPoints(500);
        EngageHoldCoil();
        LampOn(0, 10);
        CheckSpecialLit();
        // The kick runs apart from the hold coil: Update pulses kSolKickOut when these 1000 ms are
        // over, while the coil stays engaged until switch 5, the end of the ball or a new game.
        mKickTimer = 1000;
        PlayOneOfTwo(1, 20, 2);
        break;
    case 3:
    case 4:
        // Switch 3 reads lamp 20 and switch 4 reads lamp 21, so the last slingshot swap decides
        // which of them pays the special.
        if (LampLit(0, w == 3 ? 20 : 21))
            AwardSpecial();
        else
            AddPoints(100);
        PlayItem(kSoundSpecialSwitch);
        break;
    case 5:
        if (mHoldCoilEngaged) {
            ReleaseHoldCoil();
            Goal(6);
        }
        break;
    case 6:
    case 7:
        AddPoints(1000);
        PlayOneOfFour();
        break;
    case 8:
        AddPoints(500);
        LampOn(0, 10);
        CheckSpecialLit();
        PlayOneOfThree(3, 50, 4, 5);
        break;
    case 9:
        AddPoints(LampLit(0, 18) ? 1000 : 500);
        PlayOneOfTwo(13, 20, 14);
        break;
    case 10:
        AddPoints(LampLit(0, 19) ? 1000 : 500);
        PlayOneOfThree(19, 25, 20, 21);
        break;
    case 11:
    case 12:
        AddPoints(1000);
        PlayOneOfTwo(11, 20, 12);
        break;
    case 13:
    case 14:
        AddPoints(500);
        PlayOneOfThree(8, 25, 9, 10);
        break;
    case 29:
    case 30:
        AddPoints(10);
        SwapLampPairs();
        PulseSolenoid(w == 29 ? 5 : 6);
        PlayOneOfThree(22, 25, 23, 24);
        break;
    case 31:
    case 32:
        AddPoints(10);
        PlayOneOfThree(22, 25, 23, 24);
        break;
    case 33:
    case 34:
        AddPoints(210);
        PlayOneOfTwo(29, 50, 30);
        break;
    default:
        if (w >= 15 && w <= 28) {
            AddPoints(500);
            // Switches 15 to 21 light lamps 3 to 9, and 22 to 28 light lamps 11 to 17. The second
            // range skips n = 7 because lamp 10 belongs to switches 2 and 8. The lamp has to be
            // lit before the two checks, which read the rows.
            LightRowLamp(w <= 21 ? w - 15 : w - 14);
            CheckSpecialLit();
            CheckRowGoals();
            mRolloverHit[w - 15] = 1;
            PlayItem(w <= 21 ? kSoundRowA : kSoundRowB);
        }
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// The frame and the game
// ---------------------------------------------------------------------------------------------

void CPBTableFerrowick::StepReels() {
    int32_t before[kReelCount];
    for (int k = 0; k < kReelCount; ++k) before[k] = mReels.position[k];
    // The timer is compared across StepScoreReels alone. Update takes the frame time off it later,
    // so its ordinary running down does not count as a moving reel.
    const int32_t timer = mReels.stepTimer;
    StepScoreReels();
    mReelsAtRest = 1;
    for (int k = 0; k < kReelCount; ++k)
        if (mReels.position[k] != before[k]) mReelsAtRest = 0;
    if (mReels.stepTimer != timer) mReelsAtRest = 0;
}

int32_t CPBTableFerrowick::BallNumber() {
    const int32_t left = CurrentBallsLeft();
    // In a five-ball game 5 left gives ball 1 and 1 left gives ball 5; 0 left would give 6 and is
    // held at 5. No lower limit is set here, so DrawHud clamps again before indexing.
    const int32_t ball = BallsPerGame() == 5 ? 6 - left : 4 - left;
    const int32_t most = BallsPerGame() == 5 ? 5 : 3;
    return ball > most ? most : ball;
}

int CPBTableFerrowick::Update() {
    StepReels();
    if (gTilted)
        LampOn(1, 23);
    else
        LampOff(1, 23);
    ShowBallLamps(1, 24);
    // When the base returns 0, the timers, the kick-out and the game state stand still for this
    // frame.
    if (!CPBTable::Update()) return 0;
    if (mReels.stepTimer > 0) mReels.stepTimer -= gFrameTimeMs;
    StepReleaseTimers(1, 8);
    if (CountDown(mKickTimer)) PulseSolenoid(ferrowick::kSolKickOut);
    StepGameState();
    return 1;
}

int CPBTableFerrowick::Init() {
    if (!CPBTable::Init()) return 0;
    return InitRules();
}

int CPBTableFerrowick::InitRules() {
    using namespace ferrowick;
    mHudTextures[0] = Bitmap(kHudUpper);
    mHudTextures[2] = Bitmap(kHudStrip);
    mHudTextures[1] = Bitmap(kHudLower);
    StartFlipperHoldSound();
    CPBTable::SetObjectTexture(kBackglass, 0, kBackglassTexture);
    LampOn(1, 22);
    return 1;
}

int CPBTableFerrowick::StartNewGame(int start) {
    using namespace ferrowick;
    CPBTable::StartNewGame(start);
    Cabinet_ArmCoinPulses(gNumPlayers);
    ReleaseHoldCoil();
    PulseSolenoid(kSolReset1);
    PulseSolenoid(kSolReset2);
    mGameState = kPBGameSetUp;
    mExtraBallPending = 0;
    ClearReels();
    mReels.stepTimer = 600;
    TableSound_SetPendingDone(nullptr, nullptr);
    StopAllSounds();
    for (int32_t& hit : mRolloverHit) hit = 0;
    mBallEndTimer = 1000;
    mCollectPending = 1;
    LampOff(1, 22);
    return 1;
}

int CPBTableFerrowick::GameOver(int value) {
    LampOn(1, 22);
    return CommonGameOver(value);
}

int CPBTableFerrowick::OnBallDrained(CPBBallBase*) {
    if (mExtraBallPending) {
        mExtraBallPending = 0;
        CPBPlayerInfo* players = CPBPlayerInfo::Instance();
        const int player = mCurrentPlayer >= 0 && mCurrentPlayer < kPBPlayers ? mCurrentPlayer : 0;
        // The ball is given back before the base handles the drain, so the count it finds already
        // includes the extra one.
        players->SetBallsLeft(player, players->GetBallsLeft(player) + 1);
    }
    PlayItem(ferrowick::kSoundDrain);
    mGameState = kPBGameBallDrained;
    return CPBTable::OnBallDrained(nullptr);
}

int CPBTableFerrowick::BeginBall(int) {
    ResetLampGroup0();
    LaunchBall(nullptr);
    mGameState = kPBGameBallInPlay;
    PlayItem(ferrowick::kSoundBallStart);
    for (int32_t& hit : mRolloverHit) hit = 0;
    return 1;
}

int CPBTableFerrowick::OnBallLost(int) {
    using namespace ferrowick;
    if (gBallLostHoldoff > 0) {
        gBallLostHoldoff -= gFrameTimeMs;
        return 0;
    }
    // mCollectPending lets one call per ball end pay the bonus. The bonus must come before
    // ResetLampGroup0, which replaces the lamps 1 and 2 that set its value.
    if (mCollectPending) {
        mCollectPending = 0;
        CollectBonus();
        ReleaseHoldCoil();
        PulseSolenoid(kSolReset1);
        PulseSolenoid(kSolReset2);
        PlayItem(kSoundBallEnd);
        ResetLampGroup0();
    }
    if (mBallEndTimer > 0) {
        mBallEndTimer -= gFrameTimeMs;
        if (mBallEndTimer > 0) return 0;
        mBallEndTimer = 1000;
    }
    // The timer has been reloaded by now, so if the reels are still turning they are looked at
    // again after another 1000 ms.
    if (!mReelsAtRest) return 0;
    mCollectPending = 1;
    CPBTable::OnBallLost(1);
    return 1;
}

float CPBTableFerrowick::GetLightLevel(int kind, int index) {
    return TableForm_LightLevelTwoGroups(this, kind, index);
}

// ---------------------------------------------------------------------------------------------
// Heads-up score reels
// ---------------------------------------------------------------------------------------------

int CPBTableFerrowick::DrawHud() {
    CPBTable::DrawHud();
    ReelHudFrame f;
    if (!HudFrameNow(&f)) return 1;
    BitmapHeader* upper = mHudTextures[0];
    BitmapHeader* lower = mHudTextures[1];
    BitmapHeader* strip = mHudTextures[2];
    const float x0 = f.centredLeft, y0 = f.top, left = f.left;
    // The strip is drawn first and the panel over it. Reels stand 97 units apart: the fifth starts
    // at 34 + 388 = 422 and ends at 480, inside the 512-unit panel.
    for (int i = 0; i < kReelCount; ++i)
        Quad(strip, 12, mReels.shown[i], 58, 56, x0 + f.F(34 + 97 * i), y0 + f.F(38), f.F(58), f.F(54));
    Quad(upper, 0, 0, 512, 128, x0, y0, f.F(512), f.F(128));
    int32_t ball = BallNumber();
    ball = ball < 0 ? 0 : (ball >= kReelRows ? kReelRows - 1 : ball);
    Quad(strip, 96, float(kReelRowsLow[ball]), 68, 54, left + f.F(325), y0 + f.F(128) + f.F(38), f.F(68),
         f.F(54));
    Quad(lower, 0, 0, 416, 128, left, y0 + f.F(128), f.F(416), f.F(128));
    return 1;
}

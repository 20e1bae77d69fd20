/*
 * Runs the rules, lamps, saved player state and HUD of a five-reel table. Closed switches reach
 * OnSwitchClosed, which scores through AddScore, changes lamps in group 0 and raises the
 * thermometer; the lamps hold much of the game state, since later switches test them to choose an
 * award. Delayed kicks and the lamp alternation are only requested there, as a timer or a step
 * count, and Update carries them out as the timers run out. StartNewGame sets the lamp pattern
 * that the alternation relies on, then saves it for the players. The thermometer toy and DrawHud
 * both show mThermometer.
 */
#include "tables/nonrom/Estrovel.h"

#include "objects/CPBTile.h"
#include "objects/CPBUnique.h"
#include "scene/CActor.h"
#include "scene/CVisibleObject.h"
#include "table/CPBPlayerInfo.h"
#include "table/CabinetButtons.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/ReelToys.h"

namespace estrovel {

// Kept outside the table object, so it outlives a table; Estrovel_ResetModule puts it back to -1.
struct Module {
    int32_t trackedBall; // the last ball tracked alone (-1 several)
};
Module gModule = {-1};

// The thermometer toy: its actor grows along z with the thermometer level.
struct ThermometerState {
    CActor* actor;
};
int ThermometerCreate(CPBUnique* toy) {
    ThermometerState* state = PBUnique_MakeState<ThermometerState>(toy);
    if (state) state->actor = toy->GetActor();
    return 1;
}
int ThermometerUpdate(CPBUnique* toy) {
    const ThermometerState* state = PBUnique_State<ThermometerState>(toy);
    if (!state || !state->actor || !gCurrentTable) return 1;
    // Level 12 of 24 gives a z scale of 0.5 and level 0 flattens the actor completely. The casts
    // to float keep the division from truncating to 0 below the full level.
    if (CVisibleModelObject* visible = state->actor->GetVisible())
        visible->SetScale({1.0f, 1.0f, float(Estrovel_ThermometerLevel()) / float(kThermometerFull)});
    return 1;
}
int ThermometerSetter(CPBUnique* toy) {
    return ReelToys_Install(toy, ThermometerCreate, ThermometerUpdate, nullptr);
}

// The package number fills the upper 16 bits and the item the lower ones, so Hud(1) is 0x14BD0001.
RSID Hud(int item) {
    return (RSID(kHudPackage) << 16) | RSID(item);
}
RSID Sound(int item) {
    return (RSID(kSoundPackage) << 16) | RSID(item);
}

const PBCallbackSetEntry kToys[] = {
    {kCBEstrovelScoreWheel, ReelToys_ScoreWheelEstrovel},
    {kCBEstrovelThermometer, ThermometerSetter},
};

// The final 2 matches the two entries of kToys, so a new toy needs both changed.
const ReelTableProfile kProfile = {
    kTableId, "CPBTableEstrovel", kReelRowsHigh, 199990, 1, CPBReelTable::kSharedHeadTracking, kToys, 2,
};

} // namespace estrovel

int32_t Estrovel_ThermometerLevel() {
    // The cast yields null for another table type as well as for no table, and both read as level
    // 0.
    const CPBTableEstrovel* table = dynamic_cast<const CPBTableEstrovel*>(gCurrentTable);
    return table ? table->mThermometer : 0;
}

void Estrovel_ResetModule() {
    estrovel::gModule.trackedBall = -1;
}

CPBTableEstrovel::CPBTableEstrovel(int tableId) : CPBReelTable(tableId, estrovel::kProfile) {}

// ---------------------------------------------------------------------------------------------
// Scoring and the rules' helpers
// ---------------------------------------------------------------------------------------------

void CPBTableEstrovel::AddScore(int32_t points) {
    using namespace estrovel;
    // Read before HudAddScore changes the score, so that the goal check below compares the total
    // these points will produce.
    const uint64_t before = CurrentScore();
    // Puts both flash lamps out; Update lights them again when mFlashTimer runs out. A further
    // such score during that time restarts the wait.
    if (points == 50 || points == 500 || points == 5000) {
        mFlashTimer = 1000;
        LampOff(kGroupFlash, 28);
        LampOff(kGroupFlash, 29);
    }
    // Queues one lamp step per 100 points, but just for awards of exactly 100 or 500; 1,000 and
    // above queue none. The timer is armed only when nothing is pending, so points arriving during
    // a run lengthen it without delaying its next step.
    if (points == 100 || points == 500) {
        if (mPendingSteps == 0) mAlternateTimer = 100;
        mPendingSteps += points == 100 ? 1 : 5;
        PlayChime(Sound(points == 100 ? 1 : 2));
    } else if (points == 10) {
        PlayChime(Sound(0));
    } else if (points == 1000 || points == 2000) {
        PlayChime(Sound(3));
    } else if (points == 3000 || points == 4000 || points == 5000) {
        PlayChime(Sound(4));
    }
    CheckScoreGoals(before + uint64_t(int64_t(points)), mScoreAtBallStart, {100000, 199990, 25000, 80000});
    HudAddScore(points);
}

void CPBTableEstrovel::AdvanceThermometer(int n) {
    using namespace estrovel;
    // A full thermometer stays at 24. The doubler lamp doubles n before the clamp: at level 20
    // with the lamp lit, n = 5 becomes 10 and the level stops at 24, which lights the special.
    if (mThermometer >= kThermometerFull) return;
    if (LampLit(0, kLampDoubler)) n *= 2;
    mThermometer = mThermometer + n < kThermometerFull ? mThermometer + n : kThermometerFull;
    if (mThermometer == kThermometerFull) LampOn(0, kLampSpecial);
}

// Swaps lamps that start in opposite states: 23, 15, 14, 3 and 2 lit against 22, 16, 13, 4 and 1
// dark. Toggling preserves whatever it finds, so code that sets one of these lamps must set its
// partner the other way. Lamps 5/11 and 6/12 join in while their flags are set.
void CPBTableEstrovel::StepAlternatingLamps() {
    for (int lamp : {22, 23, 15, 16, 13, 14, 1, 2, 3, 4}) ToggleLamp(0, lamp);
    if (mPair511) {
        ToggleLamp(0, 5);
        ToggleLamp(0, 11);
    }
    if (mPair612) {
        ToggleLamp(0, 6);
        ToggleLamp(0, 12);
    }
}

// Each fourth hit on switches 1 to 4 brings both collectable pairs into play. Lamp 22 picks the
// phase: 11 and 6 are lit together with it, 12 and 5 while it is dark. As they toggle in the same
// step, a repeat while the pairs are running relights lamps that are already on instead of
// lighting both halves of a pair.
void CPBTableEstrovel::CountCornerHit() {
    if (++mCornerHits < 4) return;
    mCornerHits = 0;
    mPair511 = mPair612 = 1;
    if (LampLit(0, 22)) {
        LampOn(0, 11);
        LampOn(0, 6);
    } else {
        LampOn(0, 12);
        LampOn(0, 5);
    }
}

// Pays out once lamps 24 to 27 are all dark. Callers must come here only after putting one of them
// out; otherwise the award would repeat on later hits with the row still dark.
void CPBTableEstrovel::CheckRowCollected() {
    for (int lamp = 24; lamp <= 27; ++lamp)
        if (LampLit(0, lamp)) return;
    AddScore(500);
    AdvanceThermometer(5);
    Goal(5);
}

// A miss scores 500 and so queues five lamp steps, an odd number, which leaves the alternating
// lamps swapped. A hit scores 5,000 and queues none.
void CPBTableEstrovel::LitLampSwitch(int lamp) {
    if (LampLit(0, lamp)) {
        AddScore(5000);
        AdvanceThermometer(1);
    } else {
        AddScore(500);
    }
}

void CPBTableEstrovel::PairCollectSwitch(int lampA, int lampB) {
    if (LampLit(0, lampA)) {
        // Clearing the flag stops the pair's alternation. Its other lamp is dark at this moment,
        // so the pair stays dark until CountCornerHit starts it again.
        mPair511 = 0;
        ResetLamp(0, lampA, 1);
        LampOn(0, estrovel::kLampDoubler);
        Goal(2);
        AddScore(500);
    } else if (LampLit(0, lampB)) {
        mPair612 = 0;
        ResetLamp(0, lampB, 1);
        // Update plays the warning sound and fires kSolKickBack when this runs out.
        mSoundKickTimer = 500;
        AddScore(5000);
    } else {
        AddScore(500);
    }
}

// ---------------------------------------------------------------------------------------------
// Switches
// ---------------------------------------------------------------------------------------------

void CPBTableEstrovel::OnSwitchClosed(int w) {
    using namespace estrovel;
    switch (w) {
    case 1:
    case 2:
    case 3:
    case 4:
        AddScore(500);
        // Switches 1 to 4 test lamps 7 to 10, which are lit by collecting lamps 27, 26, 25 and 24
        // in that order.
        if (LampLit(0, 6 + w)) {
            AdvanceThermometer(1);
            Goal(1);
        }
        CountCornerHit();
        break;
    case 5:
        PulseSolenoid(kSolSwitch5);
        AddScore(1000);
        break;
    case 6:
    case 7:
        PulseSolenoid(kSolSwitches6And7);
        AddScore(ThreeBallGame() ? 1000 : 100);
        break;
    case 8:
        PairCollectSwitch(5, 6);
        break;
    case 9:
        PairCollectSwitch(11, 12);
        break;
    case 10:
    case 15:
        AddScore(500);
        AdvanceThermometer(1);
        break;
    case 11:
    case 12:
    case 13:
    case 14: {
        // Indexed from switch 11, so switch 13 tests lamp 1.
        static const int kLamps[4] = {4, 3, 1, 2};
        LitLampSwitch(kLamps[w - 11]);
        break;
    }
    case 16:
    case 17:
    case 18:
    case 19: {
        static const int kLamps[4] = {14, 13, 16, 15};
        LitLampSwitch(kLamps[w - 16]);
        break;
    }
    case 20:
    case 21:
        LitLampSwitch(w == 20 ? 23 : 22);
        break;
    case 22:
        AddScore(500);
        if (LampLit(0, 27)) {
            ResetLamp(0, 27, 1);
            LampOn(0, 7);
            LampOn(0, 17);
            Goal(0);
            CheckRowCollected();
        }
        break;
    case 23:
    case 25: {
        // 23 collects lamp 24 (and on a 3-ball game lamp 26 too), 25 the other way round.
        const int own = w == 23 ? 24 : 26, other = w == 23 ? 26 : 24;
        AddScore(500);
        if (LampLit(0, own)) {
            // Collecting lamp 24 lights 10 and 20; collecting 26 lights 8 and 18. The first of
            // each serves switches 1 to 4, the second raises the kick-out hole's value.
            auto collect = [this](int lamp) {
                ResetLamp(0, lamp, 1);
                LampOn(0, lamp == 24 ? 10 : 8);
                LampOn(0, lamp == 24 ? 20 : 18);
            };
            collect(own);
            if (ThreeBallGame()) collect(other);
            CheckRowCollected();
        }
        break;
    }
    case 24:
        AddScore(500);
        if (LampLit(0, 25)) {
            ResetLamp(0, 25, 1);
            LampOn(0, 9);
            LampOn(0, 19);
            CheckRowCollected();
        }
        break;
    case 26: {
        // The hole is worth 1,000 plus 1,000 for each lit lamp from 17 to 20: two lit give k = 3
        // and 3,000 points, four give k = 5, 5,000 points and goal 6.
        int k = 1;
        for (int lamp = 17; lamp <= 20; ++lamp)
            if (LampLit(0, lamp)) ++k;
        if (k == 5) Goal(6);
        AddScore(k * 1000);
        // Comes before the special test, so a thermometer filled by this same hit counts for goal
        // 7: level 19 with k = 5 reaches 24 and lights the lamp in time.
        if (ThreeBallGame()) AdvanceThermometer(k);
        if (LampLit(0, kLampSpecial)) Goal(7);
        mKickOutTimer = 1000;
        break;
    }
    case 27:
    case 28:
    case 29:
    case 30:
        AddScore(10);
        break;
    default:
        break;
    }
}

void CPBTableEstrovel::OnSwitchClosedTilted(int w) {
    // Update counts this timer down whether or not the table is tilted.
    if (w == 26) mKickOutTimer = 1000;
}

// ---------------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------------

int CPBTableEstrovel::Update() {
    using namespace estrovel;
    StepScoreReels();
    if (CountDown(mFlashTimer)) {
        LampOn(kGroupFlash, 28);
        LampOn(kGroupFlash, 29);
    }
    // Clears the five ball lamps before lighting one, so no earlier ball's lamp stays on. With 5
    // balls per game and 3 left, ball is 2 and lamp 36 lights; the clamp keeps the index within 34
    // to 38.
    for (int lamp = 34; lamp <= 38; ++lamp) LampOff(kGroupBackglass, lamp);
    if (mGameRunning) {
        int ball = BallsPerGame() - CurrentBallsLeft();
        ball = ball < 0 ? 0 : (ball > 4 ? 4 : ball);
        LampOn(kGroupBackglass, 34 + ball);
    }
    if (CurrentScore() >= 100000)
        LampOn(kGroupBackglass, 30);
    else
        LampOff(kGroupBackglass, 30);

    // The timers below stand still in a frame where the base update returns 0; the reels, flash
    // and backglass lamps above have already been handled.
    if (!CPBTable::Update()) return 0;

    // Repeated in each tilted frame, so thermometer gains cannot survive the tilt.
    if (gTilted) {
        mThermometer = 0;
        LampOff(0, kLampSpecial);
        LampOn(kGroupBackglass, 32);
    } else {
        LampOff(kGroupBackglass, 32);
    }
    CountDown(mReels.stepTimer);
    StepReleaseTimers(1, 6);
    if (CountDown(mKickOutTimer)) {
        OnSolenoid(kSolKickOut, 1);
        mRelease[kSolKickOut] = kReelPulseMs;
    }
    if (CountDown(mSoundKickTimer)) {
        PlayChime(Sound(6));
        OnSolenoid(kSolKickBack, 1);
        mRelease[kSolKickBack] = kReelPulseMs;
    }
    // Performs one queued step and rearms for 100 while more remain, so 500 points give five
    // separate steps. If the timer ends with a count of 0, the decrement gives -1, which must go
    // back to 0: AddScore arms the timer only at exactly 0.
    if (CountDown(mAlternateTimer)) {
        StepAlternatingLamps();
        --mPendingSteps;
        mAlternateTimer = mPendingSteps > 0 ? 100 : 0;
        if (mPendingSteps < 0) mPendingSteps = 0;
    }
    StepGameState();
    return 1;
}

int CPBTableEstrovel::Init() {
    if (!CPBTable::Init()) return 0;
    return InitRules();
}

int CPBTableEstrovel::InitRules() {
    using namespace estrovel;
    mBackglass = Bitmap(Hud(0));
    mReelStrip = Bitmap(Hud(1));
    mPlate = Bitmap(Hud(8));
    mSideStrip = Bitmap(Hud(9));
    mThermometerPicture = Bitmap(Hud(10));
    mSpecialPicture = Bitmap(Hud(11));
    for (int i = 0; i < 4; ++i) mTiles[i] = FindTile(kDropTiles[i]);
    mFlashTimer = 0;
    ClearReels();
    SetObjectTexture(kBackglass, kBackglassTexture);
    return 1;
}

int CPBTableEstrovel::StartNewGame(int start) {
    using namespace estrovel;
    CPBTable::StartNewGame(start);
    ClearPlayerBlocks();
    Cabinet_ArmCoinPulses(gNumPlayers);
    for (int32_t& timer : mRelease) timer = 0;
    mKickOutTimer = mReels.stepTimer = mAlternateTimer = 0;
    mReels.settled = 0;
    mThermometer = mCornerHits = mPair511 = mPair612 = mPendingSteps = 0;
    mGameRunning = 1;
    // Lights one side of each alternating group and the four row lamps 24 to 27. The list of lamps
    // put out below must hold the opposite sides, or StepAlternatingLamps would toggle partners in
    // unison.
    for (int lamp : {24, 25, 26, 27, 23, 15, 14, 3, 2}) LampOn(0, lamp);
    LampOn(kGroupFlash, 28);
    LampOn(kGroupFlash, 29);
    for (int lamp : {0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21, 22}) LampOff(0, lamp);
    for (int lamp : {31, 32, 30}) LampOff(kGroupBackglass, lamp);
    LampOn(kGroupBackglass, 33);
    for (int lamp = 34; lamp <= 38; ++lamp) LampOff(kGroupBackglass, lamp);
    StopAllSounds();
    // Must follow the lamp and counter setup, because the saved blocks are what RestorePlayerState
    // later brings back.
    SaveAllPlayers();
    mGameState = kPBGameSetUp;
    mReels.fast = 1;
    return 1;
}

int CPBTableEstrovel::GameOver(int value) {
    using namespace estrovel;
    LampOff(kGroupBackglass, 33);
    LampOff(kGroupBackglass, 30);
    LampOn(kGroupBackglass, 31);
    // Makes Update keep the ball lamps dark.
    mGameRunning = 0;
    return CommonGameOver(value);
}

int CPBTableEstrovel::OnBallDrained(CPBBallBase*) {
    return DrainToBallEnd();
}

int CPBTableEstrovel::BeginBall(int) {
    // Passes the address of mScoreAtBallStart, the value AddScore hands to CheckScoreGoals.
    return LaunchNextBall(&mScoreAtBallStart);
}

int CPBTableEstrovel::GetTrackedBall() {
    return TrackBall(estrovel::gModule.trackedBall, 0, -1);
}

// ---------------------------------------------------------------------------------------------
// Players
// ---------------------------------------------------------------------------------------------

int CPBTableEstrovel::SavePlayerState(int player) {
    if (player < 0 || player >= kPBPlayers) return 1;
    const int32_t members[6] = {mThermometer, mCornerHits, mPair511, mPair612, 0, mPendingSteps};
    for (int w = 0; w < 6; ++w) PutWord(player, w, members[w]);
    for (int lamp = 0; lamp <= 27; ++lamp) PutWord(player, 6 + lamp, LampWord(0, lamp));
    PutWord(player, 34, LampWord(estrovel::kGroupFlash, 28));
    PutWord(player, 35, LampWord(estrovel::kGroupFlash, 29));
    for (int t = 0; t < 4; ++t) PutWord(player, 36 + t, TileDownWord(mTiles[t]));
    return 1;
}

int CPBTableEstrovel::RestorePlayerState(int player) {
    if (player < 0 || player >= kPBPlayers) return 1;
    mThermometer = GetWord(player, 0);
    mCornerHits = GetWord(player, 1);
    mPair511 = GetWord(player, 2);
    mPair612 = GetWord(player, 3);
    mPendingSteps = GetWord(player, 5);
    for (int lamp = 0; lamp <= 27; ++lamp) RestoreLamp(0, lamp, GetWord(player, 6 + lamp));
    RestoreLamp(estrovel::kGroupFlash, 28, GetWord(player, 34));
    RestoreLamp(estrovel::kGroupFlash, 29, GetWord(player, 35));
    for (int t = 0; t < 4; ++t) RestoreTile(mTiles[t], GetWord(player, 36 + t));
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Heads-up display
// ---------------------------------------------------------------------------------------------

int CPBTableEstrovel::DrawHud() {
    using namespace estrovel;
    CPBTable::DrawHud();
    ReelHudFrame f;
    if (!HudFrameNow(&f)) return 1;
    const float P = f.panelLeft, T = f.top, Lx = f.left;
    static const int kReelX[kReelCount] = {0, 70, 139, 208, 278};
    // Drawn before the backglass, which goes over the reels. The shown value selects the vertical
    // position in the strip.
    for (int k = 0; k < kReelCount; ++k)
        Quad(mReelStrip, 15, mReels.shown[k], 48, 47, P + f.F(144 + kReelX[k]), T + f.F(31), f.F(37),
             f.F(50));
    Quad(mBackglass, 0, 0, 512, 199, P, T, f.F(512), f.F(199));
    if (CurrentScore() >= 100000) Quad(mPlate, 0, 0, 110, 33, P + f.F(128), T + f.F(103), f.F(110), f.F(33));
    Quad(mSideStrip, 0, 0, 64, 426, Lx, T, f.F(64), f.F(426));
    mBallPicture = Bitmap(Hud(2 + HudBallNumber()));
    Quad(mBallPicture, 0, 0, 32, 32, P + f.F(328), T + f.F(103) - f.F(2), f.F(32), f.F(32));
    // The column grows upwards from a fixed bottom at 375: level 10 gives a height of 120 and a
    // top at 255. A full thermometer uses 282, not the 288 that 12 per level would give.
    const int32_t h = mThermometer >= kThermometerFull ? 282 : 12 * mThermometer;
    Quad(mThermometerPicture, 0, 0, 12, float(h), Lx + f.F(31), T + f.F(375 - h), f.F(12), f.F(h));
    if (LampLit(0, kLampSpecial))
        Quad(mSpecialPicture, 0, 0, 64, 58, f.centredLeft, T - 10.0f, f.F(64), f.F(58));
    return 1;
}

/*
 * Plays the rules of a reel table and drives its score displays. A closed switch scores, changes
 * lamps that decide what later switches pay, and builds up a bonus and its multiplier. A drained
 * ball starts the bonus count, which Update pays out step by step; while mBonusStepTimer runs, the
 * saucer eject and the next ball wait. GameOver likewise answers 0 until its sound has ended.
 * BeginBall sets the bonus, lane lamps and target banks afresh.
 */
#include "tables/nonrom/Zalemburg.h"

#include "emu/core/EmuHW.h"
#include "engine/CResourceManager.h"
#include "engine/Random.h"
#include "platform/BitmapHeader.h"
#include "platform/CPCApp.h"
#include "platform/FrameTiming.h"
#include "platform/MeshModel.h"
#include "platform/TextureLoader.h"
#include "table/CPBPlayerInfo.h"
#include "table/CabinetButtons.h"
#include "table/GUIDuzerizLCDDisplay.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/TableForms.h"

namespace zalemburg {

const uint16_t kDigitCodes[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x67};

const CVector3 kHeadTracking[2][4] = {{{-17.0f, -4057.0f, 5000.0f},
                                       {-17.0f, -3991.0f, 6000.0f},
                                       {-17.0f, -3680.0f, 7000.0f},
                                       {-17.0f, -3900.0f, 4000.0f}},
                                      {{-17.0f, -771.0f, 767.0f},
                                       {-17.0f, -710.0f, 767.0f},
                                       {-17.0f, -673.0f, 767.0f},
                                       {-17.0f, -848.0f, 767.0f}}};

const ReelTableProfile kProfile = {
    kTableId, "CPBTableZalemburg", kReelRowsLow, 0, 0, kHeadTracking, nullptr, 0,
};

// The lamps of the multiplier 2x to 5x.
constexpr int kLampMultiplier[4] = {17, 18, 16, 15};

// The first alphanumeric position of each player's six digits (most significant first, every
// third position).
constexpr int kScorePosition[4] = {0, 24, 1, 25};

} // namespace zalemburg

CPBTableZalemburg::CPBTableZalemburg(int tableId) : CPBReelTable(tableId, zalemburg::kProfile) {
    mScoreHud.mPanelsReady = 0;
}

CPBTableZalemburg::~CPBTableZalemburg() {
    ReleaseLcdDisplay();
    // A sound still playing must not report its end to a table that is gone.
    TableSound_SetPendingDone(nullptr, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Lamps, solenoids, sounds
// ---------------------------------------------------------------------------------------------

int CPBTableZalemburg::ResetLampGroup0() {
    // Lamp 0, the extra ball, goes out here, so this must run after OnBallDrained has read it. The
    // bonus lamps 19 to 29 are not touched.
    for (int lamp : {0, 1, 2, 7, 8, 13, 14, 15, 16, 18, 17, 30}) LampOff(0, lamp);
    for (int lamp : {12, 11, 9, 10, 5, 6, 4, 3}) LampOn(0, lamp);
    return 1;
}

void CPBTableZalemburg::PulseSolenoid(int n, int ms) {
    OnSolenoid(n, 1);
    if (n >= 0 && n < kReelReleaseTimers) mRelease[n] = ms;
}

void CPBTableZalemburg::ToggleMultiplierLamp() {
    ToggleLamp(0, 2);
}

int CPBTableZalemburg::PlayVoice(RSID sound, int lock) {
    // A locked sound refuses the new one. The old end callback is removed before the new sound
    // registers its own, so the end of a cut-off sound is not taken for the end of the new one.
    if (mVoiceLocked) return 0;
    StopAllSounds();
    TableSound_SetPendingDone(nullptr, nullptr);
    TableSound_PlayWithCallback(sound, this, OnVoiceEnded);
    mLastVoice = sound;
    mVoiceLocked = lock;
    return 1;
}

// Update also calls this directly when the game-over sound gives no end. The started flag tells
// that sound from earlier ones, whose end must not let GameOver finish.
int CPBTableZalemburg::OnVoiceEnded(void* context) {
    CPBTableZalemburg* table = static_cast<CPBTableZalemburg*>(context);
    if (!table) return 1;
    table->mVoiceLocked = 0;
    if (table->mGameOverVoiceStarted) table->mGameOverVoiceDone = 1;
    return 1;
}

int32_t CPBTableZalemburg::StepDelay() const {
    // Clamped to keep the index within the five entries: 3x gives 97, and anything above 5 reads
    // the entry for 5x.
    const int m = mBonusMultiplier < 1 ? 1 : (mBonusMultiplier > 5 ? 5 : mBonusMultiplier);
    return mBonusStepDelay[m - 1];
}

int32_t CPBTableZalemburg::SoundPeriod() const {
    const int m = mBonusMultiplier < 1 ? 1 : (mBonusMultiplier > 5 ? 5 : mBonusMultiplier);
    return mBonusSoundPeriod[m - 1];
}

// ---------------------------------------------------------------------------------------------
// Scoring, the bonus and the multiplier
// ---------------------------------------------------------------------------------------------

void CPBTableZalemburg::AddPoints(int32_t points) {
    // The goals follow the score the player has after the points (none are added while tilted).
    const uint64_t before = CurrentScore();
    HudAddScore(points);
    const uint64_t after = CurrentScore();
    // Comparing the score on both sides of the addition sends a goal on the crossing alone:
    // 499,000 + 2,000 sends goal 4, the next 2,000 does not.
    if (before < 500000 && after >= 500000) Goal(4);
    if (before < 3000000 && after >= 3000000) Goal(9);
}

void CPBTableZalemburg::AdvanceBonus() {
    // Lamps 19 to 27 show units 1 to 9, 28 the ten and 29 the twenty. Going from 4 to 5 puts out
    // 22 and lights 23; at 10 lamp 28 replaces 27, and at 11 lamp 19 joins it. Reaching 20 also
    // lights 14, which lets switch 24 collect the bonus.
    if (mBonus >= zalemburg::kMaxBonus) return;
    ++mBonus;
    const int d = mBonus % 10;
    if (d == 1) {
        LampOn(0, 19);
    } else if (d >= 2) {
        LampOff(0, 17 + d);
        LampOn(0, 18 + d);
    } else {
        LampOff(0, 27);
        if (mBonus == 20) {
            LampOff(0, 28);
            LampOn(0, 29);
            LampOn(0, 14);
        } else if (mBonus == 10) {
            LampOn(0, 28);
        }
    }
}

void CPBTableZalemburg::CountBonusUnit() {
    // Mirrors AdvanceBonus, working from the value before the decrement: at 20, lamp 29 gives way
    // to 28 and 27, which show 19. It needs at least one unit, which Update tests first.
    const int d = mBonus % 10;
    if (d == 0) {
        if (mBonus == 20) {
            LampOff(0, 29);
            LampOn(0, 28);
        } else if (mBonus == 10) {
            LampOff(0, 28);
        }
        LampOn(0, 27);
    } else if (d >= 2) {
        LampOff(0, 18 + d);
        LampOn(0, 17 + d);
    } else {
        LampOff(0, 19);
    }
    --mBonus;
    if (mBonus == 0) PlayItem(zalemburg::kSoundBonusEmpty);
    // Restarted even at 0 units, because the next expiry is where Update finds the bonus empty and
    // ends the count.
    mBonusStepTimer = StepDelay();
}

// A unit takes as many steps of 1,000 as the multiplier, so 12 units at 3x are 36 steps and 36,000
// points.
void CPBTableZalemburg::BonusStep() {
    ++mBonusUnitSteps;
    AddPoints(1000);
    mBonusCollected += 1000;
    // The sum covers the whole ball, saucer and end-of-ball counts together. Goal 3 is sent again
    // on each step from 75,000 on; goal 8 needs the exact sum, which steps of 1,000 cannot jump
    // over.
    if (mBonusCollected >= 75000) Goal(3);
    if (mBonusCollected == 145000) Goal(8);
    if (mBonusUnitSteps == mBonusMultiplier) {
        mBonusUnitSteps = 0;
        CountBonusUnit();
    } else {
        mBonusStepTimer = StepDelay();
    }
}

void CPBTableZalemburg::StartBonusCount() {
    // Armed even with no units, so that Update still ends the count and clears gTiltSuppressed one
    // delay later.
    mBonusStepTimer = StepDelay();
    mBonusCounting = 1;
    gTiltSuppressed = 1;
    PlayItem(zalemburg::kSoundBonusCount + mBonusMultiplier);
    mBonusSoundTimer = SoundPeriod();
}

void CPBTableZalemburg::AdvanceMultiplier() {
    using namespace zalemburg;
    if (mBonusMultiplier >= kMaxMultiplier) return;
    // Moves one lamp along kLampMultiplier: going from 3x to 4x puts out 18 and lights 16. At 1x
    // there is no lamp to put out.
    if (mBonusMultiplier >= 2) LampOff(0, kLampMultiplier[mBonusMultiplier - 2]);
    LampOn(0, kLampMultiplier[mBonusMultiplier - 1]);
    ++mBonusMultiplier;
    if (mBonusMultiplier == kMaxMultiplier) Goal(1);
}

void CPBTableZalemburg::ScoreLane(int lampA, int lampB) {
    using namespace zalemburg;
    // lampA decides and lampB follows it. A lit lane pays 5,000 and goes dark; a dark one pays by
    // game length. Once 12, 11, 9 and 10 are all dark, lamp 7 arms switch 9.
    if (LampLit(0, lampA)) {
        PlayItem(kSoundSaucer);
        AddPoints(5000);
        LampOff(0, lampA);
        LampOff(0, lampB);
    } else {
        PlayItem(kSoundLaneA + RandomNext() % 2);
        AddPoints(mGameBalls == 3 ? 2000 : 500);
    }
    AdvanceBonus();
    if (GetLampMode(0, 12) == 0 && GetLampMode(0, 11) == 0 && GetLampMode(0, 9) == 0 && GetLampMode(0, 10) == 0)
        LampOn(0, 7);
}

void CPBTableZalemburg::HitDropTarget(int bank, int target) {
    using namespace zalemburg;
    PlayItem(kSoundTarget);
    if (bank == kBankA) {
        // The early return leaves the bank's award and reset timer to the target that completes
        // it.
        mBankADown[target] = 1;
        for (int32_t down : mBankADown)
            if (!down) return;
        mBankResetTimerA = 1000;
        PlayItem(kSoundBank);
        AddPoints(5000);
        return;
    }
    int32_t* flags = bank == kBankB ? mBankBDown : mBankCDown;
    const int count = bank == kBankB ? 4 : 3;
    flags[target] = 1;
    for (int t = 0; t < count; ++t)
        if (!flags[t]) return;
    // Banks B and C share this timer and solenoid 10, so completing either one clears the flags of
    // both.
    mBankResetTimerB = 1000;
    PlayItem(kSoundBank);
    AddPoints(mGameBalls == 3 ? 10000 : 5000);
    LampOn(0, 8);
    // Arms an extra ball unless one is already lit: 13 for switch 12 after bank B, 30 for switch
    // 11 after bank C.
    if (!LampLit(0, 0)) LampOn(0, bank == kBankB ? 13 : 30);
}

void CPBTableZalemburg::LightExtraBall() {
    // Lighting lamp 0 is the award; OnBallDrained turns it into a ball. The counter is cleared by
    // a new game, not a new ball, so goal 5 comes with the third award of a game.
    LampOn(0, 0);
    Goal(2);
    if (++mExtraBallsAwarded == 3) Goal(5);
}

// ---------------------------------------------------------------------------------------------
// Switches
// ---------------------------------------------------------------------------------------------

void CPBTableZalemburg::OnSwitchClosed(int w) {
    using namespace zalemburg;
    const bool three = mGameBalls == 3;
    auto toggle = [this]() {
        // At the top multiplier lamp 2 is no longer toggled. The target that reached the top put
        // it out, so bank A targets advance the bonus from then on.
        if (mBonusMultiplier != kMaxMultiplier) ToggleMultiplierLamp();
    };
    auto randomLane = [this]() { PlayItem(kSoundLaneA + RandomRange(0, 1)); };
    // Closings of 8, 40 and 41 alone leave lamp 1 lit. Switch 8 therefore advances the bonus as
    // long as no other switch has closed since 40 or 41 lit it.
    if (LampLit(0, 1) && w != 8 && w != 40 && w != 41) LampOff(0, 1);
    switch (w) {
    case 1:
    case 2:
        AddPoints(three ? 2000 : 200);
        PlayItem(kSoundSwitch);
        PulseSolenoid(w + 1, 100);
        toggle();
        break;
    case 3:
        AddPoints(2000);
        PlayItem(kSoundTarget);
        PulseSolenoid(4, 100);
        toggle();
        break;
    case 4:
        AddPoints(10);
        PlayItem(kSoundSmall);
        PulseSolenoid(5, 100);
        break;
    case 5:
    case 6:
    case 7:
    case 45:
    case 46:
    case 47:
    case 48:
    case 49:
        AddPoints(10);
        PlayItem(kSoundSmall);
        break;
    case 8:
        AddPoints(100);
        PlayItem(kSoundSwitch);
        if (LampLit(0, 1)) AdvanceBonus();
        break;
    case 9:
        AddPoints(500);
        randomLane();
        AdvanceBonus();
        if (LampLit(0, 7)) {
            // Relights the lanes for another round. Lamps 30 and 13 go out as well, so they cannot
            // give a second extra ball on top of the one lit here.
            for (int lamp : {12, 11, 9, 10, 5, 6, 4, 3}) LampOn(0, lamp);
            for (int lamp : {7, 30, 13}) LampOff(0, lamp);
            if (!LampLit(0, 0)) LightExtraBall();
        }
        break;
    case 10:
    case 33:
    case 34:
    case 35:
        AddPoints(500);
        randomLane();
        AdvanceBonus();
        break;
    case 11:
    case 12: {
        const int lamp = w == 11 ? 30 : 13;
        AddPoints(500);
        randomLane();
        AdvanceBonus();
        if (LampLit(0, lamp)) {
            // Both go out whichever was used, so banks B and C completed together earn one extra
            // ball, not two.
            LampOff(0, 13);
            LampOff(0, 30);
            if (w == 12) Goal(6);
            LightExtraBall();
        }
        break;
    }
    case 13:
    case 14:
    case 15:
    case 16:
        AddPoints(2000);
        if (LampLit(0, 2)) {
            LampOff(0, 2);
            if (mBonusMultiplier < kMaxMultiplier) AdvanceMultiplier();
        } else {
            AdvanceBonus();
        }
        HitDropTarget(kBankA, w - 13);
        break;
    case 17:
    case 18:
    case 19:
    case 20:
        AddPoints(2000);
        AdvanceBonus();
        HitDropTarget(kBankB, w - 17);
        break;
    case 21:
    case 22:
    case 23: {
        // Read before HitDropTarget, which can light lamp 8 itself: if the lamp was dark, the hit
        // that completes the bank still pays 2,000 and one unit, and the next pays 5,000 and
        // three.
        const bool lit = LampLit(0, 8);
        AddPoints(lit ? 5000 : 2000);
        for (int i = 0; i < (lit ? 3 : 1); ++i) AdvanceBonus();
        HitDropTarget(kBankC, w - 21);
        break;
    }
    case 24:
        AddPoints(three ? 10000 : 5000);
        PlayItem(kSoundSaucer);
        if (LampLit(0, 14)) {
            Goal(7);
            StartBonusCount();
        }
        mSaucerTimer = 1000;
        break;
    case 25:
    case 26:
        ScoreLane(12, 5);
        break;
    case 27:
    case 28:
        ScoreLane(11, 6);
        break;
    case 29:
    case 30:
        ScoreLane(9, 4);
        break;
    case 31:
    case 32:
        ScoreLane(10, 3);
        break;
    case 36:
    case 37:
        AddPoints(3000);
        PlayItem(kSoundTarget);
        break;
    case 38:
    case 39:
        AddPoints(10000);
        PlayItem(kSoundBigTarget);
        break;
    case 40:
    case 41:
        AddPoints(500);
        PlayItem(kSoundSwitch);
        AdvanceBonus();
        if (!LampLit(0, 1)) {
            LampOn(0, 1);
            Goal(0);
        }
        break;
    case 42:
    case 43:
    case 44:
        AddPoints(three ? 2000 : 200);
        PlayItem(kSoundSwitch);
        toggle();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// The frame and the game
// ---------------------------------------------------------------------------------------------

int CPBTableZalemburg::Update() {
    // Comes before the core's Update so that the score is composed also on frames that stop at the
    // next line.
    ComposeScoreDisplay();
    if (!CPBTable::Update()) return 0;
    StepReleaseTimers(1, 11);
    // The bonus test stands before CountDown, which would otherwise use up the delay during a
    // count: the saucer's wait runs only while no bonus is being paid.
    if (mSaucerTimer > 0 && mBonusStepTimer == 0 && CountDown(mSaucerTimer)) {
        LampOff(0, 14);
        PulseSolenoid(11, 100);
    }
    if (CountDown(mBonusStepTimer)) {
        // Reached one delay after the last unit, or after a start with no units.
        if (mBonus < 1) {
            mBonusCounting = 0;
            gTiltSuppressed = 0;
        } else {
            BonusStep();
        }
    }
    if (CountDown(mBonusSoundTimer) && mBonus >= 1) {
        PlayItem(zalemburg::kSoundBonusCount + mBonusMultiplier);
        mBonusSoundTimer = SoundPeriod();
    }
    if (CountDown(mBankResetTimerA)) {
        PulseSolenoid(9, 1000);
        for (int32_t& down : mBankADown) down = 0;
    }
    if (CountDown(mBankResetTimerB)) {
        PulseSolenoid(10, 1000);
        for (int32_t& down : mBankBDown) down = 0;
        for (int32_t& down : mBankCDown) down = 0;
    }
    // A game-over sound that never ends (or could not be played) ends the game after a wait.
    if (mGameOverPending && !mGameOverVoiceDone && CountDown(mGameOverWait)) {
        TableSound_SetPendingDone(nullptr, nullptr);
        OnVoiceEnded(this);
    }
    // Holds the ball cycle until the bonus is paid. A lost ball moves to set-up here and BeginBall
    // follows on the next frame; with a game over pending the state is not moved on.
    if (mBonusStepTimer == 0 && mGameState != kPBGameNone) {
        if (mGameState == kPBGameBallDrained) {
            if (OnBallLost(1) && !mGameOverPending) mGameState = kPBGameSetUp;
            return 1;
        }
        if (mGameState == kPBGameSetUp) BeginBall(1);
    }
    return 1;
}

int CPBTableZalemburg::Init() {
    if (!CPBTable::Init()) return 0;
    return InitRules();
}

int CPBTableZalemburg::InitRules() {
    mScoreHud.Init();
    mEnabled = 0;
    CPBTable::SetObjectTexture(zalemburg::kBackglass, 1, zalemburg::kBackglassTexture);
    CreateLcdDisplay();
    return 1;
}

int CPBTableZalemburg::Shutdown() {
    // The destructor calls this again, which works because the pointer is null after the first
    // release.
    ReleaseLcdDisplay();
    TableSound_SetPendingDone(nullptr, nullptr);
    return 1;
}

int CPBTableZalemburg::StartNewGame(int start) {
    CPBTable::StartNewGame(start);
    Cabinet_ArmCoinPulses(gNumPlayers);
    mExtraBallsAwarded = 0;
    mGameBalls = mBallsPerGame;
    mBonus = mBonusCollected = mBonusUnitSteps = mBonusCounting = 0;
    mBonusMultiplier = 1;
    // The lock must be cleared before PlayVoice below, or a game-over sound still holding it would
    // keep the start sound from playing.
    mVoiceLocked = mGameOverVoiceStarted = mGameOverPending = mGameOverVoiceDone = 0;
    mGameOverWait = 0;
    gTiltSuppressed = 0;
    // Delays shrink as the multiplier grows: a 5x unit takes 5 * 83 = 415, not five times the 172
    // of 1x. Each period is close to the length of one unit, so the sound repeats about once a
    // unit.
    static const int32_t kDelays[5] = {172, 116, 97, 90, 83};
    static const int32_t kPeriods[5] = {172, 233, 299, 361, 418};
    for (int m = 0; m < 5; ++m) {
        mBonusStepDelay[m] = kDelays[m];
        mBonusSoundPeriod[m] = kPeriods[m];
    }
    // BeginBall does not reset the bonus lamps, so those left from an unfinished game go out here.
    for (int lamp = 19; lamp <= 29; ++lamp) LampOff(0, lamp);
    for (int lamp = 31; lamp <= 35; ++lamp) LampOn(0, lamp);
    CPBTable::Enable();
    mGameState = kPBGameSetUp;
    TableSound_SetPendingDone(nullptr, nullptr);
    StopAllSounds();
    PlayVoice(zalemburg::kSoundBase + zalemburg::kSoundGameStart, 0);
    for (int lamp = 37; lamp <= 40; ++lamp) LampOff(1, lamp);
    LampOn(1, 36);
    return 1;
}

int CPBTableZalemburg::GameOver(int value) {
    LampOff(1, 36);
    LampOn(1, 37);
    // Armed on the first call alone, so repeated calls cannot put the end off.
    if (!mGameOverPending) mGameOverWait = zalemburg::kGameOverSoundWait;
    mGameOverPending = 1;
    if (!mGameOverVoiceStarted) {
        PlayVoice(zalemburg::kSoundBase + zalemburg::kSoundGameOver, 1);
        mGameOverVoiceStarted = 1;
    }
    if (!mGameOverVoiceDone) return 0;
    return CommonGameOver(value);
}

int CPBTableZalemburg::OnBallDrained(CPBBallBase*) {
    if (LampLit(0, 0)) {
        CPBPlayerInfo* players = CPBPlayerInfo::Instance();
        // A player number out of range counts as the first player. The ball is added before the
        // core handles the drain.
        const int player = mCurrentPlayer >= 0 && mCurrentPlayer < kPBPlayers ? mCurrentPlayer : 0;
        players->SetBallsLeft(player, players->GetBallsLeft(player) + 1);
    }
    if (gTilted) {
        // A tilt forfeits the bonus, so no count runs to put these lamps out one by one.
        mBonus = 0;
        mBonusMultiplier = 1;
        for (int lamp : {15, 16, 18, 17}) LampOff(0, lamp);
        for (int lamp = 19; lamp <= 29; ++lamp) LampOff(0, lamp);
        LampOff(0, 14);
    } else {
        StartBonusCount();
    }
    mGameState = kPBGameBallDrained;
    return CPBTable::OnBallDrained(nullptr);
}

int CPBTableZalemburg::BeginBall(int) {
    gTiltSuppressed = 0;
    mBonus = mBonusCollected = mBonusUnitSteps = mBonusCounting = 0;
    mBonusMultiplier = 1;
    ResetLampGroup0();
    PulseSolenoid(9, 100);
    PulseSolenoid(10, 100);
    for (int32_t& down : mBankADown) down = 0;
    for (int32_t& down : mBankBDown) down = 0;
    for (int32_t& down : mBankCDown) down = 0;
    // Stops timers left from the last ball, which would otherwise eject or count during this one.
    mSaucerTimer = mBonusStepTimer = mBonusSoundTimer = 0;
    LaunchBall(nullptr);
    // Update launches in the set-up state, so leaving it here prevents a second launch.
    mGameState = kPBGameBallInPlay;
    return 1;
}

float CPBTableZalemburg::GetLightLevel(int kind, int index) {
    return TableForm_LightLevelTwoGroups(this, kind, index);
}

// ---------------------------------------------------------------------------------------------
// The segment display
// ---------------------------------------------------------------------------------------------

void CPBTableZalemburg::CreateLcdDisplay() {
    using namespace zalemburg;
    for (int i = 0; i < kLcdSlots; ++i) mLcdCellX[i] = mLcdCellY[i] = mLcdCellKind[i] = 0;
    for (int i = 0; i <= kLcdCells; ++i) mLcdCellKind[i] = 2;
    static const int32_t kX[6] = {10, 45, 80, 115, 150, 185};
    static const int32_t kXRight[6] = {412, 447, 482, 517, 552, 587};
    auto cell = [this](int i, int32_t x, int32_t y) {
        mLcdCellX[i] = x;
        mLcdCellY[i] = y;
        mLcdCellKind[i] = 1;
    };
    // Each six-digit score sits in a block of eight cells, starting at 0, 8, 16 and 24; the last
    // two cells of a block are not placed.
    for (int i = 0; i < 6; ++i) {
        cell(i, kX[i], 22);
        cell(8 + i, kXRight[i], 22);
        cell(16 + i, kX[i], 99);
        cell(24 + i, kXRight[i], 99);
    }
    cell(32, 234, 99);
    cell(33, 270, 99);
    cell(35, 323, 99);
    cell(36, 357, 99);

    CResourceManager* resources = CResourceManager::Instance();
    resources->SetCurrentGroup(kLcdName);
    resources->LoadResource(kLcdPackage);
    if (!mLcdDisplay) {
        mLcdDisplay = new GUIDuzerizLCDDisplay(kLcdPackage, kLcdCells, mLcdCellX, mLcdCellY, mLcdCellKind, kLcdPanel);
        mLcdDisplay->SetName(kLcdName);
        mLcdDisplay->LoadResources();
    }
    // Stays null when the backglass or its model is not found; ComposeScoreDisplay then skips the
    // texture.
    mBackglassMaterial = nullptr;
    if (CPBTableObject* backglass = FindObject(kBackglass))
        if (backglass->GetActor() && backglass->mModel)
            mBackglassMaterial = MeshHeader_MaterialRecord(static_cast<const MeshHeader*>(backglass->mModel), 0);
}

int CPBTableZalemburg::ReleaseLcdDisplay() {
    CResourceManager::Instance()->UnloadResource(zalemburg::kLcdReleased);
    delete mLcdDisplay;
    mLcdDisplay = nullptr;
    mBackglassMaterial = nullptr;
    return 1;
}

void CPBTableZalemburg::WritePosition(int position, int digit) {
    if (position < 0 || position >= EMU_ALPHA_POSITIONS * EMU_ALPHA_ROWS) return;
    const uint16_t code = digit >= 0 && digit <= 9 ? zalemburg::kDigitCodes[digit] : 0;
    EMUIO.AlphaSegments[position / EMU_ALPHA_ROWS][position % EMU_ALPHA_ROWS] = code;
}

void CPBTableZalemburg::ComposeScoreDisplay() {
    using namespace zalemburg;
    const int players = gNumPlayers < 1 ? 1 : (gNumPlayers > 4 ? 4 : gNumPlayers);
    for (int p = 0; p < players; ++p) {
        uint64_t score = GetPlayerScore(p);
        // Fills from the last digit back, so short scores get leading zeros and digits above six
        // drop out: 1,234,567 shows 234567. Player three's last digit goes to position 1 + 3 * 5 =
        // 16.
        for (int i = 5; i >= 0; --i, score /= 10) WritePosition(kScorePosition[p] + 3 * i, int(score % 10));
    }
    const int32_t left = CurrentBallsLeft();
    // Turns balls left into the ball number: in a 5-ball game, 2 left is ball 4. None left would
    // give 6, hence the cap at 5; results below 0 are written as 0.
    int32_t ball = mGameBalls == 5 ? 6 - left : 4 - left;
    const int32_t most = mGameBalls == 5 ? 5 : 3;
    if (ball > most) ball = most;
    WritePosition(14, ball < 0 ? 0 : ball);
    for (int position : {11, 2, 5}) WritePosition(position, 0);

    GUIDuzerizLCDDisplay* lcd = mLcdDisplay;
    if (!lcd) return;
    // The two buffers take turns, one per call. An index above 1 falls back to 0, and without a
    // buffer the bitmap set earlier stays.
    const int index = lcd->mBufferIndex > 1 ? 0 : lcd->mBufferIndex;
    if (lcd->mBuffers[index]) lcd->mQuadMain.bitmap = lcd->mBuffers[index];
    lcd->mBufferIndex = uint8_t(index ^ 1);
    lcd->ComposeDigits();
    BitmapHeader* current = lcd->mQuadMain.bitmap;
    if (!current) return;
    if (current->flags2 & kBitmapDynamic) Bitmap_UpdateTexture(current);
    if (mBackglassMaterial) MeshMaterial_SetTexture(mBackglassMaterial, 0, current);
}

// ---------------------------------------------------------------------------------------------
// The score display of the heads-up display
// ---------------------------------------------------------------------------------------------

int CPBTableZalemburg::LayoutScoreDisplay() {
    // Values for the small screen class; the medium class doubles them and the large class
    // doubles them again.
    const int cls = gDisplayClass < 0 ? 0 : (gDisplayClass > 2 ? 2 : gDisplayClass);
    const int16_t k = int16_t(1 << cls);
    PBScoreLayout& l = mScoreHud.mLayout;
    l = {};
    l.panelRsid = RSID(3635 + cls);
    l.digitCount = 6;
    l.digitWidth = uint16_t(14 * k);
    l.digitHeight = uint16_t(18 * k);
    for (int p = 0; p < 4; ++p) {
        PBScorePanelLayout& panel = l.panels[p];
        // Two columns by two rows: player four (p = 3) stands at 116, 30 in the small class and at
        // 464, 120 in the large.
        panel.x = int16_t((p % 2 == 0 ? 10 : 116) * k);
        panel.y = int16_t((p < 2 ? 10 : 30) * k);
        panel.w = int16_t(104 * k);
        panel.h = int16_t(18 * k);
        panel.srcX = 0;
        panel.srcY = int16_t(p * 18 * k);
        // The highlighted strips lie below the four plain ones in the picture, 4 * 18 = 72 further
        // down.
        panel.highlightSrcY = int16_t((72 + p * 18) * k);
        for (int d = 0; d < 6; ++d) {
            // Digit 0 is the rightmost: 90 for d = 0 down to 20 for d = 5, before scaling.
            panel.digitX[d] = int16_t((90 - 14 * d) * k);
            panel.digitY[d] = int16_t(2 * k);
        }
    }
    l.ballX = int16_t(116 * k);
    l.ballY = int16_t(52 * k);
    l.creditX = int16_t(94 * k);
    l.creditY = int16_t(52 * k);
    return 1;
}

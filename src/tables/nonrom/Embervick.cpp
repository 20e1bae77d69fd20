/*
 * Runs the rules of a table with five banks of three targets, up to three balls in play and a
 * clock that counts down while one ball is left. Switch closures pass the filter in SetSwitch and
 * reach OnSwitchClosed, which scores, lights lamps and sets timers; Update counts those timers
 * down and does the delayed work. BeginBall starts a number animation that leads into play, and
 * the last drain starts a stepwise bonus that BallChangeReady waits for. The display value and the
 * intro and time-up flags live in the module-wide gEmbervick. Each update also writes scores and
 * clock as segment words and puts the composed picture on the display mesh.
 */
#include "tables/nonrom/Embervick.h"

#include "tables/common/TableForms.h"

#include "emu/core/EmuHW.h"
#include "engine/CResourceManager.h"
#include "engine/SafeArea.h"
#include "platform/BitmapHeader.h"
#include "platform/CPCApp.h"
#include "platform/MeshModel.h"
#include "platform/TextureLoader.h"
#include "table/GUIDuzerizLCDDisplay.h"
#include "platform/CSoundManager.h"
#include "platform/FrameTiming.h"
#include "table/CPBPlayerInfo.h"
#include "table/CabinetButtons.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"

// hudValue has three uses in turn: the number of the intro animation, the clock in seconds, and
// the seconds still to be paid out as bonus.
EmbervickModule gEmbervick = {};

void Embervick_ResetModule() {
    gEmbervick = {};
}

// The index is the digit itself; WriteCell rejects values outside 0 to 9 before reading here.
const uint16_t kEmbervickDigitSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7C, 0x07, 0x7F, 0x67};

namespace embervick {

// The package goes in the high 16 bits and the item in the low 16.
RSID SoundId(int item) {
    return (RSID(kSoundPackage) << 16) | RSID(item);
}

CSoundManager* Sounds() {
    return TableSound_GetManager();
}

// A bank's first lamp, its progress lamps follow it; its group-1 lamp (-1: none).
constexpr int kFirstLamp[kBanks] = {3, 8, 13, 18, 23};
constexpr int kGroupOneLamp[kBanks] = {29, 32, 30, 35, -1};
constexpr int kBlinkState = 11;

const CVector3 kHeadTracking[2][4] = {{{-1.0f, -3165.0f, 3500.0f},
                                       {-1.0f, -3252.0f, 4500.0f},
                                       {-1.0f, -3111.0f, 5500.0f},
                                       {-1.0f, -2839.0f, 2500.0f}},
                                      {{-1.0f, -1186.0f, 767.0f},
                                       {-1.0f, -964.0f, 767.0f},
                                       {-1.0f, -794.0f, 767.0f},
                                       {-1.0f, -1489.0f, 767.0f}}};

const ReelTableProfile kProfile = {
    kTableId, "CPBTableEmbervick", kReelRowsLow, 0, 0, kHeadTracking, nullptr, 0,
};

// The six lamps of the restart and one-ball features (group, lamp).
constexpr int kRestartLamps[6][2] = {{0, 0}, {0, 2}, {0, 1}, {1, 31}, {1, 33}, {1, 34}};

} // namespace embervick

CPBTableEmbervick::CPBTableEmbervick(int tableId) : CPBReelTable(tableId, embervick::kProfile) {}

CPBTableEmbervick::~CPBTableEmbervick() {
    ReleaseLcd();
    // A sound still playing must not report its end to a table that is gone.
    TableSound_SetPendingDone(nullptr, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Lamps, solenoids, sounds
// ---------------------------------------------------------------------------------------------

void CPBTableEmbervick::Blink(int group, int lamp, int ms) {
    // A lamp outside the tables or missing from its group is ignored, so callers need not check.
    if (group < 0 || group >= kPBLampGroups || lamp < 0 || lamp >= kPBLampSetLamps || !mLampGroups[group])
        return;
    CPBLampBase* l = mLampGroups[group]->lamps[lamp];
    if (!l) return;
    l->value = 1;
    // Equal times give an even blink: 150 is 150 ms on and 150 ms off. Phase and timer restart
    // below, and ApplyState comes last so that it works on the new values.
    l->onTime = l->offTime = ms;
    l->state = embervick::kBlinkState;
    l->blinkPhase = 1;
    l->blinkTimer = 0;
    l->ApplyState();
}

// Leaves out lamp 28 of group 0, which marks the all-banks award and has to last until BonusStep
// clears it. Lamp 35 of group 1 is left out too; the callers go on to light it through
// ShowBankLamps.
int CPBTableEmbervick::ResetLampGroup0() {
    for (int lamp = 0; lamp <= 27; ++lamp) LampOff(0, lamp);
    for (int lamp = 29; lamp <= 34; ++lamp) LampOff(1, lamp);
    return 1;
}

void CPBTableEmbervick::ShowBankLamps(int bank) {
    using namespace embervick;
    if (bank < 0 || bank >= kBanks) return;
    LampOn(0, kFirstLamp[bank]);
    if (kGroupOneLamp[bank] >= 0) LampOn(1, kGroupOneLamp[bank]);
    // Lights one progress lamp per count: bank 1 with count 2 lights lamps 9 and 10 after its
    // first lamp 8. At count 4 the last one, 12, is then set blinking.
    for (int i = 0; i < 4 && i < mCounts[bank]; ++i) LampOn(0, kFirstLamp[bank] + 1 + i);
    if (mCounts[bank] == 4) Blink(0, kFirstLamp[bank] + 4, 150);
}

void CPBTableEmbervick::PulseTimed(int n, int ms) {
    OnSolenoid(n, 1);
    // Update switches the solenoid off when this timer ends. The timers are indexed by solenoid
    // number, starting at 1.
    if (n >= 1 && n <= embervick::kSolenoids) mOffTimers[n] = ms;
}

void CPBTableEmbervick::PlayShort(int item) {
    // Dropped, not queued, while a long sound holds the lock.
    if (mSoundLock) return;
    TableSound_SetPendingDone(nullptr, nullptr);
    PlayChime(embervick::SoundId(item));
}

// Plays a sound that blocks the others until it ends: the lock is set here and OnSoundDone clears
// it. The completion is registered before the voice starts, so the end finds its receiver.
void CPBTableEmbervick::PlayLong(int item) {
    using namespace embervick;
    if (mSoundLock) return;
    CSoundManager* sounds = Sounds();
    if (sounds && (item == kSoundSwitch31 || item == kSoundSwitch10)) sounds->StopAll();
    TableSound_SetPendingDone(this, OnSoundDone);
    if (sounds) sounds->PlayEffectVoice(SoundId(item), 1, TableSound_OnReelSoundDone);
    mSoundLock = 1;
}

void CPBTableEmbervick::PlayLockedSound(int item, int lock, int stopOthers) {
    using namespace embervick;
    if (mSoundLock) return;
    CSoundManager* sounds = Sounds();
    if (stopOthers && sounds) sounds->StopAll();
    // The game-start sound uses the intro completion, which does not clear the lock, so it has to
    // be called with lock 0. Without lock or stop the sound is a plain chime; the last branch uses
    // the completion that frees the lock.
    if (item == kSoundGameStart) {
        TableSound_SetPendingDone(this, OnIntroSoundDone);
        if (sounds) sounds->PlayEffectVoice(SoundId(item), 1, TableSound_OnReelSoundDone);
    } else if (!lock && !stopOthers) {
        PlayChime(SoundId(item));
    } else {
        TableSound_PlayWithCallback(SoundId(item), this, OnSoundDone);
    }
    mSoundLock = lock;
}

int CPBTableEmbervick::OnSoundDone(void* context) {
    CPBTableEmbervick* table = static_cast<CPBTableEmbervick*>(context);
    if (!table) return 1;
    // The lock is freed first, then the ambient sound is started through the intro completion.
    table->mSoundLock = 0;
    return OnIntroSoundDone(context);
}

int CPBTableEmbervick::OnIntroSoundDone(void* context) {
    CPBTableEmbervick* table = static_cast<CPBTableEmbervick*>(context);
    // Before the first game mAmbient is unset and nothing is started.
    if (table && table->mAmbient)
        if (CSoundManager* sounds = embervick::Sounds()) sounds->PlayAmbient(table->mAmbient, -1, nullptr);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Scoring, the clock and the banks
// ---------------------------------------------------------------------------------------------

void CPBTableEmbervick::AddScore(int32_t points) {
    const uint64_t before = CurrentScore();
    const uint64_t after = before + uint64_t(int64_t(points));
    // Compares the score before and after, so a goal fires on the addition that crosses the mark:
    // 995000 plus 10000 crosses 1000000, and the next addition does not. Widening through int64_t
    // lets negative points subtract correctly in unsigned arithmetic.
    if (before < 1000000 && after >= 1000000) Goal(4);
    if (before < 3000000 && after >= 3000000) Goal(9);
    HudAddScore(points);
}

// Pays a bank target by the number of balls on the table. With three balls it adds 3 seconds, with
// two 2 seconds, and with one no time, so the clock is filled before it starts to run. Games of
// three balls pay more per target than other lengths.
int32_t CPBTableEmbervick::TargetScore() {
    const bool three = mGameBalls == 3;
    switch (mBallsOnTable) {
    case 3:
        AddScore(three ? 10000 : 5000);
        AddTime(3);
        return 1;
    case 2:
        AddScore(three ? 5000 : 3000);
        AddTime(2);
        return 1;
    case 1:
        AddScore(three ? 3000 : 1000);
        return 1;
    default:
        return 0;
    }
}

void CPBTableEmbervick::AddTime(int seconds) {
    using namespace embervick;
    // Once either the clock or the displayed seconds are at their limit, no more time is taken and
    // no time goal can fire.
    if (mClock >= kClockMax || gEmbervick.hudValue == 990) return;
    const int s = mClock / 1000;
    // Fires on the addition that crosses the mark: 178 seconds plus 3 reaches 181 and passes 180.
    if (s < 180 && s + seconds >= 180) Goal(1);
    if (s < 360 && s + seconds >= 360) Goal(7);
    mClock = mClock + seconds * 1000 < kClockMax ? mClock + seconds * 1000 : kClockMax;
    gEmbervick.hudValue = gEmbervick.hudValue + seconds < 990 ? gEmbervick.hudValue + seconds : 990;
}

// Marks one target and, when its bank is complete, raises the bank's count and starts its reset
// timer; an incomplete bank blinks its lamps instead. Then it checks whether the five banks are
// full.
void CPBTableEmbervick::TargetBankHit(int bank, int target) {
    using namespace embervick;
    mMarks[bank][target] = 1;
    if (mMarks[bank][0] && mMarks[bank][1] && mMarks[bank][2]) {
        // Update resets the bank after this second: it pulses the bank's solenoid and clears the
        // three marks.
        mBankResetTimers[bank] = 1000;
        if (mCounts[bank] < 4) ++mCounts[bank];
        // A count of 3 is never kept, so completions take a bank from 0 to 1, 2 and then 4, which
        // is full.
        if (mCounts[bank] == 3) mCounts[bank] = 4;
        ShowBankLamps(bank);
    } else {
        Blink(0, kFirstLamp[bank], 150);
        if (kGroupOneLamp[bank] >= 0) Blink(1, kGroupOneLamp[bank], 150);
    }
    if (GetLampMode(0, 28) != 0) return; // the all-banks award waits for lamp 28 to go out
    for (int b = 0; b < kBanks; ++b)
        if (mCounts[b] != 4) return;
    PlayShort(kSoundAllBanks);
    AddScore(200000);
    mAllBanks = 1;
    // Blinking lamp 28 also shuts the test above, so the award is not paid again until the lamp
    // goes out.
    Blink(0, 28, 150);
    // The first award reaches goal 0 and the third goal 5. The count stops at 3, which BonusStep
    // uses to end the extra balls.
    if (mCompletions == 0) Goal(0);
    if (mCompletions == 2) Goal(5);
    if (mCompletions < 3) ++mCompletions;
}

// ---------------------------------------------------------------------------------------------
// The start of a ball
// ---------------------------------------------------------------------------------------------

void CPBTableEmbervick::IntroStep() {
    // Walks the displayed number down: 900, 90, 9, 800, 80, 8, 700 and so on to 100, 10, 1. After
    // 1 it becomes 1000 and hudBlink counts from 2 to 0, which Update takes as the end.
    int32_t& v = gEmbervick.hudValue;
    if (v == 1000) {
        if (gEmbervick.hudBlink > 0) --gEmbervick.hudBlink;
    } else if (v == 1) {
        v = 1000;
        gEmbervick.hudBlink = 2;
    } else if (v >= 100 && v <= 900 && v % 100 == 0) {
        v /= 10;
    } else if (v >= 10 && v <= 90 && v % 10 == 0) {
        v /= 10;
    } else if (v >= 2 && v <= 9) {
        v = (v - 1) * 100;
    }
}

void CPBTableEmbervick::StartPlay() {
    using namespace embervick;
    // The lamps must be saved before the blinking overwrites them; Update restores them when the
    // 500 ms end. The sweep started here takes five steps of 5 ms and is over well before that.
    SavePlayerLamps(mCurrentPlayer);
    for (const auto& lamp : kRestartLamps) Blink(lamp[0], lamp[1], 50);
    mLampRestoreTimer = 500;
    mSweepTimer = 5;
}

void CPBTableEmbervick::LampSweep(int step) {
    using namespace embervick;
    // Step 0 blinks each bank's first lamp and its group-1 lamp, steps 1 to 4 the progress lamps,
    // so the light runs along the banks together. Step 4 adds lamp 28.
    for (int b = 0; b < kBanks; ++b) Blink(0, kFirstLamp[b] + step, 50);
    if (step == 0)
        for (int lamp : {29, 30, 32, 35}) Blink(1, lamp, 50);
    if (step == 4) Blink(0, 28, 50);
}

int CPBTableEmbervick::BeginBall(int) {
    using namespace embervick;
    mFlippersBlocked = 0;
    ResetLampGroup0();
    gEmbervick.introActive = 1;
    for (int b = 0; b < kBanks; ++b) ShowBankLamps(b);
    // Solenoids 11 to 15 belong to banks 0 to 4; Update pulses the same ones when a bank is
    // complete. The marks are cleared with them.
    for (int n = 11; n <= 15; ++n) OnSolenoid(n, 1);
    for (auto& bank : mMarks)
        for (int32_t& mark : bank) mark = 0;
    for (int32_t& timer : mOffTimers) timer = 0;
    mClock = 0;
    gEmbervick.hudValue = 0;
    for (int32_t& timer : mBankResetTimers) timer = 0;
    mLaunchTimer = mEjectTimer = mLampRestoreTimer = 0;
    mIntroTimer = 150;
    mBonusStepTimer = mTimeBonusTimer = 0;
    // One ball is launched now and two more follow, each set off by an eject in Update.
    // mBallsOnTable is 3 from the start, though the later balls are not out yet.
    mLaunchesLeft = 2;
    mStepCounter = 0;
    mBallsOnTable = 3;
    LaunchBall(nullptr);
    mGameState = kPBGameBallInPlay;
    return 1;
}

// Pays the bonus one step at a time, called by Update with the step number. Steps 0 to 4 clear a
// bank's progress lamps and pay 10000 per count, so a full bank gives 40000; the points are
// skipped after a tilt or once the all-banks award has been won. Step 5 deals with lamp 28.
void CPBTableEmbervick::BonusStep(int step) {
    using namespace embervick;
    if (step < kBanks) {
        for (int i = 0; i < 4; ++i) LampOff(0, kFirstLamp[step] + 1 + i);
        if (!mAllBanks && !gTilted) AddScore(mCounts[step] * 10000);
        return;
    }
    if (GetLampMode(0, 28) != 0 && GetLampMode(0, 28) != -1) {
        ResetLamp(0, 28, 1);
        for (int32_t& count : mCounts) count = 0;
        // mCompletions was already raised by the award, so the first two awards (1 and 2) give
        // another ball and from the third on there is none.
        if (mCompletions < 3) {
            CPBPlayerInfo* players = CPBPlayerInfo::Instance();
            players->SetBallsLeft(mCurrentPlayer, players->GetBallsLeft(mCurrentPlayer) + 1);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Switches and drains
// ---------------------------------------------------------------------------------------------

int CPBTableEmbervick::SetSwitch(int switchNumber, int closed) {
    // Only closures reach the rules, and none do after time is up. On a tilt switch 11 still gets
    // through, since it starts the eject that brings the next ball. The base class is told of each
    // change either way.
    if (closed == 1 && !gEmbervick.timesUp && (!gTilted || switchNumber == 11)) OnSwitchClosed(switchNumber);
    return CPBTable::SetSwitch(switchNumber, closed);
}

void CPBTableEmbervick::OnSwitchClosed(int w) {
    using namespace embervick;
    const bool oneBall = mBallsOnTable == 1;
    if (w >= 12 && w <= 26) {
        TargetScore();
        PlayShort(kSoundBankTarget);
        // Three switches per bank: switch 17 gives 5, so bank 1 and target 2.
        TargetBankHit((w - 12) / 3, (w - 12) % 3);
        return;
    }
    switch (w) {
    case 1:
    case 2:
        AddScore(10);
        PlayShort(kSoundSmallSwitches);
        // The solenoid number is one above the switch number here, so switch 1 fires solenoid 2
        // and switch 9 fires solenoid 10.
        PulseTimed(w + 1, 100);
        break;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
        AddScore(mGameBalls == 3 ? 1000 : 100);
        PlayShort(kSoundSwitches3To9);
        PulseTimed(w + 1, 100);
        break;
    case 10:
        AddScore(5000);
        PlayLong(kSoundSwitch10);
        break;
    case 11:
        // Ignored while the intro runs or an eject is already pending, so one ball cannot start
        // two ejects. The timer set below leads Update to pulse solenoid 16 and schedule the next
        // launch.
        if (mIntroTimer == 0 && mEjectTimer == 0) {
            StartPlay();
            PlayLong(kSoundStartOfPlay);
            mEjectTimer = 500;
        }
        break;
    case 27:
    case 29:
    case 28:
    case 30: {
        const bool left = w == 27 || w == 29;
        AddScore(3000);
        PlayShort(kSoundSwitches27To30);
        // With one ball left, the left pair (27, 29) lights lamp 0 and the right pair lamp 2.
        // These lamps are what switches 32 and 33 test for the two-ball restart.
        if (oneBall && !LampLit(0, left ? 0 : 2)) {
            LampOn(0, left ? 0 : 2);
            LampOn(1, left ? 31 : 33);
        }
        break;
    }
    case 31:
        AddScore(10000);
        PlayLong(kSoundSwitch31);
        if (oneBall) {
            // Goes from one ball back to three: the launch timer brings one, and mLaunchesLeft
            // lets the next eject schedule the other.
            mBallsOnTable = 3;
            for (const auto& lamp : kRestartLamps) ResetLamp(lamp[0], lamp[1], 1);
            mLaunchTimer = 500;
            mLaunchesLeft = 1;
            Goal(6);
        }
        break;
    case 32:
    case 33:
        AddScore(3000);
        PlayLockedSound(kSoundTwoBallRestart, 1, 1);
        // Each switch needs its own side's lamp lit, lamp 0 for 32 and lamp 2 for 33. The single
        // launch joins the ball still in play, which makes two.
        if (oneBall && LampLit(0, w == 32 ? 0 : 2)) {
            mBallsOnTable = 2;
            for (const auto& lamp : kRestartLamps) ResetLamp(lamp[0], lamp[1], 1);
            mLaunchTimer = 500;
            Goal(2);
        }
        break;
    case 34:
    case 35:
    case 36:
        AddScore(10);
        PlayLockedSound(kSoundSmallSwitches, 0, 0);
        // Switches 34 to 36 map to solenoids 17 to 19.
        PulseTimed(w - 17, 100);
        break;
    default:
        break;
    }
}

int CPBTableEmbervick::OnBallDrained(CPBBallBase*) {
    using namespace embervick;
    switch (mBallsOnTable) {
    case 3:
        mBallsOnTable = 2;
        mGameState = kPBGameBallInPlay;
        break;
    case 2:
        // The last ball starts the clock, which Update runs from here on.
        mBallsOnTable = 1;
        Blink(0, 1, 150);
        Blink(1, 34, 150);
        // A clock that is already empty never starts running, so Update would not see it end; time
        // is called at once here instead.
        if (mClock <= 0 && !gTilted) {
            gEmbervick.timesUp = 1;
            PlayShort(kSoundTimesUp);
            mFlippersBlocked = 1;
            ReleaseFlippers();
        }
        mGameState = kPBGameBallInPlay;
        break;
    case 1: {
        gEmbervick.timesUp = 0;
        // This sum only decides the two bonus goals and adds no score; the points are paid later,
        // step by step. Counts adding up to 20 with 50 seconds left give 200000 + 50000, which
        // reaches goal 3.
        int64_t bonus = 0;
        if (!gTilted) {
            for (int32_t count : mCounts) bonus += int64_t(count) * 10000;
            if (mClock > 0) bonus += int64_t(gEmbervick.hudValue) * 1000;
        }
        if (bonus >= 250000) Goal(3);
        if (bonus >= 500000) Goal(8);
        mBallsOnTable = 0;
        // From here Update runs the bonus steps, and BallChangeReady answers 0 until they and the
        // time bonus are finished.
        mBonusStepTimer = 200;
        PlayShort(kSoundLastDrain);
        mGameState = kPBGameBallDrained;
        break;
    }
    default:
        break;
    }
    return CPBTable::OnBallDrained(nullptr);
}

int CPBTableEmbervick::BallChangeReady() {
    return mBonusStepTimer == 0 && mTimeBonusTimer == 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// The frame and the game
// ---------------------------------------------------------------------------------------------

int CPBTableEmbervick::Update() {
    using namespace embervick;
    UpdateLcd();
    if (!CPBTable::Update()) return 0;
    for (int n = 1; n <= kSolenoids; ++n)
        if (CountDown(mOffTimers[n])) OnSolenoid(n, 0);
    // The clock runs with one ball on the table; it stops once at 0 (the time's up happens once).
    if (mBallsOnTable == 1 && mClock > 0) {
        mClock -= gFrameTimeMs;
        // Whole seconds, rounded down: 1500 ms shows 1.
        gEmbervick.hudValue = mClock > 0 ? mClock / 1000 : 0;
        if (mClock <= 0) {
            mClock = 0;
            // After a tilt the clock still stops at 0, but time is not called.
            if (!gTilted) {
                gEmbervick.timesUp = 1;
                PlayShort(kSoundTimesUp);
                mFlippersBlocked = 1;
                ReleaseFlippers();
            }
        }
    }
    for (int b = 0; b < kBanks; ++b) {
        if (!CountDown(mBankResetTimers[b])) continue;
        // Bank 0 uses solenoid 11 and bank 4 uses 15. The pulse lasts a second, and the marks are
        // cleared so the bank can be completed again.
        PulseTimed(11 + b, 1000);
        for (int32_t& mark : mMarks[b]) mark = 0;
    }
    if (CountDown(mLaunchTimer)) LaunchBall(nullptr);
    if (CountDown(mEjectTimer)) {
        PulseTimed(16, 100);
        // With launches still owed, each eject schedules one a second later; that ball then needs
        // its own eject through switch 11.
        if (mLaunchesLeft > 0) {
            mLaunchTimer = 1000;
            --mLaunchesLeft;
        }
    }
    if (CountDown(mSweepTimer)) {
        // The sweep shares mStepCounter with the bonus steps below. Each sets it back to 0 when it
        // ends, and the two must not run at the same time.
        LampSweep(mStepCounter);
        if (++mStepCounter < 5)
            mSweepTimer = 5;
        else
            mStepCounter = 0;
    }
    if (CountDown(mLampRestoreTimer)) RestorePlayerLamps(mCurrentPlayer);
    if (CountDown(mIntroTimer)) {
        // An empty display starts the animation at 900. It is over when 1000 has blinked out; then
        // play starts just as switch 11 starts it for a later ball.
        if (gEmbervick.hudValue == 0) {
            gEmbervick.hudValue = 900;
            mIntroTimer = 150;
        } else if (gEmbervick.hudValue == 1000 && gEmbervick.hudBlink == 0) {
            gEmbervick.introActive = 0;
            StartPlay();
            PlayLong(kSoundStartOfPlay);
            mEjectTimer = 500;
            gEmbervick.hudValue = 0;
        } else {
            IntroStep();
            mIntroTimer = 150;
        }
    }
    if (CountDown(mBonusStepTimer)) {
        // Six steps 200 ms apart, five for the banks and one for lamp 28.
        BonusStep(mStepCounter);
        if (++mStepCounter < 6) {
            mBonusStepTimer = 200;
        } else {
            mStepCounter = 0;
            // Set in the same pass that ends the bank steps, so BallChangeReady does not find both
            // timers at 0 while seconds are still to be paid.
            if (gEmbervick.hudValue > 0) mTimeBonusTimer = 50;
        }
    }
    if (CountDown(mTimeBonusTimer)) {
        // Pays 1000 points per second left, one each 50 ms: 60 seconds give 60000 points in about
        // 3 seconds. After a tilt it counts down without paying.
        --gEmbervick.hudValue;
        if (!gTilted) AddScore(1000);
        if (gEmbervick.hudValue > 0) mTimeBonusTimer = 50;
    }
    StepGameState();
    return 1;
}

int CPBTableEmbervick::Init() {
    if (!CPBTable::Init()) return 0;
    return InitRules();
}

int CPBTableEmbervick::InitRules() {
    using namespace embervick;
    TableForm_ClearScores();
    // The table and its score HUD stay off until StartNewGame turns them on.
    mEnabled = 0;
    mScoreHud.mVisible = 0;
    BuildLcd();
    if (CPBTableObject* backglass = FindObject(kBackglass)) backglass->SetVisible(0);
    SetObjectTexture(kDisplay, kDisplayTexture);
    return 1;
}

int CPBTableEmbervick::Shutdown() {
    ReleaseLcd();
    return 1;
}

int CPBTableEmbervick::StartNewGame(int start) {
    using namespace embervick;
    CPBTable::StartNewGame(start);
    Cabinet_ArmCoinPulses(gNumPlayers);
    ResetLampGroup0();
    mLaunchesLeft = 0;
    for (int b = 0; b < kBanks; ++b) {
        mCounts[b] = 0;
        ShowBankLamps(b);
    }
    // Kept for the scoring rules, which pay by whether the game has three balls.
    mGameBalls = mBallsPerGame;
    mCompletions = 0;
    mAllBanks = 0;
    mEnabled = 1;
    mScoreHud.mVisible = 1;
    mScoreHud.mResetFlag = 0;
    mGameState = kPBGameSetUp;
    StopAllSounds();
    // Set before the start sound is played, because that sound's completion starts whatever
    // mAmbient holds.
    mAmbient = SoundId(kSoundAmbient);
    if (!mSoundLock) PlayLockedSound(kSoundGameStart, 0, 0);
    return 1;
}

int CPBTableEmbervick::GameOver(int value) {
    PlayShort(embervick::kSoundGameOver);
    return CommonGameOver(value);
}

int CPBTableEmbervick::SavePlayerState(int player) {
    if (player < 0 || player >= kPBPlayers) return 1;
    // Words 0 to 4 hold the bank counts and word 5 the completions. RestorePlayerState must read
    // the same layout.
    for (int b = 0; b < embervick::kBanks; ++b) PutWord(player, b, mCounts[b]);
    PutWord(player, 5, mCompletions);
    return 1;
}

int CPBTableEmbervick::RestorePlayerState(int player) {
    if (player < 0 || player >= kPBPlayers) return 1;
    for (int b = 0; b < embervick::kBanks; ++b) mCounts[b] = GetWord(player, b);
    mCompletions = GetWord(player, 5);
    // The lamps are rebuilt from the restored counts, after clearing what the previous player left
    // lit.
    ResetLampGroup0();
    for (int b = 0; b < embervick::kBanks; ++b) ShowBankLamps(b);
    return 1;
}

float CPBTableEmbervick::GetLightLevel(int kind, int index) {
    switch (kind) {
    case 0:
        // Lamps 29 to 35 are looked up in group 1 and the other numbers in group 0, matching the
        // groups the rules use for them.
        return GetLampMode(index >= 29 && index <= 35 ? 1 : 0, index) != 0 ? 1.0f : 0.0f;
    case 1:
        return GetLampMode(1, index) != 0 ? 1.0f : 0.0f;
    default:
        return TableForm_LightLevelFixed(this, kind, index, true);
    }
}

// ---------------------------------------------------------------------------------------------
// The LCD: the cell layout and the segment words
// ---------------------------------------------------------------------------------------------

void CPBTableEmbervick::BuildLcd() {
    using namespace embervick;
    for (int i = 0; i < kLcdSlots; ++i) mLcdX[i] = mLcdY[i] = mLcdKind[i] = 0;
    // Cells start as kind 2; the helper below turns the ones that show a digit into kind 1 and
    // gives them a position.
    for (int c = 0; c < kLcdCells; ++c) mLcdKind[c] = 2;
    auto digits = [this](int first, int count, const int* x, int y) {
        for (int i = 0; i < count; ++i) {
            mLcdKind[first + i] = 1;
            mLcdX[first + i] = x[i];
            mLcdY[first + i] = y;
        }
    };
    static const int kLeft[6] = {45, 80, 115, 150, 185, 220};
    static const int kRight[6] = {435, 470, 505, 540, 575, 610};
    static const int kMiddle[2] = {285, 320};
    static const int kZero[1] = {353};
    static const int kBalls[1] = {388};
    static const int kClockX[3] = {308, 343, 378};
    // Each player has eight cells and uses the first six, so the scores start at 0, 8, 16 and 24.
    // The fixed zeros sit at 32, 33 and 35, the balls at 36 and the clock at 38 to 40. UpdateLcd
    // writes to these same numbers.
    digits(0, 6, kLeft, 22);
    digits(8, 6, kRight, 22);
    digits(16, 6, kLeft, 99);
    digits(24, 6, kRight, 99);
    digits(32, 2, kMiddle, 99);
    digits(35, 1, kZero, 99);
    digits(36, 1, kBalls, 99);
    digits(38, 3, kClockX, 22);

    // A second build frees the first control and gives the display its own texture back before the
    // members are replaced.
    if (mLcd) ReleaseLcd();
    CResourceManager* resources = CResourceManager::Instance();
    // mLcdPackageLoaded is set only when this table loads the package itself, so ReleaseLcd does
    // not unload one that was there already.
    if (!resources->IsLoaded(kLcdPackage))
        mLcdPackageLoaded = resources->LoadResource(kLcdPackage, kLcdName) ? 1 : 0;
    mLcd = new GUIDuzerizLCDDisplay(kLcdPackage, kLcdCells, mLcdX, mLcdY, mLcdKind, kLcdPanel);
    if (mLcd) {
        mLcd->SetName(kLcdName);
        mLcd->LoadResources();
    }
    mLcdMaterial = nullptr;
    CPBTableObject* display = FindObject(kDisplay);
    if (display && display->GetActor() && display->mModel)
        mLcdMaterial = MeshHeader_MaterialRecord(static_cast<MeshHeader*>(display->mModel), 0);
}

void CPBTableEmbervick::WriteCell(int cell, int digit) {
    if (cell < 0 || cell >= 3 * 16 || digit < 0 || digit > 9) return;
    // The 48 cells are three rows of 16: cell 38 is column 6 of row 2.
    EMUIO.AlphaSegments[cell % 16][cell / 16] = kEmbervickDigitSegments[digit];
}

void CPBTableEmbervick::UpdateLcd() {
    const int players = gNumPlayers < 4 ? gNumPlayers : 4;
    for (int p = 1; p <= players; ++p) {
        uint64_t score = GetPlayerScore(p - 1);
        // Fills the digits from the right, so player 2's units go to cell 13. Leading places show
        // 0, and a score above 999999 shows its last six digits.
        for (int i = 5; i >= 0; --i, score /= 10) WriteCell(8 * (p - 1) + i, int(score % 10));
    }
    const int seconds = mClock / 1000;
    // 125 seconds puts 1, 2 and 5 in cells 38, 39 and 40.
    WriteCell(40, seconds % 10);
    WriteCell(39, seconds / 10 % 10);
    WriteCell(38, seconds / 100 % 10);
    const int left = CurrentBallsLeft();
    WriteCell(36, left > 9 ? 9 : (left < 0 ? 0 : left));
    for (int cell : {32, 33, 35}) WriteCell(cell, 0);
    // The segment words are written even without the control; only the picture is skipped.
    if (!mLcd) return;

    // The two pictures by turns; a full turn toggles the displays' blink phase.
    const int b = mLcd->mBufferIndex;
    if (b <= 1 && mLcd->mBuffers[b]) mLcd->mQuadMain.bitmap = mLcd->mBuffers[b];
    mLcd->mBufferIndex = uint8_t(b + 1);
    if (mLcd->mBufferIndex >= 2) {
        mLcd->mBufferIndex = 0;
        gLcdBlinkPhase = gLcdBlinkPhase ? 0 : 1;
    }
    // Composes after the bitmap has been switched, so the digits go into the picture that is put
    // on the mesh below.
    mLcd->ComposeDigits();
    BitmapHeader* target = mLcd->mQuadMain.bitmap;
    if (!target) return;
    // Only a dynamic bitmap that already has a texture is uploaded again.
    if ((target->flags & kBitmapDynamic) && target->textureHandle >= 0) Bitmap_UpdateTexture(target);
    if (mLcdMaterial) MeshMaterial_SetTexture(mLcdMaterial, 0, target);
}

void CPBTableEmbervick::ReleaseLcd() {
    using namespace embervick;
    // The display's material must not keep a picture of the control: it shows its own texture
    // again.
    if (mLcdMaterial) {
        if (BitmapHeader* own = Bitmap(kDisplayTexture)) MeshMaterial_SetTexture(mLcdMaterial, 0, own);
        mLcdMaterial = nullptr;
    }
    if (mLcdPackageLoaded) {
        CResourceManager::Instance()->UnloadResource(kLcdPackage);
        mLcdPackageLoaded = 0;
    }
    delete mLcd;
    // Clearing the pointer, like the material and the flag above, makes a second call do nothing;
    // both Shutdown and the destructor call this.
    mLcd = nullptr;
}

// The digit score HUD: six places per player, the players' panels two on the left and two on the
// right of the safe area, the ball and credit digits between them; class 1 doubles and class 2
// quadruples the class-0 sizes.
int CPBTableEmbervick::LayoutScoreDisplay() {
    using namespace embervick;
    const int displayClass = gDisplayClass >= 0 && gDisplayClass <= 2 ? gDisplayClass : 0;
    // The scale is 1, 2 or 4; a display class outside 0 to 2 is treated as 0.
    const int16_t f = int16_t(1 << displayClass);
    PBScoreLayout& l = mScoreHud.mLayout;
    l = {};
    l.panelRsid = kScoreHudPictures[displayClass];
    l.digitCount = 6;
    l.digitWidth = int16_t(20 * f);
    l.digitHeight = int16_t(26 * f);
    const int16_t w = int16_t(160 * f), h = int16_t(33 * f);
    const SafeAreaRect& a = gSafeArea;
    for (int p = 0; p < 4; ++p) {
        PBScorePanelLayout& panel = l.panels[p];
        // Even players go left and odd ones right, with players 2 and 3 one row lower. At scale 1
        // that row is 33 + 4 = 37 further down.
        panel.x = int16_t(p % 2 == 0 ? a.left : a.right - w);
        panel.y = int16_t(a.top + (p / 2) * (h + 4 * f));
        panel.w = w;
        panel.h = h;
        panel.srcX = 0;
        panel.srcY = int16_t(p * 33);
        // The highlighted strips follow the four plain ones in the picture: player 1 has its plain
        // strip at 33 and the highlighted one at 165.
        panel.highlightSrcY = int16_t(4 * 33 + p * 33);
        for (int k = 0; k < 6; ++k) {
            // Place 0 is the rightmost digit: at scale 1 it lies at 120 and place 5 at 20.
            panel.digitX[k] = int16_t((20 + (5 - k) * 20) * f);
            panel.digitY[k] = int16_t(4 * f);
        }
    }
    l.ballX = int16_t(a.centreX - 40 * f);
    l.ballY = int16_t(a.top);
    l.creditX = int16_t(a.centreX + 20 * f);
    l.creditY = int16_t(a.top);
    const int players = gNumPlayers < 4 ? gNumPlayers : 4;
    for (int p = 0; p < players; ++p) mScoreHud.mPanelDrawn[p] = 0;
    return 1;
}

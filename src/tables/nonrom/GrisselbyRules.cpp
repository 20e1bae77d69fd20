// The playfield rules of Grisselby: what each switch scores and lights, the bonus and its
// multiplier, the lane-and-target awards, the three locks and the multiball, and the extra balls.

#include "tables/nonrom/Grisselby.h"

#include "engine/Random.h"
#include "engine/Vector.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBTableObject.h"
#include "table/TableGlobals.h"
#include "tables/common/TableForms.h"

namespace grisselby_rules {

// These three tables are indexed by trap in rule order: left, right, top. The lamp numbers do not
// follow that order, so use the table instead of computing them.
const char* const kTrapFlickers[grisselby::kTraps] = {"Flicker Left Trap", "Flicker Right Trap", "Flicker Top Trap"};
constexpr int kTrapLockLamps[grisselby::kTraps] = {35, 45, 44};
constexpr int kTrapSolenoids[grisselby::kTraps] = {8, 9, 10};
// The multiplier lamps of 2X to 5X.
constexpr int kMultiplierLamps[grisselby::kMultiplierMax + 1] = {-1, -1, 2, 1, 8, 7};
// The bumper lamps (group 1) of switches 3 to 6.
constexpr int kBumperLamps[4] = {47, 46, 49, 48};

constexpr uint64_t kExtraBallScore = 410000;
constexpr uint64_t kGoal4Score = 550000;
constexpr uint64_t kGoal9Score = 750000;

// True just for the addition that carries the score from below the level to it or past it. With
// 409500 and 1000 points the 410000 level is crossed; the next addition starts at 410500 and is
// not a crossing.
bool Crosses(uint64_t before, int32_t points, uint64_t level) {
    return before < level && before + uint64_t(int64_t(points)) >= level;
}

} // namespace grisselby_rules

// ---------------------------------------------------------------------------------------------
// Points, extra balls, bonus and multiplier
// ---------------------------------------------------------------------------------------------

void CPBTableGrisselby::AddPoints(int32_t points) {
    using namespace grisselby;
    using namespace grisselby_rules;
    // A tilted table scores nothing, so no score level is reached either.
    if (gTilted || points <= 0) return;
    // A current player outside the valid range falls back to player 0 for the level checks.
    const int player = mCurrentPlayer >= 0 && mCurrentPlayer < kPBPlayers ? mCurrentPlayer : 0;
    // The score is read before the points are added at the end, since the crossing tests need the
    // old value.
    const uint64_t before = GetPlayerScore(player);
    if (Crosses(before, points, kExtraBallScore)) {
        bool given = false;
        // While the bonus is being counted and no extra ball is pending, the ball goes straight
        // into the player's balls left. This path changes neither the pending nor the earned
        // count, so it does not use up one of the two that AwardExtraBall allows.
        if (mBonusCounting && mExtraBallsPending == 0) {
            CPBPlayerInfo* players = CPBPlayerInfo::Instance();
            players->SetBallsLeft(player, players->GetBallsLeft(player) + 1);
            LampOn(0, 0);
            given = true;
        } else {
            given = AwardExtraBall();
        }
        if (given) {
            Goal(5);
            RequestCall(kCallExtraBall, 1, 0);
        }
    }
    if (Crosses(before, points, kGoal4Score)) Goal(4);
    if (Crosses(before, points, kGoal9Score)) Goal(9);
    // The score heads-up display's own adding reaches a player record only through the menus'
    // link; the table adds to the player's record itself.
    CPBPlayerInfo::Instance()->AddScore(points);
    mScoreHud.mResetFlag = 0;
    gNoScoreThisBall = 0;
}

bool CPBTableGrisselby::AwardExtraBall() {
    // Two extra balls may be earned this way. A further request is refused and puts out the lamps
    // that offer one: the outlanes (3 and 6) and the middle target (42).
    if (mExtraBallsEarned > 1) {
        LampOff(0, 3);
        LampOff(0, 6);
        LampOff(0, 42);
        return false;
    }
    LampOn(0, 0);
    ++mExtraBallsPending;
    ++mExtraBallsEarned;
    return true;
}

void CPBTableGrisselby::BonusAdvance() {
    // The bonus stops at 29; further advances just refresh the shown value and the lamps.
    if (mBonus < grisselby::kBonusMax) ++mBonus;
    mBonusShown = mBonus;
    RefreshBonusLamps();
}

void CPBTableGrisselby::MultiplierAdvance() {
    using namespace grisselby;
    using namespace grisselby_rules;
    if (mBonusMultiplier < kMultiplierMax) {
        ++mBonusMultiplier;
        // The lamps are not in numeric order: 2X lights lamp 2, 3X lamp 1, 4X lamp 8 and 5X lamp
        // 7. Lamps of lower steps stay lit.
        if (mBonusMultiplier >= 2) LampOn(0, kMultiplierLamps[mBonusMultiplier]);
        if (mBonusMultiplier == kMultiplierMax) Goal(2);
        return;
    }
    // At 5X a further advance blinks lamp 42 instead, which ThreeTarget pays out on switch 19. The
    // flag stays set after the lamp goes out, so later advances do not offer it again until the
    // flag is cleared.
    if (mExtraBallsEarned < 2 && !mExtraBallLampLit) {
        Blink(0, 42, 300, 300);
        mExtraBallLampLit = 1;
    }
}

// ---------------------------------------------------------------------------------------------
// Switches
// ---------------------------------------------------------------------------------------------

int CPBTableGrisselby::SetSwitch(int switchNumber, int closed) {
    // Rules run on closing, while the base class gets both edges. When tilted, the trap switches
    // 34 to 36 still reach TrapEntered, because a ball sitting in a trap has to be held or given a
    // release timer even though nothing scores.
    if (closed == 1) {
        if (!gTilted)
            SwitchClosed(switchNumber);
        else if (switchNumber >= 34 && switchNumber <= 36)
            TrapEntered(switchNumber - 34);
    }
    return CPBTable::SetSwitch(switchNumber, closed);
}

void CPBTableGrisselby::SwitchClosed(int w) {
    using namespace grisselby;
    using namespace grisselby_rules;
    // Cases that should leave the music track alone set this to false; the others ask for the next
    // track at the end.
    bool nextTrack = true;
    switch (w) {
    case 1:
    case 2:
        AddPoints(10);
        PulseSolenoid(w + 1);
        DirectCall(kCallKicker);
        nextTrack = false;
        break;
    case 3:
    case 4:
    case 5:
    case 6:
        // The lamp has to be read before BumperAlternation flips it, otherwise a lit bumper would
        // pay 100 instead of 1000.
        AddPoints(LampIsOn(1, kBumperLamps[w - 3]) ? 1000 : 100);
        BumperAlternation();
        PulseSolenoid(w + 1);
        DirectCall(kCallBumper);
        break;
    case 7:
        AddPoints(1000);
        BonusAdvance();
        Outlane(7);
        // Lamp 4 is lit by completing a bank of three targets. It gives one pulse of solenoid 11
        // and then goes out until a bank is completed again.
        if (LampIsOn(0, 4)) {
            PulseSolenoid(11);
            LampOff(0, 4);
        }
        break;
    case 8:
    case 9: {
        // Lamps 20 and 5 are lit by the three-target set. A lit switch pays 3000 and three bonus
        // steps, an unlit one 1000 and one step, and the lamp stays on afterwards.
        const bool triple = LampIsOn(0, w == 8 ? 20 : 5);
        AddPoints(triple ? 3000 : 1000);
        for (int i = 0; i < (triple ? 3 : 1); ++i) BonusAdvance();
        DirectCall(kCallHit);
        break;
    }
    case 10:
        AddPoints(1000);
        BonusAdvance();
        Outlane(10);
        break;
    case 11:
    case 12:
    case 13:
    case 14:
        TopLane(w);
        break;
    case 15:
    case 16:
    case 17:
        AddPoints(1000);
        DirectCall(kCallHit);
        break;
    case 18:
    case 19:
    case 20:
        ThreeTarget(w);
        break;
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
        AddPoints(1000);
        SixTarget(w - 20);
        break;
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
    case 32:
        AddPoints(50);
        DirectCall(kCallFifty);
        nextTrack = false;
        break;
    case 33:
        Spinner();
        break;
    case 34:
    case 35:
    case 36:
        TrapEntered(w - 34);
        break;
    case 37:
        RequestCall(kCallBetweenReleases, 0, 0);
        nextTrack = false;
        break;
    case 38:
    case 39:
    case 40: {
        // The wall sounds when it is raised; a lowered or missing wall makes no noise.
        const CPBTableObject* wall = TrapWall(w - 38);
        if (wall && wall->IsEnabled()) PlayEffect(kWallSound, 1.0f);
        nextTrack = false;
        break;
    }
    default:
        nextTrack = false;
        break;
    }
    if (nextTrack) mNextMusicTrack = 1;
}

void CPBTableGrisselby::BumperAlternation() {
    using namespace grisselby;
    using namespace grisselby_rules;
    int on = 0;
    for (int lamp : kBumperLamps) on += LampIsOn(1, lamp) ? 1 : 0;
    // With no lamp or all four lit there is nothing to alternate. This keeps all four bumpers at
    // 1000 once SixTarget has lit them, and keeps dark bumpers dark until it lights the first two.
    if (on == 0 || on == 4) return;
    for (int lamp : kBumperLamps) {
        if (LampIsOn(1, lamp))
            LampOff(1, lamp);
        else
            LampOn(1, lamp);
    }
}

void CPBTableGrisselby::Outlane(int w) {
    using namespace grisselby;
    using namespace grisselby_rules;
    const int lamp = w == 7 ? 3 : 6;
    // An unlit outlane makes just the hit call; the points and bonus were already given by
    // SwitchClosed.
    if (!LampIsOn(0, lamp)) {
        DirectCall(kCallHit);
        return;
    }
    if (w == 7) {
        if (AwardExtraBall()) {
            Goal(5);
            RequestCall(kCallOutlaneExtraBall, 1, 0);
        }
    } else {
        AwardExtraBall();
        Goal(5);
        RequestCall(kCallOutlaneExtraBall, 1, 0);
    }
    // One use ends the offer on both sides, whichever outlane was hit.
    LampOff(0, 3);
    LampOff(0, 6);
    StartScript(w == 7 ? "Flicker Left Out" : "Flicker Right Out", 0);
    mOutlaneFlickerTimer = 2000;
}

void CPBTableGrisselby::TopLane(int w) {
    using namespace grisselby;
    using namespace grisselby_rules;
    // Switches 11 to 14 map to lamps 28 to 31.
    const int lamp = w + 17;
    RSID call = kCallHit;
    int priority = 0;
    // A lane adds to the bonus just when it was dark, so repeating a lit lane does not build it.
    if (!LampIsOn(0, lamp)) {
        BonusAdvance();
        LampOn(0, lamp);
        call = kCallNewLane;
    }
    if (LampIsOn(0, 28) && LampIsOn(0, 29) && LampIsOn(0, 30) && LampIsOn(0, 31)) {
        // The lanes go dark so that the set can be made again. Lamp 33 remembers the completed set
        // and is one half of what AwardCheck needs; it must be lit before AwardOrPoints below, so
        // that this same hit can collect the award.
        for (int l = 28; l <= 31; ++l) LampOff(0, l);
        LampOn(0, 33);
        MultiplierAdvance();
        StartScript("Fire Sequence", 1);
        call = kCallLanesComplete;
        priority = 1;
    }
    AwardOrPoints(call, priority);
}

void CPBTableGrisselby::RotateTopLanes() {
    int modes[4];
    // The four modes are copied first, since writing lamps one by one would overwrite a mode that
    // a later lane still needs. With just lamp 28 lit, lamp 29 is lit afterwards; with just lamp
    // 31 lit, it wraps round to 28.
    for (int i = 0; i < 4; ++i) modes[i] = LampMode(0, 28 + i);
    // Lane i takes the mode of the lane before it; the first lane takes the last one's.
    for (int i = 0; i < 4; ++i) {
        const int from = modes[(i + 3) % 4];
        // A missing lamp reads -1 and is skipped, as are modes from kPBLampAlternate upwards; the
        // target lane then keeps its own mode.
        if (from < 0 || from >= kPBLampAlternate) continue;
        CPBLampBase* lamp = TableForm_LampAt(*this, 0, 28 + i);
        if (!lamp) continue;
        lamp->state = uint8_t(from);
        lamp->ApplyState();
    }
}

void CPBTableGrisselby::ThreeTarget(int w) {
    using namespace grisselby;
    using namespace grisselby_rules;
    // The lamps run against the switches: 18 is lamp 24, 19 is lamp 23 and 20 is lamp 22.
    const int lamp = 42 - w;
    RSID call = kCallThreeTargets;
    int priority = 0;
    if (!LampIsOn(0, lamp)) LampOn(0, lamp);
    // The extra ball is tested before the set, so one hit on switch 19 can give both. The set's
    // call then replaces the extra ball's.
    if (w == 19 && LampMode(0, 42) == kPBLampBlinking) {
        if (AwardExtraBall()) {
            Goal(5);
            call = kCallExtraBall;
            priority = 1;
        }
        LampOff(0, 42);
    }
    if (LampIsOn(0, 22) && LampIsOn(0, 23) && LampIsOn(0, 24)) {
        for (int l = 22; l <= 24; ++l) LampOff(0, l);
        // Lamp 34 is the other half of the AwardCheck condition, and lamps 20 and 5 raise switches
        // 8 and 9 to their triple value.
        LampOn(0, 34);
        LampOn(0, 20);
        LampOn(0, 5);
        Goal(0);
        AddPoints(10000);
        call = kCallThreeTargetsDone;
        priority = 1;
    }
    AwardOrPoints(call, priority);
}

void CPBTableGrisselby::SixTarget(int n) {
    using namespace grisselby;
    using namespace grisselby_rules;
    // Target n from 1 to 6 uses index 0 to 5 and lamp 36 to 41.
    const int i = n - 1, lamp = 35 + n;
    RSID call = kCallTargetAgain;
    int priority = 0;
    // A target that is already down changes no state here and just gets the repeat call;
    // SwitchClosed has already paid its 1000 points.
    if (!mTargetDown[i]) {
        const bool left = n <= 3;
        int32_t& hits = left ? mLeftBankHits : mRightBankHits;
        ++hits;
        mTargetDown[i] = 1;
        LampOn(0, lamp);
        SetLampHold(0, lamp, 1);
        BonusAdvance();
        call = kCallTargetFirst;
        // The left bank is indices 0 to 2 and the right bank 3 to 5.
        const int first = left ? 0 : 3;
        if (mTargetDown[first] && mTargetDown[first + 1] && mTargetDown[first + 2] && hits >= 3) {
            LampOn(0, 4);
            Goal(1);
        }
        bool all = true;
        for (int32_t down : mTargetDown) all = all && down;
        if (all) {
            call = kCallBanksComplete;
            priority = 1;
            // Lamp 43 makes the spinner count up thousands instead of paying 100 a time.
            LampOn(0, 43);
            LockLighting();
            bool anyOn = false;
            for (int b : kBumperLamps) anyOn = anyOn || LampIsOn(1, b);
            // From dark bumpers the first completion lights two, switches 3 and 6, which
            // BumperAlternation then swaps with 4 and 5. A completion with some already lit turns
            // on all four, which ends the swapping.
            if (!anyOn) {
                Goal(3);
                LampOn(1, 47);
                LampOn(1, 48);
            } else {
                for (int b : kBumperLamps) LampOn(1, b);
            }
            // The reset comes last and lets both banks be played again.
            ResetSixTargets();
        }
    }
    RequestCall(call, priority, 0);
}

void CPBTableGrisselby::ResetSixTargets() {
    for (int i = 0; i < grisselby::kTargets; ++i) {
        mTargetDown[i] = 0;
        LampOff(0, 36 + i);
        SetLampHold(0, 36 + i, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// The spinner
// ---------------------------------------------------------------------------------------------

void CPBTableGrisselby::Spinner() {
    using namespace grisselby;
    using namespace grisselby_rules;
    // Without lamp 43 the spinner pays 100 and nothing is saved up.
    if (!LampIsOn(0, 43)) {
        DirectCall(kCallSpinnerUnlit);
        AddPoints(100);
        return;
    }
    // While a priority call is speaking, the spin pays its 1000 at once instead of joining the
    // count.
    if (mSpeechPriority) {
        AddPoints(1000);
        return;
    }
    mCountUpPending = 1;
    // A locked speech channel skips the spoken number, but the spin is still counted and its
    // thousand saved. The call index wraps after 26, so number 25 is followed by 0.
    if (!mSpeechLocked) RequestCall(kCallCountFirst + mSpinnerCount, 0, 0);
    mSpinnerCount = (mSpinnerCount + 1) % grisselby::kCountCalls;
    ++mSpinnerThousands;
}

void CPBTableGrisselby::CountUpStep() {
    using namespace grisselby;
    using namespace grisselby_rules;
    // Pays one saved thousand per step and sets the timer again. After three spins, three steps
    // pay 3000 and a fourth finds nothing left and stops the timer.
    if (mSpinnerThousands == 0) {
        mCountUpTimer = 0;
        return;
    }
    --mSpinnerThousands;
    AddPoints(1000);
    DirectCall(kCallHit);
    mCountUpTimer = 120;
}

// ---------------------------------------------------------------------------------------------
// Traps, locks and the multiball
// ---------------------------------------------------------------------------------------------

int32_t& CPBTableGrisselby::TrapTimer(int trap) {
    // Returns a reference so callers can set the timer through it. Values other than left and
    // right select the top trap, as in TrapWall.
    return trap == grisselby::kTrapLeft ? mLeftTrapTimer : (trap == grisselby::kTrapRight ? mRightTrapTimer : mTopTrapTimer);
}

CPBTableObject* CPBTableGrisselby::TrapWall(int trap) const {
    return trap == grisselby::kTrapLeft ? mLeftTrapWall : (trap == grisselby::kTrapRight ? mRightTrapWall : mTopTrapWall);
}

// A raised wall is solid and holds the ball in its trap; a lowered one lets it pass.
void CPBTableGrisselby::RaiseWall(int trap, int raised) {
    if (CPBTableObject* wall = TrapWall(trap)) wall->SetEnabled(raised ? 1 : 0);
}

bool CPBTableGrisselby::TrapActive(int trap) {
    using namespace grisselby;
    using namespace grisselby_rules;
    // A trap counts as active while its lock lamp is on or its flicker, the sign that it is ready
    // to lock, is running.
    return LampIsOn(0, kTrapLockLamps[trap]) || ScriptRuns(kTrapFlickers[trap]);
}

void CPBTableGrisselby::StartFlicker(int trap) {
    StartScript(grisselby_rules::kTrapFlickers[trap], 0);
}

void CPBTableGrisselby::TrapEntered(int trap) {
    using namespace grisselby;
    using namespace grisselby_rules;
    const bool scoring = !gTilted;
    // A flickering trap keeps the ball and pays 10000; any other pays 1000 and gets its timer set.
    // The flicker must stop and the lock lamp light before LockCheck, which would otherwise take
    // the new lock for one to be timed out.
    if (ScriptRuns(kTrapFlickers[trap])) {
        mTrapHeld[trap] = 1;
        RaiseWall(trap, 1);
        if (scoring) AddPoints(10000);
        StopScript(kTrapFlickers[trap]);
        LampOn(0, kTrapLockLamps[trap]);
        LockCheck();
    } else {
        if (scoring) AddPoints(1000);
        TrapTimer(trap) = 1000;
    }
    // A tilted table has done its holding or timing by now and stays silent.
    if (!scoring) return;
    if (trap == kTrapLeft)
        DirectCall(kCallTrap);
    else
        RequestCall(kCallTrap, 0, 0);
}

void CPBTableGrisselby::TrapRelease(int trap) {
    using namespace grisselby;
    using namespace grisselby_rules;
    // The wall is lowered before the solenoid pulses, because a raised one would keep the ball in.
    RaiseWall(trap, 0);
    TrapTimer(trap) = 0;
    PulseSolenoid(kTrapSolenoids[trap]);
    // Outside a multiball, or with no ball held, the trap just lets go with a plain hit call. The
    // released ball also loses its held mark, so it no longer counts towards the three locks.
    if (!mTrapHeld[trap] || mMultiball != 1) {
        mTrapHeld[trap] = 0;
        DirectCall(kCallHit);
        return;
    }
    LampOff(0, kTrapLockLamps[trap]);
    mTrapHeld[trap] = 0;
    if (trap == kTrapLeft)
        ForcedCall(kCallLeftReleased);
    else if (trap == kTrapRight)
        ForcedCall(kCallRightReleased);
    else
        RequestCall(kCallTopReleased, 1, 1);
    StartScript("Flicker All Lights", 1);
}

void CPBTableGrisselby::AwardOrPoints(RSID call, int priority) {
    // Called on each top lane and three-target hit, not just on completed sets. Lamps 33 and 34
    // decide which branch runs, and an award replaces the caller's call and priority.
    if (AwardCheck()) {
        call = grisselby::kCallAward;
        priority = 1;
        StartScript("Flash Grisselby", 3);
    } else {
        AddPoints(1000);
    }
    RequestCall(call, priority, 0);
}

bool CPBTableGrisselby::AwardCheck() {
    // Both the lane set and the target set must be complete, in either order.
    if (!LampIsOn(0, 33) || !LampIsOn(0, 34)) return false;
    switch (mAwardLevel) {
    case 1:
        AddPoints(10000);
        LampOn(0, 26);
        mAwardLevel = 2;
        break;
    case 2:
        AddPoints(30000);
        LampOn(0, 27);
        mAwardLevel = 3;
        break;
    case 3:
        // The third award ends the cycle: its two level lamps go out and the level returns to 1,
        // so the awards run 10000, 30000, 50000 and then 10000 again. The outlanes are lit just if
        // the flag shows they have not been lit yet.
        AddPoints(50000);
        Goal(7);
        LampOff(0, 26);
        LampOff(0, 27);
        if (!mOutlaneLampsLit) {
            LampOn(0, 3);
            LampOn(0, 6);
            mOutlaneLampsLit = 1;
        }
        mAwardLevel = 1;
        break;
    default:
        break;
    }
    // Both sets must be completed again before the next award.
    LampOff(0, 33);
    LampOff(0, 34);
    return true;
}

void CPBTableGrisselby::LockLighting() {
    using namespace grisselby;
    using namespace grisselby_rules;
    // The active states are recorded before any flicker starts, since StartFlicker can change what
    // TrapActive reports and would upset the choices below.
    bool active[kTraps];
    int A = 0, H = 0;
    for (int t = 0; t < kTraps; ++t) {
        active[t] = TrapActive(t);
        A += active[t] ? 1 : 0;
        H += mTrapHeld[t] ? 1 : 0;
    }
    auto first = [this](bool held) {
        for (int t = 0; t < kTraps; ++t)
            if ((mTrapHeld[t] != 0) == held) return t;
        return -1;
    };
    // Before the first multiball locks come easily: if a trap is active, the remaining ones all
    // start to flicker, and with none active or held two of the three are picked at random. A draw
    // of 1, for example, gives right and top.
    if (!mMultiballPlayed) {
        if (A > 0) {
            for (int t = 0; t < kTraps; ++t)
                if (!active[t]) StartFlicker(t);
        } else if (H > 0) {
            const int free = first(false), held = first(true);
            if (free >= 0) StartFlicker(free);
            if (held >= 0) StartFlicker(held);
        } else {
            static const int kPairs[3][2] = {{kTrapLeft, kTrapRight}, {kTrapRight, kTrapTop}, {kTrapLeft, kTrapTop}};
            const int r = RandomRange(0, 2);
            StartFlicker(kPairs[r][0]);
            StartFlicker(kPairs[r][1]);
        }
        return;
    }
    // After a multiball has been played, lighting is slower. Two active traps bring in the third,
    // and an empty table gets a single random trap instead of a pair.
    if (A == 2) {
        for (int t = 0; t < kTraps; ++t)
            if (!active[t]) StartFlicker(t);
    } else if (A == 0 && H > 0) {
        if (mTrapHeld[kTrapLeft])
            StartFlicker(kTrapLeft);
        else if (mTrapHeld[kTrapRight])
            StartFlicker(kTrapRight);
    } else if (A == 0) {
        StartFlicker(RandomRange(0, 2));
    } else {
        // Here one or three traps are active. A held trap that is not active comes first, so its
        // ball can count as a lock again.
        for (int t = 0; t < kTraps; ++t)
            if (mTrapHeld[t] && !active[t]) {
                StartFlicker(t);
                return;
            }
        // Three active traps leave nothing to light. Past this test exactly two are inactive, so
        // both entries of the array are filled: with just the right trap active they are left and
        // top.
        if (A != 1) return;
        int others[2], k = 0;
        for (int t = 0; t < kTraps; ++t)
            if (!active[t]) others[k++] = t;
        const int c = RandomNext() % 2;
        StartFlicker(others[c]);
    }
}

void CPBTableGrisselby::LockCheck() {
    using namespace grisselby;
    using namespace grisselby_rules;
    bool all = true;
    // A lock needs both the held ball and its lit lamp; a held ball alone does not count.
    for (int t = 0; t < kTraps; ++t) all = all && mTrapHeld[t] && LampIsOn(0, kTrapLockLamps[t]);
    if (all) {
        // Set before the traps open, as TrapRelease gives its multiball release just while this is
        // 1. The second flag moves LockLighting to its slower rules.
        mMultiball = 1;
        mMultiballPlayed = 1;
        AddPoints(40000);
        Goal(6);
        RequestCall(kCallMultiball, 1, 1);
        StartScript("Fire Start", 1);
        StopScript("Drop Target Light Sequence");
        for (int lamp = 36; lamp <= 41; ++lamp) {
            SetLampHold(0, lamp, 0);
            LampOff(0, lamp);
        }
        // The lock lamps go out but the held marks stay, because TrapRelease still needs them to
        // tell a multiball release from a plain one.
        for (int lamp : {35, 45, 44, 21, 32}) LampOff(0, lamp);
        return;
    }
    // A held ball whose trap is flickering has not been locked under the current lighting, so its
    // trap timer is set. One trap is handled per call and the return skips the new ball timer.
    for (int t = 0; t < kTraps; ++t)
        if (mTrapHeld[t] && ScriptRuns(kTrapFlickers[t])) {
            TrapTimer(t) = 1000;
            return;
        }
    // The same applies to a held ball whose lock lamp is dark.
    for (int t = 0; t < kTraps; ++t)
        if (mTrapHeld[t] && !LampIsOn(0, kTrapLockLamps[t])) {
            TrapTimer(t) = 1000;
            return;
        }
    // Reached when the held balls are properly locked but fewer than three: the ball in play is
    // now in a trap, so the timer for a new ball starts.
    mNewBallTimer = 500;
}

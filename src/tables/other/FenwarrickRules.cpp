// Fenwarrick's playfield rules: what each switch scores and lights, the bonus, multiplier and
// pit-value lamps, the two drop-target banks with their extra-ball ladder, the four targets and
// their chase, and the goals.

#include "tables/other/Fenwarrick.h"

#include "engine/Vector.h"
#include "platform/CSoundManager.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"

#include <cstdio>

namespace fenwarrick_rules {

// Both tables are indexed by target number less one, so target 3 has lamp 37 and chase lamp 41.
// Keep their order matched, since HitTarget reads both with one index.
constexpr int kTargetLamps[4] = {20, 36, 37, 38};
constexpr int kChaseLamps[4] = {39, 40, 41, 42};

const char* TargetScript(int target) {
    static const char* const kNames[4] = {"Target 1 Blink", "Target 2 Blink", "Target 3 Blink",
                                          "Target 4 Blink"};
    return target >= 1 && target <= 4 ? kNames[target - 1] : "";
}

} // namespace fenwarrick_rules

// Turns a switch closing into its award. Openings, and closings after a tilt, return before
// anything scores, and a number without a case is ignored; the answer is 1 either way.
int CPBTableFenwarrick::SetSwitch(int w, int closed) {
    using namespace fenwarrick;
    if (!closed || gTilted) return 1;
    switch (w) {
    case 10:
    case 34:
        Special(w == 10 ? 10 : 17);
        break;
    case 11:
    case 35:
        InsideLane(w);
        break;
    case 12:
    case 36:
        ToggleSpecialLamps();
        Score(10);
        PlaySound(kSoundSwitch);
        break;
    case 13:
        Score(1000);
        PlaySound(kSoundSwitch);
        break;
    case 14:
        HitTarget(1);
        break;
    case 31:
    case 32:
    case 33:
        HitTarget(w - 29);
        break;
    case 15:
        Kickout();
        break;
    case 16:
    case 17:
    case 22:
    case 40:
        Score(10);
        PlaySound(kSoundSwitch);
        break;
    case 18:
    case 19:
    case 20:
    case 41:
    case 42:
    case 43:
        ScoreDropTarget(w);
        break;
    case 23:
        Pit();
        break;
    case 24:
    case 25:
        Score(50);
        PlaySound(kSoundSwitch);
        break;
    case 26:
    case 27:
    case 28:
        // Switch 27 is worth three bonus steps, 26 and 28 one. The lane's own lamp must be lit
        // before CheckAbcLanes runs, or the lane that completes the set would be missed.
        AdvanceBonus(w == 27 ? 3 : 1);
        LampOn(0, 32 + (w - 26));
        CheckAbcLanes();
        break;
    case 30:
        Score(Lit(0, 35) ? 1000 : 100);
        PlaySound(kSoundRollover);
        break;
    case 37:
    case 38:
    case 39:
        Score(Lit(1, w + 6) ? 1000 : 100);
        PlaySound(kSoundRollover);
        break;
    default:
        break;
    }
    return 1;
}

// Switches 10 and 34: the extra ball while their special lamp is lit.
void CPBTableFenwarrick::Special(int lamp) {
    Score(5000);
    // Only the lamp of the switch that closed counts, but the award puts out both, so the other
    // switch cannot pay from the same lighting.
    if (Lit(0, lamp)) {
        LampOff(0, 10);
        LampOff(0, 17);
        mExtraBall = 1;
        PlayJingle(fenwarrick::kJingleExtraBall);
    } else {
        PlaySound(fenwarrick::kSoundSpecial);
    }
}

// Switches 11 and 35: both lamps lit light the next target.
void CPBTableFenwarrick::InsideLane(int w) {
    Score(3000);
    LampOn(0, w == 11 ? 11 : 16);
    AdvanceBonus(1);
    // NextTarget may light the fourth target, so CheckTargetSet has to follow at once to award and
    // clear a full set. The lane lamps then go out, and the next target needs both lanes again.
    if (Lit(0, 11) && Lit(0, 16)) {
        NextTarget();
        CheckTargetSet();
        LampOff(0, 11);
        LampOff(0, 16);
    }
    PlaySound(fenwarrick::kSoundSpecial);
}

void CPBTableFenwarrick::NextTarget() {
    using namespace fenwarrick_rules;
    for (int t = 0; t < 4; ++t) {
        if (Lit(0, kTargetLamps[t])) continue;
        LampOn(0, kTargetLamps[t]);
        StartScript(TargetScript(t + 1), 0);
        return;
    }
}

void CPBTableFenwarrick::HitTarget(int target) {
    using namespace fenwarrick_rules;
    const int lamp = kTargetLamps[target - 1];
    int sound = fenwarrick::kSoundTarget;
    if (!Lit(0, lamp)) {
        Score(1000);
        LampOn(0, lamp);
    } else {
        ThousandsSteps(2, 500, 1);
        StartScript(TargetScript(target), 0);
        sound = fenwarrick::kSoundLitTarget;
    }
    // A chase hit clears the four target lamps before CheckTargetSet runs below, so a hit that
    // also lit the last target pays the extra ball and not the set.
    if (Lit(0, kChaseLamps[target - 1])) {
        mExtraBall = 1;
        LampOn(0, 18);
        mChasePosition = 0;
        PlayJingle(fenwarrick::kJingleExtraBall);
        for (int l : kTargetLamps) LampOff(0, l);
        StopTargetScripts();
        Goal(7);
    }
    AdvanceBonus(1);
    CheckTargetSet();
    PlaySound(sound);
}

void CPBTableFenwarrick::Kickout() {
    mKickoutTimer = fenwarrick::kKickoutMs;
    // The lamps are tested from the top of the ladder down because lower rungs may still be lit;
    // testing 21 first would hide the awards of 22 and 23.
    if (Lit(0, 23)) {
        mExtraBall = 1;
        Goal(5);
        LampOn(0, 18);
        for (int lamp : {21, 22, 23}) LampOff(0, lamp);
        PlayJingle(fenwarrick::kJingleKickoutExtraBall);
        Score(5000);
    } else if (Lit(0, 22)) {
        ThousandsSteps(15, 1, 0);
    } else if (Lit(0, 21)) {
        ThousandsSteps(10, 1, 0);
    } else {
        Score(5000);
    }
    AdvanceBonus(1);
    PlaySound(fenwarrick::kSoundKickout);
}

void CPBTableFenwarrick::Pit() {
    static const uint64_t kPoints[6] = {1000, 5000, 10000, 20000, 30000, 50000};
    // The count is capped before it indexes kPoints, whose six entries cover counts 0 to 5, so
    // kMaxMagnet must not exceed 5.
    const int count = mMagnetCount <= fenwarrick::kMaxMagnet ? mMagnetCount : fenwarrick::kMaxMagnet;
    Score(kPoints[count]);
    if (count == fenwarrick::kMaxMagnet) {
        StartScript("Pit capture full", 1);
        mMagnetCount = 0;
        Goal(8);
    } else {
        StartScript("Pit capture low", 1);
        // Below the maximum, counts 0 to 2 are kept for the next capture, while 3 or more is
        // spent: a count of 3 scores 20000 and falls to 0. AdvanceMagnet(0) below then redraws the
        // lamps from what is left.
        if (count >= 3) mMagnetCount = 0;
    }
    mPitReleaseTimer = fenwarrick::kPitReleaseMs + RandomRange(-75, 75);
    AdvanceMagnet(0);
    OnSolenoid(5, 1);
    Goal(2);
    PlaySound(fenwarrick::kSoundPit);
}

void CPBTableFenwarrick::ScoreDropTarget(int w) {
    using namespace fenwarrick;
    const bool bankB = w >= 41;
    Score(bankB && Lit(0, 24) ? 5000 : 1000);
    int32_t* down = bankB ? mBankBDown : mBankADown;
    down[bankB ? w - 41 : w - 18] = 1;
    int sound = kSoundDropTarget;
    if (down[0] && down[1] && down[2]) {
        Score(5000);
        down[0] = down[1] = down[2] = 0;
        sound = kSoundBankComplete;
        if (!bankB) {
            OnSolenoid(4, 1);
            LampOn(0, 26);
            AdvanceMagnet(1);
        } else {
            OnSolenoid(3, 1);
            LampOn(0, 25);
            // With 1:43 already on, the special lamps change over. If both were dark this lights
            // 17, unlike ToggleSpecialLamps, which leaves a dark pair dark.
            if (On(1, 43)) {
                const bool seventeen = On(0, 17);
                SetLamp(0, 10, seventeen);
                SetLamp(0, 17, !seventeen);
            }
            // The bank lamps shift on: 1:44, then 1:45, then 1:43, then 0:24.
            SetLamp(0, 24, On(1, 43));
            // The shift runs from the far end so that a lamp is read before it is overwritten.
            // From all dark, the first completion lights 1:44, the second 1:45, the third 1:43
            // with Goal(3), and the fourth 0:24, which raises bank B's targets to 5000.
            SetLamp(1, 43, On(1, 45));
            SetLamp(1, 45, On(1, 44));
            LampOn(1, 44);
            if (On(1, 43)) Goal(3);
        }
    }
    // Completing both banks, in either order, uses up lamps 25 and 26 and moves the kickout ladder
    // one rung. Once 22 is lit, a further pair repeats the top rung until Kickout clears it.
    if (Lit(0, 26) && Lit(0, 25)) {
        LampOff(0, 26);
        LampOff(0, 25);
        if (!Lit(0, 21)) {
            Blink(0, 21);
        } else if (!Lit(0, 22)) {
            LampOn(0, 21);
            Blink(0, 22);
        } else {
            LampOn(0, 22);
            Blink(0, 23);
        }
        PlayJingle(kJingleLadder);
        Goal(1);
    }
    PlaySound(sound);
}

void CPBTableFenwarrick::CheckAbcLanes() {
    if (!Lit(0, 32) || !Lit(0, 33) || !Lit(0, 34)) {
        Score(1000);
        if (CSoundManager* manager = TableSound_GetManager())
            manager->PlayEffectVoice(fenwarrick::kSoundBase + fenwarrick::kSoundLane, 1, nullptr);
        return;
    }
    AdvanceMultiplier(1);
    for (int lamp : {32, 33, 34}) LampOff(0, lamp);
    StartScript("ABC flashing", 6);
    ThousandsSteps(1, 1800, 1);
    PlayJingle(fenwarrick::kJingleLanes);
}

void CPBTableFenwarrick::CheckTargetSet() {
    using namespace fenwarrick_rules;
    for (int lamp : kTargetLamps)
        if (!Lit(0, lamp)) return;
    AdvanceSpecialLadder();
    AdvanceMagnet(fenwarrick::kMaxMagnet);
    for (int lamp : kTargetLamps) LampOff(0, lamp);
    StopTargetScripts();
    mScripts.StartByName("1234 flashing", 7, 0, this, OnFlashingDone);
}

void CPBTableFenwarrick::AdvanceSpecialLadder() {
    // Testing lamp 15 before 14, and 14 before lighting it, moves one rung a call: the first set
    // lights 14, the second 15, the third starts the chase.
    if (Lit(0, 15)) {
        mChasePosition = 1;
        mChaseTimer = 0;
    }
    if (Lit(0, 14)) LampOn(0, 15);
    LampOn(0, 14);
}

void CPBTableFenwarrick::ToggleSpecialLamps() {
    if (On(0, 10)) {
        LampOff(0, 10);
        LampOn(0, 17);
    } else if (On(0, 17)) {
        LampOff(0, 17);
        LampOn(0, 10);
    }
}

void CPBTableFenwarrick::AdvanceBonus(int n) {
    mBonus += n;
    if (mBonus > fenwarrick::kMaxBonus) mBonus = fenwarrick::kMaxBonus;
    if (mBonus < 0) mBonus = 0;
    if (mBonus == fenwarrick::kMaxBonus) Goal(6);
    // The units fill lamps 0 to 8 and the tens are shown in binary, lamp 9 for one ten and lamp 19
    // for two. A bonus of 23 lights 0, 1, 2 and 19.
    for (int k = 0; k <= 8; ++k) SetLamp(0, k, mBonus % 10 >= k + 1);
    SetLamp(0, 9, (mBonus / 10) & 1);
    SetLamp(0, 19, (mBonus / 10) & 2);
    if (mBonus >= 10 && mBonus <= 19) {
        Goal(0);
        LampOn(0, 35);
    } else {
        LampOff(0, 35);
    }
}

void CPBTableFenwarrick::AdvanceMultiplier(int n) {
    mMultiplier += n;
    if (mMultiplier > fenwarrick::kMaxMultiplier) mMultiplier = fenwarrick::kMaxMultiplier;
    SetLamp(0, 12, mMultiplier >= 2);
    SetLamp(0, 13, mMultiplier >= 3);
}

void CPBTableFenwarrick::AdvanceMagnet(int n) {
    mMagnetCount = uint8_t(mMagnetCount + n);
    if (mMagnetCount == 0) {
        StopScript("Magnet 50k");
        for (int lamp = 27; lamp <= 31; ++lamp) LampOff(0, lamp);
    } else if (mMagnetCount < fenwarrick::kMaxMagnet) {
        for (int lamp = 27; lamp <= 31; ++lamp) {
            // A count of 3 gives 26 + 3 = 29: lamps 27 and 28 are steady, 29 blinks, 30 and 31 are
            // dark.
            if (lamp < 26 + mMagnetCount)
                LampOn(0, lamp);
            else if (lamp == 26 + mMagnetCount)
                Blink(0, lamp);
            else
                LampOff(0, lamp);
        }
        StopScript("Magnet 50k");
    } else {
        mMagnetCount = fenwarrick::kMaxMagnet;
        for (int lamp = 27; lamp <= 31; ++lamp) LampOff(0, lamp);
        StartScript("Magnet 50k", 0);
    }
}

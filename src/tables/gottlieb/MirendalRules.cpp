// Mirendal's rules: how each playfield switch scores, advances the bonus, steps the lamp sequences
// of the four drop-target banks, the lanes and the lit targets, opens and closes the gate, advances
// the bonus multiplier and lights the extra ball, and the moments that award the ten goals.

#include "tables/gottlieb/Mirendal.h"

#include "table/CPBPlayerInfo.h"
#include "table/TableGlobals.h"
#include "table/TableLinks.h"

namespace mirendal {

// The target lamps of banks A and B, their last lamp and completion lamp.
struct SequenceBank {
    int firstLamp, lastLamp, completionLamp;
};
// A target's lamp is firstLamp plus its index: target 4 of bank A has lamp 18, and target 3 of
// bank B has lamp 22.
constexpr SequenceBank kSequence[2] = {{14, 18, 13}, {19, 22, 23}};

bool TournamentRunning() {
    // The link may be unset, which counts as no tournament.
    return gTableOnlineLink.tournamentActive && gTableOnlineLink.tournamentActive();
}

} // namespace mirendal

void CPBTableMirendal::Score(int32_t points) {
    CPBPlayerInfo::Instance()->AddScore(points);
}

void CPBTableMirendal::MarkTargetDown(int bank, int target) {
    // Out-of-range numbers are ignored, but BankComplete does not check its bank, so its callers
    // must pass a valid one.
    if (bank >= 0 && bank < mirendal::kBanks && target >= 0 && target < mirendal::kBankTargets[bank])
        mBankDown[bank][target] = 1;
}

bool CPBTableMirendal::BankComplete(int bank) const {
    for (int t = 0; t < mirendal::kBankTargets[bank]; ++t)
        if (!mBankDown[bank][t]) return false;
    return true;
}

int CPBTableMirendal::SetSwitch(int switchNumber, int closed) {
    if (!closed) return 1;
    // Switch 7 blocks switch 24 for a second, so a ball passing both does not score the second.
    if (switchNumber == 24 && mSw24BlockTimer > 0) return 1;
    // Two passes: this one moves balls and must work on a tilt too, or a ball would stay stuck in
    // a trap. The one below only scores and is skipped when tilted.
    switch (switchNumber) {
    // The ball-handling switches.
    case 5:
        OnTrap1Hole();
        break;
    case 7:
        mSw24BlockTimer = 1000;
        SetLightingMode(0);
        break;
    case 27:
        OnSinkHole();
        break;
    case 33:
        if (!gTilted) {
            // With both locks full, the next ball down the sink hole starts the multiball.
            if (TrapHolds(1) && TrapHolds(3)) mMultiballReady = 1;
            PlayCallout(2158);
        }
        break;
    case 42:
        OnLowerLock();
        break;
    case 43:
        OnLowerExit();
        break;
    case 100:
        // Cuts the light show short: 1 is still running, so StepGame ends it in its next frame and
        // restores the lamps.
        if (mirendal::gModule.ballStartDelay > 0) mirendal::gModule.ballStartDelay = 1;
        mAmbientRsid = 2166;
        break;
    default:
        if (gTilted) return 1;
        break;
    }
    if (gTilted) return 1;
    switch (switchNumber) {
    case 1:
    case 11:
    case 21:
    case 31:
        // The tens digit is the lane, so 1, 11, 21 and 31 give 0 to 3.
        OnLane(switchNumber / 10);
        break;
    case 2:
    case 12:
    case 22:
    case 32:
        OnBankTarget(mirendal::kBankB, switchNumber / 10);
        break;
    case 3:
    case 13:
    case 23:
    case 4:
    case 14: {
        // The position in this list is the target's index. The tens digit would not do, as 3 and 4
        // would both give 0.
        static constexpr int kOrder[5] = {3, 13, 23, 4, 14};
        for (int t = 0; t < 5; ++t)
            if (kOrder[t] == switchNumber) OnBankTarget(mirendal::kBankA, t);
        break;
    }
    case 6:
        Score(FiveBallGame() ? 100 : 1000);
        CloseGate();
        PlayRandomCalloutA();
        break;
    case 8:
        OnLitTarget(27);
        break;
    case 10:
        OnLitTarget(28);
        break;
    case 20:
        OnLitTarget(29);
        break;
    case 16:
        Score(LampMode(13) > 0 ? 1000 : 100);
        PlayCallout(2163);
        break;
    case 24:
        // Lamps 24, 25 and 26 are lit in turn by finished rounds of bank D. 26 is tested first
        // because the lower ones may still be lit with it.
        if (Steady(26)) {
            LightExtraBall();
            Goal(3);
            PutOutLamp(26);
        } else if (Steady(25)) {
            LightExtraBall();
        }
        Score(Steady(24) ? 10000 : 5000);
        PlayRandomCalloutA();
        break;
    case 30:
        Score(LampMode(23) > 0 ? 10000 : 500);
        PlayRandomCalloutA();
        break;
    case 34:
        Score(10);
        CloseGate();
        PlayRandomCalloutA();
        break;
    case 35:
        // OnLane sets lamp 11 blinking once the last lane is made.
        if (LampMode(11) > 0) {
            OpenGate();
            Score(5000);
        } else {
            Score(500);
        }
        PlayRandomCalloutA();
        break;
    case 40:
    case 50:
    case 60:
    case 70:
        // Switches 40 to 70 become targets 0 to 3, and 41 to 61 below become 0 to 2.
        OnBankCTarget(switchNumber / 10 - 4);
        break;
    case 41:
    case 51:
    case 61:
        OnBankDTarget(switchNumber / 10 - 4);
        break;
    case 52:
        AddBonus(100 * mBonusAdvance);
        AdvanceBonusMultiplier();
        PlayRandomCalloutB();
        break;
    case 62:
    case 71:
        AddBonus(100 * mBonusAdvance);
        PlayRandomCalloutB();
        break;
    case 72:
        AddBonus(10 * mBonusAdvance);
        PlayRandomCalloutB();
        break;
    default:
        break;
    }
    ShowBonus();
    return 1;
}

void CPBTableMirendal::OnLane(int lane) {
    // A made lane moves its light: lane 2 puts out lamp 9 and lights 34, which OnBankCTarget reads
    // for its tenfold bonus.
    const int lamp = 7 + lane;
    Score(Lit(lamp) ? 3000 : 500);
    PutOutLamp(lamp);
    LightLamp(32 + lane);
    // With the last lane made, lamp 2 opens the Trap1 lock and lamp 11 the gate shot, but not
    // during multiball.
    if (!Steady(7) && !Steady(8) && !Steady(9) && !Steady(10) && !mMultiballActive) {
        BlinkLamp(11);
        BlinkLamp(2);
    }
    PlayRandomCalloutA();
}

void CPBTableMirendal::OnBankTarget(int bank, int target) {
    const mirendal::SequenceBank& seq = mirendal::kSequence[bank];
    MarkTargetDown(bank, target);
    // A bank resets when all its targets are down, in whatever order they fell. The lamp sequence
    // below is separate.
    if (BankComplete(bank)) mBankResetTimer[bank] = 1001;
    const int lamp = seq.firstLamp + target;
    if (LampMode(lamp) == 0) {
        Score(500);
        PlayCallout(2153);
        return;
    }
    Score(FiveBallGame() ? 3000 : 5000);
    // Only the blinking lamp moves the sequence. With 14 steady and 15 blinking, target 1 makes 15
    // steady and sets 16 blinking. A steady lamp just pays again, and a dark one has already paid
    // 500.
    if (!Blinking(lamp)) {
        PlayCallout(2148);
        return;
    }
    LightLamp(lamp);
    if (lamp != seq.lastLamp) {
        BlinkLamp(lamp + 1);
        PlayCallout(2148);
        return;
    }
    LightLamp(seq.completionLamp);
    // Both banks share lamps 36 and 37. The first sequence finished raises the bonus advance to 2,
    // the second to 3. A finished bank has no blinking lamp left, so it cannot count twice.
    if (LampMode(36) == 0) {
        Goal(2);
        mBonusAdvance = 2;
        LightLamp(36);
        PlayCallout(2149);
        // Set after the callout starts, so that the lock does not refuse this one.
        mCalloutLocked = 1;
    } else if (LampMode(37) == 0) {
        mBonusAdvance = 3;
        LightLamp(37);
        PlayCallout(2149);
        mCalloutLocked = 1;
        if (!mExtraBallLit) LightLamp(31);
    } else {
        PlayCallout(2148);
    }
}

void CPBTableMirendal::OnBankCTarget(int target) {
    MarkTargetDown(mirendal::kBankC, target);
    // With the lane's lamp lit, an advance of 2 gives 2 x 10 x 300 = 6000, or 2000 in a five-ball
    // game.
    const int32_t factor = Lit(32 + target) ? 10 : 1;
    AddBonus(mBonusAdvance * factor * (FiveBallGame() ? 100 : 300));
    if (BankComplete(mirendal::kBankC)) {
        mBankResetTimer[mirendal::kBankC] = 1001;
        OpenGate();
        if (LampMode(32) != 0 && LampMode(33) != 0 && LampMode(34) != 0 && LampMode(35) != 0) {
            LightLamp(1);
            // A ball already in Trap1 will not close its switch again, so the award is given here.
            if (TrapHolds(1)) {
                Goal(7);
                LightExtraBall();
            }
        }
    }
    PlayCallout(2148);
}

void CPBTableMirendal::OnBankDTarget(int target) {
    MarkTargetDown(mirendal::kBankD, target);
    AddBonus(500 * mBonusAdvance);
    if (BankComplete(mirendal::kBankD)) {
        OpenGate();
        mBankResetTimer[mirendal::kBankD] = 1001;
        // This comes before the lamps below are stepped: an extra ball lit here already keeps lamp
        // 26 dark in the same round.
        if (Steady(31)) {
            LightExtraBall();
            Goal(8);
            PutOutLamp(31);
        }
        if (!mExtraBallLit && Steady(25))
            LightLamp(26);
        else if (Steady(24))
            LightLamp(25);
        else
            LightLamp(24);
    }
    PlayCallout(2148);
}

void CPBTableMirendal::OnLitTarget(int lamp) {
    if (!Steady(lamp)) {
        Score(500);
        PlayRandomCalloutA();
        return;
    }
    Score(3000);
    LampOff(lamp, 1);
    // Each target counts once. The last of the three advances the multiplier and relights the set.
    if (Steady(27) || Steady(28) || Steady(29)) {
        PlayRandomCalloutA();
        return;
    }
    AdvanceBonusMultiplier();
    for (int n = 27; n <= 29; ++n) LightLamp(n);
    PlayRandomCalloutA();
}

void CPBTableMirendal::AdvanceBonusMultiplier() {
    bool advanced = false;
    // Lamp 4 goes out and 5 comes on, and the loop must stop there, or it would find 5 steady and
    // carry on to 6. Only with none of 3 to 6 on does it start at 3.
    for (int n = 3; n <= 5 && !advanced; ++n) {
        if (!Steady(n)) continue;
        PutOutLamp(n);
        LightLamp(n + 1);
        advanced = true;
    }
    if (Steady(6)) Goal(6);
    if (!advanced && LampMode(6) == 0) LightLamp(3);
}

void CPBTableMirendal::OpenGate() {
    OnSolenoid(7, 0);
    // Lamp 12 doubles as the gate's state for CloseGate and the lower exit.
    LightLamp(12);
    PutOutLamp(30);
}

void CPBTableMirendal::CloseGate() {
    // The gate stays open while two or more balls are in play, and a closed gate is left alone.
    if (CountBallsInPlay() >= 2 || LampMode(12) <= 0) return;
    OnSolenoid(7, 1);
    PutOutLamp(12);
    SetLampModeByte(30, 1);
}

void CPBTableMirendal::LightExtraBall() {
    // At most one a ball, as BeginBall clears the flag, and none in a tournament or on a tilt.
    if (mirendal::TournamentRunning() || mExtraBallLit || gTilted) return;
    mExtraBallLit = 1;
    BlinkLamp(0);
}

#pragma once

// Mirendal (table 17): a System 80 machine whose rules run in this class, without a ROM. It
// scores, lights the playfield lamps, fires the solenoids, counts the end-of-ball bonus, runs a
// two-level multiball with a lower playfield, switches players and draws its own six-digit score
// displays. The class is split over three files: the table, its lamps, callouts, lighting and
// displays (Mirendal.cpp), the game flow and the ball-handling switches (MirendalGame.cpp), and the
// scoring rules and goals (MirendalRules.cpp).

#include "engine/ResourceArchive.h"
#include "table/CPBTable.h"

#include <cstdint>

class CPBTableObject;
class CPBTrap;
class GUIDuzerizLCDDisplay;

namespace mirendal {

constexpr int kTableId = 17;
constexpr int kDisplaySlots = 64;
constexpr int kDisplayCells = 48;

// Drop-target banks A to D and their targets.
enum : int { kBankA = 0, kBankB = 1, kBankC = 2, kBankD = 3, kBanks = 4 };
constexpr int kBankTargets[kBanks] = {5, 4, 4, 3};

// A callout picker's run: the list entry, the plays of the run so far and its length (0: none yet).
struct CalloutPicker {
    int32_t index;
    int32_t plays;
    int32_t runLength;
};

// The module state kept between the table's calls (one table at a time; back to its start when
// the table is made).
struct ModuleState {
    int32_t ballStartDelay;   // ms of the ball-start light show
    int32_t bonusCountActive;
    int32_t bonusMultiplier = 1;
    int32_t ejectHoldOff;     // ms
    int32_t trackedBall = -1; // GetTrackedBall's remembered index
    CalloutPicker pickers[2];
    void Reset() { *this = ModuleState{}; }
};
extern ModuleState gModule;

} // namespace mirendal

class CPBTableMirendal : public CPBTable {
public:
    explicit CPBTableMirendal(int tableId = mirendal::kTableId);
    ~CPBTableMirendal() override;

    // ---- The table (Mirendal.cpp) ----
    int Update() override;
    int ResetLampGroup0() override;
    int IsLeftFlipperBeyond(const void* input) override { return IsLeftFlipperHeld(input); }
    int IsRightFlipperBeyond(const void* input) override { return IsRightFlipperHeld(input); }
    int Init() override;
    int Shutdown() override;
    int OnTilt(int warning) override;
    int LayoutScoreDisplay() override;
    int DrawHud() override;
    int GetTrackedBall() override;
    float GetLightLevel(int kind, int index) override;

    // ---- Game flow (MirendalGame.cpp) ----
    int StartNewGame(int start) override;
    int GameOver(int value) override;
    int OnBallDrained(CPBBallBase* ball) override;
    int BeginBall(int value) override;
    int OnBallLost(int confirm) override;
    int RestartGame() override;

    // ---- Rules (MirendalRules.cpp) ----
    int SetSwitch(int switchNumber, int closed) override;

    // ---- Lamps: a lamp number's group and entry; a missing lamp does nothing and reads -1 ----
    CPBLampBase* Lamp(int n) const;
    void LightLamp(int n);
    void BlinkLamp(int n, int onMs = 300, int offMs = 300);
    void PutOutLamp(int n);
    // The lamp's mode and timing cleared; with the flag its on flag too.
    void LampOff(int n, int clearOnFlag);
    // Only the mode byte, then the lamp applies it.
    void SetLampModeByte(int n, int mode);
    // The mode of lamp n (below 31: of the group the hint names, 0 or 1); -1 for a missing lamp.
    int LampModeOf(int hint, int n) const;
    int LampMode(int n) const { return LampModeOf(0, n); }
    bool Lit(int n) const { return LampMode(n) != 0; }      // a missing lamp counts as lit
    bool Steady(int n) const { return LampMode(n) == 1; }   // and as not steady
    bool Blinking(int n) const { return LampMode(n) == kPBLampBlinking; }
    void ShowBonus();

    // ---- Callouts ----
    // The callout on the effect voice after everything else stops; its end runs the follow-up
    // once. 0 when a locked callout refuses it.
    int PlayCallout(RSID rsid, void (*followUp)() = nullptr);
    static int OnCalloutFinished(void* table);
    void PlayRandomCalloutA() { PlayRandomCallout(0); }
    void PlayRandomCalloutB() { PlayRandomCallout(1); }
    void PlayRandomCallout(int picker);

    // ---- Lighting and displays ----
    int SetLightingMode(int mode);
    void StepLighting();
    void ResetLighting();
    void CreateScoreDisplay();
    void ReleaseScoreDisplay();

    // ---- Game flow pieces ----
    void ResetPlayfieldLamps();
    void FireSolenoid(int n) { OnSolenoid(n, 1); }
    static void FireTrap1Kicker();
    static void FireEjectKicker();
    static void LaunchNextBall();
    CPBTrap* Trap(int n) const;
    CPBBallBase* TrappedBall(int n) const;
    bool TrapHolds(int n) const;
    CPBBallBase* CurrentBall() const;
    void MultiballCameraOn();
    void CameraBack();
    void OnTrap1Hole();
    void OnSinkHole();
    void OnLowerLock();
    void OnLowerExit();

    // ---- Rules pieces ----
    void Score(int32_t points);
    void AddBonus(int32_t points) { mBonus += points; }
    void OnLane(int lane);
    void OnBankTarget(int bank, int target);
    void OnBankCTarget(int target);
    void OnBankDTarget(int target);
    void OnLitTarget(int lamp);
    void AdvanceBonusMultiplier();
    void OpenGate();
    void CloseGate();
    void LightExtraBall();
    void Goal(int goal) { CompleteGoal(mirendal::kTableId, goal); }
    bool FiveBallGame() const { return mBallsPerGame == 5; }
    void MarkTargetDown(int bank, int target);
    bool BankComplete(int bank) const;

    int32_t mBonus = 0;
    int32_t mBonusAdvance = 1;
    int32_t mMultiballReady = 0;
    int32_t mMultiballStage = 0;
    int32_t mReleaseTimer = 0;
    int32_t mSinkHoleTimer = 0;
    int32_t mBankDown[mirendal::kBanks][5] = {};
    int32_t mBankResetTimer[mirendal::kBanks] = {};
    int32_t mSw24BlockTimer = 0;
    int32_t mLowerBalls = 0;
    CPBBallBase* mHeldBall = nullptr;
    CPBTableObject* mTrap1 = nullptr;
    CPBTableObject* mTrap3 = nullptr;
    CPBTableObject* mTrap4 = nullptr;
    CPBTableObject* mClearPlastics = nullptr;
    int32_t mLightingMode = 0;
    int32_t mLightingTimer = 0;
    float mLowerViewLevel = 0.0f;
    float mLowerLightsLevel = 0.0f;
    int32_t mMultiballActive = 0;
    int32_t mExtraBallLit = 0;
    int32_t mTrap1KickTimer = 0;
    int32_t mCalloutLocked = 0;
    RSID mAmbientRsid = 0;
    void (*mCalloutFollowUp)() = nullptr;
    RSID mLastCallout = 0; // the callout last started
    GUIDuzerizLCDDisplay* mScoreDisplay = nullptr;
    void* mDisplayMaterial = nullptr; // the backglass display's material; null without one
    int32_t mScoreCellX[mirendal::kDisplaySlots] = {};
    int32_t mScoreCellY[mirendal::kDisplaySlots] = {};
    int32_t mScoreCellKind[mirendal::kDisplaySlots] = {};

private:
    // The game-flow steps of Update after the core's; 0 while the light show runs.
    int StepGame();
};

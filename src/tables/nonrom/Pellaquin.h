#pragma once

// Pellaquin (table 69): fifteen drop targets in two banks, a feature position that lights one
// target of each group and turns with the rollovers, five score reels, credits and a special.

#include "tables/common/ReelTable.h"

namespace pellaquin {

constexpr int kTableId = 69;
constexpr uint16_t kHudPackage = 0x116F; // 0 backglass, 1 reel strip, 2 lower picture, 3 credit picture
constexpr uint16_t kSoundPackage =
    0x116C; // 0 sets made, 2 lit target, 3 (29..37), 4 (27), 5/6 unlit, 7 (28), 8 (26)
constexpr RSID kDisplayTexture = (RSID(0x1166) << 16) | 0x2E;
inline constexpr const char kDisplay[] = "VisibleDMD";
constexpr int kTargets = 15; // 1..10 group A, 11..15 group B
constexpr int kMaxCredits = 9;

// Solenoids: 5 and 6 raise the banks, 7 the switch-27 kicker, 10 + i knocks target i + 1 down.
constexpr int kSolBankA = 5;
constexpr int kSolBankB = 6;
constexpr int kSolKicker = 7;
constexpr int kSolFirstTarget = 10;

} // namespace pellaquin

// The feature position (0..9) and the alternating chime: they outlive the table object.
struct PellaquinModule {
    int32_t featurePosition;
    int32_t chimeFlag;
};
extern PellaquinModule gPellaquin;
void Pellaquin_ResetModule();

class CPBTablePellaquin : public CPBReelTable {
public:
    explicit CPBTablePellaquin(int tableId = pellaquin::kTableId);

    int Update() override;
    int Init() override;
    int Shutdown() override { return 1; }
    int StartNewGame(int start) override;
    int GameOver(int value) override;
    int EndGame(int quiet) override;
    int OnBallDrained(CPBBallBase*) override { return DrainToBallEnd(); }
    int SavePlayerState(int player) override;
    int RestorePlayerState(int player) override;
    int BeginBall(int value) override;
    int BallChangeReady() override;
    int DrawHud() override;
    int FindHudDisplays() override { return 1; }
    int CanResetCamera() override;
    int ResetGoalState() override;
    float GetLightLevel(int kind, int index) override;
    int LightGroupOf(int index) override { return index == 27 ? 1 : 0; }
    int SetSwitch(int switchNumber, int closed) override;
    void OnSwitchClosed(int switchNumber) override;

    int InitRules();
    void AddScore(int32_t points);
    void AwardTargetSets();
    void AddCredit();
    void CheckCountGoals();
    void AllLampsOff();
    void BackglassLampsOn();
    void BackglassLampsOff();
    void FeatureLamps(int on);
    void UnlitTargetHit();

    int32_t mDelayed[11] = {};
    BitmapHeader* mBackglass = nullptr;
    BitmapHeader* mLowerPicture = nullptr;
    BitmapHeader* mReelStrip = nullptr;
    BitmapHeader* mCreditPicture = nullptr;
    int32_t mBallChangeTimer = 1000;
    int32_t mTargetDown[pellaquin::kTargets] = {};
    int32_t mRelightDelay = 0;
    int32_t mSavedPosition = 0;
    int32_t mBallPoints = 0;
    int32_t mCredits = 0;
    int32_t mSpecials = 0;
    int32_t mLightsOut = 0;
    int32_t mReelReset = 0;
    int32_t mBallLaunched = 0;
    int32_t mRestoring = 0;

private:
    bool AllDown(int first, int last) const;
    void LitTargetHit(int goal);
};

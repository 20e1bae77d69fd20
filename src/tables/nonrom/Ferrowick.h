#pragma once

// Ferrowick (table 24): a game in code with two rows of seven rollovers that light a special
// (an extra ball at the next drain), a hole whose hold coil keeps the ball until switch 5, lamp
// pairs that swap at the slingshots, an end-of-ball bonus for the rollovers made (1000, 2000 or
// 3000 each by the balls left), five heads-up score reels with a ball-in-play reel, and the
// backglass score wheel toy.

#include "tables/common/ReelTable.h"

namespace ferrowick {

constexpr int kTableId = 24;
constexpr RSID kSoundBase = 0x0DB60000;
constexpr RSID kHudUpper = 0x0DB80000;
constexpr RSID kHudStrip = 0x0DB80001;
constexpr RSID kHudLower = 0x0DB80002;
constexpr RSID kBackglassTexture = 0x0DB00042;
inline constexpr const char kBackglass[] = "backglass";
constexpr int kRollovers = 14; // switches 15 to 28

// Sound items (kSoundBase + item).
enum Sound : int {
    kSoundSpecialSwitch = 0, // switches 3, 4
    kSoundBallEnd = 25,
    kSoundDrain = 26,
    kSoundBallStart = 27,
    kSoundBonus = 28,
    kSoundRowA = 29,
    kSoundRowB = 30,
};

// Solenoids.
constexpr int kSolKickOut = 2;
constexpr int kSolReset1 = 3;
constexpr int kSolReset2 = 4;
constexpr int kSolHold = 7;
constexpr int kSolSwitch1 = 8;

} // namespace ferrowick

class CPBTableFerrowick : public CPBReelTable {
public:
    explicit CPBTableFerrowick(int tableId = ferrowick::kTableId);

    int Update() override;
    int ResetLampGroup0() override;
    int DebugDraw() override { return CPBTable::DebugDraw(), 1; }
    int Init() override;
    int Shutdown() override { return 1; }
    int StartNewGame(int start) override;
    int GameOver(int value) override;
    int OnBallDrained(CPBBallBase* ball) override;
    int SavePlayerState(int) override { return 1; }
    int RestorePlayerState(int) override { return 1; }
    int BeginBall(int value) override;
    int OnBallLost(int confirm) override;
    int DrawHud() override;
    float GetLightLevel(int kind, int index) override;
    // Every closure is scored, also while tilted (the score itself refuses the points then).
    int SetSwitch(int switchNumber, int closed) override;
    void OnSwitchClosed(int switchNumber) override;

    // What Init does after the base.
    int InitRules();

    void AddPoints(int32_t points);
    // The reels' step of this frame; mReelsAtRest is 0 when one of them stepped.
    void StepReels();
    void AwardSpecial();
    void CheckSpecialLit();
    void SwapLampPairs();
    void LightRowLamp(int n) { LampOn(0, 3 + n); }
    void EngageHoldCoil();
    void ReleaseHoldCoil();
    void CheckRowGoals();
    void PlayOneOfTwo(int a, int p, int b);
    void PlayOneOfThree(int a, int p, int b, int c);
    void PlayOneOfFour();
    void CollectBonus();
    static void PlayItem(int item) { PlayChime(ferrowick::kSoundBase + RSID(item)); }
    // The ball in play as the lamps and the ball reel show it.
    int32_t BallNumber();
    bool RowLit(int first) { return AllLit(first, first + 6); }
    bool AllLit(int first, int last);

    // ---- Members (the reel positions, steps and timer are the frame's mReels) ----
    int32_t mKickTimer = 0;
    int32_t mHoldCoilEngaged = 0;
    int32_t mExtraBallPending = 0;
    BitmapHeader* mHudTextures[3] = {}; // upper panel, lower panel, reel strip
    int32_t mRolloverHit[ferrowick::kRollovers] = {};
    int32_t mReelsAtRest = 1;
    int32_t mBallEndTimer = 1000;
    int32_t mCollectPending = 1;
};

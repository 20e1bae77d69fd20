#pragma once

// Abermoss (table 78): two ball-holding holes that build a multiball, a zipper that swaps the
// main flippers for a closed pair, a value chase for the right hole, a captive ball (the table's
// last ball), five score reels and a backglass. No per-player rule state.

#include "engine/Vector.h"
#include "table/PBObjectDef.h"
#include "tables/common/ReelTable.h"

class CPBFlipper;

namespace abermoss {

constexpr int kTableId = 78;
constexpr uint16_t kHudPackage = 0x127F;   // 0 backglass, 1 reel strip, 2 lower picture
constexpr uint16_t kSoundPackage = 0x127E; // 0 (10), 1 (100), 2 right-hole loop, 3 ambient, 4 (1,000),
                                           // 5 game start, 6 zipper, 8 every score, 9 switch 5 lit
constexpr RSID kBackglassTexture = (RSID(0x1279) << 16) | 0x2B;
inline constexpr const char kBackglass[] = "VisibleBackGlass";
inline constexpr const char* kFlippers[4] = {"FlipperLeft", "FlipperRight", "FlipperLeftClosed",
                                             "FlipperRightClosed"};

// Zipper states.
enum : int32_t { kZipperClosed = 0, kZipperOpen = 1, kZipperClosing = 2, kZipperOpening = 3 };

constexpr int kSolRightHole = 10;
constexpr int kSolLeftHole = 11;

} // namespace abermoss

class CPBTableAbermoss : public CPBReelTable {
public:
    explicit CPBTableAbermoss(int tableId = abermoss::kTableId);

    int Update() override;
    int Init() override;
    int StartNewGame(int start) override;
    int GameOver(int value) override { return CommonGameOver(value); }
    int OnBallDrained(CPBBallBase* ball) override;
    int SavePlayerState(int) override { return 1; }
    int RestorePlayerState(int) override { return 1; }
    int BeginBall(int value) override;
    int BallChangeReady() override;
    int CountBallsInPlay() override;
    int CountActiveBalls() override;
    int GetTrackedBall() override;
    int ResetBalls(int value) override;
    int FindHudDisplays() override;
    int DrawHud() override;
    int LightGroupOf(int index) override { return index >= 9 && index <= 11 ? 1 : 0; }
    int SetSwitch(int switchNumber, int closed) override;
    void OnSwitchClosed(int switchNumber) override;

    int InitRules();
    void AddScore(int32_t points);
    void ReleaseLeftHole();
    void ReleaseRightHole();
    void OpenZipper();
    void CloseZipper();
    void StepZipper();

    int32_t mSol9Timer = 0;
    int32_t mLaunchTimer = 0;
    int32_t mChaseTimer = 0;
    int32_t mRepeatTimer = 0;
    int32_t mRepeatStopTimer = 0;
    int32_t mZipperTimer = 0;
    BitmapHeader* mBackglass = nullptr;
    BitmapHeader* mLowerPicture = nullptr;
    BitmapHeader* mReelStrip = nullptr;
    int32_t mRepeat = 0;
    CPBFlipper* mFlippers[4] = {};      // active left, right; closed left, right
    CVector3 mFlipperPositions[4] = {}; // where each stood at load
    PBFlipperPhysics mPhysics[4] = {};  // each one's physics at load
    int32_t mLeftHeld = 0;
    int32_t mRightHeld = 0;
    int32_t mBallsInPlay = 0;
    int32_t mBallPoints = 0;
    int32_t mZipper = abermoss::kZipperOpen;
    float mZipperProgress = 0.0f;

private:
    int PlayableBalls() const { return mBallCount > 1 ? mBallCount - 1 : 0; }
};

void Abermoss_ResetModule();

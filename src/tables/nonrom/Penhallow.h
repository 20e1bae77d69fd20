#pragma once

// Penhallow (table 95): nine drop tiles in a three-by-three grid knocked down in lit patterns,
// four collect lamps that raise each tile's value, five score reels and a 100,000 plate.

#include "tables/common/ReelTable.h"

class CPBTile;

namespace penhallow {

constexpr int kTableId = 95;
constexpr uint16_t kHudPackage = 0x14A4;   // 0 backglass, 1 reel strip, 3..7 balls 1..5, 8 plate
constexpr uint16_t kSoundPackage = 0x14A3; // 0 (10), 1 (100), 2 (500), 3 (1,000..4,000), 4 (5,000), 6 (reset)
constexpr RSID kBackglassTexture = (RSID(0x149F) << 16) | 0x26;
constexpr int kTiles = 9;

// Objects the rules look up: drop tiles A..I on switches 11..19.
inline constexpr const char* kDropTiles[kTiles] = {"DropTileA", "DropTileB", "DropTileC",
                                                   "DropTileD", "DropTileE", "DropTileF",
                                                   "DropTileG", "DropTileH", "DropTileI"};
inline constexpr const char kBackglass[] = "VisibleBackglass";

// Solenoids the rules fire.
constexpr int kSolTileReset = 2;   // every tile rises
constexpr int kSolTilePreDrop = 3; // tiles B, D, F, H fall (their drop solenoid)
constexpr int kSolSwitch20 = 4;
constexpr int kSolSwitches21And22 = 5;

constexpr int kGroupBallLamps = 2; // 2/17..2/21

} // namespace penhallow

class CPBTablePenhallow : public CPBReelTable {
public:
    explicit CPBTablePenhallow(int tableId = penhallow::kTableId);

    int Update() override;
    int Init() override;
    int StartNewGame(int start) override;
    int GameOver(int value) override { return CommonGameOver(value); }
    int OnBallDrained(CPBBallBase*) override { return DrainToBallEnd(); }
    int BeginBall(int) override { return LaunchNextBall(&mScoreAtBallStart); }
    int SavePlayerState(int player) override;
    int RestorePlayerState(int player) override;
    int DrawHud() override;
    void OnSwitchClosed(int switchNumber) override;

    int InitRules();
    void AddScore(int32_t points);
    // The table's own pulse: tile switches that close meanwhile score nothing.
    void PulseSolenoid(int n);
    void CompleteCollect();
    void AdvancePattern();
    void CheckPattern();

    BitmapHeader* mBackglass = nullptr;
    BitmapHeader* mReelStrip = nullptr;
    BitmapHeader* mBallPicture = nullptr;
    BitmapHeader* mPlate = nullptr;
    int32_t mCollectCount = 0;
    int32_t mTileDown[penhallow::kTiles] = {};
    int32_t mPreDropTimer = 0;
    int32_t mResetTimer = 0;
    CPBTile* mTiles[penhallow::kTiles] = {};
    uint64_t mScoreAtBallStart = 0;
    int32_t mOwnSolenoid = 0;

private:
    // Switch 29 and 32: collect the lamp (and on a 3-ball game its partner).
    void CollectPair(int lamp, int lit, int partner, int partnerLit);
    void UnlitCollect();
};

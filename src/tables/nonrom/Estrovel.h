#pragma once

// Estrovel (table 96): five score reels, a 100,000 lamp, a thermometer that lights the special,
// lamp pairs that alternate with every 100 points, four drop tiles and a kick-out hole.

#include "tables/common/ReelTable.h"

class CPBTile;

namespace estrovel {

constexpr int kTableId = 96;
constexpr uint16_t kHudPackage = 0x14BD;   // 0 backglass, 1 reel strip, 3..7 balls, 8 plate, 9 side strip,
                                           // 10 thermometer, 11 special
constexpr uint16_t kSoundPackage = 0x14BC; // 0 (10), 1 (100), 2 (500), 3 (1,000 2,000), 4 (3,000..5,000),
                                           // 6 (before the delayed kick of solenoid 2)
constexpr RSID kBackglassTexture = (RSID(0x14B8) << 16) | 0x2F;
constexpr int kThermometerFull = 24;

// Objects the rules look up.
inline constexpr const char* kDropTiles[4] = {"DropTileA", "DropTileB", "DropTileC", "DropTileD"};
inline constexpr const char kBackglass[] = "VisibleBackglass";

// Solenoids the rules fire.
constexpr int kSolKickBack = 2; // delayed after switch 8/9 collects lamp 6/12
constexpr int kSolSwitch5 = 3;
constexpr int kSolSwitches6And7 = 4;
constexpr int kSolKickOut = 6; // the kick-out hole, 1 s after switch 26

// Lamps (group, number).
constexpr int kLampDoubler = 0;    // 0/0
constexpr int kLampSpecial = 21;   // 0/21
constexpr int kGroupFlash = 1;     // 1/28, 1/29
constexpr int kGroupBackglass = 2; // 2/30 100,000, 2/31 game over, 2/32 tilt, 2/33 game, 2/34..38 balls

} // namespace estrovel

class CPBTableEstrovel : public CPBReelTable {
public:
    explicit CPBTableEstrovel(int tableId = estrovel::kTableId);

    int Update() override;
    int Init() override;
    int StartNewGame(int start) override;
    int GameOver(int value) override;
    int OnBallDrained(CPBBallBase* ball) override;
    int SavePlayerState(int player) override;
    int RestorePlayerState(int player) override;
    int BeginBall(int value) override;
    int DrawHud() override;
    int GetTrackedBall() override;
    void OnSwitchClosed(int switchNumber) override;
    // The kick-out hole gives its ball back while tilted too.
    void OnSwitchClosedTilted(int switchNumber) override;

    // What Init does after the base: pictures, objects, the backglass texture.
    int InitRules();

    void AddScore(int32_t points);
    void AdvanceThermometer(int n);
    void StepAlternatingLamps();
    void CheckRowCollected();
    void CountCornerHit();

    // ---- Members ----
    BitmapHeader* mBackglass = nullptr;
    BitmapHeader* mReelStrip = nullptr;
    BitmapHeader* mBallPicture = nullptr;
    BitmapHeader* mPlate = nullptr;
    BitmapHeader* mSideStrip = nullptr;
    BitmapHeader* mThermometerPicture = nullptr;
    BitmapHeader* mSpecialPicture = nullptr;
    int32_t mKickOutTimer = 0;
    uint64_t mScoreAtBallStart = 0;
    int32_t mThermometer = 0;
    int32_t mCornerHits = 0;
    int32_t mPair511 = 0;
    int32_t mPair612 = 0;
    int32_t mSoundKickTimer = 0;
    int32_t mAlternateTimer = 0;
    int32_t mPendingSteps = 0;
    int32_t mFlashTimer = 0;
    CPBTile* mTiles[4] = {};
    int32_t mGameRunning = 0;

private:
    // A switch that scores 5,000 and raises the thermometer while its lamp is lit, else 500.
    void LitLampSwitch(int lamp);
    // Switch 8 or 9: collects lamp a (5 or 11) or b (6 or 12).
    void PairCollectSwitch(int lampA, int lampB);
};

// The thermometer level that the thermometer toy shows (0 without an Estrovel table).
int32_t Estrovel_ThermometerLevel();
// The table's tracked-ball word back to its start (tests).
void Estrovel_ResetModule();

#pragma once

// Grantholme (table 112): an electro-mechanical machine in code on the carry-reel frame of
// Nettlevane, with six reels. Eight card lamps that the players complete twice for two awards, a
// bonus counter of ten lamps paid when the ball is lost (doubled by a lamp), four kick-out holes,
// two bumpers, collect lamps that two switches move between the two collect switches, and a
// three-step sequence on switch 11.

#include "tables/nonrom/Nettlevane.h"

namespace grantholme {

constexpr int kTableId = 112;
constexpr RSID kFrameTexture = 0x15EC0000;
constexpr RSID kReelStripTexture = 0x15EC0001;
constexpr RSID kHighStep = 0x15E90000; // ten-thousands and thousands
constexpr RSID kHundredsStep = 0x15E90001;
constexpr RSID kTensStep = 0x15E90002;
constexpr RSID kFlipperHold = 0x15E90003;
constexpr RSID kNewGame = 0x15E90004;
constexpr RSID kKickout10 = 0x15E90005;
constexpr int kCards = 8;         // card lamps 15..22
constexpr int kBonusMost = 9;     // bonus lamps 3..12
constexpr int kKickoutBlock = 60; // frames

} // namespace grantholme

class CPBTableGrantholme : public CPBCarryReelTable {
public:
    explicit CPBTableGrantholme(int tableId = grantholme::kTableId);

    int Update() override;
    int Init() override;
    int StartNewGame(int start) override;
    int BeginBall(int value) override;
    int OnBallLost(int confirm) override;
    int PanelQuads(const ReelHudFrame& f, BitmapQuad* out) override;
    int SetSwitch(int switchNumber, int closed) override;
    int ResetGoalState() override;

    // What Init does after the base: the pictures, the held-flipper voice, the ball window.
    int InitRules();

    void AddPoints(int32_t points);
    void RestorePlayerLamps();
    void AdvanceBonus(int steps);
    // Switch 3 or 18 on its lit collect lamp.
    void Collect();

    BitmapHeader* mHudTextures[2] = {};
    int32_t mSolenoidTimer[11] = {};
    int32_t mCardLevel = 0;
    int32_t mBonusCount = 0;
    int32_t mKickoutBlock = 0; // frames
    int32_t mCardRecord[4][grantholme::kCards] = {};
    int32_t mAwardRecord[4][2] = {};
    int32_t mKickoutPending = -1; // 0..2 the holes of coils 2..4, 3 the hole of coil 10, -1 none
    int32_t mSwitch11Count = 0;
    int32_t mBonusPending = 0;

private:
    // Switches 5..8: the switch's lamp off, its card lamp on and recorded.
    void CardSwitch(int lamp, int card);
    // Switches 13 and 14: the kick-out hole whose lamp pair steps a card on.
    void PairHole(int first, int second, int cardFirst, int cardSecond, int goal, int coil, int pending);
    void StepCardBank();
};

#pragma once

// Table 106 (Abbotsreach), a Bally MPU-35 machine: the two-place trough of its family
// (TwoPlaceTroughTable.h), the general illumination and the scripted lamps dark while tilted,
// recorded sounds for switches and for the end-of-ball bonus read from the backbox lamps, its own
// counting of 1,000,000-point roll-overs, tilt and game over from two backbox lamps held a while,
// the DIP switches of its menu, and ten goals.

#include "tables/common/TwoPlaceTroughTable.h"

#include <cstdint>

class CPBTableAbbotsreach : public CPBTwoPlaceTroughTable {
public:
    explicit CPBTableAbbotsreach(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();
    ~CPBTableAbbotsreach() override;

    int Update() override;
    int OnInit() override;
    void OnFrame() override;
    void OnNewGame() override;
    void FollowGameState() override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int OnSolenoid(int solenoid, int state) override;
    int OnBallDrained(CPBBallBase* ball) override;
    int LaunchBall(CPBBallBase* ball) override;

    // The roll-over counting the table core hands this table (the current player's score).
    static void TrackPlayerScore(uint64_t score);
    // The sound item of a switch closing (-1: none).
    int SwitchSoundItem(int switchNumber) const;
    // The bonus sound item of the lamps (b and m as the backbox shows them), and goal 9.
    int BonusSoundItem(int* bonus, int* multiplier) const;

    CPBTableObject* mTiles[3] = {};
    int32_t mLamp18Ms = 0;
    int32_t mLamp17Ms = 0;
    int32_t mLamp57Ms = 0;
    int32_t mArmed = 0;

private:
    bool TilesDown() const;
};

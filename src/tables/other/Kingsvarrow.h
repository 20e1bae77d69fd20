#pragma once

// Table 67 (Kingsvarrow), a Bally MPU-35 machine: the two-place trough of its family
// (TwoPlaceTroughTable.h), credits the machine awards in a game turned into points, a range of
// sound commands replaced by two looping commands on channel 1, tilt and game over from two
// backbox lamps held a while, the DIP switches of its menu, and ten goals.

#include "tables/common/TwoPlaceTroughTable.h"

#include <cstdint>

class CPBTableKingsvarrow : public CPBTwoPlaceTroughTable {
public:
    explicit CPBTableKingsvarrow(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int OnInit() override;
    void OnNewGame() override;
    void OnFrame() override;
    void FollowGameState() override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int OnSolenoid(int solenoid, int state) override;
    int OnBallDrained(CPBBallBase* ball) override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;
    int EndGame(int quiet) override;
    int RestartGame() override;

    CPBTableObject* mDropTargets[4] = {};
    uint64_t mPreviousScore = 0;
    int32_t mSound513Marker = 0;
    int32_t mSound513Counts[4] = {};  // by table player 0 to 3
    int32_t mCreditCounts[4] = {};    // by the machine's player 1 to 4
    int32_t mSwitch33Counts[4] = {};  // by table player 0 to 3
    int32_t mBallServed = 0;
    int32_t mGoal1Ms = 0;
    int32_t mCreditCountdown = 0;     // updates

private:
    void ConvertCredits();
    int Player() const;
};

#pragma once

// Table 46 (Lumbreck), the Ravelmark machine: tilt and game over from two backbox lamps held a
// while, the DIP switches of its menu, balls parked in one spot of the playfield left out of the
// active balls, the saved top score given back to the machine at its resets, and ten goals from
// lamps, switches, the score, the end-of-ball bonus and two sound commands.

#include "tables/common/OtherBoardTable.h"

#include <cstdint>

class CPBTableLumbreck : public CPBOtherBoardTable {
public:
    explicit CPBTableLumbreck(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int OnBallDrained(CPBBallBase* ball) override;
    int OnSolenoid(int solenoid, int state) override;
    int OnSoundCommand(int command) override;
    int CountActiveBalls() override;
    int GetTrackedBall() override;
    int CanResetCamera() override;
    int FillTrough() override;
    int ResetObjects(int kind) override;

    // A ball at rest in the parked spot (-908 < x < -883, 1373 < y < 2400).
    static bool Parked(const CPBBallBase* ball);

    int32_t mDrained = 0;
    int32_t mLamps41To44Count = 0;
    uint64_t mPreviousScore = 0;
    int32_t mSoundGoalMs = 0;
    int32_t mTrackedBall = -1;
};

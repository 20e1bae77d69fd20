#pragma once

// Mondrasse (table 37): a System 80 machine without toys. The tilt comes from two lamps, the end of
// the game from sound command 1; the score at which the knocker last fired, twenty-five lamp
// windows (a lamp lit within the last 400 ms), per-player hit counts of two switch groups and the
// end-of-ball bonus lamps give its ten goals.

#include "tables/common/GottliebTable.h"

#include <cstdint>

namespace mondrasse {
constexpr int kWindows = 25;
} // namespace mondrasse

class CPBTableMondrasse : public CPBGottliebTable {
public:
    explicit CPBTableMondrasse(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int StateShow(int kind, RomStateShow* show) const override;
    int OnInit() override;
    void OnNewGame() override;
    void ResetOwnGoals() override;
    int ShowsState(int kind) override;
    int OnBallDrained(CPBBallBase* ball) override;
    int OnSolenoid(int solenoid, int state) override;
    int FilterSoundCommand(int command) override;
    int FindHudDisplays() override;
    // -1 each frame, -2 for a drained ball, else the switch that has just closed.
    void CheckForGoals(int argument) override;

    // The bonus of the lit bonus lamps times the multiplier lamps' factor.
    static uint64_t DrainBonus();

    uint64_t mPrevScore = 0;
    uint64_t mKnockerScore = 0; // kept for the table's life
    int32_t mGroupAHits[4] = {};
    int32_t mGroupBHits[4] = {};
    int32_t mLampWindow[mondrasse::kWindows] = {}; // ms
    int32_t mWatchedLamps[mondrasse::kWindows] = {};
    int32_t mGroupALatch = 0;
    int32_t mGroupBLatch = 0;

private:
    uint64_t CurrentScore();
    bool WindowOpen(int lampBit) const;
};

#pragma once

#include "tables/common/WpcTable.h"

#include <cstdint>

// Table 14: an alphanumeric machine (two rows of sixteen positions) with a large head that turns
// between four faces and catches balls in its eyes. Ten goals from sound calls confirmed by lines
// of the display compared segment by segment (one window also opened by the knocker), a
// display-state detector of its own that also reads attract mode, a camera that may go back to
// its view only while every ball out is at the head, and a tracked ball that survives a lone held
// ball. Its toys: PalsenorToys.h.
class CPBTablePalsenor : public CPBWpcTable {
public:
    explicit CPBTablePalsenor(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int OnInit() override;
    void FollowGameState() override; // CheckEmuState
    int StateShow(int kind, RomStateShow* show) const override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override { mInitialsLatch = 0; }
    int OnSoundCommand(int command) override;
    int OnSolenoid(int solenoid, int state) override;
    int GetTrackedBall() override;
    int CanResetCamera() override;

    // The display shows goal g's reference line (false for a goal without one).
    static bool ShowsGoalLine(int goal);
    // The ball at that place, of that radius, is at the head.
    static bool AtHead(const CVector3& position, float radius);

    int32_t mInitialsLatch = 0;
    int32_t mTrackedBall = -1;
};

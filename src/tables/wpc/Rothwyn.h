#pragma once

#include "tables/common/WpcTable.h"

#include <cstdint>

// Table 27: a boxing machine with a jump rope the ROM turns and a boxer figure that turns on its
// base, punches, swings its arms and reports hits; 32 extra lamps through a chain of shift
// registers (RothwynToys.h). A stopper light that follows lamp 60, ten goals from display texts
// (some in windows armed by sound calls or by other texts), a detector of its own, a sound filter,
// the camera back to the table's default when the ball is served, and one of three attract states.
class CPBTableRothwyn : public CPBWpcTable {
public:
    explicit CPBTableRothwyn(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int OnInit() override;
    void OnNewGame() override;
    void OnFrame() override; // the stopper light
    void FollowGameState() override; // CheckEmuState
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override { mUltimateWindow = mJumpsWindow = 0; }
    int OnSolenoid(int solenoid, int state) override;
    int FilterSoundCommand(int command) override { return command == 54 ? 4 : command; }
    int OnSoundCommand(int command) override;

    CPBTableObject* mStopper = nullptr;
    RSID mStopperTexture = 0; // the texture shown now
    int32_t mUltimateWindow = 0; // updates left in goal 9's window
    int32_t mJumpsWindow = 0;    // goal 7's
};

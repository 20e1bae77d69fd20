#pragma once

#include "tables/common/WpcTable.h"

#include <cstdint>

// Table 34: a machine with the earlier sound board; ten goals from sound commands, display texts
// in their windows and a byte of the machine's RAM; a tilt text ignored for 200 updates after
// every launch; an initials state that two sound commands end; a start sound of added players
// swallowed, and command 2 and the stop of all channels kept back right after command 58. Five
// attract states to start from. Its toys: EasthollowToys.h.
class CPBTableEasthollow : public CPBWpcTable {
public:
    explicit CPBTableEasthollow(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int Init() override;
    int OnInit() override;
    void OnFrame() override;
    bool TiltGuardAllows() override { return mLaunchTiltHoldOff == 0; }
    int StateShow(int kind, RomStateShow* show) const override;
    int LaunchBall(CPBBallBase* ball) override;
    void CheckForGoals(int argument) override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;

    static constexpr int kLaunchTiltUpdates = 200;
    int32_t mLaunchTiltHoldOff = 0;
    uint32_t mInitialsSoundSeen = 0;
};

// The sound board's stop veto: right after command 58 the stop of all channels (-1) is refused.
int SHWAllowChannelStop(int channel);

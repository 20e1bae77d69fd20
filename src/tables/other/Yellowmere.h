#pragma once

// Table 70 (Yellowmere), a System 11 machine with segment displays: two diverters on the special
// solenoid lines, seven sound commands moved to channel 0 and one that silences the music, and
// ten goals that count only from a game's start until the display shows the game over or the
// initials entry, read from the rows, lamps, switches, the balls in play and a drain sequence.

#include "tables/common/OtherBoardTable.h"
#include "tables/common/Sys11Pieces.h"

#include <cstdint>

class CPBTableYellowmere : public CPBOtherBoardTable {
public:
    explicit CPBTableYellowmere(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int OnInit() override;
    void OnNewGame() override;
    int ShowsState(int kind) override;
    int StateShow(int kind, RomStateShow* show) const override;
    // The machine's game over or its initials entry ends the goals of the game.
    void FollowGameState() override;
    void CheckForGoals(int argument) override;
    int OnBallDrained(CPBBallBase* ball) override;
    int OnSolenoid(int solenoid, int state) override;
    int GetTrackedBall() override;

    // The drain sequence of goal 5 (its goal counter): after a drain with no ball served, the
    // first bonus display, then the second.
    enum : int32_t { kDrainIdle = 0, kDrainSeen = 1, kDrainFirstShown = 2 };

    Sys11Diverters mDiverters;
    int32_t mGoalsArmed = 0;
    int32_t mTrackedBall = -1;
};

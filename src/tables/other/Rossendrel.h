#pragma once

// Table 101 (Rossendrel), a System 11 machine with segment displays: two diverters on the special
// solenoid lines, a one-way gate that tells the machine which way the ball passed, a heads-up
// panel of backglass lamps 56 to 63, a multiball camera delay frozen by one sound event, a
// reworked sound table and one command played as another, the effect voice faded with the sound's
// pause, and ten goals from the rows, lamps, switches, sound commands and the gate.

#include "tables/common/OtherBoardTable.h"
#include "tables/common/Sys11Pieces.h"

#include <cstdint>

class CPBTableRossendrel : public CPBOtherBoardTable {
public:
    explicit CPBTableRossendrel(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int OnInit() override;
    void OnNewGame() override;
    void OnFrame() override;
    // The machine's game over counts only while no ball is in play.
    bool GameOverGuardAllows() override { return CountBallsInPlay() == 0; }
    // The end of the initials entry shows its own text.
    void FollowGameState() override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;
    int OnBallDrained(CPBBallBase* ball) override;
    int SetMultiballCameraDelay(int negative) override;
    int CanResetCamera() override;
    int GetTrackedBall() override;
    int DrawHud() override;

    // The gate passed switch 61 or 62 (from a toy): goal 6 under its lamps.
    void GateGoal(int switchNumber);

    Sys11Diverters mDiverters;
    int32_t mCameraDelayFrozen = 0;
    int32_t mLamp6Ms = 0;
    int32_t mLamp39Ms = 0;
    int32_t mSoundWindowMs = 0;
    int32_t mTrackedBall = -1;
};

// The one-way gate's state: the switch it closes for a ball moving toward -y (A) or +y (B);
// 0 for a number outside 1 to 119, which the gate never closes.
struct RossendrelGateState {
    int32_t switchA = 0;
    int32_t switchB = 0;
};

int RossendrelGateSet(CPBUnique* toy);

#pragma once

// Two MPU-35 machines (Abbotsreach and Kingsvarrow) keep their balls in two places: the trough
// holds the first ball and the outhole ("Ball_Drain") the second. They share that trough, the
// reset of their balls, the channels of four sound commands, a faster light fade over the first
// 128 lamps with long flasher holds, the multiball camera of a ball with several balls in play,
// and the ball the camera follows.

#include "tables/common/OtherBoardTable.h"

#include <cstdint>

// The profile's sound-row patch of both: commands 256 to 259 on channels 2 to 5.
void TwoPlaceTrough_PatchRows();

class CPBTwoPlaceTroughTable : public CPBOtherBoardTable {
public:
    using CPBOtherBoardTable::CPBOtherBoardTable;

    // Ball 0 into the trough queue (its switches applied), ball 1 (when the table has two) into
    // the outhole, which is reset first. 0 without an outhole; the second ball then waits in the
    // trough too, as it does when the outhole cannot hold it (and so do balls beyond two).
    int FillTrough() override;
    // The outhole reset (kind 2; 0 without one), every ball out of play, then FillTrough. 1.
    int ResetBalls(int value) override;
    // As the core's, over lamps 0 to 127 only (the others keep their levels), and a flasher holds
    // its light 11 updates whether it is inverted or not.
    int UpdateLightLevels() override;
    int IsMultiballCameraActive() override;
    int GetTrackedBall() override;
    // The multiball flag: set in an update with more than one ball active, cleared at a drain.
    void FollowMultiball();

    int32_t mMultiball = 0;
    int32_t mTrackedBall = -1;
};

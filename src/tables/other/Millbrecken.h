#pragma once

// Table 5 (Millbrecken), a System 9 machine: one of four attract states drawn at random, the
// knocker's sound held on the sound-effect voice, the music command remembered for its repeat,
// tilt and game over from two lamps, and ten goals from lamps held lit, lamp windows, switches
// and the balls in play.

#include "tables/common/OtherBoardTable.h"

#include <cstdint>

class CPBTableMillbrecken : public CPBOtherBoardTable {
public:
    explicit CPBTableMillbrecken(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    // A new attract state drawn, then the frame's Init.
    int Init() override;
    int OnInit() override;
    int OnBallDrained(CPBBallBase* ball) override;
    int FilterSoundCommand(int command) override;
    void CheckForGoals(int argument) override;

    // ms: lamp 14 held (goal 2), lamps 24-26 (goal 4), lamps 32-34 (goal 6).
    int32_t mHolds[3] = {};
    // ms since lamps 46, 47 and 48 were last lit (counting down from 200, 200, 1000).
    int32_t mLamp46Window = 0;
    int32_t mLamp47Window = 0;
    int32_t mLamp48Window = 0;

private:
    void CheckSwitch(int switchNumber);
};

// The music command that 0x0E plays again (0 before any).
extern int32_t gMillbreckenMusic;

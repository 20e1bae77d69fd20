#pragma once

#include "testmode/TestMenu.h"

// The ball information menu: switches the table's per-ball debug text, keeps a ball move speed
// and shows which ball slots are empty; while a ball line is selected the sticks fly the camera.

// The ball move speed, 0.01 to 100 (1.0 at start); only this menu uses it.
extern float BallMoveSpeed;

class CBallInfoMenu : public TestMenu {
public:
    // The lines cover eight balls; further balls are not listed.
    static constexpr int kMaxBalls = 8;
    CBallInfoMenu();
    int OnSelectionChanged(int direction) override;

    int32_t mBalls;     // the table's ball count when the menu was built (0 to 8)
    int32_t mSpeedLine; // the index of the move-speed line
};

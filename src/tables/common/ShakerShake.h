#pragma once

// The view's shake while a table's shaker motor runs: every 50 to 200 ms a random kick (-0.14 to
// 0.14 on each axis) drives a damped spring whose offset (within -100 .. 100) moves the view
// through the table shake (gTableShake, scaled by the frame); once the motor stops the shake dies
// away by a tenth an update.

#include <cstdint>

struct ShakerShake {
    float velocity[2];
    float offset[2];
    int32_t kickMs; // until the next kick

    // One update, the motor running or not.
    void Step(bool running);
};

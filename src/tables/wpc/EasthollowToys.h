#pragma once

// The toys of table 34 (Easthollow): the head that a motor turns about its upright axis while the
// machine drives it (SHWYetiMotorHook), reporting where it faces on switches 86 and 87; and the
// arm that its solenoid swings out and that falls back 100 ms after the coil lets go.

#include <cstdint>

class CPBUnique;

struct EasthollowHeadState {
    int32_t reportsSwitches;
    float speed;
    int32_t front, back;
};

struct EasthollowArmState {
    void* models[3]; // rest, halfway, out
    int32_t shown;
    int32_t phase; // 0 at rest, 1 falling back, 2 out, 3 swinging out
    int32_t releaseMs;
    int32_t collisionFollows;
};

// Written by the hook only: the head's motor runs, and turns the negative way.
extern uint32_t SHWYetiMotorOn;
extern uint32_t SHWYetiMotorReverse;

int EasthollowYetiHeadSet(CPBUnique* toy);
int EasthollowYetiArmSet(CPBUnique* toy);

// The board's hook for the register of solenoids 25 to 28: bit 0 runs the head's motor, bit 1
// reverses it.
void SHWYetiMotorHook(int value);

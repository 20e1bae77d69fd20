#pragma once

// The toys of table 40 (Larkspindle): a magnet that kicks a touching ball one way, the gear lever
// the player moves (LarkspindleLeverKick), the vanishing ramp (BallToys.h) with the trigger that
// brings it, a metal ramp that lets a slow ball through a hole, a sound trigger for balls moving
// one way, and the triggers of the loop's sound.

#include <cstdint>

class CActor;
class CPBBall;
class CPBTableObject;
class CPBUnique;

struct LarkspindleMagnetState {
    int32_t magnetOn;
    CPBBall* ball;  // the ball that touched it since the last update
    float strength; // value 0
    int32_t holdMs;
    int32_t intervalMs; // value 1: between two kicks
    int32_t offFrames;  // updates until an off solenoid turns the magnet off
};

// The lever's states.
enum : int32_t {
    kLeverRest = 0,
    kLeverReturning = 1,
    kLeverPulling = 2, // toward +limit (switch 34)
    kLeverPulled = 3,  // held there
    kLeverPushing = 4, // toward -limit (switch 33)
    kLeverPushed = 5,
};
struct LarkspindleLeverState {
    int32_t state;
    int32_t holdMs;
    int32_t holdTime; // value 0, ms at an end
    float offset;     // degrees about the lever's y axis
    float limit;      // value 1
    float speed;      // value 2, degrees an update
    float baseRot[3];
    CActor* actor;
};

struct LarkspindleTriggerState {
    int32_t timerMs;
    float minSpeed; // value 0
    int32_t time;   // value 1, ms the ramp stays
};

struct LarkspindleLoopState {
    int32_t isStart; // value 0: the loop's start (else its end)
};

int LarkspindleMagnetSet(CPBUnique* toy);
int LarkspindlePlungerLeverSet(CPBUnique* toy);
int LarkspindleVanishRampSet(CPBUnique* toy);
int LarkspindleVanishTriggerSet(CPBUnique* toy);
int LarkspindleToggleRampSet(CPBUnique* toy);
int LarkspindleSoundTriggerSet(CPBUnique* toy);
int LarkspindleLoopTriggerSet(CPBUnique* toy);

// The player moves the lever: direction 0 pushes it forward (switch 33 pulsed for 100 ms),
// anything else pulls it back (switch 34).
void LarkspindleLeverKick(CPBTableObject* lever, int direction);

// The loop's sound plays (one per program).
extern int32_t gLarkLoopSoundOn;


#pragma once

// A row of up to six ball positions, each with a switch of the emulated machine, in which balls
// rest in order (the trough, linked traps, kickers and ball locks). Positions fill from 0 (the
// exit) upward; a ball leaving frees the highest occupied position; a new ball can roll in from
// the entry end one position at a time; the switch update after an eject can be delayed.
//
// Adding a ball is the owner's: it checks Capacity and Rolling, raises BallCount, sets Occupied
// and Tag of the new top position and either calls BallQueue_ApplySwitches or, with
// RollEnabled, starts the roll (RollPosition = PositionCount - 1, that switch closed,
// RollTimer = 100, Rolling = 1).

#include <cstdint>

constexpr int BALLQUEUE_MAX_POSITIONS = 6;

struct BallQueue {
    int32_t Capacity;      // most balls the device takes (0..6)
    int32_t PositionCount; // switch positions (0..6)
    int32_t BallCount;     // positions 0 .. BallCount-1 are occupied
    int32_t Occupied[BALLQUEUE_MAX_POSITIONS];
    int32_t PositionSwitch[BALLQUEUE_MAX_POSITIONS]; // logical switch numbers, -1 = none
    int32_t OverflowSwitch;                          // closed while BallCount > PositionCount; -1 = none
    int32_t Tag[BALLQUEUE_MAX_POSITIONS];
    int32_t RollPosition;
    int32_t RollEnabled;
    int32_t RollTimer; // ms until the rolling ball moves on; 0 = idle
    int32_t Rolling;
    int32_t RollPeriod;  // ms per position while rolling
    int32_t BlockSwitch; // while closed no eject; 0 or less = none
    int32_t FifoTags;    // 1: first in, first out
    int32_t ApplyTimer;  // ms until the switches are re-applied after an eject; 0 = idle
    int32_t ApplyDelay;  // ms from an eject to that re-application; 0 = at once
};

void BallQueue_Init(BallQueue* queue, int positions, int capacity);
void BallQueue_ApplySwitches(BallQueue* queue);
// Once per frame: counts the timers down by the frame time.
void BallQueue_Update(BallQueue* queue);
int BallQueue_PeekTag(const BallQueue* queue);
// 1 when a ball was released.
int BallQueue_Eject(BallQueue* queue);

#pragma once

// The toys of table 22 (Zennorvale): the gumball machine, which takes one ball at a time and lets
// it go at its eject point when its solenoid fires (and puts three balls into play after every
// machine reset), the floor under it on which waiting balls come to rest, the dump diverter that
// carries a ball while it swings open, the catch on the upper right flipper, and the clock whose
// motor the machine drives through its auxiliary output (ZennorvaleClockHook).

#include "engine/Vector.h"

#include <cstdint>

class CActor;
class CPBBall;
class CPBTableObject;
class CPBUnique;

constexpr int kZennorvaleFloorSlots = 7;

struct ZennorvaleGumballFloorState {
    CPBBall* balls[kZennorvaleFloorSlots];
    int32_t timers[kZennorvaleFloorSlots]; // ms until the listed ball is held
    int32_t count;                         // listed balls not yet held
    float restitution;
    CPBBall* lastTaken; // the ball the machine took last; null after a release of all
};

struct ZennorvaleGumballMachineState {
    CPBBall* heldBall;
    int32_t ejectTimer;   // ms of the eject cycle
    int32_t captureLock;  // ms in which no ball is caught
    int32_t switchNumber;
    int32_t ejectPending;
    CVector3 ejectPoint;
    CPBUnique* floor; // "GumballFloor"; may be missing
    float restitution;
    CActor* spinner;  // of "Gumball_Spinner"; may be missing
    CVector3 spinnerRotation;
    float spinnerAngle;
    int32_t spinning;
    int32_t ballsToLoad;
    int32_t loadTimer; // ms
};

struct ZennorvaleDumpDiverterState {
    float speed; // degrees an update
    float angle;
    float limit;
    CVector3 rotation;
    CVector3 position;
    CVector3 ballOffset;
    CPBBall* carried;
    int32_t state; // 0 closed, 1 closing, 2 open, 3 opening
    int32_t closeDelay;
    int32_t closeDelayLength; // updates
    int32_t catchBlock;       // updates
};

struct ZennorvaleClockState {
    CActor* littleHand; // may be missing
    CActor* bigHand;
    int32_t updates; // since the last rate measurement
    int32_t sound;   // 0 silent, 1 slow, 2 fast
};

// The clock as the machine's motor has moved it: it lives for the whole program.
struct ZennorvaleClock {
    CPBUnique* toy = nullptr;
    int32_t minute = 0; // motor steps within the hour, 0..359
    int32_t hour = 12;  // 1..12
    int32_t stepCount = 0;
    int32_t run = 0;
    int32_t forward = 0;
    void Reset() { *this = ZennorvaleClock{}; }
};
extern ZennorvaleClock gZennorvaleClock;

// Every byte the machine writes to its auxiliary output: solenoids 37 to 44, the clock's motor
// (bit 5 runs it, bit 6 its direction: one step when they differ) and, with bit 7, the switch
// column of the clock's switches (91 to 98) selected.
void ZennorvaleClockHook(int value);
// The switches of the clock's place: 91, 92, 93 and 94 at the quarters, 95 to 98 the hour's code.
void ZennorvaleClockSwitches();

// The floor's part in the machine's work.
void ZennorvaleGumballFloor_ReleaseAll(CPBUnique* floor);
void ZennorvaleGumballFloor_TakeBall(CPBUnique* floor, CPBBall* ball);

int ZennorvaleClockSet(CPBUnique* toy);
int ZennorvaleGumballMachineSet(CPBUnique* toy);
int ZennorvaleGumballFloorSet(CPBUnique* toy);
int ZennorvaleDumpDiverterSet(CPBUnique* toy);
int ZennorvaleFlipperCatchSet(CPBUnique* toy);

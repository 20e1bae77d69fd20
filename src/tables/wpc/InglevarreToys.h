#pragma once

// The toys of table 68 (Inglevarre): two heads whose eyes turn and whose eyelids open and close
// with the solenoids bound to them and whose chins drop and rise with their motors, a dozer that
// rocks while its motor runs (reporting its end and home switches), a catch that holds a ball at
// the upper left flipper, four model lamps that blink in pairs for two machine lamps, and the two
// machine hooks: the motor flags from the solenoid 17 to 24 register and the extra driver outputs
// as solenoids 37 to 44.

#include "engine/Vector.h"

#include <array>
#include <cstdint>
#include <memory>

class CActor;
class CPBLamp;
class CPBUnique;

struct InglevarreEyesState {
    float baseZ;
    float offset;
    float minOffset;
    float maxOffset;
    float speed;
    int32_t mode; // 0 centring, 1 to minOffset, 2 to maxOffset
    int32_t solA;
    int32_t solB;
    int32_t solenoidA;
    int32_t head;
};

struct InglevarreEyelidsState {
    float baseX;
    float offset;
    float minOffset;
    float maxOffset;
    float speed;
    int32_t state; // 0 back to rest, 1 to maxOffset, 2 to minOffset
    int32_t solenoidA;
    int32_t head;
};

struct InglevarreChinState {
    float baseZ;
    float offset;
    float minOffset;
    float speed;
    int32_t state; // 0 at rest, 1 going down, 2 down, 3 going up
    int32_t head;  // 0 or 1; a chin of another head never moves
};

struct InglevarreDozerState {
    int32_t dir; // 1 while the offset grows
    float offset;
    float maxOffset;
    float speed;
    float homeSwitch;
    float endSwitch;
    CVector3 baseRot;
    CActor* actor;
};

struct InglevarreLampsState {
    ~InglevarreLampsState();
    std::array<CPBLamp*, 4> lamps;
    int32_t timer; // ms
    int32_t period;
};

// The motor flags the ROM's solenoid 17 to 24 writes set (0 at start, and when the table is made).
struct InglevarreMotors {
    int32_t chinOn[2];
    int32_t chinUp[2];
    int32_t dozerOn;
    void Reset() { *this = {}; }
};
extern InglevarreMotors gInglevarreMotors;

void InglevarreMotorHook(int value);

int InglevarreEyesSet(CPBUnique* toy);
int InglevarreEyelidsSet(CPBUnique* toy);
int InglevarreChinSet(CPBUnique* toy);
int InglevarreDozerSet(CPBUnique* toy);
int InglevarreFlipperCatchSet(CPBUnique* toy);
int InglevarreLampsSet(CPBUnique* toy);

// The eyes' and eyelids' resets (also those of table 4's heads, whose states match).
int InglevarreEyes_OnReset(CPBUnique* toy, int kind);
int InglevarreEyelids_OnReset(CPBUnique* toy, int kind);

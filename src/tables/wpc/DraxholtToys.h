#pragma once

// The toys of table 23 (Draxholt): the alien figures, which rise while their coil is on, fall four
// updates after it goes off and animate by swapping nine models with two fading echoes trailing
// behind; and the main saucer, whose sixteen lamps follow a shift register that the machine
// clocks through a solenoid driver register (DRXSaucerLampsHook), whose flasher follows
// solenoid 23, and which swings on a spring when its coil kicks it or the table is nudged.

#include "engine/Vector.h"
#include "tables/common/ToyMotion.h"

#include <cstdint>

class CActor;
class CPBLampBase;
class CPBUnique;

constexpr int kDraxholtAlienModels = 9;

struct DraxholtAlienState {
    CActor* actor;
    CVector3 rest;
    float height, travel, speed;
    int32_t motion; // 0 down, 1 rising, 2 up, 3 falling
    int32_t dropCountdown;
    void* models[kDraxholtAlienModels];
    int32_t position, phase, length;
    const int32_t* sequence;
    int32_t loops, step;
    int32_t loopLimit[4];
    int32_t frameDelay;
    int32_t soundHoldOff;
    CActor* echoA;
    CActor* echoB;
};

constexpr int kDraxholtSaucerLamps = 16;
constexpr int kDraxholtSaucerLights = 17; // the unique light rows the saucer carries

struct DraxholtSaucerState {
    ~DraxholtSaucerState();
    CActor* actor;
    ToySwing swing;
    float kick, spread;
    CPBLampBase* flasher;
    CPBLampBase* lamps[kDraxholtSaucerLamps];
    uint16_t latched; // bit 15 - k lights saucer lamp k
    uint16_t shift;
    int32_t clock;
    CActor* linked;
    CVector3 lightOffset[kDraxholtSaucerLights];
};

int DraxholtAlienSet(CPBUnique* toy);
int DraxholtSaucerSet(CPBUnique* toy);

// The board's hook for solenoid driver register 0x3FE0: bit 4 clocks bit 5 into the saucer's
// shift register on a falling edge; a second low clock latches the register into the lamps.
// Nothing without a saucer.
void DRXSaucerLampsHook(int value);
// The saucer whose lamps the hook drives (null: none).
DraxholtSaucerState* DRXSaucerState();

#pragma once

// The toys of table 52 (Colvenhurst): the three reels of the slot machine, each a stepper motor
// whose two coil phases the ROM writes (reel A on solenoids 23 and 24, B on 25 and 26, C on 27
// and 28), turning by a step angle per step, closing its index switch away from its start and
// lit by a machine lamp. The speed limit is Ilvesmark's.

#include "engine/Vector.h"

#include <cstdint>

class CActor;
class CPBLamp;
class CPBUnique;

struct ColvenhurstReelState {
    ~ColvenhurstReelState();
    CVector3 baseRot; // the rotation at angle 0
    float angle;
    float stepAngle;
    CActor* actor;
    int32_t switchNo;
    int32_t reelIndex; // 0, 1 or 2
    CPBLamp* lamp;
    int32_t lampNo;
    int32_t phaseA, phaseB;
    int32_t position; // stepper position 0 to 3
};

// One step of a reel from its two phases (the reel's lamp and switch follow).
void ColvenhurstReel_Step(CPBUnique* reel, int phaseA, int phaseB);
// The ROM's writes to the solenoid 17 to 24 register (reel A) and 25 to 28 (reels B and C).
void ColvenhurstReelHookA(int value);
void ColvenhurstReelHookBC(int value);

int ColvenhurstReelSet(CPBUnique* toy);

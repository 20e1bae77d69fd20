#pragma once

// The toys of table 12 (Umberlyn): pop-up trolls and the castle gate that rise on their solenoids
// (their switches closed by a hit), the drawbridge that its solenoid lowers and raises (switches 56
// down and 57 up), a moat flasher whose level fades, a dragon flasher of three lamps, and the
// castle tower that swings out and back with a bounce at its ends.

#include "engine/Vector.h"

#include <cstdint>
#include <memory>

class CPBLampBase;
class CPBUnique;

struct UmberlynTrollState {
    int32_t switchNumber;
    int32_t mode; // 0 down, 1 rising, 2 up, 3 lowering
    float offset;
    float speed; // per ms
    float height;
    float restZ;
    float minHitSpeedSq;
};

struct UmberlynCastleGateState {
    int32_t mode; // 0 down, 1 rising, 2 up, 3 lowering
    float speed;  // per update
    float restZ;
    float offset;
    float height;
};

struct UmberlynDrawbridgeState {
    int32_t mode; // 0 up, 1 lowering, 2 down, 3 raising
    float speed;
    float restX;
    float offset; // -90 down
    int32_t hitVibration;
};

struct UmberlynMoatFlasherState {
    int32_t on;
    float level;
    float fadeSpeed;
};

struct UmberlynDragonFlasherState {
    std::unique_ptr<CPBLampBase> lamps[3];
    ~UmberlynDragonFlasherState();
};

struct UmberlynCastleTowerState {
    CVector3 rest;
    float maxUp;
    float maxDown;
    float pos; // 0 in, 1 out
    float velocity;
    float accelUp;
    float accelDown;
    CVector3 axis;
    float bounceUp;
    float bounceDown;
    uint8_t mode; // 0 still, 1 swinging out, 2 swinging back
};

int UmberlynTrollSet(CPBUnique* toy);
int UmberlynCastleGateSet(CPBUnique* toy);
int UmberlynDrawbridgeSet(CPBUnique* toy);
int UmberlynMoatFlasherSet(CPBUnique* toy);
int UmberlynDragonFlasherSet(CPBUnique* toy);
int UmberlynCastleTowerSet(CPBUnique* toy);

#pragma once

// The toys of table 18 (Wethercote): a chest that a motor turns to four positions the ROM asks
// for in its RAM (switches 55 to 58 report where it stands, lamp 85 lights it), a magnet on the
// chest that carries a ball round with it, a ring magnet, a trap door that rises on solenoid 3
// and falls back a few updates after another of its solenoids, and the plunger exit.

#include "engine/Vector.h"

#include <cstdint>

class CActor;
class CPBBall;
class CPBLamp;
class CPBUnique;

struct WethercoteChestState {
    ~WethercoteChestState();
    float baseAngle;  // the actor's rotation about z at creation
    float angle;      // how far the chest has turned, 0 to 360
    int32_t position; // 1 to 4: the last position reached (angle 0, 90, 180, 270)
    int32_t direction; // 0 stopped, 1 angle increasing, 2 decreasing
    CPBLamp* lamp;    // the first material of the chest's model, lit by lamp 85
    int32_t lampState; // -1 none applied yet
    CVector3 at;      // the actor's position at creation
};

// A ball a magnet holds.
struct WethercoteMagnetHold {
    CPBBall* ball;
    int32_t holding;
    int32_t on;
};

struct WethercoteChestMagnetState {
    WethercoteMagnetHold hold;
    CVector3 offset; // from the chest's position, at chest angle 90
};

struct WethercoteRingMagnetState {
    WethercoteMagnetHold hold;
    int32_t releaseCountdown; // updates
};

struct WethercoteTrapDoorState {
    int32_t door; // 0 closed, 1 closing, 2 open, 3 opening
    int32_t closeCountdown;
    float travel;
    float restZ;
    float speed;
    float limit;
};

// The emulated RAM bytes of the chest's position requests and the byte whose two lowest bits it
// clears when all three ask for position 4.
inline constexpr uint16_t kWethercoteChestRequestA = 0x00FE, kWethercoteChestRequestB = 0x1723,
                          kWethercoteChestRequestC = 0x1722, kWethercoteChestFlags = 0x007D;

int WethercoteChestSet(CPBUnique* toy);
int WethercoteChestMagnetSet(CPBUnique* toy);
int WethercoteRingMagnetSet(CPBUnique* toy);
int WethercoteTrapDoorSet(CPBUnique* toy);
int WethercotePlungeExitSet(CPBUnique* toy);

#pragma once

// The toys of table 19 (Felmarch): the ring master that a cam motor raises and lowers between
// three heights (FelmarchRingMasterMotorHook and FelmarchRingMasterDriveHook drive it and switch
// 16), a pop bumper whose metal part rises and sinks on two coils, a captive ball that rolls in its
// ring, a neon light that fades with its coil, a camera trigger at the ring master, the high wire
// that holds up to three slow balls, and the ball game in the backglass.

#include "engine/Vector.h"

#include <cstdint>

class CPBBall;
class CPBTableObject;
class CPBUnique;

// What the hooks and the ring master share.
struct FelmarchRingmasterShared {
    uint32_t motorOn;  // solenoid 22
    uint32_t motorUp;  // solenoid 39: the cam angle grows
    uint32_t lampFlag; // solenoid 27
    float camAngle;    // degrees, in [0, 360)
    int32_t settle;    // updates since the motor stopped (to 4)
    float height, top, middle, low;
    int32_t switch16Latch;
    int32_t switch16Countdown; // updates
};
extern FelmarchRingmasterShared gFelmarchRingmaster;
// The shared state back to its start (program start, tests).
void FelmarchRingmaster_ResetShared();

// The board's hooks: the register of solenoids 17 to 24 (bit 5: the cam motor) and that of 25 to
// 28 with 37 to 40 (bit 2: the lamps, bit 6: the motor's direction, bit 7: switch 16, closed once
// per setting and open again after 120 updates or when the bit clears).
void FelmarchRingMasterMotorHook(int value);
void FelmarchRingMasterDriveHook(int value);

constexpr int kFelmarchWireBalls = 3;

struct FelmarchHighWireState {
    CPBBall* held[kFelmarchWireBalls];
    int32_t heldCount;
    float catchSpeedSq;
    int32_t releasing;
    int32_t contacts;
};
// The balls the high wire toy holds (0 for another object or none).
int FelmarchHighWire_HeldCount(const CPBTableObject* object);

// The backglass ball game.
class CActor;
class CBoundingSphere;
class CBoundingVolume;
class CMovingActor;
struct FelmarchBackglassBallState {
    static constexpr int kVolumes = 7;
    int32_t resting;        // on the floor: a coil pulse fires it
    int32_t resetCountdown; // ms until it is put back at its start
    CVector3 start;
    float radius, gravity;
    CMovingActor* ball;
    CBoundingSphere* sphere;
    CActor* spinner;
    float spin; // degrees an update
    float spinInertia, spinDamping, maxSpin;
    CBoundingVolume* volumes[kVolumes];
    CPBTableObject* objects[kVolumes];
};

int FelmarchRingMasterSet(CPBUnique* toy);
int FelmarchPopBumperSet(CPBUnique* toy);
int FelmarchTrappedBallSet(CPBUnique* toy);
int FelmarchNeonLightSet(CPBUnique* toy);
int FelmarchBackglassBallSet(CPBUnique* toy);
int FelmarchRingmasterCamTriggerSet(CPBUnique* toy);
int FelmarchHighWireSet(CPBUnique* toy);

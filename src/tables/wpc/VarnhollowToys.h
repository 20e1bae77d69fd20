#pragma once

// The toys of table 21 (Varnhollow): the rotating toy, which a motor turns about its vertical
// axis between 0 and its last stop, its speed measured from the off times of the pulses the ROM
// writes to solenoids 37 and 38 (Varnhollow_OnGeneralSolenoids), five stops reporting switches;
// the bracket, which a coil pulse raises or lowers, carrying a body and a pair of arms that swing
// further once the bracket is high; the lift, which rises while solenoid 2 is on and glows with a
// second solenoid together with two visible objects; and the coffin, whose lid opens while its
// coil is on and closes a delay after, with three lamps.

#include "engine/Vector.h"

#include <array>
#include <cstdint>

class CActor;
class CPBLampBase;
class CPBTableObject;
class CPBUnique;

struct VarnhollowRotatorState {
    ~VarnhollowRotatorState();
    std::array<float, 5> stops; // degrees from rest; the last is also the top
    std::array<int32_t, 5> stopSwitches;
    int32_t direction; // 1 toward the last stop, else toward 0
    float restAngle, offset, tolerance;
    int32_t hitSwitch;
    int32_t prevBit4, prevBit5;
    int64_t offTime; // CPU cycles the motor was off
    int32_t speed, running, lastSpeed;
    CActor* actor;
};

struct VarnhollowBracketState {
    int32_t switchDown, switchUp, switchArms;
    CActor* bracket;
    CActor* arms;
    CActor* body;
    float bracketRest, bodyRest, armsRest;
    CVector3 bracketPos, bodyOffset, armsOffset;
    float maxAngle, speed, armsFactor, armsThreshold, armsMax, armsStep, hitScale;
    int32_t mode; // 0 down, 3 rising, 2 up, 1 lowering
    float angle, armsAngle, armsExtra;
};

struct VarnhollowLiftState {
    float speed, max, offset, restHeight;
    int32_t mode; // 2 down, 1 rising, 0 up, 3 lowering
    float glowRise, glowFall, glow;
    int32_t glowOn;
    CPBTableObject* scientist; // "VisibleScientist"; may be missing
    CPBTableObject* palsenor;  // "VisiblePalsenor"; may be missing
};

struct VarnhollowCoffinState {
    ~VarnhollowCoffinState();
    float speed, offset, max, restAngle;
    int32_t mode; // 0 closed, 3 opening, 2 open, 1 closing
    int32_t closeCountdown, closeDelay; // updates
    std::array<CPBLampBase*, 3> lamps;
    int32_t lampsOn;
};

// The rotating toy's angle step per motor write at speed levels 1 to 5.
inline constexpr float kVarnhollowSpeedSteps[6] = {0.0f, 0.0575f, 0.061f, 0.0679f, 0.07f, 0.06f};

// The board's hook of the latch of solenoids 25 to 28 (bits 0..3) and 37 to 40 (bits 4..7): bits 4
// and 5 run the rotating toy's motor. Nothing while the table has no rotating toy.
void Varnhollow_OnGeneralSolenoids(int value);
// The rotating toy the hook drives (null: none).
VarnhollowRotatorState* VarnhollowRotator();

int VarnhollowIlvesmarkSet(CPBUnique* toy);
int VarnhollowOwlsmereSet(CPBUnique* toy);
int VarnhollowPalsenorSet(CPBUnique* toy);
int VarnhollowCoffinSet(CPBUnique* toy);

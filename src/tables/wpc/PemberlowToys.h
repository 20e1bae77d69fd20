#pragma once

// The toys of table 32 (Pemberlow): the trough diverter, which throws a ball it touched to one of
// its two linked objects (the second while its solenoid is on and for 3 s after); the two turrets,
// which take a ball, swing on their motor between 0 and their top angle (two home switches read
// the angle) and fire the ball along their aim; the thruster lights, which follow the GI and a
// flasher; the wobbling target; and the main ship, whose three materials light from a lamp and
// three flashers. The sound trigger is the shared impact trigger.

#include "engine/ResourceArchive.h"
#include "engine/Vector.h"

#include <array>
#include <cstdint>

class CActor;
class CPBBall;
class CPBLampBase;
class CPBTableObject;
class CPBUnique;

struct PemberlowDiverterState {
    CVector3 posA, posB;
    int32_t hasA, hasB; // the linked object was found
    int32_t select;
    CPBBall* ball;
    int32_t timer; // ms
};

struct PemberlowTurretState {
    ~PemberlowTurretState();
    float maxAngle, speed, homeAngleA, homeAngleB, angleScale;
    float direction, angle;
    int32_t switchA, switchB;
    int32_t switchAOpen, switchBOpen;
    int32_t moving, stopCountdown; // frames
    float launchSpeedMin, launchSpeedMax;
    CPBBall* ball;
    CVector3 ballOffset, restPosition, restRotation;
    CActor* actor;
    CPBLampBase* lamp;
    int32_t lampBit;
    int32_t motorSound, motorSoundStop; // frames
};

struct PemberlowThrusterState {
    ~PemberlowThrusterState();
    std::array<CPBLampBase*, 5> lamps;
};

struct PemberlowTargetState {
    CActor* actor;
    CVector3 restRotation;
    float angle, angularSpeed;
    float damping, stiffness, speedScale, kickMax;
};

struct PemberlowMainShipState {
    std::array<RSID, 8> textures;
    std::array<int32_t, 3> shown; // the texture each material shows; -1 none yet
    void* model;
};

// A turret object holds a ball (null or another toy: false).
bool PemberlowTurret_HoldsBall(const CPBTableObject* turret);

int PemberlowTroughDiverterSet(CPBUnique* toy);
int PemberlowTurretSet(CPBUnique* toy);
int PemberlowThrusterGISet(CPBUnique* toy);
int PemberlowKessarinTargetSet(CPBUnique* toy);
int PemberlowMainShipSet(CPBUnique* toy);

#pragma once

// The Orrisford toys: the ship that rocks on a spring and latches tilted, the kicker that adds a
// velocity to a ball touching it, the scoop that rises on its coil and lets its trap throw balls,
// the fire button and the ship's lamps that show lamp states, the laser-show picture that
// animates while its coil is on, and the trench that slows the balls that hit it.

#include "engine/ResourceArchive.h"
#include "engine/Vector.h"
#include "objects/PBCallbackSets.h"
#include "tables/common/LampPictureToy.h"

#include <cstdint>

class CActor;
class CPBBall;
class CPBTrap;

int OrrisfordToys_Ship(CPBUnique* toy);
int OrrisfordToys_Kicker(CPBUnique* toy);
int OrrisfordToys_Scoop(CPBUnique* toy);
int OrrisfordToys_FireButton(CPBUnique* toy);
int OrrisfordToys_ShipLamps(CPBUnique* toy);
int OrrisfordToys_LaserShow(CPBUnique* toy);
int OrrisfordToys_TrenchCol(CPBUnique* toy);

constexpr int kOrrisfordToyCount = 7;
extern const PBCallbackSetEntry kOrrisfordToys[kOrrisfordToyCount];

// The packages of the toys' resources for the table id the table was created for (85 or 91).
struct OrrisfordToyPackages {
    uint16_t sounds, textures, pictures;
};
OrrisfordToyPackages OrrisfordToys_Packages();

// The state blocks (tests read them).
struct OrrisfordShipState {
    CActor* second;
    CQuaternion rest;
    CQuaternion current;
    CVector3 offset;
    CVector3 velocity;
    float damping, stiffness, kickStrength, kickSpread;
    int32_t armed;
    float latchHeight;
    int32_t latched;
};
struct OrrisfordKickerState {
    CVector3 kick;
    CPBBall* ball;
    int32_t countdown;
    int32_t fire;
};
enum : int32_t {
    kOrrisfordScoopDown = 0,
    kOrrisfordScoopLowering = 1,
    kOrrisfordScoopUp = 2,
    kOrrisfordScoopRaising = 3
};
struct OrrisfordScoopState {
    int32_t phase;
    CActor* actor;
    float top;
    float position;
    float raiseSpeed;
    float lowerSpeed;
    CVector3 rest;
    CPBTrap* trap;
};
using OrrisfordLampToyState = LampPictureState;
struct OrrisfordLaserState {
    int32_t frame;
    int32_t period;
    int32_t countdown;
    int32_t frameCount;
    int32_t offDelay;
    int32_t on;
    void* material;
    float intensity;
    float fadeStep;
    int32_t offTime;
    RSID textureBase;
};
struct OrrisfordTrenchState {
    int32_t holdOff;
    float factor;
};

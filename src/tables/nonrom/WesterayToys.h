#pragma once

// The Westeray toys: the captive ball and its bumper (the shared captive-ball toy), the car
// platform and the mechanical car that turn while their motor coils are on, the fire button that
// shows lamp 140's colour, and the diverter that stays solid for a while after its coil drops.

#include "objects/PBCallbackSets.h"

#include "engine/Vector.h"
#include "tables/common/LampPictureToy.h"

#include <cstdint>

class CActor;

int WesterayToys_CarPlatform(CPBUnique* toy);
int WesterayToys_FireButton(CPBUnique* toy);
int WesterayToys_CarMechanical(CPBUnique* toy);
int WesterayToys_Diverter(CPBUnique* toy);

constexpr int kWesterayToyCount = 6;
// The sets the table registers, in its order.
extern const PBCallbackSetEntry kWesterayToys[kWesterayToyCount];

// The state blocks (tests read them).
struct WesterayCarPlatformState {
    CActor* actor;
    CVector3 rest;
    CActor* second;
    CVector3 secondRest;
    float angle;
    float speed;
    int32_t running;
};
struct WesterayCarState {
    int32_t running;
    CActor* actor;
    CVector3 rest;
    float angle;
    float speed;
};
using WesterayLampToyState = LampPictureState;
struct WesterayDiverterState {
    int32_t countdown;
    int32_t holdFrames;
};

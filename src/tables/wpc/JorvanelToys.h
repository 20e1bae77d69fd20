#pragma once

// The toys of table 49 (Jorvanel): a reel with three ball pockets that a motor turns about its
// horizontal axis (a ball meeting a pocket at the loading point is carried round and let go at the
// release point; two opto switches read the reel's angle), and the sensor at the loading point
// that passes its contacts on to the reel.

#include "engine/Vector.h"

#include <cstdint>

class CActor;
class CPBBall;
class CPBUnique;

struct JorvanelReelState {
    CActor* actor;
    CVector3 baseRot; // the created rotation, 15 degrees added to x
    float angle;      // 0 to below 360; 152 at rest
    int32_t runCountdown;
    CPBBall* pockets[3];
    int32_t loadingPocket; // -1: none at the loading point
    int32_t releasePocket; // -1: none at the release point
    int32_t stoppedUpdates;
    CVector3 pocketOffsets[3]; // each caught ball's position less the reel's
    CVector3 reelPosition;
    float catchAngles[3];
    int32_t soundOn;
};

// The pocket at the loading and at the release point for a reel angle (-1 none), and whether
// opto switch 37 or 38 reads open there.
int JorvanelReel_LoadingPocket(float angle);
int JorvanelReel_ReleasePocket(float angle);
bool JorvanelReel_SwitchOpen(int switchNumber, float angle);

// The motor pulses the machine wrote to solenoids 25 to 28 (bit 3) since the reel last looked.
extern int32_t gJorvanelReelPulseCount;
void JorvanelReelMotorHook(int value);

int JorvanelReelSet(CPBUnique* toy);
int JorvanelReelSlotSet(CPBUnique* toy);

#pragma once

#include <cstdint>

class IActorOwner;

// The environment-map slots: each reflecting thing has two render targets used as a double
// buffer. Slots 0 to 9 belong to the balls (the ball's index in the table's ball array), slots 10
// to 21 to up to twelve reflecting playfield objects (object slot k is slot 10 + k).
constexpr int kEnvMapSlots = 22;
constexpr int kEnvMapBallSlots = 10;
constexpr int kEnvMapObjectSlots = 12;

struct EnvMapSlots {
    uint32_t renderTargets[2][kEnvMapSlots]; // filled by the renderer
    int32_t bufferChoice[kEnvMapSlots];
    uint32_t currentTexture[kEnvMapSlots];
    int32_t currentSlot;
    int32_t objectRefreshCount;
    int32_t ballCursor;
};

EnvMapSlots* EnvMap_GetSlots();

// The object-slot step of a drawn frame: while the refresh count lasts, all twelve object slots
// change buffers. Returns 1.
int EnvMap_AdvanceFaces();
// The ball-slot step of a drawn frame, by the environment-map setting. Returns 1.
int EnvMap_SelectNextBall();
// Changes the buffers of one ball slot and gives the ball its new texture. Returns 1.
int EnvMap_SwapBall(IActorOwner* ball, int slot);
// A reflecting object flips its own slot k (0 to 11) and answers the slot's new texture; 0 for
// a slot outside the range.
uint32_t EnvMap_FlipObjectSlot(int k);
// The table loader arms this many frames of object refresh after a table load.
void EnvMap_ArmObjectRefresh(int frames);

#pragma once

#include "engine/Vector.h"

#include <cstdint>

// Process-wide state of the playfield objects and the balls, and the few services of the layers
// above (front end, player records) that the objects read through hooks. Everything here is
// main-thread state; PBObjects_ResetProcessState puts all of it back to its start values so that
// tests do not depend on their order.

class CActor;
class GUIButtonBase;

// ---- Physics control ----
// While set, ball steps only silence the roll sound and the plunger and launch button do nothing
// (set by the table core and the front end: attendant call, end of a head-to-head game).
extern int32_t gPhysicsFreeze;
// The pause menu's "Ball Control" switch: the player steers the ball.
extern int32_t gBallControlMode;
// 1 while the view is mirrored left-right (ball-control steering turns round).
extern int32_t gMirroredView;

// ---- Actor name counters (process-wide, one per class; only the flipper's is reset per load,
// and that one lives with the table core as gPBFlipperCounter) ----
struct PBObjectCounters {
    int32_t ball;
    int32_t trappedBall;
    int32_t unique;
    int32_t plunger;
    int32_t plungerButton;
    int32_t plungerExit;
    int32_t drain;
    int32_t drainOld;
    int32_t ramp;
    int32_t wire;
    int32_t wheel;
    int32_t collision;
    int32_t visual;
    int32_t floor;
    int32_t cameraTrigger;
    int32_t soundTrigger;
    int32_t lampSet;
    int32_t trap;
    int32_t catapult;
    int32_t kicker;
    int32_t kickBack;
    int32_t trappedBumper;
    int32_t magnet;
    int32_t stopper;
    int32_t rampLift;
    int32_t diverter;
    int32_t diverterOnOff;
    int32_t opto;
    int32_t proximity;
    int32_t target;
    int32_t targetPopper;
    int32_t tile;
    int32_t popUpTile;
    int32_t objectBank;
    int32_t bumper;
    int32_t popBumper;
    int32_t slingshot;
    int32_t gate;
    int32_t gateOneway;
    int32_t spinner;
};
extern PBObjectCounters gPBObjectCounters;

// ---- The last flipper hit, shown by the debug display ----
struct PBFlipperHitRecord {
    int32_t kind;        // 1 elastic, 2 deflection, 3 rolling, 4 bottom; 0/1 after a near-end or
                         // falling-away hit (the ball's power-ball flag)
    float percent;       // contact position along the flipper
    float distance;      // contact distance from the hinge
    float transferAngle; // rolling hits: launch angle (degrees)
    float transferSpeed; // rolling hits: launch speed
    float kick[2];       // kick x and y (or z)
    float finalVelocity[2];
    float deflectionAngle;    // deflection hits: angle of the contact normal in the playfield plane
    float deflectionStrength; // deflection hits: the kick strength
};
extern PBFlipperHitRecord gPBLastFlipperHit;
// Formats the record's lines ("Collision Type: Elastic" and the rest) into out, one per line.
int PBFlipperHit_Format(const PBFlipperHitRecord& hit, char* out, int size);

// ---- Services of the layers above, installed by them; null members answer as if absent ----
struct PBBallControlInput {
    int32_t keyG;     // key G down
    int32_t keyB;     // key B down
    uint32_t buttons; // pad button bits of the controller record
    float stickX;     // left stick
    float stickY;
};

struct PBObjectHooks {
    // The controller record and keys of ball-control mode.
    void (*readBallControl)(PBBallControlInput* out);
    // The control of that name on the menu manager's current screen (the touch "LaunchButton").
    GUIButtonBase* (*findScreenButton)(const char* name);
    // 1 while the in-game screen (menu state 0x81) shows.
    int (*inGameScreenShowing)();
    // The current player's preferred camera mode (1 fixed, 9 following).
    int (*playerCameraMode)();
    // 1 while the current player's plunger-lane flag is 1 or the table's camera hold field is set.
    int (*laneCameraHeld)();
    // The plunger input: writes the amount and answers 1 for an analog input, 0 for a digital key
    // (0.025 per frame held).
    int (*plungerInput)(float* amount);
    // 1 while the launch action's pad or keyboard binding is held.
    int (*launchKeyHeld)();
    // 1 while the auto-credit flag and the machine's game-running flag are both set (the launch
    // key then does not pulse the launch button).
    int (*autoCreditRunning)();
    // 1 while the auto-start flag and the machine's game-over flag are both set (no flipper
    // vibration).
    int (*autoStartGameOver)();
    // The table core's camera reset for a ball put back in play.
    void (*resetCameraForBall)();
};
void PBObjects_SetHooks(const PBObjectHooks& hooks);
const PBObjectHooks& PBObjects_Hooks();

// Puts every counter, flag, hook and record above back to its start value.
void PBObjects_ResetProcessState();

// Random eject velocity: per axis minimum + r x (maximum - minimum) / 32767 with r a fresh value
// of the engine's 15-bit generator; 0 on an axis whose minimum exceeds its maximum.
float PBRandomBetween(float minimum, float maximum);
CVector3 PBRandomVector(const CVector3& minimum, const CVector3& maximum);

// The player's pad vibration (nothing while none is installed).
void PBVibrate(int durationMs, float left, float right);

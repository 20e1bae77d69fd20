#pragma once

// The toys of table 42 (Jesmondale): a weight on a sloped scale that a ball moving toward +y
// pushes up by 0 to 6 steps (the machine reads the step as a Gray code on switches 56 to 58) and
// that a coil drops back with three shrinking bounces; a post that balls set spinning (switches
// 85 and 86 report its turn) with a flasher on its base; a trap on switch 68 that two coils empty,
// each with its own eject; a gate that a coil makes passable; a part that a coil tilts down while
// it lifts the post "RampLockPost"; a coin that a coil shows and that rolls from "CoinStart"
// toward "CoinEnd", pulses switch 43 on the way and is counted by the table; and a light of four
// pictures that follows solenoids 23 and 24. A toy whose named objects are missing stays still.

#include "engine/Vector.h"

#include <cstdint>
#include <memory>

class CActor;
class CPBLampBase;
class CPBTrap;
class CPBUnique;

struct JesmondaleHammerState {
    int32_t level;          // 0 to 6
    CVector3 basePos;       // the actor's place at creation (level 0)
    float elasticityLow;    // value 8: levels 0 to 5
    float elasticityTop;    // value 9: level 6
    float thresholds[6];    // values 0 to 5: ball speeds in rising order
    float stepX, stepY;     // values 6 and 7: the move of one level
    float slope;            // stepX / stepY (0 when stepY is 0)
    uint8_t hitCooldown;    // updates
    int32_t bouncesLeft;    // 3 to 1 while falling back
    float fallSpeed;        // per update
    float fallStartSpeed;   // value 10
    float fallAccel;        // value 11
    float bounceHeight;
    float firstBounceHeight; // value 12
};

struct JesmondalePostState {
    CActor* actor;
    CActor* baseActor; // "SpinnerBase" (may be missing)
    float spinSpeed;   // degrees per update; positive turns the third angle down
    int32_t pulse;     // the state last given to switch 85
    std::unique_ptr<CPBLampBase> lamp;
    ~JesmondalePostState();
};

struct JesmondaleTrapState {
    CVector3 holdOffset;  // values 0 to 2
    CVector3 ejectA;      // values 3 to 5: solenoid 6
    CVector3 ejectB;      // values 6 to 8: any other solenoid
    float clampHoldA;     // value 9: ms of speed clamp for a ball ejected by solenoid 6
    float captureSpeed;   // value 10
    std::unique_ptr<CPBTrap> trap;
    ~JesmondaleTrapState();
};

struct JesmondaleLockDropState {
    int32_t phase; // 0 up, 1 rising, 2 dropping, 3 down
    float lift, tilt;
    CVector3 baseRot, basePos;
    CVector3 postBasePos;
    float speed;    // value 0: progress per update
    float progress; // 0 to 1
    float tiltMax;  // value 2: degrees
    float liftMax;  // value 1
    CActor* actor;
    CActor* postActor; // "RampLockPost" (may be missing)
};

struct JesmondaleCoinState {
    CActor* actor;
    CVector3 basePos;  // where every roll starts
    CVector3 startPos; // "CoinStart"
    CVector3 endPos;   // "CoinEnd"
    int32_t hasPath;   // both named objects were found
    int32_t active;
    float travel;
    float speed;
    float accel;    // value 1
    float maxSpeed; // value 2
    CVector3 span;  // startPos - endPos
    float drop;
    float dropAccel; // value 3
    float maxDrop;   // value 4
    float lineSlope; // span z / span y (0 when span y is 0)
    float lineBase;
    float spinFactor;
    float startSpeed; // value 0
    int32_t switchDelay;
};

enum : int {
    kJesmondaleLockUp = 0,
    kJesmondaleLockRising = 1,
    kJesmondaleLockDropping = 2,
    kJesmondaleLockDown = 3,
};

int JesmondaleHammerSet(CPBUnique* toy);
int JesmondalePostSet(CPBUnique* toy);
int JesmondaleTrapSet(CPBUnique* toy);
int JesmondaleLockSet(CPBUnique* toy);
int JesmondaleLockDropSet(CPBUnique* toy);
int JesmondaleCoinSet(CPBUnique* toy);
int JesmondaleRopeLightSet(CPBUnique* toy);

// The hammer's level (0 to 6) with its switches, elasticity and place. 1.
int Jesmondale_SetHammerLevel(CPBUnique* toy, int level);

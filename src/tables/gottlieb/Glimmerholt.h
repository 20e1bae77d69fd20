#pragma once

// Glimmerholt (table 77): a System 3 machine whose dot-matrix display has its own CPU; its texts
// are read from that CPU's RAM. It steps three captive balls in one lane every frame, treats balls
// in the upper playfield's lock sphere as held (not counted, not followed by the camera), brings
// the camera back from the shooter lane once the lane is empty, detects ten goals from texts,
// pictures, RAM values, a lamp, the balls in play and one switch, gives part of the sound table
// its own channels at every object reset and turns one command into a rising series of nine.
// Toys (GlimmerholtToys.cpp): the captive balls and their bumper, and the rescue ride (the post
// that lifts a caught ball, the arm that swings the helicopter, the rotor) and the flipper catch.

#include "engine/Vector.h"
#include "tables/common/DotPictures.h"
#include "tables/common/GottliebTable.h"

#include <cstdint>

class CActor;
class CPBBall;
class CPBUnique;

namespace glimmerholt {

struct CaptiveBallState {
    float radius;
    CVector3 rest;
    CVector3 offset; // x, y in the table plane
    CVector3 velocity;
    float drift;
    float restitution;
    float quickRestitution;
    float degreesPerUnit;
    float nudgeFactor;
    float strikeFactor;
    float recoilFactor;
    float minX, minY, maxX, maxY;
    int32_t positionSlot;
    int32_t kind; // 2: the far end closes switch 96
    float mass;
    CActor* actor;
};

struct RotorState {
    CVector3 restRotation;
    CActor* actor;
    float speed;
    float angle;
    int32_t running;
};

struct HelicopterState {
    CVector3 restRotation;
    CActor* actor;
    CPBTableObject* linkObject;
    CVector3 linkOffset;
    CVector3 seat;
    CVector3 seatOffset;
    CPBBall* carriedBall;
};

struct HeliPostState {
    CActor* actor;
    CPBBall* carriedBall;
    CVector3 releaseVelocity;
    CVector3 rest;
    CVector3 seat;
    float lift;
    float phaseStep;
    float amplitude;
    int32_t running;
    float phase; // degrees
    int32_t soundOn;
    CPBTableObject* trap;
};

struct ArmState {
    CVector3 restRotation;
    CActor* actor;
    CPBUnique* helicopter;
    int32_t lowering;
    int32_t running;
    float angle;
    float speed;
    float lowSwitchAngle;
    float highSwitchAngle;
    int32_t lowSwitch;
    int32_t highSwitch;
    CVector3 helicopterOffset;
    float yaw;
    float yawStep;
    CPBBall* pendingBall;
    CPBUnique* post;
    int32_t soundOn;
    int32_t stopCountdown;
};

int CaptiveBallSet(CPBUnique* toy);
int CaptiveBumperSet(CPBUnique* toy);
int RotorSet(CPBUnique* toy);
int HelicopterSet(CPBUnique* toy);
int ArmSet(CPBUnique* toy);
int HeliPostSet(CPBUnique* toy);
int SoundTriggerInitSet(CPBUnique* toy);

// The contacts between the lane's three captive balls (any may be missing), once a frame.
void CaptiveBall_CollideChain(CPBTableObject* a, CPBTableObject* b, CPBTableObject* c);
void CaptiveBall_PushChain(CPBTableObject* a, CPBTableObject* b, CPBTableObject* c);
void CaptiveBall_Collide(CaptiveBallState* a, CaptiveBallState* b);

// The lock sphere of the upper playfield.
bool InLockSphere(const CVector3& at);

enum : int { kPictureMedAlert, kPictureProgressive, kPictureJackpotA, kPictureJackpotB, kPictures };

// The module's globals (one table at a time).
struct Module {
    int32_t cmd243Step;
    int32_t bounceClock;
    void Reset() { *this = Module{}; }
};
extern Module gModule;

} // namespace glimmerholt

class CPBTableGlimmerholt : public CPBGottliebTable {
public:
    explicit CPBTableGlimmerholt(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int OnInit() override;
    void OnFrame() override;
    void ResetOwnGoals() override;
    void FollowGameState() override;
    int ResetBalls(int value) override;
    int GetCoinDoorType() override { return 1; }
    int LaunchBall(CPBBallBase* ball) override;
    int CountBallsInPlay() override;
    int CountActiveBalls() override;
    int GetTrackedBall() override;
    int FilterSoundCommand(int command) override;
    int ResetObjects(int kind) override;
    int UpdateCurrentPlayer() override;
    void CheckForGoals(int argument) override;

    static void SetSoundCommandChannels();
    // The value main RAM 0x373..0x374 shows in BCD, times 10,000.
    static uint64_t ReadBcdPair();

    CPBTableObject* mCaptiveBalls[3] = {};
    int32_t mShooterLaneClearFrames = 0;
    int32_t mTrackedBall = -2;
};

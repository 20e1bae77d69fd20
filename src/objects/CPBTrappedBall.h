#pragma once

#include "objects/CPBTrappedBallActor.h"
#include "objects/PBContact.h"
#include "table/CPBObject.h"
#include "table/PBObjectClasses.h"

#include <cstdint>

class CActor;
class CCardinalSpline;

// Makes the trapped-ball actors of the captive ball and the trapped bumper: PBTrappedBallActor_New
// for the table's render quality (0 low, 1 mid, 2 high detail) unless another maker is set (null
// restores it). Any other quality gives no actor: the captive ball then moves and switches unseen.
using PBTrappedBallActorMaker = CPBTrappedBallActor* (*)(int quality);
void PBTrappedBallActor_SetMaker(PBTrappedBallActorMaker maker);
// A trapped-ball actor of the quality (constructed, not yet created); null for a quality other
// than 0, 1 and 2.
CPBTrappedBallActor* PBTrappedBallActor_Make(int quality);

// A captive ball: a ball model moved along a fixed path (a cardinal spline through the object's
// position and its "Verts"), either out and back over a fixed number of frames with a reach that
// grows with the hit (bounce mode) or rolling up, slowing, bouncing off the lane end and rolling
// back (roll mode, "Vars" 4 non-zero). Its own switch is the lane-end switch; the rest switch is
// closed while the ball rests.
class CPBTrappedBall : public CPBTrappedBallBase {
public:
    CPBTrappedBall();
    ~CPBTrappedBall() override;

    const char* GetClassName() const override { return "CPBTrappedBall"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_TRAPPED_BALL; }
    int Reset(int kind) override { return 1; }
    int Update() override;

    int HasBallActor() const override { return mBallActor ? 1 : 0; }
    void SetBallActorEnvMap(int index, CVector3 position, float value) override;
    void SetBallActorParent(CActor* parent) override;
    // points: the position twice, the "Verts" and the last of them again. maxHitSpeed "Vars" 0,
    // switchDistance 1, bounceFrames 2, restSwitch 3, deceleration 4, rollSpeedFactor 5.
    int Create(void* unused, PBPlacement placement, int pointCount, const CVector3* points, float maxHitSpeed,
               float switchDistance, float bounceFrames, int restSwitch, float deceleration,
               float rollSpeedFactor) override;
    // A hit with the playfield ball's speed up the lane (negative: nothing).
    void Hit(float speed);

    float mStep = 0.0f;
    float mDistance = 0.0f;
    float mPathLength = 0.0f;
    CVector3 mRestPosition = {};
    float mMaxHitSpeed = 0.0f;
    float mSwitchDistance = 0.0f;
    float mBounceFrames = 0.0f;
    int32_t mFrameCounter = 0;
    CPBTrappedBallActor* mBallActor = nullptr;
    CCardinalSpline* mPath = nullptr;
    int32_t mRestSwitch = -1;
    float mDeceleration = 0.0f;
    float mRollSpeedFactor = 0.0f;
    int32_t mRollMode = 0;
    int32_t mEnvRefreshFrames = 0;

private:
    // Moves the ball actor to the path point at a distance; answers the point.
    CVector3 ShowAt(float distance);
    void CaptureEnvironmentAt(const CVector3& point);
};

// The solid volume at a captive ball's rest position that the playfield ball hits, with a ball
// model of its own unless "Vars" 0 hides it; a hit passes the ball's speed up the lane to the
// linked captive ball.
class CPBTrappedBumper : public CPBTrappedBumperBase {
public:
    explicit CPBTrappedBumper(int hideBall = 0);
    ~CPBTrappedBumper() override;

    const char* GetClassName() const override { return "CPBTrappedBumper"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_TRAPPED_BUMPER; }
    int Reset(int kind) override { return 1; }
    void LinkObjects() override;
    int Update() override;

    int HasBallActor() const override { return mBallActor ? 1 : 0; }
    void SetBallActorEnvMap(int index, CVector3 position, float value) override;
    void SetBallActorParent(CActor* parent) override;
    // The ball actor at the position, then the model-less actor "PBTrappedBumper%d".
    int Create(CActor* unused, PBPlacement placement) override;

    int OnBallContact(const ContactRecord* contact);
    static int ContactCallback(void* bumper, void* contact);

    CPBTrappedBall* mLinked = nullptr;
    CPBTrappedBallActor* mBallActor = nullptr;
};

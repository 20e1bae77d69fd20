#pragma once

#include "objects/PBContact.h"
#include "table/PBObjectClasses.h"

#include <cstdint>

class CBoundingMesh;
class CPBBall;

// Flipper states.
enum : int32_t {
    kPBFlipperAtRest = 0,
    kPBFlipperHeld = 1,
    kPBFlipperFalling = 2,
    kPBFlipperRising = 3,
    kPBFlipperPercentHeld = 4,
};

// Response kinds of a ball-flipper contact.
enum : int32_t {
    kPBFlipperHitElastic = 1,
    kPBFlipperHitDeflection = 2,
    kPBFlipperHitRolling = 3,
    kPBFlipperHitBottom = 4,
};

// Transfer-point values.
enum : int {
    kPBPointPosition = 0,
    kPBPointLaunchAngle = 1,
    kPBPointLaunchSpeed = 2,
    kPBPointKick = 3,
    kPBPointEndBoost = 4,
    kPBPointSpare = 5,
    kPBPointPowerLaunchSpeed = 6,
    kPBPointPowerKick = 7,
};

// The flipper: two actors (top and bottom) that turn about one hinge, with collision meshes built
// once in the rest pose. The ball collision turns the ball into the rest pose instead of turning
// the meshes. The coil arrives through OnSolenoid; Update moves the flipper each frame.
//
// Fields of the base used: mFlipperPhysics (the physics block), mFeatureMask (the physics flags),
// mFlipperActors (top, bottom), mDisabled, mRaiseFraction (the travel fraction).
class CPBFlipper : public CPBFlipperBase {
public:
    CPBFlipper();

    const char* GetClassName() const override { return "CPBFlipper"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_FLIPPER; }
    int Reset(int kind) override { return 1; }
    void SetDrawPriority(int priority) override;
    // Checks the transfer points once the whole definition is read.
    void LinkObjects() override;
    CActor* GetActor() const override { return mFlipperActors[0]; }
    void SetPosition(float x, float y, float z) override;
    CVector3* GetPosition(CVector3* out) const override;
    void SetActorFloat(float value, int which) override;
    void SetActorVector(int32_t primary, int32_t blend, int32_t blend2) override;
    void SetVisible(int visible) override;
    int Update() override;
    int OnSolenoid(int state, int solenoid) override;
    virtual void SetAngles(float rest, float end);

    int Create(void* m0, void* m1, PBPlacement placement, float stroke, float upSpeed, int flipperSteps,
               int leftSide, int switchEOS, int specialRotation, int useXAxis) override;
    // The meshes of the top and bottom actor (the flipper's own collision).
    int SetCollisionModels(RSID model0, RSID model1) override;
    int CreateBoundingMeshes(RSID top, RSID bottom) { return SetCollisionModels(top, bottom); }

    int SetAnglePercent(float fraction);
    bool IsBallInReach(const CPBBall* ball) const;
    // Whether any point of a straight move comes into reach (x and y only, as IsBallInReach).
    bool IsPathInReach(const CVector3& from, const CVector3& to) const;
    // The squared reach: the top mesh's bound, widened unless the flipper is falling.
    float ReachSquared() const;
    // Places the flipper at the sub-step's angle and resolves at most one contact with the ball.
    int ResolveBallContact(CPBBall* ball, float t, float startAngle, float endAngle);
    int RespondToContact(ContactRecord* contact);
    // The base and tip points of transfer points index and index + 1 for the debug display
    // (base, tip, base, tip into out when given); this platform's reserved triangle slot draws
    // nothing. 0 when the points do not exist.
    int DebugDrawTransferPoints(int index, float scale, CVector3* out = nullptr);

    // The angle into both actors' rotations (z, or x for an x-axis flipper).
    void ApplyAngle(float angle);
    float TravelFraction(float angle) const;
    // Whether the transfer points are usable (at least two, distinct ends).
    bool PointsValid() const;
    // The exclusion of the object against a position (axis tests and all-of flag only).
    bool Excludes(const CVector3& p) const;

    CBoundingMesh* mTopMesh = nullptr;
    CBoundingMesh* mBottomMesh = nullptr;
    CVector3 mPivot = {};
    float mAngle = 0.0f;
    float mRestAngle = 0.0f;
    float mEndAngle = 0.0f;
    float mStroke = 0.0f;
    float mUpSpeed = 0.0f;
    float mAngleStep = 0.0f;
    int32_t mState = kPBFlipperAtRest;
    int32_t mWasHeld = 0;
    int32_t mAtRest = 1;
    int32_t mFlipperSteps = 0;
    float mStartAngle = 0.0f;
    float mFrameEndAngle = 0.0f;
    int32_t mEosSwitch = 0;
    int32_t mFlipperNumber = 0;
    float mFallRate = 0.0f;
    int32_t mContactThisFrame = 0;
    int32_t mUseXAxis = 0;
    int32_t mIsLeft = 0;
};

// The flipper pass of a ball sub-step: every slotted flipper that is enabled, has the ball in
// reach and does not exclude it resolves its contact. Answers 1.
int CollideBallWithFlippers(CPBBall* ball, float t);

#pragma once

#include "objects/PBContact.h"
#include "scene/CBoundingSphere.h"
#include "scene/CMovingActor.h"
#include "scene/SceneGame.h"
#include "table/PBObjectClasses.h"

#include <cstdint>

class CActor;
class CPBBall;
struct VoiceRecord;

constexpr int kPBBallActorSlots = 6;
constexpr int kPBBallActorSlot = 2; // the moving ball actor
constexpr int kPBBallNormals = 8;
constexpr int kPBBallFlipperGuards = 8;
constexpr float kPBBallRadius = 72.0f; // sphere radius at scale 1
// The rounds of tests that settle a ball at the end of a frame. A ball is put back from another
// by a third of its radius at most per test, so that six part two balls that lie one on the
// other; a ball pinched between two flipper tips, or a flipper and a wall, creeps out between
// them over a dozen.
constexpr int kPBBallSettlePasses = 16;

// What a ball attachment (the satellite actors of special ball textures) offers the ball.
class CPBBallAttachmentBase {
public:
    virtual ~CPBBallAttachmentBase() = default;
    virtual int Update(int argument) = 0;
    virtual void SetParent(CActor* parent) = 0;
    virtual void SetDrawPriority(int priority) = 0;
    virtual void SetVisible(int visible) = 0;
};

// What the scene's collision code sees of a ball: the owner of its actors.
class PBBallActorOwner : public IActorOwner {
public:
    int GetObjectType() override { return PB_OBJECTTYPE_BALL; }
    int IsEnabled() override { return 1; }
    const SBallCollision* GetBallCollision() override;
    int GetState() override;
    CActor* GetActor() override;
    void SetEnvironmentTexture(uint32_t texture) override;
    CPBBall* mBall = nullptr;
};

// One pinball: its record, state machine and physics step. The render qualities derive from it
// and add their actors; by itself it is a ball with a moving actor and a sphere and no model,
// which is all the physics needs.
class CPBBall : public CPBBallBase {
public:
    CPBBall();
    // Releases the roll voice.
    ~CPBBall() override;

    // ---- Virtual operations (the render qualities override the visual ones) ----
    virtual void RenderActors() {}
    virtual void SetEnvMap(uint32_t texture) {}
    virtual void SetReflection(float value) {}
    virtual float GetReflection() { return 0.0f; }
    virtual void SetDrawPriority(int priority);
    // The ball actor's world matrix from its pose.
    virtual void UpdateWorldMatrix();
    void SetVisible(int visible) override;
    // Moves every actor of the ball.
    void SetPosition(float x, float y, float z) override;
    // Scale s: actors scaled, sphere radius 72 x s.
    void SetRadius(float sizeFactor) override;
    void SetVisualScale(float scale) override;
    // Parents every actor present to the actor's simulation object (null detaches), then the
    // attachment.
    void AttachTo(CActor* parent) override;
    void SetTexture(int index) override {}
    virtual void SetCustomTexture(RSID texture, float strength) {}
    // Rolling from the step's displacement.
    virtual void UpdateVisuals(CVector3 displacement) {}
    // The floor reflection fade.
    virtual void UpdateShadow();

    // The start set-up: start position, start velocity, maximum speed; creates the ball actor and
    // the sphere, then InitPhysics. 1, 0 when the actor pool is used up.
    int Setup(CVector3 start, CVector3 velocity, float speedLimit, const PBBallRenderDesc& render) override;
    void SetGravity(CVector3 gravity, CVector3 gravity2, float blendRange, float slopeDegrees) override;
    void SetRollSound(float level) override;

    // ---- Shared creation helpers of every quality ----
    // Stores the start values.
    void StoreStart(CVector3 start, CVector3 velocity, float speedLimit);
    // The moving ball actor "BallActor%d" (counter taken and advanced) with the model, owned by
    // the ball, positioned by it, contact callback to OnContact, callback-first flag clear; then
    // the disabled sphere of radius 72 registered as a ball volume. 1, 0 without an actor.
    int CreateBallActor(void* model);
    int InitPhysics();

    // ---- State ----
    int Activate() override;
    void Deactivate() override;
    void SetHeld(int held);
    void SetStopped(int held);
    void SetVelocity(float x, float y, float z);
    void SetVelocity(const CVector3& v) { SetVelocity(v.x, v.y, v.z); }
    void FrameUpdate() override;
    int Step();
    // Contacts the frame's moves left unresolved: the ball is tested where it lies, against the
    // walls and flippers and then the other balls, until a round of tests moves it no more (at
    // most kPBBallSettlePasses rounds; when they run out the walls and flippers have the last
    // say). Only this ball moves. Answers 1 when it was moved.
    int Settle();
    void PushChainVelocity(const CVector3& v);
    int DrawDebugText(int x, int y);
    float GetFloorHeight() const;
    void UpdateFaceGridCell(float originX, float originY, float cellWidth, float cellHeight);

    // ---- Contacts ----
    int OnContact(ContactRecord* contact);
    void RecordSurfaceNormal(const CVector3& normal);
    void AgeSurfaceNormals();
    // The sub-steps near a flipper: the "FlipperSteps" of the first slotted flipper whose reach a
    // move from one point to another comes into; 0 when it comes into none.
    int SubstepCount(const CVector3& from, const CVector3& to);

    CMovingActor* BallActor() const;
    CVector3 GetPosition() const override;
    CVector3 GetVelocity() const override { return mVelocity; }
    // The stuck-ball reset before Activate: the start position, no velocity.
    void ResetPhysics() override;
    // The effective gravity of the next step.
    CVector3 EffectiveGravity() const;

    // ---- Fields ----
    CActor* mActors[kPBBallActorSlots] = {};
    CVector3 mStartPosition = {};
    CVector3 mStartVelocity = {};
    CVector3 mSurfaceNormals[kPBBallNormals] = {};
    CVector3 mPostContactVelocity = {};
    CVector3 mVelocity = {};
    uint8_t mNormalAges[kPBBallNormals] = {};
    int32_t mNormalCount = 0;
    int32_t mFlipperGuards[kPBBallFlipperGuards] = {};
    float mRollFactor = 0.0f;
    float mMaxSpeed = 0.0f;
    CVector3 mLastPosition = {};
    CVector3 mGravity1 = {};
    CVector3 mGravityOverride = {};
    int32_t mGravityOverrideSet = 0;
    // A table module's weightless ball: no gravity in its step while set.
    int32_t mGravityOff = 0;
    CVector3 mGravity2 = {};
    float mBlendRange = 0.0f;
    int32_t mTrappingFrames = 0;
    float mSpeed = 0.0f;
    float mFreeFlightMs = 0.0f;
    int32_t mOnFloor = 0;
    // Set by a contact with an object other than the floor that affects the ball (the step's
    // sign of a hit: the floor may be the last contact reported).
    int32_t mMetSolid = 0;
    float mRadius = 0.0f;
    float mReflectionOffset = 0.0f;
    float mRollFullVolumeSpeed = 100.0f;
    int32_t mNudgeImmune = 0;
    int32_t mSatellite = 0;
    int32_t mFloorTouch = 0;
    int32_t mFloorTouchLastFrame = 0;
    CBoundingSphere* mSphere = nullptr;
    VoiceRecord* mRollVoice = nullptr;
    float mFixedPartnerRestitution = 0.5f;
    int32_t mVisible = 0;
    int32_t mImmovable = 0;
    int32_t mPowerBall = 0;
    int32_t mBallSoundCooldownMs = 0;
    CPBBall* mRestingAgainst = nullptr;
    // The scene's view of the ball: skipAsPartner is "ignores balls" (other balls pass through
    // it), ignoreVolumes "ignores objects", cellX/cellY the face-grid cell.
    SBallCollision mCollision = {};
    int32_t mControlLock = 0;
    int32_t mNotWatchable = 0;
    RSID mBallHitSound = 0;
    CPBBallAttachmentBase* mAttachment = nullptr;
    float mMass = 5.0f;
    CVector3 mPrevFrameVelocity = {};
    int32_t mYUp = 0;
    int32_t mFrameValue = 0;
    int32_t mFrameValuePrev = 0;
    PBBallActorOwner mOwnerRecord;
};

// The ball's state name ("None", "InPlay", "Trapping", "Captive", "?" for others).
const char* PBBallStateName(int state);

// The contact callback of every ball actor: (ball, record) -> CPBBall::OnContact.
int PBBall_ContactCallback(void* ball, void* contact);

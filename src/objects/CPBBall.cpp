/*
 * Carries one table ball through a frame and keeps its actor, collision sphere and rolling sound
 * in agreement. Setup makes the actor and sphere, and Activate enables the sphere and puts the
 * ball in play. Step then builds a velocity from gravity, friction, shake and steering, moves the
 * ball in sub-steps and runs the contact tests after each one. Hits on table objects come back
 * through PBBall_ContactCallback to OnContact, which notes the surface and lets BallObject_Collide
 * change mVelocity and the position; Step reads both back. A surface normal recorded in one step
 * shapes the gravity of the next.
 */
#include "objects/CPBBall.h"

#include "objects/BallPhysics.h"
#include "objects/CPBFlipper.h"
#include "objects/PBObjectGlobals.h"
#include "platform/AudioVoices.h"
#include "platform/FontRenderer.h"
#include "platform/FrameTiming.h"
#include "scene/CActorManager.h"
#include "scene/CBoundingSphere.h"
#include "scene/CBoundingVolumeManager.h"
#include "scene/CMovingActor.h"
#include "scene/CVisibleObject.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"

#include <cmath>
#include <cstdio>

namespace pb_ball {

// Applies while the ball has no recorded surface under it and mFreeFlightMs has run out, so a hop
// off the playfield stays low.
constexpr float kUpwardLimit = 5.0f;
constexpr float kFallLimit = -60.0f;
// Velocity gained per unit of gFrameScale at full stick or with a direction button held.
constexpr float kSteerRate = 5.0f;
constexpr float kRollSilentSpeed = 7.5f;
// Below this z the ball counts as fallen out of the table, and Step starts it again from its start
// position.
constexpr float kLostBallHeight = -1000.0f;
// The least upward part of a contact normal that makes the face a surface the ball rolls on
// (steeper than about 84 degrees it is a wall).
constexpr float kRollingSurfaceMinZ = 0.1f;
constexpr int kRollSound = 14;
constexpr int32_t kBallActorPriority = 2452;
// A move smaller than this at the end of a frame leaves the ball where it is.
constexpr float kSettled = 0.5f;

// Pad button bits of ball-control mode.
constexpr uint32_t kButtonLowGravity = 0x10;
constexpr uint32_t kButtonBrake = 0x20;
constexpr uint32_t kButtonLeft = 0x800;
constexpr uint32_t kButtonRight = 0x1000;
constexpr uint32_t kButtonUp = 0x2000;
constexpr uint32_t kButtonDown = 0x4000;

// Right-handed rotation about the x axis by the angle in degrees.
CVector3 RotateAboutX(const CVector3& v, float degrees) {
    // A positive angle turns part of a downward pull towards +y: (0, 0, -10) by 6 degrees becomes
    // about (0, 1.05, -9.95), the pull down a sloping playfield.
    const float a = degrees * kDegToRad;
    const float c = std::cos(a), s = std::sin(a);
    return {v.x, v.y * c - v.z * s, v.y * s + v.z * c};
}

// The voice is null when audio was not initialised at set-up, so callers need no check of their
// own.
void SetRollVolume(VoiceRecord* voice, int percent) {
    if (voice) Audio_SetVoiceVolume(voice, percent);
}

} // namespace pb_ball

// ---------------------------------------------------------------------------------------------
// The scene's view of a ball
// ---------------------------------------------------------------------------------------------

const SBallCollision* PBBallActorOwner::GetBallCollision() {
    return mBall ? &mBall->mCollision : nullptr;
}

// A trapping ball answers 0 here although StepAllBalls still steps it.
int PBBallActorOwner::GetState() {
    return mBall && mBall->mState == kPBBallInPlay ? 1 : 0;
}

CActor* PBBallActorOwner::GetActor() {
    return mBall ? mBall->mActors[kPBBallActorSlot] : nullptr;
}

void PBBallActorOwner::SetEnvironmentTexture(uint32_t texture) {
    if (mBall) mBall->SetEnvMap(texture);
}

const char* PBBallStateName(int state) {
    switch (state) {
    case kPBBallNone:
        return "None";
    case kPBBallInPlay:
        return "InPlay";
    case kPBBallTrapping:
        return "Trapping";
    case kPBBallCaptive:
        return "Captive";
    default:
        return "?";
    }
}

// The context must be the CPBBall pointer that CreateBallActor registered, as the cast from void*
// checks nothing.
int PBBall_ContactCallback(void* ball, void* contact) {
    if (!ball || !contact) return 1;
    return static_cast<CPBBall*>(ball)->OnContact(static_cast<ContactRecord*>(contact));
}

// ---------------------------------------------------------------------------------------------
// Construction and set-up
// ---------------------------------------------------------------------------------------------

CPBBall::CPBBall() {
    // The actors keep the address of mOwnerRecord and of the ball itself, so a ball with actors
    // must stay where it is in memory.
    mOwnerRecord.mBall = this;
    mPowerBall = 0;
    mControlLock = 0;
    mCollision.skipAsPartner = 0;
    mCollision.ignoreVolumes = 0;
    mNotWatchable = 0;
    mBallHitSound = 0;
    // Equal masses share an impulse evenly: two such balls closing at 10 along the normal with
    // restitution 0.5 give j = 15 / 0.4 = 37.5, a change of 7.5 for each.
    mMass = 5.0f;
    mNudgeImmune = 0;
    mImmovable = 0;
    mYUp = 0;
}

CPBBall::~CPBBall() {
    if (mRollVoice) Audio_FreeVoice(&mRollVoice);
    mRollVoice = nullptr;
    // The actors belong to the actor manager; they must not call back into a deleted ball.
    for (CActor* actor : mActors) {
        if (!actor) continue;
        // Links that still lead to this ball are cut; an actor handed to another owner or handler
        // in the meantime keeps its new one.
        if (actor->mOwner == &mOwnerRecord) actor->mOwner = nullptr;
        if (actor->mCallbackContext == this) PBActor_SetContactHandler(actor, nullptr, nullptr);
    }
}

// The position is also where Deactivate, ResetPhysics and a lost ball go back to; the velocity is
// used by Activate.
void CPBBall::StoreStart(CVector3 start, CVector3 velocity, float speedLimit) {
    mStartPosition = start;
    mStartVelocity = velocity;
    mMaxSpeed = speedLimit;
}

int CPBBall::CreateBallActor(void* model) {
    char name[20];
    // The counter moves on before the creation is tried, so a failed try uses up its number.
    std::snprintf(name, sizeof name, "BallActor%d", gPBObjectCounters.ball++);
    CMovingActor* actor = nullptr;
    if (!CActorManager::GetInstance()->CreateMovingActor(&actor, name) || !actor) return 0;
    if (model) actor->SetModel(static_cast<MeshHeader*>(model));
    actor->SetScale({1.0f, 1.0f, 1.0f});
    actor->SetRotation({0.0f, 0.0f, 0.0f});
    actor->mDrawPriority = pb_ball::kBallActorPriority;
    actor->mOwner = &mOwnerRecord;
    actor->mHold = 1; // the ball positions it
    actor->mContactOrder = 0;
    mActors[kPBBallActorSlot] = actor;

    CBoundingSphere* sphere = new CBoundingSphere();
    if (!sphere) return 0;
    actor->ReplaceBoundingVolume(sphere);
    sphere->mRadius = sphere->mLocalRadius = kPBBallRadius;
    // Out of play until Activate or SetHeld(0) enables it; until then Settle does nothing and
    // OverlapsAnother skips the ball.
    sphere->mEnabled = 0;
    CBoundingVolumeManager* manager = CBoundingVolumeManager::GetInstance();
    manager->mAllVolumes.push_back(sphere);
    manager->mActiveVolumes.push_back(sphere);
    manager->mBallVolumes.push_back(sphere);
    mSphere = sphere;
    // Connected after mSphere is set, because BallObject_Collide gives up on a ball without a
    // sphere.
    PBActor_SetContactHandler(actor, this, PBBall_ContactCallback);
    return 1;
}

int CPBBall::InitPhysics() {
    mRadius = mSphere ? mSphere->mRadius : kPBBallRadius;
    // Degrees the ball turns per unit rolled, 360 over the circumference: a radius of 25 gives 360
    // / 157.08, about 2.29.
    mRollFactor = 360.0f / (mRadius * 2.0f * 3.14159265f);
    mRollFullVolumeSpeed = 100.0f;
    mFixedPartnerRestitution = 0.5f;
    mSpeed = 0.0f;
    mReflectionOffset = 0.0f;
    // A repeated set-up keeps the voice it has, and without audio the pointer stays null, which
    // the code using it allows for.
    if (!mRollVoice && Audio_IsInitialised()) Audio_AllocVoice(&mRollVoice);
    mFrameValue = 0;
    mFrameValuePrev = 0;
    return 1;
}

// The order matters: the actor must exist before it can be hidden and placed, the sphere is
// updated after the move, and InitPhysics reads the sphere's radius. Answers 0 when the actor
// cannot be made.
int CPBBall::Setup(CVector3 start, CVector3 velocity, float speedLimit, const PBBallRenderDesc&) {
    StoreStart(start, velocity, speedLimit);
    if (!CreateBallActor(nullptr)) return 0;
    SetVisible(0);
    SetPosition(start.x, start.y, start.z);
    if (mSphere) mSphere->Update();
    return InitPhysics();
}

// The slope is turned into both vectors once, so EffectiveGravity can blend them as they are.
// blendRange is the speed at which the second one takes over completely.
void CPBBall::SetGravity(CVector3 gravity, CVector3 gravity2, float blendRange, float slopeDegrees) {
    mGravity1 = pb_ball::RotateAboutX(gravity, slopeDegrees);
    mGravity2 = pb_ball::RotateAboutX(gravity2, slopeDegrees);
    mBlendRange = blendRange;
}

void CPBBall::SetRollSound(float level) {
    // The level is the speed of full rolling volume; Step divides by it, so zero or less falls
    // back to 100.
    mRollFullVolumeSpeed = level > 0.0f ? level : 100.0f;
}

// ---------------------------------------------------------------------------------------------
// Actors
// ---------------------------------------------------------------------------------------------

CMovingActor* CPBBall::BallActor() const {
    // The cast is unchecked: this slot may hold null or a CMovingActor, nothing else.
    return static_cast<CMovingActor*>(mActors[kPBBallActorSlot]);
}

CVector3 CPBBall::GetPosition() const {
    const CMovingActor* actor = BallActor();
    return actor ? actor->mPosition : mStartPosition;
}

void CPBBall::SetDrawPriority(int priority) {
    if (mAttachment) mAttachment->SetDrawPriority(priority);
}

void CPBBall::UpdateWorldMatrix() {
    if (CMovingActor* actor = BallActor()) actor->UpdateWorldMatrix();
}

void CPBBall::SetVisible(int visible) {
    mVisible = visible;
    for (CActor* actor : mActors)
        if (actor && actor->GetVisible()) actor->GetVisible()->SetVisible(visible);
    if (mAttachment) mAttachment->SetVisible(visible);
}

// Moves the actors but not the sphere's centre; code that goes on to test contacts must call
// mSphere->Update afterwards, as Step does.
void CPBBall::SetPosition(float x, float y, float z) {
    for (CActor* actor : mActors)
        if (actor) actor->SetPosition({x, y, z});
}

// The factor is relative to kPBBallRadius, not to the present size, so calling it twice with 2
// gives a double-sized ball, not a fourfold one.
void CPBBall::SetRadius(float sizeFactor) {
    if (mSphere) mSphere->mRadius = mSphere->mLocalRadius = kPBBallRadius * sizeFactor;
    mRadius = kPBBallRadius * sizeFactor;
    SetVisualScale(sizeFactor);
}

void CPBBall::SetVisualScale(float scale) {
    if (CMovingActor* actor = BallActor()) actor->SetScale({scale, scale, scale});
}

void CPBBall::AttachTo(CActor* parent) {
    CSimObject* parentSim = parent ? parent->GetTransform() : nullptr;
    for (CActor* actor : mActors)
        if (actor && actor->GetTransform()) actor->GetTransform()->SetParent(parentSim);
    if (mAttachment) mAttachment->SetParent(parent);
}

// The recorded heights come from the ball's centre in BallObject_Collide, so the answer is the
// height of the centre of a ball resting on the floor, one radius above the surface itself.
float CPBBall::GetFloorHeight() const {
    const CVector3 p = GetPosition();
    const int id = gCurrentTableId;
    // The ball's own height makes the distance in UpdateShadow 0, so the reflection does not fade
    // on these tables.
    if (id == 3 || id == 17 || id == 39) return p.z;
    // Two floors one above the other: the ball's height picks the level, so at z = 300 the floor
    // is 285.14 and the ball counts as 14.86 above it.
    if (id == 51) return p.z > 285.0f ? 285.13989f : -118.125237f;
    if (id == 113) return p.z > 400.0f ? 425.639f : 135.7359f;
    float yLow = gBallFloorLocations[0], yHigh = gBallFloorLocations[1];
    float hLow = gBallFloorLocations[2], hHigh = gBallFloorLocations[3];
    if (id == 11) yLow = -2432.2129f, yHigh = 2811.727f, hLow = 990.971f, hHigh = 1358.934f;
    // A height of exactly 0 stands for an end of the floor not recorded yet, and the other end is
    // used alone.
    if (hHigh == 0.0f) return hLow;
    if (hLow == 0.0f) return hHigh;
    if (yHigh == yLow) return hLow;
    // A straight line through the two points: with y from -2000 to 2000 and heights 100 to 300, a
    // ball at y = 1000 gets 0.75 x 200 + 100 = 250. Beyond the ends the line simply goes on.
    return (p.y - yLow) / (yHigh - yLow) * (hHigh - hLow) + hLow;
}

void CPBBall::UpdateShadow() {
    const float full = float(gCurrentTable ? gCurrentTable->mReflectionAlpha : 0) + mReflectionOffset;
    const CVector3 p = GetPosition();
    const float h = p.z - GetFloorHeight();
    // Full strength on the floor, gone 60 above it or 30 below it: with full = 120, a height of 15
    // gives 90 and a height of -15 gives 60.
    float a = h < 0.0f ? full * (1.0f + h / 30.0f) : full * (1.0f - h / 60.0f);
    if (a < 0.0f) a = 0.0f;
    if (a > full) a = full;
    // Capped first, because converting a float above 255 to uint8_t is undefined. A value below 1
    // becomes 0 and hides the actors.
    const uint8_t alpha = uint8_t(a > 255.0f ? 255.0f : a);
    // The first two are moved to the mirrored place; the third fades with them but keeps its
    // position.
    CActor* fade[3] = {mActors[0], mActors[1], mActors[3]};
    if (alpha == 0) {
        for (CActor* actor : fade)
            if (actor && actor->GetVisible()) actor->GetVisible()->SetVisible(0);
        return;
    }
    // The surface lies mRadius below the resting centre, hence radius plus height, twice. With
    // radius 25, floor height 100 and p.z = 140, the surface is at 75 and the mirrored centre at
    // 10, both centres 65 away from it.
    const CVector3 mirrored = {p.x, p.y, p.z - 2.0f * (mRadius + h)};
    for (int i = 0; i < 3; ++i) {
        CActor* actor = fade[i];
        if (!actor || !actor->GetVisible()) continue;
        if (i < 2) actor->SetPosition(mirrored);
        actor->GetVisible()->SetVisible(1);
        actor->GetVisible()->SetAlpha(alpha);
    }
}

int CPBBall::DrawDebugText(int x, int y) {
    char text[512];
    const CVector3 p = GetPosition();
    std::snprintf(text, sizeof text, "%s vis=%d  %0.0f,%0.0f,%0.0f", PBBallStateName(mState), mVisible,
                  double(p.x), double(p.y), double(p.z));
    Font_SetStyle(gDebugTextStyle);
    // The alignment is a global, so it is put back after the line is drawn.
    const int32_t align = gTextAlign;
    gTextAlign = 0;
    Font_Printf(x, y, "%s", text);
    gTextAlign = align;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------

void CPBBall::SetVelocity(float x, float y, float z) {
    // Outside the contact tests the actor carries the same velocity as mVelocity; Step and Settle
    // replace the actor's copy for a while and restore it through here or directly.
    mVelocity = {x, y, z};
    if (CMovingActor* actor = BallActor()) actor->SetVelocity(mVelocity);
}

// Answers whether the ball was already in play; it is sent back to the start in either case.
int CPBBall::Activate() {
    const int wasInPlay = mState == kPBBallInPlay ? 1 : 0;
    if (mSphere) mSphere->mEnabled = 1;
    SetVisible(1);
    SetPosition(mStartPosition.x, mStartPosition.y, mStartPosition.z);
    SetVelocity(mStartVelocity);
    mState = kPBBallInPlay;
    if (mRollVoice) {
        // The rolling sound starts silent and keeps running; from here on Step changes just its
        // volume.
        Audio_PlayOnVoice(mRollVoice, kTableSoundBase + pb_ball::kRollSound);
        Audio_SetVoiceVolume(mRollVoice, 0);
    }
    return wasInPlay;
}

void CPBBall::ResetPhysics() {
    SetPosition(mStartPosition.x, mStartPosition.y, mStartPosition.z);
    SetVelocity(0.0f, 0.0f, 0.0f);
    if (mSphere) mSphere->Update();
}

void CPBBall::Deactivate() {
    mStuckMark = 0;
    if (mSphere) mSphere->mEnabled = 0;
    SetVisible(0);
    // The ball is parked at its start, and the sphere follows so that its centre does not stay
    // where the ball left play. The velocity is left alone, as Activate sets it anew.
    SetPosition(mStartPosition.x, mStartPosition.y, mStartPosition.z);
    if (mSphere) mSphere->Update();
    mState = kPBBallNone;
    pb_ball::SetRollVolume(mRollVoice, 0);
}

// Holding turns the sphere off, so other balls pass through. The velocity is kept, and a released
// ball goes on with it from where it is.
void CPBBall::SetHeld(int held) {
    if (held) {
        if (mSphere) mSphere->mEnabled = 0;
        mState = kPBBallCaptive;
        pb_ball::SetRollVolume(mRollVoice, 0);
    } else if (mState != kPBBallInPlay) {
        if (mSphere) mSphere->mEnabled = 1;
        mState = kPBBallInPlay;
    }
}

// Unlike SetHeld, this leaves the sphere as it is: other balls still hit the stopped ball, and
// BallBall_Collide treats its captive state as a partner that cannot move.
void CPBBall::SetStopped(int held) {
    if (held) {
        mState = kPBBallCaptive;
        pb_ball::SetRollVolume(mRollVoice, 0);
    } else if (mState != kPBBallInPlay) {
        mState = kPBBallInPlay;
    }
}

void CPBBall::FrameUpdate() {
    mPrevFrameVelocity = mVelocity;
    // Links between touching balls last one frame; BallBall_Collide sets them again while the
    // balls still meet.
    mRestingAgainst = nullptr;
    // BallObject_Collide plays the landing sound only when this is 0, so a ball rolling on the
    // floor does not repeat it.
    mFloorTouchLastFrame = mFloorTouch != 0 ? 1 : 0;
    mFloorTouch = 0;
    mBallSoundCooldownMs -= gFrameTimeMs;
    if (mBallSoundCooldownMs < 0) mBallSoundCooldownMs = 0;
    // The flags and the cooldown above are brought up to date even for a ball out of play; the
    // rest is not.
    if (mState == kPBBallNone) return;
    // Counted down before the test: a value of 3 lets the ball into play on the third update.
    if (mState == kPBBallTrapping && --mTrappingFrames <= 0) mState = kPBBallInPlay;
    for (int32_t& guard : mFlipperGuards)
        if (guard > 0) --guard;
    if (mAttachment) mAttachment->Update(1);
    mFrameValuePrev = mFrameValue;
    mFrameValue = 0;
}

// Hands v to the balls linked one after another through mRestingAgainst; this ball itself is not
// changed.
void CPBBall::PushChainVelocity(const CVector3& v) {
    CPBBall* from = this;
    CPBBall* next = mRestingAgainst;
    // A chain of touching balls never holds more balls than the table has.
    for (int guard = 0; next && next != this && guard < kPBTableBalls; ++guard) {
        // BallBall_Collide links both balls to each other. Without cutting the link back, the walk
        // would return to the ball it came from instead of ending or going on.
        if (next->mRestingAgainst == from) next->mRestingAgainst = nullptr;
        next->SetVelocity(v);
        from = next;
        next = next->mRestingAgainst;
    }
}

void CPBBall::UpdateFaceGridCell(float originX, float originY, float cellWidth, float cellHeight) {
    const CVector3 p = GetPosition();
    // The cell counts from the grid's origin: origin -1000, width 200 and x = -350 give 650 / 200
    // = 3.25, cell 3. A grid without a size gives cell 0.
    mCollision.cellX = cellWidth != 0.0f ? int32_t((p.x - originX) / cellWidth) : 0;
    mCollision.cellY = cellHeight != 0.0f ? int32_t((p.y - originY) / cellHeight) : 0;
}

// ---------------------------------------------------------------------------------------------
// Surface normals
// ---------------------------------------------------------------------------------------------

void CPBBall::RecordSurfaceNormal(const CVector3& normal) {
    // Only a face the ball can roll on: a wall or a post does not take the slope's pull away.
    if (normal.z < pb_ball::kRollingSurfaceMinZ) return;
    // The latest rolling surface replaces the one before. Age 1 carries it to the next Step, which
    // uses it for gravity and then drops it in AgeSurfaceNormals unless a new contact records it
    // again.
    mSurfaceNormals[0] = normal;
    mNormalAges[0] = 1;
    mNormalCount = 1;
}

void CPBBall::AgeSurfaceNormals() {
    // Walked from the end, so closing the gap after a removal does not make the loop skip an
    // entry.
    for (int i = mNormalCount - 1; i >= 0; --i) {
        if (mNormalAges[i] > 0) --mNormalAges[i];
        if (mNormalAges[i] != 0) continue;
        for (int j = i; j + 1 < mNormalCount; ++j) {
            mSurfaceNormals[j] = mSurfaceNormals[j + 1];
            mNormalAges[j] = mNormalAges[j + 1];
        }
        --mNormalCount;
    }
}

// ---------------------------------------------------------------------------------------------
// The physics step
// ---------------------------------------------------------------------------------------------

CVector3 CPBBall::EffectiveGravity() const {
    // The order is the priority: gravity switched off, then a surface's override, then the blend
    // by speed.
    if (mGravityOff) return {};
    if (mGravityOverrideSet) return mGravityOverride;
    if (mBlendRange == 0.0f) return mGravity1;
    if (mSpeed > mBlendRange) return mGravity2;
    // Uses the speed left by the last step: with a range of 20 and a speed of 5, three quarters of
    // mGravity1 and one quarter of mGravity2.
    return mGravity1 - (mGravity1 - mGravity2) * (mSpeed / mBlendRange);
}

// The first enabled flipper in table order that the path can reach decides the count. Plan and
// Settle take 0 to mean that no flipper is near.
int CPBBall::SubstepCount(const CVector3& from, const CVector3& to) {
    CPBTable* table = gCurrentTable;
    if (!table) return 0;
    for (CPBFlipperBase* slot : table->mFlippers) {
        CPBFlipper* flipper = dynamic_cast<CPBFlipper*>(slot);
        if (!flipper || flipper->mDisabled) continue;
        if (flipper->IsPathInReach(from, to)) return flipper->mFlipperSteps;
    }
    return 0;
}

int CPBBall::Step() {
    using namespace pb_ball;
    // The voice goes on playing while physics stands still, so it has to be silenced here.
    if (gPhysicsFreeze) {
        SetRollVolume(mRollVoice, 0);
        return 1;
    }
    CMovingActor* actor = BallActor();
    if (!actor || !mSphere) return 1;
    CPBTable* table = gCurrentTable;
    CBoundingVolumeManager* manager = CBoundingVolumeManager::GetInstance();
    const float dt = gFrameScale;

    mOnFloor = 0;
    CVector3 v = mVelocity;
    CVector3 p = actor->mPosition;
    CVector3 g = EffectiveGravity();
    if (mFreeFlightMs > 0.0f) mFreeFlightMs -= float(gFrameTimeMs);

    // Ball-control mode: the player steers.
    PBBallControlInput input = {};
    const bool steering = gBallControlMode && !mControlLock;
    if (steering && PBObjects_Hooks().readBallControl) PBObjects_Hooks().readBallControl(&input);
    if (steering && (input.keyG || (input.buttons & kButtonLowGravity))) {
        g.z *= 0.1f;
        g.y = 0.0f;
    }

    // Gravity: along the surface touched in the last step, else free with the upward limit.
    if (mNormalCount > 0 && mSurfaceNormals[0].z > 0.0f) {
        CVector3& n = mSurfaceNormals[0];
        n.Normalize();
        // Takes out the part of gravity that presses into the face and leaves the pull along it: g
        // = (0, 1, -10) on n = (0, 0, 1) becomes (0, 1, 0). The formula needs the unit length made
        // just above.
        v += (g - n * g.Dot(n)) * dt;
    } else {
        v += g * dt;
        if (!mYUp) {
            if (v.z > kUpwardLimit && mFreeFlightMs <= 0.0f) v.z = kUpwardLimit;
        } else if (v.y < -kUpwardLimit) {
            v.y = -kUpwardLimit;
        }
    }

    // Damping by the table's "Friction".
    const float friction = table ? table->mBallFriction : 0.0f;
    v = v - v * (friction * dt);

    // The table's shake shifts the ball (up to about 70 units in a frame): the shift goes with the
    // frame's move through the sub-steps, so that the contact tests see the walls it crosses.
    CVector3 shift = {};
    if (table && !mNudgeImmune) {
        shift.x = table->mNudgeOffset[0];
        (mYUp ? shift.z : shift.y) = table->mNudgeOffset[1];
    }

    if (steering) {
        // In the mirrored view left and right change places, so steering follows what the player
        // sees.
        const float sign = gMirroredView ? -1.0f : 1.0f;
        if (input.keyB || (input.buttons & kButtonBrake)) v = v * 0.9f;
        if (input.buttons & kButtonRight)
            v.x += kSteerRate * dt * sign;
        else if (input.buttons & kButtonLeft)
            v.x -= kSteerRate * dt * sign;
        else
            v.x += input.stickX * kSteerRate * dt * sign;
        float& forward = mYUp ? v.z : v.y;
        if (input.buttons & kButtonUp)
            forward += kSteerRate * dt;
        else if (input.buttons & kButtonDown)
            forward -= kSteerRate * dt;
        else
            forward -= input.stickY * kSteerRate * dt;
    }

    // Added after friction and not scaled by dt, so the table's push arrives whole.
    if (table && !mNudgeImmune) {
        v.x += table->mNudgeVelocity[0];
        (mYUp ? v.z : v.y) += table->mNudgeVelocity[1];
    }

    float& fall = mYUp ? v.y : v.z;
    // Comes after steering and shake so that neither can push the fall past the limit.
    if (fall < kFallLimit) fall = kFallLimit;

    SetVelocity(v);
    // Used for this step's gravity already; a contact in the sub-steps below must set it again for
    // it to hold in the next one.
    mGravityOverrideSet = 0;
    AgeSurfaceNormals();
    mRadius = mSphere->mRadius;

    // The frame's move in sub-steps of equal time, none longer than a third of the radius, so
    // that the contact tests see everything the ball passes; near a flipper at least the table's
    // flipper steps. After a hit, a flipper's or a ball's on the way, the rest of the frame is
    // planned again with the new velocity.
    int nearFlipper = 0;
    // share is the part of the frame still to go. A radius of 30 and a move of 45 give 45 / 30 x 3
    // + 1 = 5.5, so 5 sub-steps of 9 units; a flipper asking for 20 steps with a quarter of the
    // frame left raises that to 5 at least.
    auto plan = [&](const CVector3& from, const CVector3& move, float share) {
        const int count = mRadius > 0.0f ? int(move.Length() / mRadius * 3.0f + 1.0f) : 1;
        const int flipperSteps = SubstepCount(from, from + move);
        if (flipperSteps == 0) return count;
        nearFlipper = 1;
        const int steps = int(std::ceil(float(flipperSteps) * share));
        return count > steps ? count : steps;
    };
    float t = 0.0f;
    float f = 1.0f / float(plan(p, v * dt + shift, 1.0f));
    bool unsettled = false;
    for (;;) {
        // Added fractions may fall just short of 1. The tolerance avoids a tiny extra sub-step,
        // and the last one takes exactly what is left.
        const bool last = t + f >= 0.9999f;
        const float share = last ? 1.0f - t : f;
        t = last ? 1.0f : t + f;
        p = p + v * (dt * share) + shift * share;
        SetPosition(p.x, p.y, p.z);
        // The actor's velocity is the sub-step's move while the contact tests run.
        actor->SetVelocity(v * (share * dt) + shift * share);
        mSphere->Update();
        manager->GatherCandidates(mSphere);
        // Done before the test, because mCollision, which the owner record hands to the scene,
        // must hold the cell of the ball's new place.
        UpdateFaceGridCell(manager->mGridOriginX, manager->mGridOriginY, manager->mCellWidth,
                           manager->mCellHeight);
        mMetSolid = 0;
        const CVector3 beforeWalls = actor->mPosition;
        const int hit = manager->TestContacts(mSphere, 0);
        // The response has given the actor the whole velocity through SetVelocity; the flipper and
        // ball tests need a sub-step's move again.
        if (hit != -1) actor->SetVelocity(mVelocity * (share * dt));
        const CVector3 afterWalls = actor->mPosition;
        const CVector3 beforeFlippers = mVelocity;
        if (nearFlipper) CollideBallWithFlippers(this, t);
        const CVector3 afterFlippers = actor->mPosition;
        const CVector3 beforeBalls = mVelocity;
        manager->TestContacts(mSphere, 1);
        // A flipper or a ball met on the way may have sent this one off much faster than the
        // frame was planned for: one sub-step would carry it deep into a wall it lies against.
        auto changed = [](const CVector3& a, const CVector3& b) {
            return a.x != b.x || a.y != b.y || a.z != b.z;
        };
        const bool struck = changed(mVelocity, beforeBalls) || changed(beforeBalls, beforeFlippers);
        // The responses work on the actor and on mVelocity, so the local copies must be read back
        // before the next sub-step or they would undo the hit.
        p = actor->mPosition;
        v = mVelocity;
        // Whatever moved the ball in the last sub-step may have left it in a solid: a wall that
        // put it out of one face of a corner into another, a flipper or another ball that put it
        // into a wall, another ball that put it back into a flipper; no test of this frame would
        // find it. Each test's move counts on its own: two may cancel out.
        if (last) {
            unsettled = (afterWalls - beforeWalls).Length() + (afterFlippers - afterWalls).Length() +
                            (p - afterFlippers).Length() >
                        kSettled;
            break;
        }
        // A wall's hit: the floor, touched in the same test, may be the contact reported last.
        if ((hit != -1 && hit != PB_OBJECTTYPE_FLOOR) || mMetSolid || struck) {
            // The new fraction covers only what remains: at t = 0.4 a plan of 3 sub-steps gives f
            // = 0.6 / 3 = 0.2.
            const float rest = 1.0f - t;
            f = rest / float(plan(p, v * (dt * rest) + shift * rest, rest));
        }
    }
    if (unsettled) {
        Settle();
        p = actor->mPosition;
        v = mVelocity;
    }
    // Puts the true velocity back in the actor, which still carried a sub-step's move.
    SetVelocity(v);

    // Speed limit.
    float s = v.Length();
    // Checked after the contacts, so speed gained from a hit is cut as well. The whole vector is
    // scaled and the direction stays: limit 100 and speed 125 multiply it by 0.8.
    if (s > mMaxSpeed) {
        v = v * (mMaxSpeed / s);
        s = mMaxSpeed;
        SetVelocity(v);
    }
    mSpeed = s;

    // Roll sound.
    if (mRollVoice) {
        int percent = 0;
        const PBObjectHooks& hooks = PBObjects_Hooks();
        const bool inGame = hooks.inGameScreenShowing && hooks.inGameScreenShowing();
        if (s > kRollSilentSpeed && (mState == kPBBallInPlay || mState == kPBBallTrapping) && inGame) {
            const float level = mRollFullVolumeSpeed > 0.0f ? s / mRollFullVolumeSpeed : 1.0f;
            // Rises with speed up to the effects volume: speed 50 of 100 with effects at 80 gives
            // 40.
            percent = int(float(TableSound_EffectsVolume()) * (level < 1.0f ? level : 1.0f));
        }
        Audio_SetVoiceVolume(mRollVoice, percent);
    }

    // Previous centre minus new centre, the sign that PBBall_Roll expects for its displacement.
    UpdateVisuals(mLastPosition - p);
    mLastPosition = p;
    mSphere->Update();

    CPBTable::CheckStuckBallMoved(this);

    // The ball is put back at rest first; Activate then gives it the start velocity and restarts
    // its rolling sound.
    if (p.z < kLostBallHeight) {
        SetPosition(mStartPosition.x, mStartPosition.y, mStartPosition.z);
        SetVelocity(0.0f, 0.0f, 0.0f);
        UpdateWorldMatrix();
        mSphere->Update();
        if (mState != kPBBallInPlay) {
            mSphere->mEnabled = 1;
            mState = kPBBallInPlay;
        }
        Activate();
        if (PBObjects_Hooks().resetCameraForBall) PBObjects_Hooks().resetCameraForBall();
    }
    return 1;
}

// Moves the ball out of whatever it overlaps without advancing time, though the responses may
// change its velocity. Answers 1 when it ended somewhere else, which StepAllBalls uses to decide
// on another round.
int CPBBall::Settle() {
    using namespace pb_ball;
    CMovingActor* actor = BallActor();
    if (!actor || !mSphere || !mSphere->mEnabled) return 0;
    CBoundingVolumeManager* manager = CBoundingVolumeManager::GetInstance();
    const CVector3 start = actor->mPosition;
    // The same point as both ends asks whether a flipper can reach the ball where it lies.
    const bool nearFlipper = SubstepCount(start, start) != 0;
    // The contact tests see a ball that does not move (a contact's response gives the actor the
    // ball's velocity). Answers how far the tests moved the ball, each test's move counted on its
    // own (a ball that one pushes into another may come back to where it was).
    auto test = [&](auto&& contacts) {
        const CVector3 before = actor->mPosition;
        actor->SetVelocity({});
        mSphere->Update();
        contacts();
        actor->SetVelocity({});
        mSphere->Update();
        return (actor->mPosition - before).Length();
    };
    auto solids = [&] {
        float moved = test([&] {
            manager->GatherCandidates(mSphere);
            UpdateFaceGridCell(manager->mGridOriginX, manager->mGridOriginY, manager->mCellWidth,
                               manager->mCellHeight);
            manager->TestContacts(mSphere, 0);
        });
        // 1.0 is the end of the frame, the moment Settle works on.
        if (nearFlipper) moved += test([&] { CollideBallWithFlippers(this, 1.0f); });
        return moved;
    };
    bool settled = false;
    // Pushing out of a ball can press into a wall and the other way round, so both are repeated
    // until a pass moves the ball no more than kSettled in total. The pass limit ends the loop for
    // a ball wedged between them.
    for (int pass = 0; pass < kPBBallSettlePasses && !settled; ++pass) {
        float moved = solids();
        moved += test([&] { manager->TestContacts(mSphere, 1); });
        settled = moved <= kSettled;
    }
    // When the passes run out, walls and flippers have the last word: the ball may still overlap
    // another ball, which StepAllBalls can sort out in a later round.
    if (!settled) solids();
    mSphere->Update();
    actor->SetVelocity(mVelocity);
    return (actor->mPosition - start).LengthSquared() > 0.0f ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Contacts
// ---------------------------------------------------------------------------------------------

int CPBBall::OnContact(ContactRecord* contact) {
    if (mState == kPBBallNone || !contact) return 1;
    CPBTableObject* object = PBObjectOfActor(Contact_SecondActor(*contact));
    if (!object) return 1;
    const int type = object->GetObjectType();
    // Noted before the physics check, so a floor that does not affect physics still counts as
    // touched.
    if (type == PB_OBJECTTYPE_FLOOR) mOnFloor = 1;
    if (!object->mAffectsPhysics) return 1;
    // Tells Step about a wall even when TestContacts reports the floor as its result.
    if (type != PB_OBJECTTYPE_FLOOR) mMetSolid = 1;
    RecordSurfaceNormal(Contact_Normal(*contact));
    // A flipper contact still leaves its normal and sets mMetSolid, but its velocity response is
    // not made here; Step runs CollideBallWithFlippers for flippers.
    if (type != PB_OBJECTTYPE_FLIPPER) BallObject_Collide(contact);
    return 1;
}

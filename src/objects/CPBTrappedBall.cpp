/*
 * Moves a captive ball along a spline when it is hit, and passes hits on from a bumper standing in
 * front of it. The bumper finds its trapped ball by name in LinkObjects and hands the y speed of
 * each ball that touches it to Hit, which starts the motion; Update then carries it on frame by
 * frame. The motion is either a bounce out and back over a fixed number of frames or a roll slowed
 * by a deceleration, and Create picks between them. Both holders own a ball actor that may be
 * null, so its uses are guarded.
 */
#include "objects/CPBTrappedBall.h"

#include "engine/Log.h"
#include "engine/Spline.h"
#include "objects/CPBBall.h"
#include "objects/CPBPlunger.h"
#include "objects/PBObjectActors.h"
#include "objects/PBObjectGlobals.h"
#include "objects/PBObjectKit.h"
#include "scene/EnvMap.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"

#include <algorithm>
#include <cmath>

namespace pb_trapped_ball {

// Null means that the default PBTrappedBallActor_New is used. The holders make their actors in
// their constructors, so a maker affects only those built after it is set.
PBTrappedBallActorMaker gMaker = nullptr;

constexpr int kLaneEndPulseMs = 100;

CPBTrappedBallActor* MakeForTable() {
    const CPBTable* table = PBTable();
    return PBTrappedBallActor_Make(table ? table->mBallQuality : 0);
}

// Creates the holder's ball actor (its actors carry the holder's owner record) at a point.
void CreateBallActor(CPBTrappedBallActor* actor, IActorOwner* owner, const CVector3& at) {
    if (!actor) return;
    actor->owner = owner;
    actor->Create();
    actor->SetPosition(at.x, at.y, at.z);
}

void SetAnySwitch(int number, int state) {
    if (CPBTable* table = PBTable()) table->SetAnySwitch(number, state);
}

} // namespace pb_trapped_ball

void PBTrappedBallActor_SetMaker(PBTrappedBallActorMaker maker) {
    pb_trapped_ball::gMaker = maker;
}

CPBTrappedBallActor* PBTrappedBallActor_Make(int quality) {
    // A quality outside 0 to 2 gives no actor, and the holder then works without a visible ball.
    if (quality < 0 || quality > 2) return nullptr;
    return pb_trapped_ball::gMaker ? pb_trapped_ball::gMaker(quality) : PBTrappedBallActor_New(quality);
}

// ---------------------------------------------------------------------------------------------
// CPBTrappedBall
// ---------------------------------------------------------------------------------------------

CPBTrappedBall::CPBTrappedBall() : mBallActor(pb_trapped_ball::MakeForTable()) {}

CPBTrappedBall::~CPBTrappedBall() {
    // The holder owns both the actor and the path; either may be null here.
    delete mBallActor;
    delete mPath;
}

int CPBTrappedBall::Create(void*, PBPlacement placement, int pointCount, const CVector3* points,
                           float maxHitSpeed, float switchDistance, float bounceFrames, int restSwitch,
                           float deceleration, float rollSpeedFactor) {
    const CVector3& at = placement.position;
    pb_trapped_ball::CreateBallActor(mBallActor, &mActorOwner, at);
    mRestPosition = at;
    mPosition = at;
    mMaxHitSpeed = maxHitSpeed;
    mSwitchDistance = switchDistance;
    mBounceFrames = bounceFrames;
    mRestSwitch = restSwitch;
    mDeceleration = deceleration;
    mRollSpeedFactor = rollSpeedFactor;
    mFrameCounter = 0;
    mStep = mDistance = 0.0f;
    mEnvRefreshFrames = 3;
    // Any deceleration other than 0 selects the roll; 0 selects the bounce of fixed length.
    mRollMode = deceleration != 0.0f ? 1 : 0;
    // A repeated Create reuses the path, which is emptied before the new points go in.
    if (!mPath) mPath = new CCardinalSpline();
    mPath->Reset();
    // The qualified name calls the CSpline form of SetVertices, even if CCardinalSpline has its
    // own.
    if (pointCount > 0 && points) mPath->CSpline::SetVertices(pointCount, points, 0);
    mPathLength = mPath->GetTotalLength();
    // The ball starts at rest, so its rest switch starts closed. A negative number means there is
    // none.
    if (mRestSwitch >= 0) pb_trapped_ball::SetAnySwitch(mRestSwitch, 1);
    return 1;
}

void CPBTrappedBall::SetBallActorEnvMap(int index, CVector3 position, float value) {
    if (mBallActor) mBallActor->BindEnvMap(index, position.x, position.y, position.z, value);
}

void CPBTrappedBall::SetBallActorParent(CActor* parent) {
    if (mBallActor) mBallActor->AttachTo(parent);
}

void CPBTrappedBall::Hit(float speed) {
    if (speed < 0.0f) return;
    if (!mRollMode) {
        const float s = std::min(speed, mMaxHitSpeed);
        // The step is the share of the top speed, spread over the outward frames. With a top speed
        // of 100, 10 frames and a path of 201, a hit at 50 gives 0.5 / 10 * 200 = 10 a frame, so
        // the ball turns at 100. Taking 1 off the length keeps the hardest hit just short of the
        // end.
        mStep = (s / mMaxHitSpeed) / mBounceFrames * (mPathLength - 1.0f);
        mDistance = 0.0f;
        mFrameCounter = 1;
    } else if (mDistance == 0.0f) {
        // A distance of 0 means at rest, and Update skips such a ball, so a tiny start value sets
        // the roll going. A ball already rolling ignores further hits.
        mDistance = 0.0001f;
        mStep = mRollSpeedFactor * speed;
    }
    if (mRestSwitch >= 0) pb_trapped_ball::SetAnySwitch(mRestSwitch, 0);
}

CVector3 CPBTrappedBall::ShowAt(float distance) {
    CVector3 point = mRestPosition;
    // An empty path or a failed lookup shows the ball at its rest position.
    if (mPath && !mPath->GetPointAtDistance(&point, distance)) point = mRestPosition;
    if (mBallActor) mBallActor->SetPosition(point.x, point.y, point.z);
    return point;
}

void CPBTrappedBall::CaptureEnvironmentAt(const CVector3& point) {
    if (mEnvMapIndex < 0 || mEnvMapIndex >= kEnvMapSlots) return;
    gEnvMapProbes[mEnvMapIndex] = point;
    EnvMapSlots* slots = EnvMap_GetSlots();
    // Asks for at least one refresh without lowering a larger count that is already waiting.
    if (slots->objectRefreshCount < 1) slots->objectRefreshCount = 1;
}

int CPBTrappedBall::Update() {
    if (mBallActor) mBallActor->Refresh();
    // The surroundings are captured only in the first three updates after Create.
    if (mEnvRefreshFrames > 0) {
        --mEnvRefreshFrames;
        CVector3 point = mRestPosition;
        if (mPath && !mPath->GetPointAtDistance(&point, mDistance)) point = mRestPosition;
        CaptureEnvironmentAt(point);
    }
    if (!mRollMode) {
        if (mFrameCounter == 0) return 1;
        const int n = mFrameCounter;
        const int frames = int(mBounceFrames);
        // The distance rises to the turn and falls again. With 10 frames and a step of 10, frame
        // 10 gives 100, frame 15 gives 50 and frame 19 gives 10; the counter then reaches 20 and
        // the ball is put back at rest.
        mDistance = n <= frames ? mStep * float(n) : mStep * float(2 * frames - n);
        ShowAt(mDistance);
        // Tested at the turning frame alone, where the ball is farthest out, so one hit reports
        // the switch at most once.
        if (n == frames && mDistance >= mSwitchDistance) {
            if (PBTable_Emulated()) {
                if (mSwitch != kPBNoSwitch) PBTable_PulseSwitch(mSwitch, pb_trapped_ball::kLaneEndPulseMs);
            } else {
                pb_trapped_ball::SetAnySwitch(mSwitch, 1);
            }
        }
        // At 2F the motion ends (also for a definition without bounce frames).
        if (++mFrameCounter >= 2 * frames) {
            if (mRestSwitch >= 0) pb_trapped_ball::SetAnySwitch(mRestSwitch, 1);
            mDistance = 0.0f;
            if (mBallActor) mBallActor->SetPosition(mRestPosition.x, mRestPosition.y, mRestPosition.z);
            mFrameCounter = 0;
        }
        return 1;
    }
    if (mDistance <= 0.0f) return 1;
    // The step shrinks before each move and then turns negative, which brings the ball back. From
    // a step of 5 with a deceleration of 1 the moves are 4, 3, 2, 1, 0, -1 and so on.
    mStep -= mDeceleration;
    mDistance += mStep;
    // Reaching 0 ends the roll, and Hit accepts the ball again.
    if (mDistance <= 0.0f) mDistance = 0.0f;
    // The vertex count is tested first, so a path without a real length is never divided by.
    if (mPath && mPath->GetVertexCount() > 1 && mDistance / mPathLength >= 1.0f) {
        mDistance = mPathLength;
        if (mSwitch != kPBNoSwitch) PBTable_PulseSwitch(mSwitch, pb_trapped_ball::kLaneEndPulseMs);
        // The ball bounces off the end at half speed: a step of 6 becomes -3. The absolute value
        // makes sure it heads back.
        mStep = -std::fabs(mStep * 0.5f);
    }
    const CVector3 point = ShowAt(mDistance);
    // Moves the probe along with the ball but, unlike CaptureEnvironmentAt, asks for no refresh.
    if (mEnvMapIndex >= 0 && mEnvMapIndex < kEnvMapSlots) gEnvMapProbes[mEnvMapIndex] = point;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// CPBTrappedBumper
// ---------------------------------------------------------------------------------------------

CPBTrappedBumper::CPBTrappedBumper(int hideBall)
    : mBallActor(hideBall ? nullptr : pb_trapped_ball::MakeForTable()) {}

CPBTrappedBumper::~CPBTrappedBumper() {
    delete mBallActor;
}

int CPBTrappedBumper::Create(CActor*, PBPlacement placement) {
    const CVector3& at = placement.position;
    pb_trapped_ball::CreateBallActor(mBallActor, &mActorOwner, at);
    return PBObject_MakeActor(this, "PBTrappedBumper%d", gPBObjectCounters.trappedBumper++, nullptr,
                              placement);
}

void CPBTrappedBumper::SetBallActorEnvMap(int index, CVector3 position, float value) {
    if (mBallActor) mBallActor->BindEnvMap(index, position.x, position.y, position.z, value);
}

void CPBTrappedBumper::SetBallActorParent(CActor* parent) {
    if (mBallActor) mBallActor->AttachTo(parent);
}

void CPBTrappedBumper::LinkObjects() {
    const CPBTable* table = PBTable();
    CPBTableObject* object = table ? table->FindObject(mLinkedName) : nullptr;
    // An object of another class gives null and a trace; a name that is not found gives null
    // silently. OnBallContact accepts both.
    mLinked = dynamic_cast<CPBTrappedBall*>(object);
    if (object && !mLinked) DebugTrace("Trapped bumper '%s': '%s' is no trapped ball\n", mName, mLinkedName);
}

int CPBTrappedBumper::ContactCallback(void* object, void* contact) {
    return PBContact_Forward<CPBTrappedBumper>(object, contact);
}

int CPBTrappedBumper::OnBallContact(const ContactRecord* contact) {
    mContact = 1;
    const CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    // Only motion toward +y drives the trapped ball: a velocity of (3, -2, 0) passes -2, which Hit
    // ignores.
    if (mLinked && ball) mLinked->Hit(ball->mVelocity.y);
    return 1;
}

int CPBTrappedBumper::Update() {
    if (mBallActor) mBallActor->Refresh();
    return CPBTableObject::Update();
}

/*
 * Drives a post and a ramp section between two end positions. Solenoid events mostly just choose a
 * state or start a wait, and Update then moves the actor step by step and settles the state at the
 * end of the travel. The post keeps its displacement in mOffset and derives the actor's position
 * from it, while the ramp section reads its height back from the actor. The post moves a fixed
 * step per Update; the ramp section scales its step by gFrameScale.
 */
#include "objects/CPBStopper.h"

#include "objects/PBObjectActors.h"
#include "objects/PBObjectGlobals.h"
#include "objects/PBObjectKit.h"
#include "platform/FrameTiming.h"

#include <cmath>

// ---------------------------------------------------------------------------------------------
// CPBStopper
// ---------------------------------------------------------------------------------------------

CPBStopper::CPBStopper() {
    mAffectsPhysics = 0;
}

int CPBStopper::Create(void* m0, PBPlacement placement, float travel, float speed, float holdFrames,
                       int downSolenoid, float offset, int useXAxis, int toggleSwitch) {
    mToggleSwitch = toggleSwitch;
    mUseXAxis = useXAxis;
    // The offset is applied before the rest position is recorded, so later movement is measured
    // from the shifted place.
    if (useXAxis)
        placement.position.y += offset;
    else
        placement.position.z += offset;
    // The signs only select the inverted mode below; movement works with the magnitudes.
    mSpeed = std::fabs(speed);
    mTravel = std::fabs(travel);
    mRestPosition = placement.position;
    // Frames as a signed byte: a count above 127 wraps negative (a wait that never ends).
    mHoldFrames = holdFrames == 0.0f ? int8_t(1) : static_cast<int8_t>(static_cast<int>(holdFrames));
    mHoldCounter = 0;
    mDownSolenoid = downSolenoid;
    // The placement is the raised position here, so the rest position moves down by the travel.
    // Placed at z 10 with travel -30, mRestPosition.z is -20 and mOffset 30, and Place gives 10
    // again.
    if (speed < 0.0f && travel < 0.0f && !useXAxis) {
        mInverted = 1;
        mOffset = mTravel;
        mRestPosition.z -= mTravel;
        mAffectsPhysics = 1;
        mState = kPBStopperUp;
    } else if (useXAxis) {
        mToggle = 0;
        mAffectsPhysics = 1;
        mState = kPBStopperUp;
    }
    return PBObject_MakeActor(this, "PBStopper%d", gPBObjectCounters.stopper++, m0, placement);
}

void CPBStopper::Raise() {
    if (mState == kPBStopperUp) return;
    // Solid from the first moment of the rise, before the post has moved. Lower likewise drops the
    // solidity at once.
    mAffectsPhysics = 1;
    mState = kPBStopperRaising;
    PBObject_PlayMech(*this, 1, 150.0f);
}

void CPBStopper::Lower() {
    if (mState == kPBStopperDown) return;
    mAffectsPhysics = 0;
    mState = kPBStopperLowering;
    PBObject_PlayMech(*this, 0, 150.0f);
}

void CPBStopper::Place() {
    // Starting from the current position leaves the other two axes untouched. In the y mode a
    // growing offset lowers y, in the z mode it raises z. The volume is refreshed after the move
    // so that it follows the actor.
    CVector3 at = PBActor_Position(mActor);
    if (mUseXAxis)
        at.y = mRestPosition.y - mOffset;
    else
        at.z = mRestPosition.z + mOffset;
    PBActor_MoveTo(mActor, at);
    PBActor_RefreshVolume(mActor);
}

int CPBStopper::OnSolenoid(int state, int solenoid) {
    if (state == 1) CPBTableObject::OnSolenoid(state, solenoid);
    // The modes are tested in order: a down solenoid of 1 or more takes precedence over the toggle
    // mode. Both of these react to firing only and ignore the solenoid going off.
    if (mDownSolenoid >= 1) {
        if (state != 1) return 1;
        if (solenoid == mDownSolenoid)
            Lower();
        else
            Raise();
        mHoldCounter = 0;
    } else if (mUseXAxis) {
        if (state != 1) return 1;
        if (mToggle == 0)
            Raise();
        else
            Lower();
        mHoldCounter = 0;
        mToggle = 1 - mToggle;
    } else if (state == 0) {
        // The wait is only armed here; Update counts it down once the post has reached the end it
        // was fired to.
        mHoldCounter = mHoldFrames;
    } else if (state == 1) {
        if (mInverted)
            Lower();
        else
            Raise();
        // Firing again cancels a wait still running, so the post does not return while its
        // solenoid is on.
        mHoldCounter = 0;
    }
    return 1;
}

int CPBStopper::Update() {
    // By the state the frame starts in: a wait that runs out moves nothing yet.
    const int32_t start = mState;
    const bool moving = start == kPBStopperLowering || start == kPBStopperRaising;
    if (mUseXAxis) {
        if (mState == kPBStopperDown && mToggleSwitch != 0) PBObject_ReportSwitch(*this, mToggleSwitch, 1);
        if (mState == kPBStopperUp && mToggleSwitch != 0) PBObject_ReportSwitch(*this, mToggleSwitch, 0);
    } else if (mHoldCounter > 0 && mState == (mInverted ? kPBStopperDown : kPBStopperUp)) {
        // With 3 hold frames, the third Update at the end position changes the state and the
        // fourth makes the first step. The state is set directly instead of through Raise or
        // Lower, so solidity changes only when the movement below finishes.
        if (--mHoldCounter == 0) {
            mState = mInverted ? kPBStopperRaising : kPBStopperLowering;
            PBObject_PlayMech(*this, mInverted ? 1 : 0, 150.0f);
        }
    }
    if (start == kPBStopperLowering) {
        mOffset -= mSpeed;
        if (mOffset <= 0.0f) {
            mOffset = 0.0f;
            mState = kPBStopperDown;
            if (!mInverted && !mUseXAxis) mAffectsPhysics = 0;
        }
    } else if (start == kPBStopperRaising) {
        mOffset += mSpeed;
        // The last step is cut to the travel: with travel 10 and speed 4 the offset runs 4, 8, 10.
        if (mOffset >= mTravel) {
            mOffset = mTravel;
            mState = kPBStopperUp;
            if (mInverted || mUseXAxis) mAffectsPhysics = 1;
        }
    }
    // Uses the state from the start of the frame, so the step that reaches an end is still shown.
    if (moving) Place();
    return CPBTableObject::Update();
}

int CPBStopper::Reset(int kind) {
    if (!PBReset_Acts(kind, PBResetRule::Usual)) return 1;
    if (mInverted) {
        mAffectsPhysics = 1;
        mState = kPBStopperUp;
        mOffset = mTravel;
    } else {
        mAffectsPhysics = 0;
        mState = kPBStopperDown;
        if (!mUseXAxis) mOffset = 0.0f;
    }
    mHoldCounter = 0;
    // Puts the actor at its reset position in one jump, without the travel or the sound of a
    // normal movement.
    Place();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// CPBRampLift
// ---------------------------------------------------------------------------------------------

int CPBRampLift::Create(void* m0, PBPlacement placement, float rise, float speed) {
    mLowHeight = placement.position.z;
    // The rise may be negative, in which case the high position lies below the low one; Update
    // then expects a negative speed as well.
    mHighHeight = placement.position.z + rise;
    mSpeed = speed;
    return PBObject_MakeActor(this, "PBRampLift%d", gPBObjectCounters.rampLift++, m0, placement);
}

int CPBRampLift::OnSolenoid(int state, int solenoid) {
    if (state == 1) CPBTableObject::OnSolenoid(state, solenoid);
    // A change of solenoid halfway reverses the movement from the height reached, since Update
    // continues from the actor's own position.
    if (state == 0 && mState != kPBLiftDown) mState = kPBLiftLowering;
    if (state == 1 && mState != kPBLiftUp) mState = kPBLiftRising;
    return 1;
}

int CPBRampLift::Update() {
    if (mState == kPBLiftRising || mState == kPBLiftLowering) {
        const bool rising = mState == kPBLiftRising;
        const float k = mSpeed * gFrameScale;
        const float z = PBActor_Position(mActor).z + (rising ? k : -k);
        const float end = rising ? mHighHeight : mLowHeight;
        // Rising moves the way of the speed, lowering against it.
        const float way = rising ? mSpeed : -mSpeed;
        // The sign of the step decides which side counts as past the end. From 10 with rise 20,
        // speed 3 and a frame scale of 1, the seventh step gives 31, which is past 30, so the
        // actor is put at exactly 30 and the state becomes up.
        if ((way < 0.0f && z <= end) || (way > 0.0f && z >= end)) {
            mState = rising ? kPBLiftUp : kPBLiftDown;
            PBActor_PlaceZ(mActor, end);
            PBActor_RefreshVolume(mActor);
        } else {
            PBActor_PlaceZ(mActor, z);
        }
    }
    mContact = 0;
    return 1;
}

/*
 * Moves table diverters on solenoid events: a flap that turns between two angles over several
 * frames, and a fixed volume that turns solid or passable after a delay. The solenoid handlers
 * mostly record what is wanted, as a state or a countdown, and the per-frame Update carries it out
 * and reports the end positions to the switches. SetLinkNames must have stored the shape names
 * before LinkObjects looks them up in the table.
 */
#include "objects/CPBDiverter.h"

#include "emu/core/EmuSwitches.h"
#include "engine/Log.h"
#include "objects/CPBScenery.h"
#include "objects/PBObjectActors.h"
#include "objects/PBObjectGlobals.h"
#include "objects/PBObjectKit.h"
#include "scene/CBoundingMesh.h"
#include "table/CPBTable.h"
#include "table/TableSound.h"

#include <cstring>

namespace pb_diverter {

// A linked shape must be a collision object with a mesh volume.
CPBCollision* MeshShape(const char* owner, const char* name) {
    // An empty name means that no shape was linked, so it answers null without the trace a wrong
    // name gets.
    if (!name[0]) return nullptr;
    const CPBTable* table = PBTable();
    CPBTableObject* object = table ? table->FindObject(name) : nullptr;
    CPBCollision* shape = dynamic_cast<CPBCollision*>(object);
    if (!shape || !shape->mMeshVolume) {
        DebugTrace("Diverter '%s': '%s' is no collision mesh\n", owner, name);
        return nullptr;
    }
    return shape;
}

void Enable(CPBCollision* shape, int enabled) {
    // Null is accepted, so UseShapes can pass both links even when one or neither was found.
    if (shape && shape->mMeshVolume) shape->mMeshVolume->mEnabled = enabled;
}

} // namespace pb_diverter

// ---------------------------------------------------------------------------------------------
// CPBDiverter
// ---------------------------------------------------------------------------------------------

CPBDiverter::CPBDiverter() {
    mAffectsPhysics = 1;
}

int CPBDiverter::Create(void* m0, PBPlacement placement, float step, float openAngle, float holdFrames,
                        int ownVolume, int openSwitch, int closedSwitch) {
    // The fraction is dropped and the count kept in 8 bits: 12.7 becomes 12, and a value above 127
    // does not fit.
    mHoldFrames = static_cast<int8_t>(static_cast<int>(holdFrames));
    mOpenSwitch = openSwitch;
    mClosedSwitch = closedSwitch;
    mClosedAngle = placement.rotation.z;
    // openAngle is relative: rotation z 30 with openAngle -45 gives closed 30 and open -15, which
    // needs a negative step.
    mOpenAngle = placement.rotation.z + openAngle;
    mStep = step;
    mHoldCounter = 0;
    const int made = PBObject_MakeActor(this, "PBDiverter%d", gPBObjectCounters.diverter++, m0, placement);
    mOwnVolume = ownVolume;
    return made;
}

int CPBDiverter::SetLinkNames(const char* text) {
    if (!text) return 0;
    const char* split = std::strchr(text, ';');
    if (!split) {
        PBCopyName(mClosedShapeName, kPBNameSize, text);
        mOpenShapeName[0] = 0;
        return 1;
    }
    char closed[kPBNameSize] = {};
    // A closed name too long for the buffer is cut to leave the last zero of closed as its
    // terminator.
    const size_t length = size_t(split - text) < sizeof closed - 1 ? size_t(split - text) : sizeof closed - 1;
    std::memcpy(closed, text, length);
    PBCopyName(mClosedShapeName, kPBNameSize, closed);
    PBCopyName(mOpenShapeName, kPBNameSize, split + 1);
    return 1;
}

void CPBDiverter::LinkObjects() {
    mClosedShape = pb_diverter::MeshShape(mName, mClosedShapeName);
    mOpenShape = pb_diverter::MeshShape(mName, mOpenShapeName);
    if (mClosedShape) pb_diverter::Enable(mClosedShape, 1);
    if (mOpenShape) pb_diverter::Enable(mOpenShape, 0);
}

void CPBDiverter::UseShapes(bool open) {
    pb_diverter::Enable(mClosedShape, open ? 0 : 1);
    pb_diverter::Enable(mOpenShape, open ? 1 : 0);
}

void CPBDiverter::PlayPairSound(int32_t rsid) {
    if (rsid == 0 || mSolenoidSoundGuard != 0) return;
    // An entry whose value is 0 leaves the guard down, so its next sound is not held back.
    mSolenoidSoundGuard = mSolenoidSound.value;
    TableSound_PlayResource(RSID(rsid), uint32_t(TableSound_EffectsVolume()));
}

void CPBDiverter::TurnTo(float angle) {
    CVector3 rotation = PBActor_Rotation(mActor);
    rotation.z = angle;
    PBActor_TurnTo(mActor, rotation);
    if (mOwnVolume) PBActor_RefreshVolume(mActor);
}

int CPBDiverter::ContactCallback(void* diverter, void*) {
    if (!diverter) return 1;
    CPBTableObject* self = static_cast<CPBTableObject*>(diverter);
    PBObject_PlayMech(*self, 0, 100.0f);
    self->mContact = 1;
    return 1;
}

int CPBDiverter::OnSolenoid(int state, int solenoid) {
    const bool pair = HasSoundPair();
    if (state == 1 && !pair) CPBTableObject::OnSolenoid(state, solenoid);
    if (state == 0) {
        // Switching off does not close the flap yet. Update counts these frames down once the flap
        // is fully open, so even a short pulse opens it all the way. The count must be positive,
        // as closing starts when it falls from 1 to 0.
        mHoldCounter = mHoldFrames;
    } else if (state == 1) {
        if (mState != kPBDiverterOpen) mState = kPBDiverterOpening;
        // Clearing the count cancels a pending close; a flap already closing turns back from its
        // present angle.
        mHoldCounter = 0;
        if (pair && mState != kPBDiverterOpen) PlayPairSound(mSolenoidSound.first);
    }
    return 1;
}

int CPBDiverter::Update() {
    CPBTableObject::Update();
    if (mState == kPBDiverterOpen && mHoldCounter > 0) {
        if (--mHoldCounter == 0) {
            mState = kPBDiverterClosing;
            if (HasSoundPair()) PlayPairSound(mSolenoidSound.second);
        }
    } else if (mState == kPBDiverterOpening || mState == kPBDiverterClosing) {
        const bool opening = mState == kPBDiverterOpening;
        float angle = PBActor_Rotation(mActor).z + (opening ? mStep : -mStep);
        const float end = opening ? mOpenAngle : mClosedAngle;
        // Opening turns the way of the step, closing against it.
        const float way = opening ? mStep : -mStep;
        // With closed 0, open 45 and step 20 the angle runs 20, 40, then 60 is cut to 45. The step
        // needs the sign of the opening angle: an opposite one meets this test on the first frame
        // and jumps to the end.
        if ((way > 0.0f && angle >= end) || (way < 0.0f && angle <= end)) {
            angle = end;
            mState = opening ? kPBDiverterOpen : kPBDiverterClosed;
            // The shapes change on arrival, so during the travel the shape of the end just left
            // stays solid.
            if (!mOwnVolume) UseShapes(opening);
        }
        TurnTo(angle);
    }
    // Both switches read 0 while the flap travels; number 0 means no switch is fitted.
    if (mOpenSwitch != 0) Emu_SetSwitch(mOpenSwitch, mState == kPBDiverterOpen ? 1 : 0);
    if (mClosedSwitch != 0) Emu_SetSwitch(mClosedSwitch, mState == kPBDiverterClosed ? 1 : 0);
    mContact = 0;
    return 1;
}

int CPBDiverter::Reset(int kind) {
    if (!PBReset_Acts(kind, PBResetRule::Usual)) return 1;
    mAffectsPhysics = 1;
    mState = kPBDiverterClosed;
    mHoldCounter = 0;
    CVector3 rotation = PBActor_Rotation(mActor);
    rotation.z = mClosedAngle;
    PBActor_TurnTo(mActor, rotation);
    if (mOwnVolume)
        PBActor_RefreshVolume(mActor);
    else
        UseShapes(false);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// CPBDiverterOnOff
// ---------------------------------------------------------------------------------------------

CPBDiverterOnOff::CPBDiverterOnOff() {
    mAffectsPhysics = 0;
}

int CPBDiverterOnOff::Create(void* m0, PBPlacement placement, int delay, int energisedSolid, int immediate) {
    const int made =
        PBObject_MakeActor(this, "PBDiverterOnOff%d", gPBObjectCounters.diverterOnOff++, m0, placement);
    mEnergised = energisedSolid != 0 ? 1 : 0;
    // A delay of 0 becomes 1 because Update acts when the countdown falls to 0 and would ignore
    // one that starts there.
    mDelay = delay != 0 ? delay : 1;
    mImmediate = immediate;
    mTarget = int8_t(mEnergised ? 0 : 1);
    mAffectsPhysics = mTarget;
    mCountdown = 0;
    return made;
}

int CPBDiverterOnOff::OnSolenoid(int state, int solenoid) {
    if (state == 1) CPBTableObject::OnSolenoid(state, solenoid);
    if (state == 0) {
        mTarget = int8_t(mEnergised ? 0 : 1);
        mCountdown = mDelay;
    } else if (state == 1) {
        mTarget = int8_t(mEnergised);
        mCountdown = mDelay;
        // The countdown still runs and later writes the same value, unless the solenoid drops
        // first and replaces the target.
        if (mImmediate) mAffectsPhysics = mEnergised;
    }
    return 1;
}

int CPBDiverterOnOff::Update() {
    mContact = 0;
    if (mCountdown > 0 && --mCountdown == 0) mAffectsPhysics = mTarget;
    return 1;
}

// A countdown still running may finish, since it writes mTarget, which already holds the resting
// value.
int CPBDiverterOnOff::Reset(int) {
    mTarget = int8_t(mEnergised ? 0 : 1);
    mAffectsPhysics = mTarget;
    return 1;
}

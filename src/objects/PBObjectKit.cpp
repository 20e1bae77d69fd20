/*
 * Small shared services for the playfield classes: deciding which resets an object obeys, reaching
 * the current table, playing sounds, setting pushes, and moving actors or querying their volumes.
 * Most of them accept a missing table, actor or volume and then do nothing or return a neutral
 * value, so callers need not test first. They keep no state of their own and work on the globals
 * and objects they are given.
 */
#include "objects/PBObjectKit.h"

#include "emu/core/EmuHW.h"
#include "objects/CPBBall.h"
#include "objects/PBObjectGlobals.h"
#include "platform/FrameTiming.h"
#include "scene/CActor.h"
#include "scene/CBoundingAABB.h"
#include "scene/CBoundingMesh.h"
#include "scene/CBoundingSphere.h"
#include "scene/CSimObject.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"

#include <cmath>
#include <utility>

// The rules differ in which kinds depend on gOperatorMode being 0. Kind 4 does under all but
// Always; kind 0 joins it under Holding and Kicking. Kind 2 acts under Usual and Holding but not
// under Kicking, and kind 3 acts under Always alone.
bool PBReset_Acts(int kind, PBResetRule rule) {
    const bool operatorClosed = gOperatorMode == 0;
    switch (rule) {
    case PBResetRule::Always:
        return true;
    case PBResetRule::Usual:
        return kind == 0 || kind == 1 || kind == 2 || kind == 5 || (kind == 4 && operatorClosed);
    case PBResetRule::Holding:
        return kind == 1 || kind == 2 || kind == 5 || ((kind == 0 || kind == 4) && operatorClosed);
    case PBResetRule::Kicking:
        return kind == 1 || kind == 5 || ((kind == 0 || kind == 4) && operatorClosed);
    }
    return false;
}

CPBTable* PBTable() {
    return gCurrentTable;
}

void PBTable_SetSwitch(int number, int closed) {
    if (gCurrentTable) gCurrentTable->SetSwitch(number, closed);
}

bool PBTable_Emulated() {
    return gCurrentTable && gCurrentTable->mEmulated != 0;
}

bool PBKicksOff() {
    return gTilted != 0 || gKickOffFlag != 0;
}

bool PBGameOverPair() {
    return gGameOverDisable != 0 && EmuHW.MachineGameOver != 0;
}

// The object's own sound wins and is scaled by the impact speed; the table sound is the fallback
// and ignores the speed. The index must lie within mMechSounds.
void PBObject_PlayMechOr(const CPBTableObject& object, int index, float speed, int tableSound) {
    if (object.mMechSounds[index].kind != kPBSoundNone)
        TableSound_PlayImpact(&object.mMechSounds[index], speed);
    else
        TableSound_PlayScaled(tableSound, 1.0f);
}

void PBObject_PlayMech(const CPBTableObject& object, int index, float speed) {
    if (object.mMechSounds[index].kind != kPBSoundNone)
        TableSound_PlayImpact(&object.mMechSounds[index], speed);
}

void PBObject_ReportSwitch(CPBTableObject& object, int number, int state) {
    if (object.mSwitchCallback) object.mSwitchCallback(object.mSwitchContext, number, state);
}

void PBObject_VibrateSolenoid(const CPBTableObject& object) {
    const PBVibration& v = object.mSolenoidVibration;
    if (v.durationMs != 0) PBVibrate(v.durationMs, v.left, v.right);
}

void PBObject_PushAlong(CPBTableObject& object, const CVector3& normal, float scale) {
    const float strength = object.mPhysics.maxTransferVel * scale;
    object.mPushVector = {strength * normal.x, strength * normal.y, 0.0f};
}

void PBObject_ClearPush(CPBTableObject& object) {
    object.mPushVector = {};
}

CVector3 PBActor_Position(const CActor* actor) {
    return actor ? actor->GetPosition() : CVector3{};
}

CVector3 PBActor_Rotation(const CActor* actor) {
    // The cast is there to call GetTransform from a const actor; the transform is just read.
    CSimObject* sim = actor ? const_cast<CActor*>(actor)->GetTransform() : nullptr;
    return sim ? *sim->GetRotation() : CVector3{};
}

CQuaternion PBActor_Orientation(const CActor* actor) {
    CSimObject* sim = actor ? const_cast<CActor*>(actor)->GetTransform() : nullptr;
    // Without a transform the answer is the identity quaternion, meaning no turn, since all zeros
    // would not be a valid rotation.
    return sim ? *sim->GetOrientation() : CQuaternion{0.0f, 0.0f, 0.0f, 1.0f};
}

void PBActor_MoveTo(CActor* actor, const CVector3& position) {
    if (actor) actor->SetPosition(position);
}

void PBActor_TurnTo(CActor* actor, const CVector3& rotation) {
    if (actor && actor->GetTransform()) actor->GetTransform()->SetRotation(rotation);
}

void PBActor_PlaceZ(CActor* actor, float z) {
    CVector3 at = PBActor_Position(actor);
    at.z = z;
    PBActor_MoveTo(actor, at);
}

void PBActor_RefreshVolume(CActor* actor) {
    CBoundingVolume* volume = actor ? actor->mBoundingVolume : nullptr;
    if (!volume) return;
    volume->Refresh();
    // A mesh volume gets the refresh alone; the other types are also updated, after it.
    if (volume->mType != kVolumeMesh) volume->Update();
}

void PBActor_SetVolumeEnabled(CActor* actor, int enabled) {
    if (actor && actor->mBoundingVolume) actor->mBoundingVolume->mEnabled = enabled;
}

// On false the two outputs are left untouched, so callers must check the result before using them.
bool PBVolume_EnclosingSphere(const CBoundingVolume* volume, CVector3* centre, float* radius) {
    if (!volume) return false;
    switch (volume->mType) {
    case kVolumeMesh: {
        const auto* mesh = static_cast<const CBoundingMesh*>(volume);
        *centre = mesh->mBoundSphere.mCenter;
        *radius = mesh->mBoundSphere.mRadius;
        return true;
    }
    case kVolumeSphere: {
        const auto* sphere = static_cast<const CBoundingSphere*>(volume);
        *centre = sphere->mCenter;
        *radius = sphere->mRadius;
        return true;
    }
    case kVolumeAABB: {
        const auto* box = static_cast<const CBoundingAABB*>(volume);
        *centre = box->mCenter;
        *radius = box->mHalfSize.Length();
        return true;
    }
    default:
        return false;
    }
}

void PBBall_SetAllVelocities(CPBBall* ball, const CVector3& v) {
    if (!ball) return;
    ball->SetVelocity(v);
    // Written after SetVelocity so that the stored post-contact velocity is v whatever that call
    // does; setting one without the other would leave the two disagreeing.
    ball->mPostContactVelocity = v;
}

void PBCountDown(int32_t* timer) {
    // A timer that has run out is left as it is. One with 10 ms left and a 16 ms frame goes to -6
    // and is then held at 0, so callers can test for exactly 0.
    if (*timer <= 0) return;
    *timer -= gFrameTimeMs;
    if (*timer < 0) *timer = 0;
}

// Each axis is sorted by itself, so corners (5, 0, 2) and (1, 3, 2) become (1, 0, 2) and (5, 3,
// 2).
void PBSortBox(CVector3* minimum, CVector3* maximum) {
    if (minimum->x > maximum->x) std::swap(minimum->x, maximum->x);
    if (minimum->y > maximum->y) std::swap(minimum->y, maximum->y);
    if (minimum->z > maximum->z) std::swap(minimum->z, maximum->z);
}

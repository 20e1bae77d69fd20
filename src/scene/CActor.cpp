/*
 * Holds what the actor kinds have in common: the bounding volume and its ownership, the position
 * taken through the transform part, the name, the callback and the copying of shared fields. An
 * actor has at most one volume, and each change of it goes through ReplaceBoundingVolume, which
 * disposes of the old one and makes the actor the new one's owner. The Create methods then enter
 * the new volume in the bounding-volume manager, while a volume made by CopyActorFrom stays out of
 * it. That difference decides who deletes the volume later.
 */
#include "scene/CActor.h"

#include "scene/CBoundingAABB.h"
#include "scene/CBoundingCylinder.h"
#include "scene/CBoundingMesh.h"
#include "scene/CBoundingSphere.h"
#include "scene/CBoundingVolumeManager.h"
#include "scene/CSimObject.h"

#include <cstring>

namespace {

// A copy of a volume by its kind's copy constructor.
CBoundingVolume* CopyVolume(const CBoundingVolume* source) {
    // The casts are unchecked, so mType must name the volume's real class. An unknown kind gives
    // null, and the copying actor then has no volume. The caller owns the result.
    switch (source->mType) {
    case kVolumeAABB:
        return new CBoundingAABB(*static_cast<const CBoundingAABB*>(source));
    case kVolumeOOBB:
        return new CBoundingOOBB(*static_cast<const CBoundingOOBB*>(source));
    case kVolumeSphere:
        return new CBoundingSphere(*static_cast<const CBoundingSphere*>(source));
    case kVolumeCylinder:
        return new CBoundingCylinder(*static_cast<const CBoundingCylinder*>(source));
    case kVolumeMesh:
        return new CBoundingMesh(*static_cast<const CBoundingMesh*>(source));
    case kVolumeCapsule:
        return new CBoundingCapsule(*static_cast<const CBoundingCapsule*>(source));
    default:
        return nullptr;
    }
}

// An inactive volume still goes into the list of all volumes; only the active list is left out.
void Register(CBoundingVolume* volume, bool active) {
    CBoundingVolumeManager* manager = CBoundingVolumeManager::GetInstance();
    manager->mAllVolumes.push_back(volume);
    if (active) manager->mActiveVolumes.push_back(volume);
}

} // namespace

CActor::~CActor() {
    ReplaceBoundingVolume(nullptr);
}

void CActor::ReplaceBoundingVolume(CBoundingVolume* volume) {
    CBoundingVolume* old = mBoundingVolume;
    // The actor points to no volume while the old one is being removed. Giving it the volume it
    // already has deletes nothing.
    mBoundingVolume = nullptr;
    if (old && old != volume) {
        // A volume that the manager does not hold (a copy's) is the actor's alone to delete.
        if (!CBoundingVolumeManager::GetInstance()->RemoveVolume(old)) delete old;
    }
    mBoundingVolume = volume;
    if (volume) volume->SetOwner(this);
}

CVector3 CActor::GetPosition() const {
    const int type = GetActorType();
    // Kinds 1 to 5 go through the transform part. A light, kind 6, falls outside the range and
    // gets the zero position here.
    if (type >= kActorStatic && type <= kActorSkeletal) {
        if (const CSimObject* sim = const_cast<CActor*>(this)->GetTransform()) return sim->GetPosition();
    }
    return {0.0f, 0.0f, 0.0f};
}

void CActor::SetPosition(CVector3 position) {
    const int type = GetActorType();
    if (type >= kActorStatic && type <= kActorSkeletal) {
        if (CSimObject* sim = GetTransform()) sim->SetPosition(position);
    }
}

int CActor::FireCallback(void* argument) {
    return mCallback ? mCallback(mCallbackContext, argument) : 1;
}

void CActor::SetName(const char* name) {
    std::memset(mName, 0, sizeof mName);
    // At most 63 characters are copied. The cleared last byte stays zero and ends the name, which
    // strncpy does not do itself for a longer one.
    if (name) std::strncpy(mName, name, sizeof mName - 1);
}

// The name, the owner, the reflection fields and the actor's own lighting keep the target's
// values. The attached object and the callback context are copied as pointers, so both actors
// share them.
void CActor::CopyActorFrom(const CActor& other) {
    mCameraDistance = other.mCameraDistance;
    mDrawPriority = other.mDrawPriority;
    mLightSet = other.mLightSet;
    mBlendLightSetA = other.mBlendLightSetA;
    mBlendLightSetB = other.mBlendLightSetB;
    mBlendWeightA = other.mBlendWeightA;
    mBlendWeightB = other.mBlendWeightB;
    mUVOffsetU = other.mUVOffsetU;
    mUVSpeedU = other.mUVSpeedU;
    mUVOffsetV = other.mUVOffsetV;
    mUVSpeedV = other.mUVSpeedV;
    mCulled = other.mCulled;
    mTransparent = other.mTransparent;
    mAttached = other.mAttached;
    mCallbackContext = other.mCallbackContext;
    mCallback = other.mCallback;
    // The copy is made before the current volume is dropped, so the source volume is still alive
    // even if other is this same actor.
    ReplaceBoundingVolume(other.mBoundingVolume ? CopyVolume(other.mBoundingVolume) : nullptr);
    if (mBoundingVolume) mBoundingVolume->Update();
}

// ---- Collision set-up ----

int CActor::CreateBoundingMesh(RSID rsid, int) {
    CBoundingMesh* mesh = new CBoundingMesh(rsid);
    if (!mesh) return 0;
    ReplaceBoundingVolume(mesh);
    Register(mesh, true);
    return 1;
}

int CActor::CreateBoundingVolume(int type, IModel* model, int active) {
    CBoundingVolume* volume = nullptr;
    switch (type) {
    case kVolumeAABB:
        volume = new CBoundingAABB();
        break;
    case kVolumeOOBB:
        volume = new CBoundingOOBB();
        break;
    case kVolumeSphere:
        volume = new CBoundingSphere();
        break;
    case kVolumeCylinder:
        volume = new CBoundingCylinder();
        break;
    case kVolumeCapsule:
        volume = new CBoundingCapsule();
        break;
    default:
        // Other kinds, the mesh among them, leave the current volume in place.
        return 0;
    }
    if (!volume) return 0;
    ReplaceBoundingVolume(volume);
    volume->FitToModel(model);
    volume->Update();
    // Registered last, so the manager's lists receive the volume already fitted and updated.
    Register(volume, active != 0);
    return 1;
}

// The array must hold ten floats whatever the type, as the radius is always read from d[9]. A
// sphere of radius 2 around (0, 5, 0) has 0, 5, 0, 2 in d[6] to d[9], and its first six values are
// not read.
int CActor::CreateBoundingVolumeFromDesc(int type, const float* d, int) {
    if (!d) return 0;
    CBoundingVolume* volume = nullptr;
    if (type == kVolumeAABB) {
        CBoundingAABB* box = new CBoundingAABB();
        if (box) box->SetFromMinMax(d[0], d[1], d[2], d[3], d[4], d[5]);
        volume = box;
    } else if (type == kVolumeSphere) {
        CBoundingSphere* sphere = new CBoundingSphere();
        if (sphere) {
            sphere->SetCenter(d[6], d[7], d[8]);
            sphere->mLocalRadius = sphere->mRadius = d[9];
        }
        volume = sphere;
    } else if (type == kVolumeCapsule) {
        CBoundingCapsule* capsule = new CBoundingCapsule();
        if (capsule) capsule->Set({d[0], d[1], d[2]}, {d[3], d[4], d[5]}, d[9]);
        volume = capsule;
    } else {
        // Answers 1 although no volume is made, unlike CreateBoundingVolume, which answers 0 for a
        // kind it does not handle.
        return 1;
    }
    if (!volume) return 0;
    ReplaceBoundingVolume(volume);
    volume->Update();
    Register(volume, true);
    return 1;
}

#pragma once

#include "engine/CObject.h"
#include "engine/ResourceArchive.h"
#include "engine/Vector.h"

#include <cstdint>

class CBoundingVolume;
class CSimObject;
class CVisibleModelObject;
class IActorOwner;
class IModel;

// The object an owner attaches to an actor; the actor runs it at the start of each update.
class IAttachedObject {
public:
    virtual ~IAttachedObject() = default;
    virtual void OnActorUpdate() = 0;
};

// The actor kinds.
enum : int {
    kActorStatic = 1,
    kActorMoving = 2,
    kActorEnvironment = 3,
    kActorAnimated = 4,
    kActorSkeletal = 5,
    kActorLight = 6,
};

constexpr int kActorNameSize = 64;

// The part of every actor that the scene sorts, culls, lights, draws and reports collisions
// with. The concrete kinds join it with a visible part and a transform part.
class CActor : public CObject {
public:
    using Callback = int (*)(void* context, void* argument);

    CActor() = default;
    // Removes the actor's bounding volume from the bounding-volume manager, which deletes it.
    ~CActor() override;
    CActor(const CActor&) = delete;
    CActor& operator=(const CActor&) = delete;

    const char* GetClassName() const override { return "CActor"; }
    int GetClassId() const override { return 47; }
    virtual int GetActorType() const = 0;
    // By kind: the transform part's position, the light's own; (0, 0, 0) for unknown kinds.
    virtual CVector3 GetPosition() const;
    virtual void SetPosition(CVector3 position);
    // callback (context, argument) when a callback is set, else 1.
    virtual int FireCallback(void* argument);
    virtual void UpdateBounds() = 0;
    virtual int OnEvent(int a, int b, int c, int d) { return 0; }
    virtual int Render() = 0;

    // The transform part (null for a light) and the visible part.
    virtual CSimObject* GetTransform() = 0;
    virtual CVisibleModelObject* GetVisible() = 0;

    // ---- Collision set-up ----
    // A mesh volume from a collision mesh resource, registered as active. Answers 1 (0 when no
    // volume could be made).
    int CreateBoundingMesh(RSID rsid, int ignored = 0);
    // A default volume of the kind (1, 2, 3, 4 or 6) fitted to the model and updated; active
    // ones take part in collisions. 0 for any other kind.
    int CreateBoundingVolume(int type, IModel* model, int active);
    // An AABB (1), sphere (3) or capsule (6) from ten floats: minimum, maximum, centre, radius
    // (a capsule: point A, point B, radius). Other kinds change nothing.
    int CreateBoundingVolumeFromDesc(int type, const float* descriptor, int ignored = 0);
    // Gives the actor a volume in place of its current one, which is unregistered and deleted.
    // The new volume's owner becomes the actor.
    void ReplaceBoundingVolume(CBoundingVolume* volume);

    // Copies the name into the 64-byte field, cut to fit.
    void SetName(const char* name);

    float mCameraDistance = 0.0f;
    uint32_t mDrawPriority = 0;
    int32_t mLightSet = 0;
    int32_t mBlendLightSetA = -1;
    int32_t mBlendLightSetB = -1;
    float mBlendWeightA = -1.0f;
    float mBlendWeightB = -1.0f;
    float mUVOffsetU = 0.0f;
    float mUVSpeedU = 0.0f;
    float mUVOffsetV = 0.0f;
    float mUVSpeedV = 0.0f;
    int32_t mCulled = 0;
    int32_t mTransparent = 0;
    int32_t mNoCulling = 0;
    int32_t mContactOrder = 1;
    int32_t mReflectionBlendMode = 0;
    int32_t mQuatRotation = 1;
    CBoundingVolume* mBoundingVolume = nullptr;
    IAttachedObject* mAttached = nullptr;
    char mName[kActorNameSize] = {};
    IActorOwner* mOwner = nullptr;
    uint32_t mEnvironmentMap = 0;
    float mReflectionAmount = 0.0f;
    RSID mLightingTexture = 0;
    float mLightingIntensity = 1.0f;
    void* mCallbackContext = nullptr;
    Callback mCallback = nullptr;

protected:
    // What every actor copy takes of the CActor part, and a volume of its own made from the
    // source's volume (not registered with the manager).
    void CopyActorFrom(const CActor& other);
};

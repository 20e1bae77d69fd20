#pragma once

#include "engine/CObject.h"
#include "engine/Vector.h"
#include "scene/RenderServices.h"
#include "scene/ViewFrustum.h"

#include <cstdint>
#include <cstring>

class CActor;
class CSimObject;
class IActorOwner;

// The volume kinds.
enum BoundingVolumeType : int32_t {
    kVolumeAABB = 1,
    kVolumeOOBB = 2,
    kVolumeSphere = 3,
    kVolumeCylinder = 4,
    kVolumeMesh = 5,
    kVolumeCapsule = 6,
};

// A contact found by an intersection test, copied as one block.
struct SContactInfo {
    CVector3 point;          // contact point (sphere against sphere: offset from the testing centre)
    CVector3 normal;         // unit normal as the test defines it
    CVector3 responseNormal; // the normal that the receivers act on
    float depth;             // penetration; 0 for swept hits, 1 for mesh hits
    float param;             // distance along the swept path of a swept hit
    float distance;          // mesh hits: distance of the centre from the face or edge
    CActor* ownerA;          // owner of the testing volume
    CActor* ownerB;          // owner of the volume that was hit
    float planeOffset;       // mesh hits: plane offset of the touched face
    int32_t kind;            // mesh hits: 0 face interior, 1 edge; 0 for every other test
};

// What every volume kind shares. Volumes live on the OBJECT heap, are owned by one actor and
// registered with the bounding-volume manager, which deletes them.
class CBoundingVolume : public CObject {
public:
    const char* GetClassName() const override { return "Bounding Shape"; }
    int GetClassId() const override { return 19; }
    virtual CActor* SetOwner(CActor* owner);
    virtual int DebugDraw() = 0;
    virtual void Refresh() {}
    virtual int ReportContact(const SContactInfo* contact) = 0;
    virtual int IsInFrustum(const ViewFrustum* frustum) { return 1; }
    virtual int Intersects(CBoundingVolume* other) = 0;
    virtual int IntersectsSegment(CVector3 a, CVector3 b, float* t) = 0;
    virtual int RayCast(CVector3 origin, CVector3 direction, float* t) = 0;
    virtual int FitToModel(IModel* model) = 0;
    virtual int Update() = 0;
    virtual int OverlapsSphere(float x, float y, float z, float radius) { return 1; }

    int32_t mType = 0;
    CActor* mOwner = nullptr;
    int32_t mHit = 0;
    SContactInfo mContact = {};
    int32_t mEnabled = 1;
};

// ---- What the volumes read of their owners ----

// The owner's actor type (1 static ... 6 light); 0 without an owner.
int Volume_OwnerType(const CActor* owner);
// The owner's transform part; null without one.
CSimObject* Volume_OwnerTransform(const CActor* owner);
// The owner's velocity (zero for owners that do not move).
CVector3 Volume_OwnerVelocity(const CActor* owner);
// The owner's game object; null without one.
IActorOwner* Volume_GameObject(const CActor* owner);
// The owner's bounding volume; null without one.
CBoundingVolume* Volume_OfActor(const CActor* actor);
// Copies a contact into the manager's last-contact record.
void Volume_RecordLastContact(const SContactInfo* contact);

// A point transformed by a row-vector matrix, translation row included.
CVector3 TransformPoint(const CVector3& p, const CMatrix4& m);
// The vector divided by its length; a zero vector stays zero.
CVector3 Normalized(CVector3 v);
// The standard product a x b (a applied first).
CMatrix4 MatrixProduct(const CMatrix4& a, const CMatrix4& b);
// The closest point of a triangle to p (Voronoi regions).
CVector3 ClosestPtPointTriangle(const CVector3& p, const CVector3& a, const CVector3& b, const CVector3& c);

// The sphere test of the view frustum: outside when the sphere lies beyond one of the first four
// planes.
int SphereInFrustum(const CVector3& centre, float radius, const ViewFrustum* frustum);

// The debug models shared by every volume of a kind, made on first construction when the
// factory and the resource are there; null otherwise.
IModel* Volume_DebugModel(int slot);
enum { kDebugModelSphere = 0, kDebugModelAABB = 1, kDebugModelOOBB = 2 };

// Calls f with the position (the first three floats) of every vertex of the model.
template <class F> void ForEachModelVertex(IModel* model, F f) {
    if (!model) return;
    const uint8_t* data = static_cast<const uint8_t*>(model->GetVertexData());
    const int count = model->GetVertexCount();
    const int stride = model->GetVertexStride();
    if (!data || count <= 0 || stride < int(sizeof(CVector3))) return;
    for (int i = 0; i < count; ++i) {
        CVector3 p;
        std::memcpy(&p, data + size_t(i) * size_t(stride), sizeof p);
        f(p);
    }
}

#pragma once

#include "engine/ResourceArchive.h"
#include "scene/CBoundingSphere.h"
#include "scene/CBoundingVolume.h"
#include "scene/CCollisionModel.h"

// A collision mesh volume: the triangles of a collision mesh resource, owned by a playfield
// object's actor, tested by the balls' spheres.
class CBoundingMesh : public CBoundingVolume {
public:
    // An empty mesh for RSID 0; else the mesh of the resource (empty when it is missing or its
    // faces do not fit its size).
    explicit CBoundingMesh(RSID rsid = 0);
    CBoundingMesh(const CBoundingMesh& other);
    CBoundingMesh& operator=(const CBoundingMesh&) = delete;
    ~CBoundingMesh() override;

    const char* GetClassName() const override { return "CBoundingMesh"; }
    CActor* SetOwner(CActor* owner) override;
    int DebugDraw() override;
    void Refresh() override;
    int ReportContact(const SContactInfo* contact) override;
    int IsInFrustum(const ViewFrustum* frustum) override;
    int Intersects(CBoundingVolume* other) override;
    int IntersectsSegment(CVector3 a, CVector3 b, float* t) override;
    int RayCast(CVector3 p, CVector3 q, float* t) override;
    int FitToModel(IModel*) override { return 0; }
    int Update() override;
    int OverlapsSphere(float x, float y, float z, float radius) override;
    // The segment test against the bound sphere grown by the extra radius.
    virtual int IntersectsSegmentBounds(CVector3 a, CVector3 b, float* t, float extraRadius);
    // Brings the faces into world space for this frame when the owner moved.
    virtual void TransformFaces();

    CCollisionModel mModel;
    CVector3 mLocalCenter = {0.0f, 0.0f, 0.0f};
    CVector3 mCenter = {0.0f, 0.0f, 0.0f};
    int32_t mFacesCurrent = 0;
    CBoundingSphere mBoundSphere;
    int32_t mKeepFaceBounds = 1;
    int32_t mKeepPlanes = 0;
    CMatrix4 mLastMatrix = {};

private:
    int MeshVsSphere(CBoundingSphere* sphere);
    int SweptMeshVsSphere(CBoundingSphere* sphere);
};

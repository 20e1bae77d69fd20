#pragma once

#include "scene/CBoundingVolume.h"

// An axis-aligned box that follows its owner's position only.
class CBoundingAABB : public CBoundingVolume {
public:
    CBoundingAABB();
    CBoundingAABB(const CBoundingAABB& other) = default;
    CBoundingAABB& operator=(const CBoundingAABB&) = delete;

    const char* GetClassName() const override { return "CBoundingAABB"; }
    int DebugDraw() override;
    int ReportContact(const SContactInfo* contact) override;
    int IsInFrustum(const ViewFrustum* frustum) override;
    int Intersects(CBoundingVolume* other) override;
    int IntersectsSegment(CVector3 a, CVector3 b, float* t) override;
    int RayCast(CVector3 origin, CVector3 direction, float* t) override;
    int FitToModel(IModel* model) override;
    int Update() override;

    void SetFromMinMax(float minX, float minY, float minZ, float maxX, float maxY, float maxZ);
    // Grows the box by d on every side and updates it.
    void Grow(float dx, float dy, float dz);
    // The normalised sum of the outward face normals whose faces the point lies on or beyond.
    CVector3 FaceNormalAt(const CVector3& point) const;

    CVector3 mCenter = {0.0f, 0.0f, 0.0f};
    CVector3 mHalfSize = {1.0f, 1.0f, 1.0f};
    CVector3 mMin = {-1.0f, -1.0f, -1.0f};
    CVector3 mMax = {1.0f, 1.0f, 1.0f};
    CVector3 mLocalCenter = {0.0f, 0.0f, 0.0f};
    CVector3 mLocalHalfSize = {1.0f, 1.0f, 1.0f};
    CVector3 mLocalMin = {-1.0f, -1.0f, -1.0f};
    CVector3 mLocalMax = {1.0f, 1.0f, 1.0f};
    int32_t mPlaneFlags[6] = {};

private:
    // Local centre and half size from the local corners, a flat axis made one unit thick.
    void FromLocalCorners();
    int SlabTest(CVector3 a, CVector3 u, float tmax, float* t) const;
};

// The box test of the view frustum: near and far planes against the box's positive corner.
int AABBInFrustum(CBoundingAABB* box, const ViewFrustum* frustum);

// An oriented box. It is updated and drawn but no sphere collides with it.
class CBoundingOOBB : public CBoundingVolume {
public:
    CBoundingOOBB();
    CBoundingOOBB(const CBoundingOOBB& other);
    CBoundingOOBB& operator=(const CBoundingOOBB&) = delete;

    const char* GetClassName() const override { return "CBoundingOOBB"; }
    int DebugDraw() override;
    int ReportContact(const SContactInfo* contact) override;
    int Intersects(CBoundingVolume* other) override;
    int IntersectsSegment(CVector3 a, CVector3 b, float* t) override;
    int RayCast(CVector3 origin, CVector3 direction, float* t) override;
    int FitToModel(IModel* model) override;
    int Update() override;

    CVector3 ClosestPointOnOOBB(const CVector3& point) const;

    CVector3 mCenter = {};
    CVector3 mHalfSize = {};
    CVector3 mBoxMin = {};
    CVector3 mBoxMax = {};
    CVector3 mAxis[3] = {};
    CVector3 mLocalCenter = {};
    CVector3 mLocalMin = {};
    CVector3 mLocalMax = {};
    CMatrix4 mMatrix = {};
    CMatrix4 mInverse = {};

private:
    int SlabTest(CVector3 a, CVector3 u, float* t) const;
};

#pragma once

#include "scene/CBoundingVolume.h"

class CBoundingAABB;
class CBoundingCylinder;
class CBoundingMesh;

// The sphere volume: the volume of every ball and so the testing side of nearly every
// collision. Its tests write the contact into its own record and report it.
class CBoundingSphere : public CBoundingVolume {
public:
    CBoundingSphere();
    // Takes the other's local centre and local radius; owner, world centre and the fixed flag
    // are left for the copier (SetOwner, Update).
    CBoundingSphere(const CBoundingSphere& other);
    CBoundingSphere& operator=(const CBoundingSphere&) = delete;

    const char* GetClassName() const override { return "CBoundingSphere"; }
    int DebugDraw() override;
    int ReportContact(const SContactInfo* contact) override;
    int IsInFrustum(const ViewFrustum* frustum) override;
    int Intersects(CBoundingVolume* other) override;
    int IntersectsSegment(CVector3 a, CVector3 b, float* t) override;
    int RayCast(CVector3 origin, CVector3 direction, float* t) override;
    int FitToModel(IModel* model) override;
    int Update() override;
    int OverlapsSphere(float x, float y, float z, float radius) override;

    // Writes the local centre and copies it into the world centre.
    void SetCenter(float x, float y, float z);

    // The segment test against a sphere of the given radius around the world centre.
    int IntersectsSegmentWithRadius(CVector3 a, CVector3 b, float radius, float* t) const;
    // Fast: the owner moves and one frame's travel is longer than the radius.
    bool IsFast() const;

    CVector3 mCenter = {0.0f, 0.0f, 0.0f};
    float mRadius = 1.0f;
    CVector3 mLocalCenter = {0.0f, 0.0f, 0.0f};
    float mLocalRadius = 1.0f;
    int32_t mFixed = 0;

private:
    int IntersectsSphere(CBoundingSphere* other);
    int IntersectsAABB(CBoundingAABB* box);
    int IntersectsCylinder(CBoundingCylinder* cylinder);
    // Ends a successful test: owners and kind, then the report. Answers 1.
    int Finish(CBoundingVolume* other);
};

// The sphere tests against a collision mesh: every face, or the faces of the testing ball's
// cell of the face grid.
int SphereVsMesh(CBoundingSphere* sphere, CBoundingMesh* mesh);
int SphereVsMeshCell(CBoundingSphere* sphere, CBoundingMesh* mesh);

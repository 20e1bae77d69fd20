#pragma once

#include "scene/CBoundingVolume.h"

// An upright cylinder that follows its owner.
class CBoundingCylinder : public CBoundingVolume {
public:
    CBoundingCylinder();
    // Local centre and axis, and radius and half height from the other's local values.
    CBoundingCylinder(const CBoundingCylinder& other);
    CBoundingCylinder& operator=(const CBoundingCylinder&) = delete;

    const char* GetClassName() const override { return "CBoundingCylinder"; }
    int DebugDraw() override;
    int ReportContact(const SContactInfo* contact) override;
    int Intersects(CBoundingVolume* other) override;
    int IntersectsSegment(CVector3 a, CVector3 b, float* t) override;
    int RayCast(CVector3 origin, CVector3 direction, float* t) override;
    int FitToModel(IModel* model) override;
    int Update() override;

    CVector3 mCenter = {0.0f, 0.0f, 0.0f};
    float mRadius = 1.0f;
    float mHalfHeight = 1.0f;
    CVector3 mAxisWorld = {0.0f, 0.0f, 1.0f};
    CVector3 mTop = {0.0f, 0.0f, 1.0f};
    CVector3 mBottom = {0.0f, 0.0f, -1.0f};
    CVector3 mLocalCenter = {0.0f, 0.0f, 0.0f};
    float mLocalRadius = 1.0f;
    float mLocalHalfHeight = 1.0f;
    CVector3 mLocalAxis = {0.0f, 0.0f, 1.0f};
    CVector3 mLocalTop = {0.0f, 0.0f, 1.0f};
    CVector3 mLocalBottom = {0.0f, 0.0f, -1.0f};

private:
    int SegmentTest(CVector3 sa, CVector3 sb, bool bounded, float* t) const;
    int IntersectsSphere(CBoundingVolume* sphere);
    int IntersectsCylinder(CBoundingCylinder* other);
};

// A fixed segment with a radius, placed in world coordinates once. It answers only its own
// overlap tests and writes no contact record.
class CBoundingCapsule : public CBoundingVolume {
public:
    CBoundingCapsule();
    CBoundingCapsule(const CBoundingCapsule& other);
    CBoundingCapsule& operator=(const CBoundingCapsule&) = delete;

    const char* GetClassName() const override { return "CBoundingCapsule"; }
    int DebugDraw() override { return 1; }
    int ReportContact(const SContactInfo*) override { return 1; }
    int Intersects(CBoundingVolume* other) override;
    int IntersectsSegment(CVector3 a, CVector3 b, float* t) override;
    int RayCast(CVector3 origin, CVector3 direction, float* t) override;
    int FitToModel(IModel*) override { return 0; }
    int Update() override { return 1; }

    // Writes both point sets and radii.
    void Set(CVector3 a, CVector3 b, float radius);

    CVector3 mPointA = {};
    CVector3 mPointB = {};
    float mRadius = 0.0f;
    CVector3 mLocalPointA = {};
    CVector3 mLocalPointB = {};
    float mLocalRadius = 0.0f;
};

// Closest points of two segments p1-q1 and p2-q2; answers their squared distance.
float ClosestPtSegmentSegment(const CVector3& p1, const CVector3& q1, const CVector3& p2, const CVector3& q2,
                              float* s, float* t, CVector3* c1, CVector3* c2);
// The same for the segment p1-q1 and the ray from p2 along d2.
float ClosestPtSegmentRay(const CVector3& p1, const CVector3& q1, const CVector3& p2, const CVector3& d2,
                          float* s, float* t, CVector3* c1, CVector3* c2);

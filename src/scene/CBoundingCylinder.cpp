/*
 * Tests cylinders and capsules against other volumes, segments and rays, using two closest-point
 * routines and one segment-against-cylinder solver. A cylinder keeps local values and a world
 * copy; Update places the world copy from the owner's transform and the tests read that copy, so
 * Update has to run after the owner moves and before a test. The cylinder's overlap tests fill
 * mContact and hand it to ReportContact. A capsule is placed by Set instead, and its tests read
 * its local points and answer only 1 or 0.
 */
#include "scene/CBoundingCylinder.h"

#include "scene/CActor.h"
#include "scene/CBoundingMesh.h"
#include "scene/CBoundingSphere.h"
#include "scene/CSimObject.h"

#include <cfloat>
#include <cmath>

namespace {

float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Squared distance from p to the segment a-b.
float SegmentDistanceSq(const CVector3& p, const CVector3& a, const CVector3& b) {
    // e is the projection of ap on ab, not yet divided by the squared length f, so the two end
    // regions are settled without a division.
    const CVector3 ab = b - a, ap = p - a;
    const float e = ap.Dot(ab);
    // This also catches a segment of zero length, where e is 0, so the division by f below never
    // meets a zero.
    if (e <= 0.0f) return ap.LengthSquared();
    const float f = ab.LengthSquared();
    if (e >= f) return (p - b).LengthSquared();
    // Pythagoras on the part of ap across the segment. For p (1,2,0), a (0,0,0) and b (4,0,0), ap
    // squared is 5, e is 4 and f is 16, which gives 5 - 16/16 = 4.
    return ap.LengthSquared() - e * e / f;
}

} // namespace

// Solves s as if both segments were endless lines, derives t from it, and when t leaves 0 to 1
// clamps it and solves s again. For (0,0,0)-(4,0,0) and (1,1,0)-(1,3,0), s is 16/64 = 0.25, t
// comes out at -0.5 and becomes 0, s is again 4/16 = 0.25, and the answer is 1.
float ClosestPtSegmentSegment(const CVector3& p1, const CVector3& q1, const CVector3& p2, const CVector3& q2,
                              float* s, float* t, CVector3* c1, CVector3* c2) {
    const CVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = d1.Dot(d1), e = d2.Dot(d2), f = d2.Dot(r);
    // a and e are squared lengths, so a segment shorter than about 0.032 counts as a point. This
    // keeps the divisions by a and e away from zero.
    if (a <= 0.001f && e <= 0.001f) {
        *s = *t = 0.0f;
    } else if (a <= 0.001f) {
        *s = 0.0f;
        *t = Clamp01(f / e);
    } else {
        const float c = d1.Dot(r);
        if (e <= 0.001f) {
            *t = 0.0f;
            *s = Clamp01(-c / a);
        } else {
            const float b = d1.Dot(d2);
            // denom is zero for parallel lines, which are equally far apart everywhere. s then
            // starts at 0, and the clamps on t below correct it where needed.
            const float denom = a * e - b * b;
            *s = denom != 0.0f ? Clamp01((b * f - c * e) / denom) : 0.0f;
            *t = (b * *s + f) / e;
            // Clamping t moves the point on the second segment, so s must be solved again for that
            // end; the old s would belong to a different point.
            if (*t < 0.0f) {
                *t = 0.0f;
                *s = Clamp01(-c / a);
            } else if (*t > 1.0f) {
                *t = 1.0f;
                *s = Clamp01((b - c) / a);
            }
        }
    }
    *c1 = p1 + d1 * *s;
    *c2 = p2 + d2 * *t;
    return (*c1 - *c2).LengthSquared();
}

// The ray's t stops at 0 but has no upper limit, so only the start p2 needs the second solve for
// s. d2 need not have unit length, because t counts in multiples of d2.
float ClosestPtSegmentRay(const CVector3& p1, const CVector3& q1, const CVector3& p2, const CVector3& d2,
                          float* s, float* t, CVector3* c1, CVector3* c2) {
    const CVector3 d1 = q1 - p1, r = p1 - p2;
    const float a = d1.Dot(d1), e = d2.Dot(d2), f = d2.Dot(r);
    // A direction shorter than about 0.032 is treated as the single point p2.
    if (a <= 0.001f && e <= 0.001f) {
        *s = *t = 0.0f;
    } else if (a <= 0.001f) {
        *s = 0.0f;
        *t = std::fmax(f / e, 0.0f);
    } else {
        const float c = d1.Dot(r);
        if (e <= 0.001f) {
            *t = 0.0f;
            *s = Clamp01(-c / a);
        } else {
            const float b = d1.Dot(d2);
            const float denom = a * e - b * b;
            *s = denom != 0.0f ? Clamp01((b * f - c * e) / denom) : 0.0f;
            *t = (b * *s + f) / e;
            if (*t < 0.0f) {
                *t = 0.0f;
                *s = Clamp01(-c / a);
            }
        }
    }
    *c1 = p1 + d1 * *s;
    *c2 = p2 + d2 * *t;
    return (*c1 - *c2).LengthSquared();
}

// ---- CBoundingCylinder ----

CBoundingCylinder::CBoundingCylinder() {
    mType = kVolumeCylinder;
    mEnabled = 1;
    // Only the local ends are derived here; the world fields keep their defaults until Update
    // accepts an owner.
    mLocalTop = mLocalCenter + mLocalAxis * mLocalHalfHeight;
    mLocalBottom = mLocalCenter - mLocalAxis * mLocalHalfHeight;
}

// The base is default-constructed, so the owner is not taken from the other cylinder. World
// centre, axis and ends are not copied either and need an Update first.
CBoundingCylinder::CBoundingCylinder(const CBoundingCylinder& other) : CBoundingVolume() {
    mType = kVolumeCylinder;
    mEnabled = 1;
    mLocalCenter = other.mLocalCenter;
    mLocalAxis = other.mLocalAxis;
    mRadius = mLocalRadius = other.mLocalRadius;
    mHalfHeight = mLocalHalfHeight = other.mLocalHalfHeight;
    mLocalTop = mLocalCenter + mLocalAxis * mLocalHalfHeight;
    mLocalBottom = mLocalCenter - mLocalAxis * mLocalHalfHeight;
}

// Fits to the box around the vertices, with height taken along z and radius across x and y, so the
// result matches a local axis along z. The world radius and half height change at once, but
// mCenter, mTop and mBottom wait for Update.
int CBoundingCylinder::FitToModel(IModel* model) {
    CVector3 lo = {FLT_MAX, FLT_MAX, FLT_MAX};
    CVector3 hi = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    ForEachModelVertex(model, [&](const CVector3& p) {
        lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
        hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
    });
    if (!(lo.x <= hi.x)) return 1; // no vertices: nothing to fit
    mLocalCenter = (lo + hi) * 0.5f;
    const float ex = hi.x - lo.x, ey = hi.y - lo.y;
    // Half the wider side, not the half diagonal: a box 4 by 2 by 6 gives radius 2 and half height
    // 3, and a vertex at its corner lies about 2.24 from the axis.
    mLocalRadius = mRadius = 0.5f * (ex > ey ? ex : ey);
    mLocalHalfHeight = mHalfHeight = 0.5f * (hi.z - lo.z);
    mLocalTop = mLocalCenter + mLocalAxis * mLocalHalfHeight;
    mLocalBottom = mLocalCenter - mLocalAxis * mLocalHalfHeight;
    return 1;
}

int CBoundingCylinder::Update() {
    const int type = Volume_OwnerType(mOwner);
    const CSimObject* sim = Volume_OwnerTransform(mOwner);
    // Any other owner type, or an owner without a transform, leaves the world values as they were
    // and answers 0.
    if ((type != 1 && type != 2 && type != 3) || !sim) return 0;
    CMatrix4 m;
    sim->GetRotationMatrix(&m);
    // The local centre is added without rotation; only the axis turns with the owner.
    mCenter = mLocalCenter + sim->GetPosition();
    mAxisWorld = TransformPoint(mLocalAxis, m);
    mTop = mCenter + mAxisWorld * mHalfHeight;
    mBottom = mCenter - mAxisWorld * mHalfHeight;
    return 1;
}

int CBoundingCylinder::ReportContact(const SContactInfo* contact) {
    Volume_RecordLastContact(contact);
    return 1;
}

// Works from mTop towards mBottom: md and nd are the start and the direction measured along the
// axis, scaled so that 0 is the top plane and dd the bottom plane. t may be written even when the
// answer is 0, so read it only after a 1.
int CBoundingCylinder::SegmentTest(CVector3 sa, CVector3 sb, bool bounded, float* t) const {
    const CVector3 d = mBottom - mTop, m = sa - mTop, n = sb - sa;
    const float r = mRadius;
    const float md = m.Dot(d), nd = n.Dot(d), dd = d.Dot(d);
    // Both ends beyond the same end plane cannot touch the cylinder, which settles many cases
    // before the quadratic.
    if (md < 0.0f && md + nd < 0.0f) return 0;
    if (md > dd && md + nd > dd) return 0;
    const float nn = n.Dot(n), mn = m.Dot(n);
    // a is zero when the segment is parallel to the axis, and c is positive when the start lies
    // outside the endless cylinder.
    const float a = dd * nn - nd * nd;
    const float k = m.Dot(m) - r * r;
    const float c = dd * k - md * md;
    float hit = 0.0f;
    if (std::fabs(a) < 0.0001f) {
        // The segment runs parallel to the axis.
        if (c > 0.0f) return 0;
        // Starting beyond an end plane, the hit is where the segment reaches that plane; starting
        // between them it is 0. With the top at z 1 and the bottom at z -1, a segment from z 3 to
        // z -1 on the axis gives 8/16 = 0.5. The nn test keeps a segment of zero length from
        // dividing by zero.
        if (nn == 0.0f)
            hit = 0.0f;
        else if (md < 0.0f)
            hit = -mn / nn;
        else if (md > dd)
            hit = (nd - mn) / nn;
        else
            hit = 0.0f;
        if (t) *t = hit;
        return 1;
    }
    // b is half the usual linear term, so the discriminant has no factor of 4. For radius 1, ends
    // at z 1 and -1 and a segment (3,0,0)-(-1,0,0), a is 64, b is -48 and c is 32, so the smaller
    // root is (48 - 16)/64 = 0.5, the wall at x 1.
    const float b = dd * mn - nd * md;
    const float disc = b * b - a * c;
    if (disc < 0.0f) return 0;
    hit = (-b - std::sqrt(disc)) / a;
    if (t) *t = hit;
    if (bounded && (hit < 0.0f || hit > 1.0f)) return 0;
    // The wall was met above the top plane. A segment that does not head down towards that plane
    // misses; otherwise hit moves to where it crosses the plane.
    if (md + hit * nd < 0.0f) {
        if (nd <= 0.0f) return 0;
        hit = -md / nd;
        if (t) *t = hit;
        return k + 2.0f * hit * (mn + hit * nn) <= 0.0f ? 1 : 0;
    }
    // The same at the bottom plane, where the crossing counts only if it lies within mRadius of
    // mBottom.
    if (md + hit * nd > dd) {
        if (nd >= 0.0f) return 0;
        hit = (dd - md) / nd;
        if (t) *t = hit;
        return k + dd - 2.0f * md + hit * (2.0f * (mn - nd) + hit * nn) <= 0.0f ? 1 : 0;
    }
    return 1;
}

int CBoundingCylinder::IntersectsSegment(CVector3 a, CVector3 b, float* t) {
    return SegmentTest(a, b, true, t);
}

// The solver gets a span of ten directions, so t counts in those spans: a hit five directions out
// gives 0.5. With bounded false the wall hit may lie past the end of the span.
int CBoundingCylinder::RayCast(CVector3 origin, CVector3 direction, float* t) {
    return SegmentTest(origin, origin + direction * 10.0f, false, t);
}

// Null and every kind other than sphere and cylinder answer 0, capsules and meshes included.
int CBoundingCylinder::Intersects(CBoundingVolume* other) {
    if (!other) return 0;
    if (other->mType == kVolumeSphere) return IntersectsSphere(other);
    if (other->mType == kVolumeCylinder) return IntersectsCylinder(static_cast<CBoundingCylinder*>(other));
    return 0;
}

int CBoundingCylinder::IntersectsSphere(CBoundingVolume* volume) {
    const CBoundingSphere* sphere = static_cast<const CBoundingSphere*>(volume);
    const CVector3 c = sphere->mCenter;
    const float rs = sphere->mRadius;
    const CVector3 d = c - mCenter;
    const float lengthSq = d.LengthSquared();
    // Coincident centres make d zero, and the test keeps that from dividing by zero.
    const float s = lengthSq != 0.0f ? d.Dot(mAxisWorld) / lengthSq : 0.0f;
    const CVector3 p = d - mAxisWorld * s;
    const float reach = mRadius + rs;
    if (p.LengthSquared() > reach * reach || s * s > (mHalfHeight + rs) * (mHalfHeight + rs)) return 0;
    float t = 0.0f;
    if (!IntersectsSegment(mCenter, c, &t)) return 0;
    mContact.responseNormal = Normalized(d);
    mContact.normal = -mContact.responseNormal;
    mContact.point = mCenter + mContact.responseNormal * t;
    mContact.depth = reach - t;
    mContact.ownerA = mOwner;
    mContact.ownerB = sphere->mOwner;
    mContact.kind = 0;
    ReportContact(&mContact);
    return 1;
}

int CBoundingCylinder::IntersectsCylinder(CBoundingCylinder* other) {
    const CVector3 cA = mCenter, aA = mAxisWorld, cB = other->mCenter, aB = other->mAxisWorld;
    const float rA = mRadius, rB = other->mRadius;
    float cosTheta = aA.Dot(aB);
    // Rounding can push the dot product of two unit axes just past 1, where acos would return NaN.
    cosTheta = cosTheta > 1.0f ? 1.0f : (cosTheta < -1.0f ? -1.0f : cosTheta);
    const float theta = std::acos(cosTheta);
    const float sinTheta = std::sin(theta);
    // Parallel axes are handled apart because the other branch divides by sinTheta.
    if (std::fabs(sinTheta) < 1e-6f) {
        // Parallel or opposite axes: the circles across the axis and the overlap along it.
        const CVector3 D = cB - cA;
        const float along = D.Dot(aA);
        const CVector3 across = D - aA * along;
        const float reach = rA + rB;
        if (across.LengthSquared() > reach * reach) return 0;
        if (std::fabs(along) > mHalfHeight + other->mHalfHeight) return 0;
        mContact.normal = Normalized(across);
        mContact.responseNormal = -mContact.normal;
        mContact.point = mContact.normal * rA;
        // How far the two circles overlap: radii 1 and 2 with the axes 2.5 apart give 0.5.
        mContact.depth = reach - across.Length();
    } else {
        const float rc = rB * std::cos(theta) + rA;
        const CQuaternion q = {aA.x / sinTheta, aA.y / sinTheta, aA.z / sinTheta, theta * 2.0f * 57.29578f};
        CMatrix4 R;
        Matrix4FromQuat(&R, &q);
        if (rc != 0.0f) R.m[5] *= (rA + rB) / rc;
        const CVector3 P = TransformPoint(cA, R), Q = TransformPoint(cB, R);
        float t = 0.0f;
        if (!IntersectsSegment(P, Q, &t)) return 0;
        const CVector3 D = Q - P;
        mContact.normal = Normalized(D);
        mContact.responseNormal = -mContact.normal;
        mContact.point = mContact.normal * t;
        mContact.depth = rc - D.Length();
    }
    mContact.ownerA = mOwner;
    mContact.ownerB = other->mOwner;
    mContact.kind = 0;
    ReportContact(&mContact);
    return 1;
}

int CBoundingCylinder::DebugDraw() {
    // No debug model exists for cylinders: nothing is drawn.
    return 1;
}

// ---- CBoundingCapsule ----

CBoundingCapsule::CBoundingCapsule() {
    mType = kVolumeCapsule;
    mEnabled = 1;
}

CBoundingCapsule::CBoundingCapsule(const CBoundingCapsule& other) : CBoundingVolume() {
    mType = kVolumeCapsule;
    mEnabled = 1;
    // Both point sets are copied because the capsule's Update derives neither from the other.
    mPointA = other.mPointA;
    mPointB = other.mPointB;
    mRadius = other.mRadius;
    mLocalPointA = other.mLocalPointA;
    mLocalPointB = other.mLocalPointB;
    mLocalRadius = other.mLocalRadius;
}

// The tests read only the local points and radius, so changing mPointA, mPointB or mRadius
// directly alters no result; move a capsule through Set.
void CBoundingCapsule::Set(CVector3 a, CVector3 b, float radius) {
    mLocalPointA = mPointA = a;
    mLocalPointB = mPointB = b;
    mLocalRadius = mRadius = radius;
}

// Each case compares squared distance with the squared sum of radii, and strictly, so volumes that
// just touch do not overlap.
int CBoundingCapsule::Intersects(CBoundingVolume* other) {
    if (!other) return 0;
    switch (other->mType) {
    case kVolumeSphere: {
        const CBoundingSphere* sphere = static_cast<const CBoundingSphere*>(other);
        const float reach = mLocalRadius + sphere->mRadius;
        return SegmentDistanceSq(sphere->mCenter, mLocalPointA, mLocalPointB) < reach * reach ? 1 : 0;
    }
    // Only the mesh's bound sphere is tested, not its faces, so a 1 means the capsule reaches the
    // bound.
    case kVolumeMesh: {
        const CBoundingSphere& bound = static_cast<const CBoundingMesh*>(other)->mBoundSphere;
        const float reach = mLocalRadius + bound.mRadius;
        return SegmentDistanceSq(bound.mCenter, mLocalPointA, mLocalPointB) < reach * reach ? 1 : 0;
    }
    case kVolumeCapsule: {
        const CBoundingCapsule* capsule = static_cast<const CBoundingCapsule*>(other);
        float s, t;
        CVector3 c1, c2;
        const float d2 = ClosestPtSegmentSegment(mLocalPointA, mLocalPointB, capsule->mLocalPointA,
                                                 capsule->mLocalPointB, &s, &t, &c1, &c2);
        const float reach = mLocalRadius + capsule->mLocalRadius;
        return d2 < reach * reach ? 1 : 0;
    }
    default:
        return 0;
    }
}

// The caller's distance argument is never written; the local s and t only serve the closest-point
// call.
int CBoundingCapsule::IntersectsSegment(CVector3 a, CVector3 b, float*) {
    float s, t;
    CVector3 c1, c2;
    const float d2 = ClosestPtSegmentSegment(mLocalPointA, mLocalPointB, a, b, &s, &t, &c1, &c2);
    return d2 < mLocalRadius * mLocalRadius ? 1 : 0;
}

// As with the segment test, the caller's distance argument stays untouched.
int CBoundingCapsule::RayCast(CVector3 origin, CVector3 direction, float*) {
    float s, t;
    CVector3 c1, c2;
    const float d2 = ClosestPtSegmentRay(mLocalPointA, mLocalPointB, origin, direction, &s, &t, &c1, &c2);
    return d2 < mLocalRadius * mLocalRadius ? 1 : 0;
}

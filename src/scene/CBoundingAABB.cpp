/*
 * Implements an axis-aligned and an oriented bounding box, along with the frustum tests for
 * spheres and aligned boxes. A box is measured in its owner's space, from a model or, for the
 * aligned one, from given corners; Update then carries it into the world using the owner's
 * transform. The overlap tests and debug drawing read those world values, so Update has to run
 * after the owner moves or the box is refitted. The aligned box follows the owner's position but
 * not its rotation. It also fills in a contact when it meets a sphere, while the oriented box's
 * overlap tests answer just yes or no.
 */
#include "scene/CBoundingAABB.h"

#include "scene/CActor.h"
#include "scene/CBoundingSphere.h"
#include "scene/CSimObject.h"

#include <cfloat>
#include <cmath>
#include <utility>

namespace {

// Returns a reference so that loops over the axes can also write; an index other than 0 or 1 means
// z.
float& Axis(CVector3& v, int i) {
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

float Axis(const CVector3& v, int i) {
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

// The point of the box nearest to p: with x from -1 to 2, a p.x of 5 becomes 2, and a point inside
// comes back unchanged.
CVector3 Clamp(const CVector3& p, const CVector3& lo, const CVector3& hi) {
    return {std::fmin(std::fmax(p.x, lo.x), hi.x), std::fmin(std::fmax(p.y, lo.y), hi.y),
            std::fmin(std::fmax(p.z, lo.z), hi.z)};
}

// The colours of a box's debug draw.
void DrawBoxModel(CBoundingVolume* box, const CMatrix4& world, int modelSlot) {
    IRenderState* rs = Scene_Services().renderState;
    if (!rs) return;
    // Disabled takes precedence over hit. An enabled box without a hit sets no colour and is drawn
    // in the current one.
    if (!box->mEnabled)
        rs->SetColour(0.15f * 255.0f, 0.15f * 255.0f, 0.15f * 255.0f);
    else if (box->mHit)
        rs->SetColour(1.0f * 255.0f, 0.5f * 255.0f, 0.5f * 255.0f);
    rs->SetAlphaFloat(0.5f);
    if (!rs->SetWorldMatrix(&world)) return;
    if (IModel* model = Volume_DebugModel(modelSlot)) model->Draw(nullptr);
    rs->SetAlphaFloat(1.0f);
    // Runs in just the cases that set a colour above, and leaves mid grey (127.5 per channel) for
    // later draws.
    if (box->mHit || !box->mEnabled) rs->SetColour(0.5f * 255.0f, 0.5f * 255.0f, 0.5f * 255.0f);
}

} // namespace

int SphereInFrustum(const CVector3& centre, float radius, const ViewFrustum* frustum) {
    for (int i = 0; i < 4; ++i) {
        const FrustumPlane& p = frustum->planes[i];
        if (radius <= std::fabs(p.nx * centre.x + p.ny * centre.y + p.nz * centre.z)) return 0;
    }
    return 1;
}

int AABBInFrustum(CBoundingAABB* box, const ViewFrustum* frustum) {
    for (int i = 0; i < 6; ++i) box->mPlaneFlags[i] = 0;
    for (int i = 0; i < 2; ++i) {
        const FrustumPlane& p = frustum->planes[i];
        // The corner farthest along the normal: if even this one lies behind the plane, the whole
        // box does. For the normal (1, -1, 0) it is max x, min y and max z.
        const CVector3 corner = {p.nx >= 0.0f ? box->mMax.x : box->mMin.x,
                                 p.ny >= 0.0f ? box->mMax.y : box->mMin.y,
                                 p.nz >= 0.0f ? box->mMax.z : box->mMin.z};
        // With a zero normal the distance would shrink to -d and could count against the box, so
        // such a plane is taken as passed.
        const bool zero = p.nx == 0.0f && p.ny == 0.0f && p.nz == 0.0f;
        if (zero || p.nx * corner.x + p.ny * corner.y + p.nz * corner.z - p.d >= 0.0f) return 1;
        box->mPlaneFlags[i] = 1;
    }
    return 0;
}

// ---- CBoundingAABB ----

CBoundingAABB::CBoundingAABB() {
    // Intersects chooses its static_cast by this tag, so it must match the real class.
    mType = kVolumeAABB;
    mEnabled = 1;
    Volume_DebugModel(kDebugModelAABB);
}

void CBoundingAABB::FromLocalCorners() {
    mLocalCenter = mLocalMin + (mLocalMax - mLocalMin) * 0.5f;
    mLocalHalfSize = mLocalMax - mLocalCenter;
    for (int i = 0; i < 3; ++i) {
        if (Axis(mLocalHalfSize, i) == 0.0f) {
            Axis(mLocalHalfSize, i) = 1.0f;
            Axis(mLocalMin, i) = 0.5f;
            Axis(mLocalMax, i) = 0.5f;
        }
    }
    // Update moves the box without resizing it, so the world half size is set here and not there;
    // whoever changes the local size must copy it as well.
    mHalfSize = mLocalHalfSize;
}

// Expects min not above max on each axis. The world corners keep their old values until the next
// Update.
void CBoundingAABB::SetFromMinMax(float minX, float minY, float minZ, float maxX, float maxY, float maxZ) {
    mLocalMin = {minX, minY, minZ};
    mLocalMax = {maxX, maxY, maxZ};
    FromLocalCorners();
}

// Moves both faces of an axis outwards, so -1 to 1 grown by 0.5 becomes -1.5 to 1.5; negative
// amounts shrink the box. The closing Update refreshes the world corners and also clears mHit.
void CBoundingAABB::Grow(float dx, float dy, float dz) {
    const CVector3 d = {dx, dy, dz};
    mLocalMin -= d;
    mLocalMax += d;
    mLocalCenter = (mLocalMin + mLocalMax) * 0.5f;
    mLocalHalfSize = mLocalMax - mLocalCenter;
    mHalfSize = mLocalHalfSize;
    Update();
}

// Adds one unit per axis on which the point is on or beyond a face. Past both max x and max y this
// gives (1, 1, 0), normalised to about (0.71, 0.71, 0); a point strictly inside leaves n at zero
// before normalising.
CVector3 CBoundingAABB::FaceNormalAt(const CVector3& point) const {
    CVector3 n = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        if (Axis(point, i) <= Axis(mMin, i))
            Axis(n, i) = -1.0f;
        else if (Axis(point, i) >= Axis(mMax, i))
            Axis(n, i) = 1.0f;
    }
    return Normalized(n);
}

int CBoundingAABB::FitToModel(IModel* model) {
    // Starts inverted so that the first vertex replaces all six values.
    CVector3 lo = {FLT_MAX, FLT_MAX, FLT_MAX};
    CVector3 hi = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    ForEachModelVertex(model, [&](const CVector3& p) {
        lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
        hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
    });
    mLocalMin = lo;
    mLocalMax = hi;
    // Without vertices the corners stay at the float extremes (min above max): nothing touches
    // such a box. Its centre is computed by halves so that it stays finite.
    mLocalCenter = (mLocalMin + mLocalMax) * 0.5f;
    // Min is still above max when no vertex was seen; the centre then falls on the owner's origin.
    if (!(lo.x <= hi.x)) mLocalCenter = {0.0f, 0.0f, 0.0f};
    mLocalHalfSize = mLocalMax - mLocalCenter;
    for (int i = 0; i < 3; ++i) {
        if (Axis(mLocalHalfSize, i) == 0.0f) {
            Axis(mLocalHalfSize, i) = 1.0f;
            Axis(mLocalMin, i) = 0.5f;
            Axis(mLocalMax, i) = 0.5f;
        }
    }
    mHalfSize = mLocalHalfSize;
    return 1;
}

// Clears mHit first, even when it then answers 0 and leaves the world values as they were.
// Otherwise it just adds the owner's position: a local min of -1 with the owner at 10 gives 9.
int CBoundingAABB::Update() {
    mHit = 0;
    const int type = Volume_OwnerType(mOwner);
    if (type != 1 && type != 2 && type != 3) return 0;
    const CSimObject* sim = Volume_OwnerTransform(mOwner);
    if (!sim) return 0;
    const CVector3 p = sim->GetPosition();
    mCenter = mLocalCenter + p;
    mMin = mLocalMin + p;
    mMax = mLocalMax + p;
    return 1;
}

int CBoundingAABB::ReportContact(const SContactInfo* contact) {
    Volume_RecordLastContact(contact);
    return 1;
}

int CBoundingAABB::IsInFrustum(const ViewFrustum* frustum) {
    return AABBInFrustum(this, frustum);
}

// Handles aligned boxes and spheres; null and other volume types, the oriented box included,
// answer 0. Only the sphere case fills mContact and reports it.
int CBoundingAABB::Intersects(CBoundingVolume* other) {
    if (!other) return 0;
    if (other->mType == kVolumeAABB) {
        const CBoundingAABB* box = static_cast<const CBoundingAABB*>(other);
        for (int i = 0; i < 3; ++i) {
            const float gap = std::fabs(Axis(mCenter, i) - Axis(box->mCenter, i));
            // Boxes that just touch count as overlapping: with half sizes 1 and 2, a gap of 3
            // passes and 3.1 separates them.
            if (gap > Axis(mHalfSize, i) + Axis(box->mHalfSize, i)) return 0;
        }
        return 1;
    }
    if (other->mType != kVolumeSphere) return 0;
    const CBoundingSphere* sphere = static_cast<const CBoundingSphere*>(other);
    const CVector3 c = sphere->mCenter;
    const float r = sphere->mRadius;
    // The sphere meets the box exactly when this nearest point lies within its radius. The test
    // below is strict, so a sphere that only touches is no hit.
    const CVector3 q = Clamp(c, mMin, mMax);
    const CVector3 v = c - q;
    if (!(v.LengthSquared() < r * r)) return 0;
    // The two normals differ near edges: this one is built from the faces the centre lies beyond,
    // while responseNormal points from the nearest box point to the sphere's centre.
    mContact.normal = FaceNormalAt(c);
    mContact.responseNormal = Normalized(v);
    // For a box top at y = 1 and a sphere of radius 1 centred above it at y = 1.5, the distance is
    // 0.5, the depth 0.5 and the point y = 0.5, the lowest point of the sphere. With the centre
    // inside the box, v is zero and the depth is the full radius.
    mContact.depth = r - v.Length();
    mContact.point = q - mContact.responseNormal * mContact.depth;
    mContact.ownerA = mOwner;
    mContact.ownerB = sphere->mOwner;
    mContact.kind = 0;
    ReportContact(&mContact);
    return 1;
}

// Narrows the range tmin to tmax by the entry and exit on each axis and misses once it is empty.
// From x = -5 along +x, a box from -1 to 1 gives 4 to 6, so t is 4; a start inside gives 0. On a
// miss t may hold a partial value, so read it only after a 1.
int CBoundingAABB::SlabTest(CVector3 a, CVector3 u, float tmax, float* t) const {
    float tmin = 0.0f;
    if (t) *t = tmin;
    for (int i = 0; i < 3; ++i) {
        const float ui = Axis(u, i), ai = Axis(a, i);
        const float lo = Axis(mMin, i), hi = Axis(mMax, i);
        // The ray hardly moves along this axis: dividing by ui would blow up, so the start has to
        // lie between the two faces already.
        if (std::fabs(ui) < 0.001f) {
            if (ai < lo || ai > hi) return 0;
            continue;
        }
        float t1 = (lo - ai) / ui, t2 = (hi - ai) / ui;
        // A ray in the negative direction meets the max face first, so entry and exit are swapped
        // into order.
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tmin) tmin = t1;
        if (t) *t = tmin;
        if (t2 < tmax) tmax = t2;
        if (tmin > tmax) return 0;
    }
    return 1;
}

// Since u has unit length, t is a distance from a, not a fraction of the segment. When a equals b,
// u is zero, all axes count as parallel and the test asks whether the point is in the box.
int CBoundingAABB::IntersectsSegment(CVector3 a, CVector3 b, float* t) {
    const CVector3 d = b - a;
    const float length = d.Length();
    const CVector3 u = length != 0.0f ? d * (1.0f / length) : d;
    return SlabTest(a, u, length, t);
}

// The direction is used as given: t is a distance only for a unit vector, and components below
// 0.001 count as parallel.
int CBoundingAABB::RayCast(CVector3 origin, CVector3 direction, float* t) {
    return SlabTest(origin, direction, FLT_MAX, t);
}

int CBoundingAABB::DebugDraw() {
    for (int i = 0; i < 6; ++i) mPlaneFlags[i] = 0;
    CMatrix4 world;
    Matrix4Identity(&world);
    // Scales by the full edge lengths, so a half size of 1.5 gives 3; this fits a debug model one
    // unit wide and centred on its origin.
    world.m[0] = 2.0f * mHalfSize.x, world.m[5] = 2.0f * mHalfSize.y, world.m[10] = 2.0f * mHalfSize.z;
    world.m[12] = mCenter.x, world.m[13] = mCenter.y, world.m[14] = mCenter.z;
    DrawBoxModel(this, world, kDebugModelAABB);
    return 1;
}

// ---- CBoundingOOBB ----

CBoundingOOBB::CBoundingOOBB() {
    mType = kVolumeOOBB;
    mEnabled = 1;
    Volume_DebugModel(kDebugModelOOBB);
}

// The base part is built afresh, not copied: the new box does not take over the owner or hit state
// and is enabled even if the source was not.
CBoundingOOBB::CBoundingOOBB(const CBoundingOOBB& other) : CBoundingVolume() {
    mType = kVolumeOOBB;
    mEnabled = 1;
    mCenter = other.mCenter;
    mHalfSize = other.mHalfSize;
    mBoxMin = other.mBoxMin;
    mBoxMax = other.mBoxMax;
    for (int i = 0; i < 3; ++i) mAxis[i] = other.mAxis[i];
    mLocalCenter = other.mLocalCenter;
    mLocalMin = other.mLocalMin;
    mLocalMax = other.mLocalMax;
}

int CBoundingOOBB::FitToModel(IModel* model) {
    CVector3 lo = {FLT_MAX, FLT_MAX, FLT_MAX};
    CVector3 hi = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    ForEachModelVertex(model, [&](const CVector3& p) {
        lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
        hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
    });
    mLocalMin = lo;
    mLocalMax = hi;
    // Measuring the half size from this centre leaves a flat axis at 0; there is no replacement
    // size as in the aligned box.
    mLocalCenter = (lo.x <= hi.x) ? (mLocalMin + mLocalMax) * 0.5f : CVector3{0.0f, 0.0f, 0.0f};
    mHalfSize = mLocalMax - mLocalCenter;
    return 1;
}

int CBoundingOOBB::Update() {
    mHit = 0;
    const int type = Volume_OwnerType(mOwner);
    if (type != 1 && type != 2) return 0;
    const CSimObject* sim = Volume_OwnerTransform(mOwner);
    if (!sim) return 0;
    CMatrix4 m;
    sim->GetRotationMatrix(&m);
    // The local centre turns with the owner before the position is added: an offset of (1, 0, 0)
    // on an owner at (10, 0, 0) turned 180 degrees about y ends at (9, 0, 0).
    mCenter = TransformPoint(mLocalCenter, m) + sim->GetPosition();
    mAxis[0] = {1.0f, 0.0f, 0.0f};
    mAxis[1] = {0.0f, 1.0f, 0.0f};
    mAxis[2] = {0.0f, 0.0f, 1.0f};

    // Inverse of the upper 3x3 of the box matrix by cofactors; a singular one divides by 1.
    const float* a = mMatrix.m;
    // Cofactors of the first row: multiplied by that row they sum to the determinant, and divided
    // by it they form the first column of the inverse. For a diagonal of 2, 4, 5, c00 is 20, det
    // is 40 and o[0] is 0.5.
    const float c00 = a[5] * a[10] - a[6] * a[9], c01 = a[6] * a[8] - a[4] * a[10],
                c02 = a[4] * a[9] - a[5] * a[8];
    float det = a[0] * c00 + a[1] * c01 + a[2] * c02;
    if (det == 0.0f) det = 1.0f;
    const float k = 1.0f / det;
    Matrix4Identity(&mInverse);
    float* o = mInverse.m;
    o[0] = c00 * k;
    o[1] = (a[2] * a[9] - a[1] * a[10]) * k;
    o[2] = (a[1] * a[6] - a[2] * a[5]) * k;
    o[4] = c01 * k;
    o[5] = (a[0] * a[10] - a[2] * a[8]) * k;
    o[6] = (a[2] * a[4] - a[0] * a[6]) * k;
    o[8] = c02 * k;
    o[9] = (a[1] * a[8] - a[0] * a[9]) * k;
    o[10] = (a[0] * a[5] - a[1] * a[4]) * k;

    for (int i = 0; i < 3; ++i) {
        mAxis[i].z += mHalfSize.z;
        mAxis[i] = TransformPoint(mAxis[i], m);
    }
    return 1;
}

// Steps from the centre along each axis by the projection of d, held within the half size: a
// projection of 3 against a half size of 1 moves by 1.
CVector3 CBoundingOOBB::ClosestPointOnOOBB(const CVector3& point) const {
    CVector3 q = mCenter;
    const CVector3 d = point - mCenter;
    for (int i = 0; i < 3; ++i) {
        const float extent = Axis(mHalfSize, i);
        const float dist = std::fmin(std::fmax(d.Dot(mAxis[i]), -extent), extent);
        q += mAxis[i] * dist;
    }
    return q;
}

// The mHit set here tints the debug box of an enabled volume until the next Update clears it.
int CBoundingOOBB::ReportContact(const SContactInfo* contact) {
    mHit = 1;
    Volume_RecordLastContact(contact);
    return 1;
}

// Handles spheres and other oriented boxes; null and the remaining types answer 0. A sphere that
// just touches counts as a hit here, unlike in the aligned box.
int CBoundingOOBB::Intersects(CBoundingVolume* other) {
    if (!other) return 0;
    if (other->mType == kVolumeSphere) {
        const CBoundingSphere* sphere = static_cast<const CBoundingSphere*>(other);
        const CVector3 d = ClosestPointOnOOBB(sphere->mCenter) - sphere->mCenter;
        return d.LengthSquared() <= sphere->mRadius * sphere->mRadius ? 1 : 0;
    }
    if (other->mType != kVolumeOOBB) return 0;
    // Separating axes: the three axes of each box and their nine cross products.
    const CBoundingOOBB* b = static_cast<const CBoundingOOBB*>(other);
    float R[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = mAxis[i].Dot(b->mAxis[j]);
            // When edges of the two boxes are parallel their cross product is nearly zero, and
            // rounding could make it look like a separating axis. The small addition widens the
            // radii so that such an axis cannot reject.
            absR[i][j] = std::fabs(R[i][j]) + 0.0001f;
        }
    const CVector3 d = b->mCenter - mCenter;
    const float t[3] = {d.Dot(mAxis[0]), d.Dot(mAxis[1]), d.Dot(mAxis[2])};
    const float ea[3] = {mHalfSize.x, mHalfSize.y, mHalfSize.z};
    const float eb[3] = {b->mHalfSize.x, b->mHalfSize.y, b->mHalfSize.z};
    // Axes of this box: rb is the reach of b along axis i. For two aligned boxes of half size 1,
    // the limit is 1 + 1.0003, so a centre distance of 2.5 separates them.
    for (int i = 0; i < 3; ++i) {
        const float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::fabs(t[i]) > ea[i] + rb) return 0;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        // R turns the offset t, held in this box's axes, into its component along axis j of b.
        if (std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra + eb[j]) return 0;
    }
    for (int i = 0; i < 3; ++i) {
        // The other two axes, in cyclic order: for i = 1 they are 2 and 0. Axis i is perpendicular
        // to the cross product, so its half size adds nothing to ra; the same goes for j and rb.
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            if (std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra + rb) return 0;
        }
    }
    return 1;
}

// Takes a start and direction already in box space and has no far limit. A box wholly behind the
// start misses, because its exit is negative while tmin starts at 0. Unlike the aligned version,
// it writes t only on a hit.
int CBoundingOOBB::SlabTest(CVector3 a, CVector3 u, float* t) const {
    float tmin = 0.0f, tmax = FLT_MAX;
    for (int i = 0; i < 3; ++i) {
        const float ui = Axis(u, i), ai = Axis(a, i);
        const float lo = Axis(mBoxMin, i), hi = Axis(mBoxMax, i);
        if (std::fabs(ui) < 0.001f) {
            if (ai < lo || ai > hi) return 0;
            continue;
        }
        float t1 = (lo - ai) / ui, t2 = (hi - ai) / ui;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tmin) tmin = t1;
        if (t2 < tmax) tmax = t2;
        if (tmin > tmax) return 0;
    }
    if (t) *t = tmin;
    return 1;
}

int CBoundingOOBB::IntersectsSegment(CVector3 a, CVector3 b, float* t) {
    const CVector3 u = TransformPoint(Normalized(b - a), mInverse);
    const CVector3 start = TransformPoint(a, mInverse);
    float hit = 0.0f;
    if (!SlabTest(start, u, &hit)) return 0;
    if (t) *t = hit;
    return hit <= 1.0f ? 1 : 0;
}

// The mapping is linear, so t along the transformed ray is also t along the given one. Update
// leaves the translation of mInverse at zero, which lets TransformPoint serve for the direction
// too.
int CBoundingOOBB::RayCast(CVector3 origin, CVector3 direction, float* t) {
    return SlabTest(TransformPoint(origin, mInverse), TransformPoint(direction, mInverse), t);
}

int CBoundingOOBB::DebugDraw() {
    CMatrix4 scale;
    Matrix4Identity(&scale);
    scale.m[0] = 2.0f * mHalfSize.x, scale.m[5] = 2.0f * mHalfSize.y, scale.m[10] = 2.0f * mHalfSize.z;
    CMatrix4 rotation;
    Matrix4Identity(&rotation);
    if (const CSimObject* sim = Volume_OwnerTransform(mOwner)) sim->GetRotationMatrix(&rotation);
    // Scaling comes first so that it acts along the box's own edges. The centre is written in
    // after the product, so it is neither scaled nor turned; without an owner transform the
    // rotation stays identity.
    CMatrix4 world = MatrixProduct(scale, rotation);
    world.m[12] = mCenter.x, world.m[13] = mCenter.y, world.m[14] = mCenter.z;
    DrawBoxModel(this, world, kDebugModelOOBB);
    return 1;
}

/*
 * Tests a sphere against the other volume kinds and records the contact it finds. Update brings
 * the local centre into world space, then Intersects picks a test by the partner's type. The
 * sphere, box and cylinder tests have two forms: an overlap test, and a path test against the
 * partner grown by this radius, used when IsFast says that one frame could carry the centre past
 * it. A hit fills mContact and goes through Finish to ReportContact, which copies it into the
 * manager's last-contact record. The tests read mCenter, so it must be current before they run.
 */
#include "scene/CBoundingSphere.h"

#include "scene/CActor.h"
#include "scene/CBoundingAABB.h"
#include "scene/CBoundingCylinder.h"
#include "scene/CBoundingMesh.h"
#include "scene/CBoundingVolumeManager.h"
#include "scene/CSimObject.h"
#include "scene/SceneGame.h"

#include <cfloat>
#include <cmath>

CBoundingSphere::CBoundingSphere() {
    mType = kVolumeSphere;
    mEnabled = 1;
    // The result is dropped on purpose: the call fills the shared slot, so that DebugDraw normally
    // finds the model already created.
    Volume_DebugModel(kDebugModelSphere);
}

CBoundingSphere::CBoundingSphere(const CBoundingSphere& other) : CBoundingVolume() {
    mType = kVolumeSphere;
    mEnabled = 1;
    mLocalCenter = other.mLocalCenter;
    // Both radii come from the other's local radius, so a differing world radius is not carried
    // over.
    mRadius = other.mLocalRadius;
    mLocalRadius = other.mLocalRadius;
}

void CBoundingSphere::SetCenter(float x, float y, float z) {
    mLocalCenter = {x, y, z};
    mCenter = mLocalCenter;
}

int CBoundingSphere::Update() {
    // Cleared before the early returns, so the flag covers only hits reported since the last
    // Update, for fixed spheres too. Owners of type 1 and 2 go on to have their centre recomputed.
    mHit = 0;
    if (mFixed) return 1;
    const int type = Volume_OwnerType(mOwner);
    if (type == 3) return 1;
    if (type != 1 && type != 2) return 0;
    const CSimObject* sim = Volume_OwnerTransform(mOwner);
    if (!sim) return 0;
    CMatrix4 m;
    sim->GetRotationMatrix(&m);
    // The local centre is turned first and moved second; adding the position before the turn would
    // swing the centre around the world origin.
    mCenter = TransformPoint(mLocalCenter, m) + sim->GetPosition();
    return 1;
}

// Takes the largest vertex distance from the model's origin, not from the middle of its vertices,
// which is why the local centre is then set to zero. A farthest vertex at (3, 4, 0) gives radius
// 5.
int CBoundingSphere::FitToModel(IModel* model) {
    float radius = -FLT_MAX;
    ForEachModelVertex(model, [&](const CVector3& p) {
        const float d = p.Length();
        if (d > radius) radius = d;
    });
    mLocalCenter = {0.0f, 0.0f, 0.0f};
    mRadius = radius;
    mLocalRadius = radius;
    return 1;
}

// Solves the quadratic for the distance along the unit direction u. From (0,0,0) to (10,0,0) with
// the centre at (6,0,0) and radius 2, bq is -6, c is 32 and disc is 4, so the hit is at 6 - 2 = 4.
int CBoundingSphere::IntersectsSegmentWithRadius(CVector3 a, CVector3 b, float radius, float* t) const {
    const CVector3 d = b - a;
    const float lengthSq = d.LengthSquared();
    // A segment of zero length keeps a zero u, which avoids the division; the strict comparison at
    // the end then answers 0, even for a point inside the sphere.
    const CVector3 u = lengthSq != 0.0f ? d * (1.0f / std::sqrt(lengthSq)) : d;
    const CVector3 m = a - mCenter;
    const float bq = m.Dot(u);
    const float c = m.Dot(m) - radius * radius;
    // The start is outside and the path leads away, so both roots lie behind the start.
    if (c > 0.0f && bq > 0.0f) return 0;
    const float disc = bq * bq - c;
    if (disc < 0.0f) return 0;
    float hit = -bq - std::sqrt(disc);
    // A negative entry distance means that the path starts inside the sphere; the hit is then
    // placed at the start.
    if (hit < 0.0f) hit = 0.0f;
    // Written before the length check, so t may be set although the answer is 0. It is a distance
    // from a, not a fraction of the segment.
    if (t) *t = hit;
    return (u * hit).LengthSquared() < lengthSq ? 1 : 0;
}

int CBoundingSphere::IntersectsSegment(CVector3 a, CVector3 b, float* t) {
    return IntersectsSegmentWithRadius(a, b, mRadius, t);
}

// Same quadratic as the segment test but with no far end. The direction is used as given, so it
// must have unit length for the roots and for t to be right.
int CBoundingSphere::RayCast(CVector3 origin, CVector3 direction, float* t) {
    const CVector3 m = origin - mCenter;
    const float bq = m.Dot(direction);
    const float c = m.Dot(m) - mRadius * mRadius;
    if (c > 0.0f && bq > 0.0f) return 0;
    const float disc = bq * bq - c;
    if (disc < 0.0f) return 0;
    float hit = -bq - std::sqrt(disc);
    if (hit < 0.0f) hit = 0.0f;
    if (t) *t = hit;
    return 1;
}

int CBoundingSphere::OverlapsSphere(float x, float y, float z, float radius) {
    const CVector3 d = CVector3{x, y, z} - mCenter;
    const float reach = mRadius + radius;
    // Spheres that just touch count as overlapping. Comparing squares saves the root.
    return d.LengthSquared() <= reach * reach ? 1 : 0;
}

int CBoundingSphere::IsInFrustum(const ViewFrustum* frustum) {
    return SphereInFrustum(mCenter, mRadius, frustum);
}

int CBoundingSphere::ReportContact(const SContactInfo* contact) {
    mHit = 1;
    // The partner is found through its owner, so ownerB must be filled in before this call, as
    // Finish does.
    if (CBoundingVolume* other = Volume_OfActor(contact->ownerB)) other->mHit = 1;
    Volume_RecordLastContact(contact);
    return 1;
}

int CBoundingSphere::DebugDraw() {
    IRenderState* rs = Scene_Services().renderState;
    if (!rs) return 0;
    CMatrix4 world;
    Matrix4Identity(&world);
    // The scale is the diameter, so a radius of 3 scales by 6 and a model of unit diameter matches
    // the sphere.
    world.m[0] = world.m[5] = world.m[10] = 2.0f * mRadius;
    world.m[12] = mCenter.x, world.m[13] = mCenter.y, world.m[14] = mCenter.z;
    if (mEnabled) {
        const SColor& c = CBoundingVolumeManager::GetInstance()->mDebugColour;
        rs->SetColour(c.r, c.g, c.b);
    } else {
        rs->SetColour(128.0f, 128.0f, 128.0f);
    }
    rs->SetAlphaFloat(0.5f);
    if (rs->SetWorldMatrix(&world)) {
        if (IModel* model = Volume_DebugModel(kDebugModelSphere)) model->Draw(nullptr);
        rs->SetAlphaFloat(1.0f);
        rs->SetColour(128.0f, 128.0f, 128.0f);
    }
    return 1;
}

bool CBoundingSphere::IsFast() const {
    if (Volume_OwnerType(mOwner) != 2) return false;
    // A step longer than the radius could jump over a thin partner between two overlap tests. A
    // velocity of (30, 40, 0) at a time scale of 0.02 gives a step of length 1, which is fast for
    // a radius of 0.5.
    const CVector3 step = Volume_OwnerVelocity(mOwner) * Scene_FrameTimeScale();
    return step.LengthSquared() > mRadius * mRadius;
}

int CBoundingSphere::Finish(CBoundingVolume* other) {
    mContact.ownerA = mOwner;
    mContact.ownerB = other->mOwner;
    // Resets the kind, as the same record also serves the mesh tests, where 1 stands for an edge.
    mContact.kind = 0;
    ReportContact(&mContact);
    return 1;
}

int CBoundingSphere::Intersects(CBoundingVolume* other) {
    if (!other) return 0;
    // The casts below are unchecked, so mType must match the real class of the volume.
    switch (other->mType) {
    case kVolumeAABB:
        return IntersectsAABB(static_cast<CBoundingAABB*>(other));
    case kVolumeSphere:
        return IntersectsSphere(static_cast<CBoundingSphere*>(other));
    case kVolumeCylinder:
        return IntersectsCylinder(static_cast<CBoundingCylinder*>(other));
    case kVolumeMesh: {
        CBoundingMesh* mesh = static_cast<CBoundingMesh*>(other);
        IActorOwner* object = Volume_GameObject(mesh->mOwner);
        // An enabled owner object selects the test over the faces of one grid cell; otherwise all
        // the faces are tested.
        if (object && object->IsEnabled()) return SphereVsMeshCell(this, mesh);
        return SphereVsMesh(this, mesh);
    }
    default:
        return 0; // oriented boxes and capsules are never partners of a sphere
    }
}

int CBoundingSphere::IntersectsSphere(CBoundingSphere* other) {
    const CVector3 c = mCenter;
    const float r = mRadius;
    const CVector3 c2 = other->mCenter;
    const float r2 = other->mRadius;
    const bool fast = IsFast();
    if (!fast) {
        const CVector3 d = c2 - c;
        const float reach = r + r2;
        if (d.LengthSquared() > reach * reach) return 0;
        mContact.param = 0.0f;
        mContact.normal = Normalized(d);
        mContact.responseNormal = -mContact.normal;
        mContact.point = mContact.normal * r;
        // Radii of 1 and 1 with the centres 1.5 apart give a depth of 0.5.
        mContact.depth = reach - d.Length();
        return Finish(other);
    }
    // A swept test: the other sphere grown by this radius against this sphere's path.
    if (Volume_OwnerType(mOwner) != 2) return 0;
    const CSimObject* sim = Volume_OwnerTransform(mOwner);
    if (!sim) return 0;
    const CVector3 v = *sim->GetVelocity();
    CVector3 end = sim->GetPosition() + v;
    // When both spheres are fast, the other is kept still and this path is lengthened by its speed
    // instead.
    if (other->IsFast()) end += Normalized(v) * Volume_OwnerVelocity(other->mOwner).Length();
    // Growing the other sphere to the sum of the radii turns the problem into a point moving along
    // a segment: with radii 1 and 2, this centre is 3 from the other centre at the moment of
    // touch.
    const float saved = other->mRadius;
    other->mRadius = r + r2;
    other->mLocalRadius = r + r2;
    float t = 0.0f;
    const int hit = other->IntersectsSegment(c, end, &t);
    // Put back before the result is looked at, so that a miss does not leave the live partner
    // grown.
    other->mRadius = saved;
    other->mLocalRadius = saved;
    if (!hit) return 0;
    mContact.param = t;
    // This is where the centre is at the moment of touch, not a point on either surface.
    mContact.point = c + Normalized(v) * t;
    mContact.normal = Normalized(mContact.point - c2);
    mContact.responseNormal = -mContact.normal;
    mContact.depth = 0.0f;
    return Finish(other);
}

int CBoundingSphere::IntersectsAABB(CBoundingAABB* box) {
    const CVector3 c = mCenter;
    const float r = mRadius;
    if (!IsFast()) {
        // Clamping the centre to the box gives the box's closest point. For a box from -1 to 1, a
        // centre at (3, 0, 0) and a radius of 2.5, q is (1, 0, 0) and the depth is 0.5.
        const CVector3 q = {std::fmin(std::fmax(c.x, box->mMin.x), box->mMax.x),
                            std::fmin(std::fmax(c.y, box->mMin.y), box->mMax.y),
                            std::fmin(std::fmax(c.z, box->mMin.z), box->mMax.z)};
        const CVector3 v = c - q;
        if (v.LengthSquared() > r * r) return 0;
        mContact.param = 0.0f;
        // With the centre inside the box, v is zero and gives no direction, so the velocity
        // supplies the normal.
        const bool inside = v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
        mContact.normal = Normalized(inside ? Volume_OwnerVelocity(mOwner) : v);
        mContact.point = c + mContact.normal * r;
        mContact.responseNormal = box->FaceNormalAt(c);
        mContact.depth = r - v.Length();
        return Finish(box);
    }
    // The path of the centre against a copy of the box grown by the radius.
    CBoundingAABB grown(*box);
    grown.Grow(r, r, r);
    const CVector3 v = Volume_OwnerVelocity(mOwner);
    const CVector3 u = Normalized(v);
    float t = 0.0f;
    if (!grown.IntersectsSegment(c, c + v, &t)) return 0;
    mContact.param = t;
    mContact.point = c + u * t;
    // At t = 0 the point is c itself and the difference would be a zero vector, so the travel
    // direction is used.
    mContact.normal = t == 0.0f ? u : Normalized(mContact.point - c);
    const CVector3 clamped = {std::fmin(std::fmax(c.x, box->mMin.x), box->mMax.x),
                              std::fmin(std::fmax(c.y, box->mMin.y), box->mMax.y),
                              std::fmin(std::fmax(c.z, box->mMin.z), box->mMax.z)};
    mContact.responseNormal = box->FaceNormalAt(clamped);
    mContact.depth = 0.0f;
    return Finish(box);
}

int CBoundingSphere::IntersectsCylinder(CBoundingCylinder* cylinder) {
    const CVector3 c = mCenter;
    const float r = mRadius;
    if (!IsFast()) {
        const CVector3 k = cylinder->mCenter;
        const CVector3 a = cylinder->mAxisWorld;
        const float rc = cylinder->mRadius;
        const float h = cylinder->mHalfHeight;
        const CVector3 d = k - c;
        const float lengthSq = d.LengthSquared();
        const float s = lengthSq != 0.0f ? d.Dot(a) / lengthSq : 0.0f;
        const CVector3 p = d - a * s;
        const float reach = r + rc;
        if (p.LengthSquared() > reach * reach || s * s > (rc + h) * (rc + h)) return 0;
        float t = 0.0f;
        if (!IntersectsSegment(c, k, &t)) return 0;
        mContact.param = t;
        mContact.normal = -Normalized(d);
        mContact.point = c + Normalized(d) * t;
        mContact.depth = reach - t;
        mContact.responseNormal = a;
        return Finish(cylinder);
    }
    const CSimObject* sim = Volume_OwnerTransform(mOwner);
    if (Volume_OwnerType(mOwner) != 2 || !sim) return 0;
    const CVector3 v = *sim->GetVelocity();
    const CVector3 p = sim->GetPosition();
    const float savedRadius = cylinder->mRadius;
    const float savedLocal = cylinder->mLocalRadius;
    // The live cylinder is widened for a single call and restored before the result is looked at,
    // so neither way out leaves it too wide.
    cylinder->mRadius += r;
    cylinder->mLocalRadius += r;
    float t = 0.0f;
    const int hit = cylinder->IntersectsSegment(c, p + v, &t);
    cylinder->mRadius = savedRadius;
    cylinder->mLocalRadius = savedLocal;
    if (!hit) return 0;
    mContact.param = t;
    mContact.normal = Normalized(Normalized(v) * t);
    mContact.responseNormal = -mContact.normal;
    mContact.point = c + mContact.normal * t;
    mContact.depth = 0.0f;
    return Finish(cylinder);
}

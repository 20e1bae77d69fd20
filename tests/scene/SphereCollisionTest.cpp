/*
 * Checks the overlap, sweep and segment tests of the bounding volumes, and how volumes are fitted
 * to a model. Volumes are put straight at world positions, Intersects is called on one of them,
 * and the result is read from its mContact. A table covers a sphere without an owner against the
 * other kinds; the tests with a CMovingActor add a velocity, which decides between a plain overlap
 * test and a sweep along the frame's path.
 */
#include "scene/CBoundingAABB.h"
#include "scene/CBoundingCylinder.h"
#include "scene/CBoundingMesh.h"
#include "scene/CBoundingSphere.h"
#include "scene/CMovingActor.h"
#include "scene/CStaticActor.h"

#include "SceneFixture.h"

#include <functional>
#include <memory>

namespace sphere_collision_test {

using namespace scene_test;

using SphereCollisionTest = SceneTest;

// A sphere placed directly, without an owner moving it.
CBoundingSphere* PlacedSphere(CVector3 c, float r) {
    // The caller owns the returned volume. Local and world radius are set alike, so it makes no
    // difference which of them a test reads.
    CBoundingSphere* s = new CBoundingSphere();
    s->SetCenter(c.x, c.y, c.z);
    s->mRadius = s->mLocalRadius = r;
    s->mFixed = 1;
    return s;
}

CBoundingAABB* PlacedBox(CVector3 lo, CVector3 hi) {
    CBoundingAABB* b = new CBoundingAABB();
    b->SetFromMinMax(lo.x, lo.y, lo.z, hi.x, hi.y, hi.z);
    // SetFromMinMax is given the extents, and the world bounds are then written by hand because no
    // owner or update places the box here.
    b->mMin = lo, b->mMax = hi, b->mCenter = (lo + hi) * 0.5f;
    return b;
}

// For an expected miss the loop stops after checking hit, so the other fields of such a row are
// fillers.
struct Expect {
    int hit;
    int kind;
    CVector3 normal;
    float depth;
    float distance; // mesh hits only; negative: not checked
};

struct Case {
    const char* name;
    CVector3 centre;
    float radius;
    // A factory, so that a volume is built only when its row runs. The mesh rows share one byte
    // buffer, which each of them overwrites.
    std::function<CBoundingVolume*(SceneTest*)> other;
    Expect expect;
};

// The corners run clockwise seen from +z, so the normal is opposite to (v1 - v0) x (v2 - v0),
// which points along -z here.
const Triangle kFloor = {{-10, -10, 0}, {-10, 10, 0}, {10, -10, 0}}; // normal +z
const Triangle kRaisedFloor = {{-10, -10, 0.3f}, {-10, 10, 0.3f}, {10, -10, 0.3f}};
// Its edge on x = 0 serves the edge case: a centre at (-0.3, 0.5, 0) lies in the plane but outside
// the face, and the nearest point (0, 0.5, 0) is 0.3 away along -x.
const Triangle kSmall = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};

CBoundingVolume* Mesh(SceneTest* t, RSID rsid, std::vector<Triangle> faces, std::vector<uint8_t>* keep) {
    *keep = CollisionMeshBytes(faces);
    // The resource gets a raw pointer into the buffer, so the bytes are kept in the caller's
    // vector and not in a local that ends with this function.
    PlantResource(rsid, keep->data(), uint32_t(keep->size()), 44);
    return new CBoundingMesh(rsid);
}

std::vector<uint8_t> gMeshBytes;

TEST_F(SphereCollisionTest, SphereAgainstEachVolumeKind) {
    const std::vector<Case> cases = {
        {"spheres exactly touching",
         {0, 0, 0},
         1.0f,
         [](SceneTest*) {
             // The centres are 3 apart and the radii add up to 3: touching counts as a hit, with
             // depth 0. The normal points towards the other sphere.
             return PlacedSphere({3, 0, 0}, 2.0f);
         },
         {1, 0, {1, 0, 0}, 0.0f, -1}},
        {"spheres apart",
         {0, 0, 0},
         1.0f,
         [](SceneTest*) {
             return PlacedSphere({3.01f, 0, 0}, 2.0f);
         },
         {0, 0, {}, 0, -1}},
        {"sphere touching a box face",
         {1.5f, 0, 0},
         1.0f,
         [](SceneTest*) {
             // The nearest box point is (1, 0, 0), 0.5 from the centre, so the depth is 1 - 0.5.
             // Here the normal points from the box to the sphere.
             return PlacedBox({-1, -1, -1}, {1, 1, 1});
         },
         {1, 0, {1, 0, 0}, 0.5f, -1}},
        {"sphere beyond a box corner",
         {2.0f, 2.0f, 0},
         1.0f,
         [](SceneTest*) {
             // The nearest point is the corner edge at (1, 1, 0), about 1.414 away and beyond the
             // radius, although each axis taken alone would touch.
             return PlacedBox({-1, -1, -1}, {1, 1, 1});
         },
         {0, 0, {}, 0, -1}},
        {"sphere resting on a mesh face",
         {-2, -2, 0.5f},
         1.0f,
         [](SceneTest* t) { return Mesh(t, 60, {kFloor}, &gMeshBytes); },
         {1, 0, {0, 0, 1}, 1.0f, 0.5f}},
        {"sphere touching a mesh edge only",
         {-0.3f, 0.5f, 0.0f},
         0.5f,
         [](SceneTest* t) { return Mesh(t, 61, {kSmall}, &gMeshBytes); },
         {1, 1, {-1, 0, 0}, 1.0f, 0.3f}},
        {"nearer face listed first wins",
         {-2, -2, 0.5f},
         1.0f,
         [](SceneTest* t) {
             // Both planes are within reach, at 0.2 and 0.5 from the centre, and the nearer one
             // must be kept.
             return Mesh(t, 62, {kRaisedFloor, kFloor}, &gMeshBytes);
         },
         {1, 0, {0, 0, 1}, 1.0f, 0.2f}},
        {"nearer face listed last wins",
         {-2, -2, 0.5f},
         1.0f,
         [](SceneTest* t) {
             // The same faces in reverse order, so that neither keeping the first hit nor keeping
             // the last one would pass both rows.
             return Mesh(t, 63, {kFloor, kRaisedFloor}, &gMeshBytes);
         },
         {1, 0, {0, 0, 1}, 1.0f, 0.2f}},
        {"sphere beside a mesh",
         {30, 0, 0.5f},
         1.0f,
         [](SceneTest* t) { return Mesh(t, 64, {kFloor}, &gMeshBytes); },
         {0, 0, {}, 0, -1}},
        {"oriented box never collides",
         {0, 0, 0},
         1.0f,
         [](SceneTest*) {
             CBoundingOOBB* b = new CBoundingOOBB();
             // The box surrounds the sphere, so the expected miss comes from the kind of volume
             // and not from a gap.
             b->mHalfSize = {5, 5, 5};
             return b;
         },
         {0, 0, {}, 0, -1}},
        {"capsule never collides",
         {0, 0, 0},
         1.0f,
         [](SceneTest*) {
             CBoundingCapsule* c = new CBoundingCapsule();
             c->Set({-5, 0, 0}, {5, 0, 0}, 3.0f);
             return c;
         },
         {0, 0, {}, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CBoundingSphere> sphere(PlacedSphere(c.centre, c.radius));
        std::unique_ptr<CBoundingVolume> other(c.other(this));
        sphere->mContact = SContactInfo{};
        EXPECT_EQ(sphere->Intersects(other.get()), c.expect.hit);
        if (!c.expect.hit) continue;
        const SContactInfo& k = sphere->mContact;
        EXPECT_EQ(k.kind, c.expect.kind);
        EXPECT_NEAR(k.normal.x, c.expect.normal.x, 1e-4f);
        EXPECT_NEAR(k.normal.y, c.expect.normal.y, 1e-4f);
        EXPECT_NEAR(k.normal.z, c.expect.normal.z, 1e-4f);
        EXPECT_NEAR(k.depth, c.expect.depth, 1e-4f);
        if (c.expect.distance >= 0.0f) {
            EXPECT_NEAR(k.distance, c.expect.distance, 1e-4f);
        }
        EXPECT_EQ(sphere->mHit, 1);
        // Every reported contact is the manager's last contact.
        EXPECT_EQ(std::memcmp(&CBoundingVolumeManager::GetInstance()->mLastContact, &k, sizeof k), 0);
    }
}

// With the centre in the box the nearest point is the centre itself and gives no direction. The
// normal is then the velocity scaled to length 1, and the depth is the full radius.
TEST_F(SphereCollisionTest, CentreInsideABoxTakesTheVelocityDirection) {
    CMovingActor ball;
    ball.SetVelocity({0.0f, 0.0f, -2.0f}); // one frame moves 1 unit: not faster than the radius
    CBoundingSphere* sphere = new CBoundingSphere();
    ball.ReplaceBoundingVolume(sphere);
    sphere->mRadius = 1.0f;
    sphere->SetCenter(0.2f, 0.0f, 0.0f);
    sphere->mFixed = 1;
    std::unique_ptr<CBoundingAABB> box(PlacedBox({-1, -1, -1}, {1, 1, 1}));
    ASSERT_EQ(sphere->Intersects(box.get()), 1);
    EXPECT_NEAR(sphere->mContact.normal.z, -1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(sphere->mContact.depth, 1.0f);
    EXPECT_EQ(sphere->mContact.ownerA, &ball);
}

TEST_F(SphereCollisionTest, FastSphereSweepsAgainstAGrownCopyOfTheBox) {
    CMovingActor ball;
    // At half a second per frame this is 10 units, more than the radius of 1, so the path from z =
    // 10 to z = 0 is swept.
    ball.SetVelocity({0.0f, 0.0f, -20.0f});
    CBoundingSphere* sphere = new CBoundingSphere();
    ball.ReplaceBoundingVolume(sphere);
    sphere->mRadius = 1.0f;
    sphere->SetCenter(0.0f, 0.0f, 10.0f);
    sphere->mFixed = 1;
    CStaticActor bumper; // at the origin
    std::unique_ptr<CBoundingAABB> box(PlacedBox({-1, -1, -1}, {1, 1, 1}));
    box->SetOwner(&bumper);
    ASSERT_EQ(sphere->Intersects(box.get()), 1);
    EXPECT_NEAR(sphere->mContact.param, 8.0f, 1e-4f); // reaches the grown top face at z = 2
    EXPECT_NEAR(sphere->mContact.point.z, 2.0f, 1e-4f);
    EXPECT_EQ(sphere->mContact.depth, 0.0f);
    EXPECT_NEAR(sphere->mContact.responseNormal.z, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(box->mLocalHalfSize.x, 1.0f); // the registered box did not grow
}

TEST_F(SphereCollisionTest, FastSphereAgainstARestingSphereRestoresItsRadius) {
    CMovingActor ball;
    ball.SetVelocity({10.0f, 0.0f, 0.0f});
    CBoundingSphere* sphere = new CBoundingSphere();
    ball.ReplaceBoundingVolume(sphere);
    sphere->mRadius = 1.0f;
    std::unique_ptr<CBoundingSphere> other(PlacedSphere({5, 0, 0}, 1.0f));
    // Set apart from the world radius to show which value comes back: both are expected to be 1
    // after the sweep. The sphere is hit at x = 3, where the centres are 1 + 1 apart.
    other->mLocalRadius = 0.25f;
    ASSERT_EQ(sphere->Intersects(other.get()), 1);
    EXPECT_NEAR(sphere->mContact.param, 3.0f, 1e-4f);
    EXPECT_FLOAT_EQ(other->mRadius, 1.0f);
    EXPECT_FLOAT_EQ(other->mLocalRadius, 1.0f);
}

TEST_F(SphereCollisionTest, SegmentTestsOfSphereAndBox) {
    std::unique_ptr<CBoundingSphere> sphere(PlacedSphere({0, 0, 0}, 1.0f));
    float t = -1.0f;
    EXPECT_EQ(sphere->IntersectsSegment({0.5f, 0, 0}, {3, 0, 0}, &t), 1); // starts inside
    EXPECT_EQ(t, 0.0f);
    EXPECT_EQ(sphere->IntersectsSegment({3, 0, 0}, {5, 0, 0}, &t), 0);      // moving away
    EXPECT_EQ(sphere->IntersectsSegment({-3, 0, 0}, {-1.5f, 0, 0}, &t), 0); // ends short
    EXPECT_EQ(sphere->IntersectsSegment({-3, 0, 0}, {3, 0, 0}, &t), 1);
    // The result is a distance and not a fraction: from x = -3 to the surface at x = -1.
    EXPECT_FLOAT_EQ(t, 2.0f);

    std::unique_ptr<CBoundingAABB> box(PlacedBox({-1, -1, -1}, {1, 1, 1}));
    EXPECT_EQ(box->IntersectsSegment({-5, 2, 0}, {5, 2, 0}, &t), 0); // parallel, outside the y slab
    EXPECT_EQ(box->IntersectsSegment({-5, 0.5f, 0}, {5, 0.5f, 0}, &t), 1);
    EXPECT_FLOAT_EQ(t, 4.0f);
    // The point lies equally far beyond the x and y faces, so both count and the sum is scaled to
    // length 1.
    const CVector3 n = box->FaceNormalAt({2, 2, 0});
    EXPECT_NEAR(n.x, 0.7071068f, 1e-6f);
    EXPECT_NEAR(n.y, 0.7071068f, 1e-6f);
}

TEST_F(SphereCollisionTest, BoxFitsAFlatModelAndCylinderFitsItsExtent) {
    FakeModel flat;
    flat.vertices = {{0, 0, 3}, {2, 1, 3}, {-1, 4, 3}};
    CBoundingAABB box;
    box.FitToModel(&flat);
    // All vertices share z = 3, yet the half size must not come out as zero.
    EXPECT_FLOAT_EQ(box.mLocalHalfSize.z, 1.0f);
    EXPECT_FLOAT_EQ(box.mLocalMin.z, 0.5f);
    EXPECT_FLOAT_EQ(box.mLocalMax.z, 0.5f);

    FakeModel post;
    post.vertices = {{-2, -1, 0}, {2, 1, 6}};
    CBoundingCylinder cylinder;
    cylinder.FitToModel(&post);
    // The wider half extent, 2 in x against 1 in y, gives the radius.
    EXPECT_FLOAT_EQ(cylinder.mRadius, 2.0f);
    EXPECT_FLOAT_EQ(cylinder.mHalfHeight, 3.0f);

    CBoundingSphere sphere;
    sphere.FitToModel(&post);
    // The radius reaches from the model's origin to its farthest vertex, here the square root of
    // 41.
    EXPECT_FLOAT_EQ(sphere.mRadius, (CVector3{2, 1, 6}.Length()));
    FakeModel empty;
    sphere.FitToModel(&empty);
    // With no vertices the radius is the lowest finite float, so callers can get a negative
    // radius.
    EXPECT_EQ(sphere.mRadius, -3.4028235e+38f);
}

TEST_F(SphereCollisionTest, CylinderSegmentsAndCapsuleOverlaps) {
    CBoundingCylinder c; // centre 0, radius 1, half height 1, axis z
    c.mTop = {0, 0, 1}, c.mBottom = {0, 0, -1};
    float t = -1.0f;
    EXPECT_EQ(c.IntersectsSegment({-5, 3, 0}, {5, 3, 0}, &t), 0);       // misses the side
    EXPECT_EQ(c.IntersectsSegment({-5, 0, 0}, {-3, 0, 0}, &t), 0);      // ends before the side
    EXPECT_EQ(c.IntersectsSegment({0, 0, 0.5f}, {0, 0, -0.5f}, &t), 1); // along the axis inside
    EXPECT_EQ(t, 0.0f);
    EXPECT_EQ(c.IntersectsSegment({-5, 0, 0}, {5, 0, 0}, &t), 1);
    // Unlike the sphere and box, the cylinder gives a fraction of the segment: 4 of 10 units.
    EXPECT_FLOAT_EQ(t, 0.4f);

    CBoundingCapsule capsule;
    capsule.Set({0, 0, 0}, {10, 0, 0}, 1.0f);
    std::unique_ptr<CBoundingSphere> touching(PlacedSphere({5, 2, 0}, 1.0f));
    EXPECT_EQ(capsule.Intersects(touching.get()), 0); // exactly the sum apart: no overlap
    touching->mCenter.y = 1.99f;
    EXPECT_EQ(capsule.Intersects(touching.get()), 1);
    CBoundingCapsule other;
    other.Set({5, -5, 1.5f}, {5, 5, 1.5f}, 0.6f);
    // The axes cross at x = 5 with 1.5 between them, less than the radii's sum of 1.6.
    EXPECT_EQ(capsule.Intersects(&other), 1);
}

// Parallel axes have a zero cross product, which cannot be scaled to a direction. The contact
// comes from the sideways offset instead: 1 + 1 - 1.5 gives the depth of 0.5, and the shift along
// z plays no part.
TEST_F(SphereCollisionTest, ParallelCylindersCollideWithoutDividingByZero) {
    CBoundingCylinder a, b;
    a.mCenter = {0, 0, 0}, a.mTop = {0, 0, 1}, a.mBottom = {0, 0, -1};
    b.mCenter = {1.5f, 0, 0.5f}, b.mTop = {1.5f, 0, 1.5f}, b.mBottom = {1.5f, 0, -0.5f};
    ASSERT_EQ(a.Intersects(&b), 1);
    EXPECT_FLOAT_EQ(a.mContact.normal.x, 1.0f);
    EXPECT_FLOAT_EQ(a.mContact.depth, 0.5f);
    b.mCenter.x = 2.5f;
    EXPECT_EQ(a.Intersects(&b), 0);
    b.mAxisWorld = {0, 0, -1}; // opposite axes are parallel too
    b.mCenter.x = 1.0f;
    EXPECT_EQ(a.Intersects(&b), 1);
    EXPECT_TRUE(std::isfinite(a.mContact.depth));
}

} // namespace sphere_collision_test

/*
 * Loads a collision mesh from a resource and tests it against spheres, segments and rays. Face
 * transforms are put off: Update marks the faces out of date and moves only the bounds, and a
 * sphere test that passes its bound check calls TransformFaces. SphereVsMesh and SphereVsMeshCell
 * run TestFace over the faces, keep the best hit in a SphereMeshHit and report it in the sphere's
 * contact record. Tests entered through Intersects fill the mesh's own record instead. The segment
 * and ray tests read the faces as they stand, without bringing them up to date.
 */
#include "scene/CBoundingMesh.h"

#include "engine/CResourceManager.h"
#include "engine/Log.h"
#include "engine/Str.h"
#include "scene/CActor.h"
#include "scene/CBoundingVolumeManager.h"
#include "scene/CSimObject.h"
#include "scene/SceneGame.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// Copied byte by byte because the data may sit at any offset, where reading through a float
// pointer would break alignment and aliasing rules.
float ReadMeshFloat(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, sizeof f);
    return f;
}

// Low byte first whatever the host's byte order: the bytes 2, 1, 0, 0 give 258.
uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The size of a loaded resource's data; 0 when its record cannot be found.
uint32_t ResourceSize(RSID rsid) {
    ResourceRecord* record = nullptr;
    // With 0 the mesh constructor finds the data smaller than its header and loads no faces.
    if (!LookupResource(rsid, &record) || !record) return 0;
    return record->unpackedSize;
}

// The cross products with the edge point the same way when both points are on one side. A zero
// counts as the same side, so a point exactly on an edge is inside.
bool SameSide(const CVector3& p1, const CVector3& p2, const CVector3& a, const CVector3& b) {
    const CVector3 ab = b - a;
    return ab.Cross(p1 - a).Dot(ab.Cross(p2 - a)) >= 0.0f;
}

// The point lies inside the triangle when it is on the inner side of each edge.
bool PointInTriangleSameSide(const CVector3& p, const CVector3& a, const CVector3& b, const CVector3& c) {
    return SameSide(p, a, b, c) && SameSide(p, b, a, c) && SameSide(p, c, a, b);
}

// The face loop of the sphere-against-mesh tests; faces come from the indices when given.
struct SphereMeshHit {
    bool hit = false;
    int32_t kind = 0;
    // TestFace accepts only something nearer than this, so the caller must first set it to the
    // radius plus kContactSkin; left at 0, nothing could hit.
    float best = 0.0f;
    CVector3 point = {};
    CVector3 response = {};
    float plane = 0.0f;
};

// A sphere this close to a face still touches it, so that a ball that rests on a face or rolls
// along it keeps its contact without being pressed into the face.
constexpr float kContactSkin = 0.5f;

// Tries the flat of the face first and its edges only if that fails, and overwrites the hit only
// with a nearer one. After the loop the hit therefore belongs to the closest face or edge,
// whatever the face order.
void TestFace(const CColFace& face, const CVector3& c, float r, SphereMeshHit* h) {
    // A cheap reject by face.radiusSq alone; the sphere's radius r is not added here.
    if ((face.centre - c).LengthSquared() > face.radiusSq) return;
    // Signed distance to the plane, positive on the side the normal points to. It relies on planeD
    // being the normal's dot product with a point of the plane, which is why the constructor flips
    // the stored sign.
    const float s = face.normal.Dot(c) - face.planeD;
    const float distance = std::fabs(s);
    if (distance >= r + kContactSkin) return;
    const CVector3 q = c - face.normal * s;
    if (distance < h->best &&
        Vec3PointInTriangle(&q, &face.vertices[0], &face.vertices[1], &face.vertices[2])) {
        h->hit = true;
        h->kind = 0;
        h->best = distance;
        // The point is a place for the sphere's centre, not a spot on the face. In front of the
        // face it lies exactly r from the plane: with r 1 and s 0.8 the centre moves out by 0.2,
        // and with s 1.3, inside the skin, it moves in by 0.3.
        if (s < 0.0f)
            h->point = c + face.normal * r;
        else if (s > 0.0f)
            h->point = c + face.normal * (r - s);
        else
            h->point = c - face.normal * r;
        h->response = Normalized(h->point - q);
        h->plane = face.planeD;
        return;
    }
    // Reached when the centre does not project into the triangle, or when the plane is no nearer
    // than the best hit so far.
    CVector3 edgePoint;
    float edgeSq = 0.0f;
    if (Vec3SphereTouchesTriangleEdge(&c, face.vertices, r + kContactSkin, &edgePoint, &edgeSq) &&
        edgeSq < h->best * h->best) {
        h->hit = true;
        h->kind = 1;
        h->best = std::sqrt(edgeSq);
        h->response = Normalized(c - edgePoint);
        // Moves the centre along the line from the edge until it is r away: r 1 and a distance of
        // 0.6 move it by 0.4.
        h->point = h->best > 0.0f ? c + h->response * (r - h->best) : c - h->response * (r + h->best);
        h->plane = face.planeD;
    }
}

// Fills the sphere's record, so ownerA is the sphere's owner and ownerB the mesh's. kind is 0 for
// a hit on the flat of a face and 1 for an edge, and depth is a fixed 1 rather than a measured
// overlap.
int ReportSphereMeshHit(CBoundingSphere* sphere, CBoundingMesh* mesh, const SphereMeshHit& h) {
    SContactInfo& contact = sphere->mContact;
    contact.kind = h.kind;
    contact.distance = h.best;
    contact.param = 0.0f;
    contact.point = h.point;
    contact.normal = Normalized(h.point - sphere->mCenter);
    contact.responseNormal = h.response;
    contact.ownerA = sphere->mOwner;
    contact.depth = 1.0f;
    contact.ownerB = mesh->mOwner;
    contact.planeOffset = h.plane;
    sphere->ReportContact(&contact);
    return 1;
}

// The bound test shared by both sphere tests: false when the sphere cannot reach the mesh.
bool SphereReachesMesh(const CBoundingSphere* sphere, const CBoundingMesh* mesh) {
    // Reads the bound sphere's world centre before TransformFaces runs, so the mesh must have had
    // its Update since the owner last moved.
    const float reach = mesh->mModel.radius + sphere->mRadius;
    return (mesh->mBoundSphere.mCenter - sphere->mCenter).LengthSquared() <= reach * reach;
}

} // namespace

// The bound check comes before TransformFaces so that meshes out of reach cost no face transform.
int SphereVsMesh(CBoundingSphere* sphere, CBoundingMesh* mesh) {
    if (!SphereReachesMesh(sphere, mesh)) return 0;
    mesh->TransformFaces();
    SphereMeshHit h;
    h.best = sphere->mRadius + kContactSkin;
    const CCollisionModel& model = mesh->mModel;
    for (int f = 0; f < model.faceCount; ++f) TestFace(model.faces[f], sphere->mCenter, sphere->mRadius, &h);
    return h.hit ? ReportSphereMeshHit(sphere, mesh, h) : 0;
}

// Like SphereVsMesh, but visits only the faces listed for the grid cell the ball is in. Without a
// ball state, or with an empty cell, there is no contact.
int SphereVsMeshCell(CBoundingSphere* sphere, CBoundingMesh* mesh) {
    IActorOwner* ball = Volume_GameObject(sphere->mOwner);
    const SBallCollision* state = ball ? ball->GetBallCollision() : nullptr;
    if (!state) return 0;
    const uint32_t x = uint32_t(state->cellX), y = uint32_t(state->cellY);
    // The casts turn negative cells into huge numbers, so one comparison per axis covers both ends
    // of the range.
    if (x > 19 || y > 39) return 0;
    // Cells are stored column by column, 40 to a column: x 3 and y 5 give index 125.
    const CCollisionModel::CellList& cell = mesh->mModel.cells[y + 40 * x];
    if (cell.empty()) return 0;
    if (!SphereReachesMesh(sphere, mesh)) return 0;
    mesh->TransformFaces();
    SphereMeshHit h;
    h.best = sphere->mRadius + kContactSkin;
    const CCollisionModel& model = mesh->mModel;
    for (int32_t index : cell) {
        // Skips list entries that do not name a loaded face, since the cell lists and the face
        // array are filled separately.
        if (index < 0 || index >= model.faceCount) continue;
        TestFace(model.faces[index], sphere->mCenter, sphere->mRadius, &h);
    }
    return h.hit ? ReportSphereMeshHit(sphere, mesh, h) : 0;
}

// ---- CBoundingMesh ----

CBoundingMesh::CBoundingMesh(RSID rsid) {
    mType = kVolumeMesh;
    mEnabled = 1;
    // With id 0, as with the failed loads below, the mesh stays enabled but has no faces, so the
    // face loops find nothing.
    if (rsid == 0) return;
    CResourceManager::Instance();
    const uint8_t* data = static_cast<const uint8_t*>(LoadResource(rsid));
    if (!data) {
        DebugTrace(" * Collision mesh missing, check CSV *\n");
        return;
    }
    const uint32_t size = ResourceSize(rsid);
    // The data holds the centre in bytes 0 to 11, the squared radius at 12 and the face count at
    // 16, with the face records after the header. The count is read only when the whole header is
    // there.
    const uint32_t count = size >= kCollisionMeshHeaderSize ? ReadU32(data + 16) : 0;
    // The product is taken in 64 bits because a large count could wrap in 32 and pass as fitting.
    // The last test keeps the count within the signed faceCount.
    if (size < kCollisionMeshHeaderSize ||
        uint64_t(count) * kCollisionFaceRecordSize > uint64_t(size - kCollisionMeshHeaderSize) ||
        count > uint32_t(INT32_MAX)) {
        char faces[32];
        StrFormatThousands(faces, int(sizeof faces) - 1, count);
        DebugLog("Collision mesh %x: %s faces do not fit its %d bytes", int(rsid), faces, int(size));
        return;
    }
    CCollisionModel& model = mModel;
    std::memcpy(&model.centre, data, sizeof model.centre);
    model.radiusSq = ReadMeshFloat(data + 12);
    model.radius = std::sqrt(model.radiusSq);
    if (count > 0) {
        model.faces = new CColFace[count];
        if (!model.faces) {
            DebugLog("Collision mesh %x: no room for %d faces", int(rsid), int(count));
            return;
        }
        model.faceCount = int32_t(count);
        for (uint32_t f = 0; f < count; ++f) {
            CColFace& face = model.faces[f];
            face.InitFromRecord(data + kCollisionMeshHeaderSize + f * kCollisionFaceRecordSize);
            // The records store the plane as normal dot x plus d equals 0, while the tests here
            // subtract planeD. A plane at z 2 facing up is stored as -2 and kept as 2.
            face.planeD = -face.planeD;
        }
    }
    // Local and world values start out equal, so the bound tests have a usable placement before
    // the first Update.
    mLocalCenter = model.centre;
    mCenter = model.centre;
    mBoundSphere.mLocalCenter = model.centre;
    mBoundSphere.mCenter = model.centre;
    mBoundSphere.mLocalRadius = model.radius;
    mBoundSphere.mRadius = model.radius;
}

// Gives the copy its own face array, since each mesh deletes its array in the destructor and a
// shared one would be freed twice.
CBoundingMesh::CBoundingMesh(const CBoundingMesh& other) : CBoundingVolume() {
    mType = kVolumeMesh;
    mEnabled = 1;
    mModel.centre = other.mModel.centre;
    mModel.radiusSq = other.mModel.radiusSq;
    mModel.radius = other.mModel.radius;
    mModel.isStatic = other.mModel.isStatic;
    mModel.transformedOnce = other.mModel.transformedOnce;
    for (int i = 0; i < CCollisionModel::kCellCount; ++i) mModel.cells[i] = other.mModel.cells[i];
    if (other.mModel.faceCount > 0) {
        mModel.faces = new CColFace[other.mModel.faceCount];
        if (mModel.faces) {
            // Set only once the array exists, because every face loop trusts faceCount.
            mModel.faceCount = other.mModel.faceCount;
            for (int f = 0; f < mModel.faceCount; ++f) mModel.faces[f] = other.mModel.faces[f];
        }
    }
    // The keep flags are reset, not copied, so a Refresh of the copy does not ask TransformFaces
    // to keep bounds or planes.
    mKeepFaceBounds = 0;
    mKeepPlanes = 0;
}

CBoundingMesh::~CBoundingMesh() {
    delete[] mModel.faces;
    mModel.faces = nullptr;
    mModel.faceCount = 0;
    mModel.ClearCells();
}

// The bound sphere needs the same owner because it is moved through its own Update. The new owner
// is returned, not the previous one.
CActor* CBoundingMesh::SetOwner(CActor* owner) {
    mOwner = owner;
    mBoundSphere.SetOwner(owner);
    return owner;
}

// Transforms the faces at once, even if they are current, and honours the mesh's own keep flags,
// unlike TransformFaces, which passes 1 for both. Owner types other than 1 and 2 leave the faces
// alone.
void CBoundingMesh::Refresh() {
    mBoundSphere.Update();
    const int type = Volume_OwnerType(mOwner);
    const CSimObject* sim = Volume_OwnerTransform(mOwner);
    if ((type != 1 && type != 2) || !sim) return;
    CMatrix4 world;
    sim->GetWorldMatrix(&world);
    mCenter = mLocalCenter + sim->GetPosition();
    mModel.TransformFaces(world, mKeepFaceBounds, mKeepPlanes);
    mFacesCurrent = 1;
}

// The cheap per-step half of the work: it clears mFacesCurrent and leaves the faces for the first
// test that needs them. For owner type 3 it answers 1 without moving mCenter.
int CBoundingMesh::Update() {
    mFacesCurrent = 0;
    mBoundSphere.Update();
    const int type = Volume_OwnerType(mOwner);
    if (type == 3) return 1;
    const CSimObject* sim = Volume_OwnerTransform(mOwner);
    if ((type != 1 && type != 2) || !sim) return 0;
    mCenter = mLocalCenter + sim->GetPosition();
    return 1;
}

// Does nothing until an Update has cleared mFacesCurrent, so several tests in one step share a
// single transform.
void CBoundingMesh::TransformFaces() {
    if (mFacesCurrent) return;
    mBoundSphere.Update();
    const int type = Volume_OwnerType(mOwner);
    const CSimObject* sim = Volume_OwnerTransform(mOwner);
    if ((type != 1 && type != 2) || !sim) return;
    CMatrix4 world;
    sim->GetWorldMatrix(&world);
    // An owner that has not moved costs only this comparison. It is bitwise, so any changed bit,
    // even the sign of a zero, triggers a new transform.
    if (std::memcmp(world.m, mLastMatrix.m, sizeof world.m) != 0) {
        // Vertices and centres only: the planes keep the values of the last refresh.
        mModel.TransformFaces(world, 1, 1);
        mLastMatrix = world;
    }
    mFacesCurrent = 1;
}

int CBoundingMesh::ReportContact(const SContactInfo* contact) {
    Volume_RecordLastContact(contact);
    return 1;
}

// Judges the bound sphere only, so a mesh can count as visible while none of its faces are.
int CBoundingMesh::IsInFrustum(const ViewFrustum* frustum) {
    return SphereInFrustum(mBoundSphere.mCenter, mBoundSphere.mRadius, frustum);
}

int CBoundingMesh::OverlapsSphere(float x, float y, float z, float radius) {
    const CVector3 d = CVector3{x, y, z} - mBoundSphere.mCenter;
    const float reach = mBoundSphere.mRadius + radius;
    // Touching counts as overlap here, and only the bound sphere is compared.
    return d.LengthSquared() <= reach * reach ? 1 : 0;
}

// Widens the bound by extraRadius, so a moving sphere can be tested as a plain segment by passing
// its radius.
int CBoundingMesh::IntersectsSegmentBounds(CVector3 a, CVector3 b, float* t, float extraRadius) {
    return mBoundSphere.IntersectsSegmentWithRadius(a, b, mBoundSphere.mRadius + extraRadius, t);
}

// u, v and w are triple products that tell on which side of each edge the line through a and b
// passes. All three must be non-negative, so a triangle counts for one winding only. The distance
// argument is never written.
int CBoundingMesh::IntersectsSegment(CVector3 a, CVector3 b, float*) {
    const CVector3 pq = b - a;
    for (int f = 0; f < mModel.faceCount; ++f) {
        const CColFace& face = mModel.faces[f];
        const CVector3 pa = face.vertices[0] - a, pb = face.vertices[1] - a, pc = face.vertices[2] - a;
        const float u = pq.Dot(pc.Cross(pb));
        const float v = pq.Dot(pa.Cross(pc));
        const float w = pq.Dot(pb.Cross(pa));
        if (u >= 0.0f && v >= 0.0f && w >= 0.0f) return 1;
    }
    return 0;
}

// q is a second point on the ray, not a direction, so t counts in lengths of p to q: from z 4
// through z 2, a face at z 0 gives t 2. The first face in array order that qualifies is returned,
// without comparing it with later ones.
int CBoundingMesh::RayCast(CVector3 p, CVector3 q, float* t) {
    const CVector3 qp = p - q;
    for (int f = 0; f < mModel.faceCount; ++f) {
        const CColFace& face = mModel.faces[f];
        const CVector3& a = face.vertices[0];
        const CVector3 ab = face.vertices[1] - a, ac = face.vertices[2] - a;
        const CVector3 n = ab.Cross(ac);
        const float den = qp.Dot(n);
        // Leaves out faces that the ray runs along or meets from behind; it also keeps den
        // positive for the division at the end.
        if (den <= 0.0f) continue;
        const CVector3 ap = p - a;
        const float t0 = ap.Dot(n);
        if (t0 < 0.0f) continue;
        const CVector3 e = qp.Cross(ap);
        // v and w are barycentric coordinates still multiplied by den, so they are compared with
        // den and the division waits for a hit.
        const float v = ac.Dot(e);
        if (v < 0.0f || v > den) continue;
        const float w = -ab.Dot(e);
        if (w < 0.0f || v + w > den) continue;
        if (t) *t = t0 / den;
        return 1;
    }
    return 0;
}

int CBoundingMesh::Intersects(CBoundingVolume* other) {
    if (!other || other->mType != kVolumeSphere) return 0;
    CBoundingSphere* sphere = static_cast<CBoundingSphere*>(other);
    bool fast = false;
    if (Volume_OwnerType(mOwner) == 2) {
        const CVector3 step = Volume_OwnerVelocity(mOwner) * Scene_FrameTimeScale();
        // Swept when one frame's movement is longer than the bounding radius: with radius 3, a
        // step of 4 gives 16 > 9 and is swept, a step of 2 is not.
        fast = step.LengthSquared() > mModel.radiusSq;
    }
    return fast ? SweptMeshVsSphere(sphere) : MeshVsSphere(sphere);
}

// Finds the closest point of every triangle to the sphere's centre and keeps the nearest.
int CBoundingMesh::MeshVsSphere(CBoundingSphere* sphere) {
    const CVector3 c = sphere->mCenter;
    const float r = sphere->mRadius;
    const float reach = mModel.radius + r;
    if ((c - mCenter).LengthSquared() > reach * reach) return 0;
    TransformFaces();
    int bestFace = -1;
    // Starting at the squared radius means only points strictly inside the sphere count; on equal
    // distances the earlier face stays.
    float bestSq = r * r;
    CVector3 bestPoint = {};
    for (int f = 0; f < mModel.faceCount; ++f) {
        const CColFace& face = mModel.faces[f];
        const CVector3 p = ClosestPtPointTriangle(c, face.vertices[0], face.vertices[1], face.vertices[2]);
        const float d2 = (p - c).LengthSquared();
        if (d2 < bestSq) {
            bestSq = d2;
            bestFace = f;
            bestPoint = p;
        }
    }
    if (bestFace < 0) return 0;
    mContact.param = 0.0f;
    mContact.point = bestPoint;
    mContact.normal = Normalized(mCenter - bestPoint);
    // The response uses the face's normal, while normal points from the contact towards the mesh
    // centre.
    mContact.responseNormal = mModel.faces[bestFace].normal;
    mContact.depth = mModel.radius - bestSq;
    mContact.ownerA = mOwner;
    mContact.ownerB = sphere->mOwner;
    mContact.kind = 0;
    ReportContact(&mContact);
    return 1;
}

// First tests the centre's path, relative to the sphere's motion, against the sphere, then looks
// for the face. R is the mesh's bounding radius, not the sphere's. A face already within R is
// reported at once with param 0; otherwise the smallest fraction wins.
int CBoundingMesh::SweptMeshVsSphere(CBoundingSphere* sphere) {
    const CVector3 v = Volume_OwnerVelocity(mOwner);
    const CVector3 w = Volume_OwnerType(sphere->mOwner) == 2 ? Volume_OwnerVelocity(sphere->mOwner)
                                                             : CVector3{0.0f, 0.0f, 0.0f};
    const float R = mModel.radius;
    const CVector3 c = sphere->mCenter;
    const CVector3 end = mCenter + v - w;
    if (!sphere->IntersectsSegment(mCenter, end, nullptr)) return 0;
    TransformFaces();
    float best = FLT_MAX;
    bool swept = false;
    CVector3 sweptNormal = {}, sweptPoint = {};
    for (int f = 0; f < mModel.faceCount; ++f) {
        const CColFace& face = mModel.faces[f];
        const CVector3& n = face.normal;
        const float s0 = n.Dot(c) - face.planeD;
        const float s1 = n.Dot(end) - face.planeD;
        const float sv = n.Dot(v);
        // Only faces whose normal points against the velocity can be hit; this also keeps sv from
        // being zero in the division below.
        if (sv >= 0.0f) continue;
        const CVector3* t = face.vertices;
        if (std::fabs(s0) > R) {
            if (s1 * s0 > 0.0f) continue;
            // The part of the step after which the plane is R away: R 1, s0 3 and sv -4 give 0.5.
            // A start behind the face gives a negative fraction and is dropped.
            const float fraction = (R - s0) / sv;
            if (!(fraction > 0.0f && fraction <= 1.0f && fraction < best)) continue;
            const CVector3 p = c + v * fraction - n * R;
            if (PointInTriangleSameSide(p, t[0], t[1], t[2])) {
                best = fraction;
                sweptNormal = n;
                sweptPoint = p;
                swept = true;
            }
            continue;
        }
        // Already within R of the plane, so the contact is reported without waiting for the
        // remaining faces, even if an earlier face gave a swept hit.
        const CVector3 p = c - n * s0;
        if (!PointInTriangleSameSide(p, t[0], t[1], t[2])) continue;
        mContact.param = 0.0f;
        mContact.point = p;
        mContact.responseNormal = Normalized(n);
        mContact.normal = Normalized(p - c);
        mContact.depth = R - s0;
        mContact.ownerA = mOwner;
        mContact.ownerB = sphere->mOwner;
        mContact.kind = 0;
        ReportContact(&mContact);
        return 1;
    }
    if (!swept) return 0;
    // param carries the fraction of the step and depth is 0, which sets a swept contact apart from
    // the param 0 of an existing overlap.
    mContact.param = best;
    mContact.point = sweptPoint;
    mContact.responseNormal = Normalized(sweptNormal);
    mContact.normal = Normalized(sweptPoint - mCenter);
    mContact.depth = 0.0f;
    mContact.ownerA = mOwner;
    mContact.ownerB = sphere->mOwner;
    mContact.kind = 0;
    ReportContact(&mContact);
    return 1;
}

int CBoundingMesh::DebugDraw() {
    SColor colour = CBoundingVolumeManager::GetInstance()->mDebugColour;
    // A disabled mesh is drawn in red, with the alpha of the shared debug colour kept.
    if (!mEnabled) colour = {255, 0, 0, colour.a};
    return mModel.DrawFaces(colour);
}

// Sphere-against-mesh contact tests per second on a generated playfield mesh of 20,000 faces:
// every face tested, only the faces of the ball's grid cell, and a whole ball step through the
// bounding-volume manager (candidates, tests and callbacks).

#include "engine/CPCHeapManager.h"
#include "engine/Random.h"
#include "engine/ResourceArchive.h"
#include "scene/CBoundingMesh.h"
#include "scene/CBoundingSphere.h"
#include "scene/CBoundingVolumeManager.h"
#include "scene/CMovingActor.h"
#include "scene/CStaticActor.h"
#include "scene/SceneGame.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The cell count must stay in step with the quad size: 1000 / 100 and 2000 / 100 make quads of 10
// by 20 units, whole numbers, so neighbouring quads compute identical shared corners and the mesh
// has no cracks.
constexpr int kColumns = 100, kRows = 100; // two faces per quad: 20,000 faces
constexpr float kWidth = 1000.0f, kLength = 2000.0f;
constexpr float kBallRadius = 13.5f;
constexpr RSID kMeshRsid = 100;
// A power of two, because PlaceBall wraps its index with a mask.
constexpr int kPositions = 256;

// Serves both the mesh corners and the ball places, so the balls follow the bumps; between corners
// the faces are flat and differ slightly from this curve.
float Height(float x, float y) {
    return 5.0f * std::sin(x / 50.0f) * std::cos(y / 80.0f);
}

void PutFloat(std::vector<uint8_t>& b, size_t at, float f) {
    std::memcpy(b.data() + at, &f, 4);
}

void PutVector(std::vector<uint8_t>& b, size_t at, const CVector3& v) {
    PutFloat(b, at, v.x), PutFloat(b, at + 4, v.y), PutFloat(b, at + 8, v.z);
}

// Writes one 148-byte face record: centroid at 0, unit normal at 16, plane constant at 28 and
// corners from 68; the bytes between stay zero. The order of the corners decides the normal's
// side: with c1 along +y and c2 along +x from a, the cross product points to +z. The constant is
// -n.a, so n.p plus it is zero on the plane.
void PutFace(std::vector<uint8_t>& b, size_t at, const CVector3& a, const CVector3& c1, const CVector3& c2) {
    CVector3 n = (c2 - a).Cross(c1 - a);
    n.Normalize();
    PutVector(b, at, (a + c1 + c2) * (1.0f / 3.0f));
    PutVector(b, at + 16, n);
    PutFloat(b, at + 28, -n.Dot(a));
    PutVector(b, at + 68, a);
    PutVector(b, at + 80, c1);
    PutVector(b, at + 92, c2);
}

// The playfield: a bumpy grid of quads, two faces each, normals up.
std::vector<uint8_t> PlayfieldBytes() {
    const uint32_t faces = kColumns * kRows * 2;
    // A 32-byte header and the face records: 32 + 148 * 20,000 = 2,960,032 bytes.
    std::vector<uint8_t> b(32 + 148 * size_t(faces), 0);
    PutVector(b, 0, {0.0f, 0.0f, 0.0f});
    // The squared radius of a sphere about the origin that holds the mesh: a corner lies at most
    // 500² + 1000² + 5² = 1,250,025 away squared, and the 100 added to 1,250,000 covers the
    // height.
    PutFloat(b, 12, (kWidth * kWidth + kLength * kLength) * 0.25f + 100.0f);
    const uint32_t count = faces;
    std::memcpy(b.data() + 16, &count, 4);
    // The face table's offset from the start of the data, right behind the header.
    const uint32_t table = 32;
    std::memcpy(b.data() + 20, &table, 4);
    const float dx = kWidth / kColumns, dy = kLength / kRows;
    size_t at = 32;
    for (int i = 0; i < kColumns; ++i) {
        for (int j = 0; j < kRows; ++j) {
            const float x0 = -kWidth / 2 + i * dx, y0 = -kLength / 2 + j * dy, x1 = x0 + dx, y1 = y0 + dy;
            const CVector3 p00 = {x0, y0, Height(x0, y0)}, p10 = {x1, y0, Height(x1, y0)};
            const CVector3 p01 = {x0, y1, Height(x0, y1)}, p11 = {x1, y1, Height(x1, y1)};
            PutFace(b, at, p00, p01, p10);
            at += 148;
            PutFace(b, at, p10, p01, p11);
            at += 148;
        }
    }
    return b;
}

// One class plays both sides: type 1 is the ball and hands out its SBallCollision, another type
// hands out the filter; the accessor that does not apply returns null.
class Owner : public IActorOwner {
public:
    int type = 5;
    int enabled = 1;
    SCollisionFilter filter = {{0, 0, 0}, {0, 0, 0}, 0, -1, -1, 1};
    SBallCollision ball = {0, 0, 0, 0};
    int GetObjectType() override { return type; }
    int IsEnabled() override { return enabled; }
    const SCollisionFilter* GetCollisionFilter() override { return type == 1 ? nullptr : &filter; }
    const SBallCollision* GetBallCollision() override { return type == 1 ? &ball : nullptr; }
};

// The context is the address of Playfield's contact counter.
int CountContact(void* context, void*) {
    ++*static_cast<int64_t*>(context);
    return 1;
}

// The playfield, its grid and a ball, built once for all benchmarks.
struct Playfield {
    // The resource record points into this buffer, so it must not be resized once registered;
    // declared first, it is destroyed after the actors.
    std::vector<uint8_t> bytes;
    CStaticActor table;
    Owner tableObject;
    CMovingActor ballActor;
    Owner ballObject;
    CBoundingSphere* sphere = nullptr;
    CBoundingMesh* mesh = nullptr;
    CVector3 positions[kPositions];
    int64_t contacts = 0;

    Playfield() {
        CPCHeapManager::GetInstance()->PushHeap(kHeapResource);
        InitResourceTables();
        bytes = PlayfieldBytes();
        ResourceRecord* record = nullptr;
        LookupResource(kMeshRsid, &record);
        // Filling the record by hand and marking it loaded stands in for reading an archive; it
        // has to precede CreateBoundingMesh, which gets only the id.
        record->data = bytes.data();
        record->unpackedSize = record->storedSize = uint32_t(bytes.size());
        record->type = 44;
        record->loaded = 1;

        table.mOwner = &tableObject;
        table.CreateBoundingMesh(kMeshRsid);
        mesh = static_cast<CBoundingMesh*>(table.mBoundingVolume);
        CBoundingVolumeManager* manager = CBoundingVolumeManager::GetInstance();
        // The volumes are refreshed before the grid is built, and the ball's sphere joins the
        // lists only afterwards, so this pass covers the table and not the ball.
        for (CBoundingVolume* v : manager->mActiveVolumes) v->Refresh();
        manager->BuildFaceGrid();

        ballObject.type = 1;
        ballActor.mOwner = &ballObject;
        ballActor.mCallback = CountContact;
        ballActor.mCallbackContext = &contacts;
        sphere = new CBoundingSphere();
        ballActor.ReplaceBoundingVolume(sphere);
        sphere->mRadius = sphere->mLocalRadius = kBallRadius;
        manager->mAllVolumes.push_back(sphere);
        manager->mActiveVolumes.push_back(sphere);
        manager->mBallVolumes.push_back(sphere);

        // Ball places resting on or just above the surface, over the whole playfield.
        RandomSeed(7);
        // The fixed seed gives each run the same places. The margin of 60 keeps centres 30 units
        // inside the edges, more than two radii. Heights run from 0.8 to 1.2 radii, 10.8 to 16.2
        // units against a radius of 13.5, so the set mixes touching and missing balls.
        for (CVector3& p : positions) {
            const float x = (RandomNext() / 32767.0f - 0.5f) * (kWidth - 60.0f);
            const float y = (RandomNext() / 32767.0f - 0.5f) * (kLength - 60.0f);
            p = {x, y, Height(x, y) + kBallRadius * (0.8f + 0.4f * (RandomNext() / 32767.0f))};
        }
    }

    // Moves the actor first, then updates the sphere from it, and last stores the grid cell under
    // the ball in the owner. Index 256 wraps to place 0. The origin and cell sizes come from the
    // manager, so BuildFaceGrid must have run.
    void PlaceBall(int i) {
        const CVector3& p = positions[i & (kPositions - 1)];
        ballActor.SetPosition(p);
        sphere->Update();
        const CBoundingVolumeManager* manager = CBoundingVolumeManager::GetInstance();
        ballObject.ball.cellX = int32_t((p.x - manager->mGridOriginX) / manager->mCellWidth);
        ballObject.ball.cellY = int32_t((p.y - manager->mGridOriginY) / manager->mCellHeight);
    }
};

Playfield& Field() {
    // Built on first use; the benchmarks call this before their timed loops, which keeps the
    // set-up out of the results.
    static Playfield field;
    return field;
}

void BM_SphereVsMeshAllFaces(benchmark::State& state) {
    Playfield& f = Field();
    int i = 0, hits = 0;
    for (auto _ : state) {
        // Placing the ball is timed too, but alike in all three benchmarks, so their differences
        // come from the tests.
        f.PlaceBall(i++);
        hits += SphereVsMesh(f.sphere, f.mesh);
    }
    // An item is one ball against the whole mesh, not one face.
    state.SetItemsProcessed(state.iterations());
    state.counters["hit_ratio"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_SphereVsMeshAllFaces);

void BM_SphereVsMeshGridCell(benchmark::State& state) {
    Playfield& f = Field();
    int i = 0, hits = 0;
    for (auto _ : state) {
        f.PlaceBall(i++);
        hits += SphereVsMeshCell(f.sphere, f.mesh);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hit_ratio"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_SphereVsMeshGridCell);

// A ball's collision step: gather the candidates, test them and fire the callbacks.
void BM_BallStepThroughTheManager(benchmark::State& state) {
    Playfield& f = Field();
    CBoundingVolumeManager* manager = CBoundingVolumeManager::GetInstance();
    int i = 0;
    for (auto _ : state) {
        f.PlaceBall(i++);
        // Gathering comes first: TestContacts works on the candidates it leaves in the manager.
        manager->GatherCandidates(f.sphere);
        benchmark::DoNotOptimize(manager->TestContacts(f.sphere, 0));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BallStepThroughTheManager);

} // namespace

BENCHMARK_MAIN();

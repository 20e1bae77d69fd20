#pragma once

// A generated playfield for the ball physics tests and the physics benchmark: collision meshes
// planted straight into the resource table, playfield objects made through the table's own
// object factory, and balls made as the table load makes them. Header only and free of the test
// framework, so the benchmark can use it too.

#include "CollisionMeshBytes.h"

#include "engine/CPCHeapManager.h"
#include "engine/Random.h"
#include "engine/ResourceArchive.h"
#include "objects/BallPhysics.h"
#include "objects/CPBBall.h"
#include "objects/CPBFlipper.h"
#include "objects/PBObjectGlobals.h"
#include "objects/PBObjects.h"
#include "platform/FrameTiming.h"
#include "scene/CActorManager.h"
#include "scene/CBoundingVolumeManager.h"
#include "scene/SceneGame.h"
#include "table/CPBTable.h"
#include "table/PBObjectRegistry.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace physics_playfield {

using Tri = collision_mesh_bytes::Triangle;

// A collision mesh resource whose bound is the sphere around all vertices.
inline std::vector<uint8_t> MeshBytes(const std::vector<Tri>& faces) {
    CVector3 lo = faces.empty() ? CVector3{} : faces[0].a, hi = lo;
    for (const Tri& t : faces)
        for (const CVector3& v : {t.a, t.b, t.c}) {
            lo = {std::fmin(lo.x, v.x), std::fmin(lo.y, v.y), std::fmin(lo.z, v.z)};
            hi = {std::fmax(hi.x, v.x), std::fmax(hi.y, v.y), std::fmax(hi.z, v.z)};
        }
    const CVector3 centre = (lo + hi) * 0.5f;
    return collision_mesh_bytes::CollisionMeshBytes(faces, centre, (hi - centre).LengthSquared() + 1.0f);
}

// A rectangle as two faces: corners in order p0 p1 p2 p3, counter-clockwise seen from the side
// the face looks at.
inline void Quad(std::vector<Tri>& out, CVector3 p0, CVector3 p1, CVector3 p2, CVector3 p3) {
    out.push_back({p0, p3, p1});
    out.push_back({p1, p3, p2});
}

// A level floor at height z, facing up.
inline std::vector<Tri> Floor(float x0, float y0, float x1, float y1, float z) {
    std::vector<Tri> t;
    Quad(t, {x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z});
    return t;
}

// A box, every face looking out.
inline std::vector<Tri> Box(CVector3 lo, CVector3 hi) {
    std::vector<Tri> t;
    const CVector3 a = lo, g = hi;
    Quad(t, {a.x, a.y, g.z}, {g.x, a.y, g.z}, {g.x, g.y, g.z}, {a.x, g.y, g.z}); // top
    Quad(t, {a.x, g.y, a.z}, {g.x, g.y, a.z}, {g.x, a.y, a.z}, {a.x, a.y, a.z}); // bottom
    Quad(t, {g.x, a.y, a.z}, {g.x, g.y, a.z}, {g.x, g.y, g.z}, {g.x, a.y, g.z}); // +x
    Quad(t, {a.x, g.y, a.z}, {a.x, a.y, a.z}, {a.x, a.y, g.z}, {a.x, g.y, g.z}); // -x
    Quad(t, {g.x, g.y, a.z}, {a.x, g.y, a.z}, {a.x, g.y, g.z}, {g.x, g.y, g.z}); // +y
    Quad(t, {a.x, a.y, a.z}, {g.x, a.y, a.z}, {g.x, a.y, g.z}, {a.x, a.y, g.z}); // -y
    return t;
}

// The flipper model's collision: a box along +y from the hinge (the flipper's rest direction at
// rotation 0 is +y; a rotation of -90 degrees points it along +x).
inline std::vector<Tri> FlipperBox(float length, float halfWidth, float height) {
    return Box({-halfWidth, 0.0f, 0.0f}, {halfWidth, length, height});
}

inline PBObjectDef Def(int type, const char* name, const float physics[4] = nullptr) {
    static const float kDefault[4] = {0.5f, 0.0f, 0.0f, 0.0f};
    PBObjectDef d;
    PBObjectDef_Reset(&d, physics ? physics : kDefault);
    d.type = type;
    std::strncpy(d.name, name, kPBNameSize - 1);
    d.scale = {1.0f, 1.0f, 1.0f};
    return d;
}

// Two transfer points: near the hinge and near the tip.
inline void TwoTransferPoints(PBFlipperPhysics& f) {
    const float points[2][8] = {{0.1f, 20.0f, 30.0f, 40.0f, 5.0f, 0.0f, 35.0f, 45.0f},
                                {0.9f, 40.0f, 50.0f, 60.0f, 10.0f, 0.0f, 55.0f, 65.0f}};
    f.pointCount = 2;
    std::memcpy(f.points, points, sizeof points);
}

// The objects' world as a table load finds it: the fixed 16 ms step, the object classes
// registered afresh, no actors and no volumes.
inline void ResetObjectsWorld() {
    gFrameTimeMs = 16;
    gFrameScale = 0.5f;
    PBObjects_ResetProcessState();
    PBObjects_ClearRegistry();
    PBObjects_Register();
    CActorManager::GetInstance()->Reset();
    CBoundingVolumeManager::GetInstance()->Clear();
}

// The table, its objects and balls. Construct after the heaps exist; the destructor takes
// everything down again.
class Playfield {
public:
    static constexpr RSID kFirstMesh = 4000; // global resource indices, planted in place

    explicit Playfield(CPBTable* (*makeTable)() = nullptr) {
        CPCHeapManager::GetInstance()->PushHeap(kHeapResource);
        InitResourceTables();
        ResetObjectsWorld();
        table = makeTable ? makeTable() : new CPBTable(0);
        table->mBallSpeedLimit = 200.0f;
        table->mBallFriction = 0.0f;
        table->mFlipperSteps = 10;
        table->mFlipperCradlePerc = 0.2f;
    }

    ~Playfield() {
        delete table;
        gCurrentTable = nullptr;
        for (RSID rsid : planted) {
            ResourceRecord* record = nullptr;
            if (LookupResource(rsid, &record) && record) record->data = nullptr, record->loaded = 0;
        }
        FreeResourceTables();
        CPCHeapManager::GetInstance()->PopHeap();
        PBObjects_ClearRegistry();
        Scene_SetGameHooks(nullptr);
        PBObjects_ResetProcessState();
    }

    Playfield(const Playfield&) = delete;
    Playfield& operator=(const Playfield&) = delete;

    // Plants a collision mesh; answers its resource id.
    RSID Mesh(const std::vector<Tri>& faces) {
        meshes.push_back(std::make_unique<std::vector<uint8_t>>(MeshBytes(faces)));
        const RSID rsid = kFirstMesh + RSID(planted.size());
        ResourceRecord* record = nullptr;
        if (!LookupResource(rsid, &record) || !record) return 0;
        record->data = meshes.back()->data();
        record->unpackedSize = record->storedSize = uint32_t(meshes.back()->size());
        record->type = 44;
        record->loaded = 1;
        planted.push_back(rsid);
        return rsid;
    }

    // An object through the table's factory; null when it made none.
    CPBTableObject* Make(const PBObjectDef& d) {
        const int before = table->mObjectCount;
        table->mObjectDef = d;
        table->CreateObjectFromDef();
        return table->mObjectCount > before ? table->mObjects[table->mObjectCount - 1] : nullptr;
    }

    // An object of that type with a mesh collision.
    CPBTableObject* MakeWithMesh(int type, const char* name, const std::vector<Tri>& faces,
                                 const float physics[4] = nullptr) {
        PBObjectDef d = Def(type, name, physics);
        d.collision.given = 1;
        d.collision.shape = kVolumeMesh;
        d.collision.models[0] = Mesh(faces);
        d.collision.modelCount = 1;
        return Make(d);
    }

    // A flipper with the given hinge, rest angle and stroke; its meshes are boxes along its length
    // (400 long, 120 high).
    CPBFlipper* MakeFlipper(const char* name, CVector3 hinge, float rest, float stroke, float upSpeed,
                            float fallSpeed, bool left, int slot, float halfWidth = 25.0f) {
        PBObjectDef d = Def(PB_OBJECTTYPE_FLIPPER, name);
        d.position = hinge;
        d.rotation = {0.0f, 0.0f, rest};
        d.params[0] = stroke;
        d.params[1] = upSpeed;
        d.flipper.leftSide = left ? 1 : 0;
        d.flipper.lowerFlipper = 0;
        d.flipper.length = 400.0f;
        d.flipper.bounce = 0.5f;
        d.flipper.heldBounce = 0.3f;
        d.flipper.undersideKick = 1.0f;
        d.flipper.fallingSpeed = fallSpeed;
        TwoTransferPoints(d.flipper);
        d.flipperIndex = uint8_t(slot);
        d.collision.given = 1;
        d.collision.shape = kVolumeMesh;
        const RSID mesh = Mesh(FlipperBox(400.0f, halfWidth, 120.0f));
        d.collision.models[0] = mesh;
        d.collision.models[1] = mesh;
        d.collision.modelCount = 2;
        return dynamic_cast<CPBFlipper*>(Make(d));
    }

    // Balls as the table load makes them: start position, gravity, scale 1, no parent.
    CPBBall* AddBall(CVector3 start, CVector3 velocity = {}) {
        const int i = table->mBallCount;
        if (i >= kPBTableBalls) return nullptr;
        CPBBall* ball = static_cast<CPBBall*>(PBObjects_GetServices().createBall(0));
        table->mBalls[i] = ball;
        table->mBallCount = i + 1;
        ball->Setup(start, velocity, table->mBallSpeedLimit, table->mBallRender);
        ball->SetGravity(gravity, gravity, 0.0f, 0.0f);
        ball->SetRollSound(100.0f);
        ball->SetRadius(1.0f);
        ball->AttachTo(nullptr);
        ball->Activate();
        return ball;
    }

    // What the table load does once every object exists: volumes into the world, the face grid,
    // the links.
    void Finish() {
        CBoundingVolumeManager* manager = CBoundingVolumeManager::GetInstance();
        for (CBoundingVolume* volume : manager->mActiveVolumes)
            if (volume) volume->Refresh();
        manager->BuildFaceGrid();
        for (int i = 0; i < table->mObjectCount; ++i) table->mObjects[i]->LinkObjects();
    }

    // One frame: objects, the balls' frame step, the ball steps, the volumes.
    void Frame() {
        for (int i = 0; i < table->mObjectCount; ++i) table->mObjects[i]->Update();
        for (int i = 0; i < table->mBallCount; ++i)
            if (table->mBalls[i]) table->mBalls[i]->FrameUpdate();
        StepAllBalls();
        CBoundingVolumeManager::GetInstance()->Update();
    }

    CPBBall* Ball(int i) const { return static_cast<CPBBall*>(table->mBalls[i]); }

    // FNV-1a over every ball's state, position and velocity bits.
    uint64_t Hash() const {
        uint64_t h = 1469598103934665603ull;
        auto mix = [&](const void* p, size_t n) {
            const uint8_t* b = static_cast<const uint8_t*>(p);
            for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
        };
        for (int i = 0; i < table->mBallCount; ++i) {
            const CPBBall* ball = Ball(i);
            const CVector3 p = ball->GetPosition();
            mix(&ball->mState, sizeof ball->mState);
            mix(&p, sizeof p);
            mix(&ball->mVelocity, sizeof ball->mVelocity);
        }
        return h;
    }

    CPBTable* table = nullptr;
    CVector3 gravity = {0.0f, 0.0f, -2.0f};
    std::vector<RSID> planted;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> meshes;
};

// A solid between segment p0-p1 in the x-y plane: thickness t, height h, every face turned to
// look out.
inline std::vector<Tri> Slab(float x0, float y0, float x1, float y1, float t, float h) {
    const CVector3 p0 = {x0, y0, 0.0f}, p1 = {x1, y1, 0.0f};
    CVector3 d = p1 - p0;
    d.Normalize();
    const CVector3 n = CVector3{-d.y, d.x, 0.0f} * (t * 0.5f);
    const CVector3 up = {0.0f, 0.0f, h};
    const CVector3 c[8] = {p0 + n,      p1 + n,      p1 - n,      p0 - n,
                           p0 + n + up, p1 + n + up, p1 - n + up, p0 - n + up};
    const int quads[6][4] = {{4, 5, 6, 7}, {0, 1, 2, 3}, {0, 1, 5, 4},
                             {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    const CVector3 centre = (p0 + p1) * 0.5f + up * 0.5f;
    std::vector<Tri> faces;
    for (const auto& q : quads) {
        std::vector<Tri> two;
        Quad(two, c[q[0]], c[q[1]], c[q[2]], c[q[3]]);
        for (Tri& tri : two) {
            const CVector3 normal = (tri.c - tri.a).Cross(tri.b - tri.a);
            if (normal.Dot((tri.a + tri.b + tri.c) * (1.0f / 3.0f) - centre) < 0.0f) std::swap(tri.b, tri.c);
            faces.push_back(tri);
        }
    }
    return faces;
}

// The benchmark's and the determinism test's table: a floor inside four walls, inlane guides down
// to two flippers, slingshots above the guides and pop bumpers in the upper half, balls dropped in
// a row near the top. Its physics is a real machine's: a rolling ball's pull down a 6.5 degree
// slope, shots of up to 12 m/s, kicks of about 2 m/s.
inline void BuildArcade(Playfield& f, int balls) {
    static const float kBouncy[4] = {0.7f, 0.0f, 0.0f, 0.0f};
    const float w = 1200.0f, l = 2400.0f;
    f.gravity = {0.0f, -4.332f, -38.022f};
    f.table->mBallSpeedLimit = 2048.0f;
    f.table->mBallFriction = 0.0f;
    f.MakeWithMesh(PB_OBJECTTYPE_FLOOR, "Floor", Floor(-w, -l, w, l, 0.0f));
    f.MakeWithMesh(PB_OBJECTTYPE_COLLISION, "WallLeft", Box({-w - 100, -l, 0}, {-w, l, 300}), kBouncy);
    f.MakeWithMesh(PB_OBJECTTYPE_COLLISION, "WallRight", Box({w, -l, 0}, {w + 100, l, 300}), kBouncy);
    f.MakeWithMesh(PB_OBJECTTYPE_COLLISION, "WallTop", Box({-w, l, 0}, {w, l + 100, 300}), kBouncy);
    f.MakeWithMesh(PB_OBJECTTYPE_COLLISION, "Outlane", Box({-w, -l - 100, 0}, {w, -l, 300}), kBouncy);
    f.MakeWithMesh(PB_OBJECTTYPE_COLLISION, "GuideLeft", Slab(-w, -1450, -440, -1760, 40, 200), kBouncy);
    f.MakeWithMesh(PB_OBJECTTYPE_COLLISION, "GuideRight", Slab(w, -1450, 440, -1760, 40, 200), kBouncy);
    // A kicking object with a mesh, the given push strength and switch, at a position.
    auto kicker = [&f](int type, const char* name, const std::vector<Tri>& faces, float push, CVector3 at,
                       const float* vars) {
        PBObjectDef d = Def(type, name, kBouncy);
        d.position = at;
        d.physics.maxTransferVel = push;
        d.switchNumber = 60;
        for (int i = 0; i < 3; ++i) d.params[i] = vars[i];
        d.collision.given = 1;
        d.collision.shape = kVolumeMesh;
        d.collision.models[0] = f.Mesh(faces);
        d.collision.modelCount = 1;
        f.Make(d);
    };
    // Slingshots above the guides (minimum impact 5).
    const float sling[3] = {5.0f, 0.0f, 0.0f};
    kicker(PB_OBJECTTYPE_SLINGSHOT, "SlingLeft", Slab(-800, -1100, -560, -1480, 60, 150), 340.0f, {}, sling);
    kicker(PB_OBJECTTYPE_SLINGSHOT, "SlingRight", Slab(800, -1100, 560, -1480, 60, 150), 340.0f, {}, sling);
    // Pop bumpers (ring travel 20 at 5 a frame, minimum impact 2).
    const float pop[3] = {20.0f, 5.0f, 2.0f};
    for (int i = 0; i < 3; ++i) {
        const CVector3 at = {-400.0f + 400.0f * float(i), 800.0f + 250.0f * float(i % 2), 0.0f};
        kicker(PB_OBJECTTYPE_POPBUMPER, "Bumper", Box({-60, -60, 0}, {60, 60, 150}), 390.0f, at, pop);
    }
    // Flippers of 40 ms up and 80 ms down, launching at 3.2 to 4.8 m/s.
    const float points[2][8] = {{0.1f, -15.0f, 546.0f, 478.0f, 10.0f, 0.0f, 546.0f, 478.0f},
                                {0.9f, 28.0f, 819.0f, 683.0f, 10.0f, 0.0f, 819.0f, 683.0f}};
    for (int side = 0; side < 2; ++side) {
        const float s = side == 0 ? 1.0f : -1.0f;
        CPBFlipper* flipper =
            f.MakeFlipper(side == 0 ? "FlipperLeft" : "FlipperRight", {-400.0f * s, -1800.0f, 0.0f},
                          -120.0f * s, 60.0f * s, 50.0f * s, 25.0f * s, side == 0, side);
        if (flipper) std::memcpy(flipper->mFlipperPhysics.points, points, sizeof points);
    }
    f.Finish();
    for (int i = 0; i < balls; ++i) f.AddBall({-900.0f + 190.0f * float(i), 2000.0f, 72.0f});
}

// One frame of play: both flippers up for 20 frames of every 90 (the right one 45 frames after
// the left), and a ball that got below the flippers shot in again from the top.
inline void PlayArcade(Playfield& f, int frame) {
    for (int side = 0; side < 2; ++side) {
        CPBFlipperBase* flipper = f.table->mFlippers[side];
        if (!flipper) continue;
        const int phase = (frame + side * 45) % 90;
        if (phase == 0) flipper->OnSolenoid(1, -1);
        if (phase == 20) flipper->OnSolenoid(0, -1);
    }
    for (int i = 0; i < f.table->mBallCount; ++i) {
        CPBBall* ball = f.Ball(i);
        if (ball->GetPosition().y > -2150.0f) continue;
        ball->SetPosition(900.0f - 150.0f * float(i), 2100.0f, 72.0f);
        ball->SetVelocity(PBRandomVector({-300.0f, -300.0f, 0.0f}, {300.0f, 0.0f, 0.0f}));
    }
    f.Frame();
}

} // namespace physics_playfield

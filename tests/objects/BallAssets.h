#pragma once

// Stub ball resources for the ball, attachment and toy tests: an archive packed with rezpack
// whose packages 250 to 258 hold one-node meshes and small bitmaps at the items the balls use,
// a headless renderer on the recording GPU backend, the mesh resource hooks and a model factory
// for the actors. Every mesh's first material names texture 249 until a ball changes it.

#include "engine/CPCHeapManager.h"
#include "engine/CResourceManager.h"
#include "engine/ResourceArchive.h"
#include "engine/RezFixture.h"
#include "objects/BallActors.h"
#include "objects/CPBBall.h"
#include "objects/PBObjectGlobals.h"
#include "objects/PBObjects.h"
#include "platform/BitmapHeader.h"
#include "platform/CPCFactory.h"
#include "platform/FrameTiming.h"
#include "platform/HeadlessRenderer.h"
#include "platform/MeshModel.h"
#include "scene/CActorManager.h"
#include "scene/CBoundingVolumeManager.h"
#include "scene/RenderServices.h"
#include "support/PhysicsPlayfield.h"
#include "table/CPBTable.h"
#include "table/PBObjectRegistry.h"
#include "table/TableGlobals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace ball_assets {

constexpr RSID kBaseTexture = 249;

inline void Put32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char(v >> (8 * i));
}

// One mesh node: three vertices, one triangle, one sub-mesh, `materials` materials naming the
// texture.
inline std::string MeshBytes(uint32_t texture, int materials = 1) {
    using namespace MeshLayout;
    std::string b(kHeaderSize, '\0');
    Put32(b, kMaterialCount, uint32_t(materials));
    Put32(b, kVertexCount, 3);
    b[kVertexFormat] = 1;
    b[kVertexStride] = 32;
    b[kReflectivity] = 80;
    Put32(b, kSubMeshCount, 1);
    Put32(b, kIndexCount, 3);
    b.append(3 * 32, '\0');
    for (uint16_t i = 0; i < 3; ++i) b.append(reinterpret_cast<const char*>(&i), 2);
    std::string sub(16, '\0');
    Put32(sub, 12, 3);
    b += sub;
    for (int m = 0; m < materials; ++m) {
        std::string record(24, '\0');
        Put32(record, 0, texture);
        b += record;
    }
    b.resize((b.size() + 15) & ~size_t(15), '\0');
    return b;
}

inline std::string BitmapBytes() {
    BitmapHeader h{};
    h.width = h.height = 2;
    h.imageWidth = h.imageHeight = 2;
    h.flags2 = 0x4; // drawn opaque
    std::string b(reinterpret_cast<const char*>(&h), sizeof h);
    b.append(16, '\x7F');
    return b;
}

// A manifest package of count entries of one file.
inline std::string Package(int count, int type, const char* file) {
    std::string m = "package\n";
    for (int i = 0; i < count; ++i) m += "entry " + std::to_string(type) + " 0 " + file + "\n";
    return m + "end\n";
}

// The packages 250 to 258 after the base texture at 249.
inline std::string BallManifest() {
    std::string m = "first 249\nentry 141 0 tex.bin\n";
    m += Package(1, 141, "tex.bin");   // 250
    m += Package(9, 142, "mesh.bin");  // 251
    m += Package(80, 141, "tex.bin");  // 252
    m += Package(7, 141, "tex.bin");   // 253
    m += Package(24, 141, "tex.bin");  // 254
    m += Package(40, 142, "mesh.bin"); // 255
    m += Package(3, 141, "tex.bin");   // 256
    m += Package(1, 142, "mesh.bin");  // 257
    m += Package(80, 141, "tex.bin");  // 258
    return m;
}

inline const char* const kGroups[] = {kPBBallAssetsGroup, kPBBallReflectionAssetsGroup, kPBBallHDAssetsGroup,
                                      kPBCustomTextureGroup, kPBCustomRenderTextureGroup};

// Empties every group the balls load under (a group releases one entry per call).
inline void UnloadBallGroups() {
    CResourceManager* resources = CResourceManager::Instance();
    for (const char* group : kGroups)
        for (int i = 0; i < 16; ++i) resources->UnloadGroup(group);
}

inline int SinglesIn(const char* group) {
    int n = 0;
    for (const auto& entry : CResourceManager::Instance()->Singles()) n += entry.group == group;
    return n;
}

// The world: a renderer, the playfield's heaps, resource tables, registry and table, and the
// ball archive.
class BallWorld {
public:
    BallWorld() : renderer(kGpuBackendNull) {
        field = std::make_unique<physics_playfield::Playfield>();
        table = field->table;
        MeshModel_InstallResourceHooks();
        Scene_SetServices({nullptr, nullptr, nullptr, &factory});
        dir.Write("tex.bin", BitmapBytes());
        dir.Write("mesh.bin", MeshBytes(uint32_t(kBaseTexture)));
        ok = renderer.ok && PackArchive(dir, "ball.rez", BallManifest()) &&
             OpenResourceArchive(dir.File("ball.rez").c_str()) != nullptr &&
             LoadResource(kBaseTexture) != nullptr;
        gCurrentTable = table;
        table->mReflectionAlpha = 255;
        gBallFloorLocations[0] = -1000.0f, gBallFloorLocations[1] = 1000.0f;
        gBallFloorLocations[2] = gBallFloorLocations[3] = 0.0f;
    }
    ~BallWorld() {
        UnloadBallGroups();
        field.reset();
        Resource_SetTypeHooks(nullptr);
        MeshModel_ResetForTests();
        Scene_SetServices({});
        PBBall_SetHooks({}); // the front end's answers a test gave the balls
    }
    BallWorld(const BallWorld&) = delete;
    BallWorld& operator=(const BallWorld&) = delete;

    // A ball of the quality as the table load makes it: created, gravity, scale 1, no parent.
    CPBBall* MakeBall(int quality, CVector3 start = {0.0f, 0.0f, 72.0f}) {
        CPBBall* ball = static_cast<CPBBall*>(PBObjects_CreateBall(quality));
        PBBallRenderDesc render = {};
        render.environmentBlend = 0.8f;
        render.mainEnvBlendMode = 3;
        render.reflectionBlendMode = 2;
        ball->Setup(start, {}, 200.0f, render);
        ball->SetRadius(1.0f);
        ball->AttachTo(nullptr);
        return ball;
    }
    template <class T> std::unique_ptr<T> Make(int quality) {
        return std::unique_ptr<T>(static_cast<T*>(MakeBall(quality)));
    }

    TempDir dir;
    HeadlessRenderer renderer;
    CPCFactory factory;
    std::unique_ptr<physics_playfield::Playfield> field;
    CPBTable* table = nullptr;
    bool ok = false;
};

// Texture i of a package.
inline RSID Item(int package, int item) {
    return PBResourceId(package, item);
}

// The texture item that stage 0 of a mesh names, -1 when it names another package.
inline int Stage0Item(void* mesh, int package) {
    const RSID rsid = PBMesh_Stage0Id(mesh);
    return (rsid >> 16) == package ? int(rsid & 0xFFFF) : -1;
}

} // namespace ball_assets

/*
 * Lets scene tests compare what the scene asked for, in order and with arguments, as lines of text
 * in gCalls. SceneTest installs the heap, resource tables, services and hooks before a test and
 * removes them afterwards. The hooks are lambdas without captures, so they work on the globals
 * gCalls, gTable and sFrustum rather than on fixture members. Tests change gTable or the public
 * fields of the doubles to choose the answers the scene gets, and then read the log with
 * TakeCalls.
 */
#pragma once

// Test doubles for the scene: a render state, rendering interface, lighting and factory that
// record every call in one log, models over vertex arrays, game objects, a fake table, and
// resources planted straight into the resource table.

#include "engine/CPCHeapManager.h"
#include "engine/ResourceArchive.h"
#include "scene/CActorManager.h"
#include "scene/CBoundingVolumeManager.h"
#include "scene/RenderServices.h"
#include "scene/SceneGame.h"
#include "scene/ViewFrustum.h"
#include "support/CollisionMeshBytes.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace scene_test {

// An inline variable, so the source files that include this header within one program share a
// single log.
inline std::vector<std::string> gCalls;

// The attribute lets the compiler check the arguments from the second on against the format. It
// sits on a separate declaration because GCC does not accept it after the declarator of a
// definition.
inline void Record(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline void Record(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    // Text beyond 255 characters is cut off, not overrun, so a very long entry would be compared
    // in shortened form.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    gCalls.emplace_back(buffer);
}

// The calls recorded since the last Take, then forgotten.
inline std::vector<std::string> TakeCalls() {
    std::vector<std::string> calls;
    // Swapping with an empty vector hands over the entries and empties the log in one step.
    calls.swap(gCalls);
    return calls;
}

// Compares whole entries: "SetAlpha" does not match "SetAlpha 255".
inline bool Contains(const std::vector<std::string>& calls, const std::string& call) {
    for (const std::string& c : calls)
        if (c == call) return true;
    return false;
}

class RecordingRenderState : public IRenderState {
public:
    // Set to 0 to make SetWorldMatrix and SetAuxMatrix report failure. The call is logged before
    // the answer, so a refused matrix still shows up.
    int acceptMatrices = 1;

    int SetAlpha(uint8_t alpha) override { return Record("SetAlpha %d", alpha), 1; }
    int SetAlphaFloat(float alpha) override { return Record("SetAlphaFloat %.2f", alpha), 1; }
    int RestoreAlpha() override { return Record("RestoreAlpha"), 1; }
    int SetColour(float r, float g, float b) override { return Record("SetColour %g %g %g", r, g, b), 1; }
    int EnableDepthWrite() override { return Record("EnableDepthWrite"), 1; }
    int DisableDepthWrite() override { return Record("DisableDepthWrite"), 1; }
    int DisableDepthTest() override { return Record("DisableDepthTest"), 1; }
    int EnableDepthTest() override { return Record("EnableDepthTest"), 1; }
    int SetWorldMatrix(const CMatrix4* m) override {
        // Elements 12 to 14 are the translation, which is enough to tell objects apart in the log.
        // The matrix must not be null.
        Record("SetWorldMatrix %g %g %g", m->m[12], m->m[13], m->m[14]);
        return acceptMatrices;
    }
    int SetCullNone() override { return Record("SetCullNone"), 1; }
    int SetCullBack() override { return Record("SetCullBack"), 1; }
    int SetBlendMode(int mode) override { return Record("SetBlendMode %d", mode), 1; }
    int SetAuxMatrix(const CMatrix4*) override { return Record("SetAuxMatrix"), acceptMatrices; }
    int ResetUVOffset() override { return Record("ResetUVOffset"), 1; }
    int SetUVOffset(float u, float v) override { return Record("SetUVOffset %.2f %.2f", u, v), 1; }
    int SetObjectParam(float value) override { return Record("SetObjectParam %g", value), 1; }
};

// Records the triangles and the render-list calls; every other operation answers a constant.
class RecordingRenderInterface : public IRenderingInterface {
public:
    int32_t Reserved1() override { return 0; }
    int32_t ResolveScene() override { return 0; }
    int32_t Reserved4() override { return 0; }
    int32_t Reserved5(int32_t) override { return 0; }
    int32_t Reserved6(int32_t, int32_t) override { return 0; }
    int32_t DrawBitmapQuad(BitmapQuad*) override { return 0; }
    int32_t DrawBitmapQuadRotated(BitmapQuad*, float) override { return 0; }
    int32_t Reserved9(int32_t, int32_t, int32_t) override { return 0; }
    void Reserved10(int32_t, int32_t) override {}
    // Mesh draws through this interface succeed without a log entry; those made through the
    // renderer hook are logged.
    int32_t DrawMeshHierarchy(MeshHeader*) override { return 1; }
    int32_t DrawMesh(MeshHeader*) override { return 1; }
    int32_t Reserved13(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int32_t DrawTriangle(const float p[9]) override {
        return Record("DrawTriangle %g %g %g / %g %g %g / %g %g %g", p[0], p[1], p[2], p[3], p[4], p[5], p[6],
                      p[7], p[8]),
               0;
    }
    int32_t Reserved15(int32_t) override { return 0; }
    int32_t Reserved16(int32_t) override { return 0; }
    // The one Reserved operation here that is logged, and it answers 1 where the others with a
    // result answer 0.
    int32_t Reserved17() override { return Record("Reserved17"), 1; }
    int32_t Reserved18() override { return 0; }
};

class RecordingLighting : public ILighting {
public:
    // Returned by both lighting calls; set it to 0 to play a failure.
    int answer = 1;
    int32_t ApplyLightSet(int32_t set) override { return Record("ApplyLightSet %d", set), answer; }
    int32_t BlendLightSets(int32_t set, int32_t second, float weight) override {
        return Record("BlendLightSets %d %d %.2f", set, second, weight), answer;
    }
};

// A model over a vertex array (positions only). Draw records its name and, like the PC model
// after a successful draw, answers 0 unless told otherwise.
class FakeModel : public IModel {
public:
    // GetVertexData hands out this vector's own storage, so adding vertices later can invalidate a
    // pointer obtained earlier.
    std::vector<CVector3> vertices;
    // Only stored and handed back; the model never frees it.
    MeshHeader* mesh = nullptr;
    const char* name = "model";
    int32_t drawAnswer = 0;
    // Reserved10 is counted here instead of logged, so it does not disturb comparisons of the call
    // list.
    int reserved10Calls = 0;

    // An empty model answers null, in step with a vertex count of 0.
    void* GetVertexData() override { return vertices.empty() ? nullptr : vertices.data(); }
    int32_t GetVertexCount() override { return int32_t(vertices.size()); }
    int32_t GetVertexStride() override { return int32_t(sizeof(CVector3)); }
    MeshHeader* SetMeshHeader(MeshHeader* header) override { return mesh = header; }
    int32_t Reserved7(void*) override { return Record("Reserved7 %s", name), 1; }
    int32_t Draw(void*) override { return Record("Draw %s", name), drawAnswer; }
    int32_t Reserved9() override { return 1; }
    int32_t Reserved10() override { return ++reserved10Calls, 1; }
    int32_t Reserved11() override { return 1; }
    MeshHeader* GetMeshHeader() override { return mesh; }
    void SetTexture(int32_t rsid, void*) override { Record("SetTexture %d", rsid); }
};

class FakeFactory : public IFactory {
public:
    // Counts CreateModel calls only; the other two creation methods return null and leave it
    // alone.
    int created = 0;
    const char* GetClassName() const override { return "FakeFactory"; }
    int GetClassId() const override { return 48; }
    IModel* CreateModel(MeshHeader* mesh) override {
        ++created;
        // The factory keeps no pointer to the model, so whoever asked for it has to delete it.
        FakeModel* model = new FakeModel();
        if (model) model->SetMeshHeader(mesh);
        return model;
    }
    IModel* Reserved4(MeshHeader*) override { return nullptr; }
    IModel* CreateInstancedModel(MeshHeader*, int32_t, int32_t) override { return nullptr; }
};

// A game object owning an actor.
class FakeOwner : public IActorOwner {
public:
    int type = 5;
    int enabled = 0;
    // When false, GetCollisionFilter answers null, which plays an object without a filter. isBall
    // does the same for the ball data.
    bool hasFilter = true;
    SCollisionFilter filter = {{0, 0, 0}, {0.0f, 0.0f, 0.0f}, 0, -1, -1, 1};
    bool isBall = false;
    SBallCollision ball = {0, 0, 0, 0};
    int state = 0;
    // Handed out by GetActor but not deleted here, so the test settles the actor's lifetime.
    CActor* actor = nullptr;
    uint32_t texture = 0;

    int GetObjectType() override { return type; }
    int IsEnabled() override { return enabled; }
    // Points into this object, so later edits to filter are seen by anyone who kept the pointer.
    const SCollisionFilter* GetCollisionFilter() override { return hasFilter ? &filter : nullptr; }
    const SBallCollision* GetBallCollision() override { return isBall ? &ball : nullptr; }
    int GetState() override { return state; }
    CActor* GetActor() override { return actor; }
    void SetEnvironmentTexture(uint32_t t) override {
        texture = t;
        Record("SetEnvironmentTexture %d", int(t));
    }
};

// The current table as the scene sees it.
struct FakeTable {
    int loaded = 0;
    int id = 1;
    int ballCount = 0;
    int envMapMode = 1;
    int guiState = 0;
    // May hold more entries than ballCount says, which lets a test tell the two ball hooks apart.
    std::vector<IActorOwner*> balls;
};
inline FakeTable gTable;

// Plants data into the resource table under a global index.
inline void PlantResource(RSID rsid, void* data, uint32_t size, uint16_t type = 1) {
    ResourceRecord* record = nullptr;
    // A failed assertion leaves only this function, not the test that called it, and returning
    // that way requires a void result.
    ASSERT_TRUE(LookupResource(rsid, &record));
    // The table gets the caller's pointer and not a copy, so the buffer must outlive its use.
    record->data = data;
    record->unpackedSize = size;
    record->storedSize = size;
    record->type = type;
    // Null data marks the record as not loaded, which is how TearDown takes a resource back out.
    record->loaded = data ? 1 : 0;
}

// Puts every service in place before a test and takes everything down after it.
class SceneTest : public testing::Test {
protected:
    void SetUp() override {
        gCalls.clear();
        gTable = FakeTable{};
        // The heap comes before the resource tables, and TearDown undoes the two in the opposite
        // order.
        ASSERT_EQ(CPCHeapManager::GetInstance()->PushHeap(kHeapResource), 1);
        ASSERT_EQ(InitResourceTables(), 1);
        Scene_SetServices({&renderState, &renderInterface, &lighting, factory});
        // Static because the hook carries its address, which has to stay valid after SetUp
        // returns.
        static const float kScale = 0.5f;
        SceneRendererHooks renderer = {};
        renderer.frameTimeScale = &kScale;
        renderer.setActorDrawMode = [](int mode) { Record("ActorDrawMode %d", mode); };
        renderer.resetDrawColour = [](int, uint8_t alpha) { return Record("ResetDrawColour %d", alpha), 1; };
        renderer.setWorldMatrix = [](const CMatrix4*) { return Record("RendererWorldMatrix"), 1; };
        renderer.drawMeshHierarchy = [](MeshHeader* node) {
            // Only the low 16 bits of the address are logged, so a node at 0x12345 appears as 9029
            // (0x2345).
            return Record("DrawMeshHierarchy %d", int(reinterpret_cast<intptr_t>(node) & 0xFFFF)), 1;
        };
        renderer.setDiffuseLightingSet = [](int set) { Record("SetDiffuseLightingSet %d", set); };
        Scene_SetRendererHooks(&renderer);
        SceneGameHooks game = {};
        // This and the other table hooks read gTable when called, so a test may change the table
        // at any point.
        game.hasTable = [] { return gTable.loaded; };
        game.tableId = [] { return gTable.id; };
        game.ballCount = [] { return gTable.ballCount; };
        game.ballArraySize = [] { return int(gTable.balls.size()); };
        game.envMapMode = [] { return gTable.envMapMode; };
        game.guiManagerState = [] { return gTable.guiState; };
        // Bounded by the array alone, while getTableBall below is bounded by ballCount too. With
        // ballCount 1 and three balls, index 2 gives a ball here and null there.
        game.ball = [](int i) {
            return i >= 0 && size_t(i) < gTable.balls.size() ? gTable.balls[size_t(i)] : nullptr;
        };
        game.getTableBall = [](int i) {
            return i >= 0 && i < gTable.ballCount && size_t(i) < gTable.balls.size() ? gTable.balls[size_t(i)]
                                                                                     : nullptr;
        };
        game.ballBallCollide = [](SContactInfo*) { return Record("BallBallCollide"), 1; };
        Scene_SetGameHooks(&game);
        // Read before the next line replaces it, so that TearDown can put it back.
        savedFrustumSource = Scene_GetViewFrustumSource();
        Scene_SetViewFrustumSource([]() -> ViewFrustum* { return &sFrustum; });
        sFrustum = ViewFrustum{};
    }

    void TearDown() override {
        // Volumes and actors go first, while the tables, services and hooks they may use are still
        // in place.
        CBoundingVolumeManager::GetInstance()->Clear();
        CActorManager::GetInstance()->Reset();
        CBoundingVolumeManager* manager = CBoundingVolumeManager::GetInstance();
        // These three fields are reset by hand because the manager is a singleton that outlives
        // the test.
        manager->mShowSelected = 0;
        manager->mSelectedIndex = 0;
        manager->mLastContact = SContactInfo{};
        // Planted data lives in the test's own buffers, which may already be gone here. The
        // records let go of it before the tables are freed.
        for (RSID rsid : planted) PlantResource(rsid, nullptr, 0);
        FreeResourceTables();
        CPCHeapManager::GetInstance()->PopHeap();
        // Clearing the services first means they no longer point to the factory when it is deleted
        // below.
        Scene_SetServices({});
        Scene_SetRendererHooks(nullptr);
        Scene_SetGameHooks(nullptr);
        Scene_SetViewFrustumSource(savedFrustumSource);
        delete factory;
        gCalls.clear();
    }

    // Do not resize bytes after planting: the record keeps the address and size taken here.
    // Remembering the index lets TearDown detach the data.
    void Plant(RSID rsid, std::vector<uint8_t>& bytes, uint16_t type = 1) {
        PlantResource(rsid, bytes.data(), uint32_t(bytes.size()), type);
        planted.push_back(rsid);
    }

    RecordingRenderState renderState;
    RecordingRenderInterface renderInterface;
    RecordingLighting lighting;
    // GoogleTest builds a new fixture object for each test, so each starts with its own factory
    // and a created count of 0.
    FakeFactory* factory = new FakeFactory();
    std::vector<RSID> planted;
    ViewFrustumSource savedFrustumSource = nullptr;
    // Static because the frustum hook has no access to the fixture object; SetUp resets it to its
    // default value.
    static inline ViewFrustum sFrustum{};
};

// ---- Byte writers for synthetic resources ----

using collision_mesh_bytes::CollisionMeshBytes;
using collision_mesh_bytes::Put32;
using collision_mesh_bytes::PutFloat;
using collision_mesh_bytes::PutVector;
using collision_mesh_bytes::Triangle;

} // namespace scene_test

// The demo tables that tablebuilder makes at build time, loaded from the packed data with the
// table core's own loader and played with the real objects and ball physics.

#include "DemoTableFixture.h"
#include "support/ScreenProjection.h"

#include "scene/CVisibleObject.h"
#include "scene/SceneCamera.h"

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>

namespace table_builder_test {

using namespace demo_table_fixture;

class TableBuilderTest : public DemoTableTest {};

TEST_P(TableBuilderTest, TheTableLoadsWithItsObjectsMeshesAndDefaults) {
    ASSERT_EQ(Load(), 1) << mTrace.Text();
    CPBTable& t = *mTable;
    // The playfield, the walls and the flippers, with their collision meshes read back.
    ASSERT_EQ(t.mFloorCount, 1);
    EXPECT_EQ(MeshFaces(t.FindObject("Playfield")), 2);
    EXPECT_GT(MeshFaces(t.FindObject("Walls")), 100);
    ASSERT_NE(t.mFlippers[0], nullptr);
    ASSERT_NE(t.mFlippers[1], nullptr);
    EXPECT_STREQ(t.mFlippers[0]->mName, "FlipperLeft");
    EXPECT_FLOAT_EQ(t.mFlippers[0]->mFlipperPhysics.length, 330.0f);
    EXPECT_NE(t.FindObject("Plunger"), nullptr);
    EXPECT_NE(t.FindObject("Drain"), nullptr);
    EXPECT_NE(t.FindObject("VisibleBackglass"), nullptr);
    // The playfield frame measured from the floor: the layout's 2400 x 4800 and a margin.
    EXPECT_NEAR(t.mTableHalfExtents.x, 1400.0f * 0.9f, 1.0f);
    // Balls, gravity and the table's high-score defaults.
    ASSERT_NE(t.mBalls[0], nullptr);
    EXPECT_EQ(t.mBallsPerGame, 3);
    EXPECT_LT(t.mGravity.gravity.z, 0.0f);
    EXPECT_GT(t.mDefaultGrandChampion, t.mDefaultLastHighScore);
    EXPECT_GT(t.mDefaultLastHighScore, 0u);
    // The objects of the rules: the drop tiles and the lamp groups (where their classes exist).
    if (PBObjects_GetClass(PB_OBJECTTYPE_TILE)) {
        EXPECT_NE(t.FindObject("DropTileA"), nullptr);
        EXPECT_NE(t.FindObject("DropTileD"), nullptr);
    }
    if (PBObjects_GetClass(PB_OBJECTTYPE_LAMPSET)) { EXPECT_EQ(t.mLampGroupCount, 3); }
    EXPECT_EQ(mTrace.Text().find("does not exist in rez file"), std::string::npos) << mTrace.Text();
    if (getenv("PB_DUMP")) printf("%s\n", mTrace.Text().c_str());
}

TEST_P(TableBuilderTest, ALaunchedBallReachesTheTopClosesSwitchesAndDrainsInsideThePlayfield) {
    ASSERT_EQ(Load(), 1) << mTrace.Text();
    CPBBall* ball = static_cast<CPBBall*>(mTable->mBalls[0]);
    ASSERT_NE(ball, nullptr);
    const uint32_t saved = RandomGetState();
    RandomSeed(7);
    int drainedAt = -1;
    float highest = -1e9f;
    for (int launch = 0; launch < 6 && mTable->closedSwitches.size() < 3; ++launch) {
        // The ball goes up the plunger lane as pulls of different lengths send it.
        ball->Activate();
        ball->SetPosition(1120.0f, -2000.0f, 72.0f);
        ball->SetVelocity({0.0f, 580.0f + 20.0f * float(launch), 0.0f}); // 3.4 m/s and up
        const int before = mTable->drained;
        for (int frame = 0; frame < 4000 && mTable->drained == before; ++frame) {
            // Both flippers flip now and then to keep the ball in play.
            const int phase = frame % 120;
            for (int side = 0; side < 2; ++side)
                if (phase == 40 * side)
                    mTable->mFlippers[side]->OnSolenoid(1, -1);
                else if (phase == 40 * side + 15)
                    mTable->mFlippers[side]->OnSolenoid(0, -1);
            Frame();
            const CVector3 p = ball->GetPosition();
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "frame " << frame;
            ASSERT_TRUE(std::fabs(p.x) < 1300.0f && p.y > -2800.0f && p.y < 2500.0f && p.z > -10.0f &&
                        p.z < 400.0f)
                << "frame " << frame << ": (" << p.x << ", " << p.y << ", " << p.z << ")";
            highest = std::fmax(highest, p.y);
        }
        if (mTable->drained > before) drainedAt = launch;
    }
    RandomSeed(saved);
    if (getenv("PB_DUMP"))
        for (int n : mTable->closedSwitches) printf("switch %d\n", n);
    EXPECT_GT(highest, 1500.0f) << "the launch reaches the upper playfield";
    EXPECT_GE(drainedAt, 0) << "the ball drains";
    if (PBObjects_GetClass(PB_OBJECTTYPE_PROXIMITY)) {
        EXPECT_FALSE(mTable->closedSwitches.empty()) << "switches close on the way";
    }
}

using screen_projection::Project;
using screen_projection::ScreenPoint;

// The view the table's own frames give the renderer: the table's frame steps the play camera,
// which writes the view camera; the matrices are built from it as the render pass builds them.
TEST_P(TableBuilderTest, ThePlayCameraShowsTheWholePlayfieldFromTheFront) {
    ASSERT_EQ(Load(), 1) << mTrace.Text();
    CPBTable& t = *mTable;
    for (int frame = 0; frame < 200; ++frame) t.Update();
    // The last view of a camera type is the head-tracked one (drawn with the orthographic size,
    // the play camera left out); the player's first view must not be it.
    EXPECT_GE(t.mGameCamera->CountOfType(t.mGameCamera->CurrentCameraType()), 2);
    EXPECT_EQ(gIgnoreUpdateCamera, 0);
    ASSERT_FALSE(t.GetOrthoCamera(nullptr, nullptr)) << "the first view is a perspective one";
    gSceneProjection.orthoWidth = gSceneProjection.orthoHeight = 0.0f;
    Camera_SetScreenProjection(1.0f, 1.0f, 1.0f, 50000.0f);
    Camera_UpdateMatrices();

    const float hw = 1200.0f, hl = 2400.0f;
    auto inView = [](const ScreenPoint& s) {
        return s.w > 0.0f && std::fabs(s.x) < 1.0f && std::fabs(s.y) < 1.0f && s.depth > 0.0f &&
               s.depth < 1.0f;
    };
    const ScreenPoint frontLeft = Project({-hw, -hl, 0}), frontRight = Project({hw, -hl, 0});
    const ScreenPoint backLeft = Project({-hw, hl, 0}), backRight = Project({hw, hl, 0});
    for (const ScreenPoint& s : {frontLeft, frontRight, backLeft, backRight})
        EXPECT_TRUE(inView(s)) << "a playfield corner out of view: " << s.x << ", " << s.y << " (w " << s.w
                               << ")";
    // Seen from the front and above: the front edge at the bottom and wider than the far end,
    // which is at the top; the flippers in the lowest part of the screen.
    EXPECT_LT(frontLeft.y, -0.75f);
    EXPECT_GT(backLeft.y, 0.6f);
    EXPECT_GT(frontRight.x - frontLeft.x, 1.5f * (backRight.x - backLeft.x));
    ASSERT_NE(t.mFlippers[0], nullptr);
    const CVector3 flipper = t.mFlippers[0]->GetActor()->GetPosition();
    EXPECT_LT(Project(flipper).y, -0.45f);
}

// A triangle a mesh's strip draws, in its drawn winding: its vertices' positions and normals.
struct StripTriangle {
    CVector3 position[3], normal[3];
};

// Calls `fn` (sub-mesh, triangle) for every triangle the renderer draws of a mesh, which it draws
// sub-mesh by sub-mesh as triangle strips (the empty triangles that join them left out).
template <class Fn> void ForEachStripTriangle(MeshHeader* node, Fn fn) {
    const uint8_t* root = reinterpret_cast<const uint8_t*>(MeshHeader_Root(node));
    const uint8_t* vertices = static_cast<const uint8_t*>(MeshHeader_VertexData(node));
    const uint16_t* indices = MeshHeader_IndexData(node);
    const uint32_t stride = node->bytes[MeshLayout::kVertexStride];
    const uint32_t vertexCount = MeshHeader_VertexCount(node);
    const uint8_t* subs = root + MeshHeader_Read32(node, MeshLayout::kSubMeshTable);
    for (uint32_t s = 0; s < MeshHeader_Read32(node, MeshLayout::kSubMeshCount); ++s) {
        const uint8_t* sub = subs + s * MeshLayout::kSubMeshSize;
        const uint32_t first = uint32_t(sub[2]) | uint32_t(sub[3]) << 8, count = MeshHeader_Read32(sub, 12);
        for (uint32_t i = 0; i + 2 < count; ++i) {
            const uint16_t a = indices[first + i], b = indices[first + i + 1], c = indices[first + i + 2];
            ASSERT_TRUE(a < vertexCount && b < vertexCount && c < vertexCount);
            if (a == b || b == c || a == c) continue;
            // Every other triangle of a strip has its first two vertices the other way round.
            const uint16_t order[3] = {i % 2 ? b : a, i % 2 ? a : b, c};
            StripTriangle t;
            for (uint32_t k = 0; k < 3; ++k) {
                const uint8_t* v = vertices + size_t(order[k]) * stride;
                std::memcpy(&t.position[k], v, sizeof(CVector3));
                std::memcpy(&t.normal[k], v + 12, sizeof(CVector3));
            }
            fn(s, t);
        }
    }
}

// The renderer draws a mesh's sub-meshes as triangle strips: every triangle a strip of the demo
// table's meshes draws (empty ones aside) must lie in the plane of the face its vertices were
// made for, or the table shows slivers running across it.
TEST_P(TableBuilderTest, EveryMeshDrawsOnlyTheFacesItWasMadeOf) {
    ASSERT_EQ(Load(), 1) << mTrace.Text();
    const int slot = KeyedFile_Open(mTable->mEnumFileName, "PC11\\Resource\\Tables");
    ASSERT_GE(slot, 0);
    const int package = KeyedFile_GetValueById((std::string("T") + GetParam().name + "Meshes").c_str(), slot);
    KeyedFile_CloseSlot(slot);
    ASSERT_GT(package, 0);
    int meshes = 0, triangles = 0;
    for (int item = 0; item < GetPackageResourceCount(RSID(uint32_t(package) << 16)); ++item) {
        const RSID id = RSID((uint32_t(package) << 16) + uint32_t(item));
        ResourceRecord* record = nullptr;
        if (!LookupResource(id, &record) || !record || record->type != 142) continue;
        auto* node = static_cast<MeshHeader*>(LoadResource(id));
        ASSERT_NE(node, nullptr) << "mesh " << item;
        ++meshes;
        int strip = 0;
        ForEachStripTriangle(node, [&](uint32_t s, const StripTriangle& t) {
            CVector3 n = (t.position[1] - t.position[0]).Cross(t.position[2] - t.position[0]);
            if (n.LengthSquared() < 1e-6f) return;
            n.Normalize();
            ++triangles;
            for (uint32_t k = 0; k < 3; ++k)
                EXPECT_GT(std::fabs(n.Dot(t.normal[k])), 0.99f)
                    << "mesh " << item << ", sub-mesh " << s << ": strip triangle " << strip
                    << " crosses faces";
            ++strip;
        });
        if (HasFailure()) return;
    }
    EXPECT_GT(meshes, 20);
    EXPECT_GT(triangles, 1000);
}

// The lamps' pictures lie in one plane just over the playfield, and the squares of lamps closer
// together than their glows overlap there (Penhallow's column of pattern lamps, Estrovel's row of
// four). They are decals: tested against the depth but not writing it, each drawn once. Written
// into the depth, the picture drawn later fought the transparent border of the one before it and,
// seen at a low angle (the close view behind the table menu), showed the playfield's dark paint in
// lines through its insert; not writing it, a picture with its back face too is blended twice.
TEST_P(TableBuilderTest, TheLampsPicturesAreDrawnOverThePlayfieldOnceWithoutWritingTheDepth) {
    ASSERT_EQ(Load(), 1) << mTrace.Text();
    if (!PBObjects_GetClass(PB_OBJECTTYPE_LAMPSET)) GTEST_SKIP() << "no lamp set class in this build";
    ASSERT_EQ(mTable->mLampGroupCount, 3);
    for (int group = 0; group < mTable->mLampGroupCount; ++group) {
        const std::string name = "Lamps" + std::to_string(group);
        CPBTableObject* lamps = mTable->FindObject(name.c_str());
        ASSERT_NE(lamps, nullptr) << name;
        ASSERT_NE(lamps->GetActor(), nullptr) << name;
        CVisibleModelObject* visible = lamps->GetActor()->GetVisible();
        ASSERT_NE(visible, nullptr) << name;
        EXPECT_EQ(visible->TestFlags(kVisNoDepthWrite), 1) << name << " writes the depth";
        EXPECT_EQ(visible->TestFlags(kVisNoDepthTest), 0)
            << name << " is drawn over the parts in front of it";
        ASSERT_NE(visible->GetModel(), nullptr) << name;
        MeshHeader* mesh = visible->GetModel()->GetMeshHeader();
        ASSERT_NE(mesh, nullptr) << name;
        // No point of a picture is covered by two of its triangles: none faces down.
        int up = 0, down = 0;
        ForEachStripTriangle(mesh, [&](uint32_t, const StripTriangle& t) {
            const CVector3 n = (t.position[1] - t.position[0]).Cross(t.position[2] - t.position[0]);
            if (t.position[0].z < 0.0f || n.LengthSquared() < 1e-6f) return; // an empty group's mark
            ++(n.z > 0.0f ? up : down);
        });
        EXPECT_GT(up, 0) << name;
        EXPECT_EQ(down, 0) << name << ": triangles facing down under the pictures";
    }
}

INSTANTIATE_TEST_SUITE_P(DemoTables, TableBuilderTest, testing::ValuesIn(kTables), TableName);

} // namespace table_builder_test

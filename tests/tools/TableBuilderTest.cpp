// The demo tables that tablebuilder makes at build time, loaded from the packed data with the
// table core's own loader and played with the real objects and ball physics.

#include "DemoTableFixture.h"

#include "scene/SceneCamera.h"

#include <cmath>
#include <ostream>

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
    if (PBObjects_GetClass(PB_OBJECTTYPE_LAMPSET)) EXPECT_EQ(t.mLampGroupCount, 3);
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
    if (PBObjects_GetClass(PB_OBJECTTYPE_PROXIMITY))
        EXPECT_FALSE(mTable->closedSwitches.empty()) << "switches close on the way";
}

// A table point through the view and projection the renderer is handed: x and y in the screen's
// -1 to 1 range (y up), the depth (0 to 1 between the far and the near plane) and w (positive in
// front of the eye).
struct ScreenPoint {
    float x, y, depth, w;
};
ScreenPoint Project(const CVector3& p) {
    const float in[4] = {p.x, p.y, p.z, 1.0f};
    float view[4], clip[4];
    const CMatrix4& v = gSceneProjection.view;
    const CMatrix4& m = gSceneProjection.projection;
    for (int c = 0; c < 4; ++c)
        view[c] = in[0] * v.m[c] + in[1] * v.m[4 + c] + in[2] * v.m[8 + c] + in[3] * v.m[12 + c];
    for (int c = 0; c < 4; ++c)
        clip[c] = view[0] * m.m[c] + view[1] * m.m[4 + c] + view[2] * m.m[8 + c] + view[3] * m.m[12 + c];
    return {clip[0] / clip[3], clip[1] / clip[3], clip[2] / clip[3], clip[3]};
}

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

INSTANTIATE_TEST_SUITE_P(DemoTables, TableBuilderTest, testing::ValuesIn(kTables), TableName);

} // namespace table_builder_test

/*
 * Checks how the camera turns a screen size and a view position into matrices and screen points,
 * and what it hands to the renderer. The order is Camera_InitDefaults, Camera_SetScreenProjection,
 * Camera_UpdateMatrices and then Camera_ProjectToScreen. They share gViewCamera and
 * gSceneProjection, so a change to either global needs a new Camera_UpdateMatrices before it shows
 * in the matrices. The platform recorder supplies the screen size and keeps the last matrices the
 * renderer received.
 */
#include "scene/HeadTrack.h"
#include "scene/SceneCamera.h"
#include "ScenePlatformRecorder.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace scene_camera_test {

namespace rec = platform_recorder;

// Puts the camera globals back to known values before a test, since they outlive it.
class SceneCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must precede the projection call below, which reads the screen size from the recorder.
        rec::Install();
        HeadTrack_ResetForTests();
        // Zero sizes select the perspective projection.
        gSceneProjection.orthoWidth = gSceneProjection.orthoHeight = 0.0f;
        ASSERT_EQ(Camera_InitDefaults(), 1);
        Camera_SetScreenProjection(1.0f, 1.0f, 1.0f, 50000.0f);
    }
    void TearDown() override {
        // Nothing in SetUp clears this flag, so a mirrored view would carry over into later tests.
        gSceneProjection.mirrorView = 0;
        ScenePlatform_SetHooks(nullptr);
    }
};

// Row vector times row-vector matrix, with w.
void Transform4(const float p[4], const CMatrix4& m, float out[4]) {
    // Leaves out the division by w, because the caller needs w itself to check depth.
    for (int c = 0; c < 4; ++c)
        out[c] = p[0] * m.m[c] + p[1] * m.m[4 + c] + p[2] * m.m[8 + c] + p[3] * m.m[12 + c];
}

TEST_F(SceneCameraTest, ScreenShapesGiveTheShorterSideFourThirds) {
    struct Case {
        uint16_t w, h;
        int nineBySixteen;
        float horizontal, vertical;
    };
    // The longer side gets 4/3 times short over long: 1080 / 1920 = 0.5625 gives 0.75, and 1024 /
    // 1280 = 0.8 gives about 1.067. The flag is set for 16:9 in either orientation.
    const Case cases[] = {
        {1920, 1080, 1, 0.5625f * 1.3333334f, 1.3333334f},
        {1080, 1920, 1, 1.3333334f, 0.5625f * 1.3333334f},
        {1280, 1024, 0, 0.8f * 1.3333334f, 1.3333334f},
        {800, 800, 0, 1.3333334f, 1.3333334f}, // square: the portrait branch
    };
    for (const Case& c : cases) {
        rec::gWidth = c.w, rec::gHeight = c.h;
        ASSERT_EQ(Camera_SetScreenProjection(1.0f, 2.0f, 1.0f, 50000.0f), 1);
        const SceneProjection& s = gSceneProjection;
        EXPECT_EQ(s.isNineBySixteen, c.nineBySixteen) << c.w << "x" << c.h;
        EXPECT_NEAR(s.horizontalFactor, c.horizontal, 1e-5f) << c.w << "x" << c.h;
        // The second argument of the call, 2, scales the vertical factor only.
        EXPECT_NEAR(s.verticalFactor, c.vertical * 2.0f, 1e-5f) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(s.halfWidth, c.w * 0.5f);
        EXPECT_FLOAT_EQ(s.scaledHeight, s.verticalFactor * c.h);
    }
}

TEST_F(SceneCameraTest, DefaultCameraPutsThePivotAtTheScreenCentre) {
    EXPECT_FLOAT_EQ(gViewCamera.y, -6.0f);
    EXPECT_FLOAT_EQ(gViewCamera.angleX, 119.18f);
    ASSERT_EQ(Camera_UpdateMatrices(), 1);
    CVector3 out;
    const CVector3 pivot = {gViewCamera.x, gViewCamera.y, gViewCamera.z};
    Camera_ProjectToScreen(&pivot, &out);
    EXPECT_NEAR(out.x, 960.0f, 1e-3f);
    EXPECT_NEAR(out.y, 540.0f, 1e-3f);
    // The z result is the depth in front of the eye, not a value from 0 to 1.
    EXPECT_NEAR(out.z, 100.25f, 1e-3f);

    // The renderer got the transposes of V and P.
    ASSERT_EQ(rec::gViewCalls, 1);
    ASSERT_EQ(rec::gProjectionCalls, 1);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_FLOAT_EQ(rec::gLastView[c * 4 + r], gSceneProjection.view.m[r * 4 + c]);
            EXPECT_FLOAT_EQ(rec::gLastProjection[c * 4 + r], gSceneProjection.projection.m[r * 4 + c]);
        }
    }
}

TEST_F(SceneCameraTest, ProjectionMapsNearToOneAndFarToZero) {
    Camera_UpdateMatrices();
    const CMatrix4& P = gSceneProjection.projection;
    for (float z : {1.0f, 50000.0f}) {
        const float v[4] = {0.0f, 0.0f, z, 1.0f};
        float clip[4];
        Transform4(v, P, clip);
        // Depth is reversed: the near plane at 1 maps to 1 and the far plane at 50000 to 0.
        EXPECT_NEAR(clip[2] / clip[3], z == 1.0f ? 1.0f : 0.0f, 1e-5f) << z;
    }
    // View y grows downwards, clip y upwards.
    EXPECT_LT(P.m[5], 0.0f);

    // Orthographic only with both sizes set.
    gSceneProjection.orthoHeight = 600.0f;
    Camera_UpdateMatrices();
    // With only the height set the view stays perspective: m[11] = 1 copies view z into w.
    // Orthographic has 0 there and m[15] = 1, so w is constant.
    EXPECT_EQ(gSceneProjection.projection.m[11], 1.0f);
    gSceneProjection.orthoWidth = 800.0f;
    Camera_UpdateMatrices();
    EXPECT_EQ(gSceneProjection.projection.m[11], 0.0f);
    EXPECT_EQ(gSceneProjection.projection.m[15], 1.0f);
    EXPECT_FLOAT_EQ(gSceneProjection.projection.m[0], 2.0f / 800.0f);
    gSceneProjection.orthoWidth = gSceneProjection.orthoHeight = 0.0f;
}

TEST_F(SceneCameraTest, MirrorModeMirrorsProjectedPointsAboutTheCentreLine) {
    const CVector3 point = {3.0f, -2.0f, 1.0f};
    CVector3 plain, mirrored;
    Camera_UpdateMatrices();
    Camera_ProjectToScreen(&point, &plain);
    gSceneProjection.mirrorView = 1;
    Camera_UpdateMatrices();
    Camera_ProjectToScreen(&point, &mirrored);
    // The two offsets from the centre line at x = 960 must be equal and opposite.
    EXPECT_NEAR(plain.x - 960.0f, 960.0f - mirrored.x, 1e-2f);
    EXPECT_NEAR(plain.y, mirrored.y, 1e-3f);
    EXPECT_NEAR(plain.z, mirrored.z, 1e-4f);
    // A point on the centre line would pass the mirror check without proving anything.
    EXPECT_GT(std::fabs(plain.x - 960.0f), 1.0f);
}

TEST_F(SceneCameraTest, PointOnTheEyePlaneUsesTheLargestFloat) {
    // No rotation and a distance of 10, so view z is simply world z + 10.
    gViewCamera = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 10.0f, 1.0f};
    Camera_UpdateMatrices();
    // Straight view: view z is world z plus the distance.
    const CVector3 onPlane = {1.0f, 0.0f, -10.0f};
    CVector3 out;
    Camera_ProjectToScreen(&onPlane, &out);
    EXPECT_EQ(out.z, 0.0f);
    EXPECT_TRUE(std::isinf(out.x) && out.x < 0.0f); // halfWidth - FLT_MAX * sx, sx > 0
    // The y offset is 0, and 0 times the largest float stays 0. A true infinity would turn it into
    // NaN.
    EXPECT_FLOAT_EQ(out.y, 540.0f);

    // Behind the eye the point is mirrored through the centre.
    const CVector3 behind = {1.0f, 0.0f, -20.0f};
    // View z is -20 + 10 = -10. The negative depth flips the sign of the offset, so x lands on the
    // other side of the centre.
    Camera_ProjectToScreen(&behind, &out);
    EXPECT_LT(out.z, 0.0f);
    EXPECT_GT(out.x, 960.0f);
}

TEST_F(SceneCameraTest, RendererMatricesOfTheCallerLeaveTheGlobalOnesAlone) {
    Camera_UpdateMatrices();
    const CMatrix4 view = gSceneProjection.view;
    CMatrix4 a = {}, b = {};
    // Distinct entries make a skipped transpose visible: the renderer's view element 1 must be
    // 104, not 101.
    for (int k = 0; k < 16; ++k) a.m[k] = static_cast<float>(k), b.m[k] = static_cast<float>(100 + k);
    ASSERT_EQ(Camera_SetRendererMatrices(&a, &b), 1);
    EXPECT_EQ(rec::gLastView[1], b.m[4]);       // view = transpose of b
    EXPECT_EQ(rec::gLastProjection[1], a.m[4]); // projection = transpose of a
    EXPECT_EQ(std::memcmp(&view, &gSceneProjection.view, sizeof view), 0);
}

} // namespace scene_camera_test

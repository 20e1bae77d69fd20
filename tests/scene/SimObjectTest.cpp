#include "scene/CSimObject.h"
#include "scene/CVisibleObject.h"

#include "SceneFixture.h"

#include <gtest/gtest.h>

namespace sim_object_test {

using namespace scene_test;

TEST(SimObjectTest, RotationBuildsTheOrientationXThenYThenZ) {
    CSim3DObject o;
    EXPECT_EQ(o.GetMass(), 0.0f);
    EXPECT_EQ(o.GetOrientation()->w, 0.0f); // not the identity until a rotation is set
    CMatrix4 m;
    o.GetRotationMatrix(&m);
    for (float v : m.m) EXPECT_EQ(v, 0.0f);

    o.SetRotation({90.0f, 0.0f, 0.0f});
    EXPECT_NEAR(o.mOrientation.x, 0.7071068f, 1e-6f);
    EXPECT_NEAR(o.mOrientation.w, 0.7071068f, 1e-6f);
    o.SetRotation({0.0f, 0.0f, 90.0f});
    EXPECT_NEAR(o.mOrientation.z, 0.7071068f, 1e-6f);
    EXPECT_NEAR(o.mOrientation.w, 0.7071068f, 1e-6f);
    o.GetRotationMatrix(&m);
    EXPECT_NEAR(m.m[1], 1.0f, 1e-6f); // x turns onto y

    // An orientation set directly changes the angles but not the matrix.
    o.SetOrientation({0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_NEAR(o.GetRotation()->z, 0.0f, 1e-4f);
    CMatrix4 after;
    o.GetRotationMatrix(&after);
    EXPECT_NEAR(after.m[1], 1.0f, 1e-6f);
}

TEST(SimObjectTest, IntegrateMovesByTheFrameStepAndDragNeedsAMass) {
    CSimMovable3DObject o;
    o.mOrientation = {1.0f, 2.0f, 3.0f, 4.0f};
    o.Integrate();
    EXPECT_EQ(o.mOrientation.x, 1.0f); // nothing moved: no rebuild

    o.SetVelocity({1.0f, 0.0f, 0.0f});
    o.Integrate(); // dt 0.5
    EXPECT_FLOAT_EQ(o.mPosition.x, 0.5f);
    EXPECT_EQ(o.mOrientation.x, 1.0f); // pure translation

    o.SetAngularVelocity({0.0f, 0.0f, 10.0f});
    o.Integrate();
    EXPECT_FLOAT_EQ(o.mRotation.z, 5.0f);
    EXPECT_NEAR(o.mOrientation.w * o.mOrientation.w + o.mOrientation.z * o.mOrientation.z, 1.0f, 1e-5f);

    o.SetDrag(3, 9.0f, 2.0f);
    EXPECT_FLOAT_EQ(o.mDragCoefficient, 1.05f);
    EXPECT_FLOAT_EQ(o.mDragArea, 2.0f);
    o.SetDrag(6, 9.0f, 2.0f);
    EXPECT_FLOAT_EQ(o.mDragCoefficient, 9.0f);
    o.SetDrag(7, 1.0f, 1.0f); // no such model: unchanged
    EXPECT_FLOAT_EQ(o.mDragCoefficient, 9.0f);

    o.Integrate(); // mass 0: no drag, no division by zero
    EXPECT_FLOAT_EQ(o.mAcceleration.x, 0.0f);
    o.SetMass(2.0f);
    o.Integrate();
    EXPECT_LT(o.mAcceleration.x, 0.0f); // drag acts against the motion and stays in the acceleration

    o.ResetMotion();
    EXPECT_EQ(o.GetVelocity()->x, 0.0f);
    EXPECT_EQ(o.GetAcceleration()->x, 0.0f);
    EXPECT_FLOAT_EQ(o.mDragCoefficient, 9.0f);
}

TEST(VisibleObjectTest, FlagsFollowTintAlphaAndDepthMode) {
    CVisibleModelObject v;
    v.SetTint(128, 128, 127);
    EXPECT_EQ(v.TestFlags(kVisTinted), 1);
    v.SetTint(128, 128, 128);
    EXPECT_EQ(v.TestFlags(kVisTinted), 0);
    v.SetAlpha(254);
    EXPECT_EQ(v.TestFlags(kVisTranslucent), 1);
    v.SetAlpha(255);
    EXPECT_EQ(v.TestFlags(kVisTranslucent), 0);
    v.SetDepthMode(3);
    EXPECT_EQ(v.mFlags, kVisNoDepthWrite | kVisNoDepthTest);
    v.SetDepthMode(4);
    EXPECT_EQ(v.mFlags, kVisNoDepthWrite | kVisNoDepthTest);
    v.SetDepthMode(0);
    EXPECT_EQ(v.mFlags, 0u);
    v.SetFlags(0x80000000u, 1);
    EXPECT_EQ(v.TestFlags(0x80000000u), 1);
    v.SetBackCull(0);
    EXPECT_EQ(v.TestFlags(kVisNoBackCull), 1);
    v.SetModel(nullptr); // without a model: harmless
    EXPECT_EQ(v.mModel, nullptr);
}

using ModelTest = SceneTest;

TEST_F(ModelTest, ModelRsidsLoadAndPlacementIsNormalised) {
    EXPECT_EQ(ModelRsid(5, -1), 5);
    EXPECT_EQ(ModelRsid(5, 2), 0x00050002);

    // A mesh header whose placement record has scale (0, 2, 0) and rotation (0, 0, 0, 0).
    std::vector<uint8_t> mesh(264, 0);
    PutFloat(mesh, 48 + 20, 2.0f);
    Plant(7, mesh, 142);
    CVisibleModelObject v;
    v.SetModelRSID(7, -1);
    ASSERT_NE(v.mModel, nullptr);
    EXPECT_EQ(v.mModel->GetMeshHeader(), reinterpret_cast<MeshHeader*>(mesh.data()));
    float placement[7];
    std::memcpy(placement, mesh.data() + 48, sizeof placement);
    EXPECT_FLOAT_EQ(placement[3], 1.0f); // identity rotation
    EXPECT_FLOAT_EQ(placement[4], 1.0f);
    EXPECT_FLOAT_EQ(placement[5], 2.0f);
    EXPECT_FLOAT_EQ(placement[6], 1.0f);

    // A header whose rotation already is a quaternion keeps it.
    PutFloat(mesh, 48, 0.5f);
    v.PrepareModelResource(reinterpret_cast<MeshHeader*>(mesh.data()));
    std::memcpy(placement, mesh.data() + 48, sizeof placement);
    EXPECT_FLOAT_EQ(placement[0], 0.5f);

    // An RSID that names nothing leaves the model alone but stores group and index.
    IModel* before = v.mModel;
    v.SetModelRSID(9, 3);
    EXPECT_EQ(v.mModel, before);
    EXPECT_EQ(v.mModelGroup, 9);
    EXPECT_EQ(v.mModelIndex, 3);

    v.SetTexture(7);
    EXPECT_TRUE(Contains(TakeCalls(), "SetTexture 7"));

    // A detail list longer than the table keeps its first ten levels.
    float distances[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    v.SetModelList(12, 0, distances, 7);
    EXPECT_EQ(v.mDetailCount, kMaxDetailLevels);
}

} // namespace sim_object_test

/*
 * Builds special balls from descriptors and checks what the descriptor settles: meshes, sizes,
 * shadow, and which of the optional actors exist. SecondBall fills a descriptor, and MakeSpecial
 * loads the packages, creates the ball from it and sets scale 1. Each test first sets up a
 * BallWorld and stops if that failed, since the resource calls that follow rely on it.
 */
#include "BallAssets.h"

#include "objects/CPBBallSpecial.h"
#include "scene/CBoundingSphere.h"
#include "scene/CStaticActor.h"

#include <memory>

namespace ball_special_test {

using namespace ball_assets;

// The table module that makes special balls has their packages loaded.
std::unique_ptr<CPBBallSpecial> MakeSpecial(const PBSpecialBallDesc& desc, CVector3 start) {
    // The descriptor meshes used here sit in package 255 and the custom texture in 256, both
    // inside this range, so the load comes before Create.
    CResourceManager::Instance()->LoadResourceRange(253, 257, kPBBallAssetsGroup);
    std::unique_ptr<CPBBallSpecial> ball(new CPBBallSpecial());
    ball->Create(start, {}, 200.0f, &desc);
    ball->SetRadius(1.0f);
    return ball;
}

// The second ball of the table that uses two: ball, reflection and shell meshes of its own.
PBSpecialBallDesc SecondBall() {
    // The empty braces zero every field not set below, so a mesh left out reads as 0, which stands
    // for "no such actor".
    PBSpecialBallDesc d = {};
    d.ballMesh = Item(255, 20);
    d.reflectionMesh = Item(255, 21);
    d.shellMesh = Item(255, 22);
    d.shadowScale = 5.0f;
    d.radius = 139.5f;
    d.shadowDrop = 67.5f;
    return d;
}

TEST(CPBBallSpecialTest, TheDescriptorFixesMeshesShadowAndSize) {
    BallWorld w;
    ASSERT_TRUE(w.ok);
    auto ball = MakeSpecial(SecondBall(), {100.0f, 200.0f, 300.0f});
    EXPECT_EQ(ball->mPowerBall, 1);
    ASSERT_NE(ball->mBallModel, nullptr);
    EXPECT_EQ(ball->mBallModel, LoadResource(Item(255, 20)));
    EXPECT_EQ(PBActor_Mesh(ball->BallActor()), ball->mBallModel);
    EXPECT_EQ(PBActor_Mesh(ball->Reflection()), LoadResource(Item(255, 21)));
    EXPECT_STREQ(ball->Reflection()->mName, "BallReflectionActor");
    EXPECT_STREQ(ball->Shell()->mName, "BallShellActor");
    EXPECT_EQ(ball->Shell()->mDrawPriority, 2451u);
    EXPECT_FLOAT_EQ(ball->mSphere->mRadius, 139.5f);
    EXPECT_FLOAT_EQ(ball->mRadius, 139.5f);
    // The roll factor is degrees per unit rolled, taken from the descriptor's radius: 360 / (2 x
    // pi x 139.5) is about 0.4107.
    EXPECT_NEAR(ball->mRollFactor, 360.0f / (2.0f * 3.14159265f * 139.5f), 1e-6f);

    ball->SetVisible(1);
    ball->SetPosition(100.0f, 200.0f, 300.0f);
    EXPECT_FLOAT_EQ(ball->mShadow->GetPosition().z, 232.5f) << "67.5 below the centre";
    EXPECT_FLOAT_EQ(ball->mShadow->GetScale()->x, 5.0f);
    // The reflection hangs two radii below the centre: 300 - 2 x 139.5 = 21.
    EXPECT_FLOAT_EQ(ball->Reflection()->GetPosition().z, 21.0f) << "279 below the centre";
    EXPECT_EQ(ball->Reflection()->GetVisible()->mColour.a, 5);
    EXPECT_FLOAT_EQ(ball->Shell()->GetPosition().z, 300.0f);

    // Scale 2 reaches the ball, its reflection and the shadow (5 x 2 = 10), while the shell and
    // the collision sphere keep their size.
    ball->SetRadius(2.0f);
    EXPECT_FLOAT_EQ(ball->BallActor()->GetVisible()->GetScale()->x, 2.0f);
    EXPECT_FLOAT_EQ(ball->Reflection()->GetVisible()->GetScale()->x, 2.0f);
    EXPECT_FLOAT_EQ(ball->mShadow->GetScale()->x, 10.0f);
    EXPECT_FLOAT_EQ(ball->Shell()->GetVisible()->GetScale()->x, 1.0f);
    EXPECT_FLOAT_EQ(ball->mSphere->mRadius, 139.5f);
}

TEST(CPBBallSpecialTest, WithoutReflectionAndShellEveryOperationSkipsThem) {
    BallWorld w;
    ASSERT_TRUE(w.ok);
    PBSpecialBallDesc d = SecondBall();
    // Mesh id 0 leaves the actor pointer null, so each call below has to get past two null actors
    // and still reach the shadow and the ball.
    d.reflectionMesh = 0;
    d.shellMesh = 0;
    auto ball = MakeSpecial(d, {0.0f, 0.0f, 100.0f});
    EXPECT_EQ(ball->Reflection(), nullptr);
    EXPECT_EQ(ball->Shell(), nullptr);
    ball->SetVisible(1);
    ball->SetPosition(10.0f, 20.0f, 30.0f);
    ball->SetEnvMap(7);
    ball->SetDrawPriority(100);
    ball->UpdateVisuals({-10.0f, 0.0f, 0.0f});
    ball->AttachTo(nullptr);
    ball->RenderActors();
    EXPECT_TRUE(PBActor_IsVisible(ball->mShadow));
    EXPECT_EQ(ball->mShadow->mDrawPriority, 100u);
    EXPECT_EQ(ball->BallActor()->mEnvironmentMap, 7u);
}

TEST(CPBBallSpecialTest, TheChoiceOfTextureOnlyReleases) {
    BallWorld w;
    ASSERT_TRUE(w.ok);
    auto ball = MakeSpecial(SecondBall(), {});
    void* mesh = ball->mBallModel;
    const RSID before = PBMesh_Stage0Id(mesh);
    ball->SetTexture(12);
    EXPECT_EQ(PBMesh_Stage0Id(mesh), before);
    EXPECT_EQ(SinglesIn(kPBCustomTextureGroup), 0);
    // Puts one texture into the custom group so that the release by SetTexture(-1) can be seen;
    // the group was empty after SetTexture(12).
    CResourceManager::Instance()->LoadResource(Item(252, 5), kPBCustomTextureGroup);
    ASSERT_EQ(SinglesIn(kPBCustomTextureGroup), 1);
    ball->SetTexture(-1);
    EXPECT_EQ(SinglesIn(kPBCustomTextureGroup), 0);
    ball->SetCustomTexture(Item(256, 1), 0.4f);
    EXPECT_EQ(PBMesh_Stage0Id(mesh), Item(256, 1));
    EXPECT_FLOAT_EQ(ball->GetReflection(), 0.4f);
}

} // namespace ball_special_test

/*
 * Checks the ball variant that draws its own copy of the ball mesh, from creation through texture
 * choice to destruction. SetTexture() is the hub: one index decides the ball's mesh and texture,
 * the attachment's kind, the reflection strength, the shadow's texture and the specular colour of
 * light set 0. The shadow mesh and the lights do not belong to the ball, so the tests read them
 * through LoadResource() and the Lights object.
 */
#include "BallAssets.h"

#include "objects/CPBBallAttachment.h"
#include "objects/CPBBallHD.h"
#include "platform/CPCLighting.h"
#include "scene/CBoundingSphere.h"
#include "scene/CStaticActor.h"

#include <cmath>
#include <memory>

namespace ball_hd_test {

using namespace ball_assets;

// Light set 0 and "Def_Ball" with a specular colour of its own.
struct Lights : CPCLighting {
    Lights() {
        // Added first, so it gets index 0, the set that Specular() reads. Its own colours are
        // zero, so a non-zero specular value there must have come from "Def_Ball".
        LightSet first = {};
        std::strcpy(first.name, "Table");
        AddLightSet(&first);
        LightSet def = {};
        def.lights.specular[0] = 0.5f, def.lights.specular[1] = 0.6f, def.lights.specular[2] = 0.7f;
        def.lights.specular[3] = 20.0f;
        std::strcpy(def.name, "Def_Ball");
        AddLightSet(&def);
        Table_SetLighting(this);
    }
    // Takes the pointer back, or the table would keep one to a destroyed object.
    ~Lights() override { Table_SetLighting(nullptr); }
    float Specular(int i) { return GetLightSet(0)->lights.specular[i]; }
};

TEST(CPBBallHDTest, CreatesItsActorsHiddenOnAMeshCopyOfItsOwn) {
    BallWorld w;
    ASSERT_TRUE(w.ok);
    auto a = w.Make<CPBBallHD>(2);
    auto b = w.Make<CPBBallHD>(2);
    EXPECT_STREQ(a->BallActor()->mName, "BallActor0");
    EXPECT_STREQ(b->BallActor()->mName, "BallActor1");
    EXPECT_STREQ(a->Reflection()->mName, "BallReflectionActor");
    EXPECT_STREQ(a->mShadow->mName, "BallShadowActor");

    // Each HD ball draws its own copy of the ball mesh, which carries its own texture.
    void* shared = LoadResource(Item(255, 0));
    ASSERT_NE(a->mBallModel, nullptr);
    EXPECT_NE(a->mBallModel, shared);
    EXPECT_NE(a->mBallModel, b->mBallModel);
    EXPECT_EQ(PBActor_Mesh(a->BallActor()), a->mBallModel);
    EXPECT_EQ(PBActor_Mesh(a->Reflection()), a->mBallModel);
    EXPECT_EQ(PBActor_Mesh(a->mShadow), LoadResource(Item(255, 5)));
    EXPECT_EQ(Stage0Item(a->mBallModel, 252), 0);
    // The shared mesh still has its base texture: the ball's choice went onto the copy only.
    EXPECT_EQ(PBMesh_Stage0Id(shared), kBaseTexture);

    for (CActor* actor : {a->BallActor(), a->Reflection(), static_cast<CActor*>(a->mShadow)})
        EXPECT_FALSE(PBActor_IsVisible(actor));
    EXPECT_EQ(a->BallActor()->mDrawPriority, 2452u);
    EXPECT_EQ(a->Reflection()->mDrawPriority, 2598u);
    EXPECT_EQ(a->Reflection()->GetVisible()->mBlendMode, kPBBlendAdditive);
    EXPECT_TRUE(a->mShadow->TestFlags(kVisNoDepthTest | kVisNoDepthWrite));
    EXPECT_FLOAT_EQ(a->BallActor()->mReflectionAmount, 0.8f);
    EXPECT_EQ(a->BallActor()->mReflectionBlendMode, 3);

    ASSERT_NE(a->mSphere, nullptr);
    EXPECT_FLOAT_EQ(a->mSphere->mRadius, 72.0f);
    EXPECT_EQ(a->mSphere->mEnabled, 0);
    // Degrees of turn per unit rolled, 180 / (pi * 72) for the radius of 72; rolling 10 units
    // turns the ball by about 7.96 degrees.
    EXPECT_NEAR(a->mRollFactor, 0.7957747f, 1e-6f);
    ASSERT_NE(a->mOwnAttachment, nullptr);
    EXPECT_STREQ(a->mOwnAttachment->actors[2]->mName, "BallAttachActor3_0");
}

TEST(CPBBallHDTest, StartsWithThePlayersChoiceUnlessOnlyTheStandardBallMayShow) {
    BallWorld w;
    ASSERT_TRUE(w.ok);
    // Static, so the hook's lambda can read it without a capture and the test can still change it
    // after the hooks are set. The assignment of 0 below matters when the test is repeated in one
    // process.
    static int standardOnly;
    standardOnly = 0;
    PBBallHooks hooks = {};
    hooks.standardBallOnly = [] { return standardOnly; };
    hooks.ballChoice = [](int) { return 12; };
    PBBall_SetHooks(hooks);
    auto chosen = w.Make<CPBBallHD>(2);
    EXPECT_EQ(chosen->mTextureIndex, 12);
    EXPECT_EQ(Stage0Item(chosen->mBallModel, 252), 12);
    // The player's choice is still 12, but the next ball made has to start with 0.
    standardOnly = 1;
    auto standard = w.Make<CPBBallHD>(2);
    EXPECT_EQ(standard->mTextureIndex, 0);
    EXPECT_EQ(Stage0Item(standard->mBallModel, 252), 0);
}

TEST(CPBBallHDTest, TextureIndicesSetShineAttachmentTextureShadowAndSpecular) {
    BallWorld w;
    ASSERT_TRUE(w.ok);
    Lights lights;
    auto ball = w.Make<CPBBallHD>(2);
    struct Case {
        int index;
        bool ballMesh;
        int kind;
        float envFactor;
        int shown;
        RSID shadow;
        float specular;
    };
    // Indices 65, 66 and 77 take the mesh off the ball actor, and 79 puts on texture 75 and none
    // of its own. Index 70 is the only row with another shadow texture.
    const Case cases[] = {
        {0, true, 0, 1.0f, 0, Item(254, 6), 1.0f},     {61, true, 0, 0.0f, 61, Item(254, 6), 0.02f},
        {62, true, 6, 0.5f, 62, Item(254, 6), 0.3f},   {63, true, 1, 0.0f, 63, Item(254, 6), 0.3f},
        {64, true, 2, 1.0f, 0, Item(254, 6), 1.0f},    {65, false, 3, 0.0f, 0, Item(254, 6), 0.3f},
        {66, false, 4, 0.0f, 0, Item(254, 6), 0.1f},   {67, true, 5, 0.15f, 0, Item(254, 6), 0.5f},
        {70, true, 0, 0.05f, 70, Item(253, 2), 0.02f}, {75, true, 7, 0.15f, 75, Item(254, 6), 0.5f},
        {77, false, 9, 0.15f, 0, Item(254, 6), 0.5f},  {79, true, 11, 0.15f, 75, Item(254, 6), 0.5f},
    };
    void* shadowMesh = LoadResource(Item(255, 5));
    // Every case starts from "Def_Ball" again, so the specular factors never compound.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.index);
            ball->SetTexture(c.index);
            EXPECT_EQ(ball->mTextureIndex, c.index);
            EXPECT_EQ(PBActor_Mesh(ball->BallActor()), c.ballMesh ? ball->mBallModel : nullptr);
            EXPECT_EQ(ball->mOwnAttachment->kind, c.kind);
            EXPECT_EQ(ball->mSatellite, c.kind == 6 ? 1 : 0);
            EXPECT_FLOAT_EQ(ball->GetReflection(), 0.8f * c.envFactor);
            EXPECT_EQ(Stage0Item(ball->mBallModel, 252), c.shown);
            EXPECT_EQ(PBMesh_Stage0Id(shadowMesh), c.shadow);
            // Index 61 leaves 0.5 * 0.02 = 0.01 in the set. Index 62 must then give 0.5 * 0.3 =
            // 0.15 and not 0.01 * 0.3, so the factor has to apply to "Def_Ball" and not to the
            // current value.
            EXPECT_FLOAT_EQ(lights.Specular(0), 0.5f * c.specular);
            EXPECT_FLOAT_EQ(lights.Specular(2), 0.7f * c.specular);
            EXPECT_EQ(SinglesIn(kPBCustomTextureGroup), 1) << "the group holds only the current texture";
        }
    }
}

TEST(CPBBallHDTest, WithoutAnAttachmentTheShadowTexturedBallsDimBothReflections) {
    BallWorld w;
    ASSERT_TRUE(w.ok);
    auto ball = w.Make<CPBBallHD>(2);
    // Only the pointer in use is cleared; mOwnAttachment keeps the object, so it can be put back
    // before the ball is destroyed.
    ball->mAttachment = nullptr;
    ball->SetTexture(70);
    EXPECT_FLOAT_EQ(ball->GetReflection(), 0.8f * 0.05f);
    EXPECT_FLOAT_EQ(ball->Reflection()->mReflectionAmount, 0.8f * 0.05f);
    EXPECT_EQ(Stage0Item(ball->mBallModel, 252), 70);
    EXPECT_EQ(PBMesh_Stage0Id(LoadResource(Item(255, 5))), Item(253, 2));
    ball->mAttachment = ball->mOwnAttachment;
}

TEST(CPBBallHDTest, ReleaseAndThePowerBallsCustomTextureLockTheChoice) {
    BallWorld w;
    ASSERT_TRUE(w.ok);
    auto ball = w.Make<CPBBallHD>(2);
    ball->SetTexture(12);
    ASSERT_EQ(SinglesIn(kPBCustomTextureGroup), 1);
    ball->SetTexture(-1);
    EXPECT_EQ(SinglesIn(kPBCustomTextureGroup), 0);
    EXPECT_EQ(ball->mTextureIndex, 12) << "-1 only releases";

    ball->SetCustomTexture(Item(256, 0), 0.3f);
    EXPECT_EQ(ball->mPowerBall, 1);
    EXPECT_EQ(PBMesh_Stage0Id(ball->mBallModel), Item(256, 0));
    // The factor given with a custom texture is the reflection itself, not multiplied by 0.8 as
    // with the indexed textures.
    EXPECT_FLOAT_EQ(ball->GetReflection(), 0.3f);
    ball->SetTexture(40);
    EXPECT_EQ(PBMesh_Stage0Id(ball->mBallModel), Item(256, 0));
    EXPECT_EQ(ball->mTextureIndex, 12);
    EXPECT_EQ(SinglesIn(kPBCustomTextureGroup), 0) << "a locked ball loads nothing";
}

TEST(CPBBallHDTest, DestructionReleasesTheCopyTheActorsAndTheTexture) {
    BallWorld w;
    ASSERT_TRUE(w.ok);
    auto ball = w.Make<CPBBallHD>(2);
    // The actors start hidden, so the ball is shown first; otherwise the visibility check after
    // the reset would prove nothing.
    ball->SetVisible(1);
    CActor* actor = ball->BallActor();
    CActor* attached = ball->mOwnAttachment->actors[0];
    // The actors outlive the ball, which has to clear their mesh and owner so that neither points
    // at something already gone.
    ball.reset();
    EXPECT_EQ(PBActor_Mesh(actor), nullptr);
    EXPECT_FALSE(PBActor_IsVisible(actor));
    EXPECT_EQ(actor->mOwner, nullptr);
    EXPECT_FALSE(PBActor_IsVisible(attached));
    EXPECT_EQ(SinglesIn(kPBCustomTextureGroup), 0);
}

} // namespace ball_hd_test

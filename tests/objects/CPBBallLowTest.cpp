/*
 * Checks the ball variant built from a ball actor and a slightly larger shell around it, on meshes
 * shared between balls. SetTexture() picks which of the two is drawn, with which mesh and how
 * opaque, and keeps a preview of the current texture in a resource group of its own.
 * SetCustomTexture() turns the ball into a power ball, after which SetTexture() no longer changes
 * its texture or index. Because meshes are shared, the tests inspect them through LoadResource().
 */
#include "BallAssets.h"

#include "objects/CPBBallAttachment.h"
#include "objects/CPBBallLow.h"

#include <memory>

namespace ball_low_test {

using namespace ball_assets;

// Compares the group as well as the id, so the same preview held by another group does not count.
bool PreviewLoaded(int index) {
    for (const auto& entry : CResourceManager::Instance()->Singles())
        if (entry.group == kPBCustomRenderTextureGroup && entry.rsid == Item(258, index)) return true;
    return false;
}

TEST(CPBBallLowTest, SharesItsMeshAndMakesItsAttachmentBeforeTheFirstTexture) {
    BallWorld w;
    ASSERT_TRUE(w.ok);
    PBBallHooks hooks = {};
    // This choice needs an attachment of kind 5 in the very first SetTexture(), so a ball that
    // made its attachment later would fail the kind check below.
    hooks.ballChoice = [](int) { return 67; };
    PBBall_SetHooks(hooks);
    auto a = w.Make<CPBBallLow>(0);
    auto b = w.Make<CPBBallLow>(0);
    EXPECT_EQ(a->mBallModel, LoadResource(Item(251, 3)));
    EXPECT_EQ(a->mBallModel, b->mBallModel);
    EXPECT_STREQ(a->Shell()->mName, "BallShadowActor");
    EXPECT_STREQ(a->mActors[1]->mName, "BallRefActor");
    EXPECT_STREQ(a->mActors[3]->mName, "BallShadowActor");
    EXPECT_EQ(a->mActors[3]->mDrawPriority, 2599u);
    EXPECT_EQ(a->mActors[1]->GetVisible()->mColour.a, 0);
    EXPECT_FLOAT_EQ(a->Shell()->GetVisible()->GetScale()->x, 1.05f);
    // The attachment already saw the first texture choice.
    ASSERT_NE(a->mOwnAttachment, nullptr);
    EXPECT_EQ(a->mOwnAttachment->kind, 5);
    EXPECT_EQ(Stage0Item(a->mBallModel, 252), 67);
}

TEST(CPBBallLowTest, TextureIndicesChooseBallShellAndTheirTextures) {
    BallWorld w;
    ASSERT_TRUE(w.ok);
    auto ball = w.Make<CPBBallLow>(0);
    void* ballMesh = LoadResource(Item(251, 3));
    void* glassMesh = LoadResource(Item(251, 8));
    void* shellMesh = LoadResource(Item(251, 6));
    auto* base = static_cast<BitmapHeader*>(LoadResource(kBaseTexture));

    // The standard ball shows the shell alone, opaque, with its own texture.
    ball->SetTexture(0);
    EXPECT_EQ(PBActor_Mesh(ball->BallActor()), ballMesh);
    EXPECT_FALSE(PBActor_IsVisible(ball->BallActor()));
    EXPECT_TRUE(PBActor_IsVisible(ball->Shell()));
    EXPECT_EQ(ball->Shell()->GetVisible()->mColour.a, 255);
    EXPECT_EQ(PBMesh_MaterialValue(shellMesh), 100);
    EXPECT_EQ(PBMesh_Stage0Id(shellMesh), kBaseTexture);
    // Bit 0x4 goes with the opaque shell: it is set here for the standard ball and cleared below
    // by texture 12.
    EXPECT_NE(base->flags2 & 0x4, 0);
    EXPECT_TRUE(PreviewLoaded(0));

    // A textured ball shows through a translucent shell that carries the same texture.
    ball->SetTexture(12);
    EXPECT_TRUE(PBActor_IsVisible(ball->BallActor()));
    EXPECT_EQ(ball->Shell()->GetVisible()->mColour.a, 196);
    EXPECT_EQ(base->flags2 & 0x4, 0) << "the shell's texture no longer draws opaque";
    EXPECT_EQ(PBMesh_MaterialValue(shellMesh), 64);
    EXPECT_EQ(Stage0Item(shellMesh, 252), 12);
    EXPECT_EQ(Stage0Item(ballMesh, 252), 12);
    EXPECT_TRUE(PreviewLoaded(12));
    EXPECT_FALSE(PreviewLoaded(0)) << "the render-texture group holds the current preview only";

    struct Case {
        int index;
        void* ball;
        void* shell;
        int kind;
        int texture; // item of 252 on the ball's mesh, -1 none
    };
    // Index 65 leaves both actors without a mesh, 70 swaps in the glass mesh and drops the shell,
    // and 77 borrows texture 75.
    const Case cases[] = {
        {65, nullptr, nullptr, 3, -1},
        {67, ballMesh, shellMesh, 5, 67},
        {70, glassMesh, nullptr, 0, 70},
        {77, ballMesh, nullptr, 9, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ball->SetTexture(c.index);
        EXPECT_EQ(PBActor_Mesh(ball->BallActor()), c.ball);
        EXPECT_EQ(PBActor_Mesh(ball->Shell()), c.shell);
        EXPECT_EQ(ball->mOwnAttachment->kind, c.kind);
        // With no mesh on the ball actor there is no texture to read.
        if (c.texture >= 0) {
            EXPECT_EQ(Stage0Item(c.ball, 252), c.texture);
        }
        const RSID shadow = c.index == 70 ? Item(253, 2) : Item(254, 6);
        EXPECT_EQ(PBMesh_Stage0Id(LoadResource(Item(255, 5))), shadow);
    }

    ball->SetTexture(-1);
    EXPECT_EQ(SinglesIn(kPBCustomTextureGroup), 0);
    EXPECT_EQ(SinglesIn(kPBCustomRenderTextureGroup), 0);
}

TEST(CPBBallLowTest, ThePowerBallTakesItsOwnMeshAndTexture) {
    BallWorld w;
    ASSERT_TRUE(w.ok);
    auto ball = w.Make<CPBBallLow>(0);
    ball->SetCustomTexture(Item(256, 2), 0.5f);
    void* power = LoadResource(Item(251, 4));
    EXPECT_EQ(ball->mBallModel, power);
    EXPECT_EQ(PBActor_Mesh(ball->BallActor()), power);
    EXPECT_EQ(PBMesh_Stage0Id(power), Item(256, 2));
    // The power ball moves the index to 1, which the ignored SetTexture(12) below must not change.
    EXPECT_EQ(ball->mTextureIndex, 1);
    EXPECT_EQ(ball->mPowerBall, 1);
    EXPECT_TRUE(PBActor_IsVisible(ball->BallActor()));
    // The shell gets the power ball's mesh too but stays hidden, so only the ball actor is seen.
    EXPECT_EQ(PBActor_Mesh(ball->Shell()), power);
    EXPECT_FALSE(PBActor_IsVisible(ball->Shell()));
    ball->SetTexture(12);
    EXPECT_EQ(PBMesh_Stage0Id(power), Item(256, 2));
    EXPECT_EQ(ball->mTextureIndex, 1);
}

} // namespace ball_low_test

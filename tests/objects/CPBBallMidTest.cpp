/*
 * Checks the ball variant that layers several actors around one mesh shared between balls. A
 * texture goes onto that mesh while each ball keeps its own index, so the last SetTexture()
 * decides what they all show. SetPosition() moves the layers and also shifts their texture
 * offsets. SetCustomTexture() sets the power-ball flag, and from then on SetTexture() leaves the
 * mesh alone.
 */
#include "BallAssets.h"

#include "objects/CPBBallMid.h"

#include <memory>

namespace ball_mid_test {

using namespace ball_assets;

TEST(CPBBallMidTest, LayersAroundASharedMeshThatEveryBallShows) {
    BallWorld w;
    ASSERT_TRUE(w.ok);
    auto a = w.Make<CPBBallMid>(1);
    auto b = w.Make<CPBBallMid>(1);
    struct Layer {
        int slot;
        const char* name;
        float scale;
        uint32_t priority;
    };
    for (const Layer& l :
         {Layer{0, "BallShadowActor", 1.0f, 2595}, Layer{1, "BallSpecShadowActor", 1.0f, 2594},
          Layer{3, "BallSpecActor", 1.04f, 2450}, Layer{4, "BallReflectionTopActor", 1.02f, 2451},
          Layer{5, "BallReflectionBotActor", 1.02f, 2451}}) {
        SCOPED_TRACE(l.name);
        EXPECT_STREQ(a->mActors[l.slot]->mName, l.name);
        EXPECT_FLOAT_EQ(a->mActors[l.slot]->GetVisible()->GetScale()->x, l.scale);
        EXPECT_EQ(a->mActors[l.slot]->mDrawPriority, l.priority);
    }
    EXPECT_EQ(a->mActors[0]->GetVisible()->mBlendMode, 2) << "the table's reflection blend mode";
    EXPECT_EQ(a->mAttachment, nullptr);
    EXPECT_EQ(PBMesh_Stage0Id(a->mShadowModel), Item(256, 1));

    // One shared mesh: a texture put on by one ball shows on both.
    EXPECT_EQ(a->mBallModel, b->mBallModel);
    b->SetTexture(33);
    EXPECT_EQ(Stage0Item(a->mBallModel, 252), 33);
    // The index is kept per ball: a now shows 33 and still has 0.
    EXPECT_EQ(a->mTextureIndex, 0);
    EXPECT_EQ(b->mTextureIndex, 33);
}

TEST(CPBBallMidTest, TheLayersStayVisibleAndSlideWithThePosition) {
    BallWorld w;
    ASSERT_TRUE(w.ok);
    auto ball = w.Make<CPBBallMid>(1);
    ball->SetVisible(0);
    EXPECT_FALSE(PBActor_IsVisible(ball->BallActor()));
    EXPECT_FALSE(PBActor_IsVisible(ball->mActors[3]));
    EXPECT_TRUE(PBActor_IsVisible(ball->mActors[4]));
    EXPECT_TRUE(PBActor_IsVisible(ball->mActors[5]));
    ball->SetPosition(1000.0f, 2000.0f, 30.0f);
    // The offsets follow the position: 0.1562 is 1000 * 0.0001562, and the 0.0832 taken from 0.3
    // is 2000 * 0.0000416.
    EXPECT_FLOAT_EQ(ball->mActors[4]->mUVOffsetU, 0.1562f);
    EXPECT_FLOAT_EQ(ball->mActors[5]->mUVOffsetV, 0.3f - 0.0832f);
    EXPECT_FLOAT_EQ(ball->mActors[3]->mUVOffsetU, 0.064483f);
    EXPECT_FLOAT_EQ(ball->mActors[3]->mUVOffsetV, -0.069096f);
    EXPECT_FLOAT_EQ(ball->mActors[4]->GetPosition().x, 1000.0f);
}

TEST(CPBBallMidTest, ThePowerBallKeepsTheSharedLookButCountsAsPowerBall) {
    BallWorld w;
    ASSERT_TRUE(w.ok);
    auto ball = w.Make<CPBBallMid>(1);
    ball->SetTexture(20);
    // Item(256, 2) does not reach the mesh, which keeps texture 20 for the balls sharing it; the
    // call sets the flag that makes SetTexture(21) below have no effect.
    ball->SetCustomTexture(Item(256, 2), 0.5f);
    EXPECT_EQ(ball->mPowerBall, 1);
    EXPECT_EQ(Stage0Item(ball->mBallModel, 252), 20);
    ball->SetTexture(21);
    EXPECT_EQ(Stage0Item(ball->mBallModel, 252), 20);
}

} // namespace ball_mid_test

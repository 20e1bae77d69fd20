/*
 * Builds the trapped ball at qualities 0, 1 and 2 and checks what each one draws and how it
 * follows its position, parent and environment texture. A test sets up a BallWorld first, then
 * gets its actors from Make, which also runs Create.
 */
#include "BallAssets.h"

#include "objects/CPBTrappedBallActor.h"
#include "scene/CMovingActor.h"
#include "scene/CStaticActor.h"
#include "scene/EnvMap.h"

#include <memory>

namespace trapped_ball_actor_test {

using namespace ball_assets;

// GoogleTest's ASSERT macros need a void function, so a failed Create is only recorded here and
// the actor is returned all the same.
std::unique_ptr<CPBTrappedBallActor> Make(int quality) {
    std::unique_ptr<CPBTrappedBallActor> actor(PBTrappedBallActor_New(quality));
    EXPECT_EQ(actor->Create(), 1);
    return actor;
}

TEST(CPBTrappedBallActorTest, EachQualityDrawsItsBallAndSlidesItsTextures) {
    // Declared before the actors, so it is destroyed after them.
    BallWorld w;
    ASSERT_TRUE(w.ok);
    auto low = Make(0);
    auto mid = Make(1);
    auto hd = Make(2);
    EXPECT_STREQ(low->ballActor->mName, "TrappedBallActor0");
    EXPECT_STREQ(hd->ballActor->mName, "TrappedBallActor2");
    EXPECT_EQ(PBActor_Mesh(low->ballActor), LoadResource(Item(251, 5)));
    EXPECT_EQ(PBActor_Mesh(mid->ballActor), LoadResource(Item(255, 0)));
    EXPECT_EQ(low->ballActor->mHold, 1);
    EXPECT_TRUE(PBActor_IsVisible(hd->ballActor));
    EXPECT_EQ(hd->GetShadowActor(), hd->secondActor);
    EXPECT_EQ(mid->GetShadowActor(), nullptr);
    EXPECT_STREQ(mid->secondActor->mName, "BallSpecActor");

    // The cast is unchecked and relies on quality 1 giving the Mid class.
    auto* m = static_cast<CPBTrappedBallActorMid*>(mid.get());
    mid->SetPosition(1000.0f, 0.0f, 50.0f);
    EXPECT_FLOAT_EQ(m->reflectionTop->mUVOffsetU, 0.1562f);
    EXPECT_FLOAT_EQ(m->reflectionBottom->mUVOffsetV, 0.3f);
    EXPECT_FLOAT_EQ(m->reflectionTop->GetPosition().z, 50.0f);
    low->SetPosition(1000.0f, 1000.0f, 50.0f);
    EXPECT_FLOAT_EQ(low->ballActor->mUVOffsetU, 0.064483f);
    EXPECT_FLOAT_EQ(low->secondActor->GetPosition().x, 1000.0f);

    CStaticActor* parent = nullptr;
    ASSERT_TRUE(CActorManager::GetInstance()->CreateStaticActor(&parent, "Parent"));
    mid->AttachTo(parent);
    EXPECT_EQ(m->reflectionBottom->mParent, parent->GetTransform());
    EXPECT_EQ(mid->ballActor->mParent, parent->GetTransform());
}

TEST(CPBTrappedBallActorTest, TheHighDetailBallShowsItsEnvironmentSlot) {
    BallWorld w;
    ASSERT_TRUE(w.ok);
    w.table->mBallRender.mainEnvBlendMode = 4;
    auto hd = Make(2);
    EnvMapSlots* slots = EnvMap_GetSlots();
    slots->currentTexture[12] = 77;
    hd->BindEnvMap(12, 1.0f, 2.0f, 3.0f, 0.6f);
    EXPECT_EQ(hd->ballActor->mEnvironmentMap, 77u);
    EXPECT_FLOAT_EQ(hd->ballActor->mReflectionAmount, 0.6f);
    EXPECT_EQ(hd->ballActor->mReflectionBlendMode, 4);
    EXPECT_FLOAT_EQ(gEnvMapProbes[12].y, 2.0f);
    slots->currentTexture[12] = 78;
    // The slot number is remembered from BindEnvMap, so Refresh alone picks up the slot's new
    // texture.
    hd->Refresh();
    EXPECT_EQ(hd->ballActor->mEnvironmentMap, 78u);

    // The other qualities have no environment layer.
    auto low = Make(0);
    low->BindEnvMap(12, 0.0f, 0.0f, 0.0f, 0.6f);
    low->Refresh();
    EXPECT_EQ(low->ballActor->mEnvironmentMap, 0u);
    // The slots outlive the test, so the texture is put back to 0.
    slots->currentTexture[12] = 0;
}

} // namespace trapped_ball_actor_test

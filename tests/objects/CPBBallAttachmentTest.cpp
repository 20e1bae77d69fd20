#include "BallAssets.h"

#include "engine/Random.h"
#include "objects/CPBBallAttachment.h"
#include "objects/CPBBallHD.h"
#include "scene/CStaticActor.h"

#include <cmath>
#include <memory>

namespace ball_attachment_test {

using namespace ball_assets;

// An HD ball in play with its attachment set to a kind through the texture choice.
struct Rig {
    explicit Rig(BallWorld& w) : ball(static_cast<CPBBallHD*>(w.MakeBall(2))) {
        ball->SetVisible(1);
        ball->mState = kPBBallInPlay;
        attachment = ball->mOwnAttachment;
    }
    void Move(CVector3 velocity) { ball->SetVelocity(velocity); }
    CStaticActor* Actor(int i) const { return attachment->actors[i]; }
    std::unique_ptr<CPBBallHD> ball;
    CPBBallAttachment* attachment = nullptr;
};

TEST(CPBBallAttachmentTest, TheFlipBookTurnsFasterWithSpeed) {
    BallWorld w;
    ASSERT_TRUE(w.ok);
    Rig r(w);
    r.ball->SetTexture(64);
    ASSERT_EQ(r.attachment->kind, 2);
    EXPECT_TRUE(PBActor_IsVisible(r.Actor(0)));
    EXPECT_FLOAT_EQ(r.Actor(0)->GetScale()->x, 1.5f);

    // At rest (s2 <= 7) the ring keeps its frame.
    r.Move({2.0f, 1.0f, 0.0f});
    for (int i = 0; i < 10; ++i) r.attachment->Update(1);
    EXPECT_EQ(r.attachment->frame, 0);
    // At s2 = 22500 or more it advances on every animated update, and only on those.
    r.Move({150.0f, 0.0f, 0.0f});
    r.attachment->frameTimer = 0;
    r.ball->FrameUpdate(); // the ball's frame step animates its attachment
    for (int i = 0; i < 2; ++i) r.attachment->Update(1);
    r.attachment->Update(0);
    EXPECT_EQ(r.attachment->frame, 3);
    EXPECT_EQ(PBActor_Mesh(r.Actor(0)), LoadResource(Item(255, 13 + 3)));
    // At s2 = 5625 the interval is 18 ms.
    r.Move({75.0f, 0.0f, 0.0f});
    r.attachment->Update(1);
    EXPECT_EQ(r.attachment->frameTimer, 18);
    // A captive ball turns it even at rest.
    r.Move({});
    r.ball->mState = kPBBallCaptive;
    r.attachment->frameTimer = 0;
    r.attachment->Update(0);
    EXPECT_EQ(r.attachment->frame, 5);
}

TEST(CPBBallAttachmentTest, AttachmentsRideWithTheBall) {
    BallWorld w;
    ASSERT_TRUE(w.ok);
    Rig r(w);
    // The arrow stands at the ball and points along its path.
    r.ball->SetTexture(65);
    r.Move({0.0f, 20.0f, 0.0f});
    r.ball->SetPosition(500.0f, 600.0f, 72.0f);
    EXPECT_FLOAT_EQ(r.Actor(0)->GetPosition().x, 500.0f);
    EXPECT_FLOAT_EQ(r.Actor(0)->GetPosition().y, 600.0f);
    EXPECT_FLOAT_EQ(r.Actor(0)->GetRotation()->z, 180.0f) << "heading of (0, -20)";
    // A ring under the ball follows 36 below its centre.
    r.ball->SetTexture(64);
    r.ball->SetPosition(-100.0f, 50.0f, 80.0f);
    EXPECT_FLOAT_EQ(r.Actor(0)->GetPosition().z, 44.0f);
    // A skin takes the ball's place and turn.
    r.ball->SetTexture(75);
    r.ball->UpdateVisuals({-40.0f, 10.0f, 0.0f});
    r.ball->SetPosition(7.0f, 8.0f, 9.0f);
    EXPECT_FLOAT_EQ(r.Actor(0)->GetPosition().x, 7.0f);
    const CQuaternion ball = PBActor_Orientation(r.ball->BallActor());
    const CQuaternion skin = PBActor_Orientation(r.Actor(0));
    EXPECT_NEAR(skin.x, ball.x, 1e-5f);
    EXPECT_NEAR(skin.y, ball.y, 1e-5f);
    // Parenting carries the ball actor and the attachment's actors.
    CStaticActor* parent = nullptr;
    ASSERT_TRUE(CActorManager::GetInstance()->CreateStaticActor(&parent, "Parent"));
    r.ball->AttachTo(parent);
    EXPECT_EQ(r.Actor(0)->mParent, parent->GetTransform());
    r.ball->AttachTo(nullptr);
    EXPECT_EQ(r.Actor(0)->mParent, nullptr);
}

TEST(CPBBallAttachmentTest, TheShellTakesOverTheRollingOnce) {
    BallWorld w;
    ASSERT_TRUE(w.ok);
    Rig r(w);
    r.ball->SetTexture(67);
    ASSERT_EQ(r.attachment->kind, 5);
    r.ball->UpdateVisuals({-50.0f, 0.0f, 0.0f}); // turns the ball and hands the turn over
    const CQuaternion shell = PBActor_Orientation(r.Actor(0));
    const CQuaternion rest = PBActor_Orientation(r.ball->BallActor());
    EXPECT_NEAR(rest.w, 1.0f, 1e-6f) << "the ball itself stops turning";
    const float degrees = 2.0f * std::acos(std::fmin(1.0f, std::fabs(shell.w))) / kDegToRad;
    EXPECT_NEAR(degrees, r.ball->mRollFactor * 25.0f, 1e-3f);
    // More updates in the same frame do not turn the shell again.
    r.attachment->Update(0);
    r.attachment->Update(1);
    EXPECT_NEAR(PBActor_Orientation(r.Actor(0)).y, shell.y, 1e-6f);
    // The blink changes the ball's and the shell's textures together.
    r.attachment->blinkTimer = 1;
    r.attachment->Update(1);
    EXPECT_EQ(Stage0Item(r.ball->mBallModel, 254), 12 + r.attachment->blinkOn);
    EXPECT_EQ(Stage0Item(LoadResource(Item(255, 8)), 254), 14 + r.attachment->blinkOn);
}

TEST(CPBBallAttachmentTest, SatellitesRiseBehindAMovingBallOnly) {
    BallWorld w;
    ASSERT_TRUE(w.ok);
    Rig r(w);
    r.ball->SetTexture(63);
    ASSERT_EQ(r.attachment->kind, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(PBActor_IsVisible(r.Actor(i))) << "they appear through the updates";
    // At rest the first satellite respawns after 200 ms, hidden.
    r.ball->SetPosition(0.0f, 0.0f, 100.0f);
    for (int i = 0; i < 13; ++i) r.attachment->Update(1);
    EXPECT_EQ(r.attachment->satellites[0].delay, 0);
    EXPECT_FALSE(PBActor_IsVisible(r.Actor(0)));
    // Moving, the second one respawns 80 behind and 80 below the ball, shown, and rises 100 in
    // 300 ms.
    r.Move({30.0f, 0.0f, 0.0f});
    for (int i = 0; i < 13; ++i) r.attachment->Update(1);
    ASSERT_EQ(r.attachment->satellites[1].delay, 0);
    EXPECT_TRUE(PBActor_IsVisible(r.Actor(1)));
    EXPECT_FLOAT_EQ(r.attachment->satellites[1].position.x, -80.0f);
    EXPECT_FLOAT_EQ(r.attachment->satellites[1].position.z, 20.0f);
    while (r.attachment->satellites[1].timer < 304) r.attachment->Update(1);
    const float rise = 50.0f * (1.0f - std::cos(304.0f / 600.0f * 360.0f * kDegToRad));
    EXPECT_NEAR(r.Actor(1)->GetPosition().z, 20.0f + rise, 1e-3f);
    EXPECT_GT(rise, 99.9f);
    // Nothing moves while the updates do not animate.
    const CVector3 at = r.Actor(1)->GetPosition();
    r.attachment->Update(0);
    EXPECT_FLOAT_EQ(r.Actor(1)->GetPosition().z, at.z);
}

TEST(CPBBallAttachmentTest, FlashesAndTheFlickeringLightFollowTheirTimers) {
    BallWorld w;
    ASSERT_TRUE(w.ok);
    Rig r(w);
    RandomSeed(7);
    r.ball->SetTexture(62);
    ASSERT_EQ(r.attachment->kind, 6);
    EXPECT_EQ(r.ball->mSatellite, 1);
    int shown = 0;
    for (int i = 0; i < 100; ++i) {
        r.attachment->Update(1);
        for (int k = 0; k < 3; ++k) shown += PBActor_IsVisible(r.Actor(k));
    }
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 300);

    r.ball->SetTexture(77);
    ASSERT_EQ(r.attachment->kind, 9);
    EXPECT_EQ(r.ball->mSatellite, 0);
    int dark = 0, shortest = 1 << 30, darkRuns = 0, longRuns = 0;
    bool counting = false;
    int previous = r.attachment->blinkOn;
    for (int i = 0; i < 40000; ++i) {
        r.attachment->Update(1);
        const int on = r.attachment->blinkOn;
        if (Stage0Item(PBActor_Mesh(r.Actor(0)), 254) != (on ? 22 : 23)) {
            ADD_FAILURE() << "light texture at update " << i;
            break;
        }
        if (on == 0 && previous == 1) counting = true, dark = 0;
        if (on == 0 && counting) ++dark;
        if (on == 1 && previous == 0 && counting) {
            shortest = std::min(shortest, dark);
            ++darkRuns;
            longRuns += dark > 30;
        }
        previous = on;
    }
    EXPECT_GE(shortest, 2);
    ASSERT_GT(darkRuns, 100);
    const double share = double(longRuns) / double(darkRuns);
    EXPECT_GT(share, 0.2);
    EXPECT_LT(share, 0.4);
}

TEST(CPBBallAttachmentTest, VisibilityAndDrawPriorityByKind) {
    BallWorld w;
    ASSERT_TRUE(w.ok);
    Rig r(w);
    struct Case {
        int index;
        int priority[3]; // for SetDrawPriority (1000); -1 unchanged
        bool firstShown;
    };
    const Case cases[] = {
        {63, {1000, 1000, 1000}, false}, {64, {1001, -1, -1}, true},      {65, {999, -1, -1}, true},
        {66, {1000, -1, -1}, true},      {62, {1001, 1001, 1001}, false}, {79, {1001, -1, -1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        r.ball->SetTexture(c.index);
        EXPECT_EQ(PBActor_IsVisible(r.Actor(0)) != 0, c.firstShown);
        EXPECT_FALSE(PBActor_IsVisible(r.Actor(1)));
        const uint32_t before[3] = {r.Actor(0)->mDrawPriority, r.Actor(1)->mDrawPriority,
                                    r.Actor(2)->mDrawPriority};
        r.ball->SetDrawPriority(1000);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(r.Actor(k)->mDrawPriority, c.priority[k] < 0 ? before[k] : uint32_t(c.priority[k]));
        r.ball->SetVisible(0);
        EXPECT_FALSE(PBActor_IsVisible(r.Actor(0)));
        r.ball->SetVisible(1);
    }
}

} // namespace ball_attachment_test

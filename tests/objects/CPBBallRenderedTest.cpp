#include "BallAssets.h"

#include "objects/CPBBallHD.h"
#include "objects/CPBBallLow.h"
#include "objects/CPBBallMid.h"
#include "scene/CBoundingSphere.h"

#include <cmath>
#include <memory>

namespace ball_rendered_test {

using namespace ball_assets;

// What differs between the qualities in the shared behaviour: the floor reflection's actor slot,
// its fade divisor, and the mirrored actor that turns against the ball (slot, -1 none, or 6: the
// low ball's shell, which turns with it).
struct Quality {
    int quality;
    int reflection;
    int divisor;
    int mirrored;
    float shellScale; // actor 0's scale per unit of the ball's (0: not tested)
};

class CPBBallRenderedTest : public testing::TestWithParam<Quality> {};

float TurnDegrees(const CQuaternion& q) {
    return 2.0f * std::acos(std::fmin(1.0f, std::fabs(q.w))) / kDegToRad;
}

TEST_P(CPBBallRenderedTest, TheReflectionFadesWithTheHeightAboveTheFloor) {
    const Quality& q = GetParam();
    BallWorld w;
    ASSERT_TRUE(w.ok);
    std::unique_ptr<CPBBall> ball(w.MakeBall(q.quality));
    ball->SetVisible(1);
    CActor* reflection = ball->mActors[q.reflection];
    struct Case {
        float z;
        int alpha;
    };
    // The floor is at height 0; A = 255 fades to nothing at 60 above and 30 below it.
    for (const Case& c :
         {Case{0.0f, 255}, Case{30.0f, 127}, Case{-15.0f, 127}, Case{60.0f, 0}, Case{-30.0f, 0}}) {
        SCOPED_TRACE(c.z);
        ball->SetPosition(0.0f, 100.0f, c.z);
        if (c.alpha == 0) {
            EXPECT_FALSE(PBActor_IsVisible(reflection));
            continue;
        }
        EXPECT_TRUE(PBActor_IsVisible(reflection));
        EXPECT_EQ(reflection->GetVisible()->mColour.a, c.alpha / q.divisor);
        EXPECT_FLOAT_EQ(reflection->GetPosition().z, c.z - 2.0f * (72.0f + c.z));
    }
    w.table->mReflectionAlpha = 0;
    ball->SetPosition(0.0f, 100.0f, 0.0f);
    EXPECT_FALSE(PBActor_IsVisible(reflection)) << "\"ReflectionAlpha\" 0 keeps every reflection hidden";
}

TEST_P(CPBBallRenderedTest, TheBallTurnsWithTheDistanceItRolls) {
    const Quality& q = GetParam();
    BallWorld w;
    ASSERT_TRUE(w.ok);
    std::unique_ptr<CPBBall> ball(w.MakeBall(q.quality));
    CActor* actor = ball->mActors[kPBBallActorSlot];
    const float k = ball->mRollFactor;
    // Rolling 60 units along +x (displacement = previous - new centre) turns it about +y.
    ball->UpdateVisuals({-60.0f, 0.0f, 0.0f});
    CQuaternion turned = PBActor_Orientation(actor);
    EXPECT_NEAR(TurnDegrees(turned), k * 60.0f * 0.5f, 1e-3f);
    EXPECT_GT(turned.y, 0.0f);
    EXPECT_NEAR(turned.x, 0.0f, 1e-6f);
    ball->UpdateVisuals({-140.0f, 0.0f, 0.0f});
    EXPECT_NEAR(TurnDegrees(PBActor_Orientation(actor)), k * 200.0f * 0.5f, 1e-3f);

    if (q.mirrored == 6) {
        const CQuaternion shell = PBActor_Orientation(ball->mActors[0]);
        EXPECT_NEAR(shell.y, PBActor_Orientation(actor).y, 1e-6f) << "the shell turns with the ball";
    } else if (q.mirrored >= 0) {
        const CQuaternion mirror = PBActor_Orientation(ball->mActors[q.mirrored]);
        EXPECT_NEAR(mirror.y, -PBActor_Orientation(actor).y, 1e-6f)
            << "the mirrored ball turns the other way";
    }

    // Rolling along y turns it about x; the turns compose in world axes.
    ball->UpdateVisuals({0.0f, 50.0f, 0.0f});
    const CQuaternion after = PBActor_Orientation(actor);
    const CQuaternion expected =
        PBBall_RollQuaternion(PBBall_RollQuaternion({0, 0, 0, 1}, 0.0f, k * 100.0f), k * 25.0f, 0.0f);
    EXPECT_NEAR(after.x, expected.x, 1e-5f);
    EXPECT_NEAR(after.w, expected.w, 1e-5f);
}

TEST_P(CPBBallRenderedTest, ScaleTwoDoublesTheSphereButNotTheRollFactor) {
    const Quality& q = GetParam();
    BallWorld w;
    ASSERT_TRUE(w.ok);
    std::unique_ptr<CPBBall> ball(w.MakeBall(q.quality));
    const float roll = ball->mRollFactor;
    ball->SetRadius(2.0f);
    EXPECT_FLOAT_EQ(ball->mSphere->mRadius, 144.0f);
    EXPECT_FLOAT_EQ(ball->mRollFactor, roll);
    EXPECT_FLOAT_EQ(ball->mActors[kPBBallActorSlot]->GetVisible()->GetScale()->x, 2.0f);
    if (q.shellScale > 0.0f) {
        EXPECT_FLOAT_EQ(ball->mActors[0]->GetVisible()->GetScale()->x, 2.0f * q.shellScale);
    }
}

std::string QualityName(const testing::TestParamInfo<Quality>& info) {
    const char* const names[3] = {"Low", "Mid", "HD"};
    return names[info.param.quality];
}

INSTANTIATE_TEST_SUITE_P(Qualities, CPBBallRenderedTest,
                         testing::Values(Quality{2, 0, 3, 0, 1.0f}, Quality{1, 0, 1, 0, 1.0f},
                                         Quality{0, 1, 1, 6, 1.05f}),
                         QualityName);

// The ball number in "BallActor%d" counts every ball the process makes, whatever its quality.
TEST(CPBBallRenderedNumberTest, BallNumbersKeepCountingAcrossQualities) {
    BallWorld w;
    ASSERT_TRUE(w.ok);
    std::unique_ptr<CPBBall> low(w.MakeBall(0));
    std::unique_ptr<CPBBall> mid(w.MakeBall(1));
    std::unique_ptr<CPBBall> hd(w.MakeBall(2));
    EXPECT_STREQ(low->mActors[kPBBallActorSlot]->mName, "BallActor0");
    EXPECT_STREQ(mid->mActors[kPBBallActorSlot]->mName, "BallActor1");
    EXPECT_STREQ(hd->mActors[kPBBallActorSlot]->mName, "BallActor2");
}

} // namespace ball_rendered_test

// The Abermoss captive ball and its bumper, made from their definitions' "Func" on a fixture of
// four balls, the home marker, the captive ball's back and the bumper.

#include "support/tables/ReelTableFixture.h"

#include "objects/CPBBall.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/nonrom/Abermoss.h"

#include <cstring>

namespace abermoss_toys_test {

using namespace reel_table_test;

constexpr CVector3 kHome = {100.0f, 200.0f, 40.0f};

class AbermossToysTest : public ReelTableTest<CPBTableAbermoss> {
protected:
    void SetUp() override {
        Abermoss_ResetModule();
        ReelTableTest::SetUp();
        for (int i = 0; i < 4; ++i) MakeBall();
        ASSERT_NE(Toy("CaptiveBallLocation", nullptr, kHome, {}), nullptr);
        back = Toy("CaptiveBallBack", kCBAbermossCaptiveBall, {300, 0, 0}, {200.0f, 0.0f, 60.0f, 8.0f});
        bumper = Toy("CaptiveBumper", kCBAbermossCaptiveBumper, {300, 100, 0}, {});
        ASSERT_NE(back, nullptr);
        ASSERT_NE(bumper, nullptr);
        field->Finish();
        captive = static_cast<CPBBall*>(table->mBalls[3]);
        striker = static_cast<CPBBall*>(table->mBalls[0]);
    }
    CPBUnique* Toy(const char* name, const char* set, CVector3 at, std::vector<float> vars) {
        return MakeToy(name, set, at, vars);
    }
    void ToyFrames(int n) {
        for (int i = 0; i < n; ++i) table->UpdateObjects();
    }
    ContactRecord With(CPBBall* ball, CPBUnique* toy) {
        return Contact_Make({}, {0, 0, 1}, ball->BallActor(), toy->GetActor());
    }
    void Touch() {
        ContactRecord c = With(captive, back);
        back->onActorEvent(back, &c);
    }
    void Strike(float vy) {
        striker->mVelocity = {0.0f, vy, 0.0f};
        ContactRecord c = With(striker, bumper);
        bumper->onActorEvent(bumper, &c);
    }
    CPBUnique* back = nullptr;
    CPBUnique* bumper = nullptr;
    CPBBall* captive = nullptr;
    CPBBall* striker = nullptr;
};

TEST_F(AbermossToysTest, TheFourthBallIsTakenAndKickedByStrikesWhileItRests) {
    ToyFrames(6); // 96 ms: not yet
    EXPECT_NE(captive->mState, kPBBallInPlay);
    ToyFrames(1);
    EXPECT_EQ(captive->mState, kPBBallInPlay);
    EXPECT_EQ(captive->mNotWatchable, 1);
    EXPECT_EQ(captive->mControlLock, 1);
    EXPECT_GT(captive->mBallSoundCooldownMs, 1900); // 2000, then counted down by the frame
    EXPECT_FLOAT_EQ(captive->GetPosition().x, kHome.x);
    EXPECT_FLOAT_EQ(captive->GetPosition().y, kHome.y);

    Strike(200.0f); // not resting against its back: nothing
    EXPECT_FLOAT_EQ(captive->mVelocity.z, 0.0f);
    Touch();
    Strike(100.0f); // half the speed scale: half the kick
    EXPECT_FLOAT_EQ(captive->mVelocity.y, 30.0f);
    EXPECT_FLOAT_EQ(captive->mVelocity.z, 4.0f);
    captive->SetVelocity(0.0f, 0.0f, 0.0f);
    Touch(); // within the 100 ms hold-off: not counted
    Strike(400.0f);
    EXPECT_FLOAT_EQ(captive->mVelocity.y, 0.0f);
    ToyFrames(7);
    Touch();
    Strike(-50.0f); // moving away: no movement
    EXPECT_FLOAT_EQ(captive->mVelocity.y, 0.0f);
    ToyFrames(7);
    Touch();
    Strike(900.0f); // at least the speed scale: the full kick
    EXPECT_FLOAT_EQ(captive->mVelocity.y, 60.0f);
}

TEST_F(AbermossToysTest, TheCaptiveBallReturnsHomeAndResetsFollowTheirKinds) {
    ToyFrames(7);
    captive->SetPosition(0.0f, 0.0f, -600.0f); // off the playfield
    ToyFrames(1);
    EXPECT_FLOAT_EQ(captive->GetPosition().z, kHome.z);

    captive->SetPosition(5.0f, 5.0f, 5.0f);
    gTableMenuStub.state = 66; // a coin-door screen
    back->onReset(back, 0); // a game reset while the coin-door screen shows leaves it
    EXPECT_FLOAT_EQ(captive->GetPosition().x, 5.0f);
    gTableMenuStub.state = 0;
    back->onReset(back, 4);
    EXPECT_FLOAT_EQ(captive->GetPosition().x, kHome.x);
    captive->SetPosition(5.0f, 5.0f, 5.0f);
    back->onReset(back, 3); // no effect
    EXPECT_FLOAT_EQ(captive->GetPosition().x, 5.0f);
    back->onReset(back, 1);
    EXPECT_FLOAT_EQ(captive->GetPosition().x, kHome.x);
}

TEST_F(AbermossToysTest, WithThreeBallsThereIsNoCaptiveBall) {
    table->mBallCount = 3;
    ToyFrames(10);
    EXPECT_NE(captive->mState, kPBBallInPlay);
    Touch();
    Strike(400.0f);
    EXPECT_FLOAT_EQ(captive->mVelocity.y, 0.0f);
}

} // namespace abermoss_toys_test

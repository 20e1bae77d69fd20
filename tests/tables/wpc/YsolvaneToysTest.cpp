// The Ysolvane toys made from their definitions' "Func" on a fixture of the table's class: the
// magnets' strength from the solenoid writes, their pull, kick and boost, the pull sound's
// hold-off, and the jaw.

#include "support/tables/ExtToyFixture.h"

#include "boards/BoardModuleHooks.h"
#include "tables/wpc/Ysolvane.h"
#include "tables/wpc/YsolvaneToys.h"

namespace ysolvane_toys_test {

constexpr RSID kPullSound = RomRsid(4587, 5);

class YsolvaneToysTest : public ext_toy_fixture::ExtToyTest<CPBTableYsolvane> {
protected:
    void SetUp() override {
        ExtToyTest::SetUp();
        ball = BallInPlay();
        ball->mMaxSpeed = 1000.0f;
    }
    // A magnet of a mode at the origin: no damping by speed unless given, pull 1000, kick (0, 50, 0)
    // at scale 2.
    CPBUnique* Magnet(int mode, float damping = 0.0f, float scale = 0.0f) {
        return Toy("Magnet", "CPBYsolvaneMagnetSetCB",
                   {float(mode), damping, 0, scale, 0.5f, 1000, 0, 50, 0, 2});
    }
    // The magnet's update after the ball at (0, -10, 0) touched it, with n writes of its coil.
    void Pulse(CPBUnique* magnet, int n, CVector3 velocity) {
        ball->SetPosition(0, -10, 0);
        Touch(magnet, ball, velocity);
        YsolvaneMagnet_Step(magnet, n);
    }
    CPBBall* ball = nullptr;
};

TEST_F(YsolvaneToysTest, TheRegistrarAndTheHookCountTheMagnetWrites) {
    const char* names[] = {"CPBYsolvaneJawSetCB", "CPBYsolvaneMagnetSetCB", "CPBYsolvaneMagnetBoostSetCB",
                           "CPBYsolvaneSoundTriggerSetCB"};
    ASSERT_EQ(PBCallbackSet_Count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(PBCallbackSet_Entry(i)->name, names[i]);
    EXPECT_EQ(Board_GetModuleHooks(72).SolenoidBank[0], YsolvaneMagnetPulseHook);
    for (int value : {0x20, 0x34, 0x10, 0x00, 0x04, 0x01}) YsolvaneMagnetPulseHook(value);
    EXPECT_EQ(table->mMagnetBoost[0], 2);
    EXPECT_EQ(table->mMagnetBoost[1], 2);
    EXPECT_EQ(table->mMagnetBoost[2], 2);
    table->Update();
    EXPECT_EQ(table->mMagnetBoost[0], 0) << "each update counts afresh";
}

TEST_F(YsolvaneToysTest, AMagnetPullsByItsShareOfTheWritesAndActsOnlyAfterATouch) {
    CPBUnique* magnet = Magnet(kYsolvanePull);
    field->Finish();
    // 43 writes are full strength: a pull of 1000 / 10 = 100 toward the magnet; 86 twice that.
    for (const auto& [n, pull] : {std::pair{43, 100.0f}, std::pair{86, 200.0f}}) {
        Pulse(magnet, n, {0, 0, 0});
        EXPECT_NEAR(ball->mVelocity.y, pull, 1e-3f) << n;
    }
    ball->SetVelocity(CVector3{0, 0, 0});
    YsolvaneMagnet_Step(magnet, 43);
    EXPECT_EQ(ball->mVelocity.y, 0.0f) << "no touch since the last update";
    Pulse(magnet, 0, {0, 0, 0});
    EXPECT_EQ(ball->mVelocity.y, 0.0f) << "its coil was off in the step";
    // Damped by speed: each component loses its share of the speed scale.
    CPBUnique* damped = Magnet(kYsolvanePull, 0.0f, 200.0f);
    Pulse(damped, 43, {50, 0, 0});
    EXPECT_NEAR(ball->mVelocity.x, 37.5f, 1e-3f) << "(1 - 50 / 200) x 50";
    EXPECT_NEAR(ball->mVelocity.y, 50.0f, 1e-3f) << "(1 - 100 / 200) x 100";
    // Damped as a whole: by the speed before the pull (at least the floor), then the factor 0.5.
    CPBUnique* overall = Magnet(kYsolvanePull, 1.0f, 200.0f);
    Pulse(overall, 43, {30, 0, 0});
    EXPECT_NEAR(ball->mVelocity.x, 12.75f, 1e-3f);
    EXPECT_NEAR(ball->mVelocity.y, 42.5f, 1e-3f);
}

TEST_F(YsolvaneToysTest, ThePullSoundPlaysOnceIn6000Ms) {
    CPBUnique* magnet = Magnet(kYsolvanePull);
    field->Finish();
    Pulse(magnet, 43, {});
    EXPECT_EQ(Chimes(kPullSound), 1);
    for (int i = 0; i < 374; ++i) Pulse(magnet, 43, {}); // 374 x 16 = 5984 ms
    EXPECT_EQ(Chimes(kPullSound), 1);
    Pulse(magnet, 43, {});
    EXPECT_EQ(Chimes(kPullSound), 2);
}

TEST_F(YsolvaneToysTest, TheBoostTurnsPullIntoKickAndTheKickHasItsHoldOff) {
    CPBUnique* pull = Magnet(kYsolvanePull);
    CPBUnique* kicker = Magnet(0);
    CPBUnique* stopper = Magnet(2);
    CPBUnique* sensor = Toy("Boost", "CPBYsolvaneMagnetBoostSetCB");
    field->Finish();
    Touch(sensor, ball);
    EXPECT_EQ(YsolvaneMagnetBoost(), 1);
    Pulse(pull, 43, {5, 0, 0});
    EXPECT_NEAR(ball->mVelocity.y, 100.0f, 1e-3f) << "the kick (0, 50, 0) x 2, not the pull";
    EXPECT_EQ(Chimes(kPullSound), 0);
    Pulse(pull, 43, {5, 0, 0});
    EXPECT_NEAR(ball->mVelocity.x, 5.0f, 1e-3f) << "within 60 updates: no second kick";
    EXPECT_NEAR(ball->mVelocity.y, 0.0f, 1e-3f);
    Pulse(pull, 43, {-11, 3, 0});
    EXPECT_EQ(ball->mVelocity.Length(), 0.0f) << "stopped below x -10";
    ball->mMaxSpeed = 40.0f;
    Pulse(pull, 43, {300, 400, 0});
    EXPECT_NEAR(ball->mVelocity.Length(), 40.0f, 1e-3f) << "clamped to the ball's maximum";
    // A touch of the mode-2 magnet ends the boost; a kick of the mode-0 magnet starts it.
    Touch(stopper, ball);
    EXPECT_EQ(YsolvaneMagnetBoost(), 0);
    Pulse(kicker, 43, {});
    EXPECT_EQ(YsolvaneMagnetBoost(), 1);
    // With the coin door's screens up a new game leaves the boost; a machine reset clears it.
    gTableMenuLink.coinDoorScreenShown = [] { return 1; };
    pull->onReset(pull, 0);
    EXPECT_EQ(YsolvaneMagnetBoost(), 1);
    pull->onReset(pull, 1);
    EXPECT_EQ(YsolvaneMagnetBoost(), 0);
    gTableMenuLink.coinDoorScreenShown = nullptr;
}

TEST_F(YsolvaneToysTest, TheJawOpensWithItsSoundAndClosesWhenTheCoilLetsGo) {
    CPBUnique* jaw = Toy("Jaw", "CPBYsolvaneJawSetCB", {10, 25});
    field->Finish();
    jaw->mSound = {kPBSoundUnique, 0x4242, 0x4242, 1, 0};
    auto* s = PBUnique_State<YsolvaneJawState>(jaw);
    ASSERT_NE(s, nullptr);
    const CVector3 rest = Rotation(jaw);
    jaw->onSolenoid(jaw, 1, 4);
    EXPECT_EQ(Chimes(0x4242), 1);
    Updates(jaw, 2);
    EXPECT_FLOAT_EQ(Rotation(jaw).x, rest.x + 20.0f);
    Updates(jaw, 1);
    EXPECT_FLOAT_EQ(s->travel.position, 25.0f);
    jaw->onSolenoid(jaw, 1, 4);
    EXPECT_EQ(Chimes(0x4242), 1) << "open: no sound";
    jaw->onSolenoid(jaw, 0, 4);
    Updates(jaw, 1);
    EXPECT_FLOAT_EQ(s->travel.position, 15.0f);
    jaw->onSolenoid(jaw, 1, 4);
    EXPECT_EQ(Chimes(0x4242), 2) << "closing: the sound again";
    jaw->onReset(jaw, 0);
    EXPECT_FLOAT_EQ(s->travel.position, 15.0f) << "a new game leaves it";
    jaw->onReset(jaw, 2);
    EXPECT_FLOAT_EQ(s->travel.position, 0.0f);
    EXPECT_FLOAT_EQ(Rotation(jaw).x, rest.x);
}

} // namespace ysolvane_toys_test

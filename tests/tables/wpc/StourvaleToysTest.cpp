// The Stourvale toys made from their definitions' "Func" on a fixture of the table's class: the
// spinning lamp's turns and rubs, the figure, the drop magnet, magnet A's pull and magnet C's
// catch, and the vanishing ramp.

#include "support/tables/ExtToyFixture.h"

#include "emu/core/EmuSwitches.h"
#include "table/TableGlobals.h"
#include "tables/wpc/Stourvale.h"
#include "tables/wpc/StourvaleToys.h"

namespace stourvale_toys_test {

// Drives each toy through the callbacks its named set installs (contact, solenoid, reset, update)
// and reads the result from the toy's state, the ball, the switches or the count of sounds. A test
// makes its toys first, then calls field->Finish(), and looks up the state struct after that.
// Touch reports a contact; the magnets and the ramp act on it in their next update, so Updates has
// to follow before the effect can be read. The lamp's turn and rub count are called directly as
// free functions, which work on the globals EMUIO and gStourvaleRubs.
constexpr RSID kGrabSound = 0x07DC0004, kReleaseSound = 0x07DC0005;

class StourvaleToysTest : public ext_toy_fixture::ExtToyTest<CPBTableStourvale> {};

TEST_F(StourvaleToysTest, TheLampPulsesItsSwitchesWhereItsTurnCrosses) {
    struct Case {
        float from, spin;
        int rubs56, rubs57;
    };
    // Positive spin turns the angle down; a turn across 360 upward pulses nothing.
    const Case cases[] = {{10, 15, 1, 0}, {190, 15, 1, 0}, {80, -15, 0, 1}, {260, -15, 0, 1},
                          {350, -15, 0, 0}, {100, 5, 0, 0}};
    for (const Case& c : cases) {
        // Clears the switches, so that a pulse left by the case before is not counted in this one.
        std::memset(&EMUIO, 0, sizeof EMUIO);
        // The turn takes the spin through a pointer, so it gets a copy and the case itself stays
        // constant.
        float spin = c.spin;
        // Taking the spin as degrees, 10 by 15 goes to -5, wraps to 355 and crosses 0: one pulse
        // of switch 56. 190 to 175 crosses 180 for the same switch. 80 to 95 and 260 to 275 cross
        // 90 and 270 upward, for switch 57. 100 to 95 crosses none of the four.
        const float to = StourvaleLamp_Turn(c.from, &spin);
        EXPECT_GE(to, 0.0f);
        EXPECT_LT(to, 360.0f);
        EXPECT_EQ(Emu_GetSwitch(56), c.rubs56) << c.from << " by " << c.spin;
        EXPECT_EQ(Emu_GetSwitch(57), c.rubs57) << c.from << " by " << c.spin;
    }
}

TEST_F(StourvaleToysTest, TheSixtiethRubOfAPlayerIsGoal6AndANewGameCountsAgain) {
    table->mEmulated = 1;
    EMUIO.CurrentPlayer = 2;
    // The rubs alternate between arguments 0 and 1 and still add up to one total for the player,
    // so the next one is the 60th.
    for (int i = 0; i < 59; ++i) StourvaleLamp_Rub(i % 2);
    EXPECT_FALSE(HasGoal(11, 6));
    StourvaleLamp_Rub(0);
    EXPECT_TRUE(HasGoal(11, 6));
    EXPECT_EQ(gStourvaleRubs.count[2], 60);
    *CPBSaveData::Goals(11) = 0;
    // The goals were cleared just above, so a rub that recorded the goal again would show.
    // Reaching 60 counts, not being at 60 or beyond.
    StourvaleLamp_Rub(0);
    EXPECT_FALSE(HasGoal(11, 6)) << "the 61st does nothing";
    StourvaleToys_ClearRubs();
    EXPECT_EQ(gStourvaleRubs.count[2], 0);
    EMUIO.CurrentPlayer = 9;
    StourvaleLamp_Rub(0); // a player number beyond the list counts nowhere
}

TEST_F(StourvaleToysTest, AHitSpinsTheLampAndTheSpinDiesAway) {
    CPBUnique* lamp = Toy("Lamp", "CPBStourvaleLampSetCB");
    field->Finish();
    auto* s = PBUnique_State<StourvaleLampState>(lamp);
    ASSERT_NE(s, nullptr);
    CPBBall* ball = BallInPlay();
    ball->SetVelocity(CVector3{0, 20, 0});
    ContactRecord c = Contact_Make({50, 0, 0}, {0, 1, 0}, ball->BallActor(), lamp->GetActor());
    lamp->onActorEvent(lamp, &c);
    // An eighth of the ball's speed of 20 with the sign turned, which is -2.5.
    EXPECT_FLOAT_EQ(s->spin, -0.125f * 20.0f);
    Updates(lamp, 2000);
    // Compared exactly: the spin has to arrive at zero within the 2000 updates, not just become
    // very small.
    EXPECT_EQ(s->spin, 0.0f);
    lamp->onReset(lamp, 0);
    EXPECT_EQ(s->spin, 0.0f);
}

TEST_F(StourvaleToysTest, TheFigureTiltsBackWhenHitAgainAndLightsFromItsFlasher) {
    CPBUnique* figure = ToyWith("Figure", "CPBStourvaleZalemburgSetCB", {}, {}, {}, 48);
    field->Finish();
    auto* s = PBUnique_State<StourvaleFigureState>(figure);
    ASSERT_NE(s, nullptr);
    CPBBall* ball = BallInPlay();
    Touch(figure, ball);
    EXPECT_EQ(s->tilt, 10.0f);
    EXPECT_EQ(Emu_GetSwitch(48), 1);
    Updates(figure, 4);
    // The tilt falls by 0.5 an update, so four updates take it from 10 to 8.
    EXPECT_FLOAT_EQ(s->tilt, 8.0f);
    Touch(figure, ball);
    EXPECT_EQ(s->tilt, 10.0f) << "a hit while tilted sets it back to 10";
    EXPECT_EQ(s->flasher, 0);
    // Byte 3 holds solenoids 25 to 32, so bit 2 is 25 + 2 = 27. The flasher field is checked after
    // an update has run.
    EMUIO.Solenoids[3] = 0x04; // solenoid 27
    Updates(figure, 1);
    EXPECT_EQ(s->flasher, 1);
}

TEST_F(StourvaleToysTest, TheDropMagnetTakesBothMagnetsDownWhileItsCoilIsOn) {
    // Made without a callback set, so a move of this object has to come from the drop magnet's
    // set. Its height differs from the drop magnet's, which shows below that each returns to its
    // own place.
    CPBUnique* partner = MakeToy("MagnetA", nullptr, {0, 0, 20});
    CPBUnique* drop = MakeToy("DropMagnet", "CPBStourvaleDropMagnetSetCB", {100, 0, 10});
    field->Finish();
    drop->onSolenoid(drop, 1, 11);
    EXPECT_EQ(At(drop).z, -1000.0f);
    EXPECT_EQ(At(partner).z, -1000.0f);
    drop->onReset(drop, 0);
    EXPECT_EQ(At(drop).z, 10.0f) << "a reset brings them back with the coil still on";
    EXPECT_EQ(At(partner).z, 20.0f);
}

TEST_F(StourvaleToysTest, MagnetAPullsATouchingBallAndJittersOnlyAfterBeingOn) {
    // Mode 1: min speed 2, top speed 0 (refused: no pull), damping, pull.
    CPBUnique* idle = MakeToy("Idle", "CPBStourvaleMagnetASetCB", {0, 0, 0}, {1, 2, 0, 0.9f, 30});
    // The same numbers as the idle magnet except for mode 0 and a top speed of 100, which lets it
    // pull.
    CPBUnique* magnet = MakeToy("Magnet", "CPBStourvaleMagnetASetCB", {0, 0, 0}, {0, 2, 100, 0.9f, 30});
    field->Finish();
    auto* s = PBUnique_State<StourvaleMagnetAState>(magnet);
    ASSERT_NE(s, nullptr);
    magnet->onSolenoid(magnet, 0, 10);
    EXPECT_EQ(s->jitter, 0) << "it was not on";
    CPBBall* ball = BallInPlay();
    ball->SetPosition(10, 0, 0);
    ball->SetVelocity(CVector3{0, 0, 0});
    Touch(magnet, ball);
    Updates(magnet, 1);
    EXPECT_EQ(ball->GetVelocity().x, 0.0f) << "off: no pull";
    magnet->onSolenoid(magnet, 1, 10);
    Touch(magnet, ball);
    Updates(magnet, 1);
    // Mode 0: (0 + -1 x 30 / 10) x (1 - 3 / 100).
    EXPECT_NEAR(ball->GetVelocity().x, -3.0f * 0.97f, 1e-4f);
    Updates(magnet, 1);
    EXPECT_EQ(s->ball, nullptr) << "pulled only in the update after a contact";
    // This switch-off follows a switch-on, so unlike the first one it starts the jitter, which is
    // over within 15 updates.
    magnet->onSolenoid(magnet, 0, 10);
    EXPECT_EQ(s->jitter, 1);
    Updates(magnet, 15);
    EXPECT_EQ(s->jitter, 0);
    // The magnet without a top speed leaves a ball alone.
    idle->onSolenoid(idle, 1, 10);
    ball->SetVelocity(CVector3{1, 0, 0});
    Touch(idle, ball);
    Updates(idle, 1);
    EXPECT_EQ(ball->GetVelocity().x, 1.0f);
}

TEST_F(StourvaleToysTest, MagnetCCatchesHoldsAndThrowsABallOnce) {
    CPBUnique* magnet = MakeToy("MagnetC", "CPBStourvaleMagnetCSetCB", {100, 200, 0});
    field->Finish();
    auto* s = PBUnique_State<StourvaleMagnetCState>(magnet);
    ASSERT_NE(s, nullptr);
    CPBBall* ball = BallInPlay();
    // On with no candidate: nothing held.
    magnet->onSolenoid(magnet, 1, 13);
    Updates(magnet, 2);
    EXPECT_EQ(Chimes(kGrabSound), 0);
    // A ball touches: caught and held at the centre.
    Touch(magnet, ball);
    Updates(magnet, 3);
    EXPECT_EQ(ball->mState, kPBBallCaptive);
    EXPECT_EQ(ball->GetPosition().x, 100.0f);
    EXPECT_EQ(Chimes(kGrabSound), 1);
    magnet->onSolenoid(magnet, 0, 13);
    Updates(magnet, 3);
    EXPECT_EQ(ball->mState, kPBBallInPlay);
    EXPECT_EQ(ball->GetVelocity().x, 10.0f);
    EXPECT_EQ(Chimes(kReleaseSound), 1);
    EXPECT_EQ(s->ball, nullptr);
    // A candidate not caught within 1000 ms is forgotten.
    magnet->onSolenoid(magnet, 0, 13);
    Touch(magnet, ball);
    // An update counts 16 ms. 1000 / 16 is 62 in integers, only 992 ms, so the one added brings it
    // to 1008 ms and past the limit.
    Updates(magnet, 1000 / 16 + 1);
    EXPECT_EQ(s->ball, nullptr);
}

TEST_F(StourvaleToysTest, AResetOfMagnetCWhileHoldingLetsTheBallGoAndForgetsTheHold) {
    CPBUnique* magnet = MakeToy("MagnetC", "CPBStourvaleMagnetCSetCB", {100, 200, 0});
    field->Finish();
    auto* s = PBUnique_State<StourvaleMagnetCState>(magnet);
    ASSERT_NE(s, nullptr);
    CPBBall* ball = BallInPlay();
    // The ball touches before the coil comes on, the other order from the test above. The
    // candidate is kept and caught in the first update with the coil on.
    Touch(magnet, ball);
    magnet->onSolenoid(magnet, 1, 13);
    Updates(magnet, 1);
    ASSERT_EQ(s->holding, 1);
    // No update runs between the coil's off and the reset, so the reset itself has to let the ball
    // go.
    magnet->onSolenoid(magnet, 0, 13);
    magnet->onReset(magnet, 1);
    EXPECT_EQ(s->holding, 0);
    EXPECT_EQ(ball->mState, kPBBallInPlay) << "not left held without collision";
    // With the coil off and no ball touching, nothing is pulled to the magnet later.
    ball->SetPosition(-500, -500, 0);
    Updates(magnet, 5);
    // A hold left over would move the ball to x = 100, the magnet's centre; a late release would
    // count a sound below.
    EXPECT_EQ(ball->GetPosition().x, -500.0f);
    EXPECT_EQ(Chimes(kReleaseSound), 0);
}

TEST_F(StourvaleToysTest, TheRampLetsSlowBallsThroughTwiceAsFastTowardPlusX) {
    // 40 is the speed limit, doubled to 80 for a ball moving toward +x. So -39 and 79 go through
    // while -41 and 81 meet a solid ramp.
    CPBUnique* ramp = Toy("Ramp", "CPBStourvaleVanishRampSetCB", {40, 3});
    field->Finish();
    CPBBall* ball = BallInPlay();
    struct Case {
        CVector3 velocity;
        bool through;
    };
    for (const Case& c : {Case{{-39, 0, 0}, true}, Case{{-41, 0, 0}, false}, Case{{79, 0, 0}, true},
                          Case{{81, 0, 0}, false}}) {
        // A case that goes through leaves the ramp hidden, so each one starts from a reset that
        // makes it solid.
        ramp->onReset(ramp, 1);
        Touch(ramp, ball, c.velocity);
        Updates(ramp, 1);
        EXPECT_EQ(ramp->mAffectsPhysics, c.through ? 0 : 1) << c.velocity.x;
    }
    Updates(ramp, 4);
    EXPECT_EQ(ramp->mAffectsPhysics, 1) << "solid again after its updates";
}

} // namespace stourvale_toys_test

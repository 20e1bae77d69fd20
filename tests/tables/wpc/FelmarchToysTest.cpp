// The Felmarch toys made from their definitions' "Func" on a fixture of the table's class: the ring
// master's cam heights, snaps, switches and switch 16 from the board hooks; the high wire's catch
// and release; the pop bumper's travel; the captive ball at its ring; the camera trigger; and the
// backglass ball's launch and return.

#include "support/tables/ExtToyFixture.h"

#include "objects/PBObjectKit.h"
#include "scene/CMovingActor.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/wpc/Felmarch.h"
#include "tables/wpc/FelmarchToys.h"

#include <cmath>

namespace felmarch_toys_test {

// Builds single toys from parameter lists, drives them with the board hooks, solenoid calls and
// touches the machine would give, and reads back positions, switches and state after a counted
// number of updates. Motion advances per update, so the expected values follow from the parameters
// by plain arithmetic. Finish() comes after the toys are made and before they are driven. The ring
// master keeps its cam in a shared global that the hooks reach without an object, which is why it
// is reset after each test.
class FelmarchToysTest : public ext_toy_fixture::ExtToyTest<CPBTableFelmarch> {
protected:
    // The shared ring master state outlives the toy, so it is cleared here before the fixture
    // goes; otherwise the next test would start from this one's cam angle.
    void TearDown() override {
        FelmarchRingmaster_ResetShared();
        ExtToyTest::TearDown();
    }
    // A ring master with heights low 0, middle 100, top 145.
    CPBUnique* Ringmaster() {
        // The magnet is made before the ring master. The ring master itself is placed at z 10, so
        // its heights are added to 10: the top of 145 puts it at 155.
        Toy("RingmasterMagnet", nullptr, {}, nullptr, {0, 0, 50});
        return Toy("Ringmaster", kCBFelmarchRingMaster, {0, 100, 145, 0, 0.9f, 0.1f, 2, 10, 3}, nullptr, {0, 0, 10});
    }
    static float Height() { return gFelmarchRingmaster.height; }
};

TEST_F(FelmarchToysTest, TheRegistrarListsSevenSetsInOrder) {
    const char* names[] = {"CPBFelmarchRingMasterSetCB",    "CPBFelmarchPopBumperSetCB",
                           "CPBFelmarchTrappedBallSetCB",   "CPBFelmarchNeonLightSetCB",
                           "CPBFelmarchBackglassBallSetCB", "CPBFelmarchRingmasterCamTriggerSetCB",
                           "CPBFelmarchHighWireSetCB"};
    // Stops the test on a wrong count, so the loop does not ask for entries that are not there.
    ASSERT_EQ(PBCallbackSet_Count(), 7);
    for (int i = 0; i < 7; ++i) EXPECT_STREQ(PBCallbackSet_Entry(i)->name, names[i]);
}

TEST_F(FelmarchToysTest, TheRingmasterRidesItsCamAndSnapsFourUpdatesAfterTheMotorStops) {
    // The cam turns 1.5 degrees an update: 30 updates make 45 degrees. The heights sit at fixed
    // angles, top at 0, middle at 45 and low at 180, with switches 42, 43 and 44 closing there.
    CPBUnique* rm = Ringmaster();
    field->Finish();
    FelmarchRingMasterMotorHook(0x20); // solenoid 22: the motor
    FelmarchRingMasterDriveHook(0x00); // turning down from 45
    Updates(rm, 30);                    // 45 - 45 = 0: the top
    EXPECT_FLOAT_EQ(gFelmarchRingmaster.camAngle, 0.0f);
    EXPECT_FLOAT_EQ(Height(), 145.0f);
    EXPECT_EQ(Emu_GetSwitch(42), 1);
    EXPECT_FLOAT_EQ(At(rm).z, 155.0f);
    FelmarchRingMasterDriveHook(0x40); // up: 0 to 180 through the middle
    Updates(rm, 30);
    EXPECT_FLOAT_EQ(Height(), 100.0f);
    EXPECT_EQ(Emu_GetSwitch(42), 0);
    EXPECT_EQ(Emu_GetSwitch(43), 1);
    Updates(rm, 89); // 178.5
    // From 46 to 180 degrees the height falls in a straight line from 100 to 0 over 134 degrees.
    // At 178.5 that leaves 100 - 132.5 x 100 / 134, about 1.1.
    EXPECT_NEAR(Height(), 100.0f - 100.0f / 134.0f * (178.5f - 46.0f), 1e-3f);
    FelmarchRingMasterMotorHook(0);
    // The snap waits: four updates after the motor stops the angle is still 178.5, and the fifth
    // pulls it to the nearby 180.
    Updates(rm, 4);
    EXPECT_FLOAT_EQ(gFelmarchRingmaster.camAngle, 178.5f) << "kept for four updates";
    Updates(rm, 1);
    EXPECT_FLOAT_EQ(gFelmarchRingmaster.camAngle, 180.0f);
    EXPECT_FLOAT_EQ(Height(), 0.0f);
    EXPECT_EQ(Emu_GetSwitch(44), 1);
    // Between the windows it stays where it stopped.
    FelmarchRingMasterMotorHook(0x20);
    Updates(rm, 20); // 210
    FelmarchRingMasterMotorHook(0);
    Updates(rm, 10);
    EXPECT_FLOAT_EQ(gFelmarchRingmaster.camAngle, 210.0f);
    // Past 180 the cam mirrors: 210 has the height of 360 - 210 = 150 degrees, about 22.4.
    EXPECT_NEAR(Height(), 100.0f - 100.0f / 134.0f * (150.0f - 46.0f), 1e-3f);
}

TEST_F(FelmarchToysTest, SwitchSixteenClosesOncePerSettingOfSolenoidForty) {
    CPBUnique* rm = Ringmaster();
    field->Finish();
    // Switch 16 answers the change of bit 0x80 from clear to set. A bit already set at the first
    // call is no such change, so nothing closes.
    FelmarchRingMasterDriveHook(0x80);
    EXPECT_EQ(Emu_GetSwitch(16), 0) << "after creation it waits for the bit to clear first";
    FelmarchRingMasterDriveHook(0x00);
    FelmarchRingMasterDriveHook(0x80);
    EXPECT_EQ(Emu_GetSwitch(16), 1);
    Updates(rm, 119);
    // Repeating the set bit in the middle of the hold must not restart the count of 120; if it
    // did, the switch would still be closed after the next update.
    FelmarchRingMasterDriveHook(0x80);
    EXPECT_EQ(Emu_GetSwitch(16), 1);
    Updates(rm, 1);
    EXPECT_EQ(Emu_GetSwitch(16), 0) << "120 updates even while the bit stays set";
    FelmarchRingMasterDriveHook(0x00);
    FelmarchRingMasterDriveHook(0x80);
    EXPECT_EQ(Emu_GetSwitch(16), 1);
    FelmarchRingMasterDriveHook(0x00);
    EXPECT_EQ(Emu_GetSwitch(16), 0) << "at once when it clears";
}

TEST_F(FelmarchToysTest, TheHighWireHoldsThreeSlowBallsEachOnceUntilItsCoil) {
    // The limit of 100 is compared with the square of the speed: 20 gives 400 and is refused, {5,
    // 5, 0} gives 25 + 25 = 50 and is caught.
    CPBUnique* wire = Toy("HighWireTrap", kCBFelmarchHighWire, {100});
    field->Finish();
    CPBBall* balls[4];
    for (CPBBall*& b : balls) b = BallInPlay();
    Touch(wire, balls[0], {20, 0, 0}); // too fast: 400
    EXPECT_EQ(FelmarchHighWire_HeldCount(wire), 0);
    Touch(wire, balls[0], {5, 5, 0});
    // A held ball goes on touching the wire, so a second touch must not take another of the three
    // places.
    Touch(wire, balls[0], {0, 0, 0}); // it touches again while held
    EXPECT_EQ(FelmarchHighWire_HeldCount(wire), 1);
    EXPECT_EQ(balls[0]->mState, kPBBallCaptive);
    // Three more balls touch but two places are left, so the last one stays in play.
    for (int i = 1; i < 4; ++i) Touch(wire, balls[i], {1, 0, 0});
    EXPECT_EQ(FelmarchHighWire_HeldCount(wire), 3);
    EXPECT_EQ(balls[3]->mState, kPBBallInPlay) << "no fourth";
    wire->onSolenoid(wire, 1, 9);
    EXPECT_EQ(FelmarchHighWire_HeldCount(wire), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(balls[i]->mState, kPBBallInPlay);
    // The release also sets this value on the ball, so letting go is more than a change of state.
    EXPECT_FLOAT_EQ(balls[0]->mFixedPartnerRestitution, 0.5f);
    Touch(wire, balls[0], {1, 0, 0});
    EXPECT_EQ(FelmarchHighWire_HeldCount(wire), 0) << "not while the coil is on";
    wire->onSolenoid(wire, 0, 9);
    Touch(wire, balls[0], {1, 0, 0});
    // The ball is caught again once the coil is off, which shows that the coil had blocked it and
    // not its earlier stay on the wire.
    EXPECT_EQ(FelmarchHighWire_HeldCount(wire), 1);
    // Switches 66 to 68 follow the balls in the three zones.
    balls[1]->SetPosition(-466, 1050 + 100, 283);
    Updates(wire, 1);
    EXPECT_EQ(Emu_GetSwitch(66), 0);
    EXPECT_EQ(Emu_GetSwitch(67), 1);
    balls[1]->SetPosition(-466, 1050 + 113, 283);
    Updates(wire, 1);
    EXPECT_EQ(Emu_GetSwitch(67), 0);
}

TEST_F(FelmarchToysTest, ThePopBumperRisesAndSinksAndIgnoresCoilsAtItsEnds) {
    Toy("BoomBumper_MetalB", nullptr, {}, nullptr, {0, 0, 40});
    // The travel is 30 and the step 10 an update. The defined z of 40 is the raised place, so the
    // bumper starts at 40 - 30 = 10.
    CPBUnique* pop = Toy("Pop", kCBFelmarchPopBumper, {30, 10}, nullptr, {0, 0, 40});
    field->Finish();
    EXPECT_FLOAT_EQ(At(pop).z, 10.0f) << "down";
    pop->onSolenoid(pop, 1, 8);
    Updates(pop, 1);
    EXPECT_FLOAT_EQ(At(pop).z, 10.0f) << "down already";
    pop->onSolenoid(pop, 1, 7);
    // Three updates cover the travel; the fourth shows that it stops at 40 instead of going on to
    // 50.
    Updates(pop, 4);
    EXPECT_FLOAT_EQ(At(pop).z, 40.0f);
    EXPECT_FLOAT_EQ(At(table->FindObject("BoomBumper_MetalB")).z, 40.0f);
    // Coil 8 lowers and coil 7 raises; two updates down give 40 - 20 = 20.
    pop->onSolenoid(pop, 1, 8);
    Updates(pop, 2);
    EXPECT_FLOAT_EQ(At(pop).z, 20.0f);
}

TEST_F(FelmarchToysTest, TheCaptiveBallBouncesBackFromItsRing) {
    // Ball radius 10 in a ring of 26: it moves up to 24 from its rest; drift 5 an update.
    CPBUnique* ball = Toy("Trapped", kCBFelmarchTrappedBall, {10, 26, 5, 0.5f, 0.25f, 0, 0, 0});
    CPBUnique* flat = Toy("Flat", kCBFelmarchTrappedBall, {0, 26, 5}); // no radius: refused, stays
    field->Finish();
    // The drift is added to the velocity before the ball moves, so the steps are 5, 10 and 15.
    // Moving first would give 0, 5 and 10, and the ball would not reach the ring.
    Updates(ball, 3); // 5 + 10 + 15 = 30: back to 24 with the velocity turned at 0.5
    EXPECT_NEAR(At(ball).y, 24.0f, 1e-4f);
    Updates(ball, 1); // -7.5 + 5 = -2.5 from 24; no contact
    EXPECT_NEAR(At(ball).y, 21.5f, 1e-4f);
    Updates(flat, 3);
    EXPECT_FLOAT_EQ(At(flat).y, 0.0f);
}

TEST_F(FelmarchToysTest, TheCameraTriggerGivesTheCameraBack100MsLater) {
    CPBUnique* trigger = Toy("CamTrigger", kCBFelmarchRingmasterCamTrigger);
    field->Finish();
    // Any mode other than 9 would do: it has to be told apart from the trigger's own mode when it
    // comes back.
    table->mCameraMode = 3;
    Touch(trigger, BallInPlay());
    EXPECT_EQ(table->mCameraMode, 9);
    Updates(trigger, 6); // 96 ms
    EXPECT_EQ(table->mCameraMode, 9);
    // The seventh update makes 112 ms, the first time the total passes 100.
    Updates(trigger, 1);
    EXPECT_EQ(table->mCameraMode, 3);
}

TEST_F(FelmarchToysTest, TheBackglassBallFiresOnlyFromRestAndReturnsWhenItFallsOut) {
    CPBUnique* toy = Toy("BackglassBall", kCBFelmarchBackglassBall, {5, -10, 1, 0.9f, 20}, nullptr, {0, 0, 100});
    field->Finish();
    auto* s = PBUnique_State<FelmarchBackglassBallState>(toy);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->ball, nullptr);
    EXPECT_EQ(s->resting, 1);
    toy->onSolenoid(toy, 1, 12);
    EXPECT_EQ(s->resting, 0);
    const float speed = s->ball->GetTransform()->GetVelocity()->z;
    // The launch speed is one of five values and not fixed, so the test accepts each of them and
    // prints the one it got.
    EXPECT_TRUE(speed == 350 || speed == 370 || speed == 405 || speed == 425 || speed == 450) << speed;
    // 999 is none of the launch speeds, so a second launch would show by overwriting it.
    s->ball->SetVelocity({0, 0, 999});
    toy->onSolenoid(toy, 1, 12);
    EXPECT_FLOAT_EQ(s->ball->GetTransform()->GetVelocity()->z, 999.0f) << "in flight: nothing";
    s->ball->SetPosition({0, 0, -1});
    Updates(toy, 1);
    // The return takes two updates: the first notices the ball below 0 and starts the countdown,
    // the second puts it back at rest.
    EXPECT_EQ(s->resetCountdown, 1);
    Updates(toy, 1);
    EXPECT_EQ(s->resting, 1);
    EXPECT_NEAR(s->ball->GetPosition().z, 100.0f, 5.0f) << "back at its start, one update of gravity later";
}

} // namespace felmarch_toys_test

// The Westeray toys made from their definitions' "Func" on a fixture of the table's class: the car
// platform's home and index switches over a turn, the mechanical car, the diverter's hold, the
// fire button, and the captive ball taken from the last ball slot, armed by its ball and kicked by
// its bumper, with that ball left out of the table's counts and camera tracking.

#include "support/tables/ExtToyFixture.h"

#include "objects/CPBLamp.h"
#include "tables/common/CaptiveBallToys.h"
#include "tables/nonrom/Westeray.h"
#include "tables/nonrom/WesterayToys.h"

namespace westeray_toys_test {

// Builds toys by callback-set name, finishes the field, then drives them by hand: Updates for
// frames, onSolenoid for coils, onReset for resets and Touch for ball contacts. Results are read
// from the toy's state block through PBUnique_State, from the rotation, solidity or velocity of a
// body, and from the global switches. Numbers in a toy's argument list set such things as its
// speed, hold or kick. The name after them links it to another toy, which these tests make first.
class WesterayToysTest : public ext_toy_fixture::ExtToyTest<CPBTableWesteray> {};

TEST_F(WesterayToysTest, TheRegistrarNamesItsSixSetsInOrder) {
    const char* names[] = {"CPBWesterayCaptiveBallSetCB",   "CPBWesterayCaptiveBumperSetCB",
                           "CPBWesterayCarPlatformSetCB",   "CPBWesterayFireButtonSetCB",
                           "CPBWesterayCarMechanicalSetCB", "CPBWesterayDiverterSetCB"};
    // Stops the test if the count differs, so the loop below does not ask for entries that were
    // not registered.
    ASSERT_EQ(PBCallbackSet_Count(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(PBCallbackSet_Entry(i)->name, names[i]);
}

TEST_F(WesterayToysTest, TheCarPlatformClosesItsIndexSwitchSevenTimesATurn) {
    CPBUnique* car = Toy("Car", nullptr);
    // Read before Finish, since finishing turns the body by 51 and the checks need the unturned
    // angle.
    const float carRest = Rotation(car).z;
    CPBUnique* platform = Toy("Platform", "CPBWesterayCarPlatformSetCB", {3.0f}, "Car");
    field->Finish();
    EXPECT_FLOAT_EQ(Rotation(car).z, carRest + 51.0f) << "both bodies start at their rest turned by 51";
    EXPECT_EQ(Emu_GetSwitch(53), 0) << "home: below 15 degrees";
    Updates(platform, 3);
    EXPECT_FLOAT_EQ(Rotation(car).z, carRest + 51.0f) << "still until its coil";
    EXPECT_EQ(platform->onSolenoid(platform, 1, 40), 1);
    int closures = 0, last = Emu_GetSwitch(52);
    // At 3 degrees a frame, 120 frames make exactly 360. The home switch first reads 1 in frame 5,
    // at 15 degrees. By frame 10 the body has turned back by 30, so a growing angle lowers z.
    for (int frame = 1; frame <= 120; ++frame) {
        Updates(platform, 1);
        const float angle = PBUnique_State<WesterayCarPlatformState>(platform)->angle;
        EXPECT_EQ(Emu_GetSwitch(53), angle >= 15.0f ? 1 : 0) << angle;
        // Counts a frame in which the switch reads closed and the frame before did not, so a
        // closure lasting several frames counts once.
        closures += Emu_GetSwitch(52) && !last;
        last = Emu_GetSwitch(52);
        if (frame == 10) {
            EXPECT_FLOAT_EQ(Rotation(car).z, carRest + 51.0f - 30.0f);
        }
    }
    EXPECT_EQ(closures, 7);
    EXPECT_FLOAT_EQ(PBUnique_State<WesterayCarPlatformState>(platform)->angle, 0.0f) << "a full turn wraps";
    // Five moving frames give 15 degrees; the five after the coil goes off add nothing.
    Updates(platform, 5);
    platform->onSolenoid(platform, 0, 40);
    Updates(platform, 5);
    EXPECT_FLOAT_EQ(PBUnique_State<WesterayCarPlatformState>(platform)->angle, 15.0f);
    gTableMenuStub.state = 66; // the coin-door screen keeps it where it is on a new game
    platform->onReset(platform, 0);
    EXPECT_FLOAT_EQ(PBUnique_State<WesterayCarPlatformState>(platform)->angle, 15.0f);
    // Argument 1 returns the platform to zero although the same screen is still up, unlike
    // argument 0 above.
    platform->onReset(platform, 1);
    EXPECT_FLOAT_EQ(PBUnique_State<WesterayCarPlatformState>(platform)->angle, 0.0f);
    EXPECT_EQ(Emu_GetSwitch(53), 0);
}

TEST_F(WesterayToysTest, TheMechanicalCarTurnsTheOtherWayAndTheDiverterHoldsAfterItsCoil) {
    CPBUnique* car = Toy("MechCar", "CPBWesterayCarMechanicalSetCB", {2.0f});
    CPBUnique* diverter = Toy("Diverter", "CPBWesterayDiverterSetCB", {3.0f});
    field->Finish();
    const float rest = Rotation(car).z;
    // This body's z rises by 2 degrees a frame, so 4 frames give 8. The value 5 leaves the motor
    // as it was, and one more frame makes 10.
    car->onSolenoid(car, 1, 12);
    Updates(car, 4);
    EXPECT_FLOAT_EQ(Rotation(car).z, rest + 8.0f);
    car->onSolenoid(car, 5, 12); // neither on nor off
    Updates(car, 1);
    EXPECT_FLOAT_EQ(Rotation(car).z, rest + 10.0f);
    car->onReset(car, 2);
    EXPECT_FLOAT_EQ(Rotation(car).z, rest);

    EXPECT_EQ(diverter->mAffectsPhysics, 0);
    diverter->onSolenoid(diverter, 1, 20);
    EXPECT_EQ(diverter->mAffectsPhysics, 1);
    Updates(diverter, 5);
    EXPECT_EQ(diverter->mAffectsPhysics, 1) << "solid while the coil is on";
    // The toy's argument 3.0 is the hold in frames: the diverter stays solid through 2 updates
    // after the coil drops and lets go on the third.
    diverter->onSolenoid(diverter, 0, 20);
    Updates(diverter, 2);
    EXPECT_EQ(diverter->mAffectsPhysics, 1);
    Updates(diverter, 1);
    EXPECT_EQ(diverter->mAffectsPhysics, 0) << "and for its hold frames after";
}

TEST_F(WesterayToysTest, TheFireButtonShowsLampOneFortysColour) {
    CPBUnique* fire = Toy("Fire", "CPBWesterayFireButtonSetCB");
    field->Finish();
    auto* state = PBUnique_State<WesterayLampToyState>(fire);
    ASSERT_NE(state, nullptr);
    auto* lamp = static_cast<CPBMultiLamp*>(state->lamp);
    EXPECT_EQ(lamp->textureBase, (RSID(5078) << 16) | 250);
    // Nine textures give one for each colour index from 0 to 8.
    EXPECT_EQ(lamp->textureCount, 9);
    Updates(fire, 1);
    EXPECT_EQ(lamp->state, 0) << "lamp 140 dark";
    EXPECT_EQ(state->index, 0);
    // A colour alone is not enough: the lamp's own bit, bit 4 of byte 17, must be on as well. Red
    // 100 with green 40 then selects index 8.
    EMUIO.Lamps[140 / 8] |= 1 << (140 % 8);
    ExtLampColours[140] = {100, 40, 0, 0, 4, 17};
    Updates(fire, 1);
    EXPECT_EQ(lamp->state, 8);
    // ExtLampColours is global, so the record is cleared for the tests that follow.
    ExtLampColours[140] = {};
}

TEST_F(WesterayToysTest, TheCaptiveBallTakesTheLastBallAndItsBumperKicksIt) {
    MakeBall();
    MakeBall();
    CPBBall* play = static_cast<CPBBall*>(table->mBalls[0]);
    CPBBall* spare = static_cast<CPBBall*>(table->mBalls[1]);
    Toy("CaptiveHome", nullptr, {}, nullptr, {100.0f, 200.0f, 30.0f});
    CPBUnique* captive =
        Toy("Captive", "CPBWesterayCaptiveBallSetCB", {100.0f, 0.0f, 80.0f, 0.0f, 1.0f}, "CaptiveHome");
    CPBUnique* bumper = Toy("Bumper", "CPBWesterayCaptiveBumperSetCB", {}, "Captive");
    field->Finish();
    auto* state = PBUnique_State<CaptiveBallState>(captive);
    ASSERT_NE(state, nullptr);
    // At 16 ms a frame, 6 updates reach 96 ms and 7 reach 112, so the 100 ms delay ends on the
    // seventh.
    Updates(captive, 6);
    EXPECT_EQ(state->ball, nullptr) << "taken after 100 ms";
    Updates(captive, 1);
    ASSERT_EQ(state->ball, spare);
    EXPECT_EQ(spare->mState, kPBBallInPlay);
    EXPECT_FLOAT_EQ(spare->GetPosition().x, 100.0f);
    EXPECT_FLOAT_EQ(spare->GetPosition().y, 200.0f);

    // The table leaves the captive ball out of its counts and the camera's tracking.
    EXPECT_EQ(table->CountBallsInPlay(), 0);
    EXPECT_EQ(table->CountActiveBalls(), 0);
    EXPECT_EQ(table->GetTrackedBall(), -2);
    // The captive ball is in the in-play state too, yet the totals count just the ball activated
    // here, at index 0.
    play->Activate();
    EXPECT_EQ(table->CountBallsInPlay(), 1);
    EXPECT_EQ(table->GetTrackedBall(), 0);

    // A strike on the bumper kicks the captive ball only while it rests against the toy.
    play->SetVelocity(0.0f, 50.0f, 0.0f);
    // No contact has armed the toy yet, so this strike leaves the captive ball still.
    Touch(bumper, play);
    EXPECT_FLOAT_EQ(spare->mVelocity.y, 0.0f);
    Touch(captive, play);
    EXPECT_EQ(state->armed, 0) << "only its own ball arms it";
    Touch(captive, spare);
    // The kick uses up the arming. The resulting 40 is half of the 80 given as the third value in
    // the captive toy's arguments.
    Touch(bumper, play);
    EXPECT_FLOAT_EQ(spare->mVelocity.y, 40.0f) << "half the kick for half the scale";
    EXPECT_EQ(state->armed, 0);
    Touch(captive, spare);
    EXPECT_EQ(state->armed, 0) << "no arming during the kick's hold-off";
    Updates(captive, 7);
    // Far below the home height of 30 the ball counts as lost, and the next update puts it back
    // there.
    spare->SetPosition(0.0f, 0.0f, -600.0f);
    Updates(captive, 1);
    EXPECT_FLOAT_EQ(spare->GetPosition().z, 30.0f) << "a lost captive ball returns";
}

} // namespace westeray_toys_test

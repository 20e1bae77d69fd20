// The Marrowdeep toys made from their definitions' "Func" on a fixture of the table's class: the
// playfield wheel's turn and steering, the backglass wheel's spin and coast, the long-held sound
// trigger; and the ball thrown out of the trap that the camera leaves until solenoid 5.

#include "support/tables/ExtToyFixture.h"

#include "objects/CPBTrap.h"
#include "support/tables/TableVoices.h"
#include "table/TableSound.h"
#include "tables/common/SoundTriggers.h"
#include "tables/wpc/Marrowdeep.h"
#include "tables/wpc/MarrowdeepToys.h"

#include <memory>

namespace marrowdeep_toys_test {

// Builds each toy by the name of its callback set and plays the engine's part by hand. A test
// makes its objects, calls field->Finish, then sends solenoids, touches and updates and reads the
// toy's state, rotation and voices. SetUp puts one ball in play and installs the test voices after
// the base fixture; TearDown removes the voices before the base fixture goes. The last test works
// on the table itself and follows a ball from the trap to the camera.
class MarrowdeepToysTest : public ext_toy_fixture::ExtToyTest<CPBTableMarrowdeep> {
protected:
    void SetUp() override {
        ExtToyTest::SetUp();
        ball = BallInPlay();
        voices = std::make_unique<table_voices::TableVoices>();
    }
    void TearDown() override {
        voices.reset();
        ExtToyTest::TearDown();
    }
    CPBBall* ball = nullptr;
    std::unique_ptr<table_voices::TableVoices> voices;
};

TEST_F(MarrowdeepToysTest, TheRegistrarNamesItsThreeSets) {
    const char* names[] = {"CPBMarrowdeepWheelSetCB", "CPBMarrowdeepBGWheelSetCB",
                           "CPBMarrowdeepSoundTriggerSetCB"};
    // The count must hold before the loop, which reads entries 0 to 2 by index. The order of the
    // names is checked too.
    ASSERT_EQ(PBCallbackSet_Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(PBCallbackSet_Entry(i)->name, names[i]);
}

TEST_F(MarrowdeepToysTest, TheWheelTurnsWhileDrivenAndAHundredUpdatesMore) {
    CPBUnique* wheel = Toy("Wheel", "CPBMarrowdeepWheelSetCB", {0.0f, 0.0f, 2.0f});
    field->Finish();
    Updates(wheel, 1);
    EXPECT_EQ(Rotation(wheel).y, 0.0f);
    wheel->onSolenoid(wheel, 1, 15);
    Updates(wheel, 1);
    // One driven update turns the wheel by 0.0654 a millisecond over 16 ms, about 1.046 degrees.
    EXPECT_NEAR(Rotation(wheel).y, 0.0654f * 16.0f, 1e-4f);
    EXPECT_EQ(voices->ambientVoice.mRepeatCount, 0) << "its sound starts with it";
    wheel->onSolenoid(wheel, 0, 15);
    // The run-on is tested at its edge: 99 updates after the release the wheel still runs, and the
    // 100th stops it.
    Updates(wheel, 99);
    EXPECT_EQ(PBUnique_State<MarrowdeepWheelState>(wheel)->running, 1);
    Updates(wheel, 1);
    EXPECT_EQ(PBUnique_State<MarrowdeepWheelState>(wheel)->running, 0);
    const float stopped = Rotation(wheel).y;
    Updates(wheel, 3);
    EXPECT_EQ(Rotation(wheel).y, stopped);
    EXPECT_LT(stopped, 360.0f);
}

TEST_F(MarrowdeepToysTest, ABallOnTheFarSideIsSteeredHarderForFiveUpdates) {
    CPBUnique* wheel = Toy("Wheel", "CPBMarrowdeepWheelSetCB", {1.0f, 1.0f, 3.0f}, nullptr, {0, 100, 0});
    field->Finish();
    Updates(wheel, 1);
    EXPECT_FLOAT_EQ(wheel->mPhysics.gravity.z, -54.822842f);
    EXPECT_EQ(wheel->mPhysics.gravitySet, 1);
    // The wheel stands at y 100, so a ball at y 150 is on its far side. There the third parameter,
    // 3, multiplies the z pull: -54.82 becomes about -164.47.
    ball->SetPosition(0, 150, 0);
    Touch(wheel, ball);
    Updates(wheel, 1);
    EXPECT_FLOAT_EQ(wheel->mPhysics.gravity.z, -54.822842f * 3.0f);
    // The update after the touch and these four make five with the strong pull. The sixth goes
    // back to the plain value.
    Updates(wheel, 4);
    EXPECT_FLOAT_EQ(wheel->mPhysics.gravity.z, -54.822842f * 3.0f);
    Updates(wheel, 1);
    EXPECT_FLOAT_EQ(wheel->mPhysics.gravity.z, -54.822842f) << "five updates without contact";
    ball->SetPosition(0, 100, 0);
    Touch(wheel, ball);
    Updates(wheel, 1);
    EXPECT_FLOAT_EQ(wheel->mPhysics.gravity.y, -4.410941f) << "at or below the wheel: the low vector";
    // A silent wheel plays nothing.
    wheel->onSolenoid(wheel, 1, 15);
    Updates(wheel, 1);
    // A wheel that plays sets the repeat count to 0, as in the test above. The 7 still standing
    // here shows that the voice was not touched.
    EXPECT_EQ(voices->ambientVoice.mRepeatCount, 7);
}

TEST_F(MarrowdeepToysTest, TheBackglassWheelSpinsUpOnEachPulseAndCoastsDown) {
    CPBUnique* wheel = Toy("BackglassWheel", "CPBMarrowdeepBGWheelSetCB", {1.0f});
    field->Finish();
    auto* s = PBUnique_State<MarrowdeepBackglassWheelState>(wheel);
    ASSERT_NE(s, nullptr);
    Updates(wheel, 2);
    EXPECT_EQ(s->angle, 0.0f);
    wheel->onSolenoid(wheel, 1, 16);
    Updates(wheel, 1);
    EXPECT_FLOAT_EQ(s->speed, 0.9f);
    EXPECT_FLOAT_EQ(Rotation(wheel).y, -0.9f) << "it turns backwards";
    EXPECT_EQ(voices->effectVoice.mRepeatCount, -1) << "its sound loops";
    wheel->onSolenoid(wheel, 0, 16);
    Updates(wheel, 5);
    EXPECT_EQ(s->driven, 0);
    EXPECT_EQ(s->coasting, 1);
    // A pulse while it coasts starts it again.
    wheel->onSolenoid(wheel, 1, 16);
    // The pulse begins and ends before any update runs. The wheel must remember it until the next
    // update, which brings the speed back to 0.9.
    wheel->onSolenoid(wheel, 0, 16);
    Updates(wheel, 1);
    EXPECT_FLOAT_EQ(s->speed, 0.9f);
    Updates(wheel, 20);
    EXPECT_EQ(s->speed, 0.0f);
    EXPECT_EQ(s->coasting, 0);
    const float stopped = s->angle;
    Updates(wheel, 2);
    EXPECT_EQ(s->angle, stopped);
    EXPECT_EQ(s->soundOn, 0);
    // Coasting to a stop leaves the wheel at whatever angle it reached. Only this reset turns it
    // back to 0.
    wheel->onReset(wheel, 2);
    EXPECT_EQ(s->angle, 0.0f);
    EXPECT_EQ(Rotation(wheel).y, 0.0f);
}

TEST_F(MarrowdeepToysTest, TheSoundTriggerSoundsForAnyBallEveryThreeSeconds) {
    CPBUnique* trigger = Toy("Trigger", "CPBMarrowdeepSoundTriggerSetCB");
    field->Finish();
    Touch(trigger, ball, {0, 50, 10});
    EXPECT_EQ(PBUnique_State<SoundTriggerState>(trigger)->holdOff, 3000) << "a rising ball too";
    // 187 updates of 16 ms take 2992 from the 3000, which leaves 8. The touch that follows must
    // not start the time again, or it would read 3000.
    Updates(trigger, 187);
    Touch(trigger, ball);
    EXPECT_EQ(PBUnique_State<SoundTriggerState>(trigger)->holdOff, 8);
    // The last 8 ms run out in this update, so the next touch sounds again.
    Updates(trigger, 1);
    Touch(trigger, ball);
    EXPECT_EQ(PBUnique_State<SoundTriggerState>(trigger)->holdOff, 3000);
}

TEST_F(MarrowdeepToysTest, ABallThrownOutOfTheTrapIsLeftByTheCameraUntilSolenoid5) {
    PBObjectDef d = reel_table_test::Def(PB_OBJECTTYPE_TRAP, "TrapA");
    d.collision.given = 1;
    d.collision.shape = kVolumeSphere;
    d.collision.manual[3] = 20.0f;
    auto* trap = dynamic_cast<CPBTrap*>(field->Make(d));
    ASSERT_NE(trap, nullptr);
    MakeBall();
    auto* second = static_cast<CPBBall*>(table->mBalls[1]);
    // A second active ball is needed, so that one is left to follow once the thrown ball is
    // ignored.
    second->Activate();
    field->Finish();
    // OnInit runs after the trap has been made and the field finished, because this is where
    // mTrapA must come to point at it.
    table->OnInit();
    ASSERT_EQ(table->mTrapA, trap);
    trap->TrapBall(ball);
    // Solenoid 4 notes the trapped ball as the ejected one. While that note stands, GetTrackedBall
    // passes over ball 0 and returns 1; once solenoid 5 clears it, two balls count and the answer
    // is -1.
    table->OnSolenoid(4, 1);
    EXPECT_EQ(table->mEjectedBall, ball);
    ball->mState = kPBBallInPlay; // thrown out
    EXPECT_EQ(table->GetTrackedBall(), 1) << "the other ball";
    table->OnSolenoid(5, 1);
    EXPECT_EQ(table->mEjectedBall, nullptr);
    EXPECT_EQ(table->GetTrackedBall(), -1) << "two free balls";
}

} // namespace marrowdeep_toys_test

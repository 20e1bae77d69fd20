// The Threnby toys made from their definitions' "Func" on a fixture of the table's class: the
// cannon's swing, aim and motor sound, the door it carries and kicks, the trench brake and the
// vanishing ramp.

#include "support/tables/ExtToyFixture.h"

#include "objects/CPBTrap.h"
#include "support/tables/TableVoices.h"
#include "table/TableSound.h"
#include "tables/common/SoundTriggers.h"
#include "tables/wpc/Threnby.h"
#include "tables/wpc/ThrenbyToys.h"

#include <cmath>

namespace threnby_toys_test {

class ThrenbyToysTest : public ext_toy_fixture::ExtToyTest<CPBTableThrenby> {
protected:
    void SetUp() override {
        ExtToyTest::SetUp();
        ball = BallInPlay();
    }
    // A plain object at a place (the cannon's muzzle marker, its trap).
    CPBTableObject* Marker(int type, const char* name, CVector3 at) {
        PBObjectDef d = reel_table_test::Def(type, name);
        d.position = at;
        d.collision.given = 1;
        d.collision.shape = kVolumeSphere;
        d.collision.manual[3] = 20.0f;
        return field->Make(d);
    }
    static void Solenoid26(bool on) { EMUIO.Solenoids[3] = uint8_t(on ? 0x02 : 0); }
    CPBBall* ball = nullptr;
};

TEST_F(ThrenbyToysTest, TheRegistrarNamesItsFourSets) {
    const char* names[] = {"CPBThrenbyCannonDoorSetCB", "CPBThrenbyCannonSetCB", "CPBThrenbyTrenchColSetCB",
                           "CPBThrenbyVanishRampSetCB"};
    ASSERT_EQ(PBCallbackSet_Count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(PBCallbackSet_Entry(i)->name, names[i]);
}

TEST_F(ThrenbyToysTest, AKickRaisesTheDoorThreeUpdatesAndItFallsBackAtTheSameSpeed) {
    CPBUnique* door = Toy("CannonDoor", "CPBThrenbyCannonDoorSetCB", {4.0f});
    field->Finish();
    auto* s = PBUnique_State<ThrenbyDoorState>(door);
    ASSERT_NE(s, nullptr);
    door->onSolenoid(door, 0, 20);
    EXPECT_EQ(s->speed, 0.0f) << "the coil's off does nothing";
    door->onSolenoid(door, 1, 20);
    std::vector<float> angles;
    for (int i = 0; i < 9; ++i) {
        Updates(door, 1);
        angles.push_back(s->angle);
    }
    EXPECT_EQ(angles, (std::vector<float>{4, 8, 12, 8, 4, 0, 0, 0, 0}));
    EXPECT_FLOAT_EQ(Rotation(door).x, 0.0f);
    // A kick while the door is up starts again from where it is, never beyond 15.
    door->onSolenoid(door, 1, 20);
    Updates(door, 2);
    door->onSolenoid(door, 1, 20);
    Updates(door, 3);
    EXPECT_FLOAT_EQ(s->angle, 15.0f);
    EXPECT_FLOAT_EQ(Rotation(door).x, 15.0f);
    // A reset in the middle leaves the door's pose as it was until it next moves.
    door->onReset(door, 4);
    EXPECT_EQ(s->angle, 0.0f);
    EXPECT_EQ(s->speed, 0.0f);
    EXPECT_FLOAT_EQ(Rotation(door).x, 15.0f);
    // Its lamp follows solenoid 26.
    Solenoid26(true);
    Updates(door, 1);
    EXPECT_EQ(s->lamp->state, kPBLampOn);
    Solenoid26(false);
    Updates(door, 1);
    EXPECT_EQ(s->lamp->state, kPBLampOff);
}

TEST_F(ThrenbyToysTest, TheCannonSwingsBetweenItsLimitsSlowingNearEachEndAndAimsItsTrap) {
    CPBUnique* door = Toy("CannonDoor", "CPBThrenbyCannonDoorSetCB", {4.0f}, nullptr, {0, 100, 50});
    Marker(PB_OBJECTTYPE_VISUAL, "FrontCannonPos", {0, 200, 20});
    auto* trap = dynamic_cast<CPBTrap*>(Marker(PB_OBJECTTYPE_TRAP, "TrenchBallDrain", {0, 150, 0}));
    ASSERT_NE(trap, nullptr);
    CPBUnique* cannon = Toy("Cannon", "CPBThrenbyCannonSetCB", {2.0f, 10.0f, 0.0f, 30.0f, 5.0f});
    field->Finish();
    auto* s = PBUnique_State<ThrenbyCannonState>(cannon);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(trap->mEjectMin.y, 30.0f) << "aimed along the shot at yaw 0";
    // The muzzle is the trap's hold point.
    EXPECT_FLOAT_EQ(trap->HoldPoint().y, 200.0f);
    // Without pulses the motor stands; each pulse runs it five more updates.
    Updates(cannon, 3);
    EXPECT_EQ(s->yaw, 0.0f);
    cannon->onSolenoid(cannon, 1, 9);
    Updates(cannon, 6);
    EXPECT_FLOAT_EQ(s->yaw, 9.0f) << "2, 4, 6, then slower: 8, 9";
    // The swing slows within 4 degrees of the end and never below 0.02 a step, then turns back
    // exactly at the limit.
    std::vector<float> steps;
    float before = s->yaw;
    for (int i = 0; i < 400 && s->direction > 0.0f; ++i) {
        cannon->onSolenoid(cannon, 1, 9);
        Updates(cannon, 1);
        steps.push_back(s->yaw - before);
        before = s->yaw;
    }
    EXPECT_FLOAT_EQ(s->yaw, 10.0f);
    EXPECT_EQ(s->direction, -1.0f);
    for (size_t i = 0; i + 1 < steps.size(); ++i) EXPECT_GE(steps[i], 0.02f - 1e-6f) << i;
    EXPECT_LT(steps[steps.size() - 2], 2.0f) << "slower near the end";
    // The door and the trap follow the aim: the shot turned by the yaw about the vertical axis.
    const float a = 10.0f * 0.017453292f;
    EXPECT_NEAR(trap->mEjectMax.x, -30.0f * std::sin(a), 1e-3f);
    EXPECT_NEAR(trap->mEjectMax.y, 30.0f * std::cos(a), 1e-3f);
    EXPECT_FLOAT_EQ(PBUnique_State<ThrenbyDoorState>(door)->yaw, 10.0f);
    EXPECT_NEAR(At(door).x, -100.0f * std::sin(a), 1e-2f);
    // A machine reset brings it home.
    cannon->onReset(cannon, 1);
    EXPECT_EQ(s->yaw, 0.0f);
    EXPECT_EQ(s->direction, 1.0f);
    EXPECT_FLOAT_EQ(trap->mEjectMax.y, 30.0f);
}

TEST_F(ThrenbyToysTest, TheMotorSoundsOnlyWhileAGameRuns) {
    CPBUnique* cannon = Toy("Cannon", "CPBThrenbyCannonSetCB", {2.0f, 10.0f});
    field->Finish();
    table_voices::TableVoices voices;
    VoiceRecord& effect = voices.effectVoice;
    table->mGameState = kPBGameNone;
    cannon->onSolenoid(cannon, 1, 9);
    EXPECT_EQ(effect.mRepeatCount, 7) << "silent without a game";
    Updates(cannon, 5);
    table->mGameState = kPBGameBallInPlay;
    cannon->onSolenoid(cannon, 1, 9);
    EXPECT_EQ(effect.mRepeatCount, -1) << "the motor sound loops";
    effect.mRepeatCount = 7;
    cannon->onSolenoid(cannon, 1, 9);
    EXPECT_EQ(effect.mRepeatCount, 7) << "once per pulse train";
}

TEST_F(ThrenbyToysTest, TheTrenchBrakeSlowsOneBallASecond) {
    CPBUnique* brake = Toy("Trench", "CPBThrenbyTrenchColSetCB");
    field->Finish();
    Touch(brake, ball, {100.0f, -50.0f, 10.0f});
    EXPECT_FLOAT_EQ(ball->mVelocity.x, 20.0f);
    EXPECT_FLOAT_EQ(ball->mVelocity.y, -10.0f);
    Touch(brake, ball, {100.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(ball->mVelocity.x, 100.0f) << "within the second";
    Updates(brake, 62);
    Touch(brake, ball, {100.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(ball->mVelocity.x, 100.0f) << "992 ms later";
    Updates(brake, 1);
    Touch(brake, ball, {100.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(ball->mVelocity.x, 20.0f);
    brake->onReset(brake, 0);
    EXPECT_EQ(PBUnique_State<SoundTriggerState>(brake)->holdOff, 1000) << "a new game keeps it";
    brake->onReset(brake, 2);
    EXPECT_EQ(PBUnique_State<SoundTriggerState>(brake)->holdOff, 0);
}

TEST_F(ThrenbyToysTest, ASlowBallFallsThroughTheVanishingRamp) {
    CPBUnique* ramp = Toy("VanishRamp", "CPBThrenbyVanishRampSetCB", {50.0f, 3.0f});
    field->Finish();
    struct Case {
        CVector3 velocity;
        bool hides;
    };
    const Case cases[] = {
        {{0, -60, 0}, false},
        {{0, -40, 0}, true},
        {{60, 0, 0}, true}, // moving in +x needs twice the speed
        {{110, 0, 0}, false},
    };
    for (const Case& c : cases) {
        ramp->onReset(ramp, 1);
        ASSERT_EQ(ramp->mAffectsPhysics, 1);
        Touch(ramp, ball, c.velocity);
        Updates(ramp, 1);
        EXPECT_EQ(ramp->mAffectsPhysics, c.hides ? 0 : 1) << c.velocity.x << " " << c.velocity.y;
    }
    // Hidden, further touches count for nothing; it comes back after the hide time.
    ramp->onReset(ramp, 1);
    Touch(ramp, ball, {0, -10, 0});
    Updates(ramp, 1);
    Touch(ramp, ball, {0, -10, 0});
    EXPECT_EQ(PBUnique_State<VanishRampState>(ramp)->ball, nullptr);
    Updates(ramp, 3);
    EXPECT_EQ(ramp->mAffectsPhysics, 0);
    Updates(ramp, 1);
    EXPECT_EQ(ramp->mAffectsPhysics, 1);
}

} // namespace threnby_toys_test

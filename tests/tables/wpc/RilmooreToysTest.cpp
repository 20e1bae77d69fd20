// The Rilmoore toys made from their definitions' "Func" on a fixture of the table's class: the
// crane's lift and the chain that follows it, the wrecking ball's rope, its car hits and its
// collisions with a playfield ball, the cars, the dog and the ramp sound.

#include "support/tables/ExtToyFixture.h"

#include "objects/CPBDiverter.h"
#include "objects/CRopeSimulation.h"
#include "tables/wpc/Rilmoore.h"
#include "tables/wpc/RilmooreToys.h"

namespace rilmoore_toys_test {

// Builds toys from a callback name and a positional list of numbers, closes the set-up with
// Finish, and then drives them by hand with coil calls, updates and touches. The results are read
// back from the toy's state struct, the switches, the count of sounds played and the object's
// pose. The crane and the wrecking ball share one rope, so the crane tests also read the masses of
// that rope. Rope vectors have y as height, while the playfield has z, which matters wherever a
// test sets or reads the rope's end.
constexpr RSID kLiftSound = RomRsid(3988, 3), kLowerSound = RomRsid(3988, 2), kRampSound = RomRsid(3988, 0);
constexpr RSID kHitSound = 0x4343;
// These two points serve to place the ball between the cars. Their midpoint is (-461.5, 1934.5,
// 329), about 129 from either one.
constexpr CVector3 kCarA = {-547, 1838, 329}, kCarB = {-376, 2031, 329};

class RilmooreToysTest : public ext_toy_fixture::ExtToyTest<CPBTableRilmoore> {
protected:
    // The wrecking ball at a place: a still rope (no springs, no gravity, no simulated time), both
    // balls of mass 1, restitution 1, the hit radius 72 + reach; masses 0 leave it without a rope.
    CPBUnique* WreckingBall(CVector3 at, float reach = 0.0f, float masses = 1.0f) {
        // The list is positional, and masses fills four of its slots, so a single argument of 0
        // takes the rope's and the hit's masses away together.
        return Toy("WreckingBall", "CPBRilmooreBallSetCB",
                   {masses, masses, 0, 0, 0, 0, 0, 0, 0, 0, -100, 100, 0, reach, masses, masses, 1.0f, 0.0f},
                   nullptr, at);
    }
    static RilmooreBallState* Wreck(CPBUnique* toy) { return PBUnique_State<RilmooreBallState>(toy); }
    // The last mass of the list is the hanging end. The rope must exist: with masses 0 it is null
    // and this would dereference it.
    static RopeMass* End(CPBUnique* toy) { return Wreck(toy)->rope->mMassList[kRopeMasses - 1]; }
};

TEST_F(RilmooreToysTest, TheRegistrarAndTheRopeSubSteps) {
    const char* names[] = {"CPBRilmooreCarSetCB", "CPBRilmooreCraneSetCB", "CPBRilmooreBallSetCB",
                           "CPBRilmooreDogSetCB", "CPBRilmooreRampSoundSetCB"};
    // An assertion rather than an expectation, as the loop below indexes five entries and compares
    // them in registration order.
    ASSERT_EQ(PBCallbackSet_Count(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(PBCallbackSet_Entry(i)->name, names[i]);
    struct Case {
        float frameDt;
        int steps;
    };
    // The counts fit one more than the whole 0.002 s steps in the frame: 0.016 gives 8 + 1 = 9 and
    // 0.0019 gives 0 + 1 = 1. Zero and negative times still take one step, and the huge time,
    // whose quotient would not fit an int, stops at 1000.
    for (const Case& c : {Case{0.016f, 9}, Case{0.002f, 2}, Case{0.0019f, 1}, Case{0.0f, 1}, Case{-0.5f, 1},
                          Case{1e12f, 1000}})
        EXPECT_EQ(RilmooreRope_SubSteps(c.frameDt), c.steps) << c.frameDt;
    EXPECT_NEAR(0.016f / float(RilmooreRope_SubSteps(0.016f)), 0.00178f, 1e-5f);
    // The conversion swaps y and z, so the 3 in rope z comes out as world y and the 2 in rope y as
    // world height.
    const CVector3 world = RilmooreRope_ToWorld({1, 2, 3});
    EXPECT_EQ(world.y, 3.0f);
    EXPECT_EQ(world.z, 2.0f);
}

TEST_F(RilmooreToysTest, TheCraneLiftsInTenUpdatesAndTheChainFollows) {
    CPBUnique* crane = Toy("Crane", "CPBRilmooreCraneSetCB", {3});
    CPBUnique* wreck = WreckingBall({0, 0, 300});
    field->Finish();
    auto* s = PBUnique_State<RilmooreCraneState>(crane);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->rope, Wreck(wreck)->rope) << "the ball hands its rope to the crane";
    EXPECT_EQ(Emu_GetSwitch(28), 1) << "the arm is down";
    const CVector3 rest = Rotation(crane);

    crane->onSolenoid(crane, 0, 5);
    EXPECT_EQ(Chimes(kLowerSound), 0) << "down already: no sound";
    crane->onSolenoid(crane, 1, 5);
    EXPECT_EQ(Chimes(kLiftSound), 1);
    EXPECT_EQ(Emu_GetSwitch(28), 0) << "a lift opens the switch at once";
    // Ten updates at the 3 degrees given in the definition make the 30 degrees checked below, and
    // the rope's anchor rises 0.072 for each step, 0.72 in total.
    Updates(crane, 10);
    EXPECT_EQ(s->step, 10);
    EXPECT_EQ(s->state, 2);
    EXPECT_FLOAT_EQ(Rotation(crane).x, rest.x + 30.0f);
    EXPECT_FLOAT_EQ(s->rope->mAnchorPosition.y, 0.72f);
    // This rope has no springs and no gravity, so nothing would pull the end up after the anchor.
    // It gets here because the lift moves the masses along with the top.
    EXPECT_NEAR(End(wreck)->position.y, 0.72f, 1e-5f) << "the chain went up with the top";
    crane->onSolenoid(crane, 1, 5);
    Updates(crane, 1);
    EXPECT_EQ(Chimes(kLiftSound), 1) << "up: a new switch-on changes nothing";
    EXPECT_EQ(s->step, 10);

    crane->onSolenoid(crane, 0, 5);
    EXPECT_EQ(Chimes(kLowerSound), 1);
    // Lowering sounds at once, but the switch waits for the arm: after nine updates it is still
    // one step up and open, and the tenth closes it.
    Updates(crane, 9);
    EXPECT_EQ(Emu_GetSwitch(28), 0);
    Updates(crane, 1);
    EXPECT_EQ(s->step, 0);
    EXPECT_EQ(Emu_GetSwitch(28), 1);
    EXPECT_FLOAT_EQ(Rotation(crane).x, rest.x);
    EXPECT_NEAR(End(wreck)->position.y, 0.0f, 1e-5f);

    // A reset mid-lift lowers the arm and closes the switch at once.
    crane->onSolenoid(crane, 1, 5);
    // Four updates leave the arm partway up. Unlike a lowering by the coil, the reset does not
    // wait for step 0 before it closes the switch.
    Updates(crane, 4);
    crane->onReset(crane, 2);
    EXPECT_EQ(s->state, 3);
    EXPECT_EQ(Emu_GetSwitch(28), 1);
}

TEST_F(RilmooreToysTest, OnlyTheFirstCarInReachIsHitAndARisingBallBouncesBack) {
    CPBUnique* cars[2] = {ToyWith("CarA", "CPBRilmooreCarSetCB", {}, {}, {}, 61),
                          ToyWith("CarB", "CPBRilmooreCarSetCB", {}, {}, {}, 62)};
    // Between the two cars, each within 72 + 300 of the ball.
    const CVector3 between = (kCarA + kCarB) * 0.5f;
    // The ball is about 130 from both cars, beyond the bare radius of 72, so the reach of 300 is
    // what brings both into range and makes their order decide.
    CPBUnique* wreck = WreckingBall({between.x, between.y, between.z - 20.0f}, 300.0f);
    field->Finish();
    // Rope y is height, so the 2 makes the ball rise, which is the condition for the reversal
    // checked below.
    End(wreck)->velocity = {1, 2, 3};
    Updates(wreck, 1);
    auto* a = PBUnique_State<RilmooreCarState>(cars[0]);
    auto* b = PBUnique_State<RilmooreCarState>(cars[1]);
    EXPECT_EQ(a->state, kRilmooreGoing);
    EXPECT_EQ(b->state, kRilmooreAtRest) << "only the earlier car in the order A to E";
    EXPECT_EQ(Emu_GetSwitch(61), 1) << "its switch pulsed";
    EXPECT_EQ(Emu_GetSwitch(62), 0);
    EXPECT_EQ(End(wreck)->velocity.x, -1.0f);
    EXPECT_EQ(End(wreck)->velocity.z, -3.0f) << "rising: reversed";
    // Car A has had no update of its own and is still going. A search that went past it would
    // start car B, and a second reversal would turn z back to 3.
    Updates(wreck, 1);
    EXPECT_EQ(b->state, kRilmooreAtRest) << "a car already moving stops the search";
    EXPECT_EQ(End(wreck)->velocity.z, -3.0f) << "and the ball keeps going";

    // The car tips 5 degrees, one a step, pauses one update and comes back.
    const float rest = Rotation(cars[0]).x;
    // The repeated 5 is the pause, and the last 0 is one more update after the car is back, which
    // must not tip it further.
    const float tips[] = {1, 2, 3, 4, 5, 5, 4, 3, 2, 1, 0, 0};
    for (float tip : tips) {
        Updates(cars[0], 1);
        EXPECT_FLOAT_EQ(Rotation(cars[0]).x, rest - tip) << tip;
    }
    EXPECT_EQ(a->state, kRilmooreAtRest);
}

TEST_F(RilmooreToysTest, APlayfieldBallAndTheWreckingBallTradeTheirImpulse) {
    CPBUnique* wreck = WreckingBall({0, 0, 300});
    CPBBall* ball = BallInPlay();
    field->Finish();
    wreck->mSound = {kPBSoundUnique, kHitSound, kHitSound, 1, 0};
    struct Case {
        CVector3 ball, end; // the ball's velocity, the end's in rope axes
        CVector3 ballAfter, endAfter;
        int sounds;
    };
    // The contact normal is (0, 0, 1). Approaching: J = 80 / 2, all of the ball's speed goes over
    // (and the hit sounds at the speed 80).
    // Separating (J below 0): nothing changes but the end's rope y, made non-negative.
    const Case cases[] = {{{0, 0, -40}, {0, 0, 0}, {0, 0, 0}, {0, 4, 0}, 1},
                          {{0, 0, 10}, {0, -2, 0}, {0, 0, 10}, {0, 2, 0}, 0}};
    for (const Case& c : cases) {
        // The count of sounds runs on between cases, so without this the second case would still
        // see the first hit.
        reel_table_test::gChimes.clear();
        End(wreck)->velocity = c.end;
        Touch(wreck, ball, c.ball);
        EXPECT_NEAR(ball->mVelocity.z, c.ballAfter.z, 1e-4f);
        EXPECT_NEAR(ball->mPostContactVelocity.z, c.ballAfter.z, 1e-4f);
        EXPECT_NEAR(End(wreck)->velocity.y, c.endAfter.y, 1e-4f);
        EXPECT_NEAR(End(wreck)->velocity.z, c.endAfter.z, 1e-4f);
        EXPECT_EQ(Chimes(kHitSound), c.sounds);
    }
}

TEST_F(RilmooreToysTest, WithoutUsableMassesTheBallHangsStill) {
    CPBUnique* crane = Toy("Crane", "CPBRilmooreCraneSetCB", {3});
    CPBUnique* wreck = WreckingBall({0, 0, 300}, 0.0f, 0.0f);
    CPBBall* ball = BallInPlay();
    field->Finish();
    EXPECT_EQ(Wreck(wreck)->rope, nullptr);
    EXPECT_EQ(PBUnique_State<RilmooreCraneState>(crane)->rope, nullptr);
    // The update, the touch and the coil have no rope to work on here. Apart from the crane's step
    // count, the test is that they get through with a null rope.
    Updates(wreck, 2);
    Touch(wreck, ball, {0, 0, -10});
    crane->onSolenoid(crane, 1, 5);
    Updates(crane, 3);
    EXPECT_EQ(PBUnique_State<RilmooreCraneState>(crane)->step, 3) << "the arm still moves";
}

TEST_F(RilmooreToysTest, TheDogJumpsOutAndBack) {
    CPBUnique* dog = Toy("Dog", "CPBRilmooreDogSetCB", {10, 25, 2});
    field->Finish();
    auto* s = PBUnique_State<RilmooreDogState>(dog);
    const CVector3 rest = Rotation(dog), at = At(dog);
    dog->onSolenoid(dog, 1, 9);
    // Steps of 10 are held to the limits: 30 becomes 25 on the way out and -5 becomes 0 on the way
    // back, with one update of pause at 25. Three moving updates each way let the drop cancel out.
    const float angles[] = {10, 20, 25, 25, 15, 5, 0, 0};
    for (float angle : angles) {
        Updates(dog, 1);
        EXPECT_FLOAT_EQ(Rotation(dog).x, rest.x + angle) << angle;
    }
    EXPECT_EQ(s->state, kRilmooreAtRest);
    EXPECT_FLOAT_EQ(At(dog).y, at.y) << "the drop went out and back by the same steps";
    dog->onSolenoid(dog, 0, 9);
    Updates(dog, 1);
    EXPECT_FLOAT_EQ(Rotation(dog).x, rest.x) << "the coil's release does nothing";
}

TEST_F(RilmooreToysTest, TheRampSoundWantsARisingBallAndTheRampDiverterDown) {
    CPBUnique* ramp = Toy("RampSound", "CPBRilmooreRampSoundSetCB");
    auto* diverter = dynamic_cast<CPBDiverterOnOff*>(
        field->Make(physics_playfield::Def(PB_OBJECTTYPE_DIVERTER_ONOFF, "DiverterRamp")));
    CPBBall* ball = BallInPlay();
    field->Finish();
    ASSERT_NE(diverter, nullptr);
    Touch(ramp, ball, {0, -5, 0});
    EXPECT_EQ(Chimes(kRampSound), 0) << "coming down";
    // A target of 1 stands for the raised diverter, so this touch differs from the one that sounds
    // in nothing but the diverter.
    diverter->mTarget = 1;
    Touch(ramp, ball, {0, 5, 0});
    EXPECT_EQ(Chimes(kRampSound), 0) << "the diverter is up";
    diverter->mTarget = 0;
    Touch(ramp, ball, {0, 5, 0});
    EXPECT_EQ(Chimes(kRampSound), 1);
    Updates(ramp, 124); // 1984 ms
    Touch(ramp, ball, {0, 5, 0});
    EXPECT_EQ(Chimes(kRampSound), 1);
    // One more update makes 125 x 16 = 2000 ms since the sound. The touch refused at 1984 ms did
    // not restart the wait, or this one would be silent too.
    Updates(ramp, 1);
    Touch(ramp, ball, {0, 5, 0});
    EXPECT_EQ(Chimes(kRampSound), 2);
}

} // namespace rilmoore_toys_test

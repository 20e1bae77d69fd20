// The Quarrendon toys made from their definitions' "Func" on a fixture of the table's class: the
// planet's turns, its position switch and gate, the locks that catch and carry balls, the crane
// that swings and takes the ball under it, and the combination lamp.

#include "support/tables/ExtToyFixture.h"

#include "objects/PBObjectKit.h"
#include "tables/common/LampPictureToy.h"
#include "tables/wpc/Quarrendon.h"
#include "tables/wpc/QuarrendonToys.h"

#include <cmath>

namespace quarrendon_toys_test {

// Build makes one field with the planet, its locks and gate, and the crane, and most tests start
// from it. A ball is caught by touching a lock, carried by turning the planet and taken by the
// crane's magnet, so the later tests repeat the earlier steps to get there.
class QuarrendonToysTest : public ext_toy_fixture::ExtToyTest<CPBTableQuarrendon> {
protected:
    // The planet (speed 6) with its inner part, three locks and gate; the crane (40 degrees at 4,
    // home switch 50 open up to 5 degrees) with its pickup point at (100, 0, 0).
    void Build() {
        Toy("Inner", nullptr);
        for (const char* name : {"LockA", "LockB", "LockC"})
            locks.push_back(Toy(name, "CPBQRDMorlithLockSetCB"));
        gate = Toy("Gate", nullptr);
        // The order of the links matters: the inner part, the three locks, then the gate. The
        // planet reports a lock by its place among the three, so LockB is index 1.
        planet = ToyWith("Planet", "CPBQRDMorlithSetCB", {6}, {"Inner", "LockA", "LockB", "LockC", "Gate"});
        Toy("Pickup", nullptr, {}, nullptr, {100, 0, 0});
        crane = ToyWith("Crane", "CPBQRDCraneSetCB", {40, 4, 5, 50, 1}, {"Planet", "Pickup"});
        ball = BallInPlay();
        field->Finish();
        // A reset makes a lock forget the last contact, so the first touch afterwards cannot
        // catch. The tests touch twice for this reason.
        for (CPBUnique* lock : locks) lock->onReset(lock, 2);
    }
    // The ball touches a lock at x.
    void TouchAt(CPBUnique* lock, float x) {
        // The lock compares the ball's place with that of the contact before, so a roll is made of
        // two touches at different x and needs no velocity.
        ball->SetPosition(x, 0, 0);
        Touch(lock, ball);
    }
    float Angle() const { return PBUnique_State<QuarrendonPlanetState>(planet)->angle; }
    QuarrendonCraneState* Crane() const { return PBUnique_State<QuarrendonCraneState>(crane); }
    // One switch-on is worth five steps of 6 degrees, and five updates complete it, so each call
    // turns the planet by 30.
    void Turn() {
        planet->onSolenoid(planet, 1, 7);
        Updates(planet, 5);
    }

    // In link order, so locks[1] is LockB.
    std::vector<CPBUnique*> locks;
    CPBUnique* planet = nullptr;
    CPBUnique* crane = nullptr;
    CPBUnique* gate = nullptr;
    CPBBall* ball = nullptr;
};

TEST_F(QuarrendonToysTest, TheRegistrarListsSixSets) {
    const char* names[] = {"CPBQRDCaptiveBallSetCB", "CPBQRDCaptiveBumperSetCB", "CPBQRDMorlithSetCB",
                           "CPBQRDMorlithLockSetCB", "CPBQRDCraneSetCB",         "CPBQRDComboLampSetCB"};
    // The names are compared by position, so adding or moving a set in the registrar needs the
    // same change in this list.
    ASSERT_EQ(PBCallbackSet_Count(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(PBCallbackSet_Entry(i)->name, names[i]);
}

TEST_F(QuarrendonToysTest, EachSwitchOnTurnsThePlanetFiveStepsAndTheSwitchFollowsTheAngle) {
    Build();
    EXPECT_EQ(Emu_GetSwitch(77), 1) << "closed at rest";
    EXPECT_EQ(gate->mEnabled, 0);
    planet->onSolenoid(planet, 1, 7);
    // Going off at once does not shorten the turn; all five steps below still follow.
    planet->onSolenoid(planet, 0, 7);
    struct Step {
        float angle;
        int closed, gate;
    };
    // Switch 77 opens with the first step and closes again at 30, while the gate stays enabled at
    // 30 too.
    const Step steps[] = {{6, 0, 1}, {12, 0, 1}, {18, 0, 1}, {24, 0, 1}, {30, 1, 1}};
    for (const Step& s : steps) {
        Updates(planet, 1);
        EXPECT_FLOAT_EQ(Angle(), s.angle);
        EXPECT_EQ(Emu_GetSwitch(77), s.closed) << s.angle;
        EXPECT_EQ(gate->mEnabled, s.gate) << s.angle;
    }
    Updates(planet, 3);
    EXPECT_FLOAT_EQ(Angle(), 30.0f) << "five steps a switch-on";
    // Eleven more turns on top of the first 30 degrees make 360, which wraps to 0.
    for (int i = 0; i < 11; ++i) Turn();
    EXPECT_NEAR(Angle(), 0.0f, 1e-3f) << "12 x 30 wraps at 360";
    EXPECT_EQ(Emu_GetSwitch(77), 0);
    // Turning round to 0 leaves the switch open; the reset closes it.
    planet->onReset(planet, 2);
    EXPECT_EQ(Emu_GetSwitch(77), 1);
}

TEST_F(QuarrendonToysTest, ALockCatchesABallRollingInAndThePlanetCarriesIt) {
    Build();
    CPBUnique* lockB = locks[1];
    auto* s = PBUnique_State<QuarrendonLockState>(lockB);
    TouchAt(lockB, -50);
    EXPECT_EQ(s->ball, nullptr) << "the first contact after a reset only records the place";
    TouchAt(lockB, -60);
    EXPECT_EQ(s->ball, nullptr) << "moving in -x";
    TouchAt(lockB, 5);
    EXPECT_EQ(s->ball, nullptr) << "at x 0 or more";
    // -130 only sets the earlier place. The move to -125 is then in +x, so nothing but the lower
    // limit of -120 can refuse it.
    TouchAt(lockB, -130);
    TouchAt(lockB, -125);
    EXPECT_EQ(s->ball, nullptr) << "at x -120 or less";
    // From -125 to -40 the ball moves in +x and ends between -120 and 0, so all the conditions are
    // met.
    TouchAt(lockB, -40);
    ASSERT_EQ(s->ball, ball);
    EXPECT_EQ(ball->mState, kPBBallCaptive);

    int index = -1;
    EXPECT_EQ(QuarrendonPlanet_BallAtCrane(planet, &index), nullptr) << "angle 0";
    Turn();
    // The ball was caught 40 from the lock's centre. After 30 degrees its y is 40 * sin 30 = 20,
    // and the absolute value leaves the sense of the turn open.
    const CVector3 at = PBActor_Position(ball->BallActor());
    EXPECT_NEAR(std::sqrt(at.x * at.x + at.y * at.y), 40.0f, 0.01f) << "carried round the lock's centre";
    EXPECT_NEAR(std::fabs(at.y), 20.0f, 0.01f) << "by 30 degrees";
    EXPECT_EQ(QuarrendonPlanet_BallAtCrane(planet, &index), ball);
    EXPECT_EQ(index, 1);
    // Written straight into the state with no update, so the lookup depends on the planet's
    // current angle while the ball stays in its lock.
    PBUnique_State<QuarrendonPlanetState>(planet)->angle = 40.0f;
    EXPECT_EQ(QuarrendonPlanet_BallAtCrane(planet, &index), nullptr) << "outside the windows";
}

TEST_F(QuarrendonToysTest, TheMagnetTakesTheBallUnderItAndDropsItFiveUpdatesAfterLettingGo) {
    Build();
    // -50 records the place and -40 catches the ball. The turn to 30 degrees then brings LockB
    // under the crane.
    TouchAt(locks[1], -50);
    TouchAt(locks[1], -40);
    Turn();
    // The magnet is switched on with 3 and off with 2; the motor uses 4.
    crane->onSolenoid(crane, 1, 3);
    ASSERT_EQ(Crane()->ball, ball);
    EXPECT_EQ(PBUnique_State<QuarrendonLockState>(locks[1])->ball, nullptr) << "taken from the lock";
    EXPECT_NEAR(PBActor_Position(ball->BallActor()).x, 100.0f, 1e-3f) << "on the magnet";
    // Off and on again within 5 updates keeps it; off for 5 drops it.
    crane->onSolenoid(crane, 0, 2);
    Updates(crane, 4);
    // Switching on again cancels the countdown after 4 of its 5 updates. The next release starts
    // from the full five, as the 4 updates after it show.
    crane->onSolenoid(crane, 1, 3);
    Updates(crane, 2);
    EXPECT_EQ(Crane()->ball, ball);
    crane->onSolenoid(crane, 0, 2);
    Updates(crane, 4);
    EXPECT_EQ(Crane()->ball, ball);
    Updates(crane, 1);
    EXPECT_EQ(Crane()->ball, nullptr);
    EXPECT_EQ(ball->mState, kPBBallInPlay);
    EXPECT_FLOAT_EQ(ball->mVelocity.z, -5.0f);
    EXPECT_FLOAT_EQ(ball->mPostContactVelocity.z, -5.0f);
}

TEST_F(QuarrendonToysTest, TheCraneSwingsWithinItsRangeSlowingAtTheEnds) {
    Build();
    EXPECT_EQ(Emu_GetSwitch(50), 0) << "at home the switch is open";
    crane->onSolenoid(crane, 1, 4);
    Updates(crane, 1);
    // The full speed of 4 degrees is cut to 18 percent at the end of the range, so the first step
    // is 0.72.
    EXPECT_NEAR(Crane()->angle, 4.0f * 0.18f, 1e-5f) << "the slowest step at the end";
    // The starting values lie outside the range or above any step, so the first update replaces
    // them.
    float lowest = 100.0f, highest = -1.0f, smallestStep = 100.0f, before = Crane()->angle;
    int reversals = 0;
    // Even at the slowest step of 0.72 the range of 40 takes 56 updates, so 60 are enough to reach
    // the far end and turn back.
    for (int i = 0; i < 60; ++i) {
        const float dir = Crane()->dir;
        Updates(crane, 1);
        const float a = Crane()->angle;
        lowest = std::min(lowest, a);
        highest = std::max(highest, a);
        // A step that lands on 0 or 40 is cut off by the limit and can be shorter than the slowest
        // one, so it is left out.
        if (a != 0.0f && a != 40.0f) smallestStep = std::min(smallestStep, std::fabs(a - before));
        reversals += Crane()->dir != dir;
        before = a;
    }
    EXPECT_GE(lowest, 0.0f);
    EXPECT_FLOAT_EQ(highest, 40.0f);
    EXPECT_GE(smallestStep, 4.0f * 0.18f - 1e-4f);
    EXPECT_GE(reversals, 1);
    // Where the swing stands after these updates is not fixed, and up to 5 degrees the switch is
    // open, so it is checked only beyond that.
    if (Crane()->angle > 5.0f) { EXPECT_EQ(Emu_GetSwitch(50), 1); }
    // The motor's release: three more updates.
    crane->onSolenoid(crane, 0, 4);
    Updates(crane, 2);
    EXPECT_EQ(Crane()->running, 1);
    Updates(crane, 1);
    EXPECT_EQ(Crane()->running, 0);
    crane->onReset(crane, 2);
    EXPECT_EQ(Crane()->angle, 0.0f);
    EXPECT_EQ(Emu_GetSwitch(50), 0);
}

TEST_F(QuarrendonToysTest, TheComboLampShowsTheLastLitOfItsLamps) {
    CPBUnique* combo = Toy("Combo", "CPBQRDComboLampSetCB", {10, 11, 12, 13, 20});
    field->Finish();
    struct Case {
        std::vector<int> lit;
        int picture;
    };
    // The picture is twice the lamp's place in the list plus 1: lamp 10 gives 1, 12 gives 5 and 13
    // gives 7. With 11 and 13 both lit the later one wins, and with none lit the picture is 0.
    for (const Case& c : {Case{{}, 0}, Case{{10}, 1}, Case{{11, 13}, 7}, Case{{12}, 5}}) {
        std::memset(EMUIO.Lamps, 0, sizeof EMUIO.Lamps);
        // Lamps are packed eight to a byte from zero: lamp 13 is bit 5 of byte 1.
        for (int lamp : c.lit) EMUIO.Lamps[lamp / 8] |= uint8_t(1u << (lamp % 8));
        Updates(combo, 1);
        EXPECT_EQ(PBUnique_State<LampPictureState>(combo)->index, c.picture) << c.picture;
    }
}

} // namespace quarrendon_toys_test

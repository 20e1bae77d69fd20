// The Rothwyn toys made from their definitions' "Func" on a fixture of the table's class, and the
// hook that drives them: the shift-register chain and the pulse counts; the rope's speed tiers
// and switch; the trap and the magnet; the boxer's hits, arms, fists, jab scoops and turning base.

#include "support/tables/ExtToyFixture.h"

#include "emu/chips/HC4094.h"
#include "objects/PBObjectKit.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/wpc/Rothwyn.h"
#include "tables/wpc/RothwynToys.h"

#include <cstring>

namespace rothwyn_toys_test {

// Drives the toys by their callbacks and checks their state structs, poses and switches. The rope
// and the turning base take their motion from global pulse counts, which the port hook fills in
// the machine and which the tests mostly write themselves before an update. An update uses the
// count up, so a test that wants steady motion writes it again each time. Toys that look for one
// another by name are made before Finish.
class RothwynToysTest : public ext_toy_fixture::ExtToyTest<CPBTableRothwyn> {
protected:
    // The counts and the direction are globals and outlive the fixture. Left set, they would move
    // the rope or the base in the first update of a later test.
    void TearDown() override {
        RTWJumpRopePulses = RTWFighterTurnPulses = 0;
        RTWFighterTurnReverse = 0;
        ExtToyTest::TearDown();
    }
    template <class T> static T* S(CPBUnique* toy) { return PBUnique_State<T>(toy); }
};

TEST_F(RothwynToysTest, TheHookClocksTheChainWithThePreviousDataAndCountsPulses) {
    std::memset(HC4094Chips, 0, sizeof HC4094Chips);
    // This first write fixes what the hook remembers as the previous one: clock bit 0x10 low and
    // data bit 0x40 low. The next write raises both, and the chain must take the old 0.
    RTWGeneralPortHook(0x00);
    RTWGeneralPortHook(0x50); // rising clock with the new data bit: the old (0) goes in
    EXPECT_EQ(HC4094Chips[0].Shift, 0);
    // The clock goes low with the data bit kept high, so the following rise finds a 1 in the
    // previous write.
    RTWGeneralPortHook(0x40);
    RTWGeneralPortHook(0x50);
    EXPECT_NE(HC4094Chips[0].Shift, 0) << "now the 1 of the write before";
    EXPECT_EQ(HC4094Chips[1].Shift, 0);
    RTWJumpRopePulses = RTWFighterTurnPulses = 0;
    // Bits 0 and 2 are each set in two of these writes, 0x01 and 0x05 for one, 0x05 and 0x04 for
    // the other, which gives the two counts of 2. Bit 1 is set by 0x02 and cleared again by 0x04.
    for (int v : {0x01, 0x05, 0x02, 0x04}) RTWGeneralPortHook(v);
    EXPECT_EQ(RTWJumpRopePulses, 2);
    EXPECT_EQ(RTWFighterTurnPulses, 2);
    EXPECT_EQ(RTWFighterTurnReverse, 0u) << "bit 1 of the last write";
}

TEST_F(RothwynToysTest, TheRopeTakesItsTierFromACountSeenTwiceAndStopsWithThePulses) {
    CPBUnique* rope = Toy("Rope", kCBRothwynJumpRope, {4});
    field->Finish();
    auto* s = S<RTWJumpRopeState>(rope);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Emu_GetSwitch(64), 1);
    struct Case {
        int pulses, tier;
        float speed;
    };
    for (const Case& c : {Case{7, 1, 1.0f}, Case{9, 1, 1.0f}, Case{12, 1, 1.0f}, Case{15, 2, 1.5f}, Case{17, 1, 1.0f},
                          Case{19, 3, 2.0f}, Case{30, 3, 2.0f}}) {
        // The first update sees a new count and the second sees it repeated, which is what lets
        // the tier change. The count is written inside the loop because the update takes it.
        for (int i = 0; i < 2; ++i) {
            RTWJumpRopePulses = c.pulses;
            Updates(rope, 1);
        }
        EXPECT_EQ(s->tier, c.tier) << c.pulses;
        EXPECT_FLOAT_EQ(s->speed, c.speed) << c.pulses;
    }
    // Counts that change every update keep the speed.
    for (int n : {8, 15, 20, 9}) {
        RTWJumpRopePulses = n;
        Updates(rope, 1);
    }
    EXPECT_FLOAT_EQ(s->speed, 2.0f);
    // The switch: closed from 45 to below 60, open beyond; below 45 unchanged.
    rope->onReset(rope, 2);
    s->speed = 1.0f;
    struct Turn {
        float angle;
        int closed;
    };
    for (const Turn& t : {Turn{49, 1}, Turn{57, 1}, Turn{61, 0}}) {
        // A pulse must be supplied for each update. Without it the rope would stop short of the
        // angle and this loop would not end.
        while (s->angle < t.angle) {
            RTWJumpRopePulses = 1;
            Updates(rope, 1);
        }
        EXPECT_EQ(Emu_GetSwitch(64), t.closed) << s->angle;
    }
    const float stopped = s->angle;
    // No count is written here, so these updates find no pulses: the tier drops to 0 and the angle
    // stays where it stopped.
    Updates(rope, 2);
    EXPECT_EQ(s->tier, 0);
    EXPECT_FLOAT_EQ(s->angle, stopped);
}

TEST_F(RothwynToysTest, TheTrapEjectsOnlyABallThatTouchedItSinceItsUpdateAndTheMagnetPulls) {
    CPBUnique* trap = Toy("Trap", kCBRothwynJumpRopeTrap, {1, 2, 3, 500});
    CPBUnique* magnet = Toy("Magnet", kCBRothwynJumpRopeMagnet, {}, nullptr, {0, 0, 0});
    field->Finish();
    CPBBall* ball = BallInPlay();
    Touch(trap, ball, {9, 9, 9});
    EXPECT_FLOAT_EQ(ball->mVelocity.z, -50.0f);
    // The coil fires with no update since the touch, so the trap still knows the ball and gives it
    // the velocity and the 500 ms of free flight from the definition.
    trap->onSolenoid(trap, 1, 5);
    EXPECT_FLOAT_EQ(ball->mVelocity.x, 1.0f);
    EXPECT_FLOAT_EQ(ball->mFreeFlightMs, 500.0f);
    Touch(trap, ball, {9, 9, 9});
    // The touch has already taken the ball's 9 away and the update then drops the ball from the
    // trap's memory, so the coil leaves x at 0 instead of setting 1.
    Updates(trap, 1);
    trap->onSolenoid(trap, 1, 5);
    EXPECT_FLOAT_EQ(ball->mVelocity.x, 0.0f) << "forgotten by the update";

    ball->SetPosition(800, 0, 0);
    Touch(magnet, ball, {0, 0, 0});
    Updates(magnet, 1);
    EXPECT_FLOAT_EQ(ball->mVelocity.x, 0.0f) << "off";
    magnet->onSolenoid(magnet, 1, 6);
    // Touched again because the update above has used up the first touch. The ball lies at x = 800
    // and the magnet at 0, so the pull is negative.
    Touch(magnet, ball, {0, 0, 0});
    Updates(magnet, 1);
    EXPECT_NEAR(ball->mVelocity.x, -1600.0f, 0.5f);
    ball->SetVelocity(0, 0, 0);
    Updates(magnet, 1);
    EXPECT_FLOAT_EQ(ball->mVelocity.x, 0.0f) << "only a ball that touched it";
}

TEST_F(RothwynToysTest, HardHitsPulseTheFiguresSwitchesAndKnockItBack) {
    // Recover 1, hit scale 20, tilt scale 10, threshold from the case.
    struct Case {
        const char* set;
        float threshold;
        CVector3 velocity;
        float tilt;
        std::vector<int> pulsed;
    };
    // Speed 10 over the hit scale 20 is 0.5, times the tilt scale 10 is a tilt of 5. That passes a
    // threshold of 0.4 but not one of 0.5, which must be exceeded. Speed 30 gives 1.5, held to 1,
    // so the bag tilts by 10.
    const Case cases[] = {{kCBRothwynFighter, 0.4f, {0, 10, 0}, 5.0f, {66, 67}},
                          {kCBRothwynFighter, 0.5f, {0, -10, 0}, 5.0f, {}},
                          {kCBRothwynPunchingBag, 0.4f, {0, 30, 0}, 10.0f, {12}},
                          {kCBRothwynFighterHead, 0.0f, {30, 0, 0}, 0.0f, {}}};
    std::vector<CPBUnique*> parts;
    for (const Case& c : cases)
        parts.push_back(Toy(("Part" + std::to_string(parts.size())).c_str(), c.set, {1, 20, 10, c.threshold}));
    field->Finish();
    CPBBall* ball = BallInPlay();
    for (size_t i = 0; i < parts.size(); ++i) {
        const Case& c = cases[i];
        // Opened before each hit, so a switch that reads 1 afterwards was pulsed by this part and
        // not by an earlier one.
        for (int n : {12, 66, 67, 68}) Emu_SetSwitch(n, 0);
        Touch(parts[i], ball, c.velocity);
        EXPECT_FLOAT_EQ(S<RTWFighterState>(parts[i])->tilt, c.tilt) << i;
        for (int n : {12, 66, 67, 68}) {
            const bool pulsed = std::find(c.pulsed.begin(), c.pulsed.end(), n) != c.pulsed.end();
            EXPECT_EQ(Emu_GetSwitch(n), pulsed ? 1 : 0) << i << " " << n;
        }
    }
    // Two updates at a recovery of 1 bring the tilt from 5 to 3. The bag gets no update, which is
    // why its pose is still upright below.
    Updates(parts[0], 2);
    EXPECT_FLOAT_EQ(S<RTWFighterState>(parts[0])->tilt, 3.0f) << "recovering";
    EXPECT_FLOAT_EQ(Rotation(parts[0]).x, 3.0f);
    EXPECT_FLOAT_EQ(Rotation(parts[2]).x, 0.0f) << "the bag shows its tilt from its next update on";
}

TEST_F(RothwynToysTest, ArmsFistsAndJabScoopsOnTheirCoils) {
    CPBUnique* arm = Toy("Arm", kCBRothwynFighterArm, {10, 25, 2});
    CPBUnique* fist = Toy("Fist", kCBRothwynFists, {30, 10, 5}, nullptr, {0, 100, 0});
    CPBUnique* scoop = Toy("Scoop", kCBRothwynJabScoop, {3, 2, 20, 30, 0.5f, 55});
    field->Finish();
    auto* a = S<RTWFighterArmState>(arm);
    arm->onSolenoid(arm, 1, 13);
    Updates(arm, 3); // 10, 20, 30 > 25
    EXPECT_FLOAT_EQ(a->angle, 25.0f);
    // The fall speeds up by 2 each update: 25 - 2 = 23, then 23 - 4 = 19. The new coil pulse lifts
    // it from there, and 19 + 10 = 29 is held to 25.
    Updates(arm, 2); // falls 2, then 4
    EXPECT_FLOAT_EQ(a->angle, 19.0f);
    arm->onSolenoid(arm, 1, 13); // again while it falls: from where it is
    Updates(arm, 1);
    EXPECT_FLOAT_EQ(a->angle, 25.0f);

    auto* f = S<RTWFistState>(fist);
    fist->onSolenoid(fist, 1, 35);
    Updates(fist, 3);
    EXPECT_EQ(f->phase, 2);
    EXPECT_FLOAT_EQ(At(fist).y, 130.0f);
    fist->onSolenoid(fist, 1, 35);
    EXPECT_EQ(f->phase, 2) << "out: nothing";
    Updates(fist, 2); // held one update, then back by 10
    EXPECT_FLOAT_EQ(At(fist).y, 120.0f);
    // The fist is on its way back at 120, so this pulse is taken, while the one given when it was
    // fully out was ignored.
    fist->onSolenoid(fist, 1, 35);
    EXPECT_EQ(f->phase, 3) << "a new punch from where it is";

    auto* j = S<RTWJabScoopState>(scoop);
    EXPECT_EQ(Emu_GetSwitch(55), 1);
    scoop->onSolenoid(scoop, 1, 3);
    EXPECT_EQ(Emu_GetSwitch(55), 0);
    Updates(scoop, 2); // -30 + 20 + 20 > 0: up
    EXPECT_EQ(j->phase, 2);
    Updates(scoop, 30);
    EXPECT_EQ(j->phase, 2) << "up while the other coil stays on";
    scoop->onSolenoid(scoop, 0, 4);
    // The time up counts from the other coil's release, not from the lift: 15 updates make 240 ms
    // and the scoop holds, the 16th makes 256 ms and it starts to fall.
    Updates(scoop, 15); // 240 ms
    EXPECT_EQ(j->phase, 2);
    Updates(scoop, 1);
    EXPECT_EQ(j->phase, 1);
    // Falling with 2 more each update: 2, 6, 12, 20, 30 (below -30: bounce at 0.5 x 12 = -6) ...
    for (int i = 0; i < 40 && j->phase != 0; ++i) Updates(scoop, 1);
    // The loop above gives up after 40 updates, so a scoop that keeps bouncing fails here instead
    // of hanging the test. The switch closes again once it rests.
    EXPECT_EQ(j->phase, 0);
    EXPECT_FLOAT_EQ(j->offset, -30.0f);
    EXPECT_EQ(Emu_GetSwitch(55), 1);
}

TEST_F(RothwynToysTest, TheBaseTurnsTheFigureAndReportsItsPositions) {
    CPBUnique* head = Toy("FighterHead", kCBRothwynFighterHead, {1, 20, 10, 0.5f}, nullptr, {100, 0, 50});
    Toy("Fighter", kCBRothwynFighter, {1, 20, 10, 0.5f});
    Toy("PunchingBag", kCBRothwynPunchingBag, {1, 20, 10, 0.5f});
    Toy("FighterLeftArm", kCBRothwynFighterArm, {10, 25, 2}, nullptr, {0, 40, 0});
    // The right arm is missing: the figure turns without it.
    CPBUnique* base = Toy("Base", kCBRothwynFighterBase, {1});
    // The base has its partners at hand after this. It starts at yaw 180, so the head built at x =
    // 100 already stands at -100.
    field->Finish();
    auto* b = S<RTWFighterBaseState>(base);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->yaw, 180.0f);
    EXPECT_NEAR(At(head).x, -100.0f, 1e-3f) << "half a turn from the pose as built";
    // All four are set to 1 because the position reached reads 0. That way a 0 shows that the base
    // wrote it, and the 1 left in 46 shows that it wrote nothing while standing still.
    for (int n : {41, 46, 47, 48}) Emu_SetSwitch(n, 1);
    Updates(base, 3);
    EXPECT_EQ(Emu_GetSwitch(46), 1) << "no pulses: not written";
    for (int i = 0; i < 2; ++i) {
        RTWFighterTurnPulses = 3;
        Updates(base, 1);
    }
    EXPECT_FLOAT_EQ(b->yaw, 182.0f) << "one step an update whatever the count";
    EXPECT_EQ(Emu_GetSwitch(46), 0);
    // From 182, another 178 steps of one degree reach 360, which must wrap to 0. There switch 41
    // reads 0 and 46 goes back to 1.
    for (int i = 0; i < 178; ++i) {
        RTWFighterTurnPulses = 1;
        Updates(base, 1);
    }
    EXPECT_FLOAT_EQ(b->yaw, 0.0f);
    EXPECT_EQ(Emu_GetSwitch(41), 0);
    EXPECT_EQ(Emu_GetSwitch(46), 1);
    EXPECT_NEAR(At(head).x, 100.0f, 1e-2f);
    EXPECT_FLOAT_EQ(S<RTWFighterState>(head)->yaw, 0.0f);
    // With the direction reversed, 20 steps down from 0 wrap the other way, to 360 - 20 = 340,
    // where switch 48 reads 0.
    RTWFighterTurnReverse = 1;
    for (int i = 0; i < 20; ++i) {
        RTWFighterTurnPulses = 1;
        Updates(base, 1);
    }
    EXPECT_FLOAT_EQ(b->yaw, 340.0f);
    EXPECT_EQ(Emu_GetSwitch(48), 0);
}

} // namespace rothwyn_toys_test

// The Pemberlow toys made from their definitions' "Func" on a fixture of the table's class: the
// turret that takes, carries and fires a ball on its motor, the trough diverter, the thruster
// lights and the wobbling target.

#include "support/tables/ExtToyFixture.h"

#include "emu/core/EmuSwitches.h"
#include "objects/CPBLamp.h"
#include "table/TableGlobals.h"
#include "tables/wpc/Pemberlow.h"
#include "tables/wpc/PemberlowToys.h"

#include <cmath>

namespace pemberlow_toys_test {

// The tests count this sound through Chimes to tell a real shot, which adds one, from a kicker
// pulse that found no ball.
constexpr RSID kFireSound = 0x0C5A0004;

// Each test makes its toys first, calls field->Finish(), and only then reads their typed state.
// After that it drives them with Touch, onSolenoid and Updates, and checks the state, the emulated
// switches and lamps, and the ball.
class PemberlowToysTest : public ext_toy_fixture::ExtToyTest<CPBTablePemberlow> {
protected:
    // Top angle 30, 2 degrees an update, home switches 61 (A, at 4) and 62 (B, at 20), one degree
    // of turn per degree of angle, launch speeds min..max, the lamp on lamp bit `lampBit`.
    CPBUnique* Turret(float min = 10, float max = 20, float lampBit = 5) {
        // The first empty list is where link names go, as the diverter tests fill it. The last
        // argument is the switch that a ball in the turret closes.
        return ToyWith("TurretLeft", "PMBLTurretSetCB", {30, 2, 4, 20, 61, 62, 1, min, max, lampBit}, {}, {}, 45);
    }
    // Length of the velocity vector, so the checks hold whichever way the toy throws the ball.
    static float Speed(const CPBBall* ball) {
        const CVector3 v = ball->GetVelocity();
        return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    }
};

TEST_F(PemberlowToysTest, TheTurretHoldsOneBallAndFiresItOnlyWhenItHoldsOne) {
    CPBUnique* turret = Turret();
    field->Finish();
    auto* s = PBUnique_State<PemberlowTurretState>(turret);
    ASSERT_NE(s, nullptr);
    // The turret starts at angle 0, which is below both 4 and 20, and each home switch reads 1
    // until the turret has turned past its angle.
    EXPECT_EQ(Emu_GetSwitch(61), 1);
    EXPECT_EQ(Emu_GetSwitch(62), 1);
    // The kicker without a ball: nothing at all.
    turret->onSolenoid(turret, 1, 1);
    EXPECT_EQ(Chimes(kFireSound), 0);
    EXPECT_EQ(table->mTurretCameraEnabled, 0);

    CPBBall* first = BallInPlay();
    CPBBall* second = BallInPlay();
    Touch(turret, first);
    EXPECT_EQ(s->ball, first);
    EXPECT_EQ(first->mState, kPBBallCaptive);
    EXPECT_EQ(Emu_GetSwitch(45), 1);
    EXPECT_EQ(table->mTurretCameraEnabled, 1);
    EXPECT_TRUE(PemberlowTurret_HoldsBall(turret));
    // Opened by hand, because the first ball left it closed and the second touch could not be seen
    // to close it.
    Emu_SetSwitch(45, 0);
    Touch(turret, second);
    EXPECT_EQ(s->ball, first) << "the held ball stays";
    EXPECT_EQ(Emu_GetSwitch(45), 1) << "the second ball only closes the switch again";

    // The kicker answers to 1 as well as 2 in the last argument; the motor test uses 5 for the
    // motor.
    turret->onSolenoid(turret, 1, 2);
    EXPECT_EQ(s->ball, nullptr);
    EXPECT_EQ(first->mState, kPBBallInPlay);
    // The launch speed may lie anywhere from min to max, so only the range is checked, with a
    // little slack for rounding in the square root.
    EXPECT_GE(Speed(first), 10.0f - 1e-3f);
    EXPECT_LE(Speed(first), 20.0f + 1e-3f);
    EXPECT_EQ(Emu_GetSwitch(45), 0);
    EXPECT_EQ(Chimes(kFireSound), 1);
    EXPECT_EQ(table->mTurretCameraEnabled, 0);
}

TEST_F(PemberlowToysTest, ALowerTopLaunchSpeedFiresAtZero) {
    // With min 20 above max 10 there is no range to choose from. The shot then has speed 0, not 10
    // or 20.
    CPBUnique* turret = Turret(20, 10);
    field->Finish();
    CPBBall* ball = BallInPlay();
    Touch(turret, ball);
    turret->onSolenoid(turret, 1, 1);
    EXPECT_EQ(Speed(ball), 0.0f);
}

TEST_F(PemberlowToysTest, TheMotorSwingsTheTurretItsSwitchesAndItsBall) {
    CPBUnique* turret = Turret();
    field->Finish();
    auto* s = PBUnique_State<PemberlowTurretState>(turret);
    ASSERT_NE(s, nullptr);
    CPBBall* ball = BallInPlay();
    Touch(turret, ball);
    const CVector3 held = ball->GetPosition();
    turret->onSolenoid(turret, 1, 5);
    // Three updates of 2 degrees give 6, which is past A at 4 but short of B at 20, so only switch
    // 61 opens.
    Updates(turret, 3);
    EXPECT_FLOAT_EQ(s->angle, 6.0f);
    EXPECT_EQ(Emu_GetSwitch(61), 0) << "past home A";
    EXPECT_EQ(Emu_GetSwitch(62), 1);
    EXPECT_NEAR(Rotation(turret).z, 6.0f, 1e-3f);
    EXPECT_NE(ball->GetPosition().x, held.x) << "the ball rides along";
    // Off and on again within three updates: no stop.
    turret->onSolenoid(turret, 0, 5);
    // Two updates without the coil still turn the turret, from 6 to 10. The five after the coil
    // returns bring it to 20, so no step was lost.
    Updates(turret, 2);
    turret->onSolenoid(turret, 1, 5);
    Updates(turret, 5);
    EXPECT_FLOAT_EQ(s->angle, 20.0f);
    EXPECT_EQ(s->moving, 1);
    // Off: three more updates of motion, then it stands; at the top it turns back.
    turret->onSolenoid(turret, 0, 5);
    // From 20 the angle gains two steps of 2 and stays at 24 for the rest of the five updates.
    // That is past B, so switch 62 opens.
    Updates(turret, 5);
    EXPECT_EQ(s->moving, 0);
    EXPECT_FLOAT_EQ(s->angle, 24.0f);
    EXPECT_EQ(Emu_GetSwitch(62), 0);
    turret->onSolenoid(turret, 1, 5);
    // 24 plus three steps of 2 reaches the top angle of 30. The direction turns negative in the
    // update that arrives there, not in the one after it.
    Updates(turret, 3);
    EXPECT_FLOAT_EQ(s->angle, 30.0f);
    EXPECT_LT(s->direction, 0.0f);
}

TEST_F(PemberlowToysTest, TheTurretLampFollowsItsLampBitBelow192Only) {
    struct Case {
        float bit;
        bool lit;
    };
    // 191 and 192 lie on either side of the limit, and -1 is below the first bit.
    for (const Case& c : {Case{5, true}, Case{191, true}, Case{192, false}, Case{-1, false}}) {
        CPBUnique* turret = Turret(10, 20, c.bit);
        field->Finish();
        // Every lamp bit is set, so a dark lamp can only come from the range check and not from
        // the lamp data.
        std::memset(EMUIO.Lamps, 0xFF, sizeof EMUIO.Lamps);
        Updates(turret, 1);
        auto* s = PBUnique_State<PemberlowTurretState>(turret);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->lamp->state, c.lit ? kPBLampOn : kPBLampOff) << c.bit;
    }
}

TEST_F(PemberlowToysTest, TheDiverterThrowsToItsSecondLinkUntil3sAfterItsCoil) {
    MakeToy("PlaceA", nullptr, {100, 0, 0});
    MakeToy("PlaceB", nullptr, {0, 200, 0});
    CPBUnique* diverter = ToyWith("Diverter", "PMBLTroughDiverterSetCB", {}, {"PlaceA", "PlaceB"});
    field->Finish();
    CPBBall* ball = BallInPlay();
    struct Step {
        int coil; // -1 none
        int updates;
        CVector3 expected;
    };
    // After the coil goes off, 186 updates of 16 ms make 2976 ms, so the ball still goes to the
    // second link. Each pass adds one update after its touch, so the last touch comes at 186 + 1 +
    // 2 = 189 updates, or 3024 ms, and the first link is back.
    for (const Step& st : {Step{-1, 0, {100, 0, 0}}, Step{1, 0, {0, 200, 0}}, Step{0, 3000 / 16 - 1, {0, 200, 0}},
                           Step{-1, 2, {100, 0, 0}}}) {
        if (st.coil >= 0) diverter->onSolenoid(diverter, st.coil, 7);
        Updates(diverter, st.updates);
        // Back to the origin each time, so the position read below cannot be left over from the
        // step before.
        ball->SetPosition(0, 0, 0);
        Touch(diverter, ball);
        Updates(diverter, 1);
        const CVector3 at = ball->GetPosition();
        EXPECT_NEAR(at.x, st.expected.x, 1e-3f);
        EXPECT_NEAR(at.y, st.expected.y, 1e-3f);
        EXPECT_NEAR(Speed(ball), 50.0f, 1e-3f);
    }
}

TEST_F(PemberlowToysTest, ADiverterWhoseLinkNamesNoObjectLeavesTheBallAlone) {
    CPBUnique* diverter = ToyWith("Diverter", "PMBLTroughDiverterSetCB", {}, {"Nowhere", "Nowhere"});
    field->Finish();
    CPBBall* ball = BallInPlay();
    ball->SetPosition(7, 8, 9);
    // The ball arrives with a speed of its own, so an unchanged position and velocity show that it
    // was neither moved nor thrown. The exact compare relies on Updates not rolling the ball by
    // itself.
    Touch(diverter, ball, {1, 0, 0});
    Updates(diverter, 1);
    EXPECT_EQ(ball->GetPosition().x, 7.0f);
    EXPECT_EQ(ball->GetVelocity().x, 1.0f);
}

TEST_F(PemberlowToysTest, ThrusterLightsFollowTheGiAndTheirFlasher) {
    CPBUnique* thrusters = Toy("Thrusters", "PMBLThrusterGISetCB");
    field->Finish();
    auto* s = PBUnique_State<PemberlowThrusterState>(thrusters);
    ASSERT_NE(s, nullptr);
    struct Case {
        uint8_t gi0, gi3;
        bool flasher;
        int small, level;
    };
    // Lamps 0 and 1 are on with GI[0] at 1 or 5 and off at 0, 12 or 13. Lamps 2 to 4 share one
    // level: with GI[3] at 2 or 3 it is 4, or 11 when GI[0] is 12. With GI[3] at 9 the flasher
    // decides between 8 and 0.
    const Case cases[] = {{5, 3, false, 1, 4}, {0, 2, false, 0, 4}, {13, 2, false, 0, 4},
                          {12, 2, false, 0, 11}, {1, 9, true, 1, 8}, {1, 9, false, 1, 0}};
    for (const Case& c : cases) {
        EMUIO.GI[0] = c.gi0;
        EMUIO.GI[3] = c.gi3;
        // Bit 6 of byte 2 is index 2 * 8 + 6 = 22 counted from zero, hence solenoid 23.
        EMUIO.Solenoids[2] = c.flasher ? 0x40 : 0; // solenoid 23
        Updates(thrusters, 1);
        EXPECT_EQ(s->lamps[0]->state, c.small) << int(c.gi0);
        EXPECT_EQ(s->lamps[1]->state, c.small) << int(c.gi0);
        for (int i : {2, 3, 4}) EXPECT_EQ(s->lamps[size_t(i)]->state, c.level) << int(c.gi0) << " lamp " << i;
    }
}

TEST_F(PemberlowToysTest, TheTargetPulsesItsSwitchAndSwingsFromTheKick) {
    // Damping 0.9, stiffness 0.2, the full kick 6 at speed 10 or more.
    CPBUnique* target = ToyWith("Target", "PMBLKessarinTargetSetCB", {0.9f, 0.2f, 6, 10}, {}, {}, 33);
    field->Finish();
    auto* s = PBUnique_State<PemberlowTargetState>(target);
    ASSERT_NE(s, nullptr);
    CPBBall* ball = BallInPlay();
    struct Case {
        float speed, kick;
    };
    // The kick is 6 times speed / 10, capped at 6: 30 gives 6 and 5 gives 3. No update runs
    // between the touches, so reading 3 after 6 shows that a hit replaces the swing speed and does
    // not add to it.
    for (const Case& c : {Case{30, 6}, Case{5, 3}, Case{0, 0}}) {
        Touch(target, ball, {0, c.speed, 0});
        EXPECT_FLOAT_EQ(s->angularSpeed, c.kick) << c.speed;
    }
    // At angle 0 the spring does not pull, so one update only damps: 6 * 0.9 = 5.4. The angle then
    // reads 5.4 and not 6, which means the speed is updated before it is added to the angle.
    s->angularSpeed = 6;
    s->angle = 0;
    Updates(target, 1);
    EXPECT_FLOAT_EQ(s->angularSpeed, 5.4f);
    EXPECT_NEAR(Rotation(target).x, 5.4f, 1e-3f);
    Updates(target, 200);
    EXPECT_NEAR(s->angle, 0.0f, 1e-2f) << "the swing dies away";
}

} // namespace pemberlow_toys_test

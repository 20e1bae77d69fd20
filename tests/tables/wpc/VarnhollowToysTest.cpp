// The Varnhollow toys made from their definitions' "Func" on a fixture of the table's class: the
// rotating toy on its motor hook, the bracket with its body and arms, the lift and the coffin.

#include "support/tables/ExtToyFixture.h"

#include "boards/Wpc.h"
#include "emu/core/EmuSwitches.h"
#include "objects/CPBLamp.h"
#include "table/TableGlobals.h"
#include "tables/wpc/Varnhollow.h"
#include "tables/wpc/VarnhollowToys.h"

namespace varnhollow_toys_test {

class VarnhollowToysTest : public ext_toy_fixture::ExtToyTest<CPBTableVarnhollow> {
protected:
    // Stops at 0, 10, 20, 30 and 40 degrees on switches 61..65, tolerance 1, hit switch 66.
    CPBUnique* Rotator() { return Toy("Rotator", "CPBVarnhollowIlvesmarkSetCB", {0, 0, 10, 20, 30, 40, 61, 62, 63, 64, 65, 66, 1}); }
    // The motor on (bit 4 or 5) or off after `cycles` since the board's tick.
    static void Write(int bits, uint32_t cycles) {
        Wpc_Cpu.CycleCount = cycles;
        Varnhollow_OnGeneralSolenoids(bits);
    }
};

TEST_F(VarnhollowToysTest, TheMotorTakesALevelAfterTwoEqualMeasurements) {
    Rotator();
    field->Finish();
    VarnhollowRotatorState* s = VarnhollowRotator();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->speed, 1) << "created at level 1";
    EXPECT_EQ(Emu_GetSwitch(61), 1) << "at the first stop";
    // The first switch-on moves at level 1 (toward 0: the created toy counts as running).
    Write(0x10, 4000);
    EXPECT_EQ(s->speed, 1);
    EXPECT_EQ(s->direction, 0);
    // A second short off time in a row: level 5.
    Write(0x00, 100);
    Write(0x10, 4000);
    EXPECT_EQ(s->speed, 5);
    // A long accumulated off time stops it.
    Write(0x00, 100);
    Write(0x00, 30000);
    EXPECT_EQ(s->speed, 0);
    // From a stop bit 4 turns it toward the last stop, once two equal measurements agree.
    for (int expected : {0, 0, 5}) {
        Write(0x00, 100);
        Write(0x10, 4000);
        EXPECT_EQ(s->speed, expected);
    }
    EXPECT_EQ(s->direction, 1);
    EXPECT_FLOAT_EQ(s->offset, 0.06f) << "level 5 steps less than level 4";
    // Both bits set count as off; the other bit then keeps the running direction.
    Write(0x30, 100);
    Write(0x20, 4000);
    EXPECT_EQ(s->direction, 1);
    EXPECT_FLOAT_EQ(s->offset, 0.12f);
    // An off time above 50,000 stops the measurement.
    Write(0x00, 100);
    Write(0x00, 60000);
    Write(0x10, 100);
    EXPECT_EQ(s->speed, 0);
    EXPECT_EQ(s->running, 0);
}

TEST_F(VarnhollowToysTest, TheRotatorStaysBetweenZeroAndItsLastStopAndReportsItsStops) {
    Rotator();
    field->Finish();
    VarnhollowRotatorState* s = VarnhollowRotator();
    ASSERT_NE(s, nullptr);
    s->speed = 4;
    s->direction = 1;
    s->offset = 39.99f;
    Write(0x00, 0);
    s->speed = 4;
    s->running = 1;
    s->lastSpeed = 4;
    Write(0x10, 6000);
    EXPECT_EQ(s->offset, 40.0f) << "never beyond the last stop";
    EXPECT_EQ(Emu_GetSwitch(65), 1);
    s->offset = 11.0f;
    s->direction = 1;
    Write(0x00, 0);
    Write(0x10, 6000);
    EXPECT_FLOAT_EQ(s->offset, 11.07f);
    EXPECT_EQ(Emu_GetSwitch(62), 0) << "more than the tolerance from 10";
    // A reset turns it to 0, at level 1.
    CPBUnique* toy = dynamic_cast<CPBUnique*>(table->FindObject("Rotator"));
    ASSERT_NE(toy, nullptr);
    toy->onReset(toy, 1);
    EXPECT_EQ(s->offset, 0.0f);
    EXPECT_EQ(s->speed, 1);
    EXPECT_EQ(Emu_GetSwitch(61), 1);
}

TEST_F(VarnhollowToysTest, WithoutTheRotatorTheHookDoesNothing) {
    field->Finish();
    EXPECT_EQ(VarnhollowRotator(), nullptr);
    Write(0x10, 4000);
}

TEST_F(VarnhollowToysTest, TheBracketTogglesOnlyFromRestAndAHitSetsTheArms) {
    MakeToy("Owlsmere_Bracket", nullptr, {0, 0, 0});
    MakeToy("Owlsmere_Arms", nullptr, {0, 10, 40});
    // Switches up 71, down 72, arms 73; top 20, 5 an update, arms factor 2, out above 10 up to
    // 30 by 10, hit scale 40.
    CPBUnique* body = MakeToy("Body", "CPBVarnhollowOwlsmereSetCB", {0, 0, 20}, {71, 72, 73, 20, 5, 2, 10, 30, 10, 40});
    field->Finish();
    auto* s = PBUnique_State<VarnhollowBracketState>(body);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Emu_GetSwitch(72), 1);
    body->onSolenoid(body, 1, 8);
    EXPECT_EQ(s->mode, 3);
    Updates(body, 1);
    body->onSolenoid(body, 1, 8);
    EXPECT_EQ(s->mode, 3) << "a pulse while it rises is ignored";
    Updates(body, 3);
    EXPECT_EQ(s->mode, 2);
    EXPECT_EQ(s->angle, 20.0f);
    EXPECT_EQ(Emu_GetSwitch(71), 1);
    EXPECT_EQ(Emu_GetSwitch(72), 0);
    EXPECT_GT(s->armsAngle, 0.0f);
    EXPECT_NE(At(body).z, 20.0f) << "the body rides on the bracket";
    // A slow hit puts the arms fully out, a hard one fully in.
    CPBBall* ball = BallInPlay();
    Touch(body, ball, {0, 10, 0});
    EXPECT_FLOAT_EQ(s->armsAngle, 22.5f);
    Touch(body, ball, {0, -80, 0});
    EXPECT_EQ(s->armsAngle, 0.0f);
    // A reset sets switches and angles but moves nothing.
    const CVector3 before = At(body);
    body->onReset(body, 1);
    EXPECT_EQ(s->angle, 0.0f);
    EXPECT_EQ(Emu_GetSwitch(72), 1);
    EXPECT_EQ(At(body).z, before.z);
}

TEST_F(VarnhollowToysTest, TheLiftRisesOnSolenoid2AndGlowsWithTheOther) {
    CPBUnique* lift = Toy("Lift", "CPBVarnhollowPalsenorSetCB", {4, 10, 0.5f, 0.25f});
    field->Finish();
    auto* s = PBUnique_State<VarnhollowLiftState>(lift);
    ASSERT_NE(s, nullptr);
    lift->onSolenoid(lift, 1, 2);
    lift->onSolenoid(lift, 1, 9);
    Updates(lift, 3);
    EXPECT_EQ(s->mode, 0);
    EXPECT_EQ(s->offset, 10.0f);
    EXPECT_EQ(At(lift).z, 10.0f);
    EXPECT_EQ(s->glow, 1.0f);
    lift->onSolenoid(lift, 0, 2);
    lift->onSolenoid(lift, 0, 9);
    Updates(lift, 1);
    EXPECT_EQ(s->mode, 3);
    EXPECT_EQ(s->glow, 0.75f);
}

TEST_F(VarnhollowToysTest, TheCoffinClosesItsDelayAfterTheCoilAndLightsLampCClosed) {
    MakeToy("VisibleOrvik", nullptr);
    // 10 degrees an update up to 30, closing 5 updates after the coil.
    CPBUnique* coffin = Toy("Coffin", "CPBVarnhollowCoffinSetCB", {10, 30, 5});
    field->Finish();
    auto* s = PBUnique_State<VarnhollowCoffinState>(coffin);
    ASSERT_NE(s, nullptr);
    coffin->onSolenoid(coffin, 1, 22);
    Updates(coffin, 1);
    for (CPBLampBase* lamp : s->lamps) {
        if (lamp) {
            EXPECT_EQ(lamp->state, kPBLampOn);
        }
    }
    coffin->onSolenoid(coffin, 1, 7);
    Updates(coffin, 4);
    EXPECT_EQ(s->mode, 2);
    EXPECT_EQ(Rotation(coffin).y, 30.0f);
    if (s->lamps[2]) {
        EXPECT_EQ(s->lamps[2]->state, kPBLampOff) << "lamp C only while closed";
    }
    coffin->onSolenoid(coffin, 0, 7);
    Updates(coffin, 2);
    coffin->onSolenoid(coffin, 1, 7); // on again during the delay: the countdown goes on
    Updates(coffin, 3);
    EXPECT_EQ(s->mode, 1);
    Updates(coffin, 4);
    EXPECT_EQ(s->mode, 0);
    EXPECT_EQ(Rotation(coffin).y, 0.0f);
}

} // namespace varnhollow_toys_test

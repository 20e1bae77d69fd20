// The Zephrymoor toys made from their definitions' "Func" on a fixture of the table's class: the
// wheel that follows the ROM's position, the pop-up figures with their ramp, the main trap and its
// kick, and the ramp shadow.

#include "support/tables/ExtToyFixture.h"

#include "boards/Wpc.h"
#include "objects/CPBRamp.h"
#include "objects/CPBTrap.h"
#include "objects/PBObjectKit.h"
#include "scene/CVisibleObject.h"
#include "tables/wpc/Zephrymoor.h"
#include "tables/wpc/ZephrymoorToys.h"

#include <cmath>
#include <utility>
#include <vector>

namespace zephrymoor_toys_test {

// Each toy is built on the fixture's playfield from its definition's function name and then driven
// by hand: solenoid calls and ball touches start an action, and counted updates carry it on.
// Expected values follow from the parameter list given at creation, so changing one of those
// numbers means reworking the checks below it. Toys find a ramp or another toy by name, and tests
// look at their state only after field->Finish(). Results are read from the toy's state, its
// actor, the switches and the count of sounds played, which runs on through a test.
constexpr RSID kUp = 0x0E670002, kDown = 0x0E670001;

// Lives at namespace scope because the recording lambda captures nothing. It outlasts a test, so a
// test must clear it before counting entries.
std::vector<std::pair<int, int>> gDriven; // (state, solenoid) the wheel gave its target

class ZephrymoorToysTest : public ext_toy_fixture::ExtToyTest<CPBTableZephrymoor> {
protected:
    // Gives a null pointer if the object made is no CPBRamp, so callers assert on it before use.
    // Equal down and up angles make a ramp without travel.
    CPBRamp* Ramp(const char* name, float down, float up) {
        auto* ramp = dynamic_cast<CPBRamp*>(
            field->MakeWithMesh(PB_OBJECTTYPE_RAMP, name, physics_playfield::Box({-10, -10, 0}, {10, 10, 10})));
        if (ramp) {
            ramp->mDownAngle = down;
            ramp->mUpAngle = up;
        }
        return ramp;
    }
    // Brings an angle into 0 up to 360: -20 gives 340, and the second fmod turns 360 back into 0.
    static float Degrees(float angle) { return std::fmod(std::fmod(angle, 360.0f) + 360.0f, 360.0f); }
};

TEST_F(ZephrymoorToysTest, TheWheelStepsThreeUpdatesAPositionTowardTheRomsValue) {
    CPBUnique* target = Toy("Wheel", nullptr);
    target->onSolenoid = [](CPBUnique*, int state, int solenoid) {
        gDriven.emplace_back(state, solenoid);
        return 1;
    };
    CPBUnique* wheel = Toy("WheelDrive", "CPBZPHWheelSetCB", {}, "Wheel");
    field->Finish();
    auto* s = PBUnique_State<ZephrymoorWheelState>(wheel);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->target, target);
    // Drops whatever was recorded during setup, so that entry n below belongs to update n + 1.
    gDriven.clear();
    WpcAddressSpace[0xEF] = 0xF2; // the high bits are not the wheel's
    // Only the low nibble of 0xF2 counts, so the goal is 2. The position moves on every third
    // update: 1 at the third, 2 at the sixth. That sixth update still drives solenoid 29, and the
    // seventh finds the goal reached and sends state 0.
    const int positions[] = {0, 0, 1, 1, 1, 2, 2};
    for (int expected : positions) {
        Updates(wheel, 1);
        EXPECT_EQ(s->position, expected);
    }
    ASSERT_EQ(gDriven.size(), 7u);
    EXPECT_EQ(gDriven[0], std::make_pair(1, 29));
    EXPECT_EQ(gDriven[5], std::make_pair(1, 29));
    EXPECT_EQ(gDriven[6], std::make_pair(0, 30)) << "at rest";
    // Down to 1: backward; then 15 and 0 keep going backward (the boundary keeps the direction).
    WpcAddressSpace[0xEF] = 1;
    Updates(wheel, 3);
    EXPECT_EQ(s->position, 1);
    EXPECT_EQ(gDriven.back(), std::make_pair(1, 30));
    WpcAddressSpace[0xEF] = 15;
    // From 1 to 15 the wheel goes back through 0, two positions away, instead of forward through
    // fourteen. Direction 1 is backward, and three updates again make one position.
    Updates(wheel, 3);
    EXPECT_EQ(s->direction, 1);
    EXPECT_EQ(s->position, 0);
    Updates(wheel, 3);
    EXPECT_EQ(s->position, 15);
    WpcAddressSpace[0xEF] = 0;
    Updates(wheel, 3);
    EXPECT_EQ(s->direction, 1) << "15 to 0 keeps going backward";
    EXPECT_EQ(s->position, 14);
    WpcAddressSpace[0xEF] = 0;
}

TEST_F(ZephrymoorToysTest, PopUpFiguresRiseHoldFallToLowAndGoDownWithTheirRamp) {
    CPBRamp* ramp = Ramp("Ramp", 0.0f, -40.0f);
    ASSERT_NE(ramp, nullptr);
    // Up solenoid 17, switch 33, low 4, high 10, speed 3, ramp raise 0.5.
    CPBUnique* molkin = Toy("Molkin", "CPBZPHMolkinSetCB", {17, 33, 4, 10, 3, 0.5f}, "Ramp", {0, 0, 20});
    field->Finish();
    auto* s = PBUnique_State<ZephrymoorMolkinState>(molkin);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Emu_GetSwitch(33), 1);
    molkin->onSolenoid(molkin, 1, 17);
    EXPECT_EQ(Emu_GetSwitch(33), 0);
    EXPECT_EQ(Chimes(kUp), 1);
    // The rest height is 20 and high is 10, so steps of 3 give 23, 26 and 29, and the last is cut
    // short at 30.
    for (float z : {23.0f, 26.0f, 29.0f, 30.0f}) {
        Updates(molkin, 1);
        EXPECT_FLOAT_EQ(At(molkin).z, z);
    }
    EXPECT_EQ(s->mode, 5);
    molkin->onSolenoid(molkin, 1, 17);
    EXPECT_EQ(Chimes(kUp), 1) << "held up: no second rise";
    Updates(molkin, 1);
    // Half of the ramp's travel from 0 to -40 is -20, which reads as 340; the full -40 further
    // down reads as 320.
    EXPECT_NEAR(Degrees(ramp->CurrentAngle()), 340.0f, 1e-3f) << "half raised";
    molkin->onSolenoid(molkin, 0, 17);
    // Low is 20 + 4 = 24. From 30 at 3 an update the figure gets there within three updates and
    // must not sink past it.
    Updates(molkin, 3);
    EXPECT_EQ(s->mode, 4);
    EXPECT_FLOAT_EQ(At(molkin).z, 24.0f) << "falls to low, not to rest";
    Updates(molkin, 1);
    EXPECT_NEAR(Degrees(ramp->CurrentAngle()), 320.0f, 1e-3f) << "fully raised";
    molkin->onSolenoid(molkin, 1, 18);
    EXPECT_EQ(Chimes(kDown), 1);
    // From 24 the first update gives 21 and the second stops at 20. Only then does switch 33 close
    // again, having opened as soon as the rise began.
    Updates(molkin, 2);
    EXPECT_EQ(s->mode, 0);
    EXPECT_FLOAT_EQ(At(molkin).z, 20.0f);
    EXPECT_EQ(Emu_GetSwitch(33), 1);
    EXPECT_EQ(ramp->mRampState, kPBRampDown);
    molkin->onSolenoid(molkin, 1, 18);
    EXPECT_EQ(Chimes(kDown), 1) << "down already";
}

TEST_F(ZephrymoorToysTest, TheMainTrapHoldsABallUntilSolenoid24KicksItToItsPlace) {
    // Hold offset 0, eject (0, 10, 0), capture speed 1000, kick place (100, 200, 30); switch 45.
    CPBUnique* toy = ToyWith("MainTrap", "CPBZPHMainTrapSetCB", {0, 0, 0, 0, 10, 0, 1000, 0, 0, 1, 100, 200, 30},
                             {}, {}, 45);
    CPBBall* ball = BallInPlay();
    field->Finish();
    auto* s = PBUnique_State<ZephrymoorMainTrapState>(toy);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->trap, nullptr);
    // A kick with an empty trap must be harmless and leave the toy able to catch the ball that
    // follows.
    toy->onSolenoid(toy, 1, 24);
    EXPECT_EQ(s->heldBall, nullptr) << "nothing to kick";
    Touch(toy, ball, {0, 0, 0});
    EXPECT_EQ(s->heldBall, ball);
    Updates(toy, 3);
    // The kick has to clear both the toy's held ball and the trap's own hold, and put the ball
    // back in play at the kick place with switch 45 open.
    toy->onSolenoid(toy, 1, 24);
    EXPECT_EQ(s->heldBall, nullptr);
    EXPECT_EQ(ball->mState, kPBBallInPlay);
    const CVector3 at = PBActor_Position(ball->BallActor());
    EXPECT_FLOAT_EQ(at.x, 100.0f);
    EXPECT_FLOAT_EQ(at.y, 200.0f);
    EXPECT_EQ(Emu_GetSwitch(45), 0);
    EXPECT_EQ(s->trap->IsHoldingBall(), 0);
}

TEST_F(ZephrymoorToysTest, TheRampShadowFollowsTheRampsLift) {
    CPBRamp* ramp = Ramp("Ramp", 0.0f, -40.0f);
    ASSERT_NE(ramp, nullptr);
    CPBUnique* shadow = Toy("Shadow", "CPBZPHRampShadowCB", {50, 100}, "Ramp", {10, 20, 5});
    CPBRamp* flat = Ramp("Flat", 10.0f, 10.0f);
    CPBUnique* still = Toy("Still", "CPBZPHRampShadowCB", {50, 100}, "Flat", {10, 20, 5});
    field->Finish();
    ASSERT_NE(flat, nullptr);
    CVisibleModelObject* visible = shadow->GetActor()->GetVisible();
    ASSERT_NE(visible, nullptr);
    Updates(shadow, 1);
    EXPECT_FLOAT_EQ(At(shadow).y, 20.0f) << "a ramp at rest: no offset";
    EXPECT_EQ(visible->mColour.a, 255);
    ramp->SetRaise(0.5f);
    Updates(shadow, 1);
    // The parameters scale with the raise: at 0.5 the shadow moves 50 * 0.5 = 25 in y and loses
    // 100 * 0.5 = 50 of its alpha, while its y scale grows to 1 + 0.5.
    EXPECT_NEAR(At(shadow).y, 20.0f + 50.0f * 0.5f, 1e-3f);
    EXPECT_EQ(visible->mColour.a, 255 - 50);
    EXPECT_NEAR(visible->GetScale()->y, 1.5f, 1e-3f);
    // A ramp without travel: refused at creation, the shadow stays where it is.
    flat->SetRaise(1.0f);
    Updates(still, 3);
    EXPECT_FLOAT_EQ(At(still).y, 20.0f);
    // Down and up are both 10 here, so the range is 0 and gives nothing to measure a lift against;
    // even a full raise leaves the shadow in place.
    EXPECT_EQ(PBUnique_State<ZephrymoorRampShadowState>(still)->range, 0.0f);
}

} // namespace zephrymoor_toys_test

// The Velmour toys made from their definitions' "Func" on a fixture of the table's class: the
// bookcase's motor, swing and switches, and the hand's motor, lid, magnet, carried ball and drop.

#include "support/tables/ExtToyFixture.h"

#include "objects/CPBTrap.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBSaveData.h"
#include "tables/common/RomTable.h"
#include "tables/wpc/Velmour.h"
#include "tables/wpc/VelmourToys.h"

#include <cmath>

namespace velmour_toys_test {

class VelmourToysTest : public ext_toy_fixture::ExtToyTest<CPBTableVelmour> {
protected:
    void SetUp() override {
        ExtToyTest::SetUp();
        ball = BallInPlay();
    }
    // The bookcase: amplitude 40, 30 degrees a turn step, switch 81 above 30, 82 below 5.
    CPBUnique* Bookcase() {
        for (const char* name : {"Bookcase_TargetA", "Bookcase_TargetB", "Bookcase_TargetC",
                                 "Bookcase_TargetD", "VisibleBookcasePins"})
            parts.push_back(Toy(name, nullptr));
        return Toy("Bookcase", "CPBVLMBookShelfSetCB", {40.0f, 30.0f, 30.0f, 5.0f});
    }
    // The hand: lift 60 at 30 degrees a step; up above 50, down below 5; grabs above 40, drops at
    // the drop point below 20; lid opens to 80 at the knee 0.5.
    CPBUnique* Hand() {
        PBObjectDef d = reel_table_test::Def(PB_OBJECTTYPE_TRAP, "TrapA");
        d.position = {0, 0, 0};
        d.collision.given = 1;
        d.collision.shape = kVolumeSphere;
        d.collision.manual[3] = 20.0f;
        trap = dynamic_cast<CPBTrap*>(field->Make(d));
        lid = Toy("VisiblePinkBoxTop", nullptr);
        Toy("SkitterMagnetLoc", nullptr, {}, nullptr, {10, 100, 0});
        return Toy("VisibleSkitter", "CPBVLMSkitterSetCB",
                   {60.0f, 30.0f, 50.0f, 5.0f, 40.0f, 20.0f, 7.0f, 8.0f, 9.0f, 80.0f, 0.5f}, nullptr,
                   {10, 0, 0});
    }
    CPBBall* ball = nullptr;
    CPBTrap* trap = nullptr;
    CPBUnique* lid = nullptr;
    std::vector<CPBUnique*> parts;
};

TEST_F(VelmourToysTest, TheRegistrarNamesItsThreeSets) {
    const char* names[] = {"CPBVLMBookShelfSetCB", "CPBVLMSkitterSetCB", "CPBVLMSoundTriggerSetCB"};
    ASSERT_EQ(PBCallbackSet_Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(PBCallbackSet_Entry(i)->name, names[i]);
}

TEST_F(VelmourToysTest, TheBookcaseTurnsOutAndBackOnceATurnAndReportsItsPosition) {
    CPBUnique* bookcase = Bookcase();
    field->Finish();
    auto* s = PBUnique_State<VelmourBookcaseState>(bookcase);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Emu_GetSwitch(81), 0);
    EXPECT_EQ(Emu_GetSwitch(82), 1);
    bookcase->onSolenoid(bookcase, 1, 27);
    EXPECT_EQ(Chimes(RomRsid(4137, 0)), 1);
    Updates(bookcase, 6); // 180 degrees: all the way out
    EXPECT_NEAR(s->swing, 40.0f, 1e-3f);
    EXPECT_NEAR(Rotation(bookcase).z, -40.0f, 1e-3f);
    for (CPBUnique* part : parts) EXPECT_NEAR(Rotation(part).z, -40.0f, 1e-3f) << part->mName;
    EXPECT_EQ(Emu_GetSwitch(81), 1);
    EXPECT_EQ(Emu_GetSwitch(82), 0);
    // The motor stops five updates after its solenoid: the bookcase stands out where it is.
    bookcase->onSolenoid(bookcase, 0, 27);
    Updates(bookcase, 5);
    EXPECT_EQ(s->running, 0);
    EXPECT_NEAR(s->cam.angle, 330.0f, 1e-3f);
    Updates(bookcase, 3);
    EXPECT_NEAR(s->cam.angle, 330.0f, 1e-3f);
    // The next pulse goes on from there; the angle wraps only through 0.
    bookcase->onSolenoid(bookcase, 1, 27);
    Updates(bookcase, 1);
    EXPECT_EQ(s->cam.angle, 0.0f);
    EXPECT_NEAR(s->swing, 0.0f, 1e-4f);
    EXPECT_EQ(Emu_GetSwitch(82), 1);
    s->cam.angle = 359.0f;
    s->step = 2.0f;
    Updates(bookcase, 1);
    EXPECT_EQ(s->cam.angle, 0.0f) << "359 + 2 is 0, not 1";
}

TEST_F(VelmourToysTest, TheCoinDoorScreenLeavesBothToysAtANewGame) {
    CPBUnique* bookcase = Bookcase();
    CPBUnique* hand = Hand();
    field->Finish();
    bookcase->onSolenoid(bookcase, 1, 27);
    hand->onSolenoid(hand, 1, 25);
    Updates(bookcase, 2);
    Updates(hand, 2);
    gTableMenuLink.coinDoorScreenShown = [] { return 1; };
    bookcase->onReset(bookcase, 0);
    hand->onReset(hand, 0);
    EXPECT_EQ(PBUnique_State<VelmourBookcaseState>(bookcase)->running, 1);
    EXPECT_GT(PBUnique_State<VelmourHandState>(hand)->lift, 0.0f);
    bookcase->onReset(bookcase, 5);
    EXPECT_EQ(PBUnique_State<VelmourBookcaseState>(bookcase)->running, 0) << "the machine's restart always";
    gTableMenuLink.coinDoorScreenShown = nullptr;
    hand->onReset(hand, 0);
    EXPECT_EQ(PBUnique_State<VelmourHandState>(hand)->lift, 0.0f);
    EXPECT_EQ(Emu_GetSwitch(84), 1);
}

TEST_F(VelmourToysTest, TheLidOpensByItsCurveAndStaysWhereTheMotorStops) {
    CPBUnique* hand = Hand();
    field->Finish();
    auto* s = PBUnique_State<VelmourHandState>(hand);
    ASSERT_NE(s, nullptr);
    hand->onSolenoid(hand, 1, 25);
    EXPECT_EQ(Chimes(RomRsid(4137, 9)), 1);
    Updates(hand, 2); // 60 degrees: sin 30 = 0.5, the knee: fully open
    EXPECT_NEAR(s->lidOpening, 80.0f, 1e-3f);
    EXPECT_NEAR(Rotation(lid).x, 80.0f * (std::sin(15.0f * 0.017453292f) / 0.5f), 1e-2f)
        << "the lid shows the opening of the update before";
    Updates(hand, 1); // 90: sin 45 past the knee, closing a little
    EXPECT_NEAR(s->lidOpening, 80.0f * (1.0f - std::sin(45.0f * 0.017453292f) + 0.5f), 1e-3f);
    EXPECT_NEAR(s->lift, 30.0f, 1e-3f);
    EXPECT_NEAR(Rotation(hand).x, -30.0f, 1e-3f);
    // Stopped between 7 and 352 degrees, the lid stays; stopped at rest, it closes.
    hand->onSolenoid(hand, 0, 25);
    Updates(hand, 5);
    EXPECT_EQ(s->running, 0);
    const float stopped = Rotation(lid).x;
    EXPECT_NE(stopped, 0.0f);
    Updates(hand, 2);
    EXPECT_EQ(Rotation(lid).x, stopped);
    hand->onSolenoid(hand, 1, 25);
    EXPECT_EQ(Chimes(RomRsid(4137, 9)), 2);
    Updates(hand, 11); // round to 210
    hand->onSolenoid(hand, 0, 25);
    Updates(hand, 5); // the motor stops at 0
    EXPECT_EQ(s->running, 0);
    EXPECT_EQ(s->cam.angle, 0.0f);
    EXPECT_NE(Rotation(lid).x, 0.0f);
    Updates(hand, 1);
    EXPECT_EQ(Rotation(lid).x, 0.0f) << "at rest the lid closes";
}

TEST_F(VelmourToysTest, TheMagnetTakesTheTrapsBallHighCarriesItAndDropsIt) {
    CPBUnique* hand = Hand();
    field->Finish();
    auto* s = PBUnique_State<VelmourHandState>(hand);
    trap->TrapBall(ball);
    ASSERT_NE(trap->GetTrappedBall(), nullptr);
    EXPECT_EQ(VLMSkitterHasTrapBall(), 0) << "the motor stands";
    hand->onSolenoid(hand, 1, 25);
    EXPECT_EQ(VLMSkitterHasTrapBall(), 1);
    hand->onSolenoid(hand, 1, 26); // the magnet
    Updates(hand, 3);              // lift 30 at 90 degrees: below the grab lift
    EXPECT_EQ(s->heldBall, nullptr);
    Updates(hand, 1); // lift 45
    EXPECT_EQ(s->heldBall, ball);
    EXPECT_EQ(ball->mState, kPBBallCaptive);
    EXPECT_EQ(trap->GetTrappedBall(), nullptr);
    // Carried at the magnet point: the hand's pivot plus the offset turned by the hand.
    Updates(hand, 1);
    const CVector3 r = Rotation(hand);
    const float ax = r.x * 0.017453292f;
    const CVector3 p = ball->GetPosition();
    EXPECT_NEAR(p.x, 10.0f + 0.0f, 1e-2f);
    EXPECT_NEAR(p.y, 100.0f * std::cos(ax), 1e-2f);
    EXPECT_NEAR(p.z, 100.0f * std::sin(ax), 1e-2f);
    // Off and on again within six updates keeps the ball.
    hand->onSolenoid(hand, 0, 26);
    Updates(hand, 3);
    hand->onSolenoid(hand, 1, 26);
    Updates(hand, 4);
    EXPECT_EQ(s->heldBall, ball);
    // Dropped while high: from where it is, falling.
    hand->onSolenoid(hand, 0, 26);
    Updates(hand, 6);
    EXPECT_EQ(s->heldBall, nullptr);
    EXPECT_EQ(ball->mState, kPBBallInPlay);
    EXPECT_FLOAT_EQ(ball->mVelocity.z, -10.0f);
    EXPECT_EQ(Chimes(RomRsid(4137, 10)), 0);
}

// A second ball that lands in the trap while the hand carries one stays there: the hand holds one
// ball, and the one it carries is not let go of in the air.
TEST_F(VelmourToysTest, TheHandKeepsItsBallWhenASecondLandsInTheTrap) {
    CPBUnique* hand = Hand();
    field->Finish();
    auto* s = PBUnique_State<VelmourHandState>(hand);
    CPBBall* second = BallInPlay();
    trap->TrapBall(ball);
    hand->onSolenoid(hand, 1, 25);
    hand->onSolenoid(hand, 1, 26);
    Updates(hand, 4);
    ASSERT_EQ(s->heldBall, ball);
    trap->TrapBall(second);
    Updates(hand, 1);
    EXPECT_EQ(s->heldBall, ball);
    EXPECT_EQ(trap->GetTrappedBall(), second);
    EXPECT_EQ(ball->mState, kPBBallCaptive);
}

TEST_F(VelmourToysTest, ABallDroppedLowGoesToTheDropPointAndTheCameraComesBack) {
    CPBUnique* hand = Hand();
    field->Finish();
    auto* s = PBUnique_State<VelmourHandState>(hand);
    trap->TrapBall(ball);
    table->mCameraMode = 1;
    hand->onSolenoid(hand, 1, 25);
    EXPECT_EQ(table->mCameraRestorePending, 1) << "the hand takes the camera for the trap's ball";
    EXPECT_EQ(table->mCameraMode, 9);
    hand->onSolenoid(hand, 1, 26);
    Updates(hand, 4);
    ASSERT_EQ(s->heldBall, ball);
    hand->onSolenoid(hand, 0, 26);
    Updates(hand, 6); // dropped at 300 degrees: lift 15, below the low lift
    EXPECT_EQ(s->heldBall, nullptr);
    const CVector3 p = ball->GetPosition();
    EXPECT_FLOAT_EQ(p.x, 7.0f);
    EXPECT_FLOAT_EQ(p.z, 9.0f);
    EXPECT_EQ(Chimes(RomRsid(4137, 10)), 1);
    EXPECT_EQ(table->mCameraRestorePending, 0);
    EXPECT_EQ(table->mCameraHoldMs, 1000);
    EXPECT_EQ(table->mCameraMode, CPBPlayerInfo::Instance()->GetCameraMode(0));
}

} // namespace velmour_toys_test

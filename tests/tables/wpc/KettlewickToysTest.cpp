// The Kettlewick toys made from their definitions' "Func" on a fixture of the table's class: the
// coffin lid and gate, the crate gate and lamps, the frog and its target, the diverter trap and
// the spider wheel that the machine's stepper writes turn.

#include "support/tables/ExtToyFixture.h"

#include "objects/CPBLamp.h"
#include "objects/PBObjectKit.h"
#include "table/TableGlobals.h"
#include "tables/wpc/Kettlewick.h"
#include "tables/wpc/KettlewickToys.h"

namespace kettlewick_toys_test {

constexpr RSID kLidClose = RomRsid(3137, 0), kLidOpen = RomRsid(3137, 1);

class KettlewickToysTest : public ext_toy_fixture::ExtToyTest<CPBTableKettlewick> {};

TEST_F(KettlewickToysTest, TheCoffinLidOpensOnASolenoidAndClosesAfterItsDelay) {
    CPBUnique* lid = Toy("Coffin", "CPBKTWCoffinSetCB", {10, 25, 3});
    field->Finish();
    auto* s = PBUnique_State<KettlewickCoffinState>(lid);
    ASSERT_NE(s, nullptr);
    const float rest = Rotation(lid).x;
    lid->onSolenoid(lid, 1, 22);
    Updates(lid, 1);
    EXPECT_EQ(s->phase, 0) << "solenoid 22 does not open it";
    EXPECT_EQ(Chimes(kLidOpen), 0);
    lid->onSolenoid(lid, 1, 5);
    EXPECT_EQ(Chimes(kLidOpen), 1);
    const float opening[] = {10, 20, 25, 25};
    for (float angle : opening) {
        Updates(lid, 1);
        EXPECT_FLOAT_EQ(Rotation(lid).x, rest - angle) << angle;
    }
    EXPECT_EQ(s->phase, 2);
    lid->onSolenoid(lid, 1, 5);
    EXPECT_EQ(Chimes(kLidOpen), 1) << "open already";
    lid->onSolenoid(lid, 0, 22); // any release arms the close delay
    Updates(lid, 2);
    EXPECT_EQ(Chimes(kLidClose), 0);
    Updates(lid, 1);
    EXPECT_EQ(Chimes(kLidClose), 1);
    EXPECT_FLOAT_EQ(Rotation(lid).x, rest - 15.0f) << "it closes in the same update";
    Updates(lid, 2);
    EXPECT_EQ(s->phase, 0);
    EXPECT_FLOAT_EQ(Rotation(lid).x, rest) << "below 0: shut";

    // A close delay of 0 never closes it; a reset at game end waits while the operator menu is open.
    CPBUnique* stuck = Toy("Stuck", "CPBKTWCoffinSetCB", {10, 25, 0});
    field->Finish();
    stuck->onSolenoid(stuck, 1, 5);
    stuck->onSolenoid(stuck, 0, 5);
    Updates(stuck, 20);
    EXPECT_EQ(PBUnique_State<KettlewickCoffinState>(stuck)->phase, 2);
    gOperatorMode = 1;
    stuck->onReset(stuck, 4);
    EXPECT_EQ(PBUnique_State<KettlewickCoffinState>(stuck)->phase, 2);
    gOperatorMode = 0;
    stuck->onReset(stuck, 4);
    EXPECT_EQ(PBUnique_State<KettlewickCoffinState>(stuck)->phase, 0);
}

TEST_F(KettlewickToysTest, TheCoffinGateWaitsOpensHoldsAndFallsShut) {
    // Open delay 3, hold 3, 10 degrees an update to 20, falling 2 per update squared.
    CPBUnique* gate = Toy("CoffinGate", "CPBKTWCoffinGateSetCB", {3, 3, 10, 20, 2});
    field->Finish();
    const float rest = Rotation(gate).x;
    gate->onSolenoid(gate, 1, 7);
    const float angles[] = {0, 0, 10, 20, 20, 20, 20, 18, 14, 8, 0, 0};
    for (size_t i = 0; i < std::size(angles); ++i) {
        if (i == 5) gate->onSolenoid(gate, 1, 7); // ignored while not closed
        Updates(gate, 1);
        EXPECT_FLOAT_EQ(Rotation(gate).x, rest + angles[i]) << i;
    }
    EXPECT_EQ(PBUnique_State<KettlewickCoffinGateState>(gate)->phase, 0);
}

TEST_F(KettlewickToysTest, TheCrateGateRattlesLockedSwingsUnlockedAndStopsAtItsLimits) {
    // Limit 60, no spring, no damping loss.
    CPBUnique* gate = Toy("CrateGate", "CPBKTWCrateGateSetCB", {60, 0, 1});
    CPBBall* ball = BallInPlay();
    field->Finish();
    auto* s = PBUnique_State<KettlewickCrateGateState>(gate);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->locked, 1);
    Touch(gate, ball, {0, 30, 0});
    EXPECT_FLOAT_EQ(s->swing, 2.0f) << "locked: a rattle";
    s->swing = 0.0f;
    gate->onSolenoid(gate, 1, 9);
    EXPECT_EQ(s->locked, 0);
    struct Case {
        CVector3 velocity;
        float held; // where the swing stops
    };
    for (const Case& c : {Case{{0, 1000, 0}, 60.0f}, Case{{0, -1000, 0}, 300.0f}}) {
        PBActor_TurnTo(gate->GetActor(), {0, 0, 0});
        Touch(gate, ball, c.velocity);
        EXPECT_EQ(s->hit, 1);
        Updates(gate, 1);
        EXPECT_FLOAT_EQ(Rotation(gate).x, c.held) << c.velocity.y;
        EXPECT_EQ(s->hit, 0);
    }
    // It relocks 100 ms after the solenoid lets go.
    gate->onSolenoid(gate, 0, 9);
    Updates(gate, 6);
    EXPECT_EQ(s->locked, 0);
    Updates(gate, 1);
    EXPECT_EQ(s->locked, 1);
    // A slow swing near rest with no push settles at rest.
    s->swing = 0.05f;
    PBActor_TurnTo(gate->GetActor(), {2, 0, 0});
    Updates(gate, 1);
    EXPECT_EQ(s->swing, 0.0f);
    EXPECT_FLOAT_EQ(Rotation(gate).x, 0.0f);
}

TEST_F(KettlewickToysTest, TheFrogJumpsFromAHitOrItsTargetAndLands) {
    // Gravity 0.5, highest jump 1, least ball speed 0, no spin.
    CPBUnique* frog = Toy("Frog", "CPBKTWFrogSetCB", {0.5f, 1, 0, 0}, nullptr, {10, 20, 30});
    CPBUnique* target = Toy("FrogTarget", "CPBKTWFrogTargetSetCB", {}, "Frog");
    CPBBall* ball = BallInPlay();
    field->Finish();
    table->mBallSpeedLimit = 50.0f;
    auto* s = PBUnique_State<KettlewickFrogState>(frog);
    ASSERT_NE(s, nullptr);
    Touch(target, ball, {0, 10, 0});
    EXPECT_EQ(s->jumping, 1) << "the target makes the frog jump";
    EXPECT_FLOAT_EQ(s->rise, 1.0f);
    const float heights[] = {1.0f, 1.5f, 1.5f, 1.0f, 0.0f};
    for (float h : heights) {
        Updates(frog, 1);
        EXPECT_FLOAT_EQ(At(frog).z, 30.0f + h) << h;
    }
    EXPECT_EQ(s->jumping, 0) << "landed in the fifth update";

    // A speed at which the formula gives no rise does not jump; nor does a table whose speed
    // limit equals the frog's least speed.
    CPBUnique* heavy = Toy("Heavy", "CPBKTWFrogSetCB", {0.5f, -5, 0, 0});
    field->Finish();
    Touch(heavy, ball, {0, 50, 0});
    EXPECT_EQ(PBUnique_State<KettlewickFrogState>(heavy)->jumping, 0);
    table->mBallSpeedLimit = 0.0f;
    Touch(frog, ball, {0, 10, 0});
    EXPECT_EQ(s->jumping, 0);
}

TEST_F(KettlewickToysTest, TheDiverterTrapSetsTheBallDownStill) {
    CPBUnique* trap = Toy("Diverter", "CPBKTWDiverterTrapSetCB", {100, -200, 40});
    CPBBall* ball = BallInPlay();
    field->Finish();
    Touch(trap, ball, {5, 6, 7});
    Updates(trap, 1);
    EXPECT_EQ(ball->GetPosition().x, 100.0f);
    EXPECT_EQ(ball->GetPosition().y, -200.0f);
    EXPECT_EQ(ball->mVelocity.y, 0.0f);
    EXPECT_EQ(ball->mPostContactVelocity.z, 0.0f);
    EXPECT_EQ(PBUnique_State<KettlewickDiverterTrapState>(trap)->ball, nullptr);
}

TEST_F(KettlewickToysTest, TheSpiderWheelFollowsTheStepperLines) {
    CPBUnique* wheel = Toy("SpiderWheel", "CPBKTWSpiderWheelSetCB");
    field->Finish();
    auto* s = PBUnique_State<KettlewickSpiderWheelState>(wheel);
    ASSERT_NE(s, nullptr);
    const float rest = Rotation(wheel).x;
    // Lines (A, B) in bits 6 and 7: phases 0 (0,0), 1 (1,0), 2 (1,1), 3 (0,1).
    constexpr int kPhase[4] = {0x00, 0x40, 0xC0, 0x80};
    for (int p : {1, 2, 3, 0}) KTWSpiderWheelHook(kPhase[p] | 0x0F);
    EXPECT_EQ(s->stepper.position, 4);
    EXPECT_FLOAT_EQ(Rotation(wheel).x, rest - 7.2f + 180.0f);
    KTWSpiderWheelHook(kPhase[0]);
    EXPECT_EQ(s->stepper.position, 4) << "the same phase again";
    for (int p : {3, 2}) KTWSpiderWheelHook(kPhase[p]);
    EXPECT_EQ(s->stepper.position, 2);
    // From phase 2, phase 0 two away: a step back now and one more when it is written again.
    KTWSpiderWheelHook(kPhase[0]);
    EXPECT_EQ(s->stepper.position, 1);
    KTWSpiderWheelHook(kPhase[0]);
    EXPECT_EQ(s->stepper.position, 0);
    EXPECT_EQ(Emu_GetSwitch(12), 1);
    KTWSpiderWheelHook(kPhase[3]);
    EXPECT_EQ(s->stepper.position, 199) << "below 0 wraps";
    EXPECT_EQ(Emu_GetSwitch(12), 0);
    s->stepper.position = 100;
    s->stepper.phase = 0;
    KTWSpiderWheelHook(kPhase[3]);
    EXPECT_EQ(Emu_GetSwitch(12), 1) << "99";
    KTWSpiderWheelHook(kPhase[0]);
    KTWSpiderWheelHook(kPhase[1]);
    EXPECT_EQ(s->stepper.position, 101);
    EXPECT_EQ(Emu_GetSwitch(12), 0);
}

TEST_F(KettlewickToysTest, TheCrateLampsShowLamps16To19InPairs) {
    CPBUnique* crate = Toy("Crate", "CPBKTWCrateLampsSetCB");
    field->Finish();
    auto* s = PBUnique_State<KettlewickCrateLampsState>(crate);
    ASSERT_NE(s, nullptr);
    std::memset(&EMUIO, 0, sizeof EMUIO);
    EMUIO.Lamps[2] = 0x04; // lamp 18: column 2, bit 2
    ASSERT_EQ(CPBTable::IsLampOn(18), 1);
    Updates(crate, 1);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(s->lamps[size_t(i)]->state, (i == 4 || i == 5) ? kPBLampOn : kPBLampOff) << i;
}

} // namespace kettlewick_toys_test

// The Lindqvor toys made from their definitions' "Func" on a fixture of the table's class: the
// swinging base that carries the cowboy and his hat, the cowboy's lean, the hat's jump, the mine
// rocked by its hook and the train run by its motor bits.

#include "support/tables/ExtToyFixture.h"

#include "emu/core/EmuSwitches.h"
#include "objects/PBObjectKit.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/wpc/Lindqvor.h"
#include "tables/wpc/LindqvorToys.h"

#include <cmath>

namespace lindqvor_toys_test {

// The toys are built with their parameters, started by a solenoid, a touch or a motor hook, and
// then moved step by step by their updates. The base turns the cowboy and the hat along with it,
// while each of these also has a motion of its own. The mine and the train are reached through a
// global state pointer that their hooks use, so those tests also call the hooks when no such toy
// exists. Expected values follow from the parameters, such as the step per update and the end of
// the travel.
class LindqvorToysTest : public ext_toy_fixture::ExtToyTest<CPBTableLindqvor> {
protected:
    // The hat (rise 10, gravity 2, jump 30) on the cowboy (lean 5 back 2 to 15) on the base
    // (6 degrees an update to 18).
    void Build() {
        hat = ToyWith("CowboyHat", kCBLindqvorCowboyHat, {10, 2, 30}, {}, {100, 0, 50});
        // The last argument, 40, is the switch that a hit on the cowboy pulses.
        cowboy = ToyWith("Cowboy", kCBLindqvorCowboy, {5, 2, 15}, {}, {100, 0, 0}, 40);
        base = ToyWith("Base", kCBLindqvorCowboyBase, {6, 18}, {});
        // Comes after all three are made, since the base has to carry the other two.
        field->Finish();
    }
    CPBUnique* hat = nullptr;
    CPBUnique* cowboy = nullptr;
    CPBUnique* base = nullptr;
};

TEST_F(LindqvorToysTest, TheHatJumpsAndFallsWithGravity) {
    Build();
    auto* s = PBUnique_State<LindqvorHatState>(hat);
    hat->onSolenoid(hat, 1, 3);
    std::vector<float> lifts;
    for (int i = 0; i < 9; ++i) {
        Updates(hat, 1);
        lifts.push_back(s->lift);
    }
    // The hat rises 10 an update to 30. Then the fall starts at speed 0 and gains 2 an update, so
    // it drops by 0, 2, 4, 6, 8 and 10 and lands exactly on 0.
    EXPECT_EQ(lifts, (std::vector<float>{10, 20, 30, 30, 28, 24, 18, 10, 0}));
    EXPECT_EQ(s->motion, kLindqvorAtRest);
    EXPECT_FLOAT_EQ(At(hat).z, 50.0f);
}

TEST_F(LindqvorToysTest, TheBaseSwingsOnceAndCarriesTheCowboyAndHat) {
    Build();
    auto* b = PBUnique_State<LindqvorBaseState>(base);
    base->onSolenoid(base, 1, 5);
    // Three updates of 6 degrees reach the end at 18.
    Updates(base, 3);
    EXPECT_FLOAT_EQ(b->angle, 18.0f);
    EXPECT_EQ(b->motion, kLindqvorAtEnd);
    base->onSolenoid(base, 1, 5); // swinging: nothing
    const CVector3 at = At(cowboy);
    // The cowboy stands 100 from the pivot and turns by -18 degrees, to about x 95.1 and y -30.9.
    EXPECT_NEAR(at.x, 100.0f * std::cos(-18.0f * 0.017453292f), 1e-3f);
    EXPECT_NEAR(at.y, 100.0f * std::sin(-18.0f * 0.017453292f), 1e-3f);
    EXPECT_NEAR(At(hat).x, at.x, 1e-3f) << "the hat rides along";
    EXPECT_NEAR(At(hat).z, 50.0f, 1e-3f);
    // The second solenoid pulse neither restarted the swing nor lengthened the stay at the end.
    Updates(base, 1);
    EXPECT_EQ(b->motion, kLindqvorBack) << "one update at the end";
    Updates(base, 3);
    EXPECT_EQ(b->motion, kLindqvorAtRest);
    EXPECT_NEAR(At(cowboy).x, 100.0f, 1e-3f);
}

TEST_F(LindqvorToysTest, ABallHitLeansTheCowboyBackAndPulsesItsSwitch) {
    Build();
    CPBBall* ball = BallInPlay();
    auto* s = PBUnique_State<LindqvorCowboyState>(cowboy);
    Touch(cowboy, ball);
    EXPECT_EQ(Emu_GetSwitch(40), 1);
    Updates(cowboy, 2);
    EXPECT_FLOAT_EQ(s->lean, 10.0f);
    // The lean goes on from 10 and is not set back to 0.
    Touch(cowboy, ball); // restarts from where it is
    Updates(cowboy, 2);
    // The first update reaches the limit, 10 + 5 = 15, and the second is the one held there; the
    // way back then takes 2 an update.
    EXPECT_FLOAT_EQ(s->lean, 15.0f);
    EXPECT_EQ(s->motion, kLindqvorBack) << "one update held at full lean";
    Updates(cowboy, 1);
    EXPECT_FLOAT_EQ(s->lean, 13.0f);
}

TEST_F(LindqvorToysTest, TheMineRocksWhileItsHookDrivesIt) {
    // The hook can be called before a mine exists, so it has to cope with having no state.
    LQVMineHook(1); // no mine: nothing
    Toy("KeepOut_Sign", nullptr, {}, nullptr, {0, 50, 0});
    // The parameters include the full tilt, 20 degrees, and the two position switches, 61 and 62.
    CPBUnique* mine = ToyWith("Mine", kCBLindqvorMine, {0, 20, 61, 62}, {});
    field->Finish();
    LindqvorMineState* s = LQVMineState();
    ASSERT_EQ(s, PBUnique_State<LindqvorMineState>(mine));
    // At rest the switches already have their places: 61 closed and 62 open.
    EXPECT_EQ(Emu_GetSwitch(61), 1);
    EXPECT_EQ(Emu_GetSwitch(62), 0);
    LQVMineHook(0x01);
    Updates(mine, 1);
    EXPECT_EQ(Emu_GetSwitch(61), 0) << "open at the turn of a cycle";
    EXPECT_EQ(Emu_GetSwitch(62), 1);
    Updates(mine, 4);
    EXPECT_EQ(Emu_GetSwitch(61), 1);
    EXPECT_EQ(Emu_GetSwitch(62), 0);
    // 1 + 4 + 45 = 50 updates bring the mine to the middle of its cycle.
    Updates(mine, 45);
    EXPECT_NEAR(s->tilt, -20.0f, 1e-3f) << "the full tilt at the middle";
    EXPECT_NEAR(Rotation(mine).x, -20.0f, 1e-3f);
    LQVMineHook(0x00);
    Updates(mine, 1);
    EXPECT_NEAR(s->tilt, -20.0f, 1e-3f) << "it stops where it is";
    // Byte 2, bit 1 is 2 x 8 + 1 = 17 counted from 0, which is solenoid 18 counted from 1.
    EMUIO.Solenoids[2] = 0x02; // solenoid 18
    Updates(mine, 1);
    EXPECT_EQ(s->lamp->state, kPBLampOn);
    mine->onReset(mine, 1);
    EXPECT_FLOAT_EQ(s->tilt, 0.0f);
    // Destroying the mine clears the global pointer, so the hook call at the end finds no mine
    // instead of a freed one.
    mine->onDestroy(mine);
    EXPECT_EQ(LQVMineState(), nullptr);
    LQVMineHook(1);
}

TEST_F(LindqvorToysTest, TheTrainRunsByItsMotorBitsBetweenItsEnds) {
    // The train moves 0.25 of its way an update; 71 is its home switch.
    CPBUnique* train = ToyWith("Train", kCBLindqvorTrain, {0.25f, 71, 72}, {}, {10, 0, 0});
    field->Finish();
    LindqvorTrainState* s = LQVTrainState();
    ASSERT_NE(s, nullptr);
    Updates(train, 2);
    EXPECT_EQ(Emu_GetSwitch(71), 0) << "no motor: the switches keep their state";
    // Six steps would come to 1.5, so the last two show that the travel is held at 1.
    for (int i = 0; i < 6; ++i) {
        LQVTrainHook(0x20);
        Updates(train, 1);
    }
    EXPECT_FLOAT_EQ(s->travel, 1.0f) << "stops at the end";
    EXPECT_EQ(Emu_GetSwitch(71), 0);
    // Bit 0x10 drives back towards home: 1 - 3 x 0.25 = 0.25, one step short of the home switch.
    for (int i = 0; i < 3; ++i) {
        LQVTrainHook(0x10);
        Updates(train, 1);
    }
    EXPECT_FLOAT_EQ(s->travel, 0.25f);
    EXPECT_EQ(Emu_GetSwitch(71), 0);
    LQVTrainHook(0x10);
    Updates(train, 1);
    EXPECT_EQ(Emu_GetSwitch(71), 1) << "home at 0";
    LQVTrainHook(0x00);
    train->onReset(train, 2);
    train->onDestroy(train);
    EXPECT_EQ(LQVTrainState(), nullptr);
    // The train is gone, and a motor bit arriving now must do nothing.
    LQVTrainHook(0x20);
}

} // namespace lindqvor_toys_test

// The Orrisford toys made from their definitions' "Func" on a fixture of the table's class: the
// ship's kick, latch and release, the kicker's three-frame touch, the scoop's phases and sounds,
// the lamp toys, the laser show's frames and fade, and the trench's once-a-second slow-down.

#include "support/tables/ExtToyFixture.h"

#include "objects/CPBLamp.h"
#include "objects/CPBTrap.h"
#include "tables/nonrom/Orrisford.h"
#include "tables/nonrom/OrrisfordToys.h"

namespace orrisford_toys_test {

// Exercises the behaviour that callback sets give to table toys by calling their handlers
// directly, without running a game. Apart from the registrar check, a test makes its toy from a
// set name and a list of numbers, finishes the field, and then drives the toy through onSolenoid,
// Touch and Updates. Results are read from the toy's state struct, the ball, the switches and the
// counted sounds. One update stands for 16 ms, so the update counts below are chosen to fall just
// before or just after a time limit.
class OrrisfordToysTest : public ext_toy_fixture::ExtToyTest<CPBTableOrrisford> {
protected:
    void SetUp() override {
        // The base set-up has to come first, because the ball is made on and read back from the
        // table it provides.
        ExtToyTest::SetUp();
        MakeBall();
        ball = static_cast<CPBBall*>(table->mBalls[0]);
        ball->Activate();
    }
    // The package goes in the upper 16 bits and the item in the lower 16; the cast before the
    // shift keeps the arithmetic in RSID's type.
    static RSID Sound(int item) { return (RSID(4962) << 16) | RSID(item); }
    static void Lamp(int n, bool on) {
        // Eight lamps share a byte, lowest bit first, so lamp 67 is bit 3 of byte 8. The other
        // seven bits are carried over, which lets a test light several lamps one after another.
        EMUIO.Lamps[n / 8] =
            uint8_t(on ? EMUIO.Lamps[n / 8] | (1 << (n % 8)) : EMUIO.Lamps[n / 8] & ~(1 << (n % 8)));
    }
    CPBBall* ball = nullptr;
};

TEST_F(OrrisfordToysTest, TheRegistrarNamesItsSevenSets) {
    const char* names[] = {"CPBOrrisfordShipSetCB",      "CPBOrrisfordKickerSetCB",
                           "CPBOrrisfordScoopSetCB",     "CPBOrrisfordFireButtonSetCB",
                           "CPBOrrisfordShipLampsSetCB", "CPBOrrisfordLaserShowSetCB",
                           "CPBOrrisfordTrenchColSetCB"};
    // A wrong count ends the test here, before the loop asks for an entry that does not exist. The
    // loop also pins the order of the sets.
    ASSERT_EQ(PBCallbackSet_Count(), 7);
    for (int i = 0; i < 7; ++i) EXPECT_STREQ(PBCallbackSet_Entry(i)->name, names[i]);
}

TEST_F(OrrisfordToysTest, AnArmedShipKickedToItsLatchHeightStaysThereUntilItsOtherCoil) {
    CPBUnique* body = Toy("ShipBody", nullptr);
    CPBUnique* ship = Toy("Ship", "CPBOrrisfordShipSetCB", {0.9f, 0.1f, 10.0f, 0.0f, 5.0f}, "ShipBody");
    ASSERT_NE(ship, nullptr);
    field->Finish();
    auto* s = PBUnique_State<OrrisfordShipState>(ship);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ship->onSolenoid(ship, 0, 53), 1);
    EXPECT_EQ(s->velocity.y, 0.0f) << "the kick coil's off does nothing";
    ship->onSolenoid(ship, 1, 53);
    EXPECT_FLOAT_EQ(s->velocity.y, 10.0f);
    EXPECT_EQ(Chimes(Sound(12)), 1);
    Updates(ship, 1);
    // One frame carries the ship to 9, beyond the latch height of 5 given as the last number, so
    // the switch closes and the latch is set while it is still on the way up.
    EXPECT_FLOAT_EQ(s->offset.y, 9.0f);
    EXPECT_EQ(Emu_GetSwitch(53), 1);
    EXPECT_EQ(s->latched, 1);
    EXPECT_FLOAT_EQ(Sim(body)->GetOrientation()->y, Sim(ship)->GetOrientation()->y) << "the body rocks along";
    // It swings back past the latch height once and is caught there on the next frame.
    Updates(ship, 60);
    EXPECT_FLOAT_EQ(s->offset.y, 5.0f) << "held tilted at the latch height";
    EXPECT_EQ(Emu_GetSwitch(53), 1);
    ship->onSolenoid(ship, 1, 7); // the other coil releases it
    // The coil only lets go; the updates have to move the ship below 5 before the switch opens.
    Updates(ship, 2);
    EXPECT_LT(s->offset.y, 5.0f);
    EXPECT_EQ(Emu_GetSwitch(53), 0);
    EXPECT_EQ(s->latched, 0);
    ship->onSolenoid(ship, 0, 7);
    EXPECT_EQ(s->armed, 1);
}

TEST_F(OrrisfordToysTest, TheKickerFiresOnlyForABallThatTouchedItInTheLastThreeFrames) {
    CPBUnique* kicker = Toy("Kicker", "CPBOrrisfordKickerSetCB", {5.0f, 40.0f, 2.0f});
    field->Finish();
    ball->SetVelocity(1.0f, -3.0f, 0.5f);
    Touch(kicker, ball);
    // Two updates before the coil and one after it keep the kick inside the three-frame memory of
    // the touch.
    Updates(kicker, 2);
    kicker->onSolenoid(kicker, 1, 20);
    Updates(kicker, 1);
    // The sideways parts are added to the ball's motion, 1 + 5 = 6 and 0.5 + 2 = 2.5, while y is
    // replaced: adding would have given -3 + 40 = 37.
    EXPECT_FLOAT_EQ(ball->mVelocity.x, 6.0f);
    EXPECT_FLOAT_EQ(ball->mVelocity.y, 40.0f);
    EXPECT_FLOAT_EQ(ball->mVelocity.z, 2.5f);
    Touch(kicker, ball);
    Updates(kicker, 3);
    // With the ball at rest, a kick given by mistake would show up as a y of 40.
    ball->SetVelocity(0.0f, 0.0f, 0.0f);
    kicker->onSolenoid(kicker, 1, 20);
    Updates(kicker, 1);
    EXPECT_FLOAT_EQ(ball->mVelocity.y, 0.0f) << "the touch was forgotten";
    EXPECT_EQ(Chimes(Sound(1)), 2) << "the coil sounds either way";
}

TEST_F(OrrisfordToysTest, TheScoopRisesToItsTopSoundsOnEveryOnAndLetsItsTrapThrow) {
    // The scoop refers to this trap by name, so both are made before the field is finished.
    PBObjectDef d = reel_table_test::Def(PB_OBJECTTYPE_TRAP, "ScoopTrap");
    d.collision.given = 1;
    d.collision.shape = kVolumeSphere;
    d.collision.manual[3] = 20.0f;
    auto* trap = dynamic_cast<CPBTrap*>(field->Make(d));
    ASSERT_NE(trap, nullptr);
    CPBUnique* scoop = Toy("Scoop", "CPBOrrisfordScoopSetCB", {10.0f, 5.0f, 30.0f}, "ScoopTrap");
    field->Finish();
    auto* s = PBUnique_State<OrrisfordScoopState>(scoop);
    ASSERT_NE(s, nullptr);
    const float restZ = Rotation(scoop).z;
    scoop->onSolenoid(scoop, 0, 9);
    EXPECT_EQ(s->phase, kOrrisfordScoopDown);
    scoop->onSolenoid(scoop, 1, 9);
    // Rising takes 10 a frame: two frames give 20 of the 30, and the third reaches the top and
    // changes the phase.
    Updates(scoop, 2);
    EXPECT_EQ(s->phase, kOrrisfordScoopRaising);
    EXPECT_FLOAT_EQ(Rotation(scoop).z, restZ - 20.0f);
    EXPECT_EQ(scoop->mAffectsPhysics, 0);
    EXPECT_FLOAT_EQ(trap->mFreeFlightMs, 200.0f);
    Updates(scoop, 1);
    EXPECT_EQ(s->phase, kOrrisfordScoopUp);
    scoop->onSolenoid(scoop, 1, 9);
    EXPECT_EQ(s->phase, kOrrisfordScoopUp);
    EXPECT_EQ(Chimes(Sound(5)), 2) << "also when already up";
    scoop->onSolenoid(scoop, 0, 9);
    // Lowering takes 5 a frame, so 30 needs six frames. Collision and the trap's flight time
    // return only on the update after that.
    Updates(scoop, 6);
    EXPECT_EQ(s->phase, kOrrisfordScoopDown);
    Updates(scoop, 1);
    EXPECT_EQ(scoop->mAffectsPhysics, 1);
    EXPECT_FLOAT_EQ(trap->mFreeFlightMs, 0.0f);
}

TEST_F(OrrisfordToysTest, TheLampToysShowTheirLampsStates) {
    CPBUnique* fire = Toy("Fire", "CPBOrrisfordFireButtonSetCB");
    CPBUnique* shipLamps = Toy("ShipLamps", "CPBOrrisfordShipLampsSetCB");
    field->Finish();
    auto index = [](CPBUnique* toy) { return int(PBUnique_State<OrrisfordLampToyState>(toy)->lamp->state); };
    Lamp(65, true);
    Lamp(67, true);
    Lamp(56, true);
    Updates(fire, 1);
    Updates(shipLamps, 1);
    // Each lit output adds a bit to the index: lamp 65 counts 1 and lamp 67 counts 4, giving 5.
    // Three outputs make the eight textures checked below.
    EXPECT_EQ(index(fire), 5);
    EXPECT_EQ(index(shipLamps), 1);
    Lamp(55, true);
    Updates(shipLamps, 1);
    EXPECT_EQ(index(shipLamps), 2);
    auto* lamp = static_cast<CPBMultiLamp*>(PBUnique_State<OrrisfordLampToyState>(fire)->lamp);
    EXPECT_EQ(lamp->textureBase, (RSID(4953) << 16) | 166);
    EXPECT_EQ(lamp->textureCount, 8);
}

TEST_F(OrrisfordToysTest, TheLaserShowAnimatesWhileDarkAndFadesWithItsCoil) {
    CPBUnique* laser = Toy("Laser", "CPBOrrisfordLaserShowSetCB", {2.0f, 0.25f, 40.0f});
    field->Finish();
    auto* s = PBUnique_State<OrrisfordLaserState>(laser);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->textureBase, (RSID(4954) << 16) | 68);
    // A picture lasts two updates, so four updates reach frame 2 and a hundred in total run
    // through all 50 pictures back to 0.
    Updates(laser, 4);
    EXPECT_EQ(s->frame, 2) << "frames run while dark";
    EXPECT_FLOAT_EQ(s->intensity, 0.0f);
    Updates(laser, 96);
    EXPECT_EQ(s->frame, 0) << "50 frames, then the first again";
    laser->onSolenoid(laser, 1, 30);
    // Four steps of 0.25 reach full brightness; the fifth shows that the level stops at 1.
    Updates(laser, 5);
    EXPECT_FLOAT_EQ(s->intensity, 1.0f);
    laser->onSolenoid(laser, 0, 30);
    // The off time is 40 ms: two updates make 32 ms and the third 48 ms, and that same update
    // already takes the first 0.25 off.
    Updates(laser, 2);
    EXPECT_EQ(s->on, 1) << "on for the off time";
    Updates(laser, 1);
    EXPECT_EQ(s->on, 0);
    EXPECT_FLOAT_EQ(s->intensity, 0.75f);
    Updates(laser, 3);
    EXPECT_FLOAT_EQ(s->intensity, 0.0f);
    laser->onReset(laser, 0);
    EXPECT_FLOAT_EQ(s->intensity, 0.0f);
}

TEST_F(OrrisfordToysTest, TheTrenchSlowsOneContactASecond) {
    CPBUnique* trench = Toy("Trench", "CPBOrrisfordTrenchColSetCB", {0.5f});
    field->Finish();
    ball->SetVelocity(10.0f, 20.0f, 0.0f);
    Touch(trench, ball);
    // The factor 0.5 halves 20 to 10 and starts a hold-off of 1000 ms, during which another
    // contact changes nothing.
    EXPECT_FLOAT_EQ(ball->mVelocity.y, 10.0f);
    Updates(trench, 62); // 992 ms
    Touch(trench, ball);
    EXPECT_FLOAT_EQ(ball->mVelocity.y, 10.0f);
    // The 63rd update brings the time to 1008 ms, so the next contact halves 10 to 5.
    Updates(trench, 1);
    Touch(trench, ball);
    EXPECT_FLOAT_EQ(ball->mVelocity.y, 5.0f);
    // No update has run since the last contact, so the full 1000 must still be there after a reset
    // with 0; a reset with 1 clears it.
    trench->onReset(trench, 0);
    EXPECT_EQ(PBUnique_State<OrrisfordTrenchState>(trench)->holdOff, 1000) << "a new game keeps the hold-off";
    trench->onReset(trench, 1);
    EXPECT_EQ(PBUnique_State<OrrisfordTrenchState>(trench)->holdOff, 0);
}

} // namespace orrisford_toys_test

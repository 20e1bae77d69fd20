// The Jesmondale toys made from their definitions' "Func" on a fixture of the table's class: the
// weight on its scale with its Gray code and bounces, the spinning post and its switches, the
// trap's two ejects, the lock gate, the lock drop, the rolling coin that the table counts, the
// rope light, and the resets they take with the coin door open.

#include "support/tables/ExtToyFixture.h"

#include "objects/CPBLamp.h"
#include "objects/CPBTrap.h"
#include "objects/PBObjectKit.h"
#include "tables/common/LampPictureToy.h"
#include "tables/wpc/Jesmondale.h"
#include "tables/wpc/JesmondaleToys.h"

namespace jesmondale_toys_test {

// Thresholds 10, 20, ... 60; a level moves (4, 12); elasticity 0.3 below the top, 0.9 at it; the
// fall starts at 2 an update and gains 1; the first bounce is 20 high.
const std::vector<float> kHammer = {10, 20, 30, 40, 50, 60, 4, 12, 0.3f, 0.9f, 2, 1, 20};

// Makes toys on a fixture playfield and drives them by hand through their solenoid, contact and
// reset callbacks. In these tests the toys are created first, then the field is finished, and
// after that their states are looked up.
class JesmondaleToysTest : public ext_toy_fixture::ExtToyTest<CPBTableJesmondale> {
protected:
    void TearDown() override {
        // The hook is a global that some tests set to report an open coin door; left in place, it
        // would keep a later test's toys from resetting.
        gTableMenuLink.coinDoorScreenShown = nullptr;
        ExtToyTest::TearDown();
    }
    std::string Code() { return {char('0' + Emu_GetSwitch(56)), char('0' + Emu_GetSwitch(57)), char('0' + Emu_GetSwitch(58))}; }
    // The bit counts from 0, so solenoid 21 is bit 20, which is bit 4 of byte 2. The other seven
    // bits of the byte keep their values.
    static void Solenoid(int bit, bool on) {
        uint8_t& byte = EMUIO.Solenoids[bit / 8];
        byte = on ? uint8_t(byte | (1u << (bit % 8))) : uint8_t(byte & ~(1u << (bit % 8)));
    }
};

TEST_F(JesmondaleToysTest, TheRegistrarListsTheEightSets) {
    const char* names[] = {"CPBJesmondaleHammerSetCB", "CPBJesmondalePostSetCB",        "CPBJesmondaleTrapSetCB",
                           "CPBJesmondaleLockSetCB",   "CPBJesmondaleLockDropSetCB",    "CPBJesmondaleCoinSetCB",
                           "CPBJesmondaleSoundTriggerSetCB", "CPBJesmondaleRopeLightSetCB"};
    // The count is asserted first, so the loop does not ask for an entry past the end.
    ASSERT_EQ(PBCallbackSet_Count(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_STREQ(PBCallbackSet_Entry(i)->name, names[i]);
}

TEST_F(JesmondaleToysTest, HitsRaiseTheWeightByTheBallsSpeedInAGrayCode) {
    CPBUnique* hammer = Toy("Hammer", "CPBJesmondaleHammerSetCB", kHammer);
    field->Finish();
    CPBBall* ball = BallInPlay();
    auto* s = PBUnique_State<JesmondaleHammerState>(hammer);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Code(), "110") << "level 0";
    struct Case {
        int from;
        float speed;
        int to;
        const char* code;
        float elasticity;
    };
    // The ball's speed toward +y decides how many levels are added: 25 passes 10 and 20 and adds
    // two. A speed equal to the first threshold adds nothing, but 30 counts the third one, so
    // level 1 becomes 4. From level 4, 35 would lead to 7 and stops at 6. The codes for levels 0
    // to 6 are 110, 100, 101, 001, 000, 010 and 011, with one switch changing from each level to
    // the next.
    const Case cases[] = {
        {0, 10.0f, 0, "110", 0.3f}, // exactly the first threshold adds nothing
        {0, 10.5f, 1, "100", 0.3f}, {0, 25.0f, 2, "101", 0.3f}, {1, 30.0f, 4, "000", 0.3f},
        {0, 45.0f, 4, "000", 0.3f}, {0, 55.0f, 5, "010", 0.3f}, {4, 35.0f, 6, "011", 0.9f},
        {0, 61.0f, 6, "011", 0.9f}, {3, 0.0f, 3, "001", 0.3f}, {3, -80.0f, 3, "001", 0.3f},
    };
    for (const Case& c : cases) {
        Jesmondale_SetHammerLevel(hammer, c.from);
        s->hitCooldown = 0;
        Touch(hammer, ball, {0, c.speed, 0});
        EXPECT_EQ(s->level, c.to) << c.from << " at " << c.speed;
        EXPECT_EQ(Code(), c.code) << c.from << " at " << c.speed;
        EXPECT_FLOAT_EQ(hammer->mPhysics.elasticity, c.elasticity) << c.to;
        EXPECT_FLOAT_EQ(At(hammer).y, 12.0f * float(c.to));
        // The cooldown also starts for a hit that raises nothing, as at a speed of exactly 10.
        EXPECT_EQ(s->hitCooldown, c.speed > 0.0f ? 5 : 0) << "only a hit toward +y starts the cooldown";
    }
    // Two hits within five updates count once.
    Jesmondale_SetHammerLevel(hammer, 0);
    s->hitCooldown = 0;
    Touch(hammer, ball, {0, 15, 0});
    // The hit sets the cooldown to 5 and four updates leave 1, so the second hit is ignored. One
    // more update brings it to 0 and the third hit counts. A speed of 15 passes only the threshold
    // of 10, so a counted hit is worth one level.
    Updates(hammer, 4);
    Touch(hammer, ball, {0, 15, 0});
    EXPECT_EQ(s->level, 1);
    Updates(hammer, 1);
    Touch(hammer, ball, {0, 15, 0});
    EXPECT_EQ(s->level, 2);
}

TEST_F(JesmondaleToysTest, TheCoilDropsTheWeightWithThreeShrinkingBounces) {
    CPBUnique* hammer = Toy("Hammer", "CPBJesmondaleHammerSetCB", kHammer);
    field->Finish();
    auto* s = PBUnique_State<JesmondaleHammerState>(hammer);
    ASSERT_NE(s, nullptr);
    Jesmondale_SetHammerLevel(hammer, 6); // (24, 72)
    hammer->onSolenoid(hammer, 1, 3);
    EXPECT_EQ(s->bouncesLeft, 3);
    std::vector<float> landings; // the heights it bounces up to
    // The limit of 200 updates ends the loop even if the weight never comes to rest; the checks
    // after it then fail instead of the test hanging.
    for (int i = 0; i < 200 && s->bouncesLeft > 0; ++i) {
        const int before = s->bouncesLeft;
        Updates(hammer, 1);
        EXPECT_FLOAT_EQ(At(hammer).x, At(hammer).y / 3.0f) << "it slides along its scale";
        // A change in bouncesLeft marks a landing, and that same update has already put the weight
        // at its next height: half of 20 after the second landing and 0 after the third.
        if (s->bouncesLeft != before) landings.push_back(At(hammer).y);
        if (s->bouncesLeft > 0) {
            EXPECT_EQ(s->level, 6) << "the level holds until it rests";
        }
    }
    EXPECT_EQ(landings, (std::vector<float>{20.0f, 10.0f, 0.0f}));
    EXPECT_EQ(s->level, 0);
    EXPECT_EQ(Code(), "110");
    EXPECT_FLOAT_EQ(hammer->mPhysics.elasticity, 0.3f);
    // Fired at rest at level 0 it still lands three times.
    hammer->onSolenoid(hammer, 1, 3);
    // There is no height to fall from, so the first update is already a landing and lifts the
    // weight to the first bounce height.
    Updates(hammer, 1);
    EXPECT_FLOAT_EQ(At(hammer).y, 20.0f);
    hammer->onSolenoid(hammer, 0, 3);
    EXPECT_EQ(s->bouncesLeft, 2) << "a release changes nothing";
}

TEST_F(JesmondaleToysTest, TheSpinningPostReportsItsTurnAndItsFlasherFollowsSolenoid21) {
    Toy("SpinnerBase", "");
    CPBUnique* post = Toy("Post", "CPBJesmondalePostSetCB");
    field->Finish();
    auto* s = PBUnique_State<JesmondalePostState>(post);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->baseActor, nullptr);
    // At rest it reports nothing; the flasher still follows the solenoid.
    Emu_SetSwitch(85, 1);
    // Both switches are set by hand to 1, so a post at rest that wrote a 0 to either of them would
    // be noticed.
    Emu_SetSwitch(86, 1);
    Solenoid(20, true);
    Updates(post, 1);
    EXPECT_EQ(Emu_GetSwitch(85), 1);
    EXPECT_EQ(Emu_GetSwitch(86), 1);
    EXPECT_EQ(s->lamp->state, kPBLampOn);
    Solenoid(20, false);
    Updates(post, 1);
    EXPECT_EQ(s->lamp->state, kPBLampOff);
    // Spun forward from 0 it wraps to just below 360; that update reads switch 85 from the
    // negative angle.
    s->spinSpeed = 10.0f;
    // The speed is subtracted from the angle: 0 - 10 = -10, which wraps to 350. The speed itself
    // then loses one percent and a further fixed amount that depends on the frame scale.
    Updates(post, 1);
    EXPECT_NEAR(Rotation(post).z, 350.0f, 1e-3f);
    EXPECT_NEAR(s->spinSpeed, 9.9f - 0.2f * gFrameScale, 1e-5f);
    EXPECT_EQ(Emu_GetSwitch(85), 0);
    EXPECT_EQ(Emu_GetSwitch(86), 1) << "the inverse of the last pulse";
    // From 352.6 a turn of 5 reaches 347.6: tenths 3476 mod 150 = 26, the first half.
    struct Case {
        float angle, speed;
        int pulse;
    };
    // The switch pattern repeats every 15 degrees, with 0 in the first 75 tenths and 1 from there
    // on. 20 + 5 = 25 degrees gives 250 mod 150 = 100, so 1; 7 + 0.5 gives exactly 75, already 1;
    // 7.6 - 0.5 gives 71, still 0.
    for (const Case& c : {Case{352.6f, 5.0f, 0}, Case{20.0f, -5.0f, 1}, Case{7.0f, -0.5f, 1}, Case{7.6f, 0.5f, 0}}) {
        // Switch 86 follows the pulse of the update before, inverted, so that value has to be kept
        // before the update replaces it.
        const int before = s->pulse;
        PBActor_TurnTo(post->GetActor(), {0, 0, c.angle});
        s->spinSpeed = c.speed;
        Updates(post, 1);
        EXPECT_EQ(Emu_GetSwitch(85), c.pulse) << c.angle << " - " << c.speed;
        EXPECT_EQ(Emu_GetSwitch(86), before == 0 ? 1 : 0);
        EXPECT_FLOAT_EQ(PBActor_Rotation(s->baseActor).z, Rotation(post).z) << "the base turns with it";
    }
    // A ball that hits off-centre spins it; the spin decays to a stop.
    CPBBall* ball = BallInPlay();
    ball->SetVelocity(CVector3{0, 10, 0});
    ContactRecord c = Contact_Make({10, 0, 0}, {0, -1, 0}, ball->BallActor(), post->GetActor());
    // The speed is cleared after the contact is built, so that the value checked below comes from
    // this hit alone: 0.125 * 10 = 1.25, with a minus sign for the direction.
    s->spinSpeed = 0.0f;
    post->onActorEvent(post, &c);
    EXPECT_NEAR(s->spinSpeed, -1.25f, 1e-5f) << "0.125 x |r x j|, j = (0, 10, 0), r = (1, 0, 0)";
    Updates(post, 400);
    EXPECT_EQ(s->spinSpeed, 0.0f);
    s->spinSpeed = 3.0f;
    s->pulse = 1;
    post->onReset(post, 0);
    EXPECT_EQ(s->spinSpeed, 0.0f) << "the post stops for every reset";
    EXPECT_EQ(s->pulse, 0);
}

TEST_F(JesmondaleToysTest, TheTrapHoldsOnSwitch68AndEachCoilHasItsEject) {
    // The first three values are the holding point, where the test puts the ball. Then come the
    // eject velocity for solenoid 6 and the one for solenoid 11, and 300 is the free flight time
    // that the eject of solenoid 6 gives the ball.
    CPBUnique* toy = Toy("Trap", "CPBJesmondaleTrapSetCB", {0, 0, 10, 1, -20, 2, 5, -5, 0, 300, 50});
    field->Finish();
    auto* s = PBUnique_State<JesmondaleTrapState>(toy);
    ASSERT_TRUE(s && s->trap);
    CPBBall* ball = BallInPlay();
    struct Case {
        int solenoid;
        CVector3 eject;
        int sounds;
        float clamp;
    };
    for (const Case& c : {Case{6, {1, -20, 2}, 1, 300.0f}, Case{11, {5, -5, 0}, 0, 0.0f}}) {
        // The recorded sounds are cleared for each coil, so that the count of 1 for solenoid 6
        // does not carry over to solenoid 11, which makes none.
        reel_table_test::gChimes.clear();
        ball->Activate();
        ball->SetPosition(0, 0, 10);
        Touch(toy, ball, {1, 1, 0});
        Updates(toy, 1);
        ASSERT_EQ(s->trap->mHeldBall, ball) << c.solenoid;
        EXPECT_EQ(Emu_GetSwitch(68), 1) << c.solenoid;
        toy->onSolenoid(toy, 1, c.solenoid);
        EXPECT_EQ(s->trap->mHeldBall, nullptr);
        EXPECT_EQ(Emu_GetSwitch(68), 0);
        EXPECT_FLOAT_EQ(ball->mVelocity.x, c.eject.x) << c.solenoid;
        EXPECT_FLOAT_EQ(ball->mVelocity.y, c.eject.y) << c.solenoid;
        EXPECT_FLOAT_EQ(ball->mVelocity.z, c.eject.z) << c.solenoid;
        EXPECT_FLOAT_EQ(ball->mFreeFlightMs, c.clamp) << c.solenoid;
        EXPECT_EQ(Chimes(RomRsid(0x1187, 3)), c.sounds) << c.solenoid;
        toy->onReset(toy, 2);
        Updates(toy, 1);
    }
}

TEST_F(JesmondaleToysTest, TheLockGateAndTheLockDrop) {
    CPBUnique* lock = Toy("Lock", "CPBJesmondaleLockSetCB");
    CPBUnique* post = Toy("RampLockPost", "", {}, nullptr, {0, 100, 0});
    CPBUnique* drop = Toy("LockDrop", "CPBJesmondaleLockDropSetCB", {0.1f, 30, 20});
    field->Finish();
    // The second argument is the coil's state and the third its number. Pulling in and letting go
    // have different sounds, so one of each is expected by the end.
    lock->onSolenoid(lock, 1, 7);
    EXPECT_EQ(lock->mAffectsPhysics, 0) << "energised: balls pass";
    EXPECT_EQ(Chimes(RomRsid(0x1187, 9)), 1);
    lock->onSolenoid(lock, 0, 7);
    EXPECT_EQ(lock->mAffectsPhysics, 1);
    EXPECT_EQ(Chimes(RomRsid(0x1187, 8)), 1);
    lock->mAffectsPhysics = 0;
    lock->onReset(lock, 5);
    EXPECT_EQ(lock->mAffectsPhysics, 1);

    auto* s = PBUnique_State<JesmondaleLockDropState>(drop);
    ASSERT_NE(s, nullptr);
    drop->onSolenoid(drop, 1, 8);
    Updates(drop, 9);
    EXPECT_EQ(s->phase, kJesmondaleLockDropping);
    // The drop moves by 0.1 an update, so nine updates leave it on its way and the tenth completes
    // it. At the end the toy is turned by 20 degrees and the post, a separate toy, has moved by
    // 30, from 100 to 130.
    Updates(drop, 1);
    EXPECT_EQ(s->phase, kJesmondaleLockDown) << "ten updates at 0.1";
    EXPECT_FLOAT_EQ(Rotation(drop).y, -20.0f);
    EXPECT_FLOAT_EQ(At(post).y, 130.0f);
    drop->onSolenoid(drop, 0, 8);
    Updates(drop, 4);
    // Four updates back from the full 1.0 leave 0.6. The coil is then switched on in mid-move, and
    // the progress goes up again from there without a jump.
    EXPECT_NEAR(s->progress, 0.6f, 1e-5f);
    drop->onSolenoid(drop, 1, 8);
    Updates(drop, 1);
    EXPECT_NEAR(s->progress, 0.7f, 1e-5f) << "a change in the middle reverses the move";
    gTableMenuLink.coinDoorScreenShown = [] { return 1; };
    drop->onReset(drop, 0);
    EXPECT_NEAR(s->progress, 0.7f, 1e-5f) << "the coin door is open: a new game leaves it";
    // A reset with reason 1 is carried out even while the coin door is open; the new game's reason
    // 0 was not.
    drop->onReset(drop, 1);
    EXPECT_EQ(s->progress, 0.0f);
    EXPECT_FLOAT_EQ(At(post).y, 100.0f);
}

TEST_F(JesmondaleToysTest, TheCoinRollsPulsesSwitch43AndIsCounted) {
    Toy("CoinStart", "", {}, nullptr, {0, 0, 100});
    Toy("CoinEnd", "", {}, nullptr, {0, -100, 0});
    CPBUnique* coin = Toy("Coin", "CPBJesmondaleCoinSetCB", {2, 1, 10, 1, 2}, nullptr, {0, 0, 150});
    field->Finish();
    auto* s = PBUnique_State<JesmondaleCoinState>(coin);
    ASSERT_TRUE(s && s->hasPath);
    // CoinStart and CoinEnd differ by 100 in y and by 100 in z, so the line between them has a
    // slope of 1.
    EXPECT_FLOAT_EQ(s->lineSlope, 1.0f);
    table->mTokens = 0;
    coin->onSolenoid(coin, 1, 9);
    EXPECT_EQ(s->active, 1);
    EXPECT_EQ(Chimes(RomRsid(0x1187, 0xF)), 1);
    Updates(coin, 1);
    EXPECT_FLOAT_EQ(At(coin).y, -3.0f) << "speed 2 + 1";
    // At y = -3 the line is at a height of 97, far below the coin, so the coin sinks by 1 from 150
    // and does not follow the line yet.
    EXPECT_FLOAT_EQ(At(coin).z, 149.0f) << "above the line it sinks by the drop";
    coin->onSolenoid(coin, 1, 9);
    EXPECT_EQ(Chimes(RomRsid(0x1187, 0xF)), 1) << "a pulse while it rolls is ignored";
    // With the update above this makes nine, one short of the pulse.
    Updates(coin, 8);
    EXPECT_EQ(Emu_GetSwitch(43), 0);
    Updates(coin, 1);
    EXPECT_EQ(Emu_GetSwitch(43), 1) << "the tenth update pulses the switch";
    EXPECT_EQ(s->active, 1);
    Updates(coin, 20);
    EXPECT_EQ(s->active, 0) << "past CoinEnd";
    EXPECT_EQ(table->mTokens, 1) << "the table counted it";
    // A fast coin that passes the end within ten updates pulses nothing on that roll.
    Emu_SetSwitch(43, 0);
    // At 60 an update, the coin is past CoinEnd, 100 away, on its second update and long before
    // the tenth. The roll still counts as a collected coin, and the ten further updates show that
    // no late pulse follows.
    s->startSpeed = s->maxSpeed = 60.0f;
    coin->onSolenoid(coin, 1, 9);
    Updates(coin, 2);
    EXPECT_EQ(s->active, 0);
    Updates(coin, 10);
    EXPECT_EQ(Emu_GetSwitch(43), 0);
    EXPECT_EQ(table->mTokens, 2);
}

TEST_F(JesmondaleToysTest, ACoinWithoutItsPathNeverRolls) {
    CPBUnique* coin = Toy("Coin", "CPBJesmondaleCoinSetCB", {2, 1, 10, 1, 2});
    field->Finish();
    // Neither CoinStart nor CoinEnd exists here, so the solenoid must leave the coin at rest, and
    // updates must run without a path.
    coin->onSolenoid(coin, 1, 9);
    EXPECT_EQ(PBUnique_State<JesmondaleCoinState>(coin)->active, 0);
    Updates(coin, 5);
}

TEST_F(JesmondaleToysTest, TheRopeLightShowsOneOfFourPicturesBySolenoids23And24) {
    CPBUnique* light = Toy("Rope", "CPBJesmondaleRopeLightSetCB");
    field->Finish();
    struct Case {
        bool a, b;
        int picture;
    };
    // The picture number is not the two solenoids read as a binary number: solenoid 23 alone gives
    // 2, solenoid 24 alone gives 3 and both together give 1.
    for (const Case& c : {Case{false, false, 0}, Case{true, false, 2}, Case{false, true, 3}, Case{true, true, 1}}) {
        Solenoid(22, c.a);
        Solenoid(23, c.b);
        Updates(light, 1);
        EXPECT_EQ(PBUnique_State<LampPictureState>(light)->index, c.picture) << c.a << c.b;
    }
}

TEST_F(JesmondaleToysTest, WithTheCoinDoorOpenANewGameOnlyStopsThePost) {
    Toy("SpinnerBase", "");
    CPBUnique* hammer = Toy("Hammer", "CPBJesmondaleHammerSetCB", kHammer);
    CPBUnique* post = Toy("Post", "CPBJesmondalePostSetCB");
    field->Finish();
    Jesmondale_SetHammerLevel(hammer, 3);
    PBUnique_State<JesmondalePostState>(post)->spinSpeed = 4.0f;
    gTableMenuLink.coinDoorScreenShown = [] { return 1; };
    // Both toys get the same new-game reset. The weight checks the coin door and stays at level 3,
    // while the post stops its spin before any such check; with the door closed, the weight goes
    // back to level 0.
    for (CPBUnique* toy : {hammer, post}) toy->onReset(toy, 0);
    EXPECT_EQ(PBUnique_State<JesmondaleHammerState>(hammer)->level, 3);
    EXPECT_EQ(PBUnique_State<JesmondalePostState>(post)->spinSpeed, 0.0f);
    gTableMenuLink.coinDoorScreenShown = nullptr;
    hammer->onReset(hammer, 0);
    EXPECT_EQ(PBUnique_State<JesmondaleHammerState>(hammer)->level, 0);
    EXPECT_FLOAT_EQ(At(hammer).y, 0.0f);
}

} // namespace jesmondale_toys_test

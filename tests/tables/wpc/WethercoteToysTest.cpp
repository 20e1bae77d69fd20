// The Wethercote toys made from their definitions' "Func" on a fixture of the table's class: the
// chest that the ROM's RAM turns, the magnet that rides on it, the ring magnet and the trap door.

#include "support/tables/ExtToyFixture.h"

#include "boards/Wpc.h"
#include "objects/CPBLamp.h"
#include "scene/RenderServices.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/wpc/Wethercote.h"
#include "tables/wpc/WethercoteToys.h"

namespace wethercote_toys_test {

// Plays the part of the game for the Wethercote toys: tests write request bytes and lamps, call
// onSolenoid, and use Touch and Updates for contacts and time, then compare the toy's state
// struct, switches and sounds. Toys and balls are made first, and field->Finish() comes before any
// state is read or callback run. Sounds are logged in reel_table_test::gChimes, and gVolumes adds
// their volumes while RecordVolume is the player. These lists and WpcAddressSpace are global, so a
// test has to clear or restore what it depends on.
std::vector<uint32_t> gVolumes;
// Logs the sound in gChimes as well, so that Chimes() goes on counting while this player stands in
// for RecordChime.
int RecordVolume(RSID rsid, uint32_t percent) {
    reel_table_test::gChimes.push_back(rsid);
    gVolumes.push_back(percent);
    return 1;
}

class WethercoteToysTest : public ext_toy_fixture::ExtToyTest<CPBTableWethercote> {
protected:
    void SetUp() override {
        ext_toy_fixture::ExtToyTest<CPBTableWethercote>::SetUp();
        // The address space outlives a test, so a request or flags byte left by the one before
        // would otherwise turn the chest here.
        std::fill(std::begin(WpcAddressSpace), std::end(WpcAddressSpace), uint8_t(0));
    }
    // The defaults matter: Request(3) also zeroes bytes B and C, so no older request stays in
    // them.
    static void Request(uint8_t a, uint8_t b = 0, uint8_t c = 0) {
        WpcAddressSpace[kWethercoteChestRequestA] = a;
        WpcAddressSpace[kWethercoteChestRequestB] = b;
        WpcAddressSpace[kWethercoteChestRequestC] = c;
    }
    // The four position switches 55 to 58.
    static std::array<int, 4> Switches() {
        return {Emu_GetSwitch(55), Emu_GetSwitch(56), Emu_GetSwitch(57), Emu_GetSwitch(58)};
    }
};

TEST_F(WethercoteToysTest, TheChestTurnsToTheRequestedPositionAndReportsIt) {
    CPBUnique* chest = Toy("Chest", "CPBWethercoteChestSetCB");
    field->Finish();
    auto* s = PBUnique_State<WethercoteChestState>(chest);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->position, 1);
    EXPECT_EQ(Switches(), (std::array<int, 4>{1, 0, 1, 1})) << "at 0: switch 56 open";
    const float step = 4.5f * Scene_FrameTimeScale();
    // The step divides 180 below; at zero the quotient would be infinite and its conversion to int
    // undefined.
    ASSERT_GT(step, 0.0f);
    Request(3);
    Updates(chest, 1);
    EXPECT_FLOAT_EQ(s->angle, step);
    EXPECT_EQ(s->direction, 1);
    // With a time scale of 1 the step is 4.5, so half a turn takes 40 updates and this runs 42.
    // The spare ones show that the chest stays on 180 and does not run past it.
    Updates(chest, int(180.0f / step) + 2);
    EXPECT_EQ(s->angle, 180.0f) << "it stops on the position exactly";
    EXPECT_EQ(s->position, 3);
    EXPECT_EQ(s->direction, 0);
    EXPECT_EQ(Switches(), (std::array<int, 4>{1, 1, 1, 0}));
    // Back to position 1 from the second request byte; a step below 0 stops at 0.
    Request(9, 1);
    Updates(chest, int(180.0f / step) + 2);
    EXPECT_EQ(s->angle, 0.0f);
    EXPECT_EQ(s->position, 1);
    // All three bytes asking for 4 clear the two low bits of the flags byte.
    Request(4, 4, 4);
    // The high bits are set on purpose: 0xF3 must become 0xF0, which shows that bits 4 to 7
    // survive the clearing.
    WpcAddressSpace[kWethercoteChestFlags] = 0xF3;
    Updates(chest, 1);
    EXPECT_EQ(WpcAddressSpace[kWethercoteChestFlags], 0xF0);
}

TEST_F(WethercoteToysTest, TheChestLampFollowsLamp85) {
    CPBUnique* chest = Toy("Chest", "CPBWethercoteChestSetCB");
    field->Finish();
    auto* s = PBUnique_State<WethercoteChestState>(chest);
    Updates(chest, 1);
    EXPECT_EQ(s->lampState, 0) << "applied in the first update";
    Emu_SetLamp(85, 1);
    Updates(chest, 1);
    EXPECT_EQ(s->lampState, 1);
    // lampState is the toy's own record; this looks at the lamp object, to show that the change
    // really reached it.
    EXPECT_EQ(s->lamp->state, kPBLampOn);
}

TEST_F(WethercoteToysTest, TheChestMagnetCarriesItsBallRoundWithTheChest) {
    CPBUnique* chest = Toy("Chest", "CPBWethercoteChestSetCB", {}, nullptr, {100, 200, 50});
    CPBUnique* magnet = ToyWith("ChestMagnet", "CPBWethercoteChestMagnetSetCB", {}, {}, {130, 200, 60}, 45);
    CPBBall* ball = BallInPlay();
    field->Finish();
    auto* chestState = PBUnique_State<WethercoteChestState>(chest);
    // The ball touches before the coil is on, so the magnet has to remember the contact until
    // onSolenoid energises it.
    Touch(magnet, ball, {5, 0, 0});
    EXPECT_EQ(Emu_GetSwitch(45), 1) << "the contact pulses the switch";
    magnet->onSolenoid(magnet, 1, 20);
    struct Case {
        float chestAngle;
        CVector3 at;
    };
    // The offset (30, 0, 10) as taken at angle 90; at angle 0 it is turned by 90 degrees.
    for (const Case& c : {Case{90, {130, 200, 60}}, Case{0, {100, 230, 60}}}) {
        // The angle is written straight into the chest's state and only the magnet is updated, so
        // the chest's own motion cannot disturb the case. At angle 0 the offset (30, 0, 10)
        // becomes (0, 30, 10), and from the chest at (100, 200, 50) that gives (100, 230, 60).
        chestState->angle = c.chestAngle;
        Updates(magnet, 1);
        EXPECT_NEAR(ball->GetPosition().x, c.at.x, 1e-3f) << c.chestAngle;
        EXPECT_NEAR(ball->GetPosition().y, c.at.y, 1e-3f) << c.chestAngle;
        EXPECT_NEAR(ball->GetPosition().z, c.at.z, 1e-3f) << c.chestAngle;
        EXPECT_EQ(ball->mState, kPBBallCaptive);
    }
    magnet->onSolenoid(magnet, 0, 20);
    Updates(magnet, 1);
    EXPECT_EQ(ball->mState, kPBBallInPlay);
    EXPECT_EQ(PBUnique_State<WethercoteChestMagnetState>(magnet)->hold.ball, nullptr);
}

TEST_F(WethercoteToysTest, TheRingMagnetSoundsOncePerHoldAndLetsGoFiveUpdatesAfterItsCoil) {
    CPBUnique* ring = Toy("Ring", "CPBWethercoteRingMagnetSetCB", {}, nullptr, {0, 300, 40});
    CPBBall* ball = BallInPlay();
    CPBBall* other = BallInPlay();
    field->Finish();
    auto* s = PBUnique_State<WethercoteRingMagnetState>(ring);
    Touch(ring, ball, {1, 0, 0});
    ring->onSolenoid(ring, 1, 8);
    // Several updates with the coil on must still give one chime, since the sound belongs to the
    // start of the hold and not to each update.
    Updates(ring, 3);
    EXPECT_EQ(Chimes(RomRsid(2737, 4)), 1);
    EXPECT_EQ(ball->mState, kPBBallCaptive);
    ring->onSolenoid(ring, 0, 8);
    Updates(ring, 4);
    EXPECT_EQ(ball->mState, kPBBallCaptive) << "four updates after the coil";
    Updates(ring, 1);
    EXPECT_EQ(ball->mState, kPBBallInPlay);

    // A reset while it holds forgets the hold too: the next ball to touch it is not pulled in.
    Touch(ring, ball, {1, 0, 0});
    ring->onSolenoid(ring, 1, 8);
    Updates(ring, 1);
    ring->onReset(ring, 1);
    other->SetPosition(500, 500, 30);
    Touch(ring, other, {1, 0, 0});
    // Six updates go one past the five that a release takes, so a hold that outlived the reset
    // would have had time to move this ball.
    Updates(ring, 6);
    EXPECT_EQ(other->GetPosition().x, 500.0f);
    EXPECT_EQ(s->hold.ball, nullptr);
}

TEST_F(WethercoteToysTest, TheTrapDoorRisesFallsAndSoundsByTheBallsSpeed) {
    CPBUnique* door = Toy("TrapDoor", "CPBWethercoteTrapDoorSetCB", {10, 25}, nullptr, {0, 0, 5});
    CPBBall* ball = BallInPlay();
    field->Finish();
    TableSound_SetResourcePlayer(RecordVolume);
    gVolumes.clear();
    door->onSolenoid(door, 1, 3);
    EXPECT_EQ(Chimes(RomRsid(2737, 2)), 1);
    // The door starts at z 5 and climbs 10 an update to at most 25 above that: 15, 25, then 30 in
    // place of 35, where it stays.
    const float heights[] = {15, 25, 30, 30};
    for (float z : heights) {
        Updates(door, 1);
        EXPECT_FLOAT_EQ(At(door).z, z);
    }
    door->onSolenoid(door, 1, 4);
    Updates(door, 4);
    EXPECT_EQ(Chimes(RomRsid(2737, 0)), 0);
    Updates(door, 1);
    EXPECT_EQ(Chimes(RomRsid(2737, 0)), 1) << "five updates after the other solenoid";
    Updates(door, 3);
    EXPECT_FLOAT_EQ(At(door).z, 5.0f);
    gVolumes.clear();
    Touch(door, ball, {0, 200, 0});
    EXPECT_TRUE(gVolumes.empty()) << "closed: no hit sound";

    door->onSolenoid(door, 1, 3);
    // Opening the door plays a sound of its own, which must not be counted among the hits below.
    gVolumes.clear();
    for (float speed : {200.0f, 100.0f, 40.0f}) Touch(door, ball, {0, speed, 0});
    const uint32_t full = uint32_t(TableSound_EffectsVolume());
    // Speed 100 gives half of 200's volume, but 40 gives 0 and not a fifth. The third entry shows
    // that the player is still called at volume 0.
    EXPECT_EQ(gVolumes, (std::vector<uint32_t>{full, full / 2, 0}));
    // The player is a global setting, so the usual recorder is put back for later tests. The
    // checks above are EXPECTs, which do not leave the test, so a failure still gets here.
    TableSound_SetResourcePlayer(reel_table_test::RecordChime);
}

} // namespace wethercote_toys_test

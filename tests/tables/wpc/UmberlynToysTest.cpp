// The Umberlyn toys made from their definitions' "Func" on a fixture of the table's class: the
// trolls, the castle gate, the drawbridge, the moat and dragon flashers and the castle tower.

#include "support/tables/ExtToyFixture.h"

#include "objects/CPBLamp.h"
#include "platform/FrameTiming.h"
#include "tables/wpc/Umberlyn.h"
#include "tables/wpc/UmberlynToys.h"

#include <cmath>

namespace umberlyn_toys_test {

// Creates single toys on a fixture playfield, drives them with solenoid calls and ball touches,
// and reads back position, rotation, switches, chimes and lamps. Each test makes its toys first,
// calls field->Finish, and then steps the motion with Updates; a solenoid call starts a move, and
// the position checks follow the updates after it. Switch numbers count from 1 in Emu_GetSwitch,
// while EMUIO.SwitchOpenTimer is indexed from 0, so switch 61 is read there as entry 60.
constexpr RSID kTrollRise = 0x07F50019, kTrollLower = 0x07F50018, kGateRise = 0x07F50017;
constexpr RSID kBridge = 0x07F5000A;

class UmberlynToysTest : public ext_toy_fixture::ExtToyTest<CPBTableUmberlyn> {
protected:
    // The inner fmod keeps the sign, so 360 is added before the second one: -90 becomes 270, and
    // 450 becomes 90, then 450 again, then 90. The checks can then ignore which way a toy turned.
    static float Degrees(float angle) { return std::fmod(std::fmod(angle, 360.0f) + 360.0f, 360.0f); }
};

TEST_F(UmberlynToysTest, ATrollsSwitchReadsClosedOnlyWhileFullyUpAndHardHitsPulseIt) {
    // Switch 61, 0.5 a millisecond up to 12, hits from speed 10 (100 squared).
    CPBUnique* troll = ToyWith("Troll", "CPBUmberlynTrollSetCB", {0, 61, 0.5f, 12, 100}, {}, {0, 0, 5}, 61);
    CPBBall* ball = BallInPlay();
    field->Finish();
    auto* s = PBUnique_State<UmberlynTrollState>(troll);
    ASSERT_NE(s, nullptr);
    // The heights below depend on this frame time: 0.5 a millisecond times 16 is 8 an update. From
    // z 5 the troll goes to 13, and the next step to 21 is cut at 5 + 12 = 17.
    ASSERT_EQ(gFrameTimeMs, 16);
    troll->onSolenoid(troll, 1, 7);
    EXPECT_EQ(Chimes(kTrollRise), 1);
    Updates(troll, 1);
    EXPECT_FLOAT_EQ(At(troll).z, 13.0f);
    EXPECT_EQ(Emu_GetSwitch(61), 0);
    Updates(troll, 1);
    EXPECT_FLOAT_EQ(At(troll).z, 17.0f) << "stops at its height";
    EXPECT_EQ(s->mode, 2);
    EXPECT_EQ(Emu_GetSwitch(61), 0) << "read at the next update";
    Updates(troll, 1);
    EXPECT_EQ(Emu_GetSwitch(61), 1);
    Touch(troll, ball, {0, 9, 0});
    EXPECT_EQ(EMUIO.SwitchOpenTimer[60], 0) << "too slow";
    // The threshold is a squared speed and is inclusive: 9 gives 81, under 100, while 10 gives
    // exactly 100 and pulses the switch.
    Touch(troll, ball, {0, 10, 0});
    EXPECT_EQ(EMUIO.SwitchOpenTimer[60], 100);
    troll->onSolenoid(troll, 0, 7);
    EXPECT_EQ(Chimes(kTrollLower), 1);
    Updates(troll, 1);
    EXPECT_EQ(s->mode, 3);
    EXPECT_EQ(Emu_GetSwitch(61), 0) << "open as soon as it lowers";
    // The first lowering update took z from 17 to 9. Another 8 would give 1, below the start
    // height, so the troll is stopped at 5 and its mode returns to 0.
    Updates(troll, 1);
    EXPECT_EQ(s->mode, 0);
    EXPECT_FLOAT_EQ(At(troll).z, 5.0f);
}

TEST_F(UmberlynToysTest, TheCastleGateGoesBackDownFromWhereItIsAndAHitPulsesItsSwitch) {
    CPBUnique* gate = ToyWith("Gate", "CPBUmberlynCastleGateSetCB", {4, 10}, {}, {0, 0, 0}, 62);
    CPBBall* ball = BallInPlay();
    field->Finish();
    gate->onSolenoid(gate, 1, 8);
    EXPECT_EQ(Chimes(kGateRise), 1);
    // Two updates of 4 reach 8, short of the definition's 10, so the solenoid is released in the
    // middle of the rise. Lowering has to start from 8 and pass through 4; a jump to the top first
    // would give another height.
    Updates(gate, 2);
    EXPECT_FLOAT_EQ(At(gate).z, 8.0f);
    gate->onSolenoid(gate, 0, 8);
    Updates(gate, 1);
    EXPECT_FLOAT_EQ(At(gate).z, 4.0f) << "lowered from where it was";
    Updates(gate, 1);
    EXPECT_FLOAT_EQ(At(gate).z, 0.0f);
    Touch(gate, ball);
    EXPECT_EQ(EMUIO.SwitchOpenTimer[61], 150);
}

TEST_F(UmberlynToysTest, TheDrawbridgeStartsDownIgnoresPulsesWhileMovingAndResetsDown) {
    CPBUnique* bridge = Toy("Bridge", "CPBUmberlynCastleDrawbridgeSetCB", {30});
    field->Finish();
    auto* s = PBUnique_State<UmberlynDrawbridgeState>(bridge);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->mode, 2);
    EXPECT_NEAR(Degrees(Rotation(bridge).x), 270.0f, 1e-3f);
    EXPECT_EQ(Emu_GetSwitch(56), 1);
    EXPECT_EQ(Emu_GetSwitch(57), 0);
    // The down switch opens in the solenoid call itself, before an update has moved the bridge.
    bridge->onSolenoid(bridge, 1, 3);
    EXPECT_EQ(Chimes(kBridge), 1);
    EXPECT_EQ(Emu_GetSwitch(56), 0);
    Updates(bridge, 1);
    bridge->onSolenoid(bridge, 1, 3);
    EXPECT_EQ(Chimes(kBridge), 1) << "moving: ignored";
    // With the update before the ignored pulse this makes three, and 3 times 30 is the quarter
    // turn from 270 to 360, which Degrees folds to 0. A pulse that restarted or reversed the move
    // would miss that angle.
    Updates(bridge, 2);
    EXPECT_EQ(s->mode, 0);
    EXPECT_NEAR(Degrees(Rotation(bridge).x), 0.0f, 1e-3f);
    EXPECT_EQ(Emu_GetSwitch(57), 1);
    EXPECT_EQ(Emu_GetSwitch(56), 0);
    EXPECT_EQ(bridge->mCollisionVibration.durationMs, 0);
    // The reset is made from the raised position with no Updates after it, so mode, switch,
    // vibration and rotation must all be set within the call.
    bridge->onReset(bridge, 1);
    EXPECT_EQ(s->mode, 2);
    EXPECT_EQ(bridge->mCollisionVibration.durationMs, 50) << "a ball's hit shakes it while down";
    EXPECT_EQ(Emu_GetSwitch(56), 1);
    EXPECT_NEAR(Degrees(Rotation(bridge).x), 270.0f, 1e-3f);
}

TEST_F(UmberlynToysTest, TheFlashersFadeAndLight) {
    CPBUnique* moat = Toy("Moat", "CPBUmberlynMoatFlasherSetCB", {0.25f});
    CPBUnique* still = Toy("Still", "CPBUmberlynMoatFlasherSetCB", {0});
    CPBUnique* dragon = Toy("Dragon", "CPBUmberlynDragonFlasherSetCB");
    field->Finish();
    auto* m = PBUnique_State<UmberlynMoatFlasherState>(moat);
    moat->onSolenoid(moat, 1, 20);
    // At 0.25 an update the level needs four updates to reach 1; the fifth shows that it stays
    // there.
    Updates(moat, 5);
    EXPECT_FLOAT_EQ(m->level, 1.0f);
    moat->onSolenoid(moat, 0, 20);
    Updates(moat, 1);
    EXPECT_FLOAT_EQ(m->level, 0.75f);
    still->onSolenoid(still, 1, 20);
    Updates(still, 10);
    EXPECT_EQ(PBUnique_State<UmberlynMoatFlasherState>(still)->level, 0.0f) << "fade speed 0";
    auto* d = PBUnique_State<UmberlynDragonFlasherState>(dragon);
    ASSERT_NE(d, nullptr);
    dragon->onSolenoid(dragon, 1, 21);
    Updates(dragon, 1);
    // The null check stops the test before a missing lamp is read, and the second loop relies on
    // it. That loop runs with no update after the solenoid is released, so the lamps must go out
    // in the call itself.
    for (auto& lamp : d->lamps) {
        ASSERT_NE(lamp, nullptr);
        EXPECT_EQ(lamp->value, 1);
    }
    dragon->onSolenoid(dragon, 0, 21);
    for (auto& lamp : d->lamps) EXPECT_EQ(lamp->value, 0);
}

TEST_F(UmberlynToysTest, TheTowerBouncesAtItsEndsAndComesToRestExactlyThere) {
    // Axis (0, 0, 20); out: at most 0.5, +0.005 a frame, bounce 0.5; back: at most 0.5, 0.25, no bounce.
    CPBUnique* tower = Toy("Tower", "CPBUmberlynCastleTowerSetCB", {0, 0, 20, 0.5f, 0.005f, 0.5f, 0.5f, 0.25f, 0});
    field->Finish();
    auto* s = PBUnique_State<UmberlynCastleTowerState>(tower);
    ASSERT_NE(s, nullptr);
    tower->onSolenoid(tower, 1, 22);
    int updates = 0;
    bool bounced = false;
    // The limit of 200 ends the loop if the tower never settles. Speed is sampled after each
    // update, because a bounce shows as a negative velocity during the outward move and is gone
    // once the tower rests.
    while (s->mode != 0 && updates < 200) {
        Updates(tower, 1);
        bounced = bounced || s->velocity < 0.0f;
        ++updates;
    }
    EXPECT_TRUE(bounced);
    EXPECT_LT(updates, 200);
    // Exact comparison is intended: the end position must be set to 1, not merely approached, and
    // it then maps to the full 20 degrees of the axis.
    EXPECT_EQ(s->pos, 1.0f);
    EXPECT_EQ(s->velocity, 0.0f);
    EXPECT_NEAR(Degrees(Rotation(tower).z), 20.0f, 1e-3f);
    tower->onSolenoid(tower, 0, 22);
    // Gaining 0.25 an update up to 0.5, the position covers 0.25, 0.75 and then more than 1. That
    // takes three updates, or four if position is stepped before speed, so a bounce would still
    // show as a mode other than 0.
    Updates(tower, 4);
    EXPECT_EQ(s->mode, 0) << "no bounce back in";
    EXPECT_EQ(s->pos, 0.0f);
    EXPECT_NEAR(Degrees(Rotation(tower).z), 0.0f, 1e-3f);
}

} // namespace umberlyn_toys_test

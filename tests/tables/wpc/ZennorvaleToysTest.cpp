// The Zennorvale toys made from their definitions' "Func" on a fixture of the table's class: the
// clock that the machine's auxiliary output drives, the gumball machine and its floor, the dump
// diverter that carries a ball, and the catch on the upper right flipper.

#include "support/tables/ExtToyFixture.h"

#include "boards/Wpc.h"
#include "objects/CPBFlipper.h"
#include "objects/PBObjectKit.h"
#include "platform/FrameTiming.h"
#include "tables/common/FlipperCatchToy.h"
#include "tables/wpc/Zennorvale.h"
#include "tables/wpc/ZennorvaleToys.h"

#include <cmath>

namespace zennorvale_toys_test {

constexpr RSID kEjectStart = RomRsid(3312, 5), kEjected = RomRsid(3312, 6);
constexpr RSID kDiverterOpen = RomRsid(3312, 2), kDiverterClose = RomRsid(3312, 3);
constexpr CVector3 kLoadPlace = {-1006.0f, 2259.0f, 227.0f};

class ZennorvaleToysTest : public ext_toy_fixture::ExtToyTest<CPBTableZennorvale> {
protected:
    void SetUp() override {
        ExtToyTest::SetUp();
        gZennorvaleClock.Reset();
    }
    void TearDown() override {
        gZennorvaleClock.Reset();
        ExtToyTest::TearDown();
    }
    // An angle read back from an actor, in 0..360.
    static float Degrees(float angle) { return std::fmod(std::fmod(angle, 360.0f) + 360.0f, 360.0f); }
    static int HourCode() {
        return Emu_GetSwitch(95) | Emu_GetSwitch(96) << 1 | Emu_GetSwitch(97) << 2 | Emu_GetSwitch(98) << 3;
    }
};

TEST_F(ZennorvaleToysTest, TheClockHookStepsTheMotorTurnsTheHandsAndSetsItsSwitches) {
    CPBUnique* little = Toy("Clock_Little_Hand", nullptr);
    CPBUnique* big = Toy("Clock_Big_Hand", nullptr);
    Toy("Clock", "CPBZennorvaleClockSetCB");
    field->Finish();
    // The clock's switches 91 to 98 lie beyond the plain numbering's 96: a map as the machine's.
    int32_t map[EMU_SWITCH_MAP_SIZE] = {};
    for (int n = 0; n < EMU_SWITCH_MAP_SIZE; ++n) map[n] = n <= 88 ? n : n >= 91 && n <= 98 ? n - 2 : 0;
    EmuHW.SwitchMap = map;
    // Bits 5 and 6 alike move nothing; the low and high nibbles add solenoids 37 to 44.
    for (int value : {0x00, 0x60, 0x0F, 0xF0 & ~0x40 & ~0x20}) ZennorvaleClockHook(value);
    EXPECT_EQ(gZennorvaleClock.minute, 0);
    EXPECT_EQ(gZennorvaleClock.stepCount, 0);
    EXPECT_EQ(EMUIO.Solenoids[4], 0xF0);
    EXPECT_EQ(EMUIO.Solenoids[5], 0x0F);
    EXPECT_EQ(Wpc_Board.SwitchColumn, 8u) << "bit 7 selects the clock's column";
    // Forward (bit 6 without bit 5) a full hour: 12 becomes 1, the big hand once round.
    bool quarterClosed[360] = {};
    for (int i = 0; i < 360; ++i) {
        ZennorvaleClockHook(0x40);
        quarterClosed[gZennorvaleClock.minute] = Emu_GetSwitch(92) == 1;
        if (i == 44) {
            EXPECT_NEAR(Degrees(Rotation(big).x), 45.0f, 1e-3f);
            EXPECT_NEAR(Degrees(Rotation(little).x), 45.0f / 360.0f * 30.0f, 1e-3f) << "hour 12 and a quarter";
        }
    }
    EXPECT_EQ(gZennorvaleClock.minute, 0);
    EXPECT_EQ(gZennorvaleClock.hour, 1);
    EXPECT_EQ(HourCode(), 0x1);
    EXPECT_NEAR(Degrees(Rotation(big).x), 0.0f, 1e-3f);
    EXPECT_NEAR(Degrees(Rotation(little).x), 30.0f, 1e-3f);
    for (int m = 0; m < 360; ++m) EXPECT_EQ(quarterClosed[m], m <= 10) << m;
    // Backward (bit 5 without bit 6) past 0: minute 359 of hour 12.
    ZennorvaleClockHook(0x20);
    EXPECT_EQ(gZennorvaleClock.minute, 359);
    EXPECT_EQ(gZennorvaleClock.hour, 12);
    EXPECT_EQ(HourCode(), 0x9);
    EXPECT_EQ(Emu_GetSwitch(92), 0);
    EmuHW.SwitchMap = nullptr;
}

TEST_F(ZennorvaleToysTest, TheClockSoundFollowsTheMotorsRateDuringAGame) {
    CPBUnique* clock = Toy("Clock", "CPBZennorvaleClockSetCB");
    field->Finish();
    auto* s = PBUnique_State<ZennorvaleClockState>(clock);
    ASSERT_NE(s, nullptr);
    table->mGameState = kPBGameBallInPlay;
    struct Case {
        int stepsPerUpdate; // -1: one step every other update
        int sound;
    };
    for (const Case& c : {Case{2, 2}, Case{-1, 1}, Case{1, 2}}) {
        for (int u = 0; u < 4; ++u) {
            for (int k = 0; k < c.stepsPerUpdate; ++k) ZennorvaleClockHook(0x40);
            if (c.stepsPerUpdate < 0 && u % 2) ZennorvaleClockHook(0x40);
            Updates(clock, 1);
        }
        EXPECT_EQ(s->sound, c.sound) << c.stepsPerUpdate;
    }
    // Thirty updates without a step silence it; while paused it keeps playing.
    gGamePaused = 1;
    Updates(clock, 40);
    EXPECT_EQ(s->sound, 2);
    gGamePaused = 0;
    s->updates = 0;
    Updates(clock, 29);
    EXPECT_EQ(s->sound, 2);
    Updates(clock, 1);
    EXPECT_EQ(s->sound, 0);
}

TEST_F(ZennorvaleToysTest, TheGumballMachineLoadsHoldsAndEjectsItsBalls) {
    for (int i = 0; i < 6; ++i) Ball();
    CPBUnique* floor = Toy("GumballFloor", "CPBZNVGumballFloorSetCB", {0.1f});
    CPBUnique* machine = ToyWith("Gumball", "CPBZNVGumballMachineSetCB", {47, 10, 20, 30, 0.2f}, {}, {}, 47);
    field->Finish();
    auto* m = PBUnique_State<ZennorvaleGumballMachineState>(machine);
    auto* f = PBUnique_State<ZennorvaleGumballFloorState>(floor);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->floor, floor);
    auto ball = [&](int i) { return static_cast<CPBBall*>(table->mBalls[i]); };
    // Balls 3, 4 and 5 go in 200 ms apart, quiet for two seconds.
    const int gap = (200 + gFrameTimeMs - 1) / gFrameTimeMs;
    Updates(machine, 1);
    EXPECT_EQ(ball(3)->mState, kPBBallInPlay);
    EXPECT_EQ(ball(3)->mBallSoundCooldownMs, 2000);
    EXPECT_NEAR(PBActor_Position(ball(3)->BallActor()).y, kLoadPlace.y, 0.01f);
    EXPECT_EQ(ball(4)->mState, kPBBallNone);
    Updates(machine, gap);
    EXPECT_EQ(ball(4)->mState, kPBBallInPlay);
    Updates(machine, gap);
    EXPECT_EQ(ball(5)->mState, kPBBallInPlay);
    EXPECT_EQ(ball(2)->mState, kPBBallNone) << "the trough keeps the others";
    // A ball on the floor is listed; the machine takes one: it is held and no longer listed.
    Touch(floor, ball(4));
    Touch(floor, ball(3));
    EXPECT_EQ(f->count, 2);
    Touch(machine, ball(3));
    EXPECT_EQ(m->heldBall, ball(3));
    EXPECT_EQ(ball(3)->mState, kPBBallCaptive);
    EXPECT_EQ(f->count, 1);
    EXPECT_EQ(f->lastTaken, ball(3));
    Touch(machine, ball(5));
    EXPECT_EQ(m->heldBall, ball(3)) << "one at a time";
    // A still ball on the floor is held at once once the machine has taken one.
    ball(4)->SetVelocity(0, 0, 0);
    Updates(floor, 1);
    EXPECT_EQ(ball(4)->mState, kPBBallCaptive);
    // The solenoid: 1.5 s later the held ball leaves at the eject point and the floor lets go.
    machine->onSolenoid(machine, 1, 9);
    EXPECT_EQ(Chimes(kEjectStart), 1);
    const int before = 1500 / gFrameTimeMs; // the last update before the timer is below 500
    Updates(machine, before);
    EXPECT_EQ(m->heldBall, ball(3));
    machine->onSolenoid(machine, 1, 9);
    EXPECT_EQ(Chimes(kEjectStart), 1) << "ignored while the cycle runs";
    Updates(machine, 1);
    EXPECT_EQ(m->heldBall, nullptr);
    EXPECT_EQ(Chimes(kEjected), 1);
    EXPECT_EQ(ball(3)->mState, kPBBallInPlay);
    EXPECT_NEAR(PBActor_Position(ball(3)->BallActor()).z, 30.0f, 0.01f);
    EXPECT_EQ(ball(4)->mState, kPBBallInPlay) << "released from the floor";
    EXPECT_EQ(f->count, 0);
    EXPECT_EQ(f->lastTaken, nullptr);
    EXPECT_EQ(m->spinning, 1);
    Touch(machine, ball(5));
    EXPECT_EQ(m->heldBall, nullptr) << "the capture lock";
    // Without a ball the cycle still spins the spinner and pulses the switch.
    Updates(machine, 500 / gFrameTimeMs + 1);
    EXPECT_EQ(m->spinning, 0);
    machine->onSolenoid(machine, 1, 9);
    EXPECT_EQ(Chimes(kEjectStart), 2);
    Updates(machine, before + 1);
    EXPECT_EQ(Chimes(kEjected), 1);
    EXPECT_EQ(m->spinning, 1);
}

TEST_F(ZennorvaleToysTest, TheFloorListsSevenBallsAtMost) {
    for (int i = 0; i < 8; ++i) BallInPlay();
    CPBUnique* floor = Toy("GumballFloor", "CPBZNVGumballFloorSetCB", {0.1f});
    field->Finish();
    auto* f = PBUnique_State<ZennorvaleGumballFloorState>(floor);
    for (int i = 0; i < 8; ++i) Touch(floor, static_cast<CPBBall*>(table->mBalls[i]));
    Touch(floor, static_cast<CPBBall*>(table->mBalls[0]));
    EXPECT_EQ(f->count, 7);
    EXPECT_EQ(f->balls[6], table->mBalls[6]);
    // Nothing is held until the machine has taken a ball.
    Updates(floor, 40);
    EXPECT_EQ(table->mBalls[0]->mState, kPBBallInPlay);
    ZennorvaleGumballFloor_TakeBall(floor, static_cast<CPBBall*>(table->mBalls[7]));
    static_cast<CPBBall*>(table->mBalls[0])->SetVelocity(100, 0, 0);
    Updates(floor, 400 / gFrameTimeMs - 1);
    EXPECT_EQ(table->mBalls[0]->mState, kPBBallInPlay);
    Updates(floor, 1);
    EXPECT_EQ(table->mBalls[0]->mState, kPBBallCaptive) << "held after 400 ms";
}

TEST_F(ZennorvaleToysTest, TheDumpDiverterCarriesABallOpenAndLetsItGo) {
    // 10 degrees an update to 30, closing 3 updates after the coil lets go.
    CPBUnique* diverter = Toy("Diverter", "CPBZNVDumpDiverterSetCB", {10, 30, 3}, nullptr, {0, 0, 0});
    CPBBall* ball = BallInPlay();
    field->Finish();
    auto* s = PBUnique_State<ZennorvaleDumpDiverterState>(diverter);
    ASSERT_NE(s, nullptr);
    ball->SetPosition(0, 100, 0);
    Touch(diverter, ball);
    EXPECT_EQ(s->carried, ball);
    EXPECT_EQ(ball->mState, kPBBallCaptive);
    diverter->onSolenoid(diverter, 1, 12);
    EXPECT_EQ(Chimes(kDiverterOpen), 1);
    Updates(diverter, 1);
    EXPECT_NEAR(Degrees(Rotation(diverter).x), 350.0f, 1e-3f);
    // Turned about x by -10 degrees: (0, 100 cos 10, -100 sin 10).
    const CVector3 at = PBActor_Position(ball->BallActor());
    EXPECT_NEAR(at.y, 100.0f * std::cos(0.17453293f), 0.01f);
    EXPECT_NEAR(at.z, -100.0f * std::sin(0.17453293f), 0.01f);
    Updates(diverter, 3);
    EXPECT_EQ(s->state, 2);
    EXPECT_NEAR(Degrees(Rotation(diverter).x), 330.0f, 1e-3f) << "placed at its limit";
    EXPECT_EQ(s->carried, nullptr);
    EXPECT_EQ(ball->mState, kPBBallInPlay);
    // For ten updates after, no ball is caught.
    for (int i = 0; i < 10; ++i) {
        Touch(diverter, ball);
        EXPECT_EQ(s->carried, nullptr) << i;
        Updates(diverter, 1);
    }
    diverter->onSolenoid(diverter, 0, 12);
    Updates(diverter, 2);
    EXPECT_EQ(Chimes(kDiverterClose), 0);
    Updates(diverter, 1);
    EXPECT_EQ(Chimes(kDiverterClose), 1);
    Updates(diverter, 4);
    EXPECT_EQ(s->state, 0);
    EXPECT_NEAR(Degrees(Rotation(diverter).x), 0.0f, 1e-3f);
}

TEST_F(ZennorvaleToysTest, TheUpperRightFlipperHoldsABallAtSixtyPercent) {
    CPBBall* ball = BallInPlay();
    CPBFlipper* flipper = field->MakeFlipper("UpperFlipperRight", {0, 0, 0}, -30, 60, 10, 5, false, 4);
    ASSERT_NE(flipper, nullptr);
    CPBUnique* catcher = Toy("Catch", "CPBZNVFlipperCatchSetCB");
    field->Finish();
    auto* s = PBUnique_State<FlipperCatchState>(catcher);
    ASSERT_NE(s, nullptr);
    flipper->mState = kPBFlipperHeld;
    flipper->mRaiseFraction = 0.55f;
    Touch(catcher, ball);
    EXPECT_EQ(s->caughtBall, nullptr) << "not beyond 60 %";
    flipper->mRaiseFraction = 0.7f;
    Touch(catcher, ball);
    ASSERT_EQ(s->caughtBall, ball);
    flipper->mState = kPBFlipperFalling;
    flipper->mRaiseFraction = 0.58f;
    Updates(catcher, 1);
    EXPECT_FLOAT_EQ(flipper->mRaiseFraction, 0.6f);
    EXPECT_EQ(ball->mState, kPBBallCaptive);
    const CVector3 at = PBActor_Position(ball->BallActor());
    EXPECT_NEAR(at.x, 767.28f, 0.01f);
    EXPECT_NEAR(at.z, -280.02283f, 0.01f);
}

} // namespace zennorvale_toys_test

// Salvington (80, Data East 128 x 32): the goals of the display board's bytes (one judged at the
// end of a ball), the machine's states of a screen change, the music stack, the shaker, the shade
// overlay (a short image refused), the ball zone, the patched sound rows and the crane.

#include "OtherRig.h"

#include "boards/DataEastDmd.h"
#include "emu/core/EmuSwitches.h"
#include "objects/CPBGameCamera.h"
#include "support/tables/ExtToyFixture.h"
#include "table/TableLinks.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/other/Salvington.h"

#include <cstring>
#include <vector>

namespace salvington_test {

class SalvingtonTest : public other_rig::OtherRigTest<CPBTableSalvington> {
protected:
    void SetUp() override {
        OtherRigTest::SetUp();
        Screen({});
    }
    // Both hooks are globals set by single tests. They are cleared here even if a test stops at a
    // failed assertion, so no later table calls a lambda meant for another test.
    void TearDown() override {
        gPlayerVibrate = nullptr;
        gTableMenuLink.shakerEnabled = nullptr;
        OtherRigTest::TearDown();
    }
    // Five bytes are zeroed before the copy, so a three-byte screen has zeros in its last two
    // places. The end-of-ball goal reads those two, which makes leftovers matter.
    static void Screen(std::vector<uint8_t> bytes) {
        std::memset(DataEastDmd128_Memory + kSalvingtonScreenBytes, 0, 5);
        if (!bytes.empty()) std::memcpy(DataEastDmd128_Memory + kSalvingtonScreenBytes, bytes.data(), bytes.size());
    }
};

TEST_F(SalvingtonTest, DisplayScreensCompleteTheirGoalsAndTellTheMachineStates) {
    Play();
    struct Case {
        std::vector<uint8_t> bytes;
        int goal; // -1: none
    };
    // The last two cases change one byte of goal 0's pattern each: first byte 0x03 instead of
    // 0x02, then second byte 0x9A instead of 0x9B. Either is enough to lose the goal.
    const Case goals[] = {{{0x02, 0x9B, 0x28}, 0}, {{0x07, 0x9B, 0xAA}, 1}, {{0x03, 0x9B, 0x81}, 2},
                          {{0x07, 0x9B, 0x13}, 3}, {{0x02, 0x9B, 0x4B}, 4}, {{0x07, 0x9B, 0xC8}, 5},
                          {{0x02, 0x9B, 0x7E}, 7}, {{0x07, 0x9B, 0x61}, 8}, {{0x03, 0x9B, 0x28}, -1},
                          {{0x02, 0x9A, 0x28}, -1}};
    for (const Case& c : goals) {
        ForgetGoals();
        Screen(c.bytes);
        Frames(1);
        // Comparing the whole mask also catches a screen that completes a second goal besides its
        // own.
        EXPECT_EQ(GoalMask(), c.goal < 0 ? 0u : 1u << c.goal) << int(c.bytes[2]);
    }
    EXPECT_EQ(mTable->OnSoundCommand(102), 1);
    EXPECT_TRUE(HasGoal(9));

    struct State {
        std::vector<uint8_t> bytes;
        int state; // 1 tilt, 2 game over, 4 initials
    };
    // The first byte matters as well as the third: 0xF8 means game over after 0x02 but nothing
    // after 0x01. A tilt code with 0x00 in second place is ignored.
    const State states[] = {{{0x02, 0x9B, 0xE1}, 1}, {{0x02, 0x9B, 0xDD}, 4}, {{0x03, 0x9B, 0xDE}, 0},
                            {{0x02, 0x9B, 0xF8}, 2}, {{0x05, 0x9B, 0xF9}, 2}, {{0x01, 0x9B, 0xF8}, 0},
                            {{0x02, 0x00, 0xE1}, 0}};
    for (const State& c : states) {
        // A case may end the game, so each pass starts a new one and lowers the three flags by
        // hand.
        StartGame();
        gTilted = 0;
        EmuHW.MachineGameOver = 0;
        EmuHW.MachineEnterInitials = 0;
        // A neutral screen is held for one update so that the next one arrives as a change; the
        // states are told on a change of screen.
        Screen({0x01, 0x9B, 0x10});
        Frames(1);
        Screen(c.bytes);
        Frames(1);
        // The three flags are weighted 1, 2 and 4, so one number shows which are up and a wrong
        // extra state cannot hide.
        EXPECT_EQ(gTilted + 2 * EmuHW.MachineGameOver + 4 * EmuHW.MachineEnterInitials, c.state)
            << int(c.bytes[2]);
    }
    StartGame();
    EmuHW.MachineEnterInitials = 1;
    Screen({0x01, 0x9B, 0xE3});
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0) << "screen 227 ends the entry";
}

TEST_F(SalvingtonTest, TheEndOfBallGoalIsJudgedWhenItsScreenLeaves) {
    Play();
    struct Case {
        std::vector<uint8_t> shown;
        bool ballActive; // another ball still in play
        bool recorded;
        int32_t after; // the judgement's counter once the screen left
    };
    // The last two bytes carry the count. With a fourth byte of 0 the fifth must reach 50, so 49
    // fails; a fourth byte of 1 passes even with a fifth of 0. Another ball in play loses the goal
    // whatever the count.
    const Case cases[] = {
        {{0x06, 0x9B, 0x9A, 0, 50}, false, true, 0}, {{0x07, 0x9B, 0x9A, 1, 0}, false, true, 0},
        {{0x06, 0x9B, 0x9A, 0, 49}, false, false, 0}, {{0x06, 0x9B, 0x9A, 0, 50}, true, false, 0},
        {{0x05, 0x9B, 0x9A, 0, 50}, false, false, 1}, // not its screen: it waits on
    };
    for (const Case& c : cases) {
        ForgetGoals();
        // The neutral screen must be up before the drain. It also replaces what the previous case
        // left, so the screen under test appears only once the judgement is waiting.
        Screen({0x01, 0x9B, 0x10});
        BallsInPlay(c.ballActive ? 1 : 0);
        // The drain starts the judgement, which then waits for its screen to appear and to leave
        // again.
        mTable->OnBallDrained(nullptr);
        Screen(c.shown);
        Frames(3);
        EXPECT_EQ(GoalMask(), 0u) << "nothing while the screen shows";
        // This overwrites the count as well. What the goal depends on must therefore have been
        // taken while the screen was still showing.
        Screen({0x01, 0x9B, 0x10});
        Frames(1);
        EXPECT_EQ(HasGoal(6), c.recorded) << int(c.shown[0]) << " " << int(c.shown[4]);
        // The counter falls to 0 once judged, whether the goal was won or not. It stays 1 when the
        // screen shown was not the expected one.
        EXPECT_EQ(mTable->mGoalProgress[6], c.after);
    }
}

TEST_F(SalvingtonTest, TheMusicStackPlaysTheNewestModeMusicOverTheBackground) {
    Play();
    struct Case {
        std::vector<int> sent;
        std::vector<int> played;
    };
    // No case sends 5, so a 5 can only be the background coming back. In the last case 49 ends 48
    // underneath 50, so the top music goes on and the answer is 0. Commands 40, 47, 32 and 255 are
    // swallowed on an empty stack, while 3, 11, 15, 25, 64 and 65 pass through unchanged.
    const Case cases[] = {
        {{18, 24}, {18, 5}},              // 24 pops the mode and the background plays again
        {{19}, {0}},                      // nothing to end
        {{18, 48, 24}, {18, 48, 18}},     // 24 pops whatever is on top
        {{20, 16, 21}, {20, 0, 16}},      // background waits under a mode
        {{40, 47, 32, 255}, {0, 0, 0, 0}},
        {{3, 11, 15, 25, 64, 65}, {3, 11, 15, 25, 64, 65}},
        {{48, 50, 49}, {48, 50, 0}},
    };
    for (const Case& c : cases) {
        // The stack is a global, so it is rebuilt for each case; a mode left by one would change
        // the answers of the next.
        gSalvington.music = {.background = 5, .stack = {}};
        std::vector<int> played;
        for (int command : c.sent) played.push_back(mTable->FilterSoundCommand(command));
        EXPECT_EQ(played, c.played) << c.sent.front();
    }
}

TEST_F(SalvingtonTest, TheShakerRunsOnAfterItsSolenoidAndNotWithRumbleOff) {
    static int vibrations = 0;
    // A static is initialised only once in a process, so it is zeroed again in case the test is
    // repeated.
    vibrations = 0;
    gPlayerVibrate = [](int, float, float) { return ++vibrations; };
    Play();
    mTable->OnSolenoid(16, 1);
    // The second on signal falls into a run already going and must not start another vibration.
    mTable->OnSolenoid(16, 1);
    EXPECT_EQ(vibrations, 1) << "once a run";
    EXPECT_EQ(T()->mShaking, 1);
    Frames(30);
    EXPECT_TRUE(gTableShake[0] != 0.0f || gTableShake[1] != 0.0f) << "the camera shakes";
    mTable->OnSolenoid(16, 0);
    // After the release the shaker still runs at update 19 and stops at update 20. The vibration
    // flag falls with it, which lets the next run vibrate again.
    Frames(19);
    EXPECT_EQ(T()->mShaking, 1);
    Frames(1);
    EXPECT_EQ(T()->mShaking, 0);
    EXPECT_EQ(T()->mVibrationStarted, 0);
    Frames(200);
    EXPECT_EQ(gTableShake[0], 0.0f) << "the shake dies away";
    mTable->OnSolenoid(16, 1);
    EXPECT_EQ(vibrations, 2);
    // Stopping by hand takes effect at once, without the 20 updates of run-on.
    T()->StopShaker();
    EXPECT_EQ(T()->mShaking, 0);

    // With the menu hook answering 0 the solenoid starts neither the shake nor the vibration, so
    // the count stays at 2.
    gTableMenuLink.shakerEnabled = [] { return 0; };
    mTable->OnSolenoid(16, 1);
    EXPECT_EQ(T()->mShaking, 0);
    EXPECT_EQ(vibrations, 2);
}

TEST_F(SalvingtonTest, AShortShadeOverlayIsRefusedWithALogLine) {
    // The image must be in place before Play, because the table loads and measures it there. 6000
    // bytes are 144 short of the 6144 needed.
    extraResources[RomRsid(0x12B0, 4)] = std::string(6000, '\x07');
    Play();
    EXPECT_EQ(T()->mOverlay, nullptr);
    EXPECT_NE(mTrace.Text().find("shade overlay 12b00004 refused: 6000 bytes, 6144 needed"), std::string::npos)
        << mTrace.Text();
    // 0x11 is a marker that differs from the image's 0x07, so a single copied byte at the start
    // would show.
    std::memset(EMUIO.DmdShades, 0x11, sizeof EMUIO.DmdShades);
    Screen({0x02, 0x9B, 0x0D});
    Frames(1);
    // The overlay state follows the screen even without an image, so the copy has to cope with the
    // null overlay; the untouched marker shows that it does.
    EXPECT_EQ(T()->mOverlayOn, 1);
    EXPECT_EQ(EMUIO.DmdShades[0], 0x11) << "nothing copied";
}

TEST_F(SalvingtonTest, TheOverlayCoversItsScreensAndThirtyUpdatesAfter) {
    extraResources[RomRsid(0x12B0, 4)] = std::string(6144, '\x07');
    Play();
    ASSERT_NE(T()->mOverlay, nullptr);
    // Wipes the shades to 0, so a 7 found after the next update must have been written by that
    // update and not be left from an earlier one.
    const auto covered = [] {
        std::memset(EMUIO.DmdShades, 0, sizeof EMUIO.DmdShades);
        return false;
    };
    Screen({0x02, 0x9B, 0x07});
    Frames(1);
    // The last byte is checked because it is reached only if all 6144 bytes are copied.
    EXPECT_EQ(EMUIO.DmdShades[6143], 7);
    Screen({0x02, 0x82, 0x01}); // keeps the overlay on
    covered();
    // 40 updates are more than the overlay's run-on of 30, so this screen must really hold it and
    // not just fail to end it in time.
    Frames(40);
    EXPECT_EQ(EMUIO.DmdShades[0], 7);
    Screen({0x02, 0x9B, 0x20});
    // The run-on is counted from the screen's leaving. Passes 0 to 29 are the thirty covered
    // updates, and the one after the loop finds the shades still wiped.
    for (int i = 0; i < 30; ++i) {
        covered();
        Frames(1);
        ASSERT_EQ(EMUIO.DmdShades[0], 7) << i;
    }
    covered();
    Frames(1);
    EXPECT_EQ(EMUIO.DmdShades[0], 0);
}

TEST_F(SalvingtonTest, ABallInTheZoneIsHeldAndTheSoundRowsArePatched) {
    // The zone check reads ball positions and locks, so this test loads the table with two real
    // balls.
    ASSERT_EQ(LoadWithRealBalls(2, ""), 1) << mTrace.Text();
    UseTimeline();
    StartGame();
    BallsInPlay(2);
    // Ball 0 is placed inside the zone and ball 1 far from it, so the lock and the choice of
    // tracked ball can be told apart.
    mTable->mBalls[0]->SetPosition(-1236.9f, 594.3f, 1445.7f);
    mTable->mBalls[1]->SetPosition(0.0f, 0.0f, 0.0f);
    Frames(1);
    auto* parked = dynamic_cast<CPBBall*>(mTable->mBalls[0]);
    ASSERT_NE(parked, nullptr);
    EXPECT_EQ(parked->mControlLock, 1);
    EXPECT_EQ(parked->mNotWatchable, 1);
    EXPECT_EQ(mTable->GetTrackedBall(), 1) << "the parked ball is never tracked";
    BallsInPlay(1);
    EXPECT_EQ(mTable->GetTrackedBall(), 0) << "the one held ball, without a ball in play";
    // Leaving the zone frees the ball at the next update; nothing else has to unlock it.
    mTable->mBalls[0]->SetPosition(0.0f, 0.0f, 0.0f);
    Frames(1);
    EXPECT_EQ(parked->mControlLock, 0);

    // Launching without a ball takes a trapped one too; captive balls stay.
    BallsInPlay(0);
    // With no ball in play, one ball of each state competes for the launch. Only the trapping one
    // may be put into play.
    mTable->mBalls[0]->mState = kPBBallCaptive;
    mTable->mBalls[1]->mState = kPBBallTrapping;
    mTable->LaunchBall(nullptr);
    EXPECT_EQ(mTable->mBalls[1]->mState, kPBBallInPlay);
    EXPECT_EQ(mTable->mBalls[0]->mState, kPBBallCaptive);

    ASSERT_NE(RomTable_SoundRow(28), nullptr);
    // Rows 28 and 30 are redirected to the samples of 245 and 246, while the rows checked below
    // them have their channels changed.
    EXPECT_EQ(RomTable_SoundRow(28)->Sample, table_rig::RigSample(245));
    EXPECT_EQ(RomTable_SoundRow(30)->Sample, table_rig::RigSample(246));
    EXPECT_EQ(RomTable_SoundRow(102)->Channel, 6);
    EXPECT_EQ(RomTable_SoundRow(89)->Channel, -2);
    EXPECT_EQ(RomTable_SoundRow(181)->Channel, 2);
}

// ---- The crane ----

class SalvingtonCraneTest : public ext_toy_fixture::ExtToyTest<CPBTableSalvington> {};

TEST_F(SalvingtonCraneTest, TheMotorSwingsTheCraneOutAndBackWithItsSoundsAndSwitches) {
    CPBUnique* partner = Toy("CraneHook", nullptr);
    // Home limit 5, swing 90 (far limit 85), 2 degrees of phase an update.
    CPBUnique* crane = Toy("Crane", kCBSalvingtonCrane, {5, 90, 2}, "CraneHook");
    auto* s = PBUnique_State<SalvingtonCraneState>(crane);
    ASSERT_NE(s, nullptr);
    // The crane starts at home: its partner object is disabled, the home switch 61 is closed and
    // the far switch 60 is open.
    EXPECT_EQ(partner->mEnabled, 0);
    EXPECT_EQ(Emu_GetSwitch(61), 1);
    EXPECT_EQ(Emu_GetSwitch(60), 0);
    crane->onSolenoid(crane, 1, 0);
    Updates(crane, 1);
    EXPECT_EQ(Chimes(RomRsid(0x12B3, 1)), 1) << "the first sound at the first update";
    Updates(crane, 1);
    EXPECT_EQ(Chimes(RomRsid(0x12B3, 1)), 1) << "once a window";
    // This makes 90 updates of 2 degrees, a phase of 180, where the swing is at its full 90. That
    // is past the far limit of 85, so switch 60 closes and 61 is open.
    Updates(crane, 88);
    EXPECT_FLOAT_EQ(s->angle, 90.0f);
    EXPECT_EQ(Emu_GetSwitch(61), 0);
    EXPECT_EQ(Emu_GetSwitch(60), 1);
    EXPECT_EQ(Chimes(RomRsid(0x12B3, 2)), 0);
    // At exactly 180 the second sound has not played. The 91st update takes the phase to 182 and
    // starts it.
    Updates(crane, 1);
    EXPECT_EQ(Chimes(RomRsid(0x12B3, 2)), 1) << "past 180";
    Updates(crane, 89);
    EXPECT_NEAR(s->angle, 0.0f, 1e-3) << "out and back in 180 updates";
    EXPECT_EQ(Emu_GetSwitch(61), 1);
    // The phase is now 60 into a new turn. Switching off keeps it there, so after switching on
    // again one update gives 62, where a restart would have given 2.
    Updates(crane, 30);
    crane->onSolenoid(crane, 0, 0);
    const float frozen = s->angle;
    Updates(crane, 10);
    EXPECT_EQ(s->angle, frozen);
    crane->onSolenoid(crane, 1, 0);
    Updates(crane, 1);
    EXPECT_NEAR(s->motor.angle, 62.0f, 1e-3) << "it goes on from its phase";
    // A machine reset brings it home.
    crane->onReset(crane, 1);
    // The reset takes effect without an update, from the middle of a swing and with the motor on:
    // the angle goes to 0 and the motor stops.
    EXPECT_EQ(s->angle, 0.0f);
    EXPECT_EQ(s->motorOn, 0);
}

} // namespace salvington_test

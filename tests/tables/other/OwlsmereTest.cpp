// Owlsmere (64, Data East 192 x 64): the launch in two steps, the goals and machine states of a
// screen change, the music priority stack, the shade overlay (a short overlay image refused), the
// flash group and the patched sound row; the arms, diverter gates, sound triggers, lever and head.

#include "OtherRig.h"

#include "boards/DataEastDmd.h"
#include "emu/core/EmuSwitches.h"
#include "support/tables/ExtToyFixture.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/other/Owlsmere.h"

#include <cstring>
#include <vector>

namespace owlsmere_test {

// The tests drive the table from outside: they write screen bytes into the display board's memory,
// send solenoids and sound commands, step frames and then read the table's state, the goals and
// the globals.
class OwlsmereTest : public other_rig::OtherRigTest<CPBTableOwlsmere> {
protected:
    // The display board's bytes outlive a test: each starts on a blank screen.
    void SetUp() override {
        OtherRigTest::SetUp();
        Screen({});
    }
    // Replaces the whole eight-byte window: {0x02, 0x9B, 0xB9} leaves bytes 3 to 7 zero, so
    // nothing of a longer screen remains. Pass at most eight bytes, as more would write beyond the
    // part that the next call clears. The third byte is the one the table keeps as lastScreenId.
    static void Screen(std::vector<uint8_t> bytes) {
        std::memset(DataEastDmd192_Ram + kOwlsmereScreenBytes, 0, 8);
        // An empty vector's data() may be null, which memcpy must not be given even for zero
        // bytes.
        if (!bytes.empty())
            std::memcpy(DataEastDmd192_Ram + kOwlsmereScreenBytes, bytes.data(), bytes.size());
    }
};

TEST_F(OwlsmereTest, SolenoidOneHoldsTheNextBallAndSolenoidTwoLaunchesIt) {
    Play();
    mTable->mTroughEjectSolenoid = -1; // the table's own trough kicker
    // The check that ball 0 is the one held relies on this first-in, first-out order.
    ASSERT_EQ(mTable->mTrough.FifoTags, 1);
    const int inTrough = mTable->mTrough.BallCount;
    // A running hold-off makes solenoid 1 do nothing, as the later part of this test shows, so it
    // is cleared before each take.
    mTable->mTroughEjectHoldoff = 0;
    mTable->OnSolenoid(1, 1);
    mTable->OnSolenoid(1, 1); // a ball is held already: nothing
    EXPECT_EQ(mTable->mTrough.BallCount, inTrough - 1);
    ASSERT_EQ(T()->mShooter.ball, mTable->mBalls[0]) << "the trough gives its balls first in, first out";
    EXPECT_EQ(Emu_GetSwitch(15), 1);
    EXPECT_EQ(T()->BallsHeldAside(), 1);
    mTable->OnSolenoid(2, 1);
    EXPECT_EQ(mTable->mBalls[0]->mState, kPBBallInPlay);
    EXPECT_EQ(Emu_GetSwitch(15), 0);
    EXPECT_EQ(T()->mShooter.held, 0);
    // The launch, not the take, restarts the hold-off, so the next solenoid 1 is refused.
    EXPECT_EQ(mTable->mTroughEjectHoldoff, mTable->mTroughEjectInterval);
    // During the trough's hold-off, or without a game, no ball is taken; solenoid 2 alone does
    // nothing.
    mTable->OnSolenoid(1, 1);
    EXPECT_EQ(T()->mShooter.held, 0);
    // With the hold-off cleared, the missing game is the only reason left for refusing the ball.
    mTable->mTroughEjectHoldoff = 0;
    mTable->mGameState = kPBGameNone;
    mTable->OnSolenoid(1, 1);
    mTable->OnSolenoid(2, 1);
    EXPECT_EQ(T()->mShooter.held, 0);
    // Still one short: only the ball launched earlier has left the trough.
    EXPECT_EQ(mTable->mTrough.BallCount, inTrough - 1);
    // A quiet end of the game lets go of a held ball.
    mTable->mGameState = kPBGameBallInPlay;
    mTable->OnSolenoid(1, 1);
    mTable->EndGame(1);
    EXPECT_EQ(T()->mShooter.held, 0);
    EXPECT_EQ(Emu_GetSwitch(15), 0);
    // A new game puts every ball back into the trough, the held one too: the hold forgets it.
    mTable->mTroughEjectHoldoff = 0;
    // EndGame ran just before, so the state is put back by hand. Without a game solenoid 1 would
    // take no ball.
    mTable->mGameState = kPBGameBallInPlay;
    mTable->OnSolenoid(1, 1);
    // Without a ball in the hold here, the checks after StartGame would pass without testing
    // anything.
    ASSERT_EQ(T()->mShooter.held, 1);
    StartGame();
    EXPECT_EQ(T()->mShooter.held, 0);
    EXPECT_EQ(T()->mShooter.ball, nullptr);
    EXPECT_EQ(Emu_GetSwitch(15), 0);
    EXPECT_EQ(mTable->mTrough.BallCount, inTrough);
}

TEST_F(OwlsmereTest, AScreenChangeCompletesItsGoalOnce) {
    Play();
    struct Case {
        std::vector<uint8_t> bytes;
        int goal; // -1: none
    };
    // Near misses stand beside the hits. The score bytes are base-100 digits, highest first: 9,
    // 99, 99, 99, 99 is 999,999,999 and misses goal 7, while 10, 0, 0, 0, 0 is 1,000,000,000 and
    // earns it. In the same way 1, 49 misses goal 9 and 1, 50 earns it.
    const Case cases[] = {
        {{0x04, 0x9B, 0x65, 0x00, 0x20}, 0},
        {{0x04, 0x9B, 0x65, 0x00, 0x21}, -1},
        {{0x02, 0x9B, 0xB9}, 1},
        {{0x03, 0x9B, 0xA3, 0x05}, 2},
        {{0x02, 0x9B, 0x6C}, 3},
        {{0x03, 0x9B, 0x2E}, 4},
        {{0x07, 0x9B, 0x33, 0x00, 0x30, 0x00, 0x00}, 5},
        {{0x08, 0x9B, 0x4F, 0x03, 0x50, 0x00, 0x00, 0x00}, 6},
        {{0x07, 0x9B, 0x5B, 9, 99, 99, 99, 99}, -1}, // 999,999,999
        {{0x07, 0x9B, 0x5B, 10, 0, 0, 0, 0}, 7},     // 1,000,000,000
        {{0x07, 0x9B, 0xB0}, 8},
        {{0x07, 0x9B, 0xAE, 1, 49}, -1},
        {{0x07, 0x9B, 0xAE, 1, 50}, 9},
        {{0x02, 0x9A, 0xB9}, -1}, // the checker runs only while D1 is 0x9B
    };
    for (const Case& c : cases) {
        ForgetGoals();
        // A neutral screen goes between cases because the checker runs on a change of id. The two
        // 0x65 rows, for example, would otherwise look like one screen that stays.
        Screen({0x01, 0x9B, 0x10});
        Frames(1);
        Screen(c.bytes);
        Frames(1);
        // The whole mask is compared, so an extra goal fails as surely as a missing one: goal 9
        // expects exactly 0x200.
        EXPECT_EQ(GoalMask(), c.goal < 0 ? 0u : 1u << c.goal) << int(c.bytes[2]);
    }
    // A screen that stays does not run the checker again; the last id waits while D1 is not 0x9B.
    ForgetGoals();
    Screen({0x02, 0x9B, 0xB9});
    Frames(1);
    *CPBSaveData::Goals(64) = 0;
    // The saved goals were just zeroed directly, so the table's flags are refreshed from them. If
    // the standing screen were checked again, goal 1 would come back during the next three frames.
    mTable->RefreshGoalFlags();
    Frames(3);
    EXPECT_EQ(GoalMask(), 0u);
    // The id 0x10 arrives with D1 at 0x00, so it is not recorded and 0xB9 stays the last id.
    Screen({0x02, 0x00, 0x10});
    Frames(1);
    EXPECT_EQ(gOwlsmere.lastScreenId, 0xB9);
    // Sound command 154 is goal 1 too.
    mTable->OnSoundCommand(154);
    EXPECT_TRUE(HasGoal(1));
}

TEST_F(OwlsmereTest, ScreensTellTiltInitialsAndGameOver) {
    Play();
    struct Case {
        std::vector<uint8_t> bytes;
        int state; // 1 tilt, 2 game over, 4 initials
    };
    // The first byte matters as well as the id: 0xDD means initials with 0x02 but nothing with
    // 0x03, and 0xF8 means game over with 0x02 but nothing with 0x01.
    const Case cases[] = {{{0x02, 0x9B, 0xE1}, 1}, {{0x02, 0x9B, 0xDD}, 4}, {{0x03, 0x9B, 0xDD}, 0},
                          {{0x02, 0x9B, 0xF8}, 2}, {{0x05, 0x9B, 0xF9}, 2}, {{0x01, 0x9B, 0xF8}, 0}};
    for (const Case& c : cases) {
        // Each case starts from a new game with the three flags cleared, so a tilt or game over
        // from the case before cannot be counted again.
        StartGame();
        gTilted = 0;
        EmuHW.MachineGameOver = 0;
        EmuHW.MachineEnterInitials = 0;
        Screen({0x01, 0x9B, 0x10});
        Frames(1);
        Screen(c.bytes);
        Frames(1);
        // The weights 1, 2 and 4 give each combination of the three flags its own sum, so a wrong
        // or additional flag shows.
        EXPECT_EQ(gTilted + 2 * EmuHW.MachineGameOver + 4 * EmuHW.MachineEnterInitials, c.state)
            << int(c.bytes[2]);
    }
    StartGame();
    EmuHW.MachineEnterInitials = 1;
    Screen({0x01, 0x9B, 0xE6});
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0) << "screen 230 ends the entry";
}

TEST_F(OwlsmereTest, TheMusicStackPlaysTheNewestModeMusicOverTheBackground) {
    Play();
    struct Case {
        std::vector<int> sent;
        std::vector<int> played;
    };
    // A played value of 0 means the command starts no new music. In the last row 52 goes below 48,
    // then moves to the top when sent again, so 53 removes it and 48 resumes.
    const Case cases[] = {
        {{48, 50, 49}, {48, 50, 0}},        // 49 takes out the 48 below the top
        {{48, 50, 49, 51}, {48, 50, 0, 5}}, // then 51 pops 50: the background (5, below)
        {{5, 48, 49}, {5, 48, 5}},
        {{48, 6}, {48, 0}}, // background music waits under the mode music
        {{49}, {0}},
        {{65, 32, 39, 255, 40}, {0, 0, 0, 0, 40}},
        {{52, 48, 52, 53}, {52, 48, 52, 48}}, // a mode started again goes to the top
    };
    for (const Case& c : cases) {
        // The music state is global and outlives a case, so both parts are reset. The 5 set here
        // is the background the second row expects once its stack is empty.
        gOwlsmere.music.stack.clear();
        gOwlsmere.music.background = 5;
        std::vector<int> played;
        for (int command : c.sent) played.push_back(mTable->FilterSoundCommand(command));
        EXPECT_EQ(played, c.played) << c.sent.size();
    }
    gOwlsmere.music.stack.clear();
    mTable->FilterSoundCommand(48);
    mTable->FilterSoundCommand(50);
    mTable->FilterSoundCommand(49);
    EXPECT_EQ(gOwlsmere.music.stack, std::vector<int32_t>{50});
}

TEST_F(OwlsmereTest, AShortShadeOverlayIsRefusedWithALogLine) {
    // The image must be in place before Play, after which the table already holds or has refused
    // its overlay. The 6144 bytes needed are 192 x 64 / 2.
    extraResources[RomRsid(0x10EE, 5)] = std::string(6000, '\x07');
    Play();
    EXPECT_EQ(T()->mOverlay, nullptr);
    EXPECT_NE(mTrace.Text().find("shade overlay 10ee0005 refused: 6000 bytes, 6144 needed"),
              std::string::npos)
        << mTrace.Text();
    // The fill value 0x11 differs from the image's 0x07, so a copied byte can be told from an
    // untouched one.
    std::memset(EMUIO.DmdShades, 0x11, sizeof EMUIO.DmdShades);
    Screen({0x03, 0x9B, 0x0D});
    Frames(1);
    // The screen switches the overlay on even though no image was accepted, so the flag alone does
    // not mean there is something to draw.
    EXPECT_EQ(T()->mOverlayOn, 1);
    // Index 6000 is the first byte beyond the short image, which a copy of the full 6144 bytes
    // would have reached.
    EXPECT_EQ(EMUIO.DmdShades[6000], 0x11) << "nothing copied";
}

TEST_F(OwlsmereTest, TheOverlayCoversItsScreensAndFiveUpdatesAfterThem) {
    extraResources[RomRsid(0x10EE, 5)] = std::string(6144, '\x07');
    Play();
    ASSERT_NE(T()->mOverlay, nullptr);
    ASSERT_NE(RomTable_SoundRow(7), nullptr);
    EXPECT_EQ(RomTable_SoundRow(7)->StartPosition, 47.443f);
    EXPECT_EQ(RomTable_SoundRow(7)->Sample, table_rig::RigSample(1)) << "row 7 plays row 1's sample";
    Screen({0x01, 0x9B, 0x20});
    Frames(6); // the overlay of a new game runs out
    // The shades are cleared by hand before each checked frame, so a 7 found afterwards was
    // written during that frame and is not left from an earlier one.
    std::memset(EMUIO.DmdShades, 0, sizeof EMUIO.DmdShades);
    Frames(1);
    // Index 6143 is the last byte of the overlay, so when it reads 7 further down, the copy has
    // run its full length.
    EXPECT_EQ(EMUIO.DmdShades[6143], 0);
    Screen({0x02, 0x9B, 0x7A});
    Frames(1);
    EXPECT_EQ(EMUIO.DmdShades[6143], 7);
    // Screen 0x7B does not ask for the overlay itself. The five updates that still show it are the
    // tail after 0x7A, and the sixth shows none.
    Screen({0x02, 0x9B, 0x7B});
    for (int i = 0; i < 5; ++i) {
        std::memset(EMUIO.DmdShades, 0, sizeof EMUIO.DmdShades);
        Frames(1);
        EXPECT_EQ(EMUIO.DmdShades[0], 7) << i;
    }
    std::memset(EMUIO.DmdShades, 0, sizeof EMUIO.DmdShades);
    Frames(1);
    EXPECT_EQ(EMUIO.DmdShades[0], 0);
}

TEST_F(OwlsmereTest, TheFlashGroupFollowsSolenoidTenAndTheTiltPulseNeedsABall) {
    Play();
    // The flash group steps before the machine's: it follows the solenoid an update later.
    timeline.Solenoid(timeline.Frame(), 10, true);
    // The first update still sees the solenoid off and gives 0. After that the level rises by 0.34
    // an update and stops at 1, where a third step would give 1.02.
    for (float level : {0.0f, 0.34f, 0.68f, 1.0f}) {
        Frames(1);
        EXPECT_FLOAT_EQ(T()->mFlashLevel, level);
    }
    timeline.Solenoid(timeline.Frame(), 10, false);
    // Two frames make only one step down, from 1 to 0.66, because the first still sees the
    // solenoid on.
    Frames(2);
    EXPECT_NEAR(T()->mFlashLevel, 0.66f, 1e-5);
    BallsInPlay(0);
    EXPECT_EQ(mTable->PulseTiltSwitch(), 0);
    EXPECT_EQ(mTable->GetTrackedBall(), -2);
    mTable->mBalls[1]->mState = kPBBallCaptive;
    EXPECT_EQ(mTable->GetTrackedBall(), 1) << "a ball an arm carries";
    EXPECT_EQ(mTable->CanResetCamera(), 0) << "no arm here carries it";
}

// ---- The toys ----

class OwlsmereToysTest : public ext_toy_fixture::ExtToyTest<CPBTableOwlsmere> {
protected:
    // Relies on MakeBall adding its ball at the end of mBalls, so the newest is at mBallCount - 1.
    CPBBall* NewBall() {
        MakeBall();
        return static_cast<CPBBall*>(table->mBalls[table->mBallCount - 1]);
    }
};

TEST_F(OwlsmereToysTest, AnArmCatchesABallCarriesItUpAndLetsItGoAtTheTop) {
    // Top 60, 5 a step, release velocity (0, 300, 10), hold point (0, 100, 50).
    CPBUnique* arm = Toy("TobrinArmLeft", kCBOwlsmereArms, {60, 5, 0, 300, 10, 0, 100, 50});
    ASSERT_EQ(table->OnInit(), 1);
    CPBBall* ball = NewBall();
    CPBBall* second = NewBall();
    auto* s = PBUnique_State<OwlsmereArmState>(arm);
    Touch(arm, ball, {0, -200, 0});
    EXPECT_EQ(s->ball, ball);
    EXPECT_EQ(ball->mState, kPBBallCaptive);
    EXPECT_EQ(table->GetTrackedBall(), 0) << "the camera follows the carried ball";
    EXPECT_EQ(table->CanResetCamera(), 1) << "a ball an arm carries is not in play";
    EXPECT_FLOAT_EQ(ball->mVelocity.y, 0.0f);
    Touch(arm, second);
    EXPECT_EQ(s->ball, ball) << "one ball at a time";
    Updates(arm, 3);
    EXPECT_EQ(s->motion, 0) << "it waits for its solenoid";
    // Fired twice on purpose: the second call neither restarts nor reverses the swing, which still
    // takes its 60 / 5 = 12 updates.
    arm->onSolenoid(arm, 1, 7);
    arm->onSolenoid(arm, 1, 7);
    // Eleven updates bring the arm to 55, still rising with its ball. The twelfth reaches 60, sets
    // motion 2 and lets the ball go at the release velocity.
    Updates(arm, 11);
    EXPECT_EQ(s->motion, 1);
    EXPECT_EQ(s->ball, ball);
    Updates(arm, 1);
    EXPECT_EQ(s->motion, 2);
    EXPECT_EQ(s->ball, nullptr);
    EXPECT_EQ(ball->mState, kPBBallInPlay);
    EXPECT_FLOAT_EQ(ball->mVelocity.y, 300.0f);
    Updates(arm, 1);
    EXPECT_EQ(s->motion, 3) << "one update at the top";
    arm->onSolenoid(arm, 1, 7);
    // The way down also takes twelve updates of 5, counted after the one that set motion 3, so
    // after eleven the arm is still moving.
    Updates(arm, 11);
    EXPECT_EQ(s->motion, 3) << "the solenoid does nothing while it moves";
    Updates(arm, 1);
    EXPECT_EQ(s->motion, 0);
    EXPECT_FLOAT_EQ(s->angle, 0.0f);
    EXPECT_EQ(table->CanResetCamera(), 0) << "the ball let go is in play";
}

TEST_F(OwlsmereToysTest, AGateSwapsWhichOfItsTwoObjectsIsSolidAndClosesAfterItsDelay) {
    CPBUnique* partner = Toy("GatePartner", nullptr);
    CPBUnique* gate = Toy("DiverterGateA", kCBOwlsmereDiverterGate, {10, 30, 3}, "GatePartner");
    CPBUnique* trigger = Toy("GateSound", kCBOwlsmereSoundTrigger, {1});
    trigger->mSound = {kPBSoundUnique, 0x5555, 0x5555, 1, 0};
    CPBBall* ball = NewBall();
    auto* s = PBUnique_State<OwlsmereGateState>(gate);
    // Exactly one of the pair is solid at a time: the gate while closed, its partner while open.
    // Both flags have to change together, or a ball would meet two walls or none.
    EXPECT_EQ(gate->mAffectsPhysics, 1);
    EXPECT_EQ(partner->mAffectsPhysics, 0);
    Touch(trigger, ball);
    EXPECT_TRUE(reel_table_test::gChimes.empty()) << "the gate is closed";
    gate->onSolenoid(gate, 1, 3);
    // Opening takes 30 / 10 = 3 updates, and closing takes the same further down.
    Updates(gate, 3);
    EXPECT_EQ(s->motion, 0);
    EXPECT_EQ(gate->mAffectsPhysics, 0);
    EXPECT_EQ(partner->mAffectsPhysics, 1);
    Touch(trigger, ball);
    Touch(trigger, ball);
    EXPECT_EQ(reel_table_test::gChimes.size(), 1u) << "once a second";
    // Released while open: closes when the delay runs out, even if energised again meanwhile.
    gate->onSolenoid(gate, 0, 3);
    // Energising the solenoid again does not cancel the delay already running. The third update
    // ends it and sets motion 1, and three more close the gate at motion 2.
    gate->onSolenoid(gate, 1, 3);
    Updates(gate, 2);
    EXPECT_EQ(s->motion, 0);
    Updates(gate, 1);
    EXPECT_EQ(s->motion, 1);
    Updates(gate, 3);
    EXPECT_EQ(s->motion, 2);
    EXPECT_EQ(gate->mAffectsPhysics, 1);
}

TEST_F(OwlsmereToysTest, TheLeverSwingsOnlyWhenTheTableMovesItAndTheHeadLoops) {
    CPBUnique* lever = Toy("PlungerLever", kCBOwlsmereLever, {20, 8});
    auto* l = PBUnique_State<OwlsmereLeverState>(lever);
    EXPECT_FLOAT_EQ(l->angle, -20.0f);
    Updates(lever, 5);
    EXPECT_FLOAT_EQ(l->angle, -20.0f);
    // The test sets the motion itself, in the table's place, as updates alone leave the lever at
    // rest.
    l->motion = 1;
    // From -20 to 20 is 40, which at 8 an update takes exactly these five.
    Updates(lever, 5);
    EXPECT_FLOAT_EQ(l->angle, 20.0f);
    EXPECT_EQ(l->motion, 2);

    struct Case {
        float clock;
        int segment;
        float turn;
    };
    for (const Case& c :
         {Case{737.5f, 1, -30}, Case{2487.45f, 2, -15}, Case{2312.5f, 2, -30}, Case{5062.5f, 8, 0}})
        EXPECT_NEAR(OwlsmereHeadTurn(c.clock, c.segment), c.turn, 1e-3) << c.clock;
    CPBUnique* head = Toy("Head", kCBOwlsmereHead);
    auto* h = PBUnique_State<OwlsmereHeadState>(head);
    // Placed just before the end of the last segment, so that a single update crosses it.
    h->clock = 10830.0f;
    h->segment = 18;
    Updates(head, 1);
    EXPECT_EQ(h->segment, 2);
    // The time that runs past the end is carried over, which is why the clock reads 2312.5 + 8.6
    // and not 2312.5 exactly. The loop returns to segment 2, while a reset goes back to segment 0.
    EXPECT_NEAR(h->clock, 2312.5f + 8.6f, 1e-2) << "back to key 2 without a jump";
    head->onReset(head, 5);
    EXPECT_EQ(h->segment, 0);
}

} // namespace owlsmere_test

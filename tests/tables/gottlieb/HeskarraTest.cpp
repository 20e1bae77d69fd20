// Heskarra: the tilt hold-off after a launch, the initials follower, the game's end from sound
// 170, the light level and music states, the display-text, switch and sound goals, and the
// hole, flip-book and wobbling figure toys.

#include "GottliebRig.h"
#include "support/tables/ExtToyFixture.h"
#include "support/tables/RomTableRig.h"

#include "boards/GSys3.h"
#include "objects/CPBTrap.h"
#include "objects/PBObjects.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/ExtBridge.h"
#include "tables/gottlieb/Heskarra.h"

namespace heskarra_test {

using gottlieb_rig::Solenoid;

class HeskarraTest : public rom_table_rig::RomRigTest<CPBTableHeskarra> {
protected:
    // Copies the characters without a terminator and leaves the bytes after them alone, so a
    // shorter text does not erase a longer one. Call ClearRows first when old text must go.
    void Show(uint32_t address, const std::string& text) {
        std::memcpy(&GSys3_Memory[address], text.data(), text.size());
    }
    // Blanks two rows of 20 characters: the first starts at 0x29 and the second at 0x29 + 20 =
    // 0x3D.
    void ClearRows() { std::memset(&GSys3_Memory[0x29], ' ', 40); }
};

TEST_F(HeskarraTest, ALaunchHoldsTheTiltOffAndSound170EndsTheGameOncePerArming) {
    Play();
    EXPECT_EQ(gCabinetPresses.perPressDelay[0], 180);
    EXPECT_EQ(gStartButtonHold, 50);
    EXPECT_EQ(mTable->mAddPlayersTimer, 420);
    EXPECT_EQ(EMUIO.GI[0], 8);
    EXPECT_EQ(mTable->mLaunchSoundRsid, 0x150B0002u);
    gGameRunning = 1;
    // The launch starts the hold-off, so it has to come before the tilt text and the solenoid are
    // set.
    mTable->LaunchBall(nullptr);
    ClearRows();
    Show(0x2B, "TILT");
    Solenoid(30, true);
    // One frame short of the 300, with both tilt signs already present; the two frames after it
    // pass the limit and the tilt shows.
    Frames(299);
    EXPECT_EQ(gTilted, 0) << "held off for 300 frames";
    Frames(2);
    EXPECT_EQ(gTilted, 1);
    Solenoid(30, false);

    timeline.Sound(timeline.Frame(), 170);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    // Cleared by hand so that the next check can tell whether the second 170 sets it again.
    EmuHW.MachineGameOver = 0;
    timeline.Sound(timeline.Frame(), 170);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineGameOver, 0) << "170 is armed again by the next game only";
    // Forgetting the goals arms sound 170 again, as a new game would, without having to start one.
    ForgetGoals();
    timeline.Sound(timeline.Frame(), 170);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
}

TEST_F(HeskarraTest, TheInitialsEntryFollowsTheTextAndItsScreenClosesAfterIt) {
    Play();
    // Static because the hook's lambda captures nothing and can reach only variables of static
    // lifetime. The value would outlive the test, so it is set to zero again before use.
    static int backs = 0;
    backs = 0;
    gExtBridgeMenuBack = [] { ++backs; };
    mTable->mBalls[0]->mState = kPBBallInPlay;
    gGameRunning = 1;
    ClearRows();
    Show(0x29, "ENTER INITIALS");
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    gTableMenuStub.state = kMenuEnterInitials;
    // The text still stands, so the entry screen must stay open for this frame.
    Frames(1);
    EXPECT_EQ(backs, 0);
    ClearRows();
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    // Accepts more than one request to go back, since only the closing matters here.
    EXPECT_GE(backs, 1);
    gTableMenuStub.state = kMenuInGame;
    // The hook is global and would otherwise still be called by later tests.
    gExtBridgeMenuBack = nullptr;
}

TEST_F(HeskarraTest, DisplayTextsSoundsAndSwitchesAwardTheGoals) {
    Play();
    struct Case {
        const char* row1;
        const char* row2;
        int goal;
    };
    // The literals are split after \xB0 and \xB3 because a hex escape takes in every hex digit
    // that follows, and the digits of the score would become part of it.
    const Case texts[] = {
        {"BANJO BONUS= 000000 ", "", 0},
        {"BANJO BONUS=  000000", "", 0},
        {"    YOU ADVANCED    ", "     MULTIPLIER     ", 1},
        {"  POP BUMPER ROUND  ", "", 3},
        {" TIMES 7 -    50" "\xB0" "000", "", 9},
        {" TIMES 1 -   " "\xB3" "50" "\xB0" "000", "", 9},
    };
    for (const Case& c : texts) {
        SCOPED_TRACE(c.row1);
        ForgetGoals();
        ClearRows();
        Show(0x29, c.row1);
        Show(0x3D, c.row2);
        Frames(1);
        // Compares the whole mask, so a text that awards a second goal fails as well.
        EXPECT_EQ(GoalMask(), 1u << c.goal);
    }
    // "YOU ADVANCED" without its second row is nothing.
    ForgetGoals();
    ClearRows();
    Show(0x29, "    YOU ADVANCED    ");
    Frames(1);
    EXPECT_EQ(GoalMask(), 0u);

    // Goal 7's window closes at the first match; goal 5's stays open.
    ClearRows();
    // The two sounds open the windows of goals 5 and 7 and get a frame of their own before the
    // texts appear.
    timeline.Sound(timeline.Frame(), 227);
    timeline.Sound(timeline.Frame(), 192);
    Frames(1);
    Show(0x29, "DORN'S POT = 12");
    Show(0x3D, "WATERMELON -  50" "\xB0" "000");
    Frames(1);
    EXPECT_TRUE(HasGoal(7));
    EXPECT_TRUE(HasGoal(5));
    // Progress is 0 once a window is closed and above 0 while it is open.
    EXPECT_EQ(mTable->mGoalProgress[7], 0);
    EXPECT_GT(mTable->mGoalProgress[5], 0);

    // 247 with the windows of switches 23 and 35 open: goals 4, 6 and 8 in one call.
    ForgetGoals();
    ClearRows();
    mTable->SetSwitch(23, 1);
    mTable->SetSwitch(35, 1);
    timeline.Sound(timeline.Frame(), 247);
    Frames(1);
    // Sound 247 gives goal 4 without any window, as the last check of this test shows; goals 6 and
    // 8 come from the switch windows. The mask is 16 + 64 + 256 = 336.
    EXPECT_EQ(GoalMask(), 1u << 4 | 1u << 6 | 1u << 8);
    // After 120 frames the switch windows are closed.
    ForgetGoals();
    mTable->SetSwitch(24, 1);
    // One frame more than the 120 the windows last.
    Frames(121);
    timeline.Sound(timeline.Frame(), 247);
    Frames(1);
    EXPECT_EQ(GoalMask(), 1u << 4);
}

TEST_F(HeskarraTest, TheMachinesOutputDimsTheTableAndTheFiguresChooseTheMusic) {
    rom_table_rig::FadeVoices voices;
    Play();
    // With solenoid 30 on, the GI byte falls to 0 and the light level is 1; with it off, the byte
    // is 8 again and the level drops to 0.66.
    Solenoid(30, true);
    Frames(3);
    EXPECT_EQ(EMUIO.GI[0], 0);
    EXPECT_FLOAT_EQ(T()->mLightLevel, 1.0f);
    Solenoid(30, false);
    Frames(1);
    EXPECT_EQ(EMUIO.GI[0], 8);
    EXPECT_NEAR(T()->mLightLevel, 0.66f, 1e-5f);
    struct Case {
        int a, b, c;
        int state;
    };
    // All three flags together give state 0, the middle one alone gives 1, either outer one alone
    // gives 2, and none gives -1.
    for (const Case& c : {Case{1, 1, 1, 0}, Case{0, 1, 0, 1}, Case{1, 0, 0, 2}, Case{0, 0, 1, 2}, Case{0, 0, 0, -1}}) {
        T()->mVoskelActive[0] = c.a;
        T()->mVoskelActive[1] = c.b;
        T()->mVoskelActive[2] = c.c;
        Frames(1);
        EXPECT_EQ(T()->mMusicState, c.state);
    }
}

TEST_F(HeskarraTest, Switch21AwardsGoal2WhenTheTrapHoldsThePlungedBallAlone) {
    // Has to come before Play, which loads the table: only then is the trap a real CPBTrap that
    // the cast below can find.
    gottlieb_rig::UsePlayfieldObjects();
    Play(1, gottlieb_rig::ObjectRows("Trap", "PB_OBJECTTYPE_TRAP"));
    auto* trap = dynamic_cast<CPBTrap*>(mTable->FindObject("Trap"));
    ASSERT_NE(trap, nullptr);
    auto* ball = dynamic_cast<CPBBall*>(mTable->mBalls[0]);
    ASSERT_NE(ball, nullptr);
    ball->Activate();
    mTable->OnPlungerRelease(ball);
    mTable->SetSwitch(21, 1);
    EXPECT_FALSE(HasGoal(2)) << "not in the trap";
    trap->TrapBall(ball);
    mTable->SetSwitch(21, 1);
    EXPECT_TRUE(HasGoal(2));
    // The plunged ball is forgotten after 4000 ms.
    ForgetGoals();
    mTable->OnPlungerRelease(ball);
    // At 16 ms a frame, 4000 ms are 250 frames, and one more passes the limit.
    Frames(251);
    EXPECT_EQ(T()->mPlungedBall, nullptr);
    mTable->SetSwitch(21, 1);
    EXPECT_FALSE(HasGoal(2));
}

// ---- The toys ----

class HeskarraToysTest : public ext_toy_fixture::ExtToyTest<CPBTableHeskarra> {};

TEST_F(HeskarraToysTest, TheHoleCatchesSpinsAndReleasesABallThenIgnoresItForASecond) {
    CPBBall* ball = Ball();
    ball->Activate();
    // The values are the centre (10, 20, 30), the catch chance, the starting radius, the shrink
    // per update and the holding time in ms.
    CPBUnique* never = Toy("HoleNever", kCBHeskarraHole, {10, 20, 30, 0, 50, 5, 200});
    CPBUnique* hole = Toy("Hole", kCBHeskarraHole, {10, 20, 30, 101, 50, 5, 200});
    field->Finish();
    Touch(never, ball);
    EXPECT_EQ(PBUnique_State<heskarra::HoleState>(never)->heldBall, nullptr) << "a chance of 0 never catches";
    // The touch is remembered even when the ball is not caught.
    EXPECT_EQ(PBUnique_State<heskarra::HoleState>(never)->lastBall, ball);
    Touch(hole, ball);
    auto* s = PBUnique_State<heskarra::HoleState>(hole);
    ASSERT_EQ(s->heldBall, ball);
    EXPECT_EQ(ball->mState, kPBBallCaptive);
    Updates(hole, 1);
    EXPECT_EQ(s->angle, 30);
    EXPECT_FLOAT_EQ(s->radius, 45.0f);
    EXPECT_FLOAT_EQ(s->speed, 31.0f);
    const CVector3 at = ball->GetPosition();
    EXPECT_NEAR(at.x - 10.0f, s->offset.x, 1e-3f);
    // The offset still uses the radius from before this update's shrink: 50 times the root of 2 is
    // about 70.7, where 45 would give 63.6.
    EXPECT_NEAR(std::sqrt(s->offset.x * s->offset.x + s->offset.y * s->offset.y), 50.0f * std::sqrt(2.0f), 1e-2f);
    Updates(hole, 12); // 200 ms: released at the centre
    EXPECT_EQ(s->heldBall, nullptr);
    EXPECT_EQ(ball->mState, kPBBallInPlay);
    EXPECT_FLOAT_EQ(ball->GetPosition().x, 10.0f);
    Touch(hole, ball);
    EXPECT_EQ(s->heldBall, nullptr) << "the released ball is ignored";
    // 63 updates of 16 ms are 1008 ms, the first count past the second during which the ball is
    // ignored; 62 would be 992.
    Updates(hole, 63);
    EXPECT_EQ(s->lastBall, nullptr);
    Touch(hole, ball);
    EXPECT_EQ(s->heldBall, ball);
    hole->onReset(hole, 2);
    EXPECT_EQ(s->heldBall, nullptr);
    // A reset frees the ball but keeps the values the hole was defined with.
    EXPECT_EQ(s->catchChance, 101);
}

TEST_F(HeskarraToysTest, AFlipBookFigurePlaysTwentyFramesOnceAndSetsItsMusicFlag) {
    CPBUnique* figure = Toy("Voskel", kCBHeskarraVoskel, {0, 0, 32, 1});
    field->Finish();
    auto* s = PBUnique_State<heskarra::FlipBookState>(figure);
    ASSERT_NE(s, nullptr);
    figure->onSolenoid(figure, 1, 7);
    EXPECT_EQ(table->mVoskelActive[1], 1);
    Updates(figure, 4); // 64 ms: two frames on
    EXPECT_EQ(s->frame, 2);
    figure->onSolenoid(figure, 1, 7);
    EXPECT_EQ(s->frame, 2) << "a coil while it animates does not restart it";
    // Together with the four updates before, 40 updates make 640 ms, which is 20 frames of 32 ms,
    // so the book is back at frame 0 and its flag is cleared.
    Updates(figure, 36);
    EXPECT_EQ(s->frame, 0);
    EXPECT_EQ(s->frameTimer, 0);
    EXPECT_EQ(table->mVoskelActive[1], 0);
    // A figure value outside 0..2 sets no flag.
    CPBUnique* stray = Toy("Stray", kCBHeskarraVoskel, {0, 0, 32, 7});
    // The value 7 would index past the flags 0 to 2, so the toy keeps -1 and the coil writes no
    // flag.
    stray->onSolenoid(stray, 1, 7);
    EXPECT_EQ(PBUnique_State<heskarra::FlipBookState>(stray)->flagIndex, -1);
}

TEST_F(HeskarraToysTest, TheWobblingFigureIsKickedByItsCoilAndSettlesOnItsSpring) {
    CPBUnique* figure = Toy("Figure", kCBHeskarraPopBumperVoskel, {0.9f, 0.1f, 0.05f});
    field->Finish();
    auto* s = PBUnique_State<heskarra::WobbleState>(figure);
    ASSERT_NE(s, nullptr);
    // A copy taken before the kick, for comparing with the pose after the swing.
    const CQuaternion rest = s->swing.rest;
    figure->onSolenoid(figure, 1, 3);
    // Tests only the length of the kick, which is the third value, 0.05, and leaves its direction
    // open.
    EXPECT_NEAR(std::sqrt(s->swing.velocity.x * s->swing.velocity.x + s->swing.velocity.y * s->swing.velocity.y), 0.05f, 1e-5f);
    Updates(figure, 1);
    EXPECT_NE(Facing(figure).x, rest.x);
    // 300 updates are 4.8 seconds at 16 ms each, enough for the swing to die down to within 0.0001
    // of rest.
    Updates(figure, 300);
    EXPECT_NEAR(Facing(figure).x, rest.x, 1e-4f);
    EXPECT_NEAR(Facing(figure).y, rest.y, 1e-4f);
}

} // namespace heskarra_test

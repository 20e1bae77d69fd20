// Sarnhollow (29, System 11): the commands chosen by the music, the sound board's reply to 64, the
// goal windows of sound commands, the rising figure's goal, the trap wall, the A button on switch
// 31, the two-row states; the falling and plain targets, the swirling hole and the rising figure.

#include "OtherRig.h"

#include "boards/Sys11Board.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "engine/Random.h"
#include "objects/CPBTrap.h"
#include "platform/ControllerState.h"
#include "support/tables/ExtToyFixture.h"
#include "support/tables/RomTableSmoke.h"
#include "table/CPBPlayerInfo.h"
#include "table/TableGlobals.h"
#include "tables/TableClasses.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/HoleSwirl.h"
#include "tables/other/Sarnhollow.h"

#include <vector>

namespace sarnhollow_test {

// Drives the table class through a simulated machine and checks the state it leaves behind. The
// first group of tests starts a game, writes display rows, the music of channel 3 and sound
// commands, steps the machine with Frames and then reads goals, switches and machine flags. The
// second group builds single toys from callback set names and calls their touch, solenoid and
// update hooks directly. Both depend on exact update counts, so the order of inputs and steps
// inside a test matters. Globals such as gSarnhollow, gCoinDoorControls and the player record
// outlive a test, which is why several tests set or restore them by hand.
const std::vector<uint16_t> kG9 = {0, 0, 0, 0, 0, 0x086D, 0x0873, 0x0079, 0x0039, 0x2209, 0x0877, 0x0038};
const std::vector<uint16_t> kG2 = {0, 0, 0, 0, 0, 0x0038, 0x2209, 0x083D, 0x0876, 0x2201, 0x086D};
// Goal 6 is a two-row text: this half goes to row 0 and kG6b to row 1. The zeros are blank cells
// and count, since the position of each word is part of the pattern.
const std::vector<uint16_t> kG6a = {0,      0, 0x220F, 0x003F, 0x003E, 0x2A0F, 0x0038,
                                    0x0079, 0, 0x086D, 0x0038, 0x2209, 0x220F, 0x0079};
const std::vector<uint16_t> kG6b = {0, 0,      0x2A0F, 0x003F, 0x1136, 0x003E, 0x086D,
                                    0, 0x086D, 0x003F, 0x80BF, 0x003F, 0x003F, 0x003F};
// The same four words three times, with one blank cell before each group. The tilt test writes it
// to both rows.
const std::vector<uint16_t> kTilt = {0,      0x2201, 0x2209, 0x0038, 0x2201, 0,      0x2201, 0x2209,
                                     0x0038, 0x2201, 0,      0x2201, 0x2209, 0x0038, 0x2201};

class SarnhollowTest : public other_rig::OtherRigTest<CPBTableSarnhollow> {};

TEST_F(SarnhollowTest, CommandsFollowTheMusicAndSixtyFourGetsTheReplyAtTheNextUpdate) {
    Play();
    struct Case {
        int command, music, answer;
    };
    // For 64 the answer is 512 plus the music, so 20 gives 532 and 0 gives 512. The high commands
    // get an offset chosen by the music instead: 140 + 512 = 652 at music 0, 130 + 768 = 898 at
    // 67, 200 + 1280 = 1480 at 21. At music 0, 129 and 256 come back unchanged, which pins both
    // edges of the range. Music without a rule, such as 69 or 6 for 140, leaves the command as it
    // was.
    const Case cases[] = {{64, 20, 532},   {64, 0, 512},    {65, 4, 13},   {65, 5, 14},   {65, 71, 18},
                          {65, 3, 65},     {66, 8, 16},     {66, 27, 19},  {66, 4, 66},   {68, 9, 21},
                          {68, 8, 68},     {140, 68, 1420}, {140, 0, 652}, {255, 2, 767}, {130, 67, 898},
                          {200, 21, 1480}, {140, 69, 140},  {140, 6, 140}, {129, 0, 129}, {256, 0, 256}};
    for (const Case& c : cases) {
        SetChannel(3, c.music);
        EXPECT_EQ(mTable->FilterSoundCommand(c.command), c.answer) << c.command << " by " << c.music;
    }
    // A value other than 0, so that the reply byte 0 written by the next update can be told from a
    // reply never sent.
    Sys11_SoundReply = 0xAA;
    SetChannel(3, 20);
    mTable->FilterSoundCommand(64);
    // The filter only arms the countdown. The reply itself is written by the update that brings it
    // to 0.
    EXPECT_EQ(gSarnhollow.replyCountdown, 1);
    Frames(1);
    EXPECT_EQ(Sys11_SoundReply, 0) << "byte 0 reached the machine";
    EXPECT_EQ(gSarnhollow.replyCountdown, 0);
    gSarnhollow.replyCountdown = 5;
    ForgetGoals();
    EXPECT_EQ(gSarnhollow.replyCountdown, 0) << "a goal reset clears it";
}

TEST_F(SarnhollowTest, SoundCommandsOpenWindowsOfTwoHundredFortyUpdates) {
    Play();
    mTable->OnSoundCommand(1420); // 140 played by the music: no window of its own
    mTable->OnSoundCommand(910);  // 142 played by the music
    // 910 is 142 + 768, so the window opens for the command number after the filter has shifted
    // it, not for the plain 142.
    EXPECT_EQ(mTable->mGoalProgress[3], 240);
    // The text appears just before update number 240 or 241 after the command. At 240 the window
    // is still open and goal 2 is recorded; one update later it is not.
    for (int after : {240, 241}) {
        ForgetGoals();
        // Blanks the row before the command, so that the text left by the first pass cannot record
        // the goal early in the second.
        Row({});
        mTable->OnSoundCommand(52);
        Frames(after - 1);
        Row(kG2);
        Frames(1);
        EXPECT_EQ(HasGoal(2), after == 240) << after;
    }
    Row({});
    // Window 9 records goal 4 as well, with 4's own window closed.
    ForgetGoals();
    mTable->OnSoundCommand(178);
    Row(kG9);
    Row(kG9, 1);
    Frames(1);
    EXPECT_TRUE(HasGoal(9));
    EXPECT_TRUE(HasGoal(4));
    // Goal 6 needs no window; a done goal opens none.
    Row(kG6a);
    Row(kG6b, 1);
    Frames(1);
    EXPECT_TRUE(HasGoal(6));
    // With its progress at 0 goal 1 has no open window, so the music alone must satisfy the check.
    mTable->mGoalProgress[1] = 0;
    SetChannel(3, 67);
    T()->ThrummockGoalCheck();
    EXPECT_TRUE(HasGoal(1)) << "the figure rose while the music played 67";
    mTable->OnSoundCommand(163);
    // Goal 1 was recorded just above, so the command must leave its progress at 0 instead of
    // starting a new window.
    EXPECT_EQ(mTable->mGoalProgress[1], 0);
}

TEST_F(SarnhollowTest, TheFigureGoalNeedsTheMusicOrTheMultiballCamera) {
    Play();
    struct Case {
        int music, camera;
        bool recorded;
    };
    // Music 4 and 69 each allow the goal with the camera off, music 0 and 6 do not, and the camera
    // flag is enough with no music at all.
    for (const Case& c :
         {Case{0, 0, false}, Case{6, 0, false}, Case{4, 0, true}, Case{69, 0, true}, Case{0, 1, true}}) {
        ForgetGoals();
        SetChannel(3, c.music);
        CPBPlayerInfo::Instance()->Record(0).multiballCamera = c.camera;
        // A nonzero start shows both outcomes: a recorded goal clears its progress to 0, a refused
        // one leaves the 100 untouched.
        mTable->mGoalProgress[1] = 100;
        T()->ThrummockGoalCheck();
        EXPECT_EQ(HasGoal(1), c.recorded) << c.music << "/" << c.camera;
        EXPECT_EQ(mTable->mGoalProgress[1], c.recorded ? 0 : 100);
    }
    // The last case leaves the flag set in a shared instance, so it is cleared here to keep it
    // from allowing goal 1 in a later test.
    CPBPlayerInfo::Instance()->Record(0).multiballCamera = 0;
}

TEST_F(SarnhollowTest, TiltAndGameOverNeedBothRowsAndTheAttractTextStartsTheInitials) {
    Play();
    Row(kTilt);
    Frames(1);
    EXPECT_EQ(gTilted, 0) << "row 1 blank";
    Row(kTilt, 1);
    Frames(1);
    EXPECT_EQ(gTilted, 1);
    // Both rows are blanked so that the tilt text is gone before the next texts are matched.
    Row({});
    Row({}, 1);
    EmuHW.MachineEnterInitials = 0;
    // This text is matched on row 0 with row 1 blank, unlike the tilt and the game over, which
    // need both rows.
    Row({0, 0x0079, 0x1136, 0x2201, 0x0079, 0x1873, 0, 0x2209, 0x1136, 0x2209, 0x2201, 0x2209, 0x0877, 0x0038,
         0x086D});
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    Row({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x083D, 0x0877, 0x0536, 0x0079});
    Row({0x003F, 0x4430, 0x0079, 0x1873}, 1);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    // The game over text also ends the entry of initials that the text before it had started.
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
}

TEST_F(SarnhollowTest, TheWallStaysSolidNineUpdatesAfterTheTrapAndSolenoidSixStretchesIt) {
    // Loads with real ball objects, because the trap has to hold a CPBBall and the casts below
    // would otherwise give null.
    ASSERT_EQ(LoadWithRealBalls(3, rom_table_smoke::SmokeObject("WendripTrap", "PB_OBJECTTYPE_TRAP")), 1)
        << mTrace.Text();
    UseTimeline();
    StartGame();
    auto* trap = dynamic_cast<CPBTrap*>(T()->mTrap);
    ASSERT_NE(trap, nullptr);
    auto* ball = dynamic_cast<CPBBall*>(mTable->mBalls[0]);
    ASSERT_NE(ball, nullptr);
    ball->Activate();
    trap->TrapBall(ball);
    Frames(3);
    // Three updates have passed and the countdown is still 9: it is loaded again while the trap
    // holds the ball and starts to run only after the release.
    EXPECT_EQ(T()->mWallCountdown, 9);
    trap->ReleaseBall();
    ball->mState = kPBBallInPlay;
    // Eight updates take the countdown from 9 to 1, so the wall is still solid here. The ninth
    // brings it to 0.
    Frames(8);
    EXPECT_EQ(T()->mWallCountdown, 1);
    Frames(1);
    EXPECT_EQ(T()->mWallCountdown, 0) << "passable in the ninth update";
    mTable->OnSolenoid(6, 1);
    EXPECT_EQ(T()->mWallCountdown, 10) << "a countdown runs again";
    // A new game must clear the 10 just set, or the wall would start the game solid.
    ASSERT_EQ(mTable->StartNewGame(1), 1);
    EXPECT_EQ(T()->mWallCountdown, 0);
}

TEST_F(SarnhollowTest, TheAButtonHoldsSwitchThirtyOneOnlyWithTheCoinDoorControls) {
    Play();
    // The latch holds the button state last passed to the switch. It lives in a global, so it is
    // cleared to start from a released button.
    gSarnhollow.aButtonLatch = 0;
    gCoinDoorControls = 0;
    // The switch is opened first, so that a closed reading later can only come from the button.
    Emu_SetSwitch(31, 0); // the rig's first trough switch
    gMergedController.mHeld = BUTTON_A;
    Frames(1);
    EXPECT_EQ(Emu_GetSwitch(31), 0);
    gCoinDoorControls = 1;
    Frames(1);
    EXPECT_EQ(Emu_GetSwitch(31), 1);
    gCoinDoorControls = 0;
    // The button is released while the option is off, so the release is not passed on and the
    // switch stays closed. When the option comes back, the next update sees the difference from
    // the latch and opens the switch.
    gMergedController.mHeld = 0;
    Frames(1);
    EXPECT_EQ(Emu_GetSwitch(31), 1) << "the option went off with the button held";
    gCoinDoorControls = 1;
    Frames(1);
    EXPECT_EQ(Emu_GetSwitch(31), 0);
    gCoinDoorControls = 0;
    EXPECT_NE(TableClasses_Find("CPBTableSarnhollow"), nullptr);
}

class SarnhollowToyTest : public ext_toy_fixture::ExtToyTest<CPBTableSarnhollow> {
protected:
    // A random state whose next draw of 0 to 100 catches (below 50) or refuses.
    static void SeedFor(bool caught) {
        // Tries seeds in order until the first draw falls on the wanted side. The modulo gives 0
        // to 100, so 0 to 49 catch and 50 to 100 refuse. That draw uses up the state, so the seed
        // is set again and the hole's next draw repeats the same number.
        for (uint32_t seed = 1;; ++seed) {
            RandomSeed(seed);
            if ((RandomNext() % 101 < 50) == caught) {
                RandomSeed(seed);
                return;
            }
        }
    }
};

TEST_F(SarnhollowToyTest, TheFlipTargetFallsClosesItsSwitchAndStandsUpOnItsSolenoid) {
    // Down limit -60, fall 1, rest 2, bounce 0.5, kick 12, reference speed 5.
    table->mBallSpeedLimit = 25.0f;
    // The plain target made below names this toy in its links, so this one is built first. Its
    // switch is 44 and the plain target's is 45, which lets the two be checked apart.
    CPBUnique* flip = ToyWith("Flip", kCBSarnhollowFlipTarget, {-60, 1, 2, 0.5f, 12, 5}, {}, {}, 44);
    auto* s = PBUnique_State<SarnhollowFlipTargetState>(flip);
    ASSERT_NE(s, nullptr);
    CPBUnique* plain = ToyWith("Plain", kCBSarnhollowTarget, {}, {"Flip"}, {}, 45);
    MakeBall();
    auto* ball = static_cast<CPBBall*>(table->mBalls[0]);
    // The ball meets the plain target at 25, the table's speed limit, and the hit is passed to the
    // linked flip target. There the limit gives the full kick of 12 and the reference speed 5
    // gives a kick of 1. A falling target has a negative speed and angle.
    Touch(plain, ball, {0, -25, 0});
    EXPECT_EQ(Emu_GetSwitch(45), 1) << "the plain target's pulse";
    EXPECT_FLOAT_EQ(s->speed, -12.0f) << "the top speed kicks at p4";
    EXPECT_EQ(s->phase, kSarnhollowFlipMoving);
    int updates = 0;
    while (s->phase == kSarnhollowFlipMoving && updates < 100) Updates(flip, 1), ++updates;
    // The fall ends exactly at the limit of -60, even if the last step would pass it, and closes
    // the switch in the same move. The bound of 100 updates keeps a target that never lands from
    // hanging the test.
    EXPECT_EQ(s->phase, kSarnhollowFlipDown);
    EXPECT_FLOAT_EQ(s->angle, -60.0f);
    EXPECT_EQ(Emu_GetSwitch(44), 1);
    EXPECT_FLOAT_EQ(Rotation(flip).y, -60.0f);
    // A hit while down knocks it to its limit again.
    Touch(flip, ball, {0, 5, 0});
    EXPECT_FLOAT_EQ(s->speed, -1.0f) << "the reference speed kicks at 1";
    Updates(flip, 1);
    EXPECT_EQ(s->phase, kSarnhollowFlipDown);
    flip->onSolenoid(flip, 0, 0);
    EXPECT_EQ(s->phase, kSarnhollowFlipDown) << "solenoid off changes nothing";
    // Raised at a p4 too small to reach upright (9 + 8 + ... + 1 < 60 degrees) it falls back.
    s->kickSpeed = 10.0f;
    flip->onSolenoid(flip, 1, 0);
    EXPECT_EQ(Emu_GetSwitch(44), 0);
    Updates(flip, 9);
    // Each update takes 1 off the speed before moving, so a kick of 10 moves it 9 + 8 + ... + 1 =
    // 45 degrees in nine updates, from -60 to -15. The speed is then 0 and the next update starts
    // the fall.
    EXPECT_FLOAT_EQ(s->angle, -15.0f);
    for (updates = 0; s->phase == kSarnhollowFlipMoving && updates < 100; ++updates) Updates(flip, 1);
    EXPECT_EQ(s->phase, kSarnhollowFlipDown);
    EXPECT_EQ(Emu_GetSwitch(44), 1) << "closed again";
    // Raised at 12: upright at speed 4 it bounces on (x p3) and rests at speed 1, opening the switch.
    s->kickSpeed = 12.0f;
    // From 12 the first seven updates add 11 + 10 + ... + 5 = 56 degrees and the eighth adds the
    // last 4, so it arrives upright at speed 4.
    flip->onSolenoid(flip, 1, 0);
    EXPECT_EQ(s->phase, kSarnhollowFlipMoving);
    EXPECT_EQ(Emu_GetSwitch(44), 0);
    bool bounced = false;
    for (updates = 0; s->phase == kSarnhollowFlipMoving && updates < 500; ++updates) {
        Updates(flip, 1);
        // An angle of exactly 0 while the phase is still moving is the bounce: upright, but not
        // yet slow enough to rest.
        if (s->angle == 0.0f && s->phase == kSarnhollowFlipMoving) bounced = true;
    }
    EXPECT_TRUE(bounced);
    EXPECT_EQ(s->phase, kSarnhollowFlipUp);
    EXPECT_EQ(Emu_GetSwitch(44), 0);
    // A table whose top speed is the reference speed kicks at 1 degree, not by a zero division.
    table->mBallSpeedLimit = 5.0f;
    Touch(flip, ball, {0, 20, 0});
    EXPECT_FLOAT_EQ(s->speed, -1.0f);
}

TEST_F(SarnhollowToyTest, TheHoleSwirlsOneBallAloneAndIgnoresARefusedBallForASecond) {
    CPBUnique* hole = Toy("Hole", kCBSarnhollowHole, {10, 20, 30});
    auto* s = PBUnique_State<HoleSwirlState>(hole);
    ASSERT_NE(s, nullptr);
    CPBBall* ball = BallInPlay();
    CPBBall* other = BallInPlay();
    // The draw would catch, so the refusal can only come from the second active ball.
    SeedFor(true);
    Touch(hole, ball);
    EXPECT_EQ(s->heldBall, nullptr) << "two balls active";
    other->Deactivate();
    SeedFor(false);
    Touch(hole, ball);
    EXPECT_EQ(s->heldBall, nullptr);
    // A refused ball is remembered as well, so it does not get a new draw at each touch while it
    // rolls over the hole.
    EXPECT_EQ(s->lastBall, ball);
    SeedFor(true);
    Touch(hole, ball);
    EXPECT_EQ(s->heldBall, nullptr) << "ignored";
    // At 16 ms an update, 62 updates would be 992 ms. The 63rd passes one second and the ball is
    // forgotten.
    Updates(hole, 63); // 1008 ms
    EXPECT_EQ(s->lastBall, nullptr);
    // No new seed is set here. The catching draw prepared before the ignored touch must still be
    // waiting, so neither that touch nor the updates may spend it.
    Touch(hole, ball);
    ASSERT_EQ(s->heldBall, ball);
    EXPECT_EQ(ball->mState, kPBBallCaptive);
    Updates(hole, 56);
    EXPECT_EQ(s->heldBall, ball) << "spun 56 updates";
    // The 57th update lets the ball go with no sideways speed and remembers it, so the hole does
    // not catch it again at once.
    Updates(hole, 1);
    EXPECT_EQ(s->heldBall, nullptr);
    EXPECT_EQ(ball->mState, kPBBallInPlay);
    EXPECT_EQ(ball->mVelocity.x, 0.0f);
    EXPECT_EQ(ball->mVelocity.y, 0.0f);
    EXPECT_EQ(s->lastBall, ball);
}

TEST_F(SarnhollowToyTest, TheFigureRisesOnItsSolenoidAndSinksFourUpdatesAfterIt) {
    CPBUnique* figure = Toy("Figure", kCBSarnhollowThrummock, {10, 2.5f}, nullptr, {0, 0, 50});
    auto* s = PBUnique_State<SarnhollowThrummockState>(figure);
    ASSERT_NE(s, nullptr);
    figure->onSolenoid(figure, 1, 0);
    Updates(figure, 3);
    // Travel 10 at 2.5 an update: three updates lift it from 50 to 57.5 and the fourth reaches 60,
    // where it stays up.
    EXPECT_FLOAT_EQ(At(figure).z, 57.5f);
    Updates(figure, 1);
    EXPECT_EQ(s->phase, kSarnhollowFigureUp);
    EXPECT_FLOAT_EQ(At(figure).z, 60.0f);
    figure->onSolenoid(figure, 0, 0);
    // Switching off starts a countdown of four updates. Switching on again before it ends does not
    // cancel it, so the figure still sinks at the fourth.
    figure->onSolenoid(figure, 1, 0);
    EXPECT_EQ(s->phase, kSarnhollowFigureUp) << "on while up changes nothing";
    Updates(figure, 3);
    EXPECT_EQ(s->phase, kSarnhollowFigureUp);
    Updates(figure, 1);
    EXPECT_EQ(s->phase, kSarnhollowFigureSinking) << "the countdown ran out anyway";
    Updates(figure, 1);
    figure->onSolenoid(figure, 1, 0);
    EXPECT_EQ(s->phase, kSarnhollowFigureRising) << "rises again while sinking";
    // The goal check runs at each start of a rise.
    table->mGoalProgress[1] = 0;
    CPBPlayerInfo::Instance()->Record(0).multiballCamera = 1;
    figure->onSolenoid(figure, 1, 0);
    EXPECT_EQ(table->mGoalCompleted[1], 1);
    CPBPlayerInfo::Instance()->Record(0).multiballCamera = 0;
    // A negative travel rests that much higher and moves down.
    CPBUnique* inverted = Toy("Inverted", kCBSarnhollowThrummock, {-10, 5}, nullptr, {0, 0, 50});
    // Travel -10 places it at 50 + 10 = 60 at rest. Two updates of 5 then bring it down to 50, the
    // position given in its definition.
    EXPECT_FLOAT_EQ(At(inverted).z, 60.0f);
    inverted->onSolenoid(inverted, 1, 0);
    Updates(inverted, 2);
    EXPECT_FLOAT_EQ(At(inverted).z, 50.0f);
}

} // namespace sarnhollow_test

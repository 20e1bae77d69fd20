// Larkspindle: the gear lever's input, the video-mode camera, the gate on sound commands 192 to
// 197, tilt, match and game end with the attract music, the initials after a ball, the launch,
// and the ten goals.

#include "support/tables/RomTableRig.h"

#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "platform/ControllerState.h"
#include "platform/ProgramEntry.h"
#include "table/CPBPlayerInfo.h"
#include "tables/wpc/Larkspindle.h"

namespace larkspindle_test {

// Each test starts a game with Play, then feeds the table through the rig's timeline: display
// texts, pictures, a lamp and sounds are queued for a frame and take effect when Frames runs the
// updates. Sound commands, solenoids, switch 77 and launches go straight to the table's methods
// instead. The results are read back from the table's fields, the emulated switches, the recorded
// goals and globals such as EmuHW. Keys, sticks and the controller index live outside the table,
// so the fixture puts them back after each test.
constexpr const char kLeverRows[] =
    "Table = PBObject:PlungerLever\nObject, PB_OBJECTTYPE_UNIQUE, 1\nTableEnd = PBObject:PlungerLever\n";

class LarkspindleTest : public rom_table_rig::RomRigTest<CPBTableLarkspindle> {
protected:
    // Runs before the base class takes its own state down. A key, stick or controller index left
    // set would move the lever in the next test.
    void TearDown() override {
        std::memset(gKeyDown, 0, sizeof gKeyDown);
        for (ControllerState& pad : gControllers) pad.mRightStick[1] = 0.0f;
        // -1 leaves player 0 without a controller; the lever test sets it to 0 to make the stick
        // count.
        CPBPlayerInfo::Instance()->Record(0).controllerIndex = -1;
        RomRigTest::TearDown();
    }
    // Queues the text for the given frame; nothing reads it until Frames runs that update.
    void Show(int frame, const std::string& text) { ShowAt(frame, 0x386, text); }
    // Shows a text and runs one update.
    void Step(const char* text) {
        Show(timeline.Frame(), text);
        Frames(1);
    }
    // Channel 3 keeps the command until it is set again, so a test that uses it has to clear it at
    // the end.
    static void Music(int command) { SetChannel(3, command); }
};

TEST_F(LarkspindleTest, SoundCommands192To197PlayOnlyAfter180) {
    struct Case {
        int command, answer;
    };
    // The order matters, because the filter keeps state between calls: 192, 196 and 197 are
    // swallowed (answer 0) before 180 and come back unchanged after it. 193 is swallowed even
    // then, while 191 and 198, just outside the range, pass.
    const Case cases[] = {{192, 0},   {196, 0},   {197, 0}, {180, 180}, {192, 192},
                          {196, 196}, {197, 197}, {193, 0}, {191, 191}, {198, 198}};
    Play();
    for (const Case& c : cases) EXPECT_EQ(T()->FilterSoundCommand(c.command), c.answer) << c.command;
}

TEST_F(LarkspindleTest, TheLeverFollowsTheBindingsAndTheRightStickOncePerPush) {
    // The rows define the lever object; the table needs it for mPlungerLever to be set.
    Play(1, kLeverRows);
    ASSERT_NE(T()->mPlungerLever, nullptr);
    PBSaveImage* save = CPBSaveData::Image();
    // A binding is a device flag combined with a key code, and the same code is the index into
    // gKeyDown below.
    save->keyBindings[kActionExtraLeft] = kBindingKey | 0x41;
    save->keyBindings[kActionExtraRight] = kBindingKey | 0x42;
    save->keyBindings[kActionLaunch] = kBindingKey | 0x43;
    gKeyDown[0x41] = 1;
    Frames(1);
    EXPECT_EQ(Emu_GetSwitch(33), 1);
    // This latch remembers that the push was already sent, which is why the switch can fall back
    // to 0 while the key is still down.
    EXPECT_EQ(T()->mLeverForwardHeld, 1);
    Frames(10); // the pulse ends and the held key fires no second push
    EXPECT_EQ(Emu_GetSwitch(33), 0);
    gKeyDown[0x41] = 0;
    // One update with the key up clears the latch; without it the next key would not count as a
    // new push.
    Frames(1);
    EXPECT_EQ(T()->mLeverForwardHeld, 0);
    gKeyDown[0x43] = 1; // the launch binding pushes too
    Frames(1);
    EXPECT_EQ(Emu_GetSwitch(33), 1);
    // The stick pushed up pulls the lever back and cancels the keyboard's push.
    CPBPlayerInfo::Instance()->Record(0).controllerIndex = 0;
    const int pad = 0;
    gControllers[pad].mRightStick[1] = -0.5f;
    Frames(1);
    EXPECT_EQ(Emu_GetSwitch(34), 1);
    // The launch key is still down here, so the stick wins over a held key and does not merely
    // follow its release.
    EXPECT_EQ(T()->mLeverForwardHeld, 0);
    EXPECT_EQ(T()->mLeverBackHeld, 1);
    gControllers[pad].mRightStick[1] = 0.0f;
    gKeyDown[0x43] = 0;
    // Lets the pulse on switch 34 run out and the latches clear, so that the 0 expected below is
    // not confused with the earlier pull.
    Frames(10);
    // While the machine asks for initials the lever stays.
    EmuHW.MachineEnterInitials = 1;
    gKeyDown[0x42] = 1;
    Frames(1);
    EXPECT_EQ(Emu_GetSwitch(34), 0);
    EmuHW.MachineEnterInitials = 0;
    // The key was never released. It was not latched while initials were being asked for, so it
    // counts as a fresh pull as soon as they end.
    Frames(1);
    EXPECT_EQ(Emu_GetSwitch(34), 1);
}

TEST_F(LarkspindleTest, TheVideoModeTakesTheCameraUntilSolenoid9) {
    Play();
    // Starts from a mode other than 9, so that the switch to the video camera can be seen.
    T()->mCameraMode = 1;
    Step("VIDEO MODE");
    Step("IS LIT");
    // VIDEO MODE alone is not the cue: the text after it decides, and IS LIT merely announces the
    // mode.
    EXPECT_EQ(T()->mVideoModeCamera, 0);
    Step("VIDEO MODE");
    Step("SHOOT RAMP");
    EXPECT_EQ(T()->mVideoModeCamera, 1);
    EXPECT_EQ(T()->mCameraMode, 9);
    // Solenoid 9 ends the mode and gives back the camera that player 0 has chosen.
    T()->OnSolenoid(9, 1);
    EXPECT_EQ(T()->mVideoModeCamera, 0);
    EXPECT_EQ(T()->mCameraMode, CPBPlayerInfo::Instance()->GetCameraMode(0));
    // With a ball in play nothing switches.
    Ball(0)->mState = kPBBallInPlay;
    Step("STEER LEFT AND RIGHT");
    EXPECT_EQ(T()->mVideoModeCamera, 0);
    // With the ball gone the same steering text takes the camera, so it was the ball in play that
    // blocked it above.
    Ball(0)->mState = kPBBallNone;
    Step("STEER LEFT AND RIGHT");
    EXPECT_EQ(T()->mVideoModeCamera, 1);
}

// Goals 0 and 1 need a picture alone, goals 5 and 6 a picture together with a total, and goal 3 a
// lamp that stays lit.
TEST_F(LarkspindleTest, PicturesTotalsAndALampRecordGoals) {
    Play();
    ShowPicture(0, CPBTableLarkspindle::Picture('A'));
    Frames(1);
    EXPECT_TRUE(HasGoal(0));
    ShowPicture(1, CPBTableLarkspindle::Picture('B'));
    Frames(1);
    EXPECT_TRUE(HasGoal(1));
    struct Case {
        char picture;
        const char* total;
        int goal;
        bool recorded;
    };
    // The limits are inclusive: 50,000,000 for picture C and 15,000,000 for D, and one point group
    // lower (49,999,999) records nothing. The number counts with or without "TOTAL =", while a
    // text without a number fails.
    const Case cases[] = {
        {'C', "TOTAL = 50,000,000", 5, true},  {'C', "TOTAL = 49,999,999", 5, false},
        {'C', "60,000,000", 5, true},          {'D', "15,000,000", 6, true},
        {'D', "TOTAL = 14,999,999", 6, false}, {'D', "SECRET", 6, false},
    };
    for (const Case& c : cases) {
        // Goals stay recorded until forgotten, so a success in one row would otherwise hide a
        // failure in the next.
        ForgetGoals();
        DotPicture top = CPBTableLarkspindle::Picture(c.picture);
        DotPicture_Text(top, "TOTAL", 10, 20, 1, 2); // the total line below is not compared
        // Picture and total are queued for the same frame, because one update has to see both.
        ShowPicture(timeline.Frame(), top);
        Show(timeline.Frame(), c.total);
        Frames(1);
        EXPECT_EQ(HasGoal(c.goal), c.recorded) << c.picture << " " << c.total;
    }
    ForgetGoals();
    timeline.Lamp(timeline.Frame(), 33, true);
    // The count has to exceed 180: after exactly 180 lit updates the goal is still missing, and
    // the 181st records it.
    Frames(180);
    EXPECT_FALSE(HasGoal(3));
    Frames(1);
    EXPECT_TRUE(HasGoal(3)) << "lit for more than 180 updates";
}

TEST_F(LarkspindleTest, TextSequencesMustFollowEachOther) {
    struct Case {
        std::vector<const char*> texts;
        int goal;
        bool recorded;
    };
    // The closing text has to come directly after the opening one. Repeating the opening text does
    // no harm, but another text in between breaks the pair. The combo needs at least 10,000,000,
    // so 9,999,999 fails.
    const Case cases[] = {
        {{"YOU ARE THE", "LOOP CHAMPION"}, 2, true},
        {{"YOU ARE THE", "YOU ARE THE", "LOOP CHAMPION"}, 2, true},
        {{"YOU ARE THE", "SCORE", "LOOP CHAMPION"}, 2, false},
        {{"SUPER JACKPOT", "150,000,000"}, 9, true},
        {{"SUPER JACKPOT", "SHOOT AGAIN", "150,000,000"}, 9, false},
        {{"TWO-WAY COMBO", "12,000,000"}, 8, true},
        {{"TWO-WAY COMBO", "TOTAL = 10,000,000"}, 8, true},
        {{"TWO-WAY COMBO", "9,999,999"}, 8, false},
        {{"TWO-WAY COMBO", "NO TOTAL", "12,000,000"}, 8, false}, // the chance is used up
    };
    Play();
    for (const Case& c : cases) {
        ForgetGoals();
        // Puts an update between two cases, so the last text of one does not stand directly before
        // the first text of the next.
        Step("");
        for (const char* text : c.texts) Step(text);
        EXPECT_EQ(HasGoal(c.goal), c.recorded) << c.texts.front() << " .. " << c.texts.back();
    }
}

TEST_F(LarkspindleTest, TheHelicopterBonusCountsInItsWindowOnly) {
    Play();
    Step("HELICOPTER BONUS");
    Step("20,000,000");
    EXPECT_FALSE(HasGoal(7)) << "switch 77 first";
    T()->SetSwitch(77, 1);
    // Switch 77 starts a countdown in updates; the texts shown before it recorded nothing because
    // the window was 0.
    EXPECT_EQ(T()->mHelicopterWindow, 600);
    Step("HELICOPTER BONUS");
    Step("20,000,000");
    EXPECT_TRUE(HasGoal(7));
    // Recording the goal closes the window early, so each further bonus needs switch 77 again.
    EXPECT_EQ(T()->mHelicopterWindow, 0);
    ForgetGoals();
    T()->SetSwitch(77, 1);
    T()->OnSolenoid(9, 1);
    Step("HELICOPTER BONUS");
    Step("20,000,000");
    EXPECT_FALSE(HasGoal(7)) << "solenoid 9 closed the window";
    T()->SetSwitch(77, 1);
    // Runs the countdown from 600 down to 0, after which the texts come too late.
    Frames(600);
    Step("HELICOPTER BONUS");
    Step("20,000,000");
    EXPECT_FALSE(HasGoal(7)) << "600 updates later";
}

TEST_F(LarkspindleTest, MultiballAndItsSoundRecordGoal4) {
    Play();
    // Two balls are the highest count that must not be taken for multiball; the third one below
    // records the goal.
    for (int i = 0; i < 2; ++i) Ball(i)->mState = kPBBallInPlay;
    Frames(1);
    EXPECT_FALSE(HasGoal(4));
    Ball(2)->mState = kPBBallInPlay;
    Frames(1);
    EXPECT_TRUE(HasGoal(4));
    ForgetGoals();
    timeline.Sound(timeline.Frame(), 145);
    Frames(1);
    EXPECT_TRUE(HasGoal(4));
}

TEST_F(LarkspindleTest, AMatchEndsTheGameWhenTheAttractMusicPlays240UpdatesLater) {
    Play();
    Step("MATCH");
    Show(timeline.Frame(), "12");
    // The music is set after MATCH was seen and while another text is showing, so the countdown
    // does not depend on MATCH staying on the display.
    Music(8);
    // The Step above already ran the first update, so 1 + 238 = 239 updates have passed and the
    // game has one left.
    Frames(238);
    EXPECT_EQ(EmuHW.MachineGameOver, 0);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineGameOver, 1) << "the 240th update";
    EXPECT_EQ(gGameStarted, 0);
    // Without the attract music the game goes on.
    StartGame();
    EmuHW.MachineGameOver = 0;
    Music(5);
    Step("MATCH");
    // 251 updates after MATCH are well past 240, so here it is the music, command 5 instead of 8,
    // that keeps the game going.
    Frames(250);
    EXPECT_EQ(EmuHW.MachineGameOver, 0);
    // The GAME OVER text ends the game in one update, without the countdown and without the
    // attract music.
    Step("GAME OVER");
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    Music(0);
}

TEST_F(LarkspindleTest, InitialsAndTheLoopChampionAfterTheLastBall) {
    Play();
    Step("ACE DRIVER");
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0) << "a ball has not ended";
    Ball(0)->mState = kPBBallNone;
    // The drain sets mBallEnded, which the texts for initials depend on; the same kind of text was
    // ignored before it.
    T()->OnBallDrained(Ball(0));
    EXPECT_EQ(T()->mBallEnded, 1);
    Step("FAHRER-ASS");
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    // The flag stays set until something clears it, so the test does so to see the second request.
    EmuHW.MachineEnterInitials = 0;
    Step("PLAYER 2");
    EXPECT_EQ(T()->mPlayerTextSeen, 1);
    // After a PLAYER text, LOOP CHAMPION asks for initials, uses up mPlayerTextSeen and records
    // goal 2 as well.
    Step("LOOP CHAMPION");
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    EXPECT_EQ(T()->mPlayerTextSeen, 0);
    EXPECT_TRUE(HasGoal(2));
    // A launch begins the next ball.
    T()->LaunchBall(nullptr);
    EXPECT_EQ(T()->mBallEnded, 0);
}

TEST_F(LarkspindleTest, ALaunchTakesATrappingBallButNotOneInPlayOrHeld) {
    Play();
    Ball(0)->mState = kPBBallInPlay;
    Ball(1)->mState = kPBBallCaptive;
    Ball(2)->mState = kPBBallTrapping;
    T()->LaunchBall(nullptr);
    // The ball is taken by its state, not by its index: 0 is in play and 1 is captive, so the
    // launch goes on to 2.
    EXPECT_EQ(T()->mLaunchState, 2);
    EXPECT_EQ(Ball(2)->activations, 1);
    Ball(2)->mState = kPBBallCaptive;
    // Comparing the sum over the three balls shows an activation of any of them, whichever the
    // launch might pick.
    const int before = Ball(0)->activations + Ball(1)->activations + Ball(2)->activations;
    EXPECT_EQ(T()->LaunchBall(nullptr), 1) << "every ball in play or held";
    EXPECT_EQ(Ball(0)->activations + Ball(1)->activations + Ball(2)->activations, before);
}

TEST_F(LarkspindleTest, TheTiltFollowsTheDisplayInAStartedGame) {
    Play(2);
    Step("TILT");
    EXPECT_EQ(gTilted, 1);
    EXPECT_EQ(T()->mAddPlayersRequest, 0);
    // Solenoid 12 while the camera is in its plunger mode (3) takes the default camera.
    T()->mCameraMode = 3;
    T()->OnSolenoid(12, 1);
    // Mode 9 is the same one the video mode switches to.
    EXPECT_EQ(T()->mCameraMode, 9);
}

} // namespace larkspindle_test

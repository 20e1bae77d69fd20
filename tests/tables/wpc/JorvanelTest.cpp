// Jorvanel: its display-state detector and the tilt sound, the sound board's replies to command 48,
// the two plays of command 49, the patched rows, the picture and sound goals, the tracked ball and
// the voices after a pause; its reel toy and the reel's slot on a fixture playfield.

#include "support/tables/ExtToyFixture.h"
#include "support/tables/RomTableRig.h"

#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/PBObjectKit.h"
#include "tables/wpc/Jorvanel.h"
#include "tables/wpc/JorvanelToys.h"

#include <cmath>

namespace jorvanel_test {

// Each test starts from a freshly set up rig. Those that need a running game begin with Play,
// while the detector test loads the class and the timeline itself so that it can look at the table
// before a game.
class JorvanelTest : public rom_table_rig::RomRigTest<CPBTableJorvanel> {
protected:
    void SetUp() override {
        RomRigTest::SetUp();
        // gGlobals belongs to the class and not to one table, so what an earlier test left in it
        // would otherwise carry over into the next.
        CPBTableJorvanel::gGlobals.Reset();
    }
    void Show(int frame, const std::string& text) { ShowAt(frame, 0x326, text); }
};

TEST_F(JorvanelTest, TheDetectorWaitsForAGameAndTakesTheTiltSound) {
    ASSERT_EQ(LoadClass(), 1) << mTrace.Text();
    UseTimeline();
    // With no game running the text must be ignored. The blank display after the start then shows
    // that the earlier TILT was not kept for later.
    gGameRunning = 0;
    Show(0, "TILT");
    EXPECT_EQ(T()->ShowsState(kRomStateTilt), 0) << "no game";
    StartGame();
    gGameRunning = 1;
    Show(timeline.Frame(), "");
    Frames(1);
    EXPECT_EQ(gTilted, 0);
    // The display is blank here, so sound 185 is the only thing that can set gTilted. Taking the
    // tilt also clears the heard flag, so one sound cannot tilt again.
    timeline.Sound(timeline.Frame(), 185);
    Frames(2);
    EXPECT_EQ(gTilted, 1) << "the tilt sound tilts without the text";
    EXPECT_EQ(T()->mTiltSoundHeard, 0) << "cleared when the tilt is taken";
    for (const char* text : {"BIGGEST LIAR", "TOP SECOUEUR", "INITIAL. EINGEBN"}) {
        Show(timeline.Frame(), text);
        Frames(1);
        EXPECT_EQ(T()->ShowsState(kRomStateInitials), 1) << text;
    }
    // Checked before the next text, so that the 1 below can come only from FIN DE PARTIE and not
    // from the initials texts.
    EXPECT_EQ(EmuHW.MachineGameOver, 0);
    Show(timeline.Frame(), "FIN DE PARTIE");
    Frames(1);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
}

TEST_F(JorvanelTest, Command49PlaysAfterTheLastRememberedMusic) {
    Play();
    struct Case {
        int before; // sent first, or 0
        int answer;
    };
    // The cases share one table and their order matters, since each answer depends on what was
    // remembered before. 10 and 52 turn the answer to 4094, 7 and 48 turn it back to 3, and 15
    // changes nothing: it gives 4094 after 10 but 3 after 7. Command 49 does not clear the memory
    // either.
    const Case cases[] = {{0, 3}, {10, 4094}, {15, 4094}, {7, 3}, {15, 3}, {52, 4094}, {48, 3}};
    for (const Case& c : cases) {
        if (c.before) T()->FilterSoundCommand(c.before);
        EXPECT_EQ(T()->FilterSoundCommand(49), c.answer) << c.before;
    }
    EXPECT_EQ(T()->FilterSoundCommand(140), 140);
}

TEST_F(JorvanelTest, Command48AgainRestartsTheFourReplies) {
    Play();
    T()->FilterSoundCommand(48);
    // 40 updates lie between the first reply at 30 and the second at 82, so exactly one step is
    // done when the command comes again.
    Frames(40);
    EXPECT_EQ(T()->mReplyStep, 1);
    T()->FilterSoundCommand(48);
    EXPECT_EQ(T()->mReplyStep, 0);
    std::vector<int> repliedAt;
    // The step is read before and after each update, so f is the number of updates since the
    // second command 48. The replies come 30, 52, 52 and 77 updates apart, and the run goes on to
    // 250 to show that no fifth follows the one at 211.
    for (int f = 1; f <= 250; ++f) {
        const int step = T()->mReplyStep;
        Frames(1);
        if (T()->mReplyStep != step) repliedAt.push_back(f);
    }
    EXPECT_EQ(repliedAt, (std::vector<int>{30, 82, 134, 211}));
    EXPECT_EQ(T()->mReplyCountdown, 0);
}

TEST_F(JorvanelTest, FourRowsArePatched) {
    // Row 3 has to be filled before Play, because row 4094 is expected to carry its sample,
    // channel, loop and duck values once the table is up. Only the start position differs, which
    // makes 4094 the second way to play command 49's music.
    sounds.SetRow(3, table_rig::RigSample(3), 0x12340007, 2, -1, 40);
    Play();
    EXPECT_EQ(RomTable_SoundRow(140)->Channel, 6);
    EXPECT_EQ(RomTable_SoundRow(151)->DuckPercent, 100);
    EXPECT_EQ(RomTable_SoundRow(50)->NextCommand, 4);
    EXPECT_EQ(RomTable_SoundRow(51)->NextCommand, 8);
    const EmuSoundCommand& row = *RomTable_SoundRow(4094);
    EXPECT_EQ(row.Sample, 0x12340007u);
    EXPECT_EQ(row.Channel, 2);
    EXPECT_EQ(row.Loop, -1);
    EXPECT_EQ(row.DuckPercent, 40);
    EXPECT_FLOAT_EQ(row.StartPosition, 26.878f);
}

TEST_F(JorvanelTest, PictureGoalsCountInTheWindowsTheirSwitchesOpen) {
    struct Case {
        int switchNumber;
        int goal;
        int shownAfter;
        bool recorded;
    };
    // Pairs on both sides of a limit pin the window lengths: switch 62 allows goal 1 at 119
    // updates but not at 121, and switch 63 allows goal 3 at 99 but not at 101. Goal 9 still
    // counts 2000 updates after switch 34, yet not in the next case, where the switch is not
    // closed again. The last case shows that a switch opens no other goal's window.
    const Case cases[] = {{62, 1, 119, true},  {62, 1, 121, false}, {63, 3, 99, true},
                          {63, 3, 101, false}, {47, 0, 50, true},   {48, 0, 99, true},
                          {34, 9, 2000, true}, {0, 9, 1, false},    {62, 3, 1, false}};
    Play();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.switchNumber) + " after " + std::to_string(c.shownAfter));
        ForgetGoals();
        // The picture of the case before must be gone before the switch closes, or it could count
        // at once in the new window.
        DarkDisplay(timeline.Frame());
        Frames(1);
        if (c.switchNumber) T()->SetSwitch(c.switchNumber, 1);
        // The picture is put on the last of the updates run below: for 119 it is due 118 frames
        // after the current one.
        ShowPicture(timeline.Frame() + c.shownAfter - 1, CPBTableJorvanel::Picture(c.goal));
        Frames(c.shownAfter);
        EXPECT_EQ(HasGoal(c.goal), c.recorded);
        if (c.switchNumber) T()->SetSwitch(c.switchNumber, 0);
    }
    // Goal 5's window is opened by sound command 222.
    ForgetGoals();
    DarkDisplay(timeline.Frame());
    timeline.Sound(timeline.Frame(), 222);
    ShowPicture(timeline.Frame() + 150, CPBTableJorvanel::Picture(5));
    Frames(151);
    EXPECT_TRUE(HasGoal(5));
    // Goal 0 compares the top nine rows only.
    ForgetGoals();
    DotPicture other = CPBTableJorvanel::Picture(0);
    // Rows 20 to 31 are overwritten, so a comparison of the whole picture would fail while the top
    // rows still match.
    DotPicture_Box(other, 0, 20, 127, 31, 3);
    T()->SetSwitch(47, 1);
    ShowPicture(timeline.Frame(), other);
    Frames(1);
    EXPECT_TRUE(HasGoal(0));
    // A new game closes goal 9's window.
    ForgetGoals();
    DarkDisplay(timeline.Frame());
    T()->SetSwitch(34, 1);
    // The order is the point: switch 34 opens the window first and the new game then closes it.
    // Without StartGame the picture would count, as in the case table above.
    StartGame();
    ShowPicture(timeline.Frame(), CPBTableJorvanel::Picture(9));
    Frames(1);
    EXPECT_FALSE(HasGoal(9));
}

TEST_F(JorvanelTest, SoundGoals) {
    struct Case {
        int switchNumber; // closed first, or 0
        int command;
        int goal;
        bool recorded;
    };
    // Goal 2 is reached by 267 or 296 after switch 34. Command 222 only opens the window for goal
    // 5's picture and must not record the goal itself.
    const Case cases[] = {{0, 264, 7, true},  {0, 284, 6, true},  {0, 285, 8, true},  {0, 292, 4, true},
                          {34, 267, 2, true}, {34, 296, 2, true}, {0, 291, 2, false}, {0, 222, 5, false}};
    Play();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ForgetGoals();
        if (c.switchNumber) T()->SetSwitch(c.switchNumber, 1);
        timeline.Sound(timeline.Frame(), c.command);
        Frames(1);
        EXPECT_EQ(HasGoal(c.goal), c.recorded);
    }
    ForgetGoals();
    // Goal 4 has a second way in, by text. The goals are forgotten first so that command 292 above
    // cannot account for the result.
    Show(timeline.Frame(), "FEED FRENZY");
    Frames(1);
    EXPECT_TRUE(HasGoal(4));
}

TEST_F(JorvanelTest, TheCameraFollowsTheOneHeldBall) {
    Play();
    // All balls are put out of the count first, so only the states set below decide.
    for (int i = 0; i < T()->mBallCount; ++i) T()->mBalls[i]->mState = kPBBallNone;
    T()->mBalls[1]->mState = kPBBallCaptive;
    EXPECT_EQ(T()->GetTrackedBall(), 1);
    T()->mBalls[0]->mState = kPBBallInPlay;
    EXPECT_EQ(T()->GetTrackedBall(), 0);
    // Balls 0 and 1 are now both held, so neither is the only one and the last answer stands. That
    // is 0 because of the call just above; without it the remembered ball would be 1.
    T()->mBalls[0]->mState = kPBBallTrapping;
    EXPECT_EQ(T()->GetTrackedBall(), 0) << "two held: the remembered ball";
}

// The table once faded the ambient voice out at a pause and only the effect voice back.
TEST_F(JorvanelTest, BothVoicesComeBackAfterAPause) {
    Play();
    rom_table_rig::FadeVoices voices;
    T()->SetSoundActive(0);
    EXPECT_EQ(voices.ambientVoice.mTargetVolume, 0.0f);
    T()->SetSoundActive(1);
    Frames(1);
    // The target volumes are compared, so the test need not wait for the fades to finish.
    EXPECT_GT(voices.ambientVoice.mTargetVolume, 0.0f);
    EXPECT_FLOAT_EQ(voices.effectVoice.mTargetVolume, 0.8f);
}

// The reel is not made in SetUp: a test must assign it before it calls S or Run, which both use it
// unchecked.
class JorvanelReelTest : public ext_toy_fixture::ExtToyTest<CPBTableJorvanel> {
protected:
    void SetUp() override {
        ExtToyTest::SetUp();
        ball = BallInPlay();
        voices = std::make_unique<table_voices::TableVoices>();
    }
    void TearDown() override {
        // The voices go before the base fixture, the reverse of SetUp. Left to the destructor,
        // they would outlive the base's TearDown.
        voices.reset();
        ExtToyTest::TearDown();
    }
    JorvanelReelState* S() { return PBUnique_State<JorvanelReelState>(reel); }
    // Solenoid 25 is pulsed before every update, so the motor never runs down and each update
    // turns the reel by 4 degrees.
    void Run(int updates) {
        for (int i = 0; i < updates; ++i) {
            reel->onSolenoid(reel, 1, 25);
            Updates(reel, 1);
        }
    }
    CPBUnique* reel = nullptr;
    CPBBall* ball = nullptr;
    std::unique_ptr<table_voices::TableVoices> voices;
};

TEST_F(JorvanelReelTest, TheWindowsOfThePocketsAndOfTheTwoOptos) {
    struct Case {
        float angle;
        int loading, release;
        bool open37, open38;
    };
    // A pocket of -1 means that no pocket is in the window at that angle. Several angles sit on an
    // edge: 130 is already inside the loading window of pocket 0, while 120 is outside it.
    const Case cases[] = {{152, 0, -1, false, false}, {100, -1, 1, true, true},   {120, -1, -1, false, true},
                          {130, 0, -1, true, true},   {150, 0, -1, false, false}, {8, 2, -1, false, false},
                          {308, -1, 0, false, false}, {348, -1, -1, false, true}, {65, -1, -1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(JorvanelReel_LoadingPocket(c.angle), c.loading);
        EXPECT_EQ(JorvanelReel_ReleasePocket(c.angle), c.release);
        EXPECT_EQ(JorvanelReel_SwitchOpen(37, c.angle), c.open37);
        EXPECT_EQ(JorvanelReel_SwitchOpen(38, c.angle), c.open38);
    }
    int both = 0;
    // The lower edge belongs to a window and the upper does not, so the whole degrees 100 to 119
    // and 130 to 149 count, 20 each.
    for (int a = 0; a < 360; ++a)
        both += JorvanelReel_SwitchOpen(37, float(a)) && JorvanelReel_SwitchOpen(38, float(a));
    EXPECT_EQ(both, 40) << "only 100 to 120 and 130 to 150";
}

TEST_F(JorvanelReelTest, ACaughtBallGoesRoundAndIsLetGoInTheEleventhStoppedUpdate) {
    reel = Toy("Reel", "CPBJorvanelReelSetCB", {}, nullptr, {0, 0, 100});
    CPBUnique* slot = Toy("ReelSlot", "CPBJorvanelReelSlotSetCB");
    field->Finish();
    const float base = S()->baseRot.x;
    EXPECT_FLOAT_EQ(Rotation(reel).x, base - 152.0f);
    EXPECT_EQ(S()->angle, 152.0f);
    EXPECT_EQ(S()->loadingPocket, 0);
    EXPECT_EQ(S()->releasePocket, -1);
    // The reel's centre is at z 100 and its pockets lie 72 from it, so this is the place of pocket
    // 0 at the rest angle, straight above the centre.
    ball->SetPosition(0, 0, 172);
    Touch(slot, ball);
    ASSERT_EQ(S()->pockets[0], ball) << "the slot passes its contact on";
    EXPECT_EQ(ball->mState, kPBBallCaptive);
    CPBBall* second = Ball();
    second->mState = kPBBallInPlay;
    Touch(reel, second);
    EXPECT_EQ(S()->pockets[1], nullptr);
    EXPECT_EQ(second->mState, kPBBallInPlay) << "the loading pocket is full";

    Run(1);
    EXPECT_EQ(voices->effectVoice.mRepeatCount, -1) << "the motor sound loops";
    EXPECT_FLOAT_EQ(Rotation(reel).x, base - 156.0f);
    // 152 + 4 n reaches the release window of pocket 0 (308) after 39 turning updates.
    Run(38);
    EXPECT_EQ(S()->angle, 308.0f);
    EXPECT_EQ(S()->releasePocket, 0);
    // The held ball moves with its pocket, by the angle turned since the rest: 308 - 152 = 156
    // degrees, which puts it near y 29.3, z 34.2.
    const CVector3 at = PBActor_Position(ball->BallActor());
    EXPECT_NEAR(at.y, 72.0f * std::sin(156.0f * float(M_PI) / 180.0f), 0.01f);
    EXPECT_NEAR(at.z, 100.0f + 72.0f * std::cos(156.0f * float(M_PI) / 180.0f), 0.01f);
    // The motor turns four more updates after the last pulse's; ten stopped updates keep the ball.
    Updates(reel, 4);
    Updates(reel, 10);
    EXPECT_EQ(ball->mState, kPBBallCaptive);
    // One pulse after ten stopped updates turns the reel five times, from 324 to 344 degrees. The
    // count begins anew, so ten more stopped updates keep the ball and the eleventh lets it go.
    Run(1);
    Updates(reel, 4 + 10);
    EXPECT_EQ(ball->mState, kPBBallCaptive) << "turning again started the count over";
    Updates(reel, 1);
    EXPECT_EQ(ball->mState, kPBBallInPlay);
    EXPECT_EQ(S()->pockets[0], nullptr);
}

TEST_F(JorvanelReelTest, TheRestLeavesTheOptosAndTheCoinDoorLeavesTheReel) {
    reel = Toy("Reel", "CPBJorvanelReelSetCB");
    field->Finish();
    Run(3); // 164: 37 closed, 38 open
    EXPECT_EQ(Emu_GetSwitch(37), 1);
    EXPECT_EQ(Emu_GetSwitch(38), 0);
    // While the coin door screen is shown a reset must leave the angle alone. The link is global,
    // so it is set back to null before the second reset, which then returns the reel to 152.
    gTableMenuLink.coinDoorScreenShown = [] { return 1; };
    reel->onReset(reel, 0);
    EXPECT_EQ(S()->angle, 164.0f);
    gTableMenuLink.coinDoorScreenShown = nullptr;
    reel->onReset(reel, 0);
    EXPECT_EQ(S()->angle, 152.0f);
    EXPECT_EQ(Emu_GetSwitch(37), 1) << "the rest sets no switch";
    // The hook counts writes with bit 3 set: 0x08 counts, while 0x07 has only the three bits below
    // it.
    gJorvanelReelPulseCount = 0;
    JorvanelReelMotorHook(0x08);
    JorvanelReelMotorHook(0x07);
    EXPECT_EQ(gJorvanelReelPulseCount, 1);
}

} // namespace jorvanel_test

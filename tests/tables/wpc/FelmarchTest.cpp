// Felmarch: the goals of sound calls, windows and texts in turn, the detector that gives the tilt
// back after a free game in the match, the filter of added players' starts, the cannon and
// multiball cameras and the attract ambient's volume watch.

#include "support/tables/RomTableRig.h"

#include "emu/core/EmuHW.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"
#include "objects/CPBBall.h"
#include "table/CPBPlayerInfo.h"
#include "tables/wpc/Felmarch.h"

namespace felmarch_test {

// Drives the table through scripted frames and checks what its detectors leave behind: goals, the
// tilt flag, the machine flags, the camera switches and the volume watch. Most cases queue texts
// and sound commands on the timeline and run past them; others set ball states or call the sound
// handlers directly. gTilted, EmuHW and the sound history are globals that carry over from step to
// step, so the order of steps within a test matters.
class FelmarchTest : public rom_table_rig::RomRigTest<CPBTableFelmarch> {
protected:
    void Show(int frame, const std::string& text) { ShowAt(frame, 0x326, text); }
    // The text is queued for the frame about to run, so the first of the following frames already
    // shows it.
    void Step(const char* text, int frames = 1) {
        Show(timeline.Frame(), text);
        Frames(frames);
    }
    // The commands are recorded in list order, so the last one is the newest; clearing first keeps
    // an earlier case's commands out.
    static void History(std::initializer_list<int> commands) {
        Emu_SoundHistory = {};
        for (int c : commands) Emu_RecordSoundCmd(c);
    }
    // Ball slots' states (the rest out of play).
    void BallStates(std::initializer_list<int> states) {
        // The states are written straight into the slots and no ball moves. The list must not be
        // longer than mBallCount; the second loop goes on where the first one stopped.
        int i = 0;
        for (int s : states) T()->mBalls[i++]->mState = s;
        for (; i < T()->mBallCount; ++i) T()->mBalls[i]->mState = kPBBallNone;
    }
};

TEST_F(FelmarchTest, GoalsOfSoundCallsWindowsAndTextsInTurn) {
    struct Case {
        int command;
        std::vector<const char*> texts; // one a frame from the frame after the call
        int gap;                        // frames before the first text
        uint32_t goals;
    };
    // The pairs pin the edges: after 1528 the text still counts with a gap of 28 (29 frames after
    // the call) and no longer with 29. Command 0 means no call, so the text has to work alone.
    const Case cases[] = {
        {1528, {"SKILL SHOT"}, 28, 1u << 0},  {39, {"SKILL SHOT"}, 29, 0},
        {1670, {}, 0, 1u << 0},               {1531, {"EXTRA BALL"}, 10, 1u << 4},
        {1638, {"ORVANDEL'S"}, 118, 1u << 8}, {1534, {}, 0, 1u << 9},
        {120, {"RINGMASTER", "DEFEATED"}, 100, 1u << 2},
        {121, {"DEFEATED"}, 10, 0},
        {120, {"RINGMASTER", "", "DEFEATED"}, 237, 0}, // the window runs out between them
        {30, {"FELMARCH MARVEL!", "ACROBATS!"}, 50, 1u << 3},
        {0, {"RINGMASTER'S", "HIDEOUT!"}, 0, 1u << 5},
        {0, {"HIDEOUT!"}, 0, 0},
    };
    Play();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ForgetGoals();
        Show(timeline.Frame(), "");
        // The call comes one frame after the blank text, so the previous case's last text is off
        // the display before the new sequence begins.
        const int call = timeline.Frame() + 1;
        if (c.command) timeline.Sound(call, c.command);
        int frame = call + 1 + c.gap;
        for (const char* text : c.texts) Show(frame++, text);
        Show(frame, "");
        // Two frames more than the distance to the closing blank, so the last text and the blank
        // are both processed before the goals are read.
        Frames(frame - timeline.Frame() + 2);
        EXPECT_EQ(GoalMask(), c.goals);
    }
}

TEST_F(FelmarchTest, GoalsOfTheCommandsBeforeAndTheBallAtTheGoalPoint) {
    ASSERT_EQ(LoadWithRealBalls(3, ""), 1) << mTrace.Text();
    UseTimeline();
    StartGame();
    struct Case {
        std::initializer_list<int> history;
        int command, goal;
        bool recorded;
    };
    // The order counts: 22 followed by 1296 records goal 7, while 22 followed by 1243 does not.
    // For goal 6 the newest command before 1118 decides: {5, 265} ends in 265 and records, {265,
    // 5} ends in 5 and does not.
    const Case cases[] = {{{1243}, 22, 7, true},    {{22}, 1296, 7, true},    {{22}, 1243, 7, false},
                          {{5, 265}, 1118, 6, true}, {{221}, 1118, 6, true},  {{265, 5}, 1118, 6, false}};
    for (const Case& c : cases) {
        ForgetGoals();
        History(c.history);
        T()->OnSoundCommand(c.command);
        EXPECT_EQ(HasGoal(c.goal), c.recorded) << c.command;
    }
    BallStates({kPBBallNone, kPBBallTrapping});
    auto* ball = static_cast<CPBBall*>(T()->mBalls[1]);
    // The two positions differ in x alone: 470 is still at the goal point, 480 is past it.
    ball->SetPosition(100 + 370, -1470, -516);
    T()->OnSoundCommand(1150);
    EXPECT_TRUE(HasGoal(1)) << "a held ball counts";
    ForgetGoals();
    ball->SetPosition(100 + 380, -1470, -516);
    T()->OnSoundCommand(1150);
    EXPECT_FALSE(HasGoal(1));
}

TEST_F(FelmarchTest, TheDetectorGivesTheTiltBackAfterAFreeGameInTheMatch) {
    Play();
    // Starts from a known flag, since gTilted is a global.
    gTilted = 0;
    Step("FREE GAME");
    Step("TILT");
    EXPECT_EQ(gTilted, 1) << "a free game before the match does nothing";
    Step("MATCH FOR 20");
    Step("FREE GAME");
    EXPECT_EQ(gTilted, 0);
    Step("TILT", 3);
    EXPECT_EQ(gTilted, 0) << "until the next game";
    // The goal reset also arms the tilt detector again, which the free game in the match had
    // silenced.
    T()->ResetGoalState();
    Step("TILT");
    EXPECT_EQ(gTilted, 1);
    EmuHW.MachineGameOver = 0;
    Step("GAME OVER");
    EXPECT_EQ(EmuHW.MachineGameOver, 0) << "the comparison keeps the case";
    Step("ENTER INITIALS");
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    EXPECT_EQ(gTilted, 0);
    Step("Game Over");
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
}

TEST_F(FelmarchTest, AddedPlayersStartsAreSwallowedAnd990OpensGoalFour) {
    Play(3);
    ASSERT_EQ(T()->mAddPlayersActive, 2);
    // Play(3) leaves two players to add. The two swallowed starts, 1682 and 25, use them up, and 7
    // between them passes without counting, so 1688 goes through.
    EXPECT_EQ(T()->FilterSoundCommand(1682), 0);
    EXPECT_EQ(T()->FilterSoundCommand(7), 7);
    EXPECT_EQ(T()->FilterSoundCommand(25), 0);
    EXPECT_EQ(T()->FilterSoundCommand(1688), 1688) << "both added";
    EmuHW.MachineEnterInitials = 1;
    EXPECT_EQ(T()->FilterSoundCommand(990), 990);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    EXPECT_EQ(T()->mGoalProgress[4], 120);
}

TEST_F(FelmarchTest, TheCannonCameraFollowsBallZeroUntilABallIsActive) {
    Play();
    // The ball in slot 0 has to be held before the text arrives; as soon as it is in play, the
    // next frame turns the camera off.
    BallStates({kPBBallTrapping});
    Step("FIRE THE CANNON", 5);
    EXPECT_EQ(T()->mCannonCamOn, 1u);
    BallStates({kPBBallInPlay});
    Frames(1);
    EXPECT_EQ(T()->mCannonCamOn, 0u);
}

TEST_F(FelmarchTest, TheMultiballCameraNeedsItsCueAndEndsThreeSecondsAfterTheBalls) {
    Play();
    BallStates({kPBBallInPlay});
    Step("MULTIBALL", 2);
    EXPECT_EQ(T()->mMultiballCamOn, 0u) << "no cue";
    // One ball held in a lock, none on the wire: the baseline is 1.
    BallStates({kPBBallInPlay, kPBBallTrapping});
    Step("HIGHWIRE");
    EXPECT_EQ(T()->mHeldBaseline, 1);
    Step("", 50); // 800 ms
    Step("MULTIBALL");
    ASSERT_EQ(T()->mMultiballCamOn, 1u);
    EXPECT_EQ(CPBPlayerInfo::Instance()->Record(0).multiballCamera, 1);
    // While it runs: the delay stays, the camera does not reset, one free ball beside a held one is
    // not followed.
    const int32_t delay = T()->mMultiballCameraDelay;
    // A new delay is refused while the camera runs, so the countdown in progress cannot be cut
    // short.
    T()->SetMultiballCameraDelay(1);
    EXPECT_EQ(T()->mMultiballCameraDelay, delay);
    EXPECT_EQ(T()->CanResetCamera(), 0);
    EXPECT_EQ(T()->GetTrackedBall(), -1);
    BallStates({kPBBallInPlay, kPBBallInPlay, kPBBallInPlay});
    // 300 frames of 16 ms are 4800 ms, longer than the 3000 ms delay, so the camera is still on
    // because of the balls and not because time is left.
    Step("", 300);
    EXPECT_EQ(T()->mMultiballCamOn, 1u) << "three balls beyond the baseline of one";
    // Fewer remain: it ends within 3000 ms (the core counts the same delay down beside the table).
    BallStates({kPBBallInPlay});
    // 3000 / 16 = 187.5, hence at most 188 frames. With two countdowns on the same delay it takes
    // about 94, hence the lower bound of 90.
    int frames = 0;
    while (T()->mMultiballCamOn && frames < 200) Frames(1), ++frames;
    EXPECT_EQ(T()->mMultiballCamOn, 0u);
    EXPECT_LE(frames, 188);
    EXPECT_GT(frames, 90);
    EXPECT_EQ(CPBPlayerInfo::Instance()->Record(0).multiballCamera, 0);

    // After "PARTY" it waits for "PARTY MULTIBALL" whatever the balls.
    Step("PARTY");
    Step("MULTIBALL");
    ASSERT_EQ(T()->mMultiballCamOn, 1u);
    BallStates({kPBBallInPlay});
    // 6400 ms with one ball in play would have ended the camera in the ordinary case.
    Step("", 400);
    EXPECT_EQ(T()->mMultiballCamOn, 1u);
    Step("PARTY MULTIBALL");
    Step("", 189);
    EXPECT_EQ(T()->mMultiballCamOn, 0u);
}

TEST_F(FelmarchTest, InAttractModeCallFourWatchesTheMusicForTheAmbientSound) {
    Play();
    // The watch is a global, so it is emptied first; otherwise a callback left from before would
    // hide that call 4 arms nothing during a game.
    Emu_SoundVolumeWatch = {};
    EmuHW.MachineGameOver = 0;
    T()->OnSoundCommand(4);
    EXPECT_EQ(Emu_SoundVolumeWatch.Callback, nullptr);
    EmuHW.MachineGameOver = 1;
    T()->OnSoundCommand(4);
    EXPECT_EQ(Emu_SoundVolumeWatch.Channel, 3);
    EXPECT_EQ(Emu_SoundVolumeWatch.Level, 0);
    EXPECT_EQ(Emu_SoundVolumeWatch.Callback, &CPBTableFelmarch::PlayAttractAmbient);
    T()->ResetGoalState();
    EXPECT_EQ(Emu_SoundVolumeWatch.Callback, nullptr);
}

} // namespace felmarch_test

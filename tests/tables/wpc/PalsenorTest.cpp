// Palsenor: the goal lines of the alphanumeric display in their sound calls' windows, the knocker's
// window, the detector that also reads attract mode, the tracked ball and the camera rule at the
// head.

#include "support/tables/RomTableRig.h"

#include "emu/core/EmuHW.h"
#include "emu/core/SoundCommands.h"
#include "objects/CPBBall.h"
#include "tables/wpc/Palsenor.h"

namespace palsenor_test {

using Row = std::vector<uint16_t>;

// Goal 0's and goal 2's lines as the machine's font writes them.
const Row kSmallWheel = {0, 0, 0, 0x086D, 0x0536, 0x0877, 0x0038, 0x0038, 0, 0x5036, 0x0876, 0x0079, 0x0079, 0x0038, 0, 0};
// This line alone is not enough for goal 2: the case that shows it over a blank lower row records
// nothing, and the one with kJetsValue below it does.
const Row kJetsLevel = {0,      0x001E, 0x0079, 0x2201, 0x086D, 0,      0x0038, 0x0079,
                        0x4430, 0x0079, 0x0038, 0,      0x0536, 0x0877, 0x220F, 0x0079};
const Row kJetsValue = {0, 0, 0, 0, 0, 0, 0x085B, 0x88ED, 0x003F, 0x003F, 0x003F, 0, 0, 0, 0, 0};
const Row kSkillShot = {0, 0, 0, 0x086D, 0x1470, 0x2209, 0x0038, 0x0038, 0, 0x086D, 0x0876, 0x003F, 0x2201, 0, 0, 0};
const Row kSkillValue = {0, 0, 0, 0x085B, 0x003F, 0x80BF, 0x003F, 0x003F, 0x003F, 0, 0x5500,
                         0x1234, 0x1234, 0x1234, 0x1234, 0x1234}; // the last five are not compared
const Row kBlank(16, 0);

// Goal lines reach the table as two rows of segment words, while the detector of tilt, initials
// and game over reads plain text at 0x380. Tests either let the timeline deliver these and play
// frames, or call the sound, solenoid and state methods directly to see a window before a frame
// has counted it down.
class PalsenorTest : public rom_table_rig::RomRigTest<CPBTablePalsenor> {
protected:
    void Show(int frame, const std::string& text) { ShowAt(frame, 0x380, text); }
    // Shows the text in the current frame and plays that frame, so the text is in RAM when the
    // caller goes on.
    void Step(const char* text) {
        Show(timeline.Frame(), text);
        Frames(1);
    }
    // Both rows are written each time, so a line given without a lower row also wipes the lower
    // row of the line before it.
    void Line(int frame, const Row& upper, const Row& lower = kBlank) {
        timeline.Alpha(frame, 0, upper);
        timeline.Alpha(frame, 1, lower);
    }
};

TEST_F(PalsenorTest, SoundCallsOpenWindowsForTheGoalLines) {
    struct Case {
        int command;
        Row upper, lower;
        int shownAfter, goal;
        bool recorded;
    };
    // Command 136 takes its line after 29 frames and not after 30. Command 297 records goal 4 with
    // the display blank, and command 170 with another goal's line records nothing.
    const Case cases[] = {{136, kSmallWheel, kBlank, 29, 0, true},  {136, kSmallWheel, kBlank, 30, 0, false},
                          {278, kSkillShot, kSkillValue, 10, 1, true}, {199, kJetsLevel, kJetsValue, 44, 2, true},
                          {199, kJetsLevel, kBlank, 10, 2, false},  {297, kBlank, kBlank, 0, 4, true},
                          {170, kSmallWheel, kBlank, 10, 6, false}};
    Play();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ForgetGoals();
        // The display is blanked one frame before the call, so the last case's line is gone when
        // the new window opens.
        Line(timeline.Frame(), kBlank);
        const int call = timeline.Frame() + 1;
        timeline.Sound(call, c.command);
        Line(call + c.shownAfter, c.upper, c.lower);
        Frames(2 + c.shownAfter);
        EXPECT_EQ(HasGoal(c.goal), c.recorded);
    }
}

TEST_F(PalsenorTest, TheKnockerOpensGoalThreesWindowAtEveryReport) {
    Play();
    // The solenoid number is set by hand so that the calls below are taken for the knocker.
    T()->mKnockerSolenoid = 7;
    T()->OnSolenoid(7, 1);
    EXPECT_EQ(T()->mGoalProgress[3], 60);
    // Five frames count the window down first. Otherwise the 60 read after the off report could
    // simply be the value left by the on report.
    Frames(5);
    T()->OnSolenoid(7, 0);
    EXPECT_EQ(T()->mGoalProgress[3], 60) << "off restarts it too";
    timeline.Sound(timeline.Frame(), 193);
    Frames(1);
    // Without the call, one frame would have brought the window from 60 to 59.
    EXPECT_EQ(T()->mGoalProgress[3], 29) << "the call shortens it";
}

TEST_F(PalsenorTest, GoalEightAfterCommandTenAndGoalNineBeforeTheInitials) {
    Play();
    // Commands recorded while the table started could include a 10, so the history is emptied
    // before the first try.
    Emu_SoundHistory = {};
    T()->OnSoundCommand(207);
    EXPECT_FALSE(HasGoal(8)) << "empty history";
    // This puts 10 into the history without handing it to the table, so the goal comes from call
    // 207 looking back.
    Emu_RecordSoundCmd(10);
    T()->OnSoundCommand(207);
    EXPECT_TRUE(HasGoal(8));
    // Call 12 while the line shows: at once; else a window of 75.
    const Row billion = {0, 0, 0x2A0F, 0x2209, 0x0038, 0x0038, 0x2209, 0x003F, 0x1136, 0, 0x086D, 0x0876, 0x003F, 0x2201, 0, 0};
    const Row club = {0x2A0F, 0x2209, 0x0038, 0x0038, 0x2209, 0x003F, 0x1136, 0x0877,
                      0x2209, 0x1873, 0x0079, 0,      0x0039, 0x0038, 0x003E, 0x2A0F};
    T()->OnSoundCommand(12);
    // The window shows its full 75 because no frame has run since the direct call.
    EXPECT_EQ(T()->mGoalProgress[9], 75);
    ForgetGoals();
    Line(timeline.Frame(), billion, club);
    Frames(1);
    T()->OnSoundCommand(12);
    EXPECT_TRUE(HasGoal(9));
    // After the initials were asked for, call 12 arms nothing until the goal state is reset.
    ForgetGoals();
    Line(timeline.Frame(), kBlank);
    Step("INITIALS");
    // The machine's flag is put back by hand, so what stops call 12 here is the table's own memory
    // of the initials, which ResetGoalState clears.
    EmuHW.MachineEnterInitials = 0;
    T()->OnSoundCommand(12);
    EXPECT_EQ(T()->mGoalProgress[9], 0);
    T()->ResetGoalState();
    T()->OnSoundCommand(12);
    EXPECT_EQ(T()->mGoalProgress[9], 75);
}

TEST_F(PalsenorTest, TheDetectorDoesNotWaitForTheGameRunningFlag) {
    Play();
    auto detect = [this](const char* text) {
        Step(text);
        // The flag is cleared after the frame has put the text in RAM, so the direct call that
        // follows reads it with no game running.
        gGameStarted = 0;
        T()->FollowGameState();
    };
    gTilted = 0;
    detect("TILT");
    EXPECT_EQ(gTilted, 1);
    EmuHW.MachineEnterInitials = 0;
    detect("INITIALS");
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    EmuHW.MachineGameOver = 0;
    detect("OVER");
    EXPECT_EQ(EmuHW.MachineGameOver, 0) << "from the first character on";
    // The word now starts at the second character, where it counts. Game over also takes back the
    // initials flag that the earlier step set.
    detect("GOVER");
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
}

TEST_F(PalsenorTest, TheTrackedBallAndTheCameraAtTheHead) {
    ASSERT_EQ(LoadWithRealBalls(3, ""), 1) << mTrace.Text();
    UseTimeline();
    StartGame();
    // All balls are taken out of play first, so only the states set below decide the answers.
    for (int i = 0; i < T()->mBallCount; ++i) T()->mBalls[i]->mState = kPBBallNone;
    auto* ball = static_cast<CPBBall*>(T()->mBalls[0]);
    ball->mState = kPBBallInPlay;
    T()->mBalls[1]->mState = kPBBallTrapping;
    EXPECT_EQ(T()->GetTrackedBall(), 0);
    ball->mState = kPBBallNone;
    EXPECT_EQ(T()->GetTrackedBall(), 0) << "one held ball keeps the remembered one";
    T()->mBalls[1]->mState = kPBBallNone;
    EXPECT_EQ(T()->GetTrackedBall(), -2);
    // The camera resets only while every ball out is at the head.
    ball->mState = kPBBallInPlay;
    ball->SetPosition(0, 0, 0);
    T()->mCameraHoldTimer = 0;
    EXPECT_EQ(T()->CanResetCamera(), 0);
    // The ball is placed 100 units further along y than the point (-237.62, 689.2, 764.45), and
    // this distance still counts as at the head.
    ball->SetPosition(-237.62f, 689.2f + 100.0f, 764.45f);
    EXPECT_EQ(T()->CanResetCamera(), 1);
    // The ball has not moved: a running hold timer alone refuses the reset.
    T()->mCameraHoldTimer = 5;
    EXPECT_EQ(T()->CanResetCamera(), 0);
    T()->mCameraHoldTimer = 0;
}

} // namespace palsenor_test

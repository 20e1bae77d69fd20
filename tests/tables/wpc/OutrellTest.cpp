// Outrell and Elmsworth: goals from sound commands and from RAM texts in the windows they open,
// the rewritten sound commands, the turret's camera, and the test-mode options their Init switches
// on and gives back when the table goes.

#include "support/tables/RomTableRig.h"

#include "emu/core/EmuHooks.h"
#include "objects/CPBBall.h"
#include "objects/CPBTrap.h"
#include "tables/wpc/Elmsworth.h"
#include "tables/wpc/Outrell.h"

namespace outrell_test {

using rom_table_rig::RomRigTest;

// A test scripts the machine on the timeline, RAM texts and sound commands at given frame numbers,
// and Frames plays them against the table. What the frames left behind, the recorded goals and the
// table's own fields, is then checked. Filter, switch and solenoid rules are tested by calling the
// table directly, so their answers need no frame to pass.
class OutrellTest : public RomRigTest<CPBTableOutrell> {
protected:
    // A text at the start of the machine's RAM.
    void Ram(int frame, const std::string& text) { timeline.Text(frame, WpcAddressSpace, 0, text); }
    // 24 blanks cover the longest text used here, the 20 characters of "POSSIBLE SELECTIONS:", so
    // nothing of an earlier text stays behind to match in a later window.
    void ClearRam(int frame) { Ram(frame, std::string(24, ' ')); }
};

TEST_F(OutrellTest, TextGoalsCountOnlyInTheWindowTheirSoundOpened) {
    struct Case {
        int command;
        std::string text;
        // Frames from the sound command to the text. Command 165 shows the exact edge: its window
        // still takes the text at 239 and no longer at 240.
        int shownAfter;
        int goal;
        bool recorded;
    };
    const Case cases[] = {
        {178, "POSSIBLE SELECTIONS:", 200, 0, true},
        {178, "POSSIBLE SELECTIONS:", 241, 0, false},
        {178, "POSSIBLE SELECTIONS", 10, 0, false}, // 19 of the 20 characters
        {165, "10", 239, 4, true},
        {165, "10", 240, 4, false},
        {137, "15,000,000", 5, 5, true},
        {189, std::string("5\0", 2), 30, 8, true},
        {189, "5 ", 30, 8, false}, // the zero byte after the 5 counts
        {0, "10", 5, 4, false},    // no sound, no window
    };
    Play();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + " " + c.text + " after " + std::to_string(c.shownAfter));
        ForgetGoals();
        ClearRam(timeline.Frame());
        // The sound comes one frame after the clearing, so the window opens on blank RAM and
        // cannot match the text of the case before.
        const int armed = timeline.Frame() + 1;
        if (c.command) timeline.Sound(armed, c.command);
        Ram(armed + c.shownAfter, c.text);
        // The clearing, the sound and the wait add up to shownAfter + 2 frames, so the last frame
        // played is the one that shows the text: 241 frames for a text 239 frames after the sound.
        Frames(2 + c.shownAfter);
        EXPECT_EQ(HasGoal(c.goal), c.recorded);
    }
}

TEST_F(OutrellTest, SoundCommandsRecordTheirGoalsAtOnce) {
    const std::pair<int, int> cases[] = {{6, 1}, {13, 1}, {19, 1}, {149, 2}, {282, 3}, {166, 9}};
    Play();
    EXPECT_EQ(gTestGoals, 1) << "the table's Init switches the goal test on: wizard goals count at once";
    for (const auto& [command, goal] : cases) {
        ForgetGoals();
        timeline.Sound(timeline.Frame(), command);
        Frames(1);
        // Comparing the whole mask also catches a command that records a second goal: command 282
        // must give exactly 1 << 3 = 8.
        EXPECT_EQ(GoalMask(), 1u << goal) << command;
    }
}

TEST_F(OutrellTest, ADirectHitNeedsItsScoreWithinTheSecondWindow) {
    Play();
    // The late score comes first and the timely one second, which also shows that a missed second
    // stage does not spoil the next attempt.
    for (const auto& [after, recorded] : {std::pair{121, false}, std::pair{60, true}}) {
        SCOPED_TRACE(after);
        ForgetGoals();
        ClearRam(timeline.Frame());
        const int armed = timeline.Frame() + 1;
        timeline.Sound(armed, 277);
        Ram(armed + 10, "A DIRECT HIT !");
        // Fourteen characters overwrite all fourteen of the hit text. The score must then count
        // because the hit was remembered in mDirectHitSeen, not because the text still stands.
        Ram(armed + 11, "OTHER TEXT    ");
        // Twelve frames play the clearing, the sound and the ten frames up to the hit text. The
        // other text falls in the first frame of the next run.
        Frames(12);
        EXPECT_EQ(T()->mDirectHitSeen, 1);
        Ram(armed + 10 + after, "5,000,000");
        Frames(after);
        EXPECT_EQ(HasGoal(6), recorded);
        EXPECT_EQ(T()->mDirectHitSeen, 0) << "the second stage ended either way";
    }
}

TEST_F(OutrellTest, ASuperJackpotSoundRecordsGoal7AfterYouWinOrCommand300) {
    Play();
    // Without command 300 and without "YOU WIN" only window 5 opens.
    timeline.Sound(0, 137);
    Frames(1);
    EXPECT_FALSE(HasGoal(7));
    EXPECT_TRUE(T()->GoalWindowOpen(5));
    // "YOU WIN" seen first.
    Ram(1, "YOU WIN");
    // The text is written in frame 1 and the command follows in frame 2, so the table has had a
    // frame to remember "YOU WIN". The award uses that memory up, and mYouWinSeen is 0 again.
    timeline.Sound(2, 137);
    Frames(2);
    EXPECT_TRUE(HasGoal(7));
    EXPECT_EQ(T()->mYouWinSeen, 0);
    // Command 300 among the last ten commands.
    ForgetGoals();
    // With "YOU WIN" wiped and its memory used up, only command 300 in the sound history can
    // explain the goal below.
    ClearRam(timeline.Frame());
    timeline.Sound(timeline.Frame(), 300);
    timeline.Sound(timeline.Frame() + 1, 137);
    Frames(2);
    EXPECT_TRUE(HasGoal(7));
}

TEST_F(OutrellTest, SoundCommandsAreRewrittenByWhatTheChannelsPlay) {
    struct Case {
        int music;  // the music channel's command (0: stopped)
        int effect; // channel 5's
        int command;
        int answer;
    };
    // Each row gives the playing commands, the incoming command and the answer. Command 16 becomes
    // 515 over music 544 but passes unchanged when the music is stopped; command 171 gives 0 while
    // channel 5 plays 561 and stays 171 while it plays 563.
    const Case cases[] = {
        {544, 0, 16, 515}, {545, 0, 16, 518},  {7, 0, 16, 519},  {0, 0, 16, 16},
        {4, 0, 3, 544},    {545, 0, 6, 545},   {4, 0, 33, 33},   {9, 0, 3, 3},
        {0, 561, 171, 0},  {0, 563, 171, 171}, {0, 560, 176, 0}, {0, 561, 177, 177},
    };
    Play();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + " music " + std::to_string(c.music));
        // Both channels are set in each round, also to 0, so no command from the row before takes
        // part in the answer.
        SetChannel(3, c.music);
        SetChannel(5, c.effect);
        EXPECT_EQ(T()->FilterSoundCommand(c.command), c.answer);
    }
}

TEST_F(OutrellTest, Command177BecomesTheSoundOfTheScoresLength) {
    struct Case {
        uint8_t flag; // the RAM byte at 0x591: the score at 0x57C, else at 0x5DB
        uint16_t address;
        std::vector<uint8_t> bcd; // five BCD bytes
        int answer;
    };
    // Leading zeros do not count as digits: 00 00 12 34 56 reads as 123456, six digits, and gives
    // 562. Four and five digits give 560 and 561, and the other lengths tried leave 177 as it is.
    const Case cases[] = {
        {1, 0x57C, {0x00, 0x00, 0x12, 0x34, 0x56}, 562}, // six digits
        {0, 0x5DB, {0x00, 0x00, 0x00, 0x12, 0x34}, 560}, // four
        {0, 0x5DB, {0x00, 0x00, 0x01, 0x23, 0x45}, 561}, // five
        {1, 0x57C, {0x00, 0x12, 0x34, 0x56, 0x78}, 177}, // eight
        {0, 0x5DB, {0x00, 0x00, 0x00, 0x00, 0x99}, 177}, // two
        {0, 0x57C, {0x00, 0x00, 0x12, 0x34, 0x56}, 177}, // the other score is read
    };
    Play();
    for (const Case& c : cases) {
        // Both scores are zeroed first, so the one the flag does not select holds no digits from
        // an earlier row. No frame runs before the filter is called, so the machine cannot
        // overwrite these bytes.
        std::memset(&WpcAddressSpace[0x57C], 0, 5);
        std::memset(&WpcAddressSpace[0x5DB], 0, 5);
        WpcAddressSpace[0x591] = c.flag;
        std::memcpy(&WpcAddressSpace[c.address], c.bcd.data(), c.bcd.size());
        EXPECT_EQ(T()->FilterSoundCommand(177), c.answer) << c.address;
    }
}

TEST_F(OutrellTest, AMusicCommandStopsTheSelectionSoundOfChannel6) {
    // Command 40 gets a sound row on channel 3, the music channel. Command 41 gets none and so
    // must leave channel 6 playing.
    sounds.SetRow(40, table_rig::RigSample(40), 0, 3);
    Play();
    Emu_SoundChannels[6].Command = 178;
    Emu_SoundChannels[6].Stopped = 0;
    EXPECT_EQ(T()->FilterSoundCommand(41), 41) << "a command of another channel";
    EXPECT_EQ(Emu_SoundChannels[6].Stopped, 0);
    EXPECT_EQ(T()->FilterSoundCommand(40), 40);
    EXPECT_EQ(Emu_SoundChannels[6].Stopped, 1);
    EXPECT_EQ(Emu_SoundChannels[6].Command, 0);
}

TEST_F(OutrellTest, TheTurretTakesTheCameraUntilItFiresAndThenRestsAWhile) {
    Play();
    T()->mCameraMode = 1;
    // Two balls in play: the camera stays.
    Ball(0)->mState = kPBBallInPlay;
    Ball(1)->mState = kPBBallInPlay;
    T()->SetSwitch(31, 1);
    EXPECT_EQ(T()->mTurretCameraOn, 0);
    Ball(1)->mState = kPBBallNone;
    T()->SetSwitch(31, 1);
    EXPECT_EQ(T()->mTurretCameraOn, 1);
    EXPECT_EQ(T()->mCameraMode, 9) << "the default following view";
    // The turret fires: 250 ms later the player's camera is back and the turret waits 250 ms.
    T()->OnSolenoid(2, 1);
    // The 250 ms run out in the sixteenth frame: at 16 ms a frame, 15 frames make 240 ms and 16
    // make 256.
    Frames(15);
    EXPECT_EQ(T()->mTurretCameraOn, 1);
    Frames(1);
    EXPECT_EQ(T()->mTurretCameraOn, 0);
    EXPECT_EQ(T()->mCameraMode, CPBPlayerInfo::Instance()->GetCameraMode(0));
    EXPECT_EQ(T()->mCameraHoldMs, 250);
    T()->SetSwitch(31, 0);
    EXPECT_EQ(T()->mTurretCameraOn, 0) << "held off";
    // Another sixteen frames use up the hold of 250 ms, after which the switch may take the camera
    // again.
    Frames(16);
    T()->SetSwitch(31, 0);
    EXPECT_EQ(T()->mTurretCameraOn, 1) << "either state of the switch";
    // A new game forgets the cycle.
    StartGame();
    EXPECT_EQ(T()->mTurretCameraOn, 0);
    // A turret that holds a ball leaves the camera alone.
    CPBTrap turret;
    CPBBall held;
    held.mState = kPBBallCaptive;
    turret.mHeldBall = &held;
    T()->mTurret = &turret;
    EXPECT_TRUE(T()->TurretHoldsBall());
    T()->SetSwitch(31, 1);
    EXPECT_EQ(T()->mTurretCameraOn, 0);
    // The table outlives this test body, so its pointer to the local trap is taken back first. The
    // trap lets go of the ball as well, because held is destroyed before turret.
    T()->mTurret = nullptr;
    turret.mHeldBall = nullptr;
}

TEST_F(OutrellTest, TheTestOptionsAreOnWhileTheTablePlaysAndBackWhenItGoes) {
    // The options are set before Play because the table's Init runs there and remembers the values
    // it finds. One of them starts at 1 to show that the old value comes back, not simply 0.
    gCoinDoorControls = 0;
    gTestGoals = 0;
    Emu_DebugOptions.ShowMatrixes = 0;
    Emu_DebugOptions.ShowSoundCalls = 1; // already on: stays on
    Emu_DebugOptions.ShowSoundChannelInfo = 0;
    Play();
    EXPECT_EQ(gCoinDoorControls, 1);
    EXPECT_EQ(gTestGoals, 1);
    EXPECT_EQ(Emu_DebugOptions.ShowMatrixes, 1);
    EXPECT_EQ(Emu_DebugOptions.ShowSoundChannelInfo, 1);
    delete mTable;
    // Clearing the pointer keeps the rig from using or deleting the table a second time.
    mTable = nullptr;
    EXPECT_EQ(gCoinDoorControls, 0);
    EXPECT_EQ(gTestGoals, 0);
    EXPECT_EQ(Emu_DebugOptions.ShowMatrixes, 0);
    EXPECT_EQ(Emu_DebugOptions.ShowSoundCalls, 1);
    EXPECT_EQ(Emu_DebugOptions.ShowSoundChannelInfo, 0);
}

class ElmsworthTest : public RomRigTest<CPBTableElmsworth> {};

TEST_F(ElmsworthTest, ItsGoalsAreTable83sAndItsInitSwitchesTheOptionsOnToo) {
    gTestGoals = 0;
    Play();
    EXPECT_STREQ(T()->GetClassName(), "CPBTableElmsworth");
    EXPECT_EQ(T()->mCpuRomRsid, RomRsid(0x12E2, 0));
    EXPECT_EQ(T()->mEmuSamplesRsid, 4839u);
    EXPECT_EQ(gTestGoals, 1);
    EXPECT_EQ(gCoinDoorControls, 1);
    // Command 149 records goal 2 here as it does on Outrell, so only the table number under which
    // the goal is stored tells the two apart.
    timeline.Sound(0, 149);
    Frames(1);
    EXPECT_TRUE(HasGoal(2));
    // A null pointer passes as well as a zero word. A goal filed under the wrong table would leave
    // the word non-zero.
    const uint32_t* outrell = CPBSaveData::Goals(84);
    EXPECT_TRUE(!outrell || *outrell == 0u) << "table 84's goals stay as they were";
    delete mTable;
    mTable = nullptr;
    EXPECT_EQ(gTestGoals, 0);
}

} // namespace outrell_test

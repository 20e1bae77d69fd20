// Marrowdeep: the reply script and the rewrite of command 16, the duplicate links of the sound
// table, the feature camera, tilt, game over and initials, and the ten goals.

#include "support/tables/RomTableRig.h"

#include "emu/core/SoundChannels.h"
#include "table/CPBPlayerInfo.h"
#include "tables/wpc/Marrowdeep.h"

#include <map>

namespace marrowdeep_test {

// Puts the table class through a scripted timeline of display texts, pictures, lamps and sound
// commands and checks the goals, sound replies, camera and game flags that come out. Most tests
// call Play, queue events at the current frame and then run Frames, because a queued event has no
// effect until an update reads it. Calls made straight on T(), such as SetSwitch and OnSolenoid,
// act at once, so their place between the Frames calls sets the timing. ForgetGoals separates
// cases that share one test.
class MarrowdeepTest : public rom_table_rig::RomRigTest<CPBTableMarrowdeep> {
protected:
    void Show(int frame, const std::string& text) { ShowAt(frame, 0x323, text); }
    void Step(const char* text) {
        Show(timeline.Frame(), text);
        Frames(1);
    }
    static void Music(int command) { SetChannel(3, command); }
};

TEST_F(MarrowdeepTest, Command16FollowsTheMusicAndStartsItsReplies) {
    Play();
    CSoundEventScript* script = T()->mSoundScript.Get();
    ASSERT_NE(script, nullptr);
    // The command on channel 3 decides what becomes of 16: with 3 it turns into 291, with 4 it is
    // dropped as 0, and with 0 it passes unchanged.
    Music(3);
    EXPECT_EQ(T()->FilterSoundCommand(16), 291);
    EXPECT_EQ(script->mSlots[1].Key, 291) << "the 291 replies on its channel's slot";
    Music(4);
    EXPECT_EQ(T()->FilterSoundCommand(16), 0) << "music 4: dropped";
    // Dropping 16 is not the only effect: channel 3 must also read as stopped afterwards.
    EXPECT_EQ(Emu_SoundChannels[3].Stopped, 1);
    Music(0);
    EXPECT_EQ(T()->FilterSoundCommand(16), 16);
    EXPECT_EQ(T()->FilterSoundCommand(5), 5);
    // A slot holds one key at a time, so command 5 takes slot 1 over although the filter returns
    // it unchanged.
    EXPECT_EQ(script->mSlots[1].Key, 5);
    StartGame();
    EXPECT_EQ(script->mSlots[1].Key, 0) << "a new game stops the replies";
}

TEST_F(MarrowdeepTest, TheReplyScriptHoldsItsKeys) {
    int count = 0;
    const SoundEventStep* steps = CPBTableMarrowdeep::ReplySteps(&count);
    ASSERT_EQ(count, 2033);
    // The map sorts by key, so its first and last entries are the lowest and highest key of the
    // script, 1 and 300.
    std::map<int, int> perKey;
    for (int i = 0; i < count; ++i) ++perKey[steps[i].Key];
    // The size is checked before the lookups below, because operator[] on a missing key would add
    // it with a count of 0 and raise the size.
    EXPECT_EQ(perKey.size(), 24u);
    EXPECT_EQ(perKey.begin()->first, 1);
    EXPECT_EQ(perKey.rbegin()->first, 300);
    EXPECT_EQ(perKey[1], 329);
    EXPECT_FLOAT_EQ(steps[0].Time, 0.013f);
    EXPECT_EQ(perKey[289], 11);
    EXPECT_EQ(perKey[292], 1);
}

TEST_F(MarrowdeepTest, NineCommandsRepeatOthersAfterEveryObjectsReset) {
    Play();
    const std::pair<int, int> links[] = {{17, 1}, {19, 5}, {20, 4},  {21, 3}, {22, 7},
                                         {23, 2}, {24, 8}, {25, 10}, {26, 11}};
    for (const auto& [command, of] : links) EXPECT_EQ(RomTable_SoundRow(command)->DuplicateOf, of) << command;
    // One link is broken by hand to show that the reset writes it again. Command 18, which is not
    // in the list, must stay without a link.
    RomTable_SoundRow(24)->DuplicateOf = 0;
    T()->ResetObjects(4);
    EXPECT_EQ(RomTable_SoundRow(24)->DuplicateOf, 8);
    EXPECT_EQ(RomTable_SoundRow(18)->DuplicateOf, 0);
}

TEST_F(MarrowdeepTest, WindowGoalsOfSwitchesAndSounds) {
    Play();
    // Goal 0: sound 192 within 30 updates of switch 62.
    T()->SetSwitch(62, 1);
    // After 29 updates the sound is read in the 30th, the last one that counts. The second try
    // waits 30 and is read in the 31st, too late.
    Frames(29);
    timeline.Sound(timeline.Frame(), 192);
    Frames(1);
    EXPECT_TRUE(HasGoal(0));
    ForgetGoals();
    T()->SetSwitch(62, 1);
    Frames(30);
    timeline.Sound(timeline.Frame(), 192);
    Frames(1);
    EXPECT_FALSE(HasGoal(0));
    // Goal 5: sound 60 within 60 updates, with two balls active.
    T()->SetSwitch(62, 1);
    timeline.Sound(timeline.Frame(), 60);
    Frames(1);
    EXPECT_FALSE(HasGoal(5)) << "one ball";
    // Switch 62 is not closed again. The window opened before the first sound 60 is still running
    // one update later, so only the ball count differs between the two tries.
    Ball(0)->mState = Ball(1)->mState = kPBBallInPlay;
    timeline.Sound(timeline.Frame(), 60);
    Frames(1);
    EXPECT_TRUE(HasGoal(5));
    Ball(0)->mState = Ball(1)->mState = kPBBallNone;
    timeline.Sound(timeline.Frame(), 78);
    Frames(1);
    EXPECT_TRUE(HasGoal(2));
    // Goal 1: a quick-score picture within 360 updates of switch 31 (its left half only).
    ForgetGoals();
    T()->SetSwitch(31, 1);
    DotPicture quick = CPBTableMarrowdeep::Picture(CPBTableMarrowdeep::kQuick2);
    // The box spoils the picture from column 80 to the right edge. The goal must still come, since
    // only the left half is compared.
    DotPicture_Box(quick, 80, 0, 127, 31, 3);
    // A picture placed 359 frames ahead is read in the last of the 360 updates. Further down, 360
    // frames ahead needs a 361st update and misses the window.
    ShowPicture(timeline.Frame() + 359, quick);
    Frames(360);
    EXPECT_TRUE(HasGoal(1));
    ForgetGoals();
    // The display is cleared first, or the matching picture left from the case above would count
    // as soon as the switch closes.
    DarkDisplay(timeline.Frame());
    T()->SetSwitch(31, 1);
    ShowPicture(timeline.Frame() + 360, quick);
    Frames(361);
    EXPECT_FALSE(HasGoal(1));
}

TEST_F(MarrowdeepTest, PictureAndLampGoals) {
    Play();
    ShowPicture(0, CPBTableMarrowdeep::Picture(CPBTableMarrowdeep::kMillion));
    Frames(1);
    EXPECT_TRUE(HasGoal(3));
    ShowPicture(1, CPBTableMarrowdeep::Picture(CPBTableMarrowdeep::kAward2));
    Frames(1);
    EXPECT_TRUE(HasGoal(6));
    DarkDisplay(2);
    timeline.Lamp(2, 37, true);
    // With the lamp lit for 120 updates goal 4 is still missing; the 121st records it.
    Frames(120);
    EXPECT_FALSE(HasGoal(4));
    Frames(1);
    EXPECT_TRUE(HasGoal(4));
    // Goal 7: switch 62 after lamp 25 has been lit more than 120 updates.
    timeline.Lamp(timeline.Frame(), 25, true);
    Frames(120);
    T()->SetSwitch(62, 1);
    EXPECT_FALSE(HasGoal(7));
    // One more update takes the lamp from 120 to 121. Goal 7 is then recorded inside SetSwitch
    // itself, with no further update, and although the switch was already closed.
    Frames(1);
    T()->SetSwitch(62, 1);
    EXPECT_TRUE(HasGoal(7));
}

TEST_F(MarrowdeepTest, TotalsAfterTheClownAndAfterSound190) {
    Play();
    struct Case {
        std::vector<const char*> texts;
        bool recorded;
    };
    // The total must follow CLOWN with another text in between and reach 5,000,000. Without TIME,
    // or one point short, nothing is recorded.
    const Case clown[] = {
        {{"CLOWN", "TIME", "5,000,000"}, true},
        {{"CLOWN", "5,000,000"}, false},
        {{"CLOWN", "TIME", "4,999,999"}, false},
    };
    for (const Case& c : clown) {
        ForgetGoals();
        Step("");
        for (const char* text : c.texts) Step(text);
        EXPECT_EQ(HasGoal(8), c.recorded) << c.texts.size() << " " << c.texts.back();
    }
    // Goal 9: sound 190 as the last command before the total.
    struct Total {
        int soundAfter; // another command after 190 (0 none)
        const char* total;
        bool recorded;
        int counterAfter;
    };
    // Each row gives the chance that sound 190 opens a different end: 20,000,000 records the goal,
    // 10,000,000 closes the chance without it, and 5,000,000 leaves the counter at 1 for a later
    // total.
    const Total totals[] = {
        {0, "20,000,000", true, 0},
        {0, "10,000,000", false, 0}, // the chance used up
        {0, "5,000,000", false, 1},  // still open
        {77, "20,000,000", false, 0},
    };
    for (const Total& t : totals) {
        ForgetGoals();
        Step("");
        timeline.Sound(timeline.Frame(), 190);
        // The extra command is queued on the same frame but after 190, so 190 is no longer the
        // last command when the total is read.
        if (t.soundAfter) timeline.Sound(timeline.Frame(), t.soundAfter);
        Show(timeline.Frame(), t.total);
        Frames(1);
        EXPECT_EQ(HasGoal(9), t.recorded) << t.total;
        EXPECT_EQ(T()->mGoalProgress[9], t.counterAfter) << t.total;
    }
}

TEST_F(MarrowdeepTest, TheFeatureCameraComesWithSolenoid1AfterSwitch56AndGoesWithSolenoid5) {
    Play();
    T()->mTroughEjectSolenoid = 20; // solenoid 1 is the rig's trough eject
    T()->mCameraMode = 1;
    T()->SetSwitch(56, 1);
    // Switch 56 only notes the feature. The camera changes when solenoid 1 fires afterwards.
    EXPECT_EQ(T()->mNoBallFeature, 1);
    T()->OnSolenoid(1, 1);
    EXPECT_EQ(T()->mFeatureCamera, 1);
    EXPECT_EQ(T()->mCameraMode, 9);
    T()->OnSolenoid(5, 1);
    EXPECT_EQ(T()->mFeatureCamera, 0);
    EXPECT_EQ(T()->mNoBallFeature, 0);
    // The mode comes back from the player's settings, not from the 1 that was set before the
    // feature.
    EXPECT_EQ(T()->mCameraMode, CPBPlayerInfo::Instance()->GetCameraMode(0));
    // A ball in play: no feature; a feature seen earlier ends when a ball becomes active.
    T()->SetSwitch(56, 1);
    // The feature was noted while no ball was active. Putting ball 0 in play before the solenoid
    // must stop the camera change, and the next update then drops the note.
    Ball(0)->mState = kPBBallInPlay;
    T()->OnSolenoid(1, 1);
    EXPECT_EQ(T()->mFeatureCamera, 0);
    Frames(1);
    EXPECT_EQ(T()->mNoBallFeature, 0);
    T()->SetSwitch(56, 1);
    EXPECT_EQ(T()->mNoBallFeature, 0) << "switch 56 with a ball active";
    // Every launch ends the feature camera, also when no ball could be launched.
    T()->mFeatureCamera = 1;
    // Ball 0 is still in play, so making balls 1 and 2 captive as well means no ball can be
    // launched. The call still returns 1 and ends the camera.
    Ball(1)->mState = Ball(2)->mState = kPBBallCaptive;
    EXPECT_EQ(T()->LaunchBall(nullptr), 1);
    EXPECT_EQ(T()->mFeatureCamera, 0);
}

TEST_F(MarrowdeepTest, TiltGameOverAndInitials) {
    Play(2);
    ShowPicture(0, CPBTableMarrowdeep::Picture(CPBTableMarrowdeep::kTiltPicture));
    Frames(1);
    EXPECT_EQ(gTilted, 1);
    EXPECT_EQ(T()->mAddPlayersRequest, 0);
    DarkDisplay(1);
    Step("NEW RECORD");
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1) << "no ball active";
    // The high-score screen has two texts at two addresses. Both are queued for the same frame,
    // and the Step after it runs the update that reads them together.
    ShowAt(timeline.Frame(), 0x383, "HIGH SCORE #1");
    Step("PLAYER 1");
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0) << "the high-score screens end it";
    // The upper text is removed, since a high-score screen still showing could keep the initials
    // flag at 0 and hide what the active ball does.
    ShowAt(timeline.Frame(), 0x383, "");
    Ball(0)->mState = kPBBallInPlay;
    Step("NEW RECORD");
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0) << "a ball is active";
    Ball(0)->mState = kPBBallNone;
    // This is the French text for game over, which must end the game like an English one.
    Step("FIN DE PARTIE");
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_EQ(gGameStarted, 0);
}

} // namespace marrowdeep_test

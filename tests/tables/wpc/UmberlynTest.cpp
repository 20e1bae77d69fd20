// Umberlyn: the display's texts in four languages, its own follower (the tilt that follows the
// display, the match text, the castle count, the end of the game from a sound sequence), the
// goals, the video-mode camera cue, the sound filter (ambient tracks, a once-a-game remap, the
// added players' start sound), the patched sound rows and the switches of a game start.

#include "support/tables/RomTableRig.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "table/TableGlobals.h"
#include "tables/wpc/Umberlyn.h"

#include <algorithm>

namespace umberlyn_test {

class UmberlynTest : public rom_table_rig::RomRigTest<CPBTableUmberlyn> {
protected:
    void Show(int frame, const std::string& text) { ShowAt(frame, 0x326, text); }
    void Step(const std::string& text) {
        Show(timeline.Frame(), text);
        Frames(1);
    }
};

TEST_F(UmberlynTest, TheCastleCountsOnlyWhenArmedAndInEveryLanguage) {
    Play();
    Step("CASTLE DESTROYED");
    EXPECT_EQ(T()->mCastleCount, 0) << "not armed by command 270";
    T()->OnSoundCommand(270);
    Step("CASTILLO DESTRUIDO");
    EXPECT_EQ(T()->mCastleCount, 1);
    Step("CASTLE ZERSTOERT");
    EXPECT_EQ(T()->mCastleCount, 1) << "one count per arming";
    EXPECT_FALSE(HasGoal(1));
    T()->OnSoundCommand(270);
    Step("");
    Step("CHATEAU DETRUIT");
    EXPECT_TRUE(HasGoal(1));
    // The tilt follows the display; the initials are latched.
    Step("TILT");
    EXPECT_EQ(gTilted, 1);
    Step("");
    EXPECT_EQ(gTilted, 0);
    Step("INITIAL. EINGEBN");
    Step("");
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    Step("MATCH FOR FREE GAME");
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
}

TEST_F(UmberlynTest, GoalsFromCallsTheSkillShotWindowAndTheRescueTexts) {
    Play();
    struct Case {
        int command;
        int goal;
    };
    for (const Case& c : {Case{20, 4}, Case{26, 5}, Case{264, 2}, Case{312, 3}, Case{1727, 3}, Case{737, 6},
                          Case{761, 7}, Case{1703, 9}}) {
        ForgetGoals();
        T()->OnSoundCommand(c.command);
        EXPECT_TRUE(HasGoal(c.goal)) << c.command;
    }
    // The skill shot in the 60 updates after command 168.
    for (auto [wait, recorded] : {std::pair{59, true}, std::pair{60, false}}) {
        ForgetGoals();
        T()->OnSoundCommand(168);
        Show(timeline.Frame(), "");
        Frames(wait);
        Step("SKILL SHOT");
        EXPECT_EQ(HasGoal(0), recorded) << wait;
    }
    // Goal 8: both rescue texts and 374 as the newest command when 190 comes; 190 clears them.
    struct Rescue {
        bool goodJob, saved;
        int newest;
        bool recorded;
    };
    for (const Rescue& r : {Rescue{true, true, 374, true}, Rescue{true, false, 374, false},
                            Rescue{false, true, 374, false}, Rescue{true, true, 373, false}}) {
        ForgetGoals();
        if (r.goodJob) Step("GOOD JOB! YOU HAVE");
        if (r.saved) Step("SAVED THE CALVES!");
        Step("");
        SetSoundHistory({r.newest});
        T()->OnSoundCommand(190);
        EXPECT_EQ(HasGoal(8), r.recorded) << r.goodJob << r.saved << r.newest;
        EXPECT_EQ(T()->mGoodJobSeen + T()->mSavedSeen, 0);
    }
}

TEST_F(UmberlynTest, TheGameEndsAfterTheEndSequenceOnceTheSoundsAreDone) {
    Play();
    struct Case {
        int music;   // the music channel's command while waiting
        int updates; // updates after the sounds are done until the game ends
    };
    for (const Case& c : {Case{6, 120}, Case{2, 1}}) {
        StartGame();
        EmuHW.MachineGameOver = 0;
        for (int ch = 0; ch < 12; ++ch) SetChannel(ch, 0);
        SetSoundHistory({5, 292, 426, 344});
        SetChannel(5, 344);
        Frames(5);
        EXPECT_EQ(T()->mEndArmed, 1);
        EXPECT_EQ(T()->mEndTimer, 0) << "waits while a channel holds 344";
        SetChannel(5, 0);
        Frames(5);
        EXPECT_EQ(T()->mEndTimer, 0) << "and while the music is not 2 or 6";
        SetChannel(3, c.music);
        Frames(c.updates - 1);
        EXPECT_EQ(EmuHW.MachineGameOver, 0) << c.music;
        Frames(1);
        EXPECT_EQ(EmuHW.MachineGameOver, 1) << c.music;
        EXPECT_EQ(T()->mEndArmed, 0);
        EXPECT_EQ(Emu_SoundHistory.Count, 0);
    }
    // The sequence's music command plays the table's own track instead.
    SetSoundHistory({292, 427, 14});
    EXPECT_EQ(T()->FilterSoundCommand(2), 0);
    EXPECT_EQ(T()->mEndMusicOn, 1);
    SetSoundHistory({292, 5, 427, 14});
    EXPECT_EQ(T()->FilterSoundCommand(2), 2) << "292 too old";
}

TEST_F(UmberlynTest, TheSoundFilterRemapsOnceAndDropsTheAddedPlayersStartSounds) {
    Play(4);
    EXPECT_EQ(T()->FilterSoundCommand(360), 360);
    EXPECT_EQ(T()->FilterSoundCommand(360), 0);
    EXPECT_EQ(T()->FilterSoundCommand(360), 0);
    const int choices[] = {700, 744, 745, 746, 793, 794, 795, 1230};
    const int remapped = T()->FilterSoundCommand(746);
    EXPECT_NE(std::find(std::begin(choices), std::end(choices), remapped), std::end(choices)) << remapped;
    EXPECT_EQ(T()->FilterSoundCommand(746), 746) << "once a game";
    T()->ResetGoalState();
    EXPECT_EQ(T()->mSoundRemapDone, 0);
    EmuHW.MachineEnterInitials = 1;
    EXPECT_EQ(T()->FilterSoundCommand(6), 0);
    EXPECT_EQ(T()->mInitialsMusicOn, 1);
    EmuHW.MachineEnterInitials = 0;
    EXPECT_EQ(T()->FilterSoundCommand(6), 6);
}

TEST_F(UmberlynTest, TheSoundRowsArePatchedAndTheTroughRefilledAtAMachineRestart) {
    sounds.SetRow(500, table_rig::RigSample(500), 0, 6, 0, 0);
    sounds.SetRow(501, table_rig::RigSample(501), 0, 3, 0, 0);
    sounds.SetRow(502, table_rig::RigSample(502), 0, 2, 0, 15);
    Play();
    auto check = [] {
        EXPECT_EQ(RomTable_SoundRow(264)->Sample, RomTable_SoundRow(9)->Sample);
        EXPECT_EQ(RomTable_SoundRow(264)->DuckPercent, 90);
        EXPECT_EQ(RomTable_SoundRow(265)->DuplicateOf, 264);
        EXPECT_EQ(RomTable_SoundRow(812)->DuckPercent, 20);
        EXPECT_EQ(RomTable_SoundRow(500)->DuckPercent, 20) << "channel 6";
        EXPECT_EQ(RomTable_SoundRow(501)->DuckPercent, 0) << "the music channel";
        EXPECT_EQ(RomTable_SoundRow(502)->DuckPercent, 15) << "its own";
        EXPECT_EQ(RomTable_SoundRow(7)->DuckPercent, 40);
    };
    check();
    // A machine restart refills the trough with every ball out of play (none counted twice).
    mTable->LaunchBall(nullptr);
    ASSERT_EQ(mTable->CountBallsInPlay(), 1);
    RomTable_SoundRow(812)->DuckPercent = 0;
    RomTable_SoundRow(264)->DuckPercent = 0;
    T()->ResetObjects(5);
    check();
    EXPECT_EQ(mTable->CountBallsInPlay(), 0);
    EXPECT_EQ(mTable->mTrough.BallCount, 3);
}

TEST_F(UmberlynTest, AGameStartSetsSixSwitchesAndTheVideoModeCueTakesTheCamera) {
    Play();
    for (int sw : {31, 36, 37, 41, 57}) Emu_SetSwitch(sw, 1);
    Emu_SetSwitch(56, 0);
    StartGame();
    for (int sw : {31, 36, 37, 41, 57}) EXPECT_EQ(Emu_GetSwitch(sw), 0) << sw;
    EXPECT_EQ(Emu_GetSwitch(56), 1);
    Step("VIDEO MODE");
    EXPECT_EQ(T()->mVideoModeSeen, 1);
    Step("DESTROY 30 EVIL");
    EXPECT_EQ(T()->mVideoCameraActive, 1);
    EXPECT_EQ(T()->mCameraMode, 9) << "the table's default following camera";
    T()->OnSolenoid(8, 1);
    EXPECT_EQ(T()->mVideoCameraActive, 1);
    T()->OnSolenoid(9, 1);
    EXPECT_EQ(T()->mVideoCameraActive, 0);
}

} // namespace umberlyn_test

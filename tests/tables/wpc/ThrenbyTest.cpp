// Threnby: the music replies and renamed commands, the tilt from a sound command, game over and
// initials from the display in three languages, the launch button's switch, and the ten goals.

#include "support/tables/RomTableRig.h"

#include "boards/WpcSound.h"
#include "emu/core/EmuSwitches.h"
#include "table/CPBSaveData.h"
#include "tables/wpc/Threnby.h"

namespace threnby_test {

// Runs the table on a scripted machine: a test puts display text, pictures, lamps and sound
// commands on a timeline by frame number, lets Frames step the updates, then reads goals, switches
// and globals. Play comes first in each test. Some tests skip the timeline and call the table's
// own handlers, such as FilterSoundCommand or OnSolenoid, to fix the exact order of events. Goals,
// the music state and the machine flags outlast a single case, so the loops over cases put them
// back before each one.
class ThrenbyTest : public rom_table_rig::RomRigTest<CPBTableThrenby> {
protected:
    void SetUp() override {
        RomRigTest::SetUp();
        // The reply player is a global and would otherwise carry its music state and countdown
        // from one test into the next.
        gThrenbyReplies.Reset();
    }
    void Show(int frame, const std::string& text) { ShowAt(frame, 0x386, text); }
    // The reply bytes the table queued for the machine since the last look.
    static std::vector<int> TakeReplies() {
        std::vector<int> replies;
        // The count is also checked against the capacity, so the loop never reads past the end of
        // the reply array.
        for (uint32_t i = 0; i < PreDcsSim.ReplyCount && i < PREDCS_REPLY_CAPACITY; ++i)
            replies.push_back(PreDcsSim.Replies[i]);
        // Empties the queue, so the next call returns just the bytes queued after this one.
        PreDcsSim.ReplyCount = 0;
        PreDcsSim.Pending = 0;
        return replies;
    }
    // The replies of the next n updates: (update, byte).
    std::vector<std::pair<int, int>> RepliesOver(int n) {
        std::vector<std::pair<int, int>> seen;
        // Steps one update at a time to tie each byte to its update, counted from 1. Bytes queued
        // earlier would be credited to update 1, so callers empty the queue with TakeReplies
        // first.
        for (int f = 1; f <= n; ++f) {
            Frames(1);
            for (int reply : TakeReplies()) seen.push_back({f, reply});
        }
        return seen;
    }
};

TEST_F(ThrenbyTest, MusicCommand16StartsTheStatesBeatReplies) {
    Play();
    gThrenbyReplies.musicState = 5;
    // The answer for state 5 is 512 + 5. That sum does not hold for all states: 19 gives 519 and
    // 18 gives 521 in the tests below.
    EXPECT_EQ(T()->FilterSoundCommand(16), 517);
    TakeReplies();
    const auto seen = RepliesOver(180);
    // Sequence 5: 1, 6, 9, 9, ... 14, 3, 16 and its end.
    const int32_t* delays = CPBTableThrenby::ReplySequence(5);
    std::vector<std::pair<int, int>> expected;
    // The first delay runs before the first reply, and each later one separates a reply from the
    // next: delays 1 and 6 put replies at updates 1 and 1 + 6 = 7.
    int at = delays[0];
    for (int k = 1; k < 40; ++k) {
        // A negative entry ends the sequence, and the reply just before it is 5 instead of 1. The
        // loop therefore looks one entry ahead to choose the byte.
        expected.push_back({at, delays[k] < 0 ? 5 : 1});
        if (delays[k] < 0) break;
        at += delays[k];
    }
    ASSERT_GE(expected.size(), 3u);
    // The expected list is built from the table's own sequence, so these two entries are also
    // pinned to numbers worked out by hand.
    EXPECT_EQ(expected[0], (std::pair{1, 1}));
    EXPECT_EQ(expected[1], (std::pair{7, 1}));
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(gThrenbyReplies.countdown, 0) << "idle after its end";
}

// A state whose sequence sends nothing, and the two states without a sequence, leave the player
// idle instead of counting down for ever or reading past the table.
TEST_F(ThrenbyTest, StatesWithoutRepliesLeaveThePlayerIdle) {
    const std::pair<int, int> cases[] = {{0, 512}, {3, 515}, {14, 526}, {19, 519}, {25, 514}, {26, 515}};
    Play();
    for (const auto& [state, answer] : cases) {
        gThrenbyReplies.musicState = state;
        EXPECT_EQ(T()->FilterSoundCommand(16), answer) << state;
        // The player has to be idle at once, before an update has had a chance to count down.
        EXPECT_EQ(gThrenbyReplies.countdown, 0) << state;
        TakeReplies();
        EXPECT_TRUE(RepliesOver(3).empty()) << state;
    }
}

TEST_F(ThrenbyTest, MusicCommandsAreRenamedByTheMusicState) {
    struct Case {
        int state, command, answer, stateAfter;
    };
    // Command 17 is answered by the state it finds (529, 5 or 528) and leaves state 5, as 528 and
    // 529 do. Command 21 leaves state 21. Commands 7 and 26 pass unchanged and become the state,
    // while 4, 15 and 300 pass without touching it. Command 16 changes its answer but not the
    // state.
    const Case cases[] = {
        {10, 17, 529, 5},  {1, 17, 5, 5},    {26, 17, 5, 5},    {2, 17, 528, 5},   {3, 21, 1, 21},
        {2, 21, 7, 21},    {9, 528, 528, 5}, {9, 529, 529, 5},  {9, 7, 7, 7},      {9, 4, 4, 9},
        {9, 15, 15, 9},    {9, 26, 26, 26},  {17, 16, 517, 17}, {18, 16, 521, 18}, {22, 16, 522, 22},
        {24, 16, 526, 24}, {9, 300, 300, 9},
    };
    Play();
    for (const Case& c : cases) {
        // Set for each case, because the case before may have changed the state.
        gThrenbyReplies.musicState = c.state;
        EXPECT_EQ(T()->FilterSoundCommand(c.command), c.answer) << c.state << " " << c.command;
        EXPECT_EQ(gThrenbyReplies.musicState, c.stateAfter) << c.state << " " << c.command;
    }
}

TEST_F(ThrenbyTest, TheTiltComesFromItsSoundAndATroughEjectForgetsIt) {
    Play(2);
    timeline.Sound(0, 220);
    Frames(1);
    EXPECT_EQ(gTilted, 1);
    EXPECT_EQ(T()->mTiltPending, 0);
    EXPECT_EQ(T()->mAddPlayersRequest, 0) << "the missing players were added at once";
    gTilted = 0;
    // Calls the handler directly, so the eject can come between the sound and the update that
    // would turn it into a tilt.
    T()->OnSoundCommand(220);
    T()->OnSolenoid(T()->mTroughEjectSolenoid, 1);
    Frames(1);
    EXPECT_EQ(gTilted, 0);
    // Without a started game the sound waits.
    gGameStarted = 0;
    T()->OnSoundCommand(220);
    Frames(1);
    EXPECT_EQ(gTilted, 0);
    // The request is kept rather than dropped, unlike after the trough eject.
    EXPECT_EQ(T()->mTiltPending, 1);
}

TEST_F(ThrenbyTest, GameOverAndInitialsFollowTheDisplayInThreeLanguages) {
    Play();
    Show(0, "SPIELENDE");
    Frames(1);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_EQ(gGameStarted, 0) << "the game ended once";
    // The initials of the next game's end, shown with its game over.
    StartGame();
    EmuHW.MachineGameOver = 0;
    Show(1, "GAME OVER");
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    StartGame();
    EmuHW.MachineGameOver = 0;
    EmuHW.MachineEnterInitials = 0;
    struct Case {
        const char* text;
        int ballsInPlay;
        int initials;
    };
    // The first three texts ask for initials even with a ball in play. The ship texts count only
    // when no ball is, and BATEAUX without its second word does not count at all.
    const Case cases[] = {
        {"GREAT SCORE", 1, 1},     {"BIEN JOUE", 1, 1},       {"ENTREZ INITIAL.", 1, 1},
        {"MOST SHIPS SUNK", 1, 0}, {"MOST SHIPS SUNK", 0, 1}, {"BATEAUX COULES", 0, 1},
        {"BATEAUX", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both flags are cleared, since a case that expects 0 would otherwise see what an earlier
        // one set.
        EmuHW.MachineEnterInitials = 0;
        T()->mInitialsShown = 0;
        Ball(0)->mState = c.ballsInPlay ? kPBBallInPlay : kPBBallNone;
        Show(timeline.Frame(), c.text);
        Frames(1);
        EXPECT_EQ(EmuHW.MachineEnterInitials, c.initials);
        EXPECT_EQ(T()->mInitialsShown, c.initials);
    }
    Show(timeline.Frame(), "BALL 1");
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0) << "a new ball ends the entry";
}

TEST_F(ThrenbyTest, TheLaunchButtonDrivesSwitch34UntilInitialsAreAskedFor) {
    Play();
    // The button is read through a function pointer, so a lambda without captures can stand for
    // it. Each value reaches the switch in the next update.
    gTableMenuLink.launchButtonPressed = [] { return 1; };
    Frames(1);
    EXPECT_TRUE(Emu_GetSwitch(34));
    gTableMenuLink.launchButtonPressed = [] { return 0; };
    Frames(1);
    EXPECT_FALSE(Emu_GetSwitch(34));
    // From here a pressed button no longer closes the switch.
    T()->mInitialsShown = 1;
    gTableMenuLink.launchButtonPressed = [] { return 1; };
    Frames(1);
    EXPECT_FALSE(Emu_GetSwitch(34));
    // The link is a global: left set, the pressed button would reach later tests.
    gTableMenuLink.launchButtonPressed = nullptr;
}

TEST_F(ThrenbyTest, TextGoalsAndTheirWindows) {
    struct Case {
        int switchNumber; // closed first (0 none)
        const char* text;
        int after; // updates between the switch and the text
        int goal;
        bool recorded;
    };
    // The skill shot text counts 100 updates after its switch and no longer at 101; without a
    // switch it does not count. The other texts need no switch. Two-way and three-way combos share
    // goal 1, and a four-way combo does not give it.
    const Case cases[] = {
        {31, "SKILL SHOT", 100, 0, true}, {33, "SKILL SHOT", 101, 0, false},
        {0, "SKILL SHOT", 1, 0, false},   {0, "3 BANK RICOCHET", 1, 6, true},
        {0, "SNEAK ATTACK!", 1, 3, true}, {0, "SHIP #5 SUNK", 1, 9, true},
        {0, "2 WAY COMBO!", 1, 1, true},  {0, "3 WAY COMBO!", 1, 1, true},
        {0, "4 WAY COMBO!", 1, 1, false},
    };
    Play();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.after));
        ForgetGoals();
        // One update with an empty display separates the cases, so the text of the last one is
        // gone before the switch closes.
        Show(timeline.Frame(), "");
        Frames(1);
        if (c.switchNumber) T()->SetSwitch(c.switchNumber, 1);
        // The text is placed on the last of the updates run below: with 100 it appears at the
        // current frame + 99, and Frames(100) just reaches it.
        Show(timeline.Frame() + c.after - 1, c.text);
        Frames(c.after);
        EXPECT_EQ(HasGoal(c.goal), c.recorded);
    }
}

TEST_F(ThrenbyTest, ABroadsideNeedsItsScoreRightAfterIt) {
    Play();
    for (bool between : {false, true}) {
        ForgetGoals();
        const int f = timeline.Frame();
        Show(f, "DOUBLE BROADSIDE");
        if (between) Show(f + 1, "SHOOT AGAIN");
        // The bool adds 0 or 1 to the frame. Without a text between, the score is at f + 1; with
        // one it moves to f + 2, and the run is lengthened by one update to match.
        Show(f + 1 + between, "32,000,000");
        Frames(3 + between);
        EXPECT_EQ(HasGoal(7), !between);
    }
}

TEST_F(ThrenbyTest, TheJackpotPictureLetsTheStatusTextDecideGoal5) {
    struct Case {
        const char* status;
        bool recorded;
        bool stillPending;
    };
    // The score that records the goal lies above 9,999,999 and no higher than 12,500,000. A number
    // settles the matter either way; a text without one keeps the request open.
    const Case cases[] = {
        {"12,500,000", true, false},
        {"9,999,999", false, false},
        {"JACKPOT", false, true}, // no number yet: the next update looks again
    };
    Play();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        ForgetGoals();
        Show(timeline.Frame(), "");
        // The switch has to close before the picture shows, or the picture starts no wait for a
        // score.
        T()->SetSwitch(44, 1);
        ShowPicture(timeline.Frame(), CPBTableThrenby::JackpotPicture());
        Frames(1);
        EXPECT_EQ(T()->mJackpotScorePending, 1);
        // Takes the picture away, so that the next update has just the status text to judge.
        DarkDisplay(timeline.Frame());
        Show(timeline.Frame(), c.status);
        Frames(1);
        EXPECT_EQ(HasGoal(5), c.recorded);
        EXPECT_EQ(T()->mJackpotScorePending, c.stillPending ? 1 : 0);
    }
    // Without switch 44 the picture counts for nothing.
    ForgetGoals();
    ShowPicture(timeline.Frame(), CPBTableThrenby::JackpotPicture());
    Frames(1);
    EXPECT_EQ(T()->mJackpotScorePending, 0);
}

TEST_F(ThrenbyTest, BallsLampAndSoundGoals) {
    Play();
    for (int i = 0; i < 3; ++i) Ball(i)->mState = kPBBallInPlay;
    Frames(1);
    EXPECT_TRUE(HasGoal(4)) << "three balls in play";
    ForgetGoals();
    timeline.Lamp(timeline.Frame(), 31, true);
    timeline.Sound(timeline.Frame(), 259);
    // Lamp 31 and sound 259 fall in the same update and give goals 2 and 8 between them.
    Frames(1);
    EXPECT_TRUE(HasGoal(2));
    EXPECT_TRUE(HasGoal(8));
    // The goal was forgotten but the balls did not change, so the count is judged in each update
    // and not just when a ball enters play.
    EXPECT_TRUE(HasGoal(4)) << "still three balls";
}

TEST_F(ThrenbyTest, FourBallsInPlayAreNotTheMultiballGoal) {
    // Raised before Play, because the loop below uses Ball(0) to Ball(3). Goal 4 needs exactly
    // three balls, not at least three.
    balls = 4;
    Play();
    for (int i = 0; i < 4; ++i) Ball(i)->mState = kPBBallInPlay;
    Frames(1);
    EXPECT_FALSE(HasGoal(4));
}

TEST_F(ThrenbyTest, FourSoundsArePlayedOnceAfterEveryObjectsReset) {
    for (int command : {151, 164, 175, 185}) sounds.SetRow(command, table_rig::RigSample(command), 0, 1, -1);
    Play();
    for (int command : {151, 164, 175, 185}) EXPECT_EQ(RomTable_SoundRow(command)->Loop, 0) << command;
    // Sets the loop again by hand, to show that every reset of the objects clears it and not just
    // the one at the start.
    RomTable_SoundRow(151)->Loop = -1;
    T()->ResetObjects(0);
    EXPECT_EQ(RomTable_SoundRow(151)->Loop, 0);
    EXPECT_EQ(RomTable_SoundRow(150)->Loop, 0);
}

// A pause fades the ambient and the sound-effect voices out; the update after the resume fades
// both back (the sound-effect voice alone came back before).
TEST_F(ThrenbyTest, BothVoicesComeBackAfterAPause) {
    Play();
    rom_table_rig::FadeVoices voices;
    T()->SetSoundActive(0);
    EXPECT_EQ(voices.ambientVoice.mTargetVolume, 0.0f);
    EXPECT_EQ(voices.effectVoice.mTargetVolume, 0.0f);
    T()->SetSoundActive(1);
    Frames(1);
    // The voices return to different levels, so one volume shared by both would fail here.
    EXPECT_FLOAT_EQ(voices.ambientVoice.mTargetVolume, 1.0f);
    EXPECT_FLOAT_EQ(voices.effectVoice.mTargetVolume, 0.8f);
}

} // namespace threnby_test

// Kettlewick: the light level of lamp 35, the goals from texts in sound-call windows and in two
// stages, the display states with the end of the tilt, the sound filter with its status reports
// and swallowed start sounds, and the camera held while the scoop holds a ball.

#include "support/tables/RomTableRig.h"
#include "support/tables/RomTableSmoke.h"

#include "boards/WpcSound.h"
#include "emu/core/EmuHW.h"
#include "emu/core/SoundCommands.h"
#include "objects/CPBBall.h"
#include "objects/CPBTrap.h"
#include "tables/wpc/Kettlewick.h"

namespace kettlewick_test {

// Play gives a running game. Tests that need the time before a game, or real balls, load the table
// themselves and must then call UseTimeline before they run frames.
class KettlewickTest : public rom_table_rig::RomRigTest<CPBTableKettlewick> {
protected:
    void Show(int frame, const std::string& text) { ShowAt(frame, 0x326, text); }
};

TEST_F(KettlewickTest, TheLightComesUpInTwoUpdatesAndFadesInTen) {
    Play();
    // The lamp the machine lights in an update is read by the next one (before the step).
    timeline.Lamp(timeline.Frame(), 35, true);
    // The lamp is seen one update late, so three updates give 0, 0.5 and 1.
    Frames(1);
    EXPECT_EQ(T()->mGroupLightLevel, 0.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(T()->mGroupLightLevel, 0.5f);
    Frames(1);
    EXPECT_FLOAT_EQ(T()->mGroupLightLevel, 1.0f);
    timeline.Lamp(timeline.Frame(), 35, false);
    // The first of these updates still reads the lamp as lit and stays at 1; the second takes off
    // the first 0.1.
    Frames(2);
    EXPECT_FLOAT_EQ(T()->mGroupLightLevel, 0.9f);
    Frames(9);
    // Repeated steps of 0.1 are not exact in floating point, hence the tolerance. The further
    // updates below must then end on exactly 0.
    EXPECT_NEAR(T()->mGroupLightLevel, 0.0f, 1e-6f);
    Frames(3);
    EXPECT_EQ(T()->mGroupLightLevel, 0.0f) << "never below 0";
}

TEST_F(KettlewickTest, GoalsFromTextsInTheirWindowsAndStages) {
    Play();
    struct Step {
        int command; // a sound call first (0: none)
        int wait;    // updates with no text before the text
        const char* text;
    };
    struct Case {
        std::vector<Step> steps;
        int goal;
        bool recorded;
    };
    // The waits pin the windows: after 239 blank updates SKILL SHOT still counts for goal 0, after
    // 240 it does not. Goal 1 works the other way round, with the text first and call 366
    // completing it. Goals 3 and 5 need a first text and then a second stage, which counts after
    // 100 blank updates but not after 120; call 2333 can stand in for goal 3's second text.
    const std::vector<Case> cases = {
        {{{272, 0, "SKILL SHOT"}}, 0, true},
        {{{2362, 239, "SKILL SHOT"}}, 0, true},
        {{{272, 240, "SKILL SHOT"}}, 0, false},
        {{{0, 0, "SKILL SHOT"}}, 0, false},
        {{{0, 0, "BONUS HELD"}, {366, 0, ""}}, 1, true},
        {{{0, 0, "BONUS HELD"}, {0, 240, ""}, {366, 0, ""}}, 1, false},
        {{{374, 0, "THE SPELL"}}, 2, true},
        {{{0, 0, "TELEPATHETIC"}, {0, 100, "POWER"}}, 3, true},
        {{{0, 0, "TELEPATHETIC"}, {2333, 0, ""}}, 3, true},
        {{{0, 0, "TELEPATHETIC"}, {0, 120, "POWER"}}, 3, false},
        {{{2095, 0, "^EXTRA ^BALL"}}, 4, true},
        {{{371, 0, "BEAT THE CRATE"}, {0, 100, "25,000 X 10"}}, 5, true},
        {{{371, 0, "BEAT THE CRATE"}, {0, 120, "25,000 X 10"}}, 5, false},
        {{{371, 0, "25,000 X 10"}}, 5, false},
        {{{3132, 0, "SECRET PASSAGE"}}, 6, true},
        {{{253, 0, "LEAPER MANIA"}, {0, 0, "COMPLETED"}}, 7, true},
        {{{0, 0, "LEAPER MANIA"}, {0, 0, "COMPLETED"}}, 7, false},
        {{{3033, 0, "MULTIBALL!"}}, 8, true},
        {{{371, 0, "SPIDER MANIA"}}, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "goal " << c.goal << " " << c.steps.front().text);
        ForgetGoals();
        // Several cases send call 371, which does not open goal 9's window when it was heard
        // shortly before, so the history is emptied for each case.
        SetSoundHistory({});
        // Goal 5 waits for the music channel's command 21.
        SetChannel(3, 21);
        for (const Step& s : c.steps) {
            // The call comes before the blank updates, so a step's wait measures the time from the
            // call, or from the text of the step before, to the new text.
            if (s.command) T()->OnSoundCommand(s.command);
            Show(timeline.Frame(), "");
            Frames(s.wait);
            Show(timeline.Frame(), s.text);
            Frames(1);
        }
        EXPECT_EQ(HasGoal(c.goal), c.recorded);
        // One blank update keeps the last text from being read in the next case.
        Show(timeline.Frame(), "");
        Frames(1);
    }
}

TEST_F(KettlewickTest, Call371ArmsGoal9UnlessRecentAndGoal5OnlyOverMusic21) {
    Play();
    struct Case {
        std::initializer_list<int> history;
        int music;
        bool goal9, goal5;
    };
    // The history runs from oldest to newest. 371 as one of the last two calls keeps goal 9 shut,
    // but in {371, 1, 2} it is third from the end and no longer matters. Goal 5 looks only at the
    // music on channel 3: 21 opens it, 0 and 20 do not.
    const Case cases[] = {{{371, 1}, 21, false, true},
                          {{1, 371}, 21, false, true},
                          {{371, 1, 2}, 21, true, true},
                          {{}, 0, true, false},
                          {{}, 20, true, false}};
    for (const Case& c : cases) {
        ForgetGoals();
        SetSoundHistory(c.history);
        SetChannel(3, c.music);
        T()->OnSoundCommand(371);
        EXPECT_EQ(T()->GoalWindowOpen(9), c.goal9) << c.music;
        EXPECT_EQ(T()->GoalWindowOpen(5), c.goal5) << c.music;
    }
}

TEST_F(KettlewickTest, TheTiltItsEndGameOverAndInitials) {
    ASSERT_EQ(LoadClass(), 1) << mTrace.Text();
    UseTimeline();
    gGameStarted = 0;
    Show(timeline.Frame(), "TILT");
    Frames(1);
    EXPECT_EQ(gTilted, 0) << "no game";
    // TILT is still on the display and is not shown again, so the text is taken as soon as a game
    // is on.
    StartGame();
    Frames(1);
    EXPECT_EQ(gTilted, 1);
    Show(timeline.Frame(), "UEBEREINSTIMMUNG");
    Frames(1);
    EXPECT_EQ(gTilted, 0);
    Show(timeline.Frame(), "FAVORITE GLORV");
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    Show(timeline.Frame(), "FINAL SCORE");
    Frames(1);
    EXPECT_EQ(EmuHW.MachineGameOver, 1) << "any text that begins with FIN";
    // The game over text also ends the initials state, in the same update.
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
}

TEST_F(KettlewickTest, TheFilterReportsStatusAndSwallowsTheAddedPlayersStartSounds) {
    Play(2);
    // Only one 366 is swallowed for the one added player, with 0 as the answer; the next, after
    // 2154, passes unchanged.
    EXPECT_EQ(T()->FilterSoundCommand(366), 0) << "the second player's start sound";
    EXPECT_EQ(T()->FilterSoundCommand(2154), 2154);
    EXPECT_EQ(T()->FilterSoundCommand(366), 366);
    struct Case {
        int command, code, mode, first, second;
    };
    for (const Case& c : {Case{256, 130, 1, 0, 100}, Case{226, 135, 3, 20, 0}, Case{2105, 150, 2, 0, 0},
                          Case{2402, 161, 2, 0, 0}}) {
        // Cleared for each command, so that a report left by the case before cannot pass for a new
        // one.
        DcsSim = {};
        EXPECT_EQ(T()->FilterSoundCommand(c.command), c.command);
        EXPECT_EQ(DcsSim.ReportActive, 1u) << c.command;
        EXPECT_EQ(DcsSim.ReportCode, c.code);
        EXPECT_EQ(DcsSim.ReportMode, c.mode);
        EXPECT_EQ(DcsSim.ReportCount, c.first);
        EXPECT_EQ(DcsSim.ReportValue, c.second);
    }
    DcsSim = {};
    T()->FilterSoundCommand(300);
    EXPECT_EQ(DcsSim.ReportActive, 0u);
}

TEST_F(KettlewickTest, ABallInTheScoopKeepsTheCamera) {
    ASSERT_EQ(LoadWithRealBalls(3, rom_table_smoke::SmokeObject("Scoop_Trap", "PB_OBJECTTYPE_TRAP")), 1)
        << mTrace.Text();
    UseTimeline();
    // Asked while the scoop is empty, so that the 0 at the end can only come from the trapped
    // ball.
    EXPECT_EQ(T()->CanResetCamera(), 1);
    auto* scoop = dynamic_cast<CPBTrap*>(mTable->FindObject("Scoop_Trap"));
    auto* ball = dynamic_cast<CPBBall*>(mTable->mBalls[0]);
    // Either cast gives null if the object is missing or of another class, and both pointers are
    // used below.
    ASSERT_TRUE(scoop && ball);
    ball->Activate();
    ASSERT_EQ(scoop->TrapBall(ball), 1);
    EXPECT_EQ(T()->CanResetCamera(), 0);
}

} // namespace kettlewick_test

// Millbrecken (5, System 9): the attract states, the knocker held on the effect voice, the music
// command's repeat, tilt and game over from lamps, the ten goals.

#include "OtherRig.h"

#include "tables/other/Millbrecken.h"

namespace millbrecken_test {

// Checks the table's timing rules, its sound filter and the lamp patterns behind its goals. Tests
// start a game with Play, set lamps, balls or switches, and let Frames count the time at 16 ms an
// update. Several expectations therefore hang on exact update counts, and a change to when a timer
// starts would shift them by one. Where a test runs many cases, each either clears the state it
// depends on or deliberately builds on the case before it.
class MillbreckenTest : public other_rig::OtherRigTest<CPBTableMillbrecken> {
protected:
    // A member, so it is in place for the whole test and the knocker test can reset the effect
    // voice between its cases.
    rom_table_rig::FadeVoices voices;
    void Lamps(std::initializer_list<int> lamps, bool on) {
        for (int lamp : lamps) SetLamp(lamp, on);
    }
};

TEST_F(MillbreckenTest, AttractStatesAreDrawnAmongFourAndAQuietEndDrawsAgain) {
    Play();
    std::set<RSID> seen;
    // If the four states are drawn evenly, 40 draws miss one of them only about 4 times in 100,000
    // runs, so the size check below is practically never left to luck.
    for (int i = 0; i < 40; ++i) {
        mTable->EndGame(1);
        ASSERT_GE(mTable->mAttractStateRsid, 0x0E000001u);
        ASSERT_LE(mTable->mAttractStateRsid, 0x0E000004u);
        seen.insert(mTable->mAttractStateRsid);
    }
    EXPECT_EQ(seen.size(), 4u);
    const RSID kept = mTable->mAttractStateRsid;
    mTable->EndGame(0);
    EXPECT_EQ(mTable->mAttractStateRsid, kept) << "the ordinary game over keeps the choice";
}

TEST_F(MillbreckenTest, TheKnockerSoundsAtLeastAFifthOfASecondAndEndsWithItsRelease) {
    Play();
    mTable->mKnockerSolenoid = 20;
    struct Case {
        int heldFrames;
        int32_t stopMs; // after the release
    };
    // The knocker must sound for 200 ms. After 6 updates, 96 ms have passed and 104 ms remain;
    // after 25 updates, 400 ms have passed and it stops at once.
    for (const Case& c : {Case{6, 500 - 6 * 16 - 300}, Case{25, 0}}) {
        // Set to no request first, so the 0 read after the solenoid must come from this firing and
        // not from the case before.
        voices.effectVoice.mRepeatCount = table_voices::TableVoices::kNoRequest;
        mTable->OnSolenoid(20, 1);
        EXPECT_EQ(voices.effectVoice.mRepeatCount, 0) << "played once on the effect voice";
        Frames(c.heldFrames);
        mTable->OnSolenoid(20, 0);
        EXPECT_EQ(T()->mKnockerStopMs, c.stopMs) << c.heldFrames;
        EXPECT_EQ(mTable->mKnockerHoldoff, 0);
        // Eight updates are 128 ms, enough to use up the remaining 104 ms.
        Frames(8);
        EXPECT_EQ(T()->mKnockerStopMs, 0);
    }
}

TEST_F(MillbreckenTest, SoundCommandsResetTheChannelsAndRepeatTheMusic) {
    Play();
    struct Case {
        int command, played;
    };
    // The order of the rows matters, because 0x0E answers with the last music command: 0 before
    // there is one, then 0x0D, later 0x0C. Command 0x40 plays but is not remembered, so the 0x0E
    // after it still gives 0x0D. The rows with -1 are commands that are not passed on as sounds.
    const Case cases[] = {{0x0E, 0},    {0x0D, 0x0D}, {0x0E, 0x0D}, {0x40, 0x40}, {0x0E, 0x0D}, {0x0C, 0x0C},
                          {0x0E, 0x0C}, {0x00, -1},   {0x0B, -1},   {0xBE, -1},   {0xBF, -1},   {0xC0, 0xC0}};
    for (const Case& c : cases) EXPECT_EQ(mTable->FilterSoundCommand(c.command), c.played) << c.command;
}

TEST_F(MillbreckenTest, LampsTellTiltAndGameOver) {
    Play(2);
    timeline.Lamp(timeline.Frame(), 2, true);
    Frames(1);
    EXPECT_EQ(gTilted, 1);
    // Cleared first, so that the 1 below can only come from lamp 0.
    EmuHW.MachineGameOver = 0;
    timeline.Lamp(timeline.Frame(), 0, true);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
}

TEST_F(MillbreckenTest, HeldLampsCompleteTheirGoalsAfterTheirTimes) {
    Play();
    // Lamp 14 held 1000 ms: 64 updates (the count starts in the update after the first).
    SetLamp(14, true);
    Frames(63);
    EXPECT_FALSE(HasGoal(2));
    SetLamp(14, false);
    Frames(1);
    SetLamp(14, true);
    Frames(63);
    EXPECT_FALSE(HasGoal(2)) << "a dark update restarts the count";
    Frames(1);
    EXPECT_TRUE(HasGoal(2));
    Lamps({24, 25, 26}, true);
    // The first lit update does not count, so 126 updates give 125 x 16 = 2000 ms. Goal 6 below
    // follows the same rule: 188 counted updates are 3008 ms, the first total past 3000.
    Frames(125);
    EXPECT_FALSE(HasGoal(4));
    Frames(1);
    EXPECT_TRUE(HasGoal(4));
    Lamps({32, 33, 34}, true);
    Frames(189);
    EXPECT_TRUE(HasGoal(6));
}

TEST_F(MillbreckenTest, LaneSwitchesCompleteGoalOneAndItsCompanionsByTheLampWindows) {
    Play();
    struct Case {
        int switchNumber;
        std::initializer_list<int> lit;
        int lampWindow; // 46, 47, 48 lit a moment before, or 0
        uint32_t goals;
    };
    // Switches 17, 18 and 20 do not need the lamp numbered one below them. Goal 7 joins goal 1
    // when 16, 17, 18, 20, 21 and 22 are all lit, as in the rows for switches 15 and 20. A recent
    // lamp 46 adds goal 5, 47 adds goal 8, and 48 gives goal 0 at switch 32 without any lit lamps.
    const Case cases[] = {
        {17, {17, 18, 19, 20, 21, 22}, 0, 1u << 1},                 // lamp 16 left out
        {18, {16, 18, 19, 20, 21, 22}, 0, 1u << 1},                 // lamp 17 left out
        {18, {16, 17, 19, 20, 21}, 0, 0},                           // five of the other six
        {14, {16, 17, 18, 19, 20, 21}, 0, 0},                       // lamp 14 dark
        {14, {14, 16, 17, 18, 19, 20, 21}, 0, 1u << 1},             // six of seven
        {15, {14, 16, 17, 18, 20, 21, 22}, 0, 1u << 1 | 1u << 7},   // and the six of goal 7
        {20, {16, 17, 18, 20, 21, 22}, 0, 1u << 1 | 1u << 7},       // switch 20
        {17, {17, 18, 19, 20, 21, 22}, 46, 1u << 1 | 1u << 5},
        {17, {17, 18, 19, 20, 21, 22}, 47, 1u << 1 | 1u << 8},
        {32, {}, 48, 1u << 0},
        {32, {}, 0, 0},
        {24, {16, 17, 18, 19, 20, 21, 22}, 0, 0},
    };
    for (const Case& c : cases) {
        ForgetGoals();
        for (int lamp = 0; lamp < 64; ++lamp) SetLamp(lamp, false);
        Frames(70); // every lamp window closed
        if (c.lampWindow) {
            SetLamp(c.lampWindow, true);
            Frames(1);
            SetLamp(c.lampWindow, false);
            Frames(5); // went out 80 ms ago
        }
        Lamps(c.lit, true);
        mTable->SetSwitch(c.switchNumber, 1);
        // The whole mask is compared, so a goal completed by mistake fails the case as well as a
        // missing one.
        EXPECT_EQ(GoalMask(), c.goals) << "switch " << c.switchNumber << " window " << c.lampWindow;
    }
}

TEST_F(MillbreckenTest, BallsAndTheDrainPatternCompleteGoalsThreeAndNine) {
    // Set before Play, so that the game starts with the three balls the first check puts in play.
    balls = 3;
    Play();
    BallsInPlay(3);
    Frames(1);
    EXPECT_TRUE(HasGoal(3));
    BallsInPlay(1);
    // The sixteen lamps stay lit to the end of the test. First a ball in play and then lamp 60
    // holds goal 9 back, so each condition is shown to block it alone.
    Lamps({8, 9, 10, 11, 12, 13, 49, 50, 51, 52, 53, 54, 55, 56, 57, 63}, true);
    Frames(1);
    EXPECT_FALSE(HasGoal(9)) << "a ball is in play";
    BallsInPlay(0);
    SetLamp(60, true);
    Frames(1);
    EXPECT_FALSE(HasGoal(9)) << "lamp 60 lit";
    SetLamp(60, false);
    Frames(1);
    EXPECT_TRUE(HasGoal(9));
}

} // namespace millbrecken_test

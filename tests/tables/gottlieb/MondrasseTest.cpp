// Mondrasse: the tilt from two lamps, the game's end from sound command 1, and the ten goals from
// the bonus lamps, the score (also above the knocker's), two lamps and the lamp windows of two
// switch groups.

#include "GottliebRig.h"
#include "support/tables/RomTableRig.h"

#include "table/CPBPlayerInfo.h"
#include "tables/gottlieb/Mondrasse.h"

namespace mondrasse_test {

class MondrasseTest : public rom_table_rig::RomRigTest<CPBTableMondrasse> {
protected:
    // Only these lamps lit.
    static void Lamps(std::initializer_list<int> lit) {
        std::memset(EMUIO.Lamps, 0, sizeof EMUIO.Lamps);
        gottlieb_rig::Lamps(lit);
    }
};

TEST_F(MondrasseTest, StartsOnItsScheduleAndFollowsTiltAndGameOver) {
    Play(2);
    EXPECT_EQ(gCabinetPresses.perPressDelay[0], 120);
    EXPECT_EQ(gCabinetPresses.perPressDelay[2], 120);
    EXPECT_EQ(gStartButtonHold, 150);
    EXPECT_EQ(mTable->mAddPlayersTimer, 420);
    EXPECT_EQ(mTable->mAddPlayersActive, 1);
    EXPECT_EQ(mTable->mScoreRollsAt10M, 1);
    // Lamp 1 alone does not tilt; lamps 1 and 8 in the same frame do, even outside a game.
    gGameRunning = 0;
    timeline.Lamp(0, 1, true);
    Frames(1);
    EXPECT_EQ(gTilted, 0);
    timeline.Lamp(1, 8, true);
    Frames(1);
    EXPECT_EQ(gTilted, 1);
    // Sound command 1 ends the game once and still plays.
    EmuHW.MachineEnterInitials = 1;
    timeline.Sound(2, 1);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    EXPECT_EQ(Emu_SoundChannels[1].Command, 1);
    EmuHW.MachineEnterInitials = 1;
    timeline.Sound(3, 1);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1) << "a second command 1 changes nothing";
}

TEST_F(MondrasseTest, ADrainedBallsBonusAwardsGoals3And8) {
    Play();
    struct Case {
        std::vector<int> lamps;
        uint32_t goals;
    };
    const Case cases[] = {
        {{7, 47, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46}, 1u << 3 | 1u << 8}, // 2 x 550,000
        {{7, 45, 46}, 1u << 3 | 1u << 8},                                     // 3 x 190,000
        {{7, 46}, 1u << 3},                                                   // 3 x 100,000
        {{46, 45, 44}, 0},                                                    // 270,000
        {{46, 45, 44, 38}, 1u << 3},                                          // 290,000
        {{}, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        ForgetGoals();
        std::memset(EMUIO.Lamps, 0, sizeof EMUIO.Lamps);
        for (int n : c.lamps) gottlieb_rig::Lamp(n, true);
        T()->CheckForGoals(-2);
        EXPECT_EQ(GoalMask(), c.goals) << CPBTableMondrasse::DrainBonus();
    }
}

TEST_F(MondrasseTest, ScoreCrossingsAwardGoals4And9AndTheKnockersGoal7) {
    Play();
    struct Case {
        uint64_t knocker, previous, score;
        uint32_t goals;
    };
    const Case cases[] = {
        {0, 999999, 1000000, 1u << 4 | 1u << 7},
        {0, 1000000, 1100000, 0},                    // stays above: nothing more
        {0, 400000, 2100000, 1u << 4 | 1u << 7 | 1u << 9},
        {500000, 1400000, 1500000, 1u << 7},         // s - K = 1,000,000
        {500000, 400000, 1600000, 1u << 4},          // L - K wraps far above
        {500000, 700000, 100000, 1u << 7},           // another player's lower score
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        ForgetGoals();
        T()->mKnockerScore = c.knocker;
        T()->mPrevScore = c.previous;
        EMUIO.PlayerScores[0].Set(c.score);
        T()->CheckForGoals(-1);
        EXPECT_EQ(GoalMask() & (1u << 4 | 1u << 7 | 1u << 9), c.goals);
        EXPECT_EQ(T()->mPrevScore, c.score);
    }
    // The knocker keeps the score it fired at; ResetGoalState leaves it.
    EMUIO.PlayerScores[0].Set(123456);
    mTable->OnSolenoid(mTable->mKnockerSolenoid, 1);
    EXPECT_EQ(T()->mKnockerScore, 123456u);
    ForgetGoals();
    EXPECT_EQ(T()->mKnockerScore, 123456u);
}

TEST_F(MondrasseTest, GroupHitsCountInsideTheirLampWindowsOncePerLitPeriod) {
    Play(2);
    // Switch 12's window is lamp bit 23; lamp bit 5 lights group A.
    Lamps({23, 5});
    Frames(1);
    Lamps({5});
    Frames(23); // 400 ms less one frame, then 23 more frames of 16 ms: 16 ms left
    EXPECT_GT(T()->mLampWindow[23 - 12], 0);
    mTable->SetSwitch(12, 1);
    EXPECT_TRUE(HasGoal(2));
    EXPECT_EQ(T()->mGroupAHits[0], 1);
    // A second hit while lamp bit 5 stays lit counts nothing.
    Lamps({23, 5});
    Frames(1);
    mTable->SetSwitch(12, 1);
    EXPECT_EQ(T()->mGroupAHits[0], 1);
    // Lamp bit 5 seen out releases the latch; two more lit periods give the third hit: goal 5.
    for (int i = 0; i < 2; ++i) {
        Lamps({23});
        Frames(1);
        Lamps({23, 5});
        Frames(1);
        mTable->SetSwitch(12, 1);
    }
    EXPECT_EQ(T()->mGroupAHits[0], 3);
    EXPECT_TRUE(HasGoal(5));
    // A window run out counts nothing.
    Lamps({5});
    Frames(26);
    EXPECT_EQ(T()->mLampWindow[23 - 12], 0);
    Lamps({});
    Frames(1);
    Lamps({5});
    Frames(1);
    mTable->SetSwitch(12, 1);
    EXPECT_EQ(T()->mGroupAHits[0], 3);
    // Group B counts per player: player 2's three hits (switch 53, lamp bit 33; lamp bit 4).
    EMUIO.CurrentPlayer = 2; // the machine's player 2: the table follows it each frame
    for (int i = 0; i < 3; ++i) {
        Lamps({33});
        Frames(1);
        Lamps({33, 4});
        Frames(1);
        mTable->SetSwitch(53, 1);
    }
    EXPECT_EQ(T()->mGroupBHits[1], 3);
    EXPECT_EQ(T()->mGroupBHits[0], 0);
    EXPECT_TRUE(HasGoal(6));
    // Lamps 47 and 6 award goals 1 and 0; a new game clears the counts, ResetGoalState does not.
    Lamps({47, 6});
    Frames(1);
    EXPECT_TRUE(HasGoal(0) && HasGoal(1));
    ForgetGoals();
    EXPECT_EQ(T()->mGroupBHits[1], 3);
    StartGame();
    EXPECT_EQ(T()->mGroupBHits[1], 0);
}

} // namespace mondrasse_test

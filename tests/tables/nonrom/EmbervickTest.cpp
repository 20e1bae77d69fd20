// The Embervick table on a fixture of its two lamp groups and three balls: the start-of-ball
// countdown, bank targets and the clock, drains down to the end-of-ball bonus, and the LCD's
// segment words.

#include "ReelTableFixture.h"

#include "emu/core/EmuHW.h"
#include "tables/nonrom/Embervick.h"

#include <cstring>

namespace embervick_test {

using namespace reel_table_test;

class EmbervickTest : public ReelTableTest<CPBTableEmbervick> {
protected:
    void SetUp() override {
        Embervick_ResetModule();
        std::memset(&EMUIO, 0, sizeof EMUIO);
        ReelTableTest::SetUp();
        MakeLamps(2, 35);
        for (int i = 0; i < 3; ++i) MakeBall();
        field->Finish();
        ASSERT_EQ(table->InitRules(), 1);
    }
    void TearDown() override {
        ReelTableTest::TearDown();
        Embervick_ResetModule();
    }
    void Start() {
        table->StartNewGame(1);
        Frames(1);
    }
    // The digit a cell shows (-1 for another pattern).
    static int Cell(int cell) {
        const uint16_t word = EMUIO.AlphaSegments[cell % 16][cell / 16];
        for (int d = 0; d < 10; ++d)
            if (kEmbervickDigitSegments[d] == word) return d;
        return -1;
    }
    int InPlay() {
        int n = 0;
        for (int i = 0; i < table->mBallCount; ++i) n += table->mBalls[i]->mState == kPBBallInPlay;
        return n;
    }
};

TEST_F(EmbervickTest, TheCountdownWalksDownThenThePlayStartsAndTheBallsComeOut) {
    Start();
    ASSERT_EQ(table->mGameState, kPBGameBallInPlay);
    EXPECT_EQ(gEmbervick.introActive, 1);
    EXPECT_EQ(table->mBallsOnTable, 3);
    EXPECT_EQ(InPlay(), 1);
    std::vector<int32_t> shown;
    for (int i = 0; i < 400 && gEmbervick.introActive; ++i) {
        Frames(1);
        if (shown.empty() || shown.back() != gEmbervick.hudValue) shown.push_back(gEmbervick.hudValue);
    }
    ASSERT_EQ(gEmbervick.introActive, 0);
    const std::vector<int32_t> expected = {0, 900, 90, 9, 800, 80, 8, 700, 70, 7, 600, 60, 6, 500,  50,
                                           5, 400, 40, 4, 300, 30, 3, 200, 20, 2, 100, 10, 1, 1000, 0};
    EXPECT_EQ(shown, expected);
    // The eject after 500 ms, and a second later the next ball.
    Frames(32 + 64);
    EXPECT_EQ(InPlay(), 2);
    EXPECT_EQ(table->mLaunchesLeft, 1);
}

TEST_F(EmbervickTest, BanksAddTimeTheClockRunsWithOneBallAndTheLcdShowsIt) {
    table->mBallsPerGame = 3;
    Start();
    for (int i = 0; i < 400 && gEmbervick.introActive; ++i) Frames(1);
    ASSERT_EQ(gEmbervick.introActive, 0);
    for (int w : {12, 13, 14}) Hit(w); // bank 0 with three balls on the table
    EXPECT_EQ(Score(), 30000u);
    EXPECT_EQ(table->mClock, 9000);
    EXPECT_EQ(table->mCounts[0], 1);
    EXPECT_TRUE(Lit(0, 4));
    for (int pass = 0; pass < 2; ++pass)
        for (int w : {12, 13, 14}) Hit(w);
    EXPECT_EQ(table->mCounts[0], 4); // 1, 2, then 4
    EXPECT_EQ(table->GetLampMode(0, 7), 11);
    Frames(1);
    EXPECT_EQ((std::vector<int>{Cell(0), Cell(1), Cell(2), Cell(3), Cell(4), Cell(5)}),
              (std::vector<int>{0, 9, 0, 0, 0, 0}));
    EXPECT_EQ((std::vector<int>{Cell(38), Cell(39), Cell(40)}), (std::vector<int>{0, 2, 7}));
    EXPECT_EQ(Cell(36), 3);
    EXPECT_EQ(Cell(8), -1); // one player: the second player's cells are not written

    // Two drains leave one ball: the clock runs down.
    table->OnBallDrained(nullptr);
    table->OnBallDrained(nullptr);
    EXPECT_EQ(table->mBallsOnTable, 1);
    Frames(63);
    EXPECT_EQ(table->mClock, 27000 - 63 * 16);
    EXPECT_EQ(gEmbervick.hudValue, 25);
    // The last drain pays the banks and the seconds, then the next ball begins.
    const uint64_t before = Score();
    table->OnBallDrained(nullptr);
    EXPECT_EQ(table->mGameState, kPBGameBallDrained);
    Frames(6 * 13 + 25 * 4 + 60);
    EXPECT_EQ(Score(), before + 40000 + 25000);
    EXPECT_EQ(BallsLeft(), 2);
    EXPECT_EQ(table->mGameState, kPBGameBallInPlay);
}

TEST_F(EmbervickTest, TheClockStopsAtItsTopAndTimeRunsOutOnce) {
    Start();
    table->mClock = 989000;
    gEmbervick.hudValue = 989;
    table->AddTime(3);
    EXPECT_EQ(table->mClock, 990000);
    EXPECT_EQ(gEmbervick.hudValue, 990);
    table->AddTime(3);
    EXPECT_EQ(table->mClock, 990000);
    // One ball left and 20 ms on the clock: the flippers die once, closures score nothing.
    table->mBallsOnTable = 1;
    table->mClock = 20;
    Frames(3);
    EXPECT_EQ(gEmbervick.timesUp, 1);
    EXPECT_EQ(table->mFlippersBlocked, 1);
    EXPECT_EQ(Chimes((RSID(embervick::kSoundPackage) << 16) | embervick::kSoundTimesUp), 1);
    const uint64_t before = Score();
    Hit(10);
    EXPECT_EQ(Score(), before);
}

TEST_F(EmbervickTest, TwoBallsAndOneHundredSeventyNineSecondsGiveTheClockGoal) {
    Start();
    table->mBallsOnTable = 2;
    table->mClock = 179000;
    Hit(15);
    EXPECT_TRUE(HasGoal(38, 1));
    EXPECT_EQ(table->mClock, 181000);
}

} // namespace embervick_test

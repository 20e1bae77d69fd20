// The Nettlevane table on a fixture of its three lamp groups and one ball: a scripted game to game
// over, the reels that click and carry, their run back at a new game, and the reel panel.

#include "support/tables/ReelTableFixture.h"

#include "tables/TableClasses.h"

#include "tables/nonrom/Nettlevane.h"

namespace nettlevane_test {

using namespace reel_table_test;
using namespace nettlevane;

class NettlevaneTest : public ReelTableTest<CPBTableNettlevane> {
protected:
    void SetUp() override {
        ReelTableTest::SetUp();
        MakeLamps(3, 32);
        MakeBall();
        field->Finish();
        ASSERT_EQ(table->InitRules(), 1);
    }
    void Start() {
        table->StartNewGame(1);
        Frames(1);
    }
    // The digit each of the five reels shows (-1 between digits), ten-thousands first.
    std::vector<int> Reels() const {
        std::vector<int> digits;
        for (int i = 0; i < 5; ++i) {
            int digit = -1;
            for (int d = 0; d < 10; ++d)
                if (table->mReelPos[i] == float(kReelRowsLow[d])) digit = d;
            digits.push_back(digit);
        }
        return digits;
    }
    // Reels shown at rest on a five-digit score, as if they had counted up to it.
    void ShowOnReels(int score) {
        for (int i = 4; i >= 0; --i, score /= 10) {
            const int digit = score % 10;
            table->mReelPos[i] = float(kReelRowsLow[digit]);
            table->mReelStep[i] = digit == 0 ? 0 : digit + 1;
            table->mReelTimer[i] = 0;
        }
    }
    bool Lit1(int lamp) { return Lit(1, lamp); }
};

TEST_F(NettlevaneTest, AScriptedGameScoresLampsGoalsAndEndsAfterTheLastBall) {
    // The class factory's list holds the class under its name.
    ASSERT_NE(TableClasses_Find("CPBTableNettlevane"), nullptr);
    EXPECT_STREQ(table->GetClassName(), "CPBTableNettlevane");
    Start();
    ASSERT_EQ(table->mGameState, kPBGameBallInPlay);
    EXPECT_EQ(table->mBalls[0]->mState, kPBBallInPlay);
    EXPECT_TRUE(Lit(1, 31));
    for (int lamp : {25, 0, 27, 28}) EXPECT_TRUE(Lit(2, lamp)) << lamp;
    EXPECT_EQ(table->mBallLostDelay, 1000);

    // The six spot switches light their lamp pairs; all six light the collect lamps.
    for (int w = 2; w <= 7; ++w) Hit(w);
    EXPECT_EQ(Score(), 6000u);
    for (int lamp : {3, 4, 5, 6, 7, 8, 1, 2, 13, 14, 15, 16, 9, 10, 23, 24})
        EXPECT_TRUE(Lit(0, lamp)) << lamp;
    EXPECT_TRUE(HasGoal(kTableId, 3));
    // The kick-out hole pays 1,000 a lit spot (goal 7 from five) and kicks a second later.
    Hit(17);
    EXPECT_EQ(Score(), 12000u);
    EXPECT_TRUE(HasGoal(kTableId, 7));
    EXPECT_EQ(table->mKickoutPending, 1);
    Frames(62);
    EXPECT_EQ(table->mKickoutPending, 1);
    Frames(1);
    EXPECT_EQ(table->mKickoutPending, 0);
    // Switch 23 with lamp 9 lit collects: 5,000 + 10,000, the spots and collect lamps go out.
    Hit(23);
    EXPECT_EQ(Score(), 27000u);
    EXPECT_TRUE(HasGoal(kTableId, 5));
    for (int lamp : {9, 10, 23, 24, 3, 8, 1, 2, 13, 16}) EXPECT_FALSE(Lit(0, lamp)) << lamp;
    // Switch 1 with lamp 23 off: 1,000, nothing collected.
    Hit(2);
    Hit(1);
    EXPECT_EQ(Score(), 29000u);
    EXPECT_TRUE(Lit(0, 7));
    EXPECT_FALSE(HasGoal(kTableId, 6));

    // The five targets: 1,000 each and 10,000 for the bank, whose lamps go out.
    for (int w = 8; w <= 12; ++w) Hit(w);
    EXPECT_EQ(Score(), 44000u);
    EXPECT_TRUE(HasGoal(kTableId, 2));
    for (int lamp = 18; lamp <= 22; ++lamp) EXPECT_FALSE(Lit(0, lamp)) << lamp;
    // Bumpers: 10 until switch 24 lights their group-1 lamps, then 100; switch 14 always 100.
    Hit(13);
    Hit(14);
    EXPECT_EQ(Score(), 44110u);
    Hit(24);
    EXPECT_TRUE(HasGoal(kTableId, 0));
    EXPECT_TRUE(Lit(2, 26));
    EXPECT_TRUE(Lit1(29) && Lit1(30) && Lit1(32));
    Hit(13);
    Hit(16);
    EXPECT_EQ(Score(), 44310u);
    EXPECT_FALSE(HasGoal(kTableId, 8)); // 44,310 this ball: below 60,000

    // The drain: the ball changes after the hold-off and the table's second, not before.
    Drain();
    EXPECT_EQ(table->mGameState, kPBGameBallDrained);
    Frames(80);
    EXPECT_EQ(table->mGameState, kPBGameBallDrained);
    EXPECT_EQ(BallsLeft(), 3);
    Frames(20);
    EXPECT_EQ(table->mGameState, kPBGameBallInPlay);
    EXPECT_EQ(BallsLeft(), 2);
    // A new ball: the collect lamps are out, the spot lamp of switch 2 stays lit for the player.
    EXPECT_TRUE(Lit(0, 7));
    EXPECT_FALSE(Lit(0, 9));
    EXPECT_EQ(table->mBallPoints, 0);

    for (int ball = 2; ball <= 3; ++ball) {
        Drain();
        Frames(100);
    }
    EXPECT_EQ(table->mGameState, kPBGameNone);
    EXPECT_EQ(gGameRunning, 0);
    EXPECT_EQ(table->mBalls[0]->mState, kPBBallNone);
}

TEST_F(NettlevaneTest, TheKickoutPaysFiveHundredWithoutSpotsAndATiltKicksAtOnce) {
    Start();
    Hit(17);
    EXPECT_EQ(Score(), 500u);
    EXPECT_FALSE(HasGoal(kTableId, 7));
    Frames(63);
    // A tilt: switches score nothing, but a ball in the hole comes out in the next frame.
    gTilted = 1;
    gTiltWarnings = 3; // the third warning tilts a table whose rules run in code
    Hit(2);
    Hit(17);
    EXPECT_EQ(Score(), 500u);
    EXPECT_EQ(table->mKickoutPending, 1);
    EXPECT_EQ(table->mSolenoidTimer[5], 0);
    Frames(1);
    EXPECT_EQ(table->mKickoutPending, 0);
    gTilted = 0;
}

TEST_F(NettlevaneTest, ScoreGoalsFollowTheScoreAndThePointsOfTheBall) {
    Start();
    CPBPlayerInfo::Instance()->mPlayers[0].score = 79000;
    Hit(2); // 80,000: not above
    EXPECT_FALSE(HasGoal(kTableId, 4));
    Hit(19); // 80,010
    EXPECT_TRUE(HasGoal(kTableId, 4));
    EXPECT_FALSE(HasGoal(kTableId, 8)); // 1,010 this ball
    table->mBallPoints = 59000;
    Hit(3);
    EXPECT_TRUE(HasGoal(kTableId, 8));
    CPBPlayerInfo::Instance()->mPlayers[0].score = 199990;
    Hit(19);
    EXPECT_TRUE(HasGoal(kTableId, 9));
}

TEST_F(NettlevaneTest, ReelsStepOneAtATimeWithClicksAndCarryThroughAFullTurn) {
    Start();
    Frames(38); // the reels' 600 ms wait of a new game
    // 1,000 points: only the thousands reel moves, with its click; from rest at 0 it takes one
    // step to 0 first.
    Hit(2);
    for (int i = 0; i < 12; ++i) Frames(1);
    EXPECT_EQ(Reels(), (std::vector<int>{0, 1, 0, 0, 0}));
    EXPECT_EQ(Chimes(kThousandsStep), 2);
    EXPECT_EQ(Chimes(kLowStep), 0);

    // 9,990 to 10,000: the tens wraps and carries, the hundreds and the thousands follow in the
    // same frame, each with its click, even while their own timers run; the ten-thousands reel
    // (silent) reaches 1 later.
    gChimes.clear();
    ShowOnReels(9990);
    for (int i = 0; i <= 2; ++i) table->mReelTimer[i] = 50; // a carry does not wait for them
    CPBPlayerInfo::Instance()->mPlayers[0].score = 10000;
    Frames(1);
    EXPECT_EQ(Reels(), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(Chimes(kLowStep), 2);
    EXPECT_EQ(Chimes(kThousandsStep), 1);
    for (int i = 0; i < 6; ++i) Frames(1);
    EXPECT_EQ(Reels(), (std::vector<int>{1, 0, 0, 0, 0}));
    EXPECT_EQ(gChimes.size(), 3u);
}

TEST_F(NettlevaneTest, ANewGameRunsTheReelsBackSilentlyAfterSixHundredMilliseconds) {
    Start();
    ShowOnReels(23450);
    gChimes.clear();
    table->StartNewGame(1);
    EXPECT_EQ(Chimes(kNewGame), 1); // the second game after Init
    gChimes.clear();
    Frames(37); // 592 ms: nothing moves yet
    EXPECT_EQ(Reels(), (std::vector<int>{2, 3, 4, 5, 0}));
    int frames = 0;
    while (table->mReelReset && frames < 400) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(table->mReelReset, 0);
    EXPECT_EQ(Reels(), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(Chimes(kThousandsStep) + Chimes(kLowStep), 0);
    // Every reel runs on its own: the slowest (2 through 9 to 0, with carries) takes about nine
    // steps of 90 ms, not the sum of all reels' steps.
    EXPECT_LT(frames, 80);
}

TEST_F(NettlevaneTest, ThePanelShowsTheReelsTheBallWindowAndTheMarkerFromOneHundredThousand) {
    Start();
    const ReelHudFrame f = CPBReelTable::HudFrameFor(1920, 1080, 0.0f, 0.0f); // a unit is a pixel
    BitmapQuad quads[kCarryPanelQuadsMost];
    CPBPlayerInfo::Instance()->mPlayers[0].score = 99990;
    ShowOnReels(99990);
    ASSERT_EQ(table->PanelQuads(f, quads), 7);
    EXPECT_EQ(quads[1].srcV, float(kReelRowsLow[9]));
    EXPECT_EQ(quads[1].dstX, 138.0f);
    EXPECT_EQ(quads[1].dstY, 115.0f);
    EXPECT_EQ(quads[5].srcU, 86.0f);
    EXPECT_EQ(quads[5].srcV, float(kReelRowsLow[1])); // balls left limited to the window's 1
    EXPECT_EQ(quads[5].dstX, 376.0f);
    EXPECT_EQ(quads[6].dstW, 512.0f); // the frame last
    CPBPlayerInfo::Instance()->mPlayers[0].score = 100000;
    ShowOnReels(0);
    ASSERT_EQ(table->PanelQuads(f, quads), 8);
    EXPECT_EQ(quads[7].srcW, 96.0f);
    EXPECT_EQ(quads[7].dstX, 268.0f);
}

} // namespace nettlevane_test

// The Estrovel table on a fixture of its lamps, drop tiles and one ball: a scripted game, the
// thermometer, the alternating lamp pairs, the kick-out hole and its score reels.

#include "support/tables/ReelTableFixture.h"

#include "tables/nonrom/Estrovel.h"

namespace estrovel_test {

using namespace reel_table_test;

RSID Chime(int item) {
    return (RSID(estrovel::kSoundPackage) << 16) | RSID(item);
}

class EstrovelTest : public ReelTableTest<CPBTableEstrovel> {
protected:
    void SetUp() override {
        ReelTableTest::SetUp();
        Estrovel_ResetModule();
        MakeLamps(3, 38);
        for (int i = 0; i < 4; ++i) ASSERT_NE(MakeTile(estrovel::kDropTiles[i], 31 + i, 1), nullptr);
        MakeBall();
        field->Finish();
        ASSERT_EQ(table->InitRules(), 1);
    }
};

TEST_F(EstrovelTest, AScriptedGameScoresCollectsAndChangesBallsOnlyAfterTheReelsSettle) {
    Start();
    ASSERT_EQ(table->mGameState, kPBGameBallInPlay);
    EXPECT_EQ(table->mBalls[0]->mState, kPBBallInPlay);
    EXPECT_TRUE(Lit(2, 33));
    EXPECT_TRUE(Lit(2, 34)); // first ball
    EXPECT_TRUE(Lit(0, 27));
    Frames(10); // the start-of-game spin of the reels ends

    // Switch 22 with lamp 27 lit collects it.
    Hit(22);
    EXPECT_EQ(Score(), 500u);
    EXPECT_FALSE(Lit(0, 27));
    EXPECT_TRUE(Lit(0, 7));
    EXPECT_TRUE(Lit(0, 17));
    EXPECT_TRUE(HasGoal(96, 0));
    EXPECT_EQ(Chimes(Chime(2)), 1);
    // A second hit of 22 scores but collects nothing more.
    Hit(22);
    EXPECT_EQ(Score(), 1000u);
    EXPECT_TRUE(Lit(0, 7));
    Hit(12); // lamp 3 is lit: 5,000 and the thermometer
    EXPECT_EQ(Score(), 6000u);
    EXPECT_EQ(table->mThermometer, 1);
    Hit(1);  // a corner: 500
    Hit(29); // 10
    EXPECT_EQ(Score(), 6510u);

    // The ball drains while the reels still turn: the ball does not change before they settle,
    // however long the hold-off (500 ms) has run.
    Drain();
    EXPECT_EQ(table->mGameState, kPBGameBallDrained);
    Frames(40);
    EXPECT_FALSE(table->mReels.settled);
    EXPECT_EQ(BallsLeft(), 3);
    EXPECT_EQ(table->mGameState, kPBGameBallDrained);
    ASSERT_GT(SettleReels(), 0);
    Frames(2);
    EXPECT_EQ(BallsLeft(), 2);
    EXPECT_EQ(table->mGameState, kPBGameBallInPlay);
    EXPECT_EQ(ReelDigits(), (std::vector<int>{0, 6, 5, 1, 0}));
    EXPECT_TRUE(Lit(2, 35));
    EXPECT_FALSE(Lit(2, 34));

    // Two more drains end the game.
    for (int ball = 2; ball <= 3; ++ball) {
        Drain();
        Frames(60);
    }
    EXPECT_EQ(table->mGameState, kPBGameNone);
    EXPECT_EQ(gGameRunning, 0);
    EXPECT_TRUE(Lit(2, 31));
    EXPECT_FALSE(Lit(2, 33));
    EXPECT_EQ(table->mBalls[0]->mState, kPBBallNone);
}

TEST_F(EstrovelTest, TheThermometerStopsAtTwentyFourAndLightsTheSpecial) {
    Start();
    table->mThermometer = 5;
    ASSERT_FALSE(Lit(0, estrovel::kLampDoubler));
    Hit(10); // +1
    EXPECT_EQ(table->mThermometer, 6);
    table->LampOn(0, estrovel::kLampDoubler);
    Hit(10); // +1, doubled
    EXPECT_EQ(table->mThermometer, 8);
    Hit(12); // lamp 3 is lit: +1, doubled
    EXPECT_EQ(table->mThermometer, 10);
    EXPECT_FALSE(Lit(0, estrovel::kLampSpecial));

    // Doubled up to the top, the thermometer stops there.
    table->mThermometer = 23;
    Hit(10);
    EXPECT_EQ(table->mThermometer, 24);
    EXPECT_TRUE(Lit(0, estrovel::kLampSpecial));
    Hit(10);
    EXPECT_EQ(table->mThermometer, 24);
    EXPECT_EQ(Estrovel_ThermometerLevel(), 24);

    // A tilt empties it and puts the special out; closures then score nothing, but the kick-out
    // hole still gives its ball back a second later (else the ball stays there and the game never
    // ends).
    const uint64_t before = Score();
    gTilted = 1;
    gTiltWarnings = 3; // the third warning tilts a table whose rules run in code
    Frames(1);
    EXPECT_EQ(table->mThermometer, 0);
    EXPECT_FALSE(Lit(0, estrovel::kLampSpecial));
    EXPECT_TRUE(Lit(2, 32));
    Hit(26);
    EXPECT_EQ(Score(), before);
    EXPECT_EQ(table->mKickOutTimer, 1000);
    Frames(63);
    EXPECT_EQ(table->mRelease[estrovel::kSolKickOut], 100);
    EXPECT_EQ(Score(), before);
}

TEST_F(EstrovelTest, FourCornerHitsActivateThePairsAndPointsAlternateThem) {
    Start(5);
    ASSERT_TRUE(Lit(0, 23));
    table->ToggleLamp(0, 22); // lamp 22 lit instead of 23
    table->ToggleLamp(0, 23);
    for (int i = 0; i < 4; ++i) Hit(1 + i);
    EXPECT_TRUE(Lit(0, 11));
    EXPECT_TRUE(Lit(0, 6));
    EXPECT_FALSE(Lit(0, 5));
    // The corner hits scored 500 each: twenty alternation steps pend, 100 ms apart.
    EXPECT_EQ(table->mPendingSteps, 20);
    Frames(7); // the first step after 100 ms
    EXPECT_EQ(table->mPendingSteps, 19);
    EXPECT_TRUE(Lit(0, 5));
    EXPECT_TRUE(Lit(0, 12));
    EXPECT_FALSE(Lit(0, 11));
    EXPECT_TRUE(Lit(0, 23));
    Frames(7 * 19);
    EXPECT_EQ(table->mPendingSteps, 0);
    EXPECT_TRUE(Lit(0, 11)); // an even number of further steps
}

TEST_F(EstrovelTest, TheKickOutHolePaysItsMultiplierAndKicksASecondLater) {
    Start(3);
    for (int lamp = 17; lamp <= 20; ++lamp) table->LampOn(0, lamp);
    Hit(26);
    EXPECT_EQ(Score(), 5000u);
    EXPECT_EQ(table->mThermometer, 5);
    EXPECT_TRUE(HasGoal(96, 6));
    EXPECT_EQ(table->mKickOutTimer, 1000);
    Frames(62);
    EXPECT_EQ(table->mRelease[estrovel::kSolKickOut], 0);
    Frames(1);
    EXPECT_EQ(table->mRelease[estrovel::kSolKickOut], 100);
}

TEST_F(EstrovelTest, AThreeBallGameCollectsTheRowPairTogether) {
    Start(3);
    Hit(23);
    EXPECT_FALSE(Lit(0, 24));
    EXPECT_FALSE(Lit(0, 26));
    for (int lamp : {10, 20, 8, 18}) EXPECT_TRUE(Lit(0, lamp)) << lamp;
    Hit(24);
    Hit(22); // the last row lamp: 500 for the row, thermometer + 5, goal 5
    EXPECT_TRUE(HasGoal(96, 5));
    EXPECT_EQ(table->mThermometer, 5);
}

TEST_F(EstrovelTest, ReelsStepOneRowPerTickWrapAndSpinBackFast) {
    Start(5);
    SettleReels();
    Frames(10);
    // 1,000 points move only the thousands reel, one row, in one step.
    Hit(5);
    EXPECT_EQ(SettleReels(), 2); // one step, seen settled in the next pass
    EXPECT_EQ(ReelDigits(), (std::vector<int>{0, 1, 0, 0, 0}));
    // 300 points: one row per 90 ms (six 16 ms frames), so the hundreds reel needs three steps,
    // the last seen settled in the next pass.
    Frames(10);
    for (int i = 0; i < 30; ++i) Hit(27 + i % 4); // 10 points each
    ASSERT_EQ(Score(), 1300u);
    EXPECT_EQ(SettleReels(), 2 * 6 + 2);
    EXPECT_EQ(ReelDigits(), (std::vector<int>{0, 1, 3, 0, 0}));
    // A reel at 9 whose digit becomes 0 wraps to row 0 without arming the step timer and shows
    // the row of 0 in the next step.
    Frames(10);
    CPBPlayerInfo::Instance()->mPlayers[0].score = 0;
    for (int k = 0; k < kReelCount; ++k) table->mReels.shown[k] = 5.0f;
    table->mReels.shown[4] = 414.0f;
    table->mReels.position[4] = 10;
    table->StepScoreReels();
    EXPECT_EQ(table->mReels.shown[4], 0.0f);
    EXPECT_EQ(table->mReels.stepTimer, 0);
    table->StepScoreReels();
    EXPECT_EQ(table->mReels.shown[4], 5.0f);
    // Above 199,990 the reels stop at 99,990.
    CPBPlayerInfo::Instance()->mPlayers[0].score = 250000;
    SettleReels(2000);
    EXPECT_EQ(ReelDigits(), (std::vector<int>{9, 9, 9, 9, 0}));
    // A new game spins every reel forward together until each shows 0: the ten-thousands reel,
    // at 1, takes ten steps (rows 2 to 9, the wrap row, row 0), 90 ms apart.
    CPBPlayerInfo::Instance()->mPlayers[0].score = 12345;
    SettleReels(2000);
    table->StartNewGame(1);
    const int spin = SettleReels();
    EXPECT_EQ(ReelDigits(), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(spin, 9 * 6 + 2);
    Frames(10);
    EXPECT_EQ(table->mReels.fast, 0);
}

TEST_F(EstrovelTest, APlayerChangeSavesAndRestoresLampsAndTiles) {
    gNumPlayers = 2;
    Start(3);
    Hit(22);                                                          // player 1 collects lamp 27
    table->mTiles[1]->OnSolenoid(1, table->mTiles[1]->mDropSolenoid); // knocked down
    table->mTiles[1]->mState = kPBTileDown;
    Drain();
    SettleReels();
    Frames(40);
    ASSERT_EQ(table->mCurrentPlayer, 1);
    EXPECT_TRUE(Lit(0, 27));                          // player 2's own lamps
    EXPECT_NE(table->mTiles[1]->mState, kPBTileDown); // raised (then rising by its own step)
    Drain();
    SettleReels();
    Frames(40);
    ASSERT_EQ(table->mCurrentPlayer, 0);
    EXPECT_FALSE(Lit(0, 27));
    EXPECT_NE(table->mTiles[1]->mState, kPBTileUp);
    EXPECT_NE(table->mTiles[1]->mState, kPBTileRising);
}

} // namespace estrovel_test

namespace reel_hud_test {

TEST(ReelHudTest, TheScaleFollowsTheScreenAndNeverDividesByZero) {
    struct Case {
        int32_t width, height;
        int32_t m, d, s512;
        float panelLeft, centredLeft;
    };
    const Case cases[] = {
        {1920, 1080, 2, 2, 512, 1920 - 512, 0},   // landscape up to 1920: m 2, base 1024
        {2560, 1440, 3, 2, 768, 2560 - 768, 0},   // wider: m 3
        {8000, 2000, 3, 1, 1536, 8000 - 1536, 0}, // 1536 / 2000 would be 0
        {1080, 1920, 2, 3, 341, 1080 - 341, 540 - 170},
        {2, 4, 2, 1024, 1, 2 - 1, 1}, // a tiny window: the span would be 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const ReelHudFrame f = CPBReelTable::HudFrameFor(c.width, c.height, 0.0f, 0.0f);
        EXPECT_EQ(f.m, c.m);
        EXPECT_EQ(f.d, c.d);
        EXPECT_EQ(f.S(512), c.s512);
        EXPECT_EQ(f.panelLeft, c.panelLeft);
        EXPECT_EQ(f.centredLeft, c.centredLeft);
    }
}

} // namespace reel_hud_test

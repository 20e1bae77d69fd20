// The Galdrun table on a fixture of its five lamp groups, its monkey and score wheel toys and one
// ball: a scripted game, the switch rules, the ladders and extra balls, the countdowns, the
// turning reels and the heads-up panel.

#include "support/tables/ReelTableFixture.h"

#include "tables/TableClasses.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/FrontEndValues.h"
#include "tables/common/ReelToys.h"
#include "tables/nonrom/Galdrun.h"

namespace galdrun_test {

using namespace reel_table_test;

RSID Sound(int item) {
    return (RSID(galdrun::kSoundPackage) << 16) | RSID(item);
}

class GaldrunTest : public ReelTableTest<CPBTableGaldrun> {
protected:
    void SetUp() override {
        ReelTableTest::SetUp();
        MakeLamps(5, 28);
        monkey = MakeMonkey();
        wheel = MakeToy("ScoreWheel", kCBGaldrunScoreWheel, {0, 0, 0}, {0.0f});
        ASSERT_NE(monkey, nullptr);
        ASSERT_NE(wheel, nullptr);
        MakeBall();
        field->Finish();
        ASSERT_EQ(table->InitRules(), 1);
    }
    void TearDown() override {
        gFrontEndValues.inPlayHud = 0;
        ReelTableTest::TearDown();
    }
    // The monkey toy on solenoid 8, 2 degrees a frame up to 10.
    CPBUnique* MakeMonkey() {
        PBObjectDef d = Def(PB_OBJECTTYPE_UNIQUE, "Monkey");
        std::strncpy(d.callbackSet, kCBGaldrunMonkey, kPBNameSize - 1);
        d.params[0] = 2.0f;
        d.params[1] = 10.0f;
        d.solenoids[0] = galdrun::kMonkeySolenoid;
        d.collision.given = 1;
        d.collision.shape = kVolumeSphere;
        d.collision.manual[3] = 50.0f;
        return dynamic_cast<CPBUnique*>(field->Make(d));
    }
    void SetScore(uint64_t score, int player = 0) { CPBPlayerInfo::Instance()->mPlayers[player].score = score; }
    bool Lamp(int lamp) { return table->Lit(lamp); }
    // A frame with the heads-up panel drawn after it.
    void HudFrames(int n) {
        for (int i = 0; i < n; ++i) {
            Frames(1);
            table->DrawHud();
        }
    }
    // The ball drains and the table moves to the next ball or ends the game.
    void DrainAndChange() {
        Drain();
        SettleReels();
        Frames(60);
    }

    CPBUnique* monkey = nullptr;
    CPBUnique* wheel = nullptr;
};

TEST_F(GaldrunTest, AScriptedGameScoresAdvancesALadderAndChangesBallsOnlyWhenReelsAndCountdownsAreDone) {
    EXPECT_STREQ(table->GetClassName(), "CPBTableGaldrun");
    EXPECT_EQ(table->mTableId, 26);
    EXPECT_EQ(table->mExtraBallsOption, 1);
    Start();
    ASSERT_EQ(table->mGameState, kPBGameBallInPlay);
    EXPECT_EQ(table->mBalls[0]->mState, kPBBallInPlay);
    for (int lamp : {0, 6, 7, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}) EXPECT_TRUE(Lamp(lamp)) << lamp;
    for (int lamp : {1, 5, 8, 13, 24, 25, 26, 27, 28}) EXPECT_FALSE(Lamp(lamp)) << lamp;

    Hit(1); // lamp 6 lit: 10, nothing else
    EXPECT_EQ(Score(), 10u);
    EXPECT_EQ(table->mRelease[2], 100);
    EXPECT_EQ(Chimes(Sound(3)), 1);
    EXPECT_TRUE(Lamp(6));
    Hit(2); // lamp 13 out: the 1-point step exchanges lamps 6 and 13
    EXPECT_EQ(Score(), 11u);
    EXPECT_EQ(table->mAlternate, 0);
    EXPECT_FALSE(Lamp(6));
    EXPECT_TRUE(Lamp(13));
    Hit(2); // now 10
    EXPECT_EQ(Score(), 21u);

    // Bank one: target 16 (lamp 17) lights special 27 while the alternate flag is 0; the fifth
    // target relights the bank, puts the specials out and moves ladder one on.
    for (int w : {10, 12, 14, 16}) Hit(w);
    EXPECT_TRUE(Lamp(27));
    Hit(18);
    EXPECT_EQ(Score(), 71u);
    for (int lamp = 14; lamp <= 18; ++lamp) EXPECT_TRUE(Lamp(lamp)) << lamp;
    EXPECT_FALSE(Lamp(27));
    EXPECT_EQ(table->mLadder[0], 2);
    EXPECT_FALSE(Lamp(0));
    EXPECT_TRUE(Lamp(1));

    // Ladder award at 2: 20 points paid by countdown one. The ball drains at once; it is not
    // counted before the countdown has paid and the reels show the score.
    Hit(19);
    Drain();
    EXPECT_EQ(table->mGameState, kPBGameBallDrained);
    Frames(40);
    EXPECT_EQ(Score(), 91u);
    EXPECT_EQ(BallsLeft(), 3);
    EXPECT_FALSE(table->mReels.settled);
    ASSERT_GT(SettleReels(), 0);
    Frames(2);
    EXPECT_EQ(BallsLeft(), 2);
    EXPECT_EQ(table->mGameState, kPBGameBallInPlay);
    EXPECT_EQ(ReelDigits(), (std::vector<int>{0, 0, 0, 9, 1}));

    // Ball two: 30 points through countdown two (no click), bank one's odd lamps go out.
    const int clicks = Chimes(Sound(3));
    Hit(23);
    EXPECT_EQ(Chimes(Sound(5)), 1);
    for (int lamp : {14, 16, 18}) EXPECT_FALSE(Lamp(lamp)) << lamp;
    Frames(30);
    EXPECT_EQ(Score(), 121u);
    EXPECT_EQ(Chimes(Sound(3)), clicks);

    DrainAndChange();
    EXPECT_EQ(BallsLeft(), 1);
    DrainAndChange();
    EXPECT_EQ(table->mGameState, kPBGameNone);
    EXPECT_EQ(gGameRunning, 0);
    EXPECT_TRUE(table->LampLit(4, 28));
    EXPECT_EQ(table->mBalls[0]->mState, kPBBallNone);
}

TEST_F(GaldrunTest, SpecialsAlternateLampsAndBankTargetsFollowTheirRules) {
    Start();
    // A special lit by a bank target goes out at the next 1-point step.
    Hit(12); // lamp 15, alternate 1: special 26
    EXPECT_TRUE(Lamp(26));
    EXPECT_FALSE(Lamp(15));
    Hit(2); // the 1-point step toggles every special: 26 goes out; 27 needs lamp 17 out
    EXPECT_FALSE(Lamp(26));
    EXPECT_EQ(table->mAlternate, 0);
    // A target whose lamp is already out scores 10 and changes nothing else.
    const uint64_t before = Score();
    Hit(12);
    EXPECT_EQ(Score(), before + 10);
    EXPECT_FALSE(Lamp(26));
    // Switch 21 puts out lamp 17 and lights special 27 (alternate 0); with special 24 or 25 lit
    // too that records goal 0.
    table->On(24);
    Hit(21);
    EXPECT_FALSE(Lamp(17));
    EXPECT_TRUE(Lamp(27));
    EXPECT_TRUE(HasGoal(26, 0));
    EXPECT_EQ(Chimes(Sound(4)), 1);
    // Switches 3, 4, 31 and 32 score 1 and swap the alternate lamps.
    const bool six = Lamp(6);
    Hit(31);
    EXPECT_EQ(Lamp(6), !six);
}

TEST_F(GaldrunTest, LaddersAwardExtraBallsAtTheTopAndTheAwardIsAddedAtTheDrain) {
    Start();
    table->mLadder[0] = 5;
    table->Off(0);
    table->On(4);
    for (int w : {10, 12, 14, 16, 18}) Hit(w);
    EXPECT_EQ(table->mLadder[0], 6);
    EXPECT_TRUE(Lamp(5));
    EXPECT_FALSE(Lamp(4));
    EXPECT_EQ(table->mExtraBallPending, 1);
    EXPECT_EQ(table->mExtraBallsAwarded, 1);
    EXPECT_EQ(Chimes(Sound(1)), 1);
    // Switch 19 at the top scores nothing, awards nothing while one is pending, records goal 7.
    const uint64_t score = Score();
    Hit(19);
    Frames(20);
    EXPECT_EQ(Score(), score);
    EXPECT_EQ(table->mExtraBallsAwarded, 1);
    EXPECT_TRUE(HasGoal(26, 7));
    // The drain adds the pending ball: the player keeps three balls.
    DrainAndChange();
    EXPECT_EQ(BallsLeft(), 3);
    EXPECT_EQ(table->mExtraBallPending, 0);
    // At the top the ladder awards again.
    Hit(19);
    EXPECT_EQ(table->mExtraBallsAwarded, 2);
    // With the option off nothing is awarded but goal 7.
    DrainAndChange();
    table->mExtraBallsOption = 0;
    Hit(19);
    SetScore(1195);
    Hit(9);
    EXPECT_EQ(table->mExtraBallPending, 0);
    EXPECT_EQ(table->mExtraBallsAwarded, 2);
}

TEST_F(GaldrunTest, ScoreThresholdsLightExtraBallsAndHundredsSwingTheMonkey) {
    struct Case {
        uint64_t from;
        int pending;
        int swing;
    };
    // The thresholds are hundreds too, so every award also swings the monkey.
    const Case cases[] = {{1195, 1, 1}, {1290, 0, 1}, {1180, 0, 0}, {1690, 1, 1}, {1700, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        Start();
        SetScore(c.from);
        Hit(9); // 10 points
        EXPECT_EQ(Score(), c.from + 10);
        EXPECT_EQ(table->mExtraBallPending, c.pending);
        EXPECT_EQ(table->mToyState, c.swing);
        table->GameOver(1);
    }
    // An extra ball lit by a countdown after the drain is cleared by the next ball, not added.
    Start();
    SetScore(1190);
    table->mCountdown[0] = {50, 20};
    Drain();
    Frames(5);
    EXPECT_EQ(table->mExtraBallPending, 1);
    SettleReels(2000);
    Frames(60);
    EXPECT_EQ(table->mExtraBallPending, 0);
    EXPECT_EQ(BallsLeft(), 2);
}

TEST_F(GaldrunTest, CountdownsPayTenAtATimeWithAClickEachStep) {
    Start();
    table->mLadder[0] = 3;
    Hit(19);
    Frames(3);
    EXPECT_EQ(Score(), 0u);
    Frames(1); // 64 ms
    EXPECT_EQ(Score(), 10u);
    EXPECT_EQ(Chimes(Sound(3)), 1);
    Frames(9);
    EXPECT_EQ(Score(), 10u);
    Frames(1); // 150 ms later
    EXPECT_EQ(Score(), 20u);
    Hit(19); // a second hit adds to the same countdown and restarts its 50 ms
    EXPECT_EQ(table->mCountdown[0].points, 40);
    Frames(4);
    EXPECT_EQ(Score(), 30u);
    Frames(60);
    EXPECT_EQ(Score(), 60u);
    EXPECT_EQ(Chimes(Sound(3)), 6);
}

TEST_F(GaldrunTest, WhileTiltedSwitchesScoreNothingButACountdownStillCountsTheBall) {
    Start();
    SetScore(95);
    table->mBallPoints = 495;
    gTilted = 1;
    gTiltWarnings = 3;
    Hit(1);
    EXPECT_EQ(Score(), 95u);
    EXPECT_EQ(Chimes(Sound(3)), 0);
    EXPECT_EQ(table->mRelease[2], 0);
    table->mCountdown[1] = {16, 10};
    Frames(1);
    EXPECT_EQ(Score(), 95u);
    EXPECT_EQ(table->mBallPoints, 505);
    EXPECT_TRUE(HasGoal(26, 1));
    EXPECT_EQ(table->mToyState, 1);
    // The lamps stay lit in the light levels while tilted.
    EXPECT_EQ(table->GetLightLevel(0, 14), 1.0f);
}

TEST_F(GaldrunTest, LightLevelsReadEachLampFromItsGroup) {
    Start();
    table->On(24);
    table->LampOn(4, 28);
    struct Case {
        int kind, index;
        float level;
    };
    const Case cases[] = {
        {0, 24, 1.0f}, {0, 25, 0.0f}, {0, 14, 1.0f}, {0, 13, 0.0f}, {0, 28, 0.0f}, // 28 from group 0
        {0, 60, 1.0f},                                                           // missing: lit
        {1, 14, 1.0f}, {1, 3, 0.0f},  {5, 0, 1.0f},  {8, 0, 1.0f},  {9, 0, 0.0f},  {7, -1, 0.0f},
    };
    for (const Case& c : cases) EXPECT_EQ(table->GetLightLevel(c.kind, c.index), c.level) << c.kind << "/" << c.index;
}

TEST_F(GaldrunTest, ReelsTurnForwardsOneStepEvery90MsUnitsFirst) {
    Start();
    // 12345 shows 2345.
    SetScore(12345);
    ASSERT_GT(SettleReels(2000), 0);
    EXPECT_EQ(ReelDigits(), (std::vector<int>{0, 2, 3, 4, 5}));
    // From 99 to 101: the units reel wraps first, then shows 0 and 1, then the tens reel wraps.
    SetScore(99);
    SettleReels(2000);
    Frames(10);
    SetScore(101);
    Frames(1);
    EXPECT_EQ(table->mReels.shown[4], 0.0f);
    EXPECT_EQ(table->mReels.shown[3], 493.0f);
    ASSERT_GT(SettleReels(2000), 0);
    EXPECT_EQ(ReelDigits(), (std::vector<int>{0, 0, 1, 0, 1}));

    // A new game shows 0 but keeps the step indices: a units reel that showed 7 turns through 8,
    // 9, the wrap and 0 to 1, five steps.
    SetScore(7);
    SettleReels(2000);
    table->StartNewGame(1);
    Frames(1);
    EXPECT_EQ(ReelDigits(), (std::vector<int>{0, 0, 0, 0, 0}));
    Hit(3);
    std::vector<float> steps;
    int32_t position = table->mReels.position[4];
    for (int i = 0; i < 200 && !(table->mReels.settled && steps.size() >= 5); ++i) {
        Frames(1);
        if (table->mReels.position[4] != position) {
            position = table->mReels.position[4];
            steps.push_back(table->mReels.shown[4]);
        }
    }
    EXPECT_EQ(steps, (std::vector<float>{436.0f, 493.0f, 0.0f, 0.0f, 53.0f}));
}

TEST_F(GaldrunTest, TheHudPanelLaysOutReelsBallNumberAndMonkey) {
    const float reels[4] = {0.0f, 53.0f, 108.0f, 162.0f};
    galdrun::HudQuad q[galdrun::kHudQuads];
    galdrun::HudLayout(CPBReelTable::HudFrameFor(1920, 1080, 0.0f, 0.0f), reels, 3, q); // one texel a pixel
    EXPECT_EQ(q[1].texture, galdrun::kTexReelStrip);
    EXPECT_EQ(q[1].sy, 53.0f);
    EXPECT_EQ(q[1].dx, 104.0f);
    EXPECT_EQ(q[1].dy, 34.0f);
    EXPECT_EQ(q[4].texture, galdrun::kTexReelFrame);
    EXPECT_EQ(q[5].sy, 162.0f); // ball 3
    EXPECT_EQ(q[5].dx, 209.0f);
    EXPECT_EQ(q[5].dy, 1080.0f - 128.0f + 17.0f);
    EXPECT_EQ(q[7].texture, galdrun::kTexMonkey);
    EXPECT_EQ(q[7].dx, 1920.0f - 256.0f);
    EXPECT_EQ(q[7].dy, 120.0f);
    // Portrait: two thirds of a texel a pixel, the reels centred.
    galdrun::HudLayout(CPBReelTable::HudFrameFor(1080, 1920, 0.0f, 0.0f), reels, 1, q);
    EXPECT_EQ(q[4].dx, 540.0f - 170.0f);
    EXPECT_EQ(q[4].dw, 205.0f);
    EXPECT_EQ(q[5].sy, 272.0f); // ball 5
    // Balls left beyond the table's count: at most digit 5, never below digit 0.
    galdrun::HudLayout(CPBReelTable::HudFrameFor(1920, 1080, 0.0f, 0.0f), reels, 0, q);
    EXPECT_EQ(q[5].sy, 272.0f);
    galdrun::HudLayout(CPBReelTable::HudFrameFor(1920, 1080, 0.0f, 0.0f), reels, 9, q);
    EXPECT_EQ(q[5].sy, 0.0f);
}

TEST_F(GaldrunTest, TheHudMonkeySwingsUpAndDownAndItsSolenoidSwingsTheToy) {
    int digits[4] = {};
    EXPECT_EQ(ReelToys_WheelDigits(wheel, digits), 4);
    Start();
    gFrontEndValues.inPlayHud = 1;
    SetScore(95);
    Hit(1); // 10: the hundred is passed
    EXPECT_EQ(Chimes(Sound(0)), 1);
    EXPECT_EQ(table->mToyState, 1);
    HudFrames(10);
    EXPECT_EQ(table->mToyState, 1);
    HudFrames(1);
    EXPECT_EQ(table->mToyState, 2);
    EXPECT_EQ(table->mToyAngle, 44.0f);
    EXPECT_EQ(Galdrun_MonkeyOffset(monkey), 10.0f);
    HudFrames(11);
    EXPECT_EQ(table->mToyState, 0);
    EXPECT_LE(table->mToyAngle, 0.0f);
    HudFrames(20);
    EXPECT_EQ(Galdrun_MonkeyOffset(monkey), 0.0f);

    // With the HUD hidden only the solenoid runs: one pulse, then held off.
    gFrontEndValues.inPlayHud = 0;
    table->mToyState = 1;
    HudFrames(1);
    EXPECT_EQ(table->mToyState, 2);
    EXPECT_EQ(table->mToyAngle, 0.0f);
    HudFrames(3);
    EXPECT_GT(Galdrun_MonkeyOffset(monkey), 0.0f);
    monkey->Reset(1);
    EXPECT_EQ(Galdrun_MonkeyOffset(monkey), 0.0f);
}

TEST_F(GaldrunTest, EachPlayerKeepsBanksLaddersAndSpecials) {
    gNumPlayers = 2;
    Start();
    Hit(10);
    table->mLadder[1] = 3;
    table->Off(7);
    table->On(9);
    DrainAndChange();
    ASSERT_EQ(table->mCurrentPlayer, 1);
    // The second player's first ball starts fresh.
    EXPECT_TRUE(Lamp(14));
    EXPECT_EQ(table->mLadder[1], 1);
    EXPECT_TRUE(Lamp(7));
    EXPECT_FALSE(Lamp(9));
    Hit(12);
    DrainAndChange();
    ASSERT_EQ(table->mCurrentPlayer, 0);
    EXPECT_FALSE(Lamp(14));
    EXPECT_TRUE(Lamp(15));
    EXPECT_EQ(table->mLadder[1], 3);
    EXPECT_TRUE(Lamp(9));
    EXPECT_FALSE(Lamp(7));
    EXPECT_TRUE(Lamp(0));
}

// The heads-up panel is the table's own display: the pause menu's HUD switch (and the test mode
// over the play) take the table's enabled flag away, and the panel then is not drawn.
TEST_F(GaldrunTest, TheHeadsUpPanelShowsOnlyWhileTheTableIsEnabled) {
    Start();
    gFrontEndValues.inPlayHud = 1;
    ReelHudFrame f;
    EXPECT_EQ(table->HudFrameNow(&f), 1);
    table->mEnabled = 0;
    EXPECT_EQ(table->HudFrameNow(&f), 0) << "the panel drawn with the HUD switched off";
    table->mEnabled = 1;
    EXPECT_EQ(table->HudFrameNow(&f), 1);
}

TEST(GaldrunClassTest, TheClassIsBuiltIn) {
    ExpectBuiltInClass("CPBTableGaldrun");
}

} // namespace galdrun_test

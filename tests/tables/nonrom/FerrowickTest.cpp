// The Ferrowick table on a fixture of its two lamp groups, one ball and its score wheel: a
// scripted game to game over, the rollover bonus, the special and its extra ball, the hold coil,
// the score reels and what a tilt leaves working.

#include "support/tables/ReelTableFixture.h"

#include "objects/PBCallbackSets.h"
#include "tables/TableClasses.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/ReelToys.h"
#include "tables/nonrom/Ferrowick.h"

namespace ferrowick_test {

using namespace reel_table_test;

RSID Sound(int item) {
    return ferrowick::kSoundBase + RSID(item);
}

class FerrowickTest : public ReelTableTest<CPBTableFerrowick> {
protected:
    void SetUp() override {
        ReelTableTest::SetUp();
        MakeLamps(2, 28);
        MakeBall();
        wheel = MakeToy("ScoreWheel", kCBFerrowickScoreWheel, {0, 0, 300}, {0.0f, 0.0f});
        ASSERT_NE(wheel, nullptr);
        field->Finish();
        ASSERT_EQ(table->InitRules(), 1);
    }
    // Frames until the next ball is in play or the game has ended (at most n); the frames taken.
    int BallEnd(int n = 400) {
        for (int i = 1; i <= n; ++i) {
            Frames(1);
            if (table->mGameState == kPBGameBallInPlay || table->mGameState == kPBGameNone) return i;
        }
        return -1;
    }
    std::vector<int> LitOf(int group, std::initializer_list<int> lamps) {
        std::vector<int> lit;
        for (int lamp : lamps)
            if (Lit(group, lamp)) lit.push_back(lamp);
        return lit;
    }
    CPBUnique* wheel = nullptr;
};

TEST_F(FerrowickTest, AScriptedGameCollectsTheSpecialCreditsTheExtraBallAndEndsTheGame) {
    EXPECT_TRUE(Lit(1, 22)); // game over until a game starts
    Start();
    ASSERT_EQ(table->mGameState, kPBGameBallInPlay);
    EXPECT_EQ(table->mBalls[0]->mState, kPBBallInPlay);
    EXPECT_FALSE(Lit(1, 22));
    EXPECT_EQ(LitOf(0, {0, 1, 2, 19}), (std::vector<int>{0, 19})); // three balls left: 1,000 a rollover
    EXPECT_EQ(Chimes(Sound(ferrowick::kSoundBallStart)), 1);
    Frames(1);
    EXPECT_EQ(LitOf(1, {24, 25, 26}), (std::vector<int>{24}));

    for (int w = 15; w <= 21; ++w) Hit(w); // row A
    EXPECT_EQ(Score(), 3500u);
    EXPECT_TRUE(HasGoal(24, 1));
    EXPECT_FALSE(HasGoal(24, 0));
    EXPECT_EQ(Chimes(Sound(ferrowick::kSoundRowA)), 7);
    EXPECT_FALSE(Lit(0, 21)); // the centre lamp is still out
    Hit(2);                   // the hole: the hold coil, the centre lamp and so the special
    EXPECT_EQ(table->mHoldCoilEngaged, 1);
    EXPECT_TRUE(HasGoal(24, 2));
    EXPECT_TRUE(Lit(0, 10));
    EXPECT_TRUE(Lit(0, 21));
    Frames(62);
    EXPECT_EQ(table->mRelease[ferrowick::kSolKickOut], 0);
    Frames(1); // the kick-out a second after the hole
    EXPECT_EQ(table->mRelease[ferrowick::kSolKickOut], 100);
    Hit(5);
    EXPECT_EQ(table->mHoldCoilEngaged, 0);
    EXPECT_TRUE(HasGoal(24, 6));

    Hit(29); // the slingshot swaps the pairs: the special moves to switch 3
    EXPECT_EQ(LitOf(0, {18, 19, 20, 21}), (std::vector<int>{18, 20}));
    EXPECT_EQ(table->mRelease[5], 100);
    Hit(3); // collects the special: the bonus of the seven rollovers now, the ball at the drain
    EXPECT_EQ(Score(), 4010u + 7000u);
    EXPECT_EQ(table->mExtraBallPending, 1);
    EXPECT_TRUE(HasGoal(24, 7));
    EXPECT_TRUE(LitOf(0, {3, 9, 10, 11, 20, 21}).empty());
    Hit(9); // lamp 18 lit: 1,000
    EXPECT_EQ(Score(), 12010u);

    Drain();
    EXPECT_EQ(table->mGameState, kPBGameBallDrained);
    EXPECT_EQ(BallsLeft(), 4);
    EXPECT_EQ(Chimes(Sound(ferrowick::kSoundDrain)), 1);
    const int frames = BallEnd();
    EXPECT_GE(frames, 32 + 63);
    EXPECT_LE(frames, 32 + 63 + 3);
    EXPECT_EQ(Chimes(Sound(ferrowick::kSoundBallEnd)), 1);
    EXPECT_EQ(Chimes(Sound(ferrowick::kSoundBonus)), 2); // the special's and the ball end's (0)
    EXPECT_EQ(Score(), 12010u);
    EXPECT_EQ(BallsLeft(), 3);
    EXPECT_EQ(ReelDigits(), (std::vector<int>{1, 2, 0, 1, 0}));
    int digits[5] = {};
    ASSERT_EQ(ReelToys_WheelDigits(wheel, digits), 5);
    EXPECT_EQ((std::vector<int>(digits, digits + 5)), (std::vector<int>{1, 2, 0, 1, 0}));
    Frames(1);
    EXPECT_EQ(LitOf(1, {24, 25, 26}), (std::vector<int>{24})); // the extra ball keeps ball 1

    for (int ball = 1; ball <= 3; ++ball) {
        Drain();
        ASSERT_GT(BallEnd(), 0) << ball;
        if (ball < 3) {
            Frames(1);
            EXPECT_EQ(LitOf(1, {24, 25, 26}).size(), size_t(ball + 1));
        }
    }
    EXPECT_EQ(table->mGameState, kPBGameNone);
    EXPECT_EQ(gGameRunning, 0);
    EXPECT_TRUE(Lit(1, 22));
    EXPECT_EQ(table->mBalls[0]->mState, kPBBallNone);
}

TEST_F(FerrowickTest, TheBonusPaysEachRolloverByTheBallsLeft) {
    Start();
    struct Case {
        int ballsLeft, rollovers;
        uint64_t bonus;
        bool goal3, goal8;
    };
    const Case cases[] = {
        {3, 0, 0, false, false},
        {2, 14, 28000, true, false},
        {1, 14, 42000, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ballsLeft);
        CPBPlayerInfo::Instance()->SetBallsLeft(0, c.ballsLeft);
        table->ResetLampGroup0();
        for (int w = 15; w < 15 + c.rollovers; ++w) Hit(w);
        const uint64_t before = Score();
        table->CollectBonus();
        EXPECT_EQ(Score() - before, c.bonus);
        EXPECT_EQ(HasGoal(24, 3), c.goal3);
        EXPECT_EQ(HasGoal(24, 8), c.goal8);
        for (int32_t hit : table->mRolloverHit) EXPECT_EQ(hit, 0);
    }
}

TEST_F(FerrowickTest, TheSpecialNeedsTheCentreLampAndARowAndNoSpecialLit) {
    Start();
    for (int w = 22; w <= 28; ++w) Hit(w); // row B, centre lamp out
    EXPECT_TRUE(HasGoal(24, 0));
    EXPECT_FALSE(Lit(0, 21));
    Hit(3); // special out: 100
    EXPECT_EQ(Score(), 3500u + 100u);
    EXPECT_EQ(table->mExtraBallPending, 0);
    table->LampOn(0, 20);
    Hit(8); // the centre lamp, but a special is lit
    EXPECT_TRUE(Lit(0, 10));
    EXPECT_FALSE(Lit(0, 21));
    table->LampOff(0, 20);
    table->CheckSpecialLit();
    EXPECT_TRUE(Lit(0, 21));
    Hit(4);
    EXPECT_EQ(table->mExtraBallPending, 1);
    // A new game forgets a special that was not yet credited.
    table->StartNewGame(1);
    EXPECT_EQ(table->mExtraBallPending, 0);
}

TEST_F(FerrowickTest, AReelTurnsForwardsThroughTheWrapOneStepEveryNinetyMilliseconds) {
    Start();
    CPBPlayerInfo::Instance()->mPlayers[0].score = 7;
    for (int i = 0; i < 200 && ReelDigits()[4] != 7; ++i) Frames(1);
    ASSERT_EQ(ReelDigits()[4], 7);
    CPBPlayerInfo::Instance()->mPlayers[0].score = 2;
    std::vector<float> shown;
    std::vector<int> at;
    for (int frame = 0; frame < 60; ++frame) {
        Frames(1);
        if (!table->mReelsAtRest) {
            shown.push_back(table->mReels.shown[4]);
            at.push_back(frame);
        }
    }
    EXPECT_EQ(shown, (std::vector<float>{365, 409, 0, 0, 45, 92}));
    for (size_t i = 1; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], 6);
}

TEST_F(FerrowickTest, SwitchOnePaysByTheBallsPerGame) {
    for (int balls : {3, 5}) {
        Start(balls);
        const uint64_t before = Score();
        Hit(1);
        EXPECT_EQ(Score() - before, balls == 5 ? 100u : 1000u);
        EXPECT_EQ(table->mRelease[ferrowick::kSolSwitch1], 100);
    }
}

TEST_F(FerrowickTest, WhileTiltedSwitchesStillActButScoreNothingAndTheLampsStayLit) {
    Start();
    CPBPlayerInfo::Instance()->mPlayers[0].score = 49500;
    gTilted = 1;
    gTiltWarnings = 3; // the third warning tilts a table whose rules run in code
    Frames(1);
    EXPECT_TRUE(Lit(1, 23));
    Hit(1);
    EXPECT_EQ(Score(), 49500u);
    EXPECT_FALSE(HasGoal(24, 4)); // no score goal for points that were refused
    Hit(29);
    EXPECT_EQ(LitOf(0, {18, 19}), (std::vector<int>{18}));
    EXPECT_EQ(table->mRelease[5], 100);
    Hit(15);
    EXPECT_TRUE(Lit(0, 3));
    EXPECT_EQ(table->GetLightLevel(0, 3), 1.0f);
    EXPECT_EQ(table->GetLightLevel(0, 4), 0.0f);
    EXPECT_EQ(table->GetLightLevel(1, 23), 1.0f);
    gTilted = 0;
    gTiltWarnings = 0;
    Frames(1);
    EXPECT_FALSE(Lit(1, 23));
    Hit(1);
    EXPECT_EQ(Score(), 50500u);
    EXPECT_TRUE(HasGoal(24, 4));
}

TEST_F(FerrowickTest, TheScoreWheelShowsItsPlayerOrTheOneTwoFurther) {
    CPBPlayerInfo* players = CPBPlayerInfo::Instance();
    players->mPlayers[0].score = 123456;
    players->mPlayers[2].score = 98765;
    int digits[5] = {};
    struct Case {
        int current;
        std::vector<int> shown;
    };
    const Case cases[] = {{0, {2, 3, 4, 5, 6}}, {1, {2, 3, 4, 5, 6}}, {2, {9, 8, 7, 6, 5}}, {5, {2, 3, 4, 5, 6}}};
    for (const Case& c : cases) {
        table->mCurrentPlayer = c.current;
        ASSERT_EQ(ReelToys_WheelDigits(wheel, digits), 5);
        EXPECT_EQ((std::vector<int>(digits, digits + 5)), c.shown) << c.current;
    }
}

TEST_F(FerrowickTest, TheClassIsListedForTableTwentyFourAndRegistersItsScoreWheel) {
    EXPECT_STREQ(table->GetClassName(), "CPBTableFerrowick");
    EXPECT_EQ(table->mTableId, 24);
    ASSERT_EQ(PBCallbackSet_Count(), 1);
    EXPECT_STREQ(PBCallbackSet_Entry(0)->name, "CPBFerrowickScoreWheelSetCB");
    EXPECT_NE(TableClasses_Find("CPBTableFerrowick"), nullptr);
}

} // namespace ferrowick_test

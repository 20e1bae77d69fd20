// The Fenwarrick table on a fixture of its two lamp groups and one ball: a scripted game whose
// 12 x 3 bonus pays 36,000 in three passes, the extra balls of the drain, the tilted bonus, the
// heartbeat's tempo, the jingles, the bank B cycle and the extra-ball ladder, the pit, the
// targets, the segment display and the light levels.

#include "support/tables/ReelTableFixture.h"
#include "support/tables/RomTableSmoke.h"

#include "emu/core/EmuHW.h"
#include "table/GUIDuzerizLCDDisplay.h"
#include "tables/common/LcdScores.h"
#include "tables/other/Fenwarrick.h"

#include <cstring>

namespace fenwarrick_test {

using namespace reel_table_test;
using fenwarrick::gModule;

RSID Sound(int item) {
    return fenwarrick::kSoundBase + RSID(item);
}

class FenwarrickTest : public ReelTableTest<CPBTableFenwarrick> {
protected:
    void SetUp() override {
        std::memset(&EMUIO, 0, sizeof EMUIO);
        TableSound_Reset();
        ReelTableTest::SetUp();
        MakeLamps(2, 45);
        MakeBall();
        field->Finish();
        ASSERT_EQ(table->InitRules(), 1);
        gBallLostHoldoff = 0;
    }
    void TearDown() override {
        ReelTableTest::TearDown();
        TableSound_Reset();
    }
    // A new game whose first ball is in play and whose new-game jingle has ended.
    void Play(int ballsPerGame = 3) {
        Start(ballsPerGame);
        ASSERT_EQ(table->mGameState, kPBGameBallInPlay);
        TableSound_FireDone();
    }
    // Frames until the reels have counted every queued point.
    void CountReels() {
        for (int i = 0; i < 2000; ++i) {
            bool idle = true;
            for (const CPBScoreHud::Reel& r : table->mScoreHud.mReels) idle &= r.pending == 0;
            if (idle) return;
            Frames(1);
        }
        ADD_FAILURE() << "the reels never settled";
    }
    // The digit at an alphanumeric row and position (-1 for another code).
    static int Digit(int row, int position) {
        const uint16_t code = EMUIO.AlphaSegments[position][row];
        for (int d = 0; d < 10; ++d)
            if (kLcdDigitCodes[d] == code) return d;
        return -1;
    }
    std::vector<int> OnOf(int group, std::initializer_list<int> lamps) {
        std::vector<int> on;
        for (int lamp : lamps)
            if (Lit(group, lamp)) on.push_back(lamp);
        return on;
    }
    bool Blinking(int group, int lamp) { return table->GetLampMode(group, lamp) == kPBLampBlinking; }
    static bool Goal(int goal) { return HasGoal(fenwarrick::kTableId, goal); }
};

TEST_F(FenwarrickTest, AScriptedGameCountsATwelveTimesThreeBonusInThreePassesAndEndsAfterThreeBalls) {
    table->StartNewGame(1);
    EXPECT_EQ(table->mGameState, kPBGameSetUp);
    EXPECT_EQ(gModule.jinglePlaying, 1);
    EXPECT_EQ(table->mHeartbeatOn, 0);
    TableSound_FireDone(); // the new-game jingle ends
    EXPECT_EQ(table->mHeartbeatOn, 1);
    Frames(1);
    EXPECT_EQ(table->mGameState, kPBGameBallInPlay);
    EXPECT_EQ(table->mBalls[0]->mState, kPBBallInPlay);
    EXPECT_EQ(table->mBonus, 1);

    // The lanes twice (3x, bonus 11 with the ten lit), then an inside lane: bonus 12.
    for (int w : {26, 27, 28}) Hit(w);
    EXPECT_EQ(table->mMultiplier, 2);
    EXPECT_EQ(OnOf(0, {12, 13, 32, 33, 34}), (std::vector<int>{12}));
    TableSound_FireDone(); // the lanes' jingle
    for (int w : {26, 27, 28}) Hit(w);
    EXPECT_EQ(table->mMultiplier, 3);
    EXPECT_TRUE(Goal(0));
    Hit(11);
    ASSERT_EQ(table->mBonus, 12);
    EXPECT_EQ(OnOf(0, {0, 1, 2, 9, 19, 35}), (std::vector<int>{0, 1, 9, 35}));
    CountReels();
    const uint64_t before = Score();
    EXPECT_EQ(before, 4 * 1000u + 2 * 1000u + 3000u); // four lane awards, two lane sets, the inside lane

    // The drain: 36 steps of 1,000 points, 100 ms apart within a pass, 700 ms between passes.
    gChimes.clear();
    Drain();
    EXPECT_EQ(table->mGameState, kPBGameBallDrained);
    std::vector<int> stepFrames;
    int passFrame = -1;
    for (int f = 0; f < 600 && table->mGameState != kPBGameBallInPlay; ++f) {
        const size_t heard = gChimes.size();
        Frames(1);
        for (size_t i = heard; i < gChimes.size(); ++i) {
            if (gChimes[i] == Sound(fenwarrick::kSoundBonusStep)) stepFrames.push_back(f);
            if (gChimes[i] == Sound(fenwarrick::kSoundBonusPass) && passFrame < 0) {
                passFrame = f;
                EXPECT_EQ(table->mBonus, 12); // the bonus lamps are back for the next pass
                EXPECT_EQ(OnOf(0, {0, 1, 2, 9, 12, 13}), (std::vector<int>{0, 1, 9, 12}));
            }
        }
    }
    ASSERT_EQ(stepFrames.size(), 36u);
    for (size_t i = 1; i < stepFrames.size(); ++i) {
        const int gap = (stepFrames[i] - stepFrames[i - 1]) * 16;
        if (i % 12 == 0) {
            EXPECT_NEAR(gap, 700, 16) << i;
        }
        else
            EXPECT_NEAR(gap, 100, 16) << i;
    }
    EXPECT_EQ(table->mHeartbeatOn, 1); // the next ball's
    CountReels();
    EXPECT_EQ(Score() - before, 36000u);
    EXPECT_EQ(BallsLeft(), 2);
    EXPECT_EQ(table->mMultiplier, 1);
    EXPECT_EQ(Digit(2, 5), 2);

    // Balls 2 and 3 drain with their bonus of 1; the game ends and its lamps go out.
    table->LampOn(0, 14);
    for (int ball = 2; ball <= 3; ++ball) {
        Drain();
        for (int f = 0; f < 200 && table->mGameState == kPBGameBallDrained; ++f) Frames(1);
        Frames(2);
    }
    EXPECT_EQ(table->mGameState, kPBGameNone);
    EXPECT_EQ(gGameRunning, 0);
    EXPECT_FALSE(Lit(0, 14));
}

TEST_F(FenwarrickTest, ADrainWithTheExtraBallGivesTheSamePlayerTheBallAndPutsTheLadderOutWhenLit) {
    struct Case {
        int extraBall;
        bool lamp18;
        int ballsAfterDrain;
        std::vector<int> litAfter; // of 18, 21, 22, 23
    };
    const Case cases[] = {{1, true, 4, {}}, {1, false, 4, {21, 22}}, {0, true, 3, {18, 21, 22}}};
    Play();
    for (const Case& c : cases) {
        CPBPlayerInfo::Instance()->SetBallsLeft(0, 3);
        table->mGameState = kPBGameBallInPlay;
        table->mExtraBall = c.extraBall;
        for (int lamp : {21, 22}) table->LampOn(0, lamp);
        table->SetLamp(0, 18, c.lamp18);
        table->OnBallDrained(nullptr);
        EXPECT_EQ(table->mGameState, kPBGameBallDrained);
        EXPECT_EQ(table->mExtraBall, 0);
        EXPECT_EQ(BallsLeft(), c.ballsAfterDrain) << c.extraBall << c.lamp18;
        EXPECT_EQ(OnOf(0, {18, 21, 22, 23}), c.litAfter) << c.extraBall << c.lamp18;
    }
}

TEST_F(FenwarrickTest, ATiltedBallLosesItsBonusAndMultiplierBeforeTheCount) {
    Play();
    for (int w : {27, 27, 27}) Hit(w);
    table->AdvanceMultiplier(2);
    ASSERT_EQ(table->mBonus, 10);
    CountReels();
    const uint64_t before = Score();
    gTilted = 1;
    gTiltWarnings = 3; // the third warning tilts a table whose rules run in code
    Hit(13);           // closures do nothing while tilted
    Drain();
    for (int f = 0; f < 200 && table->mGameState != kPBGameBallInPlay; ++f) Frames(1);
    EXPECT_EQ(table->mGameState, kPBGameBallInPlay);
    EXPECT_EQ(Score(), before);
    EXPECT_EQ(BallsLeft(), 2);
    EXPECT_EQ(gTilted, 0);
    EXPECT_EQ(table->mBonus, 1); // the next ball's
    EXPECT_TRUE(OnOf(0, {9, 12, 13, 35}).empty());
}

TEST_F(FenwarrickTest, PointsRaiseTheHeartbeatsTempoUpToItsLastStep) {
    Play();
    struct Case {
        uint64_t points;
        int stepAfter;
    };
    // Each award goes on the tempo points; more than 10,000 of them make a step.
    const Case cases[] = {{10000, 0}, {1, 1}, {50000, 2}};
    for (const Case& c : cases) {
        table->AddTempoPoints(c.points);
        EXPECT_EQ(table->mTempoStep, c.stepAfter) << c.points;
    }
    table->mTempoStep = 11;
    table->AddTempoPoints(20000);
    EXPECT_EQ(table->mTempoStep, 11);
    EXPECT_EQ(table->mTempoPoints, 0);
    // The score display's awards reach the tempo through its scoring hook.
    table->mTempoStep = 0;
    Hit(13);
    CountReels();
    EXPECT_EQ(table->mTempoPoints, 1000);

    // At the last step the heartbeat beats every 270 ms.
    table->mTempoStep = 11;
    gModule.heartbeatTimer = 1;
    gChimes.clear();
    std::vector<int> beats;
    for (int f = 0; f < 80; ++f) {
        const size_t heard = gChimes.size();
        Frames(1);
        for (size_t i = heard; i < gChimes.size(); ++i)
            if (gChimes[i] == fenwarrick::kHeartbeatSound + 11) beats.push_back(f);
    }
    ASSERT_GE(beats.size(), 4u);
    EXPECT_NEAR((beats.back() - beats.front()) * 16.0 / double(beats.size() - 1), 270.0, 8.0);
}

TEST_F(FenwarrickTest, AJingleStopsTheHeartbeatUntilItEndsAndAnotherDuringItIsDropped) {
    Play();
    ASSERT_EQ(table->mHeartbeatOn, 1);
    table->PlayJingle(fenwarrick::kJingleLadder);
    EXPECT_EQ(table->mHeartbeatOn, 0);
    table->mHeartbeatOn = 1;
    table->PlayJingle(fenwarrick::kJingleExtraBall); // dropped
    EXPECT_EQ(table->mHeartbeatOn, 1);
    TableSound_FireDone();
    EXPECT_EQ(gModule.jinglePlaying, 0);
    // The scripts' events: 0 and 1 play their jingles, others nothing.
    EXPECT_EQ(CPBTableFenwarrick::OnScriptEvent(table, 5), 1);
    EXPECT_EQ(gModule.jinglePlaying, 0);
    EXPECT_EQ(CPBTableFenwarrick::OnScriptEvent(table, 1), 1);
    EXPECT_EQ(gModule.jinglePlaying, 1);
}

TEST_F(FenwarrickTest, BankBCompletionsShiftItsLampsToGoalThreeAndThenItsTargetsScoreFiveThousand) {
    Play();
    table->LampOn(0, 10);
    struct Step {
        std::vector<int> on1; // of 43, 44, 45
        bool lamp24, goal3;
    };
    const Step steps[] = {{{44}, false, false},
                          {{44, 45}, false, false},
                          {{43, 44, 45}, false, true},
                          {{43, 44, 45}, true, true}};
    for (const Step& s : steps) {
        for (int w : {41, 42, 43}) Hit(w);
        EXPECT_EQ(OnOf(1, {43, 44, 45}), s.on1);
        EXPECT_EQ(Lit(0, 24), s.lamp24);
        EXPECT_EQ(Goal(3), s.goal3);
        table->LampOff(0, 25);
    }
    // 1:43 was on at the fourth completion: the special moved from 10 to 17.
    EXPECT_EQ(OnOf(0, {10, 17}), (std::vector<int>{17}));
    CountReels();
    const uint64_t before = Score();
    Hit(41);
    CountReels();
    EXPECT_EQ(Score() - before, 5000u);
}

TEST_F(FenwarrickTest, BothBanksClimbTheExtraBallLadderAndTheKickoutThenGivesTheExtraBall) {
    Play();
    const std::vector<std::vector<int>> steady = {{}, {21}, {21, 22}};
    const int blinking[] = {21, 22, 23};
    for (int i = 0; i < 3; ++i) {
        for (int w : {18, 19, 20, 41, 42, 43}) Hit(w);
        EXPECT_EQ(OnOf(0, {21, 22, 23, 25, 26}), steady[i]) << i;
        EXPECT_TRUE(Blinking(0, blinking[i])) << i;
        EXPECT_TRUE(Goal(1));
        TableSound_FireDone();
    }
    EXPECT_EQ(table->mMagnetCount, 3); // bank A advances the pit value
    Hit(15);
    EXPECT_EQ(table->mExtraBall, 1);
    EXPECT_TRUE(Goal(5));
    EXPECT_EQ(OnOf(0, {18, 21, 22, 23}), (std::vector<int>{18}));
    EXPECT_EQ(table->mKickoutTimer, 1000);
    Frames(62);
    EXPECT_NE(table->mKickoutTimer, 0);
    Frames(1);
    EXPECT_EQ(table->mKickoutTimer, 0);
}

TEST_F(FenwarrickTest, ThePitScoresByTheMagnetCountAndResetsItFromThreeOn) {
    Play();
    struct Case {
        int count;
        uint64_t points;
        int countAfter;
        bool goal8;
    };
    const Case cases[] = {{0, 1000, 0, false},
                          {2, 10000, 2, false},
                          {3, 20000, 0, false},
                          {4, 30000, 0, false},
                          {5, 50000, 0, true}};
    for (const Case& c : cases) {
        table->mMagnetCount = uint8_t(c.count);
        CountReels();
        const uint64_t before = Score();
        Hit(23);
        EXPECT_EQ(table->mMagnetCount, c.countAfter) << c.count;
        EXPECT_GE(table->mPitReleaseTimer, 725);
        EXPECT_LE(table->mPitReleaseTimer, 875);
        EXPECT_EQ(Goal(8), c.goal8) << c.count;
        CountReels();
        EXPECT_EQ(Score() - before, c.points) << c.count;
    }
    EXPECT_TRUE(Goal(2));
    // Count 2 shows two steady lamps and the third blinking.
    table->mMagnetCount = 0;
    table->AdvanceMagnet(2);
    EXPECT_EQ(OnOf(0, {27, 28, 29, 30, 31}), (std::vector<int>{27}));
    EXPECT_TRUE(Blinking(0, 28));
}

TEST_F(FenwarrickTest, TargetsLightInOrderPayTwoThousandOnceLitAndTheChaseGivesTheExtraBall) {
    Play();
    // The inside lanes light the next target: the fourth is lamp 38.
    for (int lamp : {20, 36, 37}) table->LampOn(0, lamp);
    Hit(11);
    Hit(35);
    EXPECT_FALSE(Lit(0, 38)); // all four lit: the set is collected at once
    EXPECT_TRUE(Lit(0, 14));
    EXPECT_EQ(table->mMagnetCount, 5);

    // A lit target queues 2,000 counted after at least 500 ms, one thousand a step.
    table->LampOn(0, 36);
    CountReels();
    const uint64_t before = Score();
    Hit(31);
    Frames(30);
    EXPECT_EQ(Score(), before);
    Frames(4);
    EXPECT_EQ(Score(), before + 1000);
    CountReels();
    EXPECT_EQ(Score(), before + 2000);

    // The chase runs once the ladder is full; a target whose chase lamp is lit gives the extra ball.
    table->LampOn(0, 15);
    table->AdvanceSpecialLadder();
    EXPECT_EQ(table->mChasePosition, 1);
    Frames(63);
    EXPECT_EQ(table->mChasePosition, 2);
    EXPECT_TRUE(Lit(0, 40));
    Hit(31); // target 2, chase lamp 40
    EXPECT_EQ(table->mExtraBall, 1);
    EXPECT_TRUE(Goal(7));
    EXPECT_EQ(table->mChasePosition, 0);
    EXPECT_TRUE(Lit(0, 18));
    Frames(1);
    EXPECT_TRUE(OnOf(0, {39, 40, 41, 42}).empty());
}

TEST_F(FenwarrickTest, SwitchTwentySevenAdvancesTheBonusByThreeUpToTwentyNine) {
    Play();
    for (int i = 0; i < 12; ++i) Hit(27);
    EXPECT_EQ(table->mBonus, 29);
    EXPECT_TRUE(Goal(6));
    EXPECT_EQ(OnOf(0, {8, 9, 19, 35}), (std::vector<int>{8, 19}));
}

TEST_F(FenwarrickTest, TheDisplayShowsTheSixLowDigitsOfEachPlayerAndTheBallInPlay) {
    gNumPlayers = 2;
    Start();
    CPBPlayerInfo::Instance()->mPlayers[0].score = 1234567;
    CPBPlayerInfo::Instance()->mPlayers[1].score = 42;
    Frames(1);
    std::vector<int> first, second;
    for (int i = 0; i < 6; ++i) {
        first.push_back(Digit(0, i));
        second.push_back(Digit(0, 10 + i));
    }
    EXPECT_EQ(first, (std::vector<int>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(second, (std::vector<int>{0, 0, 0, 0, 4, 2}));
    EXPECT_EQ(Digit(1, 0), -1); // player 3's places stay blank with two players
    for (int position : {0, 1, 4}) EXPECT_EQ(Digit(2, position), 0);
    ASSERT_NE(table->mLcdDisplay, nullptr);
    EXPECT_EQ(table->mLcdDisplay->mDigitCount, 48u);
    EXPECT_EQ(table->mLcdDisplay->GetSegmentWord(15), EMUIO.AlphaSegments[15][0]);
    EXPECT_EQ(table->mLcdDisplay->GetSegmentWord(37), EMUIO.AlphaSegments[5][2]);
    EXPECT_EQ(table->mLcdCellKind[34], 2);
    EXPECT_EQ(table->mLcdCellX[37], 357);
    struct Case {
        int balls, left, shown;
    };
    const Case cases[] = {{3, 3, 1}, {3, 2, 2}, {3, 0, 3}, {5, 5, 1}, {5, 1, 5}, {3, 5, 0}};
    for (const Case& c : cases) {
        table->mBallsPerGame = c.balls;
        CPBPlayerInfo::Instance()->SetBallsLeft(0, c.left);
        table->mCurrentPlayer = 0;
        table->UpdateLcdDisplay();
        EXPECT_EQ(Digit(2, 5), c.shown) << c.balls << " balls, " << c.left << " left";
    }
}

TEST_F(FenwarrickTest, LightLevelsReadBothLampGroupsWithMissingLampsLit) {
    table->LampOn(0, 5);
    table->LampOn(1, 44);
    table->Blink(1, 6);
    struct Case {
        int kind, index;
        float level;
    };
    const Case cases[] = {{0, 5, 1.0f}, {0, 6, 0.0f},  {0, 44, 1.0f},  {0, 43, 0.0f},
                          {1, 6, 1.0f}, {1, 5, 0.0f},  {0, 100, 1.0f}, {3, 0, 1.0f},
                          {8, 0, 1.0f}, {7, -1, 0.0f}, {9, 0, 0.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(table->GetLightLevel(c.kind, c.index), c.level) << c.kind << "/" << c.index;
}

TEST_F(FenwarrickTest, TheClassIsListedForTableOneRegistersNoToysAndReleasesItsDisplayOnce) {
    EXPECT_STREQ(table->GetClassName(), "CPBTableFenwarrick");
    EXPECT_EQ(table->mTableId, 1);
    EXPECT_EQ(PBCallbackSet_Count(), 0);
    ExpectBuiltInClass("CPBTableFenwarrick");
    EXPECT_EQ(table->Shutdown(), 1);
    EXPECT_EQ(table->mLcdDisplay, nullptr);
    EXPECT_EQ(table->ReleaseLcdDisplay(), 1);
}

// Six hundred frames of random play through the timeline rig, as the ROM table classes have (a
// game in code: no machine).
class FenwarrickSmoke : public rom_table_smoke::SmokeTest<CPBTableFenwarrick> {};

TEST_F(FenwarrickSmoke, PlaysSixHundredFramesWithoutLosingABall) {
    rom_table_smoke::SmokeCase run;
    run.rows = rom_table_smoke::SmokeObject("Cabinet_Backglass", "PB_OBJECTTYPE_VISUAL");
    // The drained balls stay off the table and out of the trough until the game launches them
    // again: they count aside.
    run.aside = [](const CPBTable& table) {
        int free = 0;
        for (int i = 0; i < table.mBallCount && i < kPBTableBalls; ++i)
            free += table.mBalls[i] && table.mBalls[i]->mState == kPBBallNone;
        return free > table.mTrough.BallCount ? free - table.mTrough.BallCount : 0;
    };
    PlaySmoke(run, new CPBTableFenwarrick());
}

} // namespace fenwarrick_test

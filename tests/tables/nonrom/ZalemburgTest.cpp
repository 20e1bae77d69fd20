// The Zalemburg table on a fixture of its two lamp groups and one ball: a scripted game to game
// over, the bonus count and its multiplier, the saucer, the banks and extra balls, the voice that
// one sound cuts and the game-over sound locks, and the segment display's codes.

#include "support/tables/ReelTableFixture.h"

#include "emu/core/EmuHW.h"
#include "table/GUIDuzerizLCDDisplay.h"
#include "objects/PBCallbackSets.h"
#include "tables/TableClasses.h"
#include "tables/nonrom/Zalemburg.h"

#include <cstring>

namespace zalemburg_test {

using namespace reel_table_test;

RSID Voice(int item) {
    return zalemburg::kSoundBase + RSID(item);
}

class ZalemburgTest : public ReelTableTest<CPBTableZalemburg> {
protected:
    void SetUp() override {
        std::memset(&EMUIO, 0, sizeof EMUIO);
        TableSound_Reset();
        ReelTableTest::SetUp();
        MakeLamps(2, 40);
        MakeBall();
        field->Finish();
        ASSERT_EQ(table->InitRules(), 1);
    }
    void TearDown() override {
        ReelTableTest::TearDown();
        TableSound_Reset();
    }
    // Frames until the bonus count has ended (at most n); the frames taken.
    int CountBonus(int n = 2000) {
        for (int i = 1; i <= n; ++i) {
            Frames(1);
            if (!table->mBonusCounting) return i;
        }
        return -1;
    }
    // The digit at an alphanumeric position (-1 for another code).
    static int Digit(int position) {
        const uint16_t code = EMUIO.AlphaSegments[position / 3][position % 3];
        for (int d = 0; d < 10; ++d)
            if (zalemburg::kDigitCodes[d] == code) return d;
        return -1;
    }
    // A player's six digits, most significant first.
    static std::vector<int> ScoreDigits(int first) {
        std::vector<int> digits;
        for (int i = 0; i < 6; ++i) digits.push_back(Digit(first + 3 * i));
        return digits;
    }
    std::vector<int> LitOf(std::initializer_list<int> lamps) {
        std::vector<int> lit;
        for (int lamp : lamps)
            if (Lit(0, lamp)) lit.push_back(lamp);
        return lit;
    }
};

TEST_F(ZalemburgTest, AScriptedGameScoresCountsTheBonusAndEndsAfterTheGameOverSound) {
    Start();
    ASSERT_EQ(table->mGameState, kPBGameBallInPlay);
    EXPECT_EQ(table->mBalls[0]->mState, kPBBallInPlay);
    EXPECT_EQ(table->mLastVoice, Voice(zalemburg::kSoundGameStart));
    EXPECT_TRUE(Lit(1, 36));
    EXPECT_FALSE(Lit(1, 37));
    EXPECT_EQ(LitOf({31, 32, 33, 34, 35, 12, 11, 9, 10, 5, 6, 4, 3}).size(), 13u);
    EXPECT_EQ(table->mEnabled, 1);

    Hit(40); // 500, lamp 1 and goal 0, bonus 1
    EXPECT_EQ(Score(), 500u);
    EXPECT_TRUE(Lit(0, 1));
    EXPECT_TRUE(HasGoal(30, 0));
    EXPECT_EQ(LitOf({19, 20}), (std::vector<int>{19}));
    Hit(8); // lamp 1 lit: 100 and bonus 2
    EXPECT_EQ(Score(), 600u);
    EXPECT_EQ(LitOf({19, 20}), (std::vector<int>{20}));
    Hit(1); // 2,000 in a 3-ball game, lamp 1 out, the multiplier lamp toggled, solenoid 2
    EXPECT_EQ(Score(), 2600u);
    EXPECT_FALSE(Lit(0, 1));
    EXPECT_TRUE(Lit(0, 2));
    EXPECT_EQ(table->mRelease[2], 100);
    Hit(13); // lamp 2 lit: the multiplier goes to 2x instead of the bonus
    EXPECT_EQ(table->mBonusMultiplier, 2);
    EXPECT_EQ(table->mBonus, 2);
    EXPECT_EQ(LitOf({2, 17}), (std::vector<int>{17}));
    EXPECT_EQ(table->mLastVoice, Voice(zalemburg::kSoundTarget));
    Hit(29); // lane lamp 9 lit: 5,000, lamps 9 and 4 out, bonus 3
    EXPECT_EQ(Score(), 9600u);
    EXPECT_EQ(LitOf({9, 4, 10}), (std::vector<int>{10}));
    EXPECT_EQ(table->mBonus, 3);

    // The drain counts 3 units at 2x: six steps of 1,000, 116 ms apart, to the count sound.
    Frames(10);
    Drain();
    EXPECT_EQ(table->mGameState, kPBGameBallDrained);
    EXPECT_EQ(table->mLastVoice, Voice(16));
    EXPECT_EQ(table->mBonusStepTimer, 116);
    EXPECT_EQ(gTiltSuppressed, 1);
    const int frames = CountBonus();
    EXPECT_GE(frames, 7 * 8 - 2);
    EXPECT_LE(frames, 7 * 8 + 2);
    EXPECT_EQ(Score(), 15600u);
    EXPECT_EQ(table->mBonus, 0);
    EXPECT_TRUE(LitOf({19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}).empty());
    EXPECT_EQ(table->mLastVoice, Voice(zalemburg::kSoundBonusEmpty));
    EXPECT_EQ(BallsLeft(), 3); // the hold-off still runs
    Frames(40);
    EXPECT_EQ(BallsLeft(), 2);
    EXPECT_EQ(table->mGameState, kPBGameBallInPlay);
    EXPECT_EQ(table->mBonusMultiplier, 1);
    EXPECT_FALSE(Lit(0, 17));
    EXPECT_EQ(Digit(14), 2);
    EXPECT_EQ(ScoreDigits(0), (std::vector<int>{0, 1, 5, 6, 0, 0}));

    // Balls 2 and 3: the game-over sound locks the voice, and the game waits for its end while
    // the ball-lost step runs again after each hold-off.
    Drain();
    CountBonus();
    Frames(40);
    Drain();
    CountBonus();
    Frames(40);
    EXPECT_EQ(table->mGameOverPending, 1);
    EXPECT_EQ(table->mLastVoice, Voice(zalemburg::kSoundGameOver));
    EXPECT_EQ(table->mVoiceLocked, 1);
    EXPECT_EQ(table->mGameState, kPBGameBallDrained);
    EXPECT_TRUE(Lit(1, 37));
    EXPECT_FALSE(Lit(1, 36));
    EXPECT_EQ(table->PlayVoice(Voice(2), 0), 0);
    Frames(40);
    EXPECT_EQ(table->mGameState, kPBGameBallDrained);
    EXPECT_EQ(gGameRunning, 1);
    TableSound_FireDone(); // the game-over sound ends
    EXPECT_EQ(table->mVoiceLocked, 0);
    Frames(40);
    EXPECT_EQ(table->mGameState, kPBGameNone);
    EXPECT_EQ(gGameRunning, 0);
    EXPECT_EQ(table->mBalls[0]->mState, kPBBallNone);
}

TEST_F(ZalemburgTest, AFullBonusAtFiveTimesPaysInStepsAndTheCountsOfOneBallRecordTheGoals) {
    Start(5);
    for (int i = 0; i < 30; ++i) table->AdvanceBonus(); // the thirtieth changes nothing
    EXPECT_EQ(table->mBonus, 29);
    EXPECT_EQ(LitOf({19, 26, 27, 28, 29, 14}), (std::vector<int>{27, 29, 14}));
    for (int i = 0; i < 5; ++i) table->AdvanceMultiplier();
    EXPECT_EQ(table->mBonusMultiplier, 5);
    EXPECT_EQ(LitOf({15, 16, 17, 18}), (std::vector<int>{15}));
    EXPECT_TRUE(HasGoal(30, 1));

    const uint64_t before = Score();
    Drain();
    EXPECT_EQ(table->mBonusStepTimer, 83);
    EXPECT_EQ(table->mBonusSoundTimer, 418);
    EXPECT_EQ(table->mLastVoice, Voice(19));
    // 145 steps, each taking the 6 frames that cover 83 ms, and the step that ends the count.
    EXPECT_EQ(CountBonus(), 146 * 6);
    EXPECT_EQ(Score() - before, 145000u);
    EXPECT_TRUE(HasGoal(30, 3));
    EXPECT_TRUE(HasGoal(30, 8));
    EXPECT_EQ(gTiltSuppressed, 0);
}

TEST_F(ZalemburgTest, BonusUnitsStepTheirLampsDownThroughTheTensAtOneTimes) {
    Start();
    for (int i = 0; i < 21; ++i) table->AdvanceBonus();
    EXPECT_EQ(LitOf({19, 27, 28, 29}), (std::vector<int>{19, 29}));
    table->mBonusMultiplier = 1;
    table->mBonusStepTimer = 1;
    // A unit takes one 172 ms step at 1x.
    struct Step {
        int bonusAfter;
        std::vector<int> lit; // of 19, 27, 28, 29
    };
    const Step steps[] = {{20, {29}}, {19, {27, 28}}, {18, {28}}};
    for (const Step& s : steps) {
        table->BonusStep();
        EXPECT_EQ(table->mBonus, s.bonusAfter);
        EXPECT_EQ(LitOf({19, 27, 28, 29}), s.lit) << s.bonusAfter;
        EXPECT_EQ(table->mBonusStepTimer, 172);
    }
}

TEST_F(ZalemburgTest, ATiltedDrainCountsNoBonusAndTheNextBallComesAfterTheHoldOff) {
    Start();
    for (int i = 0; i < 5; ++i) table->AdvanceBonus();
    table->AdvanceMultiplier();
    gTilted = 1;
    gTiltWarnings = 3; // the third warning tilts a table whose rules run in code
    const uint64_t before = Score();
    Hit(38); // closures score nothing while tilted
    EXPECT_EQ(Score(), before);
    Drain();
    EXPECT_EQ(table->mBonusCounting, 0);
    EXPECT_EQ(table->mBonus, 0);
    EXPECT_EQ(table->mBonusMultiplier, 1);
    EXPECT_TRUE(LitOf({17, 19, 20, 21, 22, 23}).empty());
    Frames(34);
    EXPECT_EQ(BallsLeft(), 2);
    EXPECT_EQ(table->mGameState, kPBGameBallInPlay);
    EXPECT_EQ(gTilted, 0);
    EXPECT_EQ(Score(), before);
}

TEST_F(ZalemburgTest, SwitchEightAdvancesTheBonusOnlyRightAfterTheUpperLanes) {
    Start();
    Hit(8);
    EXPECT_EQ(Score(), 100u);
    EXPECT_EQ(table->mBonus, 0);
    Hit(41);
    Hit(8);
    EXPECT_EQ(table->mBonus, 2);
    Hit(5); // another switch puts lamp 1 out first
    Hit(8);
    EXPECT_EQ(table->mBonus, 2);
    EXPECT_EQ(Score(), 100u + 500 + 100 + 10 + 100);
}

TEST_F(ZalemburgTest, TheSaucerCollectsTheBonusAtTwentyAndHoldsTheBallUntilTheCountHasEnded) {
    Start();
    for (int i = 0; i < 20; ++i) table->AdvanceBonus();
    ASSERT_TRUE(Lit(0, 14));
    const uint64_t before = Score();
    Hit(24);
    EXPECT_TRUE(HasGoal(30, 7));
    EXPECT_EQ(table->mBonusCounting, 1);
    EXPECT_EQ(table->mSaucerTimer, 1000);
    const int frames = CountBonus();
    EXPECT_GT(frames, 20 * 10);
    EXPECT_EQ(Score() - before, 10000u + 20000u);
    EXPECT_EQ(table->mRelease[11], 0); // still held
    EXPECT_TRUE(Lit(0, 14));
    Frames(62);
    EXPECT_EQ(table->mRelease[11], 0);
    Frames(1);
    EXPECT_EQ(table->mRelease[11], 100);
    EXPECT_FALSE(Lit(0, 14));
    EXPECT_EQ(table->mGameState, kPBGameBallInPlay);
}

TEST_F(ZalemburgTest, BanksLightTheExtraBallLampsAndTheThirdExtraBallRecordsItsGoal) {
    Start(5);
    for (int w : {17, 18, 19, 20}) Hit(w);
    EXPECT_TRUE(Lit(0, 13));
    EXPECT_TRUE(Lit(0, 8));
    EXPECT_EQ(table->mBankResetTimerB, 1000);
    for (int w : {21, 22, 23}) Hit(w); // lamp 8 lit: 5,000 and three bonus units each
    EXPECT_TRUE(Lit(0, 30));
    EXPECT_EQ(table->mBonus, 4 + 9);
    Frames(63); // the banks come back up together
    EXPECT_EQ(table->mRelease[10], 1000);
    EXPECT_EQ(table->mBankBDown[0] + table->mBankCDown[2], 0);

    Hit(12); // lamp 13: an extra ball, goals 2 and 6
    EXPECT_TRUE(Lit(0, 0));
    EXPECT_FALSE(Lit(0, 13));
    EXPECT_FALSE(Lit(0, 30));
    EXPECT_TRUE(HasGoal(30, 2));
    EXPECT_TRUE(HasGoal(30, 6));
    for (int w : {17, 18, 19, 20}) Hit(w); // lamp 0 lit: no more extra-ball lamps
    EXPECT_FALSE(Lit(0, 13));

    // Lanes put out their lamps, then lamp 7 lights switch 9's extra ball.
    table->LampOff(0, 0);
    for (int w : {25, 27, 29, 31}) Hit(w);
    EXPECT_TRUE(Lit(0, 7));
    Hit(9);
    EXPECT_EQ(LitOf({12, 11, 9, 10, 5, 6, 4, 3, 7}).size(), 8u);
    EXPECT_EQ(table->mExtraBallsAwarded, 2);
    table->LampOff(0, 0);
    table->LampOn(0, 30);
    Hit(11);
    EXPECT_EQ(table->mExtraBallsAwarded, 3);
    EXPECT_TRUE(HasGoal(30, 5));

    // A drain with lamp 0 lit gives the ball again.
    Drain();
    EXPECT_EQ(BallsLeft(), 6);
    CountBonus();
    Frames(40);
    EXPECT_EQ(BallsLeft(), 5);
    EXPECT_FALSE(Lit(0, 0));
}

TEST_F(ZalemburgTest, TheDisplayShowsTheSixLowDigitsOfEachPlayerAndTheBallInPlay) {
    gNumPlayers = 2;
    Start();
    CPBPlayerInfo::Instance()->mPlayers[0].score = 1234567;
    CPBPlayerInfo::Instance()->mPlayers[1].score = 42;
    Frames(1);
    EXPECT_EQ(ScoreDigits(0), (std::vector<int>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(ScoreDigits(24), (std::vector<int>{0, 0, 0, 0, 4, 2}));
    EXPECT_EQ(Digit(1), -1); // player 3's places stay blank with two players
    for (int position : {2, 5, 11}) EXPECT_EQ(Digit(position), 0);
    // The display's 48 cells: the drawn ones where the codes above are shown.
    ASSERT_NE(table->mLcdDisplay, nullptr);
    EXPECT_EQ(table->mLcdDisplay->mDigitCount, 48u);
    int drawn = 0;
    for (int i = 0; i < 49; ++i) drawn += table->mLcdCellKind[i] == 1;
    EXPECT_EQ(drawn, 28);
    EXPECT_EQ(table->mLcdCellKind[34], 2);
    EXPECT_EQ(table->mLcdCellKind[48], 2);
    EXPECT_EQ(table->mLcdCellX[36], 357);
    EXPECT_EQ(table->mLcdCellY[29], 99);
    EXPECT_EQ(table->mLcdDisplay->GetSegmentWord(5), EMUIO.AlphaSegments[5][0]); // position 15
    struct Case {
        int balls, left, shown;
    };
    const Case cases[] = {{3, 3, 1}, {3, 2, 2}, {3, 1, 3}, {3, 0, 3}, {5, 5, 1}, {5, 1, 5}, {3, 4, 0}};
    for (const Case& c : cases) {
        table->mGameBalls = c.balls;
        CPBPlayerInfo::Instance()->SetBallsLeft(0, c.left);
        table->mCurrentPlayer = 0;
        table->ComposeScoreDisplay();
        EXPECT_EQ(Digit(14), c.shown) << c.balls << " balls, " << c.left << " left";
    }
}

TEST_F(ZalemburgTest, AGameOverSoundThatNeverEndsEndsTheGameAfterItsWait) {
    Start();
    CPBPlayerInfo::Instance()->SetBallsLeft(0, 1);
    Drain();
    CountBonus();
    Frames(40);
    ASSERT_EQ(table->mGameOverPending, 1);
    Frames(zalemburg::kGameOverSoundWait / 16 - 60);
    EXPECT_EQ(table->mGameState, kPBGameBallDrained);
    Frames(100);
    EXPECT_EQ(table->mGameState, kPBGameNone);
    EXPECT_EQ(gGameRunning, 0);
}

TEST_F(ZalemburgTest, LightLevelsReadLampsFromGroupZeroAndFlashersFromGroupOneWhileTilted) {
    table->LampOn(0, 5);
    table->LampOn(1, 6);
    gTilted = 1;
    struct Case {
        int kind, index;
        float level;
    };
    const Case cases[] = {{0, 5, 1.0f}, {0, 6, 0.0f}, {1, 6, 1.0f}, {1, 5, 0.0f}, {0, -1, 1.0f},
                          {0, 100, 1.0f}, {3, 0, 1.0f}, {8, 0, 1.0f}, {7, -1, 0.0f}, {9, 0, 0.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(table->GetLightLevel(c.kind, c.index), c.level) << c.kind << "/" << c.index;
}

TEST_F(ZalemburgTest, TheClassIsListedForTableThirtyAndRegistersNoToys) {
    EXPECT_STREQ(table->GetClassName(), "CPBTableZalemburg");
    EXPECT_EQ(table->mTableId, 30);
    EXPECT_EQ(PBCallbackSet_Count(), 0);
    const TableClassEntry* entry = TableClasses_Find("CPBTableZalemburg");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->ready, nullptr);
    // Shutdown and then the destructor release the display once.
    EXPECT_EQ(table->Shutdown(), 1);
    EXPECT_EQ(table->mLcdDisplay, nullptr);
    EXPECT_EQ(table->ReleaseLcdDisplay(), 1);
}

} // namespace zalemburg_test

// The Quenly table on a fixture of its lamp group and one ball: a scripted game, the alternate
// lamps, the ladders and collect lamps, the saucers, the top lamps, the held switch sound and the
// score line.

#include "support/tables/ReelTableFixture.h"

#include "tables/TableClasses.h"
#include "tables/nonrom/Quenly.h"

namespace quenly_test {

using namespace reel_table_test;

std::vector<RSID> gSounds;
int gSoundAnswer = 1;
int RecordSound(RSID rsid) {
    gSounds.push_back(rsid);
    return gSoundAnswer;
}

class QuenlyTest : public ReelTableTest<CPBTableQuenly> {
protected:
    void SetUp() override {
        ReelTableTest::SetUp();
        gSounds.clear();
        gSoundAnswer = 1;
        TableSound_Reset();
        Quenly_SetEffectPlayer(RecordSound);
        MakeLamps(1, 27);
        MakeBall();
        field->Finish();
    }
    void TearDown() override {
        Quenly_SetEffectPlayer(nullptr);
        TableSound_Reset();
        ReelTableTest::TearDown();
    }
    void Start() {
        table->StartNewGame(1);
        Frames(1);
    }
    bool Lamp(int lamp) { return Lit(0, lamp); }
    void SetScore(uint64_t score) { CPBPlayerInfo::Instance()->mPlayers[0].score = score; }
};

TEST_F(QuenlyTest, AScriptedGameScoresLightsEjectsAndEndsAfterTheLastBall) {
    EXPECT_STREQ(table->GetClassName(), "CPBTableQuenly");
    EXPECT_EQ(table->mTableId, 35);
    Start();
    ASSERT_EQ(table->mGameState, kPBGameBallInPlay);
    EXPECT_EQ(table->mBalls[0]->mState, kPBBallInPlay);
    for (int lamp : {1, 2, 3, 4, 18}) EXPECT_TRUE(Lamp(lamp)) << lamp;
    for (int lamp : {0, 5, 15, 17, 19, 26}) EXPECT_FALSE(Lamp(lamp)) << lamp;

    Hit(3); // lamp 26 out: 10,000; the alternate lamps change
    EXPECT_EQ(Score(), 10000u);
    EXPECT_EQ(table->mRelease[4], 100);
    EXPECT_TRUE(Lamp(17));
    EXPECT_FALSE(Lamp(18));
    Hit(9); // the ladder's first lamp with its extras, and the held sound
    EXPECT_EQ(Score(), 60000u);
    for (int lamp : {5, 19, 26}) EXPECT_TRUE(Lamp(lamp)) << lamp;
    EXPECT_EQ(gSounds, (std::vector<RSID>{quenly::kSoundLadder}));
    EXPECT_EQ(table->mVoiceHeld, 1);
    Hit(3); // lamp 26 lit: 100,000
    EXPECT_EQ(Score(), 160000u);
    Hit(17); // top lamp 1: 100,000 and lamp 22; its sound waits for the held one
    EXPECT_EQ(Score(), 260000u);
    EXPECT_TRUE(Lamp(22));
    EXPECT_FALSE(Lamp(1));
    EXPECT_EQ(gSounds.size(), 1u);
    TableSound_FireDone(); // the held sound ends
    EXPECT_EQ(table->mVoiceHeld, 0);
    Hit(18);
    EXPECT_EQ(gSounds.back(), quenly::kSoundTopLamp);
    EXPECT_TRUE(Lamp(23));
    Hit(15); // saucer one; lamp 18 is lit after this hit: 1,000,000
    EXPECT_EQ(Score(), 1360000u);
    EXPECT_EQ(table->mSaucerDelay[0], 1000);
    Frames(62);
    EXPECT_EQ(table->mRelease[quenly::kSolSaucerOne], 0);
    Frames(1);
    EXPECT_EQ(table->mRelease[quenly::kSolSaucerOne], 100);
    Frames(7);
    EXPECT_EQ(table->mRelease[quenly::kSolSaucerOne], 0);

    // The ball change waits only for the hold-off.
    Drain();
    EXPECT_EQ(table->mGameState, kPBGameBallDrained);
    Frames(31);
    EXPECT_EQ(BallsLeft(), 3);
    Frames(3);
    EXPECT_EQ(BallsLeft(), 2);
    EXPECT_EQ(table->mGameState, kPBGameBallInPlay);
    EXPECT_TRUE(Lamp(22)); // the lamps stay
    for (int ball = 2; ball <= 3; ++ball) {
        Drain();
        Frames(40);
    }
    EXPECT_EQ(table->mGameState, kPBGameNone);
    EXPECT_EQ(gGameRunning, 0);
    EXPECT_EQ(table->mBalls[0]->mState, kPBBallNone);
}

TEST_F(QuenlyTest, EveryClosingSwitchExchangesTheAlternateLamps) {
    Start();
    int closings = 0;
    for (int w : {1, 2, 10, 21, 40, 0}) {
        SCOPED_TRACE(w);
        Hit(w);
        ++closings;
        EXPECT_EQ(Lamp(18), closings % 2 == 0);
        EXPECT_EQ(Lamp(17), closings % 2 == 1);
    }
    table->SetSwitch(5, 0); // opening: nothing
    EXPECT_EQ(Lamp(18), true);
    EXPECT_EQ(Score(), 0u); // switches 1, 2 and 10 score nothing
    EXPECT_EQ(table->mRelease[2], 100);
    EXPECT_EQ(table->mRelease[3], 100);
    // With lamp 17 lit before the hit saucer one pays 1,000,000: the hit itself lights lamp 18.
    Hit(21);
    ASSERT_TRUE(Lamp(17));
    Hit(15);
    EXPECT_EQ(Score(), 1000000u);
    Hit(16); // the hit lights lamp 17 again: saucer two pays 1,000,000
    EXPECT_EQ(Score(), 2000000u);
}

TEST_F(QuenlyTest, LaddersLightTheirLampsAndTheCollectLampsAndASaucerCollectsThem) {
    Start();
    Hit(9);
    Hit(9);
    EXPECT_TRUE(Lamp(6));
    EXPECT_FALSE(Lamp(15));
    Hit(9);
    for (int lamp : {5, 6, 7, 15, 16, 19, 26}) EXPECT_TRUE(Lamp(lamp)) << lamp;
    const uint64_t score = Score();
    Hit(9); // a full ladder only scores
    EXPECT_EQ(Score(), score + 50000);

    // A saucer with lamp 15 lit puts out the ladders and the collect lamps.
    Hit(11);
    EXPECT_TRUE(Lamp(8));
    EXPECT_TRUE(Lamp(20));
    Hit(15);
    for (int lamp : {5, 6, 7, 8, 15, 16}) EXPECT_FALSE(Lamp(lamp)) << lamp;
    EXPECT_TRUE(Lamp(19)); // the first-lamp extras stay

    // The first lamp of all three ladders lights the collect lamps.
    Hit(9);
    Hit(11);
    EXPECT_FALSE(Lamp(15));
    Hit(13);
    for (int lamp : {11, 21, 27, 15, 16}) EXPECT_TRUE(Lamp(lamp)) << lamp;
}

TEST_F(QuenlyTest, TheFourTopLampsLightLampZeroUntilTheBallDrains) {
    Start();
    for (int w : {20, 18, 17}) Hit(w);
    EXPECT_FALSE(Lamp(0));
    for (int lamp : {22, 23, 24}) EXPECT_TRUE(Lamp(lamp)) << lamp;
    Hit(19);
    EXPECT_TRUE(Lamp(25));
    EXPECT_TRUE(Lamp(0));
    // A top lamp already out scores 100,000 and lights nothing.
    table->LampOff(0, 22);
    const uint64_t score = Score();
    Hit(17);
    EXPECT_EQ(Score(), score + 100000);
    EXPECT_FALSE(Lamp(22));
    EXPECT_TRUE(Lamp(0));
    Drain();
    EXPECT_FALSE(Lamp(0));
}

TEST_F(QuenlyTest, AHeldSwitchSoundIsNeverCutOff) {
    Start();
    Hit(9);
    Hit(10); // no sound while the held one plays
    Hit(9);  // no new sound, but the points
    EXPECT_EQ(gSounds.size(), 1u);
    EXPECT_EQ(Score(), 100000u);
    TableSound_FireDone();
    Hit(10);
    EXPECT_EQ(gSounds.back(), quenly::kSoundSpinner);
    EXPECT_EQ(table->mVoiceHeld, 0);
    Hit(12); // a sound that is not held gives way
    EXPECT_EQ(gSounds.size(), 3u);
    // A sound that cannot start holds nothing: the next switch sound plays.
    gSoundAnswer = 0;
    EXPECT_EQ(table->PlaySwitchSound(quenly::kSoundLadder, 1), 0);
    EXPECT_EQ(table->mVoiceHeld, 0);
    gSoundAnswer = 1;
    EXPECT_EQ(table->PlaySwitchSound(quenly::kSoundSpinner, 0), 1);
    // A table released while its sound plays leaves no end registration behind.
    field.reset();
    table = nullptr;
    gCurrentTable = nullptr;
    EXPECT_EQ(TableSound_FireDone(), 1);
}

TEST_F(QuenlyTest, WhileTiltedOnlyThePointsAreLost) {
    Start();
    gTilted = 1;
    gTiltWarnings = 3;
    Hit(9);
    EXPECT_EQ(Score(), 0u);
    EXPECT_TRUE(Lamp(5));
    EXPECT_TRUE(Lamp(17));
    EXPECT_EQ(gSounds.size(), 1u);
}

TEST_F(QuenlyTest, TheScoreStepRecordsTheScoreGoalsAndTheScoreLineShowsTheWholeScore) {
    Start();
    SetScore(9990000);
    Hit(3);
    EXPECT_TRUE(HasGoal(35, 4));
    EXPECT_FALSE(HasGoal(35, 9));
    SetScore(99999990);
    Hit(3);
    EXPECT_TRUE(HasGoal(35, 9));
    char text[32];
    quenly::ScoreText(5000000001ull, text, int(sizeof text));
    EXPECT_STREQ(text, "5000000001");
    EXPECT_EQ(table->DebugDraw(), 1);
}

TEST_F(QuenlyTest, LampsAreTableWideAcrossAPlayerChange) {
    gNumPlayers = 2;
    Start();
    Hit(9);
    Drain();
    Frames(40);
    ASSERT_EQ(table->mCurrentPlayer, 1);
    EXPECT_TRUE(Lamp(5));
    EXPECT_TRUE(Lamp(19));
}

TEST(QuenlyClassTest, TheClassIsBuiltIn) {
    ExpectBuiltInClass("CPBTableQuenly");
}

} // namespace quenly_test

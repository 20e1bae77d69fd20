// The Grantholme table on a fixture of its lamps, one ball and its score-wheel toy: a scripted game
// to game over with both card awards and the collect, the bonus paid at the ball's end, per-player
// cards, a tilted kick-out, the six reels' clicks and the reel panel.

#include "support/tables/ReelTableFixture.h"

#include "tables/TableClasses.h"

#include "tables/common/CallbackSetNames.h"
#include "tables/nonrom/Grantholme.h"

namespace grantholme_test {

using namespace reel_table_test;
using namespace grantholme;

class GrantholmeTest : public ReelTableTest<CPBTableGrantholme> {
protected:
    void SetUp() override {
        ReelTableTest::SetUp();
        MakeLamps(1, 39);
        MakeBall();
        wheel = MakeToy("ScoreWheel", kCBGrantholmeScoreWheel);
        field->Finish();
        ASSERT_EQ(table->InitRules(), 1);
    }
    void Start() {
        table->StartNewGame(1);
        Frames(1);
    }
    // Switches 13, 13, 14, 14 and 5 to 8 light the eight cards.
    void AllCards() {
        for (int w : {13, 13, 14, 14, 5, 6, 7, 8}) Hit(w);
    }
    bool On(int lamp) { return Lit(0, lamp); }

    CPBUnique* wheel = nullptr;
};

TEST_F(GrantholmeTest, AScriptedGameWithCardAwardsBonusAndCollectEndsAfterTheLastBall) {
    // The score-wheel toy takes its set from the table's registry and stays as loaded.
    ASSERT_NE(wheel, nullptr);
    ASSERT_NE(wheel->onUpdate, nullptr);
    EXPECT_EQ(wheel->onUpdate(wheel), 0);

    // The class factory's list holds the class under its name.
    ASSERT_NE(TableClasses_Find("CPBTableGrantholme"), nullptr);
    EXPECT_STREQ(table->GetClassName(), "CPBTableGrantholme");
    Start();
    ASSERT_EQ(table->mGameState, kPBGameBallInPlay);
    for (int lamp : {23, 24, 25, 26, 30, 31, 32, 33, 37, 3}) EXPECT_TRUE(On(lamp)) << lamp;
    EXPECT_FALSE(On(13));

    // The two pairs step the outer cards on (goals 0 and 1), every hole advances the bonus.
    Hit(13);
    EXPECT_TRUE(On(29)); // the first closure of a ball lights the switch-11 lamp
    EXPECT_TRUE(On(15));
    EXPECT_FALSE(On(23));
    EXPECT_FALSE(On(3));
    EXPECT_TRUE(On(4));
    AllCards(); // 13 once more, then the rest
    EXPECT_TRUE(HasGoal(kTableId, 0));
    EXPECT_TRUE(HasGoal(kTableId, 1));
    EXPECT_EQ(table->mBonusCount, 5);
    EXPECT_EQ(Score(), 5 * 5000u + 3 * 1000u + 5000u);
    // The full bank gives the first award: lamps 13 and 36; the cards go out, their lamps relight.
    Frames(1);
    EXPECT_TRUE(On(13) && On(36));
    for (int card = 15; card <= 22; ++card) EXPECT_FALSE(On(card)) << card;
    for (int lamp : {23, 24, 25, 26, 30, 31, 32, 33}) EXPECT_TRUE(On(lamp)) << lamp;
    EXPECT_EQ(table->mCardLevel, 1);

    // Lamp 36 doubles the hole of coil 10; a second closure within 60 frames does not count.
    uint64_t before = Score();
    Hit(10);
    Hit(10);
    EXPECT_EQ(Score(), before + 20000);
    EXPECT_EQ(table->mBonusCount, 7);
    EXPECT_TRUE(HasGoal(kTableId, 2));
    // The switch-11 sequence: lamps 28 and 27 (goal 3), then lamp 0, the double bonus.
    for (int i = 0; i < 3; ++i) Hit(11);
    EXPECT_TRUE(HasGoal(kTableId, 3));
    EXPECT_TRUE(On(0) && On(27));
    EXPECT_FALSE(On(28) || On(29));
    before = Score();
    Hit(4); // 1,000 with lamp 27
    EXPECT_EQ(Score(), before + 1000);

    // The drain: right after the hold-off the doubled bonus (7 + 1) x 10,000; a second later the
    // next ball, with the player's award lamps and a fresh bonus counter.
    before = Score();
    Drain();
    Frames(40);
    EXPECT_EQ(Score(), before + 80000);
    EXPECT_EQ(table->mGameState, kPBGameBallDrained);
    Frames(70);
    ASSERT_EQ(table->mGameState, kPBGameBallInPlay);
    EXPECT_EQ(BallsLeft(), 2);
    EXPECT_EQ(table->mBonusCount, 0);
    EXPECT_TRUE(On(3) && On(13) && On(36));
    EXPECT_FALSE(On(0));

    // The second award lights lamps 14 and 2; a third completion gives no award but resets the
    // cards.
    AllCards();
    Frames(1);
    EXPECT_TRUE(On(14) && On(2));
    EXPECT_EQ(table->mCardLevel, 2);
    AllCards();
    Frames(1);
    EXPECT_EQ(table->mCardLevel, 2);
    EXPECT_TRUE(On(13) && On(14));
    for (int card = 15; card <= 22; ++card) EXPECT_FALSE(On(card)) << card;
    // Switches 16 and 17 move the collect lamp between the two collect switches; switch 3 on its
    // lit lamp collects 100,000 (goal 6) and the awards start again.
    Hit(16);
    EXPECT_TRUE(On(1));
    EXPECT_FALSE(On(2));
    Hit(17);
    EXPECT_TRUE(On(2));
    before = Score();
    Hit(3);
    EXPECT_EQ(Score(), before + 110000);
    EXPECT_TRUE(HasGoal(kTableId, 6));
    for (int lamp : {13, 14, 1, 2}) EXPECT_FALSE(On(lamp)) << lamp;
    EXPECT_EQ(table->mCardLevel, 0);
    Frames(1);
    EXPECT_FALSE(On(36)); // follows lamp 13

    for (int ball = 2; ball <= 3; ++ball) {
        Drain();
        Frames(110);
    }
    EXPECT_EQ(table->mGameState, kPBGameNone);
    EXPECT_EQ(gGameRunning, 0);
    EXPECT_EQ(table->mBalls[0]->mState, kPBBallNone);
}

TEST_F(GrantholmeTest, TheBonusPaysPerCountAndIsDoubledByLampZero) {
    struct Case {
        int count;
        bool doubled;
        uint64_t points;
        bool goal7;
    };
    const Case cases[] = {{4, false, 25000, false}, {4, true, 50000, false}, {9, true, 100000, true}};
    Start();
    for (const Case& c : cases) {
        const uint64_t before = Score();
        table->mBonusCount = c.count;
        table->SetLamp(0, 0, c.doubled);
        table->mBonusPending = 1;
        table->mBallLostDelay = 100000; // the ball stays
        gBallLostHoldoff = 0;
        EXPECT_EQ(table->OnBallLost(1), 0);
        EXPECT_EQ(Score(), before + c.points) << c.count << " " << c.doubled;
        EXPECT_EQ(HasGoal(kTableId, 7), c.goal7) << c.count << " " << c.doubled;
        // Paid once per ball.
        EXPECT_EQ(table->OnBallLost(1), 0);
        EXPECT_EQ(Score(), before + c.points);
    }
}

TEST_F(GrantholmeTest, EachPlayerKeepsItsCardsAndAwards) {
    gNumPlayers = 2;
    Start();
    Hit(5); // player 1: card 17
    EXPECT_TRUE(On(17));
    Drain();
    Frames(110);
    ASSERT_EQ(table->mCurrentPlayer, 1);
    EXPECT_FALSE(On(17));
    EXPECT_TRUE(On(31));
    Hit(8); // player 2: card 20
    Drain();
    Frames(110);
    ASSERT_EQ(table->mCurrentPlayer, 0);
    EXPECT_TRUE(On(17));
    EXPECT_FALSE(On(31));
    EXPECT_FALSE(On(20));
    EXPECT_TRUE(On(30));
}

TEST_F(GrantholmeTest, ATiltedKickoutComesOutInTheNextFrameWithoutScoring) {
    Start();
    gTilted = 1;
    gTiltWarnings = 3; // the third warning tilts a table whose rules run in code
    for (int w : {12, 13, 14, 10}) {
        Hit(w);
        EXPECT_EQ(Score(), 0u) << w;
        EXPECT_NE(table->mKickoutPending, -1) << w;
        Frames(1);
        EXPECT_EQ(table->mKickoutPending, -1) << w;
    }
    EXPECT_EQ(table->mBonusCount, 0);
}

TEST_F(GrantholmeTest, TheHundredsAndTensReelsClickWithTheirOwnSounds) {
    Start();
    Frames(38); // the reels' 600 ms wait of a new game
    Hit(4);     // 100
    Frames(12);
    EXPECT_EQ(Chimes(kHundredsStep), 2); // from rest: a step to 0, then to 1
    EXPECT_EQ(Chimes(kTensStep), 0);
    Hit(19); // 10
    Frames(12);
    EXPECT_EQ(Chimes(kTensStep), 2);
    EXPECT_EQ(table->mReelPos[3], float(kReelRowsLow[1]));
    EXPECT_EQ(table->mReelPos[4], float(kReelRowsLow[1]));
    EXPECT_EQ(table->mReelPos[5], 0.0f); // the units never move
    EXPECT_EQ(Chimes(kHighStep), 0);
}

TEST_F(GrantholmeTest, ThePanelPlacesSixReelsTheBallWindowAndTheFrame) {
    Start();
    const ReelHudFrame f = CPBReelTable::HudFrameFor(1920, 1080, 0.0f, 0.0f); // a unit is a pixel
    BitmapQuad quads[kCarryPanelQuadsMost];
    ASSERT_EQ(table->PanelQuads(f, quads), 8);
    const float strip[6] = {4, 10, 12, 15, 13, 6};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(quads[i].srcU, strip[i]) << i;
        EXPECT_EQ(quads[i].dstX, float(80 * i + 20)) << i;
        EXPECT_EQ(quads[i].dstY, 135.0f) << i;
        EXPECT_EQ(quads[i].dstW, 48.0f) << i;
    }
    EXPECT_EQ(quads[6].dstX, 417.0f);
    EXPECT_EQ(quads[6].dstY, 54.0f);
    EXPECT_EQ(quads[7].srcW, 512.0f);
}

} // namespace grantholme_test

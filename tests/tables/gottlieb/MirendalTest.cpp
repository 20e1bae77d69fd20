// Mirendal, the table without a ROM: its lamps and bonus display, callouts, lighting modes, the
// playfield rules and goals, the bonus count, the locks and the lower playfield, whole games of
// one and two players on a small playfield of the table's own objects, and random play on it.

#include "MirendalFixture.h"
#include "support/tables/RomTableSmoke.h"

#include "table/TableLinks.h"

namespace mirendal_test {

using namespace reel_table_test;
using mirendal_fixture::MirendalTest;

TEST_F(MirendalTest, TheBonusShowsOnTheDigitLampsAndCallsOutQueueNothing) {
    table->mBonus = 12345;
    table->ShowBonus();
    EXPECT_EQ(Mode(44), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Mode(45 + i), i + 2) << "digit " << i + 1;
    table->mBonus = 1500000;
    table->ShowBonus();
    EXPECT_EQ(table->mBonus, 999990);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Mode(44 + i), 10);
    EXPECT_EQ(Mode(49), 1);
    table->mBonus = 0;
    table->ShowBonus();
    for (int n = 44; n <= 49; ++n) EXPECT_EQ(Mode(n), 0);

    // A locked callout refuses the next; its end runs the follow-up once and unlocks.
    static int followUps = 0;
    followUps = 0;
    ASSERT_EQ(table->PlayCallout(2149, [] { ++followUps; }), 1);
    table->mCalloutLocked = 1;
    EXPECT_EQ(table->PlayCallout(2148), 0);
    EXPECT_EQ(table->mLastCallout, 2149u);
    EndCallout();
    EXPECT_EQ(followUps, 1);
    EXPECT_EQ(table->mCalloutLocked, 0);
    EndCallout();
    EXPECT_EQ(followUps, 1);
    // A picker plays runs of one to five of its list, then moves to the next entry.
    std::vector<RSID> played;
    for (int i = 0; i < 40; ++i) {
        table->PlayRandomCalloutA();
        played.push_back(table->mLastCallout);
    }
    static constexpr RSID kList[6] = {2152, 2157, 2159, 2161, 2160, 2153};
    int run = 1;
    for (size_t i = 1; i < played.size(); ++i) {
        if (played[i] == played[i - 1] && run < 5) {
            ++run;
            continue;
        }
        int at = 0;
        while (kList[at] != played[i - 1]) ++at;
        EXPECT_EQ(played[i], kList[(at + 1) % 6]) << i;
        run = 1;
    }
}

TEST_F(MirendalTest, LightingModesFadeBetweenTheUpperAndLowerPlayfield) {
    table->SetLightingMode(2);
    EXPECT_EQ(table->mLightingMode, 4) << "from 0 to 2 through the flicker";
    EXPECT_EQ(table->mLightingTimer, 500);
    for (int i = 0; i < 32; ++i) table->StepLighting();
    EXPECT_EQ(table->mLightingMode, 2);
    table->mLightingTimer = 250;
    for (int i = 0; i < 16; ++i) table->StepLighting();
    EXPECT_FLOAT_EQ(table->mLowerLightsLevel, 1.0f);
    EXPECT_FLOAT_EQ(table->GetLightLevel(kPBLightGI1 + 1, 0), 1.0f);
    table->SetLightingMode(0);
    EXPECT_EQ(table->mLightingMode, 3);
    for (int i = 0; i < 16; ++i) table->StepLighting();
    EXPECT_EQ(table->mLightingMode, 0);
    EXPECT_FLOAT_EQ(table->mLowerLightsLevel, 0.0f);
}

TEST_F(MirendalTest, LanesBanksAndLitTargetsScoreAndAdvance) {
    Start();
    SkipLightShow();
    const uint64_t before = Score();
    // Lane 2 twice: 3,000, then 500.
    Hit(21);
    Hit(21);
    EXPECT_EQ(Score() - before, 3500u);
    EXPECT_EQ(Mode(34), 1) << "lane 2 lights its 10x lamp";
    // The other lanes: all made, lamps 11 and 2 blink.
    for (int sw : {1, 11, 31}) Hit(sw);
    EXPECT_EQ(Mode(11), kPBLampBlinking);
    EXPECT_EQ(Mode(2), kPBLampBlinking);
    // Bank C target 2 with its 10x lamp lit: 3,000 x the bonus advance into the bonus.
    const int32_t bonus = table->mBonus;
    Hit(60);
    EXPECT_EQ(table->mBonus - bonus, 3000);
    // Bank A out of sequence: 500; the blinking target 5,000 and the blink moves on.
    uint64_t at = Score();
    Hit(13);
    EXPECT_EQ(Score() - at, 500u);
    at = Score();
    Hit(3);
    EXPECT_EQ(Score() - at, 5000u);
    EXPECT_EQ(Mode(14), 1);
    EXPECT_EQ(Mode(15), kPBLampBlinking);
    for (int sw : {13, 23, 4}) Hit(sw);
    EXPECT_FALSE(Goal(2));
    Hit(14);
    EXPECT_EQ(Mode(13), 1) << "bank A completed";
    EXPECT_EQ(Mode(36), 1);
    EXPECT_TRUE(Goal(2));
    EXPECT_EQ(table->mBonusAdvance, 2);
    EXPECT_EQ(table->mCalloutLocked, 1);
    EXPECT_EQ(table->mBankResetTimer[mirendal::kBankA], 1001);
    EndCallout();
    // Three collections of the lit targets: 2x, 3x, 4x; the fourth 5x and goal 6.
    for (int round = 0; round < 4; ++round)
        for (int sw : {8, 10, 20}) Hit(sw);
    EXPECT_EQ(Mode(6), 1);
    EXPECT_EQ(Mode(5), 0);
    EXPECT_TRUE(Goal(6));
    // Switch 24 within a second after switch 7 counts nothing.
    at = Score();
    Hit(7);
    Hit(24);
    EXPECT_EQ(Score(), at);
    Frames(63);
    Hit(24);
    EXPECT_EQ(Score() - at, 5000u);
}

TEST_F(MirendalTest, BankDLightsTheExtraBallWhichTournamentsAndTheTiltRefuse) {
    Start();
    SkipLightShow();
    table->LightLamp(31);
    table->LightLamp(25);
    for (int sw : {41, 51, 61}) Hit(sw);
    EXPECT_TRUE(Goal(8));
    EXPECT_EQ(table->mExtraBallLit, 1);
    EXPECT_EQ(Mode(0), kPBLampBlinking);
    EXPECT_EQ(Mode(26), 0) << "the ladder cannot reach 26 on the same completion";
    EXPECT_EQ(Mode(31), 0);
    table->mExtraBallLit = 0;
    table->PutOutLamp(0);
    gTableOnlineLink.tournamentActive = [] { return 1; };
    table->LightExtraBall();
    EXPECT_EQ(table->mExtraBallLit, 0);
    gTableOnlineLink.tournamentActive = nullptr;
    gTilted = 1;
    table->LightExtraBall();
    EXPECT_EQ(table->mExtraBallLit, 0);
    const uint64_t at = Score();
    Hit(1);
    EXPECT_EQ(Score(), at) << "nothing scores while tilted";
    gTilted = 0;
}

TEST_F(MirendalTest, TheBonusCountsDownByItsMultiplierAndATiltLosesIt) {
    Start();
    SkipLightShow();
    table->mBonus = 120000;
    table->PutOutLamp(3);
    table->LightLamp(4);
    const uint64_t before = Score();
    Drain();
    EXPECT_EQ(table->mGameState, kPBGameBallDrained);
    ASSERT_GT(NextBall(), 0);
    EXPECT_EQ(Score() - before, 360000u);
    EXPECT_TRUE(Goal(4));
    EXPECT_FALSE(Goal(9));
    SkipLightShow();
    for (int n = 3; n <= 6; ++n) EXPECT_EQ(Mode(n), 0) << n;
    // A tilted ball (past its warnings) ends without its bonus.
    table->mBonus = 50000;
    table->LightLamp(5);
    gTiltWarnings = 3;
    gTilted = 1;
    const uint64_t at = Score();
    Drain();
    ASSERT_GT(NextBall(), 0);
    EXPECT_EQ(Score(), at);
    SkipLightShow();
    EXPECT_EQ(Mode(5), 0);
}

TEST_F(MirendalTest, ALockedBallWaitsForItsCalloutAndARefusedCalloutStillBringsTheNextBall) {
    Start();
    SkipLightShow();
    CPBBall* first = BallInPlay();
    ASSERT_NE(first, nullptr);
    table->BlinkLamp(2);
    Hit(5);
    EXPECT_TRUE(Goal(1));
    EXPECT_EQ(Mode(2), 1) << "locked";
    EXPECT_EQ(table->mLastCallout, 2170u);
    first->mState = kPBBallTrapping; // held by the hole
    EndCallout();
    EXPECT_NE(BallInPlay(), nullptr) << "the next ball comes when the callout ends";
    // With a locked callout playing, the lock's callout is refused: the ball stays locked and the
    // next ball comes at once.
    CPBBall* second = BallInPlay();
    table->BlinkLamp(2);
    table->mCalloutLocked = 1;
    Hit(5);
    second->mState = kPBBallTrapping;
    EXPECT_NE(BallInPlay(), nullptr);
    EXPECT_EQ(Mode(2), kPBLampBlinking) << "the lock lamp stays";
    table->mCalloutLocked = 0;
}

TEST_F(MirendalTest, TheSinkHoleTakesTheBallDownAndTheExitBringsItBack) {
    Start();
    SkipLightShow();
    Hit(27);
    EXPECT_EQ(table->mLowerBalls, 1);
    EXPECT_EQ(table->mLightingMode, 1);
    EXPECT_EQ(table->mAmbientRsid, 2167u);
    Frames(32);
    EXPECT_EQ(table->mSinkHoleTimer, 0);
    Hit(7);
    EXPECT_EQ(table->mLightingMode, 0);
    Hit(43);
    EXPECT_EQ(table->mReleaseTimer, 2000);
    EXPECT_EQ(table->mLastCallout, 2151u);
    Frames(126);
    EXPECT_EQ(table->mLowerBalls, 0);
    // The exit with the gate open: goal 0.
    table->OpenGate();
    Hit(43);
    EXPECT_TRUE(Goal(0));
}

TEST_F(MirendalTest, AWholeGameOfOnePlayerScoresItsBallsAndBonusesAndEnds) {
    Start();
    EXPECT_EQ(Mode(50), 0) << "the game-over lamp";
    for (int ball = 1; ball <= 3; ++ball) {
        SCOPED_TRACE(ball);
        ASSERT_NE(BallInPlay(), nullptr);
        SkipLightShow();
        const uint64_t before = Score();
        Hit(1);  // lane 0: 3,000 the first time
        Hit(40); // bank C target 0 with its 10x lamp: 3,000 bonus
        Hit(72); // 10 bonus
        EXPECT_EQ(table->mBonus, 3010);
        Drain();
        const int frames = NextBall();
        ASSERT_GT(frames, 0);
        EXPECT_EQ(Score() - before, (ball == 1 ? 3000u : 500u) + 3010u);
    }
    EXPECT_EQ(table->mGameState, kPBGameNone);
    EXPECT_EQ(Mode(50), 1);
    EXPECT_EQ(gGameStarted, 0);
}

TEST_F(MirendalTest, EachOfTwoPlayersKeepsTheLampsOfTheirOwnBalls) {
    Start(2);
    SkipLightShow();
    Hit(1); // player 1 makes lane 0
    EXPECT_EQ(Mode(7), 0);
    Drain();
    ASSERT_GT(NextBall(), 0);
    EXPECT_EQ(playerChanges, 1);
    EXPECT_EQ(table->mCurrentPlayer, 1);
    SkipLightShow();
    EXPECT_EQ(Mode(7), 1) << "player 2's lane 0 is still to make";
    Hit(11);
    Drain();
    ASSERT_GT(NextBall(), 0);
    EXPECT_EQ(table->mCurrentPlayer, 0);
    SkipLightShow();
    EXPECT_EQ(Mode(7), 0) << "player 1's lane stays made";
    EXPECT_EQ(Mode(8), 1);
}

// Six hundred frames of random play on the table's playfield, as the ROM table classes have:
// nothing may fault and no ball may be lost.
class MirendalSmoke : public MirendalTest {
protected:
    int Below(int n) { return mRandom.Below(n); }
    int BallsInPlay() {
        int n = 0;
        for (int i = 0; i < table->mBallCount; ++i)
            n += table->mBalls[i] && table->mBalls[i]->mState == kPBBallInPlay;
        return n;
    }
    void Run() {
        gNumPlayers = 1 + Below(2);
        Start(gNumPlayers);
        int framesInPlay = 0;
        for (int f = 0; f < 600; ++f) {
            const int roll = Below(100);
            if (roll < 40) table->SetSwitch(Below(101), 1);
            if (roll >= 40 && roll < 50) table->SetFlipperButtons(Below(2), Below(2), 0, 0);
            if (roll >= 50 && roll < 52 && BallInPlay()) Drain();
            if (roll >= 55 && roll < 70) EndCallout();
            if (roll == 70) table->SetSoundActive(Below(2));
            if (table->mGameState == kPBGameNone && Below(10) == 0) Start(1 + Below(2));
            Frames(1);
            // No ball is lost: while a ball is in play after its light show, one is on the table
            // or the next one is on its way.
            if (table->mGameState == kPBGameBallInPlay && mirendal::gModule.ballStartDelay == 0 &&
                !table->mCalloutFollowUp && !gGamePaused) {
                ASSERT_GT(BallsInPlay(), 0) << "frame " << f;
            }
            framesInPlay += BallsInPlay() > 0;
        }
        EXPECT_GT(framesInPlay, 60) << "the run played";
    }
    rom_table_smoke::SmokeRandom mRandom{50};
};

TEST_F(MirendalSmoke, PlaysSixHundredFramesWithoutLosingABall) {
    Run();
}

} // namespace mirendal_test

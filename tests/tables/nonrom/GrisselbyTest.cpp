// The Grisselby table on a fixture of its three lamp groups, its three trap walls, four balls and
// a script blob with the light sequences it names: a scripted game to game over, the bonus count,
// extra balls, the speech channel and its music, locks and the multiball release chain, tilt,
// two players' turns and the segment score display.

#include "support/tables/ReelTableFixture.h"

#include "emu/core/EmuHW.h"
#include "table/TableDoubles.h"
#include "tables/common/LcdScores.h"
#include "tables/nonrom/Grisselby.h"

#include <algorithm>
#include <cstring>

namespace grisselby_test {

using namespace reel_table_test;
using namespace grisselby;

struct SoundLog {
    std::vector<RSID> voices;
    std::vector<RSID> ambient;
    std::vector<RSID> effects;
    int stops = 0;
};
inline SoundLog gSound;

void LogStop() {
    ++gSound.stops;
}
void LogVoice(RSID rsid) {
    gSound.voices.push_back(rsid);
}
void LogAmbient(RSID rsid) {
    gSound.ambient.push_back(rsid);
}
void LogEffect(RSID rsid, float) {
    gSound.effects.push_back(rsid);
}
const GrisselbySoundPort kLogPort = {LogStop, LogVoice, LogAmbient, LogEffect};

const char* const kScriptNames[] = {"FLICKER LEFT TRAP", "FLICKER RIGHT TRAP", "FLICKER TOP TRAP",
                                    "FLICKER LEFT OUT",  "FLICKER RIGHT OUT",  "FLICKER ALL LIGHTS",
                                    "FIRE SEQUENCE",     "FLASH GRISSELBY",    "FIRE START",
                                    "DROP TARGET LIGHT SEQUENCE", "AUTOSTART"};
const char* const kTrapFlickers[kTraps] = {"Flicker Left Trap", "Flicker Right Trap", "Flicker Top Trap"};
constexpr int kLockLamps[kTraps] = {35, 45, 44};

class GrisselbyTest : public ReelTableTest<CPBTableGrisselby> {
protected:
    void SetUp() override {
        std::memset(&EMUIO, 0, sizeof EMUIO);
        ReelTableTest::SetUp();
        TableSound_Reset();
        Grisselby_SetSoundPort(&kLogPort);
        gSound = {};
        MakeLamps(3, 63);
        for (const char* wall : {"LeftTrapWall", "RightTrapWall", "TopTrapWall"})
            ASSERT_NE(field->MakeWithMesh(PB_OBJECTTYPE_COLLISION, wall, physics_playfield::Box({0, 0, 0}, {10, 10, 10})),
                      nullptr);
        for (int i = 0; i < 4; ++i) MakeBall();
        field->Finish();
        // Each light sequence runs one second a pass.
        std::vector<table_test::ScriptSpec> scripts;
        for (const char* name : kScriptNames) scripts.push_back({name, {{1000, kScriptStepEnd}}});
        mBlob = table_test::ScriptBlob(scripts, {});
        ASSERT_TRUE(table->mScripts.LoadFromMemory(reinterpret_cast<const uint8_t*>(mBlob.data()),
                                                   uint32_t(mBlob.size()), 0));
        ASSERT_EQ(table->InitRules(), 1);
    }
    void TearDown() override {
        ReelTableTest::TearDown();
        Grisselby_SetSoundPort(nullptr);
        TableSound_Reset();
    }

    void Start(int players = 1) {
        gNumPlayers = players;
        table->StartNewGame(1);
        Frames(1);
    }
    // The call on the effect voice ends.
    static void EndCall() { TableSound_FireDone(); }
    static RSID LastVoice() { return gSound.voices.empty() ? 0 : gSound.voices.back(); }
    // Frames until the next ball is in play or the game is over (at most n); the frames taken.
    int NextBall(int n = 3000) {
        for (int i = 1; i <= n; ++i) {
            Frames(1);
            if (table->mGameState == kPBGameBallInPlay || table->mGameState == kPBGameNone) return i;
        }
        return -1;
    }
    // The digit a cell of the display shows (-1 for another code).
    static int Cell(int column, int row) {
        const uint16_t code = EMUIO.AlphaSegments[column][row];
        for (int d = 0; d < 10; ++d)
            if (kLcdDigitCodes[d] == code) return d;
        return -1;
    }
    static std::vector<int> Digits(int first, int row) {
        std::vector<int> d;
        for (int i = 0; i < 6; ++i) d.push_back(Cell(first + i, row));
        return d;
    }
    bool Flickers(int trap) { return table->ScriptRuns(kTrapFlickers[trap]); }
    int FlickerCount() {
        int n = 0;
        for (int t = 0; t < kTraps; ++t) n += Flickers(t);
        return n;
    }
    void SetScore(uint64_t score, int player = 0) { CPBPlayerInfo::Instance()->mPlayers[player].score = score; }
    bool Held(int lamp) { return table->mLampGroups[0]->lamps[lamp]->disabled != 0; }

    std::string mBlob;
};

TEST_F(GrisselbyTest, AScriptedGameScoresCountsTheBonusAndEndsAfterTheGameOverCall) {
    EXPECT_TRUE(Lit(2, 59));
    EXPECT_EQ(table->mEnabled, 0);
    Start();
    ASSERT_EQ(table->mGameState, kPBGameBallInPlay);
    EXPECT_EQ(table->mEnabled, 1);
    EXPECT_EQ(table->mBalls[0]->mState, kPBBallInPlay);
    EXPECT_EQ(LastVoice(), kCallGameStart);
    for (int lamp : {9, 25, 21, 32}) EXPECT_TRUE(Lit(0, lamp)) << lamp;
    EXPECT_TRUE(Lit(2, 58));
    EXPECT_FALSE(Lit(2, 59));
    EXPECT_TRUE(Lit(2, 54)); // player 1 up
    EXPECT_TRUE(Lit(2, 50)); // ball 1
    EndCall();
    EXPECT_EQ(gSound.ambient, (std::vector<RSID>{kCallMusic}));
    Frames(250); // 4 s after the start the first background track is called
    EXPECT_EQ(LastVoice(), kCallMusic);

    Hit(3); // a bumper with its lamp off: 100
    EXPECT_EQ(Score(), 100u);
    EXPECT_EQ(LastVoice(), kCallBumper);
    EXPECT_EQ(table->mSolenoidTimers[3], 100); // solenoid 4
    for (int w : {11, 12, 13}) Hit(w);
    EXPECT_EQ(Score(), 3100u);
    EXPECT_EQ(LastVoice(), kCallNewLane);
    EXPECT_EQ(table->mBonus, 4);
    Hit(14); // the fourth lane: 2X, lamp 33, and the completion call with priority
    EXPECT_EQ(Score(), 4100u);
    EXPECT_EQ(table->mBonusMultiplier, 2);
    EXPECT_TRUE(Lit(0, 2));
    EXPECT_TRUE(Lit(0, 33));
    for (int lamp = 28; lamp <= 31; ++lamp) EXPECT_FALSE(Lit(0, lamp));
    EXPECT_EQ(LastVoice(), kCallLanesComplete);
    Hit(27); // 50; its call does not cut the priority call off
    EXPECT_EQ(Score(), 4150u);
    EXPECT_EQ(LastVoice(), kCallLanesComplete);
    EndCall(); // the music resumes on the next track
    EXPECT_EQ(gSound.ambient.back(), kCallMusic + 1);
    Frames(8);
    EXPECT_EQ(table->mSolenoidTimers[3], 0);

    // The drain counts 5 x 2 x 1,000 in steps of 110 ms, then the next ball begins.
    Drain();
    EXPECT_EQ(table->mGameState, kPBGameBallDrained);
    EXPECT_EQ(LastVoice(), kCallBonus);
    EXPECT_EQ(table->mBonusTotal, 10000);
    Frames(7 * 5);
    EXPECT_EQ(Score(), 4150u + 5000u);
    EXPECT_EQ(table->mBonusShown, 5); // the second pass of the multiplier
    ASSERT_GT(NextBall(), 0);
    EXPECT_EQ(Score(), 14150u);
    EXPECT_EQ(BallsLeft(), 2);
    EXPECT_TRUE(Lit(2, 51));
    EXPECT_FALSE(Lit(2, 50));
    EXPECT_FALSE(Lit(0, 2));
    EXPECT_EQ(table->mBonusMultiplier, 1);

    Drain();
    ASSERT_GT(NextBall(), 0);
    EXPECT_EQ(Score(), 15150u);
    EXPECT_TRUE(Lit(2, 52));

    // The last drain: the game-over call is chosen once and the game waits for its end.
    Drain();
    Frames(200);
    EXPECT_EQ(Score(), 16150u);
    EXPECT_EQ(table->mGameState, kPBGameBallDrained);
    EXPECT_EQ(table->mGameRunning, 0);
    EXPECT_TRUE(Lit(2, 59));
    EXPECT_FALSE(Lit(2, 58));
    const std::vector<RSID> calls = {0x0E4C000E, 0x0E4C0014, 0x0E4C000C, 0x0E4C0054, 0x0E4C0084};
    const RSID gameOverCall = LastVoice();
    EXPECT_NE(std::find(calls.begin(), calls.end(), gameOverCall), calls.end());
    EXPECT_EQ(std::count(gSound.voices.begin(), gSound.voices.end(), gameOverCall), 1);
    EndCall();
    EXPECT_EQ(LastVoice(), kCallAfterGameOver);
    Frames(40);
    EXPECT_EQ(table->mGameState, kPBGameNone);
    EXPECT_EQ(gGameRunning, 0);
    // The call after the game-over call is spoken once.
    const size_t spoken = gSound.voices.size();
    EndCall();
    Frames(10);
    EXPECT_EQ(gSound.voices.size(), spoken);

    // The display keeps the last score.
    EXPECT_EQ(Digits(0, 0), (std::vector<int>{0, 1, 6, 1, 5, 0}));
}

TEST_F(GrisselbyTest, TheBonusStopsAtTwentyNineAndItsLargestCountCompletesTheGoal) {
    Start();
    for (int i = 0; i < 35; ++i) table->BonusAdvance();
    EXPECT_EQ(table->mBonus, 29);
    for (int lamp = 9; lamp <= 19; ++lamp) EXPECT_EQ(Lit(0, lamp), lamp != 18) << lamp;
    for (int i = 0; i < 4; ++i) table->MultiplierAdvance();
    EXPECT_EQ(table->mBonusMultiplier, 5);
    EXPECT_TRUE(HasGoal(kTableId, 2));
    for (int lamp : {2, 1, 8, 7}) EXPECT_TRUE(Lit(0, lamp)) << lamp;
    EXPECT_EQ(table->GetLampMode(0, 42), 0) << "lit only by an advance at 5X";
    table->MultiplierAdvance();
    EXPECT_EQ(table->GetLampMode(0, 42), int(kPBLampBlinking));

    Drain();
    EXPECT_EQ(table->mBonusStepTimer, 72);
    ASSERT_GT(NextBall(), 0);
    EXPECT_EQ(Score(), 145000u);
    EXPECT_TRUE(HasGoal(kTableId, 8));
}

TEST_F(GrisselbyTest, TheExtraBallByScoreLightsShootAgainOutsideTheCountAndAddsABallDuringIt) {
    Start();
    SetScore(409500);
    Hit(15);
    EXPECT_EQ(table->mExtraBallsPending, 1);
    EXPECT_TRUE(Lit(0, 0));
    EXPECT_TRUE(HasGoal(kTableId, 5));
    EXPECT_EQ(LastVoice(), kCallExtraBall);
    Frames(1);
    EXPECT_TRUE(Lit(2, 62));
    EXPECT_EQ(BallsLeft(), 3);
    // The pending ball joins the balls at the drain: the same ball is played again.
    Drain();
    EXPECT_EQ(BallsLeft(), 4);
    EXPECT_EQ(table->mExtraBallsPending, 0);
    Frames(1);
    EXPECT_TRUE(Lit(2, 50));
    ASSERT_GT(NextBall(), 0);
    EXPECT_EQ(BallsLeft(), 3);
    EXPECT_TRUE(Lit(2, 50));
    EXPECT_FALSE(Lit(0, 0));

    // The bonus count crosses the score: the ball is added at once.
    SetScore(409500);
    Drain();
    Frames(12);
    EXPECT_GE(Score(), 410000u);
    EXPECT_EQ(BallsLeft(), 4);
    EXPECT_TRUE(Lit(0, 0));
    EXPECT_EQ(table->mExtraBallsPending, 0);
}

TEST_F(GrisselbyTest, AThirdExtraBallIsRefusedAndOnlyTheRightOutlaneStillCompletesTheGoal) {
    struct Case {
        int outlane;
        bool goal;
    };
    for (const Case c : {Case{7, false}, Case{10, true}}) {
        SCOPED_TRACE(c.outlane);
        CPBSaveData::Reset();
        Start();
        table->mExtraBallsEarned = 2;
        for (int lamp : {3, 6}) table->LampOn(0, lamp);
        table->Blink(0, 42, 300, 300);
        gSound.voices.clear();
        Hit(c.outlane);
        EXPECT_EQ(table->mExtraBallsPending, 0);
        EXPECT_FALSE(Lit(0, 0));
        for (int lamp : {3, 6, 42}) EXPECT_EQ(table->GetLampMode(0, lamp), 0) << lamp;
        EXPECT_EQ(HasGoal(kTableId, 5), c.goal);
        EXPECT_EQ(std::count(gSound.voices.begin(), gSound.voices.end(), kCallOutlaneExtraBall), c.goal ? 1 : 0);
        EXPECT_EQ(table->mOutlaneFlickerTimer, 2000);
        Frames(130); // the outlane flicker stops after 2 s
        EXPECT_EQ(table->mOutlaneFlickerTimer, 0);
        EXPECT_FALSE(table->ScriptRuns(c.outlane == 7 ? "Flicker Left Out" : "Flicker Right Out"));
    }
    // A lit left outlane with a ball to give: the extra ball, its goal and call.
    CPBSaveData::Reset();
    Start();
    table->LampOn(0, 3);
    table->LampOn(0, 4); // the kickback fires too
    Hit(7);
    EXPECT_EQ(table->mExtraBallsPending, 1);
    EXPECT_TRUE(HasGoal(kTableId, 5));
    EXPECT_EQ(LastVoice(), kCallOutlaneExtraBall);
    EXPECT_EQ(table->mSolenoidTimers[10], 100);
    EXPECT_FALSE(Lit(0, 4));
}

TEST_F(GrisselbyTest, TheSpeechChannelKeepsPriorityAndLockedCallsAndResumesTheMusic) {
    Start();
    gSound = {};
    table->DirectCall(kCallHit);
    EXPECT_EQ(LastVoice(), kCallHit);
    EXPECT_EQ(table->RequestCall(kCallLanesComplete, 1, 0), 1);
    table->DirectCall(kCallBumper);
    EXPECT_EQ(table->RequestCall(kCallNewLane, 0, 0), 0);
    EXPECT_EQ(LastVoice(), kCallLanesComplete) << "an ordinary call does not cut a priority call";
    EXPECT_EQ(table->RequestCall(kCallAward, 1, 0), 1);
    EXPECT_EQ(LastVoice(), kCallAward) << "a second priority call replaces the first";
    table->ForcedCall(kCallTilt);
    EXPECT_EQ(LastVoice(), kCallTilt) << "a priority call does not block the tilt call";
    EXPECT_EQ(table->RequestCall(kCallMultiball, 1, 1), 1);
    table->ForcedCall(kCallTilt);
    EXPECT_EQ(table->RequestCall(kCallAward, 1, 0), 0);
    table->DirectCall(kCallHit);
    EXPECT_EQ(LastVoice(), kCallMultiball) << "nothing follows a locked call but its own chain";
    EndCall();
    EXPECT_EQ(table->mSpeechLocked, 0);
    EXPECT_EQ(table->mTopTrapTimer, 100);

    // The music resumes after each call on the track it is at, or on the next when a scoring
    // switch asked for it; after 30 tracks it starts again at the first.
    table->mTopTrapTimer = 0;
    gSound.ambient.clear();
    table->DirectCall(kCallHit);
    EndCall();
    table->mMusicTrack = 29;
    Hit(15);
    EndCall();
    EXPECT_EQ(gSound.ambient, (std::vector<RSID>{kCallMusic, kCallMusic}));
    Hit(16);
    EndCall();
    EXPECT_EQ(gSound.ambient.back(), kCallMusic + 1);
}

// A call still spoken when the table goes (the player left it) reports its end to no table (the
// sanitizer sees the freed table read).
TEST_F(GrisselbyTest, ACallSpokenWhenTheTableGoesReportsItsEndToNoTable) {
    Start();
    EXPECT_EQ(table->RequestCall(kCallMultiball, 1, 1), 1);
    field.reset();
    table = nullptr;
    gCurrentTable = nullptr;
    EXPECT_EQ(TableSound_FireDone(), 1);
}

TEST_F(GrisselbyTest, TheLitSpinnerCountsUpAfterItsLastCountCallUnlessAPriorityCallPaysAtOnce) {
    Start();
    table->LampOn(0, 43);
    for (int i = 0; i < 5; ++i) Hit(33);
    EXPECT_EQ(LastVoice(), kCallCountFirst + 4);
    EXPECT_EQ(table->mSpinnerThousands, 5);
    EXPECT_EQ(Score(), 0u);
    EndCall();
    EXPECT_EQ(table->mCountUpTimer, 120);
    Frames(8);
    EXPECT_EQ(Score(), 1000u);
    Frames(40);
    EXPECT_EQ(Score(), 5000u);
    EXPECT_EQ(table->mSpinnerThousands, 0);
    EXPECT_EQ(table->mCountUpTimer, 0);

    // An ordinary hit call does not settle a waiting count-up; a priority call does.
    EndCall();
    Hit(33);
    Hit(33);
    Hit(15);
    EXPECT_EQ(Score(), 6000u);
    EXPECT_EQ(table->mCountUpPending, 1);
    EXPECT_EQ(table->RequestCall(kCallAward, 1, 0), 1);
    EXPECT_EQ(Score(), 8000u);
    EXPECT_EQ(table->mSpinnerThousands, 0);
    EXPECT_EQ(table->mCountUpPending, 0);
    Hit(33); // lit while a priority call holds the channel: 1,000 at once
    EXPECT_EQ(Score(), 9000u);
    table->LampOff(0, 43);
    EndCall();
    Hit(33);
    EXPECT_EQ(Score(), 9100u);
    EXPECT_EQ(LastVoice(), kCallSpinnerUnlit);
}

TEST_F(GrisselbyTest, TargetsLightLocksThreeLocksStartTheMultiballAndItsReleaseChain) {
    Start();
    // Both banks: kickback, spinner and two random traps lit; the bumper pair and goals 1 and 3.
    for (int w = 21; w <= 25; ++w) Hit(w);
    EXPECT_TRUE(Lit(0, 4));
    EXPECT_TRUE(HasGoal(kTableId, 1));
    EXPECT_TRUE(Lit(0, 40));
    EXPECT_TRUE(Held(40));
    EXPECT_EQ(LastVoice(), kCallTargetFirst);
    Hit(22);
    EXPECT_EQ(LastVoice(), kCallTargetAgain);
    Hit(26);
    EXPECT_EQ(LastVoice(), kCallBanksComplete);
    EXPECT_TRUE(Lit(0, 43));
    EXPECT_TRUE(HasGoal(kTableId, 3));
    EXPECT_TRUE(Lit(1, 47));
    EXPECT_TRUE(Lit(1, 48));
    EXPECT_FALSE(Lit(1, 46));
    for (int lamp = 36; lamp <= 41; ++lamp) EXPECT_FALSE(Lit(0, lamp) || Held(lamp)) << lamp;
    ASSERT_EQ(FlickerCount(), 2);
    EndCall();
    Hit(3); // the lit pair alternates
    EXPECT_TRUE(Lit(1, 46));
    EXPECT_FALSE(Lit(1, 47));

    // Lock the two lit traps: each holds its ball behind its wall and a new ball comes.
    int locked = 0;
    for (int t = 0; t < kTraps; ++t) {
        if (!Flickers(t)) continue;
        const uint64_t before = Score();
        Hit(34 + t);
        EXPECT_EQ(Score(), before + 10000);
        EXPECT_EQ(table->mTrapHeld[t], 1);
        EXPECT_TRUE(Lit(0, kLockLamps[t]));
        EXPECT_EQ(table->TrapWall(t)->IsEnabled(), 1);
        EXPECT_EQ(table->mNewBallTimer, 500);
        Frames(32);
        EXPECT_EQ(table->CountActiveBalls(), 1 + ++locked);
    }
    int last = 0;
    while (table->mTrapHeld[last]) ++last;
    Hit(38 + last); // its wall is down: no sound
    EXPECT_TRUE(gSound.effects.empty());
    // An unlit trap kicks its ball out a second later.
    Hit(34 + last);
    EXPECT_EQ(table->mTrapHeld[last], 0);
    Frames(63);
    EXPECT_EQ(table->mSolenoidTimers[7 + last], 100);
    EXPECT_EQ(LastVoice(), kCallHit);

    // The banks again light the third trap; its lock starts the multiball.
    EndCall();
    for (int w = 21; w <= 26; ++w) Hit(w);
    EXPECT_TRUE(Flickers(last));
    EndCall();
    const uint64_t before = Score();
    Hit(34 + last);
    EXPECT_EQ(Score(), before + 10000 + 40000);
    EXPECT_EQ(table->mMultiball, 1);
    EXPECT_TRUE(HasGoal(kTableId, 6));
    EXPECT_EQ(LastVoice(), kCallMultiball);
    EXPECT_EQ(table->mSpeechLocked, 1);
    for (int lamp : {35, 45, 44, 21, 32}) EXPECT_FALSE(Lit(0, lamp)) << lamp;
    Hit(38); // the left wall is up
    EXPECT_EQ(gSound.effects, (std::vector<RSID>{kWallSound}));

    // The chain: top, right, left, a call between each.
    EndCall();
    Frames(7);
    EXPECT_EQ(table->mSolenoidTimers[9], 100);
    EXPECT_EQ(table->TrapWall(kTrapTop)->IsEnabled(), 0);
    EXPECT_EQ(LastVoice(), kCallTopReleased);
    EndCall();
    EXPECT_EQ(LastVoice(), kCallBetweenReleases);
    Frames(63);
    EXPECT_EQ(LastVoice(), kCallRightReleased);
    EXPECT_EQ(table->mTrapHeld[kTrapRight], 0);
    EndCall();
    Frames(63);
    EXPECT_EQ(LastVoice(), kCallLeftReleased);
    EndCall();
    EXPECT_EQ(LastVoice(), kCallBetweenReleases);
    EXPECT_TRUE(Lit(0, 21));
    EXPECT_TRUE(table->ScriptRuns("Drop Target Light Sequence"));

    // Drains with balls left keep the ball in play and count nothing; the last counts the bonus.
    const int balls = table->CountActiveBalls();
    ASSERT_EQ(balls, 3);
    for (int i = 0; i < balls - 1; ++i) {
        Drain();
        EXPECT_EQ(table->mGameState, kPBGameBallInPlay);
        EXPECT_EQ(table->mBonusCounting, 0);
    }
    Drain();
    EXPECT_EQ(table->mMultiball, 0);
    EXPECT_EQ(table->mBonusCounting, 1);
    EXPECT_EQ(table->mGameState, kPBGameBallDrained);
}

TEST_F(GrisselbyTest, ATiltedBallScoresNothingButALitTrapHoldsAndNoBonusIsPaid) {
    Start();
    Hit(21);
    Hit(11);
    table->StartFlicker(kTrapLeft);
    const uint64_t before = Score();
    gTilted = 1;
    gTiltWarnings = 3; // the third warning tilts a table whose rules run in code
    Frames(1);
    EXPECT_EQ(LastVoice(), kCallTilt);
    EXPECT_TRUE(Lit(2, 63));
    EXPECT_EQ(table->mTargetDown[0], 0);
    EXPECT_FALSE(Lit(0, 36) || Held(36));
    for (int lamp : {28, 21, 32, 9, 10}) EXPECT_FALSE(Lit(0, lamp)) << lamp;
    EXPECT_FALSE(table->ScriptRuns("Drop Target Light Sequence"));
    for (int w : {3, 11, 21, 15}) Hit(w);
    EXPECT_EQ(Score(), before);
    Hit(34);
    EXPECT_EQ(table->mTrapHeld[kTrapLeft], 1);
    EXPECT_EQ(table->TrapWall(kTrapLeft)->IsEnabled(), 1);
    EXPECT_EQ(Score(), before);
    EXPECT_EQ(LastVoice(), kCallTilt);

    Drain();
    EXPECT_EQ(table->mBonus, 0);
    EXPECT_EQ(table->mBonusStepTimer, 0);
    ASSERT_GT(NextBall(), 0);
    EXPECT_EQ(Score(), before);
    EXPECT_EQ(gTilted, 0);
    EXPECT_EQ(BallsLeft(), 2);
    EXPECT_EQ(table->mTrapHeld[kTrapLeft], 1) << "a locked ball stays locked";
}

TEST_F(GrisselbyTest, EachPlayerGetsBackTheirOwnTargetsLanesLocksAndAwards) {
    Start(2);
    Hit(21);
    Hit(11);
    table->StartFlicker(kTrapRight);
    table->LampOn(0, 33);
    table->LampOn(0, 34);
    ASSERT_TRUE(table->AwardCheck());
    ASSERT_EQ(table->mAwardLevel, 2);
    Drain();
    ASSERT_GT(NextBall(), 0);
    ASSERT_EQ(table->mCurrentPlayer, 1);
    EXPECT_EQ(playerChanges, 1);
    // Player 2's first turn starts from the game's start.
    EXPECT_EQ(table->mTargetDown[0], 0);
    EXPECT_FALSE(Lit(0, 36) || Held(36));
    EXPECT_FALSE(Lit(0, 28));
    EXPECT_EQ(FlickerCount(), 0);
    EXPECT_EQ(table->mAwardLevel, 1);
    EXPECT_TRUE(Lit(0, 25));
    EXPECT_FALSE(Lit(0, 26));
    Frames(1);
    EXPECT_TRUE(Lit(2, 55));
    Hit(12);
    EXPECT_EQ(Score(1), 1000u);

    Drain();
    ASSERT_GT(NextBall(), 0);
    ASSERT_EQ(table->mCurrentPlayer, 0);
    EXPECT_EQ(table->mTargetDown[0], 1);
    EXPECT_TRUE(Lit(0, 36) && Held(36));
    EXPECT_TRUE(Lit(0, 28));
    EXPECT_FALSE(Lit(0, 29));
    EXPECT_TRUE(Flickers(kTrapRight));
    EXPECT_EQ(FlickerCount(), 1);
    EXPECT_EQ(table->mAwardLevel, 2);
    EXPECT_TRUE(Lit(0, 26));
    Frames(1);
    EXPECT_EQ(Digits(0, 0), (std::vector<int>{0, 1, 5, 0, 0, 0}));
    EXPECT_EQ(Digits(8, 0), (std::vector<int>{0, 0, 3, 0, 0, 0}));
}

TEST_F(GrisselbyTest, TheLockLampsOfAHeldTrapAreRebuiltForThePlayerWhoLockedIt) {
    Start(2);
    table->StartFlicker(kTrapLeft);
    Hit(34); // player 1 locks the left trap
    ASSERT_EQ(table->mTrapHeld[kTrapLeft], 1);
    table->StartFlicker(kTrapTop);
    table->WritePlayerStore(0);
    table->mCurrentPlayer = 1;
    table->RestorePlayerState(1); // player 2: nothing of theirs lit
    EXPECT_FALSE(Lit(0, 35));
    EXPECT_EQ(FlickerCount(), 0);
    table->mCurrentPlayer = 0;
    table->RestorePlayerState(0); // one lock lamp and one flicker saved, a ball held
    EXPECT_TRUE(Lit(0, 35));
    EXPECT_TRUE(Flickers(kTrapRight)) << "the first trap that holds no ball";
    EXPECT_EQ(FlickerCount(), 1);
}

TEST_F(GrisselbyTest, TheDisplayShowsSixDigitsPerPlayerAndTheLanesTurnWithTheFlipper) {
    Start();
    SetScore(1230);
    Frames(1);
    EXPECT_EQ(Digits(0, 0), (std::vector<int>{0, 0, 1, 2, 3, 0}));
    EXPECT_EQ(EMUIO.AlphaSegments[8][0], 0) << "a one-player game writes no other score";
    SetScore(1234567);
    Frames(1);
    EXPECT_EQ(Digits(0, 0), (std::vector<int>{2, 3, 4, 5, 6, 7}));
    gNumPlayers = 4;
    SetScore(98765, 3);
    Frames(1);
    EXPECT_EQ(Digits(8, 1), (std::vector<int>{0, 9, 8, 7, 6, 5}));
    EXPECT_EQ(Digits(0, 1), (std::vector<int>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(kLcdDigitCodes[6], 0x7C);
    EXPECT_EQ(kLcdDigitCodes[9], 0x67);

    // Drawn cells and their places.
    ASSERT_NE(table->mScoreDisplay, nullptr);
    for (int c = 0; c < kDisplayCells; ++c) {
        const bool drawn = (c % 8 < 6 && c < 30) || c == 32 || c == 33 || c == 35 || c == 36;
        EXPECT_EQ(table->mCellKind[c], drawn ? 1 : 2) << c;
    }
    EXPECT_EQ(table->mCellX[13], 587);
    EXPECT_EQ(table->mCellY[16], 99);
    EXPECT_EQ(table->mCellX[35], 323);
    EXPECT_EQ(table->mBackglassMaterial, nullptr);

    // The right flipper turns the lane lamps; a mode of 12 or more is not carried.
    table->LampOn(0, 28);
    table->LampOn(0, 31);
    table->RotateTopLanes();
    EXPECT_EQ((std::vector<int>{table->LampMode(0, 28), table->LampMode(0, 29), table->LampMode(0, 30),
                                table->LampMode(0, 31)}),
              (std::vector<int>{1, 1, 0, 0}));
    table->mLampGroups[0]->lamps[31]->state = kPBLampAlternate;
    table->RotateTopLanes();
    EXPECT_EQ(table->LampMode(0, 28), 1);
    EXPECT_EQ(table->LampMode(0, 29), 1);
    EXPECT_EQ(table->LampMode(0, 30), 1);
}

TEST_F(GrisselbyTest, LightLevelsFollowTheLampsAndTheTilt) {
    table->LampOn(0, 5);
    table->LampOn(1, 47);
    table->LampOn(1, 12);
    struct Case {
        int kind, index;
        float tiltedLevel, level;
    };
    const Case cases[] = {
        {0, 5, 1, 1},  {0, 6, 0, 0},  {0, 47, 1, 1}, {0, 46, 0, 0}, {0, 90, 0, 0}, {1, 12, 1, 1},
        {1, 13, 0, 0}, {2, 0, 0, 1},  {3, 0, 0, 1},  {4, 0, 1, 1},  {8, 0, 1, 1},  {9, 0, 0, 0},
    };
    for (int tilted = 0; tilted < 2; ++tilted) {
        gTilted = tilted;
        for (const Case& c : cases)
            EXPECT_EQ(table->GetLightLevel(c.kind, c.index), tilted ? c.tiltedLevel : c.level)
                << c.kind << " " << c.index << " tilted " << tilted;
    }
    gTilted = 0;
    EXPECT_EQ(table->LayoutScoreDisplay(), 1);
    EXPECT_EQ(table->mScoreHud.mLayout.panelRsid, 3661);
}

} // namespace grisselby_test

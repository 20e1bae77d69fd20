// The game flow: a game of a table whose rules run in code, the turns of the players, lost balls,
// the end of the game with its high scores, and the new-game rules of single tables.

#include "PlayTable.h"
#include "TableFixture.h"

#include "emu/core/EmuHW.h"
#include "table/TableIdRules.h"

#include <vector>

namespace cpb_table_game_test {

using namespace table_play;

// A table whose rules run in code: a ball is served when the game is set up or a lost ball was
// counted, every drain is a lost ball, and the table keeps its own score.
class RulesTable : public table_test::TestTable {
public:
    explicit RulesTable(int id = 7) : TestTable(id) {
        mBallCount = 1;
        mBallsPerGame = 2;
        mBalls[0] = new PlayBall;
    }
    int Init() override { return CPBTable::Init(); }
    int StartNewGame(int start) override {
        CPBTable::StartNewGame(start);
        mGameState = kPBGameSetUp;
        return 1;
    }
    int OnBallDrained(CPBBallBase* ball) override {
        ball->mState = kPBBallNone;
        mGameState = kPBGameBallDrained;
        return 1;
    }
    int BeginBall(int value) override {
        CPBTable::BeginBall(value);
        mGameState = kPBGameBallInPlay;
        LaunchBall(nullptr);
        return 1;
    }
    int Update() override {
        const int running = CPBTable::Update();
        if (mGameState == kPBGameSetUp) BeginBall(0);
        if (mGameState == kPBGameBallDrained && OnBallLost(1) && gGameStarted) BeginBall(0);
        return running;
    }
    int OnTilt(int warning) override {
        tilts.push_back(warning);
        return 1;
    }
    std::vector<int> tilts;
};

class GameTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CPCHeapManager::GetInstance()->PushHeap(kHeapObject), 1);
        ResetForTableTest();
    }
    void TearDown() override {
        delete mTable;
        ClearAfterTableTest();
        CPCHeapManager::GetInstance()->PopHeap();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            mTable->Update();
            if (gTableMenuStub.requested == kMenuNextPlayer && gGamePaused) {
                turns.push_back(mTable->mCurrentPlayer);
                gTableMenuStub.requested = -1;
                gGamePaused = 0;
            }
        }
    }

    // Scores for the current player, then the ball drains and the hold-off runs out.
    void PlayTurn(int32_t points) {
        CPBPlayerInfo::Instance()->AddScore(points);
        mTable->OnBallDrained(mTable->mBalls[0]);
        Frames(40);
    }

    static void SaveScores(int tableId, std::initializer_list<uint64_t> scores) {
        PBHighScoreRecord& r = CPBSaveData::Image()->highScores[tableId];
        int i = 0;
        for (uint64_t s : scores) r.entries[i++].score = s;
    }

    RulesTable* mTable = nullptr;
    std::vector<int> turns;
};

TEST_F(GameTest, RulesInCodeGameOfTwoPlayersEndsWithItsHighScores) {
    SaveScores(7, {50000, 40000, 30000, 20000, 10000});
    mTable = new RulesTable;
    ASSERT_EQ(mTable->Init(), 1);
    gNumPlayers = 2;
    gGameMode = 1;
    gBallLostHoldoff = 0;
    mTable->StartNewGame(1);
    EXPECT_EQ(gGameStarted, 1);
    EXPECT_EQ(gGameRunning, 1);
    Frames(1);
    EXPECT_EQ(mTable->mGameState, kPBGameBallInPlay);
    EXPECT_EQ(mTable->mBalls[0]->mState, kPBBallInPlay);

    // Player 1 and 2 play their balls in turn; scores belong to the player whose turn it is.
    PlayTurn(20000);
    PlayTurn(-500);
    PlayTurn(25000);
    EXPECT_EQ(gGameStarted, 1);
    PlayTurn(35500);
    EXPECT_EQ(turns, (std::vector<int>{1, 0, 1}));
    CPBPlayerInfo* players = CPBPlayerInfo::Instance();
    EXPECT_EQ(players->GetScore(0), 45000u);
    EXPECT_EQ(players->GetScore(1), 35000u);

    // The last ball ended the game: both players enter the high scores, best first.
    EXPECT_EQ(gGameStarted, 0);
    EXPECT_EQ(gGameRunning, 0);
    EXPECT_EQ(mTable->mGameState, kPBGameNone);
    EXPECT_EQ(gTiltSuppressed, 1);
    EXPECT_EQ(gTableMenuStub.requested, kMenuEnterInitials);
    ASSERT_EQ(gTableMenuStub.insertedCount, 2);
    EXPECT_EQ(gTableMenuStub.inserted[0][0], 0);
    EXPECT_EQ(gTableMenuStub.inserted[0][1], 1);
    EXPECT_EQ(gTableMenuStub.insertedScore[0], 45000u);
    EXPECT_EQ(gTableMenuStub.inserted[1][0], 1);
    EXPECT_EQ(gTableMenuStub.inserted[1][1], 3);
    EXPECT_EQ(mTable->mBalls[0]->mState, kPBBallNone);
}

TEST_F(GameTest, HighScoreCandidatesOfEqualScoreKeepPlayerOrder) {
    SaveScores(7, {90000, 80000, 70000, 60000, 50000});
    mTable = new RulesTable;
    gNumPlayers = 3;
    gGameMode = 1;
    CPBPlayerInfo* players = CPBPlayerInfo::Instance();
    const uint64_t scores[3] = {55000, 65000, 65000};
    for (int i = 0; i < 3; ++i) players->mPlayers[i].score = scores[i];
    EXPECT_EQ(mTable->ProcessHighScores(), 3);
    // The two of 65,000 enter at places 3 and 4 in player order; the third candidate would need
    // a sixth place and ends the list.
    ASSERT_EQ(gTableMenuStub.insertedCount, 2);
    EXPECT_EQ(gTableMenuStub.inserted[0][0], 1);
    EXPECT_EQ(gTableMenuStub.inserted[0][1], 3);
    EXPECT_EQ(gTableMenuStub.inserted[1][0], 2);
    EXPECT_EQ(gTableMenuStub.inserted[1][1], 4);
    // Game mode 5 processes nothing.
    gGameMode = 5;
    EXPECT_EQ(mTable->ProcessHighScores(), 0);
}

TEST_F(GameTest, TurnsGoToThePlayersWithBallsLeft) {
    struct Case {
        int players, current;
        int balls[4];
        int next; // -1: the game ends
    };
    const Case cases[] = {
        {2, 0, {2, 3, 0, 0}, 1},  // the other player has more balls
        {2, 1, {2, 2, 0, 0}, 0},  // equal counts after the turn order wrapped
        {4, 1, {1, 1, 0, 2}, 3},  // player 2 without balls is skipped
        {2, 1, {0, 0, 0, 0}, -1}, // nobody has a ball left
        {2, 0, {1, 0, 0, 0}, 0},  // only the current player plays on
        {1, 0, {1, 0, 0, 0}, 0},  {1, 0, {0, 0, 0, 0}, -1},
    };
    for (const Case& c : cases) {
        delete mTable;
        mTable = new RulesTable;
        gNumPlayers = c.players;
        gGameStarted = 1;
        gGamePaused = 0;
        mTable->mCurrentPlayer = c.current;
        for (int p = 0; p < 4; ++p) CPBPlayerInfo::Instance()->SetBallsLeft(p, c.balls[p]);
        mTable->NextBallOrPlayer();
        const std::string what = "case " + std::to_string(&c - cases);
        if (c.next < 0) {
            EXPECT_EQ(gGameStarted, 0) << what;
        } else {
            EXPECT_EQ(gGameStarted, 1) << what;
            EXPECT_EQ(mTable->mCurrentPlayer, c.next) << what;
            EXPECT_EQ(gGamePaused, c.next != c.current ? 1 : 0) << what;
        }
    }
}

TEST_F(GameTest, LostBallsWaitForTheHoldOff) {
    mTable = new RulesTable;
    mTable->mBallsPerGame = 3;
    gNumPlayers = 1;
    gBallLostHoldoff = 0;
    mTable->StartNewGame(1);
    CPBPlayerInfo* players = CPBPlayerInfo::Instance();
    EXPECT_EQ(players->GetBallsLeft(0), 3);
    EXPECT_EQ(mTable->OnBallLost(1), 1);
    EXPECT_EQ(players->GetBallsLeft(0), 2);
    // Inside the 500 ms hold-off nothing changes.
    EXPECT_EQ(mTable->OnBallLost(1), 0);
    EXPECT_EQ(players->GetBallsLeft(0), 2);
    gBallLostHoldoff = 0;
    EXPECT_EQ(mTable->OnBallLost(0), 1) << "unconfirmed";
    EXPECT_EQ(players->GetBallsLeft(0), 2);
    // An extra ball is used before a ball of the count.
    mTable->mExtraBalls = 1;
    EXPECT_EQ(mTable->OnBallLost(1), 1);
    EXPECT_EQ(players->GetBallsLeft(0), 2);
    gBallLostHoldoff = 0;
    mTable->OnBallLost(1);
    gBallLostHoldoff = 0;
    EXPECT_EQ(gGameStarted, 1);
    mTable->OnBallLost(1);
    EXPECT_EQ(gGameStarted, 0);
}

TEST_F(GameTest, BallsThatCannotBeLaunchedAndHeldBalls) {
    mTable = new RulesTable;
    mTable->mBallCount = 2;
    mTable->mBalls[1] = new PlayBall;
    mTable->mBalls[0]->mState = kPBBallCaptive;
    mTable->mBalls[1]->mState = kPBBallTrapping;
    EXPECT_EQ(mTable->LaunchBall(nullptr), 1);
    EXPECT_EQ(static_cast<PlayBall*>(mTable->mBalls[0])->activations, 0);
    EXPECT_EQ(static_cast<PlayBall*>(mTable->mBalls[1])->activations, 0);
    EXPECT_EQ(mTable->CountHeldBalls(), 2);
    mTable->mBalls[1]->mState = kPBBallInPlay;
    EXPECT_EQ(mTable->CountActiveBalls(), 1);
    mTable->mOneBallHeld = 1;
    EXPECT_EQ(mTable->CountActiveBalls(), 0);
}

TEST_F(GameTest, NewGameRulesOfSingleTables) {
    // Table 22 neither resets its balls nor fills its trough, unless its last game was ended
    // from the menu (a ball reset fills the trough).
    struct Case {
        int id;
        int endedFromMenu;
        bool ballsReset;
        int trough;
    };
    const Case cases[] = {{22, 0, false, 0}, {22, 1, true, 2}, {5, 0, true, 2}};
    for (const Case& c : cases) {
        delete mTable;
        mTable = new RulesTable(c.id);
        mTable->mEmulated = 1;
        mTable->mTroughSwitchCount = 2;
        mTable->mTroughSwitches[0] = 31;
        mTable->mTroughSwitches[1] = 32;
        mTable->mBalls[0]->mState = kPBBallInPlay;
        gGameEndedFromMenu = c.endedFromMenu;
        gGameEndedTableId = c.id;
        mTable->CPBTable::StartNewGame(1);
        EXPECT_EQ(mTable->mBalls[0]->mState == kPBBallNone, c.ballsReset) << c.id;
        EXPECT_EQ(mTable->mTrough.BallCount, c.trough) << c.id;
        EXPECT_EQ(mTable->mGameState, kPBGameWaitFirstEject) << c.id;
        EXPECT_EQ(gGameEndedFromMenu, 0);
    }
}

} // namespace cpb_table_game_test

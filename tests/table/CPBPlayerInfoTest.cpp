// The player records: scores, balls, the first player's camera choices from the save block.

#include "PlayTable.h"
#include "TableFixture.h"

#include "emu/core/EmuHW.h"

namespace cpb_player_info_test {

using namespace table_play;

// Both hooks bracket each test because the player records, the save block, gTilted and gNumPlayers
// outlive a test, and a value left behind would change the next one's result.
class PlayerInfoTest : public testing::Test {
protected:
    void SetUp() override { ResetForTableTest(); }
    void TearDown() override { ClearAfterTableTest(); }
};

TEST_F(PlayerInfoTest, ScoresAndBalls) {
    CPBPlayerInfo* players = CPBPlayerInfo::Instance();
    EXPECT_EQ(players->mPlayers[2].ballsLeft, 2) << "balls per game of the save block minus 1";
    EXPECT_EQ(players->mPlayers[2].cameraMode, 9);
    table_test::TestTable table(7);
    // AddScore takes no player index, so the score goes to the current player: record 1 goes from
    // 1000 to 500 with the -500.
    table.mCurrentPlayer = 1;
    players->mPlayers[1].score = 1000;
    players->AddScore(-500);
    EXPECT_EQ(players->GetScore(1), 500u);
    gTilted = 1;
    players->AddScore(100);
    EXPECT_EQ(players->GetScore(1), 500u) << "a tilted ball scores nothing";
    // Valid player indices are 0 to 3; 4 and -1 read as 0 points instead of reaching outside the
    // records.
    EXPECT_EQ(players->GetScore(4), 0u);
    EXPECT_EQ(players->GetScore(-1), 0u);
    EXPECT_FALSE(players->ResetPlayer(4));

    // On an emulated table at play the machine's scores count.
    table.mEmulated = 1;
    table.mGameState = kPBGameBallInPlay;
    EMUIO.PlayerScores[1].Set(777);
    EXPECT_EQ(players->GetScore(1), 777u);
}

TEST_F(PlayerInfoTest, CameraChoicesOfTheFirstPlayerComeFromTheSaveBlock) {
    CPBPlayerInfo* players = CPBPlayerInfo::Instance();
    table_test::TestTable table(7);
    PBCameraOptionRecord* first = CPBSaveData::FirstCamera();
    first->cameraView = 3;
    first->cameraMode = 1;
    // Player 2's own view is 1 and the saved one 3, so the value returned tells which source was
    // used.
    players->mPlayers[2].cameraView = 1;
    gNumPlayers = 1;
    EXPECT_EQ(players->GetCameraView(2), 3) << "one player: always the first player's values";
    EXPECT_EQ(players->GetCameraMode(3), 1);
    gNumPlayers = 3;
    EXPECT_EQ(players->GetCameraView(2), 1);
    // The first player's steps are stored in the save block.
    players->ToggleCameraLock();
    // Mode 1 becomes 9: the lock toggle changes the bit of value 8 and keeps the rest.
    EXPECT_EQ(first->cameraMode, 9);
    players->NextCameraView(4);
    // With 4 as the argument, the view after 3 wraps to 0.
    EXPECT_EQ(first->cameraView, 0);
    EXPECT_EQ(players->GetControllerIndex(0), 0);
}

} // namespace cpb_player_info_test

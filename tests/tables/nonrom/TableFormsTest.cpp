// The shared override forms on a fixture table: the fixed troughs, the spare-ball counts and
// reset, the camera reset with no ball in play, the rules-in-code game over and light levels, and
// the library's flipper switch bits.

#include "support/tables/ReelTableFixture.h"

#include "emu/core/EmuHW.h"
#include "tables/common/TableForms.h"
#include "tables/nonrom/Estrovel.h"

#include <cstring>

namespace table_forms_test {

using namespace reel_table_test;

// Calls the TableForm functions directly on a fixture table and compares their results with ball
// states, lamps and globals that the tests set by hand. SetUp runs the base fixture first, because
// the module reset and the lamps come on top of what it builds. gTilted, gGameRunning and the
// EMUIO switch bytes are global and outlive a table, so a test that depends on them sets them
// itself, and the tilt flag and switch bytes are put back to 0 afterwards.
class TableFormsTest : public ReelTableTest<CPBTableEstrovel> {
protected:
    void SetUp() override {
        ReelTableTest::SetUp();
        Estrovel_ResetModule();
        MakeLamps(1, 5);
    }
    // The shift binds tighter than the mask, so the byte is moved down first and one bit is kept:
    // switch 74 is bit 2 of byte 9.
    static int Bit(int n) { return EMUIO.Switches[n / 8] >> (n % 8) & 1; }
};

TEST_F(TableFormsTest, TheFixedTroughsFillExactlyTheirPlaces) {
    for (int i = 0; i < kPBTroughSwitches; ++i) table->mTroughSwitches[i] = 10 + i;
    // Both sizes run on the same table, so the second pass also shows that a fill replaces the
    // counts: 6 after 4, not 10. The last place must carry switch 13, then 15.
    for (int places : {4, 6}) {
        SCOPED_TRACE(places);
        ASSERT_EQ(TableForm_FillTrough(table, places), 1);
        EXPECT_EQ(table->mTrough.PositionCount, places);
        EXPECT_EQ(table->mTrough.BallCount, places);
        EXPECT_EQ(table->mTrough.PositionSwitch[places - 1], 10 + places - 1);
    }
}

TEST_F(TableFormsTest, TheSpareBallIsLeftOutOfTheCountsAndTheReset) {
    MakeBall();
    field->Finish();
    table->mBalls[0]->mState = kPBBallInPlay;
    EXPECT_EQ(TableForm_CountBallsInPlaySpare(table), 0) << "one ball: it is the spare";
    EXPECT_EQ(TableForm_CountActiveBallsSpare(table), 0);
    EXPECT_EQ(TableForm_ResetBallsSpare(table), 1);
    EXPECT_EQ(table->mBalls[0]->mState, kPBBallInPlay);

    MakeBall();
    MakeBall();
    // State 2 counts as in play but not as active, so balls 0 and 1 give 2 in play and 1 active
    // while the last ball is skipped.
    table->mBalls[0]->mState = 2;
    table->mBalls[1]->mState = kPBBallInPlay;
    table->mBalls[2]->mState = kPBBallInPlay; // the spare
    EXPECT_EQ(TableForm_CountBallsInPlaySpare(table), 2);
    EXPECT_EQ(TableForm_CountActiveBallsSpare(table), 1);
    TableForm_ResetBallsSpare(table);
    EXPECT_EQ(table->mBalls[0]->mState, kPBBallNone);
    EXPECT_EQ(table->mBalls[1]->mState, kPBBallNone);
    EXPECT_EQ(table->mBalls[2]->mState, kPBBallInPlay);
}

TEST_F(TableFormsTest, TheCameraWaitsForEveryBallOutOfPlay) {
    MakeBall();
    field->Finish();
    EXPECT_EQ(TableForm_CanResetCameraNoBallInPlay(table), 1);
    table->mBalls[0]->mState = 2; // held: not active, but in play
    EXPECT_EQ(TableForm_CanResetCameraNoBallInPlay(table), 0);
    table->mBalls[0]->mState = kPBBallNone;
    // With its one ball at kPBBallNone the table has nothing in play to block the reset, so the 0
    // below comes from this flag in the first player's record.
    CPBPlayerInfo::Instance()->Record(0).multiballCamera = 1;
    table->mCurrentPlayer = 7; // read as player 1
    EXPECT_EQ(TableForm_CanResetCameraNoBallInPlay(table), 0);
}

TEST_F(TableFormsTest, GameOverEndsTheGameAndAnswersItsArgument) {
    table->mGameState = kPBGameBallInPlay;
    gGameRunning = 1;
    EXPECT_EQ(TableForm_GameOverRules(table, 7), 7);
    EXPECT_EQ(table->mGameState, kPBGameNone);
    EXPECT_EQ(gGameRunning, 0);
}

TEST_F(TableFormsTest, RulesLightLevelsFollowLampsAndTilt) {
    table->LampOn(0, 2);
    EXPECT_EQ(TableForm_LightLevelRules(table, 0, 2), 1.0f);
    EXPECT_EQ(TableForm_LightLevelRules(table, 0, 3), 0.0f);
    // Index -1 names no lamp and reads as fully lit. Kind 1 gives full level too, although lamp 3
    // is off; the tilt below takes kinds 0 and 1 to 0.
    EXPECT_EQ(TableForm_LightLevelRules(table, 0, -1), 1.0f);
    EXPECT_EQ(TableForm_LightLevelRules(table, 1, 3), 1.0f);
    EXPECT_EQ(TableForm_LightLevelRules(table, 8, 0), 1.0f);
    EXPECT_EQ(TableForm_LightLevelRules(table, 9, 0), 0.0f);
    gTilted = 1;
    EXPECT_EQ(TableForm_LightLevelRules(table, 0, 2), 0.0f);
    EXPECT_EQ(TableForm_LightLevelRules(table, 1, 3), 0.0f);
    gTilted = 0;
}

TEST_F(TableFormsTest, LibraryFlipperButtonsTouchOnlyTheirFourBits) {
    // Starting from all ones exposes a neighbour cleared by mistake. The four switches are the
    // even bits of byte 9, so that byte goes from 0xFF to 0xAA.
    std::memset(EMUIO.Switches, 0xFF, sizeof EMUIO.Switches);
    TableForm_SetFlipperButtonsLibrary(0, 0, 0, 0);
    for (int n = 0; n < EMU_MATRIX_SWITCHES; ++n)
        EXPECT_EQ(Bit(n), n == 72 || n == 74 || n == 76 || n == 78 ? 0 : 1) << n;
    TableForm_SetFlipperButtonsLibrary(1, 0, 0, 1);
    EXPECT_EQ(Bit(72), 1);
    EXPECT_EQ(Bit(74), 0);
    EXPECT_EQ(Bit(78), 1);
    std::memset(EMUIO.Switches, 0, sizeof EMUIO.Switches);
}

} // namespace table_forms_test

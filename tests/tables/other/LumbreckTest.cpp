// Lumbreck (46, Ravelmark): the DIP store on the Ravelmark board, the parked ball, the top score
// given back at resets, the bonus, lamp, score, switch and sound goals.

#include "OtherRig.h"

#include "boards/RavelmarkBoard.h"
#include "objects/CPBBall.h"
#include "support/tables/ExtToyFixture.h"
#include "table/HighScores.h"
#include "tables/other/Lumbreck.h"

namespace lumbreck_test {

// Covers the settings, resets and goals of a table whose DIP switches live in its own store and
// are copied to the board's banks. The tests change a setting, lamp, score or switch and then read
// the board, the champion score or the goals. Lamp, score and bonus goals need an update after the
// change, while switch and sound goals are set within the call. The board's banks, the score
// records and the tilt flag are globals, so values set in them outlast the call that wrote them.
class LumbreckTest : public other_rig::OtherRigTest<CPBTableLumbreck> {};

TEST_F(LumbreckTest, TheDipStoreFeedsTheRavelmarkBoardAndTheMenu) {
    ASSERT_EQ(LoadClass(), 1) << mTrace.Text();
    EXPECT_EQ(mTable->mFreeCam.centre.z, 3500.0f);
    // Switch n is bit (n - 1) % 8 of bank (n - 1) / 8. In bank 2, 0x9D has bits 0, 2, 3, 4 and 7
    // set, which are switches 17, 19, 20, 21 and 24 in the list below.
    EXPECT_EQ(Ravelmark_DipBanks[2], 0x9D);
    for (int n : {5, 13, 14, 17, 19, 20, 21, 24, 29, 32}) EXPECT_NE(mTable->GetDipSwitch(n), 0) << n;
    for (int n : {1, 6, 18, 30, 31}) EXPECT_EQ(mTable->GetDipSwitch(n), 0) << n;
    mTable->SetDipSwitch(1, 1);
    mTable->SetDipSwitch(32, 0);
    // Bank 0 held only switch 5, 0x10, and switch 1 adds 0x01. In bank 3, switches 29 and 32 made
    // 0x90, and clearing 32 leaves 0x10.
    EXPECT_EQ(Ravelmark_DipBanks[0], 0x11) << "the board reads the menu's change at once";
    EXPECT_EQ(Ravelmark_DipBanks[3], 0x10);
    ASSERT_NE(Ravelmark_DipReader, nullptr);
    // The reader counts banks from one, so its bank 1 is Ravelmark_DipBanks[0].
    EXPECT_EQ(Ravelmark_DipReader(1), 0x11) << "a machine restart reads the table's store";
    // Both fields are set by hand to ask for a restart with factory settings. The change to switch
    // 1 must then be gone.
    mTable->mRestartState = 1;
    mTable->mRestartFactory = 1;
    mTable->UpdateMachineRestart();
    EXPECT_EQ(Ravelmark_DipBanks[0], 0x10) << "a factory reset puts the factory banks back";
}

class LumbreckBallsTest : public ext_toy_fixture::ExtToyTest<CPBTableLumbreck> {};

TEST_F(LumbreckBallsTest, AParkedBallIsNotActiveAndTheCameraMayReset) {
    CPBBall* ball = BallInPlay();
    // Only the second coordinate differs between the two halves of this test, so the border of the
    // parking place lies between 2000 and 2500 at this x.
    ball->SetPosition(-895.0f, 2000.0f, 0.0f);
    EXPECT_EQ(table->CountActiveBalls(), 0);
    EXPECT_EQ(table->CanResetCamera(), 1);
    EXPECT_EQ(table->GetTrackedBall(), -2) << "a parked ball is neither free nor held";
    ball->SetPosition(-895.0f, 2500.0f, 0.0f);
    EXPECT_EQ(table->CountActiveBalls(), 1);
    EXPECT_EQ(table->CanResetCamera(), 0);
    EXPECT_EQ(table->GetTrackedBall(), 0);
}

TEST_F(LumbreckTest, MachineResetsGiveTheSavedTopScoreBack) {
    Play();
    // The saved score is too large for 32 bits, its high word being 1. The reset must bring back
    // High as 0, not 1, and the 7 written below shows whether a reset touched the field at all.
    HighScores_Records()[46].entries[0].score = 0x100000000ull + 1234560;
    EMUIO.ChampionScore.High = 7;
    mTable->ResetObjects(0);
    EXPECT_EQ(EMUIO.ChampionScore.High, 7u) << "a new game's reset leaves it";
    mTable->ResetObjects(1);
    EXPECT_EQ(EMUIO.ChampionScore.High, 0u);
    EXPECT_EQ(EMUIO.ChampionScore.Low, 1234560u) << "the low word of the saved score";
    HighScores_Records()[46].entries[0].score = 0;
}

TEST_F(LumbreckTest, TheBonusOfTheLastBallCompletesGoalsTwoAndSeven) {
    Play();
    struct Case {
        std::initializer_list<int> lit;
        int balls;
        bool tilted;
        uint32_t goals;
    };
    // The products set the limits: 63,000 completes neither goal, 90,000 completes goal 2, and
    // 150,000 completes goals 2 and 7. An active ball or a tilt withholds both, even at 90,000.
    const Case cases[] = {{{4, 9, 14, 15}, 0, false, 1u << 2},         // 10,000 x 9
                          {{9, 11, 12, 13, 14, 15}, 0, false, 1u << 2 | 1u << 7}, // 10,000 x 15
                          {{9, 14, 15}, 1, false, 0},                  // a ball still active
                          {{9, 14, 15}, 0, true, 0},
                          {{6, 14, 15}, 0, false, 0}};                 // 7,000 x 9
    for (const Case& c : cases) {
        ForgetGoals();
        for (int lamp = 0; lamp < 16; ++lamp) SetLamp(lamp, false);
        for (int lamp : c.lit) SetLamp(lamp, true);
        BallsInPlay(c.balls);
        gTilted = c.tilted;
        // The drain comes after lamps, ball count and tilt are set, since these decide the bonus.
        // The state then goes back to play and one update runs before the goals are read.
        mTable->OnBallDrained(nullptr);
        mTable->mGameState = kPBGameBallInPlay;
        Frames(1);
        // 0x84 keeps bits 2 and 7, so other goals completed along the way do not disturb the
        // comparison.
        EXPECT_EQ(GoalMask() & 0x84u, c.goals) << c.balls << c.tilted;
    }
    gTilted = 0;
}

TEST_F(LumbreckTest, LampSwitchScoreAndSoundGoals) {
    Play();
    // Lamps 41 to 44 on exactly the 60th update in a row.
    for (int lamp = 41; lamp <= 44; ++lamp) SetLamp(lamp, true);
    // Lamp 43 goes dark for what would be the 60th update. The count must start again, so another
    // 59 are not enough although the lamps were lit for 118 in all.
    Frames(59);
    SetLamp(43, false);
    Frames(1);
    SetLamp(43, true);
    Frames(59);
    EXPECT_FALSE(HasGoal(5));
    Frames(1);
    EXPECT_TRUE(HasGoal(5));
    for (int lamp = 24; lamp <= 31; ++lamp) SetLamp(lamp, true);
    Frames(1);
    EXPECT_TRUE(HasGoal(1));

    SetLamp(49, true);
    mTable->SetSwitch(38, 1);
    SetLamp(56, true);
    mTable->SetSwitch(37, 1);
    EXPECT_TRUE(HasGoal(8));
    EXPECT_TRUE(HasGoal(6));

    timeline.Score(timeline.Frame(), 0, 800000);
    Frames(1);
    EXPECT_TRUE(HasGoal(4));
    timeline.Score(timeline.Frame(), 0, 2000000);
    Frames(1);
    EXPECT_TRUE(HasGoal(9));

    // Command 2819 within 1.2 s of switch 25 with lamp 32 lit.
    struct Case {
        int frames;
        bool goal;
    };
    // At 16 ms an update, 81 updates are 1296 ms and fall outside the 1.2 seconds, while 70 are
    // 1120 ms and fall inside. Each pass closes switch 25 anew to start its own window.
    for (const Case& c : {Case{81, false}, Case{70, true}}) {
        ForgetGoals();
        SetLamp(32, true);
        mTable->SetSwitch(25, 1);
        Frames(c.frames);
        mTable->OnSoundCommand(0xB03);
        EXPECT_EQ(HasGoal(0), c.goal) << c.frames;
    }
    mTable->OnSoundCommand(0xC29);
    EXPECT_TRUE(HasGoal(3));
}

} // namespace lumbreck_test

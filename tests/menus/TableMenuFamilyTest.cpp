// The table menu's family on the demo data's UI files: games of one to four players, game setup,
// the name entry's letters and queue, the high-score screen and its resets in the progress
// record, the custom ball strip, the flyer zoom and the cabinet's screen set-up.

#include "ScreenTestSupport.h"

#include "emu/core/EmuHW.h"
#include "engine/FileIO.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIGraphic.h"
#include "menus/MenuTableAccess.h"
#include "menus/TableCatalogue.h"
#include "menus/screens/TableMenuState.h"
#include "table/CPBSaveData.h"
#include "table/TableIdRules.h"
#include "platform/CabinetSettings.h"
#include "menus/MenuLayers.h"
#include "platform/SaveFiles.h"
#include "platform/Direct3DBase.h"
#include "platform/LumenorRenderer.h"
#include "platform/WindowPlacement.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace table_menu_family_test {

using namespace menu_test;
using namespace screen_test;

// Most tests here open this table, and the saved-ball offset in CustomBallTest is worked out from
// it, so a new value must also be a table whose demo data has those menus.
constexpr int kTable = 11;

using TableMenuFamilyTest = DemoScreenTest;

// The length of three is given explicitly, so the result does not depend on a terminator and keeps
// trailing blanks: two typed letters come back as "CD ", not "CD".
std::string Initials(int table, int rank) {
    return std::string(Save_HighScores(table)[rank].initials, 3);
}

// Writes straight into the save's list, without sorting or marking anything. Callers must pass
// falling scores themselves, and at least three characters of initials, blanks included, because
// exactly three bytes are copied.
void SetEntry(int table, int rank, uint64_t score, const char* initials) {
    PBHighScoreEntry& e = Save_HighScores(table)[rank];
    e.score = score;
    std::memcpy(e.initials, initials, 3);
}

// ---------------------------------------------------------------------------------------------
// Table menu and game setup
// ---------------------------------------------------------------------------------------------

TEST_F(TableMenuFamilyTest, GamesStartWithOneToFourPlayersAndTheMenuStartsAgainAtOne) {
    PlayTable* table = OpenTableMenu(kTable);
    for (int players = 1; players <= 4; ++players) {
        ASSERT_EQ(Current(), MENU_TYPE_TABLE_MENU);
        // The round before left the count at its own number of players, so a 1 here shows that
        // returning to the table menu resets it. The clicks below rely on that.
        EXPECT_EQ(gNumPlayers, 1) << "each opening of the table menu";
        Click("TableMenuGameSetupBtn");
        ASSERT_EQ(Current(), MENU_TYPE_GAME_SETUP);
        // One click fewer than the players wanted, as the count starts at 1: three players take
        // two clicks, one player takes none.
        for (int i = 1; i < players; ++i) Click("IncPlayersButton");
        Click("GameSetupPlayButton");
        Step(70);
        ASSERT_EQ(Current(), MENU_TYPE_PLAY_TABLE);
        Go(MENU_TYPE_TABLE_MENU);
    }
    // The table records the player count of each start in order, so this checks all four rounds at
    // once, including that none of them started a game twice.
    EXPECT_EQ(table->starts, (std::vector<int>{1, 2, 3, 4}));

    // Play from the table menu itself; nothing while the machine restarts.
    table->restarting = 1;
    Step(70);
    Click("TableMenuPlayBtn");
    Step(5);
    EXPECT_EQ(Current(), MENU_TYPE_TABLE_MENU);
    // Only this flag changes between the two clicks, so the refusal above can come from nothing
    // but the restart.
    table->restarting = 0;
    Click("TableMenuPlayBtn");
    Step(5);
    EXPECT_EQ(Current(), MENU_TYPE_PLAY_TABLE);
    // Game setup was not opened this time, so the game starts with the single player that the
    // menu's opening set.
    EXPECT_EQ(table->starts.back(), 1);
}

TEST_F(TableMenuFamilyTest, GameSetupOffersBallsAndExtraBallsOnlyWhereTheTableHasThem) {
    // Table 24 has the balls choice and no extra balls; table 26 further down is the opposite
    // case.
    OpenTableMenu(24);
    Click("TableMenuGameSetupBtn");
    ASSERT_TRUE(Shown("NumBallsButton"));
    EXPECT_FALSE(Shown("ExtraBallsButton"));
    // The two choices beside the balls row, clicked: 3 and 5.
    Click("IncBallsButton");
    Click("IncBallsButton");
    EXPECT_EQ(Table_BallsPerGame(gCurrentTable), 5);
    EXPECT_EQ(TextOf("NumBallsButton"), "Balls: 5");
    Click("DecBallsButton");
    EXPECT_EQ(Table_BallsPerGame(gCurrentTable), 3);
    EXPECT_EQ(TextOf("NumBallsButton"), "Balls: 3");
    // The count is still 1 from the opening of the table menu, so this click is made right at the
    // lower limit.
    Click("DecPlayersButton");
    EXPECT_EQ(gNumPlayers, 1) << "never fewer than one player";

    // The first table goes before the second is opened, and the global is cleared with it so that
    // nothing reaches the deleted table through it in between.
    delete gCurrentTable;
    gCurrentTable = nullptr;
    OpenTableMenu(26);
    Click("TableMenuGameSetupBtn");
    for (const char* balls : {"NumBallsButton", "DecBallsButton", "IncBallsButton"})
        EXPECT_FALSE(Shown(balls)) << balls;
    ASSERT_TRUE(Shown("ExtraBallsButton"));
    // The starting setting is read rather than assumed. The expected label follows from it: a
    // nonzero value before the click must read "Off" after it.
    const int before = Table_ExtraBallsOption(gCurrentTable);
    Click("ExtraBallsButton");
    EXPECT_NE(Table_ExtraBallsOption(gCurrentTable), before);
    EXPECT_EQ(TextOf("ExtraBallsButton"), before ? "Extra Balls: Off" : "Extra Balls: On");
}

TEST_F(TableMenuFamilyTest, TheManualGoesToTheDesktopAsOneAddress) {
    OpenTableMenu(kTable);
    Click("TableMenuMoreBtn");
    // No table's manual is published at the address: the More menu leaves its button out.
    EXPECT_FALSE(Shown("SubManualButton"));
    // Called directly, since the menu shows no button that could be clicked for it.
    TableMenu_OpenManual();
    ASSERT_EQ(gServices.opened.size(), 1u);
    EXPECT_EQ(gServices.opened[0], GetTableManualAddress(kTable));
    // A search backwards from position 0 can only match at the very start, so the result is 0
    // exactly when the address begins with the prefix.
    EXPECT_EQ(gServices.opened[0].rfind("https://", 0), 0u);

    EXPECT_EQ(GetTableManualAddress(13), nullptr);
    // Only the id changes while the table object stays that of table 11. The manual is therefore
    // looked up by this id, and the count of opened addresses stays at 1.
    gCurrentTableId = 13;
    TableMenu_OpenManual();
    EXPECT_EQ(gServices.opened.size(), 1u) << "a table without a manual opens nothing";
}

// ---------------------------------------------------------------------------------------------
// Name entry
// ---------------------------------------------------------------------------------------------

TEST(NameEntryLettersTest, LettersCycleThroughAToZOnly) {
    const struct {
        char from, next, previous;
    } cases[] = {
        {'A', 'B', 'Z'},
        {'B', 'C', 'A'},
        {'Y', 'Z', 'X'},
        {'Z', 'A', 'Y'},
        // Anything else (a blank of an older save) lands on the letters.
        {' ', 'A', 'Z'},
        {'5', 'A', 'Z'},
        {'a', 'A', 'Z'},
        {'~', 'A', 'Z'},
        {'\x01', 'A', 'Z'},
        {'\xE9', 'A', 'Z'},
    };
    for (const auto& c : cases) {
        // The cast to an unsigned byte makes a failure print the character's code from 0 to 255;
        // where char is signed, '\xE9' would otherwise print as a negative number.
        EXPECT_EQ(EnterName_NextLetter(c.from), c.next) << int(uint8_t(c.from));
        EXPECT_EQ(EnterName_PreviousLetter(c.from), c.previous) << int(uint8_t(c.from));
    }
}

TEST_F(TableMenuFamilyTest, TwoPlayersEnterTheirInitialsBestFirst) {
    OpenTableMenu(kTable);
    // The list becomes 1000, 900, 800, 700, 600. Two new scores will push it down two places, so
    // the marks set at ranks 2 and 4 below show which entries move and which drop out.
    for (int i = 0; i < 5; ++i) SetEntry(kTable, i, 1000 - 100 * i, "OLD");
    SetEntry(kTable, 2, 800, "B  ");
    SetEntry(kTable, 4, 600, "LST");
    // Players and ranks count from 0 here, while the screen counts players from 1: player 0 is
    // shown as "Player 1".
    ASSERT_EQ(QueueHighScoreEntry(0, 0, 5000), 1);
    ASSERT_EQ(QueueHighScoreEntry(1, 1, 2000), 1);
    Go(MENU_TYPE_ENTER_NAME);
    ASSERT_EQ(Current(), MENU_TYPE_ENTER_NAME);
    EXPECT_EQ(TextOf("playerNum"), "Player 1: 5,000");

    // The first letter confirmed on M: the second starts on M.
    for (int i = 0; i < 12; ++i) Click("ENMRightButton");
    EXPECT_EQ(TextOf("letter1"), "M");
    Click("ENMSelectButton");
    EXPECT_EQ(TextOf("letter2"), "M");
    Click("ENMSelectButton");
    // The third confirmation finishes the first player's name. The screen stays open because a
    // second score is still queued, and only the last player's third letter leads on to the high
    // scores.
    Click("ENMSelectButton");
    EXPECT_EQ(Current(), MENU_TYPE_ENTER_NAME) << "the second player is next";
    EXPECT_EQ(TextOf("letter1"), "A");
    EXPECT_EQ(TextOf("letter2"), " ");
    EXPECT_EQ(TextOf("letter3"), " ");
    EXPECT_EQ(TextOf("playerNum"), "Player 2: 2,000");
    Click("ENMSelectButton");
    Click("ENMSelectButton");
    Click("ENMSelectButton");
    ASSERT_EQ(Current(), MENU_TYPE_HIGH_SCORES);

    // The list: the two new entries, the former best two places lower, the former fourth gone.
    EXPECT_EQ(Initials(kTable, 0), "MMM");
    EXPECT_EQ(Save_HighScores(kTable)[0].score, 5000u);
    EXPECT_EQ(Initials(kTable, 1), "AAA") << "each letter starts on the one before";
    EXPECT_EQ(Save_HighScores(kTable)[2].score, 1000u);
    // Rank by rank the list is now 5000, 2000, 1000, 900, 800: the former 700 and 600 have dropped
    // out.
    EXPECT_EQ(Save_HighScores(kTable)[4].score, 800u);
    // The controls count from 1, so this is rank 4, where the entry set at rank 2 has arrived
    // after two insertions.
    EXPECT_EQ(TextOf("HighScoreName5"), "B  ") << "blanks are shown as stored";
    EXPECT_EQ(TextOf("HighScore1"), "5,000");
}

TEST_F(TableMenuFamilyTest, TheQueueKeepsEveryScoreAndTakesFourAtMost) {
    // A lower score at a rank already queued goes below it; what was queued there moves down
    // instead of being overwritten.
    ASSERT_EQ(QueueHighScoreEntry(0, 0, 500), 1);
    ASSERT_EQ(QueueHighScoreEntry(1, 1, 400), 1);
    // Rank 0 is held by 500, which beats 450, so the new score takes rank 1 and the 400 queued
    // there moves to rank 2.
    ASSERT_EQ(QueueHighScoreEntry(2, 0, 450), 1);
    EXPECT_EQ(gNameEntry.queued, 3);
    const uint64_t expected[] = {500, 450, 400};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(gNameEntry.places[i].used, 1) << i;
        EXPECT_EQ(gNameEntry.places[i].score, expected[i]) << i;
    }
    // A higher score at a queued rank pushes the others down.
    ASSERT_EQ(QueueHighScoreEntry(3, 0, 900), 1);
    EXPECT_EQ(gNameEntry.places[0].score, 900u);
    EXPECT_EQ(gNameEntry.places[3].score, 400u);
    EXPECT_EQ(gNameEntry.queued, 4);
    // A fifth is refused; a rank outside the list is answered without storing.
    EXPECT_EQ(QueueHighScoreEntry(0, 4, 1), 0);
    // The queue is emptied first, so that the next call is answered for its rank and not for a
    // full queue. That answer is 1 although nothing is stored, so a 1 alone does not prove that a
    // score waits.
    EnterName_Reset();
    EXPECT_EQ(QueueHighScoreEntry(0, 5, 1), 1);
    EXPECT_EQ(gNameEntry.queued, 0);
}

// The program ends at the name entry (the window closed, a signal, a lost display: the one end path
// saves what is owed): every score waiting for initials goes into the table's list at its rank, the
// one being typed with the letters typed so far, the next player's with the entry's starting
// letters, and the progress on disk holds them. Before, the scores were lost.
TEST_F(TableMenuFamilyTest, TheProgramsEndAtTheEntryKeepsEveryScoreWithTheInitialsTypedSoFar) {
    OpenTableMenu(kTable);
    for (int i = 0; i < 5; ++i) SetEntry(kTable, i, 1000 - 100 * i, "OLD");
    ASSERT_EQ(QueueHighScoreEntry(0, 0, 5000), 1);
    // Rank 2 counts the first player's new entry as already in the list: 5000 at rank 0, the
    // former best at rank 1, then this score.
    ASSERT_EQ(QueueHighScoreEntry(1, 2, 850), 1);
    Go(MENU_TYPE_ENTER_NAME);
    ASSERT_EQ(Current(), MENU_TYPE_ENTER_NAME);
    // "C" taken, the second letter on "D", the third not reached.
    Click("ENMRightButton");
    Click("ENMRightButton");
    Click("ENMSelectButton");
    Click("ENMRightButton");
    ASSERT_EQ(TextOf("letter2"), "D");
    // Cleared so that no earlier change can be the reason for the write: the new scores must
    // themselves cause the end path to save.
    gSaveDirty = 0;
    MenuGameLayers layers; // the program's, as its end path calls them
    layers.SaveWhatIsOwed();
    EXPECT_EQ(gNameEntry.queued, 0);
    EXPECT_EQ(Initials(kTable, 0), "CD ");
    // The letter on show counts even though it was not confirmed, so "D" is kept, and the place
    // never reached stays blank.
    EXPECT_EQ(Save_HighScores(kTable)[0].score, 5000u);
    EXPECT_EQ(Save_HighScores(kTable)[1].score, 1000u);
    EXPECT_EQ(Initials(kTable, 2), "A  ") << "the entry's starting letters";
    EXPECT_EQ(Save_HighScores(kTable)[2].score, 850u);
    // Each score goes in at its queued rank and pushes the rest down. After both insertions the
    // former 800 has moved from rank 2 to rank 4, and the 700 and 600 are gone.
    EXPECT_EQ(Save_HighScores(kTable)[4].score, 800u);
    EXPECT_EQ(gSaveDirty, 0) << "the progress was not written";
    char folder[1024];
    // The file itself is read back, because the lists in memory would look right even if nothing
    // had reached the disk.
    std::FILE* f = std::fopen(
        (std::string(GetSaveDirectory(folder, sizeof folder)) + "736176652E646174.dat").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    PBHighScoreRecord record{};
    // The score records start 8 bytes into the file and follow one another by table number, so
    // table 11's record lies after eleven others.
    std::fseek(f, long(8 + sizeof(PBHighScoreRecord) * kTable), SEEK_SET);
    ASSERT_EQ(std::fread(&record, sizeof record, 1, f), 1u);
    std::fclose(f);
    EXPECT_EQ(record.entries[0].score, 5000u);
    EXPECT_EQ(std::string(record.entries[0].initials, 3), "CD ");
    EXPECT_EQ(record.entries[2].score, 850u);
    // Nothing waits any more: a second end enters nothing.
    EXPECT_EQ(EnterName_KeepPending(), 0);
}

TEST_F(TableMenuFamilyTest, SkippingTheEntryShowsTheHighScores) {
    OpenTableMenu(kTable);
    ASSERT_EQ(QueueHighScoreEntry(0, 0, 5000), 1);
    Go(MENU_TYPE_ENTER_NAME);
    Click("ENMSkipButton");
    EXPECT_EQ(Current(), MENU_TYPE_HIGH_SCORES);
    // The skip is remembered together with the table it was made for, not just as a flag.
    EXPECT_EQ(gNameEntrySkip.set, 1);
    EXPECT_EQ(gNameEntrySkip.tableId, kTable);
}

// ---------------------------------------------------------------------------------------------
// High scores
// ---------------------------------------------------------------------------------------------

class HighScoresTest : public TableMenuFamilyTest {
protected:
    void SetUp() override {
        // The base set-up runs first, as the lines below already use the test directory and the
        // save lists.
        TableMenuFamilyTest::SetUp();
        // The default lists of tables 11 and 12.
        mDir.Write("hs.txt",
                   "Table = HighScoreTable:T11\nTableNum, 11, GC, 5000, AB, 4000, CDE, 3000, FGH, 2000, "
                   "IJK, 1000\nTableEnd = HighScoreTable:T11\n"
                   "Table = HighScoreTable:T12\nTableNum, 12, XY, 50, XY, 40, XY, 30, XY, 20, XY, 10\n"
                   "TableEnd = HighScoreTable:T12\n");
        Open("hs.rez", "first 1601\nentry 1 0 hs.txt\n");
        // The save gets entries that differ from the defaults in both initials and score, so a
        // reset that did nothing cannot pass for one that worked.
        for (int t : {11, 12})
            for (int i = 0; i < 5; ++i) SetEntry(t, i, 90 - i, "ZZZ");
    }
};

TEST_F(HighScoresTest, FourScoreTablesShowEntriesOneToFour) {
    OpenTableMenu(2);
    // The scores are 500, 400, 300, 200, 100. The screen leaves out rank 0 on this table, so its
    // first row shows 400 and its fourth 100, and the "GC " entry is not among them.
    for (int i = 0; i < 5; ++i) SetEntry(2, i, 500 - 100 * i, i == 0 ? "GC " : "ABC");
    Click("TableMenuHighScoresBtn");
    ASSERT_EQ(Current(), MENU_TYPE_HIGH_SCORES);
    EXPECT_EQ(TextOf("HighScore1"), "400");
    EXPECT_EQ(TextOf("HighScore4"), "100");
    EXPECT_FALSE(Shown("HighScore5"));
    EXPECT_FALSE(Shown("HighScoreName5"));
    EXPECT_TRUE(Shown("ContinueButton")) << "from the table menu the way is the continue";
    EXPECT_FALSE(Shown("BackButton"));
    // No other table is available: the arrows keep the list.
    Click("HSTableRightButton");
    Click("HSTableLeftButton");
    EXPECT_EQ(gShownHighScoreTable, 2);
    EXPECT_EQ(TextOf("HighScore1"), "400");

    // From the sub menu: back only.
    Menus()->BackToPrevMenu();
    Step();
    Click("TableMenuMoreBtn");
    Click("SubHighScoresButton");
    ASSERT_EQ(Current(), MENU_TYPE_HIGH_SCORES);
    EXPECT_FALSE(Shown("ContinueButton"));
    EXPECT_TRUE(Shown("BackButton"));
}

TEST_F(HighScoresTest, ResettingOneTableKeepsTheOthersAndSavesAtOnce) {
    OpenTableMenu(11);
    Click("TableMenuHighScoresBtn");
    ASSERT_EQ(Current(), MENU_TYPE_HIGH_SCORES);
    Click("ResetTableScoresButton");
    ASSERT_EQ(Current(), MENU_TYPE_GENERIC_OVERLAY) << "the question comes first";
    EXPECT_EQ(Initials(11, 0), "ZZZ");
    // The question's continue.
    GUIManager::Instance()->FindPressCallback("ResetHighScoresSingleCB").CallPress();
    EXPECT_EQ(Current(), MENU_TYPE_HIGH_SCORES);
    EXPECT_EQ(Initials(11, 0), "GC ");
    EXPECT_EQ(Save_HighScores(11)[4].score, 1000u);
    EXPECT_EQ(Initials(12, 0), "ZZZ") << "other tables keep their lists";
    // The list control is checked as well as the save, since the screen was already open and
    // filled with the old entries when the reset ran.
    EXPECT_EQ(TextOf("HighScoreName1"), "GC ") << "the open list shows the reset at once";
    EXPECT_EQ(TextOf("HighScore1"), "5,000");
    const std::string saved = SavedProgress();
    ASSERT_EQ(saved.size(), size_t(kSaveBlockSize));
    // Each table's record takes 80 bytes, so table 11 starts 880 bytes into the lists. The further
    // 8 bytes step over the first entry's score to its initials.
    EXPECT_EQ(saved.compare(kSaveHighScores + 11 * 80 + 8, 3, "GC "), 0);
    EXPECT_EQ(saved.compare(kSaveHighScores + 12 * 80 + 8, 3, "ZZZ"), 0);
}

// A table whose machine keeps its own list: a reset (of the table, or of all) goes into the
// machine too, or the machine's list (on its own display, and read back into the save after the
// next game) brings the old scores back.
TEST_F(HighScoresTest, AResetOfATableWhoseMachineKeepsTheListResetsTheMachinesList) {
    const struct {
        const char* button;
        const char* confirm;
    } kResets[] = {{"ResetTableScoresButton", "ResetHighScoresSingleCB"},
                   {"ResetAllScoresButton", "ResetHighScoresCB"}};
    // Static because the callback below captures nothing and so could not reach an ordinary local
    // variable.
    static int writes;
    for (const auto& reset : kResets) {
        SCOPED_TRACE(reset.button);
        PlayTable* table = OpenTableMenu(11);
        ASSERT_NE(table, nullptr);
        // Marks the table's machine as keeping a score list of its own, which is what makes a
        // reset reach past the save.
        table->mEmulateHighScore = 1;
        writes = 0;
        EmuHW.WriteGameStatus = [] { ++writes; };
        // Set anew in each round to values found in no default list. The second round needs this,
        // because the first has already put the defaults into the machine.
        EMUIO.ChampionScore.Set(987654);
        for (auto& score : EMUIO.HighScores) score.Set(123456);
        Click("TableMenuHighScoresBtn");
        Click(reset.button);
        GUIManager::Instance()->FindPressCallback(reset.confirm).CallPress();
        EXPECT_EQ(writes, 1) << "the machine was not given the reset list";
        const PBHighScoreEntry* saved = Save_HighScores(11);
        EXPECT_EQ(EMUIO.ChampionScore.Value(), saved[0].score);
        // The machine keeps its best score apart from the other four: the champion matches rank 0,
        // and its entry i matches rank i + 1, so entry 0 must hold 4000 and entry 3 must hold
        // 1000.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(EMUIO.HighScores[i].Value(), saved[i + 1].score) << i;
        EXPECT_EQ(saved[4].score, 1000u) << "the save holds the table's defaults";
        // The machine's state is global and outlives the test, so the callback and scores are put
        // back before the next round or test can see them.
        EmuHW.WriteGameStatus = nullptr;
        EMUIO.ChampionScore.Set(0);
        for (auto& score : EMUIO.HighScores) score.Set(0);
        Menus()->BackToPrevMenu();
        Step();
    }
}

TEST_F(HighScoresTest, ResettingAllTablesSavesEveryDefaultList) {
    OpenTableMenu(11);
    Click("TableMenuHighScoresBtn");
    Click("ResetAllScoresButton");
    ASSERT_EQ(Current(), MENU_TYPE_GENERIC_OVERLAY);
    GUIManager::Instance()->FindPressCallback("ResetHighScoresCB").CallPress();
    // Checked at rank 1 for table 11 and at rank 0 for table 12, so the one callback must have
    // loaded a whole list for each table and not only for the open one.
    EXPECT_EQ(Initials(11, 1), "AB ");
    EXPECT_EQ(Initials(12, 0), "XY ");
    const std::string saved = SavedProgress();
    ASSERT_EQ(saved.size(), size_t(kSaveBlockSize));
    EXPECT_EQ(saved.compare(kSaveHighScores + 12 * 80 + 8, 3, "XY "), 0);
}

TEST_F(HighScoresTest, TheGoalNoticesComeOneAPressTenGoalsFirst) {
    OpenTableMenu(11);
    // Both goals are reached in the same game, the case in which the order of the notices matters.
    gTenGoalsThisGame = gFiveGoalsThisGame = 1;
    Press("FinalScoreContinue");
    EXPECT_EQ(Next(), MENU_TYPE_FINAL_SCORE_NOTICE_B);
    Press("FinalScoreContinue");
    EXPECT_EQ(Next(), MENU_TYPE_FINAL_SCORE_NOTICE_A);
    // Nothing is written while a notice is still open. The press that closes the last one saves
    // the progress, clears both marks and returns to the table menu.
    EXPECT_EQ(SavedProgress(), "");
    Press("FinalScoreContinue");
    EXPECT_EQ(Next(), MENU_TYPE_TABLE_MENU);
    EXPECT_EQ(SavedProgress().size(), size_t(kSaveBlockSize));
    EXPECT_EQ(gTenGoalsThisGame + gFiveGoalsThisGame, 0);
}

// ---------------------------------------------------------------------------------------------
// Custom ball and flyer
// ---------------------------------------------------------------------------------------------

class CustomBallTest : public TableMenuFamilyTest {
protected:
    // Gives 0 for a control that is not there, so a missing picture fails the comparison instead
    // of ending the whole test run.
    RSID Shows(const char* graphic) {
        GUIControlBase* g = Named(graphic);
        return g ? g->GetRSID() : 0;
    }
    // The preview packages are opened with "first 258", which is 0x102, the upper half of these
    // ids; the lower half is the picture's index.
    static RSID Texture(int i) { return RSID(0x01020000 + i); }
    // Each table has five option bytes and the ball is the fourth: for table 11 that is byte 5 *
    // 11 + 3 = 58 of the options. The index is not checked, so the caller must pass a full save
    // block and not the empty string of a missing save.
    uint8_t SavedBall(const std::string& saved) { return uint8_t(saved[kSaveTableOptions + 5 * kTable + 3]); }
};

TEST_F(CustomBallTest, TheStripWrapsAndTheChoiceIsSavedOnLeaving) {
    Open("balls.rez", "first 258\n" + PicturePackage(mDir, 10));
    PlayTable* table = OpenTableMenu(kTable);
    Click("TableMenuExtrasBtn");
    ASSERT_EQ(Current(), MENU_TYPE_EXTRAS);
    EXPECT_EQ(Shows("CustomBallTexture"), Texture(0));

    // With ten pictures, one step left from 0 wraps to 9, and the neighbours follow the same rule:
    // 8 on the left and 0 on the right.
    Click("CustomBallLeftButton");
    EXPECT_EQ(Shows("CustomBallTexture"), Texture(9));
    EXPECT_EQ(Shows("CustomBallTextureLeft"), Texture(8));
    EXPECT_EQ(Shows("CustomBallTextureRight"), Texture(0));
    // The table takes the new ball with each click, before anything is saved; the write comes only
    // on leaving the extras.
    EXPECT_EQ(table->ballTexture, 9);
    Click("CustomBallRightButton");
    EXPECT_EQ(Shows("CustomBallTexture"), Texture(0));
    EXPECT_EQ(Shows("CustomBallTextureLeft"), Texture(9));
    EXPECT_EQ(Shows("CustomBallTextureRight"), Texture(1));
    Click("CustomBallRightButton");
    EXPECT_EQ(table->ballTexture, 1);

    Click("BackButton");
    EXPECT_EQ(Current(), MENU_TYPE_TABLE_MENU);
    EXPECT_EQ(SavedBall(SavedProgress()), 1);
    EXPECT_FALSE(CResourceManager::Instance()->IsLoaded(Texture(1))) << "the strip's textures are released";
}

// Without ball previews in the data (the demo data has one ball) there is nothing to choose: the
// table menu and the extras leave the strip and its arrows out rather than show an empty frame.
TEST_F(CustomBallTest, WithoutBallPreviewsTheStripIsLeftOut) {
    OpenTableMenu(kTable);
    for (const char* name :
         {"BallSelectionBackground", "CustomBallTexture", "DecrementBallSelect", "IncrementBallSelect"})
        EXPECT_FALSE(Shown(name)) << name;
    EXPECT_TRUE(Shown("TableMenuExtrasBtn"));
    Click("TableMenuExtrasBtn");
    ASSERT_EQ(Current(), MENU_TYPE_EXTRAS);
    for (const char* name :
         {"CustomBallTexture", "CustomBallLeftButton", "CustomBallRightButton", "CustomBallLabel"})
        EXPECT_FALSE(Shown(name)) << name;
    EXPECT_TRUE(Shown("FlyerButton"));
    // With previews the strip shows.
    Click("BackButton");
    // The package is added while the extras are closed. Opening them again is enough to find the
    // previews, so the choice to show the strip is made at each opening.
    Open("balls.rez", "first 258\n" + PicturePackage(mDir, 2));
    Click("TableMenuExtrasBtn");
    EXPECT_TRUE(Shown("CustomBallTexture"));
    EXPECT_TRUE(Shown("CustomBallRightButton"));
}

TEST_F(CustomBallTest, NoChangeNoSaveAndNoneInATournament) {
    // With a single picture, both directions wrap back to index 0, so the middle and both
    // neighbours show the same texture.
    Open("balls.rez", "first 258\n" + PicturePackage(mDir, 1));
    OpenTableMenu(kTable);
    Click("TableMenuExtrasBtn");
    Click("CustomBallRightButton");
    EXPECT_EQ(Shows("CustomBallTexture"), Texture(0)) << "a single texture stays";
    EXPECT_EQ(Shows("CustomBallTextureLeft"), Texture(0));
    EXPECT_EQ(Shows("CustomBallTextureRight"), Texture(0));
    // Put to 0 by hand so that leaving is tested with the mark clear, whatever the click above did
    // to it.
    gBallChanged = 0;
    Click("BackButton");
    EXPECT_EQ(SavedProgress(), "") << "nothing changed, nothing written";

    gServices.tournamentMode = 1;
    Click("TableMenuExtrasBtn");
    // In tournament mode a click on the arrow must leave the change mark at 0, so leaving would
    // owe no save.
    Click("CustomBallRightButton");
    EXPECT_EQ(gBallChanged, 0);
}

TEST_F(TableMenuFamilyTest, TheFlyerZoomsWithinItsLimits) {
    OpenTableMenu(kTable);
    Click("TableMenuExtrasBtn");
    Click("FlyerButton");
    ASSERT_EQ(Current(), MENU_TYPE_FLYER);
    GUIControlBase* flyer = Named("flyerGraphic");
    ASSERT_NE(flyer, nullptr);
    // The opening width lies between the two limits: zooming in must exceed it, and zooming out
    // must end below it.
    const float width = flyer->GetWidth();
    Click("FlyerZoomInButton");
    EXPECT_GT(flyer->GetWidth(), width);
    // Enough clicks to reach the upper limit whatever the size of a step; the width is then
    // compared with that after one more click.
    for (int i = 0; i < 40; ++i) Click("FlyerZoomInButton");
    const float widest = flyer->GetWidth();
    Click("FlyerZoomInButton");
    EXPECT_EQ(flyer->GetWidth(), widest) << "held at the largest size";
    for (int i = 0; i < 60; ++i) Click("FlyerZoomOutButton");
    EXPECT_GT(flyer->GetWidth(), 0.0f);
    EXPECT_LT(flyer->GetWidth(), width);
}

// ---------------------------------------------------------------------------------------------
// Cabinet screen set-up
// ---------------------------------------------------------------------------------------------

TEST_F(TableMenuFamilyTest, TheScreenSetUpMovesOneWindowAndUndoesToTheOpening) {
    // A reference to the settings' own array and not a copy, so the values set here are what the
    // screen works on, and its changes can be read back through the same name.
    float(&screens)[3][4] = CabinetSettings::Instance()->mScreens;
    // Three windows, each as x, y, width and height. The fractions are there to show how positions
    // are turned into whole numbers for the window.
    const float start[3][4] = {{100.7f, -0.5f, 1080, 1920}, {0, 0, 1920, 1080}, {0, 0, 1280, 720}};
    // Must come before the screen opens, because undo goes back to the values found at the
    // opening.
    std::memcpy(screens, start, sizeof start);
    Go(MENU_TYPE_MAIN_MENU);
    Click("ScreenSetupButton");
    ASSERT_EQ(Current(), MENU_TYPE_SCREEN_SETUP);
    // A button counts as lit when its second graphic shows and its first is hidden. A missing
    // control, or one of another kind, counts as not lit.
    auto lit = [this](const char* name) {
        auto* b = dynamic_cast<GUIButtonGeneric*>(Named(name));
        return b && b->GetGraphic(1) && b->GetGraphic(1)->mVisible && !b->GetGraphic(0)->mVisible;
    };
    EXPECT_TRUE(lit("VantorPFButton"));
    EXPECT_FALSE(lit("VantorBGButton"));

    for (int i = 0; i < 5; ++i) Click("VantorPosRButton");
    EXPECT_FLOAT_EQ(screens[0][0], 105.7f);
    // The setting keeps its fraction while the window gets whole pixels: 105.7 becomes 105.
    // Truncation goes towards zero, which is why -0.5 below gives 0 and not -1.
    EXPECT_EQ(gServices.windows[0], 105) << "passed truncated";
    EXPECT_EQ(gServices.windows[1], 0) << "-0.5 passed as 0";
    Click("VantorUndoButton");
    EXPECT_FLOAT_EQ(screens[0][0], 100.7f);
    EXPECT_EQ(gServices.windows[0], 100);

    Click("VantorBGButton");
    EXPECT_TRUE(lit("VantorBGButton"));
    EXPECT_FALSE(lit("VantorPFButton"));
    // The size now changes for the window just chosen: only its height goes from 1080 to 1081, the
    // eighth of the twelve values, and the other two windows keep theirs.
    Click("VantorSizeDButton");
    const int32_t expected[12] = {100, 0, 1080, 1920, 0, 0, 1920, 1081, 0, 0, 1280, 720};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(gServices.windows[i], expected[i]) << i;

    // Writing any file here creates the Dev folder, which the save below writes into.
    mDir.Write("Dev/keep", "");
    SysFile_SetStarted(1); // the save goes through the file table, as the application starts it
    Click("VantorSaveButton");
    // Three windows of four values, four bytes each, make 48 bytes.
    EXPECT_EQ(mDir.Read("Dev/VantorWindows.dat").size(), 48u);
}

TEST_F(TableMenuFamilyTest, TheScreenSetUpSwitchesTheCabinetScreensForTheNextStart) {
    KeyValueFile& store = LumenorRenderer::Instance()->DisplayStore();
    // With no entry in the store the setting reads as Auto, which the first label check below
    // depends on.
    store.Entries().erase("CabinetScreens");
    // States that the cabinet's extra screens are not open now. The labels compare with this, so
    // On must wait for the next start, while Off and Auto on one display change nothing.
    gCabinetScreens = 0;
    Go(MENU_TYPE_MAIN_MENU);
    Click("ScreenSetupButton");
    ASSERT_EQ(Current(), MENU_TYPE_SCREEN_SETUP);
    GUIControlBase* button = Named("CabinetScreensButton");
    ASSERT_NE(button, nullptr);
    // Left to the displays (one here), then on, off and back: a value that opens other screens
    // than those open now says it waits for the next start.
    const struct {
        const char* label;
        int64_t setting;
    } cases[] = {{"Cabinet Screens: On (next start)", kCabinetScreensOn},
                 {"Cabinet Screens: Off", kCabinetScreensOff},
                 {"Cabinet Screens: Auto", kCabinetScreensAuto}};
    EXPECT_STREQ(button->GetText(), "Cabinet Screens: Auto");
    for (const auto& c : cases) {
        Click("CabinetScreensButton");
        EXPECT_STREQ(button->GetText(), c.label);
        // The store is checked after every click, so the choice is recorded at once and not only
        // when the screen is left.
        EXPECT_EQ(store.GetValue("CabinetScreens"), c.setting);
    }
    // The store belongs to the shared renderer, so the entry is removed again to keep it from
    // reaching later tests.
    store.Entries().erase("CabinetScreens");
}

} // namespace table_menu_family_test

namespace table_menu_family_test {

TEST_F(TableMenuFamilyTest, TheSuperGameChoiceReachesTheTableModule) {
    TableMenu_SetSpecialMode(73, 1);
    EXPECT_EQ(gTableSpecialModes.table73[0], 1);
    EXPECT_EQ(gTable73GameOption, 1);
    // Passes 0 while table 73's option is 1: if another table's choice went into the same option,
    // it would drop to 0 here.
    TableMenu_SetSpecialMode(42, 0);
    EXPECT_EQ(gTable73GameOption, 1) << "another table's variant";
    TableMenu_SetSpecialMode(73, 0);
    EXPECT_EQ(gTable73GameOption, 0);
}

TEST_F(TableMenuFamilyTest, TheCoinsShownAreTheSavedCollectionOfTable42) {
    PlayTable* table = OpenTableMenu(kTable);
    CPBSaveData::SetCoinCollection(0x2000005u, 3);
    EXPECT_EQ(Table_CollectedCoins(table), 0u) << "another table";
    // The same table object is given the other id, so the id alone decides whether the saved
    // collection or 0 is returned.
    table->mTableId = 42;
    EXPECT_EQ(Table_CollectedCoins(table), 0x2000005u);
    table->mTableId = kTable;
    // The collection is static data that outlives this test, so it is emptied again for the tests
    // that follow.
    CPBSaveData::SetCoinCollection(0, 0);
}

} // namespace table_menu_family_test

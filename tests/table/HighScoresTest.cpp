// Default high scores from "Dev\HighScores.csv", best scores and hall-of-fame values.

#include "TableFixture.h"

#include "engine/CResourceManager.h"
#include "table/HighScores.h"

namespace high_scores_test {

// Packs a small CSV as resource 1601, loads it through the high-score functions and compares the
// outcome with records and best scores the fixture owns. Loading fills both the bound records and
// the global challenge values, and the best scores and hall-of-fame values are then worked out
// from those two. The rows are chosen for their edges: table 5 is complete, table 7 has an
// overlong name and missing scores, tables 200 and 300 are out of range, and table 9's row has the
// wrong keyword.
const char kDefaults[] = "Table = ChallengeScoreTable:Values\n"
                         "5, 1000\n"
                         "7, 10000\n"
                         "300, 4\n"
                         "TableEnd = ChallengeScoreTable:Values\n"
                         "Table = HighScoreTable:Five\n"
                         "TableNum, 5, GC, 5000000, AB, 4000000, CDE, 3000000, FGH, 2000000, IJK, 1000000\n"
                         "TableEnd = HighScoreTable:Five\n"
                         "Table = HighScoreTable:Seven\n"
                         "TableNum, 7, XYZW, 900, Q, , R\n"
                         "TableEnd = HighScoreTable:Seven\n"
                         "Table = HighScoreTable:Beyond\n"
                         "TableNum, 200, ZZZ, 1\n"
                         "TableEnd = HighScoreTable:Beyond\n"
                         "Table = HighScoreTable:Odd\n"
                         "Tablenumber, 9, AAA, 1\n"
                         "TableEnd = HighScoreTable:Odd\n";

class HighScoresTest : public testing::Test {
protected:
    void SetUp() override {
        mDir.Enter();
        ASSERT_EQ(CPCHeapManager::GetInstance()->PushHeap(kHeapResource), 1);
        ASSERT_EQ(InitResourceTables(), 1);
        // The arrays have no initialisers, so they are zeroed here; a zero score is what the tests
        // take as an empty entry.
        std::memset(mRecords, 0, sizeof mRecords);
        std::memset(mBest, 0, sizeof mBest);
        HighScores_BindStore(mRecords, mBest);
    }
    void TearDown() override {
        // Undoes SetUp in reverse order. The store is unbound first because the bound arrays are
        // members and end with the fixture.
        HighScores_BindStore(nullptr, nullptr);
        // The path stays empty in a test that never calls Pack, and then there is no archive to
        // close.
        if (!mPath.empty()) CResourceManager::Instance()->CloseRezFile(mPath.c_str());
        FreeResourceTables();
        CPCHeapManager::GetInstance()->PopHeap();
    }
    void Pack() {
        mDir.Write("HighScores.csv", kDefaults);
        ASSERT_TRUE(PackArchive(mDir, "hs.rez", "first 1601\nentry 1 0 HighScores.csv\n"));
        mPath = mDir.File("hs.rez");
        ASSERT_NE(CResourceManager::Instance()->OpenRezFile(mPath.c_str()), nullptr);
    }

    TempDir mDir;
    LogCapture mTrace;
    std::string mPath;
    PBHighScoreRecord mRecords[kHighScoreTables];
    uint64_t mBest[kHighScoreTables];
};

TEST_F(HighScoresTest, DefaultsFillOnlyEmptyEntries) {
    Pack();
    // Occupies the third place before loading, so the default CDE with 3000000 must not replace
    // it.
    mRecords[5].entries[2] = {777, {'M', 'E', ' '}, {}};
    ASSERT_TRUE(HighScores_LoadDefaults(0));
    const PBHighScoreEntry* e = mRecords[5].entries;
    EXPECT_EQ(e[0].score, 5000000u);
    // Two-letter initials are padded with a space to fill the three characters, which have no
    // terminator.
    EXPECT_EQ(std::string(e[0].initials, 3), "GC ");
    EXPECT_EQ(std::string(e[1].initials, 3), "AB ");
    EXPECT_EQ(e[2].score, 777u) << "a player's score stays";
    EXPECT_EQ(std::string(e[2].initials, 3), "ME ");
    EXPECT_EQ(e[4].score, 1000000u);
    // Missing scores repeat the one before; the first three letters count.
    const PBHighScoreEntry* s = mRecords[7].entries;
    EXPECT_EQ(std::string(s[0].initials, 3), "XYZ");
    EXPECT_EQ(s[1].score, 900u);
    // The row for table 7 ends after its third pair, yet the fifth entry still gets 900: the
    // repeat runs on past the end of the row.
    EXPECT_EQ(s[4].score, 900u);
    EXPECT_EQ(gChallengeValues[5], 1000);
    EXPECT_EQ(gChallengeValues[7], 10000);
    // A table number outside the records is refused with a line; so is a row without "TableNum".
    EXPECT_NE(mTrace.Text().find("High scores: row for table 200 refused"), std::string::npos);
    EXPECT_NE(mTrace.Text().find("challenge row for table 300 refused"), std::string::npos);
    EXPECT_EQ(mRecords[9].entries[0].score, 0u);

    // With argument 1 the entries are cleared first, so the 777 set above gives way to the
    // default.
    ASSERT_TRUE(HighScores_LoadDefaults(1));
    EXPECT_EQ(mRecords[5].entries[2].score, 3000000u) << "a cleared store takes every default";
    EXPECT_TRUE(CResourceManager::Instance()->Singles().empty()) << "the defaults are released after reading";
}

TEST_F(HighScoresTest, SingleTableQueries) {
    Pack();
    // Start values that differ from every expected result show whether an output was written.
    uint64_t champion = 1, last = 2;
    EXPECT_TRUE(HighScores_LoadTableDefinition(5, &champion, &last));
    EXPECT_EQ(champion, 5000000u);
    EXPECT_EQ(last, 1000000u);
    EXPECT_TRUE(HighScores_LoadTableDefinition(5, nullptr, &last));
    uint64_t scores[5] = {9, 9, 9, 9, 9};
    // Unlike LoadDefaults, this query does not carry 900 forward to the pairs without a score.
    HighScores_LoadTableScores(7, scores);
    EXPECT_EQ(scores[0], 900u);
    EXPECT_EQ(scores[1], 9u) << "a pair without a score leaves its output";
    PBHighScoreRecord record = {};
    EXPECT_TRUE(HighScores_ReadTableEntries(5, &record));
    EXPECT_EQ(std::string(record.entries[2].initials, 3), "CDE");
    // No row of the defaults names table 42.
    EXPECT_FALSE(HighScores_ReadTableEntries(42, &record));
}

TEST_F(HighScoresTest, BestScoresAndHallOfFame) {
    Pack();
    // Must come before the refresh, because it also sets the challenge values: 1000 for table 5,
    // 10000 for table 7 and none for table 9.
    ASSERT_TRUE(HighScores_LoadDefaults(1));
    mRecords[5].entries[1].score = 5000000;
    mRecords[7].entries[0].score = 5000000;
    mRecords[9].entries[0].score = 8000000;
    SaveData_RefreshBestScores();
    EXPECT_EQ(mBest[5], 5000000u);
    EXPECT_EQ(mBest[7], 5000000u);
    EXPECT_EQ(mBest[9], 0u) << "no challenge value, no best score";
    EXPECT_EQ(HighScores_GetHallOfFameValue(5), 1000);
    // 5000000 / 10000 gives 500. For table 5 the same division gives 5000, but the expected value
    // is 1000, which fits an upper limit of 1000.
    EXPECT_EQ(HighScores_GetHallOfFameValue(7), 500);
    EXPECT_EQ(HighScores_GetHallOfFameValue(9), 0);
    EXPECT_EQ(HighScores_GetHallOfFameValue(115), 0);
}

// Pack is not called, so no open archive holds resource 1601; the load must fail with a log line
// and the query must leave its output alone.
TEST_F(HighScoresTest, WithoutTheResourceNothingIsRead) {
    EXPECT_FALSE(HighScores_LoadDefaults(1));
    EXPECT_NE(mTrace.Text().find("High scores: resource 1601 could not be loaded"), std::string::npos);
    uint64_t champion = 3, last = 4;
    EXPECT_FALSE(HighScores_LoadTableDefinition(5, &champion, &last));
    EXPECT_EQ(champion, 3u);
}

} // namespace high_scores_test

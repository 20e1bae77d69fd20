// Challenge mode: the points of a score, the totals and the rank, and runs played through the
// challenge screens of the demo data with a table of ours whose rules run in code: attempts and
// credits, pass and fail, leaving and continuing a run, completing and failing a challenge, the
// records in the saved progress and the posting of the points.

#include "ScreenTestSupport.h"

#include "gui/GUITextLabel.h"
#include "menus/MenuSave.h"
#include "menus/components/GUIComponentScreen.h"
#include "menus/screens/Challenge.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBSaveData.h"

#include <cstring>
#include <string>
#include <vector>

namespace challenge_test {

using namespace screen_test;

// ---- Points, totals and rank ----

// A score worth exactly the given whole points (1 to 100) on a table.
uint64_t ScoreFor(int tableId, int points) {
    return ChallengeTargetScore(tableId) + uint64_t(points - 1) * ChallengePointsStep(tableId);
}

void SetBest(int k, int slot, uint64_t score) {
    uint8_t* best = CPBSaveData::Image()->area428760 + size_t(k) * kChallengeBestRunSize + 8 * size_t(slot);
    std::memcpy(best, &score, sizeof score);
}

// Best runs whose points add up to the total (whole points, table by table in challenge order).
void FillBestRuns(int total) {
    for (int k = 0; k < kChallengeCount && total > 0; ++k)
        for (int i = 0; i < kChallengeDefinitions[k].tableCount && total > 0; ++i) {
            const int points = total > 100 ? 100 : total;
            SetBest(k, i, ScoreFor(kChallengeDefinitions[k].tables[i], points));
            total -= points;
        }
}

class ChallengeArithmeticTest : public testing::Test {
protected:
    void SetUp() override { CPBSaveData::Reset(); }
    void TearDown() override { CPBSaveData::Reset(); }
};

TEST_F(ChallengeArithmeticTest, PointsOfAScore) {
    struct Case {
        int table;
        uint64_t score;
        float points;
    };
    // Table 10 and ids outside the table have no target.
    const Case cases[] = {
        {1, 299999, 0.0f},
        {1, 300000, 1.0f},
        {1, 360000, 2.0f},
        {1, 330000, 1.5f},
        {1, 6240000, 100.0f},
        {1, 90000000, 100.0f},
        {14, 1000005000, 10.0f},
        {14, 1000000000, 100.0f},
        {14, 2007000000, 21.0f},
        {14, 7000000, 1.0f},
        {14, 50000000000ull, 100.0f},
        {10, 5000000, 0.0f},
        {-1, 5000000, 0.0f},
        {200, 5000000, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ChallengePoints(c.table, c.score), c.points) << c.table << " " << c.score;
    EXPECT_EQ(ChallengePointsStep(1), 60000u);
    EXPECT_EQ(ChallengePointsStep(14), 1400000u);
}

TEST_F(ChallengeArithmeticTest, DefinitionsHoldEveryTableTwiceWithATarget) {
    int slots = 0;
    for (const ChallengeDefinition& def : kChallengeDefinitions) {
        slots += def.tableCount;
        for (int i = 0; i < def.tableCount; ++i)
            EXPECT_GT(ChallengeTargetScore(def.tables[i]), 0u) << def.tables[i];
    }
    EXPECT_EQ(slots, 168);
    EXPECT_STREQ(kChallengeDefinitions[20].buttonName, "Season6_Main");
}

// A challenge can be played only when every table of it is offered: a check that refuses any one
// of them, the first, one between or the last, makes the challenge unplayable.
namespace playable {
int gRefused = 0;
int OfferAllBut(int tableId) {
    return tableId != gRefused ? 1 : 0;
}
} // namespace playable

TEST_F(ChallengeArithmeticTest, AChallengeIsPlayableOnlyWhenEveryOneOfItsTablesIsOffered) {
    for (int k = 0; k < kChallengeCount; ++k) {
        const ChallengeDefinition& def = kChallengeDefinitions[k];
        ASSERT_GE(def.tableCount, 3) << k;
        SCOPED_TRACE(def.buttonName);
        Challenge_SetTableCheck(playable::OfferAllBut);
        playable::gRefused = -1;
        EXPECT_TRUE(Challenge_Playable(k));
        for (int i : {0, def.tableCount / 2, def.tableCount - 1}) {
            playable::gRefused = def.tables[i];
            EXPECT_FALSE(Challenge_Playable(k)) << "table " << i << " of " << def.tableCount << " refused";
        }
    }
    Challenge_SetTableCheck(nullptr);
}

TEST_F(ChallengeArithmeticTest, TotalsAndTheirMaximum) {
    FillBestRuns(0);
    EXPECT_EQ(ChallengeTotalPoints(), 0.0f);
    // Every table at its maximum: 2,200 for the 22 tables of the first whole-season challenge.
    for (int k = 0; k < kChallengeCount; ++k)
        for (int i = 0; i < kChallengeSlots; ++i) SetBest(k, i, 1000000000000ull);
    EXPECT_FLOAT_EQ(ChallengeBestPoints(3), 2200.0f);
    EXPECT_FLOAT_EQ(ChallengeTotalPoints(), 16800.0f);
    EXPECT_FLOAT_EQ(ChallengeSeasonPoints(1), 4400.0f);
    EXPECT_EQ(ChallengeBestPoints(21), 0.0f);
    EXPECT_EQ(ChallengeBestPoints(100), 0.0f);
    EXPECT_EQ(ChallengeRank(), 7);
}

TEST_F(ChallengeArithmeticTest, RankByTotal) {
    struct Case {
        int total, rank;
    };
    for (const Case c : {Case{0, 0}, Case{1259, 0}, Case{1260, 1}, Case{7559, 5}, Case{7560, 6},
                         Case{8819, 6}, Case{8820, 7}}) {
        CPBSaveData::Reset();
        FillBestRuns(c.total);
        EXPECT_FLOAT_EQ(ChallengeTotalPoints(), float(c.total));
        EXPECT_EQ(ChallengeRank(), c.rank) << c.total;
    }
}

// ---- Runs through the screens ----

// A table whose rules run in code: each ball scores what the script gives it and drains.
class ChallengeTable : public CPBTable {
public:
    explicit ChallengeTable(int id) : CPBTable(id) { mBallsPerGame = 3; }
    int RestartGame() override {
        ++gRestarts;
        return 1;
    }
    static inline int gRestarts = 0;
};

struct Posted {
    int posts = 0, clears = 0, user = -1;
    int boards[3] = {};
    int64_t scores[8] = {};
};
Posted gPosted;
int gOnline = 1;

void InstallRecordingLeaderboard() {
    gPosted = Posted{};
    gOnline = 1;
    ChallengeLeaderboardHooks h{};
    h.clearRequestStatus = [] { ++gPosted.clears; };
    h.setActiveUser = [](int user) { gPosted.user = user; };
    h.isOnline = [] { return gOnline; };
    h.startScorePost = [] { ++gPosted.posts; };
    h.setTableLeaderboards = [](int a, int b, int c) {
        gPosted.boards[0] = a;
        gPosted.boards[1] = b;
        gPosted.boards[2] = c;
    };
    h.updateBestScores = [](const int64_t scores[8]) {
        std::memcpy(gPosted.scores, scores, sizeof gPosted.scores);
    };
    Challenge_SetLeaderboard(&h);
}

class ChallengeRunTest : public DemoScreenTest {
protected:
    void SetUp() override {
        DemoScreenTest::SetUp();
        Challenge_ResetRunState();
        // The runs play a table of ours at every position: every challenge can be chosen.
        Challenge_SetTableCheck([](int) { return 1; });
        MenuLayers_InstallTableLinks();
        InstallRecordingLeaderboard();
        gBallLostHoldoff = 0;
    }
    void TearDown() override {
        Challenge_SetLeaderboard(nullptr);
        Challenge_SetTableCheck(nullptr);
        Challenge_ResetRunState();
        gGameMode = 0;
        DemoScreenTest::TearDown();
    }

    // The main menu's challenge button, then a challenge button of the challenge screen.
    void OpenChallengeScreen() {
        Go(MENU_TYPE_MAIN_MENU);
        Click("ChallengesButton");
        ASSERT_EQ(Current(), MENU_TYPE_CHALLENGE_LOAD);
    }
    void ChooseChallenge(const char* button) {
        OpenChallengeScreen();
        Click(button);
    }
    // A table of ours stands at the run's position, loaded as the target screen loads it.
    void LoadRunTable() {
        if (!gCurrentTable) {
            gCurrentTable = new ChallengeTable(Challenge_CurrentTableId());
            GUIManager::Instance()->SetNextState(0); // the GUI plays a table
            Step();
        }
        gCurrentTableId = Challenge_CurrentTableId();
    }
    // From the table list: the target screen, the attempt and a game of three balls.
    void PlayAttempt(std::vector<int32_t> balls) {
        ASSERT_EQ(Current(), MENU_TYPE_CHALLENGE_START);
        LoadRunTable();
        Click("ContinueButton");
        PlayFromTarget(balls);
    }
    void PlayFromTarget(std::vector<int32_t> balls) {
        ASSERT_EQ(Current(), MENU_TYPE_CHALLENGE_TABLE);
        Click("ContinueButton");
        Step();
        ASSERT_EQ(Current(), MENU_TYPE_PLAY_TABLE);
        for (int32_t points : balls) {
            CPBPlayerInfo::Instance()->AddScore(points);
            gBallLostHoldoff = 0;
            gCurrentTable->OnBallLost(1);
        }
        Step();
        ASSERT_EQ(Current(), MENU_TYPE_CHALLENGE_RESULT);
    }
    // Row i of the table list, and its title and points.
    GUITextLabel* RowLabel(int i) {
        auto* list = dynamic_cast<GUIComponentScreen*>(Named("ChallengeTableList"));
        if (!list) return nullptr;
        int n = 0;
        for (GUIControlBase* child : list->mChildren) {
            auto* row = dynamic_cast<GUITextLabel*>(child);
            if (row && std::strcmp(row->mName, "TableMasterLabel") == 0 && n++ == i) return row;
        }
        return nullptr;
    }
    std::string Row(int i) {
        GUITextLabel* row = RowLabel(i);
        if (!row) return "<no row>";
        return std::string(row->mAttachedLabels[0]->mText) + "|" + row->mAttachedLabels[1]->mText;
    }
    int Rows() {
        auto* list = dynamic_cast<GUIComponentScreen*>(Named("ChallengeTableList"));
        int n = 0;
        for (GUIControlBase* child : list->mChildren) n += std::strcmp(child->mName, "TableMasterLabel") == 0;
        return n;
    }
    static const uint8_t* Record(int k) { return Challenge_Record(k); }
    // The record of a challenge in the saved progress file.
    std::string SavedRecord(int k) {
        const std::string saved = SavedProgress();
        const size_t at = kChallengeRecordsOffset + size_t(k) * kChallengeRecordSize;
        return saved.size() >= at + kChallengeRecordSize ? saved.substr(at, kChallengeRecordSize) : "";
    }
};

constexpr int kGottlieb5 = 16; // tables 74 (target 340,000), 77 (50,000,000), 69 (17,500)

TEST_F(ChallengeRunTest, TheChallengeScreenShowsStatesTotalsAndRank) {
    // Challenge 0 ended with 0 points, challenge 1 never played, challenge 2 in progress over a
    // best run; 1,260 points in all, 300 of them in season 2.
    SetBest(0, 0, 100);
    uint8_t* record = Challenge_Record(2);
    record[0] = 2;
    record[2] = 1;
    SetBest(2, 0, ScoreFor(17, 50));
    SetBest(3, 0, ScoreFor(11, 100));
    SetBest(3, 1, ScoreFor(16, 100));
    SetBest(3, 2, ScoreFor(18, 100));
    SetBest(3, 3, ScoreFor(17, 100));
    SetBest(3, 4, ScoreFor(14, 100));
    SetBest(3, 5, ScoreFor(12, 100));
    SetBest(3, 6, ScoreFor(19, 100));
    SetBest(3, 7, ScoreFor(4, 100));
    SetBest(3, 8, ScoreFor(1, 100));
    SetBest(3, 9, ScoreFor(21, 10));
    SetBest(4, 0, ScoreFor(8, 100));
    SetBest(4, 1, ScoreFor(5, 100));
    SetBest(4, 2, ScoreFor(2, 100));
    OpenChallengeScreen();
    EXPECT_EQ(gGameMode, 5);
    EXPECT_EQ(TextOf("Season1_Williams_Points"), "0.0");
    EXPECT_EQ(TextOf("Season1_Bally_Points"), "Not Played");
    EXPECT_EQ(TextOf("Season1_GottliebHalvard_Points"), "In Progress");
    EXPECT_EQ(TextOf("Season1_Main_Points"), "910.0");
    EXPECT_EQ(TextOf("Points"), "Points: ");
    EXPECT_EQ(TextOf("TotalPoints"), "1,260.0");
    EXPECT_EQ(TextOf("CurrentRank"), "Current Rank: Duzeriz Lizard");
    auto* season2 = dynamic_cast<GUIButtonBase*>(Named("Season2_Challenges"));
    ASSERT_NE(season2, nullptr);
    ASSERT_NE(season2->mLabel, nullptr);
    ASSERT_GE(season2->mLabel->mNumAttachedLabels, 1);
    EXPECT_STREQ(season2->mLabel->mAttachedLabels[0]->mText, "300.0");

    // Choosing the challenge in progress asks first; a new run starts from its first table.
    Click("Season1_GottliebHalvard");
    EXPECT_EQ(Current(), MENU_TYPE_CHALLENGE_INFO);
    Click("NewChallenge");
    EXPECT_EQ(Current(), MENU_TYPE_CHALLENGE_START);
    EXPECT_EQ(gChallengeRun.position, 0);
    EXPECT_EQ(gChallengeRun.credits, 3);
    EXPECT_EQ(Rows(), 5);
    EXPECT_EQ(Row(0), "Mirendal|Next Up");
    EXPECT_EQ(Row(4), "Ferrowick|");
    // The rows stack under the first, their texts with them; the next table stands out.
    GUITextLabel* first = RowLabel(0);
    GUITextLabel* fifth = RowLabel(4);
    ASSERT_TRUE(first && fifth);
    EXPECT_FLOAT_EQ(fifth->mTop, first->mTop + 4 * first->GetHeight());
    EXPECT_FLOAT_EQ(fifth->mAttachedLabels[0]->mTop - fifth->mTop,
                    first->mAttachedLabels[0]->mTop - first->mTop);
    EXPECT_EQ(first->mAttachedLabels[0]->GetFont(), 86);
    EXPECT_EQ(first->mAttachedLabels[1]->GetFont(), 85);
    EXPECT_EQ(fifth->mAttachedLabels[0]->GetFont(), 80);
    EXPECT_EQ(TextOf("TotalLabel"), "Total: 0.0");
    EXPECT_EQ(TextOf("ScoreTitle"), "Season 1: Gottlieb & Halvard");

    // Back without a table returns the way it came; back on the challenge screen leaves
    // challenge mode.
    Click("BackButton");
    EXPECT_EQ(Current(), MENU_TYPE_CHALLENGE_INFO);
    Click("BackButton");
    EXPECT_EQ(Current(), MENU_TYPE_CHALLENGE_LOAD);
    Click("BackButton");
    EXPECT_EQ(Current(), MENU_TYPE_MAIN_MENU);
    EXPECT_EQ(gGameMode, 1);
    EXPECT_EQ(gChallengeRun.challenge, -1);
    EXPECT_EQ(Challenge_InProgress(2), 1) << "nothing is saved on the way out";
}

// With the data's own check, a challenge whose tables are not all here is dimmed, cannot be chosen
// and says why; the demo tables' challenge can be played.
TEST_F(ChallengeRunTest, AChallengeWhoseTablesAreAbsentCannotBeChosen) {
    Challenge_SetTableCheck(nullptr);
    OpenChallengeScreen();
    auto* absent = dynamic_cast<GUIButtonBase*>(Named("Season1_Williams"));
    auto* demo = dynamic_cast<GUIButtonBase*>(Named("Demo_Tables"));
    ASSERT_TRUE(absent && demo);
    EXPECT_FALSE(absent->mActive);
    EXPECT_EQ(TextOf("Season1_Williams_Points"), "Needs tables not here");
    EXPECT_TRUE(demo->mActive);
}

TEST_F(ChallengeRunTest, AttemptsCreditsPassAndTheRecordInTheSavedProgress) {
    ChooseChallenge("Season5_Gottlieb");
    ASSERT_EQ(Current(), MENU_TYPE_CHALLENGE_START);
    EXPECT_EQ(Rows(), 3);

    LoadRunTable();
    Click("ContinueButton");
    EXPECT_EQ(Current(), MENU_TYPE_CHALLENGE_TABLE);
    EXPECT_EQ(TextOf("TargetScore"), "Target Score: 340,000");
    EXPECT_EQ(TextOf("IncPointsScore"), "Increase Challenge Points every 68,000 points over target score");
    EXPECT_EQ(TextOf("RetryLabel"), "Number of credits left: 3");

    // A failed first attempt: one credit used, continue retries, "Save & Exit" is offered.
    PlayFromTarget({100000, 100000, 100000});
    EXPECT_EQ(gChallengeRun.credits, 2);
    EXPECT_EQ(gChallengeRun.scores[0], 300000u);
    EXPECT_EQ(TextOf("PassFailLabel"), "Failed");
    EXPECT_EQ(TextOf("ChallengeTableScore"), "Table Score: 300,000");
    EXPECT_EQ(TextOf("ChallengeScore"), "Challenge Points: 0.0");
    EXPECT_EQ(TextOf("ContinueButton"), "Try Again");
    EXPECT_EQ(TextOf("RetryButton"), "Save & Exit");
    EXPECT_FALSE(Shown("TokensEarned"));
    EXPECT_NE(TextOf("ScoreMessage").find("You have 2 credits left"), std::string::npos);
    // The record holds the run, in the block and in the saved file.
    EXPECT_EQ(Record(kGottlieb5)[0], kGottlieb5);
    EXPECT_EQ(Record(kGottlieb5)[1], 0);
    EXPECT_EQ(Record(kGottlieb5)[2], 2);
    const std::string saved = SavedRecord(kGottlieb5);
    ASSERT_EQ(saved.size(), kChallengeRecordSize);
    EXPECT_EQ(std::memcmp(saved.data(), Record(kGottlieb5), kChallengeRecordSize), 0);

    // "Try Again": the target screen for the same table, two credits before the attempt.
    Click("ContinueButton");
    EXPECT_EQ(TextOf("RetryLabel"), "Number of credits left: 2");
    PlayFromTarget({408000 - 200000, 100000, 100000});
    EXPECT_EQ(TextOf("PassFailLabel"), "Success");
    EXPECT_EQ(TextOf("ChallengeScore"), "Challenge Points: 2.0");
    EXPECT_TRUE(Shown("TokensEarned"));
    EXPECT_EQ(TextOf("TokensEarned"), "Tokens Earned: ");
    EXPECT_TRUE(Shown("RetryButton"));
    EXPECT_NE(TextOf("ScoreMessage").find("Press CONTINUE to move onto the next table or press TRY AGAIN"),
              std::string::npos);

    // Continue: the next table with three credits; the list shows the points and what is next.
    Click("ContinueButton");
    EXPECT_EQ(Current(), MENU_TYPE_CHALLENGE_START);
    EXPECT_EQ(gChallengeRun.position, 1);
    EXPECT_EQ(gChallengeRun.credits, 3);
    EXPECT_EQ(Record(kGottlieb5)[1], 1);
    EXPECT_EQ(Row(0), "Ashvenna|2.0");
    EXPECT_EQ(Row(1), "Glimmerholt|Next Up");
    EXPECT_EQ(TextOf("TotalLabel"), "Total: 2.0");
}

TEST_F(ChallengeRunTest, ALeftRunContinuesAndACompletedOnePostsItsPoints) {
    ChooseChallenge("Season5_Gottlieb");
    PlayAttempt({408000, 0, 0});
    Click("ContinueButton");
    // Table 77 failed with credits left: "Save & Exit" leaves with the run in progress.
    PlayAttempt({1000000, 0, 0});
    ChallengeTable::gRestarts = 0;
    Click("RetryButton");
    EXPECT_EQ(ChallengeTable::gRestarts, 1);
    Step();
    EXPECT_EQ(Current(), MENU_TYPE_MAIN_MENU);
    EXPECT_EQ(gCurrentTable, nullptr) << "the table was unloaded on the way back";
    EXPECT_EQ(gGameMode, 1);
    EXPECT_EQ(Challenge_InProgress(kGottlieb5), 1);

    // Back in: the challenge shows in progress and continues where it was left.
    OpenChallengeScreen();
    EXPECT_EQ(TextOf("Season5_Gottlieb_Points"), "In Progress");
    Click("Season5_Gottlieb");
    ASSERT_EQ(Current(), MENU_TYPE_CHALLENGE_INFO);
    Click("ContinueChallenge");
    ASSERT_EQ(Current(), MENU_TYPE_CHALLENGE_START);
    EXPECT_EQ(gChallengeRun.position, 1);
    EXPECT_EQ(gChallengeRun.credits, 2);
    EXPECT_EQ(Row(0), "Ashvenna|2.0");
    EXPECT_EQ(Row(1), "Glimmerholt|Next Up");

    PlayAttempt({60000000, 0, 0});
    EXPECT_EQ(TextOf("ChallengeScore"), "Challenge Points: 2.0");
    Click("ContinueButton");
    // The last table at its maximum: continue completes the challenge.
    PlayAttempt({int32_t(ScoreFor(69, 100)), 0, 0});
    EXPECT_NE(TextOf("ScoreMessage").find("You've completed the Challenge"), std::string::npos);
    Click("ContinueButton");
    ASSERT_EQ(Current(), MENU_TYPE_CHALLENGE_START);
    EXPECT_FLOAT_EQ(ChallengeBestPoints(kGottlieb5), 104.0f);
    EXPECT_EQ(Challenge_InProgress(kGottlieb5), 0);
    EXPECT_EQ(gPosted.posts, 1);
    EXPECT_EQ(gPosted.boards[0], 51);
    EXPECT_EQ(gPosted.boards[2], 53);
    EXPECT_EQ(gPosted.scores[0], 1040);
    // The final list: every table with its points, the total highlighted, no way back.
    EXPECT_EQ(Row(2), "Pellaquin|100.0");
    EXPECT_EQ(TextOf("TotalLabel"), "Total: 104.0");
    EXPECT_EQ(Named("TotalLabel")->GetFont(), 86);
    EXPECT_FALSE(Shown("BackButton"));
    Click("ContinueButton");
    Step();
    EXPECT_EQ(Current(), MENU_TYPE_MAIN_MENU);
    EXPECT_EQ(gGameMode, 1);

    // The challenge screen shows the best points now.
    OpenChallengeScreen();
    EXPECT_EQ(TextOf("Season5_Gottlieb_Points"), "104.0");
}

TEST_F(ChallengeRunTest, AFailedChallengeKeepsItsRunAsBestAndEnds) {
    ChooseChallenge("Season5_Gottlieb");
    PlayAttempt({1000, 0, 0});
    Click("ContinueButton");
    PlayFromTarget({2000, 0, 0});
    Click("ContinueButton");
    PlayFromTarget({3000, 0, 0});
    EXPECT_EQ(gChallengeRun.credits, 0);
    EXPECT_FALSE(Shown("RetryButton"));
    EXPECT_EQ(
        TextOf("ScoreMessage"),
        "Nice effort, but you have run out of credits and failed the Challenge. Better luck next time!");
    // A run of 0 points equals the empty best run: it replaces it.
    EXPECT_EQ(Challenge_BestRunScore(kGottlieb5, 0), 3000u);
    EXPECT_EQ(Challenge_InProgress(kGottlieb5), 0);
    Click("ContinueButton");
    Step();
    EXPECT_EQ(Current(), MENU_TYPE_MAIN_MENU);
    OpenChallengeScreen();
    EXPECT_EQ(TextOf("Season5_Gottlieb_Points"), "0.0");
    // Not in progress: choosing it starts a new run at once.
    Click("Season5_Gottlieb");
    EXPECT_EQ(Current(), MENU_TYPE_CHALLENGE_START);
    EXPECT_EQ(gChallengeRun.scores[0], 0u);
}

TEST_F(ChallengeRunTest, TheLegacyRecordMovesIntoItsSlotAndABadRecordIsNotContinued) {
    for (int k : {5, 100}) {
        uint8_t* legacy = Challenge_LegacyRecord();
        legacy[0] = uint8_t(k);
        legacy[1] = 1;
        legacy[2] = 2;
        OpenChallengeScreen();
        EXPECT_EQ(legacy[2], 0) << "cleared on entering challenge mode";
        Go(MENU_TYPE_MAIN_MENU);
    }
    // Challenge 5's record was moved; one of challenge 100 has no slot to go to.
    EXPECT_EQ(Challenge_InProgress(5), 1);
    EXPECT_EQ(Challenge_Record(5)[1], 1);

    // Nor has one of a number past the last challenge: the block's room for records 21 to 99
    // is not theirs (the last overlaps the ratings, the history flags and the last played table).
    ASSERT_EQ(Save_SetLastPlayedTable(42), 1);
    ASSERT_EQ(Save_SetHistorySeen(7), 1);
    ASSERT_EQ(Save_SetRating(3, 4), 1);
    PBSaveImage* image = CPBSaveData::Image();
    uint8_t* const tailFrom = image->area514080 + kChallengeCount * kChallengeRecordSize;
    uint8_t* const tailTo = reinterpret_cast<uint8_t*>(image) + kSaveLastPlayedTable + 1;
    const std::vector<uint8_t> tail(tailFrom, tailTo);
    for (int k : {21, 98, 99, 255}) {
        SCOPED_TRACE(k);
        uint8_t* legacy = Challenge_LegacyRecord();
        legacy[0] = uint8_t(k);
        legacy[1] = 1;
        legacy[2] = 2;
        MMStartChallengeMode();
        EXPECT_EQ(legacy[2], 0);
        EXPECT_EQ(std::vector<uint8_t>(tailFrom, tailTo), tail);
    }
    EXPECT_EQ(Challenge_Record(kChallengeCount), nullptr);
    EXPECT_EQ(Save_GetLastPlayedTable(), 42);
    EXPECT_EQ(Save_IsHistorySeen(7), 1);
    EXPECT_EQ(Save_GetRating(3), 4);
    Go(MENU_TYPE_MAIN_MENU);

    // A record that names no challenge is not applied: the challenge screen opens again.
    uint8_t* record = Challenge_Record(3);
    record[0] = 25;
    record[2] = 1;
    OpenChallengeScreen();
    Click("Season1_Main");
    ASSERT_EQ(Current(), MENU_TYPE_CHALLENGE_INFO);
    Click("ContinueChallenge");
    EXPECT_EQ(Current(), MENU_TYPE_CHALLENGE_LOAD);
    EXPECT_EQ(gChallengeRun.tables, nullptr);
}

TEST_F(ChallengeRunTest, MaximumPointsAreAnnouncedOnceAfterTheHoldOff) {
    ChooseChallenge("Season5_Gottlieb");
    PlayAttempt({int32_t(ScoreFor(74, 100)), 0, 0});
    // A new attempt is under way with a maximum score on the table.
    gChallengeRun.attemptCountdownMs = kChallengeAttemptHoldOffMs;
    gChallengeRun.maxAnnounced = 0;
    CPBPlayerInfo::Instance()->mPlayers[0].score = ScoreFor(74, 100);
    CMenuManager::Instance()->mCurrentState = MENU_TYPE_PLAY_TABLE;
    gFrameTimeMs = 1000;
    std::vector<int> answers;
    for (int i = 0; i < 22; ++i) answers.push_back(ChallengeCheckMaxPoints());
    std::vector<int> expected(22, 0);
    expected[19] = 1;
    EXPECT_EQ(answers, expected);
    // On the target screen nothing is counted.
    gChallengeRun.attemptCountdownMs = 5000;
    CMenuManager::Instance()->mCurrentState = MENU_TYPE_CHALLENGE_TABLE;
    EXPECT_EQ(ChallengeCheckMaxPoints(), 0);
    EXPECT_EQ(gChallengeRun.attemptCountdownMs, 5000);
}

TEST_F(ChallengeRunTest, PostingRoundsToTenthsAndNeedsAnOnlineInterface) {
    gChallengeRun.challenge = 4;
    EXPECT_EQ(ChallengePostPoints(1234.5f), 1);
    EXPECT_EQ(gPosted.scores[0], 12345);
    EXPECT_EQ(gPosted.boards[0], 15);
    EXPECT_EQ(gPosted.user, 0);
    EXPECT_EQ(ChallengePostPoints(12.34f), 1);
    EXPECT_EQ(gPosted.scores[0], 123);

    gOnline = 0;
    EXPECT_EQ(ChallengePostPoints(10.0f), 0);
    EXPECT_EQ(gPosted.posts, 2);
    EXPECT_EQ(gPosted.clears, 3);
    Challenge_SetLeaderboard(nullptr);
    EXPECT_EQ(ChallengePostPoints(10.0f), 0);
}

TEST_F(ChallengeRunTest, TheDataAddsItsChallengeAndATableThatCannotBePlayedSaysSoAndKeepsThePlayer) {
    mDir.Write("Dev/Challenges.txt", "# the demo's tables\n"
                                     "challenge Demo_Tables 96:25000 95:20000 | The Demo Tables\n"
                                     "challenge Broken 96 | no target\n");
    Challenge_ReloadData();
    EXPECT_EQ(Challenge_DataCount(), 1) << "a line that does not read is left out";
    ChooseChallenge("Demo_Tables");
    ASSERT_EQ(Current(), MENU_TYPE_CHALLENGE_START);
    EXPECT_EQ(gChallengeRun.challenge, kChallengeCount);
    EXPECT_EQ(gChallengeRun.tableCount, 2);
    EXPECT_STREQ(Named("ScoreTitle")->GetText(), "The Demo Tables");
    // Its own targets, and no leaderboards.
    EXPECT_EQ(ChallengeTargetScore(96), 25000u);
    EXPECT_FLOAT_EQ(ChallengePoints(95, 24000), 2.0f);
    EXPECT_EQ(ChallengePostPoints(50.0f), 0);
    // No package of either table here: the list says so, and Continue keeps the player on it.
    EXPECT_NE(std::string(Named("ChallengeNotice")->GetText()).find("None of this challenge's tables can be played"),
              std::string::npos)
        << Named("ChallengeNotice")->GetText();
    Click("ContinueButton");
    Step();
    EXPECT_EQ(Current(), MENU_TYPE_CHALLENGE_START);
    ChallengeQuit();
    // Later tests read their own folder's file (none).
    Challenge_ReloadData();
}

} // namespace challenge_test

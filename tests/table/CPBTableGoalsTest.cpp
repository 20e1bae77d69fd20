// Table goals: recorded once, the goals of the current game, the achievements at five and ten
// goals, the later goals after the first five, and the games that record none.

#include "PlayTable.h"
#include "TableFixture.h"

#include "platform/SaveFiles.h"

#include <vector>

namespace cpb_table_goals_test {

using namespace table_play;

// Each entry pairs 'G' (unlockGoals) or 'W' (unlockWizard) with the table id passed in, in the
// order of the calls. It is a global because the hooks are lambdas that capture nothing.
std::vector<std::pair<char, int>> gUnlocks;

class GoalsTest : public testing::Test {
protected:
    void SetUp() override {
        ResetPlayState();
        gUnlocks.clear();
        gTableAchievements.unlockGoals = [](int32_t id) {
            gUnlocks.emplace_back('G', id);
            return 1;
        };
        gTableAchievements.unlockWizard = [](int32_t id) {
            gUnlocks.emplace_back('W', id);
            return 1;
        };
        mTable = std::make_unique<table_test::TestTable>(12);
    }
    void TearDown() override {
        mTable.reset();
        ResetPlayState();
    }

    // Clears the marks of one game and leaves the saved goal bits alone, so goals from the game
    // before still count. A free slot of the recent list is -1 because 0 is a valid goal number.
    void NewGame() {
        gFiveGoalsThisGame = gTenGoalsThisGame = 0;
        for (int32_t& g : gRecentGoals) g = -1;
    }

    std::unique_ptr<table_test::TestTable> mTable;
};

TEST_F(GoalsTest, GoalsAreRecordedOnceAndUnlockAtFiveAndTen) {
    for (int g : {0, 1, 2, 3}) mTable->CompleteGoal(12, g);
    EXPECT_TRUE(gUnlocks.empty());
    // Cleared by hand so that the next check sees the repeated goal alone and not the four
    // recorded before it.
    gSaveDirty = 0;
    mTable->CompleteGoal(12, 1);
    EXPECT_EQ(gSaveDirty, 0) << "a goal recorded twice changes nothing";
    mTable->CompleteGoal(12, 4);
    EXPECT_EQ(gSaveDirty, 1);
    EXPECT_EQ(gProgressChanged, 1);
    EXPECT_EQ(gUnlocks, (std::vector<std::pair<char, int>>{{'G', 12}}));
    EXPECT_EQ(gFiveGoalsThisGame, 1);
    EXPECT_EQ(CPBSaveData::TableOptions(12)->wizard1, 1);
    EXPECT_EQ(std::vector<int>(gRecentGoals, gRecentGoals + 5), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(mTable->mGoalCompleted[4], 1);
    EXPECT_EQ(mTable->mGoalCompleted[5], 0);

    // In the game of the fifth goal the later goals are not recorded yet.
    mTable->CompleteGoal(12, 7);
    // One bit stands for each goal: 0x1F is bits 0 to 4. Had goal 7 been recorded, 0x80 would be
    // set as well.
    EXPECT_EQ(*CPBSaveData::Goals(12), 0x1Fu);

    // The next game records them; the recent list is full after five, and only ten unlocks.
    NewGame();
    for (int g : {5, 6, 7, 8, 9}) mTable->CompleteGoal(12, g);
    EXPECT_EQ(*CPBSaveData::Goals(12), 0x3FFu);
    // The list was not cleared between the games, so a single 'G' also shows that goals six to ten
    // do not unlock the first achievement again.
    EXPECT_EQ(gUnlocks, (std::vector<std::pair<char, int>>{{'G', 12}, {'W', 12}}));
    EXPECT_EQ(gTenGoalsThisGame, 1);
    EXPECT_EQ(CPBSaveData::TableOptions(12)->wizard2, 1);
    EXPECT_EQ(std::vector<int>(gRecentGoals, gRecentGoals + 5), (std::vector<int>{5, 6, 7, 8, 9}));
}

TEST_F(GoalsTest, TestGoalsRecordLaterGoalsAtOnce) {
    // With no goal saved yet, goal 7 lies beyond the first five and is refused; gTestGoals lifts
    // that rule, and bit 7 gives 0x80.
    mTable->CompleteGoal(12, 7);
    EXPECT_EQ(*CPBSaveData::Goals(12), 0u);
    gTestGoals = 1;
    mTable->CompleteGoal(12, 7);
    EXPECT_EQ(*CPBSaveData::Goals(12), 0x80u);
}

TEST_F(GoalsTest, SomeGamesRecordNoGoals) {
    struct Case {
        const char* what;
        void (*set)(table_test::TestTable*);
    };
    const Case cases[] = {
        {"game mode 6", [](table_test::TestTable*) { gGameMode = 6; }},
        {"challenge game", [](table_test::TestTable*) { gGameMode = 5; }},
        {"tilt meter shown", [](table_test::TestTable*) { gTiltMeterDisplay = 1; }},
        {"tilt off", [](table_test::TestTable* t) { t->mTiltDisabled = 1; }},
        {"operator mode", [](table_test::TestTable*) { gOperatorMode = 1; }},
        {"tournament", [](table_test::TestTable*) { gTableOnlineLink.tournamentActive = [] { return 1; }; }},
        {"special ball",
         [](table_test::TestTable* t) {
             t->mBalls[0] = new PlayBall;
             t->mBalls[0]->mKind = 59;
         }},
    };
    for (const Case& c : cases) {
        // Every case starts from a reset state and a new table, so a condition left by the case
        // before cannot be what blocks this one.
        ResetPlayState();
        mTable = std::make_unique<table_test::TestTable>(12);
        c.set(mTable.get());
        EXPECT_TRUE(mTable->GoalsBlocked()) << c.what;
        // A blocked goal still answers 1, so the return value does not tell whether it was
        // recorded; the saved bits do.
        EXPECT_EQ(mTable->CompleteGoal(12, 0), 1);
        EXPECT_EQ(*CPBSaveData::Goals(12), 0u) << c.what;
    }
    // Kind 62 blocks goals on table 58 only.
    ResetPlayState();
    mTable = std::make_unique<table_test::TestTable>(12);
    mTable->mBalls[0] = new PlayBall;
    mTable->mBalls[0]->mKind = 62;
    EXPECT_FALSE(mTable->GoalsBlocked());
    // The ball stays the same and just the table id changes, which shows that the id decides for
    // this kind.
    mTable->mTableId = 58;
    EXPECT_TRUE(mTable->GoalsBlocked());
}

} // namespace cpb_table_goals_test

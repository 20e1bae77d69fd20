/*
 * Runs the achievement, language and overlay code against a store started in a temporary
 * directory, optionally with a settings file. The fixture clears the save block and starts the
 * store, but each test that needs the achievements object creates it itself. Statistics then
 * arrive when the test runs the store's callbacks, which lets it look at the state on either side
 * of that moment. Results are mostly read back from the store or from the globals the code sets.
 */
#include "engine/LocalisedStrings.h"
#include "host/Store.h"
#include "platform/GameLayers.h"
#include "platform/SaveFiles.h"
#include "platform/StoreAchievements.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace store_achievements_test {

// A table layer whose high-score definitions give every table a fifth score of 1,000.
class HighScoreLayers : public IGameLayers {
public:
    int HighScoresLoadTableDefinition(int, uint64_t* first, uint64_t* fifth) override {
        *first = 5000;
        *fifth = 1000;
        return 1;
    }
};

class StoreAchievementsTest : public testing::Test {
protected:
    void SetUp() override {
        // The save block is global, so goals or scores left by one test would unlock achievements
        // in the next.
        std::memset(SaveBlock_Data(), 0, kSaveBlockSize);
        Start("");
    }
    void TearDown() override {
        Achievements_Destroy();
        Store_Shutdown();
        GameLayers_Set(nullptr);
        gLanguageIndex = 0;
    }
    // Restarts the store within a test. The achievements object goes first and is not made again
    // here; empty settings write no file.
    void Start(const std::string& settings) {
        Achievements_Destroy();
        Store_Shutdown();
        if (!settings.empty()) mDir.Write("store/store.txt", settings);
        ASSERT_EQ(Store_Init(mDir.File("store").c_str()), 1);
    }
    static bool Achieved(int16_t row) {
        // Starts at 0, so a lookup that writes nothing counts as not achieved.
        int achieved = 0;
        Store_GetAchievement(Achievements_Table()[row].apiName, &achieved);
        return achieved != 0;
    }
    // Each table has four bytes of goals; the mask fills the first two, low byte first: 0x03FF is
    // stored as FF 03.
    static void SetGoals(int tableId, uint16_t mask) {
        uint8_t* p = SaveBlock_Data() + kSaveGoals + 4 * tableId;
        p[0] = uint8_t(mask);
        p[1] = uint8_t(mask >> 8);
    }
    TempDir mDir;
};

TEST_F(StoreAchievementsTest, TablesAndRowsAreMappedInGroupsOfThree) {
    EXPECT_EQ(gAchievementMapGoals[10], -1);
    EXPECT_EQ(Achievements_UnlockGoals(10), 0) << "table id 10 has no achievements";
    EXPECT_EQ(Achievements_UnlockHighScore(200), 0);
    int tables = 0;
    for (int id = 0; id < kAchievementTableIds; ++id) {
        const int16_t hs = gAchievementMapHighScore[id];
        if (hs < 0) continue;
        ++tables;
        // A table owns three consecutive rows: with its high score at row 6, goals are at 7 and
        // wizard at 8.
        EXPECT_EQ(hs % 3, 0);
        EXPECT_EQ(gAchievementMapGoals[id], hs + 1);
        EXPECT_EQ(gAchievementMapWizard[id], hs + 2);
        EXPECT_EQ(Achievements_Table()[hs].id, hs);
    }
    EXPECT_EQ(tables, 100);
    const std::string name = Achievements_Table()[gAchievementMapWizard[1]].apiName;
    EXPECT_EQ(name.substr(0, 4), "ACH_");
    EXPECT_EQ(name.substr(name.size() - 4), "_WIZ");
}

TEST_F(StoreAchievementsTest, UnlocksBeforeTheStatisticsArriveSendNothing) {
    Achievements_Create();
    // The result is 1 before and after the statistics arrive, so only the store shows whether the
    // unlock got through.
    EXPECT_EQ(Achievements_UnlockGoals(1), 1);
    EXPECT_FALSE(Achieved(gAchievementMapGoals[1]));
    Store_RunCallbacks(); // the statistics arrive
    ASSERT_EQ(gAchievements->mStatsReceived, 1);
    EXPECT_EQ(Achievements_UnlockGoals(1), 1);
    EXPECT_TRUE(Achieved(gAchievementMapGoals[1]));
}

TEST_F(StoreAchievementsTest, StatisticsSynchroniseWithTheSave) {
    // Static because the layers pointer stays set until TearDown, after this body has returned.
    static HighScoreLayers layers;
    GameLayers_Set(&layers);
    SetGoals(1, 0x007F); // 7 of the 10 goals
    SetGoals(2, 0x03FF); // all of them
    uint8_t* best = SaveBlock_Data() + kSaveBestScores + 8 * 3;
    // Low byte first: 0xE9 + 0x03 * 256 = 233 + 768 = 1,001; the other bytes are still zero from
    // SetUp.
    best[0] = 0xE9, best[1] = 0x03; // 1,001 beats the fifth score
    Achievements_Create();
    Store_RunCallbacks();
    EXPECT_TRUE(Achieved(gAchievementMapGoals[1]));
    EXPECT_FALSE(Achieved(gAchievementMapWizard[1]));
    EXPECT_TRUE(Achieved(gAchievementMapGoals[2]));
    EXPECT_TRUE(Achieved(gAchievementMapWizard[2]));
    EXPECT_TRUE(Achieved(gAchievementMapHighScore[3]));
    EXPECT_FALSE(Achieved(gAchievementMapHighScore[4]));
}

TEST_F(StoreAchievementsTest, StatisticsOfAnotherGameChangeNothing) {
    Achievements_Create();
    // Wrong game with a good result, then the right game with a failed one: either alone must be
    // refused.
    gAchievements->OnUserStatsReceived(gAchievements->mGameId + 1, kStoreResultOk);
    EXPECT_EQ(gAchievements->mStatsReceived, 0);
    gAchievements->OnUserStatsReceived(gAchievements->mGameId, kStoreResultFail);
    EXPECT_EQ(gAchievements->mStatsReceived, 0);
}

TEST_F(StoreAchievementsTest, LanguageFollowsTheStore) {
    Start("language GERMAN\n");
    // Neither 3 nor 0, so both values expected below must come from the calls.
    gLanguageIndex = 2;
    SelectLanguageFromStore();
    EXPECT_EQ(gLanguageIndex, 3);
    EXPECT_STREQ(gLanguageCode, "DE");
    Start("language klingon\n");
    SelectLanguageFromStore();
    EXPECT_EQ(gLanguageIndex, 0);
    EXPECT_STREQ(gLanguageCode, "DE") << "no match keeps the code";
    Start("language tchinese\n");
    SelectLanguageFromStore();
    EXPECT_STREQ(gLanguageCode, "ZH");
}

TEST_F(StoreAchievementsTest, OverlayNotificationSetsThePauseFlag) {
    OnGameOverlayActivated(1);
    EXPECT_EQ(gOverlayPaused, 1);
    OnGameOverlayActivated(0);
    EXPECT_EQ(gOverlayPaused, 0);
}

} // namespace store_achievements_test

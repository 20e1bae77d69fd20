/*
 * Exercises the local store, which answers from files in a folder handed to Store_Init. Requests
 * do not call back directly: their results queue until Store_RunCallbacks, and Record collects
 * them in gReceived for the tests to inspect. The store is one per process, so the fixture starts
 * it for each test and stops it afterwards. Restart reopens the same folder, which shows what was
 * kept on disk.
 */
#include "host/Store.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Received {
    int32_t id;
    StoreCallbackData data;
    std::string name;
};
std::vector<Received> gReceived;

void Record(void* context, const StoreCallbackData* data) {
    // The context is a small number dressed as a pointer, never dereferenced; it tells which
    // registration was called. The name is copied so that it does not depend on the callback's
    // pointer staying valid.
    gReceived.push_back(
        {int32_t(reinterpret_cast<intptr_t>(context)), *data, data->achievement ? data->achievement : ""});
}

class StoreTest : public testing::Test {
protected:
    void SetUp() override {
        gReceived.clear();
        ASSERT_EQ(Store_Init(mDir.File("store").c_str()), 1);
    }
    void TearDown() override { Store_Shutdown(); }
    void Restart() {
        Store_Shutdown();
        ASSERT_EQ(Store_Init(mDir.File("store").c_str()), 1);
    }
    TempDir mDir;
};

TEST_F(StoreTest, DefaultsAndSettingsFile) {
    EXPECT_EQ(Store_Init("elsewhere"), 0) << "one store at a time";
    EXPECT_STREQ(Store_GetCurrentGameLanguage(), "english");
    EXPECT_EQ(Store_GetFriendCount(0x1C), 0);
    EXPECT_EQ(Store_GetFriendByIndex(0, 0x1C), 0u);
    EXPECT_EQ(Store_IsLoggedOn(), 1);

    // Written while the store runs, so the settings take effect only with the restart below. The
    // line that fits no setting is skipped.
    mDir.Write("store/store.txt", "language german\nuser 76561197960287930\nfriend 5\nfriend 6\nnonsense\n");
    Restart();
    EXPECT_STREQ(Store_GetCurrentGameLanguage(), "german");
    EXPECT_EQ(Store_GetUserId(), 76561197960287930ull);
    ASSERT_EQ(Store_GetFriendCount(0x1C), 2);
    // Friends keep the order of the file, counted from 0: index 1 is 6, and index 2 is past the
    // end and gives 0.
    EXPECT_EQ(Store_GetFriendByIndex(1, 0x1C), 6u);
    EXPECT_EQ(Store_GetFriendByIndex(2, 0x1C), 0u);
}

TEST_F(StoreTest, ResultsArriveThroughTheCallbacksAndAchievementsPersist) {
    const int received =
        Store_RegisterCallback(kStoreCallbackUserStatsReceived, reinterpret_cast<void*>(1), Record);
    Store_RegisterCallback(kStoreCallbackUserStatsStored, reinterpret_cast<void*>(2), Record);
    Store_RegisterCallback(kStoreCallbackAchievementStored, reinterpret_cast<void*>(3), Record);
    ASSERT_GT(received, 0);

    EXPECT_EQ(Store_RequestCurrentStats(), 1);
    EXPECT_TRUE(gReceived.empty()) << "results wait for the callback run";
    Store_RunCallbacks();
    ASSERT_EQ(gReceived.size(), 1u);
    EXPECT_EQ(gReceived[0].id, 1);
    EXPECT_EQ(gReceived[0].data.result, kStoreResultOk);
    EXPECT_EQ(gReceived[0].data.gameId, uint64_t(kStoreAppId));

    int achieved = -1;
    EXPECT_EQ(Store_GetAchievement("ACH_T1_HS", &achieved), 1);
    EXPECT_EQ(achieved, 0);
    EXPECT_EQ(Store_SetAchievement("ACH_T1_HS"), 1);
    EXPECT_EQ(Store_StoreStats(), 1);
    // Emptied after storing but before the run, so the two entries below are exactly what storing
    // queued: first the stats result, then the achievement.
    gReceived.clear();
    Store_RunCallbacks();
    ASSERT_EQ(gReceived.size(), 2u);
    EXPECT_EQ(gReceived[0].id, 2);
    EXPECT_EQ(gReceived[1].id, 3);
    EXPECT_EQ(gReceived[1].name, "ACH_T1_HS");

    // Unregistered callbacks hear nothing more.
    Store_UnregisterCallback(received);
    Store_RequestCurrentStats();
    gReceived.clear();
    Store_RunCallbacks();
    EXPECT_TRUE(gReceived.empty());

    Restart();
    // The fresh start reads the achievement back as earned, because it was stored before the
    // restart.
    EXPECT_EQ(Store_GetAchievement("ACH_T1_HS", &achieved), 1);
    EXPECT_EQ(achieved, 1);
    EXPECT_EQ(Store_GetAchievement("", &achieved), 0);
    // Without a display text of its own, the achievement shows its identifier as its name.
    EXPECT_STREQ(Store_GetAchievementDisplayAttribute("ACH_T1_HS", "name"), "ACH_T1_HS");
    EXPECT_STREQ(Store_GetAchievementDisplayAttribute("ACH_T1_HS", "desc"), "");
}

TEST_F(StoreTest, RemoteFilesRoundTripAndRefuseOtherNames) {
    EXPECT_EQ(Store_FileExists("sdmprg.dat"), 0);
    char buffer[8] = {};
    EXPECT_EQ(Store_FileRead("sdmprg.dat", buffer, sizeof buffer), 0);
    EXPECT_EQ(Store_FileWrite("sdmprg.dat", "abcdef", 6), 1);
    EXPECT_EQ(Store_FileExists("sdmprg.dat"), 1);
    EXPECT_EQ(Store_FileRead("sdmprg.dat", buffer, sizeof buffer), 6);
    EXPECT_EQ(std::string(buffer, 6), "abcdef");
    // A buffer smaller than the file is no error: the read stops at 3 of the 6 bytes and returns
    // that count.
    EXPECT_EQ(Store_FileRead("sdmprg.dat", buffer, 3), 3);

    // Path separators, a leading dot and spaces are refused, which keeps files inside the store's
    // folder.
    for (const char* name : {"../escape.dat", "a/b", ".hidden", "", "x y"}) {
        EXPECT_EQ(Store_FileWrite(name, "z", 1), 0) << name;
        EXPECT_EQ(Store_FileExists(name), 0) << name;
    }
}

TEST_F(StoreTest, NothingAnswersWhileStopped) {
    // TearDown shuts down once more after this, so stopping a stopped store has to be harmless.
    Store_Shutdown();
    EXPECT_EQ(Store_IsRunning(), 0);
    EXPECT_EQ(Store_RequestCurrentStats(), 0);
    EXPECT_EQ(Store_SetAchievement("ACH_T1_HS"), 0);
    EXPECT_EQ(Store_FileWrite("sdmprg.dat", "a", 1), 0);
    EXPECT_EQ(Store_GetUserId(), 0u);
}

} // namespace

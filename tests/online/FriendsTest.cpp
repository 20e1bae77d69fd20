#include "OnlineStandIn.h"

#include "menus/screens/GenericOverlay.h"
#include "online/FriendsList.h"
#include "online/Leaderboard.h"
#include "online/OnlineSession.h"
#include "online/RemoteSql.h"
#include "gui/GUIManager.h"
#include "gui/GUIScreen.h"
#include "gui/GUITextField.h"
#include "online/TextEntry.h"
#include "table/CPBSaveData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace friends_test {

int64_t gUser = 0;
int64_t User() {
    return gUser;
}

struct Friends {
    explicit Friends(int64_t user) {
        gUser = user;
        Leaderboard_SetUserIdSource(User);
        lb.InitBoardTable();
        Leaderboard_SetInstance(&lb);
        LeaderboardFriendCount = 0;
    }
    ~Friends() {
        OnlineSession_Forget();
        Leaderboard_SetInstance(nullptr);
        Leaderboard_SetUserIdSource(nullptr);
        LeaderboardFriendCount = 0;
    }
    CLumenorLeaderboardInterface lb;
};

const char* kHostile = "Rob'); DROP TABLE friends;--\\";

TEST(Friends, AddedAndRemovedOnTheServiceWithHostileNames) {
    REQUIRE_STANDIN(service);
    service->Sql("leaderboards", "DELETE FROM users");
    service->Sql("leaderboards", "DELETE FROM friends");
    const std::string insert = "INSERT INTO users (userid,name,email) VALUES (1,'Me','me@x.org'),(2,'" +
                               SqlEscape(kHostile) + "','rob@x.org'),(3,'Cat','cat@x.org')";
    service->Sql("leaderboards", insert.c_str());
    Friends f(1);
    ASSERT_TRUE(service->LogIn(1));

    char text[256];
    std::snprintf(text, sizeof text, "%s", kHostile);
    ASSERT_TRUE(AddFriendByName(text));
    EXPECT_STREQ(gGenericOverlay.mainText, "Friend Added");
    EXPECT_EQ(FriendsList_PendingUserId(), 2);
    EXPECT_TRUE(FriendsList_AddLocal(FriendsList_PendingUserId(), text));
    EXPECT_FALSE(FriendsList_AddLocal(2, text)); // the same name is not listed twice
    // An e-mail address looks in the e-mail column and answers the stored name.
    std::snprintf(text, sizeof text, "cat@x.org");
    ASSERT_TRUE(AddFriendByName(text));
    EXPECT_STREQ(text, "Cat");
    EXPECT_EQ(service->Sql("leaderboards", "SELECT COUNT(*) FROM friends WHERE userid=1 AND marked=0"), "2");

    std::snprintf(text, sizeof text, "nobody");
    EXPECT_FALSE(AddFriendByName(text));
    EXPECT_STREQ(gGenericOverlay.mainText, "Error: Could Not Find User");

    ASSERT_TRUE(RemoveFriendByName(kHostile));
    EXPECT_STREQ(gGenericOverlay.mainText, "Friend Removed");
    EXPECT_EQ(service->Sql("leaderboards", "SELECT marked FROM friends WHERE friendid=2"), "1");
    EXPECT_TRUE(FriendsList_RemoveLocal(kHostile));
    EXPECT_EQ(LeaderboardFriendCount, 0);
    EXPECT_FALSE(FriendsList_RemoveLocal("Cat")); // not in the local list: nothing happens

    // A reload appends the service's friends (with their names) to the own entry.
    LeaderboardFriendCount = 1;
    LeaderboardFriends[0] = {1, "Me", 0};
    SyncFriendsList();
    ASSERT_EQ(LeaderboardFriendCount, 2);
    EXPECT_EQ(LeaderboardFriends[1].userId, 3);
    EXPECT_STREQ(LeaderboardFriends[1].name, "Cat");
}

TEST(Friends, LimitsAndAccountAreChecked) {
    REQUIRE_STANDIN(service);
    service->Sql("leaderboards", "DELETE FROM users");
    service->Sql("leaderboards", "DELETE FROM friends");
    service->Sql("leaderboards", "INSERT INTO users (userid,name) VALUES (1,'Me'),(500,'Late')");
    std::string rows = "INSERT INTO friends (userid,friendid,marked) VALUES (1,1000,1)";
    for (int i = 0; i < 100; ++i) rows += ",(1," + std::to_string(2000 + i) + ",0)";
    service->Sql("leaderboards", rows.c_str());
    {
        Friends f(1);
        ASSERT_TRUE(service->LogIn(1));
        EXPECT_FALSE(AddFriendById(500));
        EXPECT_STREQ(gGenericOverlay.mainText, "Error: You cannot have more than 100 Lumenor friends.");
        EXPECT_EQ(service->Sql("leaderboards", "SELECT COUNT(*) FROM friends WHERE friendid=500"), "0");
    }
    Friends f(0);
    char text[256] = "Late";
    EXPECT_FALSE(AddFriendByName(text));
    EXPECT_STREQ(gGenericOverlay.mainText, "Error: Not logged in");
}

TEST(Friends, PagesOfAHundred) {
    Friends f(1);
    LeaderboardFriendCount = 250;
    ShowFriendsList(); // no list on screen: only the page position moves
    LeaderboardFriendCount = 250;
    EXPECT_EQ(FriendsList_FirstIndex(), 0);
    ShowFriendsPage(1);
    EXPECT_EQ(FriendsList_FirstIndex(), 0);
    for (int expected : {100, 200, 200}) {
        ShowFriendsPage(0);
        EXPECT_EQ(FriendsList_FirstIndex(), expected);
    }
    ShowFriendsPage(1);
    EXPECT_EQ(FriendsList_FirstIndex(), 100);
}

TEST(Friends, SavedInTheProgressBlock) {
    Friends f(1);
    LeaderboardFriendCount = 2;
    LeaderboardFriends[0] = {7, "", 11};
    std::memset(LeaderboardFriends[0].name, 'n', 64); // no terminator: kept to 63 characters
    LeaderboardFriends[1] = {-8, "Zed", 0};
    FriendsList_StoreInSave();
    LeaderboardFriendCount = 0;
    FriendsList_LoadFromSave();
    ASSERT_EQ(LeaderboardFriendCount, 2);
    EXPECT_EQ(LeaderboardFriends[0].userId, 7);
    EXPECT_EQ(std::strlen(LeaderboardFriends[0].name), 63u);
    EXPECT_EQ(LeaderboardFriends[0].score, 11);
    EXPECT_STREQ(LeaderboardFriends[1].name, "Zed");
    // A count the list cannot hold is refused; the list stays.
    CPBSaveData::Image()->word411432 = 5001;
    FriendsList_LoadFromSave();
    EXPECT_EQ(LeaderboardFriendCount, 2);
    CPBSaveData::Image()->word411432 = 0;
}

// The player types into the friends screen's text entry; Return hands over what was typed and
// nothing more.
TEST(Friends, AddFriendTakesTheTypedTextAndNothingAfterIt) {
    REQUIRE_STANDIN(service);
    service->Sql("leaderboards", "DELETE FROM users");
    service->Sql("leaderboards", "DELETE FROM friends");
    service->Sql("leaderboards",
                 "INSERT INTO users (userid,name,email) VALUES (1,'Me','me@x.org'),(3,'Cat','cat@x.org')");
    Friends f(1);
    ASSERT_TRUE(service->LogIn(1));
    auto* screen = new GUIScreen();
    auto* field = new GUITextField(screen);
    field->SetName("TextEntryTextBox");
    screen->AddChild(field);
    GUIManager::Instance()->PushUI(screen);
    RegisterFriendsCallbacks();
    GUIManager::Instance()->FindPressCallback("AddFriendCB").CallPress();
    ASSERT_EQ(FocusedTextField, field);
    for (const char* c = "cat@x.org"; *c; ++c) FocusedTextField->HandleChar(*c);
    FocusedTextField->HandleChar(13);
    TextEntry_Step();
    GUIManager::Instance()->RemoveAllUIs();
    GUIManager::Shutdown();
    EXPECT_STREQ(gGenericOverlay.mainText, "Friend Added");
    ASSERT_EQ(LeaderboardFriendCount, 1);
    EXPECT_STREQ(LeaderboardFriends[0].name, "Cat");
    EXPECT_EQ(service->Sql("leaderboards", "SELECT friendid FROM friends WHERE userid=1 AND marked=0"), "3");
}

} // namespace friends_test

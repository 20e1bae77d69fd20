#include "OnlineStandIn.h"
#include "support/TypingWindow.h"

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
#include "engine/Str.h"
#include "host/Window.h"

#include <SDL2/SDL.h>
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
        OnlineJobs_Finish(); // the requests on their way end before the interface they use
        OnlineSession_Forget();
        OnlineSession_TakeRefusal(); // a request the service refused asks no later test to log in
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

    // The request runs on the online worker; its answer shows at a later step.
    AddFriendByName(kHostile);
    EXPECT_STREQ(gGenericOverlay.mainText, kOnlineConnecting);
    OnlineJobs_Finish();
    EXPECT_STREQ(gGenericOverlay.mainText, "Friend Added");
    ASSERT_EQ(LeaderboardFriendCount, 1);
    EXPECT_EQ(LeaderboardFriends[0].userId, 2);
    EXPECT_STREQ(LeaderboardFriends[0].name, kHostile);
    EXPECT_FALSE(FriendsList_AddLocal(2, kHostile)); // the same name is not listed twice
    // An e-mail address looks in the e-mail column and lists the stored name.
    AddFriendByName("cat@x.org");
    OnlineJobs_Finish();
    EXPECT_STREQ(LeaderboardFriends[LeaderboardFriendCount - 1].name, "Cat");
    EXPECT_EQ(service->Sql("leaderboards", "SELECT COUNT(*) FROM friends WHERE userid=1 AND marked=0"), "2");

    // A name that is no account is told as such.
    AddFriendByName("nobody");
    OnlineJobs_Finish();
    EXPECT_EQ(std::string(gGenericOverlay.mainText), FriendsList_NotAnAccountText("nobody"));

    RemoveFriendByName(kHostile);
    OnlineJobs_Finish();
    EXPECT_STREQ(gGenericOverlay.mainText, "Friend Removed");
    EXPECT_EQ(service->Sql("leaderboards", "SELECT marked FROM friends WHERE friendid=2"), "1");
    ASSERT_EQ(LeaderboardFriendCount, 1);
    EXPECT_STREQ(LeaderboardFriends[0].name, "Cat");
    EXPECT_FALSE(FriendsList_RemoveLocal(kHostile)); // gone already: nothing happens

    // A reload appends the service's friends (with their names) to the own entry.
    LeaderboardFriendCount = 1;
    LeaderboardFriends[0] = {1, "Me", 0};
    SyncFriendsList();
    OnlineJobs_Finish();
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
        AddFriendById(500);
        OnlineJobs_Finish();
        EXPECT_STREQ(gGenericOverlay.mainText, "Error: You cannot have more than 100 Lumenor friends.");
        EXPECT_EQ(service->Sql("leaderboards", "SELECT COUNT(*) FROM friends WHERE friendid=500"), "0");
    }
    Friends f(0);
    AddFriendByName("Late");
    EXPECT_FALSE(OnlineJobs_Pending()) << "nothing is asked without an account";
    EXPECT_STREQ(gGenericOverlay.mainText, "Error: Not logged in");
}

// The service down: Add Friend says it refused the connection (never that the name is no account),
// and the list stays as it was.
TEST(Friends, WithTheServiceDownAddFriendSaysItRefusedTheConnection) {
    const OnlineConfig saved = OnlineConfig_Get();
    OnlineConfig_Set(ClosedServiceConfig(5));
    {
        Friends f(1);
        AddFriendByName("Bo");
        OnlineJobs_Finish();
        EXPECT_EQ(std::string(gGenericOverlay.mainText), Online_FailureText(kOnlineConnectionRefused));
        EXPECT_EQ(LeaderboardFriendCount, 0);
    }
    OnlineConfig_Set(saved);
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

// The friends screen's text entry line on a screen of its own, and the friends screen's callbacks.
GUITextField* PushEntryLine() {
    auto* screen = new GUIScreen();
    auto* field = new GUITextField(screen);
    field->SetName("TextEntryTextBox");
    screen->AddChild(field);
    GUIManager::Instance()->PushUI(screen);
    RegisterFriendsCallbacks();
    return field;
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
    GUITextField* field = PushEntryLine();
    GUIManager::Instance()->FindPressCallback("AddFriendCB").CallPress();
    ASSERT_EQ(FocusedTextField, field);
    for (const char* c = "cat@x.org"; *c; ++c) FocusedTextField->HandleChar(*c);
    FocusedTextField->HandleChar(13);
    TextEntry_Step();
    OnlineJobs_Finish();
    GUIManager::Instance()->RemoveAllUIs();
    GUIManager::Shutdown();
    EXPECT_STREQ(gGenericOverlay.mainText, "Friend Added");
    ASSERT_EQ(LeaderboardFriendCount, 1);
    EXPECT_STREQ(LeaderboardFriends[0].name, "Cat");
    EXPECT_EQ(service->Sql("leaderboards", "SELECT friendid FROM friends WHERE userid=1 AND marked=0"), "3");
}

namespace friends_typed_test {

using typing_window::Pump;

// What a keyboard layout sends for the typed text: SDL's text events in UTF-8, in pieces of a
// few characters, then the Return key.
void Type(HostWindow* window, const char* utf8) {
    const uint32_t id = SDL_GetWindowID(static_cast<SDL_Window*>(Host_GetNativeWindow(window)));
    const std::string text = utf8;
    for (size_t at = 0; at < text.size();) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = id;
        // Whole characters, at most three a piece.
        size_t n = 0;
        for (int chars = 0; chars < 3 && at + n < text.size(); ++chars) {
            int length = 0;
            StrUtf8Next(text.c_str() + at + n, &length);
            n += size_t(length);
        }
        std::memcpy(e.text.text, text.data() + at, n);
        SDL_PushEvent(&e);
        at += n;
    }
    for (const bool down : {true, false}) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = id;
        e.key.keysym.scancode = SDL_SCANCODE_RETURN;
        SDL_PushEvent(&e);
    }
    Pump();
}

} // namespace friends_typed_test

// Names outside ASCII, registered on the service and typed on the keyboard through SDL's text
// events, are added as friends: the text goes to the service as UTF-8 and comes back unchanged.
TEST(Friends, NamesInAnyScriptTypedThroughSdlTextEventsAreAdded) {
    using namespace friends_typed_test;
    REQUIRE_STANDIN(service);
    service->Sql("leaderboards", "DELETE FROM users");
    service->Sql("leaderboards", "DELETE FROM friends");
    const char* names[] = {"J\xC3\xBCrgen 5", "\xCE\x9D\xCE\xAF\xCE\xBA\xCE\xBF\xCF\x82 7",
                           "\xE3\x81\x95\xE3\x81\x8F\xE3\x82\x89 9"}; // Juergen, Nikos, Sakura
    ASSERT_TRUE(service->AddAccount(1, "Me", "me@x.org", "a long password"));
    for (int i = 0; i < 3; ++i) {
        const std::string email = "f" + std::to_string(i) + "@x.org";
        ASSERT_TRUE(service->AddAccount(10 + i, names[i], email.c_str(), "a long password"));
    }
    ASSERT_TRUE(Host_InitVideo());
    const HostWindowClass wc{"FriendsTyping", typing_window::Procedure, 0};
    Host_RegisterWindowClass(&wc);
    HostWindow* window =
        Host_CreateWindow("FriendsTyping", "t", kStylePopup | kStyleVisible, 0, 0, 64, 48, nullptr, 0);
    ASSERT_NE(window, nullptr);
    Pump();
    {
        Friends f(1);
        ASSERT_TRUE(service->LogIn(1));
        GUITextField* field = PushEntryLine();
        for (const char* name : names) {
            SCOPED_TRACE(name);
            GUIManager::Instance()->FindPressCallback("AddFriendCB").CallPress();
            ASSERT_EQ(FocusedTextField, field);
            Type(window, name);
            TextEntry_Step();
            OnlineJobs_Finish();
            EXPECT_STREQ(gGenericOverlay.mainText, "Friend Added");
        }
        GUIManager::Instance()->RemoveAllUIs();
        GUIManager::Shutdown();
        ASSERT_EQ(LeaderboardFriendCount, 3);
        for (int i = 0; i < 3; ++i) {
            bool listed = false;
            for (int k = 0; k < LeaderboardFriendCount; ++k)
                listed |= std::strcmp(LeaderboardFriends[k].name, names[i]) == 0;
            EXPECT_TRUE(listed) << names[i];
        }
        EXPECT_EQ(
            service->Sql("leaderboards",
                         "SELECT GROUP_CONCAT(friendid ORDER BY friendid) FROM friends WHERE userid=1 AND "
                         "marked=0"),
            "10,11,12");
    }
    Host_DestroyWindow(window);
    Host_UnregisterWindowClass("FriendsTyping");
    Pump();
}

// Remove Friend asks the service whatever the list here holds: a friend the list here lacks (added
// on another computer) is removed there; a name the service holds no friendship with is said to be
// none, after the service said so; the player's own name is refused. Before, a name missing from the
// list here was said to be no friend without a word to the service.
TEST(Friends, RemoveFriendAsksTheServiceWhateverTheListHereHolds) {
    REQUIRE_STANDIN(service);
    service->Sql("leaderboards", "DELETE FROM users");
    service->Sql("leaderboards", "DELETE FROM friends");
    service->Sql("leaderboards", "INSERT INTO users (userid,name) VALUES (1,'Me'),(2,'Zed'),(3,'Cat')");
    service->Sql("leaderboards", "INSERT INTO friends (userid,friendid,marked) VALUES (1,2,0)");
    Friends f(1);
    ASSERT_TRUE(service->LogIn(1));
    LeaderboardFriendCount = 1;
    LeaderboardFriends[0] = {1, "Me", 0};
    auto* screen = new GUIScreen();
    auto* field = new GUITextField(screen);
    field->SetName("TextEntryTextBox");
    screen->AddChild(field);
    GUIManager::Instance()->PushUI(screen);
    RegisterFriendsCallbacks();
    auto remove = [](const char* name) {
        gGenericOverlay.mainText[0] = '\0';
        GUIManager::Instance()->FindPressCallback("RmvFriendCB").CallPress();
        for (const char* c = name; *c; ++c) FocusedTextField->HandleChar(*c);
        FocusedTextField->HandleChar(13);
        TextEntry_Step();
        OnlineJobs_Finish();
        return std::string(gGenericOverlay.mainText);
    };
    EXPECT_EQ(remove("Zed"), "Friend Removed");
    EXPECT_EQ(service->Sql("leaderboards", "SELECT marked FROM friends WHERE userid=1 AND friendid=2"), "1");
    EXPECT_EQ(remove("Cat"), FriendsList_NotAFriendText("Cat"));
    EXPECT_EQ(remove("Nobody"), FriendsList_NotAnAccountText("Nobody"));
    EXPECT_EQ(remove("Me"), kFriendErrorRemoveSelf);
    EXPECT_EQ(LeaderboardFriendCount, 1) << "the list here changed";
    EXPECT_EQ(service->Sql("leaderboards", "SELECT COUNT(*) FROM friends WHERE marked=0"), "0");
    GUIManager::Instance()->RemoveAllUIs();
    GUIManager::Shutdown();
}

} // namespace friends_test

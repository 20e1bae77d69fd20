#include "OnlineStandIn.h"

#include "online/Leaderboard.h"
#include "online/RemoteSql.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace account_test {

struct Service {
    Service() {
        lb.InitBoardTable();
        lb.mPlatform = "pc";
        lb.mGameKey = "sdm";
        LeaderboardFriendCount = 0;
    }
    ~Service() { LeaderboardFriendCount = 0; }
    bool Wait() {
        for (int i = 0; i < 20000 && !lb.IsRequestDone(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return lb.IsRequestDone();
    }
    CLumenorLeaderboardInterface lb;
};

std::string Scrambled(const char* password) {
    char out[200];
    ScrambleCredential(password, out, sizeof out);
    return out;
}

void AddUser(OnlineStandIn* service, long long id, const char* email, const std::string& code,
             const char* state, const char* tries, const char* name = "Player") {
    char statement[1024];
    std::snprintf(statement, sizeof statement,
                  "INSERT INTO users (userid,name,email,code,fbid,gcid,token,user_state,login_tries,steamID) "
                  "VALUES (%lld,'%s','%s','%s','fb%lld','gc%lld','tok%lld','%s','%s',%lld)",
                  id, SqlEscape(name).c_str(), email, code.c_str(), id, id, id, state, tries, 7000 + id);
    service->Sql("leaderboards", statement);
}

int64_t Login(Service& s, const char* email, const char* password) {
    std::memset(&gLeaderboardAccount, 0, sizeof gLeaderboardAccount);
    std::snprintf(gLeaderboardAccount.email, sizeof gLeaderboardAccount.email, "%s", email);
    std::snprintf(gLeaderboardAccount.password, sizeof gLeaderboardAccount.password, "%s", password);
    int64_t id = -99;
    EXPECT_TRUE(s.lb.RequestLogin(&id));
    EXPECT_TRUE(s.Wait());
    return id;
}

TEST(Accounts, ScramblingNeedsBothKeysAndIsLowerCaseHex) {
    OnlineConfig config;
    config.credentialKey = "abcdefgh";
    config.credentialDigits = "12345678";
    const OnlineConfig saved = OnlineConfig_Get();
    OnlineConfig_Set(config);
    char out[200];
    ASSERT_TRUE(ScrambleCredential("a", out, sizeof out));
    // 'a' ^ 'a' = 0 becomes 1, 1 ^ '1' = 0x30, bits reversed 0x0c.
    EXPECT_STREQ(out, "0c");
    EXPECT_FALSE(ScrambleCredential("abc", out, 6)); // needs 7 bytes
    config.credentialDigits.clear();
    OnlineConfig_Set(config);
    EXPECT_FALSE(ScrambleCredential("a", out, sizeof out));
    EXPECT_STREQ(out, "");
    OnlineConfig_Set(saved);
}

TEST(Accounts, LoginAnswersEveryCaseAndCountsTries) {
    REQUIRE_STANDIN(service);
    service->Sql("leaderboards", "DELETE FROM users");
    service->Sql("leaderboards", "DELETE FROM users_other");
    AddUser(service, 11, "good@x.org", Scrambled("right"), "1", "1", "Goodname");
    AddUser(service, 12, "two@x.org", Scrambled("right"), "1", "2");
    AddUser(service, 13, "three@x.org", Scrambled("right"), "1", "3");
    AddUser(service, 14, "idle@x.org", Scrambled("right"), "0", "0");
    AddUser(service, 15, "short@x.org", "x", "1", "0");
    AddUser(service, 16, "zero@x.org", Scrambled("right"), "1", "0");
    service->Sql("leaderboards", "INSERT INTO users_other (userid,name) VALUES (40,'other@x.org')");

    struct Case {
        const char* email;
        const char* password;
        int64_t id;
        const char* message;
        long long userId; // the row whose login_tries is checked afterwards (0: none)
        const char* triesAfter;
    } cases[] = {
        {"good@x.org", "right", 11, nullptr, 11, "0"},
        {"nobody@x.org", "right", 0, kLoginBadEmail, 0, nullptr},
        {"x' OR '1'='1", "right", 0, kLoginBadEmail, 0, nullptr},
        {"other@x.org", "right", 0, nullptr, 0, nullptr}, // a users_other account has no users row
        {"two@x.org", "wrong", 0, kLoginTooManyTries, 12, "3"},
        {"three@x.org", "right", 0, kLoginTooManyTries, 13, "3"},
        {"idle@x.org", "right", 0, kLoginNotActivated, 14, "0"},
        {"short@x.org", "x", 0, kLoginNotRegistered, 15, "0"},
        {"zero@x.org", "wrong", 0, kLoginBadPassword, 16, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.email);
        Service s;
        EXPECT_EQ(Login(s, c.email, c.password), c.id);
        EXPECT_EQ(s.lb.mLoginMessage, c.message);
        // The typed password does not outlive the request.
        EXPECT_EQ(gLeaderboardAccount.password[0], '\0');
        if (c.userId) {
            const std::string statement =
                "SELECT login_tries FROM users WHERE userid=" + std::to_string(c.userId);
            EXPECT_EQ(service->Sql("leaderboards", statement.c_str()), c.triesAfter);
        }
    }
    EXPECT_STREQ(gLeaderboardAccount.name, "");
    Service s;
    ASSERT_EQ(Login(s, "good@x.org", "right"), 11);
    EXPECT_STREQ(gLeaderboardAccount.name, "Goodname");
    EXPECT_STREQ(gLeaderboardAccount.token, "tok11");
}

TEST(Accounts, StoreFriendsAndNamesAreFoundAmongUsers) {
    REQUIRE_STANDIN(service);
    service->Sql("leaderboards", "DELETE FROM users");
    AddUser(service, 21, "a@x.org", "xx", "1", "0", "Al'ice");
    AddUser(service, 22, "b@x.org", "xx", "1", "0", "Bob");
    Service s;
    // Names of entries in batches; an id without a row keeps its name.
    LeaderboardFriendCount = 3;
    LeaderboardFriends[0] = {21, "", 0};
    LeaderboardFriends[1] = {0, "keep", 0};
    LeaderboardFriends[2] = {22, "", 0};
    ASSERT_TRUE(s.lb.ReadUserNames(0, 3));
    EXPECT_STREQ(LeaderboardFriends[0].name, "Al'ice");
    EXPECT_STREQ(LeaderboardFriends[1].name, "keep");
    EXPECT_STREQ(LeaderboardFriends[2].name, "Bob");
}

} // namespace account_test

#include "OnlineStandIn.h"

#include "online/Leaderboard.h"
#include "online/OnlineSession.h"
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

int64_t Login(Service& s, const char* email, const char* password) {
    std::memset(&gLeaderboardAccount, 0, sizeof gLeaderboardAccount);
    std::snprintf(gLeaderboardAccount.email, sizeof gLeaderboardAccount.email, "%s", email);
    std::snprintf(gLeaderboardAccount.password, sizeof gLeaderboardAccount.password, "%s", password);
    int64_t id = -99;
    EXPECT_TRUE(s.lb.RequestLogin(&id));
    EXPECT_TRUE(s.Wait());
    return id;
}

// The service checks the password (a salted slow hash, never sent to a client) and answers each
// case with the login's message; a login opens a session for the account. An unknown e-mail is
// answered as a wrong password, and the third wrong try starts a wait.
TEST(Accounts, TheServiceAnswersEveryLoginCaseAndCountsTries) {
    REQUIRE_STANDIN(service);
    service->Sql("leaderboards", "DELETE FROM users");
    service->Sql("leaderboards", "DELETE FROM users_other");
    service->Sql("leaderboards", "DELETE FROM Service.login_limits");
    ASSERT_TRUE(service->AddAccount(11, "Goodname", "good@x.org", "right"));
    ASSERT_TRUE(service->AddAccount(12, "Two", "two@x.org", "right"));
    ASSERT_TRUE(service->AddAccount(14, "Idle", "idle@x.org", "right", "0", "0"));
    ASSERT_TRUE(service->AddAccount(16, "Zero", "zero@x.org", "right"));
    service->Sql("leaderboards", "INSERT INTO users_other (userid,name) VALUES (40,'other@x.org')");
    // What the service keeps is a salted slow hash, not the password.
    const std::string code = service->Sql("leaderboards", "SELECT code FROM users WHERE userid=11");
    EXPECT_EQ(code.rfind("scrypt$", 0), 0u) << code;
    EXPECT_EQ(code.find("right"), std::string::npos);
    EXPECT_NE(code, service->Sql("leaderboards", "SELECT code FROM users WHERE userid=16")) << "salted";

    struct Case {
        const char* email;
        const char* password;
        int64_t id;
        const char* message;
    } cases[] = {
        {"good@x.org", "right", 11, nullptr},
        {"nobody@x.org", "right", 0, kLoginBadPassword},
        {"x' OR '1'='1", "right", 0, kLoginBadPassword},
        {"other@x.org", "right", 0, nullptr}, // a users_other account has no users row
        {"two@x.org", "wrong", 0, kLoginBadPassword},
        {"two@x.org", "wrong", 0, kLoginBadPassword},
        {"two@x.org", "wrong", 0, kLoginTooManyTries}, // the third starts a wait
        {"two@x.org", "right", 0, kLoginTooManyTries}, // which holds for the right password too
        {"idle@x.org", "right", 0, kLoginNotActivated},
        {"zero@x.org", "wrong", 0, kLoginBadPassword},
        {"zero@x.org", "right", 16, nullptr}, // a success clears the count
        {"zero@x.org", "wrong", 0, kLoginBadPassword},
        {"zero@x.org", "wrong", 0, kLoginBadPassword},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.email);
        OnlineSession_Forget();
        Service s;
        EXPECT_EQ(Login(s, c.email, c.password), c.id);
        EXPECT_EQ(s.lb.mLoginMessage, c.message);
        EXPECT_EQ(OnlineSession_UserId(), c.id) << "a session only for a login that succeeded";
        // The typed password does not outlive the request.
        EXPECT_EQ(gLeaderboardAccount.password[0], '\0');
    }
    EXPECT_STREQ(gLeaderboardAccount.name, "");
    Service s;
    ASSERT_EQ(Login(s, "good@x.org", "right"), 11);
    EXPECT_STREQ(gLeaderboardAccount.name, "Goodname");
    EXPECT_STREQ(gLeaderboardAccount.fbid, "fb11");
    EXPECT_STREQ(gLeaderboardAccount.token, "") << "no secret of the account comes to the client";
    EXPECT_EQ(OnlineSession_UserId(), 11);
    OnlineSession_Forget();
    service->Sql("leaderboards", "DELETE FROM Service.login_limits");
}

// "Create Account" opens the service's registration page in the desktop's browser: with open
// registration the account it makes logs in from the game at once.
TEST(Accounts, AnAccountMadeOnTheRegistrationPageLogsIn) {
    REQUIRE_STANDIN(service);
    service->Sql("leaderboards", "DELETE FROM users");
    ASSERT_TRUE(service->SetOpenRegistration(true));
    const std::string page = service->Request("/login/register.php?txtEmail=new%40x.org", {});
    EXPECT_NE(page.find("value=\"new@x.org\""), std::string::npos) << page;
    const struct {
        const char* form;
        const char* answer;
    } cases[] = {
        {"name=New&email=new%40x.org&password=short&password2=short", "A password of 8 to 63 characters"},
        {"name=New&email=new%40x.org&password=long+enough&password2=other+one", "The two passwords differ."},
        {"name=New&email=no-address&password=long+enough&password2=long+enough", "A valid e-mail address"},
        {"name=New&email=new%40x.org&password=long+enough&password2=long+enough",
         "The account of new@x.org is made"},
        {"name=New&email=new%40x.org&password=long+enough&password2=long+enough", "already has an account"},
    };
    for (const auto& c : cases)
        EXPECT_NE(service->Request("/login/register.php", {}, c.form).find(c.answer), std::string::npos)
            << c.form;
    const OnlineLoginResult login = OnlineSession_Login("new@x.org", "long enough");
    EXPECT_EQ(login.answer, kOnlineLoginOk);
    EXPECT_STREQ(login.name.c_str(), "New");
    EXPECT_GE(login.userId, 1000);
    OnlineSession_Forget();
    EXPECT_TRUE(service->SetOpenRegistration(false));
}

TEST(Accounts, StoreFriendsAndNamesAreFoundAmongUsers) {
    REQUIRE_STANDIN(service);
    service->Sql("leaderboards", "DELETE FROM users");
    ASSERT_TRUE(service->AddAccount(21, "Al'ice", "a@x.org", "password"));
    ASSERT_TRUE(service->AddAccount(22, "Bob", "b@x.org", "password"));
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

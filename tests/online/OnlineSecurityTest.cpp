// What a stranger holding the game's online.cfg (every install has its token, key and IV) tries
// against the stand-in on loopback, each refused: reading accounts, statements of its own, writes
// as another player, an ended or expired session. And the stand-in's own files and database.
#include "OnlineStandIn.h"

#include "online/Leaderboard.h"
#include "online/OnlineSession.h"
#include "online/RemoteSql.h"
#include "online/TournamentManager.h"
#include "online/WebClient.h"
#include "support/ChildWait.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace online_security_test {

int64_t gUser = 0;
int64_t User() {
    return gUser;
}

// The client's own path: a statement to a database; its first field, and whether it was run.
std::string Statement(const char* database, const std::string& statement, bool* ran) {
    OnlineLock lock(Online_ServiceMutex());
    std::string result;
    mySQLConnect(database);
    mySQLFreeResult();
    *ran = mySQLQuery(statement.c_str());
    if (*ran) {
        mySQLParseResult();
        if (const char* field = mySQLGetFieldString(0, 0)) result = field;
    } else {
        result = gWebReply.text;
    }
    mySQLFreeResult();
    mySQLDisconnect();
    return result;
}

struct Accounts {
    explicit Accounts(OnlineStandIn* s) : service(s), board(&Accounts::User) {
        service->ForgetRefusals();
        service->Sql("leaderboards", "DELETE FROM users");
        service->Sql("leaderboards", "DELETE FROM friends");
        service->Sql("leaderboards", "DELETE FROM sdm_Stourvale_all_fwd");
        EXPECT_TRUE(service->AddAccount(1001, "Pat", "pat@x.org", "pat's password"));
        EXPECT_TRUE(service->AddAccount(1002, "Sam", "sam@x.org", "sam's password"));
        RemoteSql_SetHeap(&board.lb.mOnlineHeap);
    }
    ~Accounts() {
        OnlineSession_Forget();
        OnlineSession_TakeRefusal();
    }
    static int64_t User() { return gUser; }
    OnlineStandIn* service;
    InstalledLeaderboard board;
};

TEST(OnlineSecurity, NoStatementOutsideTheGamesShapesAndNoAccountsSecrets) {
    REQUIRE_STANDIN(service);
    Accounts a(service);
    gUser = 1001;
    ASSERT_TRUE(service->LogIn(1001));
    const std::string codeBefore = service->Sql("leaderboards", "SELECT code FROM users WHERE userid=1002");
    struct Case {
        const char* database;
        const char* statement;
    } cases[] = {
        // The old login's read of another account's password code, e-mail and token.
        {"leaderboards",
         "SELECT code,name,fbid,gcid,token,user_state,login_tries FROM users WHERE userid='1002';"},
        {"leaderboards", "SELECT userid FROM users WHERE email='sam@x.org';"},
        // A shape of the game's, for another account than the session's.
        {"leaderboards", "SELECT name, email, tournamentTier FROM users WHERE userid='1002'"},
        // Statements of the stranger's own.
        {"leaderboards", "SELECT user, password FROM mysql.user"},
        {"leaderboards", "SELECT email FROM users"},
        {"leaderboards", "UPDATE users SET code='x' WHERE userid=1002"},
        {"Tournaments", "INSERT INTO Tournament (id, timeStart, timeEnd) VALUES (666, NOW(), NOW())"},
        // A shape of the game's with a statement stacked behind it or a board that is not one.
        {"leaderboards", "SELECT count(*) FROM sdm_Stourvale_all_fwd; DROP TABLE users;"},
        {"leaderboards", "SELECT count(*) FROM users;"},
        // A shape of the game's sent to a database it is not for.
        {"ZideTest", "SELECT count(*) FROM sdm_Stourvale_all_fwd;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        bool ran = true;
        const std::string reply = Statement(c.database, c.statement, &ran);
        EXPECT_FALSE(ran);
        EXPECT_EQ(reply, "error: statement refused");
    }
    // Nothing was read or changed, and each kind of refusal is in the service's log (the first of
    // the minute; the others are counted). A statement refused for its shape is refused before its
    // session is looked up; one for another player once the session is known.
    EXPECT_EQ(service->Sql("leaderboards", "SELECT code FROM users WHERE userid=1002"), codeBefore);
    EXPECT_EQ(service->Sql("Tournaments", "SELECT count(*) FROM Tournament WHERE id=666"), "0");
    EXPECT_EQ(service->Sql("leaderboards", "SELECT count(*) FROM users"), "2");
    const std::string log = service->Log();
    EXPECT_NE(log.find("refused /verify/post_lb_ss.php from 127.0.0.1 (a session not looked up): a statement "
                       "outside the allow-list: SELECT code,name,fbid,gcid,token,user_state,login_tries FROM "
                       "users WHERE userid='1002';"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("(account 1001): a statement for another player (1002)"), std::string::npos);
    // The scrambled endpoint keeps to the same shapes.
    ASSERT_TRUE(WebPostScrambled(OnlineConfig_Url("/verify/post_h2h.php").c_str(), "SELECT code FROM users"));
    EXPECT_EQ(gScrambledReply.text, "error: statement refused");
    // A login answers its own account only, never with a password's code.
    const std::string refused =
        service->Request("/login/session.php", {service->AccessHeader()}, "email=sam%40x.org&password=guess");
    EXPECT_EQ(refused, "refused\nbad_password\n2\n");
    service->Sql("leaderboards", "DELETE FROM Service.login_limits");
    EXPECT_EQ(service->Request("/login/session.php", {}, "email=sam%40x.org&password=guess"),
              "error: access denied");
}

TEST(OnlineSecurity, WritesAreTheSessionPlayersOnly) {
    REQUIRE_STANDIN(service);
    Accounts a(service);
    ASSERT_TRUE(service->LogIn(1001));
    // The stored account id edited to another player's: the service goes by the session.
    gUser = 1002;
    const int board = CLumenorLeaderboardInterface::GetLeaderboardId(11, 0);
    a.board.lb.SetTableLeaderboards(board, board + 1, board + 2);
    const int64_t scores[8] = {999999};
    a.board.lb.UpdateBestScores(scores);
    ASSERT_TRUE(a.board.lb.SubmitScore());
    for (int i = 0; i < 20000 && !a.board.lb.IsRequestDone(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(a.board.lb.mRequestFailed, 1);
    EXPECT_EQ(service->Sql("leaderboards", "SELECT count(*) FROM sdm_Stourvale_all_fwd"), "0");

    // A rating, a friendship, a tournament entry and a score, each for the other player.
    service->Sql("leaderboards", "DELETE FROM HeadToHead_SDM.users");
    service->Sql("leaderboards", "INSERT INTO HeadToHead_SDM.users (userid, rating) VALUES (1002, 1000)");
    ASSERT_TRUE(WebGetRequest("userIdA=1002&numGamesA=1&userIdB=1001&numGamesB=1&ratingA=1000&ratingB=1000&"
                              "scoreA=1&scoreB=0&command='confirmMyInfoUpdate'"));
    EXPECT_EQ(gGetReply.text, "error: statement refused");
    EXPECT_EQ(service->Sql("leaderboards", "SELECT rating FROM HeadToHead_SDM.users WHERE userid=1002"),
              "1000");
    bool ran = true;
    Statement("leaderboards",
              "INSERT INTO friends (userid,friendid,marked) VALUES (1002,1001,0) ON DUPLICATE KEY "
              "UPDATE marked=0;",
              &ran);
    EXPECT_FALSE(ran);
    service->Sql("Tournaments", "DELETE FROM TournamentEntries");
    service->Sql("Tournaments",
                 "REPLACE INTO Tournament (id, timeStart, timeEnd) VALUES (77, NOW() - INTERVAL 1 "
                 "DAY, NOW() + INTERVAL 1 DAY)");
    Statement("Tournaments",
              "INSERT INTO TournamentEntries (tournamentId, userId, tableId, userName) VALUES (77, 1001, 3, "
              "'Pat'),(77, 1002, 4, 'Sam')",
              &ran);
    EXPECT_FALSE(ran);
    Statement(
        "Tournaments",
        "INSERT INTO TournamentEntries (tournamentId, userId, tableId, userName) VALUES (77, 1001, 3, 'Sam')",
        &ran);
    EXPECT_FALSE(ran) << "the session player's entry under another's name";
    EXPECT_EQ(service->Sql("Tournaments", "SELECT count(*) FROM TournamentEntries"), "0");
    // The session player's own entry of a running tournament is taken.
    Statement(
        "Tournaments",
        "INSERT INTO TournamentEntries (tournamentId, userId, tableId, userName) VALUES (77, 1001, 3, 'Pat')",
        &ran);
    EXPECT_TRUE(ran);

    // Without a session a player's write is refused as such, and the program hears of it.
    OnlineSession_Forget();
    OnlineSession_TakeRefusal();
    const std::string reply =
        Statement("leaderboards", "UPDATE friends SET marked=1 WHERE userid=1001 AND friendid=1002;", &ran);
    EXPECT_FALSE(ran);
    EXPECT_EQ(reply, "error: session required");
    EXPECT_EQ(OnlineSession_TakeRefusal(), 1);
}

TEST(OnlineSecurity, ASessionEndsAtLogOutAndWhenItExpires) {
    REQUIRE_STANDIN(service);
    Accounts a(service);
    const char* probe = "/h2h/match.php?opponent=1002";
    auto asks = [&](const std::string& token) {
        return service->Request(probe, {service->AccessHeader(), "Authorization: Bearer " + token});
    };
    // A real login; its token, then the log-out.
    OnlineLoginResult login = OnlineSession_Login("pat@x.org", "pat's password");
    ASSERT_EQ(login.answer, kOnlineLoginOk);
    EXPECT_EQ(login.userId, 1001);
    const std::string header = OnlineSession_Header();
    ASSERT_EQ(header.rfind("Authorization: Bearer ", 0), 0u);
    const std::string token = header.substr(22);
    EXPECT_EQ(asks(token), "error: no match") << "a session the service knows";
    OnlineSession_LogOut();
    EXPECT_EQ(OnlineSession_UserId(), 0);
    EXPECT_EQ(asks(token), "error: session required");
    EXPECT_EQ(asks(std::string(64, 'a')), "error: session required") << "a guessed token";

    // A session past its lifetime is refused by the service, and the program no longer sends it.
    // The program counts whole seconds, so a lifetime of 3 s leaves the session at least 2 s to be
    // read after the login's answer, however busy the machine; then both ends are awaited (bounded).
    ASSERT_TRUE(service->SetSessionLifetime(3));
    login = OnlineSession_Login("pat@x.org", "pat's password");
    const std::string shortHeader = OnlineSession_Header();
    service->SetSessionLifetime(3600);
    ASSERT_EQ(login.answer, kOnlineLoginOk);
    ASSERT_EQ(shortHeader.rfind("Authorization: Bearer ", 0), 0u) << "the session ended before it was read";
    const std::string shortLived = shortHeader.substr(22);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (OnlineSession_Header() != "" && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(OnlineSession_UserId(), 0);
    EXPECT_EQ(OnlineSession_Header(), "");
    std::string answer;
    while ((answer = asks(shortLived)) != "error: session required" &&
           std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(answer, "error: session required");
}

// The stand-in's folder, key, log and settings are its owner's alone, and its database takes no
// connection but its owner's (by socket authentication) and its own users' (by password).
TEST(OnlineSecurity, TheStandInsFilesAndDatabaseAreItsOwners) {
    REQUIRE_STANDIN(service);
    auto mode = [](const std::string& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    const std::string dir = service->Dir();
    EXPECT_EQ(mode(dir), 0700);
    for (const char* file : {"service.key", "control.key", "service.log", "online.cfg"})
        EXPECT_EQ(mode(dir + "/" + file), 0600) << file;
    EXPECT_EQ(mode(dir + "/data") & 0077, 0);
    ASSERT_EQ(access("/usr/bin/mariadb", X_OK), 0) << "the database client (mariadb-client-core) is missing";

    // The database client, run as another local user (nobody, when the test runs as root) or as
    // the test's own user under another account's name: 0 when it connected.
    const std::string socket = dir + "/mysql.sock";
    auto connects = [&](const char* account, bool asNobody) {
        const pid_t child = fork();
        if (child == 0) {
            if (asNobody && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
            const int devnull = open("/dev/null", O_WRONLY);
            if (devnull >= 0) dup2(devnull, 2);
            execl("/usr/bin/mariadb", "mariadb", "--no-defaults", "-S", socket.c_str(), "-u", account, "-e",
                  "SELECT 1", static_cast<char*>(nullptr));
            _exit(4);
        }
        return child_wait::ExitCodeWithin(child, 120) == 0;
    };
    EXPECT_FALSE(connects("game", false)) << "the game's user needs its password";
    EXPECT_FALSE(connects("accounts", false));
    if (getuid() == 0) {
        EXPECT_TRUE(connects("root", false)) << "the owner connects by socket authentication";
        EXPECT_FALSE(connects("nobody", true));
        EXPECT_FALSE(connects("root", true));
    } else {
        EXPECT_FALSE(connects("root", false));
    }
}

} // namespace online_security_test

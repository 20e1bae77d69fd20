// The service a group hosts, against what a player with an account of its own and the public
// online.cfg tries on loopback: racing the login's tries, holding connections, reading or writing
// other players' head-to-head data, names that would break a reply, values the service knows.
#include "OnlineStandIn.h"

#include "online/Leaderboard.h"
#include "online/OnlineSession.h"
#include "online/RemoteSql.h"
#include "online/WebClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace online_service_test {

int64_t gUser = 0;
int64_t User() {
    return gUser;
}

// The client's own path: a statement to a database; the rows' fields, and whether it was run.
std::vector<std::string> Rows(const char* database, const std::string& statement, bool* ran = nullptr) {
    OnlineLock lock(Online_ServiceMutex());
    std::vector<std::string> fields;
    mySQLConnect(database);
    mySQLFreeResult();
    const bool done = mySQLQuery(statement.c_str());
    if (ran) *ran = done;
    if (done) {
        mySQLParseResult();
        for (int r = 0; r < mySQLRowCount; ++r)
            for (int c = 0; c < mySQLColumnCount; ++c) {
                const char* field = mySQLGetFieldString(r, c);
                fields.push_back(field ? field : "(null)");
            }
    }
    mySQLFreeResult();
    mySQLDisconnect();
    return fields;
}

std::string Login(OnlineStandIn* service, const char* email, const char* password) {
    return service->Request("/login/session.php", {service->AccessHeader()},
                            (std::string("email=") + email + "&password=" + password).c_str());
}

int Port(OnlineStandIn* service) {
    const std::string& address = service->Config().serviceAddress;
    return std::atoi(address.c_str() + address.rfind(':') + 1);
}

int Connect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    to.sin_addr.s_addr = htonl(0x7F000001u);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

struct Fixture {
    explicit Fixture(OnlineStandIn* s) : service(s), board(&User) {
        service->ForgetRefusals();
        service->Sql("leaderboards", "DELETE FROM users");
        service->Sql("leaderboards", "DELETE FROM Service.login_limits");
        RemoteSql_SetHeap(&board.lb.mOnlineHeap);
    }
    ~Fixture() {
        OnlineSession_Forget();
        OnlineSession_TakeRefusal();
        service->Sql("leaderboards", "DELETE FROM Service.login_limits");
    }
    OnlineStandIn* service;
    InstalledLeaderboard board;
};

// A hundred wrong guesses at once: the tries are taken one statement at a time before a password
// is checked, so no more than the three free ones are checked (those that come while they are being
// checked are told to try again), and the right password then waits. (nginx turns away those past
// the address's requests at a time: they get no answer.)
TEST(OnlineService, TheLoginsTriesHoldUnderAHundredConcurrentGuesses) {
    REQUIRE_STANDIN(service);
    Fixture f(service);
    ASSERT_TRUE(service->AddAccount(601, "Target", "target@x.org", "the right one"));
    std::vector<std::string> answers(100);
    std::vector<std::thread> guesses;
    for (int i = 0; i < 100; ++i)
        guesses.emplace_back([&, i] {
            const std::string guess = "guess" + std::to_string(i);
            answers[i] = Login(service, "target%40x.org", guess.c_str());
        });
    for (std::thread& t : guesses) t.join();
    int checked = 0;
    for (const std::string& a : answers) {
        EXPECT_TRUE(a.rfind("refused\nbad_password\n", 0) == 0 ||
                    a.rfind("refused\ntoo_many_tries\n", 0) == 0 || a.rfind("refused\nbusy\n", 0) == 0 ||
                    a.empty())
            << a;
        checked += a.rfind("refused\nbad_password\n", 0) == 0;
    }
    EXPECT_LE(checked, 3);
    EXPECT_EQ(service->Sql("leaderboards", "SELECT checked FROM Service.login_limits WHERE kind='p' AND "
                                           "subject='127.0.0.1|u601'"),
              "3");
    const std::string right = Login(service, "target%40x.org", "the+right+one");
    EXPECT_EQ(right.rfind("refused\ntoo_many_tries\n", 0), 0u) << right;
    const int wait = std::atoi(right.c_str() + std::string("refused\ntoo_many_tries\n").size());
    EXPECT_GT(wait, 0);
    EXPECT_LE(wait, 30);
}

// Connections that send nothing, or a byte now and then, hold no other request: more of them than
// the service has threads, and a game's statement is still answered within the client's timeout.
TEST(OnlineService, SilentAndSlowConnectionsHoldNoOtherRequest) {
    REQUIRE_STANDIN(service);
    Fixture f(service);
    std::vector<int> held;
    for (int i = 0; i < 80; ++i) {
        const int fd = Connect(Port(service));
        ASSERT_GE(fd, 0);
        held.push_back(fd);
    }
    for (int i = 0; i < 10; ++i) ASSERT_EQ(send(held[i], "\x16", 1, MSG_NOSIGNAL), 1);
    bool ran = false;
    const auto rows = Rows("leaderboards", "SELECT count(*) FROM sdm_Stourvale_all_fwd;", &ran);
    EXPECT_TRUE(ran) << gWebReply.text;
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_EQ(Login(service, "nobody%40x.org", "x").rfind("refused\n", 0), 0u);
    for (int fd : held) close(fd);
}

// The address of a queued player is read only by the opponent of a match: both rows name each
// other and both players asked for the match's key; a row is claimed only while free.
TEST(OnlineService, AQueuedPlayersAddressIsTheMatchedOpponentsOnly) {
    REQUIRE_STANDIN(service);
    Fixture f(service);
    service->Sql("leaderboards", "DELETE FROM HeadToHead_SDM.SearchQueue");
    service->Sql("leaderboards",
                 "INSERT INTO HeadToHead_SDM.SearchQueue (userId,userId2,packet,ready,address) "
                 "VALUES (402,0,'','0','10.9.8.7:4000'),(403,404,'','0','10.9.8.6:4000'),"
                 "(404,403,'','0','10.9.8.5:4000')");
    gUser = 401;
    ASSERT_TRUE(service->LogIn(401));
    bool ran = false;
    Rows("leaderboards",
         "INSERT INTO HeadToHead_SDM.SearchQueue (userId,userId2,packet,ready,address) VALUES "
         "(401,0,'','0','1.2.3.4:5') "
         "ON DUPLICATE KEY UPDATE userId2=0,packet='',ready='0',address='1.2.3.4:5';",
         &ran);
    ASSERT_TRUE(ran);
    // Its own row pointed at the victim, then at a matched player; a claim of a claimed row.
    Rows("leaderboards", "UPDATE HeadToHead_SDM.SearchQueue SET userId2=402 WHERE userId=401;");
    EXPECT_TRUE(
        Rows("leaderboards", "SELECT address FROM HeadToHead_SDM.SearchQueue WHERE userId=402;").empty());
    Rows("leaderboards", "UPDATE HeadToHead_SDM.SearchQueue SET userId2=401 WHERE userId=403 AND userId2=0;");
    Rows("leaderboards", "UPDATE HeadToHead_SDM.SearchQueue SET userId2=403 WHERE userId=401;");
    EXPECT_TRUE(
        Rows("leaderboards", "SELECT address FROM HeadToHead_SDM.SearchQueue WHERE userId=403;").empty());
    EXPECT_EQ(service->Sql("leaderboards", "SELECT userId2 FROM HeadToHead_SDM.SearchQueue WHERE userId=403"),
              "404");
    // A claim of the free row, answered from its own row: the two are a match once both have asked
    // the service for its key.
    service->Sql("leaderboards", "UPDATE HeadToHead_SDM.SearchQueue SET userId2=0 WHERE userId=401");
    Rows("leaderboards", "UPDATE HeadToHead_SDM.SearchQueue SET userId2=401 WHERE userId=402 AND userId2=0;");
    Rows("leaderboards", "UPDATE HeadToHead_SDM.SearchQueue SET userId2=402 WHERE userId=401;");
    Head2HeadMatchKey key;
    EXPECT_EQ(OnlineSession_MatchKey(402, &key, 12), 0);
    EXPECT_TRUE(
        Rows("leaderboards", "SELECT address FROM HeadToHead_SDM.SearchQueue WHERE userId=402;").empty());
    ASSERT_TRUE(service->LogIn(402));
    EXPECT_EQ(OnlineSession_MatchKey(401, &key, 12), 1);
    ASSERT_TRUE(service->LogIn(401));
    EXPECT_EQ(OnlineSession_MatchKey(402, &key, 12), 1);
    EXPECT_EQ(Rows("leaderboards", "SELECT address FROM HeadToHead_SDM.SearchQueue WHERE userId=402;"),
              std::vector<std::string>{"10.9.8.7:4000"});
    service->Sql("leaderboards", "DELETE FROM Service.matches");
    service->Sql("leaderboards", "DELETE FROM HeadToHead_SDM.SearchQueue");
}

// Names with quotes, commas, backslashes, new lines and non-Latin text come back as they are, in
// their own row: no name can shift another row's fields.
TEST(OnlineService, NamesThatWouldBreakARowComeBackAsTheyAre) {
    REQUIRE_STANDIN(service);
    Fixture f(service);
    const char* names[] = {"x\",\"1000",
                           "a,b",
                           "back\\slash\\",
                           "line\nend",
                           "\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1 "
                           "\xe6\x9d\xb1\xe4\xba\xac",
                           "\"\",\"\","};
    std::string list;
    for (int i = 0; i < int(std::size(names)); ++i) {
        const std::string email = "n" + std::to_string(i) + "@x.org";
        ASSERT_TRUE(service->AddAccount(701 + i, names[i], email.c_str(), "password")) << names[i];
        list += (i ? ",'" : "'") + std::to_string(701 + i) + "'";
    }
    const auto rows = Rows("leaderboards", "SELECT name,userid FROM users WHERE userid IN (" + list + ");");
    ASSERT_EQ(rows.size(), 2 * std::size(names));
    for (size_t i = 0; i < std::size(names); ++i) {
        const auto at = std::find(rows.begin(), rows.end(), std::to_string(701 + i));
        ASSERT_NE(at, rows.end()) << names[i];
        EXPECT_EQ(*(at - 1), names[i]);
    }
}

// Eight registrations of one name at once make one account, and each is answered with a page.
TEST(OnlineService, ConcurrentRegistrationsMakeOneAccountAndEachIsAnswered) {
    REQUIRE_STANDIN(service);
    Fixture f(service);
    ASSERT_TRUE(service->SetOpenRegistration(true));
    std::vector<std::string> pages(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            const std::string form = "name=Twin&email=twin" + std::to_string(i) +
                                     "%40x.org&password=long+enough&password2=long+enough";
            pages[i] = service->Request("/login/register.php", {}, form.c_str());
        });
    for (std::thread& t : threads) t.join();
    int made = 0;
    for (const std::string& page : pages) {
        EXPECT_NE(page.find("</html>"), std::string::npos) << page;
        made += page.find("is made") != std::string::npos;
        if (page.find("is made") == std::string::npos) {
            EXPECT_NE(page.find("already has an account"), std::string::npos) << page;
        }
    }
    EXPECT_EQ(made, 1);
    EXPECT_EQ(service->Sql("leaderboards", "SELECT count(*) FROM users WHERE name='Twin'"), "1");
    EXPECT_TRUE(service->SetOpenRegistration(false));
}

// A name or an e-mail address in any script makes an account that logs in.
TEST(OnlineService, AnAccountInAnyScriptIsMadeAndLogsIn) {
    REQUIRE_STANDIN(service);
    Fixture f(service);
    ASSERT_TRUE(service->SetOpenRegistration(true));
    // "Ωμέγα 東京" and "δοκιμή@παράδειγμα.ελ", percent-encoded.
    const std::string page = service->Request(
        "/login/register.php", {},
        "name=%CE%A9%CE%BC%CE%AD%CE%B3%CE%B1+%E6%9D%B1%E4%BA%AC&email=%CE%B4%CE%BF%CE%BA%CE%B9%CE%BC%CE%AE%40"
        "%CF%80%CE%B1%CF%81%CE%AC%CE%B4%CE%B5%CE%B9%CE%B3%CE%BC%CE%B1.%CE%B5%CE%BB&password=long+enough&"
        "password2=long+enough");
    EXPECT_NE(page.find("is made"), std::string::npos) << page;
    const OnlineLoginResult login =
        OnlineSession_Login("\xce\xb4\xce\xbf\xce\xba\xce\xb9\xce\xbc\xce\xae@"
                            "\xcf\x80\xce\xb1\xcf\x81\xce\xac\xce\xb4\xce\xb5\xce\xb9"
                            "\xce\xb3\xce\xbc\xce\xb1.\xce\xb5\xce\xbb",
                            "long enough");
    EXPECT_EQ(login.answer, kOnlineLoginOk);
    EXPECT_EQ(login.name, "\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1 \xe6\x9d\xb1\xe4\xba\xac");
    EXPECT_TRUE(service->SetOpenRegistration(false));
}

// A game entry is written only for a match the service made, for the session's player, the
// opponent taken from the match: a player of neither game writes nothing.
TEST(OnlineService, HeadToHeadEntriesAreWrittenOnlyForTheServicesMatches) {
    REQUIRE_STANDIN(service);
    Fixture f(service);
    service->Sql("leaderboards", "DELETE FROM HeadToHead_SDM.GameEntries");
    service->Sql("leaderboards", "DELETE FROM Service.matches");
    ASSERT_TRUE(service->AddAccount(801, "Ann", "ann@x.org", "password"));
    ASSERT_TRUE(service->AddAccount(803, "Eve", "eve@x.org", "password"));
    service->Sql("leaderboards",
                 "INSERT INTO HeadToHead_SDM.GameEntries (userId1,score1,score2,userName1,userName2) "
                 "VALUES (801,5000,0,'Ann','')");
    gUser = 803;
    ASSERT_TRUE(service->LogIn(803));
    bool ran = true;
    Rows("leaderboards",
         "UPDATE HeadToHead_SDM.GameEntries SET userId2 = '803', userName2 = 'Eve', score2 = 999999999, "
         "score1 = 0, scoreTime2 = NOW(), status = 'scoreUpdate' WHERE matchId = 1",
         &ran);
    EXPECT_FALSE(ran);
    Rows("leaderboards",
         "INSERT INTO HeadToHead_SDM.GameEntries (`matchId`, `userId1`, "
         "`score1`,`score2`,`scoreTime1`,`scoreTime2`,`userName1`,"
         "`userName2`) VALUES (1,803,999999999,1,NOW(),NOW(),'Eve','Ann')",
         &ran);
    EXPECT_FALSE(ran);
    EXPECT_EQ(service->Sql("leaderboards",
                           "SELECT CONCAT_WS('/',count(*),MAX(score2)) FROM HeadToHead_SDM.GameEntries"),
              "1/0");
    EXPECT_NE(
        service->Log().find("(account 803): a game entry without a match (1 is not one of the player's)"),
        std::string::npos);
}

// Ratings, wins, losses and tokens are the service's to compute: what a game sends for them
// changes nothing.
TEST(OnlineService, RatingsWinsLossesAndTokensAreNotTakenFromThePlayer) {
    REQUIRE_STANDIN(service);
    Fixture f(service);
    service->Sql("leaderboards", "DELETE FROM HeadToHead_SDM.users");
    service->Sql("leaderboards", "INSERT INTO HeadToHead_SDM.users (userid) VALUES (901)");
    gUser = 901;
    ASSERT_TRUE(service->LogIn(901));
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(
            WebGetRequest("userIdA=901&numGamesA=1&userIdB=902&numGamesB=1&ratingA=1000&ratingB=99999&"
                          "scoreA=1&scoreB=0&command='confirmMyInfoUpdate'"));
        EXPECT_EQ(gGetReply.text, "ok");
    }
    bool ran = false;
    Rows("leaderboards",
         "INSERT INTO HeadToHead_SDM.users (`userid`,`wins`,`losses`,`numGames`) VALUES ('901',500,0,500)ON "
         "DUPLICATE "
         "KEY UPDATE wins=500,losses=0,numGames=500",
         &ran);
    EXPECT_TRUE(ran);
    // Tokens are paid for a won match of the service's only.
    Rows("leaderboards", "UPDATE HeadToHead_SDM.users SET tokens = 99999 WHERE userid = 901", &ran);
    EXPECT_FALSE(ran);
    EXPECT_EQ(service->Sql("leaderboards", "SELECT CONCAT_WS('/',rating,wins,losses,numGames,tokens) FROM "
                                           "HeadToHead_SDM.users WHERE userid=901"),
              "1000/0/0/0/1000");
}

// An unknown e-mail is answered as a wrong password, after as slow a check; a wait follows the
// third wrong try in place of a lock, the refusals are logged with the account and the source,
// and the reset link the log holds sets a new password and ends the wait. Accounts are looked up
// by e-mail address only a few times an hour.
TEST(OnlineService, AccountsCannotBeFoundOrLockedAndTheResetLinkEndsAWait) {
    REQUIRE_STANDIN(service);
    Fixture f(service);
    ASSERT_TRUE(service->AddAccount(951, "Kim", "kim@x.org", "kim's password"));
    // What a login costs the service in processor time (its wait on a busy machine is no part of it).
    auto timed = [&](const char* email, std::string* answer) {
        const auto start = service->ProcessorTime();
        *answer = Login(service, email, "wrong");
        return service->ProcessorTime() - start;
    };
    std::string unknown, wrong;
    auto fastestUnknown = timed("nobody%40x.org", &unknown), fastestWrong = timed("kim%40x.org", &wrong);
    EXPECT_EQ(unknown, "refused\nbad_password\n2\n");
    EXPECT_EQ(wrong, unknown);
    std::string again;
    fastestUnknown = std::min(fastestUnknown, timed("nobody%40x.org", &again));
    fastestWrong = std::min(fastestWrong, timed("kim%40x.org", &again));
    EXPECT_EQ(again, "refused\nbad_password\n1\n");
    // The third: a wait of 30 seconds, answered with the seconds it still holds (a second may have
    // gone by between its start and the answer).
    const std::string third = Login(service, "kim%40x.org", "wrong");
    const std::string waits = "refused\ntoo_many_tries\n";
    ASSERT_EQ(third.rfind(waits, 0), 0u) << third;
    const int held = std::atoi(third.c_str() + waits.size());
    EXPECT_TRUE(held == 29 || held == 30) << third;
    // The slow hash runs for both (the lookup alone is a few milliseconds).
    EXPECT_GT(fastestUnknown * 10, fastestWrong * 3);
    // The first refusal of each kind in a minute is logged with the account and the source.
    const std::string log = service->Log();
    EXPECT_NE(log.find("login refused from 127.0.0.1 (no account, e-mail 'nobody@x.org'): bad_password"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("login refused from 127.0.0.1 (account 951, e-mail 'kim@x.org'): too_many_tries"),
              std::string::npos);

    // The link is made after the answer, on the service's own time, for the host's file of links
    // (which keeps the links of the test's earlier runs in this program).
    const char* line = "reset link for account 951 (\"kim@x.org\"), asked from 127.0.0.1: https://";
    auto linksIn = [line](const std::string& links) {
        size_t count = 0;
        for (size_t at = links.find(line); at != std::string::npos; at = links.find(line, at + 1)) ++count;
        return count;
    };
    const size_t linksBefore = linksIn(service->Links());
    EXPECT_NE(service->Request("/login/resetPassword.php", {}, "email=kim%40x.org").find("reset link"),
              std::string::npos);
    std::string withLink = service->Links();
    for (int i = 0; i < 600 && linksIn(withLink) == linksBefore; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        withLink = service->Links();
    }
    ASSERT_GT(linksIn(withLink), linksBefore) << withLink;
    const size_t at = withLink.rfind(line);
    const size_t token = withLink.find("?token=", at) + 7;
    const std::string link = withLink.substr(token, withLink.find('\n', token) - token);
    ASSERT_EQ(link.size(), 64u);
    const std::string form = "token=" + link + "&password=a+new+one+here&password2=a+new+one+here";
    EXPECT_NE(service->Request("/login/resetPassword.php", {}, form.c_str()).find("The new password is set"),
              std::string::npos);
    EXPECT_NE(service->Request("/login/resetPassword.php", {}, form.c_str()).find("not valid"),
              std::string::npos)
        << "a link is used once";
    EXPECT_EQ(Login(service, "kim%40x.org", "a+new+one+here").rfind("ok\n951\n", 0), 0u);

    // A player looks accounts up by e-mail address (a friend added by address) a few times an hour.
    ASSERT_TRUE(service->AddAccount(952, "Lee", "lee@x.org", "password"));
    gUser = 952;
    ASSERT_TRUE(service->LogIn(952));
    bool ran = false;
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(Rows("leaderboards", "SELECT userid,name FROM users WHERE email='kim@x.org';", &ran),
                  (std::vector<std::string>{"951", "Kim"}));
    EXPECT_TRUE(Rows("leaderboards", "SELECT userid,name FROM users WHERE email='kim@x.org';", &ran).empty());
    EXPECT_FALSE(ran);
    EXPECT_NE(service->Log().find("(account 952): more than 20 look-ups by e-mail address in an hour"),
              std::string::npos);
}

// --dir is taken only when it is new or the caller's own with mode 0700.
TEST(OnlineService, AFolderOfAnotherOrOpenToOthersIsRefused) {
    const std::string base =
        (std::filesystem::temp_directory_path() / ("pb-dir-" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(base);
    ASSERT_EQ(mkdir(base.c_str(), 0700), 0);
    const std::string open = base + "/open", others = base + "/others";
    ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
    ASSERT_EQ(chmod(open.c_str(), 0755), 0);
    std::vector<std::string> folders = {open};
    if (getuid() == 0) {
        ASSERT_EQ(mkdir(others.c_str(), 0700), 0);
        ASSERT_EQ(chown(others.c_str(), 65534, 65534), 0);
        folders.push_back(others);
    }
    const std::string script = std::string(PB_SOURCE_DIR) + "/tools/onlineservice/service.py";
    const std::string config = base + "/online.cfg";
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        const pid_t child = fork();
        if (child == 0) {
            const int devnull = ::open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            execl("/usr/bin/python3", "python3", script.c_str(), "--dir", folder.c_str(), "--config",
                  config.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        pid_t done = 0;
        for (int i = 0; i < 600 && done == 0; ++i) {
            done = waitpid(child, &status, WNOHANG);
            if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (done == 0) {
            kill(child, SIGTERM);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the folder was taken";
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
        EXPECT_FALSE(std::filesystem::exists(folder + "/data"));
    }
    std::filesystem::remove_all(base);
}

} // namespace online_service_test

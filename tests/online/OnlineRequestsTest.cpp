// The requests of the online screens on the online worker: the main thread's step never waits,
// a service that never answers is told after the request's time limit, an abandoned request stops
// and is never answered, and each failure is told for what it is.

#include "OnlineStandIn.h"
#include "support/FakeWebService.h"

#include "online/Leaderboard.h"
#include "online/OnlineRequests.h"
#include "online/RemoteSql.h"
#include "online/WebClient.h"
#include "engine/Log.h"
#include "host/Registry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace online_requests_test {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// A statement of the game's own (one of another shape is refused before the service looks at it).
constexpr const char* kAsked = "SELECT count(*) FROM sdm_Stourvale_all_fwd;";

// A statement on "leaderboards" as the screens send one; the request's answer.
int AskTheService() {
    OnlineLock lock(Online_ServiceMutex());
    mySQLConnect("leaderboards");
    const int sent = mySQLQuery(kAsked);
    mySQLFreeResult();
    return sent ? int(kOnlineAnswered) : OnlineRequest_Answer();
}

// Steps the main thread's side until the done came (or the seconds passed); the longest step.
double StepUntil(const bool& done, double seconds) {
    double longest = 0;
    const auto start = Clock::now();
    while (!done && Since(start) < seconds) {
        const auto step = Clock::now();
        OnlineJobs_Step();
        longest = std::max(longest, Since(step));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return longest;
}

struct Settings {
    Settings() : saved(OnlineConfig_Get()) {}
    ~Settings() {
        OnlineJobs_Finish();
        OnlineConfig_Set(saved);
    }
    OnlineConfig saved;
};

TEST(OnlineRequests, ASilentServiceIsToldAfterItsTimeLimitAndTheStepNeverWaits) {
    Settings s;
    SilentService silent;
    ASSERT_GT(silent.Port(), 0);
    OnlineConfig_Set(silent.Config(0.5));
    bool done = false;
    int answer = -1;
    double after = 0;
    const auto start = Clock::now();
    OnlineJobs_Start("a test", AskTheService, [&](int a) {
        answer = a;
        after = Since(start);
        done = true;
    });
    const double longest = StepUntil(done, 10);
    ASSERT_TRUE(done);
    EXPECT_EQ(answer, kOnlineNoAnswer);
    EXPECT_GE(after, 0.5);
    EXPECT_LT(after, 1.5) << "the time limit and a second";
    EXPECT_LT(longest, 0.25) << "the main thread's step waited for the service";
    const std::string text = Online_FailureText(kOnlineNoAnswer);
    EXPECT_NE(text.find("did not answer within 0.5 seconds"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Online services\""), std::string::npos) << text;
}

TEST(OnlineRequests, AnAbandonedRequestStopsItsExchangeAndIsNeverAnswered) {
    Settings s;
    SilentService silent;
    OnlineConfig_Set(silent.Config(8));
    bool firstDone = false, secondDone = false;
    const auto start = Clock::now();
    const OnlineTicketPtr first = OnlineJobs_Start("left", AskTheService, [&](int) { firstDone = true; });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    OnlineJobs_Abandon(first);
    // The worker's next request does not wait for the first one's time limit.
    OnlineJobs_Start(
        "next", [] { return int(kOnlineAnswered); }, [&](int) { secondDone = true; });
    StepUntil(secondDone, 10);
    EXPECT_TRUE(secondDone);
    EXPECT_LT(Since(start), 3.0) << "the abandoned exchange held the worker";
    EXPECT_FALSE(firstDone);
    EXPECT_FALSE(OnlineJobs_Pending());
}

TEST(OnlineRequests, EachFailureIsToldForWhatItIs) {
    Settings s;
    struct Case {
        const char* what;
        OnlineConfig config;
        int answer;
    } cases[] = {
        {"nothing listens", ClosedServiceConfig(5), kOnlineConnectionRefused},
        {"no service set up", OnlineConfig{}, kOnlineOffline},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OnlineConfig_Set(c.config);
        bool done = false;
        int answer = -1;
        OnlineJobs_Start(c.what, AskTheService, [&](int a) {
            answer = a;
            done = true;
        });
        StepUntil(done, 10);
        EXPECT_EQ(answer, c.answer);
    }
    EXPECT_NE(Online_FailureText(kOnlineUnreachable).find("could not be reached"), std::string::npos);
    EXPECT_NE(Online_FailureText(kOnlineOffline).find("online.cfg"), std::string::npos);
    EXPECT_NE(Online_FailureText(kOnlineOffline).find("tools/onlineservice/service.py"), std::string::npos);
    EXPECT_EQ(Online_FailureText(kOnlineAnswered), "");

    // A statement the service fails ("error: ..."): a failure of its own, not a refusal.
    REQUIRE_STANDIN(service);
    ASSERT_TRUE(service->SetFault("error"));
    bool done = false;
    int answer = -1;
    OnlineJobs_Start("refused", AskTheService, [&](int a) {
        answer = a;
        done = true;
    });
    StepUntil(done, 30);
    service->SetFault("none");
    EXPECT_EQ(answer, kOnlineServiceFailed);
    EXPECT_NE(Online_FailureText(kOnlineServiceFailed).find("failed"), std::string::npos);
}

// A statement is sent only on a database that its own request selected: one left selected by a
// request that is over (abandoned, failed) is refused here, with the request told it was not sent
// (never answered), and nothing reaches the service.
TEST(OnlineRequests, AStatementIsSentOnlyOnADatabaseItsOwnRequestSelected) {
    Settings s;
    FakeWebService service;
    ASSERT_GT(service.Port(), 0);
    OnlineConfig_Set(service.Config(5));
    auto run = [](const char* what, OnlineWork work) {
        bool done = false;
        int answer = -1;
        OnlineJobs_Start(what, std::move(work), [&](int a) {
            answer = a;
            done = true;
        });
        StepUntil(done, 20);
        return answer;
    };
    // A selects the database and ends with it selected.
    EXPECT_EQ(run("A",
                  [] {
                      OnlineLock lock(Online_ServiceMutex());
                      return mySQLConnect("leaderboards") ? int(kOnlineAnswered) : OnlineRequest_Failure();
                  }),
              kOnlineAnswered);
    // B sends a statement on A's selection, as a request that skipped its own did.
    EXPECT_EQ(run("B",
                  [] {
                      OnlineLock lock(Online_ServiceMutex());
                      return mySQLQuery("SELECT 1;") ? int(kOnlineAnswered) : OnlineRequest_Failure();
                  }),
              kOnlineNotSent);
    EXPECT_TRUE(service.Statements().empty()) << "the statement was sent";
    // Outside any request, a thread's selection is its own too.
    {
        OnlineLock lock(Online_ServiceMutex());
        EXPECT_EQ(mySQLQuery("SELECT 1;"), 0);
    }
    // Work that failed where no exchange noted why is never taken for an answer.
    EXPECT_EQ(run("D", [] { return OnlineRequest_Failure(); }), kOnlineNotSent);
    // With a selection of its own it goes out and is answered.
    EXPECT_EQ(run("C", AskTheService), kOnlineAnswered);
    EXPECT_EQ(service.Statements(), std::vector<std::string>{kAsked});
    EXPECT_NE(Online_FailureText(kOnlineNotSent).find("refused here"), std::string::npos);
}

// The leaderboard interface's results belong to the request it ran last: a screen is given them
// for its own request only; for another one, or one the interface has since left for a newer one,
// it is told they are not its (never another request's rows).
TEST(OnlineRequests, TheLeaderboardInterfaceGivesItsResultsOnlyToTheirOwnRequest) {
    Settings s;
    CLumenorLeaderboardInterface lb;
    auto queue = [&lb](const char* what) {
        const OnlineTicketPtr ticket = OnlineTicket_New(what);
        for (int i = 0; i < 20000 && lb.mWorkerState != IAsyncTask::kWorkerWaiting; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lb.mNextTicket = ticket;
        EXPECT_TRUE(lb.QueueTask([] {}));
        for (int i = 0; i < 20000 && lb.AnswerOf(ticket) == kOnlineWaiting; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return ticket;
    };
    const OnlineTicketPtr a = queue("A");
    EXPECT_EQ(lb.AnswerOf(a), kOnlineAnswered);
    EXPECT_EQ(lb.AnswerOf(OnlineTicket_New("never queued")), kOnlineNotSent);
    const OnlineTicketPtr b = queue("B");
    EXPECT_EQ(lb.AnswerOf(b), kOnlineAnswered);
    EXPECT_EQ(lb.AnswerOf(a), kOnlineNotSent) << "A was given B's results";
    EXPECT_EQ(lb.AnswerOf(nullptr), kOnlineNotSent);
}

TEST(OnlineRequests, TheTimeLimitTakesFractions) {
    const struct {
        const char* text;
        double seconds;
    } cases[] = {{"2.5", 2.5}, {"1", 1}, {"0", 10}, {"0.01", 10}, {"abc", 10}, {"9999", 10}};
    for (const auto& c : cases) {
        const std::string text = std::string("TimeoutSeconds=") + c.text + "\n";
        EXPECT_DOUBLE_EQ(OnlineConfig_Parse(text.c_str()).timeoutSeconds, c.seconds) << c.text;
    }
}

// online.cfg read entry by entry: a file with one entry wrong (or missing) in turn keeps online play
// off, and both the message of online play not set up and the log name that entry with what to put
// there; an entry whose default is taken in its place (a time limit, a certificate file, the
// head-to-head address, a line that is no setting) leaves online play on and is said in the log.
// Before, any wrong entry gave "Online play is not set up on this computer" alone, and a time limit
// of -5, abc, 1e12 or 0 became 10 seconds without a word.
TEST(OnlineSettings, EachWrongEntryIsNamedWithWhatToPutThere) {
    Settings s;
    char folder[1024];
    ASSERT_TRUE(Host_RegStoreFolder(folder, sizeof folder));
    std::filesystem::create_directories(folder);
    const std::string path = std::string(folder) + "/online.cfg";
    const std::map<std::string, std::string> good = {{"ServiceAddress", "https://127.0.0.1:8443"},
                                                     {"AccessToken", std::string(64, 'A')},
                                                     {"CipherKey", "0123456789abcdefghijklmnopqrstuv"},
                                                     {"CipherIv", "IVIVIVIVIVIVIVIV"}};
    // The settings with the entry set (an empty value: the line left out).
    auto write = [&](const std::string& name, const std::string& value) {
        std::string text = "# online settings\n";
        std::map<std::string, std::string> entries = good;
        entries[name] = value;
        for (const auto& [n, v] : entries)
            if (!v.empty()) text += n + "=" + v + "\n";
        std::ofstream(path, std::ios::binary) << text;
    };
    // Loads the file with a log of the test's own; the log's text.
    auto load = [](OnlineConfig* config) {
        std::FILE* log = std::tmpfile();
        std::FILE* before = GetLogStream();
        SetLogStream(log);
        *config = OnlineConfig_Load();
        SetLogStream(before);
        std::string text;
        std::rewind(log);
        for (int c; (c = std::fgetc(log)) != EOF;) text += char(c);
        std::fclose(log);
        return text;
    };
    auto has = [](const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    };

    // Wrong: online play stays off, the message and the log name the entry and what goes there.
    const struct {
        const char* name;
        std::string value;
        const char* said;
        const char* wanted;
    } wrong[] = {
        {"ServiceAddress", "http://127.0.0.1:8443", "ServiceAddress is an http:// address",
         "https://host:port"},
        {"ServiceAddress", "https://" + std::string(100000, 'h'),
         "ServiceAddress names a host of 100000 characters", "host name or address"},
        {"ServiceAddress", "https://127.0.0.1:99999", "ServiceAddress's port \"99999\"", "https://host:port"},
        {"ServiceAddress", "", "ServiceAddress is missing", "https://host:port"},
        {"AccessToken", "", "AccessToken is missing", "64 hexadecimal digits"},
        {"AccessToken", "two words", "AccessToken holds characters", "64 hexadecimal digits"},
        {"CipherKey", "short", "CipherKey has 5 characters", "32-character key"},
        {"CipherIv", "IVIVIVIVIVIVIVIVI", "CipherIv has 17 characters", "16-character IV"},
    };
    for (const auto& w : wrong) {
        SCOPED_TRACE(w.said);
        write(w.name, w.value);
        OnlineConfig config;
        const std::string log = load(&config);
        EXPECT_FALSE(config.Complete());
        OnlineConfig_Set(config);
        const std::string message = Online_FailureText(kOnlineOffline);
        for (const std::string& text : {message, log}) {
            EXPECT_TRUE(has(text, w.said)) << text;
            EXPECT_TRUE(has(text, w.wanted)) << text;
        }
        EXPECT_TRUE(has(message, "online.cfg")) << message;
        EXPECT_LT(message.size(), 1000u) << "longer than the message box holds";
    }
    // Binary junk in place of the file: said, with the entries that are then missing.
    {
        std::string junk;
        for (int i = 0; i < 3000; ++i) junk += char((i * 7919) % 256);
        std::ofstream(path, std::ios::binary) << junk;
        OnlineConfig config;
        const std::string log = load(&config);
        EXPECT_FALSE(config.Complete());
        OnlineConfig_Set(config);
        const std::string message = Online_FailureText(kOnlineOffline);
        EXPECT_TRUE(has(message, "holds bytes that are no text")) << message;
        EXPECT_TRUE(has(log, "ServiceAddress is missing")) << log;
    }

    // Taken in place of what stands there: online play goes on, the log says which and what is used.
    const struct {
        const char* name;
        const char* value;
        const char* said;
    } fallback[] = {
        {"TimeoutSeconds", "-5",
         "TimeoutSeconds \"-5\" is not a number of seconds from 0.1 to 600: 10 seconds are used"},
        {"TimeoutSeconds", "abc", "TimeoutSeconds \"abc\" is not"},
        {"TimeoutSeconds", "1e12", "TimeoutSeconds \"1e12\" is not"},
        {"TimeoutSeconds", "0", "TimeoutSeconds \"0\" is not"},
        {"TimeoutSeconds", "7 s", "TimeoutSeconds \"7 s\" is not"},
        {"TrustedCertificates", "/no/such/folder/service.pem",
         "TrustedCertificates names \"/no/such/folder/service.pem\", which cannot be read"},
        {"TrustedCertificates", "/tmp",
         "TrustedCertificates names \"/tmp\", which is a folder, not a file of "
         "certificates: put the service's certificate file there"},
        {"TrustedCertificates", "<the settings file>",
         "which holds no certificate: put the service's certificate file there"},
        {"HeadToHeadAddress", "my-computer", "HeadToHeadAddress \"my-computer\" is not an IPv4 address"},
        {"ServiceAdress", "https://127.0.0.1:8443",
         "names \"ServiceAdress\", which is no setting of the game"},
    };
    for (const auto& f : fallback) {
        SCOPED_TRACE(f.said);
        write(f.name, std::string(f.value) == "<the settings file>" ? path : f.value);
        OnlineConfig config;
        const std::string log = load(&config);
        EXPECT_TRUE(config.Complete()) << log;
        EXPECT_TRUE(has(log, f.said)) << log;
        EXPECT_DOUBLE_EQ(config.timeoutSeconds, 10);
        EXPECT_EQ(config.trustedCertificates, "");
        EXPECT_EQ(config.headToHeadAddress, "0.0.0.0");
    }
    // The certificate file that could not be used is named where a certificate is not trusted for it.
    write("TrustedCertificates", "/no/such/folder/service.pem");
    OnlineConfig config;
    load(&config);
    OnlineConfig_Set(config);
    EXPECT_TRUE(has(Online_FailureText(kOnlineUntrusted), "/no/such/folder/service.pem"));
    // Every entry right: nothing said; also as editors write the file, with a byte-order mark and
    // CR LF line ends.
    write("TimeoutSeconds", "2.5");
    EXPECT_EQ(load(&config), "");
    EXPECT_TRUE(config.Complete());
    EXPECT_DOUBLE_EQ(config.timeoutSeconds, 2.5);
    // (The mark stands before the first entry, ServiceAddress.)
    std::string text = "\xEF\xBB\xBFServiceAddress=" + good.at("ServiceAddress") + "\r\n";
    for (const auto& [n, v] : good)
        if (n != "ServiceAddress") text += n + "=" + v + "\r\n";
    std::ofstream(path, std::ios::binary) << text + "TimeoutSeconds=2.5\r\n";
    EXPECT_EQ(load(&config), "");
    EXPECT_TRUE(config.Complete());
    EXPECT_EQ(config.serviceAddress, "https://127.0.0.1:8443");
    EXPECT_DOUBLE_EQ(config.timeoutSeconds, 2.5);
    std::filesystem::remove(path);
}

} // namespace online_requests_test

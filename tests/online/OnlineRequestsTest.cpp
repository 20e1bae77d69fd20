// The requests of the online screens on the online worker: the main thread's step never waits,
// a service that never answers is told after the request's time limit, an abandoned request stops
// and is never answered, and each failure is told for what it is.

#include "OnlineStandIn.h"
#include "support/FakeWebService.h"

#include "online/Leaderboard.h"
#include "online/OnlineRequests.h"
#include "online/RemoteSql.h"
#include "online/WebClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace online_requests_test {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// A statement on "leaderboards" as the screens send one; the request's answer.
int AskTheService() {
    OnlineLock lock(Online_ServiceMutex());
    mySQLConnect("leaderboards");
    const int sent = mySQLQuery("SELECT 1;");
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
    OnlineJobs_Start("next", [] { return int(kOnlineAnswered); }, [&](int) { secondDone = true; });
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
        {"nothing listens", ClosedServiceConfig(5), kOnlineUnreachable},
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
    EXPECT_EQ(service.Statements(), std::vector<std::string>{"SELECT 1;"});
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

} // namespace online_requests_test

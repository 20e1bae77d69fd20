// The requests of the online screens on the online worker: the main thread's step never waits,
// a service that never answers is told after the request's time limit, an abandoned request stops
// and is never answered, and each failure is told for what it is.

#include "OnlineStandIn.h"

#include "online/OnlineRequests.h"
#include "online/RemoteSql.h"
#include "online/WebClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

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

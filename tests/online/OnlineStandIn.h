#pragma once

#include "online/Leaderboard.h"
#include "online/WebClient.h"

#include <chrono>
#include <string>
#include <vector>

// The stand-in web service of the online tests: tools/onlineservice/standin.py (the service's own
// start, with the test hooks) with its own MariaDB server on a private data folder and socket,
// serving HTTPS on 127.0.0.1 with a certificate made for the run. Started on first use in a test
// process and stopped when the process ends; its settings are installed as the program's
// (OnlineConfig_Set). The test hooks (faults, statements run as the database's owner, accounts
// and sessions made directly, the clock of the limits) go to its /control pages with the key of
// its control.key, which no install has.
class OnlineStandIn {
public:
    // The running service, started when none runs (at the first use, or after a test stopped it);
    // null (and a reason in Error) when it could not start.
    static OnlineStandIn* Get();
    static const std::string& Error();

    const OnlineConfig& Config() const { return mConfig; }
    const std::string& Dir() const { return mDir; }
    // Sets the service's fault mode for the following SQL replies ("none" to clear).
    bool SetFault(const char* mode);
    // Runs a statement on a database as the database's owner (the fixtures, the checks); the first
    // field of the first row.
    std::string Sql(const char* database, const char* statement, bool* ok = nullptr);
    // Makes (or replaces) an account whose password the service hashes; state and tries as the
    // users table keeps them.
    bool AddAccount(int64_t userId, const char* name, const char* email, const char* password,
                    const char* state = "1", const char* tries = "0", int64_t steamId = 0);
    // Opens a session for the account and installs it as the program's (as a login would).
    bool LogIn(int64_t userId);
    // The lifetime in seconds of the sessions opened from now on.
    bool SetSessionLifetime(int seconds);
    // The service's log of refused requests (a source's refusals of a kind: the first of a minute,
    // then their count; ForgetRefusals starts the count again).
    std::string Log() const;
    void ForgetRefusals();
    // The host's file of links (reset links, registrations' links).
    std::string Links() const;
    // Accounts made at once on the registration page (the host's choice), or only once the link
    // the host passes on to the address is followed (the default).
    bool SetOpenRegistration(bool open);
    // A request to the service as it stands (any headers, a POST when a body is given); the reply
    // text, empty when no reply came.
    std::string Request(const char* pathAndQuery, const std::vector<std::string>& headers,
                        const char* body = nullptr) const;
    std::string AccessHeader() const { return "X-Access-Token: " + mConfig.accessToken; }
    // Empties the three boards of table 11 (group 22, "Stourvale") and the accounts.
    void ClearStourvale();
    // The processor time the service's processes (its own and those it started) have used so far,
    // to the system's clock tick: what its requests cost it, whatever else the machine runs.
    std::chrono::nanoseconds ProcessorTime() const;

    ~OnlineStandIn();

private:
    OnlineStandIn() = default;
    bool Start();
    std::string Control(const char* path, const std::string& body) const;
    int mPid = -1;
    std::string mDir;
    std::string mControlKey;
    OnlineConfig mConfig;
};

// A service that takes connections and never answers: a socket listening on 127.0.0.1 that
// accepts nothing (the system completes the connections; no TLS handshake comes back). Settings
// for it, or for an address where nothing listens at all, with the given time limit.
class SilentService {
public:
    SilentService();
    ~SilentService();
    SilentService(const SilentService&) = delete;
    SilentService& operator=(const SilentService&) = delete;
    OnlineConfig Config(double timeoutSeconds) const;
    int Port() const { return mPort; }

private:
    int mFd = -1;
    int mPort = 0;
};
OnlineConfig ClosedServiceConfig(double timeoutSeconds);

// The application's leaderboard interface as the program sets it up, installed for a test, the
// player's user id read from userId; the frame step, the friends list and the tournament start
// clean.
struct InstalledLeaderboard {
    explicit InstalledLeaderboard(int64_t (*userId)());
    ~InstalledLeaderboard();
    CLumenorLeaderboardInterface lb;
};

// Skips the test (with the reason) when the stand-in cannot run here.
#define REQUIRE_STANDIN(service)                                                                             \
    OnlineStandIn* service = OnlineStandIn::Get();                                                           \
    if (!service) GTEST_FAIL() << "the online stand-in did not start: " << OnlineStandIn::Error();           \
    OnlineConfig_Set(service->Config())

#pragma once

#include "online/Leaderboard.h"
#include "online/WebClient.h"

#include <string>

// The stand-in web service of the online tests: tools/onlineservice/service.py with its own
// MariaDB server on a private data folder and socket, serving HTTPS on 127.0.0.1 with a
// certificate made for the run. Started on first use in a test process and stopped when the
// process ends; its settings are installed as the program's (OnlineConfig_Set).
class OnlineStandIn {
public:
    // The running service; null (and a reason in Error) when it could not start.
    static OnlineStandIn* Get();
    static const std::string& Error();

    const OnlineConfig& Config() const { return mConfig; }
    // Sets the service's fault mode for the following SQL replies ("none" to clear).
    bool SetFault(const char* mode);
    // Runs a statement on a database through the real client; the first field of the first row.
    std::string Sql(const char* database, const char* statement, bool* ok = nullptr);
    // Empties the three boards of table 11 (group 22, "Stourvale") and the accounts.
    void ClearStourvale();

    ~OnlineStandIn();

private:
    OnlineStandIn() = default;
    bool Start();
    int mPid = -1;
    std::string mDir;
    OnlineConfig mConfig;
};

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

#include "OnlineStandIn.h"

#include "host/Http.h"
#include "online/RemoteSql.h"
#include "online/TournamentManager.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace online_standin {

std::string gError;
std::unique_ptr<OnlineStandIn> gService;
bool gTried = false;

int Ignore(const char*, size_t, void*) {
    return 1;
}

// A folder on a memory file system when there is one: the database's files are made and synced
// there in a fraction of the time.
std::string MakeFolder() {
    const char* bases[] = {"/dev/shm", std::getenv("TMPDIR"), "/tmp"};
    for (const char* base : bases) {
        if (!base || access(base, W_OK) != 0) continue;
        std::string pattern = std::string(base) + "/pb-online-XXXXXX";
        if (mkdtemp(pattern.data())) return pattern;
    }
    return {};
}

} // namespace online_standin

const std::string& OnlineStandIn::Error() {
    return online_standin::gError;
}

OnlineStandIn* OnlineStandIn::Get() {
    if (!online_standin::gTried) {
        online_standin::gTried = true;
        std::unique_ptr<OnlineStandIn> service(new OnlineStandIn());
        if (service->Start()) online_standin::gService = std::move(service);
    }
    return online_standin::gService.get();
}

bool OnlineStandIn::Start() {
    mDir = online_standin::MakeFolder();
    if (mDir.empty()) {
        online_standin::gError = "no temporary folder";
        return false;
    }
    const std::string script = std::string(PB_SOURCE_DIR) + "/tools/onlineservice/service.py";
    const std::string config = mDir + "/online.cfg";
    int out[2];
    if (pipe(out) != 0) {
        online_standin::gError = "no pipe";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string dirArg = mDir, configArg = config;
    const char* argv[] = {"/usr/bin/python3", script.c_str(), "--dir", dirArg.c_str(), "--config",
                          configArg.c_str(),  "--timeout",    "3",     nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        online_standin::gError = std::string("cannot start python3: ") + std::strerror(rc);
        return false;
    }
    mPid = pid;
    // Waits for "ready PORT" (the first start of a database takes a few seconds).
    std::string line;
    pollfd pfd{out[0], POLLIN, 0};
    for (int waited = 0; waited < 120000 && line.find('\n') == std::string::npos;) {
        if (poll(&pfd, 1, 500) <= 0) {
            waited += 500;
            int status;
            if (waitpid(mPid, &status, WNOHANG) == mPid) {
                mPid = -1;
                break;
            }
            continue;
        }
        char buffer[256];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, size_t(n));
    }
    close(out[0]);
    if (line.rfind("ready ", 0) != 0) {
        online_standin::gError = "the service did not report ready (see " + mDir + "/mariadb.log)";
        return false;
    }
    std::ifstream file(config);
    std::stringstream text;
    text << file.rdbuf();
    mConfig = OnlineConfig_Parse(text.str().c_str());
    if (!mConfig.Complete()) {
        online_standin::gError = "the service wrote incomplete settings";
        return false;
    }
    return true;
}

OnlineStandIn::~OnlineStandIn() {
    if (mPid > 0) {
        kill(mPid, SIGTERM);
        int status;
        waitpid(mPid, &status, 0);
    }
    if (!mDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(mDir, ec);
    }
}

bool OnlineStandIn::SetFault(const char* mode) {
    HttpGetOptions options;
    options.caFile = mConfig.trustedCertificates.c_str();
    const std::string url = mConfig.serviceAddress + "/control?fault=" + mode;
    return Host_HttpGet(url.c_str(), options, online_standin::Ignore, nullptr) == kHttpOk;
}

std::string OnlineStandIn::Sql(const char* database, const char* statement, bool* ok) {
    OnlineLock lock(Online_ServiceMutex());
    std::string result;
    const bool connected = mySQLConnect(database);
    mySQLFreeResult();
    const bool sent = connected && mySQLQuery(statement);
    if (sent) {
        mySQLParseResult();
        if (const char* field = mySQLGetFieldString(0, 0)) result = field;
    }
    mySQLFreeResult();
    mySQLDisconnect();
    if (ok) *ok = sent;
    return result;
}

void OnlineStandIn::ClearStourvale() {
    for (const char* span : {"all", "week", "month"}) {
        const std::string statement = std::string("DELETE FROM sdm_Stourvale_") + span + "_fwd";
        Sql("leaderboards", statement.c_str());
    }
    Sql("leaderboards", "DELETE FROM users");
}

InstalledLeaderboard::InstalledLeaderboard(int64_t (*userId)()) {
    Leaderboard_SetUserIdSource(userId);
    lb.InitBoardTable();
    lb.mPlatform = "pc";
    lb.mGameKey = "sdm";
    Leaderboard_SetInstance(&lb);
    Leaderboard_ResetFrameState();
    LeaderboardFriendCount = 0;
    TournamentManager::GetInstance()->Reset();
}

InstalledLeaderboard::~InstalledLeaderboard() {
    Leaderboard_SetInstance(nullptr);
    Leaderboard_SetUserIdSource(nullptr);
    LeaderboardFriendCount = 0;
}

/*
 * Starts the online service as a child Python process for the tests and speaks to it over HTTPS on
 * loopback. The first call of Get() makes a folder, spawns the script there, waits for its ready
 * line, then reads the settings and the control key the service wrote; a failed start leaves its
 * reason for Error(). Control calls carry that key in a header and go out through the same
 * Request() as a player's calls, while logs and links are read straight from the folder. The
 * remaining types stand in for a service that does not answer or does not listen, and install a
 * leaderboard in the program's global state for as long as they live.
 */
#include "OnlineStandIn.h"

#include "host/Http.h"
#include "online/OnlineSession.h"
#include "online/RemoteSql.h"
#include "online/TournamentManager.h"
#include "support/ChildWait.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace online_standin {

std::string gError;
// Owns the running service; Get() hands out the bare pointer, which is good only until this is
// reset.
std::unique_ptr<OnlineStandIn> gService;
bool gFailed = false; // a start that failed is not tried again

// Appends, so a reply that arrives in several pieces ends up whole in the string passed as
// context.
int Collect(const char* piece, size_t length, void* context) {
    static_cast<std::string*>(context)->append(piece, length);
    return 1;
}

// A form value, percent-encoded.
std::string Form(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Taken as unsigned char: a negative char would be out of range for isalnum and would index
    // kHex below zero. The byte 0xCE gives 12 and 14, so "%CE"; a space becomes "%20", not "+".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// A folder on a memory file system when there is one: the database's files are made and synced
// there in a fraction of the time.
std::string MakeFolder() {
    const char* bases[] = {"/dev/shm", std::getenv("TMPDIR"), "/tmp"};
    for (const char* base : bases) {
        // TMPDIR may be unset, which leaves a null entry here.
        if (!base || access(base, W_OK) != 0) continue;
        std::string pattern = std::string(base) + "/pb-online-XXXXXX";
        // mkdtemp writes the chosen name over the X's in place, so pattern is the folder's path
        // afterwards. The folder gets mode 0700.
        if (mkdtemp(pattern.data())) return pattern;
    }
    return {};
}

} // namespace online_standin

const std::string& OnlineStandIn::Error() {
    return online_standin::gError;
}

OnlineStandIn* OnlineStandIn::Get() {
    // Started at its first use, and afresh after a test stopped it (to see the program without its
    // service), so that the tests after that one find it running in whatever order they run.
    if (!online_standin::gService && !online_standin::gFailed) {
        // Held locally until Start() succeeds, so gService is never a half-started service. On
        // failure the destructor ends the child, if there is one, and removes the folder.
        std::unique_ptr<OnlineStandIn> service(new OnlineStandIn());
        if (service->Start())
            online_standin::gService = std::move(service);
        else
            online_standin::gFailed = true;
    }
    return online_standin::gService.get();
}

bool OnlineStandIn::Start() {
    mDir = online_standin::MakeFolder();
    if (mDir.empty()) {
        online_standin::gError = "no temporary folder";
        return false;
    }
    const std::string script = std::string(PB_SOURCE_DIR) + "/tools/onlineservice/standin.py";
    const std::string config = mDir + "/online.cfg";
    int out[2];
    if (pipe(out) != 0) {
        online_standin::gError = "no pipe";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end, which is how its ready line gets
    // here.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string dirArg = mDir, configArg = config;
    // The tests read what the service answers, not how soon: a request on a busy machine (the
    // program under the sanitizers, the service and its database sharing the processors) may take
    // seconds, so the program waits up to 30 s. Time limits are tried against services of their own
    // (SilentService, ClosedServiceConfig).
    const char* argv[] = {"/usr/bin/python3", script.c_str(), "--dir", dirArg.c_str(), "--config",
                          configArg.c_str(),  "--timeout",    "30",    nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy of the write end left open, read() below would not see the end of the pipe
    // when the child exits.
    close(out[1]);
    // posix_spawn returns the error number itself, so rc and not errno is turned into text.
    if (rc != 0) {
        close(out[0]);
        online_standin::gError = std::string("cannot start python3: ") + std::strerror(rc);
        return false;
    }
    // From here on the destructor stops the child, also when a later step of the start fails.
    mPid = pid;
    // Waits for "ready PORT" (the first start of a database takes a few seconds).
    std::string line;
    pollfd pfd{out[0], POLLIN, 0};
    // Only polls that bring no data add to waited, so the limit is 240 quiet half seconds, not two
    // minutes by the clock.
    for (int waited = 0; waited < 120000 && line.find('\n') == std::string::npos;) {
        if (poll(&pfd, 1, 500) <= 0) {
            waited += 500;
            int status;
            if (waitpid(mPid, &status, WNOHANG) == mPid) {
                // The child has ended and been reaped; its number may now belong to another
                // process, which the destructor must not signal.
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
    // The port in the line is not used: the address comes from the settings file read next.
    if (line.rfind("ready ", 0) != 0) {
        online_standin::gError = "the service did not report ready (see " + mDir + "/mariadb.log)";
        return false;
    }
    std::ifstream file(config);
    std::stringstream text;
    text << file.rdbuf();
    mConfig = OnlineConfig_Parse(text.str().c_str());
    std::ifstream keyFile(mDir + "/control.key");
    std::getline(keyFile, mControlKey);
    if (!mConfig.Complete()) {
        online_standin::gError = "the service wrote incomplete settings";
        return false;
    }
    return true;
}

std::chrono::nanoseconds OnlineStandIn::ProcessorTime() const {
    // Of every process of the service's tree (its web workers hash the passwords): /proc/PID/stat
    // gives the parent (field 4) and the user and system times (fields 14 and 15, in clock ticks).
    std::map<int, std::pair<int, long long>> processes; // pid: parent, ticks
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename().string();
        if (pid.empty() || !std::isdigit(static_cast<unsigned char>(pid[0]))) continue;
        // A process may end between the listing and this read; its text is then empty, no ')' is
        // found and it is skipped.
        std::ifstream file(entry.path() / "stat");
        std::stringstream whole;
        whole << file.rdbuf();
        const std::string stat = whole.str();
        // The command name stands in parentheses and may itself hold spaces or ')', so fields are
        // counted from the last one. In "812 (a) b) S 40" the state is S and the parent 40.
        const size_t name = stat.rfind(')');
        if (name == std::string::npos) continue;
        std::istringstream fields(stat.substr(name + 1));
        std::string state;
        int parent = 0;
        fields >> state >> parent;
        std::string skipped;
        // Skips fields 5 to 13, which leaves the stream at field 14.
        for (int field = 5; field < 14; ++field) fields >> skipped;
        long long user = 0, system = 0;
        fields >> user >> system;
        processes[std::atoi(pid.c_str())] = {parent, user + system};
    }
    long long ticks = 0;
    for (const auto& [pid, process] : processes) {
        int at = pid;
        // Climbs from each process to its parents until it meets mPid. With mPid 20, process 40
        // under 30 under 20 goes 40, 30, 20 and is counted, and mPid counts itself at once. A
        // parent not in the map gives 0 and ends the climb; the limit of 64 ends it even if
        // entries read at different moments form a loop.
        for (int depth = 0; depth < 64 && at > 1 && at != mPid; ++depth) {
            const auto up = processes.find(at);
            at = up == processes.end() ? 0 : up->second.first;
        }
        if (mPid > 0 && at == mPid) ticks += process.second;
    }
    const long tick = sysconf(_SC_CLK_TCK);
    // At 100 ticks a second, 7 ticks are 70,000,000 ns, so differences come in steps of 10 ms. The
    // time of a process that has ended is no longer in the sum, so two readings compare well only
    // while the same processes live.
    return std::chrono::nanoseconds(ticks * 1000000000LL / (tick > 0 ? tick : 100));
}

OnlineStandIn::~OnlineStandIn() {
    // The child is stopped before its folder is removed, since it keeps its files there.
    if (mPid > 0) {
        kill(mPid, SIGTERM);
        child_wait::WaitForChild(mPid, 60);
    }
    if (!mDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(mDir, ec);
    }
}

std::string OnlineStandIn::Request(const char* pathAndQuery, const std::vector<std::string>& headers,
                                   const char* body) const {
    std::vector<const char*> lines;
    // These pointers lead into the caller's strings, which have to outlive the request below.
    for (const std::string& h : headers) lines.push_back(h.c_str());
    HttpGetOptions options;
    options.caFile = mConfig.trustedCertificates.c_str();
    options.headers = lines.data();
    options.headerCount = lines.size();
    options.body = body;
    options.bodyLength = body ? std::strlen(body) : 0;
    std::string reply;
    const std::string url = mConfig.serviceAddress + pathAndQuery;
    // A failed request gives an empty string, dropping whatever had arrived, so callers cannot
    // tell it from an empty answer.
    if (Host_HttpGet(url.c_str(), options, online_standin::Collect, &reply) != kHttpOk) return {};
    return reply;
}

std::string OnlineStandIn::Control(const char* path, const std::string& body) const {
    return Request(path, {"X-Control-Key: " + mControlKey}, body.empty() ? nullptr : body.c_str());
}

bool OnlineStandIn::SetFault(const char* mode) {
    // The mode goes into the query as it is, so it must need no percent-encoding.
    return Control((std::string("/control?fault=") + mode).c_str(), "") == "ok";
}

std::string OnlineStandIn::Sql(const char* database, const char* statement, bool* ok) {
    using online_standin::Form;
    const std::string reply =
        Control("/control/sql", "database=" + Form(database) + "&statement=" + Form(statement));
    // The reply "ok\n3" gives "3". A failed statement and one without a result both give an empty
    // string; only ok tells them apart.
    const bool done = reply.rfind("ok\n", 0) == 0;
    if (ok) *ok = done;
    return done ? reply.substr(3) : std::string();
}

bool OnlineStandIn::AddAccount(int64_t userId, const char* name, const char* email, const char* password,
                               const char* state, const char* tries, int64_t steamId) {
    using online_standin::Form;
    const std::string id = std::to_string(userId);
    // The other identities are derived from the number, so they differ between accounts: 601 gets
    // fb601, gc601 and tok601. Free text is encoded, since an '&' in a name would otherwise start
    // a new form field.
    return Control("/control/account", "userid=" + id + "&name=" + Form(name) + "&email=" + Form(email) +
                                           "&password=" + Form(password) + "&state=" + Form(state) +
                                           "&tries=" + Form(tries) + "&fbid=fb" + id + "&gcid=gc" + id +
                                           "&token=tok" + id + "&steamid=" + std::to_string(steamId)) == "ok";
}

bool OnlineStandIn::LogIn(int64_t userId) {
    const std::string reply = Control("/control/session", "userid=" + std::to_string(userId));
    std::istringstream lines(reply);
    std::string status, token, lifetime;
    std::getline(lines, status);
    std::getline(lines, token);
    std::getline(lines, lifetime);
    // The answer is three lines: status, a token of 64 characters, and the lifetime. Any other
    // status or token length leaves the program's current session as it was.
    if (status != "ok" || token.size() != 64) return false;
    OnlineSession_Set(userId, token, std::stoll(lifetime));
    return true;
}

bool OnlineStandIn::SetSessionLifetime(int seconds) {
    return Control(("/control/lifetime?seconds=" + std::to_string(seconds)).c_str(), "") == "ok";
}

std::string OnlineStandIn::Log() const {
    // Read afresh at each call, so a test can poll for new lines; a file that cannot be opened
    // gives an empty string.
    std::ifstream file(mDir + "/service.log");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void OnlineStandIn::ForgetRefusals() {
    Sql("leaderboards", "DELETE FROM Service.refusals");
}

std::string OnlineStandIn::Links() const {
    std::ifstream file(mDir + "/links");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool OnlineStandIn::SetOpenRegistration(bool open) {
    return Control(open ? "/control/registration?open=1" : "/control/registration?open=0", "") == "ok";
}

void OnlineStandIn::ClearStourvale() {
    for (const char* span : {"all", "week", "month"}) {
        const std::string statement = std::string("DELETE FROM sdm_Stourvale_") + span + "_fwd";
        Sql("leaderboards", statement.c_str());
    }
    Sql("leaderboards", "DELETE FROM users");
}

namespace online_standin {

// Settings of a service at a port of 127.0.0.1 (its token, key and IV any of the right form).
OnlineConfig LoopbackConfig(int port, double timeoutSeconds) {
    OnlineConfig c;
    c.serviceAddress = "https://127.0.0.1:" + std::to_string(port);
    c.accessToken = std::string(64, 'A');
    c.cipherKey = std::string(32, 'k');
    c.cipherIv = std::string(16, 'v');
    c.timeoutSeconds = timeoutSeconds;
    return c;
}

} // namespace online_standin

SilentService::SilentService() {
    mFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    // Port 0 lets the system choose a free one, which getsockname then tells. Nothing accepts: the
    // system itself completes connections up to the backlog, so a client connects and then waits
    // for an answer until its own timeout.
    if (mFd < 0 || bind(mFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(mFd, 64) != 0 ||
        getsockname(mFd, reinterpret_cast<sockaddr*>(&a), &length) != 0)
        return;
    mPort = ntohs(a.sin_port);
}

SilentService::~SilentService() {
    if (mFd >= 0) close(mFd);
}

OnlineConfig SilentService::Config(double timeoutSeconds) const {
    return online_standin::LoopbackConfig(mPort, timeoutSeconds);
}

OnlineConfig ClosedServiceConfig(double timeoutSeconds) {
    // A port that was free a moment ago: nothing listens there.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    // Used when no free port could be found out.
    int port = 1;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0)
        port = ntohs(a.sin_port);
    // The socket was bound but never listened, and closing it gives the port back.
    if (fd >= 0) close(fd);
    return online_standin::LoopbackConfig(port, timeoutSeconds);
}

InstalledLeaderboard::InstalledLeaderboard(int64_t (*userId)()) {
    Leaderboard_SetUserIdSource(userId);
    lb.InitBoardTable();
    lb.mPlatform = "pc";
    lb.mGameKey = "sdm";
    // Installed by address once its table and keys are set; lb must stay in place until the
    // destructor takes it out again.
    Leaderboard_SetInstance(&lb);
    Leaderboard_ResetFrameState();
    LeaderboardFriendCount = 0;
    TournamentManager::GetInstance()->Reset();
}

InstalledLeaderboard::~InstalledLeaderboard() {
    // The requests still on their way end before the interface they use.
    OnlineJobs_Finish();
    // The session belongs to the whole program, so it is dropped here to keep the next test from
    // starting logged in.
    OnlineSession_Forget();
    // Cleared before the member lb is destroyed, so the global pointer does not outlive it.
    Leaderboard_SetInstance(nullptr);
    Leaderboard_SetUserIdSource(nullptr);
    LeaderboardFriendCount = 0;
}

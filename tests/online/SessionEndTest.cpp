// How a session ends: a lifetime the service gives as large as it likes, a log-out the service
// confirms or does not, a second login, the login's refusals with the tries left and the wait, and
// the program's end after online play (the leaderboard interface and the reply buffers torn down
// in a child that exits as the program does).
#include "OnlineStandIn.h"

#include "engine/Log.h"
#include "gui/GUIManager.h"
#include "menus/CMenuManager.h"
#include "menus/MenuIds.h"
#include "menus/MenuServices.h"
#include "menus/screens/GenericOverlay.h"
#include "online/FriendsList.h"
#include "online/Leaderboard.h"
#include "online/LoginScreens.h"
#include "online/OnlineServices.h"
#include "online/OnlineSession.h"
#include "online/RemoteSql.h"
#include "online/WebClient.h"
#include "platform/SaveFiles.h"
#include "support/ChildWait.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace online_standin {
extern std::unique_ptr<OnlineStandIn> gService;
} // namespace online_standin

namespace session_end_test {
constexpr const char* kNoLeakCheck = "PB_SESSION_END_CHILD";
} // namespace session_end_test

// The leak checker asks this at the process's end: the exit test's child runs without it.
extern "C" int __lsan_is_turned_off() {
    return std::getenv(session_end_test::kNoLeakCheck) ? 1 : 0;
}

namespace session_end_test {

const std::string kToken(64, 'c');

std::string SessionPath() {
    char folder[1024];
    return std::string(GetSaveDirectory(folder, sizeof folder)) + "OnlineSession.txt";
}

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The log lines written while it lives.
struct LogCapture {
    LogCapture() : saved(GetLogStream()), file(std::tmpfile()) { SetLogStream(file); }
    ~LogCapture() {
        SetLogStream(saved);
        std::fclose(file);
    }
    std::string Text() {
        std::fflush(file);
        std::rewind(file);
        std::string text;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
        return text;
    }
    FILE* saved;
    FILE* file;
};

// A lifetime at or near the end of 64-bit time lasts until then: the session stands, is sent and
// survives a store and a load.
TEST(SessionEnd, ALifetimeUpToTheEndOfTimeKeepsTheSession) {
    for (const int64_t lifetime : {INT64_MAX, INT64_MAX - 1, int64_t(1) << 62}) {
        SCOPED_TRACE(lifetime);
        OnlineSession_Set(77, kToken, lifetime);
        EXPECT_EQ(OnlineSession_UserId(), 77);
        EXPECT_EQ(OnlineSession_Header(), "Authorization: Bearer " + kToken);
        ASSERT_EQ(OnlineSession_Save(), 1);
        OnlineSession_Forget();
        ASSERT_EQ(OnlineSession_Load(), 1);
        EXPECT_EQ(OnlineSession_UserId(), 77);
    }
    // None at all, or a negative one, is over at once.
    for (const int64_t lifetime : {int64_t(0), int64_t(-5), INT64_MIN}) {
        OnlineSession_Set(77, kToken, lifetime);
        EXPECT_EQ(OnlineSession_UserId(), 0) << lifetime;
    }
    OnlineSession_Forget();
    OnlineSession_Remove();
}

// The login's refusals: the word, and the number some carry (the tries left after a wrong
// password, the seconds to wait); the old word for an unknown address is still understood.
TEST(SessionEnd, TheLoginReadsTheTriesLeftAndTheWait) {
    const struct {
        const char* reply;
        int answer;
        int64_t number;
    } cases[] = {
        {"refused\nbad_password\n2\n", kOnlineLoginBadPassword, 2},
        {"refused\nbad_password\n1\n", kOnlineLoginBadPassword, 1},
        {"refused\nbad_password\n", kOnlineLoginBadPassword, -1},
        {"refused\nbad_password\nmany\n", kOnlineLoginBadPassword, -1},
        {"refused\ntoo_many_tries\n300\n", kOnlineLoginTooManyTries, 300},
        {"refused\ntoo_many_tries\n-3\n", kOnlineLoginTooManyTries, -1},
        {"refused\nbusy\n2\n", kOnlineLoginBusy, 2},
        {"refused\nbad_email\n", kOnlineLoginBadEmail, -1},
        {"refused\nnot_activated\n4\n", kOnlineLoginNotActivated, -1},
        {"ok\n1\n", kOnlineLoginNoAnswer, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        int64_t number = 99;
        EXPECT_EQ(OnlineSession_ReadRefusal(c.reply, &number), c.answer);
        EXPECT_EQ(number, c.number);
    }
    // What the player reads: a warning before the last try, the wait and where to reset.
    const std::string reset = "https://h/login/resetPassword.php";
    EXPECT_EQ(LoginMenu_FailureText(kOnlineLoginBadPassword, 2, reset), kLoginBadPassword);
    const std::string last = LoginMenu_FailureText(kOnlineLoginBadPassword, 1, reset);
    EXPECT_EQ(last.rfind(kLoginBadPassword, 0), 0u);
    EXPECT_NE(last.find("One try is left"), std::string::npos) << last;
    const struct {
        int64_t seconds;
        const char* wait;
    } waits[] = {{1, "1 second "},   {45, "45 seconds"},  {300, "5 minutes"},
                 {301, "6 minutes"}, {86400, "24 hours"}, {-1, "a while"}};
    for (const auto& w : waits) {
        const std::string text = LoginMenu_FailureText(kOnlineLoginTooManyTries, w.seconds, reset);
        EXPECT_NE(text.find(std::string("wait ") + w.wait), std::string::npos) << text;
        EXPECT_NE(text.find(reset), std::string::npos) << text;
        EXPECT_EQ(text.find("administrator"), std::string::npos);
    }
    // A busy service is told in the online messages' words for it, with its seconds: nothing was
    // wrong with the password.
    const struct {
        int64_t seconds;
        const char* when;
    } busy[] = {{2, "in 2 seconds."}, {1, "in 1 second."}, {600, "in 10 minutes."}, {-1, "in a moment."}};
    for (const auto& b : busy) {
        const std::string text = LoginMenu_FailureText(kOnlineLoginBusy, b.seconds, reset);
        EXPECT_EQ(text, Online_BusyText(b.seconds));
        EXPECT_NE(text.find(std::string(" is busy: try again ") + b.when), std::string::npos) << text;
        EXPECT_EQ(text.find("password"), std::string::npos) << text;
    }
    EXPECT_EQ(Online_FailureText(kOnlineBusy), Online_BusyText(-1));
    EXPECT_EQ(WebReply_ErrorAnswer("error: too many requests"), kOnlineBusy);
}

// A login with the right password gives the install a device token, kept in the save folder for its
// owner's eyes only (never in the log) and through log-outs, and sent with the later logins: a
// stranger's wrong passwords from the same address hold that install's logins back no more. A new
// install (no token) waits as the stranger does.
TEST(SessionEnd, TheInstallsDeviceTokenLetsItsOwnerPastAStrangersFailures) {
    REQUIRE_STANDIN(service);
    service->Sql("leaderboards", "DELETE FROM users");
    service->Sql("leaderboards", "DELETE FROM Service.login_limits");
    ASSERT_TRUE(service->AddAccount(5252, "Dot", "dot@x.org", "dot's password"));
    char folder[1024];
    const std::string path = std::string(GetSaveDirectory(folder, sizeof folder)) + "OnlineDevice.txt";
    std::filesystem::remove(path);
    std::string device;
    {
        LogCapture log;
        ASSERT_EQ(OnlineSession_Login("dot@x.org", "dot's password").answer, kOnlineLoginOk);
        const std::string kept = ReadAll(path);
        ASSERT_EQ(kept.rfind("device=", 0), 0u) << kept;
        device = kept.substr(7, 64);
        ASSERT_EQ(device.find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_EQ(log.Text().find(device), std::string::npos);
    }
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(OnlineSession_LogOut(), 1);
    EXPECT_EQ(ReadAll(path).substr(7, 64), device) << "kept at log-out";
    // A stranger at the same address tries passwords until logins from there must wait.
    for (int i = 0; i < 3; ++i)
        service->Request("/login/session.php", {service->AccessHeader()}, "email=dot%40x.org&password=guess");
    EXPECT_EQ(OnlineSession_Login("dot@x.org", "dot's password").answer, kOnlineLoginOk);
    EXPECT_EQ(ReadAll(path).substr(7, 64), device) << "the same install";
    OnlineSession_LogOut();
    std::filesystem::remove(path);
    EXPECT_EQ(OnlineSession_Login("dot@x.org", "dot's password").answer, kOnlineLoginTooManyTries);
    OnlineSession_Forget();
    service->Sql("leaderboards", "DELETE FROM Service.login_limits");
}

// Create Account and Reset Password show the address to open whether or not a browser opened it,
// and log the page.
TEST(SessionEnd, WithoutABrowserThePageAddressIsShown) {
    const OnlineConfig saved = OnlineConfig_Get();
    OnlineConfig config;
    config.serviceAddress = "https://games.example:8443";
    OnlineConfig_Set(config);
    static int browsers;
    browsers = 0; // a run of its own each time the test runs
    for (const bool browser : {false, true}) {
        SCOPED_TRACE(browser ? "with a browser" : "without a browser");
        MenuServiceHooks hooks{};
        int (*open)(const char*) = [](const char*) { return 0; };
        if (browser) open = [](const char*) { return ++browsers, 1; };
        hooks.openExternal = open;
        MenuServices_SetHooks(&hooks);
        RegisterOnlineMenuCallbacks();
        const struct {
            const char* callback;
            const char* address;
        } pages[] = {{"CreateAccountCB", "https://games.example:8443/login/register.php"},
                     {"ResetPasswordCB", "https://games.example:8443/login/resetPassword.php"}};
        for (const auto& page : pages) {
            LogCapture log;
            gGenericOverlay.mainText[0] = '\0';
            GUIManager::Instance()->FindPressCallback(page.callback).CallPress();
            EXPECT_NE(std::string(gGenericOverlay.mainText).find(page.address), std::string::npos)
                << gGenericOverlay.mainText;
            EXPECT_NE(log.Text().find(page.address), std::string::npos) << log.Text();
        }
        MenuServices_SetHooks(nullptr);
    }
    EXPECT_EQ(browsers, 2);
    OnlineConfig_Set(saved);
    GUIManager::Instance()->RemoveAllUIs();
    GUIManager::Shutdown(); // with the callbacks registered
}

// A log-out waits for the service's word: confirmed, the token is dead there; not confirmed (the
// service away), the player is told; either way nothing of the session stays on this machine. A
// second login ends the first session, and its stored file keeps no older token beside it.
TEST(SessionEnd, LogOutAndASecondLoginEndTheSessionOnTheService) {
    REQUIRE_STANDIN(service);
    service->Sql("leaderboards", "DELETE FROM users");
    ASSERT_TRUE(service->AddAccount(5151, "Lou", "lou@x.org", "lou's password"));
    auto tokenNow = [] { return OnlineSession_Header().substr(22); };
    auto known = [&](const std::string& token) {
        return service->Request("/h2h/match.php?opponent=1",
                                {service->AccessHeader(), "Authorization: Bearer " + token}) !=
               "error: session required";
    };
    ASSERT_EQ(OnlineSession_Login("lou@x.org", "lou's password").answer, kOnlineLoginOk);
    ASSERT_EQ(OnlineSession_Save(), 1);
    const std::string first = tokenNow();
    ASSERT_TRUE(known(first));
    ASSERT_EQ(OnlineSession_Login("lou@x.org", "lou's password").answer, kOnlineLoginOk);
    ASSERT_EQ(OnlineSession_Save(), 1);
    const std::string second = tokenNow();
    EXPECT_FALSE(known(first)) << "the first session outlived the second login";
    EXPECT_TRUE(known(second));
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(SessionPath()).parent_path()))
        EXPECT_EQ(ReadAll(entry.path().string()).find(first), std::string::npos) << entry.path();

    EXPECT_EQ(OnlineSession_LogOut(), 1);
    EXPECT_FALSE(known(second));
    EXPECT_FALSE(std::filesystem::exists(SessionPath()));

    // The service away: the log-out says so, and the player is told once the menus rest.
    ASSERT_EQ(OnlineSession_Login("lou@x.org", "lou's password").answer, kOnlineLoginOk);
    ASSERT_EQ(OnlineSession_Save(), 1);
    const std::string third = tokenNow();
    OnlineConfig away = service->Config();
    away.serviceAddress = "https://127.0.0.1:1";
    OnlineConfig_Set(away);
    {
        LogCapture log;
        Online_LogOut();
        EXPECT_EQ(OnlineSession_UserId(), 0) << "forgotten here at once";
        OnlineJobs_Finish(); // the service is asked on the online worker
        EXPECT_NE(log.Text().find("did not confirm the log-out"), std::string::npos) << log.Text();
    }
    EXPECT_EQ(OnlineSession_UserId(), 0);
    EXPECT_FALSE(std::filesystem::exists(SessionPath()));
    CMenuManager* menus = CMenuManager::Instance();
    menus->mCurrentState = menus->mNextState = MENU_TYPE_MAIN_MENU;
    Online_UpdateFrame();
    EXPECT_EQ(menus->mNextState, MENU_TYPE_GENERIC_OVERLAY);
    EXPECT_STREQ(gGenericOverlay.mainText, kLogOutUnconfirmed);
    menus->mCurrentState = menus->mNextState = 0;
    OnlineConfig_Set(service->Config());
    EXPECT_TRUE(known(third)) << "the service was not reached";
}

// The program's end after online play: a friend added (the interface stays connected, the reply
// buffer full), then the exit handlers run, with and without the orderly end before them. The
// child ends with 0 and no sanitizer report.
TEST(SessionEnd, TheProgramEndsCleanlyAfterOnlinePlay) {
    REQUIRE_STANDIN(service);
    service->Sql("leaderboards", "DELETE FROM users");
    service->Sql("leaderboards", "DELETE FROM friends");
    ASSERT_TRUE(service->AddAccount(6161, "Ada", "ada@x.org", "ada's password"));
    ASSERT_TRUE(service->AddAccount(6162, "Bo", "bo@x.org", "bo's password"));
    for (const bool orderly : {false, true}) {
        SCOPED_TRACE(orderly ? "Online_Shutdown first" : "the exit handlers only");
        const std::string errors = std::filesystem::temp_directory_path() / "pb-online-exit-stderr.txt";
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) dup2(fd, 2);
            // As the program runs, without the leak check (what lives until the process ends is no
            // leak; a forked child also misses the parent's other threads, which hold memory).
            setenv(kNoLeakCheck, "1", 1);
            Leaderboard_SetUserIdSource([]() -> int64_t { return 6161; });
            if (!service->LogIn(6161)) _exit(3);
            Online_Install();
            AddFriendByName("Bo");
            OnlineJobs_Finish();
            if (std::strcmp(gGenericOverlay.mainText, "Friend Added") != 0) _exit(4);
            // A read whose result stays for its screen, as the leaderboards' pages do.
            {
                OnlineLock lock(Online_ServiceMutex());
                mySQLConnect("leaderboards");
                if (!mySQLQuery("SELECT COUNT(*) FROM friends WHERE userid=6161 AND marked=0;")) _exit(5);
            }
            if (Leaderboard_Instance()->mConnected != 1 || gWebReply.text.capacity() < 16) _exit(6);
            if (orderly) Online_Shutdown();
            // The stand-in is the parent's: the child's exit leaves it running.
            online_standin::gService.release();
            std::exit(0);
        }
        int status = 0;
        ASSERT_TRUE(child_wait::WaitForChild(child, 240, &status))
            << "the child did not end: " << ReadAll(errors);
        const std::string report = ReadAll(errors);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << ": " << report;
        EXPECT_EQ(report.find("Sanitizer"), std::string::npos) << report;
        if (!HasFailure()) std::filesystem::remove(errors);
    }
}

} // namespace session_end_test

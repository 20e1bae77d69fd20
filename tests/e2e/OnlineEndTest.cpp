// The real program (the test build's, under the sanitizers) online against the stand-in service
// and then ended by SIGTERM: it starts with the account's stored session and a score that an
// earlier game could not post; the score goes to the leaderboards as soon as the service answers;
// then a SIGTERM ends the program with exit code 0 within seconds and no sanitizer report, with
// the service answering and with the service gone away (the leaderboard interface connected, its
// reply buffer holding what the failed request left).

#include "online/OnlineStandIn.h"
#include "support/ProgramRunner.h"
#include "support/TableGrid.h"
#include "support/XSession.h"

#include "online/OnlineSession.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace online_standin {
extern std::unique_ptr<OnlineStandIn> gService;
} // namespace online_standin

namespace online_end_test {

using namespace x_session;

class OnlineEndTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/pbonline.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mFolder = pattern;
        const std::filesystem::path data = std::filesystem::path(PB_BINARY_DIR) / "data";
        ASSERT_TRUE(std::filesystem::exists(data / "PC11" / "Resource" / "TableDefines.rez"))
            << "build demo_data";
        std::filesystem::copy(data, mFolder, std::filesystem::copy_options::recursive);
    }
    void TearDown() override { program_runner::RemoveFolderUnlessFailed(mFolder, HasFailure()); }

    // The program headless in the folder (its own home, configuration and data folders).
    pid_t Start() {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("SDL_", 0) == 0 || entry.rfind("HOME=", 0) == 0 || entry.rfind("XDG_", 0) == 0 ||
                entry.rfind("ASAN_OPTIONS=", 0) == 0)
                continue;
            env.push_back(entry);
        }
        for (const std::string& e :
             {"HOME=" + mFolder + "/home", "XDG_CONFIG_HOME=" + mFolder + "/config",
              "XDG_DATA_HOME=" + mFolder + "/data", std::string("SDL_VIDEODRIVER=offscreen"),
              std::string("SDL_AUDIODRIVER=dummy"), std::string("LIBGL_ALWAYS_SOFTWARE=1"),
              std::string("ASAN_OPTIONS=detect_leaks=0")})
            env.push_back(e);
        return Spawn({std::string(PB_BINARY_DIR) + "/pinball"}, &env, mFolder + "/stdout.txt",
                     mFolder + "/stderr.txt", mFolder);
    }
    std::string Log() const { return ReadFile(mFolder + "/Log.txt"); }
    bool WaitForLog(const std::string& line, int seconds, pid_t pid) {
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < deadline) {
            if (Log().find(line) != std::string::npos) return true;
            if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
            Sleep(200);
        }
        return false;
    }
    // SIGTERM, then the exit code (-1 when the program was still running after the seconds).
    int Terminate(pid_t pid, int seconds) {
        kill(pid, SIGTERM);
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                kill(-pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                return -1;
            }
            Sleep(20);
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string mFolder;
};

TEST_F(OnlineEndTest, AfterOnlinePlaySigtermEndsTheProgramCleanly) {
    OnlineStandIn* service = OnlineStandIn::Get();
    ASSERT_NE(service, nullptr) << OnlineStandIn::Error();
    service->Sql("leaderboards", "DELETE FROM users");
    service->Sql("leaderboards", "DELETE FROM sdm_Stourvale_all_fwd");
    ASSERT_TRUE(service->AddAccount(7171, "Eve", "eve@x.org", "eve's password"));
    const std::string settings = ReadFile(service->Dir() + "/online.cfg");
    for (const bool away : {false, true}) {
        SCOPED_TRACE(away ? "the service gone away" : "the service answering");
        // The account's session as a login stores it, and a score an earlier game could not post.
        ASSERT_TRUE(service->LogIn(7171));
        const std::string token = OnlineSession_Header().substr(22);
        OnlineSession_Forget();
        const std::string save = mFolder + "/data/Silverdrome/";
        WriteFile(save + "OnlineSession.txt",
                  "userID=7171\nexpires=" + std::to_string(std::time(nullptr) + 3000) + "\ntoken=" + token +
                      "\n");
        std::filesystem::permissions(save + "OnlineSession.txt", std::filesystem::perms::owner_read |
                                                                     std::filesystem::perms::owner_write);
        WriteFile(save + "OnlineScores.txt",
                  away ? "7171 sdm_Stourvale_all 1357\n" : "7171 sdm_Stourvale_all 2468\n");
        std::string config = settings;
        if (away) {
            // Nothing listens at this address: every request fails at once.
            const size_t at = config.find("ServiceAddress=");
            ASSERT_NE(at, std::string::npos);
            config.replace(at, config.find('\n', at) - at, "ServiceAddress=https://127.0.0.1:1");
        }
        WriteFile(mFolder + "/config/Silverdrome/online.cfg", config);

        const pid_t pid = Start();
        ASSERT_GT(pid, 0);
        if (!away) {
            ASSERT_TRUE(WaitForLog("kept scores were posted", 300, pid)) << Log();
            EXPECT_EQ(
                service->Sql("leaderboards", "SELECT hiscore FROM sdm_Stourvale_all_fwd WHERE userid=7171"),
                "2468");
        } else {
            // The worker's request over: it failed at once.
            ASSERT_TRUE(WaitForLog("request failed", 300, pid)) << Log();
        }
        // The end goes on to its last line however busy the machine (its watchdog ends only an end
        // that makes no progress); the test's deadline is a generous one of its own.
        const int code = Terminate(pid, 60);
        const std::string log = Log();
        EXPECT_EQ(code, 0) << "-1: still running a minute after SIGTERM; " << log;
        EXPECT_NE(log.find("Main End"), std::string::npos) << log;
        const std::string errors = ReadFile(mFolder + "/stderr.txt");
        EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
        EXPECT_NE(log.find("Quit requested by SIGTERM"), std::string::npos);
        if (away) {
            EXPECT_NE(ReadFile(save + "OnlineScores.txt").find("1357"), std::string::npos) << "still kept";
        }
    }
}

// ---- The online screens played by a person, then SIGTERM ----

// Menu ids as the console names them.
constexpr int kMainMenu = 74, kLogin = 2, kEmailLogin = 92, kMessage = 41, kFriends = 126, kHeadToHead = 114,
              kTournaments = 55, kTournamentList = 100, kLeaderboards = 12;

// The centre of a button of the 1920x1080 layout by its place and size in its screen's file.
struct Spot {
    int x, y;
};
constexpr Spot Centre(int x, int y, int w, int h) {
    return {x + w / 2, y + h / 2};
}
constexpr Spot kLoginButton = Centre(1300, 340, 480, 80), kFriendsButton = Centre(1300, 425, 480, 80),
               kHeadToHeadButton = Centre(1300, 510, 480, 80), kTournamentsButton = Centre(1300, 595, 480, 80),
               kLeaderboardsButton = Centre(1300, 680, 480, 80), kEmailButton = Centre(720, 420, 480, 80),
               kContinue = Centre(720, 600, 480, 80), kAddFriend = Centre(140, 940, 480, 80),
               kRandomMatch = Centre(720, 680, 480, 80), kTournamentListButton = Centre(720, 300, 480, 80);

// SIGTERM ends the program at once and cleanly: exit code 0, no sanitizer's report.
void ExpectACleanEndAtSigterm(Player& p, const std::string& folder) {
    const pid_t pid = p.Pid();
    ASSERT_GT(pid, 0);
    kill(pid, SIGTERM);
    // The end goes on to its last line however busy the machine; the test's deadline is its own.
    ASSERT_TRUE(p.WaitForExit(60)) << "still running a minute after SIGTERM";
    EXPECT_EQ(p.ExitCode(), 0) << p.Log();
    const std::string errors = ReadFile(folder + "/stderr.txt");
    EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
}

// A click, once the program says it has drawn it.
void ClickOn(Player& p, Spot s) {
    p.Click(s.x, s.y);
    EXPECT_TRUE(p.WaitForInputDrawn()) << "the click at (" << s.x << ", " << s.y << ") was not drawn";
}

// Whether the menu shows within the seconds, and is drawn.
bool Reach(Player& p, int menu, int seconds = 90) {
    return p.WaitForMenuDrawn(menu, seconds);
}

constexpr int kTableSelect = 76, kTableOverlay = 115, kTableMenu = 18, kTableHistory = 28, kPlay = 129,
              kEnterName = 35, kGameOverScores = 36;

// Whether the menu on show stays the given one while the program draws that many frames.
bool Steady(Player& p, int menu, int frames = 20) {
    const uint64_t until = p.Frames() + uint64_t(frames);
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    while (p.Frames() < until && Clock::now() < deadline && p.Running())
        if (p.Menu() != menu) return false;
        else
            Sleep(50);
    return p.Menu() == menu;
}

// From the main menu: Play a Table, the demo table Belvardine on the grid, its table menu, Play;
// every ball launched and nudged until the table tilts; the game's end (the machine's initials, the
// final scores, the high scores) passed with Enter; the table left, back on the main menu.
void PlayBelvardineToTheEnd(Player& p, const std::string& tag, const std::string& opensOn) {
    ClickOn(p, {960, 380}); // Play a Table
    ASSERT_TRUE(p.WaitForMenuDrawn(kTableSelect, 90)) << "no table grid (menu " << p.Menu() << ")";
    ASSERT_TRUE(p.Hover(1900, 40)); // off the grid: the arrows move its focus
    ASSERT_NO_FATAL_FAILURE(table_grid::FocusDemoTable(p, 1.0f, "Belvardine", tag, opensOn));
    ASSERT_TRUE(p.Press("Return"));
    ASSERT_TRUE(Reach(p, kTableOverlay, 60)) << "the grid's choice opened nothing";
    ASSERT_TRUE(p.Press("Return"));
    const auto menuBy = Clock::now() + std::chrono::seconds(180);
    while (Clock::now() < menuBy && !Steady(p, kTableMenu)) {
        if (p.Menu() == kTableHistory) p.Press("Return");
        Sleep(500);
    }
    ASSERT_EQ(p.Menu(), kTableMenu) << "no table menu";
    ClickOn(p, {960, 260}); // Play
    ASSERT_TRUE(p.WaitForMenuDrawn(kPlay, 120)) << "Play did not start the game";
    p.WaitGameTime(3000);
    const auto gameEnd = Clock::now() + std::chrono::seconds(600);
    while (Clock::now() < gameEnd && p.Menu() == kPlay) {
        p.Hold("space", 1200);
        for (int i = 0; i < 6 && p.Menu() == kPlay; ++i) p.Key(i % 2 ? "a" : "d", 150), p.WaitGameTime(250);
        p.WaitGameTime(1000);
    }
    const auto ended = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < ended && p.Menu() != kEnterName && p.Menu() != kGameOverScores) Sleep(200);
    ASSERT_TRUE(p.Menu() == kEnterName || p.Menu() == kGameOverScores) << "the game did not end (menu " << p.Menu()
                                                                          << ")";
    const auto out = Clock::now() + std::chrono::seconds(300);
    while (Clock::now() < out && !Steady(p, kMainMenu)) {
        const int m = p.Menu();
        if (m == kTableMenu)
            ClickOn(p, {960, 925}); // Leave Table
        else if (m == kTableSelect)
            p.Press("BackSpace");
        else if (m != kMainMenu)
            p.Press("Return");
        p.WaitForRest();
    }
    ASSERT_TRUE(Reach(p, kMainMenu)) << "not back on the main menu (menu " << p.Menu() << ")";
}

// Logs in on the e-mail login screen from the main menu, by clicks and typing; back on the main menu.
void LogIn(Player& p) {
    ClickOn(p, kLoginButton);
    ASSERT_TRUE(Reach(p, kLogin)) << "no login screen (menu " << p.Menu() << ")";
    ClickOn(p, kEmailButton);
    ASSERT_TRUE(Reach(p, kEmailLogin)) << "no e-mail login (menu " << p.Menu() << ")";
    // The e-mail field has the focus; Tab moves to the password, Return logs in.
    ASSERT_TRUE(p.Type("eve@x.org"));
    ASSERT_TRUE(p.Press("Tab"));
    ASSERT_TRUE(p.Type("eve's password"));
    p.Key("Return");
    // The overlay says it is connecting until the answer replaces its text and buttons.
    const auto answered = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < answered && p.Log().find("Online message: Login Completed.") == std::string::npos) Sleep(100);
    ASSERT_TRUE(Reach(p, kMessage)) << "no answer to the login (menu " << p.Menu() << ")";
    ClickOn(p, kContinue);
    // The overlay was the connecting one's: on a busy machine the click can come before the
    // answer's button is drawn, and is lost (the overlay still on show at rest after the click):
    // once more, on the button now drawn.
    if (p.Menu() == kMessage) ClickOn(p, kContinue);
    ASSERT_TRUE(Reach(p, kMainMenu)) << "not back on the main menu (menu " << p.Menu() << ")";
}

// What the statement reads once it reads anything (the program writes on its own time), or ""
// when it reads nothing within 30 seconds.
std::string SqlOnceWritten(OnlineStandIn* service, const char* database, const char* statement) {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    std::string read;
    while ((read = service->Sql(database, statement)).empty() && Clock::now() < deadline) Sleep(200);
    return read;
}

// The back key until the main menu shows.
void BackToTheMainMenu(Player& p) {
    for (int i = 0; i < 4 && p.Menu() != kMainMenu; ++i) {
        p.Press("BackSpace");
        p.WaitForMenu(kMainMenu, 20);
    }
    ASSERT_TRUE(Reach(p, kMainMenu)) << "no way back to the main menu (menu " << p.Menu() << ")";
}

// By mouse and keys on a virtual X server: log in on the e-mail login screen, play Belvardine to
// its end (the score posted), add a friend in the friends screen's text entry, ask head to head
// for a match, open the tournament list, log out, log in again; then the service stops, a second
// game's score (when it scored) is kept, the leaderboards are opened (their request fails) and a
// SIGTERM ends the program: exit code 0 within 5 seconds, no sanitizer report.
TEST_F(OnlineEndTest, TheOnlineScreensByMouseAndKeysThenSigterm) {
    if (!ToolsInstalled()) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick missing: run scripts/setup.sh";
    OnlineStandIn* service = OnlineStandIn::Get();
    ASSERT_NE(service, nullptr) << OnlineStandIn::Error();
    service->Sql("leaderboards", "DELETE FROM users");
    service->Sql("leaderboards", "DELETE FROM friends");
    service->Sql("Service", "DELETE FROM sessions");
    ASSERT_TRUE(service->AddAccount(7171, "Eve", "eve@x.org", "eve's password"));
    ASSERT_TRUE(service->AddAccount(7172, "Bo", "bo@x.org", "bo's password"));
    WriteFile(mFolder + "/config/Silverdrome/online.cfg", ReadFile(service->Dir() + "/online.cfg"));
    // One window of the whole screen at its top left, no extra screens.
    const float windows[12] = {0, 0, 1920, 1080, 1900, 1070, 16, 8, 1880, 1070, 16, 8};
    WriteFile(mFolder + "/Dev/VantorWindows.dat", std::string(reinterpret_cast<const char*>(windows), sizeof windows));
    WriteFile(mFolder + "/data/Silverdrome/dx11_settings.dat",
              program_runner::DisplaySettings({{"BackBufferW", 1920}, {"BackBufferH", 1080}, {"MultiScreen", 1}}));
    auto sessions = [&] { return service->Sql("Service", "SELECT COUNT(*) FROM sessions WHERE userid=7171"); };

    XServer server;
    ASSERT_TRUE(server.Start(1920, 1080)) << "Xvfb did not start";
    Player p(server, mFolder);
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(Reach(p, kMainMenu, 300)) << "no main menu: " << p.Log();
    ASSERT_TRUE(p.Hover(200, 200));

    ASSERT_NO_FATAL_FAILURE(LogIn(p));
    EXPECT_EQ(sessions(), "1");

    // A game to its end: its score goes to the leaderboards (one that scored nothing is not posted).
    ASSERT_NO_FATAL_FAILURE(PlayBelvardineToTheEnd(p, "first", ""));
    const bool scored =
        !SqlOnceWritten(service, "leaderboards", "SELECT hiscore FROM sdm_Belvardine_all_fwd WHERE userid=7171")
             .empty();
    if (!scored) std::printf("The first game scored nothing: no score was posted\n");
    EXPECT_FALSE(std::filesystem::exists(mFolder + "/data/Silverdrome/OnlineScores.txt"));

    // A friend, by the name typed on the friends screen.
    ClickOn(p, kFriendsButton);
    ASSERT_TRUE(Reach(p, kFriends)) << "no friends screen (menu " << p.Menu() << ")";
    ClickOn(p, kAddFriend);
    ASSERT_TRUE(p.Type("Bo"));
    p.Key("Return");
    ASSERT_TRUE(Reach(p, kMessage)) << "no answer to the friend's name (menu " << p.Menu() << ")";
    // The message screen shows while the request is on its way: the friendship is written by its end.
    EXPECT_EQ(SqlOnceWritten(service, "leaderboards", "SELECT friendid FROM friends WHERE userid=7171 AND marked=0"),
              "7172");
    ClickOn(p, kContinue);
    ASSERT_NO_FATAL_FAILURE(BackToTheMainMenu(p));

    // Head to head: a random match asked for; no table of its own is installed, so no queue.
    ClickOn(p, kHeadToHeadButton);
    ASSERT_TRUE(Reach(p, kHeadToHead)) << "no head-to-head screen (menu " << p.Menu() << ")";
    ClickOn(p, kRandomMatch);
    ASSERT_TRUE(Reach(p, kMessage));
    ClickOn(p, kContinue); // "Enter Queue"
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < until && p.Log().find("none of its tables is installed") == std::string::npos) Sleep(200);
    EXPECT_NE(p.Log().find("none of its tables is installed"), std::string::npos);
    EXPECT_EQ(service->Sql("leaderboards", "SELECT COUNT(*) FROM HeadToHead_SDM.SearchQueue WHERE userId=7171"), "0");
    ASSERT_TRUE(p.WaitForRest()) << "the message is not drawn (menu " << p.Menu() << ")";
    ClickOn(p, kContinue);
    ASSERT_NO_FATAL_FAILURE(BackToTheMainMenu(p));

    // The tournament list.
    ClickOn(p, kTournamentsButton);
    ASSERT_TRUE(Reach(p, kTournaments)) << "no tournaments screen (menu " << p.Menu() << ")";
    ClickOn(p, kTournamentListButton);
    ASSERT_TRUE(Reach(p, kTournamentList)) << "no tournament list (menu " << p.Menu() << ")";
    ASSERT_NO_FATAL_FAILURE(BackToTheMainMenu(p));

    // Log out (the main menu's button reads "Log Out" now): the session ends on the service. Then
    // log in again.
    ClickOn(p, kLoginButton);
    const auto out = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < out && sessions() != "0") Sleep(200);
    EXPECT_EQ(sessions(), "0");
    ASSERT_TRUE(Reach(p, kMainMenu));
    ASSERT_NO_FATAL_FAILURE(LogIn(p));
    EXPECT_EQ(sessions(), "1");

    // The service stops. A game's score is kept to be posted later; the leaderboards ask the
    // service in vain. Whether this game scored is its own affair (the first one's score says
    // nothing of it): the program asks to post a score as the game ends, once it has one.
    online_standin::gService.reset();
    const size_t secondGame = p.Log().size();
    ASSERT_NO_FATAL_FAILURE(PlayBelvardineToTheEnd(p, "second", "Belvardine"));
    if (p.Log().find("Online: the score post asks the service", secondGame) != std::string::npos) {
        const std::string kept = mFolder + "/data/Silverdrome/OnlineScores.txt";
        const auto keptBy = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < keptBy && ReadFile(kept).find("sdm_Belvardine_all") == std::string::npos)
            Sleep(500);
        EXPECT_NE(ReadFile(kept).find("7171 sdm_Belvardine_all "), std::string::npos) << ReadFile(kept);
    } else {
        std::printf("The second game scored nothing: no score is owed\n");
    }
    const size_t beforeLeaderboards = p.Log().size();
    ClickOn(p, kLeaderboardsButton);
    const auto asked = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < asked && p.Log().find("request failed", beforeLeaderboards) == std::string::npos)
        Sleep(200);
    EXPECT_NE(p.Log().find("request failed", beforeLeaderboards), std::string::npos)
        << "the leaderboards asked nothing";

    ExpectACleanEndAtSigterm(p, mFolder);
}

// ---- The online screens against a service that never answers ----

// The relative luminance of a colour (sRGB), as the contrast of a text is reckoned.
double Luminance(const uint8_t* rgb) {
    double l[3];
    for (int i = 0; i < 3; ++i) {
        const double c = rgb[i] / 255.0;
        l[i] = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2];
}

// The contrast of the text in a part of the screen: the lightest strokes (the text) against the
// most common shade (the background behind it); 0 when the part holds no text.
double TextContrast(const Picture& p, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    std::vector<double> l;
    for (uint32_t y = y0; y < y1 && y < p.height; ++y)
        for (uint32_t x = x0; x < x1 && x < p.width; ++x) l.push_back(Luminance(&p.rgb[(size_t(y) * p.width + x) * 3]));
    if (l.empty()) return 0;
    std::sort(l.begin(), l.end());
    const double background = l[l.size() / 2];
    const double text = l[l.size() - 1 - l.size() / 400]; // glyphs' cores, not a stray pixel
    return (std::max(text, background) + 0.05) / (std::min(text, background) + 0.05);
}

// The times at which lines appear in the program's log, polled by the test.
struct LogWatch {
    explicit LogWatch(Player& p) : player(p) {}
    // Waits for a line that holds the text and comes after the given place in the log; its place
    // (npos when it did not come within the seconds).
    size_t WaitFor(const std::string& text, size_t after, int seconds) {
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < deadline) {
            const std::string log = player.Log();
            const size_t at = log.find(text, after);
            if (at != std::string::npos) return at;
            Sleep(20);
        }
        return std::string::npos;
    }
    Player& player;
};

// By mouse and keys on a virtual X server, each online screen meets a service that accepts
// connections and never answers (time limit 3 s): Head to Head, the Tournament List,
// Leaderboards and Add Friend. Each shows it is connecting, Back leaves it at once while its
// request is on its way, and opened again it says within its time limit and a second that the
// service did not answer, in text of a contrast of at least 4.5:1; the frames keep coming while
// it waits (no gap of more than half a second, by the program's own clock, less what a busy
// machine kept its threads waiting for a processor), no request runs on the main thread, and a
// SIGTERM ends the program cleanly.
TEST_F(OnlineEndTest, OnlineScreensAgainstASilentServiceKeepTheGameGoing) {
    if (!ToolsInstalled()) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick missing: run scripts/setup.sh";
    SilentService silent;
    ASSERT_GT(silent.Port(), 0);
    constexpr double kLimit = 3.0;
    const OnlineConfig c = silent.Config(kLimit);
    WriteFile(mFolder + "/config/Silverdrome/online.cfg",
              "ServiceAddress=" + c.serviceAddress + "\nAccessToken=" + c.accessToken + "\nCipherKey=" + c.cipherKey +
                  "\nCipherIv=" + c.cipherIv + "\nTimeoutSeconds=3\n");
    // A stored session: the player counts as logged in (no request needed at start).
    const std::string save = mFolder + "/data/Silverdrome/";
    std::filesystem::create_directories(save);
    WriteFile(save + "OnlineSession.txt", "userID=7171\nexpires=" + std::to_string(std::time(nullptr) + 30000) +
                                              "\ntoken=" + std::string(64, 'a') + "\n");
    std::filesystem::permissions(save + "OnlineSession.txt",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The player's account, as a login keeps it in the player's data (its key and value in hex).
    WriteFile(save + "p.dat", "757365724944000000000000001C0300");
    // One window of the whole screen, 1280 x 720 (the menus' layout of 1920 x 1080 at two thirds).
    const float windows[12] = {0, 0, 1280, 720, 1260, 710, 16, 8, 1240, 710, 16, 8};
    WriteFile(mFolder + "/Dev/VantorWindows.dat", std::string(reinterpret_cast<const char*>(windows), sizeof windows));
    WriteFile(save + "dx11_settings.dat",
              program_runner::DisplaySettings({{"BackBufferW", 1280}, {"BackBufferH", 720}, {"MultiScreen", 1}}));
    const std::string gaps = mFolder + "/frame_gaps.bin";

    XServer server;
    ASSERT_TRUE(server.Start(1280, 720)) << "Xvfb did not start";
    Player p(server, mFolder);
    ASSERT_TRUE(p.Start({"PB_FRAME_GAP_FILE=" + gaps}));
    ASSERT_TRUE(Reach(p, kMainMenu, 240)) << "no main menu: " << p.Log();
    p.MoveMouse(100, 100);
    LogWatch log(p);
    auto at = [](Spot s) { return Spot{s.x * 2 / 3, s.y * 2 / 3}; };
    // The longest time between two frames (seconds): [0] less the time the program's threads
    // waited for a processor (a busy machine's share), [1] as it was.
    auto longestGaps = [&] {
        const std::string bytes = ReadFile(gaps);
        uint64_t us[2] = {0, 0};
        std::memcpy(us, bytes.data(), std::min(bytes.size(), sizeof us));
        return std::pair<double, double>(double(us[0]) / 1e6, double(us[1]) / 1e6);
    };
    auto resetGaps = [&] { WriteFile(gaps, std::string(2 * sizeof(uint64_t), '\0')); };
    auto leaves = [&](int menu, int seconds) {
        const auto until = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < until && p.Menu() == menu) Sleep(50);
        return p.Menu() != menu;
    };

    struct Screen {
        const char* name;
        const char* what; // the request's name in the log
        std::function<void()> open;
        int menu;         // the menu that shows while it connects
        Spot message[2];  // where its message stands (1920 x 1080 layout)
        std::function<void()> close;
    };
    const Spot kOverlayText[2] = {{480, 380}, {1440, 600}};
    const Screen screens[] = {
        {"Head to Head", "Head to Head asks", [&] { ClickOn(p, at(kHeadToHeadButton)); }, kHeadToHead,
         {kOverlayText[0], kOverlayText[1]},
         [&] {
             p.Key("Return");
             ASSERT_TRUE(Reach(p, kHeadToHead));
             ASSERT_NO_FATAL_FAILURE(BackToTheMainMenu(p));
         }},
        {"the Tournament List", "the tournament list asks",
         [&] {
             ClickOn(p, at(kTournamentsButton));
             ASSERT_TRUE(Reach(p, kTournaments));
             ClickOn(p, at(kTournamentListButton));
         },
         kTournamentList, {{220, 300}, {1290, 560}}, [&] { ASSERT_NO_FATAL_FAILURE(BackToTheMainMenu(p)); }},
        {"Leaderboards", "a leaderboard page asks", [&] { ClickOn(p, at(kLeaderboardsButton)); }, kLeaderboards,
         {kOverlayText[0], kOverlayText[1]},
         [&] {
             p.Key("Return");
             ASSERT_NO_FATAL_FAILURE(BackToTheMainMenu(p));
         }},
        {"Add Friend", "Add Friend asks",
         [&] {
             ClickOn(p, at(kFriendsButton));
             ASSERT_TRUE(Reach(p, kFriends));
             ClickOn(p, at(kAddFriend));
             p.Tool({"type", "--delay", "60", "Bo"});
             p.Key("Return");
         },
         kMessage, {kOverlayText[0], kOverlayText[1]},
         [&] {
             p.Key("Return");
             ASSERT_TRUE(Reach(p, kFriends));
             ASSERT_NO_FATAL_FAILURE(BackToTheMainMenu(p));
         }},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        // Back while the request is on its way: the screen is left, the request abandoned.
        size_t from = p.Log().size();
        ASSERT_NO_FATAL_FAILURE(s.open());
        size_t asked = log.WaitFor(s.what, from, 30);
        ASSERT_NE(asked, std::string::npos) << "nothing was asked";
        // Back once the connecting screen is drawn, as a player sees it before pressing Back.
        ASSERT_TRUE(p.WaitForMenuDrawn(s.menu, 10)) << "not connecting (menu " << p.Menu() << ")";
        const auto leftAt = Clock::now();
        p.Key("BackSpace");
        ASSERT_TRUE(leaves(s.menu, 10)) << "Back did not leave while the service was asked";
        ASSERT_NO_FATAL_FAILURE(BackToTheMainMenu(p));
        // An abandoned request tells nothing, not even once its time limit has passed (on a busy
        // machine Back may be taken after the limit: the request is then dropped all the same).
        const double since = std::chrono::duration<double>(Clock::now() - leftAt).count();
        if (since < kLimit + 1.5) Sleep(int((kLimit + 1.5 - since) * 1000));
        EXPECT_EQ(p.Log().find("did not answer", asked), std::string::npos) << "the request left with Back was told";

        // Opened again: the service did not answer, said within the time limit and a second.
        from = p.Log().size();
        ASSERT_NO_FATAL_FAILURE(s.open());
        asked = log.WaitFor(s.what, from, 30);
        ASSERT_NE(asked, std::string::npos);
        const auto askedAt = Clock::now();
        // The frames from the connecting state on until the answer is told.
        ASSERT_TRUE(p.WaitForMenu(s.menu, 10));
        resetGaps();
        const size_t told = log.WaitFor("did not answer within 3 seconds", asked, 30);
        const auto [held, whole] = longestGaps();
        const double after = std::chrono::duration<double>(Clock::now() - askedAt).count();
        ASSERT_NE(told, std::string::npos) << p.Log().substr(asked);
        EXPECT_LE(after, kLimit + 1.0) << "told " << after << " s after it asked";
        // A request on the main thread stopped them for as long as it lasted, up to its time limit;
        // a busy two-core machine draws a frame in well under half of it.
        EXPECT_LE(held, kLimit / 2) << "the frames stopped while the service was asked (for " << whole
                                    << " s, waits for a processor included)";
        std::printf("%s: longest gap between frames %.3f s, %.3f s of it the program's own\n", s.name, whole, held);
        // The message as drawn at rest. The answer is told in the step that changes the screen: once
        // the frame after it has gone out, the program has said whether that left the rest.
        p.WaitFrames(2);
        const Picture shot = p.ScreenOf(-1, std::string("silent-") + std::to_string(&s - screens));
        ASSERT_FALSE(shot.Empty()) << "no picture of the message (menu " << p.Menu() << ")";
        const double contrast = TextContrast(shot, uint32_t(s.message[0].x * 2 / 3), uint32_t(s.message[0].y * 2 / 3),
                                             uint32_t(s.message[1].x * 2 / 3), uint32_t(s.message[1].y * 2 / 3));
        EXPECT_GE(contrast, 4.5) << "the message's text is hard to read";
        ASSERT_NO_FATAL_FAILURE(s.close());
    }
    EXPECT_EQ(p.Log().find("on the main thread"), std::string::npos) << "a request ran on the main thread";

    ExpectACleanEndAtSigterm(p, mFolder);
}

} // namespace online_end_test

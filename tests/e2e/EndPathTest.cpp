// Every way a desktop ends a program, in every state a player can leave it in. The real program
// (the test build's) runs on a virtual X server of the test's own without a window manager,
// started as a desktop starts it (the signals at their defaults, its output in files); keys and
// clicks take it into a state; then one cause of its end comes: the close message a window
// manager sends to its window (WM_DELETE_WINDOW), SIGTERM, SIGINT, SIGHUP, or the X server's end
// (and, in the main menu and during a load, the close message to its hidden window).
// Each time the program ends within five seconds of its own time (the time its main thread did
// not wait for a processor), with exit code 0 (1 for the lost display), the cause's line once in
// its log and, for a close, nothing there that says the main thread waits on the display, its
// progress on disk (in play, what it owes: the table's history seen, the table last
// played; at the machine's initials, the game's score in the high scores, and kept for the
// leaderboards), no sanitizer report, and its save folder free.
//
// Before, the close message to one of its windows was lost, SIGHUP ended it on the spot with
// nothing saved, a lost display during a table's load was noticed only at the load's end, an end
// on a busy machine was cut by a watchdog with exit code 1, and an end at the initials lost the
// game's score; and later an end on a menu was said, most times, to come while the main thread
// waited on the display (the window system's news it took after the close on its way to the end).
//
// An end also comes while the display holds the main thread, in play and at the initials: its
// frame's present blocks for 10 s (a software renderer under a heavy load, a display that answers
// late), or its X server is stopped (SIGSTOP) and answers nothing. What is owed is saved all the
// same, within seconds, and the exit code is the end's (0). Before, the end waited for the frame to
// be drawn, and its watchdog cut it with exit code 1 and nothing saved.
//
// One test per state, each a shard of its own that runs beside the others; the causes one after
// the other, each with a start of its own. The test goes on when the program says it is there (the
// menu its console names, the lines of its log, the input it has drawn), never after a pause. The
// cause comes as soon as the state shows: during the screen's fade where it has one. A table's
// load is caught by stopping the program (SIGSTOP) once its log names the first of the table's
// objects; the cause comes while it is stopped, and the clock starts when it goes on.

#include "online/OnlineStandIn.h"
#include "support/ProgramRunner.h"
#include "support/WindowClose.h"
#include "support/XSession.h"

#include "host/FolderLock.h"
#include "menus/MenuSave.h"
#include "platform/SaveFiles.h"
#include "table/CPBSaveData.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace end_path_test {

using namespace x_session;

constexpr int kTitle = 3, kMainMenu = 74, kTableSelect = 76, kTableOverlay = 115, kTableMenu = 18,
              kTableHistory = 28, kPlay = 129, kPause = 40, kEnterName = 35, kNotice = 41,
              kGameOverScores = 36;
constexpr int kBelvardine = 61;                           // the first demo table, on which the grid opens
constexpr const char* kProgress = "736176652E646174.dat"; // "save.dat" hex-encoded

enum class Cause {
    kClose,
    kCloseHidden,
    kSigterm,
    kSigint,
    kSighup,
    kServerEnd,
    kWhileADrawBlocks,
    kServerStopped
};
enum class State {
    kTitle,
    kMainMenu,
    kGrid,
    kLoad,
    kPlay,
    kPause,
    kInitials,
    kMessageBox,
    kOnlineWait,
    kTestMode
};

struct CauseCase {
    Cause cause;
    const char* name;
    int signal; // 0: none
    int exitCode;
};
const CauseCase kCauses[] = {
    {Cause::kClose, "the close message", 0, 0},
    {Cause::kSigterm, "SIGTERM", SIGTERM, 0},
    {Cause::kSigint, "SIGINT", SIGINT, 0},
    {Cause::kSighup, "SIGHUP", SIGHUP, 0},
    {Cause::kServerEnd, "the X server's end", 0, 1},
    // What a tool that walks the windows of the program's process, or a desktop's log-out, may
    // send first: the close to its hidden window (the one that carries the GL context). From the
    // close on it takes the way of the close on show; it is sent where the program takes it in
    // its own ways: the run loop's (the main menu) and between a load's steps.
    {Cause::kCloseHidden, "the close message to its hidden window", 0, 0},
};

// SIGTERM while the display holds the main thread.
const CauseCase kSlowEnds[] = {
    {Cause::kWhileADrawBlocks, "SIGTERM while a frame's present blocks for 10 s", SIGTERM, 0},
    {Cause::kServerStopped, "SIGTERM with the X server stopped", SIGTERM, 0},
};

// The line that names the cause in the log.
std::string CauseLine(const CauseCase& c, const XServer& server) {
    switch (c.cause) {
    case Cause::kClose:
    case Cause::kCloseHidden:
        return "Quit requested by the window's close";
    case Cause::kServerEnd:
        return "Display lost: the connection to the X server " + server.Display() + " broke";
    default:
        return std::string("Quit requested by ") + (c.signal == SIGINT   ? "SIGINT"
                                                    : c.signal == SIGHUP ? "SIGHUP"
                                                                         : "SIGTERM");
    }
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// The time each thread of a process has waited for a processor so far (nanoseconds, by thread
// id), from the kernel's schedstat; empty when the process is gone.
std::map<long long, long long> RunQueueWaits(pid_t pid) {
    std::map<long long, long long> waits;
    std::error_code error;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        const std::string text = ReadFile(task.path().string() + "/schedstat");
        long long run = 0, wait = -1;
        if (std::sscanf(text.c_str(), "%lld %lld", &run, &wait) == 2)
            waits[std::atoll(task.path().filename().c_str())] = wait;
    }
    return waits;
}

// The longest time any one thread waited for a processor between the two readings (a thread new
// since the first waited from its start): how long a busy machine held the program's end back,
// whichever thread carried it (the last one out tears the process's memory down).
long long LongestWaitBetween(const std::map<long long, long long>& before,
                             const std::map<long long, long long>& after) {
    long long longest = 0;
    for (const auto& [tid, wait] : after) {
        const auto was = before.find(tid);
        longest = std::max(longest, wait - (was == before.end() ? 0 : was->second));
    }
    return longest;
}

class EndPathTest : public testing::Test {
protected:
    void SetUp() override {
        if (!ToolsInstalled()) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick missing: run scripts/setup.sh";
    }

    std::string Save(const std::string& name) const { return mFolder + "/data/Silverdrome/" + name; }

    // A progress block the game takes, with a high score of its own, one ball a game (a game ends
    // at the first ball lost) and high scores of Belvardine that any score beats (its machine asks
    // for initials at every game's end).
    static std::string Progress() {
        CPBSaveData::Reset();
        PBSaveImage* s = CPBSaveData::Image();
        s->ballsPerGame = 1;
        s->highScores[100].entries[0].score = 424242424ull;
        std::memcpy(s->highScores[100].entries[0].initials, "QAZ", 3);
        for (int i = 0; i < kHighScoreEntries; ++i) {
            s->highScores[kBelvardine].entries[i].score = uint64_t(5 - i);
            std::memcpy(s->highScores[kBelvardine].entries[i].initials, "OLD", 3);
        }
        return std::string(reinterpret_cast<const char*>(SaveBlock_Data()), kSaveBlockSize);
    }

    // The folder of one start: the demo data, one small window filling a small screen, the
    // progress, and what the state needs (a progress file cut short beside the save before it:
    // the notice at the start; the online settings of a service that never answers).
    void MakeFolder(State state, const SilentService& service) {
        char pattern[] = "/tmp/pbend.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mFolder = pattern;
        ASSERT_TRUE(program_runner::CopyDemoData(mFolder)) << "build the target demo_data";
        WriteFile(Save("dx11_settings.dat"),
                  program_runner::DisplaySettings(
                      {{"BackBufferW", 960}, {"BackBufferH", 540}, {"MultiScreen", 1}}));
        const float windows[12] = {0, 0, 960, 540, 940, 530, 16, 8, 920, 530, 16, 8};
        WriteFile(mFolder + "/Dev/VantorWindows.dat",
                  std::string(reinterpret_cast<const char*>(windows), sizeof windows));
        mProgress = Progress();
        if (state == State::kMessageBox) {
            WriteFile(Save(std::string(kProgress) + ".prev"), mProgress);
            WriteFile(Save(kProgress), mProgress.substr(0, 1000));
        } else {
            WriteFile(Save(kProgress), mProgress);
        }
        if (state == State::kOnlineWait || state == State::kInitials) {
            // A stored session (the player counts as logged in) and a service that takes the
            // connection and never answers within the request's long time limit.
            const OnlineConfig c = service.Config(100);
            WriteFile(mFolder + "/config/Silverdrome/online.cfg",
                      "ServiceAddress=" + c.serviceAddress + "\nAccessToken=" + c.accessToken +
                          "\nCipherKey=" + c.cipherKey + "\nCipherIv=" + c.cipherIv +
                          "\nTimeoutSeconds=100\n");
            WriteFile(Save("OnlineSession.txt"),
                      "userID=7171\nexpires=" + std::to_string(std::time(nullptr) + 30000) +
                          "\ntoken=" + std::string(64, 'a') + "\n");
            std::filesystem::permissions(Save("OnlineSession.txt"), std::filesystem::perms::owner_read |
                                                                        std::filesystem::perms::owner_write);
            WriteFile(Save("p.dat"), "757365724944000000000000001C0300");
        }
    }

    // Whether the menu stays the given one while the program draws that many frames.
    static bool Steady(Player& p, int menu, int frames = 20) {
        const uint64_t until = p.Frames() + uint64_t(frames);
        const auto deadline = Clock::now() + std::chrono::seconds(120);
        while (p.Frames() < until && Clock::now() < deadline && p.Running())
            if (p.Menu() != menu)
                return false;
            else
                Sleep(20);
        return p.Menu() == menu;
    }

    // Waits for a line of the log that holds the text.
    static bool WaitForLog(Player& p, const std::string& text, int seconds) {
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < deadline && p.Running()) {
            if (p.Log().find(text) != std::string::npos) return true;
            Sleep(10);
        }
        return p.Log().find(text) != std::string::npos;
    }

    // Takes the program into the state by keys and clicks; *stopped tells that it was left
    // stopped (SIGSTOP) in the middle of a table's load.
    void Reach(Player& p, State state, bool* stopped) {
        *stopped = false;
        ASSERT_TRUE(p.WaitForMenu(kTitle, 240)) << "no title: " << p.Log();
        if (state == State::kTitle) return;
        if (state == State::kMessageBox) {
            const auto deadline = Clock::now() + std::chrono::seconds(240);
            while (Clock::now() < deadline && p.Running() &&
                   !(p.Menu() == kNotice && p.Log().find("Notice shown: ") != std::string::npos))
                Sleep(20);
            ASSERT_EQ(p.Menu(), kNotice) << "no notice: " << p.Log();
            return;
        }
        if (state == State::kMainMenu) {
            ASSERT_TRUE(p.WaitForMenu(kMainMenu, 240)) << "no main menu: " << p.Log();
            return;
        }
        ASSERT_TRUE(p.WaitForMenuDrawn(kMainMenu, 240)) << "no main menu: " << p.Log();
        if (state == State::kTestMode) {
            ASSERT_TRUE(p.Press("F10")) << "F10 was not drawn";
            return;
        }
        if (state == State::kOnlineWait) {
            // Leaderboards, in the menu's column (the upright layout of a small window), drawn
            // while the service is asked.
            p.Click(480, 412);
            ASSERT_TRUE(WaitForLog(p, "a leaderboard page asks", 60)) << "nothing was asked: " << p.Log();
            ASSERT_TRUE(p.WaitFrames(2, 60));
            return;
        }
        p.MoveMouse(950, 530); // off the grid: the keys move its focus
        p.Key("Return");
        ASSERT_TRUE(p.WaitForMenu(kTableSelect, 60)) << "no table grid (menu " << p.Menu() << ")";
        if (state == State::kGrid) return;
        ASSERT_TRUE(p.WaitForMenuDrawn(kTableSelect, 60));
        p.Key("Return"); // the grid opens on the first demo table
        ASSERT_TRUE(p.WaitForMenuDrawn(kTableOverlay, 60)) << "the grid's choice opened nothing";
        p.Key("Return");
        if (state == State::kLoad) {
            // Stopped once the load reads the table's objects, before it is through: the program
            // stops itself as it writes that line (PB_STOP_AT).
            ASSERT_TRUE(p.WaitForSelfStop(120)) << "no load: " << p.Log();
            *stopped = true;
            ASSERT_EQ(p.Log().find("Emulation Core Initialized"), std::string::npos)
                << "the load was through before the program stopped";
            return;
        }
        // Past the table's history (its first visit) to the table menu, once that stays on show.
        const auto by = Clock::now() + std::chrono::seconds(180);
        while (Clock::now() < by && !Steady(p, kTableMenu)) {
            if (p.Menu() == kTableHistory) p.Press("Return");
            Sleep(20);
        }
        ASSERT_EQ(p.Menu(), kTableMenu) << "no table menu";
        p.Key("Return"); // Play
        ASSERT_TRUE(p.WaitForMenuDrawn(kPlay, 120)) << "Play did not start the game";
        p.Hold("space", 800); // the plunger: a ball in play
        if (state == State::kPlay) return;
        if (state == State::kPause) {
            p.Key("Escape");
            ASSERT_TRUE(p.WaitForMenu(kPause, 60)) << "Esc did not pause (menu " << p.Menu() << ")";
            return;
        }
        // The game's one ball: launched and nudged, a nudge every few frames, until the table tilts
        // and it drains. A ball that drained before it scored ends at the final scores, with no
        // high score to enter: Continue leads back to the table menu, and the next game is played.
        for (int game = 0; game < 3; ++game) {
            const auto gameEnd = Clock::now() + std::chrono::seconds(300);
            while (Clock::now() < gameEnd && p.Running() && p.Menu() == kPlay) {
                p.Hold("space", 1200);
                for (int i = 0; i < 12 && p.Menu() == kPlay; ++i)
                    p.Key(i % 2 ? "a" : "d", 150), p.WaitGameTime(100);
                p.WaitGameTime(200);
            }
            const auto ended = Clock::now() + std::chrono::seconds(60);
            while (Clock::now() < ended && p.Running() && p.Menu() != kEnterName &&
                   p.Menu() != kGameOverScores)
                Sleep(20);
            if (p.Menu() != kGameOverScores) break;
            ASSERT_TRUE(p.WaitForMenuDrawn(kGameOverScores, 60));
            p.Key("Return"); // Continue
            ASSERT_TRUE(p.WaitForMenuDrawn(kTableMenu, 60)) << "Continue did not lead to the table menu";
            p.Key("Return"); // Play
            ASSERT_TRUE(p.WaitForMenuDrawn(kPlay, 120)) << "Play did not start the next game";
            p.Hold("space", 800);
        }
        ASSERT_TRUE(p.WaitForMenu(kEnterName, 60))
            << "the game did not end at the initials (menu " << p.Menu() << ")";
    }

    // Sends the cause; the program goes on where it was stopped. The display holds the main thread
    // first where the cause asks for it: its next present waits 10 s, or the X server stops.
    void Send(Player& p, XServer& server, const CauseCase& c) {
        if (c.cause == Cause::kWhileADrawBlocks) {
            ASSERT_TRUE(p.HoldNextPresent(10)) << "the program's present was not held";
        } else if (c.cause == Cause::kServerStopped) {
            server.Pause(true);
        }
        if (c.signal) {
            ASSERT_EQ(kill(p.Pid(), c.signal), 0);
        } else if (c.cause == Cause::kServerEnd) {
            server.Stop(SIGKILL);
        } else {
            // As a window manager sends it: to the window on show (those on show come first); or
            // to a window of the program's that is not on show.
            const std::vector<window_close::Target> targets =
                window_close::Targets(server.Display(), p.Pid());
            ASSERT_FALSE(targets.empty()) << "no window of the program takes the close message";
            ASSERT_TRUE(targets.front().shown);
            const bool hidden = c.cause == Cause::kCloseHidden;
            const auto target =
                std::find_if(targets.begin(), targets.end(),
                             [&](const window_close::Target& t) { return t.shown != hidden; });
            ASSERT_NE(target, targets.end()) << "no hidden window of the program takes the close message";
            ASSERT_TRUE(window_close::Send(server.Display(), target->window));
        }
    }

    // One start: into the state, then the cause, and the end it takes.
    void Cell(State state, const CauseCase& c) {
        SCOPED_TRACE(c.name);
        SilentService service;
        ASSERT_NO_FATAL_FAILURE(MakeFolder(state, service));
        XServer server;
        ASSERT_TRUE(server.Start(960, 540)) << "Xvfb did not start";
        Player p(server, mFolder);
        ASSERT_TRUE(p.Start(state == State::kLoad ? std::vector<std::string>{"PB_STOP_AT=Adding PBObject"}
                                                  : std::vector<std::string>{}));
        bool stopped = false;
        ASSERT_NO_FATAL_FAILURE(Reach(p, state, &stopped));
        const pid_t pid = p.Pid();
        const std::string logBefore = p.Log();

        // The cause; the program's own time to its end: the time from the cause (from where it went
        // on, when it was stopped) less the longest time one of its threads waited for a processor
        // meanwhile.
        ASSERT_NO_FATAL_FAILURE(Send(p, server, c));
        const std::map<long long, long long> waitedBefore = RunQueueWaits(pid);
        const auto sent = Clock::now();
        if (stopped) kill(pid, SIGCONT);
        std::map<long long, long long> waited = waitedBefore;
        const auto deadline = sent + std::chrono::seconds(60);
        while (p.Running() && Clock::now() < deadline) {
            for (const auto& [tid, wait] : RunQueueWaits(pid)) waited[tid] = wait;
            Sleep(10);
        }
        if (c.cause == Cause::kServerStopped) server.Pause(false);
        ASSERT_FALSE(p.Running()) << "still running a minute after " << c.name << "; its log:\n"
                                  << p.Log().substr(logBefore.size());
        const double whole = std::chrono::duration<double>(Clock::now() - sent).count();
        const double own = whole - double(LongestWaitBetween(waitedBefore, waited)) / 1e9;
        std::printf("%s: ended %.2f s after it (%.2f s of its own)\n", c.name, whole, own);
        EXPECT_LE(own, 5.0) << "it took " << own << " s of its own to end";

        const std::string log = p.Log();
        const std::string line = CauseLine(c, server);
        EXPECT_EQ(p.ExitCode(), c.exitCode) << log.substr(logBefore.size());
        EXPECT_EQ(Count(log, line), 1u) << "the cause's line, once: " << log.substr(logBefore.size());
        EXPECT_EQ(Count(log, "Quit requested by") + Count(log, "Display lost:"), 1u) << "one cause";
        EXPECT_TRUE(log.size() >= 10 && log.compare(log.size() - 10, 10, "Main End\r\n") == 0)
            << "the end's last line: " << log.substr(logBefore.size());
        EXPECT_EQ(log.find("The end "), std::string::npos) << "the end's watchdog cut it";
        EXPECT_EQ(log.find("Crash"), std::string::npos);
        const std::string errors = ReadFile(mFolder + "/stderr.txt");
        EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
        if (c.cause == Cause::kServerEnd) {
            EXPECT_NE(errors.find("the display was lost"), std::string::npos) << errors;
        }
        if (c.cause == Cause::kWhileADrawBlocks) {
            // Saved while the present still waited, not after it.
            EXPECT_NE(log.find("The main thread waits on the display: the program ends without it"),
                      std::string::npos)
                << log.substr(logBefore.size());
        } else if (c.cause == Cause::kClose || c.cause == Cause::kCloseHidden) {
            // A close is taken by the main thread itself, between its waits on the display, and
            // nothing more waits on it from there: the main thread runs the end. (A signal may come
            // while the main thread is inside such a wait; on a busy machine the wait may not be
            // over by the end's last line, and the line then tells the truth.)
            EXPECT_EQ(log.find("The main thread waits on the display"), std::string::npos)
                << log.substr(logBefore.size());
        }
        if (state == State::kLoad) {
            // The load gave way at its next step, the lost display noticed there too.
            EXPECT_EQ(log.find("Emulation Core Initialized"), std::string::npos)
                << "the load ran on to its end";
            if (c.cause != Cause::kServerEnd) {
                EXPECT_NE(log.find("Table load: it gives way to the program's end"), std::string::npos);
            }
        }

        // The table check's kept answers: every demo table plays, so none is kept as refused (a load
        // that gave way to the end, Play's or the check's own, says nothing of the table).
        std::error_code none;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(mFolder + "/home", none)) {
            if (entry.path().filename() != "table-checks.txt") continue;
            const std::string kept = ReadFile(entry.path().string());
            for (size_t at = kept.find("\nA\t"); at != std::string::npos; at = kept.find("\nA\t", at + 1)) {
                const size_t flag = kept.find('\t', at + 3);
                EXPECT_TRUE(flag != std::string::npos && kept.compare(flag, 3, "\t1\t") == 0)
                    << "a table is kept as refused: "
                    << kept.substr(at + 1, kept.find('\n', at + 1) - at - 1);
            }
        }

        // The progress: whole, with what it held, and with what the game owed (in a game, the
        // table's history seen and the table last played).
        const std::string progress = ReadFile(Save(kProgress));
        ASSERT_EQ(progress.size(), size_t(kSaveBlockSize)) << "the progress file is not whole";
        const auto held = std::make_unique<PBSaveImage>();
        std::memcpy(held.get(), progress.data(), sizeof(PBSaveImage));
        EXPECT_EQ(held->highScores[100].entries[0].score, 424242424ull) << "the progress it held was lost";
        EXPECT_EQ(held->ballsPerGame, 1);
        if (state == State::kPlay || state == State::kPause || state == State::kInitials) {
            EXPECT_EQ(uint8_t(progress[kSaveHistorySeen + kBelvardine]), 1)
                << "the history seen was not saved";
            EXPECT_EQ(uint8_t(progress[kSaveLastPlayedTable]), kBelvardine)
                << "the table last played was not saved";
        }
        if (state == State::kInitials) {
            // The game's score, entered as the machine enters it when nobody types (the letters as
            // they stand: "A" and two blanks), is in the saved high scores, and kept for the
            // leaderboards (the service does not answer) to be posted later.
            const PBHighScoreRecord& record = held->highScores[kBelvardine];
            uint64_t score = 0;
            for (const PBHighScoreEntry& e : record.entries)
                if (std::memcmp(e.initials, "A  ", 3) == 0) score = e.score;
            EXPECT_GT(score, 5u) << "the game's score is not in the high scores";
            const std::string kept = ReadFile(Save("OnlineScores.txt"));
            EXPECT_EQ(Count(kept, "7171 sdm_"), 3u) << "not kept for the leaderboards: " << kept;
            EXPECT_NE(kept.find(" " + std::to_string(score) + "\n"), std::string::npos) << kept;
        }
        ExpectSaveFolderFree();
        program_runner::RemoveFolderUnlessFailed(mFolder, HasFailure());
    }

    // The end left the save folder free for the next start, its lock's file gone.
    void ExpectSaveFolderFree() {
        EXPECT_FALSE(std::filesystem::exists(Save(kSaveFolderLockName))) << "the lock's file stayed";
        int owner = 0;
        EXPECT_EQ(Host_LockFolder(Save("").c_str(), kSaveFolderLockName, &owner), HostFolderLock::kTaken)
            << "the save folder is still held (by " << owner << ")";
        Host_UnlockFolder();
    }

    void EveryCause(State state) {
        for (const CauseCase& c : kCauses)
            if (c.cause != Cause::kCloseHidden || state == State::kMainMenu || state == State::kLoad)
                ASSERT_NO_FATAL_FAILURE(Cell(state, c));
    }

    // The ends while the display holds the main thread.
    void SlowEnds(State state) {
        for (const CauseCase& c : kSlowEnds) ASSERT_NO_FATAL_FAILURE(Cell(state, c));
    }

    std::string mFolder;
    std::string mProgress;
};

// Whether the process takes the signal with a handler of its own (its mask of caught signals).
bool Catches(pid_t pid, int signal) {
    const std::string status = ReadFile("/proc/" + std::to_string(pid) + "/status");
    const size_t at = status.find("SigCgt:");
    return at != std::string::npos &&
           (std::strtoull(status.c_str() + at + 7, nullptr, 16) >> (signal - 1) & 1) != 0;
}

// A request to end while the start still opens the display (its X server is stopped, so the start
// waits for its answer): the program notes it, goes on to open its log, logs the cause there and
// ends in its order with exit code 0. Before, the signal's default ended it on the spot, with no
// line anywhere.
TEST_F(EndPathTest, AskedForWhileTheStartOpensTheDisplay) {
    SilentService service;
    ASSERT_NO_FATAL_FAILURE(MakeFolder(State::kTitle, service));
    XServer server;
    ASSERT_TRUE(server.Start(960, 540)) << "Xvfb did not start";
    server.Pause(true);
    Player p(server, mFolder);
    ASSERT_TRUE(p.Start());
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (p.Running() && !Catches(p.Pid(), SIGTERM) && Clock::now() < deadline) Sleep(5);
    const bool caught = p.Running() && Catches(p.Pid(), SIGTERM);
    if (caught) kill(p.Pid(), SIGTERM);
    server.Pause(false);
    ASSERT_TRUE(caught) << "SIGTERM is not taken while the display is opened";
    ASSERT_TRUE(p.WaitForExit(120)) << p.Log();
    EXPECT_EQ(p.ExitCode(), 0) << ReadFile(mFolder + "/stderr.txt");
    const std::string log = p.Log();
    EXPECT_EQ(Count(log, "Quit requested by SIGTERM"), 1u) << log;
    EXPECT_TRUE(log.size() >= 10 && log.compare(log.size() - 10, 10, "Main End\r\n") == 0) << log;
    EXPECT_EQ(log.find("The end "), std::string::npos) << "the end's watchdog cut it";
    EXPECT_EQ(ReadFile(Save(kProgress)), mProgress) << "the progress changed";
    program_runner::RemoveFolderUnlessFailed(mFolder, HasFailure());
}

// A request to end while the start waits on its X server, stopped once the start is past a point
// (the program stops itself as it logs that point's line; the X server is stopped, SIGTERM sent and
// the program let go on): the start waits on the display no longer than the end's time allows, and
// the end goes its way without the display. The cause is logged once, the progress is as it was,
// the exit code is the end's (0) and the save folder is free, its lock's file gone. Before, the end
// waited on the start's call to the stopped display until the watchdog cut it after 30 s, with exit
// code 1 and the lock's file left behind.
TEST_F(EndPathTest, AskedForWhileTheStartWaitsOnAStoppedDisplay) {
    for (const char* point : {"Init Renderer", "Getting windows", "Init Game"}) {
        SCOPED_TRACE(point);
        SilentService service;
        ASSERT_NO_FATAL_FAILURE(MakeFolder(State::kTitle, service));
        XServer server;
        ASSERT_TRUE(server.Start(960, 540)) << "Xvfb did not start";
        Player p(server, mFolder);
        ASSERT_TRUE(p.Start({std::string("PB_STOP_AT=") + point}));
        ASSERT_TRUE(p.WaitForSelfStop(240)) << "the start did not come to " << point << ": " << p.Log();
        server.Pause(true);
        ASSERT_EQ(kill(p.Pid(), SIGTERM), 0);
        ASSERT_EQ(kill(p.Pid(), SIGCONT), 0);
        const bool ended = p.WaitForExit(60);
        server.Pause(false);
        ASSERT_TRUE(ended) << "still running a minute after SIGTERM; its log:\n" << p.Log();
        const std::string log = p.Log();
        EXPECT_EQ(p.ExitCode(), 0) << log << ReadFile(mFolder + "/stderr.txt");
        EXPECT_EQ(Count(log, "Quit requested by SIGTERM"), 1u) << log;
        EXPECT_TRUE(log.size() >= 10 && log.compare(log.size() - 10, 10, "Main End\r\n") == 0) << log;
        EXPECT_EQ(log.find("The end "), std::string::npos) << "the end's watchdog cut it";
        const std::string errors = ReadFile(mFolder + "/stderr.txt");
        EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
        EXPECT_EQ(ReadFile(Save(kProgress)), mProgress) << "the progress changed";
        ExpectSaveFolderFree();
        program_runner::RemoveFolderUnlessFailed(mFolder, HasFailure());
    }
}

TEST_F(EndPathTest, OnTheTitle) {
    EveryCause(State::kTitle);
}

TEST_F(EndPathTest, OnTheMainMenu) {
    EveryCause(State::kMainMenu);
}

TEST_F(EndPathTest, OnTheTableGrid) {
    EveryCause(State::kGrid);
}

TEST_F(EndPathTest, DuringATablesLoad) {
    EveryCause(State::kLoad);
}

TEST_F(EndPathTest, InPlay) {
    EveryCause(State::kPlay);
}

TEST_F(EndPathTest, InThePause) {
    EveryCause(State::kPause);
}

TEST_F(EndPathTest, AtTheInitials) {
    EveryCause(State::kInitials);
}

TEST_F(EndPathTest, OverAMessageBox) {
    EveryCause(State::kMessageBox);
}

TEST_F(EndPathTest, DuringAnOnlineWait) {
    EveryCause(State::kOnlineWait);
}

TEST_F(EndPathTest, InTheTestMode) {
    EveryCause(State::kTestMode);
}

TEST_F(EndPathTest, InPlayWhileTheDisplayHoldsTheMainThread) {
    SlowEnds(State::kPlay);
}

TEST_F(EndPathTest, AtTheInitialsWhileTheDisplayHoldsTheMainThread) {
    SlowEnds(State::kInitials);
}

} // namespace end_path_test

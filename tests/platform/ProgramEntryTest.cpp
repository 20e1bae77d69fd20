#include "engine/Log.h"
#include "engine/SaveFolder.h"
#include "host/FileReplace.h"
#include "host/Window.h"
#include "platform/FrameTiming.h"
#include "platform/GameLayers.h"
#include "platform/MainWindowProc.h"
#include "platform/ProgramEntry.h"
#include "platform/SaveFiles.h"
#include "support/ChildWait.h"
#include "support/LockHolder.h"
#include "support/ProgramRunner.h"
#include "support/SilentServer.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace program_entry_test {

using testing::HasSubstr;
using testing::Not;

void ClearFlags() {
    gShowFps = gSkipWhatsNew = gForceXAudioDll = gCloudActive = 0;
}

TEST(ProgramEntryTest, CommandLineTokensAreWholeAndCaseSensitive) {
    ClearFlags();
    ReadCommandLine("  fps  FPS skipwhatsnew forcexaudio -name x -logFile y ");
    EXPECT_EQ(gShowFps, 1);
    EXPECT_EQ(gSkipWhatsNew, 1);
    EXPECT_EQ(gForceXAudioDll, 0);
    EXPECT_EQ(gCloudActive, 0);
    ReadCommandLine("cloudactive forcexaudiodll");
    EXPECT_EQ(gCloudActive, 1);
    EXPECT_EQ(gForceXAudioDll, 1);
    EXPECT_EQ(gShowFps, 1) << "no token clears a flag";
    ClearFlags();
    // A token longer than 255 characters is ignored.
    ReadCommandLine((std::string(300, 'x') + " fps" + std::string(300, 'f')).c_str());
    EXPECT_EQ(gShowFps, 0);
    ClearFlags();

    char* argv[] = {const_cast<char*>("pinball"), const_cast<char*>("fps"), const_cast<char*>("cloudactive")};
    char line[64];
    JoinCommandLine(3, argv, line, sizeof line);
    EXPECT_STREQ(line, "fps cloudactive");
    JoinCommandLine(3, argv, line, 5);
    EXPECT_STREQ(line, "fps ");
}

TEST(ProgramEntryTest, KeyboardHookSwallowsTheWindowsKeysWhileTheWindowIsActive) {
    gAppActive = 1;
    gWindowActive = 0;
    EXPECT_EQ(LowLevelKeyboardProc(kMsgKeyDown, 255, 0, 0), 0);
    EXPECT_EQ(LowLevelKeyboardProc(kMsgKeyDown, kVkLWin, 0, 0), 0);
    gWindowActive = 1;
    EXPECT_EQ(LowLevelKeyboardProc(kMsgKeyDown, kVkRWin, 0, 0), 1);
    EXPECT_EQ(LowLevelKeyboardProc(kMsgSysKeyDown, kVkLWin, 0, 0), 0) << "Alt+key events are never swallowed";
    EXPECT_EQ(LowLevelKeyboardProc(kMsgSysKeyDown, 'A', 0, 0), 0);
    gAppActive = 0;
    EXPECT_EQ(LowLevelKeyboardProc(kMsgKeyDown, kVkLWin, 0, 0), 0);
    EXPECT_EQ(LowLevelKeyboardProc(kMsgKeyDown, 300, 0, 0), 0);
    gAppActive = gWindowActive = 0;
}

TEST(ProgramEntryTest, FeatureLevelTexts) {
    EXPECT_STREQ(FeatureLevelText(0xB000), "D3D Feature Level = %d (D3D_FEATURE_LEVEL_11_0)");
    EXPECT_STREQ(FeatureLevelText(0x9100), "D3D Feature Level = %d (D3D_FEATURE_LEVEL_9_1)");
    EXPECT_STREQ(FeatureLevelText(0xB100), "D3D Feature Level = %d (D3D_FEATURE_LEVEL_11_1)");
    EXPECT_STREQ(FeatureLevelText(0x4500), "D3D Feature Level = %d (?)");
}

// The online worker ends first in the shutdown, while everything it may still use stands: the
// log (its lines), the registry key (the online settings' folder), the store. Ended last, it
// would run on while they are torn down.
struct ShutdownWitness : IGameLayers {
    explicit ShutdownWitness(const TempDir& dir) : mDir(dir) {}
    void OnlineShutdown() override {
        called = true;
        logOpen = GetLogStream() != nullptr;
        registryOpen = Registry_GetAppKey() != nullptr;
        mainEndLogged = mDir.Read("Log.txt").find("Main End") != std::string::npos;
    }
    const TempDir& mDir;
    bool called = false, logOpen = false, registryOpen = false, mainEndLogged = true;
};

TEST(ProgramEntryTest, TheOnlineWorkerEndsFirstInTheShutdown) {
    TempDir dir;
    dir.Enter();
    ASSERT_EQ(OpenLogFile("Log.txt"), 1);
    ASSERT_EQ(Registry_OpenAppKey(), 1);
    ShutdownWitness witness(dir);
    GameLayers_Set(&witness);
    ProgramShutDown();
    GameLayers_Set(nullptr);
    EXPECT_TRUE(witness.called);
    EXPECT_TRUE(witness.logOpen);
    EXPECT_TRUE(witness.registryOpen);
    EXPECT_FALSE(witness.mainEndLogged);
    EXPECT_THAT(dir.Read("Log.txt"), testing::EndsWith("Main End\r\n"));
}

// ---- The program itself, started headless in a folder of the test's own ----

class ProgramTest : public testing::Test {
protected:
    // Copies the demo data that the build packed beside the program.
    void CopyDemoData() {
        ASSERT_TRUE(program_runner::CopyDemoData(mDir.Path()))
            << "build the demo data first (target demo_data)";
    }

    // Runs the program in the folder; its exit code (128 + the signal when a signal ended it), or
    // -1 when it did not end in time. With sendSignal, that signal is sent once the program has
    // read its settings (its handlers and save folder are set up by then).
    int Run(const std::vector<std::string>& extraEnv, const std::vector<std::string>& args = {},
            int sendSignal = 0) {
        const int code =
            program_runner::RunProgram(mDir.Path(), extraEnv, args, "",
                                       {sendSignal, SaveFolder() + "settings.dat"}, mDir.File("stderr.txt"));
        if (code == -2) ADD_FAILURE() << "no program at " << PB_BINARY_DIR << "/pinball";
        return code;
    }

    std::string Log() const { return mDir.Read("Log.txt"); }
    std::string Errors() const { return mDir.Read("stderr.txt"); }
    std::string SaveFolder() const { return mDir.File("data/Silverdrome/"); }

    // How a quit ended: its line once and the end to its last line, exit code 0, however busy the
    // machine (an end that goes on is given its time). Never a watchdog, a crash or a kill.
    void ExpectEndedByTheQuit(int code, const std::string& line) {
        const std::string log = Log();
        EXPECT_EQ(code, 0) << "-1: it did not end; " << log;
        EXPECT_THAT(log, HasSubstr(line + "\r\n"));
        EXPECT_EQ(log.find(line), log.rfind(line)) << "the cause logged more than once";
        EXPECT_THAT(log, testing::EndsWith("Main End\r\n"));
        EXPECT_THAT(log, Not(HasSubstr("did not end")));
        EXPECT_THAT(log, Not(HasSubstr("The end ")));
        EXPECT_THAT(log, Not(HasSubstr("Crash")));
        EXPECT_THAT(Dumps(), testing::IsEmpty());
    }

    // Every crash report below the test's folder.
    std::vector<std::string> Dumps() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(mDir.Path()))
            if (entry.path().filename() == "SDMCrashDump.dmp") found.push_back(entry.path().string());
        return found;
    }

    TempDir mDir;
};

TEST_F(ProgramTest, WithoutOpenGL45TheStartEndsWithTheReasonAfterItsLinesInOrder) {
    // Mesa offering OpenGL 3.3 only.
    EXPECT_EQ(Run({"MESA_GL_VERSION_OVERRIDE=3.3"}), 1);
    // The player is told what failed and what to do.
    EXPECT_THAT(Errors(),
                HasSubstr("The game needs OpenGL 4.5, which could not be started (no OpenGL 4.5 core "
                          "context"));
    EXPECT_THAT(Errors(), HasSubstr("Install or update the graphics driver"));
    // The program's trace among the lines: the window file that is not there.
    EXPECT_THAT(Log(), testing::StartsWith("vs 1.71.19 Cabinet\r\nMain Start\r\nError Handlers Set\r\n"
                                           "Loading Vantor Settings\r\nLoading game settings\r\n"
                                           "Load Window Information\r\nCreatFile failed, returning 2 "
                                           "-2147024894\r\nInit Renderer\r\n"));
    EXPECT_THAT(Log(), HasSubstr("Failed to Init Renderer.  Result = "));
    // The settings were missing and there is no configuration tool: the defaults were written.
    EXPECT_EQ(mDir.Read("data/Silverdrome/settings.dat").size(), 44u);
}

// The check command runs every demo table's whole load, its class's start included, in a process of
// its own without a window, a sound device, a log or the save folder, and keeps the answers in the
// cache folder for the next start.
TEST_F(ProgramTest, TheCheckCommandLoadsEveryDemoTableWholeAndKeepsTheAnswers) {
    CopyDemoData();
    const std::vector<std::string> env = {"XDG_CACHE_HOME=" + mDir.File("cache")};
    const int code = program_runner::RunProgram(mDir.Path(), env, {"--check-tables"}, mDir.File("out.txt"),
                                                {}, mDir.File("stderr.txt"));
    const std::string out = mDir.Read("out.txt");
    EXPECT_EQ(code, 0) << out << Errors();
    EXPECT_THAT(out, HasSubstr(" 61 Belvardine\n"));
    // The demo tables, and no other: every other table's package is missing.
    size_t offered = 0;
    for (size_t at = out.find("\n    offered\n"); at != std::string::npos;
         at = out.find("\n    offered\n", at + 1))
        ++offered;
    EXPECT_EQ(offered, 3u) << out;
    EXPECT_FALSE(std::filesystem::exists(mDir.File("Log.txt"))) << "the game's log is the game's";
    EXPECT_FALSE(std::filesystem::exists(SaveFolder())) << "nothing of a player's data is touched";
    const std::string cache = mDir.Read("cache/Silverdrome/table-checks.txt");
    size_t answers = 0;
    for (size_t at = cache.find("\nA\t"); at != std::string::npos; at = cache.find("\nA\t", at + 1))
        ++answers;
    EXPECT_EQ(answers, 3u) << cache;
}

TEST_F(ProgramTest, WithoutItsDataTheProgramEndsAfterInit) {
    EXPECT_EQ(Run({"PINBALL_CLOSE_AFTER_PASSES=2"}), 1);
    EXPECT_THAT(Log(), HasSubstr("TableDefines.rez"));
    EXPECT_THAT(Log(), testing::EndsWith("Init failed: the program ends\r\nMain End\r\n"));
    EXPECT_THAT(Errors(),
                HasSubstr("The game's data file TableDefines.rez is missing from " + mDir.Path() +
                          "/PC11/Resource (No such file or directory). Start the game in its data folder"));
}

TEST_F(ProgramTest, ADamagedArchiveOrAWorkingFolderWithoutItsLogEndsTheStartWithTheReason) {
    // An archive that is no archive.
    mDir.Write("PC11/Resource/TableDefines.rez", "not an archive");
    EXPECT_EQ(Run({"PINBALL_CLOSE_AFTER_PASSES=2"}), 1);
    EXPECT_THAT(Errors(),
                HasSubstr("The game's data file " + mDir.Path() +
                          "/PC11/Resource/TableDefines.rez is damaged. Install the game's data again."));
    // A log that cannot be written in the working folder (a folder stands in its place).
    std::filesystem::remove(mDir.File("Log.txt"));
    std::filesystem::create_directories(mDir.File("Log.txt"));
    EXPECT_EQ(Run({"PINBALL_CLOSE_AFTER_PASSES=2"}), 1);
    EXPECT_THAT(Errors(),
                HasSubstr("The game cannot write its log Log.txt in the folder it was started in, " +
                          mDir.Path() + " (Is a directory). Start it in its data folder"));
}

// A display number no X server serves here.
std::string DisplayWithoutServer() {
    for (int n = 990; n > 900; --n)
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
            !std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
            return ":" + std::to_string(n);
    return ":999";
}

// An X display that takes the connection and never answers (a stopped or hung server, a remote
// display whose link stalls): a silent server on a loopback port of X's range (display N listens
// on 6000 + N), and the display's name.
std::unique_ptr<SilentServer> SilentDisplay(std::string* name) {
    for (int n = 500; n < 1000; ++n) {
        auto server = std::make_unique<SilentServer>("", 6000 + n);
        if (server->Port() == 6000 + n) {
            *name = "127.0.0.1:" + std::to_string(n);
            return server;
        }
    }
    return nullptr;
}

TEST_F(ProgramTest, WithoutADisplayItSaysWhichAndEndsBeforeTakingTheSaveFolder) {
    // No X or Wayland display (a start from a text console or over ssh), a display whose server is
    // not there (a session gone, a number mistyped), a Wayland compositor alone that is not there,
    // a video driver asked for that does not exist, an X display that never answers. Before, a
    // named display without its server ran the game unseen, holding the save folder's lock, a
    // Wayland display alone was refused as if none were set, and a display that never answers held
    // the start for ever.
    CopyDemoData();
    std::filesystem::create_directories(mDir.File("run")); // no compositor's socket in it
    const std::string x = DisplayWithoutServer();
    std::string silent;
    const auto silentServer = SilentDisplay(&silent);
    ASSERT_NE(silentServer, nullptr);
    const struct {
        std::vector<std::string> env;
        std::string message;
    } cases[] = {
        {{"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="},
         "The game needs a display to show its window, and neither DISPLAY nor WAYLAND_DISPLAY is set."},
        {{"DISPLAY=" + x, "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="},
         "The game cannot open a window: the X display " + x + " could not be opened."},
        {{"DISPLAY=", "WAYLAND_DISPLAY=pb-no-compositor", "SDL_VIDEODRIVER="},
         "The game cannot open a window: the Wayland display pb-no-compositor could not be opened."},
        {{"SDL_VIDEODRIVER=none-such"}, "The game cannot open a window: none-such not available."},
        {{"DISPLAY=" + silent, "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="},
         "The game cannot open a window: the X display " + silent + " did not answer within 10 seconds."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> env = c.env;
        env.push_back("XDG_RUNTIME_DIR=" + mDir.File("run"));
        env.push_back("PINBALL_CLOSE_AFTER_PASSES=3");
        EXPECT_EQ(Run(env), 1);
        EXPECT_THAT(Errors(), HasSubstr(c.message));
        EXPECT_FALSE(std::filesystem::exists(SaveFolder() + kSaveFolderLockName)) << "a lock left behind";
        EXPECT_FALSE(std::filesystem::exists(SaveFolder())) << "the save folder was touched";
        EXPECT_FALSE(std::filesystem::exists(mDir.File("Log.txt")));
    }
}

TEST_F(ProgramTest, RunsPassesUntilTheWindowIsClosed) {
    CopyDemoData();
    // Online settings with a key too short: online play stays off.
    mDir.Write("config/Silverdrome/online.cfg",
               "ServiceAddress=https://127.0.0.1:8443\nAccessToken=" + std::string(64, 'a') +
                   "\nCipherKey=short\nCipherIv=" + std::string(16, 'i') + "\n");
    EXPECT_EQ(Run({"PINBALL_CLOSE_AFTER_PASSES=3"}, {"fps"}), 0);
    const std::string log = Log();
    // The settings are read before the log starts afresh: the wrong entry is said in it all the
    // same, once (before, the player's log did not name it).
    const size_t said = log.find("CipherKey has 5 characters");
    ASSERT_NE(said, std::string::npos) << log;
    EXPECT_EQ(log.find("CipherKey has 5 characters", said + 1), std::string::npos) << log;
    // The close took the end's way, its cause logged, to the end's last line (before, it ended the
    // process on the spot).
    EXPECT_THAT(log, HasSubstr("Quit requested by the window's close\r\n"));
    EXPECT_THAT(log, testing::EndsWith("Main End\r\n"));
    // Init starts the log afresh: it holds the archives of the start-up list, the last one last.
    EXPECT_THAT(log, Not(HasSubstr("Main Start")));
    const size_t first = log.find("PC11\\Resource\\TableDefines.rez");
    const size_t last = log.find("PC11\\Resource\\Adverts.rez");
    ASSERT_NE(first, std::string::npos) << log;
    ASSERT_NE(last, std::string::npos) << log;
    EXPECT_LT(first, last);
    EXPECT_THAT(log, Not(HasSubstr("Init failed")));
    EXPECT_THAT(log, Not(HasSubstr("Crash")));
    EXPECT_TRUE(std::filesystem::exists(SaveFolder() + "settings.dat"));
    EXPECT_TRUE(std::filesystem::exists(SaveFolder() + "p.dat"));
    // What is for the log stays out of the player's terminal: the cabinet library that is not
    // there, the store's stats.
    EXPECT_THAT(log, HasSubstr("libVantorDLL.so"));
    EXPECT_THAT(Errors(), Not(HasSubstr("cannot load")));
    EXPECT_THAT(Errors(), Not(HasSubstr("stats")));
}

TEST_F(ProgramTest, ASecondCopyOnTheSaveFolderEndsAtOnceAndAKilledOnesLeftoversAreClearedAway) {
    CopyDemoData();
    // A copy that runs holds the save folder and writes its log in the working folder.
    std::filesystem::create_directories(SaveFolder());
    const pid_t first = StartLockHolder(SaveFolder(), kSaveFolderLockName);
    ASSERT_GT(first, 0);
    const std::string runningLog = "vs 1.71.19 Cabinet\r\nthe running copy's lines\r\nMenu: 74\r\n";
    mDir.Write("Log.txt", runningLog);
    EXPECT_EQ(Run({"PINBALL_CLOSE_AFTER_PASSES=3"}), 1);
    EXPECT_THAT(Errors(),
                HasSubstr("The game is already running (process " + std::to_string(first) +
                          ") with the save folder " + SaveFolder() + ". Use the window that is open"));
    EXPECT_FALSE(std::filesystem::exists(SaveFolder() + "settings.dat"))
        << "nothing of the folder was touched";
    // Before, the refused copy started the log afresh: the running copy's lines were gone.
    EXPECT_EQ(Log(), runningLog) << "the running copy's log was touched";

    // Killed, it leaves its lock file and the temporary files of saves it was writing: the next
    // start takes the folder over, clears them away and says so in its log. Files of people and
    // of other programs named much like them stay, in the working folder and in the save folder.
    kill(first, SIGKILL);
    child_wait::WaitForChild(first, 60);
    const std::string mark = kReplaceTemporaryMark + std::to_string(first);
    const std::vector<std::string> leftovers = {"736176652E646174.dat" + mark + "-Ab12Cd",
                                                "Store/remote/cloud" + mark + "-Qq11Rr"};
    for (const std::string& name : leftovers) mDir.Write("data/Silverdrome/" + name, "half a save");
    mDir.Write("Dev/VantorWindows.dat" + mark + "-Zz99Yy", "half");
    const std::vector<std::string> others = {
        "notes.tmpAbC123",
        "other.emu.tmp",
        "data/Silverdrome/p.dat.tmpXy34Zw",
        "draft.tmp-2024-backup",
        "data/Silverdrome/draft.tmp-2024-backup",
        "data/Silverdrome/save.dat.tmp-" + std::to_string(first) + "-Ab12Cd",
        "data/Silverdrome/notes" + std::string(kReplaceTemporaryMark) + "0123-Ab12Cd"};
    for (const std::string& name : others) mDir.Write(name, "not ours");
    EXPECT_EQ(Run({"PINBALL_CLOSE_AFTER_PASSES=3"}), 0) << Errors();
    for (const std::string& name : leftovers)
        EXPECT_FALSE(std::filesystem::exists(SaveFolder() + name)) << name;
    EXPECT_FALSE(std::filesystem::exists(mDir.File("Dev/VantorWindows.dat" + mark + "-Zz99Yy")));
    for (const std::string& name : others) EXPECT_EQ(mDir.Read(name), "not ours") << name;
    EXPECT_TRUE(std::filesystem::exists(SaveFolder() + "settings.dat"));
    EXPECT_THAT(Log(), HasSubstr("Removed 3 temporary files of saves that were cut short\r\n"));
}

// The program's end and an online request that hangs (a service that takes the connection and
// never answers, the request's time limit 100 s): SIGTERM cuts the request and the program ends
// in its order at once. Before, the quit waited for the request's whole time limit, then for the
// shutdown's watchdog.
TEST_F(ProgramTest, SigtermWhileARequestHangsEndsTheProgramAtOnce) {
    CopyDemoData();
    SilentServer service(mDir.File("connected"));
    ASSERT_GT(service.Port(), 0);
    // The stored session of an account and a score an earlier game could not post: the program
    // posts it a few seconds after its start.
    mDir.Write("config/Silverdrome/online.cfg",
               "ServiceAddress=" + service.Address() + "\nAccessToken=t\nCipherKey=" + std::string(32, 'k') +
                   "\nCipherIv=" + std::string(16, 'i') + "\nTimeoutSeconds=100\n");
    mDir.Write("data/Silverdrome/OnlineSession.txt",
               "userID=7171\nexpires=" + std::to_string(std::time(nullptr) + 3000) +
                   "\ntoken=" + std::string(64, 'a') + "\n");
    mDir.Write("data/Silverdrome/OnlineScores.txt", "7171 sdm_Stourvale_all 2468\n");
    child_wait::Clock::time_point sent{};
    const int code = program_runner::RunProgram(
        mDir.Path(), {}, {}, "", {SIGTERM, mDir.File("connected"), &sent}, mDir.File("stderr.txt"));
    const auto ended = child_wait::Clock::now();
    ASSERT_NE(sent, child_wait::Clock::time_point{}) << "no request came: " << Log();
    ExpectEndedByTheQuit(code, "Quit requested by SIGTERM");
    EXPECT_THAT(Log(), HasSubstr("request failed (cancelled: the program is ending)"));
    // The request alone would have held it for 100 seconds (and the shutdown's watchdog for 30 of
    // them).
    EXPECT_LT(ended - sent, std::chrono::seconds(30));
    EXPECT_EQ(mDir.Read("data/Silverdrome/OnlineScores.txt"), "7171 sdm_Stourvale_all 2468\n")
        << "still kept";
}

TEST_F(ProgramTest, InterruptTerminationAndHangUpQuitAndShutDownInOrder) {
    CopyDemoData();
    for (const auto& [signal, line] :
         {std::pair{SIGINT, "Quit requested by SIGINT"}, std::pair{SIGTERM, "Quit requested by SIGTERM"},
          std::pair{SIGHUP, "Quit requested by SIGHUP"}}) {
        SCOPED_TRACE(line);
        std::filesystem::remove_all(SaveFolder());
        std::filesystem::remove(mDir.File("Log.txt"));
        // The signal comes while the program starts: the start gives way, and the end runs to its
        // last line.
        ExpectEndedByTheQuit(Run({}, {}, signal), line);
    }
}

TEST_F(ProgramTest, SegmentViolationCrashesWithItsDumpInTheSaveFolder) {
    CopyDemoData();
    EXPECT_EQ(Run({}, {}, SIGSEGV), 1);
    EXPECT_THAT(Log(), testing::EndsWith("Crash: SigsegvHandler() - Invalid storage access (SIGSEGV)\r\n"));
    EXPECT_THAT(Dumps(), testing::ElementsAre(SaveFolder() + "SDMCrashDump.dmp"));
}

} // namespace program_entry_test

#include "host/Window.h"
#include "platform/FrameTiming.h"
#include "platform/MainWindowProc.h"
#include "platform/ProgramEntry.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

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

TEST(ProgramEntryTest, KeyboardHookKeepsTheKeyTable) {
    std::memset(gKeyDown, 0, sizeof gKeyDown);
    gAppActive = 1;
    gWindowActive = 0;
    EXPECT_EQ(LowLevelKeyboardProc(kMsgKeyDown, 255, 0, 0), 0);
    EXPECT_EQ(gKeyDown[255], 1);
    EXPECT_EQ(LowLevelKeyboardProc(kMsgKeyUp, 255, 0, 0), 0);
    EXPECT_EQ(gKeyDown[255], 0);
    // The Windows keys are swallowed only while the main window is active too.
    EXPECT_EQ(LowLevelKeyboardProc(kMsgKeyDown, kVkLWin, 0, 0), 0);
    gWindowActive = 1;
    EXPECT_EQ(LowLevelKeyboardProc(kMsgKeyDown, kVkRWin, 0, 0), 1);
    EXPECT_EQ(LowLevelKeyboardProc(kMsgSysKeyDown, kVkLWin, 0, 0), 0) << "Alt+key events are never swallowed";
    EXPECT_EQ(LowLevelKeyboardProc(kMsgSysKeyDown, 'A', 0, 0), 0);
    EXPECT_EQ(gKeyDown['A'], 0);
    // While the application is inactive the table does not change.
    gKeyDown['B'] = 1;
    gAppActive = 0;
    EXPECT_EQ(LowLevelKeyboardProc(kMsgKeyUp, 'B', 0, 0), 0);
    EXPECT_EQ(LowLevelKeyboardProc(kMsgKeyDown, kVkLWin, 0, 0), 0);
    EXPECT_EQ(gKeyDown['B'], 1);
    EXPECT_EQ(LowLevelKeyboardProc(kMsgKeyDown, 300, 0, 0), 0);
    gAppActive = gWindowActive = 0;
    std::memset(gKeyDown, 0, sizeof gKeyDown);
}

TEST(ProgramEntryTest, FeatureLevelTexts) {
    EXPECT_STREQ(FeatureLevelText(0xB000), "D3D Feature Level = %d (D3D_FEATURE_LEVEL_11_0)");
    EXPECT_STREQ(FeatureLevelText(0x9100), "D3D Feature Level = %d (D3D_FEATURE_LEVEL_9_1)");
    EXPECT_STREQ(FeatureLevelText(0xB100), "D3D Feature Level = %d (D3D_FEATURE_LEVEL_11_1)");
    EXPECT_STREQ(FeatureLevelText(0x4500), "D3D Feature Level = %d (?)");
}

// ---- The program itself, started headless in a folder of the test's own ----

class ProgramTest : public testing::Test {
protected:
    // Copies the demo data that the build packed beside the program.
    void CopyDemoData() {
        const std::filesystem::path data = std::filesystem::path(PB_BINARY_DIR) / "data";
        ASSERT_TRUE(std::filesystem::exists(data / "PC11" / "Resource" / "TableDefines.rez"))
            << "build the demo data first (target demo_data)";
        std::filesystem::copy(data, mDir.Path(), std::filesystem::copy_options::recursive);
    }

    // Runs the program in the folder; its exit code (128 + the signal when a signal ended it), or
    // -1 when it did not end in time. With sendSignal, that signal is sent once the program has
    // read its settings (its handlers and save folder are set up by then).
    int Run(const std::vector<std::string>& extraEnv, const std::vector<std::string>& args = {},
            int sendSignal = 0) {
        const std::string program = std::string(PB_BINARY_DIR) + "/pinball";
        if (access(program.c_str(), X_OK) != 0) {
            ADD_FAILURE() << "no program at " << program;
            return -2;
        }
        // The environment of the test, then the program's own settings, then the test's extras.
        std::map<std::string, std::string> values;
        auto put = [&](const std::string& entry) {
            const size_t eq = entry.find('=');
            if (eq != std::string::npos) values[entry.substr(0, eq)] = entry.substr(eq + 1);
        };
        for (char** e = environ; *e; ++e) put(*e);
        for (const std::string& e :
             {"HOME=" + mDir.Path() + "/home", "XDG_CONFIG_HOME=" + mDir.Path() + "/config",
              "XDG_DATA_HOME=" + mDir.Path() + "/data", std::string("SDL_VIDEODRIVER=offscreen"),
              std::string("SDL_AUDIODRIVER=dummy"), std::string("LIBGL_ALWAYS_SOFTWARE=1"),
              // The application object lives until the process ends.
              std::string("ASAN_OPTIONS=detect_leaks=0")})
            put(e);
        for (const std::string& e : extraEnv) put(e);
        std::vector<std::string> env;
        for (const auto& [name, value] : values) env.push_back(name + "=" + value);
        std::vector<char*> envp, argv{const_cast<char*>(program.c_str())};
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> argCopy = args;
        for (std::string& a : argCopy) argv.push_back(a.data());
        argv.push_back(nullptr);

        const pid_t child = fork();
        if (child < 0) return -2;
        if (child == 0) {
            if (chdir(mDir.Path().c_str()) != 0) _exit(120);
            execve(program.c_str(), argv.data(), envp.data());
            _exit(121);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (sendSignal && std::filesystem::exists(SaveFolder() + "settings.dat")) {
                kill(child, sendSignal);
                sendSignal = 0;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string Log() const { return mDir.Read("Log.txt"); }
    std::string SaveFolder() const { return mDir.File("data/Silverdrome/"); }

    // Every crash report below the test's folder.
    std::vector<std::string> Dumps() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(mDir.Path()))
            if (entry.path().filename() == "SDMCrashDump.dmp") found.push_back(entry.path().string());
        return found;
    }

    TempDir mDir;
};

TEST_F(ProgramTest, StartUpLinesComeInOrderUntilTheRendererFails) {
    EXPECT_EQ(Run({"SDL_VIDEODRIVER=none-such"}), 0);
    EXPECT_EQ(Log(), "vs 1.71.19 Cabinet\r\nMain Start\r\nError Handlers Set\r\nLoading Vantor Settings\r\n"
                     "Loading game settings\r\nLoad Window Information\r\nInit Renderer\r\n"
                     "Failed to Init Renderer.  Result = -2147467259\r\n");
    // The settings were missing and there is no configuration tool: the defaults were written.
    EXPECT_EQ(mDir.Read("data/Silverdrome/settings.dat").size(), 44u);
}

TEST_F(ProgramTest, WithoutItsDataTheProgramEndsAfterInit) {
    EXPECT_EQ(Run({"PINBALL_CLOSE_AFTER_PASSES=2"}), 0);
    EXPECT_THAT(Log(), HasSubstr("TableDefines.rez"));
    EXPECT_THAT(Log(), testing::EndsWith("Init failed: the program ends\r\nMain End\r\n"));
}

TEST_F(ProgramTest, RunsPassesUntilTheWindowIsClosed) {
    CopyDemoData();
    EXPECT_EQ(Run({"PINBALL_CLOSE_AFTER_PASSES=3"}, {"fps"}), 0);
    const std::string log = Log();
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
}

TEST_F(ProgramTest, InterruptAndTerminationQuitAndShutDownInOrder) {
    CopyDemoData();
    for (const auto& [signal, line] :
         {std::pair{SIGINT, "Quit requested by SIGINT"}, std::pair{SIGTERM, "Quit requested by SIGTERM"}}) {
        SCOPED_TRACE(line);
        std::filesystem::remove_all(SaveFolder());
        std::filesystem::remove(mDir.File("Log.txt"));
        EXPECT_EQ(Run({}, {}, signal), 0);
        const std::string log = Log();
        // The run loop ended on the request and the teardown ran to its end.
        EXPECT_THAT(log, HasSubstr(std::string(line) + "\r\n"));
        EXPECT_THAT(log, testing::EndsWith("Main End\r\n"));
        EXPECT_THAT(log, Not(HasSubstr("Crash")));
        EXPECT_THAT(Dumps(), testing::IsEmpty());
    }
}

TEST_F(ProgramTest, SegmentViolationCrashesWithItsDumpInTheSaveFolder) {
    CopyDemoData();
    EXPECT_EQ(Run({}, {}, SIGSEGV), 1);
    EXPECT_THAT(Log(), testing::EndsWith("Crash: SigsegvHandler() - Invalid storage access (SIGSEGV)\r\n"));
    EXPECT_THAT(Dumps(), testing::ElementsAre(SaveFolder() + "SDMCrashDump.dmp"));
}

} // namespace program_entry_test

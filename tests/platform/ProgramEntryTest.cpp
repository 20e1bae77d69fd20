#include "host/Window.h"
#include "platform/FrameTiming.h"
#include "platform/MainWindowProc.h"
#include "platform/ProgramEntry.h"
#include "platform/SaveFiles.h"
#include "support/LockHolder.h"
#include "support/ProgramRunner.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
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
    EXPECT_EQ(Run({"SDL_VIDEODRIVER=none-such"}), 1);
    // The player is told what failed and what to do.
    EXPECT_THAT(Errors(),
                HasSubstr("The game cannot open a window: none-such not available. Start it on a desktop."));
    EXPECT_EQ(Log(), "vs 1.71.19 Cabinet\r\nMain Start\r\nError Handlers Set\r\nLoading Vantor Settings\r\n"
                     "Loading game settings\r\nLoad Window Information\r\nInit Renderer\r\n"
                     "Failed to Init Renderer.  Result = -2147467259\r\n");
    // The settings were missing and there is no configuration tool: the defaults were written.
    EXPECT_EQ(mDir.Read("data/Silverdrome/settings.dat").size(), 44u);
}

TEST_F(ProgramTest, WithoutOpenGL45TheStartEndsWithTheReason) {
    // Mesa offering OpenGL 3.3 only.
    EXPECT_EQ(Run({"MESA_GL_VERSION_OVERRIDE=3.3"}), 1);
    EXPECT_THAT(Errors(),
                HasSubstr("The game needs OpenGL 4.5, which could not be started (no OpenGL 4.5 core "
                          "context"));
    EXPECT_THAT(Errors(), HasSubstr("Install or update the graphics driver"));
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

TEST_F(ProgramTest, WithoutADisplayItSaysSoAndEndsBeforeTakingTheSaveFolder) {
    // No X or Wayland display and no video driver asked for: a start from a text console or over
    // ssh. Before, the game ran on unseen, holding the save folder's lock.
    CopyDemoData();
    EXPECT_EQ(Run({"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "PINBALL_CLOSE_AFTER_PASSES=3"}), 1);
    EXPECT_THAT(Errors(), HasSubstr("The game needs a display to show its window, and neither DISPLAY nor "
                                    "WAYLAND_DISPLAY is set."));
    EXPECT_FALSE(std::filesystem::exists(SaveFolder() + kSaveFolderLockName)) << "a lock left behind";
    EXPECT_FALSE(std::filesystem::exists(SaveFolder())) << "the save folder was touched";
    EXPECT_FALSE(std::filesystem::exists(mDir.File("Log.txt")));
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
    // What is for the log stays out of the player's terminal: the cabinet library that is not
    // there, the store's stats.
    EXPECT_THAT(log, HasSubstr("libVantorDLL.so"));
    EXPECT_THAT(Errors(), Not(HasSubstr("cannot load")));
    EXPECT_THAT(Errors(), Not(HasSubstr("stats")));
}

TEST_F(ProgramTest, ASecondCopyOnTheSaveFolderEndsAtOnceAndAKilledOnesLeftoversAreClearedAway) {
    CopyDemoData();
    // A copy that runs holds the save folder.
    std::filesystem::create_directories(SaveFolder());
    const pid_t first = StartLockHolder(SaveFolder(), kSaveFolderLockName);
    ASSERT_GT(first, 0);
    EXPECT_EQ(Run({"PINBALL_CLOSE_AFTER_PASSES=3"}), 1);
    EXPECT_THAT(Errors(),
                HasSubstr("The game is already running (process " + std::to_string(first) +
                          ") with the save folder " + SaveFolder() + ". Use the window that is open"));
    EXPECT_FALSE(std::filesystem::exists(SaveFolder() + "settings.dat"))
        << "nothing of the folder was touched";

    // Killed, it leaves its lock file and the temporary files of saves it was writing: the next
    // start takes the folder over and clears them away. Files of other programs named much like
    // them stay, in the working folder and in the save folder.
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    const std::vector<std::string> leftovers = {
        "736176652E646174.dat.tmp-" + std::to_string(first) + "-Ab12Cd",
        "Store/remote/cloud.tmp-" + std::to_string(first) + "-Qq11Rr"};
    for (const std::string& name : leftovers) mDir.Write("data/Silverdrome/" + name, "half a save");
    mDir.Write("Dev/VantorWindows.dat.tmp-" + std::to_string(first) + "-Zz99Yy", "half");
    const std::vector<std::string> others = {"notes.tmpAbC123", "other.emu.tmp",
                                             "data/Silverdrome/p.dat.tmpXy34Zw"};
    for (const std::string& name : others) mDir.Write(name, "not ours");
    EXPECT_EQ(Run({"PINBALL_CLOSE_AFTER_PASSES=3"}), 0) << Errors();
    for (const std::string& name : leftovers)
        EXPECT_FALSE(std::filesystem::exists(SaveFolder() + name)) << name;
    EXPECT_FALSE(
        std::filesystem::exists(mDir.File("Dev/VantorWindows.dat.tmp-" + std::to_string(first) + "-Zz99Yy")));
    for (const std::string& name : others) EXPECT_EQ(mDir.Read(name), "not ours") << name;
    EXPECT_TRUE(std::filesystem::exists(SaveFolder() + "settings.dat"));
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

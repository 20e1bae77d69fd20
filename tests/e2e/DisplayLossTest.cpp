// The real program when its display goes away under it, on virtual X servers of the test's own
// (as a session logged out, a remote display dropped or a crashed server leave it): the server is
// killed while the program shows the main menu, and again while a table is played. Each time the
// program ends by itself with exit code 1 and a log line that says why, it lets its save folder go
// and its progress file is whole; the next start, on a new server, plays on. Before, the program
// spun a core for ever on the dead connection, deaf to SIGTERM and holding the folder, so every
// later start was refused as "already running".
//
// The same run, on the way: the start keeps the terminal quiet on the standard output (the menus
// are read from the log), clears the temporary file a killed save left and keeps a person's file
// named much like one; a second copy, refused, leaves the running copy's log as it was; and a
// start on the display whose server has gone says so and ends without taking the folder.
//
// The program starts twice on a server (the costly part): once to the main menu, once into play.

#include "support/ChildWait.h"
#include "support/ProgramRunner.h"
#include "support/XSession.h"

#include "host/FileReplace.h"
#include "host/FolderLock.h"
#include "platform/SaveFiles.h"
#include "table/CPBSaveData.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace display_loss_test {

using namespace x_session;

constexpr int kMainMenu = 74, kTableSelect = 76, kTableOverlay = 115, kTableMenu = 18, kTableHistory = 28,
              kPlay = 129;
constexpr const char* kProgress = "736176652E646174.dat"; // "save.dat" hex-encoded

class DisplayLossTest : public testing::Test {
protected:
    void SetUp() override {
        if (!ToolsInstalled()) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick missing: run scripts/setup.sh";
        char pattern[] = "/tmp/pbdisplay.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mFolder = pattern;
        ASSERT_TRUE(program_runner::CopyDemoData(mFolder)) << "build the target demo_data";
        // One small window at the screen's top left, no extra screens: the software renderer keeps up.
        WriteFile(Save("dx11_settings.dat"),
                  program_runner::DisplaySettings(
                      {{"BackBufferW", 1920}, {"BackBufferH", 1080}, {"MultiScreen", 1}}));
        const float windows[12] = {0, 0, 960, 540, 1900, 1070, 16, 8, 1880, 1070, 16, 8};
        WriteFile(mFolder + "/Dev/VantorWindows.dat",
                  std::string(reinterpret_cast<const char*>(windows), sizeof windows));
    }
    void TearDown() override { program_runner::RemoveFolderUnlessFailed(mFolder, HasFailure()); }

    std::string Save(const std::string& name) const { return mFolder + "/data/Silverdrome/" + name; }

    // A progress block the game takes, with a high score of its own.
    static std::string GoodProgress() {
        CPBSaveData::Reset();
        PBSaveImage* s = CPBSaveData::Image();
        s->highScores[100].entries[0].score = 424242424ull;
        std::memcpy(s->highScores[100].entries[0].initials, "QAZ", 3);
        return std::string(reinterpret_cast<const char*>(SaveBlock_Data()), kSaveBlockSize);
    }

    // Whether the save folder's lock is free: this process can take it.
    bool LockFree() const {
        int owner = 0;
        const bool free =
            Host_LockFolder(Save("").c_str(), kSaveFolderLockName, &owner) == HostFolderLock::kTaken;
        Host_UnlockFolder();
        return free;
    }

    // The server is killed; the program must end by itself. Its seconds from the kill to its end
    // go to the output (a figure, not a check: the program arms a 5-second watchdog once it sees the
    // loss, and it sees it at its next call of the window system).
    void KillTheServerUnder(XServer& server, Player& p, const std::string& where) {
        SCOPED_TRACE(where);
        const std::string logBefore = p.Log();
        const auto killed = Clock::now();
        server.Stop(SIGKILL);
        const bool ended = p.WaitForExit(60);
        const double seconds = std::chrono::duration<double>(Clock::now() - killed).count();
        std::printf("The program ended %.1f s after its X server was killed %s\n", seconds, where.c_str());
        ASSERT_TRUE(ended) << "still running a minute after its display went; its log:\n" << p.Log();
        EXPECT_EQ(p.ExitCode(), 1);
        const std::string log = p.Log();
        EXPECT_NE(log.find("Display lost: the connection to the X server " + server.Display() + " broke"),
                  std::string::npos)
            << log.substr(logBefore.size() > 200 ? logBefore.size() - 200 : 0);
        EXPECT_NE(ReadFile(mFolder + "/stderr.txt").find("the display was lost"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(Save(kSaveFolderLockName))) << "the lock's file stayed";
        EXPECT_TRUE(LockFree()) << "the save folder is still held";
        const std::string progress = ReadFile(Save(kProgress));
        EXPECT_EQ(progress.size(), size_t(kSaveBlockSize)) << "the progress file is not whole";
        EXPECT_FALSE(std::filesystem::exists(Save(std::string(kProgress) + ".refused")));
    }

    std::string mFolder;
};

TEST_F(DisplayLossTest, TheXServerGoneInTheMenuAndInPlayEndsTheProgramAndTheNextStartPlaysOn) {
    WriteFile(Save(kProgress), GoodProgress());
    // A save cut short by a kill (its writer gone), and a person's files named much like one.
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_EQ(child_wait::ExitCodeWithin(gone, 30), 0);
    const std::string leftover =
        std::string(kProgress) + kReplaceTemporaryMark + std::to_string(gone) + "-Ab12Cd";
    WriteFile(Save(leftover), "half a save");
    WriteFile(Save("draft.tmp-2024-backup"), "a person's draft");
    WriteFile(mFolder + "/draft.tmp-2024-backup", "a person's draft");

    // The main menu, with the terminal kept quiet.
    XServer first;
    ASSERT_TRUE(first.Start(1280, 720)) << "Xvfb did not start";
    Player p(first, mFolder);
    ASSERT_TRUE(p.Start({"PINBALL_SCREEN_TRACE=0"}));
    ASSERT_TRUE(p.WaitForMenu(kMainMenu, 240)) << "no main menu: " << p.Log();
    EXPECT_FALSE(std::filesystem::exists(Save(leftover)));
    EXPECT_EQ(ReadFile(Save("draft.tmp-2024-backup")), "a person's draft");
    EXPECT_EQ(ReadFile(mFolder + "/draft.tmp-2024-backup"), "a person's draft");
    EXPECT_NE(p.Log().find("Removed 1 temporary files of saves that were cut short"), std::string::npos);
    p.Key("Return");
    // (The key goes to the screen the program named: the menus take each press in its turn.)
    ASSERT_TRUE(p.WaitForMenu(kTableSelect, 60)) << "Return on the main menu opened nothing";
    p.Key("BackSpace");
    ASSERT_TRUE(p.WaitForMenu(kMainMenu, 60)) << "back from the table grid";
    EXPECT_EQ(p.Console(), "") << "the standard output carries the program's trace";

    // A second copy on the same folders (headless) is refused, and the first copy's log stays.
    const std::string logBefore = p.Log();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "HOME=", 5) != 0 && std::strncmp(*e, "XDG_", 4) != 0) env.push_back(*e);
    for (const std::string& e :
         {"HOME=" + mFolder + "/home", "XDG_CONFIG_HOME=" + mFolder + "/config",
          "XDG_DATA_HOME=" + mFolder + "/data", std::string("SDL_VIDEODRIVER=offscreen"),
          std::string("SDL_AUDIODRIVER=dummy"), std::string("ASAN_OPTIONS=detect_leaks=0")})
        env.push_back(e);
    const pid_t second = Spawn({std::string(PB_BINARY_DIR) + "/pinball"}, &env, mFolder + "/second.out",
                               mFolder + "/second.err", mFolder);
    ASSERT_GT(second, 0);
    EXPECT_EQ(child_wait::ExitCodeWithin(second, 120), 1);
    EXPECT_NE(ReadFile(mFolder + "/second.err")
                  .find("The game is already running (process " + std::to_string(p.Pid()) + ")"),
              std::string::npos)
        << ReadFile(mFolder + "/second.err");
    const std::string logAfter = p.Log();
    EXPECT_EQ(logAfter.compare(0, logBefore.size(), logBefore), 0) << "the running copy's log was rewritten";
    EXPECT_EQ(logAfter.find("Main Start"), std::string::npos) << "the second copy wrote into it";

    ASSERT_NO_FATAL_FAILURE(KillTheServerUnder(first, p, "in the main menu"));

    // A new server: the next start reaches the main menu, then plays the first demo table. Its
    // display number lies far above those that other servers pick (the lowest free): once it is
    // killed, no other test's server takes the number before the start on it below.
    XServer again;
    bool started = false;
    for (int k = 0; k < 20 && !started; ++k)
        started = again.Start(1280, 720, 500 + (getpid() + 37 * k) % 400);
    ASSERT_TRUE(started) << "Xvfb did not start";
    Player q(again, mFolder);
    ASSERT_TRUE(q.Start());
    ASSERT_TRUE(q.WaitForMenu(kMainMenu, 240)) << "no main menu after the loss: " << q.Log();
    EXPECT_EQ(q.Log().find("Notice:"), std::string::npos) << "the progress was not taken as it was";
    q.Key("Return");
    ASSERT_TRUE(q.WaitForMenuDrawn(kTableSelect, 60));
    q.Key("Return"); // the grid opens on the first demo table
    ASSERT_TRUE(q.WaitForMenuDrawn(kTableOverlay, 60)) << "the grid's choice opened nothing";
    q.Key("Return");
    // Past the table's history (its first visit) to the table menu, drawn at rest (no other
    // screen asked for).
    for (const auto by = Clock::now() + std::chrono::seconds(180); Clock::now() < by;) {
        if (q.WaitForMenuDrawn(kTableHistory, 1)) q.Key("Return");
        if (q.WaitForMenuDrawn(kTableMenu, 5)) break;
    }
    ASSERT_EQ(q.Menu(), kTableMenu) << "no table menu";
    q.Key("Return"); // Play
    ASSERT_TRUE(q.WaitForMenu(kPlay, 120)) << "Play did not start the game";
    q.Hold("space", 800); // the plunger: a ball in play
    ASSERT_NO_FATAL_FAILURE(KillTheServerUnder(again, q, "in play"));

    // A start on the display whose server has gone: said, and nothing taken.
    const std::string logOfPlay = ReadFile(mFolder + "/Log.txt");
    Player r(again, mFolder);
    ASSERT_TRUE(r.Start());
    ASSERT_TRUE(r.WaitForExit(120));
    EXPECT_EQ(r.ExitCode(), 1);
    EXPECT_NE(
        ReadFile(mFolder + "/stderr.txt").find("the X display " + again.Display() + " could not be opened"),
        std::string::npos)
        << ReadFile(mFolder + "/stderr.txt");
    EXPECT_EQ(ReadFile(mFolder + "/Log.txt"), logOfPlay);
    EXPECT_TRUE(LockFree());
}

} // namespace display_loss_test

// The real program when something is wrong, on a virtual X server of the test's own without a
// window manager (as PlayerPathTest plays it): a data folder without one of its archives (a
// message box names it, the start ends with exit code 1), a progress file cut short beside the
// save before it (restored, the player told, the keys reaching the game with the pointer away
// from its window), a second copy on the same save folder (a message box that Enter closes, or that
// closes on its own when left unanswered, exit code 1, and the first copy plays on and still takes
// keys), and a read-only save folder with a damaged
// progress file and no earlier save (both notices, one after the other).
//
// The menu on show is read from the program's console ("Menu: N"), the notices from its log
// ("Notice shown: ..."). Screenshots and the program's output stay in the test's folder when a
// step fails.

#include "support/ProgramRunner.h"
#include "support/XSession.h"

#include "platform/SaveFiles.h"
#include "table/CPBSaveData.h"
#include "support/ChildWait.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace fault_path_test {

using namespace x_session;

constexpr int kMainMenu = 74, kTableSelect = 76, kNotice = 41;
constexpr const char* kProgress = "736176652E646174.dat"; // "save.dat" hex-encoded

class FaultPathTest : public testing::Test {
protected:
    void SetUp() override {
        if (!ToolsInstalled() || !OnPath("xwininfo"))
            GTEST_SKIP() << "Xvfb, xdotool, ImageMagick or xwininfo missing: run scripts/setup.sh";
        mFolder = MakeFolder();
        ASSERT_TRUE(program_runner::CopyDemoData(mFolder)) << "build the target demo_data";
    }
    void TearDown() override {
        for (const std::string& folder : mFolders) {
            if (HasFailure()) {
                std::printf("The program's folder, shots and output: %s\n", folder.c_str());
                continue;
            }
            std::error_code ignored;
            std::filesystem::permissions(Save(""), std::filesystem::perms::owner_all, ignored);
            std::filesystem::remove_all(folder, ignored);
        }
    }

    std::string MakeFolder() {
        char pattern[] = "/tmp/pbfault.XXXXXX";
        if (!mkdtemp(pattern)) return std::string();
        mFolders.push_back(pattern);
        return pattern;
    }
    std::string Save(const std::string& name) const { return mFolder + "/data/Silverdrome/" + name; }

    // One window of the size at the screen's top left, no extra screens (as PlayerPathTest).
    void WriteWindow(int width, int height) {
        WriteFile(Save("dx11_settings.dat"),
                  program_runner::DisplaySettings(
                      {{"BackBufferW", 1920}, {"BackBufferH", 1080}, {"MultiScreen", 1}}));
        const float windows[12] = {0, 0, float(width), float(height), 1900, 1070, 16, 8, 1880, 1070, 16, 8};
        WriteFile(mFolder + "/Dev/VantorWindows.dat",
                  std::string(reinterpret_cast<const char*>(windows), sizeof windows));
    }

    // A progress block the game takes: its defaults, a high score and the effects volume at 53.
    static std::string GoodProgress() {
        CPBSaveData::Reset();
        PBSaveImage* s = CPBSaveData::Image();
        s->effectsVolume = 53;
        s->highScores[100].entries[0].score = 424242424ull;
        std::memcpy(s->highScores[100].entries[0].initials, "QAZ", 3);
        return std::string(reinterpret_cast<const char*>(SaveBlock_Data()), kSaveBlockSize);
    }

    std::string mFolder;
    std::vector<std::string> mFolders;
};

// The program's message box ("The Silverdrome") on the screen now; not Found() when none shows.
// xdotool does not read its name (a UTF-8 one): the window tree of xwininfo gives it with its
// place ("534x142+789+384").
WindowPlace BoxOnScreen(const XServer& server) {
    const std::string tree = OutputOn(server.Display(), {"xwininfo", "-root", "-tree"});
    const size_t at = tree.find("\"The Silverdrome\": ()");
    WindowPlace place;
    if (at == std::string::npos || std::sscanf(tree.c_str() + tree.find(')', at) + 1, " %dx%d+%d+%d",
                                               &place.width, &place.height, &place.x, &place.y) != 4)
        return WindowPlace{};
    return place;
}

// The program's message box once it shows.
WindowPlace WaitForBox(const XServer& server, Player& p, int seconds) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline && p.Running()) {
        if (const WindowPlace place = BoxOnScreen(server); place.Found()) return place;
        Sleep(300);
    }
    return WindowPlace{};
}

// Whether the keyboard's focus is on the program's message box (at its place) within the time
// given: the box takes it once it shows, also where no window manager gives it.
// Gives up when `copy` (if given) has ended: its box is gone with it.
bool BoxHasKeyboard(const XServer& server, const WindowPlace& box, int seconds, Player* copy = nullptr) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    do {
        const std::string focus = OutputOn(server.Display(), {"xdotool", "getwindowfocus"});
        const WindowPlace at = PlaceInWindowInfo(
            OutputOn(server.Display(), {"xwininfo", "-id", focus.substr(0, focus.find('\n'))}));
        if (at.Found() && at == box) return true;
        Sleep(200);
    } while (Clock::now() < deadline && (!copy || copy->Running()));
    return false;
}

// Whether no message box of the program is on the screen within the time given.
bool BoxGone(const XServer& server, int seconds) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (BoxOnScreen(server).Found()) {
        if (Clock::now() >= deadline) return false;
        Sleep(300);
    }
    return true;
}

// Whether the program's message box is drawn on the screen (more than a colour or two) within a
// minute: its window shows before the box draws into it. The last look is kept as the shot.
bool BoxDrawn(Player& p, const std::string& shot) {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    do {
        if (Colours(p.Screenshot(shot)) > 3u) return true;
        Sleep(200);
    } while (Clock::now() < deadline && p.Running());
    return false;
}

// A click on the box's OK button, at the middle of its lower edge.
void ClickOk(Player& p, const WindowPlace& box) {
    p.Click(box.x + box.width / 2, box.y + box.height - 24);
}

// The program takes the keys, the pointer away from its window: Return on the main menu's first
// button opens the table select screen, BackSpace goes back.
void TakesTheKeys(Player& p, const std::string& shot) {
    p.MoveMouse(1910, 1070);
    p.Key("Return");
    ASSERT_FALSE(p.ScreenOf(kTableSelect, shot, 60).Empty())
        << "no key reached the program (menu " << p.Menu() << ")";
    p.Key("BackSpace");
    ASSERT_TRUE(p.WaitForMenu(kMainMenu, 60));
}

// The log lines of the notices shown, in order.
std::vector<std::string> NoticesShown(const Player& p) {
    std::vector<std::string> shown;
    const std::string log = p.Log();
    for (size_t at = log.find("Notice shown: "); at != std::string::npos;
         at = log.find("Notice shown: ", at + 1))
        shown.push_back(log.substr(at + 14, log.find('\r', at) - at - 14));
    return shown;
}

// The notice (the shown-th of the run) on show, then Return with the pointer away from the
// game's window: Continue goes back to the main menu, or on to the next notice.
void ContinueFromNotice(Player& p, size_t shown, const std::string& shot) {
    const auto deadline = Clock::now() + std::chrono::seconds(180);
    while (Clock::now() < deadline && p.Running() &&
           !(NoticesShown(p).size() == shown && p.Menu() == kNotice))
        Sleep(200);
    ASSERT_EQ(NoticesShown(p).size(), shown) << "no notice: " << p.Log();
    ASSERT_EQ(p.Menu(), kNotice);
    const Picture notice = p.ScreenOf(kNotice, shot);
    ASSERT_FALSE(notice.Empty()) << "no picture of the notice (menu " << p.Menu() << ")";
    EXPECT_GT(Colours(notice), 20u) << "the notice is not drawn";
    p.MoveMouse(1910, 1070);
    p.Key("Return");
    const auto back = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < back && p.Menu() == kNotice && NoticesShown(p).size() == shown) Sleep(200);
    EXPECT_TRUE(p.Menu() == kMainMenu || NoticesShown(p).size() > shown)
        << "Return on the notice did not go back to the main menu (menu " << p.Menu() << ")";
}

TEST_F(FaultPathTest, AMissingArchiveIsNamedInAMessageBoxAndTheStartFails) {
    std::filesystem::remove(mFolder + "/PC11/Resource/Fonts_UTF8.rez");
    XServer server;
    ASSERT_TRUE(server.Start(1920, 1080)) << "Xvfb did not start";
    Player p(server, mFolder);
    ASSERT_TRUE(p.Start());
    const WindowPlace box = WaitForBox(server, p, 180);
    ASSERT_TRUE(box.Found()) << "no message box; exit " << p.ExitCode() << ": "
                             << ReadFile(mFolder + "/stderr.txt");
    EXPECT_TRUE(BoxDrawn(p, "missing_archive")) << "the message box is not drawn";
    EXPECT_TRUE(p.Running()) << "the box waits for the player";
    EXPECT_NE(ReadFile(mFolder + "/stderr.txt")
                  .find("The game's data file Fonts_UTF8.rez is missing from " + mFolder +
                        "/PC11/Resource (No such file or directory). Start the game in its data folder"),
              std::string::npos)
        << ReadFile(mFolder + "/stderr.txt");
    ClickOk(p, box);
    ASSERT_TRUE(p.WaitForExit(60)) << "OK did not end the program";
    EXPECT_EQ(p.ExitCode(), 1);

    // A request to quit while the box waits ends the failed start too, and takes the box with it
    // (the process drawing it would otherwise stay, and the next start would find its box).
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        Player again(server, mFolder);
        ASSERT_TRUE(again.Start());
        ASSERT_TRUE(WaitForBox(server, again, 180).Found()) << "no message box; exit " << again.ExitCode();
        kill(again.Pid(), signal);
        ASSERT_TRUE(again.WaitForExit(60)) << "the request to quit did not end the failed start";
        EXPECT_EQ(again.ExitCode(), 128 + signal);
        ASSERT_TRUE(BoxGone(server, 30)) << "the box stayed on the screen after the program ended";
    }
}

TEST_F(FaultPathTest, ACutProgressIsRestoredAndASecondCopyEndsWhileTheFirstPlaysOn) {
    WriteWindow(1280, 720);
    const std::string good = GoodProgress();
    WriteFile(Save(std::string(kProgress) + ".prev"), good);
    WriteFile(Save(kProgress), good.substr(0, 1000));
    XServer server;
    ASSERT_TRUE(server.Start(1920, 1080)) << "Xvfb did not start";
    Player p(server, mFolder);
    ASSERT_TRUE(p.Start());
    ASSERT_NO_FATAL_FAILURE(ContinueFromNotice(p, 1, "restored"));
    ASSERT_TRUE(p.WaitForMenu(kMainMenu, 60));
    EXPECT_EQ(NoticesShown(p),
              std::vector<std::string>{"Your progress file was damaged (shorter than the progress "
                                       "block); the save before it was restored. The damaged file "
                                       "was kept as " +
                                       Save(kProgress) + ".refused."});
    // The save before it, with its high score and volume, is the progress file again.
    EXPECT_TRUE(ReadFile(Save(kProgress)) == good);
    EXPECT_EQ(ReadFile(Save(std::string(kProgress) + ".refused")).size(), 1000u);

    // A second copy on the same save folder (started in a folder of its own).
    const std::string other = MakeFolder();
    const std::vector<std::string> sameSaves = {"HOME=" + mFolder + "/home",
                                                "XDG_CONFIG_HOME=" + mFolder + "/config",
                                                "XDG_DATA_HOME=" + mFolder + "/data"};
    Player second(server, other);
    ASSERT_TRUE(second.Start(sameSaves));
    const WindowPlace box = WaitForBox(server, second, 120);
    ASSERT_TRUE(box.Found()) << "no message box; exit " << second.ExitCode() << ": "
                             << ReadFile(other + "/stderr.txt");
    EXPECT_TRUE(BoxDrawn(second, "second_copy")) << "the message box is not drawn";
    EXPECT_NE(ReadFile(other + "/stderr.txt")
                  .find("The game is already running (process " + std::to_string(p.Pid()) +
                        ") with the save folder " + Save("") + ". Use the window that is open"),
              std::string::npos)
        << ReadFile(other + "/stderr.txt");
    // Enter closes it, the pointer away from the box (without a window manager nobody gives the box
    // the keyboard: the keys went on to the first copy's window, and the box waited).
    second.MoveMouse(1910, 1070);
    ASSERT_TRUE(BoxHasKeyboard(server, box, 60)) << "the message box did not take the keyboard";
    second.Key("Return");
    ASSERT_TRUE(second.WaitForExit(60)) << "Enter did not close the box of the second copy";
    EXPECT_EQ(second.ExitCode(), 1);
    EXPECT_EQ(p.Menu(), kMainMenu) << "Enter reached the first copy";

    // The first plays on and still takes the keys.
    ASSERT_TRUE(p.Running());
    ASSERT_NO_FATAL_FAILURE(TakesTheKeys(p, "first_copy_after"));

    // A third copy's box left unanswered closes on its own: the keyboard it took goes back to the
    // first copy (its process, ended from outside, could not give it back itself), and the line that
    // says so is on the standard error, the log of a refused copy being the first copy's.
    {
        const std::string third = MakeFolder();
        Player unanswered(server, third);
        ASSERT_TRUE(unanswered.Start(sameSaves));
        const WindowPlace left = WaitForBox(server, unanswered, 120);
        ASSERT_TRUE(left.Found()) << "no message box; exit " << unanswered.ExitCode();
        // The box lives 25 s from the copy's start: on a busy machine it can close before it is seen
        // holding the keyboard (the second copy's box above showed that it takes it). The keys must
        // reach the first copy afterwards either way.
        if (!BoxHasKeyboard(server, left, 60, &unanswered))
            std::printf("The unanswered box closed before it was seen holding the keyboard\n");
        ASSERT_TRUE(unanswered.WaitForExit(90)) << "the unanswered box did not close";
        EXPECT_EQ(unanswered.ExitCode(), 1);
        EXPECT_NE(
            ReadFile(third + "/stderr.txt")
                .find("The message was not answered within 25 seconds: it was closed and the program ends"),
            std::string::npos)
            << ReadFile(third + "/stderr.txt");
        ASSERT_TRUE(BoxGone(server, 30));
        ASSERT_NO_FATAL_FAILURE(TakesTheKeys(p, "first_copy_after_unanswered"));
    }

    // The keyboard taken away (as a window that takes it and closes leaves it on the root window,
    // where nothing takes keys): a click on the game's window brings it back.
    const std::string root = OutputOn(server.Display(), {"xwininfo", "-root"});
    const size_t id = root.find("Window id: ");
    ASSERT_NE(id, std::string::npos);
    ASSERT_EQ(p.Tool({"windowfocus", "--sync", root.substr(id + 11, root.find(' ', id + 11) - id - 11)}), 0);
    // (Sent past the counted input: the game must not get it.)
    p.Tool({"keydown", "Return", "sleep", "0.1", "keyup", "Return"});
    // The click after it: once the program has drawn the click, it has taken the key before it,
    // had the key reached it.
    p.Click(130, 130); // the menu's background, left of its buttons
    ASSERT_TRUE(p.WaitForInputDrawn()) << "the click on the game's window was not drawn";
    EXPECT_EQ(p.Menu(), kMainMenu) << "a key reached the game without the keyboard";
    p.MoveMouse(1910, 1070);
    p.Key("Return");
    EXPECT_TRUE(p.WaitForMenu(kTableSelect, 60))
        << "the click did not bring the keys back (menu " << p.Menu() << ")";
}

TEST_F(FaultPathTest, InAReadOnlySaveFolderADamagedProgressWithoutAnEarlierSaveIsToldAfterTheFolder) {
    // The super-user writes into read-only folders: as root the program runs as "nobody".
    std::vector<std::string> launcher;
    if (geteuid() == 0) {
        if (!OnPath("setpriv")) GTEST_SKIP() << "setpriv missing (util-linux)";
        launcher = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    WriteWindow(1280, 720);
    WriteFile(Save(kProgress), GoodProgress().substr(0, 5000));
    for (const char* folder : {"home", "config", "run"})
        std::filesystem::create_directories(mFolder + "/" + folder);
    ASSERT_EQ(child_wait::RunShell("chmod -R a+rwX '" + mFolder + "' && chmod 0555 '" + Save("") + "'", 60),
              0);
    XServer server;
    ASSERT_TRUE(server.Start(1920, 1080)) << "Xvfb did not start";
    Player p(server, mFolder);
    ASSERT_TRUE(p.Start({}, {}, launcher));
    ASSERT_NO_FATAL_FAILURE(ContinueFromNotice(p, 1, "read_only_folder"));
    ASSERT_NO_FATAL_FAILURE(ContinueFromNotice(p, 2, "progress_without_earlier_save"));
    ASSERT_TRUE(p.WaitForMenu(kMainMenu, 60));
    const std::vector<std::string> shown = NoticesShown(p);
    ASSERT_EQ(shown.size(), 2u) << p.Log();
    EXPECT_EQ(shown[0],
              "The save folder " + Save("") +
                  " cannot be written (Permission denied). You can play, but your progress and settings "
                  "are not saved. Make the folder writable, or free some space on its disk, then start the "
                  "game again.");
    EXPECT_EQ(shown[1],
              "Your progress file was damaged (shorter than the progress block) and no earlier save of it "
              "could be read, so your high scores and options start afresh. The damaged file was kept as " +
                  Save(kProgress) + ".");
    EXPECT_EQ(ReadFile(Save(kProgress)).size(), 5000u) << "the damaged file stays where it is";
    EXPECT_TRUE(p.Running()) << "play goes on";
}

} // namespace fault_path_test

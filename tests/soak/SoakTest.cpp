// A soak of the real program on each demo table: on a virtual X server of the test's own, the
// table is chosen through the menus by keys (found in the grid by what its facts panel shows),
// then played for a while with random flips, nudges and launches (real X key events). A watchdog
// fails the run when no frame is presented for 5 seconds (the frames are counted by a small
// library loaded into the program), or when the program ends.
// At the end SIGTERM must end the program in order. PB_SOAK_MINUTES sets the time per table
// (3 by default; `make soak MINUTES=N` runs longer soaks outside the tests).

#include "support/ChildWait.h"
#include "support/ProgramRunner.h"
#include "support/TableGrid.h"
#include "support/XSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace soak_test {

using namespace x_session;

constexpr int kMainMenu = 74, kTableSelect = 76, kTableOverlay = 115, kTableMenu = 18, kTableHistory = 28;
constexpr int kPlay = 129;
constexpr int kWatchdogSeconds = 5;

int SoakMinutes() {
    const char* v = std::getenv("PB_SOAK_MINUTES");
    const int m = v ? std::atoi(v) : 0;
    return m > 0 ? m : 3;
}

class SoakTest : public testing::TestWithParam<const char*> {};

TEST_P(SoakTest, ATableIsPlayedAtRandomAndNeverStopsDrawing) {
    if (!ToolsInstalled()) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick missing: run scripts/setup.sh";
    const std::string table = GetParam();
    char pattern[] = "/tmp/pbsoak.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    ASSERT_TRUE(program_runner::CopyDemoData(folder)) << "build the target demo_data";
    // One window of the whole screen, no extra screens: the table is found in the grid by the
    // facts panel's small print, which a smaller picture blurs (and below 720 lines the menus
    // take the small screens' layout, without the facts panel).
    WriteFile(folder + "/data/Silverdrome/dx11_settings.dat",
              program_runner::DisplaySettings({{"BackBufferW", 1920}, {"BackBufferH", 1080}, {"MultiScreen", 1}}));
    const float windows[12] = {0, 0, 1920, 1080, 1900, 1070, 16, 8, 1880, 1070, 16, 8};
    WriteFile(folder + "/Dev/VantorWindows.dat", std::string(reinterpret_cast<const char*>(windows), sizeof windows));

    XServer server;
    ASSERT_TRUE(server.Start(1920, 1080)) << "Xvfb did not start";
    Player p(server, folder);
    ASSERT_TRUE(p.Start());

    // To the table by keys. Without a window manager the keys go to the window under the pointer:
    // the player's hand rests on the game's window first.
    ASSERT_TRUE(p.WaitForMenuDrawn(kMainMenu, 300)) << p.Log();
    ASSERT_TRUE(p.Hover(200, 200));
    ASSERT_TRUE(p.Press("Return"));
    ASSERT_TRUE(p.WaitForMenuDrawn(kTableSelect, 120)); // the grid sorted and at its table
    ASSERT_NO_FATAL_FAILURE(table_grid::FocusDemoTable(p, 1.0f, table, "soak"));
    ASSERT_TRUE(p.Press("Return"));
    ASSERT_TRUE(p.WaitForMenuDrawn(kTableOverlay, 60));
    ASSERT_TRUE(p.Press("Return"));
    const auto toMenu = Clock::now() + std::chrono::seconds(120);
    while (Clock::now() < toMenu && p.Menu() != kTableMenu) {
        if (p.WaitForMenuDrawn(kTableHistory, 1)) p.Press("Return");
        Sleep(300);
    }
    ASSERT_EQ(p.Menu(), kTableMenu);
    ASSERT_NE(p.Log().find("T" + table + ".rez"), std::string::npos) << "another table was chosen";
    ASSERT_TRUE(p.WaitForMenuDrawn(kTableMenu, 60));
    ASSERT_TRUE(p.Press("Return"));
    ASSERT_TRUE(p.WaitForMenu(kPlay, 120));

    // Random play under the watchdog.
    std::mt19937 random(uint32_t(std::hash<std::string>{}(table)));
    const char* const kKeys[] = {"Shift_L", "Shift_R", "Shift_L", "Shift_R", "a", "d", "w", "space"};
    uint64_t frames = p.Frames();
    auto lastFrame = Clock::now();
    const auto end = Clock::now() + std::chrono::minutes(SoakMinutes());
    int presses = 0, newGames = 0;
    while (Clock::now() < end) {
        const char* key = kKeys[random() % 8];
        p.Key(key, std::strcmp(key, "space") == 0 ? 1200 : 80 + int(random() % 200));
        ++presses;
        // After game over the menus come back: a new game from the table menu, whatever shows.
        const int menu = p.Menu();
        if (menu != kPlay && menu != -1 && presses % 10 == 0) {
            p.Key("Return");
            if (menu == kTableMenu) ++newGames;
        }
        const uint64_t now = p.Frames();
        if (now != frames) {
            frames = now;
            lastFrame = Clock::now();
        }
        ASSERT_TRUE(p.Running()) << "the program ended (exit " << p.ExitCode() << ") after " << presses
                                 << " presses; its log:\n" << p.Log();
        const double silent = std::chrono::duration<double>(Clock::now() - lastFrame).count();
        if (silent >= double(kWatchdogSeconds) && OnPath("gdb")) {
            // Where every thread of the program stands, for the report.
            const std::string stacks = folder + "/stacks.txt";
            const pid_t gdb = Spawn({"gdb", "-p", std::to_string(p.Pid()), "-batch", "-ex", "thread apply all bt 40"},
                                    nullptr, stacks, "/dev/null");
            if (gdb > 0) child_wait::WaitForChild(gdb, 120);
            std::printf("The program's threads when the frames stopped:\n%s\n", ReadFile(stacks).c_str());
        }
        ASSERT_LT(silent, double(kWatchdogSeconds))
            << "no frame drawn for " << silent << " s after " << frames << " frames; the log ends:\n"
            << p.Log().substr(p.Log().size() > 2000 ? p.Log().size() - 2000 : 0);
    }
    std::printf("Soak: %d presses, %llu frames, %d new games in %d minutes\n", presses,
                static_cast<unsigned long long>(frames), newGames, SoakMinutes());
    // SIGTERM ends the program in its order.
    kill(p.Pid(), SIGTERM);
    EXPECT_TRUE(p.WaitForExit(60)) << "SIGTERM did not end the program";
    EXPECT_NE(p.Log().find("Quit requested by SIGTERM"), std::string::npos);
    std::error_code ignored;
    if (!HasFailure()) std::filesystem::remove_all(folder, ignored);
    else std::printf("The program's folder: %s\n", folder.c_str());
}

INSTANTIATE_TEST_SUITE_P(DemoTables, SoakTest, testing::Values("Estrovel", "Penhallow"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

} // namespace soak_test

// The program's window on a desktop (a virtual X server of the test's own). Alt+Enter between a
// window and full screen without a window manager, as a player switches: the picture is whole and
// of the right size each time. Full screen, it fills the screen's height in its middle; back in a window, it
// is where and as large as it was in the window. Before, full screen left the window as it was (nobody makes
// a window cover the screen without a window manager) and the software GL driver kept drawing at the size the
// window had first: a corner of the picture, in full screen and in the window after it.
//
// The switch is made in the test mode (F10), whose picture has no black of its own.
//
// Under a window manager, which frames the window with a title bar, the window opens where the
// player left it (an edge hanging over the screen's, as the player may leave it), or where it was
// refitted, start after start. Before, its place was kept as its drawing area's and taken back as
// its frame's: the window came back lower by the title bar at every start, and later, after a
// refit, by the title bar once.

#include "support/ProgramRunner.h"
#include "support/XSession.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>

namespace full_screen_test {

using namespace x_session;

constexpr int kMainMenu = 74;

// The rectangle of the screen that is not black: what the game draws.
struct Box {
    uint32_t left = 0, top = 0, right = 0, bottom = 0; // right and bottom past the last pixel
};
Box Drawn(const Picture& p) {
    Box b{p.width, p.height, 0, 0};
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x) {
            const uint8_t* c = p.At(x, y);
            if (c[0] < 8 && c[1] < 8 && c[2] < 8) continue;
            b.left = std::min(b.left, x), b.top = std::min(b.top, y);
            b.right = std::max(b.right, x + 1), b.bottom = std::max(b.bottom, y + 1);
        }
    return b;
}

std::string Text(const Box& b) {
    return "(" + std::to_string(b.left) + ", " + std::to_string(b.top) + ") to (" + std::to_string(b.right) +
           ", " + std::to_string(b.bottom) + ")";
}

// A folder of the demo data for a start of the program, its window's picture 960 x 540 (the
// folder's name ends in six random characters after the prefix); empty when it could not be made.
std::string DemoFolder(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + ".XXXXXX";
    if (!mkdtemp(pattern.data()) || !program_runner::CopyDemoData(pattern)) return "";
    WriteFile(
        pattern + "/data/Silverdrome/dx11_settings.dat",
        program_runner::DisplaySettings({{"BackBufferW", 960}, {"BackBufferH", 540}, {"MultiScreen", 1}}));
    return pattern;
}

// The same, its window set up to stand at (100, 60), 640 x 360, on a screen of 960 x 540.
std::string WindowedDemoFolder(const char* prefix) {
    const std::string folder = DemoFolder(prefix);
    if (folder.empty()) return folder;
    const float windows[12] = {100, 60, 640, 360, 940, 530, 16, 8, 920, 530, 16, 8};
    WriteFile(folder + "/Dev/VantorWindows.dat",
              std::string(reinterpret_cast<const char*>(windows), sizeof windows));
    return folder;
}

TEST(FullScreenTest, AltEnterWithoutAWindowManagerLeavesAWholePictureOfTheRightSize) {
    if (!ToolsInstalled()) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick missing: run scripts/setup.sh";
    // A window of 640 x 360 at (100, 60) on a screen of 960 x 540.
    const std::string folder = WindowedDemoFolder("pbfull");
    ASSERT_FALSE(folder.empty()) << "no folder with the demo data: build the target demo_data";
    XServer server;
    ASSERT_TRUE(server.Start(960, 540)) << "Xvfb did not start";
    Player p(server, folder);
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitForMenuDrawn(kMainMenu, 240)) << "no main menu: " << p.Log();
    p.MoveMouse(300, 200);
    ASSERT_TRUE(p.Press("F10")) << "F10 was not drawn";
    ASSERT_TRUE(p.WaitFrames(4));
    // The picture, its sides letterboxed where its shape asks for it, fills the height of what
    // shows it and stands in its middle.
    auto whole = [](const Box& b, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) {
        const int marginLeft = int(b.left) - int(left), marginRight = int(right) - int(b.right);
        return b.top == top && b.bottom == bottom && marginLeft >= 0 && marginRight >= 0 &&
               b.right > b.left && std::abs(marginLeft - marginRight) <= 1;
    };
    const Box window = Drawn(p.Screenshot("window"));
    EXPECT_TRUE(whole(window, 100, 60, 740, 420)) << "the window's picture: " << Text(window);

    auto altEnter = [&] {
        p.KeyDown("Alt_L");
        p.Key("Return");
        p.KeyUp("Alt_L");
        ASSERT_TRUE(p.WaitForInputDrawn(10));
    };
    ASSERT_NO_FATAL_FAILURE(altEnter());
    const Box full = Drawn(p.Screenshot("full_screen"));
    EXPECT_TRUE(whole(full, 0, 0, 960, 540)) << "the full screen's picture: " << Text(full);
    ASSERT_NO_FATAL_FAILURE(altEnter());
    const Box back = Drawn(p.Screenshot("window_again"));
    EXPECT_TRUE(back.left == window.left && back.top == window.top && back.right == window.right &&
                back.bottom == window.bottom)
        << "the window's picture again: " << Text(back) << ", before " << Text(window);
    EXPECT_TRUE(p.Running());
    program_runner::RemoveFolderUnlessFailed(folder, HasFailure());
}

// Alt+Enter pressed as the window comes up, while the start still draws its first frames: the
// window goes to full screen once and stays there. Before, the start put the window into the mode
// its settings keep after those frames, and undid the player's switch.
TEST(FullScreenTest, AnAltEnterWhileTheStartDrawsItsFirstFramesStands) {
    if (!ToolsInstalled()) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick missing: run scripts/setup.sh";
    const std::string folder = WindowedDemoFolder("pbstartswitch");
    ASSERT_FALSE(folder.empty()) << "no folder with the demo data: build the target demo_data";
    XServer server;
    ASSERT_TRUE(server.Start(960, 540)) << "Xvfb did not start";
    Player p(server, folder);
    // The start stops itself with its window up, before it has read any input; the chord goes down
    // meanwhile, over the window, and is held until the main menu shows.
    ASSERT_TRUE(p.Start({"PB_STOP_AT=Init Game"}));
    ASSERT_TRUE(p.WaitForSelfStop(240)) << "the start did not come to its game's start: " << p.Log();
    p.MoveMouse(300, 200);
    p.Tool({"keydown", "Alt_L", "keydown", "Return"});
    ASSERT_EQ(kill(p.Pid(), SIGCONT), 0);
    const bool menu = p.WaitForMenu(kMainMenu, 240);
    p.Tool({"keyup", "Return", "keyup", "Alt_L"});
    ASSERT_TRUE(menu) << "no main menu: " << p.Log();
    ASSERT_TRUE(p.WaitFrames(4));
    int x = -1, y = -1, width = 0, height = 0;
    ASSERT_TRUE(p.ClientPlace("Silverdrome", &x, &y, &width, &height)) << "no window";
    EXPECT_TRUE(x == 0 && y == 0 && width == 960 && height == 540)
        << "the window is " << width << " x " << height << " at (" << x << ", " << y
        << "), not full screen: the start undid the player's Alt+Enter";
    EXPECT_TRUE(p.Running());
    program_runner::RemoveFolderUnlessFailed(folder, HasFailure());
}

// One start under a window manager: where the window's drawing area stands once the main menu
// shows, and its size; the program is then ended as a desktop's log-out ends it.
void StartAndEnd(XServer& server, const std::string& folder, const std::string& when, int* x, int* y, int* width,
                 int* height, const std::function<void(Player&)>& meanwhile = nullptr) {
    Player p(server, folder);
    ASSERT_TRUE(p.Start()) << when;
    ASSERT_TRUE(p.WaitForMenuDrawn(kMainMenu, 240)) << when << ": no main menu: " << p.Log();
    if (meanwhile) meanwhile(p);
    ASSERT_TRUE(p.ClientPlace("Silverdrome", x, y, width, height)) << when << ": no window";
    kill(p.Pid(), SIGTERM);
    ASSERT_TRUE(p.WaitForExit(60)) << when << ": the program did not end";
    EXPECT_EQ(p.ExitCode(), 0) << when;
}

TEST(FullScreenTest, UnderAWindowManagerTheWindowOpensWhereItWasLeftStartAfterStart) {
    if (!ToolsInstalled() || !WindowManagerInstalled())
        GTEST_SKIP() << "Xvfb, xdotool, openbox or xprop missing: run scripts/setup.sh --test";
    const std::string folder = DemoFolder("pbplace");
    ASSERT_FALSE(folder.empty()) << "no folder with the demo data: build the target demo_data";
    XServer server;
    ASSERT_TRUE(server.Start(1280, 720)) << "Xvfb did not start";
    WindowManager manager;
    ASSERT_TRUE(manager.Start(server, folder + "/wm")) << "openbox did not start";
    // The first start opens the window where it fits (1152 x 648); the player moves it elsewhere on
    // the screen, whole, and at the third start, still at that first size, to hang over the
    // screen's right and bottom edges, its middle still on the screen. Before, a place not wholly
    // on the screen was refitted: a window of the first size, nine tenths of the screen, moved by
    // more than the tenth left, came back where it had first opened.
    const struct {
        int start, x, y;
    } kMoves[] = {{1, 100, 30}, {3, 400, 300}};
    // left: where the window was left at the start before (its drawing area's x, y, width, height).
    int left[4] = {};
    for (int n = 1; n <= 6; ++n) {
        const std::string when = n == 1 ? std::string("the first start") : "start " + std::to_string(n);
        const auto* move =
            std::find_if(std::begin(kMoves), std::end(kMoves), [&](const auto& m) { return m.start == n; });
        int opened[4] = {}, now[4] = {};
        ASSERT_NO_FATAL_FAILURE(
            StartAndEnd(server, folder, when, &now[0], &now[1], &now[2], &now[3], [&](Player& p) {
                ASSERT_TRUE(p.ClientPlace("Silverdrome", &opened[0], &opened[1], &opened[2], &opened[3]))
                    << when;
                if (move == std::end(kMoves)) return;
                p.Tool({"search", "--onlyvisible", "--name", "^Silverdrome$", "windowmove", "--sync",
                        std::to_string(move->x), std::to_string(move->y)});
                ASSERT_TRUE(p.WaitFrames(4));
            }));
        if (n > 1) {
            EXPECT_TRUE(std::equal(opened, opened + 4, left))
                << when << ": the window opened at (" << opened[0] << ", " << opened[1] << "), " << opened[2]
                << " x " << opened[3] << ", left at (" << left[0] << ", " << left[1] << "), " << left[2]
                << " x " << left[3];
        }
        std::copy(now, now + 4, left);
        if (n == 3) {
            EXPECT_TRUE(left[0] + left[2] > 1280 && left[1] + left[3] > 720 && left[2] == 1152 &&
                        left[3] == 648)
                << "the move did not leave the window at its first size hanging over the screen's edges: "
                << left[2] << " x " << left[3] << " at (" << left[0] << ", " << left[1] << ")";
        }
    }
    program_runner::RemoveFolderUnlessFailed(folder, HasFailure());
}

// A place left off the screen (on a display since gone) is refitted: the drawing area opens in the
// middle of the screen at nine tenths of it, and that place is kept as it is, start after start.
// Before, the refitted place was taken as the frame's, and the drawing area's place kept from it
// lay lower by the title bar (and to the right by the border) than the place fitted.
TEST(FullScreenTest, UnderAWindowManagerAPlaceOffTheScreenIsRefittedAndKeptStartAfterStart) {
    if (!ToolsInstalled() || !WindowManagerInstalled())
        GTEST_SKIP() << "Xvfb, xdotool, openbox or xprop missing: run scripts/setup.sh --test";
    const std::string folder = DemoFolder("pbrefit");
    ASSERT_FALSE(folder.empty()) << "no folder with the demo data: build the target demo_data";
    WriteFile(folder + "/data/Silverdrome/dx11_settings.dat",
              program_runner::DisplaySettings({{"BackBufferW", 960},
                                               {"BackBufferH", 540},
                                               {"MultiScreen", 1},
                                               {"WindowX", 3000},
                                               {"WindowY", 2000},
                                               {"WindowW", 640},
                                               {"WindowH", 360}}));
    XServer server;
    ASSERT_TRUE(server.Start(1280, 720)) << "Xvfb did not start";
    WindowManager manager;
    ASSERT_TRUE(manager.Start(server, folder + "/wm")) << "openbox did not start";
    // 1152 x 648 in the middle of the screen (openbox keeps no part of it for itself).
    for (int n = 1; n <= 5; ++n) {
        int x = 0, y = 0, width = 0, height = 0;
        const std::string when = "start " + std::to_string(n);
        ASSERT_NO_FATAL_FAILURE(StartAndEnd(server, folder, when, &x, &y, &width, &height));
        EXPECT_TRUE(x == 64 && y == 36 && width == 1152 && height == 648)
            << when << ": the window's drawing area is " << width << " x " << height << " at (" << x << ", " << y
            << "), not 1152 x 648 at (64, 36)";
    }
    program_runner::RemoveFolderUnlessFailed(folder, HasFailure());
}

} // namespace full_screen_test

// Alt+Enter between a window and full screen on a desktop without a window manager (a virtual X
// server of the test's own), as a player switches: the picture is whole and of the right size each
// time. Full screen, it fills the screen's height in its middle; back in a window, it is where and
// as large as it was in the window. Before, full screen left the window as it was (nobody makes a window
// cover the screen without a window manager) and the software GL driver kept drawing at the size the window
// had first: a corner of the picture, in full screen and in the window after it.
//
// The switch is made in the test mode (F10), whose picture has no black of its own.

#include "support/ProgramRunner.h"
#include "support/XSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

TEST(FullScreenTest, AltEnterWithoutAWindowManagerLeavesAWholePictureOfTheRightSize) {
    if (!ToolsInstalled()) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick missing: run scripts/setup.sh";
    char pattern[] = "/tmp/pbfull.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    ASSERT_TRUE(program_runner::CopyDemoData(folder)) << "build the target demo_data";
    // A window of 640 x 360 at (100, 60) on a screen of 960 x 540.
    WriteFile(
        folder + "/data/Silverdrome/dx11_settings.dat",
        program_runner::DisplaySettings({{"BackBufferW", 960}, {"BackBufferH", 540}, {"MultiScreen", 1}}));
    const float windows[12] = {100, 60, 640, 360, 940, 530, 16, 8, 920, 530, 16, 8};
    WriteFile(folder + "/Dev/VantorWindows.dat",
              std::string(reinterpret_cast<const char*>(windows), sizeof windows));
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

} // namespace full_screen_test

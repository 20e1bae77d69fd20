// The program started headless on the demo data shows the title and then the main menu: a frame
// drawn through the OpenGL backend is read back and holds the menu's pictures and texts, and the
// standard output stays quiet.

#include "support/ProgramRunner.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace program_front_end_test {

std::string Floats(const std::vector<float>& values) {
    std::string bytes(values.size() * 4, '\0');
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

TEST(ProgramFrontEndTest, TheProgramOpensTheMainMenu) {
    TempDir dir;
    ASSERT_TRUE(program_runner::CopyDemoData(dir.Path())) << "build the demo data first (target demo_data)";
    // A small window without multisampling and extra screens keeps the software renderer quick.
    dir.Write("data/Silverdrome/dx11_settings.dat",
              program_runner::DisplaySettings(
                  {{"BackBufferH", 600}, {"BackBufferW", 960}, {"MSAAS", 1}, {"MultiScreen", 1}}));
    dir.Write("Dev/VantorWindows.dat", Floats({0, 0, 960, 600, 0, 0, 320, 200, 0, 0, 320, 200}));
    const int code =
        program_runner::RunProgram(dir.Path(),
                                   {"PINBALL_CLOSE_AFTER_MAIN_MENU=2",
                                    "PINBALL_SCREENSHOT=" + dir.File("frame.bin"), "PINBALL_SCREEN_TRACE=0"},
                                   {}, dir.File("stdout.txt"));
    ASSERT_EQ(code, 0);

    // The title, then the main menu, as the log tells them; the player's terminal stays quiet
    // (before, the start and every screen printed the program's trace there).
    const std::string log = dir.Read("Log.txt");
    const size_t title = log.find("ScreenRSID: 8007\r\n");
    const size_t menu = log.find("ScreenRSID: 8160\r\n");
    ASSERT_NE(title, std::string::npos) << log;
    ASSERT_NE(menu, std::string::npos) << log;
    EXPECT_LT(title, menu);
    EXPECT_EQ(dir.Read("stdout.txt"), "");

    // The last frame: not blank, and with the gold of the menu's frames and title text.
    const std::string frame = dir.Read("frame.bin");
    ASSERT_GT(frame.size(), 14u);
    ASSERT_EQ(frame.compare(0, 6, "PBSHOT"), 0);
    uint32_t w = 0, h = 0;
    std::memcpy(&w, frame.data() + 6, 4);
    std::memcpy(&h, frame.data() + 10, 4);
    ASSERT_EQ(frame.size(), 14u + size_t(w) * h * 4);
    std::set<uint32_t> colours;
    size_t gold = 0;
    for (size_t i = 14; i + 4 <= frame.size(); i += 4) {
        const auto* p = reinterpret_cast<const uint8_t*>(frame.data() + i);
        colours.insert(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16);
        // Gold in either byte order: one channel full, one about 200, one dark.
        const uint8_t hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
        const int mid = int(p[0]) + p[1] + p[2] - hi - lo;
        if (hi > 230 && mid > 150 && mid < 230 && lo < 60) ++gold;
    }
    EXPECT_GT(colours.size(), 100u) << "a blank frame";
    EXPECT_GT(gold, 300u) << "the main menu's frames and title are missing";
}

} // namespace program_front_end_test
